/*
 * Builds the catalogs the tests run against and hosts an application server inside the test
 * process, reached over real HTTP on the loopback address. The TestServer constructor goes from
 * catalog to server to client, each step needing the one before. logIn, getRecords and apply go
 * through call to callAs, which sends the kept session id and replaces it with the one the server
 * answers, so consecutive calls share a session unless a test clears or changes it.
 */
#include "server/appserver/tests/support.h"

#include "platform/catalog/builtin.h"
#include "server/appserver/acesso.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qv::appserver::testing {

// Loading errors from the built-in files and the extra texts gather in one list, so a single
// CatalogError reports them together. Validation runs only if loading reported none.
std::unique_ptr<qv::catalog::Catalog> makeCatalog(const QList<QByteArray>& extra)
{
    auto c = std::make_unique<qv::catalog::Catalog>();
    QStringList errors;
    for (const QString& f : qv::catalog::builtinFiles())
        c->addFile(f, &errors);
    int n = 0;
    for (const QByteArray& json : extra) {
        c->addJson(json, QStringLiteral("test-%1.json").arg(++n), &errors);
        // A server class of a test's own is open to every logged-in user.
        for (const QJsonValue& p :
            QJsonDocument::fromJson(json).object().value(QStringLiteral("providers")).toArray()) {
            const QString cls = p.toObject().value(QStringLiteral("serverClass")).toString();
            const QString name = p.toObject().value(QStringLiteral("name")).toString();
            // A level that is already known is left alone. Text that does not parse yields an
            // empty provider list, so this loop then declares nothing.
            if (!nivelDeProvider(cls, name))
                declaraNivelDeClasse(cls, QStringLiteral("livre"));
        }
    }
    if (errors.isEmpty())
        errors = c->validate();
    if (!errors.isEmpty())
        throw qv::catalog::CatalogError(errors);
    return c;
}

Config TestServer::defaultConfig()
{
    Config c;
    // Port 0 lets the system choose a free port, so servers running at the same time do not
    // collide.
    c.httpPort = 0;
    c.tcpPort = 0;
    c.dbPath = QStringLiteral(":memory:");
    c.demo = true;
    c.dsUser = QStringLiteral("teste");
    c.dsPassword = QStringLiteral("segredo");
    c.serviceVersion = QStringLiteral("1.2.3.4");
    c.threads = 4;
    return c;
}

TestServer::TestServer(Config config, const QList<QByteArray>& extraCatalog) : catalog_(makeCatalog(extraCatalog))
{
    server_ = std::make_unique<AppServer>(std::move(config), *catalog_);
    // The client needs the port actually bound, which the configured 0 does not tell, so the
    // server starts before httpPort() is read.
    server_->start();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->httpPort());
    client_->set_read_timeout(60); // generous: large applies on a loaded machine
}

TestServer::~TestServer()
{
    // The client goes first, so its connection is gone before the server stops.
    client_.reset();
    server_->stop();
}

// An empty user leaves out the Authorization header, so the call then rests on the session alone.
// When both exist, both are sent.
Answer TestServer::callAs(const std::string& user, const std::string& password, const QString& cls,
    const QString& method, const QJsonArray& params)
{
    httplib::Headers headers;
    if (!session.empty())
        headers.emplace("Pragma", "dssession=" + session);
    if (!user.empty())
        headers.emplace(
            "Authorization", "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString());
    QJsonObject body;
    body.insert(QStringLiteral("_parameters"), params);
    const std::string path = "/datasnap/rest/" + cls.toStdString() + "/%22" + method.toStdString() + "%22";
    auto res = client_->Post(
        path.c_str(), headers, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    Answer a;
    // Without an HTTP answer the status stays 0 and the kept session is untouched, so the next
    // call continues with it.
    if (!res) {
        a.error = res.error();
        return a;
    }
    a.status = res->status;
    a.body = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
    a.pragma = res->get_header_value("Pragma");
    const auto pos = a.pragma.find("dssession=");
    if (pos != std::string::npos) {
        // The 10 skips "dssession=". From "dssession=AB12,dssessionexpires=5" this keeps "AB12";
        // with no comma, the whole rest is the id.
        std::string id = a.pragma.substr(pos + 10);
        id = id.substr(0, id.find(','));
        session = id;
    }
    return a;
}

Answer TestServer::call(const QString& cls, const QString& method, const QJsonArray& params)
{
    return callAs("teste", "segredo", cls, method, params);
}

// A failed call records a test failure and returns false, because the missing third result reads
// as false.
bool TestServer::logIn(const QString& login, const QString& password, int customer)
{
    const Answer a = call(QStringLiteral("TsmPrincipal"), QStringLiteral("AutenticaUsuario"),
        {login, password, 0, customer, "", false, false});
    EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
    return a.result().at(2).toBool();
}

// On failure the test carries on with an empty object, so rows() then gives an empty array.
QJsonObject TestServer::getRecords(
    const QString& cls, const QString& provider, const QJsonArray& params, int packetRecords)
{
    const Answer a = call(cls, QStringLiteral("AS_GetRecords"), {provider, params, packetRecords});
    EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
    return a.result().at(0).toObject();
}

QJsonObject TestServer::apply(
    const QString& cls, const QString& provider, const QJsonObject& delta, int maxErrors, const QJsonArray& params)
{
    const Answer a = call(cls, QStringLiteral("AS_ApplyUpdates"), {provider, delta, maxErrors, params});
    EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
    return a.result().at(0).toObject();
}

QJsonObject param(const QString& name, const QString& type, const QJsonValue& value)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("value"), value);
    return o;
}

QJsonArray rows(const QJsonObject& packet)
{
    return packet.value(QStringLiteral("rows")).toArray();
}

} // namespace qv::appserver::testing
