/*
 * Converts table packets (field definitions, rows with their change status, nested detail rows)
 * between DATAPACKET XML, JSON and the in-memory DataPacket. XML is tried first through
 * QuickSource and, when that gives up or fails, read again from the start through
 * QXmlStreamReader; one XmlReader template drives both sources, so the packet rules stand in one
 * place. Field definitions must be read before rows, because values and details are stored by
 * field position and decoded by field type. In the other direction XmlWriter numbers the changes
 * first, since they are written ahead of the rows. JSON output comes in two parts, a packet of
 * current rows and a delta of changes.
 */
#include "platform/data/xmlpacket.h"

#include "platform/data/jsonpacket.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace qv::data {

// ---------------------------------------------------------------------------
// Rows

static bool rowsHaveChanges(const std::vector<PacketRow>& rows)
{
    // Works in mutual recursion with PacketRow::hasDetailChanges, so a change at whatever depth
    // counts. An untouched master row with one inserted detail row makes the whole list changed.
    // An empty list has no changes.
    for (const PacketRow& r : rows)
        if (r.status != UpdateStatus::Unmodified || r.hasDetailChanges())
            return true;
    return false;
}

// Looks below the row and leaves its own status out of the answer. XmlWriter and jsonDeltaRows
// need the two apart: an Unmodified row whose details changed must still be marked (RowState 64)
// or listed in the delta, so that its details keep their parent.
bool PacketRow::hasDetailChanges() const
{
    for (const auto& d : details)
        if (rowsHaveChanges(d))
            return true;
    return false;
}

// Decides whether XmlWriter builds a CHANGE_LOG and whether toJsonDelta returns a document at all.
// The walk stops at the first change, so the full cost falls on packets without changes.
bool DataPacket::hasChanges() const
{
    return rowsHaveChanges(rows);
}

namespace {

// Limits the recursion of readFields, readRows, parseJsonFields and parseJsonRows, so that very
// deep input ends in an error message and not in an exhausted stack. The outermost table has depth
// 0 and the test is depth > 32, so 33 levels pass.
constexpr int kMaxNesting = 32;

// Format errors found by XmlReader end here, by way of failHere when a line and column are to be
// added. EDecimalOverflow from normalizeDecimal does not pass through and reaches the caller with
// its own text.
[[noreturn]] void xmlFail(const QString& reason)
{
    throw EDatabaseError(QStringLiteral("Pacote de dados XML inválido: %1").arg(reason));
}

// Being noreturn, it may end a lambda or branch that has to yield a value without a dummy return,
// as in the bad lambda of parseJsonValue.
[[noreturn]] void jsonFail(const QString& reason)
{
    throw EDatabaseError(QStringLiteral("Pacote de dados JSON inválido: %1").arg(reason));
}

// --- texts of values

// A decimal text with "." and exactly `scale` decimals (more decimals are rounded
// half away from zero); false when not a number, EDecimalOverflow beyond 18 digits.
bool normalizeDecimal(QStringView in, int scale, QString& out)
{
    Decimal d;
    // The scale comes from packet metadata, so it is brought into 0 to kMaxScale before parsing.
    // With scale 2 the text 1.005 becomes 1.01 and 7 becomes 7.00.
    const int t = scale < 0 ? 0 : (scale > Decimal::kMaxScale ? Decimal::kMaxScale : scale);
    const Decimal::ParseResult r = Decimal::parse(in.trimmed(), d, t, RoundingMode::HalfAwayFromZero);
    if (r == Decimal::Overflow)
        throw EDecimalOverflow(QStringLiteral("O valor %1 excede %2 dígitos decimais")
                                   .arg(in.trimmed().toString())
                                   .arg(Decimal::kMaxDigits));
    if (r != Decimal::Ok)
        return false;
    // The output is written on success alone; after a false return the caller's string still has
    // its former content.
    out = d.toString();
    return true;
}

// One comma and no point is read as a decimal comma, so 1,5 gives 1.5 and 1,234 gives 1.234, not
// 1234. Other texts go to the C locale as they stand, whatever the locale of the user. The final
// test also refuses infinities and NaN, which the conversion itself can accept as words.
bool parseDouble(QStringView in, double& out)
{
    static const QLocale c = QLocale::c();
    const QStringView t = in.trimmed();
    bool ok = false;
    if (!t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) == 1) {
        QString comma = t.toString();
        comma.replace(QLatin1Char(','), QLatin1Char('.'));
        out = c.toDouble(comma, &ok);
    } else {
        out = c.toDouble(t, &ok);
    }
    return ok && std::isfinite(out);
}

// Gives -1 both when the text is too short and when a character is not an ASCII digit; the extra
// test against 127 is needed because QChar::isDigit also accepts the digits of other scripts.
// Since it checks the end of the text itself, callers may pass a position beyond it and test the
// result later.
int fixedDigits(QStringView s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[pos + i];
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
        v = v * 10 + c.digitValue();
    }
    return v;
}

// "YYYYMMDD" or "YYYY-MM-DD"; pos advances past it.
bool readDate(QStringView s, qsizetype& pos, QDate& out)
{
    // Works on a copy of the position, so pos and out stay as they were on failure. A dash after
    // the year decides the form: then a second dash is required, so 2024-03-15 ends at position 10
    // and 2024-0315 is refused. QDate::isValid turns down impossible days such as 20240230.
    const int y = fixedDigits(s, pos, 4);
    if (y < 0)
        return false;
    qsizetype p = pos + 4;
    const bool dashed = p < s.size() && s[p] == QLatin1Char('-');
    if (dashed)
        ++p;
    const int m = fixedDigits(s, p, 2);
    p += 2;
    if (dashed) {
        if (p >= s.size() || s[p] != QLatin1Char('-'))
            return false;
        ++p;
    }
    const int d = fixedDigits(s, p, 2);
    p += 2;
    if (m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return false;
    out = QDate(y, m, d);
    pos = p;
    return true;
}

// "HH:MM:SS", then "mmm" or ".mmm" (packets write the milliseconds straight after the seconds).
bool readTime(QStringView s, qsizetype& pos, QTime& out)
{
    // Seconds are optional: 14:30 is accepted as 14:30:00. The minutes are read before the length
    // is known to suffice, and their -1 is caught by the test near the end. As in readDate, pos
    // and out change on success alone.
    qsizetype p = pos;
    const int h = fixedDigits(s, p, 2);
    if (h < 0 || p + 2 >= s.size() || s[p + 2] != QLatin1Char(':'))
        return false;
    const int mi = fixedDigits(s, p + 3, 2);
    p += 5;
    int sec = 0, ms = 0;
    if (p < s.size() && s[p] == QLatin1Char(':')) {
        sec = fixedDigits(s, p + 1, 2);
        if (sec < 0)
            return false;
        p += 3;
        if (p < s.size() && (s[p] == QLatin1Char('.') || s[p] == QLatin1Char(',')))
            ++p;
        // Fewer than three digits are a fraction of a second: 5 means 500 ms and 12 means 120 ms.
        // At most three are taken, so a fourth digit leaves pos short of the end, which callers
        // that demand the whole text treat as an error. Digits outside ASCII make fixedDigits
        // return -1, and QTime::isValid then refuses the negative milliseconds.
        qsizetype n = 0;
        while (p + n < s.size() && n < 3 && s[p + n].isDigit())
            ++n;
        if (n > 0) {
            ms = fixedDigits(s, p, int(n));
            for (qsizetype k = n; k < 3; ++k)
                ms *= 10;
            p += n;
        }
    }
    if (mi < 0 || !QTime::isValid(h, mi, sec, ms))
        return false;
    out = QTime(h, mi, sec, ms);
    pos = p;
    return true;
}

QString xmlDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}
// The padding to three digits is essential: 7 ms after 14:30:05 is written 14:30:05007, whereas a
// lone 7 would be read back by readTime as 700 ms.
QString xmlTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
}
// The JSON form puts a point before the milliseconds and leaves them out when zero, as in
// 14:30:05.007 and 14:30:05. readTime accepts this form as well as that of xmlTime.
QString isoTime(const QTime& t)
{
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// Bytes below 0x80 and from 0xA0 up have the same number as their Unicode character, so the table
// covers just the 32 between, indexed by c - 0x80. Each byte gives one character, hence the fixed
// output size, and no input can fail. That makes it a usable last resort for bytes that are not
// UTF-8.
QString decodeCp1252(const QByteArray& bytes)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.resize(bytes.size());
    QChar* o = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        o[i] = c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c);
    }
    return out;
}

bool isUtf8(const QByteArray& bytes)
{
    // Stateless makes the end of the bytes final: a multi-byte sequence cut off at the end is an
    // error, not something kept back for a next call.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy object, and turning it into a QString is what runs the decoding.
    // hasError would have nothing to report before this line, so the string is needed although its
    // text is not read.
    const QString s = dec(bytes);
    return !dec.hasError();
}

// UTF-8 is tried first because text in a single-byte code with accented letters seldom forms valid
// UTF-8, while the Windows-1252 decoding accepts whatever it gets and could not signal a mistake.
// Plain ASCII reads the same both ways.
QString bytesToText(const QByteArray& bytes)
{
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : decodeCp1252(bytes);
}

// --- names that are not XML names ("NOME COMPLETO") travel as NOME_x0020_COMPLETO

bool isNameChar(QChar c, bool first)
{
    // Accepts letters of other scripts too, so an accented field name is written unescaped.
    // QuickSource has its own ASCII-only test and hands such names to the full reader.
    if (c == QLatin1Char('_') || c.isLetter())
        return true;
    if (first)
        return false;
    return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// A character that cannot stand in an XML name becomes _x, four upper-case hex digits and an
// underscore: 1A becomes _x0031_A, because a digit may not come first. A literal _x is escaped as
// well, so A_x1 becomes A_x005F_x1 and cannot be mistaken for an escape. An empty name stays
// empty.
QString xmlName(const QString& name)
{
    // Names that need no escape are the usual case and are returned as they are, without building
    // a new string.
    bool plain = !name.isEmpty();
    for (qsizetype i = 0; i < name.size() && plain; ++i)
        plain = isNameChar(name[i], i == 0) && !(name[i] == QLatin1Char('_') && name.mid(i, 2) == QLatin1String("_x"));
    if (plain)
        return name;
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool escapeUnderscore = c == QLatin1Char('_') && name.mid(i, 2) == QLatin1String("_x");
        if (isNameChar(c, i == 0) && !escapeUnderscore)
            out += c;
        else
            out += QStringLiteral("_x") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                + QLatin1Char('_');
    }
    return out;
}

// --- field types

enum class BlobKind : quint8 { None, Binary, Text, WideText };

