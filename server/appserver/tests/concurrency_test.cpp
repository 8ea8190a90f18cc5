// Calls at once on the server: readers walk the company list a packet at a time
// while another client adds companies, writers that read before they write lose
// nothing, and a read goes on while the one writer is busy.
#include "server/appserver/tests/client_login.h"
#include "server/appserver/tests/support.h"

#include "core/datamodules/catalogo.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace qv::appserver;
using namespace qv::appserver::testing;
using qv::data::TClientDataSet;

namespace concurrent_calls {

const QString kEmpresa = QStringLiteral("TsmAdmCadEmpresa");

// One client of the server: its own connection of the client's network code with
// the demo user logged in, and the registry's company list on it.
class Client {
public:
    // Opens one connection over the protocol asked for and builds the company list on top of it.
    // The login result goes into loggedIn rather than an assertion, because most clients are built
    // inside worker threads that report failures their own way. The parts point at each other by
    // address, so a Client has to stay where it was built.
    Client(AppServer& server, bool tcp)
    {
        con.HostName = QStringLiteral("127.0.0.1");
        con.CommunicationProtocol = tcp ? QStringLiteral("tcp/ip") : QStringLiteral("http");
        con.Port = QString::number(tcp ? server.tcpPort() : server.httpPort());
        con.DSAuthenticationUser = QStringLiteral("teste");
        con.DSAuthenticationPassword = QStringLiteral("segredo");
        con.CommunicationTimeout = 60000;
        con.Open();
        loggedIn = logIn(con.DBXConnection());
        dsc.ServerClassName = kEmpresa;
        dsc.SQLConnection = &con;
        broker.Connection = &dsc;
        const qv::catalog::DataSetDef* def
            = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("cdsEmpresa"));
        list.reset(qv::core::CriaDataSet(*def, &broker, nullptr));
        list->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
        list->Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(1);
        list->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1); // by razão social
        list->Params().ParamByName(QStringLiteral("EMPRAZAOSOCIAL")).SetAsString(QString());
    }

    // Every company code of a fresh open, packet by packet, in the list's order.
    std::vector<int> walk()
    {
        // The list may still be open from an earlier walk or add, so it is closed first and Open
        // asks the server again with the current parameters.
        list->Close();
        list->Open();
        std::vector<int> codes;
        for (list->First(); !list->Eof(); list->Next())
            codes.push_back(list->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger());
        return codes;
    }

    // Adds companies with codes the server gives; false when the apply failed.
    bool add(const QStringList& names)
    {
        // Opens on a name that no company in these tests has, so there is a dataset to append to
        // without fetching thousands of rows first.
        list->Close();
        list->Params().ParamByName(QStringLiteral("EMPRAZAOSOCIAL")).SetAsString(QStringLiteral("Nenhuma assim"));
        list->Open();
        for (const QString& n : names) {
            list->Append();
            // Each new row carries the same -1, so the rows of a batch can't be told apart by code
            // until the server has given them real ones.
            list->FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(-1);
            list->FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(1);
            list->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->SetAsString(n);
            list->FieldByName(QStringLiteral("EMPASORISINEXISTENTE"))->SetAsInteger(0);
            list->Post();
        }
        // With 0 errors tolerated, one refused row is enough to fail the batch.
        const bool ok = list->ApplyUpdates(0) == 0;
        // Puts back the value set in the constructor. Otherwise a later walk() on this client
        // would still filter by the name used above.
        list->Params().ParamByName(QStringLiteral("EMPRAZAOSOCIAL")).SetAsString(QString());
        return ok;
    }

    // The order of these fields matters: they are destroyed from the last to the first, so the
    // list goes before the broker, the broker before dsc, and dsc before the connection it points
    // at.
    qv::remote::TSQLConnection con;
    qv::remote::TDSProviderConnection dsc;
    qv::remote::TConnectionBroker broker;
    std::unique_ptr<TClientDataSet> list;
    bool loggedIn = false;
};

// Runs a one-value query on the server's own database connection. That connection is shared with
// the calls being served, so the mutex is held for the query.
qint64 count(TestServer& s, const QString& sql, const QVariantList& values = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server().db().scalar(sql, values).toLongLong();
}

