#pragma once
// Text forms of numbers and dates under the format settings (FormatSettings in
// dataset.h: decimal comma, "dd/MM/yyyy"), in the manner of the platform routines
// the screens were written against.
//
// Number formats (FormatFloat): sections "positive;negative;zero"; '0' a digit
// always shown, '#' a digit shown when significant, '.' the decimal point, ',' in
// the integer part turns on thousands grouping; quoted texts and other characters
// are copied ("R$ ###,###,##0.00" -> "R$ 1.234,50"; "#000" -> "007";
// "0000-0000" -> "3333-4444", a longer number keeps its extra digits on the left).
//
// Date formats (FormatDateTime): d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss
// z zzz, "mm" right after an hour means minutes, '/' and ':' the separators,
// "ampm"/"am/pm", quoted texts copied; month and day names in Portuguese.

#include "platform/data/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace qv::data {

QString FormatFloat(const QString& format, double value);
// The same formats over an exact decimal (BCD values): the digits are the decimal's
// own, rounded half away from zero to the format's decimals.
QString FormatDecimal(const QString& format, const Decimal& value);
QString FormatDateTime(const QString& format, const QDateTime& value);
QString FormatDateTime(const QString& format, const QDate& value);
// The sections of a number format, split at each ';' outside quotes (the quotes
// are kept in the sections).
QStringList FormatSections(const QString& format);

QString FloatToStr(double value); // "1234,5"
bool TryStrToFloat(const QString& text, double& value); // "1.234,5", "1234,5", "1234.5"
double StrToFloat(const QString& text); // raises EDatabaseError on bad text
bool TryStrToInt(const QString& text, qint64& value);
QString DateToStr(const QDate& d); // "dd/MM/yyyy"
QString TimeToStr(const QTime& t); // "hh:mm:ss"
QString DateTimeToStr(const QDateTime& dt); // the time is left out at midnight
bool TryStrToDate(const QString& text, QDate& d); // "dd/MM/yyyy", "dd/MM/yy", "yyyy-MM-dd"
bool TryStrToTime(const QString& text, QTime& t); // "hh:mm[:ss[.zzz]]"
bool TryStrToDateTime(const QString& text, QDateTime& dt); // date [time]

// A value written through an edit mask ("000.000.000-00;0;_" and
// "12345678901" give "123.456.789-01"): the value's characters in turn at the
// mask's input places, the literals kept, the blank character where the value
// ran out.
QString FormatMaskText(const QString& mask, const QString& value);

// The display masks of the document numbers kept as digits.
inline const QString kMascaraCPF = QStringLiteral("999.999.999-99;0; ");
inline const QString kMascaraCNPJ = QStringLiteral("99.999.999/9999-99;0; ");
// The mask to show that text of digits through: the display format when the
// text has as many digits as the format has places (the CPF mask for the
// eleven digits of a CPF in a CNPJ field); empty when the text is not digits
// only or has another length.
QString MascaraDocumento(const QString& formato, const QString& digitos);

// Date-time numbers as the data packets and servers carry them (days since
// 1899-12-30, the fraction is the time of day).
double DateTimeToDouble(const QDateTime& dt);
QDateTime DoubleToDateTime(double d);

} // namespace qv::data
