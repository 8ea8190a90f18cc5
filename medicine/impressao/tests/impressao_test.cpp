// The ASO and clinical-record printing against the stand-in with its demo
// employees (João with physical, chemical and accident agents; the builder's
// employee with only the absence-of-risk factor; the bakery's with none; the hospital's employee, whose partner clinic
// prints its own logo), each print written to a PDF and read back with pdftotext.
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/io/zip.h"
#include "platform/report/error.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>

#include <functional>
#include <memory>

using qv::data::TClientDataSet;

namespace {

// The moment of the tests is this day at ten o'clock. A time in the company counted "to today"
// ends here.
const QDate kDia(2026, 12, 16);

// Gives the text of each page. pdftotext ends a page with a form feed, so the text is split there
// before simplified() would turn that character into a space.
QStringList paginasPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    for (QString& t : paginas)
        t = t.simplified();
    // The form feed after the last page leaves an empty piece at the end. Empty pages at the end
    // go with it, while one between two others stays and keeps the later indexes right.
    while (!paginas.isEmpty() && paginas.last().isEmpty())
        paginas.removeLast();
    return paginas;
}

// The value a routine handed to the template as text (quotes removed); "<não>"
// when it did not set the variable.
QString valor(const QString& nome)
{
    // Reads the module the global points to, so that module must still exist after the print. This
    // is why the fixture keeps it in job.
    qv::report::Report* r = dmArqRelatorioFast->frxReport;
    if (!r->variableNames().contains(nome))
        return QStringLiteral("<não>");
    QString e = r->variable(nome);
    // A text is kept as a quoted literal with its inner quotes doubled: 'D''Água' comes back as
    // D'Água and '' as an empty text. Anything without both quotes is returned as it is.
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        e = e.mid(1, e.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return e;
}

// Clears the three hooks when saida() ends, also on its early return or when a print throws. The
// hooks hold the address of the fixture, and one left installed would be called by a later print.
struct Seams {
    ~Seams()
    {
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        qv::report::setPreviewHook(nullptr);
    }
};

class Impressao : public medicinetest::Clinico {
protected:
    Impressao() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        // Ana Beatriz Souza coordinates the metalworks' PCMSO.
        sql("UPDATE PROFISSIONAL SET PROCOORDENADOR = 1 WHERE PROCODIGO = 901");
        // The name stored in the exam itself is the one printed. A later test blanks it to make
        // the print ask the server instead.
        sql("UPDATE FUNEXAMECLINICO SET FEAMEDICOCOORDENADOR = 'Dr. Paulo Mendes' WHERE FEACODIGO = 2");
    }
    void TearDown() override
    {
        // The module is freed and the global emptied while the datasets of the base still exist,
        // so nothing is left pointing to a freed module.
        job.reset();
        dmArqRelatorioFast = nullptr;
        medicinetest::Clinico::TearDown();
    }
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }

    // The employee on the screen with one of his clinical exams current.
    void abre(int funcionario, int exame)
    {
        // Closed and opened again so that rows changed with sql() just before are fetched. Tests
        // that update the tables therefore call this before they print.
        TClientDataSet* f = clinico->cdsFuncionario;
        f->Close();
        f->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(funcionario);
        f->Params().ParamByName(QStringLiteral("FEADATA")).SetValue(QDateTime(kDia, QTime()));
        f->Open();
        // A failed ASSERT leaves only this helper, not the test that called it; the exam's code is
        // added to the message to tell which one was not found.
        ASSERT_TRUE(clinico->cdsExaClinico->Locate(QStringLiteral("FEACODIGO"), exame)) << exame;
    }
    // A clinical exam of the employee on the date, made by Ana Paula Ribeiro.
    void exame(int codigo, int funcionario, const char* data, int resultado = 2)
    {
        // One date serves as the exam's date and as the date it was made. The fixed 2 after the
        // employee is the provider, and the later one the exam's type. The result is 2 (apt)
        // unless the caller gives another.
        sql("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, FEADATAREALIZADO, FEATIPOEXAME, "
            "FEARESULTADO) VALUES (?, ?, 2, ?, ?, 2, ?)",
            {codigo, funcionario, QString::fromLatin1(data), QString::fromLatin1(data), resultado});
    }
    // The report module of one print job, as the callers create it.
    void novoJob()
    {
        // The new module is built before the assignment destroys the previous one. The global is
        // set last, so it ends up on the module that remains.
        job = std::make_unique<TdmArqRelatorioFast>();
        dmArqRelatorioFast = job.get();
    }
    // Runs the print in mode `modo` and reads back what came out: the PDF file
    // of "P", the printer's file of "C" and "D" (its page list applied), the
    // prepared report of "V" written as a PDF while the preview is open.
    QStringList saida(const QString& modo, const std::function<void(const QString& modo, const QString& pdf)>& imprime)
    {
        // Declared before the hooks are set, so each way out of this method removes them.
        Seams seams;
        // A new file for each print. saidas also numbers the copy kept below, and one test finds
        // its first print again as saida-1.pdf.
        const QString pdf = temp.filePath(QStringLiteral("saida-%1.pdf").arg(++saidas));
        qv::report::setPrinterSetupHook([pdf](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        qv::report::setPrintDialogHook([this](QPrinter&, QWidget*) {
            ++dialogos;
            return true;
        });
        // The window is told of its first page while the rest is prepared, and
        // again once all is: then its report is written and the window closed.
        qv::report::setPreviewHook([this, pdf](qv::report::PreviewWindow& w) {
            if (!dmArqRelatorioFast->frxReport->isPrepared())
                return;
            ++previas;
            // Runs while the window is still open, before the export and before accept() closes
            // it, so a test can take a picture of the preview.
            if (aoVisualizar)
                aoVisualizar(w);
            dmArqRelatorioFast->frxReport->exportPdf(pdf);
            w.accept();
        });
        imprime(modo, pdf);
        // Returned as a page of text so that the caller's comparison fails showing this word.
        if (!QFile::exists(pdf))
            return {QStringLiteral("<sem PDF>")};
        // Kept to be looked at: build/test-output/medicine/impressao/<test>-<n>.pdf.
        const QString pasta = qv::testing::outputDir(QStringLiteral("medicine/impressao"));
        const QString copia
            = QStringLiteral("%1/%2-%3.pdf")
                  .arg(pasta, QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .arg(saidas);
        // QFile::copy doesn't write over an existing file, so the copy of an earlier run is
        // removed first.
        QFile::remove(copia);
        QFile::copy(pdf, copia);
        return paginasPdf(pdf);
    }
    QStringList aso(bool bASO, bool bFicha, bool bMarcas, bool bTempo, bool bPrepara, bool bData, const QString& modo,
        const QString& paginas = QString())
    {
        // A job already there is used again, so several prints of one test can share a module.
        // Tests that need a new one call novoJob() first.
        if (!dmArqRelatorioFast)
            novoJob();
        return saida(modo, [&](const QString& m, const QString& pdf) {
            // The file name is passed for "P" only. In the other modes the hooks of saida() lead
            // the output to the same file.
            ImprimirASO(
                bASO, bFicha, bMarcas, bTempo, bPrepara, bData, m, m == QLatin1String("P") ? pdf : QString(), paginas);
        });
    }

    // The pre-printed form to the printer (a PDF here), in a job of its own.
    QStringList grafica(int tipo, bool datas, const QDate& dia)
    {
        // A new module for each form, so a variable that this print doesn't set reads "<não>" and
        // not the value of the form before.
        novoJob();
        return saida(QStringLiteral("D"), [&](const QString& modo, const QString&) {
            ImprimirASOGrafica(tipo, datas, QDateTime(dia, QTime()), modo);
        });
    }

    // Owns the module that dmArqRelatorioFast points to, from novoJob() until the next one or
    // TearDown().
    std::unique_ptr<TdmArqRelatorioFast> job;
    // Empty unless a test sets it. What the function captures must live as long as it can be
    // called.
    std::function<void(qv::report::PreviewWindow&)> aoVisualizar;
    int saidas = 0, dialogos = 0, previas = 0;
};

// The first words of each page, to tell the copies and the record apart.
QStringList cabecalhos(const QStringList& paginas)
{
    QStringList out;
    for (const QString& p : paginas) {
        // The record is looked for first, then the copy's number as the single character before "ª
        // VIA": "1ª VIA - EMPRESA" gives "1ª via". A page with neither gives "?", so an unexpected
        // page shows in the comparison and isn't skipped.
        if (p.contains(QStringLiteral("FICHA CLÍNICA OCUPACIONAL")))
            out << QStringLiteral("Ficha");
        else if (const int i = int(p.indexOf(QStringLiteral("ª VIA"))); i > 0)
            out << p.mid(i - 1, 1) + QStringLiteral("ª via");
        else
            out << QStringLiteral("?");
    }
    return out;
}

} // namespace

TEST_F(Impressao, TheCallersArgumentSetsPrintTheirCopiesAndPages)
{
    // The copies expected when no page list is given.
    const QStringList tres{"1ª via", "2ª via", "3ª via"};
    // One row for each way the program calls ImprimirASO: its six flags, the mode, the page list
    // and the pages that must come out. The list chooses among the copies: "1,2" drops the third
    // but still prints the record when it is asked for, and "3" prints the third alone.
    struct Caso {
        const char* chamador;
        bool aso, ficha, marcas, tempo, prepara, data;
        const char* modo;
        const char* paginas;
        QStringList saem;
    } casos[] = {
        {"Finalizar, with the record", true, true, true, false, true, true, "D", "1,2", {"1ª via", "2ª via", "Ficha"}},
        {"Finalizar, without the record", true, false, true, false, true, true, "D", "1,2", {"1ª via", "2ª via"}},
        {"Finalizar, no page list", true, true, true, false, true, true, "D", "", tres + QStringList{"Ficha"}},
        {"clinical exam, the record", false, true, true, false, true, true, "V", "", {"Ficha"}},
        {"clinical history", false, true, false, false, false, true, "V", "", {"Ficha"}},
        {"attendance, ASO", true, false, true, false, true, true, "V", "", tres},
        {"attendance, ASO + record", true, true, true, false, true, true, "V", "", tres + QStringList{"Ficha"}},
        {"release, coordinator's copy", true, false, true, false, true, true, "D", "3", {"3ª via"}},
        {"release, the record", false, true, false, false, true, true, "V", "", {"Ficha"}},
        {"ASO PDFs per period", true, false, true, false, true, true, "P", "", tres},
        {"employee register, ASO", true, false, true, true, true, true, "V", "", tres},
        {"employee register, record", false, true, false, false, true, true, "V", "", {"Ficha"}},
        {"external session", true, true, false, false, true, false, "C", "", tres + QStringList{"Ficha"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chamador);
        abre(1, 2);
        // Without bPrepara the print uses the copies as the caller left them, so they have to be
        // positioned here.
        if (!c.prepara)
            PrepararImpressaoClinico(false); // the history positions the print copies itself
        novoJob();
        // dialogos counts over the whole table, so the difference belongs to this row. Only mode
        // "C" may open the dialog.
        const int antes = dialogos;
        const QStringList paginas = aso(c.aso, c.ficha, c.marcas, c.tempo, c.prepara, c.data, c.modo, c.paginas);
        EXPECT_EQ(cabecalhos(paginas), c.saem) << paginas.join("\n----\n").toStdString();
        EXPECT_EQ(dialogos - antes, QLatin1String(c.modo) == QLatin1String("C") ? 1 : 0);
        // value(0) gives an empty text when nothing was printed, so the checks below fail with a
        // message and don't read outside the list.
        const QString primeira = paginas.value(0);
        EXPECT_TRUE(primeira.contains("João Carlos da Silva")) << primeira.toStdString();
        EXPECT_TRUE(primeira.contains("Núcleo Centro - Demonstração - ")) << primeira.toStdString();
        // The date of exam 2 only with the show-date flag; the result marks only when asked for.
        EXPECT_EQ(primeira.contains("Data do exame: 10/06/2025"), c.data) << primeira.toStdString();
        // The stored result of exam 2 is unfit, so its box is ticked when marks are asked for and
        // left open otherwise.
        EXPECT_EQ(primeira.contains("(X) Inapto"), c.marcas) << primeira.toStdString();
        // The footer names who printed it, and nothing of the routine's own values.
        for (const QString& p : paginas) {
            // The page's text has no space at its end, so the expected one is trimmed too; this
            // matters when the user's name is empty.
            EXPECT_TRUE(p.endsWith((QStringLiteral("Emitido por ") + Sessao.UsuNome).trimmed())) << p.toStdString();
            for (const char* interno : {"data no ASO", "logotipo", "ExibirData", "TipoLogo"})
                EXPECT_FALSE(p.contains(QLatin1String(interno))) << interno;
        }
        if (c.aso) {
            // The copies name the exam's complementary exams with their dates.
            EXPECT_TRUE(primeira.contains("Periódico")) << primeira.toStdString();
            // The module is still alive after the print, so its variables can be read as well as
            // the page.
            EXPECT_EQ(valor("TipoExame"), "Periódico");
        }
        // Prepared here, emptied afterwards; positioned by the caller, left alone.
        EXPECT_EQ(clinico->cdsImpFuncionario->RecordCount(), c.prepara ? 0 : 1);
    }
}

TEST_F(Impressao, RisksByGroupTheAbsenceOfRiskAndNoRisksWithAndWithoutTheCompanysFlag)
{
    // João: physical, chemical and accident agents, joined group by group.
    abre(1, 2);
    const QStringList joao = aso(true, false, true, false, true, true, "P");
    // Each group has a box variable and a text variable. The box is set either way, to "X" or to a
    // space, while the text is set only for a group with agents; hence "<não>" for the biological
    // one below.
    EXPECT_EQ(valor("RisFisico"), "X");
    EXPECT_EQ(valor("RisQuimico"), "X");
    EXPECT_EQ(valor("RisBiologico"), " ");
    EXPECT_EQ(valor("RisErgonomico"), " ");
    EXPECT_EQ(valor("RisAcidente"), "X");
    EXPECT_EQ(valor("AgenteRiscoFisico"), "Ruído contínuo ou intermitente");
    EXPECT_EQ(valor("AgenteRiscoQuimico"), "Fumos metálicos");
    EXPECT_EQ(valor("AgenteRiscoBiologico"), "<não>");
    // The agents of all the groups in one text, in the order of the groups and joined by ", ".
    EXPECT_EQ(valor("AgenteRisco"), "Ruído contínuo ou intermitente, Fumos metálicos, Queda de mesmo nível");
    EXPECT_EQ(valor("AusenciaRisco"), " ");
    EXPECT_EQ(valor("RisInexistente"), " ");
    EXPECT_TRUE(joao.value(0).contains("(X) Químico: Fumos metálicos")) << joao.value(0).toStdString();
    EXPECT_TRUE(joao.value(0).contains("( ) Biológico:")) << joao.value(0).toStdString();
    // The last group's filter stays on.
    EXPECT_TRUE(clinico->cdsRisAso->Filtered());
    // The accident group is the last one filtered, and it has one agent.
    EXPECT_EQ(clinico->cdsRisAso->RecordCount(), 1);

    // A second physical agent joins the first with ", ".
    sql("INSERT INTO GHERISCO (GHECODIGO, RISCODIGO, AGTCODIGO, RISFONTEGERADORA, RISASO) VALUES (1, 1, 2, 'Forno', "
        "1)");
    abre(1, 2);
    // Printed with the module of the first print, so the new value of the physical group must
    // replace the old one.
    aso(true, false, true, false, true, true, "P");
    EXPECT_EQ(valor("AgenteRiscoFisico"), "Ruído contínuo ou intermitente, Calor");

    // Francisco (builder): only the absence-of-risk factor, in its own mark.
    exame(50, 7, "2026-12-10T00:00:00");
    // The only factor here says that there is no risk. It must go to its own mark and description
    // and leave alone the boxes of the five groups, the general list of agents and the mark for
    // risks that don't exist.
    abre(7, 50);
    const QStringList antonio = aso(true, false, true, false, true, true, "P");
    EXPECT_EQ(valor("AusenciaRisco"), "X");
    EXPECT_EQ(valor("AusenciaRiscoDesc"), "Ausência de agente nocivo");
    for (const char* g : {"RisFisico", "RisQuimico", "RisBiologico", "RisErgonomico", "RisAcidente", "RisInexistente"})
        EXPECT_EQ(valor(g), " ") << g;
    EXPECT_EQ(valor("AgenteRisco"), "");
    EXPECT_TRUE(antonio.value(0).contains("(X) Ausência de fatores de risco: Ausência de agente nocivo"));
    // The scheduling print takes that row as an agent of its own group, which
    // is none of the five printed.
    ImprimirASOAgendamento(50, true, false, QString(), QString(), "Periódico", 2, true, temp.filePath("ag.pdf"));
    // Read from the file, since this routine uses a module of its own that is gone when it
    // returns.
    const QStringList agendado = paginasPdf(temp.filePath("ag.pdf"));
    EXPECT_TRUE(agendado.value(0).contains("() Ausência de fatores de risco:")) << agendado.value(0).toStdString();
    // Unlike ImprimirASO above, the scheduling print takes its filter off again.
    EXPECT_FALSE(clinico->cdsRisAso->Filtered());

    // Beatriz (bakery): no risk at all; the company's flag decides.
    exame(51, 8, "2026-12-10T00:00:00");
    // The same employee without risks, printed with the flag off and on. Only RisInexistente may
    // change with it: AusenciaRisco stays blank, because it needs a factor registered as absence,
    // and here there is none.
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        sql("UPDATE EMPRESA SET EMPASORISINEXISTENTE = ? WHERE EMPCODIGO = 4", {flag});
        // Opened again after the update so that the print sees the new flag.
        abre(8, 51);
        const QStringList p = aso(true, false, true, false, true, true, "P");
        EXPECT_EQ(valor("RisInexistente"), flag ? "X" : " ");
        EXPECT_EQ(valor("AusenciaRisco"), " ");
        EXPECT_EQ(valor("AgenteRisco"), "");
        EXPECT_EQ(p.value(0).contains("(X) Ausência de riscos ocupacionais específicos"), flag == 1);
    }
}

// The clinical record of an exam whose anamnesis has three lines, as the exam
// form stores them (lone CRs), and a long conduct and recommendation: every
// line printed on a line of its own, "Conduta:" below the anamnesis, the
// conclusion below the conduct, nothing over anything else.
TEST_F(Impressao, TheRecordsTextsGrowAndPushWhatFollowsDown)
{
    // The anamnesis and the conduct break their lines with a lone CR and the recommendation with
    // CR LF, so both kinds have to grow their field.
    sql("UPDATE FUNEXAMECLINICO SET FEAANAMNESE = ?, FEACONDUTA = ?, FEARECOMENDACAOASO = ? WHERE FEACODIGO = 2",
        {QStringLiteral("ABDÔMEN SEM ALTERAÇÕES;\rHERNIAÇÕES AUSENTES;\rO PACIENTE NÃO APRESENTA QUEIXAS;"),
            QStringLiteral("Apto para o Trabalho\rEncaminhar ao INSS\r"),
            QStringLiteral("USO OBRIGATÓRIO DE PROTETOR AURICULAR\r\nEVITAR TRABALHO EM ALTURA\r\nRETORNO EM 6 "
                           "MESES")});
    abre(1, 2);
    const QStringList p = aso(true, true, true, false, true, true, "P");
    // The positions are read from the prepared report, because the text of the PDF can't show
    // whether two fields overlap.
    const qv::report::PreparedReport& pr = dmArqRelatorioFast->frxReport->prepared();
    // Three copies and the record. The test stops here otherwise, since the pages are read by
    // index below.
    ASSERT_EQ(pr.pageCount(), 4);
    // The items of the record (page 4) and of the first copy, by their first words.
    auto item = [&](int pagina, const QString& inicio) {
        // Pages count from zero here, so 3 is the record and 0 the first copy. The first text that
        // starts with the words is returned.
        for (const qv::report::PreparedItem& it : pr.pages[size_t(pagina)].items)
            if (it.kind == qv::report::PreparedItem::Text && pr.itemText(it).trimmed().startsWith(inicio))
                return it;
        // ASSERT can't be used in a function that returns a value, so the failure is noted and an
        // empty item returned.
        ADD_FAILURE() << "no " << inicio.toStdString() << " on page " << pagina + 1;
        return qv::report::PreparedItem();
    };
    const auto anamnese = item(3, QStringLiteral("Anamnese:"));
    // Three lines have two breaks between them.
    EXPECT_EQ(pr.itemText(anamnese).count(QLatin1Char('\n')), 2) << pr.itemText(anamnese).toStdString();
    const auto conduta = item(3, QStringLiteral("Conduta:"));
    // The next field may start where the one above ends. The 0.01 allows for rounding in the
    // positions.
    EXPECT_GE(conduta.rect.top(), anamnese.rect.bottom() - 0.01);
    EXPECT_GE(item(3, QStringLiteral("CONCLUSÃO")).rect.top(), conduta.rect.bottom() - 0.01);
    const auto recomendacao = item(0, QStringLiteral("USO OBRIGATÓRIO"));
    // Its first line is the restriction's (none here), then the three typed.
    EXPECT_EQ(pr.itemText(recomendacao).count(QLatin1Char('\n')), 3) << pr.itemText(recomendacao).toStdString();
    // On the copy too, what follows the recommendation must move down with it.
    EXPECT_GE(item(0, QStringLiteral("Data do exame:")).rect.top(), recomendacao.rect.bottom() - 0.01);
    // Each line of the anamnesis as a line of the page's text.
    EXPECT_TRUE(p.value(3).contains("Anamnese: ABDÔMEN SEM ALTERAÇÕES; HERNIAÇÕES AUSENTES;"))
        << p.value(3).toStdString();
    const QString pasta = qv::testing::outputDir(QStringLiteral("medicine/impressao"));
    QProcess png;
    // Draws page 4 of the copy saida() kept, to be looked at. The path repeats this test's name
    // and the number of its last print, so both must follow a renamed test. With -singlefile the
    // page number is left out of the picture's name.
    png.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"), QStringLiteral("4"),
            QStringLiteral("-l"), QStringLiteral("4"), QStringLiteral("-singlefile"),
            pasta + QStringLiteral("/TheRecordsTextsGrowAndPushWhatFollowsDown-") + QString::number(saidas)
                + QStringLiteral(".pdf"),
            pasta + QStringLiteral("/ficha_tres_linhas")});
    png.waitForFinished(30000);
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("/ficha_tres_linhas.png")));
}

