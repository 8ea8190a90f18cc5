// Rows a packet at a time through the client's own connection, over HTTP and
// TCP/IP, against 10,005 companies; what a client may hand back as a packet's
// position; and what a delete leaves behind: no row refers to a row that is gone.
#include "server/appserver/tests/support.h"

#include "core/datamodules/catalogo.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"
#include "server/appserver/providers.h"

#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace qv::appserver;
using namespace qv::appserver::testing;
using qv::data::TClientDataSet;

namespace {

const QString kEmpresa = QStringLiteral("TsmAdmCadEmpresa");
// The demo's companies and the 10,000 added after them.
int kCompanies = 0;

// 10,000 companies besides the demo's, named so that their order is known.
void addCompanies(TestServer& s)
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    // Counted before the insert so that the demo's own companies are included: 5 of them make
    // 10,005. The variable is shared by the tests, and each call sets it afresh for the server it
    // is given.
    kCompanies = s.server().db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toInt() + 10000;
    // Codes run from 1001 to 11000. The number in the name is padded to five digits, so the order
    // by name is also the order by code; the EMPFANTASIA number is not padded. Row i = 8876 has
    // code 9876 and the fantasia 'Carga 8876'.
    s.server().db().exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                       "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL, EMPFANTASIA) "
                       "SELECT 1000 + i, 1, printf('Zeta Carga %05d Ltda', i), printf('Carga %d', i) FROM n"));
}

// Where a field stands in a packet's metadata, or -1.
int packetFieldIndex(const QJsonArray& fields, const char* name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].toObject().value("name").toString() == QLatin1String(name))
            return i;
    // Callers must check for -1 before they use it as a column index.
    return -1;
}

qint64 count(TestServer& s, const QString& sql, const QVariantList& values = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server().db().scalar(sql, values).toLongLong();
}

// The client's whole chain (connection, provider connection, broker, dataset) against a server of
// its own for each test. The parameter chooses the transport: false is HTTP, true is TCP/IP, so
// each test body runs once over either.
class PacketTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The companies go in before the dataset is created, so its first packet is already cut
        // from the long list.
        addCompanies(s);
        con.HostName = QStringLiteral("127.0.0.1");
        con.CommunicationProtocol = GetParam() ? QStringLiteral("tcp/ip") : QStringLiteral("http");
        // The port is asked of the running server, so the test depends on no fixed number.
        con.Port = QString::number(GetParam() ? s.server().tcpPort() : s.server().httpPort());
        // These belong to the connection; the user's own login is the AutenticaUsuario call below,
        // made once the connection is open.
        con.DSAuthenticationUser = QStringLiteral("teste");
        con.DSAuthenticationPassword = QStringLiteral("segredo");
        con.CommunicationTimeout = 20000;
        con.Open();
        TsmPrincipalClient proxy(con.DBXConnection());
        QString retorno;
        // Both start at the value that means failure, so a call that left its out parameters alone
        // could not pass for a login.
        bool bloqueado = true, autentica = false;
        proxy.AutenticaUsuario(QStringLiteral("demo"), QStringLiteral("demo123"), 0, 1, retorno, bloqueado, autentica);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // session that is not logged in or with a null dataset.
        ASSERT_TRUE(autentica);
        dsc.ServerClassName = kEmpresa;
        dsc.SQLConnection = &con;
        broker.Connection = &dsc;

        // The dataset is built from the catalogue's definition, so the packet size and parameters
        // tested are those defined there and not copies kept in the test.
        const qv::catalog::DataSetDef* def
            = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("cdsEmpresa"));
        ASSERT_TRUE(def);
        lista.reset(qv::core::CriaDataSet(*def, &broker, nullptr));
        TClientDataSet& d = *lista;
        d.Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
        d.Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(1);
        d.Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1); // by razão social
        // An empty name does not narrow the list: the tests reach all kCompanies rows with it.
        d.Params().ParamByName(QStringLiteral("EMPRAZAOSOCIAL")).SetAsString(QString());
    }

    // Back to a list that holds its first packet and nothing else. The filter is taken off because
    // one test leaves it on, and with it the 50 rows would not be there.
    void reopen()
    {
        empresas().Close();
        empresas().SetFiltered(false);
        empresas().Open();
        ASSERT_EQ(empresas().RecordCount(), 50);
    }

    // Every company code from the first row to the end.
    std::vector<int> walk()
    {
        // Next asks the server for more when it runs past the rows held, so Eof comes after the
        // server's last row and not after the fiftieth. The codes are kept in the order met,
        // duplicates included, so callers can tell a repeated row from a lost one.
        std::vector<int> out;
        for (empresas().First(); !empresas().Eof(); empresas().Next())
            out.push_back(empresas().FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger());
        return out;
    }

    // Members are destroyed in reverse order: the dataset goes before the broker and connections
    // it points to, and the server goes last. Keep this order when a member is added.
    TestServer s;
    qv::remote::TSQLConnection con;
    qv::remote::TDSProviderConnection dsc;
    qv::remote::TConnectionBroker broker;
    std::unique_ptr<TClientDataSet> lista;
    TClientDataSet& empresas() { return *lista; }
};

