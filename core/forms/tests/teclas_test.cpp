/*
 * Sends real key presses to the forms and checks what Enter, Esc and leaving a field do. Dados
 * supplies an in-memory dataset with one blank record, and TelaTeclas puts six controls bound to
 * it, or plain, on a form of the given type. Each test holds an access table for its whole length,
 * so it is in place before a form is created. Focus checks first need an active window, while the
 * Esc tests run the form modally and press the key from a timer inside its event loop.
 */
#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "core/forms/padraomanut.h"
#include "forms_test_support.h"
#include "platform/data/dataset.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"

#include <QTimer>

#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

// One stored record with null fields for the controls to edit. The data source takes the address
// of the dataset, so cds has to be declared before ds.
struct Dados {
    TClientDataSet cds;
    TDataSource ds{&cds};
    Dados()
    {
        cds.FieldDefs().Add(fieldDef(QStringLiteral("FUNNOME"), FieldType::String, 60));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("FUNEMAIL"), FieldType::String, 60));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("FUNOBS"), FieldType::Memo));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("FUNNASCIMENTO"), FieldType::Date));
        cds.CreateDataSet();
        cds.Append();
        cds.Post();
    }
};

// The order of the members matters. The data come first, so the form and its bound controls are
// destroyed while the dataset still exists, and the form precedes the controls, which it owns. The
// controls are created in the order in which Enter is expected to move through them.
template <class Form> struct TelaTeclas {
    Dados dados;
    Form form;
    TDBEdit* nome = new TDBEdit(&form);
    TDBEdit* email = new TDBEdit(&form);
    TDBEdit* codificado = new TDBEdit(&form);
    TMemo* memo = new TMemo(&form);
    TDBMemo* dbmemo = new TDBMemo(&form);
    TEdit* depois = new TEdit(&form);
    TelaTeclas()
    {
        auto* lay = new QVBoxLayout();
        for (QWidget* w : std::initializer_list<QWidget*>{nome, email, codificado, memo, dbmemo, depois})
            lay->addWidget(w);
        // On a registry form the controls go to the maintenance panel instead of the form itself,
        // as that is where its records are edited.
        if (auto* c = dynamic_cast<TfrmPadraoCadastro*>(&form)) {
            c->pnlManutencao->setLayout(lay);
            for (QWidget* w : std::initializer_list<QWidget*>{nome, email, codificado, memo, dbmemo, depois})
                w->setParent(c->pnlManutencao);
            // A control on a hidden page cannot take the focus, so the page is made active before
            // any test uses it.
            c->pcDadosGerais->SetActivePage(c->tsManutencao);
        } else {
            form.setLayout(lay);
        }
        nome->SetDataSource(&dados.ds);
        nome->SetDataField(QStringLiteral("FUNNOME"));
        email->SetDataSource(&dados.ds);
        email->SetDataField(QStringLiteral("FUNEMAIL"));
        codificado->SetDataSource(&dados.ds);
        // Bound to the same field as the name edit, so the tag set next is what makes Enter treat
        // the two differently.
        codificado->SetDataField(QStringLiteral("FUNNOME"));
        SetTag(codificado, 5);
        dbmemo->SetDataSource(&dados.ds);
        dbmemo->SetDataField(QStringLiteral("FUNOBS"));
    }
    void digita(QWidget* w, const QString& text)
    {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->selectAll();
            QTest::keyClicks(e, text.isEmpty() ? QStringLiteral(" ") : text);
            if (text.isEmpty())
                e->setText(QStringLiteral("   "));
        }
    }
};

} // namespace

// Enter in a bound edit stores a tidied text and moves on: blanks become empty, "maria da silva"
// becomes "Maria da Silva" with the "da" left small, and digits stay as they are.
TEST(Teclas, EnterTidiesABoundEditWithTagZeroAndMovesOn)
{
    formstest::Acesso acesso;
    struct Case {
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("   "), QString()},
        {QStringLiteral("maria da silva"), QStringLiteral("Maria da Silva")},
        {QStringLiteral("123"), QStringLiteral("123")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new form and dataset for each case, so that no text or stored value carries over from
        // the one before.
        TelaTeclas<TfrmPadrao> t;
        ASSERT_TRUE(formstest::showActive(&t.form));
        t.nome->setFocus();
        t.nome->selectAll();
        QTest::keyClicks(t.nome, c.typed);
        QTest::keyClick(t.nome, Qt::Key_Return);
        EXPECT_TRUE(t.email->hasFocus());
        // The tidied text must be both in the edit and in the dataset's field once Enter has been
        // handled.
        EXPECT_EQ(t.nome->text(), c.stored);
        EXPECT_EQ(t.dados.cds.FieldByName(QStringLiteral("FUNNOME"))->AsString(), c.stored);
    }
}

