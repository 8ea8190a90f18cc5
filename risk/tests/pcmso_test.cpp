// The PCMSO editor against the stand-in, opened as the analysis list's "Editar"
// -> "PCMSO" opens it: GHE navigation and the function hints, the GHE's exams
// (new, edit, delete, several at once, copy and paste), a risk's exams with the
// suggestions, the risk's visibility in the PCMSO and on the ASO, the row
// colours, the clinical periodicities, the professionals and the coordinating
// physician, programmes and recommendations, view mode and screenshots.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/pesquisas.h"
#include "risk/analise/anaprofissional.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/lista/analiseriscocadastro.h"
#include "risk/pcmso/abas.h"
#include "risk/pcmso/pcmsoexames.h"
#include "risk/pcmso/pcmsomanut.h"
#include "risk/pcmso/setores.h"
#include "risk/programas/anacronograma.h"
#include "risk/programas/programa.h"
#include "risk/tests/editor.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

using qv::data::TClientDataSet;
using risktest::digita;
using risktest::Editor;

namespace {

// Each case gets its own PCMSO data module on top of the environment Editor builds. A case goes
// through abrePCMSO, which runs the walk while the editor is open, and then reads the database
// once it has closed, so what the screens show and what they stored are checked apart.
class PCMSO : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be asked for
        // here. Going on would build the data module over an environment that is not ready.
        // TearDown still runs in that case and copes with an empty pcmso.
        if (HasFatalFailure())
            return;
        for (const char* c : {"04001013"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        pcmso = std::make_unique<TdmArqPCMSO>();
        // The screens reach the module through this global, while pcmso owns it. The two must be
        // set and cleared together, or the global would point at a destroyed module.
        dmArqPCMSO = pcmso.get();
        // The copy list lives in the data module and not in the editor. It starts empty so that a
        // case can count the rows it copied itself.
        dmArqPCMSO->cdsTempExame->EmptyDataSet();
        // The catalogue's exams are the núcleo's; the company authorised the
        // hemogram and the audiometry, not the others.
        sql("UPDATE EXAME SET NUCCODIGO = 1 WHERE CLICODIGO = 1");
        // With 501 and 503 authorised, 502 and 504 stay without a row here. The colour case relies
        // on it: 504 must come out red and 503 without a background.
        sql("INSERT INTO EMPEXAME (EMPCODIGO, EXACODIGO) VALUES (1, 501), (1, 503)");
    }
    void TearDown() override
    {
        // The search registered by exameSearch does not belong to the fixture and would stay for
        // the next case. The several-exams case starts by expecting the routine to be unavailable,
        // so it must be gone whatever ran before.
        qv::core::EsqueceRegistro(qv::contratos::medicina::PesquisarExame::Rotina());
        dmArqPCMSO = nullptr;
        pcmso.reset();
        // The reverse of SetUp: the PCMSO module goes first, while what the base class set up is
        // still there.
        Editor::TearDown();
    }

    // The list's "Editar" -> "PCMSO" on the analysis; fn walks the editor and closes it.
    bool abrePCMSO(int anaCodigo, std::function<void(TfrmAnaliseRiscoPCMSOManut*)> fn)
    {
        prepara(anaCodigo);
        bool mostrou = false;
        // The walk is armed before the click, because PCMSO1Click comes back only when the editor
        // has closed. The locals captured by reference outlive the walk for the same reason.
        quando("frmAnaliseRiscoPCMSOManut", [&](QWidget* w) {
            mostrou = true;
            auto* f = static_cast<TfrmAnaliseRiscoPCMSOManut*>(w);
            QApplication::processEvents();
            fn(f);
            // A failed ASSERT inside fn returns from fn alone and skips the button that closes the
            // editor. Closing it here turns that into a reported failure and lets PCMSO1Click
            // return.
            if (f->isVisible()) {
                ADD_FAILURE() << "the case left the editor open";
                static_cast<QDialog*>(f)->done(qv::ui::mrCancel);
            }
        });
        {
            // The inner block destroys the list form before the watches below are switched off.
            TfrmAnaliseRiscoCadastro lista;
            lista.PCMSO1Click();
        }
        // The flags are cleared before the list of them is emptied, as they can't be reached from
        // here afterwards. Some cases call abrePCMSO twice and must not carry the first walk's
        // watches into the second.
        for (const auto& v : vigias)
            *v = false;
        vigias.clear();
        // False means that the editor did not appear and that fn did not run, so none of the
        // expectations in it were checked.
        return mostrou;
    }

    // A stand-in of the medicine screens' several-exam search: it gives these exams.
    static void exameSearch(const QList<int>& codigos)
    {
        // The list of codes is captured by value: the routine is called later, when the button is
        // clicked, and the caller's temporary list is gone by then.
        qv::contratos::Registra<qv::contratos::medicina::PesquisarExame>(
            [codigos](qv::contratos::medicina::PesquisarExame& p) {
                EXPECT_TRUE(p.SELECAOMULTIPLA);
                const QMap<int, QPair<QString, int>> catalogo = {{501, {"Audiometria Tonal", 2}},
                    {502, {"Acuidade Visual", 1}}, {503, {"Exame Clínico", 3}}, {505, {"Avaliação Psicológica", 6}}};
                // The exams are given in the order of codigos, which is the order the dialog is
                // expected to show. A code that is not in the catalogue would go out with an empty
                // name and type 0, since value() gives a default.
                for (int c : codigos)
                    p.EXAMES << QVariantMap{{"EXACODIGO", c}, {"EXANOMECOMERCIAL", catalogo.value(c).first},
                        {"EXAATETIPO", catalogo.value(c).second}};
                return true;
            });
    }

    // The row of the grid whose field holds the value, made current by a click.
    static void escolhe(qv::ui::TDBGrid* g, const char* campo, const QVariant& valor)
    {
        // The row is looked for by value, so the cases do not depend on the order of the grid. If
        // two rows hold the value, the first one is taken.
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->Valor(r, QLatin1String(campo)) == valor) {
                const QRect ret = g->visualRect(g->model()->index(r, 0));
                // An item view takes its mouse events on the viewport, and visualRect is given in
                // the viewport's coordinates.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ret.center());
                // The buttons act on the dataset's current record and not on the grid's highlight,
                // so the click has to have moved the cursor too. A failure here leaves this helper
                // but not the case that called it.
                ASSERT_EQ(g->DataSet()->FieldByName(QLatin1String(campo))->Value(), valor);
                return;
            }
        }
        FAIL() << "row not in the grid: " << campo << "=" << valor.toString().toStdString();
    }
    // The welding sector, whose GHE has exams of its own and of its risks.
    static void producao(TfrmAnaliseRiscoPCMSOManut* f)
    {
        escolhe(f->abaSetores->grdSetor, "SETNOME", QStringLiteral("Produção"));
    }
    // A click on a check box's mark.
    static void marca(QAbstractButton* b)
    {
        // Some callers pass the result of findChild, which is null when no widget has that name.
        ASSERT_NE(b, nullptr);
        // A check box or radio button takes clicks on its mark and label, not across its whole
        // width. In a stretched one the centre may fall outside, so the click goes 8 pixels from
        // the left at half height.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    // Return is what makes a code box look up what was typed: the cases type a code, call this and
    // then expect the name box to be filled. The focus is given first, as it would be for a user.
    static void enter(QWidget* w)
    {
        risktest::foca(w);
        QTest::keyClick(w, Qt::Key_Return);
    }
    static void duploClique(qv::ui::TDBGrid* g, int linha)
    {
        const QRect r = g->visualRect(g->model()->index(linha, 0));
        // The view accepts a double click on an item that was pressed just before, so the single
        // click comes first. It also makes the row current.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Gives the captions in menu order and leaves the hidden actions out, so one comparison checks
    // both what is offered and what is not.
    static QStringList visiveis(QMenu* m)
    {
        QStringList out;
        for (QAction* a : m->actions())
            if (a->isVisible())
                out << a->text();
        return out;
    }
    static QString texto(TClientDataSet* ds, const char* campo)
    {
        return ds->FieldByName(QLatin1String(campo))->AsString();
    }

    // The owner. dmArqPCMSO is a bare pointer to the same object.
    std::unique_ptr<TdmArqPCMSO> pcmso;
};

} // namespace

