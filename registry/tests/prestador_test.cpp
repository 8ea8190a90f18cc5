// The provider registry, its child dialogs, integrations, and the provider's
// location, pictures and certificate, through the real screens against the
// stand-in server (and the geocoding stand-in).
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "registry/tests/fixture.h"

#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/util/texto.h"
#include "platform/cert/certificados.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cnpj/cliente.h"
#include "registry/prestador/abasfilhos.h"
#include "registry/prestador/consultacnpj.h"
#include "registry/prestador/filhos.h"
#include "registry/prestador/imagem.h"
#include "registry/prestador/integracao.h"
#include "registry/prestador/localizacao.h"
#include "registry/prestador/prestadorcadastro.h"
#include "server/geocoding-standin/geocoding_standin.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace registrytest;
using qv::data::TClientDataSet;
namespace principalPrestadorTeste = catalogo::ArqMain;
namespace consultaPrestadorTeste = catalogo::ArqConsulta;
namespace cadastroPrestadorTeste = catalogo::ArqCadastroGeral;

namespace {

// Common ground of the provider tests. The register's two outside questions, the CNPJ lookup and
// the choice of a file, go through replaceable functions, so a test installs an answer and then
// drives the real form.
class Prestadores : public ServidorDemo {
protected:
    // The installed functions outlive the test that set them. They are emptied here because a
    // later test would otherwise get this one's answers, and the lookup by contract name is
    // reached only when no function is installed.
    void TearDown() override
    {
        qv::registry::DefineConsultaCNPJ({});
        qv::registry::DefineEscolhaArquivo({});
        ServidorDemo::TearDown();
    }
    // Gives a child set of the registry's data module by its name, for reading what the dialogs
    // stored in it.
    TClientDataSet* cadastro(const char* n) { return dmArqCadastroGeral->DataSet(QString::fromLatin1(n)); }
    // The register shown with the provider of that code found by its code and in edit.
    static void editaPrestador(TfrmProfissionalCadastro& f, const QString& codigo)
    {
        f.show();
        QApplication::processEvents();
        // The kind of search is chosen before the text is given, since item 0 makes the search
        // read that text as a provider code. The two handlers that follow first find the row and
        // then put it in edit.
        f.cbxTipoPesquisa->SetItemIndex(0);
        f.edtPesquisa->setText(codigo);
        f.btnPesquisarClick(nullptr);
        f.btnAlterarClick(nullptr);
    }
    // "Novo" with the CNPJ lookup answering for a company.
    void novo(TfrmProfissionalCadastro& f, const QString& cnpj, const QString& endereco)
    {
        // Captures both texts by value, because the function stays installed after this method has
        // returned.
        qv::registry::DefineConsultaCNPJ([cnpj, endereco](TDadosCNPJ& d) {
            d.CNPJ = cnpj;
            d.RazaoSocial = QStringLiteral("Clínica Nova Vida Ltda");
            d.Fantasia = QStringLiteral("Nova Vida");
            d.Telefone = QStringLiteral("(11) 3222-1111");
            d.Endereco = endereco;
            d.Numero = QStringLiteral("77");
            d.Bairro = QStringLiteral("Centro");
            d.Cidade = QStringLiteral("São Paulo");
            d.UF = QStringLiteral("SP");
            d.CEP = QStringLiteral("01042000");
            // True tells the register that the lookup was answered; a cancelled one returns false.
            return true;
        });
        // Asks the lookup first and goes into insert only when the CNPJ is not registered yet.
        // With a known CNPJ the form asks whether to list its providers, so a caller has to check
        // the state before it writes fields.
        f.btnIncluirClick(nullptr);
    }
};

} // namespace

