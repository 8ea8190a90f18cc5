#include "server/common/gathering_http.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace qv::standin {

namespace {

// How long a worker waits for the next request on its connection before handing
// it to the parking: a client in a burst of calls sends the next one at once.
constexpr auto kLinger = std::chrono::milliseconds(2);
// httplib listens with a queue of 5: a burst of clients connecting at once would
// see connections dropped before they are accepted.
constexpr int kBacklog = 1024;

bool headComplete(const std::string& in)
{
    return in.find("\r\n\r\n") != std::string::npos || in.find("\n\n") != std::string::npos;
}

// The Content-Length a gathered head announces (0 when none or unreadable).
long long announcedLength(const std::string& in)
{
    const size_t end = std::min(in.size(), in.find("\r\n\r\n"));
    std::string head = in.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t at = head.find("\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    long long n = 0;
    for (size_t i = at + 16; i < head.size() && n < (1ll << 40); ++i) {
        const char c = head[i];
        if (c == ' ' || c == '\t')
            continue;
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

GatheringHttpServer::GatheringHttpServer(const GatheringLimits& limits)
    : limits_(limits),
      work_(std::max<size_t>(2, limits.maxWorkers), std::max<size_t>(16, limits.maxQueued)),
      parking_(work_, std::max<size_t>(16, limits.maxParked))
{
    open_.setLimits(std::max<size_t>(1, limits.maxOpenConnections), std::max<size_t>(1, limits.maxConnectionsPerPeer));
    // httplib's own queue only hands each accepted socket to the parking.
    new_task_queue = [this] {
        auto* pool = new net::WorkerPool(2, 256);
        accepting_ = pool;
        return pool;
    };
    set_keep_alive_max_count(1000);
    set_tcp_nodelay(true);
}

GatheringHttpServer::~GatheringHttpServer()
{
    halt();
}

int GatheringHttpServer::bindTo(const std::string& host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound > 0)
        ::listen(svr_sock_, kBacklog);
    return bound;
}

void GatheringHttpServer::run()
{
    parking_.start();
    thread_ = std::thread([this] { listen_after_bind(); });
    // A halt() before the listener runs would be lost and leave it in accept().
    for (int i = 0; i < 5000 && !is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GatheringHttpServer::halt()
{
    if (stopping_.exchange(true))
        return;
    if (net::WorkerPool* pool = accepting_.load())
        pool->stopping();
    work_.stopping();
    stop();
    if (thread_.joinable())
        thread_.join();
    accepting_ = nullptr;
    parking_.stop();
    open_.shutdownAll();
    work_.shutdown();
}

// A new connection waits in the parking until its first bytes arrive (within the
// request time); a kept one between requests (the keep-alive time).
bool GatheringHttpServer::process_and_close_socket(socket_t fd)
{
    if (!open_.add(fd, net::peerAddress(fd))) {
        ::close(fd);
        return true;
    }
    net::setNoDelay(fd);
    auto p = std::make_shared<Pending>();
    p->fd = fd;
    p->deadline = net::Clock::now() + std::chrono::seconds(std::max(1, limits_.requestTimeoutSeconds));
    park(std::move(p));
    return true;
}

void GatheringHttpServer::park(std::shared_ptr<Pending> p)
{
    const int fd = p->fd;
    const net::Clock::time_point deadline = p->deadline;
    if (stopping_
        || !parking_.park(
            fd, deadline, [this, p] { serveReady(p); }, [this, fd] { end(fd); }))
        end(fd);
}

void GatheringHttpServer::end(int fd)
{
    open_.remove(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

std::string GatheringHttpServer::refusalBody(int status) const
{
    return status == 414 ? "URI Too Long\n" : "Request Header Fields Too Large\n";
}

// A head that outgrew the bound: answered here (httplib never sees it); the
// connection ends.
void GatheringHttpServer::refuseHead(int fd, const std::string& in)
{
    const bool lineWhole = in.find('\n') != std::string::npos;
    const int status = lineWhole ? 431 : 414;
    const std::string body = refusalBody(status);
    const std::string answer = "HTTP/1.1 " + std::to_string(status)
        + (lineWhole ? " Request Header Fields Too Large" : " URI Too Long") + "\r\nContent-Type: " + refusalType()
        + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    net::sendAll(fd, answer.data(), answer.size(), net::Clock::now() + std::chrono::seconds(5));
}

// Gathers the head of the next request without waiting; serves requests while
// they come back to back; then back to the parking.
void GatheringHttpServer::serveReady(const std::shared_ptr<Pending>& p)
{
    const auto requestTime = std::chrono::seconds(std::max(1, limits_.requestTimeoutSeconds));
    const int fd = p->fd;
    try {
        while (!stopping_) {
            if (!headComplete(p->in)) {
                const bool wasEmpty = p->in.empty();
                const bool open = net::readAvailable(fd, &p->in, limits_.maxHead + 1);
                if (wasEmpty && !p->in.empty())
                    p->deadline = net::Clock::now() + requestTime;
                if (!headComplete(p->in)) {
                    if (p->in.size() > limits_.maxHead)
                        refuseHead(fd, p->in);
                    if (!open || p->in.size() > limits_.maxHead)
                        break;
                    park(p);
                    return;
                }
            }
            if (!serveOne(*p))
                break;
            if (p->left <= 0)
                break;
            if (p->in.empty() && !net::waitReadable(fd, net::Clock::now() + kLinger)) {
                p->deadline = net::Clock::now() + std::chrono::seconds(std::max(1, limits_.keepAliveSeconds));
                park(p);
                return;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    end(fd);
}

bool GatheringHttpServer::serveOne(Pending& p)
{
    const auto requestTime = std::chrono::seconds(std::max(1, limits_.requestTimeoutSeconds));
    const long long body = announcedLength(p.in);
    net::DeadlineStream stream(p.fd, std::move(p.in));
    p.in.clear();
    stream.setDeadline(net::Clock::now() + requestTime + std::chrono::milliseconds(body / 1024));
    bool closed = false;
    const bool ok = processOn(stream, p.left == 1, closed);
    // Trusted before the end of its answer leaves: a client that has its answer
    // may open more connections at once, and this one must not be the oldest
    // pending one they find at the bound.
    if (ok && !closed && !stream.failed())
        open_.trust(p.fd);
    stream.flush();
    --p.left;
    p.in = stream.takeBuffered();
    return ok && !closed && !stream.failed();
}

} // namespace qv::standin
