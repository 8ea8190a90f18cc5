#pragma once
// The client dataset engine: in-memory rows fetched from an application-server
// provider (or created locally), with a cursor, edit states, a change log that is
// applied back as a delta, nested detail datasets, filters, indexes, aggregates,
// data packets and the data-source links that bound controls listen to.
//
// Names follow the client datasets the data modules and screens were written
// against (FieldByName, ParamByName, ApplyUpdates, ...), so their code reads the
// same here. Errors are raised as EDatabaseError (see errors.h).
//
// Text conversions (AsString of numbers and dates, SetAsString parsing) follow the
// Brazilian format settings in FormatSettings: decimal comma, "dd/MM/yyyy" dates
// (formatting.h has the routines: FormatFloat, FormatDateTime, StrToFloat, ...).
//
// Messages: failures a user may read are in Portuguese ("O campo 'Nome' é
// obrigatório", "cdsX: não está em modo de edição ou inclusão (campo 'Y')",
// "'abc' não é um valor válido para o campo 'COD'"). One message keeps the
// platform's English form because code compares it: FieldByName's
// "<dataset>: Field 'X' not found" (the dataset's objectName, or "Conjunto de
// dados" when it has none).
//
// Structure: FieldDefs() may be filled before opening (the layout a data module
// declares: kinds, labels, formats, required); opening from a provider merges the
// packet into it: defined fields keep their order and attributes and take the
// packet's types, key and read-only marks; packet fields not defined follow them;
// defined data fields the packet lacks stay, always null. SetData() replaces the
// structure by the packet's, keeping the attributes and the calculated, lookup and
// aggregate fields defined here. Field objects stay the same across opens.
//
// Rows live in column-typed storage (rowstore.h); the change log is per row
// (ChangeCount counts rows inserted, modified or deleted, details included).
// Data()/SetData() are the JSON packet without the change log (the current
// values); XMLData()/SaveToFile(Xml) keep the change log (pending rows survive a
// save and a load). A post that changes only internal calculated fields (tick
// columns) changes the row in place and logs nothing to send.
//
// DisableControls: data sources hear nothing (no data, state or layout
// notifications) until the matching EnableControls, which sends one layout
// refresh and one data change; the dataset's own events (AfterScroll, ...) still
// run, as handlers that reopen dependent datasets rely on them.
//
// Nested details: a detail edited through its own dataset (SetDataSetField) puts
// its master row into Edit (appending one when the master is empty); the master's
// Post posts pending detail edits first and keeps the detail changes, its Cancel
// discards them; ApplyUpdates on a detail applies its top master, which sends the
// master and all its details in one delta.

#include "platform/data/decimal.h"
#include "platform/data/errors.h"
#include "platform/data/fieldtypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace qv::data {

class TClientDataSet;
class TDataSource;
class TField;
class TParams;

// ---------------------------------------------------------------------------
// Format settings used by text conversions (process-wide; a routine that
// changes one restores it before returning).
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    static FormatSettings& global();
};

// ---------------------------------------------------------------------------
// Field definitions

// FieldType, FieldKind, provider flags and TFieldDef: fieldtypes.h.

// Shorthands for building definitions in code and in the catalog loader.
TFieldDef fieldDef(const QString& name, FieldType type, int size = 0);
TFieldDef bcdDef(const QString& name, int precision, int scale);
TFieldDef nestedDef(const QString& name, QVector<TFieldDef> childDefs);

class TFieldDefs {
public:
    void Add(const TFieldDef& def);
    void Clear();
    int Count() const;
    const TFieldDef& operator[](int i) const;
    TFieldDef& operator[](int i);
    int IndexOf(const QString& name) const; // case-insensitive; -1 when absent
    const QVector<TFieldDef>& items() const;

private:
    QVector<TFieldDef> items_;
};

// ---------------------------------------------------------------------------
// Fields: one object per field of an open (or defined) dataset, reading and
// writing the value of the current row.

