// TsmComercial.AtualizarRevisao: a quote moves to its next revision. The quote
// row of the current revision is copied under the new number with its service
// and exam lines, its instalments (new codes) and their per-núcleo descriptions
// (new codes, on the new instalments); the earlier revision stays as it was, as
// its archived file shows it. Only the current revision plus one is taken: a
// second user generating the same revision at the same time is refused.
#include "server/appserver/appserver.h"
#include "server/appserver/orcamentocomum.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

// Named apart: the server is built in unity batches with the other groups' files.
namespace orcamentorevisao {

bool AtualizarRevisao(
    MethodCall& c, int pNumeroOrcamento, int pAno, int pNucCodigo, int pNovaRevisao, QString& pRetorno)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    Database& d = c.server.db();
    const QString ano = orcamentocomum::anoDoisDigitos(pAno);
    const QVariant atual
        = d.scalar(QStringLiteral("SELECT MAX(CDOREVISAO) FROM COMORCAMENTO WHERE CDONUMERO = ? AND CDOANO = ? "
                                  "AND NUCCODIGO = ?"),
            {pNumeroOrcamento, ano, pNucCodigo});
    if (atual.isNull()) {
        pRetorno = QStringLiteral("Orçamento %1/%2 não encontrado.").arg(pNumeroOrcamento).arg(ano);
        return false;
    }
    const int revisao = atual.toInt();
    if (pNovaRevisao != revisao + 1) {
        pRetorno = QStringLiteral("O orçamento %1/%2 está na revisão %3: a revisão %4 não é a seguinte.")
                       .arg(pNumeroOrcamento)
                       .arg(ano)
                       .arg(revisao)
                       .arg(pNovaRevisao);
        return false;
    }
    const QString daRevisao = QStringLiteral("CDONUMERO = ? AND CDOANO = ? AND NUCCODIGO = ? AND CDOREVISAO = ?");
    const QVariantList chave{pNumeroOrcamento, ano, pNucCodigo, revisao};
    const QVariantMap nova{{QStringLiteral("CDOREVISAO"), pNovaRevisao}};
    Transaction tx(d);
    copiaLinhasOnde(d, QStringLiteral("COMORCAMENTO"), daRevisao, chave, nova);
    copiaLinhasOnde(d, QStringLiteral("COMORCAMENTOSERVICO"), daRevisao, chave, nova);
    copiaLinhasOnde(d, QStringLiteral("COMORCAMENTOEXAME"), daRevisao, chave, nova);
    const auto parcelas = copiaLinhasOnde(d, QStringLiteral("COMORCAMENTOPAGAMENTO"), daRevisao, chave, nova,
        QStringLiteral("OCPCODIGO"), {}, QStringLiteral("OCPCODIGO"));
    for (const auto& [antiga, nova_] : parcelas)
        copiaLinhas(d, QStringLiteral("COMORCAMENTODESCRICAOPAGAMENTO"), QStringLiteral("OCPCODIGO"), antiga,
            {{QStringLiteral("OCPCODIGO"), nova_}}, QStringLiteral("ODPCODIGO"), {}, QStringLiteral("ODPCODIGO"));
    tx.commit();
    pRetorno = QStringLiteral("Revisão %1 do orçamento %2/%3 gerada.").arg(pNovaRevisao).arg(pNumeroOrcamento).arg(ano);
    return true;
}

} // namespace orcamentorevisao

void registerOrcamentoRevisaoMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmComercial;
    implement<S::AtualizarRevisao>(r, orcamentorevisao::AtualizarRevisao);
}

} // namespace qv::appserver
