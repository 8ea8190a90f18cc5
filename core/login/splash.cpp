/*
 * Paints a fixed 500 by 292 frameless window by hand, gradient and titles, with the version,
 * status line and gauge as child widgets at fixed coordinates over it. ExecutaInicio creates it,
 * feeds it through Status and deletes it at the end of the start-up.
 */
#include "core/login/splash.h"

#include "core/util/arquivos.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

// Null again once ExecutaInicio has deleted the window, so it may be used only during the
// start-up.
TfrmSplash* frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Inicializando Quilvane"));
    setFixedSize(500, 292);
    lblVersao = new QLabel(QStringLiteral("Versão 3.0"), this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersao->setStyleSheet(QStringLiteral("color:#d0d0d0;font-weight:bold;"));
    lblVersao->setGeometry(250, 12, 236, 20);
    lblVersao->setText(VersaoExecutavel());
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setStyleSheet(QStringLiteral("color:white;"));
    lblStatus->setGeometry(0, 250, 500, 20);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);
    Gauge1->setGeometry(0, 282, 500, 10);
    Gauge1->setStyleSheet(
        QStringLiteral("QProgressBar{background:#1b3a66;border:0;}QProgressBar::chunk{background:#6fb3ff;}"));
    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmSplash::Status(const QString& texto, int avanco)
{
    lblStatus->setText(texto);
    // QProgressBar ignores a value outside its range: without the cap, a step of 10 from 95 would
    // leave the bar at 95 instead of filling it.
    Gauge1->setValue(qMin(100, Gauge1->value() + avanco));
    // repaint() draws at once, since the start-up goes on without returning to the event loop;
    // while hidden, only the text and value change.
    if (isVisible())
        repaint();
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2b, 0x57, 0x9a));
    g.setColorAt(1, QColor(0x10, 0x2a, 0x52));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 80, width(), 60), Qt::AlignCenter, QStringLiteral("Quilvane"));
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 140, width(), 24), Qt::AlignCenter,
        QStringLiteral("Tecnologia para Medicina e Segurança do Trabalho"));
}
