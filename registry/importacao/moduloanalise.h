#pragma once
// The risk-analysis data module as the imports reach it: the analyses, sectors,
// GHE and functions they create belong to that module (risk analysis builds on
// the registry), which announces itself here while it exists.
class TModuloDados;
namespace qv::data {
class TClientDataSet;
}

namespace qv::registry::importacao {

void DefineModuloAnaliseRisco(TModuloDados* modulo);
// The module announced, nullptr when none.
TModuloDados* ModuloAnaliseRiscoDefinido();
// dmArqAnaliseRisco; raises a data-access error when it does not exist.
TModuloDados* ModuloAnaliseRisco();
// One of its datasets by name ("cdsSetor").
qv::data::TClientDataSet* AnaliseRisco(const char* nome);

} // namespace qv::registry::importacao
