// geocoding-standin <port> <key>: serves the geocoding stand-in on the loopback
// interface until interrupted, printing the port it listens on. The key is the
// one it accepts (read from QUILVANE_GEOCODIFICACAO_CHAVE when not given).
#include "server/geocoding-standin/geocoding_standin.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString key
        = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("QUILVANE_GEOCODIFICACAO_CHAVE");
    if (key.isEmpty()) {
        std::fprintf(stderr, "geocoding-standin: informe a chave aceita\n");
        return 1;
    }
    qv::standin::GeocodingStandin standin(key);
    const int port = standin.start(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    if (port <= 0) {
        std::fprintf(stderr, "geocoding-standin: não foi possível abrir a porta\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return app.exec();
}
