// Ordering, filters, aggregates, clones and client-side master/detail.
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// A small local dataset: code, name, group, value, date.
void fill(TClientDataSet& cds)
{
    // The definitions come before CreateDataSet, which builds the dataset from them; the values of
    // a row then follow their order.
    cds.FieldDefs().Add(fieldDef("COD", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 30));
    cds.FieldDefs().Add(fieldDef("GRUPO", FieldType::String, 10));
    cds.FieldDefs().Add(fieldDef("VALOR", FieldType::Float));
    cds.FieldDefs().Add(fieldDef("DATA", FieldType::Date));
    cds.CreateDataSet();
    // Row 3 has no VALOR, row 4 no DATA and row 6 no NOME; rows 1 and 5 share a date and differ in
    // name by case. The orders and filters expected below rest on these gaps and ties.
    cds.AppendRecord({1, "bruno", "B", 10.0, QDate(2024, 1, 5)});
    cds.AppendRecord({2, QString::fromUtf8("Álvaro"), "A", 5.5, QDate(2024, 2, 1)});
    cds.AppendRecord({3, "Carla", "B", QVariant(), QDate(2023, 12, 31)});
    cds.AppendRecord({4, "Alvaro", "A", 7.0, QVariant()});
    cds.AppendRecord({5, "Bruno", "C", 1.0, QDate(2024, 1, 5)});
    cds.AppendRecord({6, QVariant(), "C", 2.0, QDate(2024, 3, 1)});
}

// Walks the view from First to Eof, so the result reflects the order, filter and master in force.
// The cursor ends past the last row: a caller that edits next must position it again.
QList<int> codes(TClientDataSet& cds)
{
    QList<int> out;
    for (cds.First(); !cds.Eof(); cds.Next())
        out << cds.FieldByName("COD")->AsInteger();
    return out;
}

