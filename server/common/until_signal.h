#pragma once
// For the stand-in programs: returns once SIGINT or SIGTERM arrives.
#include <QThread>

#include <csignal>

namespace qv::standin {

inline volatile std::sig_atomic_t& stopRequested()
{
    static volatile std::sig_atomic_t flag = 0;
    return flag;
}

inline void waitForStopSignal()
{
    std::signal(SIGINT, [](int) { stopRequested() = 1; });
    std::signal(SIGTERM, [](int) { stopRequested() = 1; });
    while (!stopRequested())
        QThread::msleep(100);
}

} // namespace qv::standin
