#include "core/main/principal.h"

#include "core/login/lightbox.h"
#include "core/login/loginacesso.h"
#include "core/login/redefinesenha.h"
#include "core/login/servidor.h"
#include "core/login/splash.h"
#include "core/main/modulos.h"
#include "core/main/telas.h"
#include "core/session/aplicacao.h"
#include "core/session/excecao.h"
#include "core/session/sessao.h"
#include "core/session/usuario.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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

QString endereco(const char* variavel, const char* padrao)
{
    const QString v = qEnvironmentVariable(variavel);
    return v.isEmpty() ? QString::fromLatin1(padrao) : v;
}

QString legenda(const QString& parte)
{
    QString c = parte;
    if (c.startsWith(QLatin1Char('[')))
        c = c.mid(c.indexOf(QLatin1Char(']')) + 1).trimmed();
    return c;
}

QString separador(const QString& parte)
{
    return parte.startsWith(QLatin1Char('[')) ? parte.mid(1, parte.indexOf(QLatin1Char(']')) - 1) : QString();
}

QIcon iconeEntrada(const EntradaMenu& e)
{
    QStyle* st = QApplication::style();
    const QString aba = QString::fromUtf8(e.aba);
    if (e.abertura == Abertura::Rotina)
        return st->standardIcon(QStyle::SP_CommandLink);
    if (aba == QLatin1String("Financeiro"))
        return st->standardIcon(QStyle::SP_DriveHDIcon);
    if (aba == QLatin1String("Clínico"))
        return st->standardIcon(QStyle::SP_FileDialogContentsView);
    if (aba == QLatin1String("Técnico"))
        return st->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (aba == QLatin1String("Cadastros"))
        return st->standardIcon(QStyle::SP_DirIcon);
    return st->standardIcon(QStyle::SP_FileIcon);
}

bool entradaDisponivel(const EntradaMenu& e)
{
    const QString nome = QString::fromUtf8(e.abre);
    return e.abertura == Abertura::Rotina ? RotinaRegistrada(nome) : TelaRegistrada(nome);
}

// One group of a ribbon tab: large buttons side by side, small ones in columns
// of three, sub-menus as buttons with their menu; the caption under them.
struct Grupo {
    QFrame* quadro = nullptr;
    QHBoxLayout* itens = nullptr;
    QVBoxLayout* coluna = nullptr;
    int naColuna = 0;
    QHash<QString, QMenu*> menus;          // sub-menu path -> menu
    QHash<QMenu*, QString> ultimoSeparador;
    QHash<QString, QToolButton*> botoes;   // caption -> large button (drop-downs)
};

} // namespace

QString EnderecoPortalAjuda(const QDate& hoje, const QString& login)
{
    QString base = endereco("QUILVANE_URL_PORTAL_AJUDA", "https://ajuda.quilvane.com.br/");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("wiki/extwiki.php?app=") + hoje.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("7175696c76616e65&login=") + login;
}

std::function<void()>& TfrmMain::AoIniciarAnalytics()
{
    static std::function<void()> f;
    return f;
}

std::function<void()>& TfrmMain::AoEncerrarAnalytics()
{
    static std::function<void()> f;
    return f;
}

