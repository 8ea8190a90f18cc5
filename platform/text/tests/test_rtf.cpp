/*
 * Exercises the RTF reader and writer against Qt documents, from fixture files, inline RTF and
 * documents built in code. Most format tests go through roundTrip, which reads RTF, runs a check,
 * writes the document, reads the result and runs the same check again. A check therefore has to
 * hold for a foreign file and for the writer's own output alike. Expected lengths are in pixels
 * where RTF counts twips, at 15 twips to the pixel (1440 to the inch, 96 pixels to the inch).
 * Damaged input, plain text and drawing are tested by direct calls to readRtf, without the round
 * trip.
 */
#include "platform/text/rtf.h"

#include "platform/testing/testing.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

using namespace qv::text;

// GoogleTest finds this by argument-dependent lookup, and QString lives in the global namespace,
// so the function must stay there. Inside the anonymous namespace below it would not be found, and
// a failed comparison would no longer print readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A file that cannot be opened is a non-fatal failure that names it. The caller then goes on with
// empty bytes, so further failures in the same test may only follow from this one.
QByteArray fixture(const char* name)
{
    QFile f(qv::testing::sourceDir() + QStringLiteral("/platform/text/tests/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The format of the first character of the first occurrence of text.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text)
{
    // The search is case-sensitive and takes the first match, so a caller must pick text whose
    // first occurrence is the one it means.
    QTextCursor c = doc.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(c.isNull()) << text.toStdString();
    // Stops here on a miss. A null cursor has selection start -1, so going on would read position
    // 0 and return the format of unrelated text.
    if (c.isNull())
        return {};
    // QTextCursor accepts only a non-const document. The cast is for reading alone; nothing here
    // edits through the cursor.
    QTextCursor at(const_cast<QTextDocument*>(&doc));
    // charFormat() reports the character before the cursor, hence the step past the first one. For
    // a match starting at 7 the cursor goes to 8 and the format of character 7 comes back.
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

// The paragraph format around the first match. A miss is recorded as a failure and yields a
// default format, since a null cursor has an invalid block.
QTextBlockFormat blockOf(const QTextDocument& doc, const QString& text)
{
    QTextCursor c = doc.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(c.isNull()) << text.toStdString();
    return c.block().blockFormat();
}

// Reads, writes and reads again: both documents go to the check.
void roundTrip(const QByteArray& rtf, const std::function<void(const QTextDocument&)>& check)
{
    // Takes the input through read, write and read, with the check run after each read. A fatal
    // assertion inside the check leaves only that call of it, so the later stages still run. The
    // final comparison is between two writer outputs and not with the input, whose spelling of the
    // same content may differ.
    QTextDocument first;
    readRtf(rtf, &first);
    {
        // The trace tells which of the two runs failed, as both report the same source lines. The
        // braces end it before the next stage starts.
        SCOPED_TRACE("as read");
        check(first);
    }
    const QByteArray written = writeRtf(&first);
    QTextDocument second;
    readRtf(written, &second);
    {
        SCOPED_TRACE("written and read again");
        check(second);
    }
    // A second pass writes the same bytes: nothing grows or drifts.
    EXPECT_EQ(writeRtf(&second), written);
}

// Encodes a single-colour picture in memory, so the picture test needs no image file and can later
// compare the exact bytes.
QByteArray pngBytes(QSize size, QColor color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return buf.data();
}

} // namespace

TEST(Rtf, CharacterAndParagraphFormatsSurviveARoundTrip)
{
    roundTrip(fixture("formats.rtf"), [](const QTextDocument& doc) {
        EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("Normal negrito itálico sublinhado riscado\n")));
        // One phrase and the condition that the format of its first character must meet.
        struct Case {
            const char* text;
            std::function<bool(const QTextCharFormat&)> has;
        };
        // Several conditions also exclude a neighbouring format, so that one which is never
        // switched off is caught: the italic word must not be bold, and the underlined one not
        // struck out. "2 H" and "2O" carry a following letter because a bare "2" would find the
        // same first match for both the superscript and the subscript.
        const Case cases[] = {
            {"Normal",
                [](const QTextCharFormat& f) {
                    // value(0) gives an empty string when no family is set, so a missing font
                    // fails the comparison instead of reading past the list.
                    return f.fontFamilies().toStringList().value(0) == QLatin1String("Arial") && f.fontPointSize() == 10
                        && f.fontWeight() < QFont::DemiBold && !f.fontItalic();
                }},
            {"negrito", [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
            {"itálico", [](const QTextCharFormat& f) { return f.fontItalic() && f.fontWeight() < QFont::DemiBold; }},
            {"sublinhado", [](const QTextCharFormat& f) { return f.fontUnderline() && !f.fontStrikeOut(); }},
            {"riscado", [](const QTextCharFormat& f) { return f.fontStrikeOut() && !f.fontUnderline(); }},
            {"vermelho",
                [](const QTextCharFormat& f) {
                    return f.foreground().color() == QColor(255, 0, 0) && f.fontPointSize() == 16
                        && f.fontFamilies().toStringList().value(0) == QLatin1String("Times New Roman");
                }},
            {"azul em",
                [](const QTextCharFormat& f) {
                    return f.foreground().color() == QColor(0, 0, 255) && f.background().color() == QColor(255, 255, 0);
                }},
            {"2 H",
                [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
            {"2O", [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        };
        for (const Case& c : cases)
            EXPECT_TRUE(c.has(formatOf(doc, QString::fromUtf8(c.text)))) << c.text;

        // The mask drops the vertical bits, which may share the same flag value.
        EXPECT_EQ(blockOf(doc, QStringLiteral("vermelho")).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextBlockFormat right = blockOf(doc, QStringLiteral("Direita"));
        EXPECT_EQ(right.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_DOUBLE_EQ(right.leftMargin(), 48); // 720 twips
        // 24 pixels are 360 twips. The negative indent below makes a hanging first line, which
        // starts at 48 - 24 = 24 pixels while the following lines start at 48.
        EXPECT_DOUBLE_EQ(right.rightMargin(), 24);
        EXPECT_DOUBLE_EQ(right.textIndent(), -24);
        EXPECT_DOUBLE_EQ(right.topMargin(), 8);
        EXPECT_DOUBLE_EQ(right.bottomMargin(), 16);
        const QTextBlockFormat justified = blockOf(doc, QStringLiteral("Justificado"));
        EXPECT_EQ(justified.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        EXPECT_EQ(justified.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        // Under proportional height the number is a percentage, so 150 means one and a half lines;
        // the type has to be checked with it, or 150 could be read as a fixed height.
        EXPECT_DOUBLE_EQ(justified.lineHeight(), 150);
        EXPECT_TRUE(
            blockOf(doc, QStringLiteral("Depois da quebra")).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        // The counterpart to the check above: a reader that set the flag on every paragraph would
        // pass that one and fail here.
        EXPECT_FALSE(
            blockOf(doc, QStringLiteral("Justificado")).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);

        // The numbered list: one list of two items, the fallback numbers not doubled into the text.
        QTextList* one = doc.find(QStringLiteral("Um"), 0, QTextDocument::FindCaseSensitively).block().textList();
        // Fatal, because the pointer is used in the lines that follow.
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one, doc.find(QStringLiteral("Dois"), 0, QTextDocument::FindCaseSensitively).block().textList());
        EXPECT_EQ(one->format().style(), QTextListFormat::ListDecimal);
        EXPECT_EQ(one->count(), 2);
        // QTextList computes "2." from the style and the item's place; it is not part of the
        // block's text. That is why the text of the first item must be the bare word.
        EXPECT_EQ(one->itemText(doc.find(QStringLiteral("Dois"), 0, QTextDocument::FindCaseSensitively).block()),
            QStringLiteral("2."));
        EXPECT_EQ(
            doc.find(QStringLiteral("Um"), 0, QTextDocument::FindCaseSensitively).block().text(), QStringLiteral("Um"));
    });
}

TEST(Rtf, TabStopsOfEachKindSurviveARoundTrip)
{
    // An alignment word applies to the next \tx only: \tqc makes the stop at 4320 centred and \tqr
    // the one at 7200 right-aligned (7200 / 15 = 480), while the first stop has none and is
    // left-aligned. The space after \tab ends the control word and is not text.
    roundTrip("{\\rtf1\\ansi\\pard\\tx1440\\tqc\\tx4320\\tqr\\tx7200 C\\'f3digo\\tab Nome\\tab Valor\\par}",
        [](const QTextDocument& doc) {
            const QTextBlock b = doc.begin();
            EXPECT_EQ(b.text(), QString::fromUtf8("Código\tNome\tValor"));
            const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
            ASSERT_EQ(tabs.size(), 3);
            EXPECT_DOUBLE_EQ(tabs[0].position, 96); // 1440 twips
            EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
            EXPECT_EQ(tabs[1].type, QTextOption::CenterTab);
            EXPECT_DOUBLE_EQ(tabs[2].position, 480);
            EXPECT_EQ(tabs[2].type, QTextOption::RightTab);
        });
}

TEST(Rtf, ListsKeepTheirStyleAndLevel)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Riscos"));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // The block is inserted before createList, which puts the current block into the new list; the
    // first paragraph thus stays outside it.
    c.insertBlock();
    c.createList(bullets);
    c.insertText(QStringLiteral("Ruído"));
    // The new block takes over the previous block's format and with it the bullet list, until
    // createList below moves it to a list of its own.
    c.insertBlock();
    QTextListFormat letters;
    letters.setStyle(QTextListFormat::ListLowerAlpha);
    letters.setIndent(2);
    c.createList(letters);
    c.insertText(QStringLiteral("acima de 85 dB"));
    // The input is already writer output, so the first check tests one write and read, and the
    // second check tests two.
    roundTrip(writeRtf(&doc), [](const QTextDocument& d) {
        EXPECT_EQ(d.find(QStringLiteral("Riscos")).block().textList(), nullptr);
        QTextList* b = d.find(QStringLiteral("Ruído")).block().textList();
        QTextList* a = d.find(QStringLiteral("acima")).block().textList();
        ASSERT_TRUE(b && a);
        EXPECT_EQ(b->format().style(), QTextListFormat::ListDisc);
        // No indent was set on the bullets; 1 is Qt's default for a list format and has to come
        // back as the first level.
        EXPECT_EQ(b->format().indent(), 1);
        EXPECT_EQ(a->format().style(), QTextListFormat::ListLowerAlpha);
        EXPECT_EQ(a->format().indent(), 2);
    });
}

TEST(Rtf, TableRowsCellsAndBordersSurviveARoundTrip)
{
    roundTrip(fixture("table.rtf"), [](const QTextDocument& doc) {
        QTextTable* t = doc.find(QStringLiteral("Maria")).currentTable();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rows(), 2);
        EXPECT_EQ(t->columns(), 2);
        // Selects from the first to the last position in the cell, so a cell of several paragraphs
        // is returned whole. selectedText() marks the paragraph break with U+2029 and not with a
        // newline, which the expected text for cell (1, 1) reflects.
        const auto cellText = [&](int r, int c) {
            QTextCursor cc = t->cellAt(r, c).firstCursorPosition();
            cc.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return cc.selectedText();
        };
        EXPECT_EQ(cellText(0, 0), QStringLiteral("Nome"));
        EXPECT_EQ(cellText(0, 1), QStringLiteral("Função"));
        EXPECT_EQ(cellText(1, 1),
            QStringLiteral("Enfermeira") + QChar(QChar::ParagraphSeparator) + QStringLiteral("segunda linha"));
        EXPECT_GE(formatOf(doc, QStringLiteral("Função")).fontWeight(), QFont::Bold);
        EXPECT_GT(t->format().border(), 0);
        const QList<QTextLength> widths = t->format().columnWidthConstraints();
        // Fatal, so that the index below stays within the list.
        ASSERT_EQ(widths.size(), 2);
        EXPECT_DOUBLE_EQ(widths[0].rawValue(), 192); // 2880 twips
        // Text before and after the table stays outside it, in order.
        EXPECT_EQ(doc.find(QStringLiteral("Antes da tabela")).currentTable(), nullptr);
        EXPECT_EQ(doc.find(QStringLiteral("Depois da tabela")).currentTable(), nullptr);
        // A found cursor stands at the end of its match, so these comparisons give the document
        // order. The last one uses a word from the last cell, which places the closing paragraph
        // after the whole table.
        EXPECT_LT(doc.find(QStringLiteral("Antes")).position(), doc.find(QStringLiteral("Nome")).position());
        EXPECT_GT(doc.find(QStringLiteral("Depois")).position(), doc.find(QStringLiteral("segunda")).position());
    });
}

TEST(Rtf, PicturesOfEachKindAreShownAndKept)
{
    const QByteArray png = pngBytes(QSize(4, 3), Qt::red);
    QImage jpegImage(8, 8, QImage::Format_RGB32);
    jpegImage.fill(Qt::blue);
    QBuffer jb;
    jb.open(QIODevice::WriteOnly);
    jpegImage.save(&jb, "JPEG");
    // Differs from the other pictures in size and colour, so the decoded result shows that the
    // right one arrived.
    QImage bmpImage(5, 2, QImage::Format_RGB32);
    bmpImage.fill(Qt::green);
    QBuffer bb;
    bb.open(QIODevice::WriteOnly);
    bmpImage.save(&bb, "BMP");
    const QByteArray dib = bb.data().mid(14); // RTF holds the bitmap without its file header

    // The first picture is given twice, as \shppict and as a \nonshppict fallback, and only one
    // may be shown. The goal sizes are twips and decide the shown size over the pixel counts: 1500
    // / 15 = 100 and 750 / 15 = 50 for an image of 4 by 3 pixels. The bitmap has no goal size, and
    // its shown size is not checked.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard A "
                           "{\\*\\shppict{\\pict\\pngblip\\picw4\\pich3\\picwgoal1500\\pichgoal750 "
        + png.toHex()
        + "}}{\\nonshppict{\\pict\\wmetafile8 0102}} B "
          "{\\pict\\jpegblip\\picwgoal240\\pichgoal240\n"
        + jb.data().toHex() + "} C {\\pict\\dibitmap0\\picw5\\pich2 " + dib.toHex() + "} D}";
    roundTrip(rtf, [&](const QTextDocument& doc) {
        // Qt holds an inline picture as one U+FFFC character. arg() replaces every %1, so one
        // argument fills the three places.
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("A %1 B %1 C %1 D").arg(QChar(QChar::ObjectReplacementCharacter)));
        std::vector<QTextImageFormat> images;
        // A fragment is a run of one format. The letters between the pictures keep them in
        // separate fragments, so counting image fragments counts pictures.
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.push_back(it.fragment().charFormat().toImageFormat());
        ASSERT_EQ(images.size(), 3u); // the metafile stand-in is not doubled in
        EXPECT_DOUBLE_EQ(images[0].width(), 100);
        EXPECT_DOUBLE_EQ(images[0].height(), 50);
        EXPECT_DOUBLE_EQ(images[1].width(), 16);
        const QVariant first = doc.resource(QTextDocument::ImageResource, QUrl(images[0].name()));
        EXPECT_EQ(first.toByteArray(), png); // the stored picture, byte for byte
        const QByteArray second = doc.resource(QTextDocument::ImageResource, QUrl(images[1].name())).toByteArray();
        EXPECT_EQ(second, jb.data());
        // The bitmap went in without a file header, so its stored bytes are not compared with the
        // input; being loadable with the right size and colour is what counts.
        QImage third;
        ASSERT_TRUE(
            third.loadFromData(doc.resource(QTextDocument::ImageResource, QUrl(images[2].name())).toByteArray()));
        EXPECT_EQ(third.size(), QSize(5, 2));
        EXPECT_EQ(third.pixelColor(0, 0), QColor(Qt::green));
    });
}

TEST(Rtf, PortugueseTextThroughCodePageAndUnicodeEscapes)
{
    roundTrip(fixture("accents.rtf"), [](const QTextDocument& doc) {
        // toPlainText() turns a no-break space into an ordinary one, so the first line is compared
        // with plain spaces and the raw text is searched for U+00A0 separately.
        const QStringList lines = doc.toPlainText().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Avaliação médica – € 10"));
        EXPECT_TRUE(doc.toRawText().contains(QStringLiteral("–\u00A0€"))); // the no-break space is kept
        // U+1F600 does not fit in 16 bits. QString holds it as a surrogate pair, and both halves
        // have to survive for the line to match.
        EXPECT_EQ(lines[1], QStringLiteral("Avaliação \U0001F600 fim"));
        EXPECT_EQ(lines[2], QStringLiteral("Doisé caracteres"));
    });
    // What the writer puts out is 7-bit text, accents as code-page escapes.
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Função ção — ok"));
    const QByteArray rtf = writeRtf(&doc);
    EXPECT_TRUE(rtf.contains("Fun\\'e7\\'e3o"));
    // The cast matters where char is signed: a raw byte 0xE7 would count as negative there and
    // pass as below 0x80.
    for (char ch : rtf)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
}

TEST(Rtf, TrackedDeletionIsLeftOutAndInsertionKept)
{
    QTextDocument doc;
    readRtf(fixture("deletion.rtf"), &doc);
    // The trailing newline means that an empty last paragraph follows the sentence. This exact
    // match covers the first read; the round trip then checks that the deleted word and the
    // authors stay out of the written file too.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("O exame novo foi aprovado.\n"));
    roundTrip(fixture("deletion.rtf"), [](const QTextDocument& d) {
        EXPECT_FALSE(d.toPlainText().contains(QStringLiteral("antigo")));
        EXPECT_FALSE(d.toPlainText().contains(QStringLiteral("Maria"))); // the revision authors are no text
    });
}

TEST(Rtf, HeadersFootersAndPageSetupSurviveARoundTrip)
{
    roundTrip(fixture("headers.rtf"), [](const QTextDocument& doc) {
        EXPECT_EQ(doc.toPlainText().trimmed(), QStringLiteral("Corpo do laudo"));
        // Header and footer are documents of their own, which is why the body above must consist
        // of its one line and formatOf can be called on the footer directly.
        QTextDocument* header = headerFooter(const_cast<QTextDocument*>(&doc), QStringLiteral("header"));
        QTextDocument* footer = headerFooter(const_cast<QTextDocument*>(&doc), QStringLiteral("footer"));
        ASSERT_TRUE(header && footer);
        EXPECT_EQ(header->toPlainText(), QStringLiteral("Cabeçalho do laudo"));
        EXPECT_EQ(footer->toPlainText(), QStringLiteral("Rodapé"));
        EXPECT_EQ(header->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(formatOf(*footer, QStringLiteral("Rodapé")).fontPointSize(), 8);
        const RtfPageSetup ps = pageSetup(&doc);
        // Page measures are checked in twips, undivided, unlike the paragraph margins in pixels;
        // 1134 twips are about 2 cm.
        EXPECT_EQ(ps.paperWidth, 11906);
        EXPECT_EQ(ps.marginLeft, 1134);
        EXPECT_EQ(ps.marginTop, 1417);
    });
}

TEST(Rtf, NothingAFileNamesIsRunAndUnknownWordsKeepTheirText)
{
    QTextDocument doc;
    readRtf(fixture("unsafe.rtf"), &doc);
    // Body text only, with no round trip. The searches below are for substrings, so a forbidden
    // piece would be found even inside a longer word.
    const QString text = doc.toPlainText();
    // An embedded object shows its stored result; a field its last result; the
    // instructions (a file to include, a link) are no text and are not followed.
    EXPECT_TRUE(text.contains(QStringLiteral("Antes Resultado do objeto depois.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Campo guardado")));
    EXPECT_TRUE(text.contains(QStringLiteral("Um link")));
    EXPECT_FALSE(text.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(text.contains(QStringLiteral("INCLUDETEXT")));
    EXPECT_FALSE(text.contains(QStringLiteral("http")));
    EXPECT_FALSE(text.contains(QStringLiteral("0105")));
    // A word the reader does not know is skipped, its text kept; an unknown
    // optional destination is skipped whole.
    EXPECT_TRUE(text.contains(QStringLiteral("Palavra desconhecida fica .")));
    EXPECT_FALSE(text.contains(QStringLiteral("some")));
}

TEST(Rtf, DamagedTextIsRefusedWithAClearMessageOrReadAsFarAsItGoes)
{
    struct Case {
        const char* what;
        QByteArray rtf;
    };
    // Input that must throw. The first case opens maxRtfDepth + 6 groups, counting the outer one.
    // The other two announce more raw bytes than are left: \bin99999 is followed by the five bytes
    // "abc}}".
    const Case refused[] = {
        {"nesting past the limit",
            "{\\rtf1 " + QByteArray(maxRtfDepth + 5, '{') + "x" + QByteArray(maxRtfDepth + 5, '}') + "}"},
        {"binary block past the end", "{\\rtf1 {\\pict\\pngblip\\bin99999 abc}}"},
        {"binary block outside a picture", "{\\rtf1 texto \\bin500 ab}"},
    };
    for (const Case& c : refused) {
        QTextDocument doc;
        // Filled beforehand, so that the isEmpty() check below proves that a refused read clears
        // the old content and leaves no half-read text.
        doc.setPlainText(QStringLiteral("anterior"));
        try {
            readRtf(c.rtf, &doc);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const RtfError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("O texto formatado está danificado"))) << c.what;
            EXPECT_TRUE(doc.isEmpty()) << c.what;
        }
    }
    // Nesting just inside the limit is fine.
    QTextDocument deep;
    // With the outer group this is maxRtfDepth - 1 levels, one below the limit.
    readRtf("{\\rtf1 " + QByteArray(maxRtfDepth - 2, '{') + "fundo" + QByteArray(maxRtfDepth - 2, '}') + "}", &deep);
    EXPECT_EQ(deep.toPlainText(), QStringLiteral("fundo"));

    // Cut short, braces unbalanced, a picture that is no picture: the text stays.
    struct Kept {
        const char* what;
        QByteArray rtf;
        const char* text;
    };
    const Kept kept[] = {
        {"cut in the middle", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Primeira\\par\\pard Segun",
            "Primeira\nSegun"},
        {"a closing brace too many", "{\\rtf1 um}} dois}", "um dois"},
        {"picture data that is garbage", "{\\rtf1 antes {\\pict\\pngblip 0011223344zz} depois}", "antes  depois"},
        {"huge control parameter", "{\\rtf1\\fs99999999999999 grande \\u99999999999?ok}", "grande ok"},
    };
    for (const Kept& k : kept) {
        QTextDocument doc;
        EXPECT_NO_THROW(readRtf(k.rtf, &doc)) << k.what;
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(k.text)) << k.what;
    }
}

TEST(Rtf, TextThatIsNotRtfIsReadAsPlainText)
{
    struct Case {
        QByteArray in;
        QString text;
    };
    // The literals are split because a hex escape takes in every hex digit that follows:
    // "\xB3dico" would swallow the "d". C3 B3 is "ó" in UTF-8, while a lone F3 is not valid UTF-8
    // and has to be read as the code page's "ó". Without a leading {\rtf the braces and \b stay as
    // text, and the byte order mark is dropped.
    const Case cases[] = {
        {QByteArray("Exame peri\xC3\xB3"
                    "dico\nlinha 2"),
            QStringLiteral("Exame periódico\nlinha 2")},
        {QByteArray("Exame peri\xF3"
                    "dico {\\b nada}"),
            QStringLiteral("Exame periódico {\\b nada}")},
        {QByteArray("\xEF\xBB\xBF"
                    "com marca"),
            QStringLiteral("com marca")},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        readRtf(c.in, &doc);
        EXPECT_EQ(doc.toPlainText(), c.text);
        // The direct conversion must agree with reading into a document.
        EXPECT_EQ(rtfToPlainText(c.in), c.text);
    }
    QTextDocument doc;
    // Here the input is already Unicode, so "á" arrives as a character next to the escaped "é".
    // The leading spaces are neither an obstacle to recognition nor part of the text.
    readRtf(QStringLiteral("  {\\rtf1 Olá \\'e9}"), &doc); // a memo field holding RTF as text
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Olá é"));
    // The signature has to be complete; blanks and line ends before it are allowed.
    EXPECT_FALSE(isRtf("{\\rt"));
    EXPECT_TRUE(isRtf("\r\n {\\rtf1}"));
}

TEST(Rtf, AWrittenDocumentRendersWithItsFormats)
{
    // One page with rich text, saved for a look.
    QTextDocument doc;
    readRtf(fixture("formats.rtf"), &doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    QByteArray table = fixture("table.rtf");
    QTextDocument t;
    readRtf(table, &t);
    c.insertFragment(QTextDocumentFragment(&t));
    // The width comes first, because the height asked for next depends on where the lines wrap.
    // The page of 640 leaves 20 pixels on each side of the 600, and the extra 20 in height gives
    // 10 above and 10 below.
    doc.setTextWidth(600);
    QImage page(640, int(doc.size().height()) + 20, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.translate(20, 10);
    doc.drawContents(&p);
    // Ends painting before the image is saved and its pixels are read.
    p.end();
    EXPECT_TRUE(page.save(qv::testing::outputDir(QStringLiteral("text")) + QStringLiteral("/rtf-page.png")));
    // Something red was drawn (the red word), so colours reached the painter.
    bool red = false;
    for (int y = 0; y < page.height() && !red; ++y)
        for (int x = 0; x < page.width() && !red; ++x) {
            const QColor px = page.pixelColor(x, y);
            // The limits accept solid red and reject blended edges: half red on white is about
            // (255, 127, 127), and white itself fails on green and blue. One matching pixel ends
            // both loops.
            red = px.red() > 200 && px.green() < 60 && px.blue() < 60;
        }
    EXPECT_TRUE(red);
}
