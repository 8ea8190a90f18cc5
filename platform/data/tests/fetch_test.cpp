// Rows fetched a packet at a time: moving past the rows fetched, Last, searches,
// filters, indexes, aggregates and copies behave as over every row; a row the
// provider sends again is kept once; changes apply after a partial fetch; the
// item model inserts each packet's rows.
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/testing/testing_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace qv::data;

namespace {

// Leaves a short last packet on purpose: with the 50 rows per packet set in SetUp, 20 full packets
// make 1000 rows and the 21st brings 5.
constexpr int kRows = 1005;

// The dataset is given a pointer to the server, so server is declared first: members are destroyed
// in reverse order, and cds goes while its server still exists.
struct Packets : ::testing::Test {
    TestingAppServer server;
    TClientDataSet cds;

    void SetUp() override
    {
        QList<QVariantList> rows;
        // Row i sits at position i - 1 and carries COD i, which the tests use to turn row numbers
        // into codes. The name's number is padded to five digits so that text order equals numeric
        // order ("Empresa 00999" before "Empresa 01000").
        for (int i = 1; i <= kRows; ++i)
            rows << QVariantList{i, QStringLiteral("Empresa %1").arg(i, 5, 10, QLatin1Char('0'))};
        TFieldDef cod = fieldDef("COD", FieldType::Integer);
        cod.providerFlags |= pfInKey;
        server.AddProvider("dspEmpresa", {cod, fieldDef("NOME", FieldType::String, 40)}, rows);
        cds.setObjectName("cdsEmpresa");
        cds.SetRemoteServer(&server);
        cds.SetProviderName("dspEmpresa");
        // Must be set before Open, which already fetches the first packet by this size.
        cds.PacketRecords = 50;
        cds.Open();
    }

