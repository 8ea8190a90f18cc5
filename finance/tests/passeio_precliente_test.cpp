// The pre-client register walked through the program as a salesperson uses it,
// against the stand-ins (the CNPJ lookup, the postal codes, the application
// server): "Novo" from the CNPJ lookup (found, already used twice, cancelled),
// the documents and names "Gravar" refuses, the location's postal code, the
// address copies, contacts of a pre-client not saved yet, the main contact,
// deleting and its refusal, the pre-client sheet, the promotion to client
// companies in the núcleos chosen, and the pre-client search with its "Novo".
// What the stand-in stored is read back from its database.
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/testing/modal.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "finance/comercial/cadclientecrm.h"
#include "finance/comercial/nucleosmodal.h"
#include "finance/comercial/pesqprecliente.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "server/cnpj-standin/cnpj_standin.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>

using namespace qvtest;
using namespace financetest;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

class PreClientes : public Passeio, public CapturaPrevias {
public:
    void Configura(qv::appserver::Config& c) override
    {
        Passeio::Configura(c);
        // The data have the raw shape of a registry answer, and the first test checks what the
        // program makes of them: "R DOS PINHEIROS" becomes type "Rua" and street "dos Pinheiros",
        // "(11) 3333-4444" becomes area code 11 and number 33334444, and the activity line gives
        // the CNAE 2539001.
        qv::standin::EmpresaReceita e;
        e.cnpj = QStringLiteral("31009009000197");
        e.abertura = QStringLiteral("10/03/2015");
        e.tipo = QStringLiteral("MATRIZ");
        e.nome = QStringLiteral("MOVEIS PINHEIRAL LTDA");
        e.fantasia = QStringLiteral("PINHEIRAL");
        e.atividadePrincipal = QStringLiteral("25.39-0-01 - Serviços de usinagem, tornearia e solda");
        e.naturezaJuridica = QStringLiteral("206-2 - Sociedade Empresária Limitada");
        e.logradouro = QStringLiteral("R DOS PINHEIROS");
        e.numero = QStringLiteral("45");
        e.complemento = QStringLiteral("SALA 3");
        e.cep = QStringLiteral("05422000");
        e.bairro = QStringLiteral("PINHEIROS");
        e.municipio = QStringLiteral("SAO PAULO");
        e.uf = QStringLiteral("SP");
        e.email = QStringLiteral("contato@pinheiral.example");
        e.telefone = QStringLiteral("(11) 3333-4444");
        e.situacao = QStringLiteral("ATIVA");
        receita.addEmpresa(e);
        ASSERT_GT(receita.start(), 0);
        qputenv("QUILVANE_URL_CONSULTA_CNPJ", receita.baseUrl().toString().toUtf8());
    }
    void SetUp() override
    {
        Passeio::SetUp();
        // The function names the PDF of each captured preview by its number, so n = 2 gives
        // ficha_2.pdf and a later sheet does not overwrite an earlier one.
        CapturaDoModulo([](int n) {
            return qv::testing::outputDir(QStringLiteral("finance/passeio")) + QStringLiteral("/ficha_%1.pdf").arg(n);
        });
    }
    void TearDown() override
    {
        LiberaPrevias();
        Passeio::TearDown();
        qunsetenv("QUILVANE_URL_CONSULTA_CNPJ");
    }

