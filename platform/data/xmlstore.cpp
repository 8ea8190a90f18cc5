// XML data packets with their change log: the dataset's rows (statuses, original
// values, details) to and from the DataPacket of xmlpacket.h.
#include "platform/data/dataset_p.h"
#include "platform/data/jsonpacket.h"

#if __has_include("platform/data/xmlpacket.h")
#include "platform/data/xmlpacket.h"

namespace qv::data::detail {

namespace {

// Reads one cell in the form PacketRow holds. A BCD cell is an integer scaled by the column's
// scale, so it leaves as text that keeps its decimals: 125000 at scale 2 becomes "1250.00". Nested
// columns give null because rowOf carries their rows in details.
QVariant toPacketValue(const Column& c, uint32_t s)
{
    if (c.isNull(s) || c.type == FieldType::DataSet)
        return QVariant();
    if (c.type == FieldType::BCD)
        return QVariant(bcdToString(c.i64(s), c.scale, QLatin1Char('.'), false));
    return cellValue(c, s);
}

// Inverse of toPacketValue, also used for the slots of original values. BCD text goes straight to
// the scaled integer ("1250.00" at scale 2 is stored as 125000); a BCD value that is not text, and
// every other type, goes through convertForField.
void setFromPacket(Column& c, uint32_t s, const TFieldDef& def, const QVariant& v)
{
    // An invalid QVariant also arrives here when a row has fewer values than the table has fields,
    // so the missing ones become null.
    if (!v.isValid() || v.isNull()) {
        setCell(c, s, QVariant());
        return;
    }
    if (c.type == FieldType::BCD && v.typeId() == QMetaType::QString) {
        qint64 m;
        const QByteArray b = v.toString().toLatin1();
        // The field's precision bounds the digits. The cell is written only after both failure
        // checks, so it never receives a partly parsed number.
        const int r = parseDecimal(std::string_view(b.constData(), size_t(b.size())), c.scale, m, def.precision);
        if (r == Decimal::Overflow)
            throw EDecimalOverflow(
                QStringLiteral("O valor %1 excede a capacidade do campo '%2' (%3 dígitos, %4 decimais)")
                    .arg(v.toString(), def.name)
                    .arg(def.precision)
                    .arg(def.scale));
        if (r != Decimal::Ok)
            throw EDatabaseError(QStringLiteral("Valor '%1' inválido para o campo '%2'").arg(v.toString(), def.name));
        c.setI64(s, m);
        return;
    }
    setCell(c, s, convertForField(def, v, def.name));
}

std::vector<PacketRow> rowsOf(const Table& t);

// Builds the packet row of slot s. Current values come from s and the fetched ones from the slot
// that t.original maps it to. It recurses through rowsOf for nested tables, so detail rows carry
// their own statuses.
PacketRow rowOf(const Table& t, uint32_t s)
{
    PacketRow r;
    switch (t.status[s]) {
    case rsModified:
        r.status = UpdateStatus::Modified;
        break;
    case rsInserted:
        r.status = UpdateStatus::Inserted;
        break;
    case rsDeleted:
        r.status = UpdateStatus::Deleted;
        break;
    default:
        r.status = UpdateStatus::Unmodified;
        break;
    }
    auto orig = t.original.constFind(s);
    const bool hasOrig = orig != t.original.constEnd();
    bool anyNested = false;
    for (size_t i = 0; i < t.cols.size(); ++i) {
        const Column& c = t.cols[i];
        // a deleted row travels with the values as fetched
        const uint32_t vs = r.status == UpdateStatus::Deleted && hasOrig ? orig.value() : s;
        r.values.append(toPacketValue(c, vs));
        // Without an original slot the list is filled with nulls, which keeps it as long as values
        // and indexed by field.
        if (r.status == UpdateStatus::Modified)
            r.original.append(hasOrig ? toPacketValue(c, orig.value()) : QVariant());
        anyNested |= c.type == FieldType::DataSet;
    }
    if (anyNested) {
        r.details.resize(t.cols.size());
        for (size_t i = 0; i < t.cols.size(); ++i) {
            const Column& c = t.cols[i];
            // Details are taken from the row's own slot even when its values came from the
            // original slot, since fillTable gives original slots no nested table.
            if (c.type == FieldType::DataSet && c.nested[s])
                r.details[i] = rowsOf(*c.nested[s]);
        }
    }
    return r;
}

// Merges the live rows of t.order with the deleted ones, which are not in it, using the slot
// number as position: with order 0, 2, 3 and slot 1 deleted, the rows leave as 0, 1, 2, 3.
std::vector<PacketRow> rowsOf(const Table& t)
{
    std::vector<PacketRow> out;
    out.reserve(t.order.size());
    // natural order, each pending deletion where its row was (so that the change
    // log keeps its order when read back)
    std::vector<uint32_t> deleted;
    // Scanning the slots upwards leaves this list sorted, which the merge below needs because k
    // only moves forward.
    for (uint32_t s = 0; s < t.nslots; ++s)
        if (t.status[s] == rsDeleted)
            deleted.push_back(s);
    size_t k = 0;
    for (const uint32_t s : t.order) {
        while (k < deleted.size() && deleted[k] < s)
            out.push_back(rowOf(t, deleted[k++]));
        out.push_back(rowOf(t, s));
    }
    // What is left are deletions in slots above those already passed, or all of them when no live
    // row remains.
    while (k < deleted.size())
        out.push_back(rowOf(t, deleted[k++]));
    return out;
}

// Loads packet rows into t, one slot per row plus a second one for the original of a modified row,
// and recurses for nested fields. Values are matched to columns by index, so t must have been
// built from the same field list as the packet.
void fillTable(Table& t, const std::vector<PacketRow>& rows)
{
    for (const PacketRow& r : rows) {
        uint8_t st = rsUnmodified;
        switch (r.status) {
        case UpdateStatus::Modified:
            st = rsModified;
            break;
        case UpdateStatus::Inserted:
            st = rsInserted;
            break;
        case UpdateStatus::Deleted:
            st = rsDeleted;
            break;
        default:
            break;
        }
        const uint32_t s = t.newSlot(st);
        for (int i = 0; i < t.defs.size(); ++i) {
            Column& c = t.cols[size_t(i)];
            if (c.type == FieldType::DataSet) {
                // The detail table is created even when the packet has no rows for it, so each row
                // loaded here has one.
                auto child = t.newDetail(size_t(i));
                if (size_t(i) < r.details.size())
                    fillTable(*child, r.details[size_t(i)]);
                c.nested[s] = std::move(child);
                continue;
            }
            setFromPacket(c, s, t.defs[i], r.values.value(i));
        }
        // A modified row that came without originals keeps its status but gets no entry in
        // t.original; rowOf then reports its originals as null.
        if (st == rsModified && !r.original.isEmpty()) {
            // The original's slot goes neither into t.order nor into the change count. It is
            // reachable only through t.original, and rowsOf passes over it because its status is
            // not rsDeleted.
            const uint32_t o = t.newSlot(rsOriginal);
            for (int i = 0; i < t.defs.size(); ++i) {
                Column& c = t.cols[size_t(i)];
                if (c.type != FieldType::DataSet)
                    setFromPacket(c, o, t.defs[i], r.original.value(i));
            }
            t.original.insert(s, o);
        }
        // Counts this table's own rows; changed detail rows are counted in their child table by
        // the recursive call.
        if (st != rsUnmodified)
            ++t.changes;
        if (st != rsDeleted)
            t.order.push_back(s);
    }
}

} // namespace

// The packet's properties stay empty here, as a Table built by tableFromXml does not keep those of
// the packet it came from.
QString tableToXml(const Table& t)
{
    DataPacket p;
    p.fields = t.defs;
    p.rows = rowsOf(t);
    return toXmlPacket(p);
}

// Returns a new table and leaves the packet's definitions in fields. If a value is refused while
// filling, the exception frees the table, but fields has already been assigned.
std::unique_ptr<Table> tableFromXml(const QString& xml, QVector<TFieldDef>& fields)
{
    const DataPacket p = parseXmlPacket(xml);
    fields = p.fields;
    auto t = std::make_unique<Table>(p.fields);
    fillTable(*t, p.rows);
    return t;
}

} // namespace qv::data::detail

