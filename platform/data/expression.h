#pragma once
// Filter and aggregate expressions of client datasets.
//
// An expression is compiled once against the fields of a dataset (a resolver
// maps a field name, case-insensitively, to its index and type) and evaluated
// many times against rows (a RowReader hands back the typed value of a field by
// index). Compilation checks names and types, folds constants and picks typed
// comparison nodes, so evaluation does no name lookup, no allocation and no
// string copy for the common predicates.
//
// Filter syntax (client-dataset filters):
//   comparisons  = <> != < > <= >=          logic  AND OR NOT ( )
//   literals     'text' ('' inside is a quote), 12, 3.75, True, False, NULL,
//                dates 'DD/MM/YYYY' or 'DD/MM/YYYY HH:MM[:SS]' when compared with a
//                date/time field (also 'YYYY-MM-DD', and 'HH:MM[:SS]' for time fields)
//   fields       NAME, [NAME WITH BLANKS], "NAME WITH BLANKS" (case-insensitive; a
//                "double-quoted" text that names no field is a text literal)
//   predicates   X LIKE 'A%_b' (NOT LIKE), X IS NULL, X IS NOT NULL,
//                X IN (a, b, c) (NOT IN), a Boolean field on its own
//   arithmetic   + - * /, unary -, text concatenation with + or ||, date + days,
//                date - date (days). Integers give integers (/ a float) and raise
//                on overflow; BCD fields with integers, decimals or number literals
//                give exact decimals (products at the sum of the scales, quotients
//                with six more decimals, rounded half away from zero; more than 18
//                digits raise); anything with a float gives a float.
//   functions    UPPER LOWER TRIM TRIMLEFT TRIMRIGHT SUBSTRING(s, start[, len])
//                YEAR MONTH DAY HOUR MINUTE SECOND GETDATE() DATE() DATE(x) TIME(x)
//   Keywords and function names are case-insensitive.
//
// Types: a text literal compared with a numeric, date or Boolean operand is read as
// that type when the expression is compiled ('5' = NUM); a text field compared with
// a number is read as a number on each row (a text that is no number compares false).
// Text comparisons and LIKE distinguish upper and lower case unless
// ExprOptions::caseInsensitive; fixed-width (FixedChar) fields compare without their
// trailing blanks. With partial compare (the default), X = 'AB*' matches texts that
// begin with "AB".
//
// Nulls: any comparison, LIKE or IN with a null operand is unknown, which a filter
// rejects; NOT of unknown stays unknown (so neither X = 1 nor NOT (X = 1) accepts a
// row whose X is null); unknown AND false is false, unknown OR true is true.
// Arithmetic and functions of null are null; division by zero is null.
// Comparisons of a BCD field with an integer, another BCD or a literal are exact
// (VALOR = 0.3 holds for 0.1 + 0.2); SUM, AVG, MIN and MAX of BCD values are exact
// decimals (AVG with four more decimals).
//
// A malformed expression raises EDatabaseError naming it:
//   "Expressão de filtro inválida: <expression> (<reason>)"
//   "Expressão de agregado inválida: <expression> (<reason>)"
//
// Instances are not thread-safe: an expression keeps scratch buffers for the texts
// it computes. Copies share the compiled tree (cheap; use them on one thread); copies
// of an AggregateExpression share its accumulated state as well.

#include "platform/data/dataset.h"
#include "platform/data/errors.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace qv::data {

// ---------------------------------------------------------------------------
// Date-time values inside expressions: milliseconds, Julian day * 86 400 000 plus
// the milliseconds of the day. A Date field has 0 ms of day; a Time field has day 0.
using ExprDateTime = qint64;
constexpr qint64 kExprMsecsPerDay = 86400000;
ExprDateTime exprDateTime(const QDate& date, const QTime& time = QTime(0, 0));
ExprDateTime exprDateTime(const QDateTime& dateTime);
ExprDateTime exprTime(const QTime& time);
QDateTime exprToDateTime(ExprDateTime v); // day 0 (time only) gives an invalid date part
QDate exprToDate(ExprDateTime v);
QTime exprToTime(ExprDateTime v);

// ---------------------------------------------------------------------------
// The row an expression is evaluated against. Each getter returns false when the
// field is null (out is then untouched) and is only called for fields of its types:
//   getInt       Integer, SmallInt
//   getFloat     Float, BCD
//   getDecimal   BCD, exactly (the default reads getFloat through its shortest text)
//   getBool      Boolean
//   getString    String, FixedChar, Memo (the view must stay valid until the
//                evaluating call returns: point it into the stored value)
//   getDateTime  Date, Time, DateTime (see ExprDateTime)
//   isNull       any field (IS NULL on any type, Blob included)
class RowReader {
public:
    virtual ~RowReader() = default;
    virtual bool isNull(int field) const = 0;
    virtual bool getInt(int field, qint64& out) const = 0;
    virtual bool getFloat(int field, double& out) const = 0;
    virtual bool getDecimal(int field, Decimal& out) const;
    virtual bool getBool(int field, bool& out) const = 0;
    virtual bool getString(int field, QStringView& out) const = 0;
    virtual bool getDateTime(int field, ExprDateTime& out) const = 0;
};

