// The login form and the password change against a server in memory.
#include "core/login/loginacesso.h"
#include "core/login/redefinesenha.h"
#include "core/main/tests/fakeservidor.h"
#include "core/session/aplicacao.h"
#include "core/session/crypt.h"
#include "core/session/qvconnectionconfig.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "server/tokenapi-standin/tokenapi.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace qv::core;
using namespace qv::core::testing;

namespace {

// Fixture that runs the login form and the password dialog without a network. FakeServidor answers
// and records the server calls, `caixas` records message boxes in place of showing them, and
// `erros` collects what the exception handler receives. Sessao, the connection settings and the
// termination flag are shared by the whole process, so SetUp resets them, or one test would see
// what another left behind.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sessao.Reinicia();
        // The client code 7 comes back as the first argument of the expected
        // `AbreNucleosUsuario(7,...)` calls.
        Sessao.CliCodigo = 7;
        Aplicacao::ReiniciaTerminate();
        // A fresh TEMP folder for each test, so files written there do not carry over from one
        // test to the next.
        qputenv("TEMP", temp.path().toLocal8Bit());
        // With no token stored, the first token request of a test must go out without an
        // authorization header.
        TQVConnectionConfig::GetInstance().SetToken(QString());
        TQVConnectionConfig::GetInstance().SetURL(QString());
        // The values are login, password, user code, group code and full name: ana ends up as
        // UsuCodigo 5 and GruCodigo 3. The extra `true` on bia makes hers the blocked account.
        fake.usuarios = {{QStringLiteral("ana"), QStringLiteral("Senha123"), 5, 3, QStringLiteral("Ana Souza")},
            {QStringLiteral("bia"), QStringLiteral("Senha456"), 6, 4, QStringLiteral("Bia Lima"), true}};
        // One núcleo with a single post is the case in which the form fills both boxes by itself;
        // 44 is the value expected later in Sessao.ProCodigo.
        fake.nucleos = {nucleo(1, QStringLiteral("Núcleo Centro"), {{10, QStringLiteral("Recepção")}}, 44)};
        DefineServidor(&fake);
        DefineTratadorExcecao([this](const QString& m) { erros << m; });
    }
    void TearDown() override
    {
        // The handler captures `this` and the server is a member, so both are unhooked before the
        // fixture is destroyed.
        DefineTratadorExcecao(nullptr);
        DefineServidor(nullptr);
    }
    // Does what a user does by filling both boxes and leaving the password box, but calls the exit
    // handler directly, so neither focus nor a visible window is needed. Protegido passes an
    // exception on to the handler set in SetUp, so it lands in `erros` and does not break off the
    // test.
    void autentica(TfrmLoginAcesso& f, const QString& login, const QString& senha)
    {
        f.edtLogin->setText(login);
        f.edtSenha->setText(senha);
        Protegido([&] { f.edtSenhaExit(); });
    }

    QTemporaryDir temp;
    FakeServidor fake;
    qv::ScopedMessageRecorder caixas;
    QStringList erros;
};

} // namespace

TEST_F(LoginTest, ShowConnectsAndOffersLastLogin)
{
    // Written before the form is shown, because FormShow is the step that puts the remembered
    // login into the box.
    GravaUltimoLogin(QStringLiteral("ana"));
    TfrmLoginAcesso f;
    EXPECT_EQ(f.size(), QSize(504, 285));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Quilvane - Login"));
    EXPECT_EQ(f.edtLogin->maxLength(), 30);
    // Both boxes start disabled: there is nothing to choose until a user is authenticated.
    EXPECT_FALSE(f.comboNucleo->isEnabled());
    EXPECT_FALSE(f.comboPosto->isEnabled());
    f.FormShow();
    EXPECT_TRUE(fake.conectado);
    EXPECT_EQ(f.edtLogin->text(), QStringLiteral("ana"));
    EXPECT_EQ(f.lblVersao->text(), VersaoExecutavel());
}

