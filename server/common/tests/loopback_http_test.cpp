// The loopback HTTP server of the stand-ins as a hostile client meets it: half-sent
// request heads hold no worker (the geocoding stand-in still answers at once),
// heads past the bound are refused with 431 or 414, connections are bounded (the
// oldest that never had a request served makes room) and half heads are cut at
// the request time.
#include "server/common/loopback_http.h"
#include "server/geocoding-standin/geocoding_standin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace qv::standin;

namespace {

using Clock = std::chrono::steady_clock;

// A raw connection to 127.0.0.1:port, closed at the end.
struct Raw {
    explicit Raw(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<unsigned short>(port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Raw()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    bool send(const std::string& s) const
    {
        return fd >= 0 && ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }
    // What arrives within ms (until the peer closes or an answer's body is whole).
    std::string read(int ms) const
    {
        std::string in;
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            if (::poll(&p, 1, std::max(1, left)) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, size_t(n));
            const size_t head = in.find("\r\n\r\n");
            const size_t len = in.find("Content-Length: ");
            if (head != std::string::npos && len != std::string::npos
                && in.size() >= head + 4 + std::stoul(in.substr(len + 16)))
                break;
        }
        return in;
    }
    // True when the server closed it within ms.
    bool closedWithin(int ms) const
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        char buf[4096];
        while (Clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    return true;
            }
        }
        return false;
    }
    int fd = -1;
};

std::string geocodeRequest(const std::string& key)
{
    return "GET /maps/api/geocode/json?key=" + key + "&address=01310100 HTTP/1.1\r\nHost: x\r\n\r\n";
}

TEST(LoopbackHttp, HalfSentHeadsHoldNoWorkerOfTheGeocodingStandIn)
{
    GeocodingStandin geo(QStringLiteral("chave"));
    const int port = geo.start(0);
    ASSERT_GT(port, 0);
    // Many more half heads than there are workers.
    std::vector<std::unique_ptr<Raw>> half;
    for (int i = 0; i < 200; ++i) {
        half.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(half.back()->send("GET /maps/api/geocode/json?key=chave HTTP/1.1\r\nHost: x\r\n"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = Clock::now();
    Raw fresh(port);
    ASSERT_TRUE(fresh.send(geocodeRequest("chave")));
    const std::string answer = fresh.read(5000);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("\"OK\""), std::string::npos);

    // A request that arrives in pieces is answered.
    Raw slow(port);
    const std::string whole = geocodeRequest("chave");
    for (const std::string& piece : {whole.substr(0, 7), whole.substr(7, 30), whole.substr(37)}) {
        ASSERT_TRUE(slow.send(piece));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(slow.read(5000).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(geo.requestCount(), 2);
}

TEST(LoopbackHttp, HeadsPastTheBoundAreRefused)
{
    GeocodingStandin geo(QStringLiteral("chave"));
    const int port = geo.start(0);
    ASSERT_GT(port, 0);
    const std::string huge(70 * 1024, 'a');
    struct Case {
        const char* what;
        std::string sent;
        const char* status;
    } cases[] = {
        {"a request line without end", "GET /maps/api/geocode/json?address=" + huge, "HTTP/1.1 414"},
        {"headers without end", "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + huge, "HTTP/1.1 431"},
        {"many headers",
            [] {
                std::string s = "GET / HTTP/1.1\r\n";
                while (s.size() < 70 * 1024)
                    s += "X-Campo: " + std::to_string(s.size()) + "\r\n";
                return s;
            }(),
            "HTTP/1.1 431"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raw r(port);
        r.send(c.sent);
        const std::string answer = r.read(5000);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer.substr(0, 120);
        EXPECT_TRUE(r.closedWithin(2000));
    }
    EXPECT_EQ(geo.requestCount(), 0);
    Raw fine(port);
    fine.send(geocodeRequest("chave"));
    EXPECT_EQ(fine.read(5000).rfind("HTTP/1.1 200", 0), 0u);
}

TEST(LoopbackHttp, ConnectionsAreBoundedAndHalfHeadsCut)
{
    GatheringLimits limits = LoopbackHttpServer::defaultLimits();
    limits.maxOpenConnections = 20;
    limits.maxConnectionsPerPeer = 20;
    limits.requestTimeoutSeconds = 5;
    limits.keepAliveSeconds = 30;
    LoopbackHttpServer http(limits);
    http.server().Get(
        "/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("OK", "text/plain"); });
    const int port = http.start(0);
    ASSERT_GT(port, 0);

    // A kept connection that had a request served is never taken to make room.
    Raw kept(port);
    ASSERT_TRUE(kept.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_EQ(kept.read(5000).rfind("HTTP/1.1 200", 0), 0u);
    std::vector<std::unique_ptr<Raw>> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(std::make_unique<Raw>(port));
        ASSERT_GE(silent.back()->fd, 0);
        silent.back()->send("GET /ping HTTP/1.1\r\n");
    }
    // The oldest silent ones made room for the newer: 19 stay beside the kept one
    // (two accepting threads may take neighbours in either order).
    // On a busy machine the server may take a while to reach the last of them:
    // wait for the 21 (well within the request time), then a little longer to see
    // that no more go.
    std::vector<int> closed, left;
    const auto fim = Clock::now() + std::chrono::milliseconds(3000);
    std::vector<bool> fechada(40, false);
    auto conta = [&] {
        for (int i = 0; i < 40; ++i)
            if (!fechada[size_t(i)] && silent[size_t(i)]->closedWithin(1))
                fechada[size_t(i)] = true;
        return std::count(fechada.begin(), fechada.end(), true);
    };
    while (conta() < 21 && Clock::now() < fim)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    conta();
    for (int i = 0; i < 40; ++i)
        (fechada[size_t(i)] ? closed : left).push_back(i);
    EXPECT_EQ(closed.size(), 21u);
    for (int i : closed)
        EXPECT_LT(i, 24) << i;
    ASSERT_TRUE(kept.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(kept.read(5000).rfind("HTTP/1.1 200", 0), 0u);
    // The half heads left are cut at the request time.
    for (int i : left)
        EXPECT_TRUE(silent[size_t(i)]->closedWithin(7000)) << i;
    Raw fresh(port);
    ASSERT_TRUE(fresh.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(fresh.read(5000).rfind("HTTP/1.1 200", 0), 0u);
}

} // namespace