// Reaches the far rows in four ways: a jump to the end, a walk, a search and a filter. The list is
// reopened before each, so none of them profits from rows that another has fetched.
TEST_P(PacketTest, TheCompanyListReachesItsLastRow)
{
    ASSERT_EQ(empresas().PacketRecords, 50);
    reopen();
    empresas().Last();
    // The count is of the rows held by the client, so it grows from 50 to the whole list once Last
    // has fetched the rest.
    EXPECT_EQ(empresas().RecordCount(), kCompanies);
    EXPECT_EQ(empresas().RecNo(), kCompanies);
    EXPECT_EQ(
        empresas().FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString(), QStringLiteral("Zeta Carga 10000 Ltda"));

    reopen();
    const std::vector<int> seen = walk();
    ASSERT_EQ(int(seen.size()), kCompanies);
    // As many distinct codes as codes seen: together with the size above, no row came twice and
    // none is missing.
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), seen.size());
    // 1000 + 10000, the last company by name.
    EXPECT_EQ(seen.back(), 11000);

    // Locate and a filter find rows far beyond the first packet.
    reopen();
    // The row numbered 8876 (9876 less 1000) lies well past the first 50, so Locate has to fetch
    // on before it can answer.
    ASSERT_TRUE(empresas().Locate(QStringLiteral("EMPCODIGO"), 9876));
    EXPECT_EQ(empresas().FieldByName(QStringLiteral("EMPFANTASIA"))->AsString(), QStringLiteral("Carga 8876"));
    reopen();
    // Number 9999 plus 1000 gives code 10999. A filter that looked only at the 50 rows held would
    // count none.
    empresas().SetFilter(QStringLiteral("EMPFANTASIA = 'Carga 9999'"));
    empresas().SetFiltered(true);
    ASSERT_EQ(empresas().RecordCount(), 1);
    EXPECT_EQ(empresas().FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 10999);
}

// The list is changed while the client holds the first packet alone. The later packets must go on
// from the last row's place in the order: a plain row offset would slip when rows before or after
// it come and go.
TEST_P(PacketTest, RowsChangedBetweenPacketsAreNeitherRepeatedNorLost)
{
    reopen();
    // The cursor stands on the first row after reopening, so this company is already in the
    // client's hands.
    const int fetched = empresas().FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger();
    {
        // Another user meanwhile: one company after the cursor, one deleted there,
        // one fetched already moved to the end of the order.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        // '05000a' sorts between the companies numbered 05000 and 05001, in a packet still to
        // come.
        db.exec(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (19000, 1, 'Zeta Carga 05000a')"));
        // Code 7000 is the company numbered 06000, also not fetched yet, so the walk must not meet
        // it.
        db.exec(QStringLiteral("DELETE FROM EMPRESA WHERE EMPCODIGO = 7000"));
        // 'Zzz' sorts after each 'Zeta Carga' name, so the server's order now has this row at the
        // end too, while the client keeps the copy from the first packet. It has to be seen once.
        db.exec(QStringLiteral("UPDATE EMPRESA SET EMPRAZAOSOCIAL = 'Zzz Renomeada' WHERE EMPCODIGO = ?"), {fetched});
    }
    const std::vector<int> seen = walk();
    const std::set<int> unique(seen.begin(), seen.end());
    EXPECT_EQ(unique.size(), seen.size());
    EXPECT_EQ(int(seen.size()), kCompanies); // one more, one fewer
    EXPECT_TRUE(unique.count(19000));
    EXPECT_FALSE(unique.count(7000));
    EXPECT_TRUE(unique.count(fetched));
}

// An edit is applied while most of the list is still on the server, and the fetching must be able
// to go on afterwards from where it stopped.
TEST_P(PacketTest, ChangesApplyAfterAPartialFetch)
{
    reopen();
    // Row 120 is beyond the 50 held, so the 70 missing rows are fetched. The count below is
    // exactly 120 and not 150, which is what whole packets of 50 would give.
    empresas().SetRecNo(120);
    const int code = empresas().FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger();
    EXPECT_EQ(empresas().RecordCount(), 120); // the rows missing came in one request
    empresas().Edit();
    empresas().FieldByName(QStringLiteral("EMPFANTASIA"))->SetAsString(QStringLiteral("Alterada"));
    empresas().Post();
    // The answer is the number of rows that failed; 0 means the edit was accepted.
    ASSERT_EQ(empresas().ApplyUpdates(0), 0);
    // Read from the table and not from the dataset, which would show the edit even if it had not
    // arrived.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCODIGO = ? AND EMPFANTASIA = 'Alterada'"),
                  {code}),
        1);
    // The rest of the list still comes, with no row lost or doubled by the apply in between.
    empresas().Last();
    EXPECT_EQ(empresas().RecordCount(), kCompanies);
}

