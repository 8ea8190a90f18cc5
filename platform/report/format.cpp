/*
 * Turns variant values into the text a report prints, and reads numbers and dates out of variants
 * for that purpose. applyDisplayFormat is the widest entry point: it picks a path by display kind,
 * converts the value through valueToNumber or valueToDateTime, and hands it to a pattern
 * formatter. Numeric patterns containing % go to formatText; the others are split into sections
 * and end in formatFloatSection. Decimal values travel beside their double so that the printed
 * digits come from the decimal itself. There is no mutable shared state, and text that cannot be
 * converted or a malformed % format throws ReportError.
 */
#include "platform/report/format.h"

#include "platform/data/formatting.h"
#include "platform/report/error.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace qv::report {

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

// These are fixed rather than taken from the system locale. QString::number writes a point, so its
// results are converted to kDecimal before they are shown, and applyDisplayFormat relies on both
// characters when it swaps separators.
const QChar kDecimal = QLatin1Char(',');
const QChar kThousands = QLatin1Char('.');

// Names hold accented letters and are decoded with fromUtf8 on lookup, so the source must stay
// UTF-8. Months count from 1 and the tables from 0, hence the m - 1 in monthName.
const char* const kMonthLong[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto",
    "setembro", "outubro", "novembro", "dezembro"};
const char* const kMonthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
// Indexed by QDate::dayOfWeek() % 7 (0 = Sunday).
const char* const kDayLong[]
    = {"domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"};
const char* const kDayShort[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

// Shortest text of a double with up to 15 significant digits, decimal comma.
QString floatText(double v)
{
    // NaN and infinities leave before the digit handling below, which expects a finite number.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0,3 and not
    // 0,30000000000000004.
    QString s = QString::number(v, 'g', 15);
    // The 'g' format changes to exponent form below 0.0001 as well as for large values, so small
    // amounts would otherwise print as 2e-05.
    if (s.contains(QLatin1Char('e'))) {
        // Plain notation for the magnitudes reports show.
        const double a = std::fabs(v);
        if (a >= 1e-5 && a < 1e15) {
            // 0.00002 becomes 0.000020000000000 here and 0.00002 once the zeros are cut. Fifteen
            // decimals guarantee a point in the text, so the trimming cannot eat zeros of the
            // integer part.
            s = QString::number(v, 'f', 15);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        } else {
            s.replace(QLatin1Char('e'), QLatin1Char('E'));
        }
    }
    s.replace(QLatin1Char('.'), kDecimal);
    return s;
}

// Expects bare digits without a sign, because the length decides where the dots fall: "-123" would
// become "-.123". Callers add the minus afterwards.
QString groupThousands(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A dot goes before a digit when the count of digits from it to the end is a multiple of
        // three: 1234567 gives 1.234.567. The i > 0 test keeps 123 from starting with a dot.
        if (i > 0 && (n - i) % 3 == 0)
            out += kThousands;
        out += digits[i];
    }
    return out;
}

// Fixed-point text: integer digits and decimals of |v| rounded to decimals places.
void splitFixed(double v, int decimals, QString& intPart, QString& fracPart)
{
    // The sign is dropped here, so the caller must restore it. Rounding works on the stored binary
    // value: 2.675 lies slightly below its written form and gives 2 and 67 with two decimals.
    QString s = QString::number(std::fabs(v), 'f', decimals);
    const int dot = int(s.indexOf(QLatin1Char('.')));
    // With zero decimals there is no point in the text, and the fraction must be emptied because
    // the caller's string may hold an earlier result.
    if (dot < 0) {
        intPart = s;
        fracPart.clear();
    } else {
        intPart = s.left(dot);
        fracPart = s.mid(dot + 1);
    }
}

