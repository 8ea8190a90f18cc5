// Change log applied to the provider: deltas, assigned keys, refusals, nested details.
#include "platform/data/dataset.h"
#include "platform/testing/testing_provider.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Each row lists its values in the order of the fields. Tests count on the highest key being 3, so
// that the next keys given are 4 and 5, and on GRUNOME being read-only.
const char* kItems = R"({"metadata":{"fields":[
  {"name":"ITECODIGO","type":"integer","key":true},
  {"name":"ITENOME","type":"string","size":30},
  {"name":"GRUNOME","type":"string","size":30,"readonly":true}]},
  "rows":[[1,"Um","G"],[2,"Dois","G"],[3,"Tres","G"]]})";

// Gives each test a server of its own and a dataset already open on the first row, which is why
// tests can call Edit at once. The server is declared first so that it is destroyed last, after
// the dataset that points to it.
struct ApplyFixture : ::testing::Test {
    TestingAppServer server;
    TClientDataSet cds;
    void SetUp() override
    {
        server.AddProvider("dspItem", kItems);
        cds.SetRemoteServer(&server);
        cds.SetProviderName("dspItem");
        cds.Open();
    }
    QJsonObject lastDelta() const { return QJsonDocument::fromJson(server.Deltas.last()).object(); }
};

using DataSetApply = ApplyFixture;

