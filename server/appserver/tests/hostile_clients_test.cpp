// The server under clients that do not play by the rules: connections that send
// nothing or send slowly, huge announced sizes, malformed requests, floods of
// sessions, keys at the end of their range, and a session that reaches for
// another customer's rows.
#include "server/appserver/tests/support.h"
#include "server/common/net.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

using namespace qv::appserver;
using namespace qv::appserver::testing;
namespace net = qv::standin::net;

namespace {

const QString kAuth = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("teste:segredo").toBase64());

QByteArray frame(const QByteArray& body, quint32 announced)
{
    QByteArray f;
    f.append(char(announced >> 24)).append(char(announced >> 16)).append(char(announced >> 8)).append(char(announced));
    return f + body;
}

// Reads one answer frame (empty when the server closed first).
QJsonObject readFrame(QTcpSocket& sock, int ms = 5000)
{
    QByteArray in;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (in.size() >= 4) {
            const quint32 m = (quint32(uchar(in[0])) << 24) | (quint32(uchar(in[1])) << 16)
                | (quint32(uchar(in[2])) << 8) | uchar(in[3]);
            if (quint32(in.size()) >= m + 4)
                return QJsonDocument::fromJson(in.mid(4, int(m))).object();
        }
        if (!sock.waitForReadyRead(100) && sock.state() != QAbstractSocket::ConnectedState)
            break;
        in += sock.readAll();
    }
    return {};
}

QJsonObject tcpCall(QTcpSocket& sock, const QJsonObject& request)
{
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    sock.write(frame(body, quint32(body.size())));
    sock.waitForBytesWritten(5000);
    return readFrame(sock);
}

std::unique_ptr<QTcpSocket> connectTo(int port, const QString& from = {})
{
    auto s = std::make_unique<QTcpSocket>();
    if (!from.isEmpty() && !s->bind(QHostAddress(from)))
        return nullptr;
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return s->waitForConnected(5000) ? std::move(s) : nullptr;
}

QJsonObject pingRequest()
{
    return QJsonObject{{"path", "TsmPrincipal/Ping"}, {"authorization", kAuth}, {"_parameters", QJsonArray{}}};
}

// Whether the server closed the socket within ms.
bool closedWithin(QTcpSocket& sock, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        sock.readAll();
        if (sock.state() != QAbstractSocket::ConnectedState)
            return true;
        sock.waitForReadyRead(50);
    }
    return sock.state() != QAbstractSocket::ConnectedState;
}

// The raw answer to raw bytes over HTTP: status line and body.
QByteArray rawHttp(int port, const QByteArray& request, int ms = 5000)
{
    auto sock = connectTo(port);
    if (!sock)
        return {};
    sock->write(request);
    sock->waitForBytesWritten(ms);
    QByteArray in;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !in.contains("\r\n\r\n{") && sock->state() == QAbstractSocket::ConnectedState) {
        sock->waitForReadyRead(50);
        in += sock->readAll();
    }
    sock->waitForReadyRead(100);
    return in + sock->readAll();
}

Config quick()
{
    Config c = TestServer::defaultConfig();
    c.requestTimeoutSeconds = 1;
    c.maxConnections = 16;
    return c;
}

} // namespace

TEST(HostileClients, IdleAndSlowConnectionsAreCutAndNeverStarveANormalCall)
{
    TestServer s(quick());
    // More silent sockets than workers, on both transports.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 24; ++i) {
        idle.push_back(connectTo(s.server().tcpPort()));
        idle.push_back(connectTo(s.server().httpPort()));
    }
    // Slow senders: one header line at a time.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(connectTo(s.server().httpPort()));
        slow.back()->write("POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\n");
        slow.back()->flush();
    }
    QElapsedTimer t;
    t.start();
    const Answer a = s.call(P, "Ping");
    EXPECT_EQ(a.status, 200);
    EXPECT_LT(t.elapsed(), 1000);

    for (int step = 0; step < 6; ++step) {
        for (auto& sock : slow) {
            sock->write("X-Lento: 1\r\n");
            sock->flush();
        }
        QThread::msleep(300);
    }
    for (auto& sock : slow)
        EXPECT_TRUE(closedWithin(*sock, 2000));
    for (auto& sock : idle) {
        ASSERT_TRUE(sock);
        EXPECT_TRUE(closedWithin(*sock, 3000));
    }
    EXPECT_EQ(s.call(P, "Ping").status, 200);
}

