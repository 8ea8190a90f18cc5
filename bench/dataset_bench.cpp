// Client dataset engine against baselines measured in the same run:
//   open a 100 000 x 21 packet        vs a simdjson On-Demand decode of the same text
//                                      into plain typed columns                 (<= 1.3x)
//                                      and into the engine's own table          (<= 1.3x)
//                                      and vs QJsonDocument parsing it          (<= 1.5x)
//     (two of its columns BCD amounts in decimal text, one of them negative)
//   index on a text field             vs std::sort over ICU sort keys of the same
//                                      texts, made beforehand                   (<= 1.2x)
//                                      and vs std::stable_sort of the keys      (<= 1.2x)
//   filter of two comparisons         vs a hand-written loop over the engine's
//                                      own columns, same predicate              (<= 2x)
//   filter on the BCD amounts         vs the same over the BCD mantissas         (<= 3x)
//   memory of the rows                vs the packet's UTF-8 size               (<= 1.8x)
//   Locate on an indexed field        vs a hash and a sorted index of the same
//                                      texts built by hand beforehand           (<= 1.2x)
//                                      and the hash with the cursor moved to
//                                      the row found in the index's order      (<= 1.2x)
//                                      and (O(1)) against a scan
//   Locate in the natural order        vs the hand-built hash                  (<= 1.2x)
//                                      and the hash with the cursor moved to
//                                      the row found (SetRecNo)                (<= 1.2x)
//   Locate, Edit, Post of the row      vs the hand-built hash, SetRecNo, Edit,
//                                      Post                                    (<= 1.2x)
#include "platform/data/dataset.h"
#include "platform/data/dataset_p.h"
#include "platform/data/jsonpacket.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include "gbpairs.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace qv::data;
using namespace qv::data::detail;

// dataset_simdjson.cpp
void simdjsonDecodeSetUp(const QByteArray& packet);
void simdjsonDecode(qv::data::detail::Table& t);
size_t simdjsonDecodePlain(const QVector<qv::data::TFieldDef>& defs);

namespace {

int kRows = 100000; // --size=N or QUILVANE_BENCH_ROWS

const char* const kFirst[] = {"Ana", "Bruno", "Carla", "Davi", "Élida", "Fábio", "Gustavo", "Helena", "Íris", "João",
    "Karina", "Lucas", "Márcia", "Nélson", "Otávio", "Paula"};
const char* const kLast[] = {"Silva", "Souza", "Oliveira", "Santos", "Conceição", "Pereira", "Araújo", "Lima"};

const QByteArray& packet()
{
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
            if (i)
                out += ',';
            const QByteArray name
                = QByteArray(kFirst[rng.bounded(16)]) + ' ' + kLast[rng.bounded(8)] + ' ' + kLast[rng.bounded(8)];
            out += '[';
            out += QByteArray::number(i + 1) + ',' + QByteArray::number(rng.bounded(2000)) + ','
                + QByteArray::number(rng.bounded(20)) + ',' + QByteArray::number(rng.bounded(5000)) + ','
                + QByteArray::number(rng.bounded(9000)) + ',' + QByteArray::number(rng.bounded(3000)) + ','
                + QByteArray::number(rng.bounded(2)) + ',' + QByteArray::number(1000 + rng.bounded(900000) / 100.0)
                + ',' + QByteArray::number(50 + rng.bounded(600) / 10.0) + ",\""
                + QByteArray::number(rng.bounded(100000)) + '.' + QByteArray::number(10 + rng.bounded(90)) + "\","
                + (rng.bounded(10) == 0 ? "true" : "false") + ',';
            out += "\"19" + QByteArray::number(50 + rng.bounded(50)) + "-0" + QByteArray::number(1 + rng.bounded(9))
                + "-1" + QByteArray::number(rng.bounded(10)) + "\",";
            out += "\"20" + QByteArray::number(10 + rng.bounded(15)) + "-1" + QByteArray::number(rng.bounded(3)) + "-2"
                + QByteArray::number(rng.bounded(8)) + "T0" + QByteArray::number(rng.bounded(10)) + ":3"
                + QByteArray::number(rng.bounded(10)) + ":00\",";
            out += '"' + name + "\",\"" + QByteArray::number(10000000000LL + rng.bounded(899999999)) + "\",\""
                + QByteArray::number(1000000 + rng.bounded(8999999)) + "\",\"" + name.toLower().replace(' ', '.')
                + "@empresa.com.br\",\"" + (rng.bounded(3) ? "São Paulo" : "Belo Horizonte") + "\",\""
                + (rng.bounded(2) ? "SP" : "MG") + "\",\"2024010112300100" + QByteArray::number(100 + rng.bounded(899))
                + "0011\",";
            out += '"' + QByteArray(rng.bounded(2) ? "-" : "") + QByteArray::number(rng.bounded(1000000)) + '.'
                + QByteArray::number(1000 + rng.bounded(9000)) + '"';
            out += ']';
        }
        out += "]}";
        return out;
    }();
    return text;
}

