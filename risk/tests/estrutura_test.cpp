// The structure of an analysis through its dialogs against the stand-in: the
// sector dialog (its name check, Enter saving, the companions copied in one
// sector and pasted in another), the function dialog (CBO by Enter and by the
// occupation search, the job title by Enter and by its button, the clipboard,
// "Novo GHE" with and without a template, save and cancel), the template
// choice's answers, the sector search's "Novo Setor" and "Nova Função", the
// job-title search, and both searches opened from an employee's job history.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/session/sessao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionariomanut.h"
#include "registry/subsistema.h"
#include "risk/analise/analiseriscomanut.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/estrutura/analiseriscofuncao.h"
#include "risk/estrutura/analiseriscosetor.h"
#include "risk/pesquisas/ocupacaopesquisa.h"
#include "risk/tests/estrutura.h"
#include "server/appserver/providers.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qvtest::digita;
using qvtest::foca;
using risktest::Estrutura;
namespace nar = catalogo::ArqAnaliseRisco;
namespace ncs = catalogo::ArqConsulta;

namespace {

// Adds to the shared fixture short names for the datasets under test and openers for the two forms
// that are shown without a modal loop. `setores` and `funcoes` are the rows being edited, while
// `consultaSetores` is the separate list the sector search reads, so moving in one does not
// position the other.
class EstruturaAnalise : public Estrutura {
protected:
    TClientDataSet* setores() { return ar->cdsSetor; }
    TClientDataSet* funcoes() { return ar->cdsGHEFuncao; }
    TClientDataSet* consultaSetores() { return dmArqConsulta->DataSet(ncs::cdsSetor::Nome); }
    // The clipboard is a dataset of the general register module, not of the dialog, so a function
    // copied in one dialog is still there after that dialog is destroyed.
    TClientDataSet* clipboard() { return dmArqCadastroGeral->DataSet(catalogo::ArqCadastroGeral::cdsFuncaoTemp::Nome); }

    // A new function of the current GHE, as the editor inserts it.
    void novaFuncao()
    {
        // The GHE and sector keys come from the current row of `cdsGHE`, so a test calls
        // `abreAnalise` before this. The row is left inserted and unposted for the dialog to save
        // or cancel.
        const auto f = nar::cdsGHEFuncao(funcoes());
        f->Insert();
        // Zero is a placeholder key. After a successful save the row carries a real one, which the
        // clipboard test checks as a key above 8.
        f.FCOCODIGO()->SetAsInteger(0);
        // The six headcounts start at zero rather than null, so a test that types only one of
        // them, such as 4 men from 18 to 45, leaves plain zeros in the rest.
        for (qv::data::TField* c : {f.FCOQTDHOMEMM18(), f.FCOQTDHOMEM18A45(), f.FCOQTDHOMEMM45(), f.FCOQTDMULHERM18(),
                 f.FCOQTDMULHER18A45(), f.FCOQTDMULHERM45()})
            c->SetAsInteger(0);
        f.GHECODIGO()->SetValue(ar->cdsGHE->FieldByName("GHECODIGO")->Value());
        f.SETCODIGO()->SetValue(ar->cdsGHE->FieldByName("SETCODIGO")->Value());
    }
    // The function dialog over the row, shown (not modally) and active.
    std::unique_ptr<TfrmAnaliseRiscoFuncao> dialogoFuncao()
    {
        // Shown instead of executed, so the call returns at once and the test drives the dialog
        // line by line, reading `ModalResult` after a click. Making it the active window matters
        // because Qt reports a `focusWidget` only within the active window, and several checks
        // depend on where Enter moves the focus.
        auto d = std::make_unique<TfrmAnaliseRiscoFuncao>(nullptr);
        d->show();
        QApplication::setActiveWindow(d.get());
        QApplication::processEvents();
        return d;
    }
    // The employee register on one employee, as the clinical module then holds him.
    std::unique_ptr<TfrmFuncionarioCadastro> abreFuncionario(int codigo)
    {
        // The access rights are installed before the form is built, so they are already in force
        // when it is constructed. Callers also point `dmArqClinico` at a live module first, since
        // the tests read the employee from there afterwards.
        for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001005", "05001006", "05001009"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        qv::registry::RegistraSubsistema();
        auto form = std::make_unique<TfrmFuncionarioCadastro>();
        form->show();
        form->AbreFuncionario(codigo);
        QApplication::processEvents();
        return form;
    }
    QString campo(TClientDataSet* ds, const char* c) { return ds->FieldByName(QLatin1String(c))->AsString(); }
};

} // namespace