// The session starts in nucleus 77 and the company of analysis 6 belongs to nucleus 1. The editor
// must run with 1, and 77 must be back once it has closed.
TEST_F(PCMSO, TheListOpensTheEditorInTheCompanysNucleusAndPutsTheSessionBack)
{
    sql("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (77, 1, 'Núcleo Leste')");
    Sessao.NucCodigo = 77;
    // Both are read during the walk and compared after it, because the session's nucleus has
    // already been put back when abrePCMSO returns.
    int nucleo = 0, modo = 0;
    EXPECT_TRUE(abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        nucleo = Sessao.NucCodigo;
        modo = f->iTipoTela;
        EXPECT_EQ(f->windowTitle(), "Manutenção - PCMSO");
        EXPECT_EQ(f->abaSetores->edtRazaoSocial->text(), texto(ar->cdsAnaliseRisco, "ANARAZAOSOCIAL"));
        EXPECT_EQ(f->pcPCMSO->ActivePage(), f->tsSetor);
        EXPECT_EQ(dmArqPCMSO->cdsSetor->RecordCount(), 2);
        clica(f->btnCancelar);
    }));
    EXPECT_EQ(nucleo, 1);
    // Mode 1 is the one for changing data; a blocked company opens in mode 2, as the view mode
    // case shows.
    EXPECT_EQ(modo, 1);
    EXPECT_EQ(Sessao.NucCodigo, 77);
    EXPECT_EQ(frmAnaliseRiscoPCMSOManut, nullptr);
    // The first half left 77 in the session, so it is put back by hand before the list is used
    // again.
    Sessao.NucCodigo = 1;

    // Without an analysis the list refuses.
    caixas.clear();
    // A closed dataset is how the list sees that there is no analysis. The click must then end in
    // the message instead of the editor.
    ar->cdsAnaliseRisco->Close();
    {
        TfrmAnaliseRiscoCadastro lista;
        lista.PCMSO1Click();
    }
    EXPECT_EQ(caixas.texts(), QStringList({"Não é possível fazer um PCMSO sem uma Analise de Risco!"}));
}

TEST_F(PCMSO, GheArrowsMoveAndTheHeadersHintTheFunctions)
{
    // A second GHE in the welding sector, with no functions, risks or exams. It gives the arrows
    // somewhere to go and shows what an empty GHE looks like.
    sql("INSERT INTO GHE (SETCODIGO, GHECODIGO, GHENOME) VALUES (5, 90, 'GHE 09 - Pintura')");
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsRiscoExame);
        QApplication::processEvents();
        EXPECT_EQ(f->abaSetores->lblGHERisco->text(), "GHE 01 - Solda");
        // The hint puts one function on each line, parted by a carriage return.
        EXPECT_EQ(f->abaSetores->lblGHERisco->toolTip(), "Operador de Torno\rSoldador");
        EXPECT_EQ(f->abaSetores->lblGHEExame->toolTip(), f->abaSetores->lblGHERisco->toolTip());
        EXPECT_EQ(dmArqPCMSO->cdsGHERisco->RecordCount(), 3);
        // The arrow is clicked on the risk tab, yet the exam tab's label must change as well: both
        // tabs show the same current GHE.
        clica(f->abaSetores->btnProximoGHERisco);
        EXPECT_EQ(f->abaSetores->lblGHERisco->text(), "GHE 09 - Pintura");
        EXPECT_EQ(f->abaSetores->lblGHEExame->text(), "GHE 09 - Pintura");
        EXPECT_EQ(f->abaSetores->lblGHERisco->toolTip(), "") << "a GHE without functions";
        // For a GHE without risks the datasets must be open with no rows. Were they left as they
        // were, the three risks of GHE 01 would still be listed under GHE 09.
        EXPECT_TRUE(dmArqPCMSO->cdsGHERisco->Active());
        EXPECT_EQ(dmArqPCMSO->cdsGHERisco->RecordCount(), 0);
        EXPECT_TRUE(dmArqPCMSO->cdsGHERisExame->Active()) << "open and empty";
        EXPECT_EQ(dmArqPCMSO->cdsExame->RecordCount(), 0);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsExame);
        clica(f->abaSetores->btnGHEAnteriorExame);
        EXPECT_EQ(f->abaSetores->lblGHEExame->text(), "GHE 01 - Solda");
        // The three rows come from two places: 503 is the GHE's own exam, while 501 and 504 belong
        // to its risks. Only the first kind is stored in GHEEXAME.
        EXPECT_EQ(dmArqPCMSO->cdsExame->RecordCount(), 3);
        foto(f, "pcmso-exames.png");
        clica(f->btnCancelar);
    });
}

