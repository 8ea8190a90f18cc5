/*
 * Answers the program's "now" through a replaceable backend. Clock forwards to the installed
 * pointer, or to a shared OffsetClock while that pointer is null. Both the pointer and the offset
 * are atomics, so reading the time takes no lock.
 */
#include "platform/sys/clock.h"

#include <atomic>

namespace qv::sys {

namespace {
OffsetClock& defaultClock()
{
    static OffsetClock clock;
    return clock;
}
std::atomic<ClockBackend*> g_backend{nullptr};
} // namespace

QDateTime machineNow()
{
    return QDateTime::currentDateTime();
}

QDateTime OffsetClock::now() const
{
    // With the machine at 10:00:00 and a moment of 10:00:05 set, the offset is 5000 ms, and a
    // minute later this gives 10:01:05.
    return machineNow().addMSecs(m_offsetMs.load());
}

void OffsetClock::setLocalTime(const QDateTime& moment)
{
    // An invalid date leaves the earlier offset in force.
    if (moment.isValid())
        m_offsetMs.store(machineNow().msecsTo(moment));
}

qint64 OffsetClock::offsetMs() const
{
    return m_offsetMs.load();
}
void OffsetClock::setOffsetMs(qint64 ms)
{
    m_offsetMs.store(ms);
}

ClockBackend& Clock::backend()
{
    ClockBackend* b = g_backend.load();
    return b ? *b : defaultClock();
}

void Clock::setBackend(ClockBackend* backend)
{
    g_backend.store(backend);
}
QDateTime Clock::now()
{
    return backend().now();
}
void Clock::setLocalTime(const QDateTime& moment)
{
    backend().setLocalTime(moment);
}

// Keeps the raw pointer, null included, so that the default comes back as the default. Nested
// scopes must end in reverse order, and the backend must outlive the scope.
ScopedClock::ScopedClock(ClockBackend& backend) : m_previous(g_backend.load())
{
    g_backend.store(&backend);
}

ScopedClock::~ScopedClock()
{
    g_backend.store(m_previous);
}

} // namespace qv::sys
