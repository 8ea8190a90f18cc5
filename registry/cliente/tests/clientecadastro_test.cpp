// The client registry through its screen against the stand-ins: the list and
// its colours, "Novo" from the CNPJ lookup, the addresses from a postal code,
// each check of "Gravar", deleting, the blocks, the status change with the
// master user and the movement log; a screenshot of each tab.
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/tests/cadastro.h"

#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/cnpj/clienteinputcnpj.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"
#include "server/cnpj-standin/cnpj_standin.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using qv::data::TClientDataSet;

namespace {

class Clientes : public registrotest::CadastroCliente {
protected:
    void AntesDoForm() override
    {
        // A fatal failure here returns from this function alone; the base SetUp() looks at
        // HasFatalFailure() right after the call and stops before building the form.
        ASSERT_GT(receita.start(), 0);
        // The address is asked for after start() has succeeded. The variable belongs to the whole
        // process, which is why TearDown() has to remove it again.
        qputenv("QUILVANE_URL_CONSULTA_CNPJ", receita.baseUrl().toString().toUtf8());
    }
    void TearDown() override
    {
        // The base goes first because it destroys the form: the lookup address stays set for as
        // long as the form lives.
        registrotest::CadastroCliente::TearDown();
        qunsetenv("QUILVANE_URL_CONSULTA_CNPJ");
    }
    // "Novo" with the CNPJ dialog driven as a user would: `captcha` true types the right one.
    void novo(const QString& cnpj, bool consulta)
    {
        // The dialog runs modally inside the click at the end of this method, so the code that
        // drives it must be queued beforehand; the zero timer fires from the dialog's own event
        // loop. Queued after the click it would come too late, with the dialog still waiting for a
        // user.
        QTimer::singleShot(0, [this, cnpj, consulta] {
            auto* d = frmClienteInputCNPJ;
            // An ASSERT inside the lambda leaves the lambda only; the test itself goes on and
            // fails at its next check.
            ASSERT_NE(d, nullptr);
            d->edtCNPJ->setText(cnpj);
            // With `consulta` false the dialog is closed with whatever `cnpj` was put in the edit
            // and no lookup is asked for.
            if (!consulta) {
                d->Close();
                return;
            }
            d->edtCaptcha->setText(receita.ultimoCaptcha());
            d->btnConsultar->click();
        });
        // Returns once the dialog has closed, so callers can check the dataset's state on the next
        // line.
        form->btnIncluir->click();
    }

    qv::standin::CnpjStandin receita;
};

} // namespace

