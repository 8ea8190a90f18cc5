/*
 * Builds a ribbon with two tabs, a nested sub-menu, a drop-down entry and a backstage, then checks
 * that it behaves as a set of actions with buttons attached. Entries are QAction objects, so
 * triggering, disabling or hiding one is expected to show on its button. The tests reach a button
 * through its group or its default action and click it as a user would. Screenshots of the window,
 * the ribbon, the backstage and the sub-menu are written to the test output directory.
 */
#include "platform/testing/testing.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/screenshot.h"
#include "ui_test_support.h"

#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// A sample window whose entries are created in a fixed order that the first test compares name by
// name. Member initializers run in declaration order, before the constructor body, so moving a
// field or adding an entry changes the expected list. The ribbon is a child of the window and is
// destroyed with it.
struct MainWindow {
    QWidget w;
    TdxRibbon* ribbon = new TdxRibbon(&w);
    TdxRibbonTab* adm = ribbon->AddTab(QStringLiteral("tbAdministrativo"), QStringLiteral("Administrativo"));
    TdxRibbonTab* cli = ribbon->AddTab(QStringLiteral("tbClinico"), QStringLiteral("Clínico"));
    TdxBar* gAdm = adm->AddGroup(QStringLiteral("barAdministrativo"), QStringLiteral("Administrativo"));
    TdxBarLargeButton* clientes
        = gAdm->AddLargeButton(QStringLiteral("dxbtnClientes"), QStringLiteral("Clientes"), 3001001);
    TdxBarLargeButton* terceiros
        = gAdm->AddLargeButton(QStringLiteral("dxbtnTerceiros"), QStringLiteral("Terceiros"), 3001010);
    TdxBarSubItem* relatorios = gAdm->AddSubItem(QStringLiteral("sbRelatorios"), QStringLiteral("Relatórios"));
    // Filled in by the constructor body, because these entries must come after the ones
    // initialized above.
    TdxBarLargeButton* anual = nullptr;
    TdxBarButton* vidas = nullptr;
    TdxBarButton* pequeno = nullptr;
    TdxBarItem* lancarCat = nullptr;
    TdxBarLargeButton* funcionarios = nullptr;

    MainWindow()
    {
        // The captioned separator is not counted as an entry: it does not appear in the list of
        // all items.
        relatorios->AddSeparator(QStringLiteral("Empresas"));
        anual = relatorios->AddLargeButton(QStringLiteral("dxbtnRelAnual"), QStringLiteral("Anual"), 3001001);
        vidas = relatorios->AddButton(QStringLiteral("dxBtnRelVidasAtivas"), QStringLiteral("Vidas Ativas"));
        TdxBarSubItem* adms = relatorios->AddSubItem(QStringLiteral("sbAdm"), QStringLiteral("Empresas Administradas"));
        adms->AddLargeButton(QStringLiteral("dxbtnRelAdmFaturamento"), QStringLiteral("Faturamento"), 3002002);
        pequeno = gAdm->AddButton(QStringLiteral("btnRemessa"), QStringLiteral("Remessa"));
        TdxBar* gCli = cli->AddGroup(QStringLiteral("barClinico"), QStringLiteral("Clínico"));
        funcionarios
            = gCli->AddLargeButton(QStringLiteral("btnCadFuncionario"), QStringLiteral("Funcionários"), 5001001);
        // Hangs a small menu on a large button, which turns that button into a split one; a later
        // test checks its popup mode.
        lancarCat = funcionarios->AddDropDownButton(QStringLiteral("btnIncCat"), QStringLiteral("Lançar CAT"), 1);
        TdxRibbonBackstageView* bs = ribbon->Backstage();
        bs->AddItem(QStringLiteral("dxbtnMinhaConta"), QStringLiteral("Minha Conta"));
        bs->AddItem(QStringLiteral("dxbtnTrocarSenha"), QStringLiteral("Trocar Senha"));
        bs->AddItem(QStringLiteral("dxbtnGrupos"), QStringLiteral("Grupos de Acesso"), true);
        bs->AddItem(QStringLiteral("dxbtnLogoff"), QStringLiteral("Logoff"), true);
        // Hidden, but still part of the item list, where it comes last.
        bs->AddItem(QStringLiteral("dxbtnRelatorios"), QStringLiteral("Relatorios"), true)->setVisible(false);
        auto* lay = new QVBoxLayout(&w);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(ribbon);
        lay->addStretch(1);
        w.resize(900, 400);
    }
};

} // namespace