// Runs the sector dialog four times on the same dataset: a new row refused and then saved, sector
// 5 copied and cancelled, sector 6 pasted and saved, and a last run with the editor gone. Each
// `quando` handler is registered before `Executa`, because that call does not return until the
// handler has closed the dialog.
TEST_F(EstruturaAnalise, SectorDialogNameEnterAndCompanions)
{
    abreAnalise(6, 5);
    // The editor holds the companions while it is open.
    auto editor = std::make_unique<TfrmAnaliseRiscoManut>();
    // The dialog works on the current row of the dataset, so the row is put in insert or edit
    // state before the dialog is created. The key 0 is replaced on saving, which is why a key
    // above 6 is expected afterwards.
    setores()->Insert();
    setores()->FieldByName("SETCODIGO")->SetAsInteger(0);
    setores()->FieldByName("ANACODIGO")->SetAsInteger(6);
    quando("frmAnaliseRiscoSetor", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w);
        EXPECT_EQ(d->windowTitle(), "Manutenção - Setor");
        EXPECT_TRUE(d->edtSetCodigo->isReadOnly());
        // Three blanks rather than an empty text, so the check has to treat a name made only of
        // spaces as no name.
        digita(d->edtSetNome, QStringLiteral("   "));
        clica(d->btnGravar);
        // Stops the handler here if no box was recorded, because the next lines read the last one.
        ASSERT_GE(caixas.count(), 1);
        EXPECT_EQ(ultimo(), "Nome de Setor inválido!");
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Question);
        EXPECT_EQ(caixas.last().caption, "Atenção");
        // The refusal must leave the dialog open with the row still being edited, and the same
        // handler then goes on to type a valid name in it.
        EXPECT_TRUE(d->isVisible());
        digita(d->edtSetNome, QStringLiteral("Almoxarifado"));
        digita(d->edtNomeAcompanhante, QStringLiteral("Joana Prado"));
        digita(d->edtCargoAcompanhante, QStringLiteral("Supervisora"));
        foto(d, QStringLiteral("setor_novo.png"));
        // Enter in the companion's position saves.
        enter(d->edtCargoAcompanhante);
    });
    // Forgets the boxes recorded so far, so the count tested inside the handler can only come from
    // this run of the dialog.
    caixas.clear();
    // The handler above runs inside this call. `mrOk` shows that Enter in the position field took
    // the saving path, as no button was clicked after the valid name was typed.
    EXPECT_EQ(TfrmAnaliseRiscoSetor(nullptr).Executa(), qv::ui::mrOk);
    // Asks the table itself rather than the client dataset, which would show the typed values even
    // if they had not reached the server.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM SETOR WHERE ANACODIGO = 6 AND SETNOME = 'Almoxarifado' AND "
                    "SETNOMEACOMPANHANTE = 'Joana Prado' AND SETCARGOACOMPANHANTE = 'Supervisora'")
                  .toInt(),
        1);
    EXPECT_GT(setores()->FieldByName("SETCODIGO")->AsInteger(), 6); // the new key is current

    // The companions of sector 5 copied, then pasted into sector 6.
    ASSERT_TRUE(setores()->Locate("SETCODIGO", 5));
    // Puts sector 5 in edit state; the values typed below must end up in the editor's copy but not
    // in this row.
    setores()->Edit();
    quando("frmAnaliseRiscoSetor", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w);
        // Copying is possible here only because `editor` is alive. The last part of the test
        // repeats this check with the editor destroyed and expects the opposite.
        ASSERT_TRUE(d->btnCopiar->isEnabled());
        digita(d->edtNomeAcompanhante, QStringLiteral("Marcos Teixeira"));
        digita(d->edtCargoAcompanhante, QStringLiteral("Encarregado"));
        digita(d->edtTipoDocAcompanhante, QStringLiteral("RG"));
        digita(d->edtDocAcompanhante, QStringLiteral("12.345.678-9"));
        digita(d->edtNomeAcompanhante2, QStringLiteral("Rita Lopes"));
        digita(d->edtCargoAcompanhante2, QStringLiteral("Técnica"));
        digita(d->edtTipoDocAcompanhante2, QStringLiteral("CPF"));
        digita(d->edtDocAcompanhante2, QStringLiteral("11122233396"));
        // Typed as digits alone, in the order day, month, year: 10032026 becomes 10 March 2026,
        // which is compared below as `QDate(2026, 3, 10)`.
        digita(d->dteDataLevantamento, QStringLiteral("10032026"));
        qvtest::tab();
        // Copy comes before Cancel. The values go to `editor->Acompanhantes`, outside the row, so
        // undoing the row's changes does not take them away.
        clica(d->btnCopiar);
        clica(d->btnCancelar);
    });
    EXPECT_NE(TfrmAnaliseRiscoSetor(nullptr).Executa(), qv::ui::mrOk);
    EXPECT_EQ(editor->Acompanhantes.sRepresentante, "Marcos Teixeira");
    EXPECT_EQ(editor->Acompanhantes.sCargoRepresentante2, "Técnica");
    EXPECT_EQ(editor->Acompanhantes.sDoctoRep2, "11122233396");
    // The copied survey date is a date and time, so only its date part is compared.
    EXPECT_EQ(editor->Acompanhantes.dData.date(), QDate(2026, 3, 10));
    // Cancelled: sector 5 kept none of it.
    EXPECT_EQ(banco("SELECT SETNOMEACOMPANHANTE FROM SETOR WHERE SETCODIGO = 5").toString(), "Roberto Almeida");

    ASSERT_TRUE(setores()->Locate("SETCODIGO", 6));
    setores()->Edit();
    quando("frmAnaliseRiscoSetor", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w);
        // Nothing is typed in this run: the texts checked next, and the nine values read from the
        // table afterwards, come only from what was copied while sector 5 was being edited.
        clica(d->btnColar);
        EXPECT_EQ(d->edtNomeAcompanhante->text(), "Marcos Teixeira");
        EXPECT_EQ(d->edtDocAcompanhante->text(), "12.345.678-9");
        foto(d, QStringLiteral("setor_colado.png"));
        clica(d->btnGravar);
    });
    EXPECT_EQ(TfrmAnaliseRiscoSetor(nullptr).Executa(), qv::ui::mrOk);
    // The nine columns are joined into one text so a single comparison covers them and their
    // order. In SQL a null operand makes the whole `||` result null, so one column left unfilled
    // fails the comparison too. `substr` keeps the first ten characters of the stored date, giving
    // 2026-03-10.
    EXPECT_EQ(banco("SELECT SETNOMEACOMPANHANTE || '|' || SETCARGOACOMPANHANTE || '|' || SETTIPODOCACOMPANHANTE || "
                    "'|' || SETDOCACOMPANHANTE || '|' || SETNOMEACOMPANHANTE2 || '|' || SETCARGOACOMPANHANTE2 || '|' "
                    "|| SETTIPODOCACOMPANHANTE2 || '|' || SETDOCACOMPANHANTE2 || '|' || "
                    "substr(SETDATALEVANTAMENTO, 1, 10) FROM SETOR WHERE SETCODIGO = 6")
                  .toString(),
        "Marcos Teixeira|Encarregado|RG|12.345.678-9|Rita Lopes|Técnica|CPF|11122233396|2026-03-10");

    // Without the editor there is nothing to copy to or paste from.
    editor.reset();
    // The row is still sector 6, now in edit state again, so that the dialog can open without an
    // editor and be cancelled.
    setores()->Edit();
    quando("frmAnaliseRiscoSetor", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w);
        EXPECT_FALSE(d->btnCopiar->isEnabled());
        EXPECT_FALSE(d->btnColar->isEnabled());
        clica(d->btnCancelar);
    });
    TfrmAnaliseRiscoSetor(nullptr).Executa();
    // Cancelling must take the dataset out of edit state, not just close the window.
    EXPECT_EQ(setores()->State(), DataSetState::Browse);
}

