/*
 * Runs the HTTP client against httplib servers in the same process, over real loopback sockets,
 * and compares both the returned answer and what the handlers captured. Handlers run on server
 * threads and write into locals of the test, so those locals are read only after the synchronous
 * client call has returned. Two outcomes are kept apart: a server that answers, even with 404, 500
 * or 307, gives an HttpResponse, while a failed connection, a cut or aborted body or a refused
 * handshake raises HttpError. Routes are registered before the server starts listening.
 */
#include "platform/net/http.h"
#include "platform/testing/testing.h"
#include "platform/xml/testing/autoridadeteste.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <thread>

using namespace qv::net;

namespace {

// An HTTP server on an ephemeral loopback port, for one test.
class LocalServer {
public:
    httplib::Server server;
    // Stays 0 until start() has bound, so url() gives a usable address only after that.
    int port = 0;
    // Returns void because ASSERT_GT can only be used in such a function; the caller reads `port`
    // through url().
    void start()
    {
        // A worker may sit on an idle kept-alive connection for this many seconds, which is also
        // how long stopping the server can be held up.
        server.set_keep_alive_timeout(1);
        // The system picks a free port, so tests do not collide. Binding here, before the thread
        // exists, means the port is known without any synchronisation.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // listen_after_bind() blocks until stop() is called, hence a thread of its own.
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() acts on a running server only. Without this wait, a test that ended very early
        // could stop nothing and then hang in the join.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // stop() has to come first, since it is what makes the thread's function return. joinable() is
    // false when start() never got as far as the thread; a std::thread destroyed while still
    // joinable would end the process.
    ~LocalServer()
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    // The path is substituted last, so a percent sequence inside it is not taken for another
    // placeholder.
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)); }

private:
    std::thread thread;
};

} // namespace

TEST(Http, GetWithQueryAndHeadersAndStatusesAreAnswersNotErrors)
{
    LocalServer s;
    // Answers 200 for one cnpj and 404 for the rest, so the status also shows whether the query
    // string arrived intact.
    s.server.Get("/v1/management/quilvaneconfig", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("cnpj") != "12345678000195") {
            res.status = 404;
            res.set_content("{\"erro\":\"não encontrado\"}", "application/json");
            return;
        }
        // Echoes the request header back, which lets the test see that the client's default header
        // was really sent.
        res.set_header("X-Eco", req.get_header_value("Authorization"));
        res.set_content("{\"serHost\":\"srv\",\"serPorta\":211}", "application/json");
    });
    s.start();
    HttpClient client;
    client.setDefaultHeader("Authorization", "Bearer abc");
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("cnpj"), QStringLiteral("12345678000195"));
    const HttpResponse ok = client.get(s.url("/v1/management/quilvaneconfig"), q);
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.isSuccess());
    // The server wrote "X-Eco": the lookup must ignore case, as HTTP header names do.
    EXPECT_EQ(ok.header("x-eco"), QByteArray("Bearer abc"));
    EXPECT_EQ(ok.json().object().value("serPorta").toInt(), 211);

    // Without clear() the first cnpj would still lead the query, and the handler, which reads the
    // first value, would answer 200 again.
    q.clear();
    q.addQueryItem(QStringLiteral("cnpj"), QStringLiteral("1"));
    const HttpResponse missing = client.get(s.url("/v1/management/quilvaneconfig"), q);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.text(), QStringLiteral("{\"erro\":\"não encontrado\"}"));
}