    // Walks the whole view and returns the codes in the order shown. It has side effects the
    // callers rely on: Next passes the last fetched row and so brings in the remaining packets,
    // and the cursor ends at Eof.
    std::vector<int> codes()
    {
        std::vector<int> out;
        for (cds.First(); !cds.Eof(); cds.Next())
            out.push_back(cds.FieldByName("COD")->AsInteger());
        return out;
    }
};

TEST_F(Packets, OpenFetchesOnePacketAndWalkingOnFetchesTheNext)
{
    EXPECT_EQ(cds.RecordCount(), 50);
    EXPECT_TRUE(cds.CanFetchMore());
    // The first packet comes with Open and is not counted here; the counter covers the requests
    // made after it.
    EXPECT_EQ(server.GetNextPacketCount, 0);

    const std::vector<int> seen = codes();
    ASSERT_EQ(int(seen.size()), kRows);
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(seen[size_t(i)], i + 1);
    EXPECT_FALSE(cds.CanFetchMore());
    // 1004 / 50 is 20 in whole numbers: 19 more full packets bring the total from 50 to 1000 and
    // the 20th brings the last 5. One more, empty request just to learn that the rows are over
    // would make it 21.
    EXPECT_EQ(server.GetNextPacketCount, (kRows - 1) / 50); // 20 packets after the first
    EXPECT_EQ(cds.RecordCount(), kRows);

    // MoveBy and RecNo over what is not fetched yet
    cds.Close();
    cds.Open();
    // From row 1 a move of 120 lands on row 121, beyond the first packet. The return value is the
    // distance really moved, so it would be smaller had the move stopped at row 50.
    EXPECT_EQ(cds.MoveBy(120), 120);
    EXPECT_EQ(cds.FieldByName("COD")->AsInteger(), 121);
    cds.SetRecNo(700);
    EXPECT_EQ(cds.RecNo(), 700);
    EXPECT_EQ(cds.FieldByName("COD")->AsInteger(), 700);
    // Row 700 is the last one of the 14th packet (14 * 50), so the count also shows that nothing
    // beyond the row asked for was fetched.
    EXPECT_EQ(cds.RecordCount(), 700);
}

TEST_F(Packets, LastFetchesEveryRowLeftInOneRequest)
{
    cds.Last();
    EXPECT_EQ(cds.FieldByName("COD")->AsInteger(), kRows);
    EXPECT_EQ(cds.RecNo(), kRows);
    EXPECT_TRUE(cds.Eof());
    // One request for the 955 rows left, against the 20 that walking with Next takes.
    EXPECT_EQ(server.GetNextPacketCount, 1);
    EXPECT_FALSE(cds.CanFetchMore());
}

TEST_F(Packets, WhatNeedsEveryRowFetchesThem)
{
    // Each case has an act that should bring in the missing rows and a check of its result. Where
    // the call itself returns the result, as with Lookup, Data and the clone, act is empty and
    // check makes the call.
    struct Case {
        const char* what;
        std::function<void(TClientDataSet&)> act;
        std::function<void(TClientDataSet&)> check;
    } cases[] = {
        {"Locate", [](TClientDataSet& d) { ASSERT_TRUE(d.Locate("COD", 1000)); },
            [](TClientDataSet& d) { EXPECT_EQ(d.FieldByName("NOME")->AsString(), "Empresa 01000"); }},
        {"Locate of a row that is nowhere", [](TClientDataSet& d) { EXPECT_FALSE(d.Locate("COD", 5000)); },
            [](TClientDataSet& d) { EXPECT_EQ(d.FieldByName("COD")->AsInteger(), 1); }},
        {"Lookup", [](TClientDataSet&) {},
            [](TClientDataSet& d) { EXPECT_EQ(d.Lookup("COD", 999, "NOME").toString(), "Empresa 00999"); }},
        {"filter",
            [](TClientDataSet& d) {
                // The five rows that pass, 1001 to 1005, lie far beyond the first packet, so a
                // filter over the fetched rows alone would show nothing.
                d.SetFilter("COD > 1000");
                d.SetFiltered(true);
            },
            [](TClientDataSet& d) {
                EXPECT_EQ(d.RecordCount(), 5);
                EXPECT_EQ(d.FieldByName("COD")->AsInteger(), 1001);
            }},
        {"index", [](TClientDataSet& d) { d.SetIndexFieldNames("NOME"); },
            [](TClientDataSet& d) {
                // Descending by COD the first row must be 1005, which the provider sends last.
                d.AddIndex("idxDesc", "COD", ixDescending);
                d.SetIndexName("idxDesc");
                d.First();
                EXPECT_EQ(d.FieldByName("COD")->AsInteger(), kRows);
            }},
        {"aggregate",
            [](TClientDataSet& d) {
                d.AddAggregate("TOTAL", "COUNT(*)");
                d.SetAggregatesActive(true);
            },
            [](TClientDataSet& d) { EXPECT_EQ(d.FindAggregate("TOTAL")->Value().toInt(), kRows); }},
        {"Data", [](TClientDataSet&) {},
            [](TClientDataSet& d) {
                const QJsonObject o = QJsonDocument::fromJson(d.Data()).object();
                EXPECT_EQ(o.value("rows").toArray().size(), kRows);
            }},
        {"clone", [](TClientDataSet&) {},
            [](TClientDataSet& d) {
                TClientDataSet clone;
                clone.CloneCursor(&d, true);
                EXPECT_EQ(clone.RecordCount(), kRows);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dataset is shared by the cases, so each starts from a fresh first packet. The
        // filter, order and aggregates of the case before are switched off before Open, because
        // they would fetch the remaining rows and leave the next case nothing to prove.
        cds.Close();
        cds.SetFiltered(false);
        cds.SetIndexFieldNames(QString());
        cds.SetAggregatesActive(false);
        cds.Open();
        // Guards the case itself: with more than one packet present, the checks below would pass
        // without any fetching by act.
        ASSERT_EQ(cds.RecordCount(), 50);
        // A fatal assertion inside act leaves that lambda and not the test, so check still runs
        // after it.
        c.act(cds);
        c.check(cds);
        EXPECT_FALSE(cds.CanFetchMore());
    }
}

TEST_F(Packets, ARowSentAgainIsKeptOnce)
{
    // A row fetched already moves to the end of the provider's order (its sort
    // value changed): a later packet sends it again, and it is not shown twice.
    QJsonArray rows = server.Rows("dspEmpresa");
    // Index 9 holds COD 10, which is in the packet cds already has. Taking it out moves the later
    // rows up by one: COD 51 now stands at index 49, so a next packet cut simply from position 50
    // would skip it.
    const QJsonValue moved = rows.takeAt(9);
    rows.append(moved);
    server.SetRows("dspEmpresa", rows);
    const std::vector<int> seen = codes();
    std::set<int> unique(seen.begin(), seen.end());
    // The set drops repeats, so equal sizes mean no code was seen twice. Together with the count
    // and the two ends below, this proves the codes are exactly 1 to 1005.
    EXPECT_EQ(unique.size(), seen.size());
    EXPECT_EQ(int(seen.size()), kRows);
    EXPECT_EQ(*unique.begin(), 1);
    EXPECT_EQ(*unique.rbegin(), kRows);
    EXPECT_EQ(seen[9], 10); // where it was fetched
}

TEST_F(Packets, ChangesApplyAfterAPartialFetch)
{
    // COD 10 and COD 20 are both in the first packet, so these searches need no further rows and
    // the fetch stays partial until the check of CanFetchMore below.
    ASSERT_TRUE(cds.Locate("COD", 10));
    cds.Edit();
    cds.FieldByName("NOME")->SetAsString("Empresa dez");
    cds.Post();
    ASSERT_TRUE(cds.Locate("COD", 20));
    cds.Delete();
    cds.Append();
    // A provisional key: the provider replaces it when the insert is applied, and the test reads
    // the new one back from the same row.
    cds.FieldByName("COD")->SetAsInteger(-1);
    cds.FieldByName("NOME")->SetAsString("Empresa incluída");
    cds.Post();
    EXPECT_EQ(cds.ChangeCount(), 3);
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    const int assigned = cds.FieldByName("COD")->AsInteger();
    EXPECT_GT(assigned, kRows);
    // Index 9 is still COD 10 on the server, since the row deleted, COD 20, stood after it.
    EXPECT_EQ(server.Value("dspEmpresa", 9, "NOME").toString(), "Empresa dez");
    EXPECT_TRUE(cds.CanFetchMore());

    // The rest arrives; the inserted row, which the server now also sends, stays once.
    const std::vector<int> seen = codes();
    EXPECT_EQ(int(seen.size()), kRows); // one deleted, one inserted
    EXPECT_EQ(std::count(seen.begin(), seen.end(), assigned), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 20), 0);
}

TEST_F(Packets, WithoutFetchOnDemandOnlyGetNextPacketFetches)
{
    cds.FetchOnDemand = false;
    // With fetching on demand off, Last stops at the last row present, number 50, and asks for
    // nothing.
    cds.Last();
    EXPECT_EQ(cds.RecordCount(), 50);
    EXPECT_EQ(cds.GetNextPacket(), 50);
    EXPECT_EQ(cds.RecordCount(), 100);
    // COD 900 exists on the server but not among the 100 rows here: the search covers what was
    // fetched and reports not found.
    EXPECT_FALSE(cds.Locate("COD", 900));
    // A negative size asks for all the rows left in one packet, here 1005 - 100 = 905; after that
    // a further call returns 0.
    cds.PacketRecords = -1;
    EXPECT_EQ(cds.GetNextPacket(), kRows - 100);
    EXPECT_EQ(cds.GetNextPacket(), 0);
}

TEST_F(Packets, TheModelInsertsEachPacketsRows)
{
    TDataSource src(&cds);
    TDataSetModel model(&src);
    // The spies are attached after the model is built, so they record just what fetching causes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(model.rowCount(), 50);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 100);
    ASSERT_EQ(inserted.size(), 1);
    // The signal's arguments are parent, first and last, zero-based and inclusive: the second
    // packet is rows 50 to 99.
    EXPECT_EQ(inserted[0][1].toInt(), 50);
    EXPECT_EQ(inserted[0][2].toInt(), 99);
    EXPECT_EQ(model.data(model.index(99, 0)).toString(), "100");
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), kRows);
    // A reset would make attached views drop their selection and scroll position, so packets have
    // to arrive as insertions alone.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(cds.RecNo(), 1); // the cursor stayed where it was
}

} // namespace