// Follows the shortest way in: leaving the password box authenticates and picks the only núcleo
// and post, then btnEntrarClick opens the user session, reads the module flags and asks for a
// token.
TEST_F(LoginTest, OneNucleoOnePostEntersAtOnce)
{
    qv::standin::TokenApi token;
    // An assertion and not an expectation, since the steps below need the address of a running
    // token service.
    ASSERT_GT(token.start(), 0);
    TQVConnectionConfig::GetInstance().SetURL(token.baseUrl());
    TfrmLoginAcesso f;
    f.FormShow();
    autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
    EXPECT_TRUE(f.Logado());
    EXPECT_EQ(Sessao.UsuLogin, QStringLiteral("Ana")); // lower case through NomeProprio
    EXPECT_EQ(Sessao.UsuSenha, QStringLiteral("Senha123"));
    EXPECT_EQ(Sessao.UsuCodigo, 5);
    EXPECT_EQ(Sessao.GruCodigo, 3);
    EXPECT_EQ(Sessao.UsuNome, QStringLiteral("Ana Souza"));
    EXPECT_FALSE(Sessao.Suporte);
    // The argument is the group code of ana, so the access rows are loaded for her group and not
    // for her user code.
    EXPECT_EQ(fake.conta(QStringLiteral("AbreNiveisAcesso(3)")), 1);
    EXPECT_EQ(fake.conta(QStringLiteral("AcertaDataHora")), 1);
    EXPECT_EQ(fake.conta(QStringLiteral("AbreNucleosUsuario(7,5)")), 1);
    // The remembered login keeps the typed form "ana", while the session holds "Ana".
    EXPECT_EQ(LeUltimoLogin(), QStringLiteral("ana"));
    // Both boxes filled and disabled.
    EXPECT_EQ(f.comboNucleo->currentText(), QStringLiteral("Núcleo Centro"));
    EXPECT_FALSE(f.comboNucleo->isEnabled());
    EXPECT_EQ(f.comboPosto->currentText(), QStringLiteral("Recepção"));
    EXPECT_FALSE(f.comboPosto->isEnabled());
    // The automatic choice must reach the session as well as the boxes, because these codes are
    // what the entry works with.
    EXPECT_EQ(Sessao.NucCodigo, 1);
    EXPECT_EQ(Sessao.PatCodigo, 10);

    f.btnEntrarClick();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Sessao.ProCodigo, 44);
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni(Ana,Núcleo Centro)")), 1);
    EXPECT_EQ(fake.conta(QStringLiteral("TrimAppMemorySize")), 1);
    // The text stops before the third argument, so calls that differ only there are counted
    // together.
    EXPECT_EQ(fake.conta(QStringLiteral("ValidaModulo(1,0,")), 3);
    EXPECT_EQ(Sessao.ModuloM, QStringLiteral("S"));
    ASSERT_EQ(token.requests().size(), 1);
    EXPECT_EQ(token.requests()[0].json.value(QStringLiteral("NUCCODIGO")).toString(), QStringLiteral("1"));
    EXPECT_EQ(token.requests()[0].json.value(QStringLiteral("CLICODIGO")).toString(), QStringLiteral("7"));
    // The token service gets the login as it was typed and not the "Ana" of the session.
    EXPECT_EQ(token.requests()[0].json.value(QStringLiteral("jwtusername")).toString(), QStringLiteral("ana"));
    EXPECT_TRUE(token.requests()[0].authorization.isEmpty());
    // Read now, because the second login below may put another token in its place.
    const QString primeiro = TQVConnectionConfig::GetInstance().Token();
    EXPECT_FALSE(primeiro.isEmpty());

    // A new login form (logoff): the token login carries the previous token.
    TfrmLoginAcesso outro;
    // FormShow is not called on this form; authentication works on the connection that the first
    // form opened.
    autentica(outro, QStringLiteral("ana"), QStringLiteral("Senha123"));
    outro.btnEntrarClick();
    ASSERT_EQ(token.requests().size(), 2);
    EXPECT_EQ(token.requests()[1].authorization, "Bearer " + primeiro.toUtf8());
}

