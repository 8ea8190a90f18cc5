#pragma once
// What the report engine needs of a dataset: a forward cursor with the current
// row's values by field. Datasets are registered with a report by their user
// name, the name templates use ("dsEmpresa" in [dsEmpresa."EMPRAZAOSOCIAL"]).
//
// Cursor semantics are those of the client datasets: after Next() on the last
// row Eof() is true and the current row is still the last one; Prior() steps
// back one row.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace qv::report {

class IReportDataSet {
public:
    virtual ~IReportDataSet() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool isEmpty() const = 0;

    // -1 when the dataset has no such field (names are matched ignoring case).
    virtual int fieldIndex(const QString& name) const = 0;
    // The current row's value: null QVariant for null; numbers, texts, dates,
    // date-times, Booleans and byte arrays (blobs) as QVariant types.
    virtual QVariant value(int field) const = 0;
    // The value as the dataset shows it (its display format applied).
    virtual QString displayText(int field) const = 0;
    virtual QByteArray bytes(int field) const { return value(field).toByteArray(); }

    // Called once before and once after a preparation that reads the dataset
    // (a client dataset stops notifying its controls meanwhile).
    virtual void beginReport() { }
    virtual void endReport() { }
};

// A small dataset kept in memory: columns by name and rows of values. Used for
// report data that no server provides and by tests. A detail may be linked to
// a master: first() then keeps only the rows whose detail field equals the
// master's current value of its master field.
class MemoryDataSet : public IReportDataSet {
public:
    MemoryDataSet() = default;
    explicit MemoryDataSet(const QStringList& columns) : columns_(columns) { }

    void setColumns(const QStringList& columns) { columns_ = columns; }
    const QStringList& columns() const { return columns_; }
    void appendRow(const QVariantList& values) { rows_.append(values); }
    void clearRows()
    {
        rows_.clear();
        visible_.clear();
        pos_ = 0;
    }
    int rowCount() const { return int(rows_.size()); }
    // Display text of a column, e.g. to mimic a display format.
    void setDisplay(const QString& column, std::function<QString(const QVariant&)> fn);
    void setMasterLink(MemoryDataSet* master, const QString& masterField, const QString& detailField);

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override { return eof_; }
    bool isEmpty() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;

private:
    void filter();
    QStringList columns_;
    QVector<QVariantList> rows_;
    QVector<int> visible_;
    QVector<std::function<QString(const QVariant&)>> display_;
    MemoryDataSet* master_ = nullptr;
    int masterField_ = -1;
    int detailField_ = -1;
    int pos_ = 0;
    bool eof_ = true;
    bool filtered_ = false;
};

} // namespace qv::report
