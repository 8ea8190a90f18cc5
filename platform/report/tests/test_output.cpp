// Outputs: PDF to a file and into a stream, printing (through a PDF-backed
// printer), the preview window, and a rendered page kept for a person to look at.
#include "report_testing.h"

#include "platform/report/error.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::report;
using namespace qv::report::testing;

namespace {

// The data sets are handed to the report by address, so data is declared before rep: members are
// destroyed in reverse order, and the report goes before the rows it points at.
struct Fixture {
    SampleData data;
    Report rep;
    Fixture()
    {
        rep.loadFromFile(fixture("empresas.fr3"));
        rep.registerDataSet("dsEmpresa", &data.empresas);
        rep.registerDataSet("dsContato", &data.contatos);
        // The value reaches the pages as plain text, so the tests can look for "Anexo para
        // Operador" in the output.
        rep.setVariable("Usuario", Report::quoted("Operador"));
    }
};

// Restores the printing seams after each test.
struct Seams {
    // The hooks capture locals of a test by reference, so none may stay installed once the test
    // has ended. A destructor also covers a failed ASSERT, which returns early, and an exception.
    ~Seams()
    {
        setPrintDialogHook(nullptr);
        setPrinterSetupHook(nullptr);
        setPreviewHook(nullptr);
    }
};

} // namespace

TEST(ReportOutput, PdfFileReplacesAnExistingFileWithEmbeddedFonts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.pdf");
    {
        // The inner block closes the old file before the export, so its bytes are on disk and no
        // handle is open on the path being replaced.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a pdf, left from before");
    }
    Fixture f;
    f.rep.exportPdf(path);
    EXPECT_EQ(pdfPageCount(path), 2);
    EXPECT_TRUE(pdfText(path, 1).contains("ALFA INDÚSTRIA LTDA"));

    QProcess fonts;
    fonts.start("pdffonts", {path});
    // This also fails when the pdffonts tool cannot be started, so a computer without it reports a
    // failure instead of an empty font list.
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << "no fonts listed";
    // The first two lines of pdffonts are the column titles and a rule of dashes, so fonts start
    // at index 2. The check for at least three lines above keeps this loop from passing with no
    // font to look at.
    for (int i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].contains(QRegularExpression("\\byes\\b")))
            << "font not embedded: " << lines[i].toStdString();

    // A folder that does not exist: an error, nothing written.
    EXPECT_THROW(f.rep.exportPdf(dir.filePath("nao/existe/b.pdf")), ReportError);
    // Keep a page for a person to look at.
    const QString png = pdfPageToPng(path, 1, "empresas-page1");
    EXPECT_TRUE(QFile::exists(png));
}

TEST(ReportOutput, PdfIntoTheCallersStream)
{
    Fixture f;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    buffer.write("HEAD"); // the stream's earlier content stays
    f.rep.exportPdf(&buffer);
    // The caller owns the stream, so the export must leave it open.
    EXPECT_TRUE(buffer.isOpen());
    ASSERT_TRUE(bytes.startsWith("HEAD%PDF-"));
    // Dropping the four bytes of "HEAD" leaves a document that begins at its own %PDF- mark, which
    // is then read as a PDF by itself.
    EXPECT_TRUE(pdfText(bytes.mid(4), 2).contains("Anexo para Operador"));
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A device that refuses writing must end in a ReportError, not in an export that appears to
    // succeed.
    EXPECT_THROW(f.rep.exportPdf(&readOnly), ReportError);
}