// A login that starts with "qv." takes another road: it is checked by AutenticarAPIQV and never
// reaches AutenticaUsuario, and the session gets user and group code 0.
TEST_F(LoginTest, SupportLogin)
{
    // Two núcleos keep the form from choosing by itself, so the box must stay enabled at the end.
    fake.nucleos = {nucleo(1, QStringLiteral("Núcleo Centro")), nucleo(2, QStringLiteral("Núcleo Sul"))};
    TfrmLoginAcesso f;
    // The outer spaces and the prefix are dropped and the rest is put in upper case: "  qv.suporte
    // " reaches the server as SUPORTE.
    autentica(f, QStringLiteral("  qv.suporte "), QStringLiteral("qv"));
    EXPECT_EQ(fake.conta(QStringLiteral("AutenticarAPIQV(SUPORTE)")), 1);
    EXPECT_EQ(fake.conta(QStringLiteral("AutenticaUsuario")), 0);
    EXPECT_TRUE(f.Logado());
    EXPECT_TRUE(Sessao.Suporte);
    EXPECT_EQ(Sessao.UsuCodigo, 0);
    EXPECT_EQ(Sessao.GruCodigo, 0);
    EXPECT_EQ(Sessao.UsuNome, Sessao.UsuLogin);
    // The support password is not kept in the session, unlike that of an ordinary user.
    EXPECT_TRUE(Sessao.UsuSenha.isEmpty());
    EXPECT_EQ(fake.conta(QStringLiteral("AbreNiveisAcesso(0)")), 1);
    EXPECT_EQ(fake.conta(QStringLiteral("AbreNucleosUsuario(7,0)")), 1);
    EXPECT_EQ(fake.conta(QStringLiteral("AcertaDataHora")), 0);
    // A support login is not remembered, so the next login form does not offer it.
    EXPECT_TRUE(LeUltimoLogin().isEmpty());
    EXPECT_TRUE(f.comboNucleo->isEnabled()); // two núcleos: the user chooses

    TfrmLoginAcesso recusado;
    // The prefix is recognised in upper case too, but another name after it is refused with a
    // message of its own.
    autentica(recusado, QStringLiteral("QV.outro"), QStringLiteral("qv"));
    EXPECT_FALSE(recusado.Logado());
    EXPECT_EQ(caixas.last().text, QStringLiteral("Usuário invalido!"));
}

TEST_F(LoginTest, RefusalsCountAttemptsAndBlockedAccountEnds)
{
    TfrmLoginAcesso f;
    for (int i = 0; i < 3; ++i)
        autentica(f, QStringLiteral("ana"), QStringLiteral("errada"));
    // The form sends the number of earlier refusals with each try: three wrong passwords give 0, 1
    // and 2. Three refusals alone do not end the program.
    EXPECT_EQ(fake.tentativas, (QList<int>{0, 1, 2}));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Usuário ou senha inválidos. Verifique!"));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Informação"));
    EXPECT_FALSE(f.Logado());
    EXPECT_FALSE(Aplicacao::Terminated());

    TfrmLoginAcesso novo; // a new form starts again at 0
    autentica(novo, QStringLiteral("bia"), QStringLiteral("Senha456"));
    EXPECT_EQ(fake.tentativas.last(), 0);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Usuário bloqueado!"));
    // A blocked account ends the program at its first try, even with the right password.
    EXPECT_TRUE(Aplicacao::Terminated());
}

