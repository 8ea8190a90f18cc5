// The sales actions walked through the program as a salesperson uses them, on a
// fixed day (10/12/2026, the server's clock the program takes at login): the
// action-type register ("Ações": the percentages it takes and refuses, a blank
// description, inactive types in red, the tab guard, a type in use kept), the
// sellers' agenda ("Agenda": the search without a seller, by seller and date,
// the history page and its colours, "Editar" on an action realised meanwhile,
// the history editor), and "Lançar Nova Ação" through the include/close dialog
// with each of its checks, a loss at 0 %, a first action, and a close at 100 %
// that attaches the seller to the pre-client's companies. What the stand-in
// stored is read back from its database.
#include "core/main/subsistema.h"
#include "core/testing/modal.h"
#include "core/testing/passeio.h"
#include "finance/comercial/acoes/acoesagendadas.h"
#include "finance/comercial/acoes/cadacoes.h"
#include "finance/comercial/acoes/editahistorico.h"
#include "finance/comercial/acoes/encerraracoes.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/subsistema.h"
#include "finance/tests/acoes_empresas.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <mutex>

using namespace qvtest;
using namespace financetest;
using qv::data::DataSetState;

namespace {

// The dates typed in the walks are placed around this moment: 09122026 is past, 10122026 is today,
// 11122026 is still to come. Moving it means going through the typed dates, the agenda lists and
// the stored dates expected in the tests again.
const QDateTime kAgora(QDate(2026, 12, 10), QTime(9, 0));

// Fixture of the walks: it prepares the program's data and gives the tests helpers that open a
// screen, run the test's function on it and close it. The tests need the same starting data each
// time: one realises the pending action of quote 32503 straight in the database, while the next
// one still launches an action from that quote's agenda row.
class PasseioAcoes : public Passeio {
public:
    void Registra() override
    {
        // The day of the walks: the login sets the program's clock to the server's.
        app->control().setNow(kAgora);
        {
            // The rows are put in under the program's own database mutex. The inner block ends the
            // lock before RegistraSubsistemas runs, so the registration is not done with the
            // database held.
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            for (const QString& sql : EmpresasDasAcoes())
                app->db().exec(sql);
        }
        RegistraSubsistemas();
    }
    // The stored files (the quote filed in the companies at a close).
    void Configura(qv::appserver::Config& c) override
    {
        // The base fills the configuration first; set before this call, the directory could be
        // overwritten by it.
        Passeio::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    // A member and not a local of Configura, so that the directory lasts for the whole test;
    // QTemporaryDir removes it when the fixture is destroyed.
    QTemporaryDir armazenamento;

    static void foto(QWidget* w, const char* nome)
    {
        // The namespace must be written out: inside the class the plain name finds this
        // two-argument function, which hides the three-argument one.
        financetest::foto(w, QStringLiteral("finance/passeio"), QString::fromUtf8(nome));
    }
    QStringList textos() const { return caixas.texts(); }
    // With no box shown this gives an empty string instead of asking an empty list for its last
    // item, so an expected message that never came fails as a plain text difference.
    QString ultima() const { return caixas.texts().isEmpty() ? QString() : caixas.last().text; }

    // The item of a combo chosen with the keyboard (Home, then Down).
    static void escolheItem(QComboBox* cb, const QString& item)
    {
        foca(cb);
        // The keys that follow are meant for the combo, so up to two seconds are given for the
        // focus to reach it.
        espera([cb] { return QApplication::focusWidget() == cb; }, 2000);
        escolhe(cb, item);
    }
    // The grid row whose field has that value, clicked with the mouse; its row.
    static int clicaLinha(qv::ui::TDBGrid* g, const QString& campo, const QVariant& valor)
    {
        // The first row with that value wins. Rows are found by value and not by a fixed position
        // because the lists change during a walk, as quotes leave the agenda.
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, campo) == valor) {
                const QModelIndex i = g->model()->index(r, 0);
                g->scrollTo(i);
                // The click goes to the viewport at the centre of the cell in column 0. The
                // scrolling before it matters: a row out of view has its rectangle outside the
                // viewport, and the click would miss it.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
                return r;
            }
        // ADD_FAILURE and not ASSERT, which cannot be used in a function that returns a value. The
        // test is marked as failed but goes on, so a caller that keeps the row may receive -1.
        ADD_FAILURE() << "no row with " << campo.toStdString() << " = " << valor.toString().toStdString();
        return -1;
    }
    static QColor corTexto(qv::ui::TDBGrid* g, int linha)
    {
        QColor fundo, texto;
        // The colour comes from calling the grid's drawing handler by hand for column 0, not from
        // reading pixels. An untouched QColor is invalid and differs from Qt::black, so a row
        // counts as black only when the handler sets that colour itself.
        g->OnCustomDrawCell(g, linha, 0, fundo, texto);
        return texto;
    }