class TField {
public:
    virtual ~TField();

    TClientDataSet* DataSet() const;
    const QString& FieldName() const;
    int Index() const;
    FieldType DataType() const;
    FieldKind Kind() const;
    int Size() const;
    int Precision() const;
    int Scale() const;

    bool IsNull() const;
    void Clear(); // sets null (the dataset must be in edit/insert state)

    QVariant Value() const; // null QVariant for null
    void SetValue(const QVariant& v);

    QString AsString() const; // null -> ""
    void SetAsString(const QString& v); // "" sets null for non-text fields
    int AsInteger() const; // null -> 0
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const; // null -> 0
    void SetAsFloat(double v);
    // Exact decimals (BCD fields; a Float field gives its shortest decimal text).
    // Null -> 0 at the field's scale. Setting rounds half away from zero to the
    // field's scale and raises EDecimalOverflow beyond its precision.
    Decimal AsDecimal() const;
    void SetAsDecimal(const Decimal& v);
    // Currency: an exact decimal of four places.
    Decimal AsCurrency() const;
    void SetAsCurrency(const Decimal& v);
    bool AsBoolean() const; // null -> false; texts "S"/"T"/"1"/"Y" are true
    void SetAsBoolean(bool v);
    QDateTime AsDateTime() const; // null -> invalid
    void SetAsDateTime(const QDateTime& v);
    QDate AsDate() const;
    QTime AsTime() const;
    QByteArray AsBytes() const; // blobs and memos
    void SetAsBytes(const QByteArray& v);

    QString DisplayText() const; // through DisplayFormat and OnGetText
    QString Text() const; // editing text

    // The nested dataset of a DataSet field (its rows are the current row's details).
    TClientDataSet* NestedDataSet() const;

    // Attributes (copied from the definition; may be changed at run time).
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString& v);
    QString DisplayFormat() const;
    void SetDisplayFormat(const QString& v);
    QString EditMask() const;
    void SetEditMask(const QString& v);
    bool ReadOnly() const; // the control may not change it
    void SetReadOnly(bool v);
    bool Required() const;
    void SetRequired(bool v);
    bool Visible() const;
    void SetVisible(bool v);
    int DisplayWidth() const;
    void SetDisplayWidth(int v);
    ProviderFlags GetProviderFlags() const;
    void SetProviderFlags(ProviderFlags f);
    int Tag = 0;

    // The value before the current edit / as fetched from the provider.
    QVariant OldValue() const;
    QVariant NewValue() const;

    // Events.
    std::function<void(TField*)> OnChange;
    std::function<void(TField*)> OnValidate; // may raise to refuse the value
    std::function<void(TField*, QString& text, bool displayText)> OnGetText;
    std::function<void(TField*, const QString& text)> OnSetText;

protected:
    TField(TClientDataSet* ds, int index);
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class TClientDataSet;
};

// ---------------------------------------------------------------------------
// Parameters: sent to the provider in declared order. Several parameters may
// share a name; ParamByName returns the first of them, so setting by name sets
// only the first occurrence and the others travel empty. Values persist between
// opens.

class TParam {
public:
    QString Name;
    FieldType DataType = FieldType::Unknown; // Unknown: untyped
    QVariant Value; // null: no value

    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
    QString AsString() const;
    void SetAsString(const QString& v);
    int AsInteger() const;
    void SetAsInteger(int v);
    double AsFloat() const;
    void SetAsFloat(double v);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v);
    void SetAsDate(const QDate& v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    void SetValue(const QVariant& v) { Value = v; }
};

class TParams {
public:
    TParam& CreateParam(FieldType type, const QString& name);
    TParam& ParamByName(const QString& name); // raises "Parâmetro 'X' não encontrado"
    TParam* FindParam(const QString& name); // first by name, case-insensitive
    int Count() const;
    TParam& operator[](int i);
    const TParam& operator[](int i) const;
    void Clear();
    void ClearValues();

private:
    std::vector<TParam> items_;
};

