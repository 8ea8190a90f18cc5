#pragma once
// Base of the exceptions raised by the platform layers: a runtime error whose
// message is a user-facing text (Portuguese), kept as QString beside what().
#include <QString>
#include <stdexcept>

namespace qv::sys {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace qv::sys
