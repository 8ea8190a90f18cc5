// JSON data packets: reading, writing, round trips, files.
#include "platform/data/dataset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// One field of each type over three rows: ordinary values, with a "T" text too long for its size
// and an "X" text too short; nulls throughout; and extremes such as zero, empty texts, early dates
// and a single millisecond.
const char* kAllTypes = R"({"metadata":{"fields":[
  {"name":"I","type":"integer","key":true},{"name":"S","type":"smallint"},{"name":"F","type":"float"},
  {"name":"V","type":"bcd","precision":15,"scale":2},{"name":"B","type":"boolean"},
  {"name":"T","type":"string","size":4},{"name":"X","type":"fixedchar","size":3},{"name":"M","type":"memo"},
  {"name":"BL","type":"blob"},{"name":"D","type":"date"},{"name":"H","type":"time"},{"name":"DT","type":"datetime"},
  {"name":"N","type":"nested","fields":[{"name":"A","type":"integer"},{"name":"Z","type":"string","size":10}]}]},
  "rows":[
   [1, -2, 3.25, "1250.5", true, "abcdef", "x", "linha \"1\"\n\u00e9\u20ac \ud83d\ude00", "AAEC/w==",
    "2024-02-29", "13:45:10.250", "2024-02-29T23:59:58", [[1,"um"],[2,null]]],
   [null, null, null, null, null, null, null, null, null, null, null, null, null],
   [3, 0, -1e-3, 7, false, "", "", "", "", "1900-01-01", "00:00:00", "1899-12-30T00:00:00.001", []]
  ]})";

TEST(DataPacket, ReadsEveryTypeAndWritesItBack)
{
    TClientDataSet cds;
    cds.SetData(kAllTypes);
    ASSERT_EQ(cds.RecordCount(), 3);
    // Reads the current row, so the same name gives another value after cds.Next().
    auto F = [&](const char* n) { return cds.FieldByName(n); };
    EXPECT_EQ(F("I")->AsInteger(), 1);
    EXPECT_EQ(F("S")->AsInteger(), -2);
    EXPECT_DOUBLE_EQ(F("F")->AsFloat(), 3.25);
    // Numbers are written with a point in the packet but shown with a decimal comma, and without
    // the trailing zero the scale of 2 would allow.
    EXPECT_EQ(F("V")->AsString(), "1250,5");
    EXPECT_TRUE(F("B")->AsBoolean());
    // Cut to the declared size of 4; the fixed-width field below is instead padded with blanks to
    // 3.
    EXPECT_EQ(F("T")->AsString(), "abcd");
    EXPECT_EQ(F("X")->AsString(), "x  ");
    EXPECT_EQ(F("M")->AsString(), QString::fromUtf8("linha \"1\"\né€ 😀"));
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(F("BL")->AsBytes(), QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(F("D")->AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(F("H")->AsTime(), QTime(13, 45, 10, 250));
    EXPECT_EQ(F("DT")->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    TClientDataSet det;
    // det follows the nested field of the current row: two rows here, and none once cds moves to
    // the row where N is null, with no further call on det.
    det.SetDataSetField(F("N"));
    EXPECT_EQ(det.RecordCount(), 2);
    cds.Next();
    for (int i = 0; i < cds.FieldCount(); ++i)
        if (cds.Field(i)->DataType() != FieldType::DataSet) {
            EXPECT_TRUE(cds.Field(i)->IsNull()) << i;
        }
    EXPECT_TRUE(det.IsEmpty());

    // write, read again, write again: the same text
    const QByteArray once = cds.Data();
    TClientDataSet again;
    again.SetData(once);
    // Compared with the first output and not with the input, because reading already changes
    // values: "abcdef" was cut and "x" padded. From then on writing has to be stable.
    EXPECT_EQ(again.Data(), once);
    const QJsonObject o = QJsonDocument::fromJson(once).object();
    const QJsonArray row0 = o["rows"].toArray()[0].toArray();
    // Written with a point and exactly two decimals, the field's scale, unlike the shown text
    // "1250,5".
    EXPECT_EQ(row0[3].toString(), "1250.50");
    EXPECT_EQ(row0[6].toString(), "x  ");
    EXPECT_EQ(row0[10].toString(), "13:45:10.250");
    EXPECT_EQ(row0[11].toString(), "2024-02-29T23:59:58");
    EXPECT_EQ(row0[12].toArray().size(), 2);
    const QJsonArray row2 = o["rows"].toArray()[2].toArray();
    EXPECT_EQ(row2[3].toString(), "7.00");
    // The milliseconds are written when there are some; the date and time of the first row came
    // out without a fraction.
    EXPECT_EQ(row2[11].toString(), "1899-12-30T00:00:00.001");
    EXPECT_TRUE(o["metadata"].toObject()["fields"].toArray()[0].toObject()["key"].toBool());
}

TEST(DataPacket, MalformedPacketsRaise)
{
    // Damage of different kinds: text cut short, no metadata, a comma with no value after it, a
    // text in an integer field, a date not in year-month-day form, an unknown type and an unclosed
    // string.
    const char* bad[] = {
        "",
        "{",
        R"({"rows":[]})",
        R"({"metadata":{"fields":[{"name":"A","type":"integer"}]},"rows":[[1,]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"integer"}]},"rows":[["x"]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"date"}]},"rows":[["31/12/2024"]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"nada"}]},"rows":[]})",
        R"({"metadata":{"fields":[{"name":"A","type":"string"}]},"rows":[["sem fim]]})",
    };
    for (const char* b : bad) {
        // A new dataset for each packet, so that Active can be false only because the load left it
        // closed.
        TClientDataSet cds;
        EXPECT_THROW(cds.SetData(b), EDatabaseError) << b;
        EXPECT_FALSE(cds.Active());
    }
}

