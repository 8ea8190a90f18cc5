// The safety registers as a user meets them, logged in through the login form
// and opened from their menu entries: EPC, EPI and hazard types with their
// searches, the measuring equipment with its calibrations and risks, the risks
// with their agents, units, exams and quantifications, and the exam search;
// what the stand-in then holds is read back from its database.
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/tunning.h"
#include "registry/nucleo/pesquisas.h"
#include "registry/subsistema.h"
#include "risk/cadastros/equipamento.h"
#include "risk/cadastros/protecao.h"
#include "risk/cadastros/riscos.h"
#include "risk/pesquisas/agenteriscopesquisa.h"
#include "risk/tests/subsistema.h"

#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

namespace {

// Gives the tests grid reading, row picking, focus checks and screenshots on top of the
// PasseioPrograma walk. Handlers for a modal dialog are registered with QuandoModal before the
// click that opens it: the click returns only once the dialog has closed, so a handler set
// afterwards would come too late. What a dialog changed is therefore checked after the click, what
// it shows inside the handler.
class CadastrosSeguranca : public PasseioPrograma {
public:
    void Registra() override
    {
        // googletest builds a new fixture object for each test, but a function-local static lasts
        // for the whole process, so the core and registry subsystems are registered once however
        // many tests run. The risk registration stands outside the guard and is called each time.
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
        }
        feito = true;
        risktest::RegistraSubsistemaUmaVez();
    }
    static void foto(QWidget* w, const QString& nome)
    {
        // The widget is rendered into a pixmap, which needs no real screen. The result of save is
        // ignored, so a picture that cannot be written does not fail the test.
        w->grab().save(qv::testing::outputDir(QStringLiteral("risco")) + QLatin1Char('/') + nome);
    }
    // Joins the texts of the recorded message boxes, so a single comparison checks their number,
    // order and wording: two boxes give "A|B", none gives an empty string. Call caixas.clear()
    // before the step under test, or earlier boxes end up in the string too.
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    // The control its window gives the keyboard to (the window may not be the
    // active one on the offscreen platform).
    static bool temFoco(QWidget* w) { return w && w->window()->focusWidget() == w; }
    // Counts every row of the model, group headers included. On a grouped grid the number of
    // records is the size of what coluna returns, since that leaves the headers out.
    static int linhas(qv::ui::TDBGrid* g) { return g->model()->rowCount(); }
    static QStringList coluna(qv::ui::TDBGrid* g, const QString& campo)
    {
        // The texts come in row order, so comparing the list with an expected one also fixes the
        // sort order of the grid. An empty grid gives an empty list.
        QStringList v;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (!g->GridModel()->isGroupHeader(r))
                v << g->Texto(r, campo);
        return v;
    }
    // A click on the grid row whose field holds that value.
    static void escolheLinha(qv::ui::TDBGrid* g, const QString& campo, const QString& valor)
    {
        // The first row that matches is clicked and the search ends there, so a value that occurs
        // twice always leads to the upper row.
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->GridModel()->isGroupHeader(r) || g->Texto(r, campo) != valor)
                continue;
            // A hidden column has no area on the screen to click, so the first visible one is
            // taken; column 0 remains if none is visible.
            int col = 0;
            for (int c = 0; c < g->ColumnCount(); ++c)
                if (g->Column(c).Visible) {
                    col = c;
                    break;
                }
            const QModelIndex i = g->model()->index(r, col);
            // Scrolling has to come before visualRect: the rectangle is in viewport coordinates,
            // and for a row scrolled out of sight its centre would lie outside the viewport and
            // the click would miss.
            g->scrollTo(i);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
            return;
        }
        // ADD_FAILURE records the failure but does not stop the test, so the steps that follow run
        // on whatever row was current before.
        ADD_FAILURE() << "no row " << valor.toStdString();
    }
    // The item of a lookup combo chosen with the arrow keys.
    static void escolheNaLista(QComboBox* c, const QString& texto)
    {
        foca(c);
        // The direction is worked out again before each key: with nothing selected (index -1) and
        // the text at index 2, three presses of Down reach it. A text that is not in the list has
        // index -1, which sends Up; the limit of count() + 1 presses then ends the loop and the
        // check below reports it.
        for (int i = 0; i < c->count() + 1 && c->currentText() != texto; ++i)
            QTest::keyClick(c, c->findText(texto) > c->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(c->currentText(), texto);
    }
    static void marca(qv::ui::TRadioGroup* g, int i)
    {
        // The click goes near the left edge at mid height, where the indicator is drawn. A
        // QRadioButton reacts only on its indicator and label, so the centre of a button wider
        // than its text could miss both.
        QRadioButton* b = g->Button(i);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Drives the agent search: the risk type it was given and whether it shows
    // units, the agent's description typed and searched, its row clicked, OK.
    void naPesquisaDeAgentes(const QString& agente, QString* risco, bool* semUnidades)
    {
        // The handler runs after this method has returned, hence the capture by value: references
        // to the parameters would dangle by then. The two pointers are copied as well, so the
        // variables they point to must outlive the search dialog. The agent's text serves both as
        // the search text and as the value that picks the row.
        QuandoModal(QStringLiteral("frmAgenteRiscoPesquisa"), [=](QWidget* w) {
            auto* p = qobject_cast<TfrmAgenteRiscoPesquisa*>(w);
            ASSERT_NE(p, nullptr);
            *risco = p->sRisco;
            *semUnidades = p->grdUnidades->isHidden();
            foca(p->edtPesquisa);
            QTest::keyClicks(p->edtPesquisa, agente);
            clica(p->btnPesquisar);
            escolheLinha(p->grdDados, QStringLiteral("AGTDESCRICAO"), agente);
            clica(p->btnOK);
        });
    }
};

// A name as the edit boxes tidy it when they are left.
QString nm(const char* texto)
{
    // Expected names go through the same CaseName as the typed ones, so the tests do not depend on
    // its casing rule, and they do not check that rule either.
    return qv::ui::CaseName(QString::fromUtf8(texto));
}

} // namespace