// One table's fields as lists that run in parallel: position i in defs, blob, wide and attrNames
// is the same field, and the values and details of a row use that position too. readFields must
// therefore add to all of them together. children has the Level of a nested table under the
// position of its field.
struct Level {
    QVector<TFieldDef> defs;
    QVector<BlobKind> blob;
    QVector<bool> wide; // string.uni (written back as string)
    QHash<QString, int> byName; // exact and upper-case attribute names
    QStringList attrNames; // per field: its name as an XML attribute
    std::map<int, Level> children;

    int find(QStringView name) const
    {
        // The name is looked up where it lies, copied only when it has a lower-case letter.
        const QString key = QString::fromRawData(name.data(), name.size());
        // The key borrows the characters of the source, so it serves for this lookup and must not
        // be stored. The exact spelling is tried first and the upper-case one second, which makes
        // names effectively case-insensitive; -1 means no such field.
        auto it = byName.constFind(key);
        if (it != byName.constEnd())
            return it.value();
        it = byName.constFind(key.toUpper());
        return it != byName.constEnd() ? it.value() : -1;
    }
};

// A row as read, before Assembler has turned its state number into an UpdateStatus. A missing
// RowState leaves 0, which means unmodified. values has one entry per field from the start, while
// details stays empty until a nested table is met.
struct RawRow {
    int state = 0;
    QVariantList values;
    std::vector<std::vector<PacketRow>> details;
};

// The packet reader's quick source: one pass over the text's characters for
// the plain form every packet writer produces (elements, attributes, the five
// predefined entities and character references, whitespace between elements),
// giving the reader the same names and values, in the same order, as
// QXmlStreamReader would. Anything else it meets (comments, processing
// instructions, CDATA, a DOCTYPE, text, namespaces, a BOM, a declaration of
// another encoding, whitespace to normalise inside a value) and every fault of
// the text raise QuickLeaves: the full reader then reads the packet from the
// start, so that what is accepted, what is refused and every message stay
// the full reader's.
struct QuickLeaves { };

// Offers name() and value() as QXmlStreamAttribute does, so XmlReader compiles against either
// source. The views point into the packet text or, for a value with references, into a buffer of
// QuickSource that a later start tag reuses.
struct QuickAttribute {
    QStringView n, v;
    QStringView name() const { return n; }
    QStringView value() const { return v; }
};

// The part of QXmlStreamAttributes that XmlReader uses. A missing name gives a null view that
// compares as empty, so hasAttribute is the way to tell absent from empty, as readFields does for
// PROVFLAGS.
class QuickAttributes {
public:
    qsizetype size() const { return qsizetype(list_.size()); }
    const QuickAttribute& operator[](qsizetype i) const { return list_[size_t(i)]; }
    std::vector<QuickAttribute>::const_iterator begin() const { return list_.begin(); }
    std::vector<QuickAttribute>::const_iterator end() const { return list_.end(); }
    QStringView value(QLatin1String name) const
    {
        for (const QuickAttribute& a : list_)
            if (a.n == name)
                return a.v;
        return {};
    }
    bool hasAttribute(QLatin1String name) const
    {
        for (const QuickAttribute& a : list_)
            if (a.n == name)
                return true;
        return false;
    }

private:
    friend class QuickSource;
    std::vector<QuickAttribute> list_;
};

// A forward cursor over UTF-16 text that it does not own, so the text must outlive it. open_ is
// the stack of open element names against which end tags are checked. There is a single attribute
// list, overwritten by the next start tag, so callers must take what they need before reading on.
class QuickSource {
public:
    // Elements open at once, and attributes of one element, the quick source
    // reads; deeper or wider goes to the full reader.
    static constexpr size_t kMaxDepth = 256;
    // This also bounds checkUnique, whose pairwise pass costs at most 512 * 511 / 2 = 130816
    // comparisons for one element.
    static constexpr size_t kMaxAttributes = 512;

    // Reads the XML declaration at once and can therefore already throw QuickLeaves; the object
    // has to be built inside the try block, as readQuick does.
    explicit QuickSource(QStringView text) : p_(text.utf16()), begin_(text.utf16()), end_(text.utf16() + text.size())
    {
        readDeclaration();
    }

    // As QXmlStreamReader::readNextStartElement: true at the next start tag
    // inside the current element, false at the current element's end.
    bool readNextStartElement()
    {
        if (open_.empty() && rootSeen_)
            leave(); // past the root element
        // A self-closed element was pushed by readStartTag and is popped here by the next call,
        // with no text consumed. Callers thus see the same true and then false as for an element
        // with separate start and end tags.
        if (selfClosed_) {
            selfClosed_ = false;
            open_.pop_back();
            return false;
        }
        for (;;) {
            skipBlanks();
            if (p_ >= end_ || *p_ != u'<')
                leave(); // text, or the end of the text inside an element
            ++p_;
            if (p_ < end_ && *p_ == u'/') {
                ++p_;
                if (open_.empty())
                    leave();
                const QStringView n = readName();
                skipBlanks();
                if (p_ >= end_ || *p_ != u'>' || n != open_.back())
                    leave();
                ++p_;
                open_.pop_back();
                return false;
            }
            readStartTag();
            return true;
        }
    }

    QStringView name() const { return name_; }
    const QuickAttributes& attributes() const { return attrs_; }

    // Counts open levels until the current element itself has ended. For an element with one
    // self-closed child the depth goes 1, 2, 1, 0. Skipped elements still pass through the full
    // tag checks, so a fault inside them makes the source leave as well.
    void skipCurrentElement()
    {
        for (size_t depth = 1; depth > 0;)
            depth = readNextStartElement() ? depth + 1 : depth - 1;
    }

    qint64 characterOffset() const { return qint64(p_ - begin_); }
    // The full reader gives the positions and errors of messages.
    qint64 lineNumber() const { return 0; }
    qint64 columnNumber() const { return 0; }
    // Faults leave this source as exceptions, so a plain false is right and XmlReader::checkStream
    // has nothing to do here.
    bool hasError() const { return false; }
    QString errorString() const { return {}; }

private:
    [[noreturn]] static void leave() { throw QuickLeaves{}; }

    static bool isBlank(char16_t c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; }
    static bool isNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
    static bool isNameChar(char16_t c) { return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; }

    void skipBlanks()
    {
        while (p_ < end_ && isBlank(*p_))
            ++p_;
    }

    // ASCII names only (a colon is a namespace prefix): others go to the full reader.
    QStringView readName()
    {
        const char16_t* s = p_;
        if (p_ >= end_ || !isNameStart(*p_))
            leave();
        ++p_;
        while (p_ < end_ && isNameChar(*p_))
            ++p_;
        // The character that ended the name matters: at a letter such as the C with cedilla in
        // ENDEREÇO the scan stops, and returning ENDERE would be a wrong name. A colon would mean
        // a prefix, and a name at the very end of the text cannot be complete.
        if (p_ >= end_ || *p_ == u':' || *p_ >= 0x80)
            leave();
        return QStringView(s, p_ - s);
    }

    // After an attribute's name: blanks, "=", blanks and the opening quote,
    // which is returned.
    char16_t openValue()
    {
        skipBlanks();
        if (p_ >= end_ || *p_ != u'=')
            leave();
        ++p_;
        skipBlanks();
        if (p_ >= end_ || (*p_ != u'"' && *p_ != u'\''))
            leave();
        return *p_++;
    }

    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?> at the very
    // start, or nothing.
    void readDeclaration()
    {
        static constexpr char16_t kOpen[] = u"<?xml";
        if (end_ - p_ < 5 || QStringView(p_, 5) != QStringView(kOpen, 5))
            return;
        p_ += 5;
        // Reads one key="value" part. When an optional key is not next, the cursor goes back to
        // before the blanks, so the next key can be tried from the same place. A null view means
        // absent, while an empty quoted value is non-null. The calls fix the order version,
        // encoding, standalone; another order leaves.
        auto pseudo = [this](QStringView key, bool required) -> QStringView {
            const char16_t* back = p_;
            if (p_ >= end_ || !isBlank(*p_)) {
                if (required)
                    leave();
                return {};
            }
            skipBlanks();
            if (end_ - p_ < key.size() || QStringView(p_, key.size()) != key) {
                if (required)
                    leave();
                p_ = back;
                return {};
            }
            p_ += key.size();
            const char16_t q = openValue();
            const char16_t* s = p_;
            while (p_ < end_ && *p_ != q && isNameChar(*p_))
                ++p_;
            if (p_ >= end_ || *p_ != q)
                leave();
            // p_++ yields the position of the closing quote for the length and then steps over it.
            return QStringView(s, p_++ - s);
        };
        if (pseudo(u"version", true) != u"1.0")
            leave();
        const QStringView encoding = pseudo(u"encoding", false);
        if (!encoding.isNull() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
            leave();
        const QStringView standalone = pseudo(u"standalone", false);
        if (!standalone.isNull() && standalone != u"yes" && standalone != u"no")
            leave();
        skipBlanks();
        if (end_ - p_ < 2 || p_[0] != u'?' || p_[1] != u'>')
            leave();
        p_ += 2;
    }

    // After "<": the name, the attributes, then ">" or "/>".
    void readStartTag()
    {
        name_ = readName();
        if (open_.size() >= kMaxDepth)
            leave();
        // Pushed before the attributes are read and for self-closed elements too, because
        // readNextStartElement pops one name for each element it ends.
        open_.push_back(name_);
        attrs_.list_.clear();
        size_t decoded = 0;
        for (;;) {
            // XML demands white space between attributes, so whether there was some must be noted
            // before it is skipped. a="1"b="2" leaves at b for want of it.
            const bool blank = p_ < end_ && isBlank(*p_);
            skipBlanks();
            if (p_ >= end_)
                leave();
            if (*p_ == u'>') {
                ++p_;
                break;
            }
            if (*p_ == u'/') {
                if (p_ + 1 >= end_ || p_[1] != u'>')
                    leave();
                p_ += 2;
                selfClosed_ = true;
                break;
            }
            if (!blank || attrs_.list_.size() >= kMaxAttributes)
                leave();
            QuickAttribute a;
            a.n = readName();
            if (a.n == u"xmlns")
                leave();
            const char16_t q = openValue();
            const char16_t* s = p_;
            bool entities = false;
            for (; p_ < end_ && *p_ != q; ++p_) {
                const char16_t c = *p_;
                if (c < 0x20 || c == u'<' || (c >= 0x7F && c <= 0x9F))
                    leave(); // tabs and line ends are normalised by the full reader
                if (c == u'&')
                    entities = true;
                else if (c >= 0xD800)
                    checkWide();
            }
            if (p_ >= end_)
                leave();
            a.v = QStringView(s, p_ - s);
            ++p_;
            // decoded counts the values of this element that contain references, giving each its
            // own buffer. Values without references remain views into the packet text and cost no
            // copy.
            if (entities)
                a.v = decode(a.v, decoded++);
            attrs_.list_.push_back(a);
        }
        checkUnique();
        rootSeen_ = true;
    }

    // A surrogate pair, or a character XML allows.
    void checkWide()
    {
        // The caller passes characters from 0xD800 up. For a surrogate pair the cursor moves to
        // the second half only, since the loop in readStartTag steps over that one itself. A lone
        // half, 0xFFFE and 0xFFFF are not XML characters.
        const char16_t c = *p_;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (p_ + 1 >= end_ || p_[1] < 0xDC00 || p_[1] > 0xDFFF)
                leave();
            ++p_;
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            leave();
        }
    }