// A RowReader over a row stored as QVariants in field order (a null QVariant is a
// null value): integers as int/qlonglong, floats as double, BCD as Decimal, double
// or a text with "." decimals, Boolean as bool, texts as QString, dates as QDate, QTime
// or QDateTime. setRow() before each evaluation; no copy is made.
class VariantRowReader final : public RowReader {
public:
    VariantRowReader() = default;
    explicit VariantRowReader(const QVariant* row, int count = -1) : row_(row), count_(count) { }
    void setRow(const QVariant* row, int count = -1)
    {
        row_ = row;
        count_ = count;
        scratch_.clear();
    }
    bool isNull(int field) const override;
    bool getInt(int field, qint64& out) const override;
    bool getFloat(int field, double& out) const override;
    bool getDecimal(int field, Decimal& out) const override;
    bool getBool(int field, bool& out) const override;
    bool getString(int field, QStringView& out) const override;
    bool getDateTime(int field, ExprDateTime& out) const override;

private:
    const QVariant* at(int field) const;
    const QVariant* row_ = nullptr;
    int count_ = -1; // -1: unchecked
    mutable std::vector<QString> scratch_; // texts of values not stored as QString
};

// A field's cells as a dataset holds them, indexed by row, for filters
// evaluated over columns (Expression::filterColumns); kind None for a field held
// otherwise. Each cell is 64 bits: Int an integer, Float a double, Scaled a BCD
// mantissa at `scale` decimals, Date a Julian day, DateTime milliseconds (as
// ExprDateTime; Time fields too), Text the offset of the text in `texts` in the
// low 32 bits and its length in the high 32. Bit r % 64 of nulls[r / 64] set:
// row r is null.
struct ExprColumn {
    enum class Kind : quint8 { None, Int, Float, Scaled, Date, DateTime, Text };
    Kind kind = Kind::None;
    int scale = 0;
    const quint64* cells = nullptr;
    const quint64* nulls = nullptr;
    const char16_t* texts = nullptr;
};

// ---------------------------------------------------------------------------
// Field resolution at compile time.
struct ExprField {
    int index = -1; // < 0: no such field
    FieldType type = FieldType::Unknown;
};
// Maps a field name (as written, without brackets or quotes) to the field; must
// compare names case-insensitively. Return index -1 for an unknown name.
using FieldResolver = std::function<ExprField(const QString& name)>;

// A resolver over definitions: field i of the expression is defs[i].
FieldResolver fieldResolver(const QVector<TFieldDef>& defs);

struct ExprOptions {
    bool caseInsensitive = false; // foCaseInsensitive: texts and LIKE ignore case
    bool partialCompare = true; // false (foNoPartialCompare): 'AB*' is the literal text
    std::function<QDateTime()> now; // GETDATE/DATE; empty: the program clock (qv::sys::Clock)
};

// ---------------------------------------------------------------------------
// A compiled filter (or any scalar expression).
class Expression {
public:
    Expression(); // empty: matches every row, value null
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // A filter: must be a logical expression. An empty (blank) text gives an empty
    // Expression that matches every row. Raises EDatabaseError naming the text.
    static Expression compileFilter(const QString& text, const FieldResolver& resolve, const ExprOptions& options = {});
    // Any scalar expression (logical, number, text, date).
    static Expression compile(const QString& text, const FieldResolver& resolve, const ExprOptions& options = {});

    bool isEmpty() const;
    const QString& text() const;
    // True when the value does not depend on the row (1=2, 1=1: folded when compiled).
    bool isConstant() const;
    // The fields the expression reads (sorted, unique).
    const QVector<int>& fields() const;

    // Filter test: true only when the expression is true (unknown and false reject).
    bool matches(const RowReader& row) const;
    // The same over typed columns, a block of rows at a time: keeps in `out`
    // (which may be `in`) the rows of in[0..n) the filter accepts and returns
    // their count, when the filter is a comparison of a field with a constant
    // or an AND of such comparisons over fields `column` hands out; otherwise
    // does nothing and returns -1 (evaluate row by row).
    qint64 filterColumns(
        const std::function<ExprColumn(int field)>& column, const uint32_t* in, size_t n, uint32_t* out) const;
    // The value as a QVariant: bool, qlonglong, double, QString, QDateTime / QDate /
    // QTime (by the type of the source), or a null QVariant.
    QVariant value(const RowReader& row) const;
    // The type the value has (Boolean, Integer (64-bit), Float, String, Date, Time,
    // DateTime; Unknown for a constant null).
    FieldType resultType() const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

// ---------------------------------------------------------------------------
// A maintained aggregate: SUM, COUNT, MIN, MAX, AVG over expressions of fields
// (SUM(QTD*VALOR), COUNT(*), COUNT(X) counts non-null X), combined with constants
// and one another (SUM(A)/COUNT(*), SUM(A)+SUM(B)). Fields may appear only inside
// an aggregate function. Nulls are skipped.
//   reset(); for each row accumulate(row); result()
// result(): null when no row was accumulated (or every value was null), but COUNT
// gives 0. SUM of integers is a qlonglong, of floats a double; AVG a double; COUNT
// a qlonglong; MIN/MAX of the argument's type.
class AggregateExpression {
public:
    AggregateExpression();
    ~AggregateExpression();
    AggregateExpression(const AggregateExpression&);
    AggregateExpression& operator=(const AggregateExpression&);
    AggregateExpression(AggregateExpression&&) noexcept;
    AggregateExpression& operator=(AggregateExpression&&) noexcept;

    static AggregateExpression compile(
        const QString& text, const FieldResolver& resolve, const ExprOptions& options = {});

    bool isEmpty() const;
    const QString& text() const;
    const QVector<int>& fields() const;
    FieldType resultType() const;

    void reset();
    void accumulate(const RowReader& row);
    QVariant result() const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace qv::data
