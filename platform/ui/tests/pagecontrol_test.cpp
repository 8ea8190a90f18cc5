/*
 * Drives a three-page wizard and a plain page control through their buttons and tabs, checking
 * page moves, validation, event order and layout. In the wizard, Next and Finish validate the page
 * first and raise their events only if it passes, while Back and Cancel skip validation. A fixture
 * builds the pages and replaces the validation presenter with one that collects messages, so a
 * failed check shows up as text in a list. The tests compare that list and the logged events with
 * the active page.
 */
#include "platform/data/dataset.h"
#include "platform/ui/form.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/validador.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv::ui;
using qv::ui::test::DialogRecorder;

namespace {

// Three pages on a form, with one required box on the first page only. The presenter is shared
// outside the fixture, so the constructor saves the one in place and the destructor puts it back;
// otherwise later tests would call a lambda holding a dead fixture.
struct Wizard {
    TForm form;
    TActivePageControl* pc = new TActivePageControl(&form);
    TActiveTabSheet* p1 = new TActiveTabSheet(pc, QStringLiteral("Funcionário"));
    TActiveTabSheet* p2 = new TActiveTabSheet(pc, QStringLiteral("Acidente"));
    TActiveTabSheet* p3 = new TActiveTabSheet(pc, QStringLiteral("Testemunhas"));
    TEdit* nome = nullptr;
    // Events in the order raised, with the sending page and the button. A validation failure
    // leaves both lists untouched.
    std::vector<std::pair<TActiveTabSheet*, TbBotao>> before, after;
    QStringList shown;
    ValidadorPresenter previous;

    Wizard()
    {
        auto* lay = new QVBoxLayout(&form);
        lay->addWidget(pc);
        auto* l1 = new QVBoxLayout(p1);
        nome = new TEdit(p1);
        // The help keyword carries the validation rule, here that the text must differ from empty,
        // and the hint supplies the field name used in the message. Removing either breaks the
        // expected text in the first test.
        SetHelpKeyword(nome, QStringLiteral("<>''"));
        SetHint(nome, QStringLiteral("Nome"));
        l1->addWidget(nome);
        for (TActiveTabSheet* p : {p1, p2, p3}) {
            p->BeforeClickBotao = [this](QObject* s, TbBotao b) {
                // The cast relies on the page itself being passed as the sender.
                before.push_back({static_cast<TActiveTabSheet*>(s), b});
            };
            p->ClickBotao = [this](QObject* s, TbBotao b) { after.push_back({static_cast<TActiveTabSheet*>(s), b}); };
        }
        previous = SetValidadorPresenter([this](TfrmValidador*, const QStringList& m) { shown << m; });
        form.resize(520, 360);
    }
    ~Wizard() { SetValidadorPresenter(previous); }
};

} // namespace

TEST(Wizard, NextValidatesThePageAndMovesOn)
{
    Wizard w;
    // The name box is still empty, so validation stops the click before either event, and the page
    // stays where it was.
    w.p1->btnProximo()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p1);
    EXPECT_EQ(w.shown, QStringList{QStringLiteral("Campo \"Nome\" não pode estar vazio")});
    EXPECT_TRUE(w.before.empty());
    EXPECT_TRUE(w.after.empty());

    // Filling the box lets the same click through: one event before, one after, and the second
    // page becomes active.
    w.nome->SetText(QStringLiteral("Ana"));
    w.p1->btnProximo()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p2);
    ASSERT_EQ(w.before.size(), 1u);
    EXPECT_EQ(w.before[0].second, TbBotao::bProximo);
    ASSERT_EQ(w.after.size(), 1u);

    // A page that is not the active one does not react to its buttons.
    w.p1->btnProximo()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p2);
    EXPECT_EQ(w.after.size(), 1u);
}

TEST(Wizard, NextOnTheLastPageRaisesBothEventsAndStays)
{
    Wizard w;
    // The last page has no required box, so Next passes validation. With no page to move to, both
    // events still fire and the page stays active.
    w.pc->SetActivePage(w.p3);
    w.p3->btnProximo()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p3);
    ASSERT_EQ(w.before.size(), 1u);
    ASSERT_EQ(w.after.size(), 1u);
    EXPECT_EQ(w.after[0].second, TbBotao::bProximo);
}

