#pragma once
// Exact fixed-point decimals: the values of BCD fields (money, rates,
// quantities), in packets, filters, aggregates and reports.
//
// A Decimal is a signed integer mantissa of at most 18 digits and a scale (0 to
// 18 decimals): 1234,50 is mantissa 123450 at scale 2. Addition, subtraction,
// comparison and multiplication by an integer are exact; multiplication by another
// decimal, division and changes of scale round with an explicit rule (half to even,
// "banker's", or half away from zero, the commercial rule). Products and quotients
// are computed in 128 bits, so nothing is lost before the final rounding. A result
// that needs more than 18 digits raises EDecimalOverflow; nothing wraps.
//
// Text forms:
//   packet form  "-1234.50": '.' decimals, every decimal of the scale, no grouping
//                (toString, parse). parse also takes a leading '+', a ',' point
//                and an exponent ("1.5e3").
//   local form   the format settings' point and grouping ("1.234,5"), as users type
//                and read values (toText, tryParseLocal with the rules of StrToFloat).
//
// Doubles are converted only on request (fromDouble through the shortest text that
// reads back as the same double, so 0.1 becomes exactly 0,1; toDouble).
//
// In a QVariant (toVariant/fromVariant) a Decimal converts to double, text (packet
// form), integers (rounded half away from zero) and Boolean, and compares with ==
// and < exactly.

#include "platform/data/errors.h"

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <string_view>

namespace qv::data {

enum class RoundingMode {
    HalfEven, // 0,125 -> 0,12; 0,135 -> 0,14
    HalfAwayFromZero, // 0,125 -> 0,13; -0,125 -> -0,13
    Truncate // toward zero
};

// A result or a value that does not fit: more than 18 digits, or more than a
// field's precision.
class EDecimalOverflow : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class Decimal {
public:
    static constexpr int kMaxDigits = 18;
    static constexpr int kMaxScale = 18;
    static constexpr qint64 kMaxMantissa = 999999999999999999LL;

    constexpr Decimal() = default;
    // Raises EDecimalOverflow when |mantissa| has more than 18 digits or the scale is
    // outside 0..18.
    Decimal(qint64 mantissa, int scale);
    static Decimal fromInt(qint64 value); // raises for more than 18 digits

    qint64 mantissa() const { return m_; }
    int scale() const { return s_; }
    bool isZero() const { return m_ == 0; }
    bool isNegative() const { return m_ < 0; }
    int signum() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }
    int digits() const; // significant digits of the mantissa (0 for zero)
    int integerDigits() const; // digits left of the point (0 for |x| < 1)

    // The same value at another scale; fewer decimals round by mode.
    Decimal rescaled(int scale, RoundingMode mode = RoundingMode::HalfAwayFromZero) const;
    // Whether the value fits a field of this precision (total digits) and scale
    // once rounded to it.
    bool fits(int precision, int scale) const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const; // scale: the larger of the two
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(qint64 k) const; // same scale
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal multiply(const Decimal& o, int scale, RoundingMode mode) const;
    // Raises EDatabaseError on division by zero.
    Decimal divide(const Decimal& o, int scale, RoundingMode mode) const;
    Decimal divide(qint64 k, int scale, RoundingMode mode) const;

    int compare(const Decimal& o) const; // by value: 1,5 equals 1,50
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return a.compare(b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.compare(b) < 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return a.compare(b) > 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return a.compare(b) <= 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return a.compare(b) >= 0; }

    double toDouble() const;
    qint64 toInt(RoundingMode mode = RoundingMode::HalfAwayFromZero) const;
    // The shortest decimal text of a finite double, then to at most 18 digits
    // (rounded half to even beyond that). False for NaN, infinities and values of
    // more than 18 integer digits.
    static bool tryFromDouble(double value, Decimal& out);
    static Decimal fromDouble(double value); // raises for what tryFromDouble refuses

    QString toString() const; // packet form, all decimals of the scale
    // Local form: the point given (the settings' by default), optional thousands
    // grouping and trailing zeros of the decimals removed.
    QString toText(bool trimZeros = true, bool grouping = false) const;
    QString toText(QChar point, QChar thousands, bool trimZeros, bool grouping) const;
    // The integer and decimal digits of |value| rounded to `decimals` (for number
    // formats); both without sign.
    void digitsFor(int decimals, RoundingMode mode, QString& intDigits, QString& fracDigits) const;

    // Packet form. The scale of the result is the number of decimals written (at most
    // 18; more are rounded half to even) or, with targetScale >= 0, targetScale
    // (rounded by mode). Result codes: 0 fine, 1 not a number, 2 overflow.
    enum ParseResult { Ok = 0, Invalid = 1, Overflow = 2 };
    static ParseResult parse(
        std::string_view text, Decimal& out, int targetScale = -1, RoundingMode mode = RoundingMode::HalfAwayFromZero);
    static ParseResult parse(
        QStringView text, Decimal& out, int targetScale = -1, RoundingMode mode = RoundingMode::HalfAwayFromZero);
    // Raises EDatabaseError naming the text.
    static Decimal fromString(QStringView text);
    // Local form with the settings' separators ("1.234,56", "1234,56", "1234.56").
    static ParseResult tryParseLocal(
        const QString& text, Decimal& out, int targetScale = -1, RoundingMode mode = RoundingMode::HalfAwayFromZero);

    QVariant toVariant() const;
    // From a Decimal, integer, double, Boolean or text (packet or local form) variant.
    // False for null or what is not a number; raises EDecimalOverflow for too many digits.
    static bool fromVariant(const QVariant& v, Decimal& out);
    static bool isDecimal(const QVariant& v);
    static int metaTypeId();

    // The message of an overflow, for callers that raise their own.
    static QString overflowMessage();

private:
    qint64 m_ = 0;
    int s_ = 0;
};

} // namespace qv::data

Q_DECLARE_METATYPE(qv::data::Decimal)