// Follows one provider from the lookup through validation and saving to a record in each child
// list, then reopens the sets and compares them. The order matters: child records need the stored
// provider's code, and the child tabs open only while the main tab is valid.
TEST_F(Prestadores, NewProviderFromTheCnpjLookupIsStoredWithItsNucleoAndChildRecords)
{
    TfrmProfissionalCadastro f;
    f.show();
    QApplication::processEvents();
    const cadastroPrestadorTeste::cdsProfissional ds(f.cdsProfissional());
    novo(f, QStringLiteral("11444777000161"), QStringLiteral("R Barão de Itapetininga"));
    ASSERT_EQ(ds->State(), qv::data::DataSetState::Insert);
    // The lookup's single address line is split: the leading "R" becomes the type "Rua" and the
    // rest the street name. The telephone is split likewise, "(11) 3222-1111" giving the area code
    // 11 and the bare number 32221111.
    EXPECT_EQ(ds.PROTIPOENDERECO()->AsString(), "Rua");
    EXPECT_EQ(ds.PROENDERECO()->AsString(), "Barão de Itapetininga");
    EXPECT_EQ(ds.PRODDD()->AsString(), "11");
    EXPECT_EQ(ds.PROTELEFONE()->AsString(), "32221111");
    EXPECT_EQ(ds.PROTIPOAGENDA()->AsInteger(), 2);

    // A child tab with the e-mail missing stays on the main tab with its message.
    EXPECT_FALSE(f.pcProfissional->SelectPageByUser(f.tsRegistros));
    // The lookup brings no e-mail, so the new row fails this check until one is typed.
    EXPECT_EQ(caixas.last().text, "Email inválido");
    Digita(f.edtProEmail, QStringLiteral("contato@novavida.com.br"));
    // "CPF/CNPJ" takes a valid CNPJ or a valid CPF, masked or not.
    const struct {
        // Two of the refused numbers differ from a valid one in the last check digit alone:
        // 52998224725 passes and 52998224726 does not, and the CNPJ ending in 61 passes where 60
        // does not.
        const char* documento;
        bool valido;
    } documentos[] = {
        {"12345678901", false},
        {"52998224725", true},
        {"529.982.247-25", true},
        {"52998224726", false},
        {"11444777000160", false},
    };
    for (const auto& d : documentos) {
        SCOPED_TRACE(d.documento);
        // Emptied on each pass, so that the comparison below sees the boxes of this document
        // alone.
        caixas.clear();
        Digita(f.edtProCNPJ, QString::fromLatin1(d.documento));
        EXPECT_EQ(f.ValidaCadastro(false), d.valido);
        EXPECT_EQ(caixas.texts(), d.valido ? QStringList() : QStringList{"CPF/CNPJ Inválido"});
    }
    // The last document of the table is an invalid one, so the valid CNPJ has to be typed again
    // before saving.
    Digita(f.edtProCNPJ, QStringLiteral("11444777000161"));

    // The user has one núcleo: saving links it.
    f.btnGravar->click();
    // No change left pending in the client set means that the save went through; the boxes and
    // errors are printed if it did not.
    EXPECT_EQ(ds->ChangeCount(), 0) << textos().join('|').toStdString() << erros.join('|').toStdString();
    // Kept because the provider is looked up by this code after the refresh and is fetched by it
    // again at the end.
    const int codigo = ds.PROCODIGO()->AsInteger();
    ASSERT_GT(codigo, 4);
    // Reads the rows from the server again, after which the cursor has to be put back on the new
    // provider by its code.
    ds->Refresh();
    ASSERT_TRUE(ds->Locate("PROCODIGO", codigo));
    EXPECT_EQ(cadastro("cdsProNucleo")->RecordCount(), 1);

    // Child records on the stored provider.
    f.btnAlterarClick(nullptr);
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsRegistros));
    // Back to the main tab is allowed whatever it holds; leaving it again checks it.
    const QString email = ds.PROEMAIL()->AsString();
    // Empties a required field on purpose, to show that the check belongs to leaving the main tab
    // and not to returning to it. The saved address is typed back further down, or the child tabs
    // would stay closed.
    Digita(f.edtProEmail, QString());
    caixas.clear();
    EXPECT_TRUE(f.pcProfissional->SelectPageByUser(f.tsDadosProfissional));
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    EXPECT_FALSE(f.pcProfissional->SelectPageByUser(f.tsRegistros));
    EXPECT_EQ(caixas.last().text, "Email inválido");
    EXPECT_EQ(f.pcProfissional->ActivePage(), f.tsDadosProfissional);
    Digita(f.edtProEmail, email);
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsRegistros));
    // The child dialogs below follow one pattern: the handler is armed first, the "novo" button
    // then opens the dialog, and the click returns when the dialog has closed. Where a first save
    // is meant to fail, the dialog stays open with its message and the same handler completes the
    // row and saves again.
    QuandoModal(QStringLiteral("frmProfissionalRegCadastro"), [this](QWidget* w) {
        auto* d = Como<TfrmProfissionalRegCadastro>(w);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Digite um Código!");
        // Linha gives the row the dialog is editing. Writing its fields directly stands in for
        // picking the registration type in a search.
        const cadastroPrestadorTeste::cdsProRegistro r(d->Linha());
        r.TPPCODIGO()->SetAsInteger(1);
        r.TPPDESCRICAO()->SetAsString("Médico do Trabalho");
        r.PRRORGAO()->SetAsString("CRM");
        r.PRRNUMERO()->SetAsString("445566");
        d->btnGravar->click();
    });
    f.btnRegistro.novo->click();
    QuandoModal(QStringLiteral("frmProfissionalServicoCadastro"), [](QWidget* w) {
        auto* d = Como<TfrmProfissionalServicoCadastro>(w);
        // Selects the second item of the group, as the index counts from 0, and then runs the
        // change handler so that the dialog follows the new type before the other fields are
        // typed.
        d->rgSerTipo->SetItemIndex(1);
        d->rgSerTipoChange();
        Digita(d->edtSerServico, QStringLiteral("Consulta ocupacional"));
        // Typed with a decimal comma; the stored value is compared further down as 150.75.
        Digita(d->edtSerValor, QStringLiteral("150,75"));
        d->btnGravar->click();
    });
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsServicos)); // each list is built when first shown
    f.btnServico.novo->click();
    QuandoModal(QStringLiteral("frmProfAdicionalManut"), [this](QWidget* w) {
        auto* d = Como<TfrmProfAdicionalManut>(w);
        Digita(d->edtFatDescricao, QStringLiteral("Deslocamento"));
        Digita(d->edtFatQuantidade, QStringLiteral("3"));
        // A tenth has no exact binary form, so this amount would show a detour through floating
        // point. It is read back below as the decimal text "0.10".
        Digita(d->edtFatValor, QStringLiteral("0,10"));
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Data inválida!");
        // The date goes straight into the row being edited, after the first save was refused for
        // want of one.
        cadastroPrestadorTeste::cdsProFatAdicionalNuc(d->Linha())
            .FATDATA()
            ->SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime()));
        d->btnGravar->click();
    });
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsAdicionais)); // each list is built when first shown
    f.btnAdicional.novo->click();
    QuandoModal(QStringLiteral("frmProfissionalPostoAtendimentoManut"), [this](QWidget* w) {
        auto* d = Como<TfrmProfissionalPostoAtendimentoManut>(w);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Informe um Nome válido para o Posto de Atendimento!");
        EXPECT_TRUE(d->isVisible());
        Digita(d->edtPatNome, QStringLiteral("Unidade Sé"));
        d->btnGravar->click();
    });
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsPostoAtendimento)); // each list is built when first shown
    f.btnPosto.novo->click();
    QuandoModal(QStringLiteral("frmProfissionalCredenciadoManut"), [this](QWidget* w) {
        auto* d = Como<TfrmProfissionalCredenciadoManut>(w);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Nenhum Profissional selecionado para Credenciamento. Verifique!");
        // The accredited professional is given by code, in place of a search. The name belonging
        // to code 2 is not written here; it is expected in the set when the provider is read back.
        cadastroPrestadorTeste::cdsProCredenciadosNuc(d->Linha()).PROCREDCODIGO()->SetAsInteger(2);
        cadastroPrestadorTeste::cdsProCredenciadosNuc(d->Linha()).CREDCOORDERNADOR()->SetAsInteger(1);
        d->btnGravar->click();
    });
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsCredenciados)); // each list is built when first shown
    f.btnCredenciado.novo->click();
    ASSERT_TRUE(f.pcProfissional->SelectPageByUser(f.tsDisponibilidade));
    QuandoModal(QStringLiteral("frmProfissionalDisponibilidadeManut"), [this](QWidget* w) {
        auto* d = Como<TfrmProfissionalDisponibilidadeManut>(w);
        // A new availability row starts on weekday 2, which the read-back at the end shows as
        // "Segunda", so the count takes Sunday as 1.
        EXPECT_EQ(cadastroPrestadorTeste::cdsProDisponibilidade(d->Linha()).PADDIASEMANA()->AsInteger(), 2);
        Digita(d->edtHoraInicial, QStringLiteral("08:00"));
        Digita(d->edtHoraFinal, QStringLiteral("12:00"));
        // An interval of 0 minutes is refused even though the hours and the capacity are filled
        // in; with 20 the same row is saved.
        Digita(d->edtIntervalo, QStringLiteral("0"));
        Digita(d->edtCapacidade, QStringLiteral("4"));
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Intervalo inválido!");
        Digita(d->edtIntervalo, QStringLiteral("20"));
        d->btnGravar->click();
    });
    f.btnDisponibilidade.novo->click();
    // Checked once for the whole run of dialogs, since an error reported by one of them need not
    // have stopped the test.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();

    // What the server holds now.
    ds->Close();
    // The set is closed and opened again with the provider's code as parameter, so the comparisons
    // below are made on fetched rows and not on what the form left in memory.
    ds.Params().TIPOPARAMETRO().SetValue(1);
    ds.Params().PROCODIGO().SetValue(codigo);
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(cadastroPrestadorTeste::cdsProRegistro(cadastro("cdsProRegistro")).PRRNUMERO()->AsString(), "445566");
    const auto ser = cadastroPrestadorTeste::cdsProServico::De(dmArqCadastroGeral);
    ASSERT_EQ(ser->RecordCount(), 1);
    // Compared as decimal text, which checks the digits and the two places exactly, as a
    // comparison of floating-point values would not.
    EXPECT_EQ(ser.SERVALOR()->AsDecimal().toString(), "150.75");
    // The dialog was given no code for the service; the provider's first one is expected to be
    // number 1.
    EXPECT_EQ(ser.SERCODIGO()->AsInteger(), 1);
    const auto adic = cadastroPrestadorTeste::cdsProFatAdicionalNuc::De(dmArqCadastroGeral);
    ASSERT_EQ(adic->RecordCount(), 1);
    EXPECT_EQ(adic.FATVALOR()->AsDecimal().toString(), "0.10");
    EXPECT_EQ(
        cadastroPrestadorTeste::cdsProPostoAtendimentoNuc(cadastro("cdsProPostoAtendimentoNuc")).PATNOME()->AsString(),
        "Unidade Sé");
    EXPECT_EQ(cadastroPrestadorTeste::cdsProCredenciadosNuc(cadastro("cdsProCredenciadosNuc")).PRONOME()->AsString(),
        "Ana Paula Ribeiro");
    const auto disp = cadastroPrestadorTeste::cdsProDisponibilidade::De(dmArqCadastroGeral);
    // This set is fetched anew by itself before its rows are counted.
    disp->Close();
    disp->Open();
    ASSERT_EQ(disp->RecordCount(), 1);
    EXPECT_EQ(disp.DescDiaSemana()->AsString(), "Segunda");
    EXPECT_EQ(disp.PADINTERVALO()->AsInteger(), 20);
}

