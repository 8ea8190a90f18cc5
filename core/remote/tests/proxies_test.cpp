// The server-method proxies: parameters by declared type, var parameters, JSON
// results and their lifetime, streams and objects and who frees them, failures;
// against a fake server and against the stand-in application server.
#include "fakeserver.h"
#include "platform/sys/clock.h"

#include "core/remote/proxies.h"
#include "platform/catalog/builtin.h"
#include "platform/remote/connection.h"
#include "platform/remote/errors.h"
#include "server/appserver/appserver.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonObject>
#include <QPointer>

using namespace qv::remote;
using namespace qv::remote::testing;
using Protocol = FakeServer::Protocol;

namespace {

class TAcaoCRM : public QObject {
    Q_OBJECT
    Q_PROPERTY(int AcaCodigo MEMBER AcaCodigo)
    Q_PROPERTY(QString AcaDescricao MEMBER AcaDescricao)
public:
    int AcaCodigo = 0;
    QString AcaDescricao;
};

// Each test runs once per protocol with its own fake server and an open connection. A test scripts
// the server by assigning answer, calls a proxy, then checks both what came back and what
// lastCall() recorded.
class ProxyTest : public ::testing::TestWithParam<Protocol> {
protected:
    void SetUp() override
    {
        // The server comes first because the connection's port and protocol name are read from it.
        server = std::make_unique<FakeServer>(GetParam());
        // The handler goes through handle() instead of holding answer itself, so a test can set or
        // replace answer after the connection is already open.
        server->handler = [this](const FakeCall& c) { return handle(c); };
        con.HostName = "127.0.0.1";
        con.Port = QString::number(server->port());
        con.CommunicationProtocol = server->protocolName();
        con.CommunicationTimeout = 3000;
        con.Open();
    }
    // Returns a copy of the newest recorded call. At least one call must have reached the server,
    // since back() needs a non-empty list.
    FakeCall lastCall() const { return server->calls().back(); }

    std::function<QJsonArray(const FakeCall&)> answer;
    QJsonArray handle(const FakeCall& c)
    {
        // An unset answer yields an empty array, so calls made before a test scripts anything
        // still get a reply.
        if (answer)
            return answer(c);
        return {};
    }
    // Declared before con: members are destroyed in reverse order, so the connection goes away
    // while its server still exists.
    std::unique_ptr<FakeServer> server;
    TSQLConnection con;
};

// Turns an expected failure into text that can be compared. Other exception types pass through and
// fail the test, and the marker returned on success cannot be mistaken for a server message.
QString failureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const qv::data::EDatabaseError& e) {
        return e.Message();
    }
    return "<no error>";
}

} // namespace