TClientDataSet& opened()
{
    static TClientDataSet* cds = [] {
        auto* d = new TClientDataSet;
        d->SetData(packet());
        return d;
    }();
    return *cds;
}

void BM_QJsonDocumentParse(benchmark::State& state)
{
    const QByteArray& text = packet();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// The baseline of the open: simdjson On-Demand over the same packet, the rows
// decoded into a table of the same typed columns (dataset_simdjson.cpp).
void BM_SimdjsonDecode(benchmark::State& state)
{
    const QVector<TFieldDef> defs = opened().impl()->table->defs;
    simdjsonDecodeSetUp(packet());
    for (auto _ : state) {
        Table t(defs);
        simdjsonDecode(t);
        benchmark::DoNotOptimize(t.order.size());
    }
}
BENCHMARK(BM_SimdjsonDecode)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// The same decode into plain typed columns of its own (a vector of each field's
// type, a null flag per row, texts in one buffer with their ends), written apart
// from the engine's table.
void BM_SimdjsonDecodePlain(benchmark::State& state)
{
    const QVector<TFieldDef> defs = opened().impl()->table->defs;
    simdjsonDecodeSetUp(packet());
    for (auto _ : state)
        benchmark::DoNotOptimize(simdjsonDecodePlain(defs));
}
BENCHMARK(BM_SimdjsonDecodePlain)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_OpenPacket(benchmark::State& state)
{
    const QByteArray& text = packet();
    for (auto _ : state) {
        TClientDataSet cds;
        cds.SetData(text);
        benchmark::DoNotOptimize(cds.RecordCount());
    }
}
BENCHMARK(BM_OpenPacket)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_StableSortKeys(benchmark::State& state)
{
    TClientDataSet& cds = opened();
    std::vector<QString> keys;
    keys.reserve(kRows);
    for (cds.First(); !cds.Eof(); cds.Next())
        keys.push_back(cds.FieldByName("FUNNOME")->AsString());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> k = keys;
        state.ResumeTiming();
        std::stable_sort(k.begin(), k.end(),
            [](const QString& a, const QString& b) { return qv::data::detail::collate(a, b, false) < 0; });
        benchmark::DoNotOptimize(k.data());
    }
}
BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// An independent sort of the same texts: ICU's collator for Brazilian
// Portuguese makes a sort key per row beforehand (not timed), and std::sort
// orders the rows by those keys, ties by row number (the index is stable).
void BM_IcuKeySort(benchmark::State& state)
{
    TClientDataSet& cds = opened();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("pt", "BR"), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU collator for pt_BR");
        return;
    }
    collator->setStrength(icu::Collator::TERTIARY);
    std::vector<std::string> keys;
    keys.reserve(size_t(kRows));
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const QString s = cds.FieldByName("FUNNOME")->AsString();
        const icu::UnicodeString u(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
        std::string key(size_t(collator->getSortKey(u, nullptr, 0)), '\0');
        collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        keys.push_back(std::move(key));
    }
    std::vector<uint32_t> rows(keys.size());
    for (auto _ : state) {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = uint32_t(i);
        std::sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
            const int c = std::strcmp(keys[a].c_str(), keys[b].c_str());
            return c != 0 ? c < 0 : a < b;
        });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_IcuKeySort)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_IndexOnTextField(benchmark::State& state)
{
    TClientDataSet& cds = opened();
    for (auto _ : state) {
        cds.SetIndexFieldNames("FUNNOME");
        benchmark::DoNotOptimize(cds.RecNo());
        state.PauseTiming();
        cds.SetIndexFieldNames("");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexOnTextField)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// Locate over the shared rows in the order given (the field's name and the keys
// made beforehand, as for the baselines: what is timed is the search and the
// cursor's move).
void locateIn(benchmark::State& state, const char* order)
{
    TClientDataSet& cds = opened();
    cds.SetIndexFieldNames(order);
    const QString field = QStringLiteral("FUNCPF");
    std::vector<QVariant> keys;
    for (int i = 0; i < 1000; ++i) {
        cds.SetRecNo(1 + (i * 97) % kRows);
        keys.push_back(cds.FieldByName(field)->AsString());
    }
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cds.Locate(field, keys[i++ % keys.size()]));
    cds.SetIndexFieldNames("");
}

