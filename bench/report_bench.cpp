// bench_report: the report engine against a baseline that paints the same text
// with QPainter straight into QPdfWriter, in the same run.
//   engine/baseline      a 1,000-page list report to PDF (target: at most 2)
//   rich/baseline        the same with a rich-text memo per row (at most 3)
//   preview/20 pages     the preview's first page shown, against 20 baseline
//                        pages painted (target: at most 1)
// in interleaved pairs (pairs.h).
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>

#include "pairs.h"

#include <cstdio>
#include <string>

using namespace qv::report;

namespace {

// Sizes both sides of the PDF comparisons: `Data` makes rows for this many full pages, and
// `baselinePdf` is asked for the same number.
constexpr int kPages = 1000;

// Positions are in 1/96 inch and paper margins in millimetres. `baselinePdf` repeats these numbers
// by hand (lefts 0, 80, 460 and 600, header 24, row 18), so a change of layout here must be made
// there too, or the two sides no longer paint the same page.
const char* kTemplate = R"(<TfrxReport ReportOptions.Name="Lista">
 <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
  <TfrxPageHeader Name="PH" Top="10" Height="24">
   <TfrxMemoView Name="H1" Left="0" Top="2" Width="80" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Font.Style="1" Text="Código"/>
   <TfrxMemoView Name="H2" Left="80" Top="2" Width="380" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Font.Style="1" Text="Razão social"/>
   <TfrxMemoView Name="H3" Left="460" Top="2" Width="140" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Font.Style="1" Text="Tipo"/>
   <TfrxMemoView Name="H4" Left="600" Top="2" Width="118" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Font.Style="1" HAlign="haRight" Text="Valor"/>
  </TfrxPageHeader>
  <TfrxMasterData Name="MD" Top="40" Height="18" DataSetName="ds">
   <TfrxMemoView Name="C1" Left="0" Top="0" Width="80" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Text="[ds.&#34;EMPCODIGO&#34;]"/>
   <TfrxMemoView Name="C2" Left="80" Top="0" Width="380" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Text="[ds.&#34;EMPRAZAOSOCIAL&#34;]"/>
   <TfrxMemoView Name="C3" Left="460" Top="0" Width="140" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Text="[ds.&#34;TPEEMPRESA&#34;]"/>
   <TfrxMemoView Name="C4" Left="600" Top="0" Width="118" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" HAlign="haRight" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="#,##0.00" Text="[ds.&#34;VALOR&#34;]"/>
  </TfrxMasterData>
  <TfrxPageFooter Name="PF" Top="80" Height="20">
   <TfrxMemoView Name="P" Left="518" Top="0" Width="200" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" HAlign="haRight" Text="Página [Page#] de [TotalPages#]"/>
  </TfrxPageFooter>
 </TfrxReportPage>
</TfrxReport>)";

const char* kTypes[] = {"ADMINISTRADA", "AVULSA", "BALCÃO", "TERCEIRA"};

// The rows both sides read. Their number is measured with a trial report rather than fixed, so
// that the engine fills exactly `kPages` pages. The data set has one cursor, which every reader
// moves.
struct Data {
    // The template finds the columns by name, the baseline by index 0 to 3, so their order
    // matters.
    MemoryDataSet ds{{"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"}};
    int rowsPerPage = 0;
    Data()
    {
        // Rows per page as the engine lays them out.
        MemoryDataSet probe({"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"});
        // 200 rows overfill the first page: 277 mm between the margins is about 1047 units, less
        // 24 for the header and 20 for the footer leaves about 1003, or some 55 rows of 18.
        for (int i = 0; i < 200; ++i)
            probe.appendRow({i, "x", "y", 1.0});
        Report r;
        r.loadFromData(kTemplate);
        r.registerDataSet("ds", &probe);
        r.prepare();
        rowsPerPage = 0;
        // Only the third column holds "y" and no heading or footer has that text, so each match on
        // the first page stands for one row.
        for (const PreparedItem& it : r.prepared().pages[0].items)
            if (it.kind == PreparedItem::Text && it.text == "y")
                ++rowsPerPage;
        for (int i = 0; i < rowsPerPage * kPages; ++i)
            ds.appendRow({i + 1, QStringLiteral("Empresa Cliente de Medicina Número %1 Ltda").arg(i + 1),
                QString::fromUtf8(kTypes[i % 4]), 1000.0 + i * 1.25});
    }
};

Data& data()
{
    // Built on the first call, which runs a trial report, so that call has to come after the
    // QApplication exists.
    static Data d;
    return d;
}

QFont font(bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // 13 pixels at 96 per inch are 9.75 points, the size the template gives as Font.Height -13.
    f.setPointSizeF(13 * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

// The same texts at the same places, painted directly.
QByteArray baselinePdf(int pages)
{
    Data& d = data();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setResolution(1200);
    // With no margins the origin is the corner of the paper, so `left` and `top` add the
    // template's 10 mm themselves (about 37.8 units).
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&w);
    // Device dots per template unit: 12.5 at 1200 dpi.
    const double s = 1200.0 / 96.0;
    const double left = 10 / 25.4 * 96;
    const double top = 10 / 25.4 * 96;
    const QFont regular = font(false), bold = font(true);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    int row = 0;
    // The cursor is shared with the reports and earlier calls, so each run has to start again from
    // the first row.
    d.ds.first();
    for (int page = 0; page < pages; ++page) {
        // The writer already starts with an open page, so a new one is asked for only from the
        // second on.
        if (page)
            w.newPage();
        p.setFont(bold);
        // drawText with a point takes the baseline of the text, not its top, hence the amounts
        // added to the memo's top of 2.
        const double hy = (top + 2 + 1 + 12) * s;
        p.drawText(QPointF((left + 2) * s, hy), QStringLiteral("Código"));
        p.drawText(QPointF((left + 82) * s, hy), QStringLiteral("Razão social"));
        p.drawText(QPointF((left + 462) * s, hy), QStringLiteral("Tipo"));
        p.drawText(QPointF((left + 680) * s, hy), QStringLiteral("Valor"));
        p.setFont(regular);
        double y = top + 24;
        for (int i = 0; i < d.rowsPerPage && !d.ds.eof(); ++i, ++row) {
            const double by = (y + 1 + 12) * s;
            p.drawText(QPointF((left + 2) * s, by), d.ds.value(0).toString());
            p.drawText(QPointF((left + 82) * s, by), d.ds.value(1).toString());
            p.drawText(QPointF((left + 462) * s, by), d.ds.value(2).toString());
            p.drawText(QPointF((left + 650) * s, by), br.toString(d.ds.value(3).toDouble(), 'f', 2));
            y += 18;
            d.ds.next();
        }
        p.drawText(QPointF((left + 600) * s, (297 - 10 - 20 + 13) / 25.4 * 96 * s),
            QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages));
    }
    // Ending the painter completes the PDF, so `out` holds the whole document before it is
    // returned.
    p.end();
    return out;
}

// Takes the last PDF of either side, so that the result of each call is kept.
QByteArray g_sink;
// Milliseconds, overwritten by each call; `main` prints what the last one left.
double g_prepare = 0, g_richPrepare = 0;

void baselineOnce()
{
    g_sink = baselinePdf(kPages);
}

void baselineTwentyPages()
{
    g_sink = baselinePdf(20);
}

// The report of `tmpl` over the rows to PDF; `prepareMs` takes the time of
// its preparation.
int reportToPdf(const QByteArray& tmpl, double& prepareMs)
{
    Data& d = data();
    Report r;
    r.loadFromData(tmpl);
    r.registerDataSet("ds", &d.ds);
    QElapsedTimer tp;
    tp.start();
    // Timed apart for information only; the ratio covers loading, preparation and export together.
    r.prepare();
    prepareMs = tp.nsecsElapsed() / 1e6;
    g_sink = r.exportPdfData();
    return r.pageCount();
}

void engineOnce()
{
    const int pages = reportToPdf(kTemplate, g_prepare);
    // The baseline paints `kPages` whatever happens here, so with another page count the ratio
    // would compare unequal work.
    if (pages != kPages) {
        std::fprintf(stderr, "the engine laid out %d pages, not %d\n", pages, kPages);
        std::abort();
    }
}

// The same report with the company name as a rich-text memo (bold merge field
// in an RTF model) in the detail band (target: at most 3x the baseline).
std::string richTemplate()
{
    std::string t = kTemplate;
    // Must match the C2 line of `kTemplate` character for character; when it is not found, the
    // template comes back unchanged.
    const std::string memo
        = R"(<TfrxMemoView Name="C2" Left="80" Top="0" Width="380" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Text="[ds.&#34;EMPRAZAOSOCIAL&#34;]"/>)";
    // Keeps the name, place and size of the memo it replaces.
    const std::string rich
        = R"(<TfrxRichView Name="C2" Left="80" Top="0" Width="380" Height="18" GapY="0" RichText="{\rtf1\ansi{\fonttbl{\f0 DejaVu Sans;}}\pard\plain\f0\fs18 {\b [&lt;EMPRAZAOSOCIAL&gt;]} {\i ltda}}"/>)";
    const auto at = t.find(memo);
    if (at != std::string::npos)
        t.replace(at, memo.size(), rich);
    return t;
}

void richOnce()
{
    // Built in the warm-up call, so no measured sample includes it.
    static const QByteArray tmpl = QByteArray::fromStdString(richTemplate());
    reportToPdf(tmpl, g_richPrepare);
}

// Seconds from the call to the first page shown in the preview window.
double previewOnce()
{
    Data& d = data();
    Report r;
    r.loadFromData(kTemplate);
    r.registerDataSet("ds", &d.ds);
    double seconds = 0;
    const double t0 = qvbench::now();
    setPreviewHook([&](PreviewWindow& w) {
        // Only the first call of the hook sets the time.
        if (seconds == 0)
            seconds = qvbench::now() - t0;
        w.reject();
    });
    r.showPreview();
    // The hook refers to locals of this function, so it must be removed before they go out of
    // scope.
    setPreviewHook(nullptr);
    return seconds;
}

// `interleaveMeasured` wants callables that return their own seconds, as `previewOnce` does.
double baselineTwentyPagesTimed()
{
    const double t0 = qvbench::now();
    baselineTwentyPages();
    return qvbench::now() - t0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is made, which reads it; a platform chosen by the user
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data(); // the rows are made before the timings
    const int pairs = qvbench::pairCount(5);
    std::printf("%d pages of %d rows, %d pairs\n", kPages, data().rowsPerPage, pairs);
    // With 5 pairs each side runs 6 times, the warm-up included. The engine is A, so a lower ratio
    // is better.
    const qvbench::Ratios pdf = qvbench::interleave(engineOnce, baselineOnce, pairs);
    qvbench::report("report to PDF / QPainter into QPdfWriter", pdf, 2.0);
    std::printf("  of which preparation %.0f ms (last sample)\n", g_prepare);
    const qvbench::Ratios rich = qvbench::interleave(richOnce, baselineOnce, pairs);
    qvbench::report("rich-text report to PDF / QPainter", rich, 3.0);
    std::printf("  of which preparation %.0f ms (last sample)\n", g_richPrepare);
    const qvbench::Ratios preview = qvbench::interleaveMeasured(previewOnce, baselineTwentyPagesTimed, pairs);
    qvbench::report("preview first page / 20 QPainter pages", preview, 1.0);
    // The verdicts are only printed; the exit status does not depend on them.
    return 0;
}
