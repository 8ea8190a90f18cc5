// TsmComercial: the delete of a quote (ExcluirOrcamento) and its pre-client's
// company type, read (RetornaTipoEmpresa) and stored (AtualizaOrcamento).
//
// A quote goes whole: every revision's row with its service and exam lines, its
// instalments with their per-núcleo descriptions, the sales-action history, the
// seller rows and the rows of its archived revision files, in one transaction. A
// quote with a finalisation date (a closed sale, filed into the client's
// companies) stays. The quote's núcleo and the pre-client are the session
// customer's; another customer's keys are refused as not found.
#include "server/appserver/appserver.h"
#include "server/appserver/orcamentocomum.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

// Named apart: the server is built in unity batches with the other groups' files.
namespace orcamentoexclusao {

bool ExcluirOrcamento(MethodCall& c, int pNumeroOrcamento, int pAno, int pNucCodigo, QString& pRetorno)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    Database& d = c.server.db();
    const QString ano = orcamentocomum::anoDoisDigitos(pAno);
    const QString doOrcamento = QStringLiteral("CDONUMERO = ? AND CDOANO = ? AND NUCCODIGO = ?");
    const QVariantList chave{pNumeroOrcamento, ano, pNucCodigo};
    const auto revisoes = d.query(
        QStringLiteral("SELECT COUNT(*), COUNT(CDODATAFINALIZACAO) FROM COMORCAMENTO WHERE ") + doOrcamento, chave);
    if (revisoes.isEmpty() || revisoes[0].value(0).toLongLong() == 0) {
        pRetorno = QStringLiteral("o orçamento %1/%2 não foi encontrado.").arg(pNumeroOrcamento).arg(ano);
        return false;
    }
    if (revisoes[0].value(1).toLongLong() > 0) {
        pRetorno = QStringLiteral("o orçamento %1/%2 está finalizado e não pode ser excluído.")
                       .arg(pNumeroOrcamento)
                       .arg(ano);
        return false;
    }
    Transaction tx(d);
    d.exec(QStringLiteral("DELETE FROM COMORCAMENTODESCRICAOPAGAMENTO WHERE OCPCODIGO IN (SELECT OCPCODIGO FROM "
                          "COMORCAMENTOPAGAMENTO WHERE ")
            + doOrcamento + QLatin1Char(')'),
        chave);
    for (const char* tabela : {"COMORCAMENTOPAGAMENTO", "COMORCAMENTOSERVICO", "COMORCAMENTOEXAME",
             "COMORCAMENTOHISTORICO", "COMVENDORCAMENTO", "COMORCAMENTOREVISAO", "COMORCAMENTO"})
        d.exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(QLatin1String(tabela)) + doOrcamento, chave);
    tx.commit();
    pRetorno = QStringLiteral("Orçamento %1/%2 excluído.").arg(pNumeroOrcamento).arg(ano);
    return true;
}

bool RetornaTipoEmpresa(MethodCall& c, int pCepCodigo, int pNucCodigo, QString& pRetorno, QString& pTipoEmpresa)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    pTipoEmpresa.clear();
    const auto cliente = c.server.db().query(
        QStringLiteral("SELECT CEPTPEEMPRESA FROM COMCLIENTE WHERE CEPCODIGO = ? AND NUCCODIGO = ?"),
        {pCepCodigo, pNucCodigo});
    if (cliente.isEmpty()) {
        pRetorno = QStringLiteral("Pré-Cliente %1 não encontrado.").arg(pCepCodigo);
        return false;
    }
    pTipoEmpresa = orcamentocomum::tipoEmpresaTexto(cliente[0].value(0));
    pRetorno.clear();
    return true;
}

// The pre-client is named by its code alone: its rows in the session
// customer's núcleos take the type.
bool AtualizaOrcamento(MethodCall& c, int TipoEmpresa, int CepCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    if (TipoEmpresa < 1 || TipoEmpresa > 4) {
        pRetorno = QStringLiteral("Tipo de empresa inválido: %1.").arg(TipoEmpresa);
        return false;
    }
    Database& d = c.server.db();
    QString sql = QStringLiteral("SELECT c.NUCCODIGO FROM COMCLIENTE c JOIN NUCLEO n ON n.NUCCODIGO = c.NUCCODIGO "
                                 "WHERE c.CEPCODIGO = ?");
    QVariantList v{CepCodigo};
    limitaAoClienteDaSessao(c, sql, v);
    const auto nucleos = d.query(sql, v);
    if (nucleos.isEmpty()) {
        pRetorno = QStringLiteral("Pré-Cliente %1 não encontrado.").arg(CepCodigo);
        return false;
    }
    Transaction tx(d);
    for (const auto& n : nucleos)
        d.exec(QStringLiteral("UPDATE COMCLIENTE SET CEPTPEEMPRESA = ? WHERE CEPCODIGO = ? AND NUCCODIGO = ?"),
            {TipoEmpresa, CepCodigo, n.value(0)});
    tx.commit();
    pRetorno.clear();
    return true;
}

} // namespace orcamentoexclusao

void registerOrcamentoMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmComercial;
    using namespace orcamentoexclusao;
    implement<S::ExcluirOrcamento>(r, ExcluirOrcamento);
    implement<S::RetornaTipoEmpresa>(r, RetornaTipoEmpresa);
    implement<S::AtualizaOrcamento>(r, AtualizaOrcamento);
}

} // namespace qv::appserver
