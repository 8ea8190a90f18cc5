/*
 * Builds the main window from the menu table and runs it from first show to shutdown. The
 * constructor turns the table's rows into actions kept in m_acoes by component name, and a
 * triggered action goes through ExecutaEntrada, which checks the row's gate and then runs a
 * routine or opens a screen. FormShow fills the title and status bar from the session and server
 * and lets GeraMenu apply the access levels; it runs again after a logoff. Errors arrive at
 * ApplicationEvents1Exception, which recognises lost connections by their text and calls
 * Reconecta. The ribbon must be built before the status bar, which borrows one of its actions.
 */
#include "core/main/principal.h"

#include "core/config/configuracao.h"
#include "core/forms/padrao.h"
#include "core/login/loginacesso.h"
#include "core/login/redefinesenha.h"
#include "core/login/servidor.h"
#include "core/login/splash.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/session/usuario.h"
#include "core/util/arquivos.h"
#include "core/util/excecao.h"
#include "core/util/icones.h"
#include "core/util/mensagens.h"
#include "platform/remote/errors.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/ribbon.h"

#include "platform/ui/localizer.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace qv::core;

TfrmMain* frmMain = nullptr;

namespace {

// A help address: a setting of the installation, never a built-in host.
QString endereco(const char* variavel)
{
    // An unset variable gives an empty string, and trimming makes a setting of blanks count as
    // unset too, so callers need only test isEmpty().
    return qEnvironmentVariable(variavel).trimmed();
}

// Opens the address of a help link; without its setting nothing is opened and
// the user is told which setting is missing.
void abreEnderecoAjuda(const QString& link, const char* variavel, const QString& endereco)
{
    if (endereco.isEmpty()) {
        MsgAlerta(QStringLiteral("O endereço de \"%1\" não está configurado. Defina a variável de ambiente %2.")
                      .arg(link, QString::fromLatin1(variavel)));
        return;
    }
    qv::sys::desktop().openDocument(endereco);
}

// Drops the bracketed separator prefix from one path part: "[Listas] Exames" gives "Exames", and a
// part without a leading bracket comes back unchanged.
QString legenda(const QString& parte)
{
    QString c = parte;
    if (c.startsWith(QLatin1Char('[')))
        c = c.mid(c.indexOf(QLatin1Char(']')) + 1).trimmed();
    return c;
}

// The counterpart of legenda: "[Listas] Exames" gives "Listas", and a part without a leading
// bracket gives an empty string, which montaRibbon reads as no separator.
QString separador(const QString& parte)
{
    return parte.startsWith(QLatin1Char('[')) ? parte.mid(1, parte.indexOf(QLatin1Char(']')) - 1) : QString();
}

// The registry asked depends on how the entry opens: routines and screens are registered
// separately, so a routine's name is not looked up among the screens.
bool entradaDisponivel(const EntradaMenu& e)
{
    const QString nome = QString::fromUtf8(e.abre);
    return e.abertura == Abertura::Rotina ? RotinaRegistrada(nome) : TelaRegistrada(nome);
}

const QString kTelaIndisponivel = QStringLiteral("Tela ainda não disponível nesta versão.");
const QString kSemAcesso = QStringLiteral("Sem acesso para o grupo de usuários.");

// Enables or disables an entry and says why it is disabled, when known.
void habilita(QAction* a, bool ligado, const QString& motivo = QString())
{
    a->setEnabled(ligado);
    // Only ribbon items can carry a reason; a plain QAction, such as the one behind the status
    // bar's button, just changes state. Enabling clears the reason, so an old one does not linger.
    if (auto* item = qobject_cast<qv::ui::TdxBarItem*>(a))
        item->SetDisabledReason(ligado ? QString() : motivo);
}

// The designed size of the window when it is not maximised: most of the screen,
// centred, never smaller than the ribbon and the status bar need.
void tamanhoRestaurado(QWidget* w)
{
    const QScreen* tela = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect area = tela ? tela->availableGeometry() : QRect(0, 0, 1280, 800);
    // The minimum is capped by the screen area because qBound needs its lower limit to be no
    // greater than its upper one; on a 900-pixel-wide screen the lower limit becomes 900 instead
    // of 1024.
    const QSize minimo(qMin(1024, area.width()), qMin(640, area.height()));
    // An area of 1920 x 1040 gives 1632 x 884, placed 144 pixels from the left and 78 from the top
    // of the area. On 1100 x 700 the 85 per cent would be 935 x 595, so the lower limits raise it
    // to 1024 x 640.
    const QSize tamanho(qBound(minimo.width(), area.width() * 85 / 100, area.width()),
        qBound(minimo.height(), area.height() * 85 / 100, area.height()));
    w->setMinimumSize(qMin(800, area.width()), qMin(500, area.height()));
    w->resize(tamanho);
    w->move(area.x() + (area.width() - tamanho.width()) / 2, area.y() + (area.height() - tamanho.height()) / 2);
}

// A status-bar panel: its designed width when there is room, never narrower than
// its text, so that a longer text widens the panel rather than being cut and a
// short one gives room back when the window is narrow.
class PainelStatus : public QLabel {
public:
    PainelStatus(int largura, QWidget* pai) : QLabel(pai), m_largura(largura) { setContentsMargins(6, 0, 6, 0); }
    QSize sizeHint() const override
    {
        const QSize s = QLabel::sizeHint();
        return {qMax(m_largura, s.width()), s.height()};
    }
    QSize minimumSizeHint() const override { return QLabel::sizeHint(); }

private:
    int m_largura;
};

} // namespace

