// HTTP transport over libcurl.
#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace qv::remote {

namespace {

// Ceiling for one answer's body, 536870912 bytes. onBody tests it before appending, so the buffer
// stays within it; a body of exactly this size still passes.
constexpr qint64 kMaxAnswer = 512ll * 1024 * 1024;

// Prepares libcurl's process-wide state before the first handle is created. call_once makes
// threads that construct transports at the same time wait for a single initialisation.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What libcurl's callbacks gather during one curl_easy_perform. It lives on the caller's stack, so
// the handle's pointers to it are cleared once the transfer ends.
struct Answer {
    QByteArray body;
    QString statusLine;
    // Stays empty when the answer names no session; the transport then keeps the id it already
    // has.
    QString session;
    // Tells an oversized body from other write failures, since libcurl reports both as
    // CURLE_WRITE_ERROR. describe() reads it to choose the text.
    bool tooLarge = false;
};

// Appends one piece of the body. Returning fewer bytes than were offered makes libcurl stop the
// transfer, which is how the size limit takes effect while data is still arriving.
size_t onBody(char* data, size_t size, size_t n, void* user)
{
    auto* a = static_cast<Answer*>(user);
    const size_t len = size * n;
    if (a->body.size() + qint64(len) > kMaxAnswer) {
        a->tooLarge = true;
        return 0;
    }
    a->body.append(data, qsizetype(len));
    return len;
}

// Receives one complete header line per call and picks out the status line and the session id. It
// returns the full length for ignored lines too, because a different count would abort the
// transfer.
size_t onHeader(char* data, size_t size, size_t n, void* user)
{
    auto* a = static_cast<Answer*>(user);
    const size_t len = size * n;
    const QByteArray line = QByteArray(data, qsizetype(len)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or 100 Continue): keep only the last one.
        const int sp = line.indexOf(' ');
        // Drops the protocol version: "HTTP/1.1 500 Internal Error" leaves "500 Internal Error".
        a->statusLine = sp > 0 ? QString::fromLatin1(line.mid(sp + 1)) : QString();
    } else if (line.size() > 7 && qstrnicmp(line.constData(), "Pragma:", 7) == 0) {
        const QByteArray value = line.mid(7).trimmed();
        for (const QByteArray& part : value.split(',')) {
            const QByteArray p = part.trimmed();
            if (p.startsWith("dssession="))
                a->session = QString::fromLatin1(p.mid(10));
        }
    }
    return len;
}

// The body of a streamed call, handed to libcurl piece by piece: the head, then
// each stream from its device.
struct Upload {
    // JSON part of the body, made by streamedHead; it has to leave completely before any stream
    // byte.
    QByteArray head;
    qint64 headSent = 0;
    const std::vector<OutgoingStream>* streams = nullptr;
    size_t current = 0;
    // Bytes still owed from the current stream, counted down from its announced size and not from
    // what the device holds now.
    qint64 leftInCurrent = 0;
    qint64 sent = 0; // stream bytes
    qint64 total = 0;
    // Points at the caller's function, which may itself be empty; onRead therefore tests the
    // pointer and the function.
    const TransferProgress* progress = nullptr;
    // This flag and readFailed record why onRead aborted. libcurl has one abort code for both, and
    // callStreaming needs to raise different errors.
    bool cancelled = false;
    bool readFailed = false;
};

