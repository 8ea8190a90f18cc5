// The updater: its command line, and whole updates against the installer
// stand-in in a scratch program folder with small script executables.
#include "updater/atualizador.h"
#include "updater/linhacomando.h"

#include "platform/sys/desktop/desktop.h"
#include "platform/sys/error.h"
#include "platform/sys/processes.h"
#include "platform/testing/testing.h"
#include "server/installer-standin/installer_standin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

using namespace qv::updater;
using Modo = qv::standin::InstallerStandin::Modo;

namespace {

const QString kDownload
    = QStringLiteral("Ocorreu um erro inesperado ao download da versão atualizada. Verifique! \r\r");

QByteArray script(const QByteArray& palavra)
{
    // Says which version it is and, when started by the updater, leaves a mark.
    return "#!/bin/sh\necho " + palavra + "\necho " + palavra + " > \"$(dirname \"$0\")/iniciado.txt\"\n";
}

void grava(const QString& caminho, const QByteArray& dados, bool executavel = false)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
    f.close();
    if (executavel)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a program prints when run, or "" when it does not run.
QByteArray executa(const QString& programa)
{
    QProcess p;
    p.setWorkingDirectory(QDir::tempPath());
    p.start(programa, {});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return p.readAllStandardOutput().trimmed();
}

struct DesktopSpy final : qv::sys::Desktop {
    struct Start {
        QString program;
        QStringList args;
        QString folder;
    };
    QVector<Start> starts;
    bool result = true;
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString& p, const QStringList& a, const QString& f) override
    {
        starts.append({p, a, f});
        return result;
    }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

class Atualizacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        ASSERT_GT(instalador.start(), 0);
    }
    QString em(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }

    // Runs the updater's window to its end; the messages it showed.
    QStringList roda(TfrmAtualizador& janela, const QStringList& argumentos)
    {
        QStringList mensagens;
        janela.Argumentos = argumentos;
        janela.PastaPrograma = pasta.path();
        janela.EsperaEncerramentoMs = 1000;
        janela.MsgInformacao = [&mensagens](const QString& t) { mensagens.append(t); };
        QSignalSpy fim(&janela, &TfrmAtualizador::terminou);
        janela.show();
        EXPECT_TRUE(fim.count() == 1 || fim.wait(30000));
        EXPECT_FALSE(janela.isVisible());
        return mensagens;
    }

    QTemporaryDir pasta;
    qv::standin::InstallerStandin instalador;
};

} // namespace