TEST_F(LoginTest, EmptyBoxesDoNotAuthenticate)
{
    TfrmLoginAcesso f;
    // A password made only of spaces counts as empty: the form shows its message and the server is
    // not asked.
    autentica(f, QStringLiteral("ana"), QStringLiteral("   "));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Não foi possível autenticar o Usuário. Verifique!"));
    EXPECT_EQ(fake.conta(QStringLiteral("AutenticaUsuario")), 0);
    f.edtLogin->setText(QStringLiteral("  "));
    // The same holds for the login box, where two spaces bring up the request for a user.
    f.edtLoginEnter();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Usuário!"));
}

// Walks one form through its choices in order: no núcleo, a núcleo with two posts, a new
// authentication, and a núcleo without posts. Each step starts from the state the one before it
// left.
TEST_F(LoginTest, NucleoAndPostChoice)
{
    // The first núcleo has no posts and no last value, so its ProCodigo is expected to be 0; the
    // second has two posts, so neither can be taken automatically.
    fake.nucleos = {nucleo(1, QStringLiteral("Sem Postos")),
        nucleo(2, QStringLiteral("Dois Postos"), {{20, QStringLiteral("Sala A")}, {21, QStringLiteral("Sala B")}}, 9)};
    TfrmLoginAcesso f;
    autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
    EXPECT_TRUE(f.comboNucleo->isEnabled());
    EXPECT_TRUE(f.comboNucleo->currentText().isEmpty());
    f.btnEntrarClick();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Selecione o Núcleo de Serviços !"));
    // A refused entry must stop before the server session is opened.
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni")), 0);

    // A núcleo with two posts: the post must be chosen.
    f.comboNucleo->setCurrentIndex(1);
    EXPECT_TRUE(f.comboPosto->isEnabled());
    // The session takes the first post, 20, as soon as the núcleo is chosen, yet entering still
    // asks for a post until the user picks one in the box.
    EXPECT_EQ(Sessao.PatCodigo, 20);
    f.btnEntrarClick();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Selecione o Posto de Atendimento !"));
    f.comboPosto->setCurrentIndex(1);
    EXPECT_EQ(Sessao.PatCodigo, 21);
    // The boxes show the razão social and the post's name; the code is a list column.
    EXPECT_EQ(f.comboNucleo->currentText(), QStringLiteral("Dois Postos"));
    EXPECT_EQ(f.comboPosto->currentText(), QStringLiteral("Sala B"));
    // Column 0 of the list holds the code padded to three digits: núcleo 2 reads "002".
    EXPECT_EQ(f.comboNucleo->model()->index(1, 0).data().toString(), QStringLiteral("002"));
    // A new authentication in the same form takes the box's text as the núcleo name.
    autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
    EXPECT_EQ(Sessao.NucNome, QStringLiteral("Dois Postos"));

    // Back to the núcleo without posts: the post box is cleared and disabled.
    f.comboNucleo->setCurrentIndex(0);
    EXPECT_FALSE(f.comboPosto->isEnabled());
    EXPECT_TRUE(f.comboPosto->currentText().isEmpty());
    // The code goes from 21 back to 0, so a post of the former núcleo does not stay in the
    // session.
    EXPECT_EQ(Sessao.PatCodigo, 0);
    f.btnEntrarClick();
    // A núcleo without posts can be entered with the post box empty.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Sessao.NucCodigo, 1);
    EXPECT_EQ(Sessao.NucRazaoSocial, QStringLiteral("Sem Postos"));
    EXPECT_EQ(Sessao.ProCodigo, 0);
}

// An authentication counts only for the login it was made with. Once the box says something else,
// "Entrar" must not open a session under the old user.
TEST_F(LoginTest, ChangedLoginAfterAuthenticationDoesNotEnter)
{
    TfrmLoginAcesso f;
    autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
    f.edtLogin->setText(QStringLiteral("outra"));
    f.btnEntrarClick();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni")), 0);
}

