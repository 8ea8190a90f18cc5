// Report templates: the XML read into pages, bands and objects, then prepared
// (without datasets: bands that name one stop with an error, the others print
// their RowCount rows) up to a few pages.
#include "fuzz/support.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/template.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_report_template";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qv::report;
    try {
        const ReportTemplate tmpl = parseTemplate(qv::fuzz::bytes(data, size));
        PrepareInput in;
        in.tmpl = &tmpl;
        in.dataSet = [](const QString&) -> IReportDataSet* { return nullptr; };
        in.pageFinished = [](const PreparedReport&, int page) {
            if (page >= 20)
                throw ReportCancelled();
        };
        PreparedReport out;
        prepareReport(in, out);
    } catch (const ReportError&) {
    } catch (const ReportCancelled&) {
    }
    return 0;
}
