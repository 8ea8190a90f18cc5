// Layout features of the engine: band and page columns, bands split across
// sheets, KeepTogether, PrintIfDetailEmpty, page lists by printed number and
// group conditions chosen by a variable.
#include "report_testing.h"

#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"
#include "platform/text/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qv::report;
using namespace qv::report::testing;

namespace {

// Wraps bands in a one-page A4 template whose 10 mm margins leave 190 by 277 mm, about 1046.9 px
// of height, the figure many expected positions below are worked out from. A test loads such XML
// into a Report, registers its data sets by the names the bands use, calls prepare() and then
// inspects the prepared pages, usually by looking up printed texts with find() and comparing their
// rectangles in pixels. Both arguments are inserted as they stand, so the caller escapes what XML
// requires.
QByteArray page(const QByteArray& attrs, const QByteArray& bands)
{
    return "<TfrxReport><TfrxReportPage Name='P' PaperWidth='210' PaperHeight='297' LeftMargin='10' TopMargin='10' "
           "RightMargin='10' BottomMargin='10' "
        + attrs + ">" + bands + "</TfrxReportPage></TfrxReport>";
}

// The number in NOME is padded to three digits ("Linha 001"), so no row's name is the beginning of
// another's. Rows count from 1, while the loops that check them count from 0.
MemoryDataSet numbered(int rows, const QString& prefix)
{
    MemoryDataSet ds({"N", "NOME"});
    for (int i = 1; i <= rows; ++i)
        ds.appendRow({i, QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'))});
    return ds;
}

// The items of every page whose text matches, as (page, rect).
struct Found {
    int page;
    QRectF rect;
    QString text;
};
// Results come in page order and, within a page, in the order the items are stored, which lets a
// test compare entry i with data row i. Lines and other items without text are passed over, so
// they have to be searched for directly. A text printed twice gives two entries, which is how
// repeated headers are counted.
std::vector<Found> find(const PreparedReport& r, const QRegularExpression& re)
{
    std::vector<Found> out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PreparedItem& it : r.pages[size_t(p)].items)
            if ((it.kind == PreparedItem::Text || it.kind == PreparedItem::Rich) && re.match(r.itemText(it)).hasMatch())
                out.push_back({p, it.rect, r.itemText(it)});
    return out;
}

// The picture is output only: no assertion reads it back, so a failed save does not fail a test.
void savePng(const PreparedReport& r, int page, const QString& name)
{
    const QImage img = renderPageImage(r, page, 72);
    img.save(qv::testing::outputDir(QStringLiteral("report")) + QLatin1Char('/') + name);
}

} // namespace

TEST(ReportLayout, LabelsInThreeBandColumnsGoAcrossThenDown)
{
    MemoryDataSet etiquetas = numbered(31, QStringLiteral("Etiqueta"));
    Report rep;
    // 64 mm labels, 3 mm apart, 34 mm tall: 3 across, 8 down on an A4 sheet.
    rep.loadFromData(page("",
        "<TfrxMasterData Name='Etiquetas' Top='0' Height='128.5' DataSetName='dsEtiqueta' "
        "Columns='3' ColumnWidth='241.9' ColumnGap='11.3'>"
        "<TfrxMemoView Name='Nome' Left='4' Top='4' Width='230' Height='40' Text='[dsEtiqueta.&quot;NOME&quot;]' "
        "Frame.Typ='15'/>"
        "</TfrxMasterData>"));
    rep.registerDataSet("dsEtiqueta", &etiquetas);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    const auto labels = find(pr, QRegularExpression(QStringLiteral("^Etiqueta \\d+$")));
    ASSERT_EQ(labels.size(), 31u);
    const double left = mmToPx(10);
    for (size_t i = 0; i < labels.size(); ++i) {
        // Eight rows of 128.5 px take 1028 of the 1046.9 px available and a ninth would not fit.
        // The 31 labels therefore fill one sheet and put seven on the next.
        const int n = int(i) % 24; // 24 labels a sheet
        EXPECT_EQ(labels[i].page, int(i) / 24) << i;
        // The remainder picks the column and the quotient the row: label 5 (n = 4) is in the
        // second column of the second row. The 4 is the memo's own offset inside the band.
        EXPECT_NEAR(labels[i].rect.left(), left + 4 + (n % 3) * (241.9 + 11.3), 0.01) << i;
        EXPECT_NEAR(labels[i].rect.top(), mmToPx(10) + 4 + (n / 3) * 128.5, 0.01) << i;
    }
    EXPECT_EQ(pr.pageCount(), 2);
    savePng(pr, 0, QStringLiteral("labels-three-columns.png"));
}

TEST(ReportLayout, PageColumnsFillDownThenAcrossUnderTheHeader)
{
    MemoryDataSet linhas = numbered(100, QStringLiteral("Linha"));
    Report rep;
    rep.loadFromData(page("Columns='2' ColumnWidth='95'",
        "<TfrxPageHeader Name='PH' Top='0' Height='30'>"
        "<TfrxMemoView Name='T' Width='700' Height='20' Text='Lista em duas colunas'/></TfrxPageHeader>"
        "<TfrxMasterData Name='D' Top='50' Height='20' DataSetName='dsLinha'>"
        "<TfrxMemoView Name='M' Width='300' Height='18' Text='[dsLinha.&quot;NOME&quot;]'/></TfrxMasterData>"));
    rep.registerDataSet("dsLinha", &linhas);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    const auto rows = find(pr, QRegularExpression(QStringLiteral("^Linha \\d+$")));
    ASSERT_EQ(rows.size(), 100u);
    // (297 - 20) mm of sheet, 30 px of header: 50 rows a column, so one sheet holds 100.
    const int perColumn = int((mmToPx(277) - 30) / 20);
    // This divides rounding up: with 50 rows a column, (100 + 99) / 100 gives 1 sheet, where a
    // single extra row would need 2.
    EXPECT_EQ(pr.pageCount(), (100 + 2 * perColumn - 1) / (2 * perColumn));
    for (int i = 0; i < 100; ++i) {
        const int onPage = i % (2 * perColumn);
        // Row 51 (onPage = 50) opens the second column: 95 mm to the right and back at the height
        // just under the header.
        const int col = onPage / perColumn;
        EXPECT_EQ(rows[size_t(i)].page, i / (2 * perColumn));
        EXPECT_NEAR(rows[size_t(i)].rect.left(), mmToPx(10) + col * mmToPx(95), 0.01) << i;
        EXPECT_NEAR(rows[size_t(i)].rect.top(), mmToPx(10) + 30 + (onPage % perColumn) * 20, 0.01) << i;
    }
    // The header spans the sheet once, in the first column's place.
    EXPECT_EQ(find(pr, QRegularExpression(QStringLiteral("duas colunas"))).size(), size_t(pr.pageCount()));
}

// A memo that grows with its text moves what its band has below it, so that
// nothing is printed over it: as far as it grew (smAlways, the default), only
// as far as it now reaches (smWhenOverlapped) or not at all (smDontShift); an
// object beside it stays where it is, and the band grows with what moved.
TEST(ReportLayout, ObjectsBelowAGrowingMemoMoveDownWithIt)
{
    MemoryDataSet ficha({"ANAMNESE"});
    // A bare CR and a CR LF both stand for one line break here.
    ficha.appendRow({QStringLiteral("SEM QUEIXAS;\rNEGA ALERGIAS;\r\nPRESSÃO ARTERIAL CONTROLADA.")});
    Report rep;
    // Conduta starts at 18, exactly where the growing memo ends by design. Lado starts at 450, to
    // the right of the memo's 400 px width, so nothing above pushes it. Fixo lies under the memo
    // but opts out through its ShiftMode.
    rep.loadFromData(page("",
        "<TfrxMasterData Name='D' Top='50' Height='40' DataSetName='dsFicha'>"
        "<TfrxMemoView Name='Anamnese' Top='0' Width='400' Height='18' StretchMode='smActualHeight' "
        "Text='Anamnese: [dsFicha.\"ANAMNESE\"]'/>"
        "<TfrxMemoView Name='Conduta' Top='18' Width='400' Height='18' Text='Conduta: encaminhar'/>"
        "<TfrxLineView Name='Linha' Top='40' Width='400' Height='0'/>"
        "<TfrxMemoView Name='Fixo' Top='18' Left='100' Width='50' Height='18' ShiftMode='smDontShift' Text='F'/>"
        "<TfrxMemoView Name='Perto' Top='60' Width='400' Height='18' ShiftMode='smWhenOverlapped' Text='Perto'/>"
        "<TfrxMemoView Name='Lado' Top='18' Left='450' Width='200' Height='18' Text='Ao lado'/>"
        "</TfrxMasterData>"
        "<TfrxMasterData Name='Depois' Top='200' Height='18' RowCount='1'>"
        "<TfrxMemoView Name='Seguinte' Width='200' Height='18' Text='Banda seguinte'/></TfrxMasterData>"));
    rep.registerDataSet("dsFicha", &ficha);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    // Looks up the one item that matches. It returns a value, so it cannot use ASSERT; a missing
    // item is recorded as a failure and the empty rectangle lets the remaining checks run.
    auto um = [&](const char* re) {
        const auto f = find(pr, QRegularExpression(QString::fromUtf8(re)));
        EXPECT_EQ(f.size(), 1u) << re;
        return f.empty() ? QRectF() : f.front().rect;
    };
    const QRectF anamnese = um("^Anamnese");
    // The three lines typed, each ending as it was stored (CR, CR LF).
    EXPECT_EQ(pr.itemText(pr.pages[0].items[0]).count(QLatin1Char('\n')), 2);
    // More than 40 px means growth of over 22 px, enough to push the line from 40 past 60, which
    // the check on Perto depends on.
    ASSERT_GT(anamnese.height(), 40);
    const double cresceu = anamnese.height() - 18;
    const QRectF conduta = um("^Conduta");
    EXPECT_NEAR(conduta.top(), anamnese.top() + 18 + cresceu, 0.01);
    EXPECT_GE(conduta.top(), anamnese.bottom() - 0.01);
    // A line has no text for find() to match, so it is picked by kind; -1 remains if none was
    // printed and fails the comparison below.
    double linha = -1;
    for (const PreparedItem& it : pr.pages[0].items)
        if (it.kind == PreparedItem::Line)
            linha = it.rect.top();
    EXPECT_NEAR(linha, anamnese.top() + 40 + cresceu, 0.01);
    EXPECT_NEAR(um("^F$").top(), anamnese.top() + 18, 0.01);
    EXPECT_NEAR(um("^Ao lado").top(), anamnese.top() + 18, 0.01);
    // Only as far as what is above it now reaches: the line that moved.
    EXPECT_NEAR(um("^Perto").top(), std::max(anamnese.top() + 60, linha), 0.01);
    // Without this the maximum above could be Perto's own design position, and the check would
    // pass with nothing having moved.
    EXPECT_GT(linha, anamnese.top() + 60);
    // The band is as tall as what moved: the next band starts below it.
    const QRectF seguinte = um("^Banda seguinte");
    // The band was designed 40 px high; if it had kept that height, the next one would print over
    // the moved objects.
    EXPECT_GE(seguinte.top(), std::max({conduta.bottom(), linha, um("^Perto").bottom()}) - 0.01);
    savePng(pr, 0, QStringLiteral("stretch-shift.png"));
}

TEST(ReportLayout, ABandTallerThanASheetContinuesOnTheNextOnesWithNothingLost)
{
    QStringList lines;
    for (int i = 1; i <= 240; ++i)
        lines << QStringLiteral("Parágrafo %1 do laudo").arg(i, 3, 10, QLatin1Char('0'));
    MemoryDataSet laudo({"TEXTO"});
    laudo.appendRow({lines.join(QLatin1Char('\n'))});
    Report rep;
    rep.loadFromData(page("",
        "<TfrxPageFooter Name='PF' Top='500' Height='20'>"
        "<TfrxMemoView Name='Pg' Width='200' Height='18' Text='Página [Page#]'/></TfrxPageFooter>"
        "<TfrxMasterData Name='D' Top='50' Height='40' DataSetName='dsLaudo'>"
        "<TfrxMemoView Name='Texto' Width='700' Height='30' StretchMode='smActualHeight' "
        "DataSetName='dsLaudo' DataField='TEXTO' Frame.Typ='15'/>"
        "<TfrxMemoView Name='Fim' Top='30' Width='200' Height='10' Text='x'/>"
        "</TfrxMasterData>"));
    rep.registerDataSet("dsLaudo", &laudo);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    // Three sheets guarantee one in the middle, where the memo both continues from the sheet
    // before and goes on to the next.
    ASSERT_GE(pr.pageCount(), 3);
    // Every paragraph once, in order, and nothing below the footer's top.
    QString all;
    // The footer sits directly above the 10 mm bottom margin and is 20 px high, so data has to
    // stop at its top edge.
    const double footerTop = mmToPx(297 - 10) - 20;
    for (int p = 0; p < pr.pageCount(); ++p) {
        all += pr.pageText(p);
        for (const PreparedItem& it : pr.pages[size_t(p)].items)
            if (it.kind == PreparedItem::Text && !pr.itemText(it).startsWith(QString::fromUtf8("Página"))) {
                EXPECT_LE(it.rect.bottom(), footerTop + 0.01) << "page " << p + 1;
            }
        EXPECT_TRUE(pr.pageText(p).contains(QStringLiteral("Página %1").arg(p + 1)));
    }
    int at = 0;
    // Each search starts after the previous hit, which enforces the order, and the count rejects a
    // paragraph repeated at a sheet break. A paragraph cut off the end of a sheet would make its
    // search fail.
    for (const QString& l : lines) {
        const qsizetype found = all.indexOf(l, at);
        ASSERT_GE(found, 0) << l.toStdString();
        at = int(found + l.size());
        EXPECT_EQ(all.count(l), 1) << l.toStdString();
    }
    savePng(pr, 1, QStringLiteral("band-split-page2.png"));
}

TEST(ReportLayout, AllowSplitStartsABandInTheRoomLeftOtherBandsMoveWhole)
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("linha %1").arg(i);
    // Both rows carry the same thirty lines, so every line is expected exactly twice.
    MemoryDataSet ds({"TEXTO"});
    for (int r = 0; r < 2; ++r)
        ds.appendRow({lines.join(QLatin1Char('\n'))});
    for (const bool split : {false, true}) {
        Report rep;
        rep.loadFromData(page("",
            QByteArray("<TfrxReportTitle Name='T' Top='0' Height='") + QByteArray::number(mmToPx(277) - 200)
                + "'/><TfrxMasterData Name='D' Top='50' Height='20' DataSetName='ds' AllowSplit='"
                + (split ? "True" : "False")
                + "'>"
                  "<TfrxMemoView Name='Texto' Width='700' Height='20' StretchMode='smActualHeight' "
                  "DataSetName='ds' DataField='TEXTO'/></TfrxMasterData>"));
        rep.registerDataSet("ds", &ds);
        rep.prepare();
        const PreparedReport& pr = rep.prepared();
        const auto first = find(pr, QRegularExpression(QStringLiteral("^linha 1\\b")));
        ASSERT_EQ(first.size(), 2u) << split;
        // 200 px are left under the title: a 30-line memo does not fit there.
        EXPECT_EQ(first[0].page, split ? 0 : 1) << split;
        int count = 0;
        for (int p = 0; p < pr.pageCount(); ++p)
            count += int(pr.pageText(p).count(QRegularExpression(QStringLiteral("linha \\d+\\n"))));
        // Two rows of 30 lines make 60 in either mode, so a line lost or repeated at a split
        // changes the sum.
        EXPECT_EQ(count, 60) << split;
    }
}

