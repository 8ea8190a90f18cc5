/*
 * Converts numbers, dates and times to text by picture formats, and parses typed text back into
 * values. FormatDecimal and FormatFloat pick one of the sections split by FormatSections and pass
 * it to a shared layout routine, which asks a callback for the rounded digits; doubles and
 * decimals thus differ in rounding but not in layout. Separators and default date patterns come
 * from one shared FormatSettings object, read at the time of each call. The Try functions report
 * bad text by returning false, while StrToFloat throws. The remaining functions map date-times to
 * day counts and fill or choose edit masks.
 */
#include "platform/data/formatting.h"

#include "platform/data/dataset.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qv::data {

// Created on first use. Callers get the shared object itself, so a changed separator shows in
// later conversions everywhere.
FormatSettings& FormatSettings::global()
{
    static FormatSettings s;
    return s;
}

namespace {

struct Piece {
    bool literal;
    QString text;
};

// The digits of the absolute value for a number of decimals (integer part, decimals).
using DigitsOf = std::function<void(int decimals, QString& intDigits, QString& fracDigits)>;

// Cuts the section into prefix, digit template and suffix, from the first to the last unquoted 0
// or #. With '.' for thousands and ',' for decimals, "R$ ###,###,##0.00" and 1234.5 give prefix
// "R$ ", digits "1234" and "50", and the text "R$ 1.234,50". The sign is left to the caller, as
// the digits are those of the absolute value.
QString formatSection(const QString& sec, const DigitsOf& digitsOf)
{
    // Separate literal runs and the placeholder region.
    const FormatSettings& fs = FormatSettings::global();
    // Placeholders inside quotes are plain text and must not widen the template, hence the quote
    // tracking.
    int first = -1, last = -1;
    {
        QChar quote;
        for (int i = 0; i < sec.size(); ++i) {
            const QChar c = sec[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                continue;
            }
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
    }
    // Drops the quote marks and keeps what they enclose; an unclosed quote runs to the end of the
    // text.
    auto literal = [](const QString& s) {
        QString out;
        QChar quote;
        for (const QChar c : s) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                continue;
            }
            out += c;
        }
        return out;
    };
    // A section without placeholders is shown as fixed text and the number does not appear at all.
    if (first < 0)
        return literal(sec);
    const QString prefix = literal(sec.left(first));
    const QString suffix = literal(sec.mid(last + 1));
    const QString body = sec.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intT = dot < 0 ? body : body.left(dot);
    const QString fracT = dot < 0 ? QString() : body.mid(dot + 1);
    // One comma anywhere in the integer template turns on grouping by threes; its position does
    // not matter.
    const bool thousands = intT.contains(QLatin1Char(','));
    // maxFrac is where the value is rounded, minFrac how many decimals stay even if zero. With
    // "0.0#" they are 2 and 1, so 1.5 keeps one decimal and 1.25 keeps two.
    int maxFrac = 0, minFrac = 0;
    for (const QChar c : fracT) {
        if (c == QLatin1Char('0')) {
            ++maxFrac;
            minFrac = maxFrac;
        } else if (c == QLatin1Char('#'))
            ++maxFrac;
    }
    // digits of the rounded absolute value
    QString ip, fp;
    digitsOf(maxFrac, ip, fp);
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // A lone zero is no digit to show unless a 0 placeholder asks for it: "#.00" with 0.5 starts
    // directly with the decimal separator.
    if (ip == QLatin1String("0"))
        ip.clear();