    // Attribute names repeat the previous element's in most packets (rows):
    // checked against that list first, one by one, otherwise pair by pair.
    void checkUnique()
    {
        // checked_ has the names of the last list that passed the pairwise test. When the new list
        // has the same names in the same order it is already known to be free of repeats: a row of
        // 20 attributes takes 20 comparisons in place of 190. The names are views into the packet
        // text, so they remain valid between elements.
        const std::vector<QuickAttribute>& l = attrs_.list_;
        if (l.size() == checked_.size()) {
            size_t i = 0;
            while (i < l.size() && l[i].n == checked_[i])
                ++i;
            if (i == l.size())
                return;
        }
        for (size_t i = 1; i < l.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (l[i].n == l[j].n)
                    leave();
        checked_.resize(l.size());
        for (size_t i = 0; i < l.size(); ++i)
            checked_[i] = l[i].n;
    }

    // The value with its references replaced, kept in the element's k-th buffer.
    QStringView decode(QStringView raw, size_t k)
    {
        // Growing the vector moves the QString objects but not their characters on the heap, so
        // views given out for earlier attributes of the same element stay valid. The buffers are
        // used again by later elements, which ends those views.
        if (k >= buffers_.size())
            buffers_.resize(k + 1);
        QString& out = buffers_[k];
        out.resize(0);
        // A reference takes at least four characters and stands for at most two UTF-16 units, so
        // the result fits in the length of the raw text.
        out.reserve(raw.size());
        const char16_t* s = raw.utf16();
        const char16_t* e = s + raw.size();
        while (s < e) {
            const char16_t* amp = s;
            while (amp < e && *amp != u'&')
                ++amp;
            out.append(QStringView(s, amp - s));
            if (amp == e)
                break;
            const char16_t* semi = amp + 1;
            // The limit stops a stray ampersand from scanning a long value. The longest form that
            // appendCharacter accepts, #x with eight digits, has its semicolon 11 characters after
            // the ampersand and still fits.
            while (semi < e && *semi != u';' && semi - amp < 12)
                ++semi;
            if (semi >= e || *semi != u';')
                leave();
            const QStringView ref(amp + 1, semi - amp - 1);
            if (ref == u"lt")
                out.append(u'<');
            else if (ref == u"gt")
                out.append(u'>');
            else if (ref == u"amp")
                out.append(u'&');
            else if (ref == u"quot")
                out.append(u'"');
            else if (ref == u"apos")
                out.append(u'\'');
            else
                appendCharacter(ref, out);
            // Goes on after the semicolon, so replaced text is not examined again: an escaped
            // ampersand followed by lt; stays those four characters and does not turn into a
            // less-than sign.
            s = semi + 1;
        }
        return out;
    }

    // "#n" or "#xh": a character XML allows.
    static void appendCharacter(QStringView ref, QString& out)
    {
        if (ref.size() < 2 || ref[0] != u'#')
            leave();
        const bool hex = ref[1] == u'x';
        const QStringView digits = ref.mid(hex ? 2 : 1);
        // Eight digits at most keep the sum within 32 bits: the largest hexadecimal value is
        // 0xFFFFFFFF and the largest decimal one 99999999. The range test below therefore sees the
        // true number and not a wrapped one.
        if (digits.isEmpty() || digits.size() > 8)
            leave();
        char32_t v = 0;
        for (const QChar ch : digits) {
            const char16_t c = ch.unicode();
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                leave();
            v = v * (hex ? 16 : 10) + char32_t(d);
        }
        const bool allowed = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF)
            || (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
        if (!allowed)
            leave();
        // Characters beyond 0xFFFF need two UTF-16 units: 0x1F600 is appended as 0xD83D and
        // 0xDE00.
        if (v >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(v)));
            out.append(QChar(QChar::lowSurrogate(v)));
        } else {
            out.append(QChar(char16_t(v)));
        }
    }

    const char16_t* p_;
    const char16_t* begin_;
    const char16_t* end_;
    QStringView name_;
    QuickAttributes attrs_;
    std::vector<QStringView> open_;
    std::vector<QStringView> checked_;
    std::vector<QString> buffers_;
    // Set by readStartTag at a self-closing tag and cleared by the next readNextStartElement,
    // which reports the element's end.
    bool selfClosed_ = false;
    bool rootSeen_ = false;
};

