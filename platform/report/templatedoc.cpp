/*
 * Turns template XML into a tree of nodes and back, and offers the lookups and value conversions
 * needed to edit that tree. Reading pulls tokens from QXmlStreamReader and keeps a stack of open
 * elements, so a new node lands under the innermost one, or in the prolog before the root. Writing
 * walks the same tree recursively and lays out the indentation anew. Ids tie editing together:
 * reading hands them out, elements inserted later start at 0 until numbered, and searches go by
 * id. Failures while reading leave as ReportError, so no partial document is returned.
 */
#include "platform/report/templatedoc.h"

#include "platform/report/error.h"

#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace qv::report {

// The prefix is matched in any case and taken off once. A name without it is only lowered, so
// "Datasets" gives "datasets".
QString TemplateNode::kindName() const
{
    QString n = name;
    if (n.startsWith(QLatin1String("Tfrx"), Qt::CaseInsensitive))
        n = n.mid(4);
    return n.toLower();
}

bool TemplateNode::hasAttribute(QAnyStringView n) const
{
    for (const auto& a : attributes)
        if (QAnyStringView::compare(a.first, n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first match wins. Names that differ only in case ("Top" and "top") are distinct in XML, so
// both can be in the list, and the earlier one hides the later.
QString TemplateNode::attribute(QAnyStringView n, const QString& def) const
{
    for (const auto& a : attributes)
        if (QAnyStringView::compare(a.first, n, Qt::CaseInsensitive) == 0)
            return a.second;
    return def;
}

// Changes the first match, the same one attribute() reads, so a value set here is the value read
// back.
void TemplateNode::setAttribute(const QString& n, const QString& value)
{
    for (auto& a : attributes)
        if (a.first.compare(n, Qt::CaseInsensitive) == 0) {
            a.second = value;
            return;
        }
    attributes.append({n, value});
}

// A missing attribute gives an empty string, which fails to parse and so ends in def as well.
// "1,5" becomes "1.5" and reads as 1.5, while "1.234,5" becomes "1.234.5" and gives def.
double TemplateNode::number(QAnyStringView n, double def) const
{
    QString v = attribute(n);
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : def;
}

// Takes out the first match only and returns at once, since the removal shifts the indexes the
// loop runs on. False means nothing matched.
bool TemplateNode::removeAttribute(QAnyStringView n)
{
    for (qsizetype i = 0; i < attributes.size(); ++i)
        if (QAnyStringView::compare(attributes[i].first, n, Qt::CaseInsensitive) == 0) {
            attributes.removeAt(i);
            return true;
        }
    return false;
}

// The pointers lead into `children`, so adding or removing a child there can leave them dangling.
// Collect them again after such a change.
std::vector<const TemplateNode*> TemplateNode::elements() const
{
    std::vector<const TemplateNode*> out;
    for (const TemplateNode& c : children)
        if (c.isElement())
            out.push_back(&c);
    return out;
}

std::vector<TemplateNode*> TemplateNode::elements()
{
    std::vector<TemplateNode*> out;
    for (TemplateNode& c : children)
        if (c.isElement())
            out.push_back(&c);
    return out;
}

namespace {

[[noreturn]] void invalidTemplate(const QString& why)
{
    throw ReportError(QStringLiteral("Modelo de relatório inválido: %1").arg(why));
}

// Whitespace between elements is layout, not content: it is written anew.
void dropLayoutText(TemplateNode& n)
{
    // An element without element children keeps its text even when blank, because there the blanks
    // may be its value: <a>  </a> stays as it is.
    bool hasElements = false;
    for (const TemplateNode& c : n.children)
        hasElements = hasElements || c.isElement();
    if (!hasElements)
        return;
    // Only Text nodes go. Blank CDATA was marked on purpose and stays, as does text with anything
    // visible in it.
    std::erase_if(n.children,
        [](const TemplateNode& c) { return c.kind == TemplateNode::Kind::Text && c.text.trimmed().isEmpty(); });
}

} // namespace

TemplateDocument readTemplateDocument(const QByteArray& data)
{
    // Checked before parsing starts, so an oversized file costs no tree. Exactly kMaxTemplateBytes
    // still passes.
    if (data.size() > kMaxTemplateBytes)
        invalidTemplate(QStringLiteral("o arquivo passa de %1 MB").arg(kMaxTemplateBytes / (1024 * 1024)));
    QXmlStreamReader xml(data);
    TemplateDocument doc;
    // Pointers into the `children` vectors stay valid here because a vector only grows while its
    // own element is innermost, when none of its children is open any more. Appending to an outer
    // element while an inner one is open would break this.
    std::vector<TemplateNode*> open; // the elements being read, innermost last
    bool rootRead = false;
    int nodes = 0;
    // Starts at 1 because 0 means "no id yet" to numberTemplateNodes().
    quint32 nextId = 1;
    // Counts the node against the limit and moves it to its place in the tree. The returned
    // pointer holds until the next node is added to the same parent.
    const auto add = [&](TemplateNode&& n) -> TemplateNode* {
        if (++nodes > kMaxTemplateNodes)
            invalidTemplate(QStringLiteral("mais de %1 elementos").arg(kMaxTemplateNodes));
        if (open.empty()) {
            doc.prolog.push_back(std::move(n));
            return &doc.prolog.back();
        }
        open.back()->children.push_back(std::move(n));
        return &open.back()->children.back();
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.empty() && rootRead)
                invalidTemplate(QStringLiteral("mais de um elemento principal"));
            // The stack size is the depth already reached: with a limit of 128, the 128th nested
            // element is accepted and the 129th fails.
            if (int(open.size()) >= kMaxTemplateDepth)
                invalidTemplate(QStringLiteral("elementos aninhados a mais de %1 níveis").arg(kMaxTemplateDepth));
            TemplateNode n;
            n.name = xml.qualifiedName().toString();
            n.id = nextId++;
            const QXmlStreamAttributes attrs = xml.attributes();
            n.attributes.reserve(attrs.size());
            for (const QXmlStreamAttribute& a : attrs)
                n.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            // The reader reports namespace declarations apart from the ordinary attributes. They
            // are put back as attributes, the default one as "xmlns" and others as "xmlns:prefix",
            // or they would be lost on writing.
            for (const QXmlStreamNamespaceDeclaration& ns : xml.namespaceDeclarations())
                n.attributes.append({ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                           : QStringLiteral("xmlns:") + ns.prefix().toString(),
                    ns.namespaceUri().toString()});
            // The root is stored in its own member, not through add(), which would put it into the
            // prolog while the stack is empty. It therefore does its own counting.
            if (open.empty()) {
                if (++nodes > kMaxTemplateNodes)
                    invalidTemplate(QStringLiteral("mais de %1 elementos").arg(kMaxTemplateNodes));
                doc.root = std::move(n);
                open.push_back(&doc.root);
                rootRead = true;
            } else {
                open.push_back(add(std::move(n)));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                // Only at the end tag are all children known. Pointers to them have left the stack
                // by now, so erasing some here is harmless to it.
                dropLayoutText(*open.back());
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters: {
            if (open.empty())
                break; // whitespace around the root
            TemplateNode n;
            n.kind = xml.isCDATA() ? TemplateNode::Kind::CData : TemplateNode::Kind::Text;
            n.text = xml.text().toString();
            // Adjacent text (split by entity references) is one text.
            TemplateNode* parent = open.back();
            // Merged text does not pass through add(), so it does not count as another node. CDATA
            // or a comment in between starts a new text node.
            if (n.kind == TemplateNode::Kind::Text && !parent->children.empty()
                && parent->children.back().kind == TemplateNode::Kind::Text)
                parent->children.back().text += n.text;
            else
                add(std::move(n));
            break;
        }
        case QXmlStreamReader::Comment: {
            TemplateNode n;
            n.kind = TemplateNode::Kind::Comment;
            n.text = xml.text().toString();
            // After the root has closed the stack is empty again and add() would file the comment
            // in the prolog, moving it ahead of the root. Such trailing comments are dropped, and
            // so are trailing instructions below.
            if (!open.empty() || !rootRead)
                add(std::move(n));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            TemplateNode n;
            n.kind = TemplateNode::Kind::Instruction;
            n.name = xml.processingInstructionTarget().toString();
            n.text = xml.processingInstructionData().toString();
            if (!open.empty() || !rootRead)
                add(std::move(n));
            break;
        }
        case QXmlStreamReader::DTD: {
            TemplateNode n;
            n.kind = TemplateNode::Kind::Dtd;
            n.text = xml.text().toString();
            // Needs no such test: in well-formed XML the DTD comes before the root, so it lands in
            // the prolog.
            add(std::move(n));
            break;
        }
        // The start of the document falls here, so the XML declaration is not kept as a node. An
        // error token does too, and atEnd() then ends the loop.
        default:
            break;
        }
    }
    // Parse errors only surface after the loop. Input that ends before a root is reported as
    // empty, while one cut off inside the root gets the parser's message and line.
    if (xml.hasError()) {
        if (!rootRead && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            invalidTemplate(QStringLiteral("arquivo vazio"));
        throw ReportError(
            QStringLiteral("Modelo de relatório inválido: %1 (linha %2)").arg(xml.errorString()).arg(xml.lineNumber()));
    }
    if (!rootRead)
        invalidTemplate(QStringLiteral("arquivo vazio"));
    return doc;
}

namespace {

// Escapes what a parser would misread or change. Quotes matter only inside attributes, which are
// written between double quotes.
QString escapeTemplateText(const QString& s, bool attribute)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        // XML parsers turn a raw carriage return into a line feed, so it is written as a reference
        // in text and attributes alike.
        case '\r':
            out += QLatin1String("&#13;");
            break;
        // A raw line feed or tab in an attribute value is read back as a space. As references they
        // survive, so a two-line value "a", "b" is written a&#10;b. In text both may stand as they
        // are.
        case '\n':
            out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appends the node and its subtree to `out`. Text and CDATA are written without indent or line
// break, which the caller adds where they are wanted, while other kinds end their own line.
void writeTemplateNode(const TemplateNode& n, int depth, QString& out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    switch (n.kind) {
    case TemplateNode::Kind::Text:
        out += escapeTemplateText(n.text, false);
        return;
    case TemplateNode::Kind::CData:
        // CDATA is not escaped, as a parser would hand the references back literally.
        out += QLatin1String("<![CDATA[") + n.text + QLatin1String("]]>");
        return;
    case TemplateNode::Kind::Comment:
        out += indent + QLatin1String("<!--") + n.text + QLatin1String("-->\n");
        return;
    case TemplateNode::Kind::Instruction:
        out += indent + QLatin1String("<?") + n.name + (n.text.isEmpty() ? QString() : QLatin1Char(' ') + n.text)
            + QLatin1String("?>\n");
        return;
    case TemplateNode::Kind::Dtd:
        out += n.text + QLatin1Char('\n');
        return;
    case TemplateNode::Kind::Element:
        break;
    }
    out += indent + QLatin1Char('<') + n.name;
    for (const auto& a : n.attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escapeTemplateText(a.second, true)
            + QLatin1Char('"');
    // An element without children gets the short form, also when it was read as a start and end
    // tag.
    if (n.children.empty()) {
        out += QLatin1String("/>\n");
        return;
    }
    // Despite its name this is true for anything but text, CDATA and comments included. It chooses
    // between one line and the indented layout.
    bool hasElements = false;
    for (const TemplateNode& c : n.children)
        hasElements = hasElements || c.kind != TemplateNode::Kind::Text;
    out += QLatin1Char('>');
    // Text alone stays tight between the tags, since added line breaks or indent would become part
    // of the value on the next read.
    if (!hasElements) {
        for (const TemplateNode& c : n.children)
            writeTemplateNode(c, 0, out);
    } else {
        out += QLatin1Char('\n');
        for (const TemplateNode& c : n.children) {
            if (c.kind == TemplateNode::Kind::Text || c.kind == TemplateNode::Kind::CData) {
                out += indent + QLatin1String("  ");
                writeTemplateNode(c, 0, out);
                out += QLatin1Char('\n');
            } else {
                writeTemplateNode(c, depth + 1, out);
            }
        }
        out += indent;
    }
    out += QLatin1String("</") + n.name + QLatin1String(">\n");
}

} // namespace

QByteArray writeTemplateDocument(const TemplateDocument& doc)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    for (const TemplateNode& p : doc.prolog) {
        // The declaration is written above, in UTF-8 whatever the file said.
        if (p.kind == TemplateNode::Kind::Instruction && p.name.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            continue;
        writeTemplateNode(p, 0, out);
    }
    writeTemplateNode(doc.root, 0, out);
    return out.toUtf8();
}

// Walks in document order and leaves existing ids alone; nodes that are not elements keep 0. The
// first new id is `next` itself, so it must be above the ids in use, for instance
// highestTemplateNodeId() + 1.
quint32 numberTemplateNodes(TemplateNode& node, quint32 next)
{
    if (node.isElement() && node.id == 0)
        node.id = next++;
    for (TemplateNode& c : node.children)
        next = numberTemplateNodes(c, next);
    return next;
}

quint32 highestTemplateNodeId(const TemplateNode& node)
{
    quint32 high = node.id;
    for (const TemplateNode& c : node.children)
        high = std::max(high, highestTemplateNodeId(c));
    return high;
}

TemplateNode* findTemplateNode(TemplateNode& node, quint32 id)
{
    // Comments and text carry id 0, so the kind is tested too. Searching for 0 finds the first
    // element not yet numbered, not a text node.
    if (node.id == id && node.isElement())
        return &node;
    for (TemplateNode& c : node.children)
        if (TemplateNode* f = findTemplateNode(c, id))
            return f;
    return nullptr;
}

const TemplateNode* findTemplateNode(const TemplateNode& node, quint32 id)
{
    // The cast picks the overload above instead of calling this one again. That search changes
    // nothing, and its result is const again on return.
    return findTemplateNode(const_cast<TemplateNode&>(node), id);
}

// Compares children only, so the id of `node` itself gives nullptr, just like an unknown id.
TemplateNode* findTemplateParent(TemplateNode& node, quint32 id)
{
    for (TemplateNode& c : node.children) {
        if (c.id == id && c.isElement())
            return &node;
        if (TemplateNode* f = findTemplateParent(c, id))
            return f;
    }
    return nullptr;
}

QString templateNumber(double value)
{
    // Infinity and NaN have no form that number() would accept, so they are written as 0.
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', 4);
    // "12.5000" shrinks to "12.5" and "12.0000" to "12". Once the point is gone the loop stops,
    // which keeps the zeros of "100".
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString templateBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString templateColor(const QColor& color)
{
    // The number is 0x1FFFFFFF, which parseTemplateColor() reads back as an invalid colour.
    if (!color.isValid())
        return QStringLiteral("536870911"); // none
    // Red takes the low byte: pure red is 255 and pure blue 16711680. Alpha is not kept.
    return QString::number(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QColor parseTemplateColor(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        return QColor(t);
    // Keys are in lower case because the lookup uses the lowered text. The table is built once, on
    // first use.
    static const QHash<QString, QColor> names = {{QStringLiteral("clblack"), QColor(0, 0, 0)},
        {QStringLiteral("clmaroon"), QColor(128, 0, 0)}, {QStringLiteral("clgreen"), QColor(0, 128, 0)},
        {QStringLiteral("clolive"), QColor(128, 128, 0)}, {QStringLiteral("clnavy"), QColor(0, 0, 128)},
        {QStringLiteral("clpurple"), QColor(128, 0, 128)}, {QStringLiteral("clteal"), QColor(0, 128, 128)},
        {QStringLiteral("clgray"), QColor(128, 128, 128)}, {QStringLiteral("clsilver"), QColor(192, 192, 192)},
        {QStringLiteral("clred"), QColor(255, 0, 0)}, {QStringLiteral("cllime"), QColor(0, 255, 0)},
        {QStringLiteral("clyellow"), QColor(255, 255, 0)}, {QStringLiteral("clblue"), QColor(0, 0, 255)},
        {QStringLiteral("clfuchsia"), QColor(255, 0, 255)}, {QStringLiteral("claqua"), QColor(0, 255, 255)},
        {QStringLiteral("clwhite"), QColor(255, 255, 255)}, {QStringLiteral("clltgray"), QColor(192, 192, 192)},
        {QStringLiteral("cldkgray"), QColor(128, 128, 128)}, {QStringLiteral("clbtnface"), QColor(240, 240, 240)},
        {QStringLiteral("clwindow"), QColor(255, 255, 255)}, {QStringLiteral("clwindowtext"), QColor(0, 0, 0)},
        {QStringLiteral("clcream"), QColor(255, 251, 240)}, {QStringLiteral("clmoneygreen"), QColor(192, 220, 192)},
        {QStringLiteral("clskyblue"), QColor(166, 202, 240)}, {QStringLiteral("clmedgray"), QColor(160, 160, 164)},
        {QStringLiteral("clinfobk"), QColor(255, 255, 225)}};
    const QString l = t.toLower();
    // None is a valid answer, so ok stays true although the returned colour is invalid.
    if (l == QLatin1String("clnone") || l == QLatin1String("cldefault") || l.isEmpty())
        return QColor();
    if (names.contains(l))
        return names.value(l);
    bool isNum = false;
    // A leading "$" marks hexadecimal: "$0000FF" is 255, which is red.
    qlonglong v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&isNum, 16) : t.toLongLong(&isNum);
    if (!isNum) {
        if (ok)
            *ok = false;
        return QColor();
    }
    if (v == 0x1FFFFFFF || v == 0x20000000) // none / default
        return QColor();
    // A plain colour fills only the low 24 bits. A negative number or one with the top byte set is
    // a system colour, with its index in the low byte: -16777211 has the bits of $FF000005, index
    // 5, so white.
    if (v < 0 || (v & 0xFF000000)) {
        // System colours: the common ones.
        switch (v & 0xFF) {
        case 5:
            return QColor(255, 255, 255); // window
        case 8:
            return QColor(0, 0, 0); // window text
        case 15:
            return QColor(240, 240, 240); // button face
        default:
            return QColor(0, 0, 0);
        }
    }
    // Undoes templateColor(): 33023 is $0080FF, so red 255, green 128, blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void setTemplateFont(TemplateNode& node, const QFont& font, const QColor& color)
{
    node.setAttribute(QStringLiteral("Font.Name"), font.family());
    // A font sized in pixels reports a point size of -1, so it falls back to 10.
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    // The size goes into whichever attribute the element already uses, so that the two never end
    // up disagreeing.
    if (node.hasAttribute(u"Font.Size")) {
        node.setAttribute(QStringLiteral("Font.Size"), templateNumber(pt));
    } else {
        // A negative height is the character height in pixels at 96 dpi.
        node.setAttribute(QStringLiteral("Font.Height"), QString::number(-int(std::lround(pt * 96.0 / 72.0))));
    }
    // The styles are bits that add up: bold and italic together give 3.
    const int style
        = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
    node.setAttribute(QStringLiteral("Font.Style"), QString::number(style));
    node.setAttribute(QStringLiteral("Font.Color"), templateColor(color.isValid() ? color : QColor(Qt::black)));
}

} // namespace qv::report
