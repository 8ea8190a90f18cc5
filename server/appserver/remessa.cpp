// TsmFinanceiro and CNAB files: the title a return record names (FaturaExiste)
// and a remittance the client wrote (RegistrarRemessa).
//
// FaturaExiste matches the seu número (the title's code) and the nosso número
// together, within the session's customer and the núcleo, and gives the
// settlement what it lacks: the title's category, account and cost centre
// (the largest share of its split), and in pRetorno the title's packet (the
// one GetDadosTitulo gives), so that a return record costs one round trip.
//
// RegistrarRemessa, once the file is written, in one transaction: every title
// of the remittance marked as sent (LANSTATUSREMESSA 1), the account's
// remittance number advanced to the file's (CCONUMREMESSA; refused unless it
// is the next, so that two files never carry one number) and one log line per
// title. A title of another customer or account, without a nosso número or
// a payable refuses the whole call.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

constexpr int kMaxTitulosRemessa = 10000;

bool FaturaExiste(MethodCall& c, int pNucCodigo, const QString& pSeuNumero, const QString& pNossoNumero,
    int& pCatCodigo, int& pCcoCodigo, int& pCcuCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    pCatCodigo = pCcoCodigo = pCcuCodigo = 0;
    bool ok = false;
    const qint64 codigo = pSeuNumero.trimmed().toLongLong(&ok);
    bool okNosso = false;
    const qint64 nosso = pNossoNumero.trimmed().toLongLong(&okNosso);
    if (!ok || codigo <= 0) {
        pRetorno = QStringLiteral("Seu número \"%1\" não é o código de um título.").arg(pSeuNumero.trimmed().left(30));
        return false;
    }
    QString sql = QStringLiteral(
        "SELECT t.LANCODIGO, COALESCE(t.CATCODIGO, 0), COALESCE(t.CCOCODIGO, 0), COALESCE(t.LANNUMEROBOLETO, 0), "
        "t.CLICODIGO "
        "FROM FINLANCAMENTO t JOIN NUCLEO n ON n.NUCCODIGO = t.NUCCODIGO "
        "WHERE t.LANCODIGO = ? AND t.NUCCODIGO = ? AND t.LANTIPO = 'R'");
    QVariantList v{codigo, pNucCodigo};
    if (!c.session->support) {
        sql += QStringLiteral(" AND t.CLICODIGO = ?");
        v << c.session->customer;
    }
    limitaAoClienteDaSessao(c, sql, v);
    const auto linhas = c.server.db().query(sql, v);
    if (linhas.isEmpty()) {
        pRetorno = QStringLiteral("Título %1 não encontrado.").arg(codigo);
        return false;
    }
    const QVariantList t = linhas.first();
    if (!okNosso || nosso <= 0 || t.value(3).toLongLong() != nosso) {
        pRetorno
            = QStringLiteral("Nosso número %1 não é o do título %2.").arg(pNossoNumero.trimmed().left(20)).arg(codigo);
        return false;
    }
    if (!pacoteDoTitulo(c.server.db(), codigo, t.value(4).toLongLong(), pRetorno))
        return false;
    pCatCodigo = t.value(1).toInt();
    pCcoCodigo = t.value(2).toInt();
    const auto cc = c.server.db().query(QStringLiteral("SELECT CCUCODIGO FROM FINLANCAMENTOCENTROCUSTO "
                                                       "WHERE LANCODIGO = ? ORDER BY LCCPERCENTUAL DESC, LCCCODIGO"),
        {codigo});
    pCcuCodigo = cc.isEmpty() ? 0 : cc.first().value(0).toInt();
    return true;
}

