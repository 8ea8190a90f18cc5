// Rows under load on the stand-in application server, on 127.0.0.1 and bounded:
// 50 clients, each on its own connection of the client's network code (half over
// HTTP, half over TCP/IP) with the company dataset of the registry, open their own
// list and add five companies, round after round, so that every client's rows
// grow. Every tenth round and at the end each client walks its whole list packet
// by packet and checks that every company it added is there once. The list is read
// in packets of the catalog's size; the baseline beside it, in the same run on a
// fresh server, reads every row at each open.
//   bench_appserver_rows [clients] [rounds] [seconds]
#include "bench/loopback.h"
#include "core/datamodules/catalogo.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"
#include "server/appserver/appserver.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const char* kUser = "carga";
const char* kPassword = "carga-local";
constexpr int kPerRound = 5;

// Shared by the client threads of one measure call. The atomics are counted up straight from the
// threads; each thread fills vectors of its own and merges them here once, under m. measure reads
// the whole after joining the threads, so its reads take no lock.
struct Run {
    std::vector<double> early, late, all; // ms of opens and applies
    std::vector<double> opens, applies; // the same apart
    std::vector<double> walks; // ms of whole-list walks
    std::atomic<int> failed{0}, lost{0}, duplicated{0}, rows{0};
    double seconds = 0;
    std::mutex m;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// The body of one thread: log in, run the rounds until the count or the deadline is reached, walk
// the list a last time, then merge the samples into run. Exceptions from the login, the rounds and
// the final walk are caught here and counted as failures, since one leaving the thread function
// would end the process.
void client(int index, int port, bool tcp, int rounds, int packetRecords, Clock::time_point deadline, Run* run)
{
    qv::remote::TSQLConnection con;
    con.HostName = QStringLiteral("127.0.0.1");
    con.CommunicationProtocol = tcp ? QStringLiteral("tcp/ip") : QStringLiteral("http");
    con.Port = QString::number(port);
    con.DSAuthenticationUser = QString::fromLatin1(kUser);
    con.DSAuthenticationPassword = QString::fromLatin1(kPassword);
    con.CommunicationTimeout = 60000;
    std::vector<double> mine, early, late, walks, opens, applies;
    try {
        con.Open();
        con.DBXConnection()->Call(QStringLiteral("TsmPrincipal"), QStringLiteral("AutenticaUsuario"),
            QJsonArray{"demo", "demo123", 0, 1, "", false, false});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client %d: %s\n", index, e.what());
        // A client that can't log in counts all its rounds as failed, so the missing load shows in
        // the result.
        run->failed += rounds;
        return;
    }
    qv::remote::TDSProviderConnection dsc;
    dsc.ServerClassName = QStringLiteral("TsmAdmCadEmpresa");
    dsc.SQLConnection = &con;
    qv::remote::TConnectionBroker broker;
    broker.Connection = &dsc;
    const qv::catalog::DataSetDef* def
        = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("cdsEmpresa"));
    // Declared after con, dsc and broker, so it is destroyed before the objects it works through.
    std::unique_ptr<qv::data::TClientDataSet> list(qv::core::CriaDataSet(*def, &broker, nullptr));
    qv::data::TClientDataSet& ds = *list;
    ds.PacketRecords = packetRecords;
    // Client 7 gets "Carga c07 ". The closing space keeps the prefix of client 10 from also being
    // the start of client 100's names. The same text goes into the list's EMPRAZAOSOCIAL parameter
    // below.
    const QString prefix = QStringLiteral("Carga c%1 ").arg(index, 2, 10, QLatin1Char('0'));
    ds.Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
    ds.Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(1);
    ds.Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1);
    ds.Params().ParamByName(QStringLiteral("EMPRAZAOSOCIAL")).SetAsString(prefix);

    std::set<QString> added;
    // The time covers the walk from First to Eof, with the reading of names, but not the
    // comparison with added. A name met a second time counts as duplicated. A name that stays
    // missing is counted again at each later walk, so lost is not a number of distinct companies.
    const auto check = [&] {
        const auto s = Clock::now();
        std::set<QString> seen;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (!seen.insert(ds.FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString()).second)
                ++run->duplicated;
        walks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
        for (const QString& n : added)
            if (!seen.count(n))
                ++run->lost;
    };
    int round = 0;
    // The deadline is looked at only between rounds, so a round under way is finished. round lives
    // outside the loop because the rounds left over are counted after it.
    for (; round < rounds && Clock::now() < deadline; ++round) {
        try {
            auto s = Clock::now();
            ds.Close();
            ds.Open();
            const double open = std::chrono::duration<double, std::milli>(Clock::now() - s).count();
            QStringList names;
            for (int k = 0; k < kPerRound; ++k) {
                // The number runs on across rounds: round 3, k 2 gives 3 * 5 + 2, so "n00017". A
                // failed round's numbers are not used again, which keeps the names unique within
                // the client.
                const QString name = prefix + QStringLiteral("n%1").arg(round * kPerRound + k, 5, 10, QLatin1Char('0'));
                ds.Append();
                ds.FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(-1);
                ds.FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(1);
                ds.FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->SetAsString(name);
                ds.FieldByName(QStringLiteral("EMPASORISINEXISTENTE"))->SetAsInteger(0);
                ds.Post();
                names << name;
            }
            s = Clock::now();
            // Anything but 0 means the server did not take all five rows. The pending rows are
            // dropped so that they don't go out again with the next round, and continue skips the
            // samples, the row count and the names.
            if (ds.ApplyUpdates(0) != 0) {
                ++run->failed;
                ds.CancelUpdates();
                continue;
            }
            const double apply = std::chrono::duration<double, std::milli>(Clock::now() - s).count();
            // Names are remembered only once applied; otherwise the rows of a refused round would
            // later be counted as lost.
            for (const QString& n : names)
                added.insert(n);
            run->rows += kPerRound;
            opens.push_back(open);
            applies.push_back(apply);
            // The two calls of a round are separate samples. With 40 rounds, 0 to 9 go to early
            // and 10 to 39 to late, which shows whether calls slow down as the rows grow. Below 4
            // rounds the quarter is 0 and everything goes to late.
            for (double ms : {open, apply}) {
                mine.push_back(ms);
                (round < rounds / 4 ? early : late).push_back(ms);
            }
            // Rounds 9, 19, 29 and so on. This walks the list opened at the start of the round,
            // with the five rows just posted in it, without opening it again.
            if (round % 10 == 9)
                check();
        } catch (const std::exception& e) {
            // The counter is shared by all clients, so messages stop once the run has nine
            // failures in total.
            if (++run->failed < 10)
                std::fprintf(stderr, "client %d round %d: %s\n", index, round, e.what());
            // An exception between Append and Post leaves a half-filled row in edit; it is dropped
            // so that the next round starts from a browsing dataset.
            if (ds.State() != qv::data::DataSetState::Browse)
                ds.Cancel();
        }
    }
    // Closing and opening first makes this walk read the list again from the server, not from the
    // rows this client still holds. It also runs when the deadline cut the rounds short.
    try {
        ds.Close();
        ds.Open();
        check();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client %d final walk: %s\n", index, e.what());
        ++run->failed;
    }
    // Stopped at round 25 of 40, a client adds 15 failures.
    if (round < rounds)
        run->failed += rounds - round; // cut by the time bound
    std::lock_guard<std::mutex> lock(run->m);
    run->all.insert(run->all.end(), mine.begin(), mine.end());
    run->early.insert(run->early.end(), early.begin(), early.end());
    run->late.insert(run->late.end(), late.begin(), late.end());
    run->walks.insert(run->walks.end(), walks.begin(), walks.end());
    run->opens.insert(run->opens.end(), opens.begin(), opens.end());
    run->applies.insert(run->applies.end(), applies.begin(), applies.end());
}

