/*
 * Builds both file formats in memory from plain descriptions of sheets. On the XLSX side,
 * writeXlsx joins hand-written XML parts whose names, relationship ids and style positions must
 * agree with one another. On the XLS side, xlsWorkbookStream lays out records through Biff,
 * measuring the globals before it can fill in where each sheet starts, and compoundFile wraps that
 * stream in sectors for writeXls. Input is not validated, so callers keep to sizes the formats and
 * these writers can hold.
 */
#pragma once
// Writers of small spreadsheet files for the tests and the benchmark: a minimal
// XLSX assembled with libzip, and an XLS (BIFF8 workbook stream inside a
// compound file) assembled byte by byte.
#include "platform/io/zip.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtEndian>

namespace qv::io::fixtures {

// The ampersand has to go first: replaced later, it would also hit the ones the other replacements
// bring in, and "<" would end as "&amp;lt;".
inline QString xmlEscape(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// The sheet data goes into the part unescaped, so a test can write any cell markup, including odd
// or broken forms.
struct XlsxSheet {
    QString name;
    QByteArray sheetData; // the inside of <sheetData>
};

// A cell picks its format by position in cellXfs: style 2 leads to id 164, which is the first
// custom format. A new entry in either list must go at the end to keep existing style indexes and
// ids valid.
struct XlsxSpec {
    QVector<XlsxSheet> sheets;
    QStringList sharedStrings;
    int activeTab = 0;
    bool date1904 = false;
    // cellXfs numFmtId by style index; 164 and up are the custom formats below.
    QVector<int> cellXfs{0, 14, 164, 4};
    QStringList customFormats{QStringLiteral("dd/mm/yyyy hh:mm")};
};

inline QByteArray sheetXml(const QByteArray& sheetData)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<sheetData>")
        + sheetData + "</sheetData></worksheet>";
}

// Writes each part under the name that the content types and relationships give it; a part renamed
// in one place must be renamed in all of them.
inline void writeXlsx(const QString& path, const XlsxSpec& spec)
{
    QFile::remove(path);
    ZipWriter zip(path);
    QByteArray types
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (int i = 0; i < spec.sheets.size(); ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i + 1)
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";
    zip.addData(QStringLiteral("[Content_Types].xml"), types);
    zip.addData(QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/>"
        "</Relationships>");
    QByteArray wb = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    wb += spec.date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
    wb += "<bookViews><workbookView activeTab=\"" + QByteArray::number(spec.activeTab) + "\"/></bookViews><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < spec.sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // Relationship ids deliberately not in sheet order.
        const QByteArray rid = "rIdS" + QByteArray::number(spec.sheets.size() - i);
        wb += "<sheet name=\"" + xmlEscape(spec.sheets[i].name).toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"" + rid
            + "\"/>";
        // The ids run backwards: with two sheets, sheet1.xml is under rIdS2 and sheet2.xml under
        // rIdS1. A reader that pairs sheets with parts by position instead of by id gets the wrong
        // data.
        rels += "<Relationship Id=\"" + rid
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + n + ".xml\"/>";
        zip.addData(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetXml(spec.sheets[i].sheetData));
    }
    wb += "</sheets></workbook>";
    // One target is relative to the xl folder and the other starts at the package root, so a
    // reader has to resolve both forms.
    rels += "<Relationship Id=\"rIdSst\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>"
            "<Relationship Id=\"rIdSty\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"/xl/styles.xml\"/>"
            "</Relationships>";
    zip.addData(QStringLiteral("xl/workbook.xml"), wb);
    zip.addData(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + QByteArray::number(spec.sharedStrings.size()) + "\" uniqueCount=\""
        + QByteArray::number(spec.sharedStrings.size()) + "\">";
    // A string's position here is the index cells refer to, so the list is written in order and
    // duplicates are kept. The preserve attribute keeps leading and trailing spaces.
    for (const QString& s : spec.sharedStrings)
        sst += "<si><t xml:space=\"preserve\">" + xmlEscape(s).toUtf8() + "</t></si>";
    sst += "</sst>";
    zip.addData(QStringLiteral("xl/sharedStrings.xml"), sst);
    QByteArray styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
    // Ids follow the list: the first format gets 164, the second 165. cellXfs must use these same
    // numbers.
    for (int i = 0; i < spec.customFormats.size(); ++i)
        styles += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\""
            + xmlEscape(spec.customFormats[i]).toUtf8() + "\"/>";
    styles += "</numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs>";
    for (int id : spec.cellXfs)
        styles += "<xf numFmtId=\"" + QByteArray::number(id) + "\" xfId=\"0\"/>";
    styles += "</cellXfs></styleSheet>";
    zip.addData(QStringLiteral("xl/styles.xml"), styles);
    zip.close();
}

// ---- XLS -------------------------------------------------------------------

class Biff {
public:
    // A record is its id, the length of its data and the data, both numbers 16-bit little-endian.
    // Data is not split over several records, so it must fit that length.
    void record(quint16 id, const QByteArray& data)
    {
        put16(m_out, id);
        put16(m_out, quint16(data.size()));
        m_out += data;
    }
    QByteArray& bytes() { return m_out; }
    static void put16(QByteArray& b, quint16 v)
    {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    }
    static void put32(QByteArray& b, quint32 v)
    {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    }
    // The double's bits are copied into an integer so that they can be put in little-endian order
    // like the other numbers.
    static void putDouble(QByteArray& b, double v)
    {
        quint64 u;
        memcpy(&u, &v, 8);
        char c[8];
        qToLittleEndian(u, c);
        b.append(c, 8);
    }
    // The length counts UTF-16 units, not bytes, so a character outside the basic plane counts as
    // two. "Ab" with a 16-bit length becomes 02 00 01 41 00 62 00; with an 8-bit one the second
    // byte is left out, which limits the text to 255 units.
    static QByteArray unicode(const QString& s, bool lengthIn16Bits)
    {
        QByteArray b;
        if (lengthIn16Bits)
            put16(b, quint16(s.size()));
        else
            b.append(char(s.size()));
        b.append(char(1)); // UTF-16LE characters
        for (QChar c : s)
            put16(b, c.unicode());
        return b;
    }

private:
    QByteArray m_out;
};

// The number field serves several kinds: the value itself, a date serial, zero or non-zero for a
// Boolean, and the stored result of a Formula. The text is used by Text cells.
struct XlsCell {
    enum Kind { Number, Text, Date, Boolean, Formula } kind;
    int row, column;
    double number = 0;
    QString text;
};

struct XlsSheet {
    QString name;
    QVector<XlsCell> cells;
};

inline QByteArray bof(quint16 type)
{
    QByteArray b;
    Biff::put16(b, 0x0600);
    Biff::put16(b, type);
    Biff::put16(b, 0x0DBB);
    Biff::put16(b, 0x07CC);
    Biff::put32(b, 0);
    Biff::put32(b, 0x06);
    return b;
}

// Returns the globals followed by one body per sheet, in the order given. Sheet entries in the
// globals hold absolute offsets of the bodies, hence the two passes at the end.
inline QByteArray xlsWorkbookStream(const QVector<XlsSheet>& sheets, int activeTab)
{
    // Equal texts share one entry, in order of first use, so the index written in a cell is its
    // text's position in this list.
    QStringList sst;
    for (const XlsSheet& s : sheets)
        for (const XlsCell& c : s.cells)
            if (c.kind == XlsCell::Text && !sst.contains(c.text))
                sst << c.text;

    // Called once to measure, once with the padding and once with the real offsets. The offsets
    // have a fixed width, so their values do not change the size.
    auto globals = [&](const QVector<quint32>& offsets, int padding) {
        Biff g;
        g.record(0x0809, bof(0x0005));
        QByteArray cp;
        Biff::put16(cp, 1200);
        g.record(0x0042, cp);
        QByteArray w1;
        for (int i = 0; i < 5; ++i)
            Biff::put16(w1, i == 4 ? 0x38 : 0);
        Biff::put16(w1, quint16(activeTab));
        Biff::put16(w1, 0);
        Biff::put16(w1, 1);
        Biff::put16(w1, 0x258);
        g.record(0x003D, w1);
        QByteArray dm;
        Biff::put16(dm, 0);
        g.record(0x0022, dm);
        // Cells refer to these by order of writing, so the date format must stay second.
        for (quint16 fmt : {quint16(0), quint16(14)}) { // XF 0 general, XF 1 date
            QByteArray xf;
            Biff::put16(xf, 0);
            Biff::put16(xf, fmt);
            Biff::put16(xf, 0x0001);
            xf.append(QByteArray(14, '\0'));
            g.record(0x00E0, xf);
        }
        for (int i = 0; i < sheets.size(); ++i) {
            QByteArray bs;
            // While measuring, the list is still empty and value gives 0 instead of failing.
            Biff::put32(bs, offsets.value(i));
            bs.append(char(0));
            bs.append(char(0));
            bs += Biff::unicode(sheets[i].name, false);
            g.record(0x0085, bs);
        }
        QByteArray s;
        Biff::put32(s, quint32(sst.size()));
        Biff::put32(s, quint32(sst.size()));
        for (const QString& t : sst)
            s += Biff::unicode(t, true);
        g.record(0x00FC, s);
        if (padding > 0)
            g.record(0x005C, QByteArray(padding, ' '));
        g.record(0x000A, {});
        return g.bytes();
    };
    // Pad the stream past 4096 bytes so that it lives in ordinary sectors.
    QVector<QByteArray> bodies;
    int bodySize = 0;
    for (const XlsSheet& s : sheets) {
        Biff b;
        b.record(0x0809, bof(0x0010));
        int lastRow = -1, lastCol = -1;
        for (const XlsCell& c : s.cells) {
            lastRow = qMax(lastRow, c.row);
            lastCol = qMax(lastCol, c.column);
        }
        // The bounds are one past the last cell: a single cell at row 19, column 3 writes 20 and
        // 4. A sheet with no cells keeps -1 in both and writes 0.
        QByteArray dim;
        Biff::put32(dim, 0);
        Biff::put32(dim, quint32(lastRow + 1));
        Biff::put16(dim, 0);
        Biff::put16(dim, quint16(lastCol + 1));
        Biff::put16(dim, 0);
        b.record(0x0200, dim);
        for (const XlsCell& c : s.cells) {
            QByteArray r;
            Biff::put16(r, quint16(c.row));
            Biff::put16(r, quint16(c.column));
            // Number and Date cells use the same record, so this style index is all that tells
            // them apart.
            Biff::put16(r, c.kind == XlsCell::Date ? 1 : 0);
            switch (c.kind) {
            case XlsCell::Number:
            case XlsCell::Date:
                Biff::putDouble(r, c.number);
                b.record(0x0203, r);
                break;
            case XlsCell::Text:
                // The text is sure to be found, since the first loop over the sheets collected
                // every Text cell.
                Biff::put32(r, quint32(sst.indexOf(c.text)));
                b.record(0x00FD, r);
                break;
            case XlsCell::Boolean:
                r.append(char(c.number != 0));
                r.append(char(0));
                b.record(0x0205, r);
                break;
            case XlsCell::Formula: {
                // The stored result comes from the cell, while the formula is the same for all.
                // With number 42, a reader that takes the stored value shows 42 and one that
                // calculates shows 2.
                Biff::putDouble(r, c.number);
                Biff::put16(r, 0);
                Biff::put32(r, 0);
                // =1+1 as tokens: ptgInt 1, ptgInt 1, ptgAdd
                QByteArray rgce;
                rgce.append(char(0x1E));
                Biff::put16(rgce, 1);
                rgce.append(char(0x1E));
                Biff::put16(rgce, 1);
                rgce.append(char(0x03));
                Biff::put16(r, quint16(rgce.size()));
                r += rgce;
                b.record(0x0006, r);
                break;
            }
            }
        }
        b.record(0x000A, {});
        bodies << b.bytes();
        bodySize += b.bytes().size();
    }
    const int base = globals({}, 0).size();
    // With a base of 300 bytes and bodies of 200, the padding is 3700 bytes. Its record adds a
    // 4-byte header, so the stream comes to 4204.
    const int padding = qMax(0, 4200 - base - bodySize);
    QVector<quint32> offsets;
    // Measured again with the padding, because its record header counts too. In the example above
    // the first body starts at 4004, and each next one starts where the last ended.
    quint32 at = quint32(globals({}, padding).size());
    for (const QByteArray& body : bodies) {
        offsets << at;
        at += quint32(body.size());
    }
    QByteArray stream = globals(offsets, padding);
    for (const QByteArray& body : bodies)
        stream += body;
    return stream;
}

// A version-3 compound file holding one stream named "Workbook".
inline QByteArray compoundFile(const QByteArray& stream)
{
    const int sector = 512;
    // Rounded up to whole sectors: 4204 bytes take 9. The sectors after the header are the
    // allocation table at 0, the directory at 1 and the stream from 2 on.
    const int n = (int(stream.size()) + sector - 1) / sector;
    QByteArray header(512, '\0');
    const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    memcpy(header.data(), sig, 8);
    auto set16 = [&](int at, quint16 v) { qToLittleEndian(v, header.data() + at); };
    auto set32 = [&](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
    set16(0x18, 0x003E);
    set16(0x1A, 0x0003);
    set16(0x1C, 0xFFFE);
    set16(0x1E, 9);
    set16(0x20, 6);
    set32(0x2C, 1);
    set32(0x30, 1);
    // Streams shorter than this are looked up in a mini stream, which this file does not have, so
    // the stream passed in must be at least this long.
    set32(0x38, 4096);
    set32(0x3C, 0xFFFFFFFE);
    set32(0x40, 0);
    set32(0x44, 0xFFFFFFFE);
    set32(0x48, 0);
    // The list of allocation table sectors fills the header to its last byte, 0x4C + 4 * 109 being
    // 512. Its first place names sector 0 and the others are marked free.
    for (int i = 0; i < 109; ++i)
        set32(0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    QByteArray fat;
    Biff::put32(fat, 0xFFFFFFFD);
    Biff::put32(fat, 0xFFFFFFFE);
    // Each entry names the sector that follows it in the chain: sector 2 points to 3, and the last
    // one holds the end mark. The table is a single sector of 128 entries, two of them taken
    // already, so the stream can have up to 126 sectors, or 64512 bytes.
    for (int i = 0; i < n; ++i)
        Biff::put32(fat, i == n - 1 ? 0xFFFFFFFE : quint32(3 + i));
    while (fat.size() < sector)
        Biff::put32(fat, 0xFFFFFFFF);
    auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian(quint16(name.at(i).unicode()), e.data() + 2 * i);
        // The name's length is in bytes and counts the closing zero: "Workbook" gives (8 + 1) * 2
        // = 18. The name must leave room for that zero in the first 64 bytes.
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
    // The root's child is 1, the directory position of the stream's entry, so that entry must stay
    // second. The stream starts at sector 2 and gives its true size, which keeps the zeros added
    // below out of it.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0)
        + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size()));
    while (dir.size() < sector)
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    QByteArray body = stream;
    body.append(QByteArray(n * sector - stream.size(), '\0'));
    return header + fat + dir + body;
}

inline void writeXls(const QString& path, const QVector<XlsSheet>& sheets, int activeTab = 0)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(compoundFile(xlsWorkbookStream(sheets, activeTab)));
}

} // namespace qv::io::fixtures
