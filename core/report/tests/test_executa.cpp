// The report data module: the output modes, the report datasets and the
// shipped "Empresas com Restrição Financeira" report.
#include "core_report_testing.h"

#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/restricaofinanceira.h"
#include "core/report/vinculos.h"
#include "core/util/mensagens.h"
#include "platform/report/designerwindow.h"
#include "platform/report/error.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/sys/error.h"
#include "platform/testing/testing.h"
#include "resources/relatorios/relatorios.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::core::testing;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// The "-" sends the text to standard output, and simplified() folds the column padding of -layout
// into single spaces, so tests can look for plain phrases. If the tool cannot run, the result is
// empty and those checks fail.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The tool reads a file by name, so the bytes go through a temporary one, which is deleted when f
// goes out of scope, after the text has been read.
QString pdfText(const QByteArray& pdf)
{
    QTemporaryFile f(QDir::tempPath() + "/qvcore-XXXXXX.pdf");
    f.open();
    f.write(pdf);
    // Without the flush the other process could read a file still missing its buffered end.
    f.flush();
    return pdfText(f.fileName());
}

// The hooks are global and hold lambdas that refer to locals of a test. Clearing them in a
// destructor covers a failed ASSERT too, which returns from the test early.
struct Seams {
    ~Seams()
    {
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        qv::report::setPreviewHook(nullptr);
    }
};

// A report module loaded with a one-line template that uses a variable and both page counters. The
// apostrophe in the user name makes the result depend on quoted() escaping it.
struct Job {
    TdmArqRelatorioFast dm;
    Job()
    {
        dm.frxReport->loadFromData(minimalTemplate("Olá [Usuario], página [Page#] de [TotalPages#]"), "Teste.fr3");
        dm.frxReport->setVariable("Usuario", qv::report::Report::quoted("D'Ávila"));
    }
};

} // namespace

TEST(ExecutaRelatorio, PdfToAFileAndIntoAStream)
{
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath("a.pdf");
    {
        // A file already stands at the target, so the export must replace it without asking; the
        // text check below fails if the old content survives.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("velho");
    }
    Job job;
    EXPECT_TRUE(job.dm.ExecutaRelatorio("P", target));
    // The full path given to ExecutaRelatorio is split into file name and folder on the export
    // object.
    EXPECT_EQ(job.dm.frxPDFExport1.FileName, "a.pdf");
    EXPECT_EQ(QDir::cleanPath(job.dm.frxPDFExport1.DefaultPath), QDir::cleanPath(dir.path()));
    EXPECT_FALSE(job.dm.frxPDFExport1.ShowDialog);
    EXPECT_FALSE(job.dm.frxPDFExport1.OverwritePrompt);
    EXPECT_TRUE(pdfText(target).contains("Olá D'Ávila, página 1 de 1")) << pdfText(target).toStdString();

    // The "S" mode gets no file name, only the stream, and must leave it open.
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    EXPECT_TRUE(job.dm.ExecutaRelatorio("S", QString(), QString(), &stream));
    EXPECT_TRUE(stream.isOpen()); // the caller's
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(pdfText(bytes).contains("Olá D'Ávila"));
    // The export must not keep a pointer to a buffer that belongs to the caller and may be gone by
    // the next run.
    EXPECT_EQ(job.dm.frxPDFExport1.Stream, nullptr);
}

TEST(ExecutaRelatorio, PrintPreviewAndUnknownLetters)
{
    Seams seams;
    QTemporaryDir dir;
    QString target;
    // Turns the printer into a PDF writer, so nothing reaches a real one. The target is captured
    // by reference: assigning it before each run decides where that run prints.
    qv::report::setPrinterSetupHook([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(target);
    });
    int dialogs = 0;
    // Returning true stands for the user accepting the dialog; the counter shows which letters
    // open it.
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++dialogs;
        return true;
    });
    Job job;
    target = QDir(dir.path()).filePath("c.pdf");
    EXPECT_TRUE(job.dm.ExecutaRelatorio("C"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(pdfText(target).contains("Olá D'Ávila"));
    target = QDir(dir.path()).filePath("d.pdf");
    // "D" prints without a dialog: the count stays at the 1 left by "C".
    EXPECT_TRUE(job.dm.ExecutaRelatorio("D", QString(), "1"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFile::exists(target));

    int previews = 0;
    // Accepting the window from the hook closes the preview, so the test does not wait for a user.
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        ++previews;
        w.accept();
    });
    EXPECT_TRUE(job.dm.ExecutaRelatorio("V", QString(), "1"));
    EXPECT_EQ(previews, 1);

    // The letter must match exactly, case included. Anything else returns false and writes no
    // file.
    for (const char* letter : {"x", "p", "v", "", "PDF"}) {
        EXPECT_FALSE(job.dm.ExecutaRelatorio(letter, QDir(dir.path()).filePath("n.pdf"))) << letter;
    }
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("n.pdf")));

    // Engine errors reach the caller.
    job.dm.frxReport->loadFromData(minimalTemplate("[dsNaoExiste.\"X\"]"));
    // The template refers to a dataset nobody registered, which must surface as an exception and
    // not as a false result.
    EXPECT_THROW(job.dm.ExecutaRelatorio("P", QDir(dir.path()).filePath("e.pdf")), qv::report::ReportError);
}

