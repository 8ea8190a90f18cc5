// bench_spreadsheet: time to read a 50,000 x 32 XLSX sheet into cells, and the
// time libzip alone takes to inflate that sheet's XML (the baseline); prints
// their ratio (target: at most 3).
#include "platform/io/spreadsheet.h"
#include "platform/io/tests/sheet_fixtures.h"
#include "platform/io/zip.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kRows = 50000;
constexpr int kColumns = 32;

QString columnName(int c)
{
    QString s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

const QString& workbookPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        using namespace qv::io::fixtures;
        XlsxSpec spec;
        for (int i = 0; i < 500; ++i)
            spec.sharedStrings << QStringLiteral("Texto compartilhado número %1").arg(i);
        QStringList refs;
        for (int c = 0; c < kColumns; ++c)
            refs << columnName(c);
        QByteArray data;
        data.reserve(kRows * kColumns * 30);
        for (int r = 1; r <= kRows; ++r) {
            const QByteArray row = QByteArray::number(r);
            data += "<row r=\"" + row + "\">";
            for (int c = 0; c < kColumns; ++c) {
                const QByteArray ref = refs[c].toLatin1() + row;
                switch (c % 4) {
                case 0: data += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number((r * 7 + c) % 500) + "</v></c>"; break;
                case 1: data += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 1.25 + c, 'g', 12) + "</v></c>"; break;
                case 2: data += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(40000 + r % 5000) + "</v></c>"; break;
                default: data += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 31 + c) + "</v></c>"; break;
                }
            }
            data += "</row>";
        }
        spec.sheets << XlsxSheet{QStringLiteral("Dados"), data};
        const QString p = dir.filePath(QStringLiteral("grande.xlsx"));
        writeXlsx(p, spec);
        return p;
    }();
    return path;
}

void BM_InflateSheetXml(benchmark::State& state)
{
    const QString path = workbookPath();
    for (auto _ : state) {
        qv::io::ZipReader zip(path);
        const QByteArray xml = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
        benchmark::DoNotOptimize(xml.constData());
        state.counters["bytes"] = double(xml.size());
    }
}

void BM_ReadSheetCells(benchmark::State& state)
{
    const QString path = workbookPath();
    for (auto _ : state) {
        const qv::io::Sheet sheet = qv::io::Workbook::open(path).activeSheet();
        if (sheet.rowCount() != kRows || sheet.columnCount() != kColumns)
            state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(sheet.cell(kRows - 1, kColumns - 1).number);
    }
}

BENCHMARK(BM_InflateSheetXml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadSheetCells)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    (void)workbookPath(); // the file is written before the timings
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double inflate = reporter.seconds["BM_InflateSheetXml/iterations:5"];
    const double read = reporter.seconds["BM_ReadSheetCells/iterations:3"];
    if (inflate > 0 && read > 0)
        std::printf("ratio read-into-cells / inflate-only = %.2f (target: at most 3)\n", read / inflate);
    benchmark::Shutdown();
    return 0;
}
