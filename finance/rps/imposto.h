#pragma once
// The taxes of an RPS: the municipal ISS on the service value and the federal
// PIS, COFINS, CSLL, IRRF and (for labour) INSS, each over the service value
// plus what the same taker was already billed in RPS this month, less what of
// that tax the month already charged, and only above its threshold unless the
// user forces it; then the calculation base and the net value of the note.
//
// All in exact decimals: a tax is rate / 100 x base - charged, formed exactly
// and rounded once to the cent, half to even. A tax already charged beyond
// what the month's total gives comes out negative (it is not clamped).
//
//   CalculaValores     the arithmetic alone, over plain values (what the
//                      tests tabulate);
//   CalculaAcumulado   opens the month's sums of a taker (cdsNotaAcumulado),
//                      leaving the RPS being computed out;
//   CalculaImposto     the whole computation on the current row of
//                      cdsEmissaoRPS, as the RPS editor runs it.
#include "platform/data/decimal.h"

#include <QDate>
#include <QString>

#include <optional>

class TdmArqFinanceiro;
class TdmArqCadastroGeral;

namespace qv::finance::rps {

using qv::data::Decimal;

// The thresholds: the federal taxes are charged above them (not at them).
Decimal LimiteFederais(); // 215.56 (PIS, COFINS, CSLL)
Decimal LimiteINSS(); // 294.00 (labour INSS)
Decimal LimiteIRRF(); // 667.00

// One tax's choices on the RPS: its rate (percent), "Deduzir" (charge it even
// below the threshold) and "Reter" (the taker withholds it from the net value).
struct TTributo {
    Decimal aliquota;
    bool cobra = false;
    bool retem = false;
};

struct TEntradaImposto {
    Decimal valorServico; // V
    std::optional<Decimal> aliquotaISS; // none: the city of service has no ISS rate
    bool retemISS = false;
    TTributo pis, cofins, csll, inss, irrf;
    bool maoObra = false; // INSS applies only to labour
    Decimal deducoes, descontoIncondicionado, descontoCondicionado;
};

// What the month already holds for the taker: services billed (A), the labour
// part of them (AMO) and each tax charged.
struct TAcumulado {
    Decimal servicos, servicosMaoObra, pis, cofins, csll, inss, ir;
};

struct TImpostos {
    Decimal iss, pis, cofins, csll, inss, ir, baseCalculo, valorLiquido;
};

// The taxes of a taxed RPS; nullopt when the city of service has no ISS rate
// (nothing is computed then).
std::optional<TImpostos> CalculaValores(const TEntradaImposto& e, const TAcumulado& a);

// round2: to the cent, half to even.
Decimal Arredonda(const Decimal& v);

// Whether a series kind makes its RPS taxed: exactly "NFSe".
bool SerieTributada(const QString& tipoDocumento);

// The month of `data` for the taker into cdsNotaAcumulado: from its first day
// to the day before the next month's first, the RPS of that key (núcleo,
// number, series) left out (number 0: none left out).
void CalculaAcumulado(
    TdmArqFinanceiro* fin, int empresa, const QDate& data, int nucleo = 0, int numero = 0, const QString& serie = {});

// The month's sums as read (a null sum counts as 0).
TAcumulado AcumuladoDe(TdmArqFinanceiro* fin);

enum class ResultadoImposto {
    Calculado, // a taxed RPS: the taxes written
    SemTributacao, // the series is not of NFS-e: every tax and the rate 0, net = service value
    SemAliquota, // the city of service has no ISS rate: nothing written, the box shown
};

// The computation on the current row of fin->cdsEmissaoRPS (put into edit
// first, left unposted): the series looked up among the núcleo's
// (cad->cdsNucRPSSerie, read again for `nucleo`), the month of `hoje`
// accumulated without the row itself. For a city without ISS rate the error box
// "ISS do Municipio <cidade> não está cadastrado" is shown.
ResultadoImposto CalculaImposto(TdmArqFinanceiro* fin, TdmArqCadastroGeral* cad, int nucleo, const QDate& hoje);

} // namespace qv::finance::rps
