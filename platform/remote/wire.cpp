/*
 * Converts between Qt values and the JSON of the remote calls: single dates, byte arrays and
 * integers, and whole QObjects through their declared properties. Writing runs through
 * marshalObjectImpl and marshalValue, which call each other for nested objects and lists and share
 * one id counter per top-level call. Reading goes through jsonToObject, which finds a key for each
 * property, converts the value to the property's type and descends into child objects that already
 * exist. The optional-returning readers report a bad value as nullopt, while the object reader
 * throws EInvalidAnswer naming the field.
 */
#include "platform/remote/wire.h"

#include "platform/remote/errors.h"

#include <QDate>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <cmath>
#include <limits>

namespace qv::remote::wire {

// Written without a zone suffix, which toDateTime reads back as local time.
QJsonValue fromDateTime(const QDateTime& v)
{
    if (!v.isValid())
        return QJsonValue(QJsonValue::Null);
    return v.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A value of 14:30 in a UTC-3 zone is written 14:30Z, not 17:30Z. An invalid value is written as
// 1899-12-30T00:00:00.000Z, so the result is never empty.
QString wallClockZ(const QDateTime& v)
{
    // The value's own date and time fields, whatever its zone: no conversion.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime& dt = v.isValid() ? v : zero;
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Two kinds of nothing: null or blank text gives an invalid QDateTime inside the optional, while
// nullopt means the value was not a readable date. Callers must test the optional first.
std::optional<QDateTime> toDateTime(const QJsonValue& v)
{
    if (v.isNull())
        return QDateTime();
    if (!v.isString())
        return std::nullopt;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QDateTime();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // Text with "Z" or an offset is moved to local time: 17:30Z becomes 14:30 in a UTC-3 zone.
    // Text without one is local already.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}

QJsonArray fromBytes(const QByteArray& bytes)
{
    QJsonArray a;
    // Goes through unsigned char so that bytes from 128 up are written as 128 to 255 and not as
    // negative numbers, which toBytes would refuse.
    for (char c : bytes)
        a.append(static_cast<int>(static_cast<unsigned char>(c)));
    return a;
}

std::optional<QByteArray> toBytes(const QJsonValue& v)
{
    if (v.isNull())
        return QByteArray();
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    QByteArray out;
    out.reserve(a.size());
    for (const QJsonValue& e : a) {
        if (!e.isDouble())
            return std::nullopt;
        const double d = e.toDouble();
        // One bad element refuses the whole array: 255 is accepted, 256, -1 and 1.5 are not.
        if (d < 0 || d > 255 || d != std::floor(d))
            return std::nullopt;
        out.append(static_cast<char>(static_cast<unsigned char>(d)));
    }
    return out;
}

std::optional<int> toInt32(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined in C++. 3.0 gives 3; 2.5 and 2147483648 give nullopt.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

namespace {

// How the marshaller writes date-times: local time, UTC with "Z", or the
// wall-clock time with "Z" appended (wallClockZ).
enum class DateForm { Local, Utc, WallClockZ };

DateForm dateForm(const JsonOptions& o)
{
    // wallClockZ wins when both options are set.
    return o.wallClockZ ? DateForm::WallClockZ : (o.datesInUtc ? DateForm::Utc : DateForm::Local);
}

QString dateTimeText(const QDateTime& dt, DateForm form)
{
    // Must stay ahead of the validity test: in this form an invalid date is written as the zero
    // date, in the other two it gives an empty text that marshalValue turns into null.
    if (form == DateForm::WallClockZ)
        return wallClockZ(dt);
    if (!dt.isValid())
        return QString();
    if (form == DateForm::Utc)
        return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Declared ahead because it and marshalObjectImpl call each other.
QJsonValue marshalValue(const QVariant& v, int& nextId, DateForm dates, bool plain);

QJsonValue marshalObjectImpl(const QObject* o, int& nextId, DateForm dates, bool plain)
{
    if (!o)
        return QJsonValue(QJsonValue::Null);
    const QMetaObject* mo = o->metaObject();
    // Taken before the properties are visited, so an object's id is lower than those of the
    // objects inside it: the root gets 1, the first nested one 2. An object reached by two
    // properties is written twice, with a new id each time.
    const int id = nextId++;
    QJsonObject fields;
    // Starts after QObject's own properties, so objectName is not sent.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isReadable())
            continue;
        QString key = QString::fromLatin1(p.name());
        // Plain output starts keys in lower case, CustomerName becoming customerName; the typed
        // form keeps the declared spelling.
        if (plain && !key.isEmpty())
            key[0] = key[0].toLower();
        fields.insert(key, marshalValue(p.read(o), nextId, dates, plain));
    }
    if (plain)
        return fields;
    QJsonObject out;
    out.insert(QStringLiteral("type"), QString::fromLatin1(mo->className()));
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("fields"), fields);
    return out;
}

QJsonValue marshalValue(const QVariant& v, int& nextId, DateForm dates, bool plain)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return static_cast<double>(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDateTime: {
        const QString t = dateTimeText(v.toDateTime(), dates);
        return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(v.toStringList());
    case QMetaType::QByteArray:
        // Base64 text here, unlike fromBytes, which writes an array of numbers.
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& e : v.toList())
            a.append(marshalValue(e, nextId, dates, plain));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.insert(it.key(), marshalValue(it.value(), nextId, dates, plain));
        return m;
    }
    default:
        break;
    }
    // Object pointers and object lists have no case in the switch and are recognised here. The
    // list passes the same counter on, so ids continue from one element to the next.
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return marshalObjectImpl(v.value<QObject*>(), nextId, dates, plain);
    if (v.canConvert<QObjectList>()) {
        QJsonArray a;
        for (QObject* e : v.value<QObjectList>())
            a.append(marshalObjectImpl(e, nextId, dates, plain));
        return a;
    }
    // Text is the last resort for types not handled above; a type that cannot become text is
    // written as null.
    if (v.canConvert<QString>())
        return v.toString();
    return QJsonValue(QJsonValue::Null);
}

// Being noreturn, it lets the checks in jsonToVariant go on as if the kind were right, and the
// QString case end without a return.
[[noreturn]] void wrongKind(const QString& key, const char* expected)
{
    throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação: o campo \"%1\" não é %2")
                             .arg(key, QString::fromLatin1(expected)));
}

QVariant jsonToVariant(const QJsonValue& v, const QMetaProperty& p, const QString& key, const JsonOptions& options)
{
    const int t = p.metaType().id();
    if (v.isNull() || v.isUndefined()) {
        return QVariant(p.metaType()); // the type's default (0, "", invalid date)
    }
    switch (t) {
    case QMetaType::Bool:
        if (!v.isBool())
            wrongKind(key, "um valor lógico");
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt: {
        if (!v.isDouble())
            wrongKind(key, "um número");
        const double d = v.toDouble();
        if (d != std::floor(d))
            wrongKind(key, "um número inteiro");
        // Built as a 64-bit integer and then converted, so that the variant carries the property's
        // own type. 3.0 is accepted as 3, while 2.5 has already raised.
        QVariant r = static_cast<qlonglong>(d);
        r.convert(p.metaType());
        return r;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        if (!v.isDouble())
            wrongKind(key, "um número");
        return v.toDouble();
    case QMetaType::QString:
        if (v.isString())
            return v.toString();
        // A number sent for a text property is accepted. 17 significant digits are enough to
        // identify any double, at the price of 0.1 reading "0.10000000000000001"; 42 stays "42".
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 17);
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        wrongKind(key, "um texto");
    case QMetaType::QDateTime: {
        if (!v.isString())
            wrongKind(key, "uma data");
        const QString s = v.toString();
        if (s.isEmpty())
            return QDateTime();
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            wrongKind(key, "uma data");
        // Text without a zone parses as local time. With datesInUtc its clock fields are kept and
        // relabelled as UTC, so 12:00 becomes 09:00 local in a UTC-3 zone. Text that names its
        // zone is not touched here.
        if (dt.timeSpec() == Qt::LocalTime && options.datesInUtc)
            dt.setTimeZone(QTimeZone::utc());
        return dt.toLocalTime();
    }
    case QMetaType::QDate: {
        if (!v.isString())
            wrongKind(key, "uma data");
        // Only the first ten characters count, so "2024-01-10T23:00:00Z" gives 2024-01-10 with no
        // shift between zones. Empty text gives an invalid date without an error.
        QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (!d.isValid() && !v.toString().isEmpty())
            wrongKind(key, "uma data");
        return d;
    }
    case QMetaType::QStringList: {
        if (!v.isArray())
            wrongKind(key, "uma lista");
        QStringList l;
        for (const QJsonValue& e : v.toArray())
            l << e.toString();
        return l;
    }
    default:
        return v.toVariant();
    }
}

// Tries the exact name, then the name with a lower-case first letter, then any spelling that
// differs only in case. For CustomerId that is CustomerId, customerId and last, for example,
// CUSTOMERID. An empty result means the key is absent.
QString findKey(const QJsonObject& json, const QString& name)
{
    if (json.contains(name))
        return name;
    QString lower = name;
    if (!lower.isEmpty())
        lower[0] = lower[0].toLower();
    if (json.contains(lower))
        return lower;
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

} // namespace

// The typed form, with type, id and fields for each object. Ids start at 1 on every call, so they
// are unique only within one result.
QJsonValue marshalObject(const QObject* object)
{
    int id = 1;
    return marshalObjectImpl(object, id, DateForm::Local, false);
}

// A property whose key is absent keeps its value, while a null sets a plain property to its type's
// default. An exception leaves the properties before the bad field already changed.
void jsonToObject(const QJsonObject& json, QObject* object, const JsonOptions& options)
{
    if (!object)
        return;
    const QMetaObject* mo = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString key = findKey(json, QString::fromLatin1(p.name()));
        if (key.isEmpty())
            continue;
        const QJsonValue v = json.value(key);
        // Child objects are filled in place, never created or replaced, and a null leaves them as
        // they are. This stands before the isWritable test because a child is only read from its
        // property, which may therefore be read-only.
        if (p.metaType().flags() & QMetaType::PointerToQObject) {
            if (QObject* child = p.read(object).value<QObject*>(); child && v.isObject())
                jsonToObject(v.toObject(), child, options);
            continue;
        }
        if (!p.isWritable())
            continue;
        p.write(object, jsonToVariant(v, p, key, options));
    }
}

// A null object gives an empty JSON object, since toObject() of a null value is empty. The counter
// is needed by the shared code, but plain output carries no ids.
QJsonObject objectToJson(const QObject* object, const JsonOptions& options)
{
    int id = 1;
    const QJsonValue v = marshalObjectImpl(object, id, dateForm(options), true);
    return v.toObject();
}

} // namespace qv::remote::wire
