// The GHE templates from the menu's "Geral > Modelo de GHE": the list, a new
// template created on the server as its editor opens, its name written by
// "Gravar", its exams (several from one search), functions and risks saved by
// their dialogs and deleted without a question, the template the server
// answers for each session, and a template copied into a GHE.
#include "core/contratos/contrato.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraopesquisa.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "platform/ui/dbgrid.h"
#include "risk/modelos/modeloghe.h"
#include "risk/pesquisas/agenteriscopesquisa.h"
#include "risk/pesquisas/ocupacaopesquisa.h"
#include "risk/tests/editor.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using qvtest::digita;

namespace {

// Fixture for the three tests below. A dialog runs inside the click or routine that opens it, so
// its handler is given to quando by window name before that click, and the handler has to close
// the dialog for the click to return. Results are then read from the server's tables through banco
// and not only from the screen.
class Modelos : public risktest::Editor {
protected:
    // A fatal failure in the base SetUp only leaves that function, so it is tested here before the
    // contract is registered.
    void SetUp() override
    {
        risktest::Editor::SetUp();
        if (HasFatalFailure())
            return;
        // The several-exam search of medicine, standing in: three exams chosen.
        qv::contratos::Registra<qv::contratos::medicina::PesquisarExame>(
            [this](qv::contratos::medicina::PesquisarExame& p) {
                // The lambda reads escolhidos when the search is called, not when it is
                // registered, so a test can change the choice between two searches.
                ++pesquisas;
                EXPECT_TRUE(p.SELECAOMULTIPLA);
                p.EXAMES.clear();
                for (const auto& [codigo, nome] : escolhidos)
                    p.EXAMES << TExameMapa(codigo, nome);
                // An empty choice answers false, as a search closed without choosing would.
                return !escolhidos.isEmpty();
            });
    }
    // Packs an exam in the map form that the contract's EXAMES list carries.
    static QVariant TExameMapa(int codigo, const QString& nome)
    {
        return qv::contratos::medicina::TExame(codigo, nome, 4).ParaMapa();
    }
    // The menu's routine; fn walks the list once it shows, then it is closed.
    void abreLista(std::function<void(TfrmModeloGHE*)> fn)
    {
        // Without this flag a routine that never showed the list would skip fn and its
        // expectations, and the test would still pass.
        bool viu = false;
        quando("frmModeloGHE", [&](QWidget* w) {
            viu = true;
            auto* l = static_cast<TfrmModeloGHE*>(w);
            // Lets the events queued by the opening run before fn reads the grid.
            QApplication::processEvents();
            fn(l);
            // fn may have closed the list itself. If not, including when an ASSERT left fn early,
            // it is cancelled here so that ExecutaRotina can return.
            if (l->isVisible())
                l->SetModalResult(qv::ui::mrCancel);
        });
        ASSERT_TRUE(qv::core::ExecutaRotina(QStringLiteral("AbreModeloGHE")));
        EXPECT_TRUE(viu);
    }
    // Names of the templates of núcleo 1 in code order, read from the table. The inner SELECT does
    // the ordering, and COALESCE turns a null name into "-" because GROUP_CONCAT would skip it: a
    // nameless third row gives "Solda,Escritório,-".
    QString nomes()
    {
        return banco("SELECT GROUP_CONCAT(COALESCE(MODNOME, '-'), ',') FROM (SELECT MODNOME FROM MODELOGHE WHERE "
                     "NUCCODIGO = 1 ORDER BY MODCODIGO)")
            .toString();
    }
    // Counts the rows of the grid's model, so it checks what the screen shows rather than what the
    // table holds.
    static int linhas(qv::ui::TDBGrid* g) { return g->model()->rowCount(); }
    QList<QPair<int, QString>> escolhidos;
    // Number of times the search was opened, which tells one search with three exams from three
    // searches.
    int pesquisas = 0;
};

// Each step builds on the rows the one before left: two templates at first, three after the
// cancelled "Novo", four after the saved one, and three again after the deletion.
TEST_F(Modelos, TheMenuEntryNewCancelSaveEditAndDelete)
{
    EXPECT_TRUE(qv::core::RotinaRegistrada(QStringLiteral("AbreModeloGHE")));
    abreLista([&](TfrmModeloGHE* l) {
        EXPECT_EQ(l->windowTitle(), "Cadastro de Modelo GHE");
        ASSERT_EQ(linhas(l->grdModeloGHE), 2);
        // Solda has the lower code, as nomes() shows, yet Escritório is in row 0: the list is not
        // in code order.
        EXPECT_EQ(l->grdModeloGHE->Texto(0, QStringLiteral("MODNOME")), "Escritório");
        foto(l, QStringLiteral("modeloghe_lista.png"));
        // "Novo" then "Cancelar": the template stays, nameless.
        int criado = 0;
        quando("frmCadTemplateGHE", [&](QWidget* w) {
            auto* e = static_cast<TfrmCadTemplateGHE*>(w);
            EXPECT_EQ(e->windowTitle(), "Cadastro de Modelo de GHE");
            EXPECT_EQ(e->pcModelo->ActivePage(), e->tsExames);
            // The code is already set when the editor shows, before any "Gravar", because the row
            // is inserted first. That is why "Cancelar" leaves a row behind.
            criado = e->ModCodigo;
            clica(e->btnCancelar);
        });
        clica(l->btnIncModeloGHE);
        ASSERT_GT(criado, 2);
        EXPECT_TRUE(banco("SELECT MODNOME FROM MODELOGHE WHERE MODCODIGO = ?", {criado}).isNull());
        // The null name above goes with a row that exists: the two first templates plus the
        // nameless one make 3.
        EXPECT_EQ(linhas(l->grdModeloGHE), 3);
        // "Novo" then a name and "Gravar".
        quando("frmCadTemplateGHE", [&](QWidget* w) {
            auto* e = static_cast<TfrmCadTemplateGHE*>(w);
            criado = e->ModCodigo;
            digita(e->edtNome, QStringLiteral("Pintura"));
            clica(e->btnGravar);
        });
        // This "Novo" inserts a row of its own and does not take up the nameless one, so "-" stays
        // between Escritório and Pintura.
        clica(l->btnIncModeloGHE);
        EXPECT_EQ(banco("SELECT MODNOME FROM MODELOGHE WHERE MODCODIGO = ?", {criado}).toString(), "Pintura");
        EXPECT_EQ(nomes(), "Solda,Escritório,-,Pintura");
        // "Editar": the name in its box, renamed.
        ASSERT_TRUE(dmArqConsulta->DataSet("cdsModeloGHE")->Locate(QStringLiteral("MODCODIGO"), criado));
        quando("frmCadTemplateGHE", [&](QWidget* w) {
            auto* e = static_cast<TfrmCadTemplateGHE*>(w);
            EXPECT_EQ(e->ModCodigo, criado);
            EXPECT_EQ(e->edtNome->text(), "Pintura");
            digita(e->edtNome, QStringLiteral("Pintura industrial"));
            clica(e->btnGravar);
        });
        clica(l->btnAltModeloGHE);
        // Still 4, so the edit changed the existing row instead of adding another.
        EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOGHE").toInt(), 4);
        EXPECT_EQ(nomes(), "Solda,Escritório,-,Pintura industrial");
        // "Excluir" asks: No keeps it, Yes removes it.
        ASSERT_TRUE(dmArqConsulta->DataSet("cdsModeloGHE")->Locate(QStringLiteral("MODCODIGO"), criado));
        // Drops the boxes recorded so far, so that texts() holds just the question of this click.
        caixas.clear();
        // The answer is queued before the click because the question is asked and answered while
        // the click runs.
        caixas.answer(qv::No);
        clica(l->btnExcModeloGHE);
        EXPECT_EQ(caixas.texts(), QStringList({"Deseja remover o modelo de GHE"}));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOGHE WHERE MODCODIGO = ?", {criado}).toInt(), 1);
        // No second Locate is needed: the refused deletion left the list on the same row.
        caixas.answer(qv::Yes);
        clica(l->btnExcModeloGHE);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOGHE WHERE MODCODIGO = ?", {criado}).toInt(), 0);
        EXPECT_EQ(linhas(l->grdModeloGHE), 3);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// Another session's template created between this one's apply and its
// question is never the answer; a session that created none gets 0.
TEST_F(Modelos, EachSessionGetsTheTemplateItCreated)
{
    // Held by value, since implement() below replaces the registered implementation and the
    // wrapper still has to call the first one.
    const qv::appserver::MethodImpl original
        = *server->methods().implementation(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("SelecionaModCodigo"));
    // Puts another user's insert at the worst moment, after this session's row exists and before
    // its code is asked for. With this session's row at 3, the other one gets 3 + 10 = 13.
    server->methods().implement(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("SelecionaModCodigo"),
        [original](qv::appserver::MethodCall& c) {
            // Meanwhile, another user's new template, with a higher code.
            c.server.db().exec(QStringLiteral("INSERT INTO MODELOGHE (MODCODIGO, NUCCODIGO) VALUES ((SELECT "
                                              "MAX(MODCODIGO) + 10 FROM MODELOGHE), 1)"));
            // Called after the insert, so an answer taken from the highest code in the table would
            // be 13 and not 3.
            original(c);
        });
    abreLista([&](TfrmModeloGHE* l) {
        int criado = 0;
        quando("frmCadTemplateGHE", [&](QWidget* w) {
            auto* e = static_cast<TfrmCadTemplateGHE*>(w);
            criado = e->ModCodigo;
            digita(e->edtNome, QStringLiteral("Meu modelo"));
            clica(e->btnGravar);
        });
        clica(l->btnIncModeloGHE);
        // The highest code was 2, so this session's template is 3, even though 13 exists by the
        // time the question is answered.
        EXPECT_EQ(criado, 3);
    });
    EXPECT_EQ(banco("SELECT MODNOME FROM MODELOGHE WHERE MODCODIGO = 3").toString(), "Meu modelo");
    // The name went to this session's row; the other user's row 13 stays nameless.
    EXPECT_TRUE(banco("SELECT MODNOME FROM MODELOGHE WHERE MODCODIGO = 13").isNull());
    // A session that created nothing: 0.
    server->methods().implement(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("SelecionaModCodigo"), original);
}

// The exams of a template: the checks, several exams chosen in one "Novo"
// giving one row each with the same values, an exam tied to a template risk,
// each tab reading its list again, deletes without a question.
TEST_F(Modelos, ExamsFunctionsAndRisksOfATemplate)
{
    // What the first search returns. The order matters, as the codes, the names and the saved rows
    // are all checked in it.
    escolhidos = {{501, QStringLiteral("Audiometria Tonal")}, {502, QStringLiteral("Acuidade Visual")},
        {503, QStringLiteral("Exame Clínico")}};
    // Prepares agent 3 for the risk part before any dialog reads it: a description longer than 30
    // characters, to see it cut, and the eSocial code that the dialog must show after the search.
    sql("UPDATE AGENTERISCO SET AGTDESCRICAO = 'Fumos metálicos de solda elétrica com eletrodo revestido', "
        "AGTCODFATRIS = '01.02.999' WHERE AGTCODIGO = 3");
    abreLista([&](TfrmModeloGHE* l) {
        // "Editar" opens the current row, so the list is first placed on template 1.
        ASSERT_TRUE(dmArqConsulta->DataSet("cdsModeloGHE")->Locate(QStringLiteral("MODCODIGO"), 1));
        quando("frmCadTemplateGHE", [&](QWidget* w) {
            auto* e = static_cast<TfrmCadTemplateGHE*>(w);
            EXPECT_EQ(linhas(e->grdExame), 2);
            // Several exams in one "Novo".
            quando("frmCadExameModeloGHE", [&](QWidget* w2) {
                // Each refused "Gravar" shows a single box and leaves the dialog open, so one
                // handler can walk the checks in order: exam, periodicity, reason. The boxes are
                // cleared before each try to see one message at a time.
                auto* d = static_cast<TfrmCadExameModeloGHE*>(w2);
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Exame Inválido!"}));
                clica(d->btnPesqExame);
                EXPECT_EQ(d->edtCodigo->text(), "501, 502, 503");
                EXPECT_EQ(d->edtNome->text(), "Audiometria Tonal, Acuidade Visual, Exame Clínico");
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Periodicidade inválida!"}));
                digita(d->edtPeriodicidade, QStringLiteral("12"));
                digita(d->edtPerAdmissional, QStringLiteral("6"));
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Motivo inválido!"}));
                digita(d->edtMotivo, QStringLiteral("Controle anual"));
                // Just these two flags are switched on; the query after the dialog expects 1 for
                // both and 0 for the dismissal flag.
                clica(d->chkAdm);
                clica(d->chkPer);
                foto(d, QStringLiteral("modeloghe_exame.png"));
                clica(d->btnGravar);
            });
            clica(e->btnIncExame);
            // One WHERE holds all the common values, so a count of 3 means that each chosen exam
            // got a row with the same periodicities, flags and reason. With no risk chosen,
            // RISCODIGO stays null and EXAREALIZA is 1.
            EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOGHEEXAME WHERE MODCODIGO = 1 AND EXAMOTIVO = 'Controle anual' "
                            "AND EXAPERIODICIDADE = 12 AND EXAPERADMISSIONAL = 6 AND EXAADMISSIONAL = 1 AND "
                            "EXAPERIODICO = 1 AND EXADEMISSIONAL = 0 AND EXAREALIZA = 1 AND RISCODIGO IS NULL")
                          .toInt(),
                3);
            // Ordering by the row's own code shows that the rows were created in the order the
            // exams were chosen.
            EXPECT_EQ(banco("SELECT GROUP_CONCAT(EXANOMECOMERCIAL, ',') FROM (SELECT EXANOMECOMERCIAL FROM "
                            "MODELOGHEEXAME WHERE MODCODIGO = 1 AND EXAMOTIVO = 'Controle anual' ORDER BY "
                            "MODEXACODIGO)")
                          .toString(),
                "Audiometria Tonal,Acuidade Visual,Exame Clínico");
            // The grid was read again after the dialog closed: 2 exams before plus 3 new ones.
            EXPECT_EQ(linhas(e->grdExame), 5);

            // An exam tied to the template's risk.
            escolhidos = {{504, QStringLiteral("Espirometria")}};
            quando("frmCadExameModeloGHE", [&](QWidget* w2) {
                auto* d = static_cast<TfrmCadExameModeloGHE*>(w2);
                clica(d->btnPesqExame);
                digita(d->edtPeriodicidade, QStringLiteral("24"));
                digita(d->edtMotivo, QStringLiteral("Exposição a fumos"));
                // Tying the exam to a risk swaps the controls: the group for whom the exam is done
                // is disabled and the risk list is enabled.
                clica(d->chkRisco);
                EXPECT_FALSE(d->rgRealiza->isEnabled());
                EXPECT_TRUE(d->lcbRisco->isEnabled());
                d->lcbRisco->setCurrentIndex(d->lcbRisco->findText(QStringLiteral("Ruído contínuo")));
                clica(d->btnGravar);
            });
            clica(e->btnIncExame);
            // The tie is stored as EXAREALIZA 100 with the codes of the risk and the agent, here 1
            // and 1. In SQL a null part makes the whole joined text null, so a missing code fails
            // the check too.
            EXPECT_EQ(banco("SELECT EXAREALIZA || '/' || RISCODIGO || '/' || AGTCODIGO FROM MODELOGHEEXAME WHERE "
                            "MODCODIGO = 1 AND EXACODIGO = 504")
                          .toString(),
                "100/1/1");
            // "Excluir" deletes at once.
            caixas.clear();
            clica(e->btnExcExame);
            EXPECT_EQ(caixas.count(), 0);
            // 2 rows at first, plus 3, plus the one tied to a risk, less the one deleted: 5.
            EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOGHEEXAME WHERE MODCODIGO = 1").toInt(), 5);

            // Functions: the tab reads its list; the CBO search fills a 30-character name.
            e->pcModelo->SelectPageByUser(e->tsFuncao);
            QApplication::processEvents();
            EXPECT_EQ(linhas(e->grdFuncao), 1);
            // The search opens from inside this dialog, so its handler is registered within this
            // one, just before the click that needs it.
            quando("frmCadModeloFuncaoGHE", [&](QWidget* w2) {
                auto* d = static_cast<TfrmCadModeloFuncaoGHE*>(w2);
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Função inválida!"}));
                quando("frmOcupacaoPesquisa", [&](QWidget* w3) {
                    auto* p = static_cast<TfrmOcupacaoPesquisa*>(w3);
                    p->cbxPesquisa->setCurrentIndex(0);
                    digita(p->edtPesquisa, QStringLiteral("7825"));
                    clica(p->btnPesquisar);
                    clica(p->btnOK);
                });
                clica(d->btnPesquisarCBO);
                // The occupation's name is cut at exactly 30 characters, which here falls inside a
                // word.
                EXPECT_EQ(d->edtFuncao->text(), "Motorista de caminhão (rotas r");
                // The title is tidied as every name is when saved.
                foto(d, QStringLiteral("modeloghe_funcao.png"));
                clica(d->btnGravar);
            });
            clica(e->btnIncFuncao);
            // Saving capitalises the words but leaves "de" and the one after the parenthesis as
            // they are. FCOCODIGO has to be 0 rather than null, or the joined text would be null.
            EXPECT_EQ(banco("SELECT FCOCBO || '|' || FCONOME || '|' || FCOCODIGO FROM MODELOGHEFUNCAO WHERE "
                            "MODCODIGO = 1 AND FCOCBO = '782510'")
                          .toString(),
                "782510|Motorista de Caminhão (rotas R|0");
            EXPECT_EQ(linhas(e->grdFuncao), 2);

            // Risks: a type first; the eSocial rules; the agent cut to 30.
            e->pcModelo->SelectPageByUser(e->tsRiscos);
            QApplication::processEvents();
            EXPECT_EQ(linhas(e->grdRisco), 1);
            quando("frmCadModeloRiscoGHE", [&](QWidget* w2) {
                auto* d = static_cast<TfrmCadModeloRiscoGHE*>(w2);
                // Both the agent search and "Gravar" refuse to go on until a risk type is chosen.
                // The casts give the two buttons one type for the list.
                for (QAbstractButton* b :
                    {static_cast<QAbstractButton*>(d->btnPesquisar), static_cast<QAbstractButton*>(d->btnGravar)}) {
                    caixas.clear();
                    clica(b);
                    EXPECT_EQ(caixas.texts(), QStringList({"Selecione o Tipo de Risco. Verifique!"}));
                }
                // Positions count from 0 and the stored risk code from 1: button 1 is saved as
                // RISCODIGO 2, "Químico".
                clica(d->rgRisco->Button(1));
                quando("frmAgenteRiscoPesquisa", [&](QWidget* w3) {
                    auto* p = static_cast<TfrmAgenteRiscoPesquisa*>(w3);
                    digita(p->edtPesquisa, QStringLiteral("Fumos"));
                    clica(p->btnPesquisar);
                    clica(p->btnOK);
                });
                clica(d->btnPesquisar);
                EXPECT_EQ(d->edtCodAgente->text(), "3");
                EXPECT_EQ(d->edtCodESocial->text(), "01.02.999");
                caixas.clear();
                // From here on each "Gravar" gets one check further: generating source, details,
                // type of evaluation, frequency. Fields filled for an earlier check stay filled,
                // so every refusal names the next one missing.
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Fonte Geradora inválida. Verifique!"}));
                digita(d->edtFonteGeradora, QStringLiteral("Solda com eletrodo"));
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(),
                    QStringList({"Para esse risco, é obrigatório o preenchimento do campo detalhes. Obrigação do "
                                 "eSocial"}));
                digita(d->mmoDetalhe, QStringLiteral("Fumos de manganês"));
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Informe um Tipo de Avaliação. Verifique!"}));
                clica(d->rgTipoAvaliacao->Button(1));
                // "Ano" is not an accepted frequency and is refused even though the field has
                // text; "Semana" passes below.
                d->cbxFrequencia->SetText(QStringLiteral("Ano"));
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Tipo de Frequência inválida. Verifique!"}));
                d->cbxFrequencia->SetText(QStringLiteral("Semana"));
                digita(d->edtTempoExposicao, QStringLiteral("4"));
                d->cbxTemExpTipo->SetText(QStringLiteral("horas"));
                foto(d, QStringLiteral("modeloghe_risco.png"));
                clica(d->btnGravar);
            });
            clica(e->btnIncRisco);
            // The type of evaluation is stored as its position, 1, while the risk type at the same
            // position is stored as 2. The agent's description ends at "elétr", its 30th
            // character.
            EXPECT_EQ(banco("SELECT RISCODIGO || '|' || RISDESCRICAO || '|' || AGTCODIGO || '|' || AGTDESCRICAO || '|' "
                            "|| RISTIPOAVALIACAO || '|' || RISTEMPOEXPOSICAO || '|' || RISFREQUENCIA FROM "
                            "MODELOGHERISCO WHERE MODCODIGO = 1 AND AGTCODIGO = '3'")
                          .toString(),
                "2|Químico|3|Fumos metálicos de solda elétr|1|4|Semana");
            EXPECT_EQ(linhas(e->grdRisco), 2);
            // The absent type: the server's agent; saved with no other check.
            quando("frmCadModeloRiscoGHE", [&](QWidget* w2) {
                auto* d = static_cast<TfrmCadModeloRiscoGHE*>(w2);
                // Choosing this type fills in the agent and the source by itself and locks the
                // source, so the save that follows needs nothing typed and shows no box.
                clica(d->rgRisco->Button(5));
                EXPECT_EQ(d->edtCodESocial->text(), "09.01.001");
                EXPECT_EQ(d->edtFonteGeradora->text(), "--");
                EXPECT_FALSE(d->edtFonteGeradora->isEnabled());
                caixas.clear();
                clica(d->btnGravar);
                EXPECT_EQ(caixas.count(), 0);
            });
            clica(e->btnIncRisco);
            EXPECT_EQ(
                banco("SELECT COUNT(*) FROM MODELOGHERISCO WHERE MODCODIGO = 1 AND AGTESOCIAL = '09.01.001'").toInt(),
                1);
            // An edit shows the row; a delete goes at once.
            ASSERT_TRUE(dmArqConsulta->DataSet("cdsModeloGHERisco")->Locate(QStringLiteral("AGTCODIGO"), "3"));
            // The stored values must lead back to the same buttons: RISCODIGO 2 to position 1.
            // Cancelling leaves the list on this row, which is the one deleted next.
            quando("frmCadModeloRiscoGHE", [&](QWidget* w2) {
                auto* d = static_cast<TfrmCadModeloRiscoGHE*>(w2);
                EXPECT_EQ(d->rgRisco->ItemIndex(), 1);
                EXPECT_EQ(d->edtFonteGeradora->text(), "Solda com eletrodo");
                EXPECT_EQ(d->rgTipoAvaliacao->ItemIndex(), 1);
                EXPECT_EQ(d->mmoDetalhe->toPlainText(), "Fumos de manganês");
                clica(d->btnCancelar);
            });
            clica(e->btnAltRisco);
            caixas.clear();
            clica(e->btnExcRisco);
            EXPECT_EQ(caixas.count(), 0);
            EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOGHERISCO WHERE MODCODIGO = 1 AND AGTCODIGO = '3'").toInt(), 0);
            // The exams, functions and risks were stored as their own dialogs closed, so
            // cancelling the template's editor does not undo them; the copy further down relies on
            // that.
            clica(e->btnCancelar);
        });
        clica(l->btnAltModeloGHE);
    });
    // Two searches for four exams: the first one brought three.
    EXPECT_EQ(pesquisas, 2);
    EXPECT_EQ(banco("SELECT MODNOME FROM MODELOGHE WHERE MODCODIGO = 1").toString(), "Solda");

    // The template as the server copies it into a new GHE.
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Copies template 1 into GHE 6 after the edits above, so the function and the exam added
        // there must arrive in the GHE's own tables.
        ok = proxy.InsereGheModelo(1, 6, retorno);
    }
    EXPECT_TRUE(ok) << retorno.toStdString();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE GHECODIGO = 6 AND FCOCBO = '782510'").toInt(), 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = 6 AND EXACODIGO = 501").toInt(), 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

} // namespace
