/*
 * Compiles filter and aggregate texts into trees of typed nodes and evaluates them on rows. The
 * Lexer cuts the text into tokens, the Parser descends through them building nodes and settling
 * types, and foldNode replaces row-independent parts with constants. Evaluation pulls values up
 * from the root: a getter answering false means null, and conditions have three values. A
 * RowReader supplies the cells, or filterColumns scans columns when the filter is a plain AND of
 * field-with-constant comparisons. Aggregates keep running totals inside their nodes, so rows must
 * be accumulated before the result is read.
 */
#include "platform/data/expression.h"
#include "platform/sys/clock.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

namespace qv::data {

// ---------------------------------------------------------------------------
// Date-time helpers

ExprDateTime exprDateTime(const QDate& date, const QTime& time)
{
    // An invalid date becomes day 0, which stands for "no date", so a lone time is simply its
    // milliseconds; an invalid time counts as midnight. With both parts in one integer, ordering
    // two date-times is one integer comparison.
    const qint64 day = date.isValid() ? date.toJulianDay() : 0;
    const qint64 ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return day * kExprMsecsPerDay + ms;
}

ExprDateTime exprDateTime(const QDateTime& dateTime)
{
    return exprDateTime(dateTime.date(), dateTime.time());
}

ExprDateTime exprTime(const QTime& time)
{
    // Day 0 plus the milliseconds: the same value that exprDateTime gives for an invalid date.
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

// Rounds toward minus infinity, where C++ division truncates toward zero. For v = -1 the division
// gives 0 with remainder -1, so the day becomes -1. Such values arise when DateShift moves a time
// of day back past midnight.
static qint64 dayOf(ExprDateTime v)
{
    qint64 d = v / kExprMsecsPerDay;
    if (v % kExprMsecsPerDay < 0)
        --d;
    return d;
}

// The complement of dayOf: the result lies between 0 and one day less a millisecond, for negative
// values too. 01:00 less half a day is -11 hours, and adding a day gives 13:00, so the clock wraps
// instead of going invalid.
static qint64 msOf(ExprDateTime v)
{
    qint64 m = v % kExprMsecsPerDay;
    if (m < 0)
        m += kExprMsecsPerDay;
    return m;
}

QDate exprToDate(ExprDateTime v)
{
    const qint64 d = dayOf(v);
    // Day 0 is the mark for "no date", so it gives a null QDate and not the calendar day with that
    // Julian number.
    return d == 0 ? QDate() : QDate::fromJulianDay(d);
}

QTime exprToTime(ExprDateTime v)
{
    return QTime::fromMSecsSinceStartOfDay(int(msOf(v)));
}

QDateTime exprToDateTime(ExprDateTime v)
{
    // A value without a date yields a QDateTime with a null date, which Qt reports as invalid;
    // read lone times with exprToTime.
    return QDateTime(exprToDate(v), exprToTime(v));
}

// ---------------------------------------------------------------------------
// VariantRowReader

const QVariant* VariantRowReader::at(int field) const
{
    // The getters below all pass through this gate, so a missing row, a bad index and an empty
    // cell look alike to them: null. A negative count_ switches off the upper bound check, and
    // then the caller answers for the index.
    if (!row_ || field < 0 || (count_ >= 0 && field >= count_))
        return nullptr;
    const QVariant* v = row_ + field;
    if (!v->isValid() || v->isNull())
        return nullptr;
    return v;
}

bool VariantRowReader::isNull(int field) const
{
    return at(field) == nullptr;
}

bool VariantRowReader::getInt(int field, qint64& out) const
{
    const QVariant* v = at(field);
    if (!v)
        return false;
    // The listed types are read straight from the variant's storage without a conversion. The cast
    // must match the typeId exactly, since constData() is an untyped pointer.
    switch (v->typeId()) {
    case QMetaType::Int:
        out = *static_cast<const int*>(v->constData());
        return true;
    case QMetaType::LongLong:
        out = *static_cast<const qlonglong*>(v->constData());
        return true;
    case QMetaType::Short:
        out = *static_cast<const short*>(v->constData());
        return true;
    case QMetaType::Double:
        // Fractions round half away from zero: 2.5 gives 3 and -2.5 gives -3.
        out = qint64(std::llround(*static_cast<const double*>(v->constData())));
        return true;
    case QMetaType::Bool:
        out = *static_cast<const bool*>(v->constData()) ? 1 : 0;
        return true;
    default: {
        bool ok = false;
        // Other types, texts included, are tried as integers first so that large whole numbers
        // keep their last digits, which a double could lose. The text "12.7" fails that attempt,
        // converts as a double and gives 13.
        out = v->toLongLong(&ok);
        if (!ok) {
            const double d = v->toDouble(&ok);
            if (!ok)
                return false;
            out = qint64(std::llround(d));
        }
        return true;
    }
    }
}

bool VariantRowReader::getFloat(int field, double& out) const
{
    const QVariant* v = at(field);
    if (!v)
        return false;
    switch (v->typeId()) {
    case QMetaType::Double:
        out = *static_cast<const double*>(v->constData());
        return true;
    case QMetaType::Int:
        out = *static_cast<const int*>(v->constData());
        return true;
    case QMetaType::LongLong:
        out = double(*static_cast<const qlonglong*>(v->constData()));
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = static_cast<const QString*>(v->constData())->toDouble(&ok);
        return ok;
    }
    default: {
        bool ok = false;
        out = v->toDouble(&ok);
        return ok;
    }
    }
}

bool RowReader::getDecimal(int field, Decimal& out) const
{
    // The fallback for a reader that overrides nothing better: the double goes through its
    // shortest text, so a cell of 0.1 becomes exactly the decimal 0.1. What tryFromDouble refuses,
    // such as NaN, reads as null.
    double d;
    if (!getFloat(field, d))
        return false;
    return Decimal::tryFromDouble(d, out);
}

bool VariantRowReader::getDecimal(int field, Decimal& out) const
{
    const QVariant* v = at(field);
    if (!v)
        return false;
    if (v->typeId() == QMetaType::QString) {
        // texts of BCD values come in the packet form ("." decimals)
        const Decimal::ParseResult r = Decimal::parse(QStringView(*static_cast<const QString*>(v->constData())), out);
        // Too many digits raise an error, while a text that is no number merely reads as null.
        // Reading an overflow as null would silently leave the amount out of a sum.
        if (r == Decimal::Overflow)
            throw EDecimalOverflow(Decimal::overflowMessage());
        return r == Decimal::Ok;
    }
    return Decimal::fromVariant(*v, out);
}

bool VariantRowReader::getBool(int field, bool& out) const
{
    const QVariant* v = at(field);
    if (!v)
        return false;
    switch (v->typeId()) {
    case QMetaType::Bool:
        out = *static_cast<const bool*>(v->constData());
        return true;
    case QMetaType::Int:
        out = *static_cast<const int*>(v->constData()) != 0;
        return true;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v->constData());
        // S, T, Y and True in either case, and 1, are true; other text is false and not null. A
        // filled cell therefore gives a definite answer in this getter, whatever its type.
        out = s.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
            || s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        return true;
    }
    default:
        out = v->toBool();
        return true;
    }
}

bool VariantRowReader::getString(int field, QStringView& out) const
{
    const QVariant* v = at(field);
    if (!v)
        return false;
    if (v->typeId() == QMetaType::QString) {
        // The view points at the characters inside the variant, so it holds as long as the row's
        // cell is neither changed nor freed.
        out = QStringView(*static_cast<const QString*>(v->constData()));
        return true;
    }
    // Moving a QString in the vector keeps its characters where they are, so
    // earlier views stay valid while the pool grows.
    if (v->typeId() == QMetaType::QByteArray)
        scratch_.push_back(QString::fromUtf8(*static_cast<const QByteArray*>(v->constData())));
    else
        scratch_.push_back(v->toString());
    out = QStringView(scratch_.back());
    return true;
}

bool VariantRowReader::getDateTime(int field, ExprDateTime& out) const
{
    const QVariant* v = at(field);
    if (!v)
        return false;
    switch (v->typeId()) {
    case QMetaType::QDate:
        // A date alone gets midnight, and a time alone is placed on day 0. Date, time and
        // date-time cells thus share one number line and can be compared directly.
        out = exprDateTime(*static_cast<const QDate*>(v->constData()));
        return true;
    case QMetaType::QTime:
        out = exprTime(*static_cast<const QTime*>(v->constData()));
        return true;
    case QMetaType::QDateTime: {
        const QDateTime& dt = *static_cast<const QDateTime*>(v->constData());
        if (!dt.isValid())
            return false;
        out = exprDateTime(dt);
        return true;
    }
    default: {
        // Anything else, text included, goes through the variant's own conversion; what does not
        // convert to a valid date-time reads as null.
        const QDateTime dt = v->toDateTime();
        if (!dt.isValid())
            return false;
        out = exprDateTime(dt);
        return true;
    }
    }
}

// ---------------------------------------------------------------------------
// Resolver over definitions

FieldResolver fieldResolver(const QVector<TFieldDef>& defs)
{
    // Keys are upper-cased on insertion and on lookup, so names match in either case. When two
    // definitions share a name the first one keeps it, and the index stored is the position in
    // defs.
    QHash<QString, ExprField> byName;
    for (int i = 0; i < defs.size(); ++i) {
        const QString key = defs[i].name.toUpper();
        if (!byName.contains(key))
            byName.insert(key, ExprField{i, defs[i].type});
    }
    // The map is captured by value, so the resolver may outlive defs. An unknown name gives a
    // default ExprField, which the parser recognises by its negative index.
    return [byName](const QString& name) { return byName.value(name.toUpper(), ExprField{}); };
}

// ---------------------------------------------------------------------------
// Compiled nodes

namespace {

// A node's type is settled while parsing and tells callers which getter to use; evaluation does
// not look for another type when that getter answers null.
enum class VT : quint8 { Null, Bool, Int, Float, String, DateTime, Blob, Decimal };
// Dates, times and date-times share one numeric form, so this affects how a value is printed and
// returned, not how it is compared.
enum class DtKind : quint8 { Date, Time, DateTime };
// The order of the first two counts: CmpBool compares them as numbers, so false is less than true.
// kUnknown has to be dealt with before such a comparison.
enum Tri : quint8 { kFalse = 0, kTrue = 1, kUnknown = 2 };
enum class Op : quint8 { Eq, Ne, Lt, Gt, Le, Ge };

// Carries the bare reason out of the lexer and parser. The two compile functions catch it and
// raise an EDatabaseError that adds the whole expression text.
struct ParseError {
    QString reason;
};

[[noreturn]] void fail(const QString& reason)
{
    throw ParseError{reason};
}

// Integer arithmetic refuses to wrap: an overflow is an error at evaluation.
[[noreturn]] void intOverflow()
{
    // This is an EDatabaseError and not a ParseError, so when folding a constant overflows during
    // compilation the message passes through the compile handlers as it is.
    throw EDatabaseError(QStringLiteral("Estouro de capacidade: o resultado da operação com inteiros excede 64 bits"));
}

// Date arithmetic stays within the calendar dates are written in: from
// 01/01/0001 (Julian day 1721426) to 31/12/9999 (Julian day 5373484).
constexpr qint64 kFirstJulianDay = 1721426;
constexpr qint64 kLastJulianDay = 5373484;

[[noreturn]] void dateOverflow()
{
    throw EDatabaseError(
        QStringLiteral("Estouro de capacidade: a data resultante fica fora do intervalo de 01/01/0001 a 31/12/9999"));
}

// One rule for products, quotients and averages of decimals: at two decimals 0.125 gives 0.13 and
// -0.125 gives -0.13.
constexpr RoundingMode kExprRounding = RoundingMode::HalfAwayFromZero;

// Used where there is no row: folding constants, reading constant operands and taking an
// aggregate's result. Its getters answer null, and getDecimal, inherited from RowReader, does so
// too because it goes through getFloat.
class NullReader final : public RowReader {
public:
    bool isNull(int) const override { return true; }
    bool getInt(int, qint64&) const override { return false; }
    bool getFloat(int, double&) const override { return false; }
    bool getBool(int, bool&) const override { return false; }
    bool getString(int, QStringView&) const override { return false; }
    bool getDateTime(int, ExprDateTime&) const override { return false; }
};

// The contract of the tree: a getter returning false means null, and its output must not be used.
// The defaults answer null, so a node overrides just the getters its type needs. Getters are not
// const because some nodes keep a text buffer. A returned text view may point into the node or the
// row, so copy it before either changes.
struct Node {
    VT type = VT::Null;
    DtKind dtKind = DtKind::DateTime;
    bool fixedChar = false; // a text padded with blanks: compared without them
    bool constant = false; // does not depend on the row
    // Nodes that wrap a field leave this at -1. That keeps nodeIsNull and the field-with-constant
    // shortcuts from reading the raw cell where a converted value is meant.
    int field = -1; // >= 0: a plain field reference

    virtual ~Node() = default;
    virtual bool isConstNode() const { return false; }
    virtual Tri test(const RowReader&) { return kUnknown; }
    virtual bool getInt(const RowReader&, qint64&) { return false; }
    // Widens Int and Decimal nodes to double. coerce relies on this when it hands back such a node
    // unchanged for a Float operand, so an override for these types must keep answering.
    virtual bool getFloat(const RowReader& r, double& v)
    {
        if (type == VT::Decimal) {
            Decimal d;
            if (!getDec(r, d))
                return false;
            v = d.toDouble();
            return true;
        }
        if (type != VT::Int)
            return false;
        qint64 i;
        if (!getInt(r, i))
            return false;
        v = double(i);
        return true;
    }
    // Decimal nodes, and Int nodes read as decimals.
    virtual bool getDec(const RowReader& r, Decimal& v)
    {
        if (type != VT::Int)
            return false;
        qint64 i;
        if (!getInt(r, i))
            return false;
        // fromInt raises EDecimalOverflow for a whole number of more than 18 digits, so an integer
        // is refused rather than shortened when it meets a decimal.
        v = Decimal::fromInt(i);
        return true;
    }
    virtual bool getString(const RowReader&, QStringView&) { return false; }
    virtual bool getDT(const RowReader&, ExprDateTime&) { return false; }
    // A comparison of one field with a constant, over that field's column: the
    // field, and the filter of a block of rows (false: not over such a column).
    virtual int columnField() const { return -1; }
    virtual bool filterColumn(const ExprColumn&, const uint32_t*, size_t, uint32_t*, size_t&) const { return false; }
};
using NodeP = std::unique_ptr<Node>;

// A plain field asks the reader, which needs no conversion and works for Blob fields, which have
// no getter here. Other nodes are evaluated through the getter of their type, since the only sign
// of null is that getter's answer.
bool nodeIsNull(Node* n, const RowReader& r)
{
    if (n->field >= 0)
        return r.isNull(n->field);
    switch (n->type) {
    case VT::Null:
        return true;
    case VT::Bool:
        return n->test(r) == kUnknown;
    case VT::Int: {
        qint64 v;
        return !n->getInt(r, v);
    }
    case VT::Float: {
        double v;
        return !n->getFloat(r, v);
    }
    case VT::Decimal: {
        Decimal v;
        return !n->getDec(r, v);
    }
    case VT::String: {
        QStringView v;
        return !n->getString(r, v);
    }
    case VT::DateTime: {
        ExprDateTime v;
        return !n->getDT(r, v);
    }
    case VT::Blob:
        return true;
    }
    return true;
}

// --- constants

struct ConstNode final : Node {
    // Takes precedence over the value members: a typed null keeps its type for type checks, yet
    // its getters answer false.
    bool null = false;
    Tri b = kUnknown;
    qint64 i = 0;
    double f = 0;
    Decimal dec;
    QString numText; // a number literal as written (read exactly when compared with decimals)
    QString s;
    ExprDateTime dt = 0;

