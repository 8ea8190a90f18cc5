/*
 * Applies one row at a time to the external tables and turns a refusal into an exception, so a
 * normal return means the row was accepted.
 */
#include "finance/exportacao/pellatra.h"

#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"

namespace pellatra {

TdmExportacao::TdmExportacao(const QString& modulo, const QString& nome) : TModuloDados(modulo, nome)
{
    CriaDoCatalogo(GanchosModulo::Consulta());
}

void Aplica(qv::data::TClientDataSet* ds)
{
    if (qv::data::Editando(ds))
        ds->Post();
    QString erro;
    ds->OnReconcileError = [&erro](qv::data::TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                               qv::data::ReconcileAction& acao) {
        // Keeps the first message only.
        if (erro.isEmpty())
            erro = e.message();
        acao = qv::data::ReconcileAction::Skip;
    };
    const int recusas = ds->ApplyUpdates(0);
    // The handler captures the local erro by reference, so it must be detached before this
    // function returns or throws.
    ds->OnReconcileError = nullptr;
    if (recusas > 0) {
        ds->CancelUpdates();
        throw qv::sys::Error(erro.isEmpty() ? QStringLiteral("O sistema contábil recusou o registro.") : erro,
            qv::sys::ErrorCategory::Server);
    }
}

void AbreVazio(qv::data::TClientDataSet* ds, const QString& parametro)
{
    ds->Close();
    ds->Params().ParamByName(parametro).SetValue(-1);
    ds->Open();
}

} // namespace pellatra
