/*
 * Runs HTTP and HTTPS exchanges over the one libcurl easy handle that an HttpClient owns. get(),
 * postForm(), postJson() and postSoap() only fill in an HttpRequest and pass it to send(); send()
 * and download() differ in whether a sink goes along, and both end in perform(). perform() sets
 * the options, runs the transfer and turns a libcurl failure into HttpError. While it runs,
 * libcurl calls onHeader and onBody, which share a Transfer on perform()'s stack: the first
 * records the headers and the announced size, the second moves the body to memory or to the sink.
 */
#include "platform/net/http.h"

#include "platform/net/curlinit.h"
#include "platform/sys/codepage.h"

#include <QIODevice>
#include <QJsonParseError>
#include <curl/curl.h>
#include <mutex>

namespace qv::net {

namespace {

// Gives a clause without capital or full stop, as perform() sets it after the address in "Falha na
// comunicação com %1: %2.". A code without a text of its own gets libcurl's English one.
QString describe(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("o endereço do servidor não foi encontrado");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("o endereço do proxy não foi encontrado");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("a conexão foi recusada ou o servidor está inacessível");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o tempo de espera se esgotou");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("o certificado do servidor não pôde ser verificado");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("falha ao estabelecer a conexão segura (TLS)");
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("o certificado do cliente não pôde ser usado");
    case CURLE_SSL_CLIENTCERT:
        return QStringLiteral("o servidor exige um certificado do cliente");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("o arquivo de certificados de autoridade não pôde ser lido");
    case CURLE_SEND_ERROR:
        return QStringLiteral("erro ao enviar dados");
    case CURLE_RECV_ERROR:
        return QStringLiteral("erro ao receber dados");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("o servidor fechou a conexão sem responder");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("redirecionamentos demais");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("protocolo não suportado");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("endereço inválido");
    // libcurl gives this code whenever a callback refuses data. perform() tests for a failed sink
    // and an abort first, so of the callbacks' own reasons only the size limit is left here.
    case CURLE_WRITE_ERROR:
        return QStringLiteral("a resposta excedeu o tamanho permitido");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("a transferência terminou antes do tamanho anunciado");
    default:
        return QString::fromUtf8(curl_easy_strerror(code));
    }
}

// State of one transfer, shared by perform() and the two callbacks. It lives on perform()'s stack
// and borrows its pointers, so it is good only until perform() returns. The three flags at the end
// keep the reason for a stop, which libcurl's single code for a refused write can't tell.
struct Transfer {
    HttpResponse* response;
    qint64 limit;
    CURL* curl = nullptr;
    QIODevice* sink = nullptr; // downloads: where a 2xx body goes
    const HttpClient::Progress* progress = nullptr;
    qint64 received = 0; // bytes of the body written to the sink
    qint64 announced = -1; // Content-Length of the answer, -1 when none
    int toSink = -1; // -1 not decided yet, 0 kept in memory, 1 to the sink
    bool overflow = false;
    bool sinkFailed = false;
    bool aborted = false;
};

// Applies only to an answer of a download that doesn't go to the sink; a plain send() is held to
// the request's maxResponseBytes.
constexpr qint64 kErrorBodyLimit = 64 * 1024;

// libcurl calls this for each piece of the body. Any return value other than n ends the transfer
// with CURLE_WRITE_ERROR, so 0 is the stop signal, and the flag set just before it tells perform()
// why.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The status is known once body bytes arrive, so the destination is chosen at the first piece
    // and kept for the rest. Any 2xx goes to the sink; a 404, for example, is kept in memory for
    // its text.
    if (t->sink && t->toSink < 0) {
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        t->toSink = status >= 200 && status < 300 ? 1 : 0;
    }
    if (t->toSink == 1) {
        // Tested before writing, so the sink gets no byte past the limit: with a limit of 100 and
        // 90 received, a piece of 20 stops the transfer and leaves 90 in the sink.
        if (t->received + qint64(n) > t->limit) {
            t->overflow = true;
            return 0;
        }
        // A short write counts as a failure too, as the missing bytes would leave a gap in the
        // output.
        if (t->sink->write(data, qint64(n)) != qint64(n)) {
            t->sinkFailed = true;
            return 0;
        }
        t->received += qint64(n);
        // The pointer is null for send(), and the function it points to may be empty for
        // download(), hence both tests before the call. The count is raised first, so the callback
        // sees this piece as already written.
        if (t->progress && *t->progress && !(*t->progress)(t->received, t->announced)) {
            t->aborted = true;
            return 0;
        }
        return n;
    }
    const qint64 limit = t->sink ? kErrorBodyLimit : t->limit;
    // A piece that doesn't fit is dropped whole, not cut: with 60000 bytes held, one of 16384
    // would make 76384, over 65536. In a download, returning n lets the transfer run to its end,
    // so the caller still gets the status and headers; in a plain send() the same case is an
    // error.
    if (t->response->body.size() + qint64(n) > limit) {
        if (t->sink) // an error page: what fits is enough to describe it
            return n;
        t->overflow = true;
        return 0;
    }
    t->response->body.append(data, qsizetype(n));
    return n;
}

