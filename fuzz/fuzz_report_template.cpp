// Report templates: the XML read into pages, bands and objects.
#include "fuzz/support.h"
#include "platform/report/error.h"
#include "platform/report/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        qv::report::parseTemplate(qv::fuzz::bytes(data, size));
    } catch (const qv::report::ReportError&) {
    }
    return 0;
}
