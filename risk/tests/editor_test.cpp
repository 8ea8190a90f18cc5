// The risk-analysis editor against the stand-in: the opening rules with the
// session's núcleo and customer put back, edit and view modes, the save rules in
// order, the module check, the header's searches, the documents tab, closing
// without saving, the GHE copy and paste, and screenshots of every tab.
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "platform/ui/dbcontrols.h"
#include "registry/pesquisas/cnaepesquisa.h"
#include "registry/pesquisas/postopesquisa.h"
#include "risk/detalhes/ghe.h"
#include "risk/tests/editor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

using qv::data::TClientDataSet;
using risktest::Editor;

namespace {

// Reads a field of the open analysis as text, through the global dmArqAnaliseRisco rather than the
// fixture's ar. SetUp points that global at ar and TearDown clears it, so this works only while a
// case is running. Codes come back as strings too, which is why later checks compare with "3" or
// "2".
QString campo(const char* nome)
{
    return dmArqAnaliseRisco->cdsAnaliseRisco->FieldByName(QLatin1String(nome))->AsString();
}

} // namespace

// Each row asks for mode 1, so a row that ends in mode 2 got there through the opening rules and
// not through the argument. What the editor shows is copied to locals while it is open, and
// checked once abre has returned.
TEST_F(Editor, OpeningRulesGiveTheModeAndPutTheSessionBack)
{
    // `modo` is the iTipoTela expected inside the editor: 1 edits, 2 views. The refused row
    // carries 0, which is not compared because the editor never shows there. `caixas` is compared
    // as a list, so the order of the messages counts as well as their text.
    const struct {
        const char* caso;
        int analise;
        bool override_;
        bool abre;
        int modo;
        QStringList caixas;
    } casos[] = {
        {"new analysis, edit", 6, false, true, 1, {}},
        {"active, no override", 1, false, true, 2, {"Análise Ativa, disponível somente para leitura !"}},
        {"active with override", 1, true, true, 1, {}},
        {"restricted company with override", 5, true, true, 2, {"Empresa com Restrição no cadastro!"}},
        {"concluded and active, no override", 3, false, false, 0,
            {"Análise Ativa, disponível somente para leitura !",
                "Analise de Risco Finalizada, não é possível editá-la!"}},
        {"concluded and active with override", 3, true, true, 1, {}},
    };
    // The user works in another núcleo of the customer; the editor runs in the company's.
    sql("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (77, 1, 'Núcleo Leste')");
    // The metal works' active analysis back in conferência; the builder's stays concluded.
    sql("UPDATE ANALISERISCO SET ANASTATUS = 3 WHERE ANACODIGO = 1");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The access level has to be installed before abre, because the opening rules read it on
        // the way in. Analysis 1 shows the effect: without the override it opens in mode 2 with
        // one message, with it in mode 1 and no message.
        Override(c.override_);
        // Set again for each row, so that a session left changed by one row cannot pass for the
        // starting value of the next.
        Sessao.NucCodigo = 77;
        Sessao.CliCodigo = 1;
        caixas.clear();
        int nucleoDentro = 0, modo = 0;
        bool sair = false, gravar = false;
        // The references to locals are good for the whole walk: abre clears its watches before it
        // returns, so the lambda cannot run later. The buttons are read before the click, since
        // closing the window hides them too.
        const bool abriu = abre(c.analise, 1, [&](TfrmAnaliseRiscoManut* f) {
            nucleoDentro = Sessao.NucCodigo;
            modo = f->iTipoTela;
            sair = f->btnSair->isVisible();
            gravar = f->btnGravar->isVisible() && f->btnCancelar->isVisible();
            (f->btnSair->isVisible() ? f->btnSair : f->btnCancelar)->click();
        });
        EXPECT_EQ(abriu, c.abre);
        EXPECT_EQ(caixas.texts(), c.caixas);
        // On the refused row the walk did not run and the locals still hold their initial zeros,
        // so there is nothing to compare.
        if (c.abre) {
            EXPECT_EQ(nucleoDentro, 1); // the company's núcleo while open
            EXPECT_EQ(modo, c.modo);
            EXPECT_EQ(sair, c.modo == 2);
            EXPECT_EQ(gravar, c.modo == 1);
        }
        // 77 differs from the 1 seen inside the editor, so finding it here proves that the núcleo
        // was put back. The checks from here on hold for the refused row as well: no editor
        // pointer left behind and no pending change in the analysis.
        EXPECT_EQ(Sessao.NucCodigo, 77);
        EXPECT_EQ(Sessao.CliCodigo, 1);
        EXPECT_EQ(frmAnaliseRiscoManut, nullptr);
        EXPECT_EQ(ar->cdsAnaliseRisco->ChangeCount(), 0);
    }
    Sessao.NucCodigo = 1;
}

