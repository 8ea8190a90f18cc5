/*
 * Turns the data of a boleto into its printed numbers, its bar code and its typeable line. A
 * caller picks a bank with bancoPorCodigo and calls numera, which lets the bank's campoLivre build
 * the 25 digits that bank defines itself, then adds the due date factor, the amount and the check
 * digits common to all banks. The bank objects sit in one table built on first use and hold no
 * state per boleto, so a call depends only on its input. Input that doesn't fit a layout raises
 * BoletoError instead of being cut.
 */
#include "finance/boleto/bancos.h"

#include <QStringList>

#include <map>
#include <memory>

namespace qv::finance::boleto {

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

// Due dates are counted in days from this base. The factor has four digits and runs from 1000 to
// 9999, which makes a cycle of 9000 values.
const QDate kBaseFator(1997, 10, 7);
constexpr int kCicloFator = 9000;

// Drops punctuation, letters and spaces, so "0710.01" becomes "071001". The weighted sums below
// rely on this, since digitValue() gives -1 for a character that isn't a digit.
QString soDigitos(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

// Module 11 with 11 - remainder, where 10 and 11 become `alto`.
int dv11(const QString& digitos, int pesoMaximo, int alto)
{
    // The subtraction gives 1 to 11: remainder 10 gives 1, remainder 2 gives 9, and remainders 1
    // and 0 give 10 and 11, which don't fit one digit.
    const int d = 11 - somaModulo11(digitos, pesoMaximo) % 11;
    return d > 9 ? alto : d;
}

QString n(int v)
{
    return QString::number(v);
}

// 001: convênios of 4, 6 and 7 digits (portfolios 11, 17, 18 ...).
class BancoDoBrasil : public Banco {
public:
    BancoDoBrasil() : Banco(1, QStringLiteral("9"), QStringLiteral("Banco do Brasil S.A."), QStringLiteral("17")) { }

protected:
    // Weights 9 to 2 from the right; the remainder is the digit, 10 is X.
    static QString dvBB(const QString& digitos)
    {
        // The weights fall from 9 here, while somaModulo11 climbs from 2, so the two can't stand
        // in for each other. For "12" the sum is 2*9 + 1*8 = 26, and 26 % 11 gives the digit 4.
        int soma = 0, peso = 9;
        for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
            soma += digitos.at(i).digitValue() * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int r = soma % 11;
        return r == 10 ? QStringLiteral("X") : n(r);
    }
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        // The number of digits chooses the layout below, so the convênio is neither padded nor
        // stripped of leading zeros. A blank one falls back to the beneficiary code.
        const QString convenio = soDigitos(d.convenio.trimmed().isEmpty() ? d.codigoCedente : d.convenio);
        const QString carteira = digitos(d.carteira, 2, QStringLiteral("a carteira"));
        const QString agencia = digitos(d.agencia, 4, QStringLiteral("a agência"));
        const QString conta = digitos(d.conta, 8, QStringLiteral("a conta"));
        out.agenciaCodigo = agencia + QLatin1Char('-') + d.agenciaDigito.trimmed() + QStringLiteral(" / ") + conta
            + QLatin1Char('-') + d.contaDigito.trimmed();
        out.carteira = carteira;
        // With 7 digits the nosso número takes 17 places and has no check digit, and agency and
        // account stay out of the free field: 6 zeros + 17 + 2 of portfolio = 25.
        if (convenio.size() == 7) {
            const QString nn = convenio + digitos(d.nossoNumero, 10, QStringLiteral("o nosso número"));
            out.nossoNumero = nn;
            out.campoLivre = QStringLiteral("000000") + nn + carteira;
            return;
        }
        QString nn;
        if (convenio.size() == 6)
            nn = convenio + digitos(d.nossoNumero, 5, QStringLiteral("o nosso número"));
        else if (convenio.size() == 4)
            nn = convenio + digitos(d.nossoNumero, 7, QStringLiteral("o nosso número"));
        else
            throw BoletoError(
                QStringLiteral("Banco do Brasil: o convênio \"%1\" não tem 4, 6 ou 7 dígitos.").arg(convenio));
        // Both shorter layouts give 11 digits (6 + 5 or 4 + 7). The check digit is only printed;
        // the free field is 11 + 4 + 8 + 2 = 25.
        out.nossoNumero = nn + QLatin1Char('-') + dvBB(nn);
        out.campoLivre = nn + agencia + conta + carteira;
    }
};

// 033: beneficiary code of 7 digits, nosso número of 12 + check digit, portfolio 101/102/201.
class Santander : public Banco {
public:
    Santander() : Banco(33, QStringLiteral("7"), QStringLiteral("Banco Santander (Brasil) S.A."), QStringLiteral("101"))
    {
    }

protected:
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        const QString cedente = digitos(d.codigoCedente, 7, QStringLiteral("o código do beneficiário"));
        const QString nn = digitos(d.nossoNumero, 12, QStringLiteral("o nosso número"));
        const QString carteira = digitos(d.carteira, 3, QStringLiteral("a carteira"));
        const QString dv = n(dv11(nn, 9, 0));
        out.nossoNumero = nn + QLatin1Char('-') + dv;
        out.agenciaCodigo = digitos(d.agencia, 4, QStringLiteral("a agência"))
            + (d.agenciaDigito.trimmed().isEmpty() ? QString() : QLatin1Char('-') + d.agenciaDigito.trimmed())
            + QStringLiteral(" / ") + cedente;
        out.carteira = carteira;
        // 1 + 7 + 12 + 1 + 1 + 3 = 25. The agency appears in the printed beneficiary code only,
        // while the check digit of the nosso número is part of the field.
        out.campoLivre = QStringLiteral("9") + cedente + nn + dv + QStringLiteral("0") + carteira;
    }
};

