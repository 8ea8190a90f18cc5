/*
 * Draws a report template's page as an editable canvas and turns mouse, keyboard and drop input
 * into changes on the template nodes. The canvas keeps only the state of the drag in progress;
 * page, bands, selection, zoom and grid are read from the ReportDesigner whenever they are needed.
 * Geometry is worked out in design units measured from the paper's top-left corner, and toWidget
 * and toDesign convert to and from screen positions. A press picks a kind of drag, moves rewrite
 * node attributes from the values saved at the press, and the release closes the step that the
 * press opened with beginStep. The rulers follow the same origin and zoom, shifted by the scroll
 * area's position.
 */
#include "platform/report/barcode.h"
#include "platform/report/designerwindow.h"
#include "platform/report/error.h"
#include "platform/text/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv::report {

namespace {

// The payload is UTF-8 text with the data set name, a line feed and the field name, which
// dropEvent splits again. Code that starts such a drag has to write the two parts in that order.
const char* const kDesignerFieldFormat = "application/x-quilvane-report-field";

// Builds the band's title from its kind and name, then adds the data set and the condition where
// they are present. A masterdata band named M1 on data set Orders reads "Dados Mestre: M1 -
// Orders".
QString bandCaptionText(const TemplateNode& band)
{
    // Built on the first call and reused, since captions are asked for at each paint. The keys
    // must match kindName() exactly; a kind missing here gives an empty caption, so the title
    // starts with the colon.
    static const QHash<QString, QString> captions = {{QStringLiteral("reporttitle"), QStringLiteral("Título")},
        {QStringLiteral("reportsummary"), QStringLiteral("Sumário")},
        {QStringLiteral("pageheader"), QStringLiteral("Cabeçalho da Página")},
        {QStringLiteral("pagefooter"), QStringLiteral("Rodapé da Página")},
        {QStringLiteral("header"), QStringLiteral("Cabeçalho")}, {QStringLiteral("footer"), QStringLiteral("Rodapé")},
        {QStringLiteral("masterdata"), QStringLiteral("Dados Mestre")},
        {QStringLiteral("detaildata"), QStringLiteral("Dados Detalhe")},
        {QStringLiteral("subdetaildata"), QStringLiteral("Dados Subdetalhe")},
        {QStringLiteral("groupheader"), QStringLiteral("Cabeçalho de Grupo")},
        {QStringLiteral("groupfooter"), QStringLiteral("Rodapé de Grupo")},
        {QStringLiteral("child"), QStringLiteral("Banda Filha")},
        {QStringLiteral("columnheader"), QStringLiteral("Cabeçalho de Coluna")},
        {QStringLiteral("columnfooter"), QStringLiteral("Rodapé de Coluna")},
        {QStringLiteral("overlay"), QStringLiteral("Sobreposição")}};
    QString t = QStringLiteral("%1: %2").arg(captions.value(band.kindName()), band.attribute(u"Name"));
    // DataSetName takes precedence and DataSet serves as its default, so a band that carries only
    // DataSet still shows its source.
    const QString ds = band.attribute(u"DataSetName", band.attribute(u"DataSet"));
    if (!ds.isEmpty())
        t += QStringLiteral(" - ") + ds;
    const QString cond = band.attribute(u"Condition");
    if (!cond.isEmpty())
        t += QStringLiteral(" - ") + cond;
    return t;
}

// Chooses the colour by the ending or beginning of the kind name, so the three kinds ending in
// "data" share one colour without being listed. Titles, summaries, plain headers and footers,
// children and overlays fall through to grey.
QColor bandCaptionColor(const TemplateNode& band)
{
    const QString k = band.kindName();
    if (k.endsWith(QLatin1String("data")))
        return QColor(255, 236, 200);
    if (k.startsWith(QLatin1String("group")))
        return QColor(214, 236, 214);
    if (k.startsWith(QLatin1String("page")) || k.startsWith(QLatin1String("column")))
        return QColor(214, 226, 246);
    return QColor(232, 232, 232);
}

// Rich texts are read once per RTF, not on every paint.
std::shared_ptr<QTextDocument> designerRichDocument(const QByteArray& rtf)
{
    // Keyed by the full RTF bytes, so objects with the same text share one document, and edited
    // text becomes a new entry. Because the document is shared, a caller must set the text width
    // before each drawing, as paintObject does.
    static QHash<QByteArray, std::shared_ptr<QTextDocument>> cache;
    auto it = cache.find(rtf);
    if (it != cache.end())
        return it.value();
    // The whole cache is dropped once it holds 65 entries, which bounds it without tracking use. A
    // caller still drawing is unaffected, because its shared_ptr keeps the document alive.
    if (cache.size() > 64)
        cache.clear();
    auto doc = std::make_shared<QTextDocument>();
    try {
        qv::text::readRtf(rtf, doc.get());
    } catch (const qv::text::RtfError& e) {
        // The error message becomes the document's text and is cached like a good result, so
        // unreadable RTF shows its reason and is not parsed again at the next paint.
        doc->setPlainText(e.message());
    }
    cache.insert(rtf, doc);
    return doc;
}

// Supplies data that fits the barcode type when the real value is not known at design time. The
// EAN-8, UPC and ITF-14 samples leave out the check digit, so they have 7, 11 and 13 digits;
// Codabar gets letters at both ends as start and stop characters. Other types get 12 digits.
QString barcodeSample(const QString& type)
{
    const QString t = type.toLower();
    if (t.contains(QLatin1String("ean8")))
        return QStringLiteral("1234567");
    if (t.contains(QLatin1String("upc")))
        return QStringLiteral("12345678901");
    if (t.contains(QLatin1String("itf14")))
        return QStringLiteral("1234567890123");
    if (t.contains(QLatin1String("codabar")))
        return QStringLiteral("A123456B");
    return QStringLiteral("123456789012");
}

// Stands in for content that cannot be drawn: a crossed box with a centred text. The painter's
// state is saved and restored, so callers can go on with their own pen and font. Pen width 0 is
// cosmetic in Qt and stays one pixel wide at any zoom.
void paintPlaceholder(QPainter& p, QRectF r, const QString& text)
{
    p.save();
    p.setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(90, 90, 90));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
    p.restore();
}

