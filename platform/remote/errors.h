#pragma once
// Errors of the server connection. Everything that fails in a call is raised as
// qv::data::EDatabaseError with a user-facing text; transport failures carry the
// phrases the application's handler recognises (docs/protocol.md, "Failures").

#include "platform/data/errors.h"

namespace qv::remote {

// The server's text for a session it no longer knows.
inline constexpr const char kSessionExpiredText[] = "Session Expired";

// The platform's invalid-operation error (a proxy created on no connection).
class EInvalidOperation : public qv::data::EDatabaseError {
public:
    explicit EInvalidOperation(const QString& message) : EDatabaseError(message, qv::sys::ErrorCategory::Transport) { }
};

// The server raised an exception in the method; Message() is the server's text.
class EServerError : public qv::data::EDatabaseError {
public:
    EServerError(const QString& message, int status)
        : EDatabaseError(message,
            message.contains(QLatin1String(kSessionExpiredText), Qt::CaseInsensitive)
                ? qv::sys::ErrorCategory::SessionExpired
                : qv::sys::ErrorCategory::Server),
          Status(status)
    {
    }
    int Status; // the HTTP status (500 for a method's exception)
};

// The call did not reach the server or its answer did not come back whole.
class ETransportError : public qv::data::EDatabaseError {
public:
    explicit ETransportError(const QString& message) : EDatabaseError(message, qv::sys::ErrorCategory::Transport) { }
};

// The answer arrived but is not what the call expects.
class EInvalidAnswer : public qv::data::EDatabaseError {
public:
    explicit EInvalidAnswer(const QString& message) : EDatabaseError(message, qv::sys::ErrorCategory::Server) { }
};

// The user cancelled a streamed call on its way (an abort: guards stay silent).
// The connection stays usable; the server saw an incomplete request and did nothing.
class ETransferCancelled : public qv::data::EDatabaseError {
public:
    ETransferCancelled()
        : EDatabaseError(QStringLiteral("Transferência cancelada pelo usuário."), qv::sys::ErrorCategory::Abort)
    {
    }
};

// Texts (exact spellings the reconnection logic looks for).
inline const char* const kConnectionNil = "Connection cannot be nil.  Make sure the connection has been opened.";
inline const char* const kSQLConnectionRequired = "SQLConnection property required for this operation";
inline const char* const kClosedGracefully = "Connection Closed Gracefully.";
inline const char* const kSessionExpired = "500 Session Expired";

// The server's reason for ending a session, when the ended-session error carries
// one ("500 Session Expired", a line break, the reason); empty otherwise.
inline QString SessionEndedReason(const QString& message)
{
    const int at = message.indexOf(QLatin1String(kSessionExpired), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const int line = message.indexOf(QLatin1Char('\n'), at);
    return line < 0 ? QString() : message.mid(line + 1).trimmed();
}

} // namespace qv::remote