// ---------------------------------------------------------------------------
// The application-server side of a client dataset: what a connection broker
// offers. Packets, deltas and results are JSON texts in the form that
// docs/protocol.md ("Data packets") defines.

// Rows per packet of a provider's nested details: the nested field's name and
// n > 0. The master's packets then carry the first n rows of each such detail, and
// a detail with more carries where its next packet begins (docs/protocol.md).
using DetailPackets = QVector<QPair<QString, int>>;

class IAppServer {
public:
    virtual ~IAppServer() = default;
    // The rows of the provider for these parameters (packetRecords -1: all; n > 0:
    // the first n, and while more follow the packet's "next" says where they begin).
    virtual QByteArray AS_GetRecords(
        const QString& providerName, const TParams& params, int packetRecords, const DetailPackets& details)
        = 0;
    // The packet that begins at position (the JSON text of a packet's "next", or of
    // a nested detail's "next", handed back unchanged): packetRecords rows, or every
    // row left with -1.
    virtual QByteArray AS_GetNextPacket(const QString& providerName, const TParams& params, int packetRecords,
        const QByteArray& position, const DetailPackets& details)
        = 0;
    // Applies a delta; returns the apply result.
    virtual QByteArray AS_ApplyUpdates(
        const QString& providerName, const QByteArray& delta, int maxErrors, const TParams& params)
        = 0;
    // The current values of one row, found by the key values in keyPacket (a packet
    // with the key fields and one row); answers a packet with zero or one row.
    virtual QByteArray AS_RowRequest(const QString& providerName, const QByteArray& keyPacket, const TParams& params)
        = 0;
};

// ---------------------------------------------------------------------------
// The dataset

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter, NewValue, OldValue };

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

enum class UpdateKind { Modify, Insert, Delete };

enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

using TBookmark = QByteArray; // empty: no bookmark

// A refused row, as handed to OnReconcileError. Bookmark is the refused row's
// bookmark in the dataset handed to the handler (GotoBookmark reaches it while
// the row is there); it is empty for a row of a nested detail.
class EReconcileError : public EDatabaseError {
public:
    EReconcileError(const QString& message, int errorCode = 0)
        : EDatabaseError(message, qv::sys::ErrorCategory::Server), ErrorCode(errorCode)
    {
    }
    int ErrorCode;
    TBookmark Bookmark;
};

