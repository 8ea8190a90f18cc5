// The postal-code lookup end to end: the client's ConsultaCEP through the
// TsmPrincipal proxy, this server's ConsultarCEP, and the CEP service stand-in.
#include "server/appserver/tests/client_login.h"
#include "server/appserver/tests/support.h"

#include "core/cep/consultacep.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "platform/catalog/builtin.h"
#include "platform/remote/connection.h"
#include "server/cep-standin/cep_standin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

Config withCep(const QUrl& base)
{
    Config c = TestServer::defaultConfig();
    c.cepServiceUrl = base.toString();
    return c;
}

// The client side as the program installs it: each lookup a proxy of its own on
// the open connection.
struct CepClient {
    // The lookup installed below captures this object and uses its connection, so a CepClient must
    // stay where it was built for as long as the lookup is installed.
    qv::remote::TSQLConnection con;
    CepClient(TestServer& s, bool tcp)
    {
        con.HostName = QStringLiteral("127.0.0.1");
        con.CommunicationProtocol = tcp ? QStringLiteral("tcp/ip") : QStringLiteral("http");
        con.Port = QString::number(tcp ? s.server().tcpPort() : s.server().httpPort());
        con.DSAuthenticationUser = QStringLiteral("teste");
        con.DSAuthenticationPassword = QStringLiteral("segredo");
        con.CommunicationTimeout = 5000;
        con.Open();
        logIn(con.DBXConnection());
        // ConsultaCEP uses the lookup defined last. When a test builds a second client, the calls
        // that follow go through that client's connection and server.
        DefineConsultarCEP([this](const QString& cep, QString& resposta) {
            TsmPrincipalClient proxy(con.DBXConnection());
            return proxy.ConsultarCEP(cep, resposta);
        });
    }
    // The body runs before the members are destroyed, so the lookup is withdrawn while con still
    // exists.
    ~CepClient() { DefineConsultarCEP({}); }
};

class CepTest : public ::testing::TestWithParam<bool> { };

} // namespace

TEST_P(CepTest, AddressesAndUnknownOrBadCodesThroughTheServer)
{
    qv::standin::CepStandin service;
    ASSERT_GT(service.start(), 0);
    TestServer s(withCep(service.baseUrl()));
    CepClient client(s, GetParam());

    QString mensagem;
    const auto r = ConsultaCEP(QStringLiteral("01001-000"), mensagem);
    // Stops here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(r) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_EQ(r->CEP(), QStringLiteral("01001-000"));
    EXPECT_EQ(r->Logradouro(), QStringLiteral("Praça da Sé"));
    EXPECT_EQ(r->Bairro(), QStringLiteral("Sé"));
    EXPECT_EQ(r->Localidade(), QStringLiteral("São Paulo"));
    EXPECT_EQ(r->UF(), QStringLiteral("SP"));
    EXPECT_EQ(r->IBGE(), QStringLiteral("3550308"));
    EXPECT_FALSE(r->Erro());

    // Not found: an answer whose address is empty, marked as an error.
    const auto unknown = ConsultaCEP(QStringLiteral("99999999"), mensagem);
    // An unknown code still yields a result, unlike a refused code or a failed lookup, which yield
    // none and only set the message.
    ASSERT_TRUE(unknown) << mensagem.toStdString();
    EXPECT_TRUE(unknown->Erro());
    EXPECT_TRUE(unknown->Logradouro().isEmpty());
    EXPECT_TRUE(unknown->Localidade().isEmpty());

    // A code that is not eight digits is refused before the service is asked.
    const int asked = service.requestCount();
    EXPECT_FALSE(ConsultaCEP(QStringLiteral("1234"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("CEP inválido!"));
    EXPECT_EQ(service.requestCount(), asked);
}

TEST_P(CepTest, ServiceDownOrNotConfiguredIsAMessageAndTheServerGoesOn)
{
    QUrl dead;
    {
        qv::standin::CepStandin gone;
        ASSERT_GT(gone.start(), 0);
        dead = gone.baseUrl();
    }
    TestServer s(withCep(dead));
    CepClient client(s, GetParam());
    QString mensagem;
    EXPECT_FALSE(ConsultaCEP(QStringLiteral("01001000"), mensagem));
    // Only the opening sentence is compared; the rest of the message is left free.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível consultar o CEP."))) << mensagem.toStdString();
    // A Ping on the same connection shows that the failed lookup cost neither the session nor the
    // server.
    TsmPrincipalClient proxy(client.con.DBXConnection());
    EXPECT_EQ(proxy.Ping(), QStringLiteral("OK"));

    // The default configuration, without an address from withCep: the message must tell a missing
    // setting from a service that is down.
    TestServer unset;
    CepClient other(unset, GetParam());
    EXPECT_FALSE(ConsultaCEP(QStringLiteral("01001000"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("A consulta de CEP não está configurada no Servidor de Aplicação."));
}

TEST(CepConfig, ServiceAddressIsASettingAndMustBeHttp)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("s.ini"));
    {
        // The block closes the file, so its contents are written out before loadConfigFile reads
        // it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[cep]\nurl=http://127.0.0.1:1215/\n[datasnap]\nuser=u\npassword=p\n");
    }
    Config c;
    QStringList errors;
    EXPECT_TRUE(loadConfigFile(ini, &c, &errors)) << errors.join('|').toStdString();
    EXPECT_EQ(c.cepServiceUrl, QStringLiteral("http://127.0.0.1:1215/"));

    // One address for each way to fail: another scheme, no scheme, and no host.
    for (const char* bad : {"ftp://127.0.0.1/", "127.0.0.1:1215", "http://"})
        EXPECT_FALSE(cepServiceUrlValid(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(cepServiceUrlValid(QStringLiteral("https://viacep.example/")));
    Config wrong = TestServer::defaultConfig();
    wrong.cepServiceUrl = QStringLiteral("file:///etc/passwd");
    // Built directly and not through TestServer, so that the exception from start can be caught.
    // The constructor accepts the bad setting; start is what refuses it.
    AppServer server(wrong, qv::catalog::builtin());
    EXPECT_THROW(server.start(), std::runtime_error);
}

// The parameter picks the transport, false for HTTP and true for TCP/IP, and the name makes a
// failure readable, as in Transports/CepTest.<test>/Tcp.
INSTANTIATE_TEST_SUITE_P(Transports, CepTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Tcp" : "Http"; });
