#pragma once
// Process environment and the user's temporary folder.
#include <QString>

namespace qv::sys {

// The value of an environment variable; empty when unset. Names are matched
// exactly first and then ignoring case, as on Windows.
QString environmentVariable(const QString& name);
void setEnvironmentVariable(const QString& name, const QString& value);

// Called once at start, before any thread: when TZ is unset, points it at the
// system's zone file (":/etc/localtime", the zone the C library reads anyway)
// so that the library reads that file once instead of checking it again at
// every local date and time made (each QDateTime of a local time converts
// through it). A TZ already set, or a system without the file, is left alone;
// a change of the machine's zone is then seen at the next start.
void fixLocalZone();

// The user's temporary folder, native separators, no trailing separator: the
// variable "Temp" (any case), then "TMP", then the platform's temporary path.
QString temporaryFolder();

} // namespace qv::sys