TEST_F(LoginTest, ClosingRulesAndSair)
{
    {
        TfrmLoginAcesso f;
        f.reject(); // not authenticated: the form stays
        EXPECT_FALSE(Aplicacao::Terminated());
        EXPECT_NE(f.result(), QDialog::Rejected + 100);
    }
    {
        // Authenticated but closed without "Entrar": the program ends as with "Sair".
        TfrmLoginAcesso f;
        // QDialog turns a close into a reject only while it is visible, so the form is shown
        // first.
        f.show();
        autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
        f.close();
        EXPECT_TRUE(Aplicacao::Terminated());
        EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni")), 0);
    }
    // The block above set the flag; without this reset the last check would pass whatever
    // btnSairClick did.
    Aplicacao::ReiniciaTerminate();
    {
        TfrmLoginAcesso f;
        f.btnSairClick();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_TRUE(Aplicacao::Terminated());
    }
}

TEST_F(LoginTest, ModuleFlagErrorLeavesFlagsAndClosesForm)
{
    // A marker value that no server answer gives, so a partial overwrite of the flag would be
    // noticed.
    Sessao.ModuloM = QStringLiteral("antes");
    TfrmLoginAcesso f;
    autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
    // Switched on only after the authentication, so that the failure strikes the entry step alone.
    fake.falhaModulo = true;
    Protegido([&] { f.btnEntrarClick(); });
    EXPECT_EQ(erros, QStringList{QStringLiteral("falha no servidor")});
    EXPECT_EQ(Sessao.ModuloM, QStringLiteral("antes"));
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// The authentication opens the password dialog in the middle of edtSenhaExit and goes on only when
// it closes.
TEST_F(LoginTest, MustRedefinePasswordFirst)
{
    fake.usuarios[0].definirSenha = true;
    TfrmLoginAcesso f;
    bool viu = false;
    caixas.clear();
    // The dialog blocks inside `autentica`, so the code that fills it in is queued beforehand and
    // runs from the event loop while the dialog is open.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TfrmUsuarioRedefineSenha*>(QApplication::activeModalWidget());
        // If no modal widget is active, the visible dialog is searched for among the top-level
        // widgets.
        if (!dlg)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TfrmUsuarioRedefineSenha*>(w); d && d->isVisible())
                    dlg = d;
        // A failed assertion here leaves only the lambda; `viu` then stays false and tells the
        // test body.
        ASSERT_NE(dlg, nullptr);
        viu = true;
        // The change is compulsory, so the dialog offers no way to cancel.
        EXPECT_FALSE(dlg->btnCancelar->isVisible());
        dlg->edtSenhaAtual->setText(QStringLiteral("SENHA123")); // another letter case is accepted
        dlg->edtNovaSenha->setText(QStringLiteral("NovaSenha9"));
        // The confirmation may differ in letter case. The text of the first box, "NovaSenha9", is
        // the one that is kept and hashed.
        dlg->edtConfirmaNovaSenha->setText(QStringLiteral("novasenha9"));
        dlg->btnConfirmarClick();
    });
    autentica(f, QStringLiteral("ana"), QStringLiteral("Senha123"));
    EXPECT_TRUE(viu);
    EXPECT_EQ(caixas.shown().first().text, QStringLiteral("Sua senha terá que ser redefinida!"));
    EXPECT_EQ(Sessao.UsuSenha, QStringLiteral("NovaSenha9"));
    ASSERT_EQ(fake.conta(QStringLiteral("TrocaSenha(5,")), 1);
    // The server got the salted hash and the salt.
    QString troca;
    for (const QString& c : fake.chamadas)
        if (c.startsWith(QLatin1String("TrocaSenha")))
            troca = c;
    // "TrocaSenha(" has 11 characters, so `mid(11)` starts at the first argument and `chopped(1)`
    // drops the closing bracket. Of the four parts, index 2 is the hash and index 3 the salt.
    const QStringList partes = troca.mid(11).chopped(1).split(QLatin1Char(','));
    ASSERT_EQ(partes.size(), 4);
    // The hash is taken over the password followed by the salt, in that order.
    EXPECT_EQ(partes[2], TCrypt::Sha1Hex(QStringLiteral("NovaSenha9") + partes[3]));
}

