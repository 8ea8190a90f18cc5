// Filling templates from datasets: bands, groups, details, aggregates, paging,
// variables, hidden pages and rebinding. Pages are read back from the PDF.
#include "report_testing.h"

#include "platform/report/error.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::report;
using namespace qv::report::testing;

namespace {

// Lines of text without the layout's runs of blanks.
QString squeeze(const QString& text)
{
    // Blanks collapse first, so at most one is left on each side of a line break for the second
    // pattern to remove. "1   ALFA  \n   Contato" becomes "1 ALFA", a break, then "Contato".
    // Expected texts can then be written without knowing the column gaps.
    QString t = text;
    t.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    t.replace(QRegularExpression(QStringLiteral(" *\\n *")), QStringLiteral("\n"));
    return t.trimmed();
}

// Searches for each part from the end of the previous match, so a text that appears only earlier
// on the page counts as missing. After a miss the position stays where it was, and the remaining
// parts are still checked.
void expectInOrder(const QString& text, const QStringList& parts)
{
    int at = 0;
    for (const QString& p : parts) {
        const int found = int(text.indexOf(p, at));
        EXPECT_GE(found, 0) << "missing (in order): " << p.toStdString() << "\n--- text:\n" << text.toStdString();
        if (found >= 0)
            at = found + int(p.size());
    }
}

} // namespace

TEST(ReportEngine, BandsGroupsDetailsAndFootersFromDatasets)
{
    // Declared before the report, so the datasets registered by address are destroyed after it.
    SampleData data;
    Report rep;
    rep.loadFromFile(fixture("empresas.fr3"));
    rep.registerDataSet("dsEmpresa", &data.empresas);
    rep.registerDataSet("dsContato", &data.contatos);
    // A variable holds an expression, not plain text; quoted() turns the name into a string
    // literal of that expression.
    rep.setVariable("Usuario", Report::quoted("Operador"));
    // The dialog page and the data page are not report pages; the script is kept, never run.
    EXPECT_EQ(rep.pageNames(), QStringList({"Page1", "Anexo"}));
    EXPECT_TRUE(rep.reportTemplate().scriptText.contains("DeleteFile"));

    // No prepare() is called here: the export prepares the report itself, which is why pageCount()
    // is read only afterwards.
    const QByteArray pdf = rep.exportPdfData();
    ASSERT_EQ(rep.pageCount(), 2);
    const QString page1 = squeeze(pdfText(pdf, 1));
    // The order shows the nesting: contacts come before the next company, and a group's footer
    // before the next group's header. The sums restart per group: 1.250,50 + 300,00 = 1.550,50 and
    // 99,99 + 1.000,00 = 1.099,99. The grand total, 1550,50 + 1099,99 + 0,00 = 2650,49, runs over
    // all three groups.
    expectInOrder(page1,
        {"Empresas por tipo", "Código", "Razão social", "Emitido por Operador", "Tipo: ADMINISTRADA",
            "1 ALFA INDÚSTRIA LTDA 1.250,50", "Contato: Ana", "Contato: Bruno", "2 BETA SERVIÇOS 300,00",
            "2 empresa(s) do tipo ADMINISTRADA, soma 1.550,50", "Tipo: AVULSA", "3 GAMA COMÉRCIO 99,99",
            "Contato: Carla", "4 DELTA TRANSPORTES 1.000,00", "2 empresa(s) do tipo AVULSA, soma 1.099,99",
            "Tipo: TERCEIRA", "5 ÉPSILON OBRAS 0,00", "Contato: D'Ávila", "1 empresa(s) do tipo TERCEIRA, soma 0,00",
            "Total geral: 5 empresa(s), 2650,49", "Página 1 de 2"});
    // Ana, Bruno, Carla and D'Ávila, once each: details repeated under a company they don't belong
    // to would raise the count.
    EXPECT_EQ(page1.count("Contato:"), 4);
    const QString page2 = squeeze(pdfText(pdf, 2));
    EXPECT_TRUE(page2.contains("Anexo para Operador")) << page2.toStdString();
    EXPECT_TRUE(page2.contains("QV-12345")) << page2.toStdString(); // the barcode's text
    EXPECT_FALSE(page2.contains("Página"));
}

