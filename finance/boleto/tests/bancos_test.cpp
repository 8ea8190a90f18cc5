// The numbers of the boletos of each supported bank against a computation of
// their own here, written from the published layouts (FEBRABAN's barcode and
// linha digitável, each bank's free field and nosso número), for a few fixed
// titles; the due-date factor on both sides of its restart; what the layouts
// cannot hold.
#include "finance/boleto/bancos.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv::finance::boleto;
using qv::data::Decimal;

namespace {

// --- the published rules, written again -------------------------------------

std::string zeros(const std::string& s, size_t n)
{
    // The size test keeps the unsigned subtraction from wrapping. A text already long enough comes
    // back whole, not cut: zeros("42", 5) is "00042", while zeros("123456", 5) stays "123456".
    return std::string(n > s.size() ? n - s.size() : 0, '0') + s;
}

// Module 10: from the right, weights 2, 1, 2 ...; a product of two digits adds them.
int m10(const std::string& s)
{
    int soma = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const int d = s[s.size() - 1 - k] - '0';
        const int p = d * (k % 2 == 0 ? 2 : 1);
        // A product is at most 18, so tens plus units adds its digits: 7 * 2 = 14 counts as 5.
        soma += p / 10 + p % 10;
    }
    // For "87" the sum is 5 + 8 = 13 and the digit 7. A multiple of ten needs its own case, or the
    // result would be 10, which is two characters.
    return soma % 10 == 0 ? 0 : 10 - soma % 10;
}

// Module 11 sum: from the right, weights 2 .. top, then 2 again.
int s11(const std::string& s, int top)
{
    int soma = 0;
    // The weight restarts after top - 1 digits: with top 9 the ninth digit from the right weighs 2
    // again, with top 7 the seventh does. For "12" the sum is 2 * 2 + 1 * 3 = 7.
    for (size_t k = 0; k < s.size(); ++k)
        soma += (s[s.size() - 1 - k] - '0') * (2 + int(k % size_t(top - 1)));
    return soma;
}

// 11 - remainder, where 10 and 11 are 0.
int dv11zero(const std::string& s)
{
    // Remainders 0 and 1 give 11 and 10, which both become 0. For "12" the sum 7 gives the digit
    // 4.
    const int r = 11 - s11(s, 9) % 11;
    return r >= 10 ? 0 : r;
}

// Counts days from 7 October 1997 and takes off 9000 until four digits are enough: 21 February
// 2025 is day 9999, and the next day, 10000, becomes 1000.
std::string fator(const QDate& d)
{
    const long dias = QDate(1997, 10, 7).daysTo(d);
    long f = dias;
    while (f > 9999)
        f -= 9000;
    return zeros(std::to_string(f), 4);
}

// Builds the 44 digits: bank 3, currency 1, general digit 1, factor 4, value in cents 10, free
// field 25.
std::string barras(const std::string& banco, const QDate& venc, long long centavos, const std::string& livre)
{
    const std::string sem = banco + "9" + fator(venc) + zeros(std::to_string(centavos), 10) + livre;
    // The digit is computed over the other 43 and inserted at index 4 afterwards. 11 minus the
    // remainder runs from 1 to 11, so 10 and 11 are the values that turn into 1.
    int dv = 11 - s11(sem, 9) % 11;
    if (dv == 0 || dv == 10 || dv == 11)
        dv = 1;
    return sem.substr(0, 4) + std::to_string(dv) + sem.substr(4);
}

std::string linha(const std::string& b)
{
    // The free field starts at index 19. Its first five digits join the bank and currency in the
    // first field, and the remaining twenty fill the next two. With three field digits, the
    // general digit and the 14 digits of factor and value, the line has 47 digits.
    const std::string c1 = b.substr(0, 4) + b.substr(19, 5), c2 = b.substr(24, 10), c3 = b.substr(34, 10);
    const std::string f1 = c1 + std::to_string(m10(c1)), f2 = c2 + std::to_string(m10(c2)),
                      f3 = c3 + std::to_string(m10(c3));
    return f1.substr(0, 5) + "." + f1.substr(5) + " " + f2.substr(0, 5) + "." + f2.substr(5) + " " + f3.substr(0, 5)
        + "." + f3.substr(5) + " " + b.substr(4, 1) + " " + b.substr(5, 14);
}

// What a bank's helper below returns: the free field, compared whole with the program's, and the
// nosso número, which only has to occur within the printed text.
struct Esperado {
    std::string livre, nosso;
};

