/*
 * Hashes cells and search keys, and keeps the open-addressing table that leads from a hash to the
 * slots of candidate rows. A row goes through cellHash for each column, is combined in rowHash,
 * folded to 31 bits and placed by its low bits. Removal finds a row by hashing its cells again, so
 * rowLeaving must run before they change and rowBack after, when it also carries the index to the
 * table's new version.
 */
#include "platform/data/locateindex.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace qv::data::detail {

namespace {

// Each step can be undone, so different inputs keep different results. The shifts bring high bits
// down to the low ones, which choose the home place.
inline uint64_t mix64(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

inline QStringView withoutTrailingBlanks(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The text with every code point case-folded, as a case-insensitive comparison
// of Qt folds both sides.
uint64_t foldedHash(QStringView s)
{
    QVarLengthArray<char16_t, 128> buf;
    buf.resize(s.size());
    const char16_t* in = s.utf16();
    const qsizetype n = s.size();
    char16_t* out = buf.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, in[i + 1]));
            // The folded pair goes back into the same two units, so the output keeps the length n.
            out[i] = QChar::highSurrogate(f);
            out[i + 1] = QChar::lowSurrogate(f);
            ++i;
        } else {
            out[i] = QChar::toCaseFolded(c);
        }
    }
    return qHash(QStringView(buf.data(), n), 0);
}

} // namespace

uint64_t textHash(QStringView s, FieldType type, bool caseInsensitive)
{
    if (type == FieldType::FixedChar)
        s = withoutTrailingBlanks(s);
    return caseInsensitive ? foldedHash(s) : uint64_t(qHash(s, 0));
}

uint64_t fixedHash(quint64 cell)
{
    return mix64(cell);
}

uint64_t floatHash(double f)
{
    if (f == 0)
        f = 0; // -0 finds 0
    quint64 bits;
    std::memcpy(&bits, &f, 8);
    return mix64(bits);
}

uint64_t blobHash(const QByteArray& b)
{
    return uint64_t(qHash(b, 0));
}

uint64_t nullHash()
{
    return 0x6A09E667F3BCC909ull;
}

uint64_t cellHash(const Column& c, uint32_t slot, bool caseInsensitive)
{
    // Texts are handled before the null test below, so a null text does not get nullHash.
    if (c.isText())
        return c.isNull(slot) ? textHash(QStringView(), c.type, false)
                              : textHash(c.text(slot), c.type, caseInsensitive);
    if (c.isNull(slot))
        return nullHash();
    if (c.type == FieldType::Float)
        return floatHash(c.f64(slot));
    if (c.type == FieldType::Blob)
        return blobHash(c.blobs[slot]);
    return fixedHash(c.v[slot]);
}

LocateIndex::LocateIndex(std::span<const int> columns, bool caseInsensitive)
    : cols_(columns.begin(), columns.end()), ci_(caseInsensitive)
{
}

uint64_t LocateIndex::rowHash(const Table& t, uint32_t slot) const
{
    uint64_t h = 0;
    for (const int col : cols_)
        h = combineHash(h, cellHash(t.cols[size_t(col)], slot, ci_));
    return h;
}

void LocateIndex::grow(size_t rows)
{
    // A power of two lets mask_ replace a modulo, and twice the rows leaves empty places, which
    // end every probe loop. 8 rows fit in 16 places; 9 need 18 and get 32.
    size_t cap = 16;
    while (cap < rows * 2)
        cap <<= 1;
    if (cap <= entries_.size())
        return;
    std::vector<Entry> old;
    old.swap(entries_);
    entries_.assign(cap, Entry{0, kEmpty});
    mask_ = cap - 1;
    // The marks are made again: the entries of a run that wrapped round the
    // end come back in another order.
    for (const Entry& e : old)
        if (e.slot != kEmpty)
            place(e.hash & kHashBits, e.slot);
}

// Needs an empty place in the table, or the probe would not end; callers grow it first.
void LocateIndex::place(uint32_t h31, uint32_t slot)
{
    size_t i = h31 & mask_;
    for (; entries_[i].slot != kEmpty; i = (i + 1) & mask_)
        if ((entries_[i].hash & kHashBits) == h31)
            entries_[i].hash |= kTwin;
    entries_[i] = Entry{h31, slot};
}

void LocateIndex::insert(uint64_t h, uint32_t slot)
{
    place(fold(h), slot);
    ++count_;
}

void LocateIndex::build(const Table& t)
{
    // With the size at 0, grow assigns a fresh table even when the old capacity would do, and has
    // no old entries to place again.
    entries_.clear();
    count_ = 0;
    grow(std::max<size_t>(t.order.size(), 8));
    for (const uint32_t r : t.order)
        insert(rowHash(t, r), r);
    tableId_ = t.id;
    version_ = t.version;
    wantedAt = 0;
}

// Leaves version_ alone; rowBack sets it once the row is in.
void LocateIndex::add(const Table& t, uint32_t slot)
{
    grow(count_ + 1);
    insert(rowHash(t, slot), slot);
}

void LocateIndex::remove(const Table& t, uint32_t slot)
{
    if (entries_.empty())
        return;
    size_t i = fold(rowHash(t, slot)) & mask_;
    for (;; i = (i + 1) & mask_) {
        if (entries_[i].slot == kEmpty)
            return; // not held
        // Compared by slot, not by hash, because several rows may share a hash.
        if (entries_[i].slot == slot)
            break;
    }
    // backward-shift deletion: later entries of the run move into the gap when
    // their home place is not between the gap and where they are
    size_t gap = i;
    for (size_t j = (i + 1) & mask_; entries_[j].slot != kEmpty; j = (j + 1) & mask_) {
        const size_t home = entries_[j].hash & kHashBits & mask_;
        // The second form serves a run that wraps round the end. With 16 places, gap 14 and j 1, a
        // home of 15 stays put, while a home of 14 moves into the gap, since a search from 14
        // would stop there.
        const bool between = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (!between) {
            entries_[gap] = entries_[j];
            gap = j;
        }
    }
    entries_[gap] = Entry{0, kEmpty};
    --count_;
}

// The order of the columns counts: 1,2 and 2,1 are two indexes. The reference survives reordering
// of the list, which moves only pointers, but not the eviction of its index.
LocateIndex& LocateIndexes::of(std::span<const int> columns, bool caseInsensitive)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const std::vector<int>& c = list[i]->columns();
        if (std::equal(c.begin(), c.end(), columns.begin(), columns.end())
            && list[i]->caseInsensitive() == caseInsensitive) {
            if (i > 0)
                std::rotate(list.begin(), list.begin() + qsizetype(i), list.begin() + qsizetype(i) + 1);
            return *list.front();
        }
    }
    if (list.size() >= kMaxIndexes)
        list.pop_back();
    list.insert(list.begin(), std::make_unique<LocateIndex>(columns, caseInsensitive));
    return *list.front();
}

void LocateIndexes::rowLeaving(const Table& t, uint32_t slot)
{
    // An index skipped here keeps its older version, so rowBack passes it over too.
    for (auto& ix : list)
        if (ix->validFor(t))
            ix->remove(t, slot);
}

void LocateIndexes::rowBack(const Table& t, uint64_t versionBefore, uint32_t slot)
{
    for (auto& ix : list) {
        // validFor would fail here, as the table's version has already moved on; the version from
        // before the change tells which indexes gave up the row.
        if (!ix->builtOn(t) || ix->version() != versionBefore)
            continue;
        if (slot != 0xFFFFFFFFu)
            ix->add(t, slot);
        ix->setVersion(t.version);
    }
}

} // namespace qv::data::detail
