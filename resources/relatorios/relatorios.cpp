/*
 * Serves the report templates compiled into the program. modelosRelatorio walks a fixed table and
 * returns name, description and content for the report table, while modeloProprio reads one
 * template from the separate short list in modelosProprios. Both take their files from the same
 * resource folder, which they register before opening anything.
 */
#include "resources/relatorios/relatorios.h"

#include <QFile>

// Q_INIT_RESOURCE declares a function in the global namespace and cannot be used inside another
// one, so this helper sits outside qv::resources. Calling it again does no harm, which is why both
// readers simply call it.
static void iniciaRelatorios()
{
    Q_INIT_RESOURCE(relatorios);
}

namespace qv::resources {

QVector<ModeloRelatorio> modelosRelatorio()
{
    // Plain pointers to literals, so the table needs no construction at run time; the QString
    // values are made further down, for the templates that are found.
    struct Item {
        const char* nome;
        const char* descricao;
    };
    // The order here is the order of the returned vector. A new template needs its row here as
    // well as its file in the resource, and the name must match the file letter for letter, since
    // resource paths are case-sensitive: "atestadohoras.fr3" would not be found as
    // "AtestadoHoras.fr3".
    static const Item itens[] = {
        {"RestricaoFinanceira.fr3", "Empresas com Restrição Financeira"},
        {"InsalubPericulo.fr3", "Laudo de Insalubridade / Periculosidade"},
        {"PPRA.fr3", "Programa de Prevenção de Riscos Ambientais"},
        {"PCMSO.fr3", "Programa de Controle Médico de Saúde Ocupacional"},
        {"CapaLaudos.fr3", "Capa dos Programas e Laudos"},
        {"Protocolentrega.fr3", "Protocolo de Entrega de Documentação"},
        {"CertificadoPCMSO.fr3", "Certificado de PCMSO"},
        {"FunInsPer.fr3", "Funcionários Insalubridade / Periculosidade"},
        {"ClinicoASO.fr3", "ASO e Ficha Clínica"},
        {"ASOGraficaHT.fr3", "ASO em Formulário Gráfico"},
        {"Encaminhamento.fr3", "Encaminhamento Médico"},
        {"Receituario.fr3", "Receituário"},
        {"PPP.fr3", "Perfil Profissiográfico Previdenciário"},
        {"AudioGraf.fr3", "Audiometria Tonal"},
        {"EncaminhamentoAudiometria.fr3", "Encaminhamento da Audiometria"},
        {"Atendimento.fr3", "Atendimentos do Dia"},
        {"atestadohoras.fr3", "Atestado de Horas"},
        {"FunDeficiencia.fr3", "Declaração de Deficiência"},
        {"RelLaudoAudiometrico.fr3", "Laudo Audiométrico"},
        {"Acuidade.fr3", "Exame de Acuidade Visual"},
        {"ExaDinamometrico.fr3", "Exame Dinamométrico"},
        {"AvaliacaoClinica.fr3", "Avaliação Clínica"},
        {"AvaliacaoPsicologica.fr3", "Avaliação Psicológica"},
        {"Protocolo.fr3", "Protocolo de Entrega de Exames e ASOs"},
        {"GuiaEncaminhamento.fr3", "Guia de Encaminhamento"},
        // The report dialogs of the main window.
        {"ExamesAlterados.fr3", "Exames Alterados"},
        {"FunAtestado.fr3", "Atestados Médicos"},
        {"FunAtestadoRanking.fr3", "Ranking de Atestados Médicos"},
        {"RelDivergencia.fr3", "Divergências de Atendimento"},
        {"Exaclinicoamnese.fr3", "Exames Clínicos sem Anamnese"},
        {"RelFuncionarioAtivo.fr3", "Funcionários Ativos"},
        {"ProfDados.fr3", "Dados dos Profissionais"},
        {"AdicionalFat.fr3", "Adicionais de Faturamento"},
        {"FaturamentoPagamentoPrestador.fr3", "Faturamento x Pagamento do Prestador"},
        {"FaturamentoPagamento.fr3", "Faturamento x Pagamento da Empresa"},
        {"Empresas.fr3", "Relatório de Empresas"},
        {"ProHorarioAtendimento.fr3", "Horário de Atendimento"},
        {"PosAtendimento.fr3", "Posição de Atendimento"},
        {"RelCertificadoVencido.fr3", "Certificados a Vencer"},
        {"Relvidasativas.fr3", "Vidas Ativas"},
        {"ExternoVencido.fr3", "Atendimentos Externos Vencidos"},
        {"ReciboPagamento.fr3", "Recibo de Pagamento"},
        // The training certificates.
        {"Certificados.fr3", "Certificados de Treinamento"},
        {"ConteudoProgramatico.fr3", "Conteúdo Programático do Treinamento"},
        {"CertListaPresenca.fr3", "Lista de Presença do Treinamento"},
        {"ExaRealizados.fr3", "Exames Realizados"},
        {"FatAvulso.fr3", "Faturamento Avulso"},
        // The company billing.
        {"FatFixo.fr3", "Faturamento Mensal"},
        {"PreviaFaturamentoAdm.fr3", "Prévia de Faturamento - Administradas"},
        {"PreviaFaturamentoAvulso.fr3", "Prévia de Faturamento - Avulsas"},
        {"ControleFaturamento.fr3", "Controle de Faturamento Mensal"},
        // Paying the providers and the partners.
        {"ProfFaturamento.fr3", "Faturamento de Prestadores"},
        {"ParceiroFaturamento.fr3", "Faturamento de Parceiros"},
        {"PreviaFaturamentoTerceiro.fr3", "Prévia de Faturamento - Terceiros"},
        {"DadosEmpresa.fr3", "Dados da Empresa"},
        // The CRM: the pre-client sheet.
        {"DadosPreCliente.fr3", "Ficha do Pré-Cliente"},
        // The quote document (printing, revisions and the filing into the companies).
        {"OrcamentoNovo.fr3", "Orçamento"},
        // The NFS-e.
        {"DANFSE.fr3", "DANFSe - Documento Auxiliar da NFS-e"},
        // The pending exams with their quote and referrals, the annual exams, the audiometries.
        {"RelExaPendente.fr3", "Exames Pendentes"},
        {"RelExaPendOrcamento.fr3", "Orçamento de Exames Pendentes"},
        {"FichaEncaminhamento.fr3", "Solicitação de Exames"},
        {"FichaEncaminhamentoEmpresa.fr3", "Guia de Encaminhamento ao Prestador"},
        {"RelAnual.fr3", "Relatório Anual de Exames"},
        {"Audiometria.fr3", "Audiometrias"},
        {"AudiometriaConduta.fr3", "Condutas Audiométricas"},
        // The financial statement of the manual settlement.
        {"ExtratoFinanceiro.fr3", "Extrato Financeiro"},
        // The labels, the finance titles, RPS and notes, actions per seller, expired documents.
        {"EndEmpresa.fr3", "Etiquetas de Endereço das Empresas"},
        {"EtqFuncionario.fr3", "Etiquetas de Funcionários"},
        {"RelTituloFin.fr3", "Títulos de Contas a Pagar/Receber"},
        {"RPSNotas.fr3", "Relatório de RPS/Notas"},
        {"RelFaturamento.fr3", "Relação de Faturamento"},
        {"AcoesVendedor.fr3", "Ações por Vendedor"},
        {"TecDocumento.fr3", "Documentos Vencidos"},
        // The walk-in receipts: the receipt and the list of the issued ones.
        {"Recibos.fr3", "Recibos"},
    };
    // Without this the files could be missing from the resource system when the code sits in a
    // static library, and the loop would then skip them and return an empty vector.
    iniciaRelatorios();
    QVector<ModeloRelatorio> out;
    for (const Item& i : itens) {
        QFile f(QStringLiteral(":/quilvane/relatorios/") + QLatin1String(i.nome));
        // A row whose file is not in the resource is left out without a message, so the result can
        // be shorter than the table and callers should not rely on positions in it.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The fields are filled by position: name, description, content. The description is
        // decoded as UTF-8 because of accents such as those in "Receituário". For "PPP.fr3" the
        // content is what was read from ":/quilvane/relatorios/PPP.fr3".
        out.append({QString::fromUtf8(i.nome), QString::fromUtf8(i.descricao), f.readAll()});
    }
    return out;
}

// The gate for modeloProprio: a template with a layout of the program's own has to be named here
// to be served, besides being in the resource folder.
QStringList modelosProprios()
{
    return {QStringLiteral("Boleto.fr3")};
}

QByteArray modeloProprio(const QString& nome)
{
    iniciaRelatorios();
    // Checked before the file is opened because the general templates share the folder: "PPRA.fr3"
    // is there for modelosRelatorio, but asking for it here gives an empty array. The comparison
    // is case-sensitive, so "boleto.fr3" is refused too.
    if (!modelosProprios().contains(nome))
        return QByteArray();
    QFile f(QStringLiteral(":/quilvane/relatorios/") + nome);
    // A listed template that cannot be opened also gives an empty array, so the caller cannot tell
    // this case from an unlisted name.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace qv::resources
