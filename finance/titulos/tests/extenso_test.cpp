// The amount in words of the finance documents: the singular only for exactly one
// real, the groups joined as the receipt prints them, the cents, the bounds.
#include "core/testing/textos.h"
#include "finance/comum/extenso.h"

#include <gtest/gtest.h>

using qv::data::Decimal;

TEST(ValorPorExtenso, SingularOnlyForOneRealGroupsCentsAndBounds)
{
    const struct {
        qint64 centavos;
        const char* texto;
    } casos[] = {
        {100, "Um real"},
        {200, "Dois reais"},
        {10000, "Cem reais"},
        {100100, "Um Mil, Um reais"},
        {100000, "Um Mil reais"},
        {123456, "Um Mil, Duzentos e Trinta e Quatro reais e Cinquenta e Seis centavos"},
        {36050, "Trezentos e Sessenta reais e Cinquenta centavos"},
        {100000000, "Um Milhão de reais"},
        {200000000, "Dois Milhões de reais"},
        {101, "Um real e Um centavo"},
        {1, "Um centavo"},
        {0, "zero"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(qv::finance::ValorPorExtenso(Decimal(c.centavos, 2)), QString::fromUtf8(c.texto)) << c.centavos;
    // A negative amount reads as its size; beyond 999 trillions the text says so.
    EXPECT_EQ(qv::finance::ValorPorExtenso(Decimal(-100, 2)), QStringLiteral("Um real"));
    EXPECT_TRUE(qv::finance::ValorPorExtenso(Decimal(100000000000000000LL, 2)).startsWith(QStringLiteral("Erro")));
}
