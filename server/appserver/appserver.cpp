#include "server/appserver/appserver.h"

#include "server/appserver/acesso.h"

#include "server/appserver/demo_guia.h"
#include "server/appserver/grupos.h"
#include "server/appserver/schema.h"
#include "server/appserver/streams.h"
#include "server/common/gathering_http.h"
#include "server/common/net.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <set>
#include <thread>

namespace qv::appserver {

namespace net = qv::standin::net;

// ---------------------------------------------------------------------------
// Faults

void Control::setNow(const QDateTime& moment)
{
    clockOffsetMs = QDateTime::currentDateTime().msecsTo(moment);
}

QDateTime AppServer::now() const
{
    return QDateTime::currentDateTime().addMSecs(control_.clockOffsetMs.load());
}

Fault Control::take()
{
    const Fault f = Fault(fault.load());
    if (f == Fault::None)
        return f;
    int n = faultCount.load();
    while (n > 0) {
        if (faultCount.compare_exchange_weak(n, n - 1)) {
            if (n == 1)
                fault = int(Fault::None);
            return f;
        }
    }
    return n < 0 ? f : Fault::None;
}

namespace {

// Ends a connection without an answer: Close sends FIN, Reset sends RST. The
// descriptor stays open (its owner closes it), so no other thread's number is hit.
void breakConnection(int fd, Fault f)
{
    if (f == Fault::Reset) {
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        sockaddr unspec{};
        unspec.sa_family = AF_UNSPEC;
        if (::connect(fd, &unspec, sizeof unspec) == 0)
            return;
    }
    ::shutdown(fd, SHUT_RDWR);
}

// How long a worker waits for the next request on its connection before handing
// it to the parking: a client in a burst of calls sends the next one at once.
constexpr auto kLinger = std::chrono::milliseconds(2);

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    unsigned diff = unsigned(a.size() ^ b.size());
    for (int i = 0; i < qMax(a.size(), b.size()); ++i)
        diff |= unsigned(uchar(i < a.size() ? a.at(i) : 0) ^ uchar(i < b.size() ? b.at(i) : 0));
    return diff == 0;
}

// A request document: a JSON object, or why it is not one.
QJsonObject parseObject(const QByteArray& text, QString* why)
{
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(text, &pe);
    if (pe.error != QJsonParseError::NoError)
        *why = QStringLiteral("%1 (posição %2)").arg(pe.errorString()).arg(pe.offset);
    else if (!d.isObject())
        *why = QStringLiteral("o documento não é um objeto JSON");
    return d.object();
}

QJsonValue asJsonValue(const QJsonValue& v)
{
    // Packets, deltas and parameter lists may travel as JSON texts too.
    if (v.isString()) {
        const QByteArray text = v.toString().toUtf8();
        const QJsonDocument d = QJsonDocument::fromJson(text);
        if (d.isObject())
            return d.object();
        if (d.isArray())
            return d.array();
    }
    return v;
}

// The rows per packet of nested details a packet request may name after its
// other arguments ({"sdsEmpContato": 50}): at most 64 names, each with 1 to
// 1,000,000 rows; absent or null, the details come whole.
DetailPackets detailPacketsOf(const QJsonArray& params, int at)
{
    DetailPackets out;
    if (params.size() <= at || params.at(at).isNull())
        return out;
    const QJsonValue v = asJsonValue(params.at(at));
    const auto invalid = [] { return ProviderError(QStringLiteral("Pacotes de detalhes inválidos")); };
    if (!v.isObject() || v.toObject().size() > 64)
        throw invalid();
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const double n = it.value().toDouble(0);
        if (!it.value().isDouble() || n < 1 || n > 1.0e6 || n != std::floor(n) || it.key().size() > 128)
            throw invalid();
        out.insert(it.key().toUpper(), int(n));
    }
    return out;
}

// The methods a session answers before a user logged in on it: the connection's
// checks and the logins themselves.
bool loginPathMethod(const QString& serverClass, const QString& method)
{
    static const QStringList open = {QStringLiteral("AutenticaUsuario"), QStringLiteral("AutenticarAPIQV"),
        QStringLiteral("VersaoServico"), QStringLiteral("Ping"), QStringLiteral("AcertaDataHora")};
    return serverClass.compare(QLatin1String("TsmPrincipal"), Qt::CaseInsensitive) == 0
        && open.contains(method, Qt::CaseInsensitive);
}

// A method argument that names a customer (CliCodigo, pCliCodigo, ...) must name the
// session's; one that names a núcleo (NucCodigo, pNucCodigo, ...) one of its núcleos.
void checkCustomerArguments(Database& db, const MethodSignature& sig, const QJsonArray& params, qint64 customer)
{
    static const QRegularExpression cli(
        QStringLiteral("^[pi]?cli_?codigo$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nuc(
        QStringLiteral("^[pi]?nuc_?codigo$"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < sig.params.size() && i < params.size(); ++i) {
        const MethodParam& p = sig.params[i];
        if (p.type != ArgType::Integer || params.at(i).isNull())
            continue;
        const QJsonValue v = params.at(i);
        // A value out of the parameter's range is refused by the call itself.
        const double d = v.toDouble();
        if (v.isDouble() && !(d >= -2147483648.0 && d <= 2147483647.0))
            continue;
        const qint64 code = v.isString() ? v.toString().trimmed().toLongLong() : qint64(d);
        if (cli.match(p.name).hasMatch() && code != customer)
            throw MethodError(QStringLiteral("O cliente %1 não é o do usuário desta sessão.").arg(code));
        if (nuc.match(p.name).hasMatch() && code != 0
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
                     {code, customer})
                    .toLongLong()
                == 0)
            throw MethodError(QStringLiteral("O núcleo %1 não é do cliente do usuário desta sessão.").arg(code));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// HTTP

// One HTTP connection at a time per worker: requests read under a deadline, the
// DataSnap session or the credentials checked before a body is read, answers
// written in one piece.
class AppServer::HttpServer {
public:
    explicit HttpServer(AppServer& owner) : owner_(owner), server_(*this, limitsOf(owner.config()))
    {
        const Config& c = owner.config();
        // Bodies are bounded per route at admission (admit); this is only the ceiling.
        server_.set_payload_max_length(size_t(qMax<qint64>(1024, c.maxRequestBytes + c.maxStoredFileBytes)));
        const std::string prefix = QRegularExpression::escape(QLatin1Char('/') + c.context).toStdString();
        const std::string pattern = prefix + "rest/([^/]+)/([^/]+)(/.*)?";
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        server_.Get(pattern, handler);
        server_.Post(pattern, handler);
        server_.Put(pattern, handler);
        streamPrefix_ = (QLatin1Char('/') + c.context + QStringLiteral("stream/")).toStdString();
        server_.Post(prefix + "stream/([^/]+)/([^/]+)",
            [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                handleStreamed(req, res, reader);
            });
        server_.set_expect_100_continue_handler(
            [this](const httplib::Request& req, httplib::Response& res) { return admit(req, res) ? 100 : res.status; });
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                   : httplib::Server::HandlerResponse::Handled;
        });
        server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                setError(res, res.status, statusText(res.status));
        });
    }

    int bind(const QString& host, int port) { return server_.bindTo(host.toStdString(), port); }
    void run() { server_.run(); }
    void stop() { server_.halt(); }