    ConstNode() { constant = true; }
    bool isConstNode() const override { return true; }
    Tri test(const RowReader&) override { return null ? kUnknown : b; }
    bool getInt(const RowReader&, qint64& v) override
    {
        if (null || type != VT::Int)
            return false;
        v = i;
        return true;
    }
    bool getFloat(const RowReader&, double& v) override
    {
        if (null)
            return false;
        if (type == VT::Float) {
            v = f;
            return true;
        }
        if (type == VT::Int) {
            v = double(i);
            return true;
        }
        if (type == VT::Decimal) {
            v = dec.toDouble();
            return true;
        }
        return false;
    }
    bool getDec(const RowReader&, Decimal& v) override
    {
        if (null)
            return false;
        if (type == VT::Decimal) {
            v = dec;
            return true;
        }
        if (type == VT::Int) {
            v = Decimal::fromInt(i);
            return true;
        }
        return false;
    }
    bool getString(const RowReader&, QStringView& v) override
    {
        if (null || type != VT::String)
            return false;
        v = s;
        return true;
    }
    bool getDT(const RowReader&, ExprDateTime& v) override
    {
        if (null || type != VT::DateTime)
            return false;
        v = dt;
        return true;
    }
};

std::unique_ptr<ConstNode> nullConst(VT type, DtKind k = DtKind::DateTime)
{
    auto c = std::make_unique<ConstNode>();
    c->type = type;
    c->dtKind = k;
    c->null = true;
    return c;
}
// Unknown is the null of conditions, so the flag and the value are set together and nodeIsNull
// agrees with test.
std::unique_ptr<ConstNode> boolConst(Tri b)
{
    auto c = std::make_unique<ConstNode>();
    c->type = VT::Bool;
    c->b = b;
    c->null = b == kUnknown;
    return c;
}
std::unique_ptr<ConstNode> intConst(qint64 i)
{
    auto c = std::make_unique<ConstNode>();
    c->type = VT::Int;
    c->i = i;
    return c;
}
std::unique_ptr<ConstNode> floatConst(double f)
{
    auto c = std::make_unique<ConstNode>();
    c->type = VT::Float;
    c->f = f;
    return c;
}
std::unique_ptr<ConstNode> decConst(const Decimal& d)
{
    auto c = std::make_unique<ConstNode>();
    c->type = VT::Decimal;
    c->dec = d;
    return c;
}
std::unique_ptr<ConstNode> stringConst(QString s)
{
    auto c = std::make_unique<ConstNode>();
    c->type = VT::String;
    c->s = std::move(s);
    return c;
}
std::unique_ptr<ConstNode> dtConst(ExprDateTime dt, DtKind k)
{
    auto c = std::make_unique<ConstNode>();
    c->type = VT::DateTime;
    c->dtKind = k;
    c->dt = dt;
    return c;
}

// Evaluates a row-independent node once.
NodeP foldNode(NodeP n)
{
    // Nodes that depend on a row, the clock or accumulated totals leave `constant` false and come
    // back untouched. The rest are evaluated once here, so an error in a constant part shows when
    // the text is compiled.
    if (!n->constant || n->isConstNode())
        return n;
    NullReader nr;
    std::unique_ptr<ConstNode> c;
    switch (n->type) {
    case VT::Null:
    case VT::Blob:
        c = nullConst(n->type);
        break;
    case VT::Bool:
        c = boolConst(n->test(nr));
        break;
    case VT::Int: {
        qint64 v;
        c = n->getInt(nr, v) ? intConst(v) : nullConst(VT::Int);
        break;
    }
    case VT::Float: {
        double v;
        c = n->getFloat(nr, v) ? floatConst(v) : nullConst(VT::Float);
        break;
    }
    case VT::Decimal: {
        Decimal v;
        c = n->getDec(nr, v) ? decConst(v) : nullConst(VT::Decimal);
        break;
    }
    case VT::String: {
        QStringView v;
        // The characters are copied because the view may point into a buffer of n, which is
        // destroyed when this function returns.
        c = n->getString(nr, v) ? stringConst(v.toString()) : nullConst(VT::String);
        break;
    }
    case VT::DateTime: {
        ExprDateTime v;
        c = n->getDT(nr, v) ? dtConst(v, n->dtKind) : nullConst(VT::DateTime, n->dtKind);
        break;
    }
    }
    // These flags outlive the folding: without them a folded date would print as a date-time, and
    // a padded text would compare with its blanks.
    c->dtKind = n->dtKind;
    c->fixedChar = n->fixedChar;
    return c;
}

// --- fields

struct FieldNode final : Node {
    FieldNode(int index, VT t)
    {
        field = index;
        type = t;
    }
    Tri test(const RowReader& r) override
    {
        // A Boolean cell that is null becomes unknown, the third value that the logic nodes carry
        // upward.
        bool b;
        if (!r.getBool(field, b))
            return kUnknown;
        return b ? kTrue : kFalse;
    }
    bool getInt(const RowReader& r, qint64& v) override { return r.getInt(field, v); }
    bool getFloat(const RowReader& r, double& v) override
    {
        if (type == VT::Float || type == VT::Decimal)
            return r.getFloat(field, v);
        // Integer fields go through getInt first, so a cell holding 2.6 is the whole number 3 here
        // as well. GIntAsFloat does the same, which keeps both ways of comparing a field in
        // agreement.
        qint64 i;
        if (!r.getInt(field, i))
            return false;
        v = double(i);
        return true;
    }
    bool getDec(const RowReader& r, Decimal& v) override
    {
        if (type == VT::Decimal)
            return r.getDecimal(field, v);
        // An Int field falls back to the base class, which reads the integer and converts it
        // exactly.
        return Node::getDec(r, v);
    }
    bool getString(const RowReader& r, QStringView& v) override { return r.getString(field, v); }
    bool getDT(const RowReader& r, ExprDateTime& v) override { return r.getDateTime(field, v); }
};

// --- text helpers

QStringView trimRight(QStringView s)
{
    // Padding means the blank character alone; tabs and other white space at the end belong to the
    // value.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

int compareText(QStringView a, QStringView b, Qt::CaseSensitivity cs, bool trim)
{
    if (trim) {
        a = trimRight(a);
        b = trimRight(b);
    }
    return a.compare(b, cs);
}

bool equalText(QStringView a, QStringView b, Qt::CaseSensitivity cs, bool trim)
{
    if (trim) {
        a = trimRight(a);
        b = trimRight(b);
    }
    if (cs == Qt::CaseSensitive)
        return a == b;
    // The lengths are compared first, so most unequal texts are settled without folding the case
    // of their characters.
    return a.size() == b.size() && a.compare(b, cs) == 0;
}

// Numbers written in texts: "5", "-3", "12.50"; a comma is read as the decimal
// separator when there is no point ("12,5").
bool parseNumber(QStringView text, double& out, bool* integral = nullptr)
{
    // A single comma with no point is the decimal separator, so "1,234" is 1.234 and not one
    // thousand two hundred and thirty-four. Empty text, infinities and NaN are refused.
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Declared outside the branch because t becomes a view of it and is still read below.
    QString buf;
    if (!t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) == 1) {
        buf = t.toString();
        buf.replace(QLatin1Char(','), QLatin1Char('.'));
        t = buf;
    }
    bool ok = false;
    out = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(out))
        return false;
    // Reports whether the text was written as a whole number small enough for a double to hold
    // exactly. "5" qualifies and "5.0" does not; coerce uses this to choose between an Int and a
    // Float constant.
    if (integral)
        *integral = !t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E'))
            && std::fabs(out) < 9.0e15;
    return true;
}

// Reads up to maxCount digits, moving pos past them, and returns -1 when there is none, so that a
// written 0 stays distinct from a missing number. The callers can tell how many digits were read
// from the change in pos.
int digits(QStringView s, qsizetype& pos, int maxCount)
{
    int v = 0, n = 0;
    while (pos < s.size() && n < maxCount && s[pos].isDigit()) {
        v = v * 10 + s[pos].digitValue();
        ++pos;
        ++n;
    }
    return n == 0 ? -1 : v;
}

// Reads from pos and leaves it after the time, so the caller must check that nothing follows.
// Single digits are accepted: "7:5" is 07:05. Seconds are optional, and a fraction can only follow
// seconds.
bool parseTimePart(QStringView s, qsizetype& pos, qint64& ms)
{
    const int h = digits(s, pos, 2);
    if (h < 0 || pos >= s.size() || s[pos] != QLatin1Char(':'))
        return false;
    ++pos;
    const int mi = digits(s, pos, 2);
    if (mi < 0)
        return false;
    int sec = 0, msec = 0;
    if (pos < s.size() && s[pos] == QLatin1Char(':')) {
        ++pos;
        sec = digits(s, pos, 2);
        if (sec < 0)
            return false;
        if (pos < s.size() && (s[pos] == QLatin1Char('.') || s[pos] == QLatin1Char(','))) {
            ++pos;
            const qsizetype start = pos;
            msec = digits(s, pos, 3);
            if (msec < 0)
                return false;
            // Scales a short fraction to milliseconds: for ".5" one digit was read, two rounds of
            // the loop follow, and 5 becomes 500.
            for (qsizetype k = pos - start; k < 3; ++k)
                msec *= 10;
        }
    }
    // The digit counts allow values such as 24:00 or 10:60; this refuses them before they are
    // turned into milliseconds.
    if (!QTime::isValid(h, mi, sec, msec))
        return false;
    ms = ((h * 60 + mi) * 60 + sec) * 1000LL + msec;
    return true;
}

// 'DD/MM/YYYY', 'DD/MM/YYYY HH:MM[:SS[.zzz]]', 'YYYY-MM-DD[( |T)HH:MM[:SS]]', 'HH:MM[:SS]'.
bool parseDateTimeText(QStringView text, ExprDateTime& out, DtKind* kind = nullptr)
{
    // The first number is read before its meaning is known, and the character after it decides:
    // ':' makes it an hour, '/' a day and '-' a year. So 01/02/2024 is 1 February, and 7:30 is
    // 27,000,000 ms on day 0.
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    const int a = digits(s, pos, 4);
    if (a < 0 || pos >= s.size()) {
        return false;
    }
    int y = 0, m = 0, d = 0;
    if (s[pos] == QLatin1Char(':')) {
        // parseTimePart expects to read the hour itself, so the position goes back to the start.
        pos = 0;
        qint64 ms;
        if (!parseTimePart(s, pos, ms) || pos != s.size())
            return false;
        out = ms;
        if (kind)
            *kind = DtKind::Time;
        return true;
    }
    if (s[pos] == QLatin1Char('/')) {
        d = a;
        ++pos;
        m = digits(s, pos, 2);
        if (m < 0 || pos >= s.size() || s[pos] != QLatin1Char('/'))
            return false;
        ++pos;
        // The year must have exactly four digits; "01/02/24" is refused instead of being taken for
        // the year 24.
        const qsizetype ys = pos;
        y = digits(s, pos, 4);
        if (y < 0 || pos - ys != 4)
            return false;
    } else if (s[pos] == QLatin1Char('-') && pos == 4) {
        y = a;
        ++pos;
        m = digits(s, pos, 2);
        if (m < 0 || pos >= s.size() || s[pos] != QLatin1Char('-'))
            return false;
        ++pos;
        d = digits(s, pos, 2);
        if (d < 0)
            return false;
    } else {
        return false;
    }
    // Refuses impossible dates such as 31/02/2024, and also the three or four digit days that the
    // first read lets through.
    if (!QDate::isValid(y, m, d))
        return false;
    qint64 ms = 0;
    bool hasTime = false;
    if (pos < s.size()) {
        if (s[pos] != QLatin1Char(' ') && s[pos] != QLatin1Char('T'))
            return false;
        // A run of blanks or T between date and time is skipped. After the separator a full time
        // is required, and text left over after it makes the whole value invalid.
        while (pos < s.size() && (s[pos] == QLatin1Char(' ') || s[pos] == QLatin1Char('T')))
            ++pos;
        if (!parseTimePart(s, pos, ms) || pos != s.size())
            return false;
        hasTime = true;
    }
    out = QDate(y, m, d).toJulianDay() * kExprMsecsPerDay + ms;
    // Reports what was written, so a literal without a time keeps printing and returning as a
    // date, even though its number equals midnight of that day.
    if (kind)
        *kind = hasTime ? DtKind::DateTime : DtKind::Date;
    return true;
}

