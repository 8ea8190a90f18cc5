// XLS (BIFF) workbooks: opened from a file and every sheet read.
#include "fuzz/support.h"
#include "platform/io/spreadsheet.h"

#include <cstring>

namespace {
void readAll(const QString& path)
{
    try {
        const qv::io::Workbook book = qv::io::Workbook::open(path);
        for (int i = 0; i < book.sheetCount(); ++i) {
            try {
                const qv::io::Sheet s = book.sheet(i);
                s.text(s.rowCount() - 1, s.columnCount() - 1);
            } catch (const qv::io::SpreadsheetError&) {
            }
        }
    } catch (const qv::sys::Error&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader tells the format by the first bytes; keep this target on XLS.
    if (size < 8 || memcmp(data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return 0;
    readAll(qv::fuzz::writeInput(data, size, QStringLiteral("input.xls")));
    return 0;
}
