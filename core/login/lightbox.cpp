/*
 * Dims the primary screen with a black window while a dialog runs its own modal loop in front of
 * it, and passes the dialog's result on. The dialog stays the caller's.
 */
#include "core/login/lightbox.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

namespace qv::core {

int MostraSobreOverlay(QDialog* dialogo)
{
    // Owned by this scope: it has no parent to delete it, and it must disappear when exec returns
    // or throws.
    auto overlay = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    overlay->setObjectName(QStringLiteral("frmLigthBox"));
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    overlay->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 127);"));
    overlay->setAutoFillBackground(false);
    // Without a screen the window keeps its default geometry and the dialog still runs.
    if (QScreen* s = QApplication::primaryScreen())
        overlay->setGeometry(s->geometry());
    auto* fundo = new QWidget(overlay.get());
    fundo->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 127);"));
    fundo->setGeometry(overlay->rect());
    overlay->show();
    dialogo->raise();
    return dialogo->exec();
}

} // namespace qv::core