TEST_P(ProxyTest, VarParametersAreSentAndReadBackInOrder)
{
    // A reply lists the var parameters in declaration order and the function result last: {"Posto
    // sem atendimento", false} puts the text into retorno and returns false.
    answer = [](const FakeCall& c) -> QJsonArray {
        if (c.method == "RealizaAtendimentoNucleo")
            return {"Posto sem atendimento", false};
        if (c.method == "UsuarioExiste")
            return {"Usuário já cadastrado", true};
        if (c.method == "MovimentoFinanceiro")
            return {"baixado", true};
        // Six values for RiscoAusente: 41 and 42 go to ris and agt, the next three to cod, desc
        // and ret, and the final true is the result. The input parameter, 1, is not echoed.
        if (c.method == "RiscoAusente")
            return {41, 42, "09.01.001", "Ausência de risco", "", true};
        return {};
    };
    TsmPrincipalClient p(con.DBXConnection());
    QString retorno;
    EXPECT_FALSE(p.RealizaAtendimentoNucleo(3, 7, retorno));
    EXPECT_EQ(retorno, "Posto sem atendimento");
    EXPECT_EQ(lastCall().serverClass, "TsmPrincipal");
    // The recorded call keeps what was sent, not what came back. retorno was a null QString at
    // that moment and has to arrive as "", not as JSON null; the condition picks "" because
    // retorno has been filled by now.
    EXPECT_EQ(lastCall().params, (QJsonArray{3, 7, "Posto sem atendimento" == retorno ? "" : "?"}));

    QString r2; // sent empty, comes back written also when the result is true
    EXPECT_TRUE(p.UsuarioExiste("12345678909", "CPF", 1, r2));
    EXPECT_EQ(r2, "Usuário já cadastrado");

    QString r3 = "antes";
    const QDateTime credito(QDate(2024, 3, 1), QTime(10, 0, 5));
    EXPECT_TRUE(p.MovimentoFinanceiro(r3, 1, 2, 3, 4, 5, "ASS", "obs", 150.25, credito, QDateTime(), true));
    EXPECT_EQ(r3, "baixado");
    const QJsonArray sent = lastCall().params;
    // All twelve parameters travel, the var one included, although the reply holds just two
    // values.
    ASSERT_EQ(sent.size(), 12);
    EXPECT_EQ(sent[0].toString(), "antes"); // pRetorno first
    EXPECT_EQ(sent[8].toDouble(), 150.25);
    // A date-time goes as ISO text with three millisecond digits and no zone, even when the
    // milliseconds are zero.
    EXPECT_EQ(sent[9].toString(), "2024-03-01T10:00:05.000");
    // An invalid QDateTime stands for "no date" and goes as null.
    EXPECT_TRUE(sent[10].isNull());
    EXPECT_TRUE(sent[11].toBool());

    TsmAnaliseRiscoClient ar(con.DBXConnection());
    int ris = 0, agt = 0;
    QString cod, desc, ret;
    EXPECT_TRUE(ar.RiscoAusente(1, ris, agt, cod, desc, ret));
    EXPECT_EQ(ris, 41);
    EXPECT_EQ(agt, 42);
    EXPECT_EQ(cod, "09.01.001");
    EXPECT_EQ(desc, "Ausência de risco");
    EXPECT_EQ(lastCall().serverClass, "TsmAnaliseRisco");
}

TEST_P(ProxyTest, DateTimesCarryTheTimeOfDay)
{
    // One method returns a date-time and the other takes one, so the time of day is checked in
    // both directions; a conversion through a plain date would lose 23:59:58.123 or 08:09:10.
    answer = [](const FakeCall& c) -> QJsonArray {
        if (c.method == "AcertaDataHora")
            return {"2024-06-30T23:59:58.123"};
        return {"S"};
    };
    TsmPrincipalClient p(con.DBXConnection());
    EXPECT_EQ(p.AcertaDataHora(), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58, 123)));
    EXPECT_EQ(p.Faturamento(5, QDateTime(QDate(2024, 1, 2), QTime(8, 9, 10))), "S");
    EXPECT_EQ(lastCall().params, (QJsonArray{5, "2024-01-02T08:09:10.000"}));
}

TEST_P(ProxyTest, AJsonResultStaysWithTheProxyUntilTheSameMethodIsCalledAgain)
{
    // The counter makes each DadosNucleo answer distinct, so a stale value could not pass for a
    // new one.
    int n = 0;
    answer = [&n](const FakeCall& c) -> QJsonArray {
        if (c.method == "DadosNucleo")
            return {QJsonObject{{"nucCodigo", c.params[0].toInt()}, {"chamada", ++n}}};
        if (c.method == "BaixarArquivoAWS")
            return {"", true, QJsonArray{80, 75, 3, 4}};
        return {"pong"};
    };
    TsmPrincipalClient p(con.DBXConnection());
    // A reference into the proxy's own storage, not a copy. It stays bound to that slot, which the
    // next DadosNucleo call overwrites.
    const QJsonValue& first = p.DadosNucleo(1);
    const QJsonValue keep = first; // what a caller turns it into before the next call
    EXPECT_EQ(first.toObject().value("nucCodigo").toInt(), 1);
    p.Ping(); // another method leaves it alone
    EXPECT_EQ(first, keep);
    const QJsonValue& second = p.DadosNucleo(2);
    EXPECT_EQ(&first, &second); // one command per method
    EXPECT_EQ(first.toObject().value("nucCodigo").toInt(), 2); // the first answer is gone
    EXPECT_EQ(keep.toObject().value("nucCodigo").toInt(), 1);
    // Three calls were made but two methods were used: the second DadosNucleo call reuses the
    // first one's command, and Ping has its own.
    EXPECT_EQ(p.CommandCount(), 2);

    QString ret;
    bool ok = false;
    const QJsonValue& bytes = p.BaixarArquivoAWS("{GUID}", "", ret, ok);
    EXPECT_TRUE(ok);
    // The reply was {"", true, [80,75,3,4]}: ret and ok are filled from the first two values and
    // the array, coming last, is the result.
    EXPECT_EQ(bytes.toArray(), (QJsonArray{80, 75, 3, 4}));
}

