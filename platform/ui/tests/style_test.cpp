// The program's look: the focused button carries a visible mark, disabled
// buttons and ribbon entries show greyed labels and pictures, Enter on a focused
// button clicks it in any dialog, and the ribbon never cuts a caption.
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/style.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// The darkest pixel of an image (the label's ink) and the count of pixels
// close to the accent colour (the focus mark).
struct Ink {
    // Starts at the lightest grey, so the first pixel darker than white lowers it.
    int darkest = 255;
    int accent = 0;
};

// Visits each pixel once and gathers both measures. An image without pixels gives back the
// starting values, 255 and 0.
Ink inkOf(const QImage& img)
{
    Ink k;
    const QColor a = AccentColor();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            k.darkest = qMin(k.darkest, qGray(c.rgb()));
            // The three channels must each be less than 30 away from the accent, so for an accent
            // channel of 100 the values 71 to 129 count. The tolerance lets in pixels slightly
            // blended with their surroundings.
            if (qAbs(c.red() - a.red()) < 30 && qAbs(c.green() - a.green()) < 30 && qAbs(c.blue() - a.blue()) < 30)
                ++k.accent;
        }
    return k;
}

// What the widget shows, over white (a grab leaves unpainted parts transparent).
QImage grabOf(QWidget* w)
{
    // Lets pending layout, focus and repaint events run first; without this the grab could show
    // the state before the last change.
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    QImage img(shot.size(), QImage::Format_RGB32);
    // The size above is in device pixels, so the ratio must be copied before painting. At a ratio
    // of 2, a grab of 200 x 60 pixels is drawn as 100 x 30 units and would fill only a quarter of
    // a target left at ratio 1.
    img.setDevicePixelRatio(shot.devicePixelRatio());
    // A new QImage has undefined content, so it must be filled before the grab is drawn over it.
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawImage(0, 0, shot);
    return img;
}

} // namespace

TEST(Style, FocusedAndDisabledButtonsLookDifferent)
{
    InstallStyle();
    QDialog d;
    auto* lay = new QHBoxLayout(&d);
    auto* gravar = new TcxButton(QStringLiteral("Gravar"), &d);
    auto* outro = new TcxButton(QStringLiteral("Cancelar"), &d);
    lay->addWidget(gravar);
    lay->addWidget(outro);
    // Keyboard focus needs an active window, so the rest of the test means nothing if this fails.
    ASSERT_TRUE(test::showActive(&d));

    // The second button is there to take the focus away, so the first can be pictured plain,
    // focused and disabled. The focus leaves it again before it is disabled, which keeps the focus
    // mark out of the third picture.
    outro->setFocus();
    const Ink normal = inkOf(grabOf(gravar));
    gravar->setFocus();
    ASSERT_TRUE(gravar->hasFocus());
    const Ink focado = inkOf(grabOf(gravar));
    outro->setFocus();
    gravar->setEnabled(false);
    const Ink desabilitado = inkOf(grabOf(gravar));

    EXPECT_LT(normal.darkest, 90) << "an enabled label is dark";
    // Compared with the unfocused picture rather than with zero, since a button may contain some
    // accent-like pixels without the focus.
    EXPECT_GT(focado.accent, normal.accent + 40) << "the focus mark is drawn in the accent colour";
    EXPECT_GT(desabilitado.darkest, 140) << "a disabled label is grey";
}

