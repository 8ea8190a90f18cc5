#pragma once
// What the NFS-e component carries: the schema of the ABRASF 2.02 messages
// (with the signature's schema it imports) and the municipality and provider
// INI files, written out into the folders the component reads.
#include <QByteArray>
#include <QString>

namespace qv::resources {

// Writes "nfse-v2_02.xsd" and "xmldsig-core-schema.xsd" into `pasta` (created
// when missing); false when one cannot be written.
bool gravaEsquemasNFSe(const QString& pasta);
// Writes "Cidades.ini" and "ABRASF.ini" into `pasta`, keeping files already
// there (an installation's own addresses) unless `substitui`.
bool gravaIniNFSe(const QString& pasta, bool substitui = false);
// The text of a carried INI file ("Cidades.ini", "ABRASF.ini").
QByteArray iniNFSe(const QString& nome);

} // namespace qv::resources
