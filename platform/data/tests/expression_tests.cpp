/*
 * Checks the filter, value and aggregate expressions of platform/data, plus the row reader they
 * draw fields from, against one small table held in memory. A text is compiled against the field
 * definitions, then run over the rows through a VariantRowReader, and the IDs kept or the value
 * computed are compared with a list worked out by hand. A second layout holds the same rows as
 * typed columns, so that the block evaluation can be compared with the row-by-row one. Texts that
 * must be refused are checked by the wording of their EDatabaseError. The expected lists depend on
 * the fixture's contents, so a changed cell or row affects many cases at once.
 */
#include "platform/data/expression.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace qv::data;

namespace {

// A small table with every kind of field, nulls in row 3 and a few traps: a quote
// in a name, padded fixed-width codes, numbers kept as texts, a leap day.
struct Fixture {
    QVector<TFieldDef> defs;
    QVector<QVector<QVariant>> rows;

    Fixture()
    {
        // The order here is part of the tests: rows are positional, ids() reads the ID from column
        // 0, and the fields() checks expect the indexes 0 and 2 for ID and VALOR. A new field
        // belongs at the end, with a value in each row, because FixtureColumns reads one cell per
        // definition.
        defs = {fieldDef("ID", FieldType::Integer), fieldDef("NOME", FieldType::String, 40),
            fieldDef("VALOR", FieldType::Float), bcdDef("PRECO", 15, 2), fieldDef("ATIVO", FieldType::Boolean),
            fieldDef("DATA", FieldType::Date), fieldDef("HORA", FieldType::Time),
            fieldDef("MOMENTO", FieldType::DateTime), fieldDef("COD", FieldType::FixedChar, 5),
            fieldDef("FOTO", FieldType::Blob), fieldDef("NOME COMPLETO", FieldType::String, 60),
            fieldDef("QTD", FieldType::SmallInt), fieldDef("STATUS", FieldType::String, 2),
            fieldDef("OBS", FieldType::Memo)};
        // An invalid QVariant is the null of this table. It differs from the empty text that row 5
        // has in NOME COMPLETO, which is a value and compares as one.
        const QVariant n;
        // Some cells sit exactly on a boundary: MOMENTO of row 5 is midnight and so equals its
        // DATA, row 4 is at noon, exactly half a day, and COD of row 4 is stored without the
        // padding that row 1 has for the same code. Rounding or tidying these values would empty
        // the cases built on them.
        rows = {
            {1, "Ana", 10.5, "1250.00", true, QDate(2024, 1, 15), QTime(8, 30),
                QDateTime(QDate(2024, 1, 15), QTime(8, 30)), "AB   ", QByteArray("\x01\x02", 2), "Ana Maria", 3, "3",
                QByteArray("nota longa")},
            {2, "bruno", 20.0, "99.90", false, QDate(2023, 12, 31), QTime(17, 0),
                QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "XY   ", n, "Bruno Souza", 0, "1", n},
            {3, "O'Neil", n, n, n, n, n, n, n, n, n, n, n, n},
            {4, "Carla", -5.0, "0.00", true, QDate(2024, 2, 29), QTime(12, 0),
                QDateTime(QDate(2024, 2, 29), QTime(12, 0)), "AB", n, "Carla", 7, "10", "50% de desconto"},
            {5, n, 0.0, "10.5", false, QDate(2024, 1, 1), QTime(0, 0), QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                "ZZ   ", n, "", 12, "x", n},
        };
    }

    // Defined inline by hand: the shorthands of dataset.h belong to the engine.
    static TFieldDef fieldDef(const char* name, FieldType t, int size = 0)
    {
        TFieldDef d;
        d.name = QString::fromUtf8(name);
        d.type = t;
        d.size = size;
        return d;
    }
    // Precision and scale go into fields of their own, while size stays 0. The scale decides how a
    // stored text becomes an integer in FixtureColumns: with scale 2, "99.90" is held as 9990.
    static TFieldDef bcdDef(const char* name, int precision, int scale)
    {
        TFieldDef d = fieldDef(name, FieldType::BCD);
        d.precision = precision;
        d.scale = scale;
        return d;
    }

    // Evaluates the expression one row at a time, moving a single reader from row to row, and
    // returns the IDs of the matching rows in table order. The column tests use this result as
    // their reference. A condition that is null for a row leaves that row out, just as a false one
    // does.
    QList<int> ids(const Expression& e) const
    {
        QList<int> out;
        VariantRowReader r;
        for (const auto& row : rows) {
            r.setRow(row.constData(), int(row.size()));
            if (e.matches(r))
                out << row[0].toInt();
        }
        return out;
    }

    QList<int> filter(const QString& text, const ExprOptions& options = {}) const
    {
        return ids(Expression::compileFilter(text, fieldResolver(defs), options));
    }