// One exam, 502, is added and later deleted, and 503 is changed in between. 501, which belongs to
// a risk, is refused both ways. Each step starts from the rows the step before it left.
TEST_F(PCMSO, GheExamNewEditAndDeleteAndARisksExamRefusedWithoutQuestion)
{
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsExame);
        QApplication::processEvents();
        // New: the checks in order, the codes typed as a list, the admission
        // periodicity following the standard one.
        quando("frmAnaliseRiscoPCMSOGHEExaCadastro", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoPCMSOGHEExaCadastro*>(w);
            EXPECT_TRUE(d->edtExaCodigo->isEnabled());
            EXPECT_EQ(d->rgExaRealiza->ItemIndex(), 1) << "all employees, health promotion";
            EXPECT_TRUE(d->chkAdm->isChecked() && d->chkPer->isChecked() && !d->chkDem->isChecked());
            caixas.clear();
            // The dialog stops at the first thing that is wrong and shows one box. The exam is
            // checked first, then the periodicity and then the reason, so each click below gets
            // one step further.
            clica(d->btnGravar);
            EXPECT_EQ(caixas.texts(), QStringList({"Exame Inválido!"}));
            // On Return the list is reduced to the codes that can be used: 12, "abc" and 0 fall
            // out and 502 stays, already rewritten in the box when its name is shown.
            digita(d->edtExaCodigo, "12, abc, 0, 502");
            enter(d->edtExaCodigo);
            EXPECT_EQ(d->edtExaCodigo->text(), "502");
            EXPECT_EQ(d->edtExaNome->text(), "Acuidade Visual");
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_EQ(caixas.texts(), QStringList({"Periodicidade inválida!"}));
            digita(d->edtPeriodicidade, "24");
            // The admission periodicity is filled when the focus leaves the standard one. Moving
            // to the reason box is what triggers it, so 24 appears in both.
            risktest::foca(d->edtMotivo);
            EXPECT_EQ(d->edtPerAdmissional->text(), "24");
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_EQ(caixas.texts(), QStringList({"Motivo inválido!"}));
            digita(d->edtMotivo, "Uso de monitores");
            // The button's position is not the value stored: button 4 is written as 11 in
            // EXAREALIZA, while the preselected button 1 is written as 1.
            d->rgExaRealiza->Button(4)->click(); // over 35
            QTest::mouseClick(d->chkDem, Qt::LeftButton);
            foto(d, "pcmso-exame-ghe.png");
            clica(d->btnGravar);
        });
        clica(f->abaSetores->btnIncExame);
        // One string checks the five columns together: the periodicity typed, the admission one
        // that followed it, the 11 of the radio button, the reason and the dismissal tick.
        EXPECT_EQ(banco("SELECT EXAPERIODICIDADE || '/' || EXAPERADMISSIONAL || '/' || EXAREALIZA || '/' || EXAMOTIVO "
                        "|| '/' || EXADEMISSIONAL FROM GHEEXAME WHERE GHECODIGO = 5 AND EXACODIGO = 502")
                      .toString(),
            "24/24/11/Uso de monitores/1");
        EXPECT_EQ(dmArqPCMSO->cdsExame->RecordCount(), 4) << "the grid refreshed";

        // Edit: the code box locked on the exam.
        escolhe(f->abaSetores->grdExame, "EXACODIGO", 503);
        quando("frmAnaliseRiscoPCMSOGHEExaCadastro", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoPCMSOGHEExaCadastro*>(w);
            EXPECT_EQ(d->edtExaCodigo->text(), "503");
            EXPECT_FALSE(d->edtExaCodigo->isEnabled());
            EXPECT_FALSE(d->btnPesqExame->isEnabled());
            // Only the periodicity is touched; the reason and the rest come from the stored row
            // and must pass the checks as they are.
            digita(d->edtPeriodicidade, "6");
            clica(d->btnGravar);
        });
        clica(f->abaSetores->btnAltExame);
        EXPECT_EQ(banco("SELECT EXAPERIODICIDADE FROM GHEEXAME WHERE GHECODIGO = 5 AND EXACODIGO = 503").toInt(), 6);

        // A risk's exam is neither edited nor deleted here; no question is asked.
        escolhe(f->abaSetores->grdExame, "EXACODIGO", 501);
        caixas.clear();
        // The refusal has to come before the confirmation. One box with the error icon shows that
        // no question was asked first.
        clica(f->abaSetores->btnExcExame);
        EXPECT_EQ(caixas.texts(), QStringList({"Não é possível excluir o exame selecionado!"}));
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
        caixas.clear();
        clica(f->abaSetores->btnAltExame);
        EXPECT_EQ(caixas.texts(),
            QStringList({"Não é possível alterar o exame, esse exame só pode ser alterado no "
                         "risco onde ele foi cadastrado!"}));

        // Delete: No leaves everything, Yes deletes at once.
        escolhe(f->abaSetores->grdExame, "EXACODIGO", 502);
        caixas.clear();
        // The answer serves the next question alone. The second click on the button, at the end of
        // this step, has none prepared and goes ahead with the deletion.
        caixas.answer(qv::No);
        clica(f->abaSetores->btnExcExame);
        EXPECT_EQ(caixas.texts(), QStringList({"Confirma e Exclusão do Exame?"}));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = 5 AND EXACODIGO = 502").toInt(), 1);
        clica(f->abaSetores->btnExcExame);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = 5 AND EXACODIGO = 502").toInt(), 0);
        // The count is back at three: the four rows after the inclusion less the 502 just deleted.
        EXPECT_EQ(dmArqPCMSO->cdsExame->RecordCount(), 3);
        clica(f->btnGravar);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join("|").toStdString();
}

TEST_F(PCMSO, SeveralExamsAtOnceOverwriteTheOneTheGheHasAndTheSearchNeedsItsRoutine)
{
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsExame);
        // Without the medicine screens' search, the button says so.
        quando("frmAnaliseRiscoPCMSOGHEExaCadastro", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoPCMSOGHEExaCadastro*>(w);
            caixas.clear();
            clica(d->btnPesqExame);
            // The text is built from the routine's own identifier, so the case checks that the
            // right routine was asked for and not merely that a box appeared.
            EXPECT_EQ(caixas.texts(),
                QStringList({qv::core::RecursoIndisponivel(qv::contratos::medicina::PesquisarExame::Rotina())}));
            clica(d->btnCancelar);
        });
        clica(f->abaSetores->btnIncExame);
        // Closed even though the dialog was cancelled, so the next opening starts from a fresh
        // load.
        EXPECT_FALSE(dmArqPCMSO->cdsGHEExame->Active()) << "closed with the dialog";

        // Registered while the editor is open: the button looks the routine up at the click, so
        // the same editor now finds it.
        exameSearch({502, 503, 505});
        quando("frmAnaliseRiscoPCMSOGHEExaCadastro", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoPCMSOGHEExaCadastro*>(w);
            clica(d->btnPesqExame);
            // The codes and the names are joined in the same order, the one in which the search
            // returned them.
            EXPECT_EQ(d->edtExaCodigo->text(), "502, 503, 505");
            EXPECT_EQ(d->edtExaNome->text(), "Acuidade Visual, Exame Clínico, Avaliação Psicológica");
            digita(d->edtPeriodicidade, "36");
            // An admission periodicity that was typed is kept: the rows below must have 36 and 3,
            // not 36 twice.
            digita(d->edtPerAdmissional, "3");
            digita(d->edtMotivo, "Programa de saúde");
            clica(d->btnGravar);
        });
        clica(f->abaSetores->btnIncExame);
        clica(f->btnGravar);
    });
    // The inner query sorts by code so that the joined text has a fixed order. The values typed
    // once must appear in the row of each of the three exams.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(EXACODIGO || ':' || EXAPERIODICIDADE || ':' || EXAPERADMISSIONAL || ':' || "
                    "EXAMOTIVO || ':' || EXAREALIZA, ',') FROM (SELECT * FROM GHEEXAME WHERE GHECODIGO = 5 ORDER BY "
                    "EXACODIGO)")
                  .toString(),
        "502:36:3:Programa de saúde:1,503:36:3:Programa de saúde:1,505:36:3:Programa de saúde:1");
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = 5").toInt(), 3) << "503 overwritten, not doubled";
}

