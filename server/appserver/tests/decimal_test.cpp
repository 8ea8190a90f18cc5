// BCD values through the stand-in: stored as scaled integers, summed and compared
// exactly by SQLite, and back through a client dataset without drift.
#include "server/appserver/tests/client_login.h"
#include "server/appserver/tests/support.h"

#include "platform/data/dataset.h"
#include "platform/remote/connection.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;
using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// One table and two providers over it: dspLanc reads and writes single amounts, dspTotal only
// counts and sums them. The MINIMO condition is optional, so a null parameter drops it and brings
// every row.
const QByteArray kAmounts = R"json({
  "module": "TdmValores",
  "tables": [
    {"name": "TLANC", "columns": [{"name": "LANCODIGO", "type": "integer", "notNull": true},
                                  {"name": "LANVALOR", "type": "bcd", "precision": 18, "scale": 2}],
     "primaryKey": ["LANCODIGO"]}
  ],
  "providers": [
    {"serverClass": "TsmValores", "name": "dspLanc", "table": "TLANC", "alias": "l", "shared": true,
     "params": [{"name": "MINIMO", "type": "bcd", "scale": 2}],
     "where": [{"sql": "l.LANVALOR >= {MINIMO}", "optional": true}],
     "orderBy": "l.LANVALOR, l.LANCODIGO",
     "fields": [
       {"name": "LANCODIGO", "type": "integer", "key": true},
       {"name": "LANVALOR", "type": "bcd", "precision": 18, "scale": 2}]},
    {"serverClass": "TsmValores", "name": "dspTotal", "table": "TLANC", "alias": "l", "readOnly": true, "shared": true,
     "fields": [
       {"name": "QTD", "type": "integer", "readonly": true, "expr": "COUNT(*)"},
       {"name": "TOTAL", "type": "bcd", "precision": 18, "scale": 2, "readonly": true, "expr": "SUM(l.LANVALOR)"}]}
  ]
})json";

// id numbers the row within the delta, while code is the table's key. valor is passed on as it is,
// so a test can send either text or a JSON number.
QJsonObject insertRow(int id, int code, const QJsonValue& valor)
{
    return QJsonObject{
        {"id", id}, {"status", "inserted"}, {"values", QJsonObject{{"LANCODIGO", code}, {"LANVALOR", valor}}}};
}

// The field list has to agree with that of dspLanc, including precision 18 and scale 2.
QJsonObject deltaOf(const QJsonArray& rows)
{
    return QJsonObject{
        {"metadata",
            QJsonObject{{"fields",
                QJsonArray{QJsonObject{{"name", "LANCODIGO"}, {"type", "integer"}, {"key", true}},
                    QJsonObject{{"name", "LANVALOR"}, {"type", "bcd"}, {"precision", 18}, {"scale", 2}}}}}},
        {"rows", rows}};
}

const QString V = QStringLiteral("TsmValores");

} // namespace

// Sends amounts in several forms, then checks them as stored, as read back, as a filter and as a
// total. The later steps build on the rows of the earlier ones.
TEST(StandInDecimal, StoredSummedAndComparedExactly)
{
    TestServer s(TestServer::defaultConfig(), {kAmounts});
    ASSERT_TRUE(s.logIn());
    // value sent, value read back
    struct Case {
        QJsonValue sent;
        const char* stored;
    } cases[] = {
        {"9007199254740993.01", "9007199254740993.01"},
        {"9007199254740993.02", "9007199254740993.02"},
        {"-1234.5", "-1234.50"},
        {"0.125", "0.13"},
        {"-0.125", "-0.13"},
        {0.1, "0.10"},
        {"0,2", "0.20"},
    };
    QJsonArray rowsIn;
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        rowsIn.append(insertRow(id, id, c.sent));
    }
    QJsonObject r = s.apply(V, "dspLanc", deltaOf(rowsIn), 0);
    ASSERT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
    // stored as the integer of value * 100
    EXPECT_EQ(
        s.server().db().scalar("SELECT typeof(LANVALOR) || ':' || LANVALOR FROM TLANC WHERE LANCODIGO = 1").toString(),
        QStringLiteral("integer:900719925474099301"));

    // A null minimum must drop the condition: in SQL a comparison with null is never true, so
    // keeping it would bring no rows.
    const QJsonArray all = rows(s.getRecords(V, "dspLanc", {param("MINIMO", "bcd", QJsonValue())}));
    ASSERT_EQ(all.size(), int(std::size(cases)));
    // The provider orders by value, so rows are looked up by code, which follows the order of
    // cases from 1.
    QHash<int, QString> byCode;
    for (const QJsonValue& row : all)
        byCode.insert(row.toArray().at(0).toInt(), row.toArray().at(1).toString());
    id = 0;
    for (const Case& c : cases)
        EXPECT_EQ(byCode.value(++id), QLatin1String(c.stored)) << c.stored;
    // the two neighbours a double cannot tell apart compare apart
    const QJsonArray big = rows(s.getRecords(V, "dspLanc", {param("MINIMO", "bcd", "9007199254740993.02")}));
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big.at(0).toArray().at(0).toInt(), 2);
    // a total past 18 digits is an error naming the overflow, not a rounded double
    const Answer over = s.call(V, QStringLiteral("AS_GetRecords"), {QStringLiteral("dspTotal"), QJsonArray(), -1});
    EXPECT_NE(over.status, 200);
    EXPECT_TRUE(over.errorText().contains(QStringLiteral("Estouro"))) << over.errorText().toStdString();
    // without one of the two large amounts it fits, to the cent
    r = s.apply(V, "dspLanc",
        deltaOf({QJsonObject{{"id", 1}, {"status", "deleted"},
            {"original", QJsonObject{{"LANCODIGO", 2}, {"LANVALOR", "9007199254740993.02"}}}}}),
        0);
    ASSERT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
    const QJsonArray total = rows(s.getRecords(V, "dspTotal", {}));
    EXPECT_EQ(total.at(0).toArray().at(1).toString(), QStringLiteral("9007199254739758.81"));

    // a value past the field's 18 digits is refused with a reason, nothing stored
    const Answer refused = s.call(V, QStringLiteral("AS_ApplyUpdates"),
        {QStringLiteral("dspLanc"), deltaOf({insertRow(1, 99, "99999999999999999999999")}), 0, QJsonArray()});
    EXPECT_NE(refused.status, 200);
    EXPECT_TRUE(refused.errorText().contains(QStringLiteral("capacidade decimal")))
        << refused.errorText().toStdString();
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM TLANC WHERE LANCODIGO = 99").toInt(), 0);
}