// Half a frame's length or only a request line, on many more connections than
// there are workers: none of them holds a worker, so a fresh call is answered at
// once; a request that arrives in pieces is still answered; the halves are cut at
// the request time.
TEST(HostileClients, HalfSentRequestsHoldNoWorker)
{
    Config c = quick();
    c.requestTimeoutSeconds = 3;
    TestServer s(c);
    std::vector<std::unique_ptr<QTcpSocket>> half;
    for (int i = 0; i < 64; ++i) {
        auto tcp = connectTo(s.server().tcpPort());
        auto http = connectTo(s.server().httpPort());
        ASSERT_TRUE(tcp && http);
        tcp->write(QByteArray("\0\0", 2));
        http->write("POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\n");
        tcp->flush();
        http->flush();
        half.push_back(std::move(tcp));
        half.push_back(std::move(http));
    }
    QThread::msleep(200); // every half has reached the server

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(s.call(P, "Ping").status, 200);
    EXPECT_LT(t.elapsed(), 1000);
    t.restart();
    auto fresh = connectTo(s.server().tcpPort());
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(tcpCall(*fresh, pingRequest()).contains("result"));
    EXPECT_LT(t.elapsed(), 1000);

    // The same requests in pieces, with pauses, within the request time.
    {
        const QByteArray body = QJsonDocument(pingRequest()).toJson(QJsonDocument::Compact);
        const QByteArray whole = frame(body, quint32(body.size()));
        auto sock = connectTo(s.server().tcpPort());
        ASSERT_TRUE(sock);
        for (const QByteArray& piece : {whole.left(2), whole.mid(2, 5), whole.mid(7)}) {
            sock->write(piece);
            sock->flush();
            QThread::msleep(150);
        }
        EXPECT_TRUE(readFrame(*sock).contains("result"));
    }
    {
        const QByteArray head = "POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\nHost: x\r\nAuthorization: "
            + kAuth.toLatin1() + "\r\nContent-Length: 2\r\n";
        auto sock = connectTo(s.server().httpPort());
        ASSERT_TRUE(sock);
        for (const QByteArray& piece : {head.left(10), head.mid(10), QByteArray("\r\n{}")}) {
            sock->write(piece);
            sock->flush();
            QThread::msleep(150);
        }
        QByteArray in;
        for (int i = 0; i < 40 && !in.contains("\r\n\r\n{"); ++i) {
            sock->waitForReadyRead(50);
            in += sock->readAll();
        }
        EXPECT_TRUE(in.startsWith("HTTP/1.1 200")) << in.left(200).toStdString();
    }
    for (auto& sock : half)
        EXPECT_TRUE(closedWithin(*sock, 5000));
}

// Connections are bounded per peer address and in all: at a bound the oldest one
// that never had a request admitted makes room, so a newcomer always gets in, and
// a connection that was admitted is never taken away.
TEST(HostileClients, OpenConnectionsAreBoundedPerPeerAndInAll)
{
    Config c = quick();
    c.requestTimeoutSeconds = 30; // silent connections go only to make room
    c.maxConnectionsPerPeer = 20;
    c.maxOpenConnections = 50;
    TestServer s(c);
    const int port = s.server().tcpPort();

    auto admitted = connectTo(port);
    ASSERT_TRUE(admitted);
    ASSERT_TRUE(tcpCall(*admitted, pingRequest()).contains("result"));

    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(connectTo(port));
        ASSERT_TRUE(silent.back());
    }
    // One peer: the admitted one and the 19 newest silent ones stay (the server may
    // take its time to accept them all on a busy machine).
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(closedWithin(*silent[size_t(i)], 5000)) << i;
    for (int i = 21; i < 40; ++i)
        EXPECT_FALSE(closedWithin(*silent[size_t(i)], 10)) << i;
    EXPECT_TRUE(tcpCall(*admitted, pingRequest()).contains("result"));

    // Other peers fill the bound in all: the oldest silent ones make room, again
    // never the admitted one, and a fresh call still gets through.
    std::vector<std::unique_ptr<QTcpSocket>> others;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 15; ++i) {
            others.push_back(connectTo(port, QString::fromLatin1(from)));
            ASSERT_TRUE(others.back()) << from;
        }
    EXPECT_TRUE(closedWithin(*silent[21], 5000));
    EXPECT_FALSE(closedWithin(*others.back(), 10));
    EXPECT_TRUE(tcpCall(*admitted, pingRequest()).contains("result"));
    auto fresh = connectTo(port, QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(tcpCall(*fresh, pingRequest()).contains("result"));
    // The same bounds on HTTP.
    std::vector<std::unique_ptr<QTcpSocket>> web;
    for (int i = 0; i < 30; ++i)
        web.push_back(connectTo(s.server().httpPort()));
    // At most the bound per peer stays open, the newest among them.
    QElapsedTimer waited;
    waited.start();
    int open = int(web.size());
    while (open > 20 && waited.elapsed() < 5000) {
        open = 0;
        for (auto& sock : web)
            open += closedWithin(*sock, 5) ? 0 : 1;
    }
    EXPECT_LE(open, 20);
    EXPECT_FALSE(closedWithin(*web.back(), 10));
    EXPECT_EQ(s.call(P, "Ping").status, 200);
}

