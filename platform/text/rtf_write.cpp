// RTF writer: the body is written first, gathering the fonts, colours and lists
// it uses; the tables that name them are put in front at the end.
#include "platform/text/rtf.h"
#include "platform/text/rtf_p.h"

#include "platform/sys/codepage.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <map>
#include <vector>

namespace qv::text {

namespace {

// Windows-1252 bytes of the characters 0x80..0x9F stand for.
const QHash<char16_t, quint8>& highCodePage()
{
    // The map is built on the first call and then reused. It runs from character to byte, the
    // direction the writer needs: byte 0x80 decodes to the euro sign, U+20AC, so looking up 0x20AC
    // gives 0x80.
    static const QHash<char16_t, quint8> map = [] {
        QHash<char16_t, quint8> m;
        for (int b = 0x80; b <= 0x9F; ++b) {
            const QString s = qv::sys::fromWindows1252(QByteArray(1, char(b)));
            if (s.size() == 1 && s[0].unicode() != b)
                m.insert(s[0].unicode(), quint8(b));
        }
        return m;
    }();
    return map;
}

void appendHexByte(QByteArray& out, quint8 b)
{
    static const char hex[] = "0123456789abcdef";
    out.append(hex[b >> 4]);
    out.append(hex[b & 15]);
}

void appendEscaped(QByteArray& out, const QString& text)
{
    const auto& high = highCodePage();
    for (const QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u >= 0x20 && u < 0x80) {
            if (u == '\\' || u == '{' || u == '}')
                out.append('\\');
            out.append(char(u));
        } else if (u == '\t') {
            out.append("\\tab ");
        } else if (u == 0x2028 || u == '\n' || u == 0x2029) {
            out.append("\\line ");
        } else if (u == 0x00A0) {
            // The no-break space and the soft hyphen (0xAD) must be tested before the 0xA0..0xFF
            // range below, which would otherwise write them as plain hex bytes.
            out.append("\\~");
        } else if (u == 0x00AD) {
            out.append("\\-");
        } else if (u == 0x2011) {
            out.append("\\_");
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            // Other control characters and the object placeholder have no text form and are
            // dropped. Images are written from their fragment's format in writeBlock instead.
            continue;
        } else if (u >= 0xA0 && u <= 0xFF) {
            // From 0xA0 to 0xFF the Windows-1252 byte equals the character's number, so no lookup
            // is needed: U+00E9 becomes \'e9.
            out.append("\\'");
            appendHexByte(out, quint8(u));
        } else if (const auto it = high.constFind(u); it != high.constEnd()) {
            out.append("\\'");
            appendHexByte(out, it.value());
        } else {
            out.append("\\u");
            out.append(QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)));
            out.append('?');
        }
    }
}

int nfcOfStyle(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    case QTextListFormat::ListDecimal:
        return 0;
    default:
        // Disc, circle, square and any other style fall here as a bullet. run() tests for this
        // same 23 to choose the bullet form of the level text, so the two must stay in step.
        return 23;
    }
}

class Writer {
public:
    explicit Writer(const QTextDocument* doc) : doc_(doc) { }
    QByteArray run();

private:
    // Here and in the methods below, d is the document being walked: doc_ itself or one of its
    // header and footer documents. Resources, default font and blocks must come from d, while the
    // index tables are shared by all of them.
    void writeFrame(const QTextDocument* d, QTextFrame* frame, QByteArray& out, bool inCell, bool& first);
    void writeTable(const QTextDocument* d, QTextTable* t, QByteArray& out);
    void writeBlock(const QTextDocument* d, const QTextBlock& b, QByteArray& out, bool inCell);
    void writeCharProps(const QTextDocument* d, const QTextCharFormat& f, QByteArray& out);
    void writeImage(const QTextDocument* d, const QTextImageFormat& f, QByteArray& out);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& c);
    int listIndex(QTextList* l);

    const QTextDocument* doc_;
    // Position in this list is the number written after \f, so entries may only be appended;
    // reordering would break references already in the body.
    QStringList fonts_;
    QHash<QString, int> fontIds_;
    std::vector<QColor> colors_;
    QHash<QRgb, int> colorIds_;
    // Held by pointer and not owned. The formats are read again in run() when the list table is
    // written, so the lists must outlive that call.
    std::vector<QTextList*> lists_;
    QHash<QTextList*, int> listIds_;
};

