#pragma once
// Pictures the stand-ins and the demo database carry.
#include <QByteArray>

namespace qv::resources {

// The demo núcleo's logo (a JPEG picture).
QByteArray logoDemonstracao();

} // namespace qv::resources
