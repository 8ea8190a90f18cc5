// The TCP/IP transport over the system's sockets against raw loopback peers
// that misbehave at the byte level: answers cut short, never sent, larger than
// the bound or dribbled a byte at a time, requests the peer does not read, a
// refused or unanswered connect and calls interrupted by signals.
#include "fakeserver.h"

#include "platform/remote/errors.h"
#include "platform/remote/transport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv::remote;
using namespace qv::remote::testing;

namespace {

// One request's document, or an empty object when the client went away.
QJsonObject readRequest(int fd)
{
    uchar head[4];
    if (!readExact(fd, reinterpret_cast<char*>(head), 4))
        return {};
    const quint32 len = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
    QByteArray body(qsizetype(len), Qt::Uninitialized);
    if (!readExact(fd, body.data(), len))
        return {};
    return QJsonDocument::fromJson(body).object();
}

QByteArray head(quint32 len)
{
    QByteArray h(4, '\0');
    h[0] = char(len >> 24);
    h[1] = char(len >> 16);
    h[2] = char(len >> 8);
    h[3] = char(len);
    return h;
}

QByteArray frame(const QJsonArray& result)
{
    const QByteArray doc = QJsonDocument(QJsonObject{{"result", result}}).toJson(QJsonDocument::Compact);
    return head(quint32(doc.size())) + doc;
}

// A loopback listener whose connections each run `serve` on a thread of their
// own; the connection is closed when `serve` returns.
class RawPeer {
public:
    explicit RawPeer(std::function<void(int)> serve) : serve_(std::move(serve))
    {
        listen_ = listenLoopback(port_);
        accept_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    return;
                if (stopping_) {
                    ::close(fd);
                    return;
                }
                ++accepted_;
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::lock_guard<std::mutex> g(mutex_);
                open_.push_back(fd);
                threads_.emplace_back([this, fd] {
                    serve_(fd);
                    std::lock_guard<std::mutex> g(mutex_);
                    open_.erase(std::find(open_.begin(), open_.end(), fd));
                    ::close(fd);
                });
            }
        });
    }
    ~RawPeer()
    {
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        accept_.join();
        ::close(listen_);
        {
            std::lock_guard<std::mutex> g(mutex_);
            for (int fd : open_)
                ::shutdown(fd, SHUT_RDWR); // ends the peers' reads
        }
        for (auto& t : threads_)
            t.join();
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    int port() const { return port_; }
    int accepted() const { return accepted_; }

private:
    std::function<void(int)> serve_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread accept_;
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> threads_;
};

TransportSettings settings(int port, int callMs = 3000)
{
    TransportSettings s;
    s.protocol = QStringLiteral("tcp/ip");
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutMs = 3000;
    s.callTimeoutMs = callMs;
    return s;
}

QString failureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const qv::data::EDatabaseError& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Waits for the client's close: the peer's thread ends with the client's socket.
void drain(int fd)
{
    char b[4096];
    while (::recv(fd, b, sizeof b, 0) > 0) { }
}

} // namespace

TEST(TcpTransport, AnswersCutShortAreALostConnectionAndTheSocketIsNotReused)
{
    struct Case {
        const char* name;
        std::function<void(int)> answer; // after the request is read; the peer then closes
        const char* expected;
    };
    const QByteArray whole = frame(QJsonArray{"pong"});
    const Case cases[] = {
        {"nothing", [](int) {}, "Connection Closed Gracefully. (TsmPrincipal.Ping)"},
        {"half a head", [&](int fd) { writeAll(fd, whole.left(2)); },
            "Connection Closed Gracefully. (TsmPrincipal.Ping)"},
        {"half the document", [&](int fd) { writeAll(fd, whole.left(whole.size() / 2)); },
            "Connection Closed Gracefully. (TsmPrincipal.Ping)"},
        // A head that claims far more than comes: the read holds what came, not the claim.
        {"a head of 200 MB and ten bytes", [](int fd) { writeAll(fd, head(200u << 20) + QByteArray(10, 'x')); },
            "Connection Closed Gracefully. (TsmPrincipal.Ping)"},
        {"a reset",
            [](int fd) {
                linger l{1, 0}; // the close that follows is a reset
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            },
            "Connection reset by peer (TsmPrincipal.Ping)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer([&](int fd) {
            if (!readRequest(fd).isEmpty())
                c.answer(fd);
        });
        auto t = makeTcpTransport(settings(peer.port()));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureText([&] { t->call("TsmPrincipal", "Ping", {}); }), c.expected);
        EXPECT_LT(clock.elapsed(), 2000);
        // The session lived on that socket: the next call says so, without a new one.
        EXPECT_EQ(failureText([&] { t->call("TsmPrincipal", "Ping", {}); }), "Connection Closed Gracefully.");
        EXPECT_EQ(peer.accepted(), 1);
    }
}

