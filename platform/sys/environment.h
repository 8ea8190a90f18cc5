#pragma once
// Process environment and the user's temporary folder.
#include <QString>

namespace qv::sys {

// The value of an environment variable; empty when unset. Names are matched
// exactly first and then ignoring case, as on Windows.
QString environmentVariable(const QString& name);
void setEnvironmentVariable(const QString& name, const QString& value);

// The user's temporary folder, native separators, no trailing separator: the
// variable "Temp" (any case), then "TMP", then the platform's temporary path.
QString temporaryFolder();

} // namespace qv::sys
