#pragma once
// The clinical data module as the registry's employee screens reach it: by its
// component name (the module belongs to occupational medicine, which builds on
// the registry), with a clear error when it was not created.
#include <QString>

class TModuloDados;
namespace qv::data {
class TClientDataSet;
class TDataSource;
}

namespace qv::registry {

// The clinical module announces itself here while it exists.
void DefineModuloClinico(TModuloDados* modulo);
TModuloDados* ModuloClinicoDefinido();
// dmArqClinico; raises a data-access error when it does not exist.
TModuloDados* ModuloClinico();
// One of its datasets by name ("cdsFuncionario").
qv::data::TClientDataSet* Clinico(const char* nome);
qv::data::TDataSource* FonteClinico(const char* nome);
// Whether a dataset is open and has a row.
bool TemLinha(const qv::data::TClientDataSet* ds);

} // namespace qv::registry