// "Data Levantamento" typed key by key as the header's dates are: no refusal
// while the date is being typed, and what is typed after it (the companion,
// the PCMSO details) reaches the stand-in with it.
TEST_F(EstruturaAnalise, SectorSurveyDateTypedKeyByKeyAndWhatFollowsIsStored)
{
    abreAnalise(6, 5);
    setores()->Insert();
    setores()->FieldByName("SETCODIGO")->SetAsInteger(0);
    setores()->FieldByName("ANACODIGO")->SetAsInteger(6);
    quando("frmAnaliseRiscoSetor", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w);
        digita(d->edtSetNome, QStringLiteral("Caldeiraria"));
        // Cleared just before the date is typed, so the zero counts from here to the end of the
        // test cover the typing, the fields after it and the save.
        caixas.clear();
        digita(d->dteDataLevantamento, QStringLiteral("10032026"));
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
        // The focus is still in the date field when the row is read below, so the value got there
        // through typing alone and not through leaving the field.
        EXPECT_TRUE(d->dteDataLevantamento->hasFocus());
        // The whole date went to the row at once.
        EXPECT_EQ(setores()->FieldByName("SETDATALEVANTAMENTO")->AsDateTime().date(), QDate(2026, 3, 10));
        qvtest::tab();
        digita(d->edtNomeAcompanhante, QStringLiteral("Joana Prado"));
        digita(d->edtCargoAcompanhante, QStringLiteral("Técnica de Segurança"));
        qv::ui::TDBMemo* detalhes = nullptr;
        // The memo is found by the column it is bound to, which holds however the dialog names or
        // orders its memos. The assertion after the loop stops the handler before a null pointer
        // is typed into.
        for (auto* m : d->findChildren<qv::ui::TDBMemo*>())
            if (m->DataField() == QLatin1String("SETDETPCMSO"))
                detalhes = m;
        ASSERT_NE(detalhes, nullptr);
        digita(detalhes, QStringLiteral("Ruído contínuo acima de 85 dB(A)"));
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
        foto(d, QStringLiteral("setor_data_digitada.png"));
        clica(d->btnGravar);
    });
    EXPECT_EQ(TfrmAnaliseRiscoSetor(nullptr).Executa(), qv::ui::mrOk);
    // Checked again after `Executa`, because the save itself could also have raised a box.
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(banco("SELECT substr(SETDATALEVANTAMENTO, 1, 10) || '|' || SETNOMEACOMPANHANTE || '|' || "
                    "SETCARGOACOMPANHANTE || '|' || SETDETPCMSO FROM SETOR WHERE ANACODIGO = 6 AND SETNOME = "
                    "'Caldeiraria'")
                  .toString(),
        "2026-03-10|Joana Prado|Técnica de Segurança|Ruído contínuo acima de 85 dB(A)");
}

