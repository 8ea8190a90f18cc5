#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/screenshot.h"
#include "platform/testing/testing.h"
#include "ui_test_support.h"

#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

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
    void FormKeyPressPreview(QWidget* focused, QChar& key) override
    {
        previewed << key;
        previewedIn = focused;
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
    QTest::keyClicks(f.edit, QStringLiteral("axb"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(f.previewed, (QList<QChar>{QLatin1Char('a'), QLatin1Char('x'), QLatin1Char('b')}));
    EXPECT_EQ(f.previewedIn, f.edit);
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
    QTRY_COMPARE(f.clicks, 1);
    EXPECT_TRUE(f.isVisible()) << "no default-button or dialog handling";
}

TEST(Form, ModalResultsEndTheShowing)
{
    Form f;
    QTimer::singleShot(0, &f, [&] { f.SetModalResult(mrOk); });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(f.closes, 1);

    QTimer::singleShot(0, &f, [&] {
        f.edit->setFocus();
        QTest::keyClick(f.edit, Qt::Key_Escape);
    });
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.shows, 2);
    EXPECT_EQ(f.closes, 2);

    QTimer::singleShot(0, &f, [&] { f.close(); });   // the close box
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.closes, 3);
}

TEST(LightBox, ShowsTheFormOverADimmedOverlayAndReturnsItsResult)
{
    Form f;
    bool overlaySeen = false;
    QTimer::singleShot(0, &f, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* o = qobject_cast<TfrmLigthBox*>(w); o && o->isVisible()) {
                overlaySeen = true;
                EXPECT_NEAR(o->windowOpacity(), 127.0 / 255.0, 0.01);
                EXPECT_TRUE(o->windowFlags() & Qt::FramelessWindowHint);
                EXPECT_EQ(o->palette().color(QPalette::Window), QColor(Qt::black));
                EXPECT_TRUE(o->windowState() & Qt::WindowMaximized);
            }
        }
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(MostraComLightBox(&f), mrOk);
    EXPECT_TRUE(overlaySeen);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmLigthBox*>(w), nullptr) << "the overlay is freed";
}

TEST(BusyCursor, RestoresTheCursorWhenItEnds)
{
    EXPECT_FALSE(BusyCursorShown());
    {
        TBusyCursor outer;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TBusyCursor inner;
            EXPECT_TRUE(BusyCursorShown());
        }
        EXPECT_TRUE(BusyCursorShown());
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
    EXPECT_TRUE(SaveScreenshot(&ind, png));
    EXPECT_GT(QFileInfo(png).size(), 0);
    ind.SetActive(false);
    EXPECT_FALSE(ind.Active());
}
