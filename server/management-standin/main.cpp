// quilvane-management-standin: the management API stand-in as a program.
//   quilvane-management-standin --customers FILE [--host H] [--port N] [--cert PEM --key PEM]
// FILE is a JSON object: CNPJ -> connection parameters. Prints "listening on URL".
#include "server/management-standin/managementapi.h"

#include "server/common/until_signal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Exit codes: 2 when the customers file cannot be loaded, 1 when the server cannot listen, 0 after
// a stop signal. Customers are loaded before start(), so no early request gets a 404 for a CNPJ in
// the file.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption(
        {QStringLiteral("customers"), QStringLiteral("JSON file of customers by CNPJ"), QStringLiteral("file")});
    p.addOption({QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("host"),
        QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("port"), QStringLiteral("port (0: any)"), QStringLiteral("port"), QStringLiteral("0")});
    p.addOption({QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM)"), QStringLiteral("file")});
    p.addOption({QStringLiteral("key"), QStringLiteral("TLS key (PEM)"), QStringLiteral("file")});
    p.process(app);
    qv::standin::ManagementApi api;
    // Without --customers the server still starts, with an empty table, and answers 404 for any
    // CNPJ.
    if (p.isSet(QStringLiteral("customers"))) {
        QString error;
        if (!api.loadCustomers(p.value(QStringLiteral("customers")), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    }
    // 0 means failure here. A port that is not a number also becomes 0, which asks for a free
    // port.
    if (!api.start(p.value(QStringLiteral("host")), p.value(QStringLiteral("port")).toInt(),
            p.value(QStringLiteral("cert")), p.value(QStringLiteral("key")))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(api.baseUrl()));
    // Sends the line out before blocking, so a parent process reading a pipe learns the address.
    std::fflush(stdout);
    qv::standin::waitForStopSignal();
    api.stop();
    return 0;
}
