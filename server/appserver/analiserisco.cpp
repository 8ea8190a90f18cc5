// The risk-analysis methods: whether a function, GHE, sector or analysis may be
// deleted (TsmAnaliseRisco.PermitirExcluirRegistroAR) and the set-up of a
// company's analysis from its registry data (TsmPrincipal.ConfEmpresa). A session
// reaches only its customer's companies; values are always bound.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDateTime>

namespace qv::appserver {

namespace {

// The company of a row of the analysis tree, 0 when there is none.
int empresaDaLinhaAR(Database& d, const QString& sql, int codigo)
{
    return d.scalar(sql, {codigo}).toInt();
}

// A company of the session's customer; none (0) never is.
bool empresaAnalisavel(MethodCall& c, int empresa)
{
    return empresa > 0 && empresaDoClienteDaSessao(c, empresa);
}

qint64 contaLinhasAR(Database& d, const QString& sql, int codigo)
{
    return d.scalar(sql, {codigo}).toLongLong();
}

bool PermitirExcluirRegistroAR(
    MethodCall& c, int pFcoCodigo, int pGHECodigo, int pSetCodigo, int pAnaCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const QString naoEncontrado = QStringLiteral("Registro não encontrado.");
    // Job history (active or closed) that points at the row keeps it.
    const QString historico = QStringLiteral("Existem funcionários com histórico profissional vinculado a %1. "
                                             "Exclusão não permitida!");
    if (pFcoCodigo > 0) {
        const int empresa = empresaDaLinhaAR(d,
            QStringLiteral("SELECT a.EMPCODIGO FROM GHEFUNCAO f JOIN GHE g ON g.GHECODIGO = f.GHECODIGO JOIN SETOR s "
                           "ON s.SETCODIGO = g.SETCODIGO JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO "
                           "WHERE f.FCOCODIGO = ?"),
            pFcoCodigo);
        if (!empresaAnalisavel(c, empresa)) {
            pRetorno = naoEncontrado;
            return false;
        }
        if (contaLinhasAR(d, QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FCOCODIGO = ?"), pFcoCodigo)
            > 0) {
            pRetorno = historico.arg(QStringLiteral("esta função"));
            return false;
        }
        return true;
    }
    if (pGHECodigo > 0) {
        const int empresa = empresaDaLinhaAR(d,
            QStringLiteral(
                "SELECT a.EMPCODIGO FROM GHE g JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO JOIN ANALISERISCO a "
                "ON a.ANACODIGO = s.ANACODIGO WHERE g.GHECODIGO = ?"),
            pGHECodigo);
        if (!empresaAnalisavel(c, empresa)) {
            pRetorno = naoEncontrado;
            return false;
        }
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE GHECODIGO = ? OR FCOCODIGO IN "
                                    "(SELECT f.FCOCODIGO FROM GHEFUNCAO f WHERE f.GHECODIGO = ?)"),
                 {pGHECodigo, pGHECodigo})
                .toLongLong()
            > 0) {
            pRetorno = historico.arg(QStringLiteral("este GHE"));
            return false;
        }
        return true;
    }
    if (pSetCodigo > 0) {
        const int empresa = empresaDaLinhaAR(d,
            QStringLiteral("SELECT a.EMPCODIGO FROM SETOR s JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO "
                           "WHERE s.SETCODIGO = ?"),
            pSetCodigo);
        if (!empresaAnalisavel(c, empresa)) {
            pRetorno = naoEncontrado;
            return false;
        }
        if (contaLinhasAR(d, QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE SETCODIGO = ?"), pSetCodigo)
            > 0) {
            pRetorno = historico.arg(QStringLiteral("este setor"));
            return false;
        }
        return true;
    }
    if (pAnaCodigo > 0) {
        const int empresa
            = empresaDaLinhaAR(d, QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), pAnaCodigo);
        if (!empresaAnalisavel(c, empresa)) {
            pRetorno = naoEncontrado;
            return false;
        }
        if (contaLinhasAR(
                d, QStringLiteral("SELECT COALESCE(ANAATIVA, 0) FROM ANALISERISCO WHERE ANACODIGO = ?"), pAnaCodigo)
            > 0) {
            pRetorno = QStringLiteral("Análise de Risco ativa. Exclusão não permitida!");
            return false;
        }
        if (contaLinhasAR(d, QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE ANACODIGO = ?"), pAnaCodigo)
            > 0) {
            pRetorno = historico.arg(QStringLiteral("esta Análise de Risco"));
            return false;
        }
        return true;
    }
    pRetorno = QStringLiteral("Nenhum registro informado.");
    return false;
}

bool ConfEmpresa(MethodCall& c, int pEmpCodigo, bool pNovaAnalise, bool pGerarSetor, const QString& pCNPJPosto,
    int pPostoLocalAmbiente, const QString& pPostoCodLotacao, const QString& pAssina, int& pAnaCodigo,
    QString& pRetorno)
{
    Q_UNUSED(pPostoLocalAmbiente);
    Q_UNUSED(pPostoCodLotacao);
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!empresaAnalisavel(c, pEmpCodigo)) {
        pRetorno = QStringLiteral("Empresa não encontrada.");
        return false;
    }
    if (!pNovaAnalise
        && d.scalar(
                QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE EMPCODIGO = ? AND COALESCE(ANAATIVA, 0) > 0"),
                {pEmpCodigo})
                .toLongLong()
            > 0) {
        pRetorno = QStringLiteral("A empresa já possui Análise de Risco ativa.");
        return false;
    }
    QString cnpj;
    for (const QChar ch : pCNPJPosto)
        if (ch.isDigit())
            cnpj += ch;
    const QVector<QVariantList> postos = d.query(
        QStringLiteral("SELECT POSCODIGO, POSNOME FROM POSTOTRABALHO WHERE EMPCODIGO = ? AND (? = '' OR POSCNPJ = ?) "
                       "ORDER BY POSCODIGO"),
        {pEmpCodigo, cnpj, cnpj});
    if (postos.isEmpty()) {
        pRetorno = cnpj.isEmpty() ? QStringLiteral("Empresa sem postos de trabalho cadastrados.")
                                  : QStringLiteral("Posto de trabalho do CNPJ %1 não encontrado.").arg(cnpj);
        return false;
    }
    const QVector<QVariantList> empresa = d.query(
        QStringLiteral("SELECT NUCCODIGO, EMPRAZAOSOCIAL, EMPENDCEPLOC, EMPENDTIPOLOC, EMPENDLOC, EMPENDNUMEROLOC, "
                       "EMPENDCOMPLOC, EMPENDBAIRROLOC, EMPENDCIDADELOC, EMPENDESTADOLOC, EMPGRAURISCO, CNACODIGO, "
                       "EMPTIPOFONE, EMPDDD, EMPTELEFONE FROM EMPRESA WHERE EMPCODIGO = ?"),
        {pEmpCodigo});
    const QVariantList& e = empresa.first();
    const QDate hoje = QDateTime::currentDateTime().date();
    const QString realizacao = hoje.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QString validade = hoje.addYears(1).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QString assina = pAssina.left(23);
    Transaction tx(d);
    const qint64 analise = nextKey(d, QStringLiteral("ANALISERISCO"), QStringLiteral("ANACODIGO"));
    d.exec(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, POSENDERECO, "
                          "ANARAZAOSOCIAL, ANAENDCEP, ANAENDTIPO, ANAENDERECO, ANAENDNUMERO, ANAENDCOMPLEMENTO, "
                          "ANAENDBAIRRO, ANAENDCIDADE, ANAENDESTADO, ANAGRAURISCO, CNACODIGO, ANATIPOFONE, ANADDD, "
                          "ANATELEFONE, ANADATAREALIZACAO, ANADATAVALIDADE, ANAATIVA, ANASTATUS, ANAPPRA, ANALAUDO, "
                          "ANAPCMSO, ASSINA) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "1, 1, 1, 1, 1, ?)"),
        {analise, pEmpCodigo, e[0], postos.first()[0], postos.first()[1].toString().left(60), e[1].toString().left(100),
            e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14].toString().left(8),
            realizacao, validade, assina});
    // The registry's list of the company's active analyses.
    d.exec(QStringLiteral("INSERT INTO EMPANALISEATIVA (EMPCODIGO, ANACODIGO, ASSINA) VALUES (?, ?, ?)"),
        {pEmpCodigo, analise, assina});
    if (pGerarSetor) {
        for (const QVariantList& p : postos) {
            const qint64 setor = nextKey(d, QStringLiteral("SETOR"), QStringLiteral("SETCODIGO"));
            d.exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, SETDATALEVANTAMENTO, "
                                  "TECACAOESOCIAL, ASSINA) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                {setor, analise, pEmpCodigo, p[1].toString().left(60), realizacao, assina});
        }
    }
    tx.commit();
    pAnaCodigo = int(analise);
    return true;
}

} // namespace

void registerAnaliseRiscoMethods(MethodRegistry& r)
{
    implement<metodos::TsmAnaliseRisco::PermitirExcluirRegistroAR>(r, PermitirExcluirRegistroAR);
    implement<metodos::TsmPrincipal::ConfEmpresa>(r, ConfEmpresa);
}

} // namespace qv::appserver
