// The referral and the confirmation of complementary exams from the employee
// register against the stand-in: the checks in order, one row per chosen
// professional and exam with the keys the server gives, the access codes, the
// links to clinical exams, a refused row, the billing lock and the master
// override written once to the movement log.
#include "core/admin/usuariomaster.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/util/datas.h"
#include "medicine/complementares/complementares.h"
#include "medicine/outrosexames/tests/fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

using namespace examestest;

namespace {

class Complementares : public Exames {
protected:
    void SetUp() override
    {
        Exames::SetUp();
        if (HasFatalFailure())
            return;
        // The complementary exams the database starts with: those written here come after them.
        ultimo = banco(QStringLiteral("SELECT MAX(FEACODIGO) FROM FUNEXAMECOMPLEMENTAR")).toInt();
        anteriores = banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR")).toInt();
        // Who performs which exam for the metalworks (company 1).
        int codigo = 100;
        for (auto [pro, exa] : {std::pair{4, 501}, std::pair{4, 509}, std::pair{2, 504}, std::pair{3, 505}})
            sql(QStringLiteral(
                    "INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (?, 1, ?, ?)"),
                {codigo++, pro, exa});
        // Company 2's own, never offered for company 1.
        sql(QStringLiteral(
            "INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (200, 2, 2, 502)"));
    }
    int ultimo = 0;
    int anteriores = 0;
    TClientDataSet* escolhas() { return dmArqConsulta->DataSet(QStringLiteral("cdsProfExame")); }
    // Ticks the choice of that professional and exam in the grid.
    void marca(TfrmFunExaComplementarManut* d, int pro, int exa)
    {
        auto* g = d->grdProfExame;
        for (int r = 0; r < g->GridModel()->rowCount(); ++r)
            if (g->Valor(r, "PROCODIGO").toInt() == pro && g->Valor(r, "EXACODIGO").toInt() == exa) {
                const QModelIndex i = g->model()->index(r, 2);
                const QRect celula = g->visualRect(i);
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(celula.left() + 10, celula.center().y()));
                QApplication::processEvents();
                ASSERT_EQ(g->Valor(r, "SELECIONADO").toString(), "S") << pro << " " << exa;
                return;
            }
        FAIL() << "no choice " << pro << " " << exa;
    }
    int novos()
    {
        return banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO > ?"), {ultimo}).toInt();
    }
    void mestre()
    {
        QuandoModal("frmAutenticaUsuMaster", [](QWidget* m) {
            auto* a = qobject_cast<TfrmAutenticaUsuMaster*>(m);
            a->edtUsuario->setText("DEMO");
            a->edtSenha->setText("demo123");
            a->btnAutentica->click();
        });
    }
    int movimentos()
    {
        return banco(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO WHERE MOVTITULO = "
                                    "'Alteração na Data de Realização do Exame Complementar'"))
            .toInt();
    }
};

} // namespace

// The choice list: the professionals that perform each exam for the company.
TEST_F(Complementares, ChoiceListOfTheCompany)
{
    TClientDataSet* p = escolhas();
    p->Close();
    p->Params().ParamByName("EMPCODIGO").SetValue(1);
    p->Open();
    QStringList linhas;
    for (p->First(); !p->Eof(); p->Next())
        linhas << p->FieldByName("PRONOME")->AsString() + " / " + p->FieldByName("EXANOMECOMERCIAL")->AsString();
    EXPECT_EQ(linhas,
        QStringList({"Ana Paula Ribeiro / Espirometria", "Carlos Eduardo Lima / Avaliação Psicológica",
            "Laboratório Análises Vida Ltda / Audiometria Tonal",
            "Laboratório Análises Vida Ltda / Hemograma Completo"}));
}