// The refusal comes from the opening itself, after prepara has read the company again.
TEST_F(Editor, ACompanyWithNeitherServiceIsRefusedBeforeTheEditor)
{
    // SetUp gives companies 1 and 2 both services, so they are taken away here. This must come
    // before abre, which reopens the company's dataset and so picks up the new flags.
    sql("UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 0 WHERE EMPCODIGO = 1");
    // The walk is not expected to run. Should the editor show after all, the click on Cancelar
    // closes it, so the case fails on the returned value instead of waiting in an open window.
    EXPECT_FALSE(abre(6, 1, [](TfrmAnaliseRiscoManut* f) { f->btnCancelar->click(); }));
    EXPECT_EQ(caixas.texts(), QStringList({"Empresa sem acesso a esse tipo de Serviço!"}));
    // One service is enough to open.
    sql("UPDATE EMPRESA SET EMPSEGURANCA = 1 WHERE EMPCODIGO = 1");
    caixas.clear();
    EXPECT_TRUE(abre(6, 1, [](TfrmAnaliseRiscoManut* f) { f->btnCancelar->click(); }));
    // The two globals hold letters derived from the company's flags: EMPMEDICINA 0 gives "N" and
    // EMPSEGURANCA 1 gives "S".
    EXPECT_EQ(ModuloEmpresaM, "N");
    EXPECT_EQ(ModuloEmpresaS, "S");
}

TEST_F(Editor, ViewModeLocksWhatWritesAndKeepsSearchesAndViewing)
{
    // The call below still passes mode 1, so the locking checked there has to come from the
    // opening rules with the override off.
    Override(false);
    abre(1, 1, [&](TfrmAnaliseRiscoManut* f) {
        // Pages such as the comments and documents tabs are built when first shown, so they are
        // brought to the front before their controls are touched.
        montaTodas(f);
        EXPECT_TRUE(f->abaCabecalho->edtRazaoSocial->isReadOnly());
        EXPECT_TRUE(f->abaCabecalho->dteRealizacao->isReadOnly());
        EXPECT_TRUE(f->abaComentarios->mmIncComentario->isReadOnly());
        EXPECT_FALSE(f->abaDocumentos->chkLaudo->isEnabled());
        EXPECT_FALSE(f->abaDocumentos->lcbModeloPPRA->isEnabled());
        // The buttons are checked in a loop, so a failure prints the object name; without it the
        // message would not tell which button stayed enabled.
        for (qv::ui::TcxButton* b : f->BotoesListas)
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        for (qv::ui::TcxButton* b : {f->abaFotosSetor->btnIncSetFoto, f->abaFotosSetor->btnExcSetFoto,
                 f->abaProfissionais->btnSobeProfissional, f->abaProfissionais->btnDesceProfissional,
                 f->abaSetor->btnCopiarGHE, f->abaSetor->btnColarGHE, f->abaDocumentos->btnArquivarAnalise})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Tag 1: the searches and the comment button stay enabled.
        for (qv::ui::TcxButton* b : {f->abaCabecalho->btnPesqCNAE, f->abaCabecalho->btnPesqPosto,
                 f->abaComentarios->btnIncComentario, f->btnSair})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        // An active analysis offers no move.
        for (qv::ui::TcxButton* b : {f->btnOpeLiberarAnalise, f->btnOpeConfTecnico, f->btnOpeConcluiAnalise})
            EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
        // A comment cannot be added: the box takes no text.
        f->pcAnaliseRisco->SetActivePage(f->tsComentario);
        f->abaComentarios->mmIncComentario->setFocus();
        // The keys are really sent, to prove that the box drops them. The button clicked next is
        // enabled even in view mode, so the empty box is what it has to deal with.
        risktest::digita(f->abaComentarios->mmIncComentario, "não entra");
        EXPECT_TRUE(f->abaComentarios->mmIncComentario->toPlainText().isEmpty());
        clica(f->abaComentarios->btnIncComentario);
        clica(f->btnSair);
    });
    // Two comments are stored for analysis 1 before the case, and the click on the enabled button
    // must not have added a third.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ARSTATUS WHERE ANACODIGO = 1").toInt(), 2);
}

// A tab built the first time it is shown comes before the bottom row in the Tab
// order, as the tabs built with the editor do.
TEST_F(Editor, TheTabsBuiltWhenShownComeBeforeTheBottomRowInTheTabOrder)
{
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        // Qt's focus chain is a ring that passes through the window itself. Starting after w,
        // reaching btnCancelar before f means w comes ahead of the bottom row; reaching f first
        // means the walk wrapped round and w lies behind it. A new control appended at the end of
        // the chain would give false.
        const auto antesDoRodape = [f](QWidget* w) {
            for (QWidget* p = w->nextInFocusChain(); p != f; p = p->nextInFocusChain())
                if (p == f->btnCancelar)
                    return true;
            return false;
        };
        // Checked before any change of tab: this page is there from the start and sets the order
        // that the pages built later must follow.
        EXPECT_TRUE(antesDoRodape(f->abaSetores->btnExcSetor));
        for (qv::ui::TTabSheet* t : {f->tsAnaEquipamento, f->tsProfissional}) {
            f->pcDadosAnalise->SetActivePage(t);
            QApplication::processEvents();
        }
        EXPECT_TRUE(antesDoRodape(f->abaEquipamentos->btnExcEquipamento));
        EXPECT_TRUE(antesDoRodape(f->abaProfissionais->btnDesceProfissional));
        f->pcAnaliseRisco->SetActivePage(f->tsComentario);
        QApplication::processEvents();
        EXPECT_TRUE(antesDoRodape(f->abaComentarios->btnIncComentario));
        f->btnCancelar->click();
    });
}

