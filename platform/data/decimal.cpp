/*
 * Exact decimal arithmetic on a scaled integer: the value is the mantissa m_ divided by ten to the
 * power s_. Operations widen to 128 bits, round through roundDiv where digits are dropped, and
 * check the range before narrowing, so a result that is too large throws instead of wrapping.
 * Text, variants and doubles come in through the one character parser, and text goes out through
 * digitsFor and toText. A value too large and input that is no number are kept apart throughout,
 * as overflow and as invalid.
 */
#include "platform/data/decimal.h"

#include "platform/data/dataset.h"

#include <charconv>
#include <cmath>

namespace qv::data {

namespace {

// __int128 is a compiler extension; the __extension__ mark keeps pedantic builds from warning
// about it.
__extension__ typedef __int128 i128;

constexpr i128 kMax = Decimal::kMaxMantissa;

i128 p10(int n)
{
    // The largest power a signed 128-bit integer holds is 10^38, so callers must keep n at 38 or
    // less. A zero or negative n gives 1.
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

[[noreturn]] void overflow()
{
    throw EDecimalOverflow(Decimal::overflowMessage());
}

i128 abs128(i128 x)
{
    return x < 0 ? -x : x;
}

// num / den (den > 0) rounded by mode.
i128 roundDiv(i128 num, i128 den, RoundingMode mode)
{
    // C++ division truncates toward zero and the remainder takes the sign of num, so q is already
    // the truncated answer and only a step away from zero may remain.
    const i128 q = num / den;
    const i128 r = num % den;
    if (r == 0 || mode == RoundingMode::Truncate)
        return q;
    const i128 twice = abs128(r) * 2;
    bool away = twice > den;
    // An exact tie: -25 / 10 has q = -2 and remainder -5. HalfEven stays at -2, which is even, and
    // HalfAwayFromZero goes to -3.
    if (twice == den)
        away = mode == RoundingMode::HalfAwayFromZero || (q % 2 != 0);
    if (!away)
        return q;
    // The sign is taken from num because q may be 0: -7 / 10 has to become -1, not 1.
    return num < 0 ? q - 1 : q + 1;
}

Decimal make(i128 m, int scale)
{
    // Must be tested while the value is still 128 bits wide; after the cast to qint64 an excess
    // would have wrapped unseen.
    if (m > kMax || m < -kMax)
        overflow();
    return Decimal(qint64(m), scale);
}

int digitCount(i128 x)
{
    // Zero counts as having no digits.
    x = abs128(x);
    int n = 0;
    while (x > 0) {
        x /= 10;
        ++n;
    }
    return n;
}

// m * 10^ms / (d * 10^ds) at scale t.
Decimal divideScaled(i128 m, int ms, i128 d, int ds, int t, RoundingMode mode)
{
    if (d == 0)
        throw EDatabaseError(QStringLiteral("Divisão por zero"));
    if (t < 0 || t > Decimal::kMaxScale)
        overflow();
    // roundDiv needs a positive divisor, so the sign moves to the numerator.
    if (d < 0) {
        d = -d;
        m = -m;
    }
    // The power of ten that brings the quotient to scale t. For 1.00 / 3 at scale 4, m = 100, ms =
    // 2 and ds = 0 give e = 2, so 10000 / 3 = 3333, read as 0.3333.
    const int e = ds + t - ms;
    i128 num = m, den = d;
    if (e >= 0) {
        // Keeps the scaled numerator under 10^37, within 128 bits. Such a product has to be
        // refused before it is computed.
        if (m != 0 && digitCount(m) + e >= 38)
            overflow();
        num = m * p10(e);
    } else {
        // A negative e enlarges the divisor instead, so that the digits are dropped in a single
        // rounding: 1.2345 / 5 at scale 2 becomes 12345 / 500 and gives 0.25 in the half modes.
        den = d * p10(-e);
    }
    return make(roundDiv(num, den, mode), t);
}

} // namespace

QString Decimal::overflowMessage()
{
    return QStringLiteral("Estouro de capacidade: o valor excede %1 dígitos decimais").arg(kMaxDigits);
}

Decimal::Decimal(qint64 mantissa, int scale) : m_(mantissa), s_(scale)
{
    // Checked for direct construction too, so the other methods can rely on a mantissa and scale
    // within the limits.
    if (mantissa > kMaxMantissa || mantissa < -kMaxMantissa || scale < 0 || scale > kMaxScale)
        overflow();
}

Decimal Decimal::fromInt(qint64 value)
{
    return Decimal(value, 0);
}

int Decimal::digits() const
{
    return digitCount(m_);
}

int Decimal::integerDigits() const
{
    // 0.05 is mantissa 5 at scale 2, which gives 1 - 2 = -1; a value below one has no integer
    // digits.
    const int d = digits() - s_;
    return d > 0 ? d : 0;
}

Decimal Decimal::rescaled(int scale, RoundingMode mode) const
{
    if (scale < 0 || scale > kMaxScale)
        overflow();
    if (scale == s_)
        return *this;
    // Raising the scale is exact but may overflow; lowering it rounds. 1.25 at scale 1 becomes 1.2
    // with HalfEven and 1.3 with HalfAwayFromZero.
    if (scale > s_)
        return make(i128(m_) * p10(scale - s_), scale);
    return make(roundDiv(m_, p10(s_ - scale), mode), scale);
}

bool Decimal::fits(int precision, int scale) const
{
    if (scale < 0 || scale > kMaxScale || precision <= 0)
        return false;
    try {
        // Judged after rounding: in a half mode 9.996 at scale 2 becomes 10.00, four digits, and
        // does not fit a precision of 3. An overflow on the way is simply a no.
        const Decimal r = rescaled(scale);
        return r.digits() <= precision;
    } catch (const EDecimalOverflow&) {
        return false;
    }
}

Decimal Decimal::operator-() const
{
    // The range is symmetric, so negating cannot overflow.
    return Decimal(-m_, s_);
}

Decimal Decimal::operator+(const Decimal& o) const
{
    // The larger scale keeps the sum exact: 1.5 + 0.25 is 150 + 25 = 175 at scale 2. Both terms
    // are widened before scaling and only the result is held to the limit.
    const int s = s_ > o.s_ ? s_ : o.s_;
    return make(i128(m_) * p10(s - s_) + i128(o.m_) * p10(s - o.s_), s);
}

Decimal Decimal::operator-(const Decimal& o) const
{
    const int s = s_ > o.s_ ? s_ : o.s_;
    return make(i128(m_) * p10(s - s_) - i128(o.m_) * p10(s - o.s_), s);
}

Decimal Decimal::operator*(qint64 k) const
{
    return make(i128(m_) * k, s_);
}

Decimal Decimal::multiply(const Decimal& o, int scale, RoundingMode mode) const
{
    if (scale < 0 || scale > kMaxScale)
        overflow();
    // The full product is exact at the sum of the scales and is rounded once. 1.25 * 1.5 is 1875
    // at scale 3; at scale 2 the tie goes to 1.88 in both half modes.
    const i128 p = i128(m_) * o.m_;
    const int ps = s_ + o.s_;
    if (scale >= ps) {
        // Scaling up only enlarges the product, so one already past the limit cannot fit; stopping
        // here also keeps the next multiplication from starting with a huge number.
        if (abs128(p) > kMax)
            overflow();
        return make(p * p10(scale - ps), scale);
    }
    return make(roundDiv(p, p10(ps - scale), mode), scale);
}

Decimal Decimal::divide(const Decimal& o, int scale, RoundingMode mode) const
{
    return divideScaled(m_, s_, o.m_, o.s_, scale, mode);
}

Decimal Decimal::divide(qint64 k, int scale, RoundingMode mode) const
{
    return divideScaled(m_, s_, k, 0, scale, mode);
}

int Decimal::compare(const Decimal& o) const
{
    // Brought to a common scale, 1.5 and 1.50 compare equal. Nothing is narrowed, so no range
    // check is needed.
    const int s = s_ > o.s_ ? s_ : o.s_;
    const i128 a = i128(m_) * p10(s - s_), b = i128(o.m_) * p10(s - o.s_);
    return a < b ? -1 : (a > b ? 1 : 0);
}

double Decimal::toDouble() const
{
    if (s_ == 0)
        return double(m_);
    // Going through text gives the double nearest to the decimal value. Converting the mantissa
    // and dividing by a power of ten could round twice.
    const QByteArray t = toString().toLatin1();
    double d = 0;
    std::from_chars(t.constData(), t.constData() + t.size(), d);
    return d;
}

qint64 Decimal::toInt(RoundingMode mode) const
{
    // Dropping the fraction never enlarges the mantissa, so the result needs no range check.
    return qint64(roundDiv(m_, p10(s_), mode));
}

bool Decimal::tryFromDouble(double value, Decimal& out)
{
    if (!std::isfinite(value))
        return false;
    char buf[64];
    // to_chars writes the shortest text that reads back as the same double, so 0.1 becomes exactly
    // 0.1 and not its long binary expansion.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc())
        return false;
    return parse(std::string_view(buf, size_t(r.ptr - buf)), out, -1, RoundingMode::HalfEven) == Ok;
}

Decimal Decimal::fromDouble(double value)
{
    Decimal d;
    if (!tryFromDouble(value, d)) {
        // A false answer has two causes: a finite value can only have been too large, the rest are
        // NaN and infinities.
        if (std::isfinite(value))
            overflow();
        throw EDatabaseError(QStringLiteral("Valor numérico inválido"));
    }
    return d;
}

QString Decimal::toString() const
{
    return toText(QLatin1Char('.'), QChar(), false, false);
}

QString Decimal::toText(bool trimZeros, bool grouping) const
{
    const FormatSettings& fs = FormatSettings::global();
    return toText(fs.decimalSeparator, fs.thousandSeparator, trimZeros, grouping);
}

void Decimal::digitsFor(int decimals, RoundingMode mode, QString& ip, QString& fp) const
{
    if (decimals < 0)
        decimals = 0;
    qint64 m = m_;
    int s = s_;
    // Only a request for fewer decimals rounds. The sign is not part of ip or fp; the caller
    // writes it.
    if (decimals < s) {
        m = qint64(roundDiv(m_, p10(s_ - decimals), mode));
        s = decimals;
    }
    const quint64 u = m < 0 ? quint64(-m) : quint64(m);
    QString digits = QString::number(u);
    // Pads so that at least one integer digit remains: mantissa 5 at scale 2 becomes 005, split
    // into 0 and 05.
    if (digits.size() <= s)
        digits = QString(s - digits.size() + 1, QLatin1Char('0')) + digits;
    ip = digits.left(digits.size() - s);
    fp = digits.right(s);
    // Extra decimals are added as text, so they cannot overflow the mantissa.
    if (decimals > s)
        fp += QString(decimals - s, QLatin1Char('0'));
}

QString Decimal::toText(QChar point, QChar thousands, bool trimZeros, bool grouping) const
{
    QString ip, fp;
    digitsFor(s_, RoundingMode::Truncate, ip, fp);
    // 1.50 becomes 1.5; 2.00 loses its whole fraction, and the point is then left out as well.
    if (trimZeros) {
        qsizetype e = fp.size();
        while (e > 0 && fp[e - 1] == QLatin1Char('0'))
            --e;
        fp.truncate(e);
    }
    QString out;
    out.reserve(ip.size() + fp.size() + 8);
    if (m_ < 0)
        out += QLatin1Char('-');
    if (grouping && !thousands.isNull()) {
        for (qsizetype i = 0; i < ip.size(); ++i) {
            // A separator goes in wherever a multiple of three digits is left: in 1234567 before
            // the 2 and before the 5.
            if (i > 0 && (ip.size() - i) % 3 == 0)
                out += thousands;
            out += ip[i];
        }
    } else {
        out += ip;
    }
    if (!fp.isEmpty()) {
        out += point;
        out += fp;
    }
    return out;
}

Decimal::ParseResult Decimal::parse(std::string_view s, Decimal& out, int targetScale, RoundingMode mode)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    // Significant digits (the first kKeep of them), their count, and the decimal
    // exponent of the last digit written.
    constexpr int kKeep = 40;
    char sig[kKeep];
    qint64 nsig = 0;
    bool restNonZero = false; // a nonzero digit beyond the kept ones
    qint64 fracDigits = 0;
    bool any = false, point = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (point)
                ++fracDigits;
            // Leading zeros are not significant but still count as fraction digits: 0.05 has one
            // significant digit and two fraction digits.
            if (nsig == 0 && c == '0')
                continue;
            if (nsig < kKeep)
                sig[nsig] = char(c - '0');
            else if (c != '0')
                restNonZero = true;
            // Counts digits beyond the kept ones too, since the magnitude depends on them.
            ++nsig;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return Invalid;
    qint64 exp = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == '-' || s[i] == '+')) {
            eneg = s[i] == '-';
            ++i;
        }
        bool eany = false;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            eany = true;
            // The exponent stops growing once it reaches 100000, so a long run of digits cannot
            // overflow it.
            if (exp < 100000)
                exp = exp * 10 + (s[i] - '0');
        }
        if (!eany)
            return Invalid;
        if (eneg)
            exp = -exp;
    }
    // The whole text must be used up, which rejects 12abc and 1.2.3.
    if (i != n)
        return Invalid;
    // value = 0.sig... scaled: digits D (nsig of them) times 10^E, E = exp - fracDigits
    // counted over every written digit (zeros included).
    const qint64 E = exp - fracDigits;
    qint64 t = targetScale;
    if (t < 0) {
        // Without a target the scale follows the text: 1.50 gets scale 2 and 1e3 gets scale 0.
        // Decimals beyond the largest scale are rounded off.
        t = -E;
        if (t < 0)
            t = 0;
        if (t > kMaxScale)
            t = kMaxScale;
    }
    if (t > kMaxScale)
        return Overflow;
    // Zero keeps its scale, and no exponent can make it overflow.
    if (nsig == 0) {
        out = Decimal(0, int(t));
        return Ok;
    }
    // D has nsig digits; the last sits at 10^E, so D's trailing digits below 10^-t are dropped.
    const qint64 shift = E + t; // >= 0: append zeros; < 0: drop -shift digits
    i128 m = 0;
    if (shift >= 0) {
        // Tested before any digit is gathered, so that neither m nor the power of ten can outgrow
        // kMaxDigits.
        if (nsig + shift > kMaxDigits)
            return Overflow;
        for (qint64 k = 0; k < nsig; ++k)
            m = m * 10 + sig[k];
        m *= p10(int(shift));
    } else {
        // For 2.345 at scale 2, E = -3 and shift = -1, so three digits are kept: m = 234 and the
        // first dropped digit is 5.
        const qint64 keep = nsig + shift; // digits kept
        if (keep > kMaxDigits)
            return Overflow;
        for (qint64 k = 0; k < keep; ++k)
            m = m * 10 + sig[k];
        // the first dropped digit and whether anything nonzero follows it
        int first = 0;
        bool rest = restNonZero;
        // keep = 0 still has a first dropped digit: 0.005 at scale 2 gives 0.01 with
        // HalfAwayFromZero and 0.00 with HalfEven. Below 0 that digit is a zero, so nothing rounds
        // up.
        if (keep >= 0) {
            first = keep < kKeep ? sig[keep] : 0;
            for (qint64 k = keep + 1; k < nsig && k < kKeep; ++k)
                rest = rest || sig[k] != 0;
        } else {
            rest = true; // every significant digit lies below the first dropped place
        }
        bool up = false;
        switch (mode) {
        case RoundingMode::Truncate:
            break;
        case RoundingMode::HalfAwayFromZero:
            up = first >= 5;
            break;
        case RoundingMode::HalfEven:
            // Anything nonzero after the 5 breaks the tie: 2.3451 rounds to 2.35, while 2.345
            // stays at the even 2.34.
            up = first > 5 || (first == 5 && (rest || (m % 2) != 0));
            break;
        }
        if (up)
            ++m;
        // Rounding up can carry into a new digit, as 999 becomes 1000, so the limit is tested
        // again.
        if (m > kMax)
            return Overflow;
    }
    // The sign is applied last, so negative numbers round as mirror images of positive ones.
    out = Decimal(qint64(neg ? -m : m), int(t));
    return Ok;
}

