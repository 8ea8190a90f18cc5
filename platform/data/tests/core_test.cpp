// Fields, parameters, cursor, editing, events, bookmarks, data sources.
#include "platform/data/dataset.h"
#include "platform/data/formatting.h"
#include "platform/testing/testing_provider.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Three rows that the tests below count on by value. Bruno has no FLBLOQ and no NASC, Carla has no
// VALOR, and two rows share the group Admin. Codes and names rise together, so ordering by
// USUCODIGO or USUNOME keeps 1, 2, 3, while GRUNOME;USUNOME gives 1, 3, 2.
const char* kUsers = R"({"metadata":{"fields":[
  {"name":"USUCODIGO","type":"integer","key":true},
  {"name":"USUNOME","type":"string","size":10,"required":true},
  {"name":"GRUNOME","type":"string","size":20,"readonly":true},
  {"name":"FLBLOQ","type":"fixedchar","size":3},
  {"name":"VALOR","type":"bcd","precision":15,"scale":2},
  {"name":"NASC","type":"date"}]},
  "rows":[[1,"Ana","Admin","S","1250.50","1990-05-17"],
          [2,"Bruno","Recepção",null,"10.00",null],
          [3,"Carla","Admin","N",null,"2001-01-02"]]})";

// Wires the dataset to the provider but leaves it closed, so that a test can still set the
// server's Where or the dataset's handlers before Open. The server is declared first, hence
// destroyed last: the dataset holds a pointer to it.
struct Fixture : ::testing::Test {
    TestingAppServer server;
    TClientDataSet cds;
    void SetUp() override
    {
        server.AddProvider("dspUsuario", kUsers);
        // The object name is the prefix of the dataset's error messages, as
        // OpensFromPacketWithTypedFields checks.
        cds.setObjectName("cdsUsuario");
        cds.SetRemoteServer(&server);
        cds.SetProviderName("dspUsuario");
    }
};

using DataSetCore = Fixture;

// Reads the first row through every kind of field in the packet, then the nulls of the second.
TEST_F(DataSetCore, OpensFromPacketWithTypedFields)
{
    cds.Open();
    ASSERT_TRUE(cds.Active());
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.FieldCount(), 6);
    // The name is given in lower case while the metadata has it in capitals: field names match
    // without regard to case.
    EXPECT_EQ(cds.FieldByName("usucodigo")->AsInteger(), 1);
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Ana");
    EXPECT_EQ(cds.FieldByName("FLBLOQ")->AsString(), "S  "); // fixed text padded
    EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR")->AsFloat(), 1250.5);
    // AsString uses the decimal comma and drops the trailing zero: "1250.50" in the packet is read
    // back as "1250,5". Two fixed decimals need a display format.
    EXPECT_EQ(cds.FieldByName("VALOR")->AsString(), "1250,5");
    EXPECT_EQ(cds.FieldByName("NASC")->AsString(), "17/05/1990");
    EXPECT_EQ(cds.FieldByName("NASC")->AsDate(), QDate(1990, 5, 17));
    // The metadata flags become provider flags: "key" sets pfInKey, and "readonly" takes
    // pfInUpdate away from GRUNOME.
    EXPECT_TRUE(cds.FieldByName("USUCODIGO")->GetProviderFlags() & pfInKey);
    EXPECT_FALSE(cds.FieldByName("GRUNOME")->GetProviderFlags() & pfInUpdate);
    EXPECT_TRUE(cds.FieldByName("USUNOME")->Required());
    EXPECT_THROW(cds.FieldByName("NADA"), EDatabaseError);
    // Thrown a second time to read the message, which EXPECT_THROW does not give access to.
    try {
        cds.FieldByName("NADA");
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "cdsUsuario: Field 'NADA' not found");
    }
    cds.Next();
    // A null fixed text stays null; it is not padded into three blanks.
    EXPECT_TRUE(cds.FieldByName("FLBLOQ")->IsNull());
    EXPECT_EQ(cds.FieldByName("GRUNOME")->AsString(), QString::fromUtf8("Recepção"));
}

// Eof and Bof tell that a move ran into the end, not merely that the cursor stands on the last or
// first row.
TEST_F(DataSetCore, NavigationEofBofRecNo)
{
    cds.Open();
    EXPECT_TRUE(cds.Bof());
    EXPECT_FALSE(cds.Eof());
    EXPECT_EQ(cds.RecNo(), 1);
    QStringList names;
    // Eof turns true only when Next finds no further row, so Carla is still visited. The cursor
    // then stays on row 3 instead of going past it.
    while (!cds.Eof()) {
        names << cds.FieldByName("USUNOME")->AsString();
        cds.Next();
    }
    EXPECT_EQ(names, QStringList({"Ana", "Bruno", "Carla"}));
    EXPECT_EQ(cds.RecNo(), 3);
    cds.Prior();
    EXPECT_EQ(cds.RecNo(), 2);
    // MoveBy returns the rows really moved, with their sign. From row 2 of 3, a step of 5 moves 1
    // and sets Eof; from row 3, a step of -10 moves -2 and sets Bof.
    EXPECT_EQ(cds.MoveBy(5), 1);
    EXPECT_TRUE(cds.Eof());
    EXPECT_EQ(cds.MoveBy(-10), -2);
    EXPECT_TRUE(cds.Bof());
    cds.SetRecNo(3);
    EXPECT_EQ(cds.FieldByName("USUCODIGO")->AsInteger(), 3);
    // Last sets Eof at once, even though the cursor stands on a readable row.
    cds.Last();
    EXPECT_TRUE(cds.Eof());
    cds.First();
    EXPECT_EQ(cds.FieldByName("USUCODIGO")->AsInteger(), 1);
}