// libcurl calls this once per complete header line, the status line and the closing blank line
// included. Trimming takes off the CRLF, which is what makes the blank line empty below.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->response->headers.clear(); // a new answer (after a redirect or 100 Continue)
        // Forgotten with the headers, or a redirect's own Content-Length would be compared with
        // the size of the final body.
        t->announced = -1;
    } else if (line.isEmpty()) {
        // End of an answer's headers: a download announces its size now.
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        // The status test keeps redirects and error pages from reporting a size. The first call
        // has 0 bytes received, so a caller can refuse a download by its announced size before
        // anything is written.
        if (t->sink && status >= 200 && status < 300 && t->progress && *t->progress
            && !(*t->progress)(0, t->announced)) {
            t->aborted = true;
            return 0;
        }
    } else {
        const int colon = line.indexOf(':');
        // Splits at the first colon only, so the ones inside a value, as in a Location address,
        // stay. A line with no colon or no name is ignored.
        if (colon > 0) {
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            t->response->headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                // A length that is not a number or is negative counts as not announced, and
                // perform() then has no size to compare with.
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                t->announced = ok && length >= 0 ? length : -1;
            }
        }
    }
    return n;
}

} // namespace

// libcurl uses this one code for both the connection time-out and the limit on the whole transfer.
bool HttpError::isTimeout() const
{
    return m_code == CURLE_OPERATION_TIMEDOUT;
}

// The text becomes bytes before it is escaped, so the result depends on the encoding: "ã" gives
// %C3%A3 in UTF-8 and %E3 in Windows-1252. Fields keep their order, and repeated names are all
// sent.
QByteArray encodeForm(const FormFields& fields, TextEncoding encoding)
{
    auto bytes = [encoding](const QString& s) {
        return encoding == TextEncoding::Utf8 ? s.toUtf8() : qv::sys::toWindows1252(s);
    };
    auto escape = [](const QByteArray& in) {
        static const char hex[] = "0123456789ABCDEF";
        QByteArray out;
        // The worst case is three output bytes for each input byte.
        out.reserve(in.size() * 3);
        for (const char ch : in) {
            // char may be signed; without the cast, byte 0xE3 would be negative and c >> 4 would
            // index before the start of hex. As unsigned, 0xE3 gives hex[14] and hex[3], "E3".
            const auto c = static_cast<unsigned char>(ch);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
                || c == '_' || c == '~') {
                out.append(char(c));
            } else if (c == ' ') {
                out.append('+');
            } else {
                out.append('%');
                out.append(hex[c >> 4]);
                out.append(hex[c & 15]);
            }
        }
        return out;
    };
    QByteArray out;
    for (const auto& [name, value] : fields) {
        // Even a pair with empty name and value adds "=", so the output is empty only before the
        // first pair.
        if (!out.isEmpty())
            out.append('&');
        out += escape(bytes(name)) + '=' + escape(bytes(value));
    }
    return out;
}