// One unsaved function row goes through the CBO field, the job title by Enter and by button, and
// the occupation search. The steps build on each other, since each lookup overwrites what the
// previous one left in the row, and the dialog is cancelled at the end.
TEST_F(EstruturaAnalise, FunctionDialogCBOJobTitleAndOccupationSearch)
{
    abreAnalise(6, 5);
    novaFuncao();
    auto d = dialogoFuncao();
    EXPECT_EQ(d->windowTitle(), "Manutenção - Analise de Risco");
    // The GHE lookup offers the sector's GHE.
    EXPECT_EQ(dmArqConsulta->DataSet(ncs::cdsGHEPesquisa::Nome)->RecordCount(), 1);
    EXPECT_EQ(d->lcbGHE->currentText(), "GHE 01 - Solda");
    // A CBO the profile does not know leaves the name and description as they were.
    digita(d->edtFuncao, QStringLiteral("Conferente"));
    // The focus moves on to the function name after Enter whether or not the CBO is found; only
    // the filling of the name and description depends on the lookup.
    digita(d->edtCBO, QStringLiteral("999999"));
    enter(d->edtCBO);
    EXPECT_EQ(campo(funcoes(), "FCONOME"), "Conferente");
    EXPECT_EQ(QApplication::focusWidget(), d->edtFuncao);
    // A known one fills both.
    digita(d->edtCBO, QStringLiteral("782510"));
    enter(d->edtCBO);
    EXPECT_EQ(campo(funcoes(), "FCONOME"), "Motorista de caminhão (rotas regionais e internacionais)");
    EXPECT_EQ(campo(funcoes(), "FCODESCRICAO"),
        "Dirige caminhões no transporte de cargas, vistoria o veículo e acompanha a carga e a descarga.");
    EXPECT_EQ(QApplication::focusWidget(), d->edtFuncao);

    // The job title by Enter in the function (the question answered Yes).
    digita(d->edtFuncao, QStringLiteral("Almoxarife"));
    // Needed so that `shown().first()` is the question raised by the Enter below and not an
    // earlier box.
    caixas.clear();
    enter(d->edtFuncao);
    ASSERT_GE(caixas.count(), 1);
    EXPECT_EQ(caixas.shown().first().text, "Confirma a verificação do Cargo Almoxarife");
    // A query that finds no row converts to 0, so the test for a key above 0 doubles as a test
    // that the title exists for company 1.
    const int almoxarife = banco("SELECT CGOCODIGO FROM CARGO WHERE EMPCODIGO = 1 AND CGONOME = 'Almoxarife'").toInt();
    EXPECT_GT(almoxarife, 0);
    EXPECT_EQ(funcoes()->FieldByName("CGOCODIGO")->AsInteger(), almoxarife);
    EXPECT_EQ(campo(funcoes(), "CGONOME"), "Almoxarife");
    // Answered No, nothing is asked of the server.
    digita(d->edtFuncao, QStringLiteral("Estoquista"));
    // Sets the reply to the next question beforehand. The box opens inside `enter`, where the test
    // has no other chance to answer it.
    caixas.answer(qv::No);
    enter(d->edtFuncao);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM CARGO WHERE CGONOME = 'Estoquista'").toInt(), 0);
    // By the button: the job title typed, then an existing one.
    digita(d->edtCargo, QStringLiteral("Conferente de Carga"));
    clica(d->btnAtualizaCargo);
    const int conferente
        = banco("SELECT CGOCODIGO FROM CARGO WHERE EMPCODIGO = 1 AND CGONOME = 'Conferente de Carga'").toInt();
    EXPECT_GT(conferente, 0);
    EXPECT_EQ(funcoes()->FieldByName("CGOCODIGO")->AsInteger(), conferente);
    // Typed in lower case on purpose: the lookup must land on the existing title Soldador, whose
    // key is 1, instead of giving the row the key of a new title.
    digita(d->edtCargo, QStringLiteral("soldador"));
    enter(d->edtCargo);
    EXPECT_EQ(funcoes()->FieldByName("CGOCODIGO")->AsInteger(), 1);

    // The occupation search, by title (its first kind) and by CBO.
    quando("frmOcupacaoPesquisa", [&](QWidget* w) {
        auto* p = static_cast<TfrmOcupacaoPesquisa*>(w);
        EXPECT_EQ(p->windowTitle(), "Pesquisa - Ocupações");
        EXPECT_EQ(p->cbxPesquisa->currentText(), "Título");
        // Part of a word is enough for the title search: "escrit" finds the single occupation
        // "Auxiliar de escritório".
        digita(p->edtPesquisa, QStringLiteral("escrit"));
        enter(p->edtPesquisa);
        EXPECT_EQ(p->dsDados->DataSet()->RecordCount(), 1);
        // The dialog opens on the title, so index 0 is the other kind, the CBO. The beginning of a
        // code is enough there: "4110" finds 411005, which OK then writes to the function.
        p->cbxPesquisa->setCurrentIndex(0);
        digita(p->edtPesquisa, QStringLiteral("4110"));
        clica(p->btnPesquisar);
        // With exactly one row found, that row is the current one, so both the description shown
        // and the row taken by OK are known.
        ASSERT_EQ(p->dsDados->DataSet()->RecordCount(), 1);
        EXPECT_EQ(p->mmoDescricao->toPlainText(),
            "Executa serviços de apoio nas áreas de recursos humanos, administração e finanças.");
        foto(p, QStringLiteral("funcao_pesquisa_ocupacao.png"));
        clica(p->btnOK);
    });
    clica(d->btnPesquisarCBO);
    EXPECT_EQ(campo(funcoes(), "FCOCBO"), "411005");
    EXPECT_EQ(campo(funcoes(), "FCONOME"), "Auxiliar de escritório");
    foto(d.get(), QStringLiteral("funcao.png"));
    clica(d->btnCancelar);
}

