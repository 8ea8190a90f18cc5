#pragma once
// The Windows "ANSI" code page of a Brazilian installation (Windows-1252), in
// which the files and form posts the program exchanges are written.
#include <QByteArray>
#include <QString>

namespace qv::sys {

// The bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are
// read as the control characters of the same number and written back as those
// bytes, so every byte survives a round trip.
QString fromWindows1252(const QByteArray& bytes);
// Other characters outside the code page become '?', as the platform's conversion does.
QByteArray toWindows1252(const QString& text);
bool isValidUtf8(const QByteArray& bytes);

} // namespace qv::sys
