/*
 * Drives the rich text editor window through real calls and checks what the caller gets back, with
 * no user present. The first two tests go through edit(), which queues a script for the window and
 * then blocks in EditarTexto until that script has closed it. Close questions are answered from
 * the queue in Answers, so a test fills the queue before the window closes. The last test works on
 * the window directly. All of them share one editor window, so state left by one step or test can
 * reach the next.
 */
#include "documents/richeditor.h"

#include "platform/testing/testing.h"
#include "platform/text/rtf.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace qv::documents;
using qv::ui::Choice;

namespace {

// Answers the close question from a queue and counts the times it was asked.
struct Answers {
    std::deque<Choice> queue;
    QStringList asked;
    qv::ui::ChoiceHandler previous;
    Answers()
    {
        // The handler captures this, so the object must stay at its address while installed; the
        // destructor puts the previous handler back.
        previous = qv::ui::SetChoiceHandler([this](const qv::ui::DialogRequest& r) {
            asked << r.text;
            // A question beyond the queued answers gets Cancel, which leaves the document unsaved.
            if (queue.empty())
                return Choice::Cancel;
            const Choice c = queue.front();
            queue.pop_front();
            return c;
        });
    }
    ~Answers() { qv::ui::SetChoiceHandler(previous); }
};

// Runs the edit with what the user does once the window is up.
bool edit(QString& text, const std::function<void(TfrmRibbonRichEditMain*)>& user)
{
    // The zero timer is queued first because EditarTexto does not return until the window is done;
    // the script fires from the event loop running inside that call.
    QTimer::singleShot(0, [user] { user(TRichEditor::Editor()); });
    return TRichEditor::EditarTexto(text);
}

void typeAtEnd(TfrmRibbonRichEditMain* e, const QString& s)
{
    // textCursor() returns a copy, so the move takes effect only after setTextCursor; without it
    // the text would go in at the old position.
    QTextCursor c = e->Editor()->textCursor();
    c.movePosition(QTextCursor::End);
    e->Editor()->setTextCursor(c);
    e->Editor()->insertPlainText(s);
}

const QString kModel
    = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Certificamos que [<NOME>] concluiu.\\par}");

} // namespace

