// XLS (BIFF) reader over libfreexl. FreeXL does not tell which sheet was the
// active one, so the workbook stream is read from the compound file here and
// its window record consulted.
#include "platform/io/spreadsheet_p.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <tuple>
#include <QtEndian>
#include <freexl.h>

namespace qv::io {

namespace {

QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("arquivo não encontrado ou sem permissão de leitura");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("memória insuficiente");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("o arquivo não contém uma pasta de trabalho do Excel");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("codificação de caracteres não suportada");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("o arquivo está gravemente danificado");
    default: return QStringLiteral("o arquivo está danificado ou em formato não suportado (código %1)").arg(code);
    }
}

// The active tab from the first window record of the compound file's workbook
// stream; 0 when anything about the file is not as expected.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& bytes) : m_bytes(bytes) {}

    QByteArray stream(const QString& wanted) const
    {
        if (m_bytes.size() < 512)
            return {};
        const int shift = u16(0x1E);
        const int miniShift = u16(0x20);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
            return {};
        m_sector = 1 << shift;
        m_sectors = quint32((m_bytes.size() - 512) / m_sector + 1);
        // FAT from the header's DIFAT entries and the DIFAT chain.
        QVector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(0x4C + 4 * i);
            if (s < m_sectors) fatSectors << s;
        }
        quint32 difat = u32(0x44);
        for (quint32 n = 0; difat < m_sectors && n < m_sectors; ++n) {
            const qint64 base = offset(difat);
            const int per = m_sector / 4 - 1;
            for (int i = 0; i < per; ++i) {
                const quint32 s = u32(base + 4 * i);
                if (s < m_sectors) fatSectors << s;
            }
            difat = u32(base + 4 * per);
        }
        m_fat.clear();
        for (quint32 s : fatSectors) {
            const qint64 base = offset(s);
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << u32(base + 4 * i);
        }
        const QByteArray dir = chain(u32(0x30), -1, m_fat, m_sector, false);
        QByteArray root;
        for (int e = 0; e + 128 <= dir.size(); e += 128) {
            const auto* p = reinterpret_cast<const uchar*>(dir.constData() + e);
            const int nameBytes = qMin<int>(qFromLittleEndian<quint16>(p + 64), 64);
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(p), qMax(0, nameBytes / 2 - 1));
            const int type = p[66];
            const quint32 start = qFromLittleEndian<quint32>(p + 116);
            const quint32 size = qFromLittleEndian<quint32>(p + 120);
            if (type == 5) {
                root = chain(start, size, m_fat, m_sector, false);
                continue;
            }
            if (type != 2 || name.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            if (size >= u32(0x38))
                return chain(start, size, m_fat, m_sector, false);
            // Small streams live in the mini stream, chained through the mini FAT.
            const QByteArray miniFatBytes = chain(u32(0x3C), -1, m_fat, m_sector, false);
            QVector<quint32> miniFat;
            for (int i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat << qFromLittleEndian<quint32>(miniFatBytes.constData() + i);
            m_mini = root;
            return chain(start, size, miniFat, 1 << miniShift, true);
        }
        return {};
    }

private:
    quint16 u16(qint64 at) const
    {
        return at + 2 <= m_bytes.size() ? qFromLittleEndian<quint16>(m_bytes.constData() + at) : 0;
    }
    quint32 u32(qint64 at) const
    {
        return at + 4 <= m_bytes.size() ? qFromLittleEndian<quint32>(m_bytes.constData() + at) : 0xFFFFFFFFu;
    }
    qint64 offset(quint32 sector) const { return qint64(sector + 1) * m_sector; }

    QByteArray chain(quint32 start, qint64 size, const QVector<quint32>& fat, int unit, bool mini) const
    {
        const QByteArray& source = mini ? m_mini : m_bytes;
        QByteArray out;
        quint32 s = start;
        for (qint64 guard = 0; s < quint32(fat.size()) && guard <= fat.size(); ++guard) {
            const qint64 at = mini ? qint64(s) * unit : offset(s);
            if (at + unit > source.size())
                break;
            out.append(source.constData() + at, unit);
            if (size >= 0 && out.size() >= size)
                break;
            s = fat.at(int(s));
        }
        if (size >= 0 && out.size() > size)
            out.truncate(qsizetype(size));
        return out;
    }

    const QByteArray& m_bytes;
    mutable int m_sector = 512;
    mutable quint32 m_sectors = 0;
    mutable QVector<quint32> m_fat;
    mutable QByteArray m_mini;
};

