// RTF reader: a single pass over the bytes with a stack of group states. Text
// is gathered into runs of one character format; a paragraph goes into the
// document when it ends (\par), or into the open table row when it is a cell's
// (\intbl), the row going in at \row.
#include "platform/text/rtf.h"
#include "platform/text/rtf_p.h"

#include "platform/sys/codepage.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

namespace qv::text {

namespace {

// Tells addChar, addByte and controlWord what to do with the content of the open group. It is kept
// in Group, so a destination word such as \fonttbl or \pict needs no closing counterpart: the
// brace that ends the group brings back the outer value.
enum class Dest : quint8 {
    Text, // document text
    Skip, // read past
    Object, // embedded object: skipped but for its \result
    FontTable,
    ColorTable,
    Pict,
    ListTable,
    ListOverride,
    Pn, // old-style paragraph numbering
};

// Character format in force at a point of the text. The defaulted comparison lets appendText join
// neighbouring text of equal format into one run, so a new field takes part in that decision by
// itself.
struct CharState {
    // -1 means no font chosen yet: charFormat then uses the \deff font and decode the document's
    // code page.
    int font = -1;
    // RTF gives sizes in half points, so the initial 24 is 12 pt.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, deleted = false;
    int fg = 0, bg = 0; // colour table index, 0: automatic
    int vpos = 0; // 1 superscript, -1 subscript
    bool operator==(const CharState&) const = default;
};

// Paragraph format in force. Measures stay in twips here; blockFormat turns them into pixels when
// the paragraph goes into the document.
struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    // Left, right and first-line indents, space before and after, and line spacing. The sign of sl
    // matters: negative is an exact height, positive a minimum, or a multiple of single spacing
    // when slmult is set.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    bool inTable = false;
    bool pageBreak = false;
    int ls = 0, ilvl = 0;
    int pnStyle = 0; // QTextListFormat::Style of an old-style list, 0: none
    int pnLevel = 0;
    int tabKind = 0; // of the next \tx: 0 left, 1 centre, 2 right, 3 decimal
    std::vector<std::pair<int, int>> tabs; // kind, position in twips
};

// Everything an opening brace saves and a closing brace restores. pushGroup copies it whole, so a
// nested group begins with the formats, destination and sink of the group around it.
struct Group {
    CharState c;
    ParaState p;
    Dest dest = Dest::Text;
    int uc = 1;
    int sink = 0; // index into the sink stack
};

// A stretch of text of one format, or one picture. A picture is a run of its own, and text after
// it opens a new run even when the format is equal.
struct Run {
    QString text;
    CharState c;
    QTextImageFormat image;
    bool isImage = false; // the run is one picture
};

// A paragraph held in memory until its end mark, since its format is known for sure only then.
struct Para {
    ParaState p;
    CharState mark; // format of the paragraph mark
    std::vector<Run> runs;
};

// The row layout gathered from \trowd up to \row. cellx holds the right edges of the cells in
// twips, not their widths; endRow subtracts neighbours to get those.
struct RowDef {
    std::vector<int> cellx;
    int left = 0, gap = 108;
    bool borders = false;
};

// The picture being read: its declared kind, its sizes and its bytes so far. finishPicture uses it
// up when the \pict group closes.
struct PictState {
    enum Kind { None, Png, Jpeg, Dib, Other } kind = None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray data;
    // First half of a byte written as two hex digits, or -1 between bytes. It has to outlive a
    // call because digits arrive one character at a time and may be broken over lines.
    int nibble = -1;
    // Once set, the remaining digits are read past and the picture is left out, while the text
    // goes on.
    bool tooBig = false;
};

struct ListLevelDef {
    int nfc = 0;
};
// A list of the list table. \ls does not name it directly: overrides_ leads from the \ls number to
// this id, and the paragraph's level then indexes levels.
struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// Where text goes: the document or one of its headers and footers.
struct Sink {
    QTextDocument* doc = nullptr;
    QTextCursor cursor;
    bool fresh = true; // the cursor's block is empty and unused
    bool emitted = false; // a paragraph has ended here
    Para para; // the paragraph being read
    bool pendingBreak = false; // \page seen: the next paragraph starts a page
    // Outer entries are cells, inner ones their paragraphs. endCell leaves an empty cell open at
    // the back, and endRow takes it off again if nothing went into it.
    std::vector<std::vector<Para>> row; // cells of the row being read
    // The table that further rows are appended to. endRow sets it at the first row and closeTable
    // clears it, so rows with no paragraph between them form one table.
    QTextTable* table = nullptr;
    int tableCols = 0;
    // Lists already created here, by list key and level. They are kept per sink because a
    // QTextList belongs to a single document.
    std::map<std::pair<int, int>, QTextList*> lists;
    int depth = 0; // group depth at which a header/footer began
};

// Number formats without a case of their own are shown as decimal numbers, so an unknown one still
// gives a numbered list.
QTextListFormat::Style styleOfNfc(int nfc)
{
    switch (nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case 23:
    case 255:
        return QTextListFormat::ListDisc;
    default:
        return QTextListFormat::ListDecimal;
    }
}

// Turns a font's \fcharset into the Windows code page for its \'hh bytes, for example 204 into
// 1251. A charset not listed here is read as 1252.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 1252;
    }
}

// Decides both which control words open a header or footer and which child documents headerFooters
// reports, so reader and lookup agree on the same eight names.
bool isHeaderFooterWord(const QByteArray& w)
{
    static const char* const names[]
        = {"header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf"};
    for (const char* n : names)
        if (w == n)
            return true;
    return false;
}

// Holds the state of one read. run walks the bytes and hands words to controlWord and text to
// appendText; endParagraph, endCell and endRow move the gathered runs into the sink's document. A
// Reader serves for one document, as done_ is not reset.
class Reader {
public:
    Reader(const QByteArray& data, QTextDocument* doc) : data_(data), doc_(doc) { }
    void run();

private:
    // Input
    int peek() const { return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : -1; }
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    void pushGroup();
    void popGroup();
    void endDestination(const Group& ended);

    // Text
    void addChar(QChar ch);
    // Bytes are gathered instead of decoded one by one, because in code pages such as 932 one
    // character can take two of them: \'82\'a0 is a single kana.
    void addByte(char b) { bytes_.append(b); }
    void flushBytes();
    void appendText(const QString& s);
    QString decode(const QByteArray& b) const;

    // Output
    Sink& sink() { return sinks_[size_t(cur_.sink)]; }
    void endParagraph();
    void endCell();
    void endRow();
    void emitPara(Sink& s, QTextCursor& c, bool& fresh, const Para& p, bool useLists);
    void closeTable(Sink& s);
    void finishSink(Sink& s);
    void finishAll();
    QTextCharFormat charFormat(const CharState& c);
    QTextBlockFormat blockFormat(const ParaState& p) const;
    void finishPicture();