private:
    // The connection served on this worker thread.
    struct Connection {
        int fd = -1;
        net::DeadlineStream* stream = nullptr;
        std::shared_ptr<Session> session;
        bool closeAfter = false; // an unread body follows: the connection cannot go on
        bool admitted = false; // the request got as far as its admission (it parsed)
    };
    static thread_local Connection* current_;

    static qv::standin::GatheringLimits limitsOf(const Config& c)
    {
        qv::standin::GatheringLimits l;
        l.requestTimeoutSeconds = c.requestTimeoutSeconds;
        l.keepAliveSeconds = c.keepAliveSeconds;
        l.maxWorkers = size_t(qMax(2, c.maxConnections));
        l.maxQueued = size_t(qMax(16, c.maxConnections * 4));
        l.maxOpenConnections = size_t(qMax(1, c.maxOpenConnections));
        l.maxConnectionsPerPeer = size_t(qMax(1, c.maxConnectionsPerPeer));
        return l;
    }

    // Heads gathered without a worker; each request then admitted (session or
    // credentials) before its body is read.
    class Server final : public qv::standin::GatheringHttpServer {
    public:
        Server(HttpServer& owner, const qv::standin::GatheringLimits& limits)
            : GatheringHttpServer(limits), owner_(owner)
        {
        }

    private:
        bool serveOne(Pending& p) override { return owner_.serveOne(*this, p); }
        std::string refusalBody(int status) const override
        {
            QJsonObject o;
            o.insert(QStringLiteral("error"), statusText(status));
            return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
        }
        std::string refusalType() const override { return "application/json; charset=utf-8"; }
        friend class HttpServer;
        HttpServer& owner_;
    };

    // One request whose head is in p.in; false when the connection cannot go on.
    bool serveOne(Server& server, qv::standin::GatheringHttpServer::Pending& p)
    {
        const auto requestTime = std::chrono::seconds(qMax(1, owner_.config().requestTimeoutSeconds));
        net::DeadlineStream stream(p.fd, std::move(p.in));
        p.in.clear();
        Connection conn;
        conn.fd = p.fd;
        conn.stream = &stream;
        current_ = &conn;
        stream.setDeadline(net::Clock::now() + requestTime);
        bool closed = false;
        const bool ok = server.processOn(stream, p.left == 1, closed);
        stream.flush();
        current_ = nullptr;
        --p.left;
        p.in = stream.takeBuffered();
        // A request that did not parse (or timed out) ends the connection: what
        // follows it cannot be trusted to be the next request.
        return ok && !closed && !conn.closeAfter && conn.admitted && !stream.failed();
    }

    static QString statusText(int status)
    {
        switch (status) {
        case 400:
            return QStringLiteral("Requisição HTTP malformada");
        case 404:
            return QStringLiteral("Recurso não encontrado");
        case 405:
            return QStringLiteral("Método HTTP não aceito");
        case 413:
            return QStringLiteral("Corpo da requisição maior que o aceito pelo servidor");
        case 414:
            return QStringLiteral("Endereço da requisição longo demais");
        case 431:
            return QStringLiteral("Cabeçalhos da requisição grandes demais");
        default:
            return QStringLiteral("Erro HTTP %1").arg(status);
        }
    }

    static void setError(httplib::Response& res, int status, const QString& text)
    {
        QJsonObject o;
        o.insert(QStringLiteral("error"), text);
        res.status = status;
        res.set_content(
            QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
    }

    static void setResult(httplib::Response& res, const QJsonArray& result)
    {
        QJsonObject o;
        o.insert(QStringLiteral("result"), result);
        res.status = 200;
        res.set_content(
            QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
    }

    // The connection's session, its id and lifetime echoed in the answer; null (and
    // the request refused) when the connection has not logged in.
    std::shared_ptr<Session> sessionOf(Connection* conn, httplib::Response& res)
    {
        if (!conn || !conn->session) {
            setError(res, 401, QStringLiteral("Usuário ou senha de autenticação do servidor inválidos."));
            return nullptr;
        }
        std::shared_ptr<Session> session = conn->session;
        res.set_header("Pragma",
            QStringLiteral("dssession=%1,dssessionexpires=%2")
                .arg(session->id)
                .arg(qint64(owner_.config().sessionTimeoutSeconds) * 1000)
                .toStdString());
        return session;
    }

    static QString decode(const std::string& s)
    {
        QString t = QUrl::fromPercentEncoding(QByteArray::fromStdString(s));
        if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
            t = t.mid(1, t.size() - 2);
        return t;
    }

    static QString sessionIdOf(const httplib::Request& req)
    {
        // "Pragma: dssession=<id>[,dssessionexpires=...]".
        QString id;
        const QString pragma = QString::fromStdString(req.get_header_value("Pragma"));
        for (const QString& part : pragma.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString p = part.trimmed();
            if (p.startsWith(QLatin1String("dssession="), Qt::CaseInsensitive))
                id = p.mid(10).trimmed();
        }
        return id;
    }

    // Before any body byte is read: the session, or the credentials that open one.
    // False when the request is answered here (refused).
    bool admit(const httplib::Request& req, httplib::Response& res)
    {
        Connection* conn = current_;
        if (!conn)
            return false;
        conn->admitted = true;
        if (conn->session)
            return true; // admitted at "Expect: 100-continue"
        const qint64 length = QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong();
        // A streamed call (a file after the document) may be as large as a stored
        // file, and says its length up front.
        const bool streamed = req.path.rfind(streamPrefix_, 0) == 0;
        const qint64 limit = owner_.config().maxRequestBytes + (streamed ? owner_.config().maxStoredFileBytes : 0);
        Admission a = owner_.admit(sessionIdOf(req), QString::fromStdString(req.get_header_value("Authorization")));
        if (a.session && streamed && !req.has_header("Content-Length")) {
            a.session.reset();
            a.status = 411;
            a.error = QStringLiteral("Requisição com arquivo sem o tamanho (Content-Length)");
        } else if (a.session && length > limit) {
            a.session.reset();
            a.status = 413;
            a.error = QStringLiteral("Requisição de %1 bytes maior que o aceito pelo servidor (%2 bytes)")
                          .arg(length)
                          .arg(limit);
        }
        if (a.session) {
            conn->session = a.session;
            server_.openSockets().trust(conn->fd); // before its answer leaves
            // The body may take its time in proportion to its size.
            if (length > 0)
                conn->stream->setDeadline(net::Clock::now()
                    + std::chrono::seconds(qMax(1, owner_.config().requestTimeoutSeconds))
                    + std::chrono::milliseconds(length / 1024));
            return true;
        }
        if (a.status == 401)
            res.set_header("WWW-Authenticate", "Basic realm=\"Quilvane\"");
        QJsonObject o;
        o.insert(QStringLiteral("error"), a.error);
        if (a.expired)
            o.insert(QStringLiteral("SessionExpired"), true);
        res.status = a.status;
        res.set_content(
            QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
        if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) {
            conn->closeAfter = true;
            res.set_header("Connection", "close");
        }
        return false;
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Connection* conn = current_;
        Control& ctl = owner_.control();
        ++ctl.requests;
        if (const int ms = ctl.delayMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (const Fault f = ctl.take(); f != Fault::None) {
            if (conn)
                breakConnection(conn->fd, f);
            return;
        }
        const std::shared_ptr<Session> session = sessionOf(conn, res);
        if (!session)
            return;

        const QString serverClass = decode(req.matches[1]);
        const QString method = decode(req.matches[2]);
        QJsonArray params;
        if (!req.body.empty()) {
            QString why;
            const QJsonObject body = parseObject(QByteArray::fromStdString(req.body), &why);
            if (!why.isEmpty()) {
                setError(res, 400, QStringLiteral("Corpo da requisição inválido: %1").arg(why));
                return;
            }
            params = body.value(QLatin1String("_parameters")).toArray();
        } else if (req.matches.size() > 3 && req.matches[3].length() > 1) {
            for (const QString& seg : QString::fromStdString(req.matches[3]).mid(1).split(QLatin1Char('/')))
                params.append(QUrl::fromPercentEncoding(seg.toUtf8()));
        }
        try {
            const QJsonArray result = owner_.dispatch(serverClass, method, params, session.get());
            setResult(res, result);
        } catch (const MethodError& e) {
            setError(res, 500, e.message());
        }
    }

    // A streamed call: the body read piece by piece, its streams spooled to files.
    void handleStreamed(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
    {
        Connection* conn = current_;
        const std::shared_ptr<Session> session = sessionOf(conn, res);
        if (!session)
            return;
        const Config& c = owner_.config();
        StreamedBody body(owner_.spoolDir(), c.maxRequestBytes, c.maxStoredFileBytes);
        const bool read = reader([&body](const char* data, size_t n) { return body.feed(data, qint64(n)); });
        if (!read || !body.complete()) {
            conn->closeAfter = true;
            res.set_header("Connection", "close");
            setError(res, 400,
                QStringLiteral("Corpo da requisição inválido: %1")
                    .arg(body.error().isEmpty() ? QStringLiteral("incompleto") : body.error()));
            return;
        }
        try {
            const QJsonArray result = owner_.dispatch(decode(req.matches[1]), decode(req.matches[2]),
                body.document().value(QLatin1String("_parameters")).toArray(), session.get(), body.files());
            setResult(res, result);
        } catch (const MethodError& e) {
            setError(res, 500, e.message());
        }
    }

    AppServer& owner_;
    Server server_;
    std::string streamPrefix_;
};

thread_local AppServer::HttpServer::Connection* AppServer::HttpServer::current_ = nullptr;

// ---------------------------------------------------------------------------
// TCP/IP: each request and answer is a JSON document preceded by its length in
// four bytes, most significant first.

class AppServer::TcpServer {
public:
    explicit TcpServer(AppServer& owner)
        : owner_(owner),
          pool_(size_t(qMax(2, owner.config().maxConnections)), size_t(qMax(16, owner.config().maxConnections * 4))),
          parking_(pool_, kMaxParked)
    {
        const Config& c = owner.config();
        open_.setLimits(size_t(qMax(1, c.maxOpenConnections)), size_t(qMax(1, c.maxConnectionsPerPeer)));
    }
    ~TcpServer() { stop(); }

    int bind(const QString& host, int port)
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0)
            return -1;
        int one = 1;
        setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        if (inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr) != 1
            || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 1024) != 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            return -1;
        }
        socklen_t len = sizeof a;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }

    void run()
    {
        parking_.start();
        acceptThread_ = std::thread([this] { acceptLoop(); });
    }

    void stop()
    {
        if (stopping_.exchange(true))
            return;
        pool_.stopping();
        if (listenFd_ >= 0)
            ::shutdown(listenFd_, SHUT_RDWR);
        if (acceptThread_.joinable())
            acceptThread_.join();
        if (listenFd_ >= 0)
            ::close(listenFd_);
        listenFd_ = -1;
        parking_.stop();
        open_.shutdownAll();
        pool_.shutdown();
    }

