/*
 * Turns the current dataset rows into the plain records that MontaNotaEnvio and MontaNotaConsulta
 * work on, so that building a note needs no dataset. Neither function moves a cursor: the caller
 * must already stand on the wanted RPS and núcleo rows. Values pass through unchanged, and the
 * rules about them are applied later, when the note is built.
 */
#include "finance/nfse/linhas.h"

namespace qv::finance::nfse {

TDadosRps DadosRpsDe(const catalogo::ArqFinanceiro::cdsEmissaoRPS& r)
{
    TDadosRps d;
    // Read as a 64-bit integer because NumeroRps takes a qint64.
    d.RPSNUMERO = r.RPSNUMERO()->AsLargeInt();
    d.RPSSERIE = r.RPSSERIE()->AsString();
    d.EMPCNPJ = r.EMPCNPJ()->AsString();
    d.EMPINSCMUNICIPAL = r.EMPINSCMUNICIPAL()->AsString();
    d.EMPRAZAOSOCIAL = r.EMPRAZAOSOCIAL()->AsString();
    d.EMPENDLOC = r.EMPENDLOC()->AsString();
    d.EMPENDNUMEROLOC = r.EMPENDNUMEROLOC()->AsString();
    d.EMPENDCOMPLOC = r.EMPENDCOMPLOC()->AsString();
    d.EMPENDBAIRROLOC = r.EMPENDBAIRROLOC()->AsString();
    // Becomes the municipality code of the customer's address; RPSCIDADESERVICO below is the
    // separate one for the service.
    d.IBGECLIENTE = r.IBGECLIENTE()->AsString();
    d.EMPENDESTADOLOC = r.EMPENDESTADOLOC()->AsString();
    d.EMPENDCEPLOC = r.EMPENDCEPLOC()->AsString();
    d.EMPENDTIPOLOC = r.EMPENDTIPOLOC()->AsString();
    d.EMPDDD = r.EMPDDD()->AsString();
    d.EMPTELEFONE = r.EMPTELEFONE()->AsString();
    d.RPSCODIGOTRIBMUNICIPIO = r.RPSCODIGOTRIBMUNICIPIO()->AsString();
    d.RPSDESCRICAO = r.RPSDESCRICAO()->AsString();
    d.RPSCIDADESERVICO = r.RPSCIDADESERVICO()->AsString();
    d.RPSSERVICO = r.RPSSERVICO()->AsString();
    d.RPSVALORSERVICO = r.RPSVALORSERVICO()->AsDecimal();
    d.RPSVALORDEDUCOES = r.RPSVALORDEDUCOES()->AsDecimal();
    d.RPSVALORPIS = r.RPSVALORPIS()->AsDecimal();
    d.RPSVALORCOFINS = r.RPSVALORCOFINS()->AsDecimal();
    d.RPSVALORIR = r.RPSVALORIR()->AsDecimal();
    d.RPSVALORCSSL = r.RPSVALORCSSL()->AsDecimal();
    d.RPSVALORINSS = r.RPSVALORINSS()->AsDecimal();
    d.RPSVALORISS = r.RPSVALORISS()->AsDecimal();
    d.RPSOUTRASRETENCOES = r.RPSOUTRASRETENCOES()->AsDecimal();
    d.RPSBASECALCULO = r.RPSBASECALCULO()->AsDecimal();
    d.RPSALIQUOTA = r.RPSALIQUOTA()->AsDecimal();
    d.RPSVALORLIQUIDONFSE = r.RPSVALORLIQUIDONFSE()->AsDecimal();
    d.RPSDESCONTOINCON = r.RPSDESCONTOINCON()->AsDecimal();
    d.RPSDESCONTOCOND = r.RPSDESCONTOCOND()->AsDecimal();
    // These three flags count as set only when equal to 1; MontaNotaEnvio tests them to decide on
    // the INSS and ISS amounts.
    d.RPSMAOOBRA = r.RPSMAOOBRA()->AsInteger();
    d.RPSRETEMINSS = r.RPSRETEMINSS()->AsInteger();
    d.RPSRETEMISS = r.RPSRETEMISS()->AsInteger();
    // Both dates are carried because MontaNotaConsulta prefers the note's date and falls back to
    // the RPS's.
    d.RPSEMISSAO = r.RPSEMISSAO()->AsDateTime();
    d.RPSEMISSAONOTA = r.RPSEMISSAONOTA()->AsDateTime();
    return d;
}

TDadosNucleoFiscal DadosNucleoDe(const catalogo::ArqPesquisa::cdsNucCertificado& n)
{
    TDadosNucleoFiscal d;
    d.NUCCNPJ = n.NUCCNPJ()->AsString();
    d.NUCINSCMUNICIPAL = n.NUCINSCMUNICIPAL()->AsString();
    d.NUCRAZAOSOCIAL = n.NUCRAZAOSOCIAL()->AsString();
    // A value of 1 marks the note as Simples Nacional and also empties its ValorIss.
    d.NUCSIMPLESNACIONAL = n.NUCSIMPLESNACIONAL()->AsInteger();
    return d;
}

} // namespace qv::finance::nfse