TEST(ReportEngine, LongListsBreakIntoPagesWithHeadersAndNumbers)
{
    MemoryDataSet empresas({"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"});
    // Numbers are padded to three digits (7 gives "Empresa 007") so that the row pattern below
    // matches every row. The type changes after row 100, leaving 50 rows in the second group, and
    // an amount of 1.0 makes each sum equal to its row count.
    for (int i = 1; i <= 150; ++i)
        empresas.appendRow(
            {i, QString("Empresa %1").arg(i, 3, 10, QLatin1Char('0')), i <= 100 ? "ADMINISTRADA" : "AVULSA", 1.0});
    MemoryDataSet contatos({"EMPCODIGO", "CONNOME"});
    // The contacts stay empty, so only company rows fill the pages.
    contatos.setMasterLink(&empresas, "EMPCODIGO", "EMPCODIGO");
    Report rep;
    rep.loadFromFile(fixture("empresas.fr3"));
    rep.registerDataSet("dsEmpresa", &empresas);
    rep.registerDataSet("dsContato", &contatos);
    // With the annex hidden, each remaining page comes from the list, and the checks for column
    // titles and page number can apply to all of them.
    rep.setPageVisible("Anexo", false);
    rep.prepare();
    const int pages = rep.pageCount();
    ASSERT_GE(pages, 3);
    int rows = 0;
    for (int p = 0; p < pages; ++p) {
        const QString text = rep.prepared().pageText(p);
        EXPECT_TRUE(text.contains("Razão social")) << "page " << p + 1;
        // Page 1 must already show the final number of pages, which is known only once the last
        // page has been laid out.
        EXPECT_TRUE(text.contains(QString("Página %1 de %2").arg(p + 1).arg(pages))) << text.toStdString();
        rows += int(text.count(QRegularExpression("EMPRESA \\d{3}")));
    }
    EXPECT_EQ(rows, 150); // every row once, none lost at a page break
    const QString last = rep.prepared().pageText(pages - 1);
    EXPECT_TRUE(last.contains("50 empresa(s) do tipo AVULSA, soma 50")) << last.toStdString();
    EXPECT_TRUE(last.contains("Total geral: 150 empresa(s), 150")) << last.toStdString();
    // The footer sits at the bottom of the page, below every row.
    for (const PreparedItem& it : rep.prepared().pages[0].items)
        if (rep.prepared().itemText(it).startsWith("Página")) {
            // The limit is 277 mm from the top of the page, compared with the item's top edge, so
            // the whole footer has to lie below it.
            EXPECT_GT(it.rect.top(), mmToPx(297 - 10 - 10));
        }
}

TEST(ReportEngine, VariablesHiddenPagesAndRebinding)
{
    SampleData data;
    MemoryDataSet outras({"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"});
    // The name is in mixed case here but expected as "ZETA SAÚDE" below: the template prints it in
    // capitals.
    outras.appendRow({77, "Zeta Saúde", "BALCÃO", 10.0});
    Report rep;
    rep.loadFromFile(fixture("empresas.fr3"));
    rep.registerDataSet("dsEmpresa", &data.empresas);
    rep.registerDataSet("dsOutras", &outras);
    rep.registerDataSet("dsContato", &data.contatos);

    // A quote inside the value is doubled by quoted(); the name prints as typed.
    rep.setVariable("Usuario", Report::quoted("D'Ávila"));
    // The three pieces are joined when the expression is evaluated, giving "Lista [especial] -
    // 2024". The brackets come from a value, so they print as they are and are not evaluated as a
    // field.
    rep.setVariable("Titulo", Report::quoted("Lista [especial]") + " + ' - ' + IntToStr(2024)");
    rep.setPageVisible("Anexo", false);
    EXPECT_FALSE(rep.pageVisible("Anexo"));
    // dsEmpresa stays registered, but the band now takes its rows from dsOutras; the absence of
    // ALFA below checks that.
    rep.setBandDataSet("MasterData1", "dsOutras");
    rep.prepare();
    ASSERT_EQ(rep.pageCount(), 1);
    const QString text = rep.prepared().pageText(0);
    EXPECT_TRUE(text.contains("Emitido por D'Ávila")) << text.toStdString();
    EXPECT_TRUE(text.contains("Lista [especial] - 2024")) << text.toStdString();
    EXPECT_TRUE(text.contains("ZETA SAÚDE")) << text.toStdString();
    EXPECT_FALSE(text.contains("ALFA")) << text.toStdString();
    EXPECT_TRUE(text.contains("Página 1 de 1"));

    // The template's own default applies when the caller sets nothing; a new load forgets the caller's.
    rep.loadFromFile(fixture("empresas.fr3"));
    // The inner quotes belong to the result: variable() returns the expression, not its evaluated
    // text.
    EXPECT_EQ(rep.variable("Usuario"), "'ninguém'");
    rep.prepare();
    EXPECT_TRUE(rep.prepared().pageText(0).contains("Emitido por ninguém"));
    // The annex is back, so loading also forgets hidden pages. The datasets were not registered
    // again, which shows that registrations outlive a load.
    EXPECT_EQ(rep.pageCount(), 2);

    // A malformed value is refused where it is set.
    EXPECT_THROW(rep.setVariable("Usuario", "'sem fim"), ReportError);
    // An unknown page name throws instead of being ignored, so a misspelt name can't leave a page
    // visible unnoticed.
    EXPECT_THROW(rep.setPageVisible("NaoExiste", false), ReportError);
    EXPECT_THROW(rep.setBandDataSet("PageHeader1", "dsOutras"), ReportError);
}