namespace qv::data {

using namespace detail;

// With FetchOnDemand the remaining rows and details are fetched first, so the text holds the whole
// set. An inactive dataset gives a packet with its structure and no rows.
QString TClientDataSet::XMLData() const
{
    if (FetchOnDemand) {
        d->fetchAll();
        d->fetchDetailsLeft();
    }
    if (!d->active || !d->table) {
        Table empty(d->storedDefs());
        return tableToXml(empty);
    }
    return tableToXml(*d->table);
}

// Replaces structure and data together: the new table is complete before the old one is closed,
// then the definitions are merged, the table installed, the fields built and the dataset opened.
void TClientDataSet::SetXMLData(const QString& xml)
{
    if (d->dataSetField)
        throw EDatabaseError(QStringLiteral("Um conjunto detalhe recebe os dados do mestre"));
    QVector<TFieldDef> fields;
    std::unique_ptr<Table> t = tableFromXml(xml, fields); // raises before anything changes
    Close();
    d->detachDetails();
    // the packet's structure, with the attributes and the extra fields defined here
    QVector<TFieldDef> merged;
    for (const auto& f : fields) {
        // The packet decides order, type and size. Only presentation attributes, and the
        // InternalCalc kind, are taken from the definition of the same name here.
        TFieldDef x = f;
        const int i = d->defs.IndexOf(f.name);
        if (i >= 0) {
            const TFieldDef& mine = d->defs[i];
            x.displayLabel = mine.displayLabel;
            x.displayFormat = mine.displayFormat;
            x.editMask = mine.editMask;
            if (mine.kind == FieldKind::InternalCalc)
                x.kind = FieldKind::InternalCalc;
        }
        merged.append(x);
    }
    for (const auto& mine : d->defs.items()) {
        // Data and InternalCalc fields that the packet lacks are dropped, having no column in the
        // new table. Fields of other kinds are kept, after the packet's.
        if (mine.kind == FieldKind::Data || mine.kind == FieldKind::InternalCalc)
            continue;
        bool inPacket = false;
        for (const auto& f : fields)
            inPacket |= f.name.compare(mine.name, Qt::CaseInsensitive) == 0;
        if (!inPacket)
            merged.append(mine);
    }
    d->defs.Clear();
    for (const auto& x : merged)
        d->defs.Add(x);
    // The table was built from the packet's own definitions, so it takes the merged ones by name.
    // Its order must not change, because fillTable and rowOf pair definitions and columns by
    // index.
    for (int i = 0; i < t->defs.size(); ++i)
        t->defs[i] = d->defs[d->defs.IndexOf(t->defs[i].name)];
    // own keeps the table alive and table is the plain pointer to it, so both are set together,
    // before buildFields and Open.
    d->own = std::shared_ptr<Table>(t.release());
    d->table = d->own.get();
    d->buildFields();
    Open();
}

} // namespace qv::data

#endif