// Follows one function from copy to paste through two dialogs. Each dialog lives in its own block,
// so the first is destroyed before a new row is inserted, and the paste can only be served by the
// clipboard dataset.
TEST_F(EstruturaAnalise, FunctionDialogClipboardSaveAndCancel)
{
    abreAnalise(6, 5);
    // The dataset may or may not be open already. It is created only when closed and then emptied,
    // so the test starts from no rows in both cases.
    if (!clipboard()->Active())
        clipboard()->CreateDataSet();
    clipboard()->EmptyDataSet();
    novaFuncao();
    {
        auto d = dialogoFuncao();
        // An empty clipboard: OK changes nothing.
        digita(d->edtFuncao, QStringLiteral("Lixador"));
        quando("frmAnaliseRiscoFuncaoTemp", [&](QWidget* w) {
            auto* t = static_cast<TfrmAnaliseRiscoFuncaoTemp*>(w);
            EXPECT_EQ(t->windowTitle(), "Funções Temporarias");
            EXPECT_EQ(t->grdFuncaoTemp->DataSource()->DataSet()->RecordCount(), 0);
            clica(t->btnOK);
        });
        clica(d->btnColar);
        EXPECT_EQ(campo(funcoes(), "FCONOME"), "Lixador");
        // A blank name is refused and the dialog stays.
        digita(d->edtFuncao, QStringLiteral(" "));
        caixas.clear();
        clica(d->btnGravar);
        EXPECT_EQ(ultimo(), "Função inválida!");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_TRUE(d->isVisible());
        digita(d->edtFuncao, QStringLiteral("Lixador"));
        digita(d->mmoDescricao, QStringLiteral("Lixa peças metálicas."));
        digita(d->edtQtdHomem18a45, QStringLiteral("4"));
        // Copied before saving, so the clipboard takes the values as typed: the name, the
        // description and the headcount of 4.
        clica(d->btnCopiar);
        clica(d->btnGravar);
        // Readable here because the dialog was only shown: the save sets the result, and the
        // object lives until the end of the block.
        EXPECT_EQ(d->ModalResult(), qv::ui::mrOk);
    }
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE GHECODIGO = 5 AND SETCODIGO = 5 AND FCONOME = 'Lixador' AND "
                    "FCOQTDHOMEM18A45 = 4")
                  .toInt(),
        1);
    // No job title was typed and Enter was not pressed in the function field, yet company 1 has
    // exactly one title with the function's name once the function is saved.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1 AND CGONOME = 'Lixador'").toInt(), 1);
    EXPECT_EQ(campo(funcoes(), "FCONOME"), "Lixador");
    EXPECT_GT(funcoes()->FieldByName("FCOCODIGO")->AsInteger(), 8);
    ASSERT_EQ(clipboard()->RecordCount(), 1);

    // Pasted into another function, which is then cancelled: nothing is stored.
    novaFuncao();
    {
        auto d = dialogoFuncao();
        quando("frmAnaliseRiscoFuncaoTemp", [&](QWidget* w) {
            auto* t = static_cast<TfrmAnaliseRiscoFuncaoTemp*>(w);
            // The clipboard dialog shows the description of its current row, here the only one,
            // left by the first block.
            EXPECT_EQ(t->mmoDescricao->toPlainText(), "Lixa peças metálicas.");
            foto(t, QStringLiteral("funcao_area_transferencia.png"));
            clica(t->btnOK);
        });
        clica(d->btnColar);
        EXPECT_EQ(d->edtFuncao->text(), "Lixador");
        EXPECT_EQ(d->mmoDescricao->toPlainText(), "Lixa peças metálicas.");
        clica(d->btnCancelar);
        EXPECT_EQ(d->ModalResult(), qv::ui::mrCancel);
    }
    // Cancelling must discard the inserted row completely: the dataset is back to browsing and has
    // no change waiting to be sent. The count of 1 below is the row saved by the first dialog.
    EXPECT_EQ(funcoes()->State(), DataSetState::Browse);
    EXPECT_EQ(funcoes()->ChangeCount(), 0);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE FCONOME = 'Lixador'").toInt(), 1);
}

