/*
 * Compares the executable of each running process with a wanted path, and ends the matches by
 * process id. endProcessesRunning() reaches the system only through processes(), which returns the
 * object a ScopedProcesses installed or else one shared SystemProcesses. It collects the ids once;
 * each wait then drops those for which isRunning() is false, and the next, harsher step acts on
 * what is left. The two memory readings at the end do not go through the seam.
 */
#include "platform/sys/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#if defined(Q_OS_WIN)
#include <psapi.h>
#include <tlhelp32.h>
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace qv::sys {

namespace {
// Borrowed, not owned; null selects the system's implementation. ScopedProcesses writes it without
// a lock, so a replacement goes in while no other thread calls processes().
Processes* g_processes = nullptr;

SystemProcesses& systemProcesses()
{
    static SystemProcesses instance;
    return instance;
}

#if defined(Q_OS_WIN)
// The limited query right is enough for the image path and is granted for more processes than full
// query access. An empty result (process gone or refused) makes runningFrom() pass over it.
QString imageOf(DWORD pid)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h)
        return {};
    wchar_t buffer[MAX_PATH * 4];
    // Counted in characters, not bytes. On success the call overwrites it with the length without
    // the terminator, which the conversion below relies on.
    DWORD size = DWORD(sizeof buffer / sizeof buffer[0]);
    QString path;
    if (QueryFullProcessImageNameW(h, 0, buffer, &size))
        path = QString::fromWCharArray(buffer, int(size));
    CloseHandle(h);
    return path;
}

BOOL CALLBACK closeWindowsOf(HWND window, LPARAM pid)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Posting returns at once, where sending would wait for the window's answer: a hung program
    // cannot block the caller here.
    if (owner == DWORD(pid))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // TRUE keeps the enumeration going, since one process may own several top-level windows.
    return TRUE;
}
#endif
} // namespace

#if defined(Q_OS_WIN)

QList<qint64> SystemProcesses::runningFrom(const QString& path)
{
    QList<qint64> found;
    const QString wanted = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // Id 0 is the system's idle process; this process is left out so that a caller never ends
        // itself.
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0)
            continue;
        const QString image = imageOf(entry.th32ProcessID);
        if (!image.isEmpty() && image.compare(wanted, Qt::CaseInsensitive) == 0)
            found.append(qint64(entry.th32ProcessID));
    }
    CloseHandle(snapshot);
    return found;
}

bool SystemProcesses::requestEnd(qint64 pid)
{
    return EnumWindows(closeWindowsOf, LPARAM(pid)) != 0;
}

bool SystemProcesses::forceEnd(qint64 pid)
{
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!h)
        return false;
    const bool ok = TerminateProcess(h, 1) != 0;
    CloseHandle(h);
    return ok;
}

bool SystemProcesses::isRunning(qint64 pid)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return false;
    // A process handle is signalled once the process has ended, so a zero wait that times out
    // means it still runs.
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

#else

QList<qint64> SystemProcesses::runningFrom(const QString& path)
{
    QList<qint64> found;
#if defined(Q_OS_LINUX)
    // Resolves symbolic links, because the /proc exe link names the real file. It is empty when
    // the file does not exist, and then nothing can match.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return found;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // /proc also holds folders such as "sys"; only the numeric names are process ids.
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        // Unreadable for processes of other users: those are not ours to end.
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (!target.isEmpty() && target == wanted && isRunning(pid))
            found.append(pid);
    }
#else
    Q_UNUSED(path);
#endif
    return found;
}

bool SystemProcesses::requestEnd(qint64 pid)
{
    // The check on pid matters: kill() takes 0 as the caller's whole process group and -1 as every
    // process it may signal.
    return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0;
}

bool SystemProcesses::forceEnd(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

bool SystemProcesses::isRunning(qint64 pid)
{
    // Signal 0 delivers nothing; it only tests whether the process can be signalled.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
#if defined(Q_OS_LINUX)
    // A process that ended but was not reaped yet is not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The state letter follows the program name in parentheses, and that name may itself hold
        // ')' or spaces, hence the last one. In "42 (a) b) S 1" it is at index 8 and the state at
        // 10.
        const int close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size()) {
            const char state = line.at(close + 2);
            return state != 'Z' && state != 'X';
        }
    }
#endif
    return true;
}

#endif

Processes& processes()
{
    return g_processes ? *g_processes : systemProcesses();
}

// Remembering the previous pointer lets scopes nest, provided they end in reverse order. The
// object passed in must outlive the scope.
ScopedProcesses::ScopedProcesses(Processes& p) : m_previous(g_processes)
{
    g_processes = &p;
}
ScopedProcesses::~ScopedProcesses()
{
    g_processes = m_previous;
}

QList<qint64> endProcessesRunning(const QString& path, int graceMs)
{
    Processes& p = processes();
    // Taken once: a copy of the program started after this point is neither waited for nor ended.
    QList<qint64> left = p.runningFrom(path);
    // Checks before it sleeps, so an empty list returns at once and even a wait of 0 ms drops the
    // processes that have ended. With the default grace of 5000 ms the three waits add up to about
    // 15 seconds at worst.
    auto waitFor = [&p](QList<qint64>& pids, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (true) {
            pids.removeIf([&p](qint64 pid) { return !p.isRunning(pid); });
            if (pids.isEmpty() || clock.elapsed() >= ms)
                return;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // a window stays painted
            QThread::msleep(50);
        }
    };
    // A program already on its way out is given the time to end by itself (its
    // orderly shutdown), then asked, and only then forced.
    waitFor(left, graceMs);
    for (const qint64 pid : left)
        p.requestEnd(pid);
    waitFor(left, graceMs);
    for (const qint64 pid : left)
        p.forceEnd(pid);
    waitFor(left, graceMs);
    return left;
}

qint64 residentBytes()
{
#if defined(Q_OS_LINUX)
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The second number is the resident size in pages: 2500 pages of 4096 bytes give 10240000.
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
#elif defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS pmc{};
    return GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc) ? qint64(pmc.WorkingSetSize) : 0;
#else
    return 0;
#endif
}

qint64 proportionalBytes()
{
#if defined(Q_OS_LINUX)
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The colon keeps out lines such as "Pss_Anon:". The value is in kB: "Pss:   1234 kB" is cut
    // to "1234" and gives 1263616 bytes.
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("Pss:"))
            return linha.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
#else
    return residentBytes();
#endif
}

} // namespace qv::sys