// The same metadata text read again gives the same fields; a text that differs in
// any attribute gives its own, and a broken one still raises after a good one.
TEST(DataPacket, MetadataReadAgainFollowsItsText)
{
    // Differs from the packet below in the size of T alone, 3 against 5, so fields wrongly reused
    // for a similar text would show as "abcdef" cut at the wrong length.
    const char* curto = R"({"metadata":{"fields":[{"name":"A","type":"integer"},{"name":"T","type":"string","size":3}]},
                           "rows":[[1,"abcdef"]]})";
    const char* longo = R"({"metadata":{"fields":[{"name":"A","type":"integer"},{"name":"T","type":"string","size":5}]},
                           "rows":[[1,"abcdef"]]})";
    // The second time round both texts have been read before, and switching between them must
    // still give each its own size.
    for (int vez = 0; vez < 2; ++vez) {
        TClientDataSet cds;
        cds.SetData(curto);
        EXPECT_EQ(cds.FieldByName("T")->AsString(), "abc") << vez;
        cds.SetData(longo);
        EXPECT_EQ(cds.FieldByName("T")->AsString(), "abcde") << vez;
    }
    TClientDataSet quebrado;
    // The metadata starts like the good ones but closes with a bracket where a brace belongs, so
    // having read a similar text does not excuse this one.
    EXPECT_THROW(
        quebrado.SetData(R"({"metadata":{"fields":[{"name":"A","type":"integer"}]],"rows":[]})"), EDatabaseError);
    EXPECT_THROW(
        quebrado.SetData(R"({"metadata":{"fields":[{"name":"","type":"integer"}]},"rows":[]})"), EDatabaseError);
}

