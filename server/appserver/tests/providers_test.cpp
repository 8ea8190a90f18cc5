// The generic providers over HTTP: reads with parameter filters and their
// TIPOPARAMETRO/TP variants, applies with key assignment, key violations, error
// tolerance and nested details, and single-row refreshes.
#include "server/appserver/tests/support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// One delta row of an apply. The id numbers the row within its request, nested rows included, and
// the answer repeats it, so the tests can tell which row got which key or error.
QJsonObject inserted(int id, const QJsonObject& values)
{
    return QJsonObject{{"id", id}, {"status", "inserted"}, {"values", values}};
}

// The metadata stays an empty object: the applies below go through on the names inside each row,
// with no field list.
QJsonObject delta(const QJsonArray& rows)
{
    return QJsonObject{{"metadata", QJsonObject{}}, {"rows", rows}};
}

// The demo's report table without the templates the program ships.
void emptyReportTable(TestServer& s)
{
    // The guard holds the database mutex until the function returns, so the statement runs
    // entirely under it. The mutex is recursive, so a thread that already holds it can still call
    // this helper.
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    // With the table empty, assigned codes start at 1, which the tests that expect RELCODIGO 1, 2
    // and 3 count on. Left in place, the shipped rows would also turn up in the lists of names
    // compared below.
    s.server().db().exec(QStringLiteral("DELETE FROM RELATORIO"));
}

// A second núcleo of the demo customer.
void secondNucleo(TestServer& s)
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    // Núcleo 2 must belong to customer 1, because the tests write rows for both núcleos under that
    // customer and then check which of them a filter lets through.
    s.server().db().exec(
        QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (2, 1, 'Filial')"));
}

// A code of 0 or -1 leaves RELCODIGO for the server to assign, while a positive code such as 7 is
// kept and can collide with an existing row.
QJsonObject report(int code, const QString& name, int nucleo)
{
    return QJsonObject{
        {"RELCODIGO", code}, {"NUCCODIGO", nucleo}, {"RELNOME", name}, {"RELDESCRICAO", "Modelo " + name}};
}

// Both values are QJsonValue so that a test can pass null as well as a number or text. A null
// TIPOPARAMETRO leaves the name unfiltered, whatever RELNOME holds.
QJsonArray relParams(const QJsonValue& tipo, const QJsonValue& nome)
{
    return {param("TIPOPARAMETRO", "integer", tipo), param("RELNOME", "string", nome)};
}

// Rows are arrays without field names, so the column is a position in the provider's field order.
// The names keep the order of the packet, so comparing the list checks the sorting as well as the
// content. A cell that is not a string gives an empty string.
QStringList names(const QJsonObject& packet, int column)
{
    QStringList out;
    for (const QJsonValue& r : rows(packet))
        out << r.toArray().at(column).toString();
    return out;
}

// An editable master with a nested detail that has a nested detail of its own.
const QByteArray kNestedCatalog = R"({
  "module": "TdmTeste",
  "tables": [
    {"name": "TMESTRE", "columns": [{"name": "MESCODIGO", "type": "integer", "notNull": true},
                                    {"name": "MESNOME", "type": "string", "size": 40}], "primaryKey": ["MESCODIGO"]},
    {"name": "TDETALHE", "columns": [{"name": "DETCODIGO", "type": "integer", "notNull": true},
                                     {"name": "MESCODIGO", "type": "integer", "notNull": true},
                                     {"name": "DETNOME", "type": "string", "size": 40}], "primaryKey": ["DETCODIGO"],
     "unique": [["MESCODIGO", "DETNOME"]]},
    {"name": "TSUB", "columns": [{"name": "SUBCODIGO", "type": "integer", "notNull": true},
                                 {"name": "DETCODIGO", "type": "integer", "notNull": true},
                                 {"name": "SUBVALOR", "type": "bcd", "precision": 12, "scale": 2}], "primaryKey": ["SUBCODIGO"]}
  ],
  "providers": [
    {"serverClass": "TsmTeste", "name": "dspMestre", "table": "TMESTRE", "alias": "m",
     "shared": true,
     "params": [{"name": "MESCODIGO", "type": "integer"}],
     "where": [{"sql": "m.MESCODIGO = {MESCODIGO}", "optional": true}],
     "orderBy": "m.MESCODIGO",
     "fields": [
       {"name": "MESCODIGO", "type": "integer", "key": true, "serial": true},
       {"name": "MESNOME", "type": "string", "size": 40},
       {"name": "sdsDetalhe", "type": "nested", "detail": {
          "table": "TDETALHE", "alias": "d", "link": {"MESCODIGO": "MESCODIGO"}, "orderBy": "d.DETCODIGO",
          "fields": [
            {"name": "DETCODIGO", "type": "integer", "key": true, "serial": true},
            {"name": "MESCODIGO", "type": "integer"},
            {"name": "DETNOME", "type": "string", "size": 40},
            {"name": "sdsSub", "type": "nested", "detail": {
               "table": "TSUB", "alias": "s", "link": {"DETCODIGO": "DETCODIGO"}, "orderBy": "s.SUBCODIGO",
               "fields": [
                 {"name": "SUBCODIGO", "type": "integer", "key": true, "serial": true},
                 {"name": "DETCODIGO", "type": "integer"},
                 {"name": "SUBVALOR", "type": "bcd", "precision": 12, "scale": 2}]}}]}}]}
  ]
})";

} // namespace

