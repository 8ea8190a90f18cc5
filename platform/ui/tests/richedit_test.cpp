/*
 * Checks how rich text in memo and blob fields is shown, edited and stored through data-aware
 * controls, and how a formatting bar drives an editor. The dataset tests build a two-row in-memory
 * dataset, attach a control through its data source, then move the row or edit and compare the
 * control with the field. The first row holds readable RTF in both fields; the second holds broken
 * RTF in the memo and plain text in the blob. The bar test needs no dataset: it clicks buttons,
 * moves the text cursor and reads the button states back.
 */
#include "platform/data/dataset.h"
#include "platform/text/rtf.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/richtoolbar.h"
#include "platform/ui/vcl.h"
#include "ui_test_support.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

// The data source takes the address of the dataset, so cds has to stay declared before ds. Tests
// declare their control after this struct, which makes the control go first on destruction while
// the dataset it is bound to still exists.
struct Modelos {
    TClientDataSet cds;
    TDataSource ds{&cds};
    Modelos()
    {
        // The field definitions must be complete before CreateDataSet, and the AppendRecord values
        // below follow their order: memo first, blob second.
        cds.FieldDefs().Add(fieldDef(QStringLiteral("MEMO"), FieldType::Memo));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("BLOB"), FieldType::Blob));
        cds.CreateDataSet();
        cds.AppendRecord(
            {QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard {\\b Atesto} que o paciente\\par}"),
                QByteArray("{\\rtf1 Laudo {\\i assinado} por Ana}")});
        // The memo opens 301 groups and closes one, so its braces never balance. The blob has no
        // RTF header and holds single-byte accented letters.
        cds.AppendRecord({QStringLiteral("{\\rtf1 ") + QString(300, QLatin1Char('{')) + QStringLiteral("x}"),
            QByteArray("texto simples, sem formata\xE7\xE3o")});
        // Tests start on the readable row; those that want the other one call Next.
        cds.First();
    }
};

// Looks at the first letter of the first match only, so a word that is bold from its second letter
// on gives false. A word that is not found gives false through the null check.
bool boldAt(const QTextDocument* doc, const QString& word)
{
    QTextCursor c = doc->find(word);
    QTextCursor at(const_cast<QTextDocument*>(doc));
    // A cursor's charFormat describes the character before its position, hence the step of one
    // past the start of the word.
    at.setPosition(c.selectionStart() + 1);
    return !c.isNull() && at.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

TEST(DBRichEdit, ShowsTheFieldsRtfAndStoresTheEditedTextAsRtf)
{
    struct Case {
        const char* field;
    };
    // Each field gets its own dataset and control, so the post made for the memo cannot affect the
    // blob case.
    for (const Case& k : {Case{"MEMO"}, Case{"BLOB"}}) {
        Modelos m;
        TDBRichEdit edit;
        edit.SetDataSource(&m.ds);
        edit.SetDataField(QString::fromLatin1(k.field));
        const QString before = edit.toPlainText();
        EXPECT_FALSE(before.isEmpty()) << k.field;
        // Only the memo sample has a bold word; the blob sample has an italic one.
        if (QLatin1String(k.field) == QLatin1String("MEMO")) {
            EXPECT_TRUE(boldAt(edit.document(), QStringLiteral("Atesto")));
        }
        // The user adds a word: the dataset goes into edit and the field gets RTF on post.
        QTextCursor c(edit.document());
        // The text goes in through a cursor on the document, with no key events, so the control
        // has to notice the change from the document itself to put the dataset into edit.
        c.movePosition(QTextCursor::End);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral(" Conclusão"), bold);
        EXPECT_EQ(m.cds.State(), DataSetState::Edit) << k.field;
        m.cds.Post();
        TField* f = m.cds.FieldByName(QString::fromLatin1(k.field));
        // A blob is read as raw bytes and a memo as a string, so the string is turned into bytes
        // to give both cases the same input for isRtf and readRtf.
        const QByteArray stored = f->DataType() == FieldType::Blob ? f->AsBytes() : f->AsString().toLatin1();
        ASSERT_TRUE(qv::text::isRtf(stored)) << k.field;
        // Reading into a fresh document shows that the word and its weight came from the stored
        // bytes and not from what the editor still holds.
        QTextDocument back;
        qv::text::readRtf(stored, &back);
        EXPECT_TRUE(back.toPlainText().contains(QStringLiteral("Conclusão"))) << k.field;
        EXPECT_TRUE(boldAt(&back, QStringLiteral("Conclusão"))) << k.field;
    }
}

TEST(DBRichEdit, DamagedRtfIsShownAsItIsAndNeverWrittenOver)
{
    Modelos m;
    m.cds.Next();
    // Taken before the control is bound, so the later comparisons use a value the control has had
    // no chance to change.
    const QString stored = m.cds.FieldByName(QStringLiteral("MEMO"))->AsString();
    TDBRichEdit edit;
    edit.SetDataSource(&m.ds);
    edit.SetDataField(QStringLiteral("MEMO"));
    EXPECT_TRUE(edit.LoadError().startsWith(QStringLiteral("O texto formatado está danificado")));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.toPlainText(), stored); // all of it, as it is
    // Edit and Post with the control attached is the moment when a bound control could write its
    // own content back; the field must come through it unchanged.
    m.cds.Edit();
    m.cds.Post();
    EXPECT_EQ(m.cds.FieldByName(QStringLiteral("MEMO"))->AsString(), stored);
    // The next row reads well again and can be edited.
    m.cds.Prior();
    // The error and the read-only state belong to the row being shown, so loading a readable row
    // has to clear both.
    EXPECT_TRUE(edit.LoadError().isEmpty());
    EXPECT_FALSE(edit.isReadOnly());
}