private:
    void acceptLoop()
    {
        int failures = 0;
        while (!stopping_) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (stopping_ || !net::acceptBackoff(errno, &failures))
                    break;
                continue;
            }
            failures = 0;
            if (!open_.add(fd, net::peerAddress(fd))) {
                ::close(fd);
                continue;
            }
            net::setNoDelay(fd);
            auto p = std::make_shared<Pending>();
            p->fd = fd;
            p->deadline = net::Clock::now() + std::chrono::seconds(qMax(1, owner_.config().requestTimeoutSeconds));
            park(std::move(p));
        }
    }

    static bool writeFrame(int fd, const QJsonObject& o)
    {
        // Length and document in one piece: no small first segment for the
        // peer's delayed acknowledgement to hold back.
        const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        const quint32 n = quint32(body.size());
        QByteArray frame;
        frame.reserve(body.size() + 4);
        frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        frame.append(body);
        return net::sendAll(fd, frame.constData(), size_t(frame.size()), net::Clock::now() + std::chrono::seconds(30));
    }

    static QJsonObject error(const QString& text, int code)
    {
        QJsonObject o;
        o.insert(QStringLiteral("error"), text);
        o.insert(QStringLiteral("status"), code);
        return o;
    }

    // One connection between its frames: what arrived of the next frame, and until
    // when the rest may take.
    struct Pending {
        int fd = -1;
        std::string in;
        net::Clock::time_point deadline;
        bool trusted = false; // a request on it was admitted
        bool sized = false; // the frame's length arrived and its time was extended
    };

    // Until a request was admitted (credentials or a known session) a connection
    // gets little time and little room; then it may idle as long as a session.
    void park(std::shared_ptr<Pending> p)
    {
        const int fd = p->fd;
        const net::Clock::time_point deadline = p->deadline;
        if (stopping_
            || !parking_.park(
                fd, deadline, [this, p] { serve(p); }, [this, fd] { end(fd); }))
            end(fd);
    }

    void end(int fd)
    {
        open_.remove(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    void serve(const std::shared_ptr<Pending>& p)
    {
        bool again = false;
        try {
            again = serveFrames(*p);
        } catch (const std::bad_alloc&) {
            // Out of memory for this connection: it ends, the server goes on.
        }
        if (again && !stopping_)
            park(p);
        else
            end(p->fd);
    }

    // Gathers what arrived of the next frame without waiting, and answers frames
    // while they come whole and back to back; true when the connection goes back
    // to the parking, false when it ends. A frame's length is checked before its
    // document is read, and the buffer grows only with what arrives.
    bool serveFrames(Pending& p)
    {
        const Config& c = owner_.config();
        const auto requestTime = std::chrono::seconds(qMax(1, c.requestTimeoutSeconds));
        const int fd = p.fd;
        while (!stopping_) {
            quint32 n = 0;
            for (;;) {
                if (p.in.size() >= 4) {
                    n = (quint32(uchar(p.in[0])) << 24) | (quint32(uchar(p.in[1])) << 16)
                        | (quint32(uchar(p.in[2])) << 8) | uchar(p.in[3]);
                    const qint64 limit = p.trusted ? c.maxRequestBytes : kUntrustedFrameBytes;
                    if (qint64(n) > limit) {
                        writeFrame(fd,
                            error(QStringLiteral("Requisição de %1 bytes maior que o aceito pelo servidor (%2 bytes)")
                                      .arg(n)
                                      .arg(limit),
                                413));
                        return false;
                    }
                    if (!p.sized) {
                        p.sized = true;
                        p.deadline += std::chrono::milliseconds(n / 1024);
                    }
                    if (p.in.size() >= size_t(n) + 4)
                        break;
                }
                const size_t want = p.in.size() < 4 ? 4 : size_t(n) + 4;
                const bool wasEmpty = p.in.empty();
                const bool open = net::readAvailable(fd, &p.in, want);
                if (wasEmpty && !p.in.empty()) {
                    p.deadline = net::Clock::now() + requestTime;
                    p.sized = false;
                }
                if (p.in.size() < want) {
                    if (!open)
                        return false;
                    return true; // the rest when it comes (the parking holds the deadline)
                }
            }
            const QByteArray body(p.in.data() + 4, qsizetype(n));
            p.in.clear();
            p.sized = false;
            Control& ctl = owner_.control();
            ++ctl.requests;
            if (const int ms = ctl.delayMs.load(); ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            if (const Fault f = ctl.take(); f != Fault::None) {
                breakConnection(fd, f);
                return false;
            }
            bool admitted = false;
            bool goesOn = true;
            QByteArray ahead; // a frame is read to its end and no further
            const QJsonObject reply = answer(fd, &ahead, body, &admitted, &goesOn);
            // Trusted before the answer leaves: the client may open more at once.
            if (admitted && !p.trusted) {
                p.trusted = true;
                open_.trust(fd);
            }
            if (!writeFrame(fd, reply) || !goesOn)
                return false;
            if (!net::waitReadable(fd, net::Clock::now() + kLinger)) {
                p.deadline = net::Clock::now()
                    + std::chrono::seconds(qMax(1, p.trusted ? c.sessionTimeoutSeconds : c.requestTimeoutSeconds));
                return true;
            }
        }
        return false;
    }

    // The streams of a streamed call, which follow its frame, into spool files.
    // False when they did not arrive whole (the connection cannot go on).
    bool readStreams(int fd, QByteArray* ahead, StreamedBody& body)
    {
        const qint64 total = body.remaining();
        const auto deadline = net::Clock::now() + std::chrono::seconds(qMax(1, owner_.config().requestTimeoutSeconds))
            + std::chrono::milliseconds(total / 1024);
        if (!ahead->isEmpty()) {
            const qint64 take = qMin<qint64>(ahead->size(), body.remaining());
            if (!body.feed(ahead->constData(), take))
                return false;
            ahead->remove(0, qsizetype(take));
        }
        std::vector<char> chunk(256 * 1024);
        while (body.remaining() > 0) {
            const long r = net::readSome(
                fd, chunk.data(), size_t(qMin<qint64>(qint64(chunk.size()), body.remaining())), deadline);
            if (r <= 0 || !body.feed(chunk.data(), r))
                return false;
        }
        return body.complete();
    }

    QJsonObject answer(int fd, QByteArray* ahead, const QByteArray& body, bool* admitted, bool* goesOn)
    {
        QString why;
        const QJsonObject req = parseObject(body, &why);
        if (!why.isEmpty())
            return error(QStringLiteral("Documento inválido: %1").arg(why), 400);
        // Streams follow the frame: only for an admitted session, and never left
        // half-read on the connection.
        std::unique_ptr<StreamedBody> streams;
        if (req.contains(QLatin1String("_streams"))) {
            *goesOn = false;
            // A streamed call never opens a session (the second admission below finds it).
            if (req.value(QLatin1String("session")).toString().isEmpty())
                return error(QStringLiteral("Requisição com arquivo sem sessão aberta"), 401);
            const Admission a = owner_.admit(
                req.value(QLatin1String("session")).toString(), req.value(QLatin1String("authorization")).toString());
            if (!a.session) {
                QJsonObject o = error(a.error, a.status);
                if (a.expired)
                    o.insert(QStringLiteral("SessionExpired"), true);
                return o;
            }
            const Config& c = owner_.config();
            streams = std::make_unique<StreamedBody>(owner_.spoolDir(), c.maxRequestBytes, c.maxStoredFileBytes);
            if (!streams->startWithDocument(req))
                return error(QStringLiteral("Requisição inválida: %1").arg(streams->error()), 413);
            // Accepted: the client may send the streams now (it waits for this, so a
            // refusal above reaches it before any byte of them).
            if (!writeFrame(fd, QJsonObject{{QStringLiteral("continue"), true}}))
                return error(QStringLiteral("Conexão perdida"), 400);
            if (!readStreams(fd, ahead, *streams))
                return error(
                    QStringLiteral("Requisição inválida: %1")
                        .arg(streams->error().isEmpty() ? QStringLiteral("arquivo incompleto") : streams->error()),
                    400);
            *goesOn = true;
        }
        const QString path = req.value(QLatin1String("path")).toString();
        const int slash = path.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return error(QStringLiteral("Caminho inválido: %1").arg(path), 404);
        const QString sessionId = req.value(QLatin1String("session")).toString();
        const Admission a = owner_.admit(sessionId, req.value(QLatin1String("authorization")).toString());
        if (!a.session) {
            QJsonObject o = error(a.error, a.status);
            if (a.expired)
                o.insert(QStringLiteral("SessionExpired"), true);
            return o;
        }
        *admitted = true;
        QJsonObject o;
        try {
            const QJsonArray result = owner_.dispatch(path.left(slash), path.mid(slash + 1),
                req.value(QLatin1String("_parameters")).toArray(), a.session.get(),
                streams ? streams->files() : QStringList());
            o.insert(QStringLiteral("result"), result);
        } catch (const MethodError& e) {
            o = error(e.message(), 500);
        }
        if (sessionId.isEmpty())
            o.insert(QStringLiteral("session"), a.session->id);
        return o;
    }

    // A request before the connection was admitted carries no data: DSAdmin.Connect
    // or a login.
    static constexpr qint64 kUntrustedFrameBytes = 64 * 1024;

    AppServer& owner_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    net::WorkerPool pool_;
    net::Parking parking_;
    net::OpenSockets open_;
    static constexpr size_t kMaxParked = 20000;
};

// ---------------------------------------------------------------------------

// The calls that write run one after another on one thread of their own, in the
// order they arrive. Taking turns on a lock instead, each call would wait for the
// thread of the one before it to be woken and scheduled, with the writer idle
// meanwhile, and a lock lets late comers pass those that wait (some wait many
// turns). Here the next call starts as the last one ends, and none is passed.
class AppServer::Writer {
public:
    Writer() : thread_([this] { loop(); }) { }
    ~Writer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Runs work on the writing thread and waits for it; what it throws is thrown
    // here. A call made on the writing thread itself (from within a call) runs at once.
    void run(const std::function<void()>& work)
    {
        if (onWriter_) {
            work();
            return;
        }
        Job job(&work);
        std::unique_lock<std::mutex> lock(mutex_);
        queue_.push_back(&job);
        if (queue_.size() == 1)
            wake_.notify_one();
        job.finished.wait(lock, [&] { return job.done; });
        if (job.error)
            std::rethrow_exception(job.error);
    }

private:
    struct Job {
        explicit Job(const std::function<void()>* w) : work(w) { }
        const std::function<void()>* work;
        std::condition_variable finished;
        std::exception_ptr error;
        bool done = false;
    };

    void loop()
    {
        onWriter_ = true;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return; // stopping, and nothing is left waiting
            Job* job = queue_.front();
            lock.unlock();
            std::exception_ptr error;
            try {
                (*job->work)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            queue_.pop_front();
            job->error = error;
            job->done = true;
            job->finished.notify_one();
        }
    }

    static thread_local bool onWriter_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> queue_; // the front one is running
    bool stopping_ = false;
    std::thread thread_;
};

thread_local bool AppServer::Writer::onWriter_ = false;

AppServer::AppServer(Config config, const qv::catalog::Catalog& catalog)
    : config_(std::move(config)),
      catalog_(catalog),
      writer_(std::make_unique<Writer>()),
      version_(config_.serviceVersion)
{
    registraMetodos(methods_);
}

AppServer::~AppServer()
{
    stop();
    writer_.reset();
}

void AppServer::start()
{
    std::signal(SIGPIPE, SIG_IGN);
    if (config_.dsUser.isEmpty() || config_.dsPassword.isEmpty())
        throw std::runtime_error(
            "A autenticação DataSnap não foi configurada: informe --user e --password ou um arquivo de configuração.");
    if (!config_.context.endsWith(QLatin1Char('/')))
        config_.context += QLatin1Char('/');
    if (config_.context.startsWith(QLatin1Char('/')))
        config_.context = config_.context.mid(1);
    if (!config_.cepServiceUrl.isEmpty() && !cepServiceUrlValid(config_.cepServiceUrl))
        throw std::runtime_error(
            QStringLiteral("Endereço do serviço de CEP inválido: %1").arg(config_.cepServiceUrl).toStdString());
    // Each transport keeps to its share of the descriptors the process may open, so
    // that the bound on connections is met before accept() runs out of them.
    if (rlimit nofile{}; getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur != RLIM_INFINITY) {
        const qint64 share = (qint64(nofile.rlim_cur) - 256) / 2;
        config_.maxOpenConnections = int(qMin<qint64>(config_.maxOpenConnections, qMax<qint64>(16, share)));
    }
    // Readers beside the writer need a file in WAL mode: ":memory:" is a file of its
    // own, removed at the end, that nothing needs to outlive a crash.
    QString path = config_.dbPath;
    if (path == QLatin1String(":memory:")) {
        scratch_
            = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("quilvane-db-XXXXXX")));
        if (!scratch_->isValid())
            throw std::runtime_error("Não foi possível criar a pasta temporária do banco de dados.");
        path = scratch_->filePath(QStringLiteral("appserver.db"));
    }
    db_ = std::make_unique<Database>(path);
    if (scratch_)
        db_->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    createSchema(*db_, catalog_);
    if (config_.demo) {
        if (seedDemo(*db_)) {
            seedCatalogRows(*db_, catalog_);
            seedDemoImpressaoAso(*db_);
            seedDemoGuia(*db_);
        }
        seedReportTemplates(*db_);
        seedDocumentosRisco(*db_, config_.fileStoreDir);
    }
    readers_ = std::make_unique<ReadPool>(path, qBound(1, config_.readConnections, 64));
    providers_ = std::make_unique<ProviderEngine>([this]() -> Database& { return db(); }, catalog_);
    registraGuardas(*providers_);
    if (config_.httpPort >= 0) {
        http_ = std::make_unique<HttpServer>(*this);
        httpPort_ = http_->bind(config_.host, config_.httpPort);
        if (httpPort_ <= 0)
            throw std::runtime_error(QStringLiteral("Não foi possível escutar HTTP em %1:%2")
                                         .arg(config_.host)
                                         .arg(config_.httpPort)
                                         .toStdString());
        http_->run();
    }
    if (config_.tcpPort >= 0) {
        tcp_ = std::make_unique<TcpServer>(*this);
        tcpPort_ = tcp_->bind(config_.host, config_.tcpPort);
        if (tcpPort_ <= 0 && config_.tcpOptional) {
            tcp_.reset();
            tcpPort_ = -1;
            return;
        }
        if (tcpPort_ <= 0)
            throw std::runtime_error(QStringLiteral("Não foi possível escutar TCP/IP em %1:%2")
                                         .arg(config_.host)
                                         .arg(config_.tcpPort)
                                         .toStdString());
        tcp_->run();
    }
}

