// quilvane-nfse-standin: the municipal NFS-e web service stand-in as a program.
//   quilvane-nfse-standin --cert PEM --key PEM --ac-clientes PEM [--host H] [--port N] [--ini PASTA]
// Serves HTTPS only and requires client certificates of the authority
// --ac-clientes. --ini writes the municipality and provider INI files pointing
// at it. Prints "listening on URL".
#include "resources/nfse/nfse.h"
#include "server/common/until_signal.h"
#include "server/nfse-standin/nfsestandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM)"), QStringLiteral("file")});
    p.addOption({QStringLiteral("key"), QStringLiteral("TLS key (PEM)"), QStringLiteral("file")});
    p.addOption({QStringLiteral("ac-clientes"), QStringLiteral("authority of the client certificates (PEM)"),
        QStringLiteral("file")});
    p.addOption({QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("host"),
        QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("port"), QStringLiteral("port (0: any)"), QStringLiteral("port"), QStringLiteral("0")});
    p.addOption({QStringLiteral("ini"), QStringLiteral("write the INI files pointing here into this folder"),
        QStringLiteral("folder")});
    p.process(app);
    if (!p.isSet(QStringLiteral("cert")) || !p.isSet(QStringLiteral("key"))
        || !p.isSet(QStringLiteral("ac-clientes"))) {
        std::fprintf(stderr, "--cert, --key and --ac-clientes are required\n");
        return 2;
    }
    qv::standin::NFSeStandin standin;
    if (!standin.start(p.value(QStringLiteral("cert")), p.value(QStringLiteral("key")),
            p.value(QStringLiteral("ac-clientes")), p.value(QStringLiteral("host")),
            p.value(QStringLiteral("port")).toInt())) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // The layout's schemas beside the INI folder: the núcleo's schema folder is its parent.
    if (p.isSet(QStringLiteral("ini"))
        && (!qv::resources::gravaEsquemasNFSe(QFileInfo(p.value(QStringLiteral("ini"))).absolutePath())
            || !standin.gravaIni(p.value(QStringLiteral("ini"))))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(p.value(QStringLiteral("ini"))));
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(standin.url()));
    std::fflush(stdout);
    qv::standin::waitForStopSignal();
    standin.stop();
    return 0;
}
