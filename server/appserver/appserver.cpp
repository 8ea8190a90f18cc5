#include "server/appserver/appserver.h"

#include "server/appserver/schema.h"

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
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <list>
#include <set>
#include <thread>

namespace qv::appserver {

// ---------------------------------------------------------------------------
// Faults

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

// The descriptor of the accepted connection between these two ports.
int findConnection(int localPort, int remotePort)
{
    for (int fd = 3; fd < 4096; ++fd) {
        struct stat st{};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        auto port = [](const sockaddr_storage& a) {
            if (a.ss_family == AF_INET)
                return int(ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port));
            if (a.ss_family == AF_INET6)
                return int(ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port));
            return -1;
        };
        if (port(local) == localPort && port(peer) == remotePort)
            return fd;
    }
    return -1;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    unsigned diff = unsigned(a.size() ^ b.size());
    for (int i = 0; i < qMax(a.size(), b.size()); ++i)
        diff |= unsigned(uchar(i < a.size() ? a.at(i) : 0) ^ uchar(i < b.size() ? b.at(i) : 0));
    return diff == 0;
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

} // namespace

// ---------------------------------------------------------------------------
// HTTP

class AppServer::HttpServer {
public:
    explicit HttpServer(AppServer& owner) : owner_(owner)
    {
        const int threads = qMax(2, owner.config().threads);
        server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server_.set_keep_alive_max_count(1000);
        server_.set_tcp_nodelay(true);   // small answers leave at once (no Nagle wait for the ACK)
        server_.set_read_timeout(30);
        const std::string prefix = QRegularExpression::escape(QLatin1Char('/') + owner.config().context).toStdString();
        const std::string pattern = prefix + "rest/([^/]+)/([^/]+)(/.*)?";
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        server_.Get(pattern, handler);
        server_.Post(pattern, handler);
        server_.Put(pattern, handler);
        server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                setError(res, res.status, QStringLiteral("Recurso não encontrado"));
        });
    }

    int bind(const QString& host, int port)
    {
        if (port == 0)
            return server_.bind_to_any_port(host.toStdString());
        return server_.bind_to_port(host.toStdString(), port) ? port : -1;
    }

    void run()
    {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the listener runs would be lost and leave it in accept().
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void stop()
    {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }

private:
    static void setError(httplib::Response& res, int status, const QString& text)
    {
        QJsonObject o;
        o.insert(QStringLiteral("error"), text);
        res.status = status;
        res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
    }

    static QString decode(const std::string& s)
    {
        QString t = QUrl::fromPercentEncoding(QByteArray::fromStdString(s));
        if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
            t = t.mid(1, t.size() - 2);
        return t;
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Control& ctl = owner_.control();
        if (const int ms = ctl.delayMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (const Fault f = ctl.take(); f != Fault::None) {
            const int fd = findConnection(req.local_port, req.remote_port);
            if (fd >= 0)
                breakConnection(fd, f);
            return;
        }

        // Session: "Pragma: dssession=<id>[,dssessionexpires=...]".
        QString sessionId;
        const QString pragma = QString::fromStdString(req.get_header_value("Pragma"));
        for (const QString& part : pragma.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString p = part.trimmed();
            if (p.startsWith(QLatin1String("dssession="), Qt::CaseInsensitive))
                sessionId = p.mid(10).trimmed();
        }
        bool expired = false;
        std::shared_ptr<Session> session;
        if (!sessionId.isEmpty()) {
            session = owner_.session(sessionId, &expired);
            if (!session) {
                QJsonObject o;
                o.insert(QStringLiteral("error"), QStringLiteral("Session Expired"));
                o.insert(QStringLiteral("SessionExpired"), true);
                res.status = 500;
                res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
                return;
            }
        } else {
            if (!authorized(req)) {
                res.set_header("WWW-Authenticate", "Basic realm=\"Quilvane\"");
                setError(res, 401, QStringLiteral("Usuário ou senha de autenticação do servidor inválidos."));
                return;
            }
            session = owner_.session(QString(), &expired);
        }
        res.set_header("Pragma", QStringLiteral("dssession=%1,dssessionexpires=%2")
                                     .arg(session->id)
                                     .arg(qint64(owner_.config().sessionTimeoutSeconds) * 1000)
                                     .toStdString());

        const QString serverClass = decode(req.matches[1]);
        const QString method = decode(req.matches[2]);
        QJsonArray params;
        if (!req.body.empty()) {
            QJsonParseError pe;
            const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &pe);
            if (pe.error != QJsonParseError::NoError || !d.isObject()) {
                setError(res, 400, QStringLiteral("Corpo da requisição inválido: %1").arg(pe.errorString()));
                return;
            }
            params = d.object().value(QLatin1String("_parameters")).toArray();
        } else if (req.matches.size() > 3 && req.matches[3].length() > 1) {
            for (const QString& seg : QString::fromStdString(req.matches[3]).mid(1).split(QLatin1Char('/')))
                params.append(QUrl::fromPercentEncoding(seg.toUtf8()));
        }
        try {
            const QJsonArray result = owner_.dispatch(serverClass, method, params, session.get());
            QJsonObject o;
            o.insert(QStringLiteral("result"), result);
            res.status = 200;
            res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
        } catch (const MethodError& e) {
            setError(res, 500, e.message());
        }
    }

    bool authorized(const httplib::Request& req) const
    {
        return owner_.checkAuthorization(QString::fromStdString(req.get_header_value("Authorization")));
    }

    AppServer& owner_;
    httplib::Server server_;
    std::thread thread_;
};