// Without a lookup installed the provider register asks the company registry's by
// name: its answer is the typed CNPJ and the company in TCliente's JSON form, and
// the provider's data come from that form (a map read by other key names left
// every field but the CNPJ empty).
TEST_F(Prestadores, TheCnpjLookupByNameFillsTheProviderFromTheCompanysJson)
{
    namespace cadastro = qv::contratos::cadastro;
    // Captured by reference in the handler below, so that changing it later turns the same
    // registered lookup into a cancelled one.
    bool responde = true;
    qv::contratos::Registra<cadastro::ConsultaCNPJ>([&](cadastro::ConsultaCNPJ& c) {
        TCliente cli;
        cli.RazaoSocial = QStringLiteral("Clínica Nova Vida Ltda");
        cli.Fantasia = QStringLiteral("Nova Vida");
        cli.Telefone = QStringLiteral("(11) 3222-1111");
        cli.Endereco = QStringLiteral("R Barão de Itapetininga");
        cli.Numero = QStringLiteral("77");
        cli.Complemento = QStringLiteral("Sala 4");
        cli.Bairro = QStringLiteral("República");
        cli.Cidade = QStringLiteral("São Paulo");
        cli.UF = QStringLiteral("SP");
        // Given with its hyphen; the lookup's result further down has the eight digits alone,
        // 01041001.
        cli.SetCEP(QStringLiteral("01041-001"));
        // The number travels beside the JSON and not inside it, which is why it is checked
        // separately when the lookup is cancelled.
        c.CNPJ = QStringLiteral("11444777000161");
        // The text is written by TCliente itself, so the key names under test are the ones the
        // company form really produces and not a copy kept in the test.
        c.JSON = cli.ToJSon();
        return responde;
    });
    TDadosCNPJ d;
    ASSERT_TRUE(qv::registry::ConsultaCNPJ(d));
    EXPECT_EQ(d.CNPJ, "11444777000161");
    EXPECT_EQ(d.RazaoSocial, "Clínica Nova Vida Ltda");
    EXPECT_EQ(d.Fantasia, "Nova Vida");
    // The lookup passes the telephone and the address on unsplit; taking them apart is left to the
    // register, as the last part of the test shows for the street.
    EXPECT_EQ(d.Telefone, "(11) 3222-1111");
    EXPECT_EQ(d.Endereco, "R Barão de Itapetininga");
    EXPECT_EQ(d.Numero, "77");
    EXPECT_EQ(d.Complemento, "Sala 4");
    EXPECT_EQ(d.Bairro, "República");
    EXPECT_EQ(d.Cidade, "São Paulo");
    EXPECT_EQ(d.UF, "SP");
    EXPECT_EQ(d.CEP, "01041001");

    // Cancelled: what the lookup left still comes back, the answer is false.
    responde = false;
    TDadosCNPJ cancelado;
    EXPECT_FALSE(qv::registry::ConsultaCNPJ(cancelado));
    // A caller must go by the returned value: a filled CNPJ does not mean that the user accepted
    // the answer.
    EXPECT_EQ(cancelado.CNPJ, "11444777000161");

    // Through the register's "Novo" the form is filled from it.
    responde = true;
    TfrmProfissionalCadastro f;
    f.show();
    QApplication::processEvents();
    // No function has been installed through DefineConsultaCNPJ in this test, so the button
    // reaches the handler registered above.
    f.btnIncluirClick(nullptr);
    const cadastroPrestadorTeste::cdsProfissional ds(f.cdsProfissional());
    ASSERT_EQ(ds->State(), qv::data::DataSetState::Insert);
    EXPECT_EQ(ds.PRONOME()->AsString(), "Clínica Nova Vida Ltda");
    EXPECT_EQ(ds.PROENDERECO()->AsString(), "Barão de Itapetininga");
    EXPECT_EQ(ds.PROCEP()->AsString(), "01041001");
}

