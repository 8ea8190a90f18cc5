// The real client path against the stand-in application server on an
// ephemeral port: CONFIG.INI, the DataSnap connection, the login of the demo
// user, the main window's show step, the server's test switches, and a server
// stopped and restarted in the middle of a session.
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/main/principal.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/testing/servidordemo.h"
#include "core/util/arquivos.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/testing/testing.h"
#include "resources/imagens/imagens.h"
#include "server/appserver/appserver.h"
#include "server/management-standin/managementapi.h"
#include <QJsonObject>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::core;

namespace {

// Adds one login step to the inherited demo environment; the tests then stop, restart or
// reconfigure its server through the inherited members.
class E2ETest : public qvtest::ProgramaDemo {
public:
    // Shows the login, authenticates the demo user and enters.
    void entra()
    {
        // A failed ASSERT returns from this function only, so the calling test carries on with its
        // own checks. Both the errors and the message boxes are printed, since a failed login may
        // show up in either.
        ASSERT_TRUE(entraComo(QStringLiteral("demo"), QStringLiteral("demo123")))
            << erros.join(QLatin1Char('\n')).toStdString() << caixas.texts().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(E2ETest, DemoLoginAndMainWindow)
{
    entra();
    EXPECT_TRUE(servidor->Conectado());
    EXPECT_EQ(Sessao.CliCodigo, 1);
    EXPECT_EQ(Sessao.UsuCodigo, 1);
    EXPECT_EQ(Sessao.GruCodigo, 1);
    EXPECT_EQ(Sessao.UsuLogin, QStringLiteral("Demo"));
    EXPECT_EQ(Sessao.UsuNome, QStringLiteral("Usuário Demonstração"));
    EXPECT_EQ(Sessao.NucCodigo, 1);
    EXPECT_EQ(Sessao.PatCodigo, 1);
    EXPECT_EQ(Sessao.NucRazaoSocial, QStringLiteral("Núcleo Centro - Demonstração"));
    EXPECT_FALSE(Sessao.ModuloM.isEmpty());
    EXPECT_FALSE(servidor->NiveisAcesso().isEmpty());

    TfrmMain m;
    // Called directly, without showing the window, so the step runs at a known point and its
    // errors can be checked on the next line.
    m.FormShow();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quilvane - Núcleo Centro - Demonstração"));
    EXPECT_EQ(m.rbStatusBar[1]->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m.rbStatusBar[3]->text(), QStringLiteral("Usuário Demonstração"));
    // The núcleo row comes from cdsConsNucleo: its logo is written as LogoQV.jpg
    // and the client's copy of the row holds it as a bitmap.
    EXPECT_EQ(Sessao.LogoArquivo, QDir(PastaTemporaria()).filePath(QStringLiteral("LogoQV.jpg")));
    QFile logo(Sessao.LogoArquivo);
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), qv::resources::logoDemonstracao());
    ASSERT_TRUE(servidor->cdsConsNucleo->Active());
    // BM is the signature that opens a BMP file, enough to tell the converted copy from the JPEG
    // bytes compared above.
    EXPECT_TRUE(servidor->cdsConsNucleo->FieldByName(QStringLiteral("NUCLOGO"))->AsBytes().startsWith("BM"));
    EXPECT_EQ(servidor->cdsConsNucleo->FieldByName(QStringLiteral("ENDERECOCOMPLETO"))->AsString(),
        QStringLiteral("Rua das Flores, 100 - Centro - 01001-000 - São Paulo - SP Tel: (11) 3333-4444"));
    m.resize(1280, 720);
    // The picture is for a person to look at; its save result is not checked, so a failed write
    // does not fail the test.
    m.grab().save(qv::testing::outputDir(QStringLiteral("login")) + QStringLiteral("/main-demo.png"));
}

TEST_F(E2ETest, RefusedAndBlockedLogins)
{
    // The credentials typed below are the valid demo ones, so the refusal can only come from this
    // switch.
    app->control().refuseLogins = true;
    TfrmLoginAcesso f;
    f.FormShow();
    f.edtLogin->setText(QStringLiteral("demo"));
    f.edtSenha->setText(QStringLiteral("demo123"));
    Protegido([&] { f.edtSenhaExit(); });
    EXPECT_FALSE(f.Logado());
    EXPECT_FALSE(caixas.last().text.isEmpty());
    EXPECT_FALSE(Aplicacao::Terminated());
    // Cleared before blocking is turned on, so the second outcome belongs to the block alone. A
    // refusal leaves the program running; a block ends it.
    app->control().refuseLogins = false;
    app->control().blockLogins = true;
    Protegido([&] { f.edtSenhaExit(); });
    EXPECT_TRUE(Aplicacao::Terminated());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(E2ETest, ServerRestartDuringWorkReconnectsAtOnce)
{
    entra();
    TfrmMain m;
    para();
    inicia(porta_); // back on the same port, its sessions forgotten
    try {
        servidor->ExisteSolicitacaoPendente(1);
        // FAIL records the failure and returns from the test; the handler below is for the
        // exception thrown by the call.
        FAIL() << "the old session still answers";
    } catch (const std::exception& e) {
        // The exception was caught here, so its text is passed by hand to the handler that
        // performs the reconnection.
        m.ApplicationEvents1Exception(QString::fromUtf8(e.what()));
    }
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.rbStatusBar[2]->text().startsWith(QStringLiteral("Última autenticação: ")));
    EXPECT_FALSE(Aplicacao::Terminated());
    // A second remote call shows that the server accepts the new session, which an open connection
    // alone would not prove.
    EXPECT_NO_THROW(servidor->ExisteSolicitacaoPendente(1));
}

TEST_F(E2ETest, ServerDownThenBackOnManualAttempt)
{
    entra();
    TfrmMain m;
    para();
    // The question comes after five automatic attempts; the server is back
    // when the user answers Yes.
    struct Volta : qv::MessageSink {
        E2ETest* t;
        int perguntas = 0;
        qv::MessageButton show(const qv::MessageRequest& q) override
        {
            // Forwarded to the recorder as well, so caixas keeps the full list while this sink is
            // installed.
            t->caixas.show(q);
            if (q.icon == qv::MessageIcon::Question) {
                ++perguntas;
                // The server is started before Yes is returned, so it is already listening when
                // the manual attempt begins.
                t->inicia(t->porta_);
                return qv::Yes;
            }
            return qv::Ok;
        }
    } volta;
    volta.t = this;
    qv::setMessageSink(&volta);
    try {
        servidor->ExisteSolicitacaoPendente(1);
        FAIL() << "a stopped server answered";
    } catch (const std::exception& e) {
        // The exact wording may vary with how the closed port is reported, so a text containing
        // Connection in either case is enough.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Connection refused"), Qt::CaseInsensitive)
            || QString::fromUtf8(e.what()).contains(QStringLiteral("Connection"), Qt::CaseInsensitive))
            << e.what();
        m.ApplicationEvents1Exception(QString::fromUtf8(e.what()));
    }
    // The sink is held by pointer and volta is local, so the recorder goes back before volta is
    // destroyed.
    qv::setMessageSink(&caixas);
    // One question means the first manual attempt succeeded and no second round was needed.
    EXPECT_EQ(volta.perguntas, 1);
    EXPECT_FALSE(Aplicacao::Terminated());
    EXPECT_TRUE(servidor->Conectado());
    EXPECT_NO_THROW(servidor->ExisteSolicitacaoPendente(1));
}