TEST(LinhaComando, CommaListsQuotesAndDownloadNames)
{
    struct Caso {
        QString argumento;
        QStringList pastas;
    };
    const Caso casos[] = {
        {"", {}}, {R"(@@C:\Pasta A\@@,D:\Repo\)", {R"(C:\Pasta A\)", R"(D:\Repo\)"}},
        {"/srv/a/ /srv/b/", {"/srv/a/", "/srv/b/"}}, // blanks separate outside quotes
        {R"(@@/srv/x, y/@@ , /srv/z/)", {"/srv/x, y/", "/srv/z/"}}, // a quoted comma stays
        {"/srv/a/,,/srv/b/,", {"/srv/a/", "/srv/b/"}}, // empty items name no folder
        {R"(@@/a @@@@b@@@@/@@)", {R"(/a "b"/)"}}, // a doubled quote inside quotes
    };
    for (const Caso& c : casos)
        EXPECT_EQ(leRepositorios(c.argumento), c.pastas) << c.argumento.toStdString();
    EXPECT_EQ(separaTextoVirgulas("a,"), (QStringList{"a", ""}));

    QString muitas;
    for (int i = 0; i <= kMaxRepositorios; ++i)
        muitas += QStringLiteral("/p%1/,").arg(i);
    EXPECT_THROW(leRepositorios(muitas), qv::sys::Error);

    struct Nome {
        QString exe, download;
    };
    for (const Nome& n : {Nome{"Quilvane.exe", "Quilvane.ex_"}, Nome{"Sistema.exe", "Sistema.ex_"},
             Nome{"Quilvane", "Quilvane.ex_"}, Nome{"meu.app.exe", "meu.app.ex_"}})
        EXPECT_EQ(trocaExtensao(n.exe, ".ex_"), n.download);

    EXPECT_EQ(enderecoDownload(QUrl("http://instalador.exemplo/versoes/"), "3.0.8.279").toString(),
        "http://instalador.exemplo/versoes/3_0_8_279/Quilvane.ex_");
    EXPECT_EQ(enderecoDownload(QUrl("https://instalador.exemplo/versoes"), "3.0.8.279").toString(),
        "https://instalador.exemplo/versoes/3_0_8_279/Quilvane.ex_");

    for (const char* v : {"3.0.8.279", "3.1-beta_2"})
        EXPECT_TRUE(versaoValida(v)) << v;
    for (const char* v : {"", "../../x", "3.0/..", "1 2", "3.0.8?x=1", "3.0#a", "v:1"})
        EXPECT_FALSE(versaoValida(v)) << v;
    for (const char* n : {"Quilvane.exe", "Sistema.exe", "Quilvane"})
        EXPECT_TRUE(nomeExecutavelValido(n)) << n;
    for (const char* n :
        {"", ".", "..", "../Quilvane.exe", "C:\\x\\Quilvane.exe", "/usr/bin/Quilvane", "C:Quilvane.exe"})
        EXPECT_FALSE(nomeExecutavelValido(n)) << n;
}