// With a single núcleo saving links it by itself; with two the user has to choose. The second one
// is therefore put into the database, and the user's set read again, before the form is created.
TEST_F(Prestadores, WithTwoNucleosSavingAsksForOneAndAPickedNucleoIsTakenOnce)
{
    // The user reaches a second núcleo.
    app->db().exec(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCFANTASIA, NUCATIVO) "
                                  "VALUES (2, 1, 'Núcleo Zona Sul', 'Zona Sul', 1)"));
    app->db().exec(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (1, 2, 0)"));
    const principalPrestadorTeste::cdsUsuNucleo nucleosUsuario(dmArqMain->cdsUsuNucleo);
    // Opened again so that the link just inserted is read; the count below makes sure that the
    // choice really exists.
    nucleosUsuario->Close();
    nucleosUsuario->Open();
    ASSERT_EQ(nucleosUsuario->RecordCount(), 2);

    TfrmProfissionalCadastro f;
    f.show();
    QApplication::processEvents();
    const cadastroPrestadorTeste::cdsProfissional ds(f.cdsProfissional());
    novo(f, QStringLiteral("11444777000161"), QStringLiteral("R Barão de Itapetininga"));
    Digita(f.edtProEmail, QStringLiteral("contato@novavida.com.br"));
    f.btnGravar->click();
    EXPECT_EQ(caixas.last().text, "Favor informe o Núcleo de Serviços do profissional!");
    EXPECT_EQ(f.pcProfissional->ActivePage(), f.tsNucleo);
    const auto nuc = cadastroPrestadorTeste::cdsProNucleo::De(dmArqCadastroGeral);
    // A set that was not opened counts as empty here; the activity test comes first so that
    // IsEmpty is asked of an open set only.
    EXPECT_TRUE(!nuc->Active() || nuc->IsEmpty()); // nothing linked on its own
    // The save complained about the missing núcleo, yet the provider already has its code, which
    // the links need and the final count uses.
    const int codigo = ds.PROCODIGO()->AsInteger();
    ASSERT_GT(codigo, 0); // stored on the way to the tab

    // The second núcleo picked in the search (a click on its row, then OK), then picked again.
    auto escolhe = [&](int nucleo) {
        // The wanted code is captured by value and the handler armed before the click on "novo",
        // which returns when the search has closed.
        QuandoModal(QStringLiteral("frmNucleoPesquisa"), [nucleosUsuario, nucleo](QWidget* w) {
            auto* p = Como<TfrmNucleoPesquisa>(w);
            // The row is sought by its code because the test does not rely on the order of the
            // list. If it is missing, -1 remains and the assertion below stops the handler before
            // it clicks.
            int linha = -1;
            for (int i = 0; i < p->grdDados->model()->rowCount(); ++i)
                if (p->grdDados->Valor(i, QStringLiteral("NUCCODIGO")).toInt() == nucleo)
                    linha = i;
            ASSERT_GE(linha, 0);
            // A real click on the middle of the first cell has to move the data set's cursor
            // through the grid, which the comparison after it confirms before OK takes the current
            // row.
            const QRect r = p->grdDados->visualRect(p->grdDados->model()->index(linha, 0));
            QTest::mouseClick(p->grdDados->viewport(), Qt::LeftButton, {}, r.center());
            EXPECT_EQ(nucleosUsuario.NUCCODIGO()->AsInteger(), nucleo);
            p->btnOK->click();
        });
        f.btnNucleo.novo->click();
    };
    escolhe(2);
    ASSERT_EQ(nuc->RecordCount(), 1);
    EXPECT_EQ(nuc.NUCRAZAOSOCIAL()->AsString(), "Núcleo Zona Sul");
    caixas.clear();
    // The same núcleo again: the message appears and the list stays at one row. The other núcleo
    // is then still accepted, so the refusal concerns the duplicate and not a second link as such.
    escolhe(2);
    EXPECT_EQ(caixas.texts(), QStringList{"Núcleo de Serviços já informado. Verifique!"});
    EXPECT_EQ(nuc->RecordCount(), 1);
    escolhe(1);
    EXPECT_EQ(nuc->RecordCount(), 2);
    // Counts in the server's table. The save button was not pressed after the picks, so the two
    // rows show that each accepted pick is stored at once.
    EXPECT_EQ(
        app->db().scalar(QStringLiteral("SELECT COUNT(*) FROM PRONUCLEO WHERE PROCODIGO = ?"), {codigo}).toInt(), 2);
}