// One long run in which the rows and the change count build up from step to step; a step added in
// the middle shifts the numbers expected after it.
TEST_F(DataSetCore, EditPostCancelAndStates)
{
    cds.Open();
    EXPECT_EQ(cds.State(), DataSetState::Browse);
    EXPECT_THROW(cds.FieldByName("USUNOME")->SetAsString("X"), EDatabaseError); // not editing
    cds.Edit();
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    // The first ten characters are "Ana Maria" and the blank after it, and that blank is kept.
    cds.FieldByName("USUNOME")->SetAsString("Ana Maria da Silva"); // cut to 10
    EXPECT_TRUE(cds.Modified());
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Ana Maria ");
    // Cancel drops what was typed before it reaches the change log, so the count stays at 0.
    cds.Cancel();
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Ana");
    EXPECT_EQ(cds.ChangeCount(), 0);
    cds.Edit();
    cds.FieldByName("USUNOME")->SetAsString("Ana M");
    // OldValue gives the value from before the change, both while editing and after the post, for
    // as long as the change is pending.
    EXPECT_EQ(cds.FieldByName("USUNOME")->OldValue().toString(), "Ana");
    cds.Post();
    EXPECT_EQ(cds.State(), DataSetState::Browse);
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Ana M");
    EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(cds.FieldByName("USUNOME")->OldValue().toString(), "Ana");
    EXPECT_EQ(cds.ChangeCount(), 1);

    // The appended row takes a code but no name, to reach the check on required fields. That check
    // runs in Post, not when a value is set.
    cds.Append();
    EXPECT_EQ(cds.State(), DataSetState::Insert);
    cds.FieldByName("USUCODIGO")->SetAsInteger(0);
    try {
        cds.Post();
        FAIL() << "required field not checked";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("USUNOME")) << e.Message().toStdString();
    }
    // A refused post leaves the row in its insert, so the missing value can be filled in and the
    // same row posted again.
    EXPECT_EQ(cds.State(), DataSetState::Insert);
    cds.FieldByName("USUNOME")->SetAsString("Davi");
    // Fixed text is cut at its size as well as padded to it: "ABCDE" becomes "ABC".
    cds.FieldByName("FLBLOQ")->SetAsString("ABCDE");
    cds.Post();
    EXPECT_EQ(cds.RecordCount(), 4);
    EXPECT_EQ(cds.RecNo(), 4);
    EXPECT_EQ(cds.FieldByName("FLBLOQ")->AsString(), "ABC");
    EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Inserted);
    EXPECT_EQ(cds.ChangeCount(), 2);

    // First and Next stand on Bruno, so the insert takes position 2 and pushes him to 3. Bia is
    // posted without a code: being a key does not make a field required.
    cds.First();
    cds.Next();
    cds.Insert(); // before the current row
    cds.FieldByName("USUNOME")->SetAsString("Bia");
    cds.Post();
    EXPECT_EQ(cds.RecNo(), 2);
    cds.Next();
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Bruno");

    // Five rows less Bruno make 4. The log holds 4 entries too: Ana changed, Davi and Bia
    // inserted, Bruno deleted.
    cds.Delete();
    EXPECT_EQ(cds.RecordCount(), 4);
    EXPECT_EQ(cds.ChangeCount(), 4);
    // Undoes the whole log at once: the inserted rows go, the deleted one returns and Ana gets her
    // old name back.
    cds.CancelUpdates();
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.ChangeCount(), 0);
    cds.First();
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Ana");
}

// Edit with no row to edit starts an insert, so a caller need not test for an empty dataset first.
// Delete has no such way out and throws.
TEST_F(DataSetCore, EditOnEmptyDataSetAppends)
{
    // Turning down every row makes the provider answer with the fields and no rows. It must be set
    // before Open.
    server.Where = [](const QString&, const TParams&, const QJsonArray&) { return false; };
    cds.Open();
    EXPECT_TRUE(cds.IsEmpty());
    cds.Edit();
    EXPECT_EQ(cds.State(), DataSetState::Insert);
    // The row being inserted already counts, so IsEmpty is false until Cancel takes it away.
    EXPECT_FALSE(cds.IsEmpty());
    cds.Cancel();
    EXPECT_TRUE(cds.IsEmpty());
    EXPECT_THROW(cds.Delete(), EDatabaseError);
}

// Sets the undoing of one row against the acceptance of the whole log.
TEST_F(DataSetCore, RevertRecordAndMergeChangeLog)
{
    cds.Open();
    cds.Edit();
    cds.FieldByName("USUNOME")->SetAsString("Z");
    cds.Post();
    cds.Next();
    cds.Delete();
    EXPECT_EQ(cds.ChangeCount(), 2);
    cds.First();
    // Only the current row is reverted. Bruno's deletion stays pending, which is why the count
    // goes from 2 to 1 and not to 0.
    cds.RevertRecord();
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Ana");
    EXPECT_EQ(cds.ChangeCount(), 1);
    // Merging accepts what is pending instead of undoing it: the log is emptied, Bruno stays
    // deleted, and Ana and Carla remain.
    cds.MergeChangeLog();
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.RecordCount(), 2);
}