// The keys of a packet in any order give the same dataset: rows read where they
// are (after the metadata, before it), parameters after the rows included; a
// damaged end after the rows still fails the whole packet.
TEST(DataPacket, KeysInAnyOrderGiveTheSameRowsAndParams)
{
    // Members without the outer braces, joined below in several orders. All three rows are needed:
    // the last has a null B and the first a text, and both ends are checked.
    const QByteArray meta
        = R"("metadata":{"fields":[{"name":"A","type":"integer"},{"name":"B","type":"string","size":5}]})";
    const QByteArray rows = R"("rows":[[1,"um"],[2,"dois"],[3,null]])";
    const QByteArray params = R"("params":[{"name":"P","type":"integer","value":7}])";
    // An unknown key that has to be skipped. The "]" inside a string is no closing bracket, so the
    // skipping must recognise strings as well as nesting.
    const QByteArray other = R"("extra":{"x":[1,{"y":"]"}]})";
    // The second order is the hard one: the rows come before the fields that say how to read them.
    // The last has blanks and line breaks between the parts.
    const QList<QByteArray> orders = {
        "{" + meta + "," + rows + "," + params + "}",
        "{" + rows + "," + meta + "," + params + "}",
        "{" + params + "," + meta + "," + rows + "}",
        "{" + meta + "," + rows + "," + other + "," + params + "}",
        "{ " + meta + " ,\n " + rows + " \n, " + params + " }",
    };
    for (const QByteArray& text : orders) {
        SCOPED_TRACE(text.constData());
        TClientDataSet cds;
        cds.SetData(text);
        ASSERT_EQ(cds.RecordCount(), 3);
        cds.Last();
        EXPECT_EQ(cds.FieldByName("A")->AsInteger(), 3);
        EXPECT_TRUE(cds.FieldByName("B")->IsNull());
        cds.First();
        EXPECT_EQ(cds.FieldByName("B")->AsString(), QStringLiteral("um"));
        ASSERT_EQ(cds.Params().Count(), 1);
        EXPECT_EQ(cds.Params().ParamByName(QStringLiteral("P")).AsInteger(), 7);
    }
    // The metadata and rows are whole in these four; the damage comes after: an array left open, a
    // comma before the closing brace, a missing comma, and no closing brace.
    const QList<QByteArray> bad = {
        "{" + meta + "," + rows + "," + R"("params":[)" + "}",
        "{" + meta + "," + rows + ",}",
        "{" + meta + "," + rows + " " + params + "}",
        "{" + meta + "," + rows,
    };
    for (const QByteArray& text : bad) {
        TClientDataSet cds;
        EXPECT_THROW(cds.SetData(text), EDatabaseError) << text.constData();
        // Rows already read must not remain: the packet counts as a whole, and the dataset stays
        // closed.
        EXPECT_FALSE(cds.Active());
    }
}

TEST(DataPacket, FieldsDefinedInCodeKeepTheirAttributesAndOrder)
{
    TClientDataSet cds;
    TFieldDef cod = fieldDef("COD", FieldType::Integer);
    cod.displayLabel = QString::fromUtf8("Código");
    cod.displayFormat = "#000";
    // NOME is added before COD, the reverse of the packet's order, so the field order checked
    // below shows which of the two wins.
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 20));
    cds.FieldDefs().Add(cod);
    TFieldDef calc = fieldDef("CALC", FieldType::String, 10);
    calc.kind = FieldKind::Calculated;
    cds.FieldDefs().Add(calc);
    cds.OnCalcFields
        = [](TClientDataSet* d) { d->FieldByName("CALC")->SetAsString(d->FieldByName("NOME")->AsString().left(2)); };
    cds.SetData(
        R"({"metadata":{"fields":[{"name":"COD","type":"integer","key":true},{"name":"NOME","type":"string","size":20},
                  {"name":"EXTRA","type":"integer"}]},"rows":[[5,"Maria",1]]})");
    // Fields defined in code come first in their own order, with the calculated one that the
    // packet lacks; EXTRA, known to the packet alone, goes at the end.
    EXPECT_EQ(cds.FieldNames(), QStringList({"NOME", "COD", "CALC", "EXTRA"}));
    EXPECT_EQ(cds.FieldByName("COD")->DisplayLabel(), QString::fromUtf8("Código"));
    EXPECT_EQ(cds.FieldByName("COD")->DisplayText(), "005");
    EXPECT_EQ(cds.FieldByName("CALC")->AsString(), "Ma");
    // The key flag comes from the packet, as the definition above does not set it: the two
    // definitions are merged and neither simply replaces the other.
    EXPECT_TRUE(cds.FieldByName("COD")->GetProviderFlags() & pfInKey);
}