TEST(Providers, UserNucleosWithNestedPostsAndSupportView)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    QJsonObject p
        = s.getRecords(P, "dspUsuNucleo", {param("CLICODIGO", "integer", 1), param("USUCODIGO", "integer", 1)});
    // ASSERT rather than EXPECT, since the lines below index into row 0 and mean nothing without
    // it.
    ASSERT_EQ(rows(p).size(), 1);
    QJsonArray row = rows(p).at(0).toArray();
    EXPECT_EQ(row.at(1).toInt(), 1);
    EXPECT_EQ(row.at(5).toInt(), 1); // USNMASTER
    // A nested field travels as an array of rows inside its master's row, each of them again an
    // array of cells. That is why the post's name takes three steps: cell 7, first post, cell 3.
    ASSERT_EQ(row.at(7).toArray().size(), 1); // the user's post
    EXPECT_EQ(row.at(7).toArray().at(0).toArray().at(3).toString(), QStringLiteral("Recepção Principal"));
    // The metadata lists the fields in the same order as the cells, so index 7 here describes the
    // nested cell read above.
    const QJsonArray meta = p.value("metadata").toObject().value("fields").toArray();
    EXPECT_EQ(meta.at(7).toObject().value("type").toString(), QStringLiteral("nested"));
    EXPECT_TRUE(meta.at(2).toObject().value("readonly").toBool());

    // A second post the user is not linked to, and a second núcleo.
    s.server().db().exec("INSERT INTO PATENDIMENTO (PATCODIGO, NUCCODIGO, PATNOME) VALUES (2, 1, 'Posto Sul')");
    // Núcleo 2 belongs to the same customer but user 1 has no link to it, and núcleo 3 belongs to
    // customer 9. User 1 must therefore still get one row, and user 0 two rows, never the third.
    s.server().db().exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (2, 1, 'Outro Núcleo')");
    s.server().db().exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (3, 9, 'De outro cliente')");
    p = s.getRecords(P, "dspUsuNucleo", {param("CLICODIGO", "integer", 1), param("USUCODIGO", "integer", 1)});
    ASSERT_EQ(rows(p).size(), 1);
    // Posto Sul now exists in núcleo 1 but is not linked to the user, so the nested list stays at
    // one post.
    EXPECT_EQ(rows(p).at(0).toArray().at(7).toArray().size(), 1);

    // User 0 (a support session) sees every núcleo of the customer and every post.
    p = s.getRecords(P, "dspUsuNucleo", {param("CLICODIGO", "integer", 1), param("USUCODIGO", "integer", 0)});
    ASSERT_EQ(rows(p).size(), 2);
    EXPECT_EQ(rows(p).at(0).toArray().at(2).toString(), QStringLiteral("Núcleo Centro - Demonstração"));
    // The first cell is 0 for a support session, which reads the núcleos without a user link
    // behind them.
    EXPECT_EQ(rows(p).at(0).toArray().at(0).toInt(), 0);
    // Both posts of núcleo 1 appear, the demo's own and Posto Sul, where user 1 saw only the
    // linked one.
    EXPECT_EQ(rows(p).at(0).toArray().at(7).toArray().size(), 2);
}

