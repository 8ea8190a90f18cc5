/*
 * Exercises a form's key preview and modal showing, the dimming overlay drawn over a covered
 * window, the nested busy cursor and the activity indicator. ShowModal and MostraComLightBox block
 * until the showing ends, so the tests queue a zero-delay timer beforehand. Its callback runs
 * inside the nested event loop, checks the state while the form is up, and sets the modal result
 * that lets the blocked call return. A small TForm subclass records previewed keys, clicks, shows
 * and closes, which the tests read afterwards.
 */
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/screenshot.h"
#include "ui_test_support.h"

#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// Test form that counts its hooks instead of acting on them, except for two keys: Escape cancels
// and closes, and x is swallowed. The layout and both controls belong to the form through Qt
// parenting, so they go away with it.
class Form : public TForm {
public:
    Form()
    {
        auto* lay = new QVBoxLayout(this);
        edit = new TEdit(this);
        button = new TcxButton(QStringLiteral("OK"), this);
        lay->addWidget(edit);
        lay->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    // The key comes by reference, so the hook can change what the focused control receives; a null
    // character means the control gets nothing. The key is logged before any change, so a
    // swallowed x still appears in the log.
    void FormKeyPressPreview(QWidget* focused, QChar& key) override
    {
        previewed << key;
        previewedIn = focused;
        // 27 is the character Escape produces. The result is set before closing, so the modal call
        // has mrCancel to return.
        if (key == QChar(27)) {
            SetModalResult(mrCancel);
            Close();
        }
        if (key == QLatin1Char('x'))
            key = QChar(0);
    }
    void DoShow() override { ++shows; }
    void DoClose() override { ++closes; }
    TEdit* edit;
    TcxButton* button;
    QList<QChar> previewed;
    QWidget* previewedIn = nullptr;
    int clicks = 0, shows = 0, closes = 0;
};

} // namespace