// Two exceptions to the tidying, in one walk through the form: the e-mail edit, then the edit with
// a tag. Enter still moves the focus on after both.
TEST(Teclas, EnterLeavesEmailsAndEditsWithATagAsTyped)
{
    formstest::Acesso acesso;
    TelaTeclas<TfrmPadrao> t;
    ASSERT_TRUE(formstest::showActive(&t.form));
    t.email->setFocus();
    QTest::keyClicks(t.email, QStringLiteral("maria.silva@empresa.com.br"));
    QTest::keyClick(t.email, Qt::Key_Return);
    // The fixture sets no tag on this edit, so the tag is not what spares it; the address must
    // arrive in lower case as typed, unlike a name.
    EXPECT_EQ(
        t.dados.cds.FieldByName(QStringLiteral("FUNEMAIL"))->AsString(), QStringLiteral("maria.silva@empresa.com.br"));
    EXPECT_TRUE(t.codificado->hasFocus());
    QTest::keyClicks(t.codificado, QStringLiteral("   "));
    QTest::keyClick(t.codificado, Qt::Key_Return);
    EXPECT_EQ(t.codificado->text(), QStringLiteral("   ")) << "tag 5: the blanks stay";
    EXPECT_TRUE(t.memo->hasFocus());
}

// A plain memo keeps Enter on the base form and passes it on in a registry form, whereas a bound
// memo keeps it in the registry form as well.
TEST(Teclas, MemosKeepEnterInTheBaseFormButNotInTheRegistry)
{
    formstest::Acesso acesso;
    {
        TelaTeclas<TfrmPadrao> t;
        ASSERT_TRUE(formstest::showActive(&t.form));
        t.memo->setFocus();
        QTest::keyClick(t.memo, Qt::Key_Return);
        EXPECT_TRUE(t.memo->hasFocus());
        // The line break shows that the key reached the memo, not merely that the focus stayed.
        EXPECT_EQ(t.memo->Text(), QStringLiteral("\n"));
    }
    {
        TelaTeclas<TfrmPadraoCadastro> t;
        ASSERT_TRUE(formstest::showActive(&t.form));
        t.form.pcDadosGerais->SetActivePage(t.form.tsManutencao);
        t.memo->setFocus();
        QTest::keyClick(t.memo, Qt::Key_Return);
        EXPECT_FALSE(t.memo->hasFocus()) << "a plain memo of a registry form passes Enter on";
        t.dbmemo->setFocus();
        QTest::keyClick(t.dbmemo, Qt::Key_Return);
        EXPECT_TRUE(t.dbmemo->hasFocus());
    }
}