void AppServer::stop()
{
    if (http_) {
        http_->stop();
        http_.reset();
    }
    if (tcp_) {
        tcp_->stop();
        tcp_.reset();
    }
}

void AppServer::setServiceVersion(const QString& v)
{
    std::lock_guard<std::mutex> lock(versionMutex_);
    version_ = v;
}

QString AppServer::serviceVersion() const
{
    std::lock_guard<std::mutex> lock(versionMutex_);
    return version_;
}

void AppServer::ageSessions(int seconds)
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    for (auto& s : sessions_)
        s->lastUsed = s->lastUsed.addSecs(-seconds);
    lastSweep_ = QDateTime();
}

int AppServer::sessionCount() const
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    return int(sessions_.size());
}

// Expired sessions go, at most once a second (under the session lock).
void AppServer::sweepSessions(const QDateTime& now)
{
    if (lastSweep_.isValid() && lastSweep_.msecsTo(now) < 1000)
        return;
    lastSweep_ = now;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if ((*it)->lastUsed.secsTo(now) > config_.sessionTimeoutSeconds) {
            const auto gone = it++;
            dropSession(gone);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<Session> AppServer::openSession(const QString& credential)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    sweepSessions(now);
    const int cap = qMax(1, config_.maxSessionsPerCredential);
    if (sessionsPerCredential_.value(credential) >= cap) {
        // At the cap the longest-idle session without a logged-in user makes room;
        // sessions of users are never taken away by newcomers.
        auto victim = sessions_.end();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if ((*it)->credential != credential || (*it)->loggedIn())
                continue;
            if (victim == sessions_.end() || (*it)->lastUsed < (*victim)->lastUsed)
                victim = it;
        }
        if (victim == sessions_.end())
            return nullptr;
        dropSession(victim);
    }
    auto s = std::make_shared<Session>();
    s->id = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper();
    s->credential = credential;
    s->created = now;
    s->serial = ++sessionsOpened_;
    s->lastUsed = now;
    sessions_.insert(s->id, s);
    ++sessionsPerCredential_[credential];
    return s;
}

