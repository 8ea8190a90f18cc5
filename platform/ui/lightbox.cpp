#include "platform/ui/lightbox.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>

#include <cmath>

namespace qv::ui {

TfrmLigthBox::TfrmLigthBox(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLigthBox"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setWindowOpacity(127.0 / 255.0);
    if (QScreen* s = QApplication::primaryScreen())
        setGeometry(s->geometry());
    setWindowState(Qt::WindowMaximized);
}

int MostraComLightBox(TForm* form)
{
    auto* overlay = new TfrmLigthBox();
    struct Guard {
        TfrmLigthBox* o;
        ~Guard() { o->close(); delete o; }
    } guard{overlay};
    overlay->showMaximized();
    return form->ShowModal();
}

int MostraComLightBox(QDialog* dialog)
{
    if (auto* form = qobject_cast<TForm*>(dialog))
        return MostraComLightBox(form);
    auto* overlay = new TfrmLigthBox();
    struct Guard {
        TfrmLigthBox* o;
        ~Guard() { o->close(); delete o; }
    } guard{overlay};
    overlay->showMaximized();
    dialog->raise();
    return dialog->exec();
}

// --- busy cursor ---------------------------------------------------------------

namespace {
int& busyDepth()
{
    static int n = 0;
    return n;
}
} // namespace

TBusyCursor::TBusyCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
    ++busyDepth();
}

TBusyCursor::~TBusyCursor()
{
    Release();
}

void TBusyCursor::Release()
{
    if (!active_)
        return;
    active_ = false;
    --busyDepth();
    QApplication::restoreOverrideCursor();
}

bool BusyCursorShown()
{
    return busyDepth() > 0;
}

// --- activity indicator ----------------------------------------------------------

TActivityIndicator::TActivityIndicator(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(24, 24);
}

void TActivityIndicator::SetActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    if (on)
        timer_ = startTimer(80);
    else if (timer_) {
        killTimer(timer_);
        timer_ = 0;
    }
    update();
}

void TActivityIndicator::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == timer_) {
        step_ = (step_ + 1) % 12;
        update();
    }
}

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    if (!active_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = std::min(width(), height()) / 2.0 - 2;
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0) * M_PI / 180.0;
        QColor col = base;
        col.setAlphaF(0.15 + 0.85 * (((i - step_ + 12) % 12) / 11.0));
        p.setPen(QPen(col, std::max(2.0, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(a) * r * 0.5, std::sin(a) * r * 0.5),
                   c + QPointF(std::cos(a) * r, std::sin(a) * r));
    }
}

} // namespace qv::ui

#include "moc_lightbox.cpp"