// Being a multi-line control is not enough to keep Enter: TDBRichEdit and TcxDBMemo pass it on
// although TDBMemo and TcxMemo keep it. A change to the forms' key handling must keep this list of
// classes.
TEST(Teclas, EnterStaysOnlyInTheRichEditAndTheMemoInterposersOfTheBaseForm)
{
    formstest::Acesso acesso;
    struct Case {
        const char* kind;
        // A factory rather than a widget, because each control must be created as a child of its
        // own new form, which then owns it.
        std::function<QWidget*(QWidget*)> make;
        bool keeps;
    };
    const Case cases[] = {
        {"TRichEdit", [](QWidget* p) { return new TRichEdit(p); }, true},
        {"TMemo", [](QWidget* p) { return new TMemo(p); }, true},
        {"TDBMemo", [](QWidget* p) { return new TDBMemo(p); }, true},
        {"TcxMemo", [](QWidget* p) { return new TcxMemo(p); }, true},
        {"TDBRichEdit", [](QWidget* p) { return new TDBRichEdit(p); }, false},
        {"TcxDBMemo", [](QWidget* p) { return new TcxDBMemo(p); }, false},
        {"TcxDBTextEdit", [](QWidget* p) { return new TcxDBTextEdit(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TfrmPadrao form;
        auto* lay = new QVBoxLayout(&form);
        QWidget* control = c.make(&form);
        auto* depois = new TEdit(&form);
        lay->addWidget(control);
        lay->addWidget(depois);
        ASSERT_TRUE(formstest::showActive(&form));
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        // Exactly one of the two controls has the focus afterwards, so a focus lost to a third
        // widget fails one of these checks.
        EXPECT_EQ(control->hasFocus(), c.keeps);
        EXPECT_EQ(depois->hasFocus(), !c.keeps);
    }
}

// Esc must end a modal form with mrCancel, for the base form and the registry form alike.
TEST(Teclas, EscCancelsAModalScreen)
{
    formstest::Acesso acesso;
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TfrmPadrao> f(kind == 0 ? new TfrmPadrao : new TfrmPadraoCadastro);
        // ShowModal does not return until the form closes, so the key has to come from a timer
        // that fires inside its event loop.
        QTimer::singleShot(0, f.get(), [&] {
            // No child may have taken the focus yet; the key then goes to the form itself.
            QWidget* focus = f->focusWidget() ? f->focusWidget() : f.get();
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        EXPECT_EQ(f->ShowModal(), mrCancel);
    }
}

// A date that does not exist is reported when the edit is left, and the focus returns to it; a
// real date is accepted however old.
TEST(Teclas, RefusedValuesAreReportedAndKeepTheFocus)
{
    formstest::Acesso acesso;
    // Collects the messages instead of leaving the test waiting at a box.
    qv::ScopedMessageRecorder boxes;
    Dados d;
    TfrmPadrao f;
    auto* lay = new QVBoxLayout(&f);
    auto* data = new TDBDateEdit(&f);
    auto* depois = new TEdit(&f);
    lay->addWidget(data);
    lay->addWidget(depois);
    data->SetDataSource(&d.ds);
    data->SetDataField(QStringLiteral("FUNNASCIMENTO"));
    ASSERT_TRUE(formstest::showActive(&f));
    data->setFocus();
    // February has no 31st, so this text cannot become a date. Nothing is reported until the focus
    // moves away.
    data->SetText(QStringLiteral("31/02/2020"));
    depois->setFocus();
    // The message and the return of the focus may come through the event loop, so both are waited
    // for rather than checked at once.
    QTRY_COMPARE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Data inválida!"));
    QTRY_VERIFY(data->hasFocus());
    data->SetText(QStringLiteral("31/12/1899")); // the bound edit takes any real date
    depois->setFocus();
    // Gives a late message time to arrive; the count must stay at the one from the refused date.
    QTest::qWait(5);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(d.cds.FieldByName(QStringLiteral("FUNNASCIMENTO"))->AsDate(), QDate(1899, 12, 31));
}

// Esc after typing into a registry record or an edit dialog asks before the
// typed work is lost: No keeps the form and the text, Yes drops the record's
// changes and closes. A form left untouched closes without a question.
TEST(Teclas, EscWithUnsavedWorkAsksFirst)
{
    formstest::Acesso acesso;
    struct Caso {
        bool cadastro;
        bool digita;
    };
    // Both kinds of form, each with and without typing, so that the question is tied to the typed
    // text and not to the kind of form.
    for (const Caso c : {Caso{true, true}, Caso{false, true}, Caso{true, false}, Caso{false, false}}) {
        SCOPED_TRACE(std::string(c.cadastro ? "registry" : "edit dialog") + (c.digita ? ", typed" : ", untouched"));
        qv::ScopedMessageRecorder boxes;
        Dados d;
        std::unique_ptr<TfrmPadrao> f;
        QWidget* painel = nullptr;
        // The registry form has its own data source, which is pointed at the dataset; the edit
        // dialog has none here, so its edit is bound to the one in Dados.
        if (c.cadastro) {
            auto* cad = new TfrmPadraoCadastro;
            cad->dsDados->SetDataSet(&d.cds);
            painel = cad->pnlManutencao;
            f.reset(cad);
        } else {
            auto* manut = new TfrmPadraoManut;
            painel = manut->Panel2;
            f.reset(manut);
        }
        auto* lay = new QVBoxLayout(painel);
        auto* nome = new TDBEdit(painel);
        lay->addWidget(nome);
        nome->SetDataSource(c.cadastro ? static_cast<TfrmPadraoCadastro*>(f.get())->dsDados : &d.ds);
        nome->SetDataField(QStringLiteral("FUNNOME"));
        bool ficou = false;
        // The lambda uses local variables by reference. That holds because ShowModal returns only
        // after the form has closed, while they are all still in scope.
        QTimer::singleShot(0, f.get(), [&] {
            if (auto* cad = dynamic_cast<TfrmPadraoCadastro*>(f.get()))
                cad->pcDadosGerais->SetActivePage(cad->tsManutencao);
            // The dataset is put in edit state in the untouched cases too, so that state alone
            // must not bring up the question.
            d.cds.Edit();
            nome->setFocus();
            if (c.digita)
                QTest::keyClicks(nome, QStringLiteral("Ana Souza"));
            // The answer is laid down before the key press, because the question is asked while
            // the key is being handled.
            boxes.answer(qv::No);
            QTest::keyClick(nome, Qt::Key_Escape);
            // Still visible means that No kept the form open. An untouched form has closed by now,
            // and the second Esc is skipped.
            ficou = f->isVisible();
            if (ficou) {
                EXPECT_EQ(nome->text(), QStringLiteral("Ana Souza"));
                boxes.answer(qv::Yes);
                QTest::keyClick(nome, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(f->ShowModal(), mrCancel);
        EXPECT_EQ(ficou, c.digita);
        // Typed: one question answered No and one answered Yes, so 2. Untouched: none.
        EXPECT_EQ(boxes.count(), c.digita ? 2 : 0);
        if (c.digita) {
            EXPECT_EQ(boxes.last().caption, QStringLiteral("Atenção"));
            EXPECT_EQ(boxes.last().icon, qv::MessageIcon::Question);
        }
        if (c.cadastro && c.digita) {
            // The registry dropped the record's edit; the edit dialog leaves it to its caller.
            EXPECT_EQ(d.cds.State(), DataSetState::Browse);
            // The name was null in the blank record, so null again means that the typed text was
            // dropped and not stored.
            EXPECT_TRUE(d.cds.FieldByName(QStringLiteral("FUNNOME"))->IsNull());
        }
    }
}