Decimal::ParseResult Decimal::parse(QStringView text, Decimal& out, int targetScale, RoundingMode mode)
{
    // numbers are ASCII; anything else is not a number
    constexpr qsizetype kMaxText = 4096;
    // The length limit bounds the copy into the fixed stack buffer below.
    if (text.size() > kMaxText)
        return Invalid;
    char buf[kMaxText];
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c >= 0x80)
            return Invalid;
        buf[k] = char(c);
    }
    return parse(std::string_view(buf, size_t(text.size())), out, targetScale, mode);
}

Decimal Decimal::fromString(QStringView text)
{
    Decimal d;
    switch (parse(text, d)) {
    case Ok:
        return d;
    case Overflow:
        // Does not return, so control never falls into the default branch.
        overflow();
    default:
        break;
    }
    throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(text.toString()));
}

Decimal::ParseResult Decimal::tryParseLocal(const QString& text, Decimal& out, int targetScale, RoundingMode mode)
{
    const FormatSettings& fs = FormatSettings::global();
    QString s = text.trimmed();
    if (s.isEmpty())
        return Invalid;
    if (s.contains(fs.decimalSeparator)) {
        // Thousands go before the decimal separator becomes a point: with a comma as decimal
        // separator, 1.234,56 turns into 1234.56.
        s.remove(fs.thousandSeparator);
        s.replace(fs.decimalSeparator, QLatin1Char('.'));
    } else if (fs.thousandSeparator == QLatin1Char('.') && s.contains(QLatin1Char('.'))) {
        // "1.234.567" groups thousands; "1.5" is a decimal point
        const QStringList parts = s.split(QLatin1Char('.'));
        // Each part after the first must be exactly three digits, so 1.234 is read as 1234 here.
        bool grouped = parts.size() >= 2;
        for (qsizetype k = 1; k < parts.size() && grouped; ++k) {
            grouped = parts[k].size() == 3;
            for (const QChar c : parts[k])
                grouped = grouped && c.isDigit();
        }
        if (grouped)
            s.remove(QLatin1Char('.'));
    }
    return parse(QStringView(s), out, targetScale, mode);
}