// A cent has no exact double, so adding it 100000 times would show any drift. The sum is checked
// in the server's SQL and again in the client's aggregate, then one amount makes the trip from
// edit to storage and back.
TEST(StandInDecimal, HundredThousandCentsThroughTheClient)
{
    TestServer s(TestServer::defaultConfig(), {kAmounts});
    ASSERT_TRUE(s.logIn());
    QJsonArray rowsIn;
    for (int i = 1; i <= 100000; ++i)
        rowsIn.append(insertRow(i, i, "0.01"));
    const QJsonObject r = s.apply(V, "dspLanc", deltaOf(rowsIn), 0);
    ASSERT_TRUE(r.value("committed").toBool());
    const QJsonArray total = rows(s.getRecords(V, "dspTotal", {}));
    EXPECT_EQ(total.at(0).toArray().at(0).toInt(), 100000);
    EXPECT_EQ(total.at(0).toArray().at(1).toString(), QStringLiteral("1000.00"));

    qv::remote::TSQLConnection con;
    con.HostName = QStringLiteral("127.0.0.1");
    con.CommunicationProtocol = QStringLiteral("http");
    con.Port = QString::number(s.server().httpPort());
    con.DSAuthenticationUser = QStringLiteral("teste");
    con.DSAuthenticationPassword = QStringLiteral("segredo");
    con.CommunicationTimeout = 60000;
    con.Open();
    ASSERT_TRUE(logIn(con.DBXConnection()));
    qv::remote::TDSProviderConnection dsc;
    dsc.ServerClassName = V;
    dsc.SQLConnection = &con;
    qv::remote::TConnectionBroker broker;
    broker.Connection = &dsc;
    TClientDataSet cds;
    // The parameter is created by hand and left without a value, so the first open brings all the
    // rows.
    cds.Params().CreateParam(qv::data::FieldType::BCD, QStringLiteral("MINIMO"));
    cds.SetProviderName(QStringLiteral("dspLanc"));
    cds.SetRemoteServer(&broker);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 100000);
    // The reference points into cds, and its value is read only after the aggregates are switched
    // on.
    qv::data::TAggregate& sum = cds.AddAggregate(QStringLiteral("T"), QStringLiteral("SUM(LANVALOR)"));
    cds.SetAggregatesActive(true);
    EXPECT_EQ(sum.Value().value<Decimal>().toString(), QStringLiteral("1000.00"));

    // an edit goes back as exact text and is stored exactly
    cds.First();
    cds.Edit();
    // Field text uses a decimal comma, both here and in AsString below, while Decimal::fromString
    // is given a point.
    cds.FieldByName(QStringLiteral("LANVALOR"))->SetAsString(QStringLiteral("9007199254740993,01"));
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(s.server().db().scalar("SELECT MAX(LANVALOR) FROM TLANC").toLongLong(), 900719925474099301LL);
    // The minimum equals the edited amount exactly. The condition is >=, so that row stays in and
    // the others, at 0.01, drop out; a minimum rounded up on the way would leave none.
    cds.Params()
        .ParamByName(QStringLiteral("MINIMO"))
        .SetValue(Decimal::fromString(u"9007199254740993.01").toVariant());
    cds.Close();
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("LANVALOR"))->AsString(), QStringLiteral("9007199254740993,01"));
}

// Builds a database whose amount column is NUMERIC and holds 12.5 as a floating-point value, not
// as the scaled integer 1250. The server must refuse to start on it and name the table and column.
TEST(StandInDecimal, OldFloatingPointColumnsAreRefusedAtStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("antigo.db"));
    {
        // Lives in its own block so that this connection is closed before the server opens the
        // same file.
        Database old(path);
        old.exec(QStringLiteral(
            "CREATE TABLE TLANC (LANCODIGO INTEGER NOT NULL, LANVALOR NUMERIC, PRIMARY KEY (LANCODIGO))"));
        old.exec(QStringLiteral("INSERT INTO TLANC VALUES (1, 12.5)"));
    }
    Config config = TestServer::defaultConfig();
    config.dbPath = path;
    // The refusal comes from the constructor, so reaching FAIL means that the server accepted the
    // file.
    try {
        TestServer s(config, {kAmounts});
        FAIL() << "started on an old database";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("TLANC.LANVALOR"))) << e.what();
    }
}