std::function<void(const QString&, const QString&)>& TfrmMain::AoTrocarTela()
{
    static std::function<void(const QString&, const QString&)> f;
    return f;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quilvane"));
    setStyleSheet(QStringLiteral(
        "TfrmMain{background:white;}"
        "QTabWidget::pane{border-top:1px solid #c6c6c6;border-bottom:1px solid #c6c6c6;background:#f7f7f7;}"
        "QTabBar::tab{padding:6px 14px;background:white;color:#444;}"
        "QTabBar::tab:selected{color:#2b579a;border-bottom:2px solid #2b579a;}"
        "QToolButton{border:0;padding:2px;}QToolButton:hover{background:#cde6f7;}"
        "QToolButton:disabled{color:#a0a0a0;}"
        "QLabel#grupoLegenda{color:#666;font-size:8pt;}"
        "QStatusBar{background:#2b579a;color:white;}QStatusBar QLabel{color:white;}"));
    frmMain = this;
    dxRibbon1 = new QTabWidget(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1->setDocumentMode(true);
    dxRibbon1->setFixedHeight(124);
    btnOpcoes = new QToolButton(this);
    btnOpcoes->setObjectName(QStringLiteral("btnOpcoes"));
    btnOpcoes->setText(QStringLiteral("Opções"));
    btnOpcoes->setStyleSheet(QStringLiteral("QToolButton{background:#2b579a;color:white;padding:6px 16px;}"
                                            "QToolButton::menu-indicator{image:none;}"));
    btnOpcoes->setPopupMode(QToolButton::InstantPopup);
    dxRibbon1->setCornerWidget(btnOpcoes, Qt::TopLeftCorner);
    montaRibbon();
    montaBackstage();
    auto* central = new QWidget(this);
    auto* l = new QVBoxLayout(central);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dxRibbon1);
    l->addStretch();
    setCentralWidget(central);
    montaStatusBar();

    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    TrayIcon1->setVisible(false);
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        if (const EntradaMenu* e = EntradaPorComponente(QStringLiteral("dxbtnSolicitacao")))
            ExecutaEntrada(*e);
    });
    tmrNotificacao = new QTimer(this);
    tmrNotificacao->setInterval(3600000);
    connect(tmrNotificacao, &QTimer::timeout, this, [this] { VerificaSolicitacoes(); });
    tmrNotificacao->start();

    // Routines of the core itself.
    RegistraRotina(QStringLiteral("Logoff"), [this] { dxbtnLogoffClick(); });
    RegistraRotina(QStringLiteral("MostraRedefinicaoSenha"), [] { MostraRedefinicaoSenha(); });
    RegistraRotina(QStringLiteral("AjudaAcessoRemoto"), [] {
        qv::sys::desktop().openDocument(endereco("QUILVANE_URL_ACESSO_REMOTO", "https://www.quilvane.com.br/acesso-remoto"));
    });
    RegistraRotina(QStringLiteral("AjudaFaleConosco"), [] {
        qv::sys::desktop().openDocument(endereco("QUILVANE_URL_FALE_CONOSCO", "https://www.quilvane.com.br/contato"));
    });
    RegistraRotina(QStringLiteral("AjudaReporteProblema"), [] {
        qv::sys::desktop().openDocument(endereco("QUILVANE_URL_SUPORTE", "https://suporte.quilvane.com.br/"));
    });
    RegistraRotina(QStringLiteral("AjudaPortalAjuda"), [] {
        qv::sys::desktop().openDocument(EnderecoPortalAjuda(qv::sys::Clock::today(), Sessao.UsuLogin));
    });
    // Entries become available as their screens register; the gating of the
    // show step then applies the access levels on top.
    for (const EntradaMenu& e : EntradasMenu())
        if (QAction* a = m_acoes.value(QString::fromUtf8(e.componente)))
            a->setEnabled(entradaDisponivel(e));
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    DefineTratadorExcecao(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate()
{
    DefineTratadorExcecao([this](const QString& m) { ApplicationEvents1Exception(m); });
    if (AoIniciarAnalytics())
        AoIniciarAnalytics()();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* a, QWidget* b) { TelaAtivaAlterada(a, b); });
}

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