// The list keeps its order and its repeated names when it goes to the server, so the test reads
// the parameters by position.
TEST(DataSetParams, RepeatedNamesSetOnlyTheFirstAndPersist)
{
    TestingAppServer server;
    server.AddProvider("dspEmpresa", kUsers);
    TClientDataSet cds;
    cds.SetRemoteServer(&server);
    cds.SetProviderName("dspEmpresa");
    cds.Params().CreateParam(FieldType::Integer, "NUCCODIGO");
    cds.Params().CreateParam(FieldType::Integer, "TIPOPARAMETRO");
    cds.Params().CreateParam(FieldType::String, "EMPRAZAOSOCIAL");
    // A second parameter of the same name. ParamByName stops at the first, so this one keeps its
    // null and still goes out in fourth place.
    cds.Params().CreateParam(FieldType::Integer, "TIPOPARAMETRO");
    // An unknown type is sent as such; the value set below travels as the text "7".
    cds.Params().CreateParam(FieldType::Unknown, "USUCODIGO");
    cds.Params().ParamByName("nuccodigo").SetAsInteger(15);
    cds.Params().ParamByName("TIPOPARAMETRO").SetAsInteger(3);
    cds.Params().ParamByName("USUCODIGO").SetValue("7");
    EXPECT_THROW(cds.Params().ParamByName("NADA"), EDatabaseError);
    cds.Open();
    cds.Close();
    cds.Open(); // values persist between opens
    // One entry for each Open. The second must equal the first, since Close does not clear the
    // values.
    ASSERT_EQ(server.RequestParams.size(), 2);
    for (const QJsonArray& p : server.RequestParams) {
        ASSERT_EQ(p.size(), 5);
        EXPECT_EQ(p[0].toObject()["value"].toInt(), 15);
        EXPECT_EQ(p[1].toObject()["name"].toString(), "TIPOPARAMETRO");
        EXPECT_EQ(p[1].toObject()["value"].toInt(), 3);
        // A parameter that was not set is sent as null in its own place, not left out, so the
        // positions of the others hold.
        EXPECT_TRUE(p[2].toObject()["value"].isNull());
        EXPECT_TRUE(p[3].toObject()["value"].isNull());
        EXPECT_EQ(p[3].toObject()["type"].toString(), "integer");
        EXPECT_EQ(p[4].toObject()["type"].toString(), "unknown");
        EXPECT_EQ(p[4].toObject()["value"].toString(), "7");
    }
}

// A bookmark marks the row and not its position, so it outlives a change of order but not the
// deletion of its row.
TEST_F(DataSetCore, BookmarksSurviveReordering)
{
    cds.Open();
    cds.Next();
    const TBookmark b = cds.GetBookmark();
    EXPECT_TRUE(cds.BookmarkValid(b));
    cds.SetIndexFieldNames("USUNOME");
    cds.First();
    cds.GotoBookmark(b);
    EXPECT_EQ(cds.FieldByName("USUNOME")->AsString(), "Bruno");
    cds.First();
    const TBookmark a = cds.GetBookmark();
    // The comparison follows the order of the rows in the view: Ana comes before Bruno, so the
    // result is negative.
    EXPECT_LT(cds.CompareBookmarks(a, b), 0);
    EXPECT_EQ(cds.CompareBookmarks(b, b), 0);
    cds.GotoBookmark(b);
    cds.Delete();
    // Going to a bookmark whose row is gone throws, so one kept across a delete has to be checked
    // with BookmarkValid first.
    EXPECT_FALSE(cds.BookmarkValid(b));
    EXPECT_THROW(cds.GotoBookmark(b), EDatabaseError);
}

// Every search runs under four orders, and the order must not change its result. No case matches
// more than one row, so which row is found first plays no part.
TEST_F(DataSetCore, LocateOptions)
{
    cds.Open();
    struct Case {
        const char* fields;
        QVariant values;
        LocateOptions opt;
        // The USUCODIGO of the row to be found; 0 means no match, which works because the codes
        // start at 1.
        int expectCode;
    };
    // Several fields take a list of values in the same order as the names. A text "3" finds the
    // integer 3, and a null value finds the null, here Bruno's FLBLOQ.
    const Case cases[] = {
        {"USUNOME", "Bruno", loNone, 2}, {"USUNOME", "bruno", loNone, 0}, {"USUNOME", "bruno", loCaseInsensitive, 2},
        {"USUNOME", "Car", loNone, 0}, {"USUNOME", "Car", loPartialKey, 3},
        {"USUNOME", "car", loPartialKey | loCaseInsensitive, 3},
        {"GRUNOME;USUNOME", QVariantList{"Admin", "Carla"}, loNone, 3},
        {"GRUNOME;USUNOME", QVariantList{"Admin", "Bruno"}, loNone, 0}, {"USUCODIGO", 2, loNone, 2},
        {"USUCODIGO", "3", loNone, 3}, {"FLBLOQ", "N", loNone, 3}, // fixed text compares without its padding
        {"NASC", QDate(2001, 1, 2), loNone, 3}, {"VALOR", 10.0, loNone, 2}, {"FLBLOQ", QVariant(), loNone, 2}, // null
    };
    for (const auto& c : cases) {
        for (const char* index : {"", "USUNOME", "GRUNOME;USUNOME", "USUCODIGO"}) {
            cds.SetIndexFieldNames(index);
            // Starting each search from row 1 is what lets the failing cases show that the cursor
            // did not move.
            cds.First();
            const bool found = cds.Locate(c.fields, c.values, c.opt);
            EXPECT_EQ(found, c.expectCode != 0)
                << c.fields << " " << c.values.toString().toStdString() << " idx " << index;
            if (found) {
                EXPECT_EQ(cds.FieldByName("USUCODIGO")->AsInteger(), c.expectCode) << c.fields << " idx " << index;
            } else {
                EXPECT_EQ(cds.RecNo(), 1) << "a failed locate does not move";
            }
        }
    }
    cds.SetIndexFieldNames("");
    cds.First();
    // Lookup reads from another row without going there: the value comes from Carla while the
    // cursor stays on row 1.
    EXPECT_EQ(cds.Lookup("USUCODIGO", 3, "USUNOME").toString(), "Carla");
    EXPECT_EQ(cds.RecNo(), 1);
    // With several result fields the answer is a list in the order asked for; with one it is the
    // value itself.
    const QVariantList two = cds.Lookup("USUNOME", "Bruno", "USUCODIGO;GRUNOME").toList();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].toInt(), 2);
    // A key that is not found gives a null value, not an error.
    EXPECT_TRUE(cds.Lookup("USUCODIGO", 99, "USUNOME").isNull());
}

