/*
 * Reads JSON catalog files into definitions of tables, providers and datasets, checks them against
 * each other, and turns a dataset's fields into the data library's field definitions. addFile()
 * passes a file's bytes to addJson(), where a Reader builds the definitions that the Catalog then
 * stores. Faults are gathered as texts in a shared list, so one run can report many of them.
 * validate() comes after the files are added: it merges table extensions, checks tables, then
 * providers, then datasets, and fills in what datasets take from their providers. fieldDefs()
 * relies on that filling, so it comes last.
 */
#include "platform/catalog/catalog.h"

#include "platform/data/formatting.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

namespace qv::catalog {

namespace {

// One pairing of a type's spelling in the catalog files with its FieldType.
struct TypeName {
    const char* name;
    FieldType type;
};

// Read in both directions, by fieldTypeFromName() and fieldTypeName(), so each spelling and each
// type stands here once. FieldType::Aggregate has no row: a file cannot ask for it by name, and
// toFieldDef() sets it from the field's kind instead.
const TypeName kTypes[] = {
    {"unknown", FieldType::Unknown},
    {"integer", FieldType::Integer},
    {"smallint", FieldType::SmallInt},
    {"float", FieldType::Float},
    {"bcd", FieldType::BCD},
    {"boolean", FieldType::Boolean},
    {"string", FieldType::String},
    {"fixedchar", FieldType::FixedChar},
    {"memo", FieldType::Memo},
    {"blob", FieldType::Blob},
    {"date", FieldType::Date},
    {"time", FieldType::Time},
    {"datetime", FieldType::DateTime},
    {"nested", FieldType::DataSet},
};

// The rule for comparing names in lookups: upper and lower case are equal. The duplicate checks in
// validate() follow the same rule by upper-casing names before they go into a set.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reads the parts of one file, appending faults with the place they were found.
class Reader {
public:
    Reader(QString source, QStringList* errors) : source_(std::move(source)), errors_(errors) { }

    // Records a fault and returns, so the caller carries on with a partly filled definition and
    // later faults of the same file are still found. The three texts go into one arg() call, which
    // replaces them in a single pass: a "%1" inside a name from the file is not taken for a
    // placeholder.
    void fail(const QString& where, const QString& what)
    {
        errors_->append(QStringLiteral("%1: %2: %3").arg(source_, where, what));
    }

    // Gives an empty string both for an absent key and for a value that is not text, so the
    // callers' isEmpty() checks cover the two cases.
    QString str(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

    // Writes *t only on success; otherwise the caller's earlier value stays. With required false,
    // an absent type returns false without a fault, which lets a dataset field leave its type to
    // the provider.
    bool type(const QJsonObject& o, const QString& where, FieldType* t, bool required = true)
    {
        const QJsonValue v = o.value(QLatin1String("type"));
        // Only an absent key counts as "no type". A null or a number is present, reads as an empty
        // name and is reported as an unknown type, even where the type is optional.
        if (v.isUndefined()) {
            if (required)
                fail(where, QStringLiteral("no type"));
            return false;
        }
        if (!fieldTypeFromName(v.toString(), t)) {
            fail(where, QStringLiteral("unknown type \"%1\"").arg(v.toString()));
            return false;
        }
        return true;
    }

    // A value that is not an array gives an empty list. An element that is not text becomes an
    // empty name, which for key and index columns validate() later reports as undeclared.
    QStringList names(const QJsonValue& v)
    {
        QStringList out;
        for (const QJsonValue& x : v.toArray())
            out << x.toString();
        return out;
    }

    // Turns a JSON value into a plain QVariant. Null, an absent value, an array and an object all
    // give an invalid QVariant, so a column without "default" has an invalid defaultValue.
    QVariant scalar(const QJsonValue& v)
    {
        switch (v.type()) {
        case QJsonValue::Bool:
            return v.toBool();
        case QJsonValue::Double: {
            const double d = v.toDouble();
            // JSON has one number type, so whole numbers are given back their integer form: 3 and
            // 3.0 both become the qint64 3, while 2.5 stays a double.
            if (d == double(qint64(d)))
                return qint64(d);
            return d;
        }
        case QJsonValue::String:
            return v.toString();
        default:
            return QVariant();
        }
    }

    // Builds one table from its JSON. *extends tells addJson() whether this is a table of its own
    // or an addition to one declared elsewhere. Whether the columns named by keys and references
    // exist is left to validate(), since they may come from another file.
    TableDef table(const QJsonObject& o, bool* extends)
    {
        TableDef t;
        t.name = str(o, "name");
        t.sourceFile = source_;
        *extends = o.value(QLatin1String("extends")).toBool();
        const QString where = QStringLiteral("table %1").arg(t.name);
        if (t.name.isEmpty())
            fail(QStringLiteral("table"), QStringLiteral("no name"));
        for (const QJsonValue& cv : o.value(QLatin1String("columns")).toArray()) {
            const QJsonObject c = cv.toObject();
            ColumnDef col;
            col.name = str(c, "name");
            const QString cw = where + QStringLiteral(" column ") + col.name;
            if (col.name.isEmpty())
                fail(where, QStringLiteral("a column without a name"));
            type(c, cw, &col.type);
            // toInt() gives 0 when the attribute is absent or not a whole number. validate() then
            // refuses 0 as the size of a text or as the precision of a bcd.
            col.size = c.value(QLatin1String("size")).toInt();
            col.precision = c.value(QLatin1String("precision")).toInt();
            col.scale = c.value(QLatin1String("scale")).toInt();
            col.notNull = c.value(QLatin1String("notNull")).toBool();
            col.nocase = c.value(QLatin1String("nocase")).toBool();
            col.defaultValue = scalar(c.value(QLatin1String("default")));
            t.columns << col;
        }
        t.primaryKey = names(o.value(QLatin1String("primaryKey")));
        // Each element is itself a list of column names, so one table can have several unique keys
        // of several columns: [["A"], ["B", "C"]] gives two keys.
        for (const QJsonValue& u : o.value(QLatin1String("unique")).toArray())
            t.unique << names(u);
        for (const QJsonValue& u : o.value(QLatin1String("indexes")).toArray())
            t.indexes << names(u);
        for (const QJsonValue& rv : o.value(QLatin1String("references")).toArray()) {
            const QJsonObject r = rv.toObject();
            ReferenceDef ref;
            ref.columns = names(r.value(QLatin1String("columns")));
            ref.table = str(r, "table");
            ref.refColumns = names(r.value(QLatin1String("refColumns")));
            ref.when = str(r, "when");
            const QString onDelete = str(r, "onDelete");
            ref.cascade = onDelete == QLatin1String("cascade");
            // onDelete has no default. When it is absent the text is empty, matches neither word
            // and is reported, so each reference has to state what a delete does.
            if (!ref.cascade && onDelete != QLatin1String("restrict"))
                fail(where, QStringLiteral("a reference's onDelete must be \"cascade\" or \"restrict\""));
            t.references << ref;
        }
        for (const QJsonValue& r : o.value(QLatin1String("demoRows")).toArray()) {
            if (!r.isObject())
                fail(where, QStringLiteral("a demo row must be an object of column values"));
            else
                t.demoRows << r.toObject();
        }
        return t;
    }

    // Reads an object whose keys are value references and whose values are what to compare with. A
    // single value and an array of one end up the same: {"X": 1} and {"X": [1]} both give one test
    // of X with the list (1). QJsonObject keeps its keys sorted, so the tests follow key order and
    // not the order in the file.
    QVector<ValueTest> tests(const QJsonValue& v, const QString& where)
    {
        QVector<ValueTest> out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            ValueTest t;
            // A key that cannot be parsed is reported, and its test is still appended, so reading
            // goes on to the remaining keys.
            if (!ValueRef::parse(it.key(), &t.ref))
                fail(where, QStringLiteral("bad reference \"%1\"").arg(it.key()));
            if (it.value().isArray()) {
                for (const QJsonValue& x : it.value().toArray())
                    t.values << scalar(x);
            } else {
                t.values << scalar(it.value());
            }
            out << t;
        }
        return out;
    }

