// The dataset: search, filters, indexes, aggregates, change log, apply, refresh,
// data packets, copies and clones.
#include "platform/data/dataset_p.h"
#include "platform/data/jsonpacket.h"

#include <QFile>
#include <QJsonDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <span>

namespace qv::data {

using namespace detail;

namespace {

// Trims each name and drops the blank ones, so "ID; ;NAME " gives ID and NAME, and a blank text
// gives an empty list.
QStringList splitNames(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// A key value prepared for comparing with the cells of one column.
struct KeyValue {
    // Each member set by its own initializer: made value-initialized, a
    // KeyValue of the compiler's own constructor was zeroed whole first (136
    // bytes by `rep stos`, a fifth of a search's time), then initialized.
    KeyValue() { }
    // Stays -1 for a field without a stored column, such as a calculated one: the search then
    // reads such a field through Value() instead of the cells.
    int col = -1;
    const TField* field = nullptr;
    bool isNull = true;
    bool text = false;
    QStringView s; // the text: in the value searched for, or in ownText
    QString ownText; // a value converted to text
    // Holds the same 64-bit form as Column::v, so a match is one integer comparison.
    quint64 cell = 0; // fixed-width columns: the cell the value would have
    double f = 0;
    QByteArray blob;
    QVariant converted; // the value in the field's type
};

// The key of field f for the value v, made in place in k (a fresh KeyValue): a
// search is a fraction of a microsecond, and moving a KeyValue with its text,
// bytes and QVariant into the list of keys cost a quarter of it.
void makeKey(TClientDataSet::Impl* d, const TField* f, const QVariant& v, KeyValue& k)
{
    k.field = f;
    k.col = d->fieldCol(size_t(f->Index()));
    // A null value leaves isNull at its initial true. The field and column are set before this
    // return because a null key is still compared with cells.
    if (v.isNull() || !v.isValid())
        return;
    k.isNull = false;
    // a text for a text field, a whole number for an integer one: the value as it is
    const FieldType type = f->DataType();
    if (v.typeId() == QMetaType::QString
        && (type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo)) {
        k.text = true;
        // A view into the caller's QString, without a copy: the key must not be used after v is
        // gone.
        k.s = *static_cast<const QString*>(v.constData()); // v outlives the search
        return;
    }
    if (v.typeId() == QMetaType::Int && type == FieldType::Integer) {
        // The sign is extended to 64 bits, so -1 becomes a cell with every bit set, and cellVsKey
        // reads it back as -1 through qint64.
        k.cell = quint64(qint64(v.toInt()));
        if (k.col < 0)
            k.converted = v; // what a calculated field's value is compared with
        return;
    }
    // The general way: the value is converted by a definition made from the field, so a key given
    // in another type (a text for a number, say) is compared in the field's own type.
    TFieldDef def;
    def.name = f->FieldName();
    def.type = f->DataType();
    def.size = 0; // keys are not cut
    def.scale = f->Scale();
    const QVariant cv = convertForField(def, v, f->FieldName());
    k.converted = cv;
    switch (def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        k.text = true;
        k.ownText = cv.toString();
        k.s = k.ownText; // its characters stay where they are when k is moved
        break;
    case FieldType::Float:
        k.f = cv.toDouble();
        break;
    case FieldType::Blob:
        k.blob = cv.toByteArray();
        break;
    default: {
        // A column of one row is filled by setCell, the same function that writes server values
        // into the table, so the key gets its bits from the same encoding, scale included.
        Column tmp;
        tmp.type = def.type;
        tmp.scale = def.scale;
        tmp.resize(1);
        setCell(tmp, 0, cv);
        k.cell = tmp.v[0];
        break;
    }
    }
}

// Drops trailing spaces for FixedChar and leaves other types as they are: "AB  " and "AB" are the
// same fixed text but two different String values.
inline QStringView stripFixed(QStringView s, FieldType t)
{
    if (t != FieldType::FixedChar)
        return s;
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The exact test of one stored cell against one key; the hash and sorted searches use it to
// confirm their candidates. The order of the tests matters: nulls are settled first, since the
// comparisons below read the cell's value.
bool cellMatches(const Column& c, uint32_t row, const KeyValue& k, LocateOptions opt)
{
    const bool nullCell = c.isNull(row);
    // A null key also accepts an empty text. The reverse does not hold: an empty text as key is
    // not null, so the test below rejects a null cell for it.
    if (k.isNull)
        return nullCell || (c.isText() && c.text(row).isEmpty());
    if (nullCell)
        return false;
    if (k.text) {
        const QStringView cell = stripFixed(c.text(row), c.type);
        const QStringView key = stripFixed(k.s, c.type);
        const Qt::CaseSensitivity cs = (opt & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (opt & loPartialKey)
            return cell.startsWith(key, cs);
        // Without loCaseInsensitive the characters must be equal one by one; no collation is used
        // here, unlike in cellVsKey.
        return cs == Qt::CaseSensitive ? cell == key : cell.compare(key, cs) == 0;
    }
    if (c.type == FieldType::Float)
        return c.f64(row) == k.f;
    if (c.type == FieldType::Blob)
        return c.blobs[row] == k.blob;
    return c.v[row] == k.cell;
}

// Order of a cell against a key under the primary collation (texts) or the values.
int cellVsKey(const Column& c, uint32_t row, const KeyValue& k, LocateOptions opt)
{
    const bool nullCell = c.isNull(row);
    if (k.isNull)
        return nullCell ? 0 : 1;
    if (nullCell)
        return -1;
    if (k.text) {
        QStringView cell = stripFixed(c.text(row), c.type);
        const QStringView key = stripFixed(k.s, c.type);
        // For a partial key the cell is cut to the key's length, so with key "Sa" the cell
        // "Santos" is compared as "Sa" and gives 0, keeping the rows with that prefix in one run.
        if (opt & loPartialKey)
            cell = cell.left(key.size());
        return collatePrimary(cell, key);
    }
    if (c.type == FieldType::Float) {
        const double x = c.f64(row);
        return x < k.f ? -1 : (x > k.f ? 1 : 0);
    }
    if (c.type == FieldType::Blob)
        return 0;
    // Cells are kept unsigned but ordered as signed numbers; compared unsigned, -1 would come
    // after 5.
    const qint64 x = qint64(c.v[row]), y = qint64(k.cell);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Tables of fewer rows are scanned: an index would not pay for itself.
constexpr size_t kIndexedRows = 48;

// The place in the view of each row, when the view changed since it was taken.
void syncViewPlaces(TClientDataSet::Impl* d)
{
    // Fills viewPos, the inverse of the view: from a slot to its place. A view of slots {2, 0, 1}
    // gives viewPos[2] = 0, viewPos[0] = 1, viewPos[1] = 2.
    LocateIndexes& li = d->locate;
    // The slot count is checked along with the stamp and the table: callers index viewPos by slot,
    // so it must cover each slot of the table.
    if (li.viewPosStamp == d->viewStamp && li.viewPosTable == d->table->id && li.viewPos.size() == d->table->nslots)
        return;
    // Slots outside the view, such as filtered rows, keep kNoPlace.
    li.viewPos.assign(d->table->nslots, LocateIndexes::kNoPlace);
    bool atSlots = true;
    for (size_t i = 0; i < d->view.size(); ++i) {
        li.viewPos[d->view[i]] = uint32_t(i);
        atSlots = atSlots && d->view[i] == i;
    }
    // True when place and slot are equal for the whole view, which lets viewPlace try the slot
    // itself first.
    li.viewIsSlots = atSlots;
    li.viewPosStamp = d->viewStamp;
    li.viewPosTable = d->table->id;
}

// The place in the view of one row (-1: not in it), by the places taken or,
// when they are not those of this view, taken again. A view whose every row was
// at its own slot when the places were taken (the rows as loaded, in their
// natural order) is asked at the slot first, without the places.
Q_NEVER_INLINE int viewPlaceTaken(TClientDataSet::Impl* d, uint32_t slot)
{
    syncViewPlaces(d);
    // The slot must be below nslots; after syncViewPlaces the list has exactly that many entries.
    const uint32_t p = d->locate.viewPos[slot];
    return p == LocateIndexes::kNoPlace ? -1 : int(p);
}

inline int viewPlace(TClientDataSet::Impl* d, uint32_t slot)
{
    // Finds the place without comparing stamps: a remembered place is accepted once the view
    // itself shows the slot there. When neither guess holds, viewPlaceTaken checks the stamps and
    // rebuilds the places if needed.
    const LocateIndexes& li = d->locate;
    const std::vector<uint32_t>& view = d->view;
    if (li.viewIsSlots && slot < view.size() && view[slot] == slot)
        return int(slot); // a slot is in a view once: right whatever changed
    if (slot < li.viewPos.size()) {
        const uint32_t p = li.viewPos[slot];
        if (p < view.size() && view[p] == slot)
            return int(p); // still right whatever changed
    }
    return viewPlaceTaken(d, slot);
}

// A matching row's place in the view kept in `at` when it comes first so far.
inline void keepFirstPlace(TClientDataSet::Impl* d, uint32_t slot, int& at)
{
    // Candidates of a hash index need not come in view order, so the smallest place is kept:
    // places 7, 3 and 5 leave at = 3. A slot outside the view gives -1 and is passed over.
    const int p = viewPlace(d, slot);
    if (p >= 0 && (at < 0 || p < at))
        at = p;
}

// Search through a hash index of the key's columns. Returns false when the
// index is not used (small table, a field it cannot hash, a stale index searched
// once since the rows changed: scanning that once is cheaper than building).
template <class Keys, class Match>
bool hashSearch(TClientDataSet::Impl* d, const Keys& keys, LocateOptions opt, Match& rowMatches, int& at)
{
    // Tells two answers apart: false means the index was not used and the caller must search
    // another way; true with at = -1 means the index was searched and no row of the view matches.
    // Each key must have a stored column (col >= 0), which searchKeys checks before the call.
    const Table& t = *d->table;
    if (t.order.size() < kIndexedRows)
        return false;
    QVarLengthArray<int, 4> cols;
    bool anyText = false;
    for (const KeyValue& k : keys) {
        const TFieldDef& def = t.defs[k.col];
        if (def.kind != FieldKind::Data || def.type == FieldType::DataSet || def.type == FieldType::Aggregate)
            return false;
        cols.push_back(k.col);
        anyText = anyText || t.cols[size_t(k.col)].isText();
    }
    // The option is dropped when no key column is text, so a search on numbers uses the same index
    // with or without loCaseInsensitive.
    const bool ci = anyText && (opt & loCaseInsensitive);
    LocateIndex& ix = d->locate.of(std::span<const int>(cols.data(), size_t(cols.size())), ci);
    if (!ix.validFor(t)) {
        // A stale index is rebuilt at the second search on the same table version. The first one
        // notes the version in wantedAt and leaves the work to a scan, so alternating edits and
        // searches do not rebuild the index each time. An index not yet built on this table skips
        // this and is built at once.
        if (ix.builtOn(t) && ix.wantedAt != t.version) {
            ix.wantedAt = t.version;
            return false;
        }
        ix.build(t);
    }
    // The hashes are combined in key order starting from 0; textKeySearch starts from the same 0
    // so that both reach the same entries.
    uint64_t h = 0;
    for (const KeyValue& k : keys) {
        const Column& c = t.cols[size_t(k.col)];
        // A null text key is hashed as an empty text, since cellMatches accepts an empty text for
        // it; other null keys use nullHash. The remaining branches pick the hash by the member of
        // the key that makeKey filled for that type.
        uint64_t x;
        if (c.isText())
            x = textHash(k.isNull ? QStringView() : k.s, c.type, ci);
        else if (k.isNull)
            x = nullHash();
        else if (c.type == FieldType::Float)
            x = floatHash(k.f);
        else if (c.type == FieldType::Blob)
            x = blobHash(k.blob);
        else
            x = fixedHash(k.cell);
        h = combineHash(h, x);
    }
    at = -1;
    // Different values may share a hash, so each candidate is checked against the real cells. The
    // callback returns true even after a match, because a later candidate may stand earlier in the
    // view.
    ix.candidates(h, [&](uint32_t slot) {
        if (rowMatches(slot))
            keepFirstPlace(d, slot, at);
        return true;
    });
    return true;
}

// The value's text when it holds a QString (read in place, without the calls
// that ask a QVariant its type): null otherwise.
inline const QString* heldText(const QVariant& v)
{
    // The pointer returned points into v and is good only as long as v is neither changed nor
    // destroyed.
    const QVariant::Private& p = v.data_ptr();
    return p.typeId() == QMetaType::QString ? static_cast<const QString*>(p.storage()) : nullptr;
}

// The search of one stored text field for a text, whole, through its hash
// index when the index is valid: what hashSearch does for one key, without the
// list of keys it is made from. False when it does not apply (the general way
// then decides, the index's rebuilding included).
inline bool textKeySearch(TClientDataSet::Impl* d, const TField* f, const QVariant& v, LocateOptions opt, int& at)
{
    // As in hashSearch, true with at = -1 is a final "not found", while false means nothing was
    // decided and searchKeys must run.
    const QString* text = heldText(v);
    if (!text)
        return false;
    const auto& fi = TClientDataSet::Impl::fieldImpl(f);
    const FieldType type = fi.def.type;
    if (type != FieldType::String && type != FieldType::FixedChar && type != FieldType::Memo)
        return false;
    const int col = fi.col;
    const Table& t = *d->table;
    // The same limit as hashSearch: in a small table the scan is left to searchKeys.
    if (col < 0 || t.order.size() < kIndexedRows)
        return false;
    const TFieldDef& def = t.defs[col];
    const Column& c = t.cols[size_t(col)];
    if (def.kind != FieldKind::Data || !c.isText())
        return false;
    const bool ci = opt & loCaseInsensitive;
    // The index searched last, as a rule: taken without asking the list.
    const LocateIndex* front = d->locate.list.empty() ? nullptr : d->locate.list.front().get();
    // The front index is taken only when it covers exactly this one column with the same case
    // rule; any other index would hold hashes that do not correspond to this key.
    const LocateIndex& ix
        = front && front->columns().size() == 1 && front->columns()[0] == col && front->caseInsensitive() == ci
        ? *front
        : d->locate.of(std::span<const int>(&col, 1), ci);
    // A stale index is left alone here, and wantedAt too: hashSearch keeps the count of searches
    // that decides on rebuilding.
    if (!ix.validFor(t))
        return false;
    const QStringView s = *text; // the value outlives the search
    const QStringView key = stripFixed(s, c.type);
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    at = -1;
    // One key combined with 0 gives the same hash as the loop in hashSearch does for a list of one
    // key.
    ix.candidates(combineHash(0, textHash(s, c.type, ci)), [&](uint32_t slot) {
        // A null cell does not equal a text, not even an empty one, which is the rule cellMatches
        // applies to a key that is not null.
        if (c.isNull(slot))
            return true;
        const QStringView cell = stripFixed(c.text(slot), c.type);
        if (ci ? cell.compare(key, cs) == 0 : cell == key)
            keepFirstPlace(d, slot, at);
        return true;
    });
    return true;
}

// The fields a search names (those of the last search when it named the same);
// raises on an unknown name.
inline const std::vector<TField*>& namedFields(TClientDataSet* q, TClientDataSet::Impl* d, const QString& keyFields)
{
    // Compares the shared character data first, so a caller passing the same QString again avoids
    // comparing the characters. The list returned belongs to d and is replaced by the next search
    // naming other fields.
    const bool sameNames = d->locateNames.size() == keyFields.size()
        && (d->locateNames.constData() == keyFields.constData() || d->locateNames == keyFields);
    // The stamp is part of the test because the remembered TField pointers are of use only for the
    // set of fields they were taken from.
    if (d->locateFieldsStamp != d->fieldsStamp || !sameNames) {
        // Collected aside: if FieldByName raises on a later name, the remembered list, names and
        // stamp still belong together.
        std::vector<TField*> named;
        for (const QString& n : splitNames(keyFields))
            named.push_back(q->FieldByName(n)); // raises on an unknown name
        d->locateFields = std::move(named);
        d->locateNames = keyFields;
        d->locateFieldsStamp = d->fieldsStamp;
    }
    return d->locateFields;
}

// The keys made of the values, then the hash index, the sorted index or a scan.
Q_NEVER_INLINE int searchKeys(TClientDataSet* q, TClientDataSet::Impl* d, const std::vector<TField*>& fields,
    const QVariant& keyValues, LocateOptions opt)
{
    // Owns the values when the key is a list; `values` below points into it, so it must live,
    // unchanged, until the keys are made.
    QVariantList list;
    QVarLengthArray<const QVariant*, 4> values;
    if (keyValues.typeId() == QMetaType::QVariantList)
        list = keyValues.toList();
    if (fields.size() == 1) {
        // For one field both a bare value and a list of one value are accepted. Several fields
        // need a list with exactly one value for each field: "A;B" with one value raises.
        values.append(list.size() == 1 ? &list[0] : &keyValues);
    } else {
        if (list.size() != qsizetype(fields.size()))
            throw EDatabaseError(
                QStringLiteral("%1: número de valores diferente do número de campos da busca").arg(dsName(q)));
        for (const QVariant& v : std::as_const(list))
            values.append(&v);
    }
    QVarLengthArray<KeyValue, 4> keys;
    bool allStored = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The key is built in its place in the array, field by field in the order named; that
        // order must be that of the values.
        makeKey(d, fields[i], *values[qsizetype(i)], keys.emplace_back());
        if (keys.back().col < 0)
            allStored = false;
    }
    const std::vector<uint32_t>& view = d->view;
    // True when the row satisfies all the keys. Stored fields are compared cell by cell; a field
    // without a column has its value computed for the row.
    auto rowMatches = [&](uint32_t r) {
        for (const auto& k : keys) {
            if (k.col >= 0) {
                if (!cellMatches(d->table->cols[size_t(k.col)], r, k, opt))
                    return false;
            } else {
                // readOverride makes Value() read row r instead of the current one. It is put back
                // on the exception path as well, otherwise later reads of the dataset would go on
                // coming from row r.
                const uint32_t saved = d->readOverride;
                d->readOverride = r;
                QVariant v;
                try {
                    v = k.field->Value();
                } catch (...) {
                    d->readOverride = saved;
                    throw;
                }
                d->readOverride = saved;
                if (k.isNull) {
                    if (!v.isNull())
                        return false;
                    // Null against null is a match for this key; the other keys still have to be
                    // checked.
                    continue;
                }
                if (v.isNull())
                    return false;
                if (k.text) {
                    const Qt::CaseSensitivity cs = (opt & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                    const QString s = v.toString();
                    if ((opt & loPartialKey) ? !s.startsWith(k.s, cs) : s.compare(k.s, cs) != 0)
                        return false;
                } else if (v != k.converted) {
                    return false;
                }
            }
        }
        return true;
    };
    // A hash tells only whether whole values are equal, so a partial key cannot use it, and a
    // field without a column has no cells to index.
    if (!(opt & loPartialKey) && allStored) {
        int at = -1;
        if (hashSearch(d, keys, opt, rowMatches, at))
            return at;
    }
    // An index whose first field is the first key field: binary search for the
    // range of candidates, then check them in order.
    if (allStored && !d->keys.empty() && d->keys[0].col == keys[0].col && d->keys[0].col >= 0) {
        // The view is sorted by this column first, so the rows level with the first key stand
        // together. Later key fields play no part in finding that run; rowMatches checks them.
        const Column& c = d->table->cols[size_t(keys[0].col)];
        const bool desc = d->keys[0].desc;
        const KeyValue& k0 = keys[0];
        // Finds the first row not before the key. In a descending order the sign turns: for 9, 7,
        // 7, 3 and key 7, the 9 compares greater and is passed, so lo is the first 7.
        auto lo = std::partition_point(view.begin(), view.end(), [&](uint32_t r) {
            const int x = cellVsKey(c, r, k0, opt);
            return desc ? x > 0 : x < 0;
        });
        // Walks the run from its start, so the first row accepted is also the first in the view.
        // rowMatches is needed since texts level in the primary collation may still differ, in
        // case for instance.
        for (auto it = lo; it != view.end(); ++it) {
            if (cellVsKey(c, *it, k0, opt) != 0)
                break;
            if (rowMatches(*it))
                return int(it - view.begin());
        }
        return -1;
    }
    // The last resort, used for fields without a column, partial keys without a suitable order,
    // and small tables: rows are tried in view order and the first match ends it.
    for (size_t i = 0; i < view.size(); ++i)
        if (rowMatches(view[i]))
            return int(i);
    return -1;
}

} // namespace

// Finds the first row of the view matching the keys; -1 when there is none.
static int findRow(
    TClientDataSet* q, TClientDataSet::Impl* d, const QString& keyFields, const QVariant& keyValues, LocateOptions opt)
{
    if (!d->active)
        d->checkActive(); // raises
    // The result is a place in the view, so the view must first be brought up to the table's
    // present version.
    if (d->table && (d->viewTable != d->table || d->viewVersion != d->table->version))
        d->syncView();
    const std::vector<TField*>& fields = namedFields(q, d, keyFields); // read only while the keys are made
    if (fields.empty())
        return -1;
    // The short way for the commonest key, one whole text. When it returns false nothing has been
    // decided, and the general search starts from the beginning.
    if (fields.size() == 1 && !(opt & loPartialKey)) {
        int at = -1;
        if (textKeySearch(d, fields[0], keyValues, opt, at))
            return at;
    }
    return searchKeys(q, d, fields, keyValues, opt);
}

bool TClientDataSet::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    d->checkActive();
    // The edit is closed before searching because posting may change or move rows, and a place
    // found earlier would then point at another row.
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        CheckBrowseMode(); // the pending edit posted (or cancelled when nothing changed)
    int at = findRow(this, d.get(), keyFields, keyValues, options);
    // The remaining packets are fetched only after a miss among the rows already here; a hit saves
    // the request.
    if (at < 0 && FetchOnDemand && d->canFetch()) {
        d->fetchAll(); // the row may be among those not fetched yet
        at = findRow(this, d.get(), keyFields, keyValues, options);
    }
    if (at < 0)
        return false;
    // The events start once a row is known: a search that fails leaves the cursor where it was and
    // fires no scroll event here.
    d->doEvent(BeforeScroll);
    d->pos = at;
    // Both flags are cleared even when the row found is the first or the last of the view.
    d->bof = d->eof = false;
    d->scrolled();
    d->doEvent(AfterScroll);
    return true;
}

QVariant TClientDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    // Unlike Locate, no pending edit is posted and pos is not moved; the row found is read through
    // readOverride.
    int at = findRow(this, d.get(), keyFields, keyValues, loNone);
    if (at < 0 && FetchOnDemand && d->canFetch()) {
        d->fetchAll();
        at = findRow(this, d.get(), keyFields, keyValues, loNone);
    }
    if (at < 0)
        return QVariant();
    const uint32_t saved = d->readOverride;
    const DataSetState st = d->state;
    d->readOverride = d->view[size_t(at)];
    // Fields are read as in browsing while the result is gathered; the saved state returns on both
    // ways out, so an edit in progress goes on afterwards.
    if (st == DataSetState::Edit || st == DataSetState::Insert || st == DataSetState::CalcFields)
        d->state = DataSetState::Browse;
    QVariant out;
    try {
        const QStringList names = splitNames(resultFields);
        // One result name gives the bare value; several give a list in the order named, and no
        // name at all gives an empty list.
        if (names.size() == 1) {
            out = FieldByName(names[0])->Value();
        } else {
            QVariantList l;
            for (const QString& n : names)
                l << FieldByName(n)->Value();
            out = l;
        }
    } catch (...) {
        d->readOverride = saved;
        d->state = st;
        d->invalidateCalc();
        throw;
    }
    d->readOverride = saved;
    d->state = st;
    // Calculated values worked out while readOverride pointed at the row found must not be taken
    // for those of the current row.
    d->invalidateCalc();
    return out;
}

// --- filter

QString TClientDataSet::Filter() const
{
    return d->filterText;
}

void TClientDataSet::SetFilter(const QString& expression)
{
    // The same text still goes on when filtering is on but no compiled predicate exists, so that
    // setting it again can compile it.
    if (expression == d->filterText && (d->filter || !d->filtered))
        return;
    std::shared_ptr<RowPredicate> p;
    // Compiled before any member changes: an expression that raises leaves the former text and
    // predicate in force. Without fields there is nothing to compile against, so the text is kept
    // and the predicate stays null.
    if (!expression.trimmed().isEmpty() && !d->fields.empty())
        p = compileFilter(d.get(), expression);
    d->filterText = expression;
    d->filter = p;
    if (d->active && d->filtered) {
        CheckBrowseMode();
        d->rebuildView(kNone);
        d->layoutEvent();
        d->scrolled();
        d->doEvent(AfterScroll);
    }
}

bool TClientDataSet::Filtered() const
{
    return d->filtered;
}

FilterOptions TClientDataSet::GetFilterOptions() const
{
    return d->filterOptions;
}

void TClientDataSet::SetFilterOptions(FilterOptions options)
{
    if (d->filterOptions == options)
        return;
    d->filterOptions = options;
    // The predicate was compiled under the former options, so it is dropped; the filter text
    // remains.
    d->filter.reset();
    if (d->active && d->filtered) {
        CheckBrowseMode();
        d->rebuildView(kNone);
        d->layoutEvent();
        d->scrolled();
        d->doEvent(AfterScroll);
    }
}

void TClientDataSet::SetFiltered(bool on)
{
    if (d->filtered == on)
        return;
    if (d->active)
        CheckBrowseMode();
    d->filtered = on;
    // Covers a text set before the fields existed, which SetFilter stored without compiling.
    if (on && !d->filter && !d->filterText.trimmed().isEmpty() && !d->fields.empty()) {
        try {
            d->filter = compileFilter(d.get(), d->filterText);
        } catch (...) {
            // The flag goes back to off so that a failed compilation does not leave the dataset
            // marked as filtered without a predicate.
            d->filtered = false;
            throw;
        }
    }
    if (d->active) {
        d->rebuildView(kNone);
        d->layoutEvent();
        d->scrolled();
        d->doEvent(AfterScroll);
    }
}

// --- ordering

bool TClientDataSet::Impl::applyKeys(
    const QString& fieldNames, const QString& descFields, const QString& ciFields, bool allDesc, bool allCi)
{
    // The keys are collected aside and replace the current ones after all names are resolved, so
    // an unknown or unusable field raises with the present order intact.
    std::vector<SortKey> k;
    const QStringList desc = splitNames(descFields), ci = splitNames(ciFields);
    for (const QString& n : splitNames(fieldNames)) {
        TField* f = q->FieldByName(n);
        const int col = fieldCol(size_t(f->Index()));
        // Sorting reads the cells of a column: a field without one cannot take part, nor can a
        // nested dataset.
        if (col < 0 || f->DataType() == FieldType::DataSet)
            throw EDatabaseError(QStringLiteral("%1: o campo '%2' não pode ser usado em um índice").arg(dsName(q), n));
        SortKey s;
        s.col = col;
        s.field = f->Index();
        // Names are compared ignoring case: fields "A;B" with descending fields "b" sort A
        // ascending and B descending.
        s.desc = allDesc || desc.contains(n, Qt::CaseInsensitive);
        s.ci = allCi || ci.contains(n, Qt::CaseInsensitive);
        k.push_back(s);
    }
    keys = std::move(k);
    return true;
}

void TClientDataSet::Impl::applyOrder()
{
    // Turns the stored index settings into sort keys. Field names take precedence over an index
    // name; with neither, or with DEFAULT_ORDER, the keys stay empty and the rows keep their
    // natural order.
    keys.clear();
    // an index set before the fields existed (or naming fields a packet no longer
    // has) orders nothing until it can
    try {
        if (!indexFieldNames.trimmed().isEmpty()) {
            applyKeys(indexFieldNames, QString(), QString(), false, false);
        } else if (!indexName.isEmpty()
            && indexName.compare(QLatin1String("DEFAULT_ORDER"), Qt::CaseInsensitive) != 0) {
            for (const auto& x : indexDefs) {
                if (x.name.compare(indexName, Qt::CaseInsensitive) != 0)
                    continue;
                // ixDescending covers all the fields only when no descending fields are listed;
                // with fields "A;B" and descending fields "B", A stays ascending despite the
                // option. The case option follows the same rule.
                const bool allDesc = (x.options & ixDescending) && x.descFields.trimmed().isEmpty();
                const bool allCi = (x.options & ixCaseInsensitive) && x.caseInsFields.trimmed().isEmpty();
                applyKeys(x.fields, x.descFields, x.caseInsFields, allDesc, allCi);
            }
        }
    } catch (const EDatabaseError&) {
        keys.clear();
    }
}

QString TClientDataSet::IndexFieldNames() const
{
    return d->indexFieldNames;
}

void TClientDataSet::SetIndexFieldNames(const QString& fields)
{
    if (d->active)
        CheckBrowseMode();
    // On a closed dataset without fields the names cannot be resolved yet, so they are just
    // stored, and applyOrder can resolve them later.
    if (d->active || !d->fields.empty()) {
        if (fields.trimmed().isEmpty())
            d->keys.clear();
        else
            d->applyKeys(fields, QString(), QString(), false, false);
    }
    // Stored after applyKeys has accepted the names. The two index settings exclude each other, so
    // setting one clears the other.
    d->indexFieldNames = fields;
    d->indexName.clear();
    if (d->active) {
        // The current row is passed on to the rebuild, since sorting changes places but not slots;
        // the filter setters pass kNone instead.
        d->rebuildView(d->currentRow());
        d->layoutEvent();
        d->scrolled();
    }
}

QString TClientDataSet::IndexName() const
{
    return d->indexName;
}

void TClientDataSet::SetIndexName(const QString& name)
{
    if (d->active)
        CheckBrowseMode();
    if (name.isEmpty() || name.compare(QLatin1String("DEFAULT_ORDER"), Qt::CaseInsensitive) == 0) {
        d->keys.clear();
    } else {
        // An unknown index raises even on a closed dataset, before the stored name is changed; the
        // keys themselves wait until there are fields.
        const TIndexDef* def = nullptr;
        for (const auto& x : d->indexDefs)
            if (x.name.compare(name, Qt::CaseInsensitive) == 0)
                def = &x;
        if (!def)
            throw EDatabaseError(QStringLiteral("%1: índice '%2' não encontrado").arg(dsName(this), name));
        const bool allDesc = (def->options & ixDescending) && def->descFields.trimmed().isEmpty();
        const bool allCi = (def->options & ixCaseInsensitive) && def->caseInsFields.trimmed().isEmpty();
        if (d->active || !d->fields.empty())
            d->applyKeys(def->fields, def->descFields, def->caseInsFields, allDesc, allCi);
    }
    d->indexName = name;
    d->indexFieldNames.clear();
    if (d->active) {
        d->rebuildView(d->currentRow());
        d->layoutEvent();
        d->scrolled();
    }
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, IndexOptions options,
    const QString& descFields, const QString& caseInsFields)
{
    // Names are checked only once fields exist, and a name is accepted if it is either a field or
    // a field definition.
    for (const QString& n : splitNames(fields))
        if (!d->fields.empty() && !FindField(n) && d->defs.IndexOf(n) < 0)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(dsName(this), n));
    TIndexDef def{name, fields, options, descFields, caseInsFields};
    for (auto& x : d->indexDefs)
        if (x.name.compare(name, Qt::CaseInsensitive) == 0) {
            // An existing name, compared without case, has its definition replaced in place, so
            // names stay unique in the list. Keys already in use are not rebuilt here.
            x = def;
            return;
        }
    d->indexDefs.append(def);
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    for (int i = 0; i < d->indexDefs.size(); ++i)
        if (d->indexDefs[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            d->indexDefs.removeAt(i);
            // Deleting the index in use returns the dataset to its natural order, which rebuilds
            // the view when it is open.
            if (d->indexName.compare(name, Qt::CaseInsensitive) == 0)
                SetIndexName(QString());
            return;
        }
    throw EDatabaseError(QStringLiteral("%1: índice '%2' não encontrado").arg(dsName(this), name));
}

QVector<TIndexDef> TClientDataSet::IndexDefs() const
{
    return d->indexDefs;
}

// --- aggregates

TAggregate& TClientDataSet::AddAggregate(const QString& name, const QString& expression)
{
    // Adding a name that exists changes the expression of the same object, so references handed
    // out earlier remain good. Growing the list keeps them good too, since it holds pointers and
    // the aggregates themselves do not move.
    if (TAggregate* a = FindAggregate(name)) {
        a->Expression = expression;
        d->aggVersion = 0;
        return *a;
    }
    auto a = std::make_unique<TAggregate>();
    a->AggregateName = name;
    a->Expression = expression;
    a->dataSet_ = this;
    d->aggregates.push_back(std::move(a));
    // Marks the values as out of date; they are computed when aggregateValue is next asked.
    d->aggVersion = 0;
    return *d->aggregates.back();
}

TAggregate* TClientDataSet::FindAggregate(const QString& name)
{
    for (auto& a : d->aggregates)
        if (a->AggregateName.compare(name, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

QVector<TAggregate*> TClientDataSet::Aggregates()
{
    QVector<TAggregate*> out;
    for (auto& a : d->aggregates)
        out << a.get();
    return out;
}

bool TClientDataSet::AggregatesActive() const
{
    return d->aggregatesActive;
}
void TClientDataSet::SetAggregatesActive(bool on)
{
    d->aggregatesActive = on;
    d->aggVersion = 0;
}

void TClientDataSet::Impl::recomputeAggregates()
{
    for (auto& a : aggregates) {
        if (!active || a->Expression.trimmed().isEmpty() || !table) {
            a->value_ = QVariant();
            continue;
        }
        a->value_ = computeAggregate(this, a->Expression);
        // Over no rows only an expression starting with COUNT keeps its result; a SUM gives null
        // rather than 0.
        if (view.empty() && !a->Expression.trimmed().startsWith(QLatin1String("COUNT"), Qt::CaseInsensitive))
            a->value_ = QVariant();
    }
    // Records the view and table the values were computed for. The table's version is recorded by
    // aggregateValue, the caller.
    aggVersion = viewStamp;
    aggTable = table;
}

QVariant TClientDataSet::Impl::aggregateValue(const TAggregate* a)
{
    if (aggregatesActive && q->FetchOnDemand && canFetch())
        fetchAll(); // an aggregate is over every row
    // Must come before the stamps are compared: a pending rebuild of the view may change
    // viewStamp.
    syncView();
    if (!active || !aggregatesActive || !a->Active)
        return QVariant();
    // All aggregates are computed together when any of the three marks differs. The table's
    // version is needed besides the view's stamp because a cell can change while the view stays
    // the same.
    if (aggVersion != viewStamp || aggTable != table || (table && aggTableVersion != table->version)) {
        recomputeAggregates();
        aggTableVersion = table ? table->version : 0;
    }
    return a->value_;
}

// --- change log

int TClientDataSet::ChangeCount() const
{
    if (!d->active || !d->table)
        return 0;
    return d->table->changeCountDeep();
}

UpdateStatus TClientDataSet::GetUpdateStatus() const
{
    // The status is that of the row itself; changes in its nested rows do not show here, while
    // writeDeltaRows does look at them.
    const uint32_t r = d->currentRow();
    if (r == kNone)
        return UpdateStatus::Unmodified;
    switch (d->table->status[r]) {
    case rsModified:
        return UpdateStatus::Modified;
    case rsInserted:
        return UpdateStatus::Inserted;
    case rsDeleted:
        return UpdateStatus::Deleted;
    default:
        return UpdateStatus::Unmodified;
    }
}

namespace {
void freeOriginal(Table& t, uint32_t s)
{
    // `original` maps the slot of a changed row to a second slot holding its earlier values.
    // Dropping the entry must also free that second slot, or it would stay occupied with nothing
    // pointing to it.
    auto it = t.original.find(s);
    if (it == t.original.end())
        return;
    t.status[it.value()] = rsFree;
    t.original.erase(it);
}

void restoreOriginal(Table& t, uint32_t s)
{
    auto it = t.original.find(s);
    // Without a kept copy there is nothing to put back, as for a row deleted without having been
    // modified before.
    if (it == t.original.end())
        return;
    const uint32_t o = it.value();
    for (auto& c : t.cols) {
        // Nested tables are not restored from the copy: they hold their own change logs, which
        // cancelAll undoes separately.
        if (c.type == FieldType::DataSet)
            continue;
        c.v[s] = c.v[o];
        c.setNull(s, c.isNull(o));
        if (c.type == FieldType::Blob)
            c.blobs[s] = c.blobs[o];
    }
    freeOriginal(t, s);
}

void reinsertInOrder(Table& t, uint32_t s)
{
    // The natural order is by slot: with order {0, 1, 4}, slot 3 goes before the 4, giving {0, 1,
    // 3, 4}. When no higher slot exists it goes to the end.
    auto it = std::find_if(t.order.begin(), t.order.end(), [&](uint32_t x) { return x > s; });
    t.order.insert(it, s);
}

// Undoes the change of one row; returns true when the row had one.
bool revertRow(Table& t, uint32_t s)
{
    // Each case that undoes something lowers t.changes by one, keeping the count level with the
    // statuses. The caller must call touch() afterwards; it is not done here.
    switch (t.status[s]) {
    case rsModified:
        restoreOriginal(t, s);
        t.status[s] = rsUnmodified;
        --t.changes;
        return true;
    case rsInserted:
        // An inserted row had no earlier state, so it leaves the order, its slot becomes free and
        // its nested tables are released.
        t.order.erase(std::remove(t.order.begin(), t.order.end(), s), t.order.end());
        t.status[s] = rsFree;
        for (auto& c : t.cols)
            if (c.type == FieldType::DataSet)
                c.nested[s].reset();
        --t.changes;
        return true;
    case rsDeleted:
        restoreOriginal(t, s);
        t.status[s] = rsUnmodified;
        // A deleted row is absent from the order while it is pending, so restoring its values
        // alone would not bring it back.
        reinsertInOrder(t, s);
        --t.changes;
        return true;
    default:
        return false;
    }
}

void cancelAll(Table& t)
{
    // Goes by slots and not by t.order, because deleted rows are missing from the order. Slots
    // with no change are left as they are by revertRow.
    for (uint32_t s = 0; s < t.nslots; ++s)
        revertRow(t, s);
    // Runs after the rows are reverted, so the order now includes the restored rows and excludes
    // the inserted ones, whose nested tables are gone.
    for (uint32_t s : t.order)
        for (auto& c : t.cols)
            if (c.type == FieldType::DataSet && c.nested[s])
                cancelAll(*c.nested[s]);
    t.changes = 0;
    t.touch();
}

void acceptRow(Table& t, uint32_t s)
{
    // The opposite of revertRow: the present values become the base and the kept copy is freed.
    // The order needs no change, since a deleted row is already out of it.
    switch (t.status[s]) {
    case rsModified:
        freeOriginal(t, s);
        t.status[s] = rsUnmodified;
        --t.changes;
        break;
    case rsInserted:
        t.status[s] = rsUnmodified;
        --t.changes;
        break;
    case rsDeleted:
        freeOriginal(t, s);
        t.status[s] = rsFree;
        for (auto& c : t.cols)
            if (c.type == FieldType::DataSet)
                c.nested[s].reset();
        --t.changes;
        break;
    default:
        break;
    }
}

void mergeAll(Table& t)
{
    // By slots, as in cancelAll, so that pending deletions are also settled; the loop below then
    // descends into the nested tables of the rows left.
    for (uint32_t s = 0; s < t.nslots; ++s)
        acceptRow(t, s);
    for (uint32_t s : t.order)
        for (auto& c : t.cols)
            if (c.type == FieldType::DataSet && c.nested[s])
                mergeAll(*c.nested[s]);
    t.changes = 0;
    t.touch();
}
} // namespace

void TClientDataSet::CancelUpdates()
{
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        Cancel();
    // Open details are detached first because reverting an inserted row releases its nested
    // tables.
    d->detachDetails();
    cancelAll(*d->table);
    d->rebuildView(d->currentRow());
    d->layoutEvent();
    d->scrolled();
}

void TClientDataSet::RevertRecord()
{
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        Cancel();
    const uint32_t r = d->currentRow();
    if (r == kNone)
        return;
    d->detachDetails();
    if (!revertRow(*d->table, r)) {
        // Nothing was changed, so the details detached above are bound again and no rebuild is
        // needed.
        d->rebindDetails();
        return;
    }
    d->table->touch();
    d->rebuildView(r);
    d->layoutEvent();
    d->scrolled();
}

void TClientDataSet::MergeChangeLog()
{
    d->checkActive();
    // Posts a pending edit first, so that it is merged along with the others.
    CheckBrowseMode();
    mergeAll(*d->table);
    d->rebuildView(d->currentRow());
    d->layoutEvent();
}

// --- delta and apply

namespace {

// Ties a row of the delta to its slot: the row with id n is refs[n - 1]. The status is the one
// sent, kept because accepting or reverting changes the one in the table. The table is not owned.
struct DeltaRef {
    Table* table;
    uint32_t slot;
    uint8_t status;
};

void writeValuesObject(QByteArray& out, const Table& t, uint32_t s, bool onlySent, bool skipNull,
    const Table* diffAgainst, uint32_t diffSlot)
{
    // Writes one JSON object of field names and values. The filters work together: onlySent keeps
    // fields flagged pfInUpdate, skipNull leaves out nulls, and diffAgainst leaves out fields
    // equal to those of another slot.
    out.append('{');
    bool first = true;
    for (int i = 0; i < t.defs.size(); ++i) {
        const TFieldDef& def = t.defs[i];
        const Column& c = t.cols[size_t(i)];
        if (def.type == FieldType::DataSet || def.kind != FieldKind::Data)
            continue;
        if (onlySent && !(def.providerFlags & pfInUpdate))
            continue;
        if (skipNull && c.isNull(s))
            continue;
        if (diffAgainst) {
            const Column& o = diffAgainst->cols[size_t(i)];
            // Two nulls count as equal and a null differs from any value, so the cells are
            // compared only when neither is null.
            const bool na = c.isNull(s), nb = o.isNull(diffSlot);
            bool same;
            if (na || nb)
                same = na == nb;
            else if (c.isText())
                same = c.text(s) == o.text(diffSlot);
            else if (c.type == FieldType::Blob)
                same = c.blobs[s] == o.blobs[diffSlot];
            else
                same = c.v[s] == o.v[diffSlot];
            if (same)
                continue;
        }
        // The comma depends on what was written and not on i, since any field before this one may
        // have been skipped.
        if (!first)
            out.append(',');
        first = false;
        writeJsonString(out, def.name);
        out.append(':');
        writeCell(out, c, s, def);
    }
    out.append('}');
}

void writeDeltaRows(QByteArray& out, Table& t, std::vector<DeltaRef>& refs)
{
    out.append('[');
    bool first = true;
    // By slots, so that deleted rows, which are not in the order, are sent too.
    for (uint32_t s = 0; s < t.nslots; ++s) {
        const uint8_t st = t.status[s];
        // Statuses above rsDeleted do not stand for rows to send; the test also keeps st within
        // the four entries of `names`, which must follow the order of the status values.
        if (st > rsDeleted)
            continue;
        const bool details = st != rsDeleted ? t.hasDetailChanges(s) : t.hasDetailChanges(s);
        // An unmodified row is still written when its details changed, since they are nested
        // inside it.
        if (st == rsUnmodified && !details)
            continue;
        if (!first)
            out.append(',');
        first = false;
        // Added before the details are written, so ids start at 1 and run depth first: a master 1
        // with two changed details 2 and 3 is followed by master 4.
        refs.push_back({&t, s, st});
        out.append("{\"id\":");
        out.append(QByteArray::number(qulonglong(refs.size())));
        out.append(",\"status\":");
        static const char* const names[] = {"\"unmodified\"", "\"modified\"", "\"inserted\"", "\"deleted\""};
        out.append(names[st]);
        auto orig = t.original.constFind(s);
        // The slot with the earlier values, or the row's own slot when no copy was kept and its
        // values are unchanged.
        const uint32_t os = orig != t.original.constEnd() ? orig.value() : s;
        // The original goes out with all its stored fields, nulls and fields without pfInUpdate
        // included.
        if (st != rsInserted) {
            out.append(",\"original\":");
            writeValuesObject(out, t, os, false, false, nullptr, 0);
        }
        if (st == rsInserted) {
            out.append(",\"values\":");
            // For an insert, null fields are left out.
            writeValuesObject(out, t, s, true, true, nullptr, 0);
        } else if (st == rsModified) {
            out.append(",\"values\":");
            // For a modification, the changed fields alone are sent. Nulls are not skipped here,
            // otherwise clearing a field would go unnoticed.
            writeValuesObject(out, t, s, true, false, &t, os);
        }
        if (details) {
            out.append(",\"details\":{");
            bool firstD = true;
            for (int i = 0; i < t.defs.size(); ++i) {
                Column& c = t.cols[size_t(i)];
                // Nested tables without changes at any depth are left out of the details object.
                if (c.type != FieldType::DataSet || !c.nested[s] || c.nested[s]->changeCountDeep() == 0)
                    continue;
                if (!firstD)
                    out.append(',');
                firstD = false;
                writeJsonString(out, t.defs[i].name);
                out.append(':');
                writeDeltaRows(out, *c.nested[s], refs);
            }
            out.append('}');
        }
        out.append('}');
    }
    out.append(']');
}

QByteArray buildDelta(Table& t, std::vector<DeltaRef>& refs)
{
    QByteArray out;
    out.append("{\"metadata\":");
    // The metadata describes data fields alone, the same kind that writeValuesObject writes.
    std::vector<int> cols;
    for (int i = 0; i < t.defs.size(); ++i)
        if (t.defs[i].kind == FieldKind::Data)
            cols.push_back(i);
    out.append(writeMetadata(t.defs, cols));
    out.append(",\"rows\":");
    writeDeltaRows(out, t, refs);
    out.append('}');
    return out;
}

void writeServerValues(Table& t, uint32_t s, const QJsonObject& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Names the table does not have are ignored, and nested datasets are not written from
        // here.
        const int c = t.colIndex(it.key());
        if (c < 0 || t.defs[c].type == FieldType::DataSet)
            continue;
        const TFieldDef& def = t.defs[c];
        QVariant v = valueFromJson(def.type, it.value());
        if (v.typeId() == QMetaType::QString)
            v = fitText(def, v.toString());
        // Writes the cell directly, with no entry in the change log; the caller accepts the row
        // right afterwards.
        setCell(t.cols[size_t(c)], s, v);
    }
}

} // namespace

QByteArray TClientDataSet::Delta() const
{
    if (!d->active || !d->table)
        return QByteArray();
    std::vector<DeltaRef> refs;
    return buildDelta(*d->table, refs);
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    // The delta of the outermost master contains the changes of its details, so a detail passes
    // the whole job up.
    if (d->dataSetField)
        return d->topMaster()->ApplyUpdates(maxErrors);
    d->checkActive();
    CheckBrowseMode();
    d->doEvent(BeforeApplyUpdates);
    // With nothing to send the server is not called, but both events still fire as a pair.
    if (ChangeCount() == 0) {
        d->doEvent(AfterApplyUpdates);
        return 0;
    }
    if (!d->server || d->providerName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: sem provedor para gravar as alterações").arg(dsName(this)));
    std::vector<DeltaRef> refs;
    // refs must be kept until the answer is handled: the ids in the answer lead back to rows
    // through it.
    const QByteArray delta = buildDelta(*d->table, refs);
    const QByteArray answer = d->server->AS_ApplyUpdates(d->providerName, delta, maxErrors, d->params);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw EDatabaseError(QStringLiteral("%1: resposta inválida do servidor ao gravar").arg(dsName(this)));
    const QJsonObject res = doc.object();
    // An answer without "committed" counts as committed.
    const bool committed = res.value(QLatin1String("committed")).toBool(true);
    struct RowResult {
        QJsonObject values;
        bool error = false;
        QString message;
        int code = 0;
    };
    QHash<int, RowResult> results;
    for (const auto& x : res.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = x.toObject();
        RowResult r;
        r.values = o.value(QLatin1String("values")).toObject();
        // The presence of the key makes the row refused, even when its message is empty.
        r.error = o.contains(QLatin1String("error"));
        r.message = o.value(QLatin1String("error")).toString();
        r.code = o.value(QLatin1String("errorCode")).toInt();
        results.insert(o.value(QLatin1String("id")).toInt(), r);
    }
    int errors = 0;
    d->detachDetails();
    struct Refused {
        DeltaRef ref;
        RowResult r;
    };
    std::vector<Refused> refused;
    for (size_t i = 0; i < refs.size(); ++i) {
        // Ids are counted from 1 as in writeDeltaRows: refs[0] has id 1. A row the answer does not
        // mention counts as accepted if the whole was committed.
        const int id = int(i) + 1;
        auto it = results.constFind(id);
        if (it != results.constEnd() && it->error) {
            ++errors;
            refused.push_back({refs[i], *it});
            continue;
        }
        // When nothing was committed, the rows without an error stay in the change log and can be
        // sent again.
        if (!committed)
            continue;
        const DeltaRef& ref = refs[i];
        // Values the server returned go in before the row is accepted, so they become part of its
        // new base. A deleted row gets none, as its slot is about to be freed.
        if (it != results.constEnd() && ref.status != rsDeleted)
            writeServerValues(*ref.table, ref.slot, it->values);
        acceptRow(*ref.table, ref.slot);
        ref.table->touch();
    }
    // The server's count may exceed the rows it marked; the larger wins, so 2 marked rows with an
    // errorCount of 5 return 5.
    if (res.contains(QLatin1String("errorCount")))
        errors = std::max(errors, res.value(QLatin1String("errorCount")).toInt());
    bool aborted = false;
    for (auto& x : refused) {
        if (aborted)
            break;
        EReconcileError e(x.r.message, x.r.code);
        // A bookmark refers to a row of this dataset; a refused row in a nested table gets none.
        if (x.ref.table == d->table)
            e.Bookmark = bookmarkOfRow(x.ref.slot);
        const UpdateKind kind = x.ref.status == rsInserted ? UpdateKind::Insert
            : x.ref.status == rsDeleted                    ? UpdateKind::Delete
                                                           : UpdateKind::Modify;
        // Without a handler the row is skipped: it keeps its change and is part of the next delta.
        ReconcileAction action = ReconcileAction::Skip;
        if (OnReconcileError)
            OnReconcileError(this, e, kind, action);
        switch (action) {
        case ReconcileAction::Abort:
            // The break leaves just the switch; the test at the top of the loop then ends it, and
            // the refused rows after this one keep their changes.
            aborted = true;
            break;
        case ReconcileAction::Cancel:
            revertRow(*x.ref.table, x.ref.slot);
            x.ref.table->touch();
            break;
        case ReconcileAction::Refresh:
            // drop the change and take the row as the server has it now
            revertRow(*x.ref.table, x.ref.slot);
            x.ref.table->touch();
            // An inserted row has been removed by revertRow, so there is no row left to fetch;
            // rows of nested tables are reverted without being fetched.
            if (x.ref.table == d->table && x.ref.status != rsInserted) {
                try {
                    d->refreshRow(x.ref.slot);
                } catch (const EDatabaseError&) {
                    // gone from the server: the row stays as it was fetched
                }
            }
            break;
        case ReconcileAction::Merge:
            // The local values are kept and become the base, so the row counts as unchanged
            // although the server refused it.
            acceptRow(*x.ref.table, x.ref.slot);
            x.ref.table->touch();
            break;
        default:
            break;
        }
    }
    d->table->touch();
    d->rebuildView(d->currentRow());
    d->layoutEvent();
    d->scrolled();
    d->doEvent(AfterApplyUpdates);
    return errors;
}

// --- refresh

void TClientDataSet::Refresh()
{
    d->checkActive();
    CheckBrowseMode();
    // A detail has no packet of its own to request: it is rebuilt from the rows its master holds.
    if (d->dataSetField) {
        d->rebuildView(d->currentRow());
        d->layoutEvent();
        d->scrolled();
        return;
    }
    if (ChangeCount() > 0)
        throw EDatabaseError(
            QStringLiteral("%1: grave ou cancele as alterações antes de atualizar os dados").arg(dsName(this)));
    d->doEvent(BeforeRefresh);
    // remember the current row by its key (or its position)
    QStringList keyNames;
    // Taken before loading, because the slots of the old rows mean nothing in the new data.
    QVariantList keyValues;
    for (const auto& f : d->fields)
        if (f->Kind() == FieldKind::Data && (f->GetProviderFlags() & pfInKey)) {
            keyNames << f->FieldName();
            keyValues << f->Value();
        }
    // RecNo serves as the fallback when no key leads back to the row; the number of rows held
    // tells how many to fetch again.
    const int recNo = RecNo();
    const size_t held = d->view.size();
    if (d->server && !d->providerName.isEmpty()) {
        const QByteArray packet
            = d->server->AS_GetRecords(d->providerName, d->params, PacketRecords, d->detailPackets());
        d->pendingDefs = d->defs.items();
        d->loadPacket(packet);
        d->nextPacket = PacketRecords > 0 ? d->loadedNext : QByteArray();
        d->fetchedKeysVersion = 0;
    }
    d->scratch = kNone;
    d->rebuildView(kNone);
    if (FetchOnDemand)
        d->fetchUntil(held); // as many rows as were there, so that the row kept is among them
    int at = -1;
    // A first key that is null cannot identify a row, so the position decides instead.
    if (!keyNames.isEmpty() && !keyValues.isEmpty() && !keyValues[0].isNull()) {
        try {
            // A single key is passed bare and several as a list, the two forms searchKeys accepts.
            at = findRow(this, d.get(), keyNames.join(QLatin1Char(';')),
                keyValues.size() == 1 ? keyValues[0] : QVariant(keyValues), loNone);
        } catch (const EDatabaseError&) {
            at = -1;
        }
    }
    // RecNo counts from 1 and the view from 0: record 8 with 5 rows left gives min(8, 5) - 1 = 4,
    // the last row.
    if (at < 0 && recNo > 0)
        at = std::min(recNo, int(d->view.size())) - 1;
    // An empty view has no position, -1; otherwise the row found, or the first one when neither
    // key nor position gave a place.
    d->pos = d->view.empty() ? -1 : std::max(0, at);
    d->bof = d->pos <= 0;
    d->eof = d->view.empty();
    d->layoutEvent();
    d->scrolled();
    d->doEvent(AfterRefresh);
}

void TClientDataSet::RefreshRecord()
{
    d->checkActive();
    CheckBrowseMode();
    const uint32_t r = d->currentRow();
    if (r == kNone)
        return;
    // A changed row is refused, since fetching it would overwrite values not yet sent.
    if (d->table->status[r] != rsUnmodified)
        throw EDatabaseError(
            QStringLiteral("%1: grave ou cancele as alterações do registro antes de atualizá-lo").arg(dsName(this)));
    d->refreshRow(r);
    d->layoutEvent();
    d->dataEvent(nullptr);
}

void TClientDataSet::Impl::refreshRow(uint32_t r)
{
    // The provider and its parameters belong to the outermost master, also when the row is one of
    // a detail.
    TClientDataSet* top = topMaster();
    IAppServer* srv = top->impl()->server;
    if (!srv || top->impl()->providerName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: sem provedor para atualizar o registro").arg(dsName(q)));
    // key packet: the key fields and one row
    QJsonArray meta, row;
    // Names and values are appended in the same pass, so position i of the row matches position i
    // of the fields: one key of value 7 gives the rows [[7]].
    for (int i = 0; i < table->defs.size(); ++i) {
        const TFieldDef& def = table->defs[i];
        if (!def.isKey() || def.kind != FieldKind::Data)
            continue;
        meta.append(fieldDefToJson(def));
        row.append(valueToJson(def.type, def.scale, cellValue(table->cols[size_t(i)], r)));
    }
    if (meta.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: sem campos chave para atualizar o registro").arg(dsName(q)));
    QJsonObject pk;
    pk.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("fields"), meta}});
    pk.insert(QStringLiteral("rows"), QJsonArray{row});
    const QByteArray answer = srv->AS_RowRequest(
        top->impl()->providerName, QJsonDocument(pk).toJson(QJsonDocument::Compact), top->impl()->params);
    JsonPacketReader reader(answer);
    reader.parseTop();
    // The answer is read into a table of its own with the answer's fields; `ident` maps each field
    // to the column of the same number.
    Table tmp(reader.fields());
    std::vector<int> ident(size_t(reader.fields().size()));
    for (size_t k = 0; k < ident.size(); ++k)
        ident[k] = int(k);
    reader.readRows(tmp, ident);
    // Raises before the row or the details are touched, so a row gone from the server keeps its
    // local values.
    if (tmp.order.empty())
        throw EDatabaseError(QStringLiteral("%1: o registro não existe mais no servidor").arg(dsName(q)));
    const uint32_t src = tmp.order[0];
    detachDetails();
    for (int i = 0; i < tmp.defs.size(); ++i) {
        // Columns are matched by name, so the answer may order its fields differently. Fields it
        // lacks keep their present values, and those unknown here are passed over.
        const int c = table->colIndex(tmp.defs[i].name);
        if (c < 0)
            continue;
        Column& dst = table->cols[size_t(c)];
        Column& from = tmp.cols[size_t(i)];
        if (dst.type == FieldType::DataSet) {
            // The nested table is moved, not copied, out of the temporary one, which is about to
            // be destroyed. Details were detached above because this replaces the table they
            // showed.
            if (from.type == FieldType::DataSet && from.nested[src])
                dst.nested[r] = std::move(from.nested[src]);
            continue;
        }
        setCell(dst, r, convertForField(table->defs[c], cellValue(from, src), tmp.defs[i].name));
    }
    table->touch();
    // touch() changes the version; taking the new one as the view's keeps the view from looking
    // stale. The row therefore stays in its place even if its sort or filter values changed.
    viewVersion = table->version;
    invalidateCalc();
    rebindDetails();
}

// --- data packets

QByteArray TClientDataSet::Data() const
{
    if (FetchOnDemand) {
        d->fetchAll(); // the data is every row, not the packets fetched so far
        d->fetchDetailsLeft();
    }
    if (!d->active || !d->table) {
        // A closed dataset with field definitions still gives a packet, with the structure and no
        // rows.
        if (d->defs.Count() == 0)
            return QByteArray();
        Table empty(d->storedDefs());
        return writePacket(empty, {}, nullptr);
    }
    // The rows go in the table's order, not the view's: filter and index do not affect the packet,
    // and pending deletions are not in it.
    return writePacket(*d->table, d->table->order, nullptr);
}

void TClientDataSet::SetData(const QByteArray& packet)
{
    if (d->dataSetField)
        throw EDatabaseError(QStringLiteral("%1: um conjunto detalhe recebe os dados do mestre").arg(dsName(this)));
    Close();
    d->pendingDefs = d->defs.items();
    // In force during this one load: it is cleared on success and on failure, so that later loads
    // are not affected.
    d->dropMissingDefs = true;
    try {
        d->loadPacket(packet);
    } catch (...) {
        d->dropMissingDefs = false;
        throw;
    }
    d->dropMissingDefs = false;
    Open();
}

#if !__has_include("platform/data/xmlpacket.h")
QString TClientDataSet::XMLData() const
{
    // Compiled only where the XML packet header is absent; SaveToStream in the Xml format and
    // LoadFromStream on a text starting with '<' then end in this error.
    throw EDatabaseError(QStringLiteral("%1: pacotes XML não disponíveis").arg(dsName(this)));
}

void TClientDataSet::SetXMLData(const QString&)
{
    throw EDatabaseError(QStringLiteral("%1: pacotes XML não disponíveis").arg(dsName(this)));
}
#endif

void TClientDataSet::SaveToStream(QByteArray& out, PacketFormat format) const
{
    switch (format) {
    case PacketFormat::Json:
        out = Data();
        break;
    case PacketFormat::Xml:
        out = XMLData().toUtf8();
        break;
    case PacketFormat::Binary:
        throw EDatabaseError(QStringLiteral("%1: formato binário não suportado; use JSON ou XML").arg(dsName(this)));
    }
}

void TClientDataSet::LoadFromStream(const QByteArray& in)
{
    qsizetype i = 0;
    // Three bytes of UTF-8 byte order mark are passed over, then any whitespace; the first
    // character after them decides the format.
    if (in.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < in.size() && (in[i] == ' ' || in[i] == '\n' || in[i] == '\r' || in[i] == '\t'))
        ++i;
    // '{' means JSON and '<' means XML. Anything else, an empty input included, raises at the end.
    if (i < in.size() && in[i] == '{') {
        SetData(in.mid(i));
        return;
    }
    if (i < in.size() && in[i] == '<') {
        SetXMLData(QString::fromUtf8(in.mid(i)));
        return;
    }
    throw EDatabaseError(QStringLiteral("%1: formato de dados desconhecido").arg(dsName(this)));
}

void TClientDataSet::SaveToFile(const QString& fileName, PacketFormat format) const
{
    QByteArray data;
    // The packet is made before the file is opened, because opening truncates it: an error while
    // making the packet leaves an existing file as it was.
    SaveToStream(data, format);
    QFile f(fileName);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw EDatabaseError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, f.errorString()));
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(fileName, f.errorString()));
    LoadFromStream(f.readAll());
}

void TClientDataSet::CopyFrom(TClientDataSet* source, bool withData)
{
    if (!source)
        return;
    Close();
    d->defs.Clear();
    for (const auto& x : source->impl()->defs.items())
        d->defs.Add(x);
    if (withData && source->Active()) {
        // Posts the source's pending edit so that its values are in the packet.
        source->CheckBrowseMode();
        d->pendingDefs = d->defs.items();
        d->loadPacket(source->Data());
        Open();
    } else {
        // Without data, or with a closed source, the result is an open, empty dataset with the
        // same fields.
        CreateDataSet();
    }
}

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings)
{
    if (!source || !source->Active())
        throw EDatabaseError(QStringLiteral("%1: o conjunto de origem do clone está fechado").arg(dsName(this)));
    if (source->impl()->dataSetField)
        throw EDatabaseError(QStringLiteral("%1: não é possível clonar um conjunto detalhe").arg(dsName(this)));
    Close();
    Impl* s = source->impl();
    if (source->FetchOnDemand) {
        // Done before the table is shared, so that the clone starts with all the rows.
        s->fetchAll(); // a clone walks every row; packets are fetched by the source only
        s->fetchDetailsLeft();
    }
    d->defs.Clear();
    for (const auto& x : s->defs.items())
        d->defs.Add(x);
    // The table is shared and not copied: both datasets work on the same rows and change log, each
    // with a view, order and position of its own.
    d->own = s->own;
    d->providerName = s->providerName;
    d->server = s->server;
    // Three cases: with neither flag the source's indexes and filter are taken over; reset clears
    // the settings and wins if both flags are set; keepSettings alone leaves the clone's own.
    if (!reset && !keepSettings) {
        d->indexDefs = s->indexDefs;
        d->indexFieldNames = s->indexFieldNames;
        d->indexName = s->indexName;
        d->filterText = s->filterText;
        d->filtered = s->filtered;
    } else if (reset) {
        d->indexFieldNames.clear();
        d->indexName.clear();
        d->filterText.clear();
        d->filtered = false;
    }
    d->doEvent(BeforeOpen);
    // The table must be set before the fields are built, and active before the index is applied,
    // because SetIndexName rebuilds the view only on an open dataset.
    d->table = d->own.get();
    d->buildFields();
    d->active = true;
    d->state = DataSetState::Browse;
    if (!d->indexFieldNames.isEmpty())
        d->applyKeys(d->indexFieldNames, QString(), QString(), false, false);
    else if (!d->indexName.isEmpty()) {
        // A copy, because SetIndexName takes its argument by reference and assigns to d->indexName
        // itself.
        const QString n = d->indexName;
        SetIndexName(n);
    } else
        d->keys.clear();
    // The source's slot can be passed as it is, since both share one table; the clone starts on
    // the source's row.
    d->rebuildView(s->currentRow());
    for (TDataSource* x : d->sources)
        emit x->activeChanged(true);
    d->stateEvent();
    d->layoutEvent();
    d->doEvent(AfterOpen);
    d->scrolled();
    d->doEvent(AfterScroll);
}

} // namespace qv::data
