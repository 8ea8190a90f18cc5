/*
 * Keeps tables in memory as JSON, one per provider name, and answers requests for records, single
 * rows and updates from them. AS_GetRecords() and AS_GetNextPacket() share packet(), whose "next"
 * object is the position the client hands back to continue. AS_ApplyUpdates() keeps a copy of the
 * rows, lets applyRows() change them in place and restores the copy when too many were refused.
 * applyRows() and applyDetails() call each other to follow nested rows to any depth. Requests are
 * counted or recorded along the way, so that a test can inspect them.
 */
#include "platform/testing/testing_provider.h"

#include "platform/data/jsonpacket.h"

#include <QJsonDocument>

namespace qv::data {

namespace {

// Values go by position, in the order of the definitions, and nested data sets recurse with their
// child definitions. A row shorter than the definitions yields invalid variants for the rest
// instead of reading out of range.
QJsonArray rowToJson(const QVector<TFieldDef>& defs, const QVariantList& row)
{
    QJsonArray out;
    for (int i = 0; i < defs.size(); ++i) {
        const QVariant v = row.value(i);
        if (defs[i].type == FieldType::DataSet) {
            QJsonArray child;
            for (const QVariant& r : v.toList())
                child.append(rowToJson(defs[i].childDefs, r.toList()));
            out.append(child);
        } else {
            out.append(valueToJson(defs[i].type, defs[i].scale, v));
        }
    }
    return out;
}

// Ignores case and returns the first match. On -1 the update code drops the value, so a delta may
// carry names the provider does not have.
int fieldIndex(const QJsonArray& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].toObject().value(QLatin1String("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A number may arrive as a JSON number on one side and as text on the other, so 12.5 equals
// "12.50". Two texts are compared without surrounding blanks: "AB " equals "AB".
bool sameValue(const QJsonValue& a, const QJsonValue& b)
{
    if (a.isDouble() && b.isString())
        return a.toDouble() == b.toString().toDouble();
    if (a.isString() && b.isDouble())
        return b.toDouble() == a.toString().toDouble();
    if (a.isString() && b.isString())
        return a.toString().trimmed() == b.toString().trimmed();
    return a == b;
}

// Returns the first row that agrees on the fields marked as key, or -1. A field absent from
// keyValues is not compared, so with none present the first row matches. Names are looked up here
// with their exact case, unlike in fieldIndex().
int findByKey(const QJsonArray& fields, const QJsonArray& rows, const QJsonObject& keyValues)
{
    QVector<int> keys;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].toObject().value(QLatin1String("key")).toBool())
            keys << i;
    // Without a marked key the whole row identifies itself, except for nested rows, which are
    // content of their own.
    if (keys.isEmpty())
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].toObject().value(QLatin1String("type")).toString() != QLatin1String("nested"))
                keys << i;
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        bool ok = true;
        for (int k : keys) {
            const QString name = fields[k].toObject().value(QLatin1String("name")).toString();
            if (!keyValues.contains(name))
                continue;
            if (!sameValue(row[k], keyValues.value(name))) {
                ok = false;
                break;
            }
        }
        if (ok)
            return r;
    }
    return -1;
}

// One object serves the whole recursion, so errors in nested rows count towards the same total as
// those of the outer rows.
struct ApplyContext {
    QString provider;
    // Borrowed and dereferenced without a check, so it must point to a function object; that
    // object may be empty, and then nothing is refused.
    const std::function<QString(const QString&, const QString&, const QJsonObject&)>* refuse;
    int errors = 0;
    QJsonArray results;
};

void applyRows(ApplyContext& ctx, const QJsonArray& fields, QJsonArray& rows, const QJsonArray& delta,
    const QJsonObject& masterKeys);

// Applies the nested deltas of one row, handing the row's key values down as master keys. The row
// must already hold its final keys, and the caller must store it back, as only the caller's copy
// is changed.
void applyDetails(ApplyContext& ctx, const QJsonArray& fields, QJsonArray& row, const QJsonObject& details)
{
    QJsonObject keys;
    for (int i = 0; i < fields.size(); ++i) {
        const QJsonObject f = fields[i].toObject();
        if (f.value(QLatin1String("key")).toBool())
            keys.insert(f.value(QLatin1String("name")).toString(), row[i]);
    }
    for (auto it = details.begin(); it != details.end(); ++it) {
        const int nf = fieldIndex(fields, it.key());
        if (nf < 0)
            continue;
        // A copy: applyRows() changes it, and the assignment after the call puts it back into the
        // row.
        QJsonArray child = row[nf].toArray();
        applyRows(
            ctx, fields[nf].toObject().value(QLatin1String("fields")).toArray(), child, it.value().toArray(), keys);
        row[nf] = child;
    }
}

