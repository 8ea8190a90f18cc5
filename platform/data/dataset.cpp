// The dataset: structure, open and close, cursor, editing, data sources.
#include "platform/data/dataset_p.h"
#include "platform/data/jsonpacket.h"

#include <algorithm>

namespace qv::data {

using namespace detail;

void Abort()
{
    throw EAbort();
}

// An aggregate with no dataset can only give its stored value; otherwise the dataset is asked.
QVariant TAggregate::Value() const
{
    if (!dataSet_)
        return value_;
    return dataSet_->impl()->aggregateValue(this);
}

namespace {
// These are the kinds that own a column in the table. storedDefs, storedIndexOf and buildFields
// all count columns through this test, so their numbering stays equal as long as none of them
// tests kinds in its own way.
bool isStoredKind(FieldKind k)
{
    return k == FieldKind::Data || k == FieldKind::InternalCalc;
}
} // namespace

// ---------------------------------------------------------------------------
// Impl helpers

uint32_t TClientDataSet::Impl::currentRow() const
{
    // The position may be -1 or lie past the end of a view that shrank. Both give kNone, which a
    // caller must test for before using the result as a slot.
    if (!table || pos < 0 || pos >= int(view.size()))
        return kNone;
    return view[size_t(pos)];
}

// Chooses the slot that field reads come from, by precedence: calcRow inside OnCalcFields and
// OnFilterRecord, then the row set by ReadRow, then the scratch copy during an edit, and last the
// row under the cursor. An override set during an edit therefore wins over the scratch copy.
uint32_t TClientDataSet::Impl::readSlot() const
{
    if (!table)
        return kNone;
    if (state == DataSetState::CalcFields || state == DataSetState::Filter)
        return calcRow;
    if (readOverride != kNone)
        return readOverride;
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        return scratch;
    return currentRow();
}

detail::Table* TClientDataSet::Impl::readTable() const
{
    return table;
}

void TClientDataSet::Impl::checkActive() const
{
    if (!active)
        throw EDatabaseError(QStringLiteral("%1: o conjunto de dados está fechado").arg(dsName(q)));
}

void TClientDataSet::Impl::checkEditing(const TField* f) const
{
    checkActive();
    if (state != DataSetState::Edit && state != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("%1: não está em modo de edição ou inclusão (campo '%2')")
                                 .arg(dsName(q), f ? f->FieldName() : QString()));
}

QVector<TFieldDef> TClientDataSet::Impl::storedDefs() const
{
    QVector<TFieldDef> out;
    for (const auto& d : defs.items())
        if (isStoredKind(d.kind))
            out.append(d);
    return out;
}

// Returns a column number, not a definition index: for a data field, a calculated one and another
// data field, the last gives 1 although its definition is at 2. A name that is unknown or not
// stored gives -1.
int TClientDataSet::Impl::storedIndexOf(const QString& name) const
{
    int k = 0;
    for (const auto& d : defs.items()) {
        if (!isStoredKind(d.kind))
            continue;
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return k;
        ++k;
    }
    return -1;
}

// Rebuilds the field list from the definitions. A field whose name is still defined keeps its
// TField object, so pointers to it stay valid, while its structure, index and column are renewed.
// Whatever was tied to the old indexes is renewed afterwards: the compiled filter, the order and
// the calculated values.
void TClientDataSet::Impl::buildFields()
{
    ++fieldsStamp;
    std::vector<std::unique_ptr<TField>> old;
    old.swap(fields);
    int col = 0, calc = 0;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& def = defs[i];
        std::unique_ptr<TField> f;
        for (auto& o : old)
            if (o && o->FieldName().compare(def.name, Qt::CaseInsensitive) == 0) {
                // Moving the object out leaves a null in the old list, so no second definition can
                // take it and only the fields no longer defined remain there at the end.
                f = std::move(o);
                break;
            }
        if (!f) {
            f.reset(new TField(q, i));
            f->d->readOnly = false;
        }
        // keep run-time attributes set on an existing field; take the structure from the definition
        const QString label = f->d->def.displayLabel, fmt = f->d->def.displayFormat, mask = f->d->def.editMask;
        f->d->def = def;
        if (def.displayLabel.isEmpty() && !label.isEmpty())
            f->d->def.displayLabel = label;
        if (def.displayFormat.isEmpty() && !fmt.isEmpty())
            f->d->def.displayFormat = fmt;
        if (def.editMask.isEmpty() && !mask.isEmpty())
            f->d->def.editMask = mask;
        f->d->index = i;
        // Columns must be numbered in the order of storedDefs, from which the table is built. A
        // data, a calculated, a data and an internally calculated field get columns 0, -1, 1 and
        // 2, and the calculated one gets place 0 among the calculated values.
        f->d->col = isStoredKind(def.kind) ? col++ : -1;
        f->d->calc = def.kind == FieldKind::Calculated ? calc++ : -1;
        fields.push_back(std::move(f));
    }
    calcValues.assign(size_t(calc), QVariant());
    internalCalc = std::any_of(
        fields.begin(), fields.end(), [](const auto& f) { return f->d->def.kind == FieldKind::InternalCalc; });
    filter.reset(); // compiled against the old field indexes
    applyOrder();
    // aggregate fields are maintained aggregates of the same name
    for (const auto& def : defs.items()) {
        if (def.kind != FieldKind::Aggregate)
            continue;
        if (!q->FindAggregate(def.name)) {
            auto a = std::make_unique<TAggregate>();
            a->AggregateName = def.name;
            a->Expression = def.expression;
            a->dataSet_ = q;
            aggregates.push_back(std::move(a));
        }
    }
    // nested detail datasets that were attached keep their field objects
    for (auto& o : old) {
        if (o && o->d->nested && o->d->ownsNested)
            delete o->d->nested;
    }
    invalidateCalc();
}

// Runs OnCalcFields for one row. Setting calcRow and the CalcFields state makes readSlot answer
// from that row, so the handler reads it while the cursor stays put. calcRow and calcVersion are
// also what ensureCalc checks; they are set even when there is no handler, so the empty result
// counts as computed.
void TClientDataSet::Impl::computeCalc(uint32_t row)
{
    std::fill(calcValues.begin(), calcValues.end(), QVariant());
    calcRow = row;
    calcVersion = table ? table->version : 0;
    if ((calcValues.empty() && !internalCalc) || !q->OnCalcFields || row == kNone)
        return;
    const DataSetState saved = state;
    state = DataSetState::CalcFields;
    ++inCalc;
    try {
        q->OnCalcFields(q);
    } catch (...) {
        // The state is put back before the error leaves; otherwise later reads would go on coming
        // from calcRow.
        state = saved;
        --inCalc;
        throw;
    }
    state = saved;
    --inCalc;
}

void TClientDataSet::Impl::ensureCalc()
{
    // A handler that reads a calculated field comes back here, and without this return it would
    // start itself again.
    if (state == DataSetState::CalcFields)
        return;
    const uint32_t r = readSlot();
    // The values hold while the row and the table's version are the same. For the scratch row,
    // tested next, they hold only until the record is modified.
    if (r == calcRow && table && calcVersion == table->version && r != scratch)
        return;
    if (r == scratch && r != kNone && calcRow == r && table && calcVersion == table->version && !modified)
        return;
    computeCalc(r);
}

// --- data-source notifications

void TClientDataSet::Impl::dataEvent(TField* field)
{
    if (disableCount > 0) {
        pendingData = true;
        return;
    }
    // The list is copied because a handler may attach or detach a source while it is being walked.
    const auto srcs = sources;
    for (TDataSource* s : srcs) {
        if (!s->Enabled())
            continue;
        if (s->OnDataChange)
            s->OnDataChange(s, field);
        emit s->dataChanged(field);
    }
}

void TClientDataSet::Impl::stateEvent()
{
    // Nothing is noted for later: EnableControls compares the state with the one saved by
    // DisableControls and raises the event itself when they differ.
    if (disableCount > 0)
        return;
    const auto srcs = sources;
    for (TDataSource* s : srcs) {
        if (!s->Enabled())
            continue;
        if (s->OnStateChange)
            s->OnStateChange(s);
        emit s->stateChanged();
    }
}

void TClientDataSet::Impl::layoutEvent()
{
    // The stamp moves even while controls are disabled, so a change can be seen by comparing it
    // although no signal goes out.
    ++viewStamp;
    if (disableCount > 0) {
        pendingLayout = true;
        return;
    }
    const auto srcs = sources;
    for (TDataSource* s : srcs) {
        if (!s->Enabled())
            continue;
        emit s->layoutChanged();
    }
}

// --- views

void TClientDataSet::Impl::syncView()
{
    if (!table)
        return;
    // A view is good for one table at one version of it. The rebuild tries to keep the cursor on
    // the row it was on.
    if (viewTable != table || viewVersion != table->version)
        rebuildView(currentRow());
}

// The first key that differs decides, and a descending key turns only its own result round. With
// name ascending and date descending, two rows of the same name come out newest first. Zero means
// equal on every key, and the stable sorts then keep the earlier order.
int TClientDataSet::Impl::compareRows(uint32_t a, uint32_t b) const
{
    for (const auto& k : keys) {
        int r = compareCells(table->cols[size_t(k.col)], a, b, k.ci);
        if (k.desc)
            r = -r;
        if (r)
            return r;
    }
    return 0;
}

