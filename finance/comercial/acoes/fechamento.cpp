#include "finance/comercial/acoes/fechamento.h"

#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"

namespace qv::finance {

void ArquivaOrcamentoFechado(
    int pNumeroOrcamento, int pNucCodigo, int pRevisao, int pAno, int pVendedor, const QString& pNucleos)
{
    QString retorno;
    {
        CursorPesquisa cursor(Qt::BusyCursor);
        retorno = QStringLiteral("O arquivamento do orçamento nas empresas não está disponível nesta versão.");
    }
    MensagemErro(retorno, QStringLiteral("Atenção"));
    retorno.clear();
    bool vinculou = false;
    {
        CursorPesquisa cursor(Qt::BusyCursor);
        vinculou = dmArqComercial->IncluiVendedorCliente(
            pNumeroOrcamento, pNucCodigo, pRevisao, pAno, pVendedor, pNucleos, retorno);
    }
    if (!vinculou)
        MensagemErro(retorno, QStringLiteral("Atenção"));
}

} // namespace qv::finance