// Widths below 0.5 are raised to 0.5; Qt would treat 0 as a cosmetic pen that ignores the zoom.
// The flat cap ends a line exactly at its end points, so frame sides do not stick out past the
// object's corners.
QPen framePen(const FrameDef& f)
{
    QPen pen(f.color, std::max(0.5, f.width));
    pen.setStyle(f.style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// ---------------------------------------------------------------------------

DesignerCanvas::DesignerCanvas(ReportDesigner* designer) : QWidget(designer), d_(designer)
{
    // Strong focus is what lets the canvas receive keys, and mouse tracking delivers moves without
    // a pressed button, which mouseMoveEvent needs to set the hover cursor. The grey window colour
    // shows only because auto-fill is on; paintEvent does not clear the area around the paper
    // itself.
    setObjectName(QStringLiteral("pnlPagina"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(160, 160, 160));
    setPalette(pal);
}

// Read afresh from the current page node on each call, so changed paper or margins take effect at
// the next paint or hit test with no cache to invalidate. With no current page the result is a
// default PageDef.
PageDef DesignerCanvas::pageDef() const
{
    PageDef p;
    if (TemplateNode* n = d_->currentPageNode()) {
        try {
            p = readTemplatePage(*n);
        } catch (const ReportError&) {
            // A page the engine refuses is shown on the default paper.
        }
    }
    return p;
}

QRectF DesignerCanvas::pageRectDesign() const
{
    const PageDef p = pageDef();
    return QRectF(0, 0, mmToPx(p.paperWidth), mmToPx(p.paperHeight));
}

// Gives the band's place on the paper without its caption, which lies kCaption above this
// rectangle. The vertical place comes from bandTop, not straight from the Top attribute. Width is
// the paper less both side margins: 210 mm with margins of 10 mm leaves 190 mm. Margins that eat
// the whole paper still leave a band 10 units wide, and a negative height counts as 0.
QRectF DesignerCanvas::bandRect(const TemplateNode& band) const
{
    const PageDef p = pageDef();
    const double left = mmToPx(p.leftMargin);
    const double width = mmToPx(p.paperWidth - p.leftMargin - p.rightMargin);
    return QRectF(
        left, mmToPx(p.topMargin) + d_->bandTop(band), std::max(width, 10.0), std::max(0.0, band.number(u"Height", 0)));
}

// Left and Top are stored relative to the band, so they are added to its corner: in a band at (40,
// 100), an object at Left 10, Top 5 starts at (50, 105). Missing attributes count as 0. A negative
// size is passed through, which is why hit tests normalize the result.
QRectF DesignerCanvas::objectRect(const TemplateNode& band, const TemplateNode& object) const
{
    const QRectF b = bandRect(band);
    return QRectF(b.left() + object.number(u"Left", 0), b.top() + object.number(u"Top", 0), object.number(u"Width", 0),
        object.number(u"Height", 0));
}

// Scales first and then adds kMargin, so the grey border keeps its width at any zoom. At zoom 2, x
// = 50 lands at kMargin + 100. toDesign must stay the exact inverse, or clicks would miss what is
// drawn.
QPointF DesignerCanvas::toWidget(QPointF design) const
{
    return QPointF(kMargin + design.x() * d_->zoom(), kMargin + design.y() * d_->zoom());
}

// Undoes toWidget by removing the margin before dividing, so the zoom must not be 0. Points in the
// grey border to the left of or above the paper come out negative.
QPointF DesignerCanvas::toDesign(QPointF widget) const
{
    return QPointF((widget.x() - kMargin) / d_->zoom(), (widget.y() - kMargin) / d_->zoom());
}

QRectF DesignerCanvas::widgetRect(QRectF design) const
{
    return QRectF(toWidget(design.topLeft()), toWidget(design.bottomRight())).normalized();
}

// Sizes the canvas to the paper joined with every band plus 40 units below it, so bands that run
// past the paper's end can still be reached by scrolling. Sizes are rounded up to keep the last
// partial pixel, and resize is skipped when nothing changed, as this runs on each drag move.
void DesignerCanvas::updateGeometryFromPage()
{
    QRectF extent = pageRectDesign();
    for (TemplateNode* b : d_->bands())
        extent = extent.united(bandRect(*b).adjusted(0, 0, 0, 40));
    const QSize s(int(std::ceil(extent.width() * d_->zoom() + 2 * kMargin)),
        int(std::ceil(extent.height() * d_->zoom() + 2 * kMargin)));
    if (size() != s)
        resize(s);
}

// Returns the centre in widget pixels of a band or an element on the current page, as it is shown
// now. An id found on no band gives (-1, -1), which callers have to check for.
QPoint DesignerCanvas::centreOf(quint32 id) const
{
    for (TemplateNode* b : d_->bands()) {
        if (b->id == id)
            return widgetRect(bandRect(*b)).center().toPoint();
        for (const TemplateNode* o : b->elements())
            if (o->id == id)
                return widgetRect(objectRect(*b, *o)).center().toPoint();
    }
    return QPoint(-1, -1);
}

// Gives a widget point inside the band's caption, 40 units in from its left edge, or (-1, -1) for
// an unknown band. A press there takes the band-moving path of mousePressEvent, unlike the point
// from centreOf.
QPoint DesignerCanvas::bandCaptionPoint(quint32 bandId) const
{
    for (TemplateNode* b : d_->bands())
        if (b->id == bandId) {
            const QRectF r = bandRect(*b);
            return toWidget(QPointF(r.left() + 40, r.top() - kCaption / 2)).toPoint();
        }
    return QPoint(-1, -1);
}

// Looks at height only, so a point beside a band still counts as on it. The caption belongs to the
// band, and so do 2 units below its lower edge. The loop does not stop at a match: where two
// bands' zones overlap, the later one in the list wins. bandTop is written only when a band is
// found.
TemplateNode* DesignerCanvas::bandAtDesignY(double y, double* bandTop) const
{
    TemplateNode* found = nullptr;
    for (TemplateNode* b : d_->bands()) {
        const QRectF r = bandRect(*b);
        if (y >= r.top() - kCaption && y <= r.bottom() + 2) {
            found = b;
            if (bandTop)
                *bandTop = r.top();
        }
    }
    return found;
}

// Returns the id of what lies under a widget point, with 0 meaning nothing. Objects are tried on
// all bands before any band is, so an object hanging out of its band can still be hit. Elements
// that isObject rejects are skipped, and a click on one reaches the band behind it.
quint32 DesignerCanvas::elementAt(QPointF widget) const
{
    const QPointF p = toDesign(widget);
    const auto all = d_->bands();
    // Objects first, the last drawn on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const auto objs = (*it)->elements();
        for (auto o = objs.rbegin(); o != objs.rend(); ++o) {
            if (!d_->isObject(*o))
                continue;
            QRectF r = objectRect(**it, **o);
            // Lines are thin: a few pixels around them count.
            const double slack = 3 / d_->zoom();
            r = r.normalized().adjusted(-slack, -slack, slack, slack);
            if (r.contains(p))
                return (*o)->id;
        }
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // The top is moved up by kCaption so that a click on the caption finds its band.
        const QRectF r = bandRect(**it).adjusted(0, -kCaption, 0, 0);
        if (r.contains(p))
            return (*it)->id;
    }
    return 0;
}

// Returns eight 6 by 6 squares centred on the corners and edge middles of r. Callers pass a widget
// rectangle, so the handles keep their size at any zoom. A handle's index is its meaning: the
// cursor choice and the resize code in mouseMoveEvent both depend on this order.
QVector<QRectF> DesignerCanvas::handleRects(QRectF r) const
{
    const double h = 6;
    QVector<QRectF> out;
    const double xs[3] = {r.left(), r.center().x(), r.right()};
    const double ys[3] = {r.top(), r.center().y(), r.bottom()};
    // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left
    const int order[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (const auto& o : order)
        out << QRectF(xs[o[0]] - h / 2, ys[o[1]] - h / 2, h, h);
    return out;
}

// Returns the index from handleRects, or -1. Handles exist only while exactly one object is
// selected, the same condition under which paintEvent draws them. Each 6-pixel square is widened
// by 2 on every side, giving a 10-pixel target; where handles of a tiny object overlap, the lowest
// index wins.
int DesignerCanvas::handleAt(QPointF widget) const
{
    if (d_->selection().size() != 1)
        return -1;
    const quint32 id = d_->selection().first();
    for (TemplateNode* b : d_->bands())
        for (const TemplateNode* o : b->elements())
            if (o->id == id && d_->isObject(o)) {
                const QVector<QRectF> hs = handleRects(widgetRect(objectRect(*b, *o)));
                for (int i = 0; i < hs.size(); ++i)
                    if (hs[i].adjusted(-2, -2, 2, 2).contains(widget))
                        return i;
            }
    return -1;
}

// --- painting

void DesignerCanvas::paintObject(QPainter& p, const TemplateNode& object, const QFont& pageFont, QRectF r)
{
    // The painter must already be moved and scaled to design units, as paintEvent does, and r is
    // the object's rectangle in those units. An object that cannot be read becomes a placeholder
    // with the error text, so one bad object does not stop the rest of the page from being
    // painted.
    ObjectDef o;
    try {
        o = readTemplateObject(object, pageFont);
    } catch (const ReportError& e) {
        paintPlaceholder(p, r, e.message());
        return;
    }
    // Saved here and restored after the switch, because the cases set clips, translations and
    // rotations that must not reach the frame or the next object.
    p.save();
    if (o.fill.isValid() && o.type != ObjectType::Line)
        p.fillRect(r, o.fill);
    switch (o.type) {
    case ObjectType::Memo: {
        QFont f = o.font;
        // Points as the engine measures them: at 96 dots per inch.
        f.setPointSizeF(std::max(1.0, o.font.pointSizeF() * 96.0 / std::max(1, logicalDpiY())));
        p.setFont(f);
        p.setPen(o.fontColor);
        QRectF tr = r.adjusted(o.gapX, o.gapY, -o.gapX, -o.gapY);
        int flags = o.wordWrap ? Qt::TextWordWrap : 0;
        flags |= o.hAlign == HAlign::Right ? Qt::AlignRight
            : o.hAlign == HAlign::Center   ? Qt::AlignHCenter
            : o.hAlign == HAlign::Block    ? Qt::AlignJustify
                                           : Qt::AlignLeft;
        flags |= o.vAlign == VAlign::Bottom ? Qt::AlignBottom
            : o.vAlign == VAlign::Center    ? Qt::AlignVCenter
                                            : Qt::AlignTop;
        // Set before the rotation, so the clip stays the upright object rectangle.
        p.setClipRect(r);
        if (o.rotation == 90 || o.rotation == 270) {
            // Turns the axes about the object's centre and swaps width and height, so the text
            // wraps along the side it now runs on. An inner area of 100 by 20 becomes the
            // rectangle (-10, -50, 20, 100) around the new origin. Qt's positive angles turn
            // clockwise on screen, so 90 here means text reading upwards.
            p.translate(r.center());
            p.rotate(o.rotation == 90 ? -90 : 90);
            tr = QRectF(-tr.height() / 2, -tr.width() / 2, tr.height(), tr.width());
        }
        p.drawText(tr, flags, o.text);
        break;
    }
    case ObjectType::Rich: {
        if (!o.richText.isEmpty()) {
            const std::shared_ptr<QTextDocument> doc = designerRichDocument(o.richText);
            // The cached document may have been laid out for another object's width, so the width
            // is set again before each drawing. The lower limit of 1 matters because Qt takes a
            // negative text width as no wrapping at all.
            doc->setTextWidth(std::max(1.0, r.width()));
            p.setClipRect(r);
            p.translate(r.topLeft());
            doc->drawContents(&p, QRectF(0, 0, r.width(), r.height()));
        } else if (!o.text.isEmpty()) {
            p.setFont(o.font);
            p.drawText(r, Qt::TextWordWrap, o.text);
        } else {
            paintPlaceholder(p, r, QStringLiteral("Texto Formatado"));
        }
        break;
    }
    case ObjectType::Picture: {
        QImage img;
        if (!o.pictureData.isEmpty())
            img.loadFromData(o.pictureData);
        // Reached both when there is no embedded picture and when its data cannot be decoded. The
        // placeholder then names the data field, or failing that the linked file, so the user can
        // tell where the picture will come from.
        if (img.isNull()) {
            QString what = QStringLiteral("Imagem");
            if (!o.dataField.isEmpty())
                what += QStringLiteral("\n%1.%2").arg(o.dataSet, o.dataField);
            else if (!o.fileLink.isEmpty())
                what += QStringLiteral("\n%1").arg(o.fileLink);
            paintPlaceholder(p, r, what);
        } else {
            // Without stretching, the image keeps its own pixel size in design units and the clip
            // cuts off the excess. A 200 by 100 image stretched into a 100 by 100 object becomes
            // 100 by 50 with the aspect ratio kept, and 100 by 100 without.
            QSizeF s = img.size();
            if (o.stretched)
                s.scale(r.size(), o.keepAspectRatio ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
            QRectF target(r.topLeft(), s);
            if (o.center)
                target.moveCenter(r.center());
            p.setClipRect(r);
            p.drawImage(target, img);
        }
        break;
    }
    case ObjectType::Line: {
        p.setPen(framePen(o.frame));
        // Only a diagonal line uses both dimensions. Otherwise the longer side decides: a wide
        // object is drawn along its top edge, a tall one along its left edge, and equal sides
        // count as horizontal.
        if (o.diagonal)
            p.drawLine(r.topLeft(), r.bottomRight());
        else if (r.width() >= r.height())
            p.drawLine(r.topLeft(), QPointF(r.right(), r.top()));
        else
            p.drawLine(r.topLeft(), QPointF(r.left(), r.bottom()));
        break;
    }
    case ObjectType::Shape: {
        p.setPen(framePen(o.frame));
        p.setBrush(o.fill.isValid() ? QBrush(o.fill) : Qt::NoBrush);
        switch (o.shape) {
        case ShapeKind::Rectangle:
            p.drawRect(r);
            break;
        case ShapeKind::RoundRectangle: {
            // The corner radius is a share of the shorter side in tenths: 40 by 20 with curve 2
            // gives 20 * 2 / 10 = 4.
            const double c = std::min(r.width(), r.height()) * o.curve / 10.0;
            p.drawRoundedRect(r, c, c);
            break;
        }
        case ShapeKind::Ellipse:
            p.drawEllipse(r);
            break;
        case ShapeKind::Triangle:
            p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
            break;
        case ShapeKind::Diamond:
            p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
            break;
        case ShapeKind::DiagonalDown:
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ShapeKind::DiagonalUp:
            p.drawLine(r.bottomLeft(), r.topRight());
            break;
        }
        break;
    }
    case ObjectType::Barcode: {
        QString data = o.text;
        // An expression, a bracket in the text or blank text means the real value is known only
        // when the report runs, so a sample of the right form is drawn. Fixed text is encoded as
        // it stands.
        if (!o.expression.trimmed().isEmpty() || data.contains(QLatin1Char('[')) || data.trimmed().isEmpty())
            data = barcodeSample(o.barType);
        BarcodeShape shape;
        QString error;
        // The size test protects the divisions below. If encoding fails or the shape is empty, the
        // placeholder names the barcode type instead.
        if (makeBarcode(o.barType, data, o.showText, shape, error) && shape.width > 0 && shape.height > 0) {
            p.translate(r.topLeft());
            // Linear codes are stretched separately in each direction to fill the object. The two
            // matrix types take the smaller factor for both, so their modules stay square: factors
            // 3 and 2 both become 2.
            double sx = r.width() / shape.width, sy = r.height() / shape.height;
            if (o.barType.contains(QLatin1String("QR"), Qt::CaseInsensitive)
                || o.barType.contains(QLatin1String("DataMatrix"), Qt::CaseInsensitive))
                sx = sy = std::min(sx, sy);
            // The scale applies to the bars alone. The texts below are placed by multiplying their
            // positions with sx and sy, so their letters are not stretched. No pen is used, since
            // an outline would make the bars wider.
            p.save();
            p.scale(sx, sy);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const QRectF& bar : shape.bars)
                p.drawRect(bar);
            p.restore();
            // The text at the object's font size, as the engine prints it.
            QFont f(o.font.family());
            // Points become pixels at 96 dpi, so 9 pt gives 12 pixels. Qt reports a non-positive
            // point size for a font set in pixels, and then the pixel size is used directly.
            f.setPixelSize(std::max(1,
                int(std::lround(
                    o.font.pointSizeF() > 0 ? o.font.pointSizeF() * 96.0 / 72.0 : double(o.font.pixelSize())))));
            p.setFont(f);
            p.setPen(Qt::black);
            const QFontMetricsF fm(f, p.device());
            for (const BarcodeShape::Text& t : shape.texts) {
                const double w = fm.horizontalAdvance(t.text);
                double x = t.at.x() * sx;
                // drawText takes the left end of the baseline, so the text is shifted by its
                // measured width: half of it for halign 0 and all of it for 2. Other values start
                // at the given point.
                if (t.halign == 0)
                    x -= w / 2;
                else if (t.halign == 2)
                    x -= w;
                p.drawText(QPointF(x, t.at.y() * sy), t.text);
            }
        } else {
            paintPlaceholder(p, r, QStringLiteral("Código de Barras\n%1").arg(o.barType));
        }
        break;
    }
    }
    p.restore();
    // The frame: what the engine draws, or a faint outline where there is none.
    if (o.type != ObjectType::Line && o.type != ObjectType::Shape) {
        p.save();
        if (o.frame.sides) {
            p.setPen(framePen(o.frame));
            if (o.frame.sides & FrameLeft)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame.sides & FrameRight)
                p.drawLine(r.topRight(), r.bottomRight());
            if (o.frame.sides & FrameTop)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frame.sides & FrameBottom)
                p.drawLine(r.bottomLeft(), r.bottomRight());
        } else {
            p.setPen(QPen(QColor(190, 190, 190), 0, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        p.restore();
    }
}

// Paints from back to front: shadow, paper, margins, then each band with its grid, caption and
// objects, and last the selection. Band outlines and captions are drawn in widget pixels, while
// objects are painted under a scaled painter so that their fonts and pens grow with the zoom.
void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    TemplateNode* page = d_->currentPageNode();
    if (!page)
        return;
    const QFont pageFont = templatePageFont(*page);
    const double z = d_->zoom();
    const QRectF paper = pageRectDesign();
    // The paper with a shadow, the margins dashed.
    p.fillRect(widgetRect(paper).translated(4, 4), QColor(110, 110, 110));
    p.fillRect(widgetRect(paper), Qt::white);
    const PageDef def = pageDef();
    const QRectF printable(mmToPx(def.leftMargin), mmToPx(def.topMargin),
        mmToPx(def.paperWidth - def.leftMargin - def.rightMargin),
        mmToPx(def.paperHeight - def.topMargin - def.bottomMargin));
    p.setPen(QPen(QColor(170, 170, 220), 0, Qt::DashLine));
    p.drawRect(widgetRect(printable));

    const QVector<quint32>& sel = d_->selection();
    for (TemplateNode* b : d_->bands()) {
        const QRectF br = bandRect(*b);
        const QRectF wr = widgetRect(br);
        const QRectF cap = widgetRect(QRectF(br.left(), br.top() - kCaption, br.width(), kCaption));
        // Grid dots over the band.
        if (d_->gridVisible() && d_->gridSize() * z >= 4) {
            p.setPen(QColor(200, 200, 200));
            const double step = d_->gridSize();
            for (double y = 0; y <= br.height(); y += step)
                for (double x = 0; x <= br.width(); x += step)
                    p.drawPoint(toWidget(QPointF(br.left() + x, br.top() + y)));
        }
        p.fillRect(cap, bandCaptionColor(*b));
        QFont cf(QStringLiteral("Arial"));
        // The caption text follows the zoom only between limits: zoom 0.5 gives 5, raised to 7,
        // and anything from 1.5 upwards gives 15 pixels.
        cf.setPixelSize(std::max(7, int(std::lround(10 * std::min(z, 1.5)))));
        p.setFont(cf);
        p.setPen(QColor(60, 60, 60));
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaptionText(*b));
        p.setPen(QPen(sel.contains(b->id) ? QColor(0, 90, 200) : QColor(150, 150, 150), sel.contains(b->id) ? 2 : 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(wr);

        for (const TemplateNode* o : b->elements()) {
            if (!d_->isObject(o)) {
                // An object the designer does not know: kept in the file, shown as a labelled box.
                if (o->hasAttribute(u"Width") && o->hasAttribute(u"Height")) {
                    p.save();
                    p.translate(kMargin, kMargin);
                    p.scale(z, z);
                    const QRectF r = objectRect(*b, *o);
                    p.setPen(QPen(QColor(170, 120, 40), 0, Qt::DashLine));
                    p.setBrush(QColor(255, 244, 214));
                    p.drawRect(r);
                    QFont f(QStringLiteral("Arial"));
                    // The text height follows the box within 7 to 11: a box 13 high gets 9. The
                    // label is cut with an ellipsis to the width less the 3-unit padding on each
                    // side.
                    f.setPixelSize(int(std::clamp(r.height() - 4, 7.0, 11.0)));
                    p.setFont(f);
                    p.setPen(QColor(110, 70, 10));
                    const QString label = QStringLiteral("%1 %2 (não impresso)").arg(o->name, o->attribute(u"Name"));
                    p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(f).elidedText(label, Qt::ElideRight, std::max(1.0, r.width() - 6)));
                    p.restore();
                }
                continue;
            }
            const QRectF design = objectRect(*b, *o);
            p.save();
            p.translate(kMargin, kMargin);
            p.scale(z, z);
            paintObject(p, *o, pageFont, design);
            p.restore();
        }
    }
    // The selection and its handles.
    for (TemplateNode* b : d_->bands())
        for (const TemplateNode* o : b->elements()) {
            if (!sel.contains(o->id))
                continue;
            // Done after all bands are painted, so that no later band covers the marks, and in
            // widget pixels, so that line and handle sizes do not depend on the zoom.
            const QRectF r = widgetRect(objectRect(*b, *o));
            p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            if (sel.size() == 1) {
                p.setPen(QColor(0, 60, 160));
                p.setBrush(Qt::white);
                for (const QRectF& h : handleRects(r))
                    p.drawRect(h);
            }
        }
    if (drag_ == Drag::Rubber) {
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
        p.setBrush(QColor(0, 90, 200, 30));
        p.drawRect(widgetRect(rubber_));
    }
}

// --- mouse

void DesignerCanvas::mousePressEvent(QMouseEvent* e)
{
    // Decides what the press starts, in a fixed order: an armed tool, a resize handle, a band's
    // lower edge, an object, a band's caption, a band's body, and last the empty area, which
    // clears the selection. Buttons other than the left one only bring the focus here.
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF wp = e->position();
    const QPointF dp = toDesign(wp);
    // The press point stays fixed for the whole drag, and every movement is measured from it.
    // start_ is emptied so that rectangles from an earlier drag cannot be applied to this one.
    pressDesign_ = lastDesign_ = dp;
    moved_ = false;
    start_.clear();
    if (d_->toolArmed()) {
        double top = 0;
        TemplateNode* band = bandAtDesignY(dp.y(), &top);
        if (!band)
            return;
        const QRectF br = bandRect(*band);
        const ObjectType t = d_->armedTool();
        // The tool is disarmed before the object is added, so one press places one object; a press
        // off all bands returned above and leaves it armed. The position passed on is relative to
        // the band, and a press on the caption, where y would be negative, places the object at
        // the band's top.
        d_->disarmTool();
        d_->addObject(t, band->id, QPointF(dp.x() - br.left(), std::max(0.0, dp.y() - br.top())));
        return;
    }
    handle_ = handleAt(wp);
    if (handle_ >= 0) {
        drag_ = Drag::Resize;
    } else {
        // A band's lower edge changes its height.
        for (TemplateNode* b : d_->bands()) {
            // The edge can be grabbed within 3 screen pixels, but an object under the pointer has
            // precedence, so objects resting on the lower edge can still be picked.
            const QRectF wr = widgetRect(bandRect(*b));
            if (std::abs(wp.y() - wr.bottom()) <= 3 && wp.x() >= wr.left() && wp.x() <= wr.right()
                && !d_->isObject(d_->node(elementAt(wp)))) {
                drag_ = Drag::BandHeight;
                dragBand_ = b->id;
                startHeight_ = b->number(u"Height", 0);
                d_->select({b->id});
                // Opened before the first change and closed by commitStep in mouseReleaseEvent. A
                // drag that edits nodes must open its step here.
                d_->beginStep();
                return;
            }
        }
        const quint32 id = elementAt(wp);
        TemplateNode* n = d_->node(id);
        const bool add = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (d_->isObject(n)) {
            // With Shift or Ctrl the press toggles the object. A plain press on an object that is
            // already selected leaves the selection alone, which is what lets a whole group be
            // dragged by one of its members. An object just toggled off starts no drag.
            QVector<quint32> s = d_->selection();
            if (add) {
                if (s.contains(id))
                    s.removeAll(id);
                else
                    s << id;
                d_->select(s);
            } else if (!s.contains(id)) {
                d_->select({id});
            }
            drag_ = d_->selection().contains(id) ? Drag::Move : Drag::None;
        } else if (d_->isBand(n)) {
            const QRectF br = bandRect(*n);
            if (dp.y() < br.top()) {
                // The caption selects the band; dragged, it moves the band
                // among the others (its Top is its place in the print order).
                d_->select({id});
                drag_ = Drag::BandMove;
                dragBand_ = id;
                // For a band move this field holds the band's starting Top, not its height;
                // mouseMoveEvent adds the vertical distance to it.
                startHeight_ = n->number(u"Top", 0);
                d_->beginStep();
            } else {
                if (!add)
                    d_->select({id});
                // Selecting by rectangle changes no node, so no step is opened. The band is
                // remembered because mouseReleaseEvent selects it when the rectangle catches
                // nothing.
                drag_ = Drag::Rubber;
                dragBand_ = id;
                rubber_ = QRectF(dp, dp);
            }
        } else {
            d_->select({});
            drag_ = Drag::None;
        }
    }
    // Saves the band-relative rectangle of each selected object. The moves start from these saved
    // values, so rounding to the grid does not add up from one event to the next.
    if (drag_ == Drag::Move || drag_ == Drag::Resize) {
        for (quint32 id : d_->selection())
            for (TemplateNode* b : d_->bands())
                for (const TemplateNode* o : b->elements())
                    if (o->id == id && d_->isObject(o))
                        start_ << Start{id,
                            QRectF(o->number(u"Left", 0), o->number(u"Top", 0), o->number(u"Width", 0),
                                o->number(u"Height", 0))};
        d_->beginStep();
    }
}

// Without a drag it only sets the cursor. During one it recomputes positions from the press point
// and writes them straight into the nodes, so the page shows the result as the mouse moves.
void DesignerCanvas::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF wp = e->position();
    if (!(e->buttons() & Qt::LeftButton) || drag_ == Drag::None) {
        // The cursor tells what a press would do.
        if (d_->toolArmed())
            setCursor(Qt::CrossCursor);
        else if (const int h = handleAt(wp); h >= 0)
            setCursor(h == 1 || h == 5 ? Qt::SizeVerCursor
                    : h == 3 || h == 7 ? Qt::SizeHorCursor
                    : h == 0 || h == 4 ? Qt::SizeFDiagCursor
                                       : Qt::SizeBDiagCursor);
        else
            unsetCursor();
        return;
    }
    const QPointF dp = toDesign(wp);
    const double dx = dp.x() - pressDesign_.x();
    const double dy = dp.y() - pressDesign_.y();
    // Movement under 2 screen pixels in both directions counts as a click, so a slightly shaky
    // press does not shift an object off its place. Once passed, the limit no longer applies, and
    // the object can be dragged back to exactly where it began.
    if (!moved_ && std::abs(dx) * d_->zoom() < 2 && std::abs(dy) * d_->zoom() < 2)
        return;
    if (!moved_ && (drag_ == Drag::BandHeight || drag_ == Drag::BandMove)) {
        // The bands take the places they are shown at before they move.
        d_->normalizeBandTops();
        // Normalizing may rewrite Top, so the starting value taken at the press is read again;
        // otherwise the band would jump at the first move. This happens once per drag, since
        // moved_ is set right after. A height drag keeps its starting value.
        if (drag_ == Drag::BandMove)
            if (TemplateNode* b = d_->node(dragBand_))
                startHeight_ = b->number(u"Top", 0);
    }
    moved_ = true;
    lastDesign_ = dp;
    switch (drag_) {
    case Drag::Move:
        // Each object is snapped from its own starting place plus the distance, not by a shared
        // offset. Top is not limited to 0 here, so an object can travel above its band on the way
        // to another; mouseReleaseEvent then finds the band it belongs to.
        for (const Start& s : start_)
            if (TemplateNode* n = d_->node(s.id)) {
                n->setAttribute(QStringLiteral("Left"), templateNumber(d_->snap(s.rect.left() + dx)));
                n->setAttribute(QStringLiteral("Top"), templateNumber(d_->snap(s.rect.top() + dy)));
            }
        break;
    case Drag::Resize:
        if (!start_.isEmpty())
            if (TemplateNode* n = d_->node(start_.first().id)) {
                // Each handle moves one or two edges of the starting rectangle while the others
                // stay put. A moving edge stops at the opposite one: with edges at 10 and 50, a
                // left edge dragged to 70 is held at 50, so the width becomes 0 and never
                // negative. Only the first saved object is resized.
                QRectF r = start_.first().rect;
                const bool left = handle_ == 0 || handle_ == 6 || handle_ == 7;
                const bool right = handle_ == 2 || handle_ == 3 || handle_ == 4;
                const bool top = handle_ == 0 || handle_ == 1 || handle_ == 2;
                const bool bottom = handle_ == 4 || handle_ == 5 || handle_ == 6;
                if (left)
                    r.setLeft(std::min(d_->snap(r.left() + dx), r.right()));
                if (right)
                    r.setRight(std::max(d_->snap(r.right() + dx), r.left()));
                if (top)
                    r.setTop(std::min(d_->snap(r.top() + dy), r.bottom()));
                if (bottom)
                    r.setBottom(std::max(d_->snap(r.bottom() + dy), r.top()));
                n->setAttribute(QStringLiteral("Left"), templateNumber(r.left()));
                n->setAttribute(QStringLiteral("Top"), templateNumber(r.top()));
                n->setAttribute(QStringLiteral("Width"), templateNumber(r.width()));
                n->setAttribute(QStringLiteral("Height"), templateNumber(r.height()));
            }
        break;
    case Drag::BandHeight:
        if (TemplateNode* b = d_->node(dragBand_)) {
            const double h = std::max(0.0, d_->snap(startHeight_ + dy));
            // Measured against the height the band has now, not the one at the press, because the
            // bands below already carry the earlier shifts. Going from 100 to 110 and then 112
            // moves them by 10 and then 2. The new height must therefore be stored after they are
            // shifted.
            const double delta = h - b->number(u"Height", 0);
            const double top = b->number(u"Top", 0);
            // The bands below follow.
            for (TemplateNode* other : d_->bands())
                if (other != b && other->number(u"Top", 0) > top)
                    other->setAttribute(QStringLiteral("Top"), templateNumber(other->number(u"Top", 0) + delta));
            b->setAttribute(QStringLiteral("Height"), templateNumber(h));
        }
        break;
    case Drag::BandMove:
        if (TemplateNode* b = d_->node(dragBand_))
            b->setAttribute(QStringLiteral("Top"), templateNumber(std::max(0.0, d_->snap(startHeight_ + dy))));
        break;
    case Drag::Rubber:
        rubber_ = QRectF(pressDesign_, dp).normalized();
        break;
    case Drag::None:
        break;
    }
    // The canvas may have to grow or shrink with the bands, so its size is settled before the
    // repaint is requested.
    updateGeometryFromPage();
    update();
}

// Ends the drag: a selection rectangle becomes a selection, moved objects go to the band they were
// dropped on, and drags that opened a step commit it.
void DesignerCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Drag was = drag_;
    // Cleared before anything else, with the old value kept in a local, so that repaints from here
    // on draw no selection rectangle and hovering works again.
    drag_ = Drag::None;
    if (was == Drag::Rubber) {
        QVector<quint32> picked;
        if (moved_) {
            // Touching an object is enough to pick it. The extra unit on the right and bottom is
            // needed because QRectF::intersects is false for a rectangle without width or height,
            // and a straight line can be stored that way.
            for (TemplateNode* b : d_->bands())
                for (const TemplateNode* o : b->elements())
                    if (d_->isObject(o) && rubber_.intersects(objectRect(*b, *o).normalized().adjusted(0, 0, 1, 1)))
                        picked << o->id;
            if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
                picked = d_->selection() + picked;
            // An empty rectangle selects the band it was started on. A press without movement does
            // not come here and keeps what mousePressEvent selected.
            d_->select(picked.isEmpty() ? QVector<quint32>{dragBand_} : picked);
        }
        update();
        return;
    }
    if (was == Drag::Move && moved_) {
        // An object dropped over another band of the page moves into it.
        QVector<quint32> ids;
        // Ids are collected instead of node pointers, because moving nodes between child lists can
        // leave pointers invalid. Each node is looked up again when its turn comes.
        for (const Start& s : start_)
            ids << s.id;
        for (quint32 id : ids) {
            TemplateNode* parent = d_->parentOf(id);
            TemplateNode* n = d_->node(id);
            if (!parent || !n)
                continue;
            const QRectF r = objectRect(*parent, *n);
            double targetTop = 0;
            // The object belongs to the band under a point up to 4 units below its top edge, so
            // one whose top is exactly on a band's start is judged by its inside. With no band at
            // that height it stays with its parent.
            TemplateNode* target = bandAtDesignY(r.top() + std::min(r.height(), 4.0), &targetTop);
            if (target && target != parent && target->id != parent->id) {
                // The same place on the page is expressed relative to the new band: a top at 230
                // over a band starting at 200 gives 30 before snapping. Left needs no change,
                // since bandRect gives all bands of the page the same left edge.
                const double newTop = d_->snap(r.top() - targetTop);
                // Copied before the erase, which destroys the node n points to. The copy keeps its
                // id, so the selection and the growing loop below still find it, and the target is
                // looked up anew once the erase is done.
                TemplateNode moved = *n;
                moved.setAttribute(QStringLiteral("Top"), templateNumber(std::max(0.0, newTop)));
                const quint32 targetId = target->id;
                std::erase_if(parent->children, [id](const TemplateNode& c) { return c.isElement() && c.id == id; });
                d_->node(targetId)->children.push_back(std::move(moved));
            }
        }
        // The band an object was dropped on grows to hold it.
        for (quint32 id : ids)
            if (TemplateNode* n = d_->node(id))
                if (TemplateNode* parent = d_->parentOf(id); parent && d_->isBand(parent))
                    d_->growBandToFit(*parent, *n);
    }
    // Commits even if nothing moved, because mousePressEvent opened the step for each of these
    // drags and every beginStep needs its end.
    if (was == Drag::Move || was == Drag::Resize || was == Drag::BandHeight || was == Drag::BandMove)
        d_->commitStep();
}

// Works for bands as well as objects, since elementAt returns either. The selection is set first
// because editSelected takes no id, and the drag state is cleared so that the release that follows
// a double click has nothing to commit.
void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    const quint32 id = elementAt(e->position());
    if (!id)
        return;
    d_->select({id});
    drag_ = Drag::None;
    d_->editSelected();
}