TEST_F(PCMSO, CopiedExamsPasteIntoAnotherGheAndAnotherAnalysis)
{
    // The reason is made longer than 20 characters on purpose, to show where the copy list cuts
    // it. EXAREALIZA 5 is a value that can be recognised after the paste.
    sql("UPDATE GHEEXAME SET EXAREALIZA = 5, EXAMOTIVO = 'Exame de rotina para todos os soldadores' WHERE "
        "GHECODIGO = 5 AND EXACODIGO = 503");
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsExame);
        escolhe(f->abaSetores->grdExame, "EXACODIGO", 503);
        f->abaSetores->actCopiar->trigger();
        f->abaSetores->actCopiar->trigger(); // a repeated copy is kept once
        escolhe(f->abaSetores->grdExame, "EXACODIGO", 501);
        // The copy list gathers exams over several copies, and takes the GHE's own and the risks'
        // alike.
        f->abaSetores->actCopiar->trigger();
        TClientDataSet* temp = dmArqPCMSO->cdsTempExame;
        EXPECT_EQ(temp->RecordCount(), 2);
        // The lines below read the current record, so Locate has to succeed first; hence the fatal
        // form.
        ASSERT_TRUE(temp->Locate("EXACODIGO", 503));
        // The copy list holds EXAREALIZA under the name EXANECESSARIO, so the 5 set above turns up
        // here.
        EXPECT_EQ(temp->FieldByName("EXANECESSARIO")->AsInteger(), 5);
        EXPECT_EQ(texto(temp, "EXAMOTIVO"), "Exame de rotina para") << "the copy list's width";
        ASSERT_TRUE(temp->Locate("EXACODIGO", 501));
        EXPECT_EQ(temp->FieldByName("EXANECESSARIO")->AsInteger(), 0) << "a risk's exam";

        // Into the other sector's GHE of the same analysis: both chosen.
        escolhe(f->abaSetores->grdSetor, "SETNOME", QStringLiteral("Administrativo"));
        EXPECT_EQ(f->abaSetores->lblGHEExame->text(), "GHE 02 - Escritório");
        quando("frmAnaliseRiscoPCMSOTempExame", [&](QWidget* w) {
            // The dialog lists what was copied and pastes the selected rows. With both selected,
            // one "Gravar" sends them together.
            auto* d = static_cast<TfrmAnaliseRiscoPCMSOTempExame*>(w);
            EXPECT_EQ(d->grdTempExame->model()->rowCount(), 2);
            d->grdTempExame->selectAll();
            foto(d, "pcmso-exames-copiados.png");
            clica(d->btnGravar);
        });
        f->abaSetores->actColar->trigger();
        EXPECT_EQ(dmArqPCMSO->cdsExame->RecordCount(), 3) << "502 of its own and the two pasted";
        clica(f->btnGravar);
    });
    // The five digits are admission, periodic, dismissal, return to work and change of risk. 503
    // keeps its 11011 and 501 arrives with 11111. 501 brings no reason of its own, so it gets one
    // made from the risk's name, cut at 20 characters like the other.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(EXACODIGO || ':' || EXAREALIZA || ':' || EXAMOTIVO || ':' || EXAADMISSIONAL "
                    "|| EXAPERIODICO || EXADEMISSIONAL || EXARETTRAB || EXAMUDRISCO, ',') FROM (SELECT * FROM "
                    "GHEEXAME WHERE GHECODIGO = 6 ORDER BY EXACODIGO)")
                  .toString(),
        "501:0:Risco: Ruído contínu:11111,502:11:Trabalho com computadores:11001,503:5:Exame de rotina para:11011");

    // The copy list outlives the editor: into the metal works' active analysis,
    // where the welding GHE has the hemogram already (refused, the other goes on).
    caixas.clear();
    abrePCMSO(1, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsExame);
        EXPECT_EQ(f->abaSetores->lblGHEExame->text(), "GHE 01 - Solda");
        quando("frmAnaliseRiscoPCMSOTempExame", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoPCMSOTempExame*>(w);
            d->grdTempExame->selectAll();
            clica(d->btnGravar);
        });
        f->abaSetores->actColar->trigger();
        // The editor is left by "Cancelar" and the pasted 501 is still expected in the database: a
        // paste is written at once and does not wait for the editor's "Gravar".
        clica(f->btnCancelar);
    });
    // Two exams were chosen and one is refused, which gives one box. The refusal of 503 must not
    // stop 501 from being written.
    EXPECT_EQ(caixas.count(), 1) << caixas.texts().join("|").toStdString();
    if (caixas.count() == 1) {
        EXPECT_EQ(caixas.last().caption, "Atenção");
    }
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = 1 AND EXACODIGO = 501").toInt(), 1);
    // The copied 503 carries 5. Finding 0 shows that the row already there was not overwritten,
    // unlike what happens when several exams are typed in the exam dialog.
    EXPECT_EQ(banco("SELECT EXAREALIZA FROM GHEEXAME WHERE GHECODIGO = 1 AND EXACODIGO = 503").toInt(), 0)
        << "the GHE's own exam untouched";
}

// The risk starts with the audiometry alone. Suggestions are added by double click, one exam by
// "Novo", and the audiometry is deleted. The counts along the way show when the rows are just held
// in the dataset and when they have been sent.
TEST_F(PCMSO, ARisksExamsWithSuggestionsNewAndDelete)
{
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsRiscoExame);
        escolhe(f->abaSetores->grdRisco, "AGTDESCRICAO", QStringLiteral("Ruído contínuo ou intermitente"));
        quando("frmAnaliseRiscoExameCadastro", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoExameCadastro*>(w);
            EXPECT_EQ(d->edtEncontrado->text(), "88") << "unit 1: the value alone";
            EXPECT_EQ(d->edtTolerancia->text(), "85");
            // Suggested for the noise and its unit, the audiometry already there left out.
            ASSERT_EQ(d->grdSugestao->model()->rowCount(), 2);
            // The double clicks below go by position, so the order matters: row 0 is 503 and row 1
            // is 505.
            EXPECT_EQ(d->grdSugestao->Valor(0, "EXACODIGO").toInt(), 503);
            EXPECT_EQ(d->grdSugestao->Valor(1, "EXACODIGO").toInt(), 505);
            EXPECT_FALSE(d->mmoMotivo->toPlainText().isEmpty());
            foto(d, "pcmso-exames-risco.png");
            TClientDataSet* ex = dmArqPCMSO->cdsGHERisExame;
            // The input box's cancel throws away every suggestion not yet sent.
            caixas.answerInput(QStringLiteral("6"));
            duploClique(d->grdSugestao, 1);
            EXPECT_EQ(ex->RecordCount(), 2);
            caixas.answerInput(std::nullopt);
            duploClique(d->grdSugestao, 0);
            // The cancelled box for 503 takes back 505 as well, which had been accepted but not
            // sent. One record, the audiometry, is left, with no change pending.
            EXPECT_EQ(ex->RecordCount(), 1);
            EXPECT_EQ(ex->ChangeCount(), 0);
            // Accepted: the periodicity typed, no kind.
            caixas.answerInput(QStringLiteral("6"));
            duploClique(d->grdSugestao, 1);
            // Three boxes so far: the 6 that was later thrown away, the cancelled one and this 6.
            // The count must hold before the last one is read.
            ASSERT_EQ(caixas.inputs().size(), 3);
            EXPECT_EQ(caixas.inputs().last().caption, "Informe a periodicidade do Exame:");
            EXPECT_EQ(caixas.inputs().last().prompt, "Periodicidade");
            EXPECT_EQ(caixas.inputs().last().defaultText, "12");
            caixas.clear();
            // No answer is prepared, because the repeated exam has to be refused before the
            // periodicity is asked.
            duploClique(d->grdSugestao, 1);
            EXPECT_EQ(caixas.texts(), QStringList({"Exame já cadastrado!"}));
            // Text that is not a number does not stop the inclusion: 503 is stored with
            // periodicity 0, as the final query shows.
            caixas.answerInput(QStringLiteral("doze"));
            duploClique(d->grdSugestao, 0);
            // "Novo": the PCMSO exam dialog sends the suggestions added here too.
            quando("frmAnaliseRiscoPCMSOExaCadastro", [&](QWidget* w2) {
                auto* e = static_cast<TfrmAnaliseRiscoPCMSOExaCadastro*>(w2);
                EXPECT_TRUE(e->chkAdm->isChecked());
                EXPECT_TRUE(e->edtPerAdmissional->isEnabled());
                // Without the admission exam its periodicity has no use, so the box is locked. The
                // second click ticks it again, which the 9 typed further down needs.
                QTest::mouseClick(e->chkAdm, Qt::LeftButton);
                EXPECT_FALSE(e->edtPerAdmissional->isEnabled());
                QTest::mouseClick(e->chkAdm, Qt::LeftButton);
                caixas.clear();
                clica(e->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Exame Inválido!"}));
                digita(e->edtExaCodigo, "502");
                enter(e->edtExaCodigo);
                EXPECT_EQ(e->edtExaNome->text(), "Acuidade Visual");
                caixas.clear();
                clica(e->btnGravar);
                EXPECT_EQ(caixas.texts(), QStringList({"Periodicidade inválida!"}));
                digita(e->edtPeriodicidade, "18");
                digita(e->edtPerAdmissional, "9");
                foto(e, "pcmso-exame-pcmso.png");
                clica(e->btnGravar);
            });
            clica(d->btnNovo);
            // No change is pending, so the inner dialog sent more than its own exam. The four
            // records are 501, 505, 503 and the new 502.
            EXPECT_EQ(ex->ChangeCount(), 0);
            EXPECT_EQ(ex->RecordCount(), 4);
            // Delete the audiometry: asked, sent at once.
            ASSERT_TRUE(ex->Locate("EXACODIGO", 501));
            caixas.clear();
            clica(d->btnExcluir);
            EXPECT_EQ(caixas.texts(), QStringList({"Confirma a exclusão do Exame?"}));
            clica(d->btnGravar);
        });
        clica(f->abaSetores->btnVisualizarExames);
        EXPECT_EQ(f->abaSetores->lblGHERisco->text(), "GHE 01 - Solda");
        clica(f->btnCancelar);
    });
    // COALESCE is needed because joining a null gives null, and GROUP_CONCAT would then drop that
    // row. The two suggestions have no admission periodicity, hence the dash, and none of the five
    // kinds. 502 has the dialog's default ticks, all but dismissal.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(EXACODIGO || ':' || EXAPERIODICIDADE || ':' || COALESCE(EXAPERADMISSIONAL, "
                    "'-') || ':' || EXAADMISSIONAL || EXAPERIODICO || EXADEMISSIONAL || EXARETTRAB || EXAMUDRISCO, "
                    "',') FROM (SELECT * FROM GHERISEXAME WHERE GHECODIGO = 5 AND RISCODIGO = 1 ORDER BY "
                    "EXACODIGO)")
                  .toString(),
        "502:18:9:11011,503:0:-:00000,505:6:-:00000");
    EXPECT_TRUE(erros.isEmpty()) << erros.join("|").toStdString();
}

