#include "finance/subsistema.h"

#include "core/report/vinculos.h"
#include "finance/faturamento/ajustefatfixo.h"

namespace qv::finance {

void RegistraSubsistema()
{
    // The dialogs the client registry opens by name.
    RegistraDialogosFaturamentoEmpresa();

    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names.
    RegistraDataSetsRelatorio({
        {"dsEmissaoRPS", "dmArqFinanceiro", "cdsEmissaoRPS"},
        {"dsFaturamento", "dmArqFinanceiro", "cdsFaturamento"},
        {"dsLcto1", "dmArqFinanceiro", "cdsLcto"},
        {"dsCarta", "dmArqFinanceiro", "cdsEmissaoNota"},
        {"dsReciboPagamento", "dmArqFinanceiro", "cdsLancamentoTitulo"},
        {"dsRPSNotas", "dmArqFinanceiro", "cdsRelRPSNota"},
        {"dsTituloFin", "dmArqFinanceiro", "cdsRelTitulo"},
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