std::shared_ptr<Session> AppServer::session(const QString& id, bool* expired)
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    *expired = false;
    if (id.isEmpty())
        return openSession(config_.dsUser);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    sweepSessions(now);
    const auto it = sessions_.find(id);
    if (it == sessions_.end() || (*it)->lastUsed.secsTo(now) > config_.sessionTimeoutSeconds) {
        *expired = true;
        return nullptr;
    }
    (*it)->lastUsed = now;
    return *it;
}

Admission AppServer::admit(const QString& sessionId, const QString& authorization)
{
    Admission a;
    bool expired = false;
    if (!sessionId.isEmpty()) {
        a.session = session(sessionId, &expired);
        if (!a.session) {
            a.status = 500;
            a.expired = true;
            // A session a cap ended says why; any other is simply unknown.
            std::lock_guard<std::mutex> lock(sessionMutex_);
            a.error = endedSessions_.value(sessionId, QStringLiteral("Session Expired"));
        }
        return a;
    }
    if (!checkAuthorization(authorization)) {
        a.status = 401;
        a.error = QStringLiteral("Usuário ou senha de autenticação do servidor inválidos.");
        return a;
    }
    a.session = session(QString(), &expired);
    if (!a.session) {
        a.status = 503;
        a.error = QStringLiteral("Limite de sessões do servidor de aplicação atingido. Tente novamente mais tarde.");
    }
    return a;
}