TEST(Wizard, BackGoesToThePreviousOrTheNamedPageWithoutValidating)
{
    Wizard w;
    // Back on the first page has nowhere to go, yet raises both events. The empty name box
    // produces no message, as the check on the collected list further down confirms.
    w.p1->btnAnterior()->click(); // first page, no GuiaAnterior
    EXPECT_EQ(w.pc->ActivePage(), w.p1);
    EXPECT_EQ(w.before.size(), 1u);
    EXPECT_EQ(w.after.size(), 1u);
    EXPECT_EQ(w.after[0].second, TbBotao::bAnterior);

    w.pc->SetActivePage(w.p3);
    // A named previous page takes precedence over the neighbour: from the third page, Back lands
    // on the first and not the second. The second page names none, so it falls back to the page
    // before it.
    w.p3->GuiaAnterior = w.p1;
    w.p3->btnAnterior()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p1) << "skips the pages between";
    EXPECT_TRUE(w.shown.isEmpty());

    w.pc->SetActivePage(w.p2);
    w.p2->btnAnterior()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p1);
}

TEST(Wizard, FinishValidatesAndLeavesTheSavingToTheScreen)
{
    Wizard w;
    // The first click fails on the empty name and raises no event after it. Once the name is
    // filled, the click reports the finish button but neither changes page nor saves anything; the
    // ClickBotao handler is where a screen does its saving.
    w.p1->btnFinalizar()->click();
    EXPECT_TRUE(w.after.empty());
    w.nome->SetText(QStringLiteral("Ana"));
    w.p1->btnFinalizar()->click();
    ASSERT_EQ(w.after.size(), 1u);
    EXPECT_EQ(w.after[0].second, TbBotao::bFinalzar);
    EXPECT_EQ(w.pc->ActivePage(), w.p1);
}

TEST(Wizard, CancelAsksWhenToldAndClosesTheForm)
{
    DialogRecorder boxes;
    Wizard w;
    w.pc->MensagemSaida = true;
    w.form.show();
    // Scripts the reply to the next question as no, so the form must stay open. The later yes lets
    // the same button close it.
    boxes.answers = {false};
    w.p1->btnFechar()->click();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].caption, QStringLiteral("Pergunta"));
    EXPECT_EQ(boxes.requests[0].text, QStringLiteral("Deseja Cancelar as Alterações?"));
    EXPECT_TRUE(boxes.requests[0].defaultNo);
    ASSERT_EQ(w.after.size(), 1u) << "ClickBotao runs before the question";
    EXPECT_EQ(w.after[0].second, TbBotao::bFechar);
    // Cancel raises only ClickBotao; BeforeClickBotao is not called for it.
    EXPECT_TRUE(w.before.empty());
    EXPECT_TRUE(w.form.isVisible());

    boxes.answers = {true};
    w.p1->btnFechar()->click();
    EXPECT_FALSE(w.form.isVisible());
}

TEST(Wizard, TabChangesValidateOnlyWhenToldTo)
{
    Wizard w;
    // The form is shown so that the tab bar is laid out before it is clicked by position.
    w.form.show();
    QTabBar* bar = w.pc->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(w.pc->ActivePage(), w.p1);
    EXPECT_EQ(w.shown.size(), 1);
    // The refused change must also be undone on the bar, or the highlighted tab would no longer
    // match the visible page.
    EXPECT_EQ(bar->currentIndex(), 0);

    // Switches off validation for tab clicks only. The message count stays at 1 after the tab
    // click and rises to 2 when Next is pressed on the still empty first page.
    w.pc->ValidaComponentes = false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(w.pc->ActivePage(), w.p2);
    EXPECT_EQ(w.shown.size(), 1);
    // The buttons still validate.
    w.pc->SetActivePage(w.p1);
    w.p1->btnProximo()->click();
    EXPECT_EQ(w.shown.size(), 2);
}