TEST(Style, DisabledRibbonEntriesAreGreyAndSayWhy)
{
    InstallStyle();
    QWidget w;
    auto* ribbon = new TdxRibbon(&w);
    auto* g = ribbon->AddTab(QStringLiteral("tb"), QStringLiteral("Administrativo"))
                  ->AddGroup(QStringLiteral("grp"), QStringLiteral("Administrativo"));
    QPixmap pm(32, 32);
    // This colour has a qGray of (32 * 11 + 96 * 16 + 192 * 5) / 32 = 89. A disabled entry still
    // drawing the picture in full colour would therefore stay under the limit of 140 checked
    // below.
    pm.fill(QColor(0x20, 0x60, 0xc0));
    // Both entries have the same caption and picture, so a difference between the two grabs comes
    // from the enabled state.
    TdxBarLargeButton* ativo = g->AddLargeButton(QStringLiteral("a"), QStringLiteral("Clientes"), 1, QIcon(pm));
    TdxBarLargeButton* inativo = g->AddLargeButton(QStringLiteral("b"), QStringLiteral("Clientes"), 1, QIcon(pm));
    auto* lay = new QVBoxLayout(&w);
    lay->addWidget(ribbon);
    w.resize(600, 200);
    ASSERT_TRUE(test::showActive(&w));
    // Disabled after the window is shown, so the button on screen has to follow a later change of
    // its entry. The reason comes after the disabling and must still reach the tooltip.
    inativo->setEnabled(false);
    inativo->SetDisabledReason(QStringLiteral("Sem acesso para o seu grupo de usuários"));

    const QImage ia = grabOf(g->ButtonFor(ativo));
    const QImage ib = grabOf(g->ButtonFor(inativo));
    // The pictures are kept for looking at; no check depends on them.
    ia.save(qv::testing::outputDir(QStringLiteral("ui")) + QStringLiteral("/ribbon-habilitado.png"));
    ib.save(qv::testing::outputDir(QStringLiteral("ui")) + QStringLiteral("/ribbon-desabilitado.png"));
    const Ink a = inkOf(ia);
    const Ink b = inkOf(ib);
    EXPECT_LT(a.darkest, 100);
    EXPECT_GT(b.darkest, 140) << "label and picture greyed";
    EXPECT_EQ(ativo->toolTip(), QStringLiteral("Clientes"));
    EXPECT_EQ(inativo->toolTip(), QStringLiteral("Clientes\nSem acesso para o seu grupo de usuários"));
    // The reason is not cleared here: enabling the entry alone must take it out of the tooltip.
    inativo->setEnabled(true);
    EXPECT_EQ(inativo->toolTip(), QStringLiteral("Clientes")) << "the reason goes with the disabled state";
}

