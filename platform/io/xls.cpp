// XLS (BIFF5 and BIFF8) reader: the workbook stream is taken out of the
// compound file and its records read here. Every length, offset and sector
// chain in the file is checked against what is there before it is followed:
// chains that loop or point outside the file, strings longer than their
// records and sizes larger than the file are damage, reported as such.
#include "platform/io/spreadsheet_p.h"
#include "platform/sys/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace qv::io {

namespace {

constexpr qint64 kMaxFileBytes = qint64(512) << 20;
constexpr qint64 kXlsMaxCells = qint64(16) << 20; // cells one sheet may list
constexpr qsizetype kMaxStrings = qsizetype(16) << 20;
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;

constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFreeSector = 0xFFFFFFFFu;

struct Damaged {
    QString why;
};

[[noreturn]] void damaged(const QString& why)
{
    throw Damaged{why};
}

quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// ---------------------------------------------------------------------------
// Compound file (the container of the workbook stream).

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& bytes) : m_bytes(bytes)
    {
        if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            damaged(QStringLiteral("o cabeçalho do arquivo está danificado"));
        const int shift = u16(0x1E);
        const int miniShift = u16(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            damaged(QStringLiteral("o cabeçalho do arquivo está danificado"));
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        m_cutoff = u32(0x38);
        m_sectors = m_bytes.size() <= m_sector ? 0 : quint32((m_bytes.size() - m_sector + m_sector - 1) / m_sector);
        readFat();
    }

    // The stream of one of the names given (the first found), or empty.
    QByteArray stream(const QStringList& wanted) const
    {
        const QByteArray dir = chain(u32(0x30), m_fat, m_sector, nullptr, m_bytes.size());
        QByteArray ministream;
        bool miniRead = false;
        for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
            const char* p = dir.constData() + e;
            const int nameBytes = qMin<int>(le16(p + 64), 64);
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(p), qMax(0, nameBytes / 2 - 1));
            const int type = quint8(p[66]);
            const quint32 start = le32(p + 116);
            const quint32 size = le32(p + 120);
            if (e == 0) {
                if (type != 5)
                    damaged(QStringLiteral("a pasta do arquivo está danificada"));
                m_rootStart = start;
                m_rootSize = size;
                continue;
            }
            if (type != 2 || !wanted.contains(name, Qt::CaseInsensitive))
                continue;
            if (qint64(size) > m_bytes.size())
                damaged(QStringLiteral("o fluxo \"%1\" declara mais bytes do que o arquivo tem").arg(name));
            if (size >= m_cutoff)
                return chain(start, m_fat, m_sector, nullptr, size);
            // Small streams live in the mini stream, chained through the mini FAT.
            if (!miniRead) {
                if (qint64(m_rootSize) > m_bytes.size())
                    damaged(QStringLiteral("a pasta do arquivo está danificada"));
                ministream = chain(m_rootStart, m_fat, m_sector, nullptr, m_rootSize);
                const QByteArray miniFatBytes = chain(u32(0x3C), m_fat, m_sector, nullptr, m_bytes.size());
                m_miniFat.clear();
                for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                    m_miniFat.push_back(le32(miniFatBytes.constData() + i));
                miniRead = true;
            }
            return chain(start, m_miniFat, m_mini, &ministream, size);
        }
        return {};
    }