TEST(ReportLayout, RichTextTallerThanTheSheetContinuesOnTheNext)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 ";
    for (int i = 1; i <= 120; ++i)
        rtf += "{\\b Item " + QByteArray::number(i) + ":} exposi\\'e7\\'e3o ao ru\\'eddo avaliada.\\par ";
    rtf += "}";
    MemoryDataSet modelo({"MODELO"});
    modelo.appendRow({rtf});
    Report rep;
    rep.loadFromData(page("",
        "<TfrxMasterData Name='D' Top='0' Height='40' DataSetName='dsModelo'>"
        "<TfrxRichView Name='R' Width='700' Height='40' StretchMode='smActualHeight' "
        "DataSetName='dsModelo' DataField='MODELO'/></TfrxMasterData>"));
    rep.registerDataSet("dsModelo", &modelo);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    ASSERT_GE(pr.pageCount(), 2);
    // One part per sheet, each starting where the one before ended, at a line.
    double end = 0;
    for (int p = 0; p < pr.pageCount(); ++p) {
        int parts = 0;
        for (const PreparedItem& it : pr.pages[size_t(p)].items)
            if (it.kind == PreparedItem::Rich) {
                ++parts;
                EXPECT_NEAR(it.offset, end, 0.01) << "page " << p + 1;
                // For a part, width holds the position where it ends in the document, and a value
                // of zero or less means it runs to the end. The 1e9 marks that case; any further
                // part would then fail the offset check.
                end = it.width > 0 ? it.width : 1e9;
                EXPECT_LE(it.rect.bottom(), mmToPx(287) + 0.01);
            }
        EXPECT_EQ(parts, 1) << "page " << p + 1;
    }
    // The last part seen has to be the one that runs to the document's end, or text is missing.
    EXPECT_EQ(end, 1e9);
    savePng(pr, 1, QStringLiteral("rich-split-page2.png"));
    // The PDF holds every item once.
    const QString text = pdfText(rep.exportPdfData());
    // The first, a middle and the last item are sampled; one printed on both sides of a break
    // would count twice.
    for (int i : {1, 60, 120})
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Item %1:").arg(i) + QStringLiteral("(?!\\d)"))), 1)
            << i;
}

