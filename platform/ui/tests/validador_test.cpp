/*
 * Runs the page validator on small forms built in memory and checks which controls fail, with
 * which message and in what order. A test puts controls on a page, giving each its rule as help
 * keyword and its label as hint, then calls ValidaGuia. The result form is not shown: a replaced
 * presenter records the messages, and the tests compare them. The presenter is shared by the whole
 * program, so the fixture puts the former one back when it ends.
 */
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/validador.h"

#include <QDate>
#include <QGroupBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// The presenter captures this object's address, so the fixture must stay where it was built until
// its destructor has restored the former presenter. The two pages are children of the form and are
// deleted with it.
struct Page {
    QWidget form;
    QWidget* page = new QWidget(&form);
    QWidget* other = new QWidget(&form);
    QStringList shown;
    int showings = 0;
    ValidadorPresenter previous;
    Page()
    {
        previous = SetValidadorPresenter([this](TfrmValidador* f, const QStringList& m) {
            ++showings;
            shown = m;
            // Checked on each showing: the memo must hold the same messages the presenter
            // receives, one to a line.
            EXPECT_EQ(f->mmErro->toPlainText(), m.join(QLatin1Char('\n')));
        });
    }
    ~Page() { SetValidadorPresenter(previous); }
    // The new control belongs to its parent, the validated page unless another is given, and is
    // deleted along with it.
    TEdit* edit(const QString& rule, const QString& hint, const QString& text, QWidget* parent = nullptr)
    {
        auto* e = new TEdit(parent ? parent : page);
        SetHelpKeyword(e, rule);
        SetHint(e, hint);
        e->SetText(text);
        return e;
    }
};