// Makes one change of each kind and reads the pending delta without applying it. The delta rows
// are expected in the order modified, deleted, inserted.
TEST_F(DataSetApply, DeltaCarriesEachKindOfChange)
{
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("Um!");
    cds.Post();
    cds.Next();
    // Next has moved to the second row, so key 2 is the one deleted.
    cds.Delete();
    cds.Append();
    cds.FieldByName("ITECODIGO")->SetAsInteger(0);
    cds.FieldByName("ITENOME")->SetAsString("Novo");
    cds.Post();
    const QJsonObject delta = QJsonDocument::fromJson(cds.Delta()).object();
    const QJsonArray rows = delta["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    // A set drops duplicates, so three entries prove that the three delta rows have different ids.
    QSet<int> ids;
    for (const auto& r : rows)
        ids.insert(r.toObject()["id"].toInt());
    EXPECT_EQ(ids.size(), 3);
    const QJsonObject mod = rows[0].toObject();
    EXPECT_EQ(mod["status"].toString(), "modified");
    EXPECT_EQ(mod["original"].toObject()["ITENOME"].toString(), "Um");
    // The original values include the read-only field, while the values below name only the field
    // that changed.
    EXPECT_EQ(mod["original"].toObject()["GRUNOME"].toString(), "G");
    EXPECT_EQ(mod["values"].toObject().keys(), QStringList({"ITENOME"}));
    const QJsonObject del = rows[1].toObject();
    EXPECT_EQ(del["status"].toString(), "deleted");
    EXPECT_EQ(del["original"].toObject()["ITECODIGO"].toInt(), 2);
    const QJsonObject ins = rows[2].toObject();
    EXPECT_EQ(ins["status"].toString(), "inserted");
    EXPECT_EQ(ins["values"].toObject()["ITECODIGO"].toInt(), 0);
    EXPECT_FALSE(ins["values"].toObject().contains("GRUNOME")) << "read-only fields are never sent";
    // The metadata describes all three fields, the read-only one included.
    EXPECT_EQ(delta["metadata"].toObject()["fields"].toArray().size(), 3);
}

// Both 0 and -1 serve as keys still to be assigned. The rows are sent in the order they were
// added, so after the existing key 3 "Quatro" gets 4 and "Cinco" gets 5.
TEST_F(DataSetApply, AssignedKeysAreWrittenBackAndTheLogEmpties)
{
    cds.Append();
    cds.FieldByName("ITECODIGO")->SetAsInteger(0);
    cds.FieldByName("ITENOME")->SetAsString("Quatro");
    cds.Post();
    cds.Append();
    cds.FieldByName("ITECODIGO")->SetAsInteger(-1);
    cds.FieldByName("ITENOME")->SetAsString("Cinco");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    // The cursor is still on the last row added, and its new key is read without reopening the
    // dataset.
    EXPECT_EQ(cds.FieldByName("ITECODIGO")->AsInteger(), 5);
    cds.Prior();
    EXPECT_EQ(cds.FieldByName("ITECODIGO")->AsInteger(), 4);
    EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(server.Rows("dspItem").size(), 5);
    // With the log empty the second apply succeeds without calling the server, so the count of
    // recorded deltas stays at 1.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(server.Deltas.size(), 1) << "nothing to send, nothing sent";
}

// One of two modified rows is refused. The good one must be stored and leave the log, while the
// bad one stays in it with its new value, ready for the next apply.
TEST_F(DataSetApply, RefusedRowsStayPendingAndAreSentAgain)
{
    // A text returned here refuses the row and becomes the message of the reconcile error; an
    // empty string accepts it.
    server.Refuse = [](const QString&, const QString& status, const QJsonObject& row) {
        if (status == "modified" && row["values"].toObject()["ITENOME"].toString() == "Ruim")
            return QStringLiteral("KEY VIOLATION: nome duplicado");
        return QString();
    };
    QStringList messages;
    QList<UpdateKind> kinds;
    cds.OnReconcileError = [&](TClientDataSet*, EReconcileError& e, UpdateKind k, ReconcileAction& a) {
        messages << e.Message();
        kinds << k;
        // Skip is the action already set when the handler is called, and leaving it unchanged
        // keeps the row pending.
        EXPECT_EQ(a, ReconcileAction::Skip);
    };
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("Ruim");
    cds.Post();
    cds.Next();
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("Bom");
    cds.Post();
    // A limit of -1 tolerates any number of errors, so the refusal of "Ruim" does not stop "Bom"
    // from being stored. The result is the number of refused rows.
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(messages, QStringList({"KEY VIOLATION: nome duplicado"}));
    EXPECT_EQ(kinds, QList<UpdateKind>({UpdateKind::Modify}));
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_EQ(server.Value("dspItem", 1, "ITENOME").toString(), "Bom");
    cds.First();
    EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Modified);
    // a later apply sends the refused row again
    server.Refuse = nullptr;
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    const QJsonArray rows = QJsonDocument::fromJson(server.Deltas.last()).object()["rows"].toArray();
    // Only the refused row travels this time, since "Bom" left the log with the first apply.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["values"].toObject()["ITENOME"].toString(), "Ruim");
    EXPECT_EQ(cds.ChangeCount(), 0);
}

