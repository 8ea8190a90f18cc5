/*
 * Finds the source and build folders for tests, a non-empty environment variable winning over the
 * path compiled in, and builds output paths under the build folder.
 */
#include "platform/testing/testing.h"

#include <QDir>

#include <gtest/gtest.h>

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
    // Creates missing parents too, so sub may name nested folders.
    QDir().mkpath(path);
    return path;
}

QString outputFile(const QString& sub, const QString& name)
{
    QString prefixo;
    // Null outside a running test; the file name then gets no prefix. "Suite.Case/0-" becomes
    // "Suite.Case_0-" below, since a slash would name a folder.
    if (const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info())
        prefixo = QString::fromUtf8(t->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(t->name())
            + QLatin1Char('-');
    // Parameterised names carry '/'.
    prefixo.replace(QLatin1Char('/'), QLatin1Char('_'));
    return outputDir(sub) + QLatin1Char('/') + prefixo + name;
}

} // namespace qv::testing
