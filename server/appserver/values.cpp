/*
 * Converts field values between the JSON that travels to clients and the form kept in the
 * database, choosing by field type. jsonToDb and dbToJson are the two directions; they hand
 * decimals to decimalToDb and decimalFromDb, and dates with a time to normalizeDateTime, while
 * sqlType names the column type that suits the stored form. A decimal is stored as an integer
 * scaled by a power of ten, so a field must be written and read with the same scale. Values
 * refused on the way in raise std::invalid_argument.
 */
#include "server/appserver/values.h"

#include "platform/data/decimal.h"
#include "platform/data/errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

namespace qv::appserver {

namespace {

// It must never return: several cases in jsonToDb end with this call and would otherwise run into
// the next case. A value that is neither text nor number, such as a boolean or an object, appears
// in the message as 0.
[[noreturn]] void bad(const QJsonValue& v, const char* what)
{
    const QString text = v.isString() ? v.toString() : QString::number(v.toDouble());
    throw std::invalid_argument(
        QStringLiteral("Valor inválido para %1: %2").arg(QLatin1String(what), text).toStdString());
}

} // namespace

// Returns an empty string for text it cannot read, which callers must test for. A date alone gets
// midnight, as the missing groups convert to 0: "2024-03-05" gives "2024-03-05T00:00:00".
QString normalizeDateTime(const QString& text)
{
    // An optional zone ("Z", "+03:00", "-0300") after a time: the moment is read in
    // that zone and given in the server's local time, as every other date travels.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})"
                                                      "(?:\\.(\\d{1,3}))?)?(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QString();
    // The pattern checks digits, not the calendar, so 2023-02-30 gets this far and is refused
    // here.
    QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return QString();
    // The fraction is padded on the right to milliseconds: ".5" becomes "500", where a plain
    // conversion would give 5.
    QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
        m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
    if (!t.isValid())
        return QString();
    const QString zone = m.captured(8);
    if (!zone.isEmpty()) {
        int offset = 0;
        if (zone != QLatin1String("Z")) {
            const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            if (hours > 14 || minutes > 59)
                return QString();
            // Seconds east of UTC: "-0300" gives 3 hours and 0 minutes, so -10800.
            offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        }
        const QDateTime local = QDateTime(d, t, QTimeZone(offset)).toLocalTime();
        if (!local.isValid())
            return QString();
        // The conversion can change the day as well: on a server three hours behind UTC, 01:00Z is
        // 22:00 of the day before. Date and time are therefore both taken back.
        d = local.date();
        t = local.time();
    }
    QString out = d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + t.toString(QStringLiteral("HH:mm:ss"));
    if (t.msec())
        out += QLatin1Char('.') + t.toString(QStringLiteral("zzz"));
    return out;
}

// Gives the value times ten to the scale, rounding halves away from zero: 12.345 at scale 2
// becomes 12.35 and is stored as 1235. Just the mantissa is returned, so d must be at scale sc by
// the end of either branch.
qint64 decimalToDb(const QJsonValue& v, int scale)
{
    using qv::data::Decimal;
    Decimal d;
    const int sc = scale < 0 ? 0 : (scale > Decimal::kMaxScale ? Decimal::kMaxScale : scale);
    try {
        if (v.isString()) {
            const QString s = v.toString().trimmed();
            const Decimal::ParseResult r
                = Decimal::parse(QStringView(s), d, sc, qv::data::RoundingMode::HalfAwayFromZero);
            if (r == Decimal::Overflow)
                throw std::invalid_argument(
                    QStringLiteral("Valor fora da capacidade decimal: %1").arg(s).toStdString());
            if (r != Decimal::Ok)
                bad(v, "número");
        } else if (v.isDouble()) {
            // a JSON number: its shortest decimal text (clients send BCD values as text)
            if (!Decimal::tryFromDouble(v.toDouble(), d))
                bad(v, "número");
            d = d.rescaled(sc, qv::data::RoundingMode::HalfAwayFromZero);
        } else {
            bad(v, "número");
        }
    } catch (const qv::data::EDatabaseError& e) {
        // Decimal errors are turned into the same exception type as the other refusals, so callers
        // have one type to handle.
        throw std::invalid_argument(e.Message().toStdString());
    }
    return d.mantissa();
}

// The reverse of decimalToDb: 1235 at scale 2 is sent as the text for 12.35, which spares the
// client a binary floating-point value.
QJsonValue decimalFromDb(const QVariant& v, int scale)
{
    using qv::data::Decimal;
    const int sc = scale < 0 ? 0 : (scale > Decimal::kMaxScale ? Decimal::kMaxScale : scale);
    try {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QJsonValue(Decimal(v.toLongLong(), sc).toString());
        case QMetaType::Double: {
            // an expression over scaled integers (AVG, a product): scaled as well
            const Decimal x = Decimal::fromDouble(v.toDouble());
            // The average of stored 1235 and 1240 at scale 2 is 1237.5, mantissa 12375 at scale 1.
            // Adding the field's scale makes it 12.375 at scale 3, which rounds to 12.38.
            const int shifted = x.scale() + sc;
            // If the combined scale would exceed the maximum, the number first gives up digits
            // down to kMaxScale - sc, so that adding sc lands exactly on the maximum.
            const Decimal value = shifted <= Decimal::kMaxScale
                ? Decimal(x.mantissa(), shifted)
                : Decimal(x.rescaled(Decimal::kMaxScale - sc, qv::data::RoundingMode::HalfEven).mantissa(),
                    Decimal::kMaxScale);
            return QJsonValue(value.rescaled(sc, qv::data::RoundingMode::HalfAwayFromZero).toString());
        }
        default: {
            // decimal text stored as it was given
            Decimal d;
            // Unlike the integers above, text already holds the value itself, so it is rounded to
            // the scale but not divided by a power of ten.
            if (Decimal::parse(QStringView(v.toString()), d, sc, qv::data::RoundingMode::HalfAwayFromZero)
                != Decimal::Ok)
                throw std::invalid_argument(
                    QStringLiteral("Valor decimal inválido no banco: %1").arg(v.toString()).toStdString());
            return QJsonValue(d.toString());
        }
        }
    } catch (const qv::data::EDatabaseError& e) {
        throw std::invalid_argument(e.Message().toStdString());
    }
}