TEST(DataSetIndex, OrdersByOneOrSeveralFieldsStably)
{
    TClientDataSet cds;
    fill(cds);
    struct Case {
        const char* fields;
        QList<int> expect;
    };
    // GRUPO;VALOR gives 2 (5.5) and 4 (7.0) in A, then 3 (null) before 1 (10.0) in B, then 5 and
    // 6. DATA;COD starts with 4, whose date is null, and splits the tie of 5 January by code: 1,
    // 5.
    const Case cases[] = {
        // nulls first; accents and case compare after the letters; lower before upper
        {"NOME", {6, 4, 2, 1, 5, 3}},
        {"GRUPO", {2, 4, 1, 3, 5, 6}}, // ties keep the natural order
        {"GRUPO;VALOR", {2, 4, 3, 1, 5, 6}},
        {"DATA;COD", {4, 3, 1, 5, 2, 6}},
        {"VALOR", {3, 5, 6, 2, 4, 1}},
        {"", {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        cds.SetIndexFieldNames(c.fields);
        EXPECT_EQ(codes(cds), c.expect) << c.fields;
    }
    // An unknown field is refused at once when the dataset is open.
    EXPECT_THROW(cds.SetIndexFieldNames("NADA"), EDatabaseError);
}

TEST(DataSetIndex, DescendingIndexNamedInvAndKeepingOrderOnPost)
{
    TClientDataSet cds;
    fill(cds);
    cds.SetIndexFieldNames("GRUPO");
    // the grid's second click: a descending index named after the field
    cds.AddIndex("GRUPO_INV", "GRUPO", ixDescending);
    // Selecting an index by name clears the field list; the two ways of ordering replace each
    // other.
    cds.SetIndexName("GRUPO_INV");
    EXPECT_TRUE(cds.IndexFieldNames().isEmpty());
    // Descending is not the ascending list read backwards: the groups are reversed, but 5 and 6, 1
    // and 3, 2 and 4 keep their natural order inside each group.
    EXPECT_EQ(codes(cds), QList<int>({5, 6, 1, 3, 2, 4}));
    ASSERT_EQ(cds.IndexDefs().size(), 1);
    EXPECT_EQ(cds.IndexDefs()[0].name, "GRUPO_INV");
    // The last argument names the fields that descend within an ascending index: groups go A, B, C
    // while the codes inside them fall, 4 before 2.
    cds.AddIndex("MIX", "GRUPO;COD", ixNone, "COD");
    cds.SetIndexName("MIX");
    EXPECT_EQ(codes(cds), QList<int>({4, 2, 3, 1, 6, 5}));
    // a posted row goes to its place in the order
    cds.SetIndexFieldNames("COD");
    // Code 0 sorts before 1, so the new row becomes record 1, and the cursor goes with it.
    cds.Append();
    cds.FieldByName("COD")->SetAsInteger(0);
    cds.Post();
    EXPECT_EQ(cds.RecNo(), 1);
    // The last row here is code 6; as -5 it moves ahead of 0, from the end of the order to its
    // start.
    cds.Last();
    cds.Edit();
    cds.FieldByName("COD")->SetAsInteger(-5);
    cds.Post();
    EXPECT_EQ(cds.RecNo(), 1);
    EXPECT_EQ(cds.FieldByName("COD")->AsInteger(), -5);
    EXPECT_THROW(cds.SetIndexName("NENHUM"), EDatabaseError);
    cds.DeleteIndex("MIX");
    EXPECT_EQ(cds.IndexDefs().size(), 1);
}

TEST(DataSetIndex, LocateOnIndexedFieldFindsFirstOfEqualKeys)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("K", FieldType::String, 10));
    cds.FieldDefs().Add(fieldDef("N", FieldType::Integer));
    cds.CreateDataSet();
    cds.DisableControls();
    // Four rows get each of the 500 keys: K0123 belongs to N = 123, 623, 1123 and 1623.
    for (int i = 0; i < 2000; ++i)
        cds.AppendRecord({QStringLiteral("K%1").arg(i % 500, 4, 10, QLatin1Char('0')), i});
    cds.EnableControls();
    cds.SetIndexFieldNames("K");
    ASSERT_TRUE(cds.Locate("K", "K0123"));
    EXPECT_EQ(cds.FieldByName("N")->AsInteger(), 123); // the first of the four equal keys, stable
    ASSERT_TRUE(cds.Locate("K", "k0499", loCaseInsensitive));
    EXPECT_EQ(cds.FieldByName("N")->AsInteger(), 499);
    // A partial key matches by its start, and the first match in index order is K0200.
    ASSERT_TRUE(cds.Locate("K", "K02", loPartialKey));
    EXPECT_EQ(cds.FieldByName("K")->AsString(), "K0200");
    EXPECT_FALSE(cds.Locate("K", "K9"));
    // Seven keys of four rows come before K0007, and 1507 is the fourth row of that key after 7,
    // 507 and 1007: record 28 + 4, counted from 1.
    ASSERT_TRUE(cds.Locate("K;N", QVariantList{"K0007", 1507}));
    EXPECT_EQ(cds.RecNo(), 7 * 4 + 4);
}

TEST(DataSetIndex, OrderSetBeforeOpeningAppliesOnOpen)
{
    TClientDataSet cds;
    // There are no fields yet to check the name against, so the order is kept until CreateDataSet.
    cds.SetIndexFieldNames("NOME");
    fill(cds);
    EXPECT_EQ(codes(cds), QList<int>({6, 4, 2, 1, 5, 3}));
    TClientDataSet other;
    other.AddIndex("NOME_INV", "NOME", ixDescending);
    other.SetIndexName("NOME_INV");
    fill(other);
    EXPECT_EQ(codes(other), QList<int>({3, 5, 1, 2, 4, 6}));
}

