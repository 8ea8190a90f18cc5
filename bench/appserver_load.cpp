// Load on the stand-in application server, all on 127.0.0.1 and bounded: 50
// threads x 200 calls on kept connections over HTTP and over TCP/IP, each thread
// logged in as a user of its own (calls per second, median, 95th and 99th
// percentile; a run with a failed call prints the failure instead and exits 1), a flood of silent connections (resident
// memory of this whole process before and after), and a normal call beside 8 and
// 64 connections that send one header line every 2 s.
//   bench_appserver_load [threads] [calls] [flood]
#include "bench/loopback.h"
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The DataSnap credentials: main puts them in the server's Config, and the clients below send them
// as Basic authorization. They are separate from the user logins that loadLogin makes, so a load
// thread needs both.
const char* kUser = "carga";
const char* kPassword = "carga-local";
// Each load thread logs in as a user of its own (made in the fixture): the
// server keeps at most ten sessions a user.
const char* kLoadPassword = "carga-usuario";
// Thread i gets user code kFirstLoadUser + i, so 50 threads use the codes 1000 to 1049.
constexpr int kFirstLoadUser = 1000;

// Main inserts the users and the load threads log in through this one function, so the two sides
// agree on the name: thread 0 is carga1.
std::string loadLogin(int thread)
{
    return "carga" + std::to_string(thread + 1);
}

// Takes the VmRSS line of /proc/self/status, cuts the six characters of its label and keeps the
// number before the unit, so "VmRSS:  5120 kB" gives 5120. Without that file or line the result is
// -1. The server runs in this process, so its memory is part of the figure.
long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The callers take a negative result as a failed connection; otherwise they own the descriptor and
// close it.
int connectTo(int port)
{
    return benchloopback::conecta(port);
}

// The percentiles cover successful calls alone; failed counts the others, and main's print gives
// no figures once it is above zero.
struct Figures {
    double callsPerSecond = 0;
    double p50 = 0, p95 = 0, p99 = 0; // ms
    int failed = 0;
};

// Sorts the caller's vector in place and picks the percentiles by index: with 10,000 times p50 is
// element 5000, p95 element 9500 and p99 element 9900.
Figures summarise(std::vector<double>& ms, double seconds, int failed)
{
    Figures f;
    f.failed = failed;
    // With no sample there is no element to index, so the figures stay zero and only the failure
    // count goes back.
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.callsPerSecond = double(ms.size()) / seconds;
    f.p50 = ms[ms.size() / 2];
    f.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return f;
}

