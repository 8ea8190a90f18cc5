/*
 * Builds notes from the RPS and núcleo records and moves a note into the component. For a send,
 * MontaNotaEnvio makes the full note and PreencheNotaFiscalACBr, called by EnviarNFSe, copies it
 * field by field into the component's document. For a consultation, MontaNotaConsulta fills just
 * the issuer, the RPS identity and the date, which is what ConsultarNFSe needs to find the saved
 * RPS file. A new note field therefore has to be added in both the building and the copying step
 * to reach the service.
 */
#include "finance/nfse/nfse.h"

#include "core/util/texto.h"
#include "finance/nfse/componente/componente.h"
#include "platform/sys/clock.h"

namespace qv::finance::nfse {

QString NumeroRps(qint64 numero)
{
    // Gives bare digits without grouping, whatever the locale: 1234567 becomes "1234567". The text
    // also goes into the name of the RPS file that ConsultarNFSe opens.
    return QString::number(numero);
}

TNFSe MontaNotaEnvio(const TDadosRps& rps, const TDadosNucleoFiscal& nucleo)
{
    TNFSe n;
    n.DataEmissao = qv::sys::Clock::now();
    n.RegimeEspecialTributacao = 1;
    n.OptanteSimplesNacional = nucleo.NUCSIMPLESNACIONAL == 1;
    n.Rps.Numero = NumeroRps(rps.RPSNUMERO);
    n.Rps.Serie = rps.RPSSERIE;
    n.Emitente.Cnpj = nucleo.NUCCNPJ;
    n.Emitente.InscricaoMunicipal = nucleo.NUCINSCMUNICIPAL;
    n.Emitente.RazaoSocial = nucleo.NUCRAZAOSOCIAL;
    n.Prestador.Cnpj = nucleo.NUCCNPJ;
    n.Prestador.InscricaoMunicipal = nucleo.NUCINSCMUNICIPAL;
    n.Tomador.Cnpj = rps.EMPCNPJ;
    n.Tomador.InscricaoMunicipal = rps.EMPINSCMUNICIPAL;
    n.Tomador.RazaoSocial = RemoveAcentos(rps.EMPRAZAOSOCIAL);
    n.Tomador.Endereco.Endereco = rps.EMPENDLOC;
    n.Tomador.Endereco.Numero = rps.EMPENDNUMEROLOC;
    n.Tomador.Endereco.Complemento = rps.EMPENDCOMPLOC;
    n.Tomador.Endereco.Bairro = rps.EMPENDBAIRROLOC;
    n.Tomador.Endereco.CodigoMunicipio = rps.IBGECLIENTE;
    n.Tomador.Endereco.UF = rps.EMPENDESTADOLOC;
    n.Tomador.Endereco.CEP = rps.EMPENDCEPLOC;
    n.Tomador.Endereco.TipoLogradouro = rps.EMPENDTIPOLOC;
    n.Tomador.Telefone = rps.EMPDDD + rps.EMPTELEFONE;
    n.Servico.CodigoTributacaoMunicipio = rps.RPSCODIGOTRIBMUNICIPIO;
    n.Servico.Discriminacao = rps.RPSDESCRICAO;
    n.Servico.CodigoMunicipio = rps.RPSCIDADESERVICO;
    n.Servico.ItemListaServico = rps.RPSSERVICO;
    TValores& v = n.Servico.Valores;
    v.ValorServicos = rps.RPSVALORSERVICO;
    v.ValorDeducoes = rps.RPSVALORDEDUCOES;
    v.ValorPis = rps.RPSVALORPIS;
    v.ValorCofins = rps.RPSVALORCOFINS;
    v.ValorIr = rps.RPSVALORIR;
    v.ValorCsll = rps.RPSVALORCSSL;
    // INSS needs both flags: with RPSVALORINSS 110, RPSMAOOBRA 1 and RPSRETEMINSS 0, the note
    // carries Decimal() and not 110.
    v.ValorInss = rps.RPSMAOOBRA == 1 && rps.RPSRETEMINSS == 1 ? rps.RPSVALORINSS : Decimal();
    v.ISSRetido = rps.RPSRETEMISS == 1 ? 1 : 0;
    // The two ISS amounts follow different flags. With RPSVALORISS 50, NUCSIMPLESNACIONAL 1 and
    // RPSRETEMISS 1, ValorIss is Decimal() while ValorIssRetido is 50; with both flags 0 it is the
    // other way round.
    v.ValorIss = nucleo.NUCSIMPLESNACIONAL == 1 ? Decimal() : rps.RPSVALORISS;
    v.ValorIssRetido = rps.RPSRETEMISS == 1 ? rps.RPSVALORISS : Decimal();
    v.OutrasRetencoes = rps.RPSOUTRASRETENCOES;
    // Base, rate and net value come as stored in the RPS; nothing is recalculated from the amounts
    // chosen above.
    v.BaseCalculo = rps.RPSBASECALCULO;
    v.Aliquota = rps.RPSALIQUOTA;
    v.ValorLiquidoNFSe = rps.RPSVALORLIQUIDONFSE;
    v.DescontoIncondicionado = rps.RPSDESCONTOINCON;
    v.DescontoCondicionado = rps.RPSDESCONTOCOND;
    return n;
}

TNFSe MontaNotaConsulta(const TDadosRps& rps, const TDadosNucleoFiscal& nucleo)
{
    TNFSe n;
    n.Emitente.Cnpj = nucleo.NUCCNPJ;
    n.Emitente.InscricaoMunicipal = nucleo.NUCINSCMUNICIPAL;
    n.Emitente.RazaoSocial = nucleo.NUCRAZAOSOCIAL;
    n.Rps.Numero = NumeroRps(rps.RPSNUMERO);
    n.Rps.Serie = rps.RPSSERIE;
    n.Rps.Rps = QString::number(rps.RPSNUMERO);
    // A date counts as set when it is after 30/12/1899 (the zero of the stored dates).
    const bool temNota = rps.RPSEMISSAONOTA.isValid() && rps.RPSEMISSAONOTA.date() > QDate(1899, 12, 30);
    // This date selects the month's folder in ConsultarNFSe. A note date of 30/12/1899 counts as
    // unset, so RPSEMISSAO is used; from 31/12/1899 on, the note's date wins.
    n.DataEmissao = temNota ? rps.RPSEMISSAONOTA : rps.RPSEMISSAO;
    return n;
}

int PreencheNotaFiscalACBr(const QList<TNFSe>& notas, componente::TNFSeComponente& componente)
{
    // Checked before the component is touched, since first() must not be called on an empty list.
    if (notas.isEmpty())
        throw qv::sys::Error(QStringLiteral("Nenhuma nota para transferir ao componente de NFS-e."));
    const TNFSe& n = notas.first();
    // Only the first note is transferred, and it is appended to whatever the list holds.
    // EnviarNFSe reads its result from Items(0), so the component should come in with an empty
    // list.
    componente::TDocNFSe& d = componente.NotasFiscais.Add().NFSe;
    d.IdentificacaoRps.Numero = n.Rps.Numero;
    d.IdentificacaoRps.Serie = n.Rps.Serie;
    // One clock reading serves the three dates, so they cannot fall on different sides of
    // midnight. The note's own DataEmissao is not used here.
    const QDateTime hoje = qv::sys::Clock::now();
    d.DataEmissao = hoje;
    d.DataEmissaoRps = hoje;
    d.DataOptanteSimplesNacional = hoje.date();
    auto& emitente = componente.Configuracoes.Geral.Emitente;
    emitente.CNPJ = n.Emitente.Cnpj;
    emitente.InscMun = n.Emitente.InscricaoMunicipal;
    emitente.RazSocial = n.Emitente.RazaoSocial;
    d.Prestador.Cnpj = n.Prestador.Cnpj;
    d.Prestador.InscricaoMunicipal = n.Prestador.InscricaoMunicipal;
    d.Prestador.cUF = n.Prestador.UF;
    d.Prestador.InscricaoEstadual = n.Prestador.InscricaoEstadual;
    d.Tomador.RazaoSocial = n.Tomador.RazaoSocial;
    d.Tomador.IdentificacaoTomador.CpfCnpj = n.Tomador.Cnpj;
    d.Tomador.IdentificacaoTomador.InscricaoMunicipal = n.Tomador.InscricaoMunicipal;
    d.Tomador.IdentificacaoTomador.InscricaoEstadual = n.Tomador.InscricaoEstadual;
    const TEndereco& e = n.Tomador.Endereco;
    d.Tomador.Endereco.TipoLogradouro = e.TipoLogradouro;
    d.Tomador.Endereco.Endereco = e.Endereco;
    d.Tomador.Endereco.Numero = e.Numero;
    d.Tomador.Endereco.Complemento = e.Complemento;
    d.Tomador.Endereco.Bairro = e.Bairro;
    d.Tomador.Endereco.CEP = e.CEP;
    d.Tomador.Endereco.UF = e.UF;
    d.Tomador.Endereco.CodigoMunicipio = e.CodigoMunicipio;
    const TServico& s = n.Servico;
    d.Servico.ItemListaServico = s.ItemListaServico;
    // MontaNotaEnvio does not set this field, nor the country, incidence, process, Descricao and
    // UFPrestacao ones below, so for its notes they carry the defaults of TServico.
    d.Servico.CodigoCnae = s.CodigoCnae;
    d.Servico.CodigoTributacaoMunicipio = s.CodigoTributacaoMunicipio;
    d.Servico.Discriminacao = s.Discriminacao;
    d.Servico.CodigoMunicipio = s.CodigoMunicipio;
    d.Servico.CodigoPais = s.CodigoPais;
    d.Servico.MunicipioIncidencia = s.MunicipioIncidencia;
    d.Servico.NumeroProcesso = s.NumeroProcesso;
    d.Servico.Descricao = s.Descricao;
    d.Servico.UFPrestacao = s.UFPrestacao;
    const TValores& v = s.Valores;
    auto& dv = d.Servico.Valores;
    dv.ValorServicos = v.ValorServicos;
    dv.BaseCalculo = v.BaseCalculo;
    dv.Aliquota = v.Aliquota;
    dv.ValorIss = v.ValorIss;
    dv.ValorDeducoes = v.ValorDeducoes;
    dv.ValorPis = v.ValorPis;
    dv.ValorCofins = v.ValorCofins;
    dv.ValorInss = v.ValorInss;
    dv.ValorIr = v.ValorIr;
    dv.ValorCsll = v.ValorCsll;
    dv.OutrasRetencoes = v.OutrasRetencoes;
    dv.DescontoCondicionado = v.DescontoCondicionado;
    dv.DescontoIncondicionado = v.DescontoIncondicionado;
    dv.ValorLiquidoNfse = v.ValorLiquidoNFSe;
    // Only 1 means withheld; 0 or another number gives stNormal.
    dv.IssRetido = v.ISSRetido == 1 ? componente::stRetencao : componente::stNormal;
    d.OptanteSimplesNacional = n.OptanteSimplesNacional;
    // The result is the same for each transfer; failure is reported by the exception above.
    return 0;
}

} // namespace qv::finance::nfse