TEST_F(PCMSO, TheRiskPopupFollowsTheFlagsAndTheExamsAndTheRowsAreColoured)
{
    // Gives the case three kinds of risk: 1 has exams and is on the ASO, 2 has exams and is off
    // it, and 5 has no exams.
    sql("UPDATE GHERISCO SET RISASO = 0 WHERE GHECODIGO = 5 AND RISCODIGO = 2");
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsRiscoExame);
        QApplication::processEvents();
        auto popup = [&] {
            // The handler that prepares the menu is called directly, without opening the menu on
            // the screen, and the visible items are read afterwards.
            f->abaSetores->pmRiscoPopup();
            return visiveis(f->abaSetores->pmRisco);
        };
        // With exams: the ASO item only.
        escolhe(f->abaSetores->grdRisco, "RISCODIGO", 1);
        EXPECT_EQ(popup(), QStringList({"Retirar do ASO"}));
        escolhe(f->abaSetores->grdRisco, "RISCODIGO", 2);
        EXPECT_EQ(popup(), QStringList({"Exibir no ASO"}));
        // Without exams: shown in the PCMSO, and withdrawn from the ASO.
        escolhe(f->abaSetores->grdRisco, "RISCODIGO", 5);
        // The PCMSO item depends on the risk having no exams; risks 1 and 2 do not get it. The ASO
        // item is there for all three and its wording follows RISASO.
        EXPECT_EQ(popup(), QStringList({"Retirar do ASO", "Exibir no PCMSO"}));
        // The action writes to the database at once and the lists are loaded again. That is why
        // the GHE's label is checked and the risk is chosen anew before the next step.
        f->abaSetores->actExibirPCMSO->trigger();
        EXPECT_EQ(banco("SELECT RISPCMSO FROM GHERISCO WHERE GHECODIGO = 5 AND RISCODIGO = 5").toInt(), 1);
        EXPECT_EQ(f->abaSetores->lblGHERisco->text(), "GHE 01 - Solda") << "the GHE found again";
        escolhe(f->abaSetores->grdRisco, "RISCODIGO", 5);
        EXPECT_EQ(popup(), QStringList({"Retirar do ASO", "Retirar do PCMSO"}));
        f->abaSetores->actRetirarASO->trigger();
        EXPECT_EQ(banco("SELECT RISASO FROM GHERISCO WHERE GHECODIGO = 5 AND RISCODIGO = 5").toInt(), 0);
        escolhe(f->abaSetores->grdRisco, "RISCODIGO", 5);
        EXPECT_EQ(popup(), QStringList({"Exibir no ASO", "Retirar do PCMSO"}));
        // Shown in the PCMSO: no exams may be added.
        caixas.clear();
        // Risk 5 still has RISPCMSO 1 from the action above, so the button must answer with the
        // message instead of opening the exams.
        clica(f->abaSetores->btnVisualizarExames);
        EXPECT_EQ(caixas.texts(),
            QStringList({"Esse Risco está marcado para já exibir no PCMSO, não é possivel incluir exame!"}));

        // Colours: the ASO's yellow with black text, the PCMSO's maroon.
        auto cor = [&](qv::ui::TDBGrid* g, const char* campo, const QVariant& v, int papel) {
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (g->Valor(r, QLatin1String(campo)) == v)
                    return g->model()->data(g->model()->index(r, 0), papel).value<QColor>();
            return QColor();
        };
        EXPECT_EQ(cor(f->abaSetores->grdRisco, "RISCODIGO", 1, Qt::BackgroundRole), QColor(255, 255, 149));
        EXPECT_EQ(cor(f->abaSetores->grdRisco, "RISCODIGO", 1, Qt::ForegroundRole), QColor(Qt::black));
        // Risk 2 has exams but was taken off the ASO at the start, so the yellow depends on the
        // ASO flag and not on the exams.
        EXPECT_FALSE(cor(f->abaSetores->grdRisco, "RISCODIGO", 2, Qt::BackgroundRole).isValid());
        EXPECT_EQ(cor(f->abaSetores->grdRisco, "RISCODIGO", 5, Qt::ForegroundRole), QColor(128, 0, 0));
        foto(f, "pcmso-riscos-exames.png");
        f->abaSetores->pcGHE->SetActivePage(f->abaSetores->tsExame);
        QApplication::processEvents();
        EXPECT_EQ(cor(f->abaSetores->grdExame, "EXACODIGO", 504, Qt::BackgroundRole), QColor(Qt::red))
            << "not authorised";
        EXPECT_FALSE(cor(f->abaSetores->grdExame, "EXACODIGO", 503, Qt::BackgroundRole).isValid());
        clica(f->btnCancelar);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join("|").toStdString();
}

