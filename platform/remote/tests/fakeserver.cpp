/*
 * Plays the application server inside the test process, on a loopback port, over HTTP through
 * httplib or over length-framed TCP on raw sockets. Either route turns a request into a FakeCall
 * and hands it to answerFor, which records it, checks authorization and session expiry, and asks
 * the test's handler for the result. Only then may takeFault pick a fault, which the route applies
 * to the finished answer or to its connection. Calls run on server threads, so the call list sits
 * behind a mutex and the countdowns are atomic.
 */
#include "fakeserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace qv::remote::testing {

// Binds to port 0 so that the kernel picks a free port, then reads the choice back into `port`
// with getsockname. The caller owns the returned descriptor. Clients can connect as soon as
// listen() has returned, since the kernel queues them until accept().
int listenLoopback(int& port, int backlog)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Loops because recv() may hand over fewer bytes than asked. A close or an error gives false even
// when part of the data came; n = 0 gives true without touching the socket, so an empty frame is
// read normally.
bool readExact(int fd, char* buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, buf + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& b)
{
    size_t sent = 0;
    while (sent < size_t(b.size())) {
        // MSG_NOSIGNAL: a client that has hung up gives an error here, not a SIGPIPE that would
        // end the whole test process.
        const ssize_t r = ::send(fd, b.constData() + sent, size_t(b.size()) - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += size_t(r);
    }
    return true;
}

namespace {

// Lingering switched on with a time of zero makes close() send a reset in place of an orderly end,
// so the client meets ECONNRESET.
void resetClose(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

} // namespace

// Only one half is in use, by protocol: `http` and its thread, or the listening socket with the
// accept thread and one thread per connection. The destructor tells them apart by whether `http`
// is set.
struct FakeServer::Impl {
    FakeServer& s;
    explicit Impl(FakeServer& owner) : s(owner) { }
    // HTTP
    std::unique_ptr<httplib::Server> http;
    std::thread httpThread;
    // TCP
    int listenFd = -1;
    std::thread acceptThread;
    // Guards connThreads and connFds, which the accept thread fills and the destructor walks.
    std::mutex connMutex;
    std::vector<std::thread> connThreads;
    std::vector<int> connFds;
    std::atomic<bool> stopping{false};

    void serveTcpConnection(int fd)
    {
        for (;;) {
            char head[4];
            if (!readExact(fd, head, 4))
                break;
            // Big-endian length: 00 00 01 2C is 300. Without the uchar casts a byte above 7F could
            // be sign-extended and spoil the higher bits.
            const quint32 len = (quint32(uchar(head[0])) << 24) | (quint32(uchar(head[1])) << 16)
                | (quint32(uchar(head[2])) << 8) | quint32(uchar(head[3]));
            QByteArray body(int(len), '\0');
            if (!readExact(fd, body.data(), len))
                break;
            const QJsonObject req = QJsonDocument::fromJson(body).object();
            FakeCall c;
            // "TsmPrincipal/Ping" gives the class and the method; value() yields an empty string
            // for a part that is absent.
            const QStringList path = req.value("path").toString().split('/');
            c.serverClass = path.value(0);
            c.method = path.value(1);
            c.params = req.value("_parameters").toArray();
            c.session = req.value("session").toString();
            c.authorization = req.value("authorization").toString().toLatin1();
            int status = 200;
            QByteArray answer = s.answerFor(c, &status);
            // A frame has no status line, so the status travels in the document, where the
            // client's decode() looks for it beside "error".
            if (status != 200) {
                QJsonObject o = QJsonDocument::fromJson(answer).object();
                o.insert("status", status);
                answer = QJsonDocument(o).toJson(QJsonDocument::Compact);
            }
            Fault f = Fault::None;
            // The class is tested first because takeFault uses up one of the counted faults; a
            // DSAdmin call must not spend it.
            const bool faulty = c.serverClass != "DSAdmin" && s.takeFault(f);
            if (faulty) {
                if (f == Fault::CloseBeforeAnswer) {
                    ::close(fd);
                    return;
                }
                if (f == Fault::ResetConnection) {
                    resetClose(fd);
                    return;
                }
                if (f == Fault::Garbage)
                    answer = "<html>not json</html>";
                // Cut before the length is computed, so the frame is complete and only its JSON is
                // broken.
                if (f == Fault::TruncatedJson)
                    answer.chop(answer.size() / 2);
                if (f == Fault::Delay)
                    std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs.load()));
            }
            QByteArray frame(4, '\0');
            frame[0] = char(answer.size() >> 24);
            frame[1] = char(answer.size() >> 16);
            frame[2] = char(answer.size() >> 8);
            frame[3] = char(answer.size());
            frame += answer;
            // Here the head still announces the full length: for a 100-byte answer, 52 of the 104
            // frame bytes leave, which is the head and 48 bytes of the document. `faulty` is
            // needed because takeFault sets f even when it returns false.
            if (faulty && f == Fault::CloseMidAnswer) {
                writeAll(fd, frame.left(frame.size() / 2));
                ::close(fd);
                return;
            }
            writeAll(fd, frame);
        }
        ::close(fd);
    }
};

