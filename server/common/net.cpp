/*
 * Runs the sockets of a server without tying a thread to each idle one. A parked descriptor sits
 * in epoll until bytes come or its deadline passes; the watching thread then queues its ready
 * callback on the worker pool or runs its expiry callback itself. On a worker, a job can use the
 * read and send helpers, or DeadlineStream on top of them, which poll with a deadline around
 * non-blocking calls. WorkerPool, OpenSockets and Parking each guard their state with a mutex of
 * their own. Parking keeps a reference to its pool, so the pool must outlive it, and start() has
 * to come before the first park().
 */
#include "server/common/net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace qv::standin::net {

namespace {

constexpr auto kWriteTimeout = std::chrono::seconds(10);

// Time left for poll or epoll_wait, cut to whole milliseconds and held between 0 and 60,000. With
// 0.9 ms left or a deadline in the past it gives 0, which makes the wait a single check that does
// not block.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 60'000));
}

// True also when poll reports an error or a hang-up, since those set revents whatever was asked
// for; the recv or send that follows then tells the caller what happened.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = remainingMs(deadline);
        const int r = ::poll(&p, 1, ms);
        if (r > 0)
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        // A full 60,000 ms slice may have been cut from a longer wait, so it is no time-out yet: a
        // deadline 150 s away takes polls of about 60, 60 and 30 s.
        if (r == 0 && ms == 60'000)
            continue; // a deadline beyond one poll
        return false;
    }
}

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

// The job is queued first, and a thread is added only if the idle workers cannot cover the queue.
// Once stopping() was called, jobs go in even above maxQueued_, because a blocked caller could
// otherwise hold up the end of the server.
void WorkerPool::enqueue(std::function<void()> fn)
{
    std::unique_lock<std::mutex> lock(mutex_);
    spaceFree_.wait(lock, [this] { return jobs_.size() < maxQueued_ || stopping_ || shutdown_; });
    jobs_.push_back(std::move(fn));
    // idle_ still includes workers that were notified but have not woken yet, so it is compared
    // with the queue length and not with zero. With one idle worker and two jobs queued in quick
    // succession, the second sees 2 > 1 and starts another thread.
    if (jobs_.size() > idle_ && threads_.size() < maxThreads_ && !shutdown_) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread now: the queued job waits for a worker that frees up.
        }
    }
    // This also holds after shutdown() has taken the threads away. The lock has been held since
    // the push, so the back of the queue is still this call's own job.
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

void WorkerPool::stopping()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    spaceFree_.notify_all();
}

void WorkerPool::shutdown()
{
    // The threads are moved out under the lock but joined without it, because a worker needs the
    // mutex to finish. A second call finds the vector empty and joins nothing.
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
        // Jobs go before the shutdown flag: a worker leaves only when the queue is empty, so what
        // was queued before shutdown() is still run.
        jobReady_.wait(lock, [this] { return !jobs_.empty() || shutdown_; });
        --idle_;
        if (jobs_.empty())
            return; // shut down with nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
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

void OpenSockets::setLimits(size_t maxTotal, size_t maxPerPeer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    maxTotal_ = std::max<size_t>(1, maxTotal);
    maxPerPeer_ = std::max<size_t>(1, maxPerPeer);
}

// Needs the mutex held and a map that is not empty; orders only grow, so begin() is the oldest.
// forget() may erase the very map passed in, when this was the peer's last pending connection, so
// pending must not be touched after that call.
void OpenSockets::evict(std::map<uint64_t, int>& pending)
{
    const int fd = pending.begin()->second;
    Open& o = fds_.at(fd);
    forget(fd, o);
    ++evicted_;
    ::shutdown(fd, SHUT_RDWR);
}

// Takes a connection out of the counts (it is still in fds_ until remove()).
void OpenSockets::forget(int, Open& o)
{
    if (!o.counted)
        return; // shut down to make room earlier
    if (o.order != 0) {
        pending_.erase(o.order);
        auto pp = pendingPerPeer_.find(o.peer);
        if (pp != pendingPerPeer_.end()) {
            pp->second.erase(o.order);
            if (pp->second.empty())
                pendingPerPeer_.erase(pp);
        }
        o.order = 0;
    }
    auto n = perPeer_.find(o.peer);
    if (n != perPeer_.end() && --n->second == 0)
        perPeer_.erase(n);
    --counted_;
    o.counted = false;
}

bool OpenSockets::add(int fd, const std::string& peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The operator[] creates a zero count for an unknown peer. The refusal under the total bound
    // removes it again; otherwise every refused address would leave an entry behind.
    if (perPeer_[peer] >= maxPerPeer_) {
        auto pp = pendingPerPeer_.find(peer);
        if (pp == pendingPerPeer_.end() || pp->second.empty()) {
            if (perPeer_[peer] == 0)
                perPeer_.erase(peer);
            return false;
        }
        evict(pp->second);
    }
    // An eviction for the peer bound has already lowered counted_. With both bounds reached at a
    // total of 1000, the count is 999 here and no second connection is shut down.
    if (counted_ >= maxTotal_) {
        if (pending_.empty()) {
            if (perPeer_[peer] == 0)
                perPeer_.erase(peer);
            return false;
        }
        evict(pending_);
    }
    const uint64_t order = next_++;
    fds_[fd] = Open{peer, order, true};
    pending_.emplace(order, fd);
    pendingPerPeer_[peer].emplace(order, fd);
    ++perPeer_[peer];
    ++counted_;
    return true;
}

// Takes the connection off both pending lists but leaves it in the counts, so it still uses up
// room. A second call, or one for a connection already evicted, finds order 0 and changes nothing.
void OpenSockets::trust(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = fds_.find(fd);
    if (it == fds_.end() || it->second.order == 0)
        return;
    Open& o = it->second;
    pending_.erase(o.order);
    auto pp = pendingPerPeer_.find(o.peer);
    if (pp != pendingPerPeer_.end()) {
        pp->second.erase(o.order);
        if (pp->second.empty())
            pendingPerPeer_.erase(pp);
    }
    o.order = 0;
}

void OpenSockets::remove(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = fds_.find(fd);
    if (it == fds_.end())
        return;
    forget(fd, it->second);
    fds_.erase(it);
}

// Runs under the mutex that remove() needs too. As owners remove before they close, a descriptor
// in the map cannot be closed and its number reused during this loop.
void OpenSockets::shutdownAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [fd, o] : fds_)
        ::shutdown(fd, SHUT_RDWR);
}