private:
    quint16 u16(qint64 at) const { return at + 2 <= m_bytes.size() ? le16(m_bytes.constData() + at) : 0; }
    quint32 u32(qint64 at) const { return at + 4 <= m_bytes.size() ? le32(m_bytes.constData() + at) : kFreeSector; }
    qint64 offset(quint32 sector) const { return (qint64(sector) + 1) * m_sector; }

    void readFat()
    {
        // The FAT's sectors: 109 in the header, the rest along the DIFAT chain.
        // Each may be listed once; more of them than the file has is damage.
        std::vector<bool> listed(m_sectors, false);
        std::vector<quint32> fatSectors;
        auto add = [&](quint32 s) {
            if (s == kFreeSector || s == kEndOfChain)
                return;
            if (s >= m_sectors || listed[s])
                damaged(QStringLiteral("a tabela de setores está danificada"));
            listed[s] = true;
            fatSectors.push_back(s);
        };
        for (int i = 0; i < 109; ++i)
            add(u32(0x4C + 4 * i));
        std::vector<bool> seen(m_sectors, false);
        const int per = m_sector / 4 - 1;
        for (quint32 difat = u32(0x44); difat != kEndOfChain && difat != kFreeSector;) {
            if (difat >= m_sectors || seen[difat])
                damaged(QStringLiteral("a tabela de setores está danificada (cadeia em ciclo)"));
            seen[difat] = true;
            const qint64 base = offset(difat);
            for (int i = 0; i < per; ++i)
                add(u32(base + 4 * i));
            difat = u32(base + 4 * per);
        }
        // Entries past the file's last sector point nowhere and are dropped.
        const qint64 entries = qMin<qint64>(qint64(fatSectors.size()) * (m_sector / 4), m_sectors);
        m_fat.reserve(size_t(entries));
        for (quint32 s : fatSectors) {
            const qint64 base = offset(s);
            for (int i = 0; i < m_sector / 4 && qint64(m_fat.size()) < entries; ++i)
                m_fat.push_back(u32(base + 4 * i));
        }
    }

    // Follows a chain of sectors (of the file, or of the mini stream) up to
    // limit bytes. A sector visited twice, or one outside the table or the
    // source, is damage: a loop would otherwise never end.
    QByteArray chain(
        quint32 start, const std::vector<quint32>& fat, int unit, const QByteArray* mini, qint64 limit) const
    {
        const QByteArray& source = mini ? *mini : m_bytes;
        QByteArray out;
        std::vector<bool> visited(fat.size(), false);
        for (quint32 s = start; s != kEndOfChain && s != kFreeSector && out.size() < limit;) {
            if (s >= fat.size())
                damaged(QStringLiteral("uma cadeia de setores aponta para fora do arquivo"));
            if (visited[s])
                damaged(QStringLiteral("uma cadeia de setores volta sobre si mesma"));
            visited[s] = true;
            const qint64 at = mini ? qint64(s) * unit : offset(s);
            if (at + unit > source.size()) {
                // The file's last sector may be cut short.
                if (at >= source.size())
                    damaged(QStringLiteral("uma cadeia de setores aponta para fora do arquivo"));
                out.append(source.constData() + at, source.size() - at);
                break;
            }
            out.append(source.constData() + at, unit);
            s = fat[s];
        }
        if (out.size() > limit)
            out.truncate(qsizetype(limit));
        if (out.size() < limit && limit != m_bytes.size())
            damaged(QStringLiteral("um fluxo do arquivo está incompleto"));
        return out;
    }

    const QByteArray& m_bytes;
    int m_sector = 512;
    int m_mini = 64;
    quint32 m_cutoff = 4096;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
    mutable std::vector<quint32> m_miniFat;
    mutable quint32 m_rootStart = kEndOfChain;
    mutable quint32 m_rootSize = 0;
};

// ---------------------------------------------------------------------------
// BIFF records.

struct Record {
    quint16 id = 0;
    QByteArray data;
    qsizetype next = -1; // offset of the record after it
};

// The record at `at`; false at the end of the stream or when the record would
// run past it.
bool readRecord(const QByteArray& stream, qsizetype at, Record& r)
{
    if (at < 0 || at + 4 > stream.size())
        return false;
    r.id = le16(stream.constData() + at);
    const quint16 len = le16(stream.constData() + at + 2);
    if (at + 4 + len > stream.size())
        return false;
    r.data = QByteArray::fromRawData(stream.constData() + at + 4, len);
    r.next = at + 4 + len;
    return true;
}

// Reads bytes across a record and the CONTINUE records that follow it.
class Continued {
public:
    explicit Continued(std::vector<QByteArray> parts) : m_parts(std::move(parts)) { }

