// Connection set-up, provisioning by CNPJ against the management API stand-in
// (HTTPS with the test authority), the last login and the token login.
#include "core/config/configuracao.h"
#include "core/config/validaclientecnpj.h"
#include "core/session/aplicacao.h"
#include "core/session/qvconnectionconfig.h"
#include "core/session/restconnection.h"
#include "core/session/sessao.h"
#include "core/session/transporte.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "server/management-standin/managementapi.h"
#include "server/tokenapi-standin/tokenapi.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::core;

namespace {

QString testCa(const QString& file)
{
    return QStringLiteral(QV_TEST_SOURCE_DIR "/server/testca/") + file;
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns nothing because ASSERT_TRUE needs a void function; a failed open leaves this helper but
// does not stop the calling test. The file is closed on return, so the code under test reads the
// whole text.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Gives each test its own folder, a management API that runs only after startApi, and a dialog
// hook that answers without a window. An empty dialogAnswer stands for a cancelled dialog.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session, terminate flag and URL settings outlive a test, so they are reset before each
        // one; a customer code above 0 left behind would make ConfiguraConexao return at once.
        Sessao.Reinicia();
        Aplicacao::ReiniciaTerminate();
        TQVConnectionConfig::GetInstance().SetURL(QString());
        TQVConnectionConfig::GetInstance().SetToken(QString());
        ASSERT_TRUE(dir.isValid());
        DefinePastaExecutavel(dir.path());
        CaBundleHttp() = testCa(QStringLiteral("ca.pem"));
        // Counts the calls, so a test can tell whether the CNPJ came from the dialog or from
        // CFG.CONFIG.
        DefineSolicitaCNPJ([this](QString& cnpj) {
            ++dialogs;
            cnpj = dialogAnswer;
            return !dialogAnswer.isEmpty();
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture and must be gone before the fixture is destroyed.
        DefineSolicitaCNPJ(nullptr);
        DefinePastaExecutavel(QString());
        DefineEnderecoAPIGerenciamento(QString());
        CaBundleHttp().clear();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void startApi()
    {
        ASSERT_GT(api.start(QStringLiteral("127.0.0.1"), 0, testCa(QStringLiteral("server.pem")),
                      testCa(QStringLiteral("server.key"))),
            0);
        // Taken after the start, and undone by TearDown.
        DefineEnderecoAPIGerenciamento(api.baseUrl());
        // Provisioning must pick 8081, the HTTP port, over 211. The false status and the empty
        // cNPJ are there to be overwritten by ValidarCliente.
        api.setCustomer(QStringLiteral("12345678000195"),
            QJsonObject{{"serHost", "srv.cliente"}, {"cliCodigo", 17}, {"serPorta", 211}, {"msgErro", ""},
                {"status", false}, {"cNPJ", ""}, {"serProtocolo", "http"}, {"serPortaHTTP", 8081}});
        // "TCP" is not "http", so this customer gets tcp/ip and port 212; the fields left out show
        // that the answer may lack them.
        api.setCustomer(QStringLiteral("11222333000181"),
            QJsonObject{{"serHost", "tcp.cliente"}, {"cliCodigo", 5}, {"serPorta", 212}, {"serProtocolo", "TCP"},
                {"serPortaHTTP", 8082}});
    }

    QTemporaryDir dir;
    qv::standin::ManagementApi api;
    QString dialogAnswer;
    int dialogs = 0;
    qv::ScopedMessageRecorder caixas;
};

} // namespace

// Runs one CONFIG.INI per row and checks whether the file is enough or the connection is
// provisioned. Rows with provisiona true expect customer 17's values from the API in place of the
// file's, as with "customer -1", where the host "srv" gives way to "srv.cliente".
TEST_F(ConfigTest, ConfigIniVariants)
{
    struct Caso {
        const char* nome;
        const char* ini;
        const char* host;
        const char* protocolo;
        const char* porta;
        int cliente;
        bool provisiona;
    };
    const Caso casos[] = {
        {"tcp without protocol", "[SERVIDOR]\r\nHOST=srv\r\nPORTA=211\r\n[CLIENTE]\r\nCODIGO=3\r\n", "srv", "tcp/ip",
            "211", 3, false},
        {"HTTP upper case is tcp",
            "[SERVIDOR]\nHOST=srv\nPROTOCOLO=HTTP\nPORTA=211\nPORTAHTTP=8080\n[CLIENTE]\nCODIGO=3\n", "srv", "tcp/ip",
            "211", 3, false},
        {"http", "[SERVIDOR]\nHOST=srv\nPROTOCOLO=http\nPORTA=211\nPORTAHTTP=8080\n[CLIENTE]\nCODIGO=3\n", "srv",
            "http", "8080", 3, false},
        {"http without PORTAHTTP", "[SERVIDOR]\nHOST=srv\nPROTOCOLO=http\nPORTA=211\n[CLIENTE]\nCODIGO=3\n",
            "srv.cliente", "http", "8081", 17, true},
        {"no host", "[SERVIDOR]\nPROTOCOLO=tcp/ip\nPORTA=211\n", "srv.cliente", "http", "8081", 17, true},
        {"customer 0", "[SERVIDOR]\nHOST=srv\nPROTOCOLO=tcp/ip\nPORTA=211\n", "srv", "tcp/ip", "211", 0, false},
        {"customer -1", "[SERVIDOR]\nHOST=srv\nPROTOCOLO=tcp/ip\nPORTA=211\n[CLIENTE]\nCODIGO=-1\n", "srv.cliente",
            "http", "8081", 17, true},
    };
    startApi();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this the first row's customer 3 would make every later row return before reading
        // its file.
        Sessao.CliCodigo = 0;
        // A file kept from a provisioned row would supply the CNPJ, and the dialog count of the
        // next such row would be 0 instead of 1.
        QFile::remove(path("CFG.CONFIG"));
        write(path("CONFIG.INI"), c.ini);
        dialogAnswer = QStringLiteral("12345678000195");
        dialogs = 0;
        // A fresh object per row, so no value of the row before can pass for a result.
        ParametrosConexao p;
        ConfiguraConexao(p);
        EXPECT_EQ(p.HostName, QLatin1String(c.host));
        EXPECT_EQ(p.CommunicationProtocol, QLatin1String(c.protocolo));
        EXPECT_EQ(p.Port, QLatin1String(c.porta));
        EXPECT_EQ(Sessao.CliCodigo, c.cliente);
        EXPECT_EQ(dialogs, c.provisiona ? 1 : 0);
        EXPECT_EQ(QFile::exists(path("CFG.CONFIG")), c.provisiona);
    }
}

// Checks the one case that changes CONFIG.INI, an empty PROTOCOLO. The two new keys go to the end
// of their section, before the blank line, while the comment and the CRLF line ends stay.
TEST_F(ConfigTest, EmptyProtocolIsWrittenBack)
{
    write(path("CONFIG.INI"), "; servidor\r\n[SERVIDOR]\r\nHOST=srv\r\nPORTA=211\r\n\r\n[CLIENTE]\r\nCODIGO=3\r\n");
    ParametrosConexao p;
    ConfiguraConexao(p);
    EXPECT_EQ(readAll(path("CONFIG.INI")),
        QByteArray("; servidor\r\n[SERVIDOR]\r\nHOST=srv\r\nPORTA=211\r\nPROTOCOLO=tcp/ip\r\nPORTAHTTP=1211\r\n\r\n"
                   "[CLIENTE]\r\nCODIGO=3\r\n"));
    // The file has no URLAPI, so the default address applies.
    EXPECT_EQ(TQVConnectionConfig::GetInstance().URL(), QStringLiteral("http://localhost"));

    write(path("CONFIG.INI"), "[SERVIDOR]\nHOST=srv\nPORTA=abc\nURLAPI=http://api.local:9000\n");
    // The first part set customer 3, which would stop the second connect from reading the new
    // file.
    Sessao.CliCodigo = 0;
    ConfiguraConexao(p);
    // "abc" counts as 0 for the sum, 0 + 1000, yet the connection below still receives the text of
    // PORTA unchanged.
    EXPECT_TRUE(readAll(path("CONFIG.INI")).contains("PORTAHTTP=1000"));
    EXPECT_EQ(p.Port, QStringLiteral("abc"));
    EXPECT_EQ(TQVConnectionConfig::GetInstance().URL(), QStringLiteral("http://api.local:9000"));
}

// Three connects with a changed file each time: code 0 lets the second read again, and the 9 found
// there makes the third ignore "tres" and customer 4.
TEST_F(ConfigTest, SettingsAreReadOnlyWhileCustomerCodeIsNotPositive)
{
    write(path("CONFIG.INI"), "[SERVIDOR]\nHOST=um\nPROTOCOLO=tcp/ip\nPORTA=1\n[CLIENTE]\nCODIGO=0\n");
    ParametrosConexao p;
    ConfiguraConexao(p);
    write(path("CONFIG.INI"), "[SERVIDOR]\nHOST=dois\nPROTOCOLO=tcp/ip\nPORTA=2\n[CLIENTE]\nCODIGO=9\n");
    ConfiguraConexao(p); // customer 0: read again
    EXPECT_EQ(p.HostName, QStringLiteral("dois"));
    EXPECT_EQ(Sessao.CliCodigo, 9);
    write(path("CONFIG.INI"), "[SERVIDOR]\nHOST=tres\nPROTOCOLO=tcp/ip\nPORTA=3\n[CLIENTE]\nCODIGO=4\n");
    ConfiguraConexao(p); // customer above 0: the first connect's parameters stay
    EXPECT_EQ(p.HostName, QStringLiteral("dois"));
    EXPECT_EQ(Sessao.CliCodigo, 9);
}

// dialogAnswer stays empty, so a call to the dialog would end in a cancel; the CNPJ can only come
// from the saved file.
TEST_F(ConfigTest, ProvisionsFromKeptCnpjWithoutDialog)
{
    startApi();
    TParametroConexao antigo;
    antigo.SetCNPJ(QStringLiteral("11222333000181"));
    antigo.SaveToFile(path("CFG.CONFIG"));
    ParametrosConexao p;
    ConfiguraConexao(p);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(p.HostName, QStringLiteral("tcp.cliente"));
    EXPECT_EQ(p.CommunicationProtocol, QStringLiteral("tcp/ip"));
    EXPECT_EQ(p.Port, QStringLiteral("212"));
    EXPECT_EQ(Sessao.CliCodigo, 5);
    // There is no CONFIG.INI here, and provisioning does not touch the URL that SetUp emptied.
    EXPECT_TRUE(TQVConnectionConfig::GetInstance().URL().isEmpty());
    // Exactly one request, made with the kept CNPJ.
    EXPECT_EQ(api.requests(), QStringList{QStringLiteral("11222333000181")});
    // The answer replaced CFG.CONFIG with its CNPJ and status set.
    const auto kept = TParametroConexao::LoadFromFile(path("CFG.CONFIG"));
    EXPECT_EQ(kept->CNPJ(), QStringLiteral("11222333000181"));
    EXPECT_TRUE(kept->Status());
    EXPECT_EQ(kept->SerHost(), QStringLiteral("tcp.cliente"));
}

// Customer 17 answers with status false. With HTTP 200 that does not count as a refusal, and the
// saved file holds true because ValidarCliente sets it.
TEST_F(ConfigTest, StatusFalseAnswerIsAccepted)
{
    startApi();
    dialogAnswer = QStringLiteral("12345678000195");
    ParametrosConexao p;
    ConfiguraConexao(p);
    EXPECT_EQ(Sessao.CliCodigo, 17);
    EXPECT_TRUE(TParametroConexao::LoadFromFile(path("CFG.CONFIG"))->Status());
}

// Whether loading throws or yields no CNPJ, the dialog has to be asked once and provisioning goes
// on.
TEST_F(ConfigTest, InvalidCfgConfigAsksTheDialog)
{
    startApi();
    write(path("CFG.CONFIG"), "{not json");
    dialogAnswer = QStringLiteral("12345678000195");
    ParametrosConexao p;
    ConfiguraConexao(p);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(p.HostName, QStringLiteral("srv.cliente"));
}

// The hook returns false, so the message and the request to end must come before any call to the
// API.
TEST_F(ConfigTest, CancelledDialogEndsTheProgramWithoutRequest)
{
    startApi();
    dialogAnswer.clear();
    ParametrosConexao p;
    ConfiguraConexao(p);
    EXPECT_TRUE(Aplicacao::Terminated());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Dados do Cliente informado incorretamente"));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_TRUE(api.requests().isEmpty());
}

// The kept CNPJ is not among the customers set up, so the answer is not HTTP 200 and its body
// arrives word for word as the exception's text.
TEST_F(ConfigTest, RefusedAnswerRaisesItsJsonAndKeepsCfg)
{
    startApi();
    TParametroConexao antigo;
    antigo.SetCNPJ(QStringLiteral("99999999000199"));
    antigo.SaveToFile(path("CFG.CONFIG"));
    const QByteArray before = readAll(path("CFG.CONFIG"));
    ParametrosConexao p;
    try {
        ConfiguraConexao(p);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()), QStringLiteral(R"({"msgErro":"Cliente não encontrado","status":false})"));
    }
    // The save comes after the check of the answer, so the old file must be the same byte for
    // byte.
    EXPECT_EQ(readAll(path("CFG.CONFIG")), before);
    EXPECT_EQ(Sessao.CliCodigo, 0);
}

