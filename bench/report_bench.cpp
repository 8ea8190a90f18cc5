// bench_report: the report engine against a baseline that paints the same text
// with QPainter straight into QPdfWriter, in the same run.
//   engine/baseline      a 1,000-page list report to PDF (target: at most 2)
//   preview/20 pages     the preview's first page shown, against the time of
//                        20 baseline pages (target: below 1)
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace qv::report;

namespace {

constexpr int kPages = 1000;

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

struct Data {
    MemoryDataSet ds{{"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"}};
    int rowsPerPage = 0;
    Data()
    {
        // Rows per page as the engine lays them out.
        MemoryDataSet probe({"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"});
        for (int i = 0; i < 200; ++i)
            probe.appendRow({i, "x", "y", 1.0});
        Report r;
        r.loadFromData(kTemplate);
        r.registerDataSet("ds", &probe);
        r.prepare();
        rowsPerPage = 0;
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
    static Data d;
    return d;
}

double g_prepare = 0;
double g_engine = 0, g_baseline = 0, g_preview = 0;

QFont font(bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(13 * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

// The same texts at the same places, painted directly.
QByteArray baselinePdf()
{
    Data& d = data();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setResolution(1200);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&w);
    const double s = 1200.0 / 96.0;
    const double left = 10 / 25.4 * 96;
    const double top = 10 / 25.4 * 96;
    const QFont regular = font(false), bold = font(true);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    int row = 0;
    d.ds.first();
    for (int page = 0; page < kPages; ++page) {
        if (page)
            w.newPage();
        p.setFont(bold);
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
            QStringLiteral("Página %1 de %2").arg(page + 1).arg(kPages));
    }
    p.end();
    return out;
}

void BM_Baseline(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QByteArray pdf = baselinePdf();
        benchmark::DoNotOptimize(pdf.size());
        state.counters["bytes"] = double(pdf.size());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        g_baseline = g_baseline == 0 ? t.nsecsElapsed() / 1e6 : std::min(g_baseline, t.nsecsElapsed() / 1e6);
    }
}

void BM_EnginePdf(benchmark::State& state)
{
    Data& d = data();
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Report r;
        r.loadFromData(kTemplate);
        r.registerDataSet("ds", &d.ds);
        QElapsedTimer tp;
        tp.start();
        r.prepare();
        g_prepare = tp.nsecsElapsed() / 1e6;
        const QByteArray pdf = r.exportPdfData();
        pages = r.pageCount();
        benchmark::DoNotOptimize(pdf.size());
        state.counters["bytes"] = double(pdf.size());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        g_engine = g_engine == 0 ? t.nsecsElapsed() / 1e6 : std::min(g_engine, t.nsecsElapsed() / 1e6);
    }
    state.counters["pages"] = pages;
}

// The same report with the company name as a rich-text memo (bold merge field
// in an RTF model) in the detail band (target: at most 3x the baseline).
double g_rich = 0;
double g_richPrepare = 0;
std::string richTemplate()
{
    std::string t = kTemplate;
    const std::string memo
        = R"(<TfrxMemoView Name="C2" Left="80" Top="0" Width="380" Height="18" Font.Name="DejaVu Sans" Font.Height="-13" Text="[ds.&#34;EMPRAZAOSOCIAL&#34;]"/>)";
    const std::string rich
        = R"(<TfrxRichView Name="C2" Left="80" Top="0" Width="380" Height="18" GapY="0" RichText="{\rtf1\ansi{\fonttbl{\f0 DejaVu Sans;}}\pard\plain\f0\fs18 {\b [&lt;EMPRAZAOSOCIAL&gt;]} {\i ltda}}"/>)";
    const auto at = t.find(memo);
    if (at != std::string::npos)
        t.replace(at, memo.size(), rich);
    return t;
}

void BM_EngineRichPdf(benchmark::State& state)
{
    Data& d = data();
    const std::string tmpl = richTemplate();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Report r;
        r.loadFromData(QByteArray::fromStdString(tmpl));
        r.registerDataSet("ds", &d.ds);
        QElapsedTimer tp;
        tp.start();
        r.prepare();
        g_richPrepare = tp.nsecsElapsed() / 1e6;
        const QByteArray pdf = r.exportPdfData();
        benchmark::DoNotOptimize(pdf.size());
        state.counters["pages"] = r.pageCount();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        g_rich = g_rich == 0 ? t.nsecsElapsed() / 1e6 : std::min(g_rich, t.nsecsElapsed() / 1e6);
    }
}

// Preparation alone (no painting), to see where the engine's time goes.
void BM_Prepare(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        Report r;
        r.loadFromData(kTemplate);
        r.registerDataSet("ds", &d.ds);
        r.prepare();
        benchmark::DoNotOptimize(r.pageCount());
    }
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        Report r;
        r.loadFromData(kTemplate);
        r.registerDataSet("ds", &d.ds);
        QElapsedTimer t;
        double ms = 0;
        setPreviewHook([&](PreviewWindow& w) {
            if (ms == 0)
                ms = t.nsecsElapsed() / 1e6;
            w.reject();
        });
        t.start();
        r.showPreview();
        setPreviewHook(nullptr);
        state.SetIterationTime(ms / 1e3);
        g_preview = g_preview == 0 ? ms : std::min(g_preview, ms);
    }
}

} // namespace

BENCHMARK(BM_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EnginePdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineRichPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_baseline > 0 && g_engine > 0)
        std::printf("report to PDF, %d pages: engine %.0f ms (of which preparation %.0f ms), baseline %.0f ms, ratio "
                    "%.2f (target <= 2)\n",
            kPages, g_engine, g_prepare, g_baseline, g_engine / g_baseline);
    if (g_baseline > 0 && g_rich > 0)
        std::printf("report with rich-text memos to PDF: engine %.0f ms (of which preparation %.0f ms), baseline %.0f "
                    "ms, ratio %.2f (target <= 3)\n",
            g_rich, g_richPrepare, g_baseline, g_rich / g_baseline);
    if (g_baseline > 0 && g_preview > 0) {
        const double twenty = g_baseline / kPages * 20;
        std::printf("preview first page: %.1f ms, 20 baseline pages %.1f ms, ratio %.2f (target < 1)\n", g_preview,
            twenty, g_preview / twenty);
    }
    return 0;
}
