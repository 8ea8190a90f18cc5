#include "server/appserver/providers.h"

#include "server/appserver/sequence.h"
#include "server/appserver/values.h"

#include <QHash>

#include <cmath>

namespace qv::appserver {

using namespace qv::catalog;

namespace {

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Values a provider's SQL may reference: the request's parameters (converted to
// the declared types) and, in a detail, the master row.
class Bindings {
public:
    Bindings(const ProviderDef& p, const QVector<RequestParam>& req, const CustomerScope& scope)
        : provider_(p), scope_(scope)
    {
        // Match declared parameters to the request's by name and occurrence.
        QHash<QString, int> seenDecl;
        for (const ParamDef& d : p.params) {
            const int occ = ++seenDecl[d.name.toUpper()];
            QJsonValue jv(QJsonValue::Null);
            QString jt;
            int n = 0;
            for (const RequestParam& r : req) {
                if (same(r.name, d.name) && ++n == occ) {
                    jv = r.value;
                    jt = r.type;
                    break;
                }
            }
            FieldType t = d.type;
            if (t == FieldType::Unknown && !jt.isEmpty())
                fieldTypeFromName(jt, &t);
            QVariant v;
            try {
                v = jsonToDb(t, jv, d.scale);
            } catch (const std::invalid_argument& e) {
                throw ProviderError(QStringLiteral("Parâmetro %1: %2").arg(d.name, QString::fromStdString(e.what())));
            }
            // The customer is the session's: none given means it, another is refused.
            if (scope.restricted && same(d.name, QStringLiteral("CLICODIGO"))) {
                if (v.isNull())
                    v = scope.customer;
                else if (v.toLongLong() != scope.customer)
                    throw ProviderError(
                        QStringLiteral("Parâmetro CLICODIGO: o cliente %1 não é o do usuário desta sessão.")
                            .arg(v.toLongLong()));
            }
            values_.append({d.name.toUpper(), occ, v});
        }
    }

    QVariant value(const ValueRef& r) const
    {
        if (r.session)
            return scope_.customer;
        if (r.master) {
            if (!master_)
                throw ProviderError(QStringLiteral("{%1} fora de um detalhe").arg(r.toString()));
            return master_->value(r.name.toUpper());
        }
        for (const Entry& e : values_)
            if (e.name == r.name.toUpper() && e.occurrence == r.occurrence)
                return e.value;
        return QVariant();
    }

    // Replaces each {reference} by ? and appends its value.
    QString expand(const QString& sql, QVariantList* out) const
    {
        QString result;
        result.reserve(sql.size());
        bool quoted = false;
        for (int i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            if (quoted || c != QLatin1Char('{')) {
                result += c;
                continue;
            }
            const int end = sql.indexOf(QLatin1Char('}'), i);
            ValueRef r;
            if (end < 0 || !ValueRef::parse(sql.mid(i + 1, end - i - 1), &r))
                throw ProviderError(QStringLiteral("Referência inválida em %1").arg(sql));
            result += QLatin1Char('?');
            out->append(value(r));
            i = end;
        }
        return result;
    }

    Bindings withMaster(const QHash<QString, QVariant>* master) const
    {
        Bindings b(*this);
        b.master_ = master;
        return b;
    }

    const ProviderDef& provider() const { return provider_; }
    const CustomerScope& scope() const { return scope_; }

    // The provider's customer condition for this session (empty: no restriction).
    QString customerCondition(QVariantList* values) const
    {
        if (!scope_.restricted || provider_.customer.isEmpty())
            return QString();
        return QLatin1Char('(') + expand(provider_.customer, values) + QLatin1Char(')');
    }

private:
    struct Entry {
        QString name;
        int occurrence;
        QVariant value;
    };
    const ProviderDef& provider_;
    CustomerScope scope_;
    QVector<Entry> values_;
    const QHash<QString, QVariant>* master_ = nullptr;
};

bool blank(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

bool equalValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const double da = a.toString().toDouble(&okA);
    const double db = b.toString().toDouble(&okB);
    if (okA && okB)
        return da == db;
    return same(a.toString(), b.toString());
}

bool holds(const QVector<ValueTest>& tests, const Bindings& b)
{
    for (const ValueTest& t : tests) {
        const QVariant v = b.value(t.ref);
        bool any = false;
        for (const QVariant& x : t.values)
            any = any || equalValues(v, x);
        if (!any)
            return false;
    }
    return true;
}

bool anyHolds(const QVector<ValueTest>& tests, const Bindings& b)
{
    for (const ValueTest& t : tests) {
        QVector<ValueTest> one{t};
        if (holds(one, b))
            return true;
    }
    return false;
}

// The WHERE of a source for these bindings (without the leading WHERE).
QStringList conditions(const SourceDef& s, const Bindings& b, QVariantList* values)
{
    QStringList out;
    for (const Condition& c : s.where) {
        if (!c.when.isEmpty() && !holds(c.when, b))
            continue;
        if (!c.unless.isEmpty() && anyHolds(c.unless, b))
            continue;
        if (c.optional) {
            bool skip = false;
            for (const ValueRef& r : referencesIn(c.sql))
                skip = skip || blank(b.value(r));
            if (skip)
                continue;
        }
        out << QLatin1Char('(') + b.expand(c.sql, values) + QLatin1Char(')');
    }
    return out;
}

QJsonArray fieldsMetadata(const QVector<ProviderField>& fields)
{
    QJsonArray out;
    for (const ProviderField& f : fields) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), f.name);
        o.insert(QStringLiteral("type"), fieldTypeName(f.type));
        if (f.size > 0)
            o.insert(QStringLiteral("size"), f.size);
        if (f.type == FieldType::BCD) {
            o.insert(QStringLiteral("precision"), f.precision);
            o.insert(QStringLiteral("scale"), f.scale);
        }
        if (f.key)
            o.insert(QStringLiteral("key"), true);
        if (f.readOnly)
            o.insert(QStringLiteral("readonly"), true);
        if (f.required)
            o.insert(QStringLiteral("required"), true);
        if (f.isNested() && f.detail)
            o.insert(QStringLiteral("fields"), fieldsMetadata(f.detail->fields));
        out.append(o);
    }
    return out;
}

