// The main window: menu table and gating, the handlers' gates, the show step,
// the exception handler and the reconnection loop, and the start-up sequence.
#include "core/config/configuracao.h"
#include "core/login/loginacesso.h"
#include "core/login/splash.h"
#include "core/main/inicio.h"
#include "core/main/menu.h"
#include "core/main/principal.h"
#include "core/main/tests/fakeservidor.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/localizer.h"

#include "platform/ui/ribbon.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv::core;
using namespace qv::core::testing;

namespace {

// Class names of the screens opened so far, in order. It lies outside the fixture because TelaFake
// writes to it, and SetUp empties it for each test.
QStringList g_abertas;

// A screen that records its opening and closes at once.
class TelaFake : public QDialog {
public:
    explicit TelaFake(const QString& classe, QWidget* dono) : QDialog(dono), m_classe(classe) { }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // A screen with the property iTipoFaturamento is noted with its value, as in
        // "TfrmPreparacaoFaturamento:2". The property is read on showing, so this also proves that
        // it was set before.
        g_abertas << m_classe
                + (property("iTipoFaturamento").isValid()
                        ? QStringLiteral(":%1").arg(property("iTipoFaturamento").toInt())
                        : QString());
        // Queued and not called directly, so that the dialog is fully shown before it closes and a
        // caller waiting in its event loop gets control back.
        QTimer::singleShot(0, this, &QDialog::reject);
    }

private:
    QString m_classe;
};

void registraFake(const QString& classe)
{
    // The lambda holds its own copy of the class name, since it runs long after this function has
    // returned.
    RegistraTela(classe, [classe](QWidget* dono) -> QDialog* { return new TelaFake(classe, dono); });
}

NivelAcesso visualiza(int v)
{
    NivelAcesso n;
    n.Visualiza = v;
    return n;
}

// Fixture for the main window. It starts where a finished login leaves off: session filled, server
// connected, module flags at "S" and a post chosen. Tests then change only the part they are
// about. Menu entries open TelaFake dialogs, whose names gather in `g_abertas`.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sessao.Reinicia();
        Sessao.CliCodigo = 7;
        Sessao.NucCodigo = 1;
        Sessao.PatCodigo = 10;
        Sessao.ModuloM = Sessao.ModuloS = Sessao.ModuloA = QStringLiteral("S");
        Sessao.UsuLogin = QStringLiteral("Ana");
        // Login and password match the fake server's user below, so a reconnection can
        // authenticate again with what the session holds.
        Sessao.UsuSenha = QStringLiteral("Senha123");
        Sessao.UsuCodigo = 5;
        Aplicacao::ReiniciaTerminate();
        qputenv("TEMP", temp.path().toLocal8Bit());
        g_abertas.clear();
        fake.usuarios = {{QStringLiteral("Ana"), QStringLiteral("Senha123"), 5, 3, QStringLiteral("Ana Souza")}};
        fake.nucleos = {nucleo(1, QStringLiteral("Núcleo Centro"), {{10, QStringLiteral("Recepção")}})};
        fake.conectado = true;
        DefineServidor(&fake);
        for (const char* c : {"TfrmClienteCadastro", "TfrmTerceiroCadastro", "TfrmProfissionalCadastro",
                 "TfrmFuncionarioCadastro", "TfrmGerenciamentoAtendimento", "TfrmLiberacao", "TfrmFinArquivoRemessa",
                 "TfrmNucleoCadastro", "TfrmPreparacaoFaturamento", "TfrmDlgFuncionarioAtivo", "TfrmExaProtocolo",
                 "TfrmCadFinTipoMovimento", "TfrmRelExternoVencido", "TfrmAtendimentoFuncionario"})
            registraFake(QString::fromLatin1(c));
    }
    void TearDown() override { DefineServidor(nullptr); }

    // Runs a menu entry through ExecutaEntrada, found by its component name. An unknown name fails
    // the test, but the assertion leaves only this helper and the test body goes on.
    void abre(TfrmMain& m, const char* componente)
    {
        const EntradaMenu* e = EntradaPorComponente(QString::fromUtf8(componente));
        ASSERT_NE(e, nullptr) << componente;
        m.ExecutaEntrada(*e);
    }

    QTemporaryDir temp;
    FakeServidor fake;
    qv::ScopedMessageRecorder caixas;
};

} // namespace