// Banco do Brasil, convênio of 7 digits: six zeros, convênio + 10 of sequence, portfolio.
Esperado bb7(const std::string& conv, const std::string& seq, const std::string& cart)
{
    // Seven digits of convênio and ten of sequence make 17; with six zeros and a two-digit
    // portfolio the free field reaches 25.
    const std::string nn = conv + zeros(seq, 10);
    return {"000000" + nn + cart, nn};
}

// Banco do Brasil, convênio of 6 (5 of sequence) or 4 (7 of sequence): nosso número
// with a module-11 digit of weights 9..2 from the right (10 is X), agency, account, portfolio.
Esperado bbCurto(const std::string& conv, const std::string& seq, const std::string& ag, const std::string& conta,
    const std::string& cart)
{
    // Both forms give 11 digits, 6 + 5 or 4 + 7, so the free field is 11 + 4 + 8 + 2 = 25 either
    // way.
    const std::string nn = conv + zeros(seq, conv.size() == 6 ? 5 : 7);
    int soma = 0;
    // For convênio 123456 and sequence 42 the number is 12345600042 and the weighted sum 147. The
    // remainder 4 is itself the digit here, not 11 minus it.
    for (size_t k = 0; k < nn.size(); ++k)
        soma += (nn[nn.size() - 1 - k] - '0') * (9 - int(k % 8));
    const int r = soma % 11;
    return {nn + zeros(ag, 4) + zeros(conta, 8) + cart, nn + "-" + (r == 10 ? std::string("X") : std::to_string(r))};
}

// Santander: 9, beneficiary 7, nosso número 12 + digit, IOF 0, portfolio 3.
Esperado santander(const std::string& ced, const std::string& seq, const std::string& cart)
{
    // Sequence 1 has the sum 2, so its digit is 9 and the number prints as 000000000001-9. The
    // free field adds up to 1 + 7 + 12 + 1 + 1 + 3 = 25.
    const std::string nn = zeros(seq, 12);
    const std::string dv = std::to_string(dv11zero(nn));
    return {"9" + zeros(ced, 7) + nn + dv + "0" + cart, nn + "-" + dv};
}

// Caixa SIGCB: beneficiary 6 + digit, sequence in 3-3-9 with the kind (1) and issuer (4), free-field digit.
Esperado caixa(const std::string& ced, const std::string& seq)
{
    const std::string s = zeros(seq, 15);
    const std::string c = zeros(ced, 6);
    // The fifteen digits are split around the two constants: 123456789012345 becomes 123 1 456 4
    // 789012345. That makes 24 digits, and the free field's own digit is the 25th.
    const std::string sem = c + std::to_string(dv11zero(c)) + s.substr(0, 3) + "1" + s.substr(3, 3) + "4" + s.substr(6);
    const std::string nn = "14" + s;
    return {sem + std::to_string(dv11zero(sem)), nn + "-" + std::to_string(dv11zero(nn))};
}

// Bradesco: agency, portfolio, nosso número 11, account 7, 0; digit module 11 base 7, 1 -> P.
Esperado bradesco(const std::string& ag, const std::string& cart, const std::string& seq, const std::string& conta)
{
    const std::string nn = zeros(seq, 11);
    // The portfolio takes part in the digit. For portfolio 09 and sequence 2 the sum is 2 * 2 + 9
    // * 7 = 67, whose remainder 1 gives P; sequence 1 gives 65, remainder 10 and the digit 1.
    const int r = s11(cart + nn, 7) % 11;
    const std::string dv = r == 0 ? "0" : r == 1 ? "P" : std::to_string(11 - r);
    return {zeros(ag, 4) + cart + nn + zeros(conta, 7) + "0", cart + "/" + nn + "-" + dv};
}

// Itaú: portfolio, nosso número 8, DAC, agency, account 5, DAC of agency/account, 000.
Esperado itau(const std::string& ag, const std::string& conta, const std::string& cart, const std::string& seq)
{
    const std::string a = zeros(ag, 4), c = zeros(conta, 5), nn = zeros(seq, 8);
    // This digit covers agency, account, portfolio and number, while the second one in the free
    // field covers agency and account alone. For agency 0057, account 12345, portfolio 109 and
    // sequence 1 the sum is 44 and the digit 6.
    const int dac = m10(a + c + cart + nn);
    return {cart + nn + std::to_string(dac) + a + c + std::to_string(m10(a + c)) + "000",
        cart + "/" + nn + "-" + std::to_string(dac)};
}