int Writer::fontIndex(const QString& family)
{
    const auto it = fontIds_.constFind(family);
    if (it != fontIds_.constEnd())
        return it.value();
    const int id = int(fonts_.size());
    fonts_.append(family);
    fontIds_.insert(family, id);
    return id;
}

int Writer::colorIndex(const QColor& c)
{
    // The key leaves out alpha, so two colours that differ in transparency alone share one entry;
    // the colour table stores just red, green and blue.
    const QRgb key = c.rgb();
    const auto it = colorIds_.constFind(key);
    if (it != colorIds_.constEnd())
        return it.value();
    colors_.push_back(c);
    const int id = int(colors_.size()); // 0 is "automatic"
    colorIds_.insert(key, id);
    return id;
}

int Writer::listIndex(QTextList* l)
{
    const auto it = listIds_.constFind(l);
    if (it != listIds_.constEnd())
        return it.value();
    lists_.push_back(l);
    // The size after the push makes ids start at 1, the same i + 1 that run() writes as \listid
    // and \ls.
    const int id = int(lists_.size());
    listIds_.insert(l, id);
    return id;
}

// Writes a complete set of properties: \plain clears whatever came before, so nothing has to be
// switched off. That also lets writeBlock compare two results as strings to see whether the
// formatting changed.
void Writer::writeCharProps(const QTextDocument* d, const QTextCharFormat& f, QByteArray& out)
{
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? d->defaultFont().family() : families.first();
    out.append("\\plain\\f");
    out.append(QByteArray::number(fontIndex(family)));
    double pt = f.fontPointSize();
    // The format's size is 0 when unset, and the default font's is negative when it was given in
    // pixels; 12 points is the last resort.
    if (pt <= 0)
        pt = d->defaultFont().pointSizeF();
    if (pt <= 0)
        pt = 12;
    out.append("\\fs");
    // \fs counts half points, so 10.5 pt becomes 21. The added 0.5 rounds to the nearest half
    // point.
    out.append(QByteArray::number(qBound(2, int(pt * 2 + 0.5), 3276)));
    if (f.fontWeight() >= QFont::DemiBold)
        out.append("\\b");
    if (f.fontItalic())
        out.append("\\i");
    if (f.fontUnderline())
        out.append("\\ul");
    if (f.fontStrikeOut())
        out.append("\\strike");
    if (f.foreground().style() != Qt::NoBrush) {
        out.append("\\cf");
        out.append(QByteArray::number(colorIndex(f.foreground().color())));
    }
    if (f.background().style() != Qt::NoBrush) {
        out.append("\\highlight");
        out.append(QByteArray::number(colorIndex(f.background().color())));
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out.append("\\super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out.append("\\sub");
    // This space ends the last control word; without it the first letters of the text would be
    // read as part of that word.
    out.append(' ');
}

void Writer::writeImage(const QTextDocument* d, const QTextImageFormat& f, QByteArray& out)
{
    const QVariant res = d->resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray bytes;
    QSize size;
    const char* kind = "\\pngblip";
    if (res.typeId() == QMetaType::QByteArray) {
        bytes = res.toByteArray();
        // The bytes are decoded to learn the pixel size, even when they are embedded unchanged.
        // Data that cannot be decoded leaves an empty size, and the check further down then writes
        // no picture.
        QImage probe;
        probe.loadFromData(bytes);
        size = probe.size();
        if (bytes.startsWith("\xFF\xD8"))
            kind = "\\jpegblip";
        else if (bytes.startsWith("BM") && bytes.size() > 14) {
            // A DIB in RTF begins at the info header, so the 14-byte file header of a BMP is cut
            // off.
            kind = "\\dibitmap0";
            bytes = bytes.mid(14);
        } else if (!bytes.startsWith("\x89PNG")) {
            // Formats other than JPEG, BMP and PNG are re-encoded as PNG from the decoded image,
            // which matches the default kind.
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            probe.save(&buf, "PNG");
            bytes = buf.data();
        }
    } else {
        QImage img = res.typeId() == QMetaType::QPixmap ? res.value<QPixmap>().toImage() : res.value<QImage>();
        if (img.isNull())
            return;
        size = img.size();
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        bytes = buf.data();
    }
    if (bytes.isEmpty() || size.isEmpty())
        return;
    // The size set in the format wins over the image's own, axis by axis. It goes into the goal
    // words as display size in twips, while \picw and \pich keep the real pixel size.
    const double w = f.width() > 0 ? f.width() : size.width();
    const double h = f.height() > 0 ? f.height() : size.height();
    out.append("{\\pict");
    out.append(kind);
    out.append("\\picw" + QByteArray::number(size.width()) + "\\pich" + QByteArray::number(size.height()));
    out.append("\\picwgoal" + QByteArray::number(pxToTwips(w)) + "\\pichgoal" + QByteArray::number(pxToTwips(h)));
    // The line break ends the number of \pichgoal; otherwise the first hex digits of the data
    // would run into it.
    out.append('\n');
    // Two hex digits a byte, one line break after every 64 bytes, and a little room for the
    // closing brace.
    out.reserve(out.size() + bytes.size() * 2 + bytes.size() / 64 + 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        appendHexByte(out, quint8(bytes[i]));
        if (i % 64 == 63)
            out.append('\n');
    }
    out.append("}");
}

void Writer::writeBlock(const QTextDocument* d, const QTextBlock& b, QByteArray& out, bool inCell)
{
    const QTextBlockFormat bf = b.blockFormat();
    // \pard resets the paragraph to its defaults, so what follows need only state differences, and
    // zero margins or left alignment can be left out. \intbl has to come after it, or the reset
    // would undo it.
    out.append("\\pard");
    if (inCell)
        out.append("\\intbl");
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out.append("\\qc");
    else if (a & Qt::AlignRight)
        out.append("\\qr");
    else if (a & Qt::AlignJustify)
        out.append("\\qj");
    QTextList* list = b.textList();
    const auto twips = [&](const char* word, double px) {
        const int t = pxToTwips(px);
        if (t != 0) {
            out.append(word);
            out.append(QByteArray::number(t));
        }
    };
    if (list) {
        // A list paragraph takes its indents from the list and not from its own margins: indent 1
        // gives \li720 and indent 2 gives \li1080, with the marker hanging 360 to the left. Up to
        // indent 9 this matches the level written in run().
        const int indent = qMax(1, list->format().indent());
        out.append("\\fi-360\\li" + QByteArray::number(360 * indent + 360));
    } else {
        twips("\\li", bf.leftMargin());
        twips("\\fi", bf.textIndent());
    }
    twips("\\ri", bf.rightMargin());
    twips("\\sb", bf.topMargin());
    twips("\\sa", bf.bottomMargin());
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // With \slmult1, 240 means single spacing, so 150 percent becomes 360. Exactly 100 is the
        // default and is omitted.
        if (bf.lineHeight() > 0 && int(bf.lineHeight()) != 100)
            out.append("\\sl" + QByteArray::number(int(bf.lineHeight() * 240 / 100 + 0.5)) + "\\slmult1");
        break;
    case QTextBlockFormat::MinimumHeight:
        out.append("\\sl" + QByteArray::number(pxToTwips(bf.lineHeight())) + "\\slmult0");
        break;
    case QTextBlockFormat::FixedHeight:
        // The sign carries the meaning: a negative \sl is an exact height, a positive one, as in
        // the case above, a minimum.
        out.append("\\sl-" + QByteArray::number(pxToTwips(bf.lineHeight())) + "\\slmult0");
        break;
    default:
        break;
    }
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out.append("\\pagebb");
    for (const QTextOption::Tab& tab : bf.tabPositions()) {
        // The kind of tab must stand before the \tx it applies to. A left tab is the default and
        // needs no word.
        switch (tab.type) {
        case QTextOption::CenterTab:
            out.append("\\tqc");
            break;
        case QTextOption::RightTab:
            out.append("\\tqr");
            break;
        case QTextOption::DelimiterTab:
            out.append("\\tqdec");
            break;
        default:
            break;
        }
        out.append("\\tx" + QByteArray::number(pxToTwips(tab.position)));
    }
    if (list) {
        // \ilvl counts from 0, so indent 1 is level 0, and the limit of 8 fits the nine levels the
        // list table can hold. The \listtext group repeats the marker as plain text for readers
        // that ignore list tables.
        out.append("\\ls" + QByteArray::number(listIndex(list)) + "\\ilvl"
            + QByteArray::number(qBound(0, list->format().indent() - 1, 8)));
        out.append("{\\listtext ");
        appendEscaped(out, list->itemText(b));
        out.append("\\tab}");
    } else {
        out.append(' ');
    }

    QByteArray lastProps;
    bool any = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            // Neighbouring images with equal formats are merged into one fragment, whose length is
            // then the number of images.
            for (int i = 0; i < frag.length(); ++i)
                writeImage(d, img, out);
            any = true;
            continue;
        }
        QByteArray props;
        writeCharProps(d, cf, props);
        // Properties are repeated only on a change. An image in between does not disturb them,
        // because it is written in a group of its own.
        if (props != lastProps) {
            out.append(props);
            lastProps = props;
        }
        appendEscaped(out, frag.text());
        any = true;
    }
    if (!any) {
        // An empty paragraph keeps the size of its mark.
        writeCharProps(d, b.charFormat(), out);
    }
}