TEST(ReportEngine, ClearErrorsForBadTemplatesAndMissingData)
{
    Report rep;
    // Gives the error's text, or a marker that contains none of the expected words, so a call that
    // doesn't throw fails its check. Exceptions of other types pass through and fail the test.
    auto message = [&](auto&& fn) {
        try {
            fn();
        } catch (const ReportError& e) {
            return e.message();
        }
        return QString("<no error>");
    };
    EXPECT_TRUE(message([&] { rep.loadFromData("<TfrxReport><TfrxReportPage Name='P'>"); }).contains("inválido"));
    EXPECT_TRUE(message([&] { rep.loadFromData("<Outro/>"); }).contains("Outro"));
    EXPECT_TRUE(message([&] { rep.loadFromData("<TfrxReport/>"); }).contains("nenhuma página"));
    // Only the load is called: a broken expression is reported while the template is read, and by
    // the name of the memo that holds it.
    EXPECT_TRUE(message([&] {
        rep.loadFromData("<TfrxReport><TfrxReportPage Name='P'><TfrxMasterData Name='M' Height='20' RowCount='1'>"
                         "<TfrxMemoView Name='MemoRuim' Width='100' Height='18' Text='[1 +]'/></TfrxMasterData>"
                         "</TfrxReportPage></TfrxReport>");
    }).contains("MemoRuim"));
    EXPECT_TRUE(message([&] { rep.loadFromFile("/nao/existe.fr3"); }).contains("/nao/existe.fr3"));

    // The same report has just refused several loads and must still accept a good one. No dataset
    // is registered yet, so prepare() has to name the one it lacks.
    rep.loadFromFile(fixture("empresas.fr3"));
    const QString missing = message([&] { rep.prepare(); });
    EXPECT_TRUE(missing.contains("dsEmpresa")) << missing.toStdString();

    MemoryDataSet semCampo({"EMPCODIGO"});
    semCampo.appendRow({1});
    rep.registerDataSet("dsEmpresa", &semCampo);
    MemoryDataSet contatos({"EMPCODIGO", "CONNOME"});
    // Registered, though empty, so that prepare() stops at the missing field and not at a missing
    // dataset.
    rep.registerDataSet("dsContato", &contatos);
    const QString field = message([&] { rep.prepare(); });
    EXPECT_TRUE(field.contains("TPEEMPRESA")) << field.toStdString();
}