    // Fills the part that providers and nested details have in common, which is why it writes into
    // a SourceDef supplied by the caller. It calls providerField() for each field, and that calls
    // back here for a nested one, so the depth follows the nesting of the JSON.
    void source(const QJsonObject& o, const QString& where, SourceDef* s)
    {
        s->table = str(o, "table");
        s->alias = str(o, "alias");
        if (s->alias.isEmpty())
            s->alias = QStringLiteral("t");
        s->from = str(o, "from");
        // An explicit "from" wins. Without one, the clause is the table and its alias: table
        // PEDIDO with no alias given becomes "PEDIDO t". If the table is missing too, the clause
        // stays empty and checkSource() reports the missing table.
        if (s->from.isEmpty() && !s->table.isEmpty())
            s->from = s->table + QLatin1Char(' ') + s->alias;
        s->orderBy = str(o, "orderBy");
        s->readOnly = o.value(QLatin1String("readOnly")).toBool();
        for (const QJsonValue& cv : o.value(QLatin1String("where")).toArray()) {
            const QJsonObject c = cv.toObject();
            Condition cond;
            cond.sql = str(c, "sql");
            if (cond.sql.isEmpty())
                fail(where, QStringLiteral("a condition without sql"));
            cond.when = tests(c.value(QLatin1String("when")), where);
            cond.unless = tests(c.value(QLatin1String("unless")), where);
            cond.optional = c.value(QLatin1String("optional")).toBool();
            s->where << cond;
        }
        // Pairs of a column name and the text of its value. The column is checked against the
        // table, and the references inside the text against the parameters, in checkSource().
        const QJsonObject ins = o.value(QLatin1String("onInsert")).toObject();
        for (auto it = ins.begin(); it != ins.end(); ++it)
            s->onInsert << qMakePair(it.key(), it.value().toString());
        for (const QJsonValue& fv : o.value(QLatin1String("fields")).toArray())
            s->fields << providerField(fv.toObject(), where);
    }

    // Reads a field of a provider or of a detail. Absent sizes become 0 here, since there is
    // nothing further to inherit from; dataSetField() uses -1 for that purpose.
    ProviderField providerField(const QJsonObject& o, const QString& where)
    {
        ProviderField f;
        f.name = str(o, "name");
        const QString fw = where + QStringLiteral(" field ") + f.name;
        if (f.name.isEmpty())
            fail(where, QStringLiteral("a field without a name"));
        type(o, fw, &f.type);
        f.size = o.value(QLatin1String("size")).toInt();
        f.precision = o.value(QLatin1String("precision")).toInt();
        f.scale = o.value(QLatin1String("scale")).toInt();
        f.key = o.value(QLatin1String("key")).toBool();
        f.readOnly = o.value(QLatin1String("readonly")).toBool();
        f.required = o.value(QLatin1String("required")).toBool();
        f.serial = o.value(QLatin1String("serial")).toBool();
        f.expr = str(o, "expr");
        if (f.isNested()) {
            const QJsonObject d = o.value(QLatin1String("detail")).toObject();
            if (d.isEmpty()) {
                // f.detail stays null after this fault, so code that follows a nested field has to
                // test the pointer, as checkSource() and resolveFields() do.
                fail(fw, QStringLiteral("a nested field without a detail"));
            } else {
                // The detail is held by a shared pointer, so copies of the field refer to one and
                // the same DetailDef instead of duplicating the whole nested tree.
                auto detail = std::make_shared<DetailDef>();
                source(d, fw, detail.get());
                // Each pair is a column of the detail's table and the master field it must equal.
                // checkSource() checks the two halves against the detail's table and the master's
                // fields respectively.
                const QJsonObject link = d.value(QLatin1String("link")).toObject();
                for (auto it = link.begin(); it != link.end(); ++it)
                    detail->link << qMakePair(it.key(), it.value().toString());
                if (detail->link.isEmpty())
                    fail(fw, QStringLiteral("a detail without a link"));
                f.detail = detail;
            }
        }
        return f;
    }

    // Reads the parameters in file order, which matters: paramsEqual() compares by position. A
    // repeated name is accepted, and {NAME#2} then refers to its second appearance.
    QVector<ParamDef> params(const QJsonValue& v, const QString& where)
    {
        QVector<ParamDef> out;
        for (const QJsonValue& pv : v.toArray()) {
            const QJsonObject p = pv.toObject();
            ParamDef d;
            d.name = str(p, "name");
            if (d.name.isEmpty())
                fail(where, QStringLiteral("a parameter without a name"));
            type(p, where + QStringLiteral(" parameter ") + d.name, &d.type);
            // ParamDef's own default scale stays when none is given. A scale that is given but is
            // not a whole number, such as "2" in quotes or 2.5, becomes -1 and so fails the range
            // check below.
            if (p.contains(QLatin1String("scale")))
                d.scale = p.value(QLatin1String("scale")).toInt(-1);
            if (d.scale < 0 || d.scale > 18)
                fail(where, QStringLiteral("parameter %1: a bcd scale is 0 to 18").arg(d.name));
            out << d;
        }
        return out;
    }

    // Reads a provider as a common source plus its own parameters and ownership marks. Whether
    // exactly one of customer and shared is given is checked in validate(), not here.
    ProviderDef provider(const QJsonObject& o)
    {
        ProviderDef p;
        p.serverClass = str(o, "serverClass");
        p.name = str(o, "name");
        p.sourceFile = source_;
        const QString where = QStringLiteral("provider %1.%2").arg(p.serverClass, p.name);
        if (p.serverClass.isEmpty() || p.name.isEmpty())
            fail(where, QStringLiteral("a provider needs serverClass and name"));
        source(o, where, &p);
        p.params = params(o.value(QLatin1String("params")), where);
        p.customer = str(o, "customer");
        p.shared = o.value(QLatin1String("shared")).toBool();
        return p;
    }