// "Novo GHE" is clicked four times from the same open function dialog. The answer to the template
// question picks the path: No leads to the dialog that asks for a name, otherwise the template
// choice opens. In both cases the new GHE is saved on its own, while the function row stays
// unsaved until the final cancel.
TEST_F(EstruturaAnalise, NewGHEWithAndWithoutATemplate)
{
    abreAnalise(6, 5);
    novaFuncao();
    auto d = dialogoFuncao();
    // Without a template: the name is required.
    caixas.answer(qv::No);
    quando("frmCadastroSetorGHE", [&](QWidget* w) {
        auto* g = static_cast<TfrmCadastroSetorGHE*>(w);
        EXPECT_EQ(g->windowTitle(), "Cadastro - GHE");
        // Saved with the name still empty, to see the refusal first; the same dialog then takes a
        // valid name.
        clica(g->btnGravar);
        EXPECT_EQ(ultimo(), "Necessário preencher o nome do GHE");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_TRUE(g->isVisible());
        digita(g->edtNome, QStringLiteral("GHE 07 - Pintura"));
        foto(g, QStringLiteral("ghe_cadastro.png"));
        clica(g->btnGravar);
    });
    clica(d->btnNovoGHE);
    EXPECT_EQ(caixas.shown().first().text, "Deseja inserir um GHE baseado em modelo?");
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHE WHERE SETCODIGO = 5 AND GHENOME = 'GHE 07 - Pintura'").toInt(), 1);
    // One GHE was offered before and two are now, so the lookup list was read again after the
    // save.
    EXPECT_EQ(dmArqConsulta->DataSet(ncs::cdsGHEPesquisa::Nome)->RecordCount(), 2);
    EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
    // Cancelled: no GHE stays pending.
    caixas.answer(qv::No);
    quando("frmCadastroSetorGHE", [&](QWidget* w) { clica(static_cast<TfrmCadastroSetorGHE*>(w)->btnCancelar); });
    clica(d->btnNovoGHE);
    // The GHE dataset must not keep the row inserted for the abandoned GHE, or a later save in the
    // same dataset would send it.
    EXPECT_EQ(ar->cdsGHE->State(), DataSetState::Browse);
    EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);

    // From a template: the GHE takes its name and the server fills it.
    caixas.clear();
    // No answer No is set this time, so the question leads to the template choice instead of the
    // name dialog.
    quando("frmModeloGHEsel", [&](QWidget* w) {
        auto* m = static_cast<TfrmModeloGHEsel*>(w);
        EXPECT_EQ(m->windowTitle(), "Selecionar Modelo de GHE");
        clica(m->btnSelecionar); // none chosen yet
        EXPECT_EQ(ultimo(), "Selecione um Modelo de GHE!");
        m->lcbModeloGHE->setCurrentIndex(m->lcbModeloGHE->findText(QStringLiteral("Solda")));
        foto(m, QStringLiteral("ghe_modelo.png"));
        clica(m->btnSelecionar);
    });
    clica(d->btnNovoGHE);
    // The totals in the message match the rows checked below: one function, one risk, and two
    // exams, of which 501 hangs from the risk and 503 from the GHE itself.
    EXPECT_EQ(ultimo(), "Modelo aplicado ao GHE: 1 função(ões), 1 risco(s) e 2 exame(s).");
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
    // The highest key among the sector's GHE of that name is the one just made, and it must be
    // above 6.
    const int ghe = banco("SELECT MAX(GHECODIGO) FROM GHE WHERE SETCODIGO = 5 AND GHENOME = 'Solda'").toInt();
    ASSERT_GT(ghe, 6);
    EXPECT_EQ(
        banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE GHECODIGO = ? AND FCONOME = 'Soldador' AND SETCODIGO = 5", {ghe})
            .toInt(),
        1);
    EXPECT_EQ(
        banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = ? AND RISCODIGO = 1 AND AGTCODIGO = 1", {ghe}).toInt(),
        1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISEXAME WHERE GHECODIGO = ? AND EXACODIGO = 501", {ghe}).toInt(), 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = ? AND EXACODIGO = 503", {ghe}).toInt(), 1);

    // A template gone from the server: its answer in an error box.
    caixas.clear();
    quando("frmModeloGHEsel", [&](QWidget* w) {
        auto* m = static_cast<TfrmModeloGHEsel*>(w);
        m->lcbModeloGHE->setCurrentIndex(m->lcbModeloGHE->findText(QStringLiteral("Escritório")));
        // Deleted after the list was filled and the entry chosen, so the dialog still offers a
        // template that the server no longer finds when it is selected.
        sql("DELETE FROM MODELOGHE WHERE MODCODIGO = 2");
        clica(m->btnSelecionar);
    });
    clica(d->btnNovoGHE);
    EXPECT_EQ(ultimo(), "Modelo de GHE não encontrado.");
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    EXPECT_EQ(caixas.last().caption, "Atenção");
    clica(d->btnCancelar);
}