// Source supplies the element loop, names, attributes and positions; QXmlStreamReader and
// QuickSource both fit. Code that handles an element must consume it to its end, either with
// skipCurrentElement or by looping until readNextStartElement returns false. Otherwise the next
// sibling would be read at the wrong depth. An instance reads one packet, starting at the front of
// the text.
template <class Source> class XmlReader {
public:
    // textSize: the length of the text read (characters, or bytes of UTF-8),
    // for a first estimate of the rows; 0 when not known.
    XmlReader(Source& r, qint64 textSize) : r_(r), textSize_(textSize) { }

    DataPacket run()
    {
        DataPacket p;
        if (!r_.readNextStartElement())
            failHere(QStringLiteral("elemento DATAPACKET não encontrado"));
        if (r_.name() != QLatin1String("DATAPACKET"))
            failHere(QStringLiteral("o elemento raiz é '%1', não DATAPACKET").arg(r_.name().toString()));
        Level top;
        bool haveMeta = false;
        bool delta = false;
        // Key positions are gathered here and applied after the loop, because PARAMS may come
        // before or after FIELDS.
        QVector<int> keys;
        while (r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("METADATA")) {
                while (r_.readNextStartElement()) {
                    if (r_.name() == QLatin1String("FIELDS")) {
                        readFields(top, 0);
                        haveMeta = true;
                    } else if (r_.name() == QLatin1String("PARAMS")) {
                        for (const auto& a : r_.attributes()) {
                            const QString n = a.name().toString();
                            // The log is not needed for reading: the status of a row comes from
                            // its RowState, and XmlWriter computes a new log from the rows.
                            if (n == QLatin1String("CHANGE_LOG"))
                                continue;
                            if (n == QLatin1String("DATASET_DELTA")) {
                                delta = a.value() == QLatin1String("1");
                                continue;
                            }
                            if (n == QLatin1String("PRIMARY_KEY")) {
                                for (const QString& k :
                                    a.value().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                                    keys << k.toInt();
                                continue;
                            }
                            p.properties.append({n, a.value().toString()});
                        }
                        r_.skipCurrentElement();
                    } else {
                        r_.skipCurrentElement();
                    }
                }
            } else if (r_.name() == QLatin1String("ROWDATA")) {
                if (!haveMeta)
                    failHere(QStringLiteral("ROWDATA antes de METADATA"));
                // Must be set before readRows, which hands it to the Assembler that decides how
                // attributes missing from a modified row are filled.
                delta_ = delta;
                p.rows = readRows(top, QStringLiteral("ROW"), 0);
            } else {
                r_.skipCurrentElement();
            }
        }
        checkStream();
        if (!haveMeta)
            xmlFail(QStringLiteral("METADATA/FIELDS não encontrado"));
        // Positions are 1-based: a PRIMARY_KEY of "1 3" marks defs[0] and defs[2]. Text that is
        // not a number was converted to 0 and falls out here along with positions beyond the last
        // field.
        for (int k : keys)
            if (k >= 1 && k <= top.defs.size())
                top.defs[k - 1].providerFlags |= pfInKey;
        p.fields = top.defs;
        return p;
    }

private:
    // With QuickSource the position is 0, but that message goes no further than readQuick, and the
    // full reader then raises it again with the real line and column.
    [[noreturn]] void failHere(const QString& reason)
    {
        xmlFail(QStringLiteral("%1 (linha %2, coluna %3)").arg(reason).arg(r_.lineNumber()).arg(r_.columnNumber()));
    }

    // readNextStartElement returns false at the end of an element and also on a fault in the text,
    // so a finished loop proves nothing by itself. Without this test a packet cut off in the
    // middle would pass as a complete one with fewer rows.
    void checkStream()
    {
        if (r_.hasError())
            failHere(r_.errorString());
    }

    void readFields(Level& level, int depth)
    {
        if (depth > kMaxNesting)
            failHere(QStringLiteral("tabelas aninhadas demais"));
        // Room for the fields of most tables, so that none is copied as the lists grow.
        constexpr int kFieldsUsual = 32;
        level.defs.reserve(level.defs.size() + kFieldsUsual);
        // Up to four spellings of a field are entered as keys, hence four places per field.
        level.byName.reserve(level.byName.size() + 4 * kFieldsUsual);
        while (r_.readNextStartElement()) {
            if (r_.name() != QLatin1String("FIELD")) {
                r_.skipCurrentElement();
                continue;
            }
            // For QuickSource this is the live list that the next start tag overwrites; for
            // QXmlStreamReader it is a copy kept alive by the reference. The name is needed again
            // after nested FIELDS have been read, so it has to be a QString of its own.
            const auto& a = r_.attributes();
            const QString name = a.value(QLatin1String("attrname")).toString();
            const QString type = a.value(QLatin1String("fieldtype")).toString();
            const QString sub = a.value(QLatin1String("SUBTYPE")).toString();
            if (name.isEmpty())
                failHere(QStringLiteral("FIELD sem attrname"));
            auto flag = [&](const char* n) {
                const QStringView v = a.value(QLatin1String(n));
                return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
            };
            TFieldDef def;
            def.name = name;
            // Read before any child element: the source's attributes are the current element's.
            const bool link = flag("linkfield");
            def.required = flag("required");
            if (flag("readonly"))
                def.providerFlags &= ~unsigned(pfInUpdate);
            if (flag("hidden"))
                def.providerFlags |= pfHidden;
            // When present, PROVFLAGS replaces what readonly and hidden have set. Bits 1, 4 and 8
            // are mapped to the program's own flags and others dropped: 5 gives pfInUpdate and
            // pfInKey, 0 gives no flag.
            if (a.hasAttribute(QLatin1String("PROVFLAGS"))) {
                const int pf = a.value(QLatin1String("PROVFLAGS")).toInt();
                def.providerFlags = (pf & 1 ? unsigned(pfInUpdate) : 0u) | (pf & 4 ? unsigned(pfInKey) : 0u)
                    | (pf & 8 ? unsigned(pfHidden) : 0u);
            }
            const int width = a.value(QLatin1String("WIDTH")).toInt();
            BlobKind blob = BlobKind::None;
            bool wide = false;
            const QString t = type.toLower();
            // The integer types other than i2 share one field type. Large i8 values are not cut by
            // this, since readValue returns a 64-bit number when an int is too small.
            if (t == QLatin1String("i4") || t == QLatin1String("i1") || t == QLatin1String("ui1")
                || t == QLatin1String("ui2") || t == QLatin1String("ui4") || t == QLatin1String("i8")) {
                def.type = FieldType::Integer;
            } else if (t == QLatin1String("i2")) {
                def.type = FieldType::SmallInt;
            } else if (t == QLatin1String("r8")) {
                def.type = FieldType::Float;
            } else if (t == QLatin1String("fixed") || t == QLatin1String("fixedfmt") || t == QLatin1String("bcd")) {
                def.type = FieldType::BCD;
                // Without a usable WIDTH the field gets the greatest precision Decimal can
                // represent, so no value is refused for a limit the packet did not state.
                def.precision = width > 0 ? width : Decimal::kMaxDigits;
                def.scale = a.value(QLatin1String("DECIMALS")).toInt();
            } else if (t == QLatin1String("string") || t == QLatin1String("string.uni")) {
                wide = t == QLatin1String("string.uni");
                def.type = sub.compare(QLatin1String("FixedChar"), Qt::CaseInsensitive) == 0
                        || sub.compare(QLatin1String("FixedWideChar"), Qt::CaseInsensitive) == 0
                    ? FieldType::FixedChar
                    : FieldType::String;
                // For string.uni the WIDTH counts two per character, so 60 gives a size of 30; for
                // string it is taken as it is.
                def.size = wide ? width / 2 : width;
            } else if (t == QLatin1String("boolean")) {
                def.type = FieldType::Boolean;
            } else if (t == QLatin1String("date")) {
                def.type = FieldType::Date;
            } else if (t == QLatin1String("time")) {
                def.type = FieldType::Time;
            } else if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime")) {
                def.type = FieldType::DateTime;
            } else if (t == QLatin1String("bin.hex")) {
                if (sub.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
                    def.type = FieldType::Memo;
                    blob = BlobKind::Text;
                } else if (sub.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0) {
                    def.type = FieldType::Memo;
                    blob = BlobKind::WideText;
                } else {
                    def.type = FieldType::Blob;
                    blob = BlobKind::Binary;
                }
            } else if (t == QLatin1String("nested")) {
                def.type = FieldType::DataSet;
            } else {
                failHere(QStringLiteral("tipo '%1' do campo '%2' desconhecido").arg(type, name));
            }
            Level child;
            if (def.type == FieldType::DataSet) {
                // Reads the children of a nested field into a Level of its own. Other fields skip
                // their children instead, so in both cases the reader stands at the end of this
                // FIELD when the loop goes on.
                while (r_.readNextStartElement()) {
                    if (r_.name() == QLatin1String("FIELDS"))
                        readFields(child, depth + 1);
                    else if (r_.name() == QLatin1String("PARAMS")) {
                        QVector<int> keys;
                        for (const QString& k : r_.attributes()
                                                    .value(QLatin1String("PRIMARY_KEY"))
                                                    .toString()
                                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts))
                            keys << k.toInt();
                        // Same 1-based rule as in run, but applied at once, so PARAMS must follow
                        // the nested FIELDS to have an effect. XmlWriter writes them in that
                        // order.
                        for (int k : keys)
                            if (k >= 1 && k <= child.defs.size())
                                child.defs[k - 1].providerFlags |= pfInKey;
                        r_.skipCurrentElement();
                    } else
                        r_.skipCurrentElement();
                }
                // Copied before def is added to the level below. The definitions travel in the
                // field for users of the packet, while the Level itself moves into children for
                // readRows.
                def.childDefs = child.defs;
            } else {
                r_.skipCurrentElement();
            }
            checkStream();
            const QString sizeError = fieldAttributesError(def);
            if (!sizeError.isEmpty())
                failHere(sizeError);
            // Leaves after the children were consumed and before the index is taken, so positions
            // count kept fields alone. As the name is not registered, readRows ignores the
            // attribute of that name in rows.
            if (link)
                continue; // the nested table's link to its master: internal to the format
            const int index = int(level.defs.size());
            // Since find also tries the upper-case key, Nome after NOME counts as repeated too,
            // and so does a name equal to the escaped spelling of an earlier one.
            if (level.find(name) >= 0)
                failHere(QStringLiteral("campo '%1' repetido").arg(name));
            level.defs.push_back(def);
            level.blob.push_back(blob);
            level.wide.push_back(wide);
            const QString attrName = xmlName(name);
            level.attrNames.push_back(attrName);
            // A field named Nome Completo is entered under that name, as Nome_x0020_Completo and
            // under the upper-case form of both, the last matching what find builds from a row's
            // attribute. A spelling already taken stays with the earlier field.
            for (const QString& key : {name, attrName, name.toUpper(), attrName.toUpper()})
                if (!level.byName.contains(key))
                    level.byName.insert(key, index);
            if (def.type == FieldType::DataSet)
                level.children.emplace(index, std::move(child));
        }
        checkStream();
    }

    // Blank text means null for numbers, booleans, dates and times, but an empty value for
    // strings, memos and blobs. Text that does not fit the type ends in failHere with the field's
    // name and the first 40 characters, so that a long blob does not flood the message.
    QVariant readValue(const Level& level, int i, QStringView text)
    {
        const TFieldDef& def = level.defs[i];
        auto bad = [&]() -> QVariant {
            failHere(QStringLiteral("valor '%1' inválido para o campo '%2'").arg(text.left(40).toString(), def.name));
            return QVariant(); // not reached
        };
        switch (def.type) {
        case FieldType::Integer:
        case FieldType::SmallInt: {
            if (text.trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const qlonglong v = text.trimmed().toLongLong(&ok);
            if (!ok)
                return bad();
            // The result is an int where it fits and a 64-bit number otherwise: 2147483647 comes
            // back as int, 2147483648 as qlonglong. Code that looks at the type of the variant
            // must expect both. parseJsonValue follows the same rule.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return QVariant(int(v));
            return QVariant(v);
        }
        case FieldType::Float: {
            if (text.trimmed().isEmpty())
                return QVariant();
            double d;
            if (!parseDouble(text, d))
                return bad();
            return QVariant(d);
        }
        case FieldType::BCD: {
            if (text.trimmed().isEmpty())
                return QVariant();
            QString s;
            if (!normalizeDecimal(text, def.scale, s))
                return bad();
            // Decimals are stored as normalised text with exactly the field's scale, not as
            // double, so no digits are lost on the way through the packet.
            return QVariant(s);
        }
        case FieldType::Boolean: {
            const QStringView t = text.trimmed();
            if (t.isEmpty())
                return QVariant();
            if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
                || t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")
                || t.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
            return bad();
        }
        case FieldType::String:
            return QVariant(text.toString());
        case FieldType::FixedChar: {
            QString s = text.toString();
            // Fixed-width text gets its trailing blanks back: AB in a field of size 5 becomes AB
            // and three blanks. Longer text is kept whole.
            if (def.size > 0 && s.size() < def.size)
                s = s.leftJustified(def.size, QLatin1Char(' '));
            return QVariant(s);
        }
        case FieldType::Memo:
        case FieldType::Blob: {
            // Although the fieldtype is called bin.hex, the content is base64. Decoding is strict:
            // a single foreign character refuses the value instead of being skipped.
            const auto dec = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!dec)
                return bad();
            const QByteArray& bytes = *dec;
            switch (level.blob[i]) {
            case BlobKind::Text:
                return QVariant(bytesToText(bytes));
            case BlobKind::WideText: {
                // Two bytes make one character, low byte first: 0x41 0x00 gives 0x0041. The loop
                // condition leaves out an odd byte at the end, in step with the halved string
                // length.
                QString s(bytes.size() / 2, Qt::Uninitialized);
                for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                    s[k / 2] = QChar(char16_t(uchar(bytes[k]) | (uchar(bytes[k + 1]) << 8)));
                return QVariant(s);
            }
            default:
                return QVariant(bytes);
            }
        }
        case FieldType::Date: {
            if (text.trimmed().isEmpty())
                return QVariant();
            qsizetype pos = 0;
            QDate d;
            const QStringView t = text.trimmed();
            // Comparing pos with the length makes sure nothing follows the date, so a text with a
            // time part is refused for a Date field.
            if (!readDate(t, pos, d) || pos != t.size())
                return bad();
            return QVariant(d);
        }
        case FieldType::Time: {
            const QStringView t = text.trimmed();
            if (t.isEmpty())
                return QVariant();
            qsizetype pos = 0;
            QTime tm;
            if (!readTime(t, pos, tm) || pos != t.size())
                return bad();
            return QVariant(tm);
        }
        case FieldType::DateTime: {
            const QStringView t = text.trimmed();
            if (t.isEmpty())
                return QVariant();
            qsizetype pos = 0;
            QDate d;
            // A date without a time stands for midnight.
            QTime tm(0, 0);
            if (!readDate(t, pos, d))
                return bad();
            if (pos < t.size()) {
                if (t[pos] != QLatin1Char('T') && t[pos] != QLatin1Char(' '))
                    return bad();
                ++pos;
                if (!readTime(t, pos, tm))
                    return bad();
            }
            if (pos != t.size())
                return bad();
            return QVariant(QDateTime(d, tm));
        }
        default:
            return QVariant();
        }
    }

    // Rows are paired as they are read (see Assembler), so that no list of raw
    // rows is kept beside the result. The top-level list is given room for the
    // rows its first row's length suggests the rest of the text holds.
    std::vector<PacketRow> readRows(const Level& level, const QString& rowName, int depth)
    {
        if (depth > kMaxNesting)
            failHere(QStringLiteral("tabelas aninhadas demais"));
        // guess remembers for each attribute position which field it was in the last row. Rows
        // written in the same order then cost one name comparison per attribute and no hash
        // lookup. The comparison below checks the guess, so a different order is slower but not
        // wrong.
        std::vector<int> guess; // attribute position -> field
        const int n = int(level.defs.size());
        Assembler out(n, delta_);
        std::vector<bool> present; // of the row being read
        // Nested lists are left to grow by themselves; an estimate from the remaining text would
        // hold for the outermost rows alone.
        bool sized = depth > 0 || textSize_ <= 0;
        qint64 rowStart = r_.characterOffset(); // where the first row's text begins
        while (r_.readNextStartElement()) {
            if (r_.name() != rowName && r_.name() != QLatin1String("ROW")) {
                // The start moves past skipped elements, so that their length is not counted as
                // part of the first row.
                r_.skipCurrentElement();
                rowStart = r_.characterOffset();
                continue;
            }
            RawRow row;
            row.values = QVariantList(n);
            // Tells an attribute that was missing from one that was there with a blank value,
            // which the null in values cannot show. The Assembler needs that difference for delta
            // packets.
            present.assign(size_t(n), false);
            const auto& attrs = r_.attributes();
            for (qsizetype ai = 0; ai < attrs.size(); ++ai) {
                const auto& a = attrs[ai];
                if (a.name() == QLatin1String("RowState")) {
                    bool ok = false;
                    row.state = a.value().toInt(&ok);
                    if (!ok || row.state < 0)
                        failHere(QStringLiteral("RowState '%1' inválido").arg(a.value().toString()));
                    continue;
                }
                // Rows repeat the attribute order of the row before: try that first.
                int i = size_t(ai) < guess.size() ? guess[size_t(ai)] : -1;
                if (i < 0 || a.name() != level.attrNames[i]) {
                    i = level.find(a.name());
                    if (size_t(ai) >= guess.size())
                        guess.resize(size_t(ai) + 1, -1);
                    // A miss is stored as -1, which leads to a new lookup in the next row.
                    guess[size_t(ai)] = i;
                }
                if (i < 0 || level.defs[i].type == FieldType::DataSet)
                    continue; // attributes of fields the metadata does not declare
                row.values[i] = readValue(level, i, a.value());
                present[size_t(i)] = true;
            }
            while (r_.readNextStartElement()) {
                const int i = level.find(r_.name());
                if (i < 0 || level.defs[i].type != FieldType::DataSet) {
                    r_.skipCurrentElement();
                    continue;
                }
                // Made on the first nested element, so rows without detail tables carry no empty
                // lists. Once made, it has one list per field and is indexed by field position.
                if (row.details.empty())
                    row.details.resize(size_t(n));
                const Level& child = level.children.at(i);
                std::vector<PacketRow> rows = readRows(child, QStringLiteral("ROW") + r_.name().toString(), depth + 1);
                // Should the same nested element occur twice in a row, the second list is added to
                // the first rather than replacing it.
                auto& target = row.details[size_t(i)];
                if (target.empty())
                    target = std::move(rows);
                else
                    for (PacketRow& pr : rows)
                        target.push_back(std::move(pr));
                present[size_t(i)] = true;
            }
            checkStream();
            if (!sized) {
                // The first row's length against what is left of the text, and
                // never room for more than a row per 32 characters left, so that
                // a short first row reserves at most a few times the text's size.
                sized = true;
                // Example: a text of 1,000,000 characters, of which 2,000 are read and 200 belong
                // to the first row, gives room for 998000 / 200 + 1 = 4991 rows. For UTF-8 bytes
                // the two counts differ a little, which matters not, as the vector can still grow.
                const qint64 rowLength = std::max<qint64>(r_.characterOffset() - rowStart, 32);
                const qint64 left = std::max<qint64>(textSize_ - r_.characterOffset(), 0);
                out.reserve(size_t(left / rowLength + 1));
            }
            out.add(std::move(row), present);
        }
        checkStream();
        return out.finish();
    }

    // Pairs originals (RowState 1) with the modified (8) or deleted (2) row after
    // them, one row at a time.
    class Assembler {
    public:
        // At most one original waits in pending_ until the row after it shows what became of it.
        // Each branch of add either uses that row or writes it out as unmodified, and finish does
        // the same for one left at the end, so no row is lost.
        Assembler(int n, bool delta) : n_(n), delta_(delta) { }

        void reserve(size_t rows) { out_.reserve(rows); }

        void add(RawRow&& r, const std::vector<bool>& present)
        {
            // Bit 64 is what XmlWriter puts on an unmodified row whose details changed. Clearing
            // it lets 65 still pass the equality test with 1. The remaining tests look at single
            // bits in the order 4, 2, 8, so a state of 12 counts as inserted and 10 as deleted.
            const int s = r.state & ~64;
            if (s == 1) {
                flush();
                pending_ = std::move(r);
                havePending_ = true;
            } else if (s & 4) {
                flush();
                out_.push_back(plain(std::move(r), UpdateStatus::Inserted));
            } else if (s & 2) {
                if (havePending_) {
                    // The deleted row as fetched is its original, when one precedes it.
                    havePending_ = false;
                    // The fetched values win, but details listed under the deleted row are kept
                    // when the original has none.
                    if (pending_.details.empty())
                        pending_.details = std::move(r.details);
                    out_.push_back(plain(std::move(pending_), UpdateStatus::Deleted));
                } else {
                    out_.push_back(plain(std::move(r), UpdateStatus::Deleted));
                }
            } else if (s & 8) {
                PacketRow& p = out_.emplace_back();
                p.status = UpdateStatus::Modified;
                if (havePending_) {
                    havePending_ = false;
                    p.original = pending_.values;
                    // In a delta an attribute missing from the modified row means unchanged: if
                    // the original has CODE 5 and the modified row has no CODE, the value is 5. In
                    // a full packet the same absence means the field is now null, so nothing is
                    // filled in.
                    if (delta_) {
                        for (int i = 0; i < n_; ++i)
                            if (!present[size_t(i)])
                                r.values[i] = pending_.values[i];
                    }
                    if (r.details.empty())
                        r.details = std::move(pending_.details);
                } else {
                    // With no original before it, the row serves as its own original. It stays
                    // marked as modified, while a comparison of the two value lists shows no
                    // difference.
                    p.original = r.values;
                }
                p.values = std::move(r.values);
                p.details = std::move(r.details);
            } else {
                flush();
                out_.push_back(plain(std::move(r), UpdateStatus::Unmodified));
            }
        }

        std::vector<PacketRow> finish()
        {
            flush();
            // The move is written out because out_ is a member; a plain return would copy every
            // row. The assembler is empty afterwards.
            return std::move(out_);
        }

    private:
        PacketRow plain(RawRow&& r, UpdateStatus st) const
        {
            PacketRow p;
            p.status = st;
            p.values = std::move(r.values);
            p.details = std::move(r.details);
            // Keeps the rule that details is either empty or has one list per field, so users may
            // index it by field position after testing for empty.
            if (!p.details.empty() && p.details.size() != size_t(n_))
                p.details.resize(size_t(n_));
            return p;
        }

        void flush()
        {
            if (havePending_) {
                havePending_ = false;
                out_.push_back(plain(std::move(pending_), UpdateStatus::Unmodified));
            }
        }

        int n_;
        bool delta_;
        std::vector<PacketRow> out_;
        RawRow pending_;
        bool havePending_ = false;
    };

    Source& r_;
    qint64 textSize_ = 0;
    bool delta_ = false;
};