TEST(Providers, AccessLevelsByGroupAndPacketRecords)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    const QJsonArray g1{param("GRUCODIGO", "integer", 1)};
    QJsonObject p = s.getRecords(P, "dspControleNivelAcesso", g1);
    // More than ten rows are needed for the limit of 3 below to show a real cut and not just a
    // short table.
    ASSERT_GT(rows(p).size(), 10);
    EXPECT_EQ(rows(p).at(0).toArray().at(0).toString(), QStringLiteral("01001001"));
    EXPECT_EQ(rows(p).at(0).toArray().at(1).toInt(), 1);
    // The last argument limits the rows of the packet: 0 asks for none and 3 stops after three,
    // although the group has more than ten.
    EXPECT_EQ(rows(s.getRecords(P, "dspControleNivelAcesso", g1, 0)).size(), 0);
    EXPECT_EQ(rows(s.getRecords(P, "dspControleNivelAcesso", g1, 3)).size(), 3);
    EXPECT_EQ(rows(s.getRecords(P, "dspControleNivelAcesso", {param("GRUCODIGO", "integer", 0)})).size(), 0);
    // A value that is not a number is refused, not spliced into the query.
    const Answer bad = s.call(
        P, "AS_GetRecords", {"dspControleNivelAcesso", QJsonArray{param("GRUCODIGO", "integer", "1 OR 1=1")}, -1});
    EXPECT_EQ(bad.status, 500);
    EXPECT_TRUE(bad.errorText().contains("GRUCODIGO"));
    // Untyped parameters take the declared type.
    EXPECT_EQ(
        rows(s.getRecords(P, "dspControleNivelAcesso", {param("GRUCODIGO", "unknown", "1")})).size(), rows(p).size());
}

TEST(Providers, KeysAssignedAndVariantsOfTipoParametro)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    emptyReportTable(s);
    secondNucleo(s);
    // Rows 1 and 2 carry the same report name in different núcleos, and their codes 0 and -1 both
    // ask for a new key. On the emptied table the three rows get 1, 2 and 3 in the order they were
    // sent.
    const QJsonObject r = s.apply(C, "dspRelatorio",
        delta({inserted(1, report(0, "ASO.fr3", 1)), inserted(2, report(-1, "ASO.fr3", 2)),
            inserted(3, report(0, "Guia.fr3", 1))}),
        0);
    EXPECT_TRUE(r.value("committed").toBool());
    EXPECT_EQ(r.value("errorCount").toInt(), 0);
    // An accepted insert comes back with its assigned key under "values". This is how a client
    // learns the code that replaces its 0 or -1.
    const QJsonArray res = r.value("rows").toArray();
    ASSERT_EQ(res.size(), 3);
    EXPECT_EQ(res.at(0).toObject().value("values").toObject().value("RELCODIGO").toInt(), 1);
    EXPECT_EQ(res.at(1).toObject().value("values").toObject().value("RELCODIGO").toInt(), 2);
    EXPECT_EQ(res.at(2).toObject().value("id").toInt(), 3);
    EXPECT_EQ(res.at(2).toObject().value("values").toObject().value("RELCODIGO").toInt(), 3);

    // One search by TIPOPARAMETRO and RELNOME, with the report names it must return in packet
    // order.
    struct Case {
        QJsonValue tipo;
        QJsonValue nome;
        QStringList expected;
    };
    // Type 1 compares the whole name, so "ASO" finds nothing. Type 2 looks for the text anywhere
    // in the name, so "fr3" finds all three rows. Type 3 takes the text as the report code: "3"
    // finds Guia.fr3, which was given RELCODIGO 3 above. A null type drops the name filter, so
    // "nada" still lists everything. The quoted text in the last case is searched for as plain
    // data and matches no name.
    const Case cases[] = {
        {1, "ASO.fr3", {"ASO.fr3", "ASO.fr3"}},
        {1, "aso.FR3", {"ASO.fr3", "ASO.fr3"}}, // names compare ignoring case
        {1, "ASO", {}},
        {2, "fr3", {"ASO.fr3", "ASO.fr3", "Guia.fr3"}},
        {2, "Gui", {"Guia.fr3"}},
        {2, "", {"ASO.fr3", "ASO.fr3", "Guia.fr3"}}, // an optional filter left blank
        {3, "3", {"Guia.fr3"}},
        {QJsonValue(), "nada", {"ASO.fr3", "ASO.fr3", "Guia.fr3"}},
        {2, "' OR '1'='1", {}},
    };
    // Column 2 is RELNOME. The search text is printed on failure because the cases share one line
    // and could not be told apart otherwise.
    for (const Case& c : cases)
        EXPECT_EQ(names(s.getRecords(C, "dspRelatorio", relParams(c.tipo, c.nome)), 2), c.expected)
            << c.nome.toString().toStdString();
}