TEST(Http, FormPostsAreEncodedInTheChosenCodePageAndJsonPostsCarryJson)
{
    LocalServer s;
    std::string formBody, formType, jsonBody, jsonType;
    s.server.Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
        formBody = req.body;
        formType = req.get_header_value("Content-Type");
        res.set_content("ok", "text/plain");
    });
    s.server.Post("/auth/login", [&](const httplib::Request& req, httplib::Response& res) {
        jsonBody = req.body;
        jsonType = req.get_header_value("Content-Type");
        res.set_content("{\"token\":\"t1\"}", "application/json");
    });
    s.start();
    HttpClient client;
    // In Windows-1252 each accented letter is one byte: á becomes %E1, ç %E7 and ã %E3. Spaces
    // turn into "+", so a literal plus must be sent as %2B, and the "&" inside a value as %26 to
    // keep it from starting a new field.
    const FormFields fields{{"dt", QStringLiteral("Cadastro de Funcionário & Ação")}, {"v", "1"}, {"x", "a+b=c/d"}};
    EXPECT_EQ(client.postForm(s.url("/collect"), fields, TextEncoding::Windows1252).status, 200);
    EXPECT_EQ(formBody, "dt=Cadastro+de+Funcion%E1rio+%26+A%E7%E3o&v=1&x=a%2Bb%3Dc%2Fd");
    // rfind with position 0 is a "starts with" test, which leaves room for a charset parameter
    // after the type.
    EXPECT_EQ(formType.rfind("application/x-www-form-urlencoded", 0), 0u);
    // No encoding is given here, so this pins the default: UTF-8, where the same ç takes two
    // bytes, C3 A7.
    client.postForm(s.url("/collect"), {{"dt", QStringLiteral("ç")}});
    EXPECT_EQ(formBody, "dt=%C3%A7");

    QJsonObject login{{"jwtusername", QStringLiteral("joão")}, {"CLICODIGO", "7"}};
    const HttpResponse r = client.postJson(s.url("/auth/login"), QJsonDocument(login));
    EXPECT_EQ(r.json().object().value("token").toString(), QStringLiteral("t1"));
    // Compared as parsed objects, because key order and spacing in the text carry no meaning.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(jsonBody)).object(), login);
    EXPECT_EQ(jsonType.rfind("application/json", 0), 0u);
}

TEST(Http, TransportFailuresRaiseClearPortugueseErrors)
{
    HttpClient client;
    // A port nobody listens on: bind one and close it again.
    int freePort;
    {
        // The probe is closed at the end of this block, which frees the port number before the
        // client tries it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    try {
        client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(freePort)));
        FAIL();
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Falha na comunicação com http://127.0.0.1")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("recusada"))) << e.message().toStdString();
    }
    // A scheme other than HTTP and an address without scheme or host must both raise the same
    // error type as a network failure.
    EXPECT_THROW(client.get(QUrl(QStringLiteral("ftp://127.0.0.1/x"))), HttpError);
    EXPECT_THROW(client.get(QUrl(QStringLiteral("sem-endereco"))), HttpError);

    LocalServer s;
    s.server.Get("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        res.set_content("tarde", "text/plain");
    });
    s.server.Get("/grande", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200000, 'x'), "text/plain");
    });
    s.server.Get("/texto", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("não é json", "text/plain; charset=utf-8");
    });
    s.start();
    HttpRequest slow;
    slow.url = s.url("/lento");
    // The handler sleeps for 600 ms, so the client has to give up about 450 ms before any answer
    // exists.
    slow.timeoutMs = 150;
    try {
        client.send(slow);
        FAIL();
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.isTimeout());
        EXPECT_TRUE(e.message().contains(QStringLiteral("tempo de espera"))) << e.message().toStdString();
    }
    HttpRequest big;
    big.url = s.url("/grande");
    // The answer has 200000 bytes, far over this limit; it must raise an error rather than return
    // a truncated body.
    big.maxResponseBytes = 1000;
    EXPECT_THROW(client.send(big), HttpError);
    // The request itself succeeds, as the last check of this test shows; it is json() that raises,
    // on a body that does not parse.
    EXPECT_THROW(client.get(s.url("/texto")).json(), HttpError);
    // The client is still usable after failures.
    EXPECT_EQ(client.get(s.url("/texto")).text(), QStringLiteral("não é json"));
}

