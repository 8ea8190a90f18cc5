/*
 * Fills a new row of the day's queue and cancels an existing one, on whichever queue dataset the
 * caller passes in.
 */
#include "medicine/atendimento/fila.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"

namespace qv::medicine {

// The caller must have put the dataset in insert state, and must Post and apply afterwards; here
// the fields are only set.
void PreencheFila(
    qv::data::TClientDataSet* fila, int atendimento, int profissional, int exame, int funcionario, const QString& nome)
{
    const catalogo::ArqClinico::cdsFilaAtendimento q(fila);
    q.ATECODIGO()->SetAsInteger(atendimento);
    q.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    q.PATCODIGO()->SetAsInteger(Sessao.PatCodigo);
    q.PROCODIGO()->SetAsInteger(profissional);
    q.EXACODIGO()->SetAsInteger(exame);
    q.FUNCODIGO()->SetAsInteger(funcionario);
    q.FUNNOME()->SetAsString(nome);
    {
        // The entry time comes from the server, so rows created on workstations with different
        // clocks stay comparable.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        q.FILDATAHORA()->SetValue(proxy.AcertaDataHora());
    }
    q.FILATENDIDO()->SetAsInteger(0);
    q.ASSINA()->SetAsString(GeraAssinatura(QString()));
}

void CancelaAtendimento(qv::data::TClientDataSet* fila, qv::MessageIcon icone)
{
    if (!qv::data::TemLinhas(fila))
        return;
    const auto r = qv::showMessage({icone, QStringLiteral("Atenção"),
        QStringLiteral("Confirma o cancelamento do Atendimento?"), qv::Yes | qv::No, qv::No});
    if (r != qv::Yes)
        return;
    // Delete changes the local rows alone until ApplyUpdates sends it, which is why a refusal can
    // still be undone by CancelUpdates.
    fila->Delete();
    if (fila->ApplyUpdates(0) != 0)
        fila->CancelUpdates();
}

} // namespace qv::medicine