// Checks the menu table itself, without a window. Component names must be unique because entries
// are looked up by them.
TEST(MenuTable, EntriesAreUniqueAndComplete)
{
    QSet<QString> componentes;
    int grandes = 0;
    for (const EntradaMenu& e : EntradasMenu()) {
        const QString c = QString::fromUtf8(e.componente);
        EXPECT_FALSE(componentes.contains(c)) << e.componente;
        componentes.insert(c);
        // A tag is 0, 1 or a screen number of seven or eight digits, which CodigoTela can turn
        // into an access code.
        EXPECT_TRUE(e.tag == 0 || e.tag == 1 || (e.tag >= 1000000 && e.tag <= 99999999)) << e.componente;
        grandes += e.tipo == TipoEntrada::Grande ? 1 : 0;
    }
    // A few entries of the table as the menu must carry them.
    const EntradaMenu* remessa = EntradaPorComponente(QStringLiteral("btnRemessa"));
    ASSERT_NE(remessa, nullptr);
    EXPECT_EQ(remessa->tag, 7003001);
    EXPECT_EQ(remessa->tipo, TipoEntrada::Pequeno);
    const EntradaMenu* agenda = EntradaPorComponente(QStringLiteral("btnAgendamento"));
    ASSERT_NE(agenda, nullptr);
    // The whole flag set is compared, so an additional gate on this entry would fail as well as a
    // missing one.
    EXPECT_EQ(agenda->portao, unsigned(PortaoPosto | PortaoM | MsgInfoBox));
    EXPECT_EQ(QString::fromUtf8(EntradaPorComponente(QStringLiteral("btnUsuários"))->abre),
        QStringLiteral("TfrmUsuarioCadastro"));
    // Screen numbers are padded to eight digits: 3001001 becomes "03001001", the form in which the
    // access rows are keyed.
    EXPECT_EQ(CodigoTela(3001001), QStringLiteral("03001001"));
    EXPECT_GT(grandes, 100);
}

TEST_F(MainTest, RibbonHoldsTabsBackstageAndStatusBar)
{
    TfrmMain m;
    // An assertion, because the loop below reads the tabs by index.
    ASSERT_EQ(m.dxRibbon1->TabCount(), 8);
    const QStringList abas
        = {"Administrativo", "Clínico", "Comercial", "Financeiro", "Técnico", "Cadastros", "eSocial", "Ajuda"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.dxRibbon1->Tab(i)->Caption(), abas[i]);
    EXPECT_EQ(m.dxRibbon1->ApplicationButtonText(), QStringLiteral("Opções"));
    QStringList backstage;
    for (QAction* a : m.dxRibbon1->Backstage()->Items())
        backstage << a->text();
    EXPECT_EQ(backstage,
        (QStringList{"Minha Conta", "Trocar Senha", "Grupos de Acesso", "Níveis de Acesso", "Usuários", "Logoff",
            "Relatorios"}));
    // The drop-down of "Funcionários" and a nested sub-menu entry are in place.
    EXPECT_EQ(m.Entrada(QStringLiteral("btnIncCat"))->text(), QStringLiteral("Lançar CAT"));
    EXPECT_EQ(m.Entrada(QStringLiteral("dxbtnRelAdmFaturamento"))->text(), QStringLiteral("Faturamento"));
    // Each row of the table must have produced an entry in the window, including those in
    // drop-downs and sub-menus.
    for (const EntradaMenu& e : EntradasMenu())
        EXPECT_NE(m.Entrada(QString::fromUtf8(e.componente)), nullptr) << e.componente;
    // Entries whose screen is not built yet stay disabled.
    EXPECT_FALSE(m.Entrada(QStringLiteral("dxbtnAnaliseRisco"))->isEnabled());
    EXPECT_TRUE(m.Entrada(QStringLiteral("dxbtnClientes"))->isEnabled());
    EXPECT_TRUE(m.Entrada(QStringLiteral("dxbtnLogoff"))->isEnabled());
}

TEST_F(MainTest, GatingByAccessRows)
{
    // Each row pairs an eight-digit screen code with its rights. The three rows cover a large
    // button that is allowed, a large one that is refused and a small one that is refused.
    fake.niveisGrupo = {{QStringLiteral("03001001"), visualiza(1)}, // Clientes
        {QStringLiteral("03001010"), visualiza(0)}, // Terceiros
        {QStringLiteral("07003001"), visualiza(0)}}; // Remessa (small)
    // Loads the rows as a login of group 3 would; GeraMenu then applies what was loaded to the
    // entries.
    fake.AbreNiveisAcesso(3);
    TfrmMain m;
    m.GeraMenu();
    EXPECT_TRUE(m.Entrada(QStringLiteral("dxbtnClientes"))->isEnabled());
    EXPECT_FALSE(m.Entrada(QStringLiteral("dxbtnTerceiros"))->isEnabled());
    EXPECT_TRUE(m.Entrada(QStringLiteral("dxbtnProfissionais"))->isEnabled()); // no row: as designed
    EXPECT_TRUE(m.Entrada(QStringLiteral("btnRemessa"))->isEnabled()); // small buttons are never gated
    EXPECT_TRUE(m.Entrada(QStringLiteral("btnExternoVencido"))->isEnabled()); // small, even with tag 0
    EXPECT_TRUE(m.Entrada(QStringLiteral("btnCadNucleoServico"))->isEnabled());
    // A later login with other rows re-gates on its show step.
    fake.niveisGrupo = {{QStringLiteral("03001010"), visualiza(1)}, {QStringLiteral("03001001"), visualiza(0)}};
    // The two rows swap their values, so Clientes must become disabled and Terceiros enabled
    // again. Gating has to work in both directions on a window that already exists.
    fake.AbreNiveisAcesso(3);
    m.GeraMenu();
    EXPECT_FALSE(m.Entrada(QStringLiteral("dxbtnClientes"))->isEnabled());
    EXPECT_TRUE(m.Entrada(QStringLiteral("dxbtnTerceiros"))->isEnabled());
}

