/*
 * Turns field definitions, values, parameters and whole tables into JSON packets and back. The
 * first functions work on Qt JSON objects; the reader and writers in detail work directly on the
 * packet's bytes and the table's column storage. In a packet each row is an array whose positions
 * follow the metadata's field list. Reading takes two steps in order: parseTop gathers the
 * metadata and stops at the rows that follow it, then readRows fills a table through a map from
 * packet position to column and picks up the keys left after the rows. Nested details go through
 * the same row code recursively, in both directions.
 */
#include "platform/data/jsonpacket.h"

#include <QHash>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace qv::data {

namespace {
struct TypeName {
    FieldType t;
    const char* n;
};
// Read in both directions, by fieldTypeName and fieldTypeFromName, so a type's text here is what
// goes on the wire: changing one makes packets written with the old text unreadable. Names must be
// lower case, because the lookup lowers only the incoming text.
const TypeName kTypes[] = {
    {FieldType::Integer, "integer"},
    {FieldType::SmallInt, "smallint"},
    {FieldType::Float, "float"},
    {FieldType::BCD, "bcd"},
    {FieldType::Boolean, "boolean"},
    {FieldType::String, "string"},
    {FieldType::FixedChar, "fixedchar"},
    {FieldType::Memo, "memo"},
    {FieldType::Blob, "blob"},
    {FieldType::Date, "date"},
    {FieldType::Time, "time"},
    {FieldType::DateTime, "datetime"},
    {FieldType::DataSet, "nested"},
    {FieldType::Aggregate, "aggregate"},
    {FieldType::Unknown, "unknown"},
};
} // namespace

QString fieldTypeName(FieldType t)
{
    for (const auto& x : kTypes)
        if (x.t == t)
            return QLatin1String(x.n);
    return QStringLiteral("unknown");
}

// Names are matched without regard to case, first against the table and then against the aliases
// below. An alias is accepted only on reading: a field that came in as "timestamp" is written back
// as "datetime".
FieldType fieldTypeFromName(const QString& name)
{
    const QString n = name.toLower();
    for (const auto& x : kTypes)
        if (n == QLatin1String(x.n))
            return x.t;
    if (n == QLatin1String("currency") || n == QLatin1String("fmtbcd"))
        return FieldType::BCD;
    if (n == QLatin1String("timestamp"))
        return FieldType::DateTime;
    if (n == QLatin1String("largeint"))
        return FieldType::Integer;
    // Left to the caller to judge: fieldDefFromJson refuses the field, while paramsFromJson goes
    // on and takes the value by its JSON kind.
    return FieldType::Unknown;
}

// Attributes that are zero or false are left out, which works because fieldDefFromJson reads a
// missing key as 0 or false. Precision and scale are the exception and are written for each BCD
// field, even when 0.
QJsonObject fieldDefToJson(const TFieldDef& d)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), d.name);
    o.insert(QStringLiteral("type"), fieldTypeName(d.type));
    if (d.size)
        o.insert(QStringLiteral("size"), d.size);
    if (d.type == FieldType::BCD) {
        o.insert(QStringLiteral("precision"), d.precision);
        o.insert(QStringLiteral("scale"), d.scale);
    }
    if (d.isKey())
        o.insert(QStringLiteral("key"), true);
    if (d.isReadOnly())
        o.insert(QStringLiteral("readonly"), true);
    if (d.required)
        o.insert(QStringLiteral("required"), true);
    if (d.kind == FieldKind::InternalCalc)
        o.insert(QStringLiteral("kind"), QStringLiteral("internalcalc"));
    if (d.type == FieldType::DataSet) {
        QJsonArray a;
        // Only stored and internally calculated detail fields are described; other kinds are left
        // out of the nested list.
        for (const auto& c : d.childDefs)
            if (c.kind == FieldKind::Data || c.kind == FieldKind::InternalCalc)
                a.append(fieldDefToJson(c));
        o.insert(QStringLiteral("fields"), a);
    }
    return o;
}

// Returns the error text, empty when the definition is acceptable. It may also change the
// definition: a BCD precision above what Decimal can hold is lowered in place, so callers must go
// on with the same object and not with an earlier copy.
QString fieldAttributesError(TFieldDef& d)
{
    // sizes come from outside: bounded before any row is read or padded
    const auto bad = [&](const QString& what) { return QStringLiteral("%1 do campo '%2'").arg(what, d.name); };
    if (d.type == FieldType::BCD) {
        if (d.precision < 1 || d.precision > kMaxDeclaredPrecision)
            return bad(
                QStringLiteral("precisão %1 fora do intervalo de 1 a %2").arg(d.precision).arg(kMaxDeclaredPrecision));
        // values are held in 18 digits; a wider declaration is read as 18
        if (d.precision > Decimal::kMaxDigits)
            d.precision = Decimal::kMaxDigits;
        // Checked after the precision was capped, so the scale is held to the digits really kept:
        // a scale of 19 is refused whatever precision was declared.
        if (d.scale < 0 || d.scale > d.precision)
            return bad(QStringLiteral("escala %1 fora do intervalo de 0 a %2").arg(d.scale).arg(d.precision));
    }
    if (d.size < 0)
        return bad(QStringLiteral("tamanho %1 negativo").arg(d.size));
    if (d.type == FieldType::FixedChar && d.size > kMaxFixedCharSize)
        return bad(QStringLiteral("tamanho %1 acima do máximo de %2").arg(d.size).arg(kMaxFixedCharSize));
    if (d.type == FieldType::String && d.size > kMaxStringSize)
        return bad(QStringLiteral("tamanho %1 acima do máximo de %2").arg(d.size).arg(kMaxStringSize));
    return QString();
}

void checkFieldAttributes(TFieldDef& d)
{
    const QString e = fieldAttributesError(d);
    if (!e.isEmpty())
        throw EDatabaseError(QStringLiteral("Pacote de dados inválido: ") + e);
}