// The return value says whether the text is one of the known words, and out carries the answer.
// Unlike VariantRowReader::getBool, an unknown word is not false: it is refused in a literal and
// null in a row.
bool parseBoolText(QStringView t, bool& out)
{
    t = t.trimmed();
    static const char* const yes[] = {"TRUE", "T", "S", "Y", "1", "SIM"};
    static const char* const no[] = {"FALSE", "F", "N", "0", "NAO", "NÃO"};
    for (const char* y : yes)
        if (t.compare(QString::fromUtf8(y), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
    for (const char* n : no)
        if (t.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
    return false;
}

QString dtToText(ExprDateTime v, DtKind k)
{
    switch (k) {
    case DtKind::Date:
        return exprToDate(v).toString(QStringLiteral("dd/MM/yyyy"));
    case DtKind::Time:
        return exprToTime(v).toString(QStringLiteral("HH:mm:ss"));
    case DtKind::DateTime:
        break;
    }
    return exprToDateTime(v).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString floatToText(double f)
{
    // Fifteen significant digits hide the binary residue of a double: 0.1 + 0.2 is written as 0.3.
    return QString::number(f, 'g', 15);
}

// --- conversions

struct StrToFloatNode final : Node {
    NodeP a;
    explicit StrToFloatNode(NodeP n) : a(std::move(n))
    {
        type = VT::Float;
        constant = a->constant;
    }
    bool getFloat(const RowReader& r, double& v) override
    {
        QStringView s;
        if (!a->getString(r, s))
            return false;
        // A text that is no number gives null for that row. A constant text is checked in coerce
        // instead, where it is a compile error.
        return parseNumber(s, v);
    }
};

struct StrToDTNode final : Node {
    NodeP a;
    explicit StrToDTNode(NodeP n) : a(std::move(n))
    {
        type = VT::DateTime;
        constant = a->constant;
    }
    bool getDT(const RowReader& r, ExprDateTime& v) override
    {
        QStringView s;
        if (!a->getString(r, s))
            return false;
        return parseDateTimeText(s, v);
    }
};

struct StrToBoolNode final : Node {
    NodeP a;
    explicit StrToBoolNode(NodeP n) : a(std::move(n))
    {
        type = VT::Bool;
        constant = a->constant;
    }
    Tri test(const RowReader& r) override
    {
        QStringView s;
        bool b;
        // A null text and a text that is no logical word both give unknown, so neither the
        // condition nor its NOT accepts the row.
        if (!a->getString(r, s) || !parseBoolText(s, b))
            return kUnknown;
        return b ? kTrue : kFalse;
    }
};

struct NumToBoolNode final : Node {
    NodeP a;
    explicit NumToBoolNode(NodeP n) : a(std::move(n))
    {
        type = VT::Bool;
        constant = a->constant;
    }
    Tri test(const RowReader& r) override
    {
        double v;
        if (!a->getFloat(r, v))
            return kUnknown;
        // Zero is false and other numbers are true, negative ones and fractions included.
        return v != 0 ? kTrue : kFalse;
    }
};

struct ToStringNode final : Node {
    NodeP a;
    // Holds the text that the returned view points to. The next evaluation of this node overwrites
    // it, so a caller that keeps a value must copy it.
    QString buf;
    explicit ToStringNode(NodeP n) : a(std::move(n))
    {
        type = VT::String;
        constant = a->constant;
    }
    bool getString(const RowReader& r, QStringView& v) override
    {
        switch (a->type) {
        case VT::Int: {
            qint64 i;
            if (!a->getInt(r, i))
                return false;
            buf = QString::number(i);
            break;
        }
        case VT::Float: {
            double f;
            if (!a->getFloat(r, f))
                return false;
            buf = floatToText(f);
            break;
        }
        case VT::Decimal: {
            Decimal d;
            if (!a->getDec(r, d))
                return false;
            // A point and no grouping, whatever the user's settings, with trailing zeros removed:
            // 12.50 becomes "12.5". The text of a number therefore does not depend on the field's
            // scale.
            buf = d.toText(QLatin1Char('.'), QChar(), true, false);
            break;
        }
        case VT::Bool: {
            const Tri t = a->test(r);
            if (t == kUnknown)
                return false;
            buf = t == kTrue ? QStringLiteral("True") : QStringLiteral("False");
            break;
        }
        case VT::DateTime: {
            ExprDateTime d;
            if (!a->getDT(r, d))
                return false;
            buf = dtToText(d, a->dtKind);
            break;
        }
        case VT::String:
            return a->getString(r, v);
        default:
            return false;
        }
        v = buf;
        return true;
    }
};

// Names for error messages; Float and Decimal share one because the difference means nothing to
// the person who wrote the expression.
QString typeName(VT t)
{
    switch (t) {
    case VT::Null:
        return QStringLiteral("nulo");
    case VT::Bool:
        return QStringLiteral("lógico");
    case VT::Int:
        return QStringLiteral("inteiro");
    case VT::Float:
        return QStringLiteral("número");
    case VT::Decimal:
        return QStringLiteral("número");
    case VT::String:
        return QStringLiteral("texto");
    case VT::DateTime:
        return QStringLiteral("data");
    case VT::Blob:
        return QStringLiteral("binário");
    }
    return QString();
}

// Converts n to type t; constant texts are read now and refused when they do not
// fit the type.
NodeP coerce(NodeP n, VT t, DtKind k = DtKind::DateTime)
{
    // The node returned need not have type t, so callers look at its type again. Int and Decimal
    // nodes come back unchanged for Float, Int nodes for Decimal, and the text '2.5' asked for as
    // Int becomes a Float constant.
    if (n->type == t)
        return n;
    if (n->type == VT::Null)
        return nullConst(t, k);
    if (n->type == VT::Blob)
        fail(QStringLiteral("campo binário só pode ser usado com IS NULL"));
    // A literal is converted here once, and a bad one stops the compilation. The same text in a
    // field would be converted on each row and read as null when it does not fit.
    if (n->type == VT::String && n->isConstNode()) {
        auto* c = static_cast<ConstNode*>(n.get());
        if (c->null)
            return nullConst(t, k);
        switch (t) {
        case VT::Decimal: {
            Decimal d;
            if (Decimal::parse(QStringView(c->s), d) != Decimal::Ok)
                fail(QStringLiteral("'%1' não é um número válido").arg(c->s));
            return decConst(d);
        }
        case VT::Int:
        case VT::Float: {
            double d;
            bool integral = false;
            if (!parseNumber(c->s, d, &integral))
                fail(QStringLiteral("'%1' não é um número válido").arg(c->s));
            // For an Int target '12' gives the integer 12, while '2.5' must not be cut to 2 and
            // becomes a Float. makeCompare and makeIn then switch the whole comparison to Float.
            if (t == VT::Int && integral)
                return intConst(qint64(d));
            return floatConst(d);
        }
        case VT::DateTime: {
            ExprDateTime v;
            DtKind kind;
            if (!parseDateTimeText(c->s, v, &kind))
                fail(QStringLiteral("'%1' não é uma data válida").arg(c->s));
            return dtConst(v, kind);
        }
        case VT::Bool: {
            bool b;
            if (!parseBoolText(c->s, b))
                fail(QStringLiteral("'%1' não é um valor lógico válido").arg(c->s));
            return boolConst(b ? kTrue : kFalse);
        }
        default:
            break;
        }
    }
    NodeP out;
    if (t == VT::Float && (n->type == VT::Int || n->type == VT::Decimal))
        return n; // every Int and Decimal node answers getFloat
    if (t == VT::Decimal && n->type == VT::Int)
        return n; // and every Int node getDec
    if (t == VT::Decimal && n->type == VT::Float && n->isConstNode()) {
        // a literal such as 0.1 is the decimal written, not its binary neighbour
        auto* c = static_cast<ConstNode*>(n.get());
        if (c->null)
            return nullConst(t, k);
        // The digits as written come first. A folded value such as -0.1 no longer has them, so it
        // goes through the shortest text of the double, which still gives -0.1.
        Decimal d;
        if (!c->numText.isEmpty() && Decimal::parse(QStringView(c->numText), d) == Decimal::Ok)
            return decConst(d);
        if (Decimal::tryFromDouble(c->f, d))
            return decConst(d);
        fail(QStringLiteral("número fora da capacidade decimal"));
    }
    if (t == VT::String)
        out = std::make_unique<ToStringNode>(std::move(n));
    else if (n->type == VT::String && (t == VT::Int || t == VT::Float))
        out = std::make_unique<StrToFloatNode>(std::move(n));
    else if (n->type == VT::String && t == VT::DateTime)
        out = std::make_unique<StrToDTNode>(std::move(n));
    else if (n->type == VT::String && t == VT::Bool)
        out = std::make_unique<StrToBoolNode>(std::move(n));
    else if ((n->type == VT::Int || n->type == VT::Float || n->type == VT::Decimal) && t == VT::Bool)
        out = std::make_unique<NumToBoolNode>(std::move(n));
    else
        fail(QStringLiteral("tipos incompatíveis (%1 e %2)").arg(typeName(n->type), typeName(t)));
    // When the operand is constant the conversion is carried out now: the number 5 wanted as text
    // becomes the constant "5" and costs nothing per row.
    return foldNode(std::move(out));
}

// --- comparisons

template <Op op, class T> inline bool cmpv(const T& a, const T& b)
{
    if constexpr (op == Op::Eq)
        return a == b;
    else if constexpr (op == Op::Ne)
        return a != b;
    else if constexpr (op == Op::Lt)
        return a < b;
    else if constexpr (op == Op::Gt)
        return a > b;
    else if constexpr (op == Op::Le)
        return a <= b;
    else
        return a >= b;
}

// Turns a three-way result into the operator's answer by comparing it with 0: for Lt, a negative
// result means the left text sorts first.
template <Op op> inline bool cmpc(int c)
{
    return cmpv<op>(c, 0);
}

inline Tri tri(bool b)
{
    return b ? kTrue : kFalse;
}

// Each of these structs pairs a value type with the ways to read it from a node or straight from a
// field. The comparison templates take one as a parameter, so a type is supported by supplying its
// readers.
struct GInt {
    using T = qint64;
    static bool node(Node* n, const RowReader& r, T& v) { return n->getInt(r, v); }
    static bool field(int f, const RowReader& r, T& v) { return r.getInt(f, v); }
};
struct GFloat {
    using T = double;
    static bool node(Node* n, const RowReader& r, T& v) { return n->getFloat(r, v); }
    static bool field(int f, const RowReader& r, T& v) { return r.getFloat(f, v); }
};
struct GDec {
    using T = Decimal;
    static bool node(Node* n, const RowReader& r, T& v) { return n->getDec(r, v); }
    static bool field(int f, const RowReader& r, T& v) { return r.getDecimal(f, v); }
};
// For an integer field against a fractional constant: QTY > 2.5 must not round the constant. It
// has no node reader because the parser uses it with CmpFieldConst alone; node pairs use GFloat,
// where Int nodes widen themselves.
struct GIntAsFloat {
    using T = double;
    static bool field(int f, const RowReader& r, T& v)
    {
        qint64 i;
        if (!r.getInt(f, i))
            return false;
        v = double(i);
        return true;
    }
};
struct GDT {
    using T = ExprDateTime;
    static bool node(Node* n, const RowReader& r, T& v) { return n->getDT(r, v); }
    static bool field(int f, const RowReader& r, T& v) { return r.getDateTime(f, v); }
};

// The general comparison of two subtrees. A null on either side makes it unknown. The constructor
// leaves `constant` false; makeCompare sets it once it knows both operands.
template <class G, Op op> struct CmpNodes final : Node {
    NodeP a, b;
    CmpNodes(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) { type = VT::Bool; }
    Tri test(const RowReader& r) override
    {
        typename G::T x, y;
        if (!G::node(a.get(), r, x) || !G::node(b.get(), r, y))
            return kUnknown;
        return tri(cmpv<op>(x, y));
    }
};

// One bit per row in 64-bit words, set for null: row 70 is bit 6 of word 1.
inline bool nullAt(const ExprColumn& col, uint32_t r)
{
    return (col.nulls[r >> 6] >> (r & 63)) & 1u;
}

// Keeps the rows of in[0..n) whose cell is not null and passes `keep`.
template <class F> size_t keepRows(const ExprColumn& col, const uint32_t* in, size_t n, uint32_t* out, F keep)
{
    // Writes the row first and then advances only if it passed, which avoids a branch per row.
    // With rows 3, 5, 8 and 5 failing, the 5 is written in the second place and then overwritten
    // by 8. Since k never passes i, in and out may be the same array, but out needs room for n
    // entries.
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = in[i];
        out[k] = r;
        // The null test comes first and short-circuits, so the cell of a null row is not
        // interpreted.
        k += !nullAt(col, r) && keep(col.cells[r]);
    }
    return k;
}

inline double powerOfTen(int n)
{
    // Counted in 64-bit integers, so n may go up to 18; the result is the divisor that turns a
    // scaled mantissa into its value.
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return double(p);
}

// The fast path for a plain field against a constant, by row or by column. The index is kept in f
// and not in Node::field, because a node with `field` set is taken for the field's value, and this
// one is a condition about it.
template <class G, Op op> struct CmpFieldConst final : Node {
    int f;
    typename G::T c;
    CmpFieldConst(int fieldIndex, typename G::T value) : f(fieldIndex), c(value) { type = VT::Bool; }
    Tri test(const RowReader& r) override
    {
        typename G::T x;
        if (!G::field(f, r, x))
            return kUnknown;
        return tri(cmpv<op>(x, c));
    }
    // A non-negative answer marks the node as one that columnConditions may collect for a column
    // scan.
    int columnField() const override { return f; }
    // Each cell read as the row readers read it (Int, Float, Decimal, DateTime).
    bool filterColumn(const ExprColumn& col, const uint32_t* in, size_t n, uint32_t* out, size_t& kept) const override
    {
        using K = ExprColumn::Kind;
        const typename G::T v = c;
        if constexpr (std::is_same_v<G, GInt>) {
            // Answers false before writing anything when the column is of another kind.
            // filterColumns relies on this when it tries each condition with zero rows.
            if (col.kind != K::Int)
                return false;
            kept = keepRows(col, in, n, out, [v](quint64 x) { return cmpv<op>(qint64(x), v); });
            return true;
        } else if constexpr (std::is_same_v<G, GFloat>) {
            if (col.kind == K::Float) {
                kept = keepRows(col, in, n, out, [v](quint64 x) {
                    double d;
                    // The cell holds the bit pattern of a double; copying the bytes reinterprets
                    // them without breaking the aliasing rules.
                    std::memcpy(&d, &x, 8);
                    return cmpv<op>(d, v);
                });
            } else if (col.kind == K::Int) {
                kept = keepRows(col, in, n, out, [v](quint64 x) { return cmpv<op>(double(qint64(x)), v); });
            } else if (col.kind == K::Scaled) {
                // A scaled cell is a whole mantissa: at scale 2 the divisor is 100 and the cell
                // 1250 is compared as 12.5.
                const double p = powerOfTen(col.scale);
                kept = keepRows(col, in, n, out, [v, p](quint64 x) { return cmpv<op>(double(qint64(x)) / p, v); });
            } else {
                return false;
            }
            return true;
        } else if constexpr (std::is_same_v<G, GIntAsFloat>) {
            if (col.kind != K::Int)
                return false;
            kept = keepRows(col, in, n, out, [v](quint64 x) { return cmpv<op>(double(qint64(x)), v); });
            return true;
        } else if constexpr (std::is_same_v<G, GDec>) {
            if (col.kind == K::Scaled) {
                // The constant at the column's scale, when it is exactly that: whole mantissas compare.
                if (v.scale() <= col.scale) {
                    // For the constant 1.5 and a column of scale 2, the mantissa 15 is multiplied
                    // by 10 once and becomes 150, which is compared directly with the cells. If a
                    // multiplication overflows, the shortcut is dropped for the comparison by
                    // value below.
                    qint64 m = v.mantissa();
                    bool exact = true;
                    for (int i = v.scale(); i < col.scale && exact; ++i)
                        exact = !__builtin_mul_overflow(m, qint64(10), &m);
                    if (exact) {
                        kept = keepRows(col, in, n, out, [m](quint64 x) { return cmpv<op>(qint64(x), m); });
                        return true;
                    }
                }
                // Reached when the constant has more decimals than the column, or does not fit 64
                // bits at its scale. A constant of 1.505 against two decimals must not be rounded,
                // so each cell becomes a Decimal and compares by value.
                const int scale = col.scale;
                kept = keepRows(
                    col, in, n, out, [v, scale](quint64 x) { return cmpv<op>(Decimal(qint64(x), scale), v); });
                return true;
            }
            if (col.kind == K::Int) {
                kept = keepRows(col, in, n, out, [v](quint64 x) { return cmpv<op>(Decimal::fromInt(qint64(x)), v); });
                return true;
            }
            return false;
        } else if constexpr (std::is_same_v<G, GDT>) {
            // Date cells hold day numbers, while the constant is in milliseconds; multiplying the
            // cell brings both to the same unit. A date then equals a date-time constant only at
            // midnight.
            if (col.kind == K::Date)
                kept = keepRows(col, in, n, out, [v](quint64 x) { return cmpv<op>(qint64(x) * kExprMsecsPerDay, v); });
            else if (col.kind == K::DateTime)
                kept = keepRows(col, in, n, out, [v](quint64 x) { return cmpv<op>(qint64(x), v); });
            else
                return false;
            return true;
        } else {
            (void)v;
            return false;
        }
    }
};

// Compares two text subtrees. Equality uses equalText, which can settle on the lengths, and the
// ordering operators need the full comparison. The trim flag applies to both sides, so 'AB' equals
// a padded 'AB   '.
template <Op op> struct CmpStrNodes final : Node {
    NodeP a, b;
    Qt::CaseSensitivity cs;
    bool trim;
    CmpStrNodes(NodeP x, NodeP y, Qt::CaseSensitivity c, bool t) : a(std::move(x)), b(std::move(y)), cs(c), trim(t)
    {
        type = VT::Bool;
    }
    Tri test(const RowReader& r) override
    {
        QStringView x, y;
        if (!a->getString(r, x) || !b->getString(r, y))
            return kUnknown;
        if constexpr (op == Op::Eq)
            return tri(equalText(x, y, cs, trim));
        else if constexpr (op == Op::Ne)
            return tri(!equalText(x, y, cs, trim));
        else
            return tri(cmpc<op>(compareText(x, y, cs, trim)));
    }
};

// The text counterpart of CmpFieldConst. It owns its copy of the constant, so the literal's node
// need not survive parsing.
template <Op op> struct CmpStrFieldConst final : Node {
    int f;
    QString c;
    Qt::CaseSensitivity cs;
    bool trim;
    CmpStrFieldConst(int fieldIndex, QString value, Qt::CaseSensitivity s, bool t)
        : f(fieldIndex), c(std::move(value)), cs(s), trim(t)
    {
        type = VT::Bool;
    }
    Tri test(const RowReader& r) override
    {
        QStringView x;
        if (!r.getString(f, x))
            return kUnknown;
        return tri(holds(x));
    }
    // Shared by the row path and the column path, so both apply the same case and padding rules.
    bool holds(QStringView x) const
    {
        if constexpr (op == Op::Eq)
            return equalText(x, c, cs, trim);
        else if constexpr (op == Op::Ne)
            return !equalText(x, c, cs, trim);
        else
            return cmpc<op>(compareText(x, c, cs, trim));
    }
    int columnField() const override { return f; }
    bool filterColumn(const ExprColumn& col, const uint32_t* in, size_t n, uint32_t* out, size_t& kept) const override
    {
        if (col.kind != ExprColumn::Kind::Text)
            return false;
        // A cell packs a position and a length: the low 32 bits are the offset into texts and the
        // high 32 bits the number of characters. Offset 10 with length 3 denotes characters 10 to
        // 12.
        const char16_t* texts = col.texts;
        kept = keepRows(col, in, n, out,
            [this, texts](quint64 x) { return holds(QStringView(texts + uint32_t(x), qsizetype(x >> 32))); });
        return true;
    }
};

// X = 'AB*': X begins with AB.
struct PrefixNode final : Node {
    // The subtree may be any text expression, not just a field, and the prefix comes without its
    // asterisk. With negate set a null text is still unknown, so X <> 'AB*' does not accept rows
    // where X is null.
    NodeP a;
    QString prefix;
    Qt::CaseSensitivity cs;
    bool negate;
    PrefixNode(NodeP x, QString p, Qt::CaseSensitivity c, bool neg)
        : a(std::move(x)), prefix(std::move(p)), cs(c), negate(neg)
    {
        type = VT::Bool;
    }
    Tri test(const RowReader& r) override
    {
        QStringView x;
        if (!a->getString(r, x))
            return kUnknown;
        return tri(x.startsWith(prefix, cs) != negate);
    }
};

template <Op op> struct CmpBool final : Node {
    NodeP a, b;
    CmpBool(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) { type = VT::Bool; }
    Tri test(const RowReader& r) override
    {
        // Unknown operands must leave before the numeric comparison, since kUnknown is 2 and would
        // otherwise count as greater than true.
        const Tri x = a->test(r);
        if (x == kUnknown)
            return kUnknown;
        const Tri y = b->test(r);
        if (y == kUnknown)
            return kUnknown;
        return tri(cmpv<op>(int(x), int(y)));
    }
};

// Turns the operator known at run time into a template argument, so the choice is made once while
// compiling the expression and not on each row. Forwarding is sound because a single case runs and
// the arguments are moved once.
template <template <Op> class C, class... A> NodeP makeByOp(Op op, A&&... args)
{
    switch (op) {
    case Op::Eq:
        return std::make_unique<C<Op::Eq>>(std::forward<A>(args)...);
    case Op::Ne:
        return std::make_unique<C<Op::Ne>>(std::forward<A>(args)...);
    case Op::Lt:
        return std::make_unique<C<Op::Lt>>(std::forward<A>(args)...);
    case Op::Gt:
        return std::make_unique<C<Op::Gt>>(std::forward<A>(args)...);
    case Op::Le:
        return std::make_unique<C<Op::Le>>(std::forward<A>(args)...);
    case Op::Ge:
        return std::make_unique<C<Op::Ge>>(std::forward<A>(args)...);
    }
    return nullptr;
}

// makeByOp wants a template over the operator alone; these two wrappers fix the value type G and
// expose the remaining one as C.
template <class G> struct NodesOf {
    template <Op op> using C = CmpNodes<G, op>;
};
template <class G> struct FieldConstOf {
    template <Op op> using C = CmpFieldConst<G, op>;
};

// The operator for swapped operands, not its negation: 5 < X becomes X > 5. Equality and
// inequality are symmetrical and stay as they are.
Op mirror(Op op)
{
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Gt:
        return Op::Lt;
    case Op::Le:
        return Op::Ge;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

// --- logic

struct NotNode final : Node {
    NodeP a;
    explicit NotNode(NodeP n) : a(std::move(n))
    {
        type = VT::Bool;
        constant = a->constant;
    }
    Tri test(const RowReader& r) override
    {
        const Tri t = a->test(r);
        // Unknown stays unknown. That is why NOT (A = 1) does not accept a row where A is null.
        return t == kUnknown ? kUnknown : (t == kTrue ? kFalse : kTrue);
    }
};

struct AndNode final : Node {
    std::vector<NodeP> items;
    AndNode() { type = VT::Bool; }
    // One false settles the result, but an unknown does not, because a later operand may still be
    // false. Operands after a false one are not evaluated, so an error they would raise does not
    // occur.
    Tri test(const RowReader& r) override
    {
        Tri res = kTrue;
        for (const NodeP& n : items) {
            const Tri t = n->test(r);
            if (t == kFalse)
                return kFalse;
            if (t == kUnknown)
                res = kUnknown;
        }
        return res;
    }
};

struct OrNode final : Node {
    std::vector<NodeP> items;
    OrNode() { type = VT::Bool; }
    // The mirror of AndNode: one true settles the result, and an unknown is remembered in case no
    // operand is true.
    Tri test(const RowReader& r) override
    {
        Tri res = kFalse;
        for (const NodeP& n : items) {
            const Tri t = n->test(r);
            if (t == kTrue)
                return kTrue;
            if (t == kUnknown)
                res = kUnknown;
        }
        return res;
    }
};

struct IsNullNode final : Node {
    NodeP a;
    bool negate;
    IsNullNode(NodeP n, bool neg) : a(std::move(n)), negate(neg)
    {
        type = VT::Bool;
        constant = a->constant;
    }
    // Gives true or false and never unknown, which makes it the way to accept rows with null in a
    // filter.
    Tri test(const RowReader& r) override { return tri(nodeIsNull(a.get(), r) != negate); }
};

// --- LIKE

struct LikeMatcher {
    enum Kind { Exact, Prefix, Suffix, Contains, General };
    // The simple kinds replace the wildcard loop with one call of the text class; `lit` holds the
    // pattern without its percent signs for them.
    Kind kind = General;
    QString lit; // the literal part for the simple kinds
    QString pattern; // the whole pattern for General
    Qt::CaseSensitivity cs = Qt::CaseSensitive;

    void compile(const QString& p, Qt::CaseSensitivity c)
    {
        cs = c;
        pattern = p;
        const bool hasUnderscore = p.contains(QLatin1Char('_'));
        const qsizetype pc = p.count(QLatin1Char('%'));
        // 'AB%' becomes Prefix, '%AB' Suffix and '%AB%' Contains, while 'A%B' and patterns with an
        // underscore stay General. There is no escape character, so a percent sign or underscore
        // in the pattern is a wildcard.
        if (!hasUnderscore) {
            if (pc == 0) {
                kind = Exact;
                lit = p;
                return;
            }
            const bool lead = p.startsWith(QLatin1Char('%'));
            // The length check keeps '%' alone from counting as both leading and trailing. It is
            // then a Suffix with nothing after the sign, which each text satisfies.
            const bool trail = p.endsWith(QLatin1Char('%')) && p.size() > 1;
            if (pc == 1 && trail) {
                kind = Prefix;
                lit = p.left(p.size() - 1);
                return;
            }
            if (pc == 1 && lead) {
                kind = Suffix;
                lit = p.mid(1);
                return;
            }
            if (pc == 2 && lead && trail) {
                kind = Contains;
                lit = p.mid(1, p.size() - 2);
                return;
            }
        }
        kind = General;
    }

    static bool eqChar(QChar a, QChar b, Qt::CaseSensitivity cs)
    {
        return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
    }

    bool matchGeneral(QStringView s) const
    {
        const QStringView p(pattern);
        // starP is the pattern position after the last '%' and starS the text position where its
        // match was last tried. Going back to the last '%' is enough, since an earlier one could
        // not help where that one fails.
        qsizetype si = 0, pi = 0, starP = -1, starS = 0;
        while (si < s.size()) {
            if (pi < p.size() && p[pi] == QLatin1Char('%')) {
                starP = ++pi;
                starS = si;
            } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || eqChar(p[pi], s[si], cs))) {
                ++pi;
                ++si;
            } else if (starP >= 0) {
                // Gives the last '%' one more character and tries again. For 'a%b' on "abcb" the
                // first b matches too early, so the search returns, lets '%' swallow "b" and then
                // "bc", and matches the final b.
                pi = starP;
                si = ++starS;
            } else {
                return false;
            }
        }
        // The text is used up; trailing percent signs match nothing, and other characters left in
        // the pattern mean failure.
        while (pi < p.size() && p[pi] == QLatin1Char('%'))
            ++pi;
        return pi == p.size();
    }

    bool match(QStringView s) const
    {
        switch (kind) {
        case Exact:
            // The length test settles most mismatches before the characters are compared.
            return s.size() == lit.size() && s.compare(lit, cs) == 0;
        case Prefix:
            return s.startsWith(lit, cs);
        case Suffix:
            return s.endsWith(lit, cs);
        case Contains:
            return s.contains(lit, cs);
        case General:
            break;
        }
        return matchGeneral(s);
    }
};

struct LikeNode final : Node {
    NodeP a, pat;
    LikeMatcher m;
    bool constPattern = false;
    Qt::CaseSensitivity cs;
    bool trim;
    LikeNode(NodeP x, NodeP p, Qt::CaseSensitivity c, bool t) : a(std::move(x)), pat(std::move(p)), cs(c), trim(t)
    {
        type = VT::Bool;
        constant = a->constant && pat->constant;
        // A constant pattern is analysed once here. When it is null nothing is compiled,
        // constPattern stays false and test finds the null itself, giving unknown.
        if (pat->isConstNode()) {
            QStringView pv;
            NullReader nr;
            if (pat->getString(nr, pv)) {
                m.compile(pv.toString(), cs);
                constPattern = true;
            }
        }
    }
    Tri test(const RowReader& r) override
    {
        QStringView x;
        if (!a->getString(r, x))
            return kUnknown;
        // Only the tested text loses its padding; the pattern is used as written. Without this,
        // '%B' would not match a padded "AB   ".
        if (trim)
            x = trimRight(x);
        if (!constPattern) {
            QStringView pv;
            if (!pat->getString(r, pv))
                return kUnknown;
            // A pattern that comes from the row can change with it, so it is analysed again on
            // each evaluation.
            LikeMatcher dyn;
            dyn.compile(pv.toString(), cs);
            return tri(dyn.match(x));
        }
        return tri(m.match(x));
    }
};

// --- IN

struct InNode final : Node {
    NodeP a;
    std::vector<NodeP> items;
    // The type in which the tested value and the items are compared; makeIn settles it and
    // converts the operands beforehand.
    VT cat;
    Qt::CaseSensitivity cs;
    bool trim;
    InNode(NodeP x, std::vector<NodeP> list, VT c, Qt::CaseSensitivity s, bool t)
        : a(std::move(x)), items(std::move(list)), cat(c), cs(s), trim(t)
    {
        type = VT::Bool;
        constant = a->constant;
        for (const NodeP& n : items)
            constant = constant && n->constant;
    }
    // A match answers true at once, even after a null item. Without a match a null item makes the
    // result unknown: 5 IN (1, NULL) is unknown, and so is 5 NOT IN (1, NULL), which accepts no
    // row.
    template <class G> Tri scan(const RowReader& r)
    {
        typename G::T x, y;
        if (!G::node(a.get(), r, x))
            return kUnknown;
        Tri res = kFalse;
        for (const NodeP& n : items) {
            if (!G::node(n.get(), r, y)) {
                res = kUnknown;
                continue;
            }
            if (x == y)
                return kTrue;
        }
        return res;
    }
    Tri test(const RowReader& r) override
    {
        switch (cat) {
        case VT::Int:
            return scan<GInt>(r);
        case VT::Float:
            return scan<GFloat>(r);
        case VT::Decimal:
            return scan<GDec>(r);
        case VT::DateTime:
            return scan<GDT>(r);
        case VT::String: {
            QStringView x, y;
            if (!a->getString(r, x))
                return kUnknown;
            Tri res = kFalse;
            for (const NodeP& n : items) {
                if (!n->getString(r, y)) {
                    res = kUnknown;
                    continue;
                }
                // The padding flag comes from the tested field, and equalText then strips both
                // sides.
                if (equalText(x, y, cs, trim))
                    return kTrue;
            }
            return res;
        }
        case VT::Bool: {
            const Tri x = a->test(r);
            if (x == kUnknown)
                return kUnknown;
            Tri res = kFalse;
            for (const NodeP& n : items) {
                const Tri y = n->test(r);
                if (y == kUnknown) {
                    res = kUnknown;
                    continue;
                }
                if (x == y)
                    return kTrue;
            }
            return res;
        }
        default:
            return kUnknown;
        }
    }
};

// --- arithmetic

enum class Arith : quint8 { Add, Sub, Mul, Div };

// Integer arithmetic that raises on overflow. Division does not arrive here: makeArith sends 7 / 2
// to ArithFloat, which gives 3.5.
struct ArithInt final : Node {
    NodeP a, b;
    Arith op;
    ArithInt(NodeP x, NodeP y, Arith o) : a(std::move(x)), b(std::move(y)), op(o)
    {
        type = VT::Int;
        constant = a->constant && b->constant;
    }
    bool getInt(const RowReader& r, qint64& v) override
    {
        qint64 x, y;
        if (!a->getInt(r, x) || !b->getInt(r, y))
            return false;
        bool over;
        switch (op) {
        case Arith::Add:
            over = __builtin_add_overflow(x, y, &v);
            break;
        case Arith::Sub:
            over = __builtin_sub_overflow(x, y, &v);
            break;
        // Stands for Mul, the one operation left after the two cases above.
        default:
            over = __builtin_mul_overflow(x, y, &v);
            break;
        }
        if (over)
            intOverflow();
        return true;
    }
};

// Exact decimal arithmetic: sums and differences at the larger scale, products at
// the sum of the scales (fewer when the digits would not fit), quotients with six
// decimals more than the operands (rounded half away from zero).
struct ArithDec final : Node {
    NodeP a, b;
    Arith op;
    ArithDec(NodeP x, NodeP y, Arith o) : a(std::move(x)), b(std::move(y)), op(o)
    {
        type = VT::Decimal;
        constant = a->constant && b->constant;
    }
    // Tries the largest scale first and gives up one decimal per overflow, down to low; if even
    // that does not fit, the error goes on to the caller. With two operands of scale 10 the start
    // is 18, not 20, and the floor is 10. Only EDecimalOverflow is caught, so other errors leave
    // at once.
    static Decimal atBestScale(int high, int low, const std::function<Decimal(int)>& f)
    {
        if (high > Decimal::kMaxScale)
            high = Decimal::kMaxScale;
        for (int s = high;; --s) {
            try {
                return f(s);
            } catch (const EDecimalOverflow&) {
                if (s <= low)
                    throw;
            }
        }
    }
    bool getDec(const RowReader& r, Decimal& v) override
    {
        Decimal x, y;
        if (!a->getDec(r, x) || !b->getDec(r, y))
            return false;
        const int big = std::max(x.scale(), y.scale());
        switch (op) {
        case Arith::Add:
            v = x + y;
            break;
        case Arith::Sub:
            v = x - y;
            break;
        case Arith::Mul:
            // 1.25 * 0.5 starts at scale 3 and gives 0.625 with nothing rounded. Rounding sets in
            // only when decimals have to be given up.
            v = atBestScale(x.scale() + y.scale(), big, [&](int s) { return x.multiply(y, s, kExprRounding); });
            break;
        case Arith::Div:
            // A division by zero is null and not an error, so one bad row does not stop a filter;
            // Decimal::divide itself would raise.
            if (y.isZero())
                return false;
            // 10.00 / 3 starts at eight decimals and gives 3.33333333.
            v = atBestScale(big + 6, big, [&](int s) { return x.divide(y, s, kExprRounding); });
            break;
        }
        return true;
    }
};

struct ArithFloat final : Node {
    NodeP a, b;
    Arith op;
    ArithFloat(NodeP x, NodeP y, Arith o) : a(std::move(x)), b(std::move(y)), op(o)
    {
        type = VT::Float;
        constant = a->constant && b->constant;
    }
    bool getFloat(const RowReader& r, double& v) override
    {
        double x, y;
        if (!a->getFloat(r, x) || !b->getFloat(r, y))
            return false;
        switch (op) {
        case Arith::Add:
            v = x + y;
            break;
        case Arith::Sub:
            v = x - y;
            break;
        case Arith::Mul:
            v = x * y;
            break;
        case Arith::Div:
            // The same rule as for decimals: dividing by zero gives null rather than an infinity.
            if (y == 0)
                return false;
            v = x / y;
            break;
        }
        return true;
    }
};

struct NegNode final : Node {
    NodeP a;
    explicit NegNode(NodeP n) : a(std::move(n))
    {
        // The sign keeps the operand's type, so a negated integer still counts as exact in decimal
        // arithmetic and as whole days in date arithmetic.
        type = a->type;
        constant = a->constant;
    }
    bool getInt(const RowReader& r, qint64& v) override
    {
        if (!a->getInt(r, v))
            return false;
        // The smallest 64-bit integer has no positive counterpart, so negating it would overflow.
        if (v == std::numeric_limits<qint64>::min())
            intOverflow();
        v = -v;
        return true;
    }
    bool getFloat(const RowReader& r, double& v) override
    {
        if (!a->getFloat(r, v))
            return false;
        v = -v;
        return true;
    }
    bool getDec(const RowReader& r, Decimal& v) override
    {
        if (!a->getDec(r, v))
            return false;
        v = -v;
        return true;
    }
};

struct ConcatNode final : Node {
    NodeP a, b;
    QString buf;
    ConcatNode(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y))
    {
        type = VT::String;
        constant = a->constant && b->constant;
    }
    bool getString(const RowReader& r, QStringView& v) override
    {
        QStringView x, y;
        // A null operand makes the whole text null; it is not treated as an empty text.
        if (!a->getString(r, x) || !b->getString(r, y))
            return false;
        // The buffer belongs to this node alone, so it can be rewritten while x and y still point
        // into the operands' own buffers or the row.
        buf.resize(0);
        buf.reserve(x.size() + y.size());
        buf.append(x);
        buf.append(y);
        v = buf;
        return true;
    }
};

// date + days, date - days
struct DateShift final : Node {
    NodeP a, days;
    bool subtract;
    DateShift(NodeP d, NodeP n, bool sub, DtKind k) : a(std::move(d)), days(std::move(n)), subtract(sub)
    {
        type = VT::DateTime;
        dtKind = k;
        constant = a->constant && days->constant;
    }
    bool getDT(const RowReader& r, ExprDateTime& v) override
    {
        ExprDateTime d;
        double n;
        if (!a->getDT(r, d) || !days->getFloat(r, n))
            return false;
        // Any shift beyond the span of the calendar misses it; bounding the days
        // first keeps the milliseconds well inside 64 bits.
        constexpr double kSpan = double(kLastJulianDay - kFirstJulianDay + 1);
        // The span is 3652059 days. The test is written as a negated <= so that NaN, for which
        // comparisons are false, is refused as well.
        if (!(std::fabs(n) <= kSpan))
            dateOverflow();
        // Fractions of a day become milliseconds: 0.5 is twelve hours. Rounding absorbs the small
        // binary error of values such as 0.1.
        const qint64 delta = qint64(std::llround(n * double(kExprMsecsPerDay)));
        if (subtract ? __builtin_sub_overflow(d, delta, &v) : __builtin_add_overflow(d, delta, &v))
            dateOverflow();
        // A time of day (no date) only moves its clock.
        const qint64 day = dayOf(v);
        // The range check looks at the day before the shift. A value on day 0 is a lone time,
        // which may go negative or past midnight, and msOf later brings it back to a clock time.
        if (dayOf(d) != 0 && (day < kFirstJulianDay || day > kLastJulianDay))
            dateOverflow();
        return true;
    }
};

// date - date: days (with fractions)
struct DateDiff final : Node {
    NodeP a, b;
    DateDiff(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y))
    {
        type = VT::Float;
        constant = a->constant && b->constant;
    }
    bool getFloat(const RowReader& r, double& v) override
    {
        ExprDateTime x, y;
        if (!a->getDT(r, x) || !b->getDT(r, y))
            return false;
        qint64 ms;
        if (__builtin_sub_overflow(x, y, &ms))
            intOverflow();
        // Keeps the part of the day as a fraction: noon less 06:00 on the same date is 0.25. The
        // sign follows the order of the operands.
        v = double(ms) / double(kExprMsecsPerDay);
        return true;
    }
};