TEST_F(LoginTest, PasswordChangeChecksAndFailureKeepsPassword)
{
    // The dialog is opened here without a login, so the session must already hold the current
    // password and the user code that it works with.
    Sessao.UsuSenha = QStringLiteral("Senha123");
    Sessao.UsuCodigo = 5;
    fake.conectado = true;
    TfrmUsuarioRedefineSenha dlg;
    EXPECT_EQ(dlg.size(), QSize(277, 264));
    dlg.edtSenhaAtual->setText(QStringLiteral("outra"));
    dlg.btnConfirmarClick();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Senha Atual Inválida"));
    dlg.edtSenhaAtual->setText(QStringLiteral("senha123"));
    // The confirmation box is still empty at this point, so the message also shows that the
    // password rule is checked before the two new passwords are compared.
    dlg.edtNovaSenha->setText(QStringLiteral("curta1"));
    dlg.btnConfirmarClick();
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Sua senha deve possuir")));
    dlg.edtNovaSenha->setText(QStringLiteral("NovaSenha9"));
    dlg.edtConfirmaNovaSenha->setText(QStringLiteral("NovaSenha8"));
    dlg.btnConfirmarClick();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Senha nova não confere com a redigitada!"));
    // The three refusals above are all decided in the dialog, before the server is called.
    EXPECT_EQ(fake.conta(QStringLiteral("TrocaSenha")), 0);

    // The server refuses the change: the kept password stays and the dialog stays open.
    dlg.edtConfirmaNovaSenha->setText(QStringLiteral("NovaSenha9"));
    fake.trocaSenhaFalha = true;
    Protegido([&] { dlg.btnConfirmarClick(); });
    EXPECT_EQ(erros, QStringList{QStringLiteral("Erro ao gravar a senha")});
    EXPECT_EQ(Sessao.UsuSenha, QStringLiteral("Senha123"));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The same dialog with the same text succeeds on the next click: a failed change leaves it
    // ready for another try.
    fake.trocaSenhaFalha = false;
    dlg.btnConfirmarClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Sessao.UsuSenha, QStringLiteral("NovaSenha9"));
}

// The user's own way: type, Tab, type, click "Entrar" straight from the password box.
TEST_F(LoginTest, TypingAndClickingEnter)
{
    TfrmLoginAcesso f;
    f.show();
    f.activateWindow();
    // Keyboard focus depends on an active window, so the test stops here if the window does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::qWait(20); // the show step (connection, last login)
    f.edtLogin->setFocus();
    // Removes a login that the show step may have filled in, or the typed text would be added to
    // it.
    f.edtLogin->clear();
    QTest::keyClicks(f.edtLogin, QStringLiteral("ana"));
    QTest::keyClick(f.edtLogin, Qt::Key_Return);
    EXPECT_TRUE(f.edtSenha->hasFocus());
    QTest::keyClicks(f.edtSenha, QStringLiteral("Senha123"));
    // No handler is called by hand here: this single click has to bring about both the
    // authentication and the entry, in that order.
    QTest::mouseClick(f.btnEntrar, Qt::LeftButton);
    EXPECT_TRUE(f.Logado());
    EXPECT_EQ(f.result(), QDialog::Accepted) << caixas.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni")), 1);
}

// Leaving an empty password box normally brings up a message; on the way to "Sair" it must not,
// and the program simply ends.
TEST_F(LoginTest, ClickingSairFromEmptyPasswordEnds)
{
    TfrmLoginAcesso f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.edtSenha->setFocus();
    QTest::mouseClick(f.btnSair, Qt::LeftButton);
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Aplicacao::Terminated());
}