// Builds one definition and, for a nested field, its children by recursion. Any bad field at any
// depth throws EDatabaseError, so the caller gets either a complete definition or none.
TFieldDef fieldDefFromJson(const QJsonObject& o)
{
    TFieldDef d;
    d.name = o.value(QLatin1String("name")).toString();
    if (d.name.isEmpty())
        throw EDatabaseError(QStringLiteral("Pacote de dados inválido: campo sem nome"));
    const QString tn = o.value(QLatin1String("type")).toString();
    d.type = fieldTypeFromName(tn);
    // An aggregate has a name in the type table and so could be written, but it is not accepted as
    // a field of an incoming packet.
    if (d.type == FieldType::Unknown || d.type == FieldType::Aggregate)
        throw EDatabaseError(QStringLiteral("Pacote de dados inválido: tipo '%1' do campo '%2'").arg(tn, d.name));
    d.size = o.value(QLatin1String("size")).toInt();
    d.precision = o.value(QLatin1String("precision")).toInt();
    d.scale = o.value(QLatin1String("scale")).toInt();
    // A BCD field sent without a precision gets the full width; left at 0 it would be refused by
    // the check below.
    if (d.type == FieldType::BCD && d.precision == 0)
        d.precision = 18;
    checkFieldAttributes(d);
    d.required = o.value(QLatin1String("required")).toBool();
    // Flags are built up from none: a field can be updated unless the packet says "readonly", and
    // it belongs to the key only when the packet says so.
    d.providerFlags = pfNone;
    if (o.value(QLatin1String("key")).toBool())
        d.providerFlags |= pfInKey;
    if (!o.value(QLatin1String("readonly")).toBool())
        d.providerFlags |= pfInUpdate;
    if (o.value(QLatin1String("kind")).toString() == QLatin1String("internalcalc")) {
        d.kind = FieldKind::InternalCalc;
        // The value is calculated, so the field is kept out of updates even when the packet does
        // not mark it "readonly".
        d.providerFlags &= ~pfInUpdate;
    }
    if (d.type == FieldType::DataSet)
        for (const auto& c : o.value(QLatin1String("fields")).toArray())
            d.childDefs.append(fieldDefFromJson(c.toObject()));
    return d;
}

// Converts one value according to the field type. A negative scale means a decimal keeps its own
// digits, which is how paramsToJson calls it; from 0 up it is rounded to that many places. Invalid
// and null variants both become JSON null.
QJsonValue valueToJson(FieldType type, int scale, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QJsonValue(v.toLongLong());
    case FieldType::Float:
        return QJsonValue(v.toDouble());
    // Decimals travel as text, since a JSON number would pass through a binary double and could
    // lose digits. With scale 2 the decimal 1.005 is rounded away from zero to 1.01.
    case FieldType::BCD: {
        Decimal d;
        if (!Decimal::fromVariant(v, d))
            throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
        if (scale >= 0)
            d = d.rescaled(scale, RoundingMode::HalfAwayFromZero);
        return QJsonValue(d.toString());
    }
    case FieldType::Boolean:
        return QJsonValue(v.toBool());
    case FieldType::Blob:
        return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    case FieldType::Date:
        return QJsonValue(v.toDate().toString(Qt::ISODate));
    case FieldType::Time: {
        const QTime t = v.toTime();
        // Milliseconds are written only when there are some, so a whole second keeps the
        // eight-character form that valueFromJson tells apart by its length.
        return QJsonValue(t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")));
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return QJsonValue(dt.toString(
            dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    }
    case FieldType::Unknown:
        // With no declared type the variant's own type decides. Dates and times are sent back
        // through this function under their real type, so they get the same text as typed fields.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            return QJsonValue(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return QJsonValue(v.toDouble());
        case QMetaType::Bool:
            return QJsonValue(v.toBool());
        case QMetaType::QDate:
            return valueToJson(FieldType::Date, 0, v);
        case QMetaType::QDateTime:
            return valueToJson(FieldType::DateTime, 0, v);
        case QMetaType::QTime:
            return valueToJson(FieldType::Time, 0, v);
        default:
            return QJsonValue(v.toString());
        }
    default:
        return QJsonValue(v.toString());
    }
}

// The counterpart of valueToJson for single values such as parameters; table rows do not pass here
// but through readCell. JSON null and a missing key both give an invalid QVariant.
QVariant valueFromJson(FieldType type, const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return v.isString() ? QVariant(v.toString().toInt()) : QVariant(int(v.toDouble()));
    case FieldType::Float:
        return v.isString() ? QVariant(v.toString().toDouble()) : QVariant(v.toDouble());
    case FieldType::BCD: {
        Decimal d;
        if (v.isString()) {
            // Overflow is raised as its own exception type, so a caller can tell a number that is
            // too large from text that is not a number.
            const Decimal::ParseResult r = Decimal::parse(QStringView(v.toString()), d);
            if (r == Decimal::Overflow)
                throw EDecimalOverflow(Decimal::overflowMessage());
            if (r != Decimal::Ok)
                throw EDatabaseError(QStringLiteral("Pacote de dados inválido: decimal '%1'").arg(v.toString()));
        } else if (v.isDouble()) {
            // A bare JSON number is accepted too, but it has already been a double by this point,
            // so only the text form carries the digits exactly.
            d = Decimal::fromDouble(v.toDouble());
        } else {
            throw EDatabaseError(QStringLiteral("Pacote de dados inválido: decimal esperado"));
        }
        return d.toVariant();
    }
    case FieldType::Boolean:
        // A JSON number counts as true when it is not 0.
        return QVariant(v.isBool() ? v.toBool() : v.toDouble() != 0);
    case FieldType::Blob:
        return QVariant(QByteArray::fromBase64(v.toString().toLatin1()));
    case FieldType::Date:
        // Only the first ten characters are used, so a full date-time given for a date field loses
        // its time part.
        return QVariant(QDate::fromString(v.toString().left(10), Qt::ISODate));
    case FieldType::Time: {
        QString s = v.toString();
        QTime t = QTime::fromString(s, s.size() > 8 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
        return QVariant(t);
    }
    case FieldType::DateTime: {
        QString s = v.toString();
        // Ten characters are a date alone, "yyyy-MM-dd", and become midnight of that day. Longer
        // text goes to the same parser that fills table cells, and to Qt's ISO reader only when
        // that parser refuses it.
        if (s.size() == 10)
            return QVariant(QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0)));
        qint64 cell;
        const QByteArray b = s.toLatin1();
        if (detail::parseIsoDateTime(b.constData(), size_t(b.size()), cell))
            return QVariant(detail::cellToDateTime(cell));
        return QVariant(QDateTime::fromString(s, Qt::ISODate));
    }
    case FieldType::Unknown:
        if (v.isBool())
            return QVariant(v.toBool());
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Whole numbers that fit in an int come back as int, others as double: 5 gives int 5,
            // while 5.5 and 3000000000 stay double. The bound is 2 to the power 31, checked before
            // the cast because a cast out of range is undefined.
            if (std::floor(d) == d && std::fabs(d) < 2147483648.0)
                return QVariant(int(d));
            return QVariant(d);
        }
        return QVariant(v.toString());
    default:
        return QVariant(v.toString());
    }
}

