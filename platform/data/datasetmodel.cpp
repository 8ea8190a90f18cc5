/*
 * Presents a dataset to Qt views as a table and writes cell edits back into it. Signals of the
 * data source drive it: structural changes rebuild everything in relayout, fetched packets are
 * appended, and cursor or field changes only repaint. Model rows and record numbers part ways
 * while a row is being inserted, so reads and cursor moves translate through recNoOf. The cached
 * columns, row count and insert row must agree with the dataset; a count that differs leads to a
 * reset.
 */
#include "platform/data/datasetmodel.h"

#include <algorithm>

namespace qv::data {

namespace {
bool isTick(const TField* f)
{
    if (f->DataType() == FieldType::Boolean)
        return true;
    // A stored one-character string stays plain text, whatever it holds; only an internal
    // calculated one becomes a check box.
    return f->Kind() == FieldKind::InternalCalc && f->Size() == 1
        && (f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar);
}
} // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent)
{
}

TDataSetModel::TDataSetModel(TDataSource* source, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSource(source);
}

TDataSetModel::~TDataSetModel()
{
    for (const auto& c : conns_)
        disconnect(c);
}

void TDataSetModel::setDataSource(TDataSource* source)
{
    // The old connections go first: a late destroyed signal of the previous source would otherwise
    // clear source_ when it already names the new one.
    for (const auto& c : conns_)
        disconnect(c);
    conns_.clear();
    source_ = source;
    if (source) {
        conns_ << connect(source, &TDataSource::layoutChanged, this, [this] { relayout(); });
        conns_ << connect(source, &TDataSource::activeChanged, this, [this](bool) { relayout(); });
        conns_ << connect(source, &TDataSource::rowsAppended, this, [this](int first, int count) {
            // the next packet's rows: inserted at the end, so that the view keeps its place
            if (insertRow_ >= 0 || first != rows_ || count <= 0) {
                // An insert row shifts the numbering, and a first other than rows_ means the model
                // is out of step; neither can be handled as a plain append.
                relayout();
                return;
            }
            // With 50 rows shown and 20 fetched, first is 50 and the new rows are 50 to 69. rows_
            // must grow between the begin and end calls, as Qt requires.
            beginInsertRows(QModelIndex(), first, first + count - 1);
            rows_ += count;
            endInsertRows();
        });
        conns_ << connect(source, &TDataSource::stateChanged, this, [this] {
            TClientDataSet* ds = dataSet();
            const bool inserting = ds && ds->State() == DataSetState::Insert;
            // Only entering or leaving Insert changes the number of rows, so a move between Browse
            // and Edit needs no reset.
            if (inserting != (insertRow_ >= 0))
                relayout();
        });
        conns_ << connect(source, &TDataSource::dataChanged, this, [this](TField* f) { onDataChanged(f); });
        conns_ << connect(source, &TDataSource::destroyed, this, [this] {
            // Cleared before relayout, so that dataSet() gives null and the reset leaves the model
            // empty.
            source_ = nullptr;
            relayout();
        });
    }
    relayout();
}

TDataSource* TDataSetModel::dataSource() const
{
    return source_;
}
TClientDataSet* TDataSetModel::dataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    TClientDataSet* ds = dataSet();
    // Limited to Browse, so a view scrolling to its end does not append rows under an open edit or
    // insert.
    return !parent.isValid() && ds && ds->Active() && ds->FetchOnDemand && ds->CanFetchMore()
        && ds->State() == DataSetState::Browse;
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        dataSet()->GetNextPacket();
}

void TDataSetModel::relayout()
{
    beginResetModel();
    // columns_ holds bare pointers to fields the dataset owns, so they are gathered again at each
    // reset.
    columns_.clear();
    rows_ = 0;
    insertRow_ = -1;
    TClientDataSet* ds = dataSet();
    if (ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Field(i);
            if (f->Visible() && f->DataType() != FieldType::DataSet)
                columns_ << f;
        }
        rows_ = ds->Active() ? ds->RecordCount() : 0;
        if (ds->Active() && ds->State() == DataSetState::Insert) {
            // The row being inserted is counted on top of RecordCount. With 5 records and RecNo 3
            // it sits at model row 2 and rows_ becomes 6; the clamp keeps a RecNo of 0 at the top.
            insertRow_ = std::clamp(ds->RecNo() - 1, 0, rows_);
            ++rows_;
        }
    }
    endResetModel();
    // Compared after the reset has ended, so that a listener to currentRowChanged already finds
    // the new rows.
    const int cur = currentRow();
    if (cur != lastCurrent_) {
        lastCurrent_ = cur;
        emit currentRowChanged(cur);
    }
}