// Two checks on the same form: a CNPJ that is already registered leads to a question instead of a
// new row, and an e-mail field holding several addresses is checked address by address.
TEST_F(Prestadores, EmailListAndDuplicateCnpj)
{
    TfrmProfissionalCadastro f;
    f.show();
    QApplication::processEvents();
    // A CNPJ registered already: the question names the count, Yes lists them.
    caixas.answer(qv::Yes);
    novo(f, QStringLiteral("27419358000100"), QStringLiteral("Avenida Paulista"));
    ASSERT_FALSE(caixas.shown().isEmpty());
    EXPECT_EQ(caixas.last().text, "Existe 1 prestador(s) cadastrado com esse CNPJ, deseja visualizar?");
    // Saying Yes lists the providers found, so "Novo" has not left an empty row in insert.
    EXPECT_NE(f.cdsProfissional()->State(), qv::data::DataSetState::Insert);
    // With a second provider of that CNPJ the question counts both.
    const QVariant outro = app->db().scalar(QStringLiteral("SELECT MAX(PROCODIGO) + 1 FROM PROFISSIONAL"));
    // Copies the customer and the CNPJ from the provider that has the number. One row matches at
    // this point, so the statement adds exactly one, under the next free code.
    app->db().exec(QStringLiteral("INSERT INTO PROFISSIONAL (PROCODIGO, CLICODIGO, PRONOME, PROCNPJ, PROATIVO) "
                                  "SELECT ?, CLICODIGO, 'Filial', PROCNPJ, 1 FROM PROFISSIONAL WHERE PROCNPJ = ?"),
        {outro, QStringLiteral("27419358000100")});
    app->db().exec(QStringLiteral("INSERT INTO PRONUCLEO (PROCODIGO, NUCCODIGO) VALUES (?, 1)"), {outro});
    novo(f, QStringLiteral("27419358000100"), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(caixas.last().text, "Existe 2 prestador(s) cadastrado com esse CNPJ, deseja visualizar?");
    // The answer lists both providers, in agreement with the count named in the question.
    EXPECT_EQ(f.cdsProfissional()->RecordCount(), 2);
    f.btnAlterarClick(nullptr);
    caixas.clear();
    // The list is split at the comma and the parts are not trimmed, so the second address keeps
    // its leading blank and is refused. The message quotes it with that blank, and the single box
    // shows that the first address passed.
    Digita(f.edtProEmail, QStringLiteral("a@b.com.br, c@d.com.br"));
    f.edtProEmailExit();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Email \" c@d.com.br\" inválido.");
    caixas.clear();
    // The same two addresses without the blank are accepted in silence.
    Digita(f.edtProEmail, QStringLiteral("a@b.com.br,c@d.com.br"));
    f.edtProEmailExit();
    EXPECT_EQ(caixas.count(), 0);
}