// 104: SIGCB, beneficiary code of 6 digits + check digit, nosso número of 17
// (registration kind, issuer 4 = the beneficiary, 15 of sequence).
class Caixa : public Banco {
public:
    Caixa() : Banco(104, QStringLiteral("0"), QStringLiteral("Caixa Econômica Federal"), QStringLiteral("RG")) { }

protected:
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        const QString cedente = digitos(d.codigoCedente, 6, QStringLiteral("o código do beneficiário"));
        // Not passed through digitos(), which would strip the letters of "RG" and "SR". The
        // accepted spellings are reduced to the one digit that opens the nosso número.
        const QString carteira = d.carteira.trimmed().toUpper();
        QString modalidade;
        if (carteira == QLatin1String("RG") || carteira == QLatin1String("1") || carteira == QLatin1String("14"))
            modalidade = QStringLiteral("1");
        else if (carteira == QLatin1String("SR") || carteira == QLatin1String("2") || carteira == QLatin1String("24"))
            modalidade = QStringLiteral("2");
        else
            throw BoletoError(
                QStringLiteral("Caixa: a carteira \"%1\" não é RG (registrada) nem SR (sem registro).").arg(carteira));
        const QString seq = digitos(d.nossoNumero, 15, QStringLiteral("o nosso número"));
        const QString nn = modalidade + QStringLiteral("4") + seq;
        const QString dvCedente = n(dv11(cedente, 9, 0));
        out.nossoNumero = nn + QLatin1Char('-') + n(dv11(nn, 9, 0));
        out.agenciaCodigo = digitos(d.agencia, 4, QStringLiteral("a agência")) + QStringLiteral(" / ") + cedente
            + QLatin1Char('-') + dvCedente;
        out.carteira = modalidade == QLatin1String("1") ? QStringLiteral("RG") : QStringLiteral("SR");
        // The free field doesn't carry the nosso número in one piece: the sequence is cut 3 + 3 +
        // 9, with the registration kind after the first part and the issuer 4 after the second.
        // Sequence 000000000000123 with RG gives 000 1 000 4 000000123. With the beneficiary and
        // its digit that is 24 digits, and a check digit over them makes 25.
        const QString semDv
            = cedente + dvCedente + seq.mid(0, 3) + modalidade + seq.mid(3, 3) + QStringLiteral("4") + seq.mid(6, 9);
        out.campoLivre = semDv + n(dv11(semDv, 9, 0));
    }
};