// With any number of errors tolerated, each refusal names its own row: the
// bookmark of the refused row among rows the server stored.
TEST_F(DataSetApply, RefusalCarriesTheBookmarkOfItsRow)
{
    // Refuses by the start of the name and repeats the name in the message, so that each error can
    // be matched with its row further down.
    server.Refuse = [](const QString&, const QString&, const QJsonObject& row) {
        return row["values"].toObject()["ITENOME"].toString().startsWith("Ruim")
            ? QStringLiteral("recusado: ") + row["values"].toObject()["ITENOME"].toString()
            : QString();
    };
    QMap<QString, TBookmark> marcas;
    // Refused and accepted rows alternate, so a bookmark that is off by one would land on a row of
    // the other kind. All five have key 0 before the apply, so the key could not tell them apart.
    for (const char* nome : {"Novo 1", "Ruim 2", "Novo 3", "Ruim 4", "Novo 5"}) {
        cds.Append();
        cds.FieldByName("ITECODIGO")->SetAsInteger(0);
        cds.FieldByName("ITENOME")->SetAsString(nome);
        cds.Post();
        marcas.insert(nome, cds.GetBookmark());
    }
    QList<QPair<QString, TBookmark>> recusas;
    cds.OnReconcileError = [&](TClientDataSet*, EReconcileError& e, UpdateKind, ReconcileAction&) {
        recusas.append({e.Message(), e.Bookmark});
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    ASSERT_EQ(recusas.size(), 2);
    // Going to the error's bookmark must land on the row named in the message, still marked as
    // inserted because nothing of it was stored.
    for (const auto& r : recusas) {
        ASSERT_TRUE(cds.BookmarkValid(r.second)) << r.first.toStdString();
        cds.GotoBookmark(r.second);
        EXPECT_EQ("recusado: " + cds.FieldByName("ITENOME")->AsString(), r.first);
        EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Inserted);
    }
    // The errors arrive in the order of the rows, with the same bookmarks that were taken after
    // Post.
    EXPECT_EQ(recusas[0].second, marcas.value("Ruim 2"));
    EXPECT_EQ(recusas[1].second, marcas.value("Ruim 4"));
    // The bookmark of an accepted row must outlive the apply too, although its key has been
    // replaced.
    cds.GotoBookmark(marcas.value("Novo 3"));
    EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Unmodified);
    EXPECT_GT(cds.FieldByName("ITECODIGO")->AsInteger(), 3) << "the stored row took the server's key";
    // Three rows from the start plus the three accepted ones.
    EXPECT_EQ(server.Rows("dspItem").size(), 6);
}

// With no errors tolerated, one refusal undoes the whole apply. The edit that the server had no
// objection to must therefore remain pending along with the refused delete.
TEST_F(DataSetApply, RolledBackApplyLeavesEveryRowPending)
{
    server.Refuse = [](const QString&, const QString& status, const QJsonObject&) {
        return status == "deleted" ? QStringLiteral("FK violation") : QString();
    };
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("Alterado");
    cds.Post();
    cds.Last();
    cds.Delete();
    int reconciles = 0;
    // The handler runs for the refused delete only, not for the modification that was rolled back
    // with it.
    cds.OnReconcileError = [&](TClientDataSet*, EReconcileError&, UpdateKind k, ReconcileAction&) {
        ++reconciles;
        EXPECT_EQ(k, UpdateKind::Delete);
    };
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(reconciles, 1);
    EXPECT_EQ(cds.ChangeCount(), 2) << "committed false: nothing was applied";
    // The first row on the server keeps its old name, which shows that the accepted change was
    // undone there as well.
    EXPECT_EQ(server.Value("dspItem", 0, "ITENOME").toString(), "Um");
}

// All handlers write to one list, so the test checks the order of the events and not just that
// they happened.
TEST_F(DataSetApply, ApplyAndRefreshEventsInOrder)
{
    QStringList log;
    cds.BeforeApplyUpdates = [&](TClientDataSet*) { log << "BeforeApplyUpdates"; };
    cds.AfterApplyUpdates = [&](TClientDataSet*) { log << "AfterApplyUpdates"; };
    cds.BeforeRefresh = [&](TClientDataSet*) { log << "BeforeRefresh"; };
    cds.AfterRefresh = [&](TClientDataSet*) { log << "AfterRefresh"; };
    cds.BeforePost = [&](TClientDataSet*) { log << "BeforePost"; };
    cds.OnReconcileError
        = [&](TClientDataSet*, EReconcileError& e, UpdateKind, ReconcileAction&) { log << e.Message(); };
    server.Refuse = [](const QString&, const QString&, const QJsonObject&) { return QStringLiteral("recusado"); };
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("X");
    // The row is still being edited, so BeforePost has to come ahead of BeforeApplyUpdates in the
    // log.
    EXPECT_EQ(cds.ApplyUpdates(0), 1); // posts the pending edit first
    EXPECT_EQ(log, QStringList({"BeforePost", "BeforeApplyUpdates", "recusado", "AfterApplyUpdates"}));
    // Refresh throws while changes are pending, so the refused one is dropped first. The log is
    // then cleared to hold the events of the refresh alone.
    cds.CancelUpdates();
    log.clear();
    cds.Refresh();
    EXPECT_EQ(log, QStringList({"BeforeRefresh", "AfterRefresh"}));
}

