// The main program's side of an update with the updater it really carries: the
// version check writes the updater beside the executable and starts it through
// the shell seam; started as the shell would, that updater fetches the new
// version from the installer stand-in, swaps it in and starts it.
#include "fakeserver.h"

#include "core/datamodules/ArqMain.h"
#include "core/util/mensagens.h"
#include "platform/sys/desktop/desktop.h"
#include "server/installer-standin/installer_standin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace qv::remote::testing;

namespace {

// Records each start request instead of launching anything and reports success, so the caller
// carries on as if the updater were running. The test later replays the recorded program,
// arguments and folder through a real process.
struct DesktopSpy final : qv::sys::Desktop {
    struct Start {
        QString program;
        QStringList args;
        QString folder;
    };
    QVector<Start> starts;
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString& p, const QStringList& a, const QString& f) override
    {
        starts.append({p, a, f});
        return true;
    }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// A file that can't be opened and an empty file both give empty bytes, so a comparison between two
// reads proves something only once one side is known to have content.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here leaves only this helper, and the calling test keeps running. The execute
// bits are added because the file stands for a program that has to be startable.
void grava(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// The script writes its word beside itself, using $0 rather than the working directory, so the
// marker shows which version ran wherever it was started from.
QByteArray script(const QByteArray& palavra)
{
    return "#!/bin/sh\necho " + palavra + " > \"$(dirname \"$0\")/iniciado.txt\"\n";
}

} // namespace

TEST(EntregaAoAtualizador, TheCarriedUpdaterIsWrittenStartedAndCompletesTheUpdate)
{
    QTemporaryDir temp, pasta;
    // Set in this process, so the updater inherits it too through systemEnvironment() below.
    qputenv("TEMP", temp.path().toLocal8Bit());
    const QString exe = QDir(pasta.path()).filePath("Quilvane");
    grava(exe, script("antiga"));

    qv::standin::InstallerStandin instalador;
    ASSERT_GT(instalador.start(), 0);
    const QByteArray nova = script("nova");
    instalador.publica("1.0.0.1", nova);

    FakeServer servidor(FakeServer::Protocol::Http);
    servidor.handler = [](const FakeCall& call) -> QJsonArray {
        if (call.method == "VersaoServico")
            return {"1.0.0.1", true};
        return {"pong"};
    };
    auto dm = std::make_unique<TdmArqMain>();
    dm->PastaExecutavel = pasta.path();
    dm->NomeExecutavel = "Quilvane";
    dm->VersaoDoExecutavel = [] { return QStringLiteral("1.0.0.0"); };
    dm->CodigoCliente = [] { return 1; };
    int fim = 0;
    // Counts the request to end the program, which would otherwise have no visible result here.
    dm->EncerraPrograma = [&fim] { ++fim; };

    qv::ScopedMessageRecorder caixas;
    // The answer must be queued before Open(), since the question comes up while the connection is
    // being used.
    caixas.answer(qv::Yes);
    DesktopSpy desktop;
    {
        // The spy covers just this block, and opening and closing the connection is the only
        // trigger given to the version check.
        qv::sys::ScopedDesktop spy(desktop);
        dm->sqlDataSnap.HostName = "127.0.0.1";
        dm->sqlDataSnap.Port = QString::number(servidor.port());
        dm->sqlDataSnap.CommunicationProtocol = servidor.protocolName();
        dm->sqlDataSnap.CommunicationTimeout = 2000;
        dm->sqlDataSnap.Open();
        dm->sqlDataSnap.Close();
    }
    EXPECT_EQ(fim, 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Temos uma nova versão para você!\r\nDeseja receber a atualização agora ?");

    // The file written is the updater this build made, ready to run.
    const QString atualizador = QDir(pasta.path()).filePath(TdmArqMain::ArquivoAtualizador());
    const QByteArray carga = le(QStringLiteral(QUILVANE_ATUALIZADOR_CARGA));
    // Without this guard, two unreadable files would compare as equal.
    ASSERT_FALSE(carga.isEmpty());
    EXPECT_EQ(le(atualizador), carga);
    EXPECT_TRUE(QFileInfo(atualizador).isExecutable());
    // Must hold before starts[0] is read here and in the process start below.
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].program, atualizador);
    EXPECT_EQ(desktop.starts[0].args, (QStringList{"Quilvane", "1.0.0.1", ""}));
    EXPECT_EQ(desktop.starts[0].folder, pasta.path());

    // Started as the shell would start it, with the installation's setting.
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QUILVANE_URL_INSTALADOR", instalador.baseUrl().toString());
    // Lets Qt run without a display.
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    processo.setProcessEnvironment(ambiente);
    processo.setWorkingDirectory(desktop.starts[0].folder);
    processo.start(desktop.starts[0].program, desktop.starts[0].args);
    ASSERT_TRUE(processo.waitForFinished(60000)) << processo.readAllStandardError().toStdString();
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 0);

    // After the swap the new bytes carry the executable's name, the previous ones are kept under
    // "_old", and no ".ex_" file remains.
    EXPECT_EQ(le(exe), nova);
    EXPECT_EQ(le(exe + "_old"), script("antiga"));
    EXPECT_FALSE(QFileInfo::exists(QDir(pasta.path()).filePath("Quilvane.ex_")));
    const QString marca = QDir(pasta.path()).filePath("iniciado.txt");
    // The updater can exit before the program it started has written its marker, so this polls for
    // up to 100 × 50 ms, or 5 seconds. If no marker appears, le() returns empty bytes and the last
    // check fails.
    for (int i = 0; i < 100 && !QFileInfo::exists(marca); ++i)
        QThread::msleep(50);
    EXPECT_EQ(le(marca).trimmed(), "nova");
}
