// Client dataset engine against baselines measured in the same run:
//   open a 100 000 x 21 packet        vs QJsonDocument parsing the same text   (<= 1.5x)
//     (two of its columns BCD amounts in decimal text, one of them negative)
//   index on a text field             vs std::stable_sort of the same keys     (<= 1.2x)
//   filter of two comparisons         vs a hand-written loop, same predicate   (<= 3x)
//   filter on the BCD amounts         vs a hand-written loop over decimals     (<= 3x)
//   memory of the rows                vs the packet's UTF-8 size               (<= 2.5x)
//   Locate on an indexed field        (O(log n): per call, against a scan)
#include "platform/data/dataset.h"
#include "platform/data/dataset_p.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace qv::data;

namespace {

constexpr int kRows = 100000;

const char* const kFirst[] = {"Ana", "Bruno", "Carla", "Davi", "Élida", "Fábio", "Gustavo", "Helena", "Íris", "João",
                              "Karina", "Lucas", "Márcia", "Nélson", "Otávio", "Paula"};
const char* const kLast[] = {"Silva", "Souza", "Oliveira", "Santos", "Conceição", "Pereira", "Araújo", "Lima"};

const QByteArray& packet() {
    static const QByteArray text = [] {
        QRandomGenerator rng(42);
        QByteArray out;
        out.reserve(40 << 20);
        out += R"({"metadata":{"fields":[)"
               R"({"name":"FUNCODIGO","type":"integer","key":true},{"name":"EMPCODIGO","type":"integer"},)"
               R"({"name":"NUCCODIGO","type":"integer"},{"name":"SETCODIGO","type":"integer"},)"
               R"({"name":"GHECODIGO","type":"integer"},{"name":"FCOCODIGO","type":"integer"},)"
               R"({"name":"FUNATIVO","type":"smallint"},{"name":"FUNSALARIO","type":"float"},)"
               R"({"name":"FUNPESO","type":"float"},{"name":"FUNVALOR","type":"bcd","precision":15,"scale":2},)"
               R"({"name":"FUNPCD","type":"boolean"},{"name":"FUNNASCIMENTO","type":"date"},)"
               R"({"name":"FUNADMISSAO","type":"datetime"},{"name":"FUNNOME","type":"string","size":60},)"
               R"({"name":"FUNCPF","type":"string","size":11},{"name":"FUNRG","type":"string","size":12},)"
               R"({"name":"FUNEMAIL","type":"string","size":80},{"name":"FUNCIDADE","type":"string","size":30},)"
               R"({"name":"FUNESTADO","type":"fixedchar","size":2},{"name":"ASSINA","type":"string","size":23},)"
               R"({"name":"FUNDESCONTO","type":"bcd","precision":18,"scale":4}]},"rows":[)";
        for (int i = 0; i < kRows; ++i) {
            if (i) out += ',';
            const QByteArray name = QByteArray(kFirst[rng.bounded(16)]) + ' ' + kLast[rng.bounded(8)] + ' ' +
                                    kLast[rng.bounded(8)];
            out += '[';
            out += QByteArray::number(i + 1) + ',' + QByteArray::number(rng.bounded(2000)) + ',' +
                   QByteArray::number(rng.bounded(20)) + ',' + QByteArray::number(rng.bounded(5000)) + ',' +
                   QByteArray::number(rng.bounded(9000)) + ',' + QByteArray::number(rng.bounded(3000)) + ',' +
                   QByteArray::number(rng.bounded(2)) + ',' + QByteArray::number(1000 + rng.bounded(900000) / 100.0) + ',' +
                   QByteArray::number(50 + rng.bounded(600) / 10.0) + ",\"" + QByteArray::number(rng.bounded(100000)) +
                   '.' + QByteArray::number(10 + rng.bounded(90)) + "\"," + (rng.bounded(10) == 0 ? "true" : "false") + ',';
            out += "\"19" + QByteArray::number(50 + rng.bounded(50)) + "-0" + QByteArray::number(1 + rng.bounded(9)) + "-1" +
                   QByteArray::number(rng.bounded(10)) + "\",";
            out += "\"20" + QByteArray::number(10 + rng.bounded(15)) + "-1" + QByteArray::number(rng.bounded(3)) + "-2" +
                   QByteArray::number(rng.bounded(8)) + "T0" + QByteArray::number(rng.bounded(10)) + ":3" +
                   QByteArray::number(rng.bounded(10)) + ":00\",";
            out += '"' + name + "\",\"" + QByteArray::number(10000000000LL + rng.bounded(899999999)) + "\",\"" +
                   QByteArray::number(1000000 + rng.bounded(8999999)) + "\",\"" + name.toLower().replace(' ', '.') +
                   "@empresa.com.br\",\"" + (rng.bounded(3) ? "São Paulo" : "Belo Horizonte") + "\",\"" +
                   (rng.bounded(2) ? "SP" : "MG") + "\",\"2024010112300100" + QByteArray::number(100 + rng.bounded(899)) +
                   "0011\",";
            out += '"' + QByteArray(rng.bounded(2) ? "-" : "") + QByteArray::number(rng.bounded(1000000)) + '.' +
                   QByteArray::number(1000 + rng.bounded(9000)) + '"';
            out += ']';
        }
        out += "]}";
        return out;
    }();
    return text;
}

TClientDataSet& opened() {
    static TClientDataSet* cds = [] {
        auto* d = new TClientDataSet;
        d->SetData(packet());
        return d;
    }();
    return *cds;
}

void BM_QJsonDocumentParse(benchmark::State& state) {
    const QByteArray& text = packet();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OpenPacket(benchmark::State& state) {
    const QByteArray& text = packet();
    for (auto _ : state) {
        TClientDataSet cds;
        cds.SetData(text);
        benchmark::DoNotOptimize(cds.RecordCount());
    }
}
BENCHMARK(BM_OpenPacket)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StableSortKeys(benchmark::State& state) {
    TClientDataSet& cds = opened();
    std::vector<QString> keys;
    keys.reserve(kRows);
    for (cds.First(); !cds.Eof(); cds.Next()) keys.push_back(cds.FieldByName("FUNNOME")->AsString());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> k = keys;
        state.ResumeTiming();
        std::stable_sort(k.begin(), k.end(), [](const QString& a, const QString& b) {
            return qv::data::detail::collate(a, b, false) < 0;
        });
        benchmark::DoNotOptimize(k.data());
    }
}
BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_IndexOnTextField(benchmark::State& state) {
    TClientDataSet& cds = opened();
    for (auto _ : state) {
        cds.SetIndexFieldNames("FUNNOME");
        benchmark::DoNotOptimize(cds.RecNo());
        state.PauseTiming();
        cds.SetIndexFieldNames("");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexOnTextField)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LocateIndexed(benchmark::State& state) {
    TClientDataSet& cds = opened();
    cds.SetIndexFieldNames("FUNCPF");
    std::vector<QString> keys;
    for (int i = 0; i < 1000; ++i) {
        cds.SetRecNo(1 + (i * 97) % kRows);
        keys.push_back(cds.FieldByName("FUNCPF")->AsString());
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cds.Locate("FUNCPF", keys[i++ % keys.size()]));
    }
    cds.SetIndexFieldNames("");
}
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond);

