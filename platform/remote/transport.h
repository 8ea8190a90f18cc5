#pragma once
// Transports of the server connection: one call is one JSON request and one JSON
// answer (docs/protocol.md). Synchronous; one thread at a time.

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QVector>

#include <memory>

namespace qv::remote {

struct TransportSettings {
    QString protocol;           // "http", "https" or "tcp/ip"
    QString host;
    int port = 0;
    QString context = QStringLiteral("datasnap/");
    QString user;               // empty: no authentication header
    QString password;
    int connectTimeoutMs = 10000;
    int callTimeoutMs = 30000;  // the whole call, request and answer
};

class ITransport {
public:
    virtual ~ITransport() = default;
    // Sends one call; returns the answer's "result" array. Raises ETransportError,
    // EServerError (the server's {"error"}) or EInvalidAnswer.
    virtual QJsonArray call(const QString& serverClass, const QString& method,
                            const QJsonArray& parameters) = 0;
    // The same call for answers whose result is one large object (data packets):
    // returns that object's JSON text as it arrived, so that its reader parses it
    // once instead of it being built into a document and written out again.
    // Raises as call() does; an empty array when the result is not one object.
    virtual QByteArray callForObject(const QString& serverClass, const QString& method,
                                     const QJsonArray& parameters) = 0;
    // The session the server gave; empty before the first answer.
    virtual QString session() const = 0;
    virtual void forgetSession() = 0;
    // Closes the underlying socket(s) without talking to the server.
    virtual void shutdown() = 0;
};

// HTTP/1.1 over libcurl, one easy handle (keep-alive) per transport.
std::unique_ptr<ITransport> makeHttpTransport(const TransportSettings& settings);
// Length-framed JSON over one persistent TCP socket.
std::unique_ptr<ITransport> makeTcpTransport(const TransportSettings& settings);

// Shared by both transports (exposed for the tests and the stand-in server).
// A JSON answer document -> its result array; raises as call() does.
QJsonArray decodeAnswer(const QByteArray& body, int httpStatus, const QString& statusLine,
                        const QString& what, bool* sessionExpired);
// The answer's one result object as text, found by a scan of the answer's
// structure: the same errors as decodeAnswer (which it falls back to for any
// answer that is not a plain success); empty when the result is not one object.
QByteArray decodeObjectAnswer(const QByteArray& body, int httpStatus, const QString& statusLine,
                              const QString& what, bool* sessionExpired);

// The top-level members of a JSON object text: each name (as written, without
// escapes) with the offsets of its value. false when the text is not one object
// (or nests deeper than the limit, or a name holds an escape): the caller then
// parses it as a document to say what is wrong.
struct JsonMemberSpan {
    QByteArray name;
    qsizetype begin = 0, end = 0;
};
bool scanTopLevelMembers(const QByteArray& text, QVector<JsonMemberSpan>* members);

// "Basic base64(user:password)"; empty when user is empty.
QByteArray basicAuthorization(const QString& user, const QString& password);

} // namespace qv::remote
