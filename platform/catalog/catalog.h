#pragma once
// The dataset catalog: tables, server providers and client datasets of every data
// module, read from the JSON files described in docs/catalog.md. Parsing and
// validation only; the server builds its tables and providers from it, the client
// its client datasets.

#include "platform/data/fieldtypes.h"
#include "platform/sys/error.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>

namespace qv::catalog {

using qv::data::FieldType;

// Raised by builtin() and by callers that need a sound catalog; lists every fault.
class CatalogError : public qv::sys::Error {
public:
    explicit CatalogError(const QStringList& errors) : Error(errors.join(QLatin1Char('\n'))), errors_(errors) { }
    const QStringList& errors() const { return errors_; }

private:
    QStringList errors_;
};

// "integer", "string", ... (the type names of the data packets); false when unknown.
bool fieldTypeFromName(const QString& name, FieldType* type);
QString fieldTypeName(FieldType type);

// ---------------------------------------------------------------------------
// Tables (server side)

struct ColumnDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool notNull = false;
    bool nocase = false; // text compared ignoring case
    QVariant defaultValue; // null: none
};

// A foreign key of a table: its columns hold the key of a row of another table.
// Deleting that row deletes the rows that refer to it ("cascade") or is refused
// while they exist ("restrict").
struct ReferenceDef {
    QStringList columns; // of the referring table
    QString table; // the referred table
    QStringList refColumns; // its columns (default: its primary key)
    bool cascade = false;
    // The rows of the referring table the key holds for, a condition on their own
    // columns (empty: every row): a column that says which register another one names.
    QString when;
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QVector<ReferenceDef> references;
    QStringList primaryKey;
    QVector<QStringList> unique;
    QVector<QStringList> indexes;
    // Rows the stand-in server inserts into a new demo database: column -> value.
    QVector<QJsonObject> demoRows;
    QString sourceFile;

    const ColumnDef* column(const QString& name) const; // case-insensitive
};

// ---------------------------------------------------------------------------
// Providers (server side)

struct ParamDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int scale = 2; // bcd: bound as the integer of value * 10^scale, as bcd columns store it
};

// A reference to a value in an SQL fragment or a condition: {NAME}, {NAME#n},
// {master.FIELD}.
struct ValueRef {
    QString name;
    int occurrence = 1; // 1-based occurrence among parameters of that name
    bool master = false; // a field of the master row (details only)
    bool session = false; // {session.CLICODIGO}: the customer of the session's user (customer only)

    static bool parse(const QString& text, ValueRef* ref); // text without braces
    QString toString() const;
};

// One condition of a WHERE: applies when every `when` test holds and no `unless`
// test holds; `optional` skips it when a value it references is null or blank.
struct ValueTest {
    ValueRef ref;
    QVariantList values; // holds when the value equals one of them
};

struct Condition {
    QString sql;
    QVector<ValueTest> when;
    QVector<ValueTest> unless;
    bool optional = false;
};

struct DetailDef;

struct ProviderField {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool key = false;
    bool readOnly = false; // filled from elsewhere, never written
    bool required = false;
    bool serial = false; // key assigned by the server to rows inserted with null/0/-1
    QString expr; // select expression; empty: alias.NAME
    std::shared_ptr<DetailDef> detail; // nested fields

    bool isNested() const { return type == FieldType::DataSet; }
    bool isWritten() const { return !readOnly && !isNested(); }
};

// What providers and nested details share: where the rows come from and go to.
struct SourceDef {
    QString table;
    QString alias; // never empty after parsing ("t" by default)
    QString from; // never empty after parsing ("TABLE alias" by default)
    QVector<Condition> where;
    QString orderBy;
    bool readOnly = false;
    QVector<QPair<QString, QString>> onInsert; // column, SQL value with references
    QVector<ProviderField> fields;

    const ProviderField* field(const QString& name) const; // case-insensitive
    QString selectExpr(const ProviderField& f) const; // expr or alias.NAME
    QVector<const ProviderField*> keyFields() const;
};

struct DetailDef : SourceDef {
    QVector<QPair<QString, QString>> link; // detail column, master field
};