// On the sorted index of the field.
void BM_LocateIndexed(benchmark::State& state)
{
    locateIn(state, "FUNCPF");
}
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond);

// In the natural order (the engine's hash index; no sorted index to search).
void BM_LocateUnordered(benchmark::State& state)
{
    locateIn(state, "");
}
BENCHMARK(BM_LocateUnordered)->Unit(benchmark::kMicrosecond);

// The CPFs of the rows to their row numbers in the cursor's view as it is (its
// order, natural or indexed), the first row of a text keeping its number as
// Locate finds the first; built by hand.
QHash<QStringView, int> recNoOfCpf(TClientDataSet& cds)
{
    (void)cds.RecordCount(); // the view made
    const auto* d = cds.impl();
    const Table& t = *d->table;
    const Column& cpf = t.cols[size_t(t.colIndex(QStringLiteral("FUNCPF")))];
    QHash<QStringView, int> recNo;
    recNo.reserve(qsizetype(d->view.size()));
    for (size_t i = 0; i < d->view.size(); ++i) {
        const uint32_t r = d->view[i];
        if (!cpf.isNull(r) && !recNo.contains(cpf.text(r)))
            recNo.insert(cpf.text(r), int(i) + 1);
    }
    return recNo;
}

// A copy of the rows of its own for the benches that edit them (the others
// measure the rows as the packet made them).
TClientDataSet& editable()
{
    static TClientDataSet* cds = [] {
        auto* d = new TClientDataSet;
        d->SetData(packet());
        d->LogChanges = false;
        return d;
    }();
    return *cds;
}

std::vector<QVariant> editableKeys()
{
    TClientDataSet& cds = editable();
    std::vector<QVariant> keys;
    for (int i = 0; i < 1000; ++i) {
        cds.SetRecNo(1 + (i * 97) % kRows);
        keys.push_back(cds.FieldByName("FUNCPF")->AsString());
    }
    return keys;
}

// The current row's e-mail changed and posted.
void editEmail(TClientDataSet& cds, TField* email, size_t i)
{
    cds.Edit();
    email->SetAsString(QStringLiteral("a%1@b.com.br").arg(i & 1023));
    cds.Post();
}