void TfrmMain::montaRibbon()
{
    QHash<QString, QWidget*> paginas;
    QHash<QString, QHBoxLayout*> layouts;
    for (const char* aba : AbasMenu()) {
        auto* pagina = new QWidget;
        auto* h = new QHBoxLayout(pagina);
        h->setContentsMargins(4, 2, 4, 2);
        h->setSpacing(2);
        h->addStretch();
        const QString nome = QString::fromUtf8(aba);
        paginas.insert(nome, pagina);
        layouts.insert(nome, h);
        dxRibbon1->addTab(pagina, nome);
    }
    dxRibbon1->widget(0)->setObjectName(QStringLiteral("tbAdministrativo"));
    dxRibbon1->widget(1)->setObjectName(QStringLiteral("tbClinico"));
    dxRibbon1->widget(2)->setObjectName(QStringLiteral("rbComercial"));
    dxRibbon1->widget(3)->setObjectName(QStringLiteral("tbFinanceiro"));
    dxRibbon1->widget(4)->setObjectName(QStringLiteral("tbTecnico"));
    dxRibbon1->widget(5)->setObjectName(QStringLiteral("tbCadastros"));
    dxRibbon1->widget(6)->setObjectName(QStringLiteral("rbeSocial"));
    dxRibbon1->widget(7)->setObjectName(QStringLiteral("rbAjuda"));

    QHash<QString, Grupo> grupos;   // "tab|group"
    for (const EntradaMenu& e : EntradasMenu()) {
        const QString aba = QString::fromUtf8(e.aba);
        auto* acao = new QAction(this);
        acao->setObjectName(QString::fromUtf8(e.componente));
        acao->setProperty("tag", e.tag);
        acao->setProperty("grande", e.tipo == TipoEntrada::Grande);
        m_acoes.insert(acao->objectName(), acao);
        const EntradaMenu* entrada = &e;
        connect(acao, &QAction::triggered, this, [this, entrada] { Protegido([&] { ExecutaEntrada(*entrada); }); });
        const QStringList partes = QString::fromUtf8(e.caminho).split(QStringLiteral(" > "));
        acao->setText(legenda(partes.last()));
        acao->setIcon(iconeEntrada(e));
        if (!layouts.contains(aba))
            continue;   // backstage and status bar entries are placed elsewhere

        const QString chave = aba + QLatin1Char('|') + partes.first();
        Grupo& g = grupos[chave];
        if (!g.quadro) {
            g.quadro = new QFrame(paginas.value(aba));
            g.quadro->setFrameShape(QFrame::NoFrame);
            g.quadro->setObjectName(QStringLiteral("grupo"));
            g.quadro->setStyleSheet(QStringLiteral("QFrame#grupo{border-right:1px solid #d6d6d6;}"));
            auto* v = new QVBoxLayout(g.quadro);
            v->setContentsMargins(4, 2, 6, 0);
            v->setSpacing(0);
            g.itens = new QHBoxLayout;
            g.itens->setSpacing(2);
            v->addLayout(g.itens, 1);
            auto* cap = new QLabel(partes.first(), g.quadro);
            cap->setObjectName(QStringLiteral("grupoLegenda"));
            cap->setAlignment(Qt::AlignCenter);
            v->addWidget(cap);
            QHBoxLayout* h = layouts.value(aba);
            h->insertWidget(h->count() - 1, g.quadro);
        }
        QWidget* dono = g.quadro;
        if (partes.size() == 2) {
            if (e.tipo == TipoEntrada::Grande) {
                auto* b = new QToolButton(dono);
                b->setDefaultAction(acao);
                b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                b->setIconSize(QSize(32, 32));
                b->setMinimumWidth(64);
                b->setObjectName(acao->objectName() + QStringLiteral("_botao"));
                g.itens->addWidget(b);
                g.botoes.insert(acao->text(), b);
                g.coluna = nullptr;
            } else {
                if (!g.coluna || g.naColuna == 3) {
                    g.coluna = new QVBoxLayout;
                    g.coluna->setSpacing(0);
                    g.itens->addLayout(g.coluna);
                    g.naColuna = 0;
                }
                auto* b = new QToolButton(dono);
                b->setDefaultAction(acao);
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                b->setIconSize(QSize(16, 16));
                g.coluna->addWidget(b);
                ++g.naColuna;
            }
            continue;
        }
        // A drop-down of a large button, or a (nested) sub-menu.
        QMenu* menu = nullptr;
        if (partes[1].endsWith(QStringLiteral(" (drop-down)"))) {
            const QString botao = partes[1].chopped(int(QStringLiteral(" (drop-down)").size()));
            QToolButton* b = g.botoes.value(botao);
            if (!b)
                continue;
            if (!b->menu()) {
                b->setMenu(new QMenu(b));
                b->setPopupMode(QToolButton::MenuButtonPopup);
            }
            menu = b->menu();
        } else {
            QString caminho;
            for (int i = 1; i < partes.size() - 1; ++i) {
                const QString nome = legenda(partes[i]);
                const QString anterior = caminho;
                caminho += QLatin1Char('>') + nome;
                if (QMenu* existente = g.menus.value(caminho)) {
                    menu = existente;
                    continue;
                }
                QMenu* novo = nullptr;
                if (anterior.isEmpty()) {
                    auto* b = new QToolButton(dono);
                    b->setText(nome);
                    b->setObjectName(QStringLiteral("sub") + nome);
                    b->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
                    b->setIconSize(QSize(32, 32));
                    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                    b->setPopupMode(QToolButton::InstantPopup);
                    novo = new QMenu(b);
                    b->setMenu(novo);
                    g.itens->addWidget(b);
                    g.coluna = nullptr;
                } else {
                    QMenu* pai = g.menus.value(anterior);
                    const QString sep = separador(partes[i]);
                    if (!sep.isEmpty() && g.ultimoSeparador.value(pai) != sep) {
                        pai->addSection(sep);
                        g.ultimoSeparador.insert(pai, sep);
                    }
                    novo = pai->addMenu(nome);
                }
                novo->setObjectName(QStringLiteral("menu") + caminho);
                g.menus.insert(caminho, novo);
                menu = novo;
            }
        }
        if (!menu)
            continue;
        const QString sep = separador(partes.last());
        if (!sep.isEmpty() && g.ultimoSeparador.value(menu) != sep) {
            menu->addSection(sep);
            g.ultimoSeparador.insert(menu, sep);
        }
        menu->addAction(acao);
    }
}