    QString intOut;
    if (thousands) {
        int minInt = 0;
        for (const QChar c : intT)
            if (c == QLatin1Char('0'))
                ++minInt;
        while (ip.size() < minInt)
            ip.prepend(QLatin1Char('0'));
        for (int i = 0; i < ip.size(); ++i) {
            // Counts the digits still to come: in 1234 a separator goes before the 2, where three
            // are left.
            if (i > 0 && (ip.size() - i) % 3 == 0)
                intOut += fs.thousandSeparator;
            intOut += ip[i];
        }
    } else {
        // fill the template from the right; extra digits go in front
        int di = ip.size() - 1;
        QString rev;
        // The leftmost placeholder takes all digits that remain, so a number longer than its
        // template is not cut: "#000" shows 12345 in full and 7 as 007.
        int firstPh = -1;
        for (int i = 0; i < intT.size(); ++i)
            if (intT[i] == QLatin1Char('0') || intT[i] == QLatin1Char('#')) {
                firstPh = i;
                break;
            }
        for (int i = intT.size() - 1; i >= 0; --i) {
            const QChar c = intT[i];
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (di >= 0) {
                    if (i == firstPh) {
                        while (di >= 0)
                            rev += ip[di--];
                    } else
                        rev += ip[di--];
                } else if (c == QLatin1Char('0')) {
                    rev += QLatin1Char('0');
                }
            } else {
                // a literal inside the digits: shown when digits or zeros are still to come on its left
                bool zeroLeft = false;
                // With 5, "00-00" gives "00-05" because zeros follow on the left, while "##-##"
                // gives just "5" without the dash.
                for (int k = i - 1; k >= 0; --k)
                    if (intT[k] == QLatin1Char('0')) {
                        zeroLeft = true;
                        break;
                    }
                if (di >= 0 || zeroLeft)
                    rev += c;
            }
        }
        std::reverse(rev.begin(), rev.end());
        intOut = rev;
    }
    QString out = prefix + intOut;
    // The separator appears only if decimals are left, so "0.##" shows 3 without a trailing one.
    if (!fp.isEmpty())
        out += fs.decimalSeparator + fp;
    return out + suffix;
}

const char* const kMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro",
    "outubro", "novembro", "dezembro"};
// Starts with Monday because QDate::dayOfWeek() counts Monday as 1. Names are decoded from UTF-8
// before being cut to three letters; cutting the bytes would split the accented letter in "sáb".
const char* const kDays[]
    = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado", "domingo"};

// Rounds the binary value of the double: 1.005 is stored slightly below that figure, so two
// decimals give 1.00. The text from QString::number uses '.' whatever the locale, which the split
// relies on.
QString formatSection(const QString& sec, double v)
{
    return formatSection(sec, [v](int decimals, QString& ip, QString& fp) {
        const QString num = QString::number(std::fabs(v), 'f', decimals);
        const int p = num.indexOf(QLatin1Char('.'));
        ip = p >= 0 ? num.left(p) : num;
        fp = p >= 0 ? num.mid(p + 1) : QString();
    });
}

// Rounds the exact decimal with halves away from zero, so 1.005 to two decimals gives 1.01 where
// the double version gives 1.00.
QString formatSection(const QString& sec, const Decimal& v)
{
    return formatSection(sec, [&v](int decimals, QString& ip, QString& fp) {
        v.digitsFor(decimals, RoundingMode::HalfAwayFromZero, ip, fp);
    });
}

} // namespace

// Sections are positive;negative;zero, and an empty or absent one falls back to the first. A
// negative section must bring its own sign or brackets, since only the digits are filled in.
QString FormatDecimal(const QString& format, const Decimal& v)
{
    if (format.isEmpty())
        return v.toText(true, false);
    const QStringList secs = FormatSections(format);
    // Only an exact zero takes the third section; 0.004 under "0.00" still uses the first.
    if (v.isZero() && secs.size() >= 3 && !secs[2].isEmpty())
        return formatSection(secs[2], Decimal());
    if (v.isNegative()) {
        if (secs.size() >= 2 && !secs[1].isEmpty())
            return formatSection(secs[1], v);
        const QString s = formatSection(secs[0], v);
        bool nonZero = false;
        for (const QChar c : s)
            if (c.isDigit() && c != QLatin1Char('0')) {
                nonZero = true;
                break;
            }
        // The minus goes before the whole section, prefix included: "R$ 0.00" puts it ahead of the
        // R. A value such as -0.004 that rounds to zeros gets none.
        return nonZero ? QLatin1Char('-') + s : s;
    }
    return formatSection(secs[0], v);
}