TEST_F(E2ETest, ServerDownForGoodEnds)
{
    entra();
    TfrmMain m;
    para();
    // No declines the manual attempt offered after the automatic ones, which leads to the program
    // ending.
    caixas.setDefaultAnswer(qv::No);
    try {
        servidor->ExisteSolicitacaoPendente(1);
    } catch (const std::exception& e) {
        m.ApplicationEvents1Exception(QString::fromUtf8(e.what()));
    }
    // Also guards the indexing below. If the stopped server had answered, the handler would not
    // have run and this count would fail.
    ASSERT_GE(caixas.count(), 2);
    EXPECT_EQ(caixas.shown()[0].icon, qv::MessageIcon::Question);
    EXPECT_TRUE(Aplicacao::Terminated());
    // The panel keeps the text of the last automatic attempt; answering No does not overwrite it.
    EXPECT_EQ(m.rbStatusBar[2]->text(), QStringLiteral("Tentativa de Reconexão Automática 5 de 5"));
}

TEST_F(E2ETest, ProvisioningByCnpjThenLogin)
{
    // Without this file the client has no server address and must ask for a CNPJ.
    QFile::remove(dir.filePath(QStringLiteral("CONFIG.INI")));
    qv::standin::ManagementApi api;
    ASSERT_GT(api.start(), 0);
    // The reply carries two ports, 211 and the HTTP one. Only porta_ has the test server behind
    // it, and the check on sqlDataSnap.Port confirms that it was the one taken.
    api.setCustomer(QStringLiteral("11222333000181"),
        QJsonObject{{"serHost", "127.0.0.1"}, {"cliCodigo", 1}, {"serPorta", 211}, {"msgErro", ""}, {"status", true},
            {"serProtocolo", "http"}, {"serPortaHTTP", porta_}});
    DefineEnderecoAPIGerenciamento(api.baseUrl());
    DefineSolicitaCNPJ([](QString& cnpj) {
        cnpj = QStringLiteral("11222333000181");
        return true;
    });
    entra();
    // Both overrides outlive the test unless reset, and api is local. A failed login inside entra
    // does not skip these lines, because its ASSERT leaves only entra.
    DefineSolicitaCNPJ(nullptr);
    DefineEnderecoAPIGerenciamento(QString());
    EXPECT_EQ(Sessao.CliCodigo, 1);
    // Comparing the whole list also proves that the CNPJ was looked up exactly once.
    EXPECT_EQ(api.requests(), QStringList{QStringLiteral("11222333000181")});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("CFG.CONFIG"))));
    EXPECT_EQ(modulo->sqlDataSnap.Port, QString::number(porta_));
}