    // Feeds the first rowCount rows to the aggregate. The default of -1 takes the whole table,
    // while 0 accumulates nothing and so shows the result of an aggregate that has only been
    // reset.
    QVariant aggregate(const QString& text, int rowCount = -1) const
    {
        AggregateExpression a = AggregateExpression::compile(text, fieldResolver(defs));
        a.reset();
        VariantRowReader r;
        const int n = rowCount < 0 ? int(rows.size()) : rowCount;
        for (int i = 0; i < n; ++i) {
            r.setRow(rows[i].constData(), int(rows[i].size()));
            a.accumulate(r);
        }
        return a.result();
    }
};

struct FilterCase {
    const char* text;
    // IDs in table order; the comparison is between lists, so the order counts as well as the
    // content.
    QList<int> expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failing case shows its filter text instead of a dump of the struct's bytes. It has to stay in
// the namespace of FilterCase to be found.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.text;
}

class FilterTable : public ::testing::TestWithParam<FilterCase> { };

TEST_P(FilterTable, SelectsTheExpectedRows)
{
    // Built once and shared by the parameterised cases, which only read it.
    static const Fixture fx;
    const FilterCase& c = GetParam();
    EXPECT_EQ(fx.filter(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A quoted number is compared as a number when the other side is numeric, and a text field is
// converted when the constant is a number. "STATUS > 2" keeps rows 1 and 4 because 3 and 10 exceed
// 2; as texts, '10' would sort before '2'. The 'x' of row 5 is no number and matches nothing.
// "NOME > 'B'" includes bruno because lower-case letters sort after upper-case ones, and double
// quotes fall back to a text when they name no field.
INSTANTIATE_TEST_SUITE_P(Comparisons, FilterTable,
    ::testing::Values(FilterCase{"ID = 2", {2}}, FilterCase{"ID <> 2", {1, 3, 4, 5}},
        FilterCase{"ID != 2", {1, 3, 4, 5}}, FilterCase{"ID < 3", {1, 2}}, FilterCase{"ID > 3", {4, 5}},
        FilterCase{"ID <= 3", {1, 2, 3}}, FilterCase{"ID >= 4", {4, 5}}, FilterCase{"2 < ID", {3, 4, 5}},
        FilterCase{"3 >= ID", {1, 2, 3}}, FilterCase{"VALOR > 10", {1, 2}}, FilterCase{"VALOR = 10.5", {1}},
        FilterCase{"VALOR < 0", {4}}, FilterCase{"ID = 2.0", {2}}, FilterCase{"ID < 2.5", {1, 2}},
        FilterCase{"VALOR > ID", {1, 2}}, FilterCase{"PRECO >= 99.9", {1, 2}}, FilterCase{"QTD > ID", {1, 4, 5}},
        // text literal compared with numeric fields, numeric texts with numbers
        FilterCase{"'5' = ID", {5}}, FilterCase{"ID = '2'", {2}}, FilterCase{"VALOR = '10.5'", {1}},
        FilterCase{"VALOR = '10,5'", {1}}, FilterCase{"ID > '3'", {4, 5}}, FilterCase{"ID = '2.5'", {}},
        FilterCase{"STATUS = 3", {1}}, FilterCase{"STATUS > 2", {1, 4}}, FilterCase{"STATUS = '3'", {1}},
        // texts: case-sensitive, quotes doubled, fixed-width without the blanks
        FilterCase{"NOME = 'Ana'", {1}}, FilterCase{"NOME = 'ana'", {}}, FilterCase{"NOME = 'O''Neil'", {3}},
        FilterCase{"NOME > 'B'", {2, 3, 4}}, FilterCase{"NOME <> 'Ana'", {2, 3, 4}}, FilterCase{"COD = 'AB'", {1, 4}},
        FilterCase{"COD = 'AB   '", {1, 4}}, FilterCase{"COD <> 'AB'", {2, 5}}, FilterCase{"NOME = 'An*'", {1}},
        FilterCase{"NOME <> 'An*'", {2, 3, 4}}, FilterCase{"[NOME COMPLETO] = 'Carla'", {4}},
        FilterCase{"\"NOME COMPLETO\" = 'Carla'", {4}}, FilterCase{"NOME = \"Carla\"", {4}},
        FilterCase{"nome = 'Ana'", {1}}, FilterCase{"[nome completo] = 'Ana Maria'", {1}},
        FilterCase{"NOME = [NOME COMPLETO]", {4}}, FilterCase{"OBS = 'nota longa'", {1}}));

// AND binds tighter than OR: "ID = 1 or ID = 2 and VALOR > 100" keeps row 1 because the AND part
// is false only for its own branch. Grouped from the left, the same text would keep nothing, since
// no VALOR exceeds 100.
INSTANTIATE_TEST_SUITE_P(Logic, FilterTable,
    ::testing::Values(FilterCase{"ID > 1 AND ID < 4", {2, 3}}, FilterCase{"ID = 1 OR ID = 5", {1, 5}},
        FilterCase{"ID = 1 or ID = 2 and VALOR > 100", {1}}, FilterCase{"(ID = 1 OR ID = 2) AND VALOR > 15", {2}},
        FilterCase{"NOT ID = 1", {2, 3, 4, 5}}, FilterCase{"NOT (ID = 1 OR ID = 2)", {3, 4, 5}},
        FilterCase{"not not ID = 1", {1}}, FilterCase{"1=2", {}}, FilterCase{"1=1", {1, 2, 3, 4, 5}},
        FilterCase{"1=2 OR ID = 3", {3}}, FilterCase{"1=1 AND ID = 3", {3}}, FilterCase{"(ID>=2) and (ID<=3)", {2, 3}},
        FilterCase{"ID IN (1, 3, 9)", {1, 3}}, FilterCase{"ID NOT IN (1, 3)", {2, 4, 5}},
        FilterCase{"NOME IN ('Ana', 'Carla')", {1, 4}}, FilterCase{"ID IN ('2', 4)", {2, 4}},
        FilterCase{"VALOR IN (20, 10.5)", {1, 2}}, FilterCase{"COD IN ('AB', 'ZZ')", {1, 4, 5}}));

// Logic has three values here. For row 3, "VALOR > 0" is null and its negation is null too, so
// neither form keeps the row. In "ID NOT IN (1, NULL)", ID 2 differs from 1 but its comparison
// with NULL is unknown, so the list can't be ruled out and the result is empty. IS NULL is the
// test that does give true or false on a null.
INSTANTIATE_TEST_SUITE_P(Nulls, FilterTable,
    ::testing::Values(
        // row 3 is null almost everywhere, row 5 has a null NOME
        FilterCase{"VALOR IS NULL", {3}}, FilterCase{"VALOR IS NOT NULL", {1, 2, 4, 5}},
        FilterCase{"NOME IS NULL", {5}}, FilterCase{"FOTO IS NULL", {2, 3, 4, 5}}, FilterCase{"FOTO IS NOT NULL", {1}},
        FilterCase{"VALOR = 0 OR VALOR <> 0", {1, 2, 4, 5}}, FilterCase{"NOT (VALOR > 0)", {4, 5}},
        FilterCase{"NOT (NOME = 'Ana')", {2, 3, 4}}, FilterCase{"NOME <> 'Ana'", {2, 3, 4}},
        FilterCase{"VALOR IS NULL OR VALOR > 15", {2, 3}}, FilterCase{"ID = NULL", {}}, FilterCase{"NULL", {}},
        FilterCase{"NOT (ID = NULL)", {}}, FilterCase{"VALOR > 0 AND ID > 0", {1, 2}},
        FilterCase{"VALOR + 1 IS NULL", {3}}, FilterCase{"UPPER(NOME) IS NULL", {5}},
        FilterCase{"ID IN (1, NULL)", {1}}, FilterCase{"ID NOT IN (1, NULL)", {}}, FilterCase{"ATIVO IS NULL", {3}}));

// A date without a time stands for midnight, so MOMENTO of row 1, at 08:30, is greater than
// '15/01/2024'. Date differences are counted in days: row 2 gives 86399/86400, above 0.5, while
// row 4 gives exactly 0.5 and stays out. GETDATE() and DATE read the default clock here, so those
// two cases need a current date later than 29/02/2024, the last DATA in the table.
INSTANTIATE_TEST_SUITE_P(BooleansAndDates, FilterTable,
    ::testing::Values(FilterCase{"ATIVO = True", {1, 4}}, FilterCase{"ATIVO = FALSE", {2, 5}},
        FilterCase{"ATIVO", {1, 4}}, FilterCase{"NOT ATIVO", {2, 5}}, FilterCase{"ATIVO <> True", {2, 5}},
        FilterCase{"ATIVO = 1", {1, 4}}, FilterCase{"ATIVO = 'T'", {1, 4}}, FilterCase{"ATIVO AND ID > 1", {4}},
        FilterCase{"DATA = '15/01/2024'", {1}}, FilterCase{"DATA > '31/12/2023'", {1, 4, 5}},
        FilterCase{"DATA >= '31/12/2023' AND DATA < '01/02/2024'", {1, 2, 5}}, FilterCase{"DATA = '2024-02-29'", {4}},
        FilterCase{"MOMENTO = '15/01/2024 08:30:00'", {1}},
        FilterCase{"MOMENTO >= '31/12/2023 23:59:59'", {1, 2, 4, 5}}, FilterCase{"MOMENTO < '31/12/2023 23:59'", {}},
        FilterCase{"MOMENTO > '15/01/2024'", {1, 4}}, FilterCase{"HORA > '12:00:00'", {2}},
        FilterCase{"HORA <= '08:30'", {1, 5}}, FilterCase{"DATA < MOMENTO", {1, 2, 4}},
        FilterCase{"YEAR(DATA) = 2024", {1, 4, 5}}, FilterCase{"MONTH(MOMENTO) = 12", {2}},
        FilterCase{"DAY(DATA) = 29", {4}}, FilterCase{"HOUR(MOMENTO) = 23", {2}},
        FilterCase{"DATA + 1 = '16/01/2024'", {1}}, FilterCase{"MOMENTO - DATA > 0.5", {2}},
        FilterCase{"DATE(MOMENTO) = DATA", {1, 2, 4, 5}}, FilterCase{"DATA < GETDATE()", {1, 2, 4, 5}},
        FilterCase{"DATA <= DATE", {1, 2, 4, 5}}));

// SUBSTRING counts from 1: positions 2 and 3 of Carla are 'ar'. Starting past the end gives an
// empty text rather than null, which is why rows 1 to 4 match '' while the null NOME of row 5
// doesn't. '_%_%_' asks for at least three characters. Division by zero gives null instead of an
// error, so "ID / 0 IS NULL" holds for all five rows.
INSTANTIATE_TEST_SUITE_P(LikeAndFunctions, FilterTable,
    ::testing::Values(FilterCase{"NOME LIKE 'A%'", {1}}, FilterCase{"NOME LIKE 'a%'", {}},
        FilterCase{"NOME LIKE '%a'", {1, 4}}, FilterCase{"NOME LIKE '%r%'", {2, 4}}, FilterCase{"NOME LIKE '_na'", {1}},
        FilterCase{"NOME LIKE 'C%l_'", {4}}, FilterCase{"NOME LIKE '%'", {1, 2, 3, 4}},
        FilterCase{"NOME LIKE 'Ana'", {1}}, FilterCase{"NOME like 'ana'", {}},
        FilterCase{"NOME NOT LIKE '%a%'", {2, 3}}, FilterCase{"NOME LIKE 'O''%'", {3}},
        FilterCase{"COD LIKE 'AB'", {1, 4}}, FilterCase{"OBS LIKE '50%'", {4}},
        FilterCase{"[NOME COMPLETO] LIKE '% %'", {1, 2}}, FilterCase{"NOME LIKE '%%n%%'", {1, 2}},
        FilterCase{"NOME LIKE '_%_%_'", {1, 2, 3, 4}}, FilterCase{"UPPER(NOME) = 'BRUNO'", {2}},
        FilterCase{"LOWER(NOME) LIKE 'c%'", {4}}, FilterCase{"UPPER(NOME) LIKE '%A%'", {1, 4}},
        FilterCase{"TRIM(COD) = 'AB'", {1, 4}}, FilterCase{"SUBSTRING(NOME, 2, 2) = 'ar'", {4}},
        FilterCase{"SUBSTRING(NOME, 3) = 'uno'", {2}}, FilterCase{"SUBSTRING(NOME, 10, 2) = ''", {1, 2, 3, 4}},
        FilterCase{"NOME + '!' = 'Ana!'", {1}}, FilterCase{"NOME || ID = 'bruno2'", {2}},
        FilterCase{"'#' + ID = '#4'", {4}}, FilterCase{"VALOR * 2 = 21", {1}}, FilterCase{"VALOR / 2 = 10", {2}},
        FilterCase{"ID * QTD > 20", {4, 5}}, FilterCase{"ID - 1 = 0", {1}}, FilterCase{"-ID = -3", {3}},
        FilterCase{"ID + 1.5 = 3.5", {2}}, FilterCase{"ID / 0 IS NULL", {1, 2, 3, 4, 5}},
        FilterCase{"(ID + 1) * 2 = 6", {2}}, FilterCase{"upper(nome) = 'ANA' and not ativo = false", {1}}));

namespace {

// The fixture's rows as typed columns, the way a dataset holds them, for the
// filters evaluated over columns.
struct FixtureColumns {
    // One vector per field: cells has a 64-bit word per row, whose meaning depends on the column's
    // kind, and nulls has a bit per row. The columns below point into these vectors, so they are
    // usable only while this object lives and its vectors keep their size.
    std::vector<std::vector<quint64>> cells, nulls;
    // A single pool of UTF-16 characters shared by the text columns; each text cell says which
    // slice of it is its own.
    std::vector<char16_t> texts;
    std::vector<ExprColumn> columns;

    explicit FixtureColumns(const Fixture& fx)
    {
        const size_t n = fx.rows.size();
        cells.assign(size_t(fx.defs.size()), std::vector<quint64>(n, 0));
        // One word holds the null bits of up to 64 rows. That is enough for the five of the
        // fixture, but a longer table would need more words and an index of r / 64 where the bits
        // are set.
        nulls.assign(size_t(fx.defs.size()), std::vector<quint64>(1, 0));
        columns.resize(size_t(fx.defs.size()));
        using K = ExprColumn::Kind;
        for (int f = 0; f < fx.defs.size(); ++f) {
            const TFieldDef& d = fx.defs[f];
            ExprColumn& c = columns[size_t(f)];
            switch (d.type) {
            case FieldType::Integer:
            case FieldType::SmallInt:
                c.kind = K::Int;
                break;
            case FieldType::Float:
                c.kind = K::Float;
                break;
            case FieldType::BCD:
                c.kind = K::Scaled;
                c.scale = d.scale;
                break;
            case FieldType::Date:
                c.kind = K::Date;
                break;
            // Both are held as ExprDateTime values, so the kind alone no longer tells them apart.
            // The field type has to be looked at again below, where a time of day and a full
            // moment go through different conversions.
            case FieldType::Time:
            case FieldType::DateTime:
                c.kind = K::DateTime;
                break;
            case FieldType::String:
            case FieldType::FixedChar:
            case FieldType::Memo:
                c.kind = K::Text;
                break;
            // Boolean and Blob fields keep the kind of a default ExprColumn, the same one that
            // makes filterColumns refuse in the test below. Their null bits are still filled.
            default:
                break;
            }
            for (size_t r = 0; r < n; ++r) {
                const QVariant& v = fx.rows[int(r)][f];
                if (v.isNull()) {
                    // The cell stays 0, which is also what a real zero looks like, as with VALOR
                    // in row 5. The bit is therefore the only thing that tells a null from a zero.
                    nulls[size_t(f)][0] |= quint64(1) << r;
                    continue;
                }
                quint64& x = cells[size_t(f)][r];
                switch (c.kind) {
                case K::Int:
                    x = quint64(v.toLongLong());
                    break;
                case K::Float: {
                    const double dv = v.toDouble();
                    // Copies the bits of the double into the word. A cast would convert the number
                    // instead and turn 10.5 into the integer 10.
                    std::memcpy(&x, &dv, 8);
                    break;
                }
                case K::Scaled:
                    // Brings the number to the column's scale before taking its integer part:
                    // "10.5" becomes 10.50 and is stored as 1050. Without this step, a value
                    // written with fewer decimals would be read ten or a hundred times too small.
                    x = quint64(Decimal::fromString(v.toString()).rescaled(c.scale).mantissa());
                    break;
                case K::Date:
                    x = quint64(v.toDate().toJulianDay());
                    break;
                case K::DateTime:
                    x = quint64(d.type == FieldType::Time ? exprTime(v.toTime()) : exprDateTime(v.toDateTime()));
                    break;
                case K::Text: {
                    const QString t = v.toString();
                    // The low 32 bits are the offset in the pool and the high 32 bits the length,
                    // both in UTF-16 units. The offset must be taken before the characters are
                    // appended. NOME is the first text field, so Ana gets offset 0 and length 3,
                    // and bruno offset 3 and length 5.
                    x = quint64(texts.size()) | (quint64(t.size()) << 32);
                    texts.insert(texts.end(), t.utf16(), t.utf16() + t.size());
                    break;
                }
                default:
                    break;
                }
            }
        }
        // The pointers are taken only once everything has been stored: appending to texts can
        // reallocate the pool, and a pointer taken during the loop above could then refer to freed
        // memory.
        for (size_t f = 0; f < columns.size(); ++f) {
            columns[f].cells = cells[f].data();
            columns[f].nulls = nulls[f].data();
            columns[f].texts = texts.data();
        }
    }
};

} // namespace

// Filters of comparisons with constants (alone or joined by AND) are evaluated
// over the columns a block of rows at a time; they keep exactly the rows the
// row-by-row evaluation keeps, nulls and padded texts included. Filters of
// any other shape are left to the rows.
TEST(Filter, ComparisonsOverColumnsKeepTheRowsTheRowsKeep)
{
    static const Fixture fx;
    const FixtureColumns cols(fx);
    const auto column = [&](int f) { return cols.columns[size_t(f)]; };
    struct Case {
        const char* text;
        // Whether filterColumns is expected to take the filter. When false it must return a
        // negative number, which leaves the work to the row evaluation.
        bool overColumns;
    };
    // Two constants have more decimals than PRECO's scale of 2. Row 2 holds 99.90, which is
    // greater than 99.899; if the constant were rounded to 99.90, the row would be lost. Likewise
    // 0.00 in row 4 is less than 0.001, which a constant cut to 0.00 would deny. The refused cases
    // include OR, NOT, IN, a field against a field, and a text field against a number.
    const Case cases[] = {
        {"ID = 2", true},
        {"ID <> 2", true},
        {"ID >= 4", true},
        {"3 >= ID", true},
        {"QTD > 2", true},
        {"ID = 2.0", true},
        {"ID < 2.5", true},
        {"ID = '2'", true},
        {"VALOR > 10", true},
        {"VALOR < 0", true},
        {"VALOR = 10.5", true},
        {"VALOR <> 0", true},
        {"PRECO >= 99.9", true},
        {"PRECO = 10.50", true},
        {"PRECO < 0.001", true},
        {"PRECO > 99.899", true},
        {"PRECO <> 0", true},
        {"PRECO = 1250", true},
        {"NOME = 'Ana'", true},
        {"NOME = 'ana'", true},
        {"NOME <> 'Ana'", true},
        {"NOME > 'B'", true},
        {"COD = 'AB'", true},
        {"COD = 'AB   '", true},
        {"COD <> 'AB'", true},
        {"OBS = 'nota longa'", true},
        {"DATA = '15/01/2024'", true},
        {"DATA > '31/12/2023'", true},
        {"MOMENTO >= '31/12/2023 23:59:59'", true},
        {"MOMENTO > '15/01/2024'", true},
        {"HORA > '12:00:00'", true},
        {"HORA <= '08:30'", true},
        {"ID > 1 AND ID < 4", true},
        {"VALOR > 0 AND ID > 0", true},
        {"ID > 0 AND NOME <> 'Ana' AND PRECO >= 0", true},
        {"(ID >= 2) and (ID <= 3) and (DATA >= '31/12/2023' AND DATA < '01/02/2024')", true},
        {"ID = 1 OR ID = 5", false},
        {"NOT ID = 1", false},
        {"NOME = 'An*'", false},
        {"ID IN (1, 3)", false},
        {"VALOR > ID", false},
        {"NOME IS NULL", false},
        {"ATIVO", false},
        {"ATIVO AND ID > 1", false},
        {"YEAR(DATA) = 2024", false},
        {"1=1", false},
        {"STATUS = 3", false},
    };
    // The rows offered to the filter, by position in the table and not by ID. Here that is the
    // whole table.
    std::vector<uint32_t> all(fx.rows.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint32_t(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both settings must give the same answer about using the columns, and the rows kept must
        // follow the setting: "NOME = 'ana'" keeps nothing with case and row 1 without it.
        for (const bool insensitive : {false, true}) {
            ExprOptions options;
            options.caseInsensitive = insensitive;
            const Expression e = Expression::compileFilter(QString::fromUtf8(c.text), fieldResolver(fx.defs), options);
            std::vector<uint32_t> out(all.size());
            // The output needs room for as many rows as are offered, since a filter may keep them
            // all. The return value is the number of entries written, or -1 when the filter isn't
            // evaluated over columns; out is read only in the first case.
            const qint64 kept = e.filterColumns(column, all.data(), all.size(), out.data());
            EXPECT_EQ(kept >= 0, c.overColumns);
            if (kept < 0)
                continue;
            QList<int> ids;
            for (qint64 i = 0; i < kept; ++i)
                ids << fx.rows[int(out[size_t(i)])][0].toInt();
            // Both sides come from the same compiled expression, so this proves that the two
            // evaluations agree, not that the answer is right. FilterTable checks most of these
            // texts against lists written by hand.
            EXPECT_EQ(ids, fx.ids(e));
            // In place, and with a field held otherwise: nothing is touched.
            std::vector<uint32_t> same = all;
            // Input and output are the same array here. Only the first kept entries are compared,
            // because what follows them is not part of the result.
            EXPECT_EQ(e.filterColumns(column, same.data(), same.size(), same.data()), kept);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + kept, same.begin()));
            std::vector<uint32_t> untouched = all;
            EXPECT_EQ(
                e.filterColumns([](int) { return ExprColumn(); }, untouched.data(), untouched.size(), untouched.data()),
                -1);
            EXPECT_EQ(untouched, all);
        }
    }
    // Blocks of rows: many rows, every other one null.
    std::vector<quint64> big(10000), bigNulls(10000 / 64 + 1, 0);
    // Values cycle through 0 to 96 while odd rows are null. Since 97 is odd, a value falls on null
    // and non-null rows in turn: 11 is in row 11, which is null, and again in row 108, which must
    // be kept. The null bit of row 131 is bit 3 of word 2.
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = quint64(i % 97);
        if (i % 2)
            bigNulls[i / 64] |= quint64(1) << (i % 64);
    }
    ExprColumn bc;
    bc.kind = ExprColumn::Kind::Int;
    bc.cells = big.data();
    bc.nulls = bigNulls.data();
    const QVector<TFieldDef> one = {Fixture::fieldDef("N", FieldType::Integer)};
    const Expression e = Expression::compileFilter(QStringLiteral("N > 10 AND N < 50"), fieldResolver(one));
    std::vector<uint32_t> rows(big.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint32_t(i);
    const qint64 kept = e.filterColumns([&](int) { return bc; }, rows.data(), rows.size(), rows.data());
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < big.size(); ++i)
        if (i % 2 == 0 && big[i] > 10 && big[i] < 50)
            expected.push_back(i);
    // Stops the test if the counts differ, because entries of rows beyond kept are not results and
    // comparing them would only add noise.
    ASSERT_EQ(kept, qint64(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rows.begin()));
}

// "NOME > 'b'" shows that the option affects order as well as equality. With case, only bruno
// sorts after 'b'; without it, Carla and O'Neil do too.
TEST(Filter, CaseInsensitiveOptionAppliesToTextsAndLike)
{
    const Fixture fx;
    ExprOptions o;
    o.caseInsensitive = true;
    EXPECT_EQ(fx.filter("NOME = 'ANA'", o), QList<int>({1}));
    EXPECT_EQ(fx.filter("NOME LIKE 'b%'", o), QList<int>({2}));
    EXPECT_EQ(fx.filter("NOME LIKE '%A%'", o), QList<int>({1, 4}));
    EXPECT_EQ(fx.filter("NOME LIKE '%N%'", o), QList<int>({1, 2, 3}));
    EXPECT_EQ(fx.filter("NOME > 'b'", o), QList<int>({2, 3, 4}));
    EXPECT_EQ(fx.filter("NOME IN ('ana', 'CARLA')", o), QList<int>({1, 4}));
}

// With partialCompare off, the filter looks for a name that is literally An*, and there is none.
// The second check shows that the prefix match is on by default.
TEST(Filter, NoPartialCompareTakesTheAsteriskLiterally)
{
    const Fixture fx;
    ExprOptions o;
    o.partialCompare = false;
    EXPECT_EQ(fx.filter("NOME = 'An*'", o), QList<int>());
    EXPECT_EQ(fx.filter("NOME = 'An*'"), QList<int>({1}));
}

TEST(Filter, ClockComesFromTheOptions)
{
    const Fixture fx;
    ExprOptions o;
    // A fixed clock makes the expected rows independent of the day the test runs. DATE - 10 is
    // 31/12/2023, exactly the DATA of row 2, so >= keeps that row and > drops it.
    o.now = [] { return QDateTime(QDate(2024, 1, 10), QTime(9, 0)); };
    EXPECT_EQ(fx.filter("DATA < GETDATE()", o), QList<int>({2, 5}));
    EXPECT_EQ(fx.filter("DATA < DATE()", o), QList<int>({2, 5}));
    EXPECT_EQ(fx.filter("DATA >= DATE - 10", o), QList<int>({1, 2, 4, 5}));
    EXPECT_EQ(fx.filter("DATA > DATE - 10", o), QList<int>({1, 4, 5}));
}

// Blanks alone count as an empty filter, which keeps every row, including row 3 with its nulls.
TEST(Filter, EmptyTextMatchesEverything)
{
    const Fixture fx;
    const Expression e = Expression::compileFilter("   ", fieldResolver(fx.defs));
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(fx.ids(e), QList<int>({1, 2, 3, 4, 5}));
}

// A constant side that settles the result removes the field: false decides an AND and true decides
// an OR, whatever ID is. fields() gives each index once and in ascending order, not in the order
// of the text: VALOR comes first and appears twice, yet the result is 0, 2.
TEST(Filter, ConstantsAreFoldedAndFieldsListed)
{
    const Fixture fx;
    const auto r = fieldResolver(fx.defs);
    EXPECT_TRUE(Expression::compileFilter("1=2", r).isConstant());
    EXPECT_TRUE(Expression::compileFilter("(1 + 2) * 3 = 9 AND 'a' < 'b'", r).isConstant());
    EXPECT_TRUE(Expression::compileFilter("1=2 AND ID = 1", r).isConstant());
    EXPECT_TRUE(Expression::compileFilter("1=1 OR ID = 1", r).isConstant());
    const Expression e = Expression::compileFilter("VALOR > 1 AND (ID = 2 OR valor < 0)", r);
    EXPECT_FALSE(e.isConstant());
    EXPECT_EQ(e.fields(), QVector<int>({0, 2}));
}

// The result type is known from the compiled text, even when the value is null: "VALOR + NULL" is
// still Float. Dividing two integers gives a Float, so 1 / 4 is 0.25. BCD stays exact with a
// decimal constant, 1250.00 + 0.1 being 1250.10, but becomes Float when combined with a Float
// field. Adding whole days to a date keeps a Date, while half a day makes it a DateTime.
TEST(Expression, ValuesCarryTheirTypes)
{
    const Fixture fx;
    const auto r = fieldResolver(fx.defs);
    VariantRowReader row(fx.rows[0].constData(), int(fx.rows[0].size()));
    struct Case {
        const char* text;
        FieldType type;
        QVariant value;
    } cases[] = {
        {"ID * 2", FieldType::Integer, QVariant(qlonglong(2))},
        {"VALOR + 1", FieldType::Float, QVariant(11.5)},
        {"ID / 4", FieldType::Float, QVariant(0.25)},
        {"UPPER(NOME) + '-' + ID", FieldType::String, QVariant(QStringLiteral("ANA-1"))},
        {"DATA + 1", FieldType::Date, QVariant(QDate(2024, 1, 16))},
        {"DATA + 0.5", FieldType::DateTime, QVariant(QDateTime(QDate(2024, 1, 15), QTime(12, 0)))},
        {"HORA", FieldType::Time, QVariant(QTime(8, 30))},
        {"ID = 1", FieldType::Boolean, QVariant(true)},
        {"VALOR + NULL", FieldType::Float, QVariant()},
        {"NULL", FieldType::Unknown, QVariant()},
        {"PRECO", FieldType::BCD, Decimal(125000, 2).toVariant()},
        {"PRECO * 2", FieldType::BCD, Decimal(250000, 2).toVariant()},
        {"PRECO + 0.1", FieldType::BCD, Decimal(125010, 2).toVariant()},
        {"PRECO + VALOR", FieldType::Float, QVariant(1260.5)},
        {"'Tem ' || QTD", FieldType::String, QVariant(QStringLiteral("Tem 3"))},
    };
    for (const Case& c : cases) {
        const Expression e = Expression::compile(QString::fromUtf8(c.text), r);
        EXPECT_EQ(e.resultType(), c.type) << c.text;
        EXPECT_EQ(e.value(row), c.value) << c.text;
    }
}

// Arithmetic that leaves 64-bit integers or the calendar raises a clear error
// (at compile time when it folds, else on evaluation); nothing wraps around.
TEST(Expression, OverflowsRaiseOrGiveAValue)
{
    const Fixture fx;
    const auto r = fieldResolver(fx.defs);
    VariantRowReader row(fx.rows[0].constData(), int(fx.rows[0].size())); // DATA = 15/01/2024
    // The distances are computed so that the texts land exactly on the last and first allowed
    // days, or one day past them. toFirst is negative, hence the sign change for the subtraction.
    const qint64 toLast = QDate(2024, 1, 15).daysTo(QDate(9999, 12, 31));
    const qint64 toFirst = QDate(2024, 1, 15).daysTo(QDate(1, 1, 1));
    // These arrays are named variables because the cases keep only pointers to their characters; a
    // temporary would be gone before the loop runs.
    const QByteArray last = "DATA + " + QByteArray::number(toLast);
    const QByteArray pastLast = "DATA + " + QByteArray::number(toLast + 1);
    const QByteArray first = "DATA - " + QByteArray::number(-toFirst);
    const QByteArray beforeFirst = QByteArray::number(toFirst - 1) + " + DATA";
    const char* const dateRange = "a data resultante fica fora do intervalo de 01/01/0001 a 31/12/9999";
    const char* const intRange = "o resultado da operação com inteiros excede 64 bits";
    // The integer cases sit right at the limits, with ID = 1. 1 + 9223372036854775806 is the
    // largest 64-bit value and passes. 3 * 3074457345618258603 is 9223372036854775809, two too
    // many. 0 - 1 - 9223372036854775807 is exactly the smallest value, so it is the final - 1 that
    // must raise.
    struct Case {
        const char* text;
        QVariant value; // when no error is expected
        const char* errorPart; // nullptr: evaluates to value
    } cases[] = {
        {last.constData(), QVariant(QDate(9999, 12, 31)), nullptr},
        {first.constData(), QVariant(QDate(1, 1, 1)), nullptr},
        {pastLast.constData(), {}, dateRange},
        {beforeFirst.constData(), {}, dateRange},
        {"-10+DATA -12182222001728-1+3", {}, dateRange},
        {"DATA - 9223372036854775807", {}, dateRange},
        {"DATA + 1e300", {}, dateRange},
        {"DATA + 1e300 * 1e300", {}, dateRange},
        {"DATA + 0.5 - 0.5", QVariant(QDateTime(QDate(2024, 1, 15), QTime(0, 0))), nullptr},
        {"HORA + 1", QVariant(QTime(8, 30)), nullptr}, // a time of day keeps its clock
        {"ID + 9223372036854775806", QVariant(qlonglong(9223372036854775807LL)), nullptr},
        {"ID + 9223372036854775807", {}, intRange},
        {"(ID + 2) * 3074457345618258603", {}, intRange},
        {"0 - ID - 9223372036854775807 - 1", {}, intRange},
        // A literal past 64 bits is a floating-point number, not a wrapped one.
        {"ID + 98446744073709551615", QVariant(98446744073709551616.0), nullptr},
        {"+((X((0000000000000000800000000000000000000+0000000000000084467440737095585 27(E$a", {},
            "Expressão de filtro inválida"},
    };
    for (const Case& c : cases) {
        try {
            const Expression e = Expression::compile(QString::fromUtf8(c.text), r);
            const QVariant v = e.value(row);
            EXPECT_EQ(c.errorPart, nullptr) << c.text << " gave " << v.toString().toStdString();
            if (!c.errorPart) {
                EXPECT_EQ(v, c.value) << c.text << " gave " << v.toString().toStdString();
            }
        } catch (const EDatabaseError& e) {
            // The assertion has to come first: a null errorPart would become an empty QString,
            // which contains() finds in any message, and an unexpected error would pass unnoticed.
            ASSERT_NE(c.errorPart, nullptr) << c.text << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.errorPart))) << c.text << ": " << e.what();
        }
    }
}

