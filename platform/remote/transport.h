#pragma once
// Transports of the server connection: one call is one JSON request and one JSON
// answer (docs/protocol.md). Synchronous; one thread at a time.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace qv::remote {

struct TransportSettings {
    QString protocol; // "http", "https" or "tcp/ip"
    QString host;
    int port = 0;
    QString context = QStringLiteral("datasnap/");
    QString user; // empty: no authentication header
    QString password;
    int connectTimeoutMs = 10000;
    int callTimeoutMs = 30000; // the whole call, request and answer
};

// A stream parameter sent after the call's document instead of inside it: the
// device is read from its current position, `size` bytes.
struct OutgoingStream {
    QIODevice* device = nullptr;
    qint64 size = 0;
};
// Bytes of the streams sent so far and their total; false cancels the call
// (ETransferCancelled).
using TransferProgress = std::function<bool(qint64 sent, qint64 total)>;

class ITransport {
public:
    virtual ~ITransport() = default;
    // Sends one call; returns the answer's "result" array. Raises ETransportError,
    // EServerError (the server's {"error"}) or EInvalidAnswer.
    virtual QJsonArray call(const QString& serverClass, const QString& method, const QJsonArray& parameters) = 0;
    // The same call for answers whose result is one large object (data packets):
    // returns that object's JSON text as it arrived, so that its reader parses it
    // once instead of it being built into a document and written out again.
    // Raises as call() does; an empty array when the result is not one object.
    virtual QByteArray callForObject(const QString& serverClass, const QString& method, const QJsonArray& parameters)
        = 0;
    // A call whose stream parameters (written {"_stream": k} in `parameters`)
    // follow the document as raw bytes (docs/protocol.md, "Streamed calls"),
    // never held whole in memory. The default sends them inline, as byte arrays.
    virtual QJsonArray callStreaming(const QString& serverClass, const QString& method, const QJsonArray& parameters,
        const std::vector<OutgoingStream>& streams, const TransferProgress& progress);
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
QJsonArray decodeAnswer(
    const QByteArray& body, int httpStatus, const QString& statusLine, const QString& what, bool* sessionExpired);
// The answer's one result object as text, found by a scan of the answer's
// structure: the same errors as decodeAnswer (which it falls back to for any
// answer that is not a plain success); empty when the result is not one object.
QByteArray decodeObjectAnswer(
    const QByteArray& body, int httpStatus, const QString& statusLine, const QString& what, bool* sessionExpired);

// The top-level members of a JSON object text: each name (as written, without
// escapes) with the offsets of its value. false when the text is not one object
// (or nests deeper than the limit, or a name holds an escape): the caller then
// parses it as a document to say what is wrong.
struct JsonMemberSpan {
    QByteArray name;
    qsizetype begin = 0, end = 0;
};
bool scanTopLevelMembers(const QByteArray& text, QVector<JsonMemberSpan>* members);

// The same over the body already parsed (doc and pe as QJsonDocument::fromJson gave them).
QJsonArray decodeAnswer(const QJsonDocument& doc, const QJsonParseError& pe, const QByteArray& body, int httpStatus,
    const QString& statusLine, const QString& what, bool* sessionExpired = nullptr);
// The head of a streamed call: four bytes (big-endian) with the length of the
// document, then the document, which lists the streams' sizes in "_streams".
QByteArray streamedHead(QJsonObject document, const std::vector<OutgoingStream>& streams);
// Parameters with each {"_stream": k} replaced by the stream's bytes as an array.
QJsonArray inlineStreams(const QJsonArray& parameters, const std::vector<OutgoingStream>& streams);
// "Basic base64(user:password)"; empty when user is empty.
QByteArray basicAuthorization(const QString& user, const QString& password);

} // namespace qv::remote
