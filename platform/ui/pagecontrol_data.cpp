// The wizard's data source: kept apart so that wizards without one do not pull
// in the dataset engine.
#include "platform/data/dataset.h"
#include "platform/ui/pagecontrol.h"

namespace qv::ui {

void TActivePageControl::SetDataSource(qv::data::TDataSource* ds)
{
    dataSource_ = ds;
    if (!ds) {
        cancelData_ = nullptr;
        return;
    }
    cancelData_ = [this] {
        if (dataSource_ && dataSource_->DataSet() && dataSource_->DataSet()->Active())
            dataSource_->DataSet()->Cancel();
    };
}

} // namespace qv::ui
