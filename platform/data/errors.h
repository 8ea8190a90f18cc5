#pragma once
// Errors of the data-access layer. EDatabaseError carries a message meant for the
// user (data modules and the application's handler show it as it is).

#include <QByteArray>
#include <QString>

#include <exception>

namespace qv::data {

class EDatabaseError : public std::exception {
public:
    explicit EDatabaseError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }
private:
    QString message_;
    QByteArray utf8_;
};

// The silent abort: cancels an operation, shows nothing.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace qv::data