// The handler answers through its reference parameter. Cancel drops the change and restores the
// original values, yet the apply still reports the refusal as one error.
TEST_F(DataSetApply, ReconcileActionCancelRevertsTheRow)
{
    server.Refuse = [](const QString&, const QString&, const QJsonObject&) { return QStringLiteral("não"); };
    cds.OnReconcileError
        = [&](TClientDataSet*, EReconcileError&, UpdateKind, ReconcileAction& a) { a = ReconcileAction::Cancel; };
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("X");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.FieldByName("ITENOME")->AsString(), "Um");
}

// Another user's change is imitated by altering the server's row after the dataset was opened.
// Refresh as the answer drops the local edit and takes the values the server holds now.
TEST_F(DataSetApply, ReconcileActionRefreshTakesTheServersRow)
{
    server.Refuse = [](const QString&, const QString&, const QJsonObject&) {
        return QStringLiteral("alterado por outro usuário");
    };
    QJsonArray rows = server.Rows("dspItem");
    // QJsonArray has value semantics, so the changed row must be put back into rows, and rows back
    // into the server.
    QJsonArray r0 = rows[0].toArray();
    r0[1] = "Um (servidor)";
    rows[0] = r0;
    server.SetRows("dspItem", rows);
    cds.OnReconcileError
        = [&](TClientDataSet*, EReconcileError&, UpdateKind, ReconcileAction& a) { a = ReconcileAction::Refresh; };
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("Um (meu)");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.FieldByName("ITENOME")->AsString(), "Um (servidor)");
}

// Covers a full refresh, which must find the current row again by its key, then the reading of a
// single row, then the refusal to refresh over pending changes.
TEST_F(DataSetApply, RefreshKeepsPositionByKeyAndRefreshRecord)
{
    // Sorted by name the rows are Dois, Tres, Um, so key 3 is second. After the refresh they are
    // Antes, Dois, Tres, Zero and it is third, so keeping the old position would land on the wrong
    // row.
    cds.SetIndexFieldNames("ITENOME");
    cds.Locate("ITECODIGO", 3);
    QJsonArray rows = server.Rows("dspItem");
    QJsonArray r0 = rows[0].toArray();
    r0[1] = "Zero";
    rows[0] = r0;
    rows.append(QJsonArray{4, "Antes", "G"});
    server.SetRows("dspItem", rows);
    cds.Refresh();
    EXPECT_EQ(cds.RecordCount(), 4);
    EXPECT_EQ(cds.FieldByName("ITECODIGO")->AsInteger(), 3);
    QJsonArray r2 = rows[2].toArray();
    r2[1] = "Tres de novo";
    rows[2] = r2;
    server.SetRows("dspItem", rows);
    // Only the current row is asked for, which the server counts in RowRequestCount; the full
    // refresh above did not add to it.
    cds.RefreshRecord();
    EXPECT_EQ(cds.FieldByName("ITENOME")->AsString(), "Tres de novo");
    EXPECT_EQ(server.RowRequestCount, 1);
    cds.Edit();
    cds.FieldByName("ITENOME")->SetAsString("pendente");
    cds.Post();
    // A refresh would overwrite the posted but unsent edit, so it is expected to throw.
    EXPECT_THROW(cds.Refresh(), EDatabaseError);
}

