/*
 * Writes CNAB remittance files, which send boletos to a bank, and reads the bank's return files
 * into TTitulo objects. EscreveRemessa and LeRetorno look the bank up in one layout table and
 * branch to a 240- or 400-column routine. Writing goes through Registro, which fills a blank line
 * of fixed width position by position. Reading goes through Leitor, which checks every line's
 * length before a field is taken from it. Occurrence and reason codes are translated by tables
 * chosen by bank. A broken rule raises CnabError, so a caller gets the complete result or none.
 */
#include "finance/boleto/cnab.h"

#include <QFile>
#include <QHash>

#include <map>

namespace qv::finance::cnab {

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

// Keeps ASCII digits and drops the rest, so "12.345-6" gives "123456" and text without digits
// gives an empty string. The explicit range leaves out digits of other scripts, which
// QChar::isDigit would accept and a record cannot carry.
QString soDigitos(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

// ------------------------------------------------------------------ tables

const std::map<int, LayoutBanco>& layouts()
{
    // The Layout value here decides which writer and reader a bank gets. The 400-column routines
    // tell just 237 apart and treat any other bank as Itaú, so a further CNAB 400 entry also needs
    // its own branches there, in tabelaDoBanco and in DescricaoMotivos. The map is built on first
    // use and lives until the program ends, which lets LayoutDoBanco hand out pointers into it.
    static const std::map<int, LayoutBanco> t = {
        {1, {1, Layout::Cnab240, QStringLiteral("FEBRABAN CNAB 240 versão 08.7")}},
        {33, {33, Layout::Cnab240, QStringLiteral("FEBRABAN CNAB 240 versão 08.7")}},
        {104, {104, Layout::Cnab240, QStringLiteral("FEBRABAN CNAB 240 versão 08.7")}},
        {237, {237, Layout::Cnab400, QStringLiteral("Bradesco CNAB 400")}},
        {341, {341, Layout::Cnab400, QStringLiteral("Itaú CNAB 400")}},
        {748, {748, Layout::Cnab240, QStringLiteral("FEBRABAN CNAB 240 versão 08.7")}},
        {756, {756, Layout::Cnab240, QStringLiteral("FEBRABAN CNAB 240 versão 08.7")}},
    };
    return t;
}

using O = Ocorrencia;

// The FEBRABAN movement codes of a CNAB 240 return.
const QHash<QString, Ocorrencia>& codigos240()
{
    // Codes 04 and 05 share one occurrence, so going back from occurrence to code has to pick one
    // of them. Code 06 is the plain settlement here; OcorrenciaDoCodigo narrows it by the first
    // reason code.
    static const QHash<QString, Ocorrencia> t = {{QStringLiteral("02"), O::EntradaConfirmada},
        {QStringLiteral("03"), O::EntradaRejeitada}, {QStringLiteral("04"), O::TransferenciaCarteira},
        {QStringLiteral("05"), O::TransferenciaCarteira}, {QStringLiteral("06"), O::Liquidado},
        {QStringLiteral("07"), O::DescontoConcedido}, {QStringLiteral("08"), O::DescontoCancelado},
        {QStringLiteral("09"), O::Baixado}, {QStringLiteral("11"), O::EmSer},
        {QStringLiteral("12"), O::AbatimentoConcedido}, {QStringLiteral("13"), O::AbatimentoCancelado},
        {QStringLiteral("14"), O::VencimentoAlterado}, {QStringLiteral("17"), O::LiquidadoAposBaixaOuNaoRegistro},
        {QStringLiteral("19"), O::ProtestoConfirmado}, {QStringLiteral("20"), O::SustacaoProtesto},
        {QStringLiteral("23"), O::RemessaCartorio}, {QStringLiteral("24"), O::RetiradaCartorio},
        {QStringLiteral("25"), O::ProtestadoBaixado}, {QStringLiteral("26"), O::InstrucaoRejeitada},
        {QStringLiteral("27"), O::AlteracaoDados}, {QStringLiteral("28"), O::DebitoTarifas},
        {QStringLiteral("29"), O::OcorrenciaPagador}, {QStringLiteral("30"), O::AlteracaoRejeitada}};
    return t;
}

const QHash<QString, Ocorrencia>& codigosBradesco()
{
    // The same number can mean something else than in the FEBRABAN table: 24 is a rejected entry
    // here and a withdrawal from the registry office there. Do not merge the tables. Occurrences
    // with two codes, such as Baixado (09 and 10), go back to the lower one in CodigoDaOcorrencia.
    static const QHash<QString, Ocorrencia> t = {{QStringLiteral("02"), O::EntradaConfirmada},
        {QStringLiteral("03"), O::EntradaRejeitada}, {QStringLiteral("06"), O::Liquidado},
        {QStringLiteral("09"), O::Baixado}, {QStringLiteral("10"), O::Baixado}, {QStringLiteral("11"), O::EmSer},
        {QStringLiteral("12"), O::AbatimentoConcedido}, {QStringLiteral("13"), O::AbatimentoCancelado},
        {QStringLiteral("14"), O::VencimentoAlterado}, {QStringLiteral("15"), O::LiquidadoEmCartorio},
        {QStringLiteral("16"), O::PagoEmChequeAguardandoCompensacao},
        {QStringLiteral("17"), O::LiquidadoAposBaixaOuNaoRegistro}, {QStringLiteral("19"), O::ProtestoConfirmado},
        {QStringLiteral("20"), O::SustacaoProtesto}, {QStringLiteral("22"), O::PagamentoCancelado},
        {QStringLiteral("23"), O::RemessaCartorio}, {QStringLiteral("24"), O::EntradaRejeitada},
        {QStringLiteral("27"), O::BaixaRejeitada}, {QStringLiteral("28"), O::DebitoTarifas},
        {QStringLiteral("30"), O::AlteracaoRejeitada}, {QStringLiteral("32"), O::InstrucaoRejeitada},
        {QStringLiteral("33"), O::AlteracaoDados}, {QStringLiteral("34"), O::RetiradaCartorio}};
    return t;
}

const QHash<QString, Ocorrencia>& codigosItau()
{
    // Itaú has codes of its own for a partial settlement (07) and one at a registry office (08),
    // numbers that stand for discounts in the FEBRABAN table. That is why a settlement needs no
    // narrowing by reason for this bank.
    static const QHash<QString, Ocorrencia> t = {{QStringLiteral("02"), O::EntradaConfirmada},
        {QStringLiteral("03"), O::EntradaRejeitada}, {QStringLiteral("06"), O::Liquidado},
        {QStringLiteral("07"), O::LiquidadoParcialmente}, {QStringLiteral("08"), O::LiquidadoEmCartorio},
        {QStringLiteral("09"), O::Baixado}, {QStringLiteral("10"), O::Baixado}, {QStringLiteral("11"), O::EmSer},
        {QStringLiteral("12"), O::AbatimentoConcedido}, {QStringLiteral("13"), O::AbatimentoCancelado},
        {QStringLiteral("14"), O::VencimentoAlterado}, {QStringLiteral("15"), O::BaixaRejeitada},
        {QStringLiteral("16"), O::InstrucaoRejeitada}, {QStringLiteral("17"), O::AlteracaoRejeitada},
        {QStringLiteral("19"), O::ProtestoConfirmado}, {QStringLiteral("20"), O::SustacaoProtesto},
        {QStringLiteral("23"), O::RemessaCartorio}, {QStringLiteral("24"), O::InstrucaoRejeitada},
        {QStringLiteral("32"), O::ProtestadoBaixado}};
    return t;
}

// Picks the occurrence table by bank, with the FEBRABAN one as the fallback. A bank missing from
// layouts() therefore still gets a table, and callers that need a known bank must check
// LayoutDoBanco themselves.
const QHash<QString, Ocorrencia>& tabelaDoBanco(int banco)
{
    if (banco == 237)
        return codigosBradesco();
    if (banco == 341)
        return codigosItau();
    return codigos240();
}

// FEBRABAN reasons: of a rejection (03, 26, 30), of a liquidation (06, 17) and of a write-off (09).
const QHash<QString, QString>& motivosRejeicao240()
{
    // Also serves any CNAB 240 occurrence that is neither a settlement nor a write-off, because
    // DescricaoMotivos falls through to it. A code missing here is no error: it is shown as
    // "Motivo NN".
    static const QHash<QString, QString> t = {{QStringLiteral("01"), QStringLiteral("Código do banco inválido")},
        {QStringLiteral("02"), QStringLiteral("Código do registro detalhe inválido")},
        {QStringLiteral("03"), QStringLiteral("Código do segmento inválido")},
        {QStringLiteral("04"), QStringLiteral("Código de movimento não permitido para a carteira")},
        {QStringLiteral("05"), QStringLiteral("Código de movimento inválido")},
        {QStringLiteral("06"), QStringLiteral("Tipo/número de inscrição do beneficiário inválidos")},
        {QStringLiteral("07"), QStringLiteral("Agência/conta/DV inválido")},
        {QStringLiteral("08"), QStringLiteral("Nosso número inválido")},
        {QStringLiteral("09"), QStringLiteral("Nosso número duplicado")},
        {QStringLiteral("10"), QStringLiteral("Carteira inválida")},
        {QStringLiteral("16"), QStringLiteral("Data de vencimento inválida")},
        {QStringLiteral("17"), QStringLiteral("Data de vencimento anterior à data de emissão")},
        {QStringLiteral("20"), QStringLiteral("Valor do título inválido")},
        {QStringLiteral("21"), QStringLiteral("Espécie do título inválida")},
        {QStringLiteral("23"), QStringLiteral("Aceite inválido")},
        {QStringLiteral("24"), QStringLiteral("Data da emissão inválida")},
        {QStringLiteral("27"), QStringLiteral("Valor/taxa de juros de mora inválido")},
        {QStringLiteral("33"), QStringLiteral("Valor do abatimento inválido")},
        {QStringLiteral("44"), QStringLiteral("Código da moeda inválido")},
        {QStringLiteral("45"), QStringLiteral("Nome do pagador não informado")},
        {QStringLiteral("46"), QStringLiteral("Tipo/número de inscrição do pagador inválidos")},
        {QStringLiteral("47"), QStringLiteral("Endereço do pagador não informado")},
        {QStringLiteral("48"), QStringLiteral("CEP inválido")}};
    return t;
}

const QHash<QString, QString>& motivosLiquidacao240()
{
    // Reasons 01, 02 and 08 do more than supply text: with occurrence 06 they change the
    // occurrence itself in OcorrenciaDoCodigo. Keep the two places in step when changing them.
    static const QHash<QString, QString> t
        = {{QStringLiteral("01"), QStringLiteral("Por saldo")}, {QStringLiteral("02"), QStringLiteral("Por conta")},
            {QStringLiteral("03"), QStringLiteral("No guichê de caixa em dinheiro")},
            {QStringLiteral("04"), QStringLiteral("Compensação eletrônica")},
            {QStringLiteral("05"), QStringLiteral("Compensação convencional")},
            {QStringLiteral("06"), QStringLiteral("Por meio eletrônico")},
            {QStringLiteral("07"), QStringLiteral("Após feriado local")},
            {QStringLiteral("08"), QStringLiteral("Em cartório")}};
    return t;
}

const QHash<QString, QString>& motivosBaixa240()
{
    // These codes overlap the rejection table: 09 is a write-off ordered by the bank here and a
    // duplicate nosso número there. The occurrence must be known before a reason can be read.
    static const QHash<QString, QString> t = {{QStringLiteral("09"), QStringLiteral("Comandada banco")},
        {QStringLiteral("10"), QStringLiteral("Comandada cliente arquivo")},
        {QStringLiteral("11"), QStringLiteral("Comandada cliente on-line")},
        {QStringLiteral("12"), QStringLiteral("Decurso prazo - cliente")},
        {QStringLiteral("13"), QStringLiteral("Decurso prazo - banco")},
        {QStringLiteral("14"), QStringLiteral("Protestado")},
        {QStringLiteral("15"), QStringLiteral("Título excluído")}};
    return t;
}

const QHash<QString, QString>& motivosBradesco()
{
    // One table for all of Bradesco's occurrences, unlike the three of CNAB 240. Codes it does not
    // list come out as "Motivo NN".
    static const QHash<QString, QString> t
        = {{QStringLiteral("02"), QStringLiteral("Código do registro detalhe inválido")},
            {QStringLiteral("03"), QStringLiteral("Código da ocorrência inválida")},
            {QStringLiteral("04"), QStringLiteral("Código de ocorrência não permitida para a carteira")},
            {QStringLiteral("05"), QStringLiteral("Código de ocorrência não numérico")},
            {QStringLiteral("07"), QStringLiteral("Agência/conta/dígito inválido")},
            {QStringLiteral("08"), QStringLiteral("Nosso número inválido")},
            {QStringLiteral("09"), QStringLiteral("Nosso número duplicado")},
            {QStringLiteral("10"), QStringLiteral("Carteira inválida")},
            {QStringLiteral("16"), QStringLiteral("Data de vencimento inválida")},
            {QStringLiteral("18"), QStringLiteral("Vencimento fora do prazo de operação")},
            {QStringLiteral("20"), QStringLiteral("Valor do título inválido")},
            {QStringLiteral("21"), QStringLiteral("Espécie do título inválida")},
            {QStringLiteral("24"), QStringLiteral("Data de emissão inválida")},
            {QStringLiteral("45"), QStringLiteral("Nome do pagador não informado")},
            {QStringLiteral("46"), QStringLiteral("Tipo/número de inscrição do pagador inválidos")},
            {QStringLiteral("47"), QStringLiteral("Endereço do pagador não informado")},
            {QStringLiteral("48"), QStringLiteral("CEP inválido")},
            {QStringLiteral("63"), QStringLiteral("Entrada para título já cadastrado")}};
    return t;
}

// ------------------------------------------------------------------ writing

// A fixed-width record; positions are the layouts' (1-based, both ends included).
class Registro {
public:
    // The line starts as blanks at its full width, so positions no one writes stay blank in the
    // file. `dono` names the record's subject and opens the error messages, which tells the user
    // which boleto to correct.
    Registro(int tamanho, QString dono) : linha_(tamanho, QLatin1Char(' ')), dono_(std::move(dono)) { }

    // Writes text left-aligned and cuts what does not fit without an error; callers that must not
    // lose characters check the length first. The text goes through TextoCnab before the cut
    // because that conversion can change its length. Exactly as many characters are replaced as
    // are written, so the record keeps its width and a shorter text leaves the blanks after it.
    void alfa(int ini, int fim, const QString& valor)
    {
        const QString t = TextoCnab(valor).left(fim - ini + 1);
        linha_.replace(ini - 1, t.size(), t);
    }
    // Digits right-aligned with zeros; raises when they do not fit.
    void num(int ini, int fim, const QString& digitos, const QString& campo)
    {
        // The test below requires ASCII digits because isDigit alone accepts those of other
        // scripts. A minus sign also fails it, so negative numbers coming through the qint64
        // overload are refused. An empty text passes and is written as all zeros.
        const int largura = fim - ini + 1;
        QString d = digitos.trimmed();
        for (QChar c : d)
            if (!c.isDigit() || c.unicode() > 127)
                throw CnabError(QStringLiteral("%1: %2 \"%3\" não é um número.").arg(dono_, campo, digitos));
        // Leading zeros are given up before the width is judged: "00012345" fits five positions as
        // "12345". Digits that matter are not cut, and the next test raises if there are still too
        // many.
        while (d.size() > largura && d.startsWith(QLatin1Char('0')))
            d.remove(0, 1);
        if (d.size() > largura)
            throw CnabError(QStringLiteral("%1: %2 \"%3\" não cabe nas %4 posições do layout (%5 a %6).")
                                .arg(dono_, campo, digitos)
                                .arg(largura)
                                .arg(ini)
                                .arg(fim));
        linha_.replace(ini - 1, largura, d.rightJustified(largura, QLatin1Char('0')));
    }
    void num(int ini, int fim, qint64 v, const QString& campo) { num(ini, fim, QString::number(v), campo); }
    // An amount in cents.
    void valor(int ini, int fim, const Decimal& v, const QString& campo)
    {
        // Rounds to cents first and looks at the sign afterwards. At two decimals the mantissa is
        // the amount in cents, so 12.345 becomes 12.35 and then "000000000001235" in a field of 15
        // positions.
        const Decimal c = v.rescaled(2, RoundingMode::HalfAwayFromZero);
        if (c.isNegative())
            throw CnabError(QStringLiteral("%1: %2 negativo (%3).").arg(dono_, campo, c.toText(false)));
        num(ini, fim, c.mantissa(), campo);
    }
    // Writes eight digits from `ini` on. An invalid date becomes zeros, which is how callers leave
    // an optional date empty; a date that must be there, such as the due date, is checked before
    // the call.
    void data8(int ini, const QDate& d)
    {
        linha_.replace(ini - 1, 8, d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("00000000"));
    }
    // The six-digit form of data8 used by the 400-column records. The century is lost here, and
    // Leitor::data puts 2000 back when it reads such a field.
    void data6(int ini, const QDate& d)
    {
        linha_.replace(ini - 1, 6, d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"));
    }
    const QString& texto() const { return linha_; }

private:
    QString linha_;
    QString dono_;
};

struct Inscricao {
    int tipo = 0; // 1 CPF, 2 CNPJ
    QString numero;
};

// Tells CNPJ from CPF by the number of digits once the punctuation is gone: 14 gives type 2 and 11
// gives type 1. Any other count raises with the value as typed, so an empty document stops the
// whole remittance. A CPF later goes into the 14- or 15-position field with zeros on its left.
Inscricao inscricao(const QString& valor, const QString& dono, const QString& oque)
{
    const QString d = soDigitos(valor);
    if (d.size() == 14)
        return {2, d};
    if (d.size() == 11)
        return {1, d};
    throw CnabError(QStringLiteral("%1: o CNPJ/CPF %2 \"%3\" não tem 14 nem 11 dígitos.").arg(dono, oque, valor));
}

// Returns the eight digits without punctuation, or raises. Callers rely on the length when they
// split it into five and three: "12345-678" is written as "12345" and "678".
QString cep(const QString& valor, const QString& dono)
{
    const QString d = soDigitos(valor);
    if (d.size() != 8)
        throw CnabError(QStringLiteral("%1: o CEP do sacado \"%2\" não tem 8 dígitos.").arg(dono, valor));
    return d;
}

// Joins street and number as "Rua A, 12", leaving the comma out when there is no number. The
// result may be longer than the 40 positions it is given in both layouts; Registro::alfa then cuts
// its end, which is where the number stands.
QString endereco(const boleto::TituloBoleto& t)
{
    QString e = t.sacadoLogradouro.trimmed();
    if (!t.sacadoNumero.trimmed().isEmpty())
        e += QStringLiteral(", ") + t.sacadoNumero.trimmed();
    return e;
}

// The agency's digits as the layout's field takes them (Sicredi: the cooperative).
QString agencia(int banco, const boleto::Beneficiario& b)
{
    // Sicredi's agency may carry a second part after a dot, and the field takes what stands before
    // it: "1234.56" gives "1234". Without a dot the whole text is used.
    if (banco == 748)
        return soDigitos(b.agencia.section(QLatin1Char('.'), 0, 0));
    return soDigitos(b.agencia);
}

// The numbers of a printed nosso número: what comes before the check digit, and the digit.
void partesNossoNumero(const QString& impresso, QString& numero, QString& dv)
{
    // The last hyphen separates the check digit, and what follows the last slash is the number, so
    // "09/00000000123-P" gives "00000000123" and "P". The digit is returned as text because it can
    // be a letter. Without a hyphen the digit comes back empty and the whole text is taken as the
    // number.
    const qsizetype traco = impresso.lastIndexOf(QLatin1Char('-'));
    const QString antes = traco < 0 ? impresso : impresso.left(traco);
    numero = soDigitos(antes.section(QLatin1Char('/'), -1));
    dv = traco < 0 ? QString() : impresso.mid(traco + 1).trimmed();
}

// Maps the document kind to the CNAB 240 code, ignoring case and outer blanks. A kind outside the
// three listed is sent as 99 and raises no error.
QString especie240(const QString& especie)
{
    const QString e = especie.trimmed().toUpper();
    if (e == QLatin1String("DM"))
        return QStringLiteral("02");
    if (e == QLatin1String("DS"))
        return QStringLiteral("04");
    if (e == QLatin1String("RC"))
        return QStringLiteral("17");
    return QStringLiteral("99");
}

// The 400-column codes depend on the bank: DS is 12 for Bradesco and 08 for Itaú. Everything
// unlisted, DM included, becomes 01, whereas especie240 gives unknown kinds a code of their own.
QString especie400(int banco, const QString& especie)
{
    const QString e = especie.trimmed().toUpper();
    if (e == QLatin1String("DS"))
        return banco == 237 ? QStringLiteral("12") : QStringLiteral("08");
    if (e == QLatin1String("RC"))
        return banco == 237 ? QStringLiteral("05") : QStringLiteral("05");
    return QStringLiteral("01");
}

// Lets an instruction through when it consists of one or two ASCII digits; an empty, longer or
// non-numeric text becomes "00".
QString instrucao(const QString& s)
{
    const QString d = s.trimmed();
    return d.size() <= 2 && !d.isEmpty() && soDigitos(d) == d ? d : QStringLiteral("00");
}

// The prefix of every error about one boleto, so that a message out of a remittance of many titles
// can be traced to its document.
QString dono(const boleto::TituloBoleto& t)
{
    return QStringLiteral("Boleto %1").arg(t.numeroDocumento.trimmed());
}

// Builds the lines in file order: file header, batch header, segments P and Q for each title,
// batch trailer, file trailer. All titles go into a single batch numbered 1. The first title that
// breaks a rule raises, and the lines built so far are dropped.
QStringList remessa240(const boleto::Banco& banco, const boleto::Beneficiario& b, const QVector<TituloRemessa>& ts,
    int numero, const QDateTime& geracao)
{
    const QString quem = QStringLiteral("Remessa");
    const Inscricao emp = inscricao(b.cnpjcpf, quem, QStringLiteral("do beneficiário"));
    const QString codigoBanco = QStringLiteral("%1").arg(banco.codigo(), 3, 10, QLatin1Char('0'));
    const QString ag = agencia(banco.codigo(), b);
    // Sicredi's check digit stays empty, and since alfa writes nothing for an empty text, its
    // position stays blank in the header, the batch header and each segment P.
    const QString agDv = banco.codigo() == 748 ? QString() : b.agenciaDigito.trimmed().left(1);
    QStringList out;

    Registro h(240, quem);
    h.alfa(1, 3, codigoBanco);
    h.num(4, 7, 0, QStringLiteral("o lote"));
    h.alfa(8, 8, QStringLiteral("0"));
    h.num(18, 18, emp.tipo, QStringLiteral("o tipo de inscrição"));
    h.num(19, 32, emp.numero, QStringLiteral("o CNPJ do beneficiário"));
    h.alfa(33, 52, soDigitos(b.codigoCedente));
    h.num(53, 57, ag, QStringLiteral("a agência"));
    h.alfa(58, 58, agDv);
    h.num(59, 70, soDigitos(b.conta), QStringLiteral("a conta"));
    h.alfa(71, 71, b.contaDigito.trimmed().left(1));
    h.alfa(73, 102, b.nome);
    h.alfa(103, 132, banco.nome());
    h.alfa(143, 143, QStringLiteral("1"));
    h.data8(144, geracao.date());
    h.alfa(152, 157, geracao.time().toString(QStringLiteral("HHmmss")));
    h.num(158, 163, numero, QStringLiteral("o número da remessa"));
    h.alfa(164, 166, QStringLiteral("087"));
    h.alfa(167, 171, QStringLiteral("01600"));
    // The text is copied into the list as it stands, so a field set on the record after this point
    // would not reach the file. The same holds for the other records below.
    out << h.texto();

    Registro l(240, quem);
    l.alfa(1, 3, codigoBanco);
    l.num(4, 7, 1, QStringLiteral("o lote"));
    l.alfa(8, 8, QStringLiteral("1"));
    l.alfa(9, 9, QStringLiteral("R"));
    l.alfa(10, 11, QStringLiteral("01"));
    l.alfa(14, 16, QStringLiteral("045"));
    l.num(18, 18, emp.tipo, QStringLiteral("o tipo de inscrição"));
    l.num(19, 33, emp.numero, QStringLiteral("o CNPJ do beneficiário"));
    l.alfa(34, 53, soDigitos(b.codigoCedente));
    l.num(54, 58, ag, QStringLiteral("a agência"));
    l.alfa(59, 59, agDv);
    l.num(60, 71, soDigitos(b.conta), QStringLiteral("a conta"));
    l.alfa(72, 72, b.contaDigito.trimmed().left(1));
    l.alfa(74, 103, b.nome);
    l.num(184, 191, numero, QStringLiteral("o número da remessa"));
    l.data8(192, geracao.date());
    l.num(200, 207, 0, QStringLiteral("a data do crédito"));
    out << l.texto();

    // Counts the detail records of the batch and is raised just before each one is numbered, so
    // title 1 gets P=1 and Q=2, title 2 gets P=3 and Q=4. Both trailers derive their totals from
    // it.
    int seq = 0;
    Decimal total(0, 2);
    for (const TituloRemessa& x : ts) {
        // `titulo` and `numeros` are followed without a null test here and in remessa400; the
        // caller must fill both and keep them alive during the call.
        const boleto::TituloBoleto& t = *x.titulo;
        const QString q = dono(t);
        QString nn, dv;
        partesNossoNumero(x.numeros->nossoNumero, nn, dv);
        Registro p(240, q);
        p.alfa(1, 3, codigoBanco);
        p.num(4, 7, 1, QStringLiteral("o lote"));
        p.alfa(8, 8, QStringLiteral("3"));
        p.num(9, 13, ++seq, QStringLiteral("o registro"));
        p.alfa(14, 14, QStringLiteral("P"));
        p.alfa(16, 17, QStringLiteral("01"));
        p.num(18, 22, ag, QStringLiteral("a agência"));
        p.alfa(23, 23, agDv);
        p.num(24, 35, soDigitos(b.conta), QStringLiteral("a conta"));
        p.alfa(36, 36, b.contaDigito.trimmed().left(1));
        // Takes every digit of the printed number: prefixes before a slash and a numeric check
        // digit are kept, while separators and a letter digit drop out. "12345678-9" goes out as
        // "123456789", left-aligned with blanks after it.
        const QString campoNN = soDigitos(x.numeros->nossoNumero);
        // The length is tested here because alfa would cut the number silently and the bank would
        // register another one. The tests on the document number and the seu número further down
        // have the same reason.
        if (campoNN.size() > 20)
            throw CnabError(QStringLiteral("%1: o nosso número não cabe nas 20 posições.").arg(q));
        p.alfa(38, 57, campoNN);
        p.alfa(58, 58, QStringLiteral("1"));
        p.alfa(59, 59, QStringLiteral("1"));
        p.alfa(60, 60, QStringLiteral("1"));
        p.alfa(61, 61, QStringLiteral("2"));
        p.alfa(62, 62, QStringLiteral("2"));
        if (t.numeroDocumento.trimmed().size() > 15)
            throw CnabError(QStringLiteral("%1: o número do documento passa de 15 posições.").arg(q));
        p.alfa(63, 77, t.numeroDocumento.trimmed());
        // data8 would turn a missing due date into zeros, so the absence has to be caught before
        // the field is written.
        if (!t.vencimento.isValid())
            throw CnabError(QStringLiteral("%1: sem data de vencimento.").arg(q));
        p.data8(78, t.vencimento);
        p.valor(86, 100, t.valorDocumento, QStringLiteral("o valor"));
        p.num(101, 105, 0, QStringLiteral("a agência cobradora"));
        p.alfa(107, 108, especie240(t.especieDoc));
        p.alfa(109, 109, t.aceite ? QStringLiteral("A") : QStringLiteral("N"));
        p.data8(110, t.dataDocumento);
        // Interest counts as agreed when the daily amount is above zero. The code, the date and
        // the amount all follow this one flag, so an interest date kept on a title without an
        // amount is not sent.
        const bool juros = t.valorMoraJuros.signum() > 0;
        p.alfa(118, 118, juros ? QStringLiteral("1") : QStringLiteral("3"));
        p.data8(119, juros ? t.dataMoraJuros : QDate());
        p.valor(127, 141, juros ? t.valorMoraJuros : Decimal(0, 2), QStringLiteral("os juros por dia"));
        p.alfa(142, 142, QStringLiteral("0"));
        p.data8(143, QDate());
        p.num(151, 165, 0, QStringLiteral("o desconto"));
        p.num(166, 180, 0, QStringLiteral("o IOF"));
        p.valor(181, 195, t.valorAbatimento, QStringLiteral("o abatimento"));
        if (t.seuNumero.trimmed().size() > 25)
            throw CnabError(QStringLiteral("%1: o seu número passa de 25 posições.").arg(q));
        p.alfa(196, 220, t.seuNumero.trimmed());
        p.alfa(221, 221, QStringLiteral("3"));
        p.num(222, 223, 0, QStringLiteral("o prazo de protesto"));
        p.alfa(224, 224, QStringLiteral("2"));
        p.num(225, 227, 0, QStringLiteral("o prazo de baixa"));
        p.alfa(228, 229, QStringLiteral("09"));
        p.num(230, 239, 0, QStringLiteral("o contrato"));
        out << p.texto();

        // The payer's document and CEP are tested after segment P has already been added. That
        // does no harm to the output, since raising here discards the whole list and not just this
        // title.
        const Inscricao sac = inscricao(t.sacadoCNPJCPF, q, QStringLiteral("do sacado"));
        const QString c = cep(t.sacadoCEP, q);
        Registro s(240, q);
        s.alfa(1, 3, codigoBanco);
        s.num(4, 7, 1, QStringLiteral("o lote"));
        s.alfa(8, 8, QStringLiteral("3"));
        s.num(9, 13, ++seq, QStringLiteral("o registro"));
        s.alfa(14, 14, QStringLiteral("Q"));
        s.alfa(16, 17, QStringLiteral("01"));
        s.num(18, 18, sac.tipo, QStringLiteral("o tipo de inscrição"));
        s.num(19, 33, sac.numero, QStringLiteral("o CNPJ do sacado"));
        s.alfa(34, 73, t.sacadoNome);
        s.alfa(74, 113, endereco(t));
        s.alfa(114, 128, t.sacadoBairro);
        s.alfa(129, 133, c.left(5));
        s.alfa(134, 136, c.mid(5));
        s.alfa(137, 151, t.sacadoCidade);
        s.alfa(152, 153, t.sacadoUF);
        s.num(154, 154, 0, QStringLiteral("o sacador"));
        s.num(155, 169, 0, QStringLiteral("o sacador"));
        s.num(210, 212, 0, QStringLiteral("o banco correspondente"));
        out << s.texto();
        // Adds the title at two decimals, the scale of `total`, for the batch trailer. It stands
        // in the loop that writes the segments, so the total and the titles sent cover the same
        // set.
        total += t.valorDocumento.rescaled(2);
    }

    Registro tl(240, quem);
    tl.alfa(1, 3, codigoBanco);
    tl.num(4, 7, 1, QStringLiteral("o lote"));
    tl.alfa(8, 8, QStringLiteral("5"));
    // The batch count takes in its own header and trailer besides the details. Three titles give
    // seq = 6 and a count of 8, the same way of counting that retorno240 demands of a return file.
    tl.num(18, 23, seq + 2, QStringLiteral("a quantidade de registros do lote"));
    tl.num(24, 29, ts.size(), QStringLiteral("a quantidade de títulos"));
    tl.valor(30, 46, total, QStringLiteral("o valor total"));
    tl.num(47, 115, 0, QStringLiteral("as outras carteiras"));
    out << tl.texto();

    Registro ta(240, quem);
    ta.alfa(1, 3, codigoBanco);
    ta.alfa(4, 7, QStringLiteral("9999"));
    ta.alfa(8, 8, QStringLiteral("9"));
    ta.num(18, 23, 1, QStringLiteral("a quantidade de lotes"));
    // Counts every line of the file: the details, the batch's header and trailer, and the file's
    // own header and trailer. With three titles that is 6 + 4 = 10, the number of lines in `out`.
    // A new kind of record outside the batch has to be added to this sum.
    ta.num(24, 29, seq + 4, QStringLiteral("a quantidade de registros"));
    ta.num(30, 35, 0, QStringLiteral("as contas"));
    out << ta.texto();
    return out;
}

// Builds one header, one detail line per title and one trailer. Bradesco and Itaú share the frame
// and many positions; where they differ the code branches on 237, with Itaú as the other case.
QStringList remessa400(const boleto::Banco& banco, const boleto::Beneficiario& b, const QVector<TituloRemessa>& ts,
    int numero, const QDateTime& geracao)
{
    const QString quem = QStringLiteral("Remessa");
    const int cod = banco.codigo();
    // Just the Itaú detail writes this value, but the call is made for both banks, so a
    // beneficiary without a valid CNPJ or CPF length is refused for Bradesco too.
    const Inscricao emp = inscricao(b.cnpjcpf, quem, QStringLiteral("do beneficiário"));
    QStringList out;
    // The header takes number 1 and each later line raises the counter before writing it. Two
    // titles give 1, 2, 3 and 4, the last one being the trailer, so the trailer's number equals
    // the number of lines.
    int seq = 1;

    Registro h(400, quem);
    h.alfa(1, 1, QStringLiteral("0"));
    h.alfa(2, 2, QStringLiteral("1"));
    // Registro::alfa turns text into capitals, so this reaches the file as "REMESSA"; the mixed
    // case in the literals of this record has no effect.
    h.alfa(3, 9, QStringLiteral("Remessa"));
    h.alfa(10, 11, QStringLiteral("01"));
    h.alfa(12, 26, QStringLiteral("Cobranca"));
    if (cod == 237) {
        h.num(27, 46, soDigitos(b.codigoCedente), QStringLiteral("o código da empresa"));
        h.alfa(47, 76, b.nome);
        h.alfa(77, 79, QStringLiteral("237"));
        h.alfa(80, 94, QStringLiteral("Bradesco"));
        h.data6(95, geracao.date());
        h.alfa(109, 110, QStringLiteral("MX"));
        h.num(111, 117, numero, QStringLiteral("o número da remessa"));
    } else {
        h.num(27, 30, agencia(cod, b), QStringLiteral("a agência"));
        h.num(31, 32, 0, QStringLiteral("o complemento"));
        h.num(33, 37, soDigitos(b.conta), QStringLiteral("a conta"));
        h.num(38, 38, soDigitos(b.contaDigito), QStringLiteral("o DAC da conta"));
        h.alfa(47, 76, b.nome);
        h.alfa(77, 79, QStringLiteral("341"));
        h.alfa(80, 94, QStringLiteral("BANCO ITAU SA"));
        h.data6(95, geracao.date());
    }
    h.num(395, 400, seq, QStringLiteral("o registro"));
    out << h.texto();

    for (const TituloRemessa& x : ts) {
        const boleto::TituloBoleto& t = *x.titulo;
        const QString q = dono(t);
        QString nn, dv;
        partesNossoNumero(x.numeros->nossoNumero, nn, dv);
        const Inscricao sac = inscricao(t.sacadoCNPJCPF, q, QStringLiteral("do sacado"));
        const QString c = cep(t.sacadoCEP, q);
        // This layout holds 10 positions for the document number against 15 in CNAB 240. The tests
        // come before the record is filled because alfa would cut the text without a word, and a
        // shortened number could match another title.
        if (t.numeroDocumento.trimmed().size() > 10)
            throw CnabError(QStringLiteral("%1: o número do documento passa de 10 posições.").arg(q));
        if (t.seuNumero.trimmed().size() > 25)
            throw CnabError(QStringLiteral("%1: o seu número passa de 25 posições.").arg(q));
        if (!t.vencimento.isValid())
            throw CnabError(QStringLiteral("%1: sem data de vencimento.").arg(q));
        const bool juros = t.valorMoraJuros.signum() > 0;
        Registro d(400, q);
        d.alfa(1, 1, QStringLiteral("1"));
        if (cod == 237) {
            d.num(2, 20, 0, QStringLiteral("a conta de débito"));
            d.num(21, 21, 0, QStringLiteral("a identificação"));
            d.num(22, 24, soDigitos(x.numeros->carteira), QStringLiteral("a carteira"));
            d.num(25, 29, agencia(cod, b), QStringLiteral("a agência"));
            d.num(30, 36, soDigitos(b.conta), QStringLiteral("a conta"));
            d.alfa(37, 37, b.contaDigito.trimmed().left(1));
            d.alfa(38, 62, t.seuNumero.trimmed());
            d.num(63, 65, 0, QStringLiteral("o banco de débito"));
            d.num(66, 70, 0, QStringLiteral("a multa"));
            // Bradesco takes the number and its check digit in separate fields. For
            // "09/00000000123-P" positions 71 to 81 get "00000000123" and position 82 gets "P",
            // written as text because a letter would fail num. The portfolio has its own field,
            // above.
            d.num(71, 81, nn, QStringLiteral("o nosso número"));
            d.alfa(82, 82, dv.left(1));
            d.num(83, 92, 0, QStringLiteral("o desconto por dia"));
            d.alfa(93, 93, QStringLiteral("2"));
            d.alfa(94, 94, QStringLiteral("N"));
            d.alfa(106, 106, QStringLiteral("2"));
        } else {
            d.num(2, 3, emp.tipo, QStringLiteral("o tipo de inscrição"));
            d.num(4, 17, emp.numero, QStringLiteral("o CNPJ do beneficiário"));
            d.num(18, 21, agencia(cod, b), QStringLiteral("a agência"));
            d.num(22, 23, 0, QStringLiteral("o complemento"));
            d.num(24, 28, soDigitos(b.conta), QStringLiteral("a conta"));
            d.num(29, 29, soDigitos(b.contaDigito), QStringLiteral("o DAC da conta"));
            d.num(34, 37, 0, QStringLiteral("a instrução"));
            d.alfa(38, 62, t.seuNumero.trimmed());
            // Eight positions and no field for the check digit. When the sequence has more than
            // eight digits after its leading zeros are dropped, num raises instead of shortening
            // it.
            d.num(63, 70, nn, QStringLiteral("o nosso número"));
            d.num(71, 83, 0, QStringLiteral("a quantidade de moeda"));
            d.num(84, 86, soDigitos(x.numeros->carteira), QStringLiteral("a carteira"));
            d.alfa(108, 108, QStringLiteral("I"));
        }
        d.alfa(109, 110, QStringLiteral("01"));
        d.alfa(111, 120, t.numeroDocumento.trimmed());
        d.data6(121, t.vencimento);
        d.valor(127, 139, t.valorDocumento, QStringLiteral("o valor"));
        d.alfa(140, 142, cod == 237 ? QStringLiteral("000") : QStringLiteral("341"));
        d.num(143, 147, 0, QStringLiteral("a agência cobradora"));
        d.alfa(148, 149, especie400(cod, t.especieDoc));
        d.alfa(150, 150, t.aceite ? QStringLiteral("A") : QStringLiteral("N"));
        d.data6(151, t.dataDocumento);
        d.alfa(157, 158, instrucao(t.instrucao1));
        d.alfa(159, 160, instrucao(t.instrucao2));
        // Without interest the field is filled with zeros, not blanks. Bradesco's record has no
        // interest date here, while Itaú's gets one further down under the same flag.
        d.valor(161, 173, juros ? t.valorMoraJuros : Decimal(0, 2), QStringLiteral("os juros por dia"));
        d.data6(174, QDate());
        d.num(180, 192, 0, QStringLiteral("o desconto"));
        d.num(193, 205, 0, QStringLiteral("o IOF"));
        d.valor(206, 218, t.valorAbatimento, QStringLiteral("o abatimento"));
        d.num(219, 220, sac.tipo, QStringLiteral("o tipo de inscrição do sacado"));
        d.num(221, 234, sac.numero, QStringLiteral("o CNPJ do sacado"));
        // The payer's block differs in width and content: Bradesco gets 40 positions for the name
        // and no district, city or state; Itaú gets 30 for the name and those three fields. The
        // CEP covers positions 327 to 334 in both, written in two pieces or in one.
        if (cod == 237) {
            d.alfa(235, 274, t.sacadoNome);
            d.alfa(275, 314, endereco(t));
            d.alfa(327, 331, c.left(5));
            d.alfa(332, 334, c.mid(5));
        } else {
            d.alfa(235, 264, t.sacadoNome);
            d.alfa(275, 314, endereco(t));
            d.alfa(315, 326, t.sacadoBairro);
            d.alfa(327, 334, c);
            d.alfa(335, 349, t.sacadoCidade);
            d.alfa(350, 351, t.sacadoUF);
            d.data6(386, juros ? t.dataMoraJuros : QDate());
            d.num(392, 393, 0, QStringLiteral("o prazo"));
        }
        d.num(395, 400, ++seq, QStringLiteral("o registro"));
        out << d.texto();
    }

    Registro tr(400, quem);
    tr.alfa(1, 1, QStringLiteral("9"));
    tr.num(395, 400, ++seq, QStringLiteral("o registro"));
    out << tr.texto();
    return out;
}

// ------------------------------------------------------------------ reading

// The lines of a file, checked for length; a field is read only inside its line.
class Leitor {
public:
    // Splits the content into lines and keeps them if all have the layout's length. Both "\n" and
    // "\r\n" endings are accepted, and a last line without an ending still counts. Once the
    // constructor returns there is at least one line, which makes quantidade() - 1 a valid index
    // for the errors about a missing trailer.
    Leitor(const QByteArray& conteudo, int tamanho) : tamanho_(tamanho)
    {
        if (conteudo.size() > kTamanhoMaximoRetorno)
            throw CnabError(QStringLiteral("O arquivo de retorno tem %1 bytes; o maior aceito tem %2.")
                                .arg(conteudo.size())
                                .arg(kTamanhoMaximoRetorno));
        qsizetype inicio = 0;
        int numero = 0;
        while (inicio < conteudo.size()) {
            qsizetype fim = conteudo.indexOf('\n', inicio);
            if (fim < 0)
                fim = conteudo.size();
            QByteArray l = conteudo.mid(inicio, fim - inicio);
            inicio = fim + 1;
            ++numero;
            if (l.endsWith('\r'))
                l.chop(1);
            // An end-of-file mark after the last line.
            if (l == "\x1a" && inicio >= conteudo.size())
                break;
            linhas_.append(l);
        }
        // Blank lines at the end are no records.
        while (!linhas_.isEmpty() && linhas_.last().trimmed().isEmpty())
            linhas_.removeLast();
        // Tested after the blank lines at the end are gone, so a file of nothing but line ends
        // counts as empty. A blank line between records is kept and fails the length test below
        // unless it has the full width.
        if (linhas_.isEmpty())
            throw CnabError(QStringLiteral("O arquivo de retorno está vazio."));
        for (int i = 0; i < linhas_.size(); ++i) {
            const qsizetype n = linhas_.at(i).size();
            if (n != tamanho_)
                throw CnabError(QStringLiteral("Linha %1: tem %2 posições; o layout da conta (CNAB %3) tem %3.")
                                    .arg(i + 1)
                                    .arg(n)
                                    .arg(tamanho_));
        }
    }

    int quantidade() const { return int(linhas_.size()); }
    // Line i (0-based), positions ini..fim (1-based): always inside the line.
    QString alfa(int i, int ini, int fim) const
    {
        // Latin-1 turns each byte into one character, so a layout position equals a byte offset
        // and accented names do not shift the fields after them. The length test in the
        // constructor is what keeps the range inside the line, for positions within the layout.
        return QString::fromLatin1(linhas_.at(i).mid(ini - 1, fim - ini + 1));
    }
    // Reads an unsigned number. An entirely blank field counts as 0, but a blank among digits, a
    // sign or a letter raises with the line and the positions. The widest field read through here
    // has 15 positions, far below the 18 digits a qint64 is sure to hold; keep that in mind before
    // using it on wider ones.
    qint64 num(int i, int ini, int fim, const QString& campo) const
    {
        const QString t = alfa(i, ini, fim);
        if (t.trimmed().isEmpty())
            return 0;
        qint64 v = 0;
        for (QChar c : t) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                throw erro(i, ini, fim, campo, t);
            v = v * 10 + c.digitValue();
        }
        return v;
    }
    // The layouts write amounts as cents without a separator, so "0000000010250" becomes 102.50. A
    // blank field is zero, as in num.
    Decimal valor(int i, int ini, int fim, const QString& campo) const { return Decimal(num(i, ini, fim, campo), 2); }
    QDate data(int i, int ini, int fim, const QString& campo) const
    {
        // Blank and all-zero fields both mean "no date" and return a null QDate without an error.
        // Anything else has to form a date that exists, so 31 February raises, as does a field
        // that is neither 6 nor 8 wide.
        const QString t = alfa(i, ini, fim);
        if (t.trimmed().isEmpty() || t.count(QLatin1Char('0')) == t.size())
            return QDate();
        QDate d;
        if (t.size() == 8) {
            // ddMMyyyy, digits only
            int v[8];
            bool digitos = true;
            for (int k = 0; k < 8 && digitos; ++k) {
                digitos = t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9');
                v[k] = t[k].unicode() - u'0';
            }
            // v[0] and v[1] are the day, v[2] and v[3] the month, v[4] to v[7] the year. The loop
            // stops at the first character that is no digit; `digitos` is then false, the array is
            // not used and the null date leads to the error below.
            if (digitos)
                d = QDate(v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7], v[2] * 10 + v[3], v[0] * 10 + v[1]);
        } else if (t.size() == 6)
            d = QDate(2000 + t.mid(4, 2).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
        if (!d.isValid())
            throw erro(i, ini, fim, campo, t);
        return d;
    }
    // Builds the error and leaves the throw to the caller. The line number is shown from 1. The
    // field name and the file's text are filled in by one arg call, so a percent sign followed by
    // a digit in the file cannot be taken for a placeholder.
    CnabError erro(int i, int ini, int fim, const QString& campo, const QString& t) const
    {
        return CnabError(QStringLiteral("Linha %1, posições %2 a %3 (%4): \"%5\" não é o que o layout pede.")
                             .arg(i + 1)
                             .arg(ini)
                             .arg(fim)
                             .arg(campo, t));
    }
    CnabError erroLinha(int i, const QString& texto) const
    {
        return CnabError(QStringLiteral("Linha %1: %2").arg(i + 1).arg(texto));
    }

private:
    int tamanho_;
    QList<QByteArray> linhas_;
};

// The layout a first line looks like, for the message of a file of another layout.
void confereTamanho(const QByteArray& conteudo, const LayoutBanco& l, int banco)
{
    // Looks just at the first line. If it has exactly the length of the other CNAB layout, the
    // message says that the account and the file do not match, which helps more than a wrong line
    // length. Other lengths pass and are left to Leitor, so this must run before Leitor is built.
    qsizetype fim = conteudo.indexOf('\n');
    if (fim < 0)
        fim = conteudo.size();
    qsizetype n = fim;
    if (n > 0 && conteudo.at(n - 1) == '\r')
        --n;
    const int outro = l.layout == Layout::Cnab240 ? 400 : 240;
    if (n == outro)
        throw CnabError(QStringLiteral("Linha 1: o arquivo é do layout CNAB %1; a conta do banco %2 usa %3.")
                            .arg(outro)
                            .arg(banco, 3, 10, QLatin1Char('0'))
                            .arg(l.nome));
}

// Starts a title with what both layouts share. A settlement marks the title to be settled, and its
// reasons are left out of the text; other occurrences get them appended, as in "Entrada rejeitada
// 08 - Nosso número inválido". An unknown code does not stop the reading: it gives "Ocorrência NN"
// and no settlement. `linha` is the line number counted from 1.
std::unique_ptr<TTitulo> novoTitulo(int banco, const QString& codigo, const QString& motivos, int linha)
{
    auto t = std::make_unique<TTitulo>();
    const Ocorrencia o = OcorrenciaDoCodigo(banco, codigo, motivos);
    t->SetCodigoOcorrencia(codigo);
    t->SetBaixarTitulo(Liquida(o));
    t->SetLiquidacaoParcial(LiquidaParcialmente(o));
    QString texto = o == Ocorrencia::Desconhecida ? QStringLiteral("Ocorrência %1").arg(codigo) : Descricao(o);
    const QString m = DescricaoMotivos(banco, o, motivos);
    if (!Liquida(o) && !m.isEmpty())
        texto += QLatin1Char(' ') + m;
    t->SetDescricaoRetorno(texto);
    t->SetLinhaArquivo(linha);
    return t;
}

QString cnpj(int tipo, qint64 numero)
{
    // Zero means the bank sent no document. Otherwise the zeros lost when the field was read as a
    // number are put back: type 1 is padded to 11 digits and any other type to 14, so 123 of type
    // 1 gives "00000000123".
    if (numero == 0)
        return QString();
    return QStringLiteral("%1").arg(numero, tipo == 1 ? 11 : 14, 10, QLatin1Char('0'));
}

// Walks the records as a small state machine: file header, then batches, then the file trailer.
// `lote` is -1 outside a batch and holds the header's line inside one; `registrosLote` counts that
// batch's lines. Any break in the order or in the counts raises, so a damaged or shortened file
// yields no titles at all.
std::vector<std::unique_ptr<TTitulo>> retorno240(const Leitor& r, int banco, const boleto::Beneficiario& ben)
{
    const QString codigo = QStringLiteral("%1").arg(banco, 3, 10, QLatin1Char('0'));
    std::vector<std::unique_ptr<TTitulo>> out;
    bool fimArquivo = false;
    int lote = -1; // the line of the open batch's header
    int registrosLote = 0;
    for (int i = 0; i < r.quantidade(); ++i) {
        if (fimArquivo)
            throw r.erroLinha(i, QStringLiteral("há registros depois do trailer do arquivo."));
        // Tested on every line and before the record type, so a file of another bank is refused
        // with the bank named instead of failing on some field later.
        if (r.alfa(i, 1, 3) != codigo)
            throw r.erroLinha(
                i, QStringLiteral("o registro é do banco \"%1\"; a conta é do banco %2.").arg(r.alfa(i, 1, 3), codigo));
        const QString tipo = r.alfa(i, 8, 8);
        if (i == 0 && tipo != QLatin1String("0"))
            throw r.erroLinha(i, QStringLiteral("o arquivo não começa pelo header de arquivo (registro 0)."));
        if (tipo == QLatin1String("0")) {
            if (i != 0)
                throw r.erroLinha(i, QStringLiteral("um segundo header de arquivo."));
            if (r.alfa(i, 143, 143) != QLatin1String("2"))
                throw r.erroLinha(i,
                    QStringLiteral("não é um arquivo de retorno (código \"%1\"; o retorno é 2).")
                        .arg(r.alfa(i, 143, 143)));
        } else if (tipo == QLatin1String("1")) {
            if (lote >= 0)
                throw r.erroLinha(i, QStringLiteral("header de lote sem o trailer do lote anterior."));
            lote = i;
            // Starts at 1 because the batch's count includes its header; the trailer adds itself
            // before comparing.
            registrosLote = 1;
        } else if (tipo == QLatin1String("3")) {
            if (lote < 0)
                throw r.erroLinha(i, QStringLiteral("registro de detalhe fora de um lote."));
            ++registrosLote;
            const QString seg = r.alfa(i, 14, 14);
            if (seg == QLatin1String("U"))
                throw r.erroLinha(i, QStringLiteral("segmento U sem o segmento T que o precede."));
            // Other segments are passed over, but they were already counted above because the
            // batch trailer counts them too.
            if (seg != QLatin1String("T"))
                continue;
            // A title is spread over two lines: T identifies it and U brings the amounts and
            // dates. The pair is checked here and read in one go, so U must be the very next line,
            // and a U met by the loop itself has no T before it.
            if (i + 1 >= r.quantidade() || r.alfa(i + 1, 8, 8) != QLatin1String("3")
                || r.alfa(i + 1, 14, 14) != QLatin1String("U"))
                throw r.erroLinha(i, QStringLiteral("segmento T sem o segmento U que o segue."));
            const int u = i + 1;
            // The loop steps over the U line, so its bank code has to be tested here or it would
            // not be tested at all.
            if (r.alfa(u, 1, 3) != codigo)
                throw r.erroLinha(u, QStringLiteral("o registro é do banco \"%1\".").arg(r.alfa(u, 1, 3)));
            // Positions 214 to 223 hold up to five reasons of two digits. The first can change the
            // occurrence, and with it whether the title is settled.
            auto t = novoTitulo(banco, r.alfa(i, 16, 17), r.alfa(i, 214, 223), i + 1);
            t->SetNossoNumero(SequenciaNossoNumero(banco, ben, r.alfa(i, 38, 57)));
            t->SetCarteira(r.alfa(i, 58, 58).trimmed());
            t->SetNumeroDocumento(r.alfa(i, 59, 73).trimmed());
            t->SetVencimento(r.data(i, 74, 81, QStringLiteral("vencimento")));
            t->SetValorDocumento(r.valor(i, 82, 96, QStringLiteral("valor do título")));
            t->SetSeuNumero(r.alfa(i, 106, 130).trimmed());
            const qint64 tipoInsc = r.num(i, 133, 133, QStringLiteral("tipo de inscrição do sacado"));
            t->Sacado().SetCNPJCPF(cnpj(int(tipoInsc), r.num(i, 134, 148, QStringLiteral("inscrição do sacado"))));
            t->Sacado().SetNomeSacado(r.alfa(i, 149, 188).trimmed());
            t->SetValorJuros(r.valor(u, 18, 32, QStringLiteral("juros")));
            t->SetValorAbatimento(r.valor(u, 48, 62, QStringLiteral("abatimento")));
            t->SetValorPago(r.valor(u, 78, 92, QStringLiteral("valor pago")));
            t->SetDataOcorrencia(r.data(u, 138, 145, QStringLiteral("data da ocorrência")));
            t->SetDataCredito(r.data(u, 146, 153, QStringLiteral("data do crédito")));
            // The time is set to midnight of the occurrence date, which is the day the bank
            // reports and not the moment the file is read.
            t->SetDataProcessamento(QDateTime(t->DataOcorrencia(), QTime(0, 0)));
            t->SetEspecieDoc(QStringLiteral("DM"));
            out.push_back(std::move(t));
            // Steps over the U line just read; without it the next turn would raise for a U
            // without its T. The batch counter goes up as well, because this line does not pass
            // the count at the top of the branch.
            ++i;
            ++registrosLote;
        } else if (tipo == QLatin1String("5")) {
            if (lote < 0)
                throw r.erroLinha(i, QStringLiteral("trailer de lote sem header de lote."));
            ++registrosLote;
            // With two titles a batch has its header, T, U, T, U and its trailer, so both sides
            // must be 6. A line lost in transfer shows up here, before any title reaches the
            // caller.
            const qint64 n = r.num(i, 18, 23, QStringLiteral("quantidade de registros do lote"));
            if (n != registrosLote)
                throw r.erroLinha(i,
                    QStringLiteral("o trailer do lote conta %1 registros; o lote tem %2.").arg(n).arg(registrosLote));
            lote = -1;
        } else if (tipo == QLatin1String("9")) {
            if (lote >= 0)
                throw r.erroLinha(i, QStringLiteral("trailer de arquivo com um lote aberto."));
            const qint64 n = r.num(i, 24, 29, QStringLiteral("quantidade de registros"));
            // i + 1 is the number of lines read so far, this trailer included. The same two titles
            // in one batch make a file of 8 lines. Lines after the trailer are refused at the top
            // of the loop.
            if (n != i + 1)
                throw r.erroLinha(
                    i, QStringLiteral("o trailer conta %1 registros; o arquivo tem %2.").arg(n).arg(i + 1));
            fimArquivo = true;
        } else {
            throw r.erroLinha(i, QStringLiteral("tipo de registro \"%1\" desconhecido.").arg(tipo));
        }
    }
    if (!fimArquivo)
        throw r.erroLinha(r.quantidade() - 1,
            QStringLiteral("o arquivo termina sem o trailer de arquivo (registro 9): está incompleto."));
    return out;
}

// Reads one title per line between header and trailer. Bradesco and Itaú share most positions; the
// reasons, nosso número, portfolio and payer's name are chosen by bank. A file with a header and a
// trailer and nothing between them gives an empty list, not an error.
std::vector<std::unique_ptr<TTitulo>> retorno400(const Leitor& r, int banco, const boleto::Beneficiario& ben)
{
    const QString codigo = QStringLiteral("%1").arg(banco, 3, 10, QLatin1Char('0'));
    std::vector<std::unique_ptr<TTitulo>> out;
    bool fim = false;
    for (int i = 0; i < r.quantidade(); ++i) {
        if (fim)
            throw r.erroLinha(i, QStringLiteral("há registros depois do trailer (registro 9)."));
        // Every line carries its own number, which must match its place in the file. This does the
        // work of the record counts of CNAB 240: a line lost, repeated or swapped is reported
        // where it happens.
        const qint64 seq = r.num(i, 395, 400, QStringLiteral("número do registro"));
        if (seq != i + 1)
            throw r.erroLinha(
                i, QStringLiteral("o registro é o de número %1; falta ou sobra um registro antes dele.").arg(seq));
        const QString tipo = r.alfa(i, 1, 1);
        if (i == 0) {
            if (tipo != QLatin1String("0"))
                throw r.erroLinha(i, QStringLiteral("o arquivo não começa pelo header (registro 0)."));
            if (r.alfa(i, 2, 2) != QLatin1String("2"))
                throw r.erroLinha(i,
                    QStringLiteral("não é um arquivo de retorno (código \"%1\"; o retorno é 2).").arg(r.alfa(i, 2, 2)));
            // The bank stands in the header alone in this layout, so it is tested once and not on
            // every line.
            if (r.alfa(i, 77, 79) != codigo)
                throw r.erroLinha(i,
                    QStringLiteral("o arquivo é do banco \"%1\"; a conta é do banco %2.")
                        .arg(r.alfa(i, 77, 79), codigo));
            continue;
        }
        if (tipo == QLatin1String("9")) {
            fim = true;
            continue;
        }
        if (tipo != QLatin1String("1"))
            throw r.erroLinha(i, QStringLiteral("tipo de registro \"%1\" desconhecido.").arg(tipo));
        // Bradesco gives five reasons of two digits, Itaú four. For Itaú they end up as bare
        // numbers in the text, since DescricaoMotivos has no table for that bank.
        const QString motivos = banco == 237 ? r.alfa(i, 319, 328) : r.alfa(i, 378, 385);
        auto t = novoTitulo(banco, r.alfa(i, 109, 110), motivos, i + 1);
        t->SetSeuNumero(r.alfa(i, 38, 62).trimmed());
        if (banco == 237) {
            t->SetNossoNumero(SequenciaNossoNumero(banco, ben, r.alfa(i, 71, 81)));
            t->SetCarteira(r.alfa(i, 108, 108).trimmed());
        } else {
            t->SetNossoNumero(SequenciaNossoNumero(banco, ben, r.alfa(i, 63, 70)));
            t->SetCarteira(r.alfa(i, 83, 85).trimmed());
            t->Sacado().SetNomeSacado(r.alfa(i, 325, 354).trimmed());
        }
        t->SetDataOcorrencia(r.data(i, 111, 116, QStringLiteral("data da ocorrência")));
        t->SetNumeroDocumento(r.alfa(i, 117, 126).trimmed());
        t->SetVencimento(r.data(i, 147, 152, QStringLiteral("vencimento")));
        t->SetValorDocumento(r.valor(i, 153, 165, QStringLiteral("valor do título")));
        t->SetValorAbatimento(r.valor(i, 228, 240, QStringLiteral("abatimento")));
        const Decimal pago = r.valor(i, 254, 266, QStringLiteral("valor pago"));
        const Decimal juros = r.valor(i, 267, 279, QStringLiteral("juros de mora"));
        // Interest is kept in its own field for both banks, whether or not it is added to the
        // total below. With 100.00 in the first field and 2.50 in the second, the amount paid is
        // 102.50 for Itaú and 100.00 for Bradesco.
        t->SetValorJuros(juros);
        // Itaú gives the principal and the interest apart; Bradesco the total paid.
        t->SetValorPago(banco == 341 ? pago + juros : pago);
        t->SetDataCredito(r.data(i, 296, 301, QStringLiteral("data do crédito")));
        t->SetDataProcessamento(QDateTime(t->DataOcorrencia(), QTime(0, 0)));
        t->SetEspecieDoc(QStringLiteral("DM"));
        out.push_back(std::move(t));
    }
    // The titles read so far are dropped, because without the trailer nothing shows that the last
    // line read was the last one sent.
    if (!fim)
        throw r.erroLinha(
            r.quantidade() - 1, QStringLiteral("o arquivo termina sem o trailer (registro 9): está incompleto."));
    return out;
}

} // namespace

// ------------------------------------------------------------------ public

bool Liquida(Ocorrencia o)
{
    // A comparison of ranges: it relies on the settlements standing together in the enum from
    // Liquidado to LiquidadoSemRegistro. A value put between those two counts as a settlement and
    // makes novoTitulo mark the title to be settled, so place new occurrences with care.
    return o >= Ocorrencia::Liquidado && o <= Ocorrencia::LiquidadoSemRegistro;
}

bool LiquidaParcialmente(Ocorrencia o)
{
    // A payment of the remaining balance is not partial, as it closes the title. The callers get
    // LiquidadoPorConta from CNAB 240 through reason 02 and LiquidadoParcialmente from Itaú's code
    // 07.
    return o == Ocorrencia::LiquidadoParcialmente || o == Ocorrencia::LiquidadoPorConta;
}

QString Descricao(Ocorrencia o)
{
    // The switch has no default, so a compiler that warns about unhandled enum values points here
    // when an occurrence is added. Until it has a case, its description is a null string.
    switch (o) {
    case O::Desconhecida:
        return QStringLiteral("Ocorrência desconhecida");
    case O::EntradaConfirmada:
        return QStringLiteral("Entrada confirmada");
    case O::EntradaRejeitada:
        return QStringLiteral("Entrada rejeitada");
    case O::TransferenciaCarteira:
        return QStringLiteral("Transferência de carteira");
    case O::Liquidado:
        return QStringLiteral("Liquidação");
    case O::LiquidadoAposBaixaOuNaoRegistro:
        return QStringLiteral("Liquidação após baixa ou título não registrado");
    case O::LiquidadoEmCartorio:
        return QStringLiteral("Liquidação em cartório");
    case O::LiquidadoParcialmente:
        return QStringLiteral("Liquidação parcial");
    case O::LiquidadoPorConta:
        return QStringLiteral("Liquidação por conta");
    case O::LiquidadoSaldoRestante:
        return QStringLiteral("Liquidação do saldo restante");
    case O::LiquidadoSemRegistro:
        return QStringLiteral("Liquidação sem registro");
    case O::LiquidadoOnLine:
        return QStringLiteral("Liquidação on-line (aviso; o crédito vem na liquidação)");
    case O::PagoEmChequeAguardandoCompensacao:
        return QStringLiteral("Pago em cheque, aguardando compensação");
    case O::PagamentoCancelado:
        return QStringLiteral("Pagamento cancelado");
    case O::Baixado:
        return QStringLiteral("Baixa");
    case O::BaixaRejeitada:
        return QStringLiteral("Baixa rejeitada");
    case O::EmSer:
        return QStringLiteral("Título em carteira (em ser)");
    case O::AbatimentoConcedido:
        return QStringLiteral("Abatimento concedido");
    case O::AbatimentoCancelado:
        return QStringLiteral("Abatimento cancelado");
    case O::DescontoConcedido:
        return QStringLiteral("Desconto concedido");
    case O::DescontoCancelado:
        return QStringLiteral("Desconto cancelado");
    case O::VencimentoAlterado:
        return QStringLiteral("Vencimento alterado");
    case O::ProtestoConfirmado:
        return QStringLiteral("Instrução de protesto confirmada");
    case O::SustacaoProtesto:
        return QStringLiteral("Sustação de protesto confirmada");
    case O::RemessaCartorio:
        return QStringLiteral("Remessa a cartório");
    case O::RetiradaCartorio:
        return QStringLiteral("Retirada de cartório");
    case O::ProtestadoBaixado:
        return QStringLiteral("Protestado e baixado");
    case O::InstrucaoRejeitada:
        return QStringLiteral("Instrução rejeitada");
    case O::AlteracaoDados:
        return QStringLiteral("Alteração de dados confirmada");
    case O::AlteracaoRejeitada:
        return QStringLiteral("Alteração de dados rejeitada");
    case O::DebitoTarifas:
        return QStringLiteral("Débito de tarifas/custas");
    case O::OcorrenciaPagador:
        return QStringLiteral("Ocorrência do pagador");
    }
    return QString();
}

// Returns a pointer into the static table, which the caller must not free, or nullptr for a bank
// without a layout. Callers use the null to refuse the bank or to skip what depends on the layout.
const LayoutBanco* LayoutDoBanco(int banco)
{
    const auto it = layouts().find(banco);
    return it == layouts().end() ? nullptr : &it->second;
}

QVector<int> BancosComLayout()
{
    // The codes come out in ascending order because std::map keeps its keys sorted.
    QVector<int> out;
    for (const auto& [codigo, l] : layouts())
        out.append(codigo);
    return out;
}

Ocorrencia OcorrenciaDoCodigo(int banco, const QString& codigo, const QString& motivos)
{
    const auto& t = tabelaDoBanco(banco);
    const auto it = t.find(codigo.trimmed());
    if (it == t.end())
        return Ocorrencia::Desconhecida;
    Ocorrencia o = it.value();
    const LayoutBanco* l = LayoutDoBanco(banco);
    // FEBRABAN has one code for several kinds of settlement, and the first reason tells them
    // apart. For bank 1, code "06" with reasons "0200000000" becomes LiquidadoPorConta, a partial
    // payment. Later reasons are not looked at, and other codes are left alone. CNAB 400 banks are
    // excluded because their tables already separate these cases.
    if (o == Ocorrencia::Liquidado && l && l->layout == Layout::Cnab240) {
        const QString m = motivos.left(2);
        if (m == QLatin1String("01"))
            o = Ocorrencia::LiquidadoSaldoRestante;
        else if (m == QLatin1String("02"))
            o = Ocorrencia::LiquidadoPorConta;
        else if (m == QLatin1String("08"))
            o = Ocorrencia::LiquidadoEmCartorio;
    }
    return o;
}

// The reverse of OcorrenciaDoCodigo: the code and, where it matters, the reason that produce an
// occurrence. An unknown bank, or an occurrence missing from the bank's table, gives an empty
// code, which callers must test for.
CodigoOcorrencia CodigoDaOcorrencia(int banco, Ocorrencia o)
{
    const LayoutBanco* l = LayoutDoBanco(banco);
    if (!l)
        return {};
    // These four share code 06, so the reason has to come along. A plain settlement gets 04
    // because 01, 02 and 08 would be read back as one of the other three.
    if (l->layout == Layout::Cnab240) {
        if (o == Ocorrencia::LiquidadoSaldoRestante)
            return {QStringLiteral("06"), QStringLiteral("01")};
        if (o == Ocorrencia::LiquidadoPorConta)
            return {QStringLiteral("06"), QStringLiteral("02")};
        if (o == Ocorrencia::LiquidadoEmCartorio)
            return {QStringLiteral("06"), QStringLiteral("08")};
        if (o == Ocorrencia::Liquidado)
            return {QStringLiteral("06"), QStringLiteral("04")};
    }
    const auto& t = tabelaDoBanco(banco);
    // The lowest code of the occurrence (tables may give it two).
    QString melhor;
    // QHash has no fixed order, so taking the first match could give a different code from run to
    // run. Comparing the keys as text is enough because they all have two digits: for Bradesco,
    // Baixado gives "09" and not "10".
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it.value() == o && (melhor.isEmpty() || it.key() < melhor))
            melhor = it.key();
    return {melhor, QString()};
}

