// storage-standin <main folder> <company folder> [port] [--aceita-envio]: serves the
// object-storage stand-in on the loopback interface until interrupted, printing its
// port; --aceita-envio takes PUT uploads (benchmarks).
#include "server/storage-standin/storage_standin.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "uso: storage-standin <pasta principal> <pasta empresas> [porta]\n");
        return 2;
    }
    qv::standin::StorageStandin standin(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--aceita-envio")
            standin.acceptUploads(qint64(2) * 1024 * 1024 * 1024);
    }
    const int port = standin.start(argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0);
    if (port <= 0) {
        std::fprintf(stderr, "storage-standin: não foi possível abrir a porta\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return app.exec();
}
