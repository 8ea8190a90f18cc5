#pragma once
// Pictures the stand-ins and the demo database carry.
#include <QByteArray>

namespace qv::resources {

// The demo núcleo's logo (a JPEG picture).
QByteArray logoDemonstracao();
// The demo models' annex (a JPEG picture of a risk map).
QByteArray anexoDemonstracao();
// The demo third party's logo (a JPEG picture), printed on its ASO.
QByteArray logoParceira();
// The location map of the demo clinic (a JPEG picture), printed on its referral guides.
QByteArray mapaDemonstracao();

} // namespace qv::resources
