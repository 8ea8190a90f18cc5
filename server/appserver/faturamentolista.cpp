// TsmFinanceiro: what the billing list makes of a billing (FATFINANCEIRO).
// - GerarRPS: the billing's RPS in the núcleo's NFS-e series (the first series
//   of kind "NFSe"), with the series' next number, the billing's company as the
//   taker, its city of service (the company's city, by its IBGE code) with the
//   núcleo's ISS rate, and the company's finance defaults (FINCLIENTE: rates,
//   "Deduzir" and "Reter" choices, default service and text). The ISS is computed
//   here; the federal taxes, which depend on the month's other RPS of the taker,
//   are computed by the RPS editor when the RPS is opened and saved. Refused: a
//   payable, a billing that has its RPS, a company without address or whose city
//   has no IBGE code, a núcleo without NFS-e series.
// - GerarTituloPorFaturamento: the receivable ("R") or payable ("P") title of a
//   billing, with its account, category, payment condition, cost centre and due
//   date; a second call answers false with the existing title's code.
// - The billing rows (dspFaturamento): a billing with its RPS, its title or its
//   boleto is not deleted (what hangs on it would be left orphaned), and the
//   three flags are the server's: a client never writes them.
// Each generation sets its flag on the billing (GerarBoleto, boleto.cpp, sets
// FATBOLETO).
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include "platform/data/decimal.h"