TEST(Filter, ErrorsNameTheExpression)
{
    const Fixture fx;
    const auto r = fieldResolver(fx.defs);
    // reasonPart is a fragment of the explanation, enough to tell one cause from another without
    // fixing the whole sentence. "DATA = 5" is refused although "DATA + 1" is valid: a number can
    // shift a date but not be compared with one.
    struct Case {
        const char* text;
        const char* reasonPart;
    } cases[] = {
        {"TPE <> 4", "campo 'TPE' não encontrado"},
        {"NOME COMPLETO = 'x'", "COMPLETO"},
        {"ID =", "termina antes do esperado"},
        {"ID = 1 AND", "termina antes do esperado"},
        {"(ID = 1", "')' esperado"},
        {"ID = 1)", "inesperado"},
        {"NOME = 'Ana", "sem aspas de fechamento"},
        {"[NOME = 'x'", "']' esperado"},
        {"ID = 'abc'", "'abc' não é um número válido"},
        {"DATA = '31/02/2024'", "não é uma data válida"},
        {"DATA = 5", "tipos incompatíveis"},
        {"ID", "não é uma condição"},
        {"ID AND ATIVO", "não é uma condição"},
        {"ID # 2", "caractere inesperado '#'"},
        {"FOO(ID) = 1", "função 'FOO' desconhecida"},
        {"SUM(ID) > 1", "agregação"},
        {"UPPER(NOME, ID) = 'A'", "argumentos"},
        {"FOTO = 'x'", "binário"},
        {"ID=1AND ID=1", "número mal formado"},
        {"ATIVO = 'talvez'", "não é um valor lógico"},
        {"DATA * 2 > 1", "datas"},
        {"ID IS 5", "NULL esperado"},
    };
    for (const Case& c : cases) {
        try {
            Expression::compileFilter(QString::fromUtf8(c.text), r);
            // Reached only when the compilation didn't throw; without it, a wrongly accepted text
            // would pass silently.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EDatabaseError& e) {
            // The message is the prefix, the text as it was given, and the reason in parentheses.
            // The three checks below cover its start, its reason and its closing parenthesis.
            const QString expected
                = QStringLiteral("Expressão de filtro inválida: %1 (").arg(QString::fromUtf8(c.text));
            EXPECT_TRUE(e.Message().startsWith(expected)) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reasonPart))) << e.what();
            EXPECT_TRUE(e.Message().endsWith(QLatin1Char(')'))) << e.what();
        }
    }
}

