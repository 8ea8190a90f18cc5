/*
 * Drives the list-and-maintenance form, the search dialogs, the single-record dialog and the
 * grid's sort helper, then checks the dataset, the active page and the server's rows. The Cadastro
 * fixture connects an edit through the form's data source to a client dataset, and that to a test
 * server. Edits wait in the dataset as changes until Gravar sends them, while Excluir sends its
 * deletion at once. Message boxes are recorded and answered by the fixture, and modal forms are
 * driven by timers queued before ShowModal.
 */
#include "core/forms/padraocadastro.h"
#include "core/forms/padraomanut.h"
#include "core/forms/padraopesquisa.h"
#include "forms_test_support.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing_provider.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

// Two rows to start with: the tests count from 2, and an inserted row lands at index 2.
const char* kFuncionarios = R"({"metadata":{"fields":[
  {"name":"FUNCODIGO","type":"integer","key":true},
  {"name":"FUNNOME","type":"string","size":60}]},
  "rows":[[1,"Ana Souza"],[2,"Bruno Lima"]]})";

// The form is declared after the dataset, and the dataset after the server, so destruction runs in
// reverse and each goes before what it points to. Keep that order when adding members.
struct Cadastro : ::testing::Test {
    formstest::Acesso acesso;
    qv::ScopedMessageRecorder boxes;
    TestingAppServer server;
    TClientDataSet cds;
    TfrmPadraoCadastro form;
    TDBEdit* edtNome = nullptr;
    QStringList recusas;

    // Leaves the dataset closed, because one test checks that Incluir opens it; tests that need
    // records call Open themselves.
    void SetUp() override
    {
        server.AddProvider(QStringLiteral("dspFuncionario"), kFuncionarios);
        // An empty string accepts the row and any other text refuses it with that message. Only
        // the name "Recusado" is refused.
        server.Refuse = [](const QString&, const QString&, const QJsonObject& row) {
            return row[QStringLiteral("values")].toObject()[QStringLiteral("FUNNOME")].toString()
                    == QStringLiteral("Recusado")
                ? QStringLiteral("Nome recusado pelo servidor")
                : QString();
        };
        cds.SetRemoteServer(&server);
        cds.SetProviderName(QStringLiteral("dspFuncionario"));
        // What the data module does on a refusal.
        cds.OnReconcileError
            = [this](TClientDataSet*, EReconcileError& e, UpdateKind, ReconcileAction&) { recusas << e.Message(); };
        form.dsDados->SetDataSet(&cds);
        edtNome = new TDBEdit(form.pnlManutencao);
        (new QVBoxLayout(form.pnlManutencao))->addWidget(edtNome);
        edtNome->SetDataSource(form.dsDados);
        edtNome->SetDataField(QStringLiteral("FUNNOME"));
        // All six permissions are granted. The three list buttons and the form share this code, so
        // a single row governs both the buttons and the form's own flags; a test changes that row
        // to take a permission away.
        acesso.Linha(QStringLiteral("05001001"), 1, 1, 1, 1, 1, 1);
        for (TcxButton* b : {form.btnIncluir, form.btnAlterar, form.btnExcluir})
            SetTag(b, 5001001);
        form.SetTag(5001001);
    }
    // Counts what the server holds, which differs from the dataset's own count while changes are
    // pending.
    int serverRows() const { return server.Rows(QStringLiteral("dspFuncionario")).size(); }
};

} // namespace

TEST_F(Cadastro, NovoOpensTheDatasetAndGravarReturnsToTheList)
{
    form.FormShow(&form);
    EXPECT_TRUE(form.btnIncluir->isEnabled());
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsCadastro);
    ASSERT_FALSE(cds.Active());
    form.btnIncluir->click();
    EXPECT_TRUE(cds.Active());
    EXPECT_EQ(cds.State(), DataSetState::Insert);
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsManutencao);
    cds.FieldByName(QStringLiteral("FUNCODIGO"))->SetAsInteger(0);
    edtNome->setText(QStringLiteral("carla de souza"));
    // Stands in for typing: the text was set from code, so the link is told that the control holds
    // a change for the field.
    edtNome->DataLink().Modified();
    form.btnGravar->click();
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsCadastro);
    // No pending changes means the insert was accepted by the server and not just posted locally.
    EXPECT_EQ(cds.ChangeCount(), 0);
    ASSERT_EQ(serverRows(), 3);
    EXPECT_EQ(server.Value(QStringLiteral("dspFuncionario"), 2, QStringLiteral("FUNNOME")).toString(),
        QStringLiteral("Carla de Souza"))
        << "Gravar tidies the bound edits first";
}