// Three levels: module -> routines -> sub-routines.
const char* kModules = R"({"metadata":{"fields":[
  {"name":"MODCODIGO","type":"integer","key":true},
  {"name":"MODDESCRICAO","type":"string","size":60},
  {"name":"sdsRotina","type":"nested","fields":[
     {"name":"MODCODIGO","type":"integer","key":true},
     {"name":"ROTCODIGO","type":"integer","key":true},
     {"name":"ROTDESCRICAO","type":"string","size":60},
     {"name":"sdsSubRotina","type":"nested","fields":[
        {"name":"ROTCODIGO","type":"integer","key":true},
        {"name":"SRTCODIGO","type":"integer","key":true},
        {"name":"SRTDESCRICAO","type":"string","size":30}]}]}]},
  "rows":[[1,"Cadastro",[[1,10,"Clientes",[[10,100,"Incluir"],[10,101,"Alterar"]]],[1,11,"Fornecedores",[]]]],
          [2,"Clínico",[[2,20,"Fila",[[20,200,"Chamar"]]]]]]})";

// Three datasets chained through nested fields, of which only the master is opened from the
// server. The links are made from the top down, because sub needs a field of rotina, which has its
// fields once it is linked to modulo.
struct Nested : ::testing::Test {
    TestingAppServer server;
    TClientDataSet modulo, rotina, sub;
    void SetUp() override
    {
        server.AddProvider("dspModulo", kModules);
        modulo.SetRemoteServer(&server);
        modulo.SetProviderName("dspModulo");
        modulo.Open();
        rotina.SetDataSetField(modulo.FieldByName("sdsRotina"));
        sub.SetDataSetField(rotina.FieldByName("sdsSubRotina"));
    }
};

// Moves one level at a time and checks the levels below. Module 1 has routines 10 and 11; routine
// 10 has two sub-routines and routine 11 has none.
TEST_F(Nested, DetailsFollowTheMasterRow)
{
    ASSERT_TRUE(rotina.Active());
    ASSERT_TRUE(sub.Active());
    EXPECT_EQ(rotina.RecordCount(), 2);
    EXPECT_EQ(sub.RecordCount(), 2);
    rotina.Next();
    EXPECT_EQ(rotina.FieldByName("ROTDESCRICAO")->AsString(), "Fornecedores");
    EXPECT_EQ(sub.RecordCount(), 0);
    modulo.Next();
    // Only the master moved, yet both lower levels follow: module 2 has the single routine 20,
    // whose single sub-routine is "Chamar".
    EXPECT_EQ(rotina.RecordCount(), 1);
    EXPECT_EQ(sub.FieldByName("SRTDESCRICAO")->AsString(), "Chamar");
    EXPECT_EQ(modulo.FieldByName("sdsRotina")->NestedDataSet(), &rotina);
}

