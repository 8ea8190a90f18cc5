#pragma once
// Conversions between the JSON values of data packets and parameters
// (docs/protocol.md) and the values stored in SQLite.

#include "platform/data/fieldtypes.h"

#include <QJsonValue>
#include <QVariant>

namespace qv::appserver {

using qv::data::FieldType;

// A packet or parameter value to the value bound or stored; raises
// std::invalid_argument with a readable text when it does not convert.
// BCD values are stored and bound exactly, as the integer of value * 10^scale
// ("12.34" at scale 2 is 1234), so that SQLite sums and compares them exactly.
QVariant jsonToDb(FieldType type, const QJsonValue& value, int scale = 0);

// A stored value to its packet form (BCD: decimal text with `scale` decimals from
// the scaled integer; a REAL from an expression over scaled integers is scaled too;
// a text is read as the decimal it writes).
QJsonValue dbToJson(FieldType type, const QVariant& value, int size = 0, int scale = 0);

// The SQLite column type of a field type.
QString sqlType(FieldType type);

// "YYYY-MM-DDTHH:MM:SS[.zzz]" from the accepted date-time texts; empty when invalid.
QString normalizeDateTime(const QString& text);

} // namespace qv::appserver
