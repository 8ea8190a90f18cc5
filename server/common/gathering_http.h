#pragma once
// An HTTP server (cpp-httplib) whose connections hold no worker while their next
// request head is on its way: waiting connections sit in a parking (epoll), a
// head that arrives in pieces is gathered piece by piece as the connection becomes
// readable, and only a complete head goes to a worker with the connection. Heads
// are bounded (431, or 414 while the request line is still open), and so are the
// connections, in all and per peer address: at a bound the oldest one that never
// had a request served (or admitted) makes room.
#include "server/common/net.h"

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace qv::standin {

struct GatheringLimits {
    int requestTimeoutSeconds = 10; // a request head (and its body) must arrive within it
    int keepAliveSeconds = 5; // an idle kept connection is closed after it
    size_t maxWorkers = 64; // requests served at once
    size_t maxQueued = 256; // complete heads waiting for a worker
    size_t maxOpenConnections = 4000;
    size_t maxConnectionsPerPeer = 4000;
    size_t maxHead = 64 * 1024; // request line and headers
    size_t maxParked = 20000;
};

class GatheringHttpServer : public httplib::Server {
public:
    // A connection between its requests: what arrived of the next request head and
    // until when the rest may take.
    struct Pending {
        int fd = -1;
        std::string in;
        net::Clock::time_point deadline;
        int left = 1000; // requests it may still make (keep-alive)
    };

    explicit GatheringHttpServer(const GatheringLimits& limits = {});
    ~GatheringHttpServer() override;
    GatheringHttpServer(const GatheringHttpServer&) = delete;
    GatheringHttpServer& operator=(const GatheringHttpServer&) = delete;

    // Binds host:port (0: any free port) with a long listen queue; the port or -1.
    int bindTo(const std::string& host, int port);
    // Listens on its own thread; returns once it does.
    void run();
    // Ends the listening, every waiting connection and the workers; once.
    void halt();

    net::OpenSockets& openSockets() { return open_; }
    const GatheringLimits& limits() const { return limits_; }

protected:
    // Serves the request whose head is in p.in on a worker; leaves what was read
    // past it in p.in. False when the connection cannot go on. By default: the
    // request with its body under the request time (and a second per MiB of body);
    // a served request makes the connection one that is never taken to make room.
    virtual bool serveOne(Pending& p);
    // The body and type of the answer to a head past the bound (status 431 or 414).
    virtual std::string refusalBody(int status) const;
    virtual std::string refusalType() const { return "text/plain; charset=utf-8"; }

    // httplib's request processing on a stream (for serveOne).
    bool processOn(net::DeadlineStream& stream, bool last, bool& closed)
    {
        return process_request(stream, last, closed, nullptr);
    }

private:
    bool process_and_close_socket(socket_t sock) override;
    void park(std::shared_ptr<Pending> p);
    void end(int fd);
    void serveReady(const std::shared_ptr<Pending>& p);
    void refuseHead(int fd, const std::string& in);

    GatheringLimits limits_;
    std::atomic<net::WorkerPool*> accepting_{nullptr}; // owned by httplib while it listens
    net::WorkerPool work_;
    net::Parking parking_;
    net::OpenSockets open_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace qv::standin