// "Gravar": the checks in order, each keeping the dialog open and writing
// nothing; then three exams of two professionals, saved with the server's
// keys, two access codes, the realised date, and linked to the chosen
// clinical exam.
TEST_F(Complementares, ReferralChecksInOrderAndSave)
{
    abreRegistro();
    bool visto = false;
    QuandoModal("frmFunExaComplementarManut", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmFunExaComplementarManut>(w);
        visto = true;
        EXPECT_EQ(d->windowTitle(), "Manutenção - Exames Complementares");
        EXPECT_EQ(d->meDataCadastro->text(), "16/12/2026");
        EXPECT_FALSE(d->meDataRealizacao->isEnabled());
        auto grava = [&](const char* esperado) {
            caixas.clear();
            clica(d->btnGravar);
            ASSERT_FALSE(caixas.shown().isEmpty()) << esperado;
            EXPECT_EQ(caixas.shown().last().text, QString::fromUtf8(esperado));
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(novos(), 0);
        };
        grava("Selecione pelo menos um exame");
        marca(d, 4, 501);
        marca(d, 2, 504);
        marca(d, 4, 509);
        grava("Tipo de exame inválido!");
        escolhe(d->rgTipoExame, 1);
        grava("Periodicidade inválida!");
        digita(d->edtPeriodicidade, "12a");
        EXPECT_EQ(d->edtPeriodicidade->text(), "12");
        d->meDataCadastro->clear();
        grava("Data de encaminhamento inválida!");
        d->meDataCadastro->setText("15/04/2026");
        clica(d->chkRealizados);
        EXPECT_TRUE(d->meDataRealizacao->isEnabled());
        grava("Informe a Data de Realização");
        d->meDataRealizacao->setText("16/12/2026");
        grava("Data do Exames Complementares incompatível com o último faturamento!");
        d->meDataCadastro->setText("14/12/2026");
        clica(d->chkAlterados);
        digita(d->edtObservacao, "JEJUM DE 8 HORAS");
        // The clinical exam 2 chosen to link the new exams to.
        TClientDataSet* rec = clinico->cdsRecExameComplementar;
        if (!rec->Active())
            rec->CreateDataSet();
        rec->Append();
        rec->FieldByName("FEACODIGO")->SetAsInteger(2);
        rec->Post();
        foto(d, "complementares_encaminhamento.png");
        caixas.clear();
        clica(d->btnGravar);
        EXPECT_FALSE(d->isVisible());
    });
    clica(form->abaExames->btnIncExaComplementar);
    ASSERT_TRUE(visto);
    const auto linhas = server->db().query(
        QStringLiteral("SELECT FEACODIGO, PROCODIGO, EXACODIGO, FEATIPOEXAME, FEAPERIODICIDADE, "
                       "date(FEADTENCAMINHADO), FEAREALIZADO, "
                       "date(FEADTREALIZADO), FEARESULTADO, FEAOBSERVACAO, ATESENHACODIGO FROM FUNEXAMECOMPLEMENTAR "
                       "WHERE FEACODIGO > ? ORDER BY FEACODIGO"),
        {ultimo});
    ASSERT_EQ(linhas.size(), 3);
    // In professional and exam order: 2/504, 4/501, 4/509.
    const int esperado[][2] = {{2, 504}, {4, 501}, {4, 509}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(linhas[i][0].toInt(), ultimo); // the server's key, not the list's record number
        EXPECT_EQ(linhas[i][1].toInt(), esperado[i][0]);
        EXPECT_EQ(linhas[i][2].toInt(), esperado[i][1]);
        EXPECT_EQ(linhas[i][3].toInt(), 2);
        EXPECT_EQ(linhas[i][4].toInt(), 12);
        EXPECT_EQ(linhas[i][5].toString(), "2026-12-14");
        EXPECT_EQ(linhas[i][6].toInt(), 1);
        EXPECT_EQ(linhas[i][7].toString(), "2026-12-16");
        EXPECT_EQ(linhas[i][8].toInt(), 1);
        EXPECT_EQ(linhas[i][9].toString(), "JEJUM DE 8 HORAS");
        EXPECT_FALSE(linhas[i][10].toString().isEmpty());
    }
    EXPECT_NE(linhas[0][10].toString(), linhas[1][10].toString());
    EXPECT_EQ(linhas[1][10].toString(), linhas[2][10].toString());
    // The three are linked to the clinical exam, and the earlier exams kept.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM FUNASO WHERE FEACODIGOCLINICO = 2 AND FEACODIGOCOMPL > ?"), {ultimo})
            .toInt(),
        3);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO <= ?"), {ultimo}).toInt(),
        anteriores);
    EXPECT_EQ(clinico->cdsRecExameComplementar->RecordCount(), 0);
    EXPECT_FALSE(escolhas()->Filtered());
}

// A row the server refuses leaves the earlier ones saved and the loop goes on.
TEST_F(Complementares, RefusedRowLeavesTheEarlierSaved)
{
    sql(QStringLiteral("CREATE TRIGGER recusa_hemograma BEFORE INSERT ON FUNEXAMECOMPLEMENTAR "
                       "WHEN NEW.EXACODIGO = 509 BEGIN SELECT RAISE(ABORT, 'Exame recusado'); END"));
    abreRegistro();
    bool visto = false;
    QuandoModal("frmFunExaComplementarManut", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmFunExaComplementarManut>(w);
        visto = true;
        marca(d, 4, 501);
        marca(d, 4, 509);
        marca(d, 3, 505);
        escolhe(d->rgTipoExame, 0);
        digita(d->edtPeriodicidade, "6");
        caixas.clear();
        clica(d->btnGravar);
        EXPECT_FALSE(caixas.shown().isEmpty()); // the refusal was told
    });
    clica(form->abaExames->btnIncExaComplementar);
    ASSERT_TRUE(visto);
    const auto linhas = server->db().query(
        QStringLiteral("SELECT EXACODIGO FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO > ? ORDER BY EXACODIGO"), {ultimo});
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][0].toInt(), 501);
    EXPECT_EQ(linhas[1][0].toInt(), 505);
}