TEST(HostileClients, AnnouncedSizesAreCheckedBeforeAnythingIsRead)
{
    Config c = TestServer::defaultConfig();
    c.maxRequestBytes = 1024 * 1024;
    TestServer s(c);
    struct Case {
        bool connectFirst; // a request with the credentials went first on this connection
        quint32 announced;
        int status; // of the answer; 0: a normal answer
    };
    const Case cases[] = {
        {false, 200u * 1024 * 1024, 413},
        {false, 100 * 1024, 413}, // more than a login needs, before any login
        {true, 100 * 1024, 0},
        {true, 2 * 1024 * 1024, 413}, // beyond the configured limit
        {true, 0xFFFFFFFFu, 413},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.announced) + (k.connectFirst ? " after Connect" : ""));
        auto sock = connectTo(s.server().tcpPort());
        ASSERT_TRUE(sock);
        QString session;
        if (k.connectFirst) {
            const QJsonObject r = tcpCall(
                *sock, {{"path", "DSAdmin/Connect"}, {"authorization", kAuth}, {"_parameters", QJsonArray{}}});
            session = r.value("session").toString();
            ASSERT_FALSE(session.isEmpty());
        }
        // The document, padded with blanks up to the size it announces.
        QByteArray body = QJsonDocument(
            QJsonObject{{"path", "TsmPrincipal/Ping"}, {"session", session}, {"_parameters", QJsonArray{}}})
                              .toJson(QJsonDocument::Compact);
        const bool sendsAll = k.status == 0;
        if (sendsAll)
            body += QByteArray(int(k.announced) - body.size(), ' ');
        sock->write(frame(sendsAll ? body : QByteArray(), k.announced));
        sock->waitForBytesWritten(5000);
        const QJsonObject r = readFrame(*sock);
        if (k.status == 0) {
            EXPECT_EQ(r.value("result").toArray().at(0).toString(), QStringLiteral("OK"));
        } else {
            EXPECT_EQ(r.value("status").toInt(), k.status);
            EXPECT_TRUE(r.value("error").toString().contains("maior que o aceito"))
                << r.value("error").toString().toStdString();
            EXPECT_TRUE(closedWithin(*sock, 2000));
        }
    }

    // Over HTTP a body is not read before the credentials are known, and an
    // authenticated one is held to the limit by its announced length.
    QElapsedTimer t;
    t.start();
    QByteArray answer = rawHttp(s.server().httpPort(),
        "POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\n"
        "Host: x\r\nContent-Length: 250000000\r\n\r\n{");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 401")) << answer.toStdString();
    EXPECT_LT(t.elapsed(), 2000);
    answer = rawHttp(s.server().httpPort(),
        "POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\nHost: x\r\n"
        "Authorization: "
            + kAuth.toLatin1() + "\r\nContent-Length: 250000000\r\n\r\n{");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("maior que o aceito"));
}

TEST(HostileClients, MalformedRequestsSayWhatIsWrong)
{
    TestServer s;
    struct Case {
        QByteArray request;
        const char* status;
        QString text;
    };
    const QByteArray auth = "Authorization: " + kAuth.toLatin1() + "\r\n";
    const Case cases[] = {
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400", QStringLiteral("Requisição HTTP malformada")},
        {"GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414",
            QStringLiteral("Endereço da requisição longo demais")},
        {"POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: 3\r\n\r\n[1]",
            "HTTP/1.1 400", QStringLiteral("o documento não é um objeto JSON")},
        {"POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\nHost: x\r\n" + auth
                + "Content-Length: 5\r\n\r\n{\"a\":",
            "HTTP/1.1 400", QStringLiteral("Corpo da requisição inválido")},
        {"GET /outro HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n", "HTTP/1.1 404",
            QStringLiteral("Recurso não encontrado")},
    };
    for (const Case& k : cases) {
        const QByteArray answer = rawHttp(s.server().httpPort(), k.request);
        EXPECT_TRUE(answer.startsWith(k.status)) << answer.left(200).toStdString();
        const QJsonObject body = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
        EXPECT_TRUE(body.value("error").toString().contains(k.text)) << body.value("error").toString().toStdString();
        EXPECT_FALSE(body.value("error").toString().contains("no error occurred"));
    }
    auto sock = connectTo(s.server().tcpPort());
    ASSERT_TRUE(sock);
    sock->write(frame("[1]", 3));
    const QJsonObject r = readFrame(*sock);
    EXPECT_EQ(r.value("status").toInt(), 400);
    EXPECT_TRUE(r.value("error").toString().contains("não é um objeto JSON"));
}

TEST(HostileClients, SessionsWithoutAnIdAreCappedAndUsersKeepTheirs)
{
    Config c = TestServer::defaultConfig();
    c.maxSessionsPerCredential = 5;
    TestServer s(c);
    ASSERT_TRUE(s.logIn());
    const std::string user = s.session;
    for (int i = 0; i < 40; ++i) {
        s.session.clear();
        EXPECT_EQ(s.call(P, "Ping").status, 200);
    }
    EXPECT_LE(s.server().sessionCount(), 5);
    s.session = user;
    EXPECT_EQ(s.call(P, "GetParametro", {1, "X"}).status, 200); // still logged in

    // When every session has a user, a newcomer is refused rather than one of them.
    Config d = TestServer::defaultConfig();
    d.maxSessionsPerCredential = 2;
    TestServer t(d);
    ASSERT_TRUE(t.logIn());
    t.session.clear();
    ASSERT_TRUE(t.logIn());
    t.session.clear();
    const Answer refused = t.call(P, "Ping");
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(refused.errorText().contains("Limite de sessões"));
}