// The search form stays open throughout, and the checks follow how its sector list and function
// grid are reread after each insertion. The list is opened by company before the form is created,
// because the form works on that shared dataset.
TEST_F(EstruturaAnalise, SectorSearchNewSectorNewFunctionAndNoSector)
{
    qv::data::Reabre(consultaSetores(), {{"EMPCODIGO", 1}});
    auto p = std::make_unique<TfrmSetorPesquisa>(nullptr);
    p->show();
    QApplication::setActiveWindow(p.get());
    QApplication::processEvents();
    EXPECT_EQ(p->windowTitle(), "Pesquisa - Setor");
    // `isVisibleTo` asks whether the field itself is hidden relative to the form, regardless of
    // whether the form is on screen.
    EXPECT_FALSE(p->edtPesquisa->isVisibleTo(p.get()));
    ASSERT_TRUE(consultaSetores()->Locate("SETCODIGO", 1));
    EXPECT_EQ(p->grdFuncao->DataSource()->DataSet()->RecordCount(), 2);
    foto(p.get(), QStringLiteral("setor_pesquisa.png"));

    // "Novo Setor": the company's active analysis chosen, then the sector dialog.
    quando("frmSetPosto", [&](QWidget* w) {
        auto* s = static_cast<TfrmSetPosto*>(w);
        EXPECT_EQ(s->windowTitle(), "Novo Setor - Posto de Trabalho");
        s->lcbPosto->setCurrentIndex(0);
        EXPECT_EQ(s->AnaCodigo(), 1);
        // The sector dialog opens as a result of OK in this one, so its handler is registered from
        // inside, before that click.
        quando("frmAnaliseRiscoSetor", [&](QWidget* w2) {
            auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w2);
            digita(d->edtSetNome, QStringLiteral("Expedição"));
            clica(d->btnGravar);
        });
        clica(s->btnOK);
    });
    clica(p->btnNovoSetor);
    const int novo = banco("SELECT SETCODIGO FROM SETOR WHERE ANACODIGO = 1 AND SETNOME = 'Expedição'").toInt();
    ASSERT_GT(novo, 6);
    EXPECT_EQ(banco("SELECT EMPCODIGO FROM SETOR WHERE SETCODIGO = ?", {novo}).toInt(), 1);
    // The list must be reread and positioned on the new sector, not left where it was before the
    // button was clicked.
    EXPECT_EQ(consultaSetores()->FieldByName("SETCODIGO")->AsInteger(), novo);

    // "Nova Função" in sector 1: the GHE of the sector offered, the list read
    // again with the same sector current.
    ASSERT_TRUE(consultaSetores()->Locate("SETCODIGO", 1));
    quando("frmAnaliseRiscoFuncao", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoFuncao*>(w);
        // Checked before anything is typed: the GHE key of the sector and the zero headcount were
        // put in the row by the search form, not by the user.
        EXPECT_EQ(funcoes()->FieldByName("GHECODIGO")->AsInteger(), 1);
        EXPECT_EQ(funcoes()->FieldByName("FCOQTDMULHERM45")->AsInteger(), 0);
        digita(d->edtFuncao, QStringLiteral("Ajudante de Solda"));
        clica(d->btnGravar);
    });
    clica(p->btnNovaFuncao);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE GHECODIGO = 1 AND SETCODIGO = 1 AND "
                    "FCONOME = 'Ajudante de Solda'")
                  .toInt(),
        1);
    EXPECT_EQ(consultaSetores()->FieldByName("SETCODIGO")->AsInteger(), 1);
    // Sector 1 had two functions when the form opened; with the one just saved the grid shows
    // three.
    EXPECT_EQ(p->grdFuncao->DataSource()->DataSet()->RecordCount(), 3);

    // A company without sectors.
    qv::data::Reabre(consultaSetores(), {{"EMPCODIGO", 4}});
    caixas.clear();
    clica(p->btnNovaFuncao);
    EXPECT_EQ(ultimo(),
        "Não existe setor cadastrado. Para cadastrar uma função, é necessário cadastrar um setor na "
        "tela de Analise de Risco no menu Técnico.");
    EXPECT_EQ(caixas.last().caption, "Atenção");
}

TEST_F(EstruturaAnalise, JobTitleSearchByBothKinds)
{
    auto clinico = std::make_unique<TdmArqClinico>();
    dmArqClinico = clinico.get();
    // Locals are destroyed in reverse order: first the form, with the global still valid, then
    // this guard clears the global, and only then is the module freed. Declaring the guard
    // elsewhere would change that order.
    const auto limpa = qScopeGuard([] { dmArqClinico = nullptr; });
    auto form = abreFuncionario(1);
    ASSERT_FALSE(clinico->cdsFuncionario->IsEmpty());
    const int empresa = clinico->cdsFuncionario->FieldByName("EMPCODIGO")->AsInteger();
    ASSERT_EQ(empresa, 1);
    // A title of company 2 that also matches "sold" and has a known key, so that both kinds of
    // search can be seen to leave out other companies.
    sql("INSERT INTO CARGO (CGOCODIGO, EMPCODIGO, CGONOME) VALUES (40, 2, 'Soldador de Frota')");
    TfrmCargoPesquisa p(nullptr);
    p.show();
    QApplication::setActiveWindow(&p);
    QApplication::processEvents();
    EXPECT_EQ(p.windowTitle(), "Pesquisa - Cargo");
    EXPECT_EQ(p.cbxPesquisa->currentText(), "Cargo");
    TClientDataSet* cargos = dmArqConsulta->DataSet(ncs::cdsCargo::Nome);
    digita(p.edtPesquisa, QStringLiteral("sold"));
    enter(p.edtPesquisa);
    // The employee's company's titles only.
    EXPECT_EQ(risktest::Estrutura::coluna(cargos, "CGONOME"), QStringList{"Soldador"});
    // Index 0 switches from the name to the key: 2 finds "Operador de Máquinas", 40 finds nothing
    // because it belongs to company 2, and a text that is not a number gives an empty list.
    p.cbxPesquisa->setCurrentIndex(0);
    digita(p.edtPesquisa, QStringLiteral("2"));
    enter(p.edtPesquisa);
    EXPECT_EQ(coluna(cargos, "CGONOME"), QStringList{"Operador de Máquinas"});
    digita(p.edtPesquisa, QStringLiteral("40"));
    enter(p.edtPesquisa);
    EXPECT_EQ(cargos->RecordCount(), 0);
    digita(p.edtPesquisa, QStringLiteral("abc"));
    enter(p.edtPesquisa);
    EXPECT_EQ(cargos->RecordCount(), 0);
    foto(&p, QStringLiteral("cargo_pesquisa.png"));
}

