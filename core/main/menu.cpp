/*
 * Keeps the main window's commands as one constant table and decides whether the session may use
 * one. A command is looked up by its component name, and the gate bits of its row go to
 * VerificaPortao, which compares them with the module flags and the service post held in Sessao. A
 * refusal is shown to the user right there, before false is returned. Nothing here opens a form or
 * changes the session: the rows only name what to open and how.
 */
#include "core/main/menu.h"

#include "core/session/sessao.h"
#include "core/util/mensagens.h"

namespace qv::core {

namespace {

// Short aliases, private to this file, that keep a table row to one or two lines. They stand for
// the header's enumerators, so changing what one aliases changes each row that uses it.
constexpr TipoEntrada L = TipoEntrada::Grande;
constexpr TipoEntrada S = TipoEntrada::Pequeno;
constexpr Abertura Mo = Abertura::Modal;
constexpr Abertura Ov = Abertura::Overlay;
constexpr Abertura Ro = Abertura::Rotina;
// Gate bits are combined with |, and 0 means no gate. Info and PostErr refuse nothing by
// themselves: Info picks the box for a module refusal and PostErr the box for a missing post, so
// PostErr has an effect only beside Post. Post | M | Info therefore tests the post, then the
// module, and reports a module refusal through MsgInformacao.
constexpr unsigned M = PortaoM, Any = PortaoAny, Func = PortaoFunc, Post = PortaoPosto, Info = MsgInfoBox,
                   PostErr = PostoErro;

// Rows are grouped by their first field, and the third is the key of EntradaPorComponente, so it
// must stay unique: a second row with the same name would never be found. Ro rows name a routine
// where the Mo and Ov rows name a form class. The optional last pair is a parameter name and its
// value, which lets two rows share a form: TfrmPreparacaoFaturamento gets iTipoFaturamento 1 from
// one and 2 from the other. Gates belong to the row, not to the form: TfrmDlgFuncionarioAtivo has
// Any under Clínico and none under Técnico.
const std::vector<EntradaMenu> kEntradas = {
    // Administrativo
    {"Administrativo", "Administrativo > Clientes", "dxbtnClientes", L, 3001001, "TfrmClienteCadastro", Any, Mo},
    {"Administrativo", "Administrativo > Terceiros", "dxbtnTerceiros", L, 3001010, "TfrmTerceiroCadastro", Any, Mo},
    {"Administrativo", "Administrativo > Profissionais", "dxbtnProfissionais", L, 3001009, "TfrmProfissionalCadastro",
        Any, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Empresas] Anual", "dxbtnRelAnual", L, 3001001, "TfrmRelAnual",
        M | Info, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Empresas] Atendimentos Externos Vencidos", "btnExternoVencido",
        S, 0, "TfrmRelExternoVencido", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Empresas] Dados da Empresa", "dxbtnRelDadosEmpresa", L, 3001001,
        "TfrmRelDadosEmp", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Empresas] Empresas", "dxbtnRelEmpresas", L, 3001001,
        "TfrmRelEmpresas", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Empresas] Vidas Ativas", "dxBtnRelVidasAtivas", S, 0,
        "TfrmRelVidasAtivas", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > Empresas Administradas > Faturamento", "dxbtnRelAdmFaturamento",
        L, 3002002, "TfrmRelEmpFatFixo", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > Empresas Administradas > Prévia de Faturamento",
        "dxbtnRelAdmPreviaFaturamento", L, 3002002, "TfrmPreparacaoFaturamento", 0, Mo, "iTipoFaturamento", 1},
    {"Administrativo", "Administrativo > Relatórios > Empresas Avulsas > Faturamento", "dxbtnRelAvulsaFaturamento", L,
        3002003, "TfrmRelEmpFatAvulso", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > Empresas Avulsas > Prévia de Faturamento",
        "dxbtnAvulsaPreviaFaturamento", L, 3002003, "TfrmPreparacaoFaturamento", 0, Mo, "iTipoFaturamento", 2},
    {"Administrativo", "Administrativo > Relatórios > [Faturamento] Adicionais de Faturamento",
        "dxbtnRelAdicionaisFaturamento", L, 3002004, "TfrmDlgRelFatAdicionalCliente", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Faturamento] Controle de Faturamento Mensal",
        "dxbtnRelControleFaturamentoMensal", L, 3002005, "TfrmRelControleFaturamento", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Faturamento] Empresas com Restrição Financeira",
        "dxbtnRelEmpresasRestricao", L, 3001001, "RelatorioRestricaoFinanceira", 0, Ro},
    {"Administrativo", "Administrativo > Relatórios > [Faturamento] Prestadores de Serviço",
        "dxbtnRelFatPrestadoresServico", L, 3001009, "TfrmPrestadorPreparacaoFaturamento", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > Terceiros > Faturamento", "dxbtnRelFatTerceiros", L, 3001010,
        "TfrmTerFaturamento", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > Terceiros > Prévia de Faturamento", "dxbtnPreviaFatTerceiro", L,
        3001010, "TfrmPreparacaoFaturamentoTerceiro", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Faturamento] Parceiros", "btnVisParceiroFaturamento", L, 1,
        "TfrmParceiroFaturamento", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Profissionais] Dados Profissionais",
        "dxbtnRelDadosProfissionais", L, 3001009, "TfrmRelProfDados", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Profissionais] Faturamento x Pagamento",
        "dxbtnRelFaturamentoXPagamento", L, 3002001, "TfrmCompPgtoFatPrestador", 0, Mo},
    {"Administrativo", "Administrativo > Relatórios > [Profissionais] Horário de Atendimento",
        "dxbtnRelHorarioAtendimento", L, 3001009, "TfrmRelAtendimentoProfissional", 0, Mo},
    {"Administrativo", "Configurações > Regras de Liberação", "dxbtnRegrasLiberacao", L, 3001017, "TfrmRegraLiberacao",
        M, Mo},
    // Clínico
    {"Clínico", "Clínico > Agenda", "btnAgendamento", L, 5002002, "TfrmGerenciamentoAtendimento", Post | M | Info, Mo},
    {"Clínico", "Clínico > Atendimento", "dxBarLargeButton6", L, 5002001, "TfrmAtendimentoFuncionario", Post | M | Info,
        Mo},
    {"Clínico", "Clínico > Funcionários", "btnCadFuncionario", L, 5001001, "TfrmFuncionarioCadastro", Func, Mo},
    {"Clínico", "Clínico > Funcionários (drop-down) > Lançar Afastamento", "btnIncAfastamento", S, 1,
        "ManterAfastamento", 0, Ro},
    {"Clínico", "Clínico > Funcionários (drop-down) > Lançar CAT", "btnIncCat", S, 1, "ManterCAT", 0, Ro},
    {"Clínico", "Clínico > Liberação", "btnVisLiberacao", L, 5002003, "TfrmLiberacao", Post | PostErr | M, Mo},
    {"Clínico", "Clínico > Solicitações", "dxbtnSolicitacao", L, 3001001, "TfrmSolicitacaoCliente", 0, Mo},
    {"Clínico", "Clínico > Solicitações (drop-down) > Aprovar Atendimento", "btnAprovacaoAtendimento", S, 1,
        "TfrmAtendimentoAprovacao", 0, Mo},
    {"Clínico", "Clínico > Solicitações (drop-down) > Serviços", "btnServiços", S, 1, "TfrmAteServicoCadastro", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Atestados] Atestados Médicos", "dxbtnAtestadosMedicos", L, 5001004,
        "TfrmRelAtestadoMedico", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Atestados] Ranking de Atestados", "dxbtnRankingAtestados", L, 5001004,
        "TfrmAtestadoMedicoRanking", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Atendimento] Divergências de Atendimento", "dxbtnDivergenciaAtendimento", L,
        5002002, "TfrmRelDivergencia", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Atendimento] Posição de Atendimento", "btnVisRelPosAtendimento", L, 1,
        "TfrmRelPosAtendimento", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Empresa] Etiquetas", "dxbtnEtiquetas", L, 3001001, "TfrmRelEmpEtiqueta", 0,
        Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] ASO's por Período", "dxbtnAsosPeriodo", L, 1,
        "TfrmImpressaoASOPeriodo", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Audiometrias sem Gráfico", "dxbtnAudiometriasSemGrafico", L, 5001004,
        "TfrmDlgRelAudioSemGrafico", M, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Audiometrias com Gráfico", "dxbtnAudiometrias", L, 5001004,
        "TfrmDlgRelAudioComGrafico", M, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Condutas Audiométricas", "btnRelCondutaAudio", S, 0,
        "TfrmRelAudiometriaConduta", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Exames Alterados", "dxbtnExamesAlterados", L, 5001004,
        "TfrmRelExameAlterado", 0, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Exames Clínicos sem Anamese", "dxbtnExaClinicoAnamnese", L, 5001004,
        "TfrmDlgRelExaCliiAnamnese", M, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Exames Pendentes", "dxbtnExaPendente", L, 3001002,
        "TfrmRelExamePendente", M, Mo},
    {"Clínico", "Clínico > Relatórios > [Exames] Exames Realizados", "dxbtnExaRealizado", L, 5001004,
        "TfrmRelExameRealizado", M, Mo},
    {"Clínico", "Clínico > Relatórios > [Funcionários] Etiquetas", "btnEtqFuncionario", S, 0, "TfrmRelFunEtiqueta", 0,
        Mo},
    {"Clínico", "Clínico > Relatórios > [Funcionários] Funcionários Ativos", "dxbtnFuncionariosAtivos", L, 5001001,
        "TfrmDlgFuncionarioAtivo", Any, Mo},
    {"Clínico", "Clínico > Relatórios > [Funcionários] Protocolo de Entrega", "dxbtnProtocoloEntrega", L, 5001003,
        "TfrmExaProtocolo", Any, Mo},
    {"Clínico", "Clínico > Relatórios > [Prestadores de Serviço] Exames Realizados", "dxbtnExaRealizadoPrest", L,
        3001009, "TfrmProfFaturamento", M, Mo, "bRelDetalhado", 0},
    {"Clínico", "Clínico > Relatórios > [Recibo] Emissão", "dxbtnEmissaoRecibos", L, 5002002, "TfrmReciboEmissao", M,
        Mo},
    {"Clínico", "Adicionais > Gerenciar Médicos", "btnGerenciarMédicos", L, 5002004, "TfrmGerenciarMedicos", 0, Ov},
    {"Clínico", "Laudos > Audiométrico > Gerenciar", "dxbtnGerenciarLaudoAudio", L, 3001014,
        "TfrmLaudoAudiometricoCadastro", M, Mo},
    {"Clínico", "Laudos > Audiométrico > Modelos", "dxbtnModelosLaudoAudiometrico", L, 3001015,
        "TfrmModeloRelAudiometrico", M, Mo},
    {"Clínico", "Laudos > PPP", "btnPPP", L, 1, "TfrmCadPPP", 0, Mo},
    // Comercial
    {"Comercial", "Cadastros > Pré-Clientes", "btnPreCliente", L, 2001001, "TfrmCadClienteCRM", 0, Mo},
    {"Comercial", "Cadastros > Ações", "btnCadastroAcoes", L, 1, "TfrmCadAcoes", 0, Mo},
    {"Comercial", "Cadastros > Orçamento", "btnOrcamento", L, 1, "TfrmCadOrcamento", 0, Mo},
    {"Comercial", "Cadastros > Agenda", "btnAgendaComercial", L, 1, "TfrmAcoesAgendadas", 0, Mo},
    {"Comercial", "Cadastros > Relatórios > Ações por vendedor", "btnRelAcoesVendedor", L, 1, "TfrmRelAcoesVendedor", 0,
        Mo},
    // Financeiro
    {"Financeiro", "Cadastro > Tipo Movimento", "btnVisTpMovimento", L, 7001004, "TfrmCadFinTipoMovimento", 0, Mo},
    {"Financeiro", "Cadastro > Condição de Pagamento", "btnVisFinCondPagto", L, 7001005, "TfrmCadFinCondPagamento", 0,
        Mo},
    {"Financeiro", "Cadastro > Categorias", "btnVisFinCategoria", L, 7001006, "TfrmCadFinCategoria", 0, Mo},
    {"Financeiro", "Cadastro > Centro de Custo", "btnVisFinCentroCusto", L, 7001003, "TfrmCadFinCentroCusto", 0, Mo},
    {"Financeiro", "Cadastro > Conta Corrente", "btnVisContaCorrente", L, 7001007, "TfrmCadContaCorrente", 0, Mo},
    {"Financeiro", "Movimentação > Contas a pagar/receber", "btnVisMovimentacao", L, 7004002, "TfrmCadFinLancamento", 0,
        Mo},
    {"Financeiro", "Movimentação > Contas a pagar/receber (drop-down) > Remessa", "btnRemessa", S, 7003001,
        "TfrmFinArquivoRemessa", 0, Mo},
    {"Financeiro", "Movimentação > Contas a pagar/receber (drop-down) > Retorno", "btnRetorno", S, 7003002,
        "TfrmFinArquivoRetorno", 0, Mo},
    {"Financeiro", "Relatórios > Relatórios > [RPS/NFSe] RPS/NFSe", "dxbrbtn1", S, 7005001, "TfrmRelRPSNota", 0, Mo},
    {"Financeiro", "Relatórios > Relatórios > [Títulos] Títulos de Contas a Pagar/Receber", "dxbrbtn2", S, 7005002,
        "TfrmRelTituloFinanceiro", 0, Mo},
    {"Financeiro", "Operações > Nota Fiscal Eletrônica", "dxBarLargeButton4", L, 7002002, "TfrmEmissaoNota", 0, Mo},
    {"Financeiro", "Operações > Faturamento", "btnFaturamento", L, 7002001, "TfrmFinFaturamento", 0, Mo},
    {"Financeiro", "Operações > Baixa de Títulos", "btnOpeBaixaTitulo", L, 7004001, "TfrmFinBaixaLancamento", 0, Mo},
    // Técnico
    {"Técnico", "Técnico > Análise de Risco", "dxbtnAnaliseRisco", L, 4001001, "TfrmAnaliseRiscoCadastro", 0, Mo},
    {"Técnico", "Técnico > Certificados", "dxbtnCertificado", L, 4001015, "TfrmEmpCertificado", 0, Mo},
    {"Técnico", "Técnico > Dimensionar CIPA", "dxbtnDimensionarCIPA", L, 1, "TfrmEmpVerificaCipa", 0, Mo},
    {"Técnico", "Técnico > Documentos", "dxbtnDocumentos", L, 4001001, "TfrmVisualizarDocumento", 0, Mo},
    {"Técnico", "Técnico > Relatórios > [Documentos] Documentos Vencidos", "dxbtnDocumentosVencidos", L, 4001001,
        "TfrmDlgRelDocumento", 0, Mo},
    {"Técnico", "Técnico > Relatórios > [Funcionários] Funcionários Ativos", "dxbtnRelFuncionariosAtivos", L, 4001001,
        "TfrmDlgFuncionarioAtivo", 0, Mo},
    {"Técnico", "Técnico > Relatórios > [Certificados] Certificados a Vencer", "dxbtnRelCertificadoVencido", L, 4001015,
        "TfrmRelCertificadoVencido", 0, Mo},
    {"Técnico", "Técnico > Assinar Documentos", "dxbtnAssinaDocumento", L, 1, "TfrmAssinarDocumento", 0, Mo},
    {"Técnico", "Configurações > Modelos > Certificados", "dxbtnModeloCertificado", L, 4003004,
        "TfrmCertificadoCadastro", 0, Mo},
    {"Técnico", "Configurações > Modelos > Laudos", "dxbtnModeloLaudos", L, 4003002, "TfrmModeloLaudo", 0, Mo},
    {"Técnico", "Configurações > Modelos > PCMSO", "dxbtnModeloPCMSO", L, 4003002, "TfrmModeloPCMSO", 0, Mo},
    {"Técnico", "Configurações > Modelos > PPRA", "dxbtnModeloPPRA", L, 4003001, "TfrmModeloPPRA", 0, Mo},
    {"Técnico", "Configurações > Modelos > Recomendação", "dxbtnModeloRecomendacao", L, 1, "TfrmRecomendacaoCadastro",
        0, Mo},
    // Cadastros
    {"Cadastros", "Geral > Núcleo de Serviços", "btnCadNucleoServico", L, 1001002, "TfrmNucleoCadastro", 0, Mo},
    {"Cadastros", "Geral > Serviços", "btnVisServico", L, 1001019, "TfrmServicoCadastro", 0, Mo},
    {"Cadastros", "Geral > Cidades", "btnCadCidade", L, 7001002, "TfrmCadCidadeISS", 0, Mo},
    {"Cadastros", "Geral > Exames > Cadastro", "dxbtnExames", L, 1001018, "TfrmExameCadastro", M, Mo},
    {"Cadastros", "Geral > Exames > Porte", "btnVisPorteExame", L, 1001016, "TfrmPorteExameManut", 0, Ov},
    {"Cadastros", "Geral > Exames > Tipo", "btnVisTipoExame", L, 1001017, "TfrmTipoExameManut", 0, Ov},
    {"Cadastros", "Geral > Riscos", "btnCadRiscos", L, 1001011, "TfrmRiscosCadastro", 0, Mo},
    {"Cadastros", "Geral > Periculosidade", "btnCadPericulosidade", L, 1, "TfrmPericulosidadeCadastro", 0, Mo},
    {"Cadastros", "Geral > CNAE", "btnVisCNAE", L, 1001013, "TfrmCnaeCadastro", 0, Mo},
    {"Cadastros", "Geral > Modelo de GHE", "dxBarLargeButton7", L, 1, "AbreModeloGHE", 0, Ro},
    {"Cadastros", "Geral > Equipamentos", "dxbtnEquipamentos", L, 4002001, "TfrmEquipamentoCadastro", 0, Mo},
    {"Cadastros", "Geral > Ocupações", "btnVisOcupacao", L, 1, "TfrmOcupacaoCadastro", 0, Mo},
    {"Cadastros", "Geral > EPC", "btnVisEpc", L, 1001015, "TfrmEpcCadastro", 0, Mo},
    {"Cadastros", "Geral > Programas", "btnVisPrograma", L, 1001022, "TfrmProgramaCadastro", 0, Mo},
    {"Cadastros", "Geral > Tipo de Profissional", "btnVisTipoProfissional", L, 1001016, "TfrmTipoProfissionalCadastro",
        0, Mo},
    {"Cadastros", "Geral > EPI", "btnVisEPI", L, 1001014, "TfrmEPICadastro", 0, Mo},
    {"Cadastros", "Exportação > Exportar Pessoas", "btnExpClienteFornecedores", L, 7002001, "TfrmExportaPessoas", 0,
        Mo},
    {"Cadastros", "Exportação > Exportar Faturas", "dxBarLargeButton5", L, 7002001, "TfrmExportaMovimentos", 0, Mo},
    {"Cadastros", "Exportação > Integrar Prestadores", "btnOpeIntegraCred", L, 1, "TfrmIntegracaoGerenciar", 0, Mo},
    // eSocial
    {"eSocial", "Gerenciamento > Monitoramento", "btnVisMoveSocial", L, 1, "TfrmControleeSocialGerenciar", 0, Mo},
    // Ajuda
    {"Ajuda", "Suporte > Acesso Remoto", "btnOpeAcessoRemoto", L, 1, "AjudaAcessoRemoto", 0, Ro},
    {"Ajuda", "Suporte > Fale Conosco", "btnOpeFaleConosco", L, 1, "AjudaFaleConosco", 0, Ro},
    {"Ajuda", "Suporte > Portal de Ajuda", "btnOpePortalAjuda", L, 1, "AjudaPortalAjuda", 0, Ro},
    {"Ajuda", "Suporte > Reporte um Problema", "btnOpeReportarProblema", L, 1, "AjudaReporteProblema", 0, Ro},
    // Backstage
    {"Backstage", "Minha Conta", "btnMinhaConta", L, 1, "TfrmUsuarioManut", 0, Mo},
    {"Backstage", "Trocar Senha", "btnTrocaSenha", L, 1, "MostraRedefinicaoSenha", 0, Ro},
    {"Backstage", "Grupos de Acesso", "btnGrupoAcesso", L, 1001001, "TfrmGrupoAcessoCadastro", 0, Mo},
    {"Backstage", "Níveis de Acesso", "btnNivelAcesso", L, 1001009, "TfrmNivelAcesso", 0, Ov},
    {"Backstage", "Usuários", "btnUsuários", L, 1001007, "TfrmUsuarioCadastro", 0, Mo},
    {"Backstage", "Logoff", "dxbtnLogoff", L, 1, "Logoff", 0, Ro},
    {"Backstage", "Relatorios", "btnCadRelatorio", S, 0, "TfrmRelatorioCadastro", 0, Mo},
    // Status bar
    {"Status", "Histórico de Acessos", "dxBtnHistoricoLogin", L, 1, "TfrmHistoricoAcesso", 0, Mo},
};

