/*
 * Moves connections between threads and bounds socket waits by steady-clock deadlines. A Parking
 * thread polls idle sockets and hands those that turn readable to the WorkerPool; DeadlineStream
 * buffers both directions on top of readSome and sendAll, which wait through waitFor. WorkerPool,
 * OpenSockets and Parking each guard shared state with their own mutex, and jobs and callbacks run
 * outside it. Parking keeps a reference to its pool, so the pool must outlive it, and it accepts
 * nothing before start().
 */
#include "server/appserver/net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace qv::appserver::net {

namespace {

// Counted afresh from each flush, apart from the read deadline, so an answer can still go out
// after the request's time is up.
constexpr auto kWriteTimeout = std::chrono::seconds(10);

// Clamped to 0..60000: a negative time-out would make poll wait forever, and the cap keeps the
// value within int. With 90 s left it gives 60000, and 30000 on the next round.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 60'000));
}

// True on any event, an error or hang-up included; the recv or send that follows finds out which.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = remainingMs(deadline);
        const int r = ::poll(&p, 1, ms);
        if (r > 0)
            return true;
        // The next round recomputes the time left, so signals cannot stretch the wait.
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0 && ms == 60'000)
            continue; // a deadline beyond one poll
        return false;
    }
}

// A family other than IPv4 or IPv6 gives an empty ip and leaves port as it was.
void ipAndPort(const sockaddr_storage& a, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

// ---------------------------------------------------------------------------

WorkerPool::WorkerPool(size_t maxThreads, size_t maxQueued)
    : maxThreads_(std::max<size_t>(1, maxThreads)), maxQueued_(std::max<size_t>(1, maxQueued))
{
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> fn)
{
    std::unique_lock<std::mutex> lock(mutex_);
    spaceFree_.wait(lock, [this] { return jobs_.size() < maxQueued_ || stopping_ || shutdown_; });
    jobs_.push_back(std::move(fn));
    // A woken worker counts as idle until it retakes the mutex, and its job stays queued as long,
    // so the two numbers compare fairly: 3 jobs with 2 idle start a thread, 2 jobs do not.
    if (jobs_.size() > idle_ && threads_.size() < maxThreads_ && !shutdown_) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread now: the queued job waits for a worker that frees up.
        }
    }
    // The lock has been held since the push, so the last job is still this call's. After
    // shutdown() has taken the threads, a late job also runs here.
    if (threads_.empty()) {
        // Not even one worker: serve it here rather than lose the connection.
        std::function<void()> job = std::move(jobs_.back());
        jobs_.pop_back();
        lock.unlock();
        job();
        return;
    }
    jobReady_.notify_one();
}

// Only lifts the queue bound; workers go on taking jobs until shutdown().
void WorkerPool::stopping()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    spaceFree_.notify_all();
}

// The threads are joined outside the lock because workers need it to finish, and they leave only
// once the queue is empty. A second call finds no threads to join. A job must not call this, as
// its thread would join itself.
void WorkerPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        shutdown_ = true;
        threads.swap(threads_);
    }
    jobReady_.notify_all();
    spaceFree_.notify_all();
    for (std::thread& t : threads)
        if (t.joinable())
            t.join();
}

size_t WorkerPool::threadCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
}

void WorkerPool::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        jobReady_.wait(lock, [this] { return !jobs_.empty() || shutdown_; });
        --idle_;
        if (jobs_.empty())
            return; // shut down with nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Room appears when a job leaves the queue, not when it ends.
        spaceFree_.notify_one();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job's failure ends its connection, never the worker.
        }
        lock.lock();
    }
}

// ---------------------------------------------------------------------------

void OpenSockets::add(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fds_.insert(fd);
}

// To be called before the descriptor is closed: the system reuses numbers, and shutdownAll() could
// otherwise hit a newer connection.
void OpenSockets::remove(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fds_.erase(fd);
}

void OpenSockets::shutdownAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : fds_)
        ::shutdown(fd, SHUT_RDWR);
}

// ---------------------------------------------------------------------------

Parking::Parking(WorkerPool& pool, size_t maxParked) : pool_(pool), maxParked_(std::max<size_t>(1, maxParked))
{
}

Parking::~Parking()
{
    stop();
}

// The eventfd comes first because run() polls it from its first round.
void Parking::start()
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { run(); });
}

void Parking::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        // Set before the wake so that run() sees it, and the thread is joined before the
        // descriptor it polls is closed.
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
}

size_t Parking::parked() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

// The bound covers entries run() has not picked up yet. On false neither callback is kept and fd
// stays with the caller.
bool Parking::park(int fd, Clock::time_point deadline, std::function<void()> onReady, std::function<void()> onExpire)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || wakeFd_ < 0 || count_ >= maxParked_)
            return false;
        incoming_.push_back({fd, deadline, std::move(onReady), std::move(onExpire)});
        ++count_;
    }
    wake();
    return true;
}

