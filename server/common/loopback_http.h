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
        if (port > 0)
            port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
        else
            port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            return -1;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }

    void stop()
    {
        if (!thread_.joinable())
            return;
        server_.stop();
        thread_.join();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace qv::standin