TEST(ReportOutput, PrintingThroughTheDialogPagesAndCopies)
{
    Seams seams;
    QTemporaryDir dir;
    QString target;
    // The hook turns whatever printer the report sets up into a PDF writer. It reads target by
    // reference at the time of the call, so assigning a new path before each print is enough to
    // redirect it.
    setPrinterSetupHook([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(target);
    });
    int dialogs = 0;
    bool accept = true;
    // Takes the place of the dialog: the returned value is the user's answer, and the counter
    // shows whether the dialog was asked for at all.
    setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++dialogs;
        return accept;
    });
    Fixture f;

    target = dir.filePath("dialog.pdf");
    // The first option asks for the dialog, an empty page list means all pages, the number is the
    // copies, and the last string names the printer, empty for the default one.
    EXPECT_TRUE(f.rep.print(PrintOptions{true, "", 1, true, ""}));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(pdfPageCount(target), 2);

    // Without the dialog, only page 2, twice.
    target = dir.filePath("direct.pdf");
    EXPECT_TRUE(f.rep.print(PrintOptions{false, "2", 2, true, ""}));
    // Still 1 from the print before, so this one went out without asking.
    EXPECT_EQ(dialogs, 1);
    // One selected page times two copies gives two pages, and both must hold the annex text;
    // printing the whole report once would give two pages as well, hence the text checks.
    EXPECT_EQ(pdfPageCount(target), 2);
    EXPECT_TRUE(pdfText(target, 1).contains("Anexo"));
    EXPECT_TRUE(pdfText(target, 2).contains("Anexo"));

    // Cancelled in the dialog: nothing printed.
    accept = false;
    // A path not used before, so a file found there could only come from the cancelled print.
    target = dir.filePath("cancelled.pdf");
    EXPECT_FALSE(f.rep.print(PrintOptions{true, "", 1, true, ""}));
    EXPECT_FALSE(QFile::exists(target));

    // A page list that cannot be read stops the print with an error instead of falling back to all
    // pages.
    EXPECT_THROW(f.rep.print(PrintOptions{false, "x-2", 1, true, ""}), ReportError);
    // Page numbers are typed from 1 and returned from 0. With 7 pages, "1" gives 0, "3-4" gives 2
    // and 3, and the open range "6-" runs to the last page, giving 5 and 6; the space after the
    // comma is ignored.
    EXPECT_EQ(Report::parsePageNumbers("1,3-4, 6-", 7), QVector<int>({0, 2, 3, 5, 6}));
    EXPECT_EQ(Report::parsePageNumbers("", 2), QVector<int>({0, 1}));
}

// A print that cannot start says which printer is missing: the one asked for
// by name, or the default printer of a computer that has none.
TEST(ReportOutput, APrintWithoutItsPrinterNamesThePrinter)
{
    Fixture f;
    // Returns the error text, or a marker when the print went through, so an unexpected success
    // shows up as a readable mismatch. Both returns must be of the same type, because the lambda's
    // return type is deduced.
    const auto mensagem = [&](const PrintOptions& o) {
        try {
            f.rep.print(o);
        } catch (const ReportError& e) {
            return e.message();
        }
        return QStringLiteral("<impresso>");
    };
    EXPECT_EQ(mensagem(PrintOptions{false, "", 1, true, "Laser do Consultório"}),
        "Não foi possível imprimir: a impressora \"Laser do Consultório\" não está instalada neste computador.");
    // With a printer present, an empty name would select it and could send a real job. The skip
    // leaves the test here, after the named printer has been checked on every computer.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this computer has a printer";
    EXPECT_EQ(mensagem(PrintOptions{false, "", 1, true, ""}),
        "Não foi possível imprimir: nenhuma impressora padrão está instalada neste computador.");
}

TEST(ReportOutput, PreviewShowsPagesNavigatesAndExports)
{
    Seams seams;
    QTemporaryDir dir;
    int shown = 0;
    QImage first;
    // The window may call this more than once, first while pages are still being prepared and
    // again when they are complete. Only the complete call goes past the early return and closes
    // the window.
    setPreviewHook([&](PreviewWindow& w) {
        ++shown;
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.currentPage(), 0);
        // Taken before the early return, so each call refreshes it; in the complete call it is
        // page 0 at the initial zoom, the width that the zoomed image is compared with.
        first = w.pageImage();
        if (w.preparing())
            return; // called again once every page is ready
        EXPECT_EQ(w.pageCount(), 2);
        w.nextPage();
        EXPECT_EQ(w.currentPage(), 1);
        w.nextPage();
        EXPECT_EQ(w.currentPage(), 1); // stays on the last page
        w.setZoom(2.0);
        EXPECT_GT(w.pageImage().width(), first.width());
        w.exportPdfTo(dir.filePath("preview.pdf"));
        w.grab().save(qv::testing::outputDir("report") + "/preview-window.png");
        w.exportXlsxTo(dir.filePath("preview.xlsx"));
        w.exportRtfTo(dir.filePath("preview.rtf"));
        w.accept();
    });
    Fixture f;
    f.rep.showPreview();
    // The number of calls depends on how fast the pages get ready, so only a minimum can be
    // expected.
    EXPECT_GE(shown, 1);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(pdfPageCount(dir.filePath("preview.pdf")), 2);
    for (const char* other : {"preview.xlsx", "preview.rtf"})
        EXPECT_GT(QFileInfo(dir.filePath(other)).size(), 1000) << other;
    first.save(qv::testing::outputDir("report") + "/preview-page1.png");

    // Closing while pages are still being prepared stops the preparation.
    MemoryDataSet many({"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"});
    // Enough rows to make a long report, so that closing the window at once comes well before the
    // last page.
    for (int i = 0; i < 3000; ++i)
        many.appendRow({i, "Empresa", "A", 1});
    // Registering under the same name replaces the fixture's companies. This fully prepared report
    // gives the page count that the interrupted one must stay below.
    f.rep.registerDataSet("dsEmpresa", &many);
    f.rep.prepare(); // a fresh report is prepared by the preview itself
    Report fresh;
    fresh.loadFromFile(fixture("empresas.fr3"));
    fresh.registerDataSet("dsEmpresa", &many);
    fresh.registerDataSet("dsContato", &f.data.contatos);
    setPreviewHook([](PreviewWindow& w) { w.reject(); });
    fresh.showPreview();
    // An interrupted preparation must not count as finished, even though some pages may already
    // exist.
    EXPECT_FALSE(fresh.isPrepared());
    EXPECT_LT(fresh.pageCount(), f.rep.pageCount());
}