QVariant jsonToDb(FieldType type, const QJsonValue& v, int scale)
{
    // An invalid QVariant is bound as SQL NULL. Blank text gives the same for integer, decimal,
    // float and date fields further down.
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        if (v.isDouble()) {
            // Within the 64-bit range (2^63 itself is not): a cast of anything
            // beyond it is undefined and stored the smallest value.
            const double d = v.toDouble();
            // A fraction such as 1.5 is refused, not cut to 1, while 3.0 passes as 3.
            if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
                bad(v, "inteiro");
            return qint64(d);
        }
        if (v.isBool())
            return qint64(v.toBool() ? 1 : 0);
        if (v.isString()) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            // Text is read straight into 64 bits, so integers above 2^53, which a JSON number held
            // as a double cannot represent exactly, arrive intact when sent as text.
            const qint64 n = s.toLongLong(&ok);
            if (!ok)
                bad(v, "inteiro");
            return n;
        }
        bad(v, "inteiro");
    }
    case FieldType::BCD:
        if (v.isString() && v.toString().trimmed().isEmpty())
            return QVariant();
        return decimalToDb(v, scale);
    case FieldType::Float: {
        if (v.isDouble()) {
            if (!std::isfinite(v.toDouble()))
                bad(v, "número");
            return v.toDouble();
        }
        if (v.isString()) {
            QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            // A decimal comma is accepted: "1,5" is read as 1.5. With a thousands separator,
            // "1.234,5" turns into "1.234.5" and is refused.
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                bad(v, "número");
            return d;
        }
        bad(v, "número");
    }
    case FieldType::Boolean:
        if (v.isBool())
            return qint64(v.toBool() ? 1 : 0);
        if (v.isDouble())
            return qint64(v.toDouble() != 0 ? 1 : 0);
        if (v.isString()) {
            const QString s = v.toString().trimmed().toUpper();
            // Text outside these three words, blank included, counts as false and raises no error;
            // case does not matter.
            return qint64((s == QLatin1String("TRUE") || s == QLatin1String("S") || s == QLatin1String("1")) ? 1 : 0);
        }
        bad(v, "lógico");
    case FieldType::Blob:
        if (!v.isString())
            bad(v, "binário");
        return QByteArray::fromBase64(v.toString().toLatin1());
    case FieldType::Date:
    case FieldType::DateTime: {
        if (!v.isString())
            bad(v, "data");
        if (v.toString().trimmed().isEmpty())
            return QVariant();
        const QString n = normalizeDateTime(v.toString());
        if (n.isEmpty())
            bad(v, "data");
        // The day is cut out after any zone has been converted, so a date field holds the server's
        // local day.
        return type == FieldType::Date ? n.left(10) : n;
    }
    case FieldType::Time: {
        if (!v.isString())
            bad(v, "hora");
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return t;
        // The parse is only a check; the trimmed text itself is what gets stored.
        if (!QTime::fromString(t, Qt::ISODateWithMs).isValid())
            bad(v, "hora");
        return t;
    }
    case FieldType::Unknown:
        if (v.isDouble()) {
            const double d = v.toDouble();
            const bool integral = d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
            // With no known type, a whole number within range is stored as an integer and others
            // as a double: 3.0 becomes 3, 2.5 stays 2.5.
            return integral ? QVariant(qint64(d)) : QVariant(d);
        }
        if (v.isBool())
            return qint64(v.toBool() ? 1 : 0);
        return v.toString();
    default:
        if (v.isString())
            return v.toString();
        if (v.isDouble()) {
            const double d = v.toDouble();
            const bool integral = d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
            // Seventeen significant digits are enough to read the same double back from the text.
            return integral ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        }
        if (v.isBool())
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        bad(v, "texto");
    }
}

