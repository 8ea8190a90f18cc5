/*
 * Keeps rows as slots spread over typed columns, a 64-bit cell and a null bit for each slot, and
 * does the work on them: growing, copying, clearing and counting slots, turning cells into
 * QVariants and back, and ordering them. One slot number indexes the status, the cells, the null
 * bits and the side vectors, so newSlot grows them together. Details are tables held inside a
 * parent's column, so cloning, change counts and memory totals recurse. Sorting goes through
 * compareCells, which hands texts to a two-step collation built on a weight table.
 */
#include "platform/data/rowstore.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace qv::data::detail {

// Added cells start as zero and null. The bitmap is rounded up to whole words, so 65 slots take
// (65 + 63) / 64 = 2 of them.
void Column::resize(uint32_t nslots)
{
    v.resize(nslots, 0);
    nulls.resize((nslots + 63) / 64, ~quint64(0));
    if (type == FieldType::Blob)
        blobs.resize(nslots);
    if (type == FieldType::DataSet)
        nested.resize(nslots);
}

void Column::reserve(uint32_t nslots)
{
    v.reserve(nslots);
    nulls.reserve((nslots + 63) / 64);
    if (type == FieldType::Blob)
        blobs.reserve(nslots);
    if (type == FieldType::DataSet)
        nested.reserve(nslots);
}

namespace {
std::atomic<uint64_t> lastTableId{0};
}

// The id comes from a process-wide atomic counter raised before it is read, so the first table
// gets 1 and 0 names no table.
Table::Table(const QVector<TFieldDef>& fieldDefs) : id(++lastTableId)
{
    // Every master row's details get a table of their own: when all the fields
    // are stored ones (as a detail's usually are) the list is shared, not copied.
    const auto stored
        = [](const TFieldDef& d) { return d.kind == FieldKind::Data || d.kind == FieldKind::InternalCalc; };
    if (std::all_of(fieldDefs.begin(), fieldDefs.end(), stored)) {
        defs = fieldDefs;
    } else {
        for (const auto& d : fieldDefs)
            if (stored(d))
                defs.append(d);
    }
    // Column i describes defs[i], and later code indexes both lists alike, so fields that are not
    // stored must be filtered out before this point.
    cols.resize(defs.size());
    for (int i = 0; i < defs.size(); ++i) {
        const TFieldDef& d = std::as_const(defs)[i]; // a shared list stays shared
        cols[i].type = d.type;
        cols[i].size = d.size;
        cols[i].scale = d.scale;
    }
}

// The child definitions are filtered once per column and kept there, in mutable members because
// the method is const. The list then holds stored kinds only, so the constructor takes its sharing
// branch and the tables of a thousand master rows use one list between them.
std::unique_ptr<Table> Table::newDetail(size_t col) const
{
    const Column& c = cols[col];
    if (!c.detailDefsMade) {
        for (const auto& d : defs[int(col)].childDefs)
            if (d.kind == FieldKind::Data || d.kind == FieldKind::InternalCalc)
                c.detailDefs.append(d);
        c.detailDefsMade = true;
    }
    return std::make_unique<Table>(c.detailDefs);
}

// Slots keep their numbers, so the order, the original map and the text offsets mean the same in
// the copy. The constructor gives the copy an id of its own, so it can be told from its source
// although the version is equal. The cached detailDefs are not carried over; newDetail makes them
// again when asked.
std::unique_ptr<Table> Table::clone() const
{
    auto t = std::make_unique<Table>(defs);
    t->status = status;
    t->order = order;
    t->original = original;
    t->version = version;
    t->nslots = nslots;
    t->changes = changes;
    t->next = next;
    for (size_t i = 0; i < cols.size(); ++i) {
        const Column& a = cols[i];
        Column& b = t->cols[i];
        b.v = a.v;
        b.nulls = a.nulls;
        b.arena = a.arena;
        b.blobs = a.blobs;
        if (a.type == FieldType::DataSet) {
            b.nested.resize(a.nested.size());
            for (size_t s = 0; s < a.nested.size(); ++s)
                if (a.nested[s])
                    b.nested[s] = a.nested[s]->clone();
        }
    }
    return t;
}

// Adds one null cell to each column and returns the new slot's number. The slot is not entered in
// order, and changes and version stay as they were; that is left to the caller.
uint32_t Table::newSlot(uint8_t st)
{
    const uint32_t s = nslots++;
    status.push_back(st);
    for (auto& c : cols) {
        c.v.push_back(0);
        // Slot 64 opens bitmap word 1, pushed with all its bits set; slot 70 then finds that word
        // in place and sets bit 6 of it.
        if ((s & 63) == 0)
            c.nulls.push_back(~quint64(0));
        else
            c.setNull(s, true);
        if (c.type == FieldType::Blob)
            c.blobs.emplace_back();
        if (c.type == FieldType::DataSet)
            c.nested.emplace_back();
    }
    return s;
}