TEST(Ribbon, EntriesAreActionsInCreationOrder)
{
    MainWindow m;
    QStringList names;
    // Walks the entries of the groups, the sub-menus at both depths and the backstage as one flat
    // list. The nested billing entry, for example, comes right after its sub-menu sbAdm and before
    // btnRemessa, which was created later.
    for (QAction* a : m.ribbon->AllItems())
        names << a->objectName();
    EXPECT_EQ(names,
        (QStringList{"dxbtnClientes", "dxbtnTerceiros", "sbRelatorios", "dxbtnRelAnual", "dxBtnRelVidasAtivas", "sbAdm",
            "dxbtnRelAdmFaturamento", "btnRemessa", "btnCadFuncionario", "btnIncCat", "dxbtnMinhaConta",
            "dxbtnTrocarSenha", "dxbtnGrupos", "dxbtnLogoff", "dxbtnRelatorios"}));
    EXPECT_EQ(m.clientes->Tag(), 3001001);
    // The sub-menu and drop-down entries keep their own button classes, which the casts confirm.
    EXPECT_TRUE(qobject_cast<TdxBarLargeButton*>(m.anual));
    EXPECT_TRUE(qobject_cast<TdxBarButton*>(m.lancarCat));
    EXPECT_EQ(m.ribbon->ApplicationButtonText(), QStringLiteral("Opções"));
}

TEST(Ribbon, ButtonsFollowTheirActions)
{
    MainWindow m;
    // The window has to be shown first: a child of an unshown window reports itself as not
    // visible, so the check on the hidden entry below would pass without proving anything.
    m.w.show();
    int opened = 0;
    QObject::connect(m.clientes, &QAction::triggered, [&] { ++opened; });
    QToolButton* b = m.gAdm->ButtonFor(m.clientes);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Disabling the action must grey out the button already created for it, and Click must report
    // false instead of triggering.
    m.clientes->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(m.clientes->Click());
    m.terceiros->setVisible(false);
    EXPECT_FALSE(m.gAdm->ButtonFor(m.terceiros)->isVisible());
    QToolButton* f = nullptr;
    // The fixture keeps no pointer to the clinical group, so the groups of that tab are searched
    // until one returns a button for the entry. A null result means that the entry is not in that
    // group.
    for (TdxBar* g : m.cli->Groups())
        if ((f = g->ButtonFor(m.funcionarios)))
            break;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->popupMode(), QToolButton::MenuButtonPopup);
}

TEST(Ribbon, BackstageCoversTheWindowAndClosesOnAnEntry)
{
    MainWindow m;
    ASSERT_TRUE(test::showActive(&m.w));
    m.ribbon->ApplicationButton()->click();
    TdxRibbonBackstageView* bs = m.ribbon->Backstage();
    EXPECT_TRUE(bs->isVisible());
    // The view fills the whole client area of the window, 900 by 400 here, and not just the ribbon
    // strip.
    EXPECT_EQ(bs->geometry(), m.w.rect());
    const QString dir = qv::testing::outputDir(QStringLiteral("ui"));
    EXPECT_TRUE(SaveScreenshot(&m.w, dir + QStringLiteral("/backstage.png")));
    int logoff = 0;
    // Index 3 is the logoff entry: the account, password and groups entries before it take 0 to 2.
    QObject::connect(bs->Items()[3], &QAction::triggered, [&] { ++logoff; });
    QToolButton* entry = nullptr;
    // The view offers its entries as tool buttons, so the right one is found by the action it
    // carries, not by its caption or position.
    for (QToolButton* tb : bs->findChildren<QToolButton*>())
        if (tb->defaultAction() == bs->Items()[3])
            entry = tb;
    ASSERT_NE(entry, nullptr);
    // A real mouse click is used, so both effects are covered: the action fires once, and the view
    // closes by itself.
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_EQ(logoff, 1);
    EXPECT_FALSE(bs->isVisible());
}

TEST(Ribbon, Screenshot)
{
    MainWindow m;
    m.w.show();
    const QString dir = qv::testing::outputDir(QStringLiteral("ui"));
    EXPECT_TRUE(SaveScreenshot(&m.w, dir + QStringLiteral("/ribbon.png")));
    // Changes the page before the second capture, so the two images show different tabs.
    m.ribbon->SetActiveTab(m.cli);
    EXPECT_EQ(m.ribbon->ActiveTab(), m.cli);
    EXPECT_TRUE(SaveScreenshot(m.ribbon, dir + QStringLiteral("/ribbon_clinico.png")));
    // The sub-menu with its captioned separator.
    m.relatorios->Menu()->popup(QPoint(10, 10));
    EXPECT_TRUE(SaveScreenshot(m.relatorios->Menu(), dir + QStringLiteral("/ribbon_submenu.png")));
    // Closes the popup so that it does not stay open after the test.
    m.relatorios->Menu()->hide();
}