// The header's fields are emptied together and given back one by one, so each click on Gravar
// meets exactly one rule as the first that fails. After the last field is back, the same button
// must save.
TEST_F(Editor, SaveRulesInOrderWithTheirTabAndFocusThenTheSaveReachesTheServer)
{
    // `voltaAba` tells whether the refusal brings the header tab to the front. The company name's
    // rule does not, so the documents tab stays in front for it.
    struct Regra {
        const char* campo; // emptied in turn
        const char* texto;
        bool voltaAba;
    };
    // The order of the rows is the order in which the rules must speak. With the five fields empty
    // the first click tells of ANARAZAOSOCIAL; once that is filled, the second tells of
    // ANADATAREALIZACAO, and so on down to the CNAE.
    const Regra regras[] = {
        {"ANARAZAOSOCIAL", "Razão Social inválida. Verifique!", false},
        {"ANADATAREALIZACAO", "Data de Realização inválida. Verifique!", true},
        {"ANADATAVALIDADE", "Data de Validade inválida. Verifique", true},
        {"POSNOME", "Posto de Trabalho inválido. Verifique!", true},
        {"CNADESCRICAO", "CNAE inválido. Verifique!", true},
    };
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        TClientDataSet* a = ar->cdsAnaliseRisco;
        // The values are kept before anything is cleared, so that each rule can be satisfied with
        // what the analysis really held.
        QMap<QString, QVariant> antes;
        for (const Regra& r : regras)
            antes[QLatin1String(r.campo)] = a->FieldByName(QLatin1String(r.campo))->Value();
        // Every field emptied: the rules tell one at a time, in order.
        for (const Regra& r : regras)
            a->FieldByName(QLatin1String(r.campo))->Clear();
        QApplication::processEvents();
        for (const Regra& r : regras) {
            SCOPED_TRACE(r.campo);
            // Every pass starts away from the header. Were tsEmpresa already in front, a rule that
            // fails to switch tabs could not be told from one that does.
            f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
            caixas.clear();
            clica(f->btnGravar);
            // An ASSERT here leaves the lambda and not the test. The editor is then still open,
            // and abre reports that and closes it with mrCancel.
            ASSERT_EQ(caixas.count(), 1);
            EXPECT_EQ(caixas.last().text, QString::fromUtf8(r.texto));
            EXPECT_EQ(caixas.last().caption, "Informação");
            EXPECT_EQ(f->pcAnaliseRisco->ActivePage() == f->tsEmpresa, r.voltaAba);
            EXPECT_TRUE(f->isVisible());
            // Filling the field just tested moves the next click on to the next rule. Leaving it
            // empty would bring the same message again.
            a->FieldByName(QLatin1String(r.campo))->SetValue(antes[QLatin1String(r.campo)]);
            QApplication::processEvents();
        }
        // The focus went to the CNAE box for the last rule.
        EXPECT_EQ(QApplication::focusWidget(), f->abaCabecalho->edtCNAE);
        // All set: typed changes reach the server and the editor closes.
        f->pcAnaliseRisco->SetActivePage(f->tsEmpresa);
        f->abaCabecalho->edtRazaoSocial->setFocus();
        f->abaCabecalho->edtRazaoSocial->selectAll();
        risktest::digita(f->abaCabecalho->edtRazaoSocial, "Metalúrgica Exemplo Ltda - Matriz");
        // Tab leaves the box as a user would, so the typed text is handed over before Gravar is
        // clicked.
        QTest::keyClick(f->abaCabecalho->edtRazaoSocial, Qt::Key_Tab);
        caixas.clear();
        clica(f->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        EXPECT_FALSE(f->isVisible());
    });
    // Read from the server's table, not from the client's dataset, which would hold the typed name
    // even if nothing had been sent.
    EXPECT_EQ(banco("SELECT ANARAZAOSOCIAL FROM ANALISERISCO WHERE ANACODIGO = 6").toString(),
        "Metalúrgica Exemplo Ltda - Matriz");
}

