#pragma once
// The value of a cost-centre split row of a title. Each row's value is the rounded
// share of the title's value up to and including the row (the rows in their
// order) less the rounded share before it, so the rows' values always add up to
// the rounded share of all the percentages together: to the cent of the title's
// value when they make 100 % (the last row takes what rounding left over; 3 x
// 33,3333 % + 0,0001 % of 100,00 are 33,33 + 33,33 + 33,34).
#include "platform/data/decimal.h"

namespace qv::data {
class TClientDataSet;
}

namespace qv::finance {

// The value of the split's current row (cdsLancamentoCentroCusto) for a title of
// that value. A row not stored yet comes after the stored ones.
qv::data::Decimal ValorDoRateio(qv::data::TClientDataSet* rateio, const qv::data::Decimal& valorTitulo);

// The share of a title's value for a percentage, rounded to the cent.
qv::data::Decimal ParteDoTitulo(const qv::data::Decimal& valorTitulo, const qv::data::Decimal& percentual);

} // namespace qv::finance
