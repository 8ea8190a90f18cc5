/*
 * Splits a title's value by running totals: ValorDoRateio adds up the percentages of the rows
 * before the current one and subtracts two rounded shares from ParteDoTitulo.
 */
#include "finance/datamodules/rateio.h"

#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/dataset.h"

namespace nf = catalogo::ArqFinanceiro;
using qv::data::Decimal;
using qv::data::RoundingMode;

namespace qv::finance {

Decimal ParteDoTitulo(const Decimal& valorTitulo, const Decimal& percentual)
{
    // Two decimals times four need six, so eight keep the product exact and the division alone
    // rounds.
    return valorTitulo.multiply(percentual, 8, RoundingMode::HalfAwayFromZero)
        .divide(100, 2, RoundingMode::HalfAwayFromZero);
}

Decimal ValorDoRateio(qv::data::TClientDataSet* rateio, const Decimal& valorTitulo)
{
    const nf::cdsLancamentoCentroCusto linha(rateio);
    const Decimal percentual = linha.LCCPERCENTUAL()->AsDecimal();
    const qint64 codigo = linha.LCCCODIGO()->AsInteger();
    // The stored rows before this one, on a cursor of their own.
    qv::data::TClientDataSet outras;
    outras.CloneCursor(rateio, true);
    const nf::cdsLancamentoCentroCusto o(&outras);
    Decimal antes(0, 4);
    for (outras.First(); !outras.Eof(); outras.Next()) {
        const qint64 c = o.LCCCODIGO()->AsInteger();
        // Stops at the row itself or at the first row not stored yet.
        if (c <= 0 || (codigo > 0 && c == codigo))
            break;
        antes += o.LCCPERCENTUAL()->AsDecimal();
    }
    // For 100,00 and rows of 33,3333 % the second row is 66,67 - 33,33 = 33,34.
    return ParteDoTitulo(valorTitulo, antes + percentual) - ParteDoTitulo(valorTitulo, antes);
}

} // namespace qv::finance