size_t OpenSockets::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return counted_;
}

size_t OpenSockets::evicted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return evicted_;
}

std::string peerAddress(int fd)
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    std::string ip;
    int port = 0;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        ipAndPort(a, ip, port);
    return ip;
}

// ---------------------------------------------------------------------------

Parking::Parking(WorkerPool& pool, size_t maxParked) : pool_(pool), maxParked_(std::max<size_t>(1, maxParked))
{
}

Parking::~Parking()
{
    stop();
}

void Parking::start()
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "epoll_create1");
    epoll_event ev{};
    ev.events = EPOLLIN;
    // Id 0 marks the wake-up descriptor; parked connections get ids from 1 on, so run() can tell
    // the two apart.
    ev.data.u64 = 0;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    thread_ = std::thread([this] { run(); });
}

void Parking::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    for (int* fd : {&wakeFd_, &epollFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

size_t Parking::parked() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// On false neither callback is kept or run, and the descriptor stays the caller's. On true a
// callback may already be running on another thread before this returns.
bool Parking::park(int fd, Clock::time_point deadline, std::function<void()> onReady, std::function<void()> onExpire)
{
    bool earliest = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || epollFd_ < 0 || entries_.size() >= maxParked_)
            return false;
        const uint64_t id = nextId_++;
        earliest = deadlines_.empty() || deadline < deadlines_.begin()->first;
        const auto due = deadlines_.emplace(deadline, id);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = id;
        // The descriptor can become readable right after this call, before its entry exists. The
        // mutex is still held, so run() cannot look up the id until the entry is stored.
        if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            deadlines_.erase(due);
            return false;
        }
        entries_.emplace(id, Entry{fd, due, std::move(onReady), std::move(onExpire)});
    }
    // The thread sleeps until the earliest deadline it knew of. If that is 5 s away, a new one at
    // 10 s can wait its turn, but one at 2 s has to cut the sleep short.
    if (earliest)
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

// The descriptor leaves epoll before either callback runs, because the callback may close it.
// Watching is level-triggered, so a readable socket left in would also be reported again on every
// wait.
Parking::Entry Parking::take(std::unordered_map<uint64_t, Entry>::iterator it)
{
    Entry e = std::move(it->second);
    entries_.erase(it);
    deadlines_.erase(e.due);
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, e.fd, nullptr);
    return e;
}