// A registration put off until the table is read (the catalog's, at start-up)
// takes the place its call had among the others, and one that fails leaves
// the rest waiting for the next look.
TEST(RelatorioDataSets, PutOffRegistrationsTakeTheirPlaceInTheOrderAsked)
{
    // A and D are registered at once, B with C and E are put off, so the finished table shows
    // whether the late ones were slotted in between or just appended.
    RegistraDataSetRelatorio("dsAdiadoA", "modA", "cdsA");
    AdiaRegistroRelatorio([] {
        RegistraDataSetRelatorio("dsAdiadoB", "modB", "cdsB");
        RegistraDataSetRelatorio("dsAdiadoC", "modB", "cdsC", true);
    });
    RegistraDataSetRelatorio("dsAdiadoD", "modA", "cdsD");
    AdiaRegistroRelatorio([] { RegistraDataSetRelatorio("dsAdiadoE", "modE", "cdsE"); });

    // This lookup is what runs the waiting registrations. The capitals also show that names are
    // found whatever their case.
    ASSERT_NE(DataSetRelatorio("DSADIADOC"), nullptr);
    EXPECT_EQ(DataSetRelatorio("DSADIADOC")->Modulo, "modB");
    EXPECT_TRUE(DataSetRelatorio("dsAdiadoC")->DataSource);
    // The table is shared by the whole process, so only the names with this test's prefix are
    // compared.
    QStringList ordem;
    for (const TRelatorioDataSet& e : DataSetsRelatorio())
        if (e.UserName.startsWith("dsAdiado"))
            ordem << e.UserName;
    EXPECT_EQ(ordem, QStringList({"dsAdiadoA", "dsAdiadoB", "dsAdiadoC", "dsAdiadoD", "dsAdiadoE"}));
    // Every name still finds its own entry after the move.
    for (const QString& n : ordem)
        EXPECT_EQ(DataSetRelatorio(n)->UserName, n);

    // The first of these clashes with the module already held by dsAdiadoA and throws; the second
    // is still queued at that point.
    AdiaRegistroRelatorio([] { RegistraDataSetRelatorio("dsAdiadoA", "modOutro", "cdsA"); });
    AdiaRegistroRelatorio([] { RegistraDataSetRelatorio("dsAdiadoF", "modF", "cdsF"); });
    EXPECT_THROW(ConcluiRegistrosRelatorio(), qv::sys::Error);
    EXPECT_EQ(DataSetRelatorio("dsAdiadoA")->Modulo, "modA");
    // Looking the name up runs the rest of the queue, so dsAdiadoF arrives although the call
    // before it failed; dsAdiadoA keeps its old target.
    ASSERT_NE(DataSetRelatorio("dsAdiadoF"), nullptr);
    EXPECT_EQ(DataSetRelatorio("dsAdiadoF")->Modulo, "modF");
}