// Changes made at the second and third levels must reach the server as one delta, nested under a
// master row that has no change of its own.
TEST_F(Nested, ChangesAtSeveralLevelsTravelInOneDelta)
{
    // a change two levels down puts the master rows into edit
    sub.Edit();
    EXPECT_EQ(modulo.State(), DataSetState::Edit);
    EXPECT_EQ(rotina.State(), DataSetState::Edit);
    sub.FieldByName("SRTDESCRICAO")->SetAsString("Incluir!");
    sub.Post();
    sub.Append();
    // Both the parent's key and the row's own key are left at 0, to be filled in when the server
    // answers.
    sub.FieldByName("ROTCODIGO")->SetAsInteger(0);
    sub.FieldByName("SRTCODIGO")->SetAsInteger(0);
    sub.FieldByName("SRTDESCRICAO")->SetAsString("Excluir");
    sub.Post();
    rotina.Append(); // posts the routine being edited first
    rotina.FieldByName("MODCODIGO")->SetAsInteger(0);
    rotina.FieldByName("ROTCODIGO")->SetAsInteger(0);
    rotina.FieldByName("ROTDESCRICAO")->SetAsString("Profissionais");
    rotina.Post();
    EXPECT_EQ(rotina.RecordCount(), 3);
    modulo.Post();
    EXPECT_EQ(modulo.GetUpdateStatus(), UpdateStatus::Unmodified) << "only the details changed";
    // One sub-routine modified, one sub-routine inserted and one routine inserted. Routine 10 and
    // the module are not counted, as they only contain changed rows.
    EXPECT_EQ(modulo.ChangeCount(), 3);
    EXPECT_EQ(modulo.ApplyUpdates(0), 0);
    EXPECT_EQ(modulo.ChangeCount(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(server.Deltas.last()).object()["rows"].toArray();
    // Module 2 has no changes at any level and is left out of the delta.
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject m = rows[0].toObject();
    EXPECT_EQ(m["status"].toString(), "unmodified");
    const QJsonArray rots = m["details"].toObject()["sdsRotina"].toArray();
    // Routine 10 is sent as unmodified just to carry its sub-routines, followed by the new
    // routine. Routine 11 has nothing to report and is absent.
    ASSERT_EQ(rots.size(), 2);
    EXPECT_EQ(rots[0].toObject()["status"].toString(), "unmodified");
    const QJsonArray subs = rots[0].toObject()["details"].toObject()["sdsSubRotina"].toArray();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0].toObject()["status"].toString(), "modified");
    EXPECT_EQ(subs[1].toObject()["status"].toString(), "inserted");
    EXPECT_EQ(rots[1].toObject()["status"].toString(), "inserted");
    // the server assigned keys; they are written back into the detail rows
    EXPECT_EQ(rotina.FieldByName("ROTCODIGO")->AsInteger(), 12);
    // The new routine got 12, the number after 10 and 11 in its own module, although module 2
    // already has a 20. Its module key was entered as 0 and becomes that of its master row.
    EXPECT_EQ(rotina.FieldByName("MODCODIGO")->AsInteger(), 1);
    // The cursor was on the new routine; the sub-routine added above belongs to routine 10, the
    // first one.
    rotina.First();
    sub.Last();
    EXPECT_EQ(sub.FieldByName("SRTDESCRICAO")->AsString(), "Excluir");
    EXPECT_EQ(sub.FieldByName("ROTCODIGO")->AsInteger(), 10);
    // Numbered after 100 and 101 under the same routine, regardless of the 200 in the other
    // module.
    EXPECT_EQ(sub.FieldByName("SRTCODIGO")->AsInteger(), 102);
    // Field 2 of a module row is its list of routines, and field 3 of a routine is its list of
    // sub-routines. Each list now has the one row added to it.
    const QJsonArray stored = server.Rows("dspModulo")[0].toArray()[2].toArray();
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toArray()[3].toArray().size(), 3);
}

// Applying from the innermost dataset sends the changes of the whole chain. The delete of a
// sub-routine is refused while the edit of its routine is stored.
TEST_F(Nested, DetailApplyGoesThroughTheMasterAndRefusalsStayPending)
{
    // Of the three levels only sub-routines have SRTCODIGO, so the refusal hits their deletes and
    // nothing else.
    server.Refuse = [](const QString&, const QString& status, const QJsonObject& row) {
        return status == "deleted" && row["original"].toObject().contains("SRTCODIGO") ? QStringLiteral("em uso")
                                                                                       : QString();
    };
    QList<TBookmark> marcas;
    modulo.OnReconcileError
        = [&](TClientDataSet*, EReconcileError& e, UpdateKind, ReconcileAction&) { marcas << e.Bookmark; };
    sub.Delete();
    rotina.Edit();
    rotina.FieldByName("ROTDESCRICAO")->SetAsString("Clientes!");
    EXPECT_EQ(sub.ApplyUpdates(-1), 1); // applies the master
    EXPECT_EQ(marcas, QList<TBookmark>{TBookmark()}) << "a detail row has no bookmark in the master";
    // The routine and the module were both still in edit; the apply posted them before sending.
    EXPECT_EQ(modulo.State(), DataSetState::Browse);
    // The routine's new description was stored, which leaves the refused delete as the one pending
    // change.
    EXPECT_EQ(modulo.ChangeCount(), 1);
    // The refused row stays deleted for the user: one of the two sub-routines is shown while its
    // delete waits for the next apply.
    EXPECT_EQ(sub.RecordCount(), 1);
    server.Refuse = nullptr;
    EXPECT_EQ(modulo.ApplyUpdates(0), 0);
    EXPECT_EQ(modulo.ChangeCount(), 0);
    const QJsonArray stored = server.Rows("dspModulo")[0].toArray()[2].toArray();
    EXPECT_EQ(stored[0].toArray()[2].toString(), "Clientes!");
    EXPECT_EQ(stored[0].toArray()[3].toArray().size(), 1);
}