TEST(ReportOutput, RenderedPageLooksLikeAPage)
{
    Fixture f;
    f.rep.prepare();
    const QImage img = renderPageImage(f.rep.prepared(), 0, 96);
    ASSERT_FALSE(img.isNull());
    // 210 mm / 25.4 * 96 is 793.7 and 297 mm / 25.4 * 96 is 1122.5, rounded to 794 and 1123.
    EXPECT_EQ(img.width(), 794); // A4 at 96 dpi
    EXPECT_EQ(img.height(), 1123);
    // Ink near the top (title) and none in the right margin.
    int inkTop = 0, inkMargin = 0;
    // Rows 38 to 79 are the band from about 10 to 21 mm below the top edge. Each comparison adds 1
    // for a dark pixel and 0 otherwise.
    for (int y = 38; y < 80; ++y)
        for (int x = 0; x < img.width(); ++x)
            inkTop += qGray(img.pixel(x, y)) < 128;
    // The last 30 columns are about 8 mm of paper. The limit of 200 is stricter than the 128 used
    // for the title, so even light grey counts as ink here.
    for (int y = 0; y < img.height(); ++y)
        for (int x = img.width() - 30; x < img.width(); ++x)
            inkMargin += qGray(img.pixel(x, y)) < 200;
    EXPECT_GT(inkTop, 50);
    EXPECT_EQ(inkMargin, 0);
    img.save(qv::testing::outputDir("report") + "/render-page1.png");
}