// ---------------------------------------------------------------------------
// TCP/IP: each request and answer is a JSON document preceded by its length in
// four bytes, most significant first.

class AppServer::TcpServer {
public:
    explicit TcpServer(AppServer& owner) : owner_(owner) {}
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
            || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 64) != 0) {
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
        acceptThread_ = std::thread([this] { acceptLoop(); });
    }

    void stop()
    {
        if (stopping_.exchange(true))
            return;
        if (listenFd_ >= 0)
            ::shutdown(listenFd_, SHUT_RDWR);
        if (acceptThread_.joinable())
            acceptThread_.join();
        if (listenFd_ >= 0)
            ::close(listenFd_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int fd : open_)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : workers_)
            if (t.joinable())
                t.join();
    }

private:
    void acceptLoop()
    {
        while (!stopping_) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (stopping_)
                    break;
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            open_.insert(fd);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    static bool readAll(int fd, char* p, size_t n)
    {
        while (n > 0) {
            const ssize_t r = ::recv(fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
        }
        return true;
    }

    static bool writeAll(int fd, const char* p, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            p += w;
            n -= size_t(w);
        }
        return true;
    }

    static bool writeFrame(int fd, const QJsonObject& o)
    {
        const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        const quint32 n = quint32(body.size());
        const unsigned char len[4] = {uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n)};
        return writeAll(fd, reinterpret_cast<const char*>(len), 4) && writeAll(fd, body.constData(), size_t(body.size()));
    }

    static QJsonObject error(const QString& text, int code)
    {
        QJsonObject o;
        o.insert(QStringLiteral("error"), text);
        o.insert(QStringLiteral("status"), code);
        return o;
    }

    void serve(int fd)
    {
        for (;;) {
            unsigned char len[4];
            if (!readAll(fd, reinterpret_cast<char*>(len), 4))
                break;
            const quint32 n = (quint32(len[0]) << 24) | (quint32(len[1]) << 16) | (quint32(len[2]) << 8) | len[3];
            if (n > 256u * 1024u * 1024u)
                break;
            QByteArray body(int(n), Qt::Uninitialized);
            if (!readAll(fd, body.data(), n))
                break;
            Control& ctl = owner_.control();
            if (const int ms = ctl.delayMs.load(); ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            if (const Fault f = ctl.take(); f != Fault::None) {
                breakConnection(fd, f);
                break;
            }
            if (!writeFrame(fd, answer(body)))
                break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.erase(fd);
        }
        ::close(fd);
    }

    QJsonObject answer(const QByteArray& body)
    {
        QJsonParseError pe;
        const QJsonDocument d = QJsonDocument::fromJson(body, &pe);
        if (pe.error != QJsonParseError::NoError || !d.isObject())
            return error(QStringLiteral("Documento inválido: %1").arg(pe.errorString()), 400);
        const QJsonObject req = d.object();
        const QString path = req.value(QLatin1String("path")).toString();
        const int slash = path.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return error(QStringLiteral("Caminho inválido: %1").arg(path), 404);
        const QString sessionId = req.value(QLatin1String("session")).toString();
        bool expired = false;
        std::shared_ptr<Session> session;
        if (!sessionId.isEmpty()) {
            session = owner_.session(sessionId, &expired);
            if (!session) {
                QJsonObject o = error(QStringLiteral("Session Expired"), 500);
                o.insert(QStringLiteral("SessionExpired"), true);
                return o;
            }
        } else {
            if (!owner_.checkAuthorization(req.value(QLatin1String("authorization")).toString()))
                return error(QStringLiteral("Usuário ou senha de autenticação do servidor inválidos."), 401);
            session = owner_.session(QString(), &expired);
        }
        QJsonObject o;
        try {
            const QJsonArray result = owner_.dispatch(path.left(slash), path.mid(slash + 1),
                                                      req.value(QLatin1String("_parameters")).toArray(), session.get());
            o.insert(QStringLiteral("result"), result);
        } catch (const MethodError& e) {
            o = error(e.message(), 500);
        }
        if (sessionId.isEmpty())
            o.insert(QStringLiteral("session"), session->id);
        return o;
    }

    AppServer& owner_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::set<int> open_;
    std::list<std::thread> workers_;
};

// ---------------------------------------------------------------------------

AppServer::AppServer(Config config, const qv::catalog::Catalog& catalog)
    : config_(std::move(config)), catalog_(catalog), version_(config_.serviceVersion)
{
    declareMethodTable(methods_);
    registerPrincipalMethods(methods_);
}