QString EnderecoPortalAjuda(const QDate& hoje, const QString& login)
{
    QString base = endereco("QUILVANE_URL_PORTAL_AJUDA");
    if (base.isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The date runs straight into the constant that follows it, both inside the app parameter: 5
    // March 2024 contributes 20240305. The date is an argument, so the result depends only on the
    // setting and the two parameters.
    return base + QStringLiteral("wiki/extwiki.php?app=") + hoje.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("7175696c76616e65&login=") + login;
}

// The hook lives in a function-local static and is returned by reference, so a caller installs it
// by assignment. FormCreate runs it from the constructor, so it must be assigned before the window
// is created to have any effect.
std::function<void()>& TfrmMain::AoIniciarAnalytics()
{
    static std::function<void()> f;
    return f;
}

// Empty until assigned, and closeEvent tests for that. It runs once, after the server session has
// been ended.
std::function<void()>& TfrmMain::AoEncerrarAnalytics()
{
    static std::function<void()> f;
    return f;
}

// Receives the object name and title of the window that gains the focus; while it is empty,
// TelaAtivaAlterada does nothing.
std::function<void(const QString&, const QString&)>& TfrmMain::AoTrocarTela()
{
    static std::function<void(const QString&, const QString&)> f;
    return f;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quilvane"));
    setStyleSheet(QStringLiteral("TfrmMain{background:white;}"
                                 "QStatusBar{background:#2b579a;color:white;}QStatusBar QLabel{color:white;}"));
    frmMain = this;
    dxRibbon1 = new qv::ui::TdxRibbon(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1->SetApplicationButtonText(QStringLiteral("Opções"));
    montaRibbon();
    auto* central = new QWidget(this);
    auto* l = new QVBoxLayout(central);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dxRibbon1);
    l->addStretch();
    setCentralWidget(central);
    // Needs montaRibbon to have run: the status bar's button takes its action from m_acoes, where
    // the dxBtnHistoricoLogin row must already be.
    montaStatusBar();

    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    TrayIcon1->setVisible(false);
    // Clicking the balloon goes through ExecutaEntrada like the menu button does, so the same gate
    // checks apply.
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        if (const EntradaMenu* e = EntradaPorComponente(QStringLiteral("dxbtnSolicitacao")))
            ExecutaEntrada(*e);
    });
    cxLocalizer = new qv::ui::TLocalizer(this);
    tmrNotificacao = new QTimer(this);
    // 3,600,000 ms is 60 x 60 x 1000, one hour. FormShow makes its own check, so the user need not
    // wait for the first tick.
    tmrNotificacao->setInterval(3600000);
    connect(tmrNotificacao, &QTimer::timeout, this, [this] { VerificaSolicitacoes(); });
    tmrNotificacao->start();

    // Routines of the core itself.
    RegistraRotina(QStringLiteral("Logoff"), [this] { dxbtnLogoffClick(); });
    // The routines must be registered before the loop further down, which asks the registry
    // whether each entry can be opened; one registered later would leave its entry disabled until
    // GeraMenu looks again, and GeraMenu only visits large buttons.
    RegistraRotina(QStringLiteral("MostraRedefinicaoSenha"), [] { MostraRedefinicaoSenha(); });
    RegistraRotina(QStringLiteral("AjudaAcessoRemoto"), [] {
        // The setting is read inside the lambda, at each click, and not once at start-up.
        abreEnderecoAjuda(
            QStringLiteral("Acesso Remoto"), "QUILVANE_URL_ACESSO_REMOTO", endereco("QUILVANE_URL_ACESSO_REMOTO"));
    });
    RegistraRotina(QStringLiteral("AjudaFaleConosco"), [] {
        abreEnderecoAjuda(
            QStringLiteral("Fale Conosco"), "QUILVANE_URL_FALE_CONOSCO", endereco("QUILVANE_URL_FALE_CONOSCO"));
    });
    RegistraRotina(QStringLiteral("AjudaReporteProblema"), [] {
        abreEnderecoAjuda(
            QStringLiteral("Reporte um Problema"), "QUILVANE_URL_SUPORTE", endereco("QUILVANE_URL_SUPORTE"));
    });
    RegistraRotina(QStringLiteral("AjudaPortalAjuda"), [] {
        abreEnderecoAjuda(QStringLiteral("Portal de Ajuda"), "QUILVANE_URL_PORTAL_AJUDA",
            EnderecoPortalAjuda(qv::sys::Clock::today(), Sessao.UsuLogin));
    });
    // Entries become available as their screens register; the gating of the
    // show step then applies the access levels on top.
    for (const EntradaMenu& e : EntradasMenu())
        if (QAction* a = m_acoes.value(QString::fromUtf8(e.componente)))
            habilita(a, entradaDisponivel(e), kTelaIndisponivel);
    tamanhoRestaurado(this);
    // Comes last because it installs the exception handler, and a lost connection handled there
    // writes to the status-bar panels, which must exist by then.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The handler's lambda captures this window, so it is removed first; otherwise a later error
    // would call into a destroyed object.
    DefineTratadorExcecao(nullptr);
    // Cleared only when it still points here, so that destroying an older window does not wipe the
    // pointer to a newer one.
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate()
{
    DefineTratadorExcecao([this](const QString& m) { ApplicationEvents1Exception(m); });
    if (AoIniciarAnalytics())
        AoIniciarAnalytics()();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* a, QWidget* b) { TelaAtivaAlterada(a, b); });
    const QString traducao = QDir(PastaExecutavel()).filePath(QStringLiteral("TraducaoDev.ini"));
    if (QFile::exists(traducao)) {
        try {
            // Load, choose the language, then activate: if the load throws, the other two calls
            // are skipped and the translator is not switched on.
            cxLocalizer->LoadFromFile(traducao);
            cxLocalizer->SetLanguageIndex(1);
            cxLocalizer->SetActive(true);
        } catch (const std::exception&) {
            // An unreadable translation leaves the controls' own texts as they are.
        }
    }
}

