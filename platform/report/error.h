#pragma once
// Errors of the report engine: a template that cannot be read, an expression
// that cannot be parsed or evaluated, a dataset or field a template names that
// is not there, an output that cannot be written. The message is meant for the
// user and names the object, band or expression at fault.
#include <QByteArray>
#include <QString>

#include <exception>

namespace qv::report {

class ReportError : public std::exception {
public:
    explicit ReportError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }
private:
    QString message_;
    QByteArray utf8_;
};

// Raised inside a preparation that was cancelled (the preview was closed while
// pages were still being built); callers that cancel catch it and show nothing.
class ReportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Report preparation cancelled"; }
};

} // namespace qv::report