    // Reads a field of a dataset. What the file leaves out is marked as not given (Unknown, -1, or
    // a false "Given" flag) so that resolveFields() can tell it from a deliberate value and fill
    // it from the provider.
    DataSetField dataSetField(const QJsonObject& o, const QString& where)
    {
        DataSetField f;
        f.name = str(o, "name");
        const QString fw = where + QStringLiteral(" field ") + f.name;
        if (f.name.isEmpty())
            fail(where, QStringLiteral("a field without a name"));
        // An absent kind means a data field, the one kind that is matched with a provider's field
        // by name. The other four belong to the client and have no counterpart there.
        const QString kind = str(o, "kind");
        if (kind.isEmpty() || kind == QLatin1String("data"))
            f.kind = ClientFieldKind::Data;
        else if (kind == QLatin1String("calculated"))
            f.kind = ClientFieldKind::Calculated;
        else if (kind == QLatin1String("internalCalc"))
            f.kind = ClientFieldKind::InternalCalc;
        else if (kind == QLatin1String("lookup"))
            f.kind = ClientFieldKind::Lookup;
        else if (kind == QLatin1String("aggregate"))
            f.kind = ClientFieldKind::Aggregate;
        else
            fail(fw, QStringLiteral("unknown kind \"%1\"").arg(kind));
        // The type may come from the provider; keep Unknown as "not given".
        f.type = FieldType::Unknown;
        // The false makes an absent type acceptable at this point. A client-only field still
        // without a type is reported in resolveFields(), with aggregates excepted.
        type(o, fw, &f.type, false);
        // -1 stands for "not given", because 0 is a value that a file may state. If the file says
        // 0 the field keeps 0; if it says nothing the provider's number is taken.
        f.size = o.value(QLatin1String("size")).toInt(-1);
        f.precision = o.value(QLatin1String("precision")).toInt(-1);
        f.scale = o.value(QLatin1String("scale")).toInt(-1);
        f.key = o.value(QLatin1String("key")).toBool();
        f.readOnly = o.value(QLatin1String("readonly")).toBool();
        f.required = o.value(QLatin1String("required")).toBool();
        // The one mark here that is on by default: a field is hidden only when the file says
        // false.
        f.visible = o.value(QLatin1String("visible")).toBool(true);
        f.displayLabel = str(o, "displayLabel");
        f.displayFormat = str(o, "displayFormat");
        f.editMask = str(o, "editMask");
        f.keyFields = str(o, "keyFields");
        f.lookupDataSet = str(o, "lookupDataSet");
        f.lookupKeyFields = str(o, "lookupKeyFields");
        f.lookupResultField = str(o, "lookupResultField");
        f.expression = str(o, "expression");
        f.dataset = str(o, "dataset");
        // Marks given explicitly override the provider's.
        f.keyGiven = o.contains(QLatin1String("key"));
        // Records that the key is present, whatever its value. With "readonly": false the field is
        // writable even if the provider's is read-only, whereas leaving the key out takes over the
        // provider's mark.
        f.readOnlyGiven = o.contains(QLatin1String("readonly"));
        f.requiredGiven = o.contains(QLatin1String("required"));
        return f;
    }

