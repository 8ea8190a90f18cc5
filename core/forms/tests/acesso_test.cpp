/*
 * Checks how showing a form turns rows of access permissions into enabled buttons, visible tab
 * sheets and the form's own flags, and how opening and closing a screen is reported to the server.
 * Each test that needs permissions creates an Acesso, fills it through Linha and then calls
 * FormShow, which applies the rows to the controls already on the form. A control's tag, written
 * with eight digits, is the key of its row. The main window has no FormShow here and is gated by
 * AplicaAcessoMenu.
 */
#include "core/forms/padrao.h"
#include "forms_test_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/ribbon.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv::ui;
using formstest::Acesso;

namespace {

struct Tela : TfrmPadrao {
    QVBoxLayout* lay = new QVBoxLayout(this);
    // Name, tag and enabled state are all set before the test calls FormShow, because the gate
    // works from the first two and may leave the third as it was designed.
    template <class B> B* botao(const QString& name, int tag, bool enabled = true)
    {
        auto* b = new B(this);
        b->setObjectName(name);
        qv::ui::SetTag(b, tag);
        b->setEnabled(enabled);
        lay->addWidget(b);
        return b;
    }
};

} // namespace

// Eight digits is a minimum width: 1001007 gains one zero on the left, while a code of nine digits
// is kept whole and not cut.
TEST(Acesso, ScreenCodesHaveEightDigits)
{
    EXPECT_EQ(ScreenCode(1001007), QStringLiteral("01001007"));
    EXPECT_EQ(ScreenCode(0), QStringLiteral("00000000"));
    EXPECT_EQ(ScreenCode(123456789), QStringLiteral("123456789"));
}

TEST(Acesso, ButtonsFollowTagsPrefixesAndRows)
{
    struct Case {
        const char* name;
        int tag;
        // The enabled state before the show, which survives when no rule applies to the button.
        bool designed;
        // The state after the show for an ordinary user; with Suporte on, true is expected for
        // each case instead.
        bool expected;
    };
    // Rows: 01001007 grants include and print only; 02000001 grants everything
    // with value 2 (which refuses); 03000001 has no row.
    const Case cases[] = {
        {"btnGravar", 0, true, false}, // tag 0: disabled
        {"btnFechar", 1, false, true}, // tag 1: enabled
        {"btnSalvar", 1001007, false, false}, // no permission prefix: as designed
        {"btnSalvar2", 1001007, true, true}, {"btnIncUsuNucleo", 1001007, false, true},
        {"BtnImprimir", 1001007, false, true}, // case ignored
        {"BTNIMPX", 1001007, false, true}, {"btnExcluir", 1001007, true, false}, {"btnAltera", 1001007, true, false},
        {"btnVisualizar", 1001007, true, false}, {"btnOpera", 1001007, true, false},
        {"btnInc", 1001007, true, true}, // exactly six letters
        {"btnIn", 1001007, true, true}, // shorter than six: never matches
        {"btnIncluir", 2000001, true, false}, // value 2 refuses like 0
        {"btnIncluir", 3000001, true, false}, // no row: disabled
    };
    Acesso acesso;
    // The six values are, in order, include, edit, delete, view, print and operate. So btnExcluir
    // with tag 1001007 reads the third value, 0, and ends disabled although it was designed
    // enabled.
    acesso.Linha(QStringLiteral("01001007"), 1, 0, 0, 0, 1, 0);
    acesso.Linha(QStringLiteral("02000001"), 2, 2, 2, 2, 2, 2);
    // Support enables every button of the table, even those with tag 0 or without a row. Each pass
    // needs a new form, since a show changes the enabled states it starts from.
    for (bool suporte : {false, true}) {
        acesso.Suporte = suporte;
        Tela t;
        std::vector<QWidget*> bs;
        for (const Case& c : cases)
            bs.push_back(t.botao<TcxButton>(QString::fromLatin1(c.name), c.tag, c.designed));
        t.FormShow(&t);
        // bs was filled in the order of cases, so one index serves both.
        for (size_t i = 0; i < bs.size(); ++i)
            EXPECT_EQ(bs[i]->isEnabled(), suporte ? true : cases[i].expected)
                << cases[i].name << " tag " << cases[i].tag << (suporte ? " (suporte)" : "");
    }
}