// 120 contacts of a company of the first packet: the company's packet carries
// the first 50 of them, and the contacts' dataset fetches the others from the
// company provider as it is walked, moved to its end or searched; a contact of a
// later packet is changed and applied with its company.
TEST_P(PacketTest, ContactsOfACompanyComeInPacketsOfTheirOwn)
{
    {
        // Company 1001 is the first of those added. The padded numbers make 'Contato 120' the last
        // contact by name.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        s.server().db().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                           "INSERT INTO EMPCONTATO (EMPCODIGO, CTONOME, CTOEMAIL) "
                           "SELECT 1001, printf('Contato %03d', i), printf('c%d@carga.com.br', i) FROM n"));
    }
    const qv::catalog::DataSetDef* def
        = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("cdsEmpContato"));
    ASSERT_TRUE(def);
    ASSERT_EQ(def->packetRecords, 50);
    // Created without a broker: its rows come from the company's nested field, and LigaDetalhe
    // ties it to the company list. The list belongs to the fixture and outlives this local
    // dataset.
    std::unique_ptr<TClientDataSet> contatos(qv::core::CriaDataSet(*def, nullptr, nullptr));
    qv::core::LigaDetalhe(contatos.get(), lista.get(), QStringLiteral("sdsEmpContato"));
    TClientDataSet& c = *contatos;
    // The common start of the parts below: company 1001 current, 50 of its 120 contacts held and
    // more to fetch. Reopening the company list drops the contacts that an earlier part had
    // fetched.
    const auto toCompany = [&] {
        reopen();
        c.Open();
        ASSERT_TRUE(empresas().Locate(QStringLiteral("EMPCODIGO"), 1001));
        ASSERT_EQ(c.RecordCount(), 50);
        ASSERT_TRUE(c.CanFetchMore());
    };
    const auto name = [&] { return c.FieldByName(QStringLiteral("CTONOME"))->AsString(); };

    toCompany();
    QStringList seen;
    for (c.First(); !c.Eof(); c.Next())
        seen << name();
    // 120 names seen and 120 distinct ones: the packets of 50, 50 and 20 join without a gap or an
    // overlap.
    EXPECT_EQ(seen.size(), 120);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 120);
    EXPECT_EQ(seen.last(), QStringLiteral("Contato 120"));
    EXPECT_FALSE(c.CanFetchMore());

    toCompany();
    // Last on the contacts has to fetch the 70 still missing before the record number can be 120.
    c.Last();
    EXPECT_EQ(c.RecNo(), 120);
    EXPECT_EQ(name(), QStringLiteral("Contato 120"));

    // Another company between: each company keeps where its own contacts go on.
    toCompany();
    // Company 1002 was given no contacts, so it shows none and has nothing to fetch. Back on 1001
    // the 50 rows are there again, and the search that follows must go on from that company's own
    // position.
    ASSERT_TRUE(empresas().Locate(QStringLiteral("EMPCODIGO"), 1002));
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_FALSE(c.CanFetchMore());
    ASSERT_TRUE(empresas().Locate(QStringLiteral("EMPCODIGO"), 1001));
    EXPECT_EQ(c.RecordCount(), 50);
    // Contact 97 belongs to the second packet, so it is not among the 50 rows held when the search
    // starts.
    ASSERT_TRUE(c.Locate(QStringLiteral("CTONOME"), QStringLiteral("Contato 097")));
    c.Edit();
    c.FieldByName(QStringLiteral("CTOEMAIL"))->SetAsString(QStringLiteral("novo97@carga.com.br"));
    c.Post();
    // The change to a contact can leave its company in edit, and that has to be posted before the
    // company list is applied. The state is tested first because there may be no edit to post.
    if (empresas().State() == qv::data::DataSetState::Edit)
        empresas().Post();
    // The contact has no provider of its own here: its change travels inside the company's and is
    // applied through the company list.
    ASSERT_EQ(empresas().ApplyUpdates(0), 0);
    EXPECT_EQ(count(s,
                  QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = 1001 AND CTONOME = 'Contato 097' "
                                 "AND CTOEMAIL = 'novo97@carga.com.br'")),
        1);
    // Still 120: the contact was changed in place, and applying added or removed none.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = 1001")), 120);
    c.Last();
    EXPECT_EQ(c.RecNo(), 120);

    // The whole data of the companies is every company with every contact.
    toCompany();
    const QJsonObject data = QJsonDocument::fromJson(empresas().Data()).object();
    const QJsonArray fields = data.value("metadata").toObject().value("fields").toArray();
    // The columns are found by name in the packet's metadata, since the rows are plain arrays with
    // no field names.
    const int key = packetFieldIndex(fields, "EMPCODIGO"), nested = packetFieldIndex(fields, "sdsEmpContato");
    ASSERT_GE(nested, 0);
    const QJsonArray all = data.value("rows").toArray();
    EXPECT_EQ(all.size(), kCompanies);
    for (const QJsonValue& r : all) {
        if (r.toArray().at(key).toInt() == 1001) {
            // The nested field holds all 120 contacts here and not the first packet of 50.
            EXPECT_EQ(r.toArray().at(nested).toArray().size(), 120);
        }
    }
    EXPECT_EQ(c.RecordCount(), 120); // the contacts shown are those of the same company
}

