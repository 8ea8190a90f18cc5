#pragma once
// The dimmed overlay under a modal form, and the busy cursor.

#include <QWidget>

class QDialog;

namespace qv::ui {

class TForm;

// The overlay: black at alpha 127, no controls. It is a child of the window it
// covers (painted over that window's contents, not a window of its own), so it
// dims exactly that window, with or without a compositing window manager, and
// follows its size.
class TfrmLigthBox : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLigthBox(QWidget* covered);
    QWidget* Covered() const { return covered_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* covered_;
};

// The window an overlay for dialog covers: the dialog's parent window, else the
// active modal window, else the active window, else the largest visible window
// of the program. nullptr when none is showing.
QWidget* LightBoxTarget(QWidget* dialog);

// Shows the form modally over a new overlay and returns its modal result; the
// overlay is closed and freed however the showing ends. With no window showing
// there is nothing to dim and the form is shown on its own.
int MostraComLightBox(TForm* form);
// The same for a dialog that is not one of the system's forms (login, password
// change): shown with exec().
int MostraComLightBox(QDialog* dialog);

// The hourglass while an object lives; the previous cursor comes back after.
class TBusyCursor {
public:
    explicit TBusyCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    void Release(); // ends it early
private:
    bool active_ = true;
};

// Is the busy cursor showing (for tests and for screens that nest waits)?
bool BusyCursorShown();

// A spinning activity indicator (the component pack's), animated while active.
class TActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TActivityIndicator(QWidget* parent = nullptr);
    bool Active() const { return active_; }
    void SetActive(bool on);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    bool active_ = false;
    int timer_ = 0;
    int step_ = 0;
};

} // namespace qv::ui