QString FormatFloat(const QString& format, double v)
{
    if (format.isEmpty())
        return FloatToStr(v);
    const QStringList secs = FormatSections(format);
    // Checked after the empty format, so NaN is blank under a picture but "NAN" without one.
    if (std::isnan(v))
        return QString();
    // rounding to the positive section's decimals decides whether the value is zero
    if (v == 0.0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatSection(secs[2], 0.0);
    if (v < 0) {
        if (secs.size() >= 2 && !secs[1].isEmpty())
            return formatSection(secs[1], v);
        const QString s = formatSection(secs[0], v);
        // no minus for a value that shows as zero
        bool nonZero = false;
        for (const QChar c : s)
            if (c.isDigit() && c != QLatin1Char('0')) {
                nonZero = true;
                break;
            }
        return nonZero ? QLatin1Char('-') + s : s;
    }
    return formatSection(secs[0], v);
}

// Splits at semicolons outside quotes and leaves the quotes in, because the section layout still
// has to recognise them: "0;'a;b'" gives "0" and "'a;b'". The list holds at least one entry, even
// for an empty format, so callers may index the first unchecked.
QStringList FormatSections(const QString& f)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : f) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// An invalid date makes an invalid QDateTime and so ends as an empty string.
QString FormatDateTime(const QString& f, const QDate& d)
{
    return FormatDateTime(f, QDateTime(d, QTime(0, 0)));
}

QString FormatDateTime(const QString& f, const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    const FormatSettings& fs = FormatSettings::global();
    if (f.isEmpty())
        return DateTimeToStr(dt);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    // Decides what m means: after an hour, one or two m are minutes, otherwise the month. Thus
    // "dd/mm/yyyy hh:mm" prints the month first and the minutes later. Separators and quoted text
    // leave the flag as it is.
    bool lastWasHour = false;
    int i = 0;
    const int n = f.size();
    // Length of the run of one letter from i on, ignoring case; it selects between plain, padded
    // and named output.
    auto count = [&](QChar c) {
        int k = i;
        while (k < n && f[k].toLower() == c)
            ++k;
        return k - i;
    };
    bool ampm = false;
    {
        // The marker usually follows the hour, so the whole format is searched beforehand; h must
        // know at once whether to print 13 as 1 and 0 as 12.
        const QString lf = f.toLower();
        ampm = lf.contains(QLatin1String("am/pm")) || lf.contains(QLatin1String("ampm"));
    }
    while (i < n) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied as it stands. Without a closing quote it takes the rest of the
            // format, and i then lies beyond n, which ends the loop.
            int k = i + 1;
            while (k < n && f[k] != c)
                out += f[k++];
            i = k + 1;
            continue;
        }
        // The case of the output depends on which marker is used, not on how it is typed: "AM/PM"
        // still prints "am" or "pm", while "ampm" prints capitals.
        if (lc == QLatin1Char('a') && f.mid(i, 5).toLower() == QLatin1String("am/pm")) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lc == QLatin1Char('a') && f.mid(i, 4).toLower() == QLatin1String("ampm")) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        const int k = count(lc);
        if (lc == QLatin1Char('d')) {
            if (k == 1)
                out += QString::number(d.day());
            else if (k == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (k == 3)
                out += QString::fromUtf8(kDays[d.dayOfWeek() - 1]).left(3);
            else
                out += QString::fromUtf8(kDays[d.dayOfWeek() - 1]);
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour && k <= 2) {
                out += k == 1 ? QString::number(t.minute())
                              : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            } else if (k == 1)
                out += QString::number(d.month());
            else if (k == 2)
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (k == 3)
                out += QString::fromUtf8(kMonths[d.month() - 1]).left(3);
            else
                out += QString::fromUtf8(kMonths[d.month() - 1]);
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // One or two letters print the last two digits of the year, three or more print four.
            out += k <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'))
                          : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            int h = t.hour();
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += k == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += k == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            // Fewer than three z print the milliseconds unpadded: 7 is "7" with z and "007" with
            // zzz.
            out += k < 3 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            i += k;
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('/');
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += QLatin1Char(':');
            ++i;
        } else {
            out += c;
            ++i;
            // Other literal characters clear the hour flag, but a space does not, so "hh mm" still
            // prints minutes.
            if (c != QLatin1Char(' '))
                lastWasHour = lastWasHour && false;
        }
    }
    Q_UNUSED(fs);
    return out;
}