QString keyViolationText(const DbError& e, const QString& table)
{
    return QStringLiteral("KEY VIOLATION: registro já cadastrado em %1 (%2)").arg(table, e.message());
}

// Reads rows of a source: the select with its conditions plus extra ones, and the
// nested details of each row.
class Reader {
public:
    explicit Reader(Database& db) : db_(db) { }

    QJsonArray rows(
        const SourceDef& s, const Bindings& b, const QStringList& extra, const QVariantList& extraValues, int limit)
    {
        QVariantList values;
        QStringList cols;
        QVector<int> plain; // index in fields of each selected column
        for (int i = 0; i < s.fields.size(); ++i) {
            const ProviderField& f = s.fields[i];
            if (f.isNested())
                continue;
            cols << b.expand(s.selectExpr(f), &values) + QStringLiteral(" AS ") + quoteIdentifier(f.name);
            plain << i;
        }
        if (cols.isEmpty())
            cols << QStringLiteral("1");
        QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + b.expand(s.from, &values);
        QStringList where = conditions(s, b, &values);
        where << extra;
        values << extraValues;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        if (!s.orderBy.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + b.expand(s.orderBy, &values);
        if (limit >= 0)
            sql += QStringLiteral(" LIMIT ") + QString::number(limit);

        auto st = db_.prepare(sql);
        st->bindAll(values);
        QJsonArray out;
        while (st->step()) {
            QHash<QString, QVariant> rowValues;
            QVector<QJsonValue> row(s.fields.size());
            for (int c = 0; c < plain.size(); ++c) {
                const ProviderField& f = s.fields[plain[c]];
                const QVariant v = st->value(c);
                rowValues.insert(f.name.toUpper(), v);
                row[plain[c]] = dbToJson(f.type, v, f.size, f.scale);
            }
            for (int i = 0; i < s.fields.size(); ++i) {
                const ProviderField& f = s.fields[i];
                if (!f.isNested() || !f.detail)
                    continue;
                row[i] = detailRows(*f.detail, b, rowValues);
            }
            QJsonArray r;
            for (const QJsonValue& v : row)
                r.append(v);
            out.append(r);
        }
        return out;
    }

    QJsonArray detailRows(const DetailDef& d, const Bindings& b, const QHash<QString, QVariant>& master)
    {
        const Bindings db = b.withMaster(&master);
        QStringList extra;
        QVariantList values;
        for (const auto& l : d.link) {
            extra << QStringLiteral("%1.%2 IS ?").arg(d.alias, quoteIdentifier(l.first));
            values << master.value(l.second.toUpper());
        }
        return rows(d, db, extra, values, -1);
    }

private:
    Database& db_;
};

struct RowResult {
    int id = 0;
    QJsonObject values;
    QString error;
};

// Applies one delta, row by row, each under a savepoint.
class Applier {
public:
    Applier(Database& db, const Bindings& b, int maxErrors, const RowGuard* guard, const QJsonArray& params)
        : db_(db), b_(b), maxErrors_(maxErrors), guard_(guard), params_(params)
    {
    }

