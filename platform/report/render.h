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

// The page as an image at dpi dots per inch, on white.
QImage renderPageImage(const PreparedReport& report, int page, double dpi);

} // namespace qv::report
