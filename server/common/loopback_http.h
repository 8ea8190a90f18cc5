#pragma once
// The HTTP side of a stand-in: a cpp-httplib server run on its own thread on the
// loopback interface. Register the handlers on server(), then start(): it binds
// (0 picks a free port), returns once the server listens, and gives the port, or
// -1 when the port cannot be bound. stop() ends the server and waits for its
// thread; calling it again, or before start(), does nothing.
#include "server/common/gathering_http.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace qv::standin {

// Binds a server (plain or TLS) to host:port (0 picks a free port), runs it on
// `thread` and returns once it listens (stop() only ends a listening server):
// the port, or -1 when it cannot be bound.
inline int runOnThread(httplib::Server& server, std::thread& thread, const std::string& host, int port)
{
    const int bound
        = port > 0 ? (server.bind_to_port(host.c_str(), port) ? port : -1) : server.bind_to_any_port(host.c_str());
    if (bound <= 0)
        return -1;
    thread = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

// Ends a server started by runOnThread and waits for its thread; nothing when it
// is not running.
inline void stopOnThread(httplib::Server& server, std::thread& thread)
{
    if (!thread.joinable())
        return;
    server.stop();
    thread.join();
}

// A stand-in's HTTP server on the loopback interface, on its own thread, as
// GatheringHttpServer serves: a client that sends half a request head holds no
// worker, heads are bounded, connections too (the oldest that never had a request
// served makes room). Once stopped it does not start again.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(const GatheringLimits& limits = defaultLimits()) : server_(limits) { }
    ~LoopbackHttpServer() { stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // What a stand-in serves to the program under test: a few clients, calls that
    // end quickly, idle connections closed after a second.
    static GatheringLimits defaultLimits()
    {
        GatheringLimits l;
        l.keepAliveSeconds = 1;
        l.maxWorkers = 32;
        l.maxOpenConnections = 1000;
        l.maxConnectionsPerPeer = 1000; // every peer is 127.0.0.1
        return l;
    }

    httplib::Server& server() { return server_; }
    int port() const { return port_; }

    // Already running: the port it listens on; -1 when it cannot bind (or stopped).
    int start(int port)
    {
        if (running_ || stopped_)
            return running_ ? port_ : -1;
        port_ = server_.bindTo("127.0.0.1", port);
        if (port_ <= 0)
            return port_ = -1;
        server_.run();
        running_ = true;
        return port_;
    }

    void stop()
    {
        if (!running_)
            return;
        server_.halt();
        running_ = false;
        stopped_ = true;
    }

private:
    GatheringHttpServer server_;
    int port_ = 0;
    bool running_ = false;
    bool stopped_ = false;
};

} // namespace qv::standin