    // false: the error tolerance was exceeded (the caller rolls back).
    bool applyRows(
        const SourceDef& s, const QJsonArray& rows, const QHash<QString, QVariant>* master, const QString& masterError)
    {
        for (const QJsonValue& rv : rows) {
            if (!applyRow(s, rv.toObject(), master, masterError))
                return false;
        }
        return true;
    }

    QVector<RowResult> results;
    int errorCount = 0;

private:
    static QJsonValue member(const QJsonObject& o, const QString& name, bool* found)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (same(it.key(), name)) {
                *found = true;
                return it.value();
            }
        }
        *found = false;
        return QJsonValue();
    }

    QVariant fieldValue(const ProviderField& f, const QJsonValue& v)
    {
        try {
            return jsonToDb(f.type, v, f.scale);
        } catch (const std::invalid_argument& e) {
            throw ProviderError(QStringLiteral("Campo %1: %2").arg(f.name, QString::fromStdString(e.what())));
        }
    }

    // The row as a map of upper-case field name to stored value.
    QHash<QString, QVariant> toMap(const SourceDef& s, const QJsonObject& o)
    {
        QHash<QString, QVariant> m;
        for (const ProviderField& f : s.fields) {
            if (f.isNested())
                continue;
            bool found = false;
            const QJsonValue v = member(o, f.name, &found);
            if (found)
                m.insert(f.name.toUpper(), fieldValue(f, v));
        }
        return m;
    }

    bool fail(int id, const QString& text)
    {
        results.append({id, QJsonObject(), text});
        ++errorCount;
        return maxErrors_ < 0 || errorCount <= maxErrors_;
    }

    void savepoint() { db_.exec(QStringLiteral("SAVEPOINT delta_row")); }
    void release() { db_.exec(QStringLiteral("RELEASE delta_row")); }
    void undo()
    {
        db_.exec(QStringLiteral("ROLLBACK TO delta_row"));
        db_.exec(QStringLiteral("RELEASE delta_row"));
    }

    QString keyWhere(const SourceDef& s, const QHash<QString, QVariant>& original, QVariantList* values)
    {
        QStringList parts;
        for (const ProviderField* k : s.keyFields()) {
            parts << quoteIdentifier(k->name) + QStringLiteral(" IS ?");
            values->append(original.value(k->name.toUpper()));
        }
        return parts.join(QStringLiteral(" AND "));
    }

    // Runs one statement of a row, turning database refusals into row errors.
    QString runRowStatement(const SourceDef& s, const QString& sql, const QVariantList& values, int* changed)
    {
        try {
            db_.exec(sql, values);
            if (changed)
                *changed = db_.changes();
            return QString();
        } catch (const DbError& e) {
            if (e.isConstraintViolation())
                return keyViolationText(e, s.table);
            return e.message();
        }
    }

    QString insert(const SourceDef& s, const QJsonObject& row, const QHash<QString, QVariant>* master,
        QHash<QString, QVariant>* current, QJsonObject* assigned)
    {
        bool found = false;
        const QJsonObject values = member(row, QStringLiteral("values"), &found).toObject();
        QHash<QString, QVariant> cols; // column (upper) -> value
        QHash<QString, QString> names; // column (upper) -> spelling
        const QHash<QString, QVariant> given = toMap(s, values);
        for (const ProviderField& f : s.fields) {
            if (!f.isWritten())
                continue;
            const QString up = f.name.toUpper();
            if (given.contains(up)) {
                cols.insert(up, given.value(up));
                names.insert(up, f.name);
            }
        }
        if (const auto* d = static_cast<const DetailDef*>(master ? &s : nullptr)) {
            for (const auto& l : d->link) {
                const QString up = l.first.toUpper();
                const QVariant mv = master->value(l.second.toUpper());
                if (!equalValues(cols.value(up), mv) && !(cols.value(up).isNull() && mv.isNull())) {
                    if (s.field(l.first))
                        assigned->insert(s.field(l.first)->name,
                            dbToJson(s.field(l.first)->type, mv, s.field(l.first)->size, s.field(l.first)->scale));
                }
                cols.insert(up, mv);
                names.insert(up, l.first);
            }
        }
        for (const auto& ins : s.onInsert) {
            const QString up = ins.first.toUpper();
            if (!cols.value(up).isNull())
                continue;
            QVariantList vals;
            const QString expr = b_.withMaster(master).expand(ins.second, &vals);
            const QVariant v = db_.scalar(QStringLiteral("SELECT ") + expr, vals);
            cols.insert(up, v);
            names.insert(up, ins.first);
            if (const ProviderField* f = s.field(ins.first))
                assigned->insert(f->name, dbToJson(f->type, v, f->size, f->scale));
        }
        for (const ProviderField* k : s.keyFields()) {
            if (!k->serial)
                continue;
            const QString up = k->name.toUpper();
            const QVariant v = cols.value(up);
            if (v.isNull() || v.toLongLong() == 0 || v.toLongLong() == -1) {
                qint64 next = 0;
                try {
                    next = nextKey(db_, s.table, k->name);
                } catch (const SequenceExhausted& e) {
                    return e.message();
                }
                cols.insert(up, next);
                names.insert(up, k->name);
                assigned->insert(k->name, next);
            }
        }
        QStringList colNames, marks;
        QVariantList vals;
        for (auto it = cols.begin(); it != cols.end(); ++it) {
            colNames << quoteIdentifier(names.value(it.key()));
            marks << QStringLiteral("?");
            vals << it.value();
        }
        const QString sql = colNames.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(s.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(s.table), colNames.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const QString err = runRowStatement(s, sql, vals, nullptr);
        *current = given;
        for (auto it = cols.begin(); it != cols.end(); ++it)
            current->insert(it.key(), it.value());
        return err;
    }

    QString modify(const SourceDef& s, const QJsonObject& row, QHash<QString, QVariant>* current)
    {
        bool found = false;
        const QHash<QString, QVariant> original = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
        const QHash<QString, QVariant> changed = toMap(s, member(row, QStringLiteral("values"), &found).toObject());
        *current = original;
        for (auto it = changed.begin(); it != changed.end(); ++it)
            current->insert(it.key(), it.value());
        QStringList sets;
        QVariantList vals;
        for (const ProviderField& f : s.fields) {
            const QString up = f.name.toUpper();
            if (!f.isWritten() || !changed.contains(up))
                continue;
            sets << quoteIdentifier(f.name) + QStringLiteral(" = ?");
            vals << changed.value(up);
        }
        if (sets.isEmpty())
            return QString();
        const QString where = keyWhere(s, original, &vals);
        int n = 0;
        const QString err = runRowStatement(s,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(quoteIdentifier(s.table), sets.join(QStringLiteral(", ")), where),
            vals, &n);
        if (err.isEmpty() && n == 0)
            return notFound();
        return err;
    }

    QString remove(const SourceDef& s, const QJsonObject& row, QHash<QString, QVariant>* current)
    {
        bool found = false;
        *current = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
        QVariantList vals;
        const QString where = keyWhere(s, *current, &vals);
        int n = 0;
        const QString err = runRowStatement(
            s, QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteIdentifier(s.table), where), vals, &n);
        if (err.isEmpty() && n == 0)
            return notFound();
        return err;
    }

    static QString notFound()
    {
        return QStringLiteral("Registro não encontrado: foi alterado ou excluído por outro usuário.");
    }

    // Whether the row of these key values is one this request may touch: a row of
    // the provider within the session's customer, or a detail row of its master.
    bool belongs(const SourceDef& s, const QHash<QString, QVariant>& row, const QHash<QString, QVariant>* master)
    {
        QVariantList values;
        QStringList where;
        QString from;
        if (!master) {
            QVariantList customerValues;
            const QString customer = b_.customerCondition(&customerValues);
            if (customer.isEmpty())
                return true;
            from = b_.expand(s.from, &values);
            for (const ProviderField* k : s.keyFields()) {
                where << b_.expand(s.selectExpr(*k), &values) + QStringLiteral(" IS ?");
                values << row.value(k->name.toUpper());
            }
            where << customer;
            values << customerValues;
        } else {
            const auto* d = static_cast<const DetailDef*>(&s);
            from = quoteIdentifier(s.table);
            for (const ProviderField* k : s.keyFields()) {
                where << quoteIdentifier(k->name) + QStringLiteral(" IS ?");
                values << row.value(k->name.toUpper());
            }
            for (const auto& l : d->link) {
                where << quoteIdentifier(l.first) + QStringLiteral(" IS ?");
                values << master->value(l.second.toUpper());
            }
        }
        try {
            return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                  .arg(from, where.join(QStringLiteral(" AND "))),
                          values)
                       .toLongLong()
                > 0;
        } catch (const DbError&) {
            return false;
        }
    }

    // Details of a row: per nested field name, the detail rows' deltas.
    bool applyDetails(
        const SourceDef& s, const QJsonObject& row, const QHash<QString, QVariant>& current, const QString& masterError)
    {
        bool found = false;
        const QJsonObject details = member(row, QStringLiteral("details"), &found).toObject();
        for (auto it = details.begin(); it != details.end(); ++it) {
            const ProviderField* f = s.field(it.key());
            if (!f || !f->isNested() || !f->detail)
                throw ProviderError(QStringLiteral("Detalhe desconhecido: %1").arg(it.key()));
            if (!applyRows(*f->detail, it.value().toArray(), &current, masterError))
                return false;
        }
        return true;
    }

    bool applyRow(
        const SourceDef& s, const QJsonObject& row, const QHash<QString, QVariant>* master, const QString& masterError)
    {
        bool found = false;
        const int id = member(row, QStringLiteral("id"), &found).toInt();
        const QString status = member(row, QStringLiteral("status"), &found).toString();
        const bool hasDetails = member(row, QStringLiteral("details"), &found).isObject();
        if (!masterError.isEmpty()) {
            if (!fail(id, masterError))
                return false;
            // Its own details are refused likewise.
            return applyDetailsRefused(s, row, masterError);
        }
        if (s.readOnly && status != QLatin1String("unmodified"))
            return fail(id, QStringLiteral("Este cadastro não aceita alterações por aqui."))
                && applyDetailsRefused(s, row, QStringLiteral("Este cadastro não aceita alterações por aqui."));

        // A row changed (or carrying changed details) must be one of the rows this
        // request may touch; a key from elsewhere is a row that is not there.
        const bool checked = !(s.readOnly && master)
            && (status == QLatin1String("modified") || status == QLatin1String("deleted")
                || (status == QLatin1String("unmodified") && hasDetails));
        if (checked && !belongs(s, toMap(s, member(row, QStringLiteral("original"), &found).toObject()), master))
            return fail(id, notFound())
                && (!hasDetails
                    || applyDetailsRefused(s, row, QStringLiteral("Registro mestre recusado: ") + notFound()));

        QHash<QString, QVariant> current;
        QJsonObject assigned;
        QString err;
        if (status == QLatin1String("deleted")) {
            // Details go before the master they belong to.
            current = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
            const int before = errorCount;
            if (hasDetails && !applyDetails(s, row, current, QString()))
                return false;
            if (errorCount > before)
                return fail(id, QStringLiteral("Registro não excluído: seus detalhes foram recusados."));
            savepoint();
            bool handled = false;
            err = guardRow(s, status, row, master, &handled);
            if (err.isEmpty() && !handled)
                err = remove(s, row, &current);
        } else {
            savepoint();
            bool handled = false;
            if (status == QLatin1String("inserted") || status == QLatin1String("modified"))
                err = guardRow(s, status, row, master, &handled);
            if (!err.isEmpty() || handled) {
                current = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
                const QHash<QString, QVariant> changed
                    = toMap(s, member(row, QStringLiteral("values"), &found).toObject());
                for (auto it = changed.begin(); it != changed.end(); ++it)
                    current.insert(it.key(), it.value());
            } else if (status == QLatin1String("inserted")) {
                err = insert(s, row, master, &current, &assigned);
                if (err.isEmpty() && !master && !belongs(s, current, nullptr))
                    err = QStringLiteral("Registro recusado: não pertence ao cliente do usuário desta sessão.");
            } else if (status == QLatin1String("modified"))
                err = modify(s, row, &current);
            else if (status == QLatin1String("unmodified"))
                current = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
            else
                err = QStringLiteral("Situação de registro desconhecida: %1").arg(status);
        }
        if (!err.isEmpty()) {
            undo();
            if (!fail(id, err))
                return false;
            if (status != QLatin1String("deleted") && hasDetails)
                return applyDetailsRefused(s, row, QStringLiteral("Registro mestre recusado: ") + err);
            return true;
        }
        release();
        if (!assigned.isEmpty())
            results.append({id, assigned, QString()});
        if (status != QLatin1String("deleted") && hasDetails)
            return applyDetails(s, row, current, QString());
        return true;
    }

    // The provider's guard on one of its own rows (details are not guarded).
    QString guardRow(const SourceDef& s, const QString& status, const QJsonObject& row,
        const QHash<QString, QVariant>* master, bool* handled)
    {
        *handled = false;
        if (!guard_ || master || &s != &b_.provider())
            return QString();
        bool found = false;
        RowChange change{db_, b_.scope(), params_, status, {}, {}};
        if (status != QLatin1String("inserted"))
            change.original = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
        if (status != QLatin1String("deleted"))
            change.values = toMap(s, member(row, QStringLiteral("values"), &found).toObject());
        try {
            const RowVerdict v = (*guard_)(change);
            *handled = v.refusal.isEmpty() && v.handled;
            return v.refusal;
        } catch (const DbError& e) {
            return e.message();
        } catch (const SequenceExhausted& e) {
            return e.message();
        }
    }

    bool applyDetailsRefused(const SourceDef& s, const QJsonObject& row, const QString& why)
    {
        bool found = false;
        const QJsonObject details = member(row, QStringLiteral("details"), &found).toObject();
        for (auto it = details.begin(); it != details.end(); ++it) {
            const ProviderField* f = s.field(it.key());
            if (!f || !f->detail)
                continue;
            if (!applyRows(*f->detail, it.value().toArray(), nullptr, why))
                return false;
        }
        return true;
    }

    Database& db_;
    const Bindings& b_;
    int maxErrors_;
    const RowGuard* guard_;
    const QJsonArray& params_;
};

} // namespace

