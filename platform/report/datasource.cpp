/*
 * Keeps report rows in memory and walks them through visible_, a list of row indexes built by
 * filter(). first() rebuilds that list, so a detail must be restarted after its master moves;
 * until then the other methods work on the list as it was.
 */
#include "platform/report/datasource.h"

#include "platform/report/format.h"

namespace qv::report {

void MemoryDataSet::setDisplay(const QString& column, std::function<QString(const QVariant&)> fn)
{
    const int i = fieldIndex(column);
    if (i < 0)
        return;
    if (display_.size() < columns_.size())
        display_.resize(columns_.size());
    display_[i] = std::move(fn);
}

void MemoryDataSet::setMasterLink(MemoryDataSet* master, const QString& masterField, const QString& detailField)
{
    master_ = master;
    // Both names become indexes now, so the columns must be set before the link is made.
    masterField_ = master ? master->fieldIndex(masterField) : -1;
    detailField_ = fieldIndex(detailField);
}

void MemoryDataSet::filter()
{
    visible_.clear();
    // A link with an unknown field is no link: all rows stay visible. Keys are compared as text,
    // so the number 5 matches the text "5".
    const bool linked = master_ && masterField_ >= 0 && detailField_ >= 0;
    const QVariant key = linked ? master_->value(masterField_) : QVariant();
    for (int i = 0; i < rows_.size(); ++i) {
        if (linked && (master_->isEmpty() || rows_[i].value(detailField_).toString() != key.toString()))
            continue;
        visible_.append(i);
    }
    filtered_ = true;
}

void MemoryDataSet::first()
{
    filter();
    pos_ = 0;
    eof_ = visible_.isEmpty();
}

void MemoryDataSet::next()
{
    if (!filtered_)
        filter();
    // On the last row the position stays and only eof_ changes, so the last values remain
    // readable.
    if (pos_ + 1 < visible_.size())
        ++pos_;
    else
        eof_ = true;
}

void MemoryDataSet::prior()
{
    if (pos_ > 0)
        --pos_;
    eof_ = visible_.isEmpty();
}

bool MemoryDataSet::isEmpty() const
{
    if (!filtered_)
        const_cast<MemoryDataSet*>(this)->filter();
    return visible_.isEmpty();
}

int MemoryDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryDataSet::value(int field) const
{
    if (isEmpty() || pos_ >= visible_.size())
        return {};
    return rows_[visible_[pos_]].value(field);
}

QString MemoryDataSet::displayText(int field) const
{
    const QVariant v = value(field);
    if (field < display_.size() && display_[field])
        return display_[field](v);
    return valueToText(v);
}

} // namespace qv::report
