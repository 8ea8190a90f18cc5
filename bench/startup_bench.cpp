// bench_startup: the client started until its login form has painted and its
// server connection is open (QUILVANE_MEDE_INICIO), beside a bare Qt dialog
// started by this program, in interleaved rounds (the order turned every
// round). Each is timed from the start of the process to its end; each prints
// its resident memory (VmRSS) and its proportional share (Pss of
// /proc/self/smaps_rollup) at that point, and the machine's load average is
// printed before and after. The client is QUILVANE_CLIENT (or the first
// argument), with the settings it finds beside itself; a second client given
// as the second argument (another build, e.g. before a change) runs in the same
// rounds. scripts/bench.sh starts a server for it.
#include "pairs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// VmRSS and Pss of this process in MB, as the client measures itself.
void memoriaPropria(double& residente, double& proporcional)
{
    residente = proporcional = 0;
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const double kb = linha.mid(4).trimmed().split(' ').value(0).toDouble();
        if (linha.startsWith("Rss:"))
            residente = kb / 1024.0;
        else if (linha.startsWith("Pss:"))
            proporcional = kb / 1024.0;
    }
}

class BareDialog : public QDialog {
public:
    BareDialog()
    {
        auto* form = new QFormLayout(this);
        form->addRow(QStringLiteral("Usuário"), new QLineEdit);
        form->addRow(QStringLiteral("Senha"), new QLineEdit);
        form->addRow(new QPushButton(QStringLiteral("Entrar")));
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QDialog::paintEvent(e);
        double rss = 0, pss = 0;
        memoriaPropria(rss, pss);
        std::printf("inicio: 0 s, residente: %.1f MB, conectado: nao, proporcional: %.1f MB\n", rss, pss);
        std::fflush(stdout);
        std::_Exit(0);
    }
};

struct Run {
    double seconds = 0;
    double cpu = 0; // user and system time of the process, to its end
    double megabytes = 0;
    double proportional = 0;
    bool connected = false;
    bool printed = false; // the process printed its line (it reached its first paint)
};

Run runOnce(const QString& program, const QStringList& args, bool measureFlag)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (measureFlag)
        env.insert(QStringLiteral("QUILVANE_MEDE_INICIO"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    auto cpuDosFilhos = [] {
        rusage ru{};
        getrusage(RUSAGE_CHILDREN, &ru);
        return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
            + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    };
    const double cpu0 = cpuDosFilhos();
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    Run r;
    r.seconds = t.nsecsElapsed() / 1e9;
    r.cpu = cpuDosFilhos() - cpu0;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("residente: ([0-9.]+) MB, conectado: (\\w+)(?:, proporcional: ([0-9.]+) MB)?"))
                                          .match(out);
    if (m.hasMatch()) {
        r.printed = true;
        r.megabytes = m.captured(1).toDouble();
        r.connected = m.captured(2) == QLatin1String("sim");
        r.proportional = m.captured(3).toDouble();
    } else {
        std::fprintf(stderr, "%s ended without its line: %s\n", qPrintable(program),
            qPrintable(QString::fromLocal8Bit(p.readAllStandardError()).left(400)));
    }
    return r;
}

QString cargaMedia()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> campos = f.readAll().split(' ');
    return QString::fromLatin1(campos.mid(0, 3).join(' '));
}

struct Side {
    QString program;
    QStringList args;
    bool client = true;
    const char* label = "";
    std::vector<Run> runs;
};

void spread(const char* what, std::vector<double> v, const char* unit, double scale)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf(
        "  %-10s median %7.3f %s (%.3f..%.3f)\n", what, qvbench::median(v) * scale, unit, *lo * scale, *hi * scale);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--dialogo") == 0) {
        QApplication app(argc, argv);
        BareDialog d;
        d.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    QString client = qEnvironmentVariable("QUILVANE_CLIENT");
    if (argc > 1)
        client = QString::fromLocal8Bit(argv[1]);
    if (client.isEmpty()) {
        std::fprintf(stderr, "usage: bench_startup <client executable> [<another client>] (or QUILVANE_CLIENT)\n");
        return 2;
    }
    std::vector<Side> sides;
    sides.push_back({client, {}, true, "client", {}});
    sides.push_back({QCoreApplication::applicationFilePath(), {QStringLiteral("--dialogo")}, false, "bare dialog", {}});
    if (argc > 2)
        sides.push_back({QString::fromLocal8Bit(argv[2]), {}, true, "second client", {}});
    const int rounds = qvbench::pairCount(7);
    std::printf("load average before: %s\n", qPrintable(cargaMedia()));
    for (int i = 0; i < rounds; ++i)
        for (size_t k = 0; k < sides.size(); ++k) {
            Side& s = sides[(k + size_t(i)) % sides.size()];
            s.runs.push_back(runOnce(s.program, s.args, s.client));
        }
    std::printf("load average after: %s\n", qPrintable(cargaMedia()));
    // A run that never painted (or a client that never connected) has no figure:
    // the run prints the failure instead of medians of zeros.
    int falhas = 0;
    for (const Side& s : sides)
        for (const Run& r : s.runs)
            falhas += !r.printed || (s.client && !r.connected);
    if (falhas > 0) {
        std::printf("FAILED: %d of the runs did not reach a painted (and, for a client, connected) window\n", falhas);
        return 1;
    }
    const Side& dialog = sides[1];
    for (const Side& s : sides) {
        std::vector<double> t, cpu, rss, pss, ratio, ratioCpu, ratioRss, ratioPss;
        int connected = 0;
        for (size_t i = 0; i < s.runs.size(); ++i) {
            const Run& r = s.runs[i];
            const Run& d = dialog.runs[i];
            t.push_back(r.seconds);
            cpu.push_back(r.cpu);
            ratioCpu.push_back(d.cpu > 0 ? r.cpu / d.cpu : 0);
            rss.push_back(r.megabytes);
            pss.push_back(r.proportional);
            ratio.push_back(d.seconds > 0 ? r.seconds / d.seconds : 0);
            ratioRss.push_back(d.megabytes > 0 ? r.megabytes / d.megabytes : 0);
            ratioPss.push_back(d.proportional > 0 ? r.proportional / d.proportional : 0);
            connected += r.connected;
        }
        std::printf("%s (%s), %zu runs%s:\n", s.label, qPrintable(s.program), s.runs.size(),
            s.client ? qPrintable(QStringLiteral(", connected in %1").arg(connected)) : "");
        spread("time", t, "s", 1);
        spread("CPU", cpu, "s", 1);
        spread("VmRSS", rss, "MB", 1);
        spread("Pss", pss, "MB", 1);
        if (s.client) {
            spread("time / dialog", ratio, "x", 1);
            spread("CPU / dialog", ratioCpu, "x", 1);
            spread("VmRSS / dialog", ratioRss, "x", 1);
            spread("Pss / dialog", ratioPss, "x", 1);
            const double tr = qvbench::median(ratio), m = qvbench::median(rss);
            std::printf("  target time <= 2.5x the bare dialog: %s; target VmRSS <= 50 MB: %s\n",
                tr <= 2.5 ? "met" : "NOT MET", m <= 50 ? "met" : "NOT MET");
        }
    }
    return 0;
}