// Laudo needs the company's safety service. PCMSO needs medicine either in the company or in the
// núcleo, the latter given by Sessao.ModuloM.
TEST_F(Editor, TheModuleCheckRefusesLaudoWithoutSafetyAndPcmsoWithoutMedicineAnywhere)
{
    // The third and fourth rows differ only in nucleoM: with company medicine at 0, "S" lets PCMSO
    // be saved and "N" refuses it. Each row leaves the company at least one service, because with
    // neither the editor would not open and the save could not be tried.
    const struct {
        const char* caso;
        int medicina, seguranca;
        const char* nucleoM;
        int laudo, pcmso;
        bool grava;
    } casos[] = {
        {"Laudo without safety", 1, 0, "S", 1, 0, false},
        {"no Laudo without safety", 1, 0, "S", 0, 1, true},
        {"PCMSO without medicine, núcleo has it", 0, 1, "S", 0, 1, true},
        {"PCMSO without medicine anywhere", 0, 1, "N", 0, 1, false},
        {"both services", 1, 1, "N", 1, 1, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        sql("UPDATE EMPRESA SET EMPMEDICINA = ?, EMPSEGURANCA = ? WHERE EMPCODIGO = 1", {c.medicina, c.seguranca});
        Sessao.ModuloM = QString::fromLatin1(c.nucleoM);
        caixas.clear();
        abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
            f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
            // The box is clicked only if it differs from the wanted state, because saved rows
            // carry over to the next opening. The second row stores Laudo as 0, for instance, so
            // the last row has to tick it again.
            if (f->abaDocumentos->chkLaudo->isChecked() != (c.laudo == 1))
                clica(f->abaDocumentos->chkLaudo);
            if (f->abaDocumentos->chkPCMSO->isChecked() != (c.pcmso == 1))
                clica(f->abaDocumentos->chkPCMSO);
            clica(f->btnGravar);
            if (c.grava) {
                EXPECT_FALSE(f->isVisible());
                EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
            } else {
                ASSERT_EQ(caixas.count(), 1);
                EXPECT_EQ(caixas.last().text, "Empresa sem acesso a esse tipo de Serviço!");
                EXPECT_EQ(caixas.last().caption, "Atenção");
                // Gravar was clicked with the documents tab in front, so finding the header here
                // shows that the refusal changed the tab. The editor stays open after a refusal
                // and has to be closed by the case.
                EXPECT_EQ(f->pcAnaliseRisco->ActivePage(), f->tsEmpresa);
                clica(f->btnCancelar);
            }
        });
        // A refused row writes nothing, so the table would still show what an earlier row saved;
        // only saved rows are read back.
        if (c.grava) {
            EXPECT_EQ(banco("SELECT ANALAUDO FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), c.laudo);
            EXPECT_EQ(banco("SELECT ANAPCMSO FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), c.pcmso);
        }
    }
}

TEST_F(Editor, CnaeByEnterAndBySearchTheWorkPostSearchAndTheEmissionDate)
{
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        // Enter in "Estado" goes to "Grau de Risco".
        risktest::foca(f->abaCabecalho->cbxEstado);
        // The key goes to the child that holds the focus inside the control, if there is one, and
        // otherwise to the control itself.
        QTest::keyClick(f->abaCabecalho->cbxEstado->focusWidget() ? f->abaCabecalho->cbxEstado->focusWidget()
                                                                  : f->abaCabecalho->cbxEstado,
            Qt::Key_Return);
        EXPECT_EQ(f->focusWidget(), f->findChild<QWidget*>("edtANAGRAURISCO"));
        // Enter in the CNAE box: a code that does not exist, then one that does.
        f->abaCabecalho->edtCNAE->setFocus();
        f->abaCabecalho->edtCNAE->selectAll();
        risktest::digita(f->abaCabecalho->edtCNAE, "9999999");
        caixas.clear();
        QTest::keyClick(f->abaCabecalho->edtCNAE, Qt::Key_Return);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, "Código de CNAE inválido!");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        f->abaCabecalho->edtCNAE->setFocus();
        f->abaCabecalho->edtCNAE->selectAll();
        risktest::digita(f->abaCabecalho->edtCNAE, "4120400");
        QTest::keyClick(f->abaCabecalho->edtCNAE, Qt::Key_Return);
        EXPECT_EQ(campo("CNACODIGO"), "4120400");
        EXPECT_EQ(campo("CNADESCRICAO"), "Construção de edifícios");

        // The search: the CNAE picked there, with its degree of risk.
        sql("UPDATE ANALISERISCO SET ANAGRAURISCO = 1 WHERE ANACODIGO = 6");
        // The open record is lowered to 1 along with the stored row, because the SQL alone does
        // not touch a record already loaded. The 3 found after the search can then only have come
        // from the chosen CNAE.
        ar->cdsAnaliseRisco->FieldByName("ANAGRAURISCO")->SetAsInteger(1);
        // The watch has to be set before the click. The click opens a modal window and does not
        // return until it closes, so the dialog is driven from a timer that fires while it is
        // open.
        quando("frmCNAEPesquisa", [](QWidget* w) {
            auto* p = static_cast<TfrmCNAEPesquisa*>(w);
            risktest::digita(p->edtPesquisa, "1091102");
            QTest::mouseClick(p->btnPesquisar, Qt::LeftButton);
            QTest::mouseClick(p->btnOK, Qt::LeftButton);
        });
        clica(f->abaCabecalho->btnPesqCNAE);
        EXPECT_EQ(campo("CNACODIGO"), "1091102");
        EXPECT_EQ(campo("ANAGRAURISCO"), "3");

        // The work post of the company, picked in its search.
        quando("frmPostoPesquisa", [](QWidget* w) {
            auto* p = static_cast<TfrmPostoPesquisa*>(w);
            EXPECT_EQ(p->pEmpCodigo, 1);
            risktest::digita(p->edtPesquisa, "Depósito");
            QTest::mouseClick(p->btnPesquisar, Qt::LeftButton);
            QTest::mouseClick(p->btnOK, Qt::LeftButton);
        });
        clica(f->abaCabecalho->btnPesqPosto);
        EXPECT_EQ(campo("POSCODIGO"), "2");
        EXPECT_EQ(campo("POSNOME"), "Filial - Depósito Leste");

        // Leaving "Realização" with "Emissão" empty copies the date.
        ar->cdsAnaliseRisco->FieldByName("ANADATAEMISSAODOC")->Clear();
        QApplication::processEvents();
        risktest::foca(f->abaCabecalho->dteRealizacao);
        f->abaCabecalho->dteRealizacao->selectAll();
        // The digits are day, month and year: 05122026 is 5 December 2026, not 12 May.
        risktest::digita(f->abaCabecalho->dteRealizacao, "05122026");
        QTest::keyClick(f->abaCabecalho->dteRealizacao, Qt::Key_Tab);
        EXPECT_EQ(ar->cdsAnaliseRisco->FieldByName("ANADATAEMISSAODOC")->AsDateTime().date(), QDate(2026, 12, 5));
        caixas.clear();
        clica(f->btnGravar);
        EXPECT_FALSE(f->isVisible()) << caixas.texts().join('|').toStdString();
    });
    // The three columns are joined into one string, so a single comparison covers the code, the
    // post and its name, and a null in any of them makes it fail.
    EXPECT_EQ(banco("SELECT CNACODIGO || '/' || POSCODIGO || '/' || POSNOME FROM ANALISERISCO WHERE ANACODIGO = 6")
                  .toString(),
        "1091102/2/Filial - Depósito Leste");
    EXPECT_TRUE(
        banco("SELECT ANADATAEMISSAODOC FROM ANALISERISCO WHERE ANACODIGO = 6").toString().startsWith("2026-12-05"));
}

