#pragma once
// The eSocial data module as the clinical screens reach it: by its component
// name (the module belongs to the eSocial subsystem, which builds on occupational
// medicine), with a clear error when it was not created.
#include <QString>

class TModuloDados;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

namespace qv::medicine {

// A module given here is the one used (tests that make their own); otherwise
// the registered module named dmArqeSocial.
void DefineModuloESocial(TModuloDados* modulo);
// dmArqeSocial; raises a data-access error when it does not exist.
TModuloDados* ModuloESocial();
// One of its datasets or data sources by name ("cdsConsTab17").
qv::data::TClientDataSet* ESocial(const char* nome);
qv::data::TDataSource* FonteESocial(const char* nome);
// The same by its typed catalog name: ESocial<catalogo::ArqeSocial::cdsConsTab17>().
template <typename T> T ESocial()
{
    return T(ESocial(T::Nome.data()));
}

} // namespace qv::medicine