// Asks the program's clock and not the machine's, so expected values follow the same day as the
// rules. An offset of -1 gives yesterday.
QString today(int offset = 0)
{
    return qv::sys::Clock::today().addDays(offset).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TEST(Validador, APageWithoutRulesPassesSilently)
{
    Page p;
    // A control without a rule must not count as a failure, and a page that passes must not call
    // the presenter at all.
    new TEdit(p.page);
    EXPECT_TRUE(ValidaGuia(&p.form, p.page));
    EXPECT_EQ(p.showings, 0);
}

TEST(Validador, RulesAndTheirMessages)
{
    // The phrase is the part of the message after the field label; it stays empty for cases that
    // pass.
    struct Case {
        QString rule;
        QString value;
        bool passes;
        QString phrase;
    };
    const QString vazio = QStringLiteral("não pode estar vazio");
    const QString maior0 = QStringLiteral("deve ser maior que zero");
    const QString maiorIgual0 = QStringLiteral("deve ser maior ou igual a zero");
    // Blanks alone count as empty. Money text is read with its currency sign, dots for thousands
    // and a decimal comma, so "R$ 1.234,50" is above zero. An empty value acts like a zero,
    // failing ">0" and passing ">=0"; for dates it fails ">hoje" but passes "<=hoje". The word in
    // a date rule may be in capitals. A keyword that only resembles a rule is ignored, so its
    // empty control passes.
    const Case cases[] = {
        {QStringLiteral("<>''"), QStringLiteral("  "), false, vazio},
        {QStringLiteral("<>''"), QStringLiteral("x"), true, {}},
        {QStringLiteral("=S"), QStringLiteral("S"), true, {}},
        {QStringLiteral("=S"), QStringLiteral("N"), false, QStringLiteral("não está com valores corretos")},
        {QStringLiteral(">0"), QStringLiteral("R$ 1.234,50"), true, {}},
        {QStringLiteral(">0"), QStringLiteral("0,00"), false, maior0},
        {QStringLiteral(">0"), QString(), false, maior0},
        {QStringLiteral(">0"), QStringLiteral("abc"), false, maior0},
        {QStringLiteral(">=0"), QString(), true, {}},
        {QStringLiteral(">=0"), QStringLiteral("-1"), false, maiorIgual0},
        // A text that is no number is refused, not read as zero.
        {QStringLiteral(">=0"), QStringLiteral("abc"), false, maiorIgual0},
        {QStringLiteral(">hoje"), today(1), true, {}},
        {QStringLiteral(">hoje"), today(), false, QStringLiteral("deve ser maior que a data atual")},
        {QStringLiteral(">hoje"), QString(), false, QStringLiteral("deve ser maior que a data atual")},
        {QStringLiteral(">=hoje"), today(), true, {}},
        {QStringLiteral(">=hoje"), today(-1), false, QStringLiteral("deve ser maior ou igual a data atual")},
        {QStringLiteral("<=hoje"), today(), true, {}},
        {QStringLiteral("<=hoje"), QString(), true, {}},
        {QStringLiteral("<=hoje"), today(1), false, QStringLiteral("deve ser menor ou igual a data atual")},
        // An unreadable date is refused, not read as 31/12/1899.
        {QStringLiteral("<=hoje"), QStringLiteral("31/02/2020"), false,
            QStringLiteral("deve ser menor ou igual a data atual")},
        {QStringLiteral("<hoje"), today(), false, QStringLiteral("deve ser menor que a data atual")},
        {QStringLiteral("<hoje"), today(-1), true, {}},
        {QStringLiteral(">HOJE"), today(), false, QStringLiteral("deve ser maior que a data atual")},
        {QStringLiteral("<>\"\""), QString(), true, {}}, // not a rule
        {QStringLiteral("<>''x"), QString(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.rule + QStringLiteral(" / ") + c.value).toStdString());
        // A new page for each case keeps messages and controls of one rule out of the next.
        Page p;
        p.edit(c.rule, QStringLiteral("Valor"), c.value);
        EXPECT_EQ(ValidaGuia(&p.form, p.page), c.passes);
        if (c.passes)
            EXPECT_TRUE(p.shown.isEmpty());
        else
            EXPECT_EQ(p.shown, QStringList{QStringLiteral("Campo \"Valor\" ") + c.phrase});
    }
}

TEST(Validador, EmailMessageHasNoBlankAfterCampo)
{
    Page p;
    p.edit(QStringLiteral("Email"), QStringLiteral("E-mail"), QStringLiteral("fulano@empresa"));
    p.edit(QStringLiteral("email"), QStringLiteral("Outro"), QStringLiteral("a@b.com"));
    EXPECT_FALSE(ValidaGuia(&p.form, p.page));
    EXPECT_EQ(p.shown, QStringList{QStringLiteral("Campo\"E-mail\" não é um email válido")});
}

TEST(Validador, EmptyDateMasksAndMissingHints)
{
    Page p;
    auto* date = new TDateEdit(p.page);
    SetHelpKeyword(date, QStringLiteral("<>''"));
    SetHint(date, QStringLiteral("Data do Acidente"));
    auto* mask = new TMaskEdit(p.page);
    // In this Delphi mask the 1 keeps the literals in the text and the last part makes blanks the
    // filler. An untouched control may thus hold slashes between blanks and must still count as
    // empty.
    mask->SetEditMask(QStringLiteral("!99/99/0000;1; "));
    SetHelpKeyword(mask, QStringLiteral("<>''"));
    SetHint(mask, QStringLiteral("Admissão"));
    p.edit(QStringLiteral("<>''"), QString(), QString());
    // A radio group with nothing selected counts as empty.
    auto* rg = new TRadioGroup(p.page);
    rg->SetItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    SetHelpKeyword(rg, QStringLiteral("<>''"));
    SetHint(rg, QStringLiteral("Houve afastamento"));
    EXPECT_FALSE(ValidaGuia(&p.form, p.page));
    // Messages come in the order the controls were created, and an empty hint still gives a
    // message, with empty quotes. The extra parentheses keep the macro from splitting the list at
    // its commas.
    EXPECT_EQ(p.shown,
        (QStringList{QStringLiteral("Campo \"Data do Acidente\" não pode estar vazio"),
            QStringLiteral("Campo \"Admissão\" não pode estar vazio"),
            QStringLiteral("Campo \"\" não pode estar vazio"),
            QStringLiteral("Campo \"Houve afastamento\" não pode estar vazio")}));
    rg->SetItemIndex(1);
    EXPECT_EQ(ValorDoControle(rg), QStringLiteral("Não"));
}

TEST(Validador, ControlsUpToSixLevelsBelowThePageTakePart)
{
    Page p;
    // The group is level 1 below the page, the panel level 2 and the edit level 3.
    auto* group = new QGroupBox(p.page);
    auto* panel = new QWidget(group);
    p.edit(QStringLiteral("<>''"), QStringLiteral("Nível 3"), QString(), panel);
    QWidget* deep = p.page;
    // Six nested widgets fill levels 1 to 6, so the edit placed in the last one sits at level 7
    // and is left out even though it is empty.
    for (int i = 0; i < 6; ++i)
        deep = new QWidget(deep);
    p.edit(QStringLiteral("<>''"), QStringLiteral("Nível 7"), QString(), deep);
    // This edit is on the same form but under the other page, so it must not be checked.
    p.edit(QStringLiteral("<>''"), QStringLiteral("Outra página"), QString(), p.other);
    EXPECT_FALSE(ValidaGuia(&p.form, p.page));
    EXPECT_EQ(p.shown, QStringList{QStringLiteral("Campo \"Nível 3\" não pode estar vazio")});
}

TEST(Validador, FailedControlsArePaintedUntilCorrected)
{
    Page p;
    TEdit* e = p.edit(QStringLiteral(">0"), QStringLiteral("Quantidade"), QStringLiteral("0"));
    EXPECT_FALSE(ValidaGuia(&p.form, p.page));
    EXPECT_EQ(e->Color(), QColor(255, 106, 106));
    // The colour is read only after a second validation, which is what has to restore it; the test
    // does not expect typing alone to do so.
    e->SetText(QStringLiteral("3"));
    EXPECT_TRUE(ValidaGuia(&p.form, p.page));
    EXPECT_EQ(e->Color(), WindowColor());
}

TEST(Validador, AtMostFiftyMessages)
{
    Page p;
    // Of 60 failing controls the first 50 are reported. The size is asserted before front() is
    // called, which an empty list does not allow.
    for (int i = 0; i < 60; ++i)
        p.edit(QStringLiteral("<>''"), QString::number(i), QString());
    EXPECT_FALSE(ValidaGuia(&p.form, p.page));
    ASSERT_EQ(p.shown.size(), 50);
    EXPECT_EQ(p.shown.front(), QStringLiteral("Campo \"0\" não pode estar vazio"));
}

TEST(Validador, ResultForm)
{
    // The form is built directly, without a validation, to check what it has from its constructor.
    TfrmValidador f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Validação de Informações"));
    EXPECT_EQ(f.btnGravar->text(), QStringLiteral("Verificar"));
    EXPECT_EQ(Tag(f.btnGravar), 1);
    EXPECT_TRUE(f.mmErro->isReadOnly());
}

TEST(Validador, TodayIsTheProgramClocksDate)
{
    // The server's clock is ten days behind the machine's: "hoje" is the server's day.
    qv::sys::OffsetClock skewed;
    // The first factor makes the whole product 64 bits wide. Ten days are 864,000,000 ms, but from
    // 25 days on the product would no longer fit in 32 bits.
    skewed.setOffsetMs(-qint64(10) * 24 * 3600 * 1000);
    // Declared after the clock it installs, so it ends before that clock is destroyed.
    qv::sys::ScopedClock scope(skewed);
    const QString serverToday = qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
    const QString serverTomorrow = qv::sys::Clock::today().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    Page p;
    // By the machine's clock the results would be reversed: the server's today is ten days past
    // and would fail ">=hoje", while its tomorrow is nine days past and would pass "<=hoje".
    p.edit(QStringLiteral(">=hoje"), QStringLiteral("Início"), serverToday);
    p.edit(QStringLiteral("<=hoje"), QStringLiteral("Fim"), serverTomorrow);
    EXPECT_FALSE(ValidaGuia(&p.form, p.page));
    EXPECT_EQ(p.shown, QStringList{QStringLiteral("Campo \"Fim\" deve ser menor ou igual a data atual")});
}
