#pragma once
// The system's own model of one electronic service invoice (NFS-e) to be issued
// from an RPS: the note `TNFSe` with its parts, built by the issuing screen
// from the RPS row and the núcleo's fiscal record and handed to the driver
// (`TExportaACBr`, exporta.h). Plain data: amounts and rates are exact
// decimals, as the RPS row keeps them.
#include "platform/data/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::finance::nfse {

using qv::data::Decimal;

namespace componente {
class TNFSeComponente;
}

struct TRps {
    QString Rps; // the sending leaves it empty; a consultation carries the number again
    QString Numero; // plain decimal digits
    QString Serie;
};

// A party: the provider, the issuer whose certificate signs, the taker.
struct TIdentificacao {
    QString Fantasia;
    QString Cnpj;
    qint32 UF = 0; // IBGE state code
    QString InscricaoMunicipal;
    QString RazaoSocial;
    QString InscricaoEstadual;
};

struct TEndereco {
    QString Bairro;
    QString UF;
    QString CEP;
    QString Numero;
    QString Complemento;
    QString CodigoMunicipio; // IBGE
    QString Endereco; // street
    QString TipoLogradouro;
};

struct TTomador : TIdentificacao {
    TEndereco Endereco;
    QString Email;
    QString Telefone;
};

struct TValores {
    Decimal ValorServicos;
    qint32 ISSRetido = 0; // 1: the taker withholds the ISS
    Decimal ValorLiquidoNFSe;
    Decimal ValorIssRetido;
    Decimal DescontoCondicionado;
    Decimal ValorCsll;
    Decimal DescontoIncondicionado;
    Decimal Aliquota; // ISS rate, percent
    Decimal ValorIss;
    Decimal ValorPis;
    Decimal ValorCofins;
    Decimal ValorInss;
    Decimal BaseCalculo;
    Decimal OutrasRetencoes;
    Decimal ValorDeducoes;
    Decimal ValorIr;
};

struct TServico {
    qint32 CodigoPais = 0;
    QString Descricao;
    QString NumeroProcesso;
    QString CodigoCnae;
    qint32 MunicipioIncidencia = 0;
    QString Discriminacao; // the service text printed on the note
    QString CodigoTributacaoMunicipio;
    QString UFPrestacao;
    QString CodigoMunicipio; // IBGE code of the city of service
    QString ItemListaServico; // item of the national service list
    TValores Valores;
};

struct TNFSe {
    TIdentificacao Prestador;
    TServico Servico;
    TRps Rps;
    TTomador Tomador;
    QString CodigoMunicipio;
    bool OptanteSimplesNacional = false;
    qint32 RegimeEspecialTributacao = 0;
    QDateTime DataEmissao;
    TIdentificacao Emitente;
};

// What a note is built from: the RPS row (`cdsEmissaoRPS`) and the núcleo's
// fiscal record (`cdsNucCertificado`), as values.
struct TDadosRps {
    qint64 RPSNUMERO = 0;
    QString RPSSERIE;
    QString EMPCNPJ, EMPINSCMUNICIPAL, EMPRAZAOSOCIAL;
    QString EMPENDLOC, EMPENDNUMEROLOC, EMPENDCOMPLOC, EMPENDBAIRROLOC, IBGECLIENTE, EMPENDESTADOLOC, EMPENDCEPLOC,
        EMPENDTIPOLOC;
    QString EMPDDD, EMPTELEFONE;
    QString RPSCODIGOTRIBMUNICIPIO, RPSDESCRICAO, RPSCIDADESERVICO, RPSSERVICO;
    Decimal RPSVALORSERVICO, RPSVALORDEDUCOES, RPSVALORPIS, RPSVALORCOFINS, RPSVALORIR, RPSVALORCSSL, RPSVALORINSS,
        RPSVALORISS, RPSOUTRASRETENCOES, RPSBASECALCULO, RPSALIQUOTA, RPSVALORLIQUIDONFSE, RPSDESCONTOINCON,
        RPSDESCONTOCOND;
    int RPSMAOOBRA = 0, RPSRETEMINSS = 0, RPSRETEMISS = 0;
    QDateTime RPSEMISSAO, RPSEMISSAONOTA;
};

struct TDadosNucleoFiscal {
    QString NUCCNPJ, NUCINSCMUNICIPAL, NUCRAZAOSOCIAL;
    int NUCSIMPLESNACIONAL = 0;
};

// The RPS number as the note carries it: decimal digits, no separators.
QString NumeroRps(qint64 numero);

// A note for sending: dated today (the program's clock), special regime 1, the
// taker's razão social without accents, the INSS only when the service is
// labour and the taker withholds it, the ISS 0 under Simples Nacional.
TNFSe MontaNotaEnvio(const TDadosRps& rps, const TDadosNucleoFiscal& nucleo);
// A note for a consultation: the issuer, the RPS number (twice) and series,
// dated by the note's issue date or, without one, by the RPS's own date.
TNFSe MontaNotaConsulta(const TDadosRps& rps, const TDadosNucleoFiscal& nucleo);

// Puts a note into the component's list and fills it from the first element
// of `notas` (issue dates today, the issuer settings, provider, taker, service
// and values); returns 0. Raises qv::sys::Error for an empty list.
int PreencheNotaFiscalACBr(const QList<TNFSe>& notas, componente::TNFSeComponente& componente);

} // namespace qv::finance::nfse
