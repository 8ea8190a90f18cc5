#pragma once
// Running processes, found by the executable file they run, and ended by their
// process id: a request to end first, force only for one that does not listen.
// Never by name: another program of the same name elsewhere is not touched.
// One seam, so that tests and other systems can put their own in place.
#include <QList>
#include <QString>

namespace qv::sys {

class Processes {
public:
    virtual ~Processes() = default;
    // Ids of the processes that run the executable file at `path` (the same file,
    // not the same name), but for this process. Processes of other users that the
    // system does not let us see are not listed.
    virtual QList<qint64> runningFrom(const QString& path) = 0;
    // Asks the process to end (a termination signal; on Windows a close message to
    // its windows). False when it could not be asked.
    virtual bool requestEnd(qint64 pid) = 0;
    // Ends the process at once. False when the system refused.
    virtual bool forceEnd(qint64 pid) = 0;
    virtual bool isRunning(qint64 pid) = 0;
};

// The system's implementation: /proc and signals on Linux, the process snapshot
// and TerminateProcess on Windows; elsewhere no process is found.
class SystemProcesses final : public Processes {
public:
    QList<qint64> runningFrom(const QString& path) override;
    bool requestEnd(qint64 pid) override;
    bool forceEnd(qint64 pid) override;
    bool isRunning(qint64 pid) override;
};

// The seam in use; the system's implementation unless another is installed.
Processes& processes();

// Resident memory of this process in bytes (0 where the system does not say).
qint64 residentBytes();
// Its proportional share of memory in bytes (Linux: Pss of /proc/self/smaps_rollup,
// each shared page divided among the processes that map it; elsewhere the resident
// memory).
qint64 proportionalBytes();

class ScopedProcesses {
public:
    explicit ScopedProcesses(Processes& p);
    ~ScopedProcesses();
    ScopedProcesses(const ScopedProcesses&) = delete;
    ScopedProcesses& operator=(const ScopedProcesses&) = delete;

private:
    Processes* m_previous;
};

// Ends every process that runs the executable at `path`: gives them up to
// `graceMs` to end by themselves, then asks each to end and waits up to `graceMs`,
// then forces the ones left and waits up to `graceMs` again. Returns the ids still
// running afterwards (empty when all ended).
QList<qint64> endProcessesRunning(const QString& path, int graceMs = 5000);

} // namespace qv::sys