TEST(DBRichView, ShowsFormattedTextAndNeverWritesTheField)
{
    Modelos m;
    TDBRichView view;
    view.SetDataSource(&m.ds);
    view.SetDataField(QStringLiteral("BLOB"));
    // The blank after \rtf1 and the one after \i end the control words and are not text, which is
    // why single blanks remain between the words.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Laudo assinado por Ana"));
    EXPECT_TRUE(view.isReadOnly());
    m.cds.Next(); // a plain text in the field is shown as such
    EXPECT_EQ(view.toPlainText(), QStringLiteral("texto simples, sem formatação"));
    // Changing the other field gives the post something to save while the view is bound to the
    // blob, whose bytes must stay identical.
    m.cds.Edit();
    m.cds.FieldByName(QStringLiteral("MEMO"))->SetAsString(QStringLiteral("outro"));
    m.cds.Post();
    EXPECT_EQ(m.cds.FieldByName(QStringLiteral("BLOB"))->AsBytes(), QByteArray("texto simples, sem formata\xE7\xE3o"));
}

// The formatting bar both the signature and the núcleo's report header use:
// the toggles and the size act on the selection, moving the cursor shows the
// formatting under it, and the alignment buttons carry their values as tags.
TEST(BarraFormatacao, ActsOnTheSelectionAndFollowsTheCursor)
{
    struct Caso {
        const char* nome;
        bool tamanho, porExtenso;
        int inicial;
        const char* esquerda;
    };
    const Caso casos[] = {
        {"signature, with the size", true, false, 10, "E"},
        {"signature, without the size", false, false, 10, "E"},
        {"report header", true, true, 5, "Esquerda"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget janela;
        auto* editor = new TDBRichEdit(&janela);
        TBarraFormatacao::Opcoes o;
        o.tamanho = c.tamanho;
        o.alinhamentoPorExtenso = c.porExtenso;
        o.tamanhoInicial = c.inicial;
        // The bar is declared after its parent window, so it is destroyed first and leaves the
        // window's child list before the window deletes its children.
        TBarraFormatacao barra(editor, o, &janela);
        EXPECT_EQ(barra.btnEsquerda->text(), QString::fromLatin1(c.esquerda));
        // The tags run left 0, right 1, centre 2: right comes before centre.
        EXPECT_EQ(Tag(barra.btnEsquerda), 0);
        EXPECT_EQ(Tag(barra.btnDireita), 1);
        EXPECT_EQ(Tag(barra.btnCentro), 2);
        EXPECT_TRUE(barra.btnEsquerda->isChecked());
        ASSERT_EQ(barra.edtTamanho != nullptr, c.tamanho);
        if (barra.edtTamanho) {
            EXPECT_EQ(barra.edtTamanho->value(), c.inicial);
        }

        editor->setPlainText(QStringLiteral("Dr. Demo CRM 12345"));
        QTextCursor cur(editor->document());
        // Positions count from 0: "Dr. " takes 0 to 3, so 4 to 8 covers "Demo". Further down, 13
        // lies just after the blank that follows "CRM", and 6 lies inside "Demo", after "De".
        cur.setPosition(4);
        cur.setPosition(8, QTextCursor::KeepAnchor); // "Demo"
        editor->setTextCursor(cur);
        barra.btnNegrito->click();
        barra.btnItalico->click();
        if (barra.edtTamanho)
            barra.edtTamanho->setValue(18);
        barra.btnCentro->click();
        EXPECT_TRUE(barra.btnCentro->isChecked());
        EXPECT_FALSE(barra.btnEsquerda->isChecked());

        // Into the plain text: the toggles go off, the size shows the editor's font.
        cur.setPosition(13);
        editor->setTextCursor(cur);
        EXPECT_FALSE(barra.btnNegrito->isChecked());
        EXPECT_FALSE(barra.btnItalico->isChecked());
        EXPECT_TRUE(barra.btnCentro->isChecked()); // one paragraph
        if (barra.edtTamanho) {
            // The size is rounded to a whole point and held between 5 and 40: 9.5 shows as 10. A
            // font set in pixels reports -1 points, which ends up as 5.
            EXPECT_EQ(barra.edtTamanho->value(), qBound(5, int(editor->font().pointSizeF() + 0.5), 40));
        }
        // Back into "Demo": what was set there shows again.
        cur.setPosition(6);
        editor->setTextCursor(cur);
        EXPECT_TRUE(barra.btnNegrito->isChecked());
        EXPECT_TRUE(barra.btnItalico->isChecked());
        EXPECT_FALSE(barra.btnSublinhado->isChecked());
        if (barra.edtTamanho) {
            EXPECT_EQ(barra.edtTamanho->value(), 18);
        }
        // A change of format starts a new fragment, so the first fragment of the first block is
        // the text before the selection.
        const QTextCharFormat f = editor->document()->begin().begin().fragment().charFormat();
        EXPECT_NE(f.fontWeight(), QFont::Bold); // "Dr. " untouched

        // Nothing is selected here, so the button has to align the whole paragraph the cursor is
        // in.
        barra.btnDireita->click();
        EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_TRUE(barra.btnDireita->isChecked());
        EXPECT_FALSE(barra.btnCentro->isChecked());
    }
}
