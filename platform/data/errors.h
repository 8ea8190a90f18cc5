#pragma once
// Errors of the data-access layer. EDatabaseError carries a message meant for the
// user (data modules and the application's handler show it as it is).

#include "platform/sys/error.h"

#include <QString>

namespace qv::data {

class EDatabaseError : public qv::sys::Error {
public:
    explicit EDatabaseError(
        const QString& message, qv::sys::ErrorCategory category = qv::sys::ErrorCategory::Validation)
        : Error(message, category)
    {
    }
    const QString& Message() const noexcept { return message(); }
};

// The silent abort: cancels an operation, shows nothing. The one abort type of
// the program (the core names it EAbortar).
class EAbort : public qv::sys::Error {
public:
    EAbort() : Error(QStringLiteral("Operação interrompida"), qv::sys::ErrorCategory::Abort) { }
};

} // namespace qv::data