// Uses provider 901 because three of its child lists are empty while it has at least one service.
// Both conditions are checked before use, since the expectations would prove nothing without them.
TEST_F(Prestadores, ChildListsTellWhenNothingIsThereAndDeleteOnlyAfterTheQuestion)
{
    TfrmProfissionalCadastro f;
    editaPrestador(f, QStringLiteral("901"));
    ASSERT_EQ(cadastroPrestadorTeste::cdsProfissional(f.cdsProfissional()).PROCODIGO()->AsInteger(), 901);

    // "Editar" on an empty list: its message, no dialog.
    struct Vazia {
        const char* conjunto;
        // A pointer to the handler, called on the form's own child tabs, so that one loop serves
        // lists whose "Editar" methods differ in name.
        void (TAbasFilhosPrestador::*editar)();
        const char* mensagem;
    };
    // The messages are compared to the letter: the one for additional charges has a blank before
    // the exclamation mark, the other two have none.
    const Vazia vazias[] = {
        {"cdsProRegistro", &TAbasFilhosPrestador::btnEditarRegistroClick, "Não existem registros para editar!"},
        {"cdsProFatAdicionalNuc", &TAbasFilhosPrestador::btnEditarAdicionalClick,
            "Não existem registros para editar !"},
        {"cdsProPostoAtendimentoNuc", &TAbasFilhosPrestador::btnEditarPostoClick, "Não existem registros para editar!"},
    };
    for (const Vazia& v : vazias) {
        // Stops the test if the demo data gave this list a row, for "Editar" would then open a
        // dialog that no handler is waiting for.
        ASSERT_TRUE(cadastro(v.conjunto)->IsEmpty()) << v.conjunto;
        caixas.clear();
        (f.abasFilhos->*v.editar)();
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(v.mensagem)}) << v.conjunto;
        // The refused edit must not leave the empty set in edit state either.
        EXPECT_NE(cadastro(v.conjunto)->State(), qv::data::DataSetState::Edit) << v.conjunto;
    }

    // A service: No keeps it, Yes deletes it on the server.
    auto servicos = [this] {
        // Asks the database and not the client set, so that a row removed from the screen alone
        // would not pass for a deletion.
        return app->db().scalar(QStringLiteral("SELECT COUNT(*) FROM PROSERVICO WHERE PROCODIGO = 901")).toInt();
    };
    const int antes = servicos();
    // At least one service has to be there, otherwise neither the refused nor the confirmed
    // deletion would show a difference.
    ASSERT_GT(antes, 0);
    ASSERT_FALSE(cadastro("cdsProServico")->IsEmpty());
    caixas.clear();
    caixas.answer(qv::No);
    f.abasFilhos->btnExcluirServicoClick();
    EXPECT_EQ(textos(), QStringList{"Confirma a exclusão do Serviço?"});
    EXPECT_EQ(servicos(), antes);
    caixas.answer(qv::Yes);
    f.abasFilhos->btnExcluirServicoClick();
    // Exactly one row fewer: the confirmation deletes the current service and leaves the
    // provider's others alone.
    EXPECT_EQ(servicos(), antes - 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// First ties a provider to a customer of the server, then manages the integrations towards that
// customer: created in one go, one of them switched off, and finally deleted.
TEST_F(Prestadores, IntegrationEnabledCreatedAndRemoved)
{
    TfrmProfissionalCadastro f;
    editaPrestador(f, QStringLiteral("1"));
    f.chkIntegracao->setChecked(true); // the provider's CNPJ is a customer of the server
    // Ticking the box looks the provider's CNPJ up among the customers, and the status becomes the
    // code of the one found, 101. Saving then stores the same code in the provider's row.
    EXPECT_EQ(f.StatusIntegracao, 101);
    EXPECT_TRUE(f.btnGerenciarIntegracao->isEnabled());
    f.btnGravar->click();
    EXPECT_EQ(cadastroPrestadorTeste::cdsProfissional(f.cdsProfissional()).CLICODIGOINTEGRA()->AsInteger(), 101);

    // One integration per marked company, then edited and removed.
    TfrmIntegracaoGerenciar g;
    // The management window is told its destination before use; the name given here is the one the
    // created rows are expected to carry.
    g.DefineDestino(QStringLiteral("Clínica Saúde Ocupacional Ltda"), 101);
    const auto emp = consultaPrestadorTeste::cdsEmpresa::De(dmArqConsulta);
    // Counted inside the handler and compared after it, so that the test expects one integration
    // per company whatever the demo data hold.
    int marcadas = 0;
    QuandoModal(QStringLiteral("frmIntegracaoManut"), [emp, &marcadas](QWidget* w) {
        auto* d = Como<TfrmIntegracaoManut>(w);
        // The marks are set in the data module's own company set, where the save finds them. It is
        // opened afresh for núcleo 1 first, so that the marking starts from fetched rows.
        emp->Close();
        emp.Params().NUCCODIGO().SetValue(1);
        emp->Open();
        for (emp->First(); !emp->Eof(); emp->Next()) {
            // Each mark is posted before moving on, so that the row is complete when the save
            // reads it.
            emp->Edit();
            emp.SELECIONA()->SetAsString("S");
            emp->Post();
            ++marcadas;
        }
        // Fills the company field directly instead of going through its search button; the marks
        // made above stand for the choice.
        d->edtEmpresa->Define(QStringLiteral("Metalúrgica Exemplo LtdaTransportes Modelo S.A."), 2);
        d->btnGravar->click();
    });
    g.btnNovoClick();
    // The list is searched again after the dialog has closed, so the rows counted below are
    // fetched ones. More than one marked company is required, or the check could not tell one
    // integration per company from one per save.
    g.btnPesquisarClick(nullptr);
    const cadastroPrestadorTeste::cdsIntegraCliente ds(g.dsIntegraCliente->DataSet());
    ASSERT_GT(marcadas, 1);
    ASSERT_EQ(ds->RecordCount(), marcadas) << textos().join('|').toStdString() << erros.join('|').toStdString();
    EXPECT_EQ(ds.DESTRAZAOSOCIAL()->AsString(), "Clínica Saúde Ocupacional Ltda");
    EXPECT_EQ(ds.INTSTATUS()->AsInteger(), 1);
    QuandoModal(QStringLiteral("frmIntegracaoManut"), [](QWidget* w) {
        auto* d = Como<TfrmIntegracaoManut>(w);
        // The company of an existing integration is fixed: its search button is disabled when the
        // dialog opens for editing.
        EXPECT_FALSE(d->edtEmpresa->btnPesquisa->isEnabled());
        d->chkAtivo->setChecked(false);
        d->btnGravar->click();
    });
    g.btnEditarClick();
    ds->First();
    // New integrations have status 1; the row edited with the active box unticked now has 0.
    EXPECT_EQ(ds.INTSTATUS()->AsInteger(), 0);
    // Delete moves the cursor to a neighbouring row, so repeating it until the set is empty needs
    // no step of its own. The deletions stay pending in the client set until ApplyUpdates sends
    // them, with no error tolerated.
    while (!ds->IsEmpty())
        ds->Delete();
    ds->ApplyUpdates(0);
    // Searching again shows that the rows are gone from the server and not just from the client
    // set.
    g.btnPesquisarClick(nullptr);
    EXPECT_EQ(ds->RecordCount(), 0);
}

// Adds a local geocoding service to the provider tests. Its address and key reach the program
// through environment variables, which a test may change while it runs.
class Localizacao : public Prestadores {
protected:
    // The service is started before its address is read, and the variables are set before the
    // program is set up, so that nothing created there can see them missing. The same postal code
    // is added twice to give an answer with two results.
    void SetUp() override
    {
        geo = std::make_unique<qv::standin::GeocodingStandin>(QStringLiteral("chave-teste"));
        geo->addLocation(QStringLiteral("01002000"), -23.5500, -46.6330);
        geo->addLocation(QStringLiteral("01002000"), -23.5505, -46.6335);
        ASSERT_GT(geo->start(), 0);
        qputenv("QUILVANE_GEOCODIFICACAO_URL", geo->baseUrl().toString().toUtf8());
        qputenv("QUILVANE_GEOCODIFICACAO_CHAVE", "chave-teste");
        Prestadores::SetUp();
    }
    // Undone in reverse: the program goes down first, while the service and its variables are
    // still there, and the service last.
    void TearDown() override
    {
        Prestadores::TearDown();
        qunsetenv("QUILVANE_GEOCODIFICACAO_URL");
        qunsetenv("QUILVANE_GEOCODIFICACAO_CHAVE");
        geo.reset();
    }
    std::unique_ptr<qv::standin::GeocodingStandin> geo;
};

// Leaving the postal code field asks the service only if the code has changed. The three answers
// that follow are a good one, an empty one and a refusal; the coordinates of the first must
// survive the other two.
TEST_F(Localizacao, GeocodingOnlyForANewPostalCodeAndOnlyFromAnOkAnswer)
{
    TfrmProfissionalCadastro f;
    editaPrestador(f, QStringLiteral("4"));
    const cadastroPrestadorTeste::cdsProfissional ds(f.cdsProfissional());
    // Unchanged postal code: nothing is asked.
    f.localizacao->edtProCEPExit();
    // The provider was opened for editing and its code left as it was, so leaving the field sends
    // no request.
    EXPECT_EQ(geo->requestCount(), 0);
    // A new one with two results: the second is stored.
    Digita(f.edtProCEP, QStringLiteral("01002000"));
    f.localizacao->edtProCEPExit();
    EXPECT_EQ(geo->requestCount(), 1);
    EXPECT_EQ(geo->lastAddress(), "01002000");
    // The two results differ in the fourth decimal place, -23.5500 against -23.5505, which is
    // enough to tell that the second was taken.
    EXPECT_DOUBLE_EQ(ds.PROLOCLAT()->AsFloat(), -23.5505);
    EXPECT_DOUBLE_EQ(ds.PROLOCLNG()->AsFloat(), -46.6335);
    // No result: coordinates untouched, the user told.
    caixas.clear();
    Digita(f.edtProCEP, QStringLiteral("99999999"));
    f.localizacao->edtProCEPExit();
    EXPECT_DOUBLE_EQ(ds.PROLOCLAT()->AsFloat(), -23.5505);
    // A single box is required before its text is read: the failed search is told once.
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.contains("ZERO_RESULTS")) << caixas.last().text.toStdString();
    // An error status (a refused key) likewise.
    qputenv("QUILVANE_GEOCODIFICACAO_CHAVE", "outra");
    // Another new code is needed here, since an unchanged one would send no request and the
    // refusal would never come. The key was changed after the form had been built, so it has to be
    // read at the time of the request.
    Digita(f.edtProCEP, QStringLiteral("01310100"));
    f.localizacao->edtProCEPExit();
    EXPECT_DOUBLE_EQ(ds.PROLOCLNG()->AsFloat(), -46.6335);
    EXPECT_TRUE(caixas.last().text.contains("REQUEST_DENIED"));
}