// Disabled buttons are one barrier and the handlers' own checks another. This test runs the
// entries directly and varies the module flags and the post to see which screens open and which
// message appears.
TEST_F(MainTest, GatesOfTheHandlers)
{
    TfrmMain m;
    const QString semServico = QStringLiteral("Núcleo sem acesso a esse tipo de Serviço");
    // Every flag "N": the Any gates refuse, the ungated ones open.
    Sessao.ModuloM = Sessao.ModuloS = Sessao.ModuloA = QStringLiteral("N");
    for (const char* c :
        {"dxbtnClientes", "dxbtnTerceiros", "dxbtnProfissionais", "dxbtnFuncionariosAtivos", "dxbtnProtocoloEntrega"}) {
        // Cleared for each entry, so the count of one means that this very entry showed exactly
        // one box.
        caixas.clear();
        abre(m, c);
        ASSERT_EQ(caixas.count(), 1) << c;
        EXPECT_EQ(caixas.last().text, semServico);
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    }
    EXPECT_TRUE(g_abertas.isEmpty());
    abre(m, "btnCadNucleoServico");
    abre(m, "btnVisTpMovimento");
    // These two entries have no module gate, so they open in the order they were run even with the
    // three flags at "N".
    EXPECT_EQ(g_abertas, (QStringList{"TfrmNucleoCadastro", "TfrmCadFinTipoMovimento"}));

    // M "N", S "S", A "N": Funcionários refuses while Clientes opens.
    g_abertas.clear();
    // One flag at "S" is enough for Clientes, while Funcionários needs more than ModuloS.
    Sessao.ModuloS = QStringLiteral("S");
    abre(m, "btnCadFuncionario");
    abre(m, "dxbtnClientes");
    EXPECT_EQ(g_abertas, QStringList{"TfrmClienteCadastro"});
    // Empty flags count as not "N" for M/Any and as not "S" for Func.
    g_abertas.clear();
    // An empty flag shows that the gates ask different questions: Clientes is refused only by "N"
    // and opens, while Funcionários demands an "S" and stays shut.
    Sessao.ModuloM = Sessao.ModuloS = Sessao.ModuloA = QString();
    abre(m, "dxbtnClientes");
    abre(m, "btnCadFuncionario");
    EXPECT_EQ(g_abertas, QStringList{"TfrmClienteCadastro"});

    // No post: the post message first, even with the module.
    g_abertas.clear();
    caixas.clear();
    Sessao.ModuloM = QStringLiteral("S");
    // Post code 0 means that no post is selected, and this is checked before the module flag.
    Sessao.PatCodigo = 0;
    abre(m, "btnAgendamento");
    abre(m, "btnVisLiberacao");
    ASSERT_EQ(caixas.count(), 2);
    EXPECT_EQ(caixas.shown()[0].text, QStringLiteral("Não existe Posto de Atendimento Selecionado!"));
    EXPECT_EQ(caixas.shown()[0].caption, QStringLiteral("Informação"));
    // Both entries refuse for the same reason but present it differently: the first with an
    // information caption, the second as an error under "Atenção".
    EXPECT_EQ(caixas.shown()[1].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.shown()[1].icon, qv::MessageIcon::Error);
    EXPECT_TRUE(g_abertas.isEmpty());
    // M "N" on "Agenda" with a post: the information box.
    Sessao.PatCodigo = 10;
    Sessao.ModuloM = QStringLiteral("N");
    abre(m, "btnAgendamento");
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Informação"));
    EXPECT_EQ(caixas.last().text, semServico);
    // A public field set between creation and showing.
    Sessao.ModuloM = QStringLiteral("S");
    abre(m, "dxbtnAvulsaPreviaFaturamento");
    EXPECT_EQ(g_abertas, QStringList{"TfrmPreparacaoFaturamento:2"});
}

