/*
 * Works out the ISS and the federal taxes of one RPS and writes them into its dataset row.
 * CalculaImposto first decides from the series whether the RPS is taxed at all; if so it reopens
 * the month's sums, packs row and sums into plain structs and hands them to CalculaValores, which
 * touches no dataset. The steps share state through the datasets, so CalculaAcumulado has to run
 * before AcumuladoDe reads cdsNotaAcumulado. The row is left in edit for the caller to post.
 */
#include "finance/rps/imposto.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"

namespace nf = catalogo::ArqFinanceiro;
namespace ng = catalogo::ArqCadastroGeral;
using qv::data::RoundingMode;

namespace qv::finance::rps {

Decimal LimiteFederais()
{
    return Decimal(21556, 2);
}

Decimal LimiteINSS()
{
    return Decimal(29400, 2);
}

Decimal LimiteIRRF()
{
    return Decimal(66700, 2);
}

Decimal Arredonda(const Decimal& v)
{
    // A half cent goes to the even neighbour: 2.345 gives 2.34 and 2.355 gives 2.36.
    return v.rescaled(2, RoundingMode::HalfEven);
}

bool SerieTributada(const QString& tipoDocumento)
{
    // The comparison is case-sensitive, so "NFSE" counts as untaxed.
    return tipoDocumento == QLatin1String("NFSe");
}

namespace {

// rate / 100 x base, exact: the product keeps every decimal of both factors,
// the division by 100 two more.
Decimal percentual(const Decimal& aliquota, const Decimal& base)
{
    const int escala = aliquota.scale() + base.scale();
    // At the sum of both scales the product is exact, so the rounding mode has nothing to round:
    // 0.65 x 1000.00 is 650.0000, then 6.500000 after the division.
    const Decimal produto = aliquota.multiply(base, escala, RoundingMode::HalfEven);
    return produto.divide(100, escala + 2, RoundingMode::HalfEven);
}

// One federal tax: charged above the threshold or when forced.
Decimal federal(const TTributo& t, const Decimal& base, const Decimal& limite, const Decimal& cobrado, bool aplica)
{
    // aplica outranks cobra: a forced tax that does not apply stays 0. The base includes the
    // month, so a small RPS can cross the limit and carry the tax of earlier ones: 200.00 billed
    // untaxed plus 100.00 now gives 300.00, and 0.65% of that is 1.95.
    if (!aplica || !(base > limite || t.cobra))
        return Decimal(0, 2);
    return Arredonda(percentual(t.aliquota, base) - cobrado);
}

} // namespace

std::optional<TImpostos> CalculaValores(const TEntradaImposto& e, const TAcumulado& a)
{
    // Only a missing rate stops here; a rate of 0 goes on and gives an ISS of 0.
    if (!e.aliquotaISS)
        return std::nullopt;
    const Decimal v = e.valorServico;
    TImpostos r;
    // ISS looks at this RPS alone, with no accumulation and no threshold.
    r.iss = Arredonda(percentual(*e.aliquotaISS, v));
    const Decimal issRetido = e.retemISS ? r.iss : Decimal(0, 2);

    const Decimal baseMes = v + a.servicos;
    r.pis = federal(e.pis, baseMes, LimiteFederais(), a.pis, true);
    r.cofins = federal(e.cofins, baseMes, LimiteFederais(), a.cofins, true);
    r.csll = federal(e.csll, baseMes, LimiteFederais(), a.csll, true);
    // The month contributes only its labour part here, unlike the other federal taxes.
    r.inss = federal(e.inss, v + a.servicosMaoObra, LimiteINSS(), a.inss, e.maoObra);
    r.ir = federal(e.irrf, baseMes, LimiteIRRF(), a.ir, true);

    // A tax that is not withheld is still returned in r; it just does not lower the net value.
    const auto retido = [](const TTributo& t, const Decimal& valor) { return t.retem ? valor : Decimal(0, 2); };
    const Decimal totalRetido = e.deducoes
        + (retido(e.pis, r.pis) + retido(e.cofins, r.cofins) + retido(e.csll, r.csll)
            + (e.maoObra ? retido(e.inss, r.inss) : Decimal(0, 2)) + retido(e.irrf, r.ir));
    r.baseCalculo = v - e.deducoes - e.descontoIncondicionado;
    // With 1000.00 of service, ISS of 50.00 and PIS of 6.50 both withheld and nothing else, the
    // net is 943.50. The conditional discount lowers the net but not the calculation base.
    r.valorLiquido = v - totalRetido - issRetido - e.descontoIncondicionado - e.descontoCondicionado;
    return r;
}

void CalculaAcumulado(
    TdmArqFinanceiro* fin, int empresa, const QDate& data, int nucleo, int numero, const QString& serie)
{
    using P = nf::cdsNotaAcumulado::Param;
    const QDate inicio(data.year(), data.month(), 1);
    // Stepping a month from day 1 and back one day gives the right end for any month length:
    // 2024-02-15 yields 1 to 29 February.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    qv::data::Reabre(fin->cdsNotaAcumulado,
        {{P::EMPCODIGO, empresa}, {P::DATAINICIAL, QDateTime(inicio, QTime(0, 0))},
            {P::DATAFINAL, QDateTime(fim, QTime(0, 0))}, {P::NUCCODIGO, nucleo > 0 ? QVariant(nucleo) : QVariant()},
            {P::RPSNUMERO, numero > 0 ? QVariant(numero) : QVariant()},
            {P::RPSSERIE, numero > 0 ? QVariant(serie) : QVariant()}});
}