// 237: agency 4, portfolio 2, nosso número 11 (check digit module 11 base 7, P for 10), account 7.
class Bradesco : public Banco {
public:
    Bradesco() : Banco(237, QStringLiteral("2"), QStringLiteral("Banco Bradesco S.A."), QStringLiteral("09")) { }

protected:
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        const QString agencia = digitos(d.agencia, 4, QStringLiteral("a agência"));
        const QString carteira = digitos(d.carteira, 2, QStringLiteral("a carteira"));
        const QString nn = digitos(d.nossoNumero, 11, QStringLiteral("o nosso número"));
        const QString conta = digitos(d.conta, 7, QStringLiteral("a conta"));
        // The portfolio takes part in the sum. For 19 and 00000000002 it is 2*2 + 9*7 + 1*2 = 69,
        // remainder 3, digit 8; for 00000000001 it is 67, remainder 1, which would need the
        // two-digit 10 and becomes P.
        const int r = somaModulo11(carteira + nn, 7) % 11;
        const QString dv = r == 0 ? QStringLiteral("0") : r == 1 ? QStringLiteral("P") : n(11 - r);
        out.nossoNumero = carteira + QLatin1Char('/') + nn + QLatin1Char('-') + dv;
        out.agenciaCodigo = agencia + QLatin1Char('-') + d.agenciaDigito.trimmed() + QStringLiteral(" / ") + conta
            + QLatin1Char('-') + d.contaDigito.trimmed();
        out.carteira = carteira;
        // 4 + 2 + 11 + 7 + 1 = 25. The check digit stays out, so a P never reaches the all-digit
        // bar code.
        out.campoLivre = agencia + carteira + nn + conta + QStringLiteral("0");
    }
};

// 341: portfolio 3, nosso número 8 with its DAC (module 10), agency 4, account 5 with its DAC.
class Itau : public Banco {
public:
    Itau() : Banco(341, QStringLiteral("7"), QStringLiteral("Itaú Unibanco S.A."), QStringLiteral("109")) { }

protected:
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        const QString carteira = digitos(d.carteira, 3, QStringLiteral("a carteira"));
        const QString nn = digitos(d.nossoNumero, 8, QStringLiteral("o nosso número"));
        const QString agencia = digitos(d.agencia, 4, QStringLiteral("a agência"));
        const QString conta = digitos(d.conta, 5, QStringLiteral("a conta"));
        // These portfolios leave the agency and account out of the nosso número's DAC.
        static const QStringList kSemConta = {QStringLiteral("126"), QStringLiteral("131"), QStringLiteral("146"),
            QStringLiteral("150"), QStringLiteral("168")};
        // The order of the joined parts matters, because modulo10 alternates its weights by
        // position from the right.
        const int dacNN = modulo10(kSemConta.contains(carteira) ? carteira + nn : agencia + conta + carteira + nn);
        const int dacConta = modulo10(agencia + conta);
        out.nossoNumero = carteira + QLatin1Char('/') + nn + QLatin1Char('-') + n(dacNN);
        out.agenciaCodigo = agencia + QStringLiteral(" / ") + conta + QLatin1Char('-') + n(dacConta);
        out.carteira = carteira;
        // 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25; both check digits printed above are repeated here and
        // must be the same values.
        out.campoLivre = carteira + nn + n(dacNN) + agencia + conta + n(dacConta) + QStringLiteral("000");
    }
};

