#include "core/main/subsistema.h"

#include "core/admin/administracao.h"
#include "core/arquivos/relacionaarquivoaws.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/gerenciamentoarquivo.h"
#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/report/restricaofinanceira.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/solicitacoes/ateservico.h"
#include "core/solicitacoes/solicitacaocliente.h"

namespace qv::core {

namespace {

// The three default forms (never shown), rebuilt by the logoff.
TfrmPadrao* g_frmPadrao = nullptr;
TfrmPadraoCadastro* g_frmPadraoCadastro = nullptr;
TfrmPadraoPesquisa* g_frmPadraoPesquisa = nullptr;

void registraFormulariosPadroes()
{
    RegistraModulo(
        QStringLiteral("Criando Formulários Padrões"), QStringLiteral("TfrmPadrao"),
        [] {
            g_frmPadrao = new TfrmPadrao;
            g_frmPadraoCadastro = new TfrmPadraoCadastro;
            g_frmPadraoPesquisa = new TfrmPadraoPesquisa;
        },
        [] {
            delete g_frmPadrao;
            delete g_frmPadraoCadastro;
            delete g_frmPadraoPesquisa;
            g_frmPadrao = nullptr;
            g_frmPadraoCadastro = nullptr;
            g_frmPadraoPesquisa = nullptr;
        });
}

} // namespace

void RegistraSubsistema()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    registraFormulariosPadroes();
    RegistraModulosCadastroConsulta();
    RegistraAdministracao();
    // The stored-file forms, for callers that open them by name.
    RegistraTela<TfrmGerenciamentoArquivo>();
    RegistraTela<TfrmRelacionaArquivoAWS>();
    // The web portal's requests (the "Solicitações" button and its drop-down).
    RegistraTela<TfrmSolicitacaoCliente>();
    RegistraTela<TfrmAteServicoCadastro>();
    RegistraRotina(QStringLiteral("RelatorioRestricaoFinanceira"),
        [] { RelatorioEmpresasRestricaoFinanceira(Sessao.NucCodigo, Sessao.UsuNome); });
    // Report templates' user names that the catalog cannot carry: the report data
    // module's own five datasets and the query module's second data source of the
    // audiometric history. The core modules' datasets name theirs in the catalog
    // (reportNames), registered with their module.
    RegistraDataSetsRelatorio({
        {"dsProHoraAtendimento", "TdmArqRelatorioFast", "cdsProHoraAtendimento"},
        {"dsTotalExameProtocolo", "TdmArqRelatorioFast", "cdsTotalExameProtocolo"},
        {"dsCertVencido", "TdmArqRelatorioFast", "cdsCertVencido"},
        {"dsExameAlterado", "TdmArqRelatorioFast", "cdsExamAlterado"},
        {"dsExaRealizado", "TdmArqRelatorioFast", "cdsRelExaRealizado"},
        {"dsRelAudioConduta", "dmArqConsulta", "dsRelAudioConduta", true},
    });
}

} // namespace qv::core