// Fixes the exact order of the dataset's events. The log is cleared between steps, so each
// comparison holds one operation.
TEST_F(DataSetCore, EventsInOrder)
{
    QStringList log;
    // Builds a handler that only adds its own name to the log.
    auto rec = [&](const char* n) { return [&log, n](TClientDataSet*) { log << n; }; };
    cds.BeforeOpen = rec("BeforeOpen");
    cds.AfterOpen = rec("AfterOpen");
    cds.BeforeClose = rec("BeforeClose");
    cds.AfterClose = rec("AfterClose");
    cds.BeforeInsert = rec("BeforeInsert");
    cds.AfterInsert = rec("AfterInsert");
    cds.OnNewRecord = rec("OnNewRecord");
    cds.BeforeEdit = rec("BeforeEdit");
    cds.AfterEdit = rec("AfterEdit");
    cds.BeforePost = rec("BeforePost");
    cds.AfterPost = rec("AfterPost");
    cds.BeforeCancel = rec("BeforeCancel");
    cds.AfterCancel = rec("AfterCancel");
    cds.BeforeDelete = rec("BeforeDelete");
    cds.AfterDelete = rec("AfterDelete");
    cds.BeforeScroll = rec("BeforeScroll");
    cds.AfterScroll = rec("AfterScroll");
    cds.Open();
    // Opening raises AfterScroll without BeforeScroll: there is no row to leave yet.
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    log.clear();
    cds.Next();
    EXPECT_EQ(log, QStringList({"BeforeScroll", "AfterScroll"}));
    log.clear();
    cds.Edit();
    cds.FieldByName("USUNOME")->SetAsString("B");
    cds.Post();
    // Setting a field raises none of these events; only Edit and Post do.
    EXPECT_EQ(log, QStringList({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    log.clear();
    cds.Append();
    // OnNewRecord runs before AfterInsert, so the defaults it sets are already there when
    // AfterInsert reads the row.
    EXPECT_EQ(log, QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    log.clear();
    cds.Cancel();
    // Cancelling an append goes back to an earlier row, yet raises no scroll events.
    EXPECT_EQ(log, QStringList({"BeforeCancel", "AfterCancel"}));
    log.clear();
    cds.Delete();
    EXPECT_EQ(log, QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    log.clear();
    // a handler raising the silent abort cancels the post
    cds.BeforePost = [](TClientDataSet*) { Abort(); };
    cds.Edit();
    cds.FieldByName("USUNOME")->SetAsString("C");
    // The silent abort still leaves Post as an exception, and the row stays in edit with its
    // changes. Code that must not run after a vetoed post is skipped that way.
    EXPECT_THROW(cds.Post(), EAbort);
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    // The edit is still open after the abort. It is cancelled and the log cleared, so that only
    // the events of Close are compared.
    cds.Cancel();
    log.clear();
    cds.Close();
    EXPECT_EQ(log, QStringList({"BeforeClose", "AfterClose"}));
}

// Covers the hooks a single field offers: validation before a value is taken, the change event
// after it, and the text shown.
TEST_F(DataSetCore, FieldEventsAndValidation)
{
    cds.Open();
    TField* f = cds.FieldByName("USUNOME");
    int changes = 0;
    f->OnChange = [&](TField*) { ++changes; };
    // The handler reads the proposed value through the field itself. When it throws, the field
    // goes back to "Bom" and OnChange is not raised, so the count stays at 1.
    f->OnValidate = [](TField* x) {
        if (x->AsString() == "Proibido")
            throw EDatabaseError("nome proibido");
    };
    cds.Edit();
    f->SetAsString("Bom");
    EXPECT_THROW(f->SetAsString("Proibido"), EDatabaseError);
    EXPECT_EQ(f->AsString(), "Bom");
    EXPECT_EQ(changes, 1);
    // Only the shown text goes through this handler. AsString inside it gives the plain value, so
    // "Bom" is displayed as "<Bom>".
    f->OnGetText = [](TField* x, QString& text, bool) { text = "<" + x->AsString() + ">"; };
    EXPECT_EQ(f->DisplayText(), "<Bom>");
    cds.Cancel();
    // A field made read-only at run time refuses the write even though the dataset is in edit.
    cds.FieldByName("USUCODIGO")->SetReadOnly(true);
    cds.Edit();
    EXPECT_THROW(cds.FieldByName("USUCODIGO")->SetAsInteger(9), EDatabaseError);
    cds.Cancel();
}

// Sets each type from a value of another type and reads it back, with the decimal comma, the dot
// for thousands and day before month.
TEST(DataSetFields, ConversionsUnderBrazilianSettings)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("I", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("S", FieldType::SmallInt));
    cds.FieldDefs().Add(fieldDef("F", FieldType::Float));
    cds.FieldDefs().Add(bcdDef("V", 15, 2));
    cds.FieldDefs().Add(fieldDef("B", FieldType::Boolean));
    cds.FieldDefs().Add(fieldDef("T", FieldType::String, 5));
    cds.FieldDefs().Add(fieldDef("D", FieldType::Date));
    cds.FieldDefs().Add(fieldDef("DT", FieldType::DateTime));
    cds.FieldDefs().Add(fieldDef("M", FieldType::Memo));
    cds.FieldDefs().Add(fieldDef("BL", FieldType::Blob));
    // Builds the dataset from its field definitions alone; no server or provider takes part.
    cds.CreateDataSet();
    cds.Append();
    auto F = [&](const char* n) { return cds.FieldByName(n); };
    F("I")->SetAsString("42");
    F("S")->SetAsFloat(7.0);
    // The dot groups thousands and the comma starts the decimals, so this is 1234.5. Read back, it
    // has no grouping: "1234,5".
    F("F")->SetAsString("1.234,5");
    // Rounded to the scale of 2 given to the field: 10,255 is kept as 10,26.
    F("V")->SetAsString("10,255");
    F("B")->SetAsString("S");
    F("T")->SetAsFloat(3.5);
    F("D")->SetAsString("17/05/1990");
    F("DT")->SetAsString("02/01/2024 13:45");
    F("M")->SetAsString("linha 1\nlinha 2");
    // The length is given because the first byte is zero and would otherwise end the literal at
    // once.
    F("BL")->SetAsBytes(QByteArray("\x00\x01\xff", 3));
    // 40000 is above 32767, the largest 16-bit value. The write throws and the field keeps the 7
    // set before, as checked after the post.
    EXPECT_THROW(F("S")->SetAsInteger(40000), EDatabaseError);
    EXPECT_THROW(F("I")->SetAsString("abc"), EDatabaseError);
    F("I")->SetAsString(""); // empty text nulls a number
    EXPECT_TRUE(F("I")->IsNull());
    F("I")->SetAsInteger(42);
    cds.Post();
    EXPECT_EQ(F("I")->AsString(), "42");
    EXPECT_EQ(F("S")->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(F("F")->AsFloat(), 1234.5);
    EXPECT_EQ(F("F")->AsString(), "1234,5");
    EXPECT_EQ(F("V")->AsString(), "10,26");
    EXPECT_TRUE(F("B")->AsBoolean());
    EXPECT_EQ(F("T")->AsString(), "3,5");
    EXPECT_EQ(F("D")->AsDateTime(), QDateTime(QDate(1990, 5, 17), QTime(0, 0)));
    // The text of a date and time carries the seconds even though none were typed.
    EXPECT_EQ(F("DT")->AsString(), "02/01/2024 13:45:00");
    EXPECT_EQ(F("DT")->AsTime(), QTime(13, 45));
    EXPECT_EQ(F("M")->AsString(), "linha 1\nlinha 2");
    EXPECT_EQ(F("BL")->AsBytes(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(F("I")->AsFloat(), 42.0);
    // Each 0 asks for a digit, filled with zero when the number is shorter: 42 is shown as "042".
    F("I")->SetDisplayFormat("#000");
    EXPECT_EQ(F("I")->DisplayText(), "042");
    F("V")->SetDisplayFormat("R$ ###,###,##0.00");
    EXPECT_EQ(F("V")->DisplayText(), "R$ 10,26");
    F("D")->SetDisplayFormat("dd/mm/yyyy");
    EXPECT_EQ(F("D")->DisplayText(), "17/05/1990");
    // The same letters mean two things here: mm after dd is the month, mm after hh is the minutes.
    F("DT")->SetDisplayFormat("dd/mm/yy hh:mm");
    EXPECT_EQ(F("DT")->DisplayText(), "02/01/24 13:45");
}

// Checks the formatting functions directly, without a dataset. In a pattern the comma asks for
// grouping and the dot for decimals; the output has them the other way round, as 1.234.567,89.
TEST(Formatting, FloatAndDateFormats)
{
    struct Case {
        const char* fmt;
        double v;
        const char* out;
    };
    // Digits beyond the pattern go before its first placeholder: 933334444 in "0000-0000" gives
    // "93333-4444". Sections split by semicolons serve positive, negative and zero, and the
    // negative one writes its own sign, so -2 gives "(2,00)". A value that rounds to zero loses
    // its minus.
    const Case cases[] = {
        {"#000", 7, "007"},
        {"#000", 1234, "1234"},
        {"R$ ###,###,##0.00", 1234567.891, "R$ 1.234.567,89"},
        {"R$ ###,###,##0.00", 0, "R$ 0,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.00", 0.005, "0,01"},
        {"0.##", 2.5, "2,5"},
        {"0.##", 2, "2"},
        {"0000-0000", 33334444, "3333-4444"},
        {"0000-0000", 933334444, "93333-4444"},
        {"0000-0000", 0, "0000-0000"},
        {"0.00;(0.00);zero", -2, "(2,00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"00", -0.001, "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.fmt, c.v), QString::fromUtf8(c.out)) << c.fmt << " " << c.v;
    // Day, month, hour, minute and second all have one digit, so that "dd" and "d" give different
    // results.
    const QDateTime dt(QDate(2024, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", dt), "05/03/2024 09:07:03");
    EXPECT_EQ(FormatDateTime("d/m/yy h:mm", dt), "5/3/24 9:07");
    // Text in single quotes is copied as it is, and mmmm writes the month's name in Portuguese.
    EXPECT_EQ(FormatDateTime("dd 'de' mmmm 'de' yyyy", dt), QString::fromUtf8("05 de março de 2024"));
    // With no separators at all, mm after yyyy is still the month, and nn gives the minutes.
    EXPECT_EQ(FormatDateTime("yyyymmddhhnn", dt), "202403050907");
    double v;
    EXPECT_TRUE(TryStrToFloat("1.234,56", v));
    EXPECT_DOUBLE_EQ(v, 1234.56);
    EXPECT_TRUE(TryStrToFloat("1.5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    // A lone dot can be read in two ways: "1.5" has a decimal, but with three digits after it
    // "1.500" is fifteen hundred.
    EXPECT_TRUE(TryStrToFloat("1.500", v));
    EXPECT_DOUBLE_EQ(v, 1500);
    EXPECT_FALSE(TryStrToFloat("abc", v));
    EXPECT_EQ(FloatToStr(0.1), "0,1");
}

// While controls are disabled the data source stays silent, whatever happens to the rows; enabling
// them sends one refresh in place of all that was held back.
TEST_F(DataSetCore, DisableControlsSuppressesNotificationsUntilEnabled)
{
    cds.Open();
    TDataSource ds(&cds);
    int dataChanges = 0, layouts = 0, states = 0;
    ds.OnDataChange = [&](TDataSource*, TField*) { ++dataChanges; };
    QObject::connect(&ds, &TDataSource::layoutChanged, [&] { ++layouts; });
    ds.OnStateChange = [&](TDataSource*) { ++states; };
    int scrolls = 0;
    cds.AfterScroll = [&](TClientDataSet*) { ++scrolls; };
    cds.Next();
    EXPECT_EQ(dataChanges, 1);
    dataChanges = 0;
    cds.DisableControls();
    // The calls are counted: two disables need two enables, so a routine that disables controls
    // can call another that does the same.
    cds.DisableControls();
    EXPECT_TRUE(cds.ControlsDisabled());
    // Edits every row with the controls off, which would otherwise notify the data source for each
    // move, state and value.
    for (cds.First(); !cds.Eof(); cds.Next()) {
        cds.Edit();
        cds.FieldByName("USUNOME")->SetAsString("X");
        cds.Post();
    }
    EXPECT_EQ(dataChanges, 0);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(states, 0);
    EXPECT_GT(scrolls, 0); // the dataset's own scroll events still run
    cds.EnableControls();
    // The first enable only lowers the count, so nothing is sent yet. The second brings it to zero
    // and sends one layout change and one data change.
    EXPECT_EQ(layouts, 0);
    cds.EnableControls();
    EXPECT_FALSE(cds.ControlsDisabled());
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(dataChanges, 1);
}

// What a bound control learns from the data source: which field changed, which state the dataset
// is in, and when to hand over its text.
TEST_F(DataSetCore, DataSourceFollowsStateAndFields)
{
    cds.Open();
    TDataSource ds(&cds);
    QList<TField*> changed;
    QList<DataSetState> states;
    QObject::connect(&ds, &TDataSource::dataChanged, [&](TField* f) { changed << f; });
    QObject::connect(&ds, &TDataSource::stateChanged, [&] { states << ds.State(); });
    cds.Edit();
    cds.FieldByName("USUNOME")->SetAsString("Y");
    cds.Post();
    // Only the first and the last notification are fixed, so more may come between them. A field
    // pointer names the field that was set; a null one stands for the whole row.
    ASSERT_GE(changed.size(), 2);
    EXPECT_EQ(changed[0], cds.FieldByName("USUNOME"));
    EXPECT_EQ(changed.last(), nullptr);
    EXPECT_EQ(states, QList<DataSetState>({DataSetState::Edit, DataSetState::Browse}));
    int flushed = 0;
    // Raised during Post, so that a control can write its pending text into the field before the
    // row is stored. It must come once for each post.
    ds.OnUpdateData = [&](TDataSource*) { ++flushed; };
    cds.Edit();
    cds.FieldByName("USUNOME")->SetAsString("Z");
    cds.Post();
    EXPECT_EQ(flushed, 1);
}

// Sets the two computed kinds side by side: TOTAL is only written by the calculation, while
// SELECIONADO can also be ticked by hand in an edit.
TEST(DataSetLocal, CreateDataSetCalculatedAndInternalCalcFields)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("QTD", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("VALOR", FieldType::Float));
    TFieldDef tot = fieldDef("TOTAL", FieldType::Float);
    tot.kind = FieldKind::Calculated;
    cds.FieldDefs().Add(tot);
    TFieldDef sel = fieldDef("SELECIONADO", FieldType::String, 1);
    sel.kind = FieldKind::InternalCalc;
    // Without provider flags the column is kept out of what goes to the server.
    sel.providerFlags = pfNone;
    cds.FieldDefs().Add(sel);
    int calcs = 0;
    cds.OnCalcFields = [&](TClientDataSet* d) {
        ++calcs;
        d->FieldByName("TOTAL")->SetAsFloat(d->FieldByName("QTD")->AsFloat() * d->FieldByName("VALOR")->AsFloat());
    };
    cds.CreateDataSet();
    // Values fill the fields in the order of their definitions. The two computed ones are left
    // out: TOTAL comes out as 2 * 1.5 = 3 here and 3 * 2 = 6 in the next row.
    cds.AppendRecord({2, 1.5});
    cds.AppendRecord({3, 2.0});
    cds.First();
    EXPECT_DOUBLE_EQ(cds.FieldByName("TOTAL")->AsFloat(), 3.0);
    // an event filter reading a calculated field sees each row's own value
    cds.OnFilterRecord = [](TClientDataSet* d, bool& accept) { accept = d->FieldByName("TOTAL")->AsFloat() > 4; };
    cds.SetFiltered(true);
    // Of the totals 3 and 6 only the second is above 4, so the row with QTD 3 is left. A total
    // carried over from another row would change the count.
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName("QTD")->AsInteger(), 3);
    cds.SetFiltered(false);
    cds.OnFilterRecord = nullptr;
    cds.First();
    cds.Next();
    EXPECT_DOUBLE_EQ(cds.FieldByName("TOTAL")->AsFloat(), 6.0);
    EXPECT_GT(calcs, 0);
    EXPECT_THROW(cds.FieldByName("TOTAL")->SetAsFloat(1), EDatabaseError); // not in calc state nor editing
    // Taken as a starting point because the appended rows may be pending already; what matters is
    // that the tick adds nothing.
    const int before = cds.ChangeCount();
    cds.Edit();
    cds.FieldByName("SELECIONADO")->SetAsString("S");
    cds.Post();
    EXPECT_EQ(cds.FieldByName("SELECIONADO")->AsString(), "S");
    EXPECT_EQ(cds.ChangeCount(), before) << "a tick is never a change to send";
    cds.EmptyDataSet();
    EXPECT_TRUE(cds.IsEmpty());
}

// A dataset whose only computed field is internalCalc: the calculation fills
// it in each row, and a tick column it does not write keeps what was ticked.
TEST(DataSetLocal, InternalCalcFieldsAloneAreFilledByTheCalculation)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 30));
    cds.FieldDefs().Add(fieldDef("MARCA", FieldType::Integer));
    TFieldDef desc = fieldDef("NOMEDESC", FieldType::String, 31);
    desc.kind = FieldKind::InternalCalc;
    desc.providerFlags = pfNone;
    cds.FieldDefs().Add(desc);
    TFieldDef sel = fieldDef("SELECIONADO", FieldType::String, 1);
    sel.kind = FieldKind::InternalCalc;
    sel.providerFlags = pfNone;
    cds.FieldDefs().Add(sel);
    // Writes NOMEDESC and leaves SELECIONADO alone, which is what lets a tick outlive a
    // recalculation.
    cds.OnCalcFields = [](TClientDataSet* d) {
        const QString nome = d->FieldByName("NOME")->AsString();
        d->FieldByName("NOMEDESC")->SetAsString(d->FieldByName("MARCA")->AsInteger() == 1 ? "1 " + nome : "2 " + nome);
    };
    cds.CreateDataSet();
    cds.AppendRecord({"Audiometria", 1});
    cds.AppendRecord({"Acuidade", 0});
    cds.AppendRecord({"Espirometria", 1});
    // an index on the filled field orders by what the calculation writes,
    // rows not read yet included
    cds.SetIndexFieldNames("NOMEDESC");
    // The filled texts are "1 Audiometria", "2 Acuidade" and "1 Espirometria", so this order puts
    // Acuidade last although it was appended second.
    cds.First();
    EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString(), "1 Audiometria");
    cds.Next();
    EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString(), "1 Espirometria");
    // An empty index brings back the order in which the rows were appended.
    cds.SetIndexFieldNames("");
    cds.First();
    EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString(), "1 Audiometria");
    cds.Next();
    EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString(), "2 Acuidade");
    cds.Edit();
    cds.FieldByName("SELECIONADO")->SetAsString("S");
    // The tick and the value the calculation depends on change in one edit. NOMEDESC goes from "2
    // Acuidade" to "1 Acuidade", and the tick must come through.
    cds.FieldByName("MARCA")->SetAsInteger(1);
    cds.Post();
    EXPECT_EQ(cds.FieldByName("SELECIONADO")->AsString(), "S");
    EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString(), "1 Acuidade") << "recalculated after the row changed";
    cds.SetIndexFieldNames("NOMEDESC");
    // With its new text the row moves from last to first: the index uses the recalculated value,
    // not the one it had before.
    cds.First();
    EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString(), "1 Acuidade");
}

