#include "platform/ui/form.h"

#include "platform/ui/dbcontrols.h"
#include "platform/ui/style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QShowEvent>

namespace qv::ui {

namespace {
// Routes key presses to the form of the focused control before the control
// sees them (the VCL's key preview).
class KeyPreviewFilter : public QObject {
public:
    static void ensure()
    {
        static KeyPreviewFilter* f = nullptr;
        if (!f) {
            f = new KeyPreviewFilter(qApp);
            qApp->installEventFilter(f);
        }
    }

protected:
    explicit KeyPreviewFilter(QObject* parent) : QObject(parent) { }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        auto* form = qobject_cast<TForm*>(w->window());
        if (!form || !form->KeyPreview)
            return false;
        // Key events propagate from the focused control up to the form; only
        // the first delivery is previewed.
        QWidget* focus = form->focusWidget();
        if (focus ? w != focus : w != form)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        QChar key;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            key = QChar(13);
        else if (ke->key() == Qt::Key_Escape)
            key = QChar(27);
        else if (!ke->text().isEmpty())
            key = ke->text().at(0);
        else
            return false;
        // A push button takes Enter as its click; the form does not move on.
        if (key == QChar(13)) {
            auto* b = qobject_cast<QAbstractButton*>(w);
            if (b && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)) {
                b->animateClick();
                return true;
            }
        }
        QPointer<QWidget> guard(w);
        form->FormKeyPressPreview(w, key);
        return key.isNull() || !guard;
    }
};
} // namespace

TForm::TForm(QWidget* parent) : QDialog(parent)
{
    KeyPreviewFilter::ensure();
    InstallButtonKeys();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TForm::~TForm() = default;

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    closing_ = false;
    inModal_ = true;
    setModal(true);
    exec();
    inModal_ = false;
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TForm::SetModalResult(int mr)
{
    modalResult_ = mr;
    if (mr != mrNone && isVisible())
        done(mr);
}

void TForm::Close()
{
    if (isVisible())
        done(modalResult_ != mrNone ? modalResult_ : (inModal_ ? int(mrCancel) : int(mrNone)));
    else
        modalResult_ = modalResult_ != mrNone ? modalResult_ : int(mrCancel);
}

void TForm::done(int r)
{
    if (closing_)
        return;
    closing_ = true;
    if (r != mrNone)
        modalResult_ = r;
    else if (inModal_)
        modalResult_ = mrCancel;
    DoClose();
    QDialog::done(modalResult_);
    closing_ = false;
}

void TForm::reject()
{
    Close();
}

void TForm::FormKeyPressPreview(QWidget*, QChar&)
{
}

void TForm::SelectNext()
{
    focusNextChild();
}

void TForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        ClearUserEdits(this);
        DoShow();
    }
}

void TForm::closeEvent(QCloseEvent* e)
{
    // The close box: like Close.
    if (!closing_ && isVisible()) {
        e->ignore();
        if (CanCloseByUser())
            Close();
        return;
    }
    QDialog::closeEvent(e);
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc are the form's (key preview); the dialog's default-button
    // and reject-on-Esc handling does not apply.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace qv::ui

#include "moc_form.cpp"
