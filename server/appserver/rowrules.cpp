/*
 * Decides whether the values given for a row fit their fields, and whether the keys among them
 * belong to the session's customer. The constructor walks the catalog once and notes, for each
 * source, which written fields hold the key of which register. check uses those lists on a change
 * and readCondition turns the same lists into SQL for reading, so both follow one rule. The SQL
 * for a key's customer comes from following the register table from column to column until
 * CLICODIGO is reached. A refusal is a text for the user, and an empty text means the row passes.
 */
#include "server/appserver/rowrules.h"

#include <QRegularExpression>

namespace qv::appserver {

using namespace qv::catalog;

// An entry names a table, its key and the column that leads towards the customer. EMPRESA gives
// NUCCODIGO, whose register NUCLEO gives CLICODIGO, so a company's customer is found in two steps.
// Alternatives are parted by a bar. The entries marked true share their key's name with another
// register and are found only through a reference. The vector must stay unchanged once built,
// because the rules keep pointers to its entries.
const QVector<CustomerRegister>& customerRegisters()
{
    // Each register's customer, by the shortest way its own columns give it.
    static const QVector<CustomerRegister> registers{
        {QStringLiteral("NUCLEO"), QStringLiteral("NUCCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("PATENDIMENTO"), QStringLiteral("PATCODIGO"), QStringLiteral("NUCCODIGO")},
        {QStringLiteral("USUARIO"), QStringLiteral("USUCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("GRUPOACESSO"), QStringLiteral("GRUCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("EMPRESA"), QStringLiteral("EMPCODIGO"), QStringLiteral("NUCCODIGO")},
        {QStringLiteral("FUNCIONARIO"), QStringLiteral("FUNCODIGO"), QStringLiteral("EMPCODIGO")},
        {QStringLiteral("PROFISSIONAL"), QStringLiteral("PROCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("EXAME"), QStringLiteral("EXACODIGO"), QStringLiteral("CLICODIGO")},
        // a scheduling at a post, or in a núcleo without one (post -1)
        {QStringLiteral("ATENDIMENTO"), QStringLiteral("ATECODIGO"), QStringLiteral("PATCODIGO|NUCCODIGO")},
        {QStringLiteral("ANALISERISCO"), QStringLiteral("ANACODIGO"), QStringLiteral("EMPCODIGO")},
        {QStringLiteral("SETOR"), QStringLiteral("SETCODIGO"), QStringLiteral("ANACODIGO")},
        {QStringLiteral("GHE"), QStringLiteral("GHECODIGO"), QStringLiteral("SETCODIGO")},
        {QStringLiteral("GHEFUNCAO"), QStringLiteral("FCOCODIGO"), QStringLiteral("GHECODIGO")},
        {QStringLiteral("CARGO"), QStringLiteral("CGOCODIGO"), QStringLiteral("EMPCODIGO")},
        {QStringLiteral("PROGRAMA"), QStringLiteral("PROCODIGO"), QStringLiteral("CLICODIGO"), true},
        {QStringLiteral("ATESERVICO"), QStringLiteral("ATECODIGO"), QStringLiteral("NUCCODIGO"), true},
        // the finance registers and titles (CATCODIGO is also a CAT's code)
        {QStringLiteral("FINCENTROCUSTO"), QStringLiteral("CCUCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("FINCONTACORRENTE"), QStringLiteral("CCOCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("FINCONDPAGAMENTO"), QStringLiteral("CP_CODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("FINTIPOMOVIMENTO"), QStringLiteral("TMVCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("FINLANCAMENTO"), QStringLiteral("LANCODIGO"), QStringLiteral("CLICODIGO")},
        {QStringLiteral("FINCATEGORIA"), QStringLiteral("CATCODIGO"), QStringLiteral("CLICODIGO"), true},
    };
    return registers;
}

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const CustomerRegister* registerOfTable(const QString& table)
{
    for (const CustomerRegister& r : customerRegisters())
        if (sameName(r.table, table))
            return &r;
    return nullptr;
}

// Finds a register by column name alone, so a name must lead to one register: PROCODIGO gives
// PROFISSIONAL and never PROGRAMA, which is marked byReferenceOnly. A new register whose key name
// is already taken needs the same mark, or the first in the list wins.
const CustomerRegister* registerOfKey(const QString& column)
{
    for (const CustomerRegister& r : customerRegisters())
        if (!r.byReferenceOnly && sameName(r.key, column))
            return &r;
    return nullptr;
}

// The register's customer condition on the row of `alias`; appends to `binds`
// one customer per ? it holds.
QString customerOfRegister(const CustomerRegister& reg, const QString& alias, int depth, int* binds)
{
    QStringList ways;
    for (const QString& via : reg.via.split(QLatin1Char('|'))) {
        // The depth limit ends the recursion should the via columns ever form a circle. The
        // longest chain now, from GHEFUNCAO through GHE, SETOR, ANALISERISCO and EMPRESA to
        // NUCLEO, reaches depth 5.
        const CustomerRegister* up = depth > 8 ? nullptr : registerOfKey(via);
        if (sameName(via, QStringLiteral("CLICODIGO")) || !up) {
            ways << QStringLiteral("%1.CLICODIGO = ?").arg(alias);
            // Counted where the ? is written, so the caller knows how many times to bind the
            // customer. ATENDIMENTO takes two, one through PATCODIGO and one through NUCCODIGO.
            ++*binds;
            continue;
        }
        // Each level has its own alias, since the inner query compares with a column of the outer
        // one and a repeated name would hide it.
        const QString inner = QStringLiteral("_qv_o%1").arg(depth + 1);
        ways << QStringLiteral("EXISTS (SELECT 1 FROM %1 %2 WHERE %2.%3 = %4.%5 AND %6)")
                    .arg(quoteIdentifier(up->table), inner, quoteIdentifier(up->key), alias, quoteIdentifier(via),
                        customerOfRegister(*up, inner, depth + 1, binds));
    }
    // The parentheses keep the OR together, because callers put this text after an AND.
    return ways.size() == 1 ? ways.first() : QLatin1Char('(') + ways.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Columns that hold another register's key than their name says, where no
// declared reference tells it: table, column, register table.
struct NamedOtherwise {
    const char* table;
    const char* column;
    const char* reg;
};
// By its name alone ATECODIGO would lead to ATENDIMENTO, and the details would be checked against
// schedulings.
const NamedOtherwise kNamedOtherwise[] = {
    {"ATESERVICODETALHE", "ATECODIGO", "ATESERVICO"}, // a service attendance's details
};

// Columns whose register another column of the row chooses, checked by their
// provider's guard instead: a training attendee is a registered employee or a
// temporary one, as its FUNORIGEM says (server/appserver/certificados.cpp).
struct CheckedByGuard {
    const char* table;
    const char* column;
};
const CheckedByGuard kCheckedByGuard[] = {
    {"EMPCERFUNCIONARIO", "FUNCODIGO"},
};

// Lists a source before its nested details, at any depth, so that detail rows get their own field
// lists as well.
void collectSources(const SourceDef& s, QVector<const SourceDef*>* out)
{
    out->append(&s);
    for (const ProviderField& f : s.fields)
        if (f.isNested() && f.detail)
            collectSources(*f.detail, out);
}

// The integer range of a field type (false: not an integer type).
bool integerRange(FieldType t, qint64* low, qint64* high)
{
    if (t == FieldType::SmallInt) {
        *low = -32768;
        *high = 32767;
        return true;
    }
    if (t == FieldType::Integer) {
        *low = -2147483648LL;
        *high = 2147483647LL;
        return true;
    }
    return false;
}

// Values whose screens give them a range.
struct ValueRange {
    const char* table;
    QRegularExpression fields;
    qint64 low, high;
    const char* text; // %1: the field
};

const QVector<ValueRange>& valueRanges()
{
    // The pattern is case-sensitive and anchored, so it expects field names in upper case:
    // AUDVAOD250H matches. Both ends belong to the range, so -10 and 120 pass and 121 is refused.
    static const QVector<ValueRange> ranges{
        // the audiogram's scale, from -10 to 120 dB
        {"FUNEXAAUDIOMETRICO", QRegularExpression(QStringLiteral("^AUDV[AO]O[DE](250H|500H|1K|2K|3K|4K|6K|8K)$")), -10,
            120, "Campo %1: o limiar auditivo deve estar entre -10 e 120 dB."},
    };
    return ranges;
}

// Dates of one row that come in order: the end on or after the start.
struct DateOrder {
    const char* table;
    const char* start;
    const char* end;
    const char* text;
};

const QVector<DateOrder>& dateOrders()
{
    static const QVector<DateOrder> orders{
        {"FUNAFASTAMENTO", "AFADATAINI", "AFADATAFIM",
            "A data de término do afastamento (AFADATAFIM) não pode ser anterior à data de início (AFADATAINI)."},
        {"ATENDIMENTOEXTERNO", "EXTDATAREALIZACAO", "EXTDATAVALIDADE",
            "Data de vencimento não pode ser menor que a data de realização do exame."},
    };
    return orders;
}

} // namespace

// Builds a query that finds a row only when the key exists and its register leads to the customer.
// Bind the key first, then the customer customerBinds times: for EMPRESA that is the company's
// code and one customer, compared in the nested NUCLEO query.
QString RowRules::ownedRowSql(const CustomerRegister& reg, int* customerBinds)
{
    *customerBinds = 0;
    return QStringLiteral("SELECT 1 FROM %1 _qv_o0 WHERE _qv_o0.%2 = ? AND %3 LIMIT 1")
        .arg(quoteIdentifier(reg.table), quoteIdentifier(reg.key),
            customerOfRegister(reg, QStringLiteral("_qv_o0"), 0, customerBinds));
}

// Chooses a register for each written field in order of strength: a reference declared in the
// catalog, then kNamedOtherwise, which overrides it, and the column's name only when neither
// applies.
RowRules::RowRules(const Catalog& catalog) : catalog_(catalog)
{
    QVector<const SourceDef*> sources;
    for (const ProviderDef& p : catalog.providers())
        collectSources(p, &sources);
    for (const SourceDef* s : sources) {
        auto fields = std::make_shared<QVector<OwnedField>>();
        const TableDef* table = catalog.table(s->table);
        for (const ProviderField& f : s->fields) {
            if (!f.isWritten())
                continue;
            bool guarded = false;
            for (const CheckedByGuard& g : kCheckedByGuard)
                guarded = guarded
                    || (sameName(s->table, QLatin1String(g.table)) && sameName(f.name, QLatin1String(g.column)));
            // Left out of the list, the field is tested neither by check nor by readCondition.
            if (guarded)
                continue;
            const CustomerRegister* reg = nullptr;
            bool declared = false;
            if (table) {
                for (const ReferenceDef& r : table->references) {
                    if (r.columns.size() == 1 && sameName(r.columns.first(), f.name)) {
                        // Set even when the referenced table is no register. The field then has no
                        // register at all, and its name is not tried, as it could point to the
                        // wrong table.
                        declared = true;
                        reg = registerOfTable(r.table);
                        break;
                    }
                }
            }
            for (const NamedOtherwise& n : kNamedOtherwise) {
                if (sameName(s->table, QLatin1String(n.table)) && sameName(f.name, QLatin1String(n.column))) {
                    declared = true;
                    reg = registerOfTable(QLatin1String(n.reg));
                }
            }
            if (!declared)
                reg = registerOfKey(f.name);
            // the source's own key: its register's, or a number the server gives it
            if (!reg || sameName(reg->table, s->table) || (!declared && f.key && f.serial))
                continue;
            fields->append({f.name.toUpper(), reg});
        }
        owned_.insert(s, fields);
    }
}

// Sources are found by address, so pass the catalog's own SourceDef. A copy is not found and gets
// the empty list, which means no ownership test for its rows.
const QVector<OwnedField>& RowRules::ownedFields(const SourceDef& s) const
{
    static const QVector<OwnedField> none;
    const auto it = owned_.constFind(&s);
    return it == owned_.constEnd() ? none : *it.value();
}

// Tests that need no database: integer ranges and text lengths by field, then the ranges and date
// orders listed above. The first breach found is returned. Nulls pass, and values are looked up by
// upper-case names.
QString RowRules::limitRefusal(
    const SourceDef& s, const QHash<QString, QVariant>& original, const QHash<QString, QVariant>& values) const
{
    const TableDef* table = catalog_.table(s.table);
    for (auto it = values.begin(); it != values.end(); ++it) {
        const ProviderField* f = s.field(it.key());
        const QVariant& v = it.value();
        if (!f || !f->isWritten() || v.isNull())
            continue;
        qint64 low = 0, high = 0;
        if (integerRange(f->type, &low, &high)) {
            const qint64 n = v.toLongLong();
            if (n < low || n > high)
                return QStringLiteral("Campo %1: o valor %2 está fora do intervalo do campo (%3 a %4).")
                    .arg(f->name)
                    .arg(n)
                    .arg(low)
                    .arg(high);
        } else if (f->type == FieldType::String || f->type == FieldType::FixedChar) {
            int size = f->size;
            // The smaller of the field's and the column's size counts, and zero or less means no
            // limit. A field of 60 over a column of 40 allows 40, and so does a field without a
            // size.
            if (const ColumnDef* c = table ? table->column(f->name) : nullptr)
                if (c->size > 0 && (size <= 0 || c->size < size))
                    size = c->size;
            const qsizetype length = v.toString().size();
            if (size > 0 && length > size)
                return QStringLiteral("Campo %1: o texto tem %2 caracteres, mais que os %3 do campo.")
                    .arg(f->name)
                    .arg(length)
                    .arg(size);
        }
    }
    for (const ValueRange& r : valueRanges()) {
        if (!sameName(s.table, QLatin1String(r.table)))
            continue;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value().isNull() || !r.fields.match(it.key()).hasMatch())
                continue;
            const qint64 n = it.value().toLongLong();
            if (n < r.low || n > r.high)
                return QString::fromUtf8(r.text).arg(it.key());
        }
    }
    // A change may carry only one of the two dates, so the other is taken from the row as it was
    // read.
    const auto after
        = [&](const QString& field) { return values.contains(field) ? values.value(field) : original.value(field); };
    for (const DateOrder& o : dateOrders()) {
        const QString start = QLatin1String(o.start), end = QLatin1String(o.end);
        // Tested only when the change gives one of the dates, so a row already stored out of order
        // can still be edited in its other fields.
        if (!sameName(s.table, QLatin1String(o.table)) || !(values.contains(start) || values.contains(end)))
            continue;
        const QVariant a = after(start), b = after(end);
        if (a.isNull() || b.isNull() || a.toString().isEmpty() || b.toString().isEmpty())
            continue;
        // Compares the first ten characters as text, which follows the calendar for year-month-day
        // values. The time is ignored: a start at 14:00 and an end at 08:00 on the same day pass.
        if (b.toString().left(10) < a.toString().left(10))
            return QString::fromUtf8(o.text);
    }
    return QString();
}

// Limits hold for everyone, while ownership is tested only for a customer of 0 or more. Fields in
// skip, nulls and numbers up to 0 are not looked up.
QString RowRules::check(Database& db, const SourceDef& s, qint64 customer, const QHash<QString, QVariant>& original,
    const QHash<QString, QVariant>& values, const QSet<QString>& skip, OwnershipCache& cache) const
{
    const QString limit = limitRefusal(s, original, values);
    if (!limit.isEmpty() || customer < 0)
        return limit;
    for (const OwnedField& o : ownedFields(s)) {
        const auto it = values.constFind(o.field);
        if (it == values.constEnd() || it.value().isNull() || skip.contains(o.field))
            continue;
        bool numeric = false;
        const qint64 n = it.value().toLongLong(&numeric);
        if (numeric && n <= 0)
            continue; // none (0) or a mark of its own (the release queue's -2)
        // The key, such as EMPRESA|15, does not name the customer, so one cache must serve a
        // single customer. Rows repeating a code then cost no further queries.
        const QString key = o.reg->table + QLatin1Char('|') + it.value().toString();
        auto known = cache.constFind(key);
        if (known == cache.constEnd()) {
            int binds = 0;
            const QString sql = ownedRowSql(*o.reg, &binds);
            // Hides the parameter of the same name within this block: the key comes first, then
            // the customer once for each remaining ?.
            QVariantList values{it.value()};
            for (int i = 0; i < binds; ++i)
                values << customer;
            KeyOwner owner = KeyOwner::Session;
            // The second query runs only when the first finds nothing, to tell another customer's
            // row from a code that no row holds.
            if (!db.scalar(sql, values).isValid())
                owner = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                      .arg(quoteIdentifier(o.reg->table), quoteIdentifier(o.reg->key)),
                              {it.value()})
                            .isValid()
                    ? KeyOwner::Other
                    : KeyOwner::Nobody;
            known = cache.insert(key, owner);
        }
        // Only a row of another customer refuses the change; a code without a row (Nobody) passes,
        // as it does in readCondition.
        if (known.value() == KeyOwner::Other)
            return QStringLiteral(
                "Campo %1: o código %2 não é de um registro de %3 do cliente do usuário desta sessão.")
                .arg(o.field, it.value().toString(), o.reg->table);
    }
    return QString();
}

// Gives the reading side of check as a condition on the source's alias, one bracketed part per
// owned field. It is empty when there is nothing to test, so the caller must not join it with an
// AND unseen. Unlike check, it does not treat a negative customer as unrestricted but binds it as
// given.
QString RowRules::readCondition(const SourceDef& s, qint64 customer, QVariantList* values) const
{
    QStringList parts;
    for (const OwnedField& o : ownedFields(s)) {
        const ProviderField* f = s.field(o.field);
        // A field with an expression is no plain column of the alias, so there is nothing to
        // compare with a register's key.
        if (!f || !f->expr.isEmpty())
            continue;
        const QString e = s.alias + QLatin1Char('.') + quoteIdentifier(f->name);
        const QString anyRow = QStringLiteral("SELECT 1 FROM %1 _qv_x WHERE _qv_x.%2 = %3")
                                   .arg(quoteIdentifier(o.reg->table), quoteIdentifier(o.reg->key), e);
        int binds = 0;
        const QString ownRow = QStringLiteral("SELECT 1 FROM %1 _qv_o0 WHERE _qv_o0.%2 = %3 AND %4")
                                   .arg(quoteIdentifier(o.reg->table), quoteIdentifier(o.reg->key), e,
                                       customerOfRegister(*o.reg, QStringLiteral("_qv_o0"), 0, &binds));
        // A row stays visible when the field is null, up to 0, the customer's own, or a code that
        // no register row holds. It is hidden only when the code belongs to another customer's
        // row.
        parts << QStringLiteral("(%1 IS NULL OR %1 <= 0 OR EXISTS (%2) OR NOT EXISTS (%3))").arg(e, ownRow, anyRow);
        // Appended in the order of the parts, so the values must be bound where this condition
        // stands in the query.
        for (int i = 0; i < binds; ++i)
            values->append(customer);
    }
    return parts.join(QStringLiteral(" AND "));
}

} // namespace qv::appserver
