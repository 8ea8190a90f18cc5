// HTTPS: Debian's cpp-httplib.pc defines this already; a build without it still
// needs it here.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "server/management-standin/managementapi.h"

#include "server/common/loopback_http.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <chrono>
#include <mutex>
#include <thread>

namespace qv::standin {

// The mutex guards customers, failures and requests, which the request handler shares with
// callers. The remaining fields are written by start() and stop() without a lock, so those two
// must not run at the same time as each other or as port() and baseUrl().
struct ManagementApi::Impl {
    mutable std::mutex mutex;
    QHash<QString, QJsonObject> customers;
    QHash<QString, QPair<int, QByteArray>> failures;
    QStringList requests;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    QString host;
    bool tls = false;
};

ManagementApi::ManagementApi() : d(std::make_unique<Impl>())
{
}

ManagementApi::~ManagementApi()
{
    // The handler holds a plain pointer to Impl, so the server must be stopped before Impl is
    // destroyed.
    stop();
}

void ManagementApi::setCustomer(const QString& cnpj, const QJsonObject& parameters)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->customers.insert(cnpj, parameters);
    // The handler checks failures first, so a leftover one would hide the new parameters. Setting
    // a customer thus also ends its simulated failure.
    d->failures.remove(cnpj);
}

// The CNPJ need not be a known customer. A known one keeps its parameters, hidden behind the
// failure until setCustomer() is called for it.
void ManagementApi::setFailure(const QString& cnpj, int status, const QByteArray& body)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->failures.insert(cnpj, {status, body});
}

bool ManagementApi::loadCustomers(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // Text that does not parse gives a null document, so invalid JSON and a valid array end in the
    // same error.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1 is not a JSON object").arg(file);
        return false;
    }
    const QJsonObject o = doc.object();
    // Adds to the customers already held and replaces those with the same CNPJ. A value that is
    // not an object becomes an empty one, served as {}.
    for (auto it = o.begin(); it != o.end(); ++it)
        setCustomer(it.key(), it.value().toObject());
    return true;
}

int ManagementApi::start(const QString& host, int port, const QString& certFile, const QString& keyFile)
{
    // A second start() replaces the running server; customers, failures and recorded requests are
    // kept.
    stop();
    if (!certFile.isEmpty())
        d->server = std::make_unique<httplib::SSLServer>(
            certFile.toLocal8Bit().constData(), keyFile.toLocal8Bit().constData());
    else
        d->server = std::make_unique<httplib::Server>();
    if (!d->server->is_valid())
        return 0;
    d->tls = !certFile.isEmpty();
    d->host = host;
    Impl* impl = d.get();
    d->server->Get("/v1/management/quilvaneconfig", [impl](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("cnpj")) {
            res.status = 400;
            res.set_content(R"({"msgErro":"Parâmetro cnpj obrigatório","status":false})", "application/json");
            return;
        }
        // Compared exactly as sent: a CNPJ with punctuation does not match a key made of digits
        // only.
        const QString cnpj = QString::fromStdString(req.get_param_value("cnpj"));
        std::lock_guard<std::mutex> lock(impl->mutex);
        // Recorded before the lookup, so failing and unknown CNPJs are listed too, repeats
        // included. A request without the parameter has already been answered 400 and is not
        // listed.
        impl->requests.append(cnpj);
        if (impl->failures.contains(cnpj)) {
            const auto& f = impl->failures.value(cnpj);
            res.status = f.first;
            res.set_content(f.second.toStdString(), "application/json");
            return;
        }
        if (!impl->customers.contains(cnpj)) {
            res.status = 404;
            res.set_content(R"({"msgErro":"Cliente não encontrado","status":false})", "application/json");
            return;
        }
        QJsonObject p = impl->customers.value(cnpj);
        const QByteArray body = QJsonDocument(p).toJson(QJsonDocument::Compact);
        res.status = 200;
        res.set_content(body.toStdString(), "application/json");
    });
    // The route is registered before this call, which begins serving. With port 0 the result is
    // the port actually chosen.
    d->port = runOnThread(*d->server, d->thread, host.toStdString(), port);
    if (d->port <= 0) {
        // Drops the server that could not listen, so a later stop() finds nothing to stop and
        // port() reports 0.
        d->server.reset();
        d->port = 0;
        return 0;
    }
    return d->port;
}

void ManagementApi::stop()
{
    // The check makes repeated calls harmless: start(), the destructor and the owner may each call
    // stop(), and the server is stopped once.
    if (d->server) {
        stopOnThread(*d->server, d->thread);
        d->server.reset();
    }
    d->port = 0;
}

int ManagementApi::port() const
{
    return d->port;
}

QString ManagementApi::baseUrl() const
{
    return QStringLiteral("%1://%2:%3/")
        .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"), d->host)
        .arg(d->port);
}

QStringList ManagementApi::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

} // namespace qv::standin
