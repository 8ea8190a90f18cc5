#include "platform/testing/testing.h"

#include <QDir>

namespace qv::testing {

QString sourceDir()
{
    const QString dir = qEnvironmentVariable("QUILVANE_SOURCE_DIR");
#ifdef QUILVANE_DEFAULT_SOURCE_DIR
    if (dir.isEmpty())
        return QStringLiteral(QUILVANE_DEFAULT_SOURCE_DIR);
#endif
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

QString binaryDir()
{
    const QString dir = qEnvironmentVariable("QUILVANE_BINARY_DIR");
#ifdef QUILVANE_DEFAULT_BINARY_DIR
    if (dir.isEmpty())
        return QStringLiteral(QUILVANE_DEFAULT_BINARY_DIR);
#endif
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

QString outputDir(const QString& sub)
{
    QString path = binaryDir() + QStringLiteral("/test-output");
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
}

} // namespace qv::testing