QString DescricaoMotivos(int banco, Ocorrencia o, const QString& motivos)
{
    const LayoutBanco* l = LayoutDoBanco(banco);
    if (!l)
        return QString();
    const QHash<QString, QString>* t = nullptr;
    // The occurrence selects the table because CNAB 240 uses the same numbers again with other
    // meanings. For Itaú no table is set, and its reasons are shown by number.
    if (l->layout == Layout::Cnab240) {
        if (Liquida(o))
            t = &motivosLiquidacao240();
        else if (o == Ocorrencia::Baixado)
            t = &motivosBaixa240();
        else
            t = &motivosRejeicao240();
    } else if (banco == 237) {
        t = &motivosBradesco();
    }
    QStringList out;
    // Takes the field two characters at a time; a single character left at the end is ignored, and
    // blank or "00" pairs are unused places. A rejected entry at bank 1 with "0810000000" gives
    // "08 - Nosso número inválido; 10 - Carteira inválida".
    for (int i = 0; i + 2 <= motivos.size(); i += 2) {
        const QString m = motivos.mid(i, 2);
        if (m.trimmed().isEmpty() || m == QLatin1String("00"))
            continue;
        const QString d = t ? t->value(m) : QString();
        out.append(d.isEmpty() ? QStringLiteral("Motivo %1").arg(m) : m + QStringLiteral(" - ") + d);
    }
    return out.join(QStringLiteral("; "));
}

