// The third-party register through the real screen, logged in as the demo
// administrator against the stand-in server: the menu entry, the searches, the
// checks of "Gravar" in their order, the duplicate CPF/CNPJ (on the screen and
// on the server), the client and physician buttons, the logo, and screenshots.
#include "core/catalog/ArqConsulta.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/tests/fixture.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/profissional/pesquisas.h"
#include "registry/terceiros/terceirocadastro.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadioButton>

using namespace registrytest;
using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace consultaTerceiroTeste = catalogo::ArqConsulta;
namespace empresasTerceiroTeste = catalogo::ArqAdmCadEmpresa;

namespace {

// Plays the user on the third-party screen: fields are typed and buttons clicked, and the outcome
// is read in the message boxes caught in caixas, the state of the client dataset and the row in
// the server's own database. The helpers cover the common steps: a search, the codes it listed, a
// new row filled in but not yet saved, and a direct read of the stored row. Tests clear caixas
// just before the click whose boxes they check, and set the answer to a question before the click
// that raises it. Within a test the steps build on each other, so a row saved early is edited,
// searched or deleted later under the same code.
class Terceiros : public ServidorDemo {
protected:
    // EscolheLogo hands back a reference to one function shared by every instance of the screen,
    // so a picker put there by a test would outlive it and go on returning a path in a temporary
    // folder already removed. It is emptied before the base class takes its own part down.
    void TearDown() override
    {
        TfrmTerceiroCadastro::EscolheLogo() = {};
        ServidorDemo::TearDown();
    }
    // The enum value is used directly as the combo box index, so Tipo must keep the order of the
    // entries in that box. The click runs the search before returning, which lets callers read the
    // dataset right away.
    static void pesquisa(TfrmTerceiroCadastro& f, int tipo, const QString& texto)
    {
        f.cbxTipoPesquisa->SetItemIndex(tipo);
        f.edtPesquisa->setText(texto);
        f.btnPesquisar->click();
    }
    // Codes come in the dataset's own order, so callers compare order as well as content. A closed
    // dataset gives the same empty list as a search that found nothing. The walk moves the current
    // row to the end; with a single row found, that row is still the current one afterwards.
    static QList<int> codigos(TClientDataSet* ds)
    {
        QList<int> r;
        if (ds->Active())
            for (ds->First(); !ds->Eof(); ds->Next())
                r << empresasTerceiroTeste::cdsTerceiro(ds).TERCODIGO()->AsInteger();
        return r;
    }
    // A new third party with the fields that pass every check.
    void preenche(TfrmTerceiroCadastro& f, const QString& nome, const QString& documento)
    {
        // The row has to be in insert before anything is typed, as the edits write into the
        // current row. Nothing is saved here: the caller clicks Gravar, or first changes what it
        // wants to test.
        f.btnIncluir->click();
        Digita(f.edtRazaoSocial, nome);
        Digita(f.edtCNPJ, documento);
        f.rgTipoFaturamento->Button(1)->click();
    }
    // The third party's row as the server holds it now.
    QVector<QVariantList> linha(int codigo, const QString& colunas)
    {
        // The column list is pasted into the SQL, so it must be text written in the test; only the
        // code is bound. Reading the database rather than the dataset shows what was really
        // stored, and an empty result means the row is gone.
        return app->db().query(QStringLiteral("SELECT %1 FROM TERCEIRO WHERE TERCODIGO = ?").arg(colunas), {codigo});
    }
};

QByteArray imagem(const char* formato)
{
    QImage img(64, 40, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 160));
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before save encodes it.
    QPainter(&img).fillRect(8, 8, 20, 20, Qt::yellow);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, formato);
    return bytes;
}

} // namespace