// What the workbook stream tells beyond FreeXL: the active tab, and the cells
// FreeXL leaves out or flattens (formula results, booleans, error values).
struct BiffInfo {
    int active = 0;
    QVector<QVector<std::tuple<int, int, Cell>>> cells; // per sheet
};

QString biffText(const QByteArray& rec, int at, int count, bool lengthIn16Bits)
{
    int chars = 0;
    if (lengthIn16Bits) {
        if (at + 3 > rec.size()) return {};
        chars = qFromLittleEndian<quint16>(rec.constData() + at);
        at += 2;
    } else {
        if (at + 2 > rec.size()) return {};
        chars = quint8(rec.at(at));
        at += 1;
    }
    Q_UNUSED(count);
    const quint8 flags = quint8(rec.at(at++));
    if (flags & 0x08) at += 2;         // rich text runs count
    if (flags & 0x04) at += 4;         // phonetic size
    if (flags & 0x01) {
        chars = qMin(chars, int((rec.size() - at) / 2));
        QString s(chars, Qt::Uninitialized);
        for (int i = 0; i < chars; ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(rec.constData() + at + 2 * i));
        return s;
    }
    chars = qMin(chars, int(rec.size() - at));
    return QString::fromLatin1(rec.constData() + at, chars);
}

QString errorCode(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

BiffInfo readBiffInfo(const QString& path)
{
    BiffInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 30))
        return info;
    const QByteArray bytes = file.readAll();
    const CompoundFile cfb(bytes);
    QByteArray book = cfb.stream(QStringLiteral("Workbook"));
    if (book.isEmpty())
        book = cfb.stream(QStringLiteral("Book"));
    auto record = [&](qsizetype at, quint16& id, QByteArray& data) {
        if (at + 4 > book.size()) return qsizetype(-1);
        id = qFromLittleEndian<quint16>(book.constData() + at);
        const quint16 len = qFromLittleEndian<quint16>(book.constData() + at + 2);
        if (at + 4 + len > book.size()) return qsizetype(-1);
        data = book.mid(at + 4, len);
        return at + 4 + len;
    };
    QVector<quint32> offsets;
    QHash<int, bool> customDate;
    QVector<bool> xfDate;
    bool date1904 = false;
    bool windowSeen = false;
    quint16 id = 0;
    QByteArray data;
    for (qsizetype at = 0, next; (next = record(at, id, data)) >= 0; at = next) {
        if (id == 0x003D && data.size() >= 12 && !windowSeen) {
            info.active = qFromLittleEndian<quint16>(data.constData() + 10);
            windowSeen = true;
        } else if (id == 0x0085 && data.size() >= 6) {
            offsets << qFromLittleEndian<quint32>(data.constData());
        } else if (id == 0x041E && data.size() >= 5) {
            customDate.insert(qFromLittleEndian<quint16>(data.constData()), isDateFormatCode(biffText(data, 2, 0, true)));
        } else if (id == 0x00E0 && data.size() >= 4) {
            const int fmt = qFromLittleEndian<quint16>(data.constData() + 2);
            xfDate << (customDate.contains(fmt) ? customDate.value(fmt) : isBuiltinDateFormat(fmt));
        } else if (id == 0x0022 && data.size() >= 2) {
            date1904 = qFromLittleEndian<quint16>(data.constData()) == 1;
        } else if (id == 0x000A) {
            break;
        }
    }
    for (const quint32 start : offsets) {
        QVector<std::tuple<int, int, Cell>> cells;
        int pendingRow = -1, pendingColumn = -1;
        int depth = 0;
        for (qsizetype at = start, next; (next = record(at, id, data)) >= 0; at = next) {
            if (id == 0x0809) { ++depth; continue; }
            if (id == 0x000A) { if (--depth <= 0) break; continue; }
            if (depth != 1 || data.size() < 6) continue;
            const int row = qFromLittleEndian<quint16>(data.constData());
            const int column = qFromLittleEndian<quint16>(data.constData() + 2);
            const int xf = qFromLittleEndian<quint16>(data.constData() + 4);
            if (id == 0x0006 && data.size() >= 14) {
                const auto* r = reinterpret_cast<const uchar*>(data.constData() + 6);
                if (r[6] == 0xFF && r[7] == 0xFF) {
                    switch (r[0]) {
                    case 0: pendingRow = row; pendingColumn = column; break; // text in the next STRING record
                    case 1: cells.append({row, column, Cell::makeBoolean(r[2] != 0)}); break;
                    case 2: cells.append({row, column, Cell::makeError(errorCode(r[2]))}); break;
                    default: cells.append({row, column, Cell::makeText(QString())}); break;
                    }
                } else {
                    double v;
                    const quint64 u = qFromLittleEndian<quint64>(r);
                    memcpy(&v, &u, 8);
                    const bool isDate = xf < xfDate.size() && xfDate.at(xf);
                    cells.append({row, column, isDate ? Cell::makeDate(date1904 ? v + 1462 : v) : Cell::makeNumber(v)});
                }
            } else if (id == 0x0207 && pendingRow >= 0) {
                cells.append({pendingRow, pendingColumn, Cell::makeText(biffText(data, 0, 0, true))});
                pendingRow = pendingColumn = -1;
            } else if (id == 0x0205 && data.size() >= 8) {
                const quint8 value = quint8(data.at(6));
                cells.append({row, column, data.at(7) ? Cell::makeError(errorCode(value)) : Cell::makeBoolean(value != 0)});
            }
        }
        info.cells << cells;
    }
    return info;
}