// A row must pass both the expression and OnFilterRecord. The expression goes first, so the
// handler is not called for rows already rejected. While the handler runs, the Filter state and
// calcRow send its reads to the row being tested; both are restored on an error as well.
bool TClientDataSet::Impl::passesFilter(uint32_t row)
{
    if (!filtered)
        return true;
    if (filter && !filter->matches(row))
        return false;
    if (q->OnFilterRecord) {
        const DataSetState saved = state;
        const uint32_t savedCalc = calcRow;
        state = DataSetState::Filter;
        calcRow = row;
        calcVersion = 0; // calculated fields of this row are computed when read
        bool accept = true;
        try {
            q->OnFilterRecord(q, accept);
        } catch (...) {
            state = saved;
            calcRow = savedCalc;
            throw;
        }
        state = saved;
        calcRow = savedCalc;
        invalidateCalc();
        if (!accept)
            return false;
    }
    return true;
}

namespace {
// The rows of a client-side detail: those whose detail fields equal the master's current values.
struct RangeMatch {
    std::vector<int> cols;
    QVariantList values;
};
} // namespace

// When unsure this answers true: a needless true costs one calculation per row, while a wrong
// false would sort or filter on values not filled yet.
bool TClientDataSet::Impl::viewReadsInternalCalc() const
{
    const auto calculado = [this](int field) {
        return field >= 0 && size_t(field) < fields.size()
            && fields[size_t(field)]->d->def.kind == FieldKind::InternalCalc;
    };
    for (const detail::SortKey& k : keys)
        if (calculado(k.field))
            return true;
    // Maintained aggregates add up every row of the view, calculated fields too.
    if (!aggregates.empty())
        return true;
    if (!filtered)
        return false;
    if (q->OnFilterRecord)
        return true; // it may read any field
    // A name in the filter's text (a literal's too: only slower) counts as read.
    for (size_t i = 0; i < fields.size(); ++i)
        if (calculado(int(i)) && filterText.contains(fields[i]->d->def.name, Qt::CaseInsensitive))
            return true;
    return false;
}

// Rebuilds the list of visible slots. The steps depend on their order: compile the filter, fetch
// the packets left, fill internally calculated fields, choose the rows, sort them, place the
// cursor. The fetch is made without notification, since a notifying one would call back here.
// keepRow is a slot, not a position; when it is kNone or no longer visible, the cursor goes to the
// first row.
void TClientDataSet::Impl::rebuildView(uint32_t keepRow)
{
    if (filtered && !filter && !filterText.trimmed().isEmpty())
        filter = compileFilter(this, filterText);
    // an order or a choice among the rows is one over every row
    if (q->FetchOnDemand && needsEveryRow() && canFetch())
        fetchRows(-1, false);
    // An order or a filter that reads internalCalc fields needs them in every
    // row: each gets them filled first, as reading a row would. (Reading a row
    // fills them anyway, so an order and a filter on other fields skip this.)
    if (table && internalCalc && q->OnCalcFields && (!keys.empty() || filtered) && state != DataSetState::CalcFields
        && viewReadsInternalCalc()) {
        for (const uint32_t r : table->order)
            computeCalc(r);
        invalidateCalc();
    }
    view.clear();
    viewTable = table;
    ++viewStamp;
    if (!table) {
        pos = -1;
        bof = eof = true;
        return;
    }
    // Read only at this point, because the fetch above can move the table's version, and recording
    // an older one would make the next syncView rebuild again.
    viewVersion = table->version;
    const std::vector<uint32_t>& base = table->order;
    // client-side master/detail range
    RangeMatch range;
    bool useRange = false;
    if (masterSource && masterSource->DataSet() && !MasterFieldsEmpty()) {
        TClientDataSet* m = masterSource->DataSet();
        const QStringList mf = q->MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList df = indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Detail and master names are paired by position. With fewer index names than master
        // names, the master's names serve for both sides.
        if (df.size() < mf.size())
            df = mf;
        useRange = true;
        for (int i = 0; i < mf.size(); ++i) {
            const int c = storedIndexOf(df[i].trimmed());
            TField* f = m->Active() ? m->FindField(mf[i].trimmed()) : nullptr;
            // A pair whose detail column or master field is not found adds no condition, so it
            // does not narrow the rows.
            if (c < 0 || !f)
                continue;
            range.cols.push_back(c);
            range.values.append(f->Value());
        }
        // Without a master row there are no details to show, so the view stays empty instead of
        // showing every row.
        if (!m->Active() || m->IsEmpty()) {
            pos = -1;
            bof = eof = true;
            return;
        }
    }
    const bool doFilter = filtered && (filter || q->OnFilterRecord);
    if (!useRange && !doFilter) {
        view = base;
    } else if (!useRange && filter && !q->OnFilterRecord) {
        // the common case: an expression filter alone
        view.resize(base.size());
        // The buffer is sized for the case where every row matches and then cut to the count
        // returned: 1000 rows with 40 matches leave a view of 40.
        view.resize(filter->filterRows(base.data(), base.size(), view.data()));
    } else {
        view.reserve(base.size());
        for (const uint32_t r : base) {
            if (useRange) {
                bool ok = true;
                for (size_t i = 0; i < range.cols.size() && ok; ++i) {
                    const QVariant cv = cellValue(table->cols[size_t(range.cols[i])], r);
                    const QVariant& mv = range.values[int(i)];
                    // A null on either side matches nothing, so a master with a null key shows no
                    // details. Texts are compared without surrounding blanks, so "AB " matches
                    // "AB". Other values match when equal as they are or as numbers, so an integer
                    // 5 matches a 5.0.
                    if (cv.isNull() || mv.isNull())
                        ok = false;
                    else if (cv.typeId() == QMetaType::QString)
                        ok = cv.toString().trimmed() == mv.toString().trimmed();
                    else
                        ok = (cv == mv) || (cv.toDouble() == mv.toDouble() && cv.canConvert<double>());
                }
                if (!ok)
                    continue;
            }
            if (doFilter && !passesFilter(r))
                continue;
            view.push_back(r);
        }
    }
    if (!keys.empty()) {
        const SortKey& k0 = keys[0];
        const Column& c0 = table->cols[size_t(k0.col)];
        if (c0.isText()) {
            // sort entries carrying the first key's text: a 4-letter primary prefix
            // decides most comparisons, the text itself the rest
            struct Entry {
                quint64 prefix;
                const char16_t* text;
                uint32_t len;
                uint32_t row;
            };
            // The entries point into the column's text instead of copying it, so the table must
            // not be written to before the sort is over.
            std::vector<Entry> kv(view.size());
            for (size_t i = 0; i < view.size(); ++i) {
                const uint32_t r = view[i];
                Entry& e = kv[i];
                e.row = r;
                if (c0.isNull(r)) {
                    e.prefix = 0;
                    e.text = nullptr;
                    e.len = 0;
                    continue;
                }
                const QStringView t = c0.text(r);
                e.prefix = collationPrefixKey(t);
                e.text = reinterpret_cast<const char16_t*>(t.utf16());
                e.len = uint32_t(t.size());
            }
            const bool desc = k0.desc, ci = k0.ci;
            const bool more = keys.size() > 1;
            // Different prefixes settle the comparison without reading the texts. A null has
            // prefix 0 and no text, so it sorts before texts when ascending and after them when
            // descending. Only rows equal on the first key reach compareRows, which brings in the
            // remaining keys.
            std::stable_sort(kv.begin(), kv.end(), [&](const Entry& a, const Entry& b) {
                if (a.prefix != b.prefix)
                    return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
                int r;
                if (!a.text || !b.text)
                    r = (a.text ? 1 : 0) - (b.text ? 1 : 0);
                else
                    r = collate(QStringView(a.text, a.len), QStringView(b.text, b.len), ci);
                if (desc)
                    r = -r;
                if (r)
                    return r < 0;
                return more && compareRows(a.row, b.row) < 0;
            });
            for (size_t i = 0; i < view.size(); ++i)
                view[i] = kv[i].row;
        } else {
            std::stable_sort(view.begin(), view.end(), [&](uint32_t a, uint32_t b) { return compareRows(a, b) < 0; });
        }
    }
    setPosToRow(keepRow);
}

bool TClientDataSet::Impl::MasterFieldsEmpty() const
{
    return q->MasterFields.trimmed().isEmpty();
}

// Looks for a slot from the start of the view and falls back to the first row, leaving -1 only for
// an empty view. On the first row bof is set too, as it is right after opening.
void TClientDataSet::Impl::setPosToRow(uint32_t row)
{
    pos = -1;
    if (row != kNone) {
        for (size_t i = 0; i < view.size(); ++i)
            if (view[i] == row) {
                pos = int(i);
                break;
            }
    }
    if (pos < 0)
        pos = view.empty() ? -1 : 0;
    bof = pos <= 0;
    eof = view.empty();
    invalidateCalc();
}

// Puts one posted row into a view that is already in order, without a rebuild; the row must not be
// in the view yet. With keys it lands after its equals. Without keys hint is the position, and -1
// means the end. A row the filter rejects stays out, and the cursor keeps its position, drawn back
// to the last row if that is now past the end.
void TClientDataSet::Impl::placeInView(uint32_t row, int hint)
{
    if (filtered && (filter || q->OnFilterRecord) && !passesFilter(row)) {
        if (pos >= int(view.size()))
            pos = int(view.size()) - 1;
        ++viewStamp;
        return;
    }
    int at;
    if (keys.empty()) {
        at = (hint >= 0 && hint <= int(view.size())) ? hint : int(view.size());
    } else {
        auto it = std::upper_bound(
            view.begin(), view.end(), row, [&](uint32_t a, uint32_t b) { return compareRows(a, b) < 0; });
        at = int(it - view.begin());
    }
    view.insert(view.begin() + at, row);
    pos = at;
    ++viewStamp;
}