// Replaces the value of the first header with this name, ignoring case and keeping the name's
// earlier spelling, or appends a new one. Returns the request so that calls can be chained.
HttpRequest& HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return *this;
        }
    }
    headers.append({name, value});
    return *this;
}

// Gives the first match only; further headers of the same name, such as several Set-Cookie, have
// to be read from `headers`.
QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Content-Type is lower-cased and cut down to the bare charset: from text/html;
// charset="ISO-8859-1"; x=1 the steps leave iso-8859-1. Latin-1 is read as Windows-1252, which has
// the same letters and adds printable characters at 0x80 to 0x9F. Any other charset is read as
// UTF-8.
QString HttpResponse::text() const
{
    const QByteArray type = header("Content-Type").toLower();
    const int at = type.indexOf("charset=");
    QByteArray charset = at >= 0 ? type.mid(at + 8).trimmed() : QByteArray();
    const int end = charset.indexOf(';');
    if (end >= 0)
        charset.truncate(end);
    charset.replace('"', "");
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252" || charset == "cp1252")
        return qv::sys::fromWindows1252(body);
    return QString::fromUtf8(body);
}

// The status is not looked at, so an error answer with a JSON body parses like any other. An empty
// body is not valid JSON and raises; the error carries transport code 0.
QJsonDocument HttpResponse::json() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw HttpError(QStringLiteral("A resposta de %1 não é um JSON válido: %2.")
                            .arg(url.toDisplayString(QUrl::RemoveUserInfo), error.errorString()));
    return doc;
}

// Keeps libcurl's types out of http.h. The handle belongs to the client and is null when libcurl
// could not create one.
struct HttpClient::Impl {
    CURL* curl = nullptr;
};

HttpClient::HttpClient() : d(std::make_unique<Impl>())
{
    // Global set-up comes before the first handle, as curl_easy_init() would otherwise do it
    // implicitly, outside the once_flag. A null handle is not reported here but by perform(), at
    // the first request.
    detail::curlGlobalInit();
    d->curl = curl_easy_init();
}

// Cleaning up the handle also closes the connections it kept for reuse.
HttpClient::~HttpClient()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
}

void HttpClient::setDefaultHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : m_defaults) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_defaults.append({name, value});
}

// Without a sink the whole body is collected in the response, whatever the status.
HttpResponse HttpClient::send(HttpRequest request)
{
    return perform(std::move(request), nullptr, nullptr);
}

HttpResponse HttpClient::download(HttpRequest request, QIODevice& sink, const Progress& progress)
{
    // The bytes as sent: the announced size is then the size of what is written.
    request.decodeContent = false;
    return perform(std::move(request), &sink, &progress);
}

