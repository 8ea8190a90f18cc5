#include "server/appserver/providers.h"

#include "server/appserver/rowrules.h"
#include "server/appserver/sequence.h"
#include "server/appserver/values.h"

#include <QHash>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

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

// One packet of a provider's rows and where the next one begins. The rows are
// read in the provider's order with its key added, so that the order is total,
// and the next packet begins after the last row's values of those terms: rows
// inserted or deleted meanwhile neither repeat nor hide others. A provider
// without a key pages by offset.
// The rows a kept query reads at most; past them the rest is read by the query
// from the last row's values. Where the list's order is not an index's, SQLite
// reads every row the search matches before it answers the first, keeping the
// bound's number of rows in its sorter, and a larger sorter costs more: 10,000
// rows more than doubled the first packet of a list of 100,000 companies. So a
// list's first packet keeps a query of some packets' rows, and the query opened
// where that one ended keeps more.
constexpr int kFirstCursorRows = 1000;
constexpr int kCursorRows = 10000;

struct OrderTerm {
    QString sql;
    bool desc = false;
};

struct Page {
    QVector<OrderTerm> terms; // keyset paging; empty: by offset
    QString offsetOrder; // the order by offset
    QVariantList after; // the packet begins after these values (empty: at the first row)
    qint64 offset = 0;
    QVariantList last; // the terms' values in the last row read
    bool more = false; // another packet follows

    QString orderBy() const
    {
        if (terms.isEmpty())
            return offsetOrder;
        QStringList parts;
        for (const OrderTerm& t : terms)
            parts << (t.desc ? t.sql + QStringLiteral(" DESC") : t.sql);
        return parts.join(QStringLiteral(", "));
    }

    // Rows after `after` in the order of the terms (ascending: nulls first).
    QString afterCondition(const Bindings& b, QVariantList* values) const
    {
        QStringList alternatives;
        for (int i = 0; i < terms.size(); ++i) {
            const QVariant& v = after[i];
            if (terms[i].desc && v.isNull())
                continue; // nothing sorts after a null in descending order
            QStringList parts;
            for (int j = 0; j < i; ++j) {
                parts << QLatin1Char('(') + b.expand(terms[j].sql, values) + QStringLiteral(") IS ?");
                values->append(after[j]);
            }
            if (!terms[i].desc) {
                if (v.isNull()) {
                    parts << QLatin1Char('(') + b.expand(terms[i].sql, values) + QStringLiteral(") IS NOT NULL");
                } else {
                    parts << QLatin1Char('(') + b.expand(terms[i].sql, values) + QStringLiteral(") > ?");
                    values->append(v);
                }
            } else {
                QString t = b.expand(terms[i].sql, values);
                values->append(v);
                parts << QStringLiteral("((") + t + QStringLiteral(") < ? OR (") + b.expand(terms[i].sql, values)
                        + QStringLiteral(") IS NULL)");
            }
            alternatives << QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
        return alternatives.isEmpty() ? QStringLiteral("0")
                                      : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
};

// The order of a source split into its terms; false when it cannot be paged by
// its values (a term with NULLS FIRST/LAST).
bool orderTerms(const QString& orderBy, QVector<OrderTerm>* out)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    QString cur;
    for (const QChar c : orderBy) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        parts << cur;
    for (QString t : parts) {
        t = t.trimmed();
        const QString up = t.toUpper();
        if (up.contains(QLatin1String("NULLS ")))
            return false;
        OrderTerm term;
        if (up.endsWith(QLatin1String(" DESC"))) {
            term.desc = true;
            t.chop(5);
        } else if (up.endsWith(QLatin1String(" ASC"))) {
            t.chop(4);
        }
        term.sql = t.trimmed();
        if (!term.sql.isEmpty())
            out->append(term);
    }
    return true;
}

QString squeezed(const QString& sql)
{
    QString out;
    for (const QChar c : sql)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

// How a source's rows are paged.
Page pageOf(const SourceDef& s)
{
    Page page;
    QVector<OrderTerm> terms;
    const QVector<const ProviderField*> keys = s.keyFields();
    if (keys.isEmpty() || !orderTerms(s.orderBy, &terms)) {
        page.offsetOrder = s.orderBy;
        return page;
    }
    for (const ProviderField* k : keys) {
        const QString expr = s.selectExpr(*k);
        bool there = false;
        for (const OrderTerm& t : terms)
            there = there || squeezed(t.sql) == squeezed(expr);
        if (!there)
            terms.append({expr, false});
    }
    page.terms = terms;
    return page;
}

// A value of a position as the client hands it back unchanged: integers as
// {"i": "text"}, blobs as {"b": base64}, reals as numbers, texts as strings.
QJsonValue positionValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonObject{{QStringLiteral("i"), QString::number(v.toLongLong())}};
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("b"), QString::fromLatin1(v.toByteArray().toBase64())}};
    default:
        if (v.isNull())
            return QJsonValue(QJsonValue::Null);
        return v.toString();
    }
}

ProviderError invalidPosition()
{
    return ProviderError(QStringLiteral("Posição de pacote inválida"));
}

