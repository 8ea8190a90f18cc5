// quilvane-bank-standin: the bank's collection as a program.
//   quilvane-bank-standin --pasta PASTA [--resultado liquidado|registrado|rejeitado|baixado] [--uma-vez]
// Every remittance (*.REM) put into PASTA/remessa is answered with its return
// in PASTA/retorno (same name, ".RET"), each title with the chosen outcome
// (liquidated at its face value, credited the next day, by default); the
// remittance then moves to PASTA/remessa/processadas. A remittance the bank
// refuses gets "<name>.ERRO" with the reason. Checks the folder once a second.
#include "server/bank-standin/banco.h"
#include "server/common/until_signal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace qv::standin::banco;

// QSaveFile writes to a temporary file and puts it under the final name at commit(), so a program
// polling retorno never finds half a file. A failed open or a short write skips commit() and
// leaves an older file of that name as it was.
bool grava(const QString& arquivo, const QByteArray& conteudo)
{
    QSaveFile f(arquivo);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size() && f.commit();
}

// One pass over the folder, shared by the single run and the watching loop. Returns how many
// remittances were taken, refused ones included.
int processa(const QDir& pasta, Resultado resultado)
{
    QDir entrada(pasta.filePath(QStringLiteral("remessa")));
    int n = 0;
    // QDir::Files leaves out the processadas folder, and entryList does not descend into it, so
    // remittances already moved are not read again.
    const QStringList nomes = entrada.entryList({QStringLiteral("*.REM"), QStringLiteral("*.rem")}, QDir::Files);
    for (const QString& nome : nomes) {
        QFile f(entrada.filePath(nome));
        // Files above 64 << 20 = 67108864 bytes, or that cannot be opened, stay where they are,
        // uncounted, and are tried again on the next pass.
        if (f.size() > (qint64(64) << 20) || !f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray conteudo = f.readAll();
        f.close();
        // Cuts at the last dot only: "A.B.REM" gives "A.B".
        const QString base = nome.left(nome.lastIndexOf(QLatin1Char('.')));
        try {
            const Remessa r = LeRemessa(conteudo);
            const QByteArray ret = GeraRetorno(
                r,
                [&](const TituloRemessa&, int) {
                    Desfecho d;
                    d.resultado = resultado;
                    return d;
                },
                QDate::currentDate());
            grava(pasta.filePath(QStringLiteral("retorno/") + base + QStringLiteral(".RET")), ret);
        } catch (const std::exception& e) {
            // A refusal arrives as an exception from reading or answering; it ends this file only,
            // and the loop goes on.
            grava(pasta.filePath(QStringLiteral("retorno/") + base + QStringLiteral(".ERRO")),
                QByteArray(e.what()) + '\n');
        }
        // QFile::rename does not overwrite, so an earlier remittance of the same name has to go
        // first; otherwise this one would stay in remessa and be answered on every pass.
        QFile::remove(entrada.filePath(QStringLiteral("processadas/") + nome));
        QFile::rename(entrada.filePath(nome), entrada.filePath(QStringLiteral("processadas/") + nome));
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("pasta"), QStringLiteral("exchange folder"), QStringLiteral("folder")});
    p.addOption({QStringLiteral("resultado"), QStringLiteral("outcome of every title"), QStringLiteral("outcome"),
        QStringLiteral("liquidado")});
    p.addOption({QStringLiteral("uma-vez"), QStringLiteral("answer what is there and stop")});
    p.process(app);
    if (!p.isSet(QStringLiteral("pasta"))) {
        std::fprintf(stderr, "--pasta is required\n");
        return 2;
    }
    const QString r = p.value(QStringLiteral("resultado"));
    Resultado resultado = Resultado::Liquidado;
    if (r == QLatin1String("registrado"))
        resultado = Resultado::Registrado;
    else if (r == QLatin1String("rejeitado"))
        resultado = Resultado::Rejeitado;
    else if (r == QLatin1String("baixado"))
        resultado = Resultado::Baixado;
    else if (r != QLatin1String("liquidado")) {
        std::fprintf(stderr, "unknown outcome %s\n", qPrintable(r));
        return 2;
    }
    const QDir pasta(p.value(QStringLiteral("pasta")));
    // mkpath creates the parents too, so the first entry also makes remessa, and folders that
    // already exist count as success.
    for (const char* sub : {"remessa/processadas", "retorno"})
        if (!QDir().mkpath(pasta.filePath(QString::fromLatin1(sub)))) {
            std::fprintf(stderr, "cannot create %s\n", sub);
            return 1;
        }
    if (p.isSet(QStringLiteral("uma-vez"))) {
        std::printf("%d\n", processa(pasta, resultado));
        return 0;
    }
    std::printf("watching %s\n", qPrintable(pasta.absolutePath()));
    // Stdout is buffered when it is a pipe; without the flush a parent process would not see the
    // line while the loop runs.
    std::fflush(stdout);
    std::atomic<bool> fim{false};
    std::thread vigia([&] {
        while (!fim) {
            processa(pasta, resultado);
            // Ten short sleeps instead of one of a second let a stop be noticed in about 100 ms.
            for (int i = 0; i < 10 && !fim; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    qv::standin::waitForStopSignal();
    // Must come before join(), or the thread would never leave its loop. A pass under way is
    // finished first, and the join keeps the locals the thread holds by reference alive until it
    // ends.
    fim = true;
    vigia.join();
    return 0;
}
