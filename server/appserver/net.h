#pragma once
// Socket plumbing shared by the HTTP and TCP/IP sides of the application server:
// a worker pool that grows on demand up to a bound and joins every thread it
// started, reads and writes bounded by deadlines, and the accept back-off.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qv::appserver::net {

using Clock = std::chrono::steady_clock;

// A pool of at most maxThreads workers, started when a job finds none idle and
// joined by shutdown(). Jobs wait in a queue of at most maxQueued; enqueue blocks
// while it is full (the accept loop stops taking connections), unless the pool is
// stopping. When no worker can be started at all, the job runs on the caller.
class WorkerPool final : public httplib::TaskQueue {
public:
    WorkerPool(size_t maxThreads, size_t maxQueued);
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;
    // Stops the waiting in enqueue (before the owner joins its accept loop).
    void stopping();

    size_t threadCount() const;

private:
    void work();

    const size_t maxThreads_;
    const size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable spaceFree_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
    bool shutdown_ = false;
};

// The open connections of a listener, so that stop() can wake every one that waits.
class OpenSockets {
public:
    void add(int fd);
    void remove(int fd);
    void shutdownAll(); // SHUT_RDWR on each (their owners close them)
private:
    std::mutex mutex_;
    std::set<int> fds_;
};

// Connections waiting for their next bytes, watched by one thread instead of
// holding a worker each: when one becomes readable its job goes to the pool; when
// its deadline passes first (or the parking stops) its expiry runs (it closes it).
class Parking {
public:
    Parking(WorkerPool& pool, size_t maxParked);
    ~Parking();
    Parking(const Parking&) = delete;
    Parking& operator=(const Parking&) = delete;

    void start();
    void stop(); // expires every parked connection
    // False when the parking is full or stopped: the caller ends the connection.
    bool park(int fd, Clock::time_point deadline, std::function<void()> onReady, std::function<void()> onExpire);
    size_t parked() const;

private:
    struct Entry {
        int fd;
        Clock::time_point deadline;
        std::function<void()> onReady;
        std::function<void()> onExpire;
    };
    void run();
    void wake();

    WorkerPool& pool_;
    const size_t maxParked_;
    mutable std::mutex mutex_;
    std::vector<Entry> incoming_;
    size_t count_ = 0;
    bool stopping_ = false;
    int wakeFd_ = -1;
    std::thread thread_;
};

// Waits until fd is readable (or has hung up) or the deadline passes; false on time-out.
bool waitReadable(int fd, Clock::time_point deadline);
// Reads up to n bytes once readable; 0 at the peer's end of stream, -1 on error or time-out.
long readSome(int fd, char* p, size_t n, Clock::time_point deadline);
// Writes everything or fails (time-out, reset); never raises SIGPIPE.
bool sendAll(int fd, const char* p, size_t n, Clock::time_point deadline);
void setNoDelay(int fd);

// The pause after a failed accept: none for an interrupted call, a growing one
// (up to half a second) when descriptors or memory ran out, so the loop does not
// spin while connections close. True when the error is worth retrying.
bool acceptBackoff(int error, int* consecutive);

// One HTTP connection seen by httplib as a Stream: reads bounded by the request
// deadline (set per request by the owner), writes gathered and sent as one piece
// before the next read and at flush().
class DeadlineStream final : public httplib::Stream {
public:
    explicit DeadlineStream(int fd) : fd_(fd) { }

    void setDeadline(Clock::time_point d) { deadline_ = d; }
    bool flush();
    bool failed() const { return failed_; }
    // Bytes read from the socket that no request consumed yet.
    size_t buffered() const { return in_.size() - inPos_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

private:
    int fd_;
    Clock::time_point deadline_ = Clock::now();
    std::string out_;
    std::string in_; // read ahead: httplib reads its lines a byte at a time
    size_t inPos_ = 0;
    bool failed_ = false;
};

} // namespace qv::appserver::net