// --- writer

QString xmlValue(const TFieldDef& def, const QVariant& v)
{
    // The counterpart of readValue: what is written here must be readable there. Callers sort out
    // nulls with isNullValue first, since a null integer, for example, would otherwise be written
    // as 0.
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QString::number(v.toLongLong());
    case FieldType::Float:
        // Writes the shortest text that reads back as the same double, so 0.1 is written as 0.1
        // and not with a tail of digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::BCD: {
        QString s;
        // Text takes the same path as on reading, so both ends round alike. Other variants go
        // through Decimal and are brought to the field's scale; in both cases a value that is no
        // number raises an error naming the field.
        if (v.typeId() == QMetaType::QString) {
            if (!normalizeDecimal(v.toString(), def.scale, s))
                throw EDatabaseError(
                    QStringLiteral("Valor '%1' inválido para o campo '%2'").arg(v.toString(), def.name));
            return s;
        }
        Decimal d;
        if (!Decimal::fromVariant(v, d))
            throw EDatabaseError(QStringLiteral("Valor '%1' inválido para o campo '%2'").arg(v.toString(), def.name));
        return d.rescaled(std::clamp(def.scale, 0, Decimal::kMaxScale), RoundingMode::HalfAwayFromZero).toString();
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::String:
        return v.toString();
    case FieldType::FixedChar: {
        QString s = v.toString();
        return def.size > 0 && s.size() < def.size ? s.leftJustified(def.size, QLatin1Char(' ')) : s;
    }
    case FieldType::Memo: {
        // Bytes are written unchanged, text as UTF-8. On reading, bytesToText recognises UTF-8 and
        // otherwise falls back to Windows-1252, so either kind gives text again.
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        return QString::fromLatin1(bytes.toBase64());
    }
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldType::Date:
        return xmlDate(v.toDate());
    case FieldType::Time:
        return xmlTime(v.toTime());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return xmlDate(dt.date()) + QLatin1Char('T') + xmlTime(dt.time());
    }
    default:
        return QString();
    }
}