bool AppServer::checkAuthorization(const QString& header) const
{
    if (!header.startsWith(QLatin1String("Basic ")))
        return false;
    const QByteArray decoded = QByteArray::fromBase64(header.mid(6).trimmed().toLatin1());
    const int colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    return checkCredentials(QString::fromUtf8(decoded.left(colon)), QString::fromUtf8(decoded.mid(colon + 1)));
}

void AppServer::endSession(const QString& id)
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    const auto it = sessions_.find(id);
    if (it != sessions_.end())
        dropSession(it);
}

void AppServer::dropSession(QHash<QString, std::shared_ptr<Session>>::iterator it)
{
    if (--sessionsPerCredential_[(*it)->credential] <= 0)
        sessionsPerCredential_.remove((*it)->credential);
    if (providers_)
        providers_->closeCursors((*it)->id); // where its packets were read up to
    sessions_.erase(it);
}

void AppServer::bindUser(Session* session, int userCode, qint64 customer, const QString& supportLogin)
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    const bool support = !supportLogin.isEmpty();
    session->userCode = userCode;
    session->customer = customer;
    session->support = support;
    session->supportLogin = supportLogin;
    const auto sameUser = [&](const Session& o) {
        return o.loggedIn() && o.support == support && o.userCode == userCode && o.customer == customer
            && o.supportLogin == supportLogin;
    };
    const auto sameCustomer = [&](const Session& o) { return o.loggedIn() && !o.support && o.customer == customer; };
    // The oldest session (first opened) among those that match, other than this one.
    const auto oldest = [&](const auto& matches, int* count) {
        auto found = sessions_.end();
        *count = 0;
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (it->get() == session || !matches(**it))
                continue;
            ++*count;
            if (found == sessions_.end() || (*it)->serial < (*found)->serial)
                found = it;
        }
        return found;
    };
    const int perUser = qMax(1, config_.maxSessionsPerUser);
    const QString again = QStringLiteral(
        " Entre novamente para continuar. Se várias estações usam o mesmo usuário, o administrador do Servidor de "
        "Aplicação pode aumentar esse limite.");
    const QString userCap
        = QStringLiteral("Sua sessão foi encerrada porque o seu usuário entrou no sistema em outra estação e passou "
                         "do limite de %1 sessões abertas ao mesmo tempo por usuário; esta era a mais antiga.")
              .arg(perUser)
        + again;
    int count = 0;
    for (auto it = oldest(sameUser, &count); count >= perUser; it = oldest(sameUser, &count))
        endForCap(it, userCap);
    if (support)
        return;
    const int perCustomer = qMax(1, config_.maxSessionsPerCustomer);
    const QString customerCap
        = QStringLiteral("Sua sessão foi encerrada porque a sua empresa passou do limite de %1 sessões abertas ao "
                         "mesmo tempo no Servidor de Aplicação; esta era a mais antiga.")
              .arg(perCustomer)
        + again;
    for (auto it = oldest(sameCustomer, &count); count >= perCustomer; it = oldest(sameCustomer, &count)) {
        // The user's own oldest session goes before another user's of his customer.
        int own = 0;
        const auto mine = oldest(sameUser, &own);
        endForCap(own > 0 ? mine : it, customerCap);
    }
}

