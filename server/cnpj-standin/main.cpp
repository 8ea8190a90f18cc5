// cnpj-standin [port]: serves the stand-in of the federal revenue's CNPJ query
// on the loopback interface until interrupted, printing the port it listens on.
#include "server/cnpj-standin/cnpj_standin.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::standin::CnpjStandin standin;
    const int port = standin.start(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    if (port <= 0) {
        std::fprintf(stderr, "cnpj-standin: não foi possível abrir a porta\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return app.exec();
}
