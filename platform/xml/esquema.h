#pragma once
// XSD 1.0 validation of a document against a schema file of a folder: the
// schema and what it includes or imports are read from that folder only;
// anything the schemas name outside it is refused.
#include "platform/xml/documento.h"

#include <QString>

namespace qv::xml {

// The validator's messages, one per line ("linha N: ..."); an empty text when
// the document is valid. Raises XmlError when the schema cannot be read.
QString ValidaEsquema(const Documento& doc, const QString& pasta, const QString& arquivo);
QString ValidaEsquema(const QByteArray& xml, const QString& pasta, const QString& arquivo);

} // namespace qv::xml
