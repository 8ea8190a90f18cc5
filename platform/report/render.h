#pragma once
// Painting of prepared pages on any paint device (preview images, printers,
// PDF). The painter draws in the device's own units; fonts follow the device's
// resolution, so one page looks the same everywhere.
#include "platform/report/prepared.h"

#include <QImage>

class QPainter;

namespace qv::report {

// Paints page (0-based) with the painter's origin at the paper's top-left corner.
void renderPage(const PreparedReport& report, int page, QPainter& painter);

// Rich texts kept as runs (RichRuns): laid out at their width for a 96 dpi
// device, as the engine measures them. The height of the whole text, and
// painting with the painter's origin at the text's top-left corner, in design
// pixels, showing `visible` pixels of it (negative: all).
double richRunsHeight(const RichRuns& runs);
void paintRichRuns(QPainter& painter, const RichRuns& runs, double visible = -1);

// The page as an image at dpi dots per inch, on white.
QImage renderPageImage(const PreparedReport& report, int page, double dpi);

// One item alone as a picture of its box at dpi dots per inch, on a transparent
// ground (an export that cannot draw bars or polygons takes it as a picture).
// A null image for a box too large to draw.
QImage renderItemImage(const PreparedReport& report, const PreparedItem& item, double dpi);

} // namespace qv::report
