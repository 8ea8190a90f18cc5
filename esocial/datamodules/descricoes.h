#pragma once
// The descriptions of the eSocial movements that the data module's calculated
// fields show (and the program's event model offers, esocial/geracao/modelo).
#include <QString>

namespace qv::esocial::modelo {

// The code, " - " and the event's name ("S-2240 - Condições Ambientais do
// Trabalho - Fatores de Risco"); another code gives the code and " - ".
QString DescricaoEvento(const QString& evento);
// 0 "Não Processado" ... 5 "Inconsistente"; another value gives an empty text.
QString DescricaoStatusEvento(int status);
// 0 "Original", 1 "Retificadora"; another value gives an empty text.
QString DescricaoTipoEvento(int tipo);

} // namespace qv::esocial::modelo
