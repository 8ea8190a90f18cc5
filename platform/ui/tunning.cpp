/*
 * Supplies the shared colours for focused and disabled controls and tidies the text typed into
 * fields. For text, TidyContextOf reads the circumstances from a widget, TidyText uses them to
 * decide whether the text may be touched, and CaseName then applies the installed caser or the
 * built-in name rules. Two pieces of state are shared by the program: the current style object,
 * created on first use, and the replaceable caser.
 */
#include "platform/ui/tunning.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>

namespace qv::ui {

namespace {
// A QPointer turns null by itself once the object is gone, for example when its owner deletes it,
// so Instance can tell that a new one is needed.
QPointer<TActiveTunning>& instance()
{
    static QPointer<TActiveTunning> p;
    return p;
}

NameCaser& caser()
{
    static NameCaser c;
    return c;
}
} // namespace

// The newest object becomes the current one, even if another already exists.
TActiveTunning::TActiveTunning(QObject* owner) : QObject(owner), FColorFocused(236, 243, 251)
{
    instance() = this;
}

TActiveTunning::~TActiveTunning()
{
    // An object that was replaced in the meantime must not clear the pointer to its successor.
    if (instance() == this)
        instance() = nullptr;
}

TActiveTunning* TActiveTunning::Instance()
{
    // The constructor registers the object, so the result of new need not be kept; the application
    // owns and deletes it.
    if (!instance())
        new TActiveTunning(qApp);
    return instance();
}

void TActiveTunning::SetColorFocused(const QColor& c)
{
    // Stored before the signal, so that slots reading the colour get the new value. Setting the
    // same colour again also emits.
    FColorFocused = c;
    emit styleChanged();
}

QColor TActiveTunning::DisabledColor() const
{
    return QApplication::palette().color(QPalette::Button);
}

QColor TActiveTunning::DisabledTextColor() const
{
    return QApplication::palette().color(QPalette::WindowText);
}

// Changes only the disabled colours and copies them as they are now, so a control needs another
// call after the application's palette changes. Disabled text takes the normal window text colour.
void UseStyleController(QWidget* control)
{
    const TActiveTunning* t = TActiveTunning::Instance();
    QPalette p = control->palette();
    for (QPalette::ColorRole r : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(QPalette::Disabled, r, t->DisabledColor());
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, t->DisabledTextColor());
    control->setPalette(p);
}

QString ApplyCharCase(const QString& text, TEditCharCase c)
{
    switch (c) {
    case TEditCharCase::ecUpperCase:
        return text.toUpper();
    case TEditCharCase::ecLowerCase:
        return text.toLower();
    case TEditCharCase::ecNormal:
        break;
    }
    return text;
}

void SetNameCaser(NameCaser c)
{
    // An empty caser brings the built-in rules back, since CaseName tests it before calling.
    caser() = std::move(c);
}

namespace {

// First character a capital, the rest lower case; a capital of several
// characters ("ß" -> "SS", "ﬁ" -> "FI") keeps them all.
QString capitalisedWord(const QString& word)
{
    if (word.isEmpty())
        return word;
    // A character outside the basic plane takes two code units; cutting between them would break
    // it.
    const int first = (word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate()) ? 2 : 1;
    const QString capital = word.left(first).toUpper();
    // Only the first character of the capital stays upper case: "ßa" gives "SS", then "S" + "s" +
    // "a".
    const int lead = (capital.size() > 1 && capital.at(0).isHighSurrogate() && capital.at(1).isLowSurrogate()) ? 2 : 1;
    return capital.left(lead) + capital.mid(lead).toLower() + word.mid(first).toLower();
}

} // namespace

// Works word by word: "maria da SILVA" becomes "Maria da SILVA". Words already in capitals stay as
// they are, particles go to lower case and the others get a capital. Leading and doubled blanks
// are kept, trailing ones removed.
QString DefaultNomeProprio(const QString& text)
{
    static const QString particles = QStringLiteral(" DA - DAS - DE - DO - DOS - EM - NA - NO ");
    QString work = text;
    while (!work.isEmpty() && work.back() <= QLatin1Char(' '))
        work.chop(1);
    // The loop finds a word by the blank after it, so the last word needs one too.
    work += QLatin1Char(' ');
    QString result;
    int blank;
    while ((blank = work.indexOf(QLatin1Char(' '))) >= 0) {
        QString word = work.left(blank + 1);
        work.remove(0, blank + 1);
        const QString upper = word.toUpper();
        if (word != upper) {
            // The word still has its blank and is searched for anywhere in the list, so "e " is
            // found at the end of "DE " and stays lower case as well.
            if (particles.contains(upper))
                word = word.toLower();
            else
                word = capitalisedWord(word);
        }
        result += word;
    }
    while (!result.isEmpty() && result.back() <= QLatin1Char(' '))
        result.chop(1);
    return result;
}

QString CaseName(const QString& text)
{
    return caser() ? caser()(text) : DefaultNomeProprio(text);
}

bool IsTidyExempt(const QString& text, const TidyContext& ctx)
{
    if (ctx.password || ctx.optOut)
        return true;
    static const QStringList keyWords
        = {QStringLiteral("EMAIL"), QStringLiteral("E_MAIL"), QStringLiteral("LOGIN"), QStringLiteral("SENHA"),
            QStringLiteral("PASSWORD"), QStringLiteral("HASH"), QStringLiteral("SALT"), QStringLiteral("TOKEN"),
            QStringLiteral("GUID"), QStringLiteral("CHAVE"), QStringLiteral("URL"), QStringLiteral("SITE")};
    const QString field = ctx.fieldName.toUpper();
    // A key word may stand anywhere in the field name, so EMAIL_CLIENTE is exempt as well.
    for (const QString& k : keyWords)
        if (field.contains(k))
            return true;
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('@')) || t.contains(QStringLiteral("://")) || t.contains(QLatin1Char('\\'))
        || t.startsWith(QLatin1Char('/')) || t.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return true;
    // A digest, key or token: one long word of hexadecimal digits or base-64 text.
    static const QRegularExpression hashLike(QStringLiteral("^(?=.*\\d)[A-Za-z0-9+/=_\\-]{16,}$"));
    // At least 16 characters without a blank, one of them a digit. The digit keeps long ordinary
    // words from being taken for a key.
    if (hashLike.match(t).hasMatch())
        return true;
    return false;
}

