/*
 * Turns the element tree of a template document into the page, band and object structs that the
 * report engine and the designer read. parseTemplate checks the root, then walks pages, bands and
 * objects downwards, handing the page's font to each object as its starting font. Attribute
 * helpers fill in defaults for what is missing and raise ReportError for malformed numbers and
 * colours, so a bad template fails while it is read. Expressions are compiled at the same time and
 * kept with their object or band. The readTemplate functions at the end go through the same
 * readers for a single element, so the designer sees the values and defaults that a whole parse
 * would give.
 */
#include "platform/report/template.h"

#include "platform/report/error.h"
#include "platform/report/templatedoc.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace qv::report {

// Design pixels are 1/96 inch and an inch is 25.4 mm, so 25.4 mm gives 96 px and a 10 mm margin
// about 37.8 px. The result is not rounded; pxToMm is the exact inverse formula.
double mmToPx(double mm)
{
    return mm * 96.0 / 25.4;
}
double pxToMm(double px)
{
    return px * 25.4 / 96.0;
}

namespace {

// Upper bound for the column counts of pages and bands, and for how many column positions a page
// keeps.
constexpr int kMaxColumns = 64; // page and band columns

using Attrs = TemplateNode;

QString attr(const Attrs& a, const char* name, const QString& def = QString())
{
    return a.attribute(QLatin1String(name), def);
}

bool has(const Attrs& a, const char* name)
{
    return a.hasAttribute(QLatin1String(name));
}

// A missing attribute gives the default, but one that is present and not "true", "1" or "yes" (in
// any case, blanks around it ignored) counts as false, even where the default is true.
bool boolAttr(const Attrs& a, const char* name, bool def)
{
    if (!has(a, name))
        return def;
    const QString v = attr(a, name).trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
}

// Reads a decimal number written with either a point or a comma. The default is returned as given
// when the attribute is missing; a present value must parse, so a blank one raises ReportError
// instead of falling back.
double numAttr(const Attrs& a, const char* name, double def)
{
    if (!has(a, name))
        return def;
    QString v = attr(a, name).trimmed();
    // "12,5" becomes "12.5". Thousands separators are not supported: "1.234,5" becomes "1.234.5",
    // which does not parse and raises the error below.
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw ReportError(
            QStringLiteral("Valor inválido no atributo %1: \"%2\"").arg(QLatin1String(name), attr(a, name)));
    return d;
}

// A whole-number attribute; a value beyond the int range is an error, not a wrap.
int intAttr(const Attrs& a, const char* name, int def)
{
    const double d = numAttr(a, name, def);
    // The comparison is made while the value is still a double, because converting an out-of-range
    // double to int is undefined in C++.
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        throw ReportError(
            QStringLiteral("Valor fora do intervalo no atributo %1: \"%2\"").arg(QLatin1String(name), attr(a, name)));
    // The cast drops the fraction towards zero: "2.9" gives 2 and "-2.9" gives -2.
    return int(d);
}

// Gives the default for a missing attribute and raises ReportError for a text that is no colour.
// The default may be an invalid QColor, which readObject uses to mean a transparent fill.
QColor colorAttr(const Attrs& a, const char* name, const QColor& def)
{
    if (!has(a, name))
        return def;
    bool ok = true;
    const QColor c = parseTemplateColor(attr(a, name), &ok);
    if (!ok)
        throw ReportError(
            QStringLiteral("Cor inválida no atributo %1: \"%2\"").arg(QLatin1String(name), attr(a, name)));
    return c;
}

// Leaves "\n" as the single line break. The pairs must go first: replacing lone "\r" before them
// would turn each "\r\n" into two line breaks.
QString normalizeText(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Overlays the element's font attributes on a base font, so whatever is not given is inherited.
// The colour is passed in and out: its value on entry is the default, and on return it is always
// valid, black standing in for an invalid one.
QFont readFont(const Attrs& a, const QFont& base, QColor& color)
{
    QFont f = base;
    if (has(a, "Font.Name"))
        f.setFamily(attr(a, "Font.Name"));
    // A point size wins over a height when both are present. With a height of -13 the size is 13 *
    // 72 / 96 = 9.75 points; the sign is dropped, and results below 1 point are raised to 1.
    if (has(a, "Font.Size")) {
        f.setPointSizeF(numAttr(a, "Font.Size", 10));
    } else if (has(a, "Font.Height")) {
        const double h = numAttr(a, "Font.Height", -13);
        // A negative height is the character height in pixels at 96 dpi.
        f.setPointSizeF(std::max(1.0, std::abs(h) * 72.0 / 96.0));
    }
    // The style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out, so 5 is bold and
    // underlined. When the attribute is present all four flags are set from it, so a 0 clears a
    // bold inherited from the page; when it is missing the base font's flags stay.
    if (has(a, "Font.Style")) {
        const int st = intAttr(a, "Font.Style", 0);
        f.setBold(st & 1);
        f.setItalic(st & 2);
        f.setUnderline(st & 4);
        f.setStrikeOut(st & 8);
    }
    color = colorAttr(a, "Font.Color", color);
    if (!color.isValid())
        color = Qt::black;
    return f;
}

// Without Frame attributes this gives no sides, width 1 and a solid black pen. A style name that
// matches none of the cases below keeps the solid line of FrameDef.
FrameDef readFrame(const Attrs& a)
{
    FrameDef fr;
    fr.sides = intAttr(a, "Frame.Typ", 0);
    fr.width = numAttr(a, "Frame.Width", 1.0);
    fr.color = colorAttr(a, "Frame.Color", Qt::black);
    if (!fr.color.isValid())
        fr.color = Qt::black;
    const QString st = attr(a, "Frame.Style").toLower();
    if (st == QLatin1String("fsdash"))
        fr.style = Qt::DashLine;
    else if (st == QLatin1String("fsdot"))
        fr.style = Qt::DotLine;
    else if (st == QLatin1String("fsdashdot"))
        fr.style = Qt::DashDotLine;
    else if (st == QLatin1String("fsdashdotdot"))
        fr.style = Qt::DashDotDotLine;
    return fr;
}

// Turns the hexadecimal text of an embedded picture into the bytes of the image file itself.
QByteArray decodePropData(const QString& hex)
{
    const QByteArray raw = QByteArray::fromHex(hex.trimmed().toLatin1());
    // The picture is kept after a small header naming its class: find the
    // image itself by its signature.
    static const QByteArray sigs[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3), QByteArray("GIF8"),
        QByteArray("BM"), QByteArray("<svg"), QByteArray("<?xml")};
    int best = -1;
    // The earliest match wins, not the first signature in the list. Short ones such as "BM" can
    // also turn up inside the data of another format, and an SVG with an XML prolog has to start
    // at "<?xml", not at the later "<svg". For example, a PNG signature at offset 12 and a "BM" at
    // 900 give 12.
    for (const QByteArray& s : sigs) {
        const int at = int(raw.indexOf(s));
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    // When no signature is found the decoded bytes are returned whole, with no error raised here.
    return best < 0 ? raw : raw.mid(best);
}

// Looks up a band by its kind name. The keys are lower case and the match is exact; on false, t is
// left untouched, so callers must test the result before using it.
bool bandTypeOf(const QString& c, BandType& t)
{
    static const QHash<QString, BandType> map = {{QStringLiteral("reporttitle"), BandType::ReportTitle},
        {QStringLiteral("reportsummary"), BandType::ReportSummary},
        {QStringLiteral("pageheader"), BandType::PageHeader}, {QStringLiteral("pagefooter"), BandType::PageFooter},
        {QStringLiteral("header"), BandType::Header}, {QStringLiteral("footer"), BandType::Footer},
        {QStringLiteral("masterdata"), BandType::MasterData}, {QStringLiteral("detaildata"), BandType::DetailData},
        {QStringLiteral("subdetaildata"), BandType::SubdetailData},
        {QStringLiteral("groupheader"), BandType::GroupHeader}, {QStringLiteral("groupfooter"), BandType::GroupFooter},
        {QStringLiteral("child"), BandType::Child}, {QStringLiteral("columnheader"), BandType::ColumnHeader},
        {QStringLiteral("columnfooter"), BandType::ColumnFooter}, {QStringLiteral("overlay"), BandType::Overlay}};
    auto it = map.find(c);
    if (it == map.end())
        return false;
    t = it.value();
    return true;
}

// The same contract as bandTypeOf, for objects. Several kinds share a type: "sysmemoview" is read
// as a memo, and "barcode2dview" as a barcode whose BarType tells the symbologies apart.
bool objectTypeOf(const QString& c, ObjectType& t)
{
    if (c == QLatin1String("memoview") || c == QLatin1String("sysmemoview") || c == QLatin1String("memo")) {
        t = ObjectType::Memo;
    } else if (c == QLatin1String("pictureview") || c == QLatin1String("picture")) {
        t = ObjectType::Picture;
    } else if (c == QLatin1String("lineview") || c == QLatin1String("line")) {
        t = ObjectType::Line;
    } else if (c == QLatin1String("shapeview") || c == QLatin1String("shape")) {
        t = ObjectType::Shape;
    } else if (c == QLatin1String("barcodeview") || c == QLatin1String("barcode2dview")
        || c == QLatin1String("barcode")) {
        t = ObjectType::Barcode;
    } else if (c == QLatin1String("richview") || c == QLatin1String("rich")) {
        t = ObjectType::Rich;
    } else {
        return false;
    }
    return true;
}

// Parses the object's expressions once, so a syntax error shows when the template is read and not
// while pages are being filled. It needs the text, delimiters and data binding already in place,
// which is why readObject calls it last.
void compileObject(ObjectDef& o)
{
    try {
        if (o.type == ObjectType::Memo || o.type == ObjectType::Rich) {
            // A memo bound through its dataset and field but without a text gets the equivalent
            // expression: dataset dsEmpresa and field Nome give [dsEmpresa."Nome"]. A text that is
            // present takes precedence over the binding.
            if (o.text.isEmpty() && !o.dataField.isEmpty() && !o.dataSet.isEmpty())
                o.text = QStringLiteral("[%1.\"%2\"]").arg(o.dataSet, o.dataField);
            // With expressions turned off compiledText stays null and the text is to be taken
            // literally.
            if (o.allowExpressions) {
                o.compiledText
                    = std::make_shared<TextTemplate>(TextTemplate::parse(o.text, o.openDelimiter, o.closeDelimiter));
                const auto& segs = o.compiledText->segments;
                // The text must be one segment that is a field reference and nothing else. Literal
                // text beside the field adds a segment, and a literal on its own has no expr, so
                // both leave the flag false.
                o.plainField = segs.size() == 1 && segs[0].expr && segs[0].expr->kind == ExprNode::Kind::Field;
            }
        } else if (o.type == ObjectType::Barcode) {
            // A barcode ends up with either compiledExpression or compiledText, never both: a
            // non-blank Expression wins, otherwise Text is parsed as a template with the default
            // delimiters.
            if (!o.expression.trimmed().isEmpty())
                o.compiledExpression = parseExpression(o.expression);
            else
                o.compiledText = std::make_shared<TextTemplate>(TextTemplate::parse(o.text));
        } else if (o.type == ObjectType::Picture) {
            // A blank link leaves compiledText null.
            if (!o.fileLink.trimmed().isEmpty())
                o.compiledText = std::make_shared<TextTemplate>(TextTemplate::parse(o.fileLink));
        }
    } catch (const ReportError& e) {
        // Puts the object's name before the parser's message, so that the user can find the
        // failing object in the template.
        throw ReportError(QStringLiteral("%1: %2").arg(o.name, e.message()));
    }
}

// Reads what the object types have in common, then the attributes of the given type, and compiles
// the result. Unknown words for enumerated attributes are not errors; they fall to the last choice
// of each chain.
ObjectDef readObject(ObjectType type, const Attrs& a, const QFont& defaultFont)
{
    ObjectDef o;
    o.type = type;
    o.name = attr(a, "Name");
    o.rect = QRectF(numAttr(a, "Left", 0), numAttr(a, "Top", 0), numAttr(a, "Width", 0), numAttr(a, "Height", 0));
    o.visible = boolAttr(a, "Visible", true);
    const QString shift = attr(a, "ShiftMode").toLower();
    o.shift = shift == QLatin1String("smdontshift")  ? ShiftMode::DontShift
        : shift == QLatin1String("smwhenoverlapped") ? ShiftMode::WhenOverlapped
                                                     : ShiftMode::Always;
    // DataSetName is preferred and DataSet is the fallback, as for bands; readPageAttrs asks for
    // them in the opposite order.
    o.dataSet = attr(a, "DataSetName", attr(a, "DataSet"));
    o.dataField = attr(a, "DataField");
    // o.fontColor goes in as black, the default of ObjectDef. The font is inherited from the page,
    // but the page's font colour is not.
    o.font = readFont(a, defaultFont, o.fontColor);
    o.frame = readFrame(a);
    // Fill.BackColor wins over Color. The fallback is an argument and so is evaluated first, which
    // means that a malformed Color raises an error even when Fill.BackColor is present.
    o.fill = colorAttr(a, "Fill.BackColor", colorAttr(a, "Color", QColor()));
    o.rotation = intAttr(a, "Rotation", 0) % 360;

    switch (type) {
    case ObjectType::Memo:
    case ObjectType::Rich: {
        o.text = normalizeText(attr(a, "Text"));
        // For rich text the plain-text attribute replaces Text. The RTF source is kept separately
        // in richText and is not scanned for expressions here.
        if (type == ObjectType::Rich && has(a, "RichEdit.PlainText"))
            o.text = normalizeText(attr(a, "RichEdit.PlainText"));
        if (type == ObjectType::Rich && has(a, "RichText"))
            o.richText = attr(a, "RichText").toUtf8();
        o.allowExpressions = boolAttr(a, "AllowExpressions", true);
        const QString delims = attr(a, "ExpressionDelimiters", QStringLiteral("[,]"));
        // The delimiters are split at the first comma: "[,]" gives "[" and "]", and "<%,%>" gives
        // "<%" and "%>". If either side would be empty, or there is no comma, the square brackets
        // of ObjectDef stay.
        const int comma = int(delims.indexOf(QLatin1Char(',')));
        if (comma > 0 && comma < delims.size() - 1) {
            o.openDelimiter = delims.left(comma);
            o.closeDelimiter = delims.mid(comma + 1);
        }
        const QString ha = attr(a, "HAlign").toLower();
        o.hAlign = ha == QLatin1String("haright") ? HAlign::Right
            : ha == QLatin1String("hacenter")     ? HAlign::Center
            : ha == QLatin1String("hablock")      ? HAlign::Block
                                                  : HAlign::Left;
        const QString va = attr(a, "VAlign").toLower();
        o.vAlign = va == QLatin1String("vabottom") ? VAlign::Bottom
            : va == QLatin1String("vacenter")      ? VAlign::Center
                                                   : VAlign::Top;
        o.wordWrap = boolAttr(a, "WordWrap", true);
        const QString sm = attr(a, "StretchMode").toLower();
        o.stretch = sm == QLatin1String("smactualheight") ? StretchMode::ActualHeight
            : sm == QLatin1String("smmaxheight")          ? StretchMode::MaxHeight
                                                          : StretchMode::None;
        o.gapX = numAttr(a, "GapX", 2);
        o.gapY = numAttr(a, "GapY", 1);
        o.lineSpacing = numAttr(a, "LineSpacing", 2);
        o.hideZeros = boolAttr(a, "HideZeros", false);
        o.clipped = boolAttr(a, "Clipped", true);
        const QString kind = attr(a, "DisplayFormat.Kind").toLower();
        o.displayFormat.kind = kind == QLatin1String("fknumeric") ? DisplayKind::Numeric
            : kind == QLatin1String("fkdatetime")                 ? DisplayKind::DateTime
            : kind == QLatin1String("fkboolean")                  ? DisplayKind::Boolean
                                                                  : DisplayKind::Text;
        o.displayFormat.formatStr = attr(a, "DisplayFormat.FormatStr");
        o.displayFormat.decimalSeparator = attr(a, "DisplayFormat.DecimalSeparator");
        // A format string has no meaning for the text kind, so one left in the template is
        // dropped. An unknown or missing kind counts as text too.
        if (o.displayFormat.kind == DisplayKind::Text)
            o.displayFormat.formatStr.clear();
        break;
    }
    case ObjectType::Picture:
        o.fileLink = attr(a, "FileLink");
        if (has(a, "Picture.PropData"))
            o.pictureData = decodePropData(attr(a, "Picture.PropData"));
        o.keepAspectRatio = boolAttr(a, "KeepAspectRatio", true);
        o.center = boolAttr(a, "Center", false);
        o.stretched = boolAttr(a, "Stretched", true);
        break;
    case ObjectType::Line:
        o.diagonal = boolAttr(a, "Diagonal", false);
        // readFrame gives no sides when Frame.Typ is missing, which would leave the line with
        // nothing to draw, so the left side is switched on. An explicit "0" is respected.
        if (!has(a, "Frame.Typ"))
            o.frame.sides = FrameLeft;
        break;
    case ObjectType::Shape: {
        const QString s = attr(a, "Shape").toLower();
        o.shape = s == QLatin1String("skroundrectangle") ? ShapeKind::RoundRectangle
            : s == QLatin1String("skellipse")            ? ShapeKind::Ellipse
            : s == QLatin1String("sktriangle")           ? ShapeKind::Triangle
            : s == QLatin1String("skdiamond")            ? ShapeKind::Diamond
            : s == QLatin1String("skdiagonal1")          ? ShapeKind::DiagonalDown
            : s == QLatin1String("skdiagonal2")          ? ShapeKind::DiagonalUp
                                                         : ShapeKind::Rectangle;
        o.curve = numAttr(a, "Curve", 2);
        break;
    }
    case ObjectType::Barcode:
        o.barType = attr(a, "BarType", QStringLiteral("bcCode128"));
        o.expression = attr(a, "Expression");
        o.text = attr(a, "Text");
        o.showText = boolAttr(a, "ShowText", true);
        break;
    }
    compileObject(o);
    return o;
}

// Reads a band without its objects, so that readBand and the designer's readTemplateBand share the
// same defaults and checks.
BandDef readBandAttrs(BandType type, const Attrs& a)
{
    BandDef b;
    b.type = type;
    b.name = attr(a, "Name");
    b.top = numAttr(a, "Top", 0);
    b.height = numAttr(a, "Height", 0);
    b.visible = boolAttr(a, "Visible", true);
    b.dataSet = attr(a, "DataSetName", attr(a, "DataSet"));
    b.rowCount = intAttr(a, "RowCount", 0);
    b.startNewPage = boolAttr(a, "StartNewPage", false);
    b.printIfDetailEmpty = boolAttr(a, "PrintIfDetailEmpty", false);
    b.reprintOnNewPage = boolAttr(a, "ReprintOnNewPage", false);
    b.stretched = boolAttr(a, "Stretched", false);
    b.printOnFirstPage = boolAttr(a, "PrintOnFirstPage", true);
    b.printOnLastPage = boolAttr(a, "PrintOnLastPage", true);
    b.keepTogether = boolAttr(a, "KeepTogether", false);
    b.keepHeader = boolAttr(a, "KeepHeader", false);
    b.allowSplit = boolAttr(a, "AllowSplit", false);
    b.columns = intAttr(a, "Columns", 1);
    // Bounds the count to 1 to 64 before anything is laid out with it; 0 and negative counts are
    // rejected, not treated as one column.
    if (b.columns < 1 || b.columns > kMaxColumns)
        throw ReportError(QStringLiteral("%1: número de colunas inválido (%2)").arg(b.name).arg(b.columns));
    b.columnWidth = numAttr(a, "ColumnWidth", 0);
    b.columnGap = numAttr(a, "ColumnGap", 0);
    if (b.columnWidth < 0 || b.columnGap < 0)
        throw ReportError(QStringLiteral("%1: largura de coluna inválida").arg(b.name));
    b.condition = attr(a, "Condition");
    b.child = attr(a, "Child");
    // The other band types keep their condition as plain text. A group header must have one that
    // parses, so compiledCondition is never left unset by an empty text here.
    if (type == BandType::GroupHeader) {
        if (b.condition.trimmed().isEmpty())
            throw ReportError(QStringLiteral("%1: a banda de grupo não tem condição").arg(b.name));
        try {
            b.compiledCondition = parseExpression(b.condition);
        } catch (const ReportError& e) {
            throw ReportError(QStringLiteral("%1: %2").arg(b.name, e.message()));
        }
    }
    return b;
}

// Adds the band's direct child objects in document order. Children of an unknown kind are skipped
// without an error, and objects are not searched for nested ones.
BandDef readBand(BandType type, const TemplateNode& node, const QFont& defaultFont)
{
    BandDef b = readBandAttrs(type, node);
    for (const TemplateNode* c : node.elements()) {
        ObjectType ot;
        if (objectTypeOf(c->kindName(), ot))
            b.objects.push_back(readObject(ot, *c, defaultFont));
    }
    return b;
}

// Reads a page without its bands; readPage adds them, while the designer uses this part alone.
PageDef readPageAttrs(const Attrs& a)
{
    PageDef p;
    p.name = attr(a, "Name");
    p.visible = boolAttr(a, "Visible", true);
    p.landscape = attr(a, "Orientation").compare(QLatin1String("poLandscape"), Qt::CaseInsensitive) == 0;
    // Paper by its number when no size is given: 9 A4, 1 Letter, 5 Legal, 8 A3, 11 A5.
    double w = 210, h = 297;
    // A number that is not listed falls to the default branch and keeps the A4 size set above,
    // without an error.
    switch (intAttr(a, "PaperSize", 9)) {
    case 1:
        w = 215.9;
        h = 279.4;
        break;
    case 5:
        w = 215.9;
        h = 355.6;
        break;
    case 8:
        w = 297;
        h = 420;
        break;
    case 11:
        w = 148;
        h = 210;
        break;
    default:
        break;
    }
    // The defaults are turned first, so a landscape A4 page without sizes is 297 x 210. Explicit
    // sizes then replace them, and the second swap turns a landscape page given as 210 x 297 into
    // 297 x 210; one already wider than tall is left alone.
    if (p.landscape)
        std::swap(w, h);
    p.paperWidth = numAttr(a, "PaperWidth", w);
    p.paperHeight = numAttr(a, "PaperHeight", h);
    // Landscape pages are kept with their sizes as laid out.
    if (p.landscape && p.paperWidth < p.paperHeight)
        std::swap(p.paperWidth, p.paperHeight);
    if (p.paperWidth <= 0 || p.paperHeight <= 0)
        throw ReportError(QStringLiteral("%1: tamanho de papel inválido").arg(p.name));
    p.leftMargin = numAttr(a, "LeftMargin", 10);
    p.rightMargin = numAttr(a, "RightMargin", 10);
    p.topMargin = numAttr(a, "TopMargin", 10);
    p.bottomMargin = numAttr(a, "BottomMargin", 10);
    p.titleBeforeHeader = boolAttr(a, "TitleBeforeHeader", true);
    p.resetPageNumbers = boolAttr(a, "ResetPageNumbers", false);
    p.dataSet = attr(a, "DataSet", attr(a, "DataSetName"));
    p.columns = intAttr(a, "Columns", 1);
    if (p.columns < 1 || p.columns > kMaxColumns)
        throw ReportError(QStringLiteral("%1: número de colunas inválido (%2)").arg(p.name).arg(p.columns));
    p.columnWidth = numAttr(a, "ColumnWidth", 0);
    if (p.columnWidth < 0)
        throw ReportError(QStringLiteral("%1: largura de coluna inválida").arg(p.name));
    // "0&#13;&#10;95": one position per line, millimetres from the left margin.
    for (const QString& line : attr(a, "ColumnPositions.Text", attr(a, "ColumnPositions"))
                                   .split(QRegularExpression(QStringLiteral("[\\r\\n;]+")), Qt::SkipEmptyParts)) {
        // Each entry must be a finite number from 0 up, so "0;95" gives the positions 0 and 95.
        // Empty entries were already dropped by the split, but one made of blanks is an error.
        bool ok = false;
        const double mm = line.trimmed().toDouble(&ok);
        if (!ok || mm < 0 || !std::isfinite(mm))
            throw ReportError(QStringLiteral("%1: posição de coluna inválida \"%2\"").arg(p.name, line.trimmed()));
        // Positions past the limit are still checked for validity, then dropped without an error.
        if (p.columnPositions.size() < kMaxColumns)
            p.columnPositions << mm;
    }
    return p;
}

// The starting font of a page whose own Font attributes are missing: Arial at 10 points.
QFont defaultTemplateFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}

// The font that the page's objects inherit. readFont needs a colour to fill, but the page's colour
// is discarded here.
QFont pageFontOf(const TemplateNode& page)
{
    QColor unused;
    return readFont(page, defaultTemplateFont(), unused);
}

// Bands keep their document order, and children of the page that are not bands are skipped.
// Objects placed directly on the page, outside a band, are therefore not read.
PageDef readPage(const TemplateNode& node)
{
    PageDef p = readPageAttrs(node);
    const QFont pageFont = pageFontOf(node);
    for (const TemplateNode* c : node.elements()) {
        BandType bt;
        if (bandTypeOf(c->kindName(), bt))
            p.bands.push_back(readBand(bt, *c, pageFont));
    }
    return p;
}

} // namespace