    // The register from its menu entry, walked by fn.
    void abre(std::function<void(TfrmCadClienteCRM*)> fn)
    {
        // fn is captured by value and runs while the register is open, so all checks on the form's
        // fields belong inside it. What must hold after the window has closed is checked after
        // abre returns.
        abreTela("btnPreCliente", "frmCadClienteCRM", [&, fn](QWidget* w) {
            auto* f = qobject_cast<TfrmCadClienteCRM*>(w);
            // In a lambda, ASSERT returns from the lambda only: fn is then skipped, but the test
            // itself goes on after abre.
            ASSERT_NE(f, nullptr);
            fn(f);
            // The walk may have closed the window itself. If it is still there, the Fechar button
            // is tried first, and close() is the fallback when the button leaves it open.
            if (f->isVisible()) {
                clica(f->btnFechar);
                if (f->isVisible())
                    f->close();
            }
        });
    }
    // The CNPJ lookup as "Novo" opens it: the CNPJ typed and, when consulta,
    // the captcha typed and "Consultar"; otherwise left with Esc.
    void consulta(const QString& cnpj, bool confirma)
    {
        // This only registers the answer; nothing is typed until the lookup opens, so consulta
        // must be called before the click on btnIncluir. The arguments are captured by value
        // because consulta has returned by the time the function runs.
        QuandoModal(QStringLiteral("frmClienteInputCNPJ"), [this, cnpj, confirma](QWidget* d) {
            if (!cnpj.isEmpty())
                digita(acha<QLineEdit>(d, "edtCNPJ"), cnpj);
            // The CNPJ has already been typed at this point, so leaving with Esc still tests what
            // the program does with a number that was never looked up. An empty cnpj leaves the
            // field untouched.
            if (!confirma) {
                tecla(Qt::Key_Escape);
                if (d->isVisible())
                    d->close();
                return;
            }
            digita(acha<QLineEdit>(d, "edtCaptcha"), receita.ultimoCaptcha());
            clica(acha<QAbstractButton>(d, "btnConsultar"));
        });
    }
    // Reads the form's dataset, not the database, so it also sees values not saved yet. The
    // QVariant keeps null apart from an empty text, which some checks depend on.
    static QVariant v(TfrmCadClienteCRM* f, const char* campo)
    {
        return f->cdsCadCliente->FieldByName(QLatin1String(campo))->Value();
    }
    // Runs a search from the list page, with tipo as the position in the search type box; the
    // tests pass the form's own constants, such as TfrmCadClienteCRM::Codigo. The result replaces
    // the listed records, and the buttons of the list then act on the current one.
    static void pesquisa(TfrmCadClienteCRM* f, int tipo, const QString& texto)
    {
        f->cbxTipoPesquisa->SetItemIndex(tipo);
        digita(f->edtPesquisa, texto);
        clica(f->btnPesquisar);
    }
    // A radio of a group chosen with the mouse.
    static void escolhe(QWidget* grupo, const QString& texto)
    {
        // The option is found by its exact caption. The click lands 6 pixels from the left edge at
        // half height, for example (6, 10) on a button 20 high, because a radio button can be
        // wider than its mark and label and a click in the empty part would not select it.
        for (QRadioButton* r : grupo->findChildren<QRadioButton*>())
            if (r->text() == texto) {
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
                return;
            }
        // Not fatal: the test goes on with the option unchosen, and the missing caption is named
        // in the report.
        ADD_FAILURE() << "no option " << texto.toStdString();
    }
    static void foto(QWidget* w, const char* nome)
    {
        // The namespace must be written out: inside the class, plain foto finds this method, which
        // hides the shared helper taking the folder as well.
        financetest::foto(w, QStringLiteral("finance/passeio"), QString::fromUtf8(nome));
    }

    qv::standin::CnpjStandin receita;
};

} // namespace