    // A reference, not a copy: the caller's bytes must outlive the reader.
    const QByteArray& data_;
    QTextDocument* doc_;
    qsizetype pos_ = 0;
    Group cur_;
    std::vector<Group> stack_;
    // Entry 0 is the main text; headers and footers are pushed while their group is open. Adding
    // one can move the vector's storage, so no Sink reference may be held across it.
    std::vector<Sink> sinks_;
    QByteArray bytes_; // \'hh bytes not yet decoded
    int ucSkip = 0;
    bool done_ = false;
    // Set by \* and used up by the next control word, which may then be skipped with its whole
    // group if unknown.
    bool star_ = false;
    int defaultFont_ = 0;
    // Code page for text whose font is not in the font table, and the starting value for fonts as
    // they are defined.
    int docCodePage_ = 1252;
    struct Font {
        QString name;
        int codePage = 1252;
    };
    std::map<int, Font> fonts_;
    // Number of the font being defined in the font table, -1 before the first \f there.
    int fontEntry_ = -1;
    QString fontName_;
    std::vector<QColor> colors_;
    QColor colorEntry_;
    bool colorGiven_ = false;
    RowDef rowDef_;
    // True between a word naming a cell or row edge and the word giving that edge's line style. It
    // keeps paragraph borders from being taken for table borders.
    bool borderTarget_ = false;
    PictState pict_;
    // Counts pictures over the main text and the headers alike, which gives each a resource name
    // of its own.
    int pictures_ = 0;
    std::vector<ListDef> listDefs_;
    std::map<int, int> overrides_; // \ls -> \listid
    // The last \listid seen in the override table; the \ls that follows it in the entry is mapped
    // to it.
    int overrideListId_ = 0;
    RtfPageSetup page_;
};

void Reader::run()
{
    // Building the document would otherwise be recorded as undo steps. Switching this off also
    // drops the steps the document had.
    doc_->setUndoRedoEnabled(false);
    Sink main;
    main.doc = doc_;
    main.cursor = QTextCursor(doc_);
    sinks_.push_back(main);
    // One edit block around the whole build, so layout and change signals of the main text come
    // once at the end and not for each insertion.
    sinks_[0].cursor.beginEditBlock();

    while (pos_ < data_.size() && (data_[pos_] != '{'))
        ++pos_; // a byte-order mark, blanks
    while (pos_ < data_.size() && !done_) {
        const char ch = data_[pos_++];
        if (ch == '{') {
            // Gathered bytes must be decoded before the brace changes the font, since decode looks
            // at the font in force.
            flushBytes();
            ucSkip = 0;
            pushGroup();
        } else if (ch == '}') {
            flushBytes();
            ucSkip = 0;
            popGroup();
        } else if (ch == '\\') {
            if (pos_ >= data_.size())
                break;
            const char n = data_[pos_];
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
                const qsizetype start = pos_;
                // At most 32 letters are taken as a word, which bounds what a damaged text can
                // make of it.
                while (pos_ < data_.size() && pos_ - start < 32
                    && ((data_[pos_] >= 'a' && data_[pos_] <= 'z') || (data_[pos_] >= 'A' && data_[pos_] <= 'Z')))
                    ++pos_;
                const QByteArray word = data_.mid(start, pos_ - start);
                bool hasParam = false;
                bool negative = false;
                qint64 value = 0;
                if (pos_ < data_.size() && data_[pos_] == '-' && pos_ + 1 < data_.size() && data_[pos_ + 1] >= '0'
                    && data_[pos_ + 1] <= '9') {
                    negative = true;
                    ++pos_;
                }
                int digits = 0;
                while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
                    // Ten digits are enough to pass the int range without overflowing qint64.
                    // Further digits are read past and not shown: 99999999999 becomes 9999999999
                    // here and 2147483647 after the bound below.
                    if (digits < 10)
                        value = value * 10 + (data_[pos_] - '0');
                    ++digits;
                    ++pos_;
                    hasParam = true;
                }
                // One blank after a control word is its delimiter and not text; a second blank is
                // text.
                if (pos_ < data_.size() && data_[pos_] == ' ')
                    ++pos_;
                // The lower bound is -2147483647, so negating a parameter, as blockFormat does
                // with the line spacing, cannot overflow an int.
                value = qBound<qint64>(-2147483647LL, negative ? -value : value, 2147483647LL);
                // Decoded before the word takes effect: in \'e1\f2 the byte belongs to the font in
                // force before \f2.
                if (word != "bin")
                    flushBytes();
                if (ucSkip > 0 && word != "bin") {
                    --ucSkip;
                    continue;
                }
                controlWord(word, hasParam, int(value));
            } else {
                ++pos_;
                if (n == '\'') {
                    int v = 0;
                    int got = 0;
                    // Takes up to two hex digits. With one digit its value is used; with none
                    // nothing is added, and the character that stopped the loop is read as
                    // ordinary input.
                    while (got < 2 && pos_ < data_.size()) {
                        const char h = data_[pos_];
                        int d = -1;
                        if (h >= '0' && h <= '9')
                            d = h - '0';
                        else if (h >= 'a' && h <= 'f')
                            d = h - 'a' + 10;
                        else if (h >= 'A' && h <= 'F')
                            d = h - 'A' + 10;
                        if (d < 0)
                            break;
                        v = v * 16 + d;
                        ++got;
                        ++pos_;
                    }
                    if (ucSkip > 0) {
                        --ucSkip;
                        continue;
                    }
                    // Document text waits in bytes_ for its neighbours. A font name is decoded at
                    // once, byte by byte; elsewhere the byte is dropped.
                    if (got > 0 && cur_.dest == Dest::Text)
                        addByte(char(v));
                    else if (got > 0 && cur_.dest == Dest::FontTable)
                        fontName_ += decode(QByteArray(1, char(v)));
                    continue;
                }
                flushBytes();
                if (ucSkip > 0) {
                    --ucSkip;
                    continue;
                }
                controlSymbol(n);
            }
        } else if (ch == '\r' || ch == '\n') {
            continue;
        } else {
            if (ucSkip > 0) {
                --ucSkip;
                continue;
            }
            if (cur_.dest == Dest::Text && static_cast<unsigned char>(ch) >= 0x20
                && static_cast<unsigned char>(ch) < 0x80) {
                // A span of plain characters goes in at once.
                const qsizetype start = pos_ - 1;
                // Stops at whatever the main loop must see for itself: a backslash, a brace, a
                // control character or a byte of the code page.
                while (pos_ < data_.size()) {
                    const auto b = static_cast<unsigned char>(data_[pos_]);
                    if (b < 0x20 || b >= 0x80 || b == '\\' || b == '{' || b == '}')
                        break;
                    ++pos_;
                }
                // The escaped bytes stand before this span in the source, so they must go into the
                // run first.
                flushBytes();
                appendText(QString::fromLatin1(data_.constData() + start, pos_ - start));
                continue;
            }
            // A raw high byte joins the \'hh bytes, so a two-byte character may be written half in
            // each form. Outside document text it is dropped.
            if (static_cast<unsigned char>(ch) >= 0x80) {
                if (cur_.dest == Dest::Text)
                    addByte(ch);
                continue;
            }
            // Reached by control characters and by text of destinations other than the document,
            // such as font names, colour separators and picture digits.
            flushBytes();
            if (ch == '\t')
                addChar(QLatin1Char('\t'));
            else if (static_cast<unsigned char>(ch) >= 0x20)
                addChar(QLatin1Char(ch));
        }
    }
    flushBytes();
    // Groups left open at the end: what they hold is kept.
    finishAll();
    sinks_[0].cursor.endEditBlock();
    setPageSetup(doc_, page_);
    doc_->setUndoRedoEnabled(true);
}