// Pages and variables are collected in document order, and several variables elements add to one
// list. A repeated variable name is appended again, not merged. The first error ends the whole
// parse, so callers never receive a partly filled template.
ReportTemplate parseTemplate(const TemplateDocument& doc)
{
    const TemplateNode& root = doc.root;
    if (root.kindName() != QLatin1String("report"))
        throw ReportError(QStringLiteral("Modelo de relatório inválido: o elemento principal é \"%1\"").arg(root.name));
    ReportTemplate t;
    t.scriptText = attr(root, "ScriptText.Text");
    t.name = attr(root, "ReportOptions.Name");
    for (const TemplateNode* c : root.elements()) {
        const QString k = c->kindName();
        if (k == QLatin1String("reportpage")) {
            t.pages.push_back(readPage(*c));
        } else if (k == QLatin1String("variables")) {
            for (const TemplateNode* v : c->elements()) {
                const QString name = attr(*v, "Name");
                // Names starting with a blank are categories of the designer.
                if (!name.isEmpty() && !name.startsWith(QLatin1Char(' ')))
                    t.variables.append({name, attr(*v, "Value")});
            }
        }
        // Data pages, dialog pages (scripted forms), styles, scripts and
        // anything else are not part of the output.
    }
    // A report needs at least one page that can be printed, so a document with nothing but data or
    // dialog pages is refused.
    if (t.pages.empty())
        throw ReportError(QStringLiteral("Modelo de relatório inválido: nenhuma página"));
    return t;
}

