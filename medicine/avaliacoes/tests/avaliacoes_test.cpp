// The clinical and psychological evaluations against the stand-in: Editar
// with no record and by name from the register (creating the record first),
// the forms' save, cancel and print, and Imprimir as the queue calls it.
#include "core/contratos/medicina.h"
#include "medicine/avaliacoes/avaliacoes.h"
#include "medicine/outrosexames/tests/fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/vcl.h"

using namespace examestest;
namespace medicina = qv::contratos::medicina;

namespace {

// An empty subclass gives these tests a suite name of their own, while the set-up stays in Exames.
class Avaliacoes : public Exames { };

} // namespace

// Editar on a complementary exam whose evaluation was never made.
TEST_F(Avaliacoes, EditarWithoutRecord)
{
    abreFuncionario();
    QString retorno;
    // Exam 999 has no evaluation, so Editar fails before showing a form and no modal handler is
    // needed.
    EXPECT_FALSE(TfrmAvaliacaoClinicaCadastro::Editar(1, 999, retorno));
    EXPECT_EQ(retorno, "Não foi possível localizar a Avaliação Clínica");
    // Emptied between calls, so that each text can only come from the call just before it.
    retorno.clear();
    EXPECT_FALSE(TfrmAvaliacaoPsicologicaCadastro::Editar(1, 999, retorno));
    EXPECT_EQ(retorno, "Exame não localizado!");
    retorno.clear();
    EXPECT_FALSE(TfrmAvaliacaoClinicaCadastro::Imprimir(1, 999, true, retorno));
    // Ends in a period, unlike the text from Editar above, because imprimeAvaliacao appends it.
    // The psychological print below gives this same text.
    EXPECT_EQ(retorno, "Não foi possível localizar a Avaliação Clínica.");
    retorno.clear();
    EXPECT_FALSE(TfrmAvaliacaoPsicologicaCadastro::Imprimir(1, 999, false, retorno));
    EXPECT_EQ(retorno, "Não foi possível localizar a Avaliação Clínica.");
}

// From the register: a kind-5 exam without an evaluation gets one first, the
// form shows it and "Gravar" saves what was typed; Enter stays in the anamnesis.
TEST_F(Avaliacoes, ClinicalByNameCreatesTheRecordAndSaves)
{
    // 50 is the exam's FEACODIGO, which the query below uses as FEACODIGOCOMP, and 5 is the kind
    // that leads to the clinical evaluation.
    complementar(50, 506, 5, "Avaliação Clínica");
    abreRegistro();
    selecionaComplementar(50);
    bool visto = false;
    // The handler is set before the click because the form is modal: the click further down
    // returns only once the handler has closed it. Without visto, a form that never opened would
    // skip every check in here unnoticed.
    QuandoModal("frmAvaliacaoClinicaCadastro", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmAvaliacaoClinicaCadastro>(w);
        visto = true;
        EXPECT_EQ(d->windowTitle(), "Avalidação Clínica");
        EXPECT_EQ(d->edtFuncionario->text(), "João Carlos da Silva");
        EXPECT_FALSE(d->edtFuncionario->isEnabled());
        digita(d->edtPA1, "120");
        digita(d->edtPA2, "80");
        d->mmAnamnese->setFocus();
        QTest::keyClicks(d->mmAnamnese, "SEM QUEIXAS");
        // Enter must reach the memo as a line break. If the base form's key handling took it, the
        // text would lack the break checked below.
        QTest::keyClick(d->mmAnamnese, Qt::Key_Return);
        QTest::keyClicks(d->mmAnamnese, "NEGA ALERGIAS");
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->mmAnamnese->toPlainText(), "SEM QUEIXAS\nNEGA ALERGIAS");
        foto(d, "avaliacoes_clinica.png");
        clica(d->btnGravar);
    });
    clica(form->abaExames->btnOpeVisuExame);
    ASSERT_TRUE(visto);
    // Reads the table rather than the dataset, which proves that the values reached the server and
    // were not just posted locally.
    const auto linha = server->db().query(QStringLiteral(
        "SELECT AVAPA1, AVAPA2, AVAANAMNESE, PROCODIGO, FUNCODIGO FROM AVALIACAOCLINICA WHERE FEACODIGOCOMP = 50"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0][0].toInt(), 120);
    EXPECT_EQ(linha[0][1].toInt(), 80);
    // Start and content are checked separately, so the test does not depend on how the line break
    // is stored.
    EXPECT_TRUE(linha[0][2].toString().startsWith("SEM QUEIXAS")) << linha[0][2].toString().toStdString();
    EXPECT_TRUE(linha[0][2].toString().contains("NEGA ALERGIAS"));
    // Nobody typed this code: it comes from the complementary exam, passed by editaPorNome when it
    // created the record.
    EXPECT_EQ(linha[0][3].toInt(), 4);
    EXPECT_EQ(linha[0][4].toInt(), 1);
}