TEST_F(PreClientes, NovoDaConsultaCNPJComEnderecosCNAEETelefoneGravadoELido)
{
    abre([&](TfrmCadClienteCRM* f) {
        consulta(QStringLiteral("31009009000197"), true);
        clica(f->btnIncluir);
        // Fatal on purpose, as everything below reads the new record. The texts of the message
        // boxes are printed to show why the insert did not start.
        ASSERT_EQ(f->cdsCadCliente->State(), DataSetState::Insert) << caixas.texts().join('|').toStdString();
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
        EXPECT_EQ(f->pcCliente->ActivePage(), f->tsDadosGerais);
        EXPECT_EQ(v(f, "CEPCNPJ").toString(), QStringLiteral("31009009000197"));
        EXPECT_EQ(v(f, "CEPTIPOTELEFONE").toString(), QStringLiteral("Comercial"));
        EXPECT_EQ(v(f, "CEPDDD").toString(), QStringLiteral("11"));
        EXPECT_EQ(v(f, "CEPTELEFONE").toString(), QStringLiteral("33334444"));
        // The suffix picks the address copy: none for the location, COR and COB for the other two,
        // so CEPENDERECO with COR reads CEPENDERECOCOR. One looked-up address must fill all three.
        // The state is checked apart below because its field is CEPESTADORCOR, with an extra R
        // that this pattern would not produce.
        for (const char* s : {"", "COR", "COB"}) {
            SCOPED_TRACE(s);
            // The joined name is a temporary that lives until the end of the whole expression, so
            // the pointer handed to v stays valid during the call.
            auto c = [&](const char* nome) { return v(f, (QByteArray(nome) + s).constData()).toString(); };
            EXPECT_EQ(c("CEPTIPOENDERECO"), QStringLiteral("Rua"));
            EXPECT_EQ(c("CEPENDERECO"), QStringLiteral("dos Pinheiros"));
            EXPECT_EQ(c("CEPCEP"), QStringLiteral("05422000"));
            EXPECT_EQ(c("CEPENDERECONUMERO"), QStringLiteral("45"));
        }
        EXPECT_EQ(v(f, "CEPESTADO").toString(), QStringLiteral("SP"));
        EXPECT_EQ(v(f, "CEPESTADORCOR").toString(), QStringLiteral("SP"));
        EXPECT_EQ(v(f, "CEPESTADOCOB").toString(), QStringLiteral("SP"));
        // The e-mail of the lookup is stored in CEPSITE. It is compared in lower case, so the test
        // does not fix the letter case the form gives it.
        EXPECT_EQ(v(f, "CEPSITE").toString().toLower(), QStringLiteral("contato@pinheiral.example"));
        // "25.39-0-01 - Serviços de usinagem, tornearia e solda" is taken apart: the code keeps
        // its digits only, 2539001, and the description stands without the code.
        EXPECT_EQ(v(f, "CEPCNAECODIGO").toString(), QStringLiteral("2539001"));
        EXPECT_EQ(v(f, "CNADESCRICAO").toString(), QStringLiteral("Serviços de usinagem, tornearia e solda"));
        // The company set up in Configura carries no risk grade. The 3 goes with the CNAE, and the
        // second lookup below shows it null when the CNAE is not found.
        EXPECT_EQ(v(f, "CEPGRAURISCO").toInt(), 3);
        // Only the letters are checked here, not their case. The value is kept as the form holds
        // it, so the checks after saving can demand exactly the same text.
        const QString razao = v(f, "CEPRAZAOSOCIAL").toString();
        EXPECT_EQ(razao.toUpper(), QStringLiteral("MOVEIS PINHEIRAL LTDA"));

        escolhe(f->rgTipoEmpresa, QStringLiteral("Avulsa"));
        escolhe(f->rgRamoAtividade, QStringLiteral("Indústria"));
        digita(acha<QLineEdit>(f, "edtCEPNUMFUNCIONARIO"), QStringLiteral("12"));
        digita(acha<QLineEdit>(f, "edtCEPREPRESENTANTEJURIDICO"), QStringLiteral("Helena Prado"));
        tab();
        foto(f->tsDadosGerais, "precliente_dados_gerais.png");
        abreAba(f, "tsEndereco");
        foto(f->tsEndereco, "precliente_endereco.png");
        // Cleared right before saving, so the check for no messages covers the save alone.
        caixas.clear();
        clica(f->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        // A successful save leaves the editing page and returns to the list.
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        EXPECT_EQ(f->sRzSocial, razao);
        // One text covers the whole row: "Avulsa" is stored as 2, "Indústria" as 1, followed by
        // the 12 employees, and the last 1 is the núcleo. In SQL, joining a null with || makes the
        // whole text null, so a single column left unfilled fails the comparison.
        EXPECT_EQ(texto(QStringLiteral("SELECT CEPRAZAOSOCIAL || '/' || CEPDDD || '/' || CEPTELEFONE || '/' || "
                                       "CEPTPEEMPRESA || '/' || CEPRAMOATIVIDADE || '/' || CEPNUMFUNCIONARIO || '/' || "
                                       "CEPCNAECODIGO || '/' || CEPGRAURISCO || '/' || CEPTIPOENDERECOCOB || ' ' || "
                                       "CEPENDERECOCOB || '/' || CEPREPRESENTANTEJURIDICO || '/' || NUCCODIGO "
                                       "FROM COMCLIENTE WHERE CEPCNPJ = '31009009000197'")),
            razao + QStringLiteral("/11/33334444/2/1/12/2539001/3/Rua dos Pinheiros/Helena Prado/1"));

        // A lookup whose CNAE the customer's table does not have leaves it blank.
        consulta(QStringLiteral("11222333000181"), true);
        clica(f->btnIncluir);
        ASSERT_EQ(f->cdsCadCliente->State(), DataSetState::Insert);
        EXPECT_EQ(v(f, "CEPDDD").toString(), QStringLiteral("11"));
        EXPECT_EQ(v(f, "CEPTELEFONE").toString(), QStringLiteral("34567890"));
        EXPECT_TRUE(v(f, "CEPCNAECODIGO").toString().isEmpty());
        EXPECT_TRUE(v(f, "CNADESCRICAO").toString().isEmpty());
        EXPECT_TRUE(v(f, "CEPGRAURISCO").isNull());
        clica(f->btnCancelar);
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
    });
    // Read after the window has closed: neither Cancelar nor closing the register may store the
    // looked-up company.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMCLIENTE WHERE CEPCNPJ = '11222333000181'")).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Covers the ways into a new record other than a completed lookup, then the checks made by Gravar.
// The blank record opened after the cancelled lookup is the one that goes through every refusal
// until a valid CPF lets it be saved.
TEST_F(PreClientes, CNPJDeDoisPreClientesCancelamentoEDocumentosInvalidos)
{
    abre([&](TfrmCadClienteCRM* f) {
        // Yes: the two pre-clients of that CNPJ listed, nothing new.
        caixas.answer(qv::Yes);
        // The lookup is left with Esc after the CNPJ has been typed; the typed number alone is
        // enough for the program to find the two pre-clients and ask.
        consulta(QStringLiteral("31001001000184"), false);
        clica(f->btnIncluir);
        ASSERT_FALSE(caixas.texts().isEmpty());
        EXPECT_EQ(
            caixas.last().text, QStringLiteral("Existe 2 empresa(s) cadastrado com esse CNPJ, deseja visualizar?"));
        // Browse shows that answering Yes started no insert. The list holds exactly the two
        // records counted in the question.
        EXPECT_EQ(f->cdsCadCliente->State(), DataSetState::Browse);
        EXPECT_EQ(f->cdsCadCliente->RecordCount(), 2);
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        foto(f->tsCadastro, "precliente_lista.png");
        // No: a new pre-client of that CNPJ (the lookup left without its data).
        caixas.clear();
        caixas.answer(qv::No);
        consulta(QStringLiteral("31001001000184"), false);
        clica(f->btnIncluir);
        ASSERT_EQ(f->cdsCadCliente->State(), DataSetState::Insert);
        // The typed CNPJ is carried into the new record although the lookup was left, while the
        // razão social stays empty because nothing was consulted.
        EXPECT_EQ(v(f, "CEPCNPJ").toString(), QStringLiteral("31001001000184"));
        EXPECT_TRUE(v(f, "CEPRAZAOSOCIAL").toString().isEmpty());
        // Leaving it for the list asks; No keeps the work.
        caixas.clear();
        caixas.answer(qv::No);
        // Changing the page as a user goes through the form's question, and false means the change
        // was refused. The insert must still be open afterwards, with its data.
        EXPECT_FALSE(f->pcDadosGerais->SelectPageByUser(f->tsCadastro));
        EXPECT_EQ(caixas.last().text,
            QStringLiteral("Você está editando os dados e se trocar\rde guia irá perder todas as alterações, deseja "
                           "trocar de guia?"));
        EXPECT_EQ(f->cdsCadCliente->State(), DataSetState::Insert);
        clica(f->btnCancelar);

        // A cancelled lookup with nothing typed still starts a blank pre-client.
        caixas.clear();
        consulta(QString(), false);
        clica(f->btnIncluir);
        ASSERT_EQ(f->cdsCadCliente->State(), DataSetState::Insert);
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        EXPECT_TRUE(v(f, "CEPCNPJ").toString().isEmpty());
        // The phone type and the active mark are set on every new record shown here, with or
        // without a lookup. The address type is blank because it comes from the looked-up address.
        EXPECT_EQ(v(f, "CEPTIPOTELEFONE").toString(), QStringLiteral("Comercial"));
        EXPECT_TRUE(v(f, "CEPTIPOENDERECO").toString().isEmpty());
        EXPECT_EQ(v(f, "CEPATIVA").toInt(), 1);

        // Neither name: refused.
        clica(f->btnGravar);
        EXPECT_EQ(caixas.last().text, QStringLiteral("É necessário informar o Nome Fantasia ou Razão Social!"));
        // The refusal brings the user to the page where the two names are typed.
        EXPECT_EQ(f->pcCliente->ActivePage(), f->tsDadosGerais);
        // A document typed must be a valid CNPJ or CPF.
        digita(f->edtFantasia, QStringLiteral("Quitanda da Esquina"));
        // The first and third differ from a valid number only in the last check digit:
        // 31001001000184 and 52998224725 are valid, so endings 185 and 726 must fail. In
        // 11111111111111 the weighted sum of the first twelve digits is 58, which leaves 3 modulo
        // 11 and asks for an 8, not a 1. "1234" has the wrong length. The accepted one must come
        // last, since saving leaves the editing page.
        struct {
            const char* documento;
            bool aceito;
        } casos[] = {{"31001001000185", false}, {"11111111111111", false}, {"52998224726", false}, {"1234", false},
            {"52998224725", true}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.documento);
            caixas.clear();
            digita(f->edtCNPJ, QString::fromLatin1(c.documento));
            clica(f->btnGravar);
            if (!c.aceito) {
                EXPECT_EQ(caixas.last().text, QStringLiteral("CNPJ / CPF inválido!"));
                EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
                // After a refusal the focus must be on the document, ready to be corrected.
                EXPECT_EQ(QApplication::focusWidget(), f->edtCNPJ);
            } else {
                EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
            }
        }
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
    });
    // Only the trade name and the CPF.
    EXPECT_EQ(texto(QStringLiteral("SELECT COALESCE(CEPRAZAOSOCIAL, '') || '/' || CEPFANTASIA || '/' || CEPCNPJ FROM "
                                   "COMCLIENTE WHERE CEPCNPJ = '52998224725'")),
        QStringLiteral("/Quitanda da Esquina/52998224725"));
    // The refused attempts were made on the same open record, so none of them may have left a row
    // of its own.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMCLIENTE WHERE CEPCNPJ = '31001001000185'")).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Takes one new pre-client through the address page, the contacts and the main contact, with each
// step building on the one before. The razão social is typed first because adding a contact saves
// the pre-client, and saving without any name is refused.
TEST_F(PreClientes, CEPDaLocalizacaoCopiasDeEnderecoEContatosDeUmPreClienteNovo)
{
    abre([&](TfrmCadClienteCRM* f) {
        consulta(QString(), false);
        clica(f->btnIncluir);
        ASSERT_EQ(f->cdsCadCliente->State(), DataSetState::Insert);
        digita(f->edtRazaoSocial, QStringLiteral("Gráfica Aurora Ltda"));
        tab();
        abreAba(f, "tsEndereco");
        // The location's postal code typed as digits and left with Tab.
        digita(f->edtCEPLoc, QStringLiteral("57020000"));
        tab();
        // Leaving the postal code field fills street, district, city and state; the code itself
        // stays stored as plain digits.
        EXPECT_EQ(v(f, "CEPENDERECO").toString(), QStringLiteral("Rua do Comércio"));
        EXPECT_EQ(v(f, "CEPBAIRRO").toString(), QStringLiteral("Centro"));
        EXPECT_EQ(v(f, "CEPCIDADE").toString(), QStringLiteral("Maceió"));
        EXPECT_EQ(v(f, "CEPESTADO").toString(), QStringLiteral("AL"));
        EXPECT_EQ(v(f, "CEPCEP").toString(), QStringLiteral("57020000"));
        // A postal code the service does not know changes nothing.
        digita(acha<QLineEdit>(f, "edtCEPCEPCOR"), QStringLiteral("99999999"));
        tab();
        // The empty street also matters for the copy below: what it finds there can only have come
        // from the copy button.
        EXPECT_TRUE(v(f, "CEPENDERECOCOR").toString().isEmpty());
        // The number being typed is stored before the copy.
        digita(acha<QLineEdit>(f, "edtCEPENDERECONUMERO"), QStringLiteral("310"));
        clica(f->btnIncEnderecoCor);
        EXPECT_EQ(v(f, "CEPENDERECONUMEROCOR").toString(), QStringLiteral("310"));
        EXPECT_EQ(v(f, "CEPENDERECOCOR").toString(), QStringLiteral("Rua do Comércio"));
        // The copy also replaces the unknown code 99999999 typed before.
        EXPECT_EQ(v(f, "CEPCEPCOR").toString(), QStringLiteral("57020000"));
        EXPECT_EQ(v(f, "CEPESTADORCOR").toString(), QStringLiteral("AL"));
        // Each button fills its own address only: the billing one is still empty until the second
        // button is clicked.
        EXPECT_TRUE(v(f, "CEPENDERECOCOB").toString().isEmpty());
        clica(f->btnIncEndCobranca);
        EXPECT_EQ(v(f, "CEPCIDADECOB").toString(), QStringLiteral("Maceió"));
        EXPECT_EQ(v(f, "CEPESTADOCOB").toString(), QStringLiteral("AL"));

        // A contact of the pre-client not saved yet: the pre-client is saved first.
        abreAba(f, "tsContatos");
        // Set inside the dialog's function. If the dialog never opened, its steps would be skipped
        // without any failure, so the flag is asserted after the click.
        bool editor = false;
        QuandoModal(QStringLiteral("frmClienteContatoCadastro"), [&](QWidget* d) {
            editor = true;
            digita(acha<QLineEdit>(d, "edtConNome"), QStringLiteral("Renata Campos"));
            digita(acha<QLineEdit>(d, "edtConCargo"), QStringLiteral("Compradora"));
            digita(acha<QLineEdit>(d, "edtConDDD"), QStringLiteral("82"));
            digita(acha<QLineEdit>(d, "edtTelefone"), QStringLiteral("33221100"));
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        clica(f->btnIncContato);
        ASSERT_TRUE(editor);
        // A code above zero shows that the pre-client now exists in the database. Its state is
        // Edit and no longer Insert, so the user goes on working on the same record.
        const int codigo = v(f, "CEPCODIGO").toInt();
        ASSERT_GT(codigo, 0);
        EXPECT_EQ(f->cdsCadCliente->State(), DataSetState::Edit);
        // Read from the database while the form is still editing: the save before the contact took
        // along the typed data, including the copied address number.
        EXPECT_EQ(texto(QStringLiteral("SELECT CEPRAZAOSOCIAL || '/' || CEPENDERECONUMEROCOR FROM COMCLIENTE "
                                       "WHERE CEPCODIGO = ?"),
                      {codigo}),
            QStringLiteral("Gráfica Aurora Ltda/310"));
        EXPECT_EQ(texto(QStringLiteral("SELECT CECNOME || '/' || CECCARGO || '/' || CECDDD || '/' || CECTELEFONE "
                                       "FROM COMEMPCONTATO WHERE CEPCODIGO = ?"),
                      {codigo}),
            QStringLiteral("Renata Campos/Compradora/82/33221100"));
        EXPECT_EQ(f->grdContatos->model()->rowCount(), 1);
        foto(f->tsContatos, "precliente_contatos.png");

        // Edited.
        editor = false;
        QuandoModal(QStringLiteral("frmClienteContatoCadastro"), [&](QWidget* d) {
            editor = true;
            digita(acha<QLineEdit>(d, "edtConCargo"), QStringLiteral("Gerente de Compras"));
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        clica(f->btnAltContato);
        ASSERT_TRUE(editor);
        EXPECT_EQ(texto(QStringLiteral("SELECT CECCARGO FROM COMEMPCONTATO WHERE CEPCODIGO = ?"), {codigo}),
            QStringLiteral("Gerente de Compras"));

        // The main contact chosen among the pre-client's contacts.
        abreAba(f, "tsDadosGerais");
        // The namespace is needed because the fixture's own escolhe, for radio buttons, hides this
        // helper, which works on the lookup box.
        financetest::escolhe(f->lcbContatoPrincipal, QStringLiteral("Renata Campos"));
        caixas.clear();
        clica(f->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        // The contact's code is given when it is stored, so it is read back and compared with the
        // one the pre-client points to. The pre-client has just one contact, so the query gives
        // one row.
        const int contato
            = banco(QStringLiteral("SELECT CECCODIGO FROM COMEMPCONTATO WHERE CEPCODIGO = ?"), {codigo}).toInt();
        EXPECT_EQ(
            banco(QStringLiteral("SELECT CECCODIGOPRINCIPAL FROM COMCLIENTE WHERE CEPCODIGO = ?"), {codigo}).toInt(),
            contato);

        // Deleted: the main contact goes with it; then nothing to edit or delete.
        ASSERT_TRUE(f->cdsCadCliente->Locate(QStringLiteral("CEPCODIGO"), codigo));
        clica(f->btnAlterar);
        abreAba(f, "tsContatos");
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(f->btnExcContato);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Confirma a Exclusão do Contato?"));
        // The contact is gone from the database as soon as it is confirmed, before the pre-client
        // itself is saved.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMEMPCONTATO WHERE CEPCODIGO = ?"), {codigo}).toInt(), 0);
        caixas.clear();
        clica(f->btnAltContato);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Sem registro para Editar!"));
        clica(f->btnExcContato);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Não existem contatos para excluir!"));
        caixas.clear();
        clica(f->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        // Tested with isNull, because toInt would give 0 for a null as well as for a stored zero.
        // The reference is read after Gravar, once the pre-client has been stored without it.
        EXPECT_TRUE(
            banco(QStringLiteral("SELECT CECCODIGOPRINCIPAL FROM COMCLIENTE WHERE CEPCODIGO = ?"), {codigo}).isNull());
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Works through the buttons of the list: deleting, printing and promoting, each with its refusals.
// The promotion is tried four times: without a company type, cancelled in the choice, with both
// núcleos, and again once the companies exist.
TEST_F(PreClientes, ExclusaoERecusaFichaEmPDFEPromocaoNosNucleosEscolhidos)
{
    // A second núcleo of the customer for the demo user.
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(
            QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCFANTASIA, NUCATIVO, "
                           "NUCCNPJ) VALUES (31000, 1, 'Núcleo Campinas - Demonstração', 'Campinas', 1, "
                           "'11222333000262')"));
        // The link to user 1 goes with the new núcleo; the choice is later expected to list two
        // rows.
        app->db().exec(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (1, 31000, 0)"));
    }
    abre([&](TfrmCadClienteCRM* f) {
        // Deleted: a pre-client without quotes; one with quotes is refused.
        pesquisa(f, TfrmCadClienteCRM::RazaoSocial, QStringLiteral("Sabor Caseiro"));
        ASSERT_EQ(f->cdsCadCliente->RecordCount(), 1);
        caixas.answer(qv::Yes);
        clica(f->btnExcluir);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Deseja excluir o registro?"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMCLIENTE WHERE CEPCODIGO = 31003")).toInt(), 0);
        // The searched list is now empty. The four buttons clicked next depend on that, and each
        // must answer with its own message.
        EXPECT_EQ(f->cdsCadCliente->RecordCount(), 0);
        caixas.clear();
        clica(f->btnExcluir);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Não existem registros para serem Excluídos!"));
        clica(f->btnImprimir);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Não existem dados para imprimir a ficha do Pré-Cliente!"));
        clica(f->btnAlterar);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Não existem registros para serem Editados!"));
        clica(f->btnPromover);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Não existem clientes para serem promovidos!"));
        pesquisa(f, TfrmCadClienteCRM::Codigo, QStringLiteral("24001"));
        ASSERT_EQ(f->cdsCadCliente->RecordCount(), 1);
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(f->btnExcluir);
        // The refusal comes after the user has confirmed with Yes, gives the number of quotes and
        // leaves the record stored.
        EXPECT_EQ(caixas.last().text,
            QStringLiteral("Problemas para excluir o Pré-Cliente: o Pré-Cliente tem 1 orçamento(s) e não pode ser "
                           "excluído."));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMCLIENTE WHERE CEPCODIGO = 24001")).toInt(), 1);

        // The sheet of a pre-client with its contacts.
        pesquisa(f, TfrmCadClienteCRM::CNPJ, QStringLiteral("31001001000184"));
        // Two pre-clients share this CNPJ, so the search alone does not decide which sheet is
        // printed; the cursor is set on 31001.
        ASSERT_TRUE(f->cdsCadCliente->Locate(QStringLiteral("CEPCODIGO"), 31001));
        // The count starts from zero so that exactly one preview is expected from this click. The
        // assertion is fatal because the text below is read from the last captured PDF.
        previas = 0;
        clica(f->btnImprimir);
        ASSERT_EQ(previas, 1) << caixas.texts().join('|').toStdString();
        // Runs of spaces and line breaks become single spaces, so the expected texts match
        // wherever the layout breaks the line.
        const QString ficha = pdfTexto(ultimoPdf).simplified();
        // The sheet shows stored digits with their masks: 31001001000184 must appear as
        // 31.001.001/0001-84. The list also covers the address, the contacts and the name of the
        // user who printed it.
        for (const char* t :
            {"Ficha do Pré-Cliente", "Oficina Mecânica Boa Vista Ltda", "31.001.001/0001-84", "Administrada", "Serviço",
                "02011-000", "Avenida Cruzeiro do Sul, 1500", "Santana", "Serviços de usinagem", "Valter Nunes",
                "Patrícia Gomes", "(11) 981112222", "Emitido por Usuário Demonstração"})
            EXPECT_TRUE(ficha.contains(QString::fromUtf8(t))) << t << "\n" << ficha.toStdString();
        // Makes a picture of the sheet at 60 dpi for looking at. Its result is not checked, so the
        // test does not depend on the tool being installed.
        QProcess::execute(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), ultimoPdf,
                qv::testing::outputDir(QStringLiteral("finance/passeio")) + QStringLiteral("/ficha_precliente")});

        // Promotion: a company type first.
        pesquisa(f, TfrmCadClienteCRM::Codigo, QStringLiteral("31005"));
        ASSERT_EQ(f->cdsCadCliente->RecordCount(), 1);
        caixas.clear();
        clica(f->btnPromover);
        // Refused before any choice of núcleos, which is why no answer for that dialog is
        // registered here.
        EXPECT_EQ(caixas.last().text, QStringLiteral("Cliente não tem o Tipo de Empresa definido!"));

        pesquisa(f, TfrmCadClienteCRM::Codigo, QStringLiteral("31004"));
        ASSERT_EQ(f->cdsCadCliente->RecordCount(), 1);
        // Confirmed with nothing ticked, then cancelled: nothing is sent.
        bool viu = false;
        QuandoModal(QStringLiteral("frmNucleosModal"), [&](QWidget* d) {
            viu = true;
            auto* m = qobject_cast<TfrmNucleosModal*>(d);
            EXPECT_EQ(m->grdNucleos->model()->rowCount(), 2);
            foto(d, "precliente_nucleos.png");
            caixas.clear();
            clica(m->btnConfirmar);
            EXPECT_EQ(caixas.last().text, QStringLiteral("É necessário informar selecionar ao menos um Núcleo!"));
            EXPECT_TRUE(d->isVisible());
            // This dataset is shared through dmArqMain. A filter left on after the refusal would
            // hide núcleos from whatever reads it next.
            EXPECT_FALSE(dmArqMain->cdsUsuNucleo->Filtered());
            clica(m->btnCancelar);
        });
        clica(f->btnPromover);
        EXPECT_TRUE(viu);
        // No company of this CNPJ exists yet, which also makes the later count of two meaningful.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCNPJ = '31004004000171'")).toInt(), 0);

        // Both núcleos ticked.
        auto marcaTodos = [&](QWidget* d) {
            auto* m = qobject_cast<TfrmNucleosModal*>(d);
            qv::ui::TDBGrid* g = m->grdNucleos;
            // Each row picked with the mouse, its tick set with Space.
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                // The row is picked by a click in column 1, away from the tick in column 0. The
                // current cell is then moved to column 0, because Space acts on the current cell.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(r, 1)).center());
                g->setCurrentIndex(g->model()->index(r, 0));
                QTest::keyClick(g, Qt::Key_Space);
            }
            clica(m->btnConfirmar);
            // If the confirmation was refused the dialog would stay open and the click on
            // btnPromover would not return. The failure is recorded and the dialog cancelled, so
            // the test can end.
            if (d->isVisible()) {
                ADD_FAILURE() << "the choice stayed open: " << caixas.texts().join('|').toStdString();
                clica(m->btnCancelar);
            }
        };
        caixas.clear();
        QuandoModal(QStringLiteral("frmNucleosModal"), marcaTodos);
        clica(f->btnPromover);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Cliente Promovido com Sucesso!"))
            << caixas.texts().join('|').toStdString();
        // The inner query sorts by núcleo so the joined text has a fixed order. Each part reads
        // núcleo, company type, name, city, billing address and CNAE, and there must be one
        // company for 1 and one for 31000.
        EXPECT_EQ(texto(QStringLiteral("SELECT GROUP_CONCAT(NUCCODIGO || ':' || TPEEMPRESA || ':' || EMPRAZAOSOCIAL || "
                                       "':' || EMPENDCIDADELOC || ':' || EMPENDCOB || ':' || CNACODIGO, '|') FROM "
                                       "(SELECT * FROM EMPRESA WHERE EMPCNPJ = '31004004000171' ORDER BY NUCCODIGO)")),
            QStringLiteral("1:4:Posto Estrela Guia Combustíveis Ltda:Campinas:Conceição:4930202|"
                           "31000:4:Posto Estrela Guia Combustíveis Ltda:Campinas:Conceição:4930202"));
        // Two companies were created, but the pre-client keeps one code, and it must be that of
        // núcleo 1. The comparison itself is selected, so 1 means equal.
        EXPECT_EQ(banco(QStringLiteral("SELECT c.EMPCODIGO = e.EMPCODIGO FROM COMCLIENTE c JOIN EMPRESA e ON "
                                       "e.EMPCNPJ = c.CEPCNPJ AND e.NUCCODIGO = 1 WHERE c.CEPCODIGO = 31004"))
                      .toInt(),
            1);
        // The promotion must leave the shared list of núcleos standing on núcleo 1, with the
        // choice of several not moving it elsewhere.
        EXPECT_EQ(dmArqMain->cdsUsuNucleo->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger(), 1);

        // Again: the núcleos where the CNPJ has a company are refused, named.
        caixas.clear();
        QuandoModal(QStringLiteral("frmNucleosModal"), marcaTodos);
        clica(f->btnPromover);
        ASSERT_FALSE(caixas.texts().isEmpty());
        EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("já está cadastrado no núcleo 1")))
            << caixas.last().text.toStdString();
        EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("Posto Estrela Guia Combustíveis Ltda")));
        // Still two after the repeated promotion: the refusal created no second company in either
        // núcleo.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCNPJ = '31004004000171'")).toInt(), 2);
    });
    // The two refusals are error boxes captioned "Atenção"; nothing else failed.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
    // The other tests expect falhas() to be empty. Here refusals shown as error boxes are part of
    // the walk, so they are let through by their caption instead.
    for (const qv::MessageRequest& r : caixas.shown()) {
        if (r.icon == qv::MessageIcon::Error) {
            EXPECT_EQ(r.caption, QStringLiteral("Atenção")) << r.text.toStdString();
        }
    }
}