// Sicredi: 1 1, nosso número YY 2 NNNNN D, cooperative, post, beneficiary, 1 (has value), 0, digit.
Esperado sicredi(
    const std::string& coop, const std::string& posto, const std::string& ced, int ano, const std::string& seq)
{
    const std::string yy = zeros(std::to_string(ano % 100), 2);
    const std::string base = yy + "2" + zeros(seq, 5);
    // Cooperative, post and beneficiary enter the digit's calculation but not the number itself,
    // which stays at nine digits: year 2, the constant 2, sequence 5 and the digit.
    const std::string nn = base + std::to_string(dv11zero(coop + posto + zeros(ced, 5) + base));
    const std::string sem = "11" + nn + coop + posto + zeros(ced, 5) + "10";
    // The printed form cuts those nine digits as 2, 6 and 1, so year 2026 and sequence 1 start as
    // 26/200001.
    return {sem + std::to_string(dv11zero(sem)), yy + "/" + nn.substr(2, 6) + "-" + nn.substr(8)};
}

// Sicoob: portfolio 1, cooperative, modality 01, beneficiary 7, nosso número 7 + digit, instalment 001.
Esperado sicoob(const std::string& coop, const std::string& ced, const std::string& seq)
{
    // The beneficiary is padded to ten digits for the check digit, though the free field carries
    // it in seven.
    const std::string base = zeros(coop, 4) + zeros(ced, 10) + zeros(seq, 7);
    const int pesos[] = {3, 1, 9, 7};
    int soma = 0;
    // These weights run from the left, unlike the module-11 sums above. For cooperative 4133,
    // beneficiary 0123456 and sequence 1 the sum is 145, the remainder 2 and the digit 9.
    for (size_t i = 0; i < base.size(); ++i)
        soma += (base[i] - '0') * pesos[i % 4];
    const int r = soma % 11;
    const std::string dv = std::to_string(r == 0 || r == 1 ? 0 : 11 - r);
    return {"1" + zeros(coop, 4) + "01" + zeros(ced, 7) + zeros(seq, 7) + dv + "001", zeros(seq, 7) + "-" + dv};
}

// One row of the bank table: dados goes to the program, esperado and centavos to the computation
// here. The amount in centavos must equal the one in dados, or the barcodes differ.
struct Caso {
    const char* nome;
    int banco;
    DadosBoleto dados;
    Esperado esperado;
    long long centavos;
};

// The amount is given in cents: 125000 becomes 1250.00. The document date matters to the Sicredi
// rows, whose expected number starts with its year.
DadosBoleto dados(const char* ag, const char* agDig, const char* conta, const char* contaDig, const char* ced,
    const char* cart, const char* nn, QDate venc, qint64 centavos, QDate doc = QDate(2026, 12, 1))
{
    DadosBoleto d;
    d.agencia = QString::fromUtf8(ag);
    d.agenciaDigito = QString::fromUtf8(agDig);
    d.conta = QString::fromUtf8(conta);
    d.contaDigito = QString::fromUtf8(contaDig);
    d.codigoCedente = QString::fromUtf8(ced);
    d.carteira = QString::fromUtf8(cart);
    d.nossoNumero = QString::fromUtf8(nn);
    d.vencimento = venc;
    d.documento = doc;
    d.valor = Decimal(centavos, 2);
    return d;
}

} // namespace