int Decimal::metaTypeId()
{
    // The static initializer registers the type and its converters once, on first use.
    static const int id = [] {
        const int t = qRegisterMetaType<Decimal>("qv::data::Decimal");
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, qlonglong>([](const Decimal& d) { return qlonglong(d.toInt()); });
        QMetaType::registerConverter<Decimal, int>([](const Decimal& d) { return int(d.toInt()); });
        QMetaType::registerConverter<Decimal, bool>([](const Decimal& d) { return !d.isZero(); });
        return t;
    }();
    return id;
}

QVariant Decimal::toVariant() const
{
    metaTypeId();
    return QVariant::fromValue(*this);
}

bool Decimal::isDecimal(const QVariant& v)
{
    return v.typeId() == metaTypeId();
}

bool Decimal::fromVariant(const QVariant& v, Decimal& out)
{
    // False means there is no number here; a number that is too large throws instead.
    if (!v.isValid() || v.isNull())
        return false;
    const int id = v.typeId();
    if (id == metaTypeId()) {
        out = *static_cast<const Decimal*>(v.constData());
        return true;
    }
    switch (id) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        out = fromInt(v.toLongLong());
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = v.toULongLong();
        // Compared while still unsigned, because a cast to qint64 could turn a huge value
        // negative.
        if (u > quint64(kMaxMantissa))
            overflow();
        out = fromInt(qint64(u));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return false;
        out = fromDouble(d);
        return true;
    }
    case QMetaType::Bool:
        out = fromInt(v.toBool() ? 1 : 0);
        return true;
    case QMetaType::QString: {
        // Strings follow the local separators; byte arrays below go straight to the plain parser,
        // which knows no thousands grouping.
        const ParseResult r = tryParseLocal(v.toString(), out);
        if (r == Overflow)
            overflow();
        return r == Ok;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        const ParseResult r = parse(std::string_view(b.constData(), size_t(b.size())), out);
        if (r == Overflow)
            overflow();
        return r == Ok;
    }
    default: {
        bool ok = false;
        // Other types count as numbers only if QVariant can convert them to a finite double.
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        out = fromDouble(d);
        return true;
    }
    }
}

} // namespace qv::data
