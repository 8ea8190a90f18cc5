// The masked boxes as the user meets them: digits typed key by key into a bound
// edit with the field's edit mask, then Tab (or Enter) out of it; what the box
// shows, what the field holds and what a box reading the field again shows.
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "ui_test_support.h"

#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

struct Mascara {
    const char* oque;
    const char* mascara; // the field's edit mask, as the catalog or the screen gives it
    int tamanho; // the field's size
    const char* digitado; // keys typed
    const char* mostrado; // the box after leaving it
    const char* valor; // the field's value ("" = null)
};

// Every mask the screens give a text field.
const Mascara kMascaras[] = {
    {"CPF", "999.999.999-99;0; ", 11, "52998224725", "529.982.247-25", "52998224725"},
    {"CPF typed with its dots", "999.999.999-99;0; ", 11, "529.982.247-25", "529.982.247-25", "52998224725"},
    {"CPF half typed", "999.999.999-99;0; ", 11, "529982", "529.982.   -  ", "529982"},
    {"CNPJ", "99.999.999/9999-99;0;_", 14, "11222333000181", "11.222.333/0001-81", "11222333000181"},
    {"CEP", "99999-999;0; ", 8, "01310100", "01310-100", "01310100"},
    {"CEP, underscore blanks", "99999-999;0;_", 8, "01310100", "01310-100", "01310100"},
    {"DDD", "99;0;_", 2, "11", "11", "11"},
    {"phone", "9999-9999;0;_", 8, "32165498", "3216-5498", "32165498"},
    {"CPF in a CPF/CNPJ box", "##############;0; ", 14, "52998224725", "52998224725   ", "52998224725"},
    {"CNPJ in a CPF/CNPJ box", "##############;0; ", 14, "11222333000181", "11222333000181", "11222333000181"},
    {"time", "99:99;1;_", 5, "0830", "08:30", "08:30"},
    {"time, leading blanks", "!90:00;1;_", 5, "0830", "08:30", "08:30"},
    {"nothing typed", "999.999.999-99;0; ", 11, "", "   .   .   -  ", ""},
};

struct Tela {
    TClientDataSet cds;
    TDataSource ds{&cds};
    QWidget janela;
    TDBEdit* edit = new TDBEdit(&janela);
    TEdit* depois = new TEdit(&janela);
    explicit Tela(const Mascara& m)
    {
        TFieldDef d = fieldDef(QStringLiteral("CAMPO"), FieldType::String, m.tamanho);
        d.editMask = QString::fromLatin1(m.mascara);
        cds.FieldDefs().Add(d);
        cds.CreateDataSet();
        cds.Append();
        auto* lay = new QVBoxLayout(&janela);
        lay->addWidget(edit);
        lay->addWidget(depois);
        edit->SetDataSource(&ds);
        edit->SetDataField(QStringLiteral("CAMPO"));
    }
    TField* campo() const { return cds.FieldByName(QStringLiteral("CAMPO")); }
};

} // namespace

TEST(Mascaras, TypedDigitsAreKeptOnLeavingTheBox)
{
    for (const Mascara& m : kMascaras) {
        for (const Qt::Key sai : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(m.oque) + (sai == Qt::Key_Tab ? " + Tab" : " + Enter"));
            Tela t(m);
            ASSERT_TRUE(test::showActive(&t.janela));
            t.depois->setFocus(Qt::TabFocusReason);
            QTest::keyClick(t.depois, Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_TRUE(t.edit->hasFocus());
            QTest::keyClicks(t.edit, QString::fromLatin1(m.digitado));
            QTest::keyClick(t.edit, sai);
            if (sai == Qt::Key_Return)
                t.depois->setFocus(Qt::TabFocusReason);
            EXPECT_FALSE(t.edit->hasFocus());
            EXPECT_EQ(t.edit->displayText(), QString::fromLatin1(m.mostrado));
            const QString valor = QString::fromLatin1(m.valor);
            EXPECT_EQ(t.campo()->IsNull(), valor.isEmpty());
            EXPECT_EQ(t.campo()->AsString(), valor);
            // Posted and shown again by a new box, the value reads the same.
            t.cds.Post();
            TDBEdit outra;
            outra.SetDataSource(&t.ds);
            outra.SetDataField(QStringLiteral("CAMPO"));
            EXPECT_EQ(outra.displayText(), QString::fromLatin1(m.mostrado));
            EXPECT_EQ(t.campo()->AsString(), valor);
        }
    }
}

