// The movements of a title and what they do to it (TsmPrincipal.MovimentoFinanceiro,
// DesfazerBaixa, GerarLogTitulo; TsmFinanceiro.GetDadosTitulo), and the guard that
// keeps the title's paid value, settlement date and boleto number the server's.
//
// A title's open amount is its face value plus fine, interest and addition, less
// discount and what was paid (LANVALORRECEBER of the title report). By the action of
// the movement's type:
//   1 inclusion   records the movement; no amount changes.
//   2 settlement  settle flag set: the value is paid and the title settled on the
//                 settlement date; a value above the open amount books the difference
//                 as interest, one below it as discount (each also as a movement of the
//                 customer's first type of that action, when there is one). Flag not
//                 set: a partial payment of at most the open amount (paying all of it
//                 settles the title).
//   3 reversal    takes back the value from the paid amount (0: all of it); a settled
//                 title is opened again and its settlement's interest or discount
//                 taken back.
//   4 discount, 5 interest, 6 fine, 7 addition: add to that column (a discount never
//                 beyond the open amount).
// Only reversals are taken on a settled title. Values are rounded to the cent; every
// value but a reversal's must be above 0. Each settlement is kept in FINLIQUIDACAO
// (what it paid and the difference it booked) so that undoing it takes back exactly
// that. Every step writes a line of the title's log.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"
#include "server/appserver/values.h"

#include "platform/data/decimal.h"
#include "platform/data/xmlpacket.h"

#include <cmath>
#include <optional>

namespace qv::appserver {

namespace {

using qv::data::Decimal;

// Bounds of what a call may carry.
constexpr int kMaxObservacao = 4000;
// DesfazerBaixa measures the reason after collapsing its blanks, so runs of spaces do not count
// against this limit.
constexpr int kMaxMotivo = 1000;
// Applies to the text a caller hands to GerarLogTitulo; lines that the movement methods compose
// themselves go to gravaLog without this check.
constexpr int kMaxTextoLog = 1000;
// gravaLog cuts a text into rows of this width: 250 characters become rows of 100, 100 and 50.
constexpr int kTamanhoLinhaLog = 100; // LLGDESCRICAOLOG
// ASSINA is cut to this length without a message, both in the movements and in the log.
constexpr int kTamanhoAssina = 23;
// The largest amount a movement may carry (the columns keep 18 digits; sums of a
// title's amounts must stay within them).
constexpr qint64 kMaxCentavos = 99999999999999LL; // 999.999.999.999,99

// The numbers are those stored in TMVACAOMOV, so they cannot be renumbered. MovimentoFinanceiro
// takes Inclusao and Acrescimo as the ends of the valid range, so a new action must extend the
// range without a gap and get its own case in the switch.
enum Acao { Inclusao = 1, Liquidacao = 2, Estorno = 3, Desconto = 4, Juros = 5, Multa = 6, Acrescimo = 7 };

// A working copy of one title. leTitulo fills it, the movement methods change the amounts in
// memory, and nothing reaches the table until gravaValores writes them back together.
struct Titulo {
    qint64 codigo = 0;
    QString tipo, numero;
    qint64 valor = 0, pago = 0, desconto = 0, multa = 0, juros = 0, acrescimo = 0; // cents
    QString liquidacao; // stored text; empty while open
    qint64 conta = 0, categoria = 0;
    int nucleo = 0;
    qint64 boleto = 0;
    QString vencimento;