TEST_P(ProxyTest, StreamsAreTakenOverAndFreedWithTheNextCallOrTheProxy)
{
    answer = [](const FakeCall& c) -> QJsonArray {
        if (c.method == "EnviarArquivoAWS")
            return {"", true};
        return {77};
    };
    // A QPointer turns null when its object is deleted, so the test can see who freed the buffer
    // and when without touching freed memory.
    QPointer<QBuffer> first = new QBuffer;
    // The length is given because the data begins with a zero byte, where a C string would end.
    // The seven bytes are 0, 1, 255, a space and "zip"; 0xff has to arrive as 255, not as -1.
    first->setData(QByteArray("\x00\x01\xff zip", 7));
    first->open(QIODevice::ReadOnly);
    QPointer<QBuffer> second = new QBuffer;
    // This buffer is handed over unopened, unlike the first, and the call still has to succeed.
    second->setData("abc");
    {
        // The inner scope ends the proxy's life before the check that the second buffer is gone.
        TsmPrincipalClient p(con.DBXConnection());
        QString ret;
        EXPECT_TRUE(p.EnviarArquivoAWS(first, "a.zip", "{G}", "", ret));
        EXPECT_EQ(lastCall().params[0].toArray(), (QJsonArray{0, 1, 255, 32, 122, 105, 112}));
        // A call to a different method in between does not release the stream held by
        // EnviarArquivoAWS.
        EXPECT_EQ(p.RetornaArqCodigo(), 77);
        EXPECT_FALSE(first.isNull()); // held until the parameter gets a new value
        EXPECT_TRUE(p.EnviarArquivoAWS(second, "b.txt", "{H}", "", ret));
        EXPECT_TRUE(first.isNull());
        EXPECT_FALSE(second.isNull());
    }
    EXPECT_TRUE(second.isNull()); // freed with the proxy

    // With the flag clear the caller keeps its stream.
    QBuffer mine;
    mine.setData("x");
    {
        // The one-argument constructor would pass true and take ownership. Here the buffer lives
        // on the stack, so a proxy that deleted it would corrupt memory.
        TsmPrincipalClient p(con.DBXConnection(), false);
        QString ret;
        EXPECT_TRUE(p.EnviarArquivoAWS(&mine, "x", "{I}", "", ret));
        EXPECT_FALSE(p.InstanceOwner());
    }
    EXPECT_EQ(mine.data(), "x");
}

TEST_P(ProxyTest, ObjectsAreMarshalledAndFreedBeforeTheCallEvenWhenItFails)
{
    answer = [](const FakeCall& c) -> QJsonArray {
        // A null first parameter makes the fake server refuse, which lets one script serve both
        // the successful and the failing call.
        if (c.params[0].isNull())
            throw FakeError{"Ação não informada"};
        return {"1,2", "", true};
    };
    TsmComercialClient p(con.DBXConnection());
    QPointer<TAcaoCRM> acao = new TAcaoCRM;
    acao->AcaCodigo = 12;
    acao->AcaDescricao = "Visita";
    QString nucleos, ret;
    EXPECT_TRUE(p.InserirAcao(acao, nucleos, ret));
    // An object is already gone when the call returns, whereas a stream is held until the next
    // call. A caller must not use the pointer after passing it.
    EXPECT_TRUE(acao.isNull());
    EXPECT_EQ(nucleos, "1,2");
    const QJsonObject sent = lastCall().params[0].toObject();
    EXPECT_EQ(sent.value("type").toString(), "TAcaoCRM");
    EXPECT_EQ(sent.value("fields").toObject().value("AcaCodigo").toInt(), 12);
    // nil travels as null; the server's refusal surfaces as the data-access error.
    nucleos = "antes";
    EXPECT_EQ(failureText([&] { p.EncerrarAcao(nullptr, nucleos, ret); }), "Ação não informada");
    EXPECT_TRUE(lastCall().params[0].isNull());
    EXPECT_EQ(nucleos, "antes"); // nothing read back after a failure
}

