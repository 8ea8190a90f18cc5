#pragma once
// The DANFSe: the notes of the list printed through a report template with one
// row each in the dataset "dsNFSe" (texts already formatted: numbers, dates,
// amounts as "1.234,56") and the variables "LogoPrestador" and
// "LogoPrefeitura" (file paths, empty when there is none) and "Municipio".
#include "finance/nfse/componente/componente.h"

#include <QStringList>
#include <QVariantList>

namespace qv::finance::nfse::componente {

// The columns of "dsNFSe", in order.
QStringList ColunasDANFSe();
// One row of "dsNFSe" for a note.
QVariantList LinhaDANFSe(const TDocNFSe& n, const TConfiguracoes& cfg);

// Prints (or writes to DANFSE.ArquivoPDF) the notes; raises qv::sys::Error
// when the template is missing or cannot be printed, ENFSeException for an
// empty list.
void ImprimeDANFSe(const TDANFSe& danfse, const TNotasFiscais& notas, const TConfiguracoes& cfg);

} // namespace qv::finance::nfse::componente