    // Opens the register from its button and hands the form to fn. An ASSERT that fails inside fn
    // returns from fn alone, so the closing below still runs and the screen is not left open.
    void abreCadastro(std::function<void(TfrmCadAcoes*)> fn)
    {
        abreTela("btnCadastroAcoes", "frmCadAcoes", [&, fn](QWidget* w) {
            auto* f = qobject_cast<TfrmCadAcoes*>(w);
            ASSERT_NE(f, nullptr);
            fn(f);
            if (f->isVisible()) {
                clica(f->btnFechar);
                // The form's own button is tried first; close() is for a form that is still
                // visible after it.
                if (f->isVisible())
                    f->close();
            }
        });
    }
    // Same pattern as abreCadastro, but the agenda is closed directly, without a button. The form
    // pointer is good only inside fn.
    void abreAgenda(std::function<void(TfrmAcoesAgendadas*)> fn)
    {
        abreTela("btnAgendaComercial", "frmAcoesAgendadas", [&, fn](QWidget* w) {
            auto* f = qobject_cast<TfrmAcoesAgendadas*>(w);
            ASSERT_NE(f, nullptr);
            fn(f);
            if (f->isVisible())
                f->close();
        });
    }
    // The agenda of a seller up to a day, searched with the mouse.
    void pesquisa(TfrmAcoesAgendadas* f, const QString& vendedor, const QString& ate)
    {
        escolheItem(f->cbxVendedor, vendedor);
        // Dates are typed as digits alone, day, month and year: 10122026 is 10/12/2026. The Tab
        // after it leaves the field before the search is clicked.
        digita(f->dteAteData, ate);
        tab();
        clica(f->btnPesquisar);
    }
    // "Lançar Nova Ação" on the agenda row of that quote, the dialog walked by fn.
    void lanca(TfrmAcoesAgendadas* f, int orcamento, std::function<void(TfrmEncerrarAcoes*)> fn)
    {
        // The row has to be selected first, since the button acts on the agenda's current quote.
        clicaLinha(f->grdAcoes, QStringLiteral("CDONUMERO"), orcamento);
        bool andou = false;
        // The handler is registered before the click because the click does not return until the
        // modal dialog has closed. For the same reason the handler can hold andou by reference.
        QuandoModal(QStringLiteral("frmEncerrarAcoes"), [&andou, fn](QWidget* w) {
            andou = true;
            auto* d = qobject_cast<TfrmEncerrarAcoes*>(w);
            ASSERT_NE(d, nullptr);
            fn(d);
            // Reached with the dialog still open when fn forgot to close it or an ASSERT ended fn
            // early. The failure is recorded and the dialog is ended with mrCancel; otherwise the
            // click that opened it would go on waiting.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                d->SetModalResult(qv::ui::mrCancel);
            }
        });
        clica(f->btnLancarAcao);
        // Without this check a dialog that never opened would pass unnoticed, as none of the
        // expectations in fn would have run.
        EXPECT_TRUE(andou);
    }
    // Leaves the dialog with "Cancelar" and Yes.
    void cancela(TfrmEncerrarAcoes* d)
    {
        // The answer is queued before the click because the question appears, and has to be
        // answered, while the click is still running.
        caixas.answer(qv::Yes);
        clica(d->btnCancelar);
    }
};

} // namespace