// Saves the state and leaves cur_ as it is, which is how the inner group inherits it. The check
// comes before the push: 200 groups may be open, and the next one raises the error.
void Reader::pushGroup()
{
    if (int(stack_.size()) >= maxRtfDepth)
        throw RtfError(
            QStringLiteral("O texto formatado está danificado e não pode ser aberto: tem mais de %1 níveis de grupos "
                           "aninhados.")
                .arg(maxRtfDepth));
    stack_.push_back(cur_);
    // A \* applies to the word right after it and does not carry into a new group.
    star_ = false;
}

// Restores the outer state, then lets endDestination finish what the closed group was collecting.
// For the outermost brace it first makes sure that the document has really ended.
void Reader::popGroup()
{
    if (stack_.empty())
        return; // a closing brace too many: read past
    if (stack_.size() == 1) {
        // The document's own group closes. Anything but blanks after it means
        // a closing brace too many came earlier: it is read past, the text kept.
        for (qsizetype i = pos_; i < data_.size(); ++i) {
            const char b = data_[i];
            if (b != ' ' && b != '\r' && b != '\n' && b != '\t' && b != '\0')
                return;
        }
        finishAll();
        stack_.clear();
        return;
    }
    const Group ended = cur_;
    // Restored before endDestination runs, so a finished picture takes the format and the
    // destination of the text around it.
    cur_ = stack_.back();
    stack_.pop_back();
    // Most groups change only formats; work is due just when the destination or the sink differs
    // from the outer one.
    if (ended.dest != cur_.dest || ended.sink != cur_.sink)
        endDestination(ended);
    // Old-style numbering is set by a group inside the paragraph.
    if (ended.dest == Dest::Pn && cur_.dest != Dest::Pn) {
        cur_.p.pnStyle = ended.p.pnStyle;
        cur_.p.pnLevel = ended.p.pnLevel;
    }
}

// Called with cur_ already back at the outer group; ended is the state of the group that closed.
void Reader::endDestination(const Group& ended)
{
    switch (ended.dest) {
    case Dest::FontTable:
        // The last font of the table may lack its closing semicolon, which is where addChar would
        // have stored the name.
        if (fontEntry_ >= 0 && !fontName_.trimmed().isEmpty()) {
            fonts_[fontEntry_].name = fontName_.trimmed();
            fontName_.clear();
        }
        break;
    case Dest::Pict:
        if (cur_.dest != Dest::Pict)
            finishPicture();
        break;
    default:
        break;
    }
    if (ended.sink != cur_.sink) {
        Sink& s = sinks_[size_t(ended.sink)];
        finishSink(s);
        sinks_.pop_back();
    }
}

// Bytes to text in the code page of the current font, or of the document when the font is unknown.
// The decoder is made anew for each call and keeps nothing between calls, so b has to hold whole
// characters.
QString Reader::decode(const QByteArray& b) const
{
    int cp = docCodePage_;
    if (cur_.c.font >= 0) {
        const auto it = fonts_.find(cur_.c.font);
        if (it != fonts_.end())
            cp = it->second.codePage;
    }
    if (cp == 1252 || cp == 0)
        return qv::sys::fromWindows1252(b);
    QStringDecoder dec(QByteArray("windows-") + QByteArray::number(cp));
    // When Qt has no converter by that name, the bytes are read as Windows-1252, so the text is
    // kept even if some letters differ.
    if (!dec.isValid())
        return qv::sys::fromWindows1252(b);
    return dec.decode(b);
}

// Must run before anything that changes font, group or destination, and before text that follows
// the bytes.
void Reader::flushBytes()
{
    if (bytes_.isEmpty())
        return;
    const QString s = decode(bytes_);
    bytes_.clear();
    appendText(s);
}

// Sends one character where the current destination wants it. Destinations without a case here
// drop it, which is how skipped groups lose their text.
void Reader::addChar(QChar ch)
{
    switch (cur_.dest) {
    case Dest::Text:
        appendText(QString(ch));
        break;
    case Dest::FontTable:
        // The semicolon ends an entry: "{\f0 Arial;}" stores "Arial" under 0.
        if (ch == QLatin1Char(';')) {
            if (fontEntry_ >= 0)
                fonts_[fontEntry_].name = fontName_.trimmed();
            fontName_.clear();
        } else {
            fontName_ += ch;
        }
        break;
    case Dest::ColorTable:
        if (ch == QLatin1Char(';')) {
            // An entry with no components is stored as an invalid colour, meaning automatic. In
            // "{\colortbl;\red255;}" index 0 is automatic and index 1 is red, since components not
            // given stay 0.
            colors_.push_back(colorGiven_ ? colorEntry_ : QColor());
            colorEntry_ = QColor(0, 0, 0);
            colorGiven_ = false;
        }
        break;
    case Dest::Pict: {
        const char16_t u = ch.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        // Blanks and other characters that are not hex digits may stand between the digits without
        // upsetting the pairing.
        if (d < 0 || pict_.tooBig)
            break;
        // Two digits make a byte: "8" waits in nibble, and the "9" after it appends 8 * 16 + 9 =
        // 0x89.
        if (pict_.nibble < 0) {
            pict_.nibble = d;
        } else {
            // Checked before the byte is appended, so the data stops at maxRtfPictureBytes exactly
            // and its memory is let go.
            if (pict_.data.size() >= maxRtfPictureBytes) {
                pict_.tooBig = true;
                pict_.data.clear();
                break;
            }
            pict_.data.append(char(pict_.nibble * 16 + d));
            pict_.nibble = -1;
        }
        break;
    }
    default:
        break;
    }
}

void Reader::appendText(const QString& s)
{
    if (cur_.dest == Dest::FontTable) {
        for (QChar c : s)
            addChar(c);
        return;
    }
    // Tracked deletions are dropped here, so a paragraph never holds their text and charFormat
    // need not know of them.
    if (cur_.dest != Dest::Text || cur_.c.deleted || s.isEmpty())
        return;
    Para& p = sink().para;
    // "a{\b b}c" gives three runs; "a{\i0 b}c" gives one, since \i0 leaves the format equal.
    if (!p.runs.empty() && !p.runs.back().isImage && p.runs.back().c == cur_.c)
        p.runs.back().text += s;
    else
        p.runs.push_back(Run{s, cur_.c, {}, false});
}

void Reader::controlSymbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        addChar(QLatin1Char(c));
        break;
    case '~':
        addChar(QChar(0x00A0));
        break;
    case '-':
        addChar(QChar(0x00AD));
        break;
    case '_':
        addChar(QChar(0x2011));
        break;
    case '*':
        star_ = true;
        break;
    // A backslash before a line end is another way of writing \par.
    case '\n':
    case '\r':
        controlWord("par", false, 0);
        break;
    case '\t':
        addChar(QLatin1Char('\t'));
        break;
    default:
        break; // \| \: and the like: read past
    }
}

