#pragma once
// Shows a dialog modally over a dimmed, borderless, maximised black overlay
// (alpha 127) and returns its result; the overlay goes away however it ends.
#include <QDialog>

namespace qv::core {

int MostraSobreOverlay(QDialog* dialogo);

} // namespace qv::core
