#pragma once
// An item model over a client dataset, for grids: one row per visible row of the
// dataset (filtered, ordered), one column per visible field (headers are the
// display labels, cells the display texts; Qt::EditRole gives the editing text).
//
// The model follows the dataset through a data source: it resets when the
// dataset's layout changes (open, close, filter, order, rows added or removed),
// repaints the current row when a field of it changes and reports the cursor's
// row in currentRow()/currentRowChanged. Reading a cell does not move the cursor.
// setData() edits through the field: it moves the cursor to the row, puts the
// dataset in Edit (when AutoEdit allows), assigns the text and posts, unless the
// dataset was already editing that row, in which case the edit stays open.
// Boolean fields and one-character internal calculated "S"/"N" tick columns
// also answer Qt::CheckStateRole. While the dataset inserts, the row being
// inserted is shown at its place (an extra row until it is posted or cancelled).
// A dataset that fetches its rows a packet at a time answers canFetchMore; the
// rows of each packet are inserted at the end instead of resetting the model.

#include "platform/data/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace qv::data {

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    explicit TDataSetModel(TDataSource* source, QObject* parent = nullptr);
    ~TDataSetModel() override;

    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const;
    TClientDataSet* dataSet() const;

    // The field shown in a column (nullptr out of range) and the column of a field (-1).
    TField* fieldAt(int column) const;
    int columnOf(const TField* field) const;
    // The dataset's current row (-1 when inactive or empty) and moving the cursor to a row.
    int currentRow() const;
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The rows of the provider not fetched yet: a view scrolled to its end asks for the next packet.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void currentRowChanged(int row);

private:
    void relayout();
    void onDataChanged(TField* field);
    int recNoOf(int row) const; // 0: the row being inserted
    QPointer<TDataSource> source_;
    bool ownsSource_ = false;
    QVector<TField*> columns_;
    int rows_ = 0;
    int insertRow_ = -1;
    int lastCurrent_ = -1;
    QList<QMetaObject::Connection> conns_;
};

} // namespace qv::data