// Two limits on pictures: a map is scaled down to a width of 480 before it is stored, while a
// signature that is too large is refused and not scaled.
TEST_F(Localizacao, MapPictureResizedAndSignatureSizeRefused)
{
    // RedimensionaImagem: 960 x 640 becomes 480 x 320; 480 wide stays.
    struct Caso {
        // Size before and expected size after. The height follows the width and is rounded: 333 *
        // 480 / 1000 = 159.84 gives 160, where cutting off would give 159. A picture no wider than
        // the limit keeps its size.
        int w, h, ew, eh;
    } casos[] = {{960, 640, 480, 320}, {480, 100, 480, 100}, {1000, 333, 480, 160}};
    for (const Caso& c : casos) {
        const QString arq = dir.filePath(QStringLiteral("img.jpg"));
        QImage img(c.w, c.h, QImage::Format_RGB888);
        // One plain colour, so that the pixel read below shows whether the picture survived the
        // rewriting along with its new size.
        img.fill(QColor(200, 30, 30));
        ASSERT_TRUE(img.save(arq, "JPEG", 90));
        qv::registry::RedimensionaImagem(arq, 480);
        const QImage r(arq);
        EXPECT_EQ(r.size(), QSize(c.ew, c.eh)) << c.w << "x" << c.h;
        // The file is replaced in place and no temporary file may stay beside it.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("img.$$$"))));
        // JPEG loses a little on each save, hence a tolerance of 8 around the red value of 200.
        EXPECT_NEAR(QColor(r.pixel(r.width() / 2, r.height() / 2)).red(), 200, 8);
    }
    TfrmProfissionalCadastro f;
    editaPrestador(f, QStringLiteral("4"));
    const cadastroPrestadorTeste::cdsProfissional ds(f.cdsProfissional());
    const QString mapa = dir.filePath(QStringLiteral("mapa.jpg"));
    // The picture is never filled, as its size alone is compared.
    QImage(960, 640, QImage::Format_RGB888).save(mapa, "JPEG");
    qv::registry::DefineEscolhaArquivo([mapa](QWidget*, const QString&, const QString&) { return mapa; });
    f.localizacao->btnPesquisarMapaClick();
    QImage guardada;
    // Read back from the row's field and not from the file: what is stored is already the reduced
    // picture.
    ASSERT_TRUE(guardada.loadFromData(ds.PROMAPALOC()->AsBytes()));
    EXPECT_EQ(guardada.size(), QSize(480, 320));

    // Signatures: 200 KB (up to 205,823 bytes) accepted, 201 KB refused.
    for (qint64 tamanho : {qint64(205823), qint64(205824)}) {
        const QString assinatura = dir.filePath(QStringLiteral("assinatura.jpg"));
        QFile a(assinatura);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Plain letters and no image at all, so the limit is seen to depend on the file's size and
        // not on its contents. Counted in whole kilobytes, 205823 / 1024 gives 200, while 205824
        // is exactly 201 * 1024.
        a.write(QByteArray(tamanho, 'x'));
        // Closing writes out what is still buffered, so that the form finds the file at its full
        // size.
        a.close();
        qv::registry::DefineEscolhaArquivo(
            [assinatura](QWidget*, const QString&, const QString&) { return assinatura; });
        // Emptied on each pass; otherwise the refused file would find the accepted one's bytes
        // still in the field and the null check would fail.
        ds.PROASSINATURA()->Clear();
        caixas.clear();
        f.localizacao->btnPesquisarAssinaturaClick();
        if (tamanho == 205823) {
            EXPECT_EQ(ds.PROASSINATURA()->AsBytes().size(), tamanho);
            EXPECT_EQ(caixas.count(), 0);
        } else {
            EXPECT_TRUE(ds.PROASSINATURA()->IsNull());
            EXPECT_EQ(caixas.last().text,
                "Tamanho do Arquivo selecionado tem mais de 200kb, redimensione o arquivo para "
                "adequar esse caminho.");
            EXPECT_EQ(caixas.last().caption, "Atenção");
        }
    }
}