// A filter or an order on the filled field fills every row first; one on
// stored fields only leaves the calculation to the rows read.
TEST(DataSetLocal, InternalCalcFilledForEveryRowOnlyWhenTheFilterOrOrderReadsIt)
{
    // Counts the calculations to pin down their cost: filling all 200 rows is accepted only where
    // the filter or the order needs it.
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("CODIGO", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 30));
    TFieldDef desc = fieldDef("NOMEDESC", FieldType::String, 31);
    desc.kind = FieldKind::InternalCalc;
    desc.providerFlags = pfNone;
    cds.FieldDefs().Add(desc);
    int calculos = 0;
    cds.OnCalcFields = [&calculos](TClientDataSet* d) {
        ++calculos;
        d->FieldByName("NOMEDESC")->SetAsString("*" + d->FieldByName("NOME")->AsString());
    };
    cds.CreateDataSet();
    // The number is padded to three digits, so the order of the texts equals that of the codes:
    // "Nome 007" comes before "Nome 042".
    for (int i = 0; i < 200; ++i)
        cds.AppendRecord({i, QStringLiteral("Nome %1").arg(i, 3, 10, QLatin1Char('0'))});
    struct Caso {
        const char* filtro;
        const char* ordem;
        bool todas; // every row calculated by the change itself
        int linhas;
        const char* primeiro;
    };
    // Each of the last three cases names the filled field, in the filter or in the order;
    // "nomedesc" in small letters must be recognised too. In the last one the filter reads stored
    // fields only, and the order alone makes every row be filled.
    const Caso casos[] = {
        {"CODIGO = 7", "", false, 1, "*Nome 007"},
        {"CODIGO >= 190", "NOME", false, 10, "*Nome 190"},
        {"", "CODIGO", false, 200, "*Nome 000"},
        {"NOMEDESC = '*Nome 042'", "", true, 1, "*Nome 042"},
        {"nomedesc >= '*Nome 195'", "", true, 5, "*Nome 195"},
        {"CODIGO < 3", "NOMEDESC", true, 3, "*Nome 000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        // The previous case's filter and order are removed before the counter is cleared, so that
        // undoing them is not charged to this case.
        cds.SetFiltered(false);
        cds.SetIndexFieldNames("");
        calculos = 0;
        cds.SetFilter(QString::fromUtf8(c.filtro));
        cds.SetFiltered(!QString::fromUtf8(c.filtro).isEmpty());
        cds.SetIndexFieldNames(QString::fromUtf8(c.ordem));
        // Checked before the rows are counted and read, since reading may calculate as well. The
        // bounds are loose on purpose of the check: a row may be calculated more than once.
        if (c.todas)
            EXPECT_GE(calculos, 200);
        else
            EXPECT_LE(calculos, 2) << "only the current row";
        EXPECT_EQ(cds.RecordCount(), c.linhas);
        cds.First();
        // Where the rows were not filled beforehand, the first one must still be calculated when
        // it is read.
        EXPECT_EQ(cds.FieldByName("NOMEDESC")->AsString().toStdString(), c.primeiro);
    }
}