TEST_F(PCMSO, TheClinicalPeriodicitiesOfAGhe)
{
    // The flag is set to 0 so that the single click on the check box below has a known result, 1.
    sql("UPDATE GHE SET GHEEXIBEEXACLINICOASO = 0 WHERE GHECODIGO = 5");
    const int antes = 0;
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        producao(f);
        foto(f, "pcmso-ghe.png");
        quando("frmAnaliseRiscoPCMSOGHECadastro", [&](QWidget* w) {
            // The widgets are found by their object names, so renaming one in the dialog breaks
            // this case.
            digita(w->findChild<QLineEdit*>("edtGHEEXACLINICOPERIODO18"), "6");
            digita(w->findChild<QLineEdit*>("edtGHEEXACLINICOPERIODO18A45"), "12");
            digita(w->findChild<QLineEdit*>("edtGHEEXACLINICOPERIODO45"), "24");
            marca(w->findChild<QCheckBox*>("chkGHEEXIBEEXACLINICOASO"));
            foto(w, "pcmso-periodicidade.png");
            clica(w->findChild<qv::ui::TcxButton*>("btnGravar"));
        });
        clica(f->abaSetores->btnAlterarPeriodicidade);
        // The periodicities are expected in the database although the editor is cancelled: the
        // dialog's own "Gravar" has already written them.
        clica(f->btnCancelar);
    });
    EXPECT_EQ(banco("SELECT GHEEXACLINICOPERIODO18 || '/' || GHEEXACLINICOPERIODO18A45 || '/' || "
                    "GHEEXACLINICOPERIODO45 FROM GHE WHERE GHECODIGO = 5")
                  .toString(),
        "6/12/24");
    EXPECT_EQ(banco("SELECT COALESCE(GHEEXIBEEXACLINICOASO, 0) FROM GHE WHERE GHECODIGO = 5").toInt(), 1 - antes);
}

