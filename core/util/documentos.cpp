/*
 * Checks Brazilian document numbers by recomputing their check digits, and formats CPF and CNPJ
 * digits for display. ValidaDocumento chooses between the CPF and CNPJ checks by length.
 * ValidaInscricaoEstadual reduces the text to a Digits value and applies the rule of the given
 * state, built from shared weighted sums and the r11 step. The functions keep no state between
 * calls; ValidaCNPJ can raise as well as return false.
 */
#include "core/util/documentos.h"

#include "core/util/texto.h"
#include "platform/sys/error.h"

#include <initializer_list>
#include <vector>

bool ValidaCPF(const QString& texto)
{
    const QString d = SomenteNumeros(texto);
    static const QString repeated = QStringLiteral(
        "11111111111,22222222222,33333333333,44444444444,55555555555,66666666666,77777777777,88888888888,"
        "99999999999,00000000000");
    // Numbers of one repeated digit satisfy the arithmetic below, so they are refused by list. An
    // empty text is refused here too, since every string contains it.
    if (repeated.contains(d) || d.size() != 11)
        return false;
    auto digit = [&](int i) { return d.at(i - 1).digitValue(); };
    int s1 = 0, s2 = 0;
    // One pass builds both sums, with weights 10 to 2 and 11 to 3. For 123456789, s1 is 210,
    // remainder 1, so c1 goes from 10 to 0; s2 is 255, remainder 2, so c2 is 9 and the number ends
    // in 09.
    for (int i = 1; i <= 9; ++i) {
        s1 += digit(i) * (11 - i);
        s2 += digit(i) * (12 - i);
    }
    int c1 = 11 - s1 % 11;
    if (c1 > 9)
        c1 = 0;
    s2 += c1 * 2;
    int c2 = 11 - s2 % 11;
    if (c2 > 9)
        c2 = 0;
    return digit(10) == c1 && digit(11) == c2;
}

bool ValidaCNPJ(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    int s1 = 0, s2 = 0, k = 0;
    // Leaves out the last two characters, the typed check digits. Separators are skipped wherever
    // they stand, but any other character raises an error instead of giving false, so callers must
    // be ready for both.
    for (int i = 0; i < t.size() - 2; ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw qv::sys::Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
        const int d = c.digitValue();
        ++k;
        // k counts digits, not characters. The weights run 5 to 2 then 9 to 2 for s1, and 6 to 2
        // then 9 to 3 for s2. For 112223330001, s1 is 102, remainder 3, so c1 is 8; s2 is 104 + 16
        // = 120, remainder 10, so c2 is 1.
        s1 += d * (k <= 4 ? 6 - k : 14 - k);
        s2 += d * (k <= 5 ? 7 - k : 15 - k);
    }
    // Twelve digits before the two check digits, and nothing else.
    const QString tail = t.right(2);
    if (k != 12 || tail.size() != 2 || !tail.at(0).isDigit() || !tail.at(1).isDigit()
        || SomenteNumeros(tail).size() != 2)
        return false;
    const int r1 = s1 % 11;
    const int c1 = r1 > 1 ? 11 - r1 : 0;
    const int r = (s2 + c1 * 2) % 11;
    const int c2 = r > 1 ? 11 - r : 0;
    return QString::number(c1) + QString::number(c2) == tail;
}

bool ValidaDocumento(const QString& texto)
{
    const QString d = SomenteNumeros(texto).trimmed();
    // Any length other than 14 goes to ValidaCPF, which refuses all but 11 digits.
    return d.size() == 14 ? ValidaCNPJ(d) : ValidaCPF(d);
}

QString FormataCPF(const QString& d)
{
    // Expects eleven bare digits and checks nothing: an empty text gives "..-".
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-')
        + d.mid(9, 2);
}