TAcumulado AcumuladoDe(TdmArqFinanceiro* fin)
{
    const nf::cdsNotaAcumulado n(fin->cdsNotaAcumulado);
    TAcumulado a;
    if (!qv::data::TemLinhas(n.get()))
        return a;
    // A null sum reads as 0.
    a.servicos = n.RPSVALORSERVICO()->AsDecimal();
    a.servicosMaoObra = n.RPSVALORSERVICOMO()->AsDecimal();
    a.pis = n.RPSVALORPIS()->AsDecimal();
    a.cofins = n.RPSVALORCOFINS()->AsDecimal();
    // The dataset spells this tax CSSL, the structs csll.
    a.csll = n.RPSVALORCSSL()->AsDecimal();
    a.inss = n.RPSVALORINSS()->AsDecimal();
    a.ir = n.RPSVALORIR()->AsDecimal();
    return a;
}

ResultadoImposto CalculaImposto(TdmArqFinanceiro* fin, TdmArqCadastroGeral* cad, int nucleo, const QDate& hoje)
{
    const nf::cdsEmissaoRPS r(fin->cdsEmissaoRPS);
    // Edit comes before any early return, so the row stays in edit whatever the result.
    if (!qv::data::Editando(r.get()))
        r->Edit();

    const auto series = ng::cdsNucRPSSerie::De(cad);
    qv::data::Reabre(series.get(), {{ng::cdsNucRPSSerie::Param::NUCCODIGO, nucleo}});
    // A series that is not in the list leaves this false, so the RPS is treated as untaxed.
    bool tributado = false;
    for (series->First(); !series->Eof(); series->Next())
        if (series.RPSSERIE()->AsString() == r.RPSSERIE()->AsString()) {
            tributado = SerieTributada(series.SERTIPODOC()->AsString());
            break;
        }

    const Decimal zero(0, 2);
    if (!tributado) {
        for (qv::data::TField* f : {r.RPSVALORISS(), r.RPSVALORPIS(), r.RPSVALORCOFINS(), r.RPSVALORCSSL(),
                 r.RPSVALORINSS(), r.RPSVALORIR(), r.RPSBASECALCULO(), r.RPSALIQUOTA()})
            f->SetAsDecimal(zero);
        // Deductions and discounts are not taken off the net in this branch.
        r.RPSVALORLIQUIDONFSE()->SetAsDecimal(r.RPSVALORSERVICO()->AsDecimal());
        return ResultadoImposto::SemTributacao;
    }

    // The row's own key is passed so that it is not counted twice: an RPS of 150.00 already in the
    // sums would make a base of 300.00 and pass the 215.56 limit.
    CalculaAcumulado(fin, r.EMPCODIGO()->AsInteger(), hoje, r.NUCCODIGO()->AsInteger(), r.RPSNUMERO()->AsInteger(),
        r.RPSSERIE()->AsString());
    const TAcumulado acumulado = AcumuladoDe(fin);

    const auto marca = [](qv::data::TField* f) { return f->AsInteger() == 1; };
    TEntradaImposto e;
    e.valorServico = r.RPSVALORSERVICO()->AsDecimal();
    // Null has to be told apart before reading, since AsDecimal would turn it into a valid rate of
    // 0.
    if (!r.RPSALIQUOTA()->IsNull())
        e.aliquotaISS = r.RPSALIQUOTA()->AsDecimal();
    e.retemISS = marca(r.RPSRETEMISS());
    e.pis = {r.RPSALIQPIS()->AsDecimal(), marca(r.RPSCOBRAPIS()), marca(r.RPSRETEMPIS())};
    e.cofins = {r.RPSALIQCOFINS()->AsDecimal(), marca(r.RPSCOBRACOFINS()), marca(r.RPSRETEMCOFINS())};
    e.csll = {r.RPSALIQCSSL()->AsDecimal(), marca(r.RPSCOBRACSSL()), marca(r.RPSRETEMCSSL())};
    e.inss = {r.RPSALIQINSS()->AsDecimal(), marca(r.RPSCOBRAINSS()), marca(r.RPSRETEMINSS())};
    e.irrf = {r.RPSALIQIRRF()->AsDecimal(), marca(r.RPSCOBRAIRRF()), marca(r.RPSRETEMIRRF())};
    e.maoObra = marca(r.RPSMAOOBRA());
    e.deducoes = r.RPSVALORDEDUCOES()->AsDecimal();
    e.descontoIncondicionado = r.RPSDESCONTOINCON()->AsDecimal();
    e.descontoCondicionado = r.RPSDESCONTOCOND()->AsDecimal();

    const std::optional<TImpostos> t = CalculaValores(e, acumulado);
    if (!t) {
        MensagemErro(QStringLiteral("ISS do Municipio ") + r.EMPENDCIDADELOC()->AsString()
                + QStringLiteral(" não está cadastrado"),
            QStringLiteral("Atenção"));
        return ResultadoImposto::SemAliquota;
    }
    r.RPSVALORISS()->SetAsDecimal(t->iss);
    r.RPSVALORPIS()->SetAsDecimal(t->pis);
    r.RPSVALORCOFINS()->SetAsDecimal(t->cofins);
    r.RPSVALORCSSL()->SetAsDecimal(t->csll);
    r.RPSVALORINSS()->SetAsDecimal(t->inss);
    r.RPSVALORIR()->SetAsDecimal(t->ir);
    r.RPSBASECALCULO()->SetAsDecimal(t->baseCalculo);
    r.RPSVALORLIQUIDONFSE()->SetAsDecimal(t->valorLiquido);
    return ResultadoImposto::Calculado;
}

} // namespace qv::finance::rps