void AppServer::endForCap(QHash<QString, std::shared_ptr<Session>>::iterator it, const QString& reason)
{
    const QString id = (*it)->id;
    dropSession(it);
    if (!endedSessions_.contains(id))
        endedOrder_.append(id);
    endedSessions_.insert(id, reason);
    while (endedOrder_.size() > kEndedSessionsKept)
        endedSessions_.remove(endedOrder_.takeFirst());
}

int AppServer::unknownLoginAttempt(const QString& key)
{
    std::lock_guard<std::mutex> lock(unknownLoginsMutex_);
    if (unknownLogins_.size() >= 10000 && !unknownLogins_.contains(key))
        unknownLogins_.clear(); // a flood of invented names: start the counts over
    return ++unknownLogins_[key];
}

bool AppServer::checkCredentials(const QString& user, const QString& password) const
{
    const bool u = constantTimeEquals(user.toUtf8(), config_.dsUser.toUtf8());
    const bool p = constantTimeEquals(password.toUtf8(), config_.dsPassword.toUtf8());
    return u && p;
}

QString AppServer::spoolDir() const
{
    const QString store = config_.fileStoreDir.trimmed();
    return store.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("quilvane-recebendo"))
                           : QDir(store).filePath(QStringLiteral(".recebendo"));
}