TEST_F(Cadastro, RefusedGravarStaysInMaintenanceUntilCorrected)
{
    cds.Open();
    form.btnIncluir->click();
    cds.FieldByName(QStringLiteral("FUNCODIGO"))->SetAsInteger(0);
    cds.FieldByName(QStringLiteral("FUNNOME"))->SetAsString(QStringLiteral("Recusado"));
    form.btnGravar->click();
    EXPECT_EQ(recusas, QStringList{QStringLiteral("Nome recusado pelo servidor")});
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsManutencao);
    // After a refusal the record is open for editing, no longer inserting, and its change is still
    // pending. The user can correct the same record and save again.
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    EXPECT_GT(cds.ChangeCount(), 0);
    EXPECT_EQ(serverRows(), 2);

    cds.FieldByName(QStringLiteral("FUNNOME"))->SetAsString(QStringLiteral("Aceito"));
    form.btnGravar->click();
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsCadastro);
    EXPECT_EQ(cds.ChangeCount(), 0);
    // The corrected record arrives once: 2 rows become 3, with nothing left over from the refused
    // attempt.
    EXPECT_EQ(serverRows(), 3);
}

TEST_F(Cadastro, EditarAndExcluirOnAnEmptyListOnlyInform)
{
    // The rows are removed before Open, so the dataset opens empty.
    server.SetRows(QStringLiteral("dspFuncionario"), {});
    cds.Open();
    form.btnAlterar->click();
    form.btnExcluir->click();
    // Exactly two boxes: on an empty list Excluir informs and never reaches its confirmation
    // question.
    EXPECT_EQ(boxes.texts(),
        (QStringList{
            QStringLiteral("Não existe registro para editar!"), QStringLiteral("Não existe registro para excluir !")}));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Informação"));
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsCadastro);
    EXPECT_EQ(cds.State(), DataSetState::Browse);
}

TEST_F(Cadastro, ExcluirAsksAndAppliesAtOnce)
{
    cds.Open();
    // The answer has to be set before the click, because the question is asked and answered within
    // it.
    boxes.answer(qv::No);
    form.btnExcluir->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Deseja excluir o registro ?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(serverRows(), 2);
    boxes.answer(qv::Yes);
    form.btnExcluir->click();
    EXPECT_EQ(cds.RecordCount(), 1);
    // The server's row is gone without a click on Gravar.
    EXPECT_EQ(serverRows(), 1);
}

TEST_F(Cadastro, CancelarDiscardsTheEdit)
{
    cds.Open();
    form.btnAlterar->click();
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsManutencao);
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    cds.FieldByName(QStringLiteral("FUNNOME"))->SetAsString(QStringLiteral("Outro"));
    form.btnCancelar->click();
    EXPECT_EQ(cds.State(), DataSetState::Browse);
    EXPECT_EQ(cds.ChangeCount(), 0);
    // The first record is the current one after Open, so its original name must come back.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("FUNNOME"))->AsString(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsCadastro);
}

