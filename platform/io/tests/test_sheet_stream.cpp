// A sheet part read while it is inflated gives what the whole part gives: the
// same cells, the same used range and the same error, wherever the bytes arrive
// cut (byte by byte included); a workbook large enough to be read that way on
// its inflating thread, whole, damaged and truncated.
#include "platform/io/spreadsheet.h"
#include "platform/io/spreadsheet_p.h"
#include "platform/io/tests/sheet_fixtures.h"
#include "platform/io/zip.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sched.h>
#include <vector>

using namespace qv::io;
using namespace qv::io::fixtures;

namespace {

// Hands the bytes out `step` at a time, in a window that moves at every call:
// what the scanner keeps is copied into a fresh block and the old one freed,
// so that a scanner holding on to bytes it did not keep reads freed memory
// (which the address sanitizer reports) or bytes overwritten here.
class SteppedFeed final : public SheetFeed {
public:
    SteppedFeed(const QByteArray& bytes, size_t step) : m_bytes(bytes), m_step(step) { }
    size_t expectedSize() const override { return size_t(m_bytes.size()); }
    Window more(const char* keep) override
    {
        const size_t kept = keep ? size_t(m_window.data() + m_window.size() - keep) : 0;
        const size_t add = std::min(size_t(m_bytes.size()) - m_given, m_step);
        std::vector<char> next(kept + add);
        if (kept)
            std::memcpy(next.data(), keep, kept);
        std::memcpy(next.data() + kept, m_bytes.constData() + m_given, add);
        std::fill(m_window.begin(), m_window.end(), '#');
        m_window = std::move(next);
        m_given += add;
        ++calls;
        return {m_window.data(), m_window.data() + m_window.size(), m_given == size_t(m_bytes.size())};
    }
    int calls = 0;

private:
    QByteArray m_bytes;
    size_t m_step;
    size_t m_given = 0;
    std::vector<char> m_window;
};

const QVector<QString> kShared = {QStringLiteral("zero"), QStringLiteral("um"), QStringLiteral("dois")};
const QVector<bool> kDateStyles = {false, true};

SheetXmlContext context()
{
    return {&kShared, &kDateStyles, false, QStringLiteral("t.xlsx"), QStringLiteral("P")};
}

// The whole sheet as text, cell by cell with its type, or the error raised.
QString outcome(const std::function<Sheet()>& read)
{
    try {
        const Sheet s = read();
        const CellRange& r = s.usedRange();
        QString out = QStringLiteral("%1:%2-%3:%4 %5|")
                          .arg(r.firstRow)
                          .arg(r.firstColumn)
                          .arg(r.lastRow)
                          .arg(r.lastColumn)
                          .arg(s.storedCells());
        for (int row = r.firstRow; row <= r.lastRow; ++row)
            for (int c = r.firstColumn; c <= r.lastColumn; ++c) {
                const Cell cell = s.cell(row, c);
                if (!cell.isEmpty())
                    out += QStringLiteral("%1,%2=%3:%4;").arg(row).arg(c).arg(int(cell.type)).arg(cell.text());
            }
        return out;
    } catch (const SpreadsheetError& e) {
        return QStringLiteral("erro: ") + e.message();
    }
}

const QByteArray kVaried
    = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:x=\"urn:x\">"
      "<dimension ref=\"A1:F4\"/><!-- comentário com <c> dentro --><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\"><v>1.5e3</v></c><c r=\"C1\" s=\"1\"><v>45000.5</v></c>"
      "<c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c><c r=\"F1\" t=\"str\"><v>a &amp; "
      "b</v></c></row>"
      "<row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>Jo</t></r><r><t xml:space=\"preserve\">ão "
      "</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>fon</t></rPh></is></c><c t='s'><v> 1 </v></c><c><f>A1</f><v>7</v></c>"
      "<c r=\"E2\"/><c r=\"F2\"><v><![CDATA[12]]></v></c></row>"
      "<row><x:c r=\"A3\"><x:v>3</x:v></x:c><c r=\"B3\" t=\"d\"><v>2024-02-29T10:30:00</v></c>"
      "<c r=\"C3\" ><v >4</v ></c><c r=\"D3\"><v>texto?</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>&#52;&#x32;</v></c><c r=\"B4\" t=\"s\"><v>0</v></c></row>"
      "</sheetData></worksheet>\n";

} // namespace