    bool atPartEnd() const { return m_part < m_parts.size() && m_pos >= m_parts[m_part].size(); }
    bool nextPart()
    {
        if (m_part + 1 >= m_parts.size())
            return false;
        ++m_part;
        m_pos = 0;
        return true;
    }
    qsizetype available() const { return m_part < m_parts.size() ? m_parts[m_part].size() - m_pos : 0; }
    // n bytes, crossing into the next parts as needed; false when they run out.
    bool take(qsizetype n, QByteArray* out)
    {
        while (n > 0) {
            if (available() == 0 && !nextPart())
                return false;
            const qsizetype k = qMin(n, available());
            if (out)
                out->append(m_parts[m_part].constData() + m_pos, k);
            m_pos += k;
            n -= k;
        }
        return true;
    }
    bool u8(quint8& v)
    {
        QByteArray b;
        if (!take(1, &b))
            return false;
        v = quint8(b[0]);
        return true;
    }
    bool u16(quint16& v)
    {
        QByteArray b;
        if (!take(2, &b))
            return false;
        v = le16(b.constData());
        return true;
    }
    bool u32(quint32& v)
    {
        QByteArray b;
        if (!take(4, &b))
            return false;
        v = le32(b.constData());
        return true;
    }
    // The characters of a BIFF8 string whose character count and flags are read:
    // at each CONTINUE boundary a new flags byte tells the width of what follows.
    bool chars(int count, bool wide, QString& out)
    {
        out.reserve(out.size() + count);
        while (count > 0) {
            if (available() == 0) {
                quint8 flags = 0;
                if (!nextPart() || !u8(flags))
                    return false;
                wide = flags & 1;
            }
            const int width = wide ? 2 : 1;
            const int n = int(qMin<qsizetype>(count, available() / width));
            if (n == 0)
                return false;
            const char* p = m_parts[m_part].constData() + m_pos;
            for (int i = 0; i < n; ++i)
                out += wide ? QChar(le16(p + 2 * i)) : QChar(quint8(p[i]));
            m_pos += qsizetype(n) * width;
            count -= n;
        }
        return true;
    }

private:
    std::vector<QByteArray> m_parts;
    size_t m_part = 0;
    qsizetype m_pos = 0;
};

class Biff {
public:
    Biff(const QByteArray& stream, const QString& label) : m_stream(stream), m_label(label) { }

    QStringList names;
    int active = 0;

    void readGlobals()
    {
        Record r;
        if (!readRecord(m_stream, 0, r) || r.id != 0x0809 || r.data.size() < 4)
            damaged(QStringLiteral("o arquivo não contém uma pasta de trabalho do Excel"));
        const quint16 version = le16(r.data.constData());
        if (version == 0x0600)
            m_biff8 = true;
        else if (version != 0x0500)
            damaged(QStringLiteral("a versão do formato não é suportada (só Excel 95 a 2003)"));
        bool windowSeen = false;
        QHash<int, bool> customDate;
        for (qsizetype at = r.next; readRecord(m_stream, at, r); at = r.next) {
            const QByteArray& d = r.data;
            switch (r.id) {
            case 0x002F: // FILEPASS
                throw SpreadsheetError(
                    QStringLiteral("Não foi possível ler a planilha \"%1\": a planilha está protegida por senha.")
                        .arg(m_label));
            case 0x0042: // CODEPAGE
                if (d.size() >= 2)
                    m_codepage = le16(d.constData());
                break;
            case 0x0022: // DATEMODE
                if (d.size() >= 2)
                    m_date1904 = le16(d.constData()) == 1;
                break;
            case 0x003D: // WINDOW1
                if (d.size() >= 12 && !windowSeen) {
                    active = le16(d.constData() + 10);
                    windowSeen = true;
                }
                break;
            case 0x0085: // BOUNDSHEET
                if (d.size() >= 7) {
                    m_offsets << le32(d.constData());
                    QString name = m_biff8 ? shortUnicode(d, 6) : byteString(d, 6, false);
                    names << (name.isEmpty() ? QStringLiteral("Plan%1").arg(names.size() + 1) : name);
                }
                break;
            case 0x041E: // FORMAT
                if (d.size() >= 3)
                    customDate.insert(
                        le16(d.constData()), isDateFormatCode(m_biff8 ? unicode16(d, 2) : byteString(d, 2, false)));
                break;
            case 0x00E0: // XF
                if (d.size() >= 4) {
                    const int fmt = le16(d.constData() + 2);
                    m_xfDate.push_back(customDate.contains(fmt) ? customDate.value(fmt) : isBuiltinDateFormat(fmt));
                }
                break;
            case 0x00FC: // SST
                readSst(r);
                break;
            default:
                break;
            }
            if (r.id == 0x000A)
                break;
        }
        if (names.isEmpty())
            damaged(QStringLiteral("a pasta de trabalho não tem planilhas"));
        if (active < 0 || active >= names.size())
            active = 0;
    }