void Writer::writeTable(const QTextDocument* d, QTextTable* t, QByteArray& out)
{
    const QTextTableFormat tf = t->format();
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    const int cols = t->columns();
    // Columns start with an equal share of 9000 twips, 2250 each for four, and keep it unless a
    // positive fixed or percentage width replaces it; 25 percent also gives 2250.
    std::vector<int> twipsWidths(size_t(cols), 9000 / qMax(1, cols));
    for (int c = 0; c < cols && c < int(widths.size()); ++c)
        if (widths[c].type() == QTextLength::FixedLength && widths[c].rawValue() > 0)
            twipsWidths[size_t(c)] = pxToTwips(widths[c].rawValue());
        else if (widths[c].type() == QTextLength::PercentageLength && widths[c].rawValue() > 0)
            twipsWidths[size_t(c)] = int(9000 * widths[c].rawValue() / 100);
    const bool borders = tf.border() > 0;
    for (int r = 0; r < t->rows(); ++r) {
        out.append("\\trowd\\trgaph" + QByteArray::number(pxToTwips(tf.cellPadding())) + "\\trleft0");
        int x = 0;
        for (int c = 0; c < cols; ++c) {
            if (borders)
                out.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                           "\\clbrdrr\\brdrs\\brdrw10");
            // \cellx takes the right edge of the cell, not its width, so widths are summed: two
            // columns of 2250 give 2250 and 4500. It also closes the cell's definition, so the
            // borders must come first.
            x += twipsWidths[size_t(c)];
            out.append("\\cellx" + QByteArray::number(x));
        }
        out.append('\n');
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // For a position covered by a merged cell, cellAt returns the covering cell, whose own
            // row or column differs. An empty cell is written there, so the row keeps one \cell
            // for each \cellx and the content appears once.
            if (cell.row() != r || cell.column() != c) {
                out.append("\\pard\\intbl\\cell ");
                continue;
            }
            bool firstBlock = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (it.currentBlock().isValid()) {
                    // \par stands between paragraphs and not after the last, which \cell ends; a
                    // \par there would add an empty paragraph to the cell.
                    if (!firstBlock)
                        out.append("\\par\n");
                    writeBlock(d, it.currentBlock(), out, true);
                    firstBlock = false;
                } else if (QTextFrame* f = it.currentFrame()) {
                    // A table inside a cell: its paragraphs stay, one after the other.
                    for (QTextBlock b = d->findBlock(f->firstPosition());
                         b.isValid() && b.position() < f->lastPosition(); b = b.next()) {
                        if (!firstBlock)
                            out.append("\\par\n");
                        writeBlock(d, b, out, true);
                        firstBlock = false;
                    }
                }
            }
            if (firstBlock)
                out.append("\\pard\\intbl ");
            out.append("\\cell\n");
        }
        out.append("\\row\n");
    }
}