namespace qv::appserver {

namespace {

using qv::data::Decimal;
using qv::data::RoundingMode;

// The billing of a núcleo of the session's customer: FATORIGEM, EMPCODIGO,
// PROCODIGO, FATDOCUMENTO, FATLIQUIDO, FATBRUTO, FATNOTAFISCAL, FATFINANCEIRO,
// FATBOLETO, CCOCODIGO, CATCODIGO, CP_CODIGO, CCUCODIGO, FATDATA,
// FATDATALANCAMENTO, FATDATAVENCIMENTO, FATOBSERVACAO, FATOBSERVACAONF,
// FATNUMPARCELA, FATQTDPARCELA, CLICODIGO of the núcleo.
QVector<QVariantList> fatura(MethodCall& c, int nucleo, int codigo)
{
    // Callers read this row by position (0 is FATORIGEM, 20 is the núcleo's CLICODIGO), so a
    // column added or moved here shifts every `f.value(n)` below. Company and professional come
    // back as 0 when null, which the callers refuse with `<= 0`; FATLIQUIDO stays null so that
    // valorFatura can tell a missing net value from a zero one.
    return linhasDaSessao(c,
        QStringLiteral("SELECT f.FATORIGEM, COALESCE(f.EMPCODIGO, 0), COALESCE(f.PROCODIGO, 0), f.FATDOCUMENTO, "
                       "f.FATLIQUIDO, f.FATBRUTO, COALESCE(f.FATNOTAFISCAL, 0), COALESCE(f.FATFINANCEIRO, 0), "
                       "COALESCE(f.FATBOLETO, 0), f.CCOCODIGO, f.CATCODIGO, f.CP_CODIGO, f.CCUCODIGO, f.FATDATA, "
                       "f.FATDATALANCAMENTO, f.FATDATAVENCIMENTO, f.FATOBSERVACAO, f.FATOBSERVACAONF, "
                       "f.FATNUMPARCELA, f.FATQTDPARCELA, n.CLICODIGO FROM FATFINANCEIRO f JOIN NUCLEO n ON "
                       "n.NUCCODIGO = f.NUCCODIGO WHERE f.FATCODIGO = ? AND f.NUCCODIGO = ?"),
        {codigo, nucleo});
}

// The billing's name in the answers: its document, else its code.
QString nomeFatura(const QVariantList& f, int codigo)
{
    // A document of blanks counts as none: "  " on billing 812 gives "812".
    const QString documento = f.value(3).toString().trimmed();
    return documento.isEmpty() ? QString::number(codigo) : documento;
}

// The billing's amount: the net value, else the gross one, in cents.
qint64 valorFatura(const QVariantList& f)
{
    // Only a null net value falls back to the gross one. Net null and gross 15000 give 15000
    // (150.00), but net 0 and gross 15000 give 0, which both generators refuse as a billing
    // without value.
    return f.value(4).isNull() ? f.value(5).toLongLong() : f.value(4).toLongLong();
}

// The server's clock as text, to the second and without a zone. It dates the RPS issue, the
// title's inclusion and the log entry, so none of them depends on a time sent by the client.
QString agora(MethodCall& c)
{
    return c.server.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Writes one history line for a title, cut to 100 characters. It opens no transaction of its own:
// GerarTituloPorFaturamento calls it between inserting the title and committing, so that both are
// stored together.
void registraLog(MethodCall& c, qint64 titulo, const QString& texto)
{
    Database& d = c.server.db();
    d.exec(QStringLiteral("INSERT INTO FINTITULOLOG (LLGCODIGO, LANCODIGO, LLGDESCRICAOLOG, LLGDATAHORA) "
                          "VALUES (?, ?, ?, ?)"),
        {nextKey(d, QStringLiteral("FINTITULOLOG"), QStringLiteral("LLGCODIGO")), titulo, texto.left(100), agora(c)});
}

// A flag column of FINCLIENTE: 1 / "S" is set.
bool marcado(const QVariant& v)
{
    // Null and blank text read as not set, and so does anything else but "1", "S" or "s", such as
    // "2" or "true".
    const QString s = v.toString().trimmed();
    return s == QLatin1String("1") || s.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

// Checks the billing, its company, the address and the value first, then opens a transaction that
// draws the number, inserts the RPS and marks the billing. Each refusal answers false with its
// reason in pRetorno; the two found after the transaction opens (no series, numbering used up)
// return before anything is updated.
bool GerarRPS(MethodCall& c, int pNucCodigo, int pFatCodigo, QString& pRetorno)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    Database& d = c.server.db();
    const auto linhas = fatura(c, pNucCodigo, pFatCodigo);
    if (linhas.isEmpty()) {
        pRetorno = QStringLiteral("Fatura %1 não encontrada.").arg(pFatCodigo);
        return false;
    }
    const QVariantList& f = linhas[0];
    const QString nome = nomeFatura(f, pFatCodigo);
    if (f.value(0).toString() != QLatin1String("R")) {
        pRetorno = QStringLiteral("A fatura %1 é a pagar: só faturas a receber têm RPS.").arg(nome);
        return false;
    }
    // The RPS row is looked up as well as the flag, and either one refuses. The row supplies the
    // number and series for the message; with the flag alone, the shorter message is used.
    const auto existente
        = d.query(QStringLiteral("SELECT RPSSERIE, RPSNUMERO FROM RPS WHERE FATCODIGO = ? AND NUCCODIGO = ? LIMIT 1"),
            {pFatCodigo, pNucCodigo});
    if (!existente.isEmpty() || f.value(6).toInt() == 1) {
        pRetorno = existente.isEmpty() ? QStringLiteral("A fatura %1 já tem RPS.").arg(nome)
                                       : QStringLiteral("A fatura %1 já tem o RPS %2 da série %3.")
                                             .arg(nome)
                                             .arg(existente[0].value(1).toLongLong())
                                             .arg(existente[0].value(0).toString());
        return false;
    }
    const int empresa = f.value(1).toInt();
    const auto empresas
        = d.query(QStringLiteral("SELECT e.EMPRAZAOSOCIAL, e.EMPENDLOC, e.EMPENDNUMEROLOC, e.EMPENDCIDADELOC, "
                                 "e.EMPENDESTADOLOC, e.EMPCNPJ FROM EMPRESA e WHERE e.EMPCODIGO = ?"),
            {empresa});
    // A billing without a company arrives here with code 0, and a code that matches no company
    // gives an empty result; both get the same answer.
    if (empresa <= 0 || empresas.isEmpty()) {
        pRetorno = QStringLiteral("A fatura %1 não tem empresa.").arg(nome);
        return false;
    }
    const QVariantList& e = empresas[0];
    const auto vazio = [](const QVariant& v) { return v.toString().trimmed().isEmpty(); };
    // Street, city and state are required; the house number (position 2) may be missing.
    if (vazio(e.value(1)) || vazio(e.value(3)) || vazio(e.value(4))) {
        pRetorno = QStringLiteral("A empresa %1 não tem endereço completo (logradouro, cidade e UF).")
                       .arg(e.value(0).toString());
        return false;
    }
    // The company holds its city as text, so the code is found by name and state. NOCASE folds
    // ASCII letters only, so accented letters have to match in case too. The ordering makes the
    // choice repeatable if a city is listed twice.
    const QVariant ibge = d.scalar(QStringLiteral("SELECT MUNIBGE FROM CIDADEIBGE WHERE MUNMUNICIPIO = ? COLLATE "
                                                  "NOCASE AND MUNESTADO = ? COLLATE NOCASE ORDER BY MUNIBGE LIMIT 1"),
        {e.value(3).toString().trimmed(), e.value(4).toString().trimmed()});
    if (vazio(ibge)) {
        pRetorno = QStringLiteral("A cidade %1/%2 da empresa %3 não tem código IBGE.")
                       .arg(e.value(3).toString().trimmed(), e.value(4).toString().trimmed(), e.value(0).toString());
        return false;
    }
    const qint64 valor = valorFatura(f);
    if (valor <= 0) {
        pRetorno = QStringLiteral("A fatura %1 não tem valor.").arg(nome);
        return false;
    }

    // The series counter, the RPS and the billing's flag have to change together: stored apart, a
    // failure midway could use up a number without an RPS, or leave an RPS whose billing is not
    // marked.
    Transaction tx(d);
    // With several NFS-e series, the lowest RPSSERIE is taken. A series that has not issued yet
    // may have a null number, read as 0.
    const auto series = d.query(QStringLiteral("SELECT RPSSERIE, COALESCE(RPSNUMERO, 0) FROM NUCRPSSERIE WHERE "
                                               "NUCCODIGO = ? AND SERTIPODOC = 'NFSe' ORDER BY RPSSERIE LIMIT 1"),
        {pNucCodigo});
    if (series.isEmpty()) {
        pRetorno = QStringLiteral("O núcleo de serviços não tem série de NFS-e cadastrada.");
        return false;
    }
    const QString serie = series[0].value(0).toString();
    // The next number as GerarNumeroRPS draws it.
    const qint64 numero = proximoNumeroRps(d, pNucCodigo, serie, series[0].value(1).toLongLong());
    // Zero is how proximoNumeroRps reports that no number is left, so it must not reach the
    // insert.
    if (numero == 0) {
        pRetorno = QStringLiteral("A numeração da série %1 se esgotou.").arg(serie);
        return false;
    }

    // The company's finance defaults (none: no federal tax charged or withheld).
    const auto padroes = d.query(
        QStringLiteral("SELECT FIN_PIS, FIN_COFINS, FIN_CSSL, FIN_INSS, FIN_IRRF, FIN_AUTOPOIS, FIN_AUTOCOFINS, "
                       "FIN_AUTOCSSL, FIN_AUTOINSS, FIN_AUTOIRRF, FIN_RETEMPIS, FIN_RETEMCOFINS, FIN_RETEMCSSL, "
                       "FIN_RETEMINSS, FIN_RETEMIRRF, FIN_RETISS, FINSERVICOPADRAO, FINDESCRICAORPS, FIN_TEXTONF "
                       "FROM FINCLIENTE WHERE FIN_CODIGO = ?"),
        {empresa});
    // Nineteen null values stand in for a missing FINCLIENTE row, one for each column selected
    // above. Read through `taxa` and `marcado` they give rates of 0 and choices not set, and the
    // service and texts come out empty. Keep the count in step with the SELECT.
    const QVariantList p = padroes.isEmpty() ? QVariantList(19) : padroes[0];
    const auto taxa = [](const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); };
    const bool retemISS = marcado(p.value(15));
    const QString servico = p.value(16).toString().trimmed();
    // The taxation code belongs to the service as registered in this núcleo. Without a default
    // service, both the service and this code are stored as null.
    const QVariant tributacao = servico.isEmpty()
        ? QVariant()
        : d.scalar(QStringLiteral("SELECT SERTRIBUTACAO FROM SERVICONFSE WHERE SERCODIGO = ? AND NUCCODIGO = ?"),
            {servico, pNucCodigo});
    // The first text that is not blank wins: the company's RPS description, its invoice text, the
    // billing's own invoice note, and last "Fatura" with the billing's name. The company's
    // defaults therefore take precedence over a note typed on the billing, and the description is
    // never empty.
    QString descricao = p.value(17).toString().trimmed();
    if (descricao.isEmpty())
        descricao = p.value(18).toString().trimmed();
    if (descricao.isEmpty())
        descricao = f.value(17).toString().trimmed();
    if (descricao.isEmpty())
        descricao = QStringLiteral("Fatura %1").arg(nome);

    // The ISS at the núcleo's rate of the city (none: not computed).
    const QVariant aliquota
        = d.scalar(QStringLiteral("SELECT ISS FROM CIDADEISS WHERE NUCCODIGO = ? AND MUNIBGE = ?"), {pNucCodigo, ibge});
    // The value has 2 decimals and the rate is a percentage with 4, so the product is exact at 6
    // and is rounded once, on the division by 100. For 123450 (1234.50) at 50000 (5.0000%):
    // 6172.500000, then 61.725, which half-even rounds to 61.72, so `iss` is 6172. With no rate,
    // the ISS stays 0 while RPSALIQUOTA is stored as null.
    qint64 iss = 0;
    if (!aliquota.isNull())
        iss = Decimal(valor, 2)
                  .multiply(Decimal(aliquota.toLongLong(), 4), 6, RoundingMode::HalfEven)
                  .divide(100, 2, RoundingMode::HalfEven)
                  .mantissa();
    // The ISS lowers the net value only when the taker withholds it: 123450 less 6172 leaves
    // 117278, otherwise 123450 stays. No federal withholding is subtracted, as those amounts are
    // still 0 at this point.
    const qint64 liquido = valor - (retemISS ? iss : 0);
    // Stores the drawn number as the series' last one, from which the next call continues.
    d.exec(QStringLiteral("UPDATE NUCRPSSERIE SET RPSNUMERO = ? WHERE NUCCODIGO = ? AND RPSSERIE = ?"),
        {numero, pNucCodigo, serie});
    // The values bind by position, with literal zeros between them, so columns, placeholders and
    // the list below must change together. Zeros fill the deductions, federal tax amounts, other
    // withholdings and discounts, while the federal rates and choices are stored. With no
    // deductions, the calculation base is the full value. The withheld-ISS choice fills two
    // columns, and a taker document of 11 digits gives type "F", any other length "J".
    d.exec(QStringLiteral(
               "INSERT INTO RPS (NUCCODIGO, RPSNUMERO, RPSSERIE, EMPCODIGO, RPSCIDADESERVICO, RPSEMISSAO, "
               "RPSVALORSERVICO, RPSVALORDEDUCOES, RPSALIQUOTA, RPSVALORISS, RPSISSRETIDO, RPSRETEMISS, "
               "RPSVALORISSRETIDO, RPSALIQPIS, RPSALIQCOFINS, RPSALIQCSSL, RPSALIQINSS, RPSALIQIRRF, RPSCOBRAPIS, "
               "RPSCOBRACOFINS, RPSCOBRACSSL, RPSCOBRAINSS, RPSCOBRAIRRF, RPSRETEMPIS, RPSRETEMCOFINS, "
               "RPSRETEMCSSL, RPSRETEMINSS, RPSRETEMIRRF, RPSVALORPIS, RPSVALORCOFINS, RPSVALORCSSL, RPSVALORINSS, "
               "RPSVALORIR, RPSOUTRASRETENCOES, RPSDESCONTOINCON, RPSDESCONTOCOND, RPSMAOOBRA, RPSBASECALCULO, "
               "RPSVALORLIQUIDONFSE, RPSSERVICO, RPSCODIGOTRIBMUNICIPIO, RPSDESCRICAO, RPSNATUREZAOPERACAO, "
               "RPSTIPOTOMADOR, FINMOVTO, FATCODIGO) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, 0, ?, 0, ?)"),
        {pNucCodigo, numero, serie, empresa, ibge, agora(c), valor, aliquota, iss, retemISS ? 1 : 0, retemISS ? 1 : 0,
            retemISS ? iss : 0, taxa(p.value(0)), taxa(p.value(1)), taxa(p.value(2)), taxa(p.value(3)),
            taxa(p.value(4)), marcado(p.value(5)) ? 1 : 0, marcado(p.value(6)) ? 1 : 0, marcado(p.value(7)) ? 1 : 0,
            marcado(p.value(8)) ? 1 : 0, marcado(p.value(9)) ? 1 : 0, marcado(p.value(10)) ? 1 : 0,
            marcado(p.value(11)) ? 1 : 0, marcado(p.value(12)) ? 1 : 0, marcado(p.value(13)) ? 1 : 0,
            marcado(p.value(14)) ? 1 : 0, valor, liquido, servico.isEmpty() ? QVariant() : QVariant(servico),
            tributacao, descricao.left(2000),
            soDigitos(e.value(5).toString()).size() == 11 ? QStringLiteral("F") : QStringLiteral("J"), pFatCodigo});
    // Set inside the same transaction; a later call and the deletion guard below both read this
    // flag.
    d.exec(QStringLiteral("UPDATE FATFINANCEIRO SET FATNOTAFISCAL = 1 WHERE FATCODIGO = ?"), {pFatCodigo});
    tx.commit();
    pRetorno = QStringLiteral("RPS %1 da série %2 gerado para a fatura %3.").arg(numero).arg(serie, nome);
    return true;
}

// Checks the billing and its party, then writes the title, its cost centre row, a log line and the
// billing's flag in one transaction. A false answer with pLanCodigo above 0 means that the title
// already existed; with 0, the billing was refused for the reason in pRetorno.
bool GerarTituloPorFaturamento(MethodCall& c, int pProCodigo, int pCliCodigo, int pNucCodigo, int pFatCodigo,
    const QString& pAssina, QString& pRetorno, int& pLanCodigo)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    // Cleared first, so that a refusal does not hand back whatever the caller had in the variable.
    pLanCodigo = 0;
    Database& d = c.server.db();
    const auto linhas = fatura(c, pNucCodigo, pFatCodigo);
    // The customer sent must be the session's, except for support, and also the one that owns the
    // núcleo. A mismatch gets the same answer as a missing billing, so it does not tell that the
    // billing exists. The empty test has to come first, since `linhas[0]` is read after it.
    if (linhas.isEmpty() || (!c.session->support && pCliCodigo != c.session->customer)
        || linhas[0].value(20).toInt() != pCliCodigo) {
        pRetorno = QStringLiteral("Fatura %1 não encontrada.").arg(pFatCodigo);
        return false;
    }
    // An overlong signature is refused rather than cut, unlike the title's number and the log
    // text; it is stored as received in both the title and the cost centre row.
    if (pAssina.size() > 23) {
        pRetorno = QStringLiteral("Assinatura do registro inválida.");
        return false;
    }
    const QVariantList& f = linhas[0];
    const QString nome = nomeFatura(f, pFatCodigo);
    // MIN gives one row even when there is no title, with null as the value, and the lowest code
    // if there are several. The title rows decide here, not the FATFINANCEIRO flag.
    const QVariant existente
        = d.scalar(QStringLiteral("SELECT MIN(LANCODIGO) FROM FINLANCAMENTO WHERE FATCODIGO = ? AND CLICODIGO = ?"),
            {pFatCodigo, pCliCodigo});
    if (!existente.isNull()) {
        pLanCodigo = existente.toInt();
        pRetorno = QStringLiteral("A fatura %1 já tem o título %2.").arg(nome).arg(pLanCodigo);
        return false;
    }
    const QString tipo = f.value(0).toString();
    if (tipo != QLatin1String("R") && tipo != QLatin1String("P")) {
        pRetorno = QStringLiteral("A fatura %1 não é a pagar nem a receber.").arg(nome);
        return false;
    }
    const bool receber = tipo == QLatin1String("R");
    // A receivable is owed by the company and a payable is owed to the professional. Either code
    // goes into the title's EMPCODIGO column below, so LANTIPO is needed to know which of the two
    // it holds.
    const int pessoa = receber ? f.value(1).toInt() : f.value(2).toInt();
    if (pessoa <= 0) {
        pRetorno = receber ? QStringLiteral("A fatura %1 não tem empresa.").arg(nome)
                           : QStringLiteral("A fatura %1 não tem profissional.").arg(nome);
        return false;
    }
    // The professional sent is compared for payables alone, and 0 skips the comparison; for a
    // receivable it is ignored.
    if (!receber && pProCodigo > 0 && pProCodigo != pessoa) {
        pRetorno = QStringLiteral("A fatura %1 não é do profissional %2.").arg(nome).arg(pProCodigo);
        return false;
    }
    const qint64 valor = valorFatura(f);
    if (valor <= 0) {
        pRetorno = QStringLiteral("A fatura %1 não tem valor.").arg(nome);
        return false;
    }
    // The expense date is the launch date, else the billing's date; the due date falls back to
    // that result. A billing with just FATDATA therefore gets a title due on the same day.
    const QVariant despesa = f.value(14).isNull() ? f.value(13) : f.value(14);
    const QVariant vencimento = f.value(15).isNull() ? despesa : f.value(15);
    // Without a document the title is numbered "FAT 812", while the messages, through nomeFatura,
    // call the same billing "812".
    const QString numero = f.value(3).toString().trimmed().isEmpty() ? QStringLiteral("FAT %1").arg(pFatCodigo)
                                                                     : f.value(3).toString().trimmed();