QString TextoCnab(const QString& s)
{
    // Decomposition splits a letter from its accent and the loop drops the accent, so "São João"
    // becomes "SAO JOAO". What is still outside printable ASCII becomes a blank. The text can
    // grow, since one ellipsis character turns into three dots, so limit the width after this
    // call. The result is plain ASCII, one byte per character in the file.
    const QString n = s.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(n.size());
    for (QChar c : n) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        out.append(u >= 32 && u < 127 ? c.toUpper() : QLatin1Char(' '));
    }
    return out;
}

// Checks the bank, the list and the number before anything is built, then picks the writer by
// layout. Each record ends with CR LF, the last one included. The bytes are returned and no file
// is written, so storing them and counting up the remittance number is up to the caller.
QByteArray EscreveRemessa(const boleto::Banco& banco, const boleto::Beneficiario& beneficiario,
    const QVector<TituloRemessa>& titulos, int numeroRemessa, const QDateTime& geracao)
{
    const LayoutBanco* l = LayoutDoBanco(banco.codigo());
    if (!l)
        throw CnabError(QStringLiteral("O banco %1 não tem layout de remessa.").arg(banco.codigo()));
    if (titulos.isEmpty())
        throw CnabError(QStringLiteral("Não existe boleto para ser gerado"));
    if (numeroRemessa <= 0)
        throw CnabError(QStringLiteral("O número da remessa deve ser maior que zero (%1).").arg(numeroRemessa));
    const QStringList linhas = l->layout == Layout::Cnab240
        ? remessa240(banco, beneficiario, titulos, numeroRemessa, geracao)
        : remessa400(banco, beneficiario, titulos, numeroRemessa, geracao);
    QByteArray out;
    out.reserve(linhas.size() * (l->tamanhoLinha() + 2));
    for (const QString& x : linhas) {
        // Registro keeps its line at the width it was built with as long as each write replaces as
        // many characters as it puts in. This assertion catches a field that breaks the rule, in
        // builds that keep Q_ASSERT.
        Q_ASSERT(x.size() == l->tamanhoLinha());
        out += x.toLatin1();
        out += "\r\n";
    }
    return out;
}

