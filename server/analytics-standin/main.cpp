// analytics-standin [port]: an analytics collection endpoint on the loopback
// interface that prints every hit it receives, one line per hit.
#include "server/analytics-standin/analytics_standin.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::standin::AnalyticsStandin standin;
    const int port = standin.start(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    if (port <= 0) {
        std::fprintf(stderr, "analytics-standin: não foi possível abrir a porta\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    int printed = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto hits = standin.hits();
        for (; printed < hits.size(); ++printed)
            std::printf("%s\n", hits.at(printed).body.constData());
        std::fflush(stdout);
    });
    timer.start(200);
    return app.exec();
}
