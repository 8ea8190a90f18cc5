#pragma once
// A small synchronous HTTP client over libcurl, for the REST clients of the
// program (management API, token login, storage downloads, postal-code lookup,
// analytics). One HttpClient per thread; it keeps its connection for reuse.
// TLS peers are verified unless a request says otherwise.
//
// Transport failures (name not found, refused, timeout, TLS, oversized answer)
// raise HttpError with a Portuguese text; any HTTP status is an answer, not an
// error: callers look at HttpResponse::status.
#include "platform/sys/error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QIODevice;

namespace qv::net {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A TLS client certificate with its key: the bytes of a PKCS#12 (A1) file and its
// password, handed to libcurl in memory (nothing is written to disk). A request
// with one goes over a connection of its own, closed after it.
struct ClientCertificate {
    QByteArray pkcs12;
    QByteArray password;
    bool isSet() const { return !pkcs12.isEmpty(); }
};
using FormFields = QList<QPair<QString, QString>>;

class HttpError : public qv::sys::Error {
public:
    HttpError(const QString& message, int transportCode = 0) : qv::sys::Error(message), m_code(transportCode) { }
    // libcurl's code, 0 for errors found after the transfer (e.g. bad JSON).
    int transportCode() const { return m_code; }
    bool isTimeout() const;

private:
    int m_code;
};

enum class TextEncoding { Utf8, Windows1252 };

// "a=1&b=x+y" with every byte outside the unreserved set as %XX, the text first
// turned into bytes by `encoding`.
QByteArray encodeForm(const FormFields& fields, TextEncoding encoding = TextEncoding::Utf8);

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    // When set, the address exactly as sent, for a peer that tells apart forms QUrl
    // would make the same (a "{" kept as it is rather than written %7B); `url` then
    // only names it.
    QByteArray encodedUrl;
    Headers headers;
    QByteArray body;
    int timeoutMs = 30000; // whole transfer
    int connectTimeoutMs = 10000;
    bool verifyPeer = true; // TLS certificate and host name
    QString caBundle; // extra CA file; empty for the system's
    ClientCertificate clientCertificate; // none when empty
    bool followRedirects = true;
    bool decodeContent = true; // ask for and undo gzip/deflate; off keeps sizes as sent
    qint64 maxResponseBytes = qint64(512) * 1024 * 1024;

    HttpRequest& setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    QUrl url; // after redirects
    Headers headers; // of the last answer, names as sent
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const; // ignoring case; empty when absent
    // The body as text by the charset of its Content-Type (UTF-8 when none).
    QString text() const;
    // The body as JSON; raises HttpError when it is not.
    QJsonDocument json() const;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Headers sent with every request (a request's own header of the same name wins).
    void setDefaultHeader(const QByteArray& name, const QByteArray& value);
    void setTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }

    HttpResponse send(HttpRequest request);

    // Progress of a download: bytes received so far and the size the answer
    // announced (-1 when it announced none). Returning false aborts the transfer.
    using Progress = std::function<bool(qint64 received, qint64 total)>;

    // Like send(), but the body of a 2xx answer is written to `sink` as it arrives
    // instead of being kept (the response's body then stays empty); the body of any
    // other answer is kept, up to 64 KB, for its error text. A body shorter than its
    // Content-Length raises HttpError, as does a failed write to the sink or an
    // abort by `progress`. The body is not decoded (no Accept-Encoding is sent).
    HttpResponse download(HttpRequest request, QIODevice& sink, const Progress& progress = {});

    HttpResponse get(const QUrl& url, const QUrlQuery& query = {}, const Headers& headers = {});
    HttpResponse postForm(const QUrl& url, const FormFields& fields, TextEncoding encoding = TextEncoding::Utf8,
        const Headers& headers = {});
    HttpResponse postJson(const QUrl& url, const QJsonDocument& body, const Headers& headers = {});
    // A SOAP 1.1 call: `request` gives the address and the transport (time-outs,
    // CA bundle, client certificate); the envelope is posted as "text/xml" in
    // UTF-8 with the SOAPAction header (the action in double quotes). Any HTTP
    // status is an answer (a SOAP fault comes with 500): the body and status
    // come back for the caller to read.
    HttpResponse postSoap(HttpRequest request, const QByteArray& envelope, const QByteArray& soapAction);

private:
    HttpResponse perform(HttpRequest request, QIODevice* sink, const Progress* progress);

    struct Impl;
    std::unique_ptr<Impl> d;
    Headers m_defaults;
    int m_timeoutMs = 30000;
    int m_connectTimeoutMs = 10000;
};

} // namespace qv::net
