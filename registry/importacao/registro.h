#pragma once
// The spreadsheet imports, offered by name to the registries that start them
// (qv::core::ChamaRotina): each takes its values in and gives RETORNO (and LOG
// where a log path comes back); the result is the import's.
namespace qv::registry {
void RegistraImportacoes();
}