// Three levels of modal dialogs: the job history entry opens the sector search and then the job
// title search. Each inner handler is registered inside the outer one, just before the click that
// opens its dialog.
TEST_F(EstruturaAnalise, BothSearchesFromTheJobHistory)
{
    auto clinico = std::make_unique<TdmArqClinico>();
    dmArqClinico = clinico.get();
    const auto limpa = qScopeGuard([] { dmArqClinico = nullptr; });
    auto form = abreFuncionario(1);
    form->pcFuncionario->SetActivePage(form->tsLocacao);
    QApplication::processEvents();
    const int antes = banco("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1").toInt();
    // Checks inside a handler count for nothing if its dialog never opens, so these flags prove at
    // the end that both searches really ran.
    bool setor = false, cargo = false;
    quando("frmManutProfissiografia", [&](QWidget*) {
        quando("frmSetorPesquisa", [&](QWidget* w) {
            auto* p = static_cast<TfrmSetorPesquisa*>(w);
            setor = true;
            ASSERT_TRUE(p->dsDados->DataSet()->Locate("SETCODIGO", 1));
            ASSERT_TRUE(p->grdFuncao->DataSource()->DataSet()->Locate("FCOCODIGO", 2));
            clica(p->btnOK);
        });
        clica(frmManutProfissiografia->btnPesqSetor);
        EXPECT_EQ(frmManutProfissiografia->edtSetNome->text(), "Produção");
        EXPECT_EQ(frmManutProfissiografia->edtFcoNome->text(), "Operador de Torno");
        // The chosen function brings its own job title along; the title search below then replaces
        // it.
        EXPECT_EQ(frmManutProfissiografia->edtCgoNome->text(), "Operador de Máquinas");
        quando("frmCargoPesquisa", [&](QWidget* w) {
            auto* p = static_cast<TfrmCargoPesquisa*>(w);
            cargo = true;
            digita(p->edtPesquisa, QStringLiteral("solda"));
            enter(p->edtPesquisa);
            ASSERT_EQ(p->dsDados->DataSet()->RecordCount(), 1);
            clica(p->btnOK);
        });
        clica(frmManutProfissiografia->btnPesqCargo);
        EXPECT_EQ(frmManutProfissiografia->edtCgoNome->text(), "Soldador");
        clica(frmManutProfissiografia->btnGravar);
    });
    clica(form->btnIncLocacao);
    EXPECT_TRUE(setor);
    EXPECT_TRUE(cargo);
    EXPECT_FALSE(caixas.texts().join('|').contains("não disponível")) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1").toInt(), antes + 1);
    // The title key 1 is Soldador, from the second search. Had the function's own title been kept,
    // the key would be 2.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1 AND SETCODIGO = 1 AND FCOCODIGO = 2 "
                    "AND CGOCODIGO = 1")
                  .toInt(),
        1);
}

TEST_F(EstruturaAnalise, ARefusedSaveKeepsTheDialogsOpenWithTheRowPending)
{
    abreAnalise(6, 5);
    // Refuses whatever change it is given, and is set on the providers of the sector, the function
    // and the GHE, so the three dialogs meet the same answer from the server.
    const auto recusa = [](const qv::appserver::RowChange&) {
        return qv::appserver::RowVerdict::refuse(QStringLiteral("Registro bloqueado pelo servidor."));
    };
    for (const char* p : {"dspSetor", "dspGHEFuncao", "dspGHE"})
        server->providers().setGuard(QStringLiteral("TsmAnaliseRisco"), QLatin1String(p), recusa);
    // The sector.
    setores()->Edit();
    quando("frmAnaliseRiscoSetor", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoSetor*>(w);
        digita(d->edtSetNome, QStringLiteral("Produção Norte"));
        clica(d->btnGravar);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ultimo(), "Registro bloqueado pelo servidor.");
        EXPECT_EQ(caixas.last().caption, "Exceção do Servidor");
        // After the refusal the row is still in edit state with the typed name, so the user can
        // correct it and save again or, as here, cancel.
        EXPECT_EQ(setores()->State(), DataSetState::Edit);
        EXPECT_EQ(d->edtSetNome->text(), "Produção Norte");
        clica(d->btnCancelar);
    });
    EXPECT_EQ(TfrmAnaliseRiscoSetor(nullptr).Executa(), qv::ui::mrCancel);
    EXPECT_EQ(setores()->ChangeCount(), 0);
    EXPECT_EQ(banco("SELECT SETNOME FROM SETOR WHERE SETCODIGO = 5").toString(), "Produção");
    // The function.
    novaFuncao();
    auto d = dialogoFuncao();
    digita(d->edtFuncao, QStringLiteral("Lixador"));
    caixas.clear();
    clica(d->btnGravar);
    EXPECT_EQ(ultimo(), "Registro bloqueado pelo servidor.");
    EXPECT_NE(d->ModalResult(), qv::ui::mrOk);
    EXPECT_TRUE(d->isVisible());
    // The function row may be back in edit state or posted locally with the change pending. Either
    // way the typed data has not been lost.
    EXPECT_TRUE(funcoes()->State() == DataSetState::Edit || funcoes()->ChangeCount() > 0);
    // The GHE by name.
    caixas.clear();
    caixas.answer(qv::No);
    quando("frmCadastroSetorGHE", [&](QWidget* w) {
        auto* g = static_cast<TfrmCadastroSetorGHE*>(w);
        digita(g->edtNome, QStringLiteral("GHE 09 - Corte"));
        clica(g->btnGravar);
        EXPECT_EQ(ultimo(), "Registro bloqueado pelo servidor.");
        EXPECT_TRUE(g->isVisible());
        clica(g->btnCancelar);
    });
    clica(d->btnNovoGHE);
    // The function row is still pending at this point, but the GHE has its own dataset, which must
    // be left with no changes once its dialog is cancelled.
    EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHE WHERE GHENOME = 'GHE 09 - Corte'").toInt(), 0);
    clica(d->btnCancelar);
    EXPECT_EQ(funcoes()->ChangeCount(), 0);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE FCONOME = 'Lixador'").toInt(), 0);
}
