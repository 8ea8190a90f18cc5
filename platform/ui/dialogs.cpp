/*
 * Shows modal message boxes, passing each request to an installed handler or, when there is none,
 * to a Qt box built over the active window. The plain boxes and yes/no questions go through
 * ShowDialog, while the three-way question has a handler slot of its own. Errors go to the
 * reporter, or else to the error box and so to the dialog handler. Each slot is a process-wide
 * static, and its setter returns the previous content so that a caller can put it back.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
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

// Answers true for a question only when Sim was clicked, so dismissing the box counts as no. The
// other kinds have one button and answer true.
bool defaultDialog(const DialogRequest& r)
{
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.kind) {
    case DialogKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case DialogKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case DialogKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case DialogKind::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (r.kind == DialogKind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        box.setDefaultButton(r.defaultNo ? no : yes);
        FitTitle(&box);
        box.exec();
        // The buttons are custom ones, so the answer is found by comparing pointers, not from the
        // value of exec().
        return box.clickedButton() == static_cast<QAbstractButton*>(yes);
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    FitTitle(&box);
    box.exec();
    return true;
}
} // namespace

DialogHandler SetDialogHandler(DialogHandler h)
{
    // The moved-from function is left in an unspecified state, so it is assigned again at once,
    // before anything can call it.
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

namespace {
ChoiceHandler& choiceHandler()
{
    static ChoiceHandler h;
    return h;
}
} // namespace

ChoiceHandler SetChoiceHandler(ChoiceHandler h)
{
    ChoiceHandler old = std::move(choiceHandler());
    choiceHandler() = std::move(h);
    return old;
}

// Has a handler of its own because a DialogHandler can answer only true or false. One installed
// with SetDialogHandler does not see these questions.
Choice AskYesNoCancel(const QString& caption, const QString& text, DialogKind kind)
{
    const DialogRequest r{kind, caption, text, false};
    if (choiceHandler())
        return choiceHandler()(r);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(kind == DialogKind::Warning ? QMessageBox::Warning : QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Esc and the window's close box count as Cancelar.
    box.setEscapeButton(cancel);
    FitTitle(&box);
    box.exec();
    if (box.clickedButton() == static_cast<QAbstractButton*>(yes))
        return Choice::Yes;
    if (box.clickedButton() == static_cast<QAbstractButton*>(no))
        return Choice::No;
    return Choice::Cancel;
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

void FitTitle(QMessageBox* box)
{
    // The title bar's font is the system's title font, bolder and larger than
    // the box's own; its icon and buttons take about 120 pixels.
    QFont titulo = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titulo.setBold(true);
    // Takes the larger of the two sizes: a title font of 10 points and a box font of 9 give 12.5.
    titulo.setPointSizeF(std::max(titulo.pointSizeF(), box->font().pointSizeF()) * 1.25);
    const int largura = QFontMetrics(titulo).horizontalAdvance(box->windowTitle()) + 120;
    auto* grade = qobject_cast<QGridLayout*>(box->layout());
    if (!grade)
        return;
    // A zero-height item in a new last row, spanning every column, forces the width. A caption
    // measuring 200 pixels asks for 320.
    grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grade->rowCount(), 0, 1,
        grade->columnCount());
}

} // namespace qv::ui
