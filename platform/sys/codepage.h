#pragma once
// The Windows "ANSI" code page of a Brazilian installation (Windows-1252), in
// which the files and form posts the program exchanges are written.
#include <QByteArray>
#include <QString>

namespace qv::sys {

QString fromWindows1252(const QByteArray& bytes);
// Characters outside the code page become '?', as the platform's conversion does.
QByteArray toWindows1252(const QString& text);
bool isValidUtf8(const QByteArray& bytes);

} // namespace qv::sys