TEST(ReportOutput, RichTextPrintsWithItsFormatsAndMergeFields)
{
    // A certificate-like model: template RTF with merge fields, and a second
    // rich object bound to a field that holds RTF.
    MemoryDataSet alunos({"NOME", "CURSO", "MODELO"});
    alunos.appendRow({"Maria Souza", "NR-35 Trabalho em Altura",
        QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\qc Carga hor\\'e1ria: {\\b 8 horas}\\par}")});
    alunos.appendRow({"João Lima", "NR-10", QByteArray("{\\rtf1 Carga hor\\u225?ria: 40 horas}")});
    // The merge fields sit inside bold, coloured and italic groups, so the replacement has to work
    // within formatted text and not only in plain runs.
    const QByteArray model
        = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
          "\\pard\\qc\\fs32{\\b CERTIFICADO}\\par\\pard\\fs22 Certificamos que {\\b\\cf1 [<NOME>]} concluiu o curso "
          "{\\i [<CURSO>]} com aproveitamento.\\par}";
    // The RTF goes into an XML attribute, so it is escaped first: "[<NOME>]" becomes
    // "[&lt;NOME&gt;]", and without that the angle brackets would break the XML. Rich1 carries its
    // own text, while Rich2 takes its text from the MODELO field of the current row.
    QString xml = QStringLiteral(
        "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxMasterData Name=\"MasterData1\" Top=\"20\" Height=\"80\" DataSetName=\"dsAluno\" StartNewPage=\"True\">"
        "<TfrxRichView Name=\"Rich1\" Left=\"0\" Top=\"0\" Width=\"600\" Height=\"50\" StretchMode=\"smActualHeight\" "
        "RichText=\"%1\"/>"
        "<TfrxRichView Name=\"Rich2\" Left=\"0\" Top=\"55\" Width=\"600\" Height=\"20\" DataSetName=\"dsAluno\" "
        "DataField=\"MODELO\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>")
                      .arg(QString::fromLatin1(model).toHtmlEscaped());
    Report rep;
    rep.loadFromData(xml.toUtf8());
    rep.registerDataSet("dsAluno", &alunos);
    QTemporaryDir dir;
    const QString path = dir.filePath("rich.pdf");
    rep.exportPdf(path);
    // Collapsing white space joins wrapped lines, so a sentence is found wherever the layout broke
    // it.
    const QString text = pdfText(path).simplified();
    EXPECT_TRUE(text.contains("CERTIFICADO")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("Certificamos que Maria Souza concluiu o curso NR-35 Trabalho em Altura com aproveitamento."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("João Lima concluiu o curso NR-10")) << text.toStdString();
    EXPECT_TRUE(text.contains("Carga horária: 8 horas")) << text.toStdString();
    EXPECT_TRUE(text.contains("Carga horária: 40 horas")) << text.toStdString();
    // No merge field may be left unreplaced in the printed text.
    EXPECT_FALSE(text.contains("[<")) << text.toStdString();
    EXPECT_FALSE(text.contains("rtf1")) << text.toStdString(); // no raw RTF printed
    const QString png = pdfPageToPng(path, 1, "rich-page1");
    EXPECT_TRUE(QFile::exists(png));

    // A merge field the band's data lacks is an error that names it.
    MemoryDataSet outro({"X"});
    outro.appendRow({1});
    Report bad;
    // Changes xml in place, and both the band and Rich2 now point at dsOutro. That set has only
    // the field X, so NOME and MODELO are both absent and the error may name either one.
    bad.loadFromData(xml.replace("dsAluno", "dsOutro").toUtf8());
    bad.registerDataSet("dsOutro", &outro);
    try {
        bad.exportPdf(dir.filePath("bad.pdf"));
        // Reached only when the export raised no error.
        ADD_FAILURE() << "accepted";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("NOME") || e.message().contains("MODELO")) << e.message().toStdString();
    }
}

TEST(ReportOutput, PreviewProposesTheCallersPdfName)
{
    Seams seams;
    struct Case {
        QString given;
        QString proposed;
    };
    Fixture f;
    // With no name given, the proposal falls back to the name of the template.
    const QString byTemplate = f.rep.reportTemplate().name + ".pdf";
    // An ending already there is kept whatever its case, so "Certificado.PDF" does not get a
    // second one. Slashes turn into underscores, so "../../etc/laudo" stays a single file name.
    const Case cases[] = {
        {QString(), byTemplate}, {QString::fromUtf8("ASO_Maria Souza"), QString::fromUtf8("ASO_Maria Souza.pdf")},
        {"Certificado.PDF", "Certificado.PDF"}, {"../../etc/laudo", ".._.._etc_laudo.pdf"}, // a name, never a folder
    };
    for (const Case& c : cases) {
        f.rep.setPdfFileName(c.given);
        QString proposed, sheet;
        // Installed again in each round because it captures strings that live only for that round.
        setPreviewHook([&](PreviewWindow& w) {
            proposed = w.proposedPdfName();
            sheet = w.proposedName(".xlsx");
            w.reject();
        });
        f.rep.showPreview();
        EXPECT_EQ(proposed, c.proposed) << c.given.toStdString();
        // The other formats swap the ending instead of adding one: "Certificado.PDF" is expected
        // as "Certificado.xlsx". The replacement works on a copy, since the case is const.
        EXPECT_EQ(sheet,
            QString(c.proposed)
                .replace(QRegularExpression("\\.pdf$", QRegularExpression::CaseInsensitiveOption), ".xlsx"));
    }
}

TEST(ReportOutput, PreviewFindsATextAndShowsItsPage)
{
    Seams seams;
    Fixture f;
    std::vector<int> found;
    setPreviewHook([&](PreviewWindow& w) {
        // A search among unfinished pages could miss the annex, so the hook waits for the complete
        // call.
        if (w.preparing())
            return;
        found.push_back(w.findText("anexo para operador")); // page 2, case ignored
        found.push_back(w.currentPage());
        // The search goes on from the previous hit, so the same words, found once already, now
        // give -1.
        found.push_back(w.findText("Anexo para Operador")); // nothing after it
        found.push_back(w.findText("alfa indústria", true)); // from the start
        found.push_back(w.findText("não existe em página alguma", true));
        found.push_back(w.currentPage());
        w.accept();
    });
    f.rep.showPreview();
    // Results are page indexes from 0, with -1 for no match. The last 0 shows that a failed search
    // leaves the current page alone. Comparing the whole list also proves the searches ran exactly
    // once.
    EXPECT_EQ(found, (std::vector<int>{1, 1, -1, 0, -1, 0}));
}

// Two runs of a report appended print as one document: each run keeps its own
// page numbers and total, its variables' texts and its styles.
TEST(ReportOutput, AppendedRunsKeepTheirPagesNumbersAndStyles)
{
    Fixture f;
    f.rep.prepare();
    const int porRun = f.rep.pageCount();
    ASSERT_GE(porRun, 2);
    PreparedReport todos;
    // The return value is the index of the first page added: 0 for an empty target, then porRun
    // for the second run.
    EXPECT_EQ(appendPrepared(todos, f.rep.prepared()), 0);
    f.rep.setVariable("Usuario", Report::quoted("Revisora"));
    f.rep.prepare();
    EXPECT_EQ(appendPrepared(todos, f.rep.prepared()), porRun);
    ASSERT_EQ(todos.pageCount(), 2 * porRun);
    EXPECT_TRUE(todos.complete);
    for (int p = 0; p < todos.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QString texto = todos.pageText(p);
        // The annex page ends each run and carries no number.
        const QString usuario = p >= porRun ? QStringLiteral("Revisora") : QStringLiteral("Operador");
        // With two pages per run, p = 1 and p = 3 are the annexes.
        if (p % porRun == porRun - 1) {
            EXPECT_EQ(texto.trimmed(), QStringLiteral("Anexo para ") + usuario);
        } else {
            // Numbers count within the run: with two pages per run, p = 2 must read "Página 1 de
            // 2", not "Página 3 de 4".
            EXPECT_TRUE(texto.contains(QStringLiteral("Página %1 de %2").arg(p % porRun + 1).arg(porRun)))
                << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("Emitido por ") + usuario)) << texto.toStdString();
        }
        // Every index an item holds points at the same thing it did in its run.
        const PreparedReport& run = f.rep.prepared();
        const PreparedPage& page = todos.pages[size_t(p)];
        // The report was prepared again and holds only the second run, so only pages from porRun
        // on have an original to compare with.
        if (p >= porRun) {
            const PreparedPage& own = run.pages[size_t(p - porRun)];
            ASSERT_EQ(page.items.size(), own.items.size());
            for (size_t i = 0; i < page.items.size(); ++i) {
                const PreparedItem& a = page.items[i];
                const PreparedItem& b = own.items[i];
                if (a.kind == PreparedItem::Text && a.style >= 0) {
                    EXPECT_EQ(todos.textStyles[size_t(a.style)].font, run.textStyles[size_t(b.style)].font);
                    EXPECT_EQ(todos.textStyles[size_t(a.style)].color, run.textStyles[size_t(b.style)].color);
                }
                if (a.kind == PreparedItem::Box && a.style >= 0) {
                    EXPECT_EQ(todos.boxStyles[size_t(a.style)].sides, run.boxStyles[size_t(b.style)].sides);
                }
                if (a.kind == PreparedItem::Image && a.ref >= 0) {
                    EXPECT_EQ(todos.images[size_t(a.ref)], run.images[size_t(b.ref)]);
                }
            }
        }
    }
    // One PDF of both runs, every page there.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    writePreparedPdf(todos, &buffer, PdfOptions(), QStringLiteral("Empresas"));
    buffer.close();
    QTemporaryDir dir;
    QFile out(dir.filePath("todos.pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    // Closing flushes the file, so that the separate pdfinfo process reads all of it.
    out.close();
    QProcess info;
    info.start("pdfinfo", {out.fileName()});
    info.waitForFinished(30000);
    const QString saida = QString::fromUtf8(info.readAllStandardOutput());
    // With two pages per run this looks for "Pages:" followed by 4; the \s+ takes up the padding
    // pdfinfo puts after each label.
    EXPECT_TRUE(saida.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(2 * porRun))))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains(QRegularExpression(QStringLiteral("Title:\\s+Empresas\\n")))) << saida.toStdString();
}
