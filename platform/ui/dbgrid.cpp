/*
 * Shows a dataset as a table through two models: the view reads TDBGridModel, which lists data
 * rows and group headers and passes cell reads and writes on to a TDataSetModel. Group headers
 * shift the rows, so sourceRow and rowOf translate between view rows and dataset rows. Signals of
 * the source model lead to a rebuild, appended rows or a new current cell; in the other direction,
 * moving the current cell sets the dataset's row. The flag syncing_ keeps these two directions
 * from answering each other. SetDataSource makes the source model, and column widths are fitted
 * only while the grid is visible.
 */
#include "platform/ui/dbgrid.h"
#include "platform/ui/style.h"

#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/dialogs.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace qv::ui {

using qv::data::TClientDataSet;
using qv::data::TField;

// --- the grid's model ----------------------------------------------------------------

TDBGridModel::TDBGridModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid)
{
}

// Counts group headers as well as data rows. A table cell has no children, hence 0 under a valid
// parent.
int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries_.size();
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

// Gives -1 both for a row out of range and for a group header, whose entry stores -1, so callers
// have one test for "no data row here".
int TDBGridModel::sourceRow(int row) const
{
    return row >= 0 && row < entries_.size() ? entries_[row].source : -1;
}

// Searches the entries because headers shift the rows. With two groups of two rows the entries
// hold -1, 0, 1, -1, 2, 3, so dataset row 2 is found at view row 4.
int TDBGridModel::rowOf(int source) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].source == source)
            return i;
    return -1;
}

// The result is invalid for a group header, a closed dataset or a column whose field is not found;
// data, flags and setData rely on that instead of testing each case.
QModelIndex TDBGridModel::sourceIndex(int row, int column) const
{
    qv::data::TDataSetModel* src = grid_->source_;
    const int sr = sourceRow(row);
    TField* f = grid_->fieldOf(column);
    if (!src || sr < 0 || !f)
        return {};
    // The grid may show fewer fields than the dataset has, or in another order, so the source
    // column is found through the field and not by number.
    const int sc = src->columnOf(f);
    return sc < 0 ? QModelIndex() : src->index(sr, sc);
}

// Lays out all entries again, with a header before each run of equal group values. A reset makes
// the view forget its current cell, which is why SetGroupColumn and the source's reset handler
// call syncCurrent afterwards.
void TDBGridModel::rebuild()
{
    beginResetModel();
    entries_.clear();
    qv::data::TDataSetModel* src = grid_->source_;
    const int n = src ? src->rowCount() : 0;
    TField* group = grid_->groupColumn_ >= 0 ? grid_->fieldOf(grid_->groupColumn_) : nullptr;
    // Stays -1 when the grid is not grouped or the group field cannot be found; the rows are then
    // listed without headers.
    const int gc = group && src ? src->columnOf(group) : -1;
    QString last;
    bool first = true;
    for (int r = 0; r < n; ++r) {
        if (gc >= 0) {
            const QString v = src->data(src->index(r, gc)).toString();
            // The flag covers a first group whose value is empty: it would equal the initial last
            // and get no header.
            if (first || v != last) {
                // Looks ahead to the end of the run: values A, A, B give headers ending in "A (2)"
                // and "B (1)". Only neighbouring rows are joined, so a value that came back
                // further down would get a second header; SetGroupColumn orders an open dataset by
                // the field to prevent this.
                int count = 0;
                for (int k = r; k < n && src->data(src->index(k, gc)).toString() == v; ++k)
                    ++count;
                const QString caption = grid_->Column(grid_->groupColumn_).Caption.isEmpty()
                    ? group->DisplayLabel()
                    : grid_->Column(grid_->groupColumn_).Caption;
                entries_.push_back({-1, QStringLiteral("%1: %2 (%3)").arg(caption, v).arg(count)});
                last = v;
                first = false;
            }
        }
        entries_.push_back({r, QString()});
    }
    endResetModel();
    // Spans are kept in the view by row number, so those of the earlier layout go before the new
    // header rows get theirs. This waits for endResetModel, when the view knows the new rows.
    grid_->clearSpans();
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].source < 0)
            grid_->setSpan(i, 0, 1, qMax(1, columnCount()));
}