QJsonArray paramsToJson(const TParams& params)
{
    QJsonArray a;
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = params[i];
        QJsonObject o;
        o.insert(QStringLiteral("name"), p.Name);
        o.insert(QStringLiteral("type"), fieldTypeName(p.DataType));
        // Scale -1: a parameter has no column scale to be rounded to.
        o.insert(QStringLiteral("value"), valueToJson(p.DataType, -1, p.Value));
        a.append(o);
    }
    return a;
}

// Replaces whatever params held. Each parameter's type is read first because it decides how the
// value's JSON is understood.
void paramsFromJson(const QJsonArray& a, TParams& params)
{
    params.Clear();
    for (const auto& x : a) {
        const QJsonObject o = x.toObject();
        FieldType t = fieldTypeFromName(o.value(QLatin1String("type")).toString());
        TParam& p = params.CreateParam(t, o.value(QLatin1String("name")).toString());
        p.Value = valueFromJson(t, o.value(QLatin1String("value")));
    }
}

namespace detail {

// Gives the Julian day number, the same count QDate uses, with integer arithmetic only. The year
// is taken to start in March, so a leap day falls at its end and month lengths follow one formula.
// For 2000-01-01, a is 1, yy 6799 and mm 10, and the sum is 2451545.
qint64 civilToJulian(int y, int m, int d)
{
    // Fliegel & Van Flandern
    const qint64 a = (14 - m) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const qint64 mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

namespace {
// Reads exactly n digits without looking at the end of the text, so the caller must have checked
// the length. out is set only on success.
inline bool digits(const char* p, int n, int& out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        // The subtraction is unsigned, so characters below '0' wrap to huge values and the one
        // comparison below rejects both sides of the range.
        const unsigned c = unsigned(p[i]) - '0';
        if (c > 9)
            return false;
        v = v * 10 + int(c);
    }
    out = v;
    return true;
}
} // namespace

// Needs at least ten characters and ignores what follows them, which lets parseIsoDateTime pass
// its whole text and lets a date column take a date-time. The length is tested first because the
// later tests index the text directly.
bool parseIsoDate(const char* p, size_t n, qint64& jd)
{
    int y, m, d;
    if (n < 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4, y) || !digits(p + 5, 2, m) || !digits(p + 8, 2, d))
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    jd = civilToJulian(y, m, d);
    return true;
}

// Gives milliseconds since midnight. Seconds and fraction are optional, with '.' or ',' before the
// fraction: "12:30:45.5" gives 45045 seconds and 500 ms, so 45045500.
bool parseIsoTime(const char* p, size_t n, qint64& ms)
{
    int h, mi, s = 0, z = 0;
    if (n < 5 || p[2] != ':' || !digits(p, 2, h) || !digits(p + 3, 2, mi))
        return false;
    if (n >= 8) {
        if (p[5] != ':' || !digits(p + 6, 2, s))
            return false;
        if (n > 8) {
            if (p[8] != '.' && p[8] != ',')
                return false;
            size_t k = 9;
            int scale = 100;
            while (k < n && p[k] >= '0' && p[k] <= '9') {
                // The first fraction digit is worth 100 ms, the next 10, then 1. After that the
                // integer division leaves scale at 0, so further digits are consumed but add
                // nothing: the fraction is cut, not rounded.
                z += (p[k] - '0') * scale;
                scale /= 10;
                ++k;
            }
        }
    }
    if (h > 23 || mi > 59 || s > 59)
        return false;
    ms = ((h * 60 + mi) * 60 + s) * 1000LL + z;
    return true;
}

// Packs a date and time into one cell: Julian day times 86400000 plus the milliseconds of the day.
// A date alone means midnight. "2000-01-01T12:00:00" gives 2451545 * 86400000 + 43200000. The cell
// is set only on success.
bool parseIsoDateTime(const char* p, size_t n, qint64& cell)
{
    qint64 jd, ms = 0;
    if (!parseIsoDate(p, n, jd))
        return false;
    if (n > 10) {
        if (p[10] != 'T' && p[10] != ' ')
            return false;
        // Ten characters of date and one separator come before the time. A '-' is taken as the
        // start of a zone only from the sixth time character on, after at least "hh:mm"; in
        // "12:00:00-03:00" the time is cut to its first eight characters.
        size_t tn = n - 11;
        // a trailing zone is ignored (times are the server's local time)
        for (size_t k = 0; k < tn; ++k)
            if (p[11 + k] == 'Z' || p[11 + k] == '+' || (p[11 + k] == '-' && k >= 5)) {
                tn = k;
                break;
            }
        if (!parseIsoTime(p + 11, tn, ms))
            return false;
    }
    cell = jd * 86400000LL + ms;
    return true;
}