void BM_LocateScan(benchmark::State& state) {
    TClientDataSet& cds = opened();
    cds.SetIndexFieldNames("");
    std::vector<QString> keys;
    for (int i = 0; i < 100; ++i) {
        cds.SetRecNo(1 + (i * 997) % kRows);
        keys.push_back(cds.FieldByName("FUNCPF")->AsString());
    }
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cds.Locate("FUNCPF", keys[i++ % keys.size()]));
}
BENCHMARK(BM_LocateScan)->Unit(benchmark::kMicrosecond);

// The filter's predicate: EMPCODIGO > 1000 AND FUNESTADO = 'SP'
void BM_HandLoopFilter(benchmark::State& state) {
    TClientDataSet& cds = opened();
    std::vector<int> emp;
    std::vector<QString> uf;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        emp.push_back(cds.FieldByName("EMPCODIGO")->AsInteger());
        uf.push_back(cds.FieldByName("FUNESTADO")->AsString());
    }
    const QString sp = QStringLiteral("SP");
    for (auto _ : state) {
        std::vector<uint32_t> rows;
        rows.reserve(emp.size());
        for (size_t i = 0; i < emp.size(); ++i)
            if (emp[i] > 1000 && uf[i] == sp) rows.push_back(uint32_t(i));
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_HandLoopFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Filter(benchmark::State& state) {
    TClientDataSet& cds = opened();
    try {
        cds.SetFilter("EMPCODIGO > 1000 AND FUNESTADO = 'SP'");
    } catch (const EDatabaseError& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        cds.SetFiltered(true);
        benchmark::DoNotOptimize(cds.RecordCount());
        state.PauseTiming();
        cds.SetFiltered(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The BCD predicate: FUNVALOR >= 50000.50 AND FUNDESCONTO < 0, compared as decimals.
void BM_HandLoopFilterBcd(benchmark::State& state) {
    TClientDataSet& cds = opened();
    std::vector<Decimal> valor, desconto;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        valor.push_back(cds.FieldByName("FUNVALOR")->AsDecimal());
        desconto.push_back(cds.FieldByName("FUNDESCONTO")->AsDecimal());
    }
    const Decimal limit = Decimal::fromString(u"50000.50"), zero;
    for (auto _ : state) {
        std::vector<uint32_t> rows;
        rows.reserve(valor.size());
        for (size_t i = 0; i < valor.size(); ++i)
            if (valor[i] >= limit && desconto[i] < zero) rows.push_back(uint32_t(i));
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_HandLoopFilterBcd)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FilterBcd(benchmark::State& state) {
    TClientDataSet& cds = opened();
    try {
        cds.SetFilter("FUNVALOR >= 50000.50 AND FUNDESCONTO < 0");
    } catch (const EDatabaseError& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        cds.SetFiltered(true);
        benchmark::DoNotOptimize(cds.RecordCount());
        state.PauseTiming();
        cds.SetFiltered(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterBcd)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred) {
                std::string n = r.benchmark_name();
                n = n.substr(0, n.find('/'));
                times[n] = r.GetAdjustedRealTime();
            }
    }
};

void ratio(RatioReporter& rep, const char* what, const char* a, const char* b, double limit) {
    auto ia = rep.times.find(a), ib = rep.times.find(b);
    if (ia == rep.times.end() || ib == rep.times.end() || ib->second <= 0) {
        std::printf("%-44s not measured\n", what);
        return;
    }
    const double r = ia->second / ib->second;
    std::printf("%-44s %6.2fx (limit %.1fx) %s\n", what, r, limit, r <= limit ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("packet: %d rows x 21 fields, %.1f MB of UTF-8\n", kRows, packet().size() / 1048576.0);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\nRatios\n");
    ratio(rep, "open packet / QJsonDocument parse", "BM_OpenPacket", "BM_QJsonDocumentParse", 1.5);
    ratio(rep, "index on text field / std::stable_sort", "BM_IndexOnTextField", "BM_StableSortKeys", 1.2);
    ratio(rep, "filter / hand-written loop", "BM_Filter", "BM_HandLoopFilter", 3.0);
    ratio(rep, "BCD filter / hand-written decimal loop", "BM_FilterBcd", "BM_HandLoopFilterBcd", 3.0);
    ratio(rep, "Locate indexed / Locate scanning", "BM_LocateIndexed", "BM_LocateScan", 1.0);
    const auto* t = opened().impl()->table;
    const double mem = double(t->memoryBytes());
    std::printf("%-44s %6.2fx (limit 2.5x) %s   (%.1f MB of rows for %.1f MB of packet)\n", "memory of rows / packet size",
                mem / double(packet().size()), mem / double(packet().size()) <= 2.5 ? "ok" : "OVER", mem / 1048576.0,
                double(packet().size()) / 1048576.0);
    benchmark::Shutdown();
    return 0;
}