void applyRows(ApplyContext& ctx, const QJsonArray& fields, QJsonArray& rows, const QJsonArray& delta,
    const QJsonObject& masterKeys)
{
    for (const auto& x : delta) {
        const QJsonObject o = x.toObject();
        const int id = o.value(QLatin1String("id")).toInt();
        const QString status = o.value(QLatin1String("status")).toString();
        // Asked before the row is looked up or touched, so a refused row changes nothing and its
        // details are not visited.
        const QString refusal = *ctx.refuse ? (*ctx.refuse)(ctx.provider, status, o) : QString();
        auto refuseRow = [&](const QString& msg) {
            ++ctx.errors;
            ctx.results.append(QJsonObject{
                {QStringLiteral("id"), id}, {QStringLiteral("error"), msg}, {QStringLiteral("errorCode"), 0}});
        };
        if (!refusal.isEmpty()) {
            refuseRow(refusal);
            continue;
        }
        const QJsonObject details = o.value(QLatin1String("details")).toObject();
        if (status == QLatin1String("inserted")) {
            // Starts with one element per field, so that indexes into the fields are also valid in
            // the row; values not sent stay null, or an empty list for nested fields.
            QJsonArray row;
            for (int i = 0; i < fields.size(); ++i) {
                const QJsonObject f = fields[i].toObject();
                row.append(f.value(QLatin1String("type")).toString() == QLatin1String("nested")
                        ? QJsonValue(QJsonArray())
                        : QJsonValue(QJsonValue::Null));
            }
            const QJsonObject values = o.value(QLatin1String("values")).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                const int i = fieldIndex(fields, it.key());
                if (i >= 0)
                    row[i] = it.value();
            }
            QJsonObject assigned;
            for (int i = 0; i < fields.size(); ++i) {
                const QJsonObject f = fields[i].toObject();
                const QString name = f.value(QLatin1String("name")).toString();
                // Null, 0 and -1 count as not yet assigned and are filled in below where a master
                // key or a generated number applies.
                const bool empty
                    = row[i].isNull() || (row[i].isDouble() && (row[i].toDouble() == 0 || row[i].toDouble() == -1));
                if (!empty)
                    continue;
                // Comes before numbering: a detail field with the same name as a key of its master
                // takes the master's value, even if it is itself an integer key.
                if (masterKeys.contains(name)) {
                    row[i] = masterKeys.value(name);
                    assigned.insert(name, row[i]);
                } else if (f.value(QLatin1String("key")).toBool()
                    && f.value(QLatin1String("type")).toString() == QLatin1String("integer")) {
                    // One more than the highest value among the rows of this list: 3 and 7 give 8,
                    // an empty list gives 1. For nested rows the list is that of their own master
                    // row only.
                    double mx = 0;
                    for (const auto& r : rows)
                        mx = std::max(mx, r.toArray()[i].toDouble());
                    row[i] = qint64(mx) + 1;
                    assigned.insert(name, row[i]);
                }
            }
            // Reported under the delta's row id, so that the client can tell which of its rows
            // received the values.
            if (!assigned.isEmpty())
                ctx.results.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("values"), assigned}});
            // Must follow the key assignment, because the details copy the keys from this row, and
            // precede the append, which stores the row with its details.
            applyDetails(ctx, fields, row, details);
            rows.append(row);
            continue;
        }
        // Searched by the original values, since the new ones may change the key itself.
        const int at = findByKey(fields, rows, o.value(QLatin1String("original")).toObject());
        if (at < 0) {
            refuseRow(QStringLiteral("Registro não encontrado"));
            continue;
        }
        QJsonArray row = rows[at].toArray();
        if (status == QLatin1String("deleted")) {
            // The changed copy is dropped with the row; what remains of this call is in ctx, where
            // a refused detail still counts as an error.
            applyDetails(ctx, fields, row, details);
            rows.removeAt(at);
            continue;
        }
        if (status == QLatin1String("modified")) {
            const QJsonObject values = o.value(QLatin1String("values")).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                const int i = fieldIndex(fields, it.key());
                if (i >= 0)
                    row[i] = it.value();
            }
        }
        // Also reached with a status other than the three above; such a row keeps its own values
        // and only passes its details on.
        applyDetails(ctx, fields, row, details);
        rows[at] = row;
    }
}

} // namespace

