#pragma once
// Test fixtures against the in-process stand-in application server with its demo
// database, in the two ways tests reach it:
//   ConexaoDemo  - the main data module connected straight to the stand-in and
//                  the demo user logged in on that connection (no login form);
//   ProgramaDemo - the program's own path: CONFIG.INI in a temporary executable
//                  folder, the DataSnap credentials in the environment, the
//                  login server of start-up and the real login form.
// Header-only, so that a test needs no library beyond the client and the
// stand-in it already links.
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/acesso.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/registro/modulos.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"
#include "server/appserver/tests/client_login.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

// The stand-in with the demo data on a free HTTP port and no TCP port,
// accepting the DataSnap user `usuario` with `senha`.
inline qv::appserver::Config ConfiguracaoDemo(const QString& usuario, const QString& senha)
{
    qv::appserver::Config c;
    c.httpPort = 0;
    c.tcpPort = -1;
    c.dsUser = usuario;
    c.dsPassword = senha;
    c.demo = true;
    return c;
}

// The record stamp on the stand-in's clock with the session's núcleo and user,
// as start-up installs it.
inline ContextoAssinatura AssinaturaDoServidor(TdmArqMain* dm)
{
    ContextoAssinatura ctx;
    ctx.horaServidor = [dm] {
        TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
        return proxy.AcertaDataHora();
    };
    ctx.nucleo = [] { return Sessao.NucCodigo; };
    ctx.usuario = [] { return Sessao.UsuCodigo; };
    return ctx;
}

// A main data module connected to a fresh stand-in (in-memory database unless
// Configura says otherwise) and logged in as the demo user of customer 1 on
// núcleo 1. TEMP points at a temporary folder.
class ConexaoDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TEMP", temp.path().toLocal8Bit());
        cfg = ConfiguracaoDemo(QStringLiteral("quilvane"), QStringLiteral("s3gr3d0"));
        Configura(cfg);
        server = std::make_unique<qv::appserver::AppServer>(cfg, qv::catalog::builtin());
        server->start();
        main = std::make_unique<TdmArqMain>();
        main->CodigoCliente = [] { return 1; };
        main->sqlDataSnap.HostName = "127.0.0.1";
        main->sqlDataSnap.Port = QString::number(server->httpPort());
        main->sqlDataSnap.CommunicationProtocol = "http";
        main->sqlDataSnap.DSAuthenticationUser = cfg.dsUser;
        main->sqlDataSnap.DSAuthenticationPassword = cfg.dsPassword;
        Sessao.CliCodigo = 1;
        Sessao.NucCodigo = 1;
        Sessao.UsuCodigo = 1;
        // The server answers a session's datasets once a user logged in on it.
        main->sqlDataSnap.Open();
        ASSERT_TRUE(qv::appserver::testing::logIn(main->sqlDataSnap.DBXConnection()));
    }
    // Stand-in settings a fixture may change before the server starts.
    virtual void Configura(qv::appserver::Config&) { }

    // Declared in this order, the data module goes before the stand-in.
    QTemporaryDir temp;
    qv::appserver::Config cfg;
    std::unique_ptr<qv::appserver::AppServer> server;
    std::unique_ptr<TdmArqMain> main;
};

// The program against a fresh stand-in whose database is a file of the
// temporary executable folder `dir`: CONFIG.INI points at it, the main data
// module and the login server are those of start-up, and the exception
// handler collects into `erros`. Nothing is registered nor logged in yet:
// entra() logs in through the login form.
class ProgramaDemo : public ::testing::Test {
public:
    void SetUp() override
    {
        using namespace qv::core;
        Sessao.Reinicia();
        Aplicacao::ReiniciaTerminate();
        ASSERT_TRUE(dir.isValid());
        qputenv("TEMP", dir.path().toLocal8Bit());
        DefinePastaExecutavel(dir.path());
        inicia(0);
        escreveConfig();
        if (HasFatalFailure())
            return;
        qputenv("QUILVANE_DATASNAP_USUARIO", "quilvane");
        qputenv("QUILVANE_DATASNAP_SENHA", "segredo-de-teste");
        modulo = std::make_unique<TdmArqMain>();
        servidor = std::make_unique<ServidorDataSnap>(modulo.get());
        DefineServidor(servidor.get());
        DefineTratadorExcecao([this](const QString& m) { erros << m; });
    }
    void TearDown() override
    {
        using namespace qv::core;
        // The program ends: its data modules go, the ones a logoff keeps too.
        EncerraModulos();
        SetAcessoTelas({});
        DefineContextoAssinatura({});
        DefineTratadorExcecao(nullptr);
        DefineServidor(nullptr);
        servidor.reset();
        modulo.reset();
        app.reset();
        DefinePastaExecutavel(QString());
    }
    // Stand-in settings a fixture may change before the server starts.
    virtual void Configura(qv::appserver::Config&) { }

    // Starts the stand-in on `porta` (0: a free one) over the same database.
    void inicia(int porta)
    {
        qv::appserver::Config c = ConfiguracaoDemo(QStringLiteral("quilvane"), QStringLiteral("segredo-de-teste"));
        c.httpPort = porta;
        c.dbPath = dir.filePath(QStringLiteral("demo.db"));
        Configura(c);
        app = std::make_unique<qv::appserver::AppServer>(c, qv::catalog::builtin());
        app->start();
        porta_ = app->httpPort();
    }
    // Stops the stand-in (the database stays).
    void para() { app.reset(); }
    // CONFIG.INI of the executable folder, pointing at the stand-in's port.
    void escreveConfig()
    {
        QFile f(dir.filePath(QStringLiteral("CONFIG.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[SERVIDOR]\r\nHOST=127.0.0.1\r\nPROTOCOLO=http\r\nPORTA=211\r\nPORTAHTTP=%1\r\n"
                               "URLAPI=http://127.0.0.1:1\r\n[CLIENTE]\r\nCODIGO=1\r\n")
                    .arg(porta_)
                    .toUtf8());
    }
    // Logs in through the login form as a user would; true when it was accepted.
    bool entraComo(const QString& login, const QString& senha)
    {
        using namespace qv::core;
        TfrmLoginAcesso f;
        f.FormShow();
        f.edtLogin->setText(login);
        f.edtSenha->setText(senha);
        Protegido([&] { f.edtSenhaExit(); });
        Protegido([&] { f.btnEntrarClick(); });
        return f.result() == QDialog::Accepted;
    }
    // Creates the data modules of start-up, stage by stage.
    static void criaModulos()
    {
        for (const QString& etapa : qv::core::EtapasModulos())
            qv::core::CriaModulos(etapa);
    }
    // The errors handled and the error and warning boxes shown, one a line.
    QString falhas() const
    {
        QStringList t = erros;
        for (const qv::MessageRequest& r : caixas.shown())
            if (r.icon == qv::MessageIcon::Error || r.icon == qv::MessageIcon::Warning)
                t << r.caption + QStringLiteral(": ") + r.text;
        return t.join(QLatin1Char('\n'));
    }

    QTemporaryDir dir;
    std::unique_ptr<qv::appserver::AppServer> app;
    std::unique_ptr<TdmArqMain> modulo;
    std::unique_ptr<qv::core::ServidorDataSnap> servidor;
    qv::ScopedMessageRecorder caixas;
    QStringList erros;
    int porta_ = 0;
};

} // namespace qvtest