// The whole update: what is left of the main program ends, the leftover download
// and the previous backup go, the new executable arrives, the old one becomes the
// backup, the copies go into the extra folders that exist without overwriting, the
// swap and the start of the new version. A main executable of another name keeps
// its own names while the address and the copies use the fixed ones.
TEST_F(Atualizacao, AFullUpdateSwapsInAndStartsTheNewVersion)
{
    const QByteArray nova = script("nova") + QByteArray(2 * 1024 * 1024, '#') + "\n";
    instalador.publica("3.0.8.279", nova);
    // The running old version: a copy of the shell, so that it is found by its file.
    ASSERT_TRUE(QFile::copy("/bin/sh", em("Sistema.exe")));
    QTemporaryDir outra;
    ASSERT_TRUE(QFile::copy("/bin/sh", QDir(outra.path()).filePath("Sistema.exe")));
    QProcess antiga, homonima;
    antiga.start(em("Sistema.exe"), {"-c", "while :; do sleep 0.05; done"});
    homonima.start(QDir(outra.path()).filePath("Sistema.exe"), {"-c", "while :; do sleep 0.05; done"});
    ASSERT_TRUE(antiga.waitForStarted() && homonima.waitForStarted());
    QThread::msleep(100);
    ASSERT_EQ(qv::sys::processes().runningFrom(em("Sistema.exe")), QList<qint64>{antiga.processId()});
    grava(em("Sistema.ex_"), "resto de uma atualização interrompida");
    grava(em("Sistema.exe_old"), "backup anterior");

    ASSERT_TRUE(QDir(pasta.path()).mkpath("repo vazio") && QDir(pasta.path()).mkpath("repo cheio"));
    grava(em("repo cheio/Quilvane.exe"), "já estava aqui");
    const QString vazio = em("repo vazio") + "/", cheio = em("repo cheio") + "/";
    const QString lista = "@@" + vazio + "@@," + em("nao existe") + "/,@@" + cheio + "@@";

    TfrmAtualizador janela;
    QImage captura;
    QObject::connect(janela.gaugeStatus, &QProgressBar::valueChanged, [&](int valor) {
        if (captura.isNull() && janela.gaugeStatus->maximum() > 0 && valor >= janela.gaugeStatus->maximum() / 2)
            captura = janela.grab().toImage();
    });
    janela.EnderecoBase = instalador.baseUrl();
    const QStringList mensagens = roda(janela, {"Sistema.exe", "3.0.8.279", lista});

    EXPECT_EQ(mensagens, QStringList{"Não foi possível copiar o arquivo para o repositório " + cheio});
    EXPECT_TRUE(janela.Atualizado());
    EXPECT_TRUE(antiga.state() == QProcess::NotRunning || antiga.waitForFinished(3000));
    EXPECT_EQ(homonima.state(), QProcess::Running); // same name, another program: untouched
    homonima.kill();
    homonima.waitForFinished();

    EXPECT_EQ(le(em("Sistema.exe")), nova);
    EXPECT_EQ(le(em("Sistema.exe_old")), le("/bin/sh"));
    EXPECT_TRUE(QFileInfo(em("Sistema.exe_old")).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(em("Sistema.ex_")));
    EXPECT_FALSE(QFileInfo::exists(em("Sistema.ex_.lck")));
    EXPECT_EQ(le(em("repo vazio/Quilvane.exe")), nova);
    EXPECT_EQ(le(em("repo cheio/Quilvane.exe")), "já estava aqui");
    EXPECT_FALSE(QFileInfo::exists(em("nao existe")));
    EXPECT_EQ(executa(em("Sistema.exe")), "nova");

    // The new version was started in the program folder.
    for (int i = 0; i < 100 && !QFileInfo::exists(em("iniciado.txt")); ++i)
        QThread::msleep(50);
    EXPECT_EQ(le(em("iniciado.txt")).trimmed(), "nova");

    // One request for the digest and one for the executable, as the installer expects them.
    const auto pedidos = instalador.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].path, "/3_0_8_279/Quilvane.ex_.sha256");
    EXPECT_EQ(pedidos[1].path, "/3_0_8_279/Quilvane.ex_");
    EXPECT_EQ(pedidos[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(pedidos[1].header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(pedidos[1].header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");

    // The gauge ends exactly at the size of the executable.
    EXPECT_EQ(janela.gaugeStatus->maximum(), nova.size());
    EXPECT_EQ(janela.gaugeStatus->value(), nova.size());
    EXPECT_EQ(janela.lblStatus->text(), "Preparando arquivo para execução...");
    ASSERT_FALSE(captura.isNull());
    EXPECT_EQ(captura.size(), QSize(498, 311));
    EXPECT_TRUE(captura.save(qv::testing::outputDir("atualizador") + "/atualizador.png"));
}

// A download that fails in any way leaves the old program in place and runnable,
// and nothing copied, backed up or started.
TEST_F(Atualizacao, AFailedDownloadLeavesTheOldProgramIntact)
{
    struct Caso {
        Modo modo;
        const char* texto;
    };
    const Caso casos[] = {
        {Modo::Ausente, "O servidor de instalação respondeu HTTP 404 para "},
        {Modo::Truncado, "a transferência terminou antes do tamanho anunciado"},
        {Modo::ResumoErrado, "não confere com o resumo SHA-256"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QByteArray antiga = script("antiga");
        grava(em("Quilvane"), antiga, true);
        QFile::remove(em("iniciado.txt"));
        QDir(em("repo")).removeRecursively();
        ASSERT_TRUE(QDir(pasta.path()).mkpath("repo"));
        instalador.publica("3.0.8.280", script("nova") + QByteArray(100000, '#'), c.modo);

        DesktopSpy desktop;
        qv::sys::ScopedDesktop spy(desktop);
        TfrmAtualizador janela;
        janela.EnderecoBase = instalador.baseUrl();
        const QStringList mensagens = roda(janela, {"Quilvane", "3.0.8.280", em("repo") + "/"});

        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith(kDownload)) << mensagens[0].toStdString();
        EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8(c.texto))) << mensagens[0].toStdString();
        EXPECT_FALSE(janela.Atualizado());
        EXPECT_EQ(le(em("Quilvane")), antiga);
        EXPECT_EQ(executa(em("Quilvane")), "antiga");
        EXPECT_FALSE(QFileInfo::exists(em("Quilvane.ex_")));
        EXPECT_FALSE(QFileInfo::exists(em("Quilvane_old")));
        EXPECT_FALSE(QFileInfo::exists(em("Quilvane.ex_.lck")));
        EXPECT_TRUE(QDir(em("repo")).isEmpty());
        EXPECT_TRUE(desktop.starts.isEmpty());
    }
}

// The download is bounded: a size announced above the bound is refused before a
// byte is written, a body without a size is cut at the bound, and a digest the
// installation requires must be published; each time nothing of the download stays.
TEST_F(Atualizacao, ADownloadBeyondItsBoundsOrWithoutARequiredDigestIsRefused)
{
    struct Caso {
        Modo modo;
        qint64 limite;
        bool exigeResumo;
        const char* texto;
    };
    const Caso casos[] = {
        {Modo::Normal, 50000, false, "passa do limite"},
        {Modo::SemTamanho, 50000, false, "passa do limite"},
        {Modo::SemResumo, 0, true, "não publica o resumo SHA-256"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QByteArray antiga = script("antiga");
        grava(em("Quilvane"), antiga, true);
        instalador.publica("3.0.8.281", script("nova") + QByteArray(300000, '#'), c.modo);
        DesktopSpy desktop;
        qv::sys::ScopedDesktop spy(desktop);
        TfrmAtualizador janela;
        janela.EnderecoBase = instalador.baseUrl();
        if (c.limite > 0)
            janela.TamanhoMaximo = c.limite;
        janela.ExigeResumo = c.exigeResumo;
        const QStringList mensagens = roda(janela, {"Quilvane", "3.0.8.281", ""});
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith(kDownload)) << mensagens[0].toStdString();
        EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8(c.texto))) << mensagens[0].toStdString();
        EXPECT_FALSE(janela.Atualizado());
        EXPECT_EQ(le(em("Quilvane")), antiga);
        EXPECT_FALSE(QFileInfo::exists(em("Quilvane.ex_")));
        EXPECT_FALSE(QFileInfo::exists(em("Quilvane_old")));
        EXPECT_TRUE(desktop.starts.isEmpty());
    }
    // Within the bound, without a size announced, the update goes through.
    grava(em("Quilvane"), script("antiga"), true);
    instalador.publica("3.0.8.282", script("nova") + QByteArray(30000, '#'), Modo::SemTamanho);
    DesktopSpy desktop;
    qv::sys::ScopedDesktop spy(desktop);
    TfrmAtualizador janela;
    janela.EnderecoBase = instalador.baseUrl();
    janela.TamanhoMaximo = 50000;
    EXPECT_TRUE(roda(janela, {"Quilvane", "3.0.8.282", ""}).isEmpty());
    EXPECT_TRUE(janela.Atualizado());
}

