/*
 * Paints prepared report pages and single items with QPainter, and lays out rich text runs. The
 * image functions create an image, set its resolution and give a painter on it to PageRenderer,
 * which takes its scale from the device and picks a drawing method by item kind. Item rectangles
 * are in units of 1/96 inch, so a page can go to devices of different resolutions. layoutRuns()
 * serves both measuring and painting on one fixed surface, so a height from richRunsHeight()
 * agrees with what paintRichRuns() draws.
 */
#include "platform/report/render.h"

#include "platform/report/template.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv::report {

namespace {

// Remembers the last text font and pen colour so that consecutive text items skip setFont() and
// setPen(). A method that leaves the painter with another pen or font must therefore reset
// textPen_ or currentFont_. The report and the painter are held by reference and must outlive the
// renderer.
class PageRenderer {
public:
    PageRenderer(const PreparedReport& r, QPainter& p) : r_(r), p_(p)
    {
        QPaintDevice* dev = p.device();
        const double dpi = dev ? dev->logicalDpiX() : 96.0;
        // On a 300 dpi device an item 96 units wide becomes 300 pixels.
        s_ = dpi / 96.0;
        // One slot per text style, filled by metrics() on first use. The vector keeps its size
        // afterwards, so returned references stay valid.
        metrics_.resize(r.textStyles.size());
    }

    void paint(const PreparedPage& page)
    {
        hints();
        for (const PreparedItem& it : page.items)
            paint(it);
    }

    void paintOne(const PreparedItem& it)
    {
        hints();
        paint(it);
    }

private:
    void hints()
    {
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    void paint(const PreparedItem& it)
    {
        switch (it.kind) {
        case PreparedItem::Text:
            text(it);
            break;
        case PreparedItem::Box:
            box(it);
            break;
        case PreparedItem::Line:
            line(it);
            break;
        case PreparedItem::Ellipse:
        case PreparedItem::RoundRect:
        case PreparedItem::Polygon:
            shape(it);
            break;
        case PreparedItem::Image:
            image(it);
            break;
        case PreparedItem::Barcode:
            barcode(it);
            break;
        case PreparedItem::Rich:
            rich(it);
            break;
        }
    }

    QRectF dev(const QRectF& r) const { return QRectF(r.x() * s_, r.y() * s_, r.width() * s_, r.height() * s_); }

    const QFontMetricsF& metrics(int style)
    {
        auto& m = metrics_[size_t(style)];
        if (!m)
            m.emplace(r_.textStyles[size_t(style)].font, p_.device());
        return *m;
    }

    void usePen(const QColor& c, double width, Qt::PenStyle style)
    {
        QPen pen(c);
        // A width of 0 would make Qt draw a one-pixel line at any scale. The flat cap below keeps
        // lines from running past their end points.
        pen.setWidthF(std::max(0.1, width * s_));
        pen.setStyle(style);
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
    }

    void text(const PreparedItem& it)
    {
        const TextStyle& st = r_.textStyles[size_t(it.style)];
        const QString t = r_.itemText(it);
        if (t.isEmpty())
            return;
        // Compares font ids and not style indices, so styles that share an id must have the same
        // font.
        if (currentFont_ != st.fontId) {
            p_.setFont(st.font);
            currentFont_ = st.fontId;
        }
        if (penColor_ != st.color || !textPen_) {
            p_.setPen(st.color);
            penColor_ = st.color;
            textPen_ = true;
        }
        QRectF box = dev(it.rect);
        const bool clip = it.flags & ItemClip;
        const bool rotated = st.rotation != 0;
        if (clip || rotated)
            p_.save();
        // Set before the rotation, so the clip is the item's unrotated rectangle.
        if (clip)
            p_.setClipRect(box, Qt::IntersectClip);
        // The origin moves to the middle of the box, and the negated angle turns the text
        // counterclockwise. For 90 and 270 the sides are swapped: a box 20 wide and 100 high
        // becomes QRectF(-50, -10, 100, 20), so the alignment below works along the text.
        if (rotated) {
            const QPointF c = box.center();
            p_.translate(c);
            p_.rotate(-st.rotation);
            if (st.rotation == 90 || st.rotation == 270)
                box = QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width());
            else
                box = QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        }
        const double lh = st.lineHeight * s_;
        const double gx = st.gapX * s_;
        const double gy = st.gapY * s_;
        const bool single = !t.contains(QLatin1Char('\n')) && !t.contains(QLatin1Char('\v'));
        int lines = 1;
        if (!single)
            for (const QChar c : t)
                if (c == QLatin1Char('\n') || c == QLatin1Char('\v'))
                    ++lines;
        // Three lines of height 16 with a spacing of 2 give 3 * 16 - 2 = 46. Centring ignores
        // gapY, and a block taller than the box starts above it.
        const double blockH = lines * lh - st.spacing * s_; // no spacing under the last line
        double y = box.top() + gy;
        if (st.vAlign == int(VAlign::Center))
            y = box.top() + (box.height() - blockH) / 2;
        else if (st.vAlign == int(VAlign::Bottom))
            y = box.bottom() - gy - blockH;
        const double asc = st.ascent * s_;
        if (single) {
            // it.width is in unscaled units and saves measuring the line; -1 makes drawLine()
            // measure it.
            drawLine(t, st, box, gx, y + asc, false, rotated ? -1.0 : double(it.width));
        } else {
            int start = 0;
            const int n = int(t.size());
            // Runs to i == n so that the text after the last separator is drawn too. "a b\vc"
            // gives "a b" with soft set, then "c" without it; soft matters only for justified
            // text.
            for (int i = 0; i <= n; ++i) {
                if (i < n && t[i] != QLatin1Char('\n') && t[i] != QLatin1Char('\v'))
                    continue;
                const bool soft = i < n && t[i] == QLatin1Char('\v');
                drawLine(t.mid(start, i - start), st, box, gx, y + asc, soft);
                y += lh;
                start = i + 1;
            }
        }
        if (clip || rotated) {
            p_.restore();
            currentFont_ = -1;
            textPen_ = false;
        }
    }

