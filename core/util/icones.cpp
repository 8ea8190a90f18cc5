/*
 * Maps menu component names and sub-menu captions to icon theme names, and theme names to SVG
 * resources drawn on demand. IconeMenu and IconeSubMenu look the name up in a static table and
 * pass it to IconeTema, which keeps one QIcon per name; its engine, IconeSvg, renders the SVG when
 * a size is asked for and keeps the result. Copies of a QIcon share the engine, so a name's
 * drawings serve the places that show it. The caches have no lock and hold GUI objects, so calls
 * belong on the GUI thread.
 */
#include "core/util/icones.h"

#include "platform/ui/style.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <iterator>

namespace {

// One table row: procura compares chave and returns icone. Both point at string literals, which
// live as long as the program, so the returned pointer stays valid.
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

// Keyed by the visible caption, accents included, so a caption changed in the ribbon needs the
// same change here or it loses its picture.
const Par kSubMenus[] = {
    {"Relatórios", "office-report"},
    {"Empresas Administradas", "view-institution"},
    {"Empresas Avulsas", "view-institution"},
    {"Terceiros", "user-others"},
    {"Audiométrico", "headphones"},
    {"Exames", "view-list-details"},
    {"Modelos", "template"},
};

// Draws the SVG into a square of lado * escala pixels and marks it with that ratio, so it still
// takes up lado logical units: 16 at scale 2 is a 32 by 32 image shown as 16 by 16. A file the
// renderer can't read gives a null pixmap.
QPixmap desenha(const QString& arquivo, int lado, qreal escala)
{
    QSvgRenderer r(arquivo);
    if (!r.isValid())
        return {};
    QImage img(qRound(lado * escala), qRound(lado * escala), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, which would show through wherever the SVG paints
    // nothing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    r.render(&p, QRectF(0, 0, img.width(), img.height()));
    p.end();
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(escala);
    return pm;
}

// Scans in order for an exact, case-sensitive match and returns the first hit, or nullptr when
// there is none. Taking the array by reference keeps its length N for the loop, so one function
// serves both tables. Keys are read as UTF-8 because some carry accents, such as btnServiços.
template <size_t N> const char* procura(const Par (&tabela)[N], const QString& chave)
{
    for (const Par& p : tabela)
        if (chave == QString::fromUtf8(p.chave))
            return p.icone;
    return nullptr;
}

} // namespace

namespace {

// An icon drawn from its 16- and 32-pixel pictures when it is first shown at a
// size, not when it is made: the main window has an icon per menu entry and
// shows few of them at once. Each size and mode is drawn once and kept; the
// disabled look is the program's own.
class IconeSvg final : public QIconEngine {
public:
    IconeSvg(QString arquivo16, QString arquivo32) : m_16(std::move(arquivo16)), m_32(std::move(arquivo32)) { }

    // The copy takes the paths and the pixmaps drawn so far; later drawings go to each engine's
    // own hash.
    QIconEngine* clone() const override { return new IconeSvg(*this); }
    QString key() const override { return QStringLiteral("quilvane-svg"); }

    // As pictures of 16 and 32 pixels do: never larger than the largest one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The limit is 16 when only the small picture is present: a request for 48 by 48 gives 32
        // by 32, or 16 by 16 without m_32. A smaller size passes unchanged.
        const int maior = m_32.isEmpty() ? 16 : 32;
        return size.boundedTo(QSize(maior, maior));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> out;
        if (!m_16.isEmpty())
            out << QSize(16, 16);
        if (!m_32.isEmpty())
            out << QSize(32, 32);
        return out;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Uses the target's pixel ratio so that a dense screen gets a picture drawn at its own
        // resolution; a painter with no device counts as 1.
        const qreal escala = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, escala));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal escala) override
    {
        // The drawing is a square on the shorter side of the bounded size: 40 by 20 becomes 32 by
        // 20 and then lado 20. An empty size gives a null pixmap.
        const QSize real = actualSize(size, mode, state);
        const int lado = qMin(real.width(), real.height());
        if (lado <= 0)
            return {};
        const bool desabilitado = mode == QIcon::Disabled;
        // The key holds what changes the drawing: side, scale and whether it is disabled, so
        // 16/2/1 is the disabled 16 at scale 2. Active and Selected share the normal picture, and
        // state has no effect.
        const QString chave = QStringLiteral("%1/%2/%3").arg(lado).arg(escala).arg(desabilitado);
        if (const auto it = m_feitos.constFind(chave); it != m_feitos.constEnd())
            return *it;
        // Up to 16 the small picture is used and above it the large one; when one is absent the
        // other serves for both. Side 20 with both present draws the 32 picture smaller.
        const QString& arquivo = (lado <= 16 && !m_16.isEmpty()) || m_32.isEmpty() ? m_16 : m_32;
        QPixmap pm = desenha(arquivo, lado, escala);
        if (desabilitado && !pm.isNull())
            pm = qv::ui::DisabledPixmap(pm);
        // A null pixmap from an unreadable file is kept as well, so the file isn't tried again for
        // this key.
        m_feitos.insert(chave, pm);
        return pm;
    }

private:
    QString m_16, m_32;
    QHash<QString, QPixmap> m_feitos;
};

} // namespace

QIcon IconeTema(const QString& nome)
{
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(nome); it != cache.constEnd())
        return *it;
    QString arquivos[2];
    int i = 0;
    // Slot 0 is the 16 picture and slot 1 the 32 one, in the order the IconeSvg constructor takes
    // them; i moves on even when a file is missing, so that slot stays empty.
    for (const int lado : {16, 32}) {
        const QString arquivo = QStringLiteral(":/quilvane/icones/%1/%2.svg").arg(lado).arg(nome);
        if (QFile::exists(arquivo))
            arquivos[i] = arquivo;
        ++i;
    }
    // QIcon takes ownership of the engine.
    const QIcon icone
        = arquivos[0].isEmpty() && arquivos[1].isEmpty() ? QIcon() : QIcon(new IconeSvg(arquivos[0], arquivos[1]));
    // A null icon is cached too, so an unknown name costs the two file checks only once.
    cache.insert(nome, icone);
    return icone;
}

QString NomeIconeMenu(const QString& componente)
{
    const char* n = procura(kMenu, componente);
    return n ? QString::fromUtf8(n) : QString();
}

// A component absent from kMenu gives an empty name and stops here, so IconeTema isn't asked for a
// nameless file.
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