// "Geral > EPC": checks, a new EPC with the code the server gave it, the
// search by description; "Pesquisa - EPC": a code that is no number searches
// code 0, ticks stay in cdsEPC for the caller, "Novo" reduces the list to the
// new EPC, a cancelled "Novo" leaves it as it was; CriarEPC cancelled.
TEST_F(CadastrosSeguranca, EpcCadastroPesquisaECriarEPC)
{
    abreTela("btnVisEpc", "frmEpcCadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmEpcCadastro*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->cbxTipoPesquisa->isVisible());
        EXPECT_EQ(qv::ui::Tag(t->btnIncluir), 1001015);
        clica(t->btnIncluir);
        // Cleared right before saving, so that the comparison sees only what the save itself
        // reports.
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Descrição inválida"));
        EXPECT_TRUE(temFoco(acha<QLineEdit>(tela, "edtEPCDESCRICAO")));
        digita(acha<QLineEdit>(tela, "edtEPCDESCRICAO"), QStringLiteral("Guarda-corpo nas plataformas"));
        // Leaving the field is what tidies its text; the comparisons below expect the tidied form
        // that nm gives.
        tab();
        foto(tela, QStringLiteral("epc_novo.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        // Codes 1 and 2 are taken beforehand, so a value above 2 shows that the dataset already
        // carries the newly given code after the save, without a new search.
        EXPECT_GT(t->cdsEPC->FieldByName(QStringLiteral("EPCCODIGO"))->AsInteger(), 2);
        // The lower-case fragment has to find "Guarda-corpo...", so the search ignores case and is
        // content with part of the description.
        digita(t->edtPesquisa, QStringLiteral("guarda"));
        clica(t->btnPesquisar);
        EXPECT_EQ(
            coluna(t->cxGridDados, QStringLiteral("EPCDESCRICAO")), QStringList{nm("Guarda-corpo nas plataformas")});
        clica(t->btnFechar);
    });
    // Expected "1|3": EPCCODIGO 3 follows the two EPCs that were there, and CLICODIGO 1 was filled
    // in although nobody typed it on the form.
    EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO || '|' || EPCCODIGO FROM EPC WHERE EPCDESCRICAO = ?"),
                  {nm("Guarda-corpo nas plataformas")})
                  .toString(),
        QStringLiteral("1|3"));

    TfrmEPCPesquisa p(nullptr);
    // ShowModal further down blocks in its own event loop. The zero timer is queued before that
    // and fires as soon as the loop runs, so this lambda works on the open dialog. It has to end
    // by closing the dialog, here with btnOK, or ShowModal would not return.
    QTimer::singleShot(0, &p, [&] {
        // The counts follow from the data at this point: two EPCs from the start plus the guard
        // rail saved above make three for an empty description, while code 2 and "exaustão" find
        // one each.
        const struct {
            int tipo;
            const char* texto;
            int linhas;
        } buscas[] = {{TfrmEPCPesquisa::Codigo, "abc", 0}, {TfrmEPCPesquisa::Codigo, "2", 1},
            {TfrmEPCPesquisa::Descricao, "", 3}, {TfrmEPCPesquisa::Descricao, "exaustão", 1}};
        for (const auto& b : buscas) {
            SCOPED_TRACE(b.texto);
            p.cbxPesquisa->setCurrentIndex(b.tipo);
            digita(p.edtPesquisa, QString::fromUtf8(b.texto));
            tecla(Qt::Key_Return);
            EXPECT_EQ(linhas(p.grdDados), b.linhas);
        }
        // The parameter holds just the typed text: the form adds no wildcard signs of its own.
        EXPECT_EQ(p.cdsEPC->Params().ParamByName(QStringLiteral("EPCDESCRICAO")).Value.toString(),
            QStringLiteral("exaustão"));
        // The last code searched in the loop was 2, so reading 0 after "abc" proves that the text
        // was converted and the parameter written again, not left at its old value.
        p.cbxPesquisa->setCurrentIndex(TfrmEPCPesquisa::Codigo);
        digita(p.edtPesquisa, QStringLiteral("abc"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(p.cdsEPC->Params().ParamByName(QStringLiteral("EPCCODIGO")).Value.toInt(), 0);
        // The code search has just emptied the list; an empty description brings the three rows
        // back, which the tick on row 1 needs.
        p.cbxPesquisa->setCurrentIndex(TfrmEPCPesquisa::Descricao);
        digita(p.edtPesquisa, QString());
        tecla(Qt::Key_Return);
        // A tick in the first column, posted at once.
        const QRect caixa = p.grdDados->visualRect(p.grdDados->model()->index(1, 0));
        // The click lands ten pixels inside the first cell, on the check box, not in the middle of
        // the cell. Row 1 is the second row, so the tick is not simply on the first one.
        QTest::mouseClick(p.grdDados->viewport(), Qt::LeftButton, {}, QPoint(caixa.left() + 10, caixa.center().y()));
        EXPECT_EQ(p.grdDados->Valor(1, QStringLiteral("SELECIONADO")).toString(), QStringLiteral("S"));
        // "Novo" cancelled: the list as it was, the tick kept.
        QuandoModal(QStringLiteral("frmEpcCadastro"), [&](QWidget* tela) {
            auto* t = qobject_cast<TfrmEpcCadastro*>(tela);
            // Opened through "Novo", the register is already inserting: the description is typed
            // at once, with no click on btnIncluir, and tsCadastro is disabled meanwhile.
            EXPECT_FALSE(t->tsCadastro->isEnabled());
            digita(acha<QLineEdit>(tela, "edtEPCDESCRICAO"), QStringLiteral("Desistência"));
            clica(t->btnCancelar);
        });
        clica(p.btnIncluir);
        EXPECT_EQ(linhas(p.grdDados), 3);
        EXPECT_EQ(p.grdDados->Valor(1, QStringLiteral("SELECIONADO")).toString(), QStringLiteral("S"));
        // "Novo" saved: the list reduced to the new EPC.
        QuandoModal(QStringLiteral("frmEpcCadastro"), [&](QWidget* tela) {
            digita(acha<QLineEdit>(tela, "edtEPCDESCRICAO"), QStringLiteral("Tela de proteção da serra"));
            tab();
            clica(qobject_cast<TfrmEpcCadastro*>(tela)->btnGravar);
        });
        clica(p.btnIncluir);
        // Four EPCs exist by now; one row proves that the list was narrowed to the saved one and
        // not just refreshed.
        EXPECT_EQ(coluna(p.grdDados, QStringLiteral("EPCDESCRICAO")), QStringList{nm("Tela de proteção da serra")});
        // The ticks stay for the caller after OK.
        const QRect nova = p.grdDados->visualRect(p.grdDados->model()->index(0, 0));
        // The list was rebuilt with a single row, so the cell's rectangle is taken anew from row
        // 0; the one computed for row 1 no longer applies.
        QTest::mouseClick(p.grdDados->viewport(), Qt::LeftButton, {}, QPoint(nova.left() + 10, nova.center().y()));
        foto(&p, QStringLiteral("epc_pesquisa.png"));
        clica(p.btnOK);
    });
    EXPECT_EQ(p.ShowModal(), qv::ui::mrOk);
    // The form lives on this function's stack, so its dataset can still be read after it closed.
    // The current record is the one ticked last.
    EXPECT_EQ(p.cdsEPC->FieldByName(QStringLiteral("SELECIONADO"))->AsString(), QStringLiteral("S"));
    // Both names are counted together: 1 means that the saved EPC is stored and the cancelled one
    // is not.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EPC WHERE EPCDESCRICAO IN (?, ?)"),
                  {nm("Tela de proteção da serra"), nm("Desistência")})
                  .toInt(),
        1);

    // CriarEPC closed without saving.
    int codigo = 99;
    QuandoModal(QStringLiteral("frmEpcCadastro"),
        [&](QWidget* tela) { clica(qobject_cast<TfrmEpcCadastro*>(tela)->btnCancelar); });
    EXPECT_FALSE(TfrmEpcCadastro::CriarEPC(codigo));
    // The variable started at 99, so -1 was written by CriarEPC itself. A caller whose user
    // cancels does not keep its old code and has to go by the returned bool.
    EXPECT_EQ(codigo, -1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Geral > EPI": the checks in their order with their focus, a new EPI, the
// two search kinds (0 code, 1 name); "Pesquisa - EPI": by NR code with the
// commercial names, by name, the description under the grid.
TEST_F(CadastrosSeguranca, EpiCadastroEPesquisa)
{
    abreTela("btnVisEPI", "frmEPICadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmEPICadastro*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cbxTipoPesquisa->currentText(), QStringLiteral("Nome"));
        clica(t->btnIncluir);
        // Each pass saves first, expects the complaint about its own field, and only then fills
        // that field in. The next save so gets one check further, and the rows must stand in the
        // order in which the form checks. After the third pass nothing is left to refuse.
        const struct {
            const char* campo;
            const char* texto;
            const char* mensagem;
        } passos[] = {{"edtEPICODIGO", "004", "Código NR Inválido"},
            {"edtEPITIPO", "Proteção dos olhos", "Tipo do EPI Inválido"},
            {"edtEPINOME", "Óculos de segurança incolor", "Nome do EPI Inválido"}};
        for (const auto& s : passos) {
            SCOPED_TRACE(s.campo);
            caixas.clear();
            clica(t->btnGravar);
            EXPECT_EQ(textos(), QString::fromUtf8(s.mensagem));
            EXPECT_TRUE(temFoco(acha<QLineEdit>(tela, s.campo)));
            digita(acha<QLineEdit>(tela, s.campo), QString::fromUtf8(s.texto));
            tab();
        }
        digita(acha<QPlainTextEdit>(tela, "mmoEPIDESCRICAO"), QStringLiteral("Lente em policarbonato."));
        tab();
        foto(tela, QStringLiteral("epi_novo.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        // The text "plug" appears with both kinds: by name it finds one EPI, by code none, which
        // shows that the chosen kind really reaches the search. The empty list in the last row
        // does not mean that no row is expected; it selects the count check below.
        const struct {
            int tipo;
            const char* texto;
            QStringList nomes;
        } buscas[] = {{0, "004", {nm("Óculos de segurança incolor")}},
            {1, "plug", {QStringLiteral("Protetor auricular tipo plug")}}, {0, "plug", {}}, {1, "", {}}};
        for (const auto& b : buscas) {
            SCOPED_TRACE(b.texto);
            t->cbxTipoPesquisa->setCurrentIndex(b.tipo);
            digita(t->edtPesquisa, QString::fromUtf8(b.texto));
            clica(t->btnPesquisar);
            // {0, "plug", {}} has a text, so the grid is compared with an empty list. {1, "", {}}
            // has neither names nor text and goes to the other branch, where all four EPIs are
            // counted: three from the start and the new one.
            if (!b.nomes.isEmpty() || *b.texto)
                EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("EPINOME")), b.nomes);
            else
                EXPECT_EQ(linhas(t->cxGridDados), 4);
        }
        EXPECT_EQ(t->cdsEPI->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).Value.toInt(), 1);
        clica(t->btnFechar);
    });
    // The code is kept as text, so "004" must come back with its zeros. The type was typed into an
    // edit box like the name and is expected in its tidied form too.
    EXPECT_EQ(banco(QStringLiteral("SELECT EPICODIGO || '|' || EPITIPO || '|' || CLICODIGO FROM EPI WHERE EPINOME = ?"),
                  {nm("Óculos de segurança incolor")})
                  .toString(),
        QStringLiteral("004|") + nm("Proteção dos olhos") + QStringLiteral("|1"));

    TfrmEPIPesquisa p(nullptr);
    QTimer::singleShot(0, &p, [&] {
        EXPECT_EQ(p.cbxPesquisa->currentText(), QStringLiteral("Código da NR"));
        digita(p.edtPesquisa, QStringLiteral("001"));
        tecla(Qt::Key_Return);
        // One NR code brings two rows, told apart by the commercial name. The comparison fixes
        // their order as well.
        EXPECT_EQ(coluna(p.grdDados, QStringLiteral("ENCNOMECOMERCIAL")),
            (QStringList{QStringLiteral("Auricular Pomp Plus"), QStringLiteral("Plug Silicone Confort")}));
        p.cbxPesquisa->setCurrentIndex(TfrmEPIPesquisa::Nome);
        digita(p.edtPesquisa, QStringLiteral("pff2"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(
            coluna(p.grdDados, QStringLiteral("ENCNOMECOMERCIAL")), QStringList{QStringLiteral("PFF2 Válvula Air")});
        // No row was clicked: after a search the first row found is current, and the memo already
        // follows it.
        EXPECT_EQ(p.mmoDescricao->toPlainText(), QStringLiteral("Peça semifacial filtrante para fumos."));
        // An EPI without a commercial name is listed too.
        digita(p.edtPesquisa, QStringLiteral("culos"));
        tecla(Qt::Key_Return);
        // "culos" is the inside of "Óculos", so the name search matches anywhere in the text, and
        // the test does not depend on how an accented capital is compared.
        EXPECT_EQ(linhas(p.grdDados), 1);
        foto(&p, QStringLiteral("epi_pesquisa.png"));
        clica(p.btnOK);
    });
    EXPECT_EQ(p.ShowModal(), qv::ui::mrOk);
    // OK without a click takes the current row, here the only one found, and p keeps its dataset
    // open for the caller.
    EXPECT_EQ(p.cdsPesqEPI->FieldByName(QStringLiteral("EPICODIGO"))->AsString(), QStringLiteral("004"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Geral > Periculosidade": every type of the customer at once, again after a
// save; the search groups the types by category and gives the chosen one's
// values; cancelled, they stay as they were.
TEST_F(CadastrosSeguranca, TiposDePericulosidadeAgrupadosERelistadosAposGravar)
{
    abreTela("btnCadPericulosidade", "frmPericulosidadeCadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmPericulosidadeCadastro*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->pnlPesquisa->isVisible());
        EXPECT_EQ(qv::ui::Tag(t->btnIncluir), 40011016);
        // The search panel is hidden, so the list has to be filled by opening the register alone.
        EXPECT_EQ(linhas(t->cxGridDados), 4);
        clica(t->btnIncluir);
        EXPECT_FALSE(acha<QLineEdit>(tela, "edtTPPERCODIGO")->isEnabled());
        digita(acha<QLineEdit>(tela, "edtTPPERDESCRICAO"), QStringLiteral("Radiações ionizantes"));
        tab();
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        // Nothing was searched between the save and this count: the fifth row is there because the
        // save lists the types again.
        EXPECT_EQ(linhas(t->cxGridDados), 5);
        foto(tela, QStringLiteral("periculosidade_lista.png"));
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO FROM TIPOPERICULOSIDADE WHERE TPPERDESCRICAO = ?"),
                  {nm("Radiações ionizantes")})
                  .toInt(),
        1);

    // Start values that no search result would give, so that any output written by the call shows
    // up in the comparison.
    int cat = -7, tipo = -7;
    QString catDesc = QStringLiteral("x"), tipoDesc = QStringLiteral("x"), esocial = QStringLiteral("x"), erro;
    // The cancelled pass has to come first. The confirmed one overwrites the start values, after
    // which an untouched output could no longer be told from a written one.
    for (bool confirma : {false, true}) {
        SCOPED_TRACE(confirma);
        QuandoModal(QStringLiteral("frmTipoPericulosidadePesquisa"), [&, confirma](QWidget* w) {
            auto* p = qobject_cast<TfrmTipoPericulosidadePesquisa*>(w);
            EXPECT_FALSE(p->cbxPesquisa->isVisible());
            clica(p->btnPesquisar);
            int grupos = 0;
            for (int r = 0; r < linhas(p->grdDados); ++r)
                grupos += p->grdDados->GridModel()->isGroupHeader(r) ? 1 : 0;
            EXPECT_EQ(grupos, 4); // three categories and the type without one
            EXPECT_EQ(coluna(p->grdDados, QStringLiteral("TPPERDESCRICAO")).size(), 5);
            digita(p->edtPesquisa, QStringLiteral("explo"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(coluna(p->grdDados, QStringLiteral("TPPERDESCRICAO")), QStringList{QStringLiteral("Explosivos")});
            // The full list is brought back so that the row is picked from among several groups,
            // where escolheLinha has to pass over the header rows.
            digita(p->edtPesquisa, QString());
            tecla(Qt::Key_Return);
            escolheLinha(p->grdDados, QStringLiteral("TPPERDESCRICAO"), QStringLiteral("Explosivos"));
            foto(p, QStringLiteral("tipo_periculosidade_pesquisa.png"));
            clica(confirma ? p->btnOK : p->btnCancelar);
        });
        // True is expected in both passes, the cancelled one too: the result says that the search
        // ran without an error, with erro holding the message otherwise. Whether something was
        // chosen shows only in the output values.
        EXPECT_TRUE(PesquisarTipoPericulosidade(cat, catDesc, tipo, tipoDesc, esocial, erro)) << erro.toStdString();
        if (!confirma) {
            EXPECT_EQ(QStringList({QString::number(cat), catDesc, QString::number(tipo), tipoDesc, esocial}).join('|'),
                QStringLiteral("-7|x|-7|x|x"));
        }
    }
    // The order is category code, category, type code, type and esocial: "Explosivos" is type 4 in
    // category 2. All five have to be replaced together.
    EXPECT_EQ(QStringList({QString::number(cat), catDesc, QString::number(tipo), tipoDesc, esocial}).join('|'),
        QStringLiteral("2|Inflamáveis e explosivos|4|Explosivos|1"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Geral > Equipamentos": a new equipment with its code, its calibrations (a
// missing validity refused, two kept apart), a risk whose type and agent come
// from the dialog and the agent search, the deletion questions; the search's
// "Novo" and IncluirEquipamento cancelled.
TEST_F(CadastrosSeguranca, EquipamentosComCalibracoesERiscos)
{
    abreTela("dxbtnEquipamentos", "frmEquipamentoCadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmEquipamentoCadastro*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(coluna(t->grdEquipamento, QStringLiteral("EQUNOME")),
            (QStringList{QStringLiteral("Dosímetro de ruído"), QStringLiteral("Medidor de stress térmico")}));
        // Both detail grids show what belongs to the current equipment, the first in the list,
        // without a click on it.
        EXPECT_EQ(linhas(t->grdCalibracao), 1);
        EXPECT_EQ(coluna(t->grdRisco, QStringLiteral("AGTDESCRICAO")),
            QStringList{QStringLiteral("Ruído contínuo ou intermitente")});
        EXPECT_EQ(qv::ui::Tag(t->btnIncCalibracao), 4002002);
        EXPECT_EQ(qv::ui::Tag(t->btnExcRisco), 4002003);

        QuandoModal(QStringLiteral("frmEquipamentoManut"), [&](QWidget* d) {
            auto* m = qobject_cast<TfrmEquipamentoManut*>(d);
            caixas.clear();
            clica(m->btnGravar);
            EXPECT_EQ(textos(), QStringLiteral("Equipamento inválidos"));
            // value(0) gives an empty entry if no box was shown, so the comparison fails cleanly
            // where an index would read out of range.
            EXPECT_EQ(caixas.shown().value(0).caption, QStringLiteral("Atenção"));
            EXPECT_TRUE(temFoco(m->edtEquNome));
            digita(m->edtEquNome, QStringLiteral("Luxímetro digital"));
            tab();
            digita(acha<QLineEdit>(d, "edtEQUFABRICANTE"), QStringLiteral("Minipa"));
            tab();
            foto(d, QStringLiteral("equipamento_manut.png"));
            clica(m->btnGravar);
        });
        clica(t->btnIncEquipamento);
        // After the dialog closes, the list stands on the new record, so its code can be read
        // straight away: 3, after the two that were there.
        const int novo = t->grdEquipamento->DataSet()->FieldByName(QStringLiteral("EQUCODIGO"))->AsInteger();
        EXPECT_EQ(novo, 3);
        // The first equipment had one calibration. Zero here proves that the detail grid moved
        // along with the new record.
        EXPECT_EQ(linhas(t->grdCalibracao), 0);

        // Calibrations: the dates in order, then two kept.
        QuandoModal(QStringLiteral("frmEquCalibracaoCadastro"), [&](QWidget* d) {
            auto* c = qobject_cast<TfrmEquCalibracaoCadastro*>(d);
            // Cleared once for two saves. The first is refused for the calibration date, the
            // second, with that date typed, for the validity, so the joined text holds both
            // messages in the order of the checks. Dates are typed as digits only: 10022026 is 10
            // February 2026.
            caixas.clear();
            clica(c->btnGravar);
            digita(acha<QLineEdit>(d, "dteCALDATACALIBRACAO"), QStringLiteral("10022026"));
            clica(c->btnGravar);
            EXPECT_EQ(textos(), QStringLiteral("Data de Calibração inválida!|Data de Validade inválida!"));
            digita(acha<QLineEdit>(d, "dteCALVALIDADE"), QStringLiteral("10022027"));
            digita(acha<QLineEdit>(d, "edtCALEMPCALIBRADOR"), QStringLiteral("Metrologia Paulista"));
            tab();
            foto(d, QStringLiteral("calibracao.png"));
            clica(c->btnGravar);
        });
        clica(t->btnIncCalibracao);
        // The second calibration begins on the day the first one expires. It has to be added
        // beside it and not replace it.
        QuandoModal(QStringLiteral("frmEquCalibracaoCadastro"), [&](QWidget* d) {
            digita(acha<QLineEdit>(d, "dteCALDATACALIBRACAO"), QStringLiteral("10022027"));
            digita(acha<QLineEdit>(d, "dteCALVALIDADE"), QStringLiteral("10022028"));
            clica(qobject_cast<TfrmEquCalibracaoCadastro*>(d)->btnGravar);
        });
        clica(t->btnIncCalibracao);
        EXPECT_EQ(linhas(t->grdCalibracao), 2);

        // A risk: no type refused, "Ergonômico" written with its fixed code, the
        // agent from the search of that type.
        t->pcDetalhes->SetActivePage(t->tsRisco);
        // Declared outside the handlers because the agent search, two dialogs deep, writes to them
        // through pointers and they are checked after both have closed.
        QString risco;
        bool semUnidades = false;
        QuandoModal(QStringLiteral("frmEquRiscoCadastro"), [&](QWidget* d) {
            auto* r = qobject_cast<TfrmEquRiscoCadastro*>(d);
            caixas.clear();
            clica(r->btnGravar);
            // Saving and searching for an agent both need a risk type and refuse with the same
            // message, which is why the text is expected twice.
            clica(r->btnPesquisarAgente);
            EXPECT_EQ(textos(), QStringLiteral("Selecione um Risco!|Selecione um Risco!"));
            // Index 3 is the fourth button and gives code 4. Name and code are in the record as
            // soon as the button is clicked, before any save.
            marca(r->rgRisco, 3);
            EXPECT_EQ(
                r->Linha()->FieldByName(QStringLiteral("RISDESCRICAO"))->AsString(), QStringLiteral("Ergonômico"));
            EXPECT_EQ(r->Linha()->FieldByName(QStringLiteral("RISCODIGO"))->AsInteger(), 4);
            caixas.clear();
            clica(r->btnGravar);
            EXPECT_EQ(textos(), QStringLiteral("Agente inválido"));
            EXPECT_TRUE(temFoco(r->edtAgtCodigo));
            // Enter in the empty code opens the search.
            naPesquisaDeAgentes(QStringLiteral("Postura inadequada"), &risco, &semUnidades);
            // The key names no control, so it goes to the one with the focus. The refused save
            // left that on edtAgtCodigo, and the focus check above is therefore also a condition
            // for this step. The search handler has to be in place by now.
            tecla(Qt::Key_Return);
            EXPECT_EQ(r->edtAgtDescricao->text(), QStringLiteral("Postura inadequada"));
            foto(d, QStringLiteral("equipamento_risco.png"));
            clica(r->btnGravar);
        });
        clica(t->btnIncRisco);
        EXPECT_EQ(risco, QStringLiteral("Ergonômico"));
        EXPECT_TRUE(semUnidades);
        EXPECT_EQ(coluna(t->grdRisco, QStringLiteral("RISDESCRICAO")), QStringList{QStringLiteral("Ergonômico")});
        foto(tela, QStringLiteral("equipamentos.png"));

        // Deleting a calibration asks; No keeps it.
        t->pcDetalhes->SetActivePage(t->tsCalibracao);
        caixas.clear();
        // The reply is set before the click, since the question has to be answered while the click
        // is still running.
        caixas.answer(qv::No);
        clica(t->btnExcCalibracao);
        EXPECT_EQ(textos(), QStringLiteral("Confirma a Exclusão da Calibração?"));
        EXPECT_EQ(linhas(t->grdCalibracao), 2);
        clica(t->btnFechar);
    });
    EXPECT_EQ(
        banco(QStringLiteral("SELECT EQUFABRICANTE FROM EQUIPAMENTO WHERE NUCCODIGO = 1 AND EQUCODIGO = 3")).toString(),
        QStringLiteral("Minipa"));
    // The inner query sorts, so that GROUP_CONCAT joins the dates in a known order, and SUBSTR
    // cuts each down to its ten date characters: 10022027 typed comes back as 2027-02-10.
    EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(SUBSTR(CALVALIDADE, 1, 10)) FROM (SELECT CALVALIDADE FROM "
                                   "EQUCALIBRACAO WHERE EQUCODIGO = 3 ORDER BY CALVALIDADE)"))
                  .toString(),
        QStringLiteral("2027-02-10,2028-02-10"));
    // The first 4 comes from the risk button, the second from the agent picked in the search;
    // neither was typed.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT RISCODIGO || '|' || AGTCODIGO FROM EQURISCO WHERE EQUCODIGO = 3")).toString(),
        QStringLiteral("4|4"));

    // The search: "Novo" lists only the new one; cancelled, nothing changes.
    TfrmEquipamentoPesquisa p(nullptr, 1);
    QTimer::singleShot(0, &p, [&] {
        EXPECT_EQ(p.iNucCodigo, 1);
        EXPECT_FALSE(p.cbxPesquisa->isVisible());
        digita(p.edtPesquisa, QStringLiteral("medidor"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(linhas(p.grdDados), 1);
        QuandoModal(QStringLiteral("frmEquipamentoManut"),
            [&](QWidget* d) { clica(qobject_cast<TfrmEquipamentoManut*>(d)->btnCancelar); });
        clica(p.btnIncluir);
        EXPECT_EQ(
            coluna(p.grdDados, QStringLiteral("EQUNOME")), QStringList{QStringLiteral("Medidor de stress térmico")});
        QuandoModal(QStringLiteral("frmEquipamentoManut"), [&](QWidget* d) {
            digita(acha<QLineEdit>(d, "edtEQUNOME"), QStringLiteral("Anemômetro"));
            tab();
            clica(qobject_cast<TfrmEquipamentoManut*>(d)->btnGravar);
        });
        clica(p.btnIncluir);
        // The search box still says "medidor", which "Anemômetro" does not match. After a saved
        // "Novo" the list goes by the new record and not by the typed text.
        EXPECT_EQ(coluna(p.grdDados, QStringLiteral("EQUNOME")), QStringList{QStringLiteral("Anemômetro")});
        clica(p.btnOK);
    });
    p.ShowModal();
    EXPECT_EQ(banco(QStringLiteral("SELECT EQUCODIGO FROM EQUIPAMENTO WHERE EQUNOME = 'Anemômetro'")).toInt(), 4);

    // With an empty list the details' "Novo" does nothing; the equipment's
    // deletion asks and takes its calibrations along.
    abreTela("dxbtnEquipamentos", "frmEquipamentoCadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmEquipamentoCadastro*>(tela);
        escolheLinha(t->grdEquipamento, QStringLiteral("EQUNOME"), nm("Luxímetro digital"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcEquipamento);
        EXPECT_EQ(textos(), QStringLiteral("Confirma a exclusão do Equipamento?"));
        // The list is emptied without deleting anything: the dataset is closed, its name parameter
        // set to something no equipment is called, and opened again so that the query runs with
        // the new value.
        TClientDataSet* equ = t->grdEquipamento->DataSet();
        equ->Close();
        equ->Params().ParamByName(QStringLiteral("EQUNOME")).SetValue(QStringLiteral("nenhum assim"));
        equ->Open();
        // The clicks below make sense only with an empty list; with a row present they would open
        // dialogs for which no handler is waiting. ASSERT leaves just this lambda, not the whole
        // test.
        ASSERT_EQ(linhas(t->grdEquipamento), 0);
        caixas.clear();
        clica(t->btnIncCalibracao);
        t->pcDetalhes->SetActivePage(t->tsRisco);
        clica(t->btnIncRisco);
        EXPECT_EQ(caixas.count(), 0);
        // With no message counted and the register itself still the active modal window, the two
        // clicks neither complained nor opened a dialog.
        EXPECT_EQ(QApplication::activeModalWidget(), tela);
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EQUCALIBRACAO WHERE EQUCODIGO = 3")).toInt(), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EQUIPAMENTO WHERE EQUCODIGO = 3")).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Geral > Riscos": the preconditions and their messages, the NR-15 annex only
// for chemical risks, an agent and a unit of a chemical risk with its limit
// sign and an exam linked, a quantification of a physical unit, deletions
// without a question.
TEST_F(CadastrosSeguranca, RiscosAgentesUnidadesExamesEQuantificacoes)
{
    abreTela("btnCadRiscos", "frmRiscosCadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmRiscosCadastro*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->pnlPesquisa->isVisible());
        EXPECT_EQ(qv::ui::Tag(t->btnIncluir), 1001011);
        EXPECT_EQ(qv::ui::Tag(t->btnAlterar), 1);
        EXPECT_EQ(linhas(t->cxGridDados), 6);
        // A risk being typed in has no agents yet.
        clica(t->btnIncluir);
        // Four clicks, one message each, in the order of the clicks. Agents and units hang on a
        // stored risk, so all four are turned away while the risk is still being inserted.
        caixas.clear();
        clica(t->btnIncAgente);
        clica(t->btnAltAgente);
        clica(t->btnExcAgente);
        clica(t->btnIncUnidade);
        EXPECT_EQ(textos(),
            QStringLiteral("Finalize a inclusão do Risco para incluir os Agentes. Verifique !|"
                           "Finalize a edição do Risco para alterar os Agentes. Verifique !|"
                           "Selecione um registro antes de Excluir!|"
                           "Finalize a inclusão do Agente de Risco para incluir as Unidades de Medidas. Verifique !"));
        digita(acha<QLineEdit>(tela, "edtRISDESCRICAO"), QStringLiteral("Radiação"));
        tab();
        clica(t->btnGravar);
        EXPECT_GT(banco(QStringLiteral("SELECT RISCODIGO FROM RISCO WHERE RISDESCRICAO = 'Radiação'")).toInt(), 6);

        // "Químico": the annex shown; a blank description refused.
        escolheLinha(t->cxGridDados, QStringLiteral("RISDESCRICAO"), QStringLiteral("Químico"));
        // Agents can be worked on only once the risk is open in the form, so it is selected in the
        // list first and then opened for editing.
        clica(t->btnAlterar);
        // The eSocial demo company's agents stand beside the demo's own.
        EXPECT_EQ(coluna(t->grdAgente, QStringLiteral("AGTDESCRICAO")),
            QStringList({QStringLiteral("Fumos metálicos"), QStringLiteral("Benzeno"),
                QStringLiteral("Névoas de óleo de corte")}));
        QuandoModal(QStringLiteral("frmAgenteRiscoManut"), [&](QWidget* d) {
            auto* a = qobject_cast<TfrmAgenteRiscoManut*>(d);
            EXPECT_TRUE(a->rgCategoria->isVisible());
            EXPECT_EQ(a->lblRisco->text(), QStringLiteral("Químico"));
            caixas.clear();
            clica(a->btnGravar);
            EXPECT_EQ(textos(), QStringLiteral("Descrição do Agente inválida. Verifique!"));
            EXPECT_TRUE(temFoco(acha<QPlainTextEdit>(d, "mmoAGTDESCRICAO")));
            digita(acha<QPlainTextEdit>(d, "mmoAGTDESCRICAO"), QStringLiteral("Tolueno"));
            tab();
            digita(acha<QLineEdit>(d, "edtAGTCODFATRIS"), QStringLiteral("01.19.036"));
            tab();
            marca(a->rgCategoria, 1);
            marca(a->rgGrauInsalubridade, 1);
            foto(d, QStringLiteral("agente_quimico.png"));
            clica(a->btnGravar);
        });
        clica(t->btnIncAgente);
        // The last part of "1|1|01.19.036|1" is a comparison: SQL gives 1 when AGTCODIGO is above
        // 7, so the test does not depend on the exact new code. The first two are the radio
        // groups' values, here equal to the index clicked, unlike the risk type of an equipment,
        // where index 3 is stored as 4.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT AGTCATEGORIA || '|' || AGTGRAUISALUBRIDADE || '|' || AGTCODFATRIS || '|' "
                                 "|| (AGTCODIGO > 7) FROM AGENTERISCO WHERE RISCODIGO = 2 AND AGTDESCRICAO = "
                                 "'Tolueno'"))
                .toString(),
            QStringLiteral("1|1|01.19.036|1"));

        // A unit of the chemical agent: the limit panel; signs checked.
        escolheLinha(t->grdAgente, QStringLiteral("AGTDESCRICAO"), QStringLiteral("Tolueno"));
        // Existing agents may have units; the new one cannot, so zero shows that the unit grid
        // follows the agent just selected.
        EXPECT_EQ(linhas(t->grdUnidade), 0);
        QuandoModal(QStringLiteral("frmAgenteRiscoUnidadeMedida"), [&](QWidget* d) {
            auto* u = qobject_cast<TfrmAgenteRiscoUnidadeMedida*>(d);
            EXPECT_FALSE(u->pnlFisico->isVisible());
            caixas.clear();
            // Linking an exam and saving both need a unit, and there is no exam yet to remove.
            // Each click gives its own message, and the dialog stays open after all three.
            clica(u->btnIncExame);
            clica(u->btnExcExame);
            clica(u->btnGravar);
            EXPECT_EQ(textos(),
                QStringLiteral("Selecione a Unidade de Medida!|Não existe registro para exclusão. Verifique!|"
                               "Unidade de Medida Inválida. Verifique!"));
            escolheNaLista(u->cbxUnidade, QStringLiteral("ppm"));
            // A widget on a tab page that is not in front counts as not visible, so the page has
            // to be activated before the panel is checked.
            u->pcUnidade->SetActivePage(u->tsQuantificacoes);
            EXPECT_TRUE(u->pnlLimite->isVisible());
            // An equals sign alone, two signs with a space between them and plain letters are all
            // refused, and the focus returns to the field each time. digita replaces the earlier
            // text, so each attempt stands alone.
            for (const char* sinal : {"=", "> <", "ma"}) {
                SCOPED_TRACE(sinal);
                digita(u->edtTipoLimite, QString::fromUtf8(sinal));
                caixas.clear();
                clica(u->btnGravar);
                EXPECT_EQ(textos(), QStringLiteral("Tipo de Limite inválido!"));
                EXPECT_TRUE(temFoco(u->edtTipoLimite));
            }
            // The spaces around the sign are accepted and dropped: the field shows ">" when the
            // unit is opened again, and the same is stored.
            digita(u->edtTipoLimite, QStringLiteral(" > "));
            digita(u->edtLimiteTolerancia, QStringLiteral("78"));
            tab();
            foto(d, QStringLiteral("unidade_quimico.png"));
            clica(u->btnGravar);
        });
        clica(t->btnIncUnidade);
        EXPECT_EQ(coluna(t->grdUnidade, QStringLiteral("UNIDESCRICAO")), QStringList{QStringLiteral("ppm")});

        // Editing it: an exam linked through "Pesquisa de Exame".
        QuandoModal(QStringLiteral("frmAgenteRiscoUnidadeMedida"), [&](QWidget* d) {
            auto* u = qobject_cast<TfrmAgenteRiscoUnidadeMedida*>(d);
            EXPECT_EQ(u->edtTipoLimite->text(), QStringLiteral(">"));
            // This handler is set inside the running handler of the unit dialog, because the exam
            // search opens on top of it. Both are served one within the other.
            QuandoModal(QStringLiteral("frmExamePesquisa"), [&](QWidget* w) {
                auto* p = qobject_cast<TfrmExamePesquisa*>(w);
                p->cbxPesquisa->setCurrentIndex(TfrmExamePesquisa::Codigo);
                digita(p->edtPesquisa, QStringLiteral("hemo"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(linhas(p->grdDados), 0);
                digita(p->edtPesquisa, QStringLiteral("503"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(coluna(p->grdDados, QStringLiteral("EXANOMECOMERCIAL")),
                    QStringList{QStringLiteral("Exame Clínico")});
                clica(p->btnOK);
            });
            clica(u->btnIncExame);
            EXPECT_EQ(
                coluna(u->grdExames, QStringLiteral("EXANOMECOMERCIAL")), QStringList{QStringLiteral("Exame Clínico")});
            foto(d, QStringLiteral("unidade_exames.png"));
            // The dialog is cancelled, yet the EXAMERISCO row is expected in the database below:
            // linking an exam is stored at once and does not wait for the unit to be saved.
            clica(u->btnCancelar);
        });
        clica(t->btnAltUnidade);
        // The code was given at the insert and is not known beforehand. It is read now because the
        // record is deleted further down, while the queries still need its code afterwards.
        const QVariant agente = t->grdAgente->DataSet()->FieldByName(QStringLiteral("AGTCODIGO"))->Value();
        // The limit typed as 78 comes back as 78.0, and UNICODIGO 3 is the code behind the "ppm"
        // chosen in the list.
        EXPECT_EQ(banco(QStringLiteral("SELECT RIUTIPOLT || '|' || RIULIMITETOLERANCIA || '|' || UNICODIGO FROM "
                                       "UNIDADERISCO WHERE RISCODIGO = 2 AND AGTCODIGO = ?"),
                      {agente})
                      .toString(),
            QStringLiteral(">|78.0|3"));
        EXPECT_EQ(banco(QStringLiteral("SELECT EXACODIGO FROM EXAMERISCO WHERE RISCODIGO = 2 AND AGTCODIGO = ? AND "
                                       "UNICODIGO = 3"),
                      {agente})
                      .toInt(),
            503);

        // Deleting the unit and the agent asks nothing.
        caixas.clear();
        // The unit goes before the agent it belongs to. Unlike the deletions in the equipment
        // register, neither shows a box.
        clica(t->btnExcUnidade);
        clica(t->btnExcAgente);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM AGENTERISCO WHERE AGTCODIGO = ?"), {agente}).toInt(), 0);
        // The agent was already gone from the database in the query above, so cancelling the
        // risk's editing does not bring it back.
        clica(t->btnCancelar);

        // "Físico": no annex; its unit's quantifications against the limit panel.
        escolheLinha(t->cxGridDados, QStringLiteral("RISDESCRICAO"), QStringLiteral("Físico"));
        clica(t->btnAlterar);
        escolheLinha(t->grdAgente, QStringLiteral("AGTDESCRICAO"), QStringLiteral("Ruído contínuo ou intermitente"));
        QuandoModal(QStringLiteral("frmAgenteRiscoManut"), [&](QWidget* d) {
            auto* a = qobject_cast<TfrmAgenteRiscoManut*>(d);
            EXPECT_FALSE(a->rgCategoria->isVisible());
            clica(a->btnCancelar);
        });
        clica(t->btnAltAgente);
        QuandoModal(QStringLiteral("frmAgenteRiscoUnidadeMedida"), [&](QWidget* d) {
            auto* u = qobject_cast<TfrmAgenteRiscoUnidadeMedida*>(d);
            // The page is brought to the front first, as visibility is checked next. A physical
            // risk shows pnlFisico and hides pnlLimite, the reverse of the chemical one.
            u->pcUnidade->SetActivePage(u->tsQuantificacoes);
            EXPECT_TRUE(u->pnlFisico->isVisible());
            EXPECT_FALSE(u->pnlLimite->isVisible());
            QuandoModal(QStringLiteral("frmLimiteToleranciaManut"), [&](QWidget* l) {
                digita(acha<QLineEdit>(l, "edtRAULIMITE"), QStringLiteral("85"));
                tab();
                digita(acha<QLineEdit>(l, "edtRAUTEMPOEXPO"), QStringLiteral("480"));
                tab();
                digita(acha<QLineEdit>(l, "edtRAUDESCRICAO"), QStringLiteral("Jornada de 8 horas"));
                tab();
                // The click is aimed at the indicator in the corner, for the same reason as in
                // marca; the ticked box is expected as RAULTTIPO 1.
                QTest::mouseClick(acha<QCheckBox>(l, "chkRAULTTIPO"), Qt::LeftButton, {}, QPoint(6, 6));
                foto(l, QStringLiteral("limite_tolerancia.png"));
                clica(qobject_cast<TfrmLimiteToleranciaManut*>(l)->btnGravar);
            });
            clica(u->btnIncQuantificacao);
            EXPECT_EQ(
                coluna(u->grdQuantificacoes, QStringLiteral("RAUDESCRICAO")), QStringList{nm("Jornada de 8 horas")});
            foto(d, QStringLiteral("unidade_fisico.png"));
            // As with the exams, the quantification was stored by its own dialog, and cancelling
            // the unit does not undo it.
            clica(u->btnCancelar);
        });
        clica(t->btnAltUnidade);
        clica(t->btnCancelar);
        clica(t->btnFechar);
    });
    // The limit of 85 reads 85000 (85 times 1000), the exposure time 480 stays a whole number, the
    // tick is 1, and the last 1 is the comparison RAUCODIGO > 0, meaning that a code was given.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT RAULIMITE || '|' || RAUTEMPOEXPO || '|' || RAULTTIPO || '|' || (RAUCODIGO > 0) "
                             "FROM UNIDADERISCOLT WHERE RISCODIGO = 1 AND AGTCODIGO = 1 AND UNICODIGO = 1"))
            .toString(),
        QStringLiteral("85000|480|1|1")); // the stand-in keeps a decimal of scale 3 as thousandths
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// PesquisaExame by name (the registry's contract) confirmed and cancelled, and
// the núcleo register's search through it.
TEST_F(CadastrosSeguranca, PesquisaExameConfirmadaCanceladaEPeloNucleo)
{
    // The map carries values both into and out of the routine. The 7 is there to show that a
    // cancelled search leaves the caller's entry alone.
    QVariantMap v{{QStringLiteral("EXACODIGO"), 7}};
    QuandoModal(QStringLiteral("frmExamePesquisa"), [&](QWidget* w) {
        auto* p = qobject_cast<TfrmExamePesquisa*>(w);
        EXPECT_EQ(p->cbxPesquisa->currentText(), QStringLiteral("Nome Comercial"));
        digita(p->edtPesquisa, QStringLiteral("audio"));
        tecla(Qt::Key_Return);
        clica(p->btnCancelar);
    });
    // False stands for the cancelled search. A row was found and current when the dialog closed,
    // and still it does not reach the map.
    EXPECT_FALSE(qv::core::ChamaRotina(QStringLiteral("PesquisaExame"), v));
    EXPECT_EQ(v.value(QStringLiteral("EXACODIGO")).toInt(), 7);

    QuandoModal(QStringLiteral("frmExamePesquisa"), [&](QWidget* w) {
        auto* p = qobject_cast<TfrmExamePesquisa*>(w);
        // The order matters: OK takes the current row of whatever list the last search left, so
        // the "audio" search has to come last for the call to return exam 501.
        const struct {
            int tipo;
            const char* texto;
            int linhas;
        } buscas[] = {{TfrmExamePesquisa::NomeComercial, "", 12}, {TfrmExamePesquisa::CBHPM, "zz", 0},
            {TfrmExamePesquisa::NomeTecnico, "zz", 0}, {TfrmExamePesquisa::NomeComercial, "audio", 2}};
        for (const auto& b : buscas) {
            SCOPED_TRACE(b.texto);
            p->cbxPesquisa->setCurrentIndex(b.tipo);
            digita(p->edtPesquisa, QString::fromUtf8(b.texto));
            clica(p->btnPesquisar);
            EXPECT_EQ(linhas(p->grdDados), b.linhas);
        }
        // The caller passed no NUCCODIGO; the form takes it from the session.
        EXPECT_EQ(p->cdsExame->Params().ParamByName(QStringLiteral("NUCCODIGO")).Value.toInt(), Sessao.NucCodigo);
        foto(p, QStringLiteral("exame_pesquisa.png"));
        clica(p->btnOK);
    });
    // The same map is used again: 7 is replaced by 501 and EXANOMECOMERCIAL is added to it. ASSERT
    // stops the test here if the search was not confirmed, since the values would mean nothing.
    ASSERT_TRUE(qv::core::ChamaRotina(QStringLiteral("PesquisaExame"), v));
    EXPECT_EQ(v.value(QStringLiteral("EXACODIGO")).toInt(), 501);
    EXPECT_EQ(v.value(QStringLiteral("EXANOMECOMERCIAL")).toString(), QStringLiteral("Audiometria Tonal"));

    // The núcleo register's exam search opens this form by its class name.
    EXPECT_TRUE(qv::registry::PesquisaDisponivel(QStringLiteral("TfrmExamePesquisa")));
    QuandoModal(QStringLiteral("frmExamePesquisa"), [&](QWidget* w) {
        auto* p = qobject_cast<TfrmExamePesquisa*>(w);
        digita(p->edtPesquisa, QStringLiteral("espiro"));
        tecla(Qt::Key_Return);
        clica(p->btnOK);
    });
    qv::registry::Escolha e;
    // This route returns an Escolha with code and name in place of a map, but goes through the
    // same form, and OK again takes the first row found.
    ASSERT_TRUE(qv::registry::PesquisaExame(e));
    EXPECT_EQ(e.codigo, 504);
    EXPECT_EQ(e.nome, QStringLiteral("Espirometria"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();

    // And from the núcleo register itself: its exam button fills the núcleo's
    // standard clinical exam.
    abreTela("btnCadNucleoServico", "frmNucleoCadastro", [&](QWidget* tela) {
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        ASSERT_GT(linhas(grade), 0);
        const QModelIndex primeira = grade->model()->index(0, 1);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(primeira).center());
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        auto* botao = acha<QAbstractButton>(tela, "btnExame");
        // From here on the button is needed. The loop below climbs from its parent to the window
        // and brings each tab page on the way to the front, nested ones included, because a button
        // on a hidden page cannot be clicked as a user would.
        ASSERT_NE(botao, nullptr);
        // The page the button sits on, shown.
        for (QWidget* w = botao->parentWidget(); w; w = w->parentWidget())
            if (auto* pagina = qobject_cast<qv::ui::TTabSheet*>(w))
                pagina->PageControl()->SetActivePage(pagina);
        EXPECT_FALSE(botao->toolTip().contains(QStringLiteral("não está disponível")));
        QuandoModal(QStringLiteral("frmExamePesquisa"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmExamePesquisa*>(w);
            digita(p->edtPesquisa, QStringLiteral("exame"));
            tecla(Qt::Key_Return);
            clica(p->btnOK);
        });
        clica(botao);
        // The chosen exam is read from the record still being edited: both code and name are
        // filled in as soon as the search closes, before any save.
        TClientDataSet* nucleo = grade->DataSource()->DataSet();
        EXPECT_EQ(nucleo->FieldByName(QStringLiteral("EXACODIGOCLIPADRAO"))->AsInteger(), 503);
        EXPECT_EQ(nucleo->FieldByName(QStringLiteral("EXANOMECLINICO"))->AsString(), QStringLiteral("Exame Clínico"));
        // The reply is set ahead in case cancelling asks before it drops the change, so the núcleo
        // is left as it was.
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