void TfrmMain::montaBackstage()
{
    backstage = new QMenu(btnOpcoes);
    backstage->setObjectName(QStringLiteral("backstage"));
    for (const EntradaMenu& e : EntradasMenu()) {
        if (QString::fromUtf8(e.aba) != QLatin1String("Backstage"))
            continue;
        const QString c = QString::fromUtf8(e.componente);
        if (c == QLatin1String("btnGrupoAcesso") || c == QLatin1String("dxbtnLogoff") || c == QLatin1String("btnCadRelatorio"))
            backstage->addSeparator();
        backstage->addAction(m_acoes.value(c));
    }
    btnOpcoes->setMenu(backstage);
}

void TfrmMain::montaStatusBar()
{
    const int larguras[5] = {310, 150, 200, 200, 26};
    for (int i = 0; i < 5; ++i) {
        rbStatusBar[i] = new QLabel(this);
        rbStatusBar[i]->setObjectName(QStringLiteral("rbStatusBarPanel%1").arg(i));
        rbStatusBar[i]->setMinimumWidth(larguras[i]);
        if (i == 1 || i == 2 || i == 3)
            rbStatusBar[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(rbStatusBar[i]);
    }
    auto* historico = new QToolButton(this);
    historico->setDefaultAction(m_acoes.value(QStringLiteral("dxBtnHistoricoLogin")));
    historico->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_acoes.value(QStringLiteral("dxBtnHistoricoLogin"))->setToolTip(QStringLiteral("Histórico de Acessos"));
    m_acoes.value(QStringLiteral("dxBtnHistoricoLogin"))->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView));
    statusBar()->addPermanentWidget(historico);
}

QAction* TfrmMain::Entrada(const QString& componente) const
{
    return m_acoes.value(componente);
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!e->spontaneous())
        QTimer::singleShot(0, this, [this] { Protegido([this] { FormShow(); }); });
}