void TClientDataSet::Impl::resetState()
{
    state = active ? DataSetState::Browse : DataSetState::Inactive;
    modified = false;
    editRow = kNone;
    insertBefore = -1;
}

void TClientDataSet::Impl::releaseScratch()
{
    // Only the nested tables and blobs are freed. The slot stays reserved, and Edit and
    // beginInsert use it again.
    if (scratch != kNone && table && scratch < table->nslots) {
        for (auto& c : table->cols) {
            if (c.type == FieldType::DataSet)
                c.nested[scratch].reset();
            if (c.type == FieldType::Blob)
                c.blobs[scratch].clear();
        }
    }
}

// --- nested details

detail::Table* TClientDataSet::Impl::masterDetailTable() const
{
    if (!dataSetField)
        return nullptr;
    TClientDataSet* m = dataSetField->DataSet();
    auto* mi = m->impl();
    if (!mi->active || !mi->table)
        return nullptr;
    // While the master is being edited, its details are those of the scratch row, so changes to
    // them are kept or dropped together with the master's edit.
    const bool editing = mi->state == DataSetState::Edit || mi->state == DataSetState::Insert;
    const uint32_t slot = editing ? mi->scratch : mi->currentRow();
    if (slot == kNone)
        return nullptr;
    const int col = dataSetField->d->col;
    if (col < 0)
        return nullptr;
    Column& c = mi->table->cols[size_t(col)];
    // The nested table is made on first use, so a master row without details gives an empty table
    // the detail can insert into, not null.
    if (!c.nested[slot])
        c.nested[slot] = mi->table->newDetail(size_t(col));
    return c.nested[slot].get();
}

void TClientDataSet::Impl::attachTable(detail::Table* t, uint32_t keepRow)
{
    // The scratch slot is a number inside one table and means nothing in another, so it is
    // forgotten when the table changes.
    if (t != table) {
        scratch = kNone;
        table = t;
    }
    rebuildView(keepRow);
}

// Points each open detail at the nested table of the master's present row, or of its edit copy. It
// has to run after the master's state has changed, because masterDetailTable chooses the slot by
// that state. A detail whose table and version are both unchanged is skipped and keeps its view
// and cursor.
void TClientDataSet::Impl::rebindDetails()
{
    for (TClientDataSet* dd : details) {
        auto* di = dd->impl();
        if (!di->active)
            continue;
        detail::Table* t = di->masterDetailTable();
        const bool same = t == di->table;
        if (same && t && di->viewVersion == t->version && di->viewTable == t)
            continue;
        // An edit open on a table the detail is leaving is given up. The state is reset directly,
        // so no cancel events are raised.
        if (!same && (di->state == DataSetState::Edit || di->state == DataSetState::Insert)) {
            di->state = DataSetState::Browse;
            di->modified = false;
            di->stateEvent();
        }
        uint32_t keep = same ? di->currentRow() : kNone;
        // When the detail comes back to the table detachDetails took it from, the cursor returns
        // to the row it had there, provided that slot still exists.
        if (!same && t && t == di->detachedFrom && di->detachedRow < t->nslots)
            keep = di->detachedRow;
        di->detachedFrom = nullptr;
        di->detachedRow = kNone;
        di->attachTable(t, keep);
        di->layoutEvent();
        di->scrolled();
        if (!same)
            di->doEvent(dd->AfterScroll);
    }
}

void TClientDataSet::Impl::postDetails()
{
    for (TClientDataSet* dd : details) {
        auto* di = dd->impl();
        if (di->active && (di->state == DataSetState::Edit || di->state == DataSetState::Insert))
            dd->Post();
    }
}

void TClientDataSet::Impl::cancelDetails()
{
    for (TClientDataSet* dd : details) {
        auto* di = dd->impl();
        if (di->active && (di->state == DataSetState::Edit || di->state == DataSetState::Insert))
            dd->Cancel();
    }
}

// A detail whose master just entered edit is on the master's edit copy of its
// rows, with the cursor on the first: the copy holds the same rows in the same
// order, so the cursor goes back to the position it had.
void TClientDataSet::Impl::keepPosition(int posBefore, size_t viewBefore)
{
    // Equal view sizes are taken as the sign that the edit copy shows the same rows. With another
    // size the old position would point at a different row, so the cursor stays where the rebuild
    // put it.
    if (!dataSetField || posBefore < 0 || view.size() != viewBefore || posBefore >= int(view.size()))
        return;
    if (pos == posBefore)
        return;
    pos = posBefore;
    bof = pos <= 0;
    eof = false;
    invalidateCalc();
}

// Edit calls this in turn for the master's own master, so entering edit on an inner detail climbs
// to the top of the chain. A master already in Edit or Insert is left as it is.
void TClientDataSet::Impl::masterEdit()
{
    if (!dataSetField)
        return;
    TClientDataSet* m = dataSetField->DataSet();
    auto* mi = m->impl();
    mi->checkActive();
    if (mi->state == DataSetState::Browse)
        m->Edit();
}

TClientDataSet* TClientDataSet::Impl::topMaster()
{
    TClientDataSet* top = q;
    while (top->impl()->dataSetField)
        top = top->impl()->dataSetField->DataSet();
    return top;
}

void TClientDataSet::Impl::notifyDetailsClosed()
{
    for (TClientDataSet* dd : details) {
        auto* di = dd->impl();
        if (di->active)
            dd->Close();
    }
}

// ---------------------------------------------------------------------------
// TClientDataSet

TClientDataSet::TClientDataSet(QObject* owner) : QObject(owner), d(std::make_unique<Impl>())
{
    d->q = this;
}

// Sources, masters and details hold plain pointers to this dataset or to its fields, so every link
// is cut on the other side too. Details are made inactive directly instead of through Close,
// because the table and the fields they read are about to go.
TClientDataSet::~TClientDataSet()
{
    for (TDataSource* s : d->sources)
        s->d->dataSet = nullptr;
    if (d->dataSetField) {
        auto* mi = d->dataSetField->DataSet()->impl();
        mi->details.erase(std::remove(mi->details.begin(), mi->details.end(), this), mi->details.end());
        if (d->dataSetField->d->nested == this)
            d->dataSetField->d->nested = nullptr;
    }
    for (TClientDataSet* dd : d->details) {
        dd->impl()->dataSetField = nullptr;
        dd->impl()->active = false;
        dd->impl()->table = nullptr;
        dd->impl()->state = DataSetState::Inactive;
    }
    for (auto& f : d->fields)
        if (f->d->nested && f->d->ownsNested) {
            f->d->nested->impl()->dataSetField = nullptr;
        }
    if (d->masterConn)
        QObject::disconnect(d->masterConn);
}

TFieldDefs& TClientDataSet::FieldDefs()
{
    return d->defs;
}

TField* TClientDataSet::FindField(const QString& name) const
{
    for (const auto& f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// Never returns null, unlike FindField. When definitions exist but no field has been built yet,
// the fields are built here, so they can be reached before the dataset is opened.
TField* TClientDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    if (d->fields.empty() && d->defs.Count() > 0) {
        const_cast<Impl*>(d.get())->buildFields();
        if (TField* f = FindField(name))
            return f;
    }
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(dsName(this), name));
}

TField* TClientDataSet::Field(int index) const
{
    if (index < 0 || index >= int(d->fields.size()))
        throw EDatabaseError(QStringLiteral("%1: campo de índice %2 inexistente").arg(dsName(this)).arg(index));
    return d->fields[size_t(index)].get();
}

int TClientDataSet::FieldCount() const
{
    return int(d->fields.size());
}

QStringList TClientDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : d->fields)
        out << f->FieldName();
    return out;
}

TField* TClientDataSet::AddField(const TFieldDef& def)
{
    // A stored field needs a column, and the table's columns are laid out when it is created. The
    // other kinds have no column and may be added while open.
    if (d->active && isStoredKind(def.kind))
        throw EDatabaseError(
            QStringLiteral("%1: campos armazenados só podem ser incluídos com o conjunto fechado").arg(dsName(this)));
    if (d->defs.IndexOf(def.name) >= 0)
        throw EDatabaseError(QStringLiteral("%1: o campo '%2' já existe").arg(dsName(this), def.name));
    TFieldDef x = def;
    if (x.kind == FieldKind::Aggregate)
        x.type = FieldType::Aggregate;
    // Values worked out on this side have no column at the provider to be written to, so they lose
    // the update flag.
    if (x.kind == FieldKind::Calculated || x.kind == FieldKind::Lookup || x.kind == FieldKind::InternalCalc
        || x.kind == FieldKind::Aggregate)
        x.providerFlags &= ~pfInUpdate;
    d->defs.Add(x);
    d->buildFields();
    return FindField(x.name);
}

QString TClientDataSet::ProviderName() const
{
    return d->providerName;
}
void TClientDataSet::SetProviderName(const QString& name)
{
    d->providerName = name;
}
IAppServer* TClientDataSet::RemoteServer() const
{
    return d->server;
}
void TClientDataSet::SetRemoteServer(IAppServer* server)
{
    d->server = server;
}
TParams& TClientDataSet::Params()
{
    return d->params;
}

bool TClientDataSet::Active() const
{
    return d->active;
}
void TClientDataSet::SetActive(bool a)
{
    if (a)
        Open();
    else
        Close();
}
DataSetState TClientDataSet::State() const
{
    return d->state;
}
const QVector<TDataSource*>& TClientDataSet::DataSources() const
{
    return d->sources;
}