TEST_F(Editor, CancelEscAndTheCloseBoxDiscardThePendingHeader)
{
    const struct {
        const char* caso;
        std::function<void(TfrmAnaliseRiscoManut*)> fecha;
    } casos[] = {
        {"Cancelar", [](TfrmAnaliseRiscoManut* f) { f->btnCancelar->click(); }},
        {"Esc", [](TfrmAnaliseRiscoManut* f) { QTest::keyClick(f->abaCabecalho->edtRazaoSocial, Qt::Key_Escape); }},
        {"close box", [](TfrmAnaliseRiscoManut* f) { f->close(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        caixas.clear();
        abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
            f->abaCabecalho->edtRazaoSocial->setFocus();
            risktest::digita(f->abaCabecalho->edtRazaoSocial, " XYZ");
            // Leaving the box turns the typed text into a pending change of the record, and the
            // focus then goes back so that Esc starts from the box. Without the Tab there might be
            // nothing pending to discard.
            QTest::keyClick(f->abaCabecalho->edtRazaoSocial, Qt::Key_Tab);
            f->abaCabecalho->edtRazaoSocial->setFocus();
            c.fecha(f);
        });
        // Nothing is left for a later apply: a plain apply sends nothing.
        EXPECT_EQ(ar->cdsAnaliseRisco->ChangeCount(), 0);
        // The count of changes does not cover an edit begun and not yet posted, so the state is
        // checked as well.
        EXPECT_NE(ar->cdsAnaliseRisco->State(), qv::data::DataSetState::Edit);
        EXPECT_EQ(ar->cdsAnaliseRisco->ApplyUpdates(0), 0);
        EXPECT_EQ(banco("SELECT ANARAZAOSOCIAL FROM ANALISERISCO WHERE ANACODIGO = 6").toString(),
            "Metalúrgica Exemplo Ltda");
    }
}

TEST_F(Editor, DocumentsTabFollowsItsCheckBoxes)
{
    // Fixes the starting point: Laudo unticked, and no name for the survey. The Levantamento box
    // has to follow from the name, so a null leaves it unticked and its edit disabled.
    sql("UPDATE ANALISERISCO SET ANALAUDO = 0, ANAPCMSOLEVANTAMENTO = NULL WHERE ANACODIGO = 6");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
        QApplication::processEvents();
        EXPECT_FALSE(f->abaDocumentos->chkPericulosidade->isVisible());
        EXPECT_FALSE(f->abaDocumentos->chkInsalubridade->isVisible());
        EXPECT_FALSE(f->abaDocumentos->lcbModeloLaudo->isEnabled());
        EXPECT_FALSE(f->abaDocumentos->chkLevantamento->isChecked());
        EXPECT_FALSE(f->abaDocumentos->edtLevantamento->isEnabled());
        clica(f->abaDocumentos->chkLaudo);
        EXPECT_TRUE(f->abaDocumentos->chkPericulosidade->isVisible());
        EXPECT_TRUE(f->abaDocumentos->chkInsalubridade->isVisible());
        EXPECT_TRUE(f->abaDocumentos->lcbModeloLaudo->isEnabled());
        clica(f->abaDocumentos->chkLevantamento);
        EXPECT_TRUE(f->abaDocumentos->edtLevantamento->isEnabled());
        risktest::digita(f->abaDocumentos->edtLevantamento, "Ambiental Consultoria Ltda");
        QTest::keyClick(f->abaDocumentos->edtLevantamento, Qt::Key_Tab);
        // The second click takes Laudo back to unticked and must hide again the boxes that the
        // first one brought up.
        clica(f->abaDocumentos->chkLaudo);
        EXPECT_FALSE(f->abaDocumentos->chkPericulosidade->isVisible());
        clica(f->btnGravar);
    });
    EXPECT_EQ(banco("SELECT ANAPCMSOLEVANTAMENTO FROM ANALISERISCO WHERE ANACODIGO = 6").toString(),
        "Ambiental Consultoria Ltda");
    // Shown again: the box is checked from the stored name.
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
        EXPECT_TRUE(f->abaDocumentos->chkLevantamento->isChecked());
        EXPECT_TRUE(f->abaDocumentos->edtLevantamento->isEnabled());
        f->btnCancelar->click();
    });
}