void Table::reserve(uint32_t n)
{
    status.reserve(n);
    for (auto& c : cols)
        c.reserve(n);
}

// Both slots must exist already. A text cell copies only its offset and length, so two slots then
// point at the same arena range, which works because setText appends and never overwrites. Details
// are cloned, since a shared table would let an edit in one slot show in the other. The status is
// not copied.
void Table::copyRow(uint32_t from, uint32_t to)
{
    for (auto& c : cols) {
        c.v[to] = c.v[from];
        c.setNull(to, c.isNull(from));
        if (c.type == FieldType::Blob)
            c.blobs[to] = c.blobs[from];
        if (c.type == FieldType::DataSet) {
            if (c.nested[from])
                c.nested[to] = c.nested[from]->clone();
            else
                c.nested[to].reset();
        }
    }
}

// The text a cleared cell pointed to stays in the arena, where another slot may still refer to it.
void Table::clearRow(uint32_t s)
{
    for (size_t i = 0; i < cols.size(); ++i) {
        Column& c = cols[i];
        c.v[s] = 0;
        c.setNull(s, true);
        if (c.type == FieldType::Blob)
            c.blobs[s].clear();
        if (c.type == FieldType::DataSet)
            c.nested[s].reset(); // no details yet: made when a detail set first reads them
    }
}

// The slot is examined whatever its status, and details whose table has not been made yet count as
// unchanged.
bool Table::hasDetailChanges(uint32_t s) const
{
    for (const auto& c : cols)
        if (c.type == FieldType::DataSet && s < c.nested.size() && c.nested[s] && c.nested[s]->changeCountDeep() > 0)
            return true;
    return false;
}

int Table::changeCountDeep() const
{
    int n = changes;
    bool anyNested = false;
    for (const auto& c : cols)
        anyNested |= (c.type == FieldType::DataSet);
    // Without nested columns the rows have nothing to add, so the scan over the slots is skipped;
    // the recursion ends here for the innermost tables.
    if (!anyNested)
        return n;
    for (uint32_t s = 0; s < nslots; ++s) {
        const uint8_t st = status[s];
        // Original and scratch slots can hold cloned details, so counting them could count one
        // change twice. rsDeleted is the last status let through: the details of deleted rows are
        // still counted.
        if (st > rsDeleted)
            continue;
        for (const auto& c : cols)
            if (c.type == FieldType::DataSet && c.nested[s])
                n += c.nested[s]->changeCountDeep();
    }
    return n;
}