// Makes a certificate with the openssl command, reads it directly, loads it through the form and
// finds it in a folder used as a store. Without openssl on the machine the test is skipped.
TEST_F(Localizacao, A1CertificateLoadedAndDescribedAndTheStoreListed)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl not installed";
    const QString chave = dir.filePath(QStringLiteral("k.pem")), cert = dir.filePath(QStringLiteral("c.pem"));
    const QString pfx = dir.filePath(QStringLiteral("cert.pfx"));
    // True only when the command ended within 30 seconds with exit code 0; a command that cannot
    // be started gives false as well.
    auto roda = [&](const QStringList& args) {
        QProcess p;
        p.start(openssl, args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    // Self-signed, so subject and issuer are the same, and with a fixed serial number, so the
    // description can be compared word for word. The key is written without a password because the
    // next command has to read it.
    ASSERT_TRUE(roda({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", cert, "-days", "30",
        "-subj", "/CN=Clinica Nova Vida:11444777000161/O=Teste", "-set_serial", "0x1A2B3C"}));
    ASSERT_TRUE(roda({"pkcs12", "-export", "-inkey", chave, "-in", cert, "-out", pfx, "-passout", "pass:Senha-a1"}));
    QFile in(pfx);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const qv::cert::Certificado c = qv::cert::LePkcs12(bytes, "Senha-a1");
    // The description is made of the subject's common name, the issuer's and then the serial
    // number in hexadecimal. The name appears twice because the certificate is self-signed, and
    // its organisation is left out.
    EXPECT_EQ(DescricaoCertificado(c.sujeito, c.emissor, c.serie),
        "Clinica Nova Vida:11444777000161, Clinica Nova Vida:11444777000161 - 1A2B3C");
    // A wrong password ends in an exception and not in an empty certificate, so callers have to
    // catch it.
    EXPECT_THROW(qv::cert::LePkcs12(bytes, "errada"), qv::cert::CertificadoError);

    // Loaded into the row; the password stays as typed in its field only.
    TfrmProfissionalCadastro f;
    editaPrestador(f, QStringLiteral("4"));
    const cadastroPrestadorTeste::cdsProfissional ds(f.cdsProfissional());
    ds.PROTIPOCERTIFICADO()->SetAsString("A1");
    // The type is written to the row first and its change handler run after it, so that the form
    // is set for an A1 certificate before the password is typed.
    f.localizacao->cbxTipoCertificadoChange();
    // The password comes before the file, because loading opens the file with it to build the
    // description.
    Digita(f.localizacao->edtSenhaA1, QStringLiteral("Senha-a1"));
    qv::registry::DefineEscolhaArquivo([pfx](QWidget*, const QString&, const QString&) { return pfx; });
    f.localizacao->btnPesquisarA1Click();
    // The file is stored byte for byte, still protected by its password.
    EXPECT_EQ(ds.PROCERTA1BINARIO()->AsBytes(), bytes);
    EXPECT_EQ(f.localizacao->lblCertificadoA1->text(), "<Certificado digital carregado no banco de dados>");
    // The serial number can come only from the opened certificate, so its presence in the label
    // shows that the typed password worked.
    EXPECT_TRUE(f.localizacao->lblDescricaoA1->text().endsWith(" - 1A2B3C"))
        << f.localizacao->lblDescricaoA1->text().toStdString();
    EXPECT_EQ(f.localizacao->edtSenhaA1->echoMode(), QLineEdit::Password);
    f.btnGravar->click();
    EXPECT_EQ(ds->ChangeCount(), 0);
    // Read back, the password is not sent to the client again.
    ds->Refresh();
    EXPECT_TRUE(ds.PROCERTSENHA()->IsNull());
    // The certificate does come back with the row, unlike its password.
    EXPECT_EQ(ds.PROCERTA1BINARIO()->AsBytes(), bytes);

    // The store: a folder with the public certificate (and a PKCS#12 that needs a password, left out).
    const QString loja = dir.filePath(QStringLiteral("loja"));
    QDir().mkpath(loja);
    QFile::copy(cert, loja + QStringLiteral("/nova-vida.crt"));
    QFile::copy(pfx, loja + QStringLiteral("/protegido.pfx"));
    // The folder holds two files and one certificate is expected: the .crt is read, and the .pfx,
    // for which no password is given here, is passed over without an exception.
    const QList<qv::cert::Certificado> lista = qv::cert::CertificadosPessoais({loja, QString()});
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista.first().serie, "1A2B3C");
}
