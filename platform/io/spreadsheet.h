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
#include <memory>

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
    void appendSharedText(int row, int column, int index)
    {
        Entry* e = endOfLastRow(row, column);
        if (!e)
            return setSharedText(row, column, index);
        e->type = Cell::Type::Text;
        e->source = kShared;
        e->text = quint32(index);
    }
    void appendValue(int row, int column, Cell::Type type, double number)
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
    Entry* slotFor(int row, int column);
    // A new entry after the last one of the last row when `column` is right of
    // it; null otherwise.
    Q_ALWAYS_INLINE Entry* endOfLastRow(int row, int column)
    {
        if (row + 1 != m_rows.size() || m_range.isEmpty())
            return nullptr;
        QVector<Entry>& last = m_rows[row];
        if (last.isEmpty() || last.constLast().column >= column)
            return nullptr;
        m_range.lastColumn = qMax(m_range.lastColumn, column);
        ++m_stored;
        return &last.emplaceBack(Entry{column, Cell::Type::Empty, kNone, {0}});
    }
    Cell toCell(const Entry& e) const;
    QString m_name;
    QVector<QVector<Entry>> m_rows; // per row, its cells by column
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