TEST(TcpTransport, AServerThatNeverAnswersEndsTheCallAtItsTime)
{
    RawPeer peer([](int fd) {
        readRequest(fd);
        drain(fd); // holds the socket open, silent, until the client closes it
    });
    auto t = makeTcpTransport(settings(peer.port(), 300));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureText([&] { t->call("TsmPrincipal", "Ping", {}); }),
        "Error receiving data: o servidor não respondeu em 300 ms (TsmPrincipal.Ping)");
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST(TcpTransport, AServerThatReadsNothingEndsALargeRequestAtItsTime)
{
    // The request fills both sockets' buffers; the rest cannot leave.
    std::atomic<bool> release{false};
    RawPeer peer([&](int) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    auto t = makeTcpTransport(settings(peer.port(), 300));
    const QString big(16 << 20, QLatin1Char('a'));
    // The call's time starts once its document is written: that writing, timed
    // apart, is left out of the bound.
    QElapsedTimer clock;
    clock.start();
    const qsizetype written = QJsonDocument(QJsonObject{{"_parameters", QJsonArray{big}}}).toJson().size();
    const qint64 writing = clock.restart();
    EXPECT_GT(written, big.size());
    EXPECT_EQ(failureText([&] { t->call("TsmPrincipal", "Eco", QJsonArray{big}); }),
        "Error sending data: o servidor não respondeu em 300 ms (TsmPrincipal.Eco)");
    EXPECT_LT(clock.elapsed(), 2 * writing + 1400);
    release = true;
}

TEST(TcpTransport, ConnectFailuresNameTheirCause)
{
    {
        int port = 0;
        ::close(listenLoopback(port, 1)); // nothing listens there now
        auto t = makeTcpTransport(settings(port));
        EXPECT_EQ(failureText([&] { t->call("DSAdmin", "Connect", {}); }),
            QStringLiteral("Connection refused (127.0.0.1:%1)").arg(port));
    }
    {
        // A listener whose queue is full and never accepts: the handshake goes
        // unanswered, and the connect ends at its own time.
        int port = 0;
        const int fd = listenLoopback(port, 0);
        std::vector<int> fillers;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        for (int i = 0; i < 4; ++i) {
            const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        TransportSettings s = settings(port);
        s.connectTimeoutMs = 300;
        auto t = makeTcpTransport(s);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureText([&] { t->call("DSAdmin", "Connect", {}); }),
            QStringLiteral("Socket Error: tempo esgotado ao conectar a 127.0.0.1:%1").arg(port));
        EXPECT_LT(clock.elapsed(), 1500);
        for (int f : fillers)
            ::close(f);
        ::close(fd);
    }
}

TEST(TcpTransport, AnAnswerLargerThanTheBoundIsRefusedBeforeItsBytes)
{
    for (const quint32 len : {256u * 1024 * 1024 + 1, 0xffffffffu}) {
        SCOPED_TRACE(len);
        RawPeer peer([len](int fd) {
            readRequest(fd);
            writeAll(fd, head(len));
            drain(fd);
        });
        auto t = makeTcpTransport(settings(peer.port()));
        try {
            t->call("TsmPrincipal", "Ping", {});
            ADD_FAILURE() << "no error";
        } catch (const EInvalidAnswer& e) {
            EXPECT_EQ(e.Message(),
                QStringLiteral("Resposta inválida do servidor de aplicação (TsmPrincipal.Ping): quadro de %1 bytes")
                    .arg(len));
        }
        EXPECT_EQ(failureText([&] { t->call("TsmPrincipal", "Ping", {}); }), "Connection Closed Gracefully.");
    }
}

TEST(TcpTransport, AnswersArriveWholeHoweverThePeerCutsThem)
{
    // An answer a byte at a time, one of several megabytes in uneven pieces, and
    // two answers in one write (the second waits for its own call).
    const QString large = [] {
        QString s;
        for (int i = 0; s.size() < (3 << 20); ++i)
            s += QString::number(i) + QLatin1Char(',');
        return s;
    }();
    const QByteArray small = frame(QJsonArray{"olá ção", 42});
    const QByteArray big = frame(QJsonArray{large});
    RawPeer peer([&](int fd) {
        QJsonObject req = readRequest(fd);
        for (char b : small) {
            if (!writeAll(fd, QByteArray(1, b)))
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        req = readRequest(fd);
        for (qsizetype at = 0, piece = 1; at < big.size(); at += piece, piece = piece * 7 % 65521 + 1)
            if (!writeAll(fd, big.mid(at, piece)))
                return;
        req = readRequest(fd);
        writeAll(fd, frame(QJsonArray{1}) + frame(QJsonArray{2}));
        req = readRequest(fd);
        drain(fd);
    });
    auto t = makeTcpTransport(settings(peer.port(), 10000));
    EXPECT_EQ(t->call("TsmPrincipal", "Um", {}), (QJsonArray{"olá ção", 42}));
    const QJsonArray r = t->call("TsmPrincipal", "Grande", {});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0).toString(), large);
    EXPECT_EQ(t->call("TsmPrincipal", "Dois", {}), QJsonArray{1});
    EXPECT_EQ(t->call("TsmPrincipal", "Segundo", {}), QJsonArray{2});
    EXPECT_EQ(peer.accepted(), 1);
}

