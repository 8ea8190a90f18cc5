#include "finance/subsistema.h"

#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/report/vinculos.h"
#include "finance/cadastros/arvores.h"
#include "finance/cadastros/contacorrente.h"
#include "finance/cadastros/simples.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/faturamento/ajustefatfixo.h"
#include "finance/faturamento/registro.h"
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "finance/terceiros/atendimentoaprovacao.h"
#include "finance/terceiros/preparacaofaturamentoterceiro.h"
#include "finance/terceiros/terfaturamento.h"

namespace qv::finance {

void RegistraSubsistema()
{
    // The dialogs the client registry opens by name.
    RegistraDialogosFaturamentoEmpresa();

    // The billing of the client companies: invoices, import, preview, control.
    RegistraFaturamentoEmpresas();

    // The billing through third parties and the approval of providers' attendances.
    qv::core::RegistraTela<TfrmTerFaturamento>();
    qv::core::RegistraTela<TfrmPreparacaoFaturamentoTerceiro>();
    qv::core::RegistraTela<TfrmAtendimentoAprovacao>();

    // The finance data module, created with the registers and again after each
    // logoff; its datasets' report names come with it from the catalog.
    RegistraModuloDados<TdmArqFinanceiro>(QStringLiteral("Criando Modulo de Cadastro"),
        QStringLiteral("TdmArqFinanceiro"), QStringLiteral("dmArqFinanceiro"), &dmArqFinanceiro);

    // The commercial data module, created once after the login and kept across
    // logoffs; its datasets' report names come with it from the catalog.
    RegistraModuloDados<TdmArqComercial>(QStringLiteral("Criando Modulo Comercial"), QStringLiteral("TdmArqComercial"),
        QStringLiteral("dmArqComercial"), &dmArqComercial, false);

    // The finance registers of the menu, and the company and professional search
    // that the titles' screens and the title report dialog open by class name.
    qv::core::RegistraTela<TfrmCadFinCategoria>();
    qv::core::RegistraTela<TfrmCadFinCentroCusto>();
    qv::core::RegistraTela<TfrmCadContaCorrente>();
    qv::core::RegistraTela<TfrmCadFinCondPagamento>();
    qv::core::RegistraTela<TfrmCadFinTipoMovimento>();
    qv::core::RegistraTela<TfrmEmpresaProfissionalPesquisa>();

    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names (the finance module's data source here; the
    // finance and commercial modules' datasets by their catalog entries).
    RegistraDataSetsRelatorio({
        {"dsExtratoFinanceiro", "dmArqFinanceiro", "dsFinBaixaLancamento", true},
    });

    // NFS-e: the DANFSe's rows, in the dataset of the NFS-e data module that
    // prints it (finance/nfse/exporta.h).
    RegistraDataSetsRelatorio({{"dsNFSe", "dmNFSeACBr", "cdsNFSe"}});
}

} // namespace qv::finance
