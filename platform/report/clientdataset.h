#pragma once
// The report's view of a client dataset (platform/data): the engine walks its
// visible rows (filter, index and master-detail links as the dataset has them)
// and reads DisplayText for fields shown as they are.
#include "platform/report/datasource.h"

#include <memory>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

namespace qv::report {

// The dataset is not owned. While a report is prepared its controls are not
// notified, and its current row is restored afterwards.
std::unique_ptr<IReportDataSet> adaptClientDataSet(qv::data::TClientDataSet* dataSet);
// The dataset a data source points at when the report reads it (it may change).
std::unique_ptr<IReportDataSet> adaptDataSource(qv::data::TDataSource* source);

} // namespace qv::report
