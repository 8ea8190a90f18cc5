// Hostile clients against the stand-in application server, all on loopback and
// bounded: a fresh client's call (Ping over TCP/IP and over HTTP) beside
// thousands of connections that sent half a frame's length or only an HTTP
// request line and wait, against the same call with none open (median and
// slowest of 21 calls each); then one user who logs in 2,020 times, and whether
// another customer's user still gets a session (and how long a login takes).
// The server runs in a child process (its own descriptors); the program ends by
// itself, and the child with it.
//   bench_appserver_partial [connections]   (default 10000, at most 16000)
#include "bench/loopback.h"
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"

#include <httplib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both processes use these constants: the child puts them in the server's Config, the parent sends
// them through authorization().
const char* kUser = "parcial";
const char* kPassword = "parcial-local";

// Limits belong to a process, and the parent raises its own only after the fork, so the child has
// to call this for itself.
void raiseDescriptorLimit()
{
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
}

// The child: the server until the parent's end of the pipe closes.
[[noreturn]] void serve(int portsOut, int stopIn)
{
    raiseDescriptorLimit();
    int argc = 1;
    char name[] = "servidor";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qv::appserver::Config c;
    c.httpPort = 0;
    c.tcpPort = 0;
    c.demo = true;
    c.dsUser = QString::fromLatin1(kUser);
    c.dsPassword = QString::fromLatin1(kPassword);
    c.requestTimeoutSeconds = 60; // the halves stay for the whole measurement
    qv::appserver::AppServer server(c, qv::catalog::builtin());
    server.start();
    {
        // The server is already running, so its database mutex is held for the inserts. They make
        // customer 2 and its user, with whom sessions() logs in at the end.
        std::lock_guard<std::recursive_mutex> lock(server.dbMutex());
        qv::appserver::Database& db = server.db();
        db.exec(QStringLiteral("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')"));
        const QString salt = qv::appserver::newSalt();
        db.exec(QStringLiteral("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, USUNOME, USULOGIN, USUSENHA, "
                               "USUSALT, USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO, USUMASTER) "
                               "VALUES (2, 2, 1, 'Outro', 'outro', ?, ?, 1, 0, 'N', 0)"),
            {qv::appserver::hashPassword(QStringLiteral("outra"), salt), salt});
    }
    // One line such as "40001 40002" with HTTP first, the order in which main scans it. It is
    // written after the inserts, so the parent cannot connect before the second customer exists.
    const std::string ports = std::to_string(server.httpPort()) + " " + std::to_string(server.tcpPort()) + "\n";
    [[maybe_unused]] const ssize_t w = ::write(portsOut, ports.data(), ports.size());
    char b;
    // Nothing is written to this pipe: read blocks until the last write end is closed and then
    // returns 0. The system also closes that end if the parent dies, so the child does not outlive
    // it for long.
    while (::read(stopIn, &b, 1) > 0) { }
    server.stop();
    // Leaves without running the exit handlers and static destructors that the child shares with
    // the parent's program.
    std::_Exit(0);
}

int connectFrom(const char* from, int port)
{
    return benchloopback::conecta(port, from);
}

// Reads exactly n bytes, however many pieces they come in; false when the connection ends or fails
// before that.
bool readAll(int fd, char* p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

QByteArray authorization()
{
    return "Basic " + QByteArray(kUser).append(':').append(kPassword).toBase64();
}

// One Ping on a new TCP/IP connection: its time in ms, -1 when it failed.
double tcpPing(int port)
{
    const auto t0 = Clock::now();
    const int fd = connectFrom("127.0.0.200", port);
    if (fd < 0)
        return -1;
    // The request carries its authorization itself, so a single frame is enough, without a Connect
    // before it.
    const QByteArray body = QJsonDocument(
        QJsonObject{{"path", "TsmPrincipal/Ping"}, {"authorization", QString::fromLatin1(authorization())},
            {"_parameters",
                QJsonArray{}}}).toJson(QJsonDocument::Compact);
    QByteArray frame;
    const quint32 n = quint32(body.size());
    frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n)).append(body);
    bool ok = ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) == frame.size();
    unsigned char head[4];
    ok = ok && readAll(fd, reinterpret_cast<char*>(head), 4);
    const quint32 m = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
    // The buffer holds at most 1 MiB, whatever length the answer announces, and is empty when an
    // earlier step failed.
    QByteArray in(ok ? int(std::min<quint32>(m, 1 << 20)) : 0, Qt::Uninitialized);
    ok = ok && readAll(fd, in.data(), size_t(in.size())) && in.contains("result");
    ::close(fd);
    return ok ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : -1;
}