// Four readers each walk the list three times while a writer inserts rows between those already
// there. A walk may or may not meet the new rows, depending on timing, so it is judged only on two
// things: no code comes twice, and the rows of before all appear in their old order.
TEST(ConcurrentCalls, ReadersWalkWholeListsWhileAWriterAddsRows)
{
    TestServer s;
    {
        // The block ends before any client connects, so the lock can't hold up their calls.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        // Adds codes 1001 to 3000 with even numbers in the names: i = 1 gives code 1001 and "Zeta
        // Carga 00002 Ltda", i = 2000 gives code 3000 and "Zeta Carga 04000 Ltda".
        s.server().db().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) "
                           "SELECT 1000 + i, 1, printf('Zeta Carga %05d Ltda', i * 2) FROM n"));
    }
    Client first(s.server(), false);
    ASSERT_TRUE(first.loggedIn);
    // The rows there before anything is added, in the list's order.
    const std::vector<int> before = first.walk();
    ASSERT_GT(before.size(), 2000u);
    const std::set<int> beforeSet(before.begin(), before.end());

    std::atomic<bool> reading{true};
    std::atomic<int> batchesWhileReading{0};
    std::atomic<int> failedBatches{0};
    std::set<int> added; // codes of the rows the writer added (after it stopped)
    std::thread writer([&] {
        Client w(s.server(), true);
        if (!w.loggedIn) {
            ++failedBatches;
            return;
        }
        // Names that fall between the rows there, all along the list.
        for (int batch = 0; reading && batch < 400; ++batch) {
            QStringList names;
            for (int k = 0; k < 4; ++k)
                names << QStringLiteral("Zeta Carga %1 Ltda b%2k%3")
                             .arg((batch * 97 + k * 503) % 4000 + 1, 5, 10, QChar('0'))
                             .arg(batch)
                             .arg(k);
            // A good batch that ends after the readers have finished goes into neither counter, so
            // batchesWhileReading can be lower than the number of batches stored.
            if (!w.add(names))
                ++failedBatches;
            else if (reading)
                ++batchesWhileReading;
        }
    });

    struct Seen {
        int walks = 0;
        QString fault;
    };
    // Sized before the threads start, and each reader touches only its own element, so no lock is
    // needed. The main thread looks at it after the joins.
    std::vector<Seen> seen(4);
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        // r is captured by value because the loop variable changes while the threads run. Odd
        // readers use tcp and even ones http.
        readers.emplace_back([&, r] {
            Client c(s.server(), r % 2 == 1);
            if (!c.loggedIn) {
                seen[r].fault = QStringLiteral("login refused");
                return;
            }
            // Stops at the first fault, so a later walk can't overwrite its text.
            for (int walk = 0; walk < 3 && seen[r].fault.isEmpty(); ++walk) {
                const std::vector<int> codes = c.walk();
                const std::set<int> unique(codes.begin(), codes.end());
                std::vector<int> old; // the rows of before, in the order this walk met them
                for (int code : codes)
                    if (beforeSet.count(code))
                        old.push_back(code);
                // Checked before the order, because an old row that came twice would also make old
                // differ from before and give the less exact message.
                if (unique.size() != codes.size())
                    seen[r].fault = QStringLiteral("a row came twice");
                else if (old != before)
                    seen[r].fault = QStringLiteral("rows of before lost or out of order (%1 of %2)")
                                        .arg(old.size())
                                        .arg(before.size());
                ++seen[r].walks;
            }
        });
    }
    // The readers are joined before the flag is cleared, so the writer stays active through their
    // walks. Clearing it then lets the writer finish its current batch and stop.
    for (std::thread& t : readers)
        t.join();
    reading = false;
    writer.join();

    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(seen[r].fault.isEmpty()) << "reader " << r << ": " << seen[r].fault.toStdString();
        EXPECT_EQ(seen[r].walks, 3) << "reader " << r;
    }
    EXPECT_EQ(failedBatches.load(), 0);
    EXPECT_GT(batchesWhileReading.load(), 0); // the walks did meet rows being added

    // Every row added is in the list once, after it and among those of before.
    const std::vector<int> after = first.walk();
    EXPECT_EQ(std::set<int>(after.begin(), after.end()).size(), after.size());
    for (int code : after)
        if (!beforeSet.count(code))
            added.insert(code);
    // Compares what the list shows with what the table holds. The subtraction works because the
    // first walk returned the whole table; a company hidden by the list's parameters would upset
    // it.
    EXPECT_EQ(qint64(added.size()), count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA")) - qint64(before.size()));
    // At least, not exactly: the last batch may have been stored after reading was cleared.
    EXPECT_GE(int(added.size()), 4 * batchesWhileReading.load());
}