void DesignerCanvas::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // The factors are inverses, so one notch in and one out come back to the same zoom: 1 *
        // 1.25 * 0.8 = 1. Without Ctrl the event goes to the base class, which lets the scroll
        // area around the canvas scroll.
        d_->setZoom(d_->zoom() * (e->angleDelta().y() > 0 ? 1.25 : 0.8));
        e->accept();
        return;
    }
    QWidget::wheelEvent(e);
}

// --- keys

void DesignerCanvas::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Arrow keys move by a full grid step while snapping is on, and by 1 unit with Ctrl held or
    // snapping off. With Shift the same distance changes the size instead of the position.
    const double step = ctrl || !d_->snapToGrid() ? 1 : d_->gridSize();
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        d_->deleteSelection();
        return;
    case Qt::Key_Escape:
        // Escape undoes one thing at a time: the first press drops an armed tool and keeps the
        // selection, and only the next one clears it.
        if (d_->toolArmed())
            d_->disarmTool();
        else
            d_->select({});
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        d_->editSelected();
        return;
    default:
        // Keys not used here go to the base class, so that parent widgets can still act on them.
        QWidget::keyPressEvent(e);
        return;
    }
    if (shift)
        d_->resizeSelection(dx, dy);
    else
        d_->moveSelection(dx, dy);
}