// When the new version cannot be started, the old one is put back.
TEST_F(Atualizacao, ANewVersionThatDoesNotStartGivesWayToTheBackup)
{
    const QByteArray antiga = script("antiga");
    grava(em("Quilvane.exe"), antiga, true);
    instalador.publica("3.0.8.281", script("nova"), Modo::SemResumo);
    DesktopSpy desktop;
    desktop.result = false;
    qv::sys::ScopedDesktop spy(desktop);
    TfrmAtualizador janela;
    janela.EnderecoBase = instalador.baseUrl();
    const QStringList mensagens = roda(janela, {"Quilvane.exe", "3.0.8.281", ""});

    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].program, em("Quilvane.exe"));
    EXPECT_TRUE(desktop.starts[0].args.isEmpty());
    EXPECT_EQ(mensagens,
        QStringList{"Erro durante a Atualização da versão\r"
                    "Não foi possível iniciar a nova versão. A versão anterior foi restaurada."});
    EXPECT_EQ(le(em("Quilvane.exe")), antiga);
    EXPECT_EQ(le(em("Quilvane.exe_old")), antiga);
    EXPECT_EQ(executa(em("Quilvane.exe")), "antiga");
    EXPECT_FALSE(QFileInfo::exists(em("Quilvane.ex_")));
}

