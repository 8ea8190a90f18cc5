/*
 * Turns a path into sheets of typed cells. Workbook::open picks a reader by the file's first
 * bytes, and that reader builds a Sheet for the index asked. A Sheet keeps its cells as small
 * entries in one table, where each row has a run sorted by column; writes find or make an entry
 * through slotFor, and reads turn an entry back into a Cell. Text stays outside the entries, which
 * hold an index into one of two string tables. An Entry pointer is good only until the next
 * insertion, which may move the table.
 */
#include "platform/io/spreadsheet.h"

#include "platform/io/spreadsheet_p.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv::io {

namespace {
// Two days before 1900-01-01, so that serials from 61 on add straight to it: 61 gives 1900-03-01.
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

void failSpreadsheet(const QString& label, const QString& detail)
{
    // Both values go in through one arg call, so a "%2" inside a file name is not taken for a
    // place marker.
    throw SpreadsheetError(QStringLiteral("Não foi possível ler a planilha \"%1\": %2.").arg(label, detail));
}

QDateTime Cell::serialToDateTime(double serial)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) // up to 9999-12-31
        return {};
    // Rounding before the split lets a time a hair under midnight carry into the next day.
    // 43831.75 gives 43831 days and 64800000 ms, which is 2020-01-01 18:00.
    qint64 ms = qint64(std::llround(serial * double(kMsPerDay)));
    qint64 days = ms / kMsPerDay;
    const qint64 rest = ms % kMsPerDay;
    // Before 1900-03-01 the serials count the phantom 1900-02-29.
    if (days < 61 && days > 0)
        days += 1;
    // Serial 1 has become 2 by now, giving 1900-01-01; 60 and 61 both land on 1900-03-01. Day 0 is
    // not shifted, so 0.5 is noon on the epoch itself.
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