// The names end in the transport, for example
// Transports/PacketTest.ChangesApplyAfterAPartialFetch/Tcp, so a failure tells which one it was.
INSTANTIATE_TEST_SUITE_P(Transports, PacketTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Tcp" : "Http"; });

// The same search as the fixture's, written as the raw parameters of a request. The order matters
// to one caller: PacketCursors replaces element 2, the name searched for.
QJsonArray searchAll()
{
    return QJsonArray{param("NUCCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 1),
        param("EMPRAZAOSOCIAL", "string", ""), param("USUCODIGO", "integer", 1)};
}

// Works on raw requests, because the client's dataset would hand back only positions it had
// received. A position of the wrong shape must be refused, and one of the right shape must be
// treated as values to compare with, whatever text it holds.
TEST(PacketPositions, WhatAClientHandsBackIsOnlyAValue)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    addCompanies(s);
    const QJsonObject first = s.getRecords(kEmpresa, "dspEmpresa", searchAll(), 50);
    ASSERT_EQ(rows(first).size(), 50);
    const QJsonValue next = first.value("next");
    ASSERT_TRUE(next.isObject());
    // The position is handed back exactly as it came, with the same provider and parameters as the
    // first request.
    const Answer second = s.call(kEmpresa, "AS_GetNextPacket", {"dspEmpresa", searchAll(), 50, next});
    ASSERT_EQ(second.status, 200) << second.errorText().toStdString();
    const QJsonArray more = rows(second.result().at(0).toObject());
    ASSERT_EQ(more.size(), 50);
    // The second packet must not open with the row that closed the first.
    EXPECT_NE(more.at(0).toArray().at(0), rows(first).last().toArray().at(0));

    // The number of ordering values is taken from a real position, so the text below has the right
    // shape and gets as far as the query. With a fixed number it might be refused for its length
    // and show nothing.
    const int terms = next.toObject().value("after").toArray().size();
    QJsonArray injected;
    for (int i = 0; i < terms; ++i)
        injected.append(QStringLiteral("') OR 1=1 --"));
    // In the refused cases the shape is wrong in one way each: the kind of value, its length, its
    // member or an element inside it. An integer travels as text under "i", so "1x" is an integer
    // that cannot be read.
    struct Case {
        const char* what;
        QJsonValue position;
        bool refused;
    } cases[] = {
        {"not an object", QJsonValue(7), true},
        {"too few values", QJsonObject{{"after", QJsonArray{"x"}}}, true},
        {"an offset where values go", QJsonObject{{"offset", 10}}, true},
        {"a nested value", QJsonObject{{"after", QJsonArray{QJsonArray{1}, 2}}}, true},
        {"a bad integer", QJsonObject{{"after", QJsonArray{QJsonObject{{"i", "1x"}}, 2}}}, true},
        {"text that looks like SQL", QJsonObject{{"after", injected}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = s.call(kEmpresa, "AS_GetNextPacket", {"dspEmpresa", searchAll(), 50, c.position});
        if (c.refused) {
            EXPECT_EQ(a.status, 500);
            EXPECT_TRUE(a.errorText().contains(QStringLiteral("Posição de pacote inválida")))
                << a.errorText().toStdString();
        } else {
            // Accepted, because text is a valid ordering value: it is compared with the names like
            // any other.
            EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
        }
    }
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), kCompanies);
}

// A session's packets on a database file read on from the query its first packet
// left open: the same rows as one read of them all; a write in between, another
// session's or a changed request fall back to the query from the position; the
// session keeps at most a few, and its end closes them.
TEST(PacketCursors, ASessionsNextPacketsReadOnFromItsKeptQuery)
{
    // Declared before the server, so the folder is removed after the server that uses the database
    // file in it has gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Config c = TestServer::defaultConfig();
    c.dbPath = dir.filePath(QStringLiteral("cursores.db"));
    TestServer s(c);
    // two sessions, both logged in before any packet (a login writes)
    ASSERT_TRUE(s.logIn());
    // logIn keeps its session in s.session. The first is saved and the member cleared so that the
    // second login opens another one; the test later switches between them by assigning this
    // member.
    const std::string otherSession = s.session;
    s.session.clear();
    ASSERT_TRUE(s.logIn());
    addCompanies(s);
    const QString session = QString::fromStdString(s.session);
    ProviderEngine& engine = s.server().providers();
    // Takes the first column of each row, which is the company's code in this provider's packets.
    auto codes = [](const QJsonArray& rs, std::vector<qint64>& out) {
        for (const QJsonValue& r : rs)
            out.push_back(r.toArray().at(0).toVariant().toLongLong());
    };
    std::vector<qint64> whole;
    // -1 asks for all rows in one read. This list is the measure that the packets are compared
    // with, order included.
    codes(rows(s.getRecords(kEmpresa, "dspEmpresa", searchAll(), -1)), whole);
    ASSERT_EQ(int(whole.size()), kCompanies);
    // Asks with whatever session the server object holds at that moment, which lets the same
    // helper speak for either session.
    auto nextPacket = [&](TestServer& t, const QJsonValue& position, int n) {
        const Answer a = t.call(kEmpresa, "AS_GetNextPacket", {"dspEmpresa", searchAll(), n, position});
        EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
        return a.result().at(0).toObject();
    };

    // packet after packet, then the rest at once, as Last asks
    std::vector<qint64> seen;
    // 500 rows here and three times 500 in the loop make 2,000; the request with -1 then brings
    // the other 8,005.
    QJsonObject packet = s.getRecords(kEmpresa, "dspEmpresa", searchAll(), 500);
    ASSERT_TRUE(packet.value("next").toObject().contains("cursor"));
    // One list read in part keeps one query open, counted for the session that asked.
    EXPECT_EQ(engine.openCursors(session), 1);
    codes(rows(packet), seen);
    for (int i = 0; i < 3; ++i) {
        packet = nextPacket(s, packet.value("next"), 500);
        codes(rows(packet), seen);
    }
    packet = nextPacket(s, packet.value("next"), -1);
    codes(rows(packet), seen);
    // A packet without a position tells the client that nothing follows.
    EXPECT_FALSE(packet.contains("next"));
    EXPECT_EQ(seen, whole);
    EXPECT_EQ(engine.openCursors(session), 0) << "the query read to its end is closed";

    // a write between two packets: the rows from the position as they are now
    packet = s.getRecords(kEmpresa, "dspEmpresa", searchAll(), 50);
    {
        // '09999a' sorts near the end of the list, well after the 50 rows already read. The query
        // left open was started before this row existed, so reading on from it could miss the row.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        s.server().db().exec(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (19500, 1, 'Zeta Carga 09999a')"));
    }
    packet = nextPacket(s, packet.value("next"), -1);
    std::vector<qint64> rest;
    codes(rows(packet), rest);
    // 10,005 companies plus the new one less the 50 already read: 9,956.
    EXPECT_EQ(int(rest.size()), kCompanies + 1 - 50);
    EXPECT_NE(std::find(rest.begin(), rest.end(), 19500), rest.end());

    // another session handed this one's position reads by the query, and leaves
    // the cursor to the session that owns it
    packet = s.getRecords(kEmpresa, "dspEmpresa", searchAll(), 50);
    const QJsonValue position = packet.value("next");
    EXPECT_EQ(engine.openCursors(session), 1);
    {
        const std::string mine = s.session;
        // From here the requests are made as the other session, with a position that was given to
        // the first.
        s.session = otherSession;
        const QString other = QString::fromStdString(s.session);
        ASSERT_NE(other, session);
        const QJsonObject theirs = nextPacket(s, position, 50);
        // Index 50 is the 51st row, the first after a packet of 50. The list was read before
        // company 19500 was added, but that row sorts far beyond this place, so the index still
        // holds.
        EXPECT_EQ(rows(theirs).at(0).toArray().at(0).toVariant().toLongLong(), whole[50]);
        EXPECT_EQ(engine.openCursors(session), 1);
        EXPECT_EQ(engine.openCursors(other), 1) << "its own, from where it read";
        // Put back before the next request, which has to come from the session that owns the
        // cursor.
        s.session = mine;
    }
    // The same position still works for its owner and gives the same row: the other session's
    // request did not move the query on.
    const QJsonObject mineNext = nextPacket(s, position, 50);
    EXPECT_EQ(rows(mineNext).at(0).toArray().at(0).toVariant().toLongLong(), whole[50]);

    // a few per session: a third list closes the oldest
    for (const char* razao : {"Zeta Carga 01", "Zeta Carga 02", "Zeta Carga 03"}) {
        // Each name covers about a thousand companies (01000 to 01999 for the first), so ten rows
        // leave more to read and the query stays open. A different name also makes each list a
        // request of its own.
        QJsonArray params = searchAll();
        params[2] = param("EMPRAZAOSOCIAL", "string", razao);
        const QJsonObject p = s.getRecords(kEmpresa, "dspEmpresa", params, 10);
        EXPECT_TRUE(p.value("next").toObject().contains("cursor"));
    }
    EXPECT_EQ(engine.openCursors(session), ProviderEngine::kCursorsPerSession);

    // the session's end closes them
    EXPECT_EQ(s.call("DSAdmin", "Disconnect").status, 200);
    // The count is asked of the engine by the session's name, which still works after the session
    // has ended.
    EXPECT_EQ(engine.openCursors(session), 0);
}

// A detail's position names the nested field and its master row: the master row
// is found again among the rows the request reads (its parameters and the
// customer's), and anything else is refused.
TEST(PacketPositions, ADetailPositionReachesOnlyTheDetailsOfARowTheRequestReads)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        // 'Aaa Ltda' sorts to the front, so the company is sure to be in the first packet, and its
        // 120 contacts are more than one packet of 50.
        db.exec(
            QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (901, 1, 'Aaa Ltda')"));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                               "INSERT INTO EMPCONTATO (EMPCODIGO, CTONOME) SELECT 901, printf('C%03d', i) FROM n"));
        // Another customer's company with contacts of its own.
        db.exec(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (950, 2, 'Outro')"));
        db.exec(
            QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (950, 950, 'Alheia')"));
        // The name is a marker: further down, no refusal may contain it.
        db.exec(QStringLiteral("INSERT INTO EMPCONTATO (EMPCODIGO, CTONOME) VALUES (950, 'Segredo')"));
    }
    // Rows per packet for each nested field. Without an entry for a field this request would not
    // ask for its contacts to be cut.
    const QJsonObject details{{"sdsEmpContato", 50}};
    const Answer first = s.call(kEmpresa, "AS_GetRecords", {"dspEmpresa", searchAll(), 50, details});
    ASSERT_EQ(first.status, 200) << first.errorText().toStdString();
    const QJsonObject packet = first.result().at(0).toObject();
    const QJsonArray fields = packet.value("metadata").toObject().value("fields").toArray();
    const int key = packetFieldIndex(fields, "EMPCODIGO"), nested = packetFieldIndex(fields, "sdsEmpContato");
    ASSERT_GE(key, 0);
    ASSERT_GE(nested, 0);
    QJsonValue contacts;
    // A detail comes in one of two forms: a plain array when it is complete, or an object with
    // "rows" and "next" when it was cut.
    for (const QJsonValue& r : rows(packet)) {
        if (r.toArray().at(key).toInt() == 901)
            contacts = r.toArray().at(nested);
        else
            EXPECT_TRUE(r.toArray().at(nested).isArray()) << "a company of few contacts gets them whole";
    }
    ASSERT_TRUE(contacts.isObject());
    EXPECT_EQ(contacts.toObject().value("rows").toArray().size(), 50);
    // This position names the detail and its master row as well as the place reached. The cases
    // below are made from copies of it with one thing changed.
    const QJsonObject next = contacts.toObject().value("next").toObject();
    ASSERT_EQ(next.value("detail").toString(), "sdsEmpContato");

    // The rest, a packet at a time, then nothing more.
    int total = 50;
    QJsonValue at = next;
    // The first packet's 50, then 50, then 20. The last answer has no "next", which is not an
    // object, and that ends the loop.
    while (at.isObject()) {
        const Answer a = s.call(kEmpresa, "AS_GetNextPacket", {"dspEmpresa", searchAll(), 50, at});
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        total += rows(a.result().at(0).toObject()).size();
        at = a.result().at(0).toObject().value("next");
        // Stops the test if packets repeat; without it a position that did not move on would loop
        // for ever.
        ASSERT_LE(total, 120);
    }
    EXPECT_EQ(total, 120);

    // A copy of the genuine position with another master key, so that the key is the one thing
    // that can cause the refusal.
    const auto withMaster = [&](const QJsonArray& master) {
        QJsonObject o = next;
        o.insert("master", master);
        return QJsonValue(o);
    };
    // A search by company code (type 3), which reads at most the one company asked for.
    const auto byCode = [](int code) {
        return QJsonArray{param("NUCCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 3),
            param("EMPCODIGO", "integer", code), param("USUCODIGO", "integer", 1)};
    };
    // Leaves the núcleo out, so no parameter keeps company 950 away. What has to refuse it is the
    // limit to the session's own customer.
    const QJsonArray anyNucleo{
        param("TIPOPARAMETRO", "integer", 1), param("EMPRAZAOSOCIAL", "string", ""), param("USUCODIGO", "integer", 1)};
    QJsonObject unknown = next;
    unknown.insert("detail", "sdsNada");
    QJsonObject extra = next;
    extra.insert("x", 1);
    // The first case sends the genuine position of company 901 with parameters that read company
    // 2, and the third sends it with parameters that read 901. Only the third is answered: the
    // position does not widen what the request itself may read. The last three are about the rows
    // per packet asked for in the first request, not about positions.
    struct Case {
        const char* what;
        const char* method;
        QJsonArray args;
        const char* refusal; // nullptr: answered
    } cases[] = {
        {"a company the parameters do not read", "AS_GetNextPacket", {"dspEmpresa", byCode(2), 50, next},
            "registro mestre"},
        {"another customer's company", "AS_GetNextPacket",
            {"dspEmpresa", anyNucleo, 50, withMaster({QJsonObject{{"i", "950"}}, QJsonObject{{"i", "950"}}})},
            "registro mestre"},
        {"the company's own parameters", "AS_GetNextPacket", {"dspEmpresa", byCode(901), 50, next}, nullptr},
        {"too few key values", "AS_GetNextPacket",
            {"dspEmpresa", searchAll(), 50, withMaster({QJsonObject{{"i", "901"}}})}, "Posição de pacote inválida"},
        {"an unknown detail", "AS_GetNextPacket", {"dspEmpresa", searchAll(), 50, unknown},
            "Posição de pacote inválida"},
        {"a member more", "AS_GetNextPacket", {"dspEmpresa", searchAll(), 50, extra}, "Posição de pacote inválida"},
        {"rows per packet of no detail", "AS_GetRecords",
            {"dspEmpresa", searchAll(), 50, QJsonObject{{"EMPCODIGO", 5}}}, "Detalhe desconhecido"},
        {"zero rows per packet", "AS_GetRecords", {"dspEmpresa", searchAll(), 50, QJsonObject{{"sdsEmpContato", 0}}},
            "Pacotes de detalhes inválidos"},
        {"rows per packet as text", "AS_GetRecords",
            {"dspEmpresa", searchAll(), 50, QJsonObject{{"sdsEmpContato", "50"}}}, "Pacotes de detalhes inválidos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = s.call(kEmpresa, c.method, c.args);
        if (c.refusal) {
            EXPECT_EQ(a.status, 500);
            EXPECT_TRUE(a.errorText().contains(QString::fromUtf8(c.refusal))) << a.errorText().toStdString();
            // A refusal must not carry data of the row it refuses.
            EXPECT_FALSE(a.errorText().contains("Segredo"));
        } else {
            EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
        }
    }
}

// Rows of a child table whose parent row is gone.
qint64 orphans(TestServer& s, const ForeignKey& k)
{
    // A row with a NULL in one of the key's columns refers to no parent, so it is not counted. For
    // a key on EMPCODIGO the query counts rows where c.EMPCODIGO IS NOT NULL and no parent p has
    // p.EMPCODIGO = c.EMPCODIGO; a key of several columns joins one such term for each with AND.
    QStringList notNull, match;
    for (int i = 0; i < k.childColumns.size(); ++i) {
        notNull << QStringLiteral("c.%1 IS NOT NULL").arg(k.childColumns[i]);
        match << QStringLiteral("p.%1 = c.%2").arg(k.parentColumns[i], k.childColumns[i]);
    }
    // only the child rows the key holds for (its condition on their own columns)
    if (!k.when.isEmpty())
        notNull << QLatin1Char('(') + k.when + QLatin1Char(')');
    return count(s,
        QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4)")
            .arg(k.child, notNull.join(" AND "), k.parent, match.join(" AND ")));
}

// Deletes a company and a núcleo through their providers and looks for orphans over all the keys
// derived from the catalogue. Then it tries two companies that must stay. A cascading key takes
// the child rows along; one that does not cascade makes the delete fail.
TEST(ForeignKeys, RegistryDeletesLeaveNoOrphans)
{
    TestServer s;
    const QVector<ForeignKey> keys = foreignKeys(qv::catalog::builtin());
    // Pairs a schema would hold, among them the company's contacts and the employee's company.
    const auto has = [&](const char* parent, const char* child, bool cascade) {
        for (const ForeignKey& k : keys)
            if (k.parent == QLatin1String(parent) && k.child == QLatin1String(child) && k.cascade == cascade)
                return true;
        return false;
    };
    EXPECT_TRUE(has("EMPRESA", "EMPCONTATO", true));
    EXPECT_TRUE(has("EMPRESA", "EMPUSUARIO", true));
    EXPECT_TRUE(has("EMPRESA", "FUNCIONARIO", false));
    EXPECT_TRUE(has("NUCLEO", "PATENDIMENTO", true));
    EXPECT_TRUE(has("FUNCIONARIO", "FUNATESTADO", true));
    EXPECT_FALSE(has("USUNUCLEO", "PATENDIMENTO", true)); // a list shown beside, not owned
    // Checked before any delete, so an orphan found later comes from the delete and not from the
    // demo's data.
    for (const ForeignKey& k : keys)
        ASSERT_EQ(orphans(s, k), 0) << "demo data: " << k.child.toStdString() << " -> " << k.parent.toStdString();

    // One row of each cascading child table for a row of its parent, then the
    // registry's delete of that parent row through its provider.
    struct Case {
        const char* what;
        QString serverClass, provider, table, keyField;
        QJsonArray params;
    } cases[] = {
        {"company", kEmpresa, "dspEmpresa", "EMPRESA", "EMPCODIGO", searchAll()},
        {"núcleo", "TsmCadastro", "dspNucleo", "NUCLEO", "NUCCODIGO",
            {param("CLICODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 2)}},
    };
    ASSERT_TRUE(s.logIn());
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        // Code 900 is used for the company, the núcleo and their children alike, so one query on
        // "= 900" serves both cases. The company belongs to núcleo 1, so deleting núcleo 900
        // afterwards does not depend on it.
        db.exec(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (900, 1, 'Apagar Ltda')"));
        db.exec(QStringLiteral("INSERT INTO EMPCONTATO (EMPCODIGO, CTONOME) VALUES (900, 'Ana'), (900, 'Rui')"));
        db.exec(QStringLiteral("INSERT INTO EMPUSUARIO (EMPCODIGO, USUCODIGO) VALUES (900, 1)"));
        db.exec(QStringLiteral("INSERT INTO VENDEDORCLIENTE (EMPCODIGO, USUVENDCODIGO) VALUES (900, 1)"));
        db.exec(QStringLiteral(
            "INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (900, 1, 'Núcleo a apagar')"));
        db.exec(QStringLiteral("INSERT INTO PATENDIMENTO (PATCODIGO, NUCCODIGO, PATNOME) VALUES (900, 900, 'Posto')"));
        db.exec(QStringLiteral("INSERT INTO NUCDEPARTAMENTO (DEPCODIGO, NUCCODIGO) VALUES (900, 900)"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject packet = s.getRecords(c.serverClass, c.provider, c.params);
        const QJsonArray fields = packet.value("metadata").toObject().value("fields").toArray();
        // The row as the client received it, keyed by field name. Nested fields are left out: they
        // hold the details and are not columns of the row.
        QJsonObject original;
        for (const QJsonValue& r : rows(packet)) {
            int key = -1;
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].toObject().value("name").toString() == c.keyField)
                    key = i;
            if (r.toArray().at(key).toInt() != 900)
                continue;
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].toObject().value("type").toString() != "nested")
                    original.insert(fields[i].toObject().value("name").toString(), r.toArray().at(i));
        }
        // Without this check, a row that was not in the packet would give a delete of nothing.
        ASSERT_FALSE(original.isEmpty());
        // A deleted row travels with its original values only; it has no new ones.
        const QJsonObject delta{{"metadata", packet.value("metadata")},
            {"rows", QJsonArray{QJsonObject{{"id", 1}, {"status", "deleted"}, {"original", original}}}}};
        const QJsonObject result = s.apply(c.serverClass, c.provider, delta, 0, c.params);
        EXPECT_EQ(result.value("errorCount").toInt(), 0) << QJsonDocument(result).toJson().toStdString();
        EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 900").arg(c.table, c.keyField)), 0);
        // All keys are tried and not just those of the tables filled above, so a child table that
        // the delete forgot shows up by name.
        for (const ForeignKey& k : keys)
            EXPECT_EQ(orphans(s, k), 0) << k.child.toStdString() << " -> " << k.parent.toStdString();
    }
    // orphans does not count rows whose key is NULL, so these two counts make sure that the
    // children were deleted and not merely detached.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = 900")), 0);
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM PATENDIMENTO WHERE PATCODIGO = 900")), 0);

    // A company with employees stays, and so do its contacts.
    const qint64 withEmployees = count(s, QStringLiteral("SELECT MIN(EMPCODIGO) FROM FUNCIONARIO"));
    ASSERT_GT(withEmployees, 0);
    // Counted before the delete is tried, to compare with afterwards.
    const qint64 contacts
        = count(s, QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = ?"), {withEmployees});
    const QJsonObject packet = s.getRecords(kEmpresa, "dspEmpresa",
        {param("NUCCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 3),
            param("EMPCODIGO", "integer", withEmployees), param("USUCODIGO", "integer", 1)});
    ASSERT_EQ(rows(packet).size(), 1);
    const QJsonArray fields = packet.value("metadata").toObject().value("fields").toArray();
    QJsonObject original;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].toObject().value("type").toString() != "nested")
            original.insert(fields[i].toObject().value("name").toString(), rows(packet).at(0).toArray().at(i));
    const QJsonObject result = s.apply(kEmpresa, "dspEmpresa",
        {{"metadata", packet.value("metadata")},
            {"rows", QJsonArray{QJsonObject{{"id", 1}, {"status", "deleted"}, {"original", original}}}}},
        -1, searchAll());
    // The refusal comes back as one failed row whose error names the table that holds the company,
    // here FUNCIONARIO.
    ASSERT_EQ(result.value("errorCount").toInt(), 1);
    EXPECT_TRUE(result.value("rows").toArray().at(0).toObject().value("error").toString().contains("FUNCIONARIO"));
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCODIGO = ?"), {withEmployees}), 1);
    // The contacts cascade, so they could have gone before the employees stopped the delete. The
    // same count as before shows that nothing was deleted by halves.
    EXPECT_EQ(
        count(s, QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = ?"), {withEmployees}), contacts);

    // A company without employees but with a risk analysis stays too.
    {
        // This company has no employees, so the refusal has to come from the risk analysis alone.
        // Code 901 is free here because each test has its own server.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        db.exec(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (901, 1, 'Analisada Ltda')"));
        db.exec(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO) VALUES (901, 901, 1)"));
    }
    const QJsonObject analysed = s.getRecords(kEmpresa, "dspEmpresa",
        {param("NUCCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 3), param("EMPCODIGO", "integer", 901),
            param("USUCODIGO", "integer", 1)});
    ASSERT_EQ(rows(analysed).size(), 1);
    QJsonObject kept;
    // The field list is the one of the previous packet. That fits because both packets come from
    // dspEmpresa and have the same columns in the same order.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].toObject().value("type").toString() != "nested")
            kept.insert(fields[i].toObject().value("name").toString(), rows(analysed).at(0).toArray().at(i));
    const QJsonObject refused = s.apply(kEmpresa, "dspEmpresa",
        {{"metadata", analysed.value("metadata")},
            {"rows", QJsonArray{QJsonObject{{"id", 1}, {"status", "deleted"}, {"original", kept}}}}},
        -1, searchAll());
    ASSERT_EQ(refused.value("errorCount").toInt(), 1);
    // The table named is now ANALISERISCO: the error tells which key stopped the delete.
    EXPECT_TRUE(refused.value("rows").toArray().at(0).toObject().value("error").toString().contains("ANALISERISCO"));
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCODIGO = 901")), 1);
}

} // namespace