// The steps build on one another: the two types saved by the table of cases are the ones found by
// the search, and one of them is deleted at the end. Changing the order, or the descriptions in
// the table, affects the later steps.
TEST_F(PasseioAcoes, CadastroDeAcoesPercentuaisDescricaoInativasGuardaEExclusao)
{
    abreCadastro([&](TfrmCadAcoes* f) {
        // Listed at once; the inactive types in red, the active ones in black.
        ASSERT_TRUE(f->cdsCadAcoes->Active());
        // Both row numbers are taken before anything is included or searched, and they hold only
        // while the list stays as it is.
        const int inativa = clicaLinha(f->cxGridDados, QStringLiteral("CEACODIGO"), 32504);
        const int ativa = clicaLinha(f->cxGridDados, QStringLiteral("CEACODIGO"), 32502);
        EXPECT_EQ(corTexto(f->cxGridDados, inativa), QColor(Qt::red));
        EXPECT_EQ(corTexto(f->cxGridDados, ativa), QColor(Qt::black));
        EXPECT_EQ(f->cxGridDados->Texto(inativa, QStringLiteral("Status")), QStringLiteral("Não"));
        EXPECT_EQ(f->cxGridDados->Texto(ativa, QStringLiteral("Finalizadora")), QStringLiteral("Sim"));
        foto(f, "acoes_lista.png");

        // The percentages: -1 to 100 saved, -2 and 101 refused; a blank description refused.
        struct {
            // One attempt at saving: the text for the two fields and the refusal expected. The
            // limits are tried from both sides: -2 is refused and -1 saved, 101 is refused and 100
            // saved.
            const char* descricao;
            const char* percentual;
            const char* recusa; // null: saved
        } casos[] = {{"", "50", "Descrição inválida!"},
            {"Sem Previsão de Fechamento", "-2", "É necessário informar uma % de Fechamento válida!"},
            {"Sem Previsão de Fechamento", "101", "É necessário informar uma % de Fechamento válida!"},
            {"Sem Previsão de Fechamento", "-1", nullptr}, {"Assinatura do Contrato", "100", nullptr}};
        for (const auto& c : casos) {
            // Adds the description and percentage to any failure in this turn of the loop, which
            // otherwise would show only a line shared by the five cases.
            SCOPED_TRACE(std::string(c.descricao) + " " + c.percentual);
            // A refused record is still being inserted, so the next case types over it. The first
            // case starts an insertion, the second to fourth reuse it until -1 is saved, and the
            // fifth starts another from Browse.
            if (f->cdsCadAcoes->State() == DataSetState::Browse)
                clica(f->btnIncluir);
            ASSERT_EQ(f->cdsCadAcoes->State(), DataSetState::Insert);
            EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
            digita(f->edtDescricao, QString::fromUtf8(c.descricao));
            digita(f->edtPcFechamento, QString::fromLatin1(c.percentual));
            tab();
            // Cleared after the Tab and just before saving, so that the count below takes in only
            // the boxes raised by the save.
            caixas.clear();
            clica(f->btnGravar);
            if (c.recusa) {
                ASSERT_EQ(caixas.count(), 1) << textos().join('|').toStdString();
                EXPECT_EQ(ultima(), QString::fromUtf8(c.recusa));
                EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
                // The focus must return to the field at fault: the description when it was blank,
                // otherwise the percentage.
                EXPECT_EQ(QApplication::focusWidget(),
                    QString::fromUtf8(c.descricao).isEmpty() ? static_cast<QWidget*>(f->edtDescricao)
                                                             : f->edtPcFechamento);
                EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
            } else {
                EXPECT_TRUE(textos().isEmpty()) << textos().join('|').toStdString();
                EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
            }
        }
        // Reads description, percentage, finalising flag, active flag and CLICODIGO of the new
        // types. The walk typed only the first two, so the 0 and the 1 after the percentage show
        // that a new type starts as not finalising and active. The inner ORDER BY keeps them in
        // the order they were saved.
        EXPECT_EQ(texto(QStringLiteral("SELECT group_concat(CEADESCRICAO || ':' || CEAPCFECHAMENTO || ':' || "
                                       "CEAFINALIZA || ':' || CEAATIVO || ':' || CLICODIGO, ' | ') FROM (SELECT * FROM "
                                       "COMACOES WHERE CEADESCRICAO IN ('Sem Previsão de Fechamento', "
                                       "'Assinatura do Contrato') ORDER BY CEACODIGO)")),
            QStringLiteral("Sem Previsão de Fechamento:-1:0:1:1 | Assinatura do Contrato:100:0:1:1"));

        // The search by description's beginning; by a code; nothing found.
        f->cbxTipoPesquisa->SetItemIndex(TfrmCadAcoes::Descricao);
        // Typed in lower case although the stored text begins with "Sem Prev", so this also shows
        // that the search ignores case.
        digita(f->edtPesquisa, QStringLiteral("sem prev"));
        clica(f->btnPesquisar);
        EXPECT_EQ(valores(f->cxGridDados, QStringLiteral("CEADESCRICAO")),
            QStringList{QStringLiteral("Sem Previsão de Fechamento")});
        f->cbxTipoPesquisa->SetItemIndex(TfrmCadAcoes::Codigo);
        // Leaves a single row in the list, the one that the editing and the refused deletion below
        // work on.
        digita(f->edtPesquisa, QStringLiteral("32501"));
        clica(f->btnPesquisar);
        EXPECT_EQ(valores(f->cxGridDados, QStringLiteral("CEADESCRICAO")),
            QStringList{QStringLiteral("Ligação de acompanhamento")});

        // The maintenance tab by its tab edits the row; leaving it asks, No keeps the work.
        ASSERT_TRUE(f->pcDadosGerais->SelectPageByUser(f->tsManutencao));
        EXPECT_EQ(f->cdsCadAcoes->State(), DataSetState::Edit);
        digita(f->edtDescricao, QStringLiteral("Perda"));
        tab();
        foto(f, "acoes_manutencao.png");
        caixas.clear();
        caixas.answer(qv::No);
        EXPECT_FALSE(f->pcDadosGerais->SelectPageByUser(f->tsCadastro));
        EXPECT_EQ(ultima(),
            QStringLiteral("Você está editando os dados e se trocar\rde guia irá perder todas as "
                           "alterações, deseja trocar de guia?"));
        EXPECT_EQ(f->cdsCadAcoes->State(), DataSetState::Edit);
        caixas.answer(qv::Yes);
        // With Yes the page changes and the typed "Perda" is dropped: the dataset is back in
        // Browse, and the query below still finds the old description.
        EXPECT_TRUE(f->pcDadosGerais->SelectPageByUser(f->tsCadastro));
        EXPECT_EQ(f->cdsCadAcoes->State(), DataSetState::Browse);
        EXPECT_EQ(texto(QStringLiteral("SELECT CEADESCRICAO FROM COMACOES WHERE CEACODIGO = 32501")),
            QStringLiteral("Ligação de acompanhamento"));

        // A type in use by a quote's history stays (the server says why).
        caixas.clear();
        // Yes answers the question about deleting; the refusal comes afterwards. The text is
        // therefore looked for among the boxes shown and not compared with a single one.
        caixas.answer(qv::Yes);
        clica(f->btnExcluir);
        EXPECT_TRUE(textos().join('|').contains(QStringLiteral("Ação em uso no histórico de 4 orçamento(s)")))
            << textos().join('|').toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMACOES WHERE CEACODIGO = 32501")).toInt(), 1);
        // The refused row must also stay in the grid, not only in the database.
        EXPECT_EQ(f->cxGridDados->model()->rowCount(), 1);

        // Nothing found: "Editar" and the maintenance tab say so; a new type unused is deleted.
        f->cbxTipoPesquisa->SetItemIndex(TfrmCadAcoes::Descricao);
        // A description that matches nothing empties the list, which is what the next three
        // attempts need: "Editar", the maintenance tab and "Excluir" must each answer with a
        // message instead of acting on a missing record.
        digita(f->edtPesquisa, QStringLiteral("nenhuma ação assim"));
        clica(f->btnPesquisar);
        caixas.clear();
        clica(f->btnAlterar);
        EXPECT_EQ(ultima(), QStringLiteral("Não existem registros para Editar!"));
        caixas.clear();
        EXPECT_FALSE(f->pcDadosGerais->SelectPageByUser(f->tsManutencao));
        EXPECT_EQ(ultima(), QStringLiteral("Não existem registros para Editar!"));
        caixas.clear();
        clica(f->btnExcluir);
        EXPECT_EQ(ultima(), QStringLiteral("Não existem registros para serem Excluídos!"));
        // The search is still by description, so this beginning finds the type saved by the last
        // case. No quote uses it, so with the same Yes as before the deletion goes through.
        digita(f->edtPesquisa, QStringLiteral("Assinatura do C"));
        clica(f->btnPesquisar);
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(f->btnExcluir);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMACOES WHERE CEADESCRICAO = 'Assinatura do Contrato'"))
                      .toInt(),
            0);
    });
    // Checked after the screen has been closed, so that what was noted during the closing counts
    // too.
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Action codes and quote numbers look alike here but differ: quote 32502 has the pending action
// 32503, quote 32503 has 32504 and quote 32504 has 32505. Grid rows are picked by quote, while the
// database is checked by action.
TEST_F(PasseioAcoes, AgendaPesquisaHistoricoEEditorDoHistorico)
{
    abreAgenda([&](TfrmAcoesAgendadas* f) {
        EXPECT_EQ(f->pcAgenda->ActivePage(), f->tsAcoes);
        // With the tab bar hidden, the user moves between the list and the history only through
        // the form's buttons.
        EXPECT_FALSE(f->pcAgenda->TabBar()->isVisible());
        // The date suggested is the day of kAgora, not that of the machine running the test.
        EXPECT_EQ(f->dteAteData->Date(), QDate(2026, 12, 10));
        // The demo administrator is no seller: none chosen.
        EXPECT_EQ(f->VendedorEscolhido(), 0);
        caixas.clear();
        clica(f->btnPesquisar);
        EXPECT_EQ(ultima(), QStringLiteral("Selecione um vendedor para pesquisar as Ações!"));
        // The refusal has to come before the query: the dataset must not even have been opened.
        EXPECT_FALSE(dmArqComercial->cdsAcoesAgendadas->Active());

        // A seller's pending actions up to the whole day, the latest first.
        pesquisa(f, QStringLiteral("Paulo Henrique Vendas"), QStringLiteral("10122026"));
        EXPECT_EQ(valores(f->grdAcoes, QStringLiteral("CDONUMERO")),
            (QStringList{"32503", "32501", "32502", "32504", "32505", "1"}));
        foto(f, "agenda_acoes.png");
        // An earlier day; another seller, whose visit comes on the 20th.
        pesquisa(f, QStringLiteral("Paulo Henrique Vendas"), QStringLiteral("07122026"));
        // The action of quote 32504 is set for 07/12 at 11:00 and is still listed with 07/12 as
        // the limit, so the limit takes in the whole day. Quote 32502, set for 08/12, drops out.
        EXPECT_EQ(valores(f->grdAcoes, QStringLiteral("CDONUMERO")), (QStringList{"32504", "32505", "1"}));
        pesquisa(f, QStringLiteral("Renata Alves Comercial"), QStringLiteral("10122026"));
        EXPECT_EQ(valores(f->grdAcoes, QStringLiteral("CDONUMERO")), (QStringList{"1"}));
        pesquisa(f, QStringLiteral("Renata Alves Comercial"), QStringLiteral("20122026"));
        EXPECT_EQ(valores(f->grdAcoes, QStringLiteral("CDONUMERO")), (QStringList{"32508", "1"}));

        // The history of a quote: realised in green, pending in orange.
        pesquisa(f, QStringLiteral("Paulo Henrique Vendas"), QStringLiteral("10122026"));
        clicaLinha(f->grdAcoes, QStringLiteral("CDONUMERO"), 32501);
        clica(f->btnVerHistorico);
        ASSERT_EQ(f->pcAgenda->ActivePage(), f->tsHistorico);
        // The latest action comes first, so row 0 is the pending one and row 1 the realised one in
        // the colour checks below.
        EXPECT_EQ(valores(f->grdHistorico, QStringLiteral("CEADESCRICAO")),
            (QStringList{QStringLiteral("Envio de proposta"), QStringLiteral("Primeiro contato")}));
        EXPECT_EQ(corTexto(f->grdHistorico, 0), TfrmAcoesAgendadas::CorPendente());
        EXPECT_EQ(corTexto(f->grdHistorico, 1), TfrmAcoesAgendadas::CorRealizada());
        // Here 32501 is the code of the action, not of the quote. Clicking its row is what brings
        // its observations into the box read next.
        clicaLinha(f->grdHistorico, QStringLiteral("COHCODIGO"), 32501);
        EXPECT_EQ(f->mmoObservacoes->toPlainText(), QStringLiteral("Primeira conversa com o comprador."));
        foto(f, "agenda_historico.png");
        clica(f->btnVoltar);
        EXPECT_EQ(f->pcAgenda->ActivePage(), f->tsAcoes);

        // An action realised since the agenda was read is not edited.
        banco(QStringLiteral("UPDATE COMORCAMENTOHISTORICO SET COHDTREALIZACAO = '2026-12-10T08:30:00' "
                             "WHERE COHCODIGO = 32504"));
        // The update above went straight to the database, so the grid still shows this quote as
        // pending and the row can be clicked. The refusal proves that the state is read again at
        // the click; afterwards the quote must have left the list.
        clicaLinha(f->grdAcoes, QStringLiteral("CDONUMERO"), 32503);
        caixas.clear();
        clica(f->btnAltAcao);
        EXPECT_EQ(ultima(), QStringLiteral("Não é possível editar Ações Realizadas!"));
        EXPECT_FALSE(valores(f->grdAcoes, QStringLiteral("CDONUMERO")).contains(QStringLiteral("32503")));

        // The history editor: a past date changed refused; left unchanged, the observations saved.
        clicaLinha(f->grdAcoes, QStringLiteral("CDONUMERO"), 32502);
        QuandoModal(QStringLiteral("frmEditaHistoricoModal"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmEditaHistoricoModal*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->DataAgendada().date(), QDate(2026, 12, 8));
            foto(d, "agenda_editar_historico.png");
            // The stored date, 08/12, is itself already past. The rule falls on a changed date:
            // 09/12 is refused although it is later, while 08/12 typed back in further down is
            // accepted, so an overdue action can still have its observations corrected.
            digita(d->dteAgendamento, QStringLiteral("09122026"));
            tab();
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_EQ(ultima(), QStringLiteral("A Data de Agendamento não pode ser inferior à Hoje!"));
            ASSERT_TRUE(d->isVisible());
            // "Cancelar" asks; No keeps the dialog.
            caixas.clear();
            caixas.answer(qv::No);
            // After No the same dialog goes on being used, so the refused date is still in the
            // field and has to be typed over.
            clica(d->btnCancelar);
            EXPECT_EQ(ultima(), QStringLiteral("Deseja cancela a edição da Ação?"));
            ASSERT_TRUE(d->isVisible());
            digita(d->dteAgendamento, QStringLiteral("08122026"));
            digita(acha<QPlainTextEdit>(d, "mmoCOHOBSERVACAO"), QStringLiteral("Ligar antes de visitar."));
            tab();
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_EQ(ultima(), QStringLiteral("Ação alterada com Sucesso!"));
        });
        clica(f->btnAltAcao);
        // The four parts expected are the observations, the unchanged date, the user who altered
        // the action (1) and whether the time of alteration was filled in (1 for yes).
        EXPECT_EQ(texto(QStringLiteral("SELECT COHOBSERVACAO || '/' || substr(COHDTAGENDAMENTO, 1, 10) || '/' || "
                                       "COHUSUARIOALTERACAO || '/' || (COHDTALTERACAO IS NOT NULL) FROM "
                                       "COMORCAMENTOHISTORICO WHERE COHCODIGO = 32503")),
            QStringLiteral("Ligar antes de visitar./2026-12-08/1/1"));

        // A future date is taken; "Cancelar" with Yes drops what was typed.
        clicaLinha(f->grdAcoes, QStringLiteral("CDONUMERO"), 32504);
        QuandoModal(QStringLiteral("frmEditaHistoricoModal"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmEditaHistoricoModal*>(w);
            ASSERT_NE(d, nullptr);
            digita(d->dteAgendamento, QStringLiteral("15122026"));
            tab();
            caixas.answer(qv::Yes);
            clica(d->btnCancelar);
        });
        clica(f->btnAltAcao);
        // The time is compared too: 11:00 still in place shows that the row was not written again
        // with a date alone.
        EXPECT_EQ(texto(QStringLiteral("SELECT COHDTAGENDAMENTO FROM COMORCAMENTOHISTORICO WHERE COHCODIGO = 32505")),
            QStringLiteral("2026-12-07T11:00:00"));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// One agenda serves five quotes in turn, each chosen for a different check of the dialog. What is
// confirmed carries over: quotes 32502 and 1 leave the list on the way, and the last expectation
// counts on both being gone.
TEST_F(PasseioAcoes, LancarNovaAcaoComAsVerificacoesDoDialogo)
{
    abreAgenda([&](TfrmAcoesAgendadas* f) {
        pesquisa(f, QStringLiteral("Paulo Henrique Vendas"), QStringLiteral("10122026"));

        // Quote 32502 (one-off services not all in instalments): a future realisation, a
        // finalising type at 100 %, then a loss at 0 %.
        lanca(f, 32502, [&](TfrmEncerrarAcoes* d) {
            EXPECT_EQ(d->edtCliente->text(), QStringLiteral("Metalúrgica Aço Forte Ltda"));
            EXPECT_TRUE(d->dteRealizacao->isEnabled());
            // An empty text means that the pre-client's data could be validated. Quote 32505 below
            // shows the other case, where the text is kept and closing is blocked.
            EXPECT_TRUE(d->FFalhaValidacao.isEmpty());
            caixas.clear();
            // One day after the clock is enough for a refusal. The check runs on leaving the
            // field, which it also empties, so a valid date has to be typed again.
            digita(d->dteRealizacao, QStringLiteral("11122026"));
            tab();
            EXPECT_EQ(ultima(), QStringLiteral("Não é possível realizar uma Ação com data futura à atual!"));
            EXPECT_TRUE(d->dteRealizacao->IsBlank());
            digita(d->dteRealizacao, QStringLiteral("10122026"));
            tab();
            caixas.clear();
            escolheItem(d->cbxProximaAcao, QStringLiteral("Fechamento do contrato"));
            // The percentage follows the choice at once, before the Tab. The check of the type
            // runs only on leaving the combo, and a refusal clears both the choice and the
            // percentage.
            EXPECT_EQ(d->edtPcFechamento->text(), QStringLiteral("100"));
            tab();
            EXPECT_EQ(ultima(),
                QStringLiteral("Não é possível lançar uma Ação Finalizadora, o valor restante não está "
                               "zerado!"));
            EXPECT_EQ(d->cbxProximaAcao->currentIndex(), -1);
            EXPECT_TRUE(d->edtPcFechamento->text().isEmpty());
            // Inactive types are not offered.
            for (int i = 0; i < d->cbxProximaAcao->count(); ++i)
                EXPECT_NE(d->cbxProximaAcao->itemText(i), QStringLiteral("Visita cancelada"));
            caixas.clear();
            // Also a finalising type, but at 0 %: the value still open does not block a loss. As
            // nothing comes after it, the scheduling date is disabled.
            escolheItem(d->cbxProximaAcao, QStringLiteral("Perda para a concorrência"));
            tab();
            EXPECT_TRUE(textos().isEmpty()) << textos().join('|').toStdString();
            EXPECT_FALSE(d->dteAgendamento->isEnabled());
            digita(d->mmoObservacoes, QStringLiteral("Fechou com outra empresa."));
            foto(d, "lancar_acao.png");
            clica(d->btnConfirmar);
        });
        // Looked at again after the dialog has gone, to take in a box shown between the
        // confirmation and the return to the agenda.
        EXPECT_TRUE(textos().isEmpty()) << textos().join('|').toStdString();
        // A loss ends the quote without a contract: closing percentage 0, contract flag 0 and the
        // finalisation dated on the day.
        EXPECT_EQ(texto(QStringLiteral("SELECT CDOPCFECHAMENTO || '/' || CDOFECHOUCONTRATO || '/' || "
                                       "substr(CDODATAFINALIZACAO, 1, 10) FROM COMORCAMENTO WHERE CDONUMERO = 32502")),
            QStringLiteral("0/0/2026-12-10"));
        EXPECT_EQ(texto(QStringLiteral("SELECT substr(COHDTREALIZACAO, 1, 10) FROM COMORCAMENTOHISTORICO WHERE "
                                       "COHCODIGO = 32503")),
            QStringLiteral("2026-12-10"));
        // The highest COHCODIGO of the quote is the row just added. The 32503 expected here is the
        // code of the loss type, not the action of the same number checked above, and the final 1
        // says that there is no scheduled date.
        EXPECT_EQ(texto(QStringLiteral("SELECT CEACODIGO || '/' || COHOBSERVACAO || '/' || (COHDTAGENDAMENTO IS NULL) "
                                       "FROM COMORCAMENTOHISTORICO WHERE CDONUMERO = 32502 ORDER BY COHCODIGO DESC "
                                       "LIMIT 1")),
            QStringLiteral("32503/Fechou com outra empresa./1"));
        // A finalised quote leaves the agenda.
        EXPECT_FALSE(valores(f->grdAcoes, QStringLiteral("CDONUMERO")).contains(QStringLiteral("32502")));

        // Quote 32503: monthly services for a pre-client that is not administered; a
        // past agenda date; "Cancelar" asks and records nothing.
        lanca(f, 32503, [&](TfrmEncerrarAcoes* d) {
            caixas.clear();
            escolheItem(d->cbxProximaAcao, QStringLiteral("Fechamento do contrato"));
            tab();
            EXPECT_EQ(ultima(),
                QStringLiteral("Não é possível lançar uma Ação Finalizadora, existem serviços Mensal ou "
                               "Mensal Per Capta e o tipo de empresa não é administrada!"));
            // A type that does not finalise brings the scheduling date back, and from here on it
            // is required.
            escolheItem(d->cbxProximaAcao, QStringLiteral("Ligação de acompanhamento"));
            tab();
            EXPECT_TRUE(d->dteAgendamento->isEnabled());
            caixas.clear();
            digita(d->dteAgendamento, QStringLiteral("09122026"));
            tab();
            EXPECT_EQ(ultima(), QStringLiteral("Não é possível Agendar uma ação com data retroativa!"));
            EXPECT_TRUE(d->dteAgendamento->IsBlank());
            caixas.clear();
            // The refused date was emptied, so confirming now meets the missing date. The dialog
            // has to stay open, as the steps below go on in it.
            clica(d->btnConfirmar);
            EXPECT_EQ(ultima(), QStringLiteral("É necessário informar uma Data Válida para a Ação que será agendada!"));
            digita(d->dteAgendamento, QStringLiteral("15122026"));
            tab();
            caixas.clear();
            caixas.answer(qv::No);
            clica(d->btnCancelar);
            EXPECT_EQ(ultima(), QStringLiteral("Deseja cancelar o Encerramento da Ação?"));
            ASSERT_TRUE(d->isVisible());
            cancela(d);
        });
        // A valid type and 15/12 were filled in when the dialog was cancelled, so a count of 1,
        // the pending action alone, shows that nothing had been written beforehand.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOHISTORICO WHERE CDONUMERO = 32503")).toInt(), 1);

        // Quote 32504: a pre-client without a company type.
        lanca(f, 32504, [&](TfrmEncerrarAcoes* d) {
            EXPECT_EQ(d->FTipoEmpresa, QStringLiteral("NÃO ATRIBUIDO"));
            caixas.clear();
            escolheItem(d->cbxProximaAcao, QStringLiteral("Fechamento do contrato"));
            tab();
            EXPECT_EQ(ultima(),
                QStringLiteral("Não é possível lançar uma Ação Finalizadora, tipo de empresa não "
                               "informado no cadastro do pré-cliente"));
            cancela(d);
        });

        // Quote 32505, whose pre-client is gone: the validation failed, its text told and a
        // finalising type at 100 % refused; a loss still taken at 0 %.
        lanca(f, 32505, [&](TfrmEncerrarAcoes* d) {
            EXPECT_EQ(d->FFalhaValidacao, QStringLiteral("Pré-Cliente 0 não encontrado."));
            caixas.clear();
            escolheItem(d->cbxProximaAcao, QStringLiteral("Fechamento do contrato"));
            tab();
            EXPECT_EQ(ultima(),
                QStringLiteral("Não é possível lançar uma Ação Finalizadora, os dados do pré-cliente "
                               "não puderam ser validados: Pré-Cliente 0 não encontrado."));
            EXPECT_EQ(d->cbxProximaAcao->currentIndex(), -1);
            // "Confirmar" without a type.
            caixas.clear();
            // The refusal has just cleared the choice, so the dialog is confirmed without a type;
            // the message must be the one about the action.
            clica(d->btnConfirmar);
            EXPECT_EQ(ultima(), QStringLiteral("É necessário informar a Ação que será agendada!"));
            cancela(d);
        });

        // Quote 1/25: the pending action realised, the next one scheduled with its observations.
        lanca(f, 1, [&](TfrmEncerrarAcoes* d) {
            escolheItem(d->cbxProximaAcao, QStringLiteral("Negociação"));
            tab();
            caixas.clear();
            clica(d->btnConfirmar);
            EXPECT_EQ(ultima(), QStringLiteral("É necessário informar uma Data Válida para a Ação que será agendada!"));
            // Besides refusing, the dialog puts the focus on the missing field, so the user can
            // type the date straight away.
            EXPECT_EQ(QApplication::focusWidget(), d->dteAgendamento);
            digita(d->dteAgendamento, QStringLiteral("15122026"));
            tab();
            digita(d->mmoObservacoes, QStringLiteral("Levar a tabela de exames."));
            caixas.clear();
            clica(d->btnConfirmar);
            EXPECT_TRUE(textos().isEmpty()) << textos().join('|').toStdString();
        });
        // No realisation date typed: the server's moment.
        EXPECT_EQ(texto(QStringLiteral("SELECT substr(COHDTREALIZACAO, 1, 10) || '/' || "
                                       "(substr(COHDTREALIZACAO, 12, 8) = COHHORAREALIZACAO) FROM "
                                       "COMORCAMENTOHISTORICO WHERE COHCODIGO = 2")),
            QStringLiteral("2026-12-10/1"));
        // Without a realisation date, the row found is the new pending action. Only a date was
        // typed, so it is stored at midnight.
        EXPECT_EQ(texto(QStringLiteral("SELECT CEACODIGO || '/' || COHDTAGENDAMENTO || '/' || COHOBSERVACAO FROM "
                                       "COMORCAMENTOHISTORICO WHERE CDONUMERO = 1 AND CDOANO = '25' AND "
                                       "COHDTREALIZACAO IS NULL")),
            QStringLiteral("4/2026-12-15T00:00:00/Levar a tabela de exames."));
        // MIN covers every row of quote 1/25: one left below 70 would bring the result down, which
        // reading a single row might not show.
        EXPECT_EQ(banco(QStringLiteral("SELECT MIN(CDOPCFECHAMENTO) FROM COMORCAMENTO WHERE CDONUMERO = 1 AND "
                                       "CDOANO = '25'"))
                      .toInt(),
            70);
        // Scheduled after the day searched: off the agenda.
        EXPECT_EQ(valores(f->grdAcoes, QStringLiteral("CDONUMERO")),
            (QStringList{
                QStringLiteral("32503"), QStringLiteral("32501"), QStringLiteral("32504"), QStringLiteral("32505")}));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Calls the dialog's static function directly, without the agenda, and checks the results it hands
// back: the return value, the message in retorno and the flag gravada. The second call relies on
// the action stored by the first.
TEST_F(PasseioAcoes, PrimeiraAcaoDeUmOrcamentoPeloDialogo)
{
    // As the quote screen opens it for a quote without actions.
    QString nucleos, retorno;
    // Both variables are reused by the second call, where the refusal must turn them from true to
    // false.
    bool gravada = true;
    bool ok = false;
    // Registered before the call below, which returns only after the dialog has closed.
    QuandoModal(QStringLiteral("frmEncerrarAcoes"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmEncerrarAcoes*>(w);
        ASSERT_NE(d, nullptr);
        // The quote has no earlier action to mark as realised, so this date cannot be filled in.
        EXPECT_FALSE(d->dteRealizacao->isEnabled());
        caixas.clear();
        // The same loss type is accepted for quote 32502, which already has a pending action; as a
        // first action it is refused even at 0 %.
        escolheItem(d->cbxProximaAcao, QStringLiteral("Perda para a concorrência"));
        tab();
        EXPECT_EQ(ultima(), QStringLiteral("Para a primeira ação do orçamento não é permitido Ações Finalizadoras!"));
        EXPECT_EQ(d->cbxProximaAcao->currentIndex(), -1);
        // "Cancelar" names the inclusion; No stays.
        caixas.clear();
        caixas.answer(qv::No);
        clica(d->btnCancelar);
        EXPECT_EQ(ultima(), QStringLiteral("Deseja cancelar a Inclusão da Ação?"));
        escolheItem(d->cbxProximaAcao, QStringLiteral("Ligação de acompanhamento"));
        tab();
        digita(d->dteAgendamento, QStringLiteral("11122026"));
        tab();
        digita(d->mmoObservacoes, QStringLiteral("Apresentar a proposta ao comprador."));
        caixas.clear();
        clica(d->btnConfirmar);
        EXPECT_TRUE(textos().isEmpty()) << textos().join('|').toStdString();
    });
    // The 32506 and 26 are the quote's number and year, shown as 32506/26 in the server's message
    // further down.
    ok = TfrmEncerrarAcoes::IncluirEncerrarAcoes(0, 32506, 26, 1, 32501, true,
        QStringLiteral("Metalúrgica Aço Forte Ltda"), 0, nucleos, retorno, &gravada, principal.get());
    EXPECT_TRUE(ok) << retorno.toStdString();
    EXPECT_TRUE(gravada);
    EXPECT_TRUE(nucleos.isEmpty());
    // COALESCE is needed because joining a NULL would make the whole text NULL; the "-" stands for
    // an action not yet realised.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT CEACODIGO || '/' || COHDTAGENDAMENTO || '/' || COALESCE(COHDTREALIZACAO, '-') "
                             "|| '/' || COHOBSERVACAO FROM COMORCAMENTOHISTORICO WHERE CDONUMERO = 32506")),
        QStringLiteral("32501/2026-12-11T00:00:00/-/Apresentar a proposta ao comprador."));
    // A second first action of that quote: the server's refusal comes back.
    QuandoModal(QStringLiteral("frmEncerrarAcoes"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmEncerrarAcoes*>(w);
        ASSERT_NE(d, nullptr);
        escolheItem(d->cbxProximaAcao, QStringLiteral("Ligação de acompanhamento"));
        tab();
        digita(d->dteAgendamento, QStringLiteral("12122026"));
        tab();
        // The dialog has nothing to object to here, so it closes. The refusal is made by the
        // server and reaches the caller through the return value and retorno.
        clica(d->btnConfirmar);
    });
    ok = TfrmEncerrarAcoes::IncluirEncerrarAcoes(0, 32506, 26, 1, 32501, true,
        QStringLiteral("Metalúrgica Aço Forte Ltda"), 0, nucleos, retorno, &gravada, principal.get());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(gravada);
    EXPECT_EQ(retorno,
        QStringLiteral("O orçamento 32506/26 já possui ações: lance a próxima pelo encerramento da ação "
                       "pendente."));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The pre-client has company 32501 in núcleo 1 and company 32502 in núcleo 32501, so two sellers'
// links and two documents are expected. The number 32501 stands for the quote, a company and a
// núcleo in the same queries, which is easy to misread when changing the data.
TEST_F(PasseioAcoes, FechamentoComSucessoVinculaOVendedorAsEmpresas)
{
    abreAgenda([&](TfrmAcoesAgendadas* f) {
        pesquisa(f, QStringLiteral("Paulo Henrique Vendas"), QStringLiteral("10122026"));
        // From the history page.
        clicaLinha(f->grdAcoes, QStringLiteral("CDONUMERO"), 32501);
        clica(f->btnVerHistorico);
        // The helper lanca is not used because it starts from the agenda's row and button, while
        // here the dialog is opened from the history page.
        QuandoModal(QStringLiteral("frmEncerrarAcoes"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmEncerrarAcoes*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->FTipoEmpresa, QStringLiteral("ADMINISTRADA"));
            // Quote 32503 also has monthly services and is refused for not being administered.
            // With ADMINISTRADA the same closing type passes without a message.
            EXPECT_TRUE(d->FMensalOuMensalPerCapta);
            caixas.clear();
            escolheItem(d->cbxProximaAcao, QStringLiteral("Fechamento do contrato"));
            tab();
            EXPECT_TRUE(textos().isEmpty()) << textos().join('|').toStdString();
            EXPECT_FALSE(d->dteAgendamento->isEnabled());
            clica(d->btnConfirmar);
        });
        caixas.clear();
        clica(f->btnLancarAcaoHist);
        // After the action is recorded the form goes back to the list by itself, without "Voltar".
        EXPECT_EQ(f->pcAgenda->ActivePage(), f->tsAcoes);
        // The history shown is the closed quote's, with its finalising action.
        EXPECT_EQ(valores(f->grdHistorico, QStringLiteral("CEADESCRICAO")).value(0),
            QStringLiteral("Fechamento do contrato"));
    });
    // The counterpart of the loss, which stored 0/0: at 100 % the contract flag is set as well.
    EXPECT_EQ(texto(QStringLiteral("SELECT CDOPCFECHAMENTO || '/' || CDOFECHOUCONTRATO FROM COMORCAMENTO WHERE "
                                   "CDONUMERO = 32501")),
        QStringLiteral("100/1"));
    // The seller attached in each núcleo where the pre-client has a company, once.
    EXPECT_EQ(texto(QStringLiteral("SELECT group_concat(EMPCODIGO || ':' || USUVENDCODIGO || ':' || NUCCODIGO || ':' "
                                   "|| AEVCOMISSAO, ' ') FROM (SELECT * FROM VENDEDORCLIENTE WHERE EMPCODIGO IN "
                                   "(32501, 32502) ORDER BY EMPCODIGO)")),
        QStringLiteral("32501:24001:1:0.0 32502:24001:32501:0.0"));
    // The quote's document filed in each of those companies, under its own GUID.
    EXPECT_EQ(texto(QStringLiteral("SELECT group_concat(EMPCODIGO || ':' || NUCCODIGO || ':' || ARQNOME || ':' || "
                                   "ARQTIPODOCUMENTO, ' ') FROM (SELECT * FROM EMPARQUIVO WHERE EMPCODIGO IN "
                                   "(32501, 32502) ORDER BY EMPCODIGO)")),
        QStringLiteral("32501:1:Orcamento_32501_26_0.PDF:6 32502:32501:Orcamento_32501_26_0.PDF:6"));
    // One GUID shared by the two companies would give 1 here, even with both rows present in the
    // list above.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(DISTINCT ARQGUID) FROM EMPARQUIVO WHERE EMPCODIGO IN (32501, 32502)"))
                  .toInt(),
        2);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