// Expects the shape packet() produces: fields under "metadata" and the row arrays under "rows".
// Bytes that are not a JSON object give a provider without fields or rows. An existing provider of
// the same name, in whatever case, is replaced.
void TestingAppServer::AddProvider(const QString& name, const QByteArray& packet)
{
    const QJsonObject o = QJsonDocument::fromJson(packet).object();
    Provider p;
    p.fields = o.value(QLatin1String("metadata")).toObject().value(QLatin1String("fields")).toArray();
    p.rows = o.value(QLatin1String("rows")).toArray();
    providers_.insert(name.toLower(), p);
}

// Builds the same JSON form from typed definitions, so both ways of adding a provider are served
// by the same code.
void TestingAppServer::AddProvider(
    const QString& name, const QVector<TFieldDef>& fields, const QList<QVariantList>& rows)
{
    Provider p;
    for (const auto& f : fields)
        p.fields.append(fieldDefToJson(f));
    for (const auto& r : rows)
        p.rows.append(rowToJson(fields, r));
    providers_.insert(name.toLower(), p);
}

bool TestingAppServer::HasProvider(const QString& name) const
{
    return providers_.contains(name.toLower());
}

// Throws for an unknown name rather than creating an empty provider. The reference points into the
// map, so it should not be kept across an AddProvider() call.
const TestingAppServer::Provider& TestingAppServer::provider(const QString& name) const
{
    auto it = providers_.constFind(name.toLower());
    if (it == providers_.constEnd())
        throw EDatabaseError(QStringLiteral("Provedor '%1' não encontrado").arg(name));
    return it.value();
}

TestingAppServer::Provider& TestingAppServer::provider(const QString& name)
{
    auto it = providers_.find(name.toLower());
    if (it == providers_.end())
        throw EDatabaseError(QStringLiteral("Provedor '%1' não encontrado").arg(name));
    return it.value();
}

QJsonArray TestingAppServer::Rows(const QString& name) const
{
    return provider(name).rows;
}
QJsonArray TestingAppServer::Fields(const QString& name) const
{
    return provider(name).fields;
}
void TestingAppServer::SetRows(const QString& name, const QJsonArray& rows)
{
    provider(name).rows = rows;
}

// Undefined stands for an unknown field or a row out of range, which keeps it distinct from a
// stored null.
QJsonValue TestingAppServer::Value(const QString& name, int row, const QString& field) const
{
    const Provider& p = provider(name);
    const int i = fieldIndex(p.fields, field);
    if (i < 0 || row < 0 || row >= p.rows.size())
        return QJsonValue(QJsonValue::Undefined);
    return p.rows[row].toArray()[i];
}

QByteArray TestingAppServer::AS_GetRecords(
    const QString& providerName, const TParams& params, int packetRecords, const DetailPackets&)
{
    ++GetRecordsCount;
    RequestParams.append(paramsToJson(params));
    // Offset 0 and no key: the packet starts at the first matching row.
    return packet(providerName, params, packetRecords, 0, QJsonValue(QJsonValue::Undefined));
}

QByteArray TestingAppServer::AS_GetNextPacket(const QString& providerName, const TParams& params, int packetRecords,
    const QByteArray& position, const DetailPackets&)
{
    ++GetNextPacketCount;
    RequestParams.append(paramsToJson(params));
    const QJsonObject o = QJsonDocument::fromJson(position).object();
    // The position is the "next" object of the packet before. Bytes that cannot be parsed, or that
    // lack an offset, give -1 and are rejected.
    const int offset = o.value(QLatin1String("offset")).toInt(-1);
    if (offset < 0)
        throw EDatabaseError(QStringLiteral("Posição de pacote inválida"));
    return packet(providerName, params, packetRecords < 0 ? -1 : packetRecords, offset, o.value(QLatin1String("key")));
}

