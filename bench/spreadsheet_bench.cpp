// bench_spreadsheet: time to read an N x 32 XLSX sheet into cells (N from
// --size=N or QUILVANE_BENCH_ROWS, 50,000 by default), against the time libzip
// alone takes to inflate that sheet's XML (the baseline), in interleaved pairs.
#include "pairs.h"
#include "platform/io/spreadsheet.h"
#include "platform/io/spreadsheet_p.h"
#include "platform/io/tests/sheet_fixtures.h"
#include "platform/io/zip.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int kRows = 50000;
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
                case 0:
                    data += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number((r * 7 + c) % 500) + "</v></c>";
                    break;
                case 1:
                    data += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 1.25 + c, 'g', 12) + "</v></c>";
                    break;
                case 2:
                    data += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(40000 + r % 5000) + "</v></c>";
                    break;
                default:
                    data += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 31 + c) + "</v></c>";
                    break;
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

void inflateOnce()
{
    qv::io::ZipReader zip(workbookPath());
    const QByteArray xml = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (xml.isEmpty())
        std::abort();
}

void readOnce()
{
    const qv::io::Sheet sheet = qv::io::Workbook::open(workbookPath()).activeSheet();
    if (sheet.rowCount() != kRows || sheet.columnCount() != kColumns) {
        std::fprintf(stderr, "wrong size\n");
        std::abort();
    }
}

// What the read is made of: opening the workbook (its list of sheets, shared
// strings and styles) and scanning the sheet's XML already inflated.
void openOnly()
{
    const qv::io::Workbook book = qv::io::Workbook::open(workbookPath());
    if (book.sheetCount() != 1)
        std::abort();
}

QByteArray& inflatedXml()
{
    static QByteArray xml = qv::io::ZipReader(workbookPath()).read(QStringLiteral("xl/worksheets/sheet1.xml"));
    return xml;
}

void scanOnly()
{
    static const QVector<QString> shared = [] {
        QVector<QString> s;
        for (int i = 0; i < 500; ++i)
            s << QStringLiteral("Texto compartilhado número %1").arg(i);
        return s;
    }();
    static const QVector<bool> dateStyles{false, true, false, false};
    const qv::io::Sheet sheet = qv::io::parseSheetXml(
        inflatedXml(), {&shared, &dateStyles, false, QStringLiteral("grande.xlsx"), QStringLiteral("Dados")});
    if (sheet.rowCount() != kRows)
        std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    kRows = int(qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_ROWS", 50000));
    QCoreApplication app(argc, argv);
    (void)workbookPath(); // the file is written before the timings
    std::printf("sheet: %d rows x %d columns\n", kRows, kColumns);
    const qvbench::Ratios r = qvbench::interleave(readOnce, inflateOnce, qvbench::pairCount(7));
    qvbench::report("XLSX read into cells / inflate only", r, 2.0);
    // What bounds it: the parts, each beside the same inflate.
    const qvbench::Ratios open = qvbench::interleave(openOnly, inflateOnce, qvbench::pairCount(7));
    const qvbench::Ratios scan = qvbench::interleave(scanOnly, inflateOnce, qvbench::pairCount(7));
    std::printf("  parts: workbook open %.1f ms (%.2fx inflate), scan of the inflated XML alone %.1f ms (%.2fx), "
                "inflate %.1f ms\n",
        open.medianA * 1e3, open.median, scan.medianA * 1e3, scan.median, r.medianB * 1e3);
    return 0;
}
