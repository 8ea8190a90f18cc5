#pragma once
// Check-as-you-type for the memo editors (QPlainTextEdit and QTextEdit and the
// interposers built on them): while a checker is installed, an editor that takes
// the focus and that the checker allows is checked as the user types. Misspelt
// words are underlined with a red wavy line; the context menu of a misspelt word
// offers the checker's suggestions and the auto-correct entries (a suggestion
// chosen there replaces the word and is remembered, so that typing the same
// misspelling followed by a blank or a sign replaces it at once) and nothing
// else. Words that are not misspelt keep the editor's own menu.
//
// The checker is an interface so that its dictionary can be loaded elsewhere
// (another thread, later): until IsMisspelt answers true nothing is underlined,
// and RecheckAsYouType() underlines again every editor being checked.

#include <QPoint>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace qv::ui {

class TCheckAsYouType {
public:
    virtual ~TCheckAsYouType() = default;
    // Asked when an editor takes the focus: may it be checked?
    virtual bool AllowsCheckAsYouType(QWidget* control) = 0;
    // False while no dictionary is loaded.
    virtual bool IsMisspelt(const QString& word) const = 0;
    virtual QStringList Suggestions(const QString& word) const = 0;
    // The remembered replacement of a misspelling; empty when none.
    virtual QString AutoCorrection(const QString& word) const = 0;
    virtual void AddAutoCorrection(const QString& word, const QString& replacement) = 0;
    // Which parts the menu of a misspelt word shows.
    virtual bool MenuShowsSuggestions() const { return true; }
    virtual bool MenuShowsAutoCorrect() const { return true; }
};

// Installs the checker (nullptr stops checking every editor).
void SetCheckAsYouType(TCheckAsYouType* checker);
TCheckAsYouType* CheckAsYouType();

// Starts checking an editor at once (normally it starts when the editor takes
// the focus); false when there is no checker, the control is no memo editor,
// it is read-only or the checker refuses it.
bool StartCheckAsYouType(QWidget* editor);
bool IsCheckingAsYouType(const QWidget* editor);
// Underlines again every editor being checked (after a dictionary is loaded).
void RecheckAsYouType();

// The menu of the word at a position of the editor's viewport; nullptr when the
// editor is not being checked or the word there is not misspelt. The caller
// owns the menu.
QMenu* SpellMenu(QWidget* editor, const QPoint& viewportPos, QWidget* parent = nullptr);

} // namespace qv::ui
