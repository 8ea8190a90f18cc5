#pragma once
// The spell checker of the memo editors: one Hunspell dictionary (Brazilian
// Portuguese, language 1046) from a word list and an affix file. Installed as
// the editors' check-as-you-type (platform/ui/spellcheck.h), it underlines the
// misspelt words of the memo editors it allows while the user types.
//
// LoadDictionaries may run away from the user-interface thread as long as no
// check runs meanwhile; afterwards qv::ui::RecheckAsYouType() underlines the
// editors already being checked.
#include "platform/ui/spellcheck.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;

class TSpellChecker final : public qv::ui::TCheckAsYouType {
public:
    TSpellChecker();
    ~TSpellChecker() override;

    struct Dictionary {
        int Language = 1046;
        QString DictionaryPath; // .dic
        QString GrammarPath; // .aff
    };
    Dictionary Dictionaries[1];
    bool AutoLoadDictionaries = false;
    bool CheckAsYouType = false;
    // The context menu of a misspelt word offers suggestions and auto-correct only.
    bool MenuSuggestions = true;
    bool MenuAutoCorrect = true;

    // Loads the dictionaries; raises on a missing or unreadable file.
    void LoadDictionaries();
    // Runs `prepare` (which may fill Dictionaries and the options, and returns
    // false to leave the checker without a dictionary) and then loads the
    // dictionaries on a worker thread; a failure leaves the checker unloaded.
    // Every question below waits for that load to end.
    // `loaded`, when given, runs on the worker thread after a successful load.
    void LoadDictionariesInBackground(std::function<bool(TSpellChecker&)> prepare, std::function<void()> loaded = {});
    // Waits for a load started in the background, if any.
    void WaitForDictionaries() const;
    bool Loaded() const;
    bool Check(const QString& word) const; // true when loaded and the word is known
    QStringList Suggest(const QString& word) const;

    // Asked before check-as-you-type starts on a control.
    std::function<void(QObject* sender, QWidget* control, bool& allow)> OnCheckAsYouTypeStart;
    bool AllowsCheckAsYouType(QWidget* control) override;

    // Check-as-you-type: a word is misspelt only while a dictionary is loaded.
    bool IsMisspelt(const QString& word) const override { return Loaded() && !Check(word); }
    QStringList Suggestions(const QString& word) const override { return Suggest(word); }
    QString AutoCorrection(const QString& word) const override { return autoCorrect_.value(word); }
    void AddAutoCorrection(const QString& word, const QString& replacement) override;
    bool MenuShowsSuggestions() const override { return MenuSuggestions; }
    bool MenuShowsAutoCorrect() const override { return MenuAutoCorrect; }

private:
    QHash<QString, QString> autoCorrect_;
    struct Impl;
    std::unique_ptr<Impl> d;
};
