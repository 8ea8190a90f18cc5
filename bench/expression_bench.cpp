// Filter expressions against the same predicate written by hand, over 100 000 rows
// stored as QVariants; and the parse of an XML data packet of 10 000 rows.
#include "platform/data/expression.h"
#include "platform/data/xmlpacket.h"

#include <benchmark/benchmark.h>

using namespace qv::data;

namespace {

struct Rows {
    QVector<TFieldDef> defs;
    QVector<QVector<QVariant>> rows;
    Rows()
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

const Rows& data()
{
    static const Rows r;
    return r;
}

void BM_HandWritten(benchmark::State& state)
{
    const Rows& d = data();
    const QString carla = QStringLiteral("Carla");
    for (auto _ : state) {
        int count = 0;
        for (const auto& row : d.rows)
            if (!row[0].isNull() && !row[1].isNull() && row[0].toInt() > 500 && row[1].toString() == carla)
                ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond);

void filterBench(benchmark::State& state, const char* text)
{
    const Rows& d = data();
    const Expression e = Expression::compileFilter(QString::fromUtf8(text), fieldResolver(d.defs));
    VariantRowReader r;
    for (auto _ : state) {
        int count = 0;
        for (const auto& row : d.rows) {
            r.setRow(row.constData(), int(row.size()));
            count += e.matches(r) ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK_CAPTURE(filterBench, TwoComparisons, "ID > 500 AND NOME = 'Carla'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterBench, LikeAndArithmetic, "NOME LIKE 'C%' AND VALOR * 2 > 100")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterBench, UpperIn, "UPPER(NOME) IN ('ANA', 'DAVI') OR ID < 10")->Unit(benchmark::kMillisecond);

void BM_Aggregate(benchmark::State& state)
{
    const Rows& d = data();
    AggregateExpression a
        = AggregateExpression::compile(QStringLiteral("SUM(VALOR*ID)/COUNT(*)"), fieldResolver(d.defs));
    VariantRowReader r;
    for (auto _ : state) {
        a.reset();
        for (const auto& row : d.rows) {
            r.setRow(row.constData(), int(row.size()));
            a.accumulate(r);
        }
        benchmark::DoNotOptimize(a.result());
    }
}
BENCHMARK(BM_Aggregate)->Unit(benchmark::kMillisecond);

void BM_XmlPacketParse(benchmark::State& state)
{
    const Rows& d = data();
    DataPacket p;
    p.fields = d.defs;
    for (int i = 0; i < 10000; ++i) {
        PacketRow row;
        row.values = QVariantList(d.rows[i].begin(), d.rows[i].end());
        p.rows.push_back(row);
    }
    const QByteArray xml = toXmlPacketUtf8(p);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseXmlPacket(xml).rows.size());
}
BENCHMARK(BM_XmlPacketParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