TEST_F(Cadastro, WithTheListTabDisabledTheFormIsAOneRecordDialog)
{
    cds.Open();
    // With the list sheet disabled there is no list to return to, so Gravar and Cancelar end the
    // dialog with mrOk and mrCancel.
    form.tsCadastro->setEnabled(false);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.pcDadosGerais->ActivePage(), form.tsManutencao);
        // The edit is started by hand, since the maintenance page is entered here without
        // btnAlterar.
        cds.Edit();
        cds.FieldByName(QStringLiteral("FUNNOME"))->SetAsString(QStringLiteral("Ana Maria"));
        form.btnGravar->click();
    });
    form.pcDadosGerais->SetActivePage(form.tsManutencao);
    EXPECT_EQ(form.ShowModal(), mrOk);
    QTimer::singleShot(0, &form, [&] { form.btnCancelar->click(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST_F(Cadastro, DoubleClickEditsOnlyWithTheEditPermission)
{
    cds.Open();
    // Same code as in SetUp, now with 0 in the second value, edit. The new row takes effect only
    // at the next FormShow, which is why each change of permission is followed by one.
    acesso.Linha(QStringLiteral("05001001"), 1, 0, 1, 1, 1, 1);
    form.FormShow(&form);
    form.cxGridDadosDBTableView1DblClick(&form);
    EXPECT_EQ(cds.State(), DataSetState::Browse);
    acesso.Linha(QStringLiteral("05001001"), 1, 1, 1, 1, 1, 1);
    form.FormShow(&form);
    EXPECT_FALSE(form.btnExcluir->isEnabled() == false);
    form.cxGridDadosDBTableView1DblClick(&form);
    EXPECT_EQ(cds.State(), DataSetState::Edit);
}

TEST_F(Cadastro, ListButtonsWithoutAScreenCodeStayDisabled)
{
    for (TcxButton* b : {form.btnIncluir, form.btnAlterar, form.btnExcluir})
        SetTag(b, 0);
    form.FormShow(&form);
    EXPECT_FALSE(form.btnIncluir->isEnabled() || form.btnAlterar->isEnabled() || form.btnExcluir->isEnabled());
    // The fixture puts no screen code on these three, and clearing the tags of the list buttons
    // must not affect them.
    EXPECT_TRUE(form.btnFechar->isEnabled() && form.btnPesquisar->isEnabled() && form.btnGravar->isEnabled());
    acesso.Suporte = true;
    form.FormShow(&form);
    EXPECT_TRUE(form.btnIncluir->isEnabled() && form.btnAlterar->isEnabled() && form.btnExcluir->isEnabled());
}

TEST(Pesquisa, SearchTextIsEmptyAtEveryShowAndEnterSearches)
{
    formstest::Acesso acesso;
    TfrmPadraoPesquisa f;
    int buscas = 0;
    // Counts clicks on the button, so both ways of searching, by key and by handler, are measured
    // at the same point.
    QObject::connect(f.btnPesquisar, &QPushButton::clicked, [&] { ++buscas; });
    EXPECT_TRUE(f.btnIncluir->isHidden());
    QTimer::singleShot(0, &f, [&] {
        EXPECT_TRUE(f.edtPesquisa->text().isEmpty());
        f.edtPesquisa->setFocus();
        QTest::keyClicks(f.edtPesquisa, QStringLiteral("ana"));
        // Enter in the search text clicks "Pesquisar" and the focus stays there.
        QTest::keyClick(f.edtPesquisa, Qt::Key_Return);
        // Exactly one search for one Enter; a second click from the same key would show up here.
        EXPECT_EQ(buscas, 1);
        EXPECT_EQ(f.focusWidget(), f.edtPesquisa);
        // Enter in the combo searches and puts the focus back into the text;
        // the free handlers behave the same when a descendant binds them.
        f.cbxPesquisa->setFocus();
        QTest::keyClick(f.cbxPesquisa, Qt::Key_Return);
        EXPECT_EQ(buscas, 2);
        EXPECT_EQ(f.focusWidget(), f.edtPesquisa);
        QChar enter(13);
        // Called directly with character 13, Enter, the way a descendant's binding would reach it;
        // it adds the third search.
        f.edtPesquisaKeyPress(f.edtPesquisa, enter);
        EXPECT_EQ(buscas, 3);
        // A double click on the list accepts the choice and ends the dialog, hence the mrOk below.
        f.grdDadosDBTableView1DblClick(&f);
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    // The text outlives the close, so the caller can still read it; it is cleared only when the
    // dialog is shown again.
    EXPECT_EQ(f.edtPesquisa->text(), QStringLiteral("ana"));
    QTimer::singleShot(0, &f, [&] {
        EXPECT_TRUE(f.edtPesquisa->text().isEmpty());
        f.btnCancelar->click();
    });
    EXPECT_EQ(f.ShowModal(), mrCancel);
}

TEST(Pesquisa, AdvancedSearchIsLayoutOnly)
{
    formstest::Acesso acesso;
    TfrmPadraoPesquisaAvancada f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Pesquisa Avançada"));
    ASSERT_TRUE(formstest::showActive(&f));
    // "Sair" has no behaviour of its own: the descendant binds it.
    f.btnFechar->click();
    // Lets anything the click may have queued run first, so that a delayed close would also be
    // caught.
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    int saidas = 0;
    QObject::connect(f.btnFechar, &QPushButton::clicked, &f, [&] {
        ++saidas;
        f.close();
    });
    f.btnFechar->click();
    EXPECT_EQ(saidas, 1);
    EXPECT_FALSE(f.isVisible());
}

TEST(Manut, GravarTidiesAndEndsWithOk)
{
    formstest::Acesso acesso;
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef(QStringLiteral("NOME"), FieldType::String, 40));
    cds.CreateDataSet();
    // Leaves a new record open, so that the edit has a record to write its text to.
    cds.Append();
    TDataSource ds(&cds);
    TfrmPadraoManut f;
    auto* e = new TDBEdit(f.Panel2);
    e->SetDataSource(&ds);
    e->SetDataField(QStringLiteral("NOME"));
    QTimer::singleShot(0, &f, [&] {
        e->setText(QStringLiteral("jose dos santos"));
        e->DataLink().Modified();
        f.btnGravar->click();
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    // The tidying capitalises the words but keeps the particle "dos" in small letters, as with
    // "de" in the Cadastro test.
    EXPECT_EQ(e->text(), QStringLiteral("Jose dos Santos"));
    // The same form is shown a second time, and its result must come from this click and not from
    // the earlier mrOk.
    QTimer::singleShot(0, &f, [&] { f.btnCancelar->click(); });
    EXPECT_EQ(f.ShowModal(), mrCancel);
}

// Four calls on one field alternate: ascending, descending, ascending, descending. The first
// record tells the direction, Ana for ascending and Carla for descending.
TEST(IndexDBGrid, ThreeClicksSortAscendingDescendingAndAscending)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef(QStringLiteral("NOME"), FieldType::String, 20));
    cds.CreateDataSet();
    // Bruno comes first on purpose: an unsorted dataset would match neither expected result.
    for (const char* n : {"Bruno", "Ana", "Carla"})
        cds.AppendRecord({QString::fromLatin1(n)});
    auto first = [&] {
        cds.First();
        return cds.FieldByName(QStringLiteral("NOME"))->AsString();
    };
    TfrmPadrao::IndexDBGrid(&cds, QStringLiteral("NOME"));
    EXPECT_EQ(first(), QStringLiteral("Ana"));
    TfrmPadrao::IndexDBGrid(&cds, QStringLiteral("NOME"));
    EXPECT_EQ(first(), QStringLiteral("Carla"));
    // Descending order uses a named index, the field name plus "_INV", and leaves IndexFieldNames
    // empty.
    EXPECT_EQ(cds.IndexName(), QStringLiteral("NOME_INV"));
    EXPECT_TRUE(cds.IndexFieldNames().isEmpty());
    TfrmPadrao::IndexDBGrid(&cds, QStringLiteral("NOME"));
    EXPECT_EQ(first(), QStringLiteral("Ana"));
    TfrmPadrao::IndexDBGrid(&cds, QStringLiteral("NOME"));
    EXPECT_EQ(first(), QStringLiteral("Carla"));
    // The second descending sort has to reuse the index made by the first; each definition with
    // that name adds 1.
    int inv = 0;
    for (const auto& d : cds.IndexDefs())
        inv += d.name == QStringLiteral("NOME_INV");
    EXPECT_EQ(inv, 1) << "the descending index is created once";
}
