// Report templates: the XML read into pages, bands and objects, then prepared
// (without datasets: bands that name one stop with an error, the others print
// their RowCount rows) up to a few pages.
#include "fuzz/support.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <sanitizer/lsan_interface.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_report_template";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Qt makes its FreeType library data of the main thread at the first font it
    // loads and never frees it: made here, where the leak checker looks away. The
    // font engines themselves are freed after each input (below), so that a leak
    // checked at any job's end is ours.
    __lsan_disable();
    QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("Quilvane"));
    __lsan_enable();
    QFont::cleanup();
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
    // Qt keeps the font engines the layout measured with in a cache of the main
    // thread that nothing frees at exit.
    QFont::cleanup();
    return 0;
}