TEST_F(Impressao, AnamnesisPairsAndSingleMarks)
{
    // The columns to set and the variables expected from them. In a yes/no pair, 1 ticks Sim and 0
    // ticks Nao, each leaving a space in the other, while a null, or a 2 as in FEAPRATESPORTE,
    // sets neither. A single mark such as Dispneia has no such third state: 0 and null both print
    // a space.
    struct Caso {
        const char* sets;
        std::vector<std::pair<const char*, const char*>> esperado;
    } casos[] = {
        {"FEADIP = 1, FEADST = 0, FEACONVULSAO = NULL, FEADISPNEIA = 1, FEADORCOLUNAVERT = 0, FEAGASTRALGIA = NULL, "
         "FEAETILISTA = 1, FEAETILISTADESC = 'Frequente', FEATABAGISMO = 1, FEATABAGISMODESC = '+ de 20 Cigarros', "
         "FEAPRATESPORTE = 2, FEAAFPDM = 1, FEAAFMIAM = 1, FEASOFREUAT = 0, FEAMULHERCIRG = NULL",
            {{"DIPSim", "X"}, {"DIPNao", " "}, {"DSTSim", " "}, {"DSTNao", "X"}, {"DECSim", "<não>"},
                {"DECNao", "<não>"}, {"Dispneia", "X"}, {"DorColuna", " "}, {"Gastralgia", " "}, {"EtilistaSim", "X"},
                {"EtilistaNao", " "}, {"EtilistaSocial", " "}, {"EtilistaFrequente", "X"}, {"EtilistaInveterado", " "},
                {"TabagismoSim", "X"}, {"TabagismoAte20", " "}, {"TabagismoMais20", "X"}, {"HobbySim", "<não>"},
                {"HobbyNao", "<não>"}, {"AntFamPaiDM", "X"}, {"AntFamPaiHAS", " "}, {"AntFamMaeIAM", "X"},
                {"SofreuATSim", " "}, {"SofreuATNao", "X"}, {"MulherCirgSim", "<não>"}}},
        // Yes with a frequency none of the three: the frequencies are left alone;
        // No clears them.
        {"FEAETILISTA = 1, FEAETILISTADESC = 'Raramente', FEATABAGISMO = 0, FEATABAGISMODESC = 'Até 20 Cigarros', "
         "FEACONVULSAO = 1",
            {{"EtilistaSim", "X"}, {"EtilistaSocial", "<não>"}, {"EtilistaFrequente", "<não>"}, {"TabagismoSim", " "},
                {"TabagismoNao", "X"}, {"TabagismoAte20", " "}, {"TabagismoMais20", " "}, {"DECSim", "X"},
                {"DECNao", " "}}},
        {"FEAETILISTA = 0, FEATABAGISMO = 1, FEATABAGISMODESC = 'Até 20 Cigarros'",
            {{"EtilistaNao", "X"}, {"EtilistaSocial", " "}, {"EtilistaFrequente", " "}, {"EtilistaInveterado", " "},
                {"TabagismoAte20", "X"}, {"TabagismoMais20", " "}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sets);
        // Columns a case doesn't name keep the value of the case before, so each one names what
        // its own expectations depend on.
        server->db().exec(QStringLiteral("UPDATE FUNEXAMECLINICO SET ") + QString::fromUtf8(c.sets)
            + QStringLiteral(" WHERE FEACODIGO = 2"));
        abre(1, 2);
        // The cases share one module. The second expects "<não>" for EtilistaSocial, which the
        // first had set to a space, so the print itself has to start without the variables of the
        // one before.
        const QStringList p = aso(false, true, false, false, true, true, "P");
        for (const auto& [nome, v] : c.esperado)
            EXPECT_EQ(valor(QString::fromLatin1(nome)), QString::fromUtf8(v)) << nome;
        // Without the copies, the record is the only page.
        EXPECT_EQ(p.size(), 1);
    }
    // The record page shows the last case's answers.
    const QStringList p = aso(false, true, false, false, true, true, "P");
    // The text of the page shows that the template puts each mark beside its own label, which the
    // variables alone can't tell.
    EXPECT_TRUE(p.value(0).contains("Etilista: ( ) Sim (X) Não ( ) Social ( ) Frequente ( ) Inveterado"))
        << p.value(0).toStdString();
    EXPECT_TRUE(p.value(0).contains("(X) Até 20 cigarros ( ) Mais de 20 cigarros")) << p.value(0).toStdString();
}

TEST_F(Impressao, ResultMarksPerResultAndTheRestrictionLine)
{
    // Both texts are filled for all the cases, so the restriction missing from a print can only
    // come from the result or from the marks flag.
    sql("UPDATE FUNEXAMECLINICO SET FEARESULTRESTRICAO = 'Evitar trabalho em altura', "
        "FEARECOMENDACAOASO = 'Uso obrigatório de EPI' WHERE FEACODIGO = 2");
    // The restriction line needs both result 3 and the marks; otherwise the recommendation starts
    // with an empty line. Result 3 ticks its own box but still says "APTO". A result outside 1 to
    // 3 sets none of the four variables, while marks turned off set the three boxes to a space and
    // leave only ResultadoExame unset.
    struct Caso {
        int resultado;
        bool marcas;
        const char *inapto, *apto, *restricao, *exame;
        const char* recomendacao;
    } casos[] = {
        {1, true, "X", " ", " ", "INAPTO", "\r\nUso obrigatório de EPI"},
        {2, true, " ", "X", " ", "APTO", "\r\nUso obrigatório de EPI"},
        {3, true, " ", " ", "X", "APTO", "RESTRIÇÃO: Evitar trabalho em altura\r\nUso obrigatório de EPI"},
        {4, true, "<não>", "<não>", "<não>", "<não>", "\r\nUso obrigatório de EPI"},
        {3, false, " ", " ", " ", "<não>", "\r\nUso obrigatório de EPI"},
        {1, false, " ", " ", " ", "<não>", "\r\nUso obrigatório de EPI"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.resultado << " " << c.marcas);
        sql("UPDATE FUNEXAMECLINICO SET FEARESULTADO = ? WHERE FEACODIGO = 2", {c.resultado});
        // Fetches the exam again with the result just stored.
        abre(1, 2);
        const QStringList p = aso(true, false, c.marcas, false, true, true, "P");
        EXPECT_EQ(valor("ResultadoInapto"), c.inapto);
        EXPECT_EQ(valor("ResultadoApto"), c.apto);
        EXPECT_EQ(valor("ResultadoAptoRestricao"), c.restricao);
        EXPECT_EQ(valor("ResultadoExame"), c.exame);
        EXPECT_EQ(valor("Recomendacao"), QString::fromUtf8(c.recomendacao));
        if (c.resultado == 3 && c.marcas) {
            // The word of the result follows the last box on the page, and the other two boxes
            // must be printed open.
            EXPECT_TRUE(p.value(0).contains("(X) Apto com restrição APTO")) << p.value(0).toStdString();
            EXPECT_TRUE(p.value(0).contains("( ) Apto ( ) Inapto")) << p.value(0).toStdString();
            EXPECT_TRUE(p.value(0).contains("RESTRIÇÃO: Evitar trabalho em altura Uso obrigatório de EPI"));
        }
    }
}

TEST_F(Impressao, TimeInCompanyAtTheEdgesOfTheWindowAndTheCoordinator)
{
    // Exam 2 was made on 10/06/2025.
    const QDate exame(2025, 6, 10);
    // "Início" covers admissions from 30 days before the exam to 10 days after it. At 31 days
    // before and 11 days after, the time is counted again, up to the exam's date. Either of the
    // two flags is enough for that; with neither, the count goes to today.
    struct Caso {
        QDate admissao;
        bool tempo, ficha;
        QString esperado;
    } casos[] = {
        {exame.addDays(-30), true, false, QStringLiteral("Início")},
        {exame.addDays(10), true, false, QStringLiteral("Início")},
        {exame.addDays(-31), true, false, TempoDecorrido(exame.addDays(-31), exame)},
        {exame.addDays(11), false, true, TempoDecorrido(exame.addDays(11), exame)},
        {QDate(2019, 6, 3), true, false, TempoDecorrido(QDate(2019, 6, 3), exame)},
        // Neither flag: the module's own count, to today.
        {QDate(2019, 6, 3), false, false, TempoDecorrido(QDate(2019, 6, 3), kDia)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.admissao.toString(Qt::ISODate).toStdString());
        // Each case moves the admission and leaves the exam where it is.
        sql("UPDATE FUNCIONARIO SET FUNADMISSAO = ? WHERE FUNCODIGO = 1", {c.admissao.toString(Qt::ISODate)});
        abre(1, 2);
        aso(true, c.ficha, true, c.tempo, true, true, "P");
        EXPECT_EQ(valor("TempoEmpresa"), c.esperado);
    }
    // If TempoDecorrido gave an empty text, the comparisons above could hold with nothing printed
    // at all.
    EXPECT_FALSE(TempoDecorrido(QDate(2019, 6, 3), exame).isEmpty());
    // Here the name still comes from the exam.
    EXPECT_EQ(valor("MedicoCoordenador"), "Dr. Paulo Mendes");
    // A blank name (spaces only) asks the server for the company's coordinator.
    sql("UPDATE FUNEXAMECLINICO SET FEAMEDICOCOORDENADOR = '   ' WHERE FEACODIGO = 2");
    abre(1, 2);
    const QStringList p = aso(true, false, true, false, true, true, "P");
    // This name isn't in the exam: it belongs to the provider marked as coordinator in SetUp().
    EXPECT_EQ(valor("MedicoCoordenador"), "Ana Beatriz Souza");
    EXPECT_TRUE(p.value(0).contains("Ana Beatriz Souza"));
    EXPECT_EQ(valor("MedicoExaminador"), "Ana Paula Ribeiro");
    EXPECT_EQ(valor("CRMMedico"), "CRM 12345 SP");
}

TEST_F(Impressao, AThirdPartysLogoAndAddressWithItsAsoFlag)
{
    // Renata works for the hospital, a company of a third party (type 4).
    abre(10, 4);
    QString foto;
    // Called with the finished preview open. The window is made larger and the events processed so
    // that the picture shows it at its new size.
    aoVisualizar = [&foto](qv::report::PreviewWindow& w) {
        w.resize(900, 1200);
        QApplication::processEvents();
        foto = qv::testing::outputDir(QStringLiteral("medicine")) + QStringLiteral("/aso_terceiro.png");
        EXPECT_TRUE(qv::ui::SaveScreenshot(&w, foto));
    };
    // Mode "V", because the picture can only be taken from a preview.
    const QStringList p = aso(true, false, true, false, true, true, "V");
    EXPECT_EQ(previas, 1);
    // The path is set inside the function above, so a path here shows that it ran.
    EXPECT_FALSE(foto.isEmpty());
    // 1 stands for the third party's own logo and 0 for the núcleo's, as the second half shows.
    // The address changes together with it.
    EXPECT_EQ(valor("TipoLogo"), "1");
    EXPECT_TRUE(valor("EnderecoASO").startsWith("Saúde Ocupacional Parceira Ltda - "))
        << valor("EnderecoASO").toStdString();
    EXPECT_TRUE(valor("EnderecoASO").contains("Paulista")) << valor("EnderecoASO").toStdString();
    EXPECT_TRUE(p.value(0).contains("Saúde Ocupacional Parceira Ltda")) << p.value(0).toStdString();
    EXPECT_FALSE(p.value(0).contains("logotipo"));
    EXPECT_TRUE(p.value(0).contains("Renata Moura Campos"));
    EXPECT_TRUE(dmArqRelatorioFast->frxReport->reportTemplate().pages.size() == 2);

    // Without its ASO flag the núcleo's address and logo stay.
    sql("UPDATE TERCEIRO SET TERASO = 0 WHERE TERCODIGO = 1");
    abre(10, 4);
    // The function holds a reference to foto, a local of this test, and the second print needs no
    // picture.
    aoVisualizar = nullptr;
    const QStringList n = aso(true, false, true, false, true, true, "P");
    EXPECT_EQ(valor("TipoLogo"), "0");
    EXPECT_TRUE(valor("EnderecoASO").startsWith("Núcleo Centro - Demonstração - "));
    EXPECT_FALSE(n.value(0).contains("Saúde Ocupacional Parceira Ltda"));
}

TEST_F(Impressao, TheSchedulingPrintWithAndWithoutAnExaminer)
{
    // A note of the company that must come out on the copies.
    sql("UPDATE EMPRESA SET EMPASOOBS = 'Apto para trabalho em altura' WHERE EMPCODIGO = 1");
    // Without an examiner the date stays open, to be filled in by hand; with one, today's is
    // printed. simplified() makes "/ /" of the open date, the same form it has in the text of the
    // page.
    struct Caso {
        const char* examinador;
        const char* registro;
        const char* data;
    } casos[] = {{"", "", "    /    /    "}, {"Dr. Rui Barros", "CRM 999 SP", "16/12/2026"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.examinador);
        abre(1, 2);
        // The length of the registration tells the two files apart: agenda-0.pdf and
        // agenda-10.pdf.
        const QString pdf = temp.filePath(QStringLiteral("agenda-%1.pdf").arg(QLatin1String(c.registro).size()));
        ImprimirASOAgendamento(2, true, true, c.examinador, c.registro, "Periódico", 2, true, pdf);
        const QStringList p = paginasPdf(pdf);
        ASSERT_EQ(cabecalhos(p), QStringList({"1ª via", "2ª via", "3ª via", "Ficha"}));
        EXPECT_EQ(dmArqRelatorioFast, nullptr); // its own module, freed
        const QString a = p.value(0);
        EXPECT_TRUE(a.contains(QStringLiteral("Data do exame: ") + QString::fromLatin1(c.data).simplified()))
            << a.toStdString();
        EXPECT_TRUE(a.contains(QStringLiteral("Médico examinador: ") + c.examinador)) << a.toStdString();
        EXPECT_TRUE(a.contains("Apto para trabalho em altura"));
        EXPECT_TRUE(a.contains("TIPO DE EXAME: Periódico"));
        // The exam has a result stored, but this sheet is printed before the examination, so all
        // three boxes stay open.
        EXPECT_TRUE(a.contains("( ) Apto ( ) Inapto ( ) Apto com restrição")) << a.toStdString();
        // The complementary exams of the clinical exam, without their dates.
        EXPECT_TRUE(a.contains("Audiometria")) << a.toStdString();
        EXPECT_FALSE(a.contains("11/06/2025")) << a.toStdString();
        EXPECT_TRUE(a.contains("(X) Físico: Ruído contínuo ou intermitente")) << a.toStdString();
        EXPECT_TRUE(a.contains("Ana Beatriz Souza")); // the coordinator from the server
        // The record's answers are blank: no exam row is printed.
        const QString ficha = p.value(3);
        // Both answers are open, although the employee's recorded exam is the current one.
        EXPECT_TRUE(ficha.contains("( ) Sim ( ) Não")) << ficha.toStdString();
        EXPECT_FALSE(ficha.contains("Estado geral:")) << ficha.toStdString();
        // The print closes or frees what it used, so that the screen, which shares these datasets,
        // isn't left with a filter.
        EXPECT_FALSE(clinico->cdsExaCompAso->Active());
        EXPECT_FALSE(clinico->cdsImpExaClinico->Filtered());
        EXPECT_FALSE(clinico->cdsRisAso->Filtered());
    }
    // The sheet hides the dates of the complementary exams, but the stored one must still be
    // there.
    EXPECT_EQ(server->db()
                  .scalar("SELECT substr(FEADTREALIZADO, 1, 10) FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 1")
                  .toString(),
        "2025-06-11");

    // Only the record page.
    abre(1, 2);
    // With the copies turned off the record is printed alone.
    ImprimirASOAgendamento(2, false, true, QString(), QString(), "Periódico", 2, true, temp.filePath("f.pdf"));
    EXPECT_EQ(cabecalhos(paginasPdf(temp.filePath("f.pdf"))), QStringList{"Ficha"});

    // A template that fails: the datasets are restored and the module freed.
    sql("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELDESCRICAO, RELRELATORIO) VALUES (900, 1, "
        "'ClinicoASO.fr3', 'Quebrado', ?)",
        {QByteArray("<TfrxReport><TfrxReportPage Name='ASO'><TfrxMasterData Name='M' Height='20' RowCount='1'>"
                    "<TfrxMemoView Name='A' Width='400' Height='18' Text='[dsNaoExiste.&#34;X&#34;]'/>"
                    "</TfrxMasterData></TfrxReportPage><TfrxReportPage Name='FichaClinica'/></TfrxReport>")});
    abre(1, 2);
    // The template has both pages but names a dataset that doesn't exist, so the print stops with
    // an error. The checks after it are those of a print that ends well: the clean-up must not
    // depend on success.
    EXPECT_THROW(
        ImprimirASOAgendamento(2, true, true, QString(), QString(), "Periódico", 2, true, temp.filePath("x.pdf")),
        qv::report::ReportError);
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
    EXPECT_FALSE(clinico->cdsExaCompAso->Active());
    EXPECT_FALSE(clinico->cdsImpExaClinico->Filtered());
    EXPECT_FALSE(clinico->cdsRisAso->Filtered());
}

TEST_F(Impressao, ThePrePrintedFormsBoxesExamsAndDates)
{
    // Kind boxes for each kind and for unknown ones.
    const char* const caixas[] = {"Admissional", "Periodico", "Demissional", "MudancaFuncao", "RetornoTrab"};
    // In the same order as the boxes: kind 4 ticks MudancaFuncao and prints "Mudança de Risco".
    const char* const textos[] = {"Admissional", "Periódico", "Demissional", "Mudança de Risco", "Retorno ao Trabalho"};
    // Runs from 0 to 6, one below and one above the five kinds. At both ends no box is ticked and
    // TipoExame isn't set.
    for (int tipo = 0; tipo <= 6; ++tipo) {
        SCOPED_TRACE(tipo);
        abre(1, 2);
        grafica(tipo, true, QDate(2025, 6, 10));
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(valor(caixas[k]), k + 1 == tipo ? "X" : " ") << caixas[k];
        EXPECT_EQ(valor("TipoExame"), tipo >= 1 && tipo <= 5 ? QString::fromUtf8(textos[tipo - 1]) : "<não>");
        EXPECT_EQ(valor("RetOutros"), " ");
    }
    // Result boxes: there is no restriction box on the form.
    for (const auto& [resultado, inapto, apto] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "X", " "}, {2, " ", "X"}, {3, " ", "X"}, {4, " ", " "}}) {
        SCOPED_TRACE(resultado);
        sql("UPDATE FUNEXAMECLINICO SET FEARESULTADO = ? WHERE FEACODIGO = 2", {resultado});
        abre(1, 2);
        grafica(2, true, QDate(2025, 6, 10));
        // Result 3, apt with restriction, ticks the box for apt; 4 ticks neither.
        EXPECT_EQ(valor("ResultadoInapto"), inapto);
        EXPECT_EQ(valor("ResultadoApto"), apto);
    }

    // Numbered exams: with dates (one without its own date shows the exam's), without.
    abre(1, 2);
    const QStringList com = grafica(2, true, QDate(2025, 6, 10));
    EXPECT_EQ(valor("Exame1"), "Audiometria Tonal");
    EXPECT_EQ(valor("DataExame1"), "11 / 06 / 2025");
    // A number the form has but the exam doesn't use gets a space.
    EXPECT_EQ(valor("Exame3"), " ");
    // The gaps are part of the value: the form has its own places for day, month and year.
    EXPECT_EQ(valor("DataExame"), "10   06     2025 ");
    // One year after the date passed to the print.
    EXPECT_EQ(valor("DataVencimentoASO"), "10 / 06 / 2026");
    EXPECT_EQ(valor("DataAtual"), "10 de junho de 2025");
    EXPECT_EQ(valor("TempoEmpresa"), " ");
    EXPECT_EQ(valor("RisAgente"), "Ruído contínuo ou intermitente, Fumos metálicos, Queda de mesmo nível");
    // The same agents as above, but one line per group with the group's name in front. Each line
    // ends in CR LF, the last one too, and groups without agents are left out.
    EXPECT_EQ(valor("RisAgenteVarnoth"),
        "Físico: Ruído contínuo ou intermitente\r\nQuimico: Fumos metálicos\r\nAcidente: Queda de mesmo nível\r\n");
    EXPECT_EQ(valor("RisFisico"), "X");
    EXPECT_EQ(valor("RisBiologico"), " ");
    EXPECT_TRUE(com.value(0).contains("João Carlos da Silva")) << com.value(0).toStdString();
    EXPECT_TRUE(com.value(0).contains("11 / 06 / 2025")) << com.value(0).toStdString();
    EXPECT_TRUE(com.value(0).contains("10 de junho de 2025"));
    sql("UPDATE FUNEXAMECOMPLEMENTAR SET FEADTREALIZADO = NULL WHERE FEACODIGO = 3");
    abre(1, 2);
    grafica(2, true, QDate(2025, 6, 10));
    // Null dates come first: Acuidade Visual, then Audiometria Tonal.
    EXPECT_EQ(valor("Exame1"), "Acuidade Visual");
    // An exam without its own date shows the one passed to the print, yet keeps its place at the
    // front as a null.
    EXPECT_EQ(valor("DataExame1"), "10 / 06 / 2025");
    EXPECT_EQ(valor("DataExame2"), "11 / 06 / 2025");
    // Without dates the names and their order stay, and each date becomes a space.
    grafica(2, false, QDate(2025, 6, 10));
    EXPECT_EQ(valor("Exame2"), "Audiometria Tonal");
    EXPECT_EQ(valor("DataExame1"), " ");
    EXPECT_EQ(valor("DataExame2"), " ");
    // More exams than the form holds: the thirteenth is named too.
    for (int i = 0; i < 11; ++i) {
        sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, FEATIPOEXAME, "
            "FEADTREALIZADO) "
            "VALUES (?, 1, 4, 501, 2, '2025-06-09T00:00:00')",
            {100 + i});
        // The link to clinical exam 2, which puts the complementary exam on its form.
        sql("INSERT INTO FUNASO (FUNCODIGO, FEACODIGOCLINICO, FEACODIGOCOMPL) VALUES (1, 2, ?)", {100 + i});
    }
    abre(1, 2);
    grafica(2, true, QDate(2025, 6, 10));
    // The one without a date comes first, then the eleven of 09/06/2025, then the one of
    // 11/06/2025: 1 + 11 + 1 = 13.
    EXPECT_EQ(valor("Exame13"), "Audiometria Tonal");
    EXPECT_EQ(valor("DataExame13"), "11 / 06 / 2025");
    EXPECT_EQ(valor("Exame14"), "<não>");

    // Expiry on month ends and the date in words.
    EXPECT_EQ(qv::medicine::VencimentoASO(QDate(2024, 2, 29)), QDate(2025, 2, 28));
    // A day that exists in the next year is kept; only 29 February has to move back to the 28th.
    EXPECT_EQ(qv::medicine::VencimentoASO(QDate(2023, 1, 31)), QDate(2024, 1, 31));
    EXPECT_EQ(qv::medicine::DataPorExtenso(QDate(2021, 3, 10)), "10 de março de 2021");
    // The day has two digits and the month is in small letters.
    EXPECT_EQ(qv::medicine::DataPorExtenso(QDate(2021, 12, 1)), "01 de dezembro de 2021");
    abre(1, 2);
    // The same month end through a whole print, to show that the form uses this rule.
    grafica(2, true, QDate(2024, 2, 29));
    EXPECT_EQ(valor("DataVencimentoASO"), "28 / 02 / 2025");

    // The single absence row in the physical group ticks no box but is listed.
    sql("INSERT INTO AGENTERISCO (AGTCODIGO, RISCODIGO, CLICODIGO, AGTDESCRICAO, AGTCODFATRIS) "
        "VALUES (8, 1, 1, 'Ausência de agente nocivo', '09.01.001')");
    // The only risk of this group becomes the new agent, which says there is none but belongs to
    // the physical group.
    sql("UPDATE GHERISCO SET RISCODIGO = 1, AGTCODIGO = 8 WHERE GHECODIGO = 4");
    exame(50, 7, "2026-12-10T00:00:00");
    abre(7, 50);
    grafica(2, true, QDate(2026, 12, 10));
    EXPECT_EQ(valor("RisFisico"), " ");
    EXPECT_EQ(valor("RisAgente"), "Ausência de agente nocivo");
    EXPECT_EQ(valor("RisInexistente"), " ");
}