// Steps through the objects in band order and wraps at both ends. With nothing selected, or a band
// selected, the position is -1, so Tab goes to the first object and Shift+Tab to the last. For
// three objects, next from 2 gives 3 % 3 = 0. A page without objects lets the focus leave as
// usual.
bool DesignerCanvas::focusNextPrevChild(bool next)
{
    // Tab walks the objects of the page instead of leaving the canvas.
    QVector<quint32> all;
    for (TemplateNode* b : d_->bands())
        for (const TemplateNode* o : b->elements())
            if (d_->isObject(o))
                all << o->id;
    if (all.isEmpty())
        return QWidget::focusNextPrevChild(next);
    int at = d_->selection().isEmpty() ? -1 : int(all.indexOf(d_->selection().first()));
    at = next ? (at + 1) % int(all.size()) : (at <= 0 ? int(all.size()) - 1 : at - 1);
    d_->select({all[at]});
    return true;
}

// --- fields dropped from the data tree

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* e)
{
    // Accepts the designer's own format, and also any drag begun in the data tree or its viewport,
    // for which dropEvent reads the tree's current item instead of the payload.
    if (e->mimeData()->hasFormat(QString::fromLatin1(kDesignerFieldFormat)) || e->source() == d_->dataTree()
        || e->source() == d_->dataTree()->viewport())
        e->acceptProposedAction();
}