TEST(DataSetClone, ClonesShareRowsAndCopiesDoNot)
{
    TClientDataSet cds;
    fill(cds);
    TClientDataSet clone;
    clone.CloneCursor(&cds, true);
    EXPECT_EQ(clone.RecordCount(), 6);
    clone.SetIndexFieldNames("NOME");
    clone.First();
    EXPECT_EQ(clone.FieldByName("COD")->AsInteger(), 6);
    cds.First();
    EXPECT_EQ(cds.FieldByName("COD")->AsInteger(), 1) << "each cursor has its own order and position";
    // In the clone's name order the last row is Carla, code 3. The edit is then looked up through
    // cds, which must see it.
    clone.Last();
    clone.Edit();
    clone.FieldByName("NOME")->SetAsString("Carlota");
    clone.Post();
    ASSERT_TRUE(cds.Locate("COD", 3));
    EXPECT_EQ(cds.FieldByName("NOME")->AsString(), "Carlota");
    cds.Append();
    cds.FieldByName("COD")->SetAsInteger(7);
    cds.Post();
    EXPECT_EQ(clone.RecordCount(), 7);

    TClientDataSet copy;
    // The copy takes the seven rows but starts with no pending changes, although cds was edited
    // and appended to.
    copy.CopyFrom(&cds);
    EXPECT_EQ(copy.RecordCount(), 7);
    EXPECT_EQ(copy.ChangeCount(), 0);
    copy.First();
    copy.Edit();
    copy.FieldByName("NOME")->SetAsString("outro");
    copy.Post();
    cds.First();
    EXPECT_EQ(cds.FieldByName("NOME")->AsString(), "bruno");
}

TEST(DataSetMasterDetail, ClientSideMasterFields)
{
    TClientDataSet grupos;
    grupos.FieldDefs().Add(fieldDef("GRUPO", FieldType::String, 10));
    grupos.CreateDataSet();
    for (const char* g : {"A", "B", "C", "D"})
        grupos.AppendRecord({g});
    TDataSource dsGrupos(&grupos);
    TClientDataSet itens;
    fill(itens);
    // The detail is ordered by the field that MasterFields links to the master's current row.
    itens.SetIndexFieldNames("GRUPO");
    itens.MasterFields = "GRUPO";
    int scrolls = 0;
    itens.AfterScroll = [&](TClientDataSet*) { ++scrolls; };
    itens.SetMasterSource(&dsGrupos);
    grupos.First();
    EXPECT_EQ(codes(itens), QList<int>({2, 4}));
    grupos.Next();
    EXPECT_EQ(itens.RecordCount(), 2);
    // Group D has no items, so the detail is empty rather than unfiltered.
    grupos.Last();
    EXPECT_TRUE(itens.IsEmpty());
    EXPECT_GT(scrolls, 0);
}

#if __has_include("platform/data/expression.h")