bool isNullValue(const TFieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // A variant that is set but does not yield a valid date or time counts as null. Otherwise
    // xmlDate would produce an empty text and the attribute would be written without content.
    switch (def.type) {
    case FieldType::Date:
        return !v.toDate().isValid();
    case FieldType::Time:
        return !v.toTime().isValid();
    case FieldType::DateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

// Fields and rows must be filtered by this same test. In JSON, rows are lists matched to fields by
// position, and parseJsonRows refuses a row whose length differs from the number of fields.
bool writable(const TFieldDef& def)
{
    return def.type != FieldType::Aggregate && def.type != FieldType::Unknown && def.kind != FieldKind::Aggregate
        && def.kind != FieldKind::Calculated && def.kind != FieldKind::Lookup;
}

// The change log of one table. entries has three texts per change: row number, number of the
// original row or 0, and the state 8, 4 or 2. children has the logs of nested tables by field
// position, and a nested counter runs on across all parent rows.
struct LogTree {
    QStringList entries;
    int counter = 0;
    std::map<int, LogTree> children;
};

void collectLog(const std::vector<PacketRow>& rows, const QVector<TFieldDef>& fields, LogTree& log)
{
    // Numbers rows in the order writeRows writes them, counting two for a modified row because its
    // original is written too. An unmodified, a modified and an inserted row give counters 1, 3
    // and 4 and the entries 3 2 8 and 4 0 4. A change to the row order or count in writeRows must
    // be repeated here.
    for (const PacketRow& r : rows) {
        switch (r.status) {
        case UpdateStatus::Modified:
            log.counter += 2;
            log.entries << QString::number(log.counter) << QString::number(log.counter - 1) << QStringLiteral("8");
            break;
        case UpdateStatus::Inserted:
            ++log.counter;
            log.entries << QString::number(log.counter) << QStringLiteral("0") << QStringLiteral("4");
            break;
        case UpdateStatus::Deleted:
            ++log.counter;
            log.entries << QString::number(log.counter) << QStringLiteral("0") << QStringLiteral("2");
            break;
        case UpdateStatus::Unmodified:
            ++log.counter;
            break;
        }
        for (size_t i = 0; i < r.details.size() && i < size_t(fields.size()); ++i)
            if (fields[int(i)].type == FieldType::DataSet)
                collectLog(r.details[i], fields[int(i)].childDefs, log.children[int(i)]);
    }
}

class XmlWriter {
public:
    explicit XmlWriter(QXmlStreamWriter& w) : w_(w) { }

    // The log is complete before the first element is written, because CHANGE_LOG stands in the
    // metadata, ahead of the rows it describes. Without changes the log pointer stays null and no
    // CHANGE_LOG appears.
    void run(const DataPacket& p)
    {
        LogTree log;
        const bool changes = p.hasChanges();
        if (changes)
            collectLog(p.rows, p.fields, log);
        w_.writeStartDocument(QStringLiteral("1.0"), true);
        w_.writeStartElement(QStringLiteral("DATAPACKET"));
        w_.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
        w_.writeStartElement(QStringLiteral("METADATA"));
        writeFields(p.fields, changes ? &log : nullptr);
        w_.writeStartElement(QStringLiteral("PARAMS"));
        for (const auto& prop : p.properties) {
            // Key and log are computed anew by writeParams, so a property of the same name would
            // write the attribute twice. DATASET_DELTA must not survive either: rows are written
            // here with their non-null values in full, and a reader in delta mode would take a
            // field set to null for an unchanged one.
            if (prop.first.isEmpty() || prop.first == QLatin1String("CHANGE_LOG")
                || prop.first == QLatin1String("PRIMARY_KEY") || prop.first == QLatin1String("DATASET_DELTA"))
                continue;
            w_.writeAttribute(xmlName(prop.first), prop.second);
        }
        writeParams(p.fields, changes ? &log : nullptr);
        w_.writeEndElement(); // PARAMS
        w_.writeEndElement(); // METADATA
        w_.writeStartElement(QStringLiteral("ROWDATA"));
        writeRows(p.rows, p.fields, QStringLiteral("ROW"), changes);
        w_.writeEndElement(); // ROWDATA
        w_.writeEndElement(); // DATAPACKET
        w_.writeEndDocument();
    }

private:
    // Adds attributes only, so it must be called right after the start of PARAMS, before other
    // content closes the tag.
    void writeParams(const QVector<TFieldDef>& fields, const LogTree* log)
    {
        QStringList keys;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].isKey())
                keys << QString::number(i + 1);
        if (!keys.isEmpty())
            w_.writeAttribute(QStringLiteral("PRIMARY_KEY"), keys.join(QLatin1Char(' ')));
        if (log && !log->entries.isEmpty())
            w_.writeAttribute(QStringLiteral("CHANGE_LOG"), log->entries.join(QLatin1Char(' ')));
    }

    void writeFields(const QVector<TFieldDef>& fields, const LogTree* log)
    {
        w_.writeStartElement(QStringLiteral("FIELDS"));
        for (int i = 0; i < fields.size(); ++i) {
            const TFieldDef& f = fields[i];
            if (!writable(f))
                continue;
            w_.writeStartElement(QStringLiteral("FIELD"));
            w_.writeAttribute(QStringLiteral("attrname"), f.name);
            QString type, sub;
            // -1 means not applicable. A scale of 0 is still written, being a real value, while a
            // width of 0 is left out and read back as 0.
            int width = -1, decimals = -1;
            switch (f.type) {
            case FieldType::Integer:
                type = QStringLiteral("i4");
                break;
            case FieldType::SmallInt:
                type = QStringLiteral("i2");
                break;
            case FieldType::Float:
                type = QStringLiteral("r8");
                break;
            case FieldType::BCD:
                type = QStringLiteral("fixed");
                width = f.precision > 0 ? f.precision : Decimal::kMaxDigits;
                decimals = f.scale;
                break;
            case FieldType::Boolean:
                type = QStringLiteral("boolean");
                break;
            case FieldType::String:
                type = QStringLiteral("string");
                width = f.size;
                break;
            case FieldType::FixedChar:
                type = QStringLiteral("string");
                sub = QStringLiteral("FixedChar");
                width = f.size;
                break;
            case FieldType::Memo:
                type = QStringLiteral("bin.hex");
                sub = QStringLiteral("Text");
                break;
            case FieldType::Blob:
                type = QStringLiteral("bin.hex");
                sub = QStringLiteral("Binary");
                break;
            case FieldType::Date:
                type = QStringLiteral("date");
                break;
            case FieldType::Time:
                type = QStringLiteral("time");
                break;
            case FieldType::DateTime:
                // The reader lower-cases fieldtype before comparing, so the capital T does not
                // matter on the way back.
                type = QStringLiteral("dateTime");
                break;
            case FieldType::DataSet:
                type = QStringLiteral("nested");
                break;
            default:
                break;
            }
            w_.writeAttribute(QStringLiteral("fieldtype"), type);
            if (f.required)
                w_.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
            if (f.isReadOnly())
                w_.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
            if (f.providerFlags & pfHidden)
                w_.writeAttribute(QStringLiteral("hidden"), QStringLiteral("true"));
            if (!sub.isEmpty())
                w_.writeAttribute(QStringLiteral("SUBTYPE"), sub);
            if (decimals >= 0)
                w_.writeAttribute(QStringLiteral("DECIMALS"), QString::number(decimals));
            if (width > 0)
                w_.writeAttribute(QStringLiteral("WIDTH"), QString::number(width));
            if (f.type == FieldType::DataSet) {
                // The child log stays null when the packet has no changes or none of the rows
                // carried a list for this field; writeParams then writes the keys alone.
                const LogTree* childLog = nullptr;
                if (log) {
                    auto it = log->children.find(i);
                    if (it != log->children.end())
                        childLog = &it->second;
                }
                writeFields(f.childDefs, childLog);
                w_.writeStartElement(QStringLiteral("PARAMS"));
                writeParams(f.childDefs, childLog);
                w_.writeEndElement();
            }
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }

    void writeRow(const PacketRow& r, const QVariantList& values, const QVector<TFieldDef>& fields,
        const QString& rowName, int state, bool withDetails)
    {
        w_.writeStartElement(rowName);
        // A negative state stands for a plain row, which carries no RowState and is read back as
        // unmodified.
        if (state >= 0)
            w_.writeAttribute(QStringLiteral("RowState"), QString::number(state));
        for (int i = 0; i < fields.size() && i < values.size(); ++i) {
            const TFieldDef& f = fields[i];
            // A null is written by leaving the attribute out, and readRows turns the absence into
            // a null again.
            if (!writable(f) || f.type == FieldType::DataSet || isNullValue(f, values[i]))
                continue;
            w_.writeAttribute(xmlName(f.name), xmlValue(f, values[i]));
        }
        if (withDetails) {
            for (size_t i = 0; i < r.details.size() && i < size_t(fields.size()); ++i) {
                const TFieldDef& f = fields[int(i)];
                if (f.type != FieldType::DataSet || r.details[i].empty())
                    continue;
                const QString name = xmlName(f.name);
                w_.writeStartElement(name);
                // The row name joins ROW and the escaped field name, the name readRows expects
                // first in a nested table. Passing true is harmless in a packet without changes,
                // since hasDetailChanges is then false for its rows and no state is written.
                writeRows(r.details[i], f.childDefs, QStringLiteral("ROW") + name, true);
                w_.writeEndElement();
            }
        }
        w_.writeEndElement();
    }

    void writeRows(
        const std::vector<PacketRow>& rows, const QVector<TFieldDef>& fields, const QString& rowName, bool log)
    {
        for (const PacketRow& r : rows) {
            switch (r.status) {
            case UpdateStatus::Unmodified:
                // State 64 marks an untouched row that must be visited for its changed details.
                writeRow(r, r.values, fields, rowName, log && r.hasDetailChanges() ? 64 : -1, true);
                break;
            case UpdateStatus::Modified:
                // The original goes directly before the new version, because Assembler pairs a row
                // with the one just before it. Details are written with the second row alone, as
                // collectLog counts them once.
                writeRow(r, r.original.isEmpty() ? r.values : r.original, fields, rowName, 1, false);
                writeRow(r, r.values, fields, rowName, 8, true);
                break;
            case UpdateStatus::Inserted:
                writeRow(r, r.values, fields, rowName, 4, true);
                break;
            case UpdateStatus::Deleted:
                writeRow(r, r.values, fields, rowName, 2, true);
                break;
            }
        }
    }

    QXmlStreamWriter& w_;
};

// The full reader: QXmlStreamReader's, for every form XML allows.
DataPacket parseXmlText(QXmlStreamReader& reader, qint64 textSize)
{
    XmlReader<QXmlStreamReader> r(reader, textSize);
    return r.run();
}

// The quick source, or nothing when it leaves the text to the full reader.
std::optional<DataPacket> readQuick(QStringView text)
{
    // The source is built inside the try block because its constructor may already leave. A packet
    // error also leads to nullopt, since its position would read 0; a faulty packet is thus read
    // twice. The packet has copies of its texts, so the views into the input may end here.
    try {
        QuickSource source(text);
        XmlReader<QuickSource> r(source, text.size());
        return r.run();
    } catch (const QuickLeaves&) {
    } catch (const qv::sys::Error&) {
        // the full reader reads it again for its message
    }
    return std::nullopt;
}

// UTF-8 bytes as text; false when they are not UTF-8.
bool fromUtf8(const QByteArray& bytes, QString& out)
{
    // As in isUtf8, the assignment runs the decoding and hasError has to come after it. The output
    // is assigned in either case, so it counts only when the result is true.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = dec(bytes);
    return !dec.hasError();
}

// The encoding an XML declaration at the start names; empty without one.
QByteArray declaredEncoding(const QByteArray& xml)
{
    const qsizetype declEnd = xml.startsWith("<?xml") ? xml.indexOf("?>") : -1;
    if (declEnd <= 0)
        return {};
    const QByteArray decl = xml.left(declEnd);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype q = at + 8;
    while (
        q < decl.size() && (decl[q] == ' ' || decl[q] == '=' || decl[q] == '\t' || decl[q] == '\n' || decl[q] == '\r'))
        ++q;
    // The question mark stands for a declaration that mentions an encoding in a form not
    // understood here. It is neither empty nor UTF-8, so the caller gives the raw bytes to
    // QXmlStreamReader to judge.
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\''))
        return QByteArrayLiteral("?");
    const qsizetype close = decl.indexOf(decl[q], q + 1);
    return close < 0 ? QByteArrayLiteral("?") : decl.mid(q + 1, close - q - 1);
}

// --- JSON

QJsonValue jsonValue(const TFieldDef& def, const QVariant& v)
{
    if (isNullValue(def, v))
        return QJsonValue::Null;
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QJsonValue(v.toLongLong());
    case FieldType::Float: {
        const double d = v.toDouble();
        // JSON has no notation for infinity or NaN, so they become null.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case FieldType::BCD:
        // Written as text in the field's scale, because many JSON readers turn a number into a
        // double and would lose digits.
        return QJsonValue(xmlValue(def, v));
    case FieldType::Boolean:
        return QJsonValue(v.toBool());
    case FieldType::String:
    case FieldType::FixedChar:
        return QJsonValue(xmlValue(def, v));
    case FieldType::Memo:
        return QJsonValue(v.typeId() == QMetaType::QByteArray ? bytesToText(v.toByteArray()) : v.toString());
    case FieldType::Blob:
        return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    case FieldType::Date:
        return QJsonValue(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case FieldType::Time:
        return QJsonValue(isoTime(v.toTime()));
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return QJsonValue(dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + isoTime(dt.time()));
    }
    default:
        return QJsonValue::Null;
    }
}