// Fills libcurl's buffer with the next piece and returns its length; 0 ends the body. A piece
// comes either from the head or from one stream, so a short piece at a boundary is normal and
// libcurl asks again.
size_t onRead(char* buffer, size_t size, size_t n, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const size_t room = size * n;
    if (u->headSent < u->head.size()) {
        const size_t take = std::min(room, size_t(u->head.size() - u->headSent));
        memcpy(buffer, u->head.constData() + u->headSent, take);
        u->headSent += qint64(take);
        return take;
    }
    // Moves past finished streams. It is a loop because a stream may be empty: with sizes 300, 0
    // and 400, the end of the first leads through index 1, where nothing is left, to index 2 with
    // 400 bytes to send.
    while (u->current < u->streams->size() && u->leftInCurrent == 0) {
        if (++u->current < u->streams->size())
            u->leftInCurrent = (*u->streams)[u->current].size;
    }
    if (u->current >= u->streams->size())
        return 0;
    // Asked before each stream piece is read, so sent counts the earlier pieces and the first
    // report is 0. The head is not part of either number.
    if (u->progress && *u->progress && !(*u->progress)(u->sent, u->total)) {
        u->cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    // Bounded by the announced size as well as the buffer: a file that grows during the upload
    // must not add bytes beyond the declared body length.
    const qint64 want = std::min<qint64>(qint64(room), u->leftInCurrent);
    const qint64 got = (*u->streams)[u->current].device->read(buffer, want);
    // Nothing read while bytes are still owed means an error or a file that became shorter. The
    // body length was already declared to the server, so the request cannot be completed and is
    // aborted.
    if (got <= 0) {
        u->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    u->leftInCurrent -= got;
    u->sent += got;
    return size_t(got);
}

// One libcurl handle reused for successive calls, which lets it keep the connection open between
// them. Session id, header list and handle options are shared by the calls without a lock, so
// calls on one object must not overlap.
class HttpTransport final : public ITransport {
public:
    explicit HttpTransport(const TransportSettings& s) : s_(s)
    {
        globalInit();
        h_ = curl_easy_init();
        if (!h_)
            throw ETransportError(QStringLiteral("Error sending data: libcurl não pôde ser iniciada"));
        configure();
        // Gives the context one slash at either end: "ds" becomes "/ds/", and an empty context
        // becomes a single "/". The URLs are built by plain concatenation and rely on this.
        QString ctx = s.context;
        if (!ctx.startsWith(QLatin1Char('/')))
            ctx.prepend(QLatin1Char('/'));
        if (!ctx.endsWith(QLatin1Char('/')))
            ctx.append(QLatin1Char('/'));
        // A colon inside the host would otherwise be read as the start of the port, hence the
        // brackets.
        QString host = s.host;
        if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
            host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 literal
        // Only "https", in any letter case, selects TLS; any other protocol text gives plain http.
        root_ = (s.protocol.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? "https://" : "http://")
            + host.toUtf8() + ':' + QByteArray::number(s.port) + ctx.toUtf8();
        base_ = root_ + "rest/";
        auth_ = basicAuthorization(s.user, s.password);
    }
    ~HttpTransport() override
    {
        if (h_)
            curl_easy_cleanup(h_);
        // Freed after the handle, whose options may still point at this list.
        curl_slist_free_all(headers_);
    }

    // perform() does the sending and the session handling; the lambda chooses the decoder and
    // keeps its result. When decoding raises, the exception passes through and nothing is
    // returned.
    QJsonArray call(const QString& serverClass, const QString& method, const QJsonArray& parameters) override
    {
        QJsonArray out;
        perform(
            serverClass, method, parameters, [&out](const Answer& a, long status, const QString& what, bool* expired) {
                out = decodeAnswer(a.body, int(status), a.statusLine, what, expired);
            });
        return out;
    }

    // Takes the same route as call() but decodes the answer to raw bytes in place of a JSON array.
    QByteArray callForObject(const QString& serverClass, const QString& method, const QJsonArray& parameters) override
    {
        QByteArray out;
        perform(
            serverClass, method, parameters, [&out](const Answer& a, long status, const QString& what, bool* expired) {
                out = decodeObjectAnswer(a.body, int(status), a.statusLine, what, expired);
            });
        return out;
    }

    // Sends the JSON head followed by the raw bytes of the streams, which onRead pulls while
    // libcurl transmits. It uses its own URL branch, headers and time limits on the shared handle
    // and must put the handle back for perform() afterwards. The devices have to stay open and in
    // place until it returns.
    QJsonArray callStreaming(const QString& serverClass, const QString& method, const QJsonArray& parameters,
        const std::vector<OutgoingStream>& streams, const TransferProgress& progress) override
    {
        if (streams.empty())
            return call(serverClass, method, parameters);
        const QString what = serverClass + QLatin1Char('.') + method;
        QJsonObject req;
        req.insert(QStringLiteral("_parameters"), parameters);
        Upload up;
        up.head = streamedHead(req, streams);
        up.streams = &streams;
        // onRead starts at index 0 and expects that stream's count to be loaded already; it loads
        // the counts of later streams itself.
        up.leftInCurrent = streams.front().size;
        for (const OutgoingStream& st : streams)
            up.total += st.size;
        up.progress = &progress;
        const QByteArray url = root_ + "stream/" + serverClass.toUtf8() + "/%22" + method.toUtf8() + "%22";

        // A separate list, because the content type and Expect differ from those in headers_,
        // which perform() caches.
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/vnd.quilvane.streams");
        headers = curl_slist_append(headers, "Accept: application/json");
        // The server admits the call (session, size) before the body leaves: a
        // refusal arrives as an answer, not as a connection broken half-way.
        headers = curl_slist_append(headers, "Expect: 100-continue");
        if (!auth_.isEmpty())
            headers = curl_slist_append(headers, ("Authorization: " + auth_).constData());
        if (!session_.isEmpty())
            headers = curl_slist_append(headers, ("Pragma: dssession=" + session_.toLatin1()).constData());

        Answer a;
        curl_easy_setopt(h_, CURLOPT_URL, url.constData());
        // With no fixed buffer set, libcurl takes the POST body from the read callback.
        curl_easy_setopt(h_, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(h_, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(h_, CURLOPT_READDATA, &up);
        // Declares the exact body length: a head of 200 bytes with streams of 300000 and 400000
        // gives 700200. onRead has to deliver precisely this many bytes.
        curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(up.head.size() + up.total));
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &a);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, &a);
        // A large body takes its time: no limit on the whole call, but a stall
        // of the call time-out ends it.
        curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, 0L);
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Together with the limit of 1 byte per second, ends the call after this many seconds of
        // stall. The option counts whole seconds: 30000 ms gives 30, and 500 ms would give 0,
        // which switches the check off, so at least 1 is used.
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, long(qMax(1, s_.callTimeoutMs / 1000)));
        // By default libcurl waits one second for the server's go-ahead and then sends the body
        // anyway. The longer wait gives a slow server time to refuse first.
        curl_easy_setopt(h_, CURLOPT_EXPECT_100_TIMEOUT_MS, long(s_.callTimeoutMs));
        const CURLcode rc = curl_easy_perform(h_);
        long osErrno = 0;
        curl_easy_getinfo(h_, CURLINFO_OS_ERRNO, &osErrno);
        long status = 0;
        curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &status);
        // up, a and the header list belong to this call, while the handle outlives it. Its
        // pointers are cleared, and the cached headers and normal time limits restored, before the
        // list is freed and before any exception can leave.
        curl_easy_setopt(h_, CURLOPT_READFUNCTION, nullptr);
        curl_easy_setopt(h_, CURLOPT_READDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, long(s_.callTimeoutMs));
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 0L);
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, 0L);
        curl_slist_free_all(headers);

        // Both flags are tested before rc: an abort from onRead also makes rc a failure, and
        // describe() would turn a cancellation or an unreadable file into a transport error.
        if (up.cancelled)
            throw ETransferCancelled();
        if (up.readFailed)
            throw qv::data::EDatabaseError(QStringLiteral("Não foi possível ler o arquivo enviado (%1).").arg(what));
        if (rc != CURLE_OK)
            throw ETransportError(describe(rc, osErrno, a, what));
        // Taken over before decoding, so an answer that reports a server exception can still renew
        // the id.
        if (!a.session.isEmpty())
            session_ = a.session;
        bool expired = false;
        try {
            return decodeAnswer(a.body, int(status), a.statusLine, what, &expired);
        } catch (...) {
            // The decoder reports an ended session through the flag. Dropping the id keeps the
            // next call from sending it again; other errors leave the session in use.
            if (expired)
                session_.clear();
            throw;
        }
    }

    QString session() const override { return session_; }
    void forgetSession() override { session_.clear(); }
    // Closes the connection by discarding the handle and prepares a fresh one. Options belong to a
    // handle, so configure() must run again. The session id is kept; forgetSession() is the call
    // that drops it.
    void shutdown() override
    {
        if (h_) {
            curl_easy_cleanup(h_);
            h_ = curl_easy_init();
            if (h_)
                configure();
        }
    }