QVector<RequestParam> readParams(const QJsonArray& params)
{
    QVector<RequestParam> out;
    for (const QJsonValue& v : params) {
        const QJsonObject o = v.toObject();
        out.append({o.value(QLatin1String("name")).toString(), o.value(QLatin1String("type")).toString(),
            o.value(QLatin1String("value"))});
    }
    return out;
}

ProviderEngine::ProviderEngine(Database& db, const Catalog& catalog) : db_(db), catalog_(catalog)
{
}

const ProviderDef& ProviderEngine::find(const QString& serverClass, const QString& provider) const
{
    const ProviderDef* p = catalog_.provider(serverClass, provider);
    if (!p)
        throw ProviderError(QStringLiteral("Provider %1 não encontrado em %2").arg(provider, serverClass));
    return *p;
}

void ProviderEngine::setGuard(const QString& serverClass, const QString& provider, RowGuard g)
{
    guards_.insert((serverClass + QLatin1Char('.') + provider).toUpper(), std::move(g));
}

const RowGuard* ProviderEngine::guard(const QString& serverClass, const QString& provider) const
{
    const auto it = guards_.constFind((serverClass + QLatin1Char('.') + provider).toUpper());
    return it == guards_.constEnd() ? nullptr : &it.value();
}

QJsonObject ProviderEngine::metadata(const SourceDef& src)
{
    QJsonObject m;
    m.insert(QStringLiteral("fields"), fieldsMetadata(src.fields));
    return m;
}

