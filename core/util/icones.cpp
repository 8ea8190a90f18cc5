#include "core/util/icones.h"

#include "platform/ui/style.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <iterator>

namespace {

struct Par {
    const char* chave;
    const char* icone;
};

// Chosen by what the entry opens.
const Par kMenu[] = {
    {"dxbtnClientes", "view-institution"},
    {"dxbtnTerceiros", "user-others"},
    {"dxbtnProfissionais", "im-user"},
    {"dxbtnRelAnual", "view-calendar"},
    {"btnExternoVencido", "view-calendar-upcoming-events"},
    {"dxbtnRelDadosEmpresa", "documentinfo"},
    {"dxbtnRelEmpresas", "view-list-details"},
    {"dxBtnRelVidasAtivas", "view-process-users"},
    {"dxbtnRelAdmFaturamento", "view-financial-list"},
    {"dxbtnRelAdmPreviaFaturamento", "document-preview"},
    {"dxbtnRelAvulsaFaturamento", "view-financial-list"},
    {"dxbtnAvulsaPreviaFaturamento", "document-preview"},
    {"dxbtnRelAdicionaisFaturamento", "view-financial-category-add"},
    {"dxbtnRelControleFaturamentoMensal", "view-calendar-month"},
    {"dxbtnRelEmpresasRestricao", "view-financial-account-closed"},
    {"dxbtnRelFatPrestadoresServico", "view-financial-transfer-reconcile"},
    {"dxbtnRelFatTerceiros", "view-financial-list"},
    {"dxbtnPreviaFatTerceiro", "document-preview"},
    {"btnVisParceiroFaturamento", "tag-people"},
    {"dxbtnRelDadosProfissionais", "user-properties"},
    {"dxbtnRelFaturamentoXPagamento", "office-chart-bar"},
    {"dxbtnRelHorarioAtendimento", "view-time-schedule"},
    {"dxbtnRegrasLiberacao", "view-form-action"},
    {"btnAgendamento", "view-calendar-day"},
    {"dxBarLargeButton6", "meeting-attending"},
    {"btnCadFuncionario", "system-users"},
    {"btnIncAfastamento", "im-user-away"},
    {"btnIncCat", "messagebox_warning"},
    {"btnVisLiberacao", "approved"},
    {"dxbtnSolicitacao", "view-pim-tasks-pending"},
    {"btnAprovacaoAtendimento", "dialog-ok-apply"},
    {"btnServiços", "tools"},
    {"dxbtnAtestadosMedicos", "document-sign"},
    {"dxbtnRankingAtestados", "view-statistics"},
    {"dxbtnDivergenciaAtendimento", "kr_comparedirs"},
    {"btnVisRelPosAtendimento", "view-calendar-list"},
    {"dxbtnEtiquetas", "label"},
    {"dxbtnAsosPeriodo", "view-calendar-week"},
    {"dxbtnAudiometriasSemGrafico", "headphones"},
    {"dxbtnAudiometrias", "office-chart-line"},
    {"btnRelCondutaAudio", "player-volume"},
    {"dxbtnExamesAlterados", "flag-red"},
    {"dxbtnExaClinicoAnamnese", "edit-comment"},
    {"dxbtnExaPendente", "chronometer"},
    {"dxbtnExaRealizado", "checkmark"},
    {"btnEtqFuncionario", "label"},
    {"dxbtnFuncionariosAtivos", "view-process-users"},
    {"dxbtnProtocoloEntrega", "document-send"},
    {"dxbtnExaRealizadoPrest", "checkmark"},
    {"dxbtnEmissaoRecibos", "document-print"},
    {"btnGerenciarMédicos", "user-group-properties"},
    {"dxbtnGerenciarLaudoAudio", "document-edit"},
    {"dxbtnModelosLaudoAudiometrico", "template"},
    {"btnPPP", "view-form"},
    {"btnPreCliente", "contact-new"},
    {"btnCadastroAcoes", "view-task"},
    {"btnOrcamento", "view-financial-budget"},
    {"btnAgendaComercial", "view-calendar-day"},
    {"btnRelAcoesVendedor", "office-chart-pie"},
    {"btnVisTpMovimento", "view-financial-category"},
    {"btnVisFinCondPagto", "view-currency-list"},
    {"btnVisFinCategoria", "view-categories-expenditures"},
    {"btnVisFinCentroCusto", "view-group"},
    {"btnVisContaCorrente", "view-bank"},
    {"btnVisMovimentacao", "view-financial-account-checking"},
    {"btnRemessa", "cloud-upload"},
    {"btnRetorno", "cloud-download"},
    {"dxbrbtn1", "document-print-preview"},
    {"dxbrbtn2", "view-financial-list"},
    {"dxBarLargeButton4", "taxes-finances"},
    {"btnFaturamento", "view-financial-account-cash"},
    {"btnOpeBaixaTitulo", "view-financial-transfer-reconciled"},
    {"dxbtnAnaliseRisco", "security-low"},
    {"dxbtnCertificado", "view-certificate"},
    {"dxbtnDimensionarCIPA", "user-group-new"},
    {"dxbtnDocumentos", "document-multiple"},
    {"dxbtnDocumentosVencidos", "view-calendar-upcoming-events"},
    {"dxbtnRelFuncionariosAtivos", "view-process-users"},
    {"dxbtnRelCertificadoVencido", "view-certificate-sign"},
    {"dxbtnAssinaDocumento", "document-edit-sign"},
    {"dxbtnModeloCertificado", "view-certificate-add"},
    {"dxbtnModeloLaudos", "story-editor"},
    {"dxbtnModeloPCMSO", "document-new-from-template"},
    {"dxbtnModeloPPRA", "view-form"},
    {"dxbtnModeloRecomendacao", "edit-comment"},
    {"btnCadNucleoServico", "go-home"},
    {"btnVisServico", "tools"},
    {"btnCadCidade", "globe"},
    {"dxbtnExames", "view-list-details"},
    {"btnVisPorteExame", "view-sort"},
    {"btnVisTipoExame", "tag"},
    {"btnCadRiscos", "messagebox_warning"},
    {"btnCadPericulosidade", "edit-bomb"},
    {"btnVisCNAE", "view-list-tree"},
    {"dxBarLargeButton7", "object-group"},
    {"dxbtnEquipamentos", "tool-measure"},
    {"btnVisOcupacao", "user-identity"},
    {"btnVisEpc", "security-medium"},
    {"btnVisPrograma", "project-development"},
    {"btnVisTipoProfissional", "edit-find-user"},
    {"btnVisEPI", "security-high"},
    {"btnExpClienteFornecedores", "document-export"},
    {"dxBarLargeButton5", "document-export-table"},
    {"btnOpeIntegraCred", "folder-sync"},
    {"btnVisMoveSocial", "view-process-all"},
    {"btnOpeAcessoRemoto", "network-connect"},
    {"btnOpeFaleConosco", "call-start"},
    {"btnOpePortalAjuda", "help-contents"},
    {"btnOpeReportarProblema", "tools-report-bug"},
    {"btnMinhaConta", "user"},
    {"btnTrocaSenha", "password-generate"},
    {"btnGrupoAcesso", "user-group-properties"},
    {"btnNivelAcesso", "object-locked"},
    {"btnUsuários", "system-users"},
    {"dxbtnLogoff", "system-log-out"},
    {"btnCadRelatorio", "office-report"},
    {"dxBtnHistoricoLogin", "view-history"},
};

const Par kSubMenus[] = {
    {"Relatórios", "office-report"},
    {"Empresas Administradas", "view-institution"},
    {"Empresas Avulsas", "view-institution"},
    {"Terceiros", "user-others"},
    {"Audiométrico", "headphones"},
    {"Exames", "view-list-details"},
    {"Modelos", "template"},
};

QPixmap desenha(const QString& arquivo, int lado, qreal escala)
{
    QSvgRenderer r(arquivo);
    if (!r.isValid())
        return {};
    QImage img(qRound(lado * escala), qRound(lado * escala), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    r.render(&p, QRectF(0, 0, img.width(), img.height()));
    p.end();
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(escala);
    return pm;
}

template <size_t N>
const char* procura(const Par (&tabela)[N], const QString& chave)
{
    for (const Par& p : tabela)
        if (chave == QString::fromUtf8(p.chave))
            return p.icone;
    return nullptr;
}

} // namespace

QIcon IconeTema(const QString& nome)
{
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(nome); it != cache.constEnd())
        return *it;
    QIcon icone;
    for (const int lado : {16, 32}) {
        const QString arquivo = QStringLiteral(":/quilvane/icones/%1/%2.svg").arg(lado).arg(nome);
        if (!QFile::exists(arquivo))
            continue;
        for (const qreal escala : {1.0, 2.0}) {
            const QPixmap pm = desenha(arquivo, lado, escala);
            if (pm.isNull())
                continue;
            icone.addPixmap(pm, QIcon::Normal);
            icone.addPixmap(qv::ui::DisabledPixmap(pm), QIcon::Disabled);
        }
    }
    cache.insert(nome, icone);
    return icone;
}

QString NomeIconeMenu(const QString& componente)
{
    const char* n = procura(kMenu, componente);
    return n ? QString::fromUtf8(n) : QString();
}

QIcon IconeMenu(const QString& componente)
{
    const QString n = NomeIconeMenu(componente);
    return n.isEmpty() ? QIcon() : IconeTema(n);
}

QIcon IconeSubMenu(const QString& legenda)
{
    const char* n = procura(kSubMenus, legenda);
    return n ? IconeTema(QString::fromUtf8(n)) : QIcon();
}