// Tag 0 disables a gated button, so giving it to all three buttons shows which classes the gate
// looks at: the plain Qt button and the check box keep their state.
TEST(Acesso, OnlyTheComponentPackButtonKindsAreGated)
{
    Acesso acesso;
    Tela t;
    auto* speed = t.botao<TSpeedButton>(QStringLiteral("sbtPesquisa"), 0);
    auto* bit = t.botao<TBitBtn>(QStringLiteral("bbtOk"), 0);
    auto* plain = t.botao<QPushButton>(QStringLiteral("btnPlain"), 0);
    auto* check = new TCheckBox(&t);
    t.FormShow(&t);
    EXPECT_FALSE(speed->isEnabled());
    EXPECT_FALSE(bit->isEnabled());
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(check->isEnabled());
}

TEST(Acesso, TabSheetsNeedTheViewPermissionSupportOrNot)
{
    Acesso acesso;
    // Everything is granted except the fourth value, view; the next row grants view alone.
    // Together they show that no other permission can open a sheet.
    acesso.Linha(QStringLiteral("05003001"), 1, 1, 1, 0, 1, 1);
    acesso.Linha(QStringLiteral("05003002"), 0, 0, 0, 1, 0, 0);
    for (bool suporte : {false, true}) {
        acesso.Suporte = suporte;
        Tela t;
        auto* pc = new TPageControl(&t);
        auto* livre = new TcxTabSheet(pc, QStringLiteral("Livre"));
        auto* semVer = new TcxTabSheet(pc, QStringLiteral("Sem ver"));
        semVer->SetTag(5003001);
        auto* ver = new TcxTabSheet(pc, QStringLiteral("Ver"));
        ver->SetTag(5003002);
        // Hidden beforehand, so that the check below proves the gate shows a permitted sheet and
        // doesn't merely leave it alone.
        ver->SetTabVisible(false);
        auto* semLinha = new TcxTabSheet(pc, QStringLiteral("Sem linha"));
        semLinha->SetTag(5003099);
        auto* plain = new TTabSheet(pc, QStringLiteral("Plana"));
        // The same code without a row that hides the sheet above; only the class differs.
        plain->SetTag(5003099);
        t.FormShow(&t);
        EXPECT_TRUE(livre->TabVisible());
        EXPECT_FALSE(semVer->TabVisible());
        EXPECT_TRUE(ver->TabVisible());
        EXPECT_FALSE(semLinha->TabVisible());
        EXPECT_TRUE(plain->TabVisible()) << "only the component pack's pages are gated";
        // Five sheets less the two refused ones: Livre, Ver and Plana remain.
        EXPECT_EQ(pc->TabBar()->count(), 3);
    }
}

TEST(Acesso, TheFormsOwnTagGivesItsPermissionsAndTheServerIsTold)
{
    Acesso acesso;
    acesso.UsuLogin = QStringLiteral("Maria");
    Tela t;
    t.SetTag(1001007);
    t.SetCaption(QStringLiteral("Usuários"));
    t.FormShow(&t); // no row: unchanged
    EXPECT_FALSE(t.bInc || t.bAlt || t.bOpe);
    // Include and edit are 1, so bInc and bAlt become true; operate is 2, which refuses just as 0
    // does.
    acesso.Linha(QStringLiteral("01001007"), 1, 1, 0, 1, 0, 2);
    t.FormShow(&t);
    EXPECT_TRUE(t.bInc);
    EXPECT_TRUE(t.bAlt);
    EXPECT_FALSE(t.bOpe);
    acesso.Linhas.clear();
    t.FormShow(&t);
    EXPECT_TRUE(t.bInc) << "a missing row keeps the last values";
    // The caption is changed between show and close to prove that FechaTela sends the caption of
    // that moment, not the one sent by AbreTela.
    t.SetCaption(QStringLiteral("Usuários - Edição"));
    t.FormClose(&t);
    // Three shows and one close, so the close is the entry at index 3.
    ASSERT_EQ(acesso.Chamadas.size(), 4u);
    EXPECT_EQ(acesso.Chamadas[0].metodo, QStringLiteral("AbreTela"));
    EXPECT_EQ(acesso.Chamadas[0].usuario, QStringLiteral("Maria"));
    EXPECT_EQ(acesso.Chamadas[0].modulo, QStringLiteral("Quilvane"));
    EXPECT_EQ(acesso.Chamadas[0].tela, QStringLiteral("Usuários"));
    EXPECT_EQ(acesso.Chamadas[3].metodo, QStringLiteral("FechaTela"));
    EXPECT_EQ(acesso.Chamadas[3].tela, QStringLiteral("Usuários - Edição"));
}