namespace {

// A núcleo named by a request's parameters must be one of the session's customer.
void checkNucleoParams(Database& db, const ProviderDef& p, const Bindings& b)
{
    if (!b.scope().restricted)
        return;
    for (const ParamDef& d : p.params) {
        if (!same(d.name, QStringLiteral("NUCCODIGO")))
            continue;
        ValueRef r;
        r.name = d.name;
        const QVariant v = b.value(r);
        if (v.isNull() || v.toLongLong() == 0)
            continue;
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
                  {v, b.scope().customer})
                .toLongLong()
            == 0)
            throw ProviderError(
                QStringLiteral("Parâmetro NUCCODIGO: o núcleo %1 não é do cliente do usuário desta sessão.")
                    .arg(v.toLongLong()));
    }
}

} // namespace

QJsonObject ProviderEngine::getRecords(const QString& serverClass, const QString& provider, const QJsonArray& params,
    int packetRecords, const CustomerScope& scope)
{
    const ProviderDef& p = find(serverClass, provider);
    const Bindings b(p, readParams(params), scope);
    checkNucleoParams(db_, p, b);
    QJsonObject packet;
    packet.insert(QStringLiteral("metadata"), metadata(p));
    if (packetRecords == 0) {
        packet.insert(QStringLiteral("rows"), QJsonArray());
    } else {
        Reader r(db_);
        QVariantList values;
        const QString customer = b.customerCondition(&values);
        packet.insert(QStringLiteral("rows"),
            r.rows(p, b, customer.isEmpty() ? QStringList() : QStringList{customer}, values,
                packetRecords < 0 ? -1 : packetRecords));
    }
    return packet;
}

