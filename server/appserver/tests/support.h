#pragma once
// An in-process application server on ephemeral ports with an in-memory database,
// and a raw HTTP client that keeps the DataSnap session.

#include "platform/catalog/catalog.h"
#include "server/appserver/appserver.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace qv::appserver::testing {

// The server classes the tests call most.
inline const QString P = QStringLiteral("TsmPrincipal");
inline const QString C = QStringLiteral("TsmConsulta");

// The built-in catalog plus extra JSON texts (test-only tables and providers).
std::unique_ptr<qv::catalog::Catalog> makeCatalog(const QList<QByteArray>& extra = {});

struct Answer {
    int status = 0; // HTTP status; 0 when the connection failed
    QJsonObject body;
    std::string pragma;
    httplib::Error error = httplib::Error::Success;
    QJsonArray result() const { return body.value(QStringLiteral("result")).toArray(); }
    QString errorText() const { return body.value(QStringLiteral("error")).toString(); }
};

class TestServer {
public:
    explicit TestServer(Config config = defaultConfig(), const QList<QByteArray>& extraCatalog = {});
    ~TestServer();

    static Config defaultConfig(); // demo data, user "teste", password "segredo"

    AppServer& server() { return *server_; }
    Control& control() { return server_->control(); }

    // POST /datasnap/rest/<cls>/%22<method>%22 with {"_parameters": params}, sending
    // the kept session (or the credentials when there is none).
    Answer call(const QString& cls, const QString& method, const QJsonArray& params = {});
    Answer callAs(const std::string& user, const std::string& password, const QString& cls, const QString& method,
        const QJsonArray& params = {});

    // AutenticaUsuario on the kept session (the demo user of customer 1 by default):
    // the session then has a logged-in user. True when the login was accepted.
    bool logIn(const QString& login = QStringLiteral("demo"), const QString& password = QStringLiteral("demo123"),
        int customer = 1);

    QJsonObject getRecords(
        const QString& cls, const QString& provider, const QJsonArray& params, int packetRecords = -1);
    QJsonObject apply(const QString& cls, const QString& provider, const QJsonObject& delta, int maxErrors,
        const QJsonArray& params = {});

    std::string session; // the kept session id

private:
    std::unique_ptr<qv::catalog::Catalog> catalog_;
    std::unique_ptr<AppServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

QJsonObject param(const QString& name, const QString& type, const QJsonValue& value);
QJsonArray rows(const QJsonObject& packet);

} // namespace qv::appserver::testing