// From the register, a kind-6 exam without an evaluation: the record is made
// (with the exam and the professional of the complementary exam) and the
// wizard opens on it.
TEST_F(Avaliacoes, PsychologicalByNameCreatesTheRecord)
{
    complementar(60, 505, 6, "Avaliação Psicológica");
    abreRegistro();
    selecionaComplementar(60);
    bool visto = false;
    QuandoModal("frmAvaliacaoPsicologicaCadastro", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmAvaliacaoPsicologicaCadastro>(w);
        visto = true;
        EXPECT_EQ(d->windowTitle(), "Atendimento Psicológico - Avaliação Psicológica");
        EXPECT_EQ(clinico->cdsAvaliacaoPsicologica->FieldByName("FEACODIGOCOMP")->AsInteger(), 60);
        // Page 1 hides its finish button, so the test has to move to page 2 before it can finish.
        clica(d->tsPagina1->btnProximo());
        d->mmComportamento->setFocus();
        QTest::keyClicks(d->mmComportamento, "COLABORATIVO");
        clica(d->tsPagina2->btnFinalizar());
    });
    clica(form->abaExames->btnOpeVisuExame);
    ASSERT_TRUE(visto);
    const auto linha = server->db().query(QStringLiteral("SELECT PROCODIGO, EXACODIGO, PSICOMPORTAMENTO, PSIFLFILHO "
                                                         "FROM AVALIACAOPSICOLOGICA WHERE FEACODIGOCOMP = 60"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0][0].toInt(), 4);
    // The exam code given to complementar above, carried into the new record.
    EXPECT_EQ(linha[0][1].toInt(), 505);
    EXPECT_EQ(linha[0][2].toString(), "COLABORATIVO");
    EXPECT_EQ(linha[0][3].toInt(), 0);
}

// "Cancelar" after a refused "Gravar" discards every pending change; a print
// that fails says why.
TEST_F(Avaliacoes, ClinicalCancelAfterRefusedSaveAndPrintFailure)
{
    abreFuncionario();
    TClientDataSet* ds = clinico->cdsAvaliacaoClinica;
    bool visto = false;
    QuandoModal("frmAvaliacaoClinicaCadastro", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmAvaliacaoClinicaCadastro>(w);
        visto = true;
        digita(d->edtPA1, "150");
        // The record goes from the server: saving is refused.
        sql(QStringLiteral("DELETE FROM AVALIACAOCLINICA WHERE AVACODIGO = 1"));
        caixas.clear();
        clica(d->btnGravar);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(caixas.shown().isEmpty());
        // Its print cannot find it any more.
        caixas.clear();
        // The print rereads the row, finds none and reports it in a message box. The box text
        // starts with the fixed heading, and the reason follows on its next line.
        clica(d->btnImprimir);
        ASSERT_FALSE(caixas.shown().isEmpty());
        EXPECT_TRUE(caixas.shown().last().text.startsWith("Problemas para imprimir a Avaliação Clínica\r\n"))
            << caixas.shown().last().text.toStdString();
        EXPECT_EQ(caixas.shown().last().caption, "Atenção");
        clica(d->btnCancelar);
        EXPECT_EQ(ds->ChangeCount(), 0);
    });
    QString retorno;
    // True although nothing was saved, because Editar reports only that the evaluation could be
    // opened.
    EXPECT_TRUE(TfrmAvaliacaoClinicaCadastro::Editar(1, 2, retorno)) << retorno.toStdString();
    EXPECT_TRUE(visto);
    // After the cancel, the shared dataset must not be left in edit for its next user.
    EXPECT_EQ(ds->State(), qv::data::DataSetState::Browse);
}