QJsonObject ProviderEngine::applyUpdates(const QString& serverClass, const QString& provider, const QJsonObject& delta,
    int maxErrors, const QJsonArray& params, const CustomerScope& scope)
{
    const ProviderDef& p = find(serverClass, provider);
    const Bindings b(p, readParams(params), scope);
    checkNucleoParams(db_, p, b);
    if (!delta.value(QLatin1String("rows")).isArray())
        throw ProviderError(QStringLiteral("Delta sem linhas"));
    Applier a(db_, b, maxErrors, guard(serverClass, provider), params);
    Transaction tx(db_);
    const bool ok = a.applyRows(p, delta.value(QLatin1String("rows")).toArray(), nullptr, QString());
    QJsonArray rows;
    if (ok) {
        tx.commit();
        for (const RowResult& r : a.results) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), r.id);
            if (r.error.isEmpty()) {
                o.insert(QStringLiteral("values"), r.values);
            } else {
                o.insert(QStringLiteral("error"), r.error);
                o.insert(QStringLiteral("errorCode"), 0);
            }
            rows.append(o);
        }
    } else {
        tx.rollback();
        // Nothing was applied: only the refusals are reported.
        for (const RowResult& r : a.results) {
            if (r.error.isEmpty())
                continue;
            QJsonObject o;
            o.insert(QStringLiteral("id"), r.id);
            o.insert(QStringLiteral("error"), r.error);
            o.insert(QStringLiteral("errorCode"), 0);
            rows.append(o);
        }
    }
    QJsonObject result;
    result.insert(QStringLiteral("errorCount"), a.errorCount);
    result.insert(QStringLiteral("committed"), ok);
    result.insert(QStringLiteral("rows"), rows);
    return result;
}