// Qt sends move events only after the enter event was accepted, so the source is not tested again.
// Whether there is a band under the pointer is decided at the drop.
void DesignerCanvas::dragMoveEvent(QDragMoveEvent* e)
{
    e->acceptProposedAction();
}

// Finds the data set and field, then the band under the pointer, and has bindField place the field
// there. If any of these is missing, the drop leaves the page as it was.
void DesignerCanvas::dropEvent(QDropEvent* e)
{
    QString ds, field;
    if (e->mimeData()->hasFormat(QString::fromLatin1(kDesignerFieldFormat))) {
        const QStringList parts = QString::fromUtf8(e->mimeData()->data(QString::fromLatin1(kDesignerFieldFormat)))
                                      .split(QLatin1Char('\n'));
        // value() returns an empty string for a missing part, so a payload without a line feed
        // ends at the check below instead of reading past the list.
        ds = parts.value(0);
        field = parts.value(1);
    } else if (QTreeWidgetItem* item = d_->dataTree()->currentItem()) {
        // Tree items carry the data set in UserRole and the field in the role after it. An item
        // that lacks either one is ignored below.
        ds = item->data(0, Qt::UserRole).toString();
        field = item->data(0, Qt::UserRole + 1).toString();
    }
    if (ds.isEmpty() || field.isEmpty())
        return;
    const QPointF dp = toDesign(e->position());
    double top = 0;
    TemplateNode* band = bandAtDesignY(dp.y(), &top);
    if (!band)
        return;
    d_->select({});
    // Passed relative to the band, as an object's Left and Top are stored. A drop on the caption
    // lies above the band's top, so y is raised to 0.
    d_->bindField(ds, field, band->id, QPointF(dp.x() - bandRect(*band).left(), std::max(0.0, dp.y() - top)));
    e->acceptProposedAction();
}

