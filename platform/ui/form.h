#pragma once
// TForm: the screens' form class, on top of a Qt dialog: a tag, the modal result that ends ShowModal, Close, key
// preview (the form sees each key before the focused control does), a show step each time the form is shown and a close
// step each time it closes.

#include "platform/ui/vcl.h"

#include <QDialog>

namespace qv::ui {

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& c) { setWindowTitle(c); }
    int Tag() const { return qv::ui::Tag(this); }
    void SetTag(int t) { qv::ui::SetTag(this, t); }

    // Shows the form modally; returns the modal result (mrCancel when it was
    // closed without one).
    int ShowModal();
    bool Modal() const { return inModal_; }
    int ModalResult() const { return modalResult_; }
    // Setting a result other than mrNone ends the modal showing.
    void SetModalResult(int mr);
    // Closes the form (while modal, with mrCancel unless a result is set).
    void Close();

    bool KeyPreview = true;

    // The key a control is about to receive, given first to the form when
    // KeyPreview is on. key 13 is Enter, 27 Esc; setting it to 0 swallows it.
    virtual void FormKeyPressPreview(QWidget* focused, QChar& key);

    // Gives the focus to the next control in tab order (from the focused one).
    void SelectNext();

    // Asked before the window's close box closes the form: false keeps it open.
    virtual bool CanCloseByUser() { return true; }

protected:
    // The show step: runs each time the form is shown (not when it comes back
    // from being minimised).
    virtual void DoShow() { }
    // The close step: runs once each time the form closes.
    virtual void DoClose() { }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    void reject() override;

private:
    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool closing_ = false;
};

} // namespace qv::ui