enum LocateOption : unsigned { loNone = 0, loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = unsigned;

enum FilterOption : unsigned { foNone = 0, foCaseInsensitive = 1, foNoPartialCompare = 2 };
using FilterOptions = unsigned;

struct TIndexDef {
    QString name;
    QString fields; // "A;B"
    IndexOptions options = ixNone;
    QString descFields; // fields sorted descending ("" with ixDescending: all)
    QString caseInsFields;
};

// A maintained aggregate: Expression like "SUM(VALOR)", "COUNT(*)", "SUM(A*B)",
// "MAX(DATA)", "AVG(NOTA)"; Value() is null while the dataset is inactive or
// empty (COUNT gives 0 when empty and active).
class TAggregate {
public:
    QString AggregateName;
    QString Expression;
    bool Active = true;
    QVariant Value() const; // recomputed lazily after the rows changed
private:
    friend class TClientDataSet;
    QVariant value_;
    TClientDataSet* dataSet_ = nullptr;
};

class TClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* owner = nullptr);
    ~TClientDataSet() override;

    using Event = std::function<void(TClientDataSet*)>;

    // --- structure
    TFieldDefs& FieldDefs();
    TField* FieldByName(const QString& name) const; // raises "<dataset>: Field 'X' not found"
    TField* FindField(const QString& name) const; // nullptr when absent (case-insensitive)
    TField* Field(int index) const;
    int FieldCount() const;
    QStringList FieldNames() const;
    // Adds a field that is not in the packet (calculated, internal calculated,
    // lookup, aggregate). Must be called while inactive.
    TField* AddField(const TFieldDef& def);

    // --- provider
    QString ProviderName() const;
    void SetProviderName(const QString& name);
    IAppServer* RemoteServer() const;
    void SetRemoteServer(IAppServer* server);
    TParams& Params();
    // Rows per request: -1 every row at Open; n > 0 the first n, and the next
    // packets when they are needed (FetchOnDemand): moving past the last row
    // fetched (Next, MoveBy, SetRecNo, a grid scrolled to its end) fetches the
    // next packet; Last, Locate and Lookup that find nothing yet, an index, a
    // filter, a client-side master range, active aggregates, Data()/XMLData()/
    // saving and cloning fetch every row left, so that each behaves as over all
    // rows. RecordCount counts the rows fetched so far. A row the provider sends
    // again (its order changed, or this client inserted it) is kept once, by its
    // key fields.
    int PacketRecords = -1;
    bool FetchOnDemand = true;
    // Fetches the next packet (PacketRecords rows; every row left when it is not
    // above 0); returns how many rows it added, 0 when none was left.
    int GetNextPacket();
    // Whether the provider holds rows not fetched yet.
    bool CanFetchMore() const;
    int Tag = 0;

    // --- open / close
    void Open(); // fetches from the provider, or opens local data (a detail: its master's)
    void Close();
    bool Active() const;
    void SetActive(bool active);
    void CreateDataSet(); // an empty local dataset from FieldDefs
    void EmptyDataSet(); // removes every row (change log too)
    void Refresh(); // fetches again, keeping the cursor on the same key when possible;
                    // raises while changes are pending
    void RefreshRecord(); // fetches the current row again (AS_RowRequest; raises when it is gone)

    // --- state and editing
    DataSetState State() const;
    void Append();
    void Insert();
    void Edit(); // on an empty dataset: Append
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const; // the current edit changed a field
    void AppendRecord(const QVariantList& values);
    void CheckBrowseMode(); // posts a pending edit
    bool ReadOnly = false;
    bool AutoCalcFields = true;

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    int RecNo() const; // 1-based within the visible (filtered, ordered) rows; -1 inactive/empty
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const;
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark); // raises when the row no longer exists
    bool BookmarkValid(const TBookmark& bookmark) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // Runs fn with the fields reading the visible row recNo (1-based) without moving
    // the cursor or firing events (grids, reports); the row being edited reads its
    // edit buffer. Does nothing when recNo is out of range.
    void ReadRow(int recNo, const std::function<void()>& fn) const;

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // --- search
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = loNone);
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- filter
    QString Filter() const;
    void SetFilter(const QString& expression); // raises on a malformed expression, naming it (expression.h)
    bool Filtered() const;
    void SetFiltered(bool on);
    // foCaseInsensitive: texts compare without regard to case; foNoPartialCompare:
    // 'AB*' is the literal text, not "begins with AB". GETDATE() is the program's clock.
    FilterOptions GetFilterOptions() const;
    void SetFilterOptions(FilterOptions options);
    std::function<void(TClientDataSet*, bool& accept)> OnFilterRecord;

    // --- ordering
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString& fields); // "A;B"; "" restores the natural order
    QString IndexName() const;
    void SetIndexName(const QString& name);
    void AddIndex(const QString& name, const QString& fields, IndexOptions options = ixNone,
        const QString& descFields = QString(), const QString& caseInsFields = QString());
    void DeleteIndex(const QString& name);
    QVector<TIndexDef> IndexDefs() const;

    // --- aggregates
    TAggregate& AddAggregate(const QString& name, const QString& expression);
    TAggregate* FindAggregate(const QString& name);
    QVector<TAggregate*> Aggregates();
    bool AggregatesActive() const;
    void SetAggregatesActive(bool on);

    // --- change log and apply
    int ChangeCount() const; // rows changed, details included
    UpdateStatus GetUpdateStatus() const; // of the current row
    bool LogChanges = true;
    void CancelUpdates();
    void RevertRecord();
    void MergeChangeLog();
    // Sends the delta to the provider; returns the number of refused rows.
    // maxErrors -1 tolerates any number; 0 stops at the first. Refused rows stay
    // pending (a later apply sends them again); keys the server assigns to
    // inserted rows are written back into them.
    int ApplyUpdates(int maxErrors);
    QByteArray Delta() const; // the pending changes as a delta (JSON text)

    // --- nested datasets
    // Makes this dataset the detail of a nested-dataset field of a master.
    void SetDataSetField(TField* nestedField);
    TField* DataSetField() const;
    // Client-side master/detail: rows whose MasterFields match the master's current row.
    void SetMasterSource(TDataSource* source);
    TDataSource* MasterSource() const;
    QString MasterFields;

    // --- data packets
    QByteArray Data() const; // the whole data as a packet (JSON text)
    void SetData(const QByteArray& packet); // replaces structure and rows, opens
    QString XMLData() const; // DATAPACKET XML form
    void SetXMLData(const QString& xml);
    enum class PacketFormat { Json, Xml, Binary };
    void SaveToFile(const QString& fileName, PacketFormat format = PacketFormat::Xml) const;
    void LoadFromFile(const QString& fileName); // format by content
    void SaveToStream(QByteArray& out, PacketFormat format = PacketFormat::Xml) const;
    void LoadFromStream(const QByteArray& in);
    // Copies structure (and rows when withData) from another dataset.
    void CopyFrom(TClientDataSet* source, bool withData = true);
    // A second cursor over the same rows.
    void CloneCursor(TClientDataSet* source, bool reset, bool keepSettings = false);

    // --- events
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit, BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll, OnCalcFields, BeforeRefresh, AfterRefresh;
    Event BeforeApplyUpdates, AfterApplyUpdates;
    std::function<void(TClientDataSet*, EReconcileError& error, UpdateKind kind, ReconcileAction& action)>
        OnReconcileError;

    // Data sources linked to this dataset (managed by TDataSource).
    const QVector<TDataSource*>& DataSources() const;

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
    friend class TField;
    friend class TDataSource;
};

