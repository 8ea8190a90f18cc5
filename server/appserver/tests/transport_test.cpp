// Authentication, sessions, the TCP/IP framing, connection faults, delays and the
// program itself.
#include "server/appserver/tests/support.h"

#include "platform/testing/testing.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// One framed exchange over TCP/IP.
QJsonObject framedCall(QTcpSocket& sock, const QJsonObject& request)
{
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    // The frame starts with the body size in four bytes, highest first: a body of 300 bytes is
    // preceded by 00 00 01 2C.
    const quint32 n = quint32(body.size());
    const char len[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    sock.write(len, 4);
    sock.write(body);
    sock.waitForBytesWritten(5000);
    QByteArray in;
    // TCP keeps no message boundaries, so a read may bring part of the length, or the length with
    // some of the body. Bytes are gathered until there are enough; the 5000 ms limit applies to
    // each wait, not to the whole exchange.
    while (in.size() < 4 && sock.waitForReadyRead(5000))
        in += sock.readAll();
    if (in.size() < 4)
        return {};
    // The uchar casts matter where char is signed: a byte of 0x80 or more would otherwise widen to
    // a negative number and set the higher bits of the length.
    const quint32 m
        = (quint32(uchar(in[0])) << 24) | (quint32(uchar(in[1])) << 16) | (quint32(uchar(in[2])) << 8) | uchar(in[3]);
    // If the connection ends or goes quiet inside the body, the cut text does not parse and the
    // caller gets an empty object, the same result as no answer.
    while (quint32(in.size()) < m + 4 && sock.waitForReadyRead(5000))
        in += sock.readAll();
    return QJsonDocument::fromJson(in.mid(4, int(m))).object();
}

} // namespace

TEST(Transport, BasicAuthenticationIsRequiredToOpenASession)
{
    TestServer s;
    struct Case {
        std::string user, password;
        int status;
    };
    const Case cases[]
        = {{"", "", 401}, {"teste", "errada", 401}, {"outro", "segredo", 401}, {"teste", "segredo", 200}};
    for (const Case& c : cases) {
        // Without this, the session opened by one case could carry the next and hide how its
        // credentials are judged.
        s.session.clear();
        const Answer a = s.callAs(c.user, c.password, P, "Ping");
        EXPECT_EQ(a.status, c.status) << c.user << "/" << c.password;
        EXPECT_EQ(!a.pragma.empty(), c.status == 200);
    }
    // DSAdmin.Connect answers true and opens the session; later calls ride on it.
    s.session.clear();
    Answer a = s.call("DSAdmin", "Connect");
    ASSERT_EQ(a.status, 200);
    EXPECT_TRUE(a.result().at(0).toBool());
    EXPECT_NE(a.pragma.find("dssessionexpires=1200000"), std::string::npos);
    const std::string id = s.session;
    // With an empty user no Authorization header goes out, so status 200 here shows that the
    // session id alone is enough.
    EXPECT_EQ(s.callAs("", "", P, "Ping").status, 200);
    EXPECT_EQ(s.session, id);
}

TEST(Transport, SessionsExpireAndDisconnectEndsThem)
{
    Config c = TestServer::defaultConfig();
    c.sessionTimeoutSeconds = 60;
    TestServer s(c);
    ASSERT_EQ(s.call("DSAdmin", "Connect").status, 200);
    // Ageing stands in for waiting: 30 is within the limit of 60 seconds, while the later 61
    // exceeds it even counted from the renewing Ping.
    s.server().ageSessions(30);
    EXPECT_EQ(s.call(P, "Ping").status, 200); // use renews it
    s.server().ageSessions(61);
    // call() still sends valid credentials along with the old session id. The expected error shows
    // that they do not silently open a new session in place of an expired one.
    Answer a = s.call(P, "Ping");
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.errorText(), QStringLiteral("Session Expired"));
    EXPECT_TRUE(a.body.value("SessionExpired").toBool());
    // A session the server never knew (a restart) is expired too.
    s.session = "DESCONHECIDA";
    EXPECT_TRUE(s.call(P, "Ping").body.value("SessionExpired").toBool());
    // The unknown id has to go before connecting again, since a request that carries it is
    // answered as expired whatever credentials come with it.
    s.session.clear();
    ASSERT_EQ(s.call("DSAdmin", "Connect").status, 200);
    EXPECT_EQ(s.call("DSAdmin", "Disconnect").status, 200);
    EXPECT_TRUE(s.call(P, "Ping").body.value("SessionExpired").toBool());
}