TEST(DataSetFilter, ExpressionsAndOnFilterRecord)
{
    TClientDataSet cds;
    fill(cds);
    struct Case {
        const char* filter;
        QList<int> expect;
    };
    // A comparison with a null fails: row 3 passes neither test on VALOR, and row 4 fails the one
    // on DATA. LIKE minds case, so 'B%' finds Bruno but not bruno.
    const Case cases[] = {
        {"GRUPO = 'B'", {1, 3}},
        {"VALOR > 2 AND GRUPO <> 'A'", {1}},
        {"VALOR >= 5.5 OR NOME IS NULL", {1, 2, 4, 6}},
        {"DATA >= '01/01/2024'", {1, 2, 5, 6}},
        {"NOME LIKE 'B%'", {5}},
        {"", {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        cds.SetFilter(c.filter);
        cds.SetFiltered(true);
        EXPECT_EQ(codes(cds), c.expect) << c.filter;
        EXPECT_EQ(cds.RecordCount(), c.expect.size()) << c.filter;
        cds.SetFiltered(false);
        EXPECT_EQ(cds.RecordCount(), 6);
    }
    // The expression is checked when it is set, even with filtering off.
    EXPECT_THROW(cds.SetFilter("GRUPO = = 'A'"), EDatabaseError);
    // the event filter combines with the expression
    cds.SetFilter("GRUPO <> 'C'");
    // Both conditions must hold: code 6 is even, but its group C is already excluded by the
    // expression.
    cds.OnFilterRecord = [](TClientDataSet* d, bool& accept) { accept = d->FieldByName("COD")->AsInteger() % 2 == 0; };
    cds.SetFiltered(true);
    EXPECT_EQ(codes(cds), QList<int>({2, 4}));
    // a posted row that no longer passes leaves the view
    cds.First();
    cds.Edit();
    cds.FieldByName("GRUPO")->SetAsString("C");
    cds.Post();
    EXPECT_EQ(codes(cds), QList<int>({4}));
    cds.OnFilterRecord = nullptr;
    cds.SetFiltered(false);
    cds.SetFilter("NOME = 'BRUNO'");
    cds.SetFiltered(true);
    EXPECT_TRUE(cds.IsEmpty());
    // Changing the options re-evaluates the active filter, which now matches bruno and Bruno.
    cds.SetFilterOptions(foCaseInsensitive);
    EXPECT_EQ(codes(cds), QList<int>({1, 5}));
}

TEST(DataSetAggregates, MaintainedAsRowsChange)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("QTD", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("VALOR", FieldType::Float));
    // The aggregate is a field without stored data, so AppendRecord below passes just QTD and
    // VALOR.
    TFieldDef total;
    total.name = "TOTALGERAL";
    total.kind = FieldKind::Aggregate;
    total.expression = "SUM(QTD*VALOR)";
    cds.FieldDefs().Add(total);
    // These references are used after further aggregates and rows are added, so AddAggregate must
    // return objects that stay in place.
    TAggregate& count = cds.AddAggregate("CONTA", "COUNT(*)");
    TAggregate& maxv = cds.AddAggregate("MAIOR", "MAX(VALOR)");
    EXPECT_TRUE(count.Value().isNull()) << "inactive";
    cds.CreateDataSet();
    cds.SetAggregatesActive(true);
    TField* f = cds.FieldByName("TOTALGERAL");
    // Over no rows a SUM is null while a COUNT is 0.
    EXPECT_TRUE(f->IsNull()) << "empty";
    EXPECT_EQ(cds.FindAggregate("CONTA")->Value().toInt(), 0);
    cds.AppendRecord({2, 10.0});
    cds.AppendRecord({1, 5.5});
    // 2 * 10.0 + 1 * 5.5.
    EXPECT_DOUBLE_EQ(f->AsFloat(), 25.5);
    EXPECT_EQ(cds.FindAggregate("conta")->Value().toInt(), 2);
    EXPECT_DOUBLE_EQ(maxv.Value().toDouble(), 10.0);
    cds.First();
    cds.Edit();
    cds.FieldByName("QTD")->SetAsInteger(3);
    cds.Post();
    // The edited row now counts 3 * 10.0; deleting it next leaves 5.5.
    EXPECT_DOUBLE_EQ(f->AsFloat(), 35.5);
    cds.Delete();
    EXPECT_DOUBLE_EQ(f->AsFloat(), 5.5);
    cds.FieldByName("VALOR");
    cds.SetAggregatesActive(false);
    EXPECT_TRUE(f->IsNull());
    cds.SetAggregatesActive(true);
    // One aggregate can be switched off while the rest stay active.
    count.Active = false;
    EXPECT_TRUE(count.Value().isNull());
    count.Active = true;
    // Emptying keeps the dataset open, so the count is 0; closing it makes the count null.
    cds.EmptyDataSet();
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(count.Value().toInt(), 0);
    cds.Close();
    EXPECT_TRUE(count.Value().isNull());
}

#endif

} // namespace