TEST(Wizard, HiddenTabsLeaveThePagesReachableByTheButtons)
{
    Wizard w;
    for (TActiveTabSheet* p : {w.p1, w.p2, w.p3})
        p->SetExibeGuia(false);
    // Hidden pages lose their tabs altogether, so a tab index cannot be used as a page index here.
    EXPECT_EQ(w.pc->TabBar()->count(), 0);
    w.nome->SetText(QStringLiteral("Ana"));
    w.p1->btnProximo()->click();
    EXPECT_EQ(w.pc->ActivePage(), w.p2);
    w.p2->SetBotaoProximo(false);
    EXPECT_FALSE(w.p2->btnProximo()->isEnabled());
}

TEST(Wizard, CancelDiscardsTheDataSourcesEditBeforeClosing)
{
    Wizard w;
    qv::data::TClientDataSet cds;
    cds.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("NOME"), qv::data::FieldType::String, 20));
    cds.CreateDataSet();
    cds.AppendRecord({QStringLiteral("Ana")});
    qv::data::TDataSource ds(&cds);
    w.pc->SetDataSource(&ds);
    w.form.show();
    cds.Edit();
    cds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Outro"));
    // Starts as Inactive, a state the open data set does not have here, so the later comparison
    // with Edit holds only if the handler really ran.
    qv::data::DataSetState atClose = qv::data::DataSetState::Inactive;
    // Replaces the handler the fixture installed on this page, so the click is not logged in the
    // after list. It samples the data set while the edit is still pending; afterwards the state is
    // back to Browse and the name is Ana again.
    w.p1->ClickBotao = [&](QObject*, TbBotao) { atClose = cds.State(); };
    w.p1->btnFechar()->click();
    EXPECT_EQ(atClose, qv::data::DataSetState::Edit) << "ClickBotao runs first";
    EXPECT_EQ(cds.State(), qv::data::DataSetState::Browse);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana"));
    EXPECT_FALSE(w.form.isVisible());
}

TEST(PageControl, TabsOnTheLeftAreAllInSightWithTheirCaptionsAcross)
{
    TForm form;
    auto* lay = new QVBoxLayout(&form);
    auto* pc = new TPageControl(&form);
    lay->addWidget(pc);
    const QStringList captions = {QStringLiteral("Dados de Profissionais"), QStringLiteral("Dados Fatura/Pagamento"),
        QStringLiteral("Registros"), QStringLiteral("Serviços Prestados"), QStringLiteral("Núcleo de Serviços"),
        QStringLiteral("Credenciados"), QStringLiteral("Adicionais de Faturamento"),
        QStringLiteral("Posto de Atendimento"), QStringLiteral("Assinatura Eletrônica"),
        QStringLiteral("Disponibilidade")};
    for (const QString& c : captions)
        new TTabSheet(pc, c);
    form.resize(600, 420);
    form.show();
    QTabBar* bar = pc->TabBar();
    // Establishes the starting point: with the tabs on top, the last one falls outside the bar at
    // 600 pixels. Without this, the check for the left position could pass with captions that fit
    // anyway.
    EXPECT_FALSE(bar->rect().contains(bar->tabRect(bar->count() - 1))) << "ten tabs above a narrow page do not fit";
    pc->SetTabPosition(TTabPosition::tpLeft);
    // Lets pending layout events run, so the geometry read next belongs to the new position.
    QApplication::processEvents();
    EXPECT_EQ(pc->TabPosition(), TTabPosition::tpLeft);
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(bar->count() - 1)));
    const QFontMetrics fm = bar->fontMetrics();
    // A tab at least as wide as its caption and wider than it is tall shows that the text runs
    // horizontally instead of being rotated.
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_GE(bar->tabRect(i).width(), fm.horizontalAdvance(captions[i])) << captions[i].toStdString();
        EXPECT_LT(bar->tabRect(i).height(), bar->tabRect(i).width()) << captions[i].toStdString();
    }
    EXPECT_LE(bar->geometry().right(), pc->Pages(0)->mapTo(pc, QPoint(0, 0)).x()); // the column is beside the page
    // Clicking a tab still goes through the page control.
    EXPECT_TRUE(pc->SelectPageByUser(pc->Pages(3)));
    EXPECT_EQ(bar->currentIndex(), 3);
}
