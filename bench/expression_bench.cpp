// Filter expressions over 100 000 rows stored as QVariants, each beside the
// same predicate written by hand over the same rows; an aggregate beside the
// same sum written by hand; and the parse of an XML data packet of 10 000 rows
// beside a plain QXmlStreamReader pass that reads the same rows' attributes
// into values of their types. Interleaved pairs (pairs.h), medians and verdicts.
#include "pairs.h"
#include "platform/data/expression.h"
#include "platform/data/xmlpacket.h"

#include <QXmlStreamReader>

#include <cstdio>

using namespace qv::data;

namespace {

struct ExpressionRows {
    QVector<TFieldDef> defs;
    QVector<QVector<QVariant>> rows;
    // Row i holds i, one of four names in turn and i modulo 1000. Row 1502 is 1502, "Carla",
    // 502.0. No value is null, so the null checks of the hand-written side cost time but exclude
    // nothing.
    ExpressionRows()
    {
        TFieldDef id;
        id.name = QStringLiteral("ID");
        id.type = FieldType::Integer;
        TFieldDef nome;
        nome.name = QStringLiteral("NOME");
        nome.type = FieldType::String;
        nome.size = 20;
        TFieldDef valor;
        valor.name = QStringLiteral("VALOR");
        valor.type = FieldType::Float;
        defs = {id, nome, valor};
        const QStringList names = {"Ana", "Bruno", "Carla", "Davi"};
        for (int i = 0; i < 100000; ++i)
            rows.push_back({QVariant(i), QVariant(names[i % 4]), QVariant(double(i % 1000))});
    }
};

// Built on the first call and kept until the program ends, so the references that the filters hold
// stay valid.
const ExpressionRows& expressionRows()
{
    static const ExpressionRows r;
    return r;
}

// Each measured function stores its result here. Being volatile, the write cannot be dropped, and
// so neither can the work behind it.
volatile long g_expressionSink = 0;

// The rows the compiled filter matches.
auto compiledFilter(const char* text)
{
    const ExpressionRows& d = expressionRows();
    // Compiled once, when the lambda is made; its calls only match rows. The shared pointer keeps
    // the expression alive in each copy of the lambda.
    auto e = std::make_shared<Expression>(Expression::compileFilter(QString::fromUtf8(text), fieldResolver(d.defs)));
    return [e, &d] {
        VariantRowReader r;
        long count = 0;
        for (const auto& row : d.rows) {
            r.setRow(row.constData(), int(row.size()));
            count += e->matches(r) ? 1 : 0;
        }
        g_expressionSink = count;
    };
}

// The same predicates by hand: nulls never match, as in the filters.
void handTwoComparisons()
{
    // Made once before the loop, so that the comparison builds no string per row. "Carla" is in
    // 25,000 rows, 125 of them with an ID up to 500, which leaves 24,875 matches.
    const QString carla = QStringLiteral("Carla");
    long count = 0;
    for (const auto& row : expressionRows().rows)
        if (!row[0].isNull() && !row[1].isNull() && row[0].toInt() > 500 && row[1].toString() == carla)
            ++count;
    g_expressionSink = count;
}

// LIKE 'C%' becomes a test of the first letter, and VALOR * 2 > 100 needs a VALOR above 50. That
// gives 237 matches in each thousand rows, 23,700 in all.
void handLikeAndArithmetic()
{
    long count = 0;
    for (const auto& row : expressionRows().rows)
        if (!row[1].isNull() && !row[2].isNull() && row[1].toString().startsWith(QLatin1Char('C'))
            && row[2].toDouble() * 2 > 100)
            ++count;
    g_expressionSink = count;
}

void handUpperIn()
{
    long count = 0;
    for (const auto& row : expressionRows().rows) {
        const QString upper = row[1].isNull() ? QString() : row[1].toString().toUpper();
        // The null test is repeated here because a null name has only an empty text in its place.
        // The two names match 50,000 rows, and ID < 10 adds rows 1, 2, 5, 6 and 9: 50,005.
        const bool in = !row[1].isNull() && (upper == QLatin1String("ANA") || upper == QLatin1String("DAVI"));
        if (in || (!row[0].isNull() && row[0].toInt() < 10))
            ++count;
    }
    g_expressionSink = count;
}

void compiledAggregate()
{
    static AggregateExpression a
        = AggregateExpression::compile(QStringLiteral("SUM(VALOR*ID)/COUNT(*)"), fieldResolver(expressionRows().defs));
    VariantRowReader r;
    // The compiled aggregate is static and keeps its running values between calls, so each run
    // must start with a reset.
    a.reset();
    for (const auto& row : expressionRows().rows) {
        r.setRow(row.constData(), int(row.size()));
        a.accumulate(r);
    }
    g_expressionSink = long(a.result().toDouble());
}

void handAggregate()
{
    double sum = 0;
    long count = 0;
    for (const auto& row : expressionRows().rows) {
        if (!row[2].isNull() && !row[0].isNull())
            sum += row[2].toDouble() * row[0].toInt();
        // COUNT(*) counts each row, even one whose null factor keeps it out of the sum. With no
        // rows the result is 0 instead of a division by zero.
        ++count;
    }
    g_expressionSink = long(count ? sum / double(count) : 0);
}

const QByteArray& xmlPacket()
{
    // The text is made once from the first 10,000 rows; both sides then read the same bytes.
    static const QByteArray xml = [] {
        const ExpressionRows& d = expressionRows();
        DataPacket p;
        p.fields = d.defs;
        for (int i = 0; i < 10000; ++i) {
            PacketRow row;
            row.values = QVariantList(d.rows[i].begin(), d.rows[i].end());
            p.rows.push_back(row);
        }
        return toXmlPacketUtf8(p);
    }();
    return xml;
}

void parsePacket()
{
    g_expressionSink = long(parseXmlPacket(xmlPacket()).rows.size());
}

// Every ROW's attributes read by the toolkit's XML reader into values of the
// fields' types.
void streamReaderRows()
{
    QXmlStreamReader x(xmlPacket());
    std::vector<QVariantList> rows;
    rows.reserve(10000);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"ROW")
            continue;
        const QXmlStreamAttributes a = x.attributes();
        rows.push_back({a.value(QLatin1String("ID")).toInt(), a.value(QLatin1String("NOME")).toString(),
            a.value(QLatin1String("VALOR")).toDouble()});
    }
    // A pass that stopped early would make the baseline look faster than it is, so an XML error or
    // a wrong row count aborts the program.
    if (x.hasError() || rows.size() != 10000) {
        std::fprintf(stderr, "the XML baseline read %zu rows\n", rows.size());
        std::abort();
    }
    g_expressionSink = long(rows.size());
}

} // namespace