TEST(BoletoBancos, EachBankNumbersItsBoletosAsItsPublishedLayoutSays)
{
    // The dates antes and depois are the two days around the factor's restart, so the table
    // crosses it with several banks.
    const QDate jan(2027, 1, 10), fev(2027, 2, 5), antes(2025, 2, 21), depois(2025, 2, 22);
    const Caso casos[] = {
        {"BB convênio 7", 1, dados("3064", "3", "00012345", "6", "1234567", "17", "1", jan, 125000),
            bb7("1234567", "1", "17"), 125000},
        {"BB convênio 7, big sequence", 1, dados("3064", "3", "12345", "6", "7654321", "18", "9876543210", fev, 99),
            bb7("7654321", "9876543210", "18"), 99},
        {"BB convênio 6", 1, dados("1234", "5", "98765", "0", "123456", "18", "42", antes, 100000),
            bbCurto("123456", "42", "1234", "98765", "18"), 100000},
        {"BB convênio 4", 1, dados("0452", "1", "77777", "2", "9876", "11", "1234567", depois, 50),
            bbCurto("9876", "1234567", "0452", "77777", "11"), 50},
        {"Santander", 33, dados("4042", "", "13000123", "4", "4567890", "101", "1", jan, 89050),
            santander("4567890", "1", "101"), 89050},
        {"Santander 102", 33, dados("4042", "", "1", "4", "1", "102", "566612457800", depois, 1),
            santander("1", "566612457800", "102"), 1},
        {"Caixa", 104, dados("1234", "", "1234", "5", "123456", "RG", "1", jan, 231075), caixa("123456", "1"), 231075},
        {"Caixa long sequence", 104, dados("1234", "", "1234", "5", "005507", "1", "123456789012345", antes, 777),
            caixa("005507", "123456789012345"), 777},
        {"Bradesco", 237, dados("1172", "0", "0403005", "2", "0403005", "09", "1", jan, 45000),
            bradesco("1172", "09", "1", "0403005"), 45000},
        {"Bradesco P digit", 237, dados("1172", "0", "0403005", "2", "0403005", "09", "2", jan, 45000),
            bradesco("1172", "09", "2", "0403005"), 45000},
        {"Itaú", 341, dados("0057", "", "12345", "7", "12345", "109", "1", fev, 399999),
            itau("0057", "12345", "109", "1"), 399999},
        {"Itaú 157", 341, dados("2938", "", "45123", "1", "45123", "157", "87654321", depois, 5000),
            itau("2938", "45123", "157", "87654321"), 5000},
        {"Sicredi", 748, dados("0710.01", "", "12345", "6", "12345", "1", "1", jan, 17520),
            sicredi("0710", "01", "12345", 2026, "1"), 17520},
        {"Sicredi post in the digit", 748,
            dados("0165", "2", "1", "0", "00623", "1", "13871", antes, 100, QDate(2025, 1, 3)),
            sicredi("0165", "02", "00623", 2025, "13871"), 100},
        {"Sicoob", 756, dados("4133", "", "0123456", "1", "0123456", "1", "1", jan, 64000),
            sicoob("4133", "0123456", "1"), 64000},
        {"Sicoob big", 756, dados("3069", "", "1", "1", "9999999", "1", "8765432", depois, 1234567890),
            sicoob("3069", "9999999", "8765432"), 1234567890},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Banco* banco = bancoPorCodigo(c.banco);
        // Stops the test here, because the next statement dereferences the pointer.
        ASSERT_NE(banco, nullptr);
        const NumerosBoleto n = banco->numera(c.dados);
        EXPECT_EQ(n.campoLivre.toStdString(), c.esperado.livre);
        const std::string codigo = zeros(std::to_string(c.banco), 3);
        // Built from the expected free field, not from the program's, so the two computations stay
        // independent.
        const std::string b = barras(codigo, c.dados.vencimento, c.centavos, c.esperado.livre);
        EXPECT_EQ(n.codigoBarras.toStdString(), b);
        EXPECT_EQ(n.codigoBarras.size(), 44);
        EXPECT_EQ(n.linhaDigitavel.toStdString(), linha(b));
        // Searched for rather than compared, which lets the program print more around the number.
        EXPECT_TRUE(n.nossoNumero.toStdString().find(c.esperado.nosso) != std::string::npos)
            << n.nossoNumero.toStdString() << " / " << c.esperado.nosso;
    }
}

TEST(BoletoBancos, DueDateFactorRestartsAt1000AfterItsLastDay)
{
    const struct {
        QDate data;
        int fator;
    } casos[] = {
        {QDate(2000, 7, 3), 1000},
        {QDate(2000, 7, 4), 1001},
        {QDate(2025, 2, 20), 9998},
        {QDate(2025, 2, 21), 9999},
        {QDate(2025, 2, 22), 1000},
        {QDate(2025, 2, 23), 1001},
        {QDate(2027, 1, 10), 1687},
        {QDate(2049, 10, 13), 9999},
        {QDate(2049, 10, 14), 1000},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fatorVencimento(c.data), c.fator) << c.data.toString(Qt::ISODate).toStdString();
    // 2 July 2000 is day 999, one short of the first accepted factor; a null date is refused in
    // the same way.
    EXPECT_THROW(fatorVencimento(QDate(2000, 7, 2)), BoletoError);
    EXPECT_THROW(fatorVencimento(QDate()), BoletoError);

    // A boleto due each side of the restart: its barcode carries that factor.
    DadosBoleto d = dados("1172", "0", "0403005", "2", "0403005", "09", "7", QDate(2025, 2, 21), 10000);
    // Index 5 follows the bank, the currency and the general digit, so these four characters are
    // the factor.
    EXPECT_EQ(bancoPorCodigo(237)->numera(d).codigoBarras.mid(5, 4), QStringLiteral("9999"));
    d.vencimento = QDate(2025, 2, 22);
    EXPECT_EQ(bancoPorCodigo(237)->numera(d).codigoBarras.mid(5, 4), QStringLiteral("1000"));
}