// The list mixes two origins: links in ANAPROFISSIONAL and evaluators in ANAMEDPCMSO. Each has its
// own dialog and its own way of being deleted, and the case takes rows of both through inclusion,
// change and deletion.
TEST_F(PCMSO, ProfessionalsLinksUsedListEvaluatorsAndDeletionsByOrigin)
{
    // The clinic itself holds a physician's registration too.
    sql("INSERT INTO PROREGISTRO (PROCODIGO, TPPCODIGO, PRRORGAO, PRRNUMERO, PRRESTADO) VALUES (1, 1, 'CRM', "
        "'77777', 'SP')");
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        f->pcPCMSO->SetActivePage(f->tsProfissional);
        TClientDataSet* inf = ar->cdsAnaProfInf;
        EXPECT_TRUE(f->abaProfissionais->rbProfMedicina->isChecked());
        EXPECT_EQ(inf->RecordCount(), 2) << "the PCMSO physician and the evaluator";

        // A new link for two professionals: the clinic's physician is new, the
        // safety engineer is updated and keeps the safety programme.
        quando("frmAnaProfissional", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaProfissional*>(w);
            EXPECT_FALSE(d->chkPPRA->isVisible());
            EXPECT_TRUE(d->btnOpcoes->isVisible());
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_EQ(caixas.texts(), QStringList({"Profissional inválido!"}));
            digita(d->edtProCodigo, "1, 3");
            enter(d->edtProCodigo);
            // Each name is followed by a comma and a space, the last one too, so the trailing
            // separator is part of the expected text.
            EXPECT_EQ(d->edtProNome->text(), "Clínica Saúde Ocupacional Ltda, Carlos Eduardo Lima, ");
            foto(d, "pcmso-profissional.png");
            clica(d->btnGravar);
        });
        f->abaProfissionais->actNovoProfissional->trigger();
        // The three digits are the PPRA, the LAUDO and the PCMSO. Professional 3 ends with 111:
        // the link gains the PCMSO and keeps its other two flags, where writing a new row would
        // have given 001.
        EXPECT_EQ(banco("SELECT GROUP_CONCAT(PROCODIGO || ':' || APRPPRA || APRLAUDO || APRPCMSO, ',') FROM (SELECT * "
                        "FROM ANAPROFISSIONAL WHERE ANACODIGO = 6 ORDER BY PROCODIGO)")
                      .toString(),
            "1:001,2:001,3:111");
        EXPECT_EQ(inf->RecordCount(), 4);

        // The professionals the company used, all ticked.
        quando("frmAnaProfissional", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaProfissional*>(w);
            // The inner dialog's watch is armed from inside the outer one, before the action that
            // opens it.
            quando("frmAnaliseRiscoPCMSOProfUtilizado", [&](QWidget* w2) {
                auto* u = static_cast<TfrmAnaliseRiscoPCMSOProfUtilizado*>(w2);
                EXPECT_EQ(u->grdProfissional->model()->rowCount(), 3);
                marca(u->chkSelecionarTodos);
                foto(u, "pcmso-profissionais-utilizados.png");
                clica(u->btnGravar);
            });
            d->actRelacionarProfissionais->trigger();
            EXPECT_EQ(d->edtProCodigo->text(), "2, 3, 1") << "by name";
            clica(d->btnCancelar);
        });
        f->abaProfissionais->actNovoProfissional->trigger();
        // The professionals were only brought to the box and the dialog was cancelled, so no
        // change may be left waiting in the dataset.
        EXPECT_EQ(ar->cdsAnaProfissional->ChangeCount(), 0);

        // An evaluator physician: the checks, then the type.
        quando("frmCadMedPCMSO", [&](QWidget* w) {
            auto* d = static_cast<TfrmCadMedPCMSO*>(w);
            caixas.clear();
            // The two clicks get one message each: first with both boxes empty, then with the
            // document filled in and the name missing.
            clica(d->btnGravar);
            digita(d->edtDocumento, "998877");
            clica(d->btnGravar);
            EXPECT_EQ(caixas.texts(), QStringList({"Preencha o CRM do médico", "Preencha o nome do médico"}));
            EXPECT_EQ(caixas.last().caption, "Atenção!");
            EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Warning);
            digita(d->edtNome, "Renata Alves");
            foto(d, "pcmso-avaliador.png");
            clica(d->btnGravar);
        });
        f->abaProfissionais->actNovoAvaliador->trigger();
        // The case chose no type, so the description stored is the dialog's default.
        EXPECT_EQ(banco("SELECT TPPDESCRICAO || '/' || PRRNUMERO || '/' || APRPCMSO FROM ANAMEDPCMSO WHERE PRONOME = "
                        "'Renata Alves' AND ANACODIGO = 6")
                      .toString(),
            "Médico(a) do Trabalho/998877/1");

        // Edit by origin: the evaluator's boxes come filled from the list.
        escolhe(f->abaProfissionais->grdProfissional, "PRONOME", QStringLiteral("Marcos Vinícius Prado"));
        quando("frmCadMedPCMSO", [&](QWidget* w) {
            auto* d = static_cast<TfrmCadMedPCMSO*>(w);
            EXPECT_EQ(d->edtDocumento->text(), "123456");
            EXPECT_EQ(d->edtNome->text(), "Marcos Vinícius Prado");
            digita(d->edtNome, "Marcos V. Prado");
            clica(d->btnGravar);
        });
        // The same button opens frmCadMedPCMSO for an evaluator and frmAnaProfissional for a link,
        // according to the current row.
        clica(f->abaProfissionais->btnAltProfissional);
        EXPECT_EQ(banco("SELECT PRONOME FROM ANAMEDPCMSO WHERE PROCODIGO = 1").toString(), "Marcos V. Prado");
        escolhe(f->abaProfissionais->grdProfissional, "PROCODIGO", 3);
        quando("frmAnaProfissional", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaProfissional*>(w);
            EXPECT_EQ(d->edtProCodigo->text(), "3");
            EXPECT_FALSE(d->edtProCodigo->isEnabled());
            EXPECT_FALSE(d->btnOpcoes->isVisible());
            clica(d->btnGravar);
        });
        clica(f->abaProfissionais->btnAltProfissional);

        // Deletions: the evaluator by its code; the coordinating physician's link
        // refused with the server's text; a safety link leaves the PCMSO only.
        escolhe(f->abaProfissionais->grdProfissional, "PRONOME", QStringLiteral("Marcos V. Prado"));
        clica(f->abaProfissionais->btnExcProfissional);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ANAMEDPCMSO WHERE PROCODIGO = 1").toInt(), 0);
        escolhe(f->abaProfissionais->grdProfissional, "PROCODIGO", 2);
        caixas.clear();
        clica(f->abaProfissionais->btnExcProfissional);
        // Fatal, since the lines below read the last box and there has to be one.
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_TRUE(caixas.last().text.contains("Médico Coordenador")) << caixas.last().text.toStdString();
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_EQ(banco("SELECT APRPCMSO FROM ANAPROFISSIONAL WHERE ANACODIGO = 6 AND PROCODIGO = 2").toInt(), 1);
        escolhe(f->abaProfissionais->grdProfissional, "PROCODIGO", 3);
        clica(f->abaProfissionais->btnExcProfissional);
        // The row stays with PPRA 1 and PCMSO 0. Deleting from the PCMSO clears its flag and must
        // not take away a link that the safety programme uses.
        EXPECT_EQ(
            banco("SELECT APRPPRA || APRPCMSO FROM ANAPROFISSIONAL WHERE ANACODIGO = 6 AND PROCODIGO = 3").toString(),
            "10");
        // Under "Todos", a link not of the PCMSO is not removed here.
        marca(f->abaProfissionais->rbProfTodos);
        escolhe(f->abaProfissionais->grdProfissional, "PROCODIGO", 3);
        caixas.clear();
        clica(f->abaProfissionais->btnExcProfissional);
        EXPECT_EQ(caixas.texts(), QStringList({"Não foi possível excluir o profissional"}));
        EXPECT_EQ(caixas.last().caption, "Atenção!");
        foto(f, "pcmso-profissionais.png");
        clica(f->btnCancelar);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join("|").toStdString();

    // A company that used no professional.
    caixas.clear();
    QList<TProfissional> lista;
    // With nobody to offer, the function gives the message, returns false and leaves the caller's
    // list empty.
    EXPECT_FALSE(TfrmAnaliseRiscoPCMSOProfUtilizado::SelecionarProfissional(lista, 4));
    EXPECT_EQ(caixas.texts(), QStringList({"Não existe profissionais para relacionar!"}));
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(PCMSO, TheCoordinatingPhysicianIsKeptByGravarAndNotByCancelar)
{
    // By code, then "Cancelar": nothing reaches the analysis, nothing is left pending.
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        f->pcPCMSO->SetActivePage(f->tsProfissional);
        // The new code is taken by the box and its name is shown, but until "Gravar" this is just
        // an edit on the analysis.
        digita(f->abaProfissionais->edtMedCoordenadorCodigo, "3");
        enter(f->abaProfissionais->edtMedCoordenadorCodigo);
        EXPECT_EQ(f->abaProfissionais->edtMedCoordenadorNome->text(), "Carlos Eduardo Lima");
        clica(f->btnCancelar);
    });
    EXPECT_EQ(banco("SELECT PROCODIGOMEDCOORDENADOR FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), 2);
    // The cancel has to undo the edit in the dataset as well as spare the database. An analysis
    // left in edit could be saved later by another screen with physician 3 in it.
    EXPECT_FALSE(qv::data::Editando(ar->cdsAnaliseRisco));
    EXPECT_EQ(ar->cdsAnaliseRisco->FieldByName("PROCODIGOMEDCOORDENADOR")->AsInteger(), 2);

    // By the provider search, then "Gravar": the physician with the registration.
    QString registro;
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        f->pcPCMSO->SetActivePage(f->tsProfissional);
        // The search is watched through QuandoModal, with the walk working on its widgets
        // directly.
        qvtest::QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [&](QWidget* w) {
            auto* p = static_cast<TfrmPrestadorPesquisa*>(w);
            p->cbxPesquisa->SetItemIndex(1);
            p->edtPesquisa->setText(QStringLiteral("Carlos"));
            p->btnPesquisar->click();
            TClientDataSet* ds = p->dsDados->DataSet();
            // The search by name may bring more than one row, so the cursor is put on professional
            // 3 before "OK" takes the current one.
            EXPECT_TRUE(ds->Locate("PROCODIGO", 3));
            // The registration is read from the search's own row and compared after "Gravar", so
            // the case does not fix a number of its own.
            registro = ds->FieldByName("PRRNUMERO")->AsString();
            p->btnOK->click();
        });
        clica(f->abaProfissionais->btnPesqMedCoordenador);
        EXPECT_EQ(f->abaProfissionais->edtMedCoordenadorCodigo->text(), "3");
        clica(f->btnGravar);
    });
    EXPECT_EQ(banco("SELECT PROCODIGOMEDCOORDENADOR FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), 3);
    EXPECT_FALSE(qv::data::Editando(ar->cdsAnaliseRisco));
    EXPECT_EQ(texto(ar->cdsAnaliseRisco, "PRONOMEMEDCOORDENADOR"), "Carlos Eduardo Lima");
    EXPECT_EQ(texto(ar->cdsAnaliseRisco, "PRRNUMERO"), registro);
    EXPECT_TRUE(erros.isEmpty()) << erros.join("|").toStdString();
}

TEST_F(PCMSO, ProgrammesAndRecommendationsWithTheirFilters)
{
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        f->pcPCMSO->SetActivePage(f->tsPrograma);
        TClientDataSet* pro = dmArqPCMSO->cdsPrograma;
        EXPECT_EQ(pro->RecordCount(), 2);
        quando("frmAnaliseRiscoProgramaCadastro", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoProgramaCadastro*>(w);
            digita(d->edtProCodigo, "3");
            enter(d->edtProCodigo);
            clica(d->btnGravar);
        });
        clica(f->abaProgramas->btnIncPrograma);
        // The programme is in the database while the editor is still open: the dialog's "Gravar"
        // is enough.
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ANAPROGRAMA WHERE ANACODIGO = 6 AND PROCODIGO = 3").toInt(), 1);
        foto(f, "pcmso-programas.png");
        // The new programme has to be current, as the delete button works on the current record.
        ASSERT_TRUE(pro->Locate("PROCODIGO", 3));
        caixas.clear();
        clica(f->abaProgramas->btnExcPrograma);
        EXPECT_EQ(caixas.texts(), QStringList({"Confirma a exclusão do registro?"}));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ANAPROGRAMA WHERE ANACODIGO = 6 AND PROCODIGO = 3").toInt(), 0);

        // Recommendations: the PCMSO's items, an item of both programmes only leaves the PCMSO.
        f->pcPCMSO->SetActivePage(f->tsRecomendacao);
        TClientDataSet* cro = ar->cdsAnaCronograma;
        EXPECT_TRUE(f->abaRecomendacoes->rbCroMedicina->isChecked());
        EXPECT_EQ(cro->RecordCount(), 1);
        marca(f->abaRecomendacoes->rbCroTodos);
        EXPECT_EQ(cro->RecordCount(), 2);
        // Back to the medicine filter, which leaves one item. The change and delete buttons below
        // then have no other row to act on.
        marca(f->abaRecomendacoes->rbCroMedicina);
        quando("frmAnaliseRiscoAnaCronograma", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoAnaCronograma*>(w);
            EXPECT_EQ(d->lblEstrategia->text(), "Motivo");
            clica(d->btnCancelar);
        });
        clica(f->abaRecomendacoes->btnAltCronograma);
        foto(f, "pcmso-recomendacoes.png");
        clica(f->abaRecomendacoes->btnExcCronograma);
        // Item 4 keeps CROPPRA 1 and loses CROPCMSO, so it stays in the safety programme and
        // disappears from the filtered list.
        EXPECT_EQ(banco("SELECT CROPPRA || CROPCMSO FROM ANACRONOGRAMA WHERE CROCODIGO = 4").toString(), "10");
        EXPECT_EQ(cro->RecordCount(), 0);
        clica(f->btnCancelar);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join("|").toStdString();
}