QString TidyText(const QString& text, const TidyContext& ctx)
{
    // Comes before the exemption, so text of blanks alone becomes empty in exempt fields too.
    if (text.trimmed().isEmpty())
        return QString();
    if (IsTidyExempt(text, ctx))
        return text;
    // Integer as Delphi's StrToInt reads it: blanks before the sign, 32 bits.
    bool ok = false;
    QString lead = text;
    while (!lead.isEmpty() && lead.front() == QLatin1Char(' '))
        lead.remove(0, 1);
    // The result is not used, only whether the text reads as a number; the text goes back with its
    // blanks and leading zeros. A number too large for 32 bits, such as 3000000000, goes on to
    // CaseName.
    lead.toInt(&ok);
    if (ok)
        return text;
    return CaseName(text);
}

// Without a widget, or where the properties are not set, the context stays at an empty name and no
// opt-out. For a line edit, an echo mode other than Normal counts as a password, including the one
// that shows nothing.
TidyContext TidyContextOf(const QWidget* w)
{
    TidyContext ctx;
    if (!w)
        return ctx;
    ctx.fieldName = w->property("DataField").toString();
    ctx.optOut = w->property("NaoFormata").toBool();
    if (auto* le = qobject_cast<const QLineEdit*>(w))
        ctx.password = le->echoMode() != QLineEdit::Normal;
    return ctx;
}

} // namespace qv::ui

#include "moc_tunning.cpp"