// One FormatFloat section, number already made non-negative when the section
// is not the first.
QString formatFloatSection(const QString& fmt, double value, bool addMinus, const Decimal* exact = nullptr)
{
    // Scan the section: literals, placeholders, decimal point, exponent.
    struct Tok {
        // Lit carries its text and Exp carries the letter, the sign and the zeros after it, such
        // as "E+00". The other kinds need no text, as their position in the list says enough.
        enum K { Lit, Zero, Hash, Point, Comma, Exp } k;
        QString text;
    };
    QVector<Tok> toks;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        // Quoted text becomes one literal, so a 0 or # inside it is not a placeholder. A quote
        // that is not closed takes the rest of the section. Leaving i on the closing quote lets
        // the loop step over it.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(fmt.indexOf(c, i + 1));
            const int stop = end < 0 ? int(fmt.size()) : end;
            toks.append(Tok{Tok::Lit, fmt.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == QLatin1Char('0')) {
            toks.append(Tok{Tok::Zero, QString()});
        } else if (c == QLatin1Char('#')) {
            toks.append(Tok{Tok::Hash, QString()});
        } else if (c == QLatin1Char('.')) {
            toks.append(Tok{Tok::Point, QString()});
        } else if (c == QLatin1Char(',')) {
            // An E counts as an exponent when a sign follows it; otherwise it falls through to the
            // literal case.
            toks.append(Tok{Tok::Comma, QString()});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < fmt.size()
            && (fmt[i + 1] == QLatin1Char('+') || fmt[i + 1] == QLatin1Char('-'))) {
            QString e = fmt.mid(i, 2);
            i += 2;
            while (i < fmt.size() && fmt[i] == QLatin1Char('0')) {
                e += fmt[i];
                ++i;
            }
            // The zero scan stops one character past the exponent, and the for loop advances
            // again, so step back or that character would be lost.
            --i;
            toks.append(Tok{Tok::Exp, e});
        } else {
            toks.append(Tok{Tok::Lit, QString(c)});
        }
    }

    // This pass measures the pattern before any digit is produced. "#,##0.0#" gives grouping,
    // intPlaces 4, intZeros 1, minDec 1 and maxDec 2.
    int pointAt = -1;
    bool grouping = false;
    int minDec = 0, maxDec = 0;
    int intZeros = 0, intPlaces = 0;
    int expAt = -1;
    for (int i = 0; i < toks.size(); ++i) {
        const auto k = toks[i].k;
        if (k == Tok::Exp) {
            if (expAt < 0)
                expAt = i;
            continue;
        }
        // Places after the exponent are not digits of the mantissa, so they must not change the
        // counts.
        if (expAt >= 0)
            continue;
        if (k == Tok::Point && pointAt < 0) {
            pointAt = i;
        } else if (k == Tok::Comma) {
            if (pointAt < 0)
                grouping = true;
        } else if (k == Tok::Zero || k == Tok::Hash) {
            if (pointAt < 0) {
                ++intPlaces;
                if (k == Tok::Zero)
                    ++intZeros;
            } else {
                ++maxDec;
                // The position of the last 0 sets the minimum, not the number of zeros: "0.#0"
                // keeps two decimals even though it has a single 0 after the point.
                if (k == Tok::Zero)
                    minDec = maxDec;
            }
        }
    }
    // Lets a section be plain words, for example a zero section that prints a dash. The value and
    // its sign are then left out altogether.
    if (intPlaces == 0 && maxDec == 0) {
        // No placeholders: the section's literal text.
        QString out;
        for (const Tok& t : toks)
            if (t.k == Tok::Lit)
                out += t.text;
        return out;
    }

    double v = value;
    int exponent = 0;
    // Zero is excluded because its logarithm is minus infinity. The exponent is chosen so that the
    // mantissa fills the integer places: 1234 under "0.00E+00" gives exponent 3 and 1.234, under
    // "00.0E+0" exponent 2 and 12.34.
    if (expAt >= 0 && v != 0.0) {
        const int ip = std::max(1, intPlaces);
        exponent = int(std::floor(std::log10(std::fabs(v)))) - (ip - 1);
        v = v / std::pow(10.0, exponent);
    }

    QString intDigits, fracDigits;
    // The exact digits serve plain notation alone; with an exponent the value was rescaled as a
    // double, and the decimal no longer matches v.
    if (exact && expAt < 0)
        exact->digitsFor(maxDec, RoundingMode::HalfAwayFromZero, intDigits, fracDigits); // the decimal's own digits
    else
        splitFixed(v, maxDec, intDigits, fracDigits);
    // 9.996 under "0.00E+00" rounds to 10.00, one integer digit too many. Dividing again and
    // raising the exponent gives 1,00E+01.
    if (expAt >= 0 && intDigits.size() > std::max(1, intPlaces)) {
        // Rounding carried into a new digit: renormalise.
        ++exponent;
        v /= 10.0;
        splitFixed(v, maxDec, intDigits, fracDigits);
    }
    // Optional decimals vanish when they are zero, down to the minimum: 1.5 under "0.0##" has the
    // digits 500 and keeps 5.
    while (fracDigits.size() > minDec && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // Without a 0 placeholder a lone integer zero is not shown, so 0.5 under "#.##" prints ,5.
    // With zeros, the next step pads instead: 7 under "000" prints 007.
    if (intDigits == QLatin1String("0") && intZeros == 0)
        intDigits.clear();
    while (intDigits.size() < intZeros)
        intDigits.prepend(QLatin1Char('0'));
    // Judged on the rounded digits, so that -0.004 under "0.00" prints 0,00 and not -0,00. Empty
    // digit strings count as zero too.
    const bool isZero = std::fabs(v) == 0.0
        || (intDigits.count(QLatin1Char('0')) == intDigits.size()
            && fracDigits.count(QLatin1Char('0')) == fracDigits.size());

    QString out;
    // The minus goes ahead of the section's literals: -5 under "'R$ '0.00" prints -R$ 5,00.
    // Callers that chose a negative or zero section pass addMinus as false, since that section's
    // own text shows the sign.
    if (addMinus && value < 0 && !isZero)
        out += QLatin1Char('-');

    // Integer part: literals among the placeholders keep their places (counted
    // from the right); grouping ignores the positions of the commas.
    const int intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : int(toks.size()));
    // The leftmost integer placeholder matters to both branches below: literals in front of it are
    // a prefix, and it takes whatever digits do not fit elsewhere.
    int firstPlace = -1;
    for (int i = 0; i < intEnd; ++i)
        if (toks[i].k == Tok::Zero || toks[i].k == Tok::Hash) {
            firstPlace = i;
            break;
        }
    // With grouping the integer digits are written as one block, so a literal standing between
    // placeholders moves behind them.
    if (grouping) {
        for (int i = 0; i < intEnd; ++i)
            if (toks[i].k == Tok::Lit && (firstPlace < 0 || i < firstPlace))
                out += toks[i].text;
        out += groupThousands(intDigits);
        for (int i = std::max(0, firstPlace); i < intEnd; ++i)
            if (toks[i].k == Tok::Lit && i > firstPlace)
                out += toks[i].text;
    } else {
        QString built;
        int d = int(intDigits.size()) - 1;
        // Filling from the right lines the digits up with the pattern: 1234 under "00/00" prints
        // 12/34.
        for (int i = intEnd - 1; i >= 0; --i) {
            const auto k = toks[i].k;
            if (k == Tok::Zero || k == Tok::Hash) {
                // This keeps large values whole when the pattern has too few places: 12345 under
                // "##-##" prints 123-45.
                if (i == firstPlace) {
                    // Every digit left goes here.
                    built.prepend(intDigits.left(d + 1));
                    d = -1;
                } else if (d >= 0) {
                    built.prepend(intDigits[d--]);
                }
            } else if (k == Tok::Lit) {
                // A literal between digits shows only when digits remain to its left.
                if (firstPlace >= 0 && i > firstPlace && d < 0)
                    continue;
                built.prepend(toks[i].text);
            }
        }
        out += built;
    }

    if (pointAt >= 0) {
        // The comma depends on the digits left after trimming, not on the pattern's point: 3 under
        // "0.##" prints 3, with nothing after it.
        if (!fracDigits.isEmpty())
            out += kDecimal;
        int f = 0;
        for (int i = pointAt + 1; i < (expAt >= 0 ? expAt : int(toks.size())); ++i) {
            const auto k = toks[i].k;
            if (k == Tok::Zero || k == Tok::Hash) {
                // The trimming may have left fewer digits than there are placeholders, and the
                // spare placeholders print nothing.
                if (f < fracDigits.size())
                    out += fracDigits[f++];
            } else if (k == Tok::Lit) {
                out += toks[i].text;
            }
        }
    }
    if (expAt >= 0) {
        const QString e = toks[expAt].text;
        // What remains after the letter and the sign is the pattern's zeros, which set the least
        // number of exponent digits: "E+00" prints 5 as E+05. A negative exponent shows its minus
        // whatever sign the pattern has, while a plus needs "+" in the pattern.
        const int minExpDigits = int(e.size()) - 2;
        out += e[0];
        if (exponent < 0)
            out += QLatin1Char('-');
        else if (e[1] == QLatin1Char('+'))
            out += QLatin1Char('+');
        out += QString::number(std::abs(exponent)).rightJustified(minExpDigits, QLatin1Char('0'));
        for (int i = expAt + 1; i < toks.size(); ++i)
            if (toks[i].k == Tok::Lit)
                out += toks[i].text;
    }
    return out;
}