TEST(RichEditor, TheThreeAnswersToTheCloseQuestion)
{
    Answers answers;
    // Yes: the edited text goes back.
    QString yes = kModel;
    answers.queue = {Choice::Yes};
    EXPECT_TRUE(edit(yes, [](TfrmRibbonRichEditMain* e) {
        typeAtEnd(e, QStringLiteral(" Aprovado"));
        e->close();
    }));
    // Comparing the whole list checks both the wording and that the question came exactly once.
    EXPECT_EQ(answers.asked, QStringList{QStringLiteral("Deseja salvar as alterações no documento?")});
    // The check compares plain text because saving writes the RTF anew, so its markup need not
    // match kModel.
    EXPECT_TRUE(qv::text::rtfToPlainText(yes.toLatin1()).contains(QStringLiteral("Aprovado")));
    EXPECT_TRUE(qv::text::rtfToPlainText(yes.toLatin1()).contains(QStringLiteral("[<NOME>]")));

    // No: true, and the caller's text as it was.
    QString no = kModel;
    answers.asked.clear();
    answers.queue = {Choice::No};
    // The result is true for No as well, so it cannot tell saved from discarded; only the text
    // shows that.
    EXPECT_TRUE(edit(no, [](TfrmRibbonRichEditMain* e) {
        typeAtEnd(e, QStringLiteral(" Reprovado"));
        e->close();
    }));
    EXPECT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(no, kModel);

    // Cancel keeps the window open with the edit; a later Yes saves it.
    QString cancel = kModel;
    answers.asked.clear();
    // close() takes Cancel and reject() takes Yes, which makes two questions in one session.
    answers.queue = {Choice::Cancel, Choice::Yes};
    bool stayedOpen = false;
    EXPECT_TRUE(edit(cancel, [&](TfrmRibbonRichEditMain* e) {
        typeAtEnd(e, QStringLiteral(" Pendente"));
        e->close();
        // Must be read between the two calls, since the window is gone by the time edit() returns.
        stayedOpen = e->isVisible();
        e->reject(); // Esc asks the same question
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(answers.asked.size(), 2);
    EXPECT_TRUE(qv::text::rtfToPlainText(cancel.toLatin1()).contains(QStringLiteral("Pendente")));
}

TEST(RichEditor, UnchangedOrEmptyModelClosesWithoutTheQuestion)
{
    Answers answers;
    QString text = kModel;
    QString shown;
    EXPECT_TRUE(edit(text, [&](TfrmRibbonRichEditMain* e) {
        shown = e->Editor()->toPlainText();
        e->close();
    }));
    EXPECT_TRUE(answers.asked.isEmpty());
    EXPECT_EQ(text, kModel);
    EXPECT_TRUE(shown.contains(QStringLiteral("Certificamos que [<NOME>] concluiu.")));

    QString empty;
    EXPECT_TRUE(edit(empty, [&](TfrmRibbonRichEditMain* e) {
        shown = e->Editor()->toPlainText();
        e->close();
    }));
    // The window is reused, so this also shows that the model from the first run was cleared.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(answers.asked.isEmpty());
    // One window for the session.
    EXPECT_EQ(TRichEditor::Editor(), TRichEditor::Editor());
}

TEST(RichEditor, FormattingZoomContextTabsAndColourPickers)
{
    TfrmRibbonRichEditMain* e = TRichEditor::Editor();
    e->LoadRtf(kModel.toLatin1());
    auto* ribbon = e->Ribbon();
    EXPECT_EQ(ribbon->ActiveTab()->Caption(), QStringLiteral("Página Inicial"));
    for (int i = 0; i < ribbon->TabCount(); ++i) {
        const QString c = ribbon->Tab(i)->Caption();
        EXPECT_NE(c, QStringLiteral("Mail Merge"));
        EXPECT_NE(c, QStringLiteral("Visualizar"));
    }
    for (const char* c :
        {"Negrito", "Itálico", "Sublinhado", "Tachado", "Formatar parágrafo", "E&xit", "&Print", "Visualizar Impressão",
            "Propriedades da Tabela", "Inserir Células", "Configurar Página...", "Layout da Imagem", "Fonte..."})
        EXPECT_NE(e->Command(QString::fromUtf8(c)), nullptr) << c;

    // Bold on a selection.
    QTextCursor c = e->Editor()->document()->find(QStringLiteral("Certificamos"));
    e->Editor()->setTextCursor(c);
    e->Command(QStringLiteral("Negrito"))->trigger();
    QTextCursor probe(e->Editor()->document());
    // charFormat() describes the character before the cursor, hence the + 1: with a match starting
    // at 0, position 1 reads the C.
    probe.setPosition(c.selectionStart() + 1);
    EXPECT_GE(probe.charFormat().fontWeight(), QFont::Bold);

    // The pickers: a colour and "No Color".
    e->ApplyFontColor(QColor(Qt::red));
    probe.setPosition(c.selectionStart() + 1);
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::red));
    e->ApplyHighlight(QColor(Qt::yellow));
    probe.setPosition(c.selectionStart() + 1);
    EXPECT_EQ(probe.charFormat().background().color(), QColor(Qt::yellow));
    // An invalid QColor means "No Color" and removes the background brush.
    e->ApplyHighlight(QColor());
    probe.setPosition(c.selectionStart() + 1);
    EXPECT_EQ(probe.charFormat().background().style(), Qt::NoBrush);
    EXPECT_GE(probe.charFormat().fontWeight(), QFont::Bold); // the other formats stay
    EXPECT_FALSE(e->PickerColor(2).isValid());

    // Zoom: track bar caption and the 500 % cap.
    EXPECT_EQ(e->ZoomCaption(), QStringLiteral("100 %"));
    e->SetZoomFactor(0.75);
    // The number is padded to three places, so 75 gets a leading space and 100 does not.
    EXPECT_EQ(e->ZoomCaption(), QStringLiteral(" 75 %"));
    // 7.0 would be 700 %, which is held at 500.
    e->SetZoomFactor(7.0);
    EXPECT_EQ(e->ZoomPercent(), 500);
    e->SetZoomFactor(1.0);

    // Context tabs follow the selection.
    EXPECT_FALSE(e->TableToolsVisible());
    EXPECT_FALSE(e->HeaderFooterToolsVisible());
    QTextCursor end(e->Editor()->document());
    end.movePosition(QTextCursor::End);
    QTextTableFormat tf;
    tf.setBorder(1);
    end.insertTable(2, 2, tf);
    // insertTable leaves its cursor in the first cell, so handing it to the editor puts the
    // selection inside the table.
    e->Editor()->setTextCursor(end);
    EXPECT_TRUE(e->TableToolsVisible());
    e->EditHeaderFooter(QStringLiteral("header"));
    EXPECT_TRUE(e->HeaderFooterToolsVisible());
    e->Editor()->insertPlainText(QStringLiteral("Cabeçalho do certificado"));
    e->EditHeaderFooter(QString());
    EXPECT_FALSE(e->HeaderFooterToolsVisible());
    // The header travels with the saved RTF.
    QTextDocument back;
    // Reading into a fresh document proves the header came from the RTF and not from the editor's
    // memory.
    qv::text::readRtf(e->SaveRtf(), &back);
    QTextDocument* header = qv::text::headerFooter(&back, QStringLiteral("header"));
    // ASSERT stops the test here, as the next line dereferences the pointer.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->toPlainText(), QStringLiteral("Cabeçalho do certificado"));

    e->show();
    e->grab().save(qv::testing::outputDir(QStringLiteral("documents")) + QStringLiteral("/rich-editor.png"));
    // The document has been changed by now, so closing asks; No discards the edits and lets the
    // window hide.
    Answers answers;
    answers.queue = {Choice::No};
    e->close();
    EXPECT_FALSE(e->isVisible());
}
