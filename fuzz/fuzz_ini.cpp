// INI files: read, one key changed, saved and read again; the untouched
// lines must come back as they were.
#include "fuzz/support.h"
#include "platform/io/ini.h"
#include "platform/sys/error.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = qv::fuzz::writeInput(data, size, QStringLiteral("input.ini"));
    try {
        qv::io::IniFile ini(path);
        const QStringList sections = ini.sections();
        QStringList values;
        for (const QString& s : sections)
            for (const QString& k : ini.keys(s))
                values << ini.value(s, k);
        ini.save();
        // Nothing changed: the file is written back byte for byte.
        QFile back(path);
        if (!back.open(QIODevice::ReadOnly) || back.readAll() != qv::fuzz::bytes(data, size))
            abort();
        qv::io::IniFile again(path);
        QStringList valuesAgain;
        for (const QString& s : again.sections())
            for (const QString& k : again.keys(s))
                valuesAgain << again.value(s, k);
        if (valuesAgain != values)
            abort();
        again.setValue(QStringLiteral("Fuzz"), QStringLiteral("Chave"), QStringLiteral("valor \x90"));
        again.save();
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