// Updates that must not start: another updater at work, a command line or a
// setting that is not sound. Nothing is downloaded and the old program stays.
TEST_F(Atualizacao, UpdatesThatMustNotStartTouchNothing)
{
    instalador.publica("3.0.8.282", script("nova"));
    struct Caso {
        QStringList argumentos;
        QString base; // "" the stand-in's; "-" none
        bool outroAtualizador;
        QString mensagem; // the start of the one message
    };
    const Caso casos[] = {
        {{"Quilvane", "3.0.8.282", ""}, "", true,
            "Já existe um download da atualização em andamento. Aguarde alguns instantes e tente novamente"},
        {{"Quilvane", "../../3_0_8_282", ""}, "", false, kDownload + "Versão inválida: \"../../3_0_8_282\"."},
        {{"../Quilvane", "3.0.8.282", ""}, "", false, kDownload + "Nome do executável inválido: \"../Quilvane\"."},
        {{"Quilvane", "3.0.8.282", ""}, "-", false,
            kDownload + "O endereço do servidor de instalação não está configurado (QUILVANE_URL_INSTALADOR)."},
        {{"Quilvane", "3.0.8.282", ""}, "ftp://instalador.exemplo/", false,
            kDownload + "Endereço do servidor de instalação inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        const QByteArray antiga = script("antiga");
        grava(em("Quilvane"), antiga, true);
        QLockFile outro(em("Quilvane.ex_.lck"));
        if (c.outroAtualizador) {
            ASSERT_TRUE(outro.tryLock(0));
        }
        DesktopSpy desktop;
        qv::sys::ScopedDesktop spy(desktop);
        TfrmAtualizador janela;
        if (c.base == "-")
            janela.EnderecoBase = QUrl();
        else if (!c.base.isEmpty())
            janela.EnderecoBase = QUrl(c.base);
        else
            janela.EnderecoBase = instalador.baseUrl();
        const int antes = int(instalador.pedidos().size());
        const QStringList mensagens = roda(janela, c.argumentos);
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith(c.mensagem)) << mensagens[0].toStdString();
        EXPECT_EQ(int(instalador.pedidos().size()), antes);
        EXPECT_EQ(le(em("Quilvane")), antiga);
        EXPECT_FALSE(QFileInfo::exists(em("Quilvane_old")));
        EXPECT_TRUE(desktop.starts.isEmpty());
    }
}

// An https installer is only trusted when its certificate checks out.
TEST_F(Atualizacao, AnHttpsInstallerHasItsPeerVerified)
{
    const QString ca = qv::testing::sourceDir() + "/server/testca/";
    qv::standin::InstallerStandin seguro;
    ASSERT_GT(seguro.start(0, "127.0.0.1", ca + "server.pem", ca + "server.key"), 0);
    ASSERT_EQ(seguro.baseUrl().scheme(), "https");
    seguro.publica("3.0.8.283", script("nova"));
    for (const bool confia : {false, true}) {
        SCOPED_TRACE(confia);
        grava(em("Quilvane"), script("antiga"), true);
        DesktopSpy desktop;
        qv::sys::ScopedDesktop spy(desktop);
        TfrmAtualizador janela;
        janela.EnderecoBase = seguro.baseUrl();
        if (confia)
            janela.ArquivoCA = ca + "ca.pem";
        const QStringList mensagens = roda(janela, {"Quilvane", "3.0.8.283", ""});
        EXPECT_EQ(janela.Atualizado(), confia);
        EXPECT_EQ(le(em("Quilvane")), script(confia ? "nova" : "antiga"));
        EXPECT_EQ(desktop.starts.size(), confia ? 1 : 0);
        if (confia) {
            EXPECT_TRUE(mensagens.isEmpty());
        } else {
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_TRUE(mensagens[0].contains("certificado")) << mensagens[0].toStdString();
        }
    }
}
