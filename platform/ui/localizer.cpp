/*
 * Reads a text file of translations into one table per language and offers the selected table to
 * Qt as an application translator. LoadFromFile fills the tables and leaves them switched off;
 * SetActive(true) installs a small QTranslator that hands its lookups back to Translate. That
 * translator holds no texts of its own: it reads the owner's current language at lookup time, so
 * it must not outlive the owner.
 */
#include "platform/ui/localizer.h"

#include "platform/sys/codepage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <stdexcept>

namespace qv::ui {

namespace {

constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kMaxLanguages = 64;
// Counted over the whole file, not per language, and a repeated key counts again.
constexpr int kMaxTexts = 20000;

[[noreturn]] void refuse(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

class TLocalizer::Translator final : public QTranslator {
public:
    explicit Translator(const TLocalizer* owner) : owner_(owner) { }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        (void)disambiguation;
        (void)n;
        if (!sourceText)
            return {};
        const QString source = QString::fromUtf8(sourceText);
        // Text that comes back unchanged is reported as untranslated, so Qt goes on to its next
        // translator and in the end to the source text.
        const QString out = owner_->Translate(QString::fromUtf8(context), source);
        return out == source ? QString() : out; // empty: not translated here
    }
    // A QTranslator with no messages loaded calls itself empty, and installTranslator would then
    // send no language change event.
    bool isEmpty() const override { return false; }

private:
    const TLocalizer* owner_;
};

TLocalizer::TLocalizer(QObject* owner) : QObject(owner)
{
}

TLocalizer::~TLocalizer()
{
    // The installed translator points back at this object, so it has to leave the application
    // first.
    SetActive(false);
}

void TLocalizer::LoadFromFile(const QString& fileName)
{
    SetActive(false);
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Não foi possível ler o arquivo de tradução %1: %2").arg(fileName, f.errorString()));
    if (f.size() > kMaxFileBytes)
        refuse(QStringLiteral("O arquivo de tradução %1 é grande demais (mais de 1 MiB).").arg(fileName));
    // Asking for one byte past the limit catches a file that is longer than its reported size,
    // without reading all of it.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        refuse(QStringLiteral("O arquivo de tradução %1 é grande demais (mais de 1 MiB).").arg(fileName));
    // One invalid sequence anywhere makes the whole file read as Windows-1252.
    QString text = qv::sys::isValidUtf8(bytes) ? QString::fromUtf8(bytes) : qv::sys::fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Parsing fills locals, so a refusal halfway keeps the earlier languages and texts, though
    // already switched off.
    QStringList languages;
    QList<QHash<QString, QString>> texts;
    int count = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (languages.size() >= kMaxLanguages)
                refuse(QStringLiteral("O arquivo de tradução %1 tem mais de %2 idiomas.")
                           .arg(fileName)
                           .arg(kMaxLanguages));
            // Both lists grow together, so one index serves for the name and its table.
            languages << line.mid(1, line.size() - 2).trimmed();
            texts.append(QHash<QString, QString>());
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0 || texts.isEmpty())
            continue; // a line outside any language, or without a key
        if (++count > kMaxTexts)
            refuse(QStringLiteral("O arquivo de tradução %1 tem mais de %2 textos.").arg(fileName).arg(kMaxTexts));
        // For "&Yes=&Sim" eq is 4: key "&Yes", value "&Sim". A repeated key keeps its last value.
        texts.last().insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    fileName_ = fileName;
    languages_ = languages;
    texts_ = texts;
    languageIndex_ = 0;
}

void TLocalizer::SetLanguageIndex(int index)
{
    languageIndex_ = index;
    if (active_ && QCoreApplication::instance()) {
        // Widgets retranslate on the change event the reinstall sends.
        QCoreApplication::removeTranslator(translator_.get());
        QCoreApplication::installTranslator(translator_.get());
    }
}

void TLocalizer::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (!QCoreApplication::instance())
        return;
    if (active) {
        translator_ = std::make_unique<Translator>(this);
        QCoreApplication::installTranslator(translator_.get());
    } else if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
}

// The key with a context wins: "QPlatformTheme|Cancel" is tried before plain "Cancel".
QString TLocalizer::Translate(const QString& context, const QString& text) const
{
    if (languageIndex_ < 0 || languageIndex_ >= texts_.size())
        return text;
    const QHash<QString, QString>& t = texts_[languageIndex_];
    auto it = t.find(context + QLatin1Char('|') + text);
    if (it == t.end())
        it = t.find(text);
    return it == t.end() ? text : it.value();
}

} // namespace qv::ui

#include "moc_localizer.cpp"