QString monthName(int m, bool longName)
{
    // QDate::month() is 0 for an invalid date, so this check also keeps such a date from reading
    // before the table.
    if (m < 1 || m > 12)
        return {};
    return QString::fromUtf8(longName ? kMonthLong[m - 1] : kMonthShort[m - 1]);
}

QString dayName(const QDate& d, bool longName)
{
    const int i = d.dayOfWeek() % 7;
    return QString::fromUtf8(longName ? kDayLong[i] : kDayShort[i]);
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

bool startsWithCI(const QString& s, int at, const char* what)
{
    // mid() stops at the end of the string, so a tail shorter than the word compares as different
    // instead of reading past it.
    const QLatin1String w(what);
    return QStringView(s).mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// When exact is given it supplies the digits and v merely decides the sign, so both must describe
// the same number. The digits themselves are unsigned.
QString numberWithGrouping(double v, int decimals, const Decimal* exact = nullptr)
{
    QString i, f;
    if (exact)
        exact->digitsFor(decimals, RoundingMode::HalfAwayFromZero, i, f);
    else
        splitFixed(v, decimals, i, f);
    QString out = groupThousands(i);
    if (decimals > 0)
        out += kDecimal + f;
    // The minus needs a digit other than zero: -0.001 with two decimals prints 0,00.
    if (v < 0 && (i.count(QLatin1Char('0')) != i.size() || f.count(QLatin1Char('0')) != f.size()))
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

// Bool and numeric-looking strings are not numeric here; valueToNumber and applyDisplayFormat
// treat them in branches of their own.
bool isNumeric(const QVariant& v)
{
    if (Decimal::isDecimal(v))
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateLike(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

QString valueToText(const QVariant& v)
{
    // Null prints as empty text, not as a word or a zero.
    if (!v.isValid() || v.isNull())
        return {};
    if (Decimal::isDecimal(v))
        return v.value<Decimal>().toText(kDecimal, kThousands, true, false);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return qv::data::DateToStr(v.toDate());
    case QMetaType::QTime:
        return qv::data::TimeToStr(v.toTime());
    case QMetaType::QDateTime:
        return qv::data::DateTimeToStr(v.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Null and blank text count as 0, while other text that is not a number throws. Callers that want
// a blank to stay blank must test for it first, as applyDisplayFormat does.
double valueToNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (isNumeric(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0; // as the Pascal-like expressions do
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // Days since 30/12/1899 with the time as the fraction, as date values
        // behave in template arithmetic.
        return qv::data::DateTimeToDouble(v.toDateTime());
    // A time is a fraction of a day: 06:00 is 21600000 / 86400000 = 0.25.
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    default:
        break;
    }
    QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0.0;
    bool ok = false;
    // The order of the two attempts matters. "1.5" must be accepted here, because the second
    // attempt removes points and would read 15. "1.234,56" fails here and becomes 1234.56 below.
    double d = s.toDouble(&ok);
    if (!ok) {
        QString t = s;
        t.remove(kThousands);
        t.replace(kDecimal, QLatin1Char('.'));
        d = t.toDouble(&ok);
    }
    if (!ok)
        throw ReportError(QStringLiteral("\"%1\" não é um número válido").arg(s));
    return d;
}

// Null gives an invalid QDateTime without an error, but blank text matches no pattern and throws.
QDateTime valueToDateTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    // The whole part counts days from 30/12/1899 and the fraction is the time of day: 1.75 is
    // 31/12/1899 18:00.
    if (isNumeric(v)) {
        const double d = v.toDouble();
        const double days = std::floor(d);
        const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
        const int ms = int(std::lround((d - days) * 86400000.0));
        return QDateTime(date, QTime(0, 0).addMSecs(ms));
    }
    const QString s = v.toString().trimmed();
    // fromString has to match the whole text, so each shape needs an entry of its own, with and
    // without time. Slashed dates are read day first.
    for (const char* f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy", "yyyy-MM-ddThh:mm:ss",
             "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd", "d/M/yyyy", "dd/MM/yy"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    throw ReportError(QStringLiteral("\"%1\" não é uma data válida").arg(s));
}

// Sections are tried as zero, negative, then general. A missing or empty one falls back to the
// first, which writes its own minus. With "(#,##0.00)" as the second section, -1234.5 prints
// (1.234,50).
QString formatDecimal(const QString& format, const Decimal& d)
{
    const double value = d.toDouble();
    if (format.isEmpty())
        return d.toText(kDecimal, kThousands, true, false);
    const QStringList sections = qv::data::FormatSections(format);
    if (d.isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return formatFloatSection(sections[2], 0.0, false, &d);
    if (d.isNegative() && sections.size() >= 2 && !sections[1].isEmpty()) {
        // The chosen section receives both the double and the decimal without their sign, because
        // the two must stay in step inside formatFloatSection.
        const Decimal positive = -d;
        return formatFloatSection(sections[1], -value, false, &positive);
    }
    return formatFloatSection(sections[0], value, true, &d);
}

QString formatFloat(const QString& format, double value)
{
    if (format.isEmpty())
        return floatText(value);
    const QStringList sections = qv::data::FormatSections(format);
    // The test is on the value before rounding: 0.001 under "0.00" uses the first section although
    // it prints as 0,00.
    if (value == 0.0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatFloatSection(sections[2], 0.0, false);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatFloatSection(sections[1], -value, false);
    return formatFloatSection(sections[0], value, true);
}

// Walks the pattern as runs of the same letter, ignoring case, and the run length picks the form.
// Characters with no meaning are copied as they are.
QString formatDateTime(const QString& format, const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (format.isEmpty())
        return valueToText(dt);
    QString out;
    // Tells minutes from months, since both use m. Separators and quoted text leave it set, so
    // "hh:mm" and "hh'h'mm" give minutes, while other fields such as the day clear it and "dd/mm"
    // gives the month.
    bool lastWasHour = false;
    const int n = int(format.size());
    for (int i = 0; i < n;) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        // Quotes protect words containing pattern letters: in "d 'de' mmmm" an unquoted "de" would
        // print the day again.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(format.indexOf(c, i + 1));
            const int stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && format[i + run].toLower() == lc)
            ++run;
        if (lc == QLatin1Char('d')) {
            switch (run) {
            case 1:
                out += QString::number(d.day());
                break;
            case 2:
                out += twoDigits(d.day());
                break;
            case 3:
                out += dayName(d, false);
                break;
            case 4:
                out += dayName(d, true);
                break;
            case 5:
                out += d.toString(QStringLiteral("dd/MM/yyyy"));
                break;
            // Six or more letters write the date in full, as in segunda-feira, 4 de março de 2024.
            default:
                out += dayName(d, true) + QStringLiteral(", ") + QString::number(d.day()) + QStringLiteral(" de ")
                    + monthName(d.month(), true) + QStringLiteral(" de ") + QString::number(d.year());
                break;
            }
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // Three or more letters mean a month name even right after an hour.
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            } else {
                switch (run) {
                case 1:
                    out += QString::number(d.month());
                    break;
                case 2:
                    out += twoDigits(d.month());
                    break;
                case 3:
                    out += monthName(d.month(), false);
                    break;
                default:
                    out += monthName(d.month(), true);
                    break;
                }
            }
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            out += run <= 2 ? twoDigits(d.year() % 100) : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            int h = t.hour();
            // 12-hour clock when an am/pm marker follows.
            const QString rest = format.mid(i + run);
            // The marker may stand anywhere later in the pattern, so the hour has to look ahead
            // before it is written. Hour 15 becomes 3 and hour 0 becomes 12.
            if (rest.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                || rest.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                || rest.contains(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : twoDigits(h);
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : twoDigits(t.second());
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(t.msec());
            lastWasHour = false;
        } else if (lc == QLatin1Char('t')) {
            out += run == 1 ? t.toString(QStringLiteral("hh:mm")) : t.toString(QStringLiteral("hh:mm:ss"));
            lastWasHour = false;
        } else if (lc == QLatin1Char('c') && run == 1) {
            out += d.toString(QStringLiteral("dd/MM/yyyy"));
            // Midnight is treated as a date without time, so just the date is shown.
            if (t != QTime(0, 0))
                out += QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
            lastWasHour = false;
        } else if (lc == QLatin1Char('a') && startsWithCI(format, i, "am/pm")) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            if (c.isUpper())
                out = out.left(out.size() - 2) + out.right(2).toUpper();
            // Markers advance by their own length and skip the step at the end of the loop,
            // because run counted the leading letter alone.
            i += 5;
            continue;
        } else if (lc == QLatin1Char('a') && startsWithCI(format, i, "a/p")) {
            QString ap = t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += c.isUpper() ? ap.toUpper() : ap;
            i += 3;
            continue;
        } else if (lc == QLatin1Char('a') && startsWithCI(format, i, "ampm")) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

// Accepts %[index:][-][width][.precision]type, with %% for a percent sign. Surplus arguments are
// ignored; missing ones and unknown types throw.
QString formatText(const QString& format, const QVariantList& args)
{
    QString out;
    // An explicit index also moves the position for what follows: "%1:s %s" prints arguments 1 and
    // 2, counted from 0.
    int argIndex = 0;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        // [index:]
        int k = j;
        // Digits here may be an index or a width, and the colon settles it. Without one, j stays
        // put and the same digits are read again as the width: "%5d".
        while (k < n && format[k].isDigit())
            ++k;
        if (k < n && format[k] == QLatin1Char(':') && k > j) {
            argIndex = format.mid(j, k - j).toInt();
            j = k + 1;
        }
        bool left = false;
        if (j < n && format[j] == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        int width = -1;
        k = j;
        while (k < n && format[k].isDigit())
            ++k;
        if (k > j)
            width = format.mid(j, k - j).toInt();
        j = k;
        // -1 means that no precision was written, letting each type apply its own default. A point
        // without digits gives 0.
        int prec = -1;
        if (j < n && format[j] == QLatin1Char('.')) {
            ++j;
            k = j;
            while (k < n && format[k].isDigit())
                ++k;
            prec = format.mid(j, k - j).toInt();
            j = k;
        }
        if (j >= n)
            throw ReportError(QStringLiteral("Formato inválido: \"%1\"").arg(format));
        const QChar type = format[j].toLower();
        if (argIndex >= args.size())
            throw ReportError(QStringLiteral("Formato \"%1\": faltam argumentos").arg(format));
        const QVariant arg = args[argIndex++];
        QString s;
        switch (type.toLatin1()) {
        case 'd':
        case 'u': {
            const qint64 v
                = Decimal::isDecimal(arg) ? arg.value<Decimal>().toInt() : qint64(std::llround(valueToNumber(arg)));
            s = QString::number(std::llabs(v));
            // For whole numbers the precision is the least number of digits. The sign is added
            // after the padding, so "%.3d" of -7 gives -007.
            if (prec > 0)
                s = s.rightJustified(prec, QLatin1Char('0'));
            if (v < 0)
                s.prepend(QLatin1Char('-'));
            break;
        }
        case 'f':
            if (Decimal::isDecimal(arg)) {
                QString i, f;
                const Decimal d = arg.value<Decimal>();
                d.digitsFor(prec < 0 ? 2 : prec, RoundingMode::HalfAwayFromZero, i, f);
                // A negative value whose digits all round to zero is shown without its minus.
                const bool zero = i.count(QLatin1Char('0')) == i.size() && f.count(QLatin1Char('0')) == f.size();
                s = (d.isNegative() && !zero ? QStringLiteral("-") : QString()) + i
                    + (f.isEmpty() ? QString() : kDecimal + f);
            } else {
                s = QString::number(valueToNumber(arg), 'f', prec < 0 ? 2 : prec).replace(QLatin1Char('.'), kDecimal);
            }
            break;
        case 'n': {
            // Named so that the pointer passed below stays valid during the call; it remains a
            // default value when the argument is no decimal.
            const Decimal d = Decimal::isDecimal(arg) ? arg.value<Decimal>() : Decimal();
            s = numberWithGrouping(valueToNumber(arg), prec < 0 ? 2 : prec, Decimal::isDecimal(arg) ? &d : nullptr);
            break;
        }
        case 'm': {
            const double v = valueToNumber(arg);
            const bool exact = Decimal::isDecimal(arg);
            // The amount is formatted without its sign because the minus belongs before the
            // currency symbol: -5 prints -R$ 5,00.
            const Decimal magnitude = exact ? (v < 0 ? -arg.value<Decimal>() : arg.value<Decimal>()) : Decimal();
            s = QStringLiteral("R$ ")
                + numberWithGrouping(std::fabs(v), prec < 0 ? 2 : prec, exact ? &magnitude : nullptr);
            // Comparing with the text of zero drops the minus from amounts that round away: -0.001
            // prints R$ 0,00.
            if (v < 0 && s != QStringLiteral("R$ ") + numberWithGrouping(0, prec < 0 ? 2 : prec))
                s = QStringLiteral("-") + s;
            break;
        }
        case 'e':
            // The precision counts significant digits, one of which stands before the comma:
            // "%.3e" of 1234.5 gives 1,23E+03.
            s = QString::number(valueToNumber(arg), 'E', prec < 0 ? 15 : std::max(0, prec - 1))
                    .replace(QLatin1Char('.'), kDecimal);
            break;
        case 'g':
            s = floatText(valueToNumber(arg));
            break;
        case 'p':
        case 'x':
            s = QString::number(qint64(valueToNumber(arg)), 16).toUpper();
            if (prec > 0)
                s = s.rightJustified(prec, QLatin1Char('0'));
            break;
        case 's':
            s = valueToText(arg);
            // For text the precision is a maximum length: "%.3s" of janeiro gives jan.
            if (prec >= 0)
                s = s.left(prec);
            break;
        default:
            throw ReportError(QStringLiteral("Formato inválido: \"%1\"").arg(format));
        }
        // The width pads with spaces and does not cut longer text.
        if (width > s.size())
            s = left ? s.leftJustified(width) : s.rightJustified(width);
        out += s;
        // j is on the type letter, and the loop's own increment moves past it.
        i = j;
    }
    return out;
}

QString applyDisplayFormat(const DisplayFormat& f, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString s;
    switch (f.kind) {
    case DisplayKind::Text:
        return valueToText(value);
    case DisplayKind::Numeric: {
        const QString& fs = f.formatStr;
        double v = 0;
        // Without this a blank text would go through valueToNumber and print as zero.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        if (Decimal::isDecimal(value)) {
            // BCD values keep their digits
            if (fs.contains(QLatin1Char('%')))
                s = formatText(fs, {value});
            else
                s = formatDecimal(fs, value.value<Decimal>());
        } else {
            v = valueToNumber(value);
            if (fs.contains(QLatin1Char('%')))
                s = formatText(fs, {v});
            else
                s = formatFloat(fs, v);
        }
        // One pass over the characters is needed, since replacing one separator after the other
        // would mix them up. With "." asked for, 1.234,50 becomes 1,234.50; with other separators
        // the thousands points stay.
        if (!f.decimalSeparator.isEmpty() && f.decimalSeparator != QString(kDecimal)) {
            // Another decimal separator asked for: swap the two.
            QString t;
            for (const QChar c : s) {
                if (c == kDecimal)
                    t += f.decimalSeparator;
                else if (c == kThousands && f.decimalSeparator == QString(kThousands))
                    t += kDecimal;
                else
                    t += c;
            }
            s = t;
        }
        return s;
    }
    case DisplayKind::DateTime: {
        // Blank text has to leave here because valueToDateTime would throw on it.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        return formatDateTime(
            f.formatStr.isEmpty() ? QStringLiteral("dd/mm/yyyy") : f.formatStr, valueToDateTime(value));
    }
    case DisplayKind::Boolean: {
        // The false text comes first: "Não,Sim" prints Sim for true. Without exactly two parts the
        // result is True or False.
        const QStringList parts = f.formatStr.split(QLatin1Char(','));
        bool b = false;
        if (value.typeId() == QMetaType::Bool)
            b = value.toBool();
        else if (isNumeric(value))
            b = value.toDouble() != 0.0;
        else {
            // Texts outside this list count as false, blank ones included; letter case and outer
            // spaces do not matter.
            const QString t = value.toString().trimmed().toUpper();
            b = t == QLatin1String("S") || t == QLatin1String("T") || t == QLatin1String("1")
                || t == QLatin1String("TRUE") || t == QLatin1String("SIM") || t == QLatin1String("Y");
        }
        if (parts.size() == 2)
            return b ? parts[1] : parts[0];
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    }
    return valueToText(value);
}

} // namespace qv::report