// A maintained aggregate over a filled field adds up what the calculation
// wrote in every row of the view, whatever the filter and the order read.
TEST(DataSetLocal, AggregateOverAnInternalCalcFieldUnderAFilterOnStoredFields)
{
    // The filter and the order below read CODIGO alone, so neither has VALOR filled in for every
    // row; the sum has to see to that by itself.
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("CODIGO", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("QTD", FieldType::Integer));
    TFieldDef valor = fieldDef("VALOR", FieldType::Float);
    valor.kind = FieldKind::InternalCalc;
    valor.providerFlags = pfNone;
    cds.FieldDefs().Add(valor);
    TFieldDef total;
    total.name = "TOTAL";
    total.kind = FieldKind::Aggregate;
    // The sum covers the rows in the view, so it follows the filter.
    total.expression = "SUM(VALOR)";
    cds.FieldDefs().Add(total);
    cds.OnCalcFields
        = [](TClientDataSet* d) { d->FieldByName("VALOR")->SetAsFloat(d->FieldByName("QTD")->AsInteger() * 2.5); };
    cds.CreateDataSet();
    // Maintained aggregates are switched on for the dataset as a whole, here before the rows are
    // added.
    cds.SetAggregatesActive(true);
    for (int i = 1; i <= 6; ++i)
        cds.AppendRecord({i, i});
    cds.SetFilter("CODIGO >= 4");
    cds.SetFiltered(true);
    cds.SetIndexFieldNames("CODIGO");
    EXPECT_EQ(cds.RecordCount(), 3);
    // Rows 4, 5 and 6 give 37.5. All six rows would give 52.5, so a sum that ignored the filter
    // would show.
    EXPECT_DOUBLE_EQ(cds.FieldByName("TOTAL")->AsFloat(), (4 + 5 + 6) * 2.5);
}