// Carries out one control word in the context of the current destination. Skipped groups come
// first, then words that open a destination, then words with a meaning only inside one, and last
// those for document, text, paragraph and table. The order matters: the same word, such as \f or
// \ls, means different things in a table of definitions and in the text.
void Reader::controlWord(const QByteArray& w, bool hasParam, int param)
{
    const bool starred = star_;
    star_ = false;
    // Switches are on without a parameter or with one other than 0: \b and \b1 turn bold on, \b0
    // turns it off.
    const bool on = !hasParam || param != 0;
    CharState& c = cur_.c;
    ParaState& p = cur_.p;

    // Destinations first: they decide where the rest of the group goes.
    if (cur_.dest == Dest::Skip || cur_.dest == Dest::Object) {
        // The dest changed is that of the \result group itself; after its brace the rest of the
        // object is skipped again.
        if (cur_.dest == Dest::Object && w == "result")
            cur_.dest = Dest::Text;
        else if (w == "bin" && hasParam && param > 0) {
            // Raw data may contain braces and backslashes, so it has to be jumped over even in a
            // skipped group. Comparing with the bytes left keeps pos_ inside the data.
            if (param > data_.size() - pos_)
                throw RtfError(QStringLiteral("O texto formatado está danificado e não pode ser aberto: um bloco "
                                              "binário passa do fim do texto."));
            pos_ += param;
        }
        return;
    }
    if (w == "fonttbl") {
        cur_.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        cur_.dest = Dest::ColorTable;
        colorEntry_ = QColor(0, 0, 0);
        colorGiven_ = false;
        return;
    }
    if (w == "pict") {
        cur_.dest = Dest::Pict;
        // Sizes or digits of an earlier picture must not leak into this one.
        pict_ = PictState{};
        return;
    }
    if (w == "listtable") {
        cur_.dest = Dest::ListTable;
        return;
    }
    if (w == "listoverridetable") {
        cur_.dest = Dest::ListOverride;
        return;
    }
    if (w == "pn") {
        cur_.dest = Dest::Pn;
        // Decimal unless a later word of the group says otherwise; being non-zero, it also marks
        // the paragraph as listed.
        p.pnStyle = int(QTextListFormat::ListDecimal);
        return;
    }
    if (w == "object") {
        cur_.dest = Dest::Object;
        return;
    }
    // These are let through even behind a \*, which would otherwise skip them as unknown. A
    // picture written twice shows once, because its \nonshppict copy is in the list below.
    if (w == "shppict" || w == "fldrslt" || w == "field" || w == "shprslt")
        return; // their text is the document's
    if (isHeaderFooterWord(w) && cur_.dest == Dest::Text) {
        // Any bytes left belong to the text before the header and must reach the old sink before
        // cur_.sink changes.
        flushBytes();
        QTextDocument* child = headerFooter(doc_, QString::fromLatin1(w), true);
        // A text with several sections may give the same kind more than once; the child is reused
        // and the last one read stays.
        child->clear();
        Sink s;
        s.doc = child;
        s.cursor = QTextCursor(child);
        s.depth = int(stack_.size());
        sinks_.push_back(s);
        // From here on sink() is the header; popGroup goes back to the outer text when the group
        // closes.
        cur_.sink = int(sinks_.size()) - 1;
        return;
    }
    // Groups whose content is not shown. They are tested before the switch below because some of
    // them stand inside the font table, a picture or the list table.
    static const char* const skipped[] = {"stylesheet", "info", "fldinst", "pntext", "listtext", "nonshppict", "revtbl",
        "filetbl", "xe", "tc", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "objdata", "datafield", "themedata",
        "colorschememapping", "latentstyles", "rsidtbl", "generator", "xmlnstbl", "mmathPr", "userprops", "template",
        "pgdsctbl", "bkmkstart", "bkmkend", "leveltext", "levelnumbers", "listname", "falt", "panose", "pnseclvl",
        "shpinst", "picprop", "blipuid", "docvar", "fchars", "lchars", "atnid", "atnauthor", "annotation", "atrfstart",
        "atrfend", "datastore", "passwordhash", "wgrffmtfilter"};
    for (const char* s : skipped) {
        if (w == s) {
            cur_.dest = Dest::Skip;
            return;
        }
    }

    switch (cur_.dest) {
    case Dest::FontTable:
        if (w == "f") {
            if (fontEntry_ >= 0 && !fontName_.trimmed().isEmpty())
                fonts_[fontEntry_].name = fontName_.trimmed();
            fontName_.clear();
            fontEntry_ = param;
            // Starts from the document's code page; a \fcharset or \cpg later in the entry
            // replaces it. An \ansicpg that comes after the font table therefore does not change
            // fonts already defined.
            fonts_[param].codePage = docCodePage_;
        } else if (w == "fcharset" && fontEntry_ >= 0) {
            fonts_[fontEntry_].codePage = codePageOfCharset(param);
        } else if (w == "cpg" && fontEntry_ >= 0 && param > 0) {
            fonts_[fontEntry_].codePage = param;
        } else if (starred) {
            cur_.dest = Dest::Skip;
        }
        return;
    case Dest::ColorTable:
        if (w == "red") {
            colorEntry_.setRed(qBound(0, param, 255));
            colorGiven_ = true;
        } else if (w == "green") {
            colorEntry_.setGreen(qBound(0, param, 255));
            colorGiven_ = true;
        } else if (w == "blue") {
            colorEntry_.setBlue(qBound(0, param, 255));
            colorGiven_ = true;
        }
        return;
    case Dest::Pict:
        if (w == "pngblip")
            pict_.kind = PictState::Png;
        else if (w == "jpegblip")
            pict_.kind = PictState::Jpeg;
        else if (w == "dibitmap")
            pict_.kind = PictState::Dib;
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "wbitmap" || w == "pmmetafile")
            pict_.kind = PictState::Other;
        else if (w == "picw")
            pict_.picw = param;
        else if (w == "pich")
            pict_.pich = param;
        else if (w == "picwgoal")
            pict_.goalw = param;
        else if (w == "pichgoal")
            pict_.goalh = param;
        else if (w == "picscalex")
            pict_.scalex = param;
        else if (w == "picscaley")
            pict_.scaley = param;
        else if (w == "bin" && hasParam && param > 0) {
            if (param > data_.size() - pos_)
                throw RtfError(QStringLiteral("O texto formatado está danificado e não pode ser aberto: um bloco "
                                              "binário passa do fim do texto."));
            // Binary picture data obeys the same limit as hex digits. Too large a picture is given
            // up, but pos_ still moves past its bytes below.
            if (!pict_.tooBig && pict_.data.size() + param <= maxRtfPictureBytes)
                pict_.data.append(data_.constData() + pos_, param);
            else {
                pict_.tooBig = true;
                pict_.data.clear();
            }
            pos_ += param;
        } else if (starred) {
            cur_.dest = Dest::Skip;
        }
        return;
    case Dest::ListTable:
        if (w == "list")
            listDefs_.push_back(ListDef{});
        else if (w == "listlevel" && !listDefs_.empty())
            listDefs_.back().levels.push_back(ListLevelDef{});
        else if ((w == "levelnfc" || w == "levelnfcn") && !listDefs_.empty() && !listDefs_.back().levels.empty())
            listDefs_.back().levels.back().nfc = param;
        else if (w == "listid" && !listDefs_.empty())
            listDefs_.back().id = param;
        else if (starred)
            cur_.dest = Dest::Skip;
        return;
    case Dest::ListOverride:
        // The entry gives \listid before \ls, so the id is at hand when the mapping is stored.
        if (w == "listid")
            overrideListId_ = param;
        else if (w == "ls")
            overrides_[param] = overrideListId_;
        else if (starred)
            cur_.dest = Dest::Skip;
        return;
    case Dest::Pn:
        if (w == "pnlvlblt")
            p.pnStyle = int(QTextListFormat::ListDisc);
        else if (w == "pnlvlbody" || w == "pndec")
            p.pnStyle = int(QTextListFormat::ListDecimal);
        else if (w == "pnlcltr")
            p.pnStyle = int(QTextListFormat::ListLowerAlpha);
        else if (w == "pnucltr")
            p.pnStyle = int(QTextListFormat::ListUpperAlpha);
        else if (w == "pnlcrm")
            p.pnStyle = int(QTextListFormat::ListLowerRoman);
        else if (w == "pnucrm")
            p.pnStyle = int(QTextListFormat::ListUpperRoman);
        else if (w == "pnlvl")
            p.pnLevel = qBound(0, param - 1, 8);
        else if (w == "pntxtb" || w == "pntxta")
            cur_.dest = Dest::Skip;
        return;
    default:
        break;
    }

    if (starred) {
        // A destination this reader does not know: its content is not text.
        cur_.dest = Dest::Skip;
        return;
    }

    // Document and section
    if (w == "ansicpg" && param > 0) {
        docCodePage_ = param;
        return;
    }
    if (w == "mac") {
        docCodePage_ = 10000;
        return;
    }
    if (w == "pc") {
        docCodePage_ = 437;
        return;
    }
    if (w == "pca") {
        docCodePage_ = 850;
        return;
    }
    // Also becomes the current font, so text before the first \f is decoded and shown with it.
    if (w == "deff") {
        defaultFont_ = param;
        c.font = param;
        return;
    }
    if (w == "uc") {
        cur_.uc = qBound(0, param, 10);
        return;
    }
    // The document's own word and the section's write the same field: the last one read counts.
    // Later ones are bounded in the same way, so a damaged value cannot give a negative or huge
    // page.
    if (w == "paperw" || w == "pgwsxn") {
        page_.paperWidth = qBound(0, param, 31680 * 2);
        return;
    }
    if (w == "paperh" || w == "pghsxn") {
        page_.paperHeight = qBound(0, param, 31680 * 2);
        return;
    }
    if (w == "margl" || w == "marglsxn") {
        page_.marginLeft = qBound(0, param, 31680);
        return;
    }
    if (w == "margr" || w == "margrsxn") {
        page_.marginRight = qBound(0, param, 31680);
        return;
    }
    if (w == "margt" || w == "margtsxn") {
        page_.marginTop = qBound(0, param, 31680);
        return;
    }
    if (w == "margb" || w == "margbsxn") {
        page_.marginBottom = qBound(0, param, 31680);
        return;
    }
    if (w == "landscape" || w == "lndscpsxn") {
        page_.landscape = true;
        return;
    }
    if (w == "bin") {
        if (hasParam && param > 0) {
            if (param > data_.size() - pos_)
                throw RtfError(QStringLiteral("O texto formatado está danificado e não pode ser aberto: um bloco "
                                              "binário passa do fim do texto."));
            pos_ += param;
        }
        return;
    }

    // Characters
    if (w == "u") {
        int v = param;
        if (v < 0)
            v += 65536;
        if (v >= 0 && v <= 0xFFFF)
            addChar(QChar(char16_t(v)));
        ucSkip = cur_.uc;
        return;
    }
    if (w == "par" || w == "sect") {
        endParagraph();
        return;
    }
    if (w == "page") {
        // Text already read belongs to the page before the break. With nothing read, no empty
        // paragraph is made.
        if (!sink().para.runs.empty())
            endParagraph();
        sink().pendingBreak = true;
        return;
    }
    if (w == "line") {
        addChar(QChar::LineSeparator);
        return;
    }
    if (w == "tab") {
        addChar(QLatin1Char('\t'));
        return;
    }
    if (w == "cell") {
        endCell();
        return;
    }
    if (w == "row") {
        endRow();
        return;
    }
    // Nested tables are not built: each inner cell ends as a paragraph of the cell or text that is
    // open.
    if (w == "nestcell" || w == "nestrow") {
        endParagraph();
        return;
    }
    if (w == "emdash") {
        addChar(QChar(0x2014));
        return;
    }
    if (w == "endash") {
        addChar(QChar(0x2013));
        return;
    }
    if (w == "bullet") {
        addChar(QChar(0x2022));
        return;
    }
    if (w == "lquote") {
        addChar(QChar(0x2018));
        return;
    }
    if (w == "rquote") {
        addChar(QChar(0x2019));
        return;
    }
    if (w == "ldblquote") {
        addChar(QChar(0x201C));
        return;
    }
    if (w == "rdblquote") {
        addChar(QChar(0x201D));
        return;
    }
    if (w == "emspace") {
        addChar(QChar(0x2003));
        return;
    }
    if (w == "enspace") {
        addChar(QChar(0x2002));
        return;
    }
    if (w == "qmspace") {
        addChar(QChar(0x2005));
        return;
    }

    // Character formats
    if (w == "plain") {
        // Also ends bold, colours and the deleted mark, and goes back to 12 pt in the \deff font.
        c = CharState{};
        c.font = defaultFont_;
        return;
    }
    if (w == "b") {
        c.bold = on;
        return;
    }
    if (w == "i") {
        c.italic = on;
        return;
    }
    if (w == "strike" || w == "striked") {
        c.strike = on;
        return;
    }
    // Tested before the prefix below, which would match it too and turn underlining on.
    if (w == "ulnone") {
        c.underline = false;
        return;
    }
    if (w.startsWith("ul") && w != "ulc") {
        c.underline = on;
        return;
    }
    if (w == "f") {
        c.font = param;
        return;
    }
    if (w == "fs") {
        c.halfPoints = qBound(2, hasParam ? param : 24, 3276);
        return;
    }
    if (w == "cf") {
        c.fg = qMax(0, param);
        return;
    }
    if (w == "highlight" || w == "cb" || w == "chcbpat") {
        c.bg = qMax(0, param);
        return;
    }
    if (w == "super") {
        c.vpos = 1;
        return;
    }
    if (w == "sub") {
        c.vpos = -1;
        return;
    }
    if (w == "nosupersub") {
        c.vpos = 0;
        return;
    }
    if (w == "deleted") {
        c.deleted = on;
        return;
    }

    // Paragraph formats
    if (w == "pard") {
        // Clears inTable too, so a table paragraph needs \intbl again after \pard. A \page still
        // waiting is kept in the sink and is not lost here.
        p = ParaState{};
        return;
    }
    if (w == "ql") {
        p.align = 0;
        return;
    }
    if (w == "qc") {
        p.align = 1;
        return;
    }
    if (w == "qr") {
        p.align = 2;
        return;
    }
    if (w == "qj" || w == "qd") {
        p.align = 3;
        return;
    }
    // Both words set the same field; the last one read counts.
    if (w == "li" || w == "lin") {
        p.li = param;
        return;
    }
    if (w == "ri" || w == "rin") {
        p.ri = param;
        return;
    }
    if (w == "fi") {
        p.fi = param;
        return;
    }
    if (w == "sb") {
        p.sb = param;
        return;
    }
    if (w == "sa") {
        p.sa = param;
        return;
    }
    if (w == "sl") {
        p.sl = param;
        return;
    }
    if (w == "slmult") {
        p.slmult = on;
        return;
    }
    if (w == "intbl") {
        p.inTable = true;
        return;
    }
    if (w == "pagebb") {
        p.pageBreak = on;
        return;
    }
    if (w == "tqc") {
        p.tabKind = 1;
        return;
    }
    if (w == "tqr") {
        p.tabKind = 2;
        return;
    }
    if (w == "tqdec") {
        p.tabKind = 3;
        return;
    }
    if (w == "tx") {
        // The limit of 64 keeps a damaged text from growing the list, which is copied with each
        // group.
        if (p.tabs.size() < 64 && param >= 0)
            p.tabs.emplace_back(p.tabKind, param);
        // An alignment word holds for one tab stop, so the next \tx without one is a left tab.
        p.tabKind = 0;
        return;
    }
    if (w == "ls") {
        p.ls = param;
        return;
    }
    if (w == "ilvl") {
        p.ilvl = qBound(0, param, 8);
        return;
    }

    // Table rows
    if (w == "trowd") {
        // rowDef_ is not part of the group state: it holds from one \trowd to the next, also for
        // several rows in turn.
        rowDef_ = RowDef{};
        borderTarget_ = false;
        return;
    }
    if (w == "cellx") {
        // Without this limit a damaged row could ask endRow for a table of any width.
        if (rowDef_.cellx.size() < 64)
            rowDef_.cellx.push_back(param);
        return;
    }
    if (w == "trleft") {
        rowDef_.left = param;
        return;
    }
    if (w == "trgaph") {
        rowDef_.gap = qBound(0, param, 1440);
        return;
    }
    // "\clbrdrt\brdrs" names an edge and then its line. One edge with a line is enough to give the
    // whole table borders.
    if (w.startsWith("clbrdr") || w.startsWith("trbrdr")) {
        borderTarget_ = true;
        return;
    }
    // Width and colour words are left out so that they do not use up borderTarget_ before the
    // style arrives.
    if (w.startsWith("brdr") && w != "brdrw" && w != "brdrcf") {
        if (borderTarget_ && w != "brdrnil" && w != "brdrnone")
            rowDef_.borders = true;
        borderTarget_ = false;
        return;
    }
    // Anything else is a format this reader does not keep; the text goes on.
}