    // Reads a dataset as the file states it. Its fields and parameters may still be incomplete
    // when this returns; validate() completes them once the providers are known.
    DataSetDef dataSet(const QJsonObject& o, const QString& module)
    {
        DataSetDef d;
        d.module = module;
        d.name = str(o, "name");
        d.sourceFile = source_;
        const QString where = QStringLiteral("dataset %1").arg(d.name);
        if (d.name.isEmpty())
            fail(QStringLiteral("dataset"), QStringLiteral("no name"));
        d.provider = str(o, "provider");
        d.broker = str(o, "broker");
        d.serverClass = str(o, "serverClass");
        // An explicit serverClass wins over the one derived from the broker. If the broker is
        // unknown the class stays empty, and validate() reports it for a dataset that needs a
        // provider.
        if (d.serverClass.isEmpty())
            d.serverClass = serverClassOfBroker(d.broker);
        d.master = str(o, "master");
        d.masterField = str(o, "masterField");
        d.memory = o.value(QLatin1String("memory")).toBool();
        d.tag = o.value(QLatin1String("tag")).toInt();
        d.packetRecords = o.value(QLatin1String("packetRecords")).toInt(-1);
        for (const QJsonValue& rv : o.value(QLatin1String("reportNames")).toArray()) {
            // A text of blanks counts as empty. The stored name is trimmed, so " A " and "A" are
            // the same name when validate() looks for duplicates.
            if (!rv.isString() || rv.toString().trimmed().isEmpty())
                fail(where, QStringLiteral("a report name must be a non-empty text"));
            else
                d.reportNames << rv.toString().trimmed();
        }
        // Tells an empty list from an absent one. "params": [] says that there are none and is
        // compared with the provider's, while no "params" at all means that the provider's are
        // taken over.
        d.paramsGiven = o.contains(QLatin1String("params"));
        d.params = params(o.value(QLatin1String("params")), where);
        // The same distinction for fields: an explicit empty list stays empty, and an absent one
        // is filled from the provider.
        d.fieldsGiven = o.contains(QLatin1String("fields"));
        for (const QJsonValue& fv : o.value(QLatin1String("fields")).toArray())
            d.fields << dataSetField(fv.toObject(), where);
        for (const QJsonValue& iv : o.value(QLatin1String("indexes")).toArray()) {
            const QJsonObject i = iv.toObject();
            IndexSpec x;
            x.name = str(i, "name");
            x.fields = str(i, "fields");
            x.descFields = str(i, "descFields");
            x.caseInsFields = str(i, "caseInsFields");
            // Options are combined as bit flags, so their order does not matter and a repeated one
            // changes nothing. The spelling must match exactly, case included.
            for (const QString& opt : names(i.value(QLatin1String("options")))) {
                if (opt == QLatin1String("primary"))
                    x.options |= qv::data::ixPrimary;
                else if (opt == QLatin1String("unique"))
                    x.options |= qv::data::ixUnique;
                else if (opt == QLatin1String("descending"))
                    x.options |= qv::data::ixDescending;
                else if (opt == QLatin1String("caseInsensitive"))
                    x.options |= qv::data::ixCaseInsensitive;
                else
                    fail(where, QStringLiteral("index %1: unknown option \"%2\"").arg(x.name, opt));
            }
            if (x.name.isEmpty() || x.fields.isEmpty())
                fail(where, QStringLiteral("an index needs name and fields"));
            d.indexes << x;
        }
        for (const QJsonValue& av : o.value(QLatin1String("aggregates")).toArray()) {
            const QJsonObject a = av.toObject();
            // Braces fill the members by position, so name and expression must stay the first two
            // members of AggregateSpec, in that order.
            AggregateSpec x{str(a, "name"), str(a, "expression")};
            if (x.name.isEmpty() || x.expression.isEmpty())
                fail(where, QStringLiteral("an aggregate needs name and expression"));
            d.aggregates << x;
        }
        return d;
    }

private:
    // Name of the file being read. It starts each fault's text and is kept in the definitions as
    // sourceFile, so faults found later in validate() can still point to the file.
    QString source_;
    // Not owned. It is the list of addJson()'s caller and must outlive the Reader; it is not
    // tested for null.
    QStringList* errors_;
};

} // namespace

// The comparison is exact, so "Integer" is not accepted for "integer". On an unknown name *type is
// left as it was.
bool fieldTypeFromName(const QString& name, FieldType* type)
{
    for (const TypeName& t : kTypes) {
        if (name == QLatin1String(t.name)) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// The reverse of fieldTypeFromName(). A type without a row in kTypes gives "unknown", the same
// text as FieldType::Unknown, so the result cannot always be turned back.
QString fieldTypeName(FieldType type)
{
    for (const TypeName& t : kTypes)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QStringLiteral("unknown");
}

// Finds the server class that a broker stands for, by exact spelling. Two brokers may lead to one
// class, as cbCadastro and dscCadastro do. An unlisted or empty broker gives an empty string,
// which callers treat as "no class".
QString serverClassOfBroker(const QString& broker)
{
    static const char* const pairs[][2] = {
        {"cbPrincipal", "TsmPrincipal"},
        {"cbCadastro", "TsmCadastro"},
        {"cbAdmEmpresa", "TsmAdmCadEmpresa"},
        {"cbConsulta", "TsmConsulta"},
        {"cbFinanceiro", "TsmFinanceiro"},
        {"cbClinico", "TsmClinico"},
        {"cbTecCadastro", "TsmTecCadastro"},
        {"cbAnaliseRisco", "TsmAnaliseRisco"},
        {"cbPCMSO", "TsmPCMSO"},
        {"cbeSocial", "TsmeSocial"},
        {"cbComercial", "TsmComercial"},
        {"dscComercial", "TsmComercial"},
        {"dscCadastro", "TsmCadastro"},
    };
    for (const auto& p : pairs)
        if (broker == QLatin1String(p[0]))
            return QString::fromLatin1(p[1]);
    return QString();
}

// Returns the first column of that name in any case, or null. The pointer leads into the columns
// list, so it must not be kept while columns are being added, as the merge in validate() does.
const ColumnDef* TableDef::column(const QString& n) const
{
    for (const ColumnDef& c : columns)
        if (same(c.name, n))
            return &c;
    return nullptr;
}

// Parses what stands between the braces of a reference: a name, an optional "master." or
// "session." before it and an optional "#n" after it. "CODIGO#2" gives the name CODIGO with
// occurrence 2. *ref may be partly written when the result is false, so it is to be used only
// after true.
bool ValueRef::parse(const QString& text, ValueRef* ref)
{
    // Compiled once, on the first call. The prefixes are case-sensitive, and the occurrence starts
    // at 1 without leading zeros, so "X#0" and "X#02" do not match.
    static const QRegularExpression re(
        QStringLiteral("^(master\\.|session\\.)?([A-Za-z_][A-Za-z0-9_]*)(?:#([1-9][0-9]*))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // The captured prefix includes its dot and is empty when there is none, so at most one of the
    // two flags is set and a plain parameter has neither.
    ref->master = m.captured(1) == QLatin1String("master.");
    ref->session = m.captured(1) == QLatin1String("session.");
    // The session gives one value: its user's customer.
    if (ref->session
        && (m.capturedLength(3) > 0 || m.captured(2).compare(QLatin1String("CLICODIGO"), Qt::CaseInsensitive) != 0))
        return false;
    ref->name = m.captured(2);
    // A name without "#" means the first parameter of that name, so "X" and "X#1" are the same
    // reference.
    ref->occurrence = m.capturedLength(3) ? m.captured(3).toInt() : 1;
    // The occurrence picks among parameters of one name. A master's field is found by its name
    // alone, so "master.X#2" has no meaning and is refused.
    if (ref->master && ref->occurrence != 1)
        return false;
    return true;
}

// Writes a reference in the form that parse() reads, leaving out an occurrence of 1: "X#1" comes
// back as "X". checkTests() depends on this when it passes a parsed reference through checkRefs().
QString ValueRef::toString() const
{
    QString s = master ? QStringLiteral("master.") + name : session ? QStringLiteral("session.") + name : name;
    if (occurrence != 1)
        s += QLatin1Char('#') + QString::number(occurrence);
    return s;
}

// Collects the {…} references of an SQL text in the order they appear, repeats included. errors
// may be null here, in which case bad references are dropped silently.
QVector<ValueRef> referencesIn(const QString& sql, QStringList* errors)
{
    QVector<ValueRef> out;
    bool quoted = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Braces inside an SQL string literal are plain text: from "a = {X} and b = '{Y}'" only X
        // is collected. A doubled quote inside a literal flips the flag twice and so leaves it
        // unchanged.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c != QLatin1Char('{'))
            continue;
        const int end = sql.indexOf(QLatin1Char('}'), i);
        if (end < 0) {
            if (errors)
                errors->append(QStringLiteral("unclosed reference in \"%1\"").arg(sql));
            // No closing brace follows from here to the end of the text, so a later opening brace
            // could not be closed either; one fault is enough.
            break;
        }
        ValueRef r;
        const QString text = sql.mid(i + 1, end - i - 1);
        if (ValueRef::parse(text, &r))
            out << r;
        else if (errors)
            errors->append(QStringLiteral("bad reference {%1} in \"%2\"").arg(text, sql));
        // Continues after the closing brace, since the loop's own ++i steps over it. The
        // characters of the reference are thus not scanned again.
        i = end;
    }
    return out;
}

// Returns the first field of that name in any case, or null. The pointer leads into the fields
// list and holds as long as that list is not changed.
const ProviderField* SourceDef::field(const QString& n) const
{
    for (const ProviderField& f : fields)
        if (same(f.name, n))
            return &f;
    return nullptr;
}

// What the select list uses for a field: its own expression if it has one, otherwise the column of
// its name under the source's alias, such as "t.NOME".
QString SourceDef::selectExpr(const ProviderField& f) const
{
    return f.expr.isEmpty() ? alias + QLatin1Char('.') + f.name : f.expr;
}

// Gives the key fields in the order they are declared. The pointers lead into this source's
// fields, so the source must outlive the result.
QVector<const ProviderField*> SourceDef::keyFields() const
{
    QVector<const ProviderField*> out;
    for (const ProviderField& f : fields)
        if (f.key)
            out << &f;
    return out;
}

// Reads the whole file and hands it to addJson() with its path as the source name. errors must not
// be null, and a file that cannot be opened adds nothing to the catalog.
bool Catalog::addFile(const QString& path, QStringList* errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors->append(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
        return false;
    }
    return addJson(file.readAll(), path, errors);
}

// Adds the definitions of one JSON text to the catalog. Text that is not a JSON object adds
// nothing. With other faults the result is also false, but what was read stays in the catalog, so
// that validate() can go on to check it along with the rest.
bool Catalog::addJson(const QByteArray& json, const QString& sourceName, QStringList* errors)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        errors->append(
            QStringLiteral("%1: not a JSON object (%2 at offset %3)").arg(sourceName, pe.errorString()).arg(pe.offset));
        return false;
    }
    // The list may already hold faults of earlier files. Comparing its size at the end with this
    // one makes the result speak for this text alone.
    const int before = errors->size();
    Reader r(sourceName, errors);
    const QJsonObject root = doc.object();
    const QString module = root.value(QLatin1String("module")).toString();
    if (module.isEmpty())
        r.fail(QStringLiteral("file"), QStringLiteral("no module"));
    // A missing "tables" key reads as an empty array, and the same holds for providers and
    // datasets, so a file may carry just some of the three.
    for (const QJsonValue& tv : root.value(QLatin1String("tables")).toArray()) {
        bool extends = false;
        TableDef t = r.table(tv.toObject(), &extends);
        (extends ? extensions_ : tables_) << t;
    }
    for (const QJsonValue& pv : root.value(QLatin1String("providers")).toArray())
        providers_ << r.provider(pv.toObject());
    for (const QJsonValue& dv : root.value(QLatin1String("datasets")).toArray())
        dataSets_ << r.dataSet(dv.toObject(), module);
    // This text may have brought new extensions, so validate() has to merge again before it checks
    // the tables.
    merged_ = false;
    return errors->size() == before;
}

// Returns null for an undeclared name. The pointer leads into the catalog's own list: adding a
// file or releasing the server definitions makes it invalid.
const TableDef* Catalog::table(const QString& name) const
{
    for (const TableDef& t : tables_)
        if (same(t.name, name))
            return &t;
    return nullptr;
}

// A provider is identified by its server class and name together, so two server classes may each
// have a provider of the same name.
const ProviderDef* Catalog::provider(const QString& serverClass, const QString& name) const
{
    for (const ProviderDef& p : providers_)
        if (same(p.serverClass, serverClass) && same(p.name, name))
            return &p;
    return nullptr;
}

// Dataset names are unique only within their module, hence the two arguments. As with table(), the
// pointer is valid until the catalog's lists change.
const DataSetDef* Catalog::dataSet(const QString& module, const QString& name) const
{
    for (const DataSetDef& d : dataSets_)
        if (same(d.module, module) && same(d.name, name))
            return &d;
    return nullptr;
}

// Lists the modules that own at least one dataset, in the order they first appear. A module whose
// files declare only tables or providers is not in the list.
QStringList Catalog::modules() const
{
    QStringList out;
    for (const DataSetDef& d : dataSets_)
        if (!out.contains(d.module))
            out << d.module;
    return out;
}

namespace {

// The two text types, whose length has to be declared; checkTypeAttrs() refuses them without one.
bool needsSize(FieldType t)
{
    return t == FieldType::String || t == FieldType::FixedChar;
}

constexpr int kMaxBcdPrecision = 32;

// Checks the sizes that a type cannot do without. It is shared by table columns, provider fields
// and dataset fields; for the last, resolveFields() first replaces the "not given" -1, so the
// check sees final numbers.
void checkTypeAttrs(FieldType t, int size, int precision, const QString& where, QStringList* errors)
{
    if (needsSize(t) && size <= 0)
        errors->append(where + QStringLiteral(": a text needs a size"));
    if (t == FieldType::BCD && precision <= 0)
        errors->append(where + QStringLiteral(": a bcd needs a precision"));
    // A bcd may declare up to what a data packet may carry; its values keep at most
    // 18 digits whatever it declares.
    if (t == FieldType::BCD && precision > kMaxBcdPrecision)
        errors->append(where + QStringLiteral(": a bcd declares at most %1 digits").arg(kMaxBcdPrecision));
}

// Checks the references of an SQL fragment against the parameters (and, in a
// detail, the master's fields).
void checkRefs(const QString& sql, const QVector<ParamDef>& params, const SourceDef* master, const QString& where,
    QStringList* errors, bool sessionAllowed = false)
{
    // The faults of the scan go to a list of their own first, so that each can be given the place
    // it was found before joining the common list.
    QStringList errs;
    const QVector<ValueRef> refs = referencesIn(sql, &errs);
    for (const QString& e : errs)
        errors->append(where + QStringLiteral(": ") + e);
    for (const ValueRef& r : refs) {
        // A session reference is neither a parameter nor a master's field, so it skips the checks
        // below. sessionAllowed is false by default, and validate() passes true just for a
        // provider's customer.
        if (r.session) {
            if (!sessionAllowed)
                errors->append(where + QStringLiteral(": {%1} only in a provider's customer").arg(r.toString()));
            continue;
        }
        if (r.master) {
            // master is null at the top level of a provider and in its customer. Inside a detail
            // it is the source directly above, so a reference cannot reach two levels up.
            if (!master)
                errors->append(where + QStringLiteral(": {%1} outside a detail").arg(r.toString()));
            else if (!master->field(r.name))
                errors->append(where + QStringLiteral(": {%1}: the master has no such field").arg(r.toString()));
            continue;
        }
        // Parameters may share a name, so they are counted: {P} needs at least one called P and
        // {P#2} at least two. With a single P declared, the count 1 is below the occurrence 2 and
        // the reference is reported.
        int count = 0;
        for (const ParamDef& p : params)
            if (same(p.name, r.name))
                ++count;
        if (count < r.occurrence)
            errors->append(where + QStringLiteral(": {%1} names no declared parameter").arg(r.toString()));
    }
}

// Puts each test's reference back between braces and gives it to checkRefs(), so a condition's
// "when" and "unless" obey the same rules as references within SQL.
void checkTests(const QVector<ValueTest>& tests, const QVector<ParamDef>& params, const SourceDef* master,
    const QString& where, QStringList* errors)
{
    for (const ValueTest& t : tests)
        checkRefs(QLatin1Char('{') + t.ref.toString() + QLatin1Char('}'), params, master, where, errors);
}

// Checks a provider, or a detail within one, against the tables and the parameters. master is the
// enclosing source, or null at the top. Nested details are checked by recursion with the same
// parameters, since a detail declares none of its own.
void checkSource(const Catalog& cat, const SourceDef& s, const QVector<ParamDef>& params, const SourceDef* master,
    const QString& where, QStringList* errors)
{
    // Null if the table is not declared. That is reported once, and the column checks further down
    // are skipped for a null table, so one wrong table name does not bring a fault for each field.
    const TableDef* table = cat.table(s.table);
    if (s.table.isEmpty())
        errors->append(where + QStringLiteral(": no table"));
    else if (!table)
        errors->append(where + QStringLiteral(": table %1 is not declared").arg(s.table));
    checkRefs(s.from, params, master, where + QStringLiteral(" from"), errors);
    checkRefs(s.orderBy, params, master, where + QStringLiteral(" orderBy"), errors);
    for (const Condition& c : s.where) {
        checkRefs(c.sql, params, master, where + QStringLiteral(" where"), errors);
        checkTests(c.when, params, master, where + QStringLiteral(" when"), errors);
        checkTests(c.unless, params, master, where + QStringLiteral(" unless"), errors);
    }
    for (const auto& ins : s.onInsert) {
        checkRefs(ins.second, params, master, where + QStringLiteral(" onInsert"), errors);
        if (table && !table->column(ins.first))
            errors->append(where + QStringLiteral(": onInsert column %1 is not in %2").arg(ins.first, s.table));
    }
    // Holds upper-cased names, so "Nome" and "NOME" count as the same field.
    QSet<QString> seen;
    bool hasKey = false;
    for (const ProviderField& f : s.fields) {
        const QString fw = where + QStringLiteral(" field ") + f.name;
        if (seen.contains(f.name.toUpper()))
            errors->append(fw + QStringLiteral(": declared twice"));
        seen.insert(f.name.toUpper());
        checkTypeAttrs(f.type, f.size, f.precision, fw, errors);
        checkRefs(f.expr, params, master, fw, errors);
        hasKey = hasKey || f.key;
        // A serial field must be a whole-number key. The two conditions are tested separately, so
        // a text field marked serial without key gets both faults.
        if (f.serial && !f.key)
            errors->append(fw + QStringLiteral(": serial but not a key"));
        if (f.serial && f.type != FieldType::Integer && f.type != FieldType::SmallInt)
            errors->append(fw + QStringLiteral(": serial needs an integer"));
        // Only fields that are written need a column of the same name. A read-only source, or a
        // field that isWritten() excludes, may show an expression that has no column in the table.
        if (!s.readOnly && table && f.isWritten() && !table->column(f.name))
            errors->append(fw + QStringLiteral(": written, but %1 has no such column").arg(s.table));
        if (table && f.type == FieldType::BCD) {
            // bcd columns hold scaled integers: the field reads and writes them at its scale
            const ColumnDef* col = table->column(f.name);
            // The scales must agree because the stored integer does not carry its own: 1234 means
            // 12.34 at scale 2 but 1.234 at scale 3. A field without a column of its name, or over
            // a column of another type, is not compared.
            if (col && col->type == FieldType::BCD && col->scale != f.scale)
                errors->append(fw
                    + QStringLiteral(": scale %1, but column %2.%3 has scale %4")
                          .arg(f.scale)
                          .arg(s.table, col->name)
                          .arg(col->scale));
        }
        // The detail is null when the reader found none. That fault is already recorded, so the
        // field is passed over here.
        if (f.isNested() && f.detail) {
            const DetailDef& d = *f.detail;
            // This source becomes the master of the detail, which is what makes {master.X} valid
            // there as long as X is one of this source's fields.
            checkSource(cat, d, params, &s, fw, errors);
            const TableDef* dt = cat.table(d.table);
            // The two halves of a link belong to different sides: the first is a column of the
            // detail's table, the second a field of this source. A master column that is not among
            // the fields cannot serve as a link.
            for (const auto& l : d.link) {
                if (dt && !dt->column(l.first))
                    errors->append(fw + QStringLiteral(": link column %1 is not in %2").arg(l.first, d.table));
                if (!s.field(l.second))
                    errors->append(fw + QStringLiteral(": link field %1 is not a master field").arg(l.second));
            }
        }
    }
    // Without a key field there would be no way to tell which row an edit belongs to, so such a
    // source has to be marked readOnly.
    if (!s.readOnly && !hasKey)
        errors->append(where + QStringLiteral(": an editable source needs a key field"));
}

// Compares by position, so the same parameters in another order are not equal. Names may differ in
// case; the types must be the same.
bool paramsEqual(const QVector<ParamDef>& a, const QVector<ParamDef>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!same(a[i].name, b[i].name) || a[i].type != b[i].type)
            return false;
    return true;
}

// Fills a dataset's fields from the provider (or detail) fields.
void resolveFields(
    const Catalog& cat, QVector<DataSetDef>& all, DataSetDef& ds, const SourceDef* src, QStringList* errors, int depth);

// Copies the attributes that the client side shares with the provider's field. The SQL expression
// and the detail are not carried over.
DataSetField fromProvider(const ProviderField& pf)
{
    DataSetField f;
    f.name = pf.name;
    f.type = pf.type;
    f.size = pf.size;
    f.precision = pf.precision;
    f.scale = pf.scale;
    f.key = pf.key;
    f.readOnly = pf.readOnly;
    f.required = pf.required;
    return f;
}

// Like Catalog::dataSet(), but over a changeable list, since resolveFields() has to fill in the
// dataset it finds. The pointer holds during validation because no dataset is added to the list
// then.
DataSetDef* findDataSet(QVector<DataSetDef>& all, const QString& module, const QString& name)
{
    for (DataSetDef& d : all)
        if (same(d.module, module) && same(d.name, name))
            return &d;
    return nullptr;
}

// Completes the fields of ds from src, its provider or its master's detail, and checks them. src
// is null for an in-memory dataset. A nested field resolves its detail dataset by recursion, so
// all must be the list that holds ds, and depth grows by one per level.
void resolveFields(
    const Catalog& cat, QVector<DataSetDef>& all, DataSetDef& ds, const SourceDef* src, QStringList* errors, int depth)
{
    const QString where = QStringLiteral("%1: dataset %2").arg(ds.sourceFile, ds.name);
    // Detail datasets are found by name, so two of them could lead to each other without end. The
    // outermost dataset has depth 0; reaching depth 17 is reported and ends the recursion.
    if (depth > 16) {
        errors->append(where + QStringLiteral(": nested too deep (a cycle?)"));
        return;
    }
    // A file that lists no fields takes all the provider's, in their order. The loop below then
    // passes over them just as it does over fields written in the file.
    if (!ds.fieldsGiven && src) {
        for (const ProviderField& pf : src->fields) {
            DataSetField f = fromProvider(pf);
            ds.fields << f;
        }
    }
    QSet<QString> seen;
    for (DataSetField& f : ds.fields) {
        const QString fw = where + QStringLiteral(" field ") + f.name;
        if (seen.contains(f.name.toUpper()))
            errors->append(fw + QStringLiteral(": declared twice"));
        seen.insert(f.name.toUpper());
        if (f.kind == ClientFieldKind::Data) {
            const ProviderField* pf = src ? src->field(f.name) : nullptr;
            // A data field gets its values from the provider, so it must exist there. An in-memory
            // dataset has no provider, and its fields stand on their own. After this fault the
            // field is left unfinished, as there is nothing to fill it from.
            if (!pf && !ds.memory) {
                errors->append(fw + QStringLiteral(": not a field of the provider"));
                continue;
            }
            if (pf) {
                if (f.type == FieldType::Unknown)
                    f.type = pf->type;
                else if (f.type != pf->type)
                    errors->append(fw + QStringLiteral(": type differs from the provider's"));
                // For example, a provider field of size 60 gives 60 to a dataset field that states
                // no size, while a stated size of 40 is kept. The type is treated more strictly:
                // it may be left out but not changed.
                if (f.size < 0)
                    f.size = pf->size;
                if (f.precision < 0)
                    f.precision = pf->precision;
                if (f.scale < 0)
                    f.scale = pf->scale;
                // The flag, not the value, decides: "key": false in the file stays false even if
                // the provider's field is a key.
                if (!f.keyGiven)
                    f.key = pf->key;
                if (!f.readOnlyGiven)
                    f.readOnly = pf->readOnly;
                if (!f.requiredGiven)
                    f.required = pf->required;
            }
            if (f.type == FieldType::DataSet) {
                if (f.dataset.isEmpty() && pf && pf->detail) {
                    // No detail dataset named: the detail's fields as they are.
                    for (const ProviderField& cf : pf->detail->fields)
                        f.children << fromProvider(cf);
                } else if (DataSetDef* child = findDataSet(all, ds.module, f.dataset)) {
                    // The link is written on both sides: the field names the detail dataset, and
                    // that dataset names this dataset as master and this field as masterField. A
                    // mismatch is reported, and the detail is resolved all the same.
                    if (!same(child->master, ds.name) || !same(child->masterField, f.name))
                        errors->append(
                            fw + QStringLiteral(": %1 does not name this field as its master").arg(f.dataset));
                    // The child has to be complete before its fields are copied on the next line,
                    // because the copy does not follow later changes. Its source is the provider
                    // field's detail, which is null if the provider has none.
                    resolveFields(cat, all, *child, pf ? pf->detail.get() : nullptr, errors, depth + 1);
                    f.children = child->fields;
                } else {
                    errors->append(fw + QStringLiteral(": detail dataset %1 is not declared").arg(f.dataset));
                }
            }
        } else if (f.type == FieldType::Unknown && f.kind != ClientFieldKind::Aggregate) {
            // Such a field has no provider's field to take a type from. An aggregate is excepted
            // because toFieldDef() gives it its type.
            errors->append(fw + QStringLiteral(": a client-only field needs a type"));
        }
        // What neither the file nor the provider gave becomes 0, the value for "none" from here
        // on. This has to precede checkTypeAttrs(), which then reports a text field whose size is
        // still missing.
        if (f.size < 0)
            f.size = 0;
        if (f.precision < 0)
            f.precision = 0;
        if (f.scale < 0)
            f.scale = 0;
        if (f.kind != ClientFieldKind::Aggregate)
            checkTypeAttrs(f.type, f.size, f.precision, fw, errors);
        // The four names work together: the value of keyFields is looked up in lookupKeyFields of
        // lookupDataSet, and lookupResultField supplies the result. With one of them empty the
        // lookup cannot be made.
        if (f.kind == ClientFieldKind::Lookup
            && (f.keyFields.isEmpty() || f.lookupDataSet.isEmpty() || f.lookupKeyFields.isEmpty()
                || f.lookupResultField.isEmpty()))
            errors->append(fw
                + QStringLiteral(": a lookup needs keyFields, lookupDataSet, lookupKeyFields and lookupResultField"));
        if (f.kind == ClientFieldKind::Aggregate && f.expression.isEmpty())
            errors->append(fw + QStringLiteral(": an aggregate field needs an expression"));
    }
}

} // namespace

// Drops what only validation and a server need. Datasets keep working, since validate() has copied
// the providers' attributes into them. It must therefore come after validate(), and from then on
// table() and provider() return null and pointers they gave earlier are invalid.
void Catalog::releaseServerDefinitions()
{
    tables_ = {};
    extensions_ = {};
    providers_ = {};
}

// Returns the faults found, and an empty list means none. It also changes the catalog: extensions
// are merged into their tables, and datasets receive the fields and parameters they left out. The
// order matters, as providers are checked against merged tables and datasets are filled from
// providers.
QStringList Catalog::validate()
{
    QStringList errors;

    // Table extensions join their tables.
    if (!merged_) {
        // Merging waits until now because a file with an extension may be added before the file
        // with its table. Doing it ahead of the checks lets an extension's index or reference name
        // columns of the base table.
        for (const TableDef& ext : extensions_) {
            TableDef* base = nullptr;
            for (TableDef& t : tables_)
                if (same(t.name, ext.name))
                    base = &t;
            if (!base) {
                errors << QStringLiteral("%1: table %2 extends a table that is not declared")
                              .arg(ext.sourceFile, ext.name);
                continue;
            }
            // An extension may add columns but not redefine them: on a clash, in any case of
            // letters, the base table's column stays and the other is reported.
            for (const ColumnDef& c : ext.columns) {
                if (base->column(c.name))
                    errors << QStringLiteral("%1: table %2: column %3 is already declared")
                                  .arg(ext.sourceFile, ext.name, c.name);
                else
                    base->columns << c;
            }
            base->indexes << ext.indexes;
            base->references << ext.references;
            base->unique << ext.unique;
            base->demoRows << ext.demoRows;
        }
        // The merged extensions are emptied out so that a later merge does not add their columns
        // and keys a second time.
        extensions_.clear();
        merged_ = true;
    }

    QSet<QString> names;
    for (const TableDef& t : tables_) {
        const QString where = QStringLiteral("%1: table %2").arg(t.sourceFile, t.name);
        if (names.contains(t.name.toUpper()))
            errors << where + QStringLiteral(": declared twice");
        names.insert(t.name.toUpper());
        if (t.columns.isEmpty())
            errors << where + QStringLiteral(": no columns");
        QSet<QString> cols;
        for (const ColumnDef& c : t.columns) {
            if (cols.contains(c.name.toUpper()))
                errors << where + QStringLiteral(": column %1 declared twice").arg(c.name);
            cols.insert(c.name.toUpper());
            // A nested dataset is a matter of provider fields, not of stored columns. Unknown
            // covers a column whose type was missing or misspelt, if that is the ColumnDef's
            // starting value, as well as one declared "unknown".
            if (c.type == FieldType::DataSet || c.type == FieldType::Unknown)
                errors << where + QStringLiteral(": column %1 cannot be of that type").arg(c.name);
            checkTypeAttrs(c.type, c.size, c.precision, where + QStringLiteral(" column ") + c.name, &errors);
        }
        // Gathers the unique keys, the primary key and the indexes into one list, since the same
        // check applies to them: each column they name must exist. A table without a primary key
        // adds an empty list, which passes.
        QVector<QStringList> keys = t.unique;
        keys << t.primaryKey << t.indexes;
        for (const QStringList& k : keys)
            for (const QString& c : k)
                if (!t.column(c))
                    errors << where + QStringLiteral(": key or index column %1 is not declared").arg(c);
        for (const ReferenceDef& r : t.references) {
            const TableDef* to = nullptr;
            for (const TableDef& x : tables_)
                if (same(x.name, r.table))
                    to = &x;
            // A reference that names no target columns means the target's primary key. One column
            // pointing at a table with a key of two is then reported as giving 1 column for a key
            // of 2.
            const QStringList refCols = r.refColumns.isEmpty() && to ? to->primaryKey : r.refColumns;
            if (!to)
                errors << where + QStringLiteral(": reference to table %1, which is not declared").arg(r.table);
            else if (r.columns.isEmpty() || r.columns.size() != refCols.size())
                errors << where
                        + QStringLiteral(": reference to %1 gives %2 columns for a key of %3")
                              .arg(r.table)
                              .arg(r.columns.size())
                              .arg(refCols.size());
            for (const QString& c : r.columns)
                if (!t.column(c))
                    errors << where + QStringLiteral(": reference column %1 is not declared").arg(c);
            // The target's columns can be checked only if the target exists; a missing table has
            // been reported above.
            for (const QString& c : refCols)
                if (to && !to->column(c))
                    errors << where + QStringLiteral(": referenced column %1.%2 is not declared").arg(r.table, c);
        }
        for (const QJsonObject& r : t.demoRows) {
            if (r.isEmpty())
                errors << where + QStringLiteral(": an empty demo row");
            // A demo row gives values by column name, and each must fit one column, so arrays and
            // objects are refused. Null is let through, and so is leaving a column out.
            for (auto it = r.begin(); it != r.end(); ++it) {
                if (!t.column(it.key()))
                    errors << where + QStringLiteral(": demo row column %1 is not declared").arg(it.key());
                else if (it.value().isArray() || it.value().isObject())
                    errors << where + QStringLiteral(": demo row column %1 is not a single value").arg(it.key());
            }
        }
    }

    QSet<QString> provs;
    for (const ProviderDef& p : providers_) {
        const QString where = QStringLiteral("%1: provider %2.%3").arg(p.sourceFile, p.serverClass, p.name);
        // Class and name are joined before upper-casing, so the same name under two server classes
        // is no duplicate, just as provider() looks them up.
        const QString id = (p.serverClass + QLatin1Char('.') + p.name).toUpper();
        if (provs.contains(id))
            errors << where + QStringLiteral(": declared twice");
        provs.insert(id);
        for (const ParamDef& d : p.params)
            if (d.type == FieldType::DataSet)
                errors << where + QStringLiteral(": parameter %1 cannot be nested").arg(d.name);
        // The null master marks the top level: a {master.…} reference in the provider itself is a
        // fault, while in its details checkSource() passes the enclosing source.
        checkSource(*this, p, p.params, nullptr, where, &errors);
        // Whose rows these are is stated, never left to the client's parameters.
        if (p.customer.isEmpty() && !p.shared)
            errors << where + QStringLiteral(": neither customer nor shared");
        else if (!p.customer.isEmpty() && p.shared)
            errors << where + QStringLiteral(": customer and shared both given");
        else if (!p.customer.isEmpty())
            checkRefs(p.customer, p.params, nullptr, where + QStringLiteral(" customer"), &errors, true);
    }

    QSet<QString> dss;
    for (DataSetDef& d : dataSets_) {
        const QString where = QStringLiteral("%1: dataset %2").arg(d.sourceFile, d.name);
        // The module is part of the identity, so two modules may each have a dataset of the same
        // name.
        const QString id = (d.module + QLatin1Char('.') + d.name).toUpper();
        if (dss.contains(id))
            errors << where + QStringLiteral(": declared twice in %1").arg(d.module);
        dss.insert(id);
    }
    // Unlike dataset names, report names are unique over the whole catalog, whatever the module.
    QHash<QString, QString> reportNames; // upper-case name -> module.dataset
    for (const DataSetDef& d : dataSets_) {
        for (const QString& r : d.reportNames) {
            const QString owner = d.module + QLatin1Char('.') + d.name;
            // The first dataset to use a name keeps it, so each later clash is reported against
            // that same owner. A dataset that lists one name twice is reported as well.
            const auto it = reportNames.constFind(r.toUpper());
            if (it != reportNames.constEnd())
                errors << QStringLiteral("%1: dataset %2: report name %3 already names %4")
                              .arg(d.sourceFile, d.name, r, it.value());
            else
                reportNames.insert(r.toUpper(), owner);
        }
    }
    for (DataSetDef& d : dataSets_) {
        const QString where = QStringLiteral("%1: dataset %2").arg(d.sourceFile, d.name);
        if (!d.master.isEmpty())
            continue; // resolved through its master
        // An in-memory dataset is resolved without a source, so its fields need their own types
        // and sizes.
        if (d.memory) {
            if (!d.provider.isEmpty())
                errors << where + QStringLiteral(": an in-memory dataset has no provider");
            resolveFields(*this, dataSets_, d, nullptr, &errors, 0);
            continue;
        }
        if (d.serverClass.isEmpty())
            errors << where + QStringLiteral(": no server class (unknown broker \"%1\")").arg(d.broker);
        const ProviderDef* p = provider(d.serverClass, d.provider);
        if (!p) {
            errors << where + QStringLiteral(": provider %1.%2 is not declared").arg(d.serverClass, d.provider);
            continue;
        }
        // Takes over the provider's parameters when the file gave none. A list that was given must
        // agree with the provider's in number, order, names and types.
        if (!d.paramsGiven)
            d.params = p->params;
        else if (!paramsEqual(d.params, p->params))
            errors << where + QStringLiteral(": parameters differ from the provider's");
        resolveFields(*this, dataSets_, d, p, &errors, 0);
    }
    // A detail dataset is resolved only by way of its master, so one whose master does not exist
    // was passed over above and would go unnoticed without this check.
    for (const DataSetDef& d : dataSets_) {
        if (d.master.isEmpty())
            continue;
        const DataSetDef* m = dataSet(d.module, d.master);
        if (!m)
            errors << QStringLiteral("%1: dataset %2: master %3 is not declared").arg(d.sourceFile, d.name, d.master);
    }
    return errors;
}

namespace {

// Turns one resolved field into the data library's form. It expects sizes that resolveFields() has
// completed, and does no checking of its own.
qv::data::TFieldDef toFieldDef(const DataSetField& f)
{
    using namespace qv::data;
    TFieldDef d;
    d.name = f.name;
    // An aggregate gets its type from its kind, whatever the file says, which is why validation
    // lets it go without one.
    d.type = f.kind == ClientFieldKind::Aggregate ? FieldType::Aggregate : f.type;
    d.size = f.size;
    d.precision = f.precision;
    d.scale = f.scale;
    // The two enums are matched case by case and not by number, so their values may differ. A new
    // ClientFieldKind needs a case here.
    switch (f.kind) {
    case ClientFieldKind::Data:
        d.kind = FieldKind::Data;
        break;
    case ClientFieldKind::Calculated:
        d.kind = FieldKind::Calculated;
        break;
    case ClientFieldKind::InternalCalc:
        d.kind = FieldKind::InternalCalc;
        break;
    case ClientFieldKind::Lookup:
        d.kind = FieldKind::Lookup;
        break;
    case ClientFieldKind::Aggregate:
        d.kind = FieldKind::Aggregate;
        break;
    }
    d.required = f.required;
    // A writable key field gets both flags, a read-only key just pfInKey, and an ordinary writable
    // field just pfInUpdate.
    d.providerFlags = (f.key ? pfInKey : 0u) | (f.readOnly ? 0u : pfInUpdate);
    d.displayLabel = f.displayLabel;
    d.displayFormat = f.displayFormat;
    // The CPF and CNPJ kept as their digits show with their masks in grids,
    // reports and boxes not being edited ("999.999.999-99", "99.999.999/9999-99").
    if (d.displayFormat.isEmpty() && (d.type == FieldType::String || d.type == FieldType::Unknown)) {
        // Goes by the end of the name in any case, so a field called CLICPF gets the CPF mask. A
        // displayFormat from the file comes first, and fields of other types, numbers for
        // instance, are left alone.
        if (f.name.endsWith(QLatin1String("CPF"), Qt::CaseInsensitive))
            d.displayFormat = qv::data::kMascaraCPF;
        else if (f.name.endsWith(QLatin1String("CNPJ"), Qt::CaseInsensitive))
            d.displayFormat = qv::data::kMascaraCNPJ;
    }
    d.editMask = f.editMask;
    d.keyFields = f.keyFields;
    d.lookupKeyFields = f.lookupKeyFields;
    d.lookupResultField = f.lookupResultField;
    d.expression = f.expression;
    // A nested field carries the definitions of its detail's fields, converted in the same way to
    // whatever depth the children go.
    for (const DataSetField& c : f.children)
        d.childDefs << toFieldDef(c);
    return d;
}

} // namespace

// Converts the fields in their declared order. Call it after validate(): before that, a dataset
// that leaves its fields to the provider has an empty list, and sizes may still be -1.
QVector<qv::data::TFieldDef> fieldDefs(const DataSetDef& ds)
{
    QVector<qv::data::TFieldDef> out;
    for (const DataSetField& f : ds.fields)
        out << toFieldDef(f);
    return out;
}

} // namespace qv::catalog