FakeServer::FakeServer(Protocol protocol) : protocol_(protocol), d_(std::make_unique<Impl>(*this))
{
    if (protocol == Protocol::Http) {
        // Faults at the socket level need a raw server; everything else goes
        // through httplib. The raw part shares the listening socket logic below.
        d_->http = std::make_unique<httplib::Server>();
        d_->http->set_keep_alive_max_count(1000000);
        d_->http->set_keep_alive_timeout(1); // lets stop() end soon
        d_->http->set_tcp_nodelay(true);
        d_->http->Post(R"(/datasnap/rest/([^/]+)/(?:%22|")([^/"%]+)(?:%22|"))",
            [this](const httplib::Request& req, httplib::Response& res) {
                FakeCall c;
                c.serverClass = QString::fromStdString(req.matches[1]);
                c.method = QString::fromStdString(req.matches[2]);
                c.params = QJsonDocument::fromJson(QByteArray::fromStdString(req.body))
                               .object()
                               .value("_parameters")
                               .toArray();
                const std::string pragma = req.get_header_value("Pragma");
                // rfind at position 0 is a "starts with" test; the prefix is 10 characters long,
                // so "dssession=7" leaves "7".
                if (pragma.rfind("dssession=", 0) == 0)
                    c.session = QString::fromStdString(pragma.substr(10));
                c.authorization = QByteArray::fromStdString(req.get_header_value("Authorization"));
                int status = 200;
                QByteArray answer = answerFor(c, &status);
                res.status = status;
                // Over HTTP the new session travels in this header; over TCP answerFor puts it
                // into the document.
                if (c.serverClass == "DSAdmin" && c.method == "Connect" && status == 200)
                    res.set_header("Pragma",
                        ("dssession=" + QString::number(++sessionCounter_) + ",dssessionexpires=1200000")
                            .toStdString());
                Fault f = Fault::None;
                if (c.serverClass != "DSAdmin" && takeFault(f)) {
                    if (f == Fault::Garbage) {
                        res.set_content("<html>not json</html>", "text/html");
                        return;
                    }
                    if (f == Fault::TruncatedJson)
                        answer.chop(answer.size() / 2);
                    if (f == Fault::Delay)
                        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
                    if (f == Fault::CloseMidAnswer || f == Fault::CloseBeforeAnswer || f == Fault::ResetConnection) {
                        const std::string full = answer.toStdString();
                        const bool before = f != Fault::CloseMidAnswer;
                        // The full size is declared, but half the body or none of it is written.
                        // `full` is captured by value because the provider runs after this handler
                        // has returned.
                        res.set_content_provider(
                            full.size(), "application/json", [full, before](size_t, size_t, httplib::DataSink& sink) {
                                if (!before)
                                    sink.write(full.data(), full.size() / 2);
                                return false; // abort: the connection is closed
                            });
                        return;
                    }
                }
                res.set_content(answer.toStdString(), "application/json");
            });
        port_ = d_->http->bind_to_any_port("127.0.0.1");
        d_->httpThread = std::thread([this] { d_->http->listen_after_bind(); });
        // Waits for the loop to run, so that a destructor called right away stops a running
        // server.
        while (!d_->http->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
        d_->listenFd = listenLoopback(port_);
        d_->acceptThread = std::thread([this] {
            for (;;) {
                const int fd = ::accept(d_->listenFd, nullptr, nullptr);
                if (fd < 0 || d_->stopping)
                    break;
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                ++accepted_;
                std::lock_guard<std::mutex> g(d_->connMutex);
                d_->connFds.push_back(fd);
                d_->connThreads.emplace_back([this, fd] { d_->serveTcpConnection(fd); });
            }
        });
    }
}

