#pragma once
// Text conversions and the formatting functions of report expressions, in the
// Brazilian settings the templates are written for: decimal comma, "." between
// thousands, "dd/mm/yyyy" dates, "R$" currency, Portuguese month and day names.
#include "platform/data/decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qv::report {

// The default text of a value: numbers with the decimal comma and no
// grouping (1250,5; BCD values with their exact digits), dates "dd/MM/yyyy", date-times "dd/MM/yyyy hh:mm:ss"
// (the date alone when the time is midnight), times "hh:mm:ss", Booleans
// "True"/"False", null "".
QString valueToText(const QVariant& v);

// Number and date of a value (texts are parsed in the same settings); throws
// ReportError when a text is not a number or a date.
double valueToNumber(const QVariant& v);
QDateTime valueToDateTime(const QVariant& v);
bool isNumeric(const QVariant& v);
bool isDateLike(const QVariant& v);

// FormatFloat: sections "pos;neg;zero", 0 and # digits, "." decimal point,
// "," thousands grouping, E+/E- exponents, quoted literals.
QString formatFloat(const QString& format, double value);
// The same over an exact decimal (BCD values): its own digits, rounded half away
// from zero to the format's decimals (exponent formats go through double).
QString formatDecimal(const QString& format, const qv::data::Decimal& value);
// FormatDateTime: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz t tt c am/pm a/p ampm / : and quoted literals ("m" after an hour
// is minutes).
QString formatDateTime(const QString& format, const QDateTime& value);
// Format: %[index:][-][width][.precision]type, types d u e f g n m p s x.
QString formatText(const QString& format, const QVariantList& args);

// A memo's display format (the memo's DisplayFormat.Kind and FormatStr).
enum class DisplayKind { Text, Numeric, DateTime, Boolean };
struct DisplayFormat {
    DisplayKind kind = DisplayKind::Text;
    QString formatStr; // "%2.2n", "#,##0.00", "dd/mm/yyyy", "Não,Sim"
    QString decimalSeparator; // empty: the setting's comma
    bool isSet() const { return kind != DisplayKind::Text || !formatStr.isEmpty(); }
};
QString applyDisplayFormat(const DisplayFormat& f, const QVariant& value);

} // namespace qv::report
