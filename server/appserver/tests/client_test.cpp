// The client's own connection, proxies and client datasets against this server,
// over HTTP and TCP/IP: the two sides of docs/protocol.md agree.
#include "server/appserver/tests/client_login.h"
#include "server/appserver/tests/support.h"

#include "core/remote/proxies/TsmPrincipalClient.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"
#include "platform/remote/errors.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// Opens con to the test server over the chosen transport, without logging a user in. The settings
// are complete before Open uses them. The same object may be passed again after a Close, as the
// lost-session test does.
void connect(qv::remote::TSQLConnection& con, TestServer& s, bool tcp)
{
    con.HostName = QStringLiteral("127.0.0.1");
    con.CommunicationProtocol = tcp ? QStringLiteral("tcp/ip") : QStringLiteral("http");
    con.Port = QString::number(tcp ? s.server().tcpPort() : s.server().httpPort());
    con.DSAuthenticationUser = QStringLiteral("teste");
    con.DSAuthenticationPassword = QStringLiteral("segredo");
    con.CommunicationTimeout = 5000;
    con.Open();
}

// A client dataset as the catalog describes it.
void define(TClientDataSet& ds, const QString& module, const QString& name)
{
    // The definition comes from the same catalog the program uses, so a dataset here has the
    // fields, parameters and provider name of the real one.
    const qv::catalog::DataSetDef* def = qv::catalog::builtin().dataSet(module, name);
    // A fatal assertion returns from the function it stands in, which is why define must return
    // void. It ends only define, not the calling test.
    ASSERT_TRUE(def);
    for (const qv::data::TFieldDef& f : qv::catalog::fieldDefs(*def))
        ds.FieldDefs().Add(f);
    // The parameters must exist before a test sets their values with ParamByName, so define comes
    // first and Open last.
    for (const qv::catalog::ParamDef& p : def->params)
        ds.Params().CreateParam(p.type, p.name);
    ds.SetProviderName(def->provider);
}

class ClientTest : public ::testing::TestWithParam<bool> { };

} // namespace

