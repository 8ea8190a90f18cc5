#pragma once
// A grid over a client dataset (the component pack's grid table view): columns
// bound to fields, title clicks that order the dataset (IndexDBGrid, where bound),
// check columns that post at once, colours per row and per cell from a callback,
// "<sem dados para exibir>" when empty, double click, incremental search,
// multi-row selection and grouping by a column. The grid follows the dataset's
// cursor and moves it when the user picks a row.

#include "platform/ui/vcl.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace qv::data {
class TClientDataSet;
class TDataSetModel;
class TDataSource;
class TField;
} // namespace qv::data

namespace qv::ui {

struct TGridColumn {
    QString FieldName;
    QString Caption; // "" : the field's display label
    int Width = -1; // -1: fit the contents
    bool Visible = true;
    bool CheckBox = false; // a tick column storing ValueChecked / ValueUnchecked
    QString ValueChecked = QStringLiteral("S");
    QString ValueUnchecked = QStringLiteral("N");
    Qt::Alignment Alignment = {}; // none: by the field's type
};

class TDBGrid;

// The grid's rows and columns (what copying to the clipboard reads): the
// dataset's rows, group header rows when grouping, the grid's columns.
class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(TDBGrid* grid);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The dataset row of a grid row (-1 for a group header).
    int sourceRow(int row) const;
    int rowOf(int sourceRow) const;
    bool isGroupHeader(int row) const { return sourceRow(row) < 0 && row >= 0 && row < rowCount(); }
    void rebuild();
    // The dataset's next packet, asked when the grid is scrolled to its end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void appendRows(int first, int count); // dataset rows first.. appended after the others
    // One column more at the end, added to the grid's columns by `add`.
    void appendColumn(const std::function<void()>& add);

private:
    friend class TDBGrid;
    struct Entry {
        int source;
        QString header;
    };
    QModelIndex sourceIndex(int row, int column) const;
    TDBGrid* grid_;
    QVector<Entry> entries_;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    qv::data::TDataSource* DataSource() const;
    void SetDataSource(qv::data::TDataSource* source);
    qv::data::TClientDataSet* DataSet() const;

    // Columns: none defined shows every visible field.
    int AddColumn(const TGridColumn& column);
    int AddColumn(const QString& fieldName, const QString& caption = QString(), int width = -1);
    // Several columns in order, named by the catalog's typed names:
    //   grade->AddColumns({{C::EPICODIGO, QStringLiteral("Código NR"), 90}, {C::EPINOME, QStringLiteral("Nome")}});
    void AddColumns(const QList<TGridColumn>& columns);
    int AddCheckColumn(const QString& fieldName, const QString& caption, const QString& checked = QStringLiteral("S"),
        const QString& unchecked = QStringLiteral("N"));
    void ClearColumns();
    int ColumnCount() const;
    const TGridColumn& Column(int i) const;
    TGridColumn& Column(int i);
    void UpdateColumns();

    // Grid text and value of a field in a grid row (reads without moving the cursor).
    QString Texto(int row, const QString& fieldName) const;
    QVariant Valor(int row, const QString& fieldName) const;

    // Editing in the cells (off: read-only view, check columns still toggle).
    bool Editing = false;
    // The text shown over an empty grid.
    QString EmptyText = QStringLiteral("<sem dados para exibir>");

    // Colours of a cell: called for every cell painted (column -1 never); set
    // background/foreground to colour it, leave them invalid to keep the default.
    std::function<void(TDBGrid* grid, int row, int column, QColor& background, QColor& foreground)> OnCustomDrawCell;
    // Whether a cell's text is drawn bold (unset: never).
    std::function<bool(TDBGrid* grid, int row, int column)> OnBoldCell;
    // Title click: nothing unless the screen binds it, either with its own
    // handler or with TitleClickOrders, which orders the dataset by the
    // column (IndexDBGrid).
    std::function<void(TDBGrid* grid, int column)> OnTitleClick;
    bool TitleClickOrders = false;

    void SetMultiSelect(bool on);
    bool MultiSelect() const;
    QList<int> SelectedRows() const; // grid rows, in order

    // Groups the rows by a column's field (the dataset is ordered by it); -1 ends it.
    void SetGroupColumn(int column);
    int GroupColumn() const { return groupColumn_; }

    TDBGridModel* GridModel() const { return model_; }
    qv::data::TDataSetModel* DataSetModel() const { return source_; }

    // Orders a dataset by a field: ascending; a second time descending through
    // the index FIELD_INV; then ascending again.
    static void IndexDBGrid(qv::data::TClientDataSet* dataSet, const QString& fieldName);

signals:
    void OnDblClick();
    void OnCellClick(int row, int column);

public:
    // Incremental search in the current column (typing over the grid).
    void keyboardSearch(const QString& search) override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The grid shows that it has the focus with the controls' focus mark.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    friend class TDBGridModel;
    void syncCurrent();
    // Columns whose width is -1 take the width of their caption and contents.
    void fitColumns();
    int larguraDada(int column) const;
    int fittedRows_ = 0; // the rows the widths were fitted to
    bool fitPending_ = false; // fitted when the grid is shown
    void onSelection();
    qv::data::TField* fieldOf(int column) const;
    QPointer<qv::data::TDataSource> dataSource_;
    qv::data::TDataSetModel* source_ = nullptr;
    TDBGridModel* model_ = nullptr;
    QVector<TGridColumn> columns_;
    bool autoColumns_ = true;
    int groupColumn_ = -1;
    QString search_;
    QElapsedTimer searchTime_;
    bool syncing_ = false;
};

} // namespace qv::ui
