// Server-method round trips over loopback HTTP through the proxies, beside a raw
// libcurl POST of the same body to the same server (target: at least 0.9 of its
// rate), over TCP/IP beside the HTTP transport (target: at least 1.5 times its
// rate) and beside raw libcurl, and a 10 000-row provider opened end to end into a client
// dataset. The server is a minimal one that answers at once, in a process of its
// own (forked before anything else starts), so that its work is neither counted
// in the client's process nor hides the client's own cost; the client thread's
// CPU time per call is printed beside each ratio.
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"

#include "gbpairs.h"
#include <curl/curl.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <thread>

namespace {

std::string packet10k()
{
    QJsonArray fields{QJsonObject{{"name", "CODIGO"}, {"type", "integer"}, {"key", true}},
        QJsonObject{{"name", "NOME"}, {"type", "string"}, {"size", 60}},
        QJsonObject{{"name", "VALOR"}, {"type", "bcd"}, {"precision", 15}, {"scale", 2}},
        QJsonObject{{"name", "DATA"}, {"type", "datetime"}}};
    QJsonArray rows;
    for (int i = 1; i <= 10000; ++i)
        rows.append(
            QJsonArray{i, QString("Empresa %1 Ltda").arg(i), QString::number(i * 1.25, 'f', 2), "2024-05-01T10:00:00"});
    QJsonObject packet{{"metadata", QJsonObject{{"fields", fields}}}, {"rows", rows}};
    return QJsonDocument(QJsonObject{{"result", QJsonArray{packet}}}).toJson(QJsonDocument::Compact).toStdString();
}

std::string answerFor(const std::string& method)
{
    static const std::string big = packet10k();
    if (method == "AS_GetRecords")
        return big;
    if (method == "Connect")
        return R"({"result":[true]})";
    if (method == "Disconnect")
        return R"({"result":[]})";
    return R"({"result":["pong"]})";
}

struct Server {
    httplib::Server http;
    std::thread httpThread;
    int httpPort = 0;
    int tcpFd = -1;
    int tcpPort = 0;
    std::thread tcpThread;
    Server()
    {
        http.Post(R"(/datasnap/rest/([^/]+)/(?:%22|")([^/"%]+)(?:%22|"))",
            [](const httplib::Request& req, httplib::Response& res) {
                if (req.matches[2] == "Connect")
                    res.set_header("Pragma", "dssession=1,dssessionexpires=1200000");
                res.set_content(answerFor(req.matches[2]), "application/json");
            });
        http.set_keep_alive_max_count(1000000);
        http.set_keep_alive_timeout(2);
        http.set_tcp_nodelay(true);
        httpPort = http.bind_to_any_port("127.0.0.1");
        httpThread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tcpFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(tcpFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(tcpFd, 4);
        socklen_t len = sizeof a;
        ::getsockname(tcpFd, reinterpret_cast<sockaddr*>(&a), &len);
        tcpPort = ntohs(a.sin_port);
        tcpThread = std::thread([this] {
            for (;;) {
                const int fd = ::accept(tcpFd, nullptr, nullptr);
                if (fd < 0)
                    return;
                std::thread([fd] { serve(fd); }).detach();
            }
        });
    }
    static bool readAll(int fd, char* p, size_t n)
    {
        while (n) {
            const ssize_t r = ::recv(fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
        }
        return true;
    }
    static void serve(int fd)
    {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (;;) {
            unsigned char h[4];
            if (!readAll(fd, reinterpret_cast<char*>(h), 4))
                break;
            const size_t n = (size_t(h[0]) << 24) | (size_t(h[1]) << 16) | (size_t(h[2]) << 8) | h[3];
            std::string body(n, '\0');
            if (!readAll(fd, body.data(), n))
                break;
            const QJsonObject req = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
            const std::string method = req.value("path").toString().section('/', 1).toStdString();
            std::string ans = answerFor(method);
            if (method == "Connect")
                ans = R"({"result":[true],"session":"1"})";
            unsigned char o[4]
                = {uchar(ans.size() >> 24), uchar(ans.size() >> 16), uchar(ans.size() >> 8), uchar(ans.size())};
            std::string frame(reinterpret_cast<char*>(o), 4);
            frame += ans;
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        }
        ::close(fd);
    }
    ~Server()
    {
        http.stop();
        httpThread.join();
        ::shutdown(tcpFd, SHUT_RDWR);
        ::close(tcpFd);
        tcpThread.join();
    }
};

// The ports of the server process.
struct Ports {
    int http = 0, tcp = 0;
};
Ports g_ports;

// Forks the server process; it ends when this process does (its end of the pipe closes).
Ports startServerProcess()
{
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        Server* s = new Server; // lives until the process ends
        const Ports p{s->httpPort, s->tcpPort};
        if (::write(fromChild[1], &p, sizeof p) != ssize_t(sizeof p))
            ::_exit(1);
        char c;
        while (::read(toChild[0], &c, 1) > 0) { }
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    Ports p;
    if (::read(fromChild[0], &p, sizeof p) != ssize_t(sizeof p)) {
        std::fprintf(stderr, "the server process did not start\n");
        std::exit(1);
    }
    ::close(fromChild[0]);
    return p; // toChild[1] stays open until this process ends
}

void openHttp(qv::remote::TSQLConnection& c)
{
    c.HostName = "127.0.0.1";
    c.Port = QString::number(g_ports.http);
    c.CommunicationProtocol = "http";
    c.Open();
}

size_t sink(char*, size_t s, size_t n, void*)
{
    return s * n;
}

// The same request as the proxy's Ping, with nothing around it.
struct RawPost {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string url, body = R"({"_parameters":[]})";
    RawPost()
    {
        url = "http://127.0.0.1:" + std::to_string(g_ports.http) + "/datasnap/rest/TsmPrincipal/%22Ping%22";
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        headers = curl_slist_append(headers, "Pragma: dssession=1");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, sink);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROXY, "");
    }
    void once() { curl_easy_perform(h); }
    ~RawPost()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
    }
};