// Called when a paragraph goes into the document. Fonts and colours are looked up by number then;
// a number not in its table just leaves that property unset.
QTextCharFormat Reader::charFormat(const CharState& c)
{
    QTextCharFormat f;
    const auto it = fonts_.find(c.font >= 0 ? c.font : defaultFont_);
    if (it != fonts_.end() && !it->second.name.isEmpty())
        f.setFontFamilies(QStringList{it->second.name});
    f.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    // Index 0 means automatic, so no colour is set and the view's own shows.
    if (c.fg > 0 && c.fg < int(colors_.size()) && colors_[size_t(c.fg)].isValid())
        f.setForeground(colors_[size_t(c.fg)]);
    if (c.bg > 0 && c.bg < int(colors_.size()) && colors_[size_t(c.bg)].isValid())
        f.setBackground(colors_[size_t(c.bg)]);
    if (c.vpos > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vpos < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
}

// Only what differs from the default is set, so an unformatted paragraph gets a format holding
// little but its alignment.
QTextBlockFormat Reader::blockFormat(const ParaState& p) const
{
    QTextBlockFormat b;
    switch (p.align) {
    case 1:
        b.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        b.setAlignment(Qt::AlignRight);
        break;
    case 3:
        b.setAlignment(Qt::AlignJustify);
        break;
    default:
        b.setAlignment(Qt::AlignLeft);
        break;
    }
    // A list item's indent comes from the level of its QTextList; adding the \li and \fi of the
    // file would indent it twice.
    const bool listed = p.ls > 0 || p.pnStyle != 0;
    if (!listed) {
        if (p.li)
            b.setLeftMargin(twipsToPx(p.li));
        if (p.fi)
            b.setTextIndent(twipsToPx(p.fi));
    }
    if (p.ri)
        b.setRightMargin(twipsToPx(p.ri));
    if (p.sb)
        b.setTopMargin(twipsToPx(p.sb));
    if (p.sa)
        b.setBottomMargin(twipsToPx(p.sa));
    if (p.sl != 0) {
        // With \slmult, 240 is single spacing: \sl360 gives 360 * 100 / 240 = 150 percent. Without
        // it, \sl360 is at least 24 pixels, and \sl-360 exactly 24.
        if (p.slmult && p.sl > 0)
            b.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            b.setLineHeight(twipsToPx(p.sl), QTextBlockFormat::MinimumHeight);
        else
            b.setLineHeight(twipsToPx(-p.sl), QTextBlockFormat::FixedHeight);
    }
    if (p.pageBreak)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const auto& [kind, at] : p.tabs) {
            const QTextOption::TabType type = kind == 1 ? QTextOption::CenterTab
                : kind == 2                             ? QTextOption::RightTab
                : kind == 3                             ? QTextOption::DelimiterTab
                                                        : QTextOption::LeftTab;
            // A decimal tab lines numbers up at the comma, not at a point.
            tabs.append(QTextOption::Tab(twipsToPx(at), type, kind == 3 ? QLatin1Char(',') : QChar()));
        }
        b.setTabPositions(tabs);
    }
    return b;
}