TEST(RelatorioDataSets, UserNamesAreBoundAsModulesComeAndGo)
{
    // The core's report datasets (the module's own among them) and a form's, as
    // their subsystems register them at start-up.
    qv::core::RegistraSubsistema();
    RegistraDataSetRelatorio("dsGuia", "frmDlgRelGuia", "cdsExameComplementarImp");
    // Registering a name again: the same target is accepted, another is refused.
    EXPECT_NO_THROW(RegistraDataSetRelatorio("DSGUIA", "frmDlgRelGuia", "cdsExameComplementarImp"));
    EXPECT_THROW(RegistraDataSetRelatorio("dsGuia", "frmOutro", "cdsExameComplementarImp"), qv::sys::Error);

    TdmArqRelatorioFast dm;
    // Its own datasets, in memory or on their providers.
    EXPECT_NE(dm.RelatorioDataSet("dsTotalExameProtocolo"), nullptr);
    EXPECT_NE(dm.RelatorioDataSet("dsExameAlterado"), nullptr);
    EXPECT_EQ(dm.cdsExamAlterado->ProviderName(), "dspRelExameAlterado");
    EXPECT_EQ(dm.cdsCertVencido->ProviderName(), "dspRelCertVencido");
    EXPECT_EQ(dm.cdsRelExaRealizado->Params().Count(), 10);
    // Another module's only while it is there.
    EXPECT_EQ(dm.RelatorioDataSet("dsGuia"), nullptr);
    auto form = std::make_unique<QObject>();
    auto* guia = new TClientDataSet(form.get());
    // The object name ties the set to its registration: it has to equal the dataset name given for
    // dsGuia, inside a module registered as frmDlgRelGuia.
    guia->setObjectName("cdsExameComplementarImp");
    RegistraModuloRelatorio("frmDlgRelGuia", form.get());
    EXPECT_NE(dm.RelatorioDataSet("dsGuia"), nullptr);
    // The module is destroyed without RemoveModuloRelatorio, so its destruction alone must end the
    // binding; a kept pointer would dangle.
    form.reset();
    EXPECT_EQ(dm.RelatorioDataSet("dsGuia"), nullptr);
    EXPECT_EQ(dm.RelatorioDataSet("dsNaoExiste"), nullptr);

    // A template fills from the module's in-memory totals.
    dm.cdsTotalExameProtocolo->AppendRecord({20, "Audiometria", 3});
    dm.cdsTotalExameProtocolo->AppendRecord({10, "Acuidade visual", 5});
    dm.frxReport->loadFromData(
        "<TfrxReport><TfrxReportPage Name='P'><TfrxMasterData Name='M' Height='20' DataSetName='dsTotalExameProtocolo'>"
        "<TfrxMemoView Name='A' Width='400' Height='18' Text='[dsTotalExameProtocolo.&#34;EXANOME&#34;]: "
        "[dsTotalExameProtocolo.&#34;TOTAL&#34;]'/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>");
    // Preparing lays out the pages in memory, and pageText reads them back without an export or a
    // printer.
    dm.frxReport->prepare();
    const QString text = dm.frxReport->prepared().pageText(0);
    EXPECT_LT(text.indexOf("Acuidade visual: 5"), text.indexOf("Audiometria: 3")) << text.toStdString(); // by EXACODIGO
}

