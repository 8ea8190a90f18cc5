// RTF read and write of a 200-page model (formatted paragraphs, a table every
// few pages), beside loading the same text as HTML into QTextDocument (and
// writing it back as HTML): the baseline is the toolkit's own rich-text import
// and export. Interleaved pairs (pairs.h), medians and verdicts.
#include "platform/text/rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "pairs.h"

#include <cstdio>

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

volatile int g_textSink = 0;

void htmlLoad()
{
    QTextDocument doc;
    doc.setHtml(model().html);
    g_textSink = doc.characterCount();
}

void rtfRead()
{
    QTextDocument doc;
    qv::text::readRtf(model().rtf, &doc);
    g_textSink = doc.characterCount();
}

// The baseline of the round trip: the same HTML loaded and written back.
void htmlLoadAndWrite()
{
    QTextDocument doc;
    doc.setHtml(model().html);
    g_textSink = int(doc.toHtml().size());
}

void rtfReadAndWrite()
{
    QTextDocument doc;
    qv::text::readRtf(model().rtf, &doc);
    g_textSink = int(qv::text::writeRtf(&doc).size());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int pairs = qvbench::pairCount(7);
    std::printf("200-page model: %.1f MB of RTF, %.1f MB of HTML, %d pairs\n", model().rtf.size() / 1048576.0,
        model().html.toUtf8().size() / 1048576.0, pairs);
    qvbench::report("RTF read / HTML load into QTextDocument", qvbench::interleave(rtfRead, htmlLoad, pairs), 1.5);
    qvbench::report(
        "RTF read and write / HTML load and write", qvbench::interleave(rtfReadAndWrite, htmlLoadAndWrite, pairs), 1.5);
    return 0;
}