QString NomeArquivoRemessa(int banco, int numeroRemessa, const QDate& data)
{
    // The fixed widths and the year-first date make names sort by bank, then date, then remittance
    // number. Bank 1 and remittance 12 appear as "001" and "000012".
    return QStringLiteral("REMESSA_%1_%2_%3.REM")
        .arg(banco, 3, 10, QLatin1Char('0'))
        .arg(data.toString(QStringLiteral("yyyyMMdd")))
        .arg(numeroRemessa, 6, 10, QLatin1Char('0'));
}

// Recovers the sequence drawn for the title from the nosso número in a return file, so that it can
// be matched with the one stored. Each bank's case cuts away the prefix and the check digit; the
// default takes all the digits, which suits 237 and 341 because their fields come without the
// digit.
QString SequenciaNossoNumero(int banco, const boleto::Beneficiario& b, const QString& campo)
{
    const QString d = soDigitos(campo);
    QString seq;
    switch (banco) {
    case 1: {
        // The length of the beneficiary's code tells how the number is split: 4 digits are
        // followed by a sequence of 7, 6 by one of 5, and any other length is read as 7 followed
        // by 10. With a 7-digit code, "12345670000000123" gives "0000000123" and in the end "123".
        const qsizetype conv = soDigitos(b.codigoCedente).size();
        seq = conv == 4 ? d.mid(4, 7) : conv == 6 ? d.mid(6, 5) : d.mid(7, 10);
        break;
    }
    case 33:
        seq = d.left(12);
        break;
    case 104:
        seq = d.mid(2, 15);
        break;
    case 748:
        seq = d.mid(3, 5);
        break;
    case 756:
        seq = d.left(7);
        break;
    default:
        seq = d;
        break;
    }
    bool ok = false;
    // Passing through a number drops the zeros on the left. If the cut left nothing, or more than
    // a qlonglong holds, the field is returned as the bank sent it, without outer blanks, so the
    // user still sees something to search for.
    const qlonglong v = seq.toLongLong(&ok);
    return ok ? QString::number(v) : campo.trimmed();
}

