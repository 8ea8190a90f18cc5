// Spreadsheets built to hurt: damaged compound files, strings longer than their
// records, parts that inflate past any sane size, cells far apart; and the
// BIFF records the XLS reader reads on its own (RK, MULRK, LABEL, shared
// strings continued across records, the mini stream).
#include "platform/io/spreadsheet.h"
#include "platform/io/tests/sheet_fixtures.h"
#include "platform/io/zip.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qv::io;
using namespace qv::io::fixtures;

namespace {

void put16(QByteArray& b, quint16 v)
{
    Biff::put16(b, v);
}
void put32(QByteArray& b, quint32 v)
{
    Biff::put32(b, v);
}
void set32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString openError(const QString& path)
{
    try {
        const Workbook book = Workbook::open(path);
        for (int i = 0; i < book.sheetCount(); ++i)
            (void)book.sheet(i);
    } catch (const SpreadsheetError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QByteArray cellHead(int row, int column, int xf)
{
    QByteArray r;
    put16(r, quint16(row));
    put16(r, quint16(column));
    put16(r, quint16(xf));
    return r;
}

// A small BIFF8 workbook stream with one sheet "Dados" whose records are given.
// The shared strings go in the SST record given (with its CONTINUE records).
QByteArray smallStream(const QList<QPair<quint16, QByteArray>>& sst, const QList<QPair<quint16, QByteArray>>& cells,
    const QByteArray& sheetName = Biff::unicode(QStringLiteral("Dados"), false))
{
    auto globals = [&](quint32 offset) {
        Biff g;
        g.record(0x0809, bof(0x0005));
        for (quint16 fmt : {quint16(0), quint16(14)}) { // XF 0 general, XF 1 date
            QByteArray xf;
            put16(xf, 0);
            put16(xf, fmt);
            put16(xf, 1);
            xf.append(QByteArray(14, '\0'));
            g.record(0x00E0, xf);
        }
        QByteArray bs;
        put32(bs, offset);
        bs.append(char(0));
        bs.append(char(0));
        bs += sheetName;
        g.record(0x0085, bs);
        for (const auto& r : sst)
            g.record(r.first, r.second);
        g.record(0x000A, {});
        return g.bytes();
    };
    Biff b;
    b.record(0x0809, bof(0x0010));
    for (const auto& r : cells)
        b.record(r.first, r.second);
    b.record(0x000A, {});
    const QByteArray head = globals(0);
    return globals(quint32(head.size())) + b.bytes();
}

// A version-3 compound file whose "Workbook" stream (under 4096 bytes) lives in
// the mini stream: sector 0 the FAT, 1 the directory, 2 the mini FAT, 3 on the
// mini stream.
QByteArray miniCompoundFile(const QByteArray& stream)
{
    const int minis = int((stream.size() + 63) / 64);
    const int sectors = (minis * 64 + 511) / 512;
    QByteArray header(512, '\0');
    memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian(quint16(0x003E), header.data() + 0x18);
    qToLittleEndian(quint16(3), header.data() + 0x1A);
    qToLittleEndian(quint16(0xFFFE), header.data() + 0x1C);
    qToLittleEndian(quint16(9), header.data() + 0x1E);
    qToLittleEndian(quint16(6), header.data() + 0x20);
    set32(header, 0x2C, 1);
    set32(header, 0x30, 1);
    set32(header, 0x38, 4096);
    set32(header, 0x3C, 2);
    set32(header, 0x40, 1);
    set32(header, 0x44, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        set32(header, 0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    QByteArray fat;
    put32(fat, 0xFFFFFFFD);
    put32(fat, 0xFFFFFFFE);
    put32(fat, 0xFFFFFFFE);
    for (int i = 0; i < sectors; ++i)
        put32(fat, i == sectors - 1 ? 0xFFFFFFFE : quint32(4 + i));
    while (fat.size() < 512)
        put32(fat, 0xFFFFFFFF);
    auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian(quint16(name.at(i).unicode()), e.data() + 2 * i);
        qToLittleEndian(quint16((name.size() + 1) * 2), e.data() + 64);
        e[66] = char(type);
        e[67] = char(1);
        qToLittleEndian(quint32(0xFFFFFFFF), e.data() + 68);
        qToLittleEndian(quint32(0xFFFFFFFF), e.data() + 72);
        qToLittleEndian(child, e.data() + 76);
        qToLittleEndian(start, e.data() + 116);
        qToLittleEndian(size, e.data() + 120);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 3, quint32(minis * 64))
        + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stream.size()));
    while (dir.size() < 512)
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    QByteArray miniFat;
    for (int i = 0; i < minis; ++i)
        put32(miniFat, i == minis - 1 ? 0xFFFFFFFE : quint32(i + 1));
    while (miniFat.size() < 512)
        put32(miniFat, 0xFFFFFFFF);
    QByteArray body = stream;
    body.append(QByteArray(sectors * 512 - stream.size(), '\0'));
    return header + fat + dir + miniFat + body;
}

} // namespace

TEST(Xls, ReadsRkMulRkLabelsAndSharedStringsContinuedAcrossRecords)
{
    QTemporaryDir dir;
    // Shared strings: "Conceição" starts 8-bit in the SST and goes on 16-bit in
    // a CONTINUE record (which opens with its own flags byte); the next string
    // starts at the top of a second CONTINUE; a rich string's runs are skipped.
    QByteArray sst;
    put32(sst, 3);
    put32(sst, 3);
    put16(sst, 9);
    sst.append(char(0));
    sst += "Conce";
    QByteArray c1;
    c1.append(char(1));
    for (QChar ch : QStringLiteral("ição"))
        put16(c1, ch.unicode());
    QByteArray c2;
    put16(c2, 3);
    c2.append(char(0x08));
    put16(c2, 1);
    c2 += "ASO";
    put32(c2, 0x00010000);
    put16(c2, 2);
    c2.append(char(0));
    c2 += "ok";

    QByteArray rkInt = cellHead(0, 0, 0);
    put32(rkInt, quint32(-1234) << 2 | 2);
    QByteArray rkCents = cellHead(0, 1, 0);
    put32(rkCents, quint32(12345) << 2 | 3);
    QByteArray rkDouble = cellHead(0, 2, 0);
    {
        const double v = 2.5;
        quint64 u;
        memcpy(&u, &v, 8);
        put32(rkDouble, quint32(u >> 32));
    }
    QByteArray mulrk = cellHead(1, 0, 0).left(4);
    for (int i = 0; i < 3; ++i) {
        put16(mulrk, i == 2 ? 1 : 0);
        put32(mulrk, quint32(10 + i) << 2 | 2);
    }
    put16(mulrk, 2);
    QByteArray label = cellHead(2, 0, 0);
    label += Biff::unicode(QStringLiteral("Admissão"), true);
    QByteArray sst0 = cellHead(3, 0, 0);
    put32(sst0, 0);
    QByteArray sst1 = cellHead(3, 1, 0);
    put32(sst1, 1);
    QByteArray sst2 = cellHead(3, 2, 0);
    put32(sst2, 2);
    QByteArray sstPast = cellHead(3, 3, 0);
    put32(sstPast, 99);
    // A LABEL whose character count runs far past its record, and a record cut short.
    QByteArray overlong = cellHead(4, 0, 0);
    put16(overlong, 65535);
    overlong.append(char(1));
    put16(overlong, 'x');
    QByteArray dims;
    put32(dims, 0);
    put32(dims, 10);
    put16(dims, 0);
    put16(dims, 6);
    put16(dims, 0);

    const QByteArray stream = smallStream({{0x00FC, sst}, {0x003C, c1}, {0x003C, c2}},
        {{0x0200, dims}, {0x027E, rkInt}, {0x027E, rkCents}, {0x027E, rkDouble}, {0x00BD, mulrk}, {0x0204, label},
            {0x00FD, sst0}, {0x00FD, sst1}, {0x00FD, sst2}, {0x00FD, sstPast}, {0x0204, overlong}, {0x0203, "\x01"}});
    ASSERT_LT(stream.size(), 4096) << "the stream should live in the mini stream";
    const QString path = dir.filePath("mini.xls");
    writeBytes(path, miniCompoundFile(stream));
    const Workbook book = Workbook::open(path);
    ASSERT_EQ(book.sheetNames(), QStringList{"Dados"});
    const Sheet s = book.sheet(0);
    struct Want {
        int row, column;
        Cell::Type type;
        QVariant value;
    };
    const Want wants[] = {
        {0, 0, Cell::Type::Number, -1234.0},
        {0, 1, Cell::Type::Number, 123.45},
        {0, 2, Cell::Type::Number, 2.5},
        {1, 0, Cell::Type::Number, 10.0},
        {1, 1, Cell::Type::Number, 11.0},
        {1, 2, Cell::Type::Date, QDateTime(QDate(1900, 1, 12), QTime(0, 0))},
        {2, 0, Cell::Type::Text, QStringLiteral("Admissão")},
        {3, 0, Cell::Type::Text, QStringLiteral("Conceição")},
        {3, 1, Cell::Type::Text, QStringLiteral("ASO")},
        {3, 2, Cell::Type::Text, QStringLiteral("ok")},
        {3, 3, Cell::Type::Text, QString()},
        {4, 0, Cell::Type::Text, QStringLiteral("x")},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(w.row).arg(w.column).toStdString());
        EXPECT_EQ(s.cell(w.row, w.column).type, w.type);
        EXPECT_EQ(s.value(w.row, w.column), w.value);
    }
    // DIMENSIONS makes the used range.
    EXPECT_EQ(s.rowCount(), 10);
    EXPECT_EQ(s.columnCount(), 6);