    Sheet readSheet(int index) const
    {
        Sheet sheet(names.at(index));
        Record r;
        const qsizetype start = m_offsets.at(index);
        if (!readRecord(m_stream, start, r) || r.id != 0x0809)
            damaged(QStringLiteral("a aba \"%1\" não foi encontrada no arquivo").arg(names.at(index)));
        int depth = 1;
        int pendingRow = -1, pendingColumn = -1;
        int dimRows = 0, dimColumns = 0;
        qint64 cells = 0;
        auto put = [&](int row, int column, Cell cell) {
            if (++cells > kXlsMaxCells)
                damaged(QStringLiteral("células demais na aba \"%1\"").arg(names.at(index)));
            sheet.setCell(row, column, std::move(cell));
        };
        auto number = [&](int row, int column, int xf, double v) {
            const bool isDate = xf >= 0 && size_t(xf) < m_xfDate.size() && m_xfDate[size_t(xf)];
            put(row, column, isDate ? Cell::makeDate(m_date1904 ? v + 1462 : v) : Cell::makeNumber(v));
        };
        for (qsizetype at = r.next; readRecord(m_stream, at, r); at = r.next) {
            const QByteArray& d = r.data;
            if (r.id == 0x0809) {
                ++depth;
                continue;
            }
            if (r.id == 0x000A) {
                if (--depth <= 0)
                    break;
                continue;
            }
            if (depth != 1)
                continue;
            if (r.id == 0x0200) { // DIMENSIONS
                if (m_biff8 && d.size() >= 12) {
                    dimRows = int(qMin<quint32>(le32(d.constData() + 4), kXlsMaxRows));
                    dimColumns = qMin<int>(le16(d.constData() + 10), kXlsMaxColumns);
                } else if (!m_biff8 && d.size() >= 8) {
                    dimRows = le16(d.constData() + 2);
                    dimColumns = qMin<int>(le16(d.constData() + 6), kXlsMaxColumns);
                }
                continue;
            }
            if (r.id == 0x0207) { // STRING: the text result of the formula before it
                if (pendingRow >= 0)
                    put(pendingRow, pendingColumn, Cell::makeText(m_biff8 ? unicode16(d, 0) : byteString(d, 0, true)));
                pendingRow = pendingColumn = -1;
                continue;
            }
            if (d.size() < 6)
                continue;
            const int row = le16(d.constData());
            const int column = le16(d.constData() + 2);
            const int xf = le16(d.constData() + 4);
            switch (r.id) {
            case 0x0203: // NUMBER
                if (d.size() >= 14)
                    number(row, column, xf, toDouble(d.constData() + 6));
                break;
            case 0x027E: // RK
                if (d.size() >= 10)
                    number(row, column, xf, rk(le32(d.constData() + 6)));
                break;
            case 0x00BD: { // MULRK: xf and RK pairs from the first column on
                const qsizetype n = (d.size() - 6) / 6;
                for (qsizetype i = 0; i < n && column + i < kXlsMaxColumns; ++i) {
                    const char* p = d.constData() + 4 + 6 * i;
                    number(row, int(column + i), le16(p), rk(le32(p + 2)));
                }
                break;
            }
            case 0x00FD: // LABELSST
                if (d.size() >= 10) {
                    const quint32 i = le32(d.constData() + 6);
                    put(row, column, Cell::makeText(i < quint32(m_strings.size()) ? m_strings.at(i) : QString()));
                }
                break;
            case 0x0204: // LABEL
            case 0x00D6: // RSTRING
                put(row, column, Cell::makeText(m_biff8 ? unicode16(d, 6) : byteString(d, 6, true)));
                break;
            case 0x0205: // BOOLERR
                if (d.size() >= 8) {
                    const quint8 value = quint8(d.at(6));
                    put(row, column, d.at(7) ? Cell::makeError(errorCode(value)) : Cell::makeBoolean(value != 0));
                }
                break;
            case 0x0006: // FORMULA: its result as last calculated
                if (d.size() >= 14) {
                    const auto* res = reinterpret_cast<const uchar*>(d.constData() + 6);
                    if (res[6] == 0xFF && res[7] == 0xFF) {
                        switch (res[0]) {
                        case 0:
                            pendingRow = row;
                            pendingColumn = column;
                            break; // text in the next STRING record
                        case 1:
                            put(row, column, Cell::makeBoolean(res[2] != 0));
                            break;
                        case 2:
                            put(row, column, Cell::makeError(errorCode(res[2])));
                            break;
                        default:
                            put(row, column, Cell::makeText(QString()));
                            break;
                        }
                    } else {
                        number(row, column, xf, toDouble(d.constData() + 6));
                    }
                }
                break;
            default:
                break;
            }
        }
        // The sheet's recorded dimensions are its used range, empty cells included.
        if (dimRows > 0 && dimColumns > 0 && (sheet.rowCount() < dimRows || sheet.columnCount() < dimColumns)) {
            const int r0 = qMax(dimRows, sheet.rowCount()) - 1, c0 = qMax(dimColumns, sheet.columnCount()) - 1;
            sheet.setCell(r0, c0, sheet.cell(r0, c0));
        }
        return sheet;
    }

private:
    static double toDouble(const char* p)
    {
        const quint64 u = qFromLittleEndian<quint64>(p);
        double v;
        memcpy(&v, &u, 8);
        return v;
    }