TEST_F(Editor, SectorTabLoadsTheSectorsGheAndItsListsOpenTheirDialogs)
{
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SetActivePage(f->tsSetor);
        ASSERT_EQ(f->abaSetor->cbxSetor->count(), 2);
        EXPECT_EQ(ar->cdsGHE->FieldByName("GHENOME")->AsString(), "GHE 01 - Solda");
        EXPECT_EQ(ar->cdsGHEFuncao->RecordCount(), 2);
        // Another sector in the selector.
        f->abaSetor->cbxSetor->setFocus();
        QTest::keyClick(f->abaSetor->cbxSetor, Qt::Key_Down);
        // Calling the signal emits it for the current index, as a choice from the list does, so
        // the page loads the sector now selected.
        f->abaSetor->cbxSetor->activated(f->abaSetor->cbxSetor->currentIndex());
        EXPECT_EQ(ar->cdsSetor->FieldByName("SETNOME")->AsString(), "Administrativo");
        EXPECT_EQ(ar->cdsGHE->FieldByName("GHENOME")->AsString(), "GHE 02 - Escritório");
        // The GHE list opens its dialog (answered without a template, then cancelled).
        caixas.clear();
        // The answer is queued before the click, because the question is put and answered inside
        // it.
        caixas.answer(qv::No);
        // A watched window that never comes is no failure by itself, so this flag is what proves
        // that the dialog opened.
        bool viu = false;
        quando("frmAnaliseRiscoGHE", [&](QWidget* w) {
            viu = true;
            clica(static_cast<TfrmAnaliseRiscoGHE*>(w)->btnCancelar);
        });
        clica(f->findChild<QAbstractButton*>("btnIncGHE"));
        EXPECT_TRUE(viu);
        EXPECT_EQ(caixas.texts(), QStringList({"Deseja incluir um GHE baseado em modelo?"}));
        EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
        f->btnCancelar->click();
    });
    // An analysis without sectors sends the user back.
    sql("UPDATE SETOR SET ANACODIGO = 1 WHERE ANACODIGO = 6");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        caixas.clear();
        f->pcAnaliseRisco->SelectPageByUser(f->tsSetor);
        EXPECT_EQ(caixas.texts(), QStringList({"Selecione um Setor tente novamente!"}));
        EXPECT_EQ(f->pcAnaliseRisco->ActivePage(), f->tsEmpresa);
        f->btnCancelar->click();
    });
}