// The value positionValue wrote; refuses anything else.
QVariant positionValueOf(const QJsonValue& v)
{
    if (v.isNull())
        return QVariant();
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return v.toDouble();
    if (v.isObject() && v.toObject().size() == 1 && v.toObject().value(QLatin1String("i")).isString()) {
        bool ok = false;
        const qint64 i = v.toObject().value(QLatin1String("i")).toString().toLongLong(&ok);
        if (!ok)
            throw invalidPosition();
        return i;
    }
    if (v.isObject() && v.toObject().size() == 1 && v.toObject().value(QLatin1String("b")).isString()) {
        const auto r = QByteArray::fromBase64Encoding(
            v.toObject().value(QLatin1String("b")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            throw invalidPosition();
        return *r;
    }
    throw invalidPosition();
}

// Where the next packet begins, as the client hands it back unchanged:
// {"after": [value, ...]} or {"offset": n}.
QJsonObject positionOf(const Page& page, qint64 rowsRead)
{
    QJsonObject o;
    if (page.terms.isEmpty()) {
        o.insert(QStringLiteral("offset"), double(page.offset + rowsRead));
        return o;
    }
    QJsonArray after;
    for (const QVariant& v : page.last)
        after.append(positionValue(v));
    o.insert(QStringLiteral("after"), after);
    return o;
}

// The position a client sent back, checked against the source's paging.
void readPosition(const QJsonValue& position, Page* page)
{
    if (!position.isObject())
        throw invalidPosition();
    const QJsonObject o = position.toObject();
    if (page->terms.isEmpty()) {
        const double n = o.value(QLatin1String("offset")).toDouble(-1);
        if (o.size() != 1 || !(n >= 0 && n <= 9.0e15) || n != std::floor(n))
            throw invalidPosition();
        page->offset = qint64(n);
        return;
    }
    const QJsonValue after = o.value(QLatin1String("after"));
    if (o.size() != 1 || !after.isArray() || after.toArray().size() != page->terms.size())
        throw invalidPosition();
    for (const QJsonValue& v : after.toArray())
        page->after << positionValueOf(v);
}

// The master fields (upper case) that a source's nested details read: their links
// and their {master.FIELD} references.
QSet<QString> masterFieldsOfDetails(const SourceDef& s)
{
    QSet<QString> out;
    for (const ProviderField& f : s.fields) {
        if (!f.isNested() || !f.detail)
            continue;
        const DetailDef& d = *f.detail;
        for (const auto& l : d.link)
            out.insert(l.second.toUpper());
        QStringList sql{d.from, d.orderBy};
        for (const Condition& c : d.where) {
            sql << c.sql;
            for (const QVector<ValueTest>* tests : {&c.when, &c.unless})
                for (const ValueTest& t : *tests)
                    if (t.ref.master)
                        out.insert(t.ref.name.toUpper());
        }
        for (const ProviderField& df : d.fields)
            sql << df.expr;
        for (const QString& text : sql)
            for (const ValueRef& r : referencesIn(text))
                if (r.master)
                    out.insert(r.name.toUpper());
    }
    return out;
}

// Where a detail's next packet begins: the nested field, the master row's key
// values and the detail's own position.
QJsonObject detailPosition(const SourceDef& master, const ProviderField& nested,
    const QHash<QString, QVariant>& masterValues, const Page& page, qint64 rowsRead)
{
    QJsonObject o = positionOf(page, rowsRead);
    QJsonArray key;
    for (const ProviderField* k : master.keyFields())
        key.append(positionValue(masterValues.value(k->name.toUpper())));
    o.insert(QStringLiteral("detail"), nested.name);
    o.insert(QStringLiteral("master"), key);
    return o;
}

// Reads rows of a source: the select with its conditions plus extra ones, and the
// nested details of each row. details: rows per packet of the top source's nested
// details (their own details come whole).
class Reader {
public:
    explicit Reader(Database& db, const RowRules* rules = nullptr, const DetailPackets* details = nullptr)
        : db_(db), rules_(rules), details_(details)
    {
    }

    // page: read one packet of the rows in the order of the page's terms; the
    // values of those terms in the last row read go to page->last.
    // kept (with page): the statement read past this packet, kept for the next,
    // reading keptRows rows at most; when it holds one already, the rows go on
    // from the row it stands on.
    QJsonArray rows(const SourceDef& s, const Bindings& b, const QStringList& extra, const QVariantList& extraValues,
        int limit, Page* page = nullptr, std::unique_ptr<Statement>* kept = nullptr, int keptRows = kCursorRows)
    {
        const DetailPackets* limits = details_ && !details_->isEmpty() ? details_ : nullptr;
        details_ = nullptr;
        const auto restore = qScopeGuard([this, limits] { details_ = limits; });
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
        if (page) {
            for (int i = 0; i < page->terms.size(); ++i)
                cols << b.expand(page->terms[i].sql, &values) + QStringLiteral(" AS _qv_pos%1").arg(i);
        }
        if (cols.isEmpty())
            cols << QStringLiteral("1");
        QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + b.expand(s.from, &values);
        QStringList where = conditions(s, b, &values);
        where << extra;
        values << extraValues;
        // a row that names another customer's register row is none of this session's
        if (rules_ && b.scope().restricted && !s.readOnly) {
            const QString own = rules_->readCondition(s, b.scope().customer, &values);
            if (!own.isEmpty())
                where << own;
        }
        if (page && !page->after.isEmpty())
            where << page->afterCondition(b, &values);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        const QString orderBy = page ? page->orderBy() : s.orderBy;
        if (!orderBy.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + b.expand(orderBy, &values);
        if (page && kept) {
            // read on packet after packet, up to a bound written as a number: the
            // planner then plans as for one packet (an index in the list's order,
            // or a sorter of the bound's rows) rather than sort every row
            sql += QStringLiteral(" LIMIT ") + QString::number(keptRows);
        } else if (page) {
            // one row more than the packet tells whether another packet follows
            sql += QStringLiteral(" LIMIT ") + QString::number(qint64(limit) + 1);
            if (page->offset > 0)
                sql += QStringLiteral(" OFFSET ") + QString::number(page->offset);
        } else if (limit >= 0) {
            sql += QStringLiteral(" LIMIT ") + QString::number(limit);
        }

        // the values of each row that its details read, by upper-case name (and
        // its key, which a detail's next packet names)
        QSet<QString> needed = masterFieldsOfDetails(s);
        if (limits)
            for (const ProviderField* k : s.keyFields())
                needed.insert(k->name.toUpper());
        QVector<QString> forDetails(plain.size());
        for (int c = 0; c < plain.size(); ++c) {
            const QString up = s.fields[plain[c]].name.toUpper();
            if (needed.contains(up))
                forDetails[c] = up;
        }

        const bool goesOn = kept && *kept;
        std::unique_ptr<Statement> own;
        if (!goesOn) {
            own = db_.prepare(sql);
            own->bindAll(values);
        }
        Statement* st = goesOn ? kept->get() : own.get();
        QJsonArray out;
        for (bool onRow = goesOn || st->step(); onRow; onRow = st->step()) {
            if (page) {
                if (out.size() >= limit) {
                    page->more = true;
                    break;
                }
                page->last.clear();
                for (int i = 0; i < page->terms.size(); ++i)
                    page->last << st->value(plain.size() + i);
            }
            QHash<QString, QVariant> rowValues;
            QVector<QJsonValue> row(s.fields.size());
            for (int c = 0; c < plain.size(); ++c) {
                const ProviderField& f = s.fields[plain[c]];
                const QVariant v = st->value(c);
                if (!forDetails[c].isEmpty())
                    rowValues.insert(forDetails[c], v);
                row[plain[c]] = dbToJson(f.type, v, f.size, f.scale);
            }
            for (int i = 0; i < s.fields.size(); ++i) {
                const ProviderField& f = s.fields[i];
                if (!f.isNested() || !f.detail)
                    continue;
                const int n = limits ? limits->value(f.name.toUpper(), 0) : 0;
                row[i] = n > 0 ? detailPacket(s, f, b, rowValues, n) : QJsonValue(detailRows(*f.detail, b, rowValues));
            }
            QJsonArray r;
            for (const QJsonValue& v : row)
                r.append(v);
            out.append(r);
        }
        if (kept && !goesOn)
            *kept = std::move(own);
        return out;
    }

    // The detail rows of a master row (limit and page: one packet of them).
    QJsonArray detailRows(const DetailDef& d, const Bindings& b, const QHash<QString, QVariant>& master, int limit = -1,
        Page* page = nullptr)
    {
        const Bindings db = b.withMaster(&master);
        QStringList extra;
        QVariantList values;
        for (const auto& l : d.link) {
            extra << QStringLiteral("%1.%2 IS ?").arg(d.alias, quoteIdentifier(l.first));
            values << master.value(l.second.toUpper());
        }
        return rows(d, db, extra, values, limit, page);
    }

    // The first n rows of a master row's detail: the rows alone when they are
    // all, else {"rows": [...], "next": where the detail's next packet begins}.
    QJsonValue detailPacket(const SourceDef& master, const ProviderField& nested, const Bindings& b,
        const QHash<QString, QVariant>& masterValues, int n)
    {
        Page page = pageOf(*nested.detail);
        const QJsonArray rows = detailRows(*nested.detail, b, masterValues, n, &page);
        if (!page.more)
            return rows;
        QJsonObject o;
        o.insert(QStringLiteral("rows"), rows);
        o.insert(QStringLiteral("next"), detailPosition(master, nested, masterValues, page, rows.size()));
        return o;
    }

    // The values its details read of the master row of these key values, found
    // among the provider's rows for these bindings (its conditions and the
    // customer's apply); false when there is none.
    bool masterRow(
        const ProviderDef& p, const Bindings& b, const QVariantList& key, QHash<QString, QVariant>* masterValues)
    {
        const QVector<const ProviderField*> keys = p.keyFields();
        QSet<QString> needed = masterFieldsOfDetails(p);
        for (const ProviderField* k : keys)
            needed.insert(k->name.toUpper());
        QVariantList values;
        QStringList cols;
        QStringList names;
        for (const ProviderField& f : p.fields) {
            if (f.isNested() || !needed.contains(f.name.toUpper()))
                continue;
            cols << b.expand(p.selectExpr(f), &values);
            names << f.name.toUpper();
        }
        QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + b.expand(p.from, &values);
        QStringList where = conditions(p, b, &values);
        const QString customer = b.customerCondition(&values);
        if (!customer.isEmpty())
            where << customer;
        for (int i = 0; i < keys.size(); ++i) {
            where << QLatin1Char('(') + b.expand(p.selectExpr(*keys[i]), &values) + QStringLiteral(") IS ?");
            values << key.at(i);
        }
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1");
        auto st = db_.prepare(sql);
        st->bindAll(values);
        if (!st->step())
            return false;
        for (int c = 0; c < names.size(); ++c)
            masterValues->insert(names[c], st->value(c));
        return true;
    }

private:
    Database& db_;
    const RowRules* rules_ = nullptr;
    const DetailPackets* details_ = nullptr;
};

struct RowResult {
    int id = 0;
    QJsonObject values;
    QString error;
};

// Applies one delta, row by row, each under a savepoint.
class Applier {
public:
    Applier(Database& db, const Bindings& b, int maxErrors, const RowGuard* guard, const QJsonArray& params,
        const QVector<ForeignKey>& keys, const RowRules& rules)
        : db_(db), b_(b), maxErrors_(maxErrors), guard_(guard), params_(params), keys_(keys), rules_(rules)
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
    // Each member is looked at once (folded as same() compares them; of two that
    // differ only in case the first counts), not once per field of the provider.
    QHash<QString, QVariant> toMap(const SourceDef& s, const QJsonObject& o)
    {
        QHash<QString, QJsonValue> byName;
        byName.reserve(o.size());
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString name = it.key().toCaseFolded();
            if (!byName.contains(name))
                byName.insert(name, it.value());
        }
        QHash<QString, QVariant> m;
        if (byName.isEmpty())
            return m;
        for (const ProviderField& f : s.fields) {
            if (f.isNested())
                continue;
            const auto v = byName.constFind(f.name.toCaseFolded());
            if (v != byName.cend())
                m.insert(f.name.toUpper(), fieldValue(f, *v));
        }
        return m;
    }

    bool fail(int id, const QString& text)
    {
        results.append({id, QJsonObject(), text});
        ++errorCount;
        return maxErrors_ < 0 || errorCount <= maxErrors_;
    }

    // Prepared once and kept, as every row takes one.
    void savepoint() { db_.exec(QStringLiteral("SAVEPOINT delta_row"), {}); }
    void release() { db_.exec(QStringLiteral("RELEASE delta_row"), {}); }
    void undo()
    {
        db_.exec(QStringLiteral("ROLLBACK TO delta_row"), {});
        db_.exec(QStringLiteral("RELEASE delta_row"), {});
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
            // A statement that ended the whole transaction (a trigger's RAISE(ROLLBACK))
            // leaves no row to refuse: the delta fails as a whole, with its text.
            if (!db_.inTransaction())
                throw;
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
        // what refers to the row goes with it, or keeps it, as the schema's keys say
        try {
            const QString refused = deleteDependents(db_, keys_, s.table, where, vals);
            if (!refused.isEmpty())
                return refused;
        } catch (const DbError& e) {
            return e.message();
        }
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

    bool applyRow(const SourceDef& s, const QJsonObject& given, const QHash<QString, QVariant>* master,
        const QString& masterError)
    {
        QJsonObject row = given; // a guard may write some values otherwise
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
        if (s.readOnly && status != QLatin1String("unmodified")) {
            // A read-only provider's guard may take a change that stores nothing
            // (a list's own tick); anything else is refused.
            const QString recusa = QStringLiteral("Este cadastro não aceita alterações por aqui.");
            bool handled = false;
            savepoint();
            const QString err = guardRow(s, status, row, master, &handled);
            if (handled && err.isEmpty() && !hasDetails) {
                release();
                return true;
            }
            undo();
            return fail(id, err.isEmpty() ? recusa : err) && applyDetailsRefused(s, row, recusa);
        }

        if (status == QLatin1String("inserted") || status == QLatin1String("modified")) {
            const QString refused = validate(s, status, row, master);
            if (!refused.isEmpty())
                return fail(id, refused)
                    && (!hasDetails
                        || applyDetailsRefused(s, row, QStringLiteral("Registro mestre recusado: ") + refused));
        }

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
            QStringList guardKeys; // keys the guard gave an inserted row: carried back like serial ones
            if (status == QLatin1String("inserted") || status == QLatin1String("modified"))
                err = guardRow(
                    s, status, row, master, &handled, status == QLatin1String("inserted") ? &guardKeys : nullptr);
            if (!err.isEmpty() || handled) {
                current = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
                const QHash<QString, QVariant> changed
                    = toMap(s, member(row, QStringLiteral("values"), &found).toObject());
                for (auto it = changed.begin(); it != changed.end(); ++it)
                    current.insert(it.key(), it.value());
            } else if (status == QLatin1String("inserted")) {
                err = insert(s, row, master, &current, &assigned);
                for (const QString& k : guardKeys)
                    if (const ProviderField* f = s.field(k); f && err.isEmpty())
                        assigned.insert(f->name, dbToJson(f->type, current.value(k.toUpper()), f->size, f->scale));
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
    QString guardRow(const SourceDef& s, const QString& status, QJsonObject& row,
        const QHash<QString, QVariant>* master, bool* handled, QStringList* writtenKeys = nullptr)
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
            if (v.refusal.isEmpty() && !v.written.isEmpty()) {
                QJsonObject values = member(row, QStringLiteral("values"), &found).toObject();
                for (auto it = v.written.begin(); it != v.written.end(); ++it) {
                    const ProviderField* f = s.field(it.key());
                    if (!f)
                        throw ProviderError(QStringLiteral("Campo desconhecido: %1").arg(it.key()));
                    for (const QString& k : values.keys())
                        if (same(k, f->name))
                            values.remove(k);
                    values.insert(f->name, QJsonValue::fromVariant(it.value()));
                    if (f->key && writtenKeys)
                        writtenKeys->append(f->name);
                }
                row.insert(QStringLiteral("values"), values);
            }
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

    // The rules every written row keeps (rowrules.h): the keys it names, its
    // values' types and sizes, the ranges of some.
    QString validate(
        const SourceDef& s, const QString& status, const QJsonObject& row, const QHash<QString, QVariant>* master)
    {
        bool found = false;
        QHash<QString, QVariant> original;
        if (status == QLatin1String("modified"))
            original = toMap(s, member(row, QStringLiteral("original"), &found).toObject());
        const QHash<QString, QVariant> values = toMap(s, member(row, QStringLiteral("values"), &found).toObject());
        QSet<QString> fromMaster;
        if (master)
            for (const auto& l : static_cast<const DetailDef&>(s).link)
                fromMaster.insert(l.first.toUpper());
        try {
            return rules_.check(
                db_, s, b_.scope().restricted ? b_.scope().customer : -1, original, values, fromMaster, owned_);
        } catch (const DbError& e) {
            return e.message();
        }
    }

    Database& db_;
    const Bindings& b_;
    int maxErrors_;
    const RowGuard* guard_;
    const QJsonArray& params_;
    const QVector<ForeignKey>& keys_;
    const RowRules& rules_;
    OwnershipCache owned_;
};

} // namespace

QVector<RequestParam> readParams(const QJsonArray& params)
{
    QVector<RequestParam> out;
    for (const QJsonValue& v : params) {
        const QJsonObject o = v.toObject();
        // A client's command text (SQL in place of the provider's own select) is
        // never run: every query is a named provider with parameters.
        if (same(o.value(QLatin1String("name")).toString(), QStringLiteral("CommandText")))
            throw ProviderError(QStringLiteral("Texto de comando não é aceito: use o provedor com seus parâmetros."));
        out.append({o.value(QLatin1String("name")).toString(), o.value(QLatin1String("type")).toString(),
            o.value(QLatin1String("value"))});
    }
    return out;
}

ProviderEngine::ProviderEngine(Database& db, const Catalog& catalog)
    : ProviderEngine([&db]() -> Database& { return db; }, catalog)
{
}

// A query kept open past a packet's end, on a read connection of its own inside
// one read transaction, standing on the first row of the next packet.
struct KeptCursor {
    quint64 id = 0;
    qint64 sent = 0; // rows of its query sent so far
    int bound = kCursorRows; // the rows its query reads at most
    QString session;
    QString request; // the provider, its parameters and the details' packets it was read for
    QJsonObject next; // the position the client was given, without the cursor's name
    uint64_t generation = 0; // Database::writeGeneration() when its snapshot began
    std::chrono::steady_clock::time_point used;
    std::unique_ptr<Database> db;
    std::unique_ptr<Statement> st; // before db goes
};

struct ProviderEngine::Cursors {
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Database>> idle; // read connections without a cursor
    std::vector<std::unique_ptr<KeptCursor>> open; // not in use, least recently used first
    quint64 lastId = 0;

    // Ends a cursor's read and keeps its connection for the next one.
    void release(std::unique_ptr<KeptCursor> c)
    {
        c->st.reset();
        if (c->db) {
            try {
                c->db->exec(QStringLiteral("COMMIT"));
                idle.push_back(std::move(c->db));
            } catch (const DbError&) {
                // a connection that cannot end its read is closed with the cursor
            }
        }
    }
    void dropExpired()
    {
        const auto bound = std::chrono::steady_clock::now() - std::chrono::seconds(kCursorIdleSeconds);
        for (size_t i = 0; i < open.size();) {
            if (open[i]->used < bound || open[i]->generation != Database::writeGeneration()) {
                release(std::move(open[i]));
                open.erase(open.begin() + qsizetype(i));
            } else {
                ++i;
            }
        }
    }
    // The session's cursor of this name, taken out while it is read (nullptr: none
    // that can go on from this position for this request).
    std::unique_ptr<KeptCursor> take(
        const QString& session, quint64 id, const QString& request, const QJsonObject& position)
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropExpired();
        for (size_t i = 0; i < open.size(); ++i) {
            if (open[i]->id != id || open[i]->session != session)
                continue;
            std::unique_ptr<KeptCursor> c = std::move(open[i]);
            open.erase(open.begin() + qsizetype(i));
            if (c->request == request && c->next == position)
                return c;
            release(std::move(c)); // asked from another place: read by the query
            return nullptr;
        }
        return nullptr;
    }
    // A read connection for a new cursor, inside its read transaction.
    std::unique_ptr<Database> connection(const QString& path)
    {
        std::unique_ptr<Database> db;
        {
            std::lock_guard<std::mutex> lock(mutex);
            dropExpired();
            if (!idle.empty()) {
                db = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!db || db->path() != path)
            db = std::make_unique<Database>(path, Database::Mode::ReadOnly);
        db->exec(QStringLiteral("BEGIN"));
        return db;
    }
    // Keeps a cursor for the session's next packet; returns its name.
    quint64 keep(std::unique_ptr<KeptCursor> c)
    {
        std::lock_guard<std::mutex> lock(mutex);
        c->id = ++lastId;
        c->used = std::chrono::steady_clock::now();
        int ofSession = 0;
        for (const auto& o : open)
            ofSession += o->session == c->session ? 1 : 0;
        for (size_t i = 0; i < open.size() && (ofSession >= kCursorsPerSession || int(open.size()) >= kCursorsInAll);) {
            const bool same = open[i]->session == c->session;
            if (same || int(open.size()) >= kCursorsInAll) {
                release(std::move(open[i]));
                open.erase(open.begin() + qsizetype(i));
                ofSession -= same ? 1 : 0;
            } else {
                ++i;
            }
        }
        const quint64 id = c->id;
        open.push_back(std::move(c));
        return id;
    }
    void give(std::unique_ptr<KeptCursor> c)
    {
        std::lock_guard<std::mutex> lock(mutex);
        release(std::move(c));
    }
};

ProviderEngine::ProviderEngine(std::function<Database&()> connection, const Catalog& catalog)
    : connection_(std::move(connection)),
      catalog_(catalog),
      foreignKeys_(foreignKeys(catalog)),
      rules_(std::make_shared<RowRules>(catalog)),
      cursors_(std::make_unique<Cursors>())
{
}

ProviderEngine::~ProviderEngine() = default;

namespace {

bool sameColumns(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (const QString& x : a)
        if (!b.contains(x, Qt::CaseInsensitive))
            return false;
    return true;
}

void nestedKeys(const Catalog& catalog, const SourceDef& master, QVector<ForeignKey>* out)
{
    for (const ProviderField& f : master.fields) {
        if (!f.isNested() || !f.detail)
            continue;
        const DetailDef& d = *f.detail;
        nestedKeys(catalog, d, out);
        const TableDef* parent = catalog.table(master.table);
        const TableDef* child = catalog.table(d.table);
        if (master.readOnly || d.readOnly || !parent || !child || same(parent->name, child->name))
            continue;
        ForeignKey k;
        k.parent = parent->name;
        k.child = child->name;
        k.cascade = true;
        bool columns = true;
        for (const auto& l : d.link) {
            // the master field must be the parent table's own column of that name
            const ProviderField* mf = master.field(l.second);
            columns = columns && mf && mf->isWritten() && parent->column(l.second) && child->column(l.first);
            k.childColumns << l.first;
            k.parentColumns << l.second;
        }
        // a link that is the parent's whole key, or its serial key (a number of its
        // own beside the customer's code): the details belong to that row
        bool serialKey = false;
        for (const QString& c : k.parentColumns) {
            const ProviderField* mf = master.field(c);
            serialKey
                = serialKey || (mf && mf->key && mf->serial && parent->primaryKey.contains(c, Qt::CaseInsensitive));
        }
        if (!columns || parent->primaryKey.isEmpty()
            || !(sameColumns(k.parentColumns, parent->primaryKey) || (serialKey && k.parentColumns.size() == 1)))
            continue;
        bool known = false;
        for (const ForeignKey& x : *out)
            known = known
                || (same(x.parent, k.parent) && same(x.child, k.child) && sameColumns(x.childColumns, k.childColumns));
        if (!known)
            out->append(k);
    }
}

} // namespace

QVector<ForeignKey> foreignKeys(const Catalog& catalog)
{
    QVector<ForeignKey> out;
    for (const TableDef& t : catalog.tables()) {
        for (const ReferenceDef& r : t.references) {
            const TableDef* to = catalog.table(r.table);
            if (!to)
                continue;
            out.append({to->name, r.refColumns.isEmpty() ? to->primaryKey : r.refColumns, t.name, r.columns, r.cascade,
                r.when});
        }
    }
    for (const ProviderDef& p : catalog.providers())
        nestedKeys(catalog, p, &out);
    return out;
}

QString deleteDependents(Database& db, const QVector<ForeignKey>& keys, const QString& table, const QString& where,
    const QVariantList& values, int depth)
{
    if (depth > 16)
        return QStringLiteral("Registro não excluído: dependências encadeadas demais a partir de %1.").arg(table);
    // the child rows of every parent row about to go
    const auto children = [&](const ForeignKey& k) {
        QStringList match;
        for (int i = 0; i < k.parentColumns.size(); ++i)
            match << QStringLiteral("c.%1 = p.%2")
                         .arg(quoteIdentifier(k.childColumns[i]), quoteIdentifier(k.parentColumns[i]));
        // the key's own condition (the catalog's text) outside the parent's scope,
        // where its columns are the child's
        return QStringLiteral("SELECT c.rowid FROM %1 c WHERE (%5) AND EXISTS (SELECT 1 FROM %2 p WHERE (%3) AND %4)")
            .arg(quoteIdentifier(k.child), quoteIdentifier(k.parent), where, match.join(QStringLiteral(" AND ")),
                k.when.isEmpty() ? QStringLiteral("1") : k.when);
    };
    // Every kind of row that keeps it is told at once, before anything goes.
    QStringList kept;
    for (const ForeignKey& k : keys) {
        if (!same(k.parent, table) || k.cascade)
            continue;
        const qint64 n
            = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + children(k) + QLatin1Char(')'), values).toLongLong();
        if (n > 0)
            kept << QStringLiteral("%1 registro(s) de %2").arg(n).arg(k.child);
    }
    if (!kept.isEmpty())
        return QStringLiteral("Registro não excluído: há %1 que se referem a ele.")
            .arg(kept.join(QStringLiteral(", ")));
    for (const ForeignKey& k : keys) {
        if (!same(k.parent, table) || !k.cascade)
            continue;
        const QString childWhere = QStringLiteral("rowid IN (") + children(k) + QLatin1Char(')');
        const QString err = deleteDependents(db, keys, k.child, childWhere, values, depth + 1);
        if (!err.isEmpty())
            return err;
        db.exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(quoteIdentifier(k.child)) + childWhere, values);
    }
    return QString();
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

// The request a kept cursor was read for.
QString requestText(
    const QString& serverClass, const QString& provider, const QJsonArray& params, const DetailPackets& details)
{
    QJsonObject d;
    for (auto it = details.begin(); it != details.end(); ++it)
        d.insert(it.key(), it.value());
    return serverClass + QLatin1Char('/') + provider + QLatin1Char('/')
        + QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)) + QLatin1Char('/')
        + QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact));
}