// The callback must add exactly one column, at the end, because that is what beginInsertColumns
// announces. It runs between the two calls since columnCount reads the grid's own list, which has
// to grow there and not before.
void TDBGridModel::appendColumn(const std::function<void()>& add)
{
    const int n = columnCount();
    beginInsertColumns(QModelIndex(), n, n);
    add();
    endInsertColumns();
}

bool TDBGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && grid_->source_ && grid_->source_->canFetchMore(QModelIndex());
}

// Nothing is added to the entries here: rows the source model fetches are taken in when its
// rowsInserted signal reaches appendRows.
void TDBGridModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        grid_->source_->fetchMore(QModelIndex());
}

// Takes dataset rows, not view rows. They can be inserted at the end only when they follow the
// last entry, for example first 100 after an entry for row 99. When the grid is grouped or the
// rows land elsewhere, headers, counts or later row numbers change too, so the whole list is
// rebuilt.
void TDBGridModel::appendRows(int first, int count)
{
    const bool inOrder = entries_.isEmpty() || entries_.back().source == first - 1;
    if (grid_->groupColumn_ >= 0 || !inOrder || count <= 0) {
        rebuild();
        return;
    }
    beginInsertRows(QModelIndex(), int(entries_.size()), int(entries_.size()) + count - 1);
    for (int r = first; r < first + count; ++r)
        entries_.push_back({r, QString()});
    endInsertRows();
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const Entry& e = entries_[index.row()];
    if (e.source < 0) {
        // Only column 0 carries the caption; the span set in rebuild stretches it over the whole
        // row.
        if (role == Qt::DisplayRole && index.column() == 0)
            return e.header;
        if (role == Qt::BackgroundRole)
            return QColor(235, 238, 243);
        if (role == Qt::FontRole) {
            QFont f = grid_->font();
            f.setBold(true);
            return f;
        }
        return {};
    }
    const TGridColumn& col = grid_->Column(index.column());
    const QModelIndex si = sourceIndex(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // No text for a check box column, or the stored value ("S", "1") would be drawn beside the
        // box.
        if (col.CheckBox)
            return {};
        return si.isValid() ? grid_->source_->data(si, Qt::DisplayRole) : QVariant();
    case Qt::EditRole:
        return si.isValid() ? grid_->source_->data(si, Qt::EditRole) : QVariant();
    case Qt::CheckStateRole: {
        if (!col.CheckBox || !si.isValid())
            return {};
        const QString v = grid_->source_->data(si, Qt::EditRole).toString().trimmed();
        const TField* f = grid_->fieldOf(index.column());
        // A Boolean field is judged by its value, so ValueChecked plays no part for it. For other
        // types the trimmed text is compared without regard to case: " s " counts as checked when
        // ValueChecked is "S", and whatever does not match is unchecked.
        if (f && f->DataType() == qv::data::FieldType::Boolean)
            return grid_->source_->data(si, Qt::UserRole).toBool() ? Qt::Checked : Qt::Unchecked;
        return v.compare(col.ValueChecked, Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        // A column without an alignment of its own takes the one the source model gives for the
        // field.
        if (col.Alignment)
            return int(col.Alignment | Qt::AlignVCenter);
        return si.isValid() ? grid_->source_->data(si, role) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // The handler runs once for each of the two roles, so it should be quick and give the same
        // answer both times. It gets the view row, as Texto and Valor expect, and a colour it
        // leaves invalid keeps the view's default.
        if (!grid_->OnCustomDrawCell)
            return {};
        QColor bg, fg;
        grid_->OnCustomDrawCell(grid_, index.row(), index.column(), bg, fg);
        const QColor& c = role == Qt::BackgroundRole ? bg : fg;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::FontRole: {
        if (!grid_->OnBoldCell || !grid_->OnBoldCell(grid_, index.row(), index.column()))
            return {};
        QFont f = grid_->font();
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

// The title falls back from the column's Caption to the field's display label, and to the bare
// field name while the field cannot be reached, as with a closed dataset.
QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < 0 || section >= grid_->ColumnCount())
        return {};
    const TGridColumn& col = grid_->Column(section);
    if (!col.Caption.isEmpty())
        return col.Caption;
    TField* f = grid_->fieldOf(section);
    return f ? f->DisplayLabel() : col.FieldName;
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A group header is enabled but cannot be selected or edited.
    if (sourceRow(index.row()) < 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex si = sourceIndex(index.row(), index.column());
    if (!si.isValid())
        return fl;
    const Qt::ItemFlags sf = grid_->source_->flags(si);
    const bool writable = sf & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    // A check box column can be toggled whenever the source allows writing; the grid's Editing
    // switch governs only the columns edited as text.
    if (grid_->Column(index.column()).CheckBox) {
        if (writable)
            fl |= Qt::ItemIsUserCheckable;
    } else if (grid_->Editing && writable) {
        fl |= Qt::ItemIsEditable;
    }
    return fl;
}

// Checks the flags itself, so a write to a read-only cell is refused whoever calls. Database
// errors are reported here because an exception must not travel up through Qt's event handling;
// the caller just gets false.
bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex si = sourceIndex(index.row(), index.column());
    if (!si.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const TGridColumn& col = grid_->Column(index.column());
    try {
        if (role == Qt::CheckStateRole && col.CheckBox) {
            const bool on = value.toInt() == Qt::Checked;
            const TField* f = grid_->fieldOf(index.column());
            bool ok;
            if (f && f->DataType() == qv::data::FieldType::Boolean)
                ok = grid_->source_->setData(si, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            else
                ok = grid_->source_->setData(si, on ? col.ValueChecked : col.ValueUnchecked, Qt::EditRole);
            // Sent whether the source accepted the value or returned false, so that the box is
            // painted again from what is stored.
            emit dataChanged(index, index);
            return ok;
        }
        if (role == Qt::EditRole)
            return grid_->source_->setData(si, value, Qt::EditRole);
    } catch (const qv::data::EDatabaseError& e) {
        ReportError(e.Message());
    }
    return false;
}

// --- the grid ------------------------------------------------------------------------

namespace {

// The titles: a light band with a line at the right of each title and one
// under them all, the caption 6 pixels from the sides and 3 from the lines.
class CabecalhoGrade : public QHeaderView {
public:
    explicit CabecalhoGrade(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid() || !model())
            return;
        painter->save();
        painter->fillRect(rect, QColor(0xf3, 0xf3, 0xf3));
        painter->setPen(QColor(0xdc, 0xdc, 0xdc));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->setPen(QColor(0xc8, 0xc8, 0xc8));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // Leaves 6 pixels at the left and 3 at the top, and one more than that at the right and
        // bottom for the lines: a section of 100 by 24 gives the caption 87 by 17.
        const QRect area = rect.adjusted(6, 3, -7, -4);
        const QVariant alinhamento = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
        const Qt::Alignment a = alinhamento.isValid() ? Qt::Alignment(alinhamento.toInt()) : defaultAlignment();
        const QString texto = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(area, int(a), fontMetrics().elidedText(texto, textElideMode(), area.width()));
        painter->restore();
    }

    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (!model())
            return {};
        const QString texto = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        const QFontMetrics fm = fontMetrics();
        // The style's margins around the caption, then the padding and the line.
        const int margem = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        // The 13 and 7 are the paddings and lines taken off in paintSection (6 + 7 and 3 + 4), so
        // they must change together, as must the 13 in larguraDada. A caption 50 pixels wide with
        // a style margin of 4 asks for 50 + 8 + 13 = 71.
        return {fm.horizontalAdvance(texto) + 2 * margem + 13, fm.height() + 2 * margem + 7};
    }
};

// Ctrl+End goes to the dataset's last row, every packet left fetched at once
// (the view alone would stop at the last row fetched).
class UltimaLinha : public QObject {
public:
    explicit UltimaLinha(TDBGrid* grid) : QObject(grid), grid_(grid) { }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != grid_ || e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        TClientDataSet* ds = grid_->DataSet();
        // While a row is being edited or inserted, or without an open dataset, the key is left to
        // the view's own handling.
        if (k->key() != Qt::Key_End || !(k->modifiers() & Qt::ControlModifier) || !ds || !ds->Active()
            || ds->State() != qv::data::DataSetState::Browse)
            return false;
        ds->Last();
        // RecNo counts from 1 and the source model's rows from 0. The row is then translated to a
        // view row, and nothing scrolls if the grid does not list it.
        if (const int row = grid_->GridModel()->rowOf(ds->RecNo() - 1); row >= 0)
            grid_->scrollTo(grid_->GridModel()->index(row, qMax(0, grid_->currentIndex().column())));
        return true;
    }

private:
    TDBGrid* grid_;
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    // The header is replaced first: the settings and the connection made below on
    // horizontalHeader() would otherwise go to the header being discarded.
    setHorizontalHeader(new CabecalhoGrade(this));
    installEventFilter(new UltimaLinha(this));
    model_ = new TDBGridModel(this);
    SetInternal(model_);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows move between the rows and cells; Tab goes on to the next control,
    // as from every other control (a table view's own Tab wraps round its cells and
    // never leaves a grid with rows).
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setAlternatingRowColors(false);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The grid's colours through its palette (the grid lines are the style's
    // Mid role) and its titles through its own header: a style sheet per grid
    // would cost each one a style of its own, on every child and every paint.
    QPalette cores = palette();
    cores.setColor(QPalette::Mid, QColor(0xe3, 0xe3, 0xe3));
    cores.setColor(QPalette::Highlight, QColor(0xcf, 0xe0, 0xf5));
    cores.setColor(QPalette::HighlightedText, QColor(0x1a, 0x1a, 0x1a));
    setPalette(cores);
    // An OnTitleClick handler replaces the ordering by title; TitleClickOrders counts only when
    // there is none.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (OnTitleClick) {
            OnTitleClick(this, column);
        } else if (TitleClickOrders && column >= 0 && column < ColumnCount()) {
            try {
                IndexDBGrid(DataSet(), Column(column).FieldName);
            } catch (const qv::data::EDatabaseError& e) {
                ReportError(e.Message());
            }
        }
    });
    // The row is a view row, and clicks on group headers arrive here too, since those rows are
    // enabled.
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& i) { emit OnCellClick(i.row(), i.column()); });
    // Has to follow setModel, which creates the selection model; setting another model later would
    // replace it and lose this connection.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { onSelection(); });
}