// Parses to the given scale and hands back the mantissa, the integer a BCD column stores: "12.5"
// at scale 2 is 1250. The result is a Decimal::ParseResult as int, and m is left untouched unless
// it is Ok.
int parseDecimal(std::string_view s, int scale, qint64& m, int precision)
{
    Decimal d;
    const Decimal::ParseResult r = Decimal::parse(s, d, scale, RoundingMode::HalfAwayFromZero);
    if (r != Decimal::Ok)
        return r;
    // Tested after rounding, since rounding can add a digit: 99.995 at scale 2 becomes 100.00,
    // five digits, too many for precision 4. A precision of 0 means no limit was declared, and at
    // the full width parse itself reports overflow.
    if (precision > 0 && precision < Decimal::kMaxDigits && d.digits() > precision)
        return Decimal::Overflow;
    m = d.mantissa();
    return Decimal::Ok;
}

// ---------------------------------------------------------------------------
// Reader

JsonPacketReader::JsonPacketReader(const QByteArray& text) : text_(text)
{
    // p_ is the reading position, b_ and e_ the bounds, all pointing into text_, whose bytes must
    // stay in place while the reader is in use. b_ never moves, as fail measures the position from
    // it.
    b_ = p_ = text_.constData();
    e_ = b_ + text_.size();
}

// Does not return. The position reported is the byte offset of p_, so code that scans with a local
// pointer has to store it back in p_ first, as readText does.
void JsonPacketReader::fail(const char* what) const
{
    throw EDatabaseError(
        QStringLiteral("Pacote de dados inválido (posição %1): %2").arg(qint64(p_ - b_)).arg(QString::fromUtf8(what)));
}