TEST(SheetStream, CellsAreTheSameWhereverTheBytesAreCut)
{
    const QString whole = outcome([] { return parseSheetXml(kVaried, context()); });
    ASSERT_FALSE(whole.startsWith(QStringLiteral("erro"))) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("0,0=2:dois;"))) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("1,0=2:João ;"))) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("3,0=1:42;"))) << whole.toStdString();
    for (size_t step : {1, 2, 3, 5, 7, 13, 64, 100000}) {
        SCOPED_TRACE(step);
        SteppedFeed feed(kVaried, step);
        EXPECT_EQ(outcome([&] { return parseSheetXml(feed, context()); }), whole);
    }
}

// Numbers read the short way (digits with a point) and the general way give
// the same double to the last bit, whichever way each value goes.
TEST(SheetStream, NumbersAreTheCorrectlyRoundedValueOfTheirDigits)
{
    const char* values[] = {"0", "-0", "7", "-12", "31251.25", "0.1", "-0.3", "2.675", "999999999999999",
        "99999999999999.9", "0.000000000000001", "1234567.8901234", "4503599627370497", "9007199254740993",
        "1.00000000000000011", "0.1000000000000000055511151231257827", "5.", ".5", "-.5", "1.2.3", "1e3", "12a",
        "000000000000000012.5", "3.14159265358979"};
    QByteArray xml = "<worksheet><sheetData><row r=\"1\">";
    for (const char* v : values)
        xml += QByteArray("<c><v>") + v + "</v></c>";
    xml += "</row></sheetData></worksheet>";
    const Sheet sheet = parseSheetXml(xml, context());
    for (int c = 0; c < int(std::size(values)); ++c) {
        SCOPED_TRACE(values[c]);
        const Cell cell = sheet.cell(0, c);
        bool ok = false;
        const double expected = QByteArray(values[c]).toDouble(&ok);
        if (!ok) {
            EXPECT_EQ(cell.type, Cell::Type::Text);
            continue;
        }
        ASSERT_EQ(cell.type, Cell::Type::Number);
        EXPECT_EQ(std::memcmp(&cell.number, &expected, sizeof expected), 0) << cell.number << " " << expected;
    }
}

// The cells read the short way (the common form, one after another) give what
// the general way gives for the same cell: each form below once as it is and
// once with an attribute only the general way reads (cm, which changes nothing).
TEST(SheetStream, CommonCellsReadAsTheGeneralWayReadsThem)
{
    const char* forms[] = {"r=\"B2\"><v>12</v>", "r=\"b2\"><v>-0.5</v>", "r=\"AA7\" t=\"s\"><v>1</v>",
        "t=\"s\"><v>2</v>", "t=\"s\"><v>3</v>", "t=\"s\"><v>-1</v>", "t=\"s\"><v> 1</v>", "t=\"s\"><v>1 </v>",
        "t=\"s\"><v>0000000001</v>", "t=\"n\" s=\"1\"><v>45000.25</v>", "s=\"1\" t=\"n\"><v>45000</v>",
        "s=\"7\"><v>3</v>", "s=\"0000000001\"><v>3</v>", "s=\"\"><v>3</v>", "><v>5.</v>", "><v>.5</v>", "><v>1.2.3</v>",
        "><v>1e3</v>", "><v>&#55;</v>", "><v></v>", "><v>1234567890123456</v>", "><v>123456789012345</v>",
        "><v>99999999999999.9</v>", "r=\"A0\"><v>1</v>", "r=\"1A\"><v>1</v>", "r=\"XFE1\"><v>1</v>",
        "r=\"C1048577\"><v>1</v>", "r=\"\"><v>1</v>", "t=\"str\"><v>7</v>", "t=\"b\"><v>1</v>", "t=\"\"><v>7</v>"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const auto sheetOf = [](const QByteArray& cell) {
            return "<worksheet><sheetData><row r=\"2\"><c r=\"A2\"><v>0</v></c>" + cell
                + "<c><v>9</v></c></row></sheetData></worksheet>";
        };
        const QByteArray shortWay = sheetOf(QByteArray("<c ") + form + "</c>");
        const QByteArray generalWay = sheetOf(QByteArray("<c cm=\"1\" ") + form + "</c>");
        EXPECT_EQ(outcome([&] { return parseSheetXml(shortWay, context()); }).toStdString(),
            outcome([&] { return parseSheetXml(generalWay, context()); }).toStdString());
    }
}