TEST(Providers, RepeatedAndOptionalParametersOfStoredFiles)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    secondNucleo(s);
    // ARQCHAVE1 and ARQCHAVE2 are the numbers the searches below filter on. Only they and the
    // núcleo differ from row to row, so each count follows from these three values.
    auto file = [](int nuc, int k1, int k2) {
        return QJsonObject{{"ARQCODIGO", 0}, {"CLICODIGO", 1}, {"NUCCODIGO", nuc}, {"ARQTABELA", "ADMFUNCIONARIO"},
            {"ARQCHAVE1", k1}, {"ARQCHAVE2", k2}, {"ARQGUID", "{G}"}, {"ARQNOME", "a.pdf"}, {"ARQWEB", 1}};
    };
    // Rows 1 and 3 are in núcleo 1 with first key 10, row 2 has that key in núcleo 2, and row 4
    // has first key 11, which no search below may return.
    s.apply(P, "dspNucArquivos",
        delta({inserted(1, file(1, 10, 0)), inserted(2, file(2, 10, 0)), inserted(3, file(1, 10, 5)),
            inserted(4, file(1, 11, 0))}),
        0);
    // CHAVE2 is a QJsonValue so that it can be null, which removes that filter. ARQLOCALIZADOR is
    // sent blank and does not restrict the result either, though the stored rows give no value for
    // it.
    auto params = [](QJsonValue chave2, int tp) {
        return QJsonArray{param("CLICODIGO", "integer", 1), param("NUCCODIGO", "integer", 1),
            param("ARQTABELA", "string", "ADMFUNCIONARIO"), param("ARQLOCALIZADOR", "string", ""),
            param("CHAVE1", "integer", 10), param("CHAVE2", "integer", chave2), param("TP", "integer", tp)};
    };
    // Núcleo 1 and first key 10 with any second key: rows 1 and 3.
    EXPECT_EQ(rows(s.getRecords(P, "dspNucArquivos", params(QJsonValue(), 2))).size(), 2); // own núcleo
    // With TP 1 the same NUCCODIGO parameter no longer restricts the rows, so row 2 of núcleo 2
    // joins them.
    EXPECT_EQ(rows(s.getRecords(P, "dspNucArquivos", params(QJsonValue(), 1))).size(), 3); // any núcleo
    // A second key of 5 leaves only row 3.
    EXPECT_EQ(rows(s.getRecords(P, "dspNucArquivos", params(5, 2))).size(), 1);
}