// --- functions

enum class TextFn : quint8 { Upper, Lower, Trim, TrimLeft, TrimRight };

struct TextFnNode final : Node {
    NodeP a;
    TextFn fn;
    QString buf;
    TextFnNode(NodeP n, TextFn f) : a(std::move(n)), fn(f)
    {
        type = VT::String;
        constant = a->constant;
        // Changing case leaves the blanks at the end, so the result still compares as padded text.
        // The trimming functions do not pass the flag on.
        fixedChar = a->fixedChar && (f == TextFn::Upper || f == TextFn::Lower);
    }
    bool getString(const RowReader& r, QStringView& v) override
    {
        QStringView x;
        if (!a->getString(r, x))
            return false;
        switch (fn) {
        case TextFn::Upper:
        case TextFn::Lower: {
            // One character is written for each one read, so the result has the length of the
            // input and the buffer can be sized beforehand.
            buf.resize(x.size());
            QChar* out = buf.data();
            const bool up = fn == TextFn::Upper;
            for (qsizetype i = 0; i < x.size(); ++i)
                out[i] = up ? x[i].toUpper() : x[i].toLower();
            v = buf;
            return true;
        }
        case TextFn::Trim:
            // The trimming functions return a narrower view of the operand's text and copy
            // nothing, so the result lives as long as the operand's view.
            v = x.trimmed();
            return true;
        case TextFn::TrimLeft: {
            qsizetype i = 0;
            while (i < x.size() && x[i].isSpace())
                ++i;
            v = x.mid(i);
            return true;
        }
        case TextFn::TrimRight: {
            qsizetype n = x.size();
            while (n > 0 && x[n - 1].isSpace())
                --n;
            v = x.left(n);
            return true;
        }
        }
        return false;
    }
};