void Parking::wake()
{
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

// The entries belong to this thread alone; other threads reach it only through incoming_,
// stopping_ and the eventfd.
void Parking::run()
{
    std::vector<Entry> entries;
    std::vector<pollfd> fds;
    for (;;) {
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping = stopping_;
            for (Entry& e : incoming_)
                entries.push_back(std::move(e));
            incoming_.clear();
        }
        if (stopping) {
            for (Entry& e : entries)
                e.onExpire();
            std::lock_guard<std::mutex> lock(mutex_);
            count_ = 0;
            return;
        }
        Clock::time_point next = Clock::now() + std::chrono::seconds(60);
        // Slot 0 is the eventfd, so entries[i] is watched at fds[i + 1].
        fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (const Entry& e : entries) {
            fds.push_back(pollfd{e.fd, POLLIN, 0});
            next = std::min(next, e.deadline);
        }
        const int r = ::poll(fds.data(), nfds_t(fds.size()), remainingMs(next));
        // Keeps a poll that goes on failing from spinning.
        if (r < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Resets the counter; left unread, it would make every later poll return at once.
        if (fds[0].revents & POLLIN) {
            uint64_t n;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &n, sizeof n);
        }
        const Clock::time_point now = Clock::now();
        // Survivors are packed to the front in order: of A, B, C with B ready, C moves to index 1
        // and the size becomes 2.
        size_t kept = 0;
        size_t gone = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            // Tested before the deadline, so bytes that arrive just in time win. A full pool queue
            // blocks this thread here.
            if (r > 0 && fds[i + 1].revents != 0) {
                pool_.enqueue(std::move(e.onReady));
                ++gone;
            } else if (e.deadline <= now) {
                e.onExpire();
                ++gone;
            } else {
                if (kept != i)
                    entries[kept] = std::move(e);
                ++kept;
            }
        }
        entries.resize(kept);
        if (gone > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            count_ -= std::min(count_, gone);
        }
    }
}

// ---------------------------------------------------------------------------

bool waitReadable(int fd, Clock::time_point deadline)
{
    return waitFor(fd, POLLIN, deadline);
}

long readSome(int fd, char* p, size_t n, Clock::time_point deadline)
{
    for (;;) {
        if (!waitReadable(fd, deadline))
            return -1;
        // Readiness can be false by the time of the call; without MSG_DONTWAIT a blocking socket
        // could then hold the thread past the deadline.
        const ssize_t r = ::recv(fd, p, n, MSG_DONTWAIT);
        if (r >= 0)
            return long(r);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
    }
}

// Sends first and waits only when the socket buffer is full. On false, part of the data may
// already have gone out.
bool sendAll(int fd, const char* p, size_t n, Clock::time_point deadline)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            p += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

void setNoDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool acceptBackoff(int error, int* consecutive)
{
    switch (error) {
    case EINTR:
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
        *consecutive = 0;
        return true;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: {
        // Gives 10, 20, 40, 80, 160, 320, then 500 ms; the inner cap keeps the shift from
        // overflowing. Resetting the count after a successful accept is left to the caller.
        const int ms = std::min(500, 10 << std::min(*consecutive, 6));
        ++*consecutive;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------

bool DeadlineStream::flush()
{
    if (out_.empty() || failed_)
        return !failed_;
    // A failure is final for the stream: a partly sent answer cannot be resumed, so the rest is
    // dropped.
    failed_ = !sendAll(fd_, out_.data(), out_.size(), Clock::now() + kWriteTimeout);
    out_.clear();
    return !failed_;
}

// Read-ahead bytes have left the socket, so poll alone would miss them.
bool DeadlineStream::is_readable() const
{
    return buffered() > 0 || waitReadable(fd_, deadline_);
}

bool DeadlineStream::is_writable() const
{
    return !failed_ && waitFor(fd_, POLLOUT, Clock::now() + kWriteTimeout);
}

ssize_t DeadlineStream::read(char* ptr, size_t size)
{
    // What was written so far is an answer (or a "100 Continue") the peer waits for.
    if (!flush())
        return -1;
    if (buffered() == 0) {
        in_.resize(16 * 1024);
        inPos_ = 0;
        const long n = readSome(fd_, in_.data(), in_.size(), deadline_);
        // On error or end of stream this empties the buffer, so buffered() never counts bytes that
        // did not arrive.
        in_.resize(size_t(std::max(0L, n)));
        if (n <= 0)
            return ssize_t(n);
    }
    // May return less than asked: 100 wanted with 30 buffered gives 30.
    const size_t n = std::min(size, buffered());
    std::copy_n(in_.data() + inPos_, n, ptr);
    inPos_ += n;
    return ssize_t(n);
}

// Success means queued, not sent; a later flush() reports the loss. Sending at 256 KiB bounds the
// memory a large body takes.
ssize_t DeadlineStream::write(const char* ptr, size_t size)
{
    if (failed_)
        return -1;
    out_.append(ptr, size);
    if (out_.size() >= 256 * 1024 && !flush())
        return -1;
    return ssize_t(size);
}

// When the socket has no peer any more, ip and port keep the caller's values.
void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        ipAndPort(a, ip, port);
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        ipAndPort(a, ip, port);
}

} // namespace qv::appserver::net
