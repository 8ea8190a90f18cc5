// The one list of the server's method groups and of the methods still to build.
// A new group: its file with a registerXxxMethods (and registerXxxGuards), the
// declaration below and its line in the list.
#include "server/appserver/grupos.h"

#include "server/appserver/methods.h"
#include "server/appserver/providers.h"

#include <iterator>

namespace qv::appserver {

// Each group's file defines these.
void registerPrincipalMethods(MethodRegistry& r);
void registerArquivoMethods(MethodRegistry& r);
void registerArquivoGuards(ProviderEngine& engine);
void registerPrestadorMethods(MethodRegistry& r);
void registerTerceiroMethods(MethodRegistry& r);
void registerTerceiroGuards(ProviderEngine& engine);
void registerSolicitacaoMethods(MethodRegistry& r);
void registerAdmCadEmpresaMethods(MethodRegistry& r);
void registerMovimentacaoMethods(MethodRegistry& r);
void registerConsultaMethods(MethodRegistry& r);
void registerFuncionarioMethods(MethodRegistry& r);
void registerFuncionarioGuards(ProviderEngine& engine);
void registerClinicoMethods(MethodRegistry& r);
void registerClinicoOperacoesMethods(MethodRegistry& r);
void registerClinicoOperacoesGuards(ProviderEngine& engine);
void registerProtocoloMethods(MethodRegistry& r);
void registerAgendaMethods(MethodRegistry& r);
void registerAsoRapidoMethods(MethodRegistry& r);
void registerImpressaoAsoMethods(MethodRegistry& r);
void registerFaturamentoEmpresaMethods(MethodRegistry& r);
void registerFaturamentoEmpresaGuards(ProviderEngine& engine);
void registerImportacaoMethods(MethodRegistry& r);
void registerAnaliseRiscoMethods(MethodRegistry& r);
void registerAnaliseRiscoGuards(ProviderEngine& engine);
void registerEstruturaRiscoMethods(MethodRegistry& r);
void registerDocumentosRiscoMethods(MethodRegistry& r);
void registerPCMSOMethods(MethodRegistry& r);
void registerAtivacaoRiscoMethods(MethodRegistry& r);
void registerProfissiografiaMethods(MethodRegistry& r);
void registerESocialMethods(MethodRegistry& r);
void registerESocialSetorMethods(MethodRegistry& r);
void registerModelosDocumentoMethods(MethodRegistry& r);
void registerModelosDocumentoGuards(ProviderEngine& engine);
void registerAdministracaoGuards(ProviderEngine& engine);
void registerEmpresaFilhosGuards(ProviderEngine& engine);
void registerEmpresaGuards(ProviderEngine& engine);
void registerCertificadoMethods(MethodRegistry& r);
void registerCertificadoGuards(ProviderEngine& engine);
void registerRelatorioGuards(ProviderEngine& engine);
void registerFinanceiroMethods(MethodRegistry& r);
void registerComercialGuards(ProviderEngine& engine);
void registerPreClienteMethods(MethodRegistry& r);
void registerAcoesCRMMethods(MethodRegistry& r);
void registerOrcamentoRevisaoMethods(MethodRegistry& r);
void registerOrcamentoMethods(MethodRegistry& r);
void registerFinanceiroCadastroGuards(ProviderEngine& engine);
void registerBoletoMethods(MethodRegistry& r);
void registerRemessaMethods(MethodRegistry& r);
void registerFinanceiroMovimentoMethods(MethodRegistry& r);
void registerFinanceiroMovimentoGuards(ProviderEngine& engine);
void registerFinanceiroTituloMethods(MethodRegistry& r);
void registerRPSMethods(MethodRegistry& r);
void registerRPSGuards(ProviderEngine& engine);
void registerFaturamentoListaMethods(MethodRegistry& r);
void registerFaturamentoListaGuards(ProviderEngine& engine);
void registerReciboMethods(MethodRegistry& r);
void registerContabilExternaGuards(ProviderEngine& engine);
void registerTerceiroFaturamentoMethods(MethodRegistry& r);
void registerAprovacaoAtendimentoMethods(MethodRegistry& r);
void registerAprovacaoAtendimentoGuards(ProviderEngine& engine);

namespace {

using S = Subsistema;

// clang-format off
const std::vector<GrupoDeMetodos> kGrupos = {
    // The connection, login and session; the stored files; the web portal's requests.
    {"principal",          "TsmPrincipal",     S::Nucleo,    registerPrincipalMethods,          nullptr},
    {"arquivos",           "TsmPrincipal",     S::Nucleo,    registerArquivoMethods,            registerArquivoGuards},
    {"solicitacoes",       "TsmPrincipal",     S::Nucleo,    registerSolicitacaoMethods,        nullptr},
    {"administracao",      "TsmCadastro",      S::Nucleo,    nullptr,                           registerAdministracaoGuards},
    // The registers.
    {"prestadores",        "TsmPrincipal",     S::Cadastros, registerPrestadorMethods,          nullptr},
    {"terceiros",          "TsmPrincipal",     S::Cadastros, registerTerceiroMethods,           registerTerceiroGuards},
    {"admcadempresa",      "TsmAdmCadEmpresa", S::Cadastros, registerAdmCadEmpresaMethods,      nullptr},
    {"movimentacao",       "TsmPrincipal",     S::Cadastros, registerMovimentacaoMethods,       nullptr},
    {"funcionarios",       "TsmPrincipal",     S::Cadastros, registerFuncionarioMethods,        registerFuncionarioGuards},
    {"faturamentoempresa", "TsmPrincipal",     S::Cadastros, registerFaturamentoEmpresaMethods, registerFaturamentoEmpresaGuards},
    {"importacao",         "TsmPrincipal",     S::Cadastros, registerImportacaoMethods,         nullptr},
    {"consulta",           "TsmConsulta",      S::Cadastros, registerConsultaMethods,           nullptr},
    {"empresafilhos",      "TsmAdmCadEmpresa", S::Cadastros, nullptr,                           registerEmpresaFilhosGuards},
    {"empresaportal",      "TsmAdmCadEmpresa", S::Cadastros, nullptr,                           registerEmpresaGuards},
    // Risk analysis and its programmes.
    {"analiserisco",       "TsmPrincipal",     S::Risco,     registerAnaliseRiscoMethods,       registerAnaliseRiscoGuards},
    {"estruturarisco",     "TsmAnaliseRisco",  S::Risco,     registerEstruturaRiscoMethods,     nullptr},
    {"documentosrisco",    "TsmPrincipal",     S::Risco,     registerDocumentosRiscoMethods,    nullptr},
    {"pcmso",              "TsmAnaliseRisco",  S::Risco,     registerPCMSOMethods,              nullptr},
    {"ativacaorisco",      "TsmPrincipal",     S::Risco,     registerAtivacaoRiscoMethods,      nullptr},
    {"profissiografia",    "TsmClinico",       S::Risco,     registerProfissiografiaMethods,    nullptr},
    // The Técnico module's document models (their screens are in documents/; their
    // access level is the risk module's, "04").
    {"modelosdocumento",   "TsmPrincipal",     S::Risco,     registerModelosDocumentoMethods,   registerModelosDocumentoGuards},
    // Occupational medicine.
    {"clinico",            "TsmClinico",       S::Medicina,  registerClinicoMethods,            nullptr},
    {"clinicooperacoes",   "TsmPrincipal",     S::Medicina,  registerClinicoOperacoesMethods,   registerClinicoOperacoesGuards},
    {"protocolo",          "TsmPrincipal",     S::Medicina,  registerProtocoloMethods,          nullptr},
    {"agenda",             "TsmPrincipal",     S::Medicina,  registerAgendaMethods,             nullptr},
    {"asorapido",          "TsmClinico",       S::Medicina,  registerAsoRapidoMethods,          nullptr},
    {"impressaoaso",       "TsmPrincipal",     S::Medicina,  registerImpressaoAsoMethods,       nullptr},
    // eSocial: the delivery marks and the sectors written by the S-1060 import.
    {"esocial",            "TsmeSocial",       S::ESocial,   registerESocialMethods,            nullptr},
    {"esocialsetor",       "TsmAnaliseRisco",  S::ESocial,   registerESocialSetorMethods,       nullptr},
    // Documents: the training certificates.
    {"certificados",       "TsmPrincipal",     S::Documentos, registerCertificadoMethods,       registerCertificadoGuards},
    // Documents: the report templates, written by a support session only.
    {"relatorios",         "TsmConsulta",      S::Documentos, nullptr,                          registerRelatorioGuards},
    // Billing and finance: the provisional entries of a billing run.
    {"financeiro",         "TsmFinanceiro",    S::Financeiro, registerFinanceiroMethods,        nullptr},
    // The CRM: the rules of pre-clients, quotes and their lines.
    {"comercial",          "TsmComercial",     S::Financeiro, nullptr,                          registerComercialGuards},
    // The pre-clients: their promotion to client companies and their deletion.
    {"precliente",         "TsmComercial",     S::Financeiro, registerPreClienteMethods,        nullptr},
    // The sales actions of a quote: the first one, each close, and the checks of a finalising one.
    {"acoescrm",           "TsmComercial",     S::Financeiro, registerAcoesCRMMethods,          nullptr},
    // The quotes: a revision's lines and instalments carried to the next revision.
    {"orcamentorevisao",   "TsmComercial",     S::Financeiro, registerOrcamentoRevisaoMethods,  nullptr},
    // The quotes: a quote deleted whole, and its pre-client's company type read and stored.
    {"orcamento",          "TsmComercial",     S::Financeiro, registerOrcamentoMethods,         nullptr},
    // The finance registers' checks, parents and deletes of rows in use.
    {"financeirocadastros", "TsmFinanceiro",   S::Financeiro, nullptr,                          registerFinanceiroCadastroGuards},
    // Boletos: the nosso número of a receivable title.
    {"boleto",             "TsmFinanceiro",    S::Financeiro, registerBoletoMethods,            nullptr},
    // CNAB: a return record's title, and a remittance written (statuses, number, log).
    {"remessa",            "TsmFinanceiro",    S::Financeiro, registerRemessaMethods,           nullptr},
    // The titles' movements, their settlement and its undoing, the titles' log, and
    // the provider's guard on what only the server writes of a title.
    {"financeiromovimento", "TsmPrincipal",    S::Financeiro, registerFinanceiroMovimentoMethods, registerFinanceiroMovimentoGuards},
    // A title's data as a packet (financeiromovimento.cpp, for the bank return).
    {"financeirotitulo",   "TsmFinanceiro",    S::Financeiro, registerFinanceiroTituloMethods,  nullptr},
    // RPS: the series' next number, the RPS rows, the ISS cities and the service groups.
    {"rps",                "TsmFinanceiro",    S::Financeiro, registerRPSMethods,               registerRPSGuards},
    // The billing list: a billing's RPS and title, and the billings' own guard.
    {"faturamentolista",   "TsmFinanceiro",    S::Financeiro, registerFaturamentoListaMethods,  registerFaturamentoListaGuards},
    // Walk-in receipts: numbered per núcleo, the exams marked.
    {"recibos",            "TsmCadastro",      S::Financeiro, registerReciboMethods,            nullptr},
    // The external accounting system's tables: the switch that refuses a row.
    {"contabilexterna",    "TsmPrincipal",     S::Financeiro, nullptr,                          registerContabilExternaGuards},
    // Third parties' billing transfer; the approval of providers' attendances.
    {"terceirosfaturamento", "TsmPrincipal",   S::Financeiro, registerTerceiroFaturamentoMethods, nullptr},
    {"aprovacaoatendimento", "TsmRestBVAtendimento", S::Financeiro, registerAprovacaoAtendimentoMethods, registerAprovacaoAtendimentoGuards},
};

// Subsystems whose methods are being built group by group: the ones without a
// group yet stay in the list below while the others are served. (None now.)
const std::vector<Subsistema> kEmConstrucao = {};

const std::vector<MetodoPorConstruir> kPorConstruir = {};
// clang-format on

// By Subsistema, in its order.
const struct {
    const char* pasta;
    const char* nome;
} kSubsistemas[] = {{"core", "núcleo da aplicação"}, {"registry", "cadastros"}, {"risk", "análise de riscos"},
    {"medicine", "medicina ocupacional"}, {"esocial", "eSocial"}, {"documents", "documentos"},
    {"finance", "financeiro"}};
static_assert(std::size(kSubsistemas) == int(Subsistema::Financeiro) + 1);

} // namespace

const char* pastaDoSubsistema(Subsistema s)
{
    return kSubsistemas[int(s)].pasta;
}

const char* nomeDoSubsistema(Subsistema s)
{
    return kSubsistemas[int(s)].nome;
}

const std::vector<GrupoDeMetodos>& gruposDoServidor()
{
    return kGrupos;
}

const std::vector<MetodoPorConstruir>& metodosPorConstruir()
{
    return kPorConstruir;
}

bool subsistemaServido(Subsistema s)
{
    for (Subsistema e : kEmConstrucao)
        if (e == s)
            return false;
    for (const GrupoDeMetodos& g : kGrupos)
        if (g.subsistema == s)
            return true;
    return false;
}

void registraMetodos(MethodRegistry& r)
{
    declareMethodTable(r);
    for (const GrupoDeMetodos& g : kGrupos)
        if (g.metodos) {
            r.beginGroup(QString::fromLatin1(g.nome));
            g.metodos(r);
        }
    r.beginGroup(QString());
    for (const MetodoPorConstruir& m : kPorConstruir)
        r.markUnavailable(QString::fromLatin1(m.classe), QString::fromLatin1(m.nome),
            QString::fromUtf8(nomeDoSubsistema(m.subsistema)));
}

void registraGuardas(ProviderEngine& engine)
{
    for (const GrupoDeMetodos& g : kGrupos)
        if (g.guardas)
            g.guardas(engine);
}

} // namespace qv::appserver