    void drawLine(const QString& line, const TextStyle& st, const QRectF& box, double gx, double baseline, bool soft,
        double knownWidth = -1)
    {
        if (line.isEmpty())
            return;
        const int align = st.hAlign;
        if (align == int(HAlign::Left)) {
            p_.drawText(QPointF(box.left() + gx, baseline), line);
            return;
        }
        // The index comes from the address, so st must be an element of r_.textStyles and not a
        // copy.
        const QFontMetricsF& fm = metrics(int(&st - r_.textStyles.data()));
        const double avail = box.width() - 2 * gx;
        // Justifies by widening the gaps: with 200 available, three words of 170 in total get (200
        // - 170) / 2 = 15 per gap. A single word, or words too wide for the box, fall through and
        // start at the left, as does a line without a soft break.
        if (align == int(HAlign::Block) && soft) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() > 1) {
                double wsum = 0;
                for (const QString& w : words)
                    wsum += fm.horizontalAdvance(w);
                const double gap = (avail - wsum) / (words.size() - 1);
                if (gap > 0) {
                    double x = box.left() + gx;
                    for (const QString& w : words) {
                        p_.drawText(QPointF(x, baseline), w);
                        x += fm.horizontalAdvance(w) + gap;
                    }
                    return;
                }
            }
        }
        if (align == int(HAlign::Block)) {
            p_.drawText(QPointF(box.left() + gx, baseline), line);
            return;
        }
        const double w = knownWidth >= 0 ? knownWidth * s_ : fm.horizontalAdvance(line);
        const double x = align == int(HAlign::Right) ? box.right() - gx - w : box.left() + gx + (avail - w) / 2;
        p_.drawText(QPointF(x, baseline), line);
    }

    void box(const PreparedItem& it)
    {
        const BoxStyle& bs = r_.boxStyles[size_t(it.style)];
        const QRectF r = dev(it.rect);
        // The fill comes first so that the frame lies on top. Without sides the pen is not
        // touched, and the remembered text pen stays valid.
        if (bs.fill.isValid())
            p_.fillRect(r, bs.fill);
        if (!bs.sides)
            return;
        usePen(bs.color, bs.width, bs.penStyle);
        textPen_ = false;
        if (bs.sides == 15) {
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(r);
            return;
        }
        if (bs.sides & FrameTop)
            p_.drawLine(r.topLeft(), r.topRight());
        if (bs.sides & FrameBottom)
            p_.drawLine(r.bottomLeft(), r.bottomRight());
        if (bs.sides & FrameLeft)
            p_.drawLine(r.topLeft(), r.bottomLeft());
        if (bs.sides & FrameRight)
            p_.drawLine(r.topRight(), r.bottomRight());
    }

    void line(const PreparedItem& it)
    {
        const BoxStyle& bs = r_.boxStyles[size_t(it.style)];
        usePen(bs.color, bs.width, bs.penStyle);
        textPen_ = false;
        const QRectF r = dev(it.rect);
        // Follows the diagonal of the rectangle, so zero height gives a horizontal line and zero
        // width a vertical one.
        p_.drawLine(r.topLeft(), r.bottomRight());
    }

    void shape(const PreparedItem& it)
    {
        const BoxStyle& bs = r_.boxStyles[size_t(it.style)];
        const QRectF r = dev(it.rect);
        usePen(bs.color, bs.width, bs.penStyle);
        textPen_ = false;
        p_.setBrush(bs.fill.isValid() ? QBrush(bs.fill) : QBrush(Qt::NoBrush));
        if (it.kind == PreparedItem::Ellipse) {
            p_.drawEllipse(r);
        } else if (it.kind == PreparedItem::RoundRect) {
            // Here ref is the radius in twentieths of the shorter side: 10 on a shape of 40 by 20
            // gives 10, fully round ends. A negative ref counts as 0.
            const double radius = std::min(r.width(), r.height()) * std::max(0, it.ref) / 20.0;
            p_.drawRoundedRect(r, radius, radius);
        } else {
            // Here ref selects a polygon whose points are fractions of the rectangle: x = 0.5 with
            // left 10 and width 40 lands at 30.
            const QPolygonF& unit = r_.polygons[size_t(it.ref)];
            QPolygonF poly;
            for (const QPointF& q : unit)
                poly << QPointF(r.left() + q.x() * r.width(), r.top() + q.y() * r.height());
            if (poly.size() == 2)
                p_.drawLine(poly[0], poly[1]);
            else
                p_.drawPolygon(poly);
        }
        p_.setBrush(Qt::NoBrush);
    }

    void rich(const PreparedItem& it)
    {
        // With ItemRuns, ref is an index into richRuns, otherwise into the documents of richTexts.
        // An index out of range or an empty document slot draws nothing. Without a style the gaps
        // are 2 and 1.
        if (it.flags & ItemRuns) {
            if (it.ref < 0 || size_t(it.ref) >= r_.richRuns.size())
                return;
            const TextStyle* ts = it.style >= 0 ? &r_.textStyles[size_t(it.style)] : nullptr;
            const double gx = ts ? ts->gapX : 2, gy = ts ? ts->gapY : 1;
            p_.save();
            // After the scale, coordinates are in 1/96 inch again, which is what the run layout
            // uses.
            p_.translate(it.rect.x() * s_ + gx * s_, it.rect.y() * s_ + gy * s_);
            p_.scale(s_, s_);
            p_.setClipRect(QRectF(0, 0, it.rect.width() - gx, it.rect.height() - gy), Qt::IntersectClip);
            paintRichRuns(p_, r_.richRuns[size_t(it.ref)], it.rect.height() - gy);
            p_.restore();
            currentFont_ = -1;
            textPen_ = false;
            return;
        }
        if (it.ref < 0 || size_t(it.ref) >= r_.richTexts.size() || !r_.richTexts[size_t(it.ref)])
            return;
        QTextDocument* doc = r_.richTexts[size_t(it.ref)].get();
        const TextStyle* ts = it.style >= 0 ? &r_.textStyles[size_t(it.style)] : nullptr;
        const double gx = ts ? ts->gapX : 2, gy = ts ? ts->gapY : 1;
        p_.save();
        // A part of a text split across pages shows the text from `offset` to `width`.
        const double start = it.offset;
        // Offset 300, width 450, height 200 and gap 1 give min(199, 150) = 150, so the text from
        // 300 to 450 is shown. A width of 0 or less sets no end.
        const double visible
            = it.width > 0 ? std::min(it.rect.height() - gy, double(it.width) - start) : it.rect.height() - gy;
        p_.translate(it.rect.x() * s_ + gx * s_, it.rect.y() * s_ + gy * s_);
        p_.scale(s_, s_);
        p_.translate(0, -start);
        doc->drawContents(&p_, QRectF(0, start, it.rect.width() - gx, visible));
        p_.restore();
    }

    void image(const PreparedItem& it)
    {
        const QImage& img = r_.images[size_t(it.ref)];
        if (img.isNull())
            return;
        const QRectF r = dev(it.rect);
        QRectF target = r;
        if (!(it.flags & ItemStretch)) {
            // The natural size follows the image's own resolution, or 96 dpi if it has none: 600
            // pixels at 300 dpi take 192 units. What exceeds the item is clipped below.
            const double dpi = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96.0;
            target.setSize(QSizeF(img.width() * 96.0 / dpi * s_, img.height() * 96.0 / dpi * s_));
        } else if (it.flags & ItemKeepAspect) {
            QSizeF sz = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            target.setSize(sz);
        }
        if (it.flags & ItemCenter)
            target.moveCenter(r.center());
        p_.save();
        p_.setClipRect(r, Qt::IntersectClip);
        p_.drawImage(target, img);
        p_.restore();
        currentFont_ = -1;
        textPen_ = false;
    }

    void barcode(const PreparedItem& it)
    {
        const BarcodeShape& b = r_.barcodes[size_t(it.ref)];
        if (b.width <= 0 || b.height <= 0)
            return;
        QRectF r = dev(it.rect);
        double sx = r.width() / b.width;
        double sy = r.height() / b.height;
        if (b.texts.isEmpty() && std::fabs(b.width - b.height) < 1.0) {
            // Square symbols (QR, Data Matrix) keep their shape.
            sx = sy = std::min(sx, sy);
            const QSizeF sz(b.width * sx, b.height * sy);
            QRectF c(QPointF(0, 0), sz);
            c.moveCenter(r.center());
            r = c;
        }
        // A pen would add an outline and widen the bars.
        p_.setPen(Qt::NoPen);
        p_.setBrush(Qt::black);
        for (const QRectF& bar : b.bars)
            p_.drawRect(QRectF(r.left() + bar.x() * sx, r.top() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
        p_.setBrush(Qt::NoBrush);
        if (!b.texts.isEmpty()) {
            p_.setPen(Qt::black);
            QFont f(b.textFamily.isEmpty() ? QStringLiteral("DejaVu Sans") : b.textFamily);
            for (const auto& t : b.texts) {
                // At the object's font size (device pixels), else at the symbol's.
                const double px = b.textFamily.isEmpty() ? t.size * sy * 0.9 : b.textPx * s_;
                f.setPixelSize(std::max(1, int(std::lround(px))));
                p_.setFont(f);
                QFontMetricsF fm(f, p_.device());
                const double w = fm.horizontalAdvance(t.text);
                double x = r.left() + t.at.x() * sx;
                // 0 centres the text on its point, 2 ends it there, and other values start it
                // there.
                if (t.halign == 0)
                    x -= w / 2;
                else if (t.halign == 2)
                    x -= w;
                p_.drawText(QPointF(x, r.top() + t.at.y() * sy), t.text);
            }
        }
        currentFont_ = -1;
        textPen_ = false;
    }

    const PreparedReport& r_;
    QPainter& p_;
    double s_ = 1;
    std::vector<std::optional<QFontMetricsF>> metrics_;
    int currentFont_ = -1;
    QColor penColor_;
    bool textPen_ = false;
};

} // namespace