// Locate, change the row found, Post, over and over: the index follows the
// cursor's own edits instead of being built again.
void BM_LocateEditPost(benchmark::State& state)
{
    TClientDataSet& cds = editable();
    const QString field = QStringLiteral("FUNCPF");
    TField* email = cds.FieldByName("FUNEMAIL");
    const std::vector<QVariant> keys = editableKeys();
    size_t i = 0;
    for (auto _ : state) {
        if (cds.Locate(field, keys[i++ % keys.size()]))
            editEmail(cds, email, i);
    }
}
BENCHMARK(BM_LocateEditPost)->Unit(benchmark::kMicrosecond);

// The same edits with the row found by a hash of the texts to their row
// numbers built by hand beforehand (not timed).
void BM_HashEditPost(benchmark::State& state)
{
    TClientDataSet& cds = editable();
    TField* email = cds.FieldByName("FUNEMAIL");
    std::vector<QString> texts;
    for (const QVariant& k : editableKeys())
        texts.push_back(k.toString());
    const QHash<QStringView, int> recNo = recNoOfCpf(cds);
    size_t i = 0;
    for (auto _ : state) {
        const int n = recNo.value(texts[i++ % texts.size()], -1);
        if (n > 0) {
            cds.SetRecNo(n);
            editEmail(cds, email, i);
        }
    }
}
BENCHMARK(BM_HashEditPost)->Unit(benchmark::kMicrosecond);

// A partial key: no index serves it, the rows are scanned.
void BM_LocateScan(benchmark::State& state)
{
    TClientDataSet& cds = opened();
    cds.SetIndexFieldNames("");
    std::vector<QVariant> keys;
    for (int i = 0; i < 100; ++i) {
        cds.SetRecNo(1 + (i * 997) % kRows);
        keys.push_back(cds.FieldByName("FUNCPF")->AsString());
    }
    const QString field = QStringLiteral("FUNCPF");
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cds.Locate(field, keys[i++ % keys.size()], loPartialKey));
}
BENCHMARK(BM_LocateScan)->Unit(benchmark::kMicrosecond);

// The same keys the indexed Locate looks for, and their rows.
std::vector<QString> locateKeys()
{
    TClientDataSet& cds = opened();
    cds.SetIndexFieldNames("");
    std::vector<QString> keys;
    for (int i = 0; i < 1000; ++i) {
        cds.SetRecNo(1 + (i * 97) % kRows);
        keys.push_back(cds.FieldByName("FUNCPF")->AsString());
    }
    return keys;
}

// A hash of the column's texts to their first row, built by hand beforehand
// (not timed), then one lookup per call.
void BM_LocateHash(benchmark::State& state)
{
    const Table& t = *opened().impl()->table;
    const Column& cpf = t.cols[size_t(t.colIndex(QStringLiteral("FUNCPF")))];
    const std::vector<QString> keys = locateKeys();
    QHash<QStringView, uint32_t> index;
    index.reserve(qsizetype(t.order.size()));
    for (const uint32_t r : t.order)
        if (!cpf.isNull(r) && !index.contains(cpf.text(r)))
            index.insert(cpf.text(r), r); // the first row of a text keeps its place
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.value(keys[i++ % keys.size()], ~0u));
}
BENCHMARK(BM_LocateHash)->Unit(benchmark::kMicrosecond);

// The hand-built hash of the texts to their row numbers, then the cursor moved
// to the row found (what Locate leaves behind: a cursor on the row).
void hashSetRecNoIn(benchmark::State& state, const char* order)
{
    TClientDataSet& cds = opened();
    const std::vector<QString> keys = locateKeys();
    cds.SetIndexFieldNames(order);
    const QHash<QStringView, int> recNo = recNoOfCpf(cds);
    size_t i = 0;
    for (auto _ : state) {
        const int n = recNo.value(keys[i++ % keys.size()], -1);
        if (n > 0)
            cds.SetRecNo(n);
        benchmark::DoNotOptimize(n);
    }
    cds.SetIndexFieldNames("");
}

void BM_HashSetRecNo(benchmark::State& state)
{
    hashSetRecNoIn(state, "");
}
BENCHMARK(BM_HashSetRecNo)->Unit(benchmark::kMicrosecond);