TEST(Acesso, ShowingAndClosingAModalScreenTellsTheServerOnce)
{
    Acesso acesso;
    Tela t;
    t.SetCaption(QStringLiteral("Clientes"));
    // Queued before ShowModal, which blocks: the timer fires inside the modal loop and ends it.
    QTimer::singleShot(0, &t, [&] { t.SetModalResult(mrOk); });
    EXPECT_EQ(t.ShowModal(), mrOk);
    ASSERT_EQ(acesso.Chamadas.size(), 2u);
    EXPECT_EQ(acesso.Chamadas[0].metodo, QStringLiteral("AbreTela"));
    EXPECT_EQ(acesso.Chamadas[1].metodo, QStringLiteral("FechaTela"));
}

TEST(Acesso, MainWindowGatesLargeButtonsAndTaggedMenuItemsOnly)
{
    Acesso acesso;
    // This row grants only view and the next one everything but view, so the large buttons are
    // shown to follow the fourth value.
    acesso.Linha(QStringLiteral("03001001"), 0, 0, 0, 1, 0, 0);
    acesso.Linha(QStringLiteral("03001010"), 1, 1, 1, 0, 1, 1);
    QWidget w;
    auto* ribbon = new TdxRibbon(&w);
    TdxBar* g = ribbon->AddTab(QStringLiteral("tb"), QStringLiteral("Administrativo"))
                    ->AddGroup(QStringLiteral("bar"), QStringLiteral("Administrativo"));
    TdxBarLargeButton* clientes
        = g->AddLargeButton(QStringLiteral("dxbtnClientes"), QStringLiteral("Clientes"), 3001001);
    TdxBarLargeButton* terceiros
        = g->AddLargeButton(QStringLiteral("dxbtnTerceiros"), QStringLiteral("Terceiros"), 3001010);
    TdxBarLargeButton* semLinha = g->AddLargeButton(QStringLiteral("dxbtnX"), QStringLiteral("Sem linha"), 3001099);
    TdxBarLargeButton* zero = g->AddLargeButton(QStringLiteral("dxbtnZ"), QStringLiteral("Zero"), 0);
    // Carries the code that disables Terceiros, yet stays enabled, since small buttons are not
    // gated.
    TdxBarButton* pequeno = g->AddButton(QStringLiteral("btnRemessa"), QStringLiteral("Remessa"), 3001010);
    semLinha->setEnabled(false); // design state kept
    auto* menuVisto = new QAction(QStringLiteral("Visto"), &w);
    SetTag(menuVisto, 3001001);
    auto* menuOculto = new QAction(QStringLiteral("Oculto"), &w);
    // A code without a row: a menu item is then hidden, where a button would be disabled.
    SetTag(menuOculto, 3001099);
    AplicaAcessoMenu(&w);
    EXPECT_TRUE(clientes->isEnabled());
    EXPECT_FALSE(terceiros->isEnabled());
    EXPECT_FALSE(semLinha->isEnabled());
    EXPECT_FALSE(zero->isEnabled());
    EXPECT_TRUE(pequeno->isEnabled());
    EXPECT_TRUE(menuVisto->isVisible());
    EXPECT_FALSE(menuOculto->isVisible());
}