// Calls FormShow three times on one window, since a logoff shows the same window again. Each pass
// must replace what the previous one set, with an ordinary user, then a support session, then no
// núcleo.
TEST_F(MainTest, ShowStep)
{
    // GeraMenu is not called in this test, so a disabled Clientes entry proves that the show step
    // does the gating.
    fake.niveisGrupo = {{QStringLiteral("03001001"), visualiza(0)}};
    fake.AbreNiveisAcesso(3);
    fake.pendentes = true;
    Sessao.UsuNome = QStringLiteral("Ana Souza");
    Sessao.UltimaAutenticacao = QDateTime(QDate(2021, 3, 5), QTime(8, 30, 0));
    TfrmMain m;
    m.FormShow();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quilvane - Núcleo Centro"));
    EXPECT_EQ(m.rbStatusBar[0]->text(), QStringLiteral("Quilvane - Tecnologia para Medicina e Segurança do Trabalho"));
    EXPECT_EQ(m.rbStatusBar[1]->text(), QStringLiteral("srv.teste"));
    // The time in the session is shown day first with seconds: 5 March 2021, 8:30 becomes
    // "05/03/2021 08:30:00".
    EXPECT_EQ(m.rbStatusBar[2]->text(), QStringLiteral("Última autenticação: 05/03/2021 08:30:00"));
    EXPECT_EQ(m.rbStatusBar[3]->text(), QStringLiteral("Ana Souza"));
    EXPECT_TRUE(Sessao.RealizaAtendimento);
    EXPECT_FALSE(m.Entrada(QStringLiteral("dxbtnClientes"))->isEnabled());
    // The check for pending requests is made for the current núcleo, code 1, and its positive
    // answer raises the `balao` property to 1.
    EXPECT_EQ(fake.conta(QStringLiteral("ExisteSolicitacaoPendente(1)")), 1);
    EXPECT_EQ(m.property("balao").toInt(), 1);
    // The report register is hidden from an ordinary user and appears only in the support session
    // below.
    EXPECT_FALSE(m.Entrada(QStringLiteral("btnCadRelatorio"))->isVisible());

    // A support session shows the report register; a núcleo that answers no
    // attendance shows the server's text.
    Sessao.Suporte = true;
    // A text in the answer counts as a refusal: it is shown to the user and RealizaAtendimento
    // becomes false.
    fake.realizaRetorno = QStringLiteral("Posto não realiza atendimento");
    caixas.clear();
    m.FormShow();
    EXPECT_TRUE(m.Entrada(QStringLiteral("btnCadRelatorio"))->isVisible());
    EXPECT_FALSE(Sessao.RealizaAtendimento);
    EXPECT_EQ(caixas.shown().first().text, QStringLiteral("Posto não realiza atendimento"));

    // No núcleo row: caption without a name, no gating and no request check.
    fake.nucleo = DadosNucleo{};
    // Forgets the calls of the two earlier passes, so the zero counts below speak of the third one
    // alone.
    fake.chamadas.clear();
    m.FormShow();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quilvane - "));
    EXPECT_EQ(fake.conta(QStringLiteral("ExisteSolicitacaoPendente")), 0);
    EXPECT_EQ(fake.conta(QStringLiteral("RealizaAtendimentoNucleo")), 0);
}