// A positive packetRecords limits the rows, 0 sends the field definitions alone, and a negative
// value sends all the rows from the start on.
QByteArray TestingAppServer::packet(
    const QString& providerName, const TParams& params, int packetRecords, int offset, const QJsonValue& after)
{
    const Provider& p = provider(providerName);
    int keyField = -1;
    for (int i = 0; i < p.fields.size() && keyField < 0; ++i)
        if (p.fields[i].toObject().value(QLatin1String("key")).toBool())
            keyField = i;
    // Filtered before any counting, so offsets refer to matching rows; a client has to repeat the
    // same parameters for its position to hold.
    QVector<QJsonArray> matching;
    for (const auto& r : p.rows)
        if (!Where || Where(providerName, params, r.toArray()))
            matching << r.toArray();
    // the next packet begins after the last row sent while it is there, else at its offset
    int start = offset;
    // Keeps the place when rows before it come or go. After keys 1 and 2 were sent the offset is
    // 2; if row 1 is then deleted, key 2 is found at index 0 and the start becomes 1, which is row
    // 3, where the offset alone would skip it.
    if (keyField >= 0 && !after.isUndefined())
        for (int i = 0; i < matching.size(); ++i)
            if (matching[i].at(keyField) == after)
                start = i + 1;
    QJsonArray rows;
    int matched = 0;
    bool more = false;
    for (const QJsonArray& r : matching) {
        if (matched++ < start)
            continue;
        // Only a row beyond the limit sets the flag, so a last packet that is exactly full
        // announces no further one. Five rows in packets of 2 give offsets 2 and 4, then one row
        // without "next".
        if (packetRecords > 0 && rows.size() >= packetRecords) {
            more = true;
            break;
        }
        if (packetRecords == 0)
            break;
        rows.append(r);
    }
    QJsonObject o;
    o.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("fields"), p.fields}});
    o.insert(QStringLiteral("rows"), rows);
    if (more) {
        QJsonObject next{{QStringLiteral("offset"), start + int(rows.size())}};
        // The list cannot be empty here, because more is set only after a positive limit was
        // reached.
        if (keyField >= 0)
            next.insert(QStringLiteral("key"), rows.last().toArray().at(keyField));
        o.insert(QStringLiteral("next"), next);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray TestingAppServer::AS_ApplyUpdates(
    const QString& providerName, const QByteArray& delta, int maxErrors, const TParams& params)
{
    Q_UNUSED(params);
    Provider& p = provider(providerName);
    Deltas.append(delta);
    const QJsonObject d = QJsonDocument::fromJson(delta).object();
    // QJsonArray shares its data until one side is written to, so this copy keeps the old rows
    // while applyRows() changes p.rows.
    const QJsonArray before = p.rows;
    ApplyContext ctx;
    ctx.provider = providerName;
    ctx.refuse = &Refuse;
    applyRows(ctx, p.fields, p.rows, d.value(QLatin1String("rows")).toArray(), QJsonObject());
    bool committed = true;
    // A negative maxErrors sets no limit and keeps the rows that succeeded; with 0 a single
    // refusal undoes the whole delta.
    if (maxErrors >= 0 && ctx.errors > maxErrors) {
        committed = false;
        p.rows = before;
        // Assigned values are left out after the undo, since they belong to rows that are no
        // longer stored.
        QJsonArray onlyErrors;
        for (const auto& r : ctx.results)
            if (r.toObject().contains(QLatin1String("error")))
                onlyErrors.append(r);
        ctx.results = onlyErrors;
    }
    QJsonObject res;
    res.insert(QStringLiteral("errorCount"), ctx.errors);
    res.insert(QStringLiteral("committed"), committed);
    res.insert(QStringLiteral("rows"), ctx.results);
    return QJsonDocument(res).toJson(QJsonDocument::Compact);
}

// The key packet describes itself: its metadata names the values of its first row, and the pairs
// go to findByKey().
QByteArray TestingAppServer::AS_RowRequest(
    const QString& providerName, const QByteArray& keyPacket, const TParams& params)
{
    Q_UNUSED(params);
    const Provider& p = provider(providerName);
    ++RowRequestCount;
    const QJsonObject k = QJsonDocument::fromJson(keyPacket).object();
    const QJsonArray kf = k.value(QLatin1String("metadata")).toObject().value(QLatin1String("fields")).toArray();
    const QJsonArray kr = k.value(QLatin1String("rows")).toArray().first().toArray();
    QJsonObject keys;
    for (int i = 0; i < kf.size(); ++i)
        keys.insert(kf[i].toObject().value(QLatin1String("name")).toString(), kr[i]);
    const int at = findByKey(p.fields, p.rows, keys);
    QJsonArray rows;
    // A row that is not found gives an empty list, not an error; the client has to check for it.
    if (at >= 0)
        rows.append(p.rows[at]);
    QJsonObject o;
    o.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("fields"), p.fields}});
    o.insert(QStringLiteral("rows"), rows);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace qv::data