TEST_F(Editor, CopyAndPasteAGheWithItsNameChecks)
{
    // The holder belongs to the test and is lent to both openings by pointer, so what is copied in
    // the first is still there in the second.
    qv::risk::TGHECopiado copiado;
    const int ghesAntes = banco("SELECT COUNT(*) FROM GHE").toInt();
    abre(
        6, 1,
        [&](TfrmAnaliseRiscoManut* f) {
            f->pcAnaliseRisco->SetActivePage(f->tsSetor);
            caixas.clear();
            clica(f->abaSetor->btnCopiarGHE);
            EXPECT_EQ(caixas.texts(), QStringList({"GHE Copiado com sucesso!"}));
            EXPECT_EQ(copiado.iGHECodigoMestre, 5);
            EXPECT_EQ(copiado.sGHENomeMestre, "GHE 01 - Solda");
            EXPECT_EQ(copiado.sSetorNomeMestre, "Produção");
            // Pasted into the same sector: a name of another case, a blank one, a good one.
            const struct {
                // No value stands for the name box being cancelled, which ends the paste without a
                // message. A null `caixa` means that nothing is shown after the name, whether
                // cancelled or accepted.
                std::optional<QString> nome;
                const char* caixa;
            } nomes[] = {{QStringLiteral("ghe 01 - SOLDA"), "Já existe GHE com esse Nome nesse setor!"},
                {QStringLiteral("   "), "Nome de GHE Inválido!"}, {std::nullopt, nullptr},
                {QStringLiteral("GHE 07 - Solda Noturna"), nullptr}};
            for (const auto& n : nomes) {
                caixas.clear();
                caixas.answerInput(n.nome);
                clica(f->abaSetor->btnColarGHE);
                // Every attempt shows the recommendation and the question before asking for the
                // name, and a refused name adds a third message. "ghe 01 - SOLDA" is refused
                // against "GHE 01 - Solda", so letter case does not make a name new.
                QStringList esperado{
                    QStringLiteral("Para copiar/colar um GHE, é recomendado que o cadastro do GHE que será "
                                   "copiado esteja completo, pois caso haja alguma alteração para fazer, as "
                                   "alterações não irão propagar para os GHEs colados, ou seja, será necessário "
                                   "alterar em todos os GHEs!"),
                    QStringLiteral("Deseja colar o GHE 01 - Solda do setor Produção ?")};
                if (n.caixa)
                    esperado << QString::fromUtf8(n.caixa);
                EXPECT_EQ(caixas.texts(), esperado);
                EXPECT_EQ(caixas.shown()[1].caption, "Pergunta");
                ASSERT_FALSE(caixas.inputs().isEmpty());
                EXPECT_EQ(caixas.inputs().last().caption, "Insira  o nome do novo GHE");
                EXPECT_EQ(caixas.inputs().last().prompt, "Copia de GHE");
                EXPECT_EQ(caixas.inputs().last().defaultText, "GHE ");
            }
            EXPECT_EQ(ar->cdsGHE->FieldByName("GHENOME")->AsString(), "GHE 07 - Solda Noturna");
            EXPECT_EQ(ar->cdsGHE->RecordCount(), 2);
            f->btnCancelar->click();
        },
        &copiado);
    // Four attempts, one new GHE. The editor was closed with Cancelar, so the paste had already
    // reached the server and does not belong to the changes that Cancelar discards.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHE").toInt(), ghesAntes + 1);
    const int novo = banco("SELECT GHECODIGO FROM GHE WHERE GHENOME = 'GHE 07 - Solda Noturna'").toInt();
    // This 5 is the sector's code. The copied GHE also has code 5, so the two are easy to mix up
    // in the queries below.
    EXPECT_EQ(banco("SELECT SETCODIGO FROM GHE WHERE GHECODIGO = ?", {novo}).toInt(), 5);
    // The details came along: functions (in the new GHE and sector), risks, the rest.
    for (const char* t :
        {"GHEFUNCAO", "GHERISCO", "GHEEPI", "GHECRONOGRAMA", "GHECARACTERISTICA", "GHEFOTO", "GHEPERICULOSIDADE"}) {
        // A table name cannot be bound as a parameter, so it is joined into the text, from the
        // fixed list above. The copy's rows are counted against those of GHE 5; a table where the
        // original has none passes with 0 on both sides.
        const QString tabela = QString::fromLatin1(t);
        EXPECT_EQ(server->db().scalar("SELECT COUNT(*) FROM " + tabela + " WHERE GHECODIGO = ?", {novo}).toInt(),
            server->db().scalar("SELECT COUNT(*) FROM " + tabela + " WHERE GHECODIGO = 5").toInt())
            << t;
    }
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE GHECODIGO = ? AND SETCODIGO = 5", {novo}).toInt(), 2);

    // The copy outlives the editor and crosses analyses: pasted into analysis 1.
    abre(
        1, 1,
        [&](TfrmAnaliseRiscoManut* f) {
            f->pcAnaliseRisco->SetActivePage(f->tsSetor);
            caixas.clear();
            caixas.answerInput(QStringLiteral("GHE 01 - Solda B"));
            clica(f->abaSetor->btnColarGHE);
            EXPECT_EQ(caixas.count(), 2) << caixas.texts().join('|').toStdString();
            EXPECT_EQ(ar->cdsGHE->FieldByName("GHENOME")->AsString(), "GHE 01 - Solda B");
            f->btnCancelar->click();
        },
        &copiado);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHE WHERE SETCODIGO = 1 AND GHENOME = 'GHE 01 - Solda B'").toInt(), 1);
}

// abre gets no holder here and passes null on to AbreAnaliseRisco. Copying then ends in the error
// message, and pasting stops after the recommendation, before the question and the name.
TEST_F(Editor, WithoutTheListsHolderCopyFailsAndPasteHasNothingToPaste)
{
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SetActivePage(f->tsSetor);
        caixas.clear();
        clica(f->abaSetor->btnCopiarGHE);
        EXPECT_EQ(caixas.texts(), QStringList({"Ocorreu erro para copiar o GHE!"}));
        EXPECT_EQ(caixas.last().caption, "Atenção");
        caixas.clear();
        clica(f->abaSetor->btnColarGHE);
        EXPECT_EQ(caixas.count(), 1); // the recommendation only
        EXPECT_TRUE(caixas.inputs().isEmpty());
        f->btnCancelar->click();
    });
}

