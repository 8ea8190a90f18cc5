#include "platform/report/export.h"

#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/report/template.h"
#include "platform/text/rtf.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace qv::report {

namespace {

constexpr int kMaxXlsxRows = 1048576;
constexpr int kMaxXlsxColumns = 16384;

struct GridCell {
    int row = 0;
    int col = 0;
    QString text;
    int style = -1;
    int rich = -1; // index of the rich text, -1 for plain text
    int runs = -1; // index of the rich text kept as runs
    double left = 0, right = 0; // where the text's box lies, design pixels
    double top = 0, height = 0;
    bool textValue = false; // a text value: never a number in a spreadsheet
};

struct Grid {
    QVector<double> colX; // design pixels from the paper's left edge
    QVector<double> colWidth;
    QVector<double> rowHeight;
    QVector<double> rowTop; // design pixels from the paper's top edge
    QVector<int> pageFirstRow; // the first row of each page
    std::vector<GridCell> cells; // by row, then column
};

struct Piece {
    QRectF rect;
    QString text;
    int style;
    int rich;
    int runs;
    bool textValue;
};

// Lays the texts of every page on rows and columns; texts that start within
// `tolerance` design pixels of each other share a column (or a row).
Grid buildGrid(const PreparedReport& r, double tolerance)
{
    std::vector<std::vector<Piece>> pages(size_t(r.pageCount()));
    QVector<double> lefts;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PreparedItem& it : r.pages[size_t(p)].items) {
            if (it.kind != PreparedItem::Text && it.kind != PreparedItem::Rich)
                continue;
            // The parts of a rich text split across sheets are one text here.
            if (it.kind == PreparedItem::Rich && it.offset > 0)
                continue;
            QString text = r.itemText(it);
            if (it.kind == PreparedItem::Text) {
                text.replace(QLatin1Char('\v'), QLatin1Char(' '));
            }
            if (text.trimmed().isEmpty())
                continue;
            const bool runs = it.kind == PreparedItem::Rich && (it.flags & ItemRuns);
            const bool rich = it.kind == PreparedItem::Rich && !runs;
            pages[size_t(p)].push_back(
                {it.rect, text, it.style, rich ? it.ref : -1, runs ? it.ref : -1, bool(it.flags & ItemTextValue)});
            lefts << it.rect.left();
        }
    Grid g;
    std::sort(lefts.begin(), lefts.end());
    for (double x : lefts)
        if (g.colX.isEmpty() || x - g.colX.last() > tolerance)
            g.colX << x;
    auto columnOf = [&](double x) {
        const auto it = std::upper_bound(g.colX.begin(), g.colX.end(), x + tolerance);
        return std::max(0, int(it - g.colX.begin()) - 1);
    };
    QVector<double> rights(g.colX.size(), 0);
    int row = 0;
    for (auto& items : pages) {
        g.pageFirstRow << row;
        std::stable_sort(items.begin(), items.end(), [](const Piece& a, const Piece& b) {
            return a.rect.top() < b.rect.top() || (a.rect.top() == b.rect.top() && a.rect.left() < b.rect.left());
        });
        double rowTop = -1e9;
        double rowBottom = 0;
        std::vector<GridCell> rowCells;
        auto flush = [&](double nextTop) {
            if (rowCells.empty())
                return;
            // Down to the next row of the page, or as tall as the row's texts.
            const double h = nextTop > rowTop ? nextTop - rowTop : rowBottom - rowTop;
            g.rowHeight << std::max(10.0, h);
            g.rowTop << rowTop;
            std::stable_sort(
                rowCells.begin(), rowCells.end(), [](const GridCell& a, const GridCell& b) { return a.col < b.col; });
            for (GridCell& c : rowCells) {
                if (!g.cells.empty() && g.cells.back().row == c.row && g.cells.back().col == c.col && c.rich < 0
                    && g.cells.back().rich < 0 && c.runs < 0 && g.cells.back().runs < 0) {
                    g.cells.back().text += QLatin1Char(' ') + c.text;
                    continue;
                }
                g.cells.push_back(std::move(c));
            }
            rowCells.clear();
            ++row;
        };
        for (const Piece& pc : items) {
            if (pc.rect.top() - rowTop > tolerance) {
                flush(pc.rect.top());
                rowTop = pc.rect.top();
                rowBottom = rowTop;
            }
            rowBottom = std::max(rowBottom, pc.rect.bottom());
            const int col = columnOf(pc.rect.left());
            rights[col] = std::max(rights[col], pc.rect.right());
            rowCells.push_back({row, col, pc.text, pc.style, pc.rich, pc.runs, pc.rect.left(), pc.rect.right(),
                pc.rect.top(), pc.rect.height(), pc.textValue});
        }
        flush(-1e9);
    }
    for (int c = 0; c < g.colX.size(); ++c) {
        const double next = c + 1 < g.colX.size() ? g.colX[c + 1] : rights[c];
        g.colWidth << std::max(8.0, next - g.colX[c]);
    }
    return g;
}