TEST_F(Clientes, ListSearchKindsAndColours)
{
    EXPECT_EQ(form->windowTitle(), "Cadastro - Clientes");
    // The global pointer must name the form the fixture built.
    EXPECT_EQ(frmClienteCadastro, form.get());
    struct {
        int tipo;
        const char* texto;
        // The codes in the order the list gives them: QList compares position by position, so
        // "ltda" must yield 3, 1, 4 and not merely those three. "quatro" searched as a code finds
        // nothing instead of failing or listing everything.
        QList<int> codigos;
    } casos[] = {{0, "4", {4}}, {0, "quatro", {}}, {1, "ltda", {3, 1, 4}}, {2, "santa", {5}}, {3, "4572", {2}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        pesquisa(c.tipo, QString::fromUtf8(c.texto));
        QList<int> r;
        // The default demo's own companies (codes below 40); the eSocial and
        // billing demo companies (40, 20000 on) are left out of the comparison.
        for (e()->First(); !e()->Eof(); e()->Next())
            if (e()->FieldByName("EMPCODIGO")->AsInteger() < 40)
                r << e()->FieldByName("EMPCODIGO")->AsInteger();
        EXPECT_EQ(r, c.codigos);
    }
    struct {
        QVariant ativa, tipo;
        // The first three rows share type 1 and differ in `ativa`, so 0 and 2 win over the colour
        // of the type. An invalid QColor() means the row gets no colour of its own: expected for
        // null values and for a type without a colour, such as 9.
        QColor cor;
    } cores[] = {{0, 1, QColor(255, 204, 188)}, {2, 1, QColor(168, 55, 134)}, {1, 1, QColor(212, 212, 212)},
        {1, 4, QColor(255, 249, 196)}, {QVariant(), QVariant(), QColor()}, {1, 9, QColor()}};
    for (const auto& c : cores)
        EXPECT_EQ(TfrmClienteCadastro::CorLinha(c.ativa, c.tipo), c.cor);
    // The last case left the list on the rows found for 4572; the search is run again without a
    // text before the picture is taken.
    pesquisa(1, "");
    foto(form->tsDadosGerais, "clientes_lista.png");
}

// Follows one company through its whole life: lookup, the checks of "Gravar" one after another,
// addresses, saving, reading back and deletion. Each step works on the row the previous one left,
// so the order cannot be changed.
TEST_F(Clientes, NewCompanyFromTheCnpjLookupAddressesSavedReopenedAndDeleted)
{
    // Hides the fixture's recorder of the same name, so the counts and last() below concern only
    // the boxes shown from here on.
    qv::ScopedMessageRecorder caixas;
    novo("11222333000181", true);
    ASSERT_EQ(e()->State(), qv::data::DataSetState::Insert);
    EXPECT_EQ(v("EMPCNPJ").toString(), "11222333000181");
    EXPECT_EQ(v("EMPRAZAOSOCIAL").toString(), "Cerâmica Nova Era Indústria e Comércio Ltda");
    EXPECT_EQ(v("EMPDDD").toString(), "11");
    EXPECT_EQ(v("EMPTELEFONE").toString(), "34567890");
    // The field names are put together from a prefix and the address suffix, such as EMPEND + COR
    // = EMPENDCOR. One lookup fills the three addresses, with the street type split from the
    // street name.
    for (const char* s : {"LOC", "COR", "COB"}) {
        EXPECT_EQ(e()->FieldByName(QString("EMPENDTIPO") + s)->AsString(), "Rua");
        EXPECT_EQ(e()->FieldByName(QString("EMPEND") + s)->AsString(), "das Olarias");
        EXPECT_EQ(e()->FieldByName(QString("EMPENDCEP") + s)->AsString(), "01001000");
    }
    EXPECT_EQ(v("EMPATIVA").toInt(), 1);
    // A new company may still choose its type, but its active flag is locked from the start. In
    // edit mode both are locked, as the test of the checks shows.
    EXPECT_TRUE(form->rgTipoEmpresa->isEnabled());
    EXPECT_FALSE(form->chkAtiva->isEnabled());
    EXPECT_TRUE(v("CNACODIGO").toString().isEmpty()); // the lookup's CNAE is not among the customer's

    // The checks, in order, before the company can be saved.
    form->btnGravar->click();
    EXPECT_EQ(caixas.last().text, "Grau de Risco inválido!");
    EXPECT_EQ(form->pcCliente->ActivePage(), form->tsDadosGerais);
    // "Gravar" stops at the first check that fails, so each fault is mended in turn to bring up
    // the next message.
    define("EMPGRAURISCO", 2);
    form->btnGravar->click();
    EXPECT_EQ(caixas.last().text, "CNAE Inválido!!");
    form->edtCNAECodigo->setFocus();
    define("CNACODIGO", "2539001");
    // The CNAE lookup hangs on the Return key in this edit. sendEvent() delivers the key
    // synchronously, so the result can be checked on the next line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->edtCNAECodigo, &enter);
    EXPECT_EQ(v("CNADESCRICAO").toString(), "Serviços de usinagem, tornearia e solda");
    // The lookup brings the risk degree along and replaces the 2 written above with 3.
    EXPECT_EQ(v("EMPGRAURISCO").toInt(), 3);
    form->btnGravar->click();
    EXPECT_EQ(caixas.last().text, "Tipo de Empresa inválida.");
    define("TPEEMPRESA", 1);

    // The correspondence address from another postal code, the billing one copied.
    define("EMPENDCEPCOR", "57020000");
    define("EMPENDNUMEROCOR", "77");
    // QChar(13) is the Return key as the handler receives it. The number 77 was written before the
    // lookup and must survive it, since only what the postal code determines is replaced.
    form->ConsultaCEP("COR", QChar(13));
    EXPECT_EQ(v("EMPENDCOR").toString(), "Rua do Comércio");
    EXPECT_EQ(v("EMPENDCIDADECOR").toString(), "Maceió");
    EXPECT_EQ(v("EMPENDNUMEROCOR").toString(), "77");
    EXPECT_EQ(v("EMPENDCIDADELOC").toString(), "Sao Paulo"); // only that set
    define("EMPENDCEPCOB", "1234567"); // seven digits: nothing
    form->ConsultaCEP("COB", QChar(13));
    EXPECT_EQ(v("EMPENDCOB").toString(), "das Olarias");
    // Spoils the billing street so that the copy shows: the button brings back "das Olarias", the
    // street of LOC, while COR holds "Rua do Comércio" by now. That tells which address is the
    // source.
    define("EMPENDCOB", "Outra");
    form->btnIncEndCobranca->click();
    EXPECT_EQ(v("EMPENDCOB").toString(), "das Olarias");
    foto(form->tsEnderecos, "clientes_enderecos.png");
    // "Dia Abertura" is on the tab, bound but hidden.
    ASSERT_NE(form->edtDiaFatIni, nullptr);
    // isHidden() speaks of the control itself; isVisible() would also be false merely because its
    // tab is not in front.
    EXPECT_TRUE(form->edtDiaFatIni->isHidden());
    EXPECT_EQ(form->edtDiaFatIni->DataField(), "EMPDIAFATINI");
    EXPECT_TRUE(form->tsEnderecos->isAncestorOf(form->edtDiaFatIni));
    foto(form->tsDadosGerais, "clientes_dados_gerais.png");

    // Drops the messages of the refused attempts, so that a count of zero below means this save
    // was silent.
    caixas.clear();
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    // A successful save leaves the maintenance page and has nothing pending; a refused one stays
    // on tsManutencao.
    EXPECT_EQ(form->pcDadosGerais->ActivePage(), form->tsCadastro);
    EXPECT_EQ(e()->ChangeCount(), 0);

    // Searched again so that the values checked next come from the stored row and not from the
    // edit buffer. The CNPJ is the key because the code was assigned on saving and is not known
    // yet.
    pesquisa(3, "11222333000181");
    ASSERT_EQ(e()->RecordCount(), 1);
    const int codigo = v("EMPCODIGO").toInt();
    EXPECT_GT(codigo, 5);
    EXPECT_EQ(v("EMPENDCIDADECOR").toString(), "Maceió");
    EXPECT_EQ(v("EMPMEDICINA").toInt(), 1);

    // The answer must be in place before the click, because the question is asked inside it.
    caixas.answer(qv::Yes);
    form->btnExcluir->click();
    EXPECT_EQ(caixas.last().text, "Deseja excluir o registro ?");
    pesquisa(0, QString::number(codigo));
    EXPECT_EQ(e()->RecordCount(), 0);
}

// Covers the two ways "Novo" leaves the normal path: a CNPJ already in use ends in a search
// result, and an empty dialog ends in a blank new row.
TEST_F(Clientes, NewWithACnpjAlreadyRegisteredOrNothingTyped)
{
    qv::ScopedMessageRecorder caixas;
    caixas.answer(qv::Yes);
    novo("11444777000161", true);
    EXPECT_EQ(caixas.last().text, "Existe 1 empresa(s) cadastrado com esse CNPJ, deseja visualizar?");
    // Answering yes gives up the new company: the dataset is browsing the one already registered,
    // with no insertion pending.
    EXPECT_EQ(e()->State(), qv::data::DataSetState::Browse);
    EXPECT_EQ(e()->RecordCount(), 1);
    EXPECT_EQ(v("EMPCODIGO").toInt(), 1);

    // Two more companies with that CNPJ: the question counts all three.
    server->db().exec(
        QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL, EMPCNPJ) VALUES "
                       "(7001, 1, 'Filial A', '11444777000161'), (7002, 1, 'Filial B', '11444777000161')"));
    novo("11444777000161", true);
    EXPECT_EQ(caixas.last().text, "Existe 3 empresa(s) cadastrado com esse CNPJ, deseja visualizar?");
    EXPECT_EQ(e()->RecordCount(), 3);
    // The extra rows were put in by SQL, past the registry's checks, and are taken out the same
    // way.
    server->db().exec(QStringLiteral("DELETE FROM EMPRESA WHERE EMPCODIGO IN (7001, 7002)"));

    novo("", false); // cancelled with nothing typed
    // Closing the dialog without a CNPJ does not cancel "Novo": a row is still inserted, with the
    // defaults checked below and no name or CNPJ.
    ASSERT_EQ(e()->State(), qv::data::DataSetState::Insert);
    EXPECT_TRUE(v("EMPCNPJ").toString().isEmpty());
    EXPECT_TRUE(v("EMPRAZAOSOCIAL").toString().isEmpty());
    EXPECT_EQ(v("EMPMEDICO").toInt(), 1);
    EXPECT_EQ(v("EMPASORISINEXISTENTE").toInt(), 0);
    form->btnCancelar->click();
}

