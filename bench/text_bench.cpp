// RTF read and write of a 200-page model (formatted paragraphs, a table every
// few pages), beside loading the same text as HTML into QTextDocument: the
// baseline is the toolkit's own rich-text import.
#include "platform/text/rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

namespace {

struct Model {
    QByteArray rtf;
    QString html;
    Model()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat normal, bold, italic;
        normal.setFontFamilies({QStringLiteral("Arial")});
        normal.setFontPointSize(11);
        bold = normal;
        bold.setFontWeight(QFont::Bold);
        italic = normal;
        italic.setFontItalic(true);
        italic.setForeground(QColor(160, 0, 0));
        // About 45 lines a page: 200 pages of 9 paragraphs of 5 lines.
        for (int page = 0; page < 200; ++page) {
            QTextBlockFormat title;
            title.setAlignment(Qt::AlignHCenter);
            if (page)
                title.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(title);
            c.insertText(QStringLiteral("Seção %1 — Avaliação de riscos ocupacionais").arg(page + 1), bold);
            for (int p = 0; p < 8; ++p) {
                QTextBlockFormat body;
                body.setAlignment(Qt::AlignJustify);
                body.setTextIndent(24);
                c.insertBlock(body);
                for (int s = 0; s < 4; ++s) {
                    c.insertText(QStringLiteral("O trabalhador exposto a ruído contínuo acima do limite de tolerância "
                                                "deve ser avaliado pelo médico coordenador, "),
                        normal);
                    c.insertText(QStringLiteral("conforme o programa de conservação auditiva "), italic);
                    c.insertText(QStringLiteral("e a função exercida. "), bold);
                }
            }
            if (page % 5 == 0) {
                QTextTableFormat tf;
                tf.setBorder(1);
                QTextTable* t = c.insertTable(4, 3, tf);
                for (int r = 0; r < 4; ++r)
                    for (int col = 0; col < 3; ++col)
                        t->cellAt(r, col).firstCursorPosition().insertText(
                            QStringLiteral("Célula %1.%2").arg(r).arg(col), normal);
                c.movePosition(QTextCursor::End);
            }
        }
        rtf = qv::text::writeRtf(&doc);
        html = doc.toHtml();
    }
};

const Model& model()
{
    static const Model m;
    return m;
}

void BM_HtmlLoad(benchmark::State& state)
{
    const QString& html = model().html;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_HtmlLoad)->Unit(benchmark::kMillisecond);

void BM_RtfRead(benchmark::State& state)
{
    const QByteArray& rtf = model().rtf;
    for (auto _ : state) {
        QTextDocument doc;
        qv::text::readRtf(rtf, &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

void BM_RtfReadWrite(benchmark::State& state)
{
    const QByteArray& rtf = model().rtf;
    for (auto _ : state) {
        QTextDocument doc;
        qv::text::readRtf(rtf, &doc);
        benchmark::DoNotOptimize(qv::text::writeRtf(&doc).size());
    }
}
BENCHMARK(BM_RtfReadWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