void Parking::run()
{
    std::vector<epoll_event> events(256);
    std::vector<Entry> ready;
    std::vector<Entry> expired;
    for (;;) {
        Clock::time_point next = Clock::now() + std::chrono::seconds(60);
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping = stopping_;
            if (stopping) {
                while (!entries_.empty())
                    expired.push_back(take(entries_.begin()));
            } else if (!deadlines_.empty()) {
                next = std::min(next, deadlines_.begin()->first);
            }
        }
        if (stopping) {
            for (Entry& e : expired)
                e.onExpire();
            return;
        }
        const int n = ::epoll_wait(epollFd_, events.data(), int(events.size()), remainingMs(next));
        // Any other failure would return at once each time; the short sleep keeps the loop from
        // spinning. The event loop below does nothing for a negative n.
        if (n < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[size_t(i)].data.u64;
                if (id == 0) {
                    // Reading sets the eventfd counter back to zero, so several wake-ups collapse
                    // into one. Unread, it would make every later epoll_wait return immediately.
                    uint64_t count;
                    [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
                    continue;
                }
                const auto it = entries_.find(id);
                if (it != entries_.end())
                    ready.push_back(take(it));
            }
            // Readable connections were taken out above, so one that has both data and a passed
            // deadline counts as ready and does not expire.
            const Clock::time_point now = Clock::now();
            while (!deadlines_.empty() && deadlines_.begin()->first <= now)
                expired.push_back(take(entries_.find(deadlines_.begin()->second)));
        }
        // Callbacks run with the mutex released: enqueue() can block on a full queue, and a
        // callback that parks its connection again needs this mutex.
        for (Entry& e : ready)
            pool_.enqueue(std::move(e.onReady));
        ready.clear();
        for (Entry& e : expired)
            e.onExpire();
        expired.clear();
    }
}

// ---------------------------------------------------------------------------

bool readAvailable(int fd, std::string* buf, size_t maxSize)
{
    char chunk[64 * 1024];
    while (buf->size() < maxSize) {
        // The request size never passes the room left: with maxSize 65,536 and 65,000 bytes held,
        // at most 536 are read and the rest stays in the socket.
        const ssize_t r = ::recv(fd, chunk, std::min(sizeof chunk, maxSize - buf->size()), MSG_DONTWAIT);
        if (r > 0) {
            buf->append(chunk, size_t(r));
            continue;
        }
        // Bytes appended by earlier rounds stay in buf, so a false result can come with new data.
        if (r == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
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
        // Readiness may be gone by the time of the call; MSG_DONTWAIT then gives EAGAIN and the
        // loop waits again, where a blocking recv could outlast the deadline.
        const ssize_t r = ::recv(fd, p, n, MSG_DONTWAIT);
        if (r >= 0)
            return long(r);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
    }
}

// Sends first and polls only when the socket buffer is full, so the deadline matters only while
// the peer is slow to take data. On false, part of the data may already be sent.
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
        // Successive failures wait 10, 20, 40, 80, 160 and 320 ms, then 500, since 10 << 6 is 640.
        // The inner min keeps the shift from growing with the count.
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
    // Writing has its own 10 s, separate from the request deadline, so an answer can still go out
    // after that has passed. A failure is lasting: later writes and flushes fail without touching
    // the socket.
    failed_ = !sendAll(fd_, out_.data(), out_.size(), Clock::now() + kWriteTimeout);
    out_.clear();
    return !failed_;
}

bool DeadlineStream::is_readable() const
{
    // Bytes read ahead have left the socket, so poll would not report them; they must be checked
    // first.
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
    // The socket is read only once the buffer is used up, so nothing unread is overwritten. If
    // 16,384 bytes arrive and the caller asks for 1, the other 16,383 serve the next calls without
    // a system call.
    if (buffered() == 0) {
        in_.resize(16 * 1024);
        inPos_ = 0;
        const long n = readSome(fd_, in_.data(), in_.size(), deadline_);
        // At end of stream or on an error the buffer shrinks to nothing, so buffered() does not
        // count the filler bytes that the resize above added.
        in_.resize(size_t(std::max(0L, n)));
        if (n <= 0)
            return ssize_t(n);
    }
    const size_t n = std::min(size, buffered());
    std::copy_n(in_.data() + inPos_, n, ptr);
    inPos_ += n;
    return ssize_t(n);
}

ssize_t DeadlineStream::write(const char* ptr, size_t size)
{
    if (failed_)
        return -1;
    out_.append(ptr, size);
    // Large answers go out in pieces of 256 KiB or more, which bounds what is held in memory.
    // Below that, success only means the bytes were stored; a send error shows at a later flush.
    if (out_.size() >= 256 * 1024 && !flush())
        return -1;
    return ssize_t(size);
}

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

} // namespace qv::standin::net