TEST_F(MainTest, TranslationFileBesideTheExecutableSelectsItsSecondLanguage)
{
    {
        // With no translation file in place the localizer stays inactive, which is the state the
        // second half is compared with.
        TfrmMain semArquivo;
        EXPECT_FALSE(semArquivo.cxLocalizer->Active());
    }
    QTemporaryDir exe;
    // Must come before the window is created, because the file is looked for when the window is
    // built.
    DefinePastaExecutavel(exe.path());
    QFile ini(QDir(exe.path()).filePath(QStringLiteral("TraducaoDev.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The byte `\xea` is "ê" in Latin-1 and is not valid UTF-8 here, so the section name comes out
    // as "Português" only if the file is read in a single-byte encoding. "&Yes" has no context
    // before it, while "Cancel" is tied to QPlatformTheme.
    ini.write("[English]\r\n&Yes=&Yes\r\n[Portugu\xeas]\r\n&Yes=&Sim\r\nQPlatformTheme|Cancel=Cancelar\r\n");
    ini.close();
    {
        TfrmMain m;
        ASSERT_TRUE(m.cxLocalizer->Active());
        EXPECT_EQ(m.cxLocalizer->Languages(), (QStringList{QStringLiteral("English"), QStringLiteral("Português")}));
        // The index counts from 0, so 1 is the second section of the file.
        EXPECT_EQ(m.cxLocalizer->LanguageIndex(), 1);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        // An entry written with a context applies there only: the same word in QLineEdit stays
        // untranslated.
        EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Cancel"), QStringLiteral("Cancel"));
    }
    // Gone with the window.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    // The folder setting outlives the test, and the temporary directory is about to be removed.
    DefinePastaExecutavel(QString());
}

TEST_F(MainTest, HelpPortalAddress)
{
    // The address is built from the environment variable, the given date and the login; 5 March
    // 2021 appears as 20210305 at the start of `app`.
    qputenv("QUILVANE_URL_PORTAL_AJUDA", "https://ajuda.teste");
    EXPECT_EQ(EnderecoPortalAjuda(QDate(2021, 3, 5), QStringLiteral("Ana")),
        QStringLiteral("https://ajuda.teste/wiki/extwiki.php?app=202103057175696c76616e65&login=Ana"));
    qunsetenv("QUILVANE_URL_PORTAL_AJUDA");
    // Without the variable there is no default address; the result is empty.
    EXPECT_TRUE(EnderecoPortalAjuda(QDate(2021, 3, 5), QStringLiteral("Ana")).isEmpty());
}

TEST_F(MainTest, HelpLinksWithoutTheirSettingOpenNothingAndNameTheSetting)
{
    // Takes the place of the desktop and writes down each address it is asked to open, so no
    // browser starts during the test.
    struct Abertos final : qv::sys::Desktop {
        QStringList enderecos;
        bool openDocument(const QString& e) override
        {
            enderecos << e;
            return true;
        }
        bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
        QString defaultPrinterName() override { return QStringLiteral("Padrão"); }
        QString pickFolder(const QString&, QWidget*) override { return {}; }
    } abertos;
    // Holds the replacement in place for this scope only; it is declared after `abertos` and
    // therefore goes away before it.
    qv::sys::ScopedDesktop seam(abertos);
    TfrmMain m;
    const struct {
        const char* rotina;
        const char* variavel;
        const char* link;
    } links[] = {
        {"AjudaAcessoRemoto", "QUILVANE_URL_ACESSO_REMOTO", "Acesso Remoto"},
        {"AjudaFaleConosco", "QUILVANE_URL_FALE_CONOSCO", "Fale Conosco"},
        {"AjudaReporteProblema", "QUILVANE_URL_SUPORTE", "Reporte um Problema"},
        {"AjudaPortalAjuda", "QUILVANE_URL_PORTAL_AJUDA", "Portal de Ajuda"},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.rotina);
        // A value from the environment of the person running the tests would otherwise open the
        // link instead of naming the setting.
        qunsetenv(l.variavel);
        caixas.clear();
        // Asserts that the routine is registered, since otherwise the missing box would say
        // nothing about the setting.
        ASSERT_TRUE(ExecutaRotina(QString::fromLatin1(l.rotina)));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text,
            QStringLiteral("O endereço de \"%1\" não está configurado. "
                           "Defina a variável de ambiente %2.")
                .arg(QString::fromUtf8(l.link), QString::fromLatin1(l.variavel)));
    }
    EXPECT_TRUE(abertos.enderecos.isEmpty());
    qputenv("QUILVANE_URL_FALE_CONOSCO", "https://contato.teste/");
    ExecutaRotina(QStringLiteral("AjudaFaleConosco"));
    qunsetenv("QUILVANE_URL_FALE_CONOSCO");
    // Exactly one address in the list also shows that the four routines without a setting opened
    // nothing.
    EXPECT_EQ(abertos.enderecos, QStringList{QStringLiteral("https://contato.teste/")});
}

TEST_F(MainTest, ExceptionHandlerTexts)
{
    TfrmMain m;
    // A duplicate key reported by the database is put into words for the user, and the technical
    // text is not shown.
    m.ApplicationEvents1Exception(QStringLiteral("Violation of PRIMARY or UNIQUE KEY constraint: key violation on X"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Esse registro já está cadastrado"));
    // A message that needs no special treatment reaches the user unchanged, and neither error ends
    // the program.
    m.ApplicationEvents1Exception(QStringLiteral("Campo obrigatório"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Campo obrigatório"));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    EXPECT_FALSE(Aplicacao::Terminated());
}

// A lost connection reported to the exception handler starts the reconnection. When it works at
// once, the user sees no box and the session is authenticated again with the login and password
// kept in Sessao.
TEST_F(MainTest, ReconnectsAtFirstAttemptWithoutQuestion)
{
    TfrmMain m;
    m.ApplicationEvents1Exception(QStringLiteral("Connection Closed Gracefully."));
    EXPECT_EQ(caixas.count(), 0);
    EXPECT_TRUE(fake.conectado);
    EXPECT_EQ(fake.conta(QStringLiteral("AutenticaUsuario(Ana,0,7)")), 1);
    // The núcleos are fetched again for the same client 7 and user 5.
    EXPECT_EQ(fake.conta(QStringLiteral("AbreNucleosUsuario(7,5)")), 1);
    // The session held no such time in this test, so the 08:31:00 comes from the new
    // authentication and shows that the panel was refreshed.
    EXPECT_EQ(m.rbStatusBar[2]->text(), QStringLiteral("Última autenticação: 05/03/2021 08:31:00"));
    EXPECT_FALSE(Aplicacao::Terminated());
}

TEST_F(MainTest, AnEndedSessionIsExplainedBeforeTheProgramLogsInAgain)
{
    const QString motivo = QStringLiteral(
        "Sua sessão foi encerrada porque o seu usuário entrou no sistema em outra estação e passou do limite de 10 "
        "sessões abertas ao mesmo tempo por usuário; esta era a mais antiga.");
    struct Caso {
        QString mensagem;
        int caixas; // the explanation, when the server gave one
    };
    // The first line of the message marks the ended session, and text after the line break is the
    // server's explanation. Only the case with an explanation shows a box.
    const Caso casos[] = {
        {QStringLiteral("500 Session Expired\n") + motivo, 1},
        {QStringLiteral("500 Session Expired"), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        caixas.clear();
        // The fake server serves both cases, so its record is emptied to count one authentication
        // for each.
        fake.chamadas.clear();
        TfrmMain m;
        m.ApplicationEvents1Exception(c.mensagem);
        ASSERT_EQ(caixas.count(), c.caixas);
        if (c.caixas) {
            EXPECT_EQ(caixas.last().text, motivo);
            EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
        }
        // Then it logs in again, as for any lost session.
        EXPECT_EQ(fake.conta(QStringLiteral("AutenticaUsuario(Ana,0,7)")), 1);
        EXPECT_FALSE(Aplicacao::Terminated());
    }
}

TEST_F(MainTest, FifthAutomaticAttemptSucceeds)
{
    // Four openings fail and the fifth works, which is the last of the automatic attempts and so
    // the latest success that needs no question.
    fake.falhasAbre = 4;
    TfrmMain m;
    m.ApplicationEvents1Exception(QStringLiteral("Socket Error # 10054 Connection reset by peer."));
    EXPECT_EQ(caixas.count(), 0);
    EXPECT_EQ(fake.aberturas, 5);
    EXPECT_TRUE(fake.conectado);
}

// With the server gone, the five automatic attempts run out before the user is asked. "No" brings
// the closing message and ends the program without another try.
TEST_F(MainTest, ServerDownAsksAndEndsOnNo)
{
    fake.fora = true;
    TfrmMain m;
    QStringList painel;
    caixas.setDefaultAnswer(qv::No);
    m.ApplicationEvents1Exception(QStringLiteral("Error sending data: (10054) Connection reset"));
    EXPECT_EQ(fake.aberturas, 5);
    ASSERT_EQ(caixas.count(), 2);
    EXPECT_EQ(caixas.shown()[0].text,
        QStringLiteral("Conexão Perdida com o Servidor de Aplicação!\rGostaria tentar reestabelecê-la?"));
    EXPECT_EQ(caixas.shown()[1].text, QStringLiteral("Conexão perdida com o Servidor de Aplicação."));
    EXPECT_EQ(caixas.shown()[1].caption, QStringLiteral("Atenção"));
    // The panel still shows the last automatic attempt, since no later authentication overwrote
    // it.
    EXPECT_EQ(m.rbStatusBar[2]->text(), QStringLiteral("Tentativa de Reconexão Automática 5 de 5"));
    EXPECT_TRUE(Aplicacao::Terminated());
}

TEST_F(MainTest, ManualAttemptsThenQuestionAgainThenRecovery)
{
    fake.fora = true;
    TfrmMain m;
    int perguntas = 0;
    // Answers are queued and used up in order, one for each question.
    caixas.answer(qv::Yes); // first question: three manual attempts fail
    caixas.answer(qv::Yes); // second question: the server is back
    // The server comes back while the second question is asked.
    QObject::connect(&m, &QObject::destroyed, [] {});
    // Stands in front of the recorder to bring the server back at an exact moment: it counts the
    // questions, clears `fora` on the second and then lets the recorder give the queued answer.
    // Other boxes pass through uncounted.
    struct Volta : qv::MessageSink {
        FakeServidor* f;
        qv::ScopedMessageRecorder* r;
        int* perguntas;
        qv::MessageButton show(const qv::MessageRequest& q) override
        {
            if (q.icon == qv::MessageIcon::Question && ++*perguntas == 2)
                f->fora = false;
            return r->show(q);
        }
    } volta;
    volta.f = &fake;
    volta.r = &caixas;
    volta.perguntas = &perguntas;
    // Replaces the recorder as the receiver of the boxes only while the handler runs; it is put
    // back before `volta` goes out of scope.
    qv::setMessageSink(&volta);
    m.ApplicationEvents1Exception(QStringLiteral("Connection refused"));
    qv::setMessageSink(&caixas);
    EXPECT_EQ(perguntas, 2);
    // Five automatic attempts, three manual ones after the first "Yes" and a single one after the
    // second, which succeeds.
    EXPECT_EQ(fake.aberturas, 5 + 3 + 1);
    EXPECT_TRUE(fake.conectado);
    EXPECT_FALSE(Aplicacao::Terminated());
    EXPECT_TRUE(m.rbStatusBar[2]->text().startsWith(QStringLiteral("Última autenticação: ")));
}

// Giving up after a refused connection ends with a text about the configuration files, where a
// connection that was reset ends with the plain message of a lost connection.
TEST_F(MainTest, RefusedConnectionGivingUpShowsConfigurationMessage)
{
    fake.fora = true;
    TfrmMain m;
    caixas.setDefaultAnswer(qv::No);
    m.ApplicationEvents1Exception(QStringLiteral("Socket Error # 10061 Connection refused."));
    EXPECT_EQ(caixas.last().text,
        QStringLiteral("Não foi efetuada a conexão com o Servidor de Aplicação!\r\n"
                       "Verifique os arquivos de configuração."));
    EXPECT_TRUE(Aplicacao::Terminated());
}

// Here the connection itself comes back but the server no longer accepts the kept password. That
// is not treated as a connection failure: there is one box with the server's refusal and no
// question about trying again.
TEST_F(MainTest, RefusedReauthenticationEnds)
{
    Sessao.UsuSenha = QStringLiteral("mudada"); // changed on the server meanwhile
    TfrmMain m;
    m.ApplicationEvents1Exception(QStringLiteral("500 Session Expired"));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Usuário ou senha inválidos. Verifique!"));
    EXPECT_TRUE(Aplicacao::Terminated());
}

// With no login in the session there is nobody to authenticate, so success means the open
// connection alone.
TEST_F(MainTest, ReconnectionBeforeAnyLoginOnlyReconnects)
{
    Sessao.UsuLogin.clear();
    Sessao.UsuSenha.clear();
    fake.conectado = false;
    // The first opening fails, so the recovery happens on the second automatic attempt.
    fake.falhasAbre = 1;
    TfrmMain m;
    m.ApplicationEvents1Exception(QStringLiteral("Connection refused"));
    EXPECT_EQ(caixas.count(), 0);
    EXPECT_TRUE(fake.conectado);
    EXPECT_EQ(fake.conta(QStringLiteral("AutenticaUsuario")), 0);
    EXPECT_FALSE(Aplicacao::Terminated());
}

TEST_F(MainTest, ShutdownEndsTheServerSession)
{
    // The server session is closed under the user's login and this name, as the expected call
    // shows.
    Sessao.NucRazaoSocial = QStringLiteral("Núcleo Centro");
    int fimAnalytics = 0;
    // The hook is shared by all windows and the lambda refers to a local variable, so it is
    // emptied again after the window is gone.
    TfrmMain::AoEncerrarAnalytics() = [&] { ++fimAnalytics; };
    {
        TfrmMain m;
        m.show();
        m.close();
    }
    TfrmMain::AoEncerrarAnalytics() = nullptr;
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioFim(Ana,Núcleo Centro)")), 1);
    EXPECT_FALSE(fake.conectado);
    // The window is both closed and destroyed in the block above, yet the hook must run only once.
    EXPECT_EQ(fimAnalytics, 1);
    EXPECT_TRUE(Aplicacao::Terminated());
}

// Runs the whole start-up with a user who leaves at the login. The modules are still created in
// their order, and the result tells the caller to end.
TEST_F(MainTest, StartupSequenceAfterSairStillCreatesTheModules)
{
    QStringList criados;
    // Each step is registered under its own name and notes it when run, so the list can be
    // compared with EtapasModulos directly. The name is captured by copy because the lambda
    // outlives the loop.
    for (const QString& etapa : EtapasModulos())
        RegistraModulo(etapa, etapa, [&criados, etapa] { criados << etapa; });
    Sessao.Reinicia();
    fake.conectado = false;
    QList<int> gauges;
    QTimer sair;
    // ExecutaInicio does not return while the login is open, so a timer looks every 20 ms for a
    // visible login form and presses "Sair" on it.
    QObject::connect(&sair, &QTimer::timeout, [] {
        if (frmLoginAcesso && frmLoginAcesso->isVisible())
            frmLoginAcesso->btnSairClick();
    });
    sair.start(20);
    const ResultadoInicio r = ExecutaInicio(&fake);
    EXPECT_TRUE(r.encerrar);
    EXPECT_EQ(criados, EtapasModulos());
    QStringList esperado
        = {QStringLiteral("Criando Formulário Principal"), QStringLiteral("Criando Modulo de Aplicação")};
    esperado << EtapasModulos();
    // The status texts must name the main window and the application module first and then the
    // module steps, in the same order as they were created.
    EXPECT_EQ(StatusInicio(), esperado);
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_TRUE(fake.conectado); // showing the login connected
    // The window is handed over to the caller, which has to delete it even when the program is to
    // end.
    delete r.principal;
}

// Pictures of the splash, the login and the main window for a person to look at
// (build/test-output/login).
TEST_F(MainTest, Screenshots)
{
    const QString pasta = qv::testing::outputDir(QStringLiteral("login"));
    TfrmSplash splash;
    splash.Status(QStringLiteral("Criando Formulário Principal"));
    splash.Status(QStringLiteral("Criando Modulo de Aplicação"));
    // The gauge moves with each status text; two of them bring it to 20.
    EXPECT_EQ(splash.Gauge1->value(), 20);
    EXPECT_TRUE(splash.grab().save(pasta + QStringLiteral("/splash.png")));

    fake.nucleos
        = {nucleo(1, QStringLiteral("Núcleo Centro - Demonstração"), {{1, QStringLiteral("Recepção Principal")}})};
    TfrmLoginAcesso login;
    login.edtLogin->setText(QStringLiteral("Ana"));
    login.edtSenha->setText(QStringLiteral("Senha123"));
    // Authenticates directly, without the password box having had focus, so the picture shows both
    // boxes filled in.
    login.ValidarLogin(false);
    EXPECT_TRUE(login.grab().save(pasta + QStringLiteral("/login.png")));

    Sessao.UsuNome = QStringLiteral("Ana Souza");
    Sessao.UltimaAutenticacao = QDateTime(QDate(2021, 3, 5), QTime(8, 30, 0));
    TfrmMain m;
    m.resize(1280, 720);
    // Fills in the caption, status bar and gating, which would otherwise be missing in a picture
    // of a window that is never shown.
    m.FormShow();
    EXPECT_TRUE(m.grab().save(pasta + QStringLiteral("/main.png")));
    m.dxRibbon1->SetActiveTab(m.dxRibbon1->Tab(1));
    EXPECT_TRUE(m.grab().save(pasta + QStringLiteral("/main-clinico.png")));
}

// Logs off twice from the same window, first leaving with "Sair" and then logging in again. Only
// the second may release and rebuild modules.
TEST_F(MainTest, LogoffRebuildsAfterNewLoginAndStopsAfterSair)
{
    int liberados = 0;
    QStringList criados;
    // The last argument is the release step. This module has one and is rebuilt on logoff, while
    // the next is registered without one and is left alone.
    RegistraModulo(
        QStringLiteral("Criando Modulo de Cadastro"), QStringLiteral("cad"), [&] { criados << QStringLiteral("cad"); },
        [&] { ++liberados; });
    RegistraModulo(QStringLiteral("Criando Modulo Comercial"), QStringLiteral("com"),
        [&] { criados << QStringLiteral("com"); }); // not rebuilt by the logoff
    TfrmMain m;
    // The interval is in milliseconds: 3600000 is one hour.
    EXPECT_EQ(m.tmrNotificacao->interval(), 3600000);
    EXPECT_TRUE(m.tmrNotificacao->isActive());

    // "Sair" on the new login: nothing is rebuilt.
    QTimer sair;
    QObject::connect(&sair, &QTimer::timeout, [] {
        if (frmLoginAcesso && frmLoginAcesso->isVisible())
            frmLoginAcesso->btnSairClick();
    });
    sair.start(20);
    m.dxbtnLogoffClick();
    // Left running, this timer would also press "Sair" on the login form of the second logoff.
    sair.stop();
    EXPECT_EQ(liberados, 0);
    EXPECT_TRUE(criados.isEmpty());
    // The "Sair" above marked the program as ending, and the final check needs a clear flag.
    Aplicacao::ReiniciaTerminate();

    // A new login and "Entrar": the re-creatable objects are rebuilt and the show step runs again.
    fake.chamadas.clear();
    QTimer entra;
    QObject::connect(&entra, &QTimer::timeout, [&entra] {
        // The login form may not exist yet on the first ticks; the timer keeps running until it is
        // on screen.
        if (!frmLoginAcesso || !frmLoginAcesso->isVisible())
            return;
        // Stopped before the form is used, so that a further tick cannot repeat the login if a
        // handler lets events through.
        entra.stop();
        frmLoginAcesso->edtLogin->setText(QStringLiteral("Ana"));
        frmLoginAcesso->edtSenha->setText(QStringLiteral("Senha123"));
        frmLoginAcesso->ValidarLogin(false);
        frmLoginAcesso->btnEntrarClick();
    });
    entra.start(20);
    m.dxbtnLogoffClick();
    EXPECT_EQ(liberados, 1);
    // Only the module with a release step was created again, once, to match the single release
    // counted above.
    EXPECT_EQ(criados, QStringList{QStringLiteral("cad")});
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni")), 1);
    // The show step ran again for client 7 and núcleo 1 and set the caption anew.
    EXPECT_EQ(fake.conta(QStringLiteral("AbreNucleo(7,1)")), 1);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quilvane - Núcleo Centro"));
    EXPECT_FALSE(Aplicacao::Terminated());
}
