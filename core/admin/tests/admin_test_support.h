#pragma once
// The administration screens against the stand-in application server: a demo
// database, the client's main data module on it, the core's registrations and
// data modules, and a login through the real login form.
#include "core/config/configuracao.h"
#include "core/forms/acesso.h"
#include "core/datamodules/ArqMain.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/main/inicio.h"
#include "core/main/modulos.h"
#include "core/main/subsistema.h"
#include "core/session/aplicacao.h"
#include "core/session/excecao.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/testing/testing.h"
#include "server/appserver/appserver.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace admintest {

class AdminTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Sessao.Reinicia();
        Aplicacao::ReiniciaTerminate();
        ASSERT_TRUE(dir.isValid());
        qputenv("TEMP", dir.path().toLocal8Bit());
        qv::core::DefinePastaExecutavel(dir.path());
        qv::appserver::Config c;
        c.httpPort = 0;
        c.tcpPort = -1;
        c.dsUser = QStringLiteral("quilvane");
        c.dsPassword = QStringLiteral("segredo-de-teste");
        c.demo = true;
        c.dbPath = dir.filePath(QStringLiteral("demo.db"));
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
        qv::core::DefineServidor(servidor.get());
        qv::core::DefineTratadorExcecao([this](const QString& m) { erros << m; });
        qv::core::RegistraSubsistema();
        qv::core::InstalaContextosModuloPrincipal(modulo.get());
    }
    void TearDown() override
    {
        qv::core::LiberaModulos();
        SetAcessoTelas({});
        DefineContextoAssinatura({});
        qv::core::DefineTratadorExcecao(nullptr);
        qv::core::DefineServidor(nullptr);
        servidor.reset();
        modulo.reset();
        app.reset();
        qv::core::DefinePastaExecutavel(QString());
    }
    // Logs in through the login form and creates the data modules of start-up.
    bool entra(const QString& login = QStringLiteral("demo"), const QString& senha = QStringLiteral("demo123"))
    {
        {
            TfrmLoginAcesso f;
            f.FormShow();
            f.edtLogin->setText(login);
            f.edtSenha->setText(senha);
            qv::core::Protegido([&] { f.edtSenhaExit(); });
            qv::core::Protegido([&] { f.btnEntrarClick(); });
            if (f.result() != QDialog::Accepted)
                return false;
        }
        qv::core::LiberaModulos();
        for (const QString& etapa : qv::core::EtapasModulos())
            qv::core::CriaModulos(etapa);
        return true;
    }
    // A value of the stand-in's database.
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return app->db().scalar(sql, v); }
    // Runs fn once the next modal dialog of type T shows (fails the test when none does).
    template <class T>
    void quandoAbrir(std::function<void(T*)> fn)
    {
        auto tentativas = std::make_shared<int>(0);
        auto passo = std::make_shared<std::function<void()>>();
        *passo = [fn, tentativas, passo] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                QPointer<T> guarda(d);
                fn(d);
                // A dialog the steps left open is closed, so that a failure never hangs the test.
                if (guarda && guarda->isVisible()) {
                    ADD_FAILURE() << "o diálogo ficou aberto";
                    static_cast<QDialog*>(guarda.data())->done(QDialog::Rejected);
                }
                return;
            }
            if (++*tentativas < 200)
                QTimer::singleShot(10, *passo);
            else
                ADD_FAILURE() << "o diálogo não apareceu";
        };
        QTimer::singleShot(0, *passo);
    }
    QStringList textos() const { return caixas.texts(); }

    QTemporaryDir dir;
    std::unique_ptr<qv::appserver::AppServer> app;
    std::unique_ptr<TdmArqMain> modulo;
    std::unique_ptr<qv::core::ServidorDataSnap> servidor;
    qv::ScopedMessageRecorder caixas;
    QStringList erros;
};

} // namespace admintest