// The API is running, so the empty request list proves that the missing address stopped the call,
// not an unreachable server.
TEST_F(ConfigTest, WithoutTheApiSettingNoRequestIsMadeAndTheSettingIsNamed)
{
    startApi();
    DefineEnderecoAPIGerenciamento(QString());
    // Kept to be put back at the end: the environment belongs to the whole process and not to this
    // fixture.
    const QByteArray antes = qgetenv("QUILVANE_API_GERENCIAMENTO");
    qunsetenv("QUILVANE_API_GERENCIAMENTO");
    dialogAnswer = QStringLiteral("12345678000195");
    ParametrosConexao p;
    try {
        ConfiguraConexao(p);
        // Not FAIL(), which would return at once and skip putting the variable back.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
            QStringLiteral("O endereço da API de gerenciamento não está configurado. "
                           "Defina a variável de ambiente QUILVANE_API_GERENCIAMENTO."));
    }
    // A null array means that the variable was not set before, and then it stays unset.
    if (!antes.isNull())
        qputenv("QUILVANE_API_GERENCIAMENTO", antes);
    EXPECT_TRUE(api.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(path("CFG.CONFIG")));
}

// Covers two failures before any HTTP answer: first a CA bundle path with no file behind it, then
// a stopped server with the right bundle. The first failure saves nothing and leaves the customer
// code at 0, so the second call runs the whole way again.
TEST_F(ConfigTest, UntrustedPeerAndUnreachableApiRaiseConnectionErrors)
{
    startApi();
    CaBundleHttp() = testCa(QStringLiteral("server.pem")) + QStringLiteral(".missing");
    dialogAnswer = QStringLiteral("12345678000195");
    ParametrosConexao p;
    EXPECT_THROW(ConfiguraConexao(p), std::runtime_error);
    api.stop();
    CaBundleHttp() = testCa(QStringLiteral("ca.pem"));
    try {
        ConfiguraConexao(p);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // Compared in upper case, so the letter case of the system's message does not matter.
        EXPECT_TRUE(QString::fromUtf8(e.what()).toUpper().contains(QStringLiteral("CONNECTION REFUSED"))) << e.what();
    }
}

