/*
 * Answers spelling questions through Hunspell, with the dictionary loaded either on the calling
 * thread or on a worker. The future in Impl is the gate: queries wait on it before they touch the
 * handle or the encoding flag, so they do not read them while the worker writes. With no
 * dictionary, words are reported as unknown and there are no suggestions.
 */
#include "core/datamodules/corretor.h"

#include "platform/data/errors.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.h>

#include <future>
#include <mutex>

// Hunspell's C interface: the library is opened when the first dictionary
// loads (core/datamodules/hunspell.cpp), and only C functions are looked up.
struct LiberaHunspell {
    void operator()(Hunhandle* h) const { Hunspell_destroy(h); }
};

struct TSpellChecker::Impl {
    std::unique_ptr<Hunhandle, LiberaHunspell> h;
    bool utf8 = true;
    std::future<void> pending; // a load on the worker thread
    static void load(TSpellChecker& self);
    // Anything but UTF-8 is treated as Latin-1: "ã" is sent as the two bytes C3 A3 or as the
    // single byte E3.
    std::string encode(const QString& s) const { return utf8 ? s.toStdString() : s.toLatin1().toStdString(); }
    QString decode(const std::string& s) const
    {
        return utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.c_str());
    }
};

TSpellChecker::TSpellChecker() : d(std::make_unique<Impl>())
{
}
TSpellChecker::~TSpellChecker()
{
    WaitForDictionaries();
}

// get() empties the future, so later calls return at once. The callbacks of a background load must
// not get here, as the worker would wait for itself.
void TSpellChecker::WaitForDictionaries() const
{
    if (d->pending.valid())
        d->pending.get();
}

void TSpellChecker::LoadDictionariesInBackground(
    std::function<bool(TSpellChecker&)> prepare, std::function<void()> loaded)
{
    // Lets an earlier load finish, so two workers never fill the same checker together.
    WaitForDictionaries();
    d->pending = std::async(std::launch::async, [this, prepare = std::move(prepare), loaded = std::move(loaded)] {
        // Checkers of one process may share the files they write and read.
        static std::mutex arquivos;
        const std::lock_guard<std::mutex> lock(arquivos);
        // An escaping exception would be stored in the future and rethrown at whichever query
        // waited next.
        try {
            // A false answer skips the load and keeps any dictionary already in use, whereas an
            // exception drops it.
            if (!prepare || prepare(*this)) {
                Impl::load(*this);
                if (loaded)
                    loaded();
            }
        } catch (...) {
            d->h.reset(); // without a dictionary the checker answers "not known"
        }
    });
}

// Unlike the background load, failures reach the caller as exceptions.
void TSpellChecker::LoadDictionaries()
{
    WaitForDictionaries();
    Impl::load(*this);
}

void TSpellChecker::Impl::load(TSpellChecker& self)
{
    Impl* d = self.d.get();
    const Dictionary& dic = self.Dictionaries[0];
    for (const QString& f : {dic.DictionaryPath, dic.GrammarPath})
        if (!QFileInfo(f).isFile())
            throw qv::data::EDatabaseError(QStringLiteral("Dicionário não encontrado: %1").arg(f));
    // Hunspell takes the grammar file first and the word list second.
    d->h.reset(Hunspell_create(
        QFile::encodeName(dic.GrammarPath).constData(), QFile::encodeName(dic.DictionaryPath).constData()));
    if (!d->h)
        throw qv::data::EDatabaseError(QStringLiteral("Dicionário não carregado: %1").arg(dic.DictionaryPath));
    const char* codificacao = Hunspell_get_dic_encoding(d->h.get());
    const std::string enc = codificacao ? codificacao : "";
    d->utf8 = QString::fromStdString(enc).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
}

bool TSpellChecker::Loaded() const
{
    WaitForDictionaries();
    return d->h != nullptr;
}

// False also means that no dictionary is loaded; Loaded() tells the two cases apart.
bool TSpellChecker::Check(const QString& word) const
{
    WaitForDictionaries();
    return d->h && Hunspell_spell(d->h.get(), d->encode(word).c_str()) != 0;
}

QStringList TSpellChecker::Suggest(const QString& word) const
{
    WaitForDictionaries();
    QStringList out;
    if (!d->h)
        return out;
    char** lista = nullptr;
    const int n = Hunspell_suggest(d->h.get(), &lista, d->encode(word).c_str());
    for (int i = 0; i < n; ++i)
        out << d->decode(std::string(lista[i]));
    // Hunspell allocated the list, so it must free it; the words were copied above.
    if (lista)
        Hunspell_free_list(d->h.get(), &lista, n);
    return out;
}

// With 1000 entries stored, a new word is ignored, but a known one can still get another
// replacement.
void TSpellChecker::AddAutoCorrection(const QString& word, const QString& replacement)
{
    // A bounded list: the session's own corrections, not a dictionary.
    if (autoCorrect_.size() >= 1000 && !autoCorrect_.contains(word))
        return;
    autoCorrect_.insert(word, replacement);
}

bool TSpellChecker::AllowsCheckAsYouType(QWidget* control)
{
    // The wait comes first because the worker's preparation may set CheckAsYouType. The handler is
    // asked only when the answer is already yes, so it can veto but not enable.
    WaitForDictionaries();
    bool allow = CheckAsYouType && Loaded();
    if (allow && OnCheckAsYouTypeStart)
        OnCheckAsYouTypeStart(nullptr, control, allow);
    return allow;
}
