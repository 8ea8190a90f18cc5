#include "platform/data/dataset.h"
#include "platform/text/rtf.h"
#include "platform/ui/dbcontrols.h"
#include "ui_test_support.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

struct Modelos {
    TClientDataSet cds;
    TDataSource ds{&cds};
    Modelos()
    {
        cds.FieldDefs().Add(fieldDef(QStringLiteral("MEMO"), FieldType::Memo));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("BLOB"), FieldType::Blob));
        cds.CreateDataSet();
        cds.AppendRecord({QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard {\\b Atesto} que o paciente\\par}"),
                          QByteArray("{\\rtf1 Laudo {\\i assinado} por Ana}")});
        cds.AppendRecord({QStringLiteral("{\\rtf1 " ) + QString(300, QLatin1Char('{')) + QStringLiteral("x}"),
                          QByteArray("texto simples, sem formata\xE7\xE3o")});
        cds.First();
    }
};

bool boldAt(const QTextDocument* doc, const QString& word)
{
    QTextCursor c = doc->find(word);
    QTextCursor at(const_cast<QTextDocument*>(doc));
    at.setPosition(c.selectionStart() + 1);
    return !c.isNull() && at.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

TEST(DBRichEdit, ShowsTheFieldsRtfAndStoresTheEditedTextAsRtf)
{
    struct Case { const char* field; };
    for (const Case& k : {Case{"MEMO"}, Case{"BLOB"}}) {
        Modelos m;
        TDBRichEdit edit;
        edit.SetDataSource(&m.ds);
        edit.SetDataField(QString::fromLatin1(k.field));
        const QString before = edit.toPlainText();
        EXPECT_FALSE(before.isEmpty()) << k.field;
        if (QLatin1String(k.field) == QLatin1String("MEMO")) {
            EXPECT_TRUE(boldAt(edit.document(), QStringLiteral("Atesto")));
        }
        // The user adds a word: the dataset goes into edit and the field gets RTF on post.
        QTextCursor c(edit.document());
        c.movePosition(QTextCursor::End);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral(" Conclusão"), bold);
        EXPECT_EQ(m.cds.State(), DataSetState::Edit) << k.field;
        m.cds.Post();
        TField* f = m.cds.FieldByName(QString::fromLatin1(k.field));
        const QByteArray stored = f->DataType() == FieldType::Blob ? f->AsBytes() : f->AsString().toLatin1();
        ASSERT_TRUE(qv::text::isRtf(stored)) << k.field;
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
    const QString stored = m.cds.FieldByName(QStringLiteral("MEMO"))->AsString();
    TDBRichEdit edit;
    edit.SetDataSource(&m.ds);
    edit.SetDataField(QStringLiteral("MEMO"));
    EXPECT_TRUE(edit.LoadError().startsWith(QStringLiteral("O texto formatado está danificado")));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.toPlainText(), stored);   // all of it, as it is
    m.cds.Edit();
    m.cds.Post();
    EXPECT_EQ(m.cds.FieldByName(QStringLiteral("MEMO"))->AsString(), stored);
    // The next row reads well again and can be edited.
    m.cds.Prior();
    EXPECT_TRUE(edit.LoadError().isEmpty());
    EXPECT_FALSE(edit.isReadOnly());
}

TEST(DBRichView, ShowsFormattedTextAndNeverWritesTheField)
{
    Modelos m;
    TDBRichView view;
    view.SetDataSource(&m.ds);
    view.SetDataField(QStringLiteral("BLOB"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Laudo assinado por Ana"));
    EXPECT_TRUE(view.isReadOnly());
    m.cds.Next();   // a plain text in the field is shown as such
    EXPECT_EQ(view.toPlainText(), QStringLiteral("texto simples, sem formatação"));
    m.cds.Edit();
    m.cds.FieldByName(QStringLiteral("MEMO"))->SetAsString(QStringLiteral("outro"));
    m.cds.Post();
    EXPECT_EQ(m.cds.FieldByName(QStringLiteral("BLOB"))->AsBytes(), QByteArray("texto simples, sem formata\xE7\xE3o"));
}