// Keeps one company in edit throughout. Each block breaks one thing, reads the message and repairs
// it, so that the last save can pass.
TEST_F(Clientes, EveryCheckOfGravarWithItsMessageAndTab)
{
    pesquisa(0, "3");
    form->btnAlterar->click();
    ASSERT_EQ(e()->State(), qv::data::DataSetState::Edit);
    EXPECT_FALSE(form->rgTipoEmpresa->isEnabled());
    EXPECT_FALSE(form->chkAtiva->isEnabled());
    // One fault per case: the field, the value that breaks it, the message, and the tab "Gravar"
    // must bring to the front so the user sees the field. A name of three blanks counts as empty,
    // and an invalid QVariant writes null.
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* texto;
        qv::ui::TTabSheet* aba;
    } casos[] = {
        {"EMPRAZAOSOCIAL", "   ", "Razão Social inválida!", form->tsDadosGerais},
        {"EMPINSCESTADUAL", "110042490115", "Inscrição Estadual inválida!", form->tsDadosGerais},
        {"EMPGRAURISCO", QVariant(), "Grau de Risco inválido!", form->tsDadosGerais},
        {"CNADESCRICAO", "", "CNAE Inválido!!", form->tsDadosGerais},
        {"TPEEMPRESA", QVariant(), "Tipo de Empresa inválida.", form->tsDadosGerais},
        {"EMPMEDICO", QVariant(), "Médico Coordenador Inválido!", form->tsDadosAdmMedicos},
        {"EMPVALLIBERACAO", 2, "Regra de Liberação inválida!", form->tsDadosAdmMedicos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The good value is put back at the end of the case. Left broken, it would be met again in
        // the next case, which expects a single message of its own.
        const QVariant antes = v(c.campo);
        define(c.campo, c.valor);
        // A recorder per case makes the count start from zero each time.
        qv::ScopedMessageRecorder caixas;
        form->btnGravar->click();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, c.texto);
        EXPECT_EQ(form->pcCliente->ActivePage(), c.aba);
        EXPECT_EQ(form->pcDadosGerais->ActivePage(), form->tsManutencao);
        define(c.campo, antes);
    }
    { // a state registration needs the location state
        // This registration is valid (it ends in 4 where the refused one above ends in 5), so the
        // missing state is the only thing left to complain about.
        define("EMPINSCESTADUAL", "110042490114");
        define("EMPENDESTADOLOC", "");
        qv::ScopedMessageRecorder caixas;
        form->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Estado inválido!");
        EXPECT_EQ(form->pcCliente->ActivePage(), form->tsEnderecos);
        define("EMPENDESTADOLOC", "SP");
    }
    {
        define("EMPMEDICO", 3);
        // Doctor option 3 clashes with a third-party code of 0. Putting the doctor back to 1 is
        // enough; the code stays 0 and the final save accepts it.
        define("TERCODIGO", 0);
        qv::ScopedMessageRecorder caixas;
        form->btnGravar->click();
        EXPECT_EQ(
            caixas.last().text, "Existe(m) incompatibilidade(s) entre o Médico Coordenador e o Código do Terceiro!");
        define("EMPMEDICO", 1);
    }
    // A valid state registration of São Paulo and billing blocked: saved with the three blocks.
    define("EMPINSCESTADUAL", "110042490114");
    form->pcCliente->SetActivePage(form->tsDadosFinanceiro);
    // Clicked like a user would, because the ticks of the other two blocks and the locking of the
    // general one are what is under test.
    form->chkBloqFaturamento->click();
    EXPECT_TRUE(form->chkBloqueioGeral->isChecked());
    EXPECT_TRUE(form->chkBloqComplementar->isChecked());
    EXPECT_FALSE(form->chkBloqueioGeral->isEnabled());
    foto(form->tsDadosFinanceiro, "clientes_financeiro.png");
    form->chkBloqFaturamento->click();
    EXPECT_TRUE(form->chkBloqueioGeral->isEnabled());
    EXPECT_TRUE(form->chkBloqueioGeral->isChecked()); // left as they were
    // The fields are written as 0, 0 and 1, yet come back as 1, 1, 1 after saving: a billing block
    // carries the other two with it even when their own fields say otherwise.
    define("EMPBLOQGERAL", 0);
    define("EMPBLOQCOMP", 0);
    define("EMPBLOQFATURAMENTO", 1);
    // "Gravar" takes the CNPJ as it is (an old number whose check digits fail).
    define("EMPCNPJ", "33445566000100");
    qv::ScopedMessageRecorder caixas;
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    // Searching again reads the stored company, so the checks below see what was really saved.
    pesquisa(0, "3");
    EXPECT_EQ(QList<int>({v("EMPBLOQFATURAMENTO").toInt(), v("EMPBLOQGERAL").toInt(), v("EMPBLOQCOMP").toInt()}),
        QList<int>({1, 1, 1}));
    EXPECT_EQ(v("EMPINSCESTADUAL").toString(), "110042490114");
    EXPECT_EQ(v("EMPCNPJ").toString(), "33445566000100");
}