int main()
{
    const int pairs = qvbench::pairCount(9);
    std::printf("100000 rows of QVariants, %d pairs\n", pairs);
    // The filter is compiled while the arguments are evaluated, before interleave starts, so
    // neither that nor building the rows is measured.
    qvbench::report("filter ID > 500 AND NOME = 'Carla' / by hand",
        qvbench::interleave(compiledFilter("ID > 500 AND NOME = 'Carla'"), handTwoComparisons, pairs), 2.0);
    qvbench::report("filter LIKE and arithmetic / by hand",
        qvbench::interleave(compiledFilter("NOME LIKE 'C%' AND VALOR * 2 > 100"), handLikeAndArithmetic, pairs), 2.0);
    qvbench::report("filter UPPER(...) IN (...) OR ... / by hand",
        qvbench::interleave(compiledFilter("UPPER(NOME) IN ('ANA', 'DAVI') OR ID < 10"), handUpperIn, pairs), 2.0);
    qvbench::report("aggregate SUM(VALOR*ID)/COUNT(*) / by hand",
        qvbench::interleave(compiledAggregate, handAggregate, pairs), 2.0);
    qvbench::report(
        "XML packet of 10000 rows / QXmlStreamReader", qvbench::interleave(parsePacket, streamReaderRows, pairs), 2.0);
    return 0;
}
