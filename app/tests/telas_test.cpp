// The whole program's registrations against the stand-in application server,
// logged in as the demo administrator: every menu entry whose screen some
// subsystem registered opens and closes without an error, and every data module
// that start-up creates opens all its datasets. Both walks grow as screens and
// modules land.
#include "app/subsistemas.h"
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/main/menu.h"
#include "core/main/modulos.h"
#include "core/main/telas.h"
#include "core/session/aplicacao.h"
#include "core/session/excecao.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::core;

namespace {

class ProgramaTest : public ::testing::Test {
public:
    void SetUp() override
    {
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
        servidor = std::make_unique<ServidorDataSnap>(modulo.get());
        DefineServidor(servidor.get());
        DefineTratadorExcecao([this](const QString& m) { erros << m; });

        qv::app::RegistraSubsistemas();
        entra();
        for (const QString& etapa : EtapasModulos())
            CriaModulos(etapa);
    }
    void TearDown() override
    {
        LiberaModulos();
        DefineTratadorExcecao(nullptr);
        DefineServidor(nullptr);
        servidor.reset();
        modulo.reset();
        app.reset();
        DefinePastaExecutavel(QString());
    }
    void entra()
    {
        TfrmLoginAcesso f;
        f.FormShow();
        f.edtLogin->setText(QStringLiteral("demo"));
        f.edtSenha->setText(QStringLiteral("demo123"));
        Protegido([&] { f.edtSenhaExit(); });
        Protegido([&] { f.btnEntrarClick(); });
        ASSERT_EQ(f.result(), QDialog::Accepted) << falhas().toStdString();
    }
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
    std::unique_ptr<ServidorDataSnap> servidor;
    qv::ScopedMessageRecorder caixas;
    QStringList erros;
};

} // namespace

TEST_F(ProgramaTest, EveryRegisteredScreenOfTheMenuOpensAndCloses)
{
    ASSERT_EQ(Sessao.UsuCodigo, 1);
    int abertas = 0;
    for (const EntradaMenu& e : EntradasMenu()) {
        const QString classe = QString::fromUtf8(e.abre);
        if (e.abertura == Abertura::Rotina || !TelaRegistrada(classe))
            continue;
        SCOPED_TRACE(e.componente);
        erros.clear();
        caixas.clear();
        Protegido([&] {
            std::unique_ptr<QDialog> tela = CriaTela(classe);
            ASSERT_NE(tela, nullptr);
            if (e.campo)
                tela->setProperty(e.campo, e.valor);
            tela->show();
            QApplication::processEvents();
            tela->reject();
            QApplication::processEvents();
        });
        EXPECT_TRUE(falhas().isEmpty()) << classe.toStdString() << ": " << falhas().toStdString();
        ++abertas;
    }
    // Each entry of a registered class was walked; none is left out silently.
    int registradas = 0;
    for (const EntradaMenu& e : EntradasMenu())
        registradas += e.abertura != Abertura::Rotina && TelaRegistrada(QString::fromUtf8(e.abre)) ? 1 : 0;
    EXPECT_EQ(abertas, registradas);
}

TEST_F(ProgramaTest, EveryDataModuleOpensAllItsDatasets)
{
    QVector<TModuloDados*> modulos = ModulosDadosCriados();
    modulos.prepend(modulo.get());
    for (TModuloDados* m : modulos) {
        for (qv::data::TClientDataSet* ds : m->DataSets()) {
            if (ds->DataSetField())
                continue;   // a nested detail opens with its master
            if (ds->ProviderName().isEmpty() && ds->FieldDefs().Count() == 0 && ds->FieldCount() == 0)
                continue;   // a copy of another dataset's rows (cdsClone): nothing until it is filled
            SCOPED_TRACE((m->objectName() + QLatin1Char('.') + ds->objectName()).toStdString());
            erros.clear();
            caixas.clear();
            try {
                ds->Close();
                if (ds->ProviderName().isEmpty())
                    ds->CreateDataSet();
                else
                    ds->Open();
                EXPECT_TRUE(ds->Active());
            } catch (const std::exception& ex) {
                ADD_FAILURE() << ex.what();
            }
            EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
        }
    }
    EXPECT_TRUE(modulo->cdsUsuPAtendimento->Active());
}