TEST_F(Clientes, DeleteRefusedByTheServerAsksNothing)
{
    pesquisa(0, "1"); // a company with employees
    qv::ScopedMessageRecorder caixas;
    form->btnExcluir->click();
    // A single box means the server was consulted before any confirmation: the user is not asked
    // about a deletion that cannot happen.
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "A empresa possui funcionários cadastrados e não pode ser excluída.");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // The search is repeated to show that the company is still stored, not just still on the
    // screen.
    pesquisa(0, "1");
    EXPECT_EQ(e()->RecordCount(), 1);
}

// "Pesquisar" of the logo stores a JPEG file in EMPLOGO; a picture in another
// format is refused with its message and leaves the field as it was; "Limpar"
// empties it.
TEST_F(Clientes, LogoTakesOnlyAJpegAndLimparEmptiesIt)
{
    QTemporaryDir pasta;
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    const QString jpeg = pasta.filePath("logo.jpg");
    const QString png = pasta.filePath("logo.png");
    // Asserted here so that an image format Qt cannot write is not mistaken for a failure of the
    // screen.
    ASSERT_TRUE(imagem.save(jpeg, "JPEG"));
    ASSERT_TRUE(imagem.save(png, "PNG"));
    edita(1);
    // edita() reports through ASSERT, which returns from edita() only; the test has to stop
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    QString escolhido = png;
    // Takes the place of the file picker. `escolhido` is captured by reference, so assigning it
    // later changes what the next click picks.
    form->EscolheLogo = [&escolhido] { return escolhido; };
    const QVariant antes = v("EMPLOGO");

    qv::ScopedMessageRecorder caixas;
    form->btnPesquisarLogo->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "As imagens deverão obrigatoriamente estar na extensão JPEG.");
    EXPECT_EQ(v("EMPLOGO"), antes);

    escolhido = jpeg;
    form->btnPesquisarLogo->click();
    // Still the one box from the PNG: the JPEG was accepted silently.
    EXPECT_EQ(caixas.count(), 1);
    QFile arquivo(jpeg);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The field holds the file's bytes exactly as they are on disk; the picture is not encoded
    // again.
    EXPECT_EQ(v("EMPLOGO").toByteArray(), arquivo.readAll());
    EXPECT_TRUE(editando());

    form->btnLimpar->click();
    // Null and not an empty value, so the column ends up without a picture.
    EXPECT_TRUE(e()->FieldByName(QStringLiteral("EMPLOGO"))->IsNull());
    form->btnCancelar->click();
}

