#pragma once
// Socket plumbing of the stand-ins' servers (the application server's HTTP and
// TCP/IP sides, the loopback HTTP servers): a worker pool that grows on demand up
// to a bound and joins every thread it started, reads and writes bounded by
// deadlines, and the accept back-off.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qv::standin::net {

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

// The open connections of a listener, bounded per peer address and in all. A
// connection counts as pending until one of its requests was admitted (credentials
// or a known session); at either bound the oldest pending connection (of that peer,
// or of any) is shut down to make room, and when none is pending the newcomer is
// refused. Shut-down connections wake their owners, who close them (and remove
// them here first, so no other descriptor with the same number is ever hit).
class OpenSockets {
public:
    void setLimits(size_t maxTotal, size_t maxPerPeer);
    // False when the connection must be closed at once (every one at the bound is trusted).
    bool add(int fd, const std::string& peer);
    void trust(int fd); // a request on it was admitted: never shut down to make room
    void remove(int fd);
    void shutdownAll(); // SHUT_RDWR on each (their owners close them)
    size_t count() const;
    size_t evicted() const; // connections shut down to make room, since the start

private:
    struct Open {
        std::string peer;
        uint64_t order = 0; // 0 once trusted or shut down
        bool counted = true; // false once shut down to make room
    };
    void evict(std::map<uint64_t, int>& pending);
    void forget(int fd, Open& o);

    mutable std::mutex mutex_;
    std::unordered_map<int, Open> fds_;
    std::map<uint64_t, int> pending_; // order -> fd, oldest first
    std::unordered_map<std::string, std::map<uint64_t, int>> pendingPerPeer_;
    std::unordered_map<std::string, size_t> perPeer_;
    size_t counted_ = 0; // open and not shut down to make room
    size_t maxTotal_ = 20000;
    size_t maxPerPeer_ = 20000;
    uint64_t next_ = 1;
    size_t evicted_ = 0;
};

// The peer address of a connected socket (no port), "" when unknown.
std::string peerAddress(int fd);

// Connections waiting for their next bytes, watched by one thread (epoll) instead
// of holding a worker each: when one becomes readable its job goes to the pool;
// when its deadline passes first (or the parking stops) its expiry runs (it closes
// it).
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
        std::multimap<Clock::time_point, uint64_t>::iterator due;
        std::function<void()> onReady;
        std::function<void()> onExpire;
    };
    void run();
    void wake();
    Entry take(std::unordered_map<uint64_t, Entry>::iterator it); // under the lock

    WorkerPool& pool_;
    const size_t maxParked_;
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Entry> entries_;
    std::multimap<Clock::time_point, uint64_t> deadlines_;
    uint64_t nextId_ = 1;
    bool stopping_ = false;
    int wakeFd_ = -1;
    int epollFd_ = -1;
    std::thread thread_;
};

// Appends what the socket holds, without waiting, until buf holds maxSize bytes;
// false when the peer ended its stream or the connection failed.
bool readAvailable(int fd, std::string* buf, size_t maxSize);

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
    // Bytes already read from the socket (a request head gathered while parked).
    DeadlineStream(int fd, std::string readAhead) : fd_(fd), in_(std::move(readAhead)) { }

    void setDeadline(Clock::time_point d) { deadline_ = d; }
    bool flush();
    bool failed() const { return failed_; }
    // Bytes read from the socket that no request consumed yet.
    size_t buffered() const { return in_.size() - inPos_; }
    std::string takeBuffered()
    {
        std::string rest = in_.substr(inPos_);
        in_.clear();
        inPos_ = 0;
        return rest;
    }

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

} // namespace qv::standin::net