TEST(Providers, KeyViolationAndErrorTolerance)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    emptyReportTable(s);
    // Code 7 is now taken, and the applies below use it to provoke a key violation.
    s.apply(C, "dspRelatorio", delta({inserted(1, report(7, "A.fr3", 1))}), 0);

    // maxErrors 0: the first refusal rolls everything back.
    QJsonObject r = s.apply(
        C, "dspRelatorio", delta({inserted(1, report(0, "B.fr3", 1)), inserted(2, report(7, "C.fr3", 1))}), 0);
    EXPECT_FALSE(r.value("committed").toBool());
    EXPECT_EQ(r.value("errorCount").toInt(), 1);
    // After a rollback the answer lists only the refused row. Row 1 was fine in itself but is not
    // reported with a key, since its insert did not last.
    ASSERT_EQ(r.value("rows").toArray().size(), 1);
    EXPECT_EQ(r.value("rows").toArray().at(0).toObject().value("id").toInt(), 2);
    EXPECT_TRUE(r.value("rows").toArray().at(0).toObject().value("error").toString().contains("KEY VIOLATION"));
    // Only A.fr3 is left: B.fr3 went in before the refusal and was undone with it.
    EXPECT_EQ(rows(s.getRecords(C, "dspRelatorio", relParams(QJsonValue(), ""))).size(), 1);

    // maxErrors -1: the good rows are committed.
    r = s.apply(C, "dspRelatorio",
        delta({inserted(1, report(0, "B.fr3", 1)), inserted(2, report(7, "C.fr3", 1)),
            inserted(3, report(0, "D.fr3", 1))}),
        -1);
    EXPECT_TRUE(r.value("committed").toBool());
    // The error is still counted and reported although the apply commits, so a client has to look
    // at errorCount as well as committed.
    EXPECT_EQ(r.value("errorCount").toInt(), 1);
    EXPECT_EQ(names(s.getRecords(C, "dspRelatorio", relParams(QJsonValue(), "")), 2),
        (QStringList{"A.fr3", "B.fr3", "D.fr3"}));

    // maxErrors 1 with two refusals: rolled back.
    r = s.apply(C, "dspRelatorio",
        delta({inserted(1, report(7, "E.fr3", 1)), inserted(2, report(0, "F.fr3", 1)),
            inserted(3, report(8, "G.fr3", 1)), inserted(4, report(8, "H.fr3", 1))}),
        1);
    EXPECT_FALSE(r.value("committed").toBool());
    EXPECT_EQ(r.value("errorCount").toInt(), 2);
    // Still A, B and D from before.
    EXPECT_EQ(rows(s.getRecords(C, "dspRelatorio", relParams(QJsonValue(), ""))).size(), 3);

    // Modify and delete find rows by their original keys; a row gone is refused.
    const QJsonObject original{{"RELCODIGO", 7}, {"NUCCODIGO", 1}, {"RELNOME", "A.fr3"}};
    // A modified row sends only the changed fields under "values"; the rest of the stored row
    // stays as it is. No report has code 99, so the delete is the one error, and the -1 lets the
    // modification commit all the same.
    r = s.apply(C, "dspRelatorio",
        delta({QJsonObject{{"id", 1}, {"status", "modified"}, {"original", original},
                   {"values", QJsonObject{{"RELDESCRICAO", "Nova"}, {"RELRELATORIO", "AAEC"}}}},
            QJsonObject{{"id", 2}, {"status", "deleted"}, {"original", QJsonObject{{"RELCODIGO", 99}}}}}),
        -1);
    EXPECT_EQ(r.value("errorCount").toInt(), 1);
    EXPECT_TRUE(r.value("rows").toArray().at(0).toObject().value("error").toString().contains("não encontrado"));
    const QJsonArray a = rows(s.getRecords(C, "dspRelatorio", relParams(1, "A.fr3"))).at(0).toArray();
    EXPECT_EQ(a.at(3).toString(), QStringLiteral("Nova"));
    // The binary field travels as base64: "AAEC" stands for the bytes 0, 1 and 2. The explicit
    // length is needed because the first byte is zero, and without it QByteArray would take the
    // literal as empty.
    EXPECT_EQ(QByteArray::fromBase64(a.at(4).toString().toLatin1()), QByteArray("\x00\x01\x02", 3));
    // The same original still finds the row after the modification, as the code, núcleo and name
    // in it were not changed.
    r = s.apply(C, "dspRelatorio", delta({QJsonObject{{"id", 1}, {"status", "deleted"}, {"original", original}}}), 0);
    EXPECT_TRUE(r.value("committed").toBool());
    EXPECT_EQ(rows(s.getRecords(C, "dspRelatorio", relParams(1, "A.fr3"))).size(), 0);

    // A read-only provider refuses changes.
    r = s.apply(P, "dspControleNivelAcesso", delta({inserted(1, QJsonObject{{"SRTCODIGO", "01001001"}})}), 0);
    EXPECT_FALSE(r.value("committed").toBool());
    // An unknown provider is named in the error.
    const Answer unknown = s.call(C, "AS_GetRecords", {"dspNaoExiste", QJsonArray{}, -1});
    EXPECT_EQ(unknown.status, 500);
    EXPECT_TRUE(unknown.errorText().contains("dspNaoExiste"));
}