// len is null when the third argument was left out; the text then runs to its end.
struct SubstringNode final : Node {
    NodeP a, start, len;
    SubstringNode(NodeP s, NodeP st, NodeP l) : a(std::move(s)), start(std::move(st)), len(std::move(l))
    {
        type = VT::String;
        constant = a->constant && start->constant && (!len || len->constant);
    }
    bool getString(const RowReader& r, QStringView& v) override
    {
        QStringView x;
        double st;
        if (!a->getString(r, x) || !start->getFloat(r, st))
            return false;
        // Positions count from 1, and fractions are cut off: SUBSTRING('ABCDE', 2, 3) has from = 1
        // and gives 'BCD'.
        qint64 from = qint64(st) - 1;
        qint64 count = x.size();
        if (len) {
            double l;
            if (!len->getFloat(r, l))
                return false;
            count = qint64(l);
        }
        if (from < 0) {
            // A start before the text uses up part of the count: SUBSTRING('ABCDE', 0, 3) has from
            // = -1, so the count drops to 2 and the result is 'AB'.
            count += from;
            from = 0;
        }
        if (count <= 0 || from >= x.size()) {
            // A start past the end or a count of nothing gives an empty text and not null.
            v = QStringView(u"");
            return true;
        }
        // The count is limited to what remains, so a length longer than the text is accepted.
        v = x.mid(from, std::min<qint64>(count, x.size() - from));
        return true;
    }
};

enum class DatePart : quint8 { Year, Month, Day, Hour, Minute, Second };

struct DatePartNode final : Node {
    NodeP a;
    DatePart part;
    DatePartNode(NodeP n, DatePart p) : a(std::move(n)), part(p)
    {
        type = VT::Int;
        constant = a->constant;
    }
    bool getInt(const RowReader& r, qint64& v) override
    {
        ExprDateTime d;
        if (!a->getDT(r, d))
            return false;
        switch (part) {
        case DatePart::Year:
        case DatePart::Month:
        case DatePart::Day: {
            const qint64 day = dayOf(d);
            // A lone time has no date, so its year, month and day are null. Hour, minute and
            // second of a lone date are 0, as it stands at midnight.
            if (day == 0)
                return false;
            const QDate date = QDate::fromJulianDay(day);
            v = part == DatePart::Year ? date.year() : part == DatePart::Month ? date.month() : date.day();
            return true;
        }
        case DatePart::Hour:
            // Taken from the milliseconds within the day. For 07:30 that is 27,000,000: divided by
            // 3600000 it gives hour 7, and divided by 60000 it gives 450, whose remainder by 60 is
            // minute 30.
            v = msOf(d) / 3600000;
            return true;
        case DatePart::Minute:
            v = (msOf(d) / 60000) % 60;
            return true;
        case DatePart::Second:
            v = (msOf(d) / 1000) % 60;
            return true;
        }
        return false;
    }
};

// `constant` stays false on purpose of meaning: the clock is asked at evaluation, so a filter
// compiled yesterday still compares with today. Folding it would freeze the moment of compilation.
struct NowNode final : Node {
    std::function<QDateTime()> now;
    bool dateOnly;
    NowNode(std::function<QDateTime()> n, bool d) : now(std::move(n)), dateOnly(d)
    {
        type = VT::DateTime;
        dtKind = d ? DtKind::Date : DtKind::DateTime;
    }
    bool getDT(const RowReader&, ExprDateTime& v) override
    {
        // The options may supply a clock; without one the program's own clock is used.
        const QDateTime t = now ? now() : qv::sys::Clock::now();
        v = dateOnly ? exprDateTime(t.date()) : exprDateTime(t);
        return true;
    }
};

struct DateOfNode final : Node {
    NodeP a;
    bool timePart;
    DateOfNode(NodeP n, bool t) : a(std::move(n)), timePart(t)
    {
        type = VT::DateTime;
        dtKind = t ? DtKind::Time : DtKind::Date;
        constant = a->constant;
    }
    bool getDT(const RowReader& r, ExprDateTime& v) override
    {
        ExprDateTime d;
        if (!a->getDT(r, d))
            return false;
        // The time part lands on day 0 like other lone times, and the date part is the same day at
        // midnight.
        v = timePart ? msOf(d) : dayOf(d) * kExprMsecsPerDay;
        return true;
    }
};

// --- aggregates

enum class AggFn : quint8 { Sum, Count, CountStar, Min, Max, Avg };

// Accumulator and value in one node: accumulate feeds it rows, and the getters then ignore their
// reader and answer from the totals. `constant` stays false, so an aggregate over constants is not
// folded before the rows have been counted.
struct AggNode final : Node {
    AggFn fn;
    NodeP arg; // null for COUNT(*)
    qint64 count = 0;
    qint64 isum = 0;
    double fsum = 0;
    Decimal dsum;
    // Tells "no value yet" from a total or best value of 0; SUM, AVG, MIN and MAX are null while
    // it is false.
    bool has = false;
    // Also holds the best Boolean, as 1 for true and 0 for false.
    qint64 bestI = 0;
    double bestF = 0;
    Decimal bestD;
    ExprDateTime bestDT = 0;
    QString bestS;
    Qt::CaseSensitivity cs;

    AggNode(AggFn f, NodeP a, Qt::CaseSensitivity c) : fn(f), arg(std::move(a)), cs(c)
    {
        switch (fn) {
        case AggFn::Count:
        case AggFn::CountStar:
            type = VT::Int;
            break;
        case AggFn::Avg:
            // The average of integers is a Float, since it is seldom whole; the average of
            // decimals stays decimal and exact up to its final rounding.
            type = arg->type == VT::Decimal ? VT::Decimal : VT::Float;
            break;
        case AggFn::Sum:
            type = arg->type == VT::Int ? VT::Int : (arg->type == VT::Decimal ? VT::Decimal : VT::Float);
            break;
        case AggFn::Min:
        case AggFn::Max:
            // The smallest or largest value is one of the argument's values, so it inherits how
            // that is printed and compared.
            type = arg->type;
            dtKind = arg->dtKind;
            fixedChar = arg->fixedChar;
            break;
        }
    }

    void reset()
    {
        count = 0;
        isum = 0;
        fsum = 0;
        dsum = Decimal();
        // Clearing `has` is enough for the numeric and date best values: the next value replaces
        // them without a comparison.
        has = false;
        bestS.clear();
    }

    void accumulate(const RowReader& r)
    {
        const bool isMax = fn == AggFn::Max;
        switch (fn) {
        case AggFn::CountStar:
            ++count;
            return;
        case AggFn::Count:
            // Counts values that are not null, whatever their type, while COUNT(*) above counts
            // rows.
            if (!nodeIsNull(arg.get(), r))
                ++count;
            return;
        case AggFn::Sum:
        case AggFn::Avg:
            // Whole numbers are summed in 64 bits with an overflow check, so no digits are lost as
            // they could be in a double. AVG of integers takes the Float branch below, because its
            // result is read from fsum.
            if (arg->type == VT::Int && fn == AggFn::Sum) {
                qint64 v;
                if (arg->getInt(r, v)) {
                    if (__builtin_add_overflow(isum, v, &isum))
                        intOverflow();
                    ++count;
                    has = true;
                }
            } else if (arg->type == VT::Decimal) {
                Decimal v;
                if (arg->getDec(r, v)) {
                    // The sum takes on the largest scale met so far, so 1.5 and 2.25 add up to
                    // 3.75 with nothing rounded.
                    dsum += v;
                    ++count;
                    has = true;
                }
            } else {
                double v;
                if (arg->getFloat(r, v)) {
                    fsum += v;
                    ++count;
                    has = true;
                }
            }
            return;
        case AggFn::Min:
        case AggFn::Max:
            switch (arg->type) {
            case VT::Int: {
                qint64 v;
                // Nulls are skipped and the first value is taken without a comparison, as no
                // starting value would be right for both MIN and MAX. An equal later value does
                // not replace the one held.
                if (arg->getInt(r, v) && (!has || (isMax ? v > bestI : v < bestI))) {
                    bestI = v;
                    has = true;
                }
                break;
            }
            case VT::Float: {
                double v;
                if (arg->getFloat(r, v) && (!has || (isMax ? v > bestF : v < bestF))) {
                    bestF = v;
                    has = true;
                }
                break;
            }
            case VT::Decimal: {
                Decimal v;
                if (arg->getDec(r, v) && (!has || (isMax ? v > bestD : v < bestD))) {
                    bestD = v;
                    has = true;
                }
                break;
            }
            case VT::DateTime: {
                ExprDateTime v;
                if (arg->getDT(r, v) && (!has || (isMax ? v > bestDT : v < bestDT))) {
                    bestDT = v;
                    has = true;
                }
                break;
            }
            case VT::String: {
                QStringView v;
                if (arg->getString(r, v)) {
                    const int c = has ? compareText(v, bestS, cs, arg->fixedChar) : 0;
                    if (!has || (isMax ? c > 0 : c < 0)) {
                        // The text is copied, since the view belongs to a row that will be gone by
                        // the time the result is read.
                        bestS = v.toString();
                        has = true;
                    }
                }
                break;
            }
            case VT::Bool: {
                const Tri t = arg->test(r);
                if (t != kUnknown) {
                    const qint64 v = t == kTrue ? 1 : 0;
                    if (!has || (isMax ? v > bestI : v < bestI)) {
                        bestI = v;
                        has = true;
                    }
                }
                break;
            }
            default:
                break;
            }
            return;
        }
    }

    Tri test(const RowReader&) override
    {
        if (!has)
            return kUnknown;
        return bestI ? kTrue : kFalse;
    }
    bool getInt(const RowReader&, qint64& v) override
    {
        switch (fn) {
        case AggFn::Count:
        case AggFn::CountStar:
            // A count is 0 and not null when no rows came, unlike the other functions.
            v = count;
            return true;
        case AggFn::Sum:
            if (!has || type != VT::Int)
                return false;
            v = isum;
            return true;
        case AggFn::Min:
        case AggFn::Max:
            if (!has || type != VT::Int)
                return false;
            v = bestI;
            return true;
        default:
            return false;
        }
    }
    bool getDec(const RowReader& r, Decimal& v) override
    {
        if (type != VT::Decimal)
            return Node::getDec(r, v);
        if (!has)
            return false;
        switch (fn) {
        case AggFn::Sum:
            v = dsum;
            return true;
        case AggFn::Avg:
            // `has` guarantees at least one value, so the count is not zero. The average gets four
            // decimals more than the sum: 10.00 over 3 values gives 3.333333. When the digits do
            // not fit, decimals are given up down to the scale of the sum.
            v = ArithDec::atBestScale(
                dsum.scale() + 4, dsum.scale(), [&](int s) { return dsum.divide(qint64(count), s, kExprRounding); });
            return true;
        case AggFn::Min:
        case AggFn::Max:
            v = bestD;
            return true;
        default:
            return false;
        }
    }
    bool getFloat(const RowReader& r, double& v) override
    {
        // Int and Decimal aggregates are read through their own getter and then widened, so their
        // totals stay exact until this last step.
        if (type == VT::Int) {
            qint64 i;
            if (!getInt(r, i))
                return false;
            v = double(i);
            return true;
        }
        if (type == VT::Decimal) {
            Decimal d;
            if (!getDec(r, d))
                return false;
            v = d.toDouble();
            return true;
        }
        if (!has)
            return false;
        switch (fn) {
        case AggFn::Sum:
            v = fsum;
            return true;
        case AggFn::Avg:
            v = count ? fsum / double(count) : 0;
            return true;
        case AggFn::Min:
        case AggFn::Max:
            if (type != VT::Float)
                return false;
            v = bestF;
            return true;
        default:
            return false;
        }
    }
    bool getString(const RowReader&, QStringView& v) override
    {
        if (!has || type != VT::String)
            return false;
        v = bestS;
        return true;
    }
    bool getDT(const RowReader&, ExprDateTime& v) override
    {
        if (!has || type != VT::DateTime)
            return false;
        v = bestDT;
        return true;
    }
};

// ---------------------------------------------------------------------------
// Tokens and parser

enum class Tok : quint8 { End, Ident, Name, Str, Num, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text; // identifier / name / literal / operator
    // Counted from 1, as shown to the user in error messages.
    int pos = 0;
    // Needed because a double-quoted name may turn out to be a text literal, which a name in
    // brackets cannot.
    bool doubleQuoted = false; // a Name written "like this"
};

class Lexer {
public:
    // Keeps a reference, so the text must outlive the call of run.
    explicit Lexer(const QString& s) : s_(s) { }

