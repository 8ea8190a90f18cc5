#pragma once
// What the fuzz targets share: a scratch folder per process and the input
// written to a file there, for readers that take a path.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace qv::fuzz {

// A folder of this process's own, created on first use and emptied at exit.
const QString& scratchFolder();

// Writes the input to scratchFolder()/name and returns its path.
QString writeInput(const uint8_t* data, size_t size, const QString& name);

// Removes everything below scratchFolder()/name.
void clearFolder(const QString& name);

// The input as bytes (no copy: valid while the call lasts).
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace qv::fuzz