QString FloatToStr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3, with the configured
    // separator.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = s.toUpper();
    s.replace(QLatin1Char('.'), FormatSettings::global().decimalSeparator);
    return s;
}

bool TryStrToFloat(const QString& text, double& v)
{
    const FormatSettings& fs = FormatSettings::global();
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (s.contains(fs.decimalSeparator)) {
        // Thousand separators go first: "1.234,5" becomes "1234,5" and then "1234.5". In the other
        // order the new decimal point would be removed as well.
        s.remove(fs.thousandSeparator);
        s.replace(fs.decimalSeparator, QLatin1Char('.'));
    } else if (fs.thousandSeparator == QLatin1Char('.') && s.contains(QLatin1Char('.'))) {
        // "1.234.567" groups thousands; "1.5" is a decimal point
        const QStringList parts = s.split(QLatin1Char('.'));
        // Text counts as grouped only if each part after the first has three characters. So
        // "1.234" reads as 1234, while "1.5" and "1.2345" keep the point as decimal.
        bool grouped = parts.size() >= 2;
        for (int i = 1; i < parts.size() && grouped; ++i)
            grouped = parts[i].size() == 3 && parts[i].toInt() >= 0
                && !parts[i].contains(QLatin1Char('e'), Qt::CaseInsensitive);
        if (grouped)
            s.remove(QLatin1Char('.'));
    }
    bool ok = false;
    v = s.toDouble(&ok);
    return ok;
}

// Also throws for blank text; the message quotes the text as given, untrimmed.
double StrToFloat(const QString& text)
{
    double v;
    if (!TryStrToFloat(text, v))
        throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    return v;
}

// On failure, including a number beyond 64 bits, v is overwritten with 0.
bool TryStrToInt(const QString& text, qint64& v)
{
    bool ok = false;
    v = text.trimmed().toLongLong(&ok);
    return ok;
}

QString DateToStr(const QDate& d)
{
    return d.isValid() ? d.toString(FormatSettings::global().shortDateFormat) : QString();
}

QString TimeToStr(const QTime& t)
{
    return t.isValid() ? t.toString(FormatSettings::global().longTimeFormat) : QString();
}

QString DateTimeToStr(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    // A timestamp at exactly midnight is shown as a date alone, so its text cannot be told from
    // that of a plain date.
    if (dt.time() == QTime(0, 0))
        return DateToStr(dt.date());
    return DateToStr(dt.date()) + QLatin1Char(' ') + TimeToStr(dt.time());
}