// One logged-in HTTP session per thread, then calls on its kept connection.
Figures httpLoad(int port, int threads, int calls)
{
    std::vector<double> all;
    std::mutex m;
    std::atomic<int> failed{0};
    // The clock starts before the threads do, so the logins count in calls per second but not in
    // the percentiles, which are timed call by call.
    const auto t0 = Clock::now();
    std::vector<std::thread> ts;
    for (int i = 0; i < threads; ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs; the
        // rest is captured by reference and outlives the threads, which are joined before the
        // function returns.
        ts.emplace_back([&, i] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_read_timeout(30);
            cli.set_basic_auth(kUser, kPassword);
            const std::string body
                = R"({"_parameters":[")" + loadLogin(i) + R"(",")" + kLoadPassword + R"(",0,1,"",false,false]})";
            const auto login = cli.Post("/datasnap/rest/TsmPrincipal/%22AutenticaUsuario%22", body, "application/json");
            if (!login || login->status != 200) {
                std::fprintf(stderr, "login failed: %s\n",
                    login ? login->body.c_str() : httplib::to_string(login.error()).c_str());
                // A thread that cannot log in counts all its calls as failed, which keeps the
                // total comparable with threads * calls: with 200 calls each, one refused login
                // adds 200.
                failed += calls;
                return;
            }
            std::string pragma = login->get_header_value("Pragma");
            pragma = pragma.substr(0, pragma.find(','));
            const httplib::Headers headers{{"Pragma", pragma}};
            std::vector<double> mine;
            for (int c = 0; c < calls; ++c) {
                const auto s = Clock::now();
                const auto r = cli.Post("/datasnap/rest/TsmPrincipal/%22GetParametro%22", headers,
                    R"({"_parameters":[1,"CCOPADRAO"]})", "application/json");
                // An answer with status 200 can still carry an error in its JSON, so the body is
                // searched too. A failed call leaves no time behind.
                if (!r || r->status != 200 || r->body.find("\"error\"") != std::string::npos) {
                    ++failed;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
            }
            // Each thread collects its times on its own and takes the lock once, at its end, so
            // waiting for the mutex is not part of any measured call.
            std::lock_guard<std::mutex> lock(m);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : ts)
        t.join();
    return summarise(all, std::chrono::duration<double>(Clock::now() - t0).count(), failed);
}

// One request and its answer on an open connection, each framed as a four-byte length, high byte
// first, followed by compact JSON. False means the connection failed or ended early, and *answer
// then keeps its former content.
bool tcpExchange(int fd, const QJsonObject& request, QJsonObject* answer)
{
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    QByteArray frame;
    const quint32 n = quint32(body.size());
    // A body of 300 bytes is sent with the length 00 00 01 2C.
    frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n)).append(body);
    // MSG_NOSIGNAL makes a connection closed by the server an error return here instead of a
    // SIGPIPE that would end the process.
    if (::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
        return false;
    unsigned char head[4];
    size_t got = 0;
    // TCP keeps no message boundaries, so one recv may bring fewer than the four bytes; the body
    // below is collected the same way.
    while (got < 4) {
        const ssize_t r = ::recv(fd, head + got, 4 - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    const quint32 m = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
    QByteArray in(int(m), Qt::Uninitialized);
    got = 0;
    while (got < m) {
        const ssize_t r = ::recv(fd, in.data() + got, m - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    *answer = QJsonDocument::fromJson(in).object();
    // True says only that a whole frame came. Bytes that are not a JSON object give an empty
    // object, which is why the callers look for "result" or "error" themselves.
    return true;
}

// The same load as httpLoad over framed JSON: Connect yields a session name, AutenticaUsuario logs
// the thread's user into it, and the timed calls carry that name on the same connection.
Figures tcpLoad(int port, int threads, int calls)
{
    std::vector<double> all;
    std::mutex m;
    std::atomic<int> failed{0};
    // Built once before the threads start, which then only read it.
    const QString auth
        = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray(kUser).append(':').append(kPassword).toBase64());
    const auto t0 = Clock::now();
    std::vector<std::thread> ts;
    for (int i = 0; i < threads; ++i) {
        ts.emplace_back([&, i] {
            const int fd = connectTo(port);
            QJsonObject a;
            if (fd < 0
                || !tcpExchange(
                    fd, {{"path", "DSAdmin/Connect"}, {"authorization", auth}, {"_parameters", QJsonArray{}}}, &a)) {
                // As in httpLoad, a thread that stops early counts all its calls as failed.
                failed += calls;
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            const QString session = a.value("session").toString();
            if (!tcpExchange(fd,
                    {{"path", "TsmPrincipal/AutenticaUsuario"}, {"session", session},
                        {"_parameters",
                            QJsonArray{QString::fromStdString(loadLogin(i)), QString::fromLatin1(kLoadPassword), 0, 1,
                                "", false, false}}},
                    &a)
                || a.contains("error")) {
                std::fprintf(stderr, "login failed: %s\n", QJsonDocument(a).toJson(QJsonDocument::Compact).constData());
                failed += calls;
                ::close(fd);
                return;
            }
            std::vector<double> mine;
            for (int c = 0; c < calls; ++c) {
                const auto s = Clock::now();
                if (!tcpExchange(fd,
                        {{"path", "TsmPrincipal/GetParametro"}, {"session", session},
                            {"_parameters", QJsonArray{1, "CCOPADRAO"}}},
                        &a)
                    || !a.contains("result") || a.contains("error")) {
                    ++failed;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
            }
            ::close(fd);
            std::lock_guard<std::mutex> lock(m);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : ts)
        t.join();
    return summarise(all, std::chrono::duration<double>(Clock::now() - t0).count(), failed);
}

// Milliseconds of one new session's call (Connect with the credentials, then Ping).
double normalCall(int port)
{
    const auto s = Clock::now();
    httplib::Client cli("127.0.0.1", port);
    cli.set_basic_auth(kUser, kPassword);
    cli.set_read_timeout(60);
    const auto r = cli.Post("/datasnap/rest/TsmPrincipal/%22Ping%22", R"({"_parameters":[]})", "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - s).count();
    // The sign carries the outcome: a call that failed after 12 ms returns -12.
    return r && r->status == 200 ? ms : -ms;
}

// Times five normal calls while a second thread keeps count requests unfinished: it sends the
// request line, then header lines, but not the blank line that would end the headers.
void slowSenders(int port, int count)
{
    std::atomic<bool> stop{false};
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(port);
        if (fd >= 0)
            fds.push_back(fd);
    }
    // The feeder reads fds without a lock, which holds because the vector is not changed from here
    // until the join.
    std::thread feeder([&] {
        const char* first = "POST /datasnap/rest/TsmPrincipal/%22Ping%22 HTTP/1.1\r\n";
        for (int fd : fds)
            ::send(fd, first, strlen(first), MSG_NOSIGNAL);
        while (!stop) {
            // The 2 s pause is cut into 20 sleeps of 100 ms so that the feeder sees stop soon and
            // the join does not wait out a whole pause.
            for (int i = 0; i < 20 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (int fd : fds)
                ::send(fd, "X-Lento: 1\r\n", 12, MSG_NOSIGNAL);
        }
    });
    // Gives the request lines time to reach the server before the first timed call. With the five
    // pauses of 400 ms the measurement lasts at least 2.5 s, longer than one pause of the feeder.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        ms.push_back(normalCall(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    stop = true;
    // The join comes before the closes because the feeder may still be sending on these
    // descriptors.
    feeder.join();
    for (int fd : fds)
        ::close(fd);
    // Failed calls are negative and sort first, so with five samples the median at index 2 turns
    // negative once three of them failed.
    std::sort(ms.begin(), ms.end());
    std::printf("slow senders %3d: normal call median %.1f ms, worst %.1f ms (negative: failed)\n", int(fds.size()),
        ms[ms.size() / 2], ms.back());
}

void flood(int httpPort, int tcpPort, int count)
{
    const long before = residentKiB();
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        // Odd connections go to HTTP and even ones to TCP/IP, so 2000 sockets make 1000 on each
        // port. The first refusal ends the loop, and the report prints the number really opened.
        const int fd = connectTo(i % 2 ? httpPort : tcpPort);
        if (fd < 0)
            break;
        fds.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long during = residentKiB();
    const double call = normalCall(httpPort);
    // The server closes silent connections after its request time (10 s).
    std::this_thread::sleep_for(std::chrono::seconds(12));
    int closed = 0;
    for (int fd : fds) {
        char c;
        // With MSG_DONTWAIT, 0 means that the server closed its end, while a connection still open
        // and silent gives -1 at once instead of blocking.
        if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0)
            ++closed;
        ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf(
        "flood %d silent sockets: resident %ld -> %ld -> %ld KiB, closed by the server %d, call during flood %.1f ms\n",
        int(fds.size()), before, during, residentKiB(), closed, call);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<int> numbers = benchloopback::numeros(argc, argv, 20000);
    // At most 200 threads, whatever the argument; this is also the number of users inserted below.
    const int threads = numbers.size() > 0 ? std::min(numbers[0], 200) : 50;
    const int calls = numbers.size() > 1 ? numbers[1] : 200;
    int floodCount = numbers.size() > 2 ? numbers[2] : 2000;
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        // A process may raise its soft limit up to the hard one without privileges. The flood is
        // then kept 200 below the limit: with 1024 descriptors, 2000 becomes 824, and a limit of
        // 200 or less gives no flood at all.
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
        floodCount = int(std::min<rlim_t>(rlim_t(floodCount), rl.rlim_cur > 200 ? rl.rlim_cur - 200 : 0));
    }

    qv::appserver::Config c;
    // Port 0 lets the system choose a free port, so the real numbers are asked of the server after
    // start().
    c.httpPort = 0;
    c.tcpPort = 0;
    c.demo = true;
    c.dsUser = QString::fromLatin1(kUser);
    c.dsPassword = QString::fromLatin1(kPassword);
    qv::appserver::AppServer server(c, qv::catalog::builtin());
    server.start();
    {
        // The server is already running, so the rows are inserted under its database mutex. The
        // block ends before the load starts, which releases the mutex for the calls.
        std::lock_guard<std::recursive_mutex> lock(server.dbMutex());
        qv::appserver::Database& db = server.db();
        // The parameter that the load's GetParametro calls ask for, in núcleo 1.
        db.exec(QStringLiteral("INSERT INTO NUCPARAMETRO (NUCCODIGO, PARNOME, PARVALOR) VALUES (1, 'CCOPADRAO', '1')"));
        // The load's users: the demo customer's, in the demo user's group and núcleo.
        for (int i = 0; i < threads; ++i) {
            const int code = kFirstLoadUser + i;
            // Each user gets a salt of its own, and the row must store the same salt that went
            // into the hash.
            const QString salt = qv::appserver::newSalt();
            db.exec(
                QStringLiteral("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, TRACODIGO, USUNOME, USULOGIN, "
                               "USUSENHA, USUSALT, USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO, USUMASTER) "
                               "VALUES (?, 1, 1, 1, ?, ?, ?, ?, 1, 0, 'N', 0)"),
                {code, QStringLiteral("Carga %1").arg(i + 1), QString::fromStdString(loadLogin(i)),
                    qv::appserver::hashPassword(QString::fromLatin1(kLoadPassword), salt), salt});
            db.exec(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (?, 1, 0)"), {code});
        }
    }

    // A run with a failed call measured less than it claims: it prints the failure, not a figure.
    auto print = [&](const char* name, const Figures& f) {
        if (f.failed > 0) {
            std::printf("%s %d x %d: FAILED, %d of %d calls failed (no figure)\n", name, threads, calls, f.failed,
                threads * calls);
            return false;
        }
        std::printf("%s %d x %d: %.0f calls/s, p50 %.2f ms, p95 %.2f ms, p99 %.2f ms\n", name, threads, calls,
            f.callsPerSecond, f.p50, f.p95, f.p99);
        return true;
    };
    bool ok = print("HTTP  ", httpLoad(server.httpPort(), threads, calls));
    // print stands before && so that the TCP/IP load runs and is reported even when the HTTP one
    // failed.
    ok = print("TCP/IP", tcpLoad(server.tcpPort(), threads, calls)) && ok;
    slowSenders(server.httpPort(), 8);
    slowSenders(server.httpPort(), 64);
    flood(server.httpPort(), server.tcpPort(), floodCount);
    server.stop();
    // The exit code depends on the two loads alone; the slow senders and the flood only print
    // their figures.
    return ok ? 0 : 1;
}