// Reads a whole return file already in memory. The order of the tests matters: the bank's layout
// gives the expected length, the size limit comes before any splitting, and confereTamanho must
// see the raw content before Leitor rejects the lines by length. The caller owns the titles
// returned.
std::vector<std::unique_ptr<TTitulo>> LeRetorno(
    const QByteArray& conteudo, int banco, const boleto::Beneficiario& beneficiario)
{
    const LayoutBanco* l = LayoutDoBanco(banco);
    if (!l)
        throw CnabError(QStringLiteral("O banco %1 da conta não tem layout de retorno. Bancos com layout: %2.")
                            .arg(banco, 3, 10, QLatin1Char('0'))
                            .arg([] {
                                // Lists the supported banks from the table itself, padded to three
                                // digits, so the message stays right when a layout is added.
                                QStringList s;
                                for (int c : BancosComLayout())
                                    s << QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
                                return s.join(QStringLiteral(", "));
                            }()));
    if (conteudo.size() > kTamanhoMaximoRetorno)
        throw CnabError(QStringLiteral("O arquivo de retorno tem %1 bytes; o maior aceito tem %2.")
                            .arg(conteudo.size())
                            .arg(kTamanhoMaximoRetorno));
    confereTamanho(conteudo, *l, banco);
    const Leitor r(conteudo, l->tamanhoLinha());
    return l->layout == Layout::Cnab240 ? retorno240(r, banco, beneficiario) : retorno400(r, banco, beneficiario);
}

std::vector<std::unique_ptr<TTitulo>> LeArquivoRetorno(
    const QString& arquivo, int banco, const boleto::Beneficiario& beneficiario)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw CnabError(
            QStringLiteral("Não foi possível abrir o arquivo de retorno %1: %2").arg(arquivo, f.errorString()));
    // Tested before reading, so a huge file is refused without being loaded.
    if (f.size() > kTamanhoMaximoRetorno)
        throw CnabError(QStringLiteral("O arquivo de retorno tem %1 bytes; o maior aceito tem %2.")
                            .arg(f.size())
                            .arg(kTamanhoMaximoRetorno));
    // What the file holds, then whatever it grew by since (up to the limit, which
    // the reader refuses), without a buffer of the limit's size for every file.
    QByteArray conteudo = f.read(f.size());
    // Asks for one byte more than the limit allows in total. A file that grew beyond it thus ends
    // up at limit + 1 bytes, which the size test in LeRetorno refuses, instead of being cut at the
    // limit and read as if complete.
    if (!f.atEnd())
        conteudo += f.read(kTamanhoMaximoRetorno + 1 - conteudo.size());
    return LeRetorno(conteudo, banco, beneficiario);
}

} // namespace qv::finance::cnab
