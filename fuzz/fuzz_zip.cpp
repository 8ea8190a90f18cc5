// Zip archives: every entry read from memory, and the archive extracted to a
// scratch folder.
#include "fuzz/support.h"
#include "platform/io/zip.h"
#include "platform/sys/error.h"

// Smaller than the readers' own caps, so that bombs are refused quickly.
constexpr qint64 kMaxBytes = qint64(16) << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const qv::io::ZipReader zip = qv::io::ZipReader::fromData(qv::fuzz::bytes(data, size));
        for (int i = 0; i < zip.count(); ++i) {
            try {
                zip.read(i, kMaxBytes);
            } catch (const qv::sys::Error&) {
            }
        }
        zip.extractAll(qv::fuzz::scratchFolder() + QStringLiteral("/out"), kMaxBytes);
    } catch (const qv::sys::Error&) {
    }
    qv::fuzz::clearFolder(QStringLiteral("out"));
    return 0;
}