// Logins are capped per user and per customer, the user's oldest session going
// first, so one user logging in over and over never takes the installation's
// sessions from another customer.
TEST(HostileClients, SessionsAreCappedPerUserAndPerCustomer)
{
    Config c = TestServer::defaultConfig();
    c.maxSessionsPerCredential = 12;
    c.maxSessionsPerUser = 3;
    c.maxSessionsPerCustomer = 5;
    TestServer s(c);
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
        const QString salt = newSalt();
        for (int code : {2, 3, 4}) {
            db.exec("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, USUNOME, USULOGIN, USUSENHA, USUSALT, "
                    "USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO, USUMASTER) VALUES (?, ?, 1, ?, ?, ?, ?, 1, 0, 'N', 0)",
                {code, code == 4 ? 2 : 1, QStringLiteral("Usuário %1").arg(code), QStringLiteral("u%1").arg(code),
                    hashPassword("senha", salt), salt});
        }
    }
    auto logInAs = [&](const QString& login, const QString& password, int customer) {
        s.session.clear();
        EXPECT_TRUE(s.logIn(login, password, customer)) << login.toStdString();
        return s.session;
    };
    auto alive = [&](const std::string& id) {
        s.session = id;
        return s.call(P, "Ping").status == 200;
    };
    // One user, many logins: only his three newest stay.
    std::vector<std::string> demo;
    for (int i = 0; i < 40; ++i)
        demo.push_back(logInAs("demo", "demo123", 1));
    for (size_t i = 0; i < demo.size(); ++i)
        EXPECT_EQ(alive(demo[i]), i + 3 >= demo.size()) << i;

    // A second user of the same customer: at the customer's cap of five his own
    // oldest session goes first; a user with none takes the customer's oldest.
    std::vector<std::string> u2;
    for (int i = 0; i < 3; ++i)
        u2.push_back(logInAs("u2", "senha", 1));
    EXPECT_FALSE(alive(u2[0]));
    EXPECT_TRUE(alive(u2[1]) && alive(u2[2]));
    EXPECT_TRUE(alive(demo[37]) && alive(demo[38]) && alive(demo[39]));
    const std::string u3 = logInAs("u3", "senha", 1);
    EXPECT_TRUE(alive(u3));
    EXPECT_FALSE(alive(demo[37]));
    EXPECT_TRUE(alive(demo[38]));

    // Another customer logs in as often as its own caps allow, whatever the first did.
    for (int i = 0; i < 20; ++i)
        logInAs("demo", "demo123", 1);
    std::vector<std::string> other;
    for (int i = 0; i < 3; ++i)
        other.push_back(logInAs("u4", "senha", 2));
    for (const std::string& id : other)
        EXPECT_TRUE(alive(id));
    EXPECT_LE(s.server().sessionCount(), 12);
}

// The session a cap ended is told why at its next call, in words its user reads;
// the client still sees an ended session (and logs in again).
TEST(HostileClients, ASessionEndedByACapSaysWhyAtItsNextCall)
{
    Config c = TestServer::defaultConfig();
    c.maxSessionsPerUser = 2;
    c.maxSessionsPerCustomer = 3;
    TestServer s(c);
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        const QString salt = newSalt();
        s.server().db().exec(
            "INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, USUNOME, USULOGIN, USUSENHA, USUSALT, "
            "USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO, USUMASTER) VALUES (2, 1, 1, 'Dois', 'u2', ?, ?, 1, 0, 'N', 0)",
            {hashPassword("senha", salt), salt});
    }
    auto logInAs = [&](const QString& login, const QString& password) {
        s.session.clear();
        EXPECT_TRUE(s.logIn(login, password)) << login.toStdString();
        return s.session;
    };
    auto ping = [&](const std::string& id) {
        s.session = id;
        return s.call(P, "Ping");
    };
    const std::string first = logInAs("demo", "demo123");
    const std::string second = logInAs("demo", "demo123");
    const std::string third = logInAs("demo", "demo123"); // past the user's cap of two: the first ends
    const std::string other = logInAs("u2", "senha");
    const std::string otherAgain = logInAs("u2", "senha"); // past the customer's cap of three: u2's own first ends
    struct Case {
        std::string id;
        const char* why; // empty: alive
    };
    const Case cases[] = {
        {first, "passou do limite de 2 sessões abertas ao mesmo tempo por usuário"},
        {other, "a sua empresa passou do limite de 3 sessões abertas ao mesmo tempo"},
        {second, ""},
        {third, ""},
        {otherAgain, ""},
        {"SESSAOQUENUNCAEXISTIU", "Session Expired"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        const Answer a = ping(k.id);
        if (!*k.why) {
            EXPECT_EQ(a.status, 200);
            continue;
        }
        EXPECT_EQ(a.status, 500);
        EXPECT_TRUE(a.body.value("SessionExpired").toBool());
        EXPECT_TRUE(a.errorText().contains(QString::fromUtf8(k.why))) << a.errorText().toStdString();
    }
    // Asked again, the ended session still says why.
    EXPECT_TRUE(ping(first).errorText().startsWith(QStringLiteral("Sua sessão foi encerrada porque o seu usuário")));
}