QJsonObject ProviderEngine::rowRequest(const QString& serverClass, const QString& provider,
    const QJsonObject& keyPacket, const QJsonArray& params, const CustomerScope& scope)
{
    const ProviderDef& p = find(serverClass, provider);
    const Bindings b(p, readParams(params), scope);
    checkNucleoParams(db_, p, b);
    const QJsonArray fields
        = keyPacket.value(QLatin1String("metadata")).toObject().value(QLatin1String("fields")).toArray();
    const QJsonArray row = keyPacket.value(QLatin1String("rows")).toArray().at(0).toArray();
    if (fields.isEmpty() || row.isEmpty())
        throw ProviderError(QStringLiteral("Pedido de registro sem chave"));
    QStringList extra;
    QVariantList values;
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = fields.at(i).toObject().value(QLatin1String("name")).toString();
        const ProviderField* f = p.field(name);
        if (!f || f->isNested() || !f->key)
            throw ProviderError(QStringLiteral("Campo de chave desconhecido: %1").arg(name));
        QVariantList exprValues;
        extra << b.expand(p.selectExpr(*f), &exprValues) + QStringLiteral(" IS ?");
        values << exprValues;
        try {
            values << jsonToDb(f->type, row.at(i), f->scale);
        } catch (const std::invalid_argument& e) {
            throw ProviderError(QStringLiteral("Campo %1: %2").arg(f->name, QString::fromStdString(e.what())));
        }
    }
    // The key finds the row among the provider's rows: its own conditions and the
    // customer's still apply.
    const QString customer = b.customerCondition(&values);
    if (!customer.isEmpty())
        extra << customer;
    Reader r(db_);
    QJsonObject packet;
    packet.insert(QStringLiteral("metadata"), metadata(p));
    packet.insert(QStringLiteral("rows"), r.rows(p, b, extra, values, 1));
    return packet;
}

} // namespace qv::appserver