TEST(Form, KeyPreviewSeesKeysFirstAndMaySwallowThem)
{
    Form f;
    ASSERT_TRUE(test::showActive(&f));
    f.edit->setFocus();
    // The three keys pass through the preview one by one: a is kept, x is turned into a null
    // character, b is kept. The box therefore ends with ab while the log holds all three.
    QTest::keyClicks(f.edit, QStringLiteral("axb"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(f.previewed, (QList<QChar>{QLatin1Char('a'), QLatin1Char('x'), QLatin1Char('b')}));
    EXPECT_EQ(f.previewedIn, f.edit);
    // With the preview off, the same x is no longer intercepted and is appended to ab, giving abx.
    f.KeyPreview = false;
    QTest::keyClicks(f.edit, QStringLiteral("x"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("abx"));
}

TEST(Form, EnterOnAFocusedButtonClicksIt)
{
    Form f;
    ASSERT_TRUE(test::showActive(&f));
    f.button->setFocus();
    QTest::keyClick(f.button, Qt::Key_Return);
    // Polls while processing events, so the test also passes if the click arrives only after the
    // key call has returned.
    QTRY_COMPARE(f.clicks, 1);
    EXPECT_TRUE(f.isVisible()) << "no default-button or dialog handling";
}

TEST(Form, ModalResultsEndTheShowing)
{
    Form f;
    // Must be queued before ShowModal, which does not return until the result is set. The callback
    // fires once the modal loop is running.
    QTimer::singleShot(0, &f, [&] { f.SetModalResult(mrOk); });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(f.closes, 1);

    // Shows the same form a second time, so the counters carry on from 1 to 2. The handler both
    // sets a result and calls Close, yet the showing counts as a single close.
    QTimer::singleShot(0, &f, [&] {
        f.edit->setFocus();
        QTest::keyClick(f.edit, Qt::Key_Escape);
    });
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.shows, 2);
    EXPECT_EQ(f.closes, 2);

    // Nothing sets a result here: closing the window by itself has to yield mrCancel, and DoClose
    // still runs once.
    QTimer::singleShot(0, &f, [&] { f.close(); }); // the close box
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.closes, 3);
}

// The overlay is a painted child of the window it covers: it dims exactly that
// window (no top-level window of its own), the form over it is modal and tied
// to that window, a form shown from it gets a second overlay over the first,
// and every overlay is gone when its showing ends.
TEST(LightBox, DimsExactlyTheCoveredWindowAndIsFreedAfter)
{
    QWidget janela;
    janela.setAutoFillBackground(true);
    QPalette p = janela.palette();
    p.setColor(QPalette::Window, Qt::white);
    janela.setPalette(p);
    janela.setGeometry(40, 30, 640, 420);
    ASSERT_TRUE(test::showActive(&janela));

    Form f;
    Form interno;
    // These flags prove that the callbacks ran; without them, checks inside a callback that never
    // fired would pass unnoticed.
    bool visto = false;
    bool vistoInterno = false;
    QTimer::singleShot(0, &f, [&] {
        auto overlays = janela.findChildren<TfrmLigthBox*>();
        // The modal result is set even on failure, because returning without it would leave
        // MostraComLightBox waiting.
        if (overlays.size() != 1) {
            ADD_FAILURE() << "no overlay on the window";
            f.SetModalResult(mrOk);
            return;
        }
        TfrmLigthBox* o = overlays.front();
        visto = true;
        EXPECT_FALSE(o->isWindow());
        EXPECT_EQ(o->parentWidget(), &janela);
        EXPECT_TRUE(o->isVisible());
        EXPECT_EQ(o->geometry(), janela.rect());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TfrmLigthBox*>(w), nullptr) << "no window of its own";
        EXPECT_TRUE(f.isModal());
        ASSERT_NE(f.windowHandle(), nullptr);
        EXPECT_EQ(f.windowHandle()->transientParent(), janela.windowHandle());
        // Half black over white: every pixel of the window about mid-grey.
        const QImage img = janela.grab().toImage();
        // Half black over white gives 255 / 2, about 128, so a red value from 122 to 134 passes.
        // The points are the centre and two opposite corners of the 640 by 420 window, which
        // catches an overlay that leaves an edge uncovered. Equal red and blue rule out a colour
        // tint.
        for (const QPoint pt : {QPoint(1, 1), QPoint(320, 210), QPoint(638, 418)}) {
            const QColor c = img.pixelColor(pt);
            EXPECT_NEAR(c.red(), 128, 6) << pt.x() << "," << pt.y();
            EXPECT_EQ(c.red(), c.blue());
        }
        // It follows the window's size.
        janela.resize(700, 500);
        EXPECT_EQ(o->geometry(), janela.rect());

        // Queued from inside the first showing and run in the second, nested loop. At that point
        // the first form and the window hold one overlay apiece; after the inner call returns, the
        // first form's overlay is gone while the outer showing goes on.
        QTimer::singleShot(0, &interno, [&] {
            vistoInterno = true;
            EXPECT_EQ(f.findChildren<TfrmLigthBox*>().size(), 1) << "the second overlay covers the first form";
            EXPECT_EQ(janela.findChildren<TfrmLigthBox*>().size(), 1);
            interno.SetModalResult(mrCancel);
        });
        EXPECT_EQ(MostraComLightBox(&interno), mrCancel);
        EXPECT_EQ(f.findChildren<TfrmLigthBox*>().size(), 0);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(MostraComLightBox(&f), mrOk);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(vistoInterno);
    EXPECT_TRUE(janela.findChildren<TfrmLigthBox*>().isEmpty()) << "the overlay is freed";
}

TEST(LightBox, WithoutAWindowShowingTheFormIsShownAlone)
{
    // Hides windows that other tests may have left open, since a visible one could be picked as
    // the window to cover.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    Form f;
    QTimer::singleShot(0, &f, [&] {
        EXPECT_EQ(LightBoxTarget(&f), nullptr);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(MostraComLightBox(&f), mrOk);
}

TEST(BusyCursor, RestoresTheCursorWhenItEnds)
{
    EXPECT_FALSE(BusyCursorShown());
    {
        TBusyCursor outer;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // The inner object ends first, and the cursor must stay busy because the outer one
            // still holds it.
            TBusyCursor inner;
            EXPECT_TRUE(BusyCursorShown());
        }
        EXPECT_TRUE(BusyCursorShown());
        // Releasing early restores the cursor at once. The destructor of outer still runs at the
        // end of the block, and the final check confirms that no override cursor remains after it.
        outer.Release();
        EXPECT_FALSE(BusyCursorShown());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ActivityIndicator, AnimatesWhileActiveAndSavesAScreenshot)
{
    TActivityIndicator ind;
    ind.resize(48, 48);
    ind.SetActive(true);
    EXPECT_TRUE(ind.Active());
    const QString png = qv::testing::outputDir(QStringLiteral("ui")) + QStringLiteral("/activity.png");
    // The indicator is captured without having been shown, so the screenshot must work on a hidden
    // widget.
    EXPECT_TRUE(SaveScreenshot(&ind, png));
    EXPECT_GT(QFileInfo(png).size(), 0);
    ind.SetActive(false);
    EXPECT_FALSE(ind.Active());
}