// The same measurement over HTTP, written on a raw socket so that the source address can be
// chosen. The time runs from the connect until the server has closed the connection.
double httpPing(int port)
{
    const auto t0 = Clock::now();
    const int fd = connectFrom("127.0.0.200", port);
    if (fd < 0)
        return -1;
    const QByteArray req = "POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: "
        + authorization() + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    bool ok = ::send(fd, req.constData(), size_t(req.size()), MSG_NOSIGNAL) == req.size();
    std::string in;
    char buf[4096];
    // The request asks for Connection: close, so the end of the answer is the end of the stream
    // and no length has to be parsed.
    for (ssize_t r; ok && (r = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        in.append(buf, size_t(r));
    ::close(fd);
    ok = ok && in.rfind("HTTP/1.1 200", 0) == 0;
    return ok ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : -1;
}

// The times cover the successful calls only. When all failed they stay 0, and failed tells the
// difference.
struct Times {
    double median = 0, slowest = 0;
    int failed = 0;
};

// Runs the call 21 times, one after another; a negative result counts as a failure. With no
// failure the median is element 10 of the sorted times, with ten on either side.
template <typename F> Times measure(F call)
{
    std::vector<double> ms;
    Times t;
    for (int i = 0; i < 21; ++i) {
        const double v = call();
        if (v < 0)
            ++t.failed;
        else
            ms.push_back(v);
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        t.median = ms[ms.size() / 2];
        t.slowest = ms.back();
    }
    return t;
}

// Opens `count` connections from `peers` source addresses (127.0.0.2, ...) that each
// send `bytes` and wait; returns them (those the server has not closed).
std::vector<int> openHalves(int port, int count, int peers, const QByteArray& bytes)
{
    std::vector<int> fds;
    fds.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % peers);
        const int fd = connectFrom(from.c_str(), port);
        // The first connection that cannot be made ends the loop, so the result may be shorter
        // than count; the caller prints its real size.
        if (fd < 0)
            break;
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    return fds;
}

// Of the connections, those the server still holds open.
int stillOpen(const std::vector<int>& fds)
{
    int open = 0;
    for (int fd : fds) {
        char b;
        // Looks without waiting and without taking the byte. Only "nothing to read yet" counts as
        // open: 0 means the server closed the connection, and data means that it has answered.
        const ssize_t r = ::recv(fd, &b, 1, MSG_DONTWAIT | MSG_PEEK);
        open += r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 1 : 0;
    }
    return open;
}

void closeAll(std::vector<int>& fds)
{
    for (int fd : fds)
        ::close(fd);
    // Emptied so that descriptors already closed, whose numbers the system may hand out again, are
    // not used or closed a second time.
    fds.clear();
}

void report(const char* what, const Times& base, const Times& t)
{
    // The ratio compares the medians: 0.30 ms beside 0.20 ms alone prints 1.50. It prints 0.00
    // when no baseline call succeeded, which avoids a division by zero.
    std::printf("  %-8s median %.2f ms (alone %.2f ms, ratio %.2f), slowest %.2f ms, failed %d of 21\n", what, t.median,
        base.median, base.median > 0 ? t.median / base.median : 0.0, t.slowest, t.failed);
}

void partialRequests(int httpPort, int tcpPort, int count)
{
    // Both baselines are taken before any waiting connection exists and serve for all the
    // scenarios.
    const Times tcpAlone = measure([&] { return tcpPing(tcpPort); });
    const Times httpAlone = measure([&] { return httpPing(httpPort); });
    // Two of the four length bytes, so the server cannot yet know the size of the frame. The
    // explicit 2 is needed because the text consists of zero bytes, and without it the array would
    // be empty.
    const QByteArray halfLength("\0\0", 2);
    const QByteArray requestLine("POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\n");
    // tcp and http are the connections to open on each port; peers is the number of source
    // addresses they are spread over.
    struct Scenario {
        const char* name;
        int tcp, http, peers;
    };
    const Scenario scenarios[] = {
        {"half frame lengths (TCP/IP), 10 peers", count, 0, 10},
        {"request lines only (HTTP), 10 peers", 0, count, 10},
        {"both at once, half each, 10 peers", count / 2, count / 2, 10},
        {"half frame lengths (TCP/IP), one peer", count, 0, 1},
    };
    for (const Scenario& s : scenarios) {
        // The halves stay open while the pings below run, and are closed before the next scenario
        // opens its own.
        std::vector<int> tcp = openHalves(tcpPort, s.tcp, s.peers, halfLength);
        std::vector<int> http = openHalves(httpPort, s.http, s.peers, requestLine);
        ::usleep(300 * 1000);
        std::printf("%s: %zu + %zu opened, %d + %d still open\n", s.name, tcp.size(), http.size(), stillOpen(tcp),
            stillOpen(http));
        report("TCP/IP", tcpAlone, measure([&] { return tcpPing(tcpPort); }));
        report("HTTP", httpAlone, measure([&] { return httpPing(httpPort); }));
        closeAll(tcp);
        closeAll(http);
        ::usleep(500 * 1000);
    }
}

void sessions(int httpPort)
{
    httplib::Client cli("127.0.0.1", httpPort);
    cli.set_read_timeout(30);
    // True only for status 200 with a true third element in the result array; a missing element
    // reads as false. *ms is set either way, so refused logins count in the medians too.
    auto login = [&](const char* user, const char* password, int customer, double* ms) {
        const auto t0 = Clock::now();
        httplib::Headers h{{"Authorization", authorization().toStdString()}};
        const std::string body = std::string(R"({"_parameters":[")") + user + R"(",")" + password + R"(",0,)"
            + std::to_string(customer) + R"(,"",false,false]})";
        const auto r = cli.Post("/datasnap/rest/TsmPrincipal/%22AutenticaUsuario%22", h, body, "application/json");
        *ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        return r && r->status == 200
            && QJsonDocument::fromJson(QByteArray::fromStdString(r->body))
                   .object()
                   .value(QLatin1String("result"))
                   .toArray()
                   .at(2)
                   .toBool();
    };
    std::vector<double> first, last;
    int refused = 0;
    const int logins = 2020;
    for (int i = 0; i < logins; ++i) {
        double ms = 0;
        if (!login("demo", "demo123", 1, &ms))
            ++refused;
        // Of the 2,020 logins, 0 to 99 go into first and 1920 to 2019 into last; comparing their
        // medians shows whether a login slows down as the user's logins add up.
        if (i < 100)
            first.push_back(ms);
        if (i >= logins - 100)
            last.push_back(ms);
    }
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    std::printf("one user, %d logins: %d refused; login median %.2f ms (first 100), %.2f ms (last 100)\n", logins,
        refused, first[first.size() / 2], last[last.size() / 2]);
    // This follows the long run on purpose: it shows what the first user's logins leave for a user
    // of customer 2.
    std::vector<double> other;
    int otherRefused = 0;
    for (int i = 0; i < 21; ++i) {
        double ms = 0;
        if (!login("outro", "outra", 2, &ms))
            ++otherRefused;
        other.push_back(ms);
    }
    std::sort(other.begin(), other.end());
    std::printf("then another customer's user: %d of 21 logins refused, median %.2f ms\n", otherRefused,
        other[other.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 10000;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] >= '0' && argv[i][0] <= '9')
            count = std::max(10, std::min(std::atoi(argv[i]), 16000));
    // portsPipe brings the child's port line to the parent; stopPipe carries no data, and closing
    // its write end is the signal to stop.
    int portsPipe[2], stopPipe[2];
    if (::pipe(portsPipe) != 0 || ::pipe(stopPipe) != 0)
        return 1;
    // Before any thread exists: the child is the server.
    const pid_t child = ::fork();
    if (child < 0)
        return 1;
    // The child must close its copy of stopPipe's write end, or its own read in serve() would
    // never see the end of the pipe. serve() does not return, so the child does not reach the code
    // below.
    if (child == 0) {
        ::close(portsPipe[0]);
        ::close(stopPipe[1]);
        serve(portsPipe[1], stopPipe[0]);
    }
    ::close(portsPipe[1]);
    ::close(stopPipe[0]);
    raiseDescriptorLimit();
    char text[64] = {};
    size_t got = 0;
    // Reads at most 63 bytes, so the zeroed buffer stays terminated, and stops at the newline. The
    // parent has closed its own write end, so a child that dies early ends the loop instead of
    // blocking it.
    for (ssize_t r; got < sizeof text - 1 && (r = ::read(portsPipe[0], text + got, sizeof text - 1 - got)) > 0;) {
        got += size_t(r);
        if (std::string(text).find('\n') != std::string::npos)
            break;
    }
    int httpPort = 0, tcpPort = 0;
    if (std::sscanf(text, "%d %d", &httpPort, &tcpPort) != 2) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    partialRequests(httpPort, tcpPort, count);
    sessions(httpPort);
    ::close(stopPipe[1]); // the server stops
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
