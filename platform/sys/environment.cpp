/*
 * Reads and sets process variables, and builds on them the choice of time zone and of temporary
 * folder.
 */
#include "platform/sys/environment.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <ctime>

namespace qv::sys {

void fixLocalZone()
{
#ifdef Q_OS_UNIX
    static const char kZoneFile[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QString::fromLatin1(kZoneFile)))
        return;
    qputenv("TZ", QByteArray(":") + kZoneFile);
    // Makes the C library take up the new TZ now.
    tzset();
#endif
}

QString environmentVariable(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An exact name wins even when its value is empty; the search ignoring case runs just when
    // that name is absent, and takes the first match.
    if (env.contains(name))
        return env.value(name);
    const QStringList keys = env.keys();
    for (const QString& key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return env.value(key);
    }
    return {};
}

void setEnvironmentVariable(const QString& name, const QString& value)
{
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

QString temporaryFolder()
{
    // A blank value counts as unset here, so "Temp" holding spaces still falls through to "TMP".
    QString dir = environmentVariable(QStringLiteral("Temp"));
    if (dir.trimmed().isEmpty())
        dir = environmentVariable(QStringLiteral("TMP"));
    if (dir.trimmed().isEmpty())
        dir = QDir::tempPath();
    dir = QDir::toNativeSeparators(dir.trimmed());
    // "/tmp//" becomes "/tmp", while "/" alone is kept, since the loop stops at one character.
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

} // namespace qv::sys