// Ends the paragraph at its mark. Outside a table it goes straight into the document; inside one
// it waits in the row.
void Reader::endParagraph()
{
    Sink& s = sink();
    // The format in force at the mark applies to the whole paragraph: "\qc a\ql\par" ends up
    // left-aligned.
    s.para.p = cur_.p;
    s.para.mark = cur_.c;
    if (s.pendingBreak) {
        s.para.p.pageBreak = true;
        s.pendingBreak = false;
    }
    // Table paragraphs wait for \row, because the number of columns must be known before the table
    // can be made.
    if (cur_.p.inTable) {
        if (s.row.empty())
            s.row.emplace_back();
        s.row.back().push_back(std::move(s.para));
    } else {
        // A paragraph outside the table ends it; a row read later starts a new one.
        closeTable(s);
        emitPara(s, s.cursor, s.fresh, s.para, true);
    }
    s.para = Para{};
    s.emitted = true;
}

// Ends the cell's last paragraph, even an empty one, so an empty cell keeps its place in the row.
void Reader::endCell()
{
    Sink& s = sink();
    s.para.p = cur_.p;
    // \cell makes this a table paragraph even when the text left out \intbl.
    s.para.p.inTable = true;
    s.para.mark = cur_.c;
    if (s.row.empty())
        s.row.emplace_back();
    s.row.back().push_back(std::move(s.para));
    s.para = Para{};
    // Opens the next cell: after "a\cell b\cell" the row holds a, b and an empty cell, which
    // endRow removes.
    s.row.emplace_back();
}