inline void JsonPacketReader::ws()
{
    while (p_ < e_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
        ++p_;
}

void JsonPacketReader::expect(char c)
{
    ws();
    if (p_ >= e_ || *p_ != c) {
        char msg[] = "esperado 'x'";
        // Index 10 is the x between the quotes of the message.
        msg[10] = c;
        fail(msg);
    }
    ++p_;
}

// Returns the bytes between the quotes as they stand in the packet, escapes not decoded. The view
// points into the packet's text, so nothing is copied. On return p_ is just past the closing
// quote.
std::string_view JsonPacketReader::rawString()
{
    expect('"');
    const char* s = p_;
    while (p_ < e_ && *p_ != '"') {
        // A backslash takes the next character with it, so an escaped quote does not end the text.
        if (*p_ == '\\')
            ++p_;
        ++p_;
    }
    if (p_ >= e_)
        fail("texto sem fim");
    std::string_view r(s, size_t(p_ - s));
    ++p_;
    return r;
}

// Moves p_ to just after one value of whatever kind without building it. Callers note p_ before
// the call and take the bytes between as the value's raw text.
void JsonPacketReader::skipValue()
{
    ws();
    if (p_ >= e_)
        fail("valor esperado");
    const char c = *p_;
    if (c == '"') {
        rawString();
        return;
    }
    if (c == '{' || c == '[') {
        int depth = 0;
        while (p_ < e_) {
            const char x = *p_;
            // Texts are passed over whole, so braces and brackets inside them do not change the
            // depth. rawString has already advanced p_, hence the continue past the increment
            // below.
            if (x == '"') {
                rawString();
                continue;
            }
            if (x == '{' || x == '[')
                ++depth;
            else if (x == '}' || x == ']') {
                if (--depth == 0) {
                    ++p_;
                    return;
                }
            }
            ++p_;
        }
        fail("estrutura sem fim");
    }
    const char* s = p_;
    // Numbers and literals simply run to the next delimiter; what they say is checked only where
    // they are used.
    while (p_ < e_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t')
        ++p_;
    if (p_ == s)
        fail("valor esperado");
}

namespace {

// The field definitions of the metadata texts read last on this thread. A
// dataset reopened gets the same metadata, byte for byte, and is spared building
// it into a document again; the text itself is the key, so a change of any field
// is a new entry. Bounded: full, it starts over.
// false: the text is not JSON.
bool fieldsOfMetadata(const char* start, qsizetype size, QVector<TFieldDef>* out)
{
    constexpr int kMaxEntries = 512;
    constexpr qsizetype kMaxKey = 256 * 1024;
    constexpr qsizetype kMaxBytes = 8 * 1024 * 1024; // of metadata text held
    thread_local QHash<QByteArray, QVector<TFieldDef>> cache;
    thread_local qsizetype bytes = 0;
    // Wraps the packet's bytes without copying them, enough for the lookup and for parsing. Only
    // the insert below makes its own copy, because a cached key must outlive the packet.
    const QByteArray slice = QByteArray::fromRawData(start, size);
    if (size <= kMaxKey) {
        const auto it = cache.constFind(slice);
        if (it != cache.constEnd()) {
            *out = it.value();
            return true;
        }
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(slice, &err);
    if (err.error != QJsonParseError::NoError)
        return false;
    QVector<TFieldDef> fields;
    // A bad definition throws here, before the insert, so only definitions that passed the checks
    // are ever cached.
    for (const auto& f : doc.object().value(QLatin1String("fields")).toArray())
        fields.append(fieldDefFromJson(f.toObject()));
    if (size <= kMaxKey) {
        // Reached only after a miss, so a key is never counted twice and bytes stays the sum of
        // the key sizes. Either limit, entries or bytes, empties the whole cache before the new
        // entry goes in.
        if (cache.size() >= kMaxEntries || bytes + size > kMaxBytes) {
            cache.clear();
            bytes = 0;
        }
        cache.insert(QByteArray(start, size), fields);
        bytes += size;
    }
    *out = std::move(fields);
    return true;
}

} // namespace

// First step of reading. When the rows follow the metadata it returns with p_ on them and the rest
// of the object unread, so a "next" or "params" placed after the rows is known only once readRows
// has run.
void JsonPacketReader::parseTop()
{
    expect('{');
    ws();
    // An empty object is accepted without metadata; with any key present, metadata is required.
    if (p_ < e_ && *p_ == '}') {
        ++p_;
        return;
    }
    topKeys(false);
    if (!haveMeta_)
        fail("sem metadados");
}

// The keys of the top object from p_ on, to its closing brace. Rows that come
// after the metadata (as writers put them) are not scanned here: readRows reads
// them where they are and then the keys after them (`tail`).
void JsonPacketReader::topKeys(bool tail)
{
    while (true) {
        const std::string_view key = rawString();
        expect(':');
        ws();
        const char* start = p_;
        if (key == "rows" && !tail) {
            rows_ = p_;
            if (haveMeta_) {
                // Tells readRows that the object is not finished and that it must read on to the
                // closing brace.
                restPending_ = true;
                return;
            }
            // Rows ahead of the metadata cannot be read yet, as their field types are unknown.
            // Their place is kept in rows_ and they are passed over; readRows comes back to them.
            skipValue();
        } else if (key == "metadata" && !tail) {
            skipValue();
            haveMeta_ = true;
            if (!fieldsOfMetadata(start, qsizetype(p_ - start), &fields_))
                fail("metadados inválidos");
        } else if (key == "next") {
            skipValue();
            // The position is kept as raw JSON, so a text keeps its quotes and can be put into a
            // request unchanged. A JSON null becomes an empty array, meaning there is no further
            // part.
            next_ = QByteArray(start, qsizetype(p_ - start));
            if (next_ == "null")
                next_.clear();
        } else if (key == "params") {
            skipValue();
            QJsonParseError err;
            const QByteArray slice = QByteArray::fromRawData(start, qsizetype(p_ - start));
            const QJsonDocument doc = QJsonDocument::fromJson(slice, &err);
            if (err.error != QJsonParseError::NoError)
                fail("metadados inválidos");
            hasParams_ = true;
            params_ = doc.array();
        } else {
            skipValue();
        }
        ws();
        if (p_ < e_ && *p_ == ',') {
            ++p_;
            continue;
        }
        expect('}');
        break;
    }
}

// Second step, after parseTop. map[i] is the table column for the packet's field i, negative when
// the table has no use for it. Without a "rows" key nothing is read.
void JsonPacketReader::readRows(Table& t, const std::vector<int>& map)
{
    if (!rows_)
        return;
    p_ = rows_;
    readRowsAt(t, map, fields_);
    if (restPending_) {
        // Cleared first, so the keys after the rows are read only once.
        restPending_ = false;
        ws();
        if (p_ < e_ && *p_ == ',') {
            ++p_;
            topKeys(true);
        } else {
            expect('}');
        }
    }
}

// Appends the rows of one array to the table, at the top level or for a nested detail. defs are
// the packet's own definitions, in packet order, and not the table's. A short row leaves its
// remaining cells null; cells beyond the map are skipped.
void JsonPacketReader::readRowsAt(Table& t, const std::vector<int>& map, const QVector<TFieldDef>& defs)
{
    expect('[');
    ws();
    if (p_ < e_ && *p_ == ']') {
        ++p_;
        return;
    }
    const int nf = int(map.size());
    while (true) {
        expect('[');
        // Rows from a packet start as unmodified, so they do not count as pending changes, and
        // they keep the packet's order.
        const uint32_t slot = t.newSlot(rsUnmodified);
        t.order.push_back(slot);
        ws();
        if (p_ < e_ && *p_ == ']') {
            ++p_;
        } else {
            int i = 0;
            while (true) {
                if (i < nf && map[size_t(i)] >= 0)
                    readCell(t, map[size_t(i)], defs[i], slot);
                else
                    skipValue();
                ++i;
                ws();
                if (p_ < e_ && *p_ == ',') {
                    ++p_;
                    continue;
                }
                expect(']');
                break;
            }
        }
        // details of rows without a value for their nested field are empty tables
        for (size_t c = 0; c < t.cols.size(); ++c)
            if (t.cols[c].type == FieldType::DataSet && !t.cols[c].nested[slot])
                t.cols[c].nested[slot] = t.newDetail(c);
        ws();
        if (p_ < e_ && *p_ == ',') {
            ++p_;
            continue;
        }
        expect(']');
        break;
    }
}

// Works out once per nested packet field which detail column each packet position goes to, instead
// of once per master row. Entries are found by the address of the packet definition, so the
// definitions must not move while rows are being read.
const std::vector<int>& JsonPacketReader::childMap(const TFieldDef& tableDef, const TFieldDef& packetDef)
{
    for (const auto& m : childMaps_)
        if (m.first == &packetDef)
            return m.second;
    // A table without rows, built only to look up columns by name with the same rules as the real
    // detail tables.
    Table probe(tableDef.childDefs);
    std::vector<int> map(size_t(packetDef.childDefs.size()));
    for (int i = 0; i < packetDef.childDefs.size(); ++i)
        map[size_t(i)] = probe.colIndex(packetDef.childDefs[i].name);
    childMaps_.emplace_back(&packetDef, std::move(map));
    return childMaps_.back().second;
}

// Collects the characters a number can consist of without checking their order; the from_chars or
// decimal parser that gets the token decides whether it is a number.
std::string_view JsonPacketReader::numberToken()
{
    const char* s = p_;
    while (p_ < e_) {
        const char c = *p_;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')
            ++p_;
        else
            break;
    }
    if (p_ == s)
        fail("número esperado");
    return std::string_view(s, size_t(p_ - s));
}

QByteArray JsonPacketReader::readStringBytes()
{
    // used for blobs and dates: no escapes of interest
    const std::string_view s = rawString();
    return QByteArray(s.data(), qsizetype(s.size()));
}

namespace {
inline int hexv(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Decodes a text straight into the column's UTF-16 arena, with no QString per cell. size limits
// the length in UTF-16 units, 0 meaning no limit, and fixed pads shorter texts with spaces. The
// cell is set last, so it stays null if reading fails halfway.
void JsonPacketReader::readText(Column& c, uint32_t slot, int size, bool fixed)
{
    // p_ is on the opening quote
    ++p_;
    std::vector<char16_t>& a = c.arena;
    const size_t off = a.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(p_);
    const unsigned char* e = reinterpret_cast<const unsigned char*>(e_);
    while (true) {
        // ASCII run
        const unsigned char* s = p;
        // Plain characters are the common case and are widened as a block; only quotes, escapes,
        // control characters and multi-byte sequences take the slower path below.
        while (p < e && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
            ++p;
        if (p > s) {
            const size_t n = size_t(p - s);
            const size_t base = a.size();
            a.resize(base + n);
            char16_t* d = a.data() + base;
            for (size_t k = 0; k < n; ++k)
                d[k] = char16_t(s[k]);
        }
        if (p >= e) {
            p_ = reinterpret_cast<const char*>(p);
            fail("texto sem fim");
        }
        const unsigned char ch = *p;
        if (ch == '"') {
            ++p;
            break;
        }
        if (ch == '\\') {
            ++p;
            if (p >= e)
                break;
            const char esc = char(*p++);
            switch (esc) {
            case 'n':
                a.push_back(u'\n');
                break;
            case 't':
                a.push_back(u'\t');
                break;
            case 'r':
                a.push_back(u'\r');
                break;
            case 'b':
                a.push_back(u'\b');
                break;
            case 'f':
                a.push_back(u'\f');
                break;
            case 'u': {
                if (e - p < 4) {
                    p_ = reinterpret_cast<const char*>(p);
                    fail("escape inválido");
                }
                int v = 0;
                for (int k = 0; k < 4; ++k) {
                    const int h = hexv(char(p[k]));
                    if (h < 0) {
                        p_ = reinterpret_cast<const char*>(p);
                        fail("escape inválido");
                    }
                    v = v * 16 + h;
                }
                p += 4;
                a.push_back(char16_t(v));
                break;
            }
            default:
                // Covers the quote, the backslash and the slash, which stand for themselves.
                a.push_back(char16_t(esc));
                break;
            }
            continue;
        }
        if (ch < 0x20) {
            a.push_back(char16_t(ch));
            ++p;
            continue;
        }
        // multi-byte UTF-8
        uint32_t cp;
        int extra;
        if ((ch & 0xE0) == 0xC0) {
            cp = ch & 0x1F;
            extra = 1;
        } else if ((ch & 0xF0) == 0xE0) {
            cp = ch & 0x0F;
            extra = 2;
        } else if ((ch & 0xF8) == 0xF0) {
            cp = ch & 0x07;
            extra = 3;
        } else {
            // A byte that cannot start a sequence becomes the replacement character, and reading
            // goes on with the next byte.
            cp = 0xFFFD;
            extra = 0;
        }
        ++p;
        for (int k = 0; k < extra; ++k) {
            if (p >= e || (*p & 0xC0) != 0x80) {
                // The byte that broke the sequence is not consumed. The outer loop looks at it
                // afresh, so a closing quote there still ends the text.
                cp = 0xFFFD;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (cp >= 0x10000) {
            // UTF-16 holds such a character as two units: for U+1F600 the rest is 0xF600, whose
            // upper ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            a.push_back(char16_t(0xD800 + (cp >> 10)));
            a.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            a.push_back(char16_t(cp));
        }
    }
    p_ = reinterpret_cast<const char*>(p);
    size_t len = a.size() - off;
    if (size > 0) {
        if (len > size_t(size)) {
            // The excess is taken off the arena as well, so the next text starts right after what
            // is kept.
            a.resize(off + size_t(size));
            len = size_t(size);
        } else if (fixed && len < size_t(size)) {
            // "AB" in a field of size 5 is stored as "AB" and three spaces.
            a.resize(off + size_t(size), u' ');
            len = size_t(size);
        }
    }
    // The cell holds no text itself: the low 32 bits are the offset in the arena and the high 32
    // the length, both in UTF-16 units. Offset 10 with length 3 is 10 + 3 * 2^32.
    c.v[slot] = quint64(uint32_t(off)) | (quint64(uint32_t(len)) << 32);
    c.setNull(slot, false);
}

// Reads one value into a fresh slot. The table column's type decides the parsing, while def, the
// packet's definition, supplies the declared size and precision. Each branch must leave p_ just
// after the value, since readRowsAt expects a comma or bracket next.
void JsonPacketReader::readCell(Table& t, int col, const TFieldDef& def, uint32_t slot)
{
    ws();
    if (p_ >= e_)
        fail("valor esperado");
    Column& c = t.cols[size_t(col)];
    const char ch = *p_;
    if (ch == 'n') {
        if (e_ - p_ < 4 || std::memcmp(p_, "null", 4) != 0)
            fail("valor inválido");
        p_ += 4;
        // A null detail still becomes an empty table, so code that opens a detail finds one for
        // each row.
        if (c.type == FieldType::DataSet)
            c.nested[slot] = t.newDetail(size_t(col));
        return; // cells start null
    }
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        if (ch == '"') {
            const std::string_view s = rawString();
            qint64 v;
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            if (r.ec != std::errc())
                fail("inteiro inválido");
            c.setI64(slot, v);
            return;
        }
        const std::string_view s = numberToken();
        qint64 v;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The integer parse stops at a point or exponent, so a token not used up is read again as
        // a double and rounded: 12.7 gives 13, 2.5 gives 3 and 1e3 gives 1000.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
            double d;
            auto r2 = std::from_chars(s.data(), s.data() + s.size(), d);
            if (r2.ec != std::errc())
                fail("inteiro inválido");
            v = qint64(std::llround(d));
        }
        c.setI64(slot, v);
        return;
    }
    case FieldType::Float: {
        const std::string_view s = ch == '"' ? rawString() : numberToken();
        double d;
        auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        if (r.ec != std::errc())
            fail("número inválido");
        c.setF64(slot, d);
        return;
    }
    case FieldType::BCD: {
        const std::string_view s = ch == '"' ? rawString() : numberToken();
        qint64 m;
        // The scale is the table column's and the precision the packet's: the value is rounded to
        // what the column stores, and its digits are then held to what the packet declared.
        const int r = parseDecimal(s, c.scale, m, def.precision);
        if (r == Decimal::Overflow)
            fail("valor decimal excede a precisão do campo");
        if (r != Decimal::Ok)
            fail("decimal inválido");
        c.setI64(slot, m);
        return;
    }
    case FieldType::Boolean: {
        if (ch == 't' && e_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
            p_ += 4;
            c.v[slot] = 1;
            c.setNull(slot, false);
            return;
        }
        if (ch == 'f' && e_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
            p_ += 5;
            c.v[slot] = 0;
            c.setNull(slot, false);
            return;
        }
        if (ch == '"') {
            const std::string_view s = rawString();
            c.v[slot] = (s == "true" || s == "1" || s == "S" || s == "T") ? 1 : 0;
            c.setNull(slot, false);
            return;
        }
        const std::string_view s = numberToken();
        c.v[slot] = (s != "0") ? 1 : 0;
        c.setNull(slot, false);
        return;
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        if (ch != '"') {
            // a number or a literal where text was expected: keep its text
            const char* s = p_;
            skipValue();
            c.setText(slot, QString::fromUtf8(s, qsizetype(p_ - s)));
            return;
        }
        // The length comes from the packet's definition, while the table column decides whether to
        // pad. A memo has no limit.
        readText(c, slot, c.type == FieldType::Memo ? 0 : def.size, c.type == FieldType::FixedChar);
        return;
    }
    case FieldType::Blob: {
        const QByteArray b = readStringBytes();
        c.blobs[slot] = QByteArray::fromBase64(b);
        c.setNull(slot, false);
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        const std::string_view s = rawString();
        qint64 v;
        bool ok;
        if (c.type == FieldType::Date)
            ok = parseIsoDate(s.data(), s.size(), v);
        else if (c.type == FieldType::Time) {
            ok = parseIsoTime(s.data(), s.size(), v);
            // Skips the ten characters of the date and the separator after them.
            if (!ok && s.size() > 11)
                ok = parseIsoTime(s.data() + 11, s.size() - 11, v); // a date-time given
        } else
            ok = parseIsoDateTime(s.data(), s.size(), v);
        if (!ok)
            fail("data ou hora inválida");
        c.setI64(slot, v);
        return;
    }
    case FieldType::DataSet: {
        // the detail table has the layout the dataset defines; the packet's detail
        // fields are found in it by name
        const TFieldDef& tdef = t.defs[col];
        auto child = std::make_unique<Table>(tdef.childDefs);
        const std::vector<int>& m = childMap(tdef, def);
        ws();
        // A detail is either a plain array of rows or an object that also says where the remaining
        // rows start. Both forms fill the same child table; only the object form can set its next.
        if (p_ < e_ && *p_ == '{') {
            // a detail with more rows than its packet: {"rows": [...], "next": position}
            ++p_;
            ws();
            while (p_ < e_ && *p_ != '}') {
                const std::string_view key = rawString();
                expect(':');
                ws();
                const char* start = p_;
                if (key == "rows") {
                    readRowsAt(*child, m, def.childDefs);
                } else if (key == "next") {
                    skipValue();
                    child->next = QByteArray(start, qsizetype(p_ - start));
                    if (child->next == "null")
                        child->next.clear();
                } else {
                    skipValue();
                }
                ws();
                if (p_ < e_ && *p_ == ',') {
                    ++p_;
                    ws();
                }
            }
            expect('}');
        } else {
            readRowsAt(*child, m, def.childDefs);
        }
        // Attached only once it is read in full. If reading throws, the unique_ptr frees the
        // half-filled table and the row does not see it.
        c.nested[slot] = std::move(child);
        c.setNull(slot, false);
        return;
    }
    default:
        skipValue();
        return;
    }
}

// ---------------------------------------------------------------------------
// Writers

void writeJsonString(QByteArray& out, QStringView s)
{
    out.append('"');
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    static const char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out.append('\\');
                out.append(char(c));
            } else if (c >= 0x20)
                out.append(char(c));
            else if (c == '\n')
                out.append("\\n", 2);
            else if (c == '\r')
                out.append("\\r", 2);
            else if (c == '\t')
                out.append("\\t", 2);
            else {
                // Control characters are below 0x20, so the first two hex digits are fixed at 00.
                char u[6] = {'\\', 'u', '0', '0', hex[(c >> 4) & 15], hex[c & 15]};
                out.append(u, 6);
            }
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            // Joins a surrogate pair into one code point, written as a single four-byte sequence:
            // D83D and DE00 give 1F600. The extra increment steps over the second half.
            const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(p[i + 1]) - 0xDC00);
            ++i;
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    out.append('"');
}

namespace {
// Two digits with a leading zero; v must be from 0 to 99.
inline void put2(char* d, int v)
{
    d[0] = char('0' + v / 10);
    d[1] = char('0' + v % 10);
}
// Writes exactly ten characters and no terminator, so callers can place the closing quote or the
// 'T' at a fixed index.
void writeDate(char* d, qint64 jd)
{
    int y, m, dd;
    QDate::fromJulianDay(jd).getDate(&y, &m, &dd);
    d[0] = char('0' + (y / 1000) % 10);
    d[1] = char('0' + (y / 100) % 10);
    d[2] = char('0' + (y / 10) % 10);
    d[3] = char('0' + y % 10);
    d[4] = '-';
    put2(d + 5, m);
    d[7] = '-';
    put2(d + 8, dd);
}
// Returns the number of characters written, 8 or, with milliseconds, 12: 45045500 gives
// "12:30:45.500". ms must lie within one day, or the hour no longer fits its two digits.
int writeTime(char* d, qint64 ms)
{
    const int z = int(ms % 1000);
    const int s = int(ms / 1000);
    put2(d, s / 3600);
    d[2] = ':';
    put2(d + 3, (s / 60) % 60);
    d[5] = ':';
    put2(d + 6, s % 60);
    if (!z)
        return 8;
    d[8] = '.';
    d[9] = char('0' + z / 100);
    d[10] = char('0' + (z / 10) % 10);
    d[11] = char('0' + z % 10);
    return 12;
}
} // namespace

// Writes one cell in a form readCell accepts. Details are handled before the null test, because a
// missing detail is written as an empty array and not as null.
void writeCell(QByteArray& out, const Column& c, uint32_t s, const TFieldDef& def)
{
    if (c.type == FieldType::DataSet) {
        const Table* child = c.nested[s].get();
        if (!child) {
            out.append("[]", 2);
            return;
        }
        std::vector<int> cols(size_t(child->cols.size()));
        for (size_t k = 0; k < cols.size(); ++k)
            cols[k] = int(k);
        writeRows(out, *child, child->order, cols);
        return;
    }
    if (c.isNull(s)) {
        out.append("null", 4);
        return;
    }
    // Room enough for the longest text built here: a quoted date-time with milliseconds takes 25
    // characters, and a 64-bit integer or the shortest exact form of a double takes fewer.
    char buf[40];
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        auto r = std::to_chars(buf, buf + sizeof buf, c.i64(s));
        out.append(buf, qsizetype(r.ptr - buf));
        return;
    }
    case FieldType::Float: {
        const double d = c.f64(s);
        // JSON has no way to write infinity or NaN, so they go out as null.
        if (!std::isfinite(d)) {
            out.append("null", 4);
            return;
        }
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, qsizetype(r.ptr - buf));
        return;
    }
    case FieldType::BCD:
        out.append('"');
        // Quoted, so the digits reach the reader as text and are not taken for a floating-point
        // number on the way.
        out.append(bcdToString(c.i64(s), c.scale, QLatin1Char('.'), false).toLatin1());
        out.append('"');
        return;
    case FieldType::Boolean:
        if (c.v[s])
            out.append("true", 4);
        else
            out.append("false", 5);
        return;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        writeJsonString(out, c.text(s));
        return;
    case FieldType::Blob:
        out.append('"');
        out.append(c.blobs[s].toBase64());
        out.append('"');
        return;
    case FieldType::Date:
        buf[0] = '"';
        writeDate(buf + 1, c.i64(s));
        buf[11] = '"';
        out.append(buf, 12);
        return;
    case FieldType::Time: {
        buf[0] = '"';
        const int n = writeTime(buf + 1, c.i64(s));
        buf[1 + n] = '"';
        out.append(buf, n + 2);
        return;
    }
    case FieldType::DateTime: {
        qint64 v = c.i64(s);
        qint64 jd = v / 86400000LL, ms = v % 86400000LL;
        // Division truncates toward zero, so a negative cell leaves a negative remainder.
        // Borrowing a day puts the time back in range: -1 becomes day -1 with 86399999 ms.
        if (ms < 0) {
            ms += 86400000LL;
            --jd;
        }
        buf[0] = '"';
        writeDate(buf + 1, jd);
        buf[11] = 'T';
        const int n = writeTime(buf + 12, ms);
        buf[12 + n] = '"';
        out.append(buf, 13 + n);
        return;
    }
    default:
        out.append("null", 4);
        return;
    }
    Q_UNUSED(def);
}

