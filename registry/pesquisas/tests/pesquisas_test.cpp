// The registry's search dialogs against the stand-in server: each kind each
// dialog offers, what it leaves current for its caller, the restriction
// warning on close, the entry routines, "Novo" through the registry by name,
// and a screenshot of each.
#include "core/catalog/ArqConsulta.h"
#include "core/forms/padraomanut.h"
#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/screenshot.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/pesquisas/cnaepesquisa.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/pesquisas/empsetorpesquisa.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/pesquisas/pesqempposto.h"
#include "registry/pesquisas/postopesquisa.h"
#include "registry/pesquisas/terceiropesquisa.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

using qv::data::TClientDataSet;
namespace consultaPesqTeste = catalogo::ArqConsulta;
namespace empresasPesqTeste = catalogo::ArqAdmCadEmpresa;

namespace {

// Fixture shared by the dialog tests: each test gets its own server set-up, support access and the
// registered routines, plus helpers that work a dialog through its widgets and read back the
// shared datasets.
class Pesquisas : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        acesso.Suporte = true; // every button enabled
        acesso.Instala();
        // Registers the routines that the tests call by name, such as PesquisaEmpresa, and the
        // editors opened by the "Novo" buttons.
        qv::registry::RegistraSubsistema();
    }
    void TearDown() override
    {
        // Empties the screen access before the base class shuts down, so the rights given in SetUp
        // do not reach the next test.
        SetAcessoTelas({});
        registrotest::Servidor::TearDown();
    }

    // Collects one integer field from every row in dataset order, so the expectations check
    // sorting as well as content. It moves the cursor to the end, so a test that needs a given
    // current row calls First or Locate afterwards. A closed dataset gives an empty list, the same
    // as a search without results; tests that must tell them apart ask Active.
    static QList<int> codigos(TClientDataSet* ds, const char* campo)
    {
        QList<int> r;
        if (!ds->Active())
            return r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String(campo))->AsInteger();
        return r;
    }
    // Searches as a user would, by clicking the button, so its connection to the handler is tested
    // too. A negative tipo leaves the kind combo untouched.
    static void pesquisa(TfrmPadraoPesquisa& f, int tipo, const QString& texto)
    {
        if (tipo >= 0)
            f.cbxPesquisa->setCurrentIndex(tipo);
        f.edtPesquisa->setText(texto);
        f.btnPesquisar->click();
    }
    // Saves a picture of the widget in the registry's output folder; a failed save fails the test
    // but does not stop it.
    static void foto(QWidget* w, const char* nome)
    {
        const QString arquivo
            = qv::testing::outputDir(QStringLiteral("registry")) + QLatin1Char('/') + QLatin1String(nome);
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, arquivo)) << nome;
    }
    TClientDataSet* ds(const char* nome) { return dmArqConsulta->DataSet(QLatin1String(nome)); }

    TTabelaNivelAcesso acesso;
};

// Runs `passo` on the modal dialog once it is shown, then lets it close.
template <typename F> void quandoAberto(F passo)
{
    // The zero timer fires only when an event loop runs, here the one of the modal dialog, so this
    // has to be called before the dialog is opened. The step itself must click OK or Cancel,
    // because the modal call does not return until then.
    QTimer::singleShot(0, [passo] {
        auto* d = qobject_cast<TfrmPadraoPesquisa*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        passo(d);
    });
}

} // namespace

// The registry's own demo companies or employees (codes below 40) of a list, in
// its order: the other subsystems' demo rows (the eSocial ones, the billing and
// reports' ones) are left out.
static QList<int> daDemoDoCadastro(const QList<int>& codigos)
{
    // The order is kept, so {3, 40, 1} becomes {3, 1}.
    QList<int> r;
    for (int c : codigos)
        if (c < 40)
            r << c;
    return r;
}