TEST(Http, HttpsPeersAreVerified)
{
    // A plain-HTTP server spoken to over TLS fails the handshake: nothing is
    // accepted without a verified TLS session.
    LocalServer s;
    s.server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    s.start();
    HttpClient client;
    HttpRequest r;
    r.url = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(s.port));
    r.timeoutMs = 3000;
    // Not set by the test: it pins that verification is on by default.
    EXPECT_TRUE(r.verifyPeer);
    EXPECT_THROW(client.send(r), HttpError);
}

TEST(Http, DownloadsStreamIntoTheSinkWithProgressAndRefuseShortBodies)
{
    // Declared before the server, so it outlives the threads that read it by reference.
    const std::string payload(300000, 'x');
    LocalServer s;
    s.server.Get("/whole",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(payload, "application/octet-stream"); });
    s.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<h1>Not Found</h1>", "text/html");
    });
    // The provider is first called at offset 0 and writes 150000 of the 300000 announced bytes. At
    // the next call the offset is 150000, and returning false makes httplib drop the connection.
    s.server.Get("/short", [&](const httplib::Request&, httplib::Response& res) {
        // Announces the whole payload, sends half of it and drops the connection.
        res.set_content_provider(
            payload.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= payload.size() / 2)
                    return false;
                sink.write(payload.data() + offset, payload.size() / 2);
                return true;
            });
    });
    s.start();
    HttpClient client;

    {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QList<QPair<qint64, qint64>> events;
        HttpRequest r;
        r.url = s.url("/whole");
        const HttpResponse answer = client.download(r, sink, [&](qint64 got, qint64 total) {
            events.append({got, total});
            return true;
        });
        EXPECT_EQ(answer.status, 200);
        // A successful body goes to the sink alone and is not also kept in memory.
        EXPECT_TRUE(answer.body.isEmpty());
        EXPECT_EQ(sink.data().size(), qsizetype(payload.size()));
        // At least an opening report of 0 bytes and a closing one with the full size; in between,
        // the count must grow strictly, with no repeated report.
        ASSERT_GE(events.size(), 2);
        EXPECT_EQ(events.first(), (QPair<qint64, qint64>(0, qint64(payload.size()))));
        EXPECT_EQ(events.last(), (QPair<qint64, qint64>(qint64(payload.size()), qint64(payload.size()))));
        for (int i = 1; i < events.size(); ++i)
            EXPECT_GT(events[i].first, events[i - 1].first);
    }
    {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        bool called = false;
        HttpRequest r;
        r.url = s.url("/missing");
        // The assignment sets the flag and returns true, so a wrong call would be noticed without
        // aborting the transfer. An error page belongs in `body`: written to the sink, it would
        // pass for the downloaded file.
        const HttpResponse answer = client.download(r, sink, [&](qint64, qint64) { return called = true; });
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body, "<h1>Not Found</h1>");
        EXPECT_TRUE(sink.data().isEmpty());
        EXPECT_FALSE(called);
    }
    {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        HttpRequest r;
        r.url = s.url("/short");
        try {
            client.download(r, sink);
            ADD_FAILURE() << "a short body was accepted";
        } catch (const HttpError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("antes do tamanho anunciado")))
                << e.message().toStdString();
        }
    }
    {
        // An abort by the progress callback is an error, not a short success.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        HttpRequest r;
        r.url = s.url("/whole");
        // The opening report of 0 lets the transfer go on; the first report of 1000 bytes or more
        // returns false and aborts it.
        EXPECT_THROW(client.download(r, sink, [](qint64 got, qint64) { return got < 1000; }), HttpError);
    }
}

