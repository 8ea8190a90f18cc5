/*
 * Writes amounts in Portuguese words by formatting the number with two decimals and reading the
 * digits back from that text, so rounding to cents comes before the choice of words. NumeroExtenso
 * handles one thousands group and one units group in mixed case; ExtensoReais walks up to nine
 * groups of three in capitals. Both hand a group's hundreds, tens and units digits to their own
 * group function and add the scale, currency and cents words around the result.
 */
#include "core/util/extenso.h"

#include "core/util/mensagens.h"

#include <cmath>

namespace {

// Each digit must be 0 to 9, as it indexes the tables directly. Empty entries stand for a zero
// digit, and " e " goes only between parts that have text: 1, 2, 5 gives "Cento e Vinte e Cinco",
// 0, 0, 5 just "Cinco".
QString groupMixed(int h, int t, int u)
{
    static const char* const hundreds[] = {"", "Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos",
        "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
    static const char* const tens[]
        = {"", "Dez", "Vinte", "Trinta", "Quarenta", "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
    static const char* const teens[]
        = {"", "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
    static const char* const units[] = {"", "Um", "Dois", "Três", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};
    // 100 alone is Cem; with anything after it the table's Cento is used, as in Cento e Um.
    const QString hw = (h == 1 && t == 0 && u == 0) ? QStringLiteral("Cem") : QString::fromUtf8(hundreds[h]);
    QString rest;
    if (t == 1 && u >= 1) {
        rest = QString::fromUtf8(teens[u]);
    } else {
        const QString tw = QString::fromUtf8(tens[t]);
        const QString uw = QString::fromUtf8(units[u]);
        rest = tw + (!tw.isEmpty() && !uw.isEmpty() ? QStringLiteral(" e ") : QString()) + uw;
    }
    return hw + (!hw.isEmpty() && !rest.isEmpty() ? QStringLiteral(" e ") : QString()) + rest;
}

QString groupCaps(int h, int t, int u)
{
    static const char* const hundreds[] = {"", "CENTO", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS",
        "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
    static const char* const tens[]
        = {"", "DEZ", "VINTE", "TRINTA", "QUARENTA", "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
    static const char* const teens[]
        = {"DEZ", "ONZE", "DOZE", "TREZE", "QUATORZE", "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
    static const char* const units[] = {"", "UM", "DOIS", "TRÊS", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE"};
    QString w;
    auto add = [&w](const char* word) {
        if (!w.isEmpty())
            w += QStringLiteral(" E ");
        w += QString::fromUtf8(word);
    };
    if (h)
        w = (h == 1 && t == 0 && u == 0) ? QStringLiteral("CEM") : QString::fromUtf8(hundreds[h]);
    // Here teens starts at DEZ, so 10 to 19 all come from it and tens[1] is not reached.
    if (t == 1) {
        add(teens[u]);
    } else {
        if (t)
            add(tens[t]);
        if (u)
            add(units[u]);
    }
    return w;
}

// s must hold a decimal digit at i: digitValue gives -1 for other characters, which would index
// the word tables out of bounds.
int digitAt(const QString& s, int i)
{
    return s.at(i).digitValue();
}

} // namespace

QString NumeroExtenso(double valor)
{
    QString s = std::isfinite(valor) ? QString::number(valor, 'f', 2) : QString();
    // NaN compares false with both limits, so it needs the isfinite test. The upper limit keeps
    // the text within nine characters, 999999.99, which the fixed positions below rely on.
    if (!std::isfinite(valor) || valor > 999999.99 || valor < 0 || s.size() > 9) {
        MsgInformacao(QStringLiteral("O valor está fora do intervalo permitido.") + QLatin1Char(' ')
            + QStringLiteral("O número deve ser maior ou igual a zero e menor que 999.999,99.")
            + QStringLiteral(" Se não for corrigido o número não será escrito por extenso."));
        return {};
    }
    if (valor == 0)
        return {};
    // Padding gives fixed places: 0 to 2 thousands, 3 to 5 units, 6 the point, 7 and 8 cents.
    // 1234.56 becomes 001234.56 and ends as "Um Mil, Duzentos e Trinta e Quatro Reais, e Cinquenta
    // e Seis Centavos."
    s = s.rightJustified(9, QLatin1Char('0'));
    const QString thousands = s.mid(0, 3), units = s.mid(3, 3), cents = s.mid(7, 2);
    const bool hasCents = cents != QLatin1String("00");
    QString result = groupMixed(digitAt(s, 0), digitAt(s, 1), digitAt(s, 2));
    const bool hasThousands = !result.isEmpty();
    if (hasThousands) {
        // An exact thousand takes its Reais here, because units of 000 add none below.
        if (units == QLatin1String("000"))
            result += QStringLiteral(" Mil Reais");
        else if (!hasCents || units.startsWith(QLatin1String("00")))
            result += QStringLiteral(" Mil e ");
        else
            result += QStringLiteral(" Mil, ");
    }
    result += groupMixed(digitAt(s, 3), digitAt(s, 4), digitAt(s, 5));
    if (!hasThousands && units == QLatin1String("001"))
        result += QStringLiteral(" Real");
    else if (units != QLatin1String("000"))
        result += QStringLiteral(" Reais");
    if (!hasCents)
        return result + QLatin1Char('.');
    if (!result.isEmpty())
        result += QStringLiteral(", e ");
    result += groupMixed(0, digitAt(s, 7), digitAt(s, 8));
    result += cents == QLatin1String("01") ? QStringLiteral(" Centavo.") : QStringLiteral(" Centavos.");
    return result;
}

QString ExtensoReais(double valor, bool moeda)
{
    if (!std::isfinite(valor))
        return {};
    const double amount = std::fabs(valor);
    if (amount == 0)
        return QStringLiteral("ZERO");
    static const char* const singular[]
        = {"", "MIL", "MILHÃO", "BILHÃO", "TRILHÃO", "QUATRILHÃO", "QUINTILHÃO", "SEXTILHÃO", "SEPTILHÃO"};
    static const char* const plural[]
        = {"", "MIL", "MILHÕES", "BILHÕES", "TRILHÕES", "QUATRILHÕES", "QUINTILHÕES", "SEXTILHÕES", "SEPTILHÕES"};
    constexpr int kScales = 9;
    const QString fixed = QString::number(amount, 'f', 2);
    const int dot = int(fixed.indexOf(QLatin1Char('.')));
    QString integer = fixed.left(dot);
    const QString cents = fixed.mid(dot + 1, 2);
    if (integer.size() > 3 * kScales)
        return {}; // beyond the named scales
    // Zeros in front make whole groups of three, so the group index alone gives the scale: 1234567
    // becomes 001 234 567, with scales 2, 1 and 0.
    while (integer.size() % 3)
        integer.prepend(QLatin1Char('0'));
    const QString real = moeda ? QStringLiteral("REAL") : QString();
    const QString reais = moeda ? QStringLiteral("REAIS") : QString();
    const QString centavo = moeda ? QStringLiteral("CENTAVO") : QString();
    const QString centavos = moeda ? QStringLiteral("CENTAVOS") : QString();
    const bool hasFraction = cents != QLatin1String("00");

    QString result;
    const int groups = int(integer.size() / 3);
    bool integerZero = true;
    for (int g = 0; g < groups; ++g) {
        const int scale = groups - 1 - g;
        const int h = digitAt(integer, 3 * g), t = digitAt(integer, 3 * g + 1), u = digitAt(integer, 3 * g + 2);
        const int value = h * 100 + t * 10 + u;
        if (value == 0)
            continue;
        integerZero = false;
        const QString words = groupCaps(h, t, u);
        if (scale > 0) {
            if (!result.isEmpty())
                result += QStringLiteral(", ");
            result += words + QLatin1Char(' ') + QString::fromUtf8(value == 1 ? singular[scale] : plural[scale]);
        } else {
            // The last group is joined with E only when no cents follow: 1200.00 reads UM MIL E
            // DUZENTOS REAIS, 1200.50 reads UM MIL, DUZENTOS REAIS E CINQUENTA CENTAVOS.
            if (!result.isEmpty())
                result += hasFraction ? QStringLiteral(", ") : QStringLiteral(" E ");
            result += words;
        }
    }
    // Round millions and above (nothing in the last six digits) take "DE".
    if (integer.right(6) == QLatin1String("000000"))
        result += QStringLiteral(" DE ") + reais;
    else if (integer.toLongLong() == 1 && integer.size() <= 3)
        result += QLatin1Char(' ') + real;
    else
        result += QLatin1Char(' ') + reais;
    // The currency word was added even with no integer words; clearing it lets 0.50 read CINQUENTA
    // CENTAVOS.
    if (integerZero)
        result.clear();
    if (hasFraction) {
        if (!result.isEmpty())
            result += QStringLiteral(" E ");
        const QString words = groupCaps(0, digitAt(cents, 0), digitAt(cents, 1));
        result += words + QLatin1Char(' ') + (words == QLatin1String("UM") ? centavo : centavos);
    }
    // Without moeda the currency words are empty and leave a blank at the end, as after CINCO for
    // 5.00.
    return result.trimmed();
}
