#include "platform/sys/biblioteca.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/sys/environment.h"
#include "platform/sys/error.h"
#include "platform/sys/modulo.h"
#include "platform/sys/processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <ctime>
#include <gtest/gtest.h>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

using namespace qv::sys;

TEST(Clock, ServerTimeIsKeptAsAnOffsetOfTheMachineClock)
{
    OffsetClock clock;
    const QDateTime machine = QDateTime::currentDateTime();
    const QDateTime server = machine.addDays(-3).addSecs(125);
    clock.setLocalTime(server);
    // The machine clock is untouched; the program's now follows the server.
    EXPECT_LE(qAbs(QDateTime::currentDateTime().msecsTo(machine)), 5000);
    EXPECT_LE(qAbs(clock.now().msecsTo(server)), 2000);
    EXPECT_NEAR(double(clock.offsetMs()), double(machine.msecsTo(server)), 2000.0);
    clock.setLocalTime(QDateTime()); // an invalid moment changes nothing
    EXPECT_LE(qAbs(clock.now().msecsTo(server)), 2000);
}

TEST(Clock, ScopedBackendReplacesAndRestoresTheProgramClock)
{
    const QDateTime fixed(QDate(2021, 3, 10), QTime(14, 5));
    {
        FixedClock f(fixed);
        ScopedClock scope(f);
        EXPECT_EQ(Clock::now(), fixed);
        EXPECT_EQ(Clock::today(), QDate(2021, 3, 10));
        Clock::setLocalTime(fixed.addDays(1));
        EXPECT_EQ(Clock::today(), QDate(2021, 3, 11));
    }
    EXPECT_LE(qAbs(Clock::now().msecsTo(QDateTime::currentDateTime())), 60000);
}

TEST(Environment, NamesMatchIgnoringCaseAndUnsetGivesEmpty)
{
    setEnvironmentVariable(QStringLiteral("QV_TEST_VARIAVEL"), QStringLiteral("valor ç"));
    EXPECT_EQ(environmentVariable(QStringLiteral("QV_TEST_VARIAVEL")), QStringLiteral("valor ç"));
    EXPECT_EQ(environmentVariable(QStringLiteral("qv_test_Variavel")), QStringLiteral("valor ç"));
    EXPECT_TRUE(environmentVariable(QStringLiteral("QV_TEST_NAO_EXISTE_123")).isEmpty());
    EXPECT_TRUE(environmentVariable(QString()).isEmpty());
}

TEST(Environment, TemporaryFolderComesFromTempAndHasNoTrailingSeparator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qunsetenv("Temp");
    setEnvironmentVariable(QStringLiteral("TEMP"), dir.path() + QStringLiteral("/"));
    EXPECT_EQ(temporaryFolder(), QDir::toNativeSeparators(dir.path()));
    qunsetenv("TEMP");
    qunsetenv("TMP");
    EXPECT_FALSE(temporaryFolder().isEmpty()); // falls back to the platform's folder
}

// The zone named once: the same local times as the C library's default, and a
// TZ already set left alone.
TEST(Environment, LocalZoneIsNamedOnceAndKeepsLocalTimes)
{
    const QByteArray antes = qgetenv("TZ");
    const bool tinha = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    tzset();
    const QDateTime inverno(QDate(2024, 1, 15), QTime(12, 30));
    const QDateTime verao(QDate(2024, 7, 15), QTime(0, 0));
    const qint64 a = inverno.toMSecsSinceEpoch(), b = verao.toMSecsSinceEpoch();
    fixLocalZone();
    if (QFile::exists(QStringLiteral("/etc/localtime"))) {
        EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    }
    EXPECT_EQ(QDateTime(QDate(2024, 1, 15), QTime(12, 30)).toMSecsSinceEpoch(), a);
    EXPECT_EQ(QDateTime(QDate(2024, 7, 15), QTime(0, 0)).toMSecsSinceEpoch(), b);
    qputenv("TZ", "America/Sao_Paulo");
    fixLocalZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Sao_Paulo"));
    if (tinha)
        qputenv("TZ", antes);
    else
        qunsetenv("TZ");
    tzset();
}

namespace {
struct FakeDesktop : Desktop {
    QStringList opened;
    bool openDocument(const QString& p) override
    {
        opened << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return QStringLiteral("PDF"); }
    QString pickFolder(const QString&, QWidget*) override { return QStringLiteral("/tmp"); }
};
} // namespace

TEST(Desktop, ScopedSeamReplacesTheQtImplementation)
{
    Desktop* qt = &desktop();
    {
        FakeDesktop fake;
        ScopedDesktop scope(fake);
        EXPECT_TRUE(desktop().openDocument(QStringLiteral("a.pdf")));
        EXPECT_EQ(fake.opened, QStringList{QStringLiteral("a.pdf")});
        EXPECT_EQ(desktop().defaultPrinterName(), QStringLiteral("PDF"));
    }
    EXPECT_EQ(&desktop(), qt);
    EXPECT_FALSE(desktop().openDocument(QStringLiteral("  ")));
}

