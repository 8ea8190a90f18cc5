// bench_spreadsheet: time to read an N x 32 XLSX sheet into cells (N from
// --size=N or QUILVANE_BENCH_ROWS, 50,000 by default), against raw zlib
// inflating that sheet's XML (the baseline), in interleaved pairs. The baseline
// is written here over zlib alone: the archive read from the file, the entry
// found through the central directory, inflated into an output buffer and its
// CRC checked (into buffers kept between reads); it shares no code with the reader.
#include "pairs.h"
#include "platform/io/spreadsheet.h"
#include "platform/io/spreadsheet_p.h"
#include "platform/io/tests/sheet_fixtures.h"
#include "platform/io/zip.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const unsigned char* p)
{
    return quint16(p[0] | p[1] << 8);
}

[[noreturn]] void baselineFails(const char* why)
{
    std::fprintf(stderr, "raw inflate: %s\n", why);
    std::abort();
}

// The sheet's XML by zlib alone: the file read whole, the entry found in the
// central directory, its deflated bytes inflated into a buffer of the declared
// size kept from the read before (or, streamed, a stretch at a time into one
// buffer of 256 KB), and the CRC compared with the directory's.
template <bool kStreamed> void rawInflate()
{
    const QByteArray path = QFile::encodeName(workbookPath());
    std::FILE* f = std::fopen(path.constData(), "rb");
    if (!f)
        baselineFails("open");
    std::fseek(f, 0, SEEK_END);
    const long fileSize = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // The file's and the sheet's buffers are kept from one read to the next, as
    // a careful reader of many sheets would: a fresh 50 MB buffer each time
    // costs its page faults on every read.
    static std::vector<unsigned char> fileBuffer, outBuffer;
    if (fileBuffer.size() < size_t(fileSize))
        fileBuffer.resize(size_t(fileSize));
    unsigned char* const file = fileBuffer.data();
    if (std::fread(file, 1, size_t(fileSize), f) != size_t(fileSize))
        baselineFails("read");
    std::fclose(f);
    const unsigned char* eocd = nullptr;
    for (long i = fileSize - 22; i >= 0 && i >= fileSize - 22 - 65535; --i) {
        if (le32(file + i) == 0x06054b50) {
            eocd = file + i;
            break;
        }
    }
    if (!eocd)
        baselineFails("no end of central directory");
    const unsigned entries = le16(eocd + 10);
    const unsigned char* cd = file + le32(eocd + 16);
    static const char kName[] = "xl/worksheets/sheet1.xml";
    for (unsigned e = 0; e < entries; ++e) {
        if (le32(cd) != 0x02014b50)
            baselineFails("bad central directory");
        const unsigned nameLen = le16(cd + 28), extraLen = le16(cd + 30), commentLen = le16(cd + 32);
        if (nameLen == sizeof kName - 1 && std::memcmp(cd + 46, kName, nameLen) == 0) {
            const quint32 crc = le32(cd + 16), packed = le32(cd + 20), size = le32(cd + 24);
            const unsigned char* local = file + le32(cd + 42);
            if (le32(local) != 0x04034b50 || le16(cd + 10) != 8)
                baselineFails("not a deflated local entry");
            const unsigned char* data = local + 30 + le16(local + 26) + le16(local + 28);
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                baselineFails("inflateInit2");
            z.next_in = const_cast<unsigned char*>(data);
            z.avail_in = packed;
            if constexpr (kStreamed) {
                constexpr size_t kStretch = size_t(256) << 10;
                if (outBuffer.size() < kStretch)
                    outBuffer.resize(kStretch);
                uLong sum = crc32(0, nullptr, 0);
                int rc = Z_OK;
                while (rc == Z_OK) {
                    z.next_out = outBuffer.data();
                    z.avail_out = kStretch;
                    rc = inflate(&z, Z_NO_FLUSH);
                    sum = crc32(sum, outBuffer.data(), uInt(kStretch - z.avail_out));
                }
                inflateEnd(&z);
                if (rc != Z_STREAM_END || z.total_out != size)
                    baselineFails("inflate");
                if (sum != crc)
                    baselineFails("CRC");
            } else {
                if (outBuffer.size() < size)
                    outBuffer.resize(size);
                unsigned char* const out = outBuffer.data();
                z.next_out = out;
                z.avail_out = size;
                const int rc = inflate(&z, Z_FINISH);
                inflateEnd(&z);
                if (rc != Z_STREAM_END || z.total_out != size)
                    baselineFails("inflate");
                if (crc32(crc32(0, nullptr, 0), out, size) != crc)
                    baselineFails("CRC");
            }
            return;
        }
        cd += 46 + nameLen + extraLen + commentLen;
    }
    baselineFails("entry not found");
}

void inflateOnce()
{
    rawInflate<false>();
}
void inflateStreamedOnce()
{
    rawInflate<true>();
}

// The same inflate through the project's zip reader as the sheet reader uses
// it on one processor: a stretch at a time into one window of 256 KB.
void zipReaderInflateOnce()
{
    qv::io::ZipReader zip(workbookPath());
    qv::io::ZipReader::Stream entry = zip.open(QStringLiteral("xl/worksheets/sheet1.xml"));
    static std::vector<char> window(size_t(256) << 10);
    qint64 total = 0;
    while (const qint64 n = entry.read(window.data(), qint64(window.size())))
        total += n;
    if (total == 0)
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
    const int pairs = qvbench::pairCount(7);
    const qvbench::Ratios r = qvbench::interleave(readOnce, inflateOnce, pairs);
    qvbench::report("XLSX read into cells / raw zlib inflate", r, 2.0);
    // The same beside raw zlib inflating a stretch at a time into one small
    // buffer, the fastest way to have every byte of the part in hand once.
    const qvbench::Ratios streamed = qvbench::interleave(readOnce, inflateStreamedOnce, pairs);
    qvbench::report("XLSX read into cells / raw zlib inflate, streamed", streamed, 2.0);
    // What bounds it: the parts, each beside the same inflate.
    const qvbench::Ratios zip = qvbench::interleave(zipReaderInflateOnce, inflateOnce, pairs);
    const qvbench::Ratios open = qvbench::interleave(openOnly, inflateOnce, pairs);
    const qvbench::Ratios scan = qvbench::interleave(scanOnly, inflateOnce, pairs);
    std::printf(
        "  parts: zip reader's inflate, streamed, %.1f ms (%.2fx raw zlib), workbook open %.1f ms (%.2fx), scan of the "
        "inflated XML alone %.1f ms (%.2fx), raw zlib %.1f ms (streamed %.1f ms)\n",
        zip.medianA * 1e3, zip.median, open.medianA * 1e3, open.median, scan.medianA * 1e3, scan.median,
        r.medianB * 1e3, streamed.medianB * 1e3);
    return 0;
}