TEST(ReportLayout, KeepTogetherMovesAGroupThatWouldBreakToTheNextSheet)
{
    MemoryDataSet ds({"GRUPO", "NOME"});
    // Three groups of 25 rows, stored in group order: a group ends where the value changes from
    // one row to the next.
    for (int g = 1; g <= 3; ++g)
        for (int i = 1; i <= 25; ++i)
            ds.appendRow({g, QStringLiteral("G%1 item %2").arg(g).arg(i)});
    for (const bool keep : {false, true}) {
        Report rep;
        rep.loadFromData(page("",
            QByteArray("<TfrxGroupHeader Name='GH' Top='0' Height='24' Condition='ds.&quot;GRUPO&quot;' KeepTogether='")
                + (keep ? "True" : "False")
                + "' ReprintOnNewPage='True'>"
                  "<TfrxMemoView Name='H' Width='300' Height='20' Text='Grupo "
                  "[ds.&quot;GRUPO&quot;]'/></TfrxGroupHeader>"
                  "<TfrxMasterData Name='D' Top='40' Height='20' DataSetName='ds'>"
                  "<TfrxMemoView Name='M' Width='300' Height='18' Text='[ds.&quot;NOME&quot;]'/></TfrxMasterData>"
                  "<TfrxGroupFooter Name='GF' Top='80' Height='20'>"
                  "<TfrxMemoView Name='F' Width='300' Height='18' Text='fim do grupo "
                  "[ds.&quot;GRUPO&quot;]'/></TfrxGroupFooter>"));
        rep.registerDataSet("ds", &ds);
        rep.prepare();
        const PreparedReport& pr = rep.prepared();
        // A group is 24 + 25 * 20 + 20 = 544 px; a sheet holds 1046: the second group breaks.
        QMap<QString, QSet<int>> pagesOf;
        // The group header is left out of the pattern, so pagesOf records only where rows and
        // footers fall.
        for (int g = 1; g <= 3; ++g)
            for (const Found& f : find(pr, QRegularExpression(QStringLiteral("^(G%1 item|fim do grupo %1$)").arg(g))))
                pagesOf[QString::number(g)].insert(f.page);
        if (keep) {
            // Two groups need 1088 px, more than a sheet has, so each kept group ends up on a
            // sheet of its own.
            for (int g = 1; g <= 3; ++g)
                EXPECT_EQ(pagesOf[QString::number(g)].size(), 1) << "group " << g;
            // One header per group: the moved one is not printed twice.
            EXPECT_EQ(find(pr, QRegularExpression(QStringLiteral("^Grupo 2$"))).size(), 1u);
            const auto h2 = find(pr, QRegularExpression(QStringLiteral("^Grupo 2$")));
            EXPECT_EQ(h2[0].page, 1);
            EXPECT_NEAR(h2[0].rect.top(), mmToPx(10), 0.01);
        } else {
            // Group 2 starts at 544 px; its header and 23 rows reach 1028, and the 24th row would
            // end at 1048, beyond the sheet. The last two rows and the footer go over.
            EXPECT_EQ(pagesOf[QStringLiteral("2")].size(), 2);
        }
        // No row may be lost or printed twice when a group is moved.
        EXPECT_EQ(find(pr, QRegularExpression(QStringLiteral("item"))).size(), 75u);
    }
}