// The limits concern depth, not just length. Thousands of parentheses or NOTs and a sum of 100000
// terms must raise EDatabaseError, while 40 parentheses and 20000 OR terms must still work. In the
// OR chain, i % 7 runs through 0 to 6, so IDs 1 to 5 all find their term.
TEST(Filter, DeepNestingIsRefusedNotACrash)
{
    const Fixture fx;
    const QString deep = QString(5000, QLatin1Char('(')) + QStringLiteral("ID = 1") + QString(5000, QLatin1Char(')'));
    EXPECT_THROW(Expression::compileFilter(deep, fieldResolver(fx.defs)), EDatabaseError);
    QString nots;
    for (int i = 0; i < 5000; ++i)
        nots += QStringLiteral("NOT ");
    EXPECT_THROW(Expression::compileFilter(nots + QStringLiteral("ATIVO"), fieldResolver(fx.defs)), EDatabaseError);
    const QString fine = QString(40, QLatin1Char('(')) + QStringLiteral("ID = 1") + QString(40, QLatin1Char(')'));
    EXPECT_EQ(fx.filter(fine), QList<int>({1}));
    QString chain = QStringLiteral("ID");
    for (int i = 0; i < 100000; ++i)
        chain += QStringLiteral(" + ID");
    EXPECT_THROW(Expression::compileFilter(chain + QStringLiteral(" > 0"), fieldResolver(fx.defs)), EDatabaseError);
    QString ors = QStringLiteral("ID = 0");
    for (int i = 0; i < 20000; ++i)
        ors += QStringLiteral(" OR ID = %1").arg(i % 7);
    EXPECT_EQ(fx.filter(ors), QList<int>({1, 2, 3, 4, 5}));
}