// 748: cooperative 4 and its post 2, beneficiary 5, nosso número YY B NNNNN D.
class Sicredi : public Banco {
public:
    Sicredi() : Banco(748, QStringLiteral("X"), QStringLiteral("Banco Cooperativo Sicredi S.A."), QStringLiteral("1"))
    {
    }

protected:
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        // The agency holds the cooperative and its post ("0710.01"); with four
        // digits only, the post is the agency's digit.
        const QString ag = soDigitos(d.agencia);
        QString cooperativa, posto;
        // Six digits split into 4 + 2, so "0710.01" gives cooperative 0710 and post 01. Any other
        // length goes through digitos(), which pads short values and refuses more than 4 digits.
        if (ag.size() == 6) {
            cooperativa = ag.left(4);
            posto = ag.mid(4);
        } else {
            cooperativa = digitos(ag, 4, QStringLiteral("a cooperativa"));
            posto = digitos(d.agenciaDigito, 2, QStringLiteral("o posto"));
        }
        const QString cedente = digitos(d.codigoCedente, 5, QStringLiteral("o código do beneficiário"));
        const QString seq = digitos(d.nossoNumero, 5, QStringLiteral("o nosso número"));
        // The year of the document date becomes part of the nosso número, so issuing the same
        // sequence with a date in another year gives a different number. With neither date valid,
        // numera still stops at the due date check.
        const QDate emissao = d.documento.isValid() ? d.documento : d.vencimento;
        const QString ano = QStringLiteral("%1").arg(emissao.year() % 100, 2, 10, QLatin1Char('0'));
        const QString base = ano + QStringLiteral("2") + seq; // byte 2: numbered by the beneficiary
        // The digit covers cooperative, post and beneficiary as well as the number itself, so the
        // same sequence has different digits for different beneficiaries.
        const QString nn = base + n(dv11(cooperativa + posto + cedente + base, 9, 0));
        // nn is YY, 2, five of sequence and the digit; the slices print it as YY/2NNNNN-D.
        out.nossoNumero = ano + QLatin1Char('/') + nn.mid(2, 6) + QLatin1Char('-') + nn.right(1);
        out.agenciaCodigo = cooperativa + QLatin1Char('.') + posto + QLatin1Char('.') + cedente;
        out.carteira = QStringLiteral("1");
        // 2 + 9 + 4 + 2 + 5 + 1 + 1 = 24 digits, closed by a check digit over all of them. The
        // digit after the beneficiary tells whether the boleto has an amount.
        const QString semDv = QStringLiteral("11") + nn + cooperativa + posto + cedente
            + (d.valor.signum() > 0 ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("0");
        out.campoLivre = semDv + n(dv11(semDv, 9, 0));
    }
};

// 756: portfolio 1, cooperative 4, modality 2, beneficiary 7, nosso número 7 + check digit, instalment 3.
class Sicoob : public Banco {
public:
    Sicoob() : Banco(756, QStringLiteral("0"), QStringLiteral("Banco Cooperativo Sicoob S.A."), QStringLiteral("1")) { }

protected:
    void campoLivre(const DadosBoleto& d, NumerosBoleto& out) const override
    {
        const QString carteira = digitos(d.carteira, 1, QStringLiteral("a carteira"));
        const QString cooperativa = digitos(d.agencia, 4, QStringLiteral("a cooperativa"));
        const QString modalidade = d.modalidade.trimmed().isEmpty()
            ? QStringLiteral("01")
            : digitos(d.modalidade, 2, QStringLiteral("a modalidade"));
        const QString cedente = digitos(d.codigoCedente, 7, QStringLiteral("o código do beneficiário"));
        const QString seq = digitos(d.nossoNumero, 7, QStringLiteral("o nosso número"));
        // Weights 3, 1, 9, 7 from the left over cooperative, client (10) and sequence.
        static const int kPesos[] = {3, 1, 9, 7};
        // Always 4 + 10 + 7 = 21 digits; the three zeros widen the 7-digit beneficiary to 10.
        // Padding matters because the weights go by position from the left. Cooperative 0001,
        // beneficiary 0000012 and sequence 0000005 give 7 + 3 + 2 + 15 = 27, remainder 5, digit 6.
        const QString base = cooperativa + QStringLiteral("000") + cedente + seq;
        int soma = 0;
        for (qsizetype i = 0; i < base.size(); ++i)
            soma += base.at(i).digitValue() * kPesos[i % 4];
        const int r = soma % 11;
        const QString dv = n(r <= 1 ? 0 : 11 - r);
        out.nossoNumero = seq + QLatin1Char('-') + dv;
        out.agenciaCodigo = cooperativa + QStringLiteral(" / ") + cedente;
        out.carteira = carteira;
        // 1 + 4 + 2 + 7 + 7 + 1 + 3 = 25, with the instalment fixed at 001.
        out.campoLivre = carteira + cooperativa + modalidade + cedente + seq + dv + QStringLiteral("001");
    }
};