// A title fills the first sheet so that the header still fits at its foot and
// the first row does not: a kept header goes over with that row, once.
TEST(ReportLayout, AKeptHeaderMovesToTheNextSheetWithItsFirstRow)
{
    MemoryDataSet ds = numbered(5, QStringLiteral("Linha"));
    struct Case {
        const char* name;
        const char* headerAttrs;
        const char* dataAttrs;
        bool kept;
    };
    // Keeping can be asked for on the header or on the data band, with the same result. The first
    // case shows the header left behind when neither asks.
    const Case cases[] = {
        {"no keeping", "", "", false},
        {"KeepTogether on the header", " KeepTogether='True'", "", true},
        {"KeepTogether, reprinted on new sheets", " KeepTogether='True' ReprintOnNewPage='True'", "", true},
        {"KeepHeader on the data band", "", " KeepHeader='True'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report rep;
        // The sheet holds 277 mm (1046.9 px): 1010 + 24 fits, 1010 + 24 + 20 does not.
        rep.loadFromData(page("",
            QByteArray("<TfrxReportTitle Name='T' Top='0' Height='1010'>"
                       "<TfrxMemoView Name='MT' Width='300' Height='20' Text='Título'/></TfrxReportTitle>"
                       "<TfrxHeader Name='H' Top='1020' Height='24'")
                + c.headerAttrs
                + ">"
                  "<TfrxMemoView Name='MH' Width='300' Height='20' Text='Cabeçalho da lista'/></TfrxHeader>"
                  "<TfrxMasterData Name='D' Top='1060' Height='20' DataSetName='ds'"
                + c.dataAttrs
                + ">"
                  "<TfrxMemoView Name='MD' Width='300' Height='18' Text='[ds.&quot;NOME&quot;]'/></TfrxMasterData>"));
        rep.registerDataSet("ds", &ds);
        rep.prepare();
        const PreparedReport& pr = rep.prepared();
        // Both outcomes take two sheets, so the page count alone cannot tell them apart; the
        // header's position does.
        ASSERT_EQ(pr.pageCount(), 2);
        const auto headers = find(pr, QRegularExpression(QStringLiteral("^Cabeçalho da lista$")));
        const auto first = find(pr, QRegularExpression(QStringLiteral("^Linha 001$")));
        // A moved header has to be taken off the first sheet. In the reprint case it also serves
        // as the second sheet's header, so it is not printed once more above itself.
        ASSERT_EQ(headers.size(), 1u);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].page, 1);
        EXPECT_EQ(headers[0].page, c.kept ? 1 : 0);
        if (c.kept) {
            savePng(pr, 1, QStringLiteral("kept-header-page2.png"));
            EXPECT_NEAR(headers[0].rect.top(), mmToPx(10), 0.01);
            // The row follows directly below the 24 px header, with no space left over from the
            // move.
            EXPECT_NEAR(first[0].rect.top(), mmToPx(10) + 24, 0.01);
        }
        EXPECT_EQ(find(pr, QRegularExpression(QStringLiteral("^Linha \\d+$"))).size(), 5u);

        // The PDF says the same: the header's sheet.
        const QByteArray pdf = rep.exportPdfData();
        // pdfText() numbers pages from 1, whereas the page in Found counts from 0.
        const QString page1 = pdfText(pdf, 1), page2 = pdfText(pdf, 2);
        EXPECT_EQ(page1.contains(QStringLiteral("Cabeçalho da lista")), !c.kept) << page1.toStdString();
        EXPECT_EQ(page2.contains(QStringLiteral("Cabeçalho da lista")), c.kept) << page2.toStdString();
        EXPECT_TRUE(page2.contains(QStringLiteral("Linha 001")));
    }
}

