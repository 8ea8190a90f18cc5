#pragma once
// The values a note is built from, read from the current rows of the RPS
// dataset (`cdsEmissaoRPS` of the finance module) and of the núcleo's fiscal
// record (`cdsNucCertificado` of the search module).
#include "core/catalog/ArqPesquisa.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/nfse/nfse.h"

namespace qv::finance::nfse {

TDadosRps DadosRpsDe(const catalogo::ArqFinanceiro::cdsEmissaoRPS& rps);
TDadosNucleoFiscal DadosNucleoDe(const catalogo::ArqPesquisa::cdsNucCertificado& nucleo);

} // namespace qv::finance::nfse