// Merges packet metadata into the definitions: fields defined in code keep their
// order, kinds and display attributes and take the packet's types; packet fields
// not defined are added after them.
// The index of the definition named name (ignoring case), looked for first at
// hint: a packet lists its fields in the order the dataset declares them, so the
// search is one comparison per field in the usual case.
static int indexOfDef(const QVector<TFieldDef>& defs, const QString& name, int hint)
{
    if (hint >= 0 && hint < defs.size() && defs[hint].name.compare(name, Qt::CaseInsensitive) == 0)
        return hint;
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// With no data field defined in code, the packet sets the layout and the definitions it lacks
// follow. Otherwise the code's order leads and new packet fields go after it. dropMissing then
// removes data fields the packet does not carry; the other kinds are kept, as they never come from
// a packet in the first place.
static QVector<TFieldDef> mergeDefs(const QVector<TFieldDef>& mine, const QVector<TFieldDef>& packet, bool dropMissing)
{
    bool anyData = false;
    for (const auto& m : mine)
        anyData |= (m.kind == FieldKind::Data);
    QVector<TFieldDef> out;
    if (!anyData) {
        out = packet;
        for (int i = 0; i < mine.size(); ++i)
            if (indexOfDef(packet, mine[i].name, i) < 0)
                out.append(mine[i]);
        return out;
    }
    out = mine;
    int hint = 0;
    for (const auto& p : packet) {
        const int k = indexOfDef(out, p.name, hint);
        if (k < 0) {
            out.append(p);
            continue;
        }
        hint = k + 1;
        TFieldDef& o = out[k];
        // A calculated, lookup or aggregate field keeps its own definition even when the packet
        // has a field of the same name.
        if (o.kind != FieldKind::Data && o.kind != FieldKind::InternalCalc)
            continue;
        o.type = p.type;
        if (p.size)
            o.size = p.size;
        if (p.type == FieldType::BCD) {
            o.precision = p.precision;
            o.scale = p.scale;
        }
        // A field required on either side ends up required, and key and read-only marks from the
        // packet are added to what the code declared.
        o.required = o.required || p.required;
        if (p.isKey())
            o.providerFlags |= pfInKey;
        if (p.isReadOnly())
            o.providerFlags &= ~pfInUpdate;
        // Nested layouts are merged by the same rules, level by level.
        if (p.type == FieldType::DataSet)
            o.childDefs = mergeDefs(o.childDefs, p.childDefs, dropMissing);
    }
    if (dropMissing) {
        QVector<TFieldDef> kept;
        int at = 0;
        for (const auto& o : out) {
            bool inPacket = o.kind != FieldKind::Data;
            if (!inPacket) {
                const int k = indexOfDef(packet, o.name, at);
                inPacket = k >= 0;
                if (inPacket)
                    at = k + 1;
            }
            if (inPacket)
                kept.append(o);
        }
        out = kept;
    }
    return out;
}

// parseTop runs before anything is changed, so a packet it rejects leaves the dataset as it was.
// After that the details let go of the old table, the definitions are merged, and a new table is
// filled before it takes the place of the old one. The merge starts from pendingDefs, which Open
// saved, because the definitions themselves are cleared here.
void TClientDataSet::Impl::loadPacket(const QByteArray& packet)
{
    Impl* d = this;
    JsonPacketReader r(packet);
    r.parseTop();
    detachDetails();
    d->defs.Clear();
    const QVector<TFieldDef> merged = mergeDefs(d->pendingDefs, r.fields(), d->dropMissingDefs);
    for (const auto& x : merged)
        d->defs.Add(x);
    const QVector<TFieldDef> stored = d->storedDefs();
    auto t = std::make_shared<Table>(stored);
    std::vector<int> map(size_t(r.fields().size()));
    int hint = 0;
    for (int i = 0; i < r.fields().size(); ++i) {
        const int k = indexOfDef(stored, r.fields()[i].name, hint);
        // The map gives the table column of each packet field, or -1 for a field with no stored
        // column.
        map[size_t(i)] = k;
        if (k >= 0)
            hint = k + 1;
    }

    r.readRows(*t, map);
    t->shrink();
    d->loadedNext = r.next();
    // Parameters from the packet are taken only when none are set here, so values the caller gave
    // are not overwritten.
    if (r.hasParams() && d->params.Count() == 0)
        paramsFromJson(r.params(), d->params);
    d->own = std::move(t);
    d->table = d->own.get();
    d->buildFields();
}

// --- packet fetching

bool TClientDataSet::Impl::canFetch() const
{
    // fetchingPacket keeps a fetch from starting inside another. Only Browse is accepted, so no
    // rows arrive under an open edit or insert.
    if (fetchingPacket || !active || !table || state != DataSetState::Browse)
        return false;
    if (dataSetField) {
        // a nested detail's next packet comes from its master's provider (one level)
        const Impl* mi = dataSetField->DataSet()->impl();
        return !table->next.isEmpty() && mi->active && mi->server && !mi->providerName.isEmpty() && !mi->dataSetField;
    }
    // The rows must be this dataset's own, since fetchRows appends a top-level packet to that
    // table.
    return !nextPacket.isEmpty() && server && own && table == own.get();
}

DetailPackets TClientDataSet::Impl::detailPackets() const
{
    DetailPackets out;
    for (TClientDataSet* dd : details) {
        const Impl* di = dd->impl();
        if (di->dataSetField && dd->FetchOnDemand && dd->PacketRecords > 0)
            out.append({di->dataSetField->FieldName(), dd->PacketRecords});
    }
    return out;
}

// Joins the key columns into one text for comparing rows. The separator keeps the pair "1" and
// "23" apart from "12" and "3", and the mark for null keeps a null apart from an empty text.
QByteArray TClientDataSet::Impl::rowKey(const Table& t, uint32_t slot, const std::vector<int>& keyCols)
{
    QByteArray k;
    for (const int c : keyCols) {
        const Column& col = t.cols[size_t(c)];
        if (col.isNull(slot))
            k += '\x01';
        else
            k += cellValue(col, slot).toString().toUtf8();
        k += '\x1f';
    }
    return k;
}

// Adds a packet's rows to a table, leaving out those whose key it already holds, and returns how
// many were new. keysCurrent tells that fetchedKeys still describes this table; otherwise the set
// is gathered again from the rows. A table without key columns gets every row of the packet.
size_t TClientDataSet::Impl::appendFetched(Table& t, const QByteArray& packet, QByteArray& next, bool keysCurrent)
{
    JsonPacketReader r(packet);
    r.parseTop();
    std::vector<int> map(size_t(r.fields().size()));
    for (int i = 0; i < r.fields().size(); ++i) {
        const int c = t.colIndex(r.fields()[i].name);
        map[size_t(i)] = c >= 0 && t.defs[c].kind == FieldKind::Data ? c : -1;
    }
    std::vector<int> keyCols;
    for (int i = 0; i < t.defs.size(); ++i)
        if (t.defs[i].kind == FieldKind::Data && t.defs[i].isKey() && t.cols[size_t(i)].type != FieldType::DataSet)
            keyCols.push_back(i);
    if (!keyCols.empty() && !keysCurrent) {
        // the rows changed here since the last packet (edits, inserts, applied keys)
        fetchedKeys.clear();
        // Deleted rows count as known, so a row deleted here does not come back with a later
        // packet.
        for (uint32_t s = 0; s < t.nslots; ++s)
            if (t.status[s] <= rsDeleted)
                fetchedKeys.insert(rowKey(t, s, keyCols));
    }
    const size_t before = t.order.size();
    try {
        r.readRows(t, map);
    } catch (...) {
        // a packet that breaks off adds none of its rows
        for (size_t i = before; i < t.order.size(); ++i) {
            t.clearRow(t.order[i]);
            t.status[t.order[i]] = rsFree;
        }
        t.order.resize(before);
        throw;
    }
    // a provider that answers the same position again would never end
    next = r.next() == next ? QByteArray() : r.next();
    if (!keyCols.empty()) {
        // Repeated rows are squeezed out in place, w being where the next kept row goes. With 50
        // rows before and a packet of 3 whose second is known, w ends at 52 and the order is cut
        // there. Each kept key joins the set, so a repeat within the same packet is caught too.
        size_t w = before;
        for (size_t i = before; i < t.order.size(); ++i) {
            const uint32_t s = t.order[i];
            const QByteArray k = rowKey(t, s, keyCols);
            if (fetchedKeys.contains(k)) {
                t.clearRow(s);
                t.status[s] = rsFree;
                continue;
            }
            fetchedKeys.insert(k);
            t.order[w++] = s;
        }
        t.order.resize(w);
    }
    const size_t added = t.order.size() - before;
    if (added > 0)
        t.touch();
    return added;
}

// Gets one packet and returns the number of rows added, which is 0 when fetching is not possible
// or every row was known. A count of 0 or less is sent as -1. With notify false the view is left
// out of date for the caller to rebuild.
int TClientDataSet::Impl::fetchRows(int count, bool notify)
{
    if (!canFetch())
        return 0;
    fetchingPacket = true;
    // The flag is cleared when this object goes, so an error from the provider does not block
    // later fetches.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fetchingPacket};
    // a nested detail's rows go into the details of its master's current row
    const bool nestedRows = dataSetField != nullptr;
    Table& t = nestedRows ? *table : *own;
    QByteArray& next = nestedRows ? t.next : nextPacket;
    QByteArray packet;
    if (nestedRows) {
        // A nested detail has no request of its own: it goes through its master's provider and
        // parameters, with the position kept in the nested table, as each master row has its own
        // remaining details.
        const Impl* mi = dataSetField->DataSet()->impl();
        packet = mi->server->AS_GetNextPacket(mi->providerName, mi->params, count > 0 ? count : -1, next, {});
    } else {
        packet = server->AS_GetNextPacket(providerName, params, count > 0 ? count : -1, next, detailPackets());
    }
    // This must be known before the append, which moves the table's version.
    const bool viewInSync = viewTable == table && viewVersion == t.version;
    const size_t before = t.order.size();
    const size_t added = appendFetched(t, packet, next, !nestedRows && fetchedKeysVersion == t.version);
    if (added == 0)
        return 0;
    // A nested detail changes table with its master's row, so its keys are gathered anew each
    // time. A top-level dataset reuses them until something else changes the table.
    fetchedKeysVersion = nestedRows ? 0 : t.version;
    if (!notify)
        return int(added);
    const bool range = masterSource && masterSource->DataSet() && !MasterFieldsEmpty();
    // Without order, range or filter, the new rows can simply follow the visible ones, and sources
    // hear of an append instead of a new layout. In the other cases their places are not known and
    // the view is rebuilt.
    if (viewInSync && keys.empty() && !range && !(filtered && (filter || q->OnFilterRecord))) {
        // rows in their natural order go after the visible ones
        const size_t first = view.size();
        view.insert(view.end(), t.order.begin() + qsizetype(before), t.order.end());
        viewVersion = t.version;
        ++viewStamp;
        // A cursor standing at the end has rows after it again.
        if (eof && pos >= 0)
            eof = false;
        if (disableCount > 0) {
            pendingLayout = true;
        } else {
            const auto srcs = sources;
            for (TDataSource* s : srcs)
                if (s->Enabled())
                    emit s->rowsAppended(int(first), int(view.size() - first));
        }
    } else {
        rebuildView(currentRow());
        layoutEvent();
    }
    return int(added);
}

// Fetches until the view holds the number of rows asked for or no more can be fetched. It is the
// view that is counted, so a packet whose rows add nothing visible leads to another.
void TClientDataSet::Impl::fetchUntil(size_t viewRows)
{
    while (view.size() < viewRows && canFetch()) {
        syncView();
        // syncView may itself have brought in the remaining packets, so the count is checked again
        // before asking for more.
        if (view.size() >= viewRows)
            break;
        // the rows missing in one request, at least a packet
        const size_t missing = viewRows - view.size();
        // With 50 rows visible, 130 wanted and packets of 50, one request asks for the 80 missing;
        // with only 3 missing it still asks for 50. A packet size of 0 or less asks with -1.
        const int per = q->PacketRecords > 0 ? int(std::min<size_t>(std::max<size_t>(size_t(q->PacketRecords), missing),
                            size_t(std::numeric_limits<int>::max() - 1)))
                                             : -1;
        fetchRows(per, true);
    }
}

// Completes the details of every master row before they are needed as a whole. It walks the
// table's slots, not the view, so filtered-out and deleted masters are covered as well. Only a
// top-level dataset with a provider does this.
void TClientDataSet::Impl::fetchDetailsLeft()
{
    if (!q->FetchOnDemand || fetchingPacket || !active || !own || !server || providerName.isEmpty() || dataSetField)
        return;
    fetchingPacket = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fetchingPacket};
    Table& t = *own;
    bool fetched = false;
    for (Column& c : t.cols) {
        if (c.type != FieldType::DataSet)
            continue;
        for (uint32_t s = 0; s < t.nslots && s < c.nested.size(); ++s) {
            Table* n = c.nested[s].get();
            // Slots past rsDeleted hold no live row, except the scratch one, which may carry the
            // edit copy of the details.
            if (!n || (t.status[s] > rsDeleted && t.status[s] != rsScratch))
                continue;
            while (!n->next.isEmpty()) {
                const QByteArray packet = server->AS_GetNextPacket(providerName, params, -1, n->next, {});
                // A packet that adds nothing ends the loop for this row, even if a position is
                // still left to ask from.
                if (appendFetched(*n, packet, n->next, false) == 0)
                    break;
                fetched = true;
            }
        }
    }
    fetchedKeysVersion = 0; // the keys gathered were the details'
    if (fetched)
        rebindDetails();
}