double Cell::dateTimeToSerial(const QDateTime& moment)
{
    // Undoes the shift: 1900-01-01 is 2 days after the epoch and becomes 1, while 1900-03-01 is 61
    // and stays.
    qint64 days = kEpoch.daysTo(moment.date());
    if (days < 61 && days > 0)
        days -= 1;
    return double(days) + double(moment.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QVariant Cell::value() const
{
    switch (type) {
    case Type::Empty:
        return {};
    case Type::Number:
        return number;
    case Type::Text:
    case Type::Error:
        return string;
    case Type::Boolean:
        return number != 0;
    case Type::Date:
        return dateTime();
    }
    return {};
}

QString Cell::text() const
{
    switch (type) {
    case Type::Empty:
        return {};
    case Type::Number:
        return QString::number(number, 'g', 15);
    case Type::Text:
    case Type::Error:
        return string;
    case Type::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Date: {
        const QDateTime dt = dateTime();
        // A serial that serialToDateTime refuses still prints, as its plain number.
        if (!dt.isValid())
            return QString::number(number, 'g', 15);
        if (dt.time().msecsSinceStartOfDay() == 0)
            return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    }
    return {};
}

namespace detail {

namespace {
constexpr size_t kMapFrom = size_t(2) << 20; // and the size of a whole page
}

Block::~Block()
{
#if defined(__linux__)
    // munmap needs the whole mapped length, which is why grow keeps the rounded size in
    // m_capacity.
    if (m_mapped) {
        munmap(m_data, m_capacity);
        return;
    }
#endif
    std::free(m_data);
}

void Block::grow(size_t bytes, size_t used)
{
    if (bytes <= m_capacity)
        return;
#if defined(__linux__)
    if (bytes >= kMapFrom) {
        // Rounded up to whole pages of kMapFrom bytes: a request for 3 MB maps 4 MB.
        const size_t mapped = (bytes + kMapFrom - 1) / kMapFrom * kMapFrom;
        void* p = m_mapped ? mremap(m_data, m_capacity, mapped, MREMAP_MAYMOVE)
                           : mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
        madvise(p, mapped, MADV_HUGEPAGE); // advice: without whole pages it still works
#endif
        // First crossing from the heap to a mapping: the contents are copied once and the heap
        // block freed. Later growth goes through mremap, which keeps the contents itself.
        if (!m_mapped) {
            if (used)
                std::memcpy(p, m_data, used);
            std::free(m_data);
        }
        m_data = static_cast<char*>(p);
        m_capacity = mapped;
        m_mapped = true;
        return;
    }
#endif
    (void)used;
    // A mapped block cannot get here, since it already holds at least kMapFrom bytes and a larger
    // request takes the branch above. On failure the old block stays in place, still owned.
    void* p = std::realloc(m_data, bytes);
    if (!p)
        throw std::bad_alloc();
    m_data = static_cast<char*>(p);
    m_capacity = bytes;
}

} // namespace detail

Cell Sheet::toCell(const Entry& e) const
{
    Cell c;
    c.type = e.type;
    // The source tells which union member is live: an index for the two text tables, otherwise the
    // number.
    if (e.source == kShared)
        c.string = m_shared.at(qsizetype(e.text));
    else if (e.source == kOwn)
        c.string = m_own.at(qsizetype(e.text));
    else
        c.number = e.number;
    return c;
}

Cell Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row& r = m_rows[row];
    const Entry* first = m_cells.data() + r.begin;
    const Entry* last = first + r.count;
    // The search relies on the run being sorted by column with no column twice, which slotFor
    // keeps up.
    const Entry* it = std::lower_bound(first, last, column, [](const Entry& e, int c) { return e.column < c; });
    return it != last && it->column == column ? toCell(*it) : Cell();
}

void Sheet::reserveRows(int rows)
{
    m_rows.reserve(rows);
}

// The entry for row, column, made when missing; null for a negative position.
Sheet::Entry* Sheet::slotFor(int row, int column)
{
    if (row < 0 || column < 0)
        return nullptr;
    // The rule: the next cell to the right on the last row.
    if (Entry* e = endOfLastRow(row, column))
        return e;
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    Row& r = m_rows[row];
    Entry* const first = m_cells.data() + r.begin;
    Entry* const end = first + r.count;
    Entry* const at = std::lower_bound(first, end, column, [](const Entry& x, int c) { return x.column < c; });
    // An existing entry comes back unchanged, so setCell can still see where its old text is.
    if (at != end && at->column == column)
        return at;
    // The first cell sets the range whole; widening the empty range, which starts at row 0 and
    // column 0, would pull A1 in.
    if (m_range.isEmpty()) {
        m_range = {row, column, row, column};
    } else {
        m_range.firstRow = qMin(m_range.firstRow, row);
        m_range.firstColumn = qMin(m_range.firstColumn, column);
        m_range.lastRow = qMax(m_range.lastRow, row);
        m_range.lastColumn = qMax(m_range.lastColumn, column);
    }
    // Kept as an offset, because extend may move the table and leave first, end and at dangling.
    const qsizetype position = at - first;
    if (r.count == r.room) {
        if (r.count == 0 || qsizetype(r.begin + r.room) != m_cells.size()) {
            // Moved to the end of the table, where it can grow in place.
            const qsizetype begin = m_cells.size();
            // A row with no cells starts with no places and gets one below. A full row of 3 moves
            // with room for 6, and its old places stay behind unused.
            const quint32 room = r.count == 0 ? 0 : r.room * 2;
            m_cells.extend(room);
            if (r.count)
                std::memcpy(
                    static_cast<void*>(m_cells.data() + begin), m_cells.data() + r.begin, r.count * sizeof(Entry));
            r.begin = quint32(begin);
            r.room = room;
        }
        if (r.count == r.room) {
            m_cells.extend();
            ++r.room;
        }
    }
    Entry* const row0 = m_cells.data() + r.begin;
    // Opens a gap in column order: with columns 0, 2 and 5, inserting 3 gives position 2 and
    // shifts only the entry of column 5.
    std::memmove(static_cast<void*>(row0 + position + 1), row0 + position, (r.count - position) * sizeof(Entry));
    ++r.count;
    ++m_stored;
    Entry* const e = row0 + position;
    *e = Entry{column, Cell::Type::Empty, kNone, {0}};
    return e;
}

void Sheet::setCell(int row, int column, Cell cell)
{
    Entry* e = slotFor(row, column);
    if (!e)
        return;
    e->type = cell.type;
    if (cell.type == Cell::Type::Text || cell.type == Cell::Type::Error) {
        if (e->source == kOwn) { // a cell listed again takes the place of its old text
            m_own[qsizetype(e->text)] = std::move(cell.string);
        } else {
            e->source = kOwn;
            e->text = quint32(m_own.size());
            m_own.append(std::move(cell.string));
        }
    } else {
        e->source = kNone;
        e->number = cell.number;
    }
}

void Sheet::setSharedText(int row, int column, int index)
{
    Entry* e = slotFor(row, column);
    if (!e)
        return;
    // The index is not looked up here but when the cell is read, so the shared texts must be set
    // by then.
    e->type = Cell::Type::Text;
    e->source = kShared;
    e->text = quint32(index);
}

void Sheet::setValue(int row, int column, Cell::Type type, double number)
{
    Entry* e = slotFor(row, column);
    if (!e)
        return;
    e->type = type;
    e->source = kNone;
    e->number = number;
}

Workbook Workbook::open(const QString& path)
{
    const QString label = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw SpreadsheetError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        failSpreadsheet(label, file.errorString());
    // The leading bytes decide the format, not the file's extension; a file too short to match
    // either signature ends in the error below.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return Workbook(openXlsx(path));
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Workbook(openXls(path));
    failSpreadsheet(label, QStringLiteral("o arquivo não é uma planilha XLS ou XLSX"));
}

Workbook::Format Workbook::format() const
{
    return d->format;
}
int Workbook::sheetCount() const
{
    return int(d->names.size());
}
QStringList Workbook::sheetNames() const
{
    return d->names;
}
int Workbook::activeSheetIndex() const
{
    return d->active;
}

Sheet Workbook::sheet(int index) const
{
    // Indexes count from 0 but the message counts from 1, so asking for index 3 reports sheet 4.
    if (index < 0 || index >= d->names.size())
        failSpreadsheet(d->label, QStringLiteral("a planilha não tem a aba %1").arg(index + 1));
    return d->readSheet(index);
}

} // namespace qv::io