// Turns focus changes between widgets into changes of window. Moving between two fields of one
// form gives the same window twice and is ignored, as is focus leaving the program, where agora is
// null. Coming back from another program has no previous widget and therefore counts as a change.
void TfrmMain::TelaAtivaAlterada(QWidget* antes, QWidget* agora)
{
    QWidget* de = antes ? antes->window() : nullptr;
    QWidget* para = agora ? agora->window() : nullptr;
    if (!para || de == para || !AoTrocarTela())
        return;
    try {
        AoTrocarTela()(para->objectName(), para->windowTitle());
    } catch (...) {
        // a page view that fails is not the user's business
    }
}

// Creates the actions in table order, making groups and sub-menus the first time a path names
// them. Each path needs at least a group and a caption separated by " > ", because the second part
// is read without a further check.
void TfrmMain::montaRibbon()
{
    using namespace qv::ui;
    // These names pair by position with AbasMenu(), so a tab added or moved there needs its name
    // at the same position here, and the list must not be shorter than the tabs.
    const char* nomes[] = {"tbAdministrativo", "tbClinico", "rbComercial", "tbFinanceiro", "tbTecnico", "tbCadastros",
        "rbeSocial", "rbAjuda"};
    QHash<QString, TdxRibbonTab*> abas;
    int i = 0;
    for (const char* aba : AbasMenu())
        abas.insert(QString::fromUtf8(aba), dxRibbon1->AddTab(QLatin1String(nomes[i++]), QString::fromUtf8(aba)));

    QHash<QString, TdxBar*> grupos; // "tab|group"
    QHash<QString, TdxBarSubItem*> menus; // "tab|group>sub>sub"
    QHash<QString, TdxBarLargeButton*> grandes; // "tab|group>caption"
    QHash<QObject*, QString> ultimoSeparador;
    // Remembers the last separator of each sub-menu, so neighbouring entries marked "[Listas]"
    // share one heading, and a different mark starts a new one. Entries of one section should
    // therefore stay together in the table.
    auto separa = [&](TdxBarSubItem* sub, const QString& parte) {
        const QString sep = separador(parte);
        if (!sep.isEmpty() && ultimoSeparador.value(sub) != sep) {
            sub->AddSeparator(sep);
            ultimoSeparador.insert(sub, sep);
        }
    };
    for (const EntradaMenu& e : EntradasMenu()) {
        const QString aba = QString::fromUtf8(e.aba);
        const QString nome = QString::fromUtf8(e.componente);
        const QStringList partes = QString::fromUtf8(e.caminho).split(QStringLiteral(" > "));
        const QString titulo = legenda(partes.last());
        QIcon icone = IconeMenu(nome);
        if (icone.isNull())
            icone = LetterIcon(titulo, QColor(0x2b, 0x57, 0x9a));
        QAction* acao = nullptr;
        // Rows whose tab is not on the ribbon go to the backstage menu when the tab is
        // "Backstage"; any other such tab yields a bare action for use outside the ribbon.
        if (!abas.contains(aba)) {
            if (aba == QLatin1String("Backstage")) {
                const bool linha = nome == QLatin1String("btnGrupoAcesso") || nome == QLatin1String("dxbtnLogoff")
                    || nome == QLatin1String("btnCadRelatorio");
                TdxBarButton* b = dxRibbon1->Backstage()->AddItem(nome, titulo, linha);
                b->SetTag(e.tag);
                b->setIcon(icone);
                acao = b;
            } else {
                acao = new QAction(titulo, this); // the status bar's button
                acao->setObjectName(nome);
                acao->setIcon(icone);
                SetTag(acao, e.tag);
            }
        } else {
            // The tab is part of the key, so groups of the same name on two tabs stay separate.
            const QString chave = aba + QLatin1Char('|') + partes.first();
            TdxBar* g = grupos.value(chave);
            if (!g) {
                g = abas.value(aba)->AddGroup(QStringLiteral("grp") + partes.first(), partes.first());
                grupos.insert(chave, g);
            }
            if (partes.size() == 2) {
                if (e.tipo == TipoEntrada::Grande) {
                    TdxBarLargeButton* b = g->AddLargeButton(nome, titulo, e.tag, icone);
                    grandes.insert(chave + QLatin1Char('>') + titulo, b);
                    acao = b;
                } else {
                    acao = g->AddButton(nome, titulo, e.tag, icone);
                }
            } else if (partes[1].endsWith(QStringLiteral(" (drop-down)"))) {
                const QString botao = partes[1].chopped(int(QStringLiteral(" (drop-down)").size()));
                // The large button must appear in the table before its drop-down entries, because
                // grandes is filled as the rows are read. If it is not found, acao stays null and
                // the entry gets no action.
                if (TdxBarLargeButton* b = grandes.value(chave + QLatin1Char('>') + botao)) {
                    acao = b->AddDropDownButton(nome, titulo, e.tag);
                    acao->setIcon(icone);
                }
            } else {
                QString caminho = chave;
                TdxBarSubItem* sub = nullptr;
                // Walks the middle parts, extending the key at each level and reusing sub-menus
                // already made. For "Grupo > A > [X] B > Item", A is created in the group, then
                // separator X and B inside A, and Item goes into B. A reused sub-menu is not given
                // its separator again.
                for (int k = 1; k < partes.size() - 1; ++k) {
                    const QString n = legenda(partes[k]);
                    caminho += QLatin1Char('>') + n;
                    if (TdxBarSubItem* existente = menus.value(caminho)) {
                        sub = existente;
                        continue;
                    }
                    TdxBarSubItem* novo = nullptr;
                    if (!sub) {
                        QIcon ico = IconeSubMenu(n);
                        novo = g->AddSubItem(
                            QStringLiteral("sub") + n, n, ico.isNull() ? LetterIcon(n, QColor(0x80, 0x80, 0x80)) : ico);
                    } else {
                        separa(sub, partes[k]);
                        novo = sub->AddSubItem(QStringLiteral("sub") + n, n, IconeSubMenu(n));
                    }
                    menus.insert(caminho, novo);
                    sub = novo;
                }
                if (sub) {
                    separa(sub, partes.last());
                    if (e.tipo == TipoEntrada::Grande)
                        acao = sub->AddLargeButton(nome, titulo, e.tag, icone);
                    else
                        acao = sub->AddButton(nome, titulo, e.tag, icone);
                }
            }
        }
        if (!acao)
            continue;
        m_acoes.insert(nome, acao);
        // The lambda keeps a pointer into the table, not a copy, so the vector returned by
        // EntradasMenu() must stay alive and must not reallocate while the actions exist.
        const EntradaMenu* entrada = &e;
        TfrmPadrao::LigaAcao(acao, this, [this, entrada] { ExecutaEntrada(*entrada); });
    }
}