// Accepts yyyy-mm-dd, known by its length and the dash in fifth place, or day/month/year with
// slashes, whatever shortDateFormat says. Impossible dates such as 31/02 fail at isValid(), with d
// already overwritten.
bool TryStrToDate(const QString& text, QDate& d)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (s.size() == 10 && s[4] == QLatin1Char('-')) {
        d = QDate::fromString(s, Qt::ISODate);
        return d.isValid();
    }
    const QStringList p = s.split(QLatin1Char('/'));
    if (p.size() != 3)
        return false;
    bool ok1, ok2, ok3;
    const int day = p[0].toInt(&ok1), mon = p[1].toInt(&ok2);
    int year = p[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950.
    if (p[2].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    d = QDate(year, mon, day);
    return d.isValid();
}

bool TryStrToTime(const QString& text, QTime& t)
{
    const QString s = text.trimmed();
    const QStringList p = s.split(QLatin1Char(':'));
    if (p.size() < 2 || p.size() > 3)
        return false;
    bool ok1, ok2, ok3 = true;
    const int h = p[0].toInt(&ok1), m = p[1].toInt(&ok2);
    // Seconds are optional and may carry a fraction with comma or point: "10:20:30,5" gives 30
    // seconds and 500 milliseconds.
    double sec = p.size() == 3 ? QString(p[2]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok3) : 0;
    if (!ok1 || !ok2 || !ok3)
        return false;
    t = QTime(h, m, int(sec), int(std::lround((sec - std::floor(sec)) * 1000)));
    return t.isValid();
}

bool TryStrToDateTime(const QString& text, QDateTime& dt)
{
    const QString s = text.trimmed();
    // Nineteen characters cover an ISO date and time down to the seconds; a fraction or zone
    // suffix after them is dropped without an error.
    if (s.size() >= 19 && s[4] == QLatin1Char('-')) {
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
        return dt.isValid();
    }
    const int sp = s.indexOf(QLatin1Char(' '));
    QDate d;
    // Text without a space is taken as a date alone, at midnight. This is also the way in for a
    // ten-character ISO date.
    if (sp < 0) {
        if (!TryStrToDate(s, d))
            return false;
        dt = QDateTime(d, QTime(0, 0));
        return true;
    }
    QTime t;
    if (!TryStrToDate(s.left(sp), d) || !TryStrToTime(s.mid(sp + 1), t))
        return false;
    dt = QDateTime(d, t);
    return true;
}

// Whole days since 30 December 1899 plus the elapsed part of the day: 1 January 1900 at 18:00 is
// 2.75. Earlier dates are negative, yet the time is still added, so 29 December 1899 at 06:00 is
// -0.75.
double DateTimeToDouble(const QDateTime& dt)
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    const double days = double(dt.date().toJulianDay() - base);
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days + frac;
}

QDateTime DoubleToDateTime(double d)
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    // Rounding down, not toward zero, mirrors DateTimeToDouble: -0.75 splits into day -1 and 0.25,
    // that is 06:00 on the day before the base.
    const double days = std::floor(d);
    // A fraction that rounds up to a full day is carried into the next date by addMSecs.
    const qint64 ms = std::llround((d - days) * 86400000.0);
    return QDateTime(QDate::fromJulianDay(base + qint64(days)), QTime(0, 0)).addMSecs(ms);
}

// Puts the value's characters into the mask's places one after another. The third part of the mask
// gives the filler for places left over: "000.000;0;_" with "12345" gives "123.45_". Characters
// beyond the last place are dropped.
QString FormatMaskText(const QString& mask, const QString& value)
{
    const QStringList parts = mask.split(QLatin1Char(';'));
    const QString m = parts.value(0);
    QString out;
    int v = 0;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        // A backslash makes the next mask character literal, even one that would otherwise be a
        // place.
        if (c == QLatin1Char('\\') && i + 1 < m.size()) {
            out += m[++i];
            continue;
        }
        // The kinds of place are not told apart: a letter goes into a digit place unchanged.
        if (QStringLiteral("09#LlAaCc").contains(c)) {
            out += v < value.size() ? value[v++]
                                    : QChar(parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QLatin1Char(' '));
        } else if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// Returns the mask whose number of places equals the number of digits, or an empty string if none
// fits, if there are no digits, or if another character is among them.
QString MascaraDocumento(const QString& formato, const QString& digitos)
{
    if (digitos.isEmpty())
        return {};
    for (const QChar c : digitos)
        if (!c.isDigit())
            return {};
    // Counts the 9 and 0 places of the first mask part, skipping escaped characters: "99\9-0" has
    // three.
    auto lugares = [](const QString& mascara) {
        int n = 0;
        const QString m = mascara.section(QLatin1Char(';'), 0, 0);
        for (int i = 0; i < m.size(); ++i) {
            if (m[i] == QLatin1Char('\\'))
                ++i;
            else if (m[i] == QLatin1Char('9') || m[i] == QLatin1Char('0'))
                ++n;
        }
        return n;
    };
    if (lugares(formato) == digitos.size())
        return formato;
    // Only a format equal to kMascaraCNPJ is exchanged for the shorter kMascaraCPF; other formats
    // of the wrong length give no mask.
    if (formato == kMascaraCNPJ && digitos.size() == lugares(kMascaraCPF))
        return kMascaraCPF;
    return {};
}

} // namespace qv::data
