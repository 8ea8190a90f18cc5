// quilvane-installer-standin: the installer web server stand-in as a program.
//   quilvane-installer-standin [--host H] [--port N] [--cert PEM --key PEM] --publica VERSAO=ARQUIVO ...
// Serves each file as the executable of its version (with its SHA-256) and prints
// "listening on URL".
#include "server/installer-standin/installer_standin.h"

#include "server/common/until_signal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Exit codes: 1 when a version cannot be published or the server cannot listen, 0 after a stop
// signal. All versions are published before start(), so the first client already finds them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("host"),
        QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("port"), QStringLiteral("port (0: any)"), QStringLiteral("port"), QStringLiteral("0")});
    p.addOption({QStringLiteral("cert"), QStringLiteral("certificate (PEM): serve HTTPS"), QStringLiteral("file")});
    p.addOption({QStringLiteral("key"), QStringLiteral("the certificate's key (PEM)"), QStringLiteral("file")});
    p.addOption({QStringLiteral("publica"), QStringLiteral("a version and the file served for it"),
        QStringLiteral("versao=arquivo")});
    p.process(app);
    qv::standin::InstallerStandin standin;
    for (const QString& item : p.values(QStringLiteral("publica"))) {
        const qsizetype igual = item.indexOf(QLatin1Char('='));
        QFile arquivo(item.mid(igual + 1));
        if (igual <= 0 || !arquivo.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot publish %s\n", qPrintable(item));
            return 1;
        }
        // The file is read whole into memory, so changing it on disk later does not change what is
        // served.
        standin.publica(item.left(igual), arquivo.readAll());
    }
    // start() gives -1 on failure, hence the comparison with 0. A port that is not a number
    // becomes 0 and picks a free one.
    if (standin.start(p.value(QStringLiteral("port")).toInt(), p.value(QStringLiteral("host")),
            p.value(QStringLiteral("cert")), p.value(QStringLiteral("key")))
        <= 0) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(standin.baseUrl().toString()));
    // Needed because the program now blocks: piped output would otherwise stay in the buffer.
    std::fflush(stdout);
    qv::standin::waitForStopSignal();
    standin.stop();
    return 0;
}