// The address is checked before the handle is touched. A failed download leaves the bytes already
// written in the sink, so the caller has to discard them.
HttpResponse HttpClient::perform(HttpRequest request, QIODevice* sink, const Progress* progress)
{
    const QString where = request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (!d->curl)
        throw HttpError(QStringLiteral("Falha na comunicação com %1: biblioteca HTTP indisponível.").arg(where));
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw HttpError(QStringLiteral("Endereço inválido: \"%1\".").arg(request.url.toString()), CURLE_URL_MALFORMAT);
    const QString scheme = request.url.scheme().toLower();
    // These checks see `url` only. When encodedUrl is set, the protocol limits given to libcurl
    // below are what bind the address really sent.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw HttpError(
            QStringLiteral("Endereço inválido: \"%1\" (use http ou https).").arg(where), CURLE_UNSUPPORTED_PROTOCOL);

    CURL* c = d->curl;
    // Drops the options of the previous request, so that no method, body, header or certificate
    // carries over, yet keeps open connections and the DNS cache. Every option must therefore be
    // set again below.
    curl_easy_reset(c);
    HttpResponse response;
    Transfer transfer{&response, request.maxResponseBytes};
    transfer.curl = c;
    transfer.sink = sink;
    transfer.progress = progress;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    const QByteArray url = request.encodedUrl.isEmpty() ? request.url.toEncoded() : request.encodedUrl;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    // LIBCURL_VERSION_NUM has two hex digits per part: 0x075500 is 7.85.0, where the protocol
    // lists became strings. The redirect list keeps a Location header from leading to another
    // protocol, such as file or ftp.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Time-outs then work without signals, which a program with several threads needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs > 0 ? request.timeoutMs : m_timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
        long(request.connectTimeoutMs > 0 ? request.connectTimeoutMs : m_connectTimeoutMs));
    // TLS 1.2 or later, whatever the library's own floor.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // The first option checks the certificate's chain, the second that it names the host (2 is the
    // value for the full check). Both follow verifyPeer.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, request.verifyPeer ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, request.verifyPeer ? 2L : 0L);
    const QByteArray ca = request.caBundle.toLocal8Bit();
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (request.clientCertificate.isSet()) {
        // The PKCS#12 bytes go to libcurl as a blob (it copies them) and its
        // password with them: neither the key nor the file ever reaches the disk.
        curl_blob blob{};
        blob.data = const_cast<char*>(request.clientCertificate.pkcs12.constData());
        blob.len = size_t(request.clientCertificate.pkcs12.size());
        blob.flags = CURL_BLOB_COPY;
        curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &blob);
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(c, CURLOPT_KEYPASSWD, request.clientCertificate.password.constData());
        // A connection made with a client certificate is used for this request
        // only: libcurl would otherwise hand it, authenticated, to a later request
        // with another certificate or none.
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        // Both options are needed: FRESH_CONNECT keeps this request off an older connection, and
        // FORBID_REUSE closes its own one afterwards.
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    // A sixth redirect ends in CURLE_TOO_MANY_REDIRECTS.
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    if (request.decodeContent)
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // whatever libcurl can decode
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quilvane/" QUILVANE_VERSION);

    const QByteArray method = request.method.toUpper();
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        // PUT, PATCH, DELETE and the like go out as a POST with the verb replaced, so they too
        // carry request.body, even when it is empty.
        if (method != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so request.body must stay unchanged until the transfer
        // ends; as a by-value parameter it does. The explicit size lets a body hold zero bytes,
        // where libcurl would otherwise stop at the first one.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    Headers all = request.headers;
    for (const auto& h : m_defaults) {
        bool given = false;
        for (const auto& r : request.headers)
            given = given || r.first.compare(h.first, Qt::CaseInsensitive) == 0;
        if (!given)
            all.append(h);
    }
    bool hasExpect = false;
    curl_slist* list = nullptr;
    for (const auto& h : all) {
        hasExpect = hasExpect || h.first.compare("Expect", Qt::CaseInsensitive) == 0;
        const QByteArray line = h.first + ": " + h.second;
        // The list copies the text, so `line` may go. libcurl doesn't send a header with nothing
        // after the colon, so an empty value suppresses that header.
        list = curl_slist_append(list, line.constData());
    }
    if (!hasExpect)
        list = curl_slist_append(list, "Expect:"); // no 100-continue round trip
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

    const CURLcode rc = curl_easy_perform(c);
    // The list had to live through the transfer, and is freed here, ahead of the throws below. The
    // handle's option still points to it until the next curl_easy_reset().
    curl_slist_free_all(list);
    // The buffer is on this stack frame while the handle outlives it; libcurl must not write there
    // after the return.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);

    if (rc != CURLE_OK) {
        QString text;
        // The callbacks' reasons are tested before rc, since all of them reach this point as the
        // same write error. libcurl's own detail is added only when none of them applies.
        if (transfer.sinkFailed)
            text = QStringLiteral("não foi possível gravar o arquivo recebido (%1)").arg(sink->errorString());
        else if (transfer.aborted)
            text = QStringLiteral("a transferência foi interrompida");
        else
            text = transfer.overflow ? describe(CURLE_WRITE_ERROR) : describe(rc);
        const QString detail = QString::fromLocal8Bit(errorBuffer).trimmed();
        if (!detail.isEmpty() && !transfer.overflow && !transfer.sinkFailed && !transfer.aborted)
            text += QStringLiteral(" (%1)").arg(detail);
        throw HttpError(QStringLiteral("Falha na comunicação com %1: %2.").arg(where, text), int(rc));
    }
    // With 1000 bytes announced and 900 written, the message ends in "(900 de 1000 bytes)". An
    // answer without a Content-Length has nothing to compare and passes.
    if (transfer.toSink == 1 && transfer.announced >= 0 && transfer.received != transfer.announced)
        throw HttpError(QStringLiteral("Falha na comunicação com %1: %2 (%3 de %4 bytes).")
                            .arg(where, describe(CURLE_PARTIAL_FILE))
                            .arg(transfer.received)
                            .arg(transfer.announced),
            int(CURLE_PARTIAL_FILE));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    char* effective = nullptr;
    // The string belongs to the handle, so it is turned into a QUrl of its own before the handle
    // is used again.
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective ? QUrl::fromEncoded(effective) : request.url;
    return response;
}