// Eight clients insert companies and look up job titles at the same time. Both operations read
// before they write, a code to give or a title to find, so two calls that overlapped wrongly would
// give one code twice or add one title twice.
TEST(ConcurrentCalls, NoWriteIsLostAmongWritersThatReadFirst)
{
    TestServer s;
    constexpr int kClients = 8, kRounds = 6, kPerRound = 3;
    // Five spellings of three titles. Clients 0 and 1 ask in round 0 for the same title in
    // different case, accented letters included, and must get the same code.
    const QStringList titles{QStringLiteral("Técnico de Segurança do Turno C"),
        QStringLiteral("TÉCNICO DE SEGURANÇA DO TURNO C"), QStringLiteral("Médica do Trabalho do Turno C"),
        QStringLiteral("Almoxarife do Turno C"), QStringLiteral("almoxarife do turno c")};
    const qint64 titlesBefore = count(s, QStringLiteral("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1"));
    std::mutex m;
    std::map<QString, std::set<int>> codesOf; // job title, folded to lower case -> codes answered
    std::atomic<int> failures{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < kClients; ++i) {
        ts.emplace_back([&, i] {
            // An exception that left the thread function would end the whole test program, so it
            // is turned into a test failure here.
            try {
                Client c(s.server(), i % 2 == 1);
                if (!c.loggedIn) {
                    ++failures;
                    return;
                }
                for (int round = 0; round < kRounds; ++round) {
                    QStringList names;
                    for (int k = 0; k < kPerRound; ++k)
                        names << QStringLiteral("Concorrente c%1 r%2 k%3").arg(i).arg(round).arg(k);
                    if (!c.add(names))
                        ++failures;
                    // Looks a job title up and adds it when it is missing: one row per
                    // title, however many ask at once.
                    const QString title = titles.at((i + round) % titles.size());
                    const int code = c.con.DBXConnection()
                                         ->Call(QStringLiteral("TsmPrincipal"), QStringLiteral("VerificaCargo"),
                                             QJsonArray{title, 1})
                                         .at(0)
                                         .toInt();
                    // Taken only after the call has answered, so the lock guards the map without
                    // making the calls wait for each other.
                    std::lock_guard<std::mutex> lock(m);
                    codesOf[title.toLower()].insert(code);
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << "client " << i << ": " << e.what();
                ++failures;
            }
        });
    }
    for (std::thread& t : ts)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // 8 clients * 6 rounds * 3 names = 144 rows. A lost insert lowers this count; a code given
    // twice lowers the distinct count that follows.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPRAZAOSOCIAL LIKE 'Concorrente %'")),
        kClients * kRounds * kPerRound);
    EXPECT_EQ(
        count(s,
            QStringLiteral("SELECT COUNT(DISTINCT EMPCODIGO) FROM EMPRESA WHERE EMPRAZAOSOCIAL LIKE 'Concorrente %'")),
        kClients * kRounds * kPerRound);
    ASSERT_EQ(codesOf.size(), 3u);
    for (const auto& [title, codes] : codesOf) {
        EXPECT_EQ(codes.size(), 1u) << title.toStdString();
        // An answer that isn't a number turns into 0 in toInt, and is caught here.
        EXPECT_GT(*codes.begin(), 0) << title.toStdString();
    }
    // Expects none of the three titles to be there at the start; one that was would not add a row.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1")), titlesBefore + 3);
}

// The test thread holds the database mutex in place of a busy writer. Calls that only read must
// finish meanwhile, and a call that writes must stay pending until the mutex is released.
TEST(ConcurrentCalls, ReadsGoOnWhileTheWriterIsBusy)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    const QJsonArray search{param("NUCCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 1),
        param("EMPRAZAOSOCIAL", "string", ""), param("USUCODIGO", "integer", 1)};
    // A unique_lock, because it has to be released halfway through the test. The login comes
    // before it so that it can't be held up.
    std::unique_lock<std::recursive_mutex> writing(s.server().dbMutex()); // as a long write would
    // Reads answer meanwhile: packets, a method that only reads, one that asks nothing.
    auto reads = std::async(std::launch::async, [&] {
        QStringList faults;
        const Answer packet = s.call(kEmpresa, QStringLiteral("AS_GetRecords"), {"dspEmpresa", search, 50});
        if (packet.status != 200 || rows(packet.result().at(0).toObject()).isEmpty())
            faults << QStringLiteral("AS_GetRecords: ") + packet.errorText();
        const Answer parameter = s.call(P, QStringLiteral("GetParametro"), {1, "NAOEXISTE"});
        if (parameter.status != 200)
            faults << QStringLiteral("GetParametro: ") + parameter.errorText();
        const Answer ping = s.call(P, QStringLiteral("Ping"));
        if (ping.status != 200 || ping.result().at(0).toString() != QLatin1String("OK"))
            faults << QStringLiteral("Ping: ") + ping.errorText();
        return faults.join(QStringLiteral("; "));
    });
    ASSERT_EQ(reads.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a read waited for the writer";
    EXPECT_EQ(reads.get().toStdString(), "");

    // A call that writes waits for its turn, then goes through.
    auto write = std::async(std::launch::async, [&] {
        return s.call(P, QStringLiteral("AbreTela"), {"demo", "Cadastro", "TfrmEmpresa"}).status;
    });
    // Still pending after 300 ms, so the call neither went past the held mutex nor failed at once.
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    writing.unlock();
    ASSERT_EQ(write.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(write.get(), 200);
    // One row shows that the delayed call did its write, and did it once.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM TELAACESSO WHERE TELTELA = 'TfrmEmpresa'")), 1);
}

TEST(ConcurrentCalls, AReadOnlyConnectionRefusesWrites)
{
    // What keeps a method marked as reading only from writing unseen.
    TestServer s;
    ReadPool pool(s.server().db().path(), 1);
    // The connection still belongs to the pool and is handed back by hand below.
    Database& reader = pool.take();
    EXPECT_GT(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toLongLong(), 0);
    EXPECT_THROW(reader.exec(QStringLiteral("DELETE FROM EMPRESA")), DbError);
    pool.giveBack(reader);
    // Counted through the server's own connection, to show that the refused DELETE left the rows
    // in place.
    EXPECT_GT(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), 0);
}

} // namespace concurrent_calls