// The lookup field takes its value from a second dataset, matched by key. That dataset is declared
// first because the definition keeps a pointer to it, and so it is destroyed last.
TEST(DataSetLocal, LookupField)
{
    TClientDataSet grupos;
    grupos.FieldDefs().Add(fieldDef("GRUCODIGO", FieldType::Integer));
    grupos.FieldDefs().Add(fieldDef("GRUNOME", FieldType::String, 30));
    grupos.CreateDataSet();
    grupos.AppendRecord({1, "Admin"});
    grupos.AppendRecord({2, "Recepção"});
    TClientDataSet usuarios;
    usuarios.FieldDefs().Add(fieldDef("USUCODIGO", FieldType::Integer));
    usuarios.FieldDefs().Add(fieldDef("GRUCODIGO", FieldType::Integer));
    TFieldDef lk = fieldDef("GRUPO", FieldType::String, 30);
    lk.kind = FieldKind::Lookup;
    // keyFields names the column in this dataset and lookupKeyFields the one in the other; they
    // have the same name here but need not.
    lk.keyFields = "GRUCODIGO";
    lk.lookupDataSet = &grupos;
    lk.lookupKeyFields = "GRUCODIGO";
    lk.lookupResultField = "GRUNOME";
    usuarios.FieldDefs().Add(lk);
    usuarios.CreateDataSet();
    usuarios.AppendRecord({10, 2});
    // No group has the code 9: the lookup field is then null and the row is read without an error.
    usuarios.AppendRecord({11, 9});
    usuarios.First();
    EXPECT_EQ(usuarios.FieldByName("GRUPO")->AsString(), QString::fromUtf8("Recepção"));
    usuarios.Next();
    EXPECT_TRUE(usuarios.FieldByName("GRUPO")->IsNull());
    // The last AppendRecord left the groups on row 2, and reading through the lookup must leave
    // them there.
    EXPECT_EQ(grupos.RecNo(), 2) << "lookups do not move the lookup dataset";
}

} // namespace