QJsonArray jsonFields(const QVector<TFieldDef>& fields)
{
    QJsonArray out;
    // Settings are written when they differ from what parseJsonFields assumes for a missing key:
    // false, 0, or updatable.
    for (const TFieldDef& f : fields) {
        if (!writable(f))
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("name"), f.name);
        o.insert(QStringLiteral("type"), jsonTypeName(f.type));
        if ((f.type == FieldType::String || f.type == FieldType::FixedChar) && f.size > 0)
            o.insert(QStringLiteral("size"), f.size);
        if (f.type == FieldType::BCD) {
            o.insert(QStringLiteral("precision"), f.precision);
            o.insert(QStringLiteral("scale"), f.scale);
        }
        if (f.isKey())
            o.insert(QStringLiteral("key"), true);
        if (f.isReadOnly())
            o.insert(QStringLiteral("readonly"), true);
        if (f.required)
            o.insert(QStringLiteral("required"), true);
        if (f.type == FieldType::DataSet)
            o.insert(QStringLiteral("fields"), jsonFields(f.childDefs));
        out.append(o);
    }
    return out;
}

QJsonArray jsonRows(const std::vector<PacketRow>& rows, const QVector<TFieldDef>& fields)
{
    QJsonArray out;
    for (const PacketRow& r : rows) {
        // The rows give the current state of the table, so deleted ones are left out together with
        // their details, and modified ones show their new values. What was deleted can be seen in
        // the output of jsonDeltaRows.
        if (r.status == UpdateStatus::Deleted)
            continue;
        QJsonArray row;
        for (int i = 0; i < fields.size(); ++i) {
            const TFieldDef& f = fields[i];
            if (!writable(f))
                continue;
            if (f.type == FieldType::DataSet) {
                // An empty list with static lifetime, so that the conditional below refers to a
                // list in both cases and copies none.
                static const std::vector<PacketRow> none;
                row.append(jsonRows(size_t(i) < r.details.size() ? r.details[size_t(i)] : none, f.childDefs));
            } else {
                row.append(jsonValue(f, i < r.values.size() ? r.values[i] : QVariant()));
            }
        }
        out.append(row);
    }
    return out;
}

QJsonObject jsonRecord(const QVector<TFieldDef>& fields, const QVariantList& values, bool skipNull, bool skipReadOnly,
    const QVariantList* compareWith = nullptr)
{
    // Builds an object keyed by field name. skipNull drops empty fields, skipReadOnly those that
    // may not be written, and compareWith those that did not change.
    QJsonObject o;
    for (int i = 0; i < fields.size(); ++i) {
        const TFieldDef& f = fields[i];
        if (!writable(f) || f.type == FieldType::DataSet)
            continue;
        if (skipReadOnly && f.isReadOnly())
            continue;
        const QVariant v = i < values.size() ? values[i] : QVariant();
        if (skipNull && isNullValue(f, v))
            continue;
        if (compareWith) {
            const QVariant old = i < compareWith->size() ? (*compareWith)[i] : QVariant();
            // Compares the JSON forms, not the variants, so two notations of one value do not
            // count as a change: with scale 2 the texts 1.5 and 1.50 both become 1.50. A field
            // changed to null does differ and is sent as null.
            if (jsonValue(f, old) == jsonValue(f, v))
                continue;
        }
        o.insert(f.name, jsonValue(f, v));
    }
    return o;
}

QJsonArray jsonDeltaRows(const std::vector<PacketRow>& rows, const QVector<TFieldDef>& fields, int& nextId)
{
    QJsonArray out;
    for (const PacketRow& r : rows) {
        const bool details = r.hasDetailChanges();
        if (r.status == UpdateStatus::Unmodified && !details)
            continue;
        QJsonObject o;
        // The counter is passed by reference through all nesting levels, so an id is unique in the
        // whole delta. A row takes its id before its details: a master with two changed detail
        // rows gets 1, they get 2 and 3, and the next master 4.
        o.insert(QStringLiteral("id"), nextId++);
        switch (r.status) {
        case UpdateStatus::Inserted:
            o.insert(QStringLiteral("status"), QStringLiteral("inserted"));
            o.insert(QStringLiteral("values"), jsonRecord(fields, r.values, true, true));
            break;
        case UpdateStatus::Modified:
            o.insert(QStringLiteral("status"), QStringLiteral("modified"));
            o.insert(QStringLiteral("original"),
                jsonRecord(fields, r.original.isEmpty() ? r.values : r.original, false, false));
            // Without an original the row is compared with itself, so values comes out as an empty
            // object while the row is still listed as modified.
            o.insert(QStringLiteral("values"),
                jsonRecord(fields, r.values, false, true, r.original.isEmpty() ? &r.values : &r.original));
            break;
        case UpdateStatus::Deleted:
            o.insert(QStringLiteral("status"), QStringLiteral("deleted"));
            o.insert(QStringLiteral("original"), jsonRecord(fields, r.values, false, false));
            break;
        case UpdateStatus::Unmodified:
            o.insert(QStringLiteral("status"), QStringLiteral("unmodified"));
            // Listed for its details alone: the record identifies the parent row, and there is no
            // values part because nothing in it changed.
            o.insert(QStringLiteral("original"), jsonRecord(fields, r.values, false, false));
            break;
        }
        if (details) {
            QJsonObject d;
            for (size_t i = 0; i < r.details.size() && i < size_t(fields.size()); ++i) {
                const TFieldDef& f = fields[int(i)];
                if (f.type != FieldType::DataSet)
                    continue;
                const QJsonArray child = jsonDeltaRows(r.details[i], f.childDefs, nextId);
                if (!child.isEmpty())
                    d.insert(f.name, child);
            }
            o.insert(QStringLiteral("details"), d);
        }
        out.append(o);
    }
    return out;
}

QVector<TFieldDef> parseJsonFields(const QJsonArray& arr, int depth)
{
    if (depth > kMaxNesting)
        jsonFail(QStringLiteral("tabelas aninhadas demais"));
    QVector<TFieldDef> out;
    for (const QJsonValue& v : arr) {
        if (!v.isObject())
            jsonFail(QStringLiteral("definição de campo não é um objeto"));
        const QJsonObject o = v.toObject();
        TFieldDef f;
        f.name = o.value(QStringLiteral("name")).toString();
        if (f.name.isEmpty())
            jsonFail(QStringLiteral("campo sem nome"));
        const QString type = o.value(QStringLiteral("type")).toString();
        f.type = jsonTypeFromName(type);
        // jsonTypeFromName gives Unknown for a misspelt name, so this one test covers missing,
        // misspelt and aggregate types.
        if (f.type == FieldType::Unknown || f.type == FieldType::Aggregate)
            jsonFail(QStringLiteral("tipo '%1' do campo '%2' desconhecido").arg(type, f.name));
        f.size = o.value(QStringLiteral("size")).toInt();
        f.precision = o.value(QStringLiteral("precision")).toInt();
        f.scale = o.value(QStringLiteral("scale")).toInt();
        if (f.type == FieldType::BCD && f.precision == 0)
            f.precision = Decimal::kMaxDigits;
        const QString sizeError = fieldAttributesError(f);
        if (!sizeError.isEmpty())
            jsonFail(sizeError);
        f.required = o.value(QStringLiteral("required")).toBool();
        f.providerFlags = (o.value(QStringLiteral("readonly")).toBool() ? 0u : unsigned(pfInUpdate))
            | (o.value(QStringLiteral("key")).toBool() ? unsigned(pfInKey) : 0u);
        // A nested field without a fields list gets no child fields; rows given for it would then
        // have to be empty lists to pass the length test in parseJsonRows.
        if (f.type == FieldType::DataSet)
            f.childDefs = parseJsonFields(o.value(QStringLiteral("fields")).toArray(), depth + 1);
        out.push_back(f);
    }
    return out;
}

QVariant parseJsonValue(const TFieldDef& f, const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    auto bad = [&]() -> QVariant { jsonFail(QStringLiteral("valor inválido para o campo '%1'").arg(f.name)); };
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        qlonglong i;
        if (v.isDouble()) {
            const double d = v.toDouble();
            // A JSON number arrives as a double. Up to 9.0e15, just below 2 to the power 53, whole
            // numbers are exact, so 5.0 is accepted and 5.5 refused. Larger integers can be sent
            // as text, which is parsed with all 64 bits.
            if (d != std::floor(d) || std::fabs(d) > 9.0e15)
                return bad();
            i = qlonglong(d);
        } else if (v.isString()) {
            bool ok = false;
            i = v.toString().trimmed().toLongLong(&ok);
            if (!ok)
                return bad();
        } else {
            return bad();
        }
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return QVariant(int(i));
        return QVariant(i);
    }
    case FieldType::Float: {
        if (v.isDouble())
            return QVariant(v.toDouble());
        double d;
        if (v.isString() && parseDouble(v.toString(), d))
            return QVariant(d);
        return bad();
    }
    case FieldType::BCD: {
        QString s;
        if (v.isDouble()) {
            Decimal d;
            if (!Decimal::tryFromDouble(v.toDouble(), d))
                return bad();
            // Brought to the field's scale, so the number 1.5 and the text 1.5 are both stored as
            // 1.50 when the scale is 2.
            return QVariant(d.rescaled(std::clamp(f.scale, 0, Decimal::kMaxScale)).toString());
        }
        if (v.isString() && normalizeDecimal(v.toString(), f.scale, s))
            return QVariant(s);
        return bad();
    }
    case FieldType::Boolean:
        if (v.isBool())
            return QVariant(v.toBool());
        if (v.isDouble())
            return QVariant(v.toDouble() != 0);
        return bad();
    case FieldType::String:
    case FieldType::Memo:
        if (!v.isString())
            return bad();
        return QVariant(v.toString());
    case FieldType::FixedChar: {
        if (!v.isString())
            return bad();
        QString s = v.toString();
        if (f.size > 0 && s.size() < f.size)
            s = s.leftJustified(f.size, QLatin1Char(' '));
        return QVariant(s);
    }
    case FieldType::Blob: {
        if (!v.isString())
            return bad();
        const auto dec
            = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!dec)
            return bad();
        return QVariant(*dec);
    }
    case FieldType::Date: {
        if (!v.isString())
            return bad();
        const QString t = v.toString();
        QDate d;
        qsizetype pos = 0;
        if (!readDate(t, pos, d))
            return bad();
        return QVariant(d); // a time part after the date is ignored
    }
    case FieldType::Time: {
        if (!v.isString())
            return bad();
        const QString t = v.toString();
        QTime tm;
        qsizetype pos = 0;
        if (!readTime(t, pos, tm) || pos != t.size())
            return bad();
        return QVariant(tm);
    }
    case FieldType::DateTime: {
        if (!v.isString())
            return bad();
        const QString t = v.toString();
        QDate d;
        QTime tm(0, 0);
        qsizetype pos = 0;
        if (!readDate(t, pos, d))
            return bad();
        if (pos < t.size()) {
            if (t[pos] != QLatin1Char('T') && t[pos] != QLatin1Char(' '))
                return bad();
            ++pos;
            if (!readTime(t, pos, tm))
                return bad();
        }
        return QVariant(QDateTime(d, tm));
    }
    default:
        return bad();
    }
}

