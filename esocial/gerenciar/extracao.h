#pragma once
// The files the eSocial component needs beside the executable: the XML schemas
// the events and batches are checked against, written as the archive
// "SchemasESocial.zip" and unpacked into the folder "eSocial" (its entries lie
// under "Schemas/"). The archive is the marker: once it exists nothing is
// unpacked again, even when the folder was deleted; no file is ever
// overwritten, no entry lands outside the folder, and nothing is reported.
#include <QString>

#include <functional>

namespace qv::esocial {

// The archive's file name beside the executable.
QString ArquivoEsquemasESocial();

// Writes the archive carried by the program at `caminho` (entries
// "Schemas/<file>"); false when it cannot be written (nothing is left then).
// Tests put their own archive.
using GravaArquivoEsquemas = std::function<bool(const QString& caminho)>;
GravaArquivoEsquemas& GravaEsquemasESocial();

// In `pastaPrograma`: when the archive is missing it is written, and when it
// then exists, unpacked into "eSocial" there. Failures are swallowed.
void ExtrairEsquemasESocial(const QString& pastaPrograma);

// Unpacks every entry of the archive at `arquivo` into `destino` (created when
// missing), skipping entries whose name is absolute or climbs out of it, whose
// path goes through a link, or that already exist there; at most 10,000
// entries and 256 MB in all. The count of files written; raises when the
// archive cannot be read.
int ExtraiSemSobrescrever(const QString& arquivo, const QString& destino);

} // namespace qv::esocial