// An order, a filter, a master range or a total over part of the rows would be wrong: the first
// row in order may lie in a packet not fetched yet.
bool TClientDataSet::Impl::needsEveryRow() const
{
    return !keys.empty() || (filtered && (filter || q->OnFilterRecord))
        || (masterSource && masterSource->DataSet() && !MasterFieldsEmpty())
        || (aggregatesActive && !aggregates.empty());
}

int TClientDataSet::GetNextPacket()
{
    d->checkActive();
    // The pending edit is settled first, since canFetch accepts only the Browse state.
    CheckBrowseMode();
    return d->fetchRows(PacketRecords > 0 ? PacketRecords : -1, true);
}

bool TClientDataSet::CanFetchMore() const
{
    if (!d->active)
        return false;
    if (d->dataSetField)
        return d->table && !d->table->next.isEmpty();
    return !d->nextPacket.isEmpty();
}

// Rows come from the first source that applies: the master's current row, the provider, a table
// already held, or an empty one made from the definitions; with none of them it raises. The view
// is built before the details are opened, because a detail takes its table from the row under this
// cursor. Signals and after-events come last, when the details are open too.
void TClientDataSet::Open()
{
    if (d->active)
        return;
    d->doEvent(BeforeOpen);
    // Saved because loadPacket clears the definitions and merges the packet into this copy.
    d->pendingDefs = d->defs.items();
    if (d->dataSetField) {
        TClientDataSet* m = d->dataSetField->DataSet();
        if (!m->Active())
            m->Open();
        d->active = true;
        d->state = DataSetState::Browse;
        d->table = d->masterDetailTable();
        d->syncDetailDefs();
        d->buildFields();
        d->rebuildView(kNone);
    } else if (d->server && !d->providerName.isEmpty()) {
        const QByteArray packet
            = d->server->AS_GetRecords(d->providerName, d->params, PacketRecords, d->detailPackets());
        d->loadPacket(packet);
        // A position is kept only when a packet size is set; otherwise the first answer is treated
        // as complete.
        d->nextPacket = PacketRecords > 0 ? d->loadedNext : QByteArray();
        d->active = true;
        d->state = DataSetState::Browse;
        d->rebuildView(kNone);
    } else if (d->own) {
        d->table = d->own.get();
        d->active = true;
        d->state = DataSetState::Browse;
        d->buildFields();
        d->rebuildView(kNone);
    } else if (d->defs.Count() > 0) {
        CreateDataSet();
        return;
    } else {
        throw EDatabaseError(QStringLiteral("%1: sem provedor nem pacote de dados").arg(dsName(this)));
    }
    d->pos = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    for (TClientDataSet* dd : d->details)
        if (!dd->Active())
            dd->Open();
    for (TDataSource* s : d->sources)
        emit s->activeChanged(true);
    d->stateEvent();
    d->layoutEvent();
    d->doEvent(AfterOpen);
    d->scrolled();
    d->doEvent(AfterScroll);
}

// Details are closed while the table they point into still exists, and only then is the dataset's
// own table released, with the changes not yet applied. A nested detail owns no table, so its rows
// stay with the master.
void TClientDataSet::Close()
{
    if (!d->active)
        return;
    d->doEvent(BeforeClose);
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) {
        d->cancelDetails();
        d->releaseScratch();
    }
    // This must come before the table is released below, as the details' tables are nested in it.
    d->notifyDetailsClosed();
    d->active = false;
    d->state = DataSetState::Inactive;
    d->modified = false;
    d->view.clear();
    d->pos = -1;
    d->bof = d->eof = true;
    d->scratch = kNone;
    d->table = nullptr;
    d->viewTable = nullptr;
    // a provider's rows are fetched again on the next open; local rows are dropped as well
    d->own.reset();
    d->nextPacket.clear();
    d->fetchedKeys.clear();
    d->fetchedKeysVersion = 0;
    d->invalidateCalc();
    for (TDataSource* s : d->sources)
        emit s->activeChanged(false);
    d->stateEvent();
    d->layoutEvent();
    d->doEvent(AfterClose);
}

void TClientDataSet::CreateDataSet()
{
    if (d->dataSetField)
        throw EDatabaseError(QStringLiteral("%1: um conjunto detalhe não cria seus dados").arg(dsName(this)));
    if (d->active)
        Close();
    if (d->defs.Count() == 0)
        throw EDatabaseError(QStringLiteral("%1: sem definições de campos").arg(dsName(this)));
    d->doEvent(BeforeOpen);
    d->own = std::make_shared<Table>(d->storedDefs());
    d->table = d->own.get();
    d->buildFields();
    d->active = true;
    d->state = DataSetState::Browse;
    d->rebuildView(kNone);
    for (TClientDataSet* dd : d->details)
        if (!dd->Active())
            dd->Open();
    for (TDataSource* s : d->sources)
        emit s->activeChanged(true);
    d->stateEvent();
    d->layoutEvent();
    d->doEvent(AfterOpen);
    d->scrolled();
    d->doEvent(AfterScroll);
}

void TClientDataSet::EmptyDataSet()
{
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        Cancel();
    if (d->dataSetField) {
        // the details of the master's current row
        while (!IsEmpty())
            Delete();
        return;
    }
    // A new table with the same columns replaces the old one, so here no row passes through Delete
    // and no deletion is logged.
    auto t = std::make_shared<Table>(d->table->defs);
    d->detachDetails();
    d->nextPacket.clear(); // the rows left on the provider are dropped too
    d->own = t;
    d->table = t.get();
    d->scratch = kNone;
    d->rebuildView(kNone);
    d->layoutEvent();
    d->scrolled();
}

// --- state and editing

