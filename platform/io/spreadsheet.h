#pragma once
// Reading spreadsheets: XLSX (Office Open XML, over libzip and QXmlStreamReader)
// and XLS (BIFF5 and BIFF8 in a compound file, read here). Values are what the file stores: formula
// results as last calculated, dates as serial numbers turned into date-times.
// A missing, damaged or non-spreadsheet file raises SpreadsheetError with a
// Portuguese text.
#include "platform/io/ioerror.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace qv::io {

class SpreadsheetError : public IoError {
public:
    using IoError::IoError;
};

struct Cell {
    enum class Type : quint8 { Empty, Number, Text, Boolean, Date, Error };
    Type type = Type::Empty;
    double number = 0; // Number; Date (serial, 1900 system); Boolean (0 or 1)
    QString string; // Text; Error (its code, e.g. "#N/A")

    bool isEmpty() const { return type == Type::Empty; }
    // Number → double, Text/Error → QString, Boolean → bool, Date → QDateTime,
    // Empty → invalid QVariant.
    QVariant value() const;
    // Locale-free text: numbers with up to 15 significant digits and "." as the
    // decimal point, dates as "yyyy-MM-dd" (with "THH:mm:ss" when there is a
    // time), booleans "TRUE"/"FALSE", errors by their code, empty as "".
    QString text() const;
    QDateTime dateTime() const { return serialToDateTime(number); }

    static Cell makeNumber(double v)
    {
        Cell c;
        c.type = Type::Number;
        c.number = v;
        return c;
    }
    static Cell makeText(const QString& s)
    {
        Cell c;
        c.type = Type::Text;
        c.string = s;
        return c;
    }
    static Cell makeBoolean(bool b)
    {
        Cell c;
        c.type = Type::Boolean;
        c.number = b ? 1 : 0;
        return c;
    }
    static Cell makeDate(double serial)
    {
        Cell c;
        c.type = Type::Date;
        c.number = serial;
        return c;
    }
    static Cell makeError(const QString& code)
    {
        Cell c;
        c.type = Type::Error;
        c.string = code;
        return c;
    }

    // Serial numbers of the 1900 date system (1 = 1900-01-01, with the
    // spreadsheet programs' phantom 1900-02-29 at 60), to the millisecond.
    static QDateTime serialToDateTime(double serial);
    static double dateTimeToSerial(const QDateTime& moment);
};

namespace detail {

// One block of memory for the large tables of a sheet (its cells, its rows),
// grown by doubling. From 2 MB on it is mapped on its own in whole 2 MB pages
// where the system has them (a page fault for 2 MB of cells instead of one
// for each 4 KB), grows by remapping rather than copying, and goes back to
// the system when the sheet is freed.
class Block {
public:
    Block() = default;
    ~Block();
    Block(Block&& other) noexcept : m_data(other.m_data), m_capacity(other.m_capacity), m_mapped(other.m_mapped)
    {
        other.m_data = nullptr;
        other.m_capacity = 0;
        other.m_mapped = false;
    }
    Block& operator=(Block&& other) noexcept
    {
        Block gone(std::move(*this));
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mapped, other.m_mapped);
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    char* data() const { return m_data; }
    size_t capacity() const { return m_capacity; }
    // Room for at least `bytes`, the first `used` of them kept; raises
    // std::bad_alloc when there is none.
    void grow(size_t bytes, size_t used);

private:
    char* m_data = nullptr;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

// A growable array of plain items in a Block; items appended are left as
// they are until written.
template <class T> class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PlainArray() = default;
    PlainArray(const PlainArray& other) { *this = other; }
    PlainArray& operator=(const PlainArray& other)
    {
        if (this != &other) {
            m_size = 0;
            reserve(other.m_size);
            if (other.m_size)
                std::memcpy(m_block.data(), other.m_block.data(), size_t(other.m_size) * sizeof(T));
            m_size = other.m_size;
        }
        return *this;
    }
    PlainArray(PlainArray&& other) noexcept : m_block(std::move(other.m_block)), m_size(std::exchange(other.m_size, 0))
    {
    }
    PlainArray& operator=(PlainArray&& other) noexcept
    {
        m_block = std::move(other.m_block);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    qsizetype capacity() const { return qsizetype(m_block.capacity() / sizeof(T)); }
    T* data() { return reinterpret_cast<T*>(m_block.data()); }
    const T* data() const { return reinterpret_cast<const T*>(m_block.data()); }
    T& operator[](qsizetype i) { return data()[i]; }
    const T& operator[](qsizetype i) const { return data()[i]; }
    T& last() { return data()[m_size - 1]; }

    void reserve(qsizetype n)
    {
        if (n > capacity())
            m_block.grow(size_t(n) * sizeof(T), size_t(m_size) * sizeof(T));
    }
    // `n` more items at the end, not written; the first of them.
    Q_ALWAYS_INLINE T* extend(qsizetype n = 1)
    {
        if (m_size + n > capacity())
            reserve(qMax<qsizetype>(m_size + n, qMax<qsizetype>(16, capacity() * 2)));
        T* first = data() + m_size;
        m_size += n;
        return first;
    }
    // To `n` items, the new ones zeroed.
    void resize(qsizetype n)
    {
        if (n > m_size)
            std::memset(static_cast<void*>(extend(n - m_size)), 0, size_t(n - m_size) * sizeof(T));
        else
            m_size = n;
    }

private:
    Block m_block;
    qsizetype m_size = 0;
};

} // namespace detail

// Rows and columns count from 0 (row 0 column 0 is A1).
struct CellRange {
    int firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;
    bool isEmpty() const { return lastRow < firstRow || lastColumn < firstColumn; }
};

class Sheet {
public:
    Sheet() = default;
    explicit Sheet(const QString& name) : m_name(name) { }