    // Names and strings that claim more characters than their records hold are
    // cut at the record (a sheet name of 255 characters with 2 in the record).
    QByteArray longName;
    longName.append(char(255));
    longName.append(char(0));
    longName += "ab";
    writeBytes(path, miniCompoundFile(smallStream({}, {}, longName)));
    EXPECT_EQ(Workbook::open(path).sheetNames(), QStringList{"ab"});

    // A password-protected workbook says so.
    QByteArray protectedStream = smallStream({{0x002F, QByteArray(6, '\x01')}}, {});
    writeBytes(path, miniCompoundFile(protectedStream));
    EXPECT_TRUE(openError(path).contains("protegida por senha")) << openError(path).toStdString();
}

// Chains of sectors that loop or point out of the file, tables listed twice and
// sizes larger than the file end in a clear error at once (the file is small;
// following a loop would take gigabytes).
TEST(Xls, DamagedSectorChainsAndSizesFailFast)
{
    QTemporaryDir dir;
    XlsSheet sheet{QStringLiteral("P"), {{XlsCell::Number, 0, 0, 1, {}}}};
    const QByteArray good = compoundFile(xlsWorkbookStream({sheet}, 0));
    const qsizetype fat = 512, dirEntry1 = 1024 + 128;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* want;
    };
    const Case cases[] = {
        {"stream sector pointing to itself", [&](QByteArray& b) { set32(b, fat + 4 * 2, 2); }, "volta sobre si mesma"},
        {"stream sector pointing back", [&](QByteArray& b) { set32(b, fat + 4 * 4, 2); }, "volta sobre si mesma"},
        {"directory chain in a loop", [&](QByteArray& b) { set32(b, fat + 4 * 1, 1); }, "volta sobre si mesma"},
        {"stream sector past the file", [&](QByteArray& b) { set32(b, fat + 4 * 2, 100000); }, "fora do arquivo"},
        {"FAT sector listed twice", [&](QByteArray& b) { set32(b, 0x4C + 4, 0); }, "tabela de setores"},
        {"DIFAT chain in a loop",
            [&](QByteArray& b) {
                const quint32 extra = quint32(b.size() / 512 - 1);
                QByteArray sector(512, '\xff');
                set32(sector, 508, extra);
                b += sector;
                set32(b, 0x44, extra);
                set32(b, 0x48, 1);
            },
            "cadeia em ciclo"},
        {"stream larger than the file", [&](QByteArray& b) { set32(b, dirEntry1 + 120, 0x7FFFFFFF); },
            "mais bytes do que o arquivo"},
        {"stream cut short", [&](QByteArray& b) { set32(b, fat + 4 * 3, 0xFFFFFFFE); }, "incompleto"},
        {"sheet offset outside the stream",
            [&](QByteArray& b) {
                const qsizetype at = b.indexOf(QByteArray("\x85\x00", 2), 1536);
                set32(b, at + 4, 0x00FFFFFF);
            },
            "não foi encontrada"},
    };
    const QString path = dir.filePath("ruim.xls");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.damage(bytes);
        writeBytes(path, bytes);
        QElapsedTimer timer;
        timer.start();
        const QString why = openError(path);
        EXPECT_TRUE(why.startsWith(QStringLiteral("Não foi possível ler a planilha"))
            && why.contains(QString::fromUtf8(c.want)))
            << why.toStdString();
        EXPECT_LT(timer.elapsed(), 2000);
    }
}

