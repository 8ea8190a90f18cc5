#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace qv::ui {

namespace {
DialogHandler& handler()
{
    static DialogHandler h;
    return h;
}

ErrorReporter& reporter()
{
    static ErrorReporter r;
    return r;
}

bool defaultDialog(const DialogRequest& r)
{
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.kind) {
    case DialogKind::Information: box.setIcon(QMessageBox::Information); break;
    case DialogKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case DialogKind::Error: box.setIcon(QMessageBox::Critical); break;
    case DialogKind::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (r.kind == DialogKind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        box.setDefaultButton(r.defaultNo ? no : yes);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton*>(yes);
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}
} // namespace

DialogHandler SetDialogHandler(DialogHandler h)
{
    DialogHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

bool ShowDialog(const DialogRequest& request)
{
    if (handler())
        return handler()(request);
    return defaultDialog(request);
}

void ShowInformation(const QString& caption, const QString& text)
{
    ShowDialog({DialogKind::Information, caption, text, false});
}

void ShowError(const QString& caption, const QString& text)
{
    ShowDialog({DialogKind::Error, caption, text, false});
}

bool AskYesNo(const QString& caption, const QString& text, bool defaultNo)
{
    return ShowDialog({DialogKind::Question, caption, text, defaultNo});
}

ErrorReporter SetErrorReporter(ErrorReporter r)
{
    ErrorReporter old = std::move(reporter());
    reporter() = std::move(r);
    return old;
}

void ReportError(const QString& message)
{
    if (reporter())
        reporter()(message);
    else
        ShowError(QStringLiteral("Atenção"), message);
}

} // namespace qv::ui