TEST(SheetStream, DamageIsReportedAlikeWhereverTheBytesAreCut)
{
    const QByteArray bad[] = {
        "<worksheet><sheetData><row><c><v>1</v></row></sheetData></worksheet>",
        "<worksheet><sheetData><row><c r=\"A1\"><v>&bogus;</v></c></row></sheetData></worksheet>",
        "<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>9</v></c></row></sheetData></worksheet>",
        "<worksheet><sheetData><row><c r=\"A1><v>1</v></c></row></sheetData></worksheet>",
        "<worksheet><sheetData><row r=\"0\"><c><v>1</v></c></row></sheetData></worksheet>",
        "<worksheet/><outra/>",
        "<!DOCTYPE x><worksheet/>",
        "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>texto",
    };
    for (const QByteArray& b : bad) {
        SCOPED_TRACE(b.constData());
        const QString whole = outcome([&] { return parseSheetXml(b, context()); });
        EXPECT_TRUE(whole.startsWith(QStringLiteral("erro"))) << whole.toStdString();
        for (size_t step : {1, 4, 9}) {
            SteppedFeed feed(b, step);
            EXPECT_EQ(outcome([&] { return parseSheetXml(feed, context()); }), whole);
        }
    }
    // Cut anywhere, the part gives the same as the same cut part read whole.
    for (int n = 0; n < kVaried.size(); n += 3) {
        const QByteArray cut = kVaried.left(n);
        SteppedFeed feed(cut, 2);
        EXPECT_EQ(outcome([&] { return parseSheetXml(feed, context()); }), outcome([&] {
            return parseSheetXml(cut, context());
        })) << n;
    }
}

namespace {

QByteArray bigSheetData(int rows)
{
    QByteArray data;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 3) + "</v></c><c r=\"B"
            + n + "\"><v>" + QByteArray::number(r * 0.25) + "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>linha "
            + n + " &amp; cia</t></is></c><c r=\"D" + n + "\" s=\"1\"><v>" + QByteArray::number(40000 + r)
            + "</v></c></row>";
    }
    return data;
}

} // namespace