TEST(Providers, NestedDetailsAppliedInOrderWithMasterKeys)
{
    // The second argument adds catalogs to the server's own, so TMESTRE, TDETALHE and TSUB exist
    // only for this test and start out empty.
    TestServer s(TestServer::defaultConfig(), {kNestedCatalog});
    ASSERT_TRUE(s.logIn());
    const QString T = QStringLiteral("TsmTeste");
    // The zeros in SUBCODIGO and DETCODIGO are placeholders: the first is assigned, and the second
    // is replaced by the key its parent detail receives. That key does not exist until the detail
    // is written, so a parent has to go before its children.
    QJsonObject sub{{"id", 3}, {"status", "inserted"},
        {"values", QJsonObject{{"SUBCODIGO", 0}, {"DETCODIGO", 0}, {"SUBVALOR", "12.50"}}}};
    QJsonObject det{{"id", 2}, {"status", "inserted"},
        {"values", QJsonObject{{"DETCODIGO", 0}, {"MESCODIGO", 0}, {"DETNOME", "d1"}}},
        {"details", QJsonObject{{"sdsSub", QJsonArray{sub}}}}};
    // MESCODIGO is left out altogether although the column is NOT NULL. The row can only be stored
    // because the link fills it from the master.
    QJsonObject det2{{"id", 4}, {"status", "inserted"}, {"values", QJsonObject{{"DETCODIGO", -1}, {"DETNOME", "d2"}}}};
    QJsonObject master{{"id", 1}, {"status", "inserted"}, {"values", QJsonObject{{"MESCODIGO", 0}, {"MESNOME", "m1"}}},
        {"details", QJsonObject{{"sdsDetalhe", QJsonArray{det, det2}}}}};
    QJsonObject r = s.apply(T, "dspMestre", delta({master}), 0);
    ASSERT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
    // Indexed by id, so the checks do not depend on the order in which the answer lists master,
    // details and sub-row.
    QHash<int, QJsonObject> values;
    for (const QJsonValue& v : r.value("rows").toArray())
        values.insert(v.toObject().value("id").toInt(), v.toObject().value("values").toObject());
    // Each table numbers its own rows from 1. The master gets 1, the two details get 1 and 2, and
    // the first detail and its sub-row take over the keys of the rows above them.
    EXPECT_EQ(values[1].value("MESCODIGO").toInt(), 1);
    EXPECT_EQ(values[2].value("DETCODIGO").toInt(), 1);
    EXPECT_EQ(values[2].value("MESCODIGO").toInt(), 1);
    EXPECT_EQ(values[3].value("DETCODIGO").toInt(), 1);
    EXPECT_EQ(values[4].value("DETCODIGO").toInt(), 2);

    // A null MESCODIGO drops the optional condition, so all masters are returned, here just one.
    QJsonObject p = s.getRecords(T, "dspMestre", {param("MESCODIGO", "integer", QJsonValue())});
    ASSERT_EQ(rows(p).size(), 1);
    const QJsonArray details = rows(p).at(0).toArray().at(2).toArray();
    ASSERT_EQ(details.size(), 2);
    // Cell 3 of the first detail is sdsSub and cell 2 of its first row is SUBVALOR. The bcd value
    // comes back as text with both decimals, so "12.50" keeps its final zero.
    EXPECT_EQ(details.at(0).toArray().at(3).toArray().at(0).toArray().at(2).toString(), QStringLiteral("12.50"));

    // An unmodified master carries a modified and a refused detail; the detail of a
    // deleted master goes first.
    const QJsonObject mOrig{{"MESCODIGO", 1}, {"MESNOME", "m1"}};
    QJsonObject modDet{{"id", 2}, {"status", "modified"}, {"original", QJsonObject{{"DETCODIGO", 1}, {"MESCODIGO", 1}}},
        {"values", QJsonObject{{"DETNOME", "d1b"}}}};
    // Master 1 already has a detail named d2, and TDETALHE allows a name once per master. The
    // assigned key is no problem; the clash is on the pair MESCODIGO 1 and d2, with MESCODIGO
    // coming from the link.
    QJsonObject dupDet{{"id", 3}, {"status", "inserted"}, {"values", QJsonObject{{"DETCODIGO", 0}, {"DETNOME", "d2"}}}};
    r = s.apply(T, "dspMestre",
        delta({QJsonObject{{"id", 1}, {"status", "unmodified"}, {"original", mOrig},
            {"details", QJsonObject{{"sdsDetalhe", QJsonArray{modDet, dupDet}}}}}}),
        -1);
    // The master itself is untouched, yet its details are processed, and the limit of -1 keeps the
    // renamed d1b despite the refused row.
    EXPECT_TRUE(r.value("committed").toBool());
    EXPECT_EQ(r.value("errorCount").toInt(), 1);
    EXPECT_TRUE(r.value("rows").toArray().last().toObject().value("error").toString().contains("KEY VIOLATION"));
    p = s.getRecords(T, "dspMestre", {param("MESCODIGO", "integer", 1)});
    EXPECT_EQ(rows(p).at(0).toArray().at(2).toArray().at(0).toArray().at(2).toString(), QStringLiteral("d1b"));

    // A row inserted two levels down under an unmodified master and an unmodified
    // detail reaches its table with the detail's key.
    QJsonObject subNovo{
        {"id", 3}, {"status", "inserted"}, {"values", QJsonObject{{"SUBCODIGO", 0}, {"SUBVALOR", "7.25"}}}};
    QJsonObject detIntacto{{"id", 2}, {"status", "unmodified"},
        {"original", QJsonObject{{"DETCODIGO", 2}, {"MESCODIGO", 1}}},
        {"details", QJsonObject{{"sdsSub", QJsonArray{subNovo}}}}};
    r = s.apply(T, "dspMestre",
        delta({QJsonObject{{"id", 1}, {"status", "unmodified"}, {"original", mOrig},
            {"details", QJsonObject{{"sdsDetalhe", QJsonArray{detIntacto}}}}}}),
        0);
    ASSERT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(r.value("errorCount").toInt(), 0);
    // The sub-row sent no DETCODIGO, so finding it under 2 shows that the key came from the
    // unmodified detail's original values.
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM TSUB WHERE DETCODIGO = 2").toInt(), 1);
    // Under a detail that is not there it is refused, not dropped.
    QJsonObject detAlheio{{"id", 2}, {"status", "unmodified"},
        {"original", QJsonObject{{"DETCODIGO", 99}, {"MESCODIGO", 1}}},
        {"details", QJsonObject{{"sdsSub", QJsonArray{subNovo}}}}};
    r = s.apply(T, "dspMestre",
        delta({QJsonObject{{"id", 1}, {"status", "unmodified"}, {"original", mOrig},
            {"details", QJsonObject{{"sdsDetalhe", QJsonArray{detAlheio}}}}}}),
        -1);
    // Both the missing detail and the sub-row below it count as errors. The unmodified master does
    // not.
    EXPECT_EQ(r.value("errorCount").toInt(), 2);
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM TSUB WHERE DETCODIGO = 99").toInt(), 0);

    // A master insert that fails takes its details with it.
    QJsonObject badMaster{{"id", 1}, {"status", "inserted"},
        {"values", QJsonObject{{"MESCODIGO", 1}, {"MESNOME", "dup"}}},
        {"details",
            QJsonObject{{"sdsDetalhe",
                QJsonArray{
                    QJsonObject{{"id", 2}, {"status", "inserted"}, {"values", QJsonObject{{"DETNOME", "x"}}}}}}}}};
    r = s.apply(T, "dspMestre", delta({badMaster}), -1);
    // One error for the master and one for its detail, which has no stored parent to belong to.
    EXPECT_EQ(r.value("errorCount").toInt(), 2);
    // Only d1b and d2 are there: neither the duplicate d2 nor detail x was stored.
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM TDETALHE").toInt(), 2);
}