TDBGrid::~TDBGrid() = default;

qv::data::TDataSource* TDBGrid::DataSource() const
{
    return dataSource_;
}

TClientDataSet* TDBGrid::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

// The source model and its connections are made on the first call and serve every later source.
// The source is handed over last, so that the reset it causes finds the handlers in place.
void TDBGrid::SetDataSource(qv::data::TDataSource* source)
{
    dataSource_ = source;
    if (!source_) {
        source_ = new qv::data::TDataSetModel(this);
        SetInternal(source_);
        connect(source_, &QAbstractItemModel::modelReset, this, [this] {
            // UpdateColumns rebuilds the rows as well, so both branches end with fresh entries.
            if (autoColumns_)
                UpdateColumns();
            else
                model_->rebuild();
            // Widths follow the data when it arrives, not each posted row (a
            // width the user set stays while the rows are edited).
            TClientDataSet* ds = DataSet();
            // A grid fitted while empty has fittedRows_ at 0 and is fitted again when rows arrive.
            // With 20 rows fitted, the reset after a post leaves the widths of columns given in
            // code alone; once the dataset is empty, the fit sets the count back to 0.
            if (fittedRows_ == 0 || !ds || !ds->Active() || ds->RecordCount() == 0)
                fitColumns();
            syncCurrent();
        });
        // The signal carries source rows and columns. Rows are translated, and the whole width is
        // repainted because source columns do not match the grid's.
        connect(source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
            const int r0 = model_->rowOf(a.row()), r1 = model_->rowOf(b.row());
            if (r0 >= 0 && r1 >= 0)
                emit model_->dataChanged(model_->index(r0, 0), model_->index(r1, qMax(0, ColumnCount() - 1)));
        });
        connect(source_, &qv::data::TDataSetModel::currentRowChanged, this, [this] { syncCurrent(); });
        // last is inclusive: rows 100 to 149 make a count of 50.
        connect(source_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { model_->appendRows(first, last - first + 1); });
    }
    // The model's reset on the new source rebuilds the columns and rows (the
    // handler above).
    source_->setDataSource(source);
}