// The first change of a detail puts its master into edit, which moves the detail
// onto the master's edit copy of its rows: the change is still the row the
// cursor was on, not the first one.
TEST_F(Nested, FirstDetailChangeActsOnTheCurrentRowNotTheFirst)
{
    // Sub-routine 101 is the second of two. If the delete fell on the first row, 101 would be left
    // below instead of 100.
    ASSERT_TRUE(sub.Locate("SRTCODIGO", 101));
    sub.Delete();
    ASSERT_EQ(sub.RecordCount(), 1);
    EXPECT_EQ(sub.FieldByName("SRTCODIGO")->AsInteger(), 100);
    // Cancelling the master takes back the delete, so the second half starts from the original
    // rows and repeats the check with an edit on the second routine.
    modulo.Cancel();
    ASSERT_TRUE(rotina.Locate("ROTCODIGO", 11));
    rotina.Edit();
    rotina.FieldByName("ROTDESCRICAO")->SetAsString("Fornecedores!");
    rotina.Post();
    // The first routine must be untouched, since that is where an edit on the wrong row would have
    // gone.
    EXPECT_TRUE(rotina.Locate("ROTCODIGO", 10));
    EXPECT_EQ(rotina.FieldByName("ROTDESCRICAO")->AsString(), "Clientes");
    EXPECT_TRUE(rotina.Locate("ROTCODIGO", 11));
    EXPECT_EQ(rotina.FieldByName("ROTDESCRICAO")->AsString(), "Fornecedores!");
}

// Posting a detail only places it in the master's edit copy. Cancelling the master must therefore
// discard it, although the detail itself was posted.
TEST_F(Nested, MasterCancelDiscardsDetailChanges)
{
    rotina.Edit();
    rotina.FieldByName("ROTDESCRICAO")->SetAsString("mudou");
    rotina.Post();
    EXPECT_EQ(modulo.State(), DataSetState::Edit);
    modulo.Cancel();
    EXPECT_EQ(rotina.FieldByName("ROTDESCRICAO")->AsString(), "Clientes");
    EXPECT_EQ(modulo.ChangeCount(), 0);
}

