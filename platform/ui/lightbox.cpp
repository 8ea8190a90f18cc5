/*
 * Dims a window with a translucent overlay while a dialog runs modally over it, and provides two
 * signs of waiting: a busy cursor and a turning indicator. For a dialog, a target window is
 * chosen, the overlay is laid over it as a child widget, and a scope guard removes it once the
 * modal loop has returned. Busy cursors may nest, and share one counter beside Qt's own cursor
 * stack. The indicator advances on its own timer, which runs only while it is active.
 */
#include "platform/ui/lightbox.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include <cmath>

namespace qv::ui {

TfrmLigthBox::TfrmLigthBox(QWidget* covered) : QWidget(covered), covered_(covered)
{
    setObjectName(QStringLiteral("frmLigthBox"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Painted by paintEvent, over whatever the window shows beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    if (covered_) {
        setGeometry(covered_->rect());
        covered_->installEventFilter(this);
    }
}

void TfrmLigthBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Alpha 127 of 255 is about half: white beneath comes out as mid grey, near 128.
    p.fillRect(rect(), QColor(0, 0, 0, 127));
}

// Keeps the overlay the size of its window and on top of it. ChildAdded arrives while the new
// child may still be under construction, so the raise waits for the next turn of the event loop;
// with this as context it is dropped if the overlay is gone by then. The events themselves still
// reach the window.
bool TfrmLigthBox::eventFilter(QObject* o, QEvent* e)
{
    if (o == covered_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) {
        setGeometry(covered_->rect());
        raise();
    } else if (o == covered_ && e->type() == QEvent::ChildAdded) {
        // Whatever the window adds later (a backstage page) stays beneath.
        QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(o, e);
}

// Tries the dialog's parent window, then the active modal widget, then the active window, and last
// the largest usable top-level window by area: 800x600 (480000) beats 1024x400 (409600). Null when
// none is usable.
QWidget* LightBoxTarget(QWidget* dialog)
{
    auto usable = [dialog](QWidget* w) {
        return w && w != dialog && w->isVisible() && !w->isMinimized() && w->isWindow() && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
    };
    if (dialog && dialog->parentWidget() && usable(dialog->parentWidget()->window()))
        return dialog->parentWidget()->window();
    if (QWidget* m = QApplication::activeModalWidget(); usable(m))
        return m;
    if (QWidget* a = QApplication::activeWindow(); usable(a))
        return a;
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (usable(w) && (!best || w->width() * w->height() > best->width() * best->height()))
            best = w;
    return best;
}

namespace {

// The overlay over the dialog's window for the time of the modal showing.
class OverlayGuard {
public:
    explicit OverlayGuard(QDialog* dialog)
    {
        QWidget* target = LightBoxTarget(dialog);
        // With nothing to cover, the dialog is simply shown undimmed.
        if (!target)
            return;
        overlay_ = new TfrmLigthBox(target);
        overlay_->show();
        overlay_->raise();
        // The dialog belongs over the dimmed window, also under a window
        // manager that would otherwise stack it anywhere.
        dialog->winId();
        // windowHandle() is null until the native window exists, which is why winId() is called
        // first. A transient parent already set is kept.
        if (QWindow* w = dialog->windowHandle(); w && !w->transientParent())
            w->setTransientParent(target->windowHandle());
    }
    ~OverlayGuard()
    {
        // The overlay is a child of the target, so a target destroyed during the dialog takes it
        // along; the QPointer is then null and nothing is deleted twice.
        if (overlay_) {
            overlay_->hide();
            delete overlay_.data();
        }
    }
    OverlayGuard(const OverlayGuard&) = delete;
    OverlayGuard& operator=(const OverlayGuard&) = delete;

private:
    QPointer<TfrmLigthBox> overlay_;
};

} // namespace

int MostraComLightBox(TForm* form)
{
    OverlayGuard guard(form);
    return form->ShowModal();
}

int MostraComLightBox(QDialog* dialog)
{
    // A TForm must go through ShowModal, which resets the modal result and turns a missing one
    // into mrCancel.
    if (auto* form = qobject_cast<TForm*>(dialog))
        return MostraComLightBox(form);
    OverlayGuard guard(dialog);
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
    // Makes a second call harmless: after an early Release the destructor must not pop a cursor
    // that another object has set.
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
    // Setting the same state again must not start a second timer, whose id would overwrite the
    // first.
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
        // Twelve steps of 80 ms make one turn in about a second.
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
    // A 24x24 widget gives a radius of 10, with spokes drawn from 5 to 10 and a pen 2 wide.
    const double r = std::min(width(), height()) / 2.0 - 2;
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0) * M_PI / 180.0;
        QColor col = base;
        // Opacity climbs from 0.15 at spoke step_ to 1.0 at the spoke just before it. With step_
        // 3, spoke 3 gives 0 and spoke 2 gives (2 - 3 + 12) % 12 = 11. Adding 12 keeps the operand
        // of % from going negative.
        col.setAlphaF(0.15 + 0.85 * (((i - step_ + 12) % 12) / 11.0));
        p.setPen(QPen(col, std::max(2.0, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(
            c + QPointF(std::cos(a) * r * 0.5, std::sin(a) * r * 0.5), c + QPointF(std::cos(a) * r, std::sin(a) * r));
    }
}

} // namespace qv::ui

#include "moc_lightbox.cpp"