TEST(Style, EnterOnAFocusedButtonClicksItInAnyDialog)
{
    InstallButtonKeys();
    QDialog d;
    auto* lay = new QHBoxLayout(&d);
    auto* push = new QPushButton(QStringLiteral("Entrar"), &d);
    // A push button in a QDialog is auto-default, and the dialog itself would click it on Enter.
    // Turning that off leaves the click to the installed key handling.
    push->setAutoDefault(false);
    auto* tool = new QToolButton(&d);
    auto* check = new QCheckBox(QStringLiteral("Lembrar"), &d);
    lay->addWidget(push);
    lay->addWidget(tool);
    lay->addWidget(check);
    // Counters rather than flags, so that a key press clicking twice would show in the final count
    // of pushes.
    int pushes = 0, tools = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++pushes; });
    QObject::connect(tool, &QToolButton::clicked, [&] { ++tools; });
    ASSERT_TRUE(test::showActive(&d));

    push->setFocus();
    QTest::keyClick(push, Qt::Key_Return);
    // Waits for the count while events run, so a click that arrives through the event loop is
    // accepted too.
    QTRY_COMPARE(pushes, 1);
    tool->setFocus();
    // The keypad's Enter is a different key code from Return and carries its own modifier; both
    // must click.
    QTest::keyClick(tool, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(tools, 1);
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    // That nothing happens can only be judged after a delayed click has had time to arrive.
    QTest::qWait(50);
    EXPECT_FALSE(check->isChecked()) << "Enter is not a check box's click";
    push->setEnabled(false);
    // The key goes to the dialog this time, and the disabled button must not be clicked through
    // it: the count stays at the 1 from the first press.
    QTest::keyClick(&d, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(pushes, 1);
}

TEST(Ribbon, CaptionsWrapAtWordsOnly)
{
    const QFontMetrics fm(QApplication::font());
    // The flag says whether a caption must come out in two lines. Even the four-word caption may
    // take no more than two.
    struct Caso {
        const char* legenda;
        bool quebra;
    } casos[] = {
        {"Clientes", false},
        {"Periculosidade", false}, // one word: never split
        {"Contas a pagar/receber", true},
        {"Empresas com Restrição Financeira", true},
        {"Faturamento x Pagamento", true},
    };
    for (const Caso& c : casos) {
        const QString legenda = QString::fromUtf8(c.legenda);
        const QString t = WrapCaption(legenda, fm);
        const QStringList linhas = t.split(QLatin1Char('\n'));
        EXPECT_EQ(linhas.size(), c.quebra ? 2 : 1) << c.legenda;
        // Joining the lines with a blank must give the caption back, so no letter is lost, no
        // hyphen is added and a break at the slash of "pagar/receber" would fail.
        EXPECT_EQ(linhas.join(QLatin1Char(' ')), legenda) << "only a space becomes the line break";
    }
}

// A tab too narrow for its groups folds them from the last one back into a
// drop-down that still reaches every entry; widened again, they unfold.
TEST(Ribbon, GroupsFoldWhenTheTabIsTooNarrow)
{
    QWidget w;
    auto* ribbon = new TdxRibbon(&w);
    TdxRibbonTab* tab = ribbon->AddTab(QStringLiteral("tb"), QStringLiteral("Cadastros"));
    QList<TdxBar*> grupos;
    // Four groups of five long captions are meant to fit in 1900 pixels but not in 700; both
    // widths are checked below.
    for (int i = 0; i < 4; ++i) {
        TdxBar* g = tab->AddGroup(QStringLiteral("grp%1").arg(i), QStringLiteral("Grupo %1").arg(i));
        for (int k = 0; k < 5; ++k)
            g->AddLargeButton(QStringLiteral("b%1_%2").arg(i).arg(k), QStringLiteral("Entrada Longa %1").arg(k), 1);
        grupos << g;
    }
    // The last group, the first to fold, also gets an entry that is a button and has a drop-down
    // of its own, the hardest kind to keep reachable.
    TdxBarLargeButton* comMenu = grupos[3]->AddLargeButton(QStringLiteral("func"), QStringLiteral("Funcionários"), 1);
    TdxBarItem* cat = comMenu->AddDropDownButton(QStringLiteral("cat"), QStringLiteral("Lançar CAT"), 1);
    auto* lay = new QVBoxLayout(&w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ribbon);
    // Starting wide shows that the later folding comes from the width and not from the groups
    // themselves.
    w.resize(1900, 200);
    ASSERT_TRUE(test::showActive(&w));
    QApplication::processEvents();
    for (TdxBar* g : grupos)
        EXPECT_FALSE(g->Collapsed());

    w.resize(700, 200);
    QApplication::processEvents();
    EXPECT_TRUE(grupos[3]->Collapsed());
    EXPECT_FALSE(grupos[0]->Collapsed()) << "the first groups keep their buttons";
    // Buttons of a folded group are hidden and have no useful geometry, so only visible ones are
    // measured. Their right edge is mapped into the tab's coordinates to show that none is cut off
    // at its border.
    for (TdxBar* g : grupos)
        for (QToolButton* b : g->Buttons())
            if (b->isVisible()) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << "never narrower than its caption";
                EXPECT_LE(b->mapTo(tab, QPoint(b->width(), 0)).x(), tab->width());
            }
    QToolButton* dobrado = grupos[3]->CollapsedButton();
    ASSERT_NE(dobrado, nullptr);
    EXPECT_TRUE(dobrado->isVisible());
    EXPECT_EQ(dobrado->defaultAction()->text(), QStringLiteral("Grupo 3"));
    const QList<QAction*> itens = dobrado->defaultAction()->menu()->actions();
    EXPECT_TRUE(itens.contains(cat)) << "the drop-down entries are reachable";
    int abertos = 0;
    QObject::connect(comMenu, &QAction::triggered, [&] { ++abertos; });
    for (QAction* a : itens)
        if (a->text() == QStringLiteral("Funcionários"))
            a->trigger();
    EXPECT_EQ(abertos, 1) << "the button with a drop-down keeps its own entry";

    w.resize(1900, 200);
    QApplication::processEvents();
    for (TdxBar* g : grupos)
        EXPECT_FALSE(g->Collapsed());
    // The pointer comes from the folded state, so the button must be hidden, not deleted, when the
    // group unfolds.
    EXPECT_FALSE(dobrado->isVisible());
}