// Uses the real dialog without showing it, calling the click methods directly; the fixture's hook
// plays no part. An exception from the lookup would reach the test, since Protegido wraps only the
// button's signal.
TEST_F(ConfigTest, DialogConfirmWritesCfgAndSairEnds)
{
    startApi();
    TfrmValidaClienteCNPJ dlg;
    EXPECT_EQ(dlg.size(), QSize(503, 283));
    dlg.edtCNPJCPF->setText(QStringLiteral("12345678000195"));
    dlg.btnConfirmarClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(TParametroConexao::LoadFromFile(path("CFG.CONFIG"))->CNPJ(), QStringLiteral("12345678000195"));

    TfrmValidaClienteCNPJ sair;
    sair.btnSairClick();
    EXPECT_EQ(sair.result(), QDialog::Rejected);
    EXPECT_TRUE(Aplicacao::Terminated());
}

// Logs in twice against the token API: the first request has no authorization, the second carries
// the first token, and its answer replaces that token.
TEST_F(ConfigTest, TokenLoginKeepsTokenAndSendsBearerNextTime)
{
    qv::standin::TokenApi token;
    ASSERT_GT(token.start(), 0);
    TQVConnectionConfig::GetInstance().SetURL(token.baseUrl());
    LoginTokenAPI(QStringLiteral("Ana"), QStringLiteral("Senha123"), 2, 17);
    const QString first = TQVConnectionConfig::GetInstance().Token();
    EXPECT_FALSE(first.isEmpty());
    LoginTokenAPI(QStringLiteral("Ana"), QStringLiteral("Senha123"), 2, 17);
    const auto reqs = token.requests();
    ASSERT_EQ(reqs.size(), 2);
    // The two numbers travel as JSON strings, and the order of the keys is part of the check.
    EXPECT_EQ(
        reqs[0].body, QByteArray(R"({"jwtusername":"Ana","jwtpassword":"Senha123","NUCCODIGO":"2","CLICODIGO":"17"})"));
    EXPECT_TRUE(reqs[0].authorization.isEmpty());
    EXPECT_EQ(reqs[1].authorization, "Bearer " + first.toUtf8());
    EXPECT_NE(TQVConnectionConfig::GetInstance().Token(), first);

    // Failures keep the token: a refusal, and no API at all.
    const QString kept = TQVConnectionConfig::GetInstance().Token();
    // Three failures follow: a refusal, a stopped server and an empty URL. None may throw or clear
    // the token, as each call is followed by further steps and the last check expects the kept
    // one.
    token.setRefuseLogins(true);
    LoginTokenAPI(QStringLiteral("Ana"), QStringLiteral("x"), 2, 17);
    EXPECT_EQ(TQVConnectionConfig::GetInstance().Token(), kept);
    token.stop();
    LoginTokenAPI(QStringLiteral("Ana"), QStringLiteral("x"), 2, 17);
    TQVConnectionConfig::GetInstance().SetURL(QString());
    LoginTokenAPI(QStringLiteral("Ana"), QStringLiteral("x"), 2, 17);
    EXPECT_EQ(TQVConnectionConfig::GetInstance().Token(), kept);
}
