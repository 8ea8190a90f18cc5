#pragma once
// TLocalizer: the translator of the platform controls' own texts (the buttons of
// message boxes and dialogs, the edit context menus, the calendar), inactive
// until a translation file is loaded and switched on.
//
// The file is an INI text (UTF-8, or Windows-1252 when it is not valid UTF-8):
// one section per language, in the order they are offered, each key a text as
// the controls show it and its value the text to show instead:
//
//   [Português (Brasil)]
//   &Yes=&Sim
//   QPlatformTheme|Cancel=Cancelar      ; "context|text": that context only
//
// A file larger than 1 MiB, with more than 64 languages or 20 000 texts, is
// refused with a message naming the file.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace qv::ui {

class TLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TLocalizer(QObject* owner = nullptr);
    ~TLocalizer() override;

    // Reads the languages of the file; raises std::runtime_error (Portuguese
    // text) when it cannot be read or is out of bounds. The localizer is left
    // inactive and at the first language.
    void LoadFromFile(const QString& fileName);
    QString FileName() const { return fileName_; }

    QStringList Languages() const { return languages_; }
    int LanguageIndex() const { return languageIndex_; }
    void SetLanguageIndex(int index); // out of range: no language
    bool Active() const { return active_; }
    // Installs (or removes) the translation in the application.
    void SetActive(bool active);

    // The text to show for a control's own text; the text itself when the
    // selected language has none.
    QString Translate(const QString& context, const QString& text) const;

private:
    class Translator;
    QString fileName_;
    QStringList languages_;
    QList<QHash<QString, QString>> texts_;
    int languageIndex_ = 0;
    bool active_ = false;
    std::unique_ptr<Translator> translator_;
};

} // namespace qv::ui
