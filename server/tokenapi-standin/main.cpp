// quilvane-tokenapi-standin: the token-login REST API stand-in as a program.
//   quilvane-tokenapi-standin [--host H] [--port N]
// Prints "listening on URL".
#include "server/tokenapi-standin/tokenapi.h"

#include "server/common/until_signal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("host"),
        QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("port"), QStringLiteral("port (0: any)"), QStringLiteral("port"), QStringLiteral("0")});
    // Ends the process itself on --help or an unknown option.
    p.process(app);
    qv::standin::TokenApi api;
    // Text that is no number converts to 0, which asks for any free port; start() also returns 0
    // for failure.
    if (!api.start(p.value(QStringLiteral("host")), p.value(QStringLiteral("port")).toInt())) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(api.baseUrl()));
    // Piped output is buffered, so a parent waiting for the address needs the flush.
    std::fflush(stdout);
    qv::standin::waitForStopSignal();
    api.stop();
    return 0;
}