void TClientDataSet::Edit()
{
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return;
    if (ReadOnly)
        throw EDatabaseError(QStringLiteral("%1: conjunto de dados somente leitura").arg(dsName(this)));
    d->syncView();
    // On an empty view Edit turns into Append, so a caller may find the dataset in Insert
    // afterwards.
    if (d->view.empty()) {
        Append();
        return;
    }
    d->doEvent(BeforeEdit);
    const uint32_t rowSlot = d->currentRow();
    const int posAntes = d->pos;
    const size_t vistaAntes = d->view.size();
    d->masterEdit();
    if (d->dataSetField) {
        // the master's edit may have moved this cursor to its edit copy of the details
        d->syncView();
        // Without this the cursor would stay on the first row of the master's edit copy, and that
        // row would be edited instead of the chosen one.
        d->keepPosition(posAntes, vistaAntes);
    }
    const uint32_t row = d->currentRow() != kNone ? d->currentRow() : rowSlot;
    // The slot of an earlier edit is used again. A new one is taken only when there is none or the
    // number no longer marks a scratch row of this table.
    if (d->scratch == kNone || d->scratch >= d->table->nslots || d->table->status[d->scratch] != rsScratch)
        d->scratch = d->table->newSlot(rsScratch);
    // Writes go to the copy and the row itself stays untouched until Post, so Cancel only has to
    // drop the copy.
    d->table->copyRow(row, d->scratch);
    d->editRow = row;
    d->state = DataSetState::Edit;
    d->modified = false;
    d->invalidateCalc();
    // The state is already Edit, so this moves the details to the nested tables of the scratch
    // row.
    d->rebindDetails();
    d->stateEvent();
    d->doEvent(AfterEdit);
}

// The common start of Append and Insert. An edit still open is posted or cancelled first. The
// master then enters edit before the scratch slot is chosen, because for a nested detail that step
// can switch the table the slot belongs to.
static void beginInsert(TClientDataSet* q, TClientDataSet::Impl* d, bool append)
{
    d->checkActive();
    q->CheckBrowseMode();
    if (q->ReadOnly)
        throw EDatabaseError(QStringLiteral("%1: conjunto de dados somente leitura").arg(dsName(q)));
    d->doEvent(q->BeforeInsert);
    d->doEvent(q->BeforeScroll);
    d->masterEdit();
    d->syncView();
    if (d->scratch == kNone || d->scratch >= d->table->nslots || d->table->status[d->scratch] != rsScratch)
        d->scratch = d->table->newSlot(rsScratch);
    // The slot may still hold the cells of an earlier edit.
    d->table->clearRow(d->scratch);
    d->editRow = kNone;
    // A value of -1 means the end; otherwise it is the view position the new row goes before.
    d->insertBefore = append || d->view.empty() ? -1 : std::max(0, d->pos);
    d->state = DataSetState::Insert;
    d->invalidateCalc();
    d->rebindDetails();
    try {
        d->doEvent(q->OnNewRecord);
    } catch (...) {
        // An error in OnNewRecord undoes the insert, so the dataset is back in Browse when the
        // error reaches the caller.
        d->releaseScratch();
        d->resetState();
        d->rebindDetails();
        throw;
    }
    // Defaults written by OnNewRecord do not count as changes, so CheckBrowseMode drops a new row
    // the user never touched.
    d->modified = false;
    d->stateEvent();
    d->dataEvent(nullptr);
    d->doEvent(q->AfterInsert);
    d->doEvent(q->AfterScroll);
}

void TClientDataSet::Append()
{
    beginInsert(this, d.get(), true);
}
void TClientDataSet::Insert()
{
    beginInsert(this, d.get(), false);
}

namespace {
// Moves a row's cells (details included) from one slot to another.
void moveRow(Table& t, uint32_t from, uint32_t to)
{
    for (auto& c : t.cols) {
        c.v[to] = c.v[from];
        c.setNull(to, c.isNull(from));
        if (c.type == FieldType::Blob)
            c.blobs[to] = std::move(c.blobs[from]);
        if (c.type == FieldType::DataSet)
            c.nested[to] = std::move(c.nested[from]);
    }
}
} // namespace

// Writes the scratch row into the table. An error in BeforePost or a missing required field comes
// before the row is written, so the dataset stays in Edit or Insert with the typed values and can
// be posted again.
void TClientDataSet::Post()
{
    d->checkActive();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    // Sources are asked first to hand over values still held by their controls, so these are part
    // of what is checked and stored.
    for (TDataSource* s : d->sources) {
        if (s->OnUpdateData)
            s->OnUpdateData(s);
        emit s->updateData();
    }
    // Details are posted before the master, since their open rows must be in the nested tables
    // when those move with the scratch row.
    d->postDetails();
    d->doEvent(BeforePost);
    // required fields
    for (const auto& f : d->fields) {
        if (!f->Required() || !isStoredKind(f->Kind()) || f->DataType() == FieldType::DataSet)
            continue;
        if (f->IsNull())
            throw EDatabaseError(QStringLiteral("O campo '%1' é obrigatório").arg(f->DisplayLabel()));
    }
    Table* t = d->table;
    const uint32_t sc = d->scratch;
    uint32_t row;
    const uint64_t versionBefore = t->version;
    if (d->state == DataSetState::Insert) {
        row = t->newSlot(LogChanges ? rsInserted : rsUnmodified);
        // Nested tables are moved, not copied, so the details stay on the same table objects under
        // the row's new slot.
        moveRow(*t, sc, row);
        if (LogChanges)
            ++t->changes;
        // natural order: before the row the cursor was on (Insert) or at the end (Append)
        if (d->insertBefore >= 0 && d->insertBefore < int(d->view.size())) {
            // The view position is turned into a slot and looked up in the natural order, because
            // in a sorted or filtered view the two positions differ.
            const uint32_t before = d->view[size_t(d->insertBefore)];
            auto it = std::find(t->order.begin(), t->order.end(), before);
            t->order.insert(it, row);
        } else {
            t->order.push_back(row);
        }
        t->touch();
        d->locate.rowBack(*t, versionBefore, row);
        d->state = DataSetState::Browse;
        d->placeInView(row, d->insertBefore);
    } else {
        row = d->editRow;
        // changedSent looks only at data fields and decides whether the row becomes a logged
        // change. changedAny includes internally calculated fields as well, since they too can
        // move the row in an ordered or filtered view.
        bool changedSent = false, changedAny = false;
        for (size_t i = 0; i < t->cols.size(); ++i) {
            if (t->cols[i].type == FieldType::DataSet)
                continue;
            if (cellsEqual(t->cols[i], sc, row))
                continue;
            changedAny = true;
            if (t->defs[int(i)].kind == FieldKind::Data)
                changedSent = true;
        }
        if (changedSent && LogChanges && t->status[row] == rsUnmodified) {
            // The first logged edit keeps a copy of the row as it was, linked through original.
            // Later edits find the row already rsModified and leave the copy alone: a value going
            // from 10 to 12 and then to 15 still has 10 as its original, and counts as one change.
            const uint32_t orig = t->newSlot(rsOriginal);
            for (auto& c : t->cols) {
                c.v[orig] = c.v[row];
                c.setNull(orig, c.isNull(row));
                if (c.type == FieldType::Blob)
                    c.blobs[orig] = c.blobs[row];
            }
            t->original.insert(row, orig);
            t->status[row] = rsModified;
            ++t->changes;
        }
        // Called while the row still holds its old cells; rowBack follows once the new ones are in
        // place.
        d->locate.rowLeaving(*t, row);
        moveRow(*t, sc, row);
        t->touch();
        d->locate.rowBack(*t, versionBefore, row);
        d->state = DataSetState::Browse;
        if (changedAny && (!d->keys.empty() || d->filtered)) {
            // The row is taken out and placed again, which moves it to its new position or leaves
            // it out when the filter now rejects it. In a natural, unfiltered view it keeps its
            // place.
            d->view.erase(d->view.begin() + d->pos);
            d->placeInView(row, d->pos);
        }
    }
    // The view was adjusted by hand above, so it is marked as current; otherwise the next syncView
    // would rebuild it whole.
    d->viewVersion = t->version;
    d->modified = false;
    d->editRow = kNone;
    d->insertBefore = -1;
    d->invalidateCalc();
    if (d->pos >= int(d->view.size()))
        d->pos = int(d->view.size()) - 1;
    // After a post the cursor stands on a row, so neither end flag is set, even on the first or
    // last one.
    d->bof = d->view.empty();
    d->eof = d->view.empty();
    // Every master up the chain is marked, or CheckBrowseMode would find it unmodified and cancel
    // it, losing this detail row.
    for (TField* m = d->dataSetField; m; m = m->DataSet()->impl()->dataSetField)
        m->DataSet()->impl()->modified = true;
    d->rebindDetails();
    d->stateEvent();
    d->layoutEvent();
    d->dataEvent(nullptr);
    d->doEvent(AfterPost);
}

void TClientDataSet::Cancel()
{
    if (!d->active)
        return;
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    d->doEvent(BeforeCancel);
    d->cancelDetails();
    d->state = DataSetState::Browse;
    d->modified = false;
    d->editRow = kNone;
    d->insertBefore = -1;
    d->rebindDetails();
    // Freed only after the details were rebound: with the state back in Browse they have returned
    // to the stored row's tables, and until then they pointed into the scratch row's.
    d->releaseScratch();
    d->invalidateCalc();
    d->stateEvent();
    d->dataEvent(nullptr);
    d->doEvent(AfterCancel);
}