// Runs the pre-client search as another screen would call it. All steps happen inside the one
// PesqCliente call near the end, whose results are checked after it returns; the dialogs opened
// from the search are answered by functions registered within the outer one.
TEST_F(PreClientes, PesquisaComNovoExternoGravadoECancelado)
{
    QString razao;
    int codigo = 0;
    bool escolheu = false;
    QuandoModal(QStringLiteral("frmPesqPreCliente"), [&](QWidget* w) {
        auto* p = qobject_cast<TfrmPesqPreCliente*>(w);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->cbxPesquisa->currentText(), QStringLiteral("Razão Social"));
        // Nothing listed: OK asks for a row.
        caixas.clear();
        clica(p->btnOK);
        EXPECT_EQ(caixas.last().text, QStringLiteral("É necessário escolher ao menos um Cliente!"));
        EXPECT_TRUE(w->isVisible());

        // "Novo" cancelled: nothing searched.
        QuandoModal(QStringLiteral("frmCadClienteCRM"), [&](QWidget* r) {
            auto* f = qobject_cast<TfrmCadClienteCRM*>(r);
            // Opened from the search, the register starts on the editing page and does not let the
            // user go to its list; only saving or cancelling is left.
            EXPECT_TRUE(f->bExterno);
            EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
            EXPECT_FALSE(f->pcDadosGerais->SelectPageByUser(f->tsCadastro));
            clica(f->btnCancelar);
        });
        consulta(QString(), false);
        clica(p->btnIncluir);
        // After a cancel there is no name to bring back, so the search field must stay as it was.
        EXPECT_TRUE(p->edtPesquisa->text().isEmpty());

        // "Novo" saved: its razão social searched.
        QuandoModal(QStringLiteral("frmCadClienteCRM"), [&](QWidget* r) {
            auto* f = qobject_cast<TfrmCadClienteCRM*>(r);
            caixas.clear();
            // The first Gravar has no name and is refused. The window has to stay open, because
            // the same record is completed and saved below.
            clica(f->btnGravar);
            EXPECT_EQ(caixas.last().text, QStringLiteral("É necessário informar o Nome Fantasia ou Razão Social!"));
            EXPECT_TRUE(r->isVisible());
            digita(f->edtRazaoSocial, QStringLiteral("Lavanderia Bom Aroma Ltda"));
            foto(r, "precliente_externo.png");
            clica(f->btnGravar);
        });
        consulta(QString(), false);
        clica(p->btnIncluir);
        EXPECT_EQ(p->edtPesquisa->text(), QStringLiteral("Lavanderia Bom Aroma Ltda"));
        // The search has already run with the new name, so OK can accept the single row without a
        // further click on the list.
        EXPECT_EQ(p->cdsCadCliente->RecordCount(), 1);
        foto(w, "precliente_pesquisa.png");
        clica(p->btnOK);
    });
    // Returns once the dialog is closed. codigo and razao are filled by the call, and true means
    // that a pre-client was chosen.
    escolheu = TfrmPesqPreCliente::PesqCliente(codigo, razao, principal.get());
    EXPECT_TRUE(escolheu);
    EXPECT_EQ(razao, QStringLiteral("Lavanderia Bom Aroma Ltda"));
    // Looks the returned code up in the database, which ties the two results together: the code
    // must belong to the very pre-client whose name came back.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT CEPRAZAOSOCIAL FROM COMCLIENTE WHERE CEPCODIGO = ?"), {codigo}).toString(), razao);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