    std::vector<Token> run()
    {
        std::vector<Token> out;
        while (true) {
            while (p_ < s_.size() && s_[p_].isSpace())
                ++p_;
            Token t;
            t.pos = int(p_) + 1;
            if (p_ >= s_.size()) {
                // The list always closes with an End token; the parser's peek depends on it and
                // needs no check for an empty list.
                out.push_back(t);
                return out;
            }
            const QChar c = s_[p_];
            // Keywords, functions and bare field names all come out as Ident. The parser tells
            // them apart by context.
            if (c.isLetter() || c == QLatin1Char('_')) {
                const qsizetype b = p_;
                while (p_ < s_.size()
                    && (s_[p_].isLetterOrNumber() || s_[p_] == QLatin1Char('_') || s_[p_] == QLatin1Char('$')))
                    ++p_;
                t.kind = Tok::Ident;
                t.text = s_.mid(b, p_ - b);
            } else if (c.isDigit() || (c == QLatin1Char('.') && p_ + 1 < s_.size() && s_[p_ + 1].isDigit())) {
                const qsizetype b = p_;
                while (p_ < s_.size() && s_[p_].isDigit())
                    ++p_;
                if (p_ < s_.size() && s_[p_] == QLatin1Char('.')) {
                    ++p_;
                    while (p_ < s_.size() && s_[p_].isDigit())
                        ++p_;
                }
                if (p_ < s_.size() && (s_[p_] == QLatin1Char('e') || s_[p_] == QLatin1Char('E'))) {
                    qsizetype q = p_ + 1;
                    if (q < s_.size() && (s_[q] == QLatin1Char('+') || s_[q] == QLatin1Char('-')))
                        ++q;
                    // The exponent is taken only when a digit follows. For "1e" the position stays
                    // before the e, and the letter check below reports a malformed number.
                    if (q < s_.size() && s_[q].isDigit()) {
                        p_ = q;
                        while (p_ < s_.size() && s_[p_].isDigit())
                            ++p_;
                    }
                }
                // Without this, "12abc" would split into a number and a name and give a more
                // puzzling error later.
                if (p_ < s_.size() && (s_[p_].isLetter() || s_[p_] == QLatin1Char('_')))
                    fail(QStringLiteral("número mal formado na posição %1").arg(t.pos));
                t.kind = Tok::Num;
                t.text = s_.mid(b, p_ - b);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                t.kind = c == QLatin1Char('\'') ? Tok::Str : Tok::Name;
                t.doubleQuoted = t.kind == Tok::Name;
                t.text = quoted(c, t.pos);
            } else if (c == QLatin1Char('[')) {
                // Everything up to the first ']' is the name, blanks included; a bracket cannot be
                // written inside it.
                const qsizetype e = s_.indexOf(QLatin1Char(']'), p_ + 1);
                if (e < 0)
                    fail(QStringLiteral("']' esperado para o nome iniciado na posição %1").arg(t.pos));
                t.kind = Tok::Name;
                t.text = s_.mid(p_ + 1, e - p_ - 1);
                p_ = e + 1;
            } else if (c == QLatin1Char('(')) {
                t.kind = Tok::LParen;
                ++p_;
            } else if (c == QLatin1Char(')')) {
                t.kind = Tok::RParen;
                ++p_;
            } else if (c == QLatin1Char(',')) {
                t.kind = Tok::Comma;
                ++p_;
            } else {
                // The two-character operators stand before the single ones that begin them;
                // otherwise "<=" would be read as "<" followed by "=".
                static const char* const ops[] = {"<>", "<=", ">=", "!=", "||", "=", "<", ">", "+", "-", "*", "/"};
                bool found = false;
                for (const char* op : ops) {
                    const QLatin1String o(op);
                    if (QStringView(s_).mid(p_).startsWith(o)) {
                        t.kind = Tok::Op;
                        t.text = o;
                        p_ += o.size();
                        found = true;
                        break;
                    }
                }
                if (!found)
                    fail(QStringLiteral("caractere inesperado '%1' na posição %2").arg(c).arg(t.pos));
            }
            out.push_back(std::move(t));
        }
    }

private:
    QString quoted(QChar q, int pos)
    {
        QString out;
        ++p_;
        while (true) {
            if (p_ >= s_.size())
                fail(q == QLatin1Char('\'')
                        ? QStringLiteral("texto iniciado na posição %1 sem aspas de fechamento").arg(pos)
                        : QStringLiteral("nome iniciado na posição %1 sem aspas de fechamento").arg(pos));
            if (s_[p_] == q) {
                // A doubled quote stands for one quote inside the text: 'A''B' gives A'B. A single
                // one ends it.
                if (p_ + 1 < s_.size() && s_[p_ + 1] == q) {
                    out.append(q);
                    p_ += 2;
                    continue;
                }
                ++p_;
                return out;
            }
            out.append(s_[p_]);
            ++p_;
        }
    }

    const QString& s_;
    qsizetype p_ = 0;
};

// The limit also protects evaluation and destruction, which recurse down the same tree as the
// parser does.
constexpr int kMaxDepth = 256; // nesting plus chained operators: bounds the tree's height

// One method per level of precedence, from loosest to tightest: OR, AND, NOT, comparison,
// addition, multiplication, sign, primary. Each asks the next tighter one for its operands and
// returns a finished, already folded node. The resolver and options are held by reference and must
// outlive the parser.
class Parser {
public:
    Parser(const QString& text, const FieldResolver& resolve, const ExprOptions& options, bool aggregates)
        : resolve_(resolve),
          options_(options),
          aggregates_(aggregates),
          cs_(options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
        toks_ = Lexer(text).run();
    }

    NodeP parseAll()
    {
        NodeP n = parseOr();
        // The grammar stops at the first token it cannot use, so leftovers are errors: in A = B =
        // C the second "=" ends up here.
        if (peek().kind != Tok::End)
            fail(QStringLiteral("'%1' inesperado na posição %2").arg(describe(peek())).arg(peek().pos));
        return n;
    }