TEST(ReportEngine, StretchWrapAndEmptyData)
{
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage Name="P" LeftMargin="10" TopMargin="10">
      <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="ds" Stretched="True">
        <TfrxMemoView Name="Texto" Left="0" Top="0" Width="150" Height="18" StretchMode="smActualHeight" Text="[ds.&#34;T&#34;]"/>
        <TfrxMemoView Name="Fim" Left="160" Top="0" Width="100" Height="18" Text="fim [Line#]"/>
      </TfrxMasterData>
      <TfrxFooter Name="F" Top="40" Height="20"><TfrxMemoView Name="Tot" Width="300" Height="18" Text="linhas: [COUNT(M)]"/></TfrxFooter>
    </TfrxReportPage></TfrxReport>)";
    MemoryDataSet ds({"T"});
    ds.appendRow({"um texto bem comprido que não cabe numa linha só e precisa quebrar em várias linhas"});
    ds.appendRow({"curto"});
    Report rep;
    rep.loadFromData(xml);
    rep.registerDataSet("ds", &ds);
    rep.prepare();
    const auto& items = rep.prepared().pages[0].items;
    // Both point into the prepared report's items, so they may be used only until the next
    // prepare() further down.
    const PreparedItem* longText = nullptr;
    const PreparedItem* secondRow = nullptr;
    for (const PreparedItem& it : items) {
        if (it.text.startsWith("um texto"))
            longText = &it;
        if (it.text == "fim 2")
            secondRow = &it;
    }
    ASSERT_TRUE(longText && secondRow);
    // Wrapped lines are separated by '\v' within one item, so two separators mean at least three
    // lines.
    EXPECT_GE(longText->text.count('\v'), 2); // wrapped
    EXPECT_GT(longText->rect.height(), 40); // grown
    // The band is designed 20 px high; unless it grows with its text, the second row would print
    // over the first. One pixel is allowed for rounding.
    EXPECT_GE(secondRow->rect.top(), longText->rect.bottom() - 1); // next row below it
    // COUNT(M) counts the band's rows, not printed lines: 2, although the first row takes several
    // lines.
    EXPECT_TRUE(rep.prepared().pageText(0).contains("linhas: 2"));

    // No rows: the data band and its footer are left out, one empty page remains.
    MemoryDataSet empty({"T"});
    // Registering under a name already in use replaces the earlier dataset.
    rep.registerDataSet("ds", &empty);
    rep.prepare();
    EXPECT_EQ(rep.pageCount(), 1);
    EXPECT_FALSE(rep.prepared().pageText(0).contains("linhas"));
}

TEST(ReportEngine, DateTimeAndNowFollowTheProgramClock)
{
    // The program's clock runs on the server's time: a report printed with the
    // offset skewed shows the server's date, not the machine's.
    qv::sys::OffsetClock skewed;
    const QDateTime server(QDate(2031, 7, 9), QTime(23, 40));
    skewed.setLocalTime(server);
    qv::sys::ScopedClock scope(skewed);

    SampleData data;
    Report rep;
    rep.loadFromFile(fixture("empresas.fr3"));
    rep.registerDataSet("dsEmpresa", &data.empresas);
    rep.registerDataSet("dsContato", &data.contatos);
    // Date and Now are read here as plain names, and the next variable uses the <Date> and <Time>
    // form; both must follow the program's clock.
    rep.setVariable("Titulo", "DateToStr(Date) + ' ' + FormatDateTime('yyyy-mm-dd hh:nn', Now)");
    rep.setVariable("Usuario", "DateToStr(<Date>) + TimeToStr(<Time>)");
    rep.setPageVisible("Anexo", false);
    rep.prepare();
    const QString text = rep.prepared().pageText(0);
    // The last digit of the minutes is left out because the clock keeps running from 23:40 while
    // the report is prepared.
    EXPECT_TRUE(text.contains("09/07/2031 2031-07-09 23:4")) << text.toStdString();
    EXPECT_TRUE(text.contains("Emitido por 09/07/203123:4")) << text.toStdString();
}