TEST(Mascaras, MaskedValueFollowsTheSaveLiteralsPart)
{
    EXPECT_FALSE(MaskSavesLiterals(QStringLiteral("99999-999;0; ")));
    EXPECT_TRUE(MaskSavesLiterals(QStringLiteral("99:99;1;_")));
    EXPECT_TRUE(MaskSavesLiterals(QStringLiteral("99:99")));
    QLineEdit e;
    e.setInputMask(DelphiMaskToQt(QStringLiteral("99999-999;0; ")));
    e.setText(QStringLiteral("01310100"));
    EXPECT_EQ(MaskedValue(&e, false), QStringLiteral("01310100"));
    EXPECT_EQ(MaskedValue(&e, true), QStringLiteral("01310-100"));
    e.setText(QStringLiteral("0131"));
    EXPECT_EQ(MaskedValue(&e, true), QStringLiteral("0131 -"));
    EXPECT_EQ(MaskedValue(&e, false), QStringLiteral("0131"));
    e.setInputMask(QString());
    e.setText(QStringLiteral(" texto  "));
    EXPECT_EQ(MaskedValue(&e, false), QStringLiteral(" texto  "));
}

// A drop-down button: its arrow part opens the menu without clicking the
// button; the rest of it clicks without opening the menu; Alt+Down and F4 open
// it from the keyboard; a disabled one does neither.
TEST(BotaoMenu, ArrowOpensTheMenuAndTheRestClicks)
{
    QWidget janela;
    auto* lay = new QVBoxLayout(&janela);
    auto* b = new TcxButton(QStringLiteral("Novo"), &janela);
    auto* menu = new QMenu(b);
    QAction* importar = menu->addAction(QStringLiteral("Importar"));
    b->SetDropDownMenu(menu);
    lay->addWidget(b);
    ASSERT_TRUE(test::showActive(&janela));
    QSignalSpy cliques(b, &QPushButton::clicked);
    QSignalSpy escolhas(importar, &QAction::triggered);
    ASSERT_FALSE(b->DropDownArrowRect().isEmpty());
    EXPECT_GE(b->width(), QPushButton(QStringLiteral("Novo")).sizeHint().width());

    QTest::mouseClick(b, Qt::LeftButton, {}, b->DropDownArrowRect().center());
    QTRY_VERIFY(menu->isVisible());
    EXPECT_EQ(cliques.count(), 0);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(importar).center());
    QTRY_COMPARE(escolhas.count(), 1);
    QTRY_VERIFY(!menu->isVisible());

    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    EXPECT_EQ(cliques.count(), 1);
    QTest::qWait(20);
    EXPECT_FALSE(menu->isVisible());

    for (const auto& [tecla, mod] : {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        b->setFocus();
        QTest::keyClick(b, tecla, mod);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }
    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->DropDownArrowRect().center());
    QTest::qWait(20);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(cliques.count(), 1);

    b->SetDropDownMenu(nullptr);
    EXPECT_TRUE(b->DropDownArrowRect().isEmpty());
}

// A list of states made a choose-only list on a field that holds nothing
// shows nothing and writes nothing: the first item is no choice; a stored
// state is shown as stored.
TEST(Combos, AListStyleComboOnAnEmptyFieldShowsNoItem)
{
    for (const char* guardado : {"", "SP"}) {
        SCOPED_TRACE(guardado);
        TClientDataSet cds;
        TDataSource ds(&cds);
        cds.FieldDefs().Add(fieldDef(QStringLiteral("UF"), FieldType::String, 2));
        cds.CreateDataSet();
        cds.Append();
        if (*guardado)
            cds.FieldByName(QStringLiteral("UF"))->SetAsString(QString::fromLatin1(guardado));
        cds.Post();
        TDBComboBox combo;
        {
            const QSignalBlocker semSinais(&combo);
            combo.addItems({QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("SP")});
        }
        combo.SetDataSource(&ds);
        combo.SetDataField(QStringLiteral("UF"));
        combo.SetStyleList(true);
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(guardado));
        cds.Edit();
        cds.Post();
        EXPECT_EQ(cds.FieldByName(QStringLiteral("UF"))->AsString(), QString::fromLatin1(guardado));
    }
}