TEST(RelatorioDesigner, OffersTheCatalogFieldsAndTheVariablesAndTellsWhetherSaved)
{
    RegistraDataSetRelatorio("dsTotalExameProtocolo", "TdmArqRelatorioFast", "cdsTotalExameProtocolo");
    RegistraDataSetRelatorio("dsTerceiro", "dmArqConsulta", "cdsTerceiro"); // described by the catalog
    TdmArqRelatorioFast dm;
    QHash<QString, QStringList> campos;
    // Runs parallel to campos: the type at an index belongs to the field name at the same index.
    QHash<QString, QVector<qv::report::DesignerFieldType>> tipos;
    for (const qv::report::DesignerDataSet& ds : dm.DataSetsDesigner()) {
        campos.insert(ds.userName, ds.fields);
        tipos.insert(ds.userName, ds.types);
    }
    // With their types, for the designer's sample rows: the catalog's, and the
    // in-memory dataset's own field definitions.
    for (const char* ds : {"dsTerceiro", "dsTotalExameProtocolo"}) {
        SCOPED_TRACE(ds);
        // The sizes are asserted first because an index found in one list is used in the other
        // below.
        ASSERT_EQ(tipos.value(ds).size(), campos.value(ds).size());
        // The std::string makes this a comparison of text; two const char pointers would compare
        // addresses.
        const int codigo = int(campos.value(ds).indexOf(ds == std::string("dsTerceiro") ? "TERCODIGO" : "EXACODIGO"));
        // indexOf gives -1 for a missing field, which must stop the test before it is used as an
        // index.
        ASSERT_GE(codigo, 0);
        EXPECT_EQ(tipos.value(ds)[codigo].type, qv::data::FieldType::Integer);
    }
    EXPECT_TRUE(campos.value("dsTerceiro").contains("TERCODIGO")) << campos.value("dsTerceiro").join(',').toStdString();
    // The module's own in-memory dataset, which no catalog entry describes.
    EXPECT_EQ(campos.value("dsTotalExameProtocolo"), QStringList({"EXACODIGO", "EXANOME", "TOTAL"}));

    QTemporaryDir dir;
    const QString caminho = dir.filePath("RestricaoFinanceira.fr3");
    // The shipped template is copied to a file, since the designer saves back to the file the
    // report was loaded from.
    for (const qv::resources::ModeloRelatorio& m : qv::resources::modelosRelatorio())
        if (m.nome == "RestricaoFinanceira.fr3") {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(m.conteudo);
        }
    dm.frxReport->loadFromFile(caminho);
    // Set at run time and absent from this test's other steps, so finding it in the designer shows
    // that variables of the report object are passed on.
    dm.frxReport->setVariable("Periodo", QStringLiteral("'marco'"));
    QStringList variaveis, conjuntos;
    bool salvar = true;
    const auto anterior = qv::report::setDesignerShownHook([&](qv::report::ReportDesigner* d) {
        // The hook runs when the designer is shown. The zero timer puts the work off until its
        // event loop runs, where Close() can end the modal call; d is also the timer's context, so
        // a destroyed designer cancels it.
        QTimer::singleShot(0, d, [&, d] {
            for (const auto& v : d->variables())
                variaveis << v.first;
            for (const auto& ds : d->dataSets())
                conjuntos << ds.userName;
            // Captured by reference, so the same hook saves in the first session and only closes
            // in the second.
            if (salvar) {
                // With nothing selected the attribute applies to the page, as the left margin read
                // back below shows.
                d->select({});
                d->setSelectedAttribute("LeftMargin", "15");
                d->save();
            }
            d->Close();
        });
    });
    // Modal on the file frxReport was loaded from: true only when saved.
    EXPECT_TRUE(dm.frxDesigner1.DesignReport());
    EXPECT_TRUE(variaveis.contains("Usuario"));
    EXPECT_TRUE(variaveis.contains("Periodo"));
    EXPECT_TRUE(conjuntos.contains("dsTerceiro"));
    // Read again from disk, so the margin of 15 proves that the file was written and not just the
    // template in memory.
    dm.frxReport->loadFromFile(caminho);
    EXPECT_DOUBLE_EQ(dm.frxReport->reportTemplate().pages[0].leftMargin, 15);
    salvar = false;
    // This session closes without saving, so the result must be false.
    EXPECT_FALSE(dm.frxDesigner1.DesignReport(caminho));
    // The hook refers to locals of this test and must not outlive them.
    qv::report::setDesignerShownHook(anterior);
}

TEST(RelatorioDataSets, SecondReportShowsTheNucleoLogoAndTitle)
{
    qv::core::RegistraSubsistema();
    auto cadastro = std::make_unique<QObject>();
    auto* nucleo = new TClientDataSet(cadastro.get());
    nucleo->setObjectName("cdsConsNucleo");
    nucleo->FieldDefs().Add(qv::data::fieldDef("NUCCODIGO", FieldType::Integer));
    nucleo->FieldDefs().Add(qv::data::fieldDef("NUCLOGO", FieldType::Blob));
    // Creates the set in memory from the two definitions above, which therefore come first;
    // AppendRecord then needs no provider.
    nucleo->CreateDataSet();
    // The unusual size of 120 by 40 serves as a mark: finding it in the prepared images shows that
    // the logo came from this record.
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    nucleo->AppendRecord({1, png});
    RegistraModuloRelatorio("dmArqCadastroGeral", cadastro.get());
    TdmArqRelatorioFast dm;
    // No template is loaded here, so frxReportPrint has to bring its own.
    dm.frxReportPrint->prepare();
    const auto& prepared = dm.frxReportPrint->prepared();
    EXPECT_TRUE(prepared.pageText(0).contains("AVALIAÇÃO MÉDICA"));
    // An assertion, because the next check reads the first image.
    ASSERT_EQ(prepared.images.size(), 1u);
    EXPECT_EQ(prepared.images[0].size(), QSize(120, 40));
    RemoveModuloRelatorio(cadastro.get());
}

