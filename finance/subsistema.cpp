#include "finance/subsistema.h"

#include "core/datamodules/modulodados.h"
#include "core/report/vinculos.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/faturamento/ajustefatfixo.h"
#include "finance/faturamento/registro.h"

namespace qv::finance {

void RegistraSubsistema()
{
    // The dialogs the client registry opens by name.
    RegistraDialogosFaturamentoEmpresa();

    // The billing of the client companies: invoices, import, preview, control.
    RegistraFaturamentoEmpresas();

    // The finance data module, created with the registers and again after each
    // logoff; its datasets' report names come with it from the catalog.
    RegistraModuloDados<TdmArqFinanceiro>(QStringLiteral("Criando Modulo de Cadastro"),
        QStringLiteral("TdmArqFinanceiro"), QStringLiteral("dmArqFinanceiro"), &dmArqFinanceiro);

    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names (the finance module's data source here, its
    // datasets by their catalog entries).
    RegistraDataSetsRelatorio({
        {"dsConsultaUsuario", "dmArqComercial", "cdsConsultaUsuario"},
        {"dsRelatorioAcoes", "dmArqComercial", "cdsRelatorioAcoes"},
        {"dsDadosPreCliente", "dmArqComercial", "cdsCadClienteRel"},
        {"dsDadosPreClienteContatos", "dmArqComercial", "cdsCadClienteContato"},
        {"dsComCliente", "dmArqComercial", "cdsCadCliente"},
        {"dsOrcamentoCliente", "dmArqComercial", "cdsOrcamento"},
        {"dsOrcamentoServicos", "dmArqComercial", "cdsServicosOrcamentoRelatorio"},
        {"dsOrcamentoExames", "dmArqComercial", "cdsExamesOrcamentoRelatorio"},
        {"dsTotalOrcamento", "dmArqComercial", "cdsTotaisOrcamento"},
        {"dsParcelaOrcamento", "dmArqComercial", "cdsParcelaOrcamentoRelatorio"},
        {"dsExtratoFinanceiro", "dmArqFinanceiro", "dsFinBaixaLancamento", true},
    });
}

} // namespace qv::finance