void TfrmMain::FormShow()
{
    dxRibbon1->setCurrentIndex(0);
    m_acoes.value(QStringLiteral("btnCadRelatorio"))->setVisible(Sessao.Suporte);
    const DadosNucleo nucleo = Servidor().AbreNucleo(Sessao.CliCodigo, Sessao.NucCodigo);
    setWindowTitle(QStringLiteral("Quilvane - ") + nucleo.RazaoSocial);
    rbStatusBar[0]->setText(QStringLiteral("Quilvane - Tecnologia para Medicina e Segurança do Trabalho"));
    rbStatusBar[1]->setText(Servidor().HostName());
    rbStatusBar[2]->setText(QStringLiteral("Última autenticação: ")
                            + Sessao.UltimaAutenticacao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    rbStatusBar[3]->setText(Sessao.UsuNome);
    rbStatusBar[4]->setText(QStringLiteral("Versão - ") + VersaoExecutavel());
    if (!nucleo.Existe)
        return;   // no núcleo: no gating and no request check (the TLS libraries are the system's)
    QString retorno;
    if (Servidor().RealizaAtendimentoNucleo(Sessao.NucCodigo, Sessao.PatCodigo, retorno)) {
        Sessao.RealizaAtendimento = true;
    } else {
        Sessao.RealizaAtendimento = false;
        if (!retorno.trimmed().isEmpty())
            MsgInformacao(retorno);
    }
    if (!nucleo.Logo.isEmpty()) {
        Sessao.LogoArquivo = QDir(PastaTemporaria()).filePath(QStringLiteral("LogoQV.jpg"));
        QFile::remove(Sessao.LogoArquivo);
        QFile f(Sessao.LogoArquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write(nucleo.Logo);
    }
    GeraMenu();
    VerificaSolicitacoes();
    if (!ExisteImpressoraPadrao())
        MsgInformacao(QStringLiteral("ATENÇÃO ! Não foi detectada a impressora padrão, isso pode prejudicar algumas "
                                     "funcionalidades. Verifique !"));
}

void TfrmMain::GeraMenu()
{
    const QHash<QString, NivelAcesso>& niveis = Servidor().NiveisAcesso();
    for (const EntradaMenu& e : EntradasMenu()) {
        if (e.tipo != TipoEntrada::Grande)
            continue;   // small buttons and sub-menus are never gated
        QAction* a = m_acoes.value(QString::fromUtf8(e.componente));
        if (!a)
            continue;
        const bool disponivel = entradaDisponivel(e);
        if (e.tag == 0) {
            a->setEnabled(false);
        } else if (e.tag == 1) {
            a->setEnabled(disponivel);
        } else {
            const auto it = niveis.constFind(CodigoTela(e.tag));
            if (it != niveis.constEnd())
                a->setEnabled(disponivel && it->Visualiza == 1);
            // without a row the button keeps its state
        }
    }
}

void TfrmMain::VerificaSolicitacoes()
{
    try {
        if (Servidor().ExisteSolicitacaoPendente(Sessao.NucCodigo)) {
            TrayIcon1->setVisible(true);
            TrayIcon1->showMessage(QStringLiteral("Solicitação de Clientes"),
                                   QStringLiteral("Existe solicitações de clientes para serem atendidas"),
                                   QSystemTrayIcon::Information, 10000);
            setProperty("balao", property("balao").toInt() + 1);
        }
    } catch (...) {
        // the notice is a convenience: a failed check is silent
    }
}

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
    if (e.campo)
        tela->setProperty(e.campo, e.valor);
    if (e.abertura == Abertura::Overlay)
        MostraSobreOverlay(tela.get());
    else
        tela->exec();
}

void TfrmMain::dxbtnLogoffClick()
{
    auto login = std::make_unique<TfrmLoginAcesso>();
    auto splash = std::make_unique<TfrmSplash>();
    struct Fim {
        ~Fim() { Aplicacao::CursorPadrao(); }
    } fim;
    login->edtLogin->setText(Sessao.UsuLogin);
    if (login->LightBox() != QDialog::Accepted)
        return;
    Aplicacao::CursorEspera();
    splash->show();
    splash->raise();
    QCoreApplication::processEvents();
    splash->Status(QStringLiteral("Liberando Objetos da memória"));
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
    if (!m_fechando) {
        m_fechando = true;
        try {
            if (TemServidor() && Servidor().Conectado()) {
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
        if (m_reconectando)
            return;   // the loop already running is restoring the connection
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

bool TfrmMain::Reconecta()
{
    m_reconectando = true;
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
        ok = conectado();
    }
    while (!ok && !Aplicacao::Terminated()) {
        if (!MsgConfirma(QStringLiteral("Conexão Perdida com o Servidor de Aplicação!\rGostaria tentar reestabelecê-la?"))) {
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
    if (ok)
        rbStatusBar[2]->setText(QStringLiteral("Última autenticação: ")
                                + Sessao.UltimaAutenticacao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    Aplicacao::CursorPadrao();
    return m_resultadoReconexao;
}

void TfrmMain::TentaReconexao()
{
    QCoreApplication::processEvents();
    Servidor().Fecha();
    Servidor().Abre();
    if (Aplicacao::Terminated())
        return;   // the version check of the reconnect ends the program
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
        const QJsonValue resposta = Servidor().AutenticaUsuario(Sessao.UsuLogin, Sessao.UsuSenha, 0, Sessao.CliCodigo,
                                                                retorno, bloqueado, autentica);
        if (autentica) {
            Sessao.UltimaAutenticacao = JsonParaUsuario(resposta)->UltimaAutenticacao();
            Servidor().AbreNucleosUsuario(Sessao.CliCodigo, Sessao.UsuCodigo);
        } else {
            MsgInformacao(retorno);
            Aplicacao::Terminate();
        }
        m_resultadoReconexao = true;
    } catch (...) {
        QCoreApplication::processEvents();
    }
}