// A header at the top of a sheet has nowhere better to go: it stays, and a long
// list breaks as usual after it.
TEST(ReportLayout, AKeptHeaderAtTheTopOfASheetStaysThere)
{
    // The header and 80 rows need 24 + 80 * 20 = 1624 px, so no sheet could keep them together.
    // The first takes the header and 51 rows, the second the reprinted header and the other 29.
    MemoryDataSet ds = numbered(80, QStringLiteral("Linha"));
    Report rep;
    rep.loadFromData(page("",
        "<TfrxHeader Name='H' Top='0' Height='24' KeepTogether='True' ReprintOnNewPage='True'>"
        "<TfrxMemoView Name='MH' Width='300' Height='20' Text='Cabeçalho da lista'/></TfrxHeader>"
        "<TfrxMasterData Name='D' Top='40' Height='20' DataSetName='ds' KeepTogether='True'>"
        "<TfrxMemoView Name='MD' Width='300' Height='18' Text='[ds.&quot;NOME&quot;]'/></TfrxMasterData>"));
    rep.registerDataSet("ds", &ds);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    ASSERT_EQ(pr.pageCount(), 2);
    const auto headers = find(pr, QRegularExpression(QStringLiteral("^Cabeçalho da lista$")));
    ASSERT_EQ(headers.size(), 2u); // the first sheet's and the reprint on the second
    EXPECT_EQ(headers[0].page, 0);
    EXPECT_EQ(headers[1].page, 1);
    // Row 1 staying on page 0 shows that the list was not moved to a fresh sheet in a vain attempt
    // to keep it whole.
    EXPECT_EQ(find(pr, QRegularExpression(QStringLiteral("^Linha 001$")))[0].page, 0);
    EXPECT_EQ(find(pr, QRegularExpression(QStringLiteral("^Linha \\d+$"))).size(), 80u);
}

