#pragma once
// Shared by the RTF reader and writer.
#include <QByteArray>

namespace qv::text {

// Document lengths are pixels at 96 per inch; RTF counts twips (1440 per inch).
inline double twipsToPx(int twips)
{
    return twips / 15.0;
}
inline int pxToTwips(double px)
{
    return int(px * 15.0 + (px >= 0 ? 0.5 : -0.5));
}

// A device-independent bitmap (as RTF holds it) as a bitmap file; empty when
// the header is not one.
QByteArray dibToBmp(const QByteArray& dib);

} // namespace qv::text
