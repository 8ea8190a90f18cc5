/*
 * Holds three process-wide tables that map a name to a screen factory, a plain routine or a
 * routine that exchanges values, so that callers need only the name. A name has to be registered
 * before it is looked up. An unknown name is reported quietly by CriaTela and ExecutaRotina
 * through their result, while ChamaRotina also shows the user a notice. That notice takes its
 * wording from a fixed table of feature names, which is independent of what is registered.
 */
#include "core/registro/telas.h"

#include "core/util/mensagens.h"

#include <QHash>

#include <utility>

namespace qv::core {

namespace {

QHash<QString, FabricaTela>& telas()
{
    // Built on the first call, so the table exists whenever a registration arrives, whatever order
    // the program's files are initialised in. The other two tables work the same way.
    static QHash<QString, FabricaTela> t;
    return t;
}

QHash<QString, Rotina>& rotinas()
{
    static QHash<QString, Rotina> r;
    return r;
}

QHash<QString, RotinaValores>& rotinasValores()
{
    static QHash<QString, RotinaValores> r;
    return r;
}

} // namespace

void RegistraTela(const QString& classe, FabricaTela fabrica)
{
    // Inserting under a name already present replaces the earlier factory: the last registration
    // wins, with no warning. The same holds for both kinds of routine.
    telas().insert(classe, std::move(fabrica));
}

bool TelaRegistrada(const QString& classe)
{
    return telas().contains(classe);
}

QStringList TelasRegistradas()
{
    QStringList classes = telas().keys();
    // QHash gives its keys in no fixed order, so without the sort the list could differ from one
    // run to the next.
    classes.sort();
    return classes;
}

std::unique_ptr<QDialog> CriaTela(const QString& classe, QWidget* dono)
{
    const auto it = telas().constFind(classe);
    if (it == telas().constEnd())
        return nullptr;
    // The factory's raw pointer passes straight to the caller's unique_ptr. When the factory also
    // makes `dono` the Qt parent, as the template RegistraTela does by handing it to the
    // constructor, the dialog must be destroyed or released before `dono` is, or both would delete
    // it.
    return std::unique_ptr<QDialog>((*it)(dono));
}

void RegistraRotina(const QString& nome, Rotina rotina)
{
    rotinas().insert(nome, std::move(rotina));
}

bool RotinaRegistrada(const QString& nome)
{
    return rotinas().contains(nome);
}

bool ExecutaRotina(const QString& nome)
{
    const auto it = rotinas().constFind(nome);
    if (it == rotinas().constEnd())
        return false;
    const Rotina r = *it; // a copy: the routine may register others
    r();
    // True means that the routine was found and ran, not that its work succeeded, since a Rotina
    // returns nothing.
    return true;
}

void RegistraRotinaValores(const QString& nome, RotinaValores rotina)
{
    // This table is separate from the one for plain routines: a name registered here is not found
    // by ExecutaRotina or RotinaRegistrada, and the same name may stand in both.
    rotinasValores().insert(nome, std::move(rotina));
}

bool RotinaValoresRegistrada(const QString& nome)
{
    return rotinasValores().contains(nome);
}

namespace {

// What the user is told a feature called by name is: the screens and routines
// that one subsystem asks of another by name, in the user's words.
const QHash<QString, QString>& nomesRecursos()
{
    // The lambda fills the table once, on the first call, and later calls share the result, so
    // references into it stay valid until the program ends.
    static const QHash<QString, QString> nomes = [] {
        // Keys must match exactly, including case, the names that callers pass. Several keys may
        // share one text, as PesquisaEmpresa and TfrmEmpresaPesquisa do, but a repeated key would
        // keep only its last text.
        const std::pair<const char*, const char*> itens[] = {
            // Administration and registry.
            {"AutenticaUsuarioMaster", "Autenticação do Usuário Master"},
            {"TfrmEmpMovMotivo", "Motivo da Movimentação da Empresa"},
            {"PesquisaEmpresa", "Pesquisa de Empresas"},
            {"TfrmEmpresaPesquisa", "Pesquisa de Empresas"},
            {"PesquisaProfissionais", "Pesquisa de Profissionais"},
            {"TfrmPrestadorPesquisa", "Pesquisa de Profissionais"},
            {"TfrmEmpProfissionalManut", "Profissionais da Empresa"},
            {"TfrmTerceiroPesquisa", "Pesquisa de Terceiros"},
            {"TfrmFuncionarioCadastro.ExecutarImportacao", "Importação de Funcionários"},
            {"TfrmFuncionarioCadastro.ImportarLocacao", "Importação de Locação de Funcionários"},
            {"TImportacaoFuncionario.ImportarPlanilha.Exames", "Importação de Exames Realizados"},
            {"TImportacaoCliente.ImportarPlanilha", "Importação de Clientes"},
            {"TImportacaoPrestador.ImportarPlanilha", "Importação de Prestadores"},
            {"ConsultaCNPJ", "Consulta de CNPJ na Receita Federal"},
            {"TfrmCnaeCadastro.CriarCNAE", "Cadastro de CNAE"},
            {"TfrmPostoTrabalhoManut.CriarPostoTrabalho", "Cadastro de Posto de Trabalho"},
            {"TfrmSetorPesquisa", "Pesquisa de Setores"},
            {"TfrmEmpSetorPesquisa", "Pesquisa de Setores"},
            {"TfrmCargoPesquisa", "Pesquisa de Cargos"},
            {"TfrmDeficienciaCadastro", "Cadastro de Deficiências"},
            {"TfrmNucleoParametroCadastro", "Parâmetros do Núcleo"},
            {"TdmArqFinanceiro", "Módulo Financeiro"},
            {"dmArqComercial.cdsCadClienteContato", "Contatos do Cliente no Comercial"},
            // Risk analysis.
            {"AbreAnaliseRisco", "Análise de Risco"},
            {"ConfEmpresa", "Validação da Empresa da Análise de Risco"},
            {"TfrmAnaliseRiscoManut", "Manutenção da Análise de Risco"},
            {"TfrmAnaliseRiscoAtivacao", "Ativação da Análise de Risco"},
            {"TfrmCopiaAnaliseRisco", "Cópia de Análise de Risco"},
            {"TfrmPesquisaAnaliseRisco", "Pesquisa de Análise de Risco"},
            {"TfrmAnaliseRiscoCadRisco", "Riscos do GHE"},
            {"TfrmAnaliseRiscoCadRisco.IncluirRisco", "Inclusão de Risco no GHE"},
            {"TfrmAnaliseRiscoCadRisco.EditarRisco", "Edição de Risco do GHE"},
            {"TfrmTipoPericulosidadePesquisa", "Pesquisa de Tipos de Periculosidade"},
            // Medicine.
            {"PesquisaExame", "Pesquisa de Exames"},
            {"TfrmExamePesquisa", "Pesquisa de Exames"},
            {"TfrmPesqExame.PesquisarExame", "Pesquisa de Exames"},
            {"TfrmAtendimentoExterno", "Atendimento Externo"},
            {"ImprimirGuiaEncaminhamento", "Impressão da Guia de Encaminhamento"},
            {"TfrmDlgRelGuia", "Guia de Encaminhamento"},
            {"TfrmDlgRelGuiaExtra", "Guia de Exames Extras"},
            {"TfrmAteOrdemFila", "Ordem da Fila de Atendimento"},
            {"GerarSenhaCodigo", "Senha de Acesso do Funcionário"},
            {"TfrmGeraASORapido.EmitirASOAtendimento", "ASO Rápido"},
            {"ImprimirASO", "Impressão do ASO"},
            {"ImprimirASOGrafica", "Impressão do ASO Pré-impresso"},
            {"PrepararImpressaoClinico", "Impressão do Exame Clínico"},
            {"ImprimirASOAgendamento", "Impressão do ASO do Agendamento"},
            {"ManterCAT", "Comunicação de Acidente de Trabalho (CAT)"},
            {"ManterAfastamento", "Afastamentos"},
            {"TfrmFunAtestadoManut", "Atestado Médico"},
            {"TfrmAvaliacaoClinicaCadastro.Editar", "Avaliação Clínica"},
            {"TfrmAvaliacaoPsicologicaCadastro.Editar", "Avaliação Psicológica"},
            {"TfrmAvaliacaoClinicaCadastro.Imprimir", "Impressão da Avaliação Clínica"},
            {"TfrmAvaliacaoPsicologicaCadastro.Imprimir", "Impressão da Avaliação Psicológica"},
            {"TfrmFunExaDinamometrico", "Exame Dinamométrico"},
            {"TfrmFunExaAudiometria", "Audiometria"},
            {"TfrmFunExaAcuidade", "Acuidade Visual"},
            {"TfrmAteEletro", "Eletrocardiograma e Eletroencefalograma"},
            {"TfrmFunExaClinicoSelMedico", "Escolha do Médico do Exame Clínico"},
            {"TfrmFunExaComplementarManut", "Exame Complementar"},
            {"TfrmConfirmaExameComplementar", "Confirmação de Exame Complementar"},
            {"ImprimirAudiometriaBranco", "Impressão da Audiometria em Branco"},
            {"TfrmExternoPreparacao", "Preparação de Sessão Externa"},
            // Documents.
            {"RelacionarProfissionalAssinatura", "Assinatura Digital do Profissional"},
            {"TRichEditor.EditarTexto", "Editor de Texto"},
            // eSocial.
            {"ImportaS1060", "Importação de Ambientes do eSocial (S-1060)"},
            // Billing and commercial.
            {"TfrmReciboEmissao", "Emissão de Recibos"},
            {"TfrmReciboEmissao.btnEmiteReciboClick", "Emissão de Recibos"},
            {"TfrmVendedorClienteModal.ModalVendedorCliente", "Vendedores do Cliente"},
            {"TfrmEmpExameManut", "Preço de Exame da Empresa"},
            {"TfrmEmpFaturamento", "Adicional de Faturamento da Empresa"},
            {"TfrmEmpFaturamentoFixo", "Faturamento Fixo da Empresa"},
            {"TfrmAjusteFatFixo", "Reajuste do Faturamento Fixo"},
            {"TfrmGrupoFaturamentoManut", "Grupo de Faturamento"},
            {"TfrmFatFinanceiro.ExportarParaFinanceiro", "Exportar para o Financeiro"},
            {"TfrmEmpresaProfissionalPesquisa", "Pesquisa de Empresa e Profissional"},
        };
        QHash<QString, QString> h;
        // The keys are plain ASCII, for which Latin-1 is enough. The texts carry accents and are
        // decoded as UTF-8, so this source has to stay in that encoding or the user would see
        // garbled words.
        for (const auto& [nome, texto] : itens)
            h.insert(QString::fromLatin1(nome), QString::fromUtf8(texto));
        return h;
    }();
    return nomes;
}

} // namespace

QString NomeRecurso(const QString& nome)
{
    const QHash<QString, QString>& nomes = nomesRecursos();
    // The full name is tried first so that an action with its own entry beats its screen:
    // "TfrmReciboEmissao.btnEmiteReciboClick" is found here. An unlisted "TfrmReciboEmissao.Outra"
    // is cut at the first dot and gives the text of "TfrmReciboEmissao". An unlisted action of
    // TfrmCnaeCadastro gives an empty string, because that screen has no entry of its own.
    auto it = nomes.constFind(nome);
    // A routine of a screen ("TfrmX.Acao") not named by itself: the screen's name.
    if (it == nomes.constEnd() && nome.contains(QLatin1Char('.')))
        it = nomes.constFind(nome.section(QLatin1Char('.'), 0, 0));
    return it == nomes.constEnd() ? QString() : *it;
}

QString RecursoIndisponivel(const QString& nome)
{
    // Only the wording is looked up, not whether the name is registered, so callers decide for
    // themselves when the notice applies. For example, "PesquisaExame" ends the sentence with ":
    // Pesquisa de Exames."
    const QString recurso = NomeRecurso(nome);
    // A class or routine name means nothing to the user: one without a name in
    // words is told without it.
    if (recurso.isEmpty())
        return QStringLiteral("Recurso ainda não disponível nesta versão.");
    return QStringLiteral("Recurso ainda não disponível nesta versão: %1.").arg(recurso);
}

bool ChamaRotina(const QString& nome, QVariantMap& valores)
{
    const auto it = rotinasValores().constFind(nome);
    if (it == rotinasValores().constEnd()) {
        // `valores` is left untouched on this path. The false that follows looks the same as a
        // routine's own false, so a caller that must tell them apart, or wants no message, asks
        // RotinaValoresRegistrada first.
        MsgInformacao(RecursoIndisponivel(nome));
        return false;
    }
    const RotinaValores r = *it; // a copy: the routine may register others
    // The map goes by reference, so what the routine writes reaches the caller directly, even when
    // it returns false.
    return r(valores);
}

void EsqueceRegistro(const QString& nome)
{
    // One name may be in any of the three tables, so each is cleared; removing an absent key does
    // nothing. The feature's wording stays, so ChamaRotina can still name it in its notice.
    telas().remove(nome);
    rotinas().remove(nome);
    rotinasValores().remove(nome);
}

} // namespace qv::core
