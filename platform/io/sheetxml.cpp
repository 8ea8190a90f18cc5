// The cell data of an XLSX sheet part, read straight from its UTF-8 bytes: the
// sheets are by far the largest parts, and a general XML reader spends most of
// its time on what a sheet never holds. The scanner still checks that the
// document is well formed (matching tags, attributes, entities) and refuses
// document type declarations.
#include "platform/io/spreadsheet_p.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qv::io {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxCells = qint64(16) * 1024 * 1024; // cells a sheet may list (about 1 GB held)
constexpr qsizetype kMaxCellText = 32767; // characters a cell holds in the format

struct Attribute {
    std::string_view name, value;
};

bool appendCodePoint(std::string& out, unsigned long cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return true;
}

// Appends text with its entity references resolved; false for a bad reference.
bool appendText(std::string& out, std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            return true;
        }
        out.append(text.substr(i, amp - i));
        const size_t semi = text.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12)
            return false;
        const std::string_view ref = text.substr(amp + 1, semi - amp - 1);
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            unsigned long cp = 0;
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const char* b = ref.data() + (hex ? 2 : 1);
            const char* e = ref.data() + ref.size();
            const auto [ptr, ec] = std::from_chars(b, e, cp, hex ? 16 : 10);
            if (ec != std::errc() || ptr != e || b == e || !appendCodePoint(out, cp))
                return false;
        } else {
            return false;
        }
        i = semi + 1;
    }
    return true;
}

