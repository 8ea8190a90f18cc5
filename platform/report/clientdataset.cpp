/*
 * Lets the report engine walk a live client dataset through IReportDataSet. One adapter serves
 * both a fixed dataset and a data source; with a source, the dataset is asked for again at each
 * call, so it may change between calls. A missing or closed dataset reads as one without rows.
 * beginReport() and endReport() bracket a preparation: the first notes the row and silences the
 * controls, the second undoes both.
 */
#include "platform/report/clientdataset.h"

#include "platform/data/dataset.h"
#include "platform/report/report.h"

namespace qv::report {

namespace {

using qv::data::TClientDataSet;
using qv::data::TDataSource;

class ClientDataSetAdapter final : public IReportDataSet {
public:
    ClientDataSetAdapter(TClientDataSet* ds, TDataSource* src) : ds_(ds), src_(src) { }

    void first() override
    {
        TClientDataSet* c = active();
        if (!c)
            return;
        // A client-side detail follows its master through the master's data
        // source, which is silent while the report reads the master: take the
        // master's current row now.
        if (TDataSource* m = c->MasterSource())
            c->SetMasterSource(m);
        c->First();
    }
    void next() override
    {
        if (TClientDataSet* c = active())
            c->Next();
    }
    void prior() override
    {
        if (TClientDataSet* c = active())
            c->Prior();
    }
    bool eof() const override
    {
        // No open dataset counts as ended, so a loop over the rows stops at once.
        TClientDataSet* c = active();
        return !c || c->Eof();
    }
    bool isEmpty() const override
    {
        TClientDataSet* c = active();
        return !c || c->IsEmpty();
    }
    int fieldIndex(const QString& name) const override
    {
        // Asks current() and not active(), so field names are looked up in a closed dataset too;
        // the values stay null until it is open.
        TClientDataSet* c = current();
        if (!c)
            return -1;
        qv::data::TField* f = c->FindField(name);
        if (!f)
            return -1;
        // Fields are reached by position in the dataset's list.
        for (int i = 0; i < c->FieldCount(); ++i)
            if (c->Field(i) == f)
                return i;
        return -1;
    }
    QVariant value(int field) const override
    {
        qv::data::TField* f = fieldAt(field);
        return f ? f->Value() : QVariant();
    }
    QString displayText(int field) const override
    {
        qv::data::TField* f = fieldAt(field);
        return f ? f->DisplayText() : QString();
    }
    QByteArray bytes(int field) const override
    {
        qv::data::TField* f = fieldAt(field);
        return f ? f->AsBytes() : QByteArray();
    }
    void beginReport() override
    {
        TClientDataSet* c = active();
        // Remembered because a data source may point elsewhere when endReport() runs, and the
        // controls must be enabled on the dataset that had them disabled.
        reading_ = c;
        if (!c)
            return;
        // An empty dataset has no row to return to; the empty bookmark makes endReport() skip the
        // jump.
        bookmark_ = c->IsEmpty() ? qv::data::TBookmark() : c->GetBookmark();
        c->DisableControls();
    }
    void endReport() override
    {
        TClientDataSet* c = reading_;
        reading_ = nullptr;
        if (!c)
            return;
        // The row is restored while the controls are still silent. EnableControls() follows even
        // if the dataset was closed or the bookmark is no longer valid, to balance
        // DisableControls().
        if (c->Active() && !bookmark_.isEmpty() && c->BookmarkValid(bookmark_))
            c->GotoBookmark(bookmark_);
        c->EnableControls();
    }

private:
    // One of the two pointers is set by the factory functions below; the source wins when there is
    // one.
    TClientDataSet* current() const { return src_ ? src_->DataSet() : ds_; }
    TClientDataSet* active() const
    {
        TClientDataSet* c = current();
        return c && c->Active() ? c : nullptr;
    }
    qv::data::TField* fieldAt(int i) const
    {
        TClientDataSet* c = active();
        if (!c || c->IsEmpty() || i < 0 || i >= c->FieldCount())
            return nullptr;
        return c->Field(i);
    }

    TClientDataSet* ds_;
    TDataSource* src_;
    TClientDataSet* reading_ = nullptr;
    qv::data::TBookmark bookmark_;
};

} // namespace

std::unique_ptr<IReportDataSet> adaptClientDataSet(TClientDataSet* dataSet)
{
    return std::make_unique<ClientDataSetAdapter>(dataSet, nullptr);
}

std::unique_ptr<IReportDataSet> adaptDataSource(TDataSource* source)
{
    return std::make_unique<ClientDataSetAdapter>(nullptr, source);
}

void Report::registerDataSet(const QString& userName, qv::data::TClientDataSet* dataSet)
{
    // Registering null under a name takes that name out of the report.
    if (!dataSet) {
        unregisterDataSet(userName);
        return;
    }
    registerDataSet(userName, adaptClientDataSet(dataSet));
}

} // namespace qv::report