void BM_RawCurlPost(benchmark::State& state)
{
    RawPost raw;
    for (auto _ : state)
        raw.once();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawCurlPost)->Unit(benchmark::kMicrosecond);

void BM_ProxyPingHttp(benchmark::State& state)
{
    qv::remote::TSQLConnection c;
    openHttp(c);
    for (auto _ : state) {
        TsmPrincipalClient p(c.DBXConnection()); // a proxy per call, as the callers do
        benchmark::DoNotOptimize(p.Ping());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProxyPingHttp)->Unit(benchmark::kMicrosecond);

void BM_ProxyPingTcp(benchmark::State& state)
{
    qv::remote::TSQLConnection c;
    c.HostName = "127.0.0.1";
    c.Port = QString::number(g_ports.tcp);
    c.CommunicationProtocol = "tcp/ip";
    c.Open();
    for (auto _ : state) {
        TsmPrincipalClient p(c.DBXConnection());
        benchmark::DoNotOptimize(p.Ping());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProxyPingTcp)->Unit(benchmark::kMicrosecond);

void BM_Open10000RowProvider(benchmark::State& state)
{
    qv::remote::TSQLConnection c;
    openHttp(c);
    qv::remote::TDSProviderConnection dsc{"TsmPrincipal", &c};
    qv::remote::TConnectionBroker cb;
    cb.Connection = &dsc;
    for (auto _ : state) {
        qv::data::TClientDataSet cds;
        cds.SetProviderName("dspEmpresa");
        cds.SetRemoteServer(&cb);
        cds.Open();
        benchmark::DoNotOptimize(cds.RecordCount());
    }
}
BENCHMARK(BM_Open10000RowProvider)->Unit(benchmark::kMillisecond);

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    // --size=N: calls per sample (300 by default).
    const int calls = int(qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_CALLS", 300));
    g_ports = startServerProcess(); // before any thread of this process
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        RawPost raw;
        qv::remote::TSQLConnection http;
        openHttp(http);
        qv::remote::TSQLConnection tcp;
        tcp.HostName = "127.0.0.1";
        tcp.Port = QString::number(g_ports.tcp);
        tcp.CommunicationProtocol = "tcp/ip";
        tcp.Open();
        // Client thread CPU per call, measured alike on every side.
        struct Cpu {
            double seconds = 0;
            long calls = 0;
            double perCallUs() const { return calls ? seconds / double(calls) * 1e6 : 0.0; }
        } rawCpu, httpCpu, tcpCpu;
        auto timed = [](Cpu& cpu, auto&& call) {
            const double c0 = threadCpuSeconds();
            call();
            cpu.seconds += threadCpuSeconds() - c0;
            ++cpu.calls;
        };
        auto rawCall = [&] { timed(rawCpu, [&] { raw.once(); }); };
        auto proxyHttp = [&] {
            timed(httpCpu, [&] {
                TsmPrincipalClient p(http.DBXConnection()); // a proxy per call, as the callers do
                p.Ping();
            });
        };
        auto proxyTcp = [&] {
            timed(tcpCpu, [&] {
                TsmPrincipalClient p(tcp.DBXConnection());
                p.Ping();
            });
        };
        const int pairs = qvbench::pairCount(9);
        std::printf("%d calls per sample, %d pairs, server in process %s\n", calls, pairs, "of its own");
        // Time per call: raw over proxy is the proxy's rate over raw's.
        qvbench::report("HTTP proxy rate / raw libcurl rate", qvbench::interleave(rawCall, proxyHttp, pairs, calls),
            0.9, false, "us", 1e6);
        std::printf("  client thread CPU per call: HTTP proxy %.1f us, raw libcurl %.1f us\n", httpCpu.perCallUs(),
            rawCpu.perCallUs());
        // The TCP transport against the HTTP transport (the target), both through
        // the proxies, and against raw libcurl over HTTP for reference.
        httpCpu = {};
        qvbench::report("TCP speed-up over the HTTP transport", qvbench::interleave(proxyHttp, proxyTcp, pairs, calls),
            1.5, false, "us", 1e6);
        std::printf("  client thread CPU per call: TCP proxy %.1f us, HTTP proxy %.1f us\n", tcpCpu.perCallUs(),
            httpCpu.perCallUs());
        rawCpu = {};
        tcpCpu = {};
        qvbench::note(
            "TCP speed-up over raw libcurl HTTP", qvbench::interleave(rawCall, proxyTcp, pairs, calls), "us", 1e6);
        std::printf("  client thread CPU per call: TCP proxy %.1f us, raw libcurl %.1f us\n", tcpCpu.perCallUs(),
            rawCpu.perCallUs());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