TEST(TcpTransport, ALargeRequestLeavesWholeToASlowReader)
{
    // The peer reads in small pieces with pauses: the client's sends are partial.
    const QString big(6 << 20, QLatin1Char('b'));
    std::atomic<qsizetype> seen{0};
    RawPeer peer([&](int fd) {
        uchar h[4];
        if (!readExact(fd, reinterpret_cast<char*>(h), 4))
            return;
        const quint32 len = (quint32(h[0]) << 24) | (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
        QByteArray body(qsizetype(len), Qt::Uninitialized);
        for (quint32 got = 0; got < len;) {
            const ssize_t r = ::recv(fd, body.data() + got, qMin<quint32>(len - got, 100000), 0);
            if (r <= 0)
                return;
            got += quint32(r);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const QJsonObject req = QJsonDocument::fromJson(body).object();
        seen = req.value("_parameters").toArray().at(0).toString().size();
        writeAll(fd, frame(QJsonArray{true}));
        drain(fd);
    });
    auto t = makeTcpTransport(settings(peer.port(), 20000));
    EXPECT_EQ(t->call("TsmPrincipal", "Eco", QJsonArray{big}), QJsonArray{true});
    EXPECT_EQ(seen.load(), big.size());
}

TEST(TcpTransport, SignalsDoNotEndACall)
{
    // A handler without SA_RESTART: each signal interrupts the waits and reads.
    struct sigaction act {
    }, old{};
    act.sa_handler = [](int) {};
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGUSR1, &act, &old), 0);
    RawPeer peer([](int fd) {
        for (;;) {
            const QJsonObject req = readRequest(fd);
            if (req.isEmpty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const QByteArray f = frame(req.value("_parameters").toArray());
            if (!writeAll(fd, f.left(3)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!writeAll(fd, f.mid(3)))
                return;
        }
    });
    const pthread_t caller = ::pthread_self();
    std::atomic<bool> done{false};
    std::thread signaller([&] {
        while (!done) {
            ::pthread_kill(caller, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto t = makeTcpTransport(settings(peer.port()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->call("TsmPrincipal", "Eco", QJsonArray{i}), QJsonArray{i});
    done = true;
    signaller.join();
    ::sigaction(SIGUSR1, &old, nullptr);
}

TEST(TcpTransport, AnIdleSocketTheServerClosedIsALostConnection)
{
    RawPeer peer([](int fd) {
        readRequest(fd);
        writeAll(fd, frame(QJsonArray{"pong"}));
    }); // and closes it: the server ends the socket between calls
    auto t = makeTcpTransport(settings(peer.port()));
    EXPECT_EQ(t->call("TsmPrincipal", "Ping", {}), QJsonArray{"pong"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(failureText([&] { t->call("TsmPrincipal", "Ping", {}); }), "Connection Closed Gracefully.");
    EXPECT_EQ(peer.accepted(), 1);
}
