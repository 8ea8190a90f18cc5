/*
 * Checks a data grid against a small in-memory dataset, mostly through the grid's model and partly
 * through the shown widget. Each test builds its own Grade, whose dataset, data source and grid
 * are already connected, acts on one side (a title click, a cell edit, a cursor move, a new
 * record) and reads the result on the other. Model rows count from 0 and RecNo from 1, so row 1 is
 * record 2 as long as the grid is not grouped.
 */
#include "platform/ui/dbgrid.h"

#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/screenshot.h"
#include "ui_test_support.h"

#include <QHeaderView>
#include <QStyle>
#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

// The member order matters: ds takes the address of cds, and the grid, declared last, is destroyed
// before the source it is bound to.
struct Grade {
    TClientDataSet cds;
    TDataSource ds{&cds};
    TDBGrid grid;
    Grade()
    {
        cds.FieldDefs().Add(fieldDef(QStringLiteral("CODIGO"), FieldType::Integer));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("NOME"), FieldType::String, 30));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("SETOR"), FieldType::String, 20));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("ATIVO"), FieldType::String, 1));
        cds.CreateDataSet();
        // The records are stored as 2, 1, 3 and Bruno, Ana, Carla, sorted neither by code nor by
        // name, so any ordering shows in the first row. Two share a sector, which gives the
        // grouping test groups of different size.
        cds.AppendRecord({2, QStringLiteral("Bruno Lima"), QStringLiteral("Produção"), QStringLiteral("S")});
        cds.AppendRecord({1, QStringLiteral("Ana Souza"), QStringLiteral("Administrativo"), QStringLiteral("N")});
        cds.AppendRecord({3, QStringLiteral("Carla Dias"), QStringLiteral("Produção"), QStringLiteral("S")});
        // Puts the cursor on record 1, where the tests expect it to start.
        cds.First();
        grid.SetDataSource(&ds);
        grid.AddColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60);
        grid.AddColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 180);
        grid.AddColumn(QStringLiteral("SETOR"), QStringLiteral("Setor"), 140);
        grid.AddCheckColumn(QStringLiteral("ATIVO"), QStringLiteral("Ativo"));
        grid.resize(520, 200);
    }
    // Reads the model's display text, so in a grouped grid r counts the group headers too.
    QString cell(int r, int c) { return grid.GridModel()->data(grid.GridModel()->index(r, c)).toString(); }
    // Emits the header's own signal instead of simulating the mouse, so the grid need not be shown
    // and no position has to be worked out.
    void clickTitle(int c) { emit grid.horizontalHeader()->sectionClicked(c); }
};

} // namespace