// The field is looked up by name at each call and not kept, so no pointer outlives a closing
// dataset; callers must expect nullptr.
TField* TDBGrid::fieldOf(int column) const
{
    TClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || column < 0 || column >= columns_.size())
        return nullptr;
    return ds->FindField(columns_[column].FieldName);
}

int TDBGrid::AddColumn(const TGridColumn& column)
{
    // The first column given in code ends the automatic ones. The rebuild tells the view they are
    // gone before the new column is announced at position 0.
    if (autoColumns_) {
        columns_.clear();
        autoColumns_ = false;
        model_->rebuild();
    }
    // One more column at the end: the others keep their widths (a reset of the
    // model would lay every section out again). Group header rows span every
    // column, so they are laid out again.
    const int i = columns_.size();
    if (groupColumn_ >= 0) {
        columns_ << column;
        model_->rebuild();
        // After the reset the earlier columns get their visibility and given widths again; those
        // with Width 0 are left to fitColumns.
        for (int c = 0; c < i; ++c) {
            setColumnHidden(c, !columns_[c].Visible);
            if (columns_[c].Width > 0)
                setColumnWidth(c, larguraDada(c));
        }
    } else {
        model_->appendColumn([&] { columns_ << column; });
    }
    if (column.Width > 0)
        setColumnWidth(i, larguraDada(i));
    setColumnHidden(i, !column.Visible);
    fitColumns();
    // A grid made over a dataset already open shows its current row, across its columns.
    if (!currentIndex().isValid()) {
        syncCurrent();
    } else if (!MultiSelect()) {
        // The row was selected before the new column existed, so it is selected again to include
        // it. With multiple selection this is skipped, since ClearAndSelect would drop the other
        // chosen rows.
        syncing_ = true;
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        syncing_ = false;
    }
    return i;
}