    // In cents: a value of 10000 with fine 200, interest 100, discount 300 and 4000 paid leaves
    // 10000 + 200 + 100 - 300 - 4000 = 6000. The result can be negative, which is why the messages
    // clamp it to 0 before showing it.
    qint64 aberto() const { return valor + multa + juros + acrescimo - desconto - pago; }
    // The settlement date is the only mark of a settled title: one whose open amount is 0 but has
    // no date still counts as open.
    bool liquidado() const { return !liquidacao.isEmpty(); }
};

// Turns cents into text for messages and log lines only; 123456 is read as 1234.56 because the
// Decimal gets a scale of 2. The amounts written to the tables stay integers.
QString dinheiro(qint64 centavos)
{
    return Decimal(centavos, 2).toText(QLatin1Char(','), QLatin1Char('.'), false, true);
}

// The text form in which this code stores its date-times, cut to the second. An invalid date gives
// an empty text, so callers check the date first or use the server's clock.
QString textoData(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The customer a call names must be the session's (a support login reaches any).
bool clienteDaSessao(MethodCall& c, int cliente)
{
    // Must run before the session's fields are read on the next line.
    exigeSessaoAutenticada(c);
    return c.session->support || cliente == c.session->customer;
}

// The customer's title, whose núcleo is the customer's too.
std::optional<Titulo> leTitulo(Database& d, qint64 codigo, qint64 cliente)
{
    // The select list is read by position below, so a column added or moved here must be moved
    // there too. COALESCE makes a null amount count as 0 and a null date as empty. Customer and
    // núcleo are conditions of the query, so another customer's title looks the same as one that
    // does not exist.
    const auto linhas = d.query(
        QStringLiteral("SELECT t.LANCODIGO, COALESCE(t.LANTIPO, ''), COALESCE(t.LANNUMERO, ''), "
                       "COALESCE(t.LANVALOR, 0), COALESCE(t.LANVALORPAGO, 0), COALESCE(t.LANVALORDESCONTO, 0), "
                       "COALESCE(t.LANVALORMULTA, 0), COALESCE(t.LANVALORJUROS, 0), COALESCE(t.LANVALORACRESCIMO, 0), "
                       "COALESCE(t.LANDATALIQUIDACAO, ''), COALESCE(t.CCOCODIGO, 0), COALESCE(t.CATCODIGO, 0), "
                       "COALESCE(t.NUCCODIGO, 0), COALESCE(t.LANNUMEROBOLETO, 0), COALESCE(t.LANDATAVENCIMENTO, '') "
                       "FROM FINLANCAMENTO t WHERE t.LANCODIGO = ? AND t.CLICODIGO = ? "
                       "AND t.NUCCODIGO IN (SELECT n.NUCCODIGO FROM NUCLEO n WHERE n.CLICODIGO = t.CLICODIGO)"),
        {codigo, cliente});
    if (linhas.isEmpty())
        return std::nullopt;
    const QVariantList& l = linhas[0];
    Titulo t;
    t.codigo = l.value(0).toLongLong();
    t.tipo = l.value(1).toString();
    t.numero = l.value(2).toString();
    t.valor = l.value(3).toLongLong();
    t.pago = l.value(4).toLongLong();
    t.desconto = l.value(5).toLongLong();
    t.multa = l.value(6).toLongLong();
    t.juros = l.value(7).toLongLong();
    t.acrescimo = l.value(8).toLongLong();
    // Trimmed because liquidado() only tests for emptiness: a date column holding blanks must read
    // as open.
    t.liquidacao = l.value(9).toString().trimmed();
    t.conta = l.value(10).toLongLong();
    t.categoria = l.value(11).toLongLong();
    t.nucleo = l.value(12).toInt();
    t.boleto = l.value(13).toLongLong();
    t.vencimento = l.value(14).toString();
    return t;
}

// The cliente of a title (for calls that name no customer); -1 when none.
qint64 clienteDoTitulo(Database& d, qint64 codigo)
{
    // A title without a customer gives the same -1 as a title that is not there.
    const QVariant v = d.scalar(QStringLiteral("SELECT CLICODIGO FROM FINLANCAMENTO WHERE LANCODIGO = ?"), {codigo});
    return v.isNull() ? -1 : v.toLongLong();
}

// Log lines of a text: one row per 100 characters, so that nothing is cut off.
void gravaLog(MethodCall& c, qint64 titulo, const QString& texto, const QString& assina)
{
    // Blanks are collapsed before cutting, and a text that is empty after that writes no row. The
    // time is taken once, so all rows of one text share it and the ascending LLGCODIGO keys are
    // what tell their order.
    Database& d = c.server.db();
    const QString agora = textoData(c.server.now());
    const QString t = texto.simplified();
    for (qsizetype i = 0; i < t.size(); i += kTamanhoLinhaLog)
        d.exec(QStringLiteral("INSERT INTO FINTITULOLOG (LLGCODIGO, LANCODIGO, LLGDESCRICAOLOG, LLGDATAHORA, ASSINA) "
                              "VALUES (?, ?, ?, ?, ?)"),
            {nextKey(d, QStringLiteral("FINTITULOLOG"), QStringLiteral("LLGCODIGO")), titulo,
                t.mid(i, kTamanhoLinhaLog), agora, assina.left(kTamanhoAssina)});
}

// A movement about to be inserted; the value is in cents, and an account or category of 0 means
// none. MovimentoFinanceiro fills it by position, so the order of the fields matters.
struct Movimento {
    qint64 tipo = 0, conta = 0, categoria = 0;
    QString assina, observacao;
    qint64 valor = 0;
    QDateTime credito, baixa;
};

// Code 0 stands for "none" in memory but must be stored as NULL, not as a reference to a row 0.
QVariant codigoOuNulo(qint64 v)
{
    return v > 0 ? QVariant(v) : QVariant();
}

// Inserts the movement only; the title's amounts are the caller's to change and save. The key is
// taken beforehand because it is returned, and a settlement keeps it in FINLIQUIDACAO to find its
// own movement again.
qint64 gravaMovimento(MethodCall& c, qint64 cliente, qint64 titulo, const Movimento& m)
{
    Database& d = c.server.db();
    const qint64 codigo = nextKey(d, QStringLiteral("FINLANCAMENTOMOV"), QStringLiteral("MVTCODIGO"));
    // MVTDATAMOVIMENTO gets the credit date as dd/MM/yyyy text, while the credit and settlement
    // dates beside it use the form of textoData. The values must follow the order of the column
    // list.
    d.exec(QStringLiteral("INSERT INTO FINLANCAMENTOMOV (MVTCODIGO, CLICODIGO, TMVCODIGO, LANCODIGO, CCOCODIGO, "
                          "CATCODIGO, MVTDATAMOVIMENTO, MVTDATACREDITO, MVTDATABAIXA, MVTVALOR, MVTOBSERVACAO, ASSINA) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {codigo, cliente, m.tipo, titulo, codigoOuNulo(m.conta), codigoOuNulo(m.categoria),
            m.credito.toString(QStringLiteral("dd/MM/yyyy")), textoData(m.credito), textoData(m.baixa), m.valor,
            m.observacao.isEmpty() ? QVariant() : QVariant(m.observacao), m.assina.left(kTamanhoAssina)});
    return codigo;
}

// The customer's first movement type of an action (0: none).
qint64 tipoDaAcao(Database& d, qint64 cliente, int acao)
{
    // MIN over no rows is NULL, which toLongLong turns into the 0 that callers test for.
    return d
        .scalar(QStringLiteral("SELECT MIN(TMVCODIGO) FROM FINTIPOMOVIMENTO WHERE CLICODIGO = ? AND TMVACAOMOV = ?"),
            {cliente, acao})
        .toLongLong();
}

// Overwrites the five amounts and the settlement date in one statement, whatever the action
// changed, so the Titulo must come from leTitulo and not be filled in part. The face value,
// LANVALOR, is left out because no movement changes it.
void gravaValores(Database& d, const Titulo& t)
{
    // An empty settlement date is stored as NULL; this is how a reopened title loses its date in
    // the table.
    d.exec(QStringLiteral("UPDATE FINLANCAMENTO SET LANVALORPAGO = ?, LANVALORDESCONTO = ?, LANVALORJUROS = ?, "
                          "LANVALORMULTA = ?, LANVALORACRESCIMO = ?, LANDATALIQUIDACAO = ? WHERE LANCODIGO = ?"),
        {t.pago, t.desconto, t.juros, t.multa, t.acrescimo,
            t.liquidacao.isEmpty() ? QVariant() : QVariant(t.liquidacao), t.codigo});
}

// Reopens a settled title: its latest settlement's interest or discount taken back
// and that settlement marked undone. Returns what it paid (-1: no settlement kept).
qint64 reabre(Database& d, Titulo& t)
{
    // The -1 keeps "no settlement on record" apart from a settlement that paid 0. This method
    // marks the settlement row at once but changes the title only in memory and leaves t.pago
    // alone: the caller must lower the paid value and call gravaValores.
    qint64 pagoNaLiquidacao = -1;
    // Only the newest settlement not yet undone is taken, so a title settled, reopened and settled
    // again gives back the second one's figures.
    const auto l = d.query(QStringLiteral("SELECT LIQCODIGO, LIQVALORPAGO, LIQJUROS, LIQDESCONTO FROM FINLIQUIDACAO "
                                          "WHERE LANCODIGO = ? AND LIQDESFEITA = 0 ORDER BY LIQCODIGO DESC LIMIT 1"),
        {t.codigo});
    if (!l.isEmpty()) {
        pagoNaLiquidacao = l[0].value(1).toLongLong();
        // Only what this settlement booked comes off: with 500 of interest, 200 of it from the
        // settlement, 300 stay. The floor at 0 keeps the column from going negative if it holds
        // less than the settlement recorded.
        t.juros = std::max<qint64>(0, t.juros - l[0].value(2).toLongLong());
        t.desconto = std::max<qint64>(0, t.desconto - l[0].value(3).toLongLong());
        // Without this mark a later reopening would find the same settlement and take its interest
        // or discount off twice.
        d.exec(QStringLiteral("UPDATE FINLIQUIDACAO SET LIQDESFEITA = 1 WHERE LIQCODIGO = ?"), {l[0].value(0)});
    }
    t.liquidacao.clear();
    return pagoNaLiquidacao;
}

// A value in cents from the double the call carries; false when it is not a number
// or beyond the bound.
bool centavos(double valor, qint64& saida)
{
    // The output is written only on success. Negative values pass here, within the bound, and are
    // refused by MovimentoFinanceiro.
    Decimal d;
    if (!std::isfinite(valor) || !Decimal::tryFromDouble(valor, d))
        return false;
    // Brought to two decimals before the bound is tested, so the mantissa compared below is a
    // number of cents.
    d = d.rescaled(2);
    if (d.mantissa() > kMaxCentavos || d.mantissa() < -kMaxCentavos)
        return false;
    saida = d.mantissa();
    return true;
}

// The customer's title, when the customer is the session's; none (with the
// answer's text) otherwise.
std::optional<Titulo> tituloDaSessao(MethodCall& c, int pCliCodigo, int pLanCodigo, QString& pRetorno)
{
    // The same text answers for a customer that is not the session's and for a title that does not
    // exist, so the caller cannot tell one from the other. pRetorno is set only when nothing is
    // found.
    std::optional<Titulo> achado;
    if (clienteDaSessao(c, pCliCodigo))
        achado = leTitulo(c.server.db(), pLanCodigo, pCliCodigo);
    if (!achado)
        pRetorno = QStringLiteral("Título %1 não encontrado.").arg(pLanCodigo);
    return achado;
}

// All refusals come before the first write of their path: they return false with the reason in
// pRetorno and leave the tables as they were. After the checks, each action books its movement and
// changes the copy t; the common end saves the amounts and writes the log.
bool MovimentoFinanceiro(MethodCall& c, QString& pRetorno, int pCliCodigo, int pLanCodigo, int TipoMovCod, int ContaCod,
    int CategCod, const QString& Assina, const QString& Obs, double pValorLancamento, const QDateTime& DtCredito,
    const QDateTime& DtBaixa, bool pLiquidar)
{
    Database& d = c.server.db();
    const std::optional<Titulo> achado = tituloDaSessao(c, pCliCodigo, pLanCodigo, pRetorno);
    if (!achado)
        return false;
    Titulo t = *achado;
    // The type must be the customer's own, since its TMVACAOMOV decides what the movement does to
    // the title.
    const auto tipos = d.query(
        QStringLiteral("SELECT TMVACAOMOV, COALESCE(TMVDESCRICAO, '') FROM FINTIPOMOVIMENTO WHERE TMVCODIGO = ? "
                       "AND CLICODIGO = ?"),
        {TipoMovCod, pCliCodigo});
    if (tipos.isEmpty()) {
        pRetorno = QStringLiteral("Tipo de movimento %1 não encontrado.").arg(TipoMovCod);
        return false;
    }
    const int acao = tipos[0].value(0).toInt();
    const QString descricaoTipo = tipos[0].value(1).toString();
    // Keeps a stored action outside 1 to 7 from reaching the switch, which has no default and
    // would save and log without booking a movement.
    if (acao < Inclusao || acao > Acrescimo) {
        pRetorno = QStringLiteral("O tipo de movimento %1 não tem uma ação válida.").arg(descricaoTipo);
        return false;
    }
    // An account or category named must be the customer's own.
    const auto falta = [&](const QString& sql, int codigo) {
        // A code of 0 or less means that none was named and passes; a positive one must be found
        // under this customer.
        return codigo > 0 && d.scalar(sql, {codigo, pCliCodigo}).toLongLong() == 0;
    };
    if (falta(
            QStringLiteral("SELECT COUNT(*) FROM FINCONTACORRENTE WHERE CCOCODIGO = ? AND CLICODIGO = ?"), ContaCod)) {
        pRetorno = QStringLiteral("Conta corrente %1 não encontrada.").arg(ContaCod);
        return false;
    }
    if (falta(QStringLiteral("SELECT COUNT(*) FROM FINCATEGORIA WHERE CATCODIGO = ? AND CLICODIGO = ?"), CategCod)) {
        pRetorno = QStringLiteral("Categoria %1 não encontrada.").arg(CategCod);
        return false;
    }
    // A valid date before 1900, such as 31/12/1899, is refused like a missing one.
    if (!DtCredito.isValid() || DtCredito.date().year() < 1900) {
        pRetorno = QStringLiteral("Informe a Data de Movimento!");
        return false;
    }
    // Checked for all actions because the date is stored with each movement; for a settlement it
    // also becomes the title's settlement date.
    if (!DtBaixa.isValid() || DtBaixa.date().year() < 1900) {
        pRetorno = QStringLiteral("Informe a Data de Baixa!");
        return false;
    }
    // Measured as received, before the trim applied when the movement is built, so surrounding
    // blanks count here.
    if (Obs.size() > kMaxObservacao) {
        pRetorno = QStringLiteral("A observação do movimento passa de %1 caracteres.").arg(kMaxObservacao);
        return false;
    }
    qint64 valor = 0;
    if (!centavos(pValorLancamento, valor)) {
        pRetorno = QStringLiteral("Valor do movimento inválido.");
        return false;
    }
    // Tested after rounding: 0.004 has become 0 cents and is refused like a zero. Only a reversal
    // may carry 0, which there means the whole paid amount.
    if (valor < 0 || (valor == 0 && acao != Estorno)) {
        pRetorno = QStringLiteral("Informe Valor do Movimento!");
        return false;
    }
    // A settled title must be reopened first; otherwise its amounts would change while its
    // settlement date and FINLIQUIDACAO row still described the old ones.
    if (t.liquidado() && acao != Estorno) {
        pRetorno = QStringLiteral("O título %1 já está liquidado: só um estorno pode ser lançado nele.").arg(t.numero);
        return false;
    }

    // The values are matched to Movimento's fields by position. The reversal case replaces the
    // value later when the call carried 0.
    Movimento m{TipoMovCod, ContaCod, CategCod, Assina, Obs.trimmed(), valor, DtCredito, DtBaixa};
    QString log;
    switch (acao) {
    case Inclusao:
        // The copy t is not touched, so the save after the switch writes back the amounts that
        // were read.
        log = QStringLiteral("Movimento de inclusão: %1").arg(dinheiro(valor));
        gravaMovimento(c, pCliCodigo, t.codigo, m);
        break;
    case Liquidacao: {
        // Taken before t.pago rises, since both the settling test and the difference compare the
        // payment with what was open until now.
        const qint64 aberto = t.aberto();
        if (!pLiquidar && valor > aberto) {
            pRetorno = QStringLiteral("O valor pago (%1) é maior que o valor em aberto (%2) do título %3: liquide o "
                                      "título para lançar a diferença como juros.")
                           .arg(dinheiro(valor), dinheiro(std::max<qint64>(aberto, 0)), t.numero);
            return false;
        }
        // Paying exactly the open amount settles the title even without the flag; the difference
        // is then 0 and no interest or discount arises.
        const bool liquida = pLiquidar || valor == aberto;
        // Comes before the FINLIQUIDACAO row, which needs this movement's key.
        const qint64 movimento = gravaMovimento(c, pCliCodigo, t.codigo, m);
        t.pago += valor;
        if (!liquida) {
            // By now the payment is in t.pago, so aberto() gives the rest: 10000 open and 4000
            // paid logs 6000 still open.
            log = QStringLiteral("Pagamento parcial: %1 - em aberto %2").arg(dinheiro(valor), dinheiro(t.aberto()));
            break;
        }
        // With 10000 open, paying 10300 books 300 as interest and paying 9800 books 200 as
        // discount. In both cases aberto() ends at 0.
        const qint64 diferenca = valor - aberto;
        qint64 juros = 0, desconto = 0, movDiferenca = 0;
        if (diferenca != 0) {
            const int acaoDiferenca = diferenca > 0 ? Juros : Desconto;
            (diferenca > 0 ? juros : desconto) = std::abs(diferenca);
            t.juros += juros;
            t.desconto += desconto;
            // The difference is already in the title's columns; the extra movement only documents
            // it. Without a type for the action it is skipped and the settlement goes on.
            if (const qint64 tipo = tipoDaAcao(d, pCliCodigo, acaoDiferenca)) {
                // A copy, so the account, category, signature and dates are those of the payment
                // itself.
                Movimento dif = m;
                dif.tipo = tipo;
                dif.valor = std::abs(diferenca);
                dif.observacao = QStringLiteral("Diferença da liquidação");
                movDiferenca = gravaMovimento(c, pCliCodigo, t.codigo, dif);
            }
        }
        // The date the call gave, not the server's clock, so a payment can be entered later than
        // it happened.
        t.liquidacao = textoData(DtBaixa);
        // The record reabre reads to undo exactly this settlement: what it paid and what it booked
        // as interest or discount. MVTCODIGODIFERENCA stays NULL when no difference movement was
        // made.
        d.exec(QStringLiteral("INSERT INTO FINLIQUIDACAO (LIQCODIGO, LANCODIGO, MVTCODIGO, MVTCODIGODIFERENCA, "
                              "LIQVALORPAGO, LIQJUROS, LIQDESCONTO, LIQDESFEITA) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
            {nextKey(d, QStringLiteral("FINLIQUIDACAO"), QStringLiteral("LIQCODIGO")), t.codigo, movimento,
                codigoOuNulo(movDiferenca), valor, juros, desconto});
        log = QStringLiteral("Título liquidado em %1: pago %2")
                  .arg(DtBaixa.toString(QStringLiteral("dd/MM/yyyy")), dinheiro(valor));
        if (juros > 0)
            log += QStringLiteral(", juros %1").arg(dinheiro(juros));
        if (desconto > 0)
            log += QStringLiteral(", desconto %1").arg(dinheiro(desconto));
        break;
    }
    case Estorno: {
        // Also keeps a value of 0, meaning all that was paid, from booking an empty reversal.
        if (t.pago <= 0) {
            pRetorno = QStringLiteral("O título %1 não tem valor pago para estornar.").arg(t.numero);
            return false;
        }
        if (valor == 0)
            valor = t.pago;
        if (valor > t.pago) {
            pRetorno = QStringLiteral("O estorno (%1) é maior que o valor pago (%2) do título %3.")
                           .arg(dinheiro(valor), dinheiro(t.pago), t.numero);
            return false;
        }
        // Remembered first because reabre clears the date that liquidado() looks at, and the log
        // text still needs the answer.
        const bool eraLiquidado = t.liquidado();
        if (eraLiquidado)
            reabre(d, t);
        // The amount is the caller's, not what the settlement paid. A title of 10000 settled with
        // 10300 and reversed by 5000 loses the 300 of interest, keeps 5300 as paid and has 4700
        // open.
        t.pago -= valor;
        // The movement was built with the value of the call, which may have been 0; it must show
        // the amount really taken back.
        m.valor = valor;
        gravaMovimento(c, pCliCodigo, t.codigo, m);
        log = QStringLiteral("Estorno de %1%2")
                  .arg(dinheiro(valor), eraLiquidado ? QStringLiteral(": liquidação desfeita") : QString());
        break;
    }
    case Desconto:
        // The limit is the open amount before this discount. One equal to it is accepted and
        // brings the open amount to 0, but sets no settlement date; only action 2 does.
        if (valor > t.aberto()) {
            pRetorno = QStringLiteral("O desconto (%1) é maior que o valor em aberto (%2) do título %3.")
                           .arg(dinheiro(valor), dinheiro(std::max<qint64>(t.aberto(), 0)), t.numero);
            return false;
        }
        t.desconto += valor;
        gravaMovimento(c, pCliCodigo, t.codigo, m);
        log = QStringLiteral("Desconto de %1").arg(dinheiro(valor));
        break;
    // These three raise the open amount, so no upper limit is tested against it; they differ only
    // in the column they add to.
    case Juros:
    case Multa:
    case Acrescimo:
        (acao == Juros ? t.juros : acao == Multa ? t.multa : t.acrescimo) += valor;
        gravaMovimento(c, pCliCodigo, t.codigo, m);
        log = QStringLiteral("%1 de %2")
                  .arg(acao == Juros      ? QStringLiteral("Juros")
                          : acao == Multa ? QStringLiteral("Multa")
                                          : QStringLiteral("Acréscimo"),
                      dinheiro(valor));
        break;
    }
    // Reached only when the action was carried out, since the refusals in the switch return
    // directly.
    gravaValores(d, t);
    gravaLog(c, t.codigo, QStringLiteral("%1 (%2)").arg(log, descricaoTipo), Assina);
    pRetorno = QStringLiteral("Movimento lançado no título %1.").arg(t.numero);
    return true;
}

// Unlike a reversal, the caller names no amount: the latest settlement is undone and earlier
// partial payments stay. With 4000 paid in part and then 6000 to settle, 6000 is taken back and
// 4000 remains paid; a reversal of 0 would take back all 10000.
bool DesfazerBaixa(MethodCall& c, int pCliCodigo, int pLanCodigo, const QString& pMotivo, const QString& pUsuario,
    const QString& pAssina, QString& pRetorno)
{
    Database& d = c.server.db();
    const std::optional<Titulo> achado = tituloDaSessao(c, pCliCodigo, pLanCodigo, pRetorno);
    if (!achado)
        return false;
    Titulo t = *achado;
    if (!t.liquidado()) {
        pRetorno = QStringLiteral("Titulo selecionado não está liquidado");
        return false;
    }
    // Simplified before the test, so a reason made only of blanks is refused. The same text goes
    // into the movement and the log.
    const QString motivo = pMotivo.simplified();
    if (motivo.isEmpty()) {
        pRetorno = QStringLiteral("Motivo inválido!");
        return false;
    }
    if (motivo.size() > kMaxMotivo) {
        pRetorno = QStringLiteral("O motivo passa de %1 caracteres.").arg(kMaxMotivo);
        return false;
    }
    // The undoing is always booked as a movement, so a reversal type is required here, whereas a
    // settlement's difference can do without one. It is checked before anything is written.
    const qint64 tipo = tipoDaAcao(d, pCliCodigo, Estorno);
    if (tipo == 0) {
        pRetorno = QStringLiteral("Cadastre um tipo de movimento de estorno para desfazer a liquidação.");
        return false;
    }
    // The login recorded is the session's own (the authenticated user's when the
    // session was not named); the one the call names only for a server-side caller.
    QString usuario = !c.session->login.isEmpty() ? c.session->login
        : c.session->support                      ? c.session->supportLogin
                                                  : QString();
    // A lookup by user code, tried only when the session gave no login.
    if (usuario.isEmpty() && c.session->userCode > 0)
        usuario = d.scalar(QStringLiteral("SELECT COALESCE(USULOGIN, '') FROM USUARIO WHERE USUCODIGO = ?"),
                       {c.session->userCode})
                      .toString();
    // The name from the call is the last resort, cut to 60 characters, so it cannot replace a
    // login the session knows.
    if (usuario.isEmpty())
        usuario = pUsuario.trimmed().left(60);
    // The settlement's own movement gives the account and category of the reversal.
    const auto liquidacao = d.query(
        QStringLiteral("SELECT m.CCOCODIGO, m.CATCODIGO FROM FINLIQUIDACAO l JOIN FINLANCAMENTOMOV m ON m.MVTCODIGO = "
                       "l.MVTCODIGO WHERE l.LANCODIGO = ? AND l.LIQDESFEITA = 0 ORDER BY l.LIQCODIGO DESC LIMIT 1"),
        {t.codigo});
    Movimento m;
    m.tipo = tipo;
    // A title whose settlement has no record falls back on its own account and category. A NULL in
    // the settlement's movement reads as 0 and is stored as NULL again.
    m.conta = liquidacao.isEmpty() ? t.conta : liquidacao[0].value(0).toLongLong();
    m.categoria = liquidacao.isEmpty() ? t.categoria : liquidacao[0].value(1).toLongLong();
    m.assina = pAssina;
    // The reversal carries the moment of the undoing in both dates, not the date of the
    // settlement.
    m.credito = m.baixa = c.server.now();
    // Must follow the query above: reabre marks the settlement as undone, and the query would then
    // no longer find it.
    const qint64 pagoNaLiquidacao = reabre(d, t);
    // A settlement the server did not keep (stored by an earlier program) gives back
    // all that was paid.
    m.valor = std::min(t.pago, pagoNaLiquidacao < 0 ? t.pago : pagoNaLiquidacao);
    m.observacao = QStringLiteral("Liquidação desfeita por %1: %2").arg(usuario, motivo);
    // The value was limited to t.pago just before, so the paid amount cannot fall below 0.
    t.pago -= m.valor;
    gravaMovimento(c, pCliCodigo, t.codigo, m);
    // Saves the lowered paid value, the interest or discount taken back and the emptied date
    // together.
    gravaValores(d, t);
    gravaLog(c, t.codigo,
        QStringLiteral("Liquidação desfeita por %1 (estorno de %2). Motivo: %3")
            .arg(usuario, dinheiro(m.valor), motivo),
        pAssina);
    pRetorno = QStringLiteral("Liquidação do título %1 desfeita.").arg(t.numero);
    return true;
}

// Has no result to carry a reason, so it refuses by throwing MethodError instead of filling a
// pRetorno.
void GerarLogTitulo(MethodCall& c, int pLanCodigo, const QString& pDescricaoLog, const QString& pAssina)
{
    // The title is looked up before clienteDaSessao makes its own check, so the session has to be
    // checked here first.
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const qint64 cliente = clienteDoTitulo(d, pLanCodigo);
    // The call names no customer, so the title's own is found and then held against the session's.
    // The order matters: -1 stops the test at once, and leTitulo adds the condition on the núcleo.
    if (cliente < 0 || !clienteDaSessao(c, int(cliente)) || !leTitulo(d, pLanCodigo, cliente))
        throw MethodError(QStringLiteral("Título %1 não encontrado.").arg(pLanCodigo));
    // The same clean-up as in gravaLog, so the length tested is the length stored: at most 1000
    // characters, or 10 rows.
    const QString texto = pDescricaoLog.simplified();
    if (texto.isEmpty())
        throw MethodError(QStringLiteral("Informe o texto do log do título."));
    if (texto.size() > kMaxTextoLog)
        throw MethodError(QStringLiteral("O texto do log passa de %1 caracteres.").arg(kMaxTextoLog));
    gravaLog(c, pLanCodigo, texto, pAssina);
}

// A text that normalizeDateTime answers with an empty string becomes a null field in the packet,
// as an unsettled title's date does.
QVariant dataDoBanco(const QString& texto)
{
    const QString n = normalizeDateTime(texto);
    return n.isEmpty() ? QVariant() : QVariant(QDateTime::fromString(n, Qt::ISODateWithMs));
}

} // namespace

// The title's packet (GetDadosTitulo's answer, FaturaExiste's on a match): the
// customer's title whose núcleo is the customer's too, or the reason.
bool pacoteDoTitulo(Database& d, qint64 pLanCodigo, qint64 pCliCodigo, QString& pRetorno)
{
    // There is no session check here: the customer passed in is taken as given, so a caller must
    // have checked it, as GetDadosTitulo does.
    const std::optional<Titulo> achado = leTitulo(d, pLanCodigo, pCliCodigo);
    if (!achado) {
        pRetorno = QStringLiteral("Título %1 não encontrado.").arg(pLanCodigo);
        return false;
    }
    const Titulo& t = *achado;
    using qv::data::FieldType;
    // A packet of exactly one row. The fields and the row's values are matched by position, so
    // both lists have to change together.
    qv::data::DataPacket p;
    p.fields = {qv::data::fieldDef(QStringLiteral("LANCODIGO"), FieldType::Integer),
        qv::data::fieldDef(QStringLiteral("LANNUMERO"), FieldType::String, 100),
        qv::data::fieldDef(QStringLiteral("LANTIPO"), FieldType::String, 1),
        qv::data::fieldDef(QStringLiteral("NUCCODIGO"), FieldType::Integer),
        qv::data::fieldDef(QStringLiteral("LANDATAVENCIMENTO"), FieldType::DateTime),
        qv::data::fieldDef(QStringLiteral("LANDATALIQUIDACAO"), FieldType::DateTime),
        qv::data::bcdDef(QStringLiteral("LANVALOR"), 18, 2), qv::data::bcdDef(QStringLiteral("LANVALORPAGO"), 18, 2),
        qv::data::bcdDef(QStringLiteral("LANVALORDESCONTO"), 18, 2),
        qv::data::bcdDef(QStringLiteral("LANVALORMULTA"), 18, 2),
        qv::data::bcdDef(QStringLiteral("LANVALORJUROS"), 18, 2),
        qv::data::bcdDef(QStringLiteral("LANVALORACRESCIMO"), 18, 2),
        qv::data::fieldDef(QStringLiteral("LANNUMEROBOLETO"), FieldType::Integer),
        qv::data::fieldDef(QStringLiteral("CCOCODIGO"), FieldType::Integer),
        qv::data::fieldDef(QStringLiteral("CATCODIGO"), FieldType::Integer)};
    // Marks the first field, LANCODIGO, as the key; putting another field in front of it would
    // move the mark.
    p.fields[0].providerFlags = qv::data::ProviderFlags(qv::data::pfInUpdate | qv::data::pfInKey);
    // Amounts travel as decimal text with two places: 123456 cents become 1234.56.
    auto bcd = [](qint64 v) { return QVariant(Decimal(v, 2).toString()); };
    qv::data::PacketRow r;
    // An account or category of 0 goes out as null, undoing the COALESCE of leTitulo.
    r.values = {int(t.codigo), t.numero, t.tipo, t.nucleo, dataDoBanco(t.vencimento), dataDoBanco(t.liquidacao),
        bcd(t.valor), bcd(t.pago), bcd(t.desconto), bcd(t.multa), bcd(t.juros), bcd(t.acrescimo),
        QVariant(qlonglong(t.boleto)).toInt(), t.conta > 0 ? QVariant(int(t.conta)) : QVariant(),
        t.categoria > 0 ? QVariant(int(t.categoria)) : QVariant()};
    p.rows.push_back(std::move(r));
    // On success pRetorno holds the packet, on refusal the message; the returned bool tells the
    // caller which.
    pRetorno = qv::data::toXmlPacket(p);
    return true;
}

namespace {

bool GetDadosTitulo(MethodCall& c, int pCliCodigo, int pLanCodigo, QString& pRetorno)
{
    // Answers with the same text as a title that is not found.
    if (!clienteDaSessao(c, pCliCodigo)) {
        pRetorno = QStringLiteral("Título %1 não encontrado.").arg(pLanCodigo);
        return false;
    }
    return pacoteDoTitulo(c.server.db(), pLanCodigo, pCliCodigo, pRetorno);
}

// --- The titles' provider: what only the server writes.

bool mesmoValor(const QVariant& a, const QVariant& b)
{
    // Null and blank count as the same empty value, so sending a blank for a null column is no
    // change.
    const bool va = a.isNull() || a.toString().trimmed().isEmpty();
    const bool vb = b.isNull() || b.toString().trimmed().isEmpty();
    // If either is empty they are equal only when both are; the text comparison below is for two
    // filled values.
    if (va || vb)
        return va == vb;
    return a.toString().trimmed() == b.toString().trimmed();
}

bool zeroOuNulo(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty() || v.toLongLong() == 0;
}

// A guarded column with the message given when a client tries to change it.
struct CampoDoServidor {
    const char* campo;
    const char* texto;
    // Selects the comparison by normalised date-time in titulo; the other entries are compared as
    // numbers, or as text for LANTIPO.
    bool data = false;
};

// Read both for new and for modified titles: a numeric field must be zero or empty on insert and
// equal to the stored value afterwards. The second table is used for modified rows only.
const CampoDoServidor kCamposDoServidor[] = {
    {"LANVALORPAGO", "O valor pago do título só muda por um movimento."},
    {"LANDATALIQUIDACAO", "A data de liquidação do título só muda por um movimento.", true},
    {"LANNUMEROBOLETO", "O número do boleto é gerado pelo servidor."},
    {"LANVALORJUROS", "Os juros do título só mudam por um movimento."},
    {"LANVALORMULTA", "A multa do título só muda por um movimento."},
};

// Typed only for a new title; afterwards movements change them.
const CampoDoServidor kCamposDaInclusao[] = {
    {"LANVALOR", "O valor do título só é informado na inclusão."},
    {"LANVALORDESCONTO", "O desconto do título só é informado na inclusão; depois, lance um movimento."},
    {"LANVALORACRESCIMO", "O acréscimo do título só é informado na inclusão; depois, lance um movimento."},
    {"LANTIPO", "O tipo do lançamento só é informado na inclusão."},
};

// Judges what a client sends through the provider, by the status of the row: deletes and inserts
// have their own branches, and what remains is treated as a modification. The first rule broken
// gives the message.
RowVerdict titulo(const RowChange& c)
{
    if (c.status == QLatin1String("deleted")) {
        // Read from the table because the delta's original may carry only the key. If the row is
        // no longer there, the delete is let through.
        const auto l
            = c.db.query(QStringLiteral("SELECT COALESCE(LANVALORPAGO, 0), LANDATALIQUIDACAO, "
                                        "COALESCE(LANNUMEROBOLETO, 0), (SELECT COUNT(*) FROM FINLANCAMENTOMOV m "
                                        "WHERE m.LANCODIGO = t.LANCODIGO) FROM FINLANCAMENTO t WHERE LANCODIGO = ?"),
                {c.original.value(QStringLiteral("LANCODIGO"))});
        if (!l.isEmpty()
            && (l[0].value(0).toLongLong() != 0 || !zeroOuNulo(l[0].value(1)) || l[0].value(2).toLongLong() != 0
                || l[0].value(3).toLongLong() != 0))
            return RowVerdict::refuse(
                QStringLiteral("O título tem movimentos, pagamento ou boleto e não pode ser excluído."));
        return {};
    }
    if (c.status == QLatin1String("inserted")) {
        for (const CampoDoServidor& f : kCamposDoServidor)
            if (!zeroOuNulo(c.values.value(QLatin1String(f.campo))))
                return RowVerdict::refuse(QString::fromUtf8(f.texto));
        // Compared exactly, without trimming: a blank around the letter or a lower-case letter is
        // refused.
        const QString tipo = c.values.value(QStringLiteral("LANTIPO")).toString();
        if (tipo != QLatin1String("P") && tipo != QLatin1String("R"))
            return RowVerdict::refuse(QStringLiteral("Informe o Tipo do Lançamento !"));
        // A missing value converts to 0 and is refused here as well.
        if (c.values.value(QStringLiteral("LANVALOR")).toLongLong() <= 0)
            return RowVerdict::refuse(QStringLiteral("Informe o Valor do Título !"));
        // Missing amounts convert to 0 and pass; only negative ones are refused.
        for (const char* f : {"LANVALORDESCONTO", "LANVALORACRESCIMO"})
            if (c.values.value(QLatin1String(f)).toLongLong() < 0)
                return RowVerdict::refuse(QStringLiteral("Valor inválido em %1.").arg(QLatin1String(f)));
        // Only a number that was sent blank is refused; an insert that leaves the field out passes
        // this check.
        if (c.values.contains(QStringLiteral("LANNUMERO"))
            && c.values.value(QStringLiteral("LANNUMERO")).toString().trimmed().isEmpty())
            return RowVerdict::refuse(QStringLiteral("Informe o Número do Título !"));
        return {};
    }
    // Modified: the stored row is what the change is compared with.
    const QVariant codigo = c.original.value(QStringLiteral("LANCODIGO"));
    // Gives the message, or an empty text when the field may pass. An unchanged field costs no
    // query, and a client that sends back the value already stored is not refused.
    auto refusal = [&](const CampoDoServidor& f) -> QString {
        const QString nome = QLatin1String(f.campo);
        if (!c.changes(nome))
            return {};
        // The column name cannot be a bound value; it comes from the two constant tables above,
        // never from the client, while the title's code is bound.
        const QVariant guardado
            = c.db.scalar(QStringLiteral("SELECT %1 FROM FINLANCAMENTO WHERE LANCODIGO = ?").arg(nome), {codigo});
        QVariant novo = c.values.value(nome);
        if (f.data) {
            // Both sides are normalised so that two spellings of the same moment do not look like
            // a change.
            const QString a = normalizeDateTime(guardado.toString()), b = normalizeDateTime(novo.toString());
            return a == b ? QString() : QString::fromUtf8(f.texto);
        }
        // LANTIPO holds a letter. As numbers P and R would both be 0 and so look equal, which
        // would let the type be changed; it goes to the text comparison instead.
        if (nome != QLatin1String("LANTIPO")) {
            // Null, blank and 0 count as the same amount, so a client filling an empty column with
            // 0 is not refused.
            const bool igual = (zeroOuNulo(guardado) && zeroOuNulo(novo)) || guardado.toLongLong() == novo.toLongLong();
            return igual ? QString() : QString::fromUtf8(f.texto);
        }
        return mesmoValor(guardado, novo) ? QString() : QString::fromUtf8(f.texto);
    };
    // When several guarded fields changed, the order of the tables decides which message the
    // client sees.
    for (const CampoDoServidor& f : kCamposDoServidor)
        if (const QString r = refusal(f); !r.isEmpty())
            return RowVerdict::refuse(r);
    for (const CampoDoServidor& f : kCamposDaInclusao)
        if (const QString r = refusal(f); !r.isEmpty())
            return RowVerdict::refuse(r);
    // Looked at only when the change includes the number, so an old title stored without one can
    // still be edited in other fields.
    if (c.changes(QStringLiteral("LANNUMERO"))
        && c.values.value(QStringLiteral("LANNUMERO")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Informe o Número do Título !"));
    return {};
}

} // namespace

// Binds these three to TsmPrincipal; the title's data query belongs to another module and is
// registered separately below.
void registerFinanceiroMovimentoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::MovimentoFinanceiro>(r, MovimentoFinanceiro);
    implement<metodos::TsmPrincipal::DesfazerBaixa>(r, DesfazerBaixa);
    implement<metodos::TsmPrincipal::GerarLogTitulo>(r, GerarLogTitulo);
}

// The title's data for the bank return (TsmFinanceiro; a group of its own).
void registerFinanceiroTituloMethods(MethodRegistry& r)
{
    // Registered as read-only, which fits its path of SELECTs; a write added to GetDadosTitulo or
    // pacoteDoTitulo would contradict this.
    implement<metodos::TsmFinanceiro::GetDadosTitulo>(r, GetDadosTitulo, DbAccess::ReadsOnly);
}

// The guard covers changes arriving through this provider. The movement methods write
// FINLANCAMENTO with SQL of their own, so it does not stand in the way of the paid value and
// settlement date they save.
void registerFinanceiroMovimentoGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmFinanceiro"), QStringLiteral("dspLancamentoTitulo"), titulo);
}

} // namespace qv::appserver