TEST(EmpresasRestricaoFinanceira, ShippedTemplateInThePreview)
{
    Seams seams;
    Environment env;
    // Templates are added with a null núcleo, so the filter NUCCODIGO=1 finds none and the load
    // goes through the fallback to the first row returned.
    for (const auto& m : qv::resources::modelosRelatorio())
        env.reports.addTemplate(1, QVariant(), m.nome, m.conteudo);
    env.reports.publish();
    env.reports.server.AddProvider("dspEmpBloqFaturamento",
        {qv::data::fieldDef("EMPCODIGO", FieldType::Integer),
            qv::data::fieldDef("EMPRAZAOSOCIAL", FieldType::String, 60),
            qv::data::fieldDef("TPEEMPRESA", FieldType::String, 20),
            qv::data::fieldDef("TIPOBLOQUEIO", FieldType::String, 40),
            qv::data::fieldDef("NUCCODIGO", FieldType::Integer)},
        {{101, "Metalúrgica Horizonte Ltda", "ADMINISTRADA", "Inadimplência", 1},
            {202, "Construtora Vale do Sol S/A com um nome muito comprido que passa da coluna", "AVULSA",
                "Bloqueio manual", 1},
            {303, "Outra do núcleo 2", "AVULSA", "Inadimplência", 2}});
    // Taken after publish(), which installs it; the new function answers for the billing provider
    // and leaves the others, the templates included, to the old one.
    auto previous = env.reports.server.Where;
    env.reports.server.Where
        = [previous](const QString& provider, const qv::data::TParams& params, const QJsonArray& row) {
              if (provider != QLatin1String("dspEmpBloqFaturamento"))
                  return previous(provider, params, row);
              auto& p = const_cast<qv::data::TParams&>(params);
              // Index 4 is NUCCODIGO. Asking for núcleo 1 keeps companies 101 and 202 and drops
              // 303, hence the expected total of 2.
              return row.at(4).toInt() == p.ParamByName("NUCCODIGO").AsInteger();
          };
    auto* cds = new TClientDataSet(env.dmArqConsulta.get());
    cds->setObjectName("cdsEmpBloqFaturamento");
    cds->SetProviderName("dspEmpBloqFaturamento");
    cds->SetRemoteServer(&env.reports.server);

    QString pdf = env.tempPath("restricao.pdf");
    QImage page;
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        // The hook can be called while pages are still being prepared, when there is nothing
        // complete to export yet.
        if (w.preparing())
            return;
        // Everything needed from the preview is taken here, because the routine destroys the
        // report module before it returns.
        w.exportPdfTo(pdf);
        page = w.pageImage();
        w.accept();
    });
    qv::ScopedMessageRecorder messages;
    RelatorioEmpresasRestricaoFinanceira(1, "D'Ávila");
    EXPECT_EQ(messages.count(), 0);
    // The routine must clear the global after deleting the module, or later code would see a
    // dangling pointer.
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
    const QString text = pdfText(pdf);
    for (const char* part : {"Empresas com Restrição Financeira", "Emitido por D'Ávila", "Código", "Tipo de bloqueio",
             "101", "Metalúrgica Horizonte Ltda", "ADMINISTRADA", "Inadimplência", "202", "Bloqueio manual",
             "Total de empresas: 2", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Outra do núcleo 2"));
    ASSERT_FALSE(page.isNull());
    page.save(qv::testing::outputDir("report") + "/restricao-financeira.png");
    // The images are output for a person to look at; the result is not checked, so a machine
    // without pdftoppm still passes.
    QProcess::execute("pdftoppm",
        {"-png", "-r", "80", "-singlefile", pdf, qv::testing::outputDir("report") + "/restricao-financeira-pdf"});

    // No blocked company: the message and no report.
    int previews = 0;
    // Replaces the earlier hook. Accepting keeps an unexpected preview from blocking the run, so
    // it shows up as a wrong count instead.
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        ++previews;
        w.accept();
    });
    // None of the three rows has núcleo 7, so the dataset opens empty.
    RelatorioEmpresasRestricaoFinanceira(7, "D'Ávila");
    EXPECT_EQ(previews, 0);
    // The recorder has been active since before the first run, which added nothing, so exactly one
    // message is expected.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, "Não existem empresas com restrições financeiras !");
}