// Fields declared in code must be matched with the packet by name, because their order differs
// from the provider's. Fields known to one side only have to survive the merge.
TEST(NestedLayout, DetailFieldsDefinedInCodeMergeWithThePacket)
{
    TestingAppServer server;
    server.AddProvider("dspModulo", kModules);
    TClientDataSet modulo, rotina;
    // the layout a data module declares: the detail's fields in another order, a
    // tick column and a calculated field the provider knows nothing about
    TFieldDef sel = fieldDef("SELECIONADO", FieldType::String, 1);
    // An internal calculated field is stored with the row, so a value typed into it stays. A
    // calculated one has no column of its own and is filled by OnCalcFields.
    sel.kind = FieldKind::InternalCalc;
    TFieldDef calc = fieldDef("DESCRICAO2", FieldType::String, 70);
    calc.kind = FieldKind::Calculated;
    modulo.FieldDefs().Add(fieldDef("MODCODIGO", FieldType::Integer));
    modulo.FieldDefs().Add(nestedDef("sdsRotina",
        {fieldDef("ROTDESCRICAO", FieldType::String, 60), sel, fieldDef("ROTCODIGO", FieldType::Integer), calc}));
    // The link is made before the master is opened, which is possible because the nested field
    // already exists through the declared definitions.
    rotina.SetDataSetField(modulo.FieldByName("sdsRotina"));
    rotina.OnCalcFields = [](TClientDataSet* d) {
        d->FieldByName("DESCRICAO2")->SetAsString("> " + d->FieldByName("ROTDESCRICAO")->AsString());
    };
    modulo.SetRemoteServer(&server);
    modulo.SetProviderName("dspModulo");
    modulo.Open();
    ASSERT_TRUE(rotina.Active());
    EXPECT_EQ(rotina.FieldByName("ROTDESCRICAO")->AsString(), "Clientes");
    EXPECT_EQ(rotina.FieldByName("ROTCODIGO")->AsInteger(), 10);
    EXPECT_EQ(rotina.FieldByName("MODCODIGO")->AsInteger(), 1); // in the packet, not declared
    EXPECT_EQ(rotina.FieldByName("DESCRICAO2")->AsString(), "> Clientes");
    // The packet has no value for the tick column, so it starts as null.
    EXPECT_TRUE(rotina.FieldByName("SELECIONADO")->IsNull());
    rotina.Edit();
    rotina.FieldByName("SELECIONADO")->SetAsString("S");
    rotina.FieldByName("ROTDESCRICAO")->SetAsString("Clientes!");
    rotina.Post();
    modulo.Post();
    EXPECT_EQ(modulo.ApplyUpdates(0), 0);
    const QJsonObject rot = QJsonDocument::fromJson(server.Deltas.last())
                                .object()["rows"]
                                .toArray()[0]
                                .toObject()["details"]
                                .toObject()["sdsRotina"]
                                .toArray()[0]
                                .toObject();
    // Two fields of the row were edited, but the tick column is internal and must not appear among
    // the values sent.
    EXPECT_EQ(rot["values"].toObject().keys(), QStringList({"ROTDESCRICAO"}));
    // The tick also has to survive the server's answer being written back into the row.
    EXPECT_EQ(rotina.FieldByName("SELECIONADO")->AsString(), "S");
}

// The first row of an empty master is created from its detail, and both are sent in a single delta
// row before either of them has a key.
TEST(NestedInsert, DetailRowsOfANewMasterTravelWithIt)
{
    TestingAppServer server;
    server.AddProvider("dspModulo", kModules);
    // Rejects each row, so the master opens empty although the server still holds modules 1 and 2.
    server.Where = [](const QString&, const TParams&, const QJsonArray&) { return false; };
    TClientDataSet modulo, rotina;
    modulo.SetRemoteServer(&server);
    modulo.SetProviderName("dspModulo");
    modulo.Open();
    rotina.SetDataSetField(modulo.FieldByName("sdsRotina"));
    EXPECT_TRUE(modulo.IsEmpty());
    rotina.Append(); // appends the master first
    EXPECT_EQ(modulo.State(), DataSetState::Insert);
    rotina.FieldByName("ROTDESCRICAO")->SetAsString("Nova");
    rotina.Post();
    // The master's own fields are filled in after its detail was posted, so the detail cannot have
    // copied the key when it was created.
    modulo.FieldByName("MODCODIGO")->SetAsInteger(0);
    modulo.FieldByName("MODDESCRICAO")->SetAsString("Novo");
    modulo.Post();
    EXPECT_EQ(modulo.ApplyUpdates(0), 0);
    // The server numbers after its modules 1 and 2, which the dataset never received.
    EXPECT_EQ(modulo.FieldByName("MODCODIGO")->AsInteger(), 3);
    EXPECT_EQ(rotina.FieldByName("MODCODIGO")->AsInteger(), 3) << "the detail took the master's key";
    const QJsonArray rows = QJsonDocument::fromJson(server.Deltas.last()).object()["rows"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["status"].toString(), "inserted");
    // The routine is sent inside its master's row, not as a second row of the delta.
    EXPECT_EQ(rows[0].toObject()["details"].toObject()["sdsRotina"].toArray().size(), 1);
}

} // namespace