// The psychological wizard: its caption, the detail rules, finish and close.
TEST_F(Avaliacoes, PsychologicalWizard)
{
    abreFuncionario();
    bool visto = false;
    QuandoModal("frmAvaliacaoPsicologicaCadastro", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmAvaliacaoPsicologicaCadastro>(w);
        visto = true;
        EXPECT_EQ(d->windowTitle(), "Atendimento Psicológico - Avaliação Psicológica");
        EXPECT_EQ(d->pcAvaliacao->ActivePage(), d->tsPagina1);
        EXPECT_FALSE(d->pcAvaliacao->TabBar()->isVisible() && d->pcAvaliacao->TabBar()->count() > 0);
        // Every answer "Não" on opening: the details are closed.
        for (QWidget* e : {static_cast<QWidget*>(d->edtQtdFilho), static_cast<QWidget*>(d->edtDetMedicamento),
                 static_cast<QWidget*>(d->edtDetDependencia), static_cast<QWidget*>(d->edtDetProbPsicologico)})
            EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
        // The second argument is the position in the group, not the stored value: 0 picks "Sim",
        // which stores 1, and 1 picks "Não", which stores 0. "Sim" has to come first, since the
        // detail is disabled until then.
        escolhe(d->rgFilho, 0);
        EXPECT_TRUE(d->edtQtdFilho->isEnabled());
        digita(d->edtQtdFilho, "2");
        escolhe(d->rgMedicamento, 0);
        digita(d->edtDetMedicamento, "LOSARTANA");
        escolhe(d->rgDependencia, 0);
        digita(d->edtDetDependencia, "NICOTINA");
        escolhe(d->rgProbPsicologico, 0);
        digita(d->edtDetProbPsicologico, "ANSIEDADE");
        foto(d, "avaliacoes_psicologica_1.png");
        // "Não" clears the details again.
        escolhe(d->rgDependencia, 1);
        EXPECT_FALSE(d->edtDetDependencia->isEnabled());
        // Looks at the field itself: a disabled edit alone would not show that the old answer
        // "NICOTINA" is gone from the row.
        EXPECT_TRUE(clinico->cdsAvaliacaoPsicologica->FieldByName("PSIDETDEPENDENCIA")->IsNull());
        escolhe(d->rgProbPsicologico, 1);
        EXPECT_TRUE(clinico->cdsAvaliacaoPsicologica->FieldByName("PSIDETPROBPISICOLOGICO")->IsNull());
        clica(d->tsPagina1->btnProximo());
        EXPECT_EQ(d->pcAvaliacao->ActivePage(), d->tsPagina2);
        d->mmConclusao->setFocus();
        QTest::keyClicks(d->mmConclusao, "APTO");
        foto(d, "avaliacoes_psicologica_2.png");
        clica(d->tsPagina2->btnFinalizar());
    });
    QString retorno;
    EXPECT_TRUE(TfrmAvaliacaoPsicologicaCadastro::Editar(1, 2, retorno)) << retorno.toStdString();
    ASSERT_TRUE(visto);
    const auto linha = server->db().query(
        QStringLiteral("SELECT PSIFLFILHO, PSIQTDFILHO, PSIDETMEDICAMENTO, PSIFLDEPENDENCIA, PSIDETDEPENDENCIA, "
                       "PSIDETPROBPISICOLOGICO, PSICONCLUSAO FROM AVALIACAOPSICOLOGICA WHERE PSICODIGO = 1"));
    ASSERT_EQ(linha.size(), 1);
    // "Sim" was position 0 in the group and is stored as 1, while the "Não" of PSIFLDEPENDENCIA is
    // stored as 0 and its detail as null rather than as an empty text.
    EXPECT_EQ(linha[0][0].toInt(), 1);
    EXPECT_EQ(linha[0][1].toInt(), 2);
    EXPECT_EQ(linha[0][2].toString(), "LOSARTANA");
    EXPECT_EQ(linha[0][3].toInt(), 0);
    EXPECT_TRUE(linha[0][4].isNull());
    EXPECT_TRUE(linha[0][5].isNull());
    EXPECT_EQ(linha[0][6].toString(), "APTO");

    // Closing from page 1 cancels what was typed.
    visto = false;
    // Second round on the record just saved, so the quantity starts at 2. Answering "Não" empties
    // it in the dataset, yet closing sets mrCancel and Editar sends nothing on that result, so the
    // table still holds 2.
    QuandoModal("frmAvaliacaoPsicologicaCadastro", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmAvaliacaoPsicologicaCadastro>(w);
        visto = true;
        EXPECT_EQ(d->edtQtdFilho->text(), "2");
        escolhe(d->rgFilho, 1);
        EXPECT_TRUE(clinico->cdsAvaliacaoPsicologica->FieldByName("PSIQTDFILHO")->IsNull());
        clica(d->tsPagina1->btnFechar());
    });
    EXPECT_TRUE(TfrmAvaliacaoPsicologicaCadastro::Editar(1, 2, retorno)) << retorno.toStdString();
    EXPECT_TRUE(visto);
    EXPECT_EQ(banco(QStringLiteral("SELECT PSIQTDFILHO FROM AVALIACAOPSICOLOGICA WHERE PSICODIGO = 1")).toInt(), 2);
    EXPECT_EQ(clinico->cdsAvaliacaoPsicologica->ChangeCount(), 0);
}