TEST_P(ClientTest, LoginAndDatasetsThroughTheClientStack)
{
    const bool tcp = GetParam();
    TestServer s;
    qv::remote::TSQLConnection con;
    connect(con, s, tcp);
    ASSERT_TRUE(con.Connected());

    {
        TsmPrincipalClient proxy(con.DBXConnection());
        QString retorno;
        // Both flags start at the opposite of what is expected, so the checks pass only if the
        // call really wrote them back.
        bool bloqueado = true, autentica = false;
        const QJsonValue user = proxy.AutenticaUsuario(
            QStringLiteral("demo"), QStringLiteral("demo123"), 0, 1, retorno, bloqueado, autentica);
        EXPECT_TRUE(autentica);
        EXPECT_FALSE(bloqueado);
        // Code 1 is the user whose nuclei are asked for below through USUCODIGO.
        EXPECT_EQ(user.toObject().value(QStringLiteral("codigo")).toInt(), 1);
        QString versao;
        EXPECT_TRUE(proxy.VersaoServico(versao));
        EXPECT_EQ(versao, QStringLiteral("1.2.3.4"));
        EXPECT_TRUE(proxy.AcertaDataHora().isValid());
        EXPECT_THROW(proxy.GerarLogTitulo(1, QStringLiteral("Log"), QString()), qv::data::EDatabaseError);
    }

    // A dataset reaches the server through a chain: the dataset points to the broker, the broker
    // to the provider connection, and that to con. The links are plain pointers, so each object is
    // declared before the one that uses it and is destroyed after it.
    qv::remote::TDSProviderConnection dsc;
    dsc.ServerClassName = QStringLiteral("TsmPrincipal");
    dsc.SQLConnection = &con;
    qv::remote::TConnectionBroker broker;
    broker.Connection = &dsc;

    TClientDataSet nucleos;
    define(nucleos, QStringLiteral("TdmArqMain"), QStringLiteral("cdsUsuNucleo"));
    nucleos.SetRemoteServer(&broker);
    // Both parameters are set before Open, which fetches the rows they select.
    nucleos.Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(1);
    nucleos.Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(1);
    nucleos.Open();
    ASSERT_EQ(nucleos.RecordCount(), 1);
    EXPECT_EQ(nucleos.FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString(),
        QStringLiteral("Núcleo Centro - Demonstração"));
    // The detail rows arrive inside the master's row, so the nested dataset is read without an
    // Open of its own.
    TClientDataSet* postos = nucleos.FieldByName(QStringLiteral("sdsUsuPAtendimento"))->NestedDataSet();
    ASSERT_TRUE(postos);
    EXPECT_EQ(postos->RecordCount(), 1);
    EXPECT_EQ(postos->FieldByName(QStringLiteral("PATNOME"))->AsString(), QStringLiteral("Recepção Principal"));

    // Report templates: a new row gets its key from the server.
    qv::remote::TDSProviderConnection dscConsulta;
    // The report provider belongs to another server class and needs its own provider connection.
    // It shares con, so the login made above holds for it too.
    dscConsulta.ServerClassName = QStringLiteral("TsmConsulta");
    dscConsulta.SQLConnection = &con;
    qv::remote::TConnectionBroker cbConsulta;
    cbConsulta.Connection = &dscConsulta;
    TClientDataSet rel;
    define(rel, QStringLiteral("TdmArqMain"), QStringLiteral("cdsRelatorio"));
    rel.SetRemoteServer(&cbConsulta);
    rel.Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1);
    rel.Params().ParamByName(QStringLiteral("RELNOME")).SetAsString(QStringLiteral("ASO.fr3"));
    rel.Open();
    // Starting from no matching row makes the single row found after the reopening the one added
    // here.
    EXPECT_EQ(rel.RecordCount(), 0);
    rel.Append();
    // A key of 0 asks the server to number the row. After ApplyUpdates the dataset holds the
    // number given, which is read below.
    rel.FieldByName(QStringLiteral("RELCODIGO"))->SetAsInteger(0);
    rel.FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(1);
    rel.FieldByName(QStringLiteral("RELNOME"))->SetAsString(QStringLiteral("ASO.fr3"));
    rel.FieldByName(QStringLiteral("RELRELATORIO"))->SetAsBytes(QByteArray("<report/>"));
    rel.Post();
    // The result is the number of refused rows: 0 here, and 1 for the duplicate key further down.
    EXPECT_EQ(rel.ApplyUpdates(0), 0);
    // The next key after the demo's rows (the shipped templates).
    const int key = rel.FieldByName(QStringLiteral("RELCODIGO"))->AsInteger();
    {
        // The lock lives in this block only, so the mutex is free again before the dataset next
        // calls the server.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        EXPECT_EQ(key, s.server().db().scalar(QStringLiteral("SELECT MAX(RELCODIGO) FROM RELATORIO")).toInt());
    }
    EXPECT_GT(key, 0);
    // Closing and opening again fetches the row from the server, so the bytes compared are the
    // stored ones and not those left in the dataset.
    rel.Close();
    rel.Open();
    ASSERT_EQ(rel.RecordCount(), 1);
    EXPECT_EQ(rel.FieldByName(QStringLiteral("RELRELATORIO"))->AsBytes(), QByteArray("<report/>"));

    // A duplicate key comes back as a refused row with the key-violation text.
    QString refused;
    // A refused row is reported through this handler and not by an exception, so the message is
    // kept for the check after ApplyUpdates.
    rel.OnReconcileError = [&](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                               qv::data::ReconcileAction&) { refused = e.Message(); };
    rel.Append();
    // A key other than 0 is taken as given, and this one was stored a moment ago.
    rel.FieldByName(QStringLiteral("RELCODIGO"))->SetAsInteger(key);
    rel.FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(1);
    rel.FieldByName(QStringLiteral("RELNOME"))->SetAsString(QStringLiteral("Outro.fr3"));
    rel.Post();
    EXPECT_EQ(rel.ApplyUpdates(0), 1);
    EXPECT_TRUE(refused.contains(QStringLiteral("KEY VIOLATION"))) << refused.toStdString();
}

