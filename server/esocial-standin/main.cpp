// quilvane-esocial-standin: the eSocial web services stand-in as a program.
//   quilvane-esocial-standin --cert PEM --key PEM --ac-clientes PEM [--host H] [--port N]
//       [--tabela ARQUIVO] [--aceite 201|202] [--procuracao CNPJ=RAIZ|CNPJ=*]...
// Serves HTTPS only and requires client certificates of the authority
// --ac-clientes. --tabela writes the service table pointing at it (the file
// QUILVANE_ESOCIAL_SERVICOS names). Prints "listening on URL".
#include "server/esocial-standin/esocialstandin.h"

#include "server/common/until_signal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Exit codes: 2 for a bad command line, 1 when the server cannot listen or the table cannot be
// written, 0 after a stop signal. The acceptance code and the authorisations are set before
// start(), so they are in place before a client can connect.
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
    p.addOption(
        {QStringLiteral("tabela"), QStringLiteral("write the service table pointing here"), QStringLiteral("file")});
    p.addOption({QStringLiteral("aceite"), QStringLiteral("acceptance code, 201 or 202"), QStringLiteral("code"),
        QStringLiteral("201")});
    p.addOption({QStringLiteral("procuracao"), QStringLiteral("the certificate's CNPJ may send for the employer root"),
        QStringLiteral("CNPJ=RAIZ")});
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only options that parsed.
    p.process(app);
    if (!p.isSet(QStringLiteral("cert")) || !p.isSet(QStringLiteral("key"))
        || !p.isSet(QStringLiteral("ac-clientes"))) {
        std::fprintf(stderr, "--cert, --key and --ac-clientes are required\n");
        return 2;
    }
    qv::standin::ESocialStandin standin;
    standin.setCodigoAceite(p.value(QStringLiteral("aceite")).toInt());
    for (const QString& par : p.values(QStringLiteral("procuracao"))) {
        // Splits at the first '='. A missing '=' gives -1 and an empty CNPJ gives 0, and both are
        // refused. For "111=222" igual is 3, so left(3) is "111" and mid(4) is "222".
        const int igual = par.indexOf(QLatin1Char('='));
        if (igual <= 0) {
            std::fprintf(stderr, "--procuracao takes CNPJ=RAIZ\n");
            return 2;
        }
        standin.autorizaEmpregador(par.left(igual), par.mid(igual + 1));
    }
    // start() answers the bound port, or 0 on failure, so the negation is the failure test.
    if (!standin.start(p.value(QStringLiteral("cert")), p.value(QStringLiteral("key")),
            p.value(QStringLiteral("ac-clientes")), p.value(QStringLiteral("host")),
            p.value(QStringLiteral("port")).toInt())) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // Must come after start(): with --port 0 the real port, which the table has to carry, is known
    // only once the server is bound.
    if (p.isSet(QStringLiteral("tabela")) && !standin.gravaTabelaServicos(p.value(QStringLiteral("tabela")))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(p.value(QStringLiteral("tabela"))));
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(standin.baseUrl()));
    // Output to a pipe is buffered and the next call blocks, so without the flush a parent process
    // waiting for this line would not see it.
    std::fflush(stdout);
    qv::standin::waitForStopSignal();
    standin.stop();
    return 0;
}
