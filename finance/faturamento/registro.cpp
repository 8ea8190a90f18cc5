/*
 * Makes the company billing dialogs, the finance import and a test for the open control report
 * known to the core through its registries, so core code needs no include of this module.
 */
#include "finance/faturamento/registro.h"

#include "core/contratos/financeiro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "finance/faturamento/fatfinanceiro.h"
#include "finance/faturamento/preparacaofaturamento.h"
#include "finance/faturamento/relcontrolefaturamento.h"
#include "finance/faturamento/relempfatfixo.h"

namespace qv::finance {

void RegistraFaturamentoEmpresas()
{
    qv::core::RegistraTela<TfrmRelEmpFatFixo>();
    qv::core::RegistraTela<TfrmPreparacaoFaturamento>();
    qv::core::RegistraTela<TfrmRelControleFaturamento>();
    // The import the one-off invoice of the documents runs after its filing.
    qv::contratos::Registra<qv::contratos::financeiro::ExportarParaFinanceiro>(&TfrmFatFinanceiro::ExportarContrato);
    // The test reads a QPointer, so it turns false by itself once the dialog is destroyed.
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmRelControleFaturamento"), [] { return !::frmRelControleFaturamento.isNull(); });
}

} // namespace qv::finance
