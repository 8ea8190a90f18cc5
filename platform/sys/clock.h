#pragma once
// The program's own "now". The login sets the workstation clock to the server's
// date and time; portably that is done by keeping the server's time as an offset
// from the machine clock, never by changing the machine clock. A deployment that
// may and wants to set the real clock installs its own ClockBackend.
#include <QDateTime>
#include <atomic>

namespace qv::sys {

class ClockBackend {
public:
    virtual ~ClockBackend() = default;
    // The current local date and time as the program sees it.
    virtual QDateTime now() const = 0;
    // Makes now() give `moment` from here on.
    virtual void setLocalTime(const QDateTime& moment) = 0;
};

// Machine clock plus an offset (the default backend). Thread-safe.
class OffsetClock final : public ClockBackend {
public:
    QDateTime now() const override;
    void setLocalTime(const QDateTime& moment) override;
    qint64 offsetMs() const;
    void setOffsetMs(qint64 ms);

private:
    std::atomic<qint64> m_offsetMs{0};
};

// A clock that stands still until it is set or advanced (tests).
class FixedClock final : public ClockBackend {
public:
    explicit FixedClock(const QDateTime& moment) : m_moment(moment) { }
    QDateTime now() const override { return m_moment; }
    void setLocalTime(const QDateTime& moment) override { m_moment = moment; }
    void advance(qint64 ms) { m_moment = m_moment.addMSecs(ms); }

private:
    QDateTime m_moment;
};

// The machine's own clock, for the few that must see it rather than the
// program's: tests that check the machine clock is left alone, or compare with a
// stand-in that keeps its own machine's time. Everything else asks Clock.
QDateTime machineNow();

class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Sets the program's local time (AcertaRelogio).
    static void setLocalTime(const QDateTime& moment);
    // The backend in use; never null. setBackend(nullptr) restores the default.
    static ClockBackend& backend();
    static void setBackend(ClockBackend* backend);
};

// Installs a backend for the lifetime of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(ClockBackend& backend);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    ClockBackend* m_previous;
};

} // namespace qv::sys