// Where a session's packets go on: its cursors, the request's text and the session.
struct Continuation {
    ProviderEngine::Cursors* cursors = nullptr;
    QString request;
    QString session;
};

// A packet of the provider's rows: all of them, or one packet from a position.
QJsonObject readPacket(Database& db, const RowRules& rules, const ProviderDef& p, const Bindings& b, int packetRecords,
    const QJsonValue* position, const DetailPackets& details, const Continuation& go = {})
{
    QJsonObject packet;
    packet.insert(QStringLiteral("metadata"), ProviderEngine::metadata(p));
    if (packetRecords == 0) {
        packet.insert(QStringLiteral("rows"), QJsonArray());
        return packet;
    }
    for (auto it = details.begin(); it != details.end(); ++it) {
        const ProviderField* f = p.field(it.key());
        if (!f || !f->isNested() || !f->detail)
            throw ProviderError(QStringLiteral("Detalhe desconhecido no provedor %1: %2").arg(p.name, it.key()));
    }
    Reader r(db, &rules, &details);
    QVariantList values;
    const QString customer = b.customerCondition(&values);
    const QStringList extra = customer.isEmpty() ? QStringList() : QStringList{customer};
    if (packetRecords < 0 && !position) {
        packet.insert(QStringLiteral("rows"), r.rows(p, b, extra, values, -1));
        return packet;
    }
    Page page = pageOf(p);
    std::unique_ptr<KeptCursor> kept;
    if (position) {
        QJsonObject own = position->toObject();
        if (position->isObject() && own.contains(QLatin1String("cursor"))) {
            bool ok = false;
            const quint64 id = own.take(QStringLiteral("cursor")).toString().toULongLong(&ok);
            if (!ok)
                throw invalidPosition();
            readPosition(own, &page);
            if (go.cursors && !go.session.isEmpty())
                kept = go.cursors->take(go.session, id, go.request, own);
        } else {
            readPosition(*position, &page);
        }
    }
    // the rest of the rows at once: a limit no table reaches
    const int limit = packetRecords < 0 ? std::numeric_limits<int>::max() - 1 : packetRecords;
    // a session's packet that more may follow reads on a cursor that can be kept
    // (not on a database in memory, which no other connection reaches)
    if (!kept && packetRecords > 0 && !page.terms.isEmpty() && go.cursors && !go.session.isEmpty()
        && !db.path().isEmpty() && db.path() != QLatin1String(":memory:")) {
        kept = std::make_unique<KeptCursor>();
        kept->session = go.session;
        kept->request = go.request;
        kept->generation = Database::writeGeneration(); // before the snapshot begins
        kept->db = go.cursors->connection(db.path());
        if (!position)
            kept->bound = int(std::clamp(qint64(limit) + 1, qint64(kFirstCursorRows), qint64(kCursorRows)));
    }
    QJsonArray rows;
    try {
        if (kept) {
            Reader kr(*kept->db, &rules, &details);
            rows = kr.rows(p, b, extra, values, limit, &page, &kept->st, kept->bound);
            kept->sent += rows.size();
            if (!page.more && kept->sent >= kept->bound) {
                // the kept query's bound, not the rows' end: the rest by the query
                go.cursors->give(std::move(kept));
                if (rows.size() < limit) {
                    Page rest = pageOf(p);
                    rest.after = page.last.isEmpty() ? page.after : page.last;
                    const QJsonArray more = r.rows(p, b, extra, values, limit - int(rows.size()), &rest);
                    for (const QJsonValue& v : more)
                        rows.append(v);
                    if (!more.isEmpty())
                        page.last = rest.last;
                    page.more = rest.more;
                } else {
                    page.more = true;
                }
            }
        } else {
            rows = r.rows(p, b, extra, values, limit, &page);
        }
    } catch (...) {
        if (kept)
            go.cursors->give(std::move(kept));
        throw;
    }
    packet.insert(QStringLiteral("rows"), rows);
    if (page.more) {
        QJsonObject next = positionOf(page, rows.size());
        if (kept) {
            kept->next = next;
            next.insert(QStringLiteral("cursor"), QString::number(go.cursors->keep(std::move(kept))));
        }
        packet.insert(QStringLiteral("next"), next);
    } else if (kept) {
        go.cursors->give(std::move(kept));
    }
    return packet;
}