// Each name is spelled exactly as in the first field of its rows. Backstage and Status also head
// rows in the table but are left out here, so going through these names alone does not reach every
// entry. The elements are plain char pointers: compare their text, since equal literals need not
// share an address.
const std::vector<const char*> kAbas
    = {"Administrativo", "Clínico", "Comercial", "Financeiro", "Técnico", "Cadastros", "eSocial", "Ajuda"};

// Like the table, this is built before main() runs, and C++ leaves the order between source files
// open. The functions below must therefore not be called from another file's static initialiser,
// which could run before these objects exist.
const QString kSemServico = QStringLiteral("Núcleo sem acesso a esse tipo de Serviço");

// Tells the user of a refusal already decided by VerificaPortao; it tests no flag of the session
// itself. The text is the same either way and only the box differs: Agenda, with Info, goes
// through MsgInformacao, while Clientes, with Any alone, gets the box titled "Atenção" with a
// single Ok button.
void recusaModulo(unsigned portao)
{
    if (portao & MsgInfoBox)
        MsgInformacao(kSemServico);
    else
        qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Atenção"), kSemServico, qv::Ok, qv::Ok});
}

} // namespace

// Hands out the table itself, not a copy. It is const and never grows, so references and pointers
// to its rows stay valid until the program's static objects are destroyed.
const std::vector<EntradaMenu>& EntradasMenu()
{
    return kEntradas;
}