// Built once, on the first call, and kept until the program ends, so the pointers handed out by
// bancoPorCodigo stay valid. The key comes from each object's own code; a new bank only needs
// adding to this list, under a code no other entry uses.
const std::map<int, std::unique_ptr<Banco>>& bancos()
{
    static const auto* tabela = [] {
        auto* t = new std::map<int, std::unique_ptr<Banco>>;
        for (Banco* b : std::initializer_list<Banco*>{
                 new BancoDoBrasil, new Santander, new Caixa, new Bradesco, new Itau, new Sicredi, new Sicoob})
            (*t)[b->codigo()].reset(b);
        return t;
    }();
    return *tabela;
}

} // namespace

// The code is padded to three places: 33 with digit 7 gives "033-7".
QString Banco::codigoComDigito() const
{
    return QStringLiteral("%1-%2").arg(codigo_, 3, 10, QLatin1Char('0')).arg(digito_);
}

// Brings a field to its exact width, on which the fixed positions of the free field depend. "12-3"
// at width 4 becomes "0123"; too many digits raise an error, because cutting them would point to
// another account or title. An empty optional field comes back as all zeros.
QString Banco::digitos(const QString& valor, int tamanho, const QString& oque, bool obrigatorio) const
{
    const QString d = soDigitos(valor);
    if (d.size() > tamanho)
        throw BoletoError(
            QStringLiteral("%1: %2 \"%3\" passa de %4 dígitos.").arg(nome_, oque, valor.trimmed(), n(tamanho)));
    if (obrigatorio && d.isEmpty())
        throw BoletoError(QStringLiteral("%1: informe %2.").arg(nome_, oque));
    return d.rightJustified(tamanho, QLatin1Char('0'));
}

NumerosBoleto Banco::numera(const DadosBoleto& dados) const
{
    // Worked on as a copy, so the default portfolio never shows up in the caller's data.
    DadosBoleto d = dados;
    if (d.carteira.trimmed().isEmpty())
        d.carteira = carteiraPadrao_;
    NumerosBoleto out;
    campoLivre(d, out);
    // Catches a bank layout that adds up wrong before it can shift the positions that
    // linhaDigitavel reads from the bar code.
    if (out.campoLivre.size() != 25)
        throw BoletoError(QStringLiteral("%1: campo livre de %2 dígitos.").arg(nome_, n(int(out.campoLivre.size()))));
    out.fator = fatorVencimento(d.vencimento);
    out.codigoBarras = codigoBarras(codigo_, out.fator, d.valor, out.campoLivre);
    out.linhaDigitavel = linhaDigitavel(out.codigoBarras);
    return out;
}

// Returns null for a bank that isn't in the table. The object still belongs to the table and must
// not be deleted.
const Banco* bancoPorCodigo(int codigo)
{
    const auto& t = bancos();
    const auto it = t.find(codigo);
    return it == t.end() ? nullptr : it->second.get();
}

QVector<int> bancosSuportados()
{
    // The map is ordered by code, so the list comes out ascending, and so does the one in the
    // message below.
    QVector<int> out;
    for (const auto& [codigo, banco] : bancos())
        out.append(codigo);
    return out;
}

