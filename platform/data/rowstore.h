#pragma once
// Row storage of the client datasets (internal to platform/data).
//
// A Table holds the rows of one dataset (or of the details of one master row) in
// column-typed form: every column keeps one 64-bit cell per slot (integers,
// doubles as bits, fixed-point mantissas, dates, msecs, or the offset and length
// of a text in the column's UTF-16 arena) and a null bitmap. Texts are written
// once into the arena and never changed there, so copying a cell (for the edit
// buffer or for the original values of a modified row) copies 8 bytes. Blobs and
// nested tables live in side vectors indexed by slot.
//
// A slot is a row's identity (bookmarks hold it). Slots that are not live rows
// carry a status saying what they are: the original values of a modified row,
// an edit buffer, or a free slot.

#include "platform/data/dataset.h"
#include "platform/data/decimal.h"

#include <QHash>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qv::data::detail {

enum RowStatus : uint8_t {
    rsUnmodified = 0,
    rsModified = 1,
    rsInserted = 2,
    rsDeleted = 3, // deleted; kept for the delta
    rsOriginal = 4, // original values of a modified (or deleted modified) row
    rsScratch = 5, // edit buffer
    rsFree = 6 // no longer used
};

struct Table;

struct Column {
    FieldType type = FieldType::String;
    int size = 0;
    int scale = 0;
    std::vector<quint64> v; // one cell per slot
    std::vector<quint64> nulls; // bit set: null
    std::vector<char16_t> arena; // texts (String, FixedChar, Memo)
    std::vector<QByteArray> blobs; // Blob cells (index = slot) when type == Blob
    std::vector<std::unique_ptr<Table>> nested; // DataSet cells
    // DataSet: the details' stored fields, shared by every row's table (made when first needed).
    mutable QVector<TFieldDef> detailDefs;
    mutable bool detailDefsMade = false;

    bool isText() const { return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo; }
    bool isNull(uint32_t s) const { return (nulls[s >> 6] >> (s & 63)) & 1u; }
    void setNull(uint32_t s, bool n)
    {
        if (n)
            nulls[s >> 6] |= (quint64(1) << (s & 63));
        else
            nulls[s >> 6] &= ~(quint64(1) << (s & 63));
    }
    QStringView text(uint32_t s) const
    {
        const quint64 c = v[s];
        return QStringView(arena.data() + uint32_t(c), qsizetype(c >> 32));
    }
    void setText(uint32_t s, QStringView t)
    {
        const size_t off = arena.size();
        arena.insert(arena.end(), reinterpret_cast<const char16_t*>(t.utf16()),
            reinterpret_cast<const char16_t*>(t.utf16()) + t.size());
        v[s] = quint64(uint32_t(off)) | (quint64(uint32_t(t.size())) << 32);
        setNull(s, false);
    }
    double f64(uint32_t s) const
    {
        double d;
        std::memcpy(&d, &v[s], 8);
        return d;
    }
    void setF64(uint32_t s, double d)
    {
        std::memcpy(&v[s], &d, 8);
        setNull(s, false);
    }
    qint64 i64(uint32_t s) const { return qint64(v[s]); }
    void setI64(uint32_t s, qint64 x)
    {
        v[s] = quint64(x);
        setNull(s, false);
    }
    void resize(uint32_t nslots);
    void reserve(uint32_t nslots);
};

struct Table {
    QVector<TFieldDef> defs; // the stored fields (data, internal calculated, nested)
    const uint64_t id; // unique among the tables of the process (an index names the table it was built on)
    std::vector<Column> cols;
    std::vector<uint8_t> status; // per slot
    std::vector<uint32_t> order; // live rows in their natural order
    QHash<uint32_t, uint32_t> original; // modified/deleted-modified slot -> slot of its original values
    uint64_t version = 1; // changes whenever rows change
    uint32_t nslots = 0;
    int changes = 0; // rows modified, inserted or deleted (own level)
    QByteArray next; // the details of one master row: where their next packet begins (empty: all held)

    explicit Table(const QVector<TFieldDef>& fieldDefs); // keeps the stored ones (data, internal calculated)
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    std::unique_ptr<Table> clone() const; // deep copy (details included), same nslots
    std::unique_ptr<Table> newDetail(size_t col) const; // an empty table for one row's details of a DataSet column

    uint32_t newSlot(uint8_t st);
    void copyRow(uint32_t from, uint32_t to); // cells only (nested deep-copied)
    void clearRow(uint32_t s); // every cell null, empty details
    void reserve(uint32_t n);
    int changeCountDeep() const; // own changes plus those of the details of live rows
    bool hasDetailChanges(uint32_t s) const;
    void touch() { ++version; }
    int colIndex(const QString& name) const;
    size_t memoryBytes() const;
    void
    shrink(); // gives back what growing left unused                         // heap held by the rows (details included)
};

// Values as the engine holds them, as a QVariant of the field's type.
QVariant cellValue(const Column& c, uint32_t slot);
// Writes v (already converted to the column's type) into the cell; null QVariant sets null.
void setCell(Column& c, uint32_t slot, const QVariant& v);
bool cellsEqual(const Column& c, uint32_t a, uint32_t b);

// Ordering of two cells of one column: nulls first; texts by the collation below.
int compareCells(const Column& c, uint32_t a, uint32_t b, bool caseInsensitive);
// Text collation used for indexes: letters compare without regard to accents and
// case first ("Álvaro" sits beside "Alvaro", before "Bruno"), then by accents and
// case so that the order is total and stable.
int collate(QStringView a, QStringView b, bool caseInsensitive);
int collatePrimary(QStringView a, QStringView b); // without accents and case only
bool primaryHasPrefix(QStringView s, QStringView prefix);
quint64 collationPrefixKey(QStringView s); // first four primary weights, for fast sorting
uint16_t primaryWeight(char16_t c);

// Date and time cells: days since 0001-01-01 style julian day, msecs since midnight.
inline qint64 dateTimeToCell(const QDateTime& dt)
{
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}
inline QDateTime cellToDateTime(qint64 c)
{
    qint64 jd = c / 86400000LL;
    qint64 ms = c % 86400000LL;
    if (ms < 0) {
        ms += 86400000LL;
        --jd;
    }
    return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// BCD mantissas: value * 10^scale as an integer.
qint64 pow10i(int n);
QString bcdToString(qint64 mantissa, int scale, QChar decimalPoint, bool trimZeros);

} // namespace qv::data::detail