// An invalid page number paints nothing. The painter's pen, brush, font and render hints are not
// restored afterwards.
void renderPage(const PreparedReport& report, int page, QPainter& painter)
{
    if (page < 0 || page >= report.pageCount())
        return;
    PageRenderer r(report, painter);
    r.paint(report.pages[size_t(page)]);
}

namespace {

QPaintDevice* runsDevice()
{
    // 3780 dots per metre is about 96 dpi, the unit of the item rectangles. Measuring here and not
    // on the target device keeps line breaks independent of its resolution.
    static QImage surface = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &surface;
}

// Lays out each paragraph; `each` gets the layout of every paragraph in turn.
template <typename Fn> double layoutRuns(const RichRuns& runs, Fn each)
{
    double y = 0;
    static const std::vector<QTextCharFormat> none;
    const std::vector<QTextCharFormat>& formats = runs.formats ? *runs.formats : none;
    for (const RichRuns::Paragraph& para : runs.paragraphs) {
        QFont font = runs.font;
        QList<QTextLayout::FormatRange> ranges;
        for (const RichRuns::FormatRange& fr : para.ranges) {
            if (fr.format < 0 || size_t(fr.format) >= formats.size())
                continue;
            // A range starting at 0 also sets the paragraph's base font, even with length 0, which
            // gives an empty paragraph its line height. Attributes it does not set come from
            // runs.font.
            if (fr.start == 0)
                font = formats[size_t(fr.format)].font().resolve(runs.font);
            if (fr.length > 0)
                ranges.append({fr.start, fr.length, formats[size_t(fr.format)]});
        }
        QTextLayout layout(para.text, font, runsDevice());
        QTextOption opt(Qt::Alignment(para.alignment));
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.setFormats(ranges);
        y += para.topMargin;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, runs.width));
            // y runs on across paragraphs, so each layout holds its final position and can be
            // drawn at (0, 0).
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        // The layout lives only for this iteration, so the callback must not keep it.
        each(layout);
        y += para.bottomMargin;
    }
    return y;
}

} // namespace