QString FormataCNPJ(const QString& d)
{
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/')
        + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

namespace {

// The digits of a registration, numbered from 1 as in the states' rules. Callers must check the
// length before asking for a position. A "P" kept in the text has no digit value, so sums must
// skip its position.
struct Digits {
    QString n;
    int operator()(int i) const { return n.at(i - 1).digitValue(); } // 1-based
    int size() const { return int(n.size()); }
    bool startsWith(const char* p) const { return n.startsWith(QLatin1String(p)); }
    int number(int from, int to) const { return n.mid(from - 1, to - from + 1).toInt(); }
};

int weighted(const Digits& d, std::initializer_list<int> positions, std::initializer_list<int> weights)
{
    // Both lists must have the same length, because only positions ends the loop.
    int s = 0;
    auto w = weights.begin();
    for (int p : positions)
        s += d(p) * *w++;
    return s;
}

int weightedFrom1(const Digits& d, std::initializer_list<int> weights)
{
    int s = 0, i = 1;
    for (int w : weights)
        s += d(i++) * w;
    return s;
}

int r11(int s)
{
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0;
    // remainder 2 gives 9.
    const int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

// Weights n, n-1, ..., 2 over d1.. (count = n - 1 digits).
int descending(const Digits& d, int from, int count, int top)
{
    // top is the weight of the first digit: from 1, count 8, top 9 weights digits 1 to 8 by 9 down
    // to 2.
    int s = 0;
    for (int i = 0; i < count; ++i)
        s += d(from + i) * (top - i);
    return s;
}

bool checkAcDf(const Digits& d)
{
    const int c12 = r11(weightedFrom1(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The second sum includes digit 12 as typed, which the result also requires to be right.
    const int c13 = r11(weightedFrom1(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d(12) == c12 && d(13) == c13;
}

bool checkAl(const Digits& d)
{
    // Multiplying by 10 modulo 11 is the same as subtracting the remainder from 11: a sum of 25
    // gives 250 % 11 = 8, and 11 - 3 = 8. The final % 10 turns 10 into 0.
    return d(9) == (descending(d, 1, 8, 9) * 10) % 11 % 10;
}

bool checkNineR11(const Digits& d)
{
    return d(9) == r11(descending(d, 1, 8, 9));
}

} // namespace

bool ValidaInscricaoEstadual(const QString& uf, const QString& inscricao)
{
    // An exemption or blank wording is accepted for any state, even an unknown one, before digits
    // are looked at.
    const QString upper = inscricao.toUpper().trimmed();
    if (upper.contains(QLatin1String("ISENT")) || upper.contains(QLatin1String("BRANC")))
        return true;
    Digits d;
    // Punctuation and other letters are dropped, so only the count and order of what remains
    // matter. P is kept because it marks a separate form, handled before the state rules.
    for (const QChar c : inscricao) {
        if (c.isDigit() && c.unicode() < 128)
            d.n += c;
        else if (c == QLatin1Char('P') || c == QLatin1Char('p'))
            d.n += QLatin1Char('P');
    }
    const QString state = uf.trimmed().toUpper();
    const int len = d.size();
    if (d.n.contains(QLatin1Char('P'))) {
        // Only the rural-producer form of São Paulo: P followed by twelve digits.
        if (state != QLatin1String("SP") || len != 13 || !d.n.startsWith(QLatin1Char('P'))
            || d.n.lastIndexOf(QLatin1Char('P')) != 0)
            return false;
        // P takes position 1, so the eight weighted digits are 2 to 9 and the check digit is at
        // 10. The last three digits are not checked.
        const int c = weighted(d, {2, 3, 4, 5, 6, 7, 8, 9}, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
        return d(10) == c;
    }
    if (state == QLatin1String("SP")) {
        if (len != 12)
            return false;
        // Here the remainder itself is the check digit, with 10 written as 0. Digit 12 is found
        // the same way from the first eleven, digit 9 included.
        const int c9 = weightedFrom1(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
        if (d(9) != c9)
            return false;
        return d(12) == weightedFrom1(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    }
    if (state == QLatin1String("RS")) {
        if (len != 10)
            return false;
        const int prefix = d.number(1, 3);
        // Only prefixes 001 to 467 are accepted.
        if (prefix <= 0 || prefix >= 468)
            return false;
        return d(10) == r11(weightedFrom1(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
    }
    if (state == QLatin1String("AC"))
        return len == 13 && d.startsWith("01") && checkAcDf(d);
    if (state == QLatin1String("DF"))
        return len == 13 && d.startsWith("07") && checkAcDf(d);
    if (state == QLatin1String("AL"))
        return len == 9 && d.startsWith("24") && checkAl(d);
    if (state == QLatin1String("RN"))
        return len == 9 && checkAl(d);
    if (state == QLatin1String("AP")) {
        if (len != 9 || !d.startsWith("03"))
            return false;
        // The number in digits 3 to 8 selects p, added to the sum, and e, the digit used when the
        // remainder is 0. For 03012345, x is 12345, so p is 5; 74 + 5 = 79 leaves 2 and the check
        // digit is 9.
        const int x = d.number(3, 8);
        int p = 0, e = 0;
        if (x >= 1 && x <= 17000) {
            p = 5;
            e = 0;
        } else if (x >= 17001 && x <= 19022) {
            p = 9;
            e = 1;
        }
        const int r = (p + descending(d, 1, 8, 9)) % 11;
        const int c = r == 1 ? 0 : (r == 0 ? e : 11 - r);
        return d(9) == c;
    }
    static const QStringList plainNine{QStringLiteral("AM"), QStringLiteral("CE"), QStringLiteral("ES"),
        QStringLiteral("PB"), QStringLiteral("PI"), QStringLiteral("SC"), QStringLiteral("SE")};
    if (plainNine.contains(state))
        return len == 9 && checkNineR11(d);
    if (state == QLatin1String("MA"))
        return len == 9 && d.startsWith("12") && checkNineR11(d);
    if (state == QLatin1String("MS"))
        return len == 9 && d.startsWith("28") && checkNineR11(d);
    if (state == QLatin1String("PA"))
        return len == 9 && d.startsWith("15") && checkNineR11(d);
    if (state == QLatin1String("GO")) {
        if (len != 9)
            return false;
        const int r = descending(d, 1, 8, 9) % 11;
        int c;
        if (r == 0)
            c = 0;
        else if (r == 1) {
            // Remainder 1 gives 0, except in this range of numbers, where it gives 1.
            const int base = d.number(1, 8);
            c = (base >= 10103105 && base <= 10119997) ? 1 : 0;
        } else
            c = 11 - r;
        return d(9) == c;
    }
    if (state == QLatin1String("BA")) {
        if (len != 8)
            return false;
        // The first digit decides between modulus 10 and 11 for both check digits.
        const bool mod10 = QStringLiteral("0123458").contains(d.n.at(0));
        auto check = [mod10](int s) { return mod10 ? (10 - s % 10) % 10 : r11(s); };
        // Digit 8 must be computed first because digit 7 depends on it. For 123456 with modulus
        // 10: the sum 77 gives c8 = 3, then 98 + 3 * 2 = 104 gives c7 = 6, so the number ends in
        // 63.
        const int c8 = check(descending(d, 1, 6, 7));
        const int c7 = check(descending(d, 1, 6, 8) + c8 * 2);
        return d(8) == c8 && d(7) == c7;
    }
    if (state == QLatin1String("MT"))
        return len == 11 && d(11) == r11(weightedFrom1(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (state == QLatin1String("MG")) {
        if (len != 13)
            return false;
        static const int w[] = {1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2};
        // The products are joined as text so that their digits are added, not their values: 8 * 2
        // = 16 counts as 1 + 6 = 7.
        QString products;
        for (int i = 0; i < 11; ++i)
            products += QString::number(d(i + 1) * w[i]);
        int sum = 0;
        for (const QChar c : products)
            sum += c.digitValue();
        const int c12 = (10 - sum % 10) % 10;
        if (d(12) != c12)
            return false;
        return d(13) == r11(weightedFrom1(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    }
    if (state == QLatin1String("PR")) {
        if (len != 10)
            return false;
        // The second sum runs over nine digits, so it covers the first check digit as well.
        return d(9) == r11(weightedFrom1(d, {3, 2, 7, 6, 5, 4, 3, 2}))
            && d(10) == r11(weightedFrom1(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    }
    if (state == QLatin1String("PE")) {
        if (len != 14)
            return false;
        const int t = 11 - weightedFrom1(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // t lies between 1 and 11; 10 becomes 0 and 11 becomes 1, unlike r11, which gives 0 for
        // both.
        return d(14) == (t > 9 ? t - 10 : t);
    }
    if (state == QLatin1String("RO")) {
        if (len != 14)
            return false;
        const int t = 11 - weightedFrom1(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        return d(14) == (t >= 10 ? 0 : t);
    }
    if (state == QLatin1String("RJ"))
        return len == 8 && d(8) == r11(weightedFrom1(d, {2, 7, 6, 5, 4, 3, 2}));
    if (state == QLatin1String("RR")) {
        if (len != 9)
            return false;
        int s = 0;
        for (int i = 1; i <= 8; ++i)
            s += i * d(i);
        // Digits are weighted by their own position, and the remainder modulo 9 is the check digit
        // itself, so a valid number never ends in 9.
        return d(9) == s % 9;
    }
    if (state == QLatin1String("TO"))
        return len == 11 && d(11) == r11(weighted(d, {1, 2, 5, 6, 7, 8, 9, 10}, {9, 8, 7, 6, 5, 4, 3, 2}));
    // An unknown or empty state code is refused.
    return false;
}
