#pragma once
// Hash indexes of the dataset engine's Locate and Lookup (internal to platform/data).
//
// A LocateIndex maps the values of some stored columns of one table to the live
// rows holding them: a linear-probing table of (hash, slot) pairs, at most half
// full. It is built when a search first needs it and belongs to the table version
// it was built at; the cursor's own Post and Delete keep it valid (a row leaves
// before its cells change and comes back after), any other change of the rows
// leaves it stale, and it is built again when searched again.
//
// It finds candidates only: the caller checks every candidate's cells (a hash
// may be shared), so a hash need only be equal where the cells match. Texts hash
// without their trailing blanks (fixed-width texts), folded when the search is
// case-insensitive; a null text hashes as an empty one (a null key finds both).

#include "platform/data/rowstore.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv::data::detail {

// The hash of one column's cell as a search compares it.
uint64_t cellHash(const Column& c, uint32_t slot, bool caseInsensitive);
// The hash of a text key for a text column, and of a fixed-width cell value.
uint64_t textHash(QStringView s, FieldType type, bool caseInsensitive);
uint64_t fixedHash(quint64 cell);
uint64_t floatHash(double f);
uint64_t blobHash(const QByteArray& b);
uint64_t nullHash();
// Folds the hashes of the columns of one key, in order.
inline uint64_t combineHash(uint64_t h, uint64_t x)
{
    return (h ^ x) * 0x9E3779B97F4A7C15ull + (h >> 29);
}

class LocateIndex {
public:
    LocateIndex(std::span<const int> columns, bool caseInsensitive);

    const std::vector<int>& columns() const { return cols_; }
    bool caseInsensitive() const { return ci_; }
    // Built on this table at this version.
    bool validFor(const Table& t) const { return tableId_ == t.id && version_ == t.version; }
    bool builtOn(const Table& t) const { return tableId_ == t.id; }

    void build(const Table& t); // every live row
    uint64_t rowHash(const Table& t, uint32_t slot) const;
    void add(const Table& t, uint32_t slot);
    void remove(const Table& t, uint32_t slot); // by the row's cells as they are now
    void setVersion(uint64_t v) { version_ = v; }
    uint64_t version() const { return version_; }

    // Calls f(slot) for every row whose hash is h; f returns false to stop.
    template <class F> void candidates(uint64_t h, F&& f) const
    {
        if (entries_.empty())
            return;
        const uint32_t h31 = fold(h);
        for (size_t i = h31 & mask_;; i = (i + 1) & mask_) {
            const Entry& e = entries_[i];
            if (e.slot == kEmpty)
                return;
            if ((e.hash & kHashBits) == h31 && (!f(e.slot) || !(e.hash & kTwin)))
                return; // the last row of this hash: the rest of the run holds none
        }
    }

    // A search that found the index stale asks for it to be built again at the
    // next search of the same table version; a lone search after every change scans.
    uint64_t wantedAt = 0;
    size_t memoryBytes() const { return entries_.capacity() * sizeof(Entry); }

private:
    // The entries of one hash share their home place, and a run (home to the
    // first empty place) keeps them in the order they came in: insertion goes
    // to the run's end and the backward shift of a removal moves them in turn.
    // An entry passed by an insertion of its own hash is marked kTwin, so a
    // search stops at the entry of its hash that has no mark, without walking
    // the rest of the run (a removal leaves marks that may be stale: a search
    // then walks on as before).
    struct Entry {
        uint32_t hash; // the row's hash folded to 31 bits (its low bits its home place), and kTwin
        uint32_t slot;
    };
    static uint32_t fold(uint64_t h) { return uint32_t(h ^ (h >> 32)) & kHashBits; }
    static constexpr uint32_t kHashBits = 0x7FFFFFFFu;
    static constexpr uint32_t kTwin = 0x80000000u; // another entry of the same hash follows in the run
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    void place(uint32_t h31, uint32_t slot); // at the end of its run, marking the entries of its hash passed
    void insert(uint64_t h, uint32_t slot);
    void grow(size_t rows);

    std::vector<int> cols_;
    bool ci_;
    uint64_t tableId_ = 0;
    uint64_t version_ = 0;
    std::vector<Entry> entries_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// A cursor's hash indexes (the last few sets of columns searched) and where each
// row of its view is.
struct LocateIndexes {
    std::vector<std::unique_ptr<LocateIndex>> list; // most recently used first
    std::vector<uint32_t> viewPos; // slot -> place in the view (kNoPlace: not in it)
    uint64_t viewPosStamp = 0;
    uint64_t viewPosTable = 0;
    bool viewIsSlots = false; // when the places were taken, every row of the view was at its own slot
    static constexpr uint32_t kNoPlace = 0xFFFFFFFFu;
    static constexpr size_t kMaxIndexes = 4;

    // The index of these columns (made, not built, when absent).
    LocateIndex& of(std::span<const int> columns, bool caseInsensitive);
    // Before a row's cells change or it leaves (this cursor's Post, Delete):
    // indexes valid now forget it.
    void rowLeaving(const Table& t, uint32_t slot);
    // After the change (t touched once since rowLeaving): indexes valid before
    // take the row back (slot kNone: it left) and the table's new version.
    void rowBack(const Table& t, uint64_t versionBefore, uint32_t slot);
};

} // namespace qv::data::detail