void TClientDataSet::Delete()
{
    d->checkActive();
    // A row not posted yet has nothing in the table to delete, so cancelling it is enough.
    if (d->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    d->syncView();
    if (d->view.empty())
        throw EDatabaseError(QStringLiteral("%1: não há registro para excluir").arg(dsName(this)));
    if (ReadOnly)
        throw EDatabaseError(QStringLiteral("%1: conjunto de dados somente leitura").arg(dsName(this)));
    if (d->state == DataSetState::Edit) {
        d->cancelDetails();
        d->state = DataSetState::Browse;
        d->releaseScratch();
        d->modified = false;
    }
    d->doEvent(BeforeDelete);
    d->doEvent(BeforeScroll);
    const uint32_t rowBefore = d->currentRow();
    const int posAntes = d->pos;
    const size_t vistaAntes = d->view.size();
    d->masterEdit();
    d->syncView();
    // The master's edit may have put this cursor on the first row of its copy; without going back,
    // that row would be deleted instead.
    d->keepPosition(posAntes, vistaAntes);
    Table* t = d->table;
    const uint32_t row = d->currentRow() != kNone ? d->currentRow() : rowBefore;
    const uint64_t versionBefore = t->version;
    d->locate.rowLeaving(*t, row);
    // What is logged depends on the row's history. A row inserted here and not applied simply
    // vanishes and takes its change with it, so inserting and deleting one row leaves the count
    // where it was. An untouched row becomes a new change.
    const uint8_t st = t->status[row];
    if (!LogChanges) {
        t->status[row] = rsFree;
    } else if (st == rsInserted) {
        t->status[row] = rsFree;
        --t->changes;
    } else if (st == rsUnmodified) {
        t->status[row] = rsDeleted;
        ++t->changes;
    } else {
        t->status[row] = rsDeleted; // modified: the change count already holds it
    }
    // A freed row no longer needs its original copy, so that slot is freed with it.
    if (t->status[row] == rsFree) {
        auto it = t->original.find(row);
        if (it != t->original.end()) {
            t->status[it.value()] = rsFree;
            t->original.erase(it);
        }
    }
    // the view is the natural order itself when nothing orders, filters or limits it
    const bool viewIsOrder = d->keys.empty() && !d->filtered && !d->masterSource && d->view.size() == t->order.size()
        && d->pos >= 0 && d->pos < int(d->view.size()) && t->order[size_t(d->pos)] == row;
    // Here view and order hold the same rows at the same positions, so both erasures go by
    // position. Otherwise the row has to be searched for in each.
    if (viewIsOrder) {
        t->order.erase(t->order.begin() + d->pos);
        d->view.erase(d->view.begin() + d->pos);
    } else {
        t->order.erase(std::find(t->order.begin(), t->order.end(), row));
        auto vit = std::find(d->view.begin(), d->view.end(), row);
        if (vit != d->view.end())
            d->view.erase(vit);
    }
    t->touch();
    d->locate.rowBack(*t, versionBefore, 0xFFFFFFFFu);
    d->viewVersion = t->version;
    ++d->viewStamp;
    if (d->pos >= int(d->view.size()))
        d->pos = int(d->view.size()) - 1;
    // The cursor stays at the same position, now on the row that followed, or on the new last row
    // when the last one was deleted.
    d->bof = d->pos <= 0;
    d->eof = d->view.empty();
    for (TField* m = d->dataSetField; m; m = m->DataSet()->impl()->dataSetField)
        m->DataSet()->impl()->modified = true;
    d->layoutEvent();
    d->doEvent(AfterDelete);
    d->scrolled();
    d->doEvent(AfterScroll);
}

bool TClientDataSet::Modified() const
{
    return d->modified;
}

// Values are matched to fields in order. A calculated or nested field uses up its value without
// storing it, while lookup and aggregate fields take none. A null is skipped, so a default from
// OnNewRecord stays. Surplus values are ignored.
void TClientDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    try {
        int k = 0;
        for (const auto& f : d->fields) {
            if (k >= values.size())
                break;
            const FieldKind kind = f->Kind();
            if (kind == FieldKind::Data || kind == FieldKind::InternalCalc || kind == FieldKind::Calculated) {
                if (f->DataType() != FieldType::DataSet && kind != FieldKind::Calculated && !values[k].isNull())
                    f->SetValue(values[k]);
                ++k;
            }
        }
        Post();
    } catch (...) {
        // An error in a value or in Post leaves no half-filled row open.
        Cancel();
        throw;
    }
}

// Settles an open edit before the cursor moves: posted when something changed, cancelled
// otherwise. The sources hand over their controls' values first, because that may be what makes
// the record modified. Post may raise, and then the caller's move does not happen.
void TClientDataSet::CheckBrowseMode()
{
    d->checkActive();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    for (TDataSource* s : d->sources) {
        if (s->OnUpdateData)
            s->OnUpdateData(s);
        emit s->updateData();
    }
    if (d->deepModified())
        Post();
    else
        Cancel();
}

void TClientDataSet::Impl::syncDetailDefs()
{
    // the detail's fields are the nested field's (its layout as merged with the
    // packet); fields added to the detail itself that the nested field lacks stay after them
    if (!dataSetField)
        return;
    const QVector<TFieldDef>& child = dataSetField->d->def.childDefs;
    QVector<TFieldDef> extra;
    for (const auto& x : defs.items()) {
        bool there = false;
        for (const auto& c : child)
            there |= c.name.compare(x.name, Qt::CaseInsensitive) == 0;
        // Stored fields that the master's layout lacks are dropped, since the nested table has no
        // column for them.
        if (!there && !isStoredKind(x.kind))
            extra.append(x);
    }
    defs.Clear();
    for (const auto& x : child)
        defs.Add(x);
    for (const auto& x : extra)
        defs.Add(x);
}

// Takes the details, at every level, off tables that are about to be replaced. The table and row
// are remembered so that rebindDetails can restore the cursor if the same table comes back.
void TClientDataSet::Impl::detachDetails()
{
    for (TClientDataSet* dd : details) {
        auto* di = dd->impl();
        di->detachDetails();
        if (di->table) {
            di->detachedFrom = di->table;
            di->detachedRow = di->currentRow();
        }
        di->table = nullptr;
        di->viewTable = nullptr;
        di->scratch = kNone;
        di->view.clear();
        di->pos = -1;
    }
}

// A detail marks its masters only when it is posted, so one still being edited has to be asked
// directly.
bool TClientDataSet::Impl::deepModified() const
{
    if (modified)
        return true;
    for (TClientDataSet* dd : details) {
        auto* di = dd->impl();
        if (di->active && (di->state == DataSetState::Edit || di->state == DataSetState::Insert) && di->deepModified())
            return true;
    }
    return false;
}

// --- navigation

void TClientDataSet::First()
{
    d->checkActive();
    CheckBrowseMode();
    d->doEvent(BeforeScroll);
    d->syncView();
    d->pos = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->scrolled();
    d->doEvent(AfterScroll);
}

void TClientDataSet::Last()
{
    d->checkActive();
    CheckBrowseMode();
    d->doEvent(BeforeScroll);
    // Without this the cursor would stop at the last row fetched so far, not at the last one the
    // provider has.
    if (FetchOnDemand)
        d->fetchAll();
    d->syncView();
    d->pos = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    d->scrolled();
    d->doEvent(AfterScroll);
}

int TClientDataSet::MoveBy(int distance)
{
    d->checkActive();
    CheckBrowseMode();
    d->doEvent(BeforeScroll);
    d->syncView();
    // From position 7, a move of 5 needs 13 rows in the view.
    if (distance > 0 && FetchOnDemand && d->pos >= 0)
        d->fetchUntil(size_t(d->pos) + size_t(distance) + 1);
    int moved = 0;
    const int n = int(d->view.size());
    if (n == 0) {
        d->bof = d->eof = true;
    } else if (distance > 0) {
        if (!d->eof || d->pos < n - 1) {
            // With 10 rows and the cursor at 7, a move of 5 stops at 9, having moved 2, and sets
            // eof. A move of 1 from the last row moves 0 and sets eof too, which is what ends a
            // loop of Next until Eof.
            const int target = std::min(n - 1, d->pos + distance);
            moved = target - d->pos;
            d->pos = target;
            d->bof = false;
            d->eof = moved < distance;
        }
    } else if (distance < 0) {
        if (!d->bof || d->pos > 0) {
            // The mirror case with negative numbers: from position 2, a move of -5 stops at 0
            // having moved -2, and as -2 is greater than -5, bof is set.
            const int target = std::max(0, d->pos + distance);
            moved = target - d->pos;
            d->pos = target;
            d->eof = false;
            d->bof = moved > distance;
        }
    }
    if (moved)
        d->scrolled();
    d->doEvent(AfterScroll);
    return moved;
}

void TClientDataSet::Next()
{
    MoveBy(1);
}
void TClientDataSet::Prior()
{
    MoveBy(-1);
}

// The view is brought up to date first, since a changed table may have altered the rows the flag
// speaks of; that is why a const method needs the cast.
bool TClientDataSet::Eof() const
{
    const_cast<Impl*>(d.get())->syncView();
    return !d->active || d->eof || d->view.empty();
}
bool TClientDataSet::Bof() const
{
    const_cast<Impl*>(d.get())->syncView();
    return !d->active || d->bof || d->view.empty();
}

int TClientDataSet::RecNo() const
{
    if (!d->active)
        return -1;
    const_cast<Impl*>(d.get())->syncView();
    // A row being inserted is numbered where it will go: before the third row it is 3, and at the
    // end of a view of 10 it is 11.
    if (d->state == DataSetState::Insert)
        return d->insertBefore >= 0 ? d->insertBefore + 1 : int(d->view.size()) + 1;
    return d->pos < 0 ? -1 : d->pos + 1;
}