const std::vector<const char*>& AbasMenu()
{
    return kAbas;
}

// Returns the first row whose component name equals the given one, or null when there is none,
// which the caller has to check before using it. The result points into the table and must not be
// deleted. The match is exact and case-sensitive: "btnppp" does not find "btnPPP".
const EntradaMenu* EntradaPorComponente(const QString& componente)
{
    // Names are decoded as UTF-8 because some carry accents, such as "btnServiços" and
    // "btnUsuários"; read in another encoding they would not match. The scan is linear and
    // converts a name per row, which suits a lookup per click better than one in a tight loop.
    for (const EntradaMenu& e : kEntradas)
        if (componente == QString::fromUtf8(e.componente))
            return &e;
    return nullptr;
}

// Tests the gates in a fixed order, post, M, Any and Func, and stops at the first that refuses, so
// the user sees one message even if several would fail. A mask of 0 returns true without reading
// the session. This is not a silent query: each refusal opens a message, so it belongs at the
// moment a command is used, not in code that merely refreshes the state of buttons.
bool VerificaPortao(unsigned portao)
{
    // The module flags are text and are compared exactly. The M and Any gates refuse only on "N",
    // so any other value lets the user through, whereas Func asks for an explicit "S". A change in
    // how the session fills the flags affects the gates differently.
    const QString N = QStringLiteral("N");
    const QString Sim = QStringLiteral("S");
    // A PatCodigo of 0 counts as no post selected. Liberação, with Post | PostErr | M, then shows
    // the error box, and Agenda, with Post | M | Info, shows the information box; in both cases
    // ModuloM is not looked at. The Info bit plays no part in this message.
    if ((portao & PortaoPosto) && Sessao.PatCodigo == 0) {
        const QString texto = QStringLiteral("Não existe Posto de Atendimento Selecionado!");
        if (portao & PostoErro)
            MensagemErro(texto, QStringLiteral("Atenção"));
        else
            MsgInformacao(texto);
        return false;
    }
    // "N" in ModuloM is enough to refuse here, whatever ModuloS and ModuloA hold.
    if ((portao & PortaoM) && Sessao.ModuloM == N) {
        recusaModulo(portao);
        return false;
    }
    // Refuses only when all three flags are "N"; a single module is enough to pass. With M = N, S
    // = S and A = N, Clientes gets through, while a row gated by M is refused.
    if ((portao & PortaoAny) && Sessao.ModuloM == N && Sessao.ModuloS == N && Sessao.ModuloA == N) {
        recusaModulo(portao);
        return false;
    }
    // Stricter than Any: it takes M = S alone, or M = N with both S and A at "S". With M = N, S =
    // S and A = N, the Any gate passes but this one refuses, so Clientes is allowed and
    // Funcionários is not. The inner test for M = N matters too: if M held some third value, S and
    // A at "S" would not be enough.
    if ((portao & PortaoFunc)
        && !(Sessao.ModuloM == Sim || (Sessao.ModuloM == N && Sessao.ModuloS == Sim && Sessao.ModuloA == Sim))) {
        recusaModulo(portao);
        return false;
    }
    // Reached when no requested gate refused; bits that only choose a message box, set without a
    // gate, also end here.
    return true;
}

} // namespace qv::core