// Runs each search kind without a type restriction, then sets pTipoEmpresa and checks that both
// the parameters and the rows change.
TEST_F(Pesquisas, CompanySearchByEveryKindAndTypeRestriction)
{
    TfrmEmpresaPesquisa f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Pesquisa - Empresa");
    EXPECT_EQ(f.cbxPesquisa->currentText(), "Razão Social");
    const auto e = consultaPesqTeste::cdsEmpresa::De(dmArqConsulta);
    // The codes are expected in list order, not sorted: {3, 1, 4} for "ltda" also fixes the order
    // of the rows.
    struct Caso {
        int tipo;
        const char* texto;
        QList<int> codigos;
    } casos[] = {
        {TfrmEmpresaPesquisa::Codigo, "2", {2}},
        {TfrmEmpresaPesquisa::Codigo, "abc", {}}, // not a number: code 0
        {TfrmEmpresaPesquisa::Fantasia, "pão", {4}},
        {TfrmEmpresaPesquisa::RazaoSocial, "ltda", {3, 1, 4}},
        {TfrmEmpresaPesquisa::RazaoSocial, "", {3, 5, 1, 4, 2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        pesquisa(f, c.tipo, QString::fromUtf8(c.texto));
        EXPECT_EQ(daDemoDoCadastro(codigos(e, "EMPCODIGO")), c.codigos);
    }
    // The other subsystems' demo companies come in their places too.
    pesquisa(f, TfrmEmpresaPesquisa::RazaoSocial, QStringLiteral("ltda"));
    // Code 40 is the first that daDemoDoCadastro drops, so the unfiltered list is asked here.
    EXPECT_TRUE(codigos(e, "EMPCODIGO").contains(40));
    // Without a restriction the query gets TIPOPARAMETRO2 2 and TPEMPRESA -1; with pTipoEmpresa 3,
    // further down, it gets 1 and 3.
    EXPECT_EQ(e.Params().TIPOPARAMETRO2().AsInteger(), 2);
    EXPECT_EQ(e.Params().TPEMPRESA().AsInteger(), -1);
    foto(&f, "pesquisa_empresa.png");

    f.pTipoEmpresa = 3;
    pesquisa(f, TfrmEmpresaPesquisa::RazaoSocial, "");
    EXPECT_EQ(e.Params().TIPOPARAMETRO2().AsInteger(), 1);
    EXPECT_EQ(e.Params().TPEMPRESA().AsInteger(), 3);
    // The provider billing demo's client companies are of that type too.
    EXPECT_EQ(codigos(e, "EMPCODIGO"), QList<int>({30002, 30000, 4, 30001}));
    // A type with a colour of its own gives that colour, while 7 gives an invalid QColor, which
    // callers can test with isValid.
    EXPECT_EQ(TfrmEmpresaPesquisa::CorTipoEmpresa(2), QColor(165, 194, 222));
    EXPECT_FALSE(TfrmEmpresaPesquisa::CorTipoEmpresa(7).isValid());
}

// Ticks one company, moves to another and cancels: the warning follows the current row, not the
// ticked one, and appears even though the dialog was cancelled.
TEST_F(Pesquisas, MultiSelectTicksAndTheBlockedCompanyWarningOnCancel)
{
    TfrmEmpresaPesquisa f;
    f.pMultiSelect = true;
    qv::ScopedMessageRecorder caixas;
    quandoAberto([](TfrmPadraoPesquisa* d) {
        // Column 0 holds the ticks and is expected to be visible with pMultiSelect set.
        EXPECT_TRUE(static_cast<qv::ui::TDBGrid*>(d->grdDados)->Column(0).Visible);
        pesquisa(*d, TfrmEmpresaPesquisa::RazaoSocial, "a");
        const auto e = consultaPesqTeste::cdsEmpresa::De(dmArqConsulta);
        ASSERT_TRUE(e->Locate("EMPCODIGO", 1));
        // Relies on the grid following the dataset: after the Locate, the grid's current index is
        // the row of company 1.
        const int linha = d->grdDados->currentIndex().row();
        // Sets the check state through the grid's model, the way a click on the box would, so the
        // model has to write SELECIONA itself.
        d->grdDados->GridModel()->setData(d->grdDados->GridModel()->index(linha, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(e.SELECIONA()->AsString(), "S");
        EXPECT_EQ(e->State(), qv::data::DataSetState::Browse); // posted at once
        ASSERT_TRUE(e->Locate("EMPCODIGO", 4)); // the blocked company
        foto(d, "pesquisa_empresa_multipla.png");
        d->btnCancelar->click();
    });
    // Blocks until the step above has clicked Cancel, so the checks below see the finished dialog.
    EXPECT_EQ(f.ShowModal(), qv::ui::mrCancel);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Empresa com Restrição no Cadastro");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // Cancelling does not move the cursor, so company 4 can still be read from the dataset
    // afterwards.
    EXPECT_EQ(consultaPesqTeste::cdsEmpresa(ds("cdsEmpresa")).EMPCODIGO()->AsInteger(), 4); // still the row returned
}

// Checks the contract of the entry routines: on OK with a row they fill the caller's variables; on
// Cancel, or OK without a row, they return false and leave them alone.
TEST_F(Pesquisas, EntryRoutinesReturnTheChoiceOrLeaveTheValues)
{
    quandoAberto([](TfrmPadraoPesquisa* d) {
        pesquisa(*d, TfrmEmpresaPesquisa::Fantasia, "horizonte");
        d->btnOK->click();
    });
    QVariantMap v;
    // Called by name with a value map, the way other subsystems reach it; the answer comes back in
    // the same map.
    ASSERT_TRUE(qv::core::ChamaRotina("PesquisaEmpresa", v));
    EXPECT_EQ(v.value("EMPCODIGO").toInt(), 3);
    EXPECT_EQ(v.value("EMPRAZAOSOCIAL").toString(), "Construtora Horizonte Ltda");
    // A null global pointer shows that the routine has released its dialog.
    EXPECT_EQ(frmEmpresaPesquisa, nullptr);

    // Values that no search here would return, so any write by a cancelled dialog would show.
    int codigo = 77;
    QString razao = "antes";
    quandoAberto([](TfrmPadraoPesquisa* d) { d->btnCancelar->click(); });
    EXPECT_FALSE(PesquisaEmpresa(codigo, razao));
    EXPECT_EQ(codigo, 77);
    EXPECT_EQ(razao, "antes");

    // OK on an empty list returns nothing.
    quandoAberto([](TfrmPadraoPesquisa* d) {
        // No demo company has code 999, so OK is pressed on an open but empty list.
        pesquisa(*d, TfrmEmpresaPesquisa::Codigo, "999");
        d->btnOK->click();
    });
    EXPECT_FALSE(PesquisaEmpresa(codigo, razao));

    // Each starting value differs from the one expected after OK: 5, 6, 7 must become 1, 5, 1, so
    // an output left unwritten is noticed.
    int ter = 5, emp = 6, fat = 7;
    QString nome = "x";
    quandoAberto([](TfrmPadraoPesquisa* d) {
        EXPECT_FALSE(dmArqConsulta->DataSet("cdsTerceiro")->Active()); // the list starts empty
        d->btnCancelar->click();
    });
    EXPECT_FALSE(TfrmTerceiroPesquisa::PesquisarTerceiro(ter, nome, emp, fat));
    EXPECT_EQ(QList<int>({ter, emp, fat}), QList<int>({5, 6, 7}));
    EXPECT_EQ(nome, "x");
    quandoAberto([](TfrmPadraoPesquisa* d) {
        pesquisa(*d, TfrmTerceiroPesquisa::RazaoSocial, "saúde");
        foto(d, "pesquisa_terceiro.png");
        d->btnOK->click();
    });
    ASSERT_TRUE(TfrmTerceiroPesquisa::PesquisarTerceiro(ter, nome, emp, fat));
    EXPECT_EQ(QList<int>({ter, emp, fat}), QList<int>({1, 5, 1}));
    EXPECT_EQ(nome, "Saúde Ocupacional Parceira Ltda");
}

// Checks the code search with a number and with text, then the name search. "um" is not a number,
// so it searches for code 0 and finds nothing.
TEST_F(Pesquisas, ThirdPartiesByCodeAndName)
{
    TfrmTerceiroPesquisa f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Consulta - Terceiros");
    const auto t = consultaPesqTeste::cdsTerceiro::De(dmArqConsulta);
    pesquisa(f, TfrmTerceiroPesquisa::Codigo, "1");
    EXPECT_EQ(codigos(t, "TERCODIGO"), QList<int>({1}));
    EXPECT_EQ(t.Params().TERATIVO().AsInteger(), 1);
    pesquisa(f, TfrmTerceiroPesquisa::Codigo, "um");
    EXPECT_EQ(codigos(t, "TERCODIGO"), QList<int>());
    pesquisa(f, TfrmTerceiroPesquisa::RazaoSocial, "parceira");
    EXPECT_EQ(codigos(t, "TERCODIGO"), QList<int>({1}));
}

// Lists the posts of company 1, then clicks "Novo" three times: with the real editor cancelled,
// with a routine that creates a post, and with one that reports failure.
TEST_F(Pesquisas, WorkPostsOfACompanyAndNewPostThroughTheEditor)
{
    TfrmPostoPesquisa f;
    f.pEmpCodigo = 1;
    f.show();
    EXPECT_TRUE(f.btnIncluir->isVisible());
    EXPECT_EQ(qv::ui::Tag(f.btnIncluir), 3001005);
    const auto p = consultaPesqTeste::cdsPostoPesquisa::De(dmArqConsulta);
    pesquisa(f, -1, "depósito");
    EXPECT_EQ(codigos(p, "POSCODIGO"), QList<int>({2}));
    pesquisa(f, -1, "");
    // An empty text lists all posts of the company, with post 2 ahead of post 1, so the list is
    // not in code order.
    EXPECT_EQ(codigos(p, "POSCODIGO"), QList<int>({2, 1}));
    foto(&f, "pesquisa_posto.png");

    { // the registry's work-post editor, by name: cancelled, nothing changes
        qv::ScopedMessageRecorder caixas;
        bool aberto = false;
        // quandoAberto cannot be used here because it expects a search dialog; the work-post
        // editor is a TfrmPadraoManut.
        QTimer::singleShot(0, [&aberto] {
            auto* d = qobject_cast<TfrmPadraoManut*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Kept in a variable and checked after the click, so the test also fails if the
            // timer's step never reaches the editor.
            aberto = d->objectName() == QLatin1String("frmPostoTrabalhoManut");
            d->btnCancelar->click();
        });
        f.btnIncluir->click();
        EXPECT_TRUE(aberto);
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
        EXPECT_EQ(codigos(p, "POSCODIGO"), QList<int>({2, 1}));
    }
    // An editor that creates the post: the new post is the current row.
    qv::core::RegistraRotinaValores("TfrmPostoTrabalhoManut.CriarPostoTrabalho", [this](QVariantMap& v) {
        // Works on the registry's own post dataset, not the one behind the search list, so the new
        // row shows up there only after the dialog reopens its query.
        const empresasPesqTeste::cdsPostoTrabalho postos(emp->cdsPostoTrabalho);
        postos->Close();
        postos.Params().EMPCODIGO().SetValue(v.value("EMPCODIGO"));
        postos->Open();
        postos->Append();
        postos.EMPCODIGO()->SetValue(v.value("EMPCODIGO"));
        // Saved with code 0; the real code is read back after ApplyUpdates and is expected to be
        // above 6 further down.
        postos.POSCODIGO()->SetAsInteger(0);
        postos.POSNOME()->SetAsString("Almoxarifado");
        postos->Post();
        // ApplyUpdates returns the number of errors, so anything but 0 reports that no post was
        // created.
        if (postos->ApplyUpdates(0) != 0)
            return false;
        v.insert("POSCODIGO", postos.POSCODIGO()->AsInteger());
        return true;
    });
    f.btnIncluir->click();
    // Two posts before and one added. All three are listed because the dialog reopens without a
    // name filter.
    EXPECT_EQ(p->RecordCount(), 3);
    EXPECT_EQ(p.POSNOME()->AsString(), "Almoxarifado");
    EXPECT_GT(p.POSCODIGO()->AsInteger(), 6);
    // Registering the same name again replaces the routine, this time with one that always fails;
    // the current row must then stay where it is.
    qv::core::RegistraRotinaValores("TfrmPostoTrabalhoManut.CriarPostoTrabalho", [](QVariantMap&) { return false; });
    const int atual = p.POSCODIGO()->AsInteger();
    f.btnIncluir->click();
    EXPECT_EQ(p.POSCODIGO()->AsInteger(), atual);
}

// Checks that the sector list follows the current company only while the dialog exists.
TEST_F(Pesquisas, SectorsFollowTheCompanyAndBlankTextIsIgnored)
{
    {
        TfrmEmpSetorPesquisa f;
        // The dialog sets its global pointer itself, so here it points to a local object; the
        // inner block ends its life, and the pointer must be null afterwards.
        EXPECT_EQ(frmEmpSetorPesquisa, &f);
        f.show();
        EXPECT_FALSE(f.cbxPesquisa->isVisible());
        pesquisa(f, -1, "   ");
        // Only spaces means no search at all: the company dataset is not even opened.
        EXPECT_FALSE(ds("cdsEmpresa")->Active());
        pesquisa(f, -1, "metalúrgica exemplo");
        EXPECT_EQ(codigos(ds("cdsEmpresa"), "EMPCODIGO"), QList<int>({1}));
        // codigos has left the cursor at the end, so it goes back to the first company before the
        // sectors are read.
        ds("cdsEmpresa")->First();
        EXPECT_EQ(codigos(ds("cdsSetor"), "SETCODIGO"), QList<int>({1, 2}));
        pesquisa(f, -1, "transportes");
        // No First is needed this time: the company list was just reopened and has not been walked
        // through, so its first row is current.
        EXPECT_EQ(codigos(ds("cdsSetor"), "SETCODIGO"), QList<int>({3, 7}));
        foto(&f, "pesquisa_empresa_setor.png");
    }
    EXPECT_EQ(frmEmpSetorPesquisa, nullptr);
    // Without the dialog the sectors stay as they were.
    ds("cdsSetor")->Close();
    // Reopening the companies changes the current row, which would load the sectors if the
    // destroyed dialog still reacted to it.
    ds("cdsEmpresa")->Close();
    ds("cdsEmpresa")->Open();
    EXPECT_FALSE(ds("cdsSetor")->Active());
}

// The post list must reload both when a new search opens the companies and when the user moves to
// another one.
TEST_F(Pesquisas, CompanyAndWorkPostListsFollowTheCompany)
{
    TfrmPesqEmpPostoTrabalho f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Pesquisa de Empresa/Posto de Trabalho");
    pesquisa(f, TfrmEmpresaPesquisa::Codigo, "1");
    const auto e = consultaPesqTeste::cdsEmpresa::De(dmArqConsulta);
    EXPECT_EQ(e.Params().TIPOPARAMETRO2().AsInteger(), 2);
    EXPECT_EQ(codigos(e, "EMPCODIGO"), QList<int>({1}));
    // Returns to the company after codigos has walked the list, so that the posts read next are
    // those of company 1.
    e->First();
    EXPECT_EQ(codigos(ds("cdsPesqPostoTrabalho"), "POSCODIGO"), QList<int>({2, 1}));
    pesquisa(f, TfrmEmpresaPesquisa::RazaoSocial, "");
    // Only the current row changes here, with no new search; the posts must still change from {2,
    // 1} to {4}.
    ASSERT_TRUE(e->Locate("EMPCODIGO", 3));
    EXPECT_EQ(codigos(ds("cdsPesqPostoTrabalho"), "POSCODIGO"), QList<int>({4}));
    foto(&f, "pesquisa_empresa_posto.png");
}

// Searches one code and checks that the memo shows its description, then takes a code from a
// replaced register routine.
TEST_F(Pesquisas, CnaeCodesAndNewCodeThroughTheRegister)
{
    TfrmCNAEPesquisa f;
    f.show();
    EXPECT_EQ(qv::ui::Tag(f.btnIncluir), 1001013);
    pesquisa(f, -1, "4120");
    const auto c = consultaPesqTeste::cdsCNAE::De(dmArqConsulta);
    ASSERT_EQ(c->RecordCount(), 1);
    EXPECT_EQ(f.mmoDescricao->toPlainText(), "Construção de edifícios");
    // This routine saves nothing and only returns a code, so 8610101 has to exist in the demo data
    // for the dialog to find it.
    qv::core::RegistraRotinaValores("TfrmCnaeCadastro.CriarCNAE", [](QVariantMap& v) {
        v.insert("CNACODIGO", "8610101");
        return true;
    });
    f.btnIncluir->click();
    // Five rows instead of one show that the "4120" filter was dropped when the list was reopened,
    // so the returned code could be found.
    EXPECT_EQ(c->RecordCount(), 5);
    EXPECT_EQ(c.CNACODIGO()->AsString(), "8610101");
    foto(&f, "pesquisa_cnae.png");
}

// Combines each search kind with the two status boxes, then checks that a blank text does not run
// a new search.
TEST_F(Pesquisas, EmployeesByEveryKindAndStatus)
{
    TfrmFuncionarioConsulta f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Consulta de Funcionários");
    EXPECT_EQ(f.cbxPesquisa->currentText(), "Nome");
    const auto c = consultaPesqTeste::cdsConsFuncionario::De(dmArqConsulta);
    using T = TfrmFuncionarioConsulta;
    // Employee 4 is the dismissed one of this company: absent with only ativos, alone with only
    // demitidos, and second in {1, 4, 2, 3} with both, so the two groups are listed together and
    // not one after the other.
    struct Caso {
        int tipo;
        const char* texto;
        bool ativos, demitidos;
        QList<int> codigos;
    } casos[] = {
        {T::Codigo, "5", true, false, {5}},
        {T::Codigo, "cinco", true, false, {}},
        {T::Nome, "silva", true, false, {1}},
        {T::RazaoSocial, "metalúrgica exemplo", true, false, {1, 2, 3}},
        {T::RazaoSocial, "metalúrgica exemplo", true, true, {1, 4, 2, 3}},
        {T::RazaoSocial, "metalúrgica exemplo", false, true, {4}},
        {T::RazaoSocial, "metalúrgica exemplo", false, false, {1, 2, 3}}, // as "Ativos" alone
        {T::RG, "2834", true, false, {1}},
        {T::CPF, "2345678", true, false, {2}},
        {T::CNPJEmpresa, "45723174", true, true, {5, 6, 12, 11, 13}},
    };
    for (const Caso& k : casos) {
        // Names the failing case by its text and ticked boxes, for instance "silva A", since
        // several cases share the same text.
        SCOPED_TRACE(std::string(k.texto) + (k.ativos ? " A" : "") + (k.demitidos ? " D" : ""));
        f.chkAtivos->setChecked(k.ativos);
        f.chkDemitidos->setChecked(k.demitidos);
        pesquisa(f, k.tipo, QString::fromUtf8(k.texto));
        EXPECT_EQ(daDemoDoCadastro(codigos(c, "FUNCODIGO")), k.codigos);
    }
    // The billing demo's employees of the company of the same CNPJ come in their
    // places too.
    EXPECT_TRUE(codigos(c, "FUNCODIGO").contains(20000));
    // A blank text keeps the previous result.
    const QList<int> anterior = codigos(c, "FUNCODIGO");
    // The last case of the table is still loaded, so both the full list and its filtered part must
    // match that case.
    pesquisa(f, T::Nome, "  ");
    EXPECT_EQ(codigos(c, "FUNCODIGO"), anterior);
    EXPECT_EQ(daDemoDoCadastro(anterior), QList<int>({5, 6, 12, 11, 13}));
    f.chkAtivos->setChecked(true);
    f.chkDemitidos->setChecked(true);
    pesquisa(f, T::Nome, "a");
    foto(&f, "consulta_funcionarios.png");
    // Both boxes give 3, only the second gives 2 and neither gives 1, which is why the case with
    // neither box lists the active employees.
    EXPECT_EQ(TfrmFuncionarioConsulta::Demitido(true, true), 3);
    EXPECT_EQ(TfrmFuncionarioConsulta::Demitido(false, true), 2);
    EXPECT_EQ(TfrmFuncionarioConsulta::Demitido(false, false), 1);
}

// Checks the colours without a dialog, since CorLinha depends only on its arguments. The last two
// cases differ only in the dismissal date: with status 0 the row is yellow without a date and red
// with one, so the dismissal rule overrides the status rule. Type 9 with status 1 matches no rule
// and leaves both colours invalid.
TEST_F(Pesquisas, EmployeeRowColoursLaterRulesWin)
{
    struct Caso {
        QVariant tipo, status, demissao;
        QColor fundo, texto;
    } casos[] = {
        {1, 1, QVariant(), QColor(212, 212, 212), Qt::black}, {4, 1, QVariant(), QColor(255, 249, 196), Qt::black},
        {9, 1, QVariant(), QColor(), QColor()}, {2, 0, QVariant(), QColor(249, 254, 186), Qt::black},
        {2, 0, QDateTime(QDate(2025, 1, 2), QTime()), QColor(244, 66, 66), Qt::white}, // dismissed and on leave
    };
    for (const Caso& c : casos) {
        QColor fundo, texto;
        TfrmFuncionarioConsulta::CorLinha(c.tipo, c.status, c.demissao, fundo, texto);
        EXPECT_EQ(fundo, c.fundo);
        EXPECT_EQ(texto, c.texto);
    }
}

// The dataset outlives each dialog, so the second one starts from the first one's result; it must
// reread those rows from the server and not show the old copies.
TEST_F(Pesquisas, EmployeeDialogRefreshesOnShowAndWarnsOfABlockedCompany)
{
    quandoAberto([](TfrmPadraoPesquisa* d) {
        pesquisa(*d, TfrmFuncionarioConsulta::Nome, "beatriz"); // an employee of the blocked company
        d->btnCancelar->click();
    });
    qv::ScopedMessageRecorder caixas;
    {
        // The block destroys the first dialog, so only the dataset carries the search over to the
        // next one.
        TfrmFuncionarioConsulta f;
        EXPECT_EQ(f.ShowModal(), qv::ui::mrCancel);
    }
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Empresa com Restrição no Cadastro");
    const auto c = consultaPesqTeste::cdsConsFuncionario::De(dmArqConsulta);
    // Exactly one row, so the name checked after reopening can only be that of employee 8.
    EXPECT_EQ(codigos(c, "FUNCODIGO"), QList<int>({8}));

    // Renamed on the server meanwhile: reopening shows it updated, with an empty search text.
    server->db().exec(
        QStringLiteral("UPDATE FUNCIONARIO SET FUNNOME = 'Beatriz Nogueira Alves Lima' WHERE FUNCODIGO = 8"));
    // Clears the warning of the first dialog from the recorder before the second one runs.
    caixas.clear();
    quandoAberto([](TfrmPadraoPesquisa* d) {
        EXPECT_TRUE(d->edtPesquisa->text().isEmpty());
        EXPECT_EQ(consultaPesqTeste::cdsConsFuncionario::De(dmArqConsulta).FUNNOME()->AsString(),
            "Beatriz Nogueira Alves Lima");
        d->btnOK->click();
    });
    // A new dialog with no search of its own: what it shows on opening comes from the rows already
    // in the dataset.
    TfrmFuncionarioConsulta g;
    EXPECT_EQ(g.ShowModal(), qv::ui::mrOk);
}
