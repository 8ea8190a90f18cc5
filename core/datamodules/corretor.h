#pragma once
// The spell checker of the memo editors: one Hunspell dictionary (Brazilian
// Portuguese, language 1046) from a word list and an affix file.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;

class TSpellChecker {
public:
    TSpellChecker();
    ~TSpellChecker();

    struct Dictionary {
        int Language = 1046;
        QString DictionaryPath;   // .dic
        QString GrammarPath;      // .aff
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
    void LoadDictionariesInBackground(std::function<bool(TSpellChecker&)> prepare);
    // Waits for a load started in the background, if any.
    void WaitForDictionaries() const;
    bool Loaded() const;
    bool Check(const QString& word) const;        // true when loaded and the word is known
    QStringList Suggest(const QString& word) const;

    // Asked before check-as-you-type starts on a control.
    std::function<void(QObject* sender, QWidget* control, bool& allow)> OnCheckAsYouTypeStart;
    bool AllowsCheckAsYouType(QWidget* control);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