TEST(ReportLayout, MasterRowsWithoutDetailRowsPrintOnlyWithPrintIfDetailEmpty)
{
    for (const bool print : {false, true}) {
        SampleData data;
        Report rep;
        rep.loadFromData(page("",
            QByteArray("<TfrxMasterData Name='M' Top='0' Height='20' DataSetName='dsEmpresa' PrintIfDetailEmpty='")
                + (print ? "True" : "False")
                + "'>"
                  "<TfrxMemoView Name='E' Width='300' Height='18' "
                  "Text='[dsEmpresa.&quot;EMPRAZAOSOCIAL&quot;]'/></TfrxMasterData>"
                  "<TfrxDetailData Name='D' Top='30' Height='20' DataSetName='dsContato'>"
                  "<TfrxMemoView Name='C' Left='20' Width='300' Height='18' Text='[Line#]. "
                  "[dsContato.&quot;CONNOME&quot;]'/></TfrxDetailData>"));
        rep.registerDataSet("dsEmpresa", &data.empresas);
        rep.registerDataSet("dsContato", &data.contatos);
        rep.prepare();
        const QString text = rep.prepared().pageText(0);
        // Line# starts again at 1 under each company, as Carla's line shows. Beta has no contacts,
        // so its name either stands alone between Gama's and Alfa's entries or is missing
        // altogether, depending on the attribute.
        const char* want = print ? "Alfa Indústria Ltda\n1. Ana\n2. Bruno\nBeta Serviços\nGama Comércio\n1. Carla"
                                 : "Alfa Indústria Ltda\n1. Ana\n2. Bruno\nGama Comércio\n1. Carla\nÉpsilon Obras";
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << text.toStdString();
        EXPECT_EQ(text.contains(QString::fromUtf8("Beta Serviços")), print);
        EXPECT_EQ(text.contains(QString::fromUtf8("Delta Transportes")), print);
    }
}

