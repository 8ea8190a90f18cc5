/*
 * Drives the form controls through real focus changes and key events, then checks the text-tidying
 * and mask functions against tables of inputs. A focus test puts its controls in a Window, has
 * showActive bring it up, moves the focus from one control to another and reads back colours, text
 * or the boxes a DialogRecorder caught. The data-bound tests add an in-memory dataset and follow a
 * value from field to control and back. The settings behind TActiveTunning::Instance() and the
 * installed name caser outlive a single test, so the tests that change them must put them back.
 */
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/tunning.h"
#include "ui_test_support.h"

#include "platform/text/rtf.h"
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::ui;
using qv::ui::test::DialogRecorder;
using qv::ui::test::showActive;

namespace {

// The exact tint expected on a focused control. It must equal the default of
// TActiveTunning::ColorFocused(), which a test below compares with it, so the two change together.
const QColor kFocus(236, 243, 251);

// A bare top-level widget with a vertical layout. w must stay declared before lay, whose
// initialiser uses its address. Added controls become children of w and are deleted with it, so
// the tests never delete them.
struct Window {
    QWidget w;
    QVBoxLayout* lay = new QVBoxLayout(&w);
    // Hands back the pointer with its concrete type, so a control can be created, placed and kept
    // in one expression.
    template <class T> T* add(T* c)
    {
        lay->addWidget(c);
        return c;
    }
};

} // namespace

TEST(Interposers, FocusTintAndRestoreOfTheColourTheControlHad)
{
    Window win;
    auto* a = win.add(new TEdit);
    auto* b = win.add(new TEdit);
    auto* memo = win.add(new TMemo);
    auto* combo = win.add(new TComboBox);
    // A colour of its own tells "give back what the control had" apart from "reset to the window
    // colour"; with the default colour both would pass the check after leaving.
    a->SetColor(QColor(255, 255, 200)); // not the window colour
    int entered = 0;
    QColor colourAtEnter;
    // The slot runs while setFocus is still working, so it captures the colour at the moment of
    // the signal, not the final one.
    QObject::connect(a, &TEdit::OnEnter, [&] {
        ++entered;
        colourAtEnter = a->Color();
    });
    // An assertion, because in a window that is not active setFocus gives no real focus and the
    // checks below would mean nothing.
    ASSERT_TRUE(showActive(&win.w));
    a->setFocus();
    EXPECT_EQ(a->Color(), kFocus);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(colourAtEnter, kFocus) << "the enter event sees the tint already on";

    b->setFocus();
    EXPECT_EQ(a->Color(), QColor(255, 255, 200));
    EXPECT_EQ(b->Color(), kFocus);
    memo->setFocus();
    // b and memo were never given a colour, so what they get back is the window colour.
    EXPECT_EQ(b->Color(), WindowColor());
    EXPECT_EQ(memo->Color(), kFocus);
    combo->setFocus();
    EXPECT_EQ(memo->Color(), WindowColor());
    EXPECT_EQ(combo->Color(), kFocus);
}

TEST(Interposers, RadioGroupShowsItsParentsColourAgainAfterLeaving)
{
    Window win;
    auto* edit = win.add(new TEdit);
    auto* rg = win.add(new TRadioGroup(QStringLiteral("Sexo")));
    rg->SetItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")});
    ASSERT_TRUE(showActive(&win.w));
    EXPECT_TRUE(rg->ParentBackground());
    // The focus goes to a button inside the group, not to the group itself, yet it is the group
    // that must count as entered: it takes the tint and stops showing its parent's colour.
    rg->Button(0)->setFocus();
    EXPECT_FALSE(rg->ParentBackground());
    EXPECT_EQ(rg->Color(), kFocus);
    rg->Button(1)->setFocus(); // inside the group: still entered
    EXPECT_TRUE(rg->Entered());
    edit->setFocus();
    EXPECT_TRUE(rg->ParentBackground());
    EXPECT_FALSE(rg->Entered());
    EXPECT_NE(rg->Color(), kFocus);
}