TEST(Http, SoapPostsCarryTheActionAndAFaultIsAnAnswer)
{
    LocalServer s;
    QByteArray tipo, acao, corpo;
    s.server.Post("/ws", [&](const httplib::Request& req, httplib::Response& res) {
        tipo = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        acao = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
        corpo = QByteArray::fromStdString(req.body);
        // SOAP 1.1 sends faults with status 500, so the client has to hand the body back for the
        // caller to read the fault.
        res.status = 500;
        res.set_content("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
                        "<faultstring>falhou</faultstring></s:Fault></s:Body></s:Envelope>",
            "text/xml");
    });
    // A 307 asks for the same POST to be repeated at the new address. If the client followed it,
    // the "/ws" handler would fill `corpo` again.
    s.server.Post("/movido", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ws", 307); });
    s.start();
    HttpClient client;
    HttpRequest r;
    r.url = s.url("/ws");
    const HttpResponse a = client.postSoap(r, "<e>ação</e>", "urn:servico/Operacao");
    EXPECT_EQ(a.status, 500);
    EXPECT_TRUE(a.body.contains("<faultstring>falhou</faultstring>"));
    EXPECT_EQ(tipo, QByteArray("text/xml; charset=utf-8"));
    // The action is passed bare and arrives inside double quotes, which the client adds.
    EXPECT_EQ(acao, QByteArray("\"urn:servico/Operacao\""));
    EXPECT_EQ(corpo, QByteArray("<e>ação</e>"));
    // The envelope is not sent on to another address.
    corpo.clear();
    r.url = s.url("/movido");
    EXPECT_EQ(client.postSoap(r, "<e/>", "x").status, 307);
    EXPECT_TRUE(corpo.isEmpty());
}

TEST(Http, ClientCertificatesGoFromMemoryAndABadOneIsRefusedClearly)
{
    qv::xml::teste::AutoridadeTeste ac;
    if (!ac.pronta())
        GTEST_SKIP() << "openssl not available";
    const QString testca = qv::testing::sourceDir() + QStringLiteral("/server/testca/");
    // Two authorities are at work: the server shows a certificate from the testca folder, while
    // client certificates are checked against the CA of `ac`.
    httplib::SSLServer server((testca + QStringLiteral("server.pem")).toLocal8Bit().constData(),
        (testca + QStringLiteral("server.key")).toLocal8Bit().constData(), ac.caPem().toLocal8Bit().constData());
    ASSERT_TRUE(server.is_valid());
    server.Post("/ws", [](const httplib::Request& req, httplib::Response& res) {
        // SSL_get1_peer_certificate gives a reference that must be released. Without a certificate
        // the name stays empty, and X509_free accepts null.
        X509* cert = req.ssl ? SSL_get1_peer_certificate(req.ssl) : nullptr;
        char nome[256] = {0};
        if (cert)
            X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nome, sizeof nome);
        X509_free(cert);
        res.set_content(nome, "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    HttpClient client;
    HttpRequest r;
    r.url = QUrl(QStringLiteral("https://localhost:%1/ws").arg(port));
    r.caBundle = testca + QStringLiteral("ca.pem");
    r.timeoutMs = 10000;
    r.clientCertificate = {ac.pfx(QStringLiteral("valido")), qv::xml::teste::AutoridadeTeste::senha()};
    // The body is the common name the server read from the certificate, which shows that the one
    // given in memory was really presented.
    EXPECT_EQ(client.postSoap(r, "<e/>", "x").body, QByteArray("EMPRESA TESTE LTDA:12345678000190"));

    // Only the password changes, so the failure comes from opening the certificate and not from
    // the server.
    r.clientCertificate.password = "errada";
    try {
        client.postSoap(r, "<e/>", "x");
        ADD_FAILURE() << "sent with a wrong password";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("o certificado do cliente não pôde ser usado")))
            << e.message().toStdString();
    }
    // Without a certificate, or with one of another authority, the handshake is refused.
    r.clientCertificate = {};
    EXPECT_THROW(client.postSoap(r, "<e/>", "x"), HttpError);
    r.clientCertificate = {ac.pfx(QStringLiteral("outra")), qv::xml::teste::AutoridadeTeste::senha()};
    EXPECT_THROW(client.postSoap(r, "<e/>", "x"), HttpError);

    // Same order as in LocalServer: stop() lets the thread's function return, then join() can
    // finish.
    server.stop();
    t.join();
}