TEST(Transport, TcpFramesCarryTheSameDocuments)
{
    TestServer s;
    QTcpSocket sock;
    sock.connectToHost("127.0.0.1", quint16(s.server().tcpPort()));
    ASSERT_TRUE(sock.waitForConnected(5000));
    const QString auth = "Basic " + QString::fromLatin1(QByteArray("teste:segredo").toBase64());
    // These are not the configured credentials, so the refusal arrives as a status inside the
    // answered document and the connection stays open for the next frame.
    QJsonObject r = framedCall(
        sock, {{"path", "TsmPrincipal/Ping"}, {"authorization", "Basic eDp5"}, {"_parameters", QJsonArray{}}});
    EXPECT_EQ(r.value("status").toInt(), 401);
    r = framedCall(sock, {{"path", "DSAdmin/Connect"}, {"authorization", auth}, {"_parameters", QJsonArray{}}});
    EXPECT_TRUE(r.value("result").toArray().at(0).toBool());
    const QString session = r.value("session").toString();
    ASSERT_FALSE(session.isEmpty());
    r = framedCall(sock,
        {{"path", "TsmPrincipal/AutenticaUsuario"}, {"session", session},
            {"_parameters", QJsonArray{"demo", "demo123", 0, 1, "", false, false}}});
    EXPECT_TRUE(r.value("result").toArray().at(2).toBool());
    // The last parameter is the packet size: 2 asks for two records, and exactly two rows must
    // come back.
    r = framedCall(sock,
        {{"path", "TsmPrincipal/AS_GetRecords"}, {"session", session},
            {"_parameters", QJsonArray{"dspControleNivelAcesso", QJsonArray{param("GRUCODIGO", "integer", 1)}, 2}}});
    EXPECT_EQ(rows(r.value("result").toArray().at(0).toObject()).size(), 2);
    // A failing method is answered with status 500 in a normal frame; the next request on the same
    // socket shows that the connection survives it.
    r = framedCall(sock,
        {{"path", "TsmPrincipal/GerarLogTitulo"}, {"session", session}, {"_parameters", QJsonArray{1, "Log", ""}}});
    EXPECT_EQ(r.value("status").toInt(), 500);
    r = framedCall(sock, {{"path", "TsmPrincipal/Ping"}, {"session", "VELHA"}, {"_parameters", QJsonArray{}}});
    EXPECT_TRUE(r.value("SessionExpired").toBool());
}

TEST(Switches, ConnectionsClosedOrResetWithoutAnswer)
{
    TestServer s;
    ASSERT_EQ(s.call(P, "Ping").status, 200);
    for (Fault f : {Fault::Close, Fault::Reset}) {
        // The count of 1 limits the fault to a single request. Status 0 below is how callAs
        // reports that no HTTP answer came.
        s.control().setFault(f, 1);
        const Answer a = s.call(P, "Ping");
        EXPECT_EQ(a.status, 0) << int(f);
        EXPECT_NE(a.error, httplib::Error::Success);
        EXPECT_EQ(s.call(P, "Ping").status, 200); // only the next request was hit
    }

    // Over TCP/IP: the reset reaches the client as such.
    QTcpSocket sock;
    sock.connectToHost("127.0.0.1", quint16(s.server().tcpPort()));
    ASSERT_TRUE(sock.waitForConnected(5000));
    s.control().setFault(Fault::Reset, 1);
    // The request has neither session nor credentials, but even a refusal would be a document with
    // members, so an empty object means that nothing was answered.
    const QJsonObject r = framedCall(sock, {{"path", "TsmPrincipal/Ping"}, {"_parameters", QJsonArray{}}});
    EXPECT_TRUE(r.isEmpty());
    // framedCall can return before the socket has noticed the disconnection, so the test gives it
    // up to two more seconds. The state is checked first because waiting on a socket that is
    // already unconnected makes no sense.
    if (sock.state() == QAbstractSocket::ConnectedState)
        sock.waitForDisconnected(2000);
    EXPECT_NE(sock.state(), QAbstractSocket::ConnectedState);
}