// The result indexes defs and cols, which hold stored fields only, not the dataset's full field
// list. The first match wins, and -1 means there is none.
int Table::colIndex(const QString& name) const
{
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Capacity is counted rather than size, so room left over from growing shows in the total. The
// parent adds sizeof(Table) for each detail table; the struct of the table asked is not included.
size_t Table::memoryBytes() const
{
    size_t n = status.capacity() + order.capacity() * 4 + size_t(original.size()) * 16;
    for (const auto& c : cols) {
        n += c.v.capacity() * 8 + c.nulls.capacity() * 8 + c.arena.capacity() * 2;
        n += c.blobs.capacity() * sizeof(QByteArray);
        for (const auto& b : c.blobs)
            n += size_t(b.capacity());
        n += c.nested.capacity() * sizeof(void*);
        for (const auto& t : c.nested)
            if (t)
                n += sizeof(Table) + t->memoryBytes();
    }
    return n;
}

void Table::shrink()
{
    // Shrinking reallocates and moves the elements, so it is done only when the slack exceeds an
    // eighth of the size plus 64: 800 elements are trimmed once the capacity is above 964.
    // Trimming the arena invalidates any QStringView obtained from text() before.
    auto fit = [](auto& v) {
        if (v.capacity() > v.size() + v.size() / 8 + 64)
            v.shrink_to_fit();
    };
    fit(status);
    fit(order);
    for (auto& c : cols) {
        fit(c.v);
        fit(c.nulls);
        fit(c.arena);
        fit(c.blobs);
        fit(c.nested);
    }
}

qint64 pow10i(int n)
{
    // BCD scales are at most 18 (packets and definitions are checked on reading)
    if (n > Decimal::kMaxScale)
        n = Decimal::kMaxScale;
    // A zero or negative n skips the loop and gives 1. 10^18 still fits a qint64 and 10^19 does
    // not, hence the cap above.
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Works on the digits of the magnitude, without floating point. 1250 at scale 2 splits into "12"
// and "50", giving 12.50, or 12.5 when trimmed. At scale 0 the digits are returned untouched, so
// trimZeros does not turn 100 into 1.
QString bcdToString(qint64 m, int scale, QChar point, bool trimZeros)
{
    const bool neg = m < 0;
    // Negating the smallest qint64 would overflow. Adding 1 first, negating, and adding the 1 back
    // as unsigned gives its magnitude.
    quint64 u = neg ? quint64(-(m + 1)) + 1 : quint64(m);
    QString digits = QString::number(u);
    if (scale > 0) {
        // For -5 at scale 2 there is one digit, so 2 - 1 + 1 = 2 zeros go in front; "005" splits
        // into "0" and "05", and the result is -0.05.
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        QString ip = digits.left(digits.size() - scale);
        QString fp = digits.right(scale);
        if (trimZeros) {
            int e = fp.size();
            while (e > 0 && fp[e - 1] == QLatin1Char('0'))
                --e;
            fp.truncate(e);
        }
        digits = fp.isEmpty() ? ip : ip + point + fp;
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

// A null cell gives an invalid QVariant, which setCell turns back into null. DataSet is answered
// first because its content lies in nested, not in the cell.
QVariant cellValue(const Column& c, uint32_t s)
{
    if (c.type == FieldType::DataSet)
        return QVariant();
    if (c.isNull(s))
        return QVariant();
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QVariant(int(c.i64(s)));
    case FieldType::Float:
        return QVariant(c.f64(s));
    case FieldType::BCD:
        return Decimal(c.i64(s), c.scale).toVariant();
    case FieldType::Boolean:
        return QVariant(c.v[s] != 0);
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return QVariant(c.text(s).toString());
    case FieldType::Blob:
        return QVariant(c.blobs[s]);
    case FieldType::Date:
        return QVariant(QDate::fromJulianDay(c.i64(s)));
    case FieldType::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(c.i64(s))));
    case FieldType::DateTime:
        return QVariant(cellToDateTime(c.i64(s)));
    default:
        return QVariant();
    }
}

void setCell(Column& c, uint32_t s, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        c.setNull(s, true);
        c.v[s] = 0;
        if (c.type == FieldType::Blob)
            c.blobs[s].clear();
        return;
    }
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        c.setI64(s, v.toLongLong());
        break;
    case FieldType::Float:
        c.setF64(s, v.toDouble());
        break;
    case FieldType::BCD: {
        // convertForField has checked the field's precision; rounding to the
        // column's scale is half away from zero, like typed text
        Decimal d;
        // The throw comes before setI64, so a value that cannot be converted leaves the cell as it
        // was.
        if (!Decimal::fromVariant(v, d))
            throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
        // At scale 2, 2.345 is stored as 235 and -2.345 as -235; the scale itself is kept only in
        // the column.
        c.setI64(s, d.rescaled(c.scale, RoundingMode::HalfAwayFromZero).mantissa());
        break;
    }
    case FieldType::Boolean:
        // Writing v directly does not clear the null bit, as setI64, setF64 and setText do, so the
        // next line has to.
        c.v[s] = v.toBool() ? 1 : 0;
        c.setNull(s, false);
        break;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        c.setText(s, v.toString());
        break;
    case FieldType::Blob:
        c.blobs[s] = v.toByteArray();
        c.setNull(s, false);
        break;
    case FieldType::Date:
        c.setI64(s, v.toDate().toJulianDay());
        break;
    case FieldType::Time:
        c.setI64(s, v.toTime().msecsSinceStartOfDay());
        break;
    case FieldType::DateTime:
        c.setI64(s, dateTimeToCell(v.toDateTime()));
        break;
    default:
        break;
    }
}

bool cellsEqual(const Column& c, uint32_t a, uint32_t b)
{
    const bool na = c.isNull(a), nb = c.isNull(b);
    if (na || nb)
        return na == nb;
    // Equal texts may lie at different arena offsets, so the characters are compared and not the
    // cells.
    if (c.isText())
        return c.text(a) == c.text(b);
    if (c.type == FieldType::Blob)
        return c.blobs[a] == c.blobs[b];
    // Details do not make their master row differ; their changes are counted in their own tables.
    if (c.type == FieldType::DataSet)
        return true;
    return c.v[a] == c.v[b];
}

// ---------------------------------------------------------------------------
// Collation