FakeServer::~FakeServer()
{
    d_->stopping = true;
    if (d_->http) {
        d_->http->stop();
        if (d_->httpThread.joinable())
            d_->httpThread.join();
    } else {
        ::shutdown(d_->listenFd, SHUT_RDWR);
        ::close(d_->listenFd);
        if (d_->acceptThread.joinable())
            d_->acceptThread.join();
        // The accept thread has been joined by now, so no connection can be added. Joining under
        // the lock cannot deadlock on it, as serveTcpConnection does not take connMutex.
        std::lock_guard<std::mutex> g(d_->connMutex);
        for (int fd : d_->connFds)
            ::shutdown(fd, SHUT_RDWR);
        for (auto& t : d_->connThreads)
            if (t.joinable())
                t.join();
    }
}

// Takes one unit without going below zero, even with several threads: a failed exchange reloads n
// and tries again. A count of 2 gives true twice, then false.
bool FakeServer::takeOne(std::atomic<int>& count)
{
    int n = count.load();
    while (n > 0 && !count.compare_exchange_weak(n, n - 1)) { }
    return n > 0;
}

bool FakeServer::takeFault(Fault& f)
{
    f = fault.load();
    if (f == Fault::None)
        return false;
    // fetch_sub returns the value before the subtraction: with a count of 2, two calls see 2 and 1
    // and are spoiled, and the next sees 0.
    if (faultCount.fetch_sub(1) <= 0)
        return false;
    return true;
}

void FakeServer::record(const FakeCall& c)
{
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back(c);
}

// Returns a copy made under the lock, so a test can go through it while calls still arrive.
std::vector<FakeCall> FakeServer::calls() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return calls_;
}

// The order matters: recording comes first, so refused calls are listed too; authorization covers
// DSAdmin as well; DSAdmin is answered before the expiry check, so a client can still connect
// while sessions are being expired.
QByteArray FakeServer::answerFor(const FakeCall& c, int* status)
{
    record(c);
    *status = 200;
    auto error = [&](const QString& text, int st, bool expired = false) {
        *status = st;
        QJsonObject o{{"error", text}};
        if (expired)
            o.insert("SessionExpired", true);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    if (!requiredAuthorization.isEmpty() && c.authorization != requiredAuthorization.toLatin1())
        return error("Usuário ou senha do DataSnap inválidos", 401);
    QJsonObject answer;
    if (c.serverClass == "DSAdmin") {
        if (c.method == "Connect") {
            answer.insert("result", QJsonArray{true});
            if (protocol_ == Protocol::Tcp)
                answer.insert("session", QString::number(++sessionCounter_));
        } else {
            answer.insert("result", QJsonArray());
        }
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    // While expireSessions is set, the expireNextCalls countdown is left untouched.
    if (expireSessions || takeOne(expireNextCalls))
        return error("Session Expired", 500, true);
    if (!handler)
        return error("no handler", 500);
    try {
        answer.insert("result", handler(c));
    } catch (const FakeError& e) {
        return error(e.text, e.status);
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// A port the kernel has just given out and on which this process no longer listens, for tests of a
// refused connection.
int closedPort()
{
    int port = 0;
    const int fd = listenLoopback(port);
    ::close(fd);
    return port;
}

} // namespace qv::remote::testing