// The next packet of one master row's detail, from the position its previous
// packet gave: {"detail": nested field, "master": [key values], "after" or "offset"}.
// The master row is found again among the provider's rows for these bindings, so
// that a position never reaches the details of a row the request could not read.
QJsonObject readDetailPacket(Database& db, const RowRules& rules, const ProviderDef& p, const Bindings& b,
    int packetRecords, const QJsonObject& position)
{
    const QJsonValue name = position.value(QLatin1String("detail"));
    const QJsonValue master = position.value(QLatin1String("master"));
    if (position.size() != 3 || !name.isString() || !master.isArray())
        throw invalidPosition();
    const ProviderField* nested = p.field(name.toString());
    const QVector<const ProviderField*> keys = p.keyFields();
    if (!nested || !nested->isNested() || !nested->detail || keys.isEmpty() || master.toArray().size() != keys.size())
        throw invalidPosition();
    QVariantList key;
    for (const QJsonValue& v : master.toArray())
        key << positionValueOf(v);
    QJsonObject own = position;
    own.remove(QStringLiteral("detail"));
    own.remove(QStringLiteral("master"));
    Page page = pageOf(*nested->detail);
    readPosition(own, &page);

    Reader r(db, &rules);
    QHash<QString, QVariant> masterValues;
    if (!r.masterRow(p, b, key, &masterValues))
        throw ProviderError(
            QStringLiteral("O registro mestre dos detalhes %1 não está entre os registros do provedor %2")
                .arg(nested->name, p.name));
    QJsonObject packet;
    packet.insert(QStringLiteral("metadata"), ProviderEngine::metadata(*nested->detail));
    if (packetRecords == 0) {
        packet.insert(QStringLiteral("rows"), QJsonArray());
        return packet;
    }
    const int limit = packetRecords < 0 ? std::numeric_limits<int>::max() - 1 : packetRecords;
    const QJsonArray rows = r.detailRows(*nested->detail, b, masterValues, limit, &page);
    packet.insert(QStringLiteral("rows"), rows);
    if (page.more)
        packet.insert(QStringLiteral("next"), detailPosition(p, *nested, masterValues, page, rows.size()));
    return packet;
}

} // namespace