namespace {
// Primary weights of the characters below 0x250. The default is the code plus 1, which keeps
// weight 0 free for "no character" in collationPrefixKey. Lower case and the listed accented
// letters take the weight of their plain capital: 'A', 'a' and 'Á' all weigh 66.
struct WeightTable {
    uint16_t w[0x250];
    WeightTable()
    {
        for (int i = 0; i < 0x250; ++i)
            w[i] = uint16_t(i + 1);
        for (int i = 'a'; i <= 'z'; ++i)
            w[i] = uint16_t(i - 'a' + 'A' + 1);
        auto set = [&](const char16_t* chars, char base) {
            for (const char16_t* p = chars; *p; ++p)
                w[*p] = uint16_t(base + 1);
        };
        set(u"ÀÁÂÃÄÅàáâãäåĀāĂăĄą", 'A');
        set(u"ÇçĆćĈĉĊċČč", 'C');
        set(u"ÈÉÊËèéêëĒēĔĕĖėĘęĚě", 'E');
        set(u"ÌÍÎÏìíîïĨĩĪīĬĭĮįİ", 'I');
        set(u"Ññ", 'N');
        set(u"ÒÓÔÕÖØòóôõöøŌōŎŏŐő", 'O');
        set(u"ÙÚÛÜùúûüŨũŪūŬŭŮůŰűŲų", 'U');
        set(u"Ýýÿ", 'Y');
    }
};
const WeightTable& weights()
{
    // Built on the first call, and once only even if several threads arrive together, as C++
    // guarantees for local statics.
    static const WeightTable t;
    return t;
}
} // namespace

uint16_t primaryWeight(char16_t c)
{
    if (c < 0x250)
        return weights().w[c];
    // U+0416 becomes 0x8416, while the highest weight in the table is 0x250.
    return uint16_t(c) | 0x8000; // beyond the table: by code, after the letters
}

// The first pair of differing weights decides; if there is none, the shorter text comes first.
// "Ana" and "ána" therefore give 0.
int collatePrimary(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        const uint16_t wa = primaryWeight(pa[i]), wb = primaryWeight(pb[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

// The primary order decides whenever it can. Past that test both texts have the same length, so
// one index serves both in the loop below.
int collate(QStringView a, QStringView b, bool caseInsensitive)
{
    const int p = collatePrimary(a, b);
    if (p != 0)
        return p;
    if (caseInsensitive) {
        // "ana" and "ANA" are equal here, but "Alvaro" and "Álvaro" are still told apart by their
        // accents.
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    // Same letters: lower case before upper case (as the platform's collation did),
    // then by code.
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ca = a[i], cb = b[i];
        if (ca == cb)
            continue;
        const QChar la = ca.toLower(), lb = cb.toLower();
        // Only the case differs at this position: "ana" goes before "Ana".
        if (la == lb)
            return ca.isLower() ? -1 : 1;
        return ca.unicode() < cb.unicode() ? -1 : 1;
    }
    return 0;
}

// Cutting s to the prefix's length leaves only the weights to decide, so "Álvaro" has the prefix
// "alv". An empty prefix matches any text.
bool primaryHasPrefix(QStringView s, QStringView prefix)
{
    if (prefix.size() > s.size())
        return false;
    return collatePrimary(s.left(prefix.size()), prefix) == 0;
}

// The first weight sits in the highest 16 bits, so comparing keys as unsigned numbers compares the
// weights in order. Missing characters count as 0, below any real weight: "ab" gives
// 0x0042004300000000 and sorts before "abc". Equal keys settle nothing, and the full texts must
// then be compared.
quint64 collationPrefixKey(QStringView s)
{
    quint64 k = 0;
    const qsizetype n = std::min<qsizetype>(4, s.size());
    for (qsizetype i = 0; i < 4; ++i) {
        k <<= 16;
        if (i < n)
            k |= primaryWeight(s[i].unicode());
    }
    return k;
}

int compareCells(const Column& c, uint32_t a, uint32_t b, bool ci)
{
    const bool na = c.isNull(a), nb = c.isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (c.type) {
    case FieldType::Float: {
        // The cells hold the bits of the doubles, which would put negative values in the wrong
        // order if compared as integers.
        const double x = c.f64(a), y = c.f64(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return collate(c.text(a), c.text(b), ci);
    case FieldType::Blob: {
        const int r = c.blobs[a].compare(c.blobs[b]);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case FieldType::DataSet:
        return 0;
    default: {
        // Serves integers, booleans, dates and times as they are, and BCD too, because all
        // mantissas of a column share its scale.
        const qint64 x = c.i64(a), y = c.i64(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

} // namespace qv::data::detail