TEST_F(PCMSO, ViewModeWritesNothingAndKeepsCopyingTheArrowsAndViewing)
{
    // The block on the company is what makes the editor open in view mode; the user's rights are
    // the same as in the other cases.
    sql("UPDATE EMPRESA SET EMPBLOQGERAL = 1 WHERE EMPCODIGO = 1");
    caixas.clear();
    abrePCMSO(6, [&](TfrmAnaliseRiscoPCMSOManut* f) {
        EXPECT_EQ(f->iTipoTela, 2);
        // Every tab built, as a user going through them would, then the first again.
        for (qv::ui::TTabSheet* t : {f->tsProfissional, f->tsPrograma, f->tsRecomendacao, f->tsSetor}) {
            f->pcPCMSO->SetActivePage(t);
            QApplication::processEvents();
        }
        // Goes through the buttons of the whole editor, so a new one is checked without being
        // listed here. The arrows are of another class and are checked on their own below.
        for (qv::ui::TcxButton* b : f->findChildren<qv::ui::TcxButton*>())
            EXPECT_EQ(b->isEnabled(), b == f->btnCancelar) << b->objectName().toStdString();
        for (QToolButton* b :
            {f->abaSetores->btnProximoGHERisco, f->abaSetores->btnGHEAnteriorRisco, f->abaSetores->btnProximoGHEExame})
            EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(f->abaSetores->actCopiar->isEnabled());
        // Copying changes nothing in the analysis and stays enabled. These actions would write, so
        // they must be off.
        for (QAction* a : {f->abaSetores->actColar, f->abaSetores->actExibirASO, f->abaSetores->actRetirarASO,
                 f->abaSetores->actExibirPCMSO, f->abaSetores->actRetirarPCMSO})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        EXPECT_TRUE(f->abaProfissionais->edtMedCoordenadorCodigo->isReadOnly());
        // Return normally looks the physician up and puts the analysis in edit. In a read-only box
        // it must do neither.
        enter(f->abaProfissionais->edtMedCoordenadorCodigo);
        EXPECT_FALSE(qv::data::Editando(ar->cdsAnaliseRisco));
        f->pcPCMSO->SetActivePage(f->tsProfissional);
        EXPECT_TRUE(f->abaProfissionais->rbProfTodos->isEnabled());
        clica(f->btnCancelar);
    });
    EXPECT_EQ(caixas.texts(), QStringList({"Empresa com Restrição no cadastro!"}));
}

// The stand-in's methods take only the session's customer's rows and refuse
// what they cannot do with a reason.
TEST_F(PCMSO, TheServerMethodsKeepToTheSessionsCustomer)
{
    // Builds a whole chain for customer 2: nucleus 88, then company, analysis, sector and GHE 90,
    // with a risk and a professional's link. The session belongs to customer 1, so none of it may
    // be changed from here.
    sql("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (88, 2, 'Outro Cliente')");
    sql("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (90, 88, 'Empresa de Outro Cliente')");
    sql("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO) VALUES (90, 90, 88)");
    sql("INSERT INTO SETOR (SETCODIGO, ANACODIGO, SETNOME) VALUES (90, 90, 'Setor')");
    sql("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME) VALUES (90, 90, 'GHE')");
    sql("INSERT INTO GHERISCO (GHECODIGO, RISCODIGO, AGTCODIGO, RISFONTEGERADORA, RISASO, RISPCMSO) VALUES (90, 1, 1, "
        "'Fonte', 1, 0)");
    sql("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO, APRPCMSO) VALUES (90, 2, 1, 1)");
    {
        // The methods are called on the connection directly, without the screens, so what is
        // checked is the server's own refusal.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        EXPECT_THROW(proxy.RiscoPCMSO(90, 1, 1, 1), std::exception);
        // The row belongs to the session's customer, so the flag 7 is what must cause the refusal.
        EXPECT_THROW(proxy.RiscoPCMSO(5, 5, 5, 7), std::exception) << "no such flag";
    }
    {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        EXPECT_THROW(proxy.RemoverRiscoAso(90, 1, 1, 0, QStringLiteral("Fonte")), std::exception);
        QString retorno;
        // These methods refuse by returning false with the reason in retorno, while the ones above
        // throw. The caller has to look at the result.
        EXPECT_FALSE(proxy.excluirAnaProfPCMSO(2, 90, retorno));
        EXPECT_FALSE(retorno.isEmpty());
        // Analysis 1 is one the session may use. The refusal comes from professional 3 having no
        // PCMSO link there.
        EXPECT_FALSE(proxy.excluirAnaProfPCMSO(3, 1, retorno)) << "not linked to the PCMSO of that analysis";
        EXPECT_FALSE(proxy.excluirProfPCMSO(999, retorno));
        EXPECT_EQ(retorno, "Profissional não encontrado.");
        // The stand-in keeps the flag of the right source of the right risk.
        proxy.RemoverRiscoAso(5, 1, 1, 0, QStringLiteral("Outra fonte"));
        // The source is part of what identifies the risk. Another text finds no row, which is not
        // an error but must leave the flag at 1; with the right source the same call clears it.
        EXPECT_EQ(banco("SELECT RISASO FROM GHERISCO WHERE GHECODIGO = 5 AND RISCODIGO = 1").toInt(), 1);
        proxy.RemoverRiscoAso(5, 1, 1, 0, QStringLiteral("Máquinas de solda e torno"));
        EXPECT_EQ(banco("SELECT RISASO FROM GHERISCO WHERE GHECODIGO = 5 AND RISCODIGO = 1").toInt(), 0);
    }
    // The row still has the values it was inserted with, RISASO 1 and RISPCMSO 0: the refused
    // calls did not write before they failed.
    EXPECT_EQ(banco("SELECT RISASO || RISPCMSO FROM GHERISCO WHERE GHECODIGO = 90").toString(), "10");
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ANAPROFISSIONAL WHERE ANACODIGO = 90").toInt(), 1);
}