// rows lists the slots to write, in output order, and cols the columns. The cells carry no names,
// so at the top level cols must be the same list, in the same order, that was given to
// writeMetadata.
void writeRows(QByteArray& out, const Table& t, const std::vector<uint32_t>& rows, const std::vector<int>& cols)
{
    out.append('[');
    bool firstRow = true;
    for (const uint32_t s : rows) {
        if (!firstRow)
            out.append(',');
        firstRow = false;
        out.append('[');
        bool first = true;
        for (const int c : cols) {
            if (!first)
                out.append(',');
            first = false;
            writeCell(out, t.cols[size_t(c)], s, t.defs[c]);
        }
        out.append(']');
    }
    out.append(']');
}

QByteArray writeMetadata(const QVector<TFieldDef>& defs, const std::vector<int>& cols)
{
    QJsonArray fields;
    for (const int c : cols)
        fields.append(fieldDefToJson(defs[c]));
    QJsonObject meta;
    meta.insert(QStringLiteral("fields"), fields);
    return QJsonDocument(meta).toJson(QJsonDocument::Compact);
}

// Writes the packet in the order the reader handles best: metadata and parameters ahead of the
// rows, so parseTop knows both when it stops and the rows are scanned only once. Parameters are
// left out when there are none.
QByteArray writePacket(const Table& t, const std::vector<uint32_t>& rows, const TParams* params)
{
    std::vector<int> cols(t.cols.size());
    for (size_t k = 0; k < cols.size(); ++k)
        cols[k] = int(k);
    QByteArray out;
    // A rough guess to spare regrowing the buffer: 8 bytes per cell, 4 per row and 64 more, so 10
    // rows of 3 columns reserve 344. Longer output still grows as needed.
    out.reserve(qsizetype(64 + rows.size() * (t.cols.size() * 8 + 4)));
    out.append("{\"metadata\":");
    out.append(writeMetadata(t.defs, cols));
    if (params && params->Count()) {
        out.append(",\"params\":");
        out.append(QJsonDocument(paramsToJson(*params)).toJson(QJsonDocument::Compact));
    }
    out.append(",\"rows\":");
    writeRows(out, t, rows, cols);
    out.append('}');
    return out;
}

} // namespace detail
} // namespace qv::data
