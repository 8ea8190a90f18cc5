#pragma once
// The XML schemas of the eSocial event documents the program carries (resource
// folder ":/quilvane/esocial/Schemas"), written out into the folder the
// component validates against.
#include <QString>
#include <QStringList>

namespace qv::resources {

// The schema file names carried, in name order.
QStringList esquemasESocial();
// Writes every carried schema into `pasta` (created when missing), replacing
// files of the same name; false when one cannot be written.
bool gravaEsquemasESocial(const QString& pasta);

} // namespace qv::resources