QJsonObject ProviderEngine::getRecords(const QString& serverClass, const QString& provider, const QJsonArray& params,
    int packetRecords, const CustomerScope& scope, const DetailPackets& details)
{
    const ProviderDef& p = find(serverClass, provider);
    const Bindings b(p, readParams(params), scope);
    Database& db = connection_();
    checkNucleoParams(db, p, b);
    return readPacket(db, *rules_, p, b, packetRecords, nullptr, details,
        {cursors_.get(), requestText(serverClass, provider, params, details), scope.session});
}

QJsonObject ProviderEngine::getNextPacket(const QString& serverClass, const QString& provider, const QJsonArray& params,
    int packetRecords, const QJsonValue& position, const CustomerScope& scope, const DetailPackets& details)
{
    const ProviderDef& p = find(serverClass, provider);
    const Bindings b(p, readParams(params), scope);
    Database& db = connection_();
    checkNucleoParams(db, p, b);
    if (position.isObject() && position.toObject().contains(QLatin1String("detail")))
        return readDetailPacket(db, *rules_, p, b, packetRecords, position.toObject());
    return readPacket(db, *rules_, p, b, packetRecords, &position, details,
        {cursors_.get(), requestText(serverClass, provider, params, details), scope.session});
}

void ProviderEngine::closeCursors(const QString& session)
{
    std::lock_guard<std::mutex> lock(cursors_->mutex);
    auto& open = cursors_->open;
    for (size_t i = 0; i < open.size();) {
        if (open[i]->session == session) {
            cursors_->release(std::move(open[i]));
            open.erase(open.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
}

int ProviderEngine::openCursors(const QString& session) const
{
    std::lock_guard<std::mutex> lock(cursors_->mutex);
    int n = 0;
    for (const auto& c : cursors_->open)
        n += c->session == session ? 1 : 0;
    return n;
}

QJsonObject ProviderEngine::applyUpdates(const QString& serverClass, const QString& provider, const QJsonObject& delta,
    int maxErrors, const QJsonArray& params, const CustomerScope& scope)
{
    const ProviderDef& p = find(serverClass, provider);
    const Bindings b(p, readParams(params), scope);
    Database& db = connection_();
    checkNucleoParams(db, p, b);
    if (!delta.value(QLatin1String("rows")).isArray())
        throw ProviderError(QStringLiteral("Delta sem linhas"));
    Applier a(db, b, maxErrors, guard(serverClass, provider), params, foreignKeys_, *rules_);
    Transaction tx(db);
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
    Database& db = connection_();
    checkNucleoParams(db, p, b);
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
    Reader r(db, rules_.get());
    QJsonObject packet;
    packet.insert(QStringLiteral("metadata"), metadata(p));
    packet.insert(QStringLiteral("rows"), r.rows(p, b, extra, values, 1));
    return packet;
}

} // namespace qv::appserver