TEST_F(Editor, TheStandInRefusesACopyOutsideTheCustomerOrUnderATakenName)
{
    // The calls go straight to the server through the session's connection, without the editor, so
    // the refusals are the server's own and do not rest on the checks made on the screen.
    TsmPrincipalClient proxy(main->sqlDataSnap.DBXConnection());
    const struct {
        int ghe, setor;
        const char* nome;
        const char* erro;
    } casos[] = {
        {999, 5, "GHE X", "GHE a copiar não encontrado."},
        {5, 999, "GHE X", "Setor não encontrado."},
        {5, 6, "  ", "Nome de GHE Inválido!"},
        {5, 6, "ghe 02 - escritório", "Já existe GHE com esse Nome nesse setor!"},
    };
    for (const auto& c : casos) {
        try {
            proxy.CopiaGHEMestre(c.ghe, c.setor, QString::fromUtf8(c.nome), QStringLiteral("x"));
            // Reached only if the call returned, meaning that the copy was accepted; the expected
            // message tells which row it was.
            ADD_FAILURE() << c.erro;
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.erro))) << e.what();
        }
    }
    // Sector 6 still has its single GHE, so neither refused name left a row behind.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHE WHERE SETCODIGO = 6").toInt(), 1);
}

TEST_F(Editor, ScreenshotsOfEveryTabInBothModes)
{
    // An active or concluded analysis brings the opening rules into play. Inactive and at status
    // 1, analysis 1 can be opened in the mode the loop asks for.
    sql("UPDATE ANALISERISCO SET ANAATIVA = 0 WHERE ANACODIGO = 1");
    sql("UPDATE ANALISERISCO SET ANASTATUS = 1 WHERE ANACODIGO = 1");
    for (int modo : {1, 2}) {
        abre(1, modo, [&](TfrmAnaliseRiscoManut* f) {
            const QString m = modo == 1 ? QStringLiteral("edicao") : QStringLiteral("visualizacao");
            const struct {
                qv::ui::TPageControl* pc;
                qv::ui::TTabSheet* aba;
                const char* nome;
            } abas[] = {
                {f->pcDadosAnalise, f->tsDadosSetEmpresa, "analise-setores"},
                {f->pcDadosAnalise, f->tsAnaEquipamento, "analise-equipamentos"},
                {f->pcDadosAnalise, f->tsAnaCronograma, "analise-cronograma"},
                {f->pcDadosAnalise, f->tsProfissional, "analise-profissionais"},
                {f->pcDadosAnalise, f->tsSetFoto, "analise-fotos"},
                {f->pcDadosSetor, f->tsSetCaracteristica, "setor-caracteristicas"},
                {f->pcDadosSetor, f->tsEPC, "setor-epc"},
                {f->pcDadosSetor, f->tsSetCronograma, "setor-cronograma"},
                {f->pcDadosSetor, f->tsSetMedidaConforto, "setor-conforto"},
                {f->pcDadosCompGHE, f->tsFuncao, "ghe-funcoes"},
                {f->pcDadosCompGHE, f->tsEPI, "ghe-epi"},
                {f->pcDadosCompGHE, f->tsCronograma, "ghe-cronograma"},
                {f->pcDadosCompGHE, f->tsGHECaracterisca, "ghe-caracteristicas"},
                {f->pcDadosCompGHE, f->tsFotos, "ghe-fotos"},
                {f->pcDadosGHE, f->tsRicos, "ghe-riscos"},
            };
            for (const auto& a : abas) {
                // The pages are nested, so the outer tabs are set before the inner one. For
                // "ghe-epi" that is tsSetor, then tsDadosCompGHE, then tsGHE, and last tsEPI. For
                // "setor-epc" tsGHE comes to the front for a moment and tsEPC then replaces it in
                // the same control.
                f->pcAnaliseRisco->SetActivePage(a.pc == f->pcDadosAnalise ? f->tsEmpresa : f->tsSetor);
                if (a.pc == f->pcDadosCompGHE)
                    f->pcDadosGHE->SetActivePage(f->tsDadosCompGHE);
                if (a.pc != f->pcDadosAnalise)
                    f->pcDadosSetor->SetActivePage(f->tsGHE);
                a.pc->SetActivePage(a.aba);
                foto(f, m + "-" + QLatin1String(a.nome) + ".png");
            }
            f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
            foto(f, m + "-documentos.png");
            f->pcAnaliseRisco->SetActivePage(f->tsComentario);
            foto(f, m + "-comentarios.png");
            (modo == 1 ? f->btnCancelar : f->btnSair)->click();
        });
    }
    // The dialog is used on its own, without the editor. It is shown with show(), which returns at
    // once, so the loop can take its picture and hide it; iStatus is set before each showing.
    TfrmAnaStatusCometario d;
    for (int acao : {1, 2, 3, 5}) {
        d.iStatus = acao;
        d.show();
        foto(&d, QStringLiteral("comentario-acao-%1.png").arg(acao));
        d.hide();
    }
}