// ---------------------------------------------------------------------------

DesignerRuler::DesignerRuler(ReportDesigner* designer, Qt::Orientation orientation, QScrollArea* scroll)
    : QWidget(designer), d_(designer), orientation_(orientation), scroll_(scroll)
{
    // The thickness of 22 is fixed here and repeated in paintEvent, where ticks start at 22 and
    // the border line runs at 21; the numbers have to change together. The scroll area is read at
    // each paint and must live as long as the ruler does.
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("rgHorizontal") : QStringLiteral("rgVertical"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(22);
    else
        setFixedWidth(22);
}

QSize DesignerRuler::sizeHint() const
{
    return QSize(22, 22);
}

// Draws millimetre ticks and centimetre numbers counted from the paper's edge. It reads zoom and
// scroll position anew each time and keeps no copy, so the ruler has to be repainted whenever
// either of them changes.
void DesignerRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(248, 248, 240));
    p.setPen(QColor(120, 120, 120));
    const bool h = orientation_ == Qt::Horizontal;
    const int scrolled = h ? scroll_->horizontalScrollBar()->value() : scroll_->verticalScrollBar()->value();
    // The canvas's origin in this ruler's pixels, then one tick per millimetre.
    const double origin = DesignerCanvas::kMargin - scrolled;
    const double perMm = mmToPx(1) * d_->zoom();
    const int length = h ? width() : height();
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    p.setFont(f);
    // Only the millimetres inside the visible stretch are visited. With origin -100 and 4 pixels
    // per millimetre the first is 25. The loop starts at 0 at the lowest, so nothing is drawn
    // before the paper's edge.
    const int firstMm = int(std::floor(-origin / perMm));
    const int lastMm = int(std::ceil((length - origin) / perMm));
    // A centimetre under 24 pixels is too narrow for a number each: at 2 pixels per millimetre it
    // has 20, so only every fifth is labelled, at 50, 100 and so on. At 4 it has 40, and each one
    // gets its number.
    const int labelEvery = perMm * 10 < 24 ? 5 : 1; // centimetres between labels
    for (int mm = std::max(0, firstMm); mm <= lastMm; ++mm) {
        const double at = origin + mm * perMm;
        // The length tells the unit: 30 mm gets 10 pixels, 35 mm gets 6 and 37 mm gets 3. Below 2
        // pixels per millimetre the shortest ticks would run together and are left out.
        const int size = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        if (perMm < 2 && mm % 5 != 0)
            continue;
        if (h)
            p.drawLine(QPointF(at, 22), QPointF(at, 22 - size));
        else
            p.drawLine(QPointF(22, at), QPointF(22 - size, at));
        if (mm % (10 * labelEvery) == 0 && mm > 0) {
            const QString t = QString::number(mm / 10);
            if (h)
                p.drawText(QRectF(at + 2, 0, 30, 12), Qt::AlignLeft | Qt::AlignTop, t);
            else
                p.drawText(QRectF(0, at + 1, 14, 12), Qt::AlignRight | Qt::AlignTop, t);
        }
    }
    p.setPen(QColor(180, 180, 180));
    if (h)
        p.drawLine(0, 21, width(), 21);
    else
        p.drawLine(21, 0, 21, height());
}

} // namespace qv::report