namespace {

// This thread kept to one processor while it lives, as a process started under
// `taskset -c 0` is: the reader then inflates a large part before scanning it.
class OneProcessor {
public:
    OneProcessor()
    {
        m_kept = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE && m_kept; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_kept = m_kept && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessor()
    {
        if (m_kept)
            sched_setaffinity(0, sizeof m_before, &m_before);
    }
    bool kept() const { return m_kept; }

private:
    cpu_set_t m_before;
    bool m_kept = false;
};

// A workbook of one sheet of 30,000 rows, large enough to be read on an
// inflating thread of its own.
QString writeBigWorkbook(const QTemporaryDir& dir)
{
    XlsxSpec spec;
    spec.sharedStrings = kShared.toList();
    spec.sheets << XlsxSheet{QStringLiteral("Grande"), bigSheetData(30000)};
    const QString path = dir.filePath("grande.xlsx");
    writeXlsx(path, spec);
    return path;
}

// A copy of the workbook at `from` with its sheet part replaced by `sheet`.
void copyWithSheet(const QString& from, const QString& to, const QByteArray& sheet)
{
    ZipReader r(from);
    ZipWriter w(to);
    for (const QString& n : r.entryNames())
        w.addData(n, n == QLatin1String("xl/worksheets/sheet1.xml") ? sheet : r.read(n));
}

} // namespace

// Items larger than the window a part is scanned through (a comment, a run
// of spaces, a text a cell holds whole) are read whole all the same.
TEST(SheetStream, ItemsLargerThanTheWindowAreReadWhole)
{
    QTemporaryDir dir;
    const QByteArray longText = QByteArray(32760, 'x') + "&amp;&lt;";
    QByteArray data = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>" + longText
        + "</t></is></c></row><!--" + QByteArray(700 << 10, '-').replace("--", "-.") + "-->"
        + QByteArray(300 << 10, ' ') + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>";
    XlsxSpec spec;
    spec.sharedStrings = kShared.toList();
    spec.sheets << XlsxSheet{QStringLiteral("P"), data};
    const QString path = dir.filePath("longa.xlsx");
    writeXlsx(path, spec);
    const QByteArray xml = ZipReader(path).read(QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_GT(xml.size(), 1 << 20);
    const QString whole = outcome([&] { return parseSheetXml(xml, context()); });
    ASSERT_FALSE(whole.startsWith(QStringLiteral("erro"))) << whole.left(300).toStdString();
    const OneProcessor one;
    ASSERT_TRUE(one.kept());
    const Sheet s = Workbook::open(path).activeSheet();
    EXPECT_EQ(s.text(0, 1), QString::fromLatin1(QByteArray(32760, 'x') + "&<"));
    EXPECT_EQ(s.text(1, 0), QStringLiteral("um"));
    EXPECT_EQ(outcome([&] { return Workbook::open(path).activeSheet(); }), whole);
}

// The same large workbook read by a process that may run on one processor only.
TEST(SheetStream, LargeSheetsReadOnOneProcessorMatchTheWholePart)
{
    QTemporaryDir dir;
    const QString path = writeBigWorkbook(dir);
    const QString twoWays = outcome([&] { return Workbook::open(path).activeSheet(); });
    ASSERT_FALSE(twoWays.startsWith(QStringLiteral("erro"))) << twoWays.left(200).toStdString();
    const OneProcessor one;
    ASSERT_TRUE(one.kept());
    EXPECT_EQ(outcome([&] { return Workbook::open(path).activeSheet(); }), twoWays);
    const QByteArray xml = ZipReader(path).read(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(outcome([&] { return parseSheetXml(xml, context()); }), twoWays);
    // Cut short, the same error as on two processors.
    QByteArray cut = xml;
    cut.chop(40);
    const QString bad = dir.filePath("cortada.xlsx");
    copyWithSheet(path, bad, cut);
    EXPECT_TRUE(outcome([&] { return Workbook::open(bad).activeSheet(); }).contains(QStringLiteral("está danificada")));
}

TEST(SheetStream, LargeSheetsReadOnTheirInflatingThreadMatchTheWholePart)
{
    QTemporaryDir dir;
    const QString path = writeBigWorkbook(dir);
    const QByteArray xml = ZipReader(path).read(QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_GT(xml.size(), 2 << 20); // past the size read on a thread of its own

    const Sheet s = Workbook::open(path).activeSheet();
    EXPECT_EQ(s.rowCount(), 30000);
    EXPECT_EQ(s.columnCount(), 4);
    EXPECT_EQ(s.storedCells(), 120000);
    EXPECT_EQ(s.text(29999, 0), QStringLiteral("zero"));
    EXPECT_EQ(s.value(29999, 1).toDouble(), 7500.0);
    EXPECT_EQ(s.text(29999, 2), QStringLiteral("linha 30000 & cia"));
    EXPECT_EQ(s.text(0, 0), QStringLiteral("um"));

    // The same part damaged near its end, and cut short: the error of the part
    // read whole, never a hang.
    for (const bool truncate : {false, true}) {
        SCOPED_TRACE(truncate);
        QByteArray damaged = xml;
        if (truncate)
            damaged.chop(40);
        else
            damaged.replace(damaged.size() - 200, 6, "</bad>");
        const QString bad = dir.filePath(truncate ? "cortada.xlsx" : "danificada.xlsx");
        copyWithSheet(path, bad, damaged);
        QString why;
        try {
            (void)Workbook::open(bad).activeSheet();
        } catch (const SpreadsheetError& e) {
            why = e.message();
        }
        EXPECT_TRUE(why.contains(QStringLiteral("está danificada"))) << why.toStdString();
    }
}

// Inflated bytes that do not match the archive (a flipped byte in the deflate
// stream) fail the read with the archive's error, on the inflating thread.
TEST(SheetStream, AnArchiveDamagedMidwayFailsTheRead)
{
    QTemporaryDir dir;
    const QString path = writeBigWorkbook(dir);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The sheet is by far the largest entry: its deflate data holds the middle of the file.
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    const QString bad = dir.filePath("ruim.xlsx");
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QString why;
    try {
        (void)Workbook::open(bad).activeSheet();
    } catch (const SpreadsheetError& e) {
        why = e.message();
    }
    EXPECT_TRUE(why.contains(QStringLiteral("danificad"))) << why.toStdString();
}
