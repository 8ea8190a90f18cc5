// The item model over a dataset.
#include "platform/data/datasetmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Three rows over one field of each sort the model treats differently: formatted number, text, an
// InternalCalc field shown as a check box, and a calculated field. ds is declared after cds and so
// is destroyed before the dataset it points to.
struct ModelFixture : ::testing::Test {
    TClientDataSet cds;
    std::unique_ptr<TDataSource> ds;
    void SetUp() override
    {
        TFieldDef cod = fieldDef("COD", FieldType::Integer);
        cod.displayLabel = QString::fromUtf8("Código");
        cod.displayFormat = "#000";
        cds.FieldDefs().Add(cod);
        cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 20));
        TFieldDef sel = fieldDef("SELECIONADO", FieldType::String, 1);
        sel.kind = FieldKind::InternalCalc;
        cds.FieldDefs().Add(sel);
        TFieldDef calc = fieldDef("INICIAL", FieldType::String, 1);
        calc.kind = FieldKind::Calculated;
        cds.FieldDefs().Add(calc);
        // INICIAL is derived from NOME of whichever row is being calculated, so "Carla" gives "C".
        // Set before the rows are added.
        cds.OnCalcFields = [](TClientDataSet* d) {
            d->FieldByName("INICIAL")->SetAsString(d->FieldByName("NOME")->AsString().left(1));
        };
        cds.CreateDataSet();
        // The values fill the fields in order, and the two left out stay null; a null SELECIONADO
        // is what the check box test reads as unchecked.
        cds.AppendRecord({1, "Ana"});
        cds.AppendRecord({2, "Bruno"});
        cds.AppendRecord({3, "Carla"});
        // Appending leaves the cursor on the last row; the tests count from the first.
        cds.First();
        ds = std::make_unique<TDataSource>(&cds);
    }
};

TEST_F(ModelFixture, ShowsVisibleFieldsWithoutMovingTheCursor)
{
    TDataSetModel model(ds.get());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Código"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "003");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Bruno");
    // A calculated value for row 3 while the cursor is on row 1: the model has to compute it for
    // the row asked for, and RecNo below proves the cursor did not move.
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), "C");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(cds.RecNo(), 1);
    // Hiding a field takes its column away at once, so later columns shift left.
    cds.FieldByName("SELECIONADO")->SetVisible(false);
    EXPECT_EQ(model.columnCount(), 3);
}

TEST_F(ModelFixture, FollowsCursorAndResetsOnLayoutChanges)
{
    TDataSetModel model(ds.get());
    QSignalSpy current(&model, &TDataSetModel::currentRowChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    cds.Next();
    ASSERT_EQ(current.count(), 1);
    // The signal carries the model's zero-based row: 1 here is the dataset's RecNo 2.
    EXPECT_EQ(current.last()[0].toInt(), 1);
    EXPECT_EQ(model.currentRow(), 1);
    cds.SetIndexFieldNames("NOME");
    // At least one reset is required; the exact number is left open.
    EXPECT_GE(resets.count(), 1);
    cds.Append();
    cds.FieldByName("COD")->SetAsInteger(4);
    // "Aaron" sorts before "Ana", so under the NOME order the row appended last must show up as
    // row 0 after Post.
    cds.FieldByName("NOME")->SetAsString("Aaron");
    cds.Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Aaron");
    // The order is now Aaron, Ana, Bruno, Carla; setting the model's row moves the dataset's
    // cursor too.
    model.setCurrentRow(3);
    EXPECT_EQ(cds.FieldByName("NOME")->AsString(), "Carla");
    cds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelFixture, ShowsTheRowBeingInserted)
{
    TDataSetModel model(ds.get());
    cds.First();
    cds.Next();
    // Inserts before the current row, Bruno, so the unposted row takes index 1 and Bruno moves to
    // 2.
    cds.Insert();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Beto")));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Beto");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "Bruno");
    // Writing a cell of the row being inserted leaves it pending; in a browsing dataset, as the
    // next test shows, the model posts the edit itself.
    EXPECT_EQ(cds.State(), DataSetState::Insert);
    cds.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Bruno");
}

TEST_F(ModelFixture, EditsGoThroughTheField)
{
    TDataSetModel model(ds.get());
    // The cursor is on the first row: setData moves it to row 2, edits and posts, which is why the
    // state is Browse again and RecNo is 2.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Bruna")));
    EXPECT_EQ(cds.State(), DataSetState::Browse);
    EXPECT_EQ(cds.RecNo(), 2);
    EXPECT_EQ(cds.FieldByName("NOME")->AsString(), "Bruna");
    EXPECT_TRUE(model.setData(model.index(2, 2), Qt::Checked, Qt::CheckStateRole));
    // Checking the box stores the text "S" in the one-character field.
    EXPECT_EQ(cds.FieldByName("SELECIONADO")->AsString(), "S");
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 3), QStringLiteral("x")));
    // Without AutoEdit a data source does not put a browsing dataset into edit, so the write is
    // refused.
    ds->AutoEdit = false;
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("y")));
}

} // namespace