TEST(BoletoBancos, LinhaDigitavelFieldDigitsAndGeneralDigitCheckOut)
{
    // Every field of the line carries its own module-10 digit and the fourth
    // field the barcode's module-11 digit, which is never 0.
    const NumerosBoleto n = bancoPorCodigo(341)->numera(
        dados("0057", "", "12345", "7", "12345", "109", "12345678", QDate(2026, 5, 15), 12345));
    // Without dots and spaces the fields lie at 0, 10 and 21, their digits at 9, 20 and 31, the
    // general digit at 32, and factor with value from 33.
    const QString l = QString(n.linhaDigitavel).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    // The positions read below mean nothing in a line of another length, so the test ends here.
    ASSERT_EQ(l.size(), 47);
    EXPECT_EQ(l.mid(9, 1).toInt(), m10(l.left(9).toStdString()));
    EXPECT_EQ(l.mid(20, 1).toInt(), m10(l.mid(10, 10).toStdString()));
    EXPECT_EQ(l.mid(31, 1).toInt(), m10(l.mid(21, 10).toStdString()));
    EXPECT_EQ(l.mid(32, 1), n.codigoBarras.mid(4, 1));
    EXPECT_NE(n.codigoBarras.mid(4, 1), QStringLiteral("0"));
    EXPECT_EQ(l.mid(33, 14), n.codigoBarras.mid(5, 14));
    // The value fills indexes 9 to 18: 12345 cents with five zeros in front.
    EXPECT_EQ(n.codigoBarras.mid(9, 10), QStringLiteral("0000012345"));
}

TEST(BoletoBancos, WhatTheLayoutsCannotHoldIsRefusedNamingIt)
{
    EXPECT_EQ(bancoPorCodigo(999), nullptr);
    EXPECT_EQ(bancoPorCodigo(0), nullptr);
    // Compares the order as well as the codes, so a bank added to the program has to be added here
    // at its place.
    EXPECT_EQ(bancosSuportados(), (QVector<int>{1, 33, 104, 237, 341, 748, 756}));
    EXPECT_TRUE(mensagemBancoNaoSuportado(422).contains(QStringLiteral("O banco 422 não é suportado")));
    const struct {
        const char* caso;
        int banco;
        DadosBoleto dados;
        // A piece of the expected message; the wording around it is free to change.
        const char* trecho;
    } casos[] = {
        {"Itaú nosso número of 9 digits", 341,
            dados("0057", "", "12345", "7", "12345", "109", "123456789", QDate(2026, 5, 15), 100),
            "o nosso número \"123456789\" passa de 8 dígitos"},
        {"Sicoob without beneficiary", 756, dados("4133", "", "1", "1", "", "1", "1", QDate(2026, 5, 15), 100),
            "informe o código do beneficiário"},
        {"BB convênio of 5", 1, dados("3064", "3", "1", "6", "12345", "17", "1", QDate(2026, 5, 15), 100),
            "não tem 4, 6 ou 7 dígitos"},
        {"Caixa unknown portfolio", 104, dados("1234", "", "1", "5", "123456", "XX", "1", QDate(2026, 5, 15), 100),
            "a carteira \"XX\""},
        {"value over the barcode", 237,
            dados("1172", "0", "0403005", "2", "0403005", "09", "1", QDate(2026, 5, 15), 10000000000LL),
            "99.999.999,99"},
        {"due before the factor", 237, dados("1172", "0", "0403005", "2", "0403005", "09", "1", QDate(1999, 1, 1), 100),
            "03/07/2000"},
    };
    // Each row breaks one rule. The value row holds 10,000,000,000 cents, one more than ten digits
    // can show, and its message must quote the limit 99.999.999,99.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            bancoPorCodigo(c.banco)->numera(c.dados);
            // Reached only when numera returned normally. Without this line a row that was
            // accepted would pass unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const BoletoError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.message().toStdString();
        }
    }
}
