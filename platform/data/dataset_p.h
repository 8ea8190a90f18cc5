#pragma once
// Internals of the dataset engine shared by its translation units.

#include "platform/data/dataset.h"
#include "platform/data/locateindex.h"
#include "platform/data/rowstore.h"

#include <QSet>

#include <cstring>
#include <limits>

namespace qv::data {

struct TField::Impl {
    TClientDataSet* ds = nullptr;
    int index = 0;
    TFieldDef def;
    int col = -1; // column of the table (stored fields); -1 otherwise
    int calc = -1; // place in the calculated-values buffer (calculated, lookup)
    bool readOnly = false;
    bool visible = true;
    int displayWidth = 0;
    TClientDataSet* nested = nullptr; // detail dataset of a DataSet field
    bool ownsNested = false;
};

struct TDataSource::Impl {
    TClientDataSet* dataSet = nullptr;
    bool enabled = true;
};

namespace detail {
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// A row's bookmark: its slot in the table.
inline TBookmark bookmarkOfRow(uint32_t row)
{
    TBookmark b(4, Qt::Uninitialized);
    std::memcpy(b.data(), &row, 4);
    return b;
}

struct SortKey {
    int col; // column in the table; -1 for a non-stored field
    int field; // field index
    bool desc;
    bool ci;
};

// Filter evaluation bound to one dataset's fields (filter.cpp).
class RowPredicate {
public:
    virtual ~RowPredicate() = default;
    virtual bool matches(uint32_t row) = 0;
    // Writes the rows of in[0..n) that pass to out (which may be in); returns how many.
    virtual size_t filterRows(const uint32_t* in, size_t n, uint32_t* out)
    {
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = in[i];
            if (matches(r))
                out[k++] = r;
        }
        return k;
    }
};
} // namespace detail

struct TClientDataSet::Impl {
    TClientDataSet* q = nullptr;
    TFieldDefs defs;
    std::vector<std::unique_ptr<TField>> fields;

    std::shared_ptr<detail::Table> own; // rows of a top-level dataset (shared by clones)
    detail::Table* table = nullptr; // the rows this cursor walks (own, or a master row's details)
    std::vector<uint32_t> view; // visible rows, in order
    int pos = -1; // index into view
    bool bof = true, eof = true;
    uint64_t viewVersion = 0;
    detail::Table* viewTable = nullptr;

    bool active = false;
    DataSetState state = DataSetState::Inactive;
    uint32_t scratch = detail::kNone; // edit buffer slot in table
    detail::Table* scratchTable = nullptr;
    uint32_t editRow = detail::kNone; // row being edited (Edit) ; kNone for Insert
    int insertBefore = -1; // Insert: view index the new row goes before (-1: append)
    bool modified = false;
    uint32_t calcRow = detail::kNone; // row whose calculated values are in calcValues
    uint64_t calcVersion = 0;
    std::vector<QVariant> calcValues;
    bool internalCalc = false; // has internalCalc fields, which OnCalcFields may fill in the row
    uint32_t readOverride = detail::kNone; // row read by the item model without scrolling
    int inCalc = 0;

    QString providerName;
    IAppServer* server = nullptr;
    TParams params;

    QString filterText;
    bool filtered = false;
    FilterOptions filterOptions = foNone;
    std::shared_ptr<detail::RowPredicate> filter;

    QString indexFieldNames;
    QString indexName;
    QVector<TIndexDef> indexDefs;
    std::vector<detail::SortKey> keys;
    detail::LocateIndexes locate; // hash indexes of Locate and Lookup
    uint64_t fieldsStamp = 0; // changes whenever the fields are made again
    QString locateNames; // the fields the last search named, and those fields
    std::vector<TField*> locateFields;
    uint64_t locateFieldsStamp = ~uint64_t(0);

    std::vector<std::unique_ptr<TAggregate>> aggregates;
    bool aggregatesActive = false;
    uint64_t aggVersion = 0;
    uint64_t viewStamp = 1; // changes whenever the view changes
    detail::Table* aggTable = nullptr;
    uint64_t aggTableVersion = 0;

    TField* dataSetField = nullptr; // master's nested field (detail datasets)
    std::vector<TClientDataSet*> details; // nested details of this master
    TDataSource* masterSource = nullptr;
    QMetaObject::Connection masterConn;

    QVector<TDataSource*> sources;
    int disableCount = 0;
    bool pendingLayout = false;
    bool pendingData = false;
    DataSetState disabledState = DataSetState::Inactive;