// Walks the status change in three stages: no master dialog registered, dialog and reason both
// given, and reason refused. The routines registered along the way stay in force for the later
// stages.
TEST_F(Clientes, StatusChangeWithTheMasterUserAndTheMovementLog)
{
    pesquisa(0, "3");
    form->btnAlterar->click();
    { // the master-user dialog is not in this version: the user is told, nothing is written
        qv::ScopedMessageRecorder caixas;
        QMouseEvent dbl(
            QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Sent to the label directly, so the event filter or handler behind the double click is
        // exercised and not just the method called further down.
        QApplication::sendEvent(form->lblAtiva, &dbl);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("AutenticaUsuarioMaster"));
        EXPECT_FALSE(form->chkAtiva->isEnabled());
    }
    // A master user and a reason: the log row carries the master's code.
    qv::core::RegistraRotinaValores("AutenticaUsuarioMaster", [](QVariantMap&) {
        // The routine reports the master user through the session; these are the values that
        // appear later in the log's user code and description.
        Sessao.MestreCodigo = "1";
        Sessao.MestreNome = "Administrador";
        return true;
    });
    qv::core::RegistraRotinaValores("TfrmEmpMovMotivo", [](QVariantMap& v) {
        // The registry has already prepared the log row: the routine only adds the reason, posts
        // and applies it.
        TClientDataSet* mov = dmArqCadastroGeral->DataSet("cdsMovimentacao");
        mov->FieldByName("MOVMOTIVO")->SetAsString("Contrato encerrado");
        mov->Post();
        // The answer travels in the map, apart from the return value: true when the server took
        // the row without errors.
        v.insert("bMotivo", mov->ApplyUpdates(0) == 0);
        return true;
    });
    qv::ScopedMessageRecorder caixas;
    form->lblAtivaDblClick(form->lblAtiva);
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    EXPECT_TRUE(form->chkAtiva->isEnabled());
    define("EMPATIVA", 0);
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    pesquisa(0, "3");
    EXPECT_EQ(v("EMPATIVA").toInt(), 0);
    form->btnAlterar->click();
    // The log is read for the company when its tab comes to the front, so the company must be open
    // in maintenance first.
    form->pcCliente->SetActivePage(form->tsMovimentacao);
    TClientDataSet* log = consulta->DataSet("cdsMovimentacao");
    ASSERT_TRUE(log->Active());
    // Two entries: the server's, when the change was announced (before the
    // reason), and the one saved with the reason.
    ASSERT_EQ(log->RecordCount(), 2);
    // Has no step expression on purpose: it walks to the first entry without a title, which is the
    // server's own, and leaves the cursor there for the checks below.
    for (log->First(); !log->Eof() && !log->FieldByName("MOVTITULO")->AsString().isEmpty();)
        log->Next();
    ASSERT_FALSE(log->Eof());
    EXPECT_EQ(log->FieldByName("MOVDESCRICAO")->AsString(), "Inativação da Empresa pelo Usuário Administrador");
    EXPECT_TRUE(log->FieldByName("MOVMOTIVO")->AsString().isEmpty());
    EXPECT_EQ(log->FieldByName("USUCODIGO")->AsInteger(), 1);
    // Starts at -1, a value the checks reject, so a signature that was not read cannot pass.
    int usuario = -1, revisao = -1;
    EXPECT_TRUE(LeAssinatura(log->FieldByName("ASSINA")->AsString(), usuario, revisao))
        << log->FieldByName("ASSINA")->AsString().toStdString();
    EXPECT_EQ(usuario, 1);
    EXPECT_EQ(revisao, 0);
    ASSERT_TRUE(log->Locate("MOVTITULO", "Inativação da Empresa"));
    EXPECT_EQ(log->FieldByName("MOVDESCRICAO")->AsString(), "Inativação da Empresa pelo Usuário Administrador");
    EXPECT_EQ(log->FieldByName("MOVMOTIVO")->AsString(), "Contrato encerrado");
    EXPECT_EQ(log->FieldByName("USUCODIGO")->AsInteger(), 1);
    foto(form->tsMovimentacao, "clientes_movimentacao.png");

    // No reason: the registry closes.
    qv::core::RegistraRotinaValores("TfrmEmpMovMotivo", [](QVariantMap& v) {
        // The prepared log row is cancelled and bMotivo is false, as when the user gives up on the
        // reason. Registering under the same name replaces the earlier routine.
        dmArqCadastroGeral->DataSet("cdsMovimentacao")->Cancel();
        v.insert("bMotivo", false);
        return true;
    });
    // The master user is still accepted by the routine registered above, so it is the missing
    // reason alone that closes the form and keeps the type locked.
    form->btnOpeDesbloqTipoEmpresaClick(form->btnOpeDesbloqTipoEmpresa);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->rgTipoEmpresa->isEnabled());
}