// Each request is counted once, over either protocol, answered or faulted.
TEST(Switches, RequestsAreCounted)
{
    TestServer s;
    // The test compares differences from this starting value, so it does not depend on the counter
    // beginning at zero.
    const long long antes = s.control().requests.load();
    EXPECT_EQ(s.call(P, "Ping").status, 200);
    EXPECT_EQ(s.call(P, "Ping").status, 200);
    EXPECT_EQ(s.control().requests.load(), antes + 2);
    s.control().setFault(Fault::Close, 1);
    EXPECT_EQ(s.call(P, "Ping").status, 0);
    EXPECT_EQ(s.control().requests.load(), antes + 3);
    QTcpSocket sock;
    sock.connectToHost("127.0.0.1", quint16(s.server().tcpPort()));
    ASSERT_TRUE(sock.waitForConnected(5000));
    // No credentials are sent, so what the answer says is not checked; it only has to exist and be
    // counted.
    EXPECT_FALSE(framedCall(sock, {{"path", "TsmPrincipal/Ping"}, {"_parameters", QJsonArray{}}}).isEmpty());
    EXPECT_EQ(s.control().requests.load(), antes + 4);
}

TEST(Switches, DelayedAnswers)
{
    TestServer s;
    s.control().delayMs = 300;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(s.call(P, "Ping").status, 200);
    // The bound is a little under the 300 ms delay to leave room for timer granularity.
    EXPECT_GE(t.elapsed(), 280);
    s.control().delayMs = 0;
}

TEST(Program, DemoServerOnEphemeralPorts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess proc;
    // Both ports are 0, so the test learns the HTTP port from the line the program prints. The
    // directory is declared before the process and is therefore removed after it, which keeps the
    // database file's folder in place while the program runs.
    proc.start(QStringLiteral(QUILVANE_APPSERVER_EXE),
        {"--demo", "--db", dir.filePath("demo.db"), "--user", "teste", "--password", "segredo", "--port", "0",
            "--tcp-port", "0"});
    ASSERT_TRUE(proc.waitForStarted(5000));
    QByteArray out;
    // The pattern is tied to the wording of the program's start-up line; changing that text makes
    // the loop below run to its deadline and the test fail.
    static const QRegularExpression re("HTTP em http://127\\.0\\.0\\.1:(\\d+)/datasnap/");
    QRegularExpressionMatch m;
    QElapsedTimer t;
    t.start();
    // A loaded machine may take more than a second to print the first line: keep
    // waiting until the overall deadline rather than giving up on one quiet second.
    while (!(m = re.match(QString::fromUtf8(out))).hasMatch() && t.elapsed() < 20000) {
        proc.waitForReadyRead(500);
        out += proc.readAllStandardOutput();
    }
    ASSERT_TRUE(m.hasMatch()) << out.toStdString() << proc.readAllStandardError().toStdString();
    httplib::Client cli("127.0.0.1", m.captured(1).toInt());
    cli.set_basic_auth("teste", "segredo");
    auto res = cli.Post("/datasnap/rest/TsmPrincipal/%22AutenticaUsuario%22",
        R"({"_parameters":["demo","demo123",0,1,"",false,false]})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(res->body))
                    .object()
                    .value("result")
                    .toArray()
                    .at(2)
                    .toBool());
    // terminate() asks the program to close, with SIGTERM on Unix, and exit code 0 requires it to
    // shut down in an orderly way instead of being cut off.
    proc.terminate();
    EXPECT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitCode(), 0);
    // Without DataSnap credentials it refuses to start.
    QProcess bad;
    // The program must end by itself: one that kept serving would fail the wait after 20 seconds.
    bad.start(QStringLiteral(QUILVANE_APPSERVER_EXE), {"--db", ":memory:", "--port", "0", "--tcp-port", "-1"});
    ASSERT_TRUE(bad.waitForFinished(20000));
    EXPECT_NE(bad.exitCode(), 0);
}