// Adds `query` after the parameters the address already has: "?a=1" with b=2 gives "?a=1&b=2". A
// name present in both is sent twice, not replaced.
HttpResponse HttpClient::get(const QUrl& url, const QUrlQuery& query, const Headers& headers)
{
    HttpRequest r;
    r.url = url;
    if (!query.isEmpty()) {
        QUrlQuery merged(url);
        for (const auto& item : query.queryItems(QUrl::FullyDecoded))
            merged.addQueryItem(item.first, item.second);
        r.url.setQuery(merged);
    }
    r.headers = headers;
    return send(std::move(r));
}

HttpResponse HttpClient::postForm(
    const QUrl& url, const FormFields& fields, TextEncoding encoding, const Headers& headers)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = headers;
    // Set after the caller's headers are copied, so it replaces a Content-Type given there; the
    // charset named has to be the one encodeForm() uses.
    r.setHeader("Content-Type",
        encoding == TextEncoding::Utf8 ? "application/x-www-form-urlencoded; charset=UTF-8"
                                       : "application/x-www-form-urlencoded; charset=windows-1252");
    r.body = encodeForm(fields, encoding);
    return send(std::move(r));
}

HttpResponse HttpClient::postJson(const QUrl& url, const QJsonDocument& body, const Headers& headers)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = headers;
    // Both headers replace the caller's own of the same name.
    r.setHeader("Content-Type", "application/json; charset=UTF-8");
    r.setHeader("Accept", "application/json");
    r.body = body.toJson(QJsonDocument::Compact);
    return send(std::move(r));
}

// The request is taken by value: its address, time-outs and certificate are used, while its
// method, body and these two headers are overwritten. An empty action still sends the header, as
// its value is then a pair of quotes.
HttpResponse HttpClient::postSoap(HttpRequest request, const QByteArray& envelope, const QByteArray& soapAction)
{
    request.method = "POST";
    request.setHeader("Content-Type", "text/xml; charset=utf-8");
    request.setHeader("SOAPAction", '"' + soapAction + '"');
    request.body = envelope;
    // On a 301 or 302 libcurl would by default repeat the POST as a GET, without the envelope; the
    // redirect goes back to the caller as the answer instead.
    request.followRedirects = false;
    return send(std::move(request));
}

} // namespace qv::net
