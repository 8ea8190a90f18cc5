/*
 * Gives a fuzz process one temporary folder and writes or deletes entries under it. The writing
 * and clearing functions both build their paths on the one path that scratchFolder() keeps.
 */
#include "fuzz/support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace qv::fuzz {

namespace {
std::unique_ptr<QTemporaryDir>& folder()
{
    // Being static, it is destroyed at normal exit, and QTemporaryDir then removes the folder.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

const QString& scratchFolder()
{
    // The lambda runs once, on the first call.
    static const QString path = [] {
        folder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quilvane-fuzz-XXXXXX"));
        return folder()->path();
    }();
    return path;
}

QString writeInput(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

void clearFolder(const QString& name)
{
    QDir(scratchFolder() + QLatin1Char('/') + name).removeRecursively();
}

} // namespace qv::fuzz