struct ProviderDef : SourceDef {
    QString serverClass;
    QString name;
    QVector<ParamDef> params;
    // The condition a row meets when it belongs to the session user's customer
    // ({session.CLICODIGO}); the server adds it to every read, refresh and change.
    // A provider without it declares its rows shared by every customer.
    QString customer;
    bool shared = false;
    QString sourceFile;
};

// ---------------------------------------------------------------------------
// Client datasets

enum class ClientFieldKind { Data, Calculated, InternalCalc, Lookup, Aggregate };

struct DataSetField {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    int precision = 0;
    int scale = 0;
    ClientFieldKind kind = ClientFieldKind::Data;
    bool key = false;
    bool readOnly = false;
    bool required = false;
    bool visible = true;
    QString displayLabel;
    QString displayFormat;
    QString editMask;
    // lookup
    QString keyFields;
    QString lookupDataSet;
    QString lookupKeyFields;
    QString lookupResultField;
    // aggregate
    QString expression;
    // nested: the detail dataset's name and (after resolution) its fields
    QString dataset;
    QVector<DataSetField> children;
    // Whether the entry gave these marks itself (otherwise they come from the provider).
    bool keyGiven = false;
    bool readOnlyGiven = false;
    bool requiredGiven = false;
};

struct IndexSpec {
    QString name;
    QString fields;
    unsigned options = 0; // qv::data::IndexOption bits
    QString descFields;
    QString caseInsFields;
};

struct AggregateSpec {
    QString name;
    QString expression;
};

struct DataSetDef {
    QString module; // data module (TdmArqMain, ...)
    QString name; // cdsX
    QString provider; // empty for a nested or in-memory dataset
    QString broker;
    QString serverClass;
    QString master; // nested: the master dataset and its nested field
    QString masterField;
    bool memory = false;
    int tag = 0;
    int packetRecords = -1; // rows per request (-1: all at once)
    // The names report templates know this dataset by ("dsEmpresa"); unique in
    // the whole catalog, compared ignoring case.
    QStringList reportNames;
    QVector<ParamDef> params;
    QVector<DataSetField> fields; // resolved: types filled from the provider
    QVector<IndexSpec> indexes;
    QVector<AggregateSpec> aggregates;
    QString sourceFile;
    bool fieldsGiven = false;
    bool paramsGiven = false;
};

// The server class a broker of the main data module reaches (cbPrincipal →
// TsmPrincipal, ...); empty when unknown.
QString serverClassOfBroker(const QString& broker);

// ---------------------------------------------------------------------------

class Catalog {
public:
    // Adds one file (a path or a resource path); faults are appended to errors.
    bool addFile(const QString& path, QStringList* errors);
    bool addJson(const QByteArray& json, const QString& sourceName, QStringList* errors);

    // Checks the whole catalog and resolves the datasets' fields; empty when sound.
    QStringList validate();
    // Lets go of the tables' and providers' definitions once validate() has
    // resolved the datasets' fields from them: what a process that only reads
    // datasets keeps. table() and provider() find nothing afterwards.
    void releaseServerDefinitions();

    const QVector<TableDef>& tables() const { return tables_; }
    const TableDef* table(const QString& name) const;
    const QVector<ProviderDef>& providers() const { return providers_; }
    const ProviderDef* provider(const QString& serverClass, const QString& name) const;
    const QVector<DataSetDef>& dataSets() const { return dataSets_; }
    const DataSetDef* dataSet(const QString& module, const QString& name) const;
    QStringList modules() const;

private:
    QVector<TableDef> tables_;
    QVector<TableDef> extensions_;
    QVector<ProviderDef> providers_;
    QVector<DataSetDef> dataSets_;
    bool merged_ = false;
};

// Every {reference} of an SQL fragment, in order.
QVector<ValueRef> referencesIn(const QString& sql, QStringList* errors = nullptr);

// The client field definitions of a dataset, for TClientDataSet::FieldDefs()
// (nested fields carry their detail's definitions).
QVector<qv::data::TFieldDef> fieldDefs(const DataSetDef& ds);

} // namespace qv::catalog
