#pragma once
// The program's registrations against the stand-in application server with its
// demo database, logged in as the demo administrator, every data module of
// start-up created; and a helper that acts on a modal dialog once it shows.
#include "app/subsistemas.h"
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/main/modulos.h"
#include "core/session/aplicacao.h"
#include "core/session/excecao.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace registrytest {

class ServidorDemo : public ::testing::Test {
public:
    void SetUp() override
    {
        using namespace qv::core;
        Sessao.Reinicia();
        Aplicacao::ReiniciaTerminate();
        ASSERT_TRUE(dir.isValid());
        qputenv("TEMP", dir.path().toLocal8Bit());
        DefinePastaExecutavel(dir.path());
        qv::appserver::Config c;
        c.httpPort = 0;
        c.tcpPort = -1;
        c.dsUser = QStringLiteral("quilvane");
        c.dsPassword = QStringLiteral("segredo-de-teste");
        c.demo = true;
        c.dbPath = dir.filePath(QStringLiteral("demo.db"));
        Configura(c);
        app = std::make_unique<qv::appserver::AppServer>(c, qv::catalog::builtin());
        app->start();
        QFile f(dir.filePath(QStringLiteral("CONFIG.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[SERVIDOR]\r\nHOST=127.0.0.1\r\nPROTOCOLO=http\r\nPORTA=211\r\nPORTAHTTP=%1\r\n"
                               "URLAPI=http://127.0.0.1:1\r\n[CLIENTE]\r\nCODIGO=1\r\n")
                    .arg(app->httpPort())
                    .toUtf8());
        f.close();
        qputenv("QUILVANE_DATASNAP_USUARIO", "quilvane");
        qputenv("QUILVANE_DATASNAP_SENHA", "segredo-de-teste");
        modulo = std::make_unique<TdmArqMain>();
        servidor = std::make_unique<qv::core::ServidorDataSnap>(modulo.get());
        DefineServidor(servidor.get());
        DefineTratadorExcecao([this](const QString& m) { erros << m; });
        qv::app::RegistraSubsistemas();
        // Record stamps by the stand-in's clock, as start-up installs them.
        ContextoAssinatura ctx;
        TdmArqMain* dm = modulo.get();
        ctx.horaServidor = [dm] {
            TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
            return proxy.AcertaDataHora();
        };
        ctx.nucleo = [] { return Sessao.NucCodigo; };
        ctx.usuario = [] { return Sessao.UsuCodigo; };
        ctx.retornaAssina = [dm](const QString& a) {
            TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
            return proxy.RetornaAssina(a);
        };
        DefineContextoAssinatura(ctx);
        TfrmLoginAcesso login;
        login.FormShow();
        login.edtLogin->setText(QStringLiteral("demo"));
        login.edtSenha->setText(QStringLiteral("demo123"));
        Protegido([&] { login.edtSenhaExit(); });
        Protegido([&] { login.btnEntrarClick(); });
        ASSERT_EQ(login.result(), QDialog::Accepted);
        for (const QString& etapa : EtapasModulos())
            CriaModulos(etapa);
        // Every button enabled, as for a support login; screens' own rules aside.
        acesso.Suporte = true;
        acesso.Instala();
        caixas.clear();
        erros.clear();
    }
    void TearDown() override
    {
        using namespace qv::core;
        SetAcessoTelas({});
        LiberaModulos();
        DefineContextoAssinatura({});
        DefineTratadorExcecao(nullptr);
        DefineServidor(nullptr);
        servidor.reset();
        modulo.reset();
        app.reset();
        DefinePastaExecutavel(QString());
    }
    // Stand-in settings a test may change before the server starts.
    virtual void Configura(qv::appserver::Config&) {}

    QStringList textos() const { return caixas.texts(); }

    QTemporaryDir dir;
    std::unique_ptr<qv::appserver::AppServer> app;
    std::unique_ptr<TdmArqMain> modulo;
    std::unique_ptr<qv::core::ServidorDataSnap> servidor;
    qv::ScopedMessageRecorder caixas;
    QStringList erros;
    TTabelaNivelAcesso acesso;
};

// Once the active modal window is the named dialog, runs fn on it (on the event
// loop of that dialog). Gives up after a few seconds, failing the test.
inline void QuandoModal(const QString& nome, std::function<void(QWidget*)> fn)
{
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    auto passo = std::make_shared<std::function<void()>>();
    *passo = [nome, fn, relogio, passo] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == nome && w->isVisible()) {
            fn(w);
            return;
        }
        if (relogio->elapsed() > 8000) {
            ADD_FAILURE() << "dialog never shown: " << nome.toStdString();
            if (w)
                static_cast<QDialog*>(w)->reject();
            return;
        }
        QTimer::singleShot(10, *passo);
    };
    QTimer::singleShot(0, *passo);
}

// Types a text into an edit as the user would (a bound edit then writes its field).
inline void Digita(QLineEdit* e, const QString& texto)
{
    e->setText(texto);
    emit e->textEdited(texto);
}

template <class T>
T* Como(QWidget* w)
{
    T* t = qobject_cast<T*>(w);
    EXPECT_NE(t, nullptr);
    return t;
}

} // namespace registrytest