    // A set, so a field used twice is listed once and the indexes come out in ascending order.
    std::set<int> fields;
    // The aggregate nodes in the order they are parsed, so that feeding rows need not walk the
    // tree.
    std::vector<AggNode*> aggs;

private:
    const Token& peek(int ahead = 0) const
    {
        // Looking past the end gives the End token again, so callers may look ahead freely.
        const size_t i = std::min(pos_ + size_t(ahead), toks_.size() - 1);
        return toks_[i];
    }
    Token take()
    {
        Token t = peek();
        // Stays on the End token, which makes repeated calls at the end harmless. The token is
        // returned as a copy.
        if (pos_ < toks_.size() - 1)
            ++pos_;
        return t;
    }
    bool isKeyword(const char* kw, int ahead = 0) const
    {
        const Token& t = peek(ahead);
        // Only bare words count, so a field called AND can still be written as [AND].
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const
    {
        const Token& t = peek();
        return t.kind == Tok::Op && t.text == QLatin1String(op);
    }
    static QString describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::End:
            return QStringLiteral("fim da expressão");
        case Tok::Str:
            return QStringLiteral("'") + t.text + QStringLiteral("'");
        case Tok::LParen:
            return QStringLiteral("(");
        case Tok::RParen:
            return QStringLiteral(")");
        case Tok::Comma:
            return QStringLiteral(",");
        default:
            return t.text;
        }
    }
    void expect(Tok kind, const char* what)
    {
        if (peek().kind != kind)
            fail(QStringLiteral("%1 esperado na posição %2, encontrado %3")
                     .arg(QLatin1String(what))
                     .arg(peek().pos)
                     .arg(describe(peek())));
        take();
    }

    // Counts one level for as long as the object lives, so each return from a parsing method gives
    // the level back. It shares its counter with Chain.
    struct Depth {
        explicit Depth(int& d) : d_(d)
        {
            if (++d_ > kMaxDepth)
                fail(QStringLiteral("expressão aninhada demais"));
        }
        ~Depth() { --d_; }
        int& d_;
    };

    static NodeP requireBool(NodeP n, const char* where)
    {
        // The literal NULL has no type yet, and used as a condition it means unknown. Numbers and
        // texts are not taken for conditions here, unlike in a comparison with a Boolean.
        if (n->type == VT::Null)
            return boolConst(kUnknown);
        if (n->type != VT::Bool)
            fail(QStringLiteral("operando de %1 não é uma condição").arg(QLatin1String(where)));
        return n;
    }

    NodeP parseOr()
    {
        Depth guard(depth_);
        NodeP first = parseAnd();
        // A lone operand is returned without a type check, because this method also parses
        // function arguments and parentheses, where a number or text is welcome.
        if (!isKeyword("OR"))
            return first;
        auto n = std::make_unique<OrNode>();
        n->items.push_back(requireBool(std::move(first), "OR"));
        // The operands go into one flat list, so a long row of ORs does not deepen the tree.
        while (isKeyword("OR")) {
            take();
            n->items.push_back(requireBool(parseAnd(), "OR"));
        }
        // For OR the deciding value is true; for AND below it is false.
        return simplifyLogic(std::move(n), kTrue);
    }

    NodeP parseAnd()
    {
        NodeP first = parseNot();
        if (!isKeyword("AND"))
            return first;
        auto n = std::make_unique<AndNode>();
        n->items.push_back(requireBool(std::move(first), "AND"));
        while (isKeyword("AND")) {
            take();
            n->items.push_back(requireBool(parseNot(), "AND"));
        }
        return simplifyLogic(std::move(n), kFalse);
    }

    // Drops constant operands that cannot decide the result, and answers the
    // deciding constant (false for AND, true for OR) at once.
    template <class L> static NodeP simplifyLogic(std::unique_ptr<L> n, Tri decisive)
    {
        // A = 1 AND TRUE reduces to A = 1, A = 1 AND FALSE to false, and TRUE AND TRUE to true.
        std::vector<NodeP> kept;
        bool unknown = false;
        for (NodeP& item : n->items) {
            if (item->isConstNode()) {
                NullReader nr;
                const Tri t = item->test(nr);
                if (t == decisive)
                    return boolConst(decisive);
                if (t == kUnknown)
                    unknown = true;
                continue;
            }
            kept.push_back(std::move(item));
        }
        // An unknown constant cannot be dropped: A = 1 AND NULL is false or unknown but never
        // true. Several of them have the effect of one, so one is kept.
        if (unknown)
            kept.push_back(boolConst(kUnknown));
        // Nothing left means that each operand was the neutral constant, which is then the result.
        if (kept.empty())
            return boolConst(decisive == kTrue ? kFalse : kTrue);
        if (kept.size() == 1)
            return std::move(kept.front());
        n->items = std::move(kept);
        return n;
    }

    NodeP parseNot()
    {
        // NOT binds looser than a comparison, so NOT A = 1 means NOT (A = 1). The recursion allows
        // NOT NOT A.
        if (isKeyword("NOT")) {
            Depth guard(depth_);
            take();
            NodeP inner = requireBool(parseNot(), "NOT");
            return foldNode(std::make_unique<NotNode>(std::move(inner)));
        }
        return parsePredicate();
    }

    NodeP parsePredicate()
    {
        // Parses one operand and then whatever test follows it. When none does, the operand itself
        // is returned, which is how plain values and Boolean fields get through.
        NodeP left = parseAdditive();
        const Token& t = peek();
        if (t.kind == Tok::Op) {
            Op op;
            if (t.text == QLatin1String("="))
                op = Op::Eq;
            else if (t.text == QLatin1String("<>") || t.text == QLatin1String("!="))
                op = Op::Ne;
            else if (t.text == QLatin1String("<"))
                op = Op::Lt;
            else if (t.text == QLatin1String(">"))
                op = Op::Gt;
            else if (t.text == QLatin1String("<="))
                op = Op::Le;
            else if (t.text == QLatin1String(">="))
                op = Op::Ge;
            else
                return left;
            take();
            NodeP right = parseAdditive();
            return makeCompare(std::move(left), std::move(right), op);
        }
        if (isKeyword("IS")) {
            take();
            bool negate = false;
            if (isKeyword("NOT")) {
                take();
                negate = true;
            }
            if (!isKeyword("NULL"))
                fail(QStringLiteral("NULL esperado após IS na posição %1").arg(peek().pos));
            take();
            // IS NULL takes operands of any type, including Blob fields, which the other tests
            // refuse.
            return foldNode(std::make_unique<IsNullNode>(std::move(left), negate));
        }
        bool negate = false;
        // The word after NOT must be checked before NOT is consumed, since here it belongs to LIKE
        // or IN and not to a condition of its own.
        if (isKeyword("NOT") && (isKeyword("LIKE", 1) || isKeyword("IN", 1))) {
            take();
            negate = true;
        }
        if (isKeyword("LIKE")) {
            take();
            NodeP pat = parseAdditive();
            NodeP n = makeLike(std::move(left), std::move(pat));
            // The negation is a separate node around the match, so a null operand stays unknown
            // under NOT LIKE and NOT IN.
            return negate ? foldNode(std::make_unique<NotNode>(std::move(n))) : std::move(n);
        }
        if (isKeyword("IN")) {
            take();
            NodeP n = makeIn(std::move(left));
            return negate ? foldNode(std::make_unique<NotNode>(std::move(n))) : std::move(n);
        }
        return left;
    }

    NodeP makeLike(NodeP left, NodeP pat)
    {
        // A null literal is settled here because coerce would turn it into a typed null text, with
        // the same outcome at the cost of more nodes.
        if (left->type == VT::Null || pat->type == VT::Null)
            return boolConst(kUnknown);
        left = coerce(std::move(left), VT::String);
        pat = coerce(std::move(pat), VT::String);
        // Read before left is moved into the node on the next line. A converted number has no
        // padding, so the flag is false for it.
        const bool trim = left->fixedChar;
        return foldNode(std::make_unique<LikeNode>(std::move(left), std::move(pat), cs_, trim));
    }

    // The type both sides of a comparison are read as.
    static VT commonType(const Node& a, const Node& b)
    {
        // Equal types compare as they are, and two different numeric types as Float or Decimal. A
        // text takes the type of its partner, and a number compared with a Boolean becomes one.
        // Pairs left over, such as a date with a number, are refused.
        const VT x = a.type, y = b.type;
        if (x == y)
            return x;
        if (x == VT::Decimal || y == VT::Decimal) {
            // decimals compare exactly with integers and with literals; with a
            // float (or a text read on each row) they compare as floats
            const VT other = x == VT::Decimal ? y : x;
            const Node& on = x == VT::Decimal ? b : a;
            if (other == VT::Int)
                return VT::Decimal;
            // PRICE = 0.1 compares exactly, because the literal can be read as the decimal
            // written. A Float field holds binary values, so against it both sides are compared as
            // doubles.
            if (other == VT::Float || other == VT::String)
                return on.isConstNode() ? VT::Decimal : VT::Float;
            if (other == VT::Bool)
                return VT::Bool;
            fail(QStringLiteral("tipos incompatíveis na comparação (%1 e %2)").arg(typeName(x), typeName(y)));
        }
        auto numeric = [](VT t) { return t == VT::Int || t == VT::Float; };
        if (numeric(x) && numeric(y))
            return VT::Float;
        if (x == VT::String || y == VT::String) {
            const VT other = x == VT::String ? y : x;
            const Node& str = x == VT::String ? a : b;
            if (numeric(other)) {
                // A text literal takes the numeric type as it is ('5' = INTFIELD);
                // a text field is read as a number on each row.
                return str.isConstNode() ? other : VT::Float;
            }
            return other; // Bool, DateTime
        }
        if (x == VT::Bool && numeric(y))
            return VT::Bool;
        if (y == VT::Bool && numeric(x))
            return VT::Bool;
        fail(QStringLiteral("tipos incompatíveis na comparação (%1 e %2)").arg(typeName(x), typeName(y)));
    }

    NodeP makeCompare(NodeP left, NodeP right, Op op)
    {
        // A comparison with the literal NULL is unknown for each row; IS NULL is the test for
        // missing values.
        if (left->type == VT::Null || right->type == VT::Null)
            return boolConst(kUnknown);
        if (left->type == VT::Blob || right->type == VT::Blob)
            fail(QStringLiteral("campo binário só pode ser usado com IS NULL"));
        // Taken before the conversions below, which may wrap or replace the nodes that carry the
        // flag.
        const bool trim = left->fixedChar || right->fixedChar;
        // X = 'AB*' and X <> 'AB*': partial comparison.
        if (options_.partialCompare && (op == Op::Eq || op == Op::Ne) && left->type == VT::String
            && right->type == VT::String && right->isConstNode()) {
            const auto* c = static_cast<const ConstNode*>(right.get());
            // An asterisk alone is accepted too and leaves an empty prefix. Elsewhere in the text
            // an asterisk is an ordinary character.
            if (!c->null && c->s.size() > 0 && c->s.endsWith(QLatin1Char('*'))) {
                return foldNode(
                    std::make_unique<PrefixNode>(std::move(left), c->s.left(c->s.size() - 1), cs_, op == Op::Ne));
            }
        }
        VT t = commonType(*left, *right);
        if (t == VT::Int && (left->type == VT::Float || right->type == VT::Float))
            t = VT::Float;
        left = coerce(std::move(left), t);
        right = coerce(std::move(right), t);
        if (t == VT::Int && left->type == VT::Float)
            t = VT::Float; // '2.5' = INTFIELD
        if (t == VT::Int && right->type == VT::Float)
            t = VT::Float;
        // The comparison nodes do not work this out themselves, and the operands are moved into
        // them below, so it has to be taken now.
        const bool constant = left->constant && right->constant;
        // Field on the right, constant on the left: mirror.
        if (left->isConstNode() && right->field >= 0) {
            std::swap(left, right);
            op = mirror(op);
        }
        NodeP n;
        // Holds only if left is still the bare field: a converted one is wrapped in a node whose
        // `field` is -1. The nodes built for this case read the cell directly and can also scan a
        // column.
        const bool fieldConst = left->field >= 0 && right->isConstNode();
        NullReader nr;
        switch (t) {
        case VT::Int:
            if (fieldConst) {
                qint64 c;
                // A typed null constant, for instance the folded result of 1 / 0, makes the
                // comparison unknown for each row.
                if (!right->getInt(nr, c))
                    return boolConst(kUnknown);
                n = makeByOp<FieldConstOf<GInt>::C>(op, left->field, c);
            } else {
                n = makeByOp<NodesOf<GInt>::C>(op, std::move(left), std::move(right));
            }
            break;
        case VT::Float:
            if (fieldConst) {
                double c;
                if (!right->getFloat(nr, c))
                    return boolConst(kUnknown);
                // An Int field must be read as an integer and then widened; Float and Decimal
                // fields are read as doubles directly.
                if (left->type == VT::Int)
                    n = makeByOp<FieldConstOf<GIntAsFloat>::C>(op, left->field, c);
                else
                    n = makeByOp<FieldConstOf<GFloat>::C>(op, left->field, c);
            } else {
                n = makeByOp<NodesOf<GFloat>::C>(op, std::move(left), std::move(right));
            }
            break;
        case VT::Decimal:
            if (fieldConst) {
                Decimal c;
                if (!right->getDec(nr, c))
                    return boolConst(kUnknown);
                n = makeByOp<FieldConstOf<GDec>::C>(op, left->field, c);
            } else {
                n = makeByOp<NodesOf<GDec>::C>(op, std::move(left), std::move(right));
            }
            break;
        case VT::DateTime:
            if (fieldConst) {
                ExprDateTime c;
                if (!right->getDT(nr, c))
                    return boolConst(kUnknown);
                n = makeByOp<FieldConstOf<GDT>::C>(op, left->field, c);
            } else {
                n = makeByOp<NodesOf<GDT>::C>(op, std::move(left), std::move(right));
            }
            break;
        case VT::String:
            if (fieldConst) {
                QStringView c;
                if (!right->getString(nr, c))
                    return boolConst(kUnknown);
                // The constant is copied into the node, because the view points into `right`,
                // which is destroyed at the end of this method.
                n = makeByOp<CmpStrFieldConst>(op, left->field, c.toString(), cs_, trim);
            } else {
                n = makeByOp<CmpStrNodes>(op, std::move(left), std::move(right), cs_, trim);
            }
            break;
        case VT::Bool:
            // Boolean comparisons have no field-with-constant form, so a filter that contains one
            // is evaluated row by row.
            n = makeByOp<CmpBool>(op, std::move(left), std::move(right));
            break;
        default:
            fail(QStringLiteral("tipos incompatíveis na comparação"));
        }
        // When both sides are constant, foldNode reduces the comparison at once: 1 = 2 becomes
        // false.
        n->constant = constant;
        return foldNode(std::move(n));
    }

    NodeP makeIn(NodeP left)
    {
        expect(Tok::LParen, "'('");
        std::vector<NodeP> items;
        while (true) {
            // Items are additive expressions, not full conditions, and need not be constant. At
            // least one is required, as an empty list fails on the closing parenthesis.
            items.push_back(parseAdditive());
            if (peek().kind == Tok::Comma) {
                take();
                continue;
            }
            expect(Tok::RParen, "')'");
            break;
        }
        if (left->type == VT::Null)
            return boolConst(kUnknown);
        if (left->type == VT::Blob)
            fail(QStringLiteral("campo binário só pode ser usado com IS NULL"));
        // Every item is read as the tested value's type (numbers as floats when
        // the items mix integers and fractions).
        VT t = left->type;
        for (const NodeP& it : items) {
            if (it->type == VT::Null)
                continue;
            const VT c = commonType(*left, *it);
            // Float wins over the exact types as soon as one item needs it: for an integer QTY,
            // QTY IN (1, 2.5) compares 1 and 2.5 as doubles.
            if (c == VT::Float || (t == VT::Int && it->type == VT::Float))
                t = VT::Float;
            else if (t != VT::Float && !(t == VT::Decimal && c == VT::Int))
                t = c;
        }
        const bool trim = left->fixedChar;
        left = coerce(std::move(left), t);
        for (NodeP& it : items) {
            it = coerce(std::move(it), t);
            // The text '2.5' against an integer turns into a Float constant, so the whole list
            // changes to Float. Operands already converted to Int stay as they are, since Int
            // nodes answer getFloat.
            if (t == VT::Int && it->type == VT::Float)
                t = VT::Float;
        }
        return foldNode(std::make_unique<InNode>(std::move(left), std::move(items), t, cs_, trim));
    }

    // A chain of operators (A + B + C ...) grows the tree as nesting does.
    struct Chain {
        explicit Chain(int& d) : d_(d) { }
        // n_ grows before the check, so if the limit is passed the destructor still gives back
        // exactly what was taken.
        void add()
        {
            ++n_;
            if (++d_ > kMaxDepth)
                fail(QStringLiteral("expressão aninhada demais"));
        }
        ~Chain() { d_ -= n_; }
        int& d_;
        int n_ = 0;
    };

    NodeP parseAdditive()
    {
        Chain chain(depth_);
        NodeP left = parseMultiplicative();
        // The loop makes operators of equal rank group from the left: 10 - 4 - 3 is (10 - 4) - 3 =
        // 3. "||" has the rank of + and -.
        while (peek().kind == Tok::Op && (isOp("+") || isOp("-") || isOp("||"))) {
            chain.add();
            const QString op = take().text;
            NodeP right = parseMultiplicative();
            left = makeArith(std::move(left), std::move(right), op);
        }
        return left;
    }

    NodeP parseMultiplicative()
    {
        Chain chain(depth_);
        NodeP left = parseUnary();
        while (peek().kind == Tok::Op && (isOp("*") || isOp("/"))) {
            chain.add();
            const QString op = take().text;
            NodeP right = parseUnary();
            left = makeArith(std::move(left), std::move(right), op);
        }
        return left;
    }

    NodeP makeArith(NodeP a, NodeP b, const QString& op)
    {
        auto numeric = [](VT t) { return t == VT::Int || t == VT::Float || t == VT::Decimal; };
        // The order of the tests below decides the meaning: explicit joining, null operands, "+"
        // as joining, dates, and only then numbers.
        if (op == QLatin1String("||")) {
            if (a->type == VT::Null || b->type == VT::Null)
                return nullConst(VT::String);
            return foldNode(
                std::make_unique<ConcatNode>(coerce(std::move(a), VT::String), coerce(std::move(b), VT::String)));
        }
        // A null operand takes the other's type.
        if (a->type == VT::Null && b->type != VT::Null)
            a = nullConst(b->type == VT::String && op != QLatin1String("+") ? VT::Float : b->type, b->dtKind);
        if (b->type == VT::Null && a->type != VT::Null)
            b = nullConst(a->type == VT::String && op != QLatin1String("+") ? VT::Float : a->type, a->dtKind);
        if (a->type == VT::Null && b->type == VT::Null)
            return nullConst(VT::Null);
        // One text is enough to make "+" a joining: '2' + 3 is '23', while '2' * 3 converts the
        // text and gives 6. Dates are left out, so a date plus a text is refused below.
        if (op == QLatin1String("+") && (a->type == VT::String || b->type == VT::String) && a->type != VT::DateTime
            && b->type != VT::DateTime) {
            return foldNode(
                std::make_unique<ConcatNode>(coerce(std::move(a), VT::String), coerce(std::move(b), VT::String)));
        }
        if (a->type == VT::DateTime || b->type == VT::DateTime) {
            // A text after the minus sign is read as a date, so a date field minus '01/01/2024' is
            // a number of days.
            if (op == QLatin1String("-") && a->type == VT::DateTime
                && (b->type == VT::DateTime || b->type == VT::String))
                return foldNode(std::make_unique<DateDiff>(std::move(a), coerce(std::move(b), VT::DateTime)));
            if ((op == QLatin1String("+") || op == QLatin1String("-")) && a->type == VT::DateTime && numeric(b->type)) {
                // Adding a whole literal leaves a date a date. A fraction such as 0.5 may bring in
                // hours, and so may a number not known until evaluation, so the result is then a
                // date-time.
                const DtKind k = b->type == VT::Int && b->isConstNode() ? a->dtKind : DtKind::DateTime;
                return foldNode(std::make_unique<DateShift>(std::move(a), std::move(b), op == QLatin1String("-"), k));
            }
            if (op == QLatin1String("+") && b->type == VT::DateTime && numeric(a->type)) {
                const DtKind k = a->type == VT::Int && a->isConstNode() ? b->dtKind : DtKind::DateTime;
                // Addition may be written either way round; the operands are swapped because
                // DateShift expects the date first. Subtracting a date from a number is refused.
                return foldNode(std::make_unique<DateShift>(std::move(b), std::move(a), false, k));
            }
            fail(QStringLiteral("operação '%1' inválida com datas").arg(op));
        }
        // A text literal that is no number stops the compilation here, while a text field is
        // converted on each row and gives null when it fails.
        if (a->type == VT::String)
            a = coerce(std::move(a), VT::Float);
        if (b->type == VT::String)
            b = coerce(std::move(b), VT::Float);
        if (!numeric(a->type) || !numeric(b->type))
            fail(QStringLiteral("operação '%1' exige números (%2 e %3)").arg(op, typeName(a->type), typeName(b->type)));
        const Arith ar = op == QLatin1String("+") ? Arith::Add
            : op == QLatin1String("-")            ? Arith::Sub
            : op == QLatin1String("*")            ? Arith::Mul
                                                  : Arith::Div;
        // Integers stay integers except in a division, which goes on to doubles, or to decimals if
        // an operand is one.
        if (ar != Arith::Div && a->type == VT::Int && b->type == VT::Int)
            return foldNode(std::make_unique<ArithInt>(std::move(a), std::move(b), ar));
        // a decimal with an integer, a decimal or a literal stays exact
        const auto exactWith = [](const Node& n) {
            return n.type == VT::Int || n.type == VT::Decimal || (n.type == VT::Float && n.isConstNode());
        };
        // PRICE * 1.1 stays decimal because the literal can be taken as written. With a Float
        // field the product is a double, since that field's value is binary already.
        if ((a->type == VT::Decimal || b->type == VT::Decimal) && exactWith(*a) && exactWith(*b)) {
            a = coerce(std::move(a), VT::Decimal);
            b = coerce(std::move(b), VT::Decimal);
            return foldNode(std::make_unique<ArithDec>(std::move(a), std::move(b), ar));
        }
        return foldNode(std::make_unique<ArithFloat>(std::move(a), std::move(b), ar));
    }

    NodeP parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            Depth guard(depth_);
            const bool neg = take().text == QLatin1String("-");
            // Recursion allows repeated signs. The sign binds tighter than multiplication, so -A *
            // B is (-A) * B.
            NodeP n = parseUnary();
            if (n->type == VT::Null)
                return n;
            if (n->type == VT::String)
                n = coerce(std::move(n), VT::Float);
            if (n->type != VT::Int && n->type != VT::Float && n->type != VT::Decimal)
                fail(QStringLiteral("sinal aplicado a um valor que não é número"));
            // The plus sign does nothing beyond the checks above, which turn a text into a number.
            if (!neg)
                return n;
            return foldNode(std::make_unique<NegNode>(std::move(n)));
        }
        return parsePrimary();
    }

    NodeP fieldNode(const QString& name, int pos)
    {
        // Without a resolver no name is a field, and the expression can use constants and
        // functions only.
        const ExprField f = resolve_ ? resolve_(name) : ExprField{};
        if (f.index < 0)
            fail(QStringLiteral("campo '%1' não encontrado").arg(name));
        // Outside the function there is no current row when the result is read, so a bare field
        // would have no value there.
        if (aggregates_ && !insideAgg_)
            fail(QStringLiteral("o campo '%1' (posição %2) deve estar dentro de uma função de agregação")
                     .arg(name)
                     .arg(pos));
        VT t;
        DtKind k = DtKind::DateTime;
        bool fixed = false;
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::SmallInt:
            t = VT::Int;
            break;
        case FieldType::Float:
            t = VT::Float;
            break;
        case FieldType::BCD:
            t = VT::Decimal;
            break;
        case FieldType::Boolean:
            t = VT::Bool;
            break;
        case FieldType::FixedChar:
            fixed = true;
            t = VT::String;
            break;
        case FieldType::String:
        case FieldType::Memo:
            t = VT::String;
            break;
        case FieldType::Blob:
            t = VT::Blob;
            break;
        case FieldType::Date:
            t = VT::DateTime;
            k = DtKind::Date;
            break;
        case FieldType::Time:
            t = VT::DateTime;
            k = DtKind::Time;
            break;
        case FieldType::DateTime:
            t = VT::DateTime;
            break;
        default:
            fail(QStringLiteral("o campo '%1' não pode ser usado em expressões").arg(name));
        }
        auto n = std::make_unique<FieldNode>(f.index, t);
        n->dtKind = k;
        n->fixedChar = fixed;
        // Recorded when parsed, so a field in a part that is later simplified away is still
        // listed.
        fields.insert(f.index);
        return n;
    }

    std::vector<NodeP> parseArgs()
    {
        std::vector<NodeP> args;
        expect(Tok::LParen, "'('");
        if (peek().kind == Tok::RParen) {
            take();
            return args;
        }
        while (true) {
            // Arguments are full conditions, so a comparison may stand inside a function.
            args.push_back(parseOr());
            if (peek().kind == Tok::Comma) {
                take();
                continue;
            }
            expect(Tok::RParen, "')'");
            return args;
        }
    }

    static void argCount(const QString& fn, const std::vector<NodeP>& args, size_t min, size_t max)
    {
        if (args.size() < min || args.size() > max)
            fail(QStringLiteral("número de argumentos inválido para %1").arg(fn.toUpper()));
    }

    NodeP parseFunction(const Token& name)
    {
        const QString fn = name.text.toUpper();
        static const QStringList aggNames = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MIN"),
            QStringLiteral("MAX"), QStringLiteral("AVG")};
        // Aggregates leave before the arguments are parsed, since fields are permitted inside them
        // only while insideAgg_ is set.
        if (aggNames.contains(fn))
            return parseAggregate(fn, name.pos);
        std::vector<NodeP> args = parseArgs();
        // These helpers move the argument out of args, so each argument can be used once.
        auto dtArg = [&](size_t i) { return coerce(std::move(args[i]), VT::DateTime); };
        auto textFn = [&](TextFn f) -> NodeP {
            argCount(fn, args, 1, 1);
            if (args[0]->type == VT::Null)
                return nullConst(VT::String);
            return foldNode(std::make_unique<TextFnNode>(coerce(std::move(args[0]), VT::String), f));
        };
        auto partFn = [&](DatePart p) -> NodeP {
            argCount(fn, args, 1, 1);
            if (args[0]->type == VT::Null)
                return nullConst(VT::Int);
            return foldNode(std::make_unique<DatePartNode>(dtArg(0), p));
        };
        if (fn == QLatin1String("UPPER"))
            return textFn(TextFn::Upper);
        if (fn == QLatin1String("LOWER"))
            return textFn(TextFn::Lower);
        if (fn == QLatin1String("TRIM"))
            return textFn(TextFn::Trim);
        if (fn == QLatin1String("TRIMLEFT"))
            return textFn(TextFn::TrimLeft);
        if (fn == QLatin1String("TRIMRIGHT"))
            return textFn(TextFn::TrimRight);
        if (fn == QLatin1String("SUBSTRING")) {
            argCount(fn, args, 2, 3);
            // One null argument makes the whole result null. Typed nulls, such as an empty field,
            // are found by the node at evaluation.
            for (const NodeP& a : args)
                if (a->type == VT::Null)
                    return nullConst(VT::String);
            NodeP s = coerce(std::move(args[0]), VT::String);
            NodeP st = coerce(std::move(args[1]), VT::Float);
            NodeP len = args.size() > 2 ? coerce(std::move(args[2]), VT::Float) : nullptr;
            return foldNode(std::make_unique<SubstringNode>(std::move(s), std::move(st), std::move(len)));
        }
        if (fn == QLatin1String("YEAR"))
            return partFn(DatePart::Year);
        if (fn == QLatin1String("MONTH"))
            return partFn(DatePart::Month);
        if (fn == QLatin1String("DAY"))
            return partFn(DatePart::Day);
        if (fn == QLatin1String("HOUR"))
            return partFn(DatePart::Hour);
        if (fn == QLatin1String("MINUTE"))
            return partFn(DatePart::Minute);
        if (fn == QLatin1String("SECOND"))
            return partFn(DatePart::Second);
        if (fn == QLatin1String("GETDATE") || fn == QLatin1String("NOW")) {
            argCount(fn, args, 0, 0);
            // Not passed to foldNode and not constant, so the clock is read at evaluation.
            return std::make_unique<NowNode>(options_.now, false);
        }
        if (fn == QLatin1String("DATE") || fn == QLatin1String("TIME")) {
            const bool time = fn == QLatin1String("TIME");
            // DATE() is today, whereas DATE(x) is the date part of x; TIME needs its argument.
            if (args.empty() && !time)
                return std::make_unique<NowNode>(options_.now, true);
            argCount(fn, args, 1, 1);
            if (args[0]->type == VT::Null)
                return nullConst(VT::DateTime, time ? DtKind::Time : DtKind::Date);
            return foldNode(std::make_unique<DateOfNode>(dtArg(0), time));
        }
        fail(QStringLiteral("função '%1' desconhecida").arg(name.text));
    }

    NodeP parseAggregate(const QString& fn, int pos)
    {
        if (!aggregates_)
            fail(QStringLiteral("função de agregação %1 não é permitida aqui").arg(fn));
        if (insideAgg_)
            fail(QStringLiteral("função de agregação %1 dentro de outra (posição %2)").arg(fn).arg(pos));
        expect(Tok::LParen, "'('");
        AggFn kind;
        NodeP arg;
        // The asterisk arrives as the multiplication operator, and inside COUNT it stands for
        // whole rows, without an argument.
        if (fn == QLatin1String("COUNT") && isOp("*")) {
            take();
            kind = AggFn::CountStar;
        } else {
            // Lets fieldNode accept fields while the argument is parsed, and makes a second
            // aggregate inside it an error.
            insideAgg_ = true;
            arg = parseOr();
            insideAgg_ = false;
            kind = fn == QLatin1String("SUM")  ? AggFn::Sum
                : fn == QLatin1String("COUNT") ? AggFn::Count
                : fn == QLatin1String("MIN")   ? AggFn::Min
                : fn == QLatin1String("MAX")   ? AggFn::Max
                                               : AggFn::Avg;
            // The literal NULL gets a type that passes the checks below: COUNT(NULL) is then 0 and
            // SUM(NULL) null.
            if (arg->type == VT::Null)
                arg = nullConst(kind == AggFn::Min || kind == AggFn::Max || kind == AggFn::Count ? VT::Int : VT::Float);
            // COUNT only asks whether a value is null, which works for a binary field; the other
            // functions would need its value.
            if (arg->type == VT::Blob && kind != AggFn::Count)
                fail(QStringLiteral("campo binário não pode ser agregado"));
            if ((kind == AggFn::Sum || kind == AggFn::Avg) && arg->type != VT::Int && arg->type != VT::Float
                && arg->type != VT::Decimal)
                fail(QStringLiteral("%1 exige um valor numérico").arg(fn));
        }
        expect(Tok::RParen, "')'");
        auto n = std::make_unique<AggNode>(kind, std::move(arg), cs_);
        aggs.push_back(n.get());
        return n;
    }

    NodeP parsePrimary()
    {
        const Token t = take();
        switch (t.kind) {
        case Tok::Num: {
            const bool frac = t.text.contains(QLatin1Char('.')) || t.text.contains(QLatin1Char('e'))
                || t.text.contains(QLatin1Char('E'));
            bool ok = false;
            // Digits alone give an integer. A number too long for 64 bits falls through and
            // becomes a double that keeps its written digits.
            if (!frac) {
                const qint64 v = t.text.toLongLong(&ok);
                if (ok)
                    return intConst(v);
            }
            const double d = QLocale::c().toDouble(t.text, &ok);
            if (!ok)
                fail(QStringLiteral("número inválido '%1'").arg(t.text));
            auto c = floatConst(d);
            // Lets coerce read the literal exactly later: 0.1 beside a decimal field is the
            // decimal 0.1 and not the nearest double.
            c->numText = t.text;
            return c;
        }
        case Tok::Str:
            return stringConst(t.text);
        case Tok::Name:
            // "text" that names no field is a text literal, as older filters write them.
            if (t.doubleQuoted && (!resolve_ || resolve_(t.text).index < 0))
                return stringConst(t.text);
            return fieldNode(t.text, t.pos);
        case Tok::LParen: {
            Depth guard(depth_);
            NodeP n = parseOr();
            expect(Tok::RParen, "')'");
            return n;
        }
        case Tok::Ident: {
            // The parenthesis is what makes a word a function, so a field named YEAR can still be
            // used bare.
            if (peek().kind == Tok::LParen)
                return parseFunction(t);
            const QString up = t.text.toUpper();
            // These three words win over a field of the same name, which must then be written in
            // brackets.
            if (up == QLatin1String("TRUE"))
                return boolConst(kTrue);
            if (up == QLatin1String("FALSE"))
                return boolConst(kFalse);
            if (up == QLatin1String("NULL"))
                return nullConst(VT::Null);
            static const QStringList reserved = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("IN")};
            if (reserved.contains(up))
                fail(QStringLiteral("'%1' inesperado na posição %2").arg(t.text).arg(t.pos));
            const ExprField f = resolve_ ? resolve_(t.text) : ExprField{};
            // A field of that name comes first; only when there is none do the bare words mean the
            // current moment or day.
            if (f.index < 0 && (up == QLatin1String("GETDATE") || up == QLatin1String("NOW")))
                return std::make_unique<NowNode>(options_.now, false);
            if (f.index < 0 && up == QLatin1String("DATE"))
                return std::make_unique<NowNode>(options_.now, true);
            return fieldNode(t.text, t.pos);
        }
        case Tok::End:
            fail(QStringLiteral("a expressão termina antes do esperado"));
        default:
            fail(QStringLiteral("'%1' inesperado na posição %2").arg(describe(t)).arg(t.pos));
        }
    }

    const FieldResolver& resolve_;
    const ExprOptions& options_;
    bool aggregates_;
    Qt::CaseSensitivity cs_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool insideAgg_ = false;
};