void TClientDataSet::SetRecNo(int recNo)
{
    d->checkActive();
    CheckBrowseMode();
    d->syncView();
    if (recNo > int(d->view.size()) && FetchOnDemand)
        d->fetchUntil(size_t(recNo));
    // A number outside the view, or the one already current, moves nothing and raises no scroll
    // event.
    if (recNo < 1 || recNo > int(d->view.size()) || recNo == d->pos + 1)
        return;
    d->doEvent(BeforeScroll);
    d->pos = recNo - 1;
    d->bof = false;
    d->eof = false;
    d->scrolled();
    d->doEvent(AfterScroll);
}

int TClientDataSet::RecordCount() const
{
    if (!d->active)
        return 0;
    const_cast<Impl*>(d.get())->syncView();
    return int(d->view.size());
}

bool TClientDataSet::IsEmpty() const
{
    if (!d->active)
        return true;
    // The row being inserted counts, although it is not in the view yet.
    if (d->state == DataSetState::Insert)
        return false;
    return RecordCount() == 0;
}

TBookmark TClientDataSet::GetBookmark() const
{
    const uint32_t r = d->currentRow();
    if (r == kNone)
        return TBookmark();
    return bookmarkOfRow(r);
}

// A bookmark is the row's slot number in four bytes, not its position, so it still finds the row
// after the view is sorted again. Another size, such as an empty bookmark, means no row.
static uint32_t bookmarkRow(const TBookmark& b)
{
    if (b.size() != 4)
        return kNone;
    uint32_t r;
    std::memcpy(&r, b.constData(), 4);
    return r;
}

bool TClientDataSet::BookmarkValid(const TBookmark& b) const
{
    const uint32_t r = bookmarkRow(b);
    if (r == kNone || !d->active)
        return false;
    const_cast<Impl*>(d.get())->syncView();
    return std::find(d->view.begin(), d->view.end(), r) != d->view.end();
}

void TClientDataSet::GotoBookmark(const TBookmark& b)
{
    d->checkActive();
    CheckBrowseMode();
    d->syncView();
    const uint32_t r = bookmarkRow(b);
    auto it = r == kNone ? d->view.end() : std::find(d->view.begin(), d->view.end(), r);
    // Raised before the scroll events and before the cursor is touched, so a failed jump leaves it
    // on its row, though an open edit has already been settled.
    if (it == d->view.end())
        throw EDatabaseError(QStringLiteral("%1: registro não encontrado").arg(dsName(this)));
    d->doEvent(BeforeScroll);
    d->pos = int(it - d->view.begin());
    d->bof = d->eof = false;
    d->scrolled();
    d->doEvent(AfterScroll);
}

// Orders two bookmarks by their place in the current view. One without a row comes first, and one
// whose row is not visible comes after the visible ones.
int TClientDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    const uint32_t ra = bookmarkRow(a), rb = bookmarkRow(b);
    if (ra == rb)
        return 0;
    if (ra == kNone)
        return -1;
    if (rb == kNone)
        return 1;
    const_cast<Impl*>(d.get())->syncView();
    auto ia = std::find(d->view.begin(), d->view.end(), ra);
    auto ib = std::find(d->view.begin(), d->view.end(), rb);
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// Lets fn read another row through the ordinary fields without moving the cursor or raising scroll
// events. A number outside the view returns without calling fn.
void TClientDataSet::ReadRow(int recNo, const std::function<void()>& fn) const
{
    Impl* di = d.get();
    if (!di->active)
        return;
    di->syncView();
    if (recNo < 1 || recNo > int(di->view.size()))
        return;
    const uint32_t row = di->view[size_t(recNo - 1)];
    const bool editing = di->state == DataSetState::Edit || di->state == DataSetState::Insert;
    // The row being edited is read from the scratch copy, so fn sees the values typed but not
    // posted.
    if (editing && row == di->editRow) {
        fn();
        return;
    }
    const uint32_t saved = di->readOverride;
    const DataSetState st = di->state;
    // The override makes readSlot answer with this row. If another row is being edited the state
    // shows Browse meanwhile, so checkEditing refuses a write from fn instead of letting it reach
    // the scratch copy. Both are restored on an error, and calculated values are dropped on the
    // way in and out, as they belong to one row.
    di->readOverride = row;
    if (editing)
        di->state = DataSetState::Browse;
    di->invalidateCalc();
    try {
        fn();
    } catch (...) {
        di->readOverride = saved;
        di->state = st;
        di->invalidateCalc();
        throw;
    }
    di->readOverride = saved;
    di->state = st;
    di->invalidateCalc();
}

void TClientDataSet::DisableControls()
{
    // Calls nest: only the first saves the state, and only the matching last EnableControls lets
    // notifications through again.
    if (d->disableCount++ == 0) {
        d->disabledState = d->state;
        d->pendingData = d->pendingLayout = false;
    }
}

void TClientDataSet::EnableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    if (d->disabledState != d->state)
        d->stateEvent();
    // However many changes were made in between, the sources get one layout and one data
    // notification.
    if (d->active || d->pendingLayout) {
        d->pendingLayout = false;
        d->pendingData = false;
        d->layoutEvent();
        d->dataEvent(nullptr);
    }
}

bool TClientDataSet::ControlsDisabled() const
{
    return d->disableCount > 0;
}

// --- nested datasets

void TClientDataSet::SetDataSetField(TField* nestedField)
{
    if (d->dataSetField == nestedField)
        return;
    // Closed before changing hands, while it can still let go of the rows of its present master.
    if (d->active)
        Close();
    if (d->dataSetField) {
        auto* mi = d->dataSetField->DataSet()->impl();
        mi->details.erase(std::remove(mi->details.begin(), mi->details.end(), this), mi->details.end());
        if (d->dataSetField->d->nested == this)
            d->dataSetField->d->nested = nullptr;
    }
    d->dataSetField = nestedField;
    if (!nestedField)
        return;
    if (nestedField->DataType() != FieldType::DataSet)
        throw EDatabaseError(
            QStringLiteral("O campo '%1' não é um conjunto de dados aninhado").arg(nestedField->FieldName()));
    if (nestedField->d->nested && nestedField->d->nested != this && nestedField->d->ownsNested) {
        TClientDataSet* old = nestedField->d->nested;
        // The dataset being replaced is unlinked at once, because deleteLater only destroys it
        // when control returns to the event loop.
        old->impl()->dataSetField = nullptr;
        auto* mi = nestedField->DataSet()->impl();
        mi->details.erase(std::remove(mi->details.begin(), mi->details.end(), old), mi->details.end());
        old->deleteLater();
    }
    nestedField->d->nested = this;
    nestedField->d->ownsNested = nestedField->d->ownsNested && nestedField->d->nested == this;
    auto* mi = nestedField->DataSet()->impl();
    mi->details.push_back(this);
    d->syncDetailDefs();
    d->buildFields();
    if (mi->active)
        Open();
}

TField* TClientDataSet::DataSetField() const
{
    return d->dataSetField;
}

void TClientDataSet::SetMasterSource(TDataSource* source)
{
    // The earlier master must be disconnected, or its moves would go on rebuilding this view.
    if (d->masterConn)
        QObject::disconnect(d->masterConn);
    d->masterSource = source;
    if (source) {
        d->masterConn = QObject::connect(source, &TDataSource::dataChanged, this, [this](TField* f) {
            // A field argument means a change to a single field of the master; only a notification
            // for the whole record chooses the detail rows again.
            if (f || !d->active)
                return;
            const uint32_t keep = d->currentRow();
            Q_UNUSED(keep);
            if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
                CheckBrowseMode();
            // The rows now belong to another master record, so the cursor starts at the first one.
            d->rebuildView(kNone);
            d->layoutEvent();
            d->scrolled();
            d->doEvent(AfterScroll);
        });
    }
    // An open dataset is narrowed to the master's rows at once, without waiting for the master to
    // move.
    if (d->active) {
        d->rebuildView(kNone);
        d->layoutEvent();
        d->scrolled();
    }
}

TDataSource* TClientDataSet::MasterSource() const
{
    return d->masterSource;
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(QObject* owner) : QObject(owner), d(std::make_unique<Impl>())
{
}

TDataSource::TDataSource(TClientDataSet* dataSet, QObject* owner) : TDataSource(owner)
{
    SetDataSet(dataSet);
}

// The dataset notifies its sources through plain pointers, so a source leaves the list before it
// goes.
TDataSource::~TDataSource()
{
    if (d->dataSet)
        d->dataSet->impl()->sources.removeAll(this);
}

TClientDataSet* TDataSource::DataSet() const
{
    return d->dataSet;
}

// Moves the source from one dataset's list to the other's, then announces a new layout and new
// data, so that what is shown follows even when the dataset is null.
void TDataSource::SetDataSet(TClientDataSet* ds)
{
    if (d->dataSet == ds)
        return;
    if (d->dataSet)
        d->dataSet->impl()->sources.removeAll(this);
    d->dataSet = ds;
    if (ds)
        ds->impl()->sources.append(this);
    emit layoutChanged();
    emit dataChanged(nullptr);
}

bool TDataSource::Enabled() const
{
    return d->enabled;
}
void TDataSource::SetEnabled(bool on)
{
    if (d->enabled == on)
        return;
    d->enabled = on;
    emit layoutChanged();
}

// A disabled source reports Inactive whatever its dataset is doing, as if the dataset were closed.
DataSetState TDataSource::State() const
{
    return d->dataSet && d->enabled ? d->dataSet->State() : DataSetState::Inactive;
}

} // namespace qv::data
