#pragma once
// The dimmed full-screen overlay under a modal form, and the busy cursor.

#include <QWidget>

class QDialog;

namespace qv::ui {

class TForm;

// The overlay: borderless, maximised, black at alpha 127, no controls.
class TfrmLigthBox : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLigthBox(QWidget* parent = nullptr);
};

// Shows the form modally over a new overlay and returns its modal result; the
// overlay is closed and freed however the showing ends.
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
    void Release();   // ends it early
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