    int fieldCol(size_t i) const { return fields[i]->d->col; }
    static const TField::Impl& fieldImpl(const TField* f) { return *f->d; }
    // --- helpers (dataset.cpp)
    uint32_t currentRow() const; // row under the cursor (kNone when empty)
    uint32_t readSlot() const; // slot the fields read (edit buffer, calc row, override, cursor)
    detail::Table* readTable() const;
    void checkActive() const;
    void checkEditing(const TField* f) const;
    void buildFields();
    void syncView(); // rebuilds the view when the rows changed under it
    bool viewReadsInternalCalc() const; // the order or the filter reads an internalCalc field
    void rebuildView(uint32_t keepRow);
    void setPosToRow(uint32_t row);
    void computeCalc(uint32_t row);
    void ensureCalc();
    void invalidateCalc() { calcRow = detail::kNone; }
    void dataEvent(TField* field); // data sources: current row or a field changed
    void stateEvent();
    void layoutEvent();
    // After the cursor moved: the details follow, the data sources are told
    // (a cursor with neither, as most searches' are, only forgets its
    // calculated values; with controls disabled the change is kept for later).
    void scrolled()
    {
        invalidateCalc();
        if (!details.empty())
            rebindDetails();
        if (disableCount > 0 || !sources.isEmpty())
            dataEvent(nullptr);
    }
    void doEvent(const Event& e)
    {
        if (e)
            e(q);
    }
    void rebindDetails();
    void attachTable(detail::Table* t, uint32_t keepRow);
    detail::Table* masterDetailTable() const;
    int storedIndexOf(const QString& name) const;
    QVector<TFieldDef> storedDefs() const;
    void postDetails();
    void cancelDetails();
    void masterEdit();
    void keepPosition(int posBefore, size_t viewBefore);
    bool passesFilter(uint32_t row);
    int compareRows(uint32_t a, uint32_t b) const;
    void placeInView(uint32_t row, int hintPos);
    void resetState();
    bool applyKeys(
        const QString& fieldNames, const QString& descFields, const QString& ciFields, bool allDesc, bool allCi);
    void recomputeAggregates();
    QVariant aggregateValue(const TAggregate* a);
    TClientDataSet* topMaster();
    void releaseScratch();
    void notifyDetailsClosed();
    void setCurrentByBookmark(uint32_t slot);
    void loadPacket(const QByteArray& packet); // structure and rows from a JSON packet
    bool MasterFieldsEmpty() const;
    bool deepModified() const;
    void detachDetails();
    void applyOrder();
    void refreshRow(uint32_t row); // the row's values as the provider has them now (AS_RowRequest)
    void syncDetailDefs(); // a detail's fields from its nested field                           // the index (names or
                           // definition) against the current fields
    detail::Table* detachedFrom = nullptr; // the rows a detached detail was on, and its row there
    uint32_t detachedRow = detail::kNone; // before the rows under the details are replaced or freed // this edit or a
                                          // detail's pending edit changed something
    QVector<TFieldDef> pendingDefs;

    // --- packet fetching (dataset.cpp)
    QByteArray nextPacket; // where the provider's next packet begins (JSON text); empty: every row fetched
    QByteArray loadedNext; // the "next" of the packet loadPacket read
    bool fetchingPacket = false;
    QSet<QByteArray> fetchedKeys; // key values of the rows held, to keep a row sent again once
    uint64_t fetchedKeysVersion = 0; // table version the keys were gathered at
    bool canFetch() const;
    DetailPackets detailPackets() const; // the nested details' rows per packet, for the master's requests
    // Fetches count rows (-1: every row left) into the rows; notify: updates the
    // view and tells the data sources. Returns the rows added.
    int fetchRows(int count, bool notify);
    void fetchAll() { fetchRows(-1, true); }
    void fetchUntil(size_t viewRows); // until the view holds viewRows rows or nothing is left
    bool needsEveryRow() const; // the view orders or picks among every row
    static QByteArray rowKey(const detail::Table& t, uint32_t slot, const std::vector<int>& keyCols);
    // Reads a fetched packet's rows after those t holds, dropping a row whose key t
    // holds already; next becomes the packet's "next". keysCurrent: fetchedKeys holds
    // t's keys. Returns the rows added.
    size_t appendFetched(detail::Table& t, const QByteArray& packet, QByteArray& next, bool keysCurrent);
    // The nested details' rows left on the provider, for every master row held
    // (a whole copy of the data: Data(), XMLData(), a clone).
    void fetchDetailsLeft();
    bool dropMissingDefs = false; // SetData: defined fields the packet lacks go away              // definitions the
                                  // next packet is merged into
};

namespace detail {
std::shared_ptr<RowPredicate> compileFilter(TClientDataSet::Impl* d, const QString& text); // raises
QVariant computeAggregate(TClientDataSet::Impl* d, const QString& expression); // over the view
// Text given to a field is cut to Size (String) or padded with blanks (FixedChar).
QString fitText(const TFieldDef& def, const QString& s);
// Conversions of the engine (formatting.cpp).
QVariant convertForField(const TFieldDef& def, const QVariant& v, const QString& fieldName);
// The name a message gives a dataset.
inline QString dsName(const TClientDataSet* q)
{
    return q->objectName().isEmpty() ? QStringLiteral("Conjunto de dados") : q->objectName();
}
} // namespace detail

} // namespace qv::data