std::vector<PacketRow> parseJsonRows(const QJsonArray& arr, const QVector<TFieldDef>& fields, int depth)
{
    if (depth > kMaxNesting)
        jsonFail(QStringLiteral("tabelas aninhadas demais"));
    // Worked out once for the table, so that rows without nested fields carry no detail lists.
    bool nested = false;
    for (const TFieldDef& f : fields)
        nested = nested || f.type == FieldType::DataSet;
    std::vector<PacketRow> out;
    out.reserve(size_t(arr.size()));
    for (const QJsonValue& rv : arr) {
        if (!rv.isArray())
            jsonFail(QStringLiteral("linha não é uma lista de valores"));
        const QJsonArray ra = rv.toArray();
        // Values belong to fields by position alone, so a row that is too short or too long cannot
        // be assigned and is refused.
        if (ra.size() != fields.size())
            jsonFail(QStringLiteral("linha com %1 valores para %2 campos").arg(ra.size()).arg(fields.size()));
        PacketRow row;
        row.values = QVariantList(fields.size());
        if (nested)
            row.details.resize(size_t(fields.size()));
        for (int i = 0; i < fields.size(); ++i) {
            const TFieldDef& f = fields[i];
            if (f.type == FieldType::DataSet) {
                // Null is accepted for a nested table and gives no rows, because toArray returns
                // an empty list for it.
                if (!ra[i].isNull() && !ra[i].isArray())
                    jsonFail(QStringLiteral("valor inválido para o campo '%1'").arg(f.name));
                row.details[size_t(i)] = parseJsonRows(ra[i].toArray(), f.childDefs, depth + 1);
            } else {
                row.values[i] = parseJsonValue(f, ra[i]);
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Public functions

QString jsonTypeName(FieldType type)
{
    // The switch has no default, so a compiler can warn when a new FieldType is not handled. These
    // names are part of the JSON format and must match the table in jsonTypeFromName.
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("unknown");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::BCD:
        return QStringLiteral("bcd");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::FixedChar:
        return QStringLiteral("fixedchar");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::Blob:
        return QStringLiteral("blob");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::DataSet:
        return QStringLiteral("nested");
    case FieldType::Aggregate:
        return QStringLiteral("aggregate");
    }
    return QStringLiteral("unknown");
}

FieldType jsonTypeFromName(const QString& name)
{
    static const QHash<QString, FieldType> types = {
        {QStringLiteral("integer"), FieldType::Integer},
        {QStringLiteral("smallint"), FieldType::SmallInt},
        {QStringLiteral("float"), FieldType::Float},
        {QStringLiteral("bcd"), FieldType::BCD},
        {QStringLiteral("boolean"), FieldType::Boolean},
        {QStringLiteral("string"), FieldType::String},
        {QStringLiteral("fixedchar"), FieldType::FixedChar},
        {QStringLiteral("memo"), FieldType::Memo},
        {QStringLiteral("blob"), FieldType::Blob},
        {QStringLiteral("date"), FieldType::Date},
        {QStringLiteral("time"), FieldType::Time},
        {QStringLiteral("datetime"), FieldType::DateTime},
        {QStringLiteral("nested"), FieldType::DataSet},
        {QStringLiteral("aggregate"), FieldType::Aggregate},
    };
    // Upper and lower case are not distinguished, and a name outside the table gives Unknown,
    // which parseJsonFields turns into an error.
    return types.value(name.toLower(), FieldType::Unknown);
}

DataPacket parseXmlPacket(const QString& xml)
{
    if (std::optional<DataPacket> p = detail::parseXmlPacketQuick(xml))
        return std::move(*p);
    return detail::parseXmlPacketFull(xml);
}

// Three cases. Bytes that are not UTF-8 and declare no encoding are decoded first and go to the
// text overload. UTF-8 bytes, declared so or undeclared, are tried with the quick source. With
// another declaration, such as ISO-8859-1, QXmlStreamReader gets the raw bytes, since it must
// apply the encoding itself.
DataPacket parseXmlPacket(const QByteArray& xml)
{
    // An 8-bit text without an encoding declaration is not UTF-8: read it as
    // Windows-1252 instead of refusing it.
    const QByteArray encoding = declaredEncoding(xml);
    QString text;
    const bool utf8 = fromUtf8(xml, text);
    if (encoding.isEmpty() && !utf8)
        return parseXmlPacket(decodeCp1252(xml));
    if (utf8 && (encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0))
        if (std::optional<DataPacket> p = detail::parseXmlPacketQuick(text))
            return std::move(*p);
    return detail::parseXmlPacketFull(xml);
}

namespace detail {

std::optional<DataPacket> parseXmlPacketQuick(QStringView xml)
{
    return readQuick(xml);
}

DataPacket parseXmlPacketFull(const QString& xml)
{
    QXmlStreamReader reader(xml);
    return parseXmlText(reader, xml.size());
}

DataPacket parseXmlPacketFull(const QByteArray& xml)
{
    const QByteArray encoding = declaredEncoding(xml);
    // Repeats the rule for undeclared encodings because this function can also be called directly,
    // without parseXmlPacket having looked at the bytes.
    if (encoding.isEmpty() && !isUtf8(xml)) {
        const QString text = decodeCp1252(xml);
        QXmlStreamReader reader(text);
        return parseXmlText(reader, text.size());
    }
    QXmlStreamReader reader(xml);
    return parseXmlText(reader, xml.size());
}

} // namespace detail

QString toXmlPacket(const DataPacket& packet)
{
    QString out;
    QXmlStreamWriter w(&out);
    XmlWriter(w).run(packet);
    return out;
}

QByteArray toXmlPacketUtf8(const DataPacket& packet)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    XmlWriter(w).run(packet);
    return out;
}

DataPacket loadXmlPacketFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("Não foi possível abrir o arquivo '%1': %2").arg(fileName, f.errorString()));
    // The raw bytes are passed on, so the encoding is worked out from the content and not assumed
    // here.
    return parseXmlPacket(f.readAll());
}

void saveXmlPacketFile(const DataPacket& packet, const QString& fileName)
{
    // Converted before the file is opened, so a value that cannot be written raises its error
    // without touching the disk. QSaveFile puts the new file in place at commit, and until then an
    // existing file keeps its content.
    const QByteArray data = toXmlPacketUtf8(packet);
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EDatabaseError(
            QStringLiteral("Não foi possível gravar o arquivo '%1': %2").arg(fileName, f.errorString()));
}

// Looks at the first 512 bytes and no further, so it is a hint and not a check: an XML declaration
// is enough, whatever the root element is. Blanks are trimmed again after the byte order mark
// because they may stand on both sides of it.
bool looksLikeXmlPacket(const QByteArray& data)
{
    QByteArray head = data.left(512).trimmed();
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3).trimmed();
    if (head.startsWith("<?xml"))
        return true;
    return head.startsWith("<DATAPACKET");
}

DataPacket parseJsonPacket(const QByteArray& json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        jsonFail(QStringLiteral("%1 (posição %2)").arg(err.errorString()).arg(err.offset));
    if (!doc.isObject())
        jsonFail(QStringLiteral("o pacote não é um objeto"));
    const QJsonObject root = doc.object();
    const QJsonValue meta = root.value(QStringLiteral("metadata"));
    // The field list is required, while rows may be missing or null and then give a packet without
    // rows. The fields are parsed first because each row is read against them.
    if (!meta.isObject() || !meta.toObject().value(QStringLiteral("fields")).isArray())
        jsonFail(QStringLiteral("metadata.fields não encontrado"));
    DataPacket p;
    p.fields = parseJsonFields(meta.toObject().value(QStringLiteral("fields")).toArray(), 0);
    const QJsonValue rows = root.value(QStringLiteral("rows"));
    if (!rows.isUndefined() && !rows.isNull() && !rows.isArray())
        jsonFail(QStringLiteral("rows não é uma lista"));
    p.rows = parseJsonRows(rows.toArray(), p.fields, 0);
    const QJsonObject props = root.value(QStringLiteral("properties")).toObject();
    // Properties are texts in the packet, so other JSON values are converted: 5 becomes the text 5
    // and true the text true.
    for (auto it = props.begin(); it != props.end(); ++it)
        p.properties.append(
            {it.key(), it.value().isString() ? it.value().toString() : it.value().toVariant().toString()});
    return p;
}

QByteArray toJsonPacket(const DataPacket& packet)
{
    QJsonObject root;
    QJsonObject meta;
    meta.insert(QStringLiteral("fields"), jsonFields(packet.fields));
    root.insert(QStringLiteral("metadata"), meta);
    root.insert(QStringLiteral("rows"), jsonRows(packet.rows, packet.fields));
    if (!packet.properties.isEmpty()) {
        QJsonObject props;
        for (const auto& p : packet.properties)
            props.insert(p.first, p.second);
        root.insert(QStringLiteral("properties"), props);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray toJsonDelta(const DataPacket& packet)
{
    // No changes give an empty byte array, not an empty JSON document, so callers can test isEmpty
    // without parsing.
    if (!packet.hasChanges())
        return QByteArray();
    QJsonObject root;
    QJsonObject meta;
    meta.insert(QStringLiteral("fields"), jsonFields(packet.fields));
    root.insert(QStringLiteral("metadata"), meta);
    int nextId = 1;
    root.insert(QStringLiteral("rows"), jsonDeltaRows(packet.rows, packet.fields, nextId));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

JsonPacketPair xmlToJsonPacket(const QString& xml)
{
    const DataPacket p = parseXmlPacket(xml);
    // Both parts come from one parsed packet and so describe the same state; the second is empty
    // when the XML has no changes.
    return JsonPacketPair{toJsonPacket(p), toJsonDelta(p)};
}

QString jsonToXmlPacket(const QByteArray& packetJson)
{
    return toXmlPacket(parseJsonPacket(packetJson));
}

QString xmlPacketFromJson(const QByteArray& packetJson)
{
    return jsonToXmlPacket(packetJson);
}

QByteArray jsonPacketFromXml(const QString& xml)
{
    return toJsonPacket(parseXmlPacket(xml));
}

} // namespace qv::data
