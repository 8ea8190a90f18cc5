#pragma once
// The few message boxes the platform's own controls show (the date check, the
// wizard's cancel question, the grid's copy notice). Screens use the message
// helpers of the core; the program routes both to the same boxes by installing
// its own handler here at start-up, and tests install a recorder.

#include <QString>

#include <functional>

class QMessageBox;

namespace qv::ui {

enum class DialogKind { Information, Warning, Error, Question };

struct DialogRequest {
    DialogKind kind = DialogKind::Information;
    QString caption;
    QString text;
    bool defaultNo = false; // questions: No is the default button
};

// Answers true for Yes (questions); the other kinds ignore the answer.
using DialogHandler = std::function<bool(const DialogRequest&)>;

// Installs a handler (an empty one restores the default Qt message boxes) and
// returns the previous one.
DialogHandler SetDialogHandler(DialogHandler handler);

bool ShowDialog(const DialogRequest& request);
void ShowInformation(const QString& caption, const QString& text);
void ShowError(const QString& caption, const QString& text);
bool AskYesNo(const QString& caption, const QString& text, bool defaultNo = false);

// A question with Yes, No and Cancel (a closing window's "save the changes?").
enum class Choice { Yes, No, Cancel };
using ChoiceHandler = std::function<Choice(const DialogRequest&)>;
// Installs a handler (empty: the default Qt message box) and returns the previous one.
ChoiceHandler SetChoiceHandler(ChoiceHandler handler);
Choice AskYesNoCancel(const QString& caption, const QString& text, DialogKind kind = DialogKind::Warning);

// Errors that the Delphi code raised to the application's handler from inside a
// control's event (a refused date, a field value that does not convert). The
// default shows them in an error box captioned "Atenção"; the main window routes
// them to its exception handling.
using ErrorReporter = std::function<void(const QString& message)>;
ErrorReporter SetErrorReporter(ErrorReporter reporter);
void ReportError(const QString& message);

// Widens a message box so that the window manager's title bar, with its own
// larger font and its buttons, shows the whole caption.
void FitTitle(QMessageBox* box);

} // namespace qv::ui