TEST(ReportLayout, PageListsChooseByPrintedPageNumber)
{
    // Three copies of the certificate (pages 1, 2, 3) and a record page whose
    // numbers start again: "1,2" takes the first two copies and the record.
    MemoryDataSet vias({"VIA"});
    for (int i = 1; i <= 3; ++i)
        vias.appendRow({i});
    Report rep;
    rep.loadFromData(
        "<TfrxReport>"
        "<TfrxReportPage Name='ASO' DataSet='dsVia'><TfrxPageHeader Name='A' Top='0' Height='20'>"
        "<TfrxMemoView Name='MA' Width='300' Height='18' Text='ASO via [dsVia.&quot;VIA&quot;] pág. "
        "[Page#]'/></TfrxPageHeader></TfrxReportPage>"
        "<TfrxReportPage Name='FichaClinica' ResetPageNumbers='True'><TfrxPageHeader Name='F' Top='0' Height='20'>"
        "<TfrxMemoView Name='MF' Width='300' Height='18' Text='Ficha pág. [Page#]'/></TfrxPageHeader></TfrxReportPage>"
        "</TfrxReport>");
    rep.registerDataSet("dsVia", &vias);
    rep.prepare();
    // The first page prints once per row of dsVia and the second once, so indexes 0 to 3 carry the
    // printed numbers 1, 2, 3 and 1.
    ASSERT_EQ(rep.pageCount(), 4);
    struct Case {
        const char* list;
        QVector<int> pages;
    };
    // Results are indexes into the prepared pages, not printed numbers. "1" finds both pages
    // numbered 1, at 0 and 3, and "2-" takes every number from 2 up. An empty list means all
    // pages, while a number that no page has gives an empty result without an error.
    const Case cases[] = {
        {"1,2", {0, 1, 3}},
        {"", {0, 1, 2, 3}},
        {"3", {2}},
        {"2-", {1, 2}},
        {"1", {0, 3}},
        {"9", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Report::pagesByNumber(QString::fromLatin1(c.list), rep.prepared()), c.pages) << c.list;
    // An entry that is not a number is refused as a whole, even though the 1 before it is valid.
    EXPECT_THROW(Report::pagesByNumber(QStringLiteral("1,x"), rep.prepared()), ReportError);
}

TEST(ReportLayout, AGroupConditionCanBeAnExpressionHeldByAVariable)
{
    MemoryDataSet ds({"FUNCODIGO", "TEXCODIGO", "EXAME"});
    ds.appendRow({1, 1, "Audiometria"});
    ds.appendRow({1, 1, "Hemograma"});
    ds.appendRow({1, 2, "Raio X"});
    ds.appendRow({2, 1, "Glicemia"});
    const QByteArray xml = page("",
        "<TfrxGroupHeader Name='G' Top='0' Height='20' Condition='AGRUPADOR'>"
        "<TfrxMemoView Name='H' Width='300' Height='18' Text='Grupo'/></TfrxGroupHeader>"
        "<TfrxMasterData Name='D' Top='30' Height='20' DataSetName='dsFicha'>"
        "<TfrxMemoView Name='E' Width='300' Height='18' Text='[dsFicha.&quot;EXAME&quot;]'/></TfrxMasterData>");
    struct Case {
        const char* expression;
        int groups;
    };
    // By the first code the rows run 1, 1, 1, 2, which makes two groups. With both codes the keys
    // are 1.1, 1.1, 1.2 and 2.1, which makes three. The point between them keeps pairs such as 1
    // and 12 apart from 11 and 2.
    const Case cases[] = {
        {"VarToStr(<dsFicha.\"FUNCODIGO\">)", 2},
        {"VarToStr(<dsFicha.\"FUNCODIGO\">)+'.'+VarToStr(<dsFicha.\"TEXCODIGO\">)", 3},
    };
    for (const Case& c : cases) {
        Report rep;
        rep.loadFromData(xml);
        rep.registerDataSet("dsFicha", &ds);
        // Quoting makes the variable's value the text of the expression, which the group condition
        // then evaluates for each row. If that text were itself the key, it would be the same on
        // every row and there would be one group only.
        rep.setVariable("AGRUPADOR", Report::quoted(QString::fromUtf8(c.expression)));
        rep.prepare();
        EXPECT_EQ(rep.prepared().pageText(0).count(QStringLiteral("Grupo")), c.groups) << c.expression;
    }
    // A text that is no expression is refused with the variable's name; scripts are never run.
    Report bad;
    bad.loadFromData(xml);
    bad.registerDataSet("dsFicha", &ds);
    bad.setVariable("AGRUPADOR", Report::quoted(QStringLiteral("begin DeleteFile('x') end")));
    try {
        bad.prepare();
        FAIL() << "prepared";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("AGRUPADOR"))) << e.message().toStdString();
    }
}