// Truncations and random damage of valid texts either compile or raise
// EDatabaseError; nothing else escapes and evaluation never crashes.
TEST(Filter, DamagedTextsNeverCrash)
{
    const Fixture fx;
    const auto r = fieldResolver(fx.defs);
    const QStringList valid = {
        "(ID >= 2 AND NOME LIKE 'A%') OR [NOME COMPLETO] = 'O''Neil'",
        "DATA >= '01/01/2024' AND MOMENTO < '31/12/2024 23:59:59' AND NOT ATIVO = False",
        "UPPER(SUBSTRING(NOME, 1, 3)) IN ('ANA', 'BRU') OR VALOR * 2 + ID / 3 > 10.5",
        "VALOR IS NOT NULL AND \"NOME COMPLETO\" || '-' || ID <> '' AND YEAR(DATA) = 2024",
        "STATUS = 3 OR '5' = ID OR COD = 'AB*' OR TRIM(OBS) NOT LIKE '%x_'",
    };
    const QString alphabet = QStringLiteral("()[]'\",=<>!+-*/|% _.0123456789ANDORTLIKEISNULaz");
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    QRandomGenerator rng(4242);
    int evaluated = 0;
    // Counts each accepted text, adding 1 even when it keeps no row. Only EDatabaseError is
    // caught; another exception leaves the lambda and fails the test.
    auto attempt = [&](const QString& text) {
        try {
            const Expression e = Expression::compileFilter(text, r);
            evaluated += int(fx.ids(e).size()) + 1;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Expressão de filtro inválida: "))) << e.what();
        }
    };
    for (const QString& v : valid) {
        EXPECT_NO_THROW(Expression::compileFilter(v, r)) << v.toStdString();
        for (int n = 0; n <= v.size(); ++n)
            attempt(v.left(n));
        for (int k = 0; k < 300; ++k) {
            QString t = v;
            const int edits = 1 + int(rng.bounded(3));
            for (int j = 0; j < edits; ++j) {
                // The position may be one past the last character, so that an insertion can
                // append. Removing there does nothing, and the replacement checks the bound
                // itself.
                const int p = int(rng.bounded(t.size() + 1));
                switch (rng.bounded(3)) {
                case 0:
                    t.remove(p, 1);
                    break;
                case 1:
                    t.insert(p, alphabet[int(rng.bounded(alphabet.size()))]);
                    break;
                default:
                    if (p < t.size())
                        t[p] = alphabet[int(rng.bounded(alphabet.size()))];
                    break;
                }
            }
            attempt(t);
        }
    }
    // Makes sure that some texts got as far as evaluation; if all were refused, the test would say
    // nothing about running them.
    EXPECT_GT(evaluated, 0);
}

