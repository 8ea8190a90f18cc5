// The main data module as the report routines and the postal-code lookup find
// it, against the stand-in application server and the CEP service stand-in.
#include "core/cep/consultacep.h"
#include "core/datamodules/ArqMain.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/sys/error.h"
#include "resources/relatorios/relatorios.h"
#include "server/appserver/appserver.h"
#include "server/cep-standin/cep_standin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The routines are never handed the module: they must find it through the global lookups. The
// order therefore matters: both servers up, module opened and logged in, lookups and calls made,
// then the module destroyed and the lookups asked again.
TEST(ArqMainVinculos, ReportsAndPostalCodesGoThroughTheMainModule)
{
    QTemporaryDir temp, exeDir;
    const QByteArray oldTemp = qgetenv("TEMP");
    // The template is expected under TEMP, so it is pointed at a directory that goes away with the
    // test.
    qputenv("TEMP", QDir::toNativeSeparators(temp.path()).toLocal8Bit());

    qv::standin::CepStandin cep;
    ASSERT_GT(cep.start(), 0);
    qv::appserver::Config cfg;
    // Port 0 lets the system pick a free port; the one chosen is read back through httpPort().
    cfg.httpPort = 0;
    cfg.tcpPort = -1;
    cfg.dsUser = "quilvane";
    cfg.dsPassword = "s3gr3d0";
    cfg.demo = true;
    cfg.cepServiceUrl = cep.baseUrl().toString();
    qv::appserver::AppServer server(cfg, qv::catalog::builtin());
    server.start();

    {
        // The module lives in its own block so that it is gone while the server still runs: the
        // failure expected after the block then comes from the missing module, not from a dead
        // server.
        TdmArqMain dm;
        dm.PastaExecutavel = exeDir.path();
        dm.sqlDataSnap.HostName = "127.0.0.1";
        dm.sqlDataSnap.Port = QString::number(server.httpPort());
        dm.sqlDataSnap.CommunicationProtocol = "http";
        dm.sqlDataSnap.DSAuthenticationUser = "quilvane";
        dm.sqlDataSnap.DSAuthenticationPassword = "s3gr3d0";
        // Reports and postal codes are asked by a logged-in user.
        dm.sqlDataSnap.Open();
        // The third value of the reply tells whether the login was accepted; the calls below need
        // that session.
        ASSERT_TRUE(dm.sqlDataSnap.DBXConnection()
                        ->Call("TsmPrincipal", "AutenticaUsuario", {"demo", "demo123", 0, 1, "", false, false})
                        .at(2)
                        .toBool());
        ASSERT_EQ(dmArqMain, &dm);
        EXPECT_EQ(DataSetDoModulo("dmArqMain", "cdsRelatorio"), dm.cdsRelatorio);
        EXPECT_EQ(BrokerRelatorio("cbConsulta"), &dm.cbConsulta);
        EXPECT_EQ(BrokerRelatorio("cbClinico"), &dm.cbClinico);
        EXPECT_EQ(BrokerRelatorio("cbTecCadastro"), &dm.cbTecCadastro);

        qv::ScopedMessageRecorder messages;
        const QString nome = QStringLiteral("RestricaoFinanceira.fr3");
        const QString caminho = CarregaRelatorio(nome, 1);
        EXPECT_EQ(messages.count(), 0) << messages.texts().join('|').toStdString();
        ASSERT_EQ(caminho, QDir(temp.path()).filePath(nome));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The comparison relies on this report being the first entry of modelosRelatorio().
        EXPECT_EQ(f.readAll(), qv::resources::modelosRelatorio().value(0).conteudo);

        QString mensagem;
        const auto endereco = ConsultaCEP("57020000", mensagem);
        ASSERT_TRUE(endereco) << mensagem.toStdString();
        EXPECT_EQ(endereco->Localidade(), QStringLiteral("Maceió"));
        EXPECT_EQ(endereco->UF(), QStringLiteral("AL"));
    }

    // Gone with the module.
    EXPECT_EQ(ModuloRelatorio("dmArqMain"), nullptr);
    EXPECT_EQ(BrokerRelatorio("cbConsulta"), nullptr);
    QString mensagem;
    EXPECT_THROW(ConsultaCEP("57020000", mensagem), qv::sys::Error);

    server.stop();
    // A null value means TEMP was not set at all, which differs from set but empty, so it is
    // removed instead of restored.
    if (oldTemp.isNull())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", oldTemp);
}