// The same with the rows in the field's index order (the hash gives the row's
// number in that order), as Locate indexed leaves them.
void BM_HashSetRecNoIndexed(benchmark::State& state)
{
    hashSetRecNoIn(state, "FUNCPF");
}
BENCHMARK(BM_HashSetRecNoIndexed)->Unit(benchmark::kMicrosecond);

// The rows sorted by the column's text by hand beforehand (not timed), then a
// binary search per call.
void BM_LocateSorted(benchmark::State& state)
{
    const Table& t = *opened().impl()->table;
    const Column& cpf = t.cols[size_t(t.colIndex(QStringLiteral("FUNCPF")))];
    const std::vector<QString> keys = locateKeys();
    std::vector<uint32_t> rows;
    for (const uint32_t r : t.order)
        if (!cpf.isNull(r))
            rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return cpf.text(a) < cpf.text(b); });
    size_t i = 0;
    for (auto _ : state) {
        const QStringView k = keys[i++ % keys.size()];
        const auto it = std::lower_bound(
            rows.begin(), rows.end(), k, [&](uint32_t r, QStringView key) { return cpf.text(r) < key; });
        benchmark::DoNotOptimize(it != rows.end() && cpf.text(*it) == k ? *it : ~0u);
    }
}
BENCHMARK(BM_LocateSorted)->Unit(benchmark::kMicrosecond);