double serialFromText(const char* text, int type)
{
    const QString s = QString::fromLatin1(text);
    QDateTime dt;
    if (type == FREEXL_CELL_DATE)
        dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    else if (type == FREEXL_CELL_DATETIME)
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    else
        return double(QTime::fromString(s, QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay()) / 86400000.0;
    return dt.isValid() ? Cell::dateTimeToSerial(dt) : 0;
}

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

struct XlsBook final : Workbook::Impl {
    BiffInfo biff;
    void load()
    {
        Handle handle;
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle.h);
        if (rc != FREEXL_OK)
            failSpreadsheet(label, freexlErrorText(rc));
        unsigned int info = 0;
        if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            failSpreadsheet(label, QStringLiteral("a planilha está protegida por senha"));
        unsigned int count = 0;
        if (freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
            failSpreadsheet(label, QStringLiteral("a pasta de trabalho não tem planilhas"));
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            freexl_get_worksheet_name(handle.h, static_cast<unsigned short>(i), &name);
            names << (name ? QString::fromUtf8(name) : QStringLiteral("Plan%1").arg(i + 1));
        }
        biff = readBiffInfo(path);
        active = biff.active;
        if (active < 0 || active >= names.size())
            active = 0;
    }

    Sheet readSheet(int index) const override
    {
        Handle handle;
        int rc = freexl_open(QFile::encodeName(path).constData(), &handle.h);
        if (rc != FREEXL_OK)
            failSpreadsheet(label, freexlErrorText(rc));
        rc = freexl_select_active_worksheet(handle.h, static_cast<unsigned short>(index));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(handle.h, &rows, &columns);
        if (rc != FREEXL_OK)
            failSpreadsheet(label, freexlErrorText(rc));
        Sheet sheet(names.at(index));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(handle.h, r, c, &v);
                if (rc != FREEXL_OK)
                    failSpreadsheet(label, freexlErrorText(rc));
                Cell cell;
                switch (v.type) {
                case FREEXL_CELL_INT: cell = Cell::makeNumber(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: cell = Cell::makeNumber(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: cell = Cell::makeText(QString::fromUtf8(v.value.text_value)); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: cell = Cell::makeDate(serialFromText(v.value.text_value, v.type)); break;
                default: continue; // FREEXL_CELL_NULL
                }
                sheet.setCell(int(r), int(c), std::move(cell));
            }
        }
        if (index < biff.cells.size()) {
            for (const auto& [r, c, cell] : biff.cells.at(index)) {
                if (r < int(rows) && c < int(columns))
                    sheet.setCell(r, c, cell);
            }
        }
        // The sheet's recorded dimensions are its used range, empty cells included.
        if (rows > 0 && columns > 0 && (sheet.rowCount() < int(rows) || sheet.columnCount() < int(columns)))
            sheet.setCell(int(rows) - 1, int(columns) - 1, sheet.cell(int(rows) - 1, int(columns) - 1));
        return sheet;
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