// Each getter accepts a value stored as another type: a number kept as text, bytes read as text,
// 'S' as true, a short as an integer. A getter returns false on a null, so callers must check the
// result before using the output variable.
TEST(VariantRowReader, ReadsStoredRepresentations)
{
    const QVector<QVariant> row = {QVariant(qlonglong(7)), QVariant(QStringLiteral("12.34")),
        QVariant(QByteArray("bytes")), QVariant(QStringLiteral("S")),
        QVariant(QDateTime(QDate(2020, 5, 6), QTime(1, 2, 3))), QVariant(), QVariant(short(3))};
    VariantRowReader r(row.constData(), int(row.size()));
    qint64 i = 0;
    double f = 0;
    bool b = false;
    QStringView s;
    ExprDateTime dt = 0;
    EXPECT_TRUE(r.getInt(0, i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(r.getFloat(1, f));
    EXPECT_DOUBLE_EQ(f, 12.34);
    EXPECT_TRUE(r.getString(2, s));
    EXPECT_EQ(s, QStringLiteral("bytes"));
    EXPECT_TRUE(r.getBool(3, b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(r.getDateTime(4, dt));
    EXPECT_EQ(exprToDateTime(dt), QDateTime(QDate(2020, 5, 6), QTime(1, 2, 3)));
    EXPECT_TRUE(r.isNull(5));
    EXPECT_FALSE(r.getInt(5, i));
    EXPECT_TRUE(r.isNull(40)); // past the end of the row
    EXPECT_TRUE(r.getInt(6, i));
    EXPECT_EQ(i, 3);
}

// --- aggregates

TEST(Aggregate, FunctionsOverTheFixture)
{
    // Nulls are skipped, which affects divisors: AVG(VALOR) divides 25.5 by 4, while
    // SUM(VALOR)/COUNT(*) divides by 5. SUM(VALOR * 2 + 1) likewise adds 1 only four times. PRECO
    // adds up to 1360.40, and its average is given with two more decimals, 340.1000. MAX(COD)
    // returns the text with its padding, although comparisons ignore it.
    const Fixture fx;
    struct Case {
        const char* text;
        QVariant expected;
    } cases[] = {
        {"COUNT(*)", QVariant(qlonglong(5))},
        {"count(VALOR)", QVariant(qlonglong(4))},
        {"COUNT(NOME)", QVariant(qlonglong(4))},
        {"SUM(ID)", QVariant(qlonglong(15))},
        {"SUM(VALOR)", QVariant(25.5)},
        {"SUM(QTD*VALOR)", QVariant(3 * 10.5 + 0 * 20.0 + 7 * -5.0 + 12 * 0.0)},
        {"SUM(PRECO)", Decimal(136040, 2).toVariant()},
        {"AVG(PRECO)", Decimal(3401000, 4).toVariant()},
        {"MAX(PRECO)", Decimal(125000, 2).toVariant()},
        {"MIN(VALOR)", QVariant(-5.0)},
        {"MAX(ID)", QVariant(qlonglong(5))},
        {"MAX(NOME)", QVariant(QStringLiteral("bruno"))},
        {"MIN(NOME)", QVariant(QStringLiteral("Ana"))},
        {"MIN(DATA)", QVariant(QDate(2023, 12, 31))},
        {"MAX(MOMENTO)", QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0)))},
        {"AVG(VALOR)", QVariant(25.5 / 4)},
        {"AVG(ID)", QVariant(3.0)},
        {"SUM(VALOR)/COUNT(*)", QVariant(25.5 / 5)},
        {"SUM(ID) + SUM(QTD)", QVariant(qlonglong(15 + 22))},
        {"SUM(ID) * 2", QVariant(qlonglong(30))},
        {"MAX(ID) - MIN(ID)", QVariant(qlonglong(4))},
        {"COUNT(*) > 3", QVariant(true)},
        {"SUM(VALOR * 2 + 1)", QVariant(25.5 * 2 + 4)},
        {"SUM(VALOR) / 0", QVariant()},
        {"MAX(COD)", QVariant(QStringLiteral("ZZ   "))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fx.aggregate(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// COUNT is the exception because zero rows is a proper count. With no rows, SUM(VALOR)/COUNT(*)
// divides a null by zero and gives null, not an error.
TEST(Aggregate, EmptyGivesNullButCountZero)
{
    const Fixture fx;
    EXPECT_EQ(fx.aggregate("COUNT(*)", 0), QVariant(qlonglong(0)));
    EXPECT_EQ(fx.aggregate("COUNT(VALOR)", 0), QVariant(qlonglong(0)));
    EXPECT_FALSE(fx.aggregate("SUM(VALOR)", 0).isValid());
    EXPECT_FALSE(fx.aggregate("AVG(VALOR)", 0).isValid());
    EXPECT_FALSE(fx.aggregate("MAX(NOME)", 0).isValid());
    EXPECT_FALSE(fx.aggregate("SUM(VALOR)/COUNT(*)", 0).isValid());
    // only null values: null as well (row 3 is all null)
    AggregateExpression a = AggregateExpression::compile("SUM(VALOR)", fieldResolver(fx.defs));
    VariantRowReader r(fx.rows[2].constData(), int(fx.rows[2].size()));
    a.reset();
    a.accumulate(r);
    EXPECT_FALSE(a.result().isValid());
}

TEST(Aggregate, ResetStartsOver)
{
    const Fixture fx;
    AggregateExpression a = AggregateExpression::compile("SUM(ID)", fieldResolver(fx.defs));
    EXPECT_EQ(a.resultType(), FieldType::Integer);
    VariantRowReader r;
    // The second pass reuses the same compiled aggregate; if reset() left the old total in place,
    // it would give 30 instead of 15.
    for (int pass = 0; pass < 2; ++pass) {
        a.reset();
        for (const auto& row : fx.rows) {
            r.setRow(row.constData(), int(row.size()));
            a.accumulate(r);
        }
        EXPECT_EQ(a.result(), QVariant(qlonglong(15)));
    }
    EXPECT_EQ(a.fields(), QVector<int>({0}));
}

TEST(Aggregate, ErrorsNameTheExpression)
{
    const Fixture fx;
    const auto r = fieldResolver(fx.defs);
    // Outside a function, a field has no single value for a group of rows, so "ID" alone and
    // "SUM(ID) + VALOR" are refused. The type matters per function: AVG of a date is an error,
    // while MIN of one is valid.
    const char* bad[] = {
        "ID", "SUM(ID) + VALOR", "SUM(SUM(ID))", "SUM(NOME)", "SUM(", "COUNT(*", "AVG(DATA)", "SUM(XPTO)", "MAX(FOTO)"};
    for (const char* t : bad) {
        try {
            AggregateExpression::compile(QString::fromUtf8(t), r);
            ADD_FAILURE() << "accepted: " << t;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("Expressão de agregado inválida: %1 (").arg(QString::fromUtf8(t))))
                << e.what();
        }
    }
    // An empty aggregate is not an error: it compiles, reports itself empty and gives an invalid
    // result even without reset() or rows.
    EXPECT_TRUE(AggregateExpression::compile("", r).isEmpty());
    EXPECT_FALSE(AggregateExpression::compile("", r).result().isValid());
}

} // namespace