using TDataSet = TClientDataSet;

// ---------------------------------------------------------------------------
// Data sources: what bound controls and grids attach to. The dataset notifies
// every linked data source; OnDataChange/OnStateChange are the handlers the
// forms set, the signals are for widgets.

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    explicit TDataSource(TClientDataSet* dataSet, QObject* owner = nullptr);
    ~TDataSource() override;

    TClientDataSet* DataSet() const;
    void SetDataSet(TClientDataSet* dataSet);
    bool Enabled() const;
    void SetEnabled(bool on);
    DataSetState State() const;
    bool AutoEdit = true; // a control's change puts the dataset into Edit

    // field nullptr: the whole row changed (scroll, open, post, cancel).
    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;
    std::function<void(TDataSource*)> OnUpdateData; // controls write their pending text

signals:
    void dataChanged(qv::data::TField* field); // current row changed or a field of it
    void stateChanged(); // the dataset's state changed
    void layoutChanged(); // opened, closed, reordered, filtered, rows added/removed
    void updateData(); // before post: bound controls flush their editors
    void activeChanged(bool active);
    // Rows fetched from the provider were appended to the visible rows at index
    // first (0-based), count of them; nothing else changed.
    void rowsAppended(int first, int count);

private:
    friend class TClientDataSet;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Raises the silent abort used by event handlers to cancel an operation
// (BeforePost, BeforeDelete, ...); callers that catch EAbort show nothing.
[[noreturn]] void Abort();

} // namespace qv::data