    Transaction tx(d);
    const qint64 titulo = nextKey(d, QStringLiteral("FINLANCAMENTO"), QStringLiteral("LANCODIGO"));
    // Category (position 10) is bound before account (position 9), following the column order here
    // and not that of the billing row. Paid value, discount, fine, interest, surcharge and boleto
    // number start at 0. FATCODIGO is the link by which a second call and the deletion guard find
    // this title.
    d.exec(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, NUCCODIGO, LANTIPO, CATCODIGO, CCOCODIGO, "
                          "LANNUMERO, EMPCODIGO, LANDATAINCLUSAO, LANDATADESPESA, LANDATAVENCIMENTO, LANVALOR, "
                          "LANVALORPAGO, LANVALORDESCONTO, LANVALORMULTA, LANVALORJUROS, LANVALORACRESCIMO, "
                          "LANNUMEROBOLETO, LANOBS, ASSINA, CLICODIGO, LANORIGEMCADASTRO, CP_CODIGO, LANPARCELANUM, "
                          "LANPARCELAQTD, LANSTATUSREMESSA, FATCODIGO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, "
                          "0, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
        {titulo, pNucCodigo, tipo, f.value(10), f.value(9), numero.left(100), pessoa, agora(c), despesa, vencimento,
            valor, f.value(16), pAssina, pCliCodigo, receber ? 2 : 1, f.value(11), f.value(18), f.value(19),
            pFatCodigo});
    // A billing without a cost centre gets no row here; otherwise a single row ties the title to
    // the billing's one centre.
    if (!f.value(12).isNull())
        d.exec(QStringLiteral("INSERT INTO FINLANCAMENTOCENTROCUSTO (LCCCODIGO, LANCODIGO, CCUCODIGO, LCCPERCENTUAL, "
                              "ASSINA) VALUES (?, ?, ?, 1000000, ?)"),
            {nextKey(d, QStringLiteral("FINLANCAMENTOCENTROCUSTO"), QStringLiteral("LCCCODIGO")), titulo, f.value(12),
                pAssina});
    registraLog(c, titulo, QStringLiteral("Título gerado pela fatura %1").arg(nome));
    d.exec(QStringLiteral("UPDATE FATFINANCEIRO SET FATFINANCEIRO = 1 WHERE FATCODIGO = ?"), {pFatCodigo});
    tx.commit();
    // Handed back after the commit, so the caller does not receive the code of a title that was
    // not stored.
    pLanCodigo = int(titulo);
    pRetorno = QStringLiteral("Título %1 gerado para a fatura %2.").arg(titulo).arg(nome);
    return true;
}

// The billing rows: nothing that hangs on a billing is orphaned, and the flags
// stay the server's.
RowVerdict faturamento(const RowChange& c)
{
    static const char* const kFlags[] = {"FATNOTAFISCAL", "FATFINANCEIRO", "FATBOLETO"};
    if (c.status == QLatin1String("modified")) {
        // Sending a flag back with its old value is accepted, so a client may return the whole
        // row. The comparison is by number, so null and 0 are equal: an original null sent as 0
        // passes, while 0 sent as 1 is refused.
        for (const char* flag : kFlags)
            if (c.changes(QLatin1String(flag))
                && c.values.value(QLatin1String(flag)).toInt() != c.original.value(QLatin1String(flag)).toInt())
                return RowVerdict::refuse(QStringLiteral("A situação de RPS, título e boleto da fatura é gravada "
                                                         "somente pelo servidor."));
        return {};
    }
    if (c.status != QLatin1String("deleted"))
        return {};
    const QVariant codigo = c.original.value(QStringLiteral("FATCODIGO"));
    const qint64 rps
        = c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM RPS WHERE FATCODIGO = ?"), {codigo}).toLongLong();
    const qint64 titulos
        = c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE FATCODIGO = ?"), {codigo}).toLongLong();
    // The flags are read from the table rather than from the change, so the stored state decides.
    // No boleto row is counted here, which leaves FATBOLETO as the sole sign of one; for the RPS
    // and the title, either a row or a flag is enough to refuse.
    const auto flags = c.db.query(QStringLiteral("SELECT COALESCE(FATNOTAFISCAL, 0), COALESCE(FATFINANCEIRO, 0), "
                                                 "COALESCE(FATBOLETO, 0) FROM FATFINANCEIRO WHERE FATCODIGO = ?"),
        {codigo});
    const bool marcada = !flags.isEmpty()
        && (flags[0].value(0).toInt() == 1 || flags[0].value(1).toInt() == 1 || flags[0].value(2).toInt() == 1);
    if (rps == 0 && titulos == 0 && !marcada)
        return {};
    // Names the billing by the same rule as nomeFatura, which cannot be used here because it
    // expects the row that `fatura` selects.
    return RowVerdict::refuse(QStringLiteral("A fatura %1 já tem RPS, título ou boleto gerado e não pode ser excluída.")
                                  .arg(c.original.value(QStringLiteral("FATDOCUMENTO")).toString().trimmed().isEmpty()
                                          ? codigo.toString()
                                          : c.original.value(QStringLiteral("FATDOCUMENTO")).toString().trimmed()));
}

} // namespace

// Both methods insert and update, so they are registered without the ReadsOnly access given to
// methods that just query.
void registerFaturamentoListaMethods(MethodRegistry& r)
{
    implement<metodos::TsmFinanceiro::GerarRPS>(r, GerarRPS);
    implement<metodos::TsmFinanceiro::GerarTituloPorFaturamento>(r, GerarTituloPorFaturamento);
}

// Ties the rules to changes sent through dspFaturamento. The generators above set the flags with
// their own SQL, outside this provider, so the refusal of flag changes does not stop them.
void registerFaturamentoListaGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmFinanceiro"), QStringLiteral("dspFaturamento"), faturamento);
}

} // namespace qv::appserver