TEST_F(Clientes, InnerTabsGatedByTheirCodesAndOpenedForTheCompany)
{
    // Takes out the full table installed by the fixture before a restricted one goes in.
    SetAcessoTelas({});
    TTabelaNivelAcesso restrito;
    restrito.Linhas["03001001"] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    restrito.Linhas["03001005"] = TNivelAcesso{0, 0, 0, 1, 0, 0};
    restrito.Instala();
    // The fixture's form was built with full access, so a second one is built under the restricted
    // table to have its tabs decided by it.
    TfrmClienteCadastro f;
    f.show();
    EXPECT_TRUE(f.tsPostoTrabalho->TabVisible());
    EXPECT_FALSE(f.tsCargo->TabVisible());
    EXPECT_FALSE(f.tsMovimentacao->TabVisible());
    EXPECT_TRUE(f.tsDadosGerais->TabVisible());
    f.cbxTipoPesquisa->setCurrentIndex(0);
    f.edtPesquisa->setText("1");
    f.btnPesquisar->click();
    f.btnAlterar->click();
    f.pcCliente->SetActivePage(f.tsPostoTrabalho);
    EXPECT_EQ(emp->cdsPostoTrabalho->RecordCount(), 2);
    f.pcCliente->SetActivePage(f.tsContatos);
    EXPECT_EQ(emp->cdsEmpContato->RecordCount(), 2);
    // Saved directly because foto() would photograph the fixture's form.
    EXPECT_TRUE(qv::ui::SaveScreenshot(&f, qv::testing::outputDir("registry") + "/clientes_postos.png"));
    f.btnCancelar->click();
    // The restricted table goes out and the fixture's comes back before the test returns.
    SetAcessoTelas({});
    acesso.Instala();
}