// The caller's first flag is shared with nested frames by reference, so paragraphs on both sides
// of a frame border are still separated by exactly one \par.
void Writer::writeFrame(const QTextDocument* d, QTextFrame* frame, QByteArray& out, bool inCell, bool& first)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid()) {
            if (!first)
                out.append("\\par\n");
            writeBlock(d, it.currentBlock(), out, inCell);
            first = false;
        } else if (QTextFrame* f = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(f)) {
                // The open paragraph must be closed before \trowd. After the table \row has ended
                // the last row, so the flag is set again and the next block gets no extra \par.
                if (!first)
                    out.append("\\par\n");
                writeTable(d, t, out);
                first = true;
            } else {
                writeFrame(d, f, out, inCell, first);
            }
        }
    }
}

QByteArray Writer::run()
{
    // Claims index 0 for the default font before any text is seen, since the header's \deff0
    // points there.
    fontIndex(doc_->defaultFont().family());
    QByteArray body;
    body.reserve(doc_->characterCount() * 2 + 1024);

    RtfPageSetup ps = pageSetup(doc_);
    if (ps.paperWidth <= 0 || ps.paperHeight <= 0) {
        ps.paperWidth = 11906;
        ps.paperHeight = 16838;
    }
    // Default margins are used only when none of the four is set. If one is positive, the others
    // are written as they are, zeros included.
    if (ps.marginLeft <= 0 && ps.marginRight <= 0 && ps.marginTop <= 0 && ps.marginBottom <= 0) {
        ps.marginLeft = 1701;
        ps.marginRight = 1134;
        ps.marginTop = 1701;
        ps.marginBottom = 1134;
    }
    body.append("\\paperw" + QByteArray::number(ps.paperWidth) + "\\paperh" + QByteArray::number(ps.paperHeight)
        + "\\margl" + QByteArray::number(ps.marginLeft) + "\\margr" + QByteArray::number(ps.marginRight) + "\\margt"
        + QByteArray::number(ps.marginTop) + "\\margb" + QByteArray::number(ps.marginBottom));
    if (ps.landscape)
        body.append("\\landscape");
    body.append('\n');
    for (QTextDocument* hf : headerFooters(doc_)) {
        // The object name becomes the control word that opens the group, so it must be a valid RTF
        // destination. Each such document starts with its own first flag and closes its last
        // paragraph with \par.
        body.append("{\\" + hf->objectName().toLatin1() + ' ');
        bool first = true;
        writeFrame(hf, hf->rootFrame(), body, false, first);
        body.append("\\par}\n");
    }
    bool first = true;
    writeFrame(doc_, doc_->rootFrame(), body, false, first);

    QByteArray out;
    out.reserve(body.size() + 2048);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (int i = 0; i < fonts_.size(); ++i) {
        out.append("{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ");
        appendEscaped(out, fonts_[i]);
        out.append(";}");
    }
    // The empty entry before the first semicolon is colour 0, the automatic one, so the first
    // stored colour lands on index 1 as colorIndex numbered it.
    out.append("}\n{\\colortbl;");
    for (const QColor& c : colors_)
        out.append("\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';');
    out.append("}\n");
    if (!lists_.empty()) {
        out.append("{\\*\\listtable");
        for (size_t i = 0; i < lists_.size(); ++i) {
            const QTextListFormat lf = lists_[i]->format();
            const int levels = qBound(1, lf.indent(), 9);
            out.append("{\\list\\listtemplateid" + QByteArray::number(int(i) + 1) + "\\listsimple");
            for (int l = 0; l < levels; ++l) {
                // Only the deepest level carries the list's own style, and its paragraphs point to
                // it through \ilvl; the levels above are filled in as decimal. A lower-alpha list
                // of indent 3 gets 0, 0, 4.
                const int nfc = l == levels - 1 ? nfcOfStyle(lf.style()) : 0;
                out.append("{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\leveljc0\\levelstartat1");
                // The first byte of the level text is its length: 1 for the bullet, 2 for a number
                // and its dot. The byte after \'02 is the level, standing in for the number, and
                // \levelnumbers gives its position, 1. Levels stay below 9, so one digit after the
                // 0 is enough.
                if (nfc == 23)
                    out.append("{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}");
                else
                    out.append("{\\leveltext\\'02\\'0" + QByteArray::number(l) + ".;}{\\levelnumbers\\'01;}");
                out.append("\\fi-360\\li" + QByteArray::number(360 * (l + 1) + 360) + '}');
            }
            out.append("\\listid" + QByteArray::number(int(i) + 1) + '}');
        }
        out.append("}\n{\\*\\listoverridetable");
        // A paragraph's \ls names an override, which in turn names a list. Both use the same
        // number here, so each list needs exactly one override.
        for (size_t i = 0; i < lists_.size(); ++i)
            out.append("{\\listoverride\\listid" + QByteArray::number(int(i) + 1) + "\\listoverridecount0\\ls"
                + QByteArray::number(int(i) + 1) + '}');
        out.append("}\n");
    }
    out.append(body);
    out.append("}\n");
    return out;
}

} // namespace

// The document must not be null, since run() reads it at once. A new Writer for each call starts
// the font, colour and list numbers afresh.
QByteArray writeRtf(const QTextDocument* doc)
{
    Writer w(doc);
    return w.run();
}

} // namespace qv::text