std::string_view localName(std::string_view qname)
{
    const size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool parseReference(std::string_view ref, int& row, int& column)
{
    size_t i = 0;
    int col = 0, r = 0;
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A' + 1;
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 1;
        else
            break;
        col = col * 26 + v;
        if (col > kMaxColumns)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        if (ch < '0' || ch > '9')
            return false;
        r = r * 10 + (ch - '0');
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Bytes that end a tag's or an attribute's name: spaces and markup.
struct NameStops {
    bool stop[256] = {};
    constexpr NameStops()
    {
        for (const char c : {' ', '\t', '\r', '\n', '>', '/', '=', '<', '"', '\''})
            stop[static_cast<unsigned char>(c)] = true;
    }
};
constexpr NameStops kNameStops;

inline bool isNameChar(char c)
{
    return !kNameStops.stop[static_cast<unsigned char>(c)];
}

// The first `c` in [p, end), or null: a plain loop, as the spans searched
// inside a tag or a value are a few bytes long.
inline const char* findByte(const char* p, const char* end, char c)
{
    for (; p < end; ++p) {
        if (*p == c)
            return p;
    }
    return nullptr;
}

// A value of up to 15 digits, with an optional minus sign and an optional
// point between digits ("-12", "31251.25"), read without the general
// conversion: the digits make an integer below 2^53, exact as a double, and
// so is the power of ten below it, so their quotient is the correctly rounded
// value, the same the general conversion gives.
inline bool plainDecimal(std::string_view v, double& out)
{
    static constexpr double kPowersOfTen[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !v.empty() && v[0] == '-';
    size_t i = negative ? 1 : 0;
    if (v.size() == i || v.size() - i > 16)
        return false;
    qint64 n = 0;
    int digits = 0, fraction = -1; // fraction: digits after the point, -1 without one
    for (; i < v.size(); ++i) {
        const unsigned d = unsigned(v[i] - '0');
        if (d <= 9) {
            n = n * 10 + qint64(d);
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if (v[i] == '.' && fraction < 0 && digits > 0 && i + 1 < v.size()) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits > 15)
        return false;
    const double magnitude = fraction > 0 ? double(n) / kPowersOfTen[fraction] : double(n);
    out = negative ? -magnitude : magnitude;
    return true;
}

// The same read from p up to the byte `stop` that ends the value, in one
// pass: the position of `stop`, or null for a value of any other form (or
// one not there whole).
inline const char* plainDecimalBefore(const char* p, const char* end, char stop, double& out)
{
    static constexpr double kPowersOfTen[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* const first = p;
    const char* point = nullptr;
    quint64 n = 0;
    for (; p < end && p - first <= 16; ++p) {
        const unsigned d = unsigned(*p - '0');
        if (d <= 9)
            n = n * 10 + d;
        else if (*p == '.' && !point && p != first)
            point = p;
        else
            break;
    }
    if (p >= end || *p != stop)
        return nullptr;
    const int digits = int(p - first) - (point ? 1 : 0);
    const int fraction = point ? int(p - point - 1) : 0;
    if (digits == 0 || digits > 15 || (point && fraction == 0))
        return nullptr;
    const double magnitude = fraction > 0 ? double(n) / kPowersOfTen[fraction] : double(n);
    out = negative ? -magnitude : magnitude;
    return p;
}

// Thrown inside the scanner when an item runs past the bytes inflated so far
// while more are coming: the item is read again from its start once they are.
struct NeedMore { };

class SheetScanner {
public:
    // The whole part in [data, data + size), or its first bytes with more
    // asked of `feed` (which may move them) when not final.
    SheetScanner(const char* data, size_t size, bool final, SheetFeed* feed, const SheetXmlContext& ctx)
        : m_ctx(ctx),
          m_sheet(ctx.name),
          m_p(data),
          m_end(data + size),
          m_final(final),
          m_feed(feed),
          m_partBytes(feed ? qint64(feed->expectedSize()) : qint64(size))
    {
        m_sheet.setSharedTexts(*ctx.sharedStrings);
        for (const QString& text : *ctx.sharedStrings) {
            if (text.size() > kMaxCellText) {
                m_longShared = true;
                break;
            }
        }
        while (!m_final && m_end - m_p < 3)
            refill();
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
    }

    Sheet run()
    {
        for (;;) {
            const char* item = m_p;
            try {
                if (m_p >= m_end) {
                    if (m_final)
                        break;
                    refill();
                    continue;
                }
                step();
            } catch (const NeedMore&) {
                m_p = item;
                refill();
            }
        }
        if (!m_stack.empty() || !m_rootSeen)
            damaged("documento incompleto");
        return std::move(m_sheet);
    }

private:
    // More bytes after the item at m_p, which the feed keeps (and may move).
    void refill()
    {
        if (m_final || !m_feed) {
            m_final = true;
            return;
        }
        const SheetFeed::Window w = m_feed->more(m_p);
        m_p = w.kept;
        m_end = w.end;
        m_final = w.final;
    }

    // True at the end of the whole part; throws NeedMore at the end of the bytes
    // there so far.
    bool atEnd() const
    {
        if (m_p < m_end)
            return false;
        if (!m_final)
            throw NeedMore{};
        return true;
    }
    void needBytes(size_t n) const
    {
        if (size_t(m_end - m_p) < n && !m_final)
            throw NeedMore{};
    }

    // One item: a text run, a comment, a processing instruction, a CDATA section
    // or a tag. Nothing is changed before the whole item is there.
    void step()
    {
        if (*m_p != '<') {
            const char* start = m_p;
            const void* lt = std::memchr(m_p, '<', size_t(m_end - m_p));
            if (!lt && !m_final)
                throw NeedMore{};
            m_p = lt ? static_cast<const char*>(lt) : m_end;
            const std::string_view text(start, size_t(m_p - start));
            if (m_capture) {
                if (!appendText(*m_capture, text))
                    damaged("referência de entidade inválida");
            } else if (m_stack.empty() && !trim(text).empty()) {
                damaged("texto fora do documento");
            }
            return;
        }
        needBytes(2);
        if (m_end - m_p < 2)
            damaged("documento incompleto");
        const char c = m_p[1];
        if (c == '?') {
            skipPast("?>");
        } else if (c == '!') {
            needBytes(9);
            if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<![CDATA[")) {
                const char* start = m_p + 9;
                skipPast("]]>");
                if (m_capture)
                    m_capture->append(start, size_t(m_p - 3 - start));
            } else {
                damaged("declaração de tipo de documento não permitida");
            }
        } else if (c == '/') {
            m_p += 2;
            const char* start = m_p;
            while (m_p < m_end && isNameChar(*m_p))
                ++m_p;
            const std::string_view name(start, size_t(m_p - start));
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (atEnd() || *m_p != '>')
                damaged("marca de fim malformada");
            ++m_p;
            if (m_stack.empty() || m_stack.back() != name)
                damaged("marcas não correspondem");
            m_stack.pop_back();
            endElement(localName(name));
        } else {
            if (m_inRow && !m_inCell && c == 'c' && commonCells())
                return;
            ++m_p;
            const char* start = m_p;
            while (m_p < m_end && isNameChar(*m_p))
                ++m_p;
            const std::string_view name(start, size_t(m_p - start));
            if (name.empty()) {
                atEnd();
                damaged("marca malformada");
            }
            const bool selfClosing = readAttributes();
            if (m_stack.empty() && m_rootSeen)
                damaged("mais de um elemento raiz");
            // The common cell, a plain value: <c ...><v>number</v></c>, read at once.
            if (!selfClosing && m_inRow && !m_inCell && name == "c" && plainValueCell())
                return;
            m_rootSeen = true;
            m_stack.emplace_back(name);
            startElement(localName(name), m_attributes);
            if (selfClosing) {
                m_stack.pop_back();
                endElement(localName(name));
            }
        }
    }

    // The attributes of a start tag into m_attributes, up to its end; true for
    // an empty-element tag.
    bool readAttributes()
    {
        m_attributes.clear();
        for (;;) {
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (atEnd())
                damaged("documento incompleto");
            if (*m_p == '>') {
                ++m_p;
                return false;
            }
            if (*m_p == '/') {
                needBytes(2);
                if (m_p + 1 >= m_end || m_p[1] != '>')
                    damaged("marca malformada");
                m_p += 2;
                return true;
            }
            const char* an = m_p;
            while (m_p < m_end && isNameChar(*m_p))
                ++m_p;
            const std::string_view attrName(an, size_t(m_p - an));
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (attrName.empty() || atEnd() || *m_p != '=')
                damaged("atributo malformado");
            ++m_p;
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (atEnd() || (*m_p != '"' && *m_p != '\''))
                damaged("atributo malformado");
            const char quote = *m_p++;
            const char* vs = m_p;
            const char* q = findByte(m_p, m_end, quote);
            if (!q && !m_final)
                throw NeedMore{};
            if (!q)
                damaged("documento incompleto");
            m_p = q;
            m_attributes.push_back({attrName, std::string_view(vs, size_t(m_p - vs))});
            ++m_p;
        }
    }

    // The cells almost every sheet is made of, read one after another in one
    // pass each from its start tag: `<c r="B7" t="s" s="3"><v>12</v></c>` with
    // any of those three attributes (t "s" or "n") and a plain value (a shared
    // text's index in digits, a number in digits with a sign and a point). At
    // the first cell of any other form, including whatever the general way
    // refuses and a cell not inflated whole yet, the loop stops with nothing
    // of that cell read, and it goes the general way. True when a cell was read.
    bool commonCells()
    {
        const char* p = m_p;
        const char* const end = m_end;
        int row = m_row, column = m_column;
        const qsizetype sharedCount = m_ctx.sharedStrings->size();
        const bool* const dateStyles = m_ctx.dateStyles->constData();
        const qsizetype dateStyleCount = m_ctx.dateStyles->size();
        const bool any = [&] {
            bool read = false;
            while (end - p >= 3 && p[0] == '<' && p[1] == 'c' && isSpace(p[2])) {
                const char* q = p + 2;
                Kind kind = Kind::Number;
                int style = -1, cellRow = row, cellColumn = column;
                bool referenced = false;
                for (;;) {
                    while (q < end && isSpace(*q))
                        ++q;
                    if (q >= end)
                        return read;
                    if (*q == '>') {
                        ++q;
                        break;
                    }
                    if (end - q < 4 || q[1] != '=' || q[2] != '"')
                        return read; // not a one-letter attribute
                    const char an = q[0];
                    q += 3;
                    if (an == 'r') {
                        // The reference read as it is scanned: letters, then digits.
                        int c = 0, r = 0;
                        const char* const first = q;
                        for (; q < end; ++q) {
                            const unsigned v = unsigned((*q | 0x20) - 'a');
                            if (v > 25)
                                break;
                            c = c * 26 + int(v) + 1;
                            if (c > kMaxColumns)
                                return read;
                        }
                        const char* const digits = q;
                        if (digits == first)
                            return read;
                        for (; q < end; ++q) {
                            const unsigned d = unsigned(*q - '0');
                            if (d > 9)
                                break;
                            r = r * 10 + int(d);
                            if (r > kMaxRows)
                                return read;
                        }
                        if (q == digits || q >= end || *q != '"' || r < 1)
                            return read;
                        cellRow = r - 1;
                        cellColumn = c - 1;
                        referenced = true;
                    } else if (an == 't') {
                        if (end - q < 2 || q[1] != '"' || (q[0] != 's' && q[0] != 'n'))
                            return read;
                        kind = q[0] == 's' ? Kind::Shared : Kind::Number;
                        ++q;
                    } else if (an == 's') {
                        const char* const first = q;
                        style = 0;
                        for (; q < end && unsigned(*q - '0') <= 9 && q - first <= 9; ++q)
                            style = style * 10 + (*q - '0');
                        if (q == first || q - first > 9 || q >= end || *q != '"')
                            return read;
                    } else {
                        return read;
                    }
                    ++q; // the closing quote
                    if (q < end && !isSpace(*q) && *q != '>')
                        return read;
                }
                if (end - q < 3 || q[0] != '<' || q[1] != 'v' || q[2] != '>')
                    return read;
                q += 3;
                if (!referenced) {
                    if (cellColumn + 1 >= kMaxColumns)
                        return read;
                    ++cellColumn;
                }
                if (cellRow < 0)
                    cellRow = 0;
                // The value up to its "<", read as it is scanned.
                if (kind == Kind::Shared) {
                    const char* const first = q;
                    int shared = 0;
                    for (; q < end && unsigned(*q - '0') <= 9 && q - first <= 9; ++q)
                        shared = shared * 10 + (*q - '0');
                    if (q == first || q - first > 9 || end - q < 8 || std::memcmp(q, "</v></c>", 8) != 0)
                        return read;
                    if (shared >= sharedCount
                        || (m_longShared && m_ctx.sharedStrings->at(shared).size() > kMaxCellText))
                        return read;
                    m_sheet.appendSharedText(cellRow, cellColumn, shared);
                } else {
                    double number = 0;
                    q = plainDecimalBefore(q, end, '<', number);
                    if (!q || end - q < 8 || std::memcmp(q, "</v></c>", 8) != 0)
                        return read;
                    const bool date = style >= 0 && style < dateStyleCount && dateStyles[style];
                    if (date)
                        m_sheet.appendValue(
                            cellRow, cellColumn, Cell::Type::Date, m_ctx.date1904 ? number + 1462 : number);
                    else
                        m_sheet.appendValue(cellRow, cellColumn, Cell::Type::Number, number);
                }
                const char* const ve = q;
                if (m_sheet.storedCells() > kMaxCells)
                    damaged("células demais");
                row = cellRow;
                column = cellColumn;
                m_kind = kind;
                m_style = style;
                p = ve + 8;
                read = true;
            }
            return read;
        }();
        if (any) {
            m_p = p;
            m_row = row;
            m_column = column;
            m_hasValue = true;
            m_hasInline = false;
        }
        return any;
    }

    // After the start tag of a cell: when "<v>", a value without markup or
    // references and "</v></c>" follow, the cell is set from them and true is
    // returned; otherwise nothing is read and the cell goes the general way.
    bool plainValueCell()
    {
        needBytes(3);
        if (size_t(m_end - m_p) < 3 || m_p[0] != '<' || m_p[1] != 'v' || m_p[2] != '>')
            return false;
        const char* vs = m_p + 3;
        const char* ve = findByte(vs, m_end, '<');
        if (!ve) {
            if (!m_final)
                throw NeedMore{};
            return false;
        }
        if (size_t(m_end - ve) < 8) {
            if (!m_final)
                throw NeedMore{};
            return false;
        }
        if (std::memcmp(ve, "</v></c>", 8) != 0)
            return false;
        const std::string_view value(vs, size_t(ve - vs));
        if (value.find('&') != std::string_view::npos)
            return false;
        m_rootSeen = true;
        beginCell(m_attributes);
        m_hasValue = true;
        m_p = ve + 8;
        endCell(value);
        return true;
    }

    [[noreturn]] void damaged(const char* why) const
    {
        failSpreadsheet(
            m_ctx.label, QStringLiteral("a aba \"%1\" está danificada (%2)").arg(m_ctx.name, QString::fromUtf8(why)));
    }

    bool startsWith(const char* s) const
    {
        const size_t n = std::strlen(s);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }

    void skipPast(std::string_view marker)
    {
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const size_t at = rest.find(marker, 2);
        if (at == std::string_view::npos && !m_final)
            throw NeedMore{};
        if (at == std::string_view::npos)
            damaged("documento incompleto");
        m_p += at + marker.size();
    }

    void beginCell(const std::vector<Attribute>& attributes)
    {
        if (m_row < 0)
            m_row = 0;
        m_inCell = true;
        m_kind = Kind::Number;
        m_style = -1;
        m_hasValue = m_hasInline = false;
        m_value.clear();
        m_inline.clear();
        bool referenced = false;
        for (const Attribute& a : attributes) {
            const std::string_view an = localName(a.name);
            if (an.size() != 1)
                continue;
            if (an[0] == 'r' && !a.value.empty()) {
                int r, c;
                if (!parseReference(a.value, r, c))
                    damaged("referência de célula inválida");
                m_row = r;
                m_column = c;
                referenced = true;
            } else if (an[0] == 't') {
                const std::string_view t = a.value;
                if (t == "s")
                    m_kind = Kind::Shared;
                else if (t == "inlineStr")
                    m_kind = Kind::Inline;
                else if (t == "str")
                    m_kind = Kind::String;
                else if (t == "b")
                    m_kind = Kind::Boolean;
                else if (t == "e")
                    m_kind = Kind::Error;
                else if (t == "d")
                    m_kind = Kind::Date;
            } else if (an[0] == 's' && !a.value.empty()) {
                int s = -1;
                std::from_chars(a.value.data(), a.value.data() + a.value.size(), s);
                m_style = s;
            }
        }
        if (!referenced && ++m_column >= kMaxColumns)
            damaged("colunas demais");
    }

    // `value` is the text of the cell's <v>.
    void endCell(std::string_view value)
    {
        m_capture = nullptr;
        m_inCell = false;
        storeCell(value);
        if (m_sheet.storedCells() > kMaxCells)
            damaged("células demais");
    }

    void startElement(std::string_view name, const std::vector<Attribute>& attributes)
    {
        if (name == "c") {
            beginCell(attributes);
        } else if (name == "row") {
            bool numbered = false;
            for (const Attribute& a : attributes) {
                if (localName(a.name) == "r" && !a.value.empty()) {
                    int v = 0;
                    const auto [ptr, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), v);
                    if (ec != std::errc() || ptr != a.value.data() + a.value.size() || v < 1 || v > kMaxRows)
                        damaged("linha inválida");
                    m_row = v - 1;
                    numbered = true;
                }
            }
            if (!numbered)
                ++m_row;
            if (m_row >= kMaxRows)
                damaged("linhas demais");
            m_column = -1;
            m_inRow = true;
        } else if (name == "dimension") {
            reserveFromDimension(attributes);
        } else if (!m_inCell) {
            return;
        } else if (name == "v") {
            m_capture = &m_value;
        } else if (name == "is") {
            m_inIs = true;
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inIs && m_phonetic == 0) {
            m_capture = &m_inline;
        }
    }

    // Room for the rows the sheet declares ("A1:AF50000"), no more than the
    // part's own size could hold: the declaration is only a hint.
    void reserveFromDimension(const std::vector<Attribute>& attributes)
    {
        for (const Attribute& a : attributes) {
            if (localName(a.name) != "ref")
                continue;
            const std::string_view ref = a.value;
            const size_t colon = ref.find(':');
            int r = 0, c = 0;
            if (colon == std::string_view::npos || !parseReference(ref.substr(colon + 1), r, c))
                return;
            const qint64 plausible = m_partBytes / 16; // "<row r="1"></row>" at the least
            m_sheet.reserveRows(int(std::min<qint64>(qint64(r) + 1, plausible)));
        }
    }

    void endElement(std::string_view name)
    {
        if (name == "row") {
            m_inRow = false;
            return;
        }
        if (!m_inCell)
            return;
        if (name == "v") {
            m_capture = nullptr;
            m_hasValue = true;
        } else if (name == "t") {
            m_capture = nullptr;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "is") {
            m_inIs = false;
            m_hasInline = true;
        } else if (name == "c") {
            endCell(m_value);
        }
    }

    QString text(std::string_view s) const { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

    // "B2" for the cell at row 1, column 1.
    static QString cellName(int row, int column)
    {
        QString letters;
        for (int c = column + 1; c > 0; c = (c - 1) / 26)
            letters.prepend(QChar(u'A' + (c - 1) % 26));
        return letters + QString::number(row + 1);
    }

    // A text cell of no more characters than the format allows.
    const QString& checkedText(const QString& s) const
    {
        if (s.size() > kMaxCellText)
            failSpreadsheet(m_ctx.label,
                QStringLiteral(
                    "a célula %1 da aba \"%2\" tem %3 caracteres, mais que os 32.767 que uma célula comporta")
                    .arg(cellName(m_row, m_column), m_ctx.name)
                    .arg(s.size()));
        return s;
    }
    Cell textCell(std::string_view s) const { return Cell::makeText(checkedText(decodeXString(text(s)))); }

    void storeCell(std::string_view value)
    {
        const int row = m_row, column = m_column;
        const std::string_view v = trim(value);
        switch (m_kind) {
        case Kind::Shared: {
            if (!m_hasValue)
                return m_sheet.setCell(row, column, {});
            int i = -1;
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
            if (ec != std::errc() || ptr != v.data() + v.size() || i < 0 || i >= m_ctx.sharedStrings->size())
                damaged("índice de texto compartilhado inválido");
            if (size_t(m_ctx.sharedStrings->at(i).size()) > size_t(kMaxCellText))
                checkedText(m_ctx.sharedStrings->at(i));
            return m_sheet.setSharedText(row, column, i);
        }
        case Kind::Inline:
            if (m_hasInline)
                return m_sheet.setCell(row, column, textCell(m_inline));
            return m_sheet.setCell(row, column, m_hasValue ? textCell(value) : Cell());
        case Kind::String:
            return m_sheet.setCell(row, column, m_hasValue ? textCell(value) : Cell());
        case Kind::Boolean:
            if (!m_hasValue)
                return m_sheet.setCell(row, column, {});
            return m_sheet.setValue(row, column, Cell::Type::Boolean, (v == "1" || v == "true") ? 1 : 0);
        case Kind::Error:
            return m_sheet.setCell(row, column, m_hasValue ? Cell::makeError(text(value)) : Cell());
        case Kind::Date: {
            if (!m_hasValue)
                return m_sheet.setCell(row, column, {});
            const QString s = text(value).trimmed();
            QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
            return m_sheet.setCell(row, column,
                dt.isValid() ? Cell::makeDate(Cell::dateTimeToSerial(dt)) : Cell::makeText(checkedText(s)));
        }
        case Kind::Number: {
            if (!m_hasValue || v.empty())
                return m_sheet.setCell(row, column, {});
            double number = 0;
            if (!plainDecimal(v, number)) {
                const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
                if (ec != std::errc() || ptr != v.data() + v.size()) {
                    bool ok = false;
                    number = QByteArray(v.data(), qsizetype(v.size())).toDouble(&ok);
                    if (!ok)
                        return m_sheet.setCell(row, column, Cell::makeText(checkedText(text(value))));
                }
            }
            if (m_style >= 0 && m_style < m_ctx.dateStyles->size() && m_ctx.dateStyles->at(m_style))
                return m_sheet.setValue(row, column, Cell::Type::Date, m_ctx.date1904 ? number + 1462 : number);
            return m_sheet.setValue(row, column, Cell::Type::Number, number);
        }
        }
    }

    enum class Kind { Number, Shared, Inline, String, Boolean, Error, Date };

    const SheetXmlContext& m_ctx;
    Sheet m_sheet;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    bool m_final = true;
    SheetFeed* m_feed = nullptr;
    qint64 m_partBytes = 0; // the part's size, or what the archive declares of it
    // The open elements' names, held here: the bytes they were read from may
    // have moved on.
    std::vector<std::string> m_stack;
    std::vector<Attribute> m_attributes;
    bool m_rootSeen = false;
    bool m_longShared = false; // a shared text longer than a cell holds (refused where a cell uses it)
    int m_row = -1, m_column = -1;
    bool m_inRow = false, m_inCell = false, m_inIs = false, m_hasValue = false, m_hasInline = false;
    int m_phonetic = 0;
    Kind m_kind = Kind::Number;
    int m_style = -1;
    std::string m_value, m_inline;
    std::string* m_capture = nullptr;
};

} // namespace

namespace {

bool isUtf16(const char* p, size_t n)
{
    return n >= 2 && ((uchar(p[0]) == 0xFF && uchar(p[1]) == 0xFE) || (uchar(p[0]) == 0xFE && uchar(p[1]) == 0xFF));
}

// Parts written in UTF-16 are rare; they are read through a UTF-8 copy.
QByteArray utf16ToUtf8(const char* p, size_t n)
{
    const bool le = uchar(p[0]) == 0xFF;
    QString s(qsizetype((n - 2) / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const uchar a = uchar(p[2 + 2 * i]), b = uchar(p[3 + 2 * i]);
        s[i] = QChar(le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
    }
    QByteArray utf8 = s.toUtf8();
    utf8.replace("encoding=\"UTF-16\"", "encoding=\"UTF-8\"");
    return utf8;
}

} // namespace

Sheet parseSheetXml(const QByteArray& xml, const SheetXmlContext& ctx)
{
    if (isUtf16(xml.constData(), size_t(xml.size()))) {
        const QByteArray utf8 = utf16ToUtf8(xml.constData(), size_t(xml.size()));
        return SheetScanner(utf8.constData(), size_t(utf8.size()), true, nullptr, ctx).run();
    }
    return SheetScanner(xml.constData(), size_t(xml.size()), true, nullptr, ctx).run();
}

Sheet parseSheetXml(SheetFeed& feed, const SheetXmlContext& ctx)
{
    SheetFeed::Window w = feed.more(nullptr);
    while (!w.final && w.end - w.kept < 2)
        w = feed.more(w.kept);
    if (isUtf16(w.kept, size_t(w.end - w.kept))) {
        // Kept from its start until it is whole.
        while (!w.final)
            w = feed.more(w.kept);
        const QByteArray utf8 = utf16ToUtf8(w.kept, size_t(w.end - w.kept));
        return SheetScanner(utf8.constData(), size_t(utf8.size()), true, nullptr, ctx).run();
    }
    return SheetScanner(w.kept, size_t(w.end - w.kept), w.final, &feed, ctx).run();
}

} // namespace qv::io
