#pragma once
// Errors of the report engine: a template that cannot be read, an expression
// that cannot be parsed or evaluated, a dataset or field a template names that
// is not there, an output that cannot be written. The message is meant for the
// user and names the object, band or expression at fault.
#include "platform/sys/error.h"

#include <QString>

namespace qv::report {

class ReportError : public qv::sys::Error {
public:
    explicit ReportError(const QString& message) : Error(message) { }
};

// Raised inside a preparation that was cancelled (the preview was closed while
// pages were still being built); callers that cancel catch it and show nothing,
// and every other handler swallows it as a silent abort.
class ReportCancelled : public qv::sys::Error {
public:
    ReportCancelled() : Error(QStringLiteral("Preparação do relatório cancelada"), qv::sys::ErrorCategory::Abort) { }
};

} // namespace qv::report