TEST_F(Impressao, TheAgeOnTheFormCountsWholeCalendarYears)
{
    // A year after the birth, on a day a 365.25-day year has not reached yet.
    sql("UPDATE FUNCIONARIO SET FUNNASCIMENTO = '2001-01-01T00:00:00' WHERE FUNCODIGO = 1");
    // On 01/01/2002, 365 days have passed, fewer than 365.25, and the age must already be 1. The
    // pair 25 and 26 checks the same birthday many years later.
    struct Caso {
        QDate hoje;
        const char* idade;
    } casos[] = {
        {QDate(2001, 12, 31), "0"}, {QDate(2002, 1, 1), "1"}, {QDate(2026, 12, 31), "25"}, {QDate(2027, 1, 1), "26"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.hoje.toString(Qt::ISODate).toStdString());
        // Declared before the ScopedClock that uses it, so it is destroyed after it.
        qv::sys::FixedClock dia{QDateTime(c.hoje, QTime(9, 0))};
        qv::sys::ScopedClock usaDia(dia);
        abre(1, 2);
        // The exam's date is the same in each case, so the age has to come from the clock.
        grafica(2, true, QDate(2025, 6, 10));
        EXPECT_EQ(valor("Idade"), c.idade);
        EXPECT_EQ(valor("DataNascimento"), "01/01/2001");
    }
}