// Puts the gathered cells in as one row. The first row creates the table with its padding, borders
// and widths; later rows are appended and can only add columns.
void Reader::endRow()
{
    Sink& s = sink();
    // Text after the last \cell counts as one more cell, so it is not lost.
    if (!s.para.runs.empty())
        endCell();
    if (!s.row.empty() && s.row.back().empty())
        s.row.pop_back();
    if (s.row.empty())
        return;
    // The cells read and the edges defined may disagree; the larger number wins, and cells without
    // content stay empty.
    const int cols = int(qMax(s.row.size(), rowDef_.cellx.size()));
    if (!s.table) {
        QTextTableFormat tf;
        tf.setCellSpacing(0);
        tf.setCellPadding(twipsToPx(rowDef_.gap));
        tf.setBorder(rowDef_.borders ? 1 : 0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        QList<QTextLength> widths;
        int prev = rowDef_.left;
        // Edges become widths: with left 0, edges 2880 and 5760 give two columns of 2880 twips,
        // 192 pixels each. An edge that does not lie beyond the one before gives one twip, so no
        // width is zero or negative.
        for (int x : rowDef_.cellx) {
            widths.append(QTextLength(QTextLength::FixedLength, twipsToPx(qMax(1, x - prev))));
            prev = x;
        }
        // Widths are set only when there is one for each column.
        if (int(widths.size()) == cols)
            tf.setColumnWidthConstraints(widths);
        s.table = s.cursor.insertTable(1, cols, tf);
        s.tableCols = cols;
    } else {
        s.table->appendRows(1);
        if (cols > s.tableCols) {
            s.table->appendColumns(cols - s.tableCols);
            s.tableCols = cols;
        }
    }
    const int r = s.table->rows() - 1;
    for (int c = 0; c < int(s.row.size()); ++c) {
        QTextCursor cc = s.table->cellAt(r, c).firstCursorPosition();
        // A new cell already has an empty paragraph. The first one read fills it and the others
        // are added after it.
        bool fresh = true;
        // List items inside cells go in as plain paragraphs.
        for (const Para& p : s.row[size_t(c)])
            emitPara(s, cc, fresh, p, false);
    }
    s.row.clear();
    // The writing position moved inside the table; text that follows goes into the empty block
    // after it. Marking that block fresh keeps a blank line from appearing there.
    s.cursor.movePosition(QTextCursor::End);
    s.fresh = true;
}

void Reader::closeTable(Sink& s)
{
    if (!s.row.empty()) {
        // Cells without their \row: they still make a row.
        const ParaState keep = cur_.p;
        endRow();
        cur_.p = keep;
    }
    s.table = nullptr;
}

// Writes a finished paragraph at c: block format first, then list membership, then the runs. s
// supplies the lists, while c and fresh belong to the main text or to a table cell.
void Reader::emitPara(Sink& s, QTextCursor& c, bool& fresh, const Para& p, bool useLists)
{
    const QTextBlockFormat bf = blockFormat(p.p);
    const QTextCharFormat mark = charFormat(p.mark);
    // A new document or cell already has one block. It is formatted instead of adding another,
    // which would leave an empty paragraph at the start.
    if (fresh) {
        c.setBlockFormat(bf);
        c.setBlockCharFormat(mark);
        fresh = false;
    } else {
        c.insertBlock(bf, mark);
    }
    if (useLists && (p.p.ls > 0 || p.p.pnStyle != 0)) {
        const int key = p.p.ls > 0 ? p.p.ls : -p.p.pnStyle;
        const int level = p.p.ls > 0 ? p.p.ilvl : p.p.pnLevel;
        // Items with the same key and level join one QTextList, so numbering goes on across
        // ordinary paragraphs between them.
        auto it = s.lists.find({key, level});
        if (it != s.lists.end() && it->second) {
            it->second->add(c.block());
        } else {
            QTextListFormat lf;
            QTextListFormat::Style style = QTextListFormat::ListDisc;
            if (p.p.ls > 0) {
                // From \ls to list id, then to the definition and its level. If a step finds
                // nothing, the item gets a disc.
                const auto ov = overrides_.find(p.p.ls);
                const int listId = ov != overrides_.end() ? ov->second : 0;
                for (const ListDef& d : listDefs_) {
                    if (d.id == listId && level < int(d.levels.size())) {
                        style = styleOfNfc(d.levels[size_t(level)].nfc);
                        break;
                    }
                }
            } else {
                style = QTextListFormat::Style(p.p.pnStyle);
            }
            lf.setStyle(style);
            lf.setIndent(level + 1);
            s.lists[{key, level}] = c.createList(lf);
        }
    }
    // A picture is the object replacement character carrying an image format, which is how
    // QTextDocument stores inline images.
    for (const Run& r : p.runs) {
        if (r.isImage)
            c.insertText(QString(QChar::ObjectReplacementCharacter), r.image);
        else
            c.insertText(r.text, charFormat(r.c));
    }
}

// Puts in what is left when a text ends without a last paragraph mark or \row.
void Reader::finishSink(Sink& s)
{
    // The main text keeps an empty paragraph after its last mark; a header's
    // closing mark ends its last paragraph.
    const bool main = &s == &sinks_[0];
    // So "a\par" at the end of the main text gives two paragraphs, the second empty, and in a
    // header only one. Right after a table the empty block is already there and none is added.
    if (!s.para.runs.empty() || (main && s.emitted && !s.fresh)) {
        // The text after the last paragraph mark (when empty, no list item).
        s.para.p = cur_.p;
        s.para.mark = cur_.c;
        if (s.para.runs.empty()) {
            s.para.p.ls = 0;
            s.para.p.pnStyle = 0;
        }
        if (s.para.p.inTable) {
            s.row.emplace_back();
            s.row.back().push_back(std::move(s.para));
            s.para = Para{};
            closeTable(s);
        } else {
            closeTable(s);
            // An empty last paragraph needs nothing when the cursor already stands in an unused
            // block, as it does after a row.
            if (!(s.fresh && s.para.runs.empty()))
                emitPara(s, s.cursor, s.fresh, s.para, true);
        }
        s.para = Para{};
    }
    closeTable(s);
}

// Runs when the outermost brace closes, or at the end of the input when it is missing; done_ keeps
// the second call from adding text again.
void Reader::finishAll()
{
    if (done_)
        return;
    done_ = true;
    // Goes from the last header down to entry 1: with three sinks i takes the values 2 and 1, and
    // the main text follows by itself.
    for (size_t i = sinks_.size(); i-- > 1;)
        finishSink(sinks_[i]);
    finishSink(sinks_[0]);
}

void Reader::finishPicture()
{
    // Emptied at once, so the next \pict starts clean whichever way this method returns.
    PictState p = std::move(pict_);
    pict_ = PictState{};
    if (p.tooBig || p.data.isEmpty() || p.kind == PictState::Other || p.kind == PictState::None)
        return; // a picture this reader cannot show: the text goes on without it
    QByteArray bytes = std::move(p.data);
    if (p.kind == PictState::Dib)
        bytes = dibToBmp(bytes);
    if (bytes.isEmpty())
        return;
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // The size is read from the picture's header, without decoding the pixels, and is also the
    // size shown when the file gives none.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return;
    const QString name = QStringLiteral("rtf-image:%1").arg(++pictures_);
    // Stored in the document of the current sink: a picture in a header must be found by the
    // header's own document.
    sink().doc->addResource(QTextDocument::ImageResource, QUrl(name), bytes);
    QTextImageFormat f;
    f.setName(name);
    const double w = p.goalw > 0 ? twipsToPx(p.goalw) : size.width();
    const double h = p.goalh > 0 ? twipsToPx(p.goalh) : size.height();
    // Goal size in pixels times the scale: \picwgoal1440 is 96 pixels, and with \picscalex50 it is
    // 48. The scale is held between 1 and 1000 percent.
    f.setWidth(w * qBound(1, p.scalex, 1000) / 100.0);
    f.setHeight(h * qBound(1, p.scaley, 1000) / 100.0);
    if (cur_.dest != Dest::Text || cur_.c.deleted)
        return;
    sink().para.runs.push_back(Run{QString(), cur_.c, f, true});
}

} // namespace