void TDataSetModel::onDataChanged(TField* field)
{
    TClientDataSet* ds = dataSet();
    if (!ds)
        return;
    // Rows came or went without a layout signal; repainting by index would then touch the wrong
    // rows, so everything is rebuilt.
    if (ds->Active() && ds->RecordCount() + (insertRow_ >= 0 ? 1 : 0) != rows_) {
        relayout();
        return;
    }
    const int cur = currentRow();
    if (cur != lastCurrent_) {
        const int old = lastCurrent_;
        lastCurrent_ = cur;
        // The row the cursor left is repainted too, if it still exists.
        if (old >= 0 && old < rows_)
            emit dataChanged(index(old, 0), index(old, columnCount() - 1));
        emit currentRowChanged(cur);
    }
    if (cur < 0 || cur >= rows_ || columns_.isEmpty())
        return;
    // A null field, or one without a column, gives -1 and repaints the whole row.
    const int c = field ? columnOf(field) : -1;
    if (c >= 0)
        emit dataChanged(index(cur, c), index(cur, c));
    else
        emit dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

TField* TDataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column] : nullptr;
}

int TDataSetModel::columnOf(const TField* field) const
{
    // The cast only matches the element type of the list; the field is not changed.
    return columns_.indexOf(const_cast<TField*>(field));
}

int TDataSetModel::recNoOf(int row) const
{
    // With the insert row at 2, model rows 0 and 1 are records 1 and 2, row 2 gives 0, and row 3
    // is record 3, since the extra row pushed it down by one.
    if (insertRow_ < 0 || row < insertRow_)
        return row + 1;
    return row == insertRow_ ? 0 : row;
}

int TDataSetModel::currentRow() const
{
    TClientDataSet* ds = dataSet();
    // While inserting, the extra row is the current one, whatever RecNo says.
    if (insertRow_ >= 0)
        return insertRow_;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return -1;
    const int r = ds->RecNo();
    return r > 0 ? r - 1 : -1;
}

void TDataSetModel::setCurrentRow(int row)
{
    TClientDataSet* ds = dataSet();
    if (!ds || !ds->Active() || row < 0 || row >= rows_)
        return;
    const int recNo = recNoOf(row);
    // The row being inserted translates to 0 and has no record to move to.
    if (recNo > 0)
        ds->SetRecNo(recNo);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}
int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    TClientDataSet* ds = dataSet();
    TField* f = fieldAt(index.column());
    if (!ds || !f || !index.isValid() || index.row() >= rows_)
        return QVariant();
    QVariant out;
    const int recNo = recNoOf(index.row());
    auto read = [&](const std::function<void()>& fn) {
        if (recNo == 0)
            fn(); // the row being inserted: the edit buffer
        else
            ds->ReadRow(recNo, fn);
    };
    switch (role) {
    case Qt::DisplayRole:
        // A tick cell gives no text, so the check box stands alone.
        if (isTick(f))
            return QVariant();
        read([&] { out = f->DisplayText(); });
        return out;
    case Qt::EditRole:
        read([&] { out = f->Text(); });
        return out;
    case Qt::CheckStateRole:
        if (!isTick(f))
            return QVariant();
        read([&] { out = f->AsBoolean() ? Qt::Checked : Qt::Unchecked; });
        return out;
    case Qt::TextAlignmentRole:
        switch (f->DataType()) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::Float:
        case FieldType::BCD:
        case FieldType::Aggregate:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::UserRole:
        read([&] { out = f->Value(); });
        return out;
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        TField* f = fieldAt(section);
        if (!f)
            return QVariant();
        if (role == Qt::DisplayRole)
            return f->DisplayLabel();
        return QVariant();
    }
    // Row headers number the rows as shown, the insert row included, so below it they run one
    // ahead of the record numbers.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    TField* f = fieldAt(index.column());
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TClientDataSet* ds = dataSet();
    if (!f || !ds)
        return fl;
    // Internal calculated fields are not excluded here, which is what lets their tick columns be
    // clicked.
    const bool editable = !ds->ReadOnly && !f->ReadOnly() && f->Kind() != FieldKind::Calculated
        && f->Kind() != FieldKind::Lookup && f->Kind() != FieldKind::Aggregate;
    if (editable)
        fl |= isTick(f) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TClientDataSet* ds = dataSet();
    TField* f = fieldAt(index.column());
    // Either flag will do, because a tick column carries only the checkable one.
    if (!ds || !f || !index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    // Taken before the cursor moves or Edit is called, as both would change the answer; it also
    // decides at the end whether to post.
    const bool wasEditingThisRow
        = (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert) && currentRow() == index.row();
    if (!wasEditingThisRow) {
        // AutoEdit off refuses only to start an edit from Browse.
        if (source_ && !source_->AutoEdit && ds->State() == DataSetState::Browse)
            return false;
        setCurrentRow(index.row());
        ds->Edit();
    }
    if (role == Qt::CheckStateRole) {
        // A partially checked value counts as off.
        const bool on = value.toInt() == Qt::Checked;
        if (f->DataType() == FieldType::Boolean)
            f->SetAsBoolean(on);
        else
            f->SetAsString(on ? QStringLiteral("S") : QStringLiteral("N"));
    } else if (role == Qt::EditRole) {
        if (value.typeId() == QMetaType::QString)
            f->SetAsString(value.toString());
        else
            f->SetValue(value);
    } else {
        return false;
    }
    if (!wasEditingThisRow)
        ds->Post();
    return true;
}

} // namespace qv::data
