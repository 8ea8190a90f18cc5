#pragma once
// A prepared report: the finished pages, each a list of things to draw at
// fixed places (design pixels, 1/96 inch, from the paper's top-left corner).
// Painting (preview, printer, PDF) reads only this.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QVector>

#include <memory>
#include <vector>

class QTextDocument;

namespace qv::report {

struct TextStyle {
    QFont font; // point size
    QColor color = Qt::black;
    int hAlign = 0; // HAlign
    int vAlign = 0; // VAlign
    double gapX = 2, gapY = 1;
    double lineHeight = 0; // design pixels, spacing included
    double spacing = 0; // design pixels between lines
    double ascent = 0; // design pixels
    int rotation = 0;
    int fontId = 0; // same id: same font (painters switch fonts only on a change)
};

struct BoxStyle {
    int sides = 0; // FrameSide bits
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill; // invalid: none
};

// A barcode as rectangles and texts in its own units, scaled to the item's box.
struct BarcodeShape {
    double width = 0, height = 0;
    QVector<QRectF> bars;
    struct Text {
        QPointF at;
        double size;
        int halign;
        QString text;
    };
    QVector<Text> texts;
    // The human-readable text's font, as the object's font says (the
    // inspector's size); an empty family: the symbol's own size above.
    QString textFamily;
    double textPx = 0; // design pixels
};

struct PreparedItem {
    enum Kind : quint8 { Text, Box, Line, Ellipse, RoundRect, Polygon, Image, Barcode, Rich };
    Kind kind = Text;
    quint8 flags = 0; // ItemFlag bits
    int style = -1; // text: TextStyle; others: BoxStyle
    int ref = -1; // image / barcode / polygon index
    QRectF rect;
    float width = -1; // single-line text: its width in design pixels (-1: unknown)
    float offset = 0; // rich text: where this part starts in the laid-out text (split bands)
    QString text; // lines; '\n' ends a paragraph, '\v' a wrapped line
};

enum ItemFlag : quint8 {
    ItemClip = 1, // the text is wider or taller than its box
    ItemTotalPages = 2, // the text holds the total-pages placeholder
    ItemKeepAspect = 4,
    ItemCenter = 8,
    ItemStretch = 16,
    ItemRuns = 32, // rich text: the paragraphs of richRuns[ref], not a document
    ItemTextValue = 64 // the text shows a text value (a CNPJ's digits): spreadsheets keep it a text
};

// A rich text of plain paragraphs (no tables, lists, pictures or indents), kept
// as runs of formatted text and laid out when painted: most rich memos with
// merge fields are like this, and a document per printed row would cost far more.
struct RichRuns {
    struct FormatRange {
        int start = 0;
        int length = 0;
        int format = 0; // index into formats
    };
    struct Paragraph {
        QString text;
        std::vector<FormatRange> ranges;
        int alignment = 0; // Qt::Alignment
        double topMargin = 0, bottomMargin = 0;
    };
    std::vector<Paragraph> paragraphs;
    // The character formats, shared by every rich text made from one model.
    std::shared_ptr<const std::vector<QTextCharFormat>> formats;
    QFont font; // the document's default font
    double width = 0; // layout width, design pixels
};

// Stands for the number of pages in texts prepared before it is known.
inline QString totalPagesPlaceholder()
{
    return QStringLiteral("\x01TP\x01");
}

struct PreparedPage {
    QSizeF sizeMm; // paper size in millimetres (as laid out)
    bool landscape = false;
    int number = 0; // the printed page number (Page#), 1-based
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    std::vector<TextStyle> textStyles;
    std::vector<BoxStyle> boxStyles;
    std::vector<QImage> images;
    std::vector<BarcodeShape> barcodes;
    std::vector<QPolygonF> polygons;
    // Rich texts laid out at their item's width (design pixels); the item's text
    // is the plain text, for search and tests.
    std::vector<std::shared_ptr<QTextDocument>> richTexts;
    std::vector<RichRuns> richRuns;
    bool complete = false; // every page has been prepared

    int pageCount() const { return int(pages.size()); }
    // The text of an item as it is shown (the placeholder replaced).
    QString itemText(const PreparedItem& item) const;
    // Every text of a page in reading order, lines joined by '\n' (tests, search).
    QString pageText(int page) const;
};

// Appends the pages of `from` to `into`, with the styles, pictures, bar codes,
// shapes and rich texts they use, so that several prepared runs of a report (one
// per employee, say) print as one document. Each run keeps its own page numbers
// and its own total of pages. Returns the index in `into` of `from`'s first page.
int appendPrepared(PreparedReport& into, const PreparedReport& from);

} // namespace qv::report
