/*
 * Runs two server calls in turn through dmArqComercial, each under a busy cursor whose block ends
 * before an error box can open, and neither result decides whether the other call is made.
 */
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
    bool arquivou = false;
    {
        CursorPesquisa cursor(Qt::BusyCursor);
        arquivou = dmArqComercial->AnexaOrcamentoEmpresas(
            pNumeroOrcamento, pNucCodigo, pRevisao, pAno, PastaTemporaria(), pNucleos, retorno);
    }
    // True with a text: the companies whose copy could not be stored are named.
    if (!arquivou || !retorno.isEmpty())
        MensagemErro(retorno, QStringLiteral("Atenção"));
    // The same text variable serves both calls, so it is emptied here to keep the message of the
    // first out of the second's error box.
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
