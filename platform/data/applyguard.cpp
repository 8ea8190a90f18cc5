/*
 * Undoes a save that was not taken in full, so that nothing refused lingers for a later one. apply
 * remembers the edited row, and the destructor hands it to undo unless the guard was committed.
 * Posting and undoing both climb from the detail to its masters through DataSetField.
 */
#include "platform/data/applyguard.h"

#include "platform/data/dataset.h"

#include <exception>

namespace qv::data {

namespace {

bool editing(const TClientDataSet* ds)
{
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

TClientDataSet* masterOf(const TClientDataSet* ds)
{
    return ds->DataSetField() ? ds->DataSetField()->DataSet() : nullptr;
}

} // namespace

ApplyGuard::ApplyGuard(TClientDataSet* applied) : applied_(applied)
{
}

ApplyGuard::~ApplyGuard()
{
    if (committed_ || !applied_)
        return;
    try {
        undo(applied_, row_);
    } catch (const std::exception&) {
        // A destructor may run while an error is on its way: that one is told.
    }
}

void ApplyGuard::postWithMasters(TClientDataSet* row)
{
    for (TClientDataSet* ds = row; ds; ds = masterOf(ds))
        if (editing(ds))
            ds->Post();
}

void ApplyGuard::undo(TClientDataSet* applied, TClientDataSet* row)
{
    for (TClientDataSet* ds = row; ds && ds != applied; ds = masterOf(ds))
        if (editing(ds))
            ds->Cancel();
    if (editing(applied))
        applied->Cancel();
    if (applied->Active() && applied->ChangeCount() > 0)
        applied->CancelUpdates();
}

bool ApplyGuard::apply(TClientDataSet* row)
{
    row_ = row ? row : applied_;
    postWithMasters(row_);
    if (applied_->ChangeCount() > 0)
        applied_->ApplyUpdates(0);
    // Success is judged by what is still pending, not by what ApplyUpdates returns, so a set with
    // nothing to send also counts as saved.
    committed_ = applied_->ChangeCount() == 0;
    return committed_;
}

} // namespace qv::data
