#include "finance/subsistema.h"

#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/report/vinculos.h"
#include "finance/baixa/baixalancamento.h"
#include "finance/cadastros/arvores.h"
#include "finance/cadastros/contacorrente.h"
#include "finance/cadastros/simples.h"
#include "finance/cnab/arquivoremessa.h"
#include "finance/cnab/arquivoretorno.h"
#include "finance/comercial/acoes/acoesagendadas.h"
#include "finance/comercial/acoes/cadacoes.h"
#include "finance/comercial/cadclientecrm.h"
#include "finance/comercial/orcamento/cadorcamento.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/exportacao/exportamovimentos.h"
#include "finance/exportacao/exportapessoas.h"
#include "finance/faturamento/ajustefatfixo.h"
#include "finance/faturamento/finfaturamento.h"
#include "finance/faturamento/registro.h"
#include "finance/nfse/emissao/emissaonota.h"
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "finance/prestadores/parceirofaturamento.h"
#include "finance/prestadores/preparacaoprestador.h"
#include "finance/prestadores/relproffaturamento.h"
#include "finance/recibos/reciboemissao.h"
#include "finance/rps/cadastros.h"
#include "finance/rps/emissaorpsmanut.h"
#include "finance/terceiros/atendimentoaprovacao.h"
#include "finance/terceiros/preparacaofaturamentoterceiro.h"
#include "finance/terceiros/terfaturamento.h"
#include "finance/titulos/cadfinlancamento.h"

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
    // "Movimentação > Contas a pagar/receber": the titles register.
    qv::core::RegistraTela<TfrmCadFinLancamento>();

    // The CRM: the pre-client register of the menu ("Cadastros > Pré-Clientes").
    qv::core::RegistraTela<TfrmCadClienteCRM>();
    qv::core::RegistraTela<TfrmCadAcoes>();
    qv::core::RegistraTela<TfrmAcoesAgendadas>();
    // "Cadastros > Orçamento": the quotes.
    qv::core::RegistraTela<TfrmCadOrcamento>();

    // "Operações > Faturamento": the billing list, turning billings into RPS,
    // titles and boletos.
    qv::core::RegistraTela<TfrmFinFaturamento>();

    // The bank's files (remittance and return) and the manual settlement.
    qv::core::RegistraTela<TfrmFinArquivoRemessa>();
    qv::core::RegistraTela<TfrmFinArquivoRetorno>();
    qv::core::RegistraTela<TfrmFinBaixaLancamento>();

    // Paying the outside service providers and the partners: the provider
    // billing report, the provider billing preview and the partner billing.
    qv::core::RegistraTela<TfrmProfFaturamento>();
    qv::core::RegistraTela<TfrmPrestadorPreparacaoFaturamento>();
    qv::core::RegistraTela<TfrmParceiroFaturamento>();

    // RPS: the ISS cities and the services of the menu, and the RPS editor that
    // the NFS-e issuing screen and the billing list open by class name.
    qv::core::RegistraTela<TfrmCadCidadeISS>();
    qv::core::RegistraTela<TfrmServicoCadastro>();
    qv::core::RegistraTela<TfrmEmissaoRPSManut>();
    // "Operações > Nota Fiscal Eletrônica": the NFS-e issuing screen.
    qv::core::RegistraTela<TfrmEmissaoNota>();

    // The walk-in receipts (the menu's "Emissão" and the release desk's step).
    qv::core::RegistraTela<TfrmReciboEmissao>();

    // The exports to the external accounting system.
    qv::core::RegistraTela<TfrmExportaPessoas>();
    qv::core::RegistraTela<TfrmExportaMovimentos>();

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