// 4,000 rows with a cell in the last column (XFD) hold 4,000 cells, not 65
// million: rows are stored sparse.
TEST(Xlsx, CellsFarApartAreStoredSparse)
{
    QTemporaryDir dir;
    XlsxSpec spec;
    QByteArray data;
    for (int r = 1; r <= 4000; ++r)
        data += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>"
            + QByteArray::number(r) + "</v></c><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    spec.sheets << XlsxSheet{QStringLiteral("Larga"), data};
    writeXlsx(dir.filePath("larga.xlsx"), spec);
    const Sheet s = Workbook::open(dir.filePath("larga.xlsx")).sheet(0);
    EXPECT_EQ(s.rowCount(), 4000);
    EXPECT_EQ(s.columnCount(), 16384);
    EXPECT_EQ(s.storedCells(), 8000);
    EXPECT_EQ(s.value(3999, 0).toDouble(), 4000.0);
    EXPECT_EQ(s.value(3999, 16383).toDouble(), 1.0);
    EXPECT_TRUE(s.cell(3999, 16382).isEmpty());

    // Cells set out of order land in their places.
    Sheet t(QStringLiteral("t"));
    for (int c : {9, 2, 5, 0})
        t.setCell(0, c, Cell::makeNumber(c * 10));
    t.setCell(0, 2, Cell::makeNumber(21));
    EXPECT_EQ(t.storedCells(), 4);
    for (int c : {0, 5, 9})
        EXPECT_EQ(t.value(0, c).toDouble(), c * 10.0);
    EXPECT_EQ(t.value(0, 2).toDouble(), 21.0);
    EXPECT_TRUE(t.cell(0, 3).isEmpty());
}