// "1.250,50", "R$ 1.250,50", "-3", "0,5": the number and its Excel format;
// false for anything else (codes with leading zeros stay texts).
bool brazilianNumber(const QString& text, double& value, QByteArray& format)
{
    static const QRegularExpression re(
        QStringLiteral("^(R\\$\\s*)?(-)?(0|[1-9]\\d{0,2}(?:\\.\\d{3})+|[1-9]\\d*)(?:,(\\d+))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    QString integer = m.captured(3);
    const bool grouped = integer.contains(QLatin1Char('.'));
    integer.remove(QLatin1Char('.'));
    const QString decimals = m.captured(4);
    if (integer.size() + decimals.size() > 15) // past a double's exact digits
        return false;
    bool ok = false;
    value = (integer + (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals)).toDouble(&ok);
    if (!ok)
        return false;
    if (!m.captured(2).isEmpty())
        value = -value;
    format = grouped ? "#,##0" : "0";
    if (!decimals.isEmpty())
        format += '.' + QByteArray(decimals.size(), '0');
    if (!m.captured(1).isEmpty())
        format = "\"R$\" " + format;
    return true;
}

QString sheetNameFor(const QString& name)
{
    QString s = name.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\']"));
    s.replace(bad, QStringLiteral("_"));
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Relatório") : s;
}

// A picture of a prepared page: where it stands and its PNG at 96 dpi.
struct PagePicture {
    int page;
    QRectF rect; // design pixels
    QByteArray png;
    QSize size; // pixels of the PNG
};

QByteArray pngOf(QImage img)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

// Bar codes and polygons are drawn as pictures at this resolution, so that a
// bar code printed from the exported file still reads.
constexpr double kDrawnPictureDpi = 288;

// The pictures of every page (pictures from fields and templates, charts
// among them), each as PNG, the same picture encoded once; bar codes and
// polygons, which neither format draws itself, drawn as pictures.
std::vector<PagePicture> pagePictures(const PreparedReport& r)
{
    std::vector<PagePicture> out;
    std::map<int, std::pair<QByteArray, QSize>> encoded;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PreparedItem& it : r.pages[size_t(p)].items) {
            if (it.rect.width() < 1 || it.rect.height() < 1)
                continue;
            if ((it.kind == PreparedItem::Barcode && it.ref >= 0 && size_t(it.ref) < r.barcodes.size())
                || (it.kind == PreparedItem::Polygon && it.ref >= 0 && size_t(it.ref) < r.polygons.size())) {
                const QImage drawn = renderItemImage(r, it, kDrawnPictureDpi);
                if (!drawn.isNull())
                    out.push_back({p, it.rect, pngOf(drawn), drawn.size()});
                continue;
            }
            if (it.kind != PreparedItem::Image || it.ref < 0 || size_t(it.ref) >= r.images.size())
                continue;
            auto found = encoded.find(it.ref);
            if (found == encoded.end()) {
                QImage img = r.images[size_t(it.ref)];
                if (img.isNull())
                    continue;
                img.setDotsPerMeterX(3780);
                img.setDotsPerMeterY(3780);
                found = encoded.emplace(it.ref, std::make_pair(pngOf(img), img.size())).first;
            }
            if (found->second.first.isEmpty())
                continue;
            // Where the picture is drawn: kept to its aspect within its box when asked.
            QRectF target = it.rect;
            const QSize sz = found->second.second;
            if (it.flags & ItemStretch) {
                if (it.flags & ItemKeepAspect) {
                    QSizeF fit = QSizeF(sz).scaled(it.rect.size(), Qt::KeepAspectRatio);
                    target.setSize(fit);
                    if (it.flags & ItemCenter)
                        target.moveCenter(it.rect.center());
                }
            } else {
                target.setSize(QSizeF(
                    std::min<double>(sz.width(), it.rect.width()), std::min<double>(sz.height(), it.rect.height())));
                if (it.flags & ItemCenter)
                    target.moveCenter(it.rect.center());
            }
            out.push_back({p, target, found->second.first, sz});
        }
    return out;
}

// An RTF length of design pixels: twips (15 per pixel) or EMUs (9525 per pixel).
QByteArray twipsOf(double px)
{
    return QByteArray::number(qint64(std::lround(px * 15.0)));
}
QByteArray emuOf(double px)
{
    return QByteArray::number(qint64(std::lround(px * 9525.0)));
}

// A drawing shape of the page, placed on the page itself (not on the text), the
// text running over it; frames and fills behind the text.
QByteArray rtfShape(const QRectF& r, int z, const QByteArray& props, bool behindText)
{
    return "{\\shp{\\*\\shpinst\\shpleft" + twipsOf(r.left()) + "\\shptop" + twipsOf(r.top()) + "\\shpright"
        + twipsOf(r.right()) + "\\shpbottom" + twipsOf(r.bottom())
        + "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt"
        + (behindText ? "1" : "0") + "\\shpz" + QByteArray::number(z) + "\\shplid" + QByteArray::number(1025 + z)
        + "{\\sp{\\sn fLayoutInCell}{\\sv 1}}" + (behindText ? "{\\sp{\\sn fBehindDocument}{\\sv 1}}" : "") + props
        + "}}";
}

QByteArray rtfProp(const char* name, const QByteArray& value)
{
    return "{\\sp{\\sn " + QByteArray(name) + "}{\\sv " + value + "}}";
}

QByteArray rtfColor(const QColor& c)
{
    return QByteArray::number((c.blue() << 16) | (c.green() << 8) | c.red());
}

QByteArray rtfLineProps(const BoxStyle& bs)
{
    int dashing = 0;
    switch (bs.penStyle) {
    case Qt::DashLine:
        dashing = 1;
        break;
    case Qt::DotLine:
        dashing = 2;
        break;
    case Qt::DashDotLine:
        dashing = 3;
        break;
    case Qt::DashDotDotLine:
        dashing = 4;
        break;
    default:
        break;
    }
    QByteArray out = rtfProp("lineColor", rtfColor(bs.color)) + rtfProp("lineWidth", emuOf(std::max(0.1, bs.width)));
    if (dashing)
        out += rtfProp("lineDashing", QByteArray::number(dashing));
    return out;
}

// The frames, fills, lines, ellipses and rounded boxes of every page as RTF
// drawing shapes (a box framed on some sides only: a line per side), page by
// page; z counts the shapes of the whole document.
std::vector<QByteArray> pageDrawings(const PreparedReport& r, int& z)
{
    std::vector<QByteArray> out(size_t(r.pageCount()));
    const auto lineShape = [&](QPointF a, QPointF b, const BoxStyle& bs) {
        const QRectF box = QRectF(a, b).normalized();
        // A line runs from the box's top-left to its bottom-right unless flipped.
        const bool flip = (b.x() - a.x()) * (b.y() - a.y()) < 0;
        QByteArray props = rtfProp("shapeType", "20") + rtfLineProps(bs);
        if (flip)
            props += rtfProp("fFlipV", "1");
        return rtfShape(box, z++, props, true);
    };
    for (int p = 0; p < r.pageCount(); ++p) {
        QByteArray& page = out[size_t(p)];
        for (const PreparedItem& it : r.pages[size_t(p)].items) {
            if (it.style < 0 || size_t(it.style) >= r.boxStyles.size())
                continue;
            const BoxStyle& bs = r.boxStyles[size_t(it.style)];
            const QRectF rc = it.rect;
            switch (it.kind) {
            case PreparedItem::Box: {
                if (bs.fill.isValid() || bs.sides == 15) {
                    QByteArray props = rtfProp("shapeType", "1");
                    props += bs.fill.isValid() ? rtfProp("fillColor", rtfColor(bs.fill)) : rtfProp("fFilled", "0");
                    props += bs.sides == 15 ? rtfLineProps(bs) : rtfProp("fLine", "0");
                    page += rtfShape(rc.normalized(), z++, props, true);
                }
                if (bs.sides == 15 || !bs.sides)
                    break;
                if (bs.sides & FrameTop)
                    page += lineShape(rc.topLeft(), rc.topRight(), bs);
                if (bs.sides & FrameBottom)
                    page += lineShape(rc.bottomLeft(), rc.bottomRight(), bs);
                if (bs.sides & FrameLeft)
                    page += lineShape(rc.topLeft(), rc.bottomLeft(), bs);
                if (bs.sides & FrameRight)
                    page += lineShape(rc.topRight(), rc.bottomRight(), bs);
                break;
            }
            case PreparedItem::Line:
                page += lineShape(rc.topLeft(), rc.bottomRight(), bs);
                break;
            case PreparedItem::Ellipse:
            case PreparedItem::RoundRect: {
                QByteArray props = rtfProp("shapeType", it.kind == PreparedItem::Ellipse ? "3" : "2");
                props += bs.fill.isValid() ? rtfProp("fillColor", rtfColor(bs.fill)) : rtfProp("fFilled", "0");
                props += rtfLineProps(bs);
                if (it.kind == PreparedItem::RoundRect) // the corner's share of the shorter side, in 1/21600
                    props += rtfProp("adjustValue", QByteArray::number(std::clamp(it.ref, 0, 10) * 21600 / 20));
                page += rtfShape(rc.normalized(), z++, props, true);
                break;
            }
            default:
                break;
            }
        }
    }
    return out;
}

lxw_color_t lxwColor(const QColor& c)
{
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

} // namespace

QByteArray exportXlsxBytes(const PreparedReport& report, const QString& sheetName)
{
    if (report.pageCount() == 0)
        throw ReportError(QStringLiteral("O relatório não tem páginas"));
    Grid g = buildGrid(report, 4.0);
    for (double tol = 8; g.colX.size() > kMaxXlsxColumns && tol < 4096; tol *= 2)
        g = buildGrid(report, tol);
    if (g.rowHeight.size() > kMaxXlsxRows)
        throw ReportError(QStringLiteral("O relatório tem linhas demais para uma planilha (o limite é 1.048.576). "
                                         "Restrinja a seleção e tente de novo."));

    QTemporaryDir dir;
    if (!dir.isValid())
        throw ReportError(QStringLiteral("Não foi possível criar a pasta temporária da planilha"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("relatorio.xlsx")));
    const QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows are written in order
    options.tmpdir = const_cast<char*>(tmp.constData());
    options.use_zip64 = LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    if (!wb)
        throw ReportError(QStringLiteral("Não foi possível criar a planilha"));
    struct Closer {
        lxw_workbook* wb;
        bool closed = false;
        ~Closer()
        {
            if (!closed)
                workbook_close(wb);
        }
    } closer{wb};
    const QByteArray sheet = sheetNameFor(sheetName).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    if (!ws)
        throw ReportError(QStringLiteral("Não foi possível criar a planilha"));

    // One format per text style (and number format), made on first use.
    std::map<std::pair<int, QByteArray>, lxw_format*> formats;
    std::vector<QByteArray> keep; // font names live until the workbook is written
    auto formatFor = [&](int style, const QByteArray& numFormat, bool wrap) -> lxw_format* {
        const auto key = std::make_pair(style * 2 + (wrap ? 1 : 0), numFormat);
        const auto it = formats.find(key);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (style >= 0 && size_t(style) < report.textStyles.size()) {
            const TextStyle& ts = report.textStyles[size_t(style)];
            keep.push_back(ts.font.family().toUtf8());
            format_set_font_name(f, keep.back().constData());
            if (ts.font.pointSizeF() > 0)
                format_set_font_size(f, ts.font.pointSizeF());
            if (ts.font.bold())
                format_set_bold(f);
            if (ts.font.italic())
                format_set_italic(f);
            if (ts.font.underline())
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (ts.font.strikeOut())
                format_set_font_strikeout(f);
            if (ts.color.isValid() && ts.color != Qt::black)
                format_set_font_color(f, lxwColor(ts.color));
            switch (HAlign(ts.hAlign)) {
            case HAlign::Right:
                format_set_align(f, LXW_ALIGN_RIGHT);
                break;
            case HAlign::Center:
                format_set_align(f, LXW_ALIGN_CENTER);
                break;
            case HAlign::Block:
                format_set_align(f, LXW_ALIGN_JUSTIFY);
                break;
            default:
                break;
            }
        }
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (wrap)
            format_set_text_wrap(f);
        if (!numFormat.isEmpty()) {
            keep.push_back(numFormat);
            format_set_num_format(f, keep.back().constData());
        }
        formats.emplace(key, f);
        return f;
    };

    // Columns from the leftmost text; a sheet's units are pixels at 96 dpi.
    for (int c = 0; c < g.colX.size(); ++c)
        worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(std::lround(g.colWidth[c])), nullptr);
    std::vector<lxw_row_t> breaks;
    for (int p = 1; p < g.pageFirstRow.size() && breaks.size() < 1023; ++p)
        if (g.pageFirstRow[p] > 0 && g.pageFirstRow[p] < g.rowHeight.size())
            breaks.push_back(lxw_row_t(g.pageFirstRow[p]));
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
    size_t next = 0;
    for (int row = 0; row < g.rowHeight.size(); ++row) {
        worksheet_set_row_pixels(ws, lxw_row_t(row), uint32_t(std::lround(std::min(g.rowHeight[row], 400.0))), nullptr);
        for (; next < g.cells.size() && g.cells[next].row == row; ++next) {
            const GridCell& c = g.cells[next];
            QString text = c.rich >= 0 ? report.richTexts[size_t(c.rich)]->toPlainText() : c.text;
            double number = 0;
            QByteArray numFormat;
            lxw_error err;
            if (c.rich < 0 && !c.textValue && brazilianNumber(text, number, numFormat)) {
                err = worksheet_write_number(
                    ws, lxw_row_t(row), lxw_col_t(c.col), number, formatFor(c.style, numFormat, false));
            } else {
                if (text.size() > 32767) // a cell's limit
                    text.truncate(32767);
                const QByteArray utf8 = text.toUtf8();
                err = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c.col), utf8.constData(),
                    formatFor(c.style, {}, text.contains(QLatin1Char('\n'))));
            }
            if (err != LXW_NO_ERROR)
                throw ReportError(
                    QStringLiteral("Falha ao gerar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(err))));
        }
    }
    // The pictures over the cells, where they stand on their page.
    const std::vector<PagePicture> pictures = pagePictures(report);
    for (const PagePicture& pic : pictures) {
        const int from = pic.page < g.pageFirstRow.size() ? g.pageFirstRow[pic.page] : int(g.rowHeight.size());
        const int to = pic.page + 1 < g.pageFirstRow.size() ? g.pageFirstRow[pic.page + 1] : int(g.rowHeight.size());
        if (from >= int(g.rowHeight.size()))
            continue; // a page without any text has no rows to hold it
        int row = from;
        for (int r = from; r < to; ++r)
            if (g.rowTop[r] <= pic.rect.top() + 0.5)
                row = r;
        int col = 0;
        for (int c = 0; c < g.colX.size(); ++c)
            if (g.colX[c] <= pic.rect.left() + 0.5)
                col = c;
        lxw_image_options io{};
        io.x_offset = int32_t(std::lround(std::max(0.0, pic.rect.left() - (g.colX.isEmpty() ? 0 : g.colX[col]))));
        io.y_offset = int32_t(std::lround(std::max(0.0, pic.rect.top() - g.rowTop[row])));
        io.x_scale = pic.rect.width() / std::max(1, pic.size.width());
        io.y_scale = pic.rect.height() / std::max(1, pic.size.height());
        io.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        const lxw_error e = worksheet_insert_image_buffer_opt(ws, lxw_row_t(row), lxw_col_t(col),
            reinterpret_cast<const unsigned char*>(pic.png.constData()), size_t(pic.png.size()), &io);
        if (e != LXW_NO_ERROR)
            throw ReportError(QStringLiteral("Falha ao gerar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(e))));
    }
    closer.closed = true;
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Falha ao gerar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(err))));
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Falha ao gerar a planilha: %1").arg(f.errorString()));
    return f.readAll();
}

