#pragma once
// A template file as it is written: every element with its attributes in their
// order and spelling, text, comments and processing instructions, in order. The
// engine reads its pages, bands and objects from this tree (template.h) and the
// designer edits it and writes it back, so what neither understands (data and
// dialog pages, scripts, event handler names, unknown attributes and objects)
// is written back as it was read.
#include <QAnyStringView>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPair>
#include <QString>
#include <QVector>

#include <vector>

namespace qv::report {

struct TemplateNode {
    enum class Kind : quint8 { Element, Text, Comment, CData, Instruction, Dtd };
    Kind kind = Kind::Element;
    QString name; // element name; an instruction's target
    QString text; // text, comment, CDATA, an instruction's data, the DTD
    QVector<QPair<QString, QString>> attributes; // as written, in order
    std::vector<TemplateNode> children;
    quint32 id = 0; // a handle for editors (unique in a document); never written

    bool isElement() const { return kind == Kind::Element; }
    // The element's name without the "Tfrx" prefix, in lower case ("memoview").
    QString kindName() const;

    // Attributes are matched ignoring case.
    bool hasAttribute(QAnyStringView name) const;
    QString attribute(QAnyStringView name, const QString& def = QString()) const;
    // Replaces the value where the attribute stands (keeping its spelling) or
    // appends the attribute.
    void setAttribute(const QString& name, const QString& value);
    // A number attribute ("12", "1.5", also "1,5"); def when missing or not a number.
    double number(QAnyStringView name, double def) const;
    bool removeAttribute(QAnyStringView name);

    // The element children, in order.
    std::vector<const TemplateNode*> elements() const;
    std::vector<TemplateNode*> elements();
};

struct TemplateDocument {
    std::vector<TemplateNode> prolog; // comments and instructions before the root (the XML declaration aside)
    TemplateNode root;
};

// Bounds of what a template file may hold: its size, how deep elements nest
// and how many nodes it has. Beyond them reading fails with a message.
constexpr qint64 kMaxTemplateBytes = 128LL * 1024 * 1024;
constexpr int kMaxTemplateDepth = 128;
constexpr int kMaxTemplateNodes = 1000000;

// Reads the XML of a template; throws ReportError ("Modelo de relatório
// inválido: ...") for what is not well-formed or beyond the bounds. Every
// element gets an id (1, 2, ... in document order).
TemplateDocument readTemplateDocument(const QByteArray& xml);
// Writes UTF-8 XML with an XML declaration, one element per line, indented.
QByteArray writeTemplateDocument(const TemplateDocument& doc);

// Gives every element of the tree without an id a new one, above `next`;
// returns the next free id.
quint32 numberTemplateNodes(TemplateNode& node, quint32 next);
// The highest id in the tree.
quint32 highestTemplateNodeId(const TemplateNode& node);
// The element with that id, or nullptr.
TemplateNode* findTemplateNode(TemplateNode& node, quint32 id);
const TemplateNode* findTemplateNode(const TemplateNode& node, quint32 id);
// The parent of the element with that id, or nullptr.
TemplateNode* findTemplateParent(TemplateNode& node, quint32 id);

// Attribute values in the form the engine reads them (docs/reports.md).
QString templateNumber(double value); // "12", "1.5": a point, no trailing zeros
QString templateBool(bool value); // "True", "False"
// A colour as a number in blue-green-red order; an invalid colour is none.
QString templateColor(const QColor& color);
// Reads a colour attribute as the engine does (a number, a "cl" name or
// "#RRGGBB"); an invalid colour for none. ok is false for what is no colour.
QColor parseTemplateColor(const QString& text, bool* ok = nullptr);
// Font.Name, Font.Height (or Font.Size when the element uses it), Font.Style and Font.Color.
void setTemplateFont(TemplateNode& node, const QFont& font, const QColor& color);

} // namespace qv::report