void TfrmMain::montaStatusBar()
{
    const int larguras[5] = {310, 150, 200, 200, 26};
    for (int i = 0; i < 5; ++i) {
        rbStatusBar[i] = new PainelStatus(larguras[i], this);
        rbStatusBar[i]->setObjectName(QStringLiteral("rbStatusBarPanel%1").arg(i));
        if (i == 1 || i == 2 || i == 3)
            rbStatusBar[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(rbStatusBar[i]);
    }
    auto* historico = new QToolButton(this);
    historico->setDefaultAction(m_acoes.value(QStringLiteral("dxBtnHistoricoLogin")));
    historico->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_acoes.value(QStringLiteral("dxBtnHistoricoLogin"))->setToolTip(QStringLiteral("Histórico de Acessos"));
    statusBar()->addPermanentWidget(historico);
}

QAction* TfrmMain::Entrada(const QString& componente) const
{
    return m_acoes.value(componente);
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not reload everything. The zero timer puts FormShow off until control
    // returns to the event loop, so its messages and server calls do not run inside the show
    // event.
    if (!e->spontaneous())
        QTimer::singleShot(0, this, [this] { Protegido([this] { FormShow(); }); });
}

// Runs after the window is shown and again after a logoff, so it takes the client, user and logo
// afresh from the session and server. The session must already be authenticated, since the codes
// passed to the server come from it.
void TfrmMain::FormShow()
{
    dxRibbon1->SetActiveTab(dxRibbon1->Tab(0));
    m_acoes.value(QStringLiteral("btnCadRelatorio"))->setVisible(Sessao.Suporte);
    const DadosNucleo nucleo = Servidor().AbreNucleo(Sessao.CliCodigo, Sessao.NucCodigo);
    setWindowTitle(QStringLiteral("Quilvane - ") + nucleo.RazaoSocial);
    rbStatusBar[0]->setText(QStringLiteral("Quilvane - Tecnologia para Medicina e Segurança do Trabalho"));
    rbStatusBar[1]->setText(Servidor().HostName());
    rbStatusBar[2]->setText(QStringLiteral("Última autenticação: ")
        + Sessao.UltimaAutenticacao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    rbStatusBar[3]->setText(Sessao.UsuNome);
    rbStatusBar[4]->setText(QStringLiteral("Versão - ") + VersaoExecutavel());
    // The title and panels are already filled at this point; the entries keep whatever state they
    // had.
    if (!nucleo.Existe)
        return; // no núcleo: no gating and no request check (the TLS libraries are the system's)
    QString retorno;
    if (Servidor().RealizaAtendimentoNucleo(Sessao.NucCodigo, Sessao.PatCodigo, retorno)) {
        Sessao.RealizaAtendimento = true;
    } else {
        // A refusal with a blank text is only recorded in the session; a message appears just when
        // the server supplies one.
        Sessao.RealizaAtendimento = false;
        if (!retorno.trimmed().isEmpty())
            MsgInformacao(retorno);
    }
    if (!nucleo.Logo.isEmpty()) {
        Sessao.LogoArquivo = QDir(PastaTemporaria()).filePath(QStringLiteral("LogoQV.jpg"));
        // Removing the old file first means that, if the new one cannot be opened, the logo of an
        // earlier login is not left in its place.
        QFile::remove(Sessao.LogoArquivo);
        QFile f(Sessao.LogoArquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write(nucleo.Logo);
        f.close();
        // The client's copy of the row keeps the same picture as a bitmap.
        const QImage imagem = QImage::fromData(nucleo.Logo);
        // A picture Qt cannot decode is still written to the file byte for byte, but the row's
        // logo is then left as it was.
        if (!imagem.isNull()) {
            QByteArray bitmap;
            QBuffer buffer(&bitmap);
            buffer.open(QIODevice::WriteOnly);
            if (imagem.save(&buffer, "BMP"))
                Servidor().TrocaLogoNucleo(bitmap);
        }
    }
    GeraMenu();
    VerificaSolicitacoes();
    if (!ExisteImpressoraPadrao())
        MsgInformacao(QStringLiteral("ATENÇÃO ! Não foi detectada a impressora padrão, isso pode prejudicar algumas "
                                     "funcionalidades. Verifique !"));
}

// Decides by the tag. Tag 0 is disabled without a reason, tag 1 depends only on whether the target
// is registered, and any other tag is a screen code looked up in the group's access levels, where
// Visualiza must be 1. An unregistered target outranks a missing right when the reason is chosen,
// so a registered screen with Visualiza 0 shows kSemAcesso and an unregistered one
// kTelaIndisponivel.
void TfrmMain::GeraMenu()
{
    const QHash<QString, qv::core::NivelAcesso>& niveis = Servidor().NiveisAcesso();
    for (const EntradaMenu& e : EntradasMenu()) {
        if (e.tipo != TipoEntrada::Grande)
            continue; // small buttons and sub-menus are never gated
        QAction* a = m_acoes.value(QString::fromUtf8(e.componente));
        if (!a)
            continue;
        const bool disponivel = entradaDisponivel(e);
        if (e.tag == 0) {
            habilita(a, false);
        } else if (e.tag == 1) {
            habilita(a, disponivel, kTelaIndisponivel);
        } else {
            const auto it = niveis.constFind(CodigoTela(e.tag));
            if (it != niveis.constEnd())
                habilita(a, disponivel && it->Visualiza == 1, disponivel ? kSemAcesso : kTelaIndisponivel);
            // without a row the button keeps its state
        }
    }
}

void TfrmMain::VerificaSolicitacoes()
{
    try {
        if (Servidor().ExisteSolicitacaoPendente(Sessao.NucCodigo)) {
            // Qt shows a balloon only for a visible tray icon, so this comes before showMessage.
            // The icon stays visible afterwards.
            TrayIcon1->setVisible(true);
            TrayIcon1->showMessage(QStringLiteral("Solicitação de Clientes"),
                QStringLiteral("Existe solicitações de clientes para serem atendidas"), QSystemTrayIcon::Information,
                10000);
            // Counts the notices in a dynamic property; while it is unset it reads as 0, so the
            // first notice makes it 1.
            setProperty("balao", property("balao").toInt() + 1);
        }
    } catch (...) {
        // the notice is a convenience: a failed check is silent
    }
}

// The gate comes first, so a refused entry creates no form and runs no routine. The dialog has no
// parent and belongs to the local unique_ptr, which destroys it on return; the call that shows it
// must therefore last until it closes.
void TfrmMain::ExecutaEntrada(const EntradaMenu& e)
{
    if (e.portao && !VerificaPortao(e.portao))
        return;
    const QString nome = QString::fromUtf8(e.abre);
    if (e.abertura == Abertura::Rotina) {
        ExecutaRotina(nome);
        return;
    }
    std::unique_ptr<QDialog> tela = CriaTela(nome, nullptr);
    if (!tela)
        return;
    // Set before showing, so the form can already see the value when it opens. The name reaches it
    // through Qt's property system.
    if (e.campo)
        tela->setProperty(e.campo, e.valor);
    if (e.abertura == Abertura::Overlay)
        qv::ui::MostraComLightBox(tela.get());
    else
        tela->exec();
}

void TfrmMain::dxbtnLogoffClick()
{
    auto login = std::make_unique<TfrmLoginAcesso>();
    auto splash = std::make_unique<TfrmSplash>();
    // Restores the cursor on each way out, including a cancelled login and an exception while the
    // modules are rebuilt.
    struct Fim {
        ~Fim() { Aplicacao::CursorPadrao(); }
    } fim;
    login->edtLogin->setText(Sessao.UsuLogin);
    // Nothing has been released yet, so cancelling leaves the modules and the ribbon as they are.
    if (login->LightBox() != QDialog::Accepted)
        return;
    Aplicacao::CursorEspera();
    splash->show();
    splash->raise();
    // Lets the splash paint itself before the release and rebuild work occupies this thread.
    QCoreApplication::processEvents();
    splash->Status(QStringLiteral("Liberando Objetos da memória"));
    // The old modules must be gone before the stages below create them again. FormShow comes after
    // the last stage, to refresh the window for the user who has just logged in.
    LiberaModulos();
    for (const auto& etapa : EtapasLogoff()) {
        splash->Status(etapa.first, etapa.second);
        CriaModulos(etapa.first, true);
    }
    splash->hide();
    FormShow();
    QCoreApplication::processEvents();
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    // The clean-up runs once even if another close event arrives, for example through the
    // processEvents call below; later ones go straight to the base class.
    if (!m_fechando) {
        m_fechando = true;
        try {
            if (TemServidor() && Servidor().Conectado()) {
                // The end of the user's session is reported before Fecha, while the connection is
                // still there to carry it.
                Servidor().SessaoUsuarioFim(Sessao.UsuLogin, Sessao.NucRazaoSocial);
                Servidor().Fecha();
            }
        } catch (...) {
            // the program ends anyway
        }
        if (AoEncerrarAnalytics())
            AoEncerrarAnalytics()();
        QThread::msleep(100);
        Aplicacao::Terminate();
        QCoreApplication::processEvents();
    }
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- failures

void TfrmMain::ApplicationEvents1Exception(const QString& mensagem)
{
    const QString m = mensagem.toUpper();
    const QString perdida = QStringLiteral("Conexão perdida com o Servidor de Aplicação.");
    struct Caso {
        const char* texto;
        bool recusada;
    };
    // The texts must be in upper case, as they are compared with the upper-cased message:
    // "Connection reset by peer" matches the fourth row. The flag only selects the wording shown
    // when the reconnection fails.
    static const Caso casos[] = {
        {"CONNECTION CLOSED GRACEFULLY", false},
        {"SQLCONNECTION PROPERTY REQUIRED FOR THIS OPERATION", false},
        {"CONNECTION REFUSED", true},
        {"CONNECTION RESET BY PEER", false},
        {"SOFTWARE CAUSED CONNECTION ABORT", false},
        {"500 SESSION EXPIRED", false},
        {"ERROR SENDING DATA", false},
        {"ERROR RECEIVING DATA", false},
    };
    for (const Caso& c : casos) {
        if (!m.contains(QLatin1String(c.texto)))
            continue;
        // Reconecta processes events and shows questions while it works, so another connection
        // error can arrive meanwhile; without this test it would start a second loop inside the
        // first.
        if (m_reconectando)
            return; // the loop already running is restoring the connection
        // A session the server ended on purpose (another login of the same user
        // past the server's cap) is explained before the program logs in again.
        const QString motivo = qv::remote::SessionEndedReason(mensagem);
        if (!motivo.isEmpty())
            MsgInformacao(motivo);
        if (!Reconecta()) {
            MensagemErro(c.recusada ? QStringLiteral("Não foi efetuada a conexão com o Servidor de Aplicação!\r\n"
                                                     "Verifique os arquivos de configuração.")
                                    : perdida,
                QStringLiteral("Atenção"));
            Aplicacao::Terminate();
        }
        return;
    }
    if (m.contains(QLatin1String("KEY VIOLATION"))) {
        MsgInformacao(QStringLiteral("Esse registro já está cadastrado"));
        Aplicacao::CursorPadrao();
        QApplication::restoreOverrideCursor();
        return;
    }
    MensagemErro(mensagem, QStringLiteral("Atenção"));
}

// Makes up to five automatic attempts, then rounds of three, each after the user agrees; it stops
// on a connection, a refusal or the program's end. The loops watch the connection (ok), but the
// return value is m_resultadoReconexao, set by TentaReconexao. A connection that is restored while
// authentication throws therefore ends the loop and still returns false, and the caller terminates
// the program.
bool TfrmMain::Reconecta()
{
    m_reconectando = true;
    // Clears the flag on each return, including the early one when the user declines; if it stayed
    // set, later connection losses would be ignored.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_reconectando};
    Aplicacao::CursorEspera();
    m_resultadoReconexao = false;
    auto conectado = [] { return Servidor().Conectado(); };
    bool ok = false;
    for (int n = 1; n <= 5 && !ok && !Aplicacao::Terminated(); ++n) {
        rbStatusBar[2]->setText(QStringLiteral("Tentativa de Reconexão Automática %1 de 5").arg(n));
        QCoreApplication::processEvents();
        try {
            TentaReconexao();
        } catch (...) {
            QCoreApplication::processEvents();
        }
        // The server object is asked directly, so an attempt that threw after the connection was
        // opened still ends the loop.
        ok = conectado();
    }
    while (!ok && !Aplicacao::Terminated()) {
        if (!MsgConfirma(
                QStringLiteral("Conexão Perdida com o Servidor de Aplicação!\rGostaria tentar reestabelecê-la?"))) {
            Aplicacao::CursorPadrao();
            return m_resultadoReconexao;
        }
        for (int n = 1; n <= 3 && !ok && !Aplicacao::Terminated(); ++n) {
            rbStatusBar[2]->setText(QStringLiteral("Tentativa de Reconexão Manual %1 de 3").arg(n));
            try {
                TentaReconexao();
            } catch (...) {
                QCoreApplication::processEvents();
            }
            ok = conectado();
        }
    }
    // The attempts overwrote this panel, so its usual text is put back, with the time of the new
    // authentication if there was one.
    if (ok)
        rbStatusBar[2]->setText(QStringLiteral("Última autenticação: ")
            + Sessao.UltimaAutenticacao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    Aplicacao::CursorPadrao();
    return m_resultadoReconexao;
}

// One attempt: closes what remains of the old connection, opens a new one and authenticates again
// with the login and password kept in the session, so the user is not asked for them. Failures in
// opening reach Reconecta as exceptions, while those during authentication are absorbed here and
// leave the result unchanged.
void TfrmMain::TentaReconexao()
{
    QCoreApplication::processEvents();
    Servidor().Fecha();
    Servidor().Abre();
    if (Aplicacao::Terminated())
        return; // the version check of the reconnect ends the program
    if (Sessao.UsuLogin.isEmpty()) {
        // Nobody has authenticated yet (the login form is open): the
        // connection is all there is to restore.
        m_resultadoReconexao = Servidor().Conectado();
        return;
    }
    try {
        QString retorno;
        bool bloqueado = false;
        bool autentica = false;
        const QJsonValue resposta = Servidor().AutenticaUsuario(
            Sessao.UsuLogin, Sessao.UsuSenha, 0, Sessao.CliCodigo, retorno, bloqueado, autentica);
        if (autentica) {
            Sessao.UltimaAutenticacao = JsonParaUsuario(resposta)->UltimaAutenticacao();
            Servidor().AbreNucleosUsuario(Sessao.CliCodigo, Sessao.UsuCodigo);
        } else {
            MsgInformacao(retorno);
            Aplicacao::Terminate();
        }
        // Also reached after a refused login. The server's message has then been shown and the
        // program told to end, and true keeps ApplicationEvents1Exception from adding its
        // lost-connection message.
        m_resultadoReconexao = true;
    } catch (...) {
        QCoreApplication::processEvents();
    }
}