TEST(ReportLayout, PlainRichParagraphsMeasureAsTheirDocumentWould)
{
    // Rich memos of plain paragraphs are kept as runs of text (one document per
    // printed row would be far dearer); they must grow as the document would.
    const QByteArray rtf
        = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\pard\\qc\\fs28{\\b T\\'cdTULO}\\par"
          "\\pard\\sa120\\fs20 O funcion\\'e1rio {\\b [<NOME>]} trabalha no setor {\\i [<SETOR>]} desde 2019, "
          "exposto a ru\\'eddo cont\\'ednuo acima do limite de toler\\'e2ncia.\\par\\pard\\fs20\\par Fim.\\par}";
    MemoryDataSet ds({"NOME", "SETOR"});
    // The line feed inside the value has to print as a line break within the paragraph, not start
    // a new one.
    ds.appendRow({"Ana Conceição", "Caldeiraria\nTurno B"});
    Report rep;
    // The RTF goes into a double-quoted attribute and contains < and >, so it is escaped for XML.
    // It is plain ASCII, with accents written as \' codes, so the conversion from Latin-1 loses
    // nothing.
    rep.loadFromData(page("",
        "<TfrxMasterData Name='D' Top='0' Height='20' DataSetName='ds'>"
        "<TfrxRichView Name='R' Width='300' Height='20' GapX='2' GapY='1' StretchMode='smActualHeight' RichText=\""
            + QString::fromLatin1(rtf).toHtmlEscaped().toUtf8() + "\"/></TfrxMasterData>"));
    rep.registerDataSet("ds", &ds);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    const PreparedItem* rich = nullptr;
    for (const PreparedItem& it : pr.pages[0].items)
        if (it.kind == PreparedItem::Rich)
            rich = &it;
    ASSERT_NE(rich, nullptr);
    // Without the flag the item would be held as a document, and the height comparison below would
    // not test the measuring of runs.
    EXPECT_TRUE(rich->flags & ItemRuns);
    EXPECT_EQ(rich->text.toStdString(),
        QString::fromUtf8("TÍTULO\nO funcionário Ana Conceição trabalha no setor Caldeiraria\nTurno B desde 2019, "
                          "exposto a ruído contínuo acima do limite de tolerância.\n\nFim.\n")
            .toStdString());
    // The same text as a document, laid out at the same width on the same kind of surface.
    QTextDocument doc;
    QImage surface(4, 4, QImage::Format_RGB32);
    // 3780 dots per metre is 96 per inch; the layout takes its font sizes in pixels from this
    // device, so another density would give another height.
    surface.setDotsPerMeterX(3780);
    surface.setDotsPerMeterY(3780);
    doc.documentLayout()->setPaintDevice(&surface);
    // The values are put in as RTF, with accents as \' codes and the line feed as \line, so that
    // both sides lay out the same text.
    qv::text::readRtf(
        QByteArray(rtf).replace("[<NOME>]", "Ana Concei\\'e7\\'e3o").replace("[<SETOR>]", "Caldeiraria\\line Turno B"),
        &doc);
    // A QTextDocument has a margin of its own by default, which would add to the height and narrow
    // the lines.
    doc.setDocumentMargin(0);
    // The memo is 300 px wide with a GapX of 2 on either side, which leaves 296 for text; a
    // different width could wrap the long paragraph differently.
    doc.setTextWidth(300 - 4);
    // The 2 is GapY, 1 px above and below. The 3 px tolerance is less than a line of text, so one
    // line too many or too few still fails.
    EXPECT_NEAR(rich->rect.height(), doc.size().height() + 2, 3.0);
    savePng(pr, 0, QStringLiteral("rich-runs.png"));
}