// Runs one load on a server of its own, started and stopped here, so the second measurement
// doesn't begin with the rows of the first.
void measure(const char* label, int clients, int rounds, int seconds, int packetRecords, Run* run)
{
    qv::appserver::Config c;
    // Port 0 lets the system choose free ports; the real ones are asked of the server once it has
    // started.
    c.httpPort = 0;
    c.tcpPort = 0;
    c.demo = true;
    c.dsUser = QString::fromLatin1(kUser);
    c.dsPassword = QString::fromLatin1(kPassword);
    // every client logs in as the demo user: none may end another's session
    c.maxSessionsPerUser = std::max(c.maxSessionsPerUser, clients);
    qv::appserver::AppServer server(c, qv::catalog::builtin());
    server.start();
    // Taken after the server's start, which therefore counts neither in the elapsed time nor
    // against the deadline. Logins and walks do count in both.
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::seconds(seconds);
    std::vector<std::thread> ts;
    for (int i = 0; i < clients; ++i) {
        // Even clients use HTTP, odd ones TCP/IP.
        const bool tcp = i % 2 == 1;
        ts.emplace_back(
            client, i, tcp ? server.tcpPort() : server.httpPort(), tcp, rounds, packetRecords, deadline, run);
    }
    for (auto& t : ts)
        t.join();
    run->seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    server.stop();
    // Calls are the successful opens and applies, two per round: 50 clients with 40 full rounds
    // make 4000, so 20 s would give 200 calls/s. Walks take up part of the elapsed time but are
    // not counted as calls.
    std::printf("%-28s %d clients x %d rounds in %.1f s: %.0f calls/s, p50 %.1f ms, p95 %.1f ms, p99 %.1f ms; "
                "p99 first quarter %.1f ms, rest %.1f ms; whole-list walks p50 %.1f ms; rows %d, lost %d, "
                "duplicated %d, failed %d\n",
        label, clients, rounds, run->seconds, double(run->all.size()) / run->seconds, percentile(run->all, 0.50),
        percentile(run->all, 0.95), percentile(run->all, 0.99), percentile(run->early, 0.99),
        percentile(run->late, 0.99), percentile(run->walks, 0.50), run->rows.load(), run->lost.load(),
        run->duplicated.load(), run->failed.load());
    std::printf("%-28s opens p50 %.1f ms, p99 %.1f ms; applies p50 %.1f ms, p99 %.1f ms\n", "",
        percentile(run->opens, 0.50), percentile(run->opens, 0.99), percentile(run->applies, 0.50),
        percentile(run->applies, 0.99));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<int> numbers = benchloopback::numeros(argc, argv, 10000);
    const int clients = numbers.size() > 0 ? std::min(numbers[0], 200) : 50;
    const int rounds = numbers.size() > 1 ? numbers[1] : 40;
    const int seconds = numbers.size() > 2 ? numbers[2] : 300;
    qv::catalog::builtin(); // parsed once, before the threads read it
    const qv::catalog::DataSetDef* def
        = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("cdsEmpresa"));
    Run paged, whole;
    // The two loads run one after the other, so they don't compete for the machine. The -1 of the
    // second takes the place of the packet size.
    measure("packets of the catalog size", clients, rounds, seconds, def ? def->packetRecords : 50, &paged);
    measure("every row at each open", clients, rounds, seconds, -1, &whole);
    // The floor of 0.001 keeps the division defined when the first run has no samples.
    std::printf("ratio every row / packets: p99 %.2f, calls/s %.2f\n",
        percentile(whole.all, 0.99) / std::max(0.001, percentile(paged.all, 0.99)),
        (double(whole.all.size()) / whole.seconds) / std::max(0.001, double(paged.all.size()) / paged.seconds));
    // Only the run in packets decides the exit code; losses and failures of the baseline are just
    // printed.
    return paged.lost + paged.duplicated + paged.failed > 0 ? 1 : 0;
}