#ifdef Q_OS_LINUX
// Two copies of the shell under the same file name in two folders: only the
// processes of the copy asked for are found and ended; one that ignores the
// request to end is forced. The shells wait on a read of their input, which
// forks nothing: a loop over sleep has a child that runs the copy for a moment
// after each fork, and a busy machine then finds it.
TEST(Processes, AreFoundByTheirExecutableFileAndEndedByProcessId)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
    const QString a = dir.filePath("a/Quilvane"), b = dir.filePath("b/Quilvane");
    ASSERT_TRUE(QFile::copy("/bin/sh", a) && QFile::copy("/bin/sh", b));

    QProcess stubborn, polite, other;
    stubborn.start(a, {"-c", "trap '' TERM; read line"});
    polite.start(a, {"-c", "exec sleep 30"}); // exec: the process now runs sleep, not the copy
    other.start(b, {"-c", "read line"});
    ASSERT_TRUE(stubborn.waitForStarted() && polite.waitForStarted() && other.waitForStarted());
    QThread::msleep(200);

    SystemProcesses p;
    const QList<qint64> found = p.runningFrom(a);
    EXPECT_EQ(found, QList<qint64>{stubborn.processId()});
    EXPECT_EQ(p.runningFrom(b), QList<qint64>{other.processId()});
    EXPECT_TRUE(p.runningFrom(dir.filePath("a/missing")).isEmpty());

    const QList<qint64> left = endProcessesRunning(a, 300);
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(stubborn.waitForFinished(2000));
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit); // forced, it did not listen
    EXPECT_FALSE(p.isRunning(stubborn.processId()));
    EXPECT_TRUE(p.isRunning(other.processId())); // same name, other file: untouched
    EXPECT_EQ(polite.state(), QProcess::Running);

    EXPECT_TRUE(p.requestEnd(other.processId()));
    EXPECT_TRUE(other.waitForFinished(2000));
    polite.kill();
    polite.waitForFinished();
}
#endif

TEST(BibliotecaSobDemanda, OpensTheLibraryAtTheFirstFunctionAndNamesWhatIsMissing)
{
    BibliotecaSobDemanda zlib("libz.so.1");
    EXPECT_FALSE(zlib.aberta());
    const char* versao = zlib.funcao<const char*()>("zlibVersion")();
    ASSERT_NE(versao, nullptr);
    EXPECT_TRUE(QChar::fromLatin1(versao[0]).isDigit()) << versao;
    EXPECT_TRUE(zlib.aberta());
    EXPECT_TRUE(BibliotecaMapeada("libz.so"));
    try {
        zlib.funcao("funcaoQueNaoExiste");
        ADD_FAILURE() << "a missing function was found";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("funcaoQueNaoExiste"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("libz.so.1"))) << e.what();
    }
    // A library that is not there fails every call, each naming it.
    BibliotecaSobDemanda ausente("libquilvane-ausente.so.0");
    for (int i = 0; i < 2; ++i) {
        try {
            ausente.funcao("qualquer");
            ADD_FAILURE() << "a missing library was opened";
        } catch (const Error& e) {
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("A biblioteca libquilvane-ausente.so.0 não pôde ser carregada")))
                << e.what();
        }
    }
    EXPECT_FALSE(ausente.aberta());
    EXPECT_FALSE(BibliotecaMapeada("libquilvane-ausente.so"));
}

// A module that is not carried, bytes that are no library and a library
// without the module's entry each fail with a message naming the module and
// what failed; nothing is loaded and a later call fails the same way.
TEST(ModuloSobDemanda, WhatCannotBeLoadedIsNamedNotCrashed)
{
    auto falha = [](ModuloSobDemanda& m) {
        try {
            m.tabela(1, sizeof(CabecalhoModulo));
            ADD_FAILURE() << m.nome() << " was loaded";
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    ModuloSobDemanda ausente("quilvane_ausente", QStringLiteral(":/quilvane/modulos/quilvane_ausente"), "entrada");
    for (int i = 0; i < 2; ++i) {
        const QString m = falha(ausente);
        EXPECT_TRUE(m.startsWith(QStringLiteral("O módulo quilvane_ausente não está neste programa")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("Reinstale o programa"))) << m.toStdString();
    }
    EXPECT_FALSE(ausente.carregado());

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QFile lixo(pasta.filePath(QStringLiteral("lixo.so")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write(QByteArray(4096, 'x'));
    lixo.close();
    ModuloSobDemanda danificado("quilvane_danificado", lixo.fileName(), "entrada");
    const QString md = falha(danificado);
    EXPECT_TRUE(md.startsWith(QStringLiteral("O módulo quilvane_danificado não pôde ser carregado: ")))
        << md.toStdString();
    EXPECT_FALSE(danificado.carregado());

#if defined(Q_OS_UNIX)
    // A real library (zlib's file), loaded from its bytes, without the entry.
    void* z = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(z);
    Dl_info info{};
    ASSERT_NE(dladdr(dlsym(z, "zlibVersion"), &info), 0);
    ModuloSobDemanda semEntrada("quilvane_sem_entrada", QFile::decodeName(info.dli_fname), "quilvane_modulo_teste");
    const QString me = falha(semEntrada);
    EXPECT_TRUE(me.startsWith(QStringLiteral("O módulo quilvane_sem_entrada não tem a entrada quilvane_modulo_teste")))
        << me.toStdString();
    EXPECT_FALSE(semEntrada.carregado());
    dlclose(z);
#endif
}

TEST(Processes, ProportionalMemoryIsAShareOfTheResidentMemory)
{
    const qint64 residente = residentBytes();
    const qint64 proporcional = proportionalBytes();
    EXPECT_GT(proporcional, 0);
    EXPECT_LE(proporcional, residente + 4 * 1024 * 1024); // read a moment apart
}