// The filter's predicate: EMPCODIGO > 1000 AND FUNESTADO = 'SP', written by
// hand over the engine's own columns (the rows in their order, nulls skipped).
void BM_HandLoopFilter(benchmark::State& state)
{
    const Table& t = *opened().impl()->table;
    const Column& emp = t.cols[size_t(t.colIndex(QStringLiteral("EMPCODIGO")))];
    const Column& uf = t.cols[size_t(t.colIndex(QStringLiteral("FUNESTADO")))];
    const QStringView sp = u"SP";
    for (auto _ : state) {
        const auto rows = std::make_unique_for_overwrite<uint32_t[]>(t.order.size());
        size_t n = 0;
        for (const uint32_t r : t.order) {
            rows[n] = r;
            n += size_t(!emp.isNull(r) & (emp.i64(r) > 1000) & !uf.isNull(r) && uf.text(r) == sp);
        }
        benchmark::DoNotOptimize(rows.get());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_HandLoopFilter)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_Filter(benchmark::State& state)
{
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
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// The BCD predicate: FUNVALOR >= 50000.50 AND FUNDESCONTO < 0, over the
// engine's own BCD columns.
void BM_HandLoopFilterBcd(benchmark::State& state)
{
    const Table& t = *opened().impl()->table;
    const Column& valor = t.cols[size_t(t.colIndex(QStringLiteral("FUNVALOR")))];
    const Column& desconto = t.cols[size_t(t.colIndex(QStringLiteral("FUNDESCONTO")))];
    // The limit scaled once to the column's scale: the rows compare their
    // mantissas as integers, without a Decimal per row.
    qint64 limit = 0;
    if (parseDecimal(std::string_view("50000.50"), valor.scale, limit) != Decimal::Ok)
        std::abort();
    for (auto _ : state) {
        // Without a branch a row: each row written and kept by its predicate's value.
        const auto rows = std::make_unique_for_overwrite<uint32_t[]>(t.order.size());
        size_t n = 0;
        for (const uint32_t r : t.order) {
            rows[n] = r;
            n += size_t(!valor.isNull(r) & (valor.i64(r) >= limit) & !desconto.isNull(r) & (desconto.i64(r) < 0));
        }
        benchmark::DoNotOptimize(rows.get());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_HandLoopFilterBcd)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_FilterBcd(benchmark::State& state)
{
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
BENCHMARK(BM_FilterBcd)->Unit(benchmark::kMillisecond)->MinTime(0.3);

} // namespace

int main(int argc, char** argv)
{
    kRows = int(qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_ROWS", 100000));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("packet: %d rows x 21 fields, %.1f MB of UTF-8\n", kRows, packet().size() / 1048576.0);
    const int pairs = qvbench::pairCount(5);
    struct {
        const char* what;
        const char* a;
        const char* b;
        double limit;
    } const cases[] = {
        {"open packet / simdjson into plain columns", "BM_OpenPacket", "BM_SimdjsonDecodePlain", 1.3},
        {"open packet / simdjson On-Demand decode", "BM_OpenPacket", "BM_SimdjsonDecode", 1.3},
        {"open packet / QJsonDocument parse", "BM_OpenPacket", "BM_QJsonDocumentParse", 1.5},
        {"index on text field / ICU keys std::sort", "BM_IndexOnTextField", "BM_IcuKeySort", 1.2},
        {"index on text field / std::stable_sort", "BM_IndexOnTextField", "BM_StableSortKeys", 1.2},
        {"filter / hand loop over the columns", "BM_Filter", "BM_HandLoopFilter", 2.0},
        {"BCD filter / hand loop over the columns", "BM_FilterBcd", "BM_HandLoopFilterBcd", 3.0},
        {"Locate indexed / hand-built hash", "BM_LocateIndexed", "BM_LocateHash", 1.2},
        {"Locate indexed / hand-built sorted index", "BM_LocateIndexed", "BM_LocateSorted", 1.2},
        {"Locate indexed / hand-built hash+SetRecNo", "BM_LocateIndexed", "BM_HashSetRecNoIndexed", 1.2},
        {"Locate indexed / Locate scanning a partial key", "BM_LocateIndexed", "BM_LocateScan", 1.0},
        {"Locate unordered / hand-built hash", "BM_LocateUnordered", "BM_LocateHash", 1.2},
        {"Locate unordered / hand-built hash+SetRecNo", "BM_LocateUnordered", "BM_HashSetRecNo", 1.2},
        {"Locate+Edit+Post / hand-built hash+SetRecNo", "BM_LocateEditPost", "BM_HashEditPost", 1.2},
    };
    // Each case in a process of its own, forked from this one once the packet
    // is made: what one case leaves behind (a large heap, an opened dataset)
    // never reaches the next.
    (void)opened();
    // QUILVANE_BENCH_CASES=text runs only the cases whose label holds it (for a profiler).
    const QByteArray only = qgetenv("QUILVANE_BENCH_CASES");
    for (const auto& c : cases) {
        if (!only.isEmpty() && !QByteArray(c.what).contains(only))
            continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            // glibc moves its mmap and trim thresholds up when a large mapped
            // block is freed, and from then on keeps freed memory instead of
            // giving it back. A partner that frees such a block (QJsonDocument
            // does, simdjson keeps its buffers) thus spares the other side the
            // page faults of mapping its memory again at every iteration: the
            // open measured 88 ms beside simdjson and 37 ms beside
            // QJsonDocument at 25,000 rows. Fixed thresholds, as high as the
            // moving ones go, give both sides of every pair the same heap.
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            mallopt(M_TRIM_THRESHOLD, 64 << 20);
            const bool searches = QByteArray(c.what).startsWith("Locate"); // a search is microseconds
            qvbench::report(c.what, qvbench::interleaveCases(c.a, c.b, pairs), c.limit, true, searches ? "us" : "ms",
                searches ? 1e6 : 1e3);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
    }
    const auto* t = opened().impl()->table;
    const double mem = double(t->memoryBytes());
    std::printf("%-46s %6.2fx (limit 1.8x) %s   (%.1f MB of rows for %.1f MB of packet)\n",
        "memory of rows / packet size", mem / double(packet().size()),
        mem / double(packet().size()) <= 1.8 ? "met" : "NOT MET", mem / 1048576.0, double(packet().size()) / 1048576.0);
    benchmark::Shutdown();
    return 0;
}