TEST(DataPacket, SavesAndLoadsFiles)
{
    QTemporaryDir dir;
    TClientDataSet cds;
    cds.SetData(kAllTypes);
    const QString path = dir.filePath("dados.json");
    // The format is named because XML is the default. LoadFromFile below is not told which one to
    // expect and has to recognise it from the file.
    cds.SaveToFile(path, TClientDataSet::PacketFormat::Json);
    TClientDataSet other;
    other.LoadFromFile(path);
    EXPECT_EQ(other.RecordCount(), 3);
    EXPECT_EQ(other.Data(), cds.Data());
    EXPECT_THROW(other.LoadFromFile(dir.filePath("nao-existe.json")), EDatabaseError);
    // The binary format is refused when saving, by the same exception as a file that cannot be
    // read.
    EXPECT_THROW(cds.SaveToFile(dir.filePath("x.cds"), TClientDataSet::PacketFormat::Binary), EDatabaseError);
}

TEST(DataPacket, InternalCalcFieldsSurviveALocalCopy)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("COD", FieldType::Integer));
    TFieldDef sel = fieldDef("SELECIONADO", FieldType::String, 1);
    sel.kind = FieldKind::InternalCalc;
    cds.FieldDefs().Add(sel);
    cds.CreateDataSet();
    cds.AppendRecord({1, "S"});
    TClientDataSet copy;
    copy.SetData(cds.Data());
    // The packet carries the field's kind as well as its value; without it the copy would get an
    // ordinary data field.
    EXPECT_EQ(copy.FieldByName("SELECIONADO")->Kind(), FieldKind::InternalCalc);
    EXPECT_EQ(copy.FieldByName("SELECIONADO")->AsString(), "S");
}

TEST(DataPacket, XmlFilesKeepPendingChanges)
{
    QTemporaryDir dir;
    TClientDataSet cds;
    cds.SetData(
        R"({"metadata":{"fields":[{"name":"COD","type":"integer","key":true},{"name":"NOME","type":"string","size":20},
        {"name":"VALOR","type":"bcd","precision":12,"scale":2},
        {"name":"ITENS","type":"nested","fields":[{"name":"N","type":"integer"}]}]},
        "rows":[[1,"Ana","1.50",[[1],[2]]],[2,"Bia","2.00",[]],[3,"Cid",null,[]]]})");
    // One change of each kind: row 1 is modified, row 2 deleted and a new row appended, which
    // leaves three rows and three changes.
    cds.Edit();
    cds.FieldByName("NOME")->SetAsString("Ana Maria");
    cds.Post();
    cds.Next();
    cds.Delete();
    cds.Append();
    cds.FieldByName("COD")->SetAsInteger(0);
    cds.FieldByName("VALOR")->SetAsFloat(1234.5);
    cds.Post();
    // Taken before saving, as the reference for the delta rebuilt from the file.
    const QByteArray deltaBefore = cds.Delta();
    const QString path = dir.filePath("pendente.xml");
    cds.SaveToFile(path); // XML by default
    TClientDataSet back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.RecordCount(), 3);
    EXPECT_EQ(back.ChangeCount(), 3);
    // Equal text means the changes came back with their old values and in the same order, not just
    // in the same number. Standard strings print readably when the test fails.
    EXPECT_EQ(back.Delta().toStdString(), deltaBefore.toStdString());
    back.First();
    EXPECT_EQ(back.GetUpdateStatus(), UpdateStatus::Modified);
    // The original value has to be stored beside the new one, or the change could be neither
    // undone nor sent to a provider.
    EXPECT_EQ(back.FieldByName("NOME")->OldValue().toString(), "Ana");
    EXPECT_EQ(back.FieldByName("VALOR")->AsString(), "1,5");
    TClientDataSet itens;
    // The first row's nested rows must survive too, though the edit touched only NOME.
    itens.SetDataSetField(back.FieldByName("ITENS"));
    EXPECT_EQ(itens.RecordCount(), 2);
    back.Last();
    EXPECT_EQ(back.FieldByName("VALOR")->AsString(), "1234,5");
    back.CancelUpdates();
    // Also three, but other rows: the deleted one returns and the appended one goes.
    EXPECT_EQ(back.RecordCount(), 3);
    // Loaded into a dataset that is already open, to show that a failed load leaves it so.
    EXPECT_THROW(back.SetXMLData("<DATAPACKET><quebrado"), EDatabaseError);
    EXPECT_TRUE(back.Active()) << "a bad packet changes nothing";
}

} // namespace
