// The day book's actions through its widgets against the stand-in with the demo
// day of 18/12/2026: the print menu (previews written as PDFs and read back with
// pdftotext), the attachments through the storage stand-in and a stubbed
// desktop, and the risks of the employee's GHE.
#include "core/arquivos/armazenamento.h"
#include "core/contratos/risco.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"
#include "server/storage-standin/storage_standin.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using qv::data::TClientDataSet;
using registrotest::Como;
using registrotest::QuandoModal;

namespace {

// The fixture starts its clock on this day at 09:00. The SQL literals and the expected report
// heading repeat the date as text, so a change here must be made there as well.
const QDate kDia(2026, 12, 18);

// Records the paths the form asks to open and launches nothing. The attachment test installs it
// through ScopedDesktop and then reads abertos to see which file would have reached the user, in
// order.
class Desktop : public qv::sys::Desktop {
public:
    QStringList abertos;
    bool openDocument(const QString& p) override
    {
        // Returning true lets the form take the opening as done, so a box recorded afterwards
        // comes from another cause.
        abertos << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// The last "-" sends the text to standard output instead of a file. simplified() turns each run of
// spaces and line breaks into one space, so expected texts must be written with single spaces and
// may span a line break of the page. If pdftotext cannot start the result is empty, and the checks
// for a name or heading then fail.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Each test changes rows through sql(), opens the form with abre(), picks a scheduling with
// seleciona() and runs a menu entry with dispara(). What the user would see ends up in two
// records: caixas for the message boxes and previas for the printed text.
class Acoes : public medicinetest::Clinico {
protected:
    Acoes() : Clinico(QDateTime(kDia, QTime(9, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be asked for here before anything uses what the base should have built.
        if (HasFatalFailure())
            return;
        // The tests start from a post that attends. The release desk test sets this to false
        // before opening the form. The user name set next is the one expected after "Emitido por"
        // in the day report.
        Sessao.RealizaAtendimento = true;
        Sessao.UsuNome = QStringLiteral("Recepção Demo");
        acesso.Suporte = true;
        acesso.Instala();
        // Registrations are global to the process and the tests add lambdas that capture their own
        // locals. Forgetting them here keeps a later test from calling into a finished one, and
        // makes the "not in the program" checks independent of test order.
        for (const char* r :
            {"TfrmAnaliseRiscoCadRisco.IncluirRisco", "TfrmAnaliseRiscoCadRisco.EditarRisco", "TfrmDlgRelGuia"})
            qv::core::EsqueceRegistro(QString::fromLatin1(r));
        // The previews are written as PDFs and closed.
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            // A window still being prepared is left alone: no PDF and no entry in previas, so the
            // indexes the tests use count finished previews.
            if (w.preparing())
                return;
            // The number is taken before the text is appended, hence the + 1: with previas empty
            // the file is previa-1.pdf. The copy below is named after the append and so carries
            // the same number.
            const QString pdf = temp.filePath(QStringLiteral("previa-%1.pdf").arg(previas.size() + 1));
            w.exportPdfTo(pdf);
            previas << textoPdf(pdf);
            // The temporary folder belongs to the fixture, so a copy goes to the output folder
            // under the test's name and the preview number, for example
            // PrePrintedASOWithAndWithoutTheExamDates-2.pdf.
            const QString copia = qv::testing::outputDir(QStringLiteral("medicine/atendimento"))
                + QStringLiteral("/%1-%2.pdf")
                      .arg(QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()))
                      .arg(previas.size());
            // QFile::copy does not overwrite, so the copy of an earlier run has to go first or it
            // would stay in place.
            QFile::remove(copia);
            QFile::copy(pdf, copia);
            w.accept();
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer and must not outlive it.
        qv::report::setPreviewHook(nullptr);
        // The file chooser is a static shared by the tests, and the attachment test fills it with
        // a lambda over its own locals.
        TfrmGerenciamentoAtendimento::EscolheArquivo() = {};
        // The form goes before the base TearDown, because its grids are still bound to datasets
        // that the base provides.
        form.reset();
        DefineEnderecosArmazenamento({});
        medicinetest::Clinico::TearDown();
    }
    // Session values and rows changed before this call are what the form starts with. Rows changed
    // after it may need a Refresh of the dataset that shows them.
    void abre()
    {
        form = std::make_unique<TfrmGerenciamentoAtendimento>();
        form->show();
        QApplication::processEvents();
    }
    // Moves the dataset and then the grid to the scheduling, as a user's click would. The last
    // assertion proves that selecting the grid row left the dataset on the same record. A failed
    // ASSERT here returns from this helper only, and the calling test goes on.
    void seleciona(int codigo)
    {
        TClientDataSet* ds = clinico->cdsAtendimento;
        ASSERT_TRUE(ds->Locate(QStringLiteral("ATECODIGO"), codigo)) << codigo;
        // RecNo counts from 1 and rowOf takes a record index from 0: record 3 is asked for as 2.
        // The grid row is looked up rather than assumed equal to the index.
        const int r = form->dbgAtendimento->GridModel()->rowOf(ds->RecNo() - 1);
        form->dbgAtendimento->selectionModel()->setCurrentIndex(form->dbgAtendimento->model()->index(r, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        ASSERT_EQ(ds->FieldByName(QStringLiteral("ATECODIGO"))->AsInteger(), codigo);
    }
    // Writes straight to the server's database, past the form and its datasets. An open dataset
    // keeps the rows it has already loaded until it is refreshed.
    void sql(const QString& texto, const QVariantList& v = {}) { server->db().exec(texto, v); }
    QVariant banco(const QString& texto, const QVariantList& v = {}) { return server->db().scalar(texto, v); }
    void foto(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    // Runs a menu entry and gives the boxes it showed.
    QStringList dispara(QAction* a)
    {
        // Clearing first means the list returned holds only the boxes of this action. Tests queue
        // their answers before calling, so an answer has to survive this clear.
        caixas.clear();
        a->trigger();
        QApplication::processEvents();
        return caixas.texts();
    }

    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmGerenciamentoAtendimento> form;
    // Text of each finished preview in printing order: previas[0] is the first print of the test.
    // Tests assert the size before indexing, since a print that was refused adds nothing.
    QStringList previas;
};

} // namespace

TEST_F(Acoes, TheMenuAndTheTabButtons)
{
    abre();
    EXPECT_TRUE(form->btnImprimir->isEnabled());
    QStringList entradas;
    for (QAction* a : form->btnImprimir->DropDownMenu()->actions())
        entradas << a->text();
    // The comparison fixes both the texts and their order. A separator would show up as an empty
    // text. The entries with and without dates are not in this list and are checked on their own
    // below.
    EXPECT_EQ(entradas,
        QStringList({"Atendimentos", "Atestado de Horas", "Declaração de Deficiencia", "ASO", "ASO Gráfica",
            "ASO + Ficha Clínica", "Exame/Guia"}));
    EXPECT_EQ(form->mmASOComData->text(), "Com Data dos Exames Complementares");
    EXPECT_EQ(form->mmASOSemData->text(), "Sem Data dos Exames Complementares");
    EXPECT_EQ(form->btnAnexarArquivo->text(), "Anexar Arquivo");
    EXPECT_EQ(form->btnVisualizarArquivo->text(), "Visualizar Arquivo");
    EXPECT_EQ(form->dbgRiscos->Column(3).Caption, "Exibir no ASO");
    EXPECT_TRUE(form->dbgRiscos->Column(3).CheckBox);
    EXPECT_EQ(form->dbgAnexos->Column(0).Caption, "Arquivo");
}

TEST_F(Acoes, DayReportHourCertificateAndDisability)
{
    abre();
    EXPECT_EQ(dispara(form->mmAtendimentos), QStringList());
    // The same menu entry is run again with another filter, so the second preview shows that the
    // report follows the radio buttons.
    form->rbNaoAtendidos->setChecked(true);
    EXPECT_EQ(dispara(form->mmAtendimentos), QStringList());
    ASSERT_EQ(previas.size(), 2);
    EXPECT_TRUE(previas[0].contains("Atendimentos de 18/12/2026")) << previas[0].toStdString();
    EXPECT_TRUE(previas[0].contains("Todos os Atendimentos"));
    EXPECT_TRUE(previas[0].contains("Beatriz Nogueira Alves"));
    EXPECT_TRUE(previas[0].contains("Emitido por Recepção Demo"));
    EXPECT_TRUE(previas[1].contains("Não Atendidos"));
    EXPECT_FALSE(previas[1].contains("Francisco das Chagas Lima")) << previas[1].toStdString(); // cancelled
    // The list goes back to everyone because seleciona needs the row to be in it.
    form->rbTodos->setChecked(true);

    // Beatriz's stay: in the queue at 07:50, last attended at 09:10.
    sql("DELETE FROM FILAATENDIMENTO WHERE ATECODIGO = 13");
    // Two queue steps: arrival 07:50 attended 08:10, then arrival 08:15 attended 09:10. Only the
    // first arrival and the last attendance should shape the certificate.
    sql("INSERT INTO FILAATENDIMENTO (ATECODIGO, NUCCODIGO, PATCODIGO, PROCODIGO, EXACODIGO, FUNCODIGO, "
        "FILDATAHORA, FILHORAATENDIMENTO, FILATENDIDO) VALUES (13, 1, 1, 4, 501, 8, '2026-12-18T07:50:00', "
        "'2026-12-18T08:10:00', 1), (13, 1, 1, 3, 503, 8, '2026-12-18T08:15:00', '2026-12-18T09:10:00', 1)");
    seleciona(13);
    EXPECT_EQ(dispara(form->mmAtestadoHoras), QStringList());
    ASSERT_EQ(previas.size(), 3);
    // The printed period is 15 minutes wider on each side than the stay: 07:50 becomes 07H35 and
    // 09:10 becomes 09H25. The times in between, 08:10 and 08:15, do not appear.
    EXPECT_TRUE(previas[2].contains("das 07H35 às 09H25")) << previas[2].toStdString();
    EXPECT_TRUE(previas[2].contains("Beatriz Nogueira Alves"));

    // Disability: none, then a declared one.
    EXPECT_EQ(dispara(form->mmDeclaracaoDeficiencia), QStringList({"Não existe Deficiência para este Funcionário!"}));
    // The notice replaces the print, so the count stays at 3.
    EXPECT_EQ(previas.size(), 3);
    sql("INSERT INTO DEFICIENCIA (DEFCODIGO, CLICODIGO, DEFDESCRICAO) VALUES (77, 1, 'Visual - visão monocular')");
    sql("UPDATE FUNCIONARIO SET DEFCODIGO = 77 WHERE FUNCODIGO = 8");
    // No Refresh comes between the UPDATE and this call, so the declaration has to be looked up
    // when the entry runs, not taken from what the form loaded.
    EXPECT_EQ(dispara(form->mmDeclaracaoDeficiencia), QStringList());
    ASSERT_EQ(previas.size(), 4);
    EXPECT_TRUE(previas[3].contains("Visual - visão monocular")) << previas[3].toStdString();
}

TEST_F(Acoes, ASOFoundByDateOrSchedulingElseFromTheSchedulingWithTheExaminer)
{
    abre();
    // Rita's clinical exam of the day: the question of the quick ASO answered No.
    seleciona(14);
    // The answer must be queued before the action runs, as the question is asked inside it. No
    // leaves the clinical exam as it is and goes on to print.
    caixas.answer(qv::No);
    QStringList vistas = dispara(form->mmASO);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas[0], "Deseja gerar/atualizar o Exame Clínico antes de emitir o ASO?");
    ASSERT_EQ(previas.size(), 1);
    EXPECT_TRUE(previas[0].contains("Rita de Cássia Moura")) << previas[0].toStdString();
    // The heading of the clinical record tells the two menu entries apart: absent for the plain
    // ASO here, present for the combined one below.
    EXPECT_FALSE(previas[0].contains("FICHA CLÍNICA OCUPACIONAL"));
    // On another day, the exam of the scheduling; with the clinical record.
    sql("UPDATE FUNEXAMECLINICO SET FEADATA = '2026-12-10T00:00:00' WHERE FEACODIGO = 20");
    // With the exam moved to 10/12 a search by the day of 18/12 finds nothing, so Rita's print now
    // depends on the exam being tied to her scheduling.
    caixas.answer(qv::No);
    dispara(form->mmASOFichaClinica);
    ASSERT_EQ(previas.size(), 2);
    EXPECT_TRUE(previas[1].contains("Rita de Cássia Moura"));
    EXPECT_TRUE(previas[1].contains("FICHA CLÍNICA OCUPACIONAL")) << previas[1].toStdString();

    // Beatriz has no clinical exam yet: printed from the scheduling with the
    // examiner of her clinical queue, and (the post attends) not queued.
    seleciona(13);
    caixas.answer(qv::No);
    dispara(form->mmASOFichaClinica);
    ASSERT_EQ(previas.size(), 3);
    EXPECT_TRUE(previas[2].contains("Beatriz Nogueira Alves")) << previas[2].toStdString();
    EXPECT_TRUE(previas[2].contains("Carlos Eduardo Lima"));
    EXPECT_TRUE(previas[2].contains("MTE SP/045678/SP"));
    // A queue row with EXACODIGO -2 is the release desk's. The session attends at this post, so
    // the combined print must not add one.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 13 AND EXACODIGO = -2").toInt(), 0);
}

TEST_F(Acoes, ASOAndRecordSendsToTheReleaseDeskWhereThePostDoesNotAttend)
{
    // Set before the form is opened, undoing the value given in SetUp.
    Sessao.RealizaAtendimento = false;
    abre();
    seleciona(13);
    // A refused queue row is told, and no release-desk notice follows.
    sql("CREATE TRIGGER recusa_fila BEFORE INSERT ON FILAATENDIMENTO WHEN NEW.EXACODIGO = -2 "
        "BEGIN SELECT RAISE(ABORT, 'fila de liberação fechada'); END");
    // Several prints follow and each may ask about the clinical exam, so a standing answer is used
    // instead of one queued per call.
    caixas.setDefaultAnswer(qv::No);
    QStringList vistas = dispara(form->mmASOFichaClinica);
    // The trigger aborts only inserts for the release desk, and the print still comes out: a
    // refused queue row does not hold back the document.
    ASSERT_EQ(previas.size(), 1);
    ASSERT_GE(vistas.size(), 2);
    // Only the start is compared, leaving room for a cause after it. It must be the last box, so
    // nothing may follow the refusal.
    EXPECT_TRUE(vistas.last().startsWith("Não foi possível colocar o funcionário na fila de liberação."))
        << vistas.join('|').toStdString();
    EXPECT_FALSE(vistas.contains("Procure o Setor de Liberação"));
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 13 AND EXACODIGO = -2").toInt(), 0);

    sql("DROP TRIGGER recusa_fila");
    vistas = dispara(form->mmASOFichaClinica);
    EXPECT_EQ(vistas.last(), "Procure o Setor de Liberação") << vistas.join('|').toStdString();
    // Exactly one pending row: the refused attempt left none behind and the second one added its
    // own.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 13 AND EXACODIGO = -2 AND "
                    "PROCODIGO = 1 AND FILATENDIDO = 0")
                  .toInt(),
        1);
    // "ASO" alone only prints.
    sql("DELETE FROM FILAATENDIMENTO WHERE ATECODIGO = 13 AND EXACODIGO = -2");
    // The row of the previous print was deleted first, so a count of zero afterwards speaks for
    // this entry alone.
    dispara(form->mmASO);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 13 AND EXACODIGO = -2").toInt(), 0);
}

TEST_F(Acoes, PrePrintedASOWithAndWithoutTheExamDates)
{
    abre();
    seleciona(14);
    caixas.setDefaultAnswer(qv::No);
    dispara(form->mmASOComData);
    dispara(form->mmASOSemData);
    ASSERT_EQ(previas.size(), 2) << caixas.texts().join('|').toStdString();
    EXPECT_TRUE(previas[0].contains("Rita de Cássia Moura")) << previas[0].toStdString();
    EXPECT_TRUE(previas[1].contains("Rita de Cássia Moura"));
}

TEST_F(Acoes, ExamGuideAfterTheLocatorAndTheCompanyBlocks)
{
    sql("UPDATE EMPRESA SET EMPBLOQGERAL = 0, EMPBLOQCOMP = 0 WHERE EMPCODIGO = 4");
    abre();
    int guias = 0;
    seleciona(13);
    // The guide not in the program yet.
    QStringList vistas = dispara(form->mmExameGuia);
    // The expected text comes from the same function the program uses, so the check does not
    // depend on its wording. SetUp forgot the screen, which makes this the first state of the
    // test.
    EXPECT_EQ(vistas, QStringList({qv::core::RecursoIndisponivel("TfrmDlgRelGuia")}));
    // Each creation raises guias, which is how the test tells an opened guide from a refused one.
    // The form is made without a parent and handed to the caller.
    qv::core::RegistraTela(QStringLiteral("TfrmDlgRelGuia"), [&guias](QWidget*) {
        auto* d = new qv::ui::TForm(nullptr);
        d->setObjectName(QStringLiteral("frmDlgRelGuia"));
        ++guias;
        return d;
    });
    // The handler is set before the action because the modal dialog would otherwise hold the test
    // inside trigger(). It is set again before each opening.
    QuandoModal(QStringLiteral("frmDlgRelGuia"), [](QWidget* w) { Como<qv::ui::TForm>(w)->SetModalResult(2); });
    // A filter left on the needed exams would hide part of them. The check after the guide shows
    // that running the entry takes the filter off.
    clinico->cdsExameNecessario->SetFilter(QStringLiteral("EXACODIGO=503"));
    clinico->cdsExameNecessario->SetFiltered(true);
    EXPECT_EQ(dispara(form->mmExameGuia), QStringList());
    EXPECT_EQ(guias, 1);
    EXPECT_FALSE(clinico->cdsExameNecessario->Filtered());

    // Both blocks: only the first, nothing opened; the complementary one warns.
    sql("UPDATE EMPRESA SET EMPBLOQGERAL = 1, EMPBLOQCOMP = 1 WHERE EMPCODIGO = 4");
    // With both flags set only the general block speaks, and guias staying at 1 shows that it
    // stops the guide.
    EXPECT_EQ(dispara(form->mmExameGuia), QStringList({"Empresa com Restrições no Cadastro!"}));
    EXPECT_EQ(guias, 1);
    sql("UPDATE EMPRESA SET EMPBLOQGERAL = 0 WHERE EMPCODIGO = 4");
    QuandoModal(QStringLiteral("frmDlgRelGuia"), [](QWidget* w) { Como<qv::ui::TForm>(w)->SetModalResult(2); });
    // The complementary block alone gives a warning and lets the guide open, so guias goes from 1
    // to 2.
    EXPECT_EQ(dispara(form->mmExameGuia), QStringList({"Empresa com Restrições nos Exames Complementares!"}));
    EXPECT_EQ(guias, 2);

    // The provider's scheduling asks its locator first: a wrong one ends it.
    form->rbCredenciado->setChecked(true);
    // Changing the radio button changes the list. The pending events are run before seleciona
    // looks for a provider's scheduling in it.
    QApplication::processEvents();
    seleciona(15);
    // Closing the validation with result 2 and no locator typed ends the entry: the guide is not
    // created and guias stays at 2.
    QuandoModal(
        QStringLiteral("frmAtendimentoValidacao"), [](QWidget* w) { Como<qv::ui::TForm>(w)->SetModalResult(2); });
    dispara(form->mmExameGuia);
    EXPECT_EQ(guias, 2);
    // This time the locator is typed and validated through the dialog's own button, and the guide
    // follows. Both handlers must be in place before the action, as the two dialogs open one after
    // the other inside it.
    QuandoModal(QStringLiteral("frmAtendimentoValidacao"), [](QWidget* w) {
        auto* v = Como<TfrmAtendimentoValidacao>(w);
        v->edtLocalizador->setText(QStringLiteral("lab2026a"));
        v->btnValidar->click();
    });
    QuandoModal(QStringLiteral("frmDlgRelGuia"), [](QWidget* w) { Como<qv::ui::TForm>(w)->SetModalResult(2); });
    dispara(form->mmExameGuia);
    EXPECT_EQ(guias, 3);
}

TEST_F(Acoes, AttachmentsRefusedByStatusAttachedAndViewed)
{
    qv::standin::StorageStandin storage(cfg.fileStoreDir, temp.filePath("empresas"));
    ASSERT_GT(storage.start(), 0);
    // The addresses are asked for after start() has succeeded. TearDown empties them again, since
    // the storage object ends with this test.
    DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    Desktop desktop;
    // Declared after desktop and therefore destroyed before it, so the installed desktop is never
    // a dead object.
    qv::sys::ScopedDesktop usaDesktop(desktop);
    QDir().mkpath(temp.filePath("origem"));
    const QString original = temp.filePath("origem/audiometria.pdf");
    {
        // The inner block closes the file, and so writes it out, before the form reads it for the
        // upload.
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% audiometria da Beatriz\n");
    }
    int escolhas = 0;
    // Takes the place of the file dialog. The counter shows whether the form got as far as asking
    // for a file, and the filter must offer both JPEG and PDF.
    TfrmGerenciamentoAtendimento::EscolheArquivo() = [&](QWidget*, const QString& filtro) {
        EXPECT_TRUE(filtro.contains("*.jpg") && filtro.contains("*.pdf")) << filtro.toStdString();
        ++escolhas;
        return original;
    };
    sql("UPDATE ATENDIMENTO SET ATESTATUS = 5 WHERE ATECODIGO = 16");
    abre();
    form->pcDetalhe->SetActivePage(form->tsAnexos);
    // One scheduling for each state that refuses an attachment, with its own notice. Number 16 was
    // given status 5 before the form opened, so the list already holds it as concluded.
    const struct {
        int ate;
        const char* texto;
    } recusas[] = {
        {17, "Este Agendamento ainda não foi Liberado para Atendimento. Aguarde a liberação."},
        {14, "Este Agendamento já possuí atendimento. Verifique."},
        {16, "Este Agendamento ainda já foi Concluído. Verifique."},
        {12, "Este Agendamento foi cancelado. Verifique"},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.ate);
        seleciona(r.ate);
        caixas.clear();
        form->btnAnexarArquivo->click();
        EXPECT_EQ(caixas.texts(), QStringList({QString::fromUtf8(r.texto)}));
    }
    // The status is checked before the file is asked for: four refusals and not one call to the
    // chooser.
    EXPECT_EQ(escolhas, 0);

    seleciona(13);
    caixas.clear();
    form->btnAnexarArquivo->click();
    EXPECT_EQ(escolhas, 1);
    EXPECT_EQ(caixas.texts(), QStringList());
    TClientDataSet* anexos = dmArqMain->cdsNucArquivos;
    ASSERT_TRUE(anexos->Active());
    ASSERT_EQ(anexos->RecordCount(), 1);
    EXPECT_EQ(anexos->FieldByName("ARQDESCRICAO")->AsString(), "audiometria.pdf");
    const QString guid = anexos->FieldByName("ARQGUID")->AsString();
    EXPECT_TRUE(GuidValido(guid));
    // The upload leaves two traces that must agree: the row in the attachments dataset and the
    // link in ATEANEXO, joined by the GUID.
    EXPECT_EQ(banco("SELECT ARQNOME FROM ATEANEXO WHERE ATECODIGO = 13 AND ARQGUID = ?", {guid}).toString(),
        "audiometria.pdf");
    foto(form.get(), "agenda_anexos.png");

    // Viewed: downloaded into a folder of its own under the temporary folder and opened.
    const QString pasta = QDir(QDir::tempPath()).filePath("quilvane-anexos/" + guid.mid(1, guid.size() - 2));
    // The folder name drops the first and last characters of the GUID, its braces: 38 characters
    // give a name of 36. Each attachment thus has its own folder and equal file names do not
    // collide.
    caixas.clear();
    // Item views receive mouse events on their viewport, so the click is aimed there, at the
    // centre of the first row's cell.
    QTest::mouseDClick(form->dbgAnexos->viewport(), Qt::LeftButton, {},
        form->dbgAnexos->visualRect(form->dbgAnexos->model()->index(0, 0)).center());
    EXPECT_EQ(caixas.texts(), QStringList());
    ASSERT_EQ(desktop.abertos.size(), 1);
    EXPECT_EQ(QDir::cleanPath(desktop.abertos[0]), QDir::cleanPath(QDir(pasta).filePath("audiometria.pdf")));

    // A description with folder parts stays in the folder, under a clean name.
    sql("UPDATE NUCARQUIVO SET ARQDESCRICAO = '../../fora/Laudo: final?' WHERE ARQGUID = ?", {guid});
    // The description was changed in the database only, so the dataset is refreshed for the form
    // to see it.
    anexos->Refresh();
    form->btnVisualizarArquivo->click();
    EXPECT_EQ(caixas.texts(), QStringList());
    ASSERT_EQ(desktop.abertos.size(), 2);
    // From '../../fora/Laudo: final?' the folder parts, the colon and the question mark are gone,
    // and the extension, which the description lacks, has been added.
    EXPECT_EQ(QDir::cleanPath(desktop.abertos[1]), QDir::cleanPath(QDir(pasta).filePath("Laudo final.pdf")));
    EXPECT_TRUE(QFile::exists(QDir(pasta).filePath("Laudo final.pdf")));
    // Two levels up from quilvane-anexos and the GUID folder is the temporary folder itself, so
    // this is where a path followed literally would have created "fora".
    EXPECT_FALSE(QDir(QDir::tempPath()).exists("fora"));

    // A stored file of a type that cannot be attached is not opened.
    const QString programa = temp.filePath("origem/instalador.exe");
    {
        QFile f(programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MZ\x90\x00");
    }
    // Sent directly through TArquivo, past the form's chooser, so that the storage holds a type
    // the form does not attach. The table name and first key tie it to scheduling 13, which brings
    // it into the list after the Refresh.
    TArquivo outro;
    outro.SetCliCodigo(Sessao.CliCodigo);
    outro.SetNucCodigo(Sessao.NucCodigo);
    outro.SetTabela("ADMATENDIMENTO");
    outro.SetChave1(13);
    outro.SetArqDescricao("instalador");
    outro.SetArqNome("instalador.exe");
    outro.SetArqDir(programa);
    outro.SetArqWeb("S");
    ASSERT_TRUE(outro.Enviar(true, true, QString()));
    anexos->Refresh();
    ASSERT_TRUE(anexos->Locate("ARQGUID", outro.Guid()));
    caixas.clear();
    form->btnVisualizarArquivo->click();
    // Still the two openings from before: the refusal comes with one box and nothing is handed to
    // the desktop.
    EXPECT_EQ(desktop.abertos.size(), 2);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.texts()[0].contains("somente arquivos JPEG e PDF")) << caixas.texts()[0].toStdString();
    // The viewing folder lies under the system's temporary folder, not the fixture's, so the test
    // removes it itself.
    QDir(QDir(QDir::tempPath()).filePath("quilvane-anexos")).removeRecursively();
}

// Runs without the fixture, because the bucket is chosen from the environment alone. The same
// núcleos are asked before and after the setting changes: 3 is the general one by default, and
// with the setting at 1 they swap. The value must therefore be read at each call and not kept.
TEST(AcoesBucket, TheGeneralBucketsNucleoIsASetting)
{
    qputenv("QUILVANE_BUCKET_GERAL", "geral");
    qputenv("QUILVANE_BUCKET_ARQUIVOS_EMPRESAS", "empresas");
    qunsetenv("QUILVANE_NUCLEO_BUCKET_GERAL");
    EXPECT_EQ(TfrmGerenciamentoAtendimento::BucketAnexos(3), "geral");
    EXPECT_EQ(TfrmGerenciamentoAtendimento::BucketAnexos(1), "empresas");
    qputenv("QUILVANE_NUCLEO_BUCKET_GERAL", "1");
    EXPECT_EQ(TfrmGerenciamentoAtendimento::BucketAnexos(1), "geral");
    EXPECT_EQ(TfrmGerenciamentoAtendimento::BucketAnexos(3), "empresas");
    // The environment belongs to the whole process, so the variables are removed for the tests
    // that follow.
    qunsetenv("QUILVANE_NUCLEO_BUCKET_GERAL");
    qunsetenv("QUILVANE_BUCKET_GERAL");
    qunsetenv("QUILVANE_BUCKET_ARQUIVOS_EMPRESAS");
}

TEST_F(Acoes, RisksOfTheEmployeesGHE)
{
    abre();
    form->pcDetalhe->SetActivePage(form->tsRiscos);
    seleciona(13); // no GHE
    caixas.clear();
    form->btnNovoRisco->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Funcionário não possui GHE para inclusão de risco!"}));
    // A partner's scheduling (núcleo 2).
    sql("UPDATE ATENDIMENTO SET GHECODIGO = 1 WHERE ATECODIGO = 16");
    // The partner's scheduling was given a GHE, so that its refusals come from the partner rule
    // and not from an absent GHE. The open list needs the Refresh to see it.
    clinico->cdsAtendimento->Refresh();
    seleciona(16);
    caixas.clear();
    form->btnNovoRisco->click();
    form->btnEditarRisco->click();
    form->btnExcluirRisco->click();
    // One box per button, in click order. Deleting answers with the same text as editing.
    EXPECT_EQ(caixas.texts(),
        QStringList({"Não é possível incluir riscos em agendamentos de parceiros",
            "Não é possível editar riscos em agendamentos de parceiros",
            "Não é possível editar riscos em agendamentos de parceiros"}));

    seleciona(11); // João, GHE 1
    TClientDataSet* riscos = clinico->cdsFunRiscos;
    ASSERT_TRUE(riscos->Active());
    ASSERT_GT(riscos->RecordCount(), 0);
    // Kept as the baseline: the count must be one higher after the inclusion and back to this
    // after the deletion.
    const int antes = riscos->RecordCount();
    // Without the risk analysis in the program.
    caixas.clear();
    form->btnNovoRisco->click();
    EXPECT_EQ(caixas.texts(), QStringList({qv::core::RecursoIndisponivel("TfrmAnaliseRiscoCadRisco.IncluirRisco")}));

    // A risk dialog of the test's: a refusal with its text, then a new risk.
    QList<int> ghes;
    bool aceita = false;
    // Registered in place of the risk dialog. Returning false with a text in pRetorno is a
    // refusal, and that text comes back on the second line of the form's box. Returning true after
    // the insert plays a saved risk.
    qv::contratos::Registra<qv::contratos::risco::IncluirRisco>([&](qv::contratos::risco::IncluirRisco& r) {
        ghes << r.pGHE;
        if (!aceita) {
            r.pRetorno = QStringLiteral("agente duplicado");
            return false;
        }
        sql("INSERT INTO GHERISCO (GHECODIGO, RISCODIGO, AGTCODIGO, RISFONTEGERADORA, RISASO) VALUES (1, 1, 1, "
            "'Compressor novo', 1)");
        return true;
    });
    caixas.clear();
    form->btnNovoRisco->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Problemas para incluir o risco\nagente duplicado"}));
    aceita = true;
    form->btnNovoRisco->click();
    // Both attempts, refused and accepted, received the GHE of the selected scheduling.
    EXPECT_EQ(ghes, QList<int>({1, 1}));
    ASSERT_TRUE(riscos->Active());
    // The test does not refresh the dataset, so the extra row shows that the form reloads the
    // risks after an accepted inclusion.
    EXPECT_EQ(riscos->RecordCount(), antes + 1);

    // Edit by double click on a risk cell, with the row's keys.
    ASSERT_TRUE(riscos->Locate("RISFONTEGERADORA", "Compressor novo"));
    QString editado;
    qv::contratos::Registra<qv::contratos::risco::EditarRisco>([&](qv::contratos::risco::EditarRisco& r) {
        // Joins the four keys into one text so that a single comparison covers them: GHE 1, risk
        // 1, agent 1 and the source give 1/1/1/Compressor novo.
        editado = QStringLiteral("%1/%2/%3/%4").arg(r.pGHE).arg(r.pRisco).arg(r.pAgente).arg(r.pFonteGeradora);
        return true;
    });
    const int r = form->dbgRiscos->GridModel()->rowOf(riscos->RecNo() - 1);
    // Column 1 is an ordinary cell. Column 3 is the check box, where a click could mean a change
    // instead of an edit.
    QTest::mouseDClick(form->dbgRiscos->viewport(), Qt::LeftButton, {},
        form->dbgRiscos->visualRect(form->dbgRiscos->model()->index(r, 1)).center());
    EXPECT_EQ(editado, "1/1/1/Compressor novo");
    foto(form.get(), "agenda_riscos.png");

    // Delete through the risk analysis's server method.
    ASSERT_TRUE(riscos->Locate("RISFONTEGERADORA", "Compressor novo"));
    caixas.clear();
    // Queued after the clear and before the click, because the confirmation is asked inside it.
    caixas.answer(qv::Yes);
    form->btnExcluirRisco->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Deseja excluir o risco?"}));
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISCO WHERE RISFONTEGERADORA = 'Compressor novo'").toInt(), 0);
    // The row is gone from the table and from the grid's dataset, again without a Refresh by the
    // test.
    EXPECT_EQ(riscos->RecordCount(), antes);
}