TEST(HostileClients, ServerAssignedKeysGoOnPastAKeyAtTheTop)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    auto insert = [&](qint64 code) {
        const QJsonObject values{{"RELCODIGO", code}, {"NUCCODIGO", 1}, {"RELNOME", "K.fr3"}};
        return s.apply(C, "dspRelatorio",
            QJsonObject{{"rows", QJsonArray{QJsonObject{{"id", 1}, {"status", "inserted"}, {"values", values}}}}}, 0);
    };
    const qint64 top = std::numeric_limits<qint64>::max();
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        s.server().db().exec("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME) VALUES (?, 1, 'Topo.fr3')", {top});
    }
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = insert(0);
        ASSERT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
        const qint64 k = qint64(
            r.value("rows").toArray().at(0).toObject().value("values").toObject().value("RELCODIGO").toDouble());
        EXPECT_GT(k, 0);
        EXPECT_LT(k, top);
    }
    // A sequence at its very end refuses with a message instead of a key violation.
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        s.server().db().exec("UPDATE QVSEQUENCIA SET SEQVALOR = ? WHERE SEQNOME = 'RELATORIO.RELCODIGO'", {top - 1});
    }
    const QJsonObject r = insert(0);
    EXPECT_FALSE(r.value("committed").toBool());
    const QString error = r.value("rows").toArray().at(0).toObject().value("error").toString();
    EXPECT_TRUE(error.contains("Não há mais códigos livres")) << error.toStdString();
}

TEST(HostileClients, AnUnknownLoginIsAnsweredAsAWrongPassword)
{
    TestServer s;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const QJsonArray known = s.call(P, "AutenticaUsuario", {"demo", "errada", 0, 1, "", false, false}).result();
        const QJsonArray unknown
            = s.call(P, "AutenticaUsuario", {"ninguem", "errada", 0, 1, "", false, false}).result();
        EXPECT_EQ(known, unknown) << attempt;
        if (attempt == 1) {
            EXPECT_TRUE(unknown.at(0).toString().contains("Tentativa 1 de 5"));
        }
    }
}

TEST(HostileClients, ASessionSeesAndChangesOnlyItsCustomersRows)
{
    TestServer s;
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
        db.exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCCERTIFICADODIGITAL, NUCSENHACERTIFICADO) "
                "VALUES (2, 2, 'Do outro', 'outro.pfx', 'segredo-do-outro')");
        // The other customer's report: a code clear of the seeded templates.
        db.exec("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME) VALUES (23050, 2, 'Outro.fr3')");
        db.exec(
            "INSERT INTO NUCARQUIVO (ARQCODIGO, CLICODIGO, NUCCODIGO, ARQTABELA, ARQCHAVE1) VALUES (70, 2, 2, 'T', 1)");
    }
    // Nothing but the login path before a user logs in.
    for (const QString& m : {QStringLiteral("DadosNucleo"), QStringLiteral("GetParametro")})
        EXPECT_TRUE(s.call(P, m, {1, "X"}).errorText().contains("Nenhum usuário autenticado")) << m.toStdString();
    EXPECT_EQ(
        s.call(P, "AS_GetRecords", {"dspControleNivelAcesso", QJsonArray{param("GRUCODIGO", "integer", 1)}, -1}).status,
        500);
    EXPECT_EQ(s.call(P, "Ping").status, 200);
    ASSERT_TRUE(s.logIn());

    auto relParams = [](int tipo, const QString& nome) {
        return QJsonArray{param("TIPOPARAMETRO", "integer", tipo), param("RELNOME", "string", nome)};
    };
    struct Refused {
        QString cls, method;
        QJsonArray params;
        const char* text;
    };
    const QJsonObject keyOf50{{"metadata", QJsonObject{{"fields", QJsonArray{QJsonObject{{"name", "RELCODIGO"}}}}}},
        {"rows", QJsonArray{QJsonArray{23050}}}};
    const QJsonObject byName{{"metadata", QJsonObject{{"fields", QJsonArray{QJsonObject{{"name", "RELNOME"}}}}}},
        {"rows", QJsonArray{QJsonArray{"Outro.fr3"}}}};
    const Refused refused[] = {
        {P, "DadosNucleo", {2}, "não é do cliente"},
        {P, "GetParametro", {2, "X"}, "não é do cliente"},
        {P, "UsuarioExiste", {"demo", "LOGIN", 2, ""}, "não é o do usuário"},
        {P, "AutenticaUsuMaster", {2, 2, "demo", "demo123", ""}, "não é o do usuário"},
        {P, "AS_GetRecords",
            {"dspUsuNucleo", QJsonArray{param("CLICODIGO", "integer", 2), param("USUCODIGO", "integer", 0)}, -1},
            "CLICODIGO"},
        {P, "AS_GetRecords",
            {"dspNucArquivos",
                QJsonArray{param("CLICODIGO", "integer", 1), param("NUCCODIGO", "integer", 2),
                    param("ARQTABELA", "string", "T"), param("CHAVE1", "integer", 1)},
                -1},
            "NUCCODIGO"},
        {C, "AS_RowRequest", {"dspRelatorio", byName, relParams(1, "Outro.fr3")}, "Campo de chave desconhecido"},
    };
    for (const Refused& k : refused) {
        const Answer a = s.call(k.cls, k.method, k.params);
        EXPECT_EQ(a.status, 500) << k.method.toStdString();
        EXPECT_TRUE(a.errorText().contains(k.text)) << k.method.toStdString() << ": " << a.errorText().toStdString();
    }

    // Another customer's rows are neither read nor refreshed nor changed.
    EXPECT_EQ(rows(s.getRecords(C, "dspRelatorio", relParams(1, "Outro.fr3"))).size(), 0);
    EXPECT_EQ(
        rows(s.call(C, "AS_RowRequest", {"dspRelatorio", keyOf50, relParams(3, "23050")}).result().at(0).toObject())
            .size(),
        0);
    const QJsonObject original{{"RELCODIGO", 23050}, {"NUCCODIGO", 2}, {"RELNOME", "Outro.fr3"}};
    struct Change {
        QJsonObject row;
        const char* text;
    };
    const Change changes[] = {
        {{{"id", 1}, {"status", "modified"}, {"original", original}, {"values", QJsonObject{{"RELNOME", "Meu.fr3"}}}},
            "Registro não encontrado"},
        {{{"id", 1}, {"status", "deleted"}, {"original", original}}, "Registro não encontrado"},
        {{{"id", 1}, {"status", "inserted"},
             {"values", QJsonObject{{"RELCODIGO", 0}, {"NUCCODIGO", 2}, {"RELNOME", "X.fr3"}}}},
            "Campo NUCCODIGO: o código 2 não é de um registro de NUCLEO"},
    };
    for (const Change& k : changes) {
        const QJsonObject r = s.apply(C, "dspRelatorio", QJsonObject{{"rows", QJsonArray{k.row}}}, 0);
        EXPECT_FALSE(r.value("committed").toBool());
        EXPECT_TRUE(r.value("rows").toArray().at(0).toObject().value("error").toString().contains(k.text))
            << QJsonDocument(r).toJson().toStdString();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        EXPECT_EQ(s.server().db().scalar("SELECT RELNOME FROM RELATORIO WHERE RELCODIGO = 23050").toString(),
            QStringLiteral("Outro.fr3"));
    }

    // The own núcleo's certificate still reaches its user; no parameter names the customer: the session's.
    const QJsonObject own = s.call(P, "DadosNucleo", {1}).result().at(0).toObject();
    EXPECT_EQ(own.value("nucCodigo").toInt(), 1);
    EXPECT_EQ(rows(s.getRecords(P, "dspUsuNucleo", {param("USUCODIGO", "integer", 1)})).size(), 1);
}