// What the client's dataset holds is what the server stores: a text cut to its
// field's size by the client is taken whole; a key of another customer's row is
// refused naming the field, over either transport.
TEST_P(ClientTest, WhatTheDatasetHoldsIsStoredAndAnotherCustomersKeyIsRefused)
{
    const bool tcp = GetParam();
    TestServer s;
    {
        // Customer 2 gets a real nucleus, so the refusal at the end is about whose row it is and
        // not about a missing one.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        s.server().db().exec(QStringLiteral("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro')"));
        s.server().db().exec(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO) VALUES (2, 2)"));
    }
    qv::remote::TSQLConnection con;
    connect(con, s, tcp);
    {
        TsmPrincipalClient proxy(con.DBXConnection());
        QString retorno;
        bool bloqueado = true, autentica = false;
        proxy.AutenticaUsuario(QStringLiteral("demo"), QStringLiteral("demo123"), 0, 1, retorno, bloqueado, autentica);
        ASSERT_TRUE(autentica);
    }
    qv::remote::TDSProviderConnection dsc;
    dsc.ServerClassName = QStringLiteral("TsmConsulta");
    dsc.SQLConnection = &con;
    qv::remote::TConnectionBroker broker;
    broker.Connection = &dsc;
    TClientDataSet rel;
    define(rel, QStringLiteral("TdmArqMain"), QStringLiteral("cdsRelatorio"));
    rel.SetRemoteServer(&broker);
    rel.Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1);
    rel.Params().ParamByName(QStringLiteral("RELNOME")).SetAsString(QStringLiteral("Longo"));
    rel.Open();
    // The limit is read from the field itself, so the test follows the catalog if the size
    // changes.
    const int size = rel.FieldByName(QStringLiteral("RELNOME"))->Size();
    ASSERT_GT(size, 0);
    QString refused;
    rel.OnReconcileError = [&](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                               qv::data::ReconcileAction&) { refused = e.Message(); };
    rel.Append();
    rel.FieldByName(QStringLiteral("RELCODIGO"))->SetAsInteger(0);
    rel.FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(1);
    // The text is always longer than the field: with a size of 50 it would have 5 + 100 = 105
    // characters, of which 50 are held. The repeated letter takes two bytes in UTF-8, so those 50
    // characters are 95 bytes, and a limit counted in bytes would show up as a difference.
    rel.FieldByName(QStringLiteral("RELNOME"))->SetAsString(QStringLiteral("Longo") + QString(size * 2, QChar(0x00E7)));
    rel.Post();
    // Read after Post and before ApplyUpdates, so this is the client's own cut, which the stored
    // value is then compared with.
    const QString held = rel.FieldByName(QStringLiteral("RELNOME"))->AsString();
    EXPECT_EQ(held.size(), size);
    EXPECT_EQ(rel.ApplyUpdates(0), 0) << refused.toStdString();
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        EXPECT_EQ(
            s.server().db().scalar(QStringLiteral("SELECT RELNOME FROM RELATORIO WHERE RELNOME LIKE 'Longo%'")), held);
    }
    rel.Append();
    rel.FieldByName(QStringLiteral("RELCODIGO"))->SetAsInteger(0);
    // Apart from its shorter name, the row differs from the accepted one only in this key, so the
    // key is what gets it refused.
    rel.FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(2);
    rel.FieldByName(QStringLiteral("RELNOME"))->SetAsString(QStringLiteral("Do outro.fr3"));
    rel.Post();
    EXPECT_EQ(rel.ApplyUpdates(0), 1);
    EXPECT_TRUE(refused.contains(QStringLiteral("Campo NUCCODIGO"))) << refused.toStdString();
}

TEST_P(ClientTest, LostSessionsAndConnectionsCarryTheTextsTheClientRecognises)
{
    const bool tcp = GetParam();
    TestServer s;
    qv::remote::TSQLConnection con;
    connect(con, s, tcp);
    TsmPrincipalClient proxy(con.DBXConnection());
    // The connection alone is enough for a Ping; no user is logged in during this test.
    EXPECT_FALSE(proxy.Ping().isEmpty());

    // Ages the sessions at once, in place of waiting for one to expire.
    s.server().ageSessions(100000);
    try {
        proxy.Ping();
        // Reached only if Ping returned normally. ADD_FAILURE records the failure and lets the
        // test go on to the lost connection.
        ADD_FAILURE() << "no error";
    } catch (const qv::data::EDatabaseError& e) {
        EXPECT_TRUE(e.Message().toUpper().contains(QStringLiteral("500 SESSION EXPIRED"))) << e.Message().toStdString();
    }

    // The expired session is of no more use, so the connection is closed and opened anew. A new
    // proxy is then made on the connection that con holds after reopening.
    con.Close();
    connect(con, s, tcp);
    TsmPrincipalClient again(con.DBXConnection());
    // libcurl repeats a request once on a fresh connection when a reused one dies
    // without an answer; two faulted requests reach the caller.
    s.control().setFault(Fault::Reset, tcp ? 1 : 2);
    try {
        again.Ping();
        ADD_FAILURE() << "no error";
    } catch (const qv::data::EDatabaseError& e) {
        const QString m = e.Message().toUpper();
        // The loss can be noticed at different moments and by either transport, so one of the
        // three texts is enough. Both sides are in upper case, which leaves letter case out of the
        // comparison.
        EXPECT_TRUE(m.contains(QStringLiteral("CONNECTION RESET BY PEER"))
            || m.contains(QStringLiteral("ERROR RECEIVING DATA"))
            || m.contains(QStringLiteral("CONNECTION CLOSED GRACEFULLY")))
            << e.Message().toStdString();
    }
}