ReportTemplate parseTemplate(const QByteArray& data)
{
    return parseTemplate(readTemplateDocument(data));
}

// Tells whether a node is a band, and which kind. It returns false for other nodes without raising
// an error; type may be null when the answer alone is wanted, and is written only on success.
bool templateBandType(const TemplateNode& node, BandType* type)
{
    BandType t;
    if (!node.isElement() || !bandTypeOf(node.kindName(), t))
        return false;
    if (type)
        *type = t;
    return true;
}

// Works as templateBandType does, for report objects.
bool templateObjectType(const TemplateNode& node, ObjectType* type)
{
    ObjectType t;
    if (!node.isElement() || !objectTypeOf(node.kindName(), t))
        return false;
    if (type)
        *type = t;
    return true;
}

PageDef readTemplatePage(const TemplateNode& page)
{
    return readPageAttrs(page);
}

QFont templatePageFont(const TemplateNode& page)
{
    return pageFontOf(page);
}

// Raises ReportError for a node that is not a band, and for the attribute errors that a full parse
// would report, such as a group header without a condition.
BandDef readTemplateBand(const TemplateNode& band)
{
    BandType t;
    if (!templateBandType(band, &t))
        throw ReportError(QStringLiteral("\"%1\" não é uma banda").arg(band.name));
    return readBandAttrs(t, band);
}

// Compiles the object's expressions too, so a half-typed expression raises ReportError here as
// well. Pass the result of templatePageFont for the object's page; with another font, inherited
// font attributes would differ from those of a full parse.
ObjectDef readTemplateObject(const TemplateNode& object, const QFont& pageFont)
{
    ObjectType t;
    if (!templateObjectType(object, &t))
        throw ReportError(QStringLiteral("\"%1\" não é um objeto de relatório").arg(object.name));
    return readObject(t, object, pageFont);
}

} // namespace qv::report