TEST_F(Impressao, EachRoutineFromTheEmployeeRegistersMenu)
{
    // Gives the user access to the options the test opens. The table is emptied again at the end,
    // so later tests don't inherit it.
    TTabelaNivelAcesso acesso;
    for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001005", "05001006", "05001009"})
        acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();
    // The referral and the prescription print these texts; each is looked for in its own case
    // below.
    sql("UPDATE FUNEXAMECLINICO SET FEAESPECIALISTA = 'Otorrinolaringologista', FEAHD = 'Perda auditiva', "
        "FEARECEITAMEDDESC = 'Dipirona 500 mg' WHERE FEACODIGO = 2");
    auto form = std::make_unique<TfrmFuncionarioCadastro>();
    form->show();
    QApplication::processEvents();
    form->AbreFuncionario(1);
    // The options work on the exam that is current, so the test stops if it isn't exam 2.
    ASSERT_EQ(clinico->cdsExaClinico->FieldByName("FEACODIGO")->AsInteger(), 2);
    // An option of the menu as the user reads it, and texts that must come out of its print.
    struct Caso {
        const char* opcao;
        QStringList contem;
    } casos[] = {
        {"Imprimir ASO", {"1ª VIA - EMPRESA", "3ª VIA - MÉDICO COORDENADOR", "(X) Inapto"}},
        {"Imprimir Ficha Clínica", {"FICHA CLÍNICA OCUPACIONAL", "Peso:"}},
        {"Com Data de Exames Complementares", {"João Carlos da Silva", "11 / 06 / 2025"}},
        {"Sem Data de Exames Complementares", {"João Carlos da Silva", "Audiometria"}},
        {"Imprimir Encaminhamento", {"ENCAMINHAMENTO MÉDICO", "Otorrinolaringologista", "Perda auditiva"}},
        {"Imprimir Receituário", {"RECEITUÁRIO", "Dipirona 500 mg"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcao);
        qv::ScopedMessageRecorder m;
        const int antes = previas;
        // The option chooses its own mode and file, so the two arguments are ignored and only the
        // hooks of saida() are used. A preview is counted for each option, which shows that all
        // six open one.
        const QStringList p
            = saida("V", [&](const QString&, const QString&) { form->abaExames->OpcaoClinico(c.opcao); });
        EXPECT_EQ(previas - antes, 1);
        // An option that refuses to print would say so in a message, so none may appear.
        EXPECT_EQ(m.count(), 0) << m.texts().join("|").toStdString();
        const QString tudo = p.join(" ");
        for (const QString& t : c.contem)
            EXPECT_TRUE(tudo.contains(t)) << t.toStdString() << "\n" << tudo.toStdString();
        EXPECT_EQ(dmArqRelatorioFast, nullptr); // the routine's own module, freed
    }
    // The first option's file is still in the temporary folder. It holds the three copies and no
    // record.
    EXPECT_EQ(cabecalhos(paginasPdf(temp.filePath("saida-1.pdf"))), QStringList({"1ª via", "2ª via", "3ª via"}));

    // The partner kit: the scheduling print into the kit's PDF.
    const QString destino = temp.filePath(QStringLiteral("kit_parceiro"));
    // Stands in for the dialog that asks where to save. The name has no extension; the kit adds
    // ".zip" to it.
    form->abaExames->EscolheArquivoKit = [destino](const QString&) { return destino; };
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->OpcaoClinico(QStringLiteral("Gerar KIT para Atendimento em parceiro"));
        // At least one message is needed before last() can be read.
        ASSERT_GE(m.count(), 1);
        EXPECT_EQ(m.last().text, "Deseja salvar o arquivo ZIP com ao KIT?");
    }
    ASSERT_TRUE(QFile::exists(destino + ".zip"));
    qv::io::ZipReader z(destino + ".zip");
    // The sheet inside the kit is named after the employee.
    EXPECT_TRUE(z.entryNames().contains("João Carlos da Silva_ASO.pdf")) << z.entryNames().join(",").toStdString();
    // The form is destroyed here, while the datasets it shows still exist; the base closes down
    // only after the test.
    form.reset();
    SetAcessoTelas({});
}