// Cells set in any order land in their places, each cell set again keeps its
// last value, and a copy of the sheet stays as it was: a grid large enough for
// the cells' table to pass the size it is mapped from, set row by row, column
// by column, backwards and in a shuffled order.
TEST(Xlsx, CellsSetInAnyOrderLandInTheirPlaces)
{
    constexpr int kRows = 420, kColumns = 400;
    QVector<QPair<int, int>> rowMajor;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            rowMajor.append({r, c});
    QVector<QPair<int, int>> columnMajor;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            columnMajor.append({r, c});
    QVector<QPair<int, int>> backwards(rowMajor.crbegin(), rowMajor.crend());
    QVector<QPair<int, int>> shuffled = rowMajor;
    quint32 seed = 12345;
    for (qsizetype i = shuffled.size() - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(shuffled[i], shuffled[qsizetype(seed % quint32(i + 1))]);
    }
    const auto value = [](int r, int c) { return double(r) * 1000 + c; };
    const struct {
        const char* what;
        const QVector<QPair<int, int>>& order;
    } orders[] = {
        {"row by row", rowMajor}, {"column by column", columnMajor}, {"backwards", backwards}, {"shuffled", shuffled}};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.what);
        Sheet s(QStringLiteral("g"));
        for (const auto& [r, c] : o.order)
            s.setValue(r, c, Cell::Type::Number, -1);
        for (const auto& [r, c] : o.order) {
            if ((r + c) % 3 == 0)
                s.setCell(r, c, Cell::makeText(QStringLiteral("t%1.%2").arg(r).arg(c)));
            else
                s.setValue(r, c, Cell::Type::Number, value(r, c));
        }
        const Sheet copy = s;
        s.setValue(kRows + 5, 2, Cell::Type::Number, 7); // after the copy: not in it
        s.setCell(0, 1, Cell::makeText(QStringLiteral("mudou")));
        EXPECT_EQ(s.storedCells(), qint64(kRows) * kColumns + 1);
        EXPECT_EQ(copy.storedCells(), qint64(kRows) * kColumns);
        EXPECT_EQ(copy.rowCount(), kRows);
        EXPECT_EQ(copy.columnCount(), kColumns);
        EXPECT_EQ(s.rowCount(), kRows + 6);
        EXPECT_EQ(s.value(kRows + 5, 2).toDouble(), 7.0);
        EXPECT_EQ(s.text(0, 1), QStringLiteral("mudou"));
        int wrong = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const Cell cell = copy.cell(r, c);
                const bool ok = (r + c) % 3 == 0
                    ? cell.type == Cell::Type::Text && cell.string == QStringLiteral("t%1.%2").arg(r).arg(c)
                    : cell.type == Cell::Type::Number && cell.number == value(r, c);
                wrong += ok ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(copy.cell(kRows, 0).isEmpty());
        EXPECT_TRUE(s.cell(kRows + 5, 3).isEmpty());
    }
}

// The relationship parts are capped like the others: a small package whose
// _rels/.rels inflates to 66 MB is refused.
TEST(Xlsx, RelationshipPartsThatInflateHugelyAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bomba.xlsx");
    for (const char* part : {"_rels/.rels", "xl/_rels/workbook.xml.rels"}) {
        SCOPED_TRACE(part);
        XlsxSpec spec;
        spec.sheets << XlsxSheet{QStringLiteral("P"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"};
        writeXlsx(path, spec);
        {
            ZipWriter zip(path, ZipWriter::Mode::Append);
            zip.addData(QString::fromLatin1(part),
                QByteArray("<Relationships>") + QByteArray(66 << 20, ' ') + "</Relationships>");
        }
        EXPECT_LT(QFileInfo(path).size(), 1 << 20);
        const QString why = openError(path);
        EXPECT_TRUE(why.contains("grande demais")) << why.toStdString();
    }
}