// Confirmation: what it loads, not performed clearing the date, altered
// without an interpretation keeping the stored one; no billing check and no
// date change without the override.
TEST_F(Complementares, ConfirmationLoadsAndSaves)
{
    sql(QStringLiteral("UPDATE FUNEXAMECOMPLEMENTAR SET FEARESULTADO = 1, FEAINTERPR = 2, FEAPERIODICIDADE = 12, "
                       "FEARESULTADOENTREGUE = 1, FEAOBSERVACAO = 'OK' WHERE FEACODIGO = 3"));
    abreRegistro();
    selecionaComplementar(3);
    bool visto = false;
    QuandoModal("frmConfirmaExameComplementar", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmConfirmaExameComplementar>(w);
        visto = true;
        EXPECT_EQ(d->meDataEncaminhado->text(), "10/06/2025");
        EXPECT_FALSE(d->meDataEncaminhado->isEnabled());
        EXPECT_TRUE(d->chkRealizado->isChecked());
        EXPECT_EQ(d->meDataRealizacao->text(), "12/06/2025");
        EXPECT_TRUE(d->chkAlterado->isChecked());
        EXPECT_TRUE(d->cbInterpretacao->isEnabled());
        EXPECT_EQ(d->cbInterpretacao->currentText(), "2 - SC");
        EXPECT_EQ(d->sePeriodicidade->value(), 12);
        EXPECT_TRUE(d->chkEntregue->isChecked());
        EXPECT_EQ(d->edtObservacoes->text(), "OK");
        foto(d, "complementares_confirmacao.png");
        clica(d->chkRealizado);
        EXPECT_FALSE(d->meDataRealizacao->isEnabled());
        EXPECT_FALSE(qv::medicine::DataMascara(d->meDataRealizacao->text()).isValid());
        clica(d->chkAlterado);
        EXPECT_FALSE(d->cbInterpretacao->isEnabled());
        clica(d->chkAlterado);
        d->cbInterpretacao->setCurrentIndex(-1);
        caixas.clear();
        clica(d->btnGravar);
        EXPECT_TRUE(caixas.shown().isEmpty()); // a billed date, but no check without the override
        EXPECT_FALSE(d->isVisible());
    });
    form->abaExames->grdExaComplementarDblClick();
    ASSERT_TRUE(visto);
    const auto l
        = server->db().query(QStringLiteral("SELECT FEAREALIZADO, FEADTREALIZADO, FEARESULTADO, FEAINTERPR, "
                                            "date(FEADTENCAMINHADO) FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 3"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0][0].toInt(), 0);
    EXPECT_TRUE(l[0][1].isNull());
    EXPECT_EQ(l[0][2].toInt(), 1);
    EXPECT_EQ(l[0][3].toInt(), 2);
    EXPECT_EQ(l[0][4].toString(), "2025-06-10");
}

// The master override of the referral date: no entry without a reason; with
// one, a single movement row carrying it, and the billing check then runs.
TEST_F(Complementares, MasterOverrideAndBillingCheck)
{
    abreRegistro();
    selecionaComplementar(2);
    bool visto = false;
    QuandoModal("frmConfirmaExameComplementar", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmConfirmaExameComplementar>(w);
        visto = true;
        mestre();
        QuandoModal("frmEmpMovMotivo", [](QWidget* m) { qobject_cast<TfrmEmpMovMotivo*>(m)->btnCancelar->click(); });
        QTest::mouseDClick(d->lblInterpretacao, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(d->meDataEncaminhado->isEnabled());
        EXPECT_EQ(movimentos(), 0);
        mestre();
        QuandoModal("frmEmpMovMotivo", [](QWidget* m) {
            auto* mm = qobject_cast<TfrmEmpMovMotivo*>(m);
            mm->mmMotivo->setPlainText("Data digitada errada");
            mm->btnGravar->click();
        });
        QTest::mouseDClick(d->lblDataCadastro, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(d->meDataEncaminhado->isEnabled());
        EXPECT_EQ(movimentos(), 1);
        // A billed date is refused now.
        d->meDataEncaminhado->setText("20/04/2026");
        caixas.clear();
        clica(d->btnGravar);
        ASSERT_FALSE(caixas.shown().isEmpty());
        EXPECT_EQ(caixas.shown().last().text, "Data do Exames Complementares incompatível com o último faturamento!");
        EXPECT_TRUE(d->isVisible());
        d->meDataEncaminhado->setText("05/12/2026");
        clica(d->btnGravar);
        EXPECT_FALSE(d->isVisible());
    });
    form->abaExames->grdExaComplementarDblClick();
    ASSERT_TRUE(visto);
    EXPECT_EQ(movimentos(), 1);
    const auto linhas
        = server->db().query(QStringLiteral("SELECT MOVDESCRICAO, MOVMOTIVO FROM MOVIMENTACAO WHERE MOVTITULO = "
                                            "'Alteração na Data de Realização do Exame Complementar'"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(),
        "Alteração na Data de Realização do Exame Hemograma CompletoFuncionário, João Carlos da Silva, através da "
        "Senha Master pelo usuário Usuário Demonstração");
    EXPECT_EQ(linhas[0][1].toString(), "Data digitada errada");
    EXPECT_EQ(
        banco(QStringLiteral("SELECT date(FEADTENCAMINHADO) FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 2")).toString(),
        "2026-12-05");
}