TEST_F(E2ETest, NewServerVersionOffersUpdateAndEnds)
{
    // Set before FormShow, which is where the client compares versions.
    app->setServiceVersion(QStringLiteral("9.9.9.9"));
    caixas.setDefaultAnswer(qv::No);
    TfrmLoginAcesso f;
    Protegido([&] { f.FormShow(); });
    ASSERT_GE(caixas.count(), 1);
    EXPECT_TRUE(caixas.shown()[0].text.startsWith(QStringLiteral("Temos uma nova versão para você!")));
    EXPECT_TRUE(caixas.shown()[0].text.endsWith(QStringLiteral("Deseja receber a atualização agora ?")));
    // Declining the update still ends the program, so an outdated client does not reach the login.
    EXPECT_TRUE(Aplicacao::Terminated());
}

TEST_F(E2ETest, LeavingTheCnpjDialogEndsWithoutFurtherMessages)
{
    QFile::remove(dir.filePath(QStringLiteral("CONFIG.INI")));
    // Returning false plays the user leaving the dialog without giving a CNPJ.
    DefineSolicitaCNPJ([](QString&) { return false; });
    TfrmMain m; // its handler receives the login's errors
    TfrmLoginAcesso f;
    Protegido([&] { f.FormShow(); });
    DefineSolicitaCNPJ(nullptr);
    EXPECT_TRUE(Aplicacao::Terminated());
    // The full list is compared, so a second message, such as a connection error after the dialog,
    // would fail here.
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Dados do Cliente informado incorretamente")});
    EXPECT_FALSE(servidor->Conectado());
}