QByteArray exportRtfBytes(const PreparedReport& report)
{
    if (report.pageCount() == 0)
        throw ReportError(QStringLiteral("O relatório não tem páginas"));
    const Grid g = buildGrid(report, 4.0);

    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    const PreparedPage& first = report.pages.front();
    qv::text::RtfPageSetup setup;
    auto twips = [](double mm) { return int(std::lround(mm * 1440.0 / 25.4)); };
    setup.paperWidth = twips(first.sizeMm.width());
    setup.paperHeight = twips(first.sizeMm.height());
    const double leftPx = g.colX.isEmpty() ? mmToPx(10) : std::max(0.0, g.colX.first());
    // The sheet's top margin: the highest text of any page, so that every row
    // can be brought down to where it stands on the page with the space before it.
    double topPx = mmToPx(10);
    for (int p = 0; p < g.pageFirstRow.size(); ++p)
        if (g.pageFirstRow[p] < g.rowTop.size())
            topPx = std::min(topPx, std::max(0.0, g.rowTop[g.pageFirstRow[p]]));
    setup.marginLeft = twips(pxToMm(leftPx));
    setup.marginRight = twips(5);
    setup.marginTop = twips(pxToMm(topPx));
    setup.marginBottom = twips(5);
    setup.landscape = first.landscape;
    qv::text::setPageSetup(&doc, setup);

    // Each row of a page is a paragraph: its texts one after the other, a tab
    // stop at each text's place (at its right edge for right-aligned texts, at
    // its centre for centred ones). Its lines are exactly as tall as its font's
    // lines and the space before it brings it down to where the row's text
    // starts on the page, as the preview shows it; a row that a taller one above
    // pushed down comes back at the next row with room. (A least line height of
    // the whole row would put the text at the foot of a tall row.) Rich texts
    // laid out as documents follow their row as their own paragraphs.
    QTextCursor cur(&doc);
    bool firstBlock = true;
    size_t next = 0;
    const auto styleOf = [&](int style) -> const TextStyle* {
        return style >= 0 && size_t(style) < report.textStyles.size() ? &report.textStyles[size_t(style)] : nullptr;
    };
    // Frames, lines and pictures float at their place on the page (RTF drawing
    // shapes anchored to the page's first paragraph, which holds a mark for
    // them while the document is written): frames and lines behind the text,
    // pictures (bar codes drawn as pictures among them) in front; texts flow as
    // above.
    int z = 0;
    std::vector<QByteArray> shapes = pageDrawings(report, z);
    shapes.resize(size_t(std::max<qsizetype>(report.pageCount(), g.pageFirstRow.size())));
    for (const PagePicture& pic : pagePictures(report)) {
        QByteArray props = rtfProp("shapeType", "75") + "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw"
            + QByteArray::number(pic.size.width()) + "\\pich" + QByteArray::number(pic.size.height()) + "\\picwgoal"
            + twipsOf(pic.rect.width()) + "\\pichgoal" + twipsOf(pic.rect.height()) + "\n";
        const QByteArray hex = pic.png.toHex();
        props.reserve(props.size() + hex.size() + hex.size() / 128 + 16);
        for (qsizetype k = 0; k < hex.size(); k += 128) {
            props += hex.mid(k, 128);
            props += '\n';
        }
        props += "}}}";
        if (size_t(pic.page) < shapes.size())
            shapes[size_t(pic.page)] += rtfShape(pic.rect, z++, props, false);
    }
    const auto shapesMark = [](int page) { return QStringLiteral("QVSHAPES%1QV").arg(page); };
    for (int p = 0; p < g.pageFirstRow.size(); ++p) {
        const int to = p + 1 < g.pageFirstRow.size() ? g.pageFirstRow[p + 1] : int(g.rowHeight.size());
        bool pageStart = p > 0;
        double flow = topPx; // where the word processor stands on this sheet, design pixels
        QString marks;
        if (!shapes[size_t(p)].isEmpty())
            marks = shapesMark(p);
        if (!marks.isEmpty()) {
            QTextBlockFormat mf;
            mf.setLineHeight(1, QTextBlockFormat::FixedHeight);
            if (pageStart)
                mf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            if (firstBlock)
                cur.setBlockFormat(mf);
            else
                cur.insertBlock(mf);
            firstBlock = false;
            pageStart = false;
            QTextCharFormat tiny;
            tiny.setFontPointSize(1);
            cur.insertText(marks, tiny);
            flow += 1;
        }
        for (int row = g.pageFirstRow[p]; row < to; ++row) {
            const size_t from = next;
            while (next < g.cells.size() && g.cells[next].row == row)
                ++next;
            // The row's line height and where its first line of text starts.
            double lineHeight = 0;
            int lines = 1;
            double textTop = 1e9;
            for (size_t i = from; i < next; ++i) {
                const GridCell& c = g.cells[i];
                if (c.rich >= 0)
                    continue;
                const TextStyle* ts = styleOf(c.style);
                const double lh = ts ? std::max(1.0, ts->lineHeight - ts->spacing) : 15.0;
                int n = 1;
                if (c.runs >= 0)
                    n = std::max<int>(1, int(report.richRuns[size_t(c.runs)].paragraphs.size()));
                else
                    n = int(c.text.count(QLatin1Char('\n'))) + 1;
                lineHeight = std::max(lineHeight, lh);
                lines = std::max(lines, n);
                double top = c.top + (ts ? ts->gapY : 1);
                if (ts && c.runs < 0) {
                    const double textHeight = n * (ts->lineHeight) - ts->spacing;
                    if (VAlign(ts->vAlign) == VAlign::Center)
                        top = c.top + std::max(0.0, (c.height - textHeight) / 2);
                    else if (VAlign(ts->vAlign) == VAlign::Bottom)
                        top = c.top + std::max(0.0, c.height - ts->gapY - textHeight);
                }
                textTop = std::min(textTop, top);
            }
            if (textTop > 1e8)
                textTop = g.rowTop[row];
            QTextBlockFormat bf;
            if (lineHeight > 0)
                bf.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
            // The space before, unrounded (RTF keeps twips): the word processor then
            // stands where this row's text starts, and the next row's space is
            // counted from there (rounding each row to whole pixels drifted a
            // page's lower rows up against their frames).
            const double before = std::max(0.0, textTop - flow);
            bf.setTopMargin(before);
            if (pageStart)
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QList<QTextOption::Tab> tabs;
            std::vector<const GridCell*> documents;
            bool any = false;
            for (size_t i = from; i < next; ++i) {
                const GridCell& c = g.cells[i];
                if (c.rich >= 0) {
                    documents.push_back(&c);
                    continue;
                }
                const TextStyle* ts = styleOf(c.style);
                const HAlign align = ts ? HAlign(ts->hAlign) : HAlign::Left;
                const double gap = ts ? ts->gapX : 2;
                const double at = align == HAlign::Right ? c.right - gap - leftPx
                    : align == HAlign::Center            ? (c.left + c.right) / 2 - leftPx
                                                         : c.left + gap - leftPx;
                const bool tabbed = any || at > 2;
                if (tabbed)
                    tabs.append(QTextOption::Tab(std::max(0.0, at),
                        align == HAlign::Right        ? QTextOption::RightTab
                            : align == HAlign::Center ? QTextOption::CenterTab
                                                      : QTextOption::LeftTab));
                // A first text a gap off the left margin (inside its frame): the
                // paragraph's indent, not a tab.
                if (!any && !tabbed && at > 0.5)
                    bf.setLeftMargin(at);
                if (!any) {
                    if (firstBlock)
                        cur.setBlockFormat(bf);
                    else
                        cur.insertBlock(bf);
                    firstBlock = false;
                    pageStart = false;
                    flow += before + lines * lineHeight;
                }
                any = true;
                QTextCharFormat cf;
                if (ts) {
                    cf.setFont(ts->font);
                    cf.setForeground(ts->color);
                }
                if (tabbed)
                    cur.insertText(QStringLiteral("\t"), cf);
                if (c.runs >= 0) {
                    const RichRuns& runs = report.richRuns[size_t(c.runs)];
                    for (size_t k = 0; k < runs.paragraphs.size(); ++k) {
                        const RichRuns::Paragraph& para = runs.paragraphs[k];
                        if (k > 0)
                            cur.insertText(QString(QChar::LineSeparator), cf);
                        for (const RichRuns::FormatRange& fr : para.ranges)
                            if (fr.length > 0 && runs.formats && size_t(fr.format) < runs.formats->size())
                                cur.insertText(para.text.mid(fr.start, fr.length), (*runs.formats)[size_t(fr.format)]);
                    }
                } else {
                    cur.insertText(QString(c.text).replace(QLatin1Char('\n'), QChar::LineSeparator), cf);
                }
            }
            if (any) {
                bf.setTabPositions(tabs);
                cur.setBlockFormat(bf);
            }
            for (const GridCell* c : documents) {
                QTextBlockFormat df;
                if (pageStart)
                    df.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                if (!any)
                    df.setTopMargin(std::max(0.0, c->top - flow));
                pageStart = false;
                if (firstBlock)
                    cur.setBlockFormat(df);
                else
                    cur.insertBlock(df);
                firstBlock = false;
                const QTextDocument* rich = report.richTexts[size_t(c->rich)].get();
                cur.insertFragment(QTextDocumentFragment(rich));
                flow = std::max(flow, c->top) + std::max(c->height, rich->size().height());
            }
        }
    }
    QByteArray rtf = qv::text::writeRtf(&doc);
    for (int p = 0; p < int(shapes.size()); ++p) {
        if (shapes[size_t(p)].isEmpty())
            continue;
        const QByteArray mark = shapesMark(p).toLatin1();
        const qsizetype at = rtf.indexOf(mark);
        if (at >= 0)
            rtf.replace(at, mark.size(), shapes[size_t(p)]);
    }
    return rtf;
}

} // namespace qv::report
