#pragma once
// JSON forms of the declared types (docs/protocol.md, "Values by declared type")
// and the object marshalling of the program's objects.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace qv::remote::wire {

// Date-times: ISO 8601 local time with milliseconds; an invalid date-time is null.
QJsonValue fromDateTime(const QDateTime& v);
// Accepts "YYYY-MM-DDTHH:MM:SS[.zzz][Z|±HH:MM]" (zoned values are turned into
// local time) and null (an invalid date-time). nullopt: not a date-time.
std::optional<QDateTime> toDateTime(const QJsonValue& v);

// The wall-clock time of the value with "Z" appended, no conversion to UTC (the
// form the finance server's provisional entries take): 10 March 2021 14:05 local
// is "2021-03-10T14:05:00.000Z" in any time zone. An invalid date-time gives the
// zero date, "1899-12-30T00:00:00.000Z".
QString wallClockZ(const QDateTime& v);

// Streams: an array of byte values.
QJsonArray fromBytes(const QByteArray& bytes);
// nullopt when the value is not an array of integers 0..255 (null gives empty).
std::optional<QByteArray> toBytes(const QJsonValue& v);

// Integers: a JSON number holding a 32-bit signed integer.
std::optional<int> toInt32(const QJsonValue& v);

// --- object marshalling -----------------------------------------------------
// An object of the program travels as {"type": class, "id": n, "fields": {...}};
// its fields are its Qt properties (those declared by its own classes, not by
// QObject). Dates and date-times as ISO 8601 texts, nested objects in the same
// form, string lists and variant lists as arrays. nullptr gives null.
QJsonValue marshalObject(const QObject* object);

// --- JSON to object and back ------------------------------------------------
// Plain JSON objects whose keys are field names with the first letter in lower
// case ("serHost" for the property SerHost). Dates in UTC, ISO 8601.
struct JsonOptions {
    bool datesInUtc = true; // date-times are written in UTC ("...Z") and read as such
    bool wallClockZ = false; // written as wallClockZ (the wall-clock time, "Z" appended, no conversion)
};

// Sets each writable property of `object` from the key of its name (exact,
// then with the first letter in lower case, then ignoring case). Keys without
// a property are ignored; a property without a key keeps its value. A value of
// the wrong kind raises EInvalidAnswer naming the key.
void jsonToObject(const QJsonObject& json, QObject* object, const JsonOptions& options = {});
QJsonObject objectToJson(const QObject* object, const JsonOptions& options = {});

} // namespace qv::remote::wire