TEST(Providers, RowRequestRefreshesOneRow)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    // A code above the shipped templates the demo seeds.
    s.apply(C, "dspRelatorio", delta({inserted(1, report(905, "X.fr3", 1))}), 0);
    // The key is sent as a small packet of its own, with metadata naming the key field and a
    // single row of one cell.
    auto keyPacket = [](int code) {
        return QJsonObject{
            {"metadata", QJsonObject{{"fields", QJsonArray{QJsonObject{{"name", "RELCODIGO"}, {"type", "integer"}}}}}},
            {"rows", QJsonArray{QJsonArray{code}}}};
    };
    // The key finds the row among the provider's rows: its filters still apply.
    Answer a = s.call(C, "AS_RowRequest", {"dspRelatorio", keyPacket(905), relParams(2, "X")});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    const QJsonArray r = rows(a.result().at(0).toObject());
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0).toArray().at(2).toString(), QStringLiteral("X.fr3"));
    // Type 1 wants the whole name to be "outro", so the filter excludes row 905 although its key
    // matches. That is an ordinary empty answer with status 200, not an error.
    a = s.call(C, "AS_RowRequest", {"dspRelatorio", keyPacket(905), relParams(1, "outro")});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    EXPECT_EQ(rows(a.result().at(0).toObject()).size(), 0);
    // Here the filters let every report through, and it is the key 906 that finds nothing.
    a = s.call(C, "AS_RowRequest", {"dspRelatorio", keyPacket(906), relParams(QJsonValue(), "")});
    EXPECT_EQ(rows(a.result().at(0).toObject()).size(), 0);
}

TEST(Providers, DemoRowsOfTheCatalogInANewDemoDatabaseOnly)
{
    // The second demo row leaves out ITEVALOR, which must be stored as null and not as 0. The
    // NUCLEO entry is marked as an extension and only adds a column to a table that another
    // catalog defines.
    const QByteArray extra = R"({"module": "TdmArqDemoTeste",
      "tables": [{"name": "DEMOITEM", "primaryKey": ["ITECODIGO"], "columns": [
          {"name": "ITECODIGO", "type": "integer", "notNull": true},
          {"name": "ITENOME", "type": "string", "size": 40},
          {"name": "ITEVALOR", "type": "float"}],
        "demoRows": [{"ITECODIGO": 1, "ITENOME": "Luva nitrílica", "ITEVALOR": 2.5},
                     {"ITECODIGO": 2, "ITENOME": "Protetor auricular"}]},
        {"name": "NUCLEO", "extends": true, "columns": [{"name": "NUCDEMOTESTE", "type": "integer"}]}],
      "providers": [{"serverClass": "TsmCadastro", "name": "dspDemoItem", "table": "DEMOITEM", "shared": true, "orderBy": "t.ITECODIGO",
        "fields": [{"name": "ITECODIGO", "type": "integer", "key": true}, {"name": "ITENOME", "type": "string", "size": 40},
                   {"name": "ITEVALOR", "type": "float"}]}]})";
    TestServer s(TestServer::defaultConfig(), {extra});
    ASSERT_TRUE(s.logIn());
    // The provider sorts by ITECODIGO, so the rows can be checked by position.
    const QJsonArray r = rows(s.getRecords(QStringLiteral("TsmCadastro"), QStringLiteral("dspDemoItem"), {}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].toArray()[1].toString(), QStringLiteral("Luva nitrílica"));
    EXPECT_DOUBLE_EQ(r[0].toArray()[2].toDouble(), 2.5);
    EXPECT_TRUE(r[1].toArray()[2].isNull());

    // A database that already has its demo data gets nothing twice.
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    // Starting the server has already seeded this database, so another call must report that it
    // added nothing.
    EXPECT_FALSE(seedDemo(s.server().db()));
}