    // An RK number: a 30-bit integer or the high bits of a double, maybe / 100.
    static double rk(quint32 v)
    {
        double d;
        if (v & 2) {
            d = double(qint32(v) >> 2);
        } else {
            const quint64 u = quint64(v & 0xFFFFFFFCu) << 32;
            memcpy(&d, &u, 8);
        }
        return (v & 1) ? d / 100.0 : d;
    }

    static QString errorCode(quint8 code)
    {
        switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        default:
            return QStringLiteral("#N/A");
        }
    }

    // Bytes in the workbook's code page (BIFF5).
    QString decode(const char* p, qsizetype n) const
    {
        const QByteArray bytes(p, n);
        if (m_codepage == 1252 || m_codepage == 0 || m_codepage == 1200 || m_codepage == 0x8001)
            return qv::sys::fromWindows1252(bytes);
        QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(m_codepage)).constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(QByteArray("cp" + QByteArray::number(m_codepage)).constData());
        return decoder.isValid() ? QString(decoder.decode(bytes)) : qv::sys::fromWindows1252(bytes);
    }

    // A byte string with an 8-bit (or 16-bit) length at `at` (BIFF5).
    QString byteString(const QByteArray& d, qsizetype at, bool length16) const
    {
        const qsizetype head = length16 ? 2 : 1;
        if (at + head > d.size())
            return {};
        const qsizetype n = length16 ? le16(d.constData() + at) : quint8(d.at(at));
        return decode(d.constData() + at + head, qMin(n, d.size() - at - head));
    }

    // BIFF8 strings inside one record: 8-bit (ShortXLUnicodeString) or 16-bit
    // (XLUnicodeString) character count, then flags, then the characters.
    static QString unicodeAt(const QByteArray& d, qsizetype at, bool length16)
    {
        const qsizetype head = length16 ? 3 : 2;
        if (at + head > d.size())
            return {};
        const int count = length16 ? le16(d.constData() + at) : quint8(d.at(at));
        const quint8 flags = quint8(d.at(at + head - 1));
        qsizetype p = at + head;
        if (flags & 0x08)
            p += 2; // rich text runs count
        if (flags & 0x04)
            p += 4; // phonetic data size
        if (p > d.size())
            return {};
        const bool wide = flags & 0x01;
        const int n = int(qMin<qsizetype>(count, (d.size() - p) / (wide ? 2 : 1)));
        QString s(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            s[i] = wide ? QChar(le16(d.constData() + p + 2 * i)) : QChar(quint8(d.at(p + i)));
        return s;
    }
    static QString shortUnicode(const QByteArray& d, qsizetype at) { return unicodeAt(d, at, false); }
    static QString unicode16(const QByteArray& d, qsizetype at) { return unicodeAt(d, at, true); }

    // The shared strings, across the CONTINUE records that follow the SST.
    void readSst(Record& sst)
    {
        std::vector<QByteArray> parts{sst.data};
        Record c;
        for (qsizetype at = sst.next; readRecord(m_stream, at, c) && c.id == 0x003C; at = c.next) {
            parts.push_back(c.data);
            sst.next = c.next;
        }
        Continued in(std::move(parts));
        quint32 total = 0, unique = 0;
        if (!in.u32(total) || !in.u32(unique))
            return;
        // What a truncated table holds is kept; cells past it read as empty.
        for (quint32 i = 0; i < unique; ++i) {
            if (m_strings.size() >= kMaxStrings)
                damaged(QStringLiteral("a tabela de textos tem itens demais"));
            quint16 count = 0;
            quint8 flags = 0;
            if (in.atPartEnd() && !in.nextPart())
                return;
            if (!in.u16(count) || !in.u8(flags))
                return;
            quint16 runs = 0;
            quint32 phonetic = 0;
            if ((flags & 0x08) && !in.u16(runs))
                return;
            if ((flags & 0x04) && !in.u32(phonetic))
                return;
            QString s;
            if (!in.chars(count, flags & 0x01, s))
                return;
            m_strings.append(s);
            if (!in.take(qsizetype(runs) * 4, nullptr) || !in.take(qsizetype(phonetic), nullptr))
                return;
        }
    }

    const QByteArray& m_stream;
    QString m_label;
    bool m_biff8 = false;
    bool m_date1904 = false;
    int m_codepage = 1252;
    QVector<quint32> m_offsets;
    std::vector<bool> m_xfDate;
    QVector<QString> m_strings;
};