TEST_P(ClientTest, CallsOnAReusedConnectionAreNotHeldBackByTheNetwork)
{
    // Each message leaves in one piece with TCP_NODELAY on both sides, so no call
    // waits for a delayed acknowledgement (tens of milliseconds a call).
    const bool tcp = GetParam();
    TestServer s;
    qv::remote::TSQLConnection con;
    connect(con, s, tcp);
    TsmPrincipalClient proxy(con.DBXConnection());
    // The first call is made before the clock starts, so the cost of setting up the connection is
    // not measured.
    ASSERT_FALSE(proxy.Ping().isEmpty());
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(proxy.Ping().isEmpty());
    // The limit allows 15 ms a call on average. A wait of 40 ms on each of the 100 calls would
    // take 4000 ms and fail, while a single slow call is tolerated.
    EXPECT_LT(t.elapsed(), 1500);
}

TEST_P(ClientTest, ASessionEndedByTheUsersCapTellsTheClientWhy)
{
    const bool tcp = GetParam();
    Config c = TestServer::defaultConfig();
    // With a cap of one, the second login of the same user is already over the limit.
    c.maxSessionsPerUser = 1;
    TestServer s(c);
    qv::remote::TSQLConnection primeira, segunda;
    connect(primeira, s, tcp);
    // Both connections are open before either logs in, and the first login still succeeds: it is
    // the second login that ends the first session.
    connect(segunda, s, tcp);
    ASSERT_TRUE(logIn(primeira.DBXConnection()));
    ASSERT_TRUE(logIn(segunda.DBXConnection())); // the same user elsewhere: the first session ends
    try {
        // Called on the connection itself and not through a proxy; the error is caught as
        // EServerError because its category is checked too.
        primeira.DBXConnection()->Call(QStringLiteral("TsmPrincipal"), QStringLiteral("Ping"), {});
        FAIL() << "the ended session answered";
    } catch (const qv::remote::EServerError& e) {
        EXPECT_EQ(e.category(), qv::sys::ErrorCategory::SessionExpired);
        // The fixed text stays at the front, where the client recognises it, and the reason comes
        // with it in the same message. SessionEndedReason gets that reason back out.
        EXPECT_TRUE(e.Message().startsWith(QLatin1String(qv::remote::kSessionExpired)));
        const QString motivo = qv::remote::SessionEndedReason(e.Message());
        EXPECT_TRUE(motivo.contains(QStringLiteral("limite de 1 sessões abertas ao mesmo tempo por usuário")))
            << motivo.toStdString();
    }
    // The client has dropped the id of the ended session.
    EXPECT_TRUE(primeira.DBXConnection()->SessionId().isEmpty());
    // A session merely unknown carries no reason.
    EXPECT_TRUE(qv::remote::SessionEndedReason(QString::fromLatin1(qv::remote::kSessionExpired)).isEmpty());
    // The newer session still answers, so the cap ended the older one and spared the login that
    // exceeded it.
    EXPECT_FALSE(segunda.DBXConnection()->Call(QStringLiteral("TsmPrincipal"), QStringLiteral("Ping"), {}).isEmpty());
}

// Runs each ClientTest once over HTTP (false) and once over TCP/IP (true), with the transport as
// the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Transports, ClientTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Tcp" : "Http"; });
