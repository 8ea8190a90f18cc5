#pragma once
// The root of every error the program raises: a runtime error whose message is
// a user-facing text (Portuguese), kept as QString beside what(), and a category
// that tells handlers what kind of failure it is without reading the text.
//
//   Transport       the call did not reach the server or its answer did not come back whole
//   Server          the server raised an exception or refused a change
//   SessionExpired  the server no longer knows the session
//   Abort           a silent abort: it ends the operation and nothing is shown
//   Validation      a value or a state the operation refuses (data-access checks)
//   General         anything else
//
// Every handler (qv::core::Protegido, the controls' event guards) swallows an
// error of the Abort category and reports the others.
#include <QString>
#include <stdexcept>

namespace qv::sys {

enum class ErrorCategory { General, Transport, Server, SessionExpired, Abort, Validation };

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, ErrorCategory category = ErrorCategory::General)
        : std::runtime_error(message.toStdString()), m_message(message), m_category(category)
    {
    }
    const QString& message() const noexcept { return m_message; }
    ErrorCategory category() const noexcept { return m_category; }
    bool isAbort() const noexcept { return m_category == ErrorCategory::Abort; }

private:
    QString m_message;
    ErrorCategory m_category;
};

} // namespace qv::sys