int TDBGrid::AddColumn(const QString& fieldName, const QString& caption, int width)
{
    TGridColumn c;
    c.FieldName = fieldName;
    c.Caption = caption;
    c.Width = width;
    return AddColumn(c);
}

void TDBGrid::AddColumns(const QList<TGridColumn>& columns)
{
    for (const TGridColumn& c : columns)
        AddColumn(c);
}

int TDBGrid::AddCheckColumn(
    const QString& fieldName, const QString& caption, const QString& checked, const QString& unchecked)
{
    TGridColumn c;
    c.FieldName = fieldName;
    c.Caption = caption;
    c.CheckBox = true;
    c.ValueChecked = checked;
    c.ValueUnchecked = unchecked;
    c.Width = 60;
    c.Alignment = Qt::AlignCenter;
    return AddColumn(c);
}

// Goes back to automatic columns, so with an open dataset the grid shows one column per field and
// does not stay empty.
void TDBGrid::ClearColumns()
{
    columns_.clear();
    autoColumns_ = true;
    UpdateColumns();
}

int TDBGrid::ColumnCount() const
{
    return columns_.size();
}
const TGridColumn& TDBGrid::Column(int i) const
{
    return columns_[i];
}
// The index is not checked, and the reference is good only until the column list changes. A new
// Width or Visible takes effect at the next UpdateColumns, which keeps it only for columns added
// in code, as automatic ones are made anew.
TGridColumn& TDBGrid::Column(int i)
{
    return columns_[i];
}

void TDBGrid::UpdateColumns()
{
    if (autoColumns_) {
        columns_.clear();
        if (source_)
            for (int c = 0; c < source_->columnCount(); ++c)
                if (TField* f = source_->fieldAt(c)) {
                    // Only the name is filled in: the title comes from headerData's fallback and
                    // the width from fitColumns.
                    TGridColumn col;
                    col.FieldName = f->FieldName();
                    columns_ << col;
                }
    }
    model_->rebuild();
    for (int i = 0; i < columns_.size(); ++i) {
        setColumnHidden(i, !columns_[i].Visible);
        if (columns_[i].Width > 0)
            setColumnWidth(i, larguraDada(i));
    }
    fitColumns();
}