double richRunsHeight(const RichRuns& runs)
{
    return layoutRuns(runs, [](const QTextLayout&) {});
}

void paintRichRuns(QPainter& painter, const RichRuns& runs, double visible)
{
    layoutRuns(runs, [&](const QTextLayout& layout) {
        // Skips paragraphs that begin below the visible part. One that begins inside it is drawn
        // whole and needs the caller's clip; a negative value draws everything.
        if (visible >= 0 && layout.lineCount() > 0 && layout.lineAt(0).y() > visible)
            return;
        layout.draw(&painter, QPointF(0, 0));
    });
}

QImage renderPageImage(const PreparedReport& report, int page, double dpi)
{
    if (page < 0 || page >= report.pageCount())
        return {};
    const PreparedPage& pg = report.pages[size_t(page)];
    const QSize size(
        int(std::lround(pg.sizeMm.width() / 25.4 * dpi)), int(std::lround(pg.sizeMm.height() / 25.4 * dpi)));
    QImage img(size, QImage::Format_RGB32);
    // Has to be set before painting, because PageRenderer reads its scale from it. 96 dpi gives
    // 3780, and a page of 210 by 297 mm is then 794 by 1123 pixels.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(report, page, p);
    p.end();
    return img;
}

QImage renderItemImage(const PreparedReport& report, const PreparedItem& item, double dpi)
{
    const double k = dpi / 96.0;
    // Rounded up and at least 1, so a line without height still gets a pixel: 100.2 by 0 at 192
    // dpi gives 201 by 1.
    const QSize size(
        std::max(1, int(std::ceil(item.rect.width() * k))), std::max(1, int(std::ceil(item.rect.height() * k))));
    // Callers get a null image for an item this large and must be ready for it.
    if (size.width() > 16384 || size.height() > 16384)
        return {};
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Moves the item's corner to the origin. The offset is in device pixels, because the renderer
    // scales coordinates itself and the painter has no scale.
    p.translate(-item.rect.x() * k, -item.rect.y() * k);
    PageRenderer(report, p).paintOne(item);
    p.end();
    return img;
}

} // namespace qv::report