private:
    // Sends one call and hands the answer to decode (which raises for errors).
    template <class Decode>
    void perform(const QString& serverClass, const QString& method, const QJsonArray& parameters, Decode decode)
    {
        const QString what = serverClass + QLatin1Char('.') + method;
        QJsonObject req;
        req.insert(QStringLiteral("_parameters"), parameters);
        const QByteArray body = QJsonDocument(req).toJson(QJsonDocument::Compact);
        // %22 is an encoded double quote: the method name travels in quotes as the last path
        // segment.
        const QByteArray url = base_ + serverClass.toUtf8() + "/%22" + method.toUtf8() + "%22";

        // The header list changes with the session only.
        if (!headers_ || headersSession_ != session_) {
            curl_slist_free_all(headers_);
            headers_ = nullptr;
            headers_ = curl_slist_append(headers_, "Content-Type: application/json; charset=utf-8");
            headers_ = curl_slist_append(headers_, "Accept: application/json");
            // A header name with nothing after the colon tells libcurl to leave that header out,
            // so a larger body is sent without first waiting for a 100 Continue.
            headers_ = curl_slist_append(headers_, "Expect:");
            if (!auth_.isEmpty())
                headers_ = curl_slist_append(headers_, ("Authorization: " + auth_).constData());
            if (!session_.isEmpty())
                headers_ = curl_slist_append(headers_, ("Pragma: dssession=" + session_.toLatin1()).constData());
            // Remembers which id the list was built for. An id arriving with this call's answer
            // makes the next call rebuild it.
            headersSession_ = session_;
        }

        Answer a;
        // The options common to every call are set once per handle (configure).
        curl_easy_setopt(h_, CURLOPT_URL, url.constData());
        // libcurl keeps the pointer and does not copy the bytes, so body has to live until
        // curl_easy_perform returns.
        curl_easy_setopt(h_, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &a);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, &a);
        const CURLcode rc = curl_easy_perform(h_);
        long osErrno = 0;
        curl_easy_getinfo(h_, CURLINFO_OS_ERRNO, &osErrno);
        long status = 0;
        curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &status);
        // Nothing of this call's buffers stays pointed at by the handle.
        curl_easy_setopt(h_, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, nullptr);

        if (rc != CURLE_OK)
            throw ETransportError(describe(rc, osErrno, a, what));
        if (!a.session.isEmpty())
            session_ = a.session;
        bool expired = false;
        try {
            decode(a, status, what, &expired);
        } catch (...) {
            if (expired)
                session_.clear();
            throw;
        }
    }

    // Sets the options that stay the same between calls. It must run on each new handle before its
    // first use; the data pointers for the callbacks are set per call.
    void configure()
    {
        curl_easy_setopt(h_, CURLOPT_POST, 1L);
        // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a
        // program with several threads.
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h_, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT_MS, long(s_.connectTimeoutMs));
        curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, long(s_.callTimeoutMs));
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(h_, CURLOPT_HEADERFUNCTION, onHeader);
        // The empty text also overrides proxy settings from environment variables; leaving the
        // option unset would let them apply.
        curl_easy_setopt(h_, CURLOPT_PROXY, ""); // the application server is never reached through a proxy
    }

    // Turns a libcurl failure into the user's text. The opening phrases are what the reconnection
    // logic recognises, so they must keep their spelling. The system error is looked at first,
    // because a reset can surface under several libcurl codes.
    QString describe(CURLcode rc, long osErrno, const Answer& a, const QString& what) const
    {
        const QString where = QStringLiteral("%1:%2").arg(s_.host).arg(s_.port);
        const QString detail = QString::fromUtf8(curl_easy_strerror(rc));
        if (osErrno == ECONNRESET)
            return QStringLiteral("Connection reset by peer (%1, %2)").arg(where, what);
        if (osErrno == ECONNABORTED)
            return QStringLiteral("Software caused connection abort (%1, %2)").arg(where, what);
        switch (rc) {
        case CURLE_COULDNT_CONNECT:
            // No system error recorded is treated like a refusal; other causes get their own
            // system text.
            if (osErrno == ECONNREFUSED || osErrno == 0)
                return QStringLiteral("Connection refused (%1)").arg(where);
            return QStringLiteral("Socket Error: não foi possível conectar a %1 (%2)")
                .arg(where, QString::fromLocal8Bit(strerror(int(osErrno))));
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("Socket Error: host não encontrado: %1").arg(s_.host);
        case CURLE_OPERATION_TIMEDOUT:
            // Separates a server that sent nothing from one whose answer broke off part-way.
            if (a.statusLine.isEmpty() && a.body.isEmpty())
                return QStringLiteral("Error receiving data: o servidor não respondeu em %1 ms (%2)")
                    .arg(s_.callTimeoutMs)
                    .arg(what);
            return QStringLiteral("Error receiving data: a resposta não chegou inteira em %1 ms (%2)")
                .arg(s_.callTimeoutMs)
                .arg(what);
        case CURLE_SEND_ERROR:
            return QStringLiteral("Error sending data: %1 (%2)").arg(detail, what);
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kClosedGracefully), what);
        case CURLE_RECV_ERROR:
            return QStringLiteral("Error receiving data: %1 (%2)").arg(detail, what);
        // onBody returning 0 ends here; tooLarge tells the size limit from any other write
        // failure.
        case CURLE_WRITE_ERROR:
            if (a.tooLarge)
                return QStringLiteral("Error receiving data: resposta maior que o limite (%1)").arg(what);
            return QStringLiteral("Error receiving data: %1 (%2)").arg(detail, what);
        default:
            return QStringLiteral("Error receiving data: %1 (%2)").arg(detail, what);
        }
    }

    // Own copy of the settings, since configure() and describe() read them long after
    // construction.
    TransportSettings s_;
    CURL* h_ = nullptr;
    QByteArray root_; // scheme://host:port/context/
    QByteArray base_; // root_ + "rest/"
    QByteArray auth_;
    QString session_;
    curl_slist* headers_ = nullptr; // the request headers of session headersSession_
    QString headersSession_;
};

} // namespace

// Prepares the handle and the URLs without contacting the server; the first call opens the
// connection. Raises ETransportError when libcurl gives no handle.
std::unique_ptr<ITransport> makeHttpTransport(const TransportSettings& settings)
{
    return std::make_unique<HttpTransport>(settings);
}

} // namespace qv::remote