TEST_P(ProxyTest, JsonArraysAndValuesGoAsTheyAre)
{
    answer = [](const FakeCall&) -> QJsonArray { return {"ok", true}; };
    const QJsonArray atendimentos{QJsonObject{{"ateCodigo", 9}}, QJsonObject{{"ateCodigo", 10}}};
    TsmRestBVAtendimentoClient p(con.DBXConnection());
    QString ret;
    EXPECT_TRUE(p.AprovaAtendimento(4, atendimentos, true, ret));
    // The array stays one nested parameter and is not spread over the list: four values are sent,
    // the last being ret, still empty.
    EXPECT_EQ(lastCall().params, (QJsonArray{4, atendimentos, true, ""}));
    EXPECT_EQ(ret, "ok");
    TsmAnaliseRiscoClient ar(con.DBXConnection());
    EXPECT_TRUE(ar.GravarGHERisco(QJsonObject{{"risCodigo", 3}}, ret));
    EXPECT_EQ(lastCall().params[0].toObject().value("risCodigo").toInt(), 3);
}

TEST_P(ProxyTest, AnswersOfTheWrongShapeAreRefusedAndNothingIsWrittenBack)
{
    struct Case {
        QJsonArray answer;
        const char* expected;
    };
    // RealizaAtendimentoNucleo expects two values, a text for ret and a Boolean result. The first
    // two cases have the wrong count, the other two the right count with one wrong type; the
    // string "true" is not converted to a Boolean.
    const Case cases[] = {
        {{"só um"}, "1 valores recebidos, 2 esperados"},
        {{"a", true, 3}, "3 valores recebidos, 2 esperados"},
        {{12, true}, "não é Text"},
        {{"txt", "true"}, "o resultado não é Boolean"},
    };
    for (const Case& c : cases) {
        answer = [&c](const FakeCall&) { return c.answer; };
        TsmPrincipalClient p(con.DBXConnection());
        QString ret = "intocado";
        const QString text = failureText([&] { p.RealizaAtendimentoNucleo(1, 1, ret); });
        EXPECT_TRUE(
            text.startsWith("Resposta inválida do servidor de aplicação (TsmPrincipal.RealizaAtendimentoNucleo)"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        // In the last case the text "txt" is acceptable and just the result is wrong, yet ret
        // stays as it was. The whole reply therefore has to be checked before the first var
        // parameter is written.
        EXPECT_EQ(ret, "intocado");
    }
    // A JSON number is not enough for an Integer result: 3.5 has a fraction and must be refused,
    // not rounded.
    answer = [](const FakeCall&) -> QJsonArray { return {3.5}; };
    TsmConsultaClient q(con.DBXConnection());
    EXPECT_TRUE(failureText([&] { q.RetornarGHECodigo(1, "GHE"); }).contains("o resultado não é Integer"));
}

TEST_P(ProxyTest, AClosedConnectionGivesNoProxyAndNoTraffic)
{
    con.Close();
    // Counted after Close, so whatever closing sends does not disturb the comparison below.
    const size_t before = server->calls().size();
    try {
        // The constructor itself has to throw, so no half-built proxy exists on which a method
        // could be called.
        TsmPrincipalClient p(con.DBXConnection());
        FAIL() << "a proxy on no connection";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Connection cannot be nil.  Make sure the connection has been opened.");
    }
    EXPECT_EQ(server->calls().size(), before);
    // A proxy that outlives its connection reports the connection as lost.
    con.Open();
    // Built while the connection is open and used after it closes. The call has to end in a
    // data-access error, not in a read through a dead connection.
    TsmPrincipalClient p(con.DBXConnection());
    con.Close();
    EXPECT_TRUE(failureText([&] { p.Ping(); }).contains("Connection Closed Gracefully."));
}

// The lambda names the variants Http and Tcp in the test output in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Protocols, ProxyTest, ::testing::Values(Protocol::Http, Protocol::Tcp),
    [](const auto& info) { return info.param == Protocol::Http ? "Http" : "Tcp"; });

// --- against the stand-in application server --------------------------------

class AppServerProxyTest : public ::testing::TestWithParam<Protocol> {
protected:
    void SetUp() override
    {
        qv::appserver::Config cfg;
        // Port 0 lets the system choose a free port, so parallel test runs do not collide.
        cfg.httpPort = 0;
        cfg.tcpPort = 0;
        cfg.dsUser = "quilvane";
        cfg.dsPassword = "s3gr3d0";
        cfg.demo = true;
        cfg.serviceVersion = "9.8.7.6";
        server = std::make_unique<qv::appserver::AppServer>(cfg, qv::catalog::builtin());
        con.HostName = "127.0.0.1";
        const bool http = GetParam() == Protocol::Http;
        con.Port = QString::number(http ? server->httpPort() : server->tcpPort());
        con.CommunicationProtocol = http ? "http" : "tcp/ip";
        // The client's credentials must match the ones given to the server's configuration above,
        // or con.Open() is refused.
        con.DSAuthenticationUser = "quilvane";
        con.DSAuthenticationPassword = "s3gr3d0";
    }
    // A stand-in server of before the DSAdmin calls cannot take a client session.
    bool openOrSkip()
    {
        // Dispatching directly on the object needs no network, so the probe can run before
        // start(). The outcome is a bool because GTEST_SKIP leaves just the function it stands in;
        // the test body has to do the skipping. On false, neither server nor connection has been
        // started.
        try {
            qv::appserver::Session probe;
            server->dispatch("DSAdmin", "Connect", {}, &probe);
        } catch (const std::exception&) {
            return false;
        }
        server->start();
        const bool http = GetParam() == Protocol::Http;
        // Read again after start(), because a port requested as 0 gets its real number when the
        // socket is bound.
        con.Port = QString::number(http ? server->httpPort() : server->tcpPort());
        con.Open();
        return true;
    }
    std::unique_ptr<qv::appserver::AppServer> server;
    TSQLConnection con;
};

TEST_P(AppServerProxyTest, LoginPathMethods)
{
    if (!openOrSkip())
        GTEST_SKIP() << "the stand-in server does not answer DSAdmin.Connect yet";
    TsmPrincipalClient p(con.DBXConnection());
    EXPECT_FALSE(p.Ping().isNull());
    QString versao;
    EXPECT_TRUE(p.VersaoServico(versao));
    // The value configured in SetUp, which shows that the var parameter was filled by this server.
    EXPECT_EQ(versao, "9.8.7.6");
    const QDateTime agora = p.AcertaDataHora();
    // The stand-in answers with its own machine's time.
    EXPECT_LT(qAbs(agora.secsTo(qv::sys::machineNow())), 5);
    QString ret;
    // autentica comes back false for an unknown user, with an explanation in ret. A failed login
    // is thus an ordinary answer and not an exception.
    bool bloqueado = true, autentica = false;
    const QJsonValue& usuario = p.AutenticaUsuario("nenhum.usuario", "x", 1, 1, ret, bloqueado, autentica);
    EXPECT_FALSE(autentica);
    EXPECT_FALSE(ret.isEmpty());
    (void)usuario;
}

TEST_P(AppServerProxyTest, WrongDataSnapCredentialsAreRefused)
{
    if (!openOrSkip())
        GTEST_SKIP() << "the stand-in server does not answer DSAdmin.Connect yet";
    // The same connection has just opened with the right password, so the refusal below can be due
    // to the changed password alone.
    con.Close();
    con.DSAuthenticationPassword = "errada";
    EXPECT_THROW(con.Open(), qv::data::EDatabaseError);
    EXPECT_FALSE(con.Connected());
}

INSTANTIATE_TEST_SUITE_P(Protocols, AppServerProxyTest, ::testing::Values(Protocol::Http, Protocol::Tcp),
    [](const auto& info) { return info.param == Protocol::Http ? "Http" : "Tcp"; });

#include "proxies_test.moc"