// The tabs read their rows when they first come to the front: a company opened,
// changed on "Dados Gerais" and saved, another opened and cancelled, the first
// saved again and the form closed, with no other tab ever shown, keeps every
// child row and every other column exactly as stored.
TEST_F(Clientes, SavedWithTabsNeverShownLosesNothing)
{
    auto sql = [this](const QString& consulta, const QVariantList& valores = {}) {
        return server->db().scalar(consulta, valores).toString();
    };
    // Every column of the company's rows of a table but those named, one row a line.
    auto linhas = [&](const QString& tabela, const QStringList& fora) {
        // The columns are read from the table itself, so a column added later is compared without
        // a change here.
        QStringList colunas;
        for (const QString& c :
            sql(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info(?)"), {tabela}).split(','))
            if (!fora.contains(c))
                colunas << QStringLiteral("quote(%1)").arg(c);
        // quote() keeps null apart from an empty text and stops one null from turning the whole
        // joined row into null, which group_concat would skip. Sorting the rows makes the result
        // independent of storage order. Two columns A and B give quote(A) || '|' || quote(B).
        return sql(QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM %2 WHERE EMPCODIGO = 1 "
                                  "ORDER BY r)")
                       .arg(colunas.join(QStringLiteral(" || '|' || ")), tabela));
    };
    // The company's checks on "Gravar" want a CNAE and a coordinating doctor.
    server->db().exec(QStringLiteral("UPDATE EMPRESA SET CNACODIGO = '2539001', CNADESCRICAO = 'Serviços de usinagem', "
                                     "EMPGRAURISCO = 3, EMPMEDICO = 1 WHERE EMPCODIGO = 1"),
        {});
    const QStringList filhos{"EMPCONTATO", "EMPANALISEATIVA", "EMPARQUIVO", "POSTOTRABALHO", "CARGO", "EMPADICIONAL",
        "EMPFATURAMENTOFIXO", "EMPUSUARIO", "EMPCONTFATURAMENTO", "EMPSERVICOS", "GRUPOFATURAMENTO", "EMPPROFISSIONAL",
        "EMPPROEXAME", "ATENDIMENTOEXTERNO"};
    // The columns a save is expected to change: the name typed below and the row's signature. They
    // are left out of the comparison.
    const QStringList mudam{"EMPFANTASIA", "ASSINA"};
    QMap<QString, QString> antes;
    for (const QString& t : filhos) {
        antes[t] = linhas(t, {});
        // Without rows to begin with, comparing before and after would prove nothing for that
        // table.
        EXPECT_FALSE(antes[t].isEmpty()) << t.toStdString(); // the demo company has rows of each
    }
    const QString empresa = linhas(QStringLiteral("EMPRESA"), mudam);

    auto* fantasia = form->findChild<QLineEdit*>(QStringLiteral("edtEMPFANTASIA"));
    ASSERT_NE(fantasia, nullptr);
    auto grava = [&](const QString& texto) {
        edita(1);
        ASSERT_EQ(form->pcCliente->ActivePage(), form->tsDadosGerais);
        // Typed through key events so the text reaches the row the way a user's does, including
        // whatever the control does as it is edited.
        fantasia->setFocus();
        fantasia->selectAll();
        for (const QChar c : texto) {
            // keyClick() takes a plain char, which cannot carry letters such as the "ç" and "õ" of
            // "Construções"; those are sent as an event with their text.
            if (c.unicode() < 128)
                QTest::keyClick(fantasia, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, fantasia, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        form->btnGravar->click();
        // There is no local recorder in this test, so the fixture's counts the boxes since the
        // start.
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
    };
    grava(QStringLiteral("Horizonte Obras e Reformas"));
    // Another company is opened and cancelled between the two saves, so rows left loaded from it
    // would show up as damage to the first.
    edita(3);
    form->btnCancelar->click();
    grava(QStringLiteral("Horizonte Construções e Reformas"));
    form->close();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();

    EXPECT_EQ(sql(QStringLiteral("SELECT EMPFANTASIA FROM EMPRESA WHERE EMPCODIGO = 1")),
        QStringLiteral("Horizonte Construções e Reformas"));
    EXPECT_EQ(linhas(QStringLiteral("EMPRESA"), mudam), empresa);
    for (const QString& t : filhos)
        EXPECT_EQ(linhas(t, {}), antes[t]) << t.toStdString();
}