// Refusal has two visible effects, one message box and the focus back in the date edit, and both
// are checked for each text.
TEST(Interposers, DateEditBeforeNineteenHundredCannotBeLeft)
{
    DialogRecorder boxes;
    Window win;
    auto* date = win.add(new TDateEdit);
    auto* next = win.add(new TEdit);
    auto* bound = win.add(new TDateEdit);
    bound->CheckOnExit = false; // the data-bound kind accepts any date
    ASSERT_TRUE(showActive(&win.w));

    struct Case {
        QString text;
        bool refused;
    };
    // The first two texts are neighbouring days on either side of the limit: 31/12/1899 is the
    // last one refused, 01/01/1900 the first one accepted.
    const Case cases[] = {
        {QStringLiteral("31/12/1899"), true},
        {QStringLiteral("01/01/1900"), false},
        {QString(), false},
        {QStringLiteral("31/02/2020"), true}, // no such day
        {QStringLiteral("15/06/2024"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Emptied for each case, so that the count and requests[0] belong to this text alone.
        boxes.requests.clear();
        date->setFocus();
        date->SetText(c.text);
        next->setFocus();
        // Runs the event loop until the count fits, since the box may come after setFocus has
        // returned. For an accepted text 0 fits at once, so the short wait that follows gives a
        // late refusal time to pull the focus back before hasFocus is read.
        QTRY_COMPARE(int(boxes.requests.size()), c.refused ? 1 : 0);
        QTest::qWait(5);
        if (c.refused) {
            EXPECT_EQ(boxes.requests[0].text, QStringLiteral("Data inválida!"));
            EXPECT_EQ(boxes.requests[0].caption, QStringLiteral("Atenção"));
            EXPECT_TRUE(date->hasFocus());
            // Without this the refused text would still hold the focus here, and the next case
            // could not start from a clean edit.
            date->Clear();
            next->setFocus();
            EXPECT_TRUE(next->hasFocus()) << "a blank date may be left";
        } else {
            EXPECT_TRUE(next->hasFocus());
        }
    }
    boxes.requests.clear();
    bound->setFocus();
    bound->SetText(QStringLiteral("31/12/1899"));
    next->setFocus();
    QTest::qWait(5);
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ(bound->Date(), QDate(1899, 12, 31));
}

// Return runs the tidying on the combo's text. "42" has no letters to capitalise and stays. With
// tag 5 "joao" also stays, where tag 0 would have made it "Joao".
TEST(Interposers, ComboTidiesOnEnterOnlyWithTagZero)
{
    Window win;
    auto* combo = win.add(new TComboBox);
    ASSERT_TRUE(showActive(&win.w));
    combo->setFocus();
    combo->SetText(QStringLiteral("maria da silva"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(combo->Text(), QStringLiteral("Maria da Silva"));
    combo->SetText(QStringLiteral("42"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(combo->Text(), QStringLiteral("42"));
    SetTag(combo, 5);
    combo->SetText(QStringLiteral("joao"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(combo->Text(), QStringLiteral("joao"));
}

// Desabilita changes four things: text, read-only state, colour and tab order. MudarEstado(true)
// is checked for undoing the last three; the cleared text is not expected back.
TEST(Interposers, DisablingAPlainEditClearsIt)
{
    TEdit e;
    e.SetText(QStringLiteral("texto"));
    e.Desabilita();
    EXPECT_TRUE(e.Text().isEmpty());
    EXPECT_TRUE(e.isReadOnly());
    EXPECT_EQ(e.Color(), ButtonFaceColor());
    EXPECT_FALSE(e.focusPolicy() & Qt::TabFocus);
    e.MudarEstado(true);
    EXPECT_FALSE(e.isReadOnly());
    EXPECT_EQ(e.Color(), WindowColor());
    EXPECT_TRUE(e.focusPolicy() & Qt::TabFocus);
}

// The shared case is read when an edit is constructed, not when keys arrive: it is back to normal
// before anything is typed, and the first edit still gives "ABC".
TEST(Interposers, SharedCharacterCaseAtCreationAndDesignCaseWins)
{
    TActiveTunning* t = TActiveTunning::Instance();
    EXPECT_EQ(t->CharCase(), TEditCharCase::ecNormal);
    EXPECT_EQ(t->ColorFocused(), kFocus);
    t->SetCharCase(TEditCharCase::ecUpperCase);
    TEdit shared;
    TEdit designed;
    designed.SetCharCase(TEditCharCase::ecNormal); // the screen's design
    // Must come after both constructions and before the typing. It also restores the setting for
    // the tests that run later.
    t->SetCharCase(TEditCharCase::ecNormal);
    QTest::keyClicks(&shared, QStringLiteral("abc"));
    QTest::keyClicks(&designed, QStringLiteral("abc"));
    EXPECT_EQ(shared.Text(), QStringLiteral("ABC"));
    EXPECT_EQ(designed.Text(), QStringLiteral("abc"));
}

TEST(Interposers, ComponentPackControlsTakeTheStyleControllersDisabledLook)
{
    Window win;
    // Keep the order: pack[1] is cast to TcxButtonEdit further down without a check.
    std::vector<QWidget*> pack = {win.add(new TcxTextEdit), win.add(new TcxButtonEdit), win.add(new TcxDateEdit),
        win.add(new TcxDBTextEdit), win.add(new TcxMemo), win.add(new TcxDBMemo), win.add(new TcxDBLookupComboBox),
        win.add(new TcxComboBox), win.add(new TcxCalcEdit), win.add(new TcxDBSpinEdit), win.add(new TcxCheckBox)};
    for (QWidget* w : pack) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setEnabled(false);
        // Disabled controls get the button face as background but keep the application's normal
        // text colour, so their contents stay readable instead of greyed.
        EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Base), ButtonFaceColor());
        EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Text),
            QApplication::palette().color(QPalette::WindowText));
    }
    // The pack's button edit reports its button.
    auto* be = static_cast<TcxButtonEdit*>(pack[1]);
    int cliques = 0;
    // Index 0 adds 1 and any other index adds 100, so a total of 1 proves one signal with index 0;
    // two signals would give 2, a wrong index at least 100.
    QObject::connect(be, &TcxButtonEdit::OnButtonClick, [&](int i) { cliques += i == 0 ? 1 : 100; });
    be->Button->trigger();
    EXPECT_EQ(cliques, 1);
    // The labelled edit's caption names it.
    auto* le = win.add(new TLabeledEdit(QStringLiteral("Nome"), &win.w));
    EXPECT_EQ(le->EditLabel->text(), QStringLiteral("Nome"));
    EXPECT_EQ(le->EditLabel->buddy(), le);
}

TEST(Interposers, DataBoundRichEditShowsTheStoredRtfAndWritesRtfBack)
{
    using namespace qv::data;
    // The dataset and its source are declared before the window, so the controls bound to them are
    // destroyed first.
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef(QStringLiteral("NUCCABECALHORELATORIO"), FieldType::Memo));
    cds.CreateDataSet();
    // In RTF \'e7 is a character given by its hexadecimal code, the "ç" expected in the control's
    // text.
    cds.AppendRecord({QStringLiteral("{\\rtf1\\ansi Cabe\\'e7alho}")});
    TDataSource ds(&cds);
    Window win;
    auto* re = win.add(new TDBRichEdit);
    auto* outro = win.add(new TEdit);
    re->SetDataSource(&ds);
    re->SetDataField(QStringLiteral("NUCCABECALHORELATORIO"));
    // The stored RTF is shown as its text, accents decoded.
    EXPECT_EQ(re->toPlainText(), QStringLiteral("Cabeçalho"));
    ASSERT_TRUE(showActive(&win.w));
    re->setFocus();
    // The typed text has to land after the stored one for the result to read "Cabeçalho x".
    re->moveCursor(QTextCursor::End);
    QTest::keyClicks(re, QStringLiteral(" x"));
    // Leaving the control is what the test relies on to have the edit in the record; the dataset
    // is then still in Edit, and Post stores it.
    outro->setFocus();
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    cds.Post();
    // What goes back to the field is RTF again, holding the edited text.
    const QString stored = cds.FieldByName(QStringLiteral("NUCCABECALHORELATORIO"))->AsString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf1"))) << stored.toStdString();
    EXPECT_EQ(qv::text::rtfToPlainText(stored.toLatin1()).trimmed(), QStringLiteral("Cabeçalho x"));
}

// A lookup box bound to no field (a chooser over a list): the row picked with
// the keyboard stays picked, also when the list is read again.
TEST(Interposers, UnboundLookupKeepsThePickedRow)
{
    using namespace qv::data;
    TClientDataSet lista;
    lista.FieldDefs().Add(fieldDef(QStringLiteral("CODIGO"), FieldType::Integer));
    lista.FieldDefs().Add(fieldDef(QStringLiteral("NOME"), FieldType::String, 30));
    lista.CreateDataSet();
    lista.AppendRecord({10, QStringLiteral("Primeiro")});
    lista.AppendRecord({20, QStringLiteral("Segundo")});
    TDataSource ds(&lista);
    Window win;
    auto* box = win.add(new TDBLookupComboBox);
    box->SetKeyField(QStringLiteral("CODIGO"));
    box->SetListField(QStringLiteral("NOME"));
    box->SetListSource(&ds);
    int mudou = 0;
    QObject::connect(box, &TDBLookupComboBox::OnChange, box, [&] { ++mudou; });
    EXPECT_FALSE(box->KeyValue().isValid());
    ASSERT_TRUE(showActive(&win.w));
    box->setFocus();
    // From no pick the first Down takes row one (key 10), the second moves to row two (key 20).
    // Each step raises OnChange once, hence 2.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->KeyValue().toInt(), 10);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->KeyValue().toInt(), 20);
    EXPECT_EQ(box->Text(), QStringLiteral("Segundo"));
    EXPECT_EQ(mudou, 2);
    box->RefreshList();
    EXPECT_EQ(box->KeyValue().toInt(), 20);
    // An invalid QVariant is how the pick is cleared.
    box->SetKeyValue(QVariant());
    EXPECT_FALSE(box->KeyValue().isValid());
}

TEST(Tidying, NamesAreCapitalisedAndParticlesLowered)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Words already in capitals stay, leading spaces stay and trailing ones go, and a particle is
    // lowered even as the first word. In the last two inputs one character becomes two letters, so
    // the result cannot be built by replacing characters one for one. The final literal is split
    // because "a" is a hexadecimal digit and would be read as part of the escape before it.
    const Case cases[] = {
        {"maria da silva", "Maria da Silva"},
        {"JOSE DA SILVA", "JOSE DA SILVA"},
        {"ana e joao", "Ana e Joao"},
        {"da costa", "da Costa"},
        {"  paulo", "  Paulo"},
        {"x s", "X s"},
        {"joão   ", "João"},
        {"ÉRICA dos santos", "ÉRICA dos Santos"},
        {"\xef\xac\x81lho", "Filho"},
        {"\xc3\x9f"
         "a",
            "Ssa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultNomeProprio(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Tidying, TextsThatAreNotNamesAreLeftAsTyped)
{
    struct Case {
        QString text;
        TidyContext ctx;
        QString out;
    };
    // Each context gives one reason to leave a text alone, by field name or by the password flag.
    // nome is the ordinary field, where only the text itself can prevent the tidying.
    TidyContext login;
    login.fieldName = QStringLiteral("USULOGIN");
    TidyContext senha;
    senha.fieldName = QStringLiteral("USUSENHA");
    TidyContext pass;
    pass.password = true;
    TidyContext email;
    email.fieldName = QStringLiteral("EMPEMAIL");
    TidyContext nome;
    nome.fieldName = QStringLiteral("FUNNOME");
    // "segredo forte" and "fulano de tal" look like names, so only their context protects them.
    // Under nome the address forms and the long hexadecimal text are recognised by their content,
    // and a text of blanks becomes empty.
    const Case cases[] = {
        {QStringLiteral("   "), nome, QString()},
        {QStringLiteral("123"), nome, QStringLiteral("123")},
        {QStringLiteral(" -45"), nome, QStringLiteral(" -45")},
        {QStringLiteral("maria da silva"), nome, QStringLiteral("Maria da Silva")},
        {QStringLiteral("joao.silva"), login, QStringLiteral("joao.silva")},
        {QStringLiteral("segredo forte"), senha, QStringLiteral("segredo forte")},
        {QStringLiteral("segredo forte"), pass, QStringLiteral("segredo forte")},
        {QStringLiteral("contato@empresa.com.br"), nome, QStringLiteral("contato@empresa.com.br")},
        {QStringLiteral("fulano de tal"), email, QStringLiteral("fulano de tal")},
        {QStringLiteral("http://exemplo.com/a"), nome, QStringLiteral("http://exemplo.com/a")},
        {QStringLiteral("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8"), nome,
            QStringLiteral("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TidyText(c.text, c.ctx), c.out) << c.text.toStdString();
}

TEST(Tidying, InstalledNameCaserIsUsed)
{
    SetNameCaser([](const QString& t) { return QStringLiteral("<") + t + QStringLiteral(">"); });
    EXPECT_EQ(TidyText(QStringLiteral("ana")), QStringLiteral("<ana>"));
    // A null caser brings the default back; without this every later tidied name would come out in
    // angle brackets.
    SetNameCaser(nullptr);
    EXPECT_EQ(TidyText(QStringLiteral("ana")), QStringLiteral("Ana"));
}

TEST(Masks, DelphiMasksBecomeQtMasks)
{
    // The digit signs swap meaning: 9 is an optional digit in Delphi and a required one in Qt, and
    // 0 the reverse. The leading "!" and the middle part (1 or 0) are dropped; the last part stays
    // as Qt's blank character, even when it is a space.
    EXPECT_EQ(DelphiMaskToQt(QStringLiteral("!99/99/0000;1;_")), QStringLiteral("00/00/9999;_"));
    EXPECT_EQ(DelphiMaskToQt(QStringLiteral("00.000.000/0000-00;0;_")), QStringLiteral("99.999.999/9999-99;_"));
    EXPECT_EQ(DelphiMaskToQt(QStringLiteral("(00)00000-0000;0; ")), QStringLiteral("(99)99999-9999; "));
    EXPECT_EQ(DelphiMaskToQt(QStringLiteral(">LL;0;_")), QStringLiteral(">AA;_"));
    EXPECT_EQ(DelphiMaskToQt(QString()), QString());
}
