#include "platform/testing/testing.h"

#include <QDir>

namespace qv::testing {

QString sourceDir()
{
    const QString dir = qEnvironmentVariable("QUILVANE_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QUILVANE_TEST_SOURCE_DIR) : dir;
}

QString binaryDir()
{
    const QString dir = qEnvironmentVariable("QUILVANE_BINARY_DIR");
    return dir.isEmpty() ? QStringLiteral(QUILVANE_TEST_BINARY_DIR) : dir;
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