TEST(Grade, ColumnsAreBoundToFields)
{
    Grade g;
    EXPECT_EQ(g.grid.GridModel()->columnCount(), 4);
    EXPECT_EQ(g.grid.GridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Bruno Lima"));
    // Row 1 is read while the cursor stands on record 1, which is row 0; the RecNo check below
    // depends on that difference.
    EXPECT_EQ(g.grid.Texto(1, QStringLiteral("NOME")), QStringLiteral("Ana Souza"));
    EXPECT_EQ(g.cds.RecNo(), 1) << "reading cells does not move the cursor";
}

TEST(Grade, TitleClicksOrderAscendingThenDescending)
{
    Grade g;
    // A grid whose screen does not bind the ordering keeps its order.
    g.clickTitle(1);
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Bruno Lima"));
    EXPECT_TRUE(g.cds.IndexFieldNames().isEmpty());
    g.grid.TitleClickOrders = true;
    // Starting from Bruno, the clicks on the name column put Ana first (ascending), then Carla
    // (descending), then Ana again.
    g.clickTitle(1);
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Ana Souza"));
    g.clickTitle(1);
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Carla Dias"));
    // A descending order shows as a named index, the field name with "_INV"; an ascending one
    // shows in IndexFieldNames, as the last check does for CODIGO.
    EXPECT_EQ(g.cds.IndexName(), QStringLiteral("NOME_INV"));
    g.clickTitle(1);
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Ana Souza"));
    g.clickTitle(0);
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Ana Souza"));
    // Ana has the lowest code as well as the first name, so the cell alone could not tell the two
    // orders apart; the index does.
    EXPECT_EQ(g.cds.IndexFieldNames(), QStringLiteral("CODIGO"));
}

TEST(Grade, CheckColumnsPostAtOnce)
{
    Grade g;
    auto* m = g.grid.GridModel();
    // Row 1 is Ana, whose ATIVO is "N", so the box starts unchecked.
    const QModelIndex i = m->index(1, 3);
    EXPECT_EQ(m->data(i, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(m->flags(i) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m->setData(i, Qt::Checked, Qt::CheckStateRole));
    // Back in Browse means that setData has already posted the change. The cursor has moved to the
    // edited record, number 2.
    EXPECT_EQ(g.cds.State(), DataSetState::Browse);
    EXPECT_EQ(g.cds.RecNo(), 2);
    EXPECT_EQ(g.cds.FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(m->data(i, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable) << "read-only view";
}

TEST(Grade, CellColoursComeFromTheCallback)
{
    Grade g;
    // A colour the callback leaves untouched is reported as no value, so the view keeps its own.
    // Row 1 holds "N" and gets the background; row 0 holds "S" and gets none, but its column 1
    // still gets the blue text.
    g.grid.OnCustomDrawCell = [](TDBGrid* grid, int row, int column, QColor& bg, QColor& fg) {
        if (grid->Texto(row, QStringLiteral("ATIVO")) == QStringLiteral("N"))
            bg = QColor(255, 220, 220);
        if (column == 1)
            fg = Qt::blue;
    };
    auto* m = g.grid.GridModel();
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 220, 220));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
}

TEST(Grade, CursorAndSelectionFollowEachOther)
{
    Grade g;
    int clicks = 0;
    QObject::connect(&g.grid, &TDBGrid::OnDblClick, [&] { ++clicks; });
    // The grid has to be visible for visualRect to give a real place to double-click.
    g.grid.show();
    g.cds.Last();
    EXPECT_EQ(g.grid.currentIndex().row(), 2);
    g.grid.selectRow(0);
    EXPECT_EQ(g.cds.RecNo(), 1);
    // Row 1 is neither the current row nor the last one, so RecNo 2 can only come from this
    // double-click.
    QTest::mouseDClick(
        g.grid.viewport(), Qt::LeftButton, {}, g.grid.visualRect(g.grid.GridModel()->index(1, 1)).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g.cds.RecNo(), 2);
    g.grid.SetMultiSelect(true);
    g.grid.selectAll();
    EXPECT_EQ(g.grid.SelectedRows(), (QList<int>{0, 1, 2}));
}

TEST(Grade, IncrementalSearchAndGrouping)
{
    Grade g;
    g.grid.show();
    // Chooses the name column for the search; "ca" then has to find "Carla Dias" whatever the
    // letter case.
    g.grid.setCurrentIndex(g.grid.GridModel()->index(0, 1));
    g.grid.keyboardSearch(QStringLiteral("ca"));
    EXPECT_EQ(g.cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Carla Dias"));

    g.grid.SetGroupColumn(2);
    auto* m = g.grid.GridModel();
    // Three records and two headers make five rows: 0 Administrativo, 1 Ana, 2 Produção, 3 Bruno,
    // 4 Carla. The checks below index by these positions, so a wrong count ends the test here.
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_TRUE(m->isGroupHeader(0));
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Setor: Administrativo (1)"));
    EXPECT_EQ(g.cell(2, 0), QStringLiteral("Setor: Produção (2)"));
    EXPECT_EQ(g.cell(3, 1), QStringLiteral("Bruno Lima"));
    EXPECT_TRUE(
        SaveScreenshot(&g.grid, qv::testing::outputDir(QStringLiteral("ui")) + QStringLiteral("/grade_grupos.png")));
    // A column of -1 removes the grouping, and the rows are the three records again.
    g.grid.SetGroupColumn(-1);
    EXPECT_EQ(m->rowCount(), 3);
}

TEST(Grade, EmptyGridSaysSo)
{
    Grade g;
    // Removes the records but keeps the fields, so the columns stay bound. The picture is only
    // saved, not compared; what is checked is the text in EmptyText.
    g.cds.EmptyDataSet();
    EXPECT_EQ(g.grid.GridModel()->rowCount(), 0);
    g.grid.show();
    const QString png = qv::testing::outputDir(QStringLiteral("ui")) + QStringLiteral("/grade_vazia.png");
    EXPECT_TRUE(SaveScreenshot(&g.grid, png));
    EXPECT_EQ(g.grid.EmptyText, QStringLiteral("<sem dados para exibir>"));
}

TEST(Grade, ColumnsWithoutAWidthFitTheirCaptionAndContents)
{
    Grade g;
    // The fixture gave three of its columns fixed widths, so they are replaced to have some
    // without one.
    g.grid.ClearColumns();
    g.grid.AddColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60);
    g.grid.AddColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
    g.grid.AddColumn(QStringLiteral("SETOR"), QStringLiteral("Setor do funcionário na empresa"));
    g.grid.AddColumn(QStringLiteral("ATIVO"), QStringLiteral("Ativo"));
    g.grid.show();
    const QFontMetrics fm = g.grid.fontMetrics();
    // A width given stays, widened when its title needs more: no title is cut
    // (the header paints its caption 6 pixels from the left and 7 from the right
    // line, inside the style's margins).
    QHeaderView* h = g.grid.horizontalHeader();
    const int margem = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    EXPECT_GE(g.grid.columnWidth(0), h->fontMetrics().horizontalAdvance(QStringLiteral("Código")) + 13 + 2 * margem);
    // With the check above this pins the width between what the title needs and the larger of that
    // and 60. A title needing 75 pixels must get exactly 75; one needing 50 may have up to 60.
    EXPECT_LE(g.grid.columnWidth(0),
        qMax(60, h->fontMetrics().horizontalAdvance(QStringLiteral("Código")) + 13 + 2 * margem));
    // The longest text of the column, and a caption longer than every cell.
    EXPECT_GE(g.grid.columnWidth(1), fm.horizontalAdvance(QStringLiteral("Bruno Lima")));
    EXPECT_GE(g.grid.columnWidth(2), fm.horizontalAdvance(QStringLiteral("Setor do funcionário na empresa")));

    // Rows that arrive in an empty list widen the column ...
    g.cds.EmptyDataSet();
    // Longer than the three original names, and the only row once appended, so the extra width
    // must come from this record.
    const QString longo = QStringLiteral("Maria Aparecida dos Santos");
    g.cds.AppendRecord({4, longo, QStringLiteral("Produção"), QStringLiteral("S")});
    EXPECT_GE(g.grid.columnWidth(1), fm.horizontalAdvance(longo));
    // ... while a width the user set stays as rows are posted.
    g.grid.setColumnWidth(1, 90);
    g.cds.AppendRecord({5, QStringLiteral("Rosa"), QStringLiteral("Produção"), QStringLiteral("N")});
    // The long name is still in the list, so fitting the column again would have widened it; 90
    // shows that the user's width won.
    EXPECT_EQ(g.grid.columnWidth(1), 90);
}
