/*
 * Answers token logins over HTTP and remembers what was asked, for tests to inspect. start()
 * installs the single POST handler and runs the server on its own thread; the handler records the
 * request, checks the body, then refuses or issues a token. The mutex covers the records, the last
 * token and the refusal switch, which the handler shares with the accessors. The server, thread,
 * host and port are used without it, so start() and stop() belong to one controlling thread.
 */
#include "server/tokenapi-standin/tokenapi.h"

#include "server/common/loopback_http.h"

#include <QJsonDocument>
#include <QUuid>
#include <chrono>
#include <mutex>
#include <thread>

namespace qv::standin {

struct TokenApi::Impl {
    mutable std::mutex mutex;
    QList<TokenRequest> requests;
    QString lastToken;
    bool refuse = false;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    QString host;
};

TokenApi::TokenApi() : d(std::make_unique<Impl>())
{
}

TokenApi::~TokenApi()
{
    stop();
}

int TokenApi::start(const QString& host, int port)
{
    // A second start() replaces the running server; recorded requests and the last token are kept.
    stop();
    d->server = std::make_unique<httplib::Server>();
    d->host = host;
    Impl* impl = d.get();
    d->server->Post("/auth/login", [impl](const httplib::Request& req, httplib::Response& res) {
        TokenRequest r;
        r.body = QByteArray::fromStdString(req.body);
        r.authorization = QByteArray::fromStdString(req.get_header_value("Authorization"));
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        r.json = doc.object();
        std::lock_guard<std::mutex> lock(impl->mutex);
        // Recorded before the checks, so malformed and refused logins show up in requests() too.
        impl->requests.append(r);
        // A missing member reads as undefined and a number is not a string, so {"NUCCODIGO": 1}
        // gives 400, even while logins are refused.
        bool ok = doc.isObject();
        for (const char* k : {"jwtusername", "jwtpassword", "NUCCODIGO", "CLICODIGO"})
            ok = ok && r.json.value(QLatin1String(k)).isString();
        if (!ok) {
            res.status = 400;
            res.set_content(R"({"error":"invalid body"})", "application/json");
            return;
        }
        if (impl->refuse) {
            res.status = 401;
            res.set_content(R"({"error":"unauthorized"})", "application/json");
            return;
        }
        // Changes only on a successful login; after a 400 or 401 lastToken() still gives the
        // earlier token.
        impl->lastToken = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject answer{{QStringLiteral("token"), impl->lastToken}};
        res.status = 200;
        res.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    d->port = runOnThread(*d->server, d->thread, host.toStdString(), port);
    // Drops the server that could not listen, so that stop() finds nothing to end.
    if (d->port <= 0) {
        d->server.reset();
        d->port = 0;
        return 0;
    }
    return d->port;
}

void TokenApi::stop()
{
    if (d->server) {
        stopOnThread(*d->server, d->thread);
        d->server.reset();
    }
    d->port = 0;
}

int TokenApi::port() const
{
    return d->port;
}

QString TokenApi::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(d->host).arg(d->port);
}

void TokenApi::setRefuseLogins(bool refuse)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->refuse = refuse;
}

QList<TokenRequest> TokenApi::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

QString TokenApi::lastToken() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->lastToken;
}

} // namespace qv::standin
