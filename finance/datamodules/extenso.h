#pragma once
// An amount of money in words, as the finance documents print it (the payment
// receipt, the quote's totals): groups of three digits joined by ", ", the
// hundreds, tens and units of each joined by " e ", the qualifiers Mil, Milhão,
// Bilhão, Trilhão (plural Milhões ...), then the currency and the cents:
//   1 "Um real", 100 "Cem reais", 1001 "Um Mil, Um reais",
//   1234,56 "Um Mil, Duzentos e Trinta e Quatro reais e Cinquenta e Seis centavos",
//   1000000 "Um Milhão de reais", 0,01 "Um centavo", 0 "zero".
// "real" in the singular only for exactly one real. The sign is not written;
// beyond 999 trillions the text says so ("Erro: valor superior a 999 trilhões.").
#include "platform/data/decimal.h"

#include <QString>

namespace qv::finance {

// The receipt's words ("Cem", "Um centavo").
QString ValorPorExtenso(const qv::data::Decimal& valor);

// The quote's totals write the same words but "cem" and "um centavo" in lower
// case (TdmArqComercial::valorPorExtenso).
enum class MaiusculasExtenso { Recibo, Orcamento };
QString ValorPorExtenso(const qv::data::Decimal& valor, MaiusculasExtenso estilo);

} // namespace qv::finance