// A text kept without its mask's literals is shown through the mask (the grids
// show a CPF, a CNPJ, a CEP as typed); one kept with them, or holding
// something else than its digits, is shown as stored.
TEST(Field, DisplayTextOfATextWithAnEditMask)
{
    struct Caso {
        const char* mascara;
        const char* valor;
        const char* mostrado;
    };
    // The part after the first semicolon tells whether the literals are stored: 0 for no, 1 for
    // yes. "01310-10" has a dash where only digits are expected, so it is shown untouched, and an
    // empty text shows nothing instead of bare punctuation.
    const Caso casos[] = {
        {"999.999.999-99;0; ", "52998224725", "529.982.247-25"},
        {"99.999.999/9999-99;0;_", "11222333000181", "11.222.333/0001-81"},
        {"99999-999;0; ", "01310100", "01310-100"},
        {"##############;0; ", "52998224725", "52998224725"},
        {"99999-999;0; ", "01310-10", "01310-10"},
        {"99:99;1;_", "08:30", "08:30"},
        {"999.999.999-99;0; ", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mascara);
        // The mask is part of the field's definition and must be set before CreateDataSet, so each
        // case builds its own dataset.
        TClientDataSet cds;
        TFieldDef d = fieldDef(QStringLiteral("T"), FieldType::String, 20);
        d.editMask = QString::fromLatin1(c.mascara);
        cds.FieldDefs().Add(d);
        cds.CreateDataSet();
        cds.Append();
        cds.FieldByName(QStringLiteral("T"))->SetAsString(QString::fromLatin1(c.valor));
        EXPECT_EQ(cds.FieldByName(QStringLiteral("T"))->DisplayText(), QString::fromLatin1(c.mostrado));
        // The mask touches only what is shown; the stored text must come back exactly as it was
        // set.
        EXPECT_EQ(cds.FieldByName(QStringLiteral("T"))->AsString(), QString::fromLatin1(c.valor));
    }
}

// A CPF or CNPJ kept as its digits with a display format (the catalog gives
// every ...CPF and ...CNPJ field one) is shown through it; a CNPJ field holding
// a CPF shows it as a CPF; another length or other characters as stored.
TEST(Field, DisplayTextOfADocumentNumberWithADisplayFormat)
{
    const struct {
        // A reference to the shared constant, so the test follows the format the program itself
        // uses.
        const QString& formato;
        const char* valor;
        const char* mostrado;
    } casos[] = {
        {kMascaraCPF, "52998224725", "529.982.247-25"},
        {kMascaraCNPJ, "11444777000161", "11.444.777/0001-61"},
        {kMascaraCNPJ, "52998224725", "529.982.247-25"},
        {kMascaraCNPJ, "1144477700016", "1144477700016"},
        {kMascaraCNPJ, "11.444.777/0001-61", "11.444.777/0001-61"},
        {kMascaraCPF, "", ""},
    };
    // The length decides: 11 digits are shown as a CPF even under the CNPJ format, 14 as a CNPJ.
    // The 13 digits of "1144477700016" fit neither and stay as they are, as does a text that
    // already has its punctuation.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        TClientDataSet cds;
        TFieldDef d = fieldDef(QStringLiteral("EMPCNPJ"), FieldType::String, 20);
        d.displayFormat = c.formato;
        cds.FieldDefs().Add(d);
        cds.CreateDataSet();
        cds.Append();
        cds.FieldByName(QStringLiteral("EMPCNPJ"))->SetAsString(QString::fromLatin1(c.valor));
        EXPECT_EQ(cds.FieldByName(QStringLiteral("EMPCNPJ"))->DisplayText(), QString::fromLatin1(c.mostrado));
        // Read while the row is still in its insert: the format changes the display and leaves the
        // value alone.
        EXPECT_EQ(cds.FieldByName(QStringLiteral("EMPCNPJ"))->AsString(), QString::fromLatin1(c.valor));
    }
}