namespace {

// The connection a call on this thread works on; a read-only call takes one from
// the pool when it first needs it (a call that asks the database nothing takes none).
struct CallConnection {
    AppServer* server = nullptr;
    Database* db = nullptr;
    ReadPool* lentBy = nullptr;
    static thread_local CallConnection* current;
    // Binds a call to this thread; gives its read connection back at the end.
    struct Scope {
        explicit Scope(CallConnection* c) : previous(current) { current = c; }
        ~Scope()
        {
            if (current->lentBy)
                current->lentBy->giveBack(*current->db);
            current = previous;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        CallConnection* previous;
    };
};
thread_local CallConnection* CallConnection::current = nullptr;

} // namespace

Database& AppServer::db()
{
    CallConnection* c = CallConnection::current;
    if (!c || c->server != this)
        return *db_;
    if (!c->db) {
        c->db = &readers_->take();
        c->lentBy = readers_.get();
    }
    return *c->db;
}

QJsonArray AppServer::dispatch(const QString& serverClass, const QString& method, const QJsonArray& params,
    Session* session, const QStringList& streamFiles)
{
    if (serverClass == QLatin1String("DSAdmin")) {
        if (method == QLatin1String("Connect"))
            return {true};
        if (method == QLatin1String("Disconnect")) {
            if (session)
                endSession(session->id);
            return {};
        }
        throw MethodError(QStringLiteral("Método DSAdmin.%1 não existe no servidor").arg(method));
    }
    // Before a user logged in on the session only the login path answers.
    if (session && !session->loggedIn() && !loginPathMethod(serverClass, method))
        throw MethodError(QStringLiteral("Nenhum usuário autenticado nesta sessão: faça o login antes de %1.%2.")
                              .arg(serverClass, method));
    CustomerScope scope
        = session && !session->support ? CustomerScope::of(session->customer, session->userCode) : CustomerScope{};
    if (session)
        scope.session = session->id;
    try {
        // Packets and the methods marked as reading only go to a read connection;
        // everything else, and whatever is unknown, to the writer.
        const bool reads = method == QLatin1String("AS_GetRecords") || method == QLatin1String("AS_GetNextPacket")
            || method == QLatin1String("AS_RowRequest")
            || (!method.startsWith(QLatin1String("AS_")) && methods_.readsOnly(serverClass, method));
        if (reads) {
            CallConnection call{this, nullptr, nullptr};
            const CallConnection::Scope bound(&call);
            return run(serverClass, method, params, session, scope, streamFiles);
        }
        // On the writing thread; what the call throws comes back here.
        QJsonArray answer;
        writer_->run([&] {
            CallConnection call{this, db_.get(), nullptr};
            const CallConnection::Scope bound(&call);
            std::lock_guard<std::recursive_mutex> lock(dbMutex_);
            // The whole call is one transaction: readers never see it half done, and a
            // call that fails leaves nothing behind.
            Transaction tx(*db_);
            answer = run(serverClass, method, params, session, scope, streamFiles);
            tx.commit();
        });
        return answer;
    } catch (const ProviderError& e) {
        throw MethodError(e.message());
    } catch (const DbError& e) {
        throw MethodError(e.isConstraintViolation() ? QStringLiteral("KEY VIOLATION: ") + e.message() : e.message());
    } catch (const std::invalid_argument& e) {
        throw MethodError(QString::fromStdString(e.what()));
    }
}

QJsonArray AppServer::run(const QString& serverClass, const QString& method, const QJsonArray& params, Session* session,
    const CustomerScope& scope, const QStringList& streamFiles)
{
    // The access level a provider needs (acesso.cpp), before anything is read; an
    // unknown provider is named as such.
    if (scope.restricted && method.startsWith(QLatin1String("AS_"))) {
        const QString provider = params.at(0).toString();
        providers_->find(serverClass, provider);
        exigeNivel(db(), scope, serverClass, provider, true);
    }
    if (method == QLatin1String("AS_GetRecords")) {
        const int packetRecords = params.size() > 2 && !params.at(2).isNull() ? params.at(2).toInt(-1) : -1;
        return {providers_->getRecords(serverClass, params.at(0).toString(), asJsonValue(params.at(1)).toArray(),
            packetRecords, scope, detailPacketsOf(params, 3))};
    }
    if (method == QLatin1String("AS_GetNextPacket")) {
        const int packetRecords = params.size() > 2 && !params.at(2).isNull() ? params.at(2).toInt(-1) : -1;
        return {providers_->getNextPacket(serverClass, params.at(0).toString(), asJsonValue(params.at(1)).toArray(),
            packetRecords, asJsonValue(params.at(3)), scope, detailPacketsOf(params, 4))};
    }
    if (method == QLatin1String("AS_ApplyUpdates")) {
        const int maxErrors = params.size() > 2 ? params.at(2).toInt(0) : 0;
        const QString provider = params.at(0).toString();
        QJsonObject result = providers_->applyUpdates(serverClass, provider, asJsonValue(params.at(1)).toObject(),
            maxErrors, asJsonValue(params.at(3)).toArray(), scope);
        if (session && result.value(QStringLiteral("committed")).toBool())
            for (const QJsonValue& row : result.value(QStringLiteral("rows")).toArray()) {
                const QJsonObject values = row.toObject().value(QStringLiteral("values")).toObject();
                for (auto it = values.begin(); it != values.end(); ++it)
                    session->lastAssigned.insert(
                        serverClass + QLatin1Char('.') + provider + QLatin1Char('.') + it.key(), it.value());
            }
        return {result};
    }
    if (method == QLatin1String("AS_RowRequest")) {
        return {providers_->rowRequest(serverClass, params.at(0).toString(), asJsonValue(params.at(1)).toObject(),
            asJsonValue(params.at(2)).toArray(), scope)};
    }
    const MethodSignature* sig = methods_.signature(serverClass, method);
    if (!sig)
        throw MethodError(QStringLiteral("Método %1.%2 não existe no servidor").arg(serverClass, method));
    const MethodImpl* impl = methods_.implementation(serverClass, method);
    if (!impl) {
        const QString subsistema = methods_.unavailableSubsystem(serverClass, method);
        if (!subsistema.isEmpty())
            throw MethodError(QStringLiteral("Método %1.%2 não disponível neste servidor: o subsistema %3 ainda não "
                                             "foi construído.")
                                  .arg(serverClass, method, subsistema));
        throw MethodError(QStringLiteral("Método %1.%2 não implementado neste servidor").arg(serverClass, method));
    }
    if (scope.restricted && !loginPathMethod(serverClass, method)) {
        exigeNivel(db(), scope, serverClass, method, false);
        checkCustomerArguments(db(), *sig, params, scope.customer);
    }
    MethodCall call(*this, session, *sig, params, streamFiles);
    (*impl)(call);
    return call.answer();
}

// ---------------------------------------------------------------------------

bool cepServiceUrlValid(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

bool loadConfigFile(const QString& path, Config* c, QStringList* errors)
{
    if (!QFile::exists(path)) {
        errors->append(QStringLiteral("Arquivo de configuração não encontrado: %1").arg(path));
        return false;
    }
    QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError) {
        errors->append(QStringLiteral("Arquivo de configuração inválido: %1").arg(path));
        return false;
    }
    auto intValue = [&](const QString& key, int* target) {
        if (!s.contains(key))
            return;
        bool ok = false;
        const int v = s.value(key).toString().toInt(&ok);
        if (ok)
            *target = v;
        else
            errors->append(QStringLiteral("%1: %2 não é um número").arg(path, key));
    };
    c->host = s.value(QStringLiteral("server/host"), c->host).toString();
    intValue(QStringLiteral("server/http_port"), &c->httpPort);
    intValue(QStringLiteral("server/tcp_port"), &c->tcpPort);
    c->context = s.value(QStringLiteral("server/context"), c->context).toString();
    if (s.contains(QStringLiteral("server/db"))) {
        QString db = s.value(QStringLiteral("server/db")).toString();
        if (db != QLatin1String(":memory:") && QFileInfo(db).isRelative())
            db = QFileInfo(path).absoluteDir().filePath(db);
        c->dbPath = db;
    }
    c->demo = s.value(QStringLiteral("server/demo"), c->demo).toBool();
    intValue(QStringLiteral("server/session_timeout"), &c->sessionTimeoutSeconds);
    intValue(QStringLiteral("server/max_login_attempts"), &c->maxLoginAttempts);
    intValue(QStringLiteral("server/max_connections"), &c->maxConnections);
    intValue(QStringLiteral("server/read_connections"), &c->readConnections);
    intValue(QStringLiteral("server/max_open_connections"), &c->maxOpenConnections);
    intValue(QStringLiteral("server/max_connections_per_peer"), &c->maxConnectionsPerPeer);
    intValue(QStringLiteral("server/request_timeout"), &c->requestTimeoutSeconds);
    intValue(QStringLiteral("server/keep_alive"), &c->keepAliveSeconds);
    intValue(QStringLiteral("server/max_sessions"), &c->maxSessionsPerCredential);
    intValue(QStringLiteral("server/max_sessions_per_user"), &c->maxSessionsPerUser);
    intValue(QStringLiteral("server/max_sessions_per_customer"), &c->maxSessionsPerCustomer);
    int maxRequestMiB = int(c->maxRequestBytes / (1024 * 1024));
    intValue(QStringLiteral("server/max_request_mib"), &maxRequestMiB);
    c->maxRequestBytes = qint64(qBound(1, maxRequestMiB, 256)) * 1024 * 1024;
    c->serviceVersion = s.value(QStringLiteral("server/version"), c->serviceVersion).toString();
    c->cepServiceUrl = s.value(QStringLiteral("cep/url"), c->cepServiceUrl).toString().trimmed();
    if (s.contains(QStringLiteral("storage/dir"))) {
        QString dir = s.value(QStringLiteral("storage/dir")).toString().trimmed();
        if (!dir.isEmpty() && QFileInfo(dir).isRelative())
            dir = QFileInfo(path).absoluteDir().filePath(dir);
        c->fileStoreDir = dir;
    }
    c->dsUser = s.value(QStringLiteral("datasnap/user"), c->dsUser).toString();
    c->dsPassword = s.value(QStringLiteral("datasnap/password"), c->dsPassword).toString();
    s.beginGroup(QStringLiteral("support"));
    for (const QString& key : s.childKeys()) {
        const QStringList parts = s.value(key).toString().split(QLatin1Char(':'));
        if (parts.size() != 2 || parts[1].size() != 40) {
            errors->append(QStringLiteral("%1: support/%2 deve ser \"salt:hash\"").arg(path, key));
            continue;
        }
        c->supportLogins.append({key, parts[0], parts[1].toLower()});
    }
    s.endGroup();
    return errors->isEmpty();
}

} // namespace qv::appserver