// Works out where the pixels begin, since the file header has to state it, and puts that header in
// front of the unchanged bytes. The data must have 40 bytes or more, which covers the fixed
// offsets read below.
QByteArray dibToBmp(const QByteArray& dib)
{
    // A DIB is a bitmap file without its 14-byte file header.
    if (dib.size() < 40)
        return {};
    // Reads four bytes, least significant first, whatever the machine's own order.
    const auto u32 = [&](int at) {
        return quint32(quint8(dib[at])) | quint32(quint8(dib[at + 1])) << 8 | quint32(quint8(dib[at + 2])) << 16
            | quint32(quint8(dib[at + 3])) << 24;
    };
    const quint32 headerSize = u32(0);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 palette = 0;
    if (headerSize >= 40) {
        const int bits = quint8(dib[14]) | quint8(dib[15]) << 8;
        const quint32 compression = u32(16);
        const quint32 used = u32(32);
        // A colour table has four bytes per entry, and 0 entries means the full number: 8 bits
        // give 256 * 4 = 1024 bytes, so the pixels begin at 14 + 40 + 1024 = 1078.
        if (bits <= 8)
            palette = (used ? qMin<quint32>(used, 256) : (1u << bits)) * 4;
        // With a 40-byte header the colour masks stand after it, three or four of four bytes each.
        // Larger headers hold them inside and count them in headerSize.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            palette += compression == 3 ? 12 : 16;
    }
    const quint32 offset = 14 + headerSize + palette;
    QByteArray out;
    out.reserve(dib.size() + 14);
    const quint32 total = quint32(dib.size()) + 14;
    // The signature, the file size, four reserved bytes and the pixel offset, both numbers with
    // the least significant byte first.
    const char head[14]
        = {'B', 'M', char(total & 0xFF), char((total >> 8) & 0xFF), char((total >> 16) & 0xFF), char(total >> 24), 0, 0,
            0, 0, char(offset & 0xFF), char((offset >> 8) & 0xFF), char((offset >> 16) & 0xFF), char(offset >> 24)};
    out.append(head, 14);
    out.append(dib);
    return out;
}

bool isRtf(const QByteArray& data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    // Near the end mid returns fewer than five bytes, so a short text simply does not match.
    return data.mid(i, 5) == "{\\rtf";
}

void readRtf(const QByteArray& data, QTextDocument* doc)
{
    // Checked before the document is touched: a text that is too large leaves the old content in
    // place.
    if (data.size() > maxRtfBytes)
        throw RtfError(QStringLiteral("O texto formatado é grande demais para ser aberto (mais de %1 MB).")
                           .arg(maxRtfBytes / (1024 * 1024)));
    // Headers from an earlier read are children of doc and not part of its text, so they are
    // removed separately.
    for (QTextDocument* child : headerFooters(doc))
        delete child;
    doc->clear();
    setPageSetup(doc, RtfPageSetup{});
    if (!isRtf(data)) {
        QByteArray b = data;
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        doc->setPlainText(qv::sys::isValidUtf8(b) ? QString::fromUtf8(b) : qv::sys::fromWindows1252(b));
        return;
    }
    Reader r(data, doc);
    try {
        r.run();
    } catch (...) {
        // What was read before the error is taken out again, headers too, and the error goes on to
        // the caller.
        for (QTextDocument* child : headerFooters(doc))
            delete child;
        doc->clear();
        doc->setUndoRedoEnabled(true);
        throw;
    }
}

void readRtf(const QString& text, QTextDocument* doc)
{
    // The first 64 characters are enough to find the RTF mark, and the whole field need not be
    // converted. Plain text is set directly, with no trip through a code page.
    if (!isRtf(text.left(64).toLatin1())) {
        for (QTextDocument* child : headerFooters(doc))
            delete child;
        doc->clear();
        setPageSetup(doc, RtfPageSetup{});
        doc->setPlainText(text);
        return;
    }
    // RTF is a byte format, so the characters are turned back into Windows-1252 bytes for the
    // reader.
    readRtf(qv::sys::toWindows1252(text), doc);
}

QString rtfToPlainText(const QByteArray& data)
{
    if (!isRtf(data))
        return qv::sys::isValidUtf8(data) ? QString::fromUtf8(data) : qv::sys::fromWindows1252(data);
    QTextDocument doc;
    try {
        // Reads into a throwaway document. Headers and footers are its children, so their text is
        // not in the result.
        readRtf(data, &doc);
    } catch (const RtfError&) {
        return QString::fromLatin1(data);
    }
    return doc.toPlainText();
}

RtfPageSetup pageSetup(const QTextDocument* doc)
{
    RtfPageSetup s;
    const QVariantList v = doc->property("qvRtfPageSetup").toList();
    // The list is only taken when it has the seven values setPageSetup writes, in the same order;
    // a document without it gives zeros, which mean not given. A new field must be added in both
    // places.
    if (v.size() == 7) {
        s.paperWidth = v[0].toInt();
        s.paperHeight = v[1].toInt();
        s.marginLeft = v[2].toInt();
        s.marginRight = v[3].toInt();
        s.marginTop = v[4].toInt();
        s.marginBottom = v[5].toInt();
        s.landscape = v[6].toBool();
    }
    return s;
}

// Kept as a dynamic property, so the setup travels with the document object and needs no table
// beside it.
void setPageSetup(QTextDocument* doc, const RtfPageSetup& s)
{
    doc->setProperty("qvRtfPageSetup",
        QVariantList{
            s.paperWidth, s.paperHeight, s.marginLeft, s.marginRight, s.marginTop, s.marginBottom, s.landscape});
}

QList<QTextDocument*> headerFooters(const QTextDocument* doc)
{
    // Direct children only, and of those just the ones named like a header or footer; other
    // documents under doc are left alone.
    QList<QTextDocument*> out;
    for (QTextDocument* child : doc->findChildren<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly))
        if (isHeaderFooterWord(child->objectName().toLatin1()))
            out.append(child);
    return out;
}

// Gives the existing child of that kind, so there is one for each kind. Without create, or for a
// name that is not a header or footer word, the result is null.
QTextDocument* headerFooter(QTextDocument* doc, const QString& kind, bool create)
{
    for (QTextDocument* child : headerFooters(doc))
        if (child->objectName() == kind)
            return child;
    if (!create || !isHeaderFooterWord(kind.toLatin1()))
        return nullptr;
    // Owned by doc and deleted with it. It takes over the default font, so unformatted header text
    // looks like the main text.
    auto* child = new QTextDocument(doc);
    child->setObjectName(kind);
    child->setDefaultFont(doc->defaultFont());
    return child;
}

} // namespace qv::text
