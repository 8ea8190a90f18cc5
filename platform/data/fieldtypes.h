#pragma once
// The field definitions of the dataset engine on their own: field types and
// kinds, provider flags, index options and TFieldDef. Header-only (target
// platform_data_types), so that code describing datasets (the catalog, the
// application server) needs neither the engine nor its library.
#include <QString>
#include <QVector>

namespace qv::data {

class TClientDataSet;

enum class FieldType {
    Unknown, // untyped parameters only
    Integer, // 32-bit
    SmallInt, // 16-bit
    Float, // double
    BCD, // fixed-point decimal, Precision digits of which Scale decimals (currency)
    Boolean,
    String, // text of at most Size characters; longer values are cut to Size
    FixedChar, // text always padded with blanks to Size
    Memo, // long text
    Blob, // binary data (pictures, files)
    Date,
    Time,
    DateTime, // date-time / timestamp
    DataSet, // nested dataset: the detail rows of this row
    Aggregate // maintained aggregate (FieldKind::Aggregate)
};

enum class FieldKind {
    Data, // stored, fetched from and sent to the provider
    Calculated, // computed by OnCalcFields, not stored in the row
    InternalCalc, // stored in the row, editable (tick columns), never sent to the provider
    Lookup, // value looked up in LookupDataSet by KeyFields
    Aggregate // value of an aggregate expression over all rows
};

// Provider flags of a field.
enum ProviderFlag : unsigned {
    pfNone = 0,
    pfInKey = 1u << 0, // key: finds the row on the server when changes are applied
    pfInUpdate = 1u << 1, // sent in updates; cleared for read-only fields the provider fills
    pfHidden = 1u << 2
};
using ProviderFlags = unsigned;

struct TFieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // String/FixedChar: characters
    int precision = 0; // BCD
    int scale = 0; // BCD
    FieldKind kind = FieldKind::Data;
    bool required = false;
    ProviderFlags providerFlags = pfInUpdate;
    QString displayLabel;
    QString displayFormat; // "#000", "R$ ###,###,##0.00", "dd/mm/yyyy"
    QString editMask;
    // Lookup fields: KeyFields of this dataset matched against LookupKeyFields of
    // LookupDataSet; the value is LookupResultField of the matching row.
    QString keyFields;
    TClientDataSet* lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;
    // Aggregate fields: the expression, e.g. "SUM(QTD*VALOR)".
    QString expression;
    // Nested datasets: the detail's fields.
    QVector<TFieldDef> childDefs;

    bool isKey() const { return providerFlags & pfInKey; }
    bool isReadOnly() const { return !(providerFlags & pfInUpdate); }
};

enum IndexOption : unsigned { ixNone = 0, ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using IndexOptions = unsigned;

} // namespace qv::data