// The type a caller sees for the computed value. The date kind splits one internal type into
// three, and an untyped null or a Blob is Unknown.
FieldType resultTypeOf(const Node& n)
{
    switch (n.type) {
    case VT::Bool:
        return FieldType::Boolean;
    case VT::Int:
        return FieldType::Integer;
    case VT::Float:
        return FieldType::Float;
    case VT::Decimal:
        return FieldType::BCD;
    case VT::String:
        return FieldType::String;
    case VT::DateTime:
        return n.dtKind == DtKind::Date ? FieldType::Date
            : n.dtKind == DtKind::Time  ? FieldType::Time
                                        : FieldType::DateTime;
    default:
        return FieldType::Unknown;
    }
}

// The way out of the tree: null becomes an invalid QVariant, and texts are copied so that the
// result does not depend on the row or on a node's buffer.
QVariant valueOf(Node& n, const RowReader& r)
{
    switch (n.type) {
    case VT::Bool: {
        const Tri t = n.test(r);
        return t == kUnknown ? QVariant() : QVariant(t == kTrue);
    }
    case VT::Int: {
        qint64 v;
        return n.getInt(r, v) ? QVariant(qlonglong(v)) : QVariant();
    }
    case VT::Float: {
        double v;
        return n.getFloat(r, v) ? QVariant(v) : QVariant();
    }
    case VT::Decimal: {
        Decimal v;
        return n.getDec(r, v) ? v.toVariant() : QVariant();
    }
    case VT::String: {
        QStringView v;
        return n.getString(r, v) ? QVariant(v.toString()) : QVariant();
    }
    case VT::DateTime: {
        ExprDateTime v;
        if (!n.getDT(r, v))
            return QVariant();
        switch (n.dtKind) {
        case DtKind::Date:
            return QVariant(exprToDate(v));
        case DtKind::Time:
            return QVariant(exprToTime(v));
        case DtKind::DateTime:
            return QVariant(exprToDateTime(v));
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

bool isBlank(const QString& s)
{
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Expression

// The two Impl structs hold the file's own node types. GCC reports that when the
// file is included, as in a unity batch, taking them for a header's types.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// An absent root means that the text was blank; such a filter accepts each row.
struct Expression::Impl {
    QString text;
    NodeP root;
    QVector<int> fields;
    bool constant = false;
    // Read only when the root is a constant condition; unknown is kept apart from false but
    // accepts no row either.
    Tri constValue = kTrue;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Expression::Expression() = default;
Expression::~Expression() = default;
// Defaulted here, where Impl is complete. Copies share one compiled tree and with it the text
// buffers inside its nodes.
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

static std::shared_ptr<Expression::Impl> compileImpl(
    const QString& text, const FieldResolver& resolve, const ExprOptions& options, bool filter)
{
    auto impl = std::make_shared<Expression::Impl>();
    impl->text = text;
    // Blank text is valid and leaves the root empty, which matches and value both treat as a case
    // of their own.
    if (isBlank(text))
        return impl;
    try {
        Parser p(text, resolve, options, false);
        NodeP root = p.parseAll();
        if (filter) {
            // A filter of just NULL is a legal condition that accepts nothing; other results that
            // are not Boolean are refused.
            if (root->type == VT::Null)
                root = boolConst(kUnknown);
            if (root->type != VT::Bool)
                fail(QStringLiteral("a expressão não é uma condição"));
        }
        impl->root = std::move(root);
        // The set hands the indexes over in ascending order and without repeats.
        for (int f : p.fields)
            impl->fields.push_back(f);
    } catch (const ParseError& e) {
        // Wraps parse errors alone. Overflows raised while folding are EDatabaseErrors already and
        // pass as they are.
        throw EDatabaseError(QStringLiteral("Expressão de filtro inválida: %1 (%2)").arg(text, e.reason));
    }
    impl->constant = impl->root->isConstNode();
    // The constant answer is kept, so matches need not visit the tree for filters such as 1 = 1.
    if (impl->constant && impl->root->type == VT::Bool) {
        NullReader nr;
        impl->constValue = impl->root->test(nr);
    }
    return impl;
}

Expression Expression::compileFilter(const QString& text, const FieldResolver& resolve, const ExprOptions& options)
{
    Expression e;
    e.d = compileImpl(text, resolve, options, true);
    return e;
}

Expression Expression::compile(const QString& text, const FieldResolver& resolve, const ExprOptions& options)
{
    Expression e;
    e.d = compileImpl(text, resolve, options, false);
    return e;
}

bool Expression::isEmpty() const
{
    return !d || !d->root;
}

const QString& Expression::text() const
{
    static const QString empty;
    return d ? d->text : empty;
}

bool Expression::isConstant() const
{
    // An empty expression counts as constant, since its answer does not depend on the row.
    return isEmpty() || d->constant;
}

const QVector<int>& Expression::fields() const
{
    static const QVector<int> none;
    return d ? d->fields : none;
}

// Only true accepts a row; false and unknown both refuse it. An expression compiled as a value
// that is not Boolean accepts no row, while an empty one accepts each.
bool Expression::matches(const RowReader& row) const
{
    if (isEmpty())
        return true;
    if (d->constant)
        return d->constValue == kTrue;
    Node& n = *d->root;
    if (n.type == VT::Bool)
        return n.test(row) == kTrue;
    return false;
}

namespace {

// The comparisons of an AND (or the one comparison) that is the whole filter;
// false when any part is something else.
bool columnConditions(Node* n, std::vector<Node*>& out)
{
    // Nested ANDs, which come from parentheses, are flattened into the same list. An OR, a NOT, a
    // LIKE or an unknown constant among the operands makes the whole filter unsuitable.
    if (auto* a = dynamic_cast<AndNode*>(n)) {
        for (const NodeP& item : a->items)
            if (!columnConditions(item.get(), out))
                return false;
        return true;
    }
    if (n->columnField() < 0)
        return false;
    out.push_back(n);
    return true;
}

} // namespace

qint64 Expression::filterColumns(
    const std::function<ExprColumn(int field)>& column, const uint32_t* in, size_t n, uint32_t* out) const
{
    // The answer -1 means "not handled": the caller has to evaluate row by row and must not use
    // the contents of out. A count of 0 is different and means that no row passed.
    if (isEmpty() || d->constant || !d->root || d->root->type != VT::Bool)
        return -1;
    std::vector<Node*> conditions;
    if (!columnConditions(d->root.get(), conditions) || conditions.empty())
        return -1;
    std::vector<ExprColumn> columns;
    for (Node* c : conditions) {
        // columns[i] belongs to conditions[i]; a field tested twice is asked for twice.
        columns.push_back(column(c->columnField()));
        size_t none = 0;
        // An empty block tells whether the comparison reads that kind of column.
        if (columns.back().kind == ExprColumn::Kind::None || !c->filterColumn(columns.back(), in, 0, out, none))
            return -1;
    }
    // A block of rows through every condition in turn: the rows that fail one
    // (null included: unknown in an AND never passes) are not read by the next.
    // The comparisons neither raise nor depend on each other, so the rows kept
    // are those the row-by-row evaluation keeps.
    constexpr size_t kBlock = 4096;
    size_t kept = 0;
    for (size_t at = 0; at < n; at += kBlock) {
        // For 10000 rows the blocks are 4096, 4096 and 1808 long. Results are packed one after
        // another in out, in the order of in.
        const size_t len = std::min(kBlock, n - at);
        size_t k = 0;
        if (!conditions[0]->filterColumn(columns[0], in + at, len, out + kept, k))
            return -1;
        // Later conditions filter the survivors in place, which keepRows allows. The loop ends
        // early when none is left.
        for (size_t i = 1; i < conditions.size() && k > 0; ++i)
            if (!conditions[i]->filterColumn(columns[i], out + kept, k, out + kept, k))
                return -1;
        kept += k;
    }
    return qint64(kept);
}

QVariant Expression::value(const RowReader& row) const
{
    if (isEmpty())
        return QVariant();
    return valueOf(*d->root, row);
}

FieldType Expression::resultType() const
{
    if (isEmpty())
        return FieldType::Unknown;
    return resultTypeOf(*d->root);
}

// ---------------------------------------------------------------------------
// AggregateExpression

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// Unlike in Expression, the state changes after compilation: the nodes in aggs hold the running
// totals, so copies of an AggregateExpression share those totals too.
struct AggregateExpression::Impl {
    QString text;
    NodeP root;
    std::vector<AggNode*> aggs;
    QVector<int> fields;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

AggregateExpression::AggregateExpression() = default;
AggregateExpression::~AggregateExpression() = default;
AggregateExpression::AggregateExpression(const AggregateExpression&) = default;
AggregateExpression& AggregateExpression::operator=(const AggregateExpression&) = default;
AggregateExpression::AggregateExpression(AggregateExpression&&) noexcept = default;
AggregateExpression& AggregateExpression::operator=(AggregateExpression&&) noexcept = default;

AggregateExpression AggregateExpression::compile(
    const QString& text, const FieldResolver& resolve, const ExprOptions& options)
{
    AggregateExpression e;
    auto impl = std::make_shared<Impl>();
    impl->text = text;
    if (!isBlank(text)) {
        try {
            // The last argument permits aggregate functions and, in turn, forbids fields outside
            // them.
            Parser p(text, resolve, options, true);
            impl->root = p.parseAll();
            impl->aggs = p.aggs;
            for (int f : p.fields)
                impl->fields.push_back(f);
        } catch (const ParseError& e) {
            throw EDatabaseError(QStringLiteral("Expressão de agregado inválida: %1 (%2)").arg(text, e.reason));
        }
    }
    e.d = std::move(impl);
    return e;
}

bool AggregateExpression::isEmpty() const
{
    return !d || !d->root;
}

const QString& AggregateExpression::text() const
{
    static const QString empty;
    return d ? d->text : empty;
}

const QVector<int>& AggregateExpression::fields() const
{
    static const QVector<int> none;
    return d ? d->fields : none;
}

FieldType AggregateExpression::resultType() const
{
    if (isEmpty())
        return FieldType::Unknown;
    return resultTypeOf(*d->root);
}

// Starts a new group: totals, counts and best values are forgotten while the compiled tree stays.
// A freshly compiled expression starts out in this state.
void AggregateExpression::reset()
{
    if (isEmpty())
        return;
    for (AggNode* a : d->aggs)
        a->reset();
}

// Call once per row of the group. The row is read during the call and may change afterwards, as
// texts that are kept are copied.
void AggregateExpression::accumulate(const RowReader& row)
{
    if (isEmpty())
        return;
    for (AggNode* a : d->aggs)
        a->accumulate(row);
}

QVariant AggregateExpression::result() const
{
    if (isEmpty())
        return QVariant();
    // No row is needed: fields occur only inside aggregates, which answer from their totals, and
    // the rest of the tree combines those. For SUM(A) / COUNT(*) with totals 7 and 2 it gives 3.5.
    // Reading changes no totals, so more rows may follow.
    NullReader nr;
    return valueOf(*d->root, nr);
}

} // namespace qv::data