bool RegistrarRemessa(MethodCall& c, int pCliCodigo, int pCcoCodigo, int pNumeroRemessa, const QString& pLanCodigos,
    const QString& pAssina, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!c.session->support && pCliCodigo != c.session->customer) {
        pRetorno = QStringLiteral("Conta corrente %1 não encontrada.").arg(pCcoCodigo);
        return false;
    }
    const auto contas = d.query(QStringLiteral("SELECT CCODESCRICAO, COALESCE(CCONUMREMESSA, 0) FROM FINCONTACORRENTE "
                                               "WHERE CCOCODIGO = ? AND CLICODIGO = ?"),
        {pCcoCodigo, pCliCodigo});
    if (contas.isEmpty()) {
        pRetorno = QStringLiteral("Conta corrente %1 não encontrada.").arg(pCcoCodigo);
        return false;
    }
    const QString descricao = contas.first().value(0).toString();
    const qint64 atual = contas.first().value(1).toLongLong();
    if (pNumeroRemessa != atual + 1) {
        pRetorno = QStringLiteral("A remessa %1 não é a próxima da conta %2 (a última foi a %3): descarte o arquivo "
                                  "e gere a remessa de novo.")
                       .arg(pNumeroRemessa)
                       .arg(descricao)
                       .arg(atual);
        return false;
    }
    const QStringList partes = pLanCodigos.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (partes.isEmpty() || partes.size() > kMaxTitulosRemessa) {
        pRetorno = QStringLiteral("A remessa deve ter de 1 a %1 títulos.").arg(kMaxTitulosRemessa);
        return false;
    }
    QList<qint64> codigos;
    for (const QString& p : partes) {
        bool ok = false;
        const qint64 v = p.trimmed().toLongLong(&ok);
        if (!ok || v <= 0) {
            pRetorno = QStringLiteral("Código de título inválido: %1").arg(p.trimmed().left(20));
            return false;
        }
        if (!codigos.contains(v))
            codigos.append(v);
    }
    for (qint64 codigo : codigos) {
        const auto t = d.query(QStringLiteral("SELECT t.LANTIPO, COALESCE(t.CCOCODIGO, 0), "
                                              "COALESCE(t.LANNUMEROBOLETO, 0), t.LANNUMERO FROM FINLANCAMENTO t "
                                              "WHERE t.LANCODIGO = ? AND t.CLICODIGO = ?"),
            {codigo, pCliCodigo});
        if (t.isEmpty()) {
            pRetorno = QStringLiteral("Título %1 não encontrado.").arg(codigo);
            return false;
        }
        const QString numero = t.first().value(3).toString();
        if (t.first().value(0).toString() != QLatin1String("R") || t.first().value(2).toLongLong() <= 0) {
            pRetorno = QStringLiteral("O título %1 não tem boleto.").arg(numero);
            return false;
        }
        if (t.first().value(1).toInt() != pCcoCodigo) {
            pRetorno = QStringLiteral("O título %1 não é da conta %2.").arg(numero, descricao);
            return false;
        }
    }
    Transaction tx(d);
    const QString agora = c.server.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    for (qint64 codigo : codigos) {
        d.exec(QStringLiteral("UPDATE FINLANCAMENTO SET LANSTATUSREMESSA = 1 WHERE LANCODIGO = ?"), {codigo});
        d.exec(QStringLiteral("INSERT INTO FINTITULOLOG (LLGCODIGO, LANCODIGO, LLGDESCRICAOLOG, LLGDATAHORA, ASSINA) "
                              "VALUES (?, ?, ?, ?, ?)"),
            {nextKey(d, QStringLiteral("FINTITULOLOG"), QStringLiteral("LLGCODIGO")), codigo,
                QStringLiteral("Gerando arquivo Remessa"), agora, pAssina.left(23)});
    }
    d.exec(QStringLiteral("UPDATE FINCONTACORRENTE SET CCONUMREMESSA = ? WHERE CCOCODIGO = ?"),
        {pNumeroRemessa, pCcoCodigo});
    tx.commit();
    pRetorno = QStringLiteral("Remessa %1 registrada: %2 título(s).").arg(pNumeroRemessa).arg(codigos.size());
    return true;
}

} // namespace

void registerRemessaMethods(MethodRegistry& r)
{
    implement<metodos::TsmFinanceiro::FaturaExiste>(r, FaturaExiste, DbAccess::ReadsOnly);
    implement<metodos::TsmFinanceiro::RegistrarRemessa>(r, RegistrarRemessa);
}

} // namespace qv::appserver