int TDBGrid::larguraDada(int column) const
{
    // A width given in code is kept unless its title would not fit: a title is
    // never cut ("Código" in 60 pixels), nor a document number.
    // The title's room as the header paints it: the caption, the style's margins,
    // the padding and the line.
    const QString titulo = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margem = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const int titulos = horizontalHeader()->fontMetrics().horizontalAdvance(titulo) + 2 * margem + 13;
    // A CPF or CNPJ column holds the number with its mask (the catalog's display
    // format of those fields): room for it whole.
    const QString& campo = columns_[column].FieldName;
    int documento = 0;
    if (campo.endsWith(QLatin1String("CNPJ"), Qt::CaseInsensitive))
        documento = fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-00")) + 16;
    else if (campo.endsWith(QLatin1String("CPF"), Qt::CaseInsensitive))
        documento = fontMetrics().horizontalAdvance(QStringLiteral("000.000.000-00")) + 16;
    // The widest need wins: Width 60 with a caption of 70 pixels and a style margin of 4 gives 70
    // + 8 + 13 = 91. For a column with Width 0 the result is just the least width that fitColumns
    // must respect.
    return std::max({columns_[column].Width, titulos, documento});
}

void TDBGrid::fitColumns()
{
    // A grid not shown yet is fitted when it is: its width is not known before,
    // Qt would measure every row (up to a thousand) instead of those in view,
    // and a screen adds its columns one by one.
    if (!isVisible()) {
        fitPending_ = true;
        return;
    }
    fitPending_ = false;
    // The rows in view decide (Qt reads a bounded number of them); a long text
    // does not take more than a third of a wide grid.
    const int maximo = qMax(360, viewport()->width() / 3);
    for (int i = 0; i < columns_.size() && i < model_->columnCount(); ++i) {
        if (columns_[i].Width > 0 || !columns_[i].Visible)
            continue;
        const int largura = std::max({horizontalHeader()->sectionSizeHint(i), sizeHintForColumn(i), larguraDada(i)});
        // The limit holds even for a title longer than it; only a column with its own Width,
        // skipped above, can be wider.
        setColumnWidth(i, qBound(40, largura, maximo));
    }
    // The stored rows (a row being inserted is not one yet).
    TClientDataSet* ds = DataSet();
    // The reset handler set up in SetDataSource reads this: 0 makes the next arrival of rows fit
    // the columns again.
    fittedRows_ = ds && ds->Active() ? ds->RecordCount() : 0;
}

// Takes a view row and can read any listed row, not just the current one. A group header, a closed
// dataset or an unknown field gives an empty string.
QString TDBGrid::Texto(int row, const QString& fieldName) const
{
    TClientDataSet* ds = DataSet();
    const int sr = model_->sourceRow(row);
    if (!ds || !ds->Active() || sr < 0)
        return {};
    TField* f = ds->FindField(fieldName);
    if (!f)
        return {};
    QString out;
    // ReadRow counts from 1, hence sr + 1. The text is taken inside the callback, while the field
    // stands for that row.
    ds->ReadRow(sr + 1, [&] { out = f->DisplayText(); });
    return out;
}

// Works as Texto does but returns the field's value instead of its display text; an invalid
// QVariant means there was no such row or field.
QVariant TDBGrid::Valor(int row, const QString& fieldName) const
{
    TClientDataSet* ds = DataSet();
    const int sr = model_->sourceRow(row);
    if (!ds || !ds->Active() || sr < 0)
        return {};
    TField* f = ds->FindField(fieldName);
    if (!f)
        return {};
    QVariant out;
    ds->ReadRow(sr + 1, [&] { out = f->Value(); });
    return out;
}

void TDBGrid::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TDBGrid::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

// Returns view rows in ascending order, ready for Texto and Valor; the selection model promises no
// order of its own.
QList<int> TDBGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (!model_->isGroupHeader(i.row()))
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A column out of range removes the grouping but leaves the dataset in the order it had. When
// grouping an open dataset, the order is set before the rebuild, which needs equal values next to
// each other.
void TDBGrid::SetGroupColumn(int column)
{
    groupColumn_ = column >= 0 && column < columns_.size() ? column : -1;
    if (groupColumn_ >= 0 && DataSet() && DataSet()->Active())
        DataSet()->SetIndexFieldNames(columns_[groupColumn_].FieldName);
    model_->rebuild();
    syncCurrent();
}

