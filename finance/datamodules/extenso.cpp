/*
 * Turns an amount into words by working in whole cents: the absolute value is split into reais and
 * cents, and the reais into groups of three digits. Each group that is not zero is worded by
 * grupo, which leaves the last two digits to dezenas, and gets its qualifier from the tables by
 * position. The joined groups then receive the currency and, last, the cents.
 */
#include "finance/datamodules/extenso.h"

#include <QStringList>

namespace qv::finance {

namespace {

// Indexed by the number itself; the empty entry 0 lets a zero add no text.
const char* const kAte19[] = {"", "Um", "Dois", "Três", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove", "Dez",
    "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
const char* const kDezenas[]
    = {"", "", "Vinte", "Trinta", "Quarenta", "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
// "Cento" serves 101 to 199; exactly 100 is answered in grupo before this table is read.
const char* const kCentenas[] = {"", "Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos", "Seiscentos",
    "Setecentos", "Oitocentos", "Novecentos"};
// Indexed by the group's position, 0 being the units, which carry no qualifier.
const char* const kSingular[] = {"", "Mil", "Milhão", "Bilhão", "Trilhão"};
const char* const kPlural[] = {"", "Mil", "Milhões", "Bilhões", "Trilhões"};

// 1 to 99 in words.
QString dezenas(int n)
{
    if (n < 20)
        return QString::fromUtf8(kAte19[n]);
    QString t = QString::fromUtf8(kDezenas[n / 10]);
    if (n % 10)
        t += QStringLiteral(" e ") + QString::fromUtf8(kAte19[n % 10]);
    return t;
}

// 1 to 999 in words.
QString grupo(int n, MaiusculasExtenso estilo)
{
    if (n == 100)
        return estilo == MaiusculasExtenso::Orcamento ? QStringLiteral("cem") : QStringLiteral("Cem");
    QString t = QString::fromUtf8(kCentenas[n / 100]);
    if (n % 100) {
        if (!t.isEmpty())
            t += QStringLiteral(" e ");
        t += dezenas(n % 100);
    }
    return t;
}

} // namespace

QString ValorPorExtenso(const qv::data::Decimal& valor)
{
    return ValorPorExtenso(valor, MaiusculasExtenso::Recibo);
}

QString ValorPorExtenso(const qv::data::Decimal& valor, MaiusculasExtenso estilo)
{
    const qv::data::Decimal centavos = valor.rescaled(2);
    qint64 total = centavos.mantissa() < 0 ? -centavos.mantissa() : centavos.mantissa();
    if (total == 0)
        return QStringLiteral("zero");
    qint64 inteiro = total / 100;
    const int cents = int(total % 100);
    // Fifteen digits fill the five groups below exactly; a larger value would lose its leading
    // digits.
    if (inteiro > 999999999999999LL)
        return QStringLiteral("Erro: valor superior a 999 trilhões.");
    int grupos[5] = {};
    // Lowest group first: 1234567 gives 567, 234 and 1. The loop uses up inteiro, so the test for
    // one real further down goes back to total.
    for (int i = 0; i < 5; ++i) {
        grupos[i] = int(inteiro % 1000);
        inteiro /= 1000;
    }
    QStringList partes;
    for (int i = 4; i >= 0; --i) {
        const int g = grupos[i];
        if (g == 0)
            continue;
        QString t = grupo(g, estilo);
        if (i > 0)
            t += QLatin1Char(' ') + QString::fromUtf8(g == 1 ? kSingular[i] : kPlural[i]);
        partes << t;
    }
    QString texto = partes.join(QStringLiteral(", "));
    if (!texto.isEmpty()) {
        if (total / 100 == 1)
            texto += QStringLiteral(" real");
        else if (grupos[0] != 0 || grupos[1] != 0)
            texto += QStringLiteral(" reais");
        else
            texto += QStringLiteral(" de reais");
    }
    if (cents != 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        if (cents == 1)
            texto
                += estilo == MaiusculasExtenso::Orcamento ? QStringLiteral("um centavo") : QStringLiteral("Um centavo");
        else
            texto += dezenas(cents) + QStringLiteral(" centavos");
    }
    return texto;
}

} // namespace qv::finance
