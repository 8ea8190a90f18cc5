// bench_startup: the client started until its login form has painted and its
// server connection is open (QUILVANE_MEDE_INICIO), beside a bare Qt dialog
// started by this program, in interleaved pairs. Each is timed from the start
// of the process to its end; each prints its resident memory at that point.
// The client is QUILVANE_CLIENT (or the first argument), with the settings it
// finds beside itself; scripts/bench.sh starts a server for it.
#include "pairs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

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
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("inicio: 0 s, residente: %.1f MB, conectado: nao\n", double(ru.ru_maxrss) / 1024.0);
        std::fflush(stdout);
        std::_Exit(0);
    }
};

struct Run {
    double seconds = 0;
    double megabytes = 0;
    bool connected = false;
};

Run runOnce(const QString& program, const QStringList& args, bool measureFlag)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (measureFlag)
        env.insert(QStringLiteral("QUILVANE_MEDE_INICIO"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    Run r;
    r.seconds = t.nsecsElapsed() / 1e9;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("residente: ([0-9.]+) MB, conectado: (\\w+)")).match(out);
    if (m.hasMatch()) {
        r.megabytes = m.captured(1).toDouble();
        r.connected = m.captured(2) == QLatin1String("sim");
    } else {
        std::fprintf(stderr, "%s ended without its line: %s\n", qPrintable(program),
            qPrintable(QString::fromLocal8Bit(p.readAllStandardError()).left(400)));
    }
    return r;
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
        std::fprintf(stderr, "usage: bench_startup <client executable> (or QUILVANE_CLIENT)\n");
        return 2;
    }
    const int pairs = qvbench::pairCount(7);
    std::vector<double> tc, td, mc, md, ratio;
    int connected = 0;
    for (int i = 0; i < pairs; ++i) {
        Run c, d;
        if (i % 2 == 0) {
            c = runOnce(client, {}, true);
            d = runOnce(QCoreApplication::applicationFilePath(), {QStringLiteral("--dialogo")}, false);
        } else {
            d = runOnce(QCoreApplication::applicationFilePath(), {QStringLiteral("--dialogo")}, false);
            c = runOnce(client, {}, true);
        }
        tc.push_back(c.seconds);
        td.push_back(d.seconds);
        mc.push_back(c.megabytes);
        md.push_back(d.megabytes);
        ratio.push_back(d.seconds > 0 ? c.seconds / d.seconds : 0);
        connected += c.connected;
    }
    auto [tmin, tmax] = std::minmax_element(tc.begin(), tc.end());
    const double t = qvbench::median(tc), m = qvbench::median(mc);
    std::printf("start-up to the connected login form: median %.3f s (%.3f..%.3f), %.1f MB resident; "
                "bare Qt dialog %.3f s, %.1f MB; ratio %.2fx; connected in %d of %d\n",
        t, *tmin, *tmax, m, qvbench::median(td), qvbench::median(md), qvbench::median(ratio), connected, pairs);
    std::printf(
        "target <= 0.25 s: %s; target <= 50 MB: %s\n", t <= 0.25 ? "met" : "NOT MET", m <= 50 ? "met" : "NOT MET");
    return 0;
}