AppServer::~AppServer()
{
    stop();
}

void AppServer::start()
{
    std::signal(SIGPIPE, SIG_IGN);
    if (config_.dsUser.isEmpty() || config_.dsPassword.isEmpty())
        throw std::runtime_error("A autenticação DataSnap não foi configurada: informe --user e --password ou um arquivo de configuração.");
    if (!config_.context.endsWith(QLatin1Char('/')))
        config_.context += QLatin1Char('/');
    if (config_.context.startsWith(QLatin1Char('/')))
        config_.context = config_.context.mid(1);
    if (!config_.cepServiceUrl.isEmpty() && !cepServiceUrlValid(config_.cepServiceUrl))
        throw std::runtime_error(QStringLiteral("Endereço do serviço de CEP inválido: %1").arg(config_.cepServiceUrl).toStdString());
    db_ = std::make_unique<Database>(config_.dbPath);
    createSchema(*db_, catalog_);
    if (config_.demo) {
        seedDemo(*db_);
        seedReportTemplates(*db_);
    }
    providers_ = std::make_unique<ProviderEngine>(*db_, catalog_);
    if (config_.httpPort >= 0) {
        http_ = std::make_unique<HttpServer>(*this);
        httpPort_ = http_->bind(config_.host, config_.httpPort);
        if (httpPort_ <= 0)
            throw std::runtime_error(QStringLiteral("Não foi possível escutar HTTP em %1:%2").arg(config_.host).arg(config_.httpPort).toStdString());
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
            throw std::runtime_error(QStringLiteral("Não foi possível escutar TCP/IP em %1:%2").arg(config_.host).arg(config_.tcpPort).toStdString());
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
}

int AppServer::sessionCount() const
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    return int(sessions_.size());
}

std::shared_ptr<Session> AppServer::session(const QString& id, bool* expired)
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    *expired = false;
    // Expired sessions go.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if ((*it)->lastUsed.secsTo(now) > config_.sessionTimeoutSeconds)
            it = sessions_.erase(it);
        else
            ++it;
    }
    if (!id.isEmpty()) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) {
            *expired = true;
            return nullptr;
        }
        (*it)->lastUsed = now;
        return *it;
    }
    auto s = std::make_shared<Session>();
    s->id = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper();
    s->created = now;
    s->lastUsed = now;
    sessions_.insert(s->id, s);
    return s;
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
    sessions_.remove(id);
}

bool AppServer::checkCredentials(const QString& user, const QString& password) const
{
    const bool u = constantTimeEquals(user.toUtf8(), config_.dsUser.toUtf8());
    const bool p = constantTimeEquals(password.toUtf8(), config_.dsPassword.toUtf8());
    return u && p;
}

QJsonArray AppServer::dispatch(const QString& serverClass, const QString& method, const QJsonArray& params,
                               Session* session)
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
    std::lock_guard<std::recursive_mutex> lock(dbMutex_);
    try {
        if (method == QLatin1String("AS_GetRecords")) {
            const int packetRecords = params.size() > 2 && !params.at(2).isNull() ? params.at(2).toInt(-1) : -1;
            return {providers_->getRecords(serverClass, params.at(0).toString(), asJsonValue(params.at(1)).toArray(),
                                           packetRecords)};
        }
        if (method == QLatin1String("AS_ApplyUpdates")) {
            const int maxErrors = params.size() > 2 ? params.at(2).toInt(0) : 0;
            return {providers_->applyUpdates(serverClass, params.at(0).toString(), asJsonValue(params.at(1)).toObject(),
                                             maxErrors, asJsonValue(params.at(3)).toArray())};
        }
        if (method == QLatin1String("AS_RowRequest")) {
            return {providers_->rowRequest(serverClass, params.at(0).toString(), asJsonValue(params.at(1)).toObject(),
                                           asJsonValue(params.at(2)).toArray())};
        }
        const MethodSignature* sig = methods_.signature(serverClass, method);
        if (!sig)
            throw MethodError(QStringLiteral("Método %1.%2 não existe no servidor").arg(serverClass, method));
        const MethodImpl* impl = methods_.implementation(serverClass, method);
        if (!impl)
            throw MethodError(QStringLiteral("Método %1.%2 não implementado neste servidor").arg(serverClass, method));
        MethodCall call(*this, session, *sig, params);
        (*impl)(call);
        return call.answer();
    } catch (const ProviderError& e) {
        throw MethodError(e.message());
    } catch (const DbError& e) {
        throw MethodError(e.isConstraintViolation() ? QStringLiteral("KEY VIOLATION: ") + e.message() : e.message());
    } catch (const std::invalid_argument& e) {
        throw MethodError(QString::fromStdString(e.what()));
    }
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
    c->serviceVersion = s.value(QStringLiteral("server/version"), c->serviceVersion).toString();
    c->cepServiceUrl = s.value(QStringLiteral("cep/url"), c->cepServiceUrl).toString().trimmed();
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
