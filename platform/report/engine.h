#pragma once
// Preparation: fills a template's bands from the datasets, page by page, into a
// PreparedReport. Report (report.h) is the interface callers use; this is the
// machinery behind it.
#include "platform/report/prepared.h"
#include "platform/report/template.h"

#include <QHash>
#include <QString>

#include <functional>

namespace qv::report {

class IReportDataSet;

struct PrepareInput {
    const ReportTemplate* tmpl = nullptr;
    // The dataset of a user name; nullptr when there is none.
    std::function<IReportDataSet*(const QString& userName)> dataSet;
    // Variables set by the caller (name in lower case -> expression); they
    // take precedence over the template's own.
    QHash<QString, QString> variables;
    // Pages hidden or shown by the caller (page name in lower case).
    QHash<QString, bool> pageVisible;
    // Data bands rebound by the caller to another dataset (band name in lower case).
    QHash<QString, QString> bandDataSets;
    // Called after each finished page (0-based); may throw ReportCancelled.
    std::function<void(const PreparedReport&, int page)> pageFinished;
};

// Prepares into out (cleared first); throws ReportError with the object or band
// at fault. out.complete is set when every page is done.
void prepareReport(const PrepareInput& in, PreparedReport& out);

} // namespace qv::report