QJsonValue dbToJson(FieldType type, const QVariant& v, int size, int scale)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QJsonValue(qint64(v.toDouble()));
    case FieldType::Float:
        return QJsonValue(v.toDouble());
    case FieldType::BCD:
        return decimalFromDb(v, scale);
    case FieldType::Boolean:
        return QJsonValue(v.toLongLong() != 0);
    case FieldType::Blob:
        return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    case FieldType::FixedChar: {
        QString s = v.toString();
        // The last argument also cuts longer text, so the result has exactly size characters: at
        // size 3, "AB" gains a space and "ABCD" becomes "ABC".
        if (size > 0)
            s = s.leftJustified(size, QLatin1Char(' '), true);
        return QJsonValue(s);
    }
    case FieldType::Date:
        return QJsonValue(v.toString().left(10));
    case FieldType::DateTime: {
        const QString n = normalizeDateTime(v.toString());
        // Stored text that does not read as a date is sent as it stands, so the client still sees
        // it.
        return QJsonValue(n.isEmpty() ? v.toString() : n);
    }
    default:
        if (v.typeId() == QMetaType::QByteArray)
            return QJsonValue(QString::fromUtf8(v.toByteArray()));
        return QJsonValue(v.toString());
    }
}

// Must agree with what jsonToDb produces: booleans are stored as 0 or 1, hence INTEGER. Dates fall
// to TEXT, where the year-first form sorts in time order.
QString sqlType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Boolean:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::BCD:
        return QStringLiteral("INTEGER"); // the value times 10^scale
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace qv::appserver