// Templates and data that would never end or would take the machine's memory
// stop with an error naming the problem.
TEST(ReportEngine, PreparationIsBoundedAndChildCyclesAreRefused)
{
    // A new report per template keeps cases apart. Loading and preparing share one try, so an
    // error from either step is caught.
    auto message = [](const QByteArray& xml) {
        Report rep;
        try {
            rep.loadFromData(xml);
            rep.prepare();
        } catch (const ReportError& e) {
            return e.message();
        }
        return QString("<no error>");
    };
    const QByteArray head = "<TfrxReport><TfrxReportPage Name='P'>";
    const QByteArray tail = "</TfrxReportPage></TfrxReport>";
    const QByteArray memo = "<TfrxMemoView Name='M1' Width='100' Height='18' Text='[Line#]'/>";
    const QByteArray line = "<TfrxLineView Name='L1' Width='100' Height='0'/>";
    struct Case {
        QByteArray bands;
        const char* want;
    };
    // Each case stays under the limits it isn't testing. 10,500 rows are far below 1,000,000, but
    // at 1000 px each they need more than 10,000 pages. 300,000 rows of 8 lines draw 2,400,000
    // items without filling a page. 1000 masters with 1001 details each make 1,001,000 rows,
    // though neither count alone is too large.
    const Case cases[] = {
        // A billion rows are refused before the first is printed.
        {"<TfrxMasterData Name='Dados' Height='20' RowCount='1000000000'>" + memo + "</TfrxMasterData>", "RowCount"},
        // Rows that fit but would make too many pages.
        {"<TfrxMasterData Name='Dados' Height='1000' RowCount='10500'>" + memo + "</TfrxMasterData>", "10.000 páginas"},
        // Bands without height never break the page; the count of what is drawn stops them.
        {"<TfrxMasterData Name='Dados' Height='0' RowCount='300000'>" + line.repeated(8) + "</TfrxMasterData>",
            "grande demais"},
        // Rows of details under a master add up.
        {"<TfrxMasterData Name='Mestre' Height='0' RowCount='1000'/>"
         "<TfrxDetailData Name='Detalhe' Top='10' Height='0' RowCount='1001'/>",
            "1.000.000 linhas"},
        {"<TfrxMasterData Name='Dados' Height='20' RowCount='1' Child='A'/>"
         "<TfrxChild Name='A' Top='30' Height='20' Child='B'/><TfrxChild Name='B' Top='60' Height='20' Child='A'/>",
            "ciclo: Dados → A → B → A"},
    };
    for (const Case& c : cases) {
        const QString got = message(head + c.bands + tail);
        EXPECT_TRUE(got.contains(QString::fromUtf8(c.want))) << c.want << ": " << got.toStdString();
    }

    // A long chain of child bands prints (without recursion) in order.
    QByteArray chain = "<TfrxMasterData Name='Dados' Height='20' RowCount='1' Child='C0'/>";
    // C0 names C1 as its child and so on up to C2999, which names C3000. The links have no height,
    // so the whole chain fits on the first page, where the last band's text is looked for.
    for (int i = 0; i < 3000; ++i)
        chain += "<TfrxChild Name='C" + QByteArray::number(i) + "' Top='" + QByteArray::number(30 + i)
            + "' Height='0' Child='C" + QByteArray::number(i + 1) + "'/>";
    chain += "<TfrxChild Name='C3000' Top='4000' Height='20'><TfrxMemoView Name='Fim' Width='100' Height='18' "
             "Text='fim'/></TfrxChild>";
    Report rep;
    rep.loadFromData(head + chain + tail);
    rep.prepare();
    EXPECT_TRUE(rep.prepared().pageText(0).contains("fim"));
}

TEST(ReportEngine, APageWithADataSetIsPrintedOncePerRow)
{
    // Three copies of one form: pages 1, 2 and 3, each with its row.
    MemoryDataSet vias({"VIA", "DESTINO"});
    vias.appendRow({1, "Empresa"});
    vias.appendRow({2, "Funcionário"});
    vias.appendRow({3, "Prontuário"});
    // The cover has no dataset and prints once. The second page has no data band: its page header
    // reads the current row of the page's own dataset.
    const QByteArray xml
        = "<TfrxReport>"
          "<TfrxReportPage Name=\"Capa\"><TfrxReportTitle Name=\"T0\" Top=\"0\" Height=\"20\">"
          "<TfrxMemoView Name=\"M0\" Width=\"300\" Height=\"18\" Text=\"Capa\"/></TfrxReportTitle></TfrxReportPage>"
          "<TfrxReportPage Name=\"ASO\" DataSet=\"dsVia\">"
          "<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"20\">"
          "<TfrxMemoView Name=\"M1\" Width=\"400\" Height=\"18\" Text=\"[dsVia.&quot;VIA&quot;]ª via: "
          "[dsVia.&quot;DESTINO&quot;]\"/>"
          "</TfrxPageHeader></TfrxReportPage></TfrxReport>";
    Report rep;
    rep.loadFromData(xml);
    rep.registerDataSet("dsVia", &vias);
    rep.prepare();
    const PreparedReport& pr = rep.prepared();
    // One cover plus one page for each of the three rows.
    ASSERT_EQ(pr.pageCount(), 4);
    EXPECT_TRUE(pr.pageText(0).contains("Capa"));
    EXPECT_TRUE(pr.pageText(1).contains(QString::fromUtf8("1ª via: Empresa")));
    EXPECT_TRUE(pr.pageText(2).contains(QString::fromUtf8("2ª via: Funcionário")));
    EXPECT_TRUE(pr.pageText(3).contains(QString::fromUtf8("3ª via: Prontuário")));

    // No rows: the page is left out, the others stay.
    MemoryDataSet nenhuma({"VIA", "DESTINO"});
    Report empty;
    empty.loadFromData(xml);
    empty.registerDataSet("dsVia", &nenhuma);
    empty.prepare();
    EXPECT_EQ(empty.prepared().pageCount(), 1);
}