// Searches are run one after another on the same open screen, so each one also shows that the
// previous search leaves nothing behind in the next result.
TEST_F(Terceiros, MenuEntryOpensTheRegisterAndEachSearchKindFinds)
{
    std::unique_ptr<QDialog> tela;
    auto* f = MostraTelaRegistrada<TfrmTerceiroCadastro>(tela, QStringLiteral("TfrmTerceiroCadastro"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Cadastro - Terceiros");
    EXPECT_EQ(f->cbxTipoPesquisa->Text(), "Razão Social");
    EXPECT_EQ(qv::ui::Tag(f->btnIncluir), 3001010);
    EXPECT_TRUE(dmArqConsulta->DataSet("cdsTipoTelefone")->Active());
    EXPECT_TRUE(dmArqConsulta->DataSet("cdsTipoEndereco")->Active());

    // An inactive third party is listed too.
    app->db().exec(
        QStringLiteral("INSERT INTO TERCEIRO (TERCODIGO, NUCCODIGO, TERNOME, TERCNPJ, TERATIVO, "
                       "TERTIPOFATURAMENTO) VALUES (7001, 1, 'Parceira Inativa Ltda', '45723174000110', 0, 0)"));
    struct Caso {
        int tipo;
        const char* texto;
        QList<int> esperado;
    };
    // The lists are compared in order: 7001 before 1 shows that the name search does not sort by
    // code. Lower-case "parceira" finds "Parceira", and a CNPJ is matched on its digits from a
    // partial number: "99.887.766" becomes 99887766, the start of the stored 99887766000105.
    const Caso casos[] = {
        {TfrmTerceiroCadastro::RazaoSocial, "parceira", {7001, 1}},
        {TfrmTerceiroCadastro::Codigo, "1", {1}},
        {TfrmTerceiroCadastro::Codigo, "abc", {}}, // not a number: code 0
        {TfrmTerceiroCadastro::CNPJ, "99.887.766", {1}},
        {TfrmTerceiroCadastro::CNPJ, "45.723.174/0001-10", {7001}},
    };
    for (const Caso& c : casos) {
        pesquisa(*f, c.tipo, QString::fromUtf8(c.texto));
        EXPECT_EQ(codigos(f->cdsTerceiro), c.esperado) << c.texto;
    }
    // Pins the parameter the screen sent with its searches: with TERATIVO at 0 the inactive 7001
    // came back.
    EXPECT_EQ(empresasTerceiroTeste::cdsTerceiro(f->cdsTerceiro).Params().TERATIVO().AsInteger(), 0);
    // The last CNPJ search left only 7001 listed, so the list is searched again before the picture
    // is taken.
    pesquisa(*f, TfrmTerceiroCadastro::RazaoSocial, QString());
    qv::ui::SaveScreenshot(f, ArquivoSaida(QStringLiteral("terceiro-lista.png")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// One row goes through its whole life here, and the order matters: the refused attempts leave it
// in insert, the first good save gives it the code that the duplicate, edit and delete steps then
// use.
TEST_F(Terceiros, GravarChecksInOrderThenStoresEditsAndDeletes)
{
    TfrmTerceiroCadastro f;
    f.show();
    QApplication::processEvents();
    f.btnIncluir->click();
    // The typed wrapper sits over the screen's own dataset: the arrow reaches the dataset (state,
    // Locate, pending changes), the dot its named fields and parameters.
    const empresasTerceiroTeste::cdsTerceiro ds(f.cdsTerceiro);
    ASSERT_EQ(ds->State(), DataSetState::Insert);
    EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsManutencao);
    // 0 stands in for the code until the row is saved. After the save the same field must hold the
    // real one, which is read below and has to be above 1, the demo third party's.
    EXPECT_EQ(ds.TERCODIGO()->AsInteger(), 0);
    EXPECT_EQ(ds.NUCCODIGO()->AsInteger(), Sessao.NucCodigo);
    EXPECT_EQ(ds.TERATIVO()->AsInteger(), 1);

    // Each check in turn: its message, the focus on its field, nothing sent.
    struct Passo {
        std::function<void()> corrige; // what the user fills before the next try
        const char* mensagem;
        QWidget* foco;
    };
    // Each entry corrects what the one before was refused for, so the expected message moves on to
    // the next check and the array order is the order of the checks. Two spaces still count as a
    // blank name. In 52998224724 the last check digit is wrong: the weighted sum gives 5, as in
    // the number accepted later.
    const Passo passos[] = {
        {[] {}, "Não é possivel gravar sem Razão Social!", f.edtRazaoSocial},
        {[&] { Digita(f.edtRazaoSocial, QStringLiteral("  ")); }, "Não é possivel gravar sem Razão Social!",
            f.edtRazaoSocial},
        {[&] { Digita(f.edtRazaoSocial, QStringLiteral("Medicina Parceira Norte")); },
            "Não é possivel gravar sem Tipo de Faturamento!", f.rgTipoFaturamento},
        {[&] { f.rgTipoFaturamento->Button(0)->click(); }, "Não foi possível gravar. CPF/CNPJ Inválido!", f.edtCNPJ},
        {[&] { Digita(f.edtCNPJ, QStringLiteral("52998224724")); }, "Não foi possível gravar. CPF/CNPJ Inválido!",
            f.edtCNPJ},
        {[&] { Digita(f.edtCNPJ, QStringLiteral("99887766000105")); }, // the demo third party's
            "CPF/CNPJ já cadastrado. Não é possível incluir o registro!", f.edtCNPJ},
    };
    for (const Passo& p : passos) {
        p.corrige();
        // Cleared after the correction, so that only boxes raised by Gravar are counted.
        caixas.clear();
        f.btnGravar->click();
        // A fatal check, since the lines below read the last box and need one to exist.
        ASSERT_EQ(caixas.count(), 1) << p.mensagem;
        EXPECT_EQ(caixas.last().text, QString::fromUtf8(p.mensagem));
        EXPECT_EQ(caixas.last().caption, "Informação");
        QWidget* foco = f.focusWidget();
        // A radio group may pass the focus to one of its buttons, so a focused child of the
        // expected control counts too.
        EXPECT_TRUE(foco == p.foco || p.foco->isAncestorOf(foco)) << p.mensagem;
        // Still in insert means the refusal came before the row was posted, and what the user
        // typed is kept for the next try.
        EXPECT_EQ(ds->State(), DataSetState::Insert) << p.mensagem;
    }
    EXPECT_TRUE(app->db().query("SELECT 1 FROM TERCEIRO WHERE TERNOME = 'Medicina Parceira Norte'").isEmpty());

    // An 11-digit CPF with the right check digits passes.
    Digita(f.edtCNPJ, QStringLiteral("52998224725"));
    Digita(f.edtAbreviacao, QStringLiteral("MPN"));
    f.rgTipoASO->Button(1)->click();
    caixas.clear();
    f.btnGravar->click();
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    // No pending change left in the client means the server took the row; a refused one would stay
    // counted here.
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsCadastro);
    const int codigo = ds.TERCODIGO()->AsInteger();
    ASSERT_GT(codigo, 1);
    auto gravado = linha(codigo,
        QStringLiteral("NUCCODIGO, TERNOME, TERCNPJ, TERTIPOFATURAMENTO, TERASO, TERATIVO, "
                       "TERABREVIACAO, ASSINA"));
    ASSERT_EQ(gravado.size(), 1);
    EXPECT_EQ(gravado[0][0].toInt(), 1);
    EXPECT_EQ(gravado[0][1].toString(), "Medicina Parceira Norte");
    EXPECT_EQ(gravado[0][2].toString(), "52998224725");
    EXPECT_EQ(gravado[0][3].toInt(), 0);
    EXPECT_EQ(gravado[0][4].toInt(), 1);
    EXPECT_EQ(gravado[0][5].toInt(), 1);
    EXPECT_EQ(gravado[0][6].toString(), "MPN");
    // The test never fills ASSINA; it is stamped on the way to the server, so only its presence is
    // checked.
    EXPECT_FALSE(gravado[0][7].toString().isEmpty());

    // A second one with the same CPF is refused; the first one keeps its own.
    preenche(f, QStringLiteral("Outra Parceira"), QStringLiteral("529.982.247-25"));
    // The first row was stored as 52998224725 and this one is typed as 529.982.247-25: the
    // duplicate check has to compare digits, not the text as typed.
    caixas.clear();
    f.btnGravar->click();
    EXPECT_EQ(textos(), QStringList{"CPF/CNPJ já cadastrado. Não é possível incluir o registro!"});
    // The refused row is still being inserted, so it is dropped before moving to the saved one;
    // otherwise it would stay in the way of the edit.
    f.btnCancelar->click();
    EXPECT_EQ(ds->ChangeCount(), 0);
    ASSERT_TRUE(ds->Locate("TERCODIGO", codigo));
    f.btnAlterar->click();
    ASSERT_EQ(ds->State(), DataSetState::Edit);
    Digita(f.edtRazaoSocial, QStringLiteral("Medicina Parceira Norte Ltda"));
    f.chkAtivo->setChecked(false);
    caixas.clear();
    // The row keeps its CPF, which is already stored under its own code. Saving without a message
    // shows that the duplicate check leaves out the row being edited.
    f.btnGravar->click();
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    gravado = linha(codigo, QStringLiteral("TERNOME, TERATIVO"));
    ASSERT_EQ(gravado.size(), 1);
    EXPECT_EQ(gravado[0][0].toString(), "Medicina Parceira Norte Ltda");
    EXPECT_EQ(gravado[0][1].toInt(), 0);

    // Deleting asks first; No keeps it, Yes removes it on the server.
    ASSERT_TRUE(ds->Locate("TERCODIGO", codigo));
    caixas.clear();
    // The answer must be in place before the click, because the question is raised and answered
    // inside it.
    caixas.answer(qv::No);
    f.btnExcluir->click();
    EXPECT_EQ(textos(), QStringList{"Deseja excluir o registro ?"});
    EXPECT_EQ(linha(codigo, QStringLiteral("TERCODIGO")).size(), 1);
    caixas.answer(qv::Yes);
    f.btnExcluir->click();
    EXPECT_TRUE(linha(codigo, QStringLiteral("TERCODIGO")).isEmpty());
    EXPECT_FALSE(ds->Locate("TERCODIGO", codigo));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// A check that cannot be made is not the same as a duplicate found: the user is told of the error
// and the row is saved all the same.
TEST_F(Terceiros, FailingDuplicateCheckIsReportedAndTheSaveStillRuns)
{
    TfrmTerceiroCadastro f;
    f.show();
    QApplication::processEvents();
    preenche(f, QStringLiteral("Parceira Sem Conferência"), QStringLiteral("11144477735"));
    // The server refuses the check for a núcleo the customer does not have.
    const int nucleo = Sessao.NucCodigo;
    // Changed only after the row was started, so the row already carries the real núcleo and just
    // the duplicate check goes out with 999. That is why the check fails while the save is
    // accepted.
    Sessao.NucCodigo = 999;
    caixas.clear();
    f.btnGravar->click();
    // Sessao is shared by the whole program, so it is put back before the first fatal check, which
    // would leave the test and keep 999 for the tests that follow.
    Sessao.NucCodigo = nucleo;
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, "Atenção");
    EXPECT_TRUE(caixas.last().text.contains(" erro gerado, com mensagem ")) << caixas.last().text.toStdString();
    EXPECT_TRUE(caixas.last().text.contains("999")) << caixas.last().text.toStdString(); // the server's reason
    EXPECT_EQ(f.cdsTerceiro->ChangeCount(), 0);
    EXPECT_EQ(app->db().query("SELECT NUCCODIGO FROM TERCEIRO WHERE TERCNPJ = '11144477735'").size(), 1);
}

TEST_F(Terceiros, ServerAnswersDuplicatesAndRefusesThemWithoutTheScreen)
{
    TsmPrincipalClient proxy(modulo->sqlDataSnap.DBXConnection());
    struct Caso {
        int terceiro, nucleo;
        const char* documento;
        bool existe;
    };
    // The first number is the third party to leave out of the search, 0 for a new one. The same
    // CNPJ is therefore a duplicate for 0 and not for 1, which owns it.
    const Caso casos[] = {
        {0, 1, "99887766000105", true}, // the demo third party's CNPJ
        {0, 1, "99.887.766/0001-05", true}, // typed with its punctuation
        {1, 1, "99887766000105", false}, // its own number
        {0, 1, "11444777000161", false},
        {0, 1, "", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(proxy.ExisteTerceiroCadastrado(c.terceiro, c.nucleo, QString::fromUtf8(c.documento)), c.existe)
            << c.documento;
    // An unknown núcleo raises an error instead of answering false, so a caller can tell "no
    // duplicate" from "not checked".
    EXPECT_THROW(proxy.ExisteTerceiroCadastrado(0, 999, QStringLiteral("99887766000105")), std::exception);

    // A client that skips the screen's check meets the same refusal on apply.
    const empresasTerceiroTeste::cdsTerceiro ds(dmArqAdmCadEmpresa->cdsTerceiro);
    // The parameters are set while the dataset is closed, so they take effect when it is opened
    // again.
    ds->Close();
    ds.Params().NUCCODIGO().SetValue(1);
    ds.Params().TIPOPARAMETRO().SetValue(1);
    ds.Params().TERCODIGO().SetValue(1);
    ds.Params().TERATIVO().SetValue(0);
    ds->Open();
    ds->Insert();
    ds.TERCODIGO()->SetAsInteger(0);
    ds.NUCCODIGO()->SetAsInteger(1);
    ds.TERNOME()->SetAsString("Cópia da Parceira");
    ds.TERTIPOFATURAMENTO()->SetAsInteger(1);
    ds.TERCNPJ()->SetAsString("99887766000105");
    // Post only keeps the row in the client's memory; the server sees it at ApplyUpdates, and that
    // is where the refusal must come from.
    ds->Post();
    caixas.clear();
    ds->ApplyUpdates(0);
    EXPECT_GT(ds->ChangeCount(), 0);
    EXPECT_TRUE(textos().join('|').contains("CPF/CNPJ já cadastrado. Não é possível incluir o registro!"))
        << textos().join('|').toStdString();
    EXPECT_EQ(app->db().query("SELECT 1 FROM TERCEIRO WHERE TERCNPJ = '99887766000105'").size(), 1);
    // The refused row is still pending in the data module's dataset, so it is discarded before the
    // test ends.
    ds->CancelUpdates();
}

TEST_F(Terceiros, ClientButtonFiltersTheSearchAndCopiesTheCompanyData)
{
    TfrmTerceiroCadastro f;
    f.show();
    QApplication::processEvents();
    preenche(f, QStringLiteral("Parceira Cliente"), QStringLiteral("11144477735"));
    const empresasTerceiroTeste::cdsTerceiro ds(f.cdsTerceiro);
    // This is the query module's shared dataset, the same one the search dialog lists. A filter
    // left on it would hide companies from whoever uses it next, hence the checks that it is gone
    // after each search.
    const auto empresas = consultaTerceiroTeste::cdsEmpresa::De(dmArqConsulta);

    // A cancelled search leaves the third party as it was and the companies unfiltered.
    QList<int> oferecidas;
    // Arranged before the click, because the click does not return until the dialog closes; the
    // function must therefore end by closing it. The companies are read in here, while the filter
    // is still on.
    QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [&](QWidget* w) {
        auto* d = Como<TfrmEmpresaPesquisa>(w);
        d->edtPesquisa->setText(QString());
        d->btnPesquisar->click();
        for (empresas->First(); !empresas->Eof(); empresas->Next())
            oferecidas << empresas.EMPCODIGO()->AsInteger();
        d->btnCancelar->click();
    });
    f.btnCliente->click();
    EXPECT_FALSE(oferecidas.isEmpty());
    EXPECT_FALSE(oferecidas.contains(4)); // a counter company
    EXPECT_FALSE(oferecidas.contains(5)); // a third party's company
    EXPECT_TRUE(oferecidas.contains(3));
    EXPECT_FALSE(empresas->Filtered());
    EXPECT_TRUE(empresas->Filter().isEmpty());
    EXPECT_TRUE(ds.EMPCODIGO()->IsNull());
    EXPECT_EQ(ds.TERNOME()->AsString(), "Parceira Cliente");

    // Picked, without copying: only the link.
    auto escolhe = [&](const char* nome) {
        // OK takes the current row of the search, so the name given has to bring the wanted
        // company to the top.
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [nome](QWidget* w) {
            auto* d = Como<TfrmEmpresaPesquisa>(w);
            d->cbxPesquisa->setCurrentIndex(TfrmEmpresaPesquisa::RazaoSocial);
            d->edtPesquisa->setText(QString::fromUtf8(nome));
            d->btnPesquisar->click();
            d->btnOK->click();
        });
        f.btnCliente->click();
    };
    caixas.clear();
    caixas.answer(qv::No);
    escolhe("Horizonte");
    EXPECT_EQ(textos(), QStringList{"Deseja copiar os \"Dados Cadastrais\" relacionados ao cliente para o Terceiro ?"});
    // Answering No turns down only the copy: the link and the company's name shown with it are
    // set, while the name typed for the third party stays.
    EXPECT_EQ(ds.EMPCODIGO()->AsInteger(), 3);
    EXPECT_EQ(ds.EMPRAZAOSOCIAL()->AsString(), "Construtora Horizonte Ltda");
    EXPECT_EQ(ds.TERNOME()->AsString(), "Parceira Cliente");
    EXPECT_FALSE(empresas->Filtered());

    // Picked and copied.
    caixas.answer(qv::Yes);
    escolhe("Metalúrgica Exemplo");
    EXPECT_EQ(ds.EMPCODIGO()->AsInteger(), 1);
    // Copying writes over what was typed, the name and the CPF included, and the link moves from
    // company 3 to company 1.
    const QList<std::pair<const char*, const char*>> copiados = {
        {"TERNOME", "Metalúrgica Exemplo Ltda"},
        {"TERCNPJ", "11444777000161"},
        {"TERTIPOENDERECO", "Rua"},
        {"TERENDERECO", "Direita"},
        {"TERENDERECONUM", "250"},
        {"TERBAIRRO", "Centro"},
        {"TERCIDADE", "São Paulo"},
        {"TERCEP", "01002000"},
    };
    for (const auto& [campo, valor] : copiados)
        EXPECT_EQ(ds->FieldByName(QLatin1String(campo))->AsString(), QString::fromUtf8(valor)) << campo;
    caixas.clear();
    f.btnGravar->click();
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    // Searched by the copied CNPJ, not by the 11144477735 typed at first, so a row found here
    // proves the copy was stored. The number passes the duplicate check although company 1 has it,
    // as only third parties are compared.
    const auto gravado = app->db().query("SELECT EMPCODIGO, TERNOME FROM TERCEIRO WHERE TERCNPJ = '11444777000161'");
    ASSERT_EQ(gravado.size(), 1);
    EXPECT_EQ(gravado[0][0].toInt(), 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The physician and the logo are set on one new row, saved together and read back from the server.
TEST_F(Terceiros, PhysicianWithoutCrmNeedsConsentAndTheLogoIsJpegOnly)
{
    TfrmTerceiroCadastro f;
    f.show();
    QApplication::processEvents();
    preenche(f, QStringLiteral("Parceira com Médico"), QStringLiteral("11144477735"));
    const empresasTerceiroTeste::cdsTerceiro ds(f.cdsTerceiro);
    auto escolhe = [&](const char* nome) {
        QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [nome](QWidget* w) {
            auto* d = Como<TfrmPrestadorPesquisa>(w);
            d->edtPesquisa->setText(QString::fromUtf8(nome));
            d->btnPesquisar->click();
            d->btnOK->click();
        });
        f.btnMedico->click();
    };
    // An MTE registration: the question decides.
    caixas.clear();
    caixas.answer(qv::No);
    escolhe("Carlos Eduardo");
    EXPECT_EQ(textos(),
        QStringList{"Prestador selecionado não tem CRM configurado. Isso vai impedir que seja gerado o "
                    "eSocial dessa empresa.\r\nDeseja continuar?"});
    // Saying No must leave the field null, not just the name on the screen empty.
    EXPECT_TRUE(ds.PROCODIGOMEDCOORDENADOR()->IsNull());
    caixas.clear();
    escolhe("Ana Paula");
    EXPECT_TRUE(caixas.shown().isEmpty());
    EXPECT_EQ(ds.PROCODIGOMEDCOORDENADOR()->AsInteger(), 2);
    EXPECT_EQ(f.edtMedico->text(), "Ana Paula Ribeiro");

    // The logo: a PNG is refused, a JPEG loaded and shown, "Limpar" empties it.
    QTemporaryDir pasta;
    const QString png = pasta.filePath(QStringLiteral("logo.png"));
    const QString jpg = pasta.filePath(QStringLiteral("logo.jpg"));
    // Each file is closed at the end of its turn of the loop, so its bytes are on disk before the
    // screen opens it.
    for (const auto& [nome, formato] : {std::pair{png, "PNG"}, std::pair{jpg, "JPEG"}}) {
        QFile arq(nome);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write(imagem(formato));
    }
    TfrmTerceiroCadastro::EscolheLogo() = [png](QWidget*) { return png; };
    caixas.clear();
    f.btnPesquisarLogo->click();
    EXPECT_EQ(textos(), QStringList{"As imagens deverão obrigatoriamente estar na extensão JPEG."});
    // Both the field and the picture are checked, as either one could change without the other.
    EXPECT_TRUE(ds.TERLOGO()->IsNull());
    EXPECT_FALSE(f.imgLogo->HasPicture());
    EXPECT_EQ(f.btnPesquisarLogo->toolTip(), "As imagens deverão obrigatoriamente estar na extenção JPEG");
    TfrmTerceiroCadastro::EscolheLogo() = [jpg](QWidget*) { return jpg; };
    f.btnPesquisarLogo->click();
    EXPECT_TRUE(f.imgLogo->HasPicture());
    qv::ui::SaveScreenshot(&f, ArquivoSaida(QStringLiteral("terceiro-manutencao.png")));
    caixas.clear();
    f.btnGravar->click();
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    const int codigo = ds.TERCODIGO()->AsInteger();
    auto gravado = linha(codigo, QStringLiteral("PROCODIGOMEDCOORDENADOR, LENGTH(TERLOGO)"));
    ASSERT_EQ(gravado.size(), 1);
    EXPECT_EQ(gravado[0][0].toInt(), 2);
    // The stored length equals that of the same picture encoded again, so the JPEG goes to the
    // server with no size change from another encoding.
    EXPECT_EQ(gravado[0][1].toLongLong(), imagem("JPEG").size());

    // Read back: the list shows the physician's name and "Editar" the logo.
    pesquisa(f, TfrmTerceiroCadastro::Codigo, QString::number(codigo));
    ASSERT_EQ(codigos(ds), QList<int>{codigo});
    EXPECT_EQ(ds.PRONOME()->AsString(), "Ana Paula Ribeiro");
    f.btnAlterar->click();
    EXPECT_TRUE(f.imgLogo->HasPicture());
    f.btnLimparLogo->click();
    EXPECT_FALSE(f.imgLogo->HasPicture());
    f.btnGravar->click();
    gravado = linha(codigo, QStringLiteral("TERLOGO"));
    ASSERT_EQ(gravado.size(), 1);
    // Clearing must store a null, not a blob of no bytes.
    EXPECT_TRUE(gravado[0][0].isNull());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}