QString mensagemBancoNaoSuportado(int codigo)
{
    QStringList lista;
    for (int c : bancosSuportados())
        lista.append(QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')));
    return QStringLiteral("O banco %1 não é suportado na emissão de boletos (bancos suportados: %2).")
        .arg(QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0')), lista.join(QStringLiteral(", ")));
}

int fatorVencimento(const QDate& vencimento)
{
    if (!vencimento.isValid())
        throw BoletoError(QStringLiteral("Informe o vencimento do boleto."));
    const qint64 dias = kBaseFator.daysTo(vencimento);
    if (dias < 1000)
        throw BoletoError(QStringLiteral("O vencimento %1 é anterior a 03/07/2000, o primeiro do fator de vencimento.")
                              .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    // Wraps after 9999: 1000 days give 1000, 9999 days give 9999 and 10000 days give 1000 again. A
    // factor alone therefore doesn't identify a date, as due dates 9000 days apart share it.
    return int((dias - 1000) % kCicloFator) + 1000;
}

// Weights 2 and 1 alternate from the right, and a product above 9 counts as the sum of its digits,
// so 8*2 = 16 counts 7. For "261" the sum is 2 + 6 + 4 = 12 and the digit 8. The last % 10 turns a
// 10 into 0 when the sum is a multiple of ten.
int modulo10(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        int p = digitos.at(i).digitValue() * peso;
        soma += p > 9 ? p / 10 + p % 10 : p;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

// Returns the bare sum, since the callers treat the remainders differently. Weights climb from 2
// at the right up to pesoMaximo and start over: "123" gives 3*2 + 2*3 + 1*4 = 16.
int somaModulo11(const QString& digitos, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    return soma;
}

QString codigoBarras(int banco, int fator, const Decimal& valor, const QString& campoLivre)
{
    // Rounded to cents before the checks, so they test the value that is really encoded. At scale
    // 2 the mantissa is the amount in cents: 150,00 becomes 0000015000.
    const Decimal centavos = valor.rescaled(2, RoundingMode::HalfAwayFromZero);
    if (centavos.isNegative())
        throw BoletoError(QStringLiteral("O valor do boleto não pode ser negativo."));
    if (centavos.mantissa() > 9999999999LL)
        throw BoletoError(QStringLiteral("O valor %1 passa do maior que o código de barras comporta (99.999.999,99).")
                              .arg(centavos.toText(QLatin1Char(','), QLatin1Char('.'), false, true)));
    // 3 + 1 + 4 + 10 + 25 = 43 digits, all except the check digit, which is computed over them and
    // then inserted as the fifth.
    const QString semDv = QStringLiteral("%1").arg(banco, 3, 10, QLatin1Char('0')) + QStringLiteral("9")
        + QStringLiteral("%1").arg(fator, 4, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(centavos.mantissa(), 10, 10, QLatin1Char('0')) + campoLivre;
    int dv = 11 - somaModulo11(semDv, 9) % 11;
    // Results 10 and 11 become 1, so this digit is never 0, unlike the ones from dv11.
    if (dv == 0 || dv > 9)
        dv = 1;
    return semDv.left(4) + n(dv) + semDv.mid(4);
}

// Rearranges the 44 digits of codigoBarras, whose free field starts at index 19, and doesn't check
// the length itself. The free field is spread over three groups as 5 + 10 + 10 digits, the first
// one led by the first four digits of the bar code, and each group gets its own module 10 digit.
// The general check digit and the 14 digits of factor and amount follow unchanged, which makes 47
// digits.
QString linhaDigitavel(const QString& b)
{
    const QString c1 = b.mid(0, 4) + b.mid(19, 5);
    const QString c2 = b.mid(24, 10);
    const QString c3 = b.mid(34, 10);
    const QString f1 = c1 + n(modulo10(c1));
    const QString f2 = c2 + n(modulo10(c2));
    const QString f3 = c3 + n(modulo10(c3));
    return f1.left(5) + QLatin1Char('.') + f1.mid(5) + QLatin1Char(' ') + f2.left(5) + QLatin1Char('.') + f2.mid(5)
        + QLatin1Char(' ') + f3.left(5) + QLatin1Char('.') + f3.mid(5) + QLatin1Char(' ') + b.mid(4, 1)
        + QLatin1Char(' ') + b.mid(5, 14);
}

} // namespace qv::finance::boleto
