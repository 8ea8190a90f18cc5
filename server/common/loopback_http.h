#pragma once
// The HTTP side of a stand-in: a cpp-httplib server run on its own thread on the
// loopback interface. Register the handlers on server(), then start(): it binds
// (0 picks a free port), returns once the server listens, and gives the port, or
// -1 when the port cannot be bound. stop() ends the server and waits for its
// thread; calling it again, or before start(), does nothing.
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

class LoopbackHttpServer {
public:
    LoopbackHttpServer() { server_.set_keep_alive_timeout(1); }
    ~LoopbackHttpServer() { stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    int port() const { return port_; }

    // Already running: the port it listens on.
    int start(int port)
    {
        if (thread_.joinable())
            return port_;
        port_ = runOnThread(server_, thread_, "127.0.0.1", port);
        return port_;
    }

    void stop() { stopOnThread(server_, thread_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace qv::standin
