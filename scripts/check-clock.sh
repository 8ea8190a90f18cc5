#!/usr/bin/env bash
# Every "today" and "now" of the program comes from qv::sys::Clock (the login sets
# it to the server's time). This check refuses a direct read of the machine clock
# anywhere else. Allowed:
#   platform/sys/  the clock itself (and qv::sys::machineNow() for the few that must
#                  see the machine's own time) with its tests;
#   server/        the stand-ins play other machines, each with its own clock.
# Elapsed-time measures (QElapsedTimer, std::chrono::steady_clock) are not "now"
# and are not refused.
set -euo pipefail
cd "$(dirname "$0")/.."

pattern='QDate::currentDate[[:space:]]*\(|QDateTime::currentDateTime(Utc)?[[:space:]]*\(|QDateTime::currentM?Secs(Since)?Epoch[[:space:]]*\(|QTime::currentTime[[:space:]]*\(|system_clock|(^|[^[:alnum:]_.>])(std::|::)?time[[:space:]]*\([[:space:]]*(nullptr|NULL|0)[[:space:]]*\)|gettimeofday[[:space:]]*\(|clock_gettime[[:space:]]*\([[:space:]]*CLOCK_REALTIME|GetSystemTime|GetLocalTime'

found=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx' '*.in' \
        ':!:platform/sys/**' ':!:server/**' \
    | while IFS= read -r f; do [ -f "$f" ] && printf '%s\0' "$f"; done \
    | xargs -0 -r grep -nE "$pattern" -- \
    | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)

if [ -n "$found" ]; then
    echo "check-clock: the machine clock is read directly; use qv::sys::Clock::now()/today():" >&2
    echo "$found" >&2
    exit 1
fi
echo "check-clock: every today and now comes from the program clock"