    const QString& name() const { return m_name; }
    // From A1 to the last used cell: the sheet's last used row and column, both
    // counted from 1 (a sheet whose last used cell is D20 has 20 rows, 4 columns).
    int rowCount() const { return m_range.isEmpty() ? 0 : m_range.lastRow + 1; }
    int columnCount() const { return m_range.isEmpty() ? 0 : m_range.lastColumn + 1; }
    // The used range: the smallest block holding every cell the file lists.
    const CellRange& usedRange() const { return m_range; }

    // The cell at row, column (an empty one outside the stored cells).
    Cell cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text(); }
    QVariant value(int row, int column) const { return cell(row, column).value(); }

    void setCell(int row, int column, Cell cell);
    // Cells held in memory: the ones set, however far apart (rows are sparse).
    qint64 storedCells() const { return m_stored; }

    // For the readers: a table of texts that cells may point into (the
    // workbook's shared strings, held by reference count), texts and values
    // set without building a Cell, and room for the rows to come.
    void setSharedTexts(const QVector<QString>& texts) { m_shared = texts; }
    void setSharedText(int row, int column, int index); // index into the shared texts
    void setValue(int row, int column, Cell::Type type, double number); // Number, Boolean or Date
    // The same two, in short for the cell right of the last one on the last
    // row, the order files list their cells in.
    Q_ALWAYS_INLINE void appendSharedText(int row, int column, int index)
    {
        Entry* e = endOfLastRow(row, column);
        if (!e)
            return setSharedText(row, column, index);
        e->type = Cell::Type::Text;
        e->source = kShared;
        e->text = quint32(index);
    }
    Q_ALWAYS_INLINE void appendValue(int row, int column, Cell::Type type, double number)
    {
        Entry* e = endOfLastRow(row, column);
        if (!e)
            return setValue(row, column, type, number);
        e->type = type;
        e->source = kNone;
        e->number = number;
    }
    void reserveRows(int rows);

private:
    // 16 bytes a cell: its column, its type and either its number or the
    // index of its text in one of the two tables.
    struct Entry {
        qint32 column;
        Cell::Type type;
        quint8 source; // kNone, kShared, kOwn
        union {
            double number;
            quint32 text;
        };
    };
    enum : quint8 { kNone, kShared, kOwn };
    // A row's cells, by column, in m_cells from `begin`: `count` of them in
    // `room` places. The row whose places end the table grows in place; any
    // other that needs more room moves to the end with twice its room.
    struct Row {
        quint32 begin, count, room;
    };
    Entry* slotFor(int row, int column);
    // A new entry after the last one of the last row when `column` is right of
    // it and that row ends the table, as it does while a file is read; null
    // otherwise.
    Q_ALWAYS_INLINE Entry* endOfLastRow(int row, int column)
    {
        if (row + 1 != m_rows.size() || m_range.isEmpty())
            return nullptr;
        Row& last = m_rows.last();
        if (last.count == 0 || last.count != last.room || qsizetype(last.begin + last.room) != m_cells.size()
            || m_cells[last.begin + last.count - 1].column >= column)
            return nullptr;
        m_range.lastColumn = qMax(m_range.lastColumn, column);
        ++m_stored;
        ++last.count;
        ++last.room;
        Entry* e = m_cells.extend();
        *e = Entry{column, Cell::Type::Empty, kNone, {0}};
        return e;
    }
    Cell toCell(const Entry& e) const;
    QString m_name;
    detail::PlainArray<Entry> m_cells; // the rows' cells
    detail::PlainArray<Row> m_rows;
    QVector<QString> m_shared; // texts the cells point into (the workbook's shared strings)
    QVector<QString> m_own; // texts set one by one
    CellRange m_range;
    qint64 m_stored = 0;
};

class Workbook {
public:
    enum class Format { Xlsx, Xls };

    // Opens the file and reads its list of sheets; the sheets themselves are
    // read when asked for.
    static Workbook open(const QString& path);

    Format format() const;
    int sheetCount() const;
    QStringList sheetNames() const;
    int activeSheetIndex() const;
    Sheet sheet(int index) const;
    Sheet activeSheet() const { return sheet(activeSheetIndex()); }

    struct Impl;

private:
    explicit Workbook(std::shared_ptr<Impl> impl) : d(std::move(impl)) { }
    std::shared_ptr<Impl> d;
};

} // namespace qv::io