TEST(Providers, CompanySearchByNameIgnoresCaseOfLatinLettersOnly)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    const QString E = QStringLiteral("TsmAdmCadEmpresa");
    // The -1 in EMPCODIGO asks for an assigned key, so the companies cannot collide with those of
    // the demo.
    const auto company = [](int id, const QString& name) {
        return inserted(id,
            QJsonObject{{"EMPCODIGO", -1}, {"NUCCODIGO", 1}, {"EMPRAZAOSOCIAL", name}, {"EMPASORISINEXISTENTE", 0}});
    };
    const QJsonObject r = s.apply(E, "dspEmpresa",
        delta({company(1, "Busca ALFA Ltda"), company(2, "Busca Ótica Beta"), company(3, "Busca Gama 50% ME")}), 0);
    ASSERT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
    // A search text and the company names it must find, in the order of the packet.
    struct Case {
        QString search;
        QStringList expected;
    };
    // The expected lists are sorted by name, not by insertion: Gama was added last but comes
    // before Ótica. "ÓTICA" finds its company because Ó is the same character in both and only the
    // ASCII letters TICA need folding; "ótica" fails on the first letter alone.
    const Case cases[] = {
        {"busca", {"Busca ALFA Ltda", "Busca Gama 50% ME", "Busca Ótica Beta"}},
        {"alfa", {"Busca ALFA Ltda"}},
        {"a alfa l", {"Busca ALFA Ltda"}}, // anywhere in the name
        {"ÓTICA", {"Busca Ótica Beta"}},
        {"ótica", {}}, // letters outside ASCII keep their case, as SQLite's UPPER and LIKE do
        {"50%", {"Busca Gama 50% ME"}},
        {"' OR '1'='1", {}},
    };
    for (const Case& c : cases) {
        const QJsonArray params{param("NUCCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 1),
            param("EMPRAZAOSOCIAL", "string", c.search), param("USUCODIGO", "integer", 1)};
        QStringList found;
        for (const QString& n : names(s.getRecords(E, "dspEmpresa", params), 4))
            if (n.startsWith(QLatin1String("Busca")))
                found << n;
        EXPECT_EQ(found, c.expected) << c.search.toStdString();
    }
}

// The employee rows' CPF check (on every row an apply writes, and in
// ExisteFuncionario) finds the company's CPF through one index of both columns,
// not by walking every employee of the company, which made an apply of many rows
// of one company grow with the square of its employees.
TEST(Providers, EmployeeCpfCheckSeeksCompanyAndCpfTogether)
{
    TestServer s;
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    // EXPLAIN QUERY PLAN makes SQLite describe how it would search without running the count, so
    // the table needs no employees. The condition on FUNCODIGO is an inequality and cannot narrow
    // the index search; it is checked on the rows found.
    const auto plan = s.server().db().query(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM FUNCIONARIO WHERE "
                                                           "EMPCODIGO = ? AND FUNCPF = ? AND FUNCODIGO <> ?"),
        {1, QStringLiteral("12345678901"), 0});
    QStringList detail;
    // The readable description is the last column of each plan row.
    for (const auto& row : plan)
        detail << row.value(row.size() - 1).toString();
    // SQLite lists in parentheses the columns it seeks by. With an index on the company alone the
    // plan would read (EMPCODIGO=?) and the test would fail.
    EXPECT_TRUE(detail.join(' ').contains(QStringLiteral("(EMPCODIGO=? AND FUNCPF=?)")))
        << detail.join(' ').toStdString();
}