TEST(HostileClients, AcceptErrorsBackOffInsteadOfSpinning)
{
    struct Case {
        int error;
        bool retry;
        int minMs; // the pause of the first failure
    };
    const Case cases[] = {{EINTR, true, 0}, {ECONNABORTED, true, 0}, {EMFILE, true, 10}, {ENFILE, true, 10},
        {ENOMEM, true, 10}, {EBADF, false, 0}, {EINVAL, false, 0}};
    for (const Case& k : cases) {
        int failures = 0;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(net::acceptBackoff(k.error, &failures), k.retry) << k.error;
        EXPECT_GE(t.elapsed(), k.minMs) << k.error;
    }
    // Repeated failures wait longer, up to half a second.
    int failures = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        net::acceptBackoff(EMFILE, &failures);
    EXPECT_GE(t.elapsed(), 10 + 20 + 40 + 80 + 160);
}

// Streamed calls (a file after the document): the announced sizes and counts are
// held to their limits before any stream byte is read, over both transports, and
// nothing of a refused or broken body stays in the spool folder.
TEST(HostileClients, StreamedCallsAreBoundedBeforeTheirStreamsAreRead)
{
    QTemporaryDir store;
    Config c = TestServer::defaultConfig();
    c.fileStoreDir = store.path();
    c.maxStoredFileBytes = 1024 * 1024;
    TestServer s(c);
    const QString spool = QDir(store.path()).filePath(QStringLiteral(".recebendo"));
    auto sobras = [&] { return QDir(spool).entryList(QDir::Files); };

    struct Case {
        const char* what;
        QJsonValue streams;
        const char* error;
    };
    const Case cases[] = {
        {"a stream above the limit", QJsonArray{2 * 1024 * 1024}, "maior que o aceito"},
        {"too many streams", QJsonArray{1, 1, 1, 1, 1, 1, 1, 1, 1}, "número de fluxos"},
        {"a negative size", QJsonArray{-5}, "tamanho de fluxo inválido"},
        {"a fractional size", QJsonArray{1.5}, "tamanho de fluxo inválido"},
        {"no list", QJsonValue(7), "não foi informada"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto sock = connectTo(s.server().tcpPort());
        ASSERT_TRUE(sock);
        const QJsonObject r
            = tcpCall(*sock, {{"path", "DSAdmin/Connect"}, {"authorization", kAuth}, {"_parameters", QJsonArray{}}});
        const QString session = r.value("session").toString();
        const QJsonObject a = tcpCall(*sock,
            {{"path", "TsmPrincipal/EnviarArquivoAWS"}, {"session", session},
                {"_parameters", QJsonArray{QJsonObject{{"_stream", 0}}, "a", "{x}", "", ""}}, {"_streams", k.streams}});
        EXPECT_FALSE(a.value("continue").toBool());
        EXPECT_TRUE(a.value("error").toString().contains(QString::fromUtf8(k.error)))
            << a.value("error").toString().toStdString();
        EXPECT_TRUE(closedWithin(*sock, 2000));
    }
    // Without a session nothing is read at all.
    {
        auto sock = connectTo(s.server().tcpPort());
        const QJsonObject a = tcpCall(*sock,
            {{"path", "TsmPrincipal/EnviarArquivoAWS"}, {"authorization", kAuth}, {"_parameters", QJsonArray{}},
                {"_streams", QJsonArray{10}}});
        EXPECT_EQ(a.value("status").toInt(), 401);
    }
    // A stream cut short: the connection ends and its spool file goes.
    {
        auto sock = connectTo(s.server().tcpPort());
        const QJsonObject r
            = tcpCall(*sock, {{"path", "DSAdmin/Connect"}, {"authorization", kAuth}, {"_parameters", QJsonArray{}}});
        const QJsonObject go = tcpCall(*sock,
            {{"path", "TsmPrincipal/EnviarArquivoAWS"}, {"session", r.value("session")},
                {"_parameters", QJsonArray{QJsonObject{{"_stream", 0}}, "a", "{x}", "", ""}},
                {"_streams", QJsonArray{100000}}});
        ASSERT_TRUE(go.value("continue").toBool());
        sock->write(QByteArray(5000, 'x'));
        sock->waitForBytesWritten(2000);
        sock->abort();
    }
    for (int i = 0; i < 100 && !sobras().isEmpty(); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(sobras().isEmpty());

    // Over HTTP: a session is needed before the body, the length must be told,
    // and it is held to the file limit.
    QByteArray answer = rawHttp(s.server().httpPort(),
        "POST /datasnap/stream/TsmPrincipal/%22EnviarArquivoAWS%22 HTTP/1.1\r\n"
        "Host: x\r\nContent-Length: 250000000\r\n\r\n{");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 401")) << answer.toStdString();
    answer = rawHttp(s.server().httpPort(),
        "POST /datasnap/stream/TsmPrincipal/%22EnviarArquivoAWS%22 HTTP/1.1\r\nHost: x\r\n"
        "Authorization: "
            + kAuth.toLatin1() + "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 411")) << answer.toStdString();
    answer = rawHttp(s.server().httpPort(),
        "POST /datasnap/stream/TsmPrincipal/%22EnviarArquivoAWS%22 HTTP/1.1\r\nHost: x\r\n"
        "Authorization: "
            + kAuth.toLatin1() + "\r\nContent-Length: 250000000\r\n\r\n{");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
    // A body whose document announces more than it carries.
    QByteArray doc
        = QJsonDocument(QJsonObject{{"_parameters", QJsonArray{QJsonObject{{"_stream", 0}}, "a", "{x}", "", ""}},
                            {"_streams", QJsonArray{50}}})
              .toJson(QJsonDocument::Compact);
    QByteArray body(4, '\0');
    body[2] = char(doc.size() >> 8);
    body[3] = char(doc.size());
    body += doc + QByteArray(10, 'y');
    answer = rawHttp(s.server().httpPort(),
        "POST /datasnap/stream/TsmPrincipal/%22EnviarArquivoAWS%22 HTTP/1.1\r\nHost: x\r\n"
        "Authorization: "
            + kAuth.toLatin1() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.toStdString();
    EXPECT_TRUE(sobras().isEmpty());
}

// Numbers, dates and decimals beyond what their field or parameter holds are
// refused with its name, never wrapped or cut: in a provider's rows and in every
// method's parameters (one conversion serves them all).
TEST(HostileClients, ValuesOutOfRangeAreRefusedWithTheFieldsName)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    auto insert = [&](const QJsonValue& code) {
        const QJsonObject values{{"RELCODIGO", code}, {"NUCCODIGO", 1}, {"RELNOME", "Faixa.fr3"}};
        const QJsonObject delta{
            {"rows", QJsonArray{QJsonObject{{"id", 1}, {"status", "inserted"}, {"values", values}}}}};
        return s.call(C, "AS_ApplyUpdates", {"dspRelatorio", delta, 0, QJsonArray{}});
    };
    for (const QJsonValue& code : {QJsonValue(1e19), QJsonValue(-1e19), QJsonValue(9223372036854775808.0),
             QJsonValue(1.5), QJsonValue("99999999999999999999"), QJsonValue("12x")}) {
        const Answer a = insert(code);
        const QJsonObject r = a.result().at(0).toObject();
        EXPECT_FALSE(r.value("committed").toBool()) << QJsonDocument(a.body).toJson().toStdString();
        const QString error = a.errorText() + r.value("rows").toArray().at(0).toObject().value("error").toString();
        EXPECT_TRUE(error.contains("RELCODIGO") && error.contains("Valor inválido para inteiro"))
            << error.toStdString();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM RELATORIO WHERE RELNOME = 'Faixa.fr3'").toLongLong(), 0);
    }
    // The largest key the client's integer field holds is taken as it is; one
    // past it is refused naming the field's range.
    const Answer top = insert(QJsonValue(2147483647));
    EXPECT_TRUE(top.result().at(0).toObject().value("committed").toBool())
        << QJsonDocument(top.body).toJson().toStdString();
    for (const QJsonValue& code : {QJsonValue(2147483648.0), QJsonValue(qint64(1) << 62)}) {
        const QString error
            = insert(code).result().at(0).toObject().value("rows").toArray().at(0).toObject().value("error").toString();
        EXPECT_TRUE(error.contains("Campo RELCODIGO") && error.contains("-2147483648 a 2147483647"))
            << error.toStdString();
    }

    // Method parameters of each kind, through a signature of every type.
    MethodSignature sig;
    sig.serverClass = P;
    sig.name = QStringLiteral("Faixas");
    sig.params = {{"pCodigo", ArgType::Integer}, {"pValor", ArgType::Double}, {"pData", ArgType::DateTime},
        {"pArquivo", ArgType::Stream}};
    struct Case {
        int param;
        QJsonValue value;
        bool ok;
    };
    const Case cases[] = {{0, 2147483647, true}, {0, -2147483648.0, true}, {0, "  42 ", true}, {0, QJsonValue(), true},
        {0, 2147483648.0, false}, {0, 1e19, false}, {0, "3000000000", false}, {0, "abc", false}, {0, 1.5, false},
        {1, 1.5, true}, {1, "2,5", true}, {1, "muito", false}, {1, "inf", false}, {1, "nan", false},
        {2, "2024-02-29T10:00:00", true}, {2, QJsonValue(), true}, {2, "2023-02-29", false},
        {2, "2024-13-01T00:00:00", false}, {2, "ontem", false}, {2, 45000, false}, {3, QJsonArray{0, 255}, true},
        {3, QJsonValue(), true}, {3, "AAEC", false}, {3, QJsonArray{256}, false}, {3, QJsonArray{-1}, false},
        {3, QJsonArray{1.5}, false}, {3, QJsonArray{"1"}, false}};
    for (const Case& k : cases) {
        QJsonArray args{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()};
        args[k.param] = k.value;
        MethodCall call(s.server(), nullptr, sig, args);
        QString error;
        try {
            switch (k.param) {
            case 0:
                call.argInt(0);
                break;
            case 1:
                call.argDouble(1);
                break;
            case 2:
                call.argDateTime(2);
                break;
            default:
                call.argStream(3);
            }
        } catch (const MethodError& e) {
            error = e.message();
        }
        const std::string what = QJsonDocument(QJsonArray{k.value}).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(error.isEmpty(), k.ok) << sig.params[k.param].name.toStdString() << " " << what;
        if (!k.ok) {
            EXPECT_TRUE(error.contains(sig.params[k.param].name)) << error.toStdString();
        }
    }
    // And over the wire, a method's integer parameter out of range.
    const Answer a = s.call(P, "GetParametro", {3e9, "X"});
    EXPECT_TRUE(a.errorText().contains("pNucCodigo") && a.errorText().contains("Valor inválido para inteiro"))
        << a.errorText().toStdString();
}

// A stored file is exactly the bytes sent or nothing: a text where the byte list
// goes, or a number that is no byte, is refused and stores nothing.
TEST(HostileClients, StoredFilesAreTheBytesSentOrNothing)
{
    QTemporaryDir store;
    Config c = TestServer::defaultConfig();
    c.fileStoreDir = store.path();
    TestServer s(c);
    ASSERT_TRUE(s.logIn());
    const QString guid = QStringLiteral("{0b3e4a52-6f55-4c8e-9a3c-1d2e3f405060}");
    const QString key = QStringLiteral("0b3e4a52-6f55-4c8e-9a3c-1d2e3f405060");
    for (const QJsonValue& bytes : {QJsonValue("YWJj"), QJsonValue(QJsonArray{97, 300}), QJsonValue(QJsonArray{-3}),
             QJsonValue(QJsonArray{97, 1.25}), QJsonValue(QJsonObject{{"x", 1}})}) {
        const Answer a = s.call(P, "EnviarArquivoAWS", {bytes, "a.txt", guid, "", ""});
        EXPECT_FALSE(a.result().last().toBool() && a.errorText().isEmpty())
            << QJsonDocument(a.body).toJson().toStdString();
        EXPECT_FALSE(QFile::exists(QDir(store.path()).filePath(key)));
        EXPECT_FALSE(QFile::exists(QDir(store.path()).filePath(key + ".meta")));
    }
    const Answer ok = s.call(P, "EnviarArquivoAWS", {QJsonArray{97, 0, 255}, "a.txt", guid, "", ""});
    ASSERT_TRUE(ok.result().last().toBool()) << QJsonDocument(ok.body).toJson().toStdString();
    QFile stored(QDir(store.path()).filePath(key));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("a\0\xff", 3));
}