// Carries the dataset's current row to the grid. It does nothing while onSelection is moving the
// dataset, as the grid is already on the right row then.
void TDBGrid::syncCurrent()
{
    if (!source_ || syncing_)
        return;
    const int row = model_->rowOf(source_->currentRow());
    syncing_ = true;
    if (row >= 0) {
        const QModelIndex i = model_->index(row, qMax(0, currentIndex().column()));
        if (currentIndex().row() != row) {
            // With multiple selection only the current cell moves; the rows the user has chosen
            // stay selected. The column is kept in either mode.
            selectionModel()->setCurrentIndex(i,
                MultiSelect() ? QItemSelectionModel::NoUpdate
                              : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        scrollTo(i);
    }
    syncing_ = false;
}

// Carries the grid's current row to the dataset. On a group header sourceRow gives -1 and the
// dataset stays where it was.
void TDBGrid::onSelection()
{
    if (syncing_ || !source_)
        return;
    const int sr = model_->sourceRow(currentIndex().row());
    if (sr < 0 || sr == source_->currentRow())
        return;
    syncing_ = true;
    // The error is caught here so that syncing_ is cleared below as well; left set, it would stop
    // both directions for good.
    try {
        source_->setCurrentRow(sr);
    } catch (const qv::data::EDatabaseError& e) {
        ReportError(e.Message());
    }
    syncing_ = false;
}

void TDBGrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    // Does the fit that fitColumns put off while the grid was hidden; a visible grid passes its
    // isVisible test.
    if (fitPending_)
        fitColumns();
}

void TDBGrid::paintEvent(QPaintEvent* e)
{
    // The table paints first, so that the empty text and the focus mark lie over it. In a scroll
    // area these must be drawn on the viewport, not on the grid itself.
    QTableView::paintEvent(e);
    if (model_->rowCount() == 0 && !EmptyText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(QColor(130, 130, 130));
        p.drawText(viewport()->rect().adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop, EmptyText);
    }
    if (hasFocus()) {
        QPainter p(viewport());
        DrawFocusMark(&p, viewport()->rect());
    }
}

void TDBGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    // The focus mark is drawn around the whole viewport, so all of it is repainted, here and when
    // the focus leaves.
    viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    viewport()->update();
}

void TDBGrid::keyboardSearch(const QString& search)
{
    // Incremental search in the current column: the typed letters accumulate
    // while they come less than a second apart.
    if (!searchTime_.isValid() || searchTime_.elapsed() > 1000)
        search_.clear();
    // Restarted at each key, so the pause is measured from the last letter and not from the first.
    searchTime_.start();
    search_ += search;
    const int column = qMax(0, currentIndex().column());
    // Each letter searches again from the top with the whole text: "m" then "a" goes to the first
    // row starting with "ma", in any case. Only rows already fetched are searched, and without a
    // match the current row stays.
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->isGroupHeader(r))
            continue;
        const QString text = model_->data(model_->index(r, column), Qt::DisplayRole).toString();
        if (text.startsWith(search_, Qt::CaseInsensitive)) {
            setCurrentIndex(model_->index(r, column));
            return;
        }
    }
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // A double click on an editable cell opens its editor and does not emit OnDblClick.
    if (i.isValid() && (model_->flags(i) & Qt::ItemIsEditable)) {
        QTableView::mouseDoubleClickEvent(e);
        return;
    }
    if (i.isValid() && !model_->isGroupHeader(i.row())) {
        // Makes the clicked row current before the signal; through onSelection the dataset moves
        // too, so a handler reads the row that was clicked.
        if (currentIndex().row() != i.row())
            setCurrentIndex(i);
        emit OnDblClick();
    }
}

// Orders by the field, or, when the dataset is already ordered by it, switches to a descending
// index. Database errors pass to the caller; the title click handler reports them.
void TDBGrid::IndexDBGrid(TClientDataSet* cds, const QString& fieldName)
{
    if (!cds || fieldName.isEmpty())
        return;
    if (cds->IndexFieldNames() != fieldName) {
        cds->SetIndexFieldNames(fieldName);
        return;
    }
    // The descending index is named after the field, "Nome" giving "NOME_INV". It is added only if
    // no index has that name, so later calls use the same one.
    const QString name = (fieldName + QStringLiteral("_INV")).toUpper();
    bool exists = false;
    for (const auto& def : cds->IndexDefs())
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            exists = true;
    if (!exists)
        cds->AddIndex(name, fieldName, qv::data::ixDescending);
    cds->SetIndexName(name);
}

} // namespace qv::ui

#include "moc_dbgrid.cpp"