struct XlsBook final : Workbook::Impl {
    QByteArray stream;
    std::unique_ptr<Biff> biff;

    void load()
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            failSpreadsheet(label, QStringLiteral("arquivo não encontrado ou sem permissão de leitura"));
        if (file.size() > kMaxFileBytes)
            failSpreadsheet(
                label, QStringLiteral("o arquivo é grande demais (o limite é %1 MB)").arg(kMaxFileBytes >> 20));
        const QByteArray bytes = file.readAll();
        try {
            const CompoundFile cfb(bytes);
            stream = cfb.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
            if (stream.isEmpty())
                damaged(QStringLiteral("o arquivo não contém uma pasta de trabalho do Excel"));
            biff = std::make_unique<Biff>(stream, label);
            biff->readGlobals();
        } catch (const Damaged& d) {
            failSpreadsheet(label, d.why);
        }
        names = biff->names;
        active = biff->active;
    }

    Sheet readSheet(int index) const override
    {
        try {
            return biff->readSheet(index);
        } catch (const Damaged& d) {
            failSpreadsheet(label, d.why);
        }
    }
};

} // namespace

std::shared_ptr<Workbook::Impl> openXls(const QString& path)
{
    auto book = std::make_shared<XlsBook>();
    book->format = Workbook::Format::Xls;
    book->path = path;
    book->label = QFileInfo(path).fileName();
    book->load();
    return book;
}

} // namespace qv::io