// Imprimir as the queue calls it by name: previewed, or printed without the
// printer dialog.
TEST_F(Avaliacoes, ImprimirWithAndWithoutPreview)
{
    abreFuncionario();
    // Gives both records a known text, so that the PDFs can be recognised by their content and not
    // only by their title.
    sql(QStringLiteral("UPDATE AVALIACAOPSICOLOGICA SET PSICONCLUSAO = 'APTO PARA A FUNÇÃO' WHERE PSICODIGO = 1"));
    sql(QStringLiteral("UPDATE AVALIACAOCLINICA SET AVAANAMNESE = 'SEM QUEIXAS' WHERE AVACODIGO = 1"));
    capturaSaida();
    medicina::ImprimirAvaliacaoPsicologica psi;
    psi.FUNCODIGO = 1;
    psi.FEACODIGO = 2;
    psi.VISUALIZAR = true;
    // Goes through the registered contract rather than the static method, so the registration is
    // tested as well.
    EXPECT_TRUE(qv::contratos::Chama(psi)) << psi.TEXTO.value_or(QString()).toStdString();
    ASSERT_EQ(previas, 1);
    QString texto = textoPdf(ultimoPdf);
    EXPECT_TRUE(texto.contains("AVALIAÇÃO PSICOLÓGICA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("APTO PARA A FUNÇÃO")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("João Carlos da Silva")) << texto.toStdString();

    medicina::ImprimirAvaliacaoClinica cli;
    cli.FUNCODIGO = 1;
    cli.FEACODIGO = 2;
    cli.VISUALIZAR = false;
    EXPECT_TRUE(qv::contratos::Chama(cli)) << cli.TEXTO.value_or(QString()).toStdString();
    // Still 1 from the psychological print: with VISUALIZAR false the clinical one must add no
    // preview and open no printer dialog, only one printed report.
    EXPECT_EQ(previas, 1);
    EXPECT_EQ(dialogos, 0);
    ASSERT_EQ(impressos, 1);
    texto = textoPdf(ultimoPdf);
    EXPECT_TRUE(texto.contains("AVALIAÇÃO CLÍNICA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("SEM QUEIXAS")) << texto.toStdString();

    // The same contract object is used again with another exam. The reason must now arrive in
    // TEXTO, because a print does not create the missing evaluation.
    cli.FEACODIGO = 777;
    EXPECT_FALSE(qv::contratos::Chama(cli));
    EXPECT_EQ(cli.TEXTO.value_or(QString()), "Não foi possível localizar a Avaliação Clínica.");
}
