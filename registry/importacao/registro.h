#pragma once
// The spreadsheet imports, offered by name to the registries that start them
// (qv::core::ChamaRotina): each takes its values in and gives RETORNO (and LOG
// where a log path comes back); the result is the import's.
#include <QString>

namespace qv::registry {
void RegistraImportacoes();
// The employee import of a chosen file with its progress window and the result box.
void ExecutarImportacaoFuncionarios(const QString& arquivo);
} // namespace qv::registry
