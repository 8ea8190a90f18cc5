/*
 * Signs a user in with one frameless dialog, in two stages. Leaving the password box authenticates
 * the user and loads the permitted núcleos; "Entrar" then checks the choices, opens the server
 * session, requests the token and closes the form. The list m_nucleos with the indices m_nucleo
 * and m_posto stands behind the two combo boxes, and m_preenchendo silences their change handlers
 * while code fills them. The results are collected in the global Sessao. bLogado and m_entrou
 * decide whether the form may close and whether closing it ends the program.
 */
#include "core/login/loginacesso.h"

#include "core/forms/padrao.h"
#include "core/login/redefinesenha.h"
#include "core/session/aplicacao.h"
#include "core/session/restconnection.h"
#include "core/session/sessao.h"
#include "core/session/usuario.h"
#include "core/util/arquivos.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/sys/clock.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

using qv::core::Protegido;
using qv::core::Servidor;

namespace {

// A lookup box over a list of (code, name) rows: the drop-down shows the code
// ("#000") and the name in two columns, the box shows the name, and each item's
// data is the code.
void PreparaListaCodigoNome(QComboBox* box, const QString& tituloNome)
{
    auto* modelo = new QStandardItemModel(0, 2, box);
    modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), tituloNome});
    auto* lista = new QTableView(box);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setShowGrid(false);
    lista->verticalHeader()->hide();
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->setMinimumWidth(360);
    box->setModel(modelo);
    box->setView(lista);
    // The box reads both text and data of an item from this column. That is why
    // PreencheListaCodigoNome stores the code on the name's item and not on the item that displays
    // it.
    box->setModelColumn(1);
}

// The box must have been set up by PreparaListaCodigoNome, as its model is cast without a check.
// Clearing removes the rows and keeps the headings. Clearing and appending can emit
// currentIndexChanged, so callers set m_preenchendo around the call.
void PreencheListaCodigoNome(QComboBox* box, const QList<QPair<int, QString>>& linhas)
{
    auto* modelo = qobject_cast<QStandardItemModel*>(box->model());
    box->clear();
    for (const auto& [codigo, nome] : linhas) {
        // Pads to three digits: 7 becomes "007", while 1234 stays "1234".
        auto* c = new QStandardItem(QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0')));
        auto* n = new QStandardItem(nome);
        n->setData(codigo, Qt::UserRole);
        modelo->appendRow({c, n});
    }
}

} // namespace

// Points to the login form created last; the constructor sets it and the destructor clears it.
TfrmLoginAcesso* frmLoginAcesso = nullptr;

namespace {

QLabel* icone(QWidget* pai, const QString& texto, const QString& dica)
{
    auto* l = new QLabel(texto, pai);
    l->setToolTip(dica);
    l->setFixedWidth(24);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:#2b579a;font-size:14pt;"));
    return l;
}

} // namespace

// Builds the form in code. Both combo boxes start empty and disabled; ValidarNucleo and
// ValidarPosto enable them when an authenticated user has more than one choice to make.
TfrmLoginAcesso::TfrmLoginAcesso(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoginAcesso"));
    setWindowTitle(QStringLiteral("Quilvane - Login"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(504, 285);
    setStyleSheet(QStringLiteral(
        "TfrmLoginAcesso{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #ffffff,stop:1 #dfe9f7);"
        "border:1px solid #2b579a;}"
        "QLineEdit,QComboBox{padding:4px;border:1px solid #9fb6d8;background:white;}"
        "QLineEdit:focus,QComboBox:focus{border:1px solid #2b579a;background:#fffbe6;}"
        "QLineEdit:disabled,QComboBox:disabled{background:#eef1f5;color:#8a8a8a;border:1px solid #c9d3e3;}"
        "QPushButton{padding:4px 16px;background:#2b579a;color:white;border:2px solid #2b579a;min-height:20px;}"
        "QPushButton:hover{background:#3e6db5;border-color:#3e6db5;}"
        "QPushButton:focus{background:#1e4380;border:2px solid #f0b400;}"
        "QPushButton:disabled{background:#c9d3e3;border-color:#c9d3e3;color:#7f8a9c;}"));

    auto* titulo = new QLabel(QStringLiteral("Quilvane"), this);
    titulo->setStyleSheet(QStringLiteral("font-size:22pt;font-weight:bold;color:#2b579a;"));
    edtLogin = new QLineEdit(this);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtLogin->setMaxLength(30);
    edtLogin->setPlaceholderText(QStringLiteral("USUÁRIO"));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setPlaceholderText(QStringLiteral("SENHA"));
    comboNucleo = new QComboBox(this);
    comboNucleo->setObjectName(QStringLiteral("comboNucleo"));
    comboNucleo->setEnabled(false);
    comboNucleo->setPlaceholderText(QStringLiteral("Núcleo"));
    PreparaListaCodigoNome(comboNucleo, QStringLiteral("Razão Social"));
    comboPosto = new QComboBox(this);
    comboPosto->setObjectName(QStringLiteral("comboPosto"));
    comboPosto->setEnabled(false);
    comboPosto->setPlaceholderText(QStringLiteral("Posto de Atendimento"));
    PreparaListaCodigoNome(comboPosto, QStringLiteral("Posto de Atendimento"));
    btnEntrar = new QPushButton(QStringLiteral("Entrar"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // Push buttons in a QDialog are auto-default, which lets Enter pressed elsewhere click one of
    // them. Here Enter has to walk through the boxes.
    btnEntrar->setAutoDefault(false);
    btnSair->setAutoDefault(false);
    lblVersao = new QLabel(this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setStyleSheet(QStringLiteral("color:gray;"));

    auto* g = new QGridLayout(this);
    g->setContentsMargins(40, 20, 40, 14);
    g->addWidget(titulo, 0, 0, 1, 3);
    g->addWidget(icone(this, QStringLiteral("\u263A"), QStringLiteral("Informe o usuário")), 1, 0);
    g->addWidget(edtLogin, 1, 1, 1, 2);
    g->addWidget(icone(this, QStringLiteral("\u2731"), QStringLiteral("Informe a senha")), 2, 0);
    g->addWidget(edtSenha, 2, 1, 1, 2);
    g->addWidget(icone(this, QStringLiteral("\u2302"), QStringLiteral("Selecione o Núcleo")), 3, 0);
    g->addWidget(comboNucleo, 3, 1, 1, 2);
    g->addWidget(icone(this, QStringLiteral("\u271A"), QStringLiteral("Selecione o Posto de Trabalho")), 4, 0);
    g->addWidget(comboPosto, 4, 1, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblVersao);
    botoes->addStretch();
    botoes->addWidget(btnEntrar);
    botoes->addWidget(btnSair);
    g->addLayout(botoes, 5, 0, 1, 3);

    // The filter on these four boxes supplies the Enter key and the exit handling; see
    // eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(edtLogin), static_cast<QWidget*>(edtSenha),
             static_cast<QWidget*>(comboNucleo), static_cast<QWidget*>(comboPosto)})
        w->installEventFilter(this);
    // The order of the boxes, then "Entrar" and "Sair"; Enter on either button clicks it.
    setTabOrder(edtLogin, edtSenha);
    setTabOrder(edtSenha, comboNucleo);
    setTabOrder(comboNucleo, comboPosto);
    setTabOrder(comboPosto, btnEntrar);
    setTabOrder(btnEntrar, btnSair);
    qv::ui::InstallButtonKeys();
    // The signal comes for changes made by code as well as by the user. ValidarNucleo relies on
    // that to run the handler, and m_preenchendo holds it back during a refill.
    connect(comboNucleo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_preenchendo)
            Protegido([&] { comboNucleoChange(i); });
    });
    connect(comboPosto, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_preenchendo)
            Protegido([&] { comboPostoChange(i); });
    });
    TfrmPadrao::LigaBotao(btnEntrar, this, &TfrmLoginAcesso::btnEntrarClick);
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
    // The size is fixed above, so the centre can be worked out before the form is shown. On an
    // available area of 1920 by 1080 at the origin, (959, 539) minus (251, 142) puts the corner at
    // (708, 397).
    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    frmLoginAcesso = this;
}

TfrmLoginAcesso::~TfrmLoginAcesso()
{
    // A form created later may have taken the pointer over; it must then stay.
    if (frmLoginAcesso == this)
        frmLoginAcesso = nullptr;
}

void TfrmLoginAcesso::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show events can come again, after hiding for example. Running FormShow once keeps it from
    // overwriting a login that is being typed.
    if (!m_mostrado) {
        m_mostrado = true;
        // After the window is on the screen, so that the boxes of a failed
        // connection appear over it.
        QTimer::singleShot(0, this, [this] { Protegido([this] { FormShow(); }); });
    }
}

// Opens the connection if needed, fills in the login remembered from the last successful entry,
// and puts the focus on the first box that still needs typing.
void TfrmLoginAcesso::FormShow()
{
    if (!Servidor().Conectado())
        Servidor().Abre();
    lblVersao->setText(VersaoExecutavel());
    edtLogin->setText(LeUltimoLogin());
    if (edtLogin->text().isEmpty())
        edtLogin->setFocus();
    else
        edtSenha->setFocus();
}

// Gives null when no núcleo is selected, with m_nucleo at -1 or outside the list. The pointer
// leads into m_nucleos, so it must not be kept once that list is assigned again.
const qv::core::NucleoUsuario* TfrmLoginAcesso::nucleoAtual() const
{
    return m_nucleo >= 0 && m_nucleo < m_nucleos.size() ? &m_nucleos[m_nucleo] : nullptr;
}

// With false it authenticates the typed user and loads the núcleos; with true, from "Entrar", it
// completes the entry for a user already authenticated. Both stages share the boxes and Sessao,
// and the second does nothing until the first has succeeded.
void TfrmLoginAcesso::ValidarLogin(bool bEntrar)
{
    if (bEntrar) {
        // The login in the box must still be the authenticated one, compared without regard to
        // case because Sessao holds it recapitalised. If "maria" was authenticated and the box now
        // says "joao", nothing happens until the password box is left again.
        if (!bLogado || Sessao.UsuLogin.toUpper() != edtLogin->text().toUpper() || btnSair->hasFocus())
            return;
        if (comboNucleo->currentText().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Selecione o Núcleo de Serviços !"));
            comboNucleo->setFocus();
            return;
        }
        const qv::core::NucleoUsuario* n = nucleoAtual();
        // A posto is demanded only when the chosen núcleo has any; otherwise the entry goes on
        // without one.
        if (n && !n->Postos.isEmpty() && comboPosto->currentText().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Selecione o Posto de Atendimento !"));
            comboPosto->setFocus();
            return;
        }
        // Picking another núcleo updates m_nucleo and the posto but not the Nuc fields of Sessao.
        // With the second of two picked, they still describe the first until this call, and the
        // session, token and module calls below read them.
        ValidarNucleo();
        // Read again, since ValidarNucleo can run the change handler, which sets m_nucleo.
        n = nucleoAtual();
        Sessao.ProCodigo = n ? n->ProCodigo : 0;
        Servidor().SessaoUsuarioIni(Sessao.UsuLogin, Sessao.NucRazaoSocial);
        Servidor().TrimAppMemorySize();
        m_entrou = true; // the form closes from here on
        // Closes the form when the block is left, whichever way. If one of the calls below throws,
        // ok is still false and the result is Rejected; reaching the end makes it Accepted.
        struct Fecha {
            TfrmLoginAcesso* f;
            bool ok = false;
            ~Fecha() { f->done(ok ? QDialog::Accepted : QDialog::Rejected); }
        } fecha{this};
        LoginTokenAPI(edtLogin->text(), edtSenha->text(), Sessao.NucCodigo, Sessao.CliCodigo);
        // The three answers are collected first and stored together, so an exception in one call
        // leaves none of the flags half updated.
        const QString m = Servidor().ValidaModulo(Sessao.NucCodigo, 0, QStringLiteral("M"));
        const QString s = Servidor().ValidaModulo(Sessao.NucCodigo, 0, QStringLiteral("S"));
        const QString a = Servidor().ValidaModulo(Sessao.NucCodigo, 0, QStringLiteral("A"));
        Sessao.ModuloM = m;
        Sessao.ModuloS = s;
        Sessao.ModuloA = a;
        fecha.ok = true;
        return;
    }

    // The attempt in FormShow may have failed, so the connection is checked again before
    // authenticating.
    if (!Servidor().Conectado())
        Servidor().Abre();

    const QString login = edtLogin->text().trimmed().toUpper();
    // Logins with this prefix take a separate path: "qv.ana" becomes "QV.ANA", and "ANA" is what
    // is authenticated. Such a user gets code 0 and group 0, and the access levels and núcleos are
    // loaded with those.
    if (login.startsWith(QLatin1String("QV."))) {
        QString usuario = login;
        usuario.remove(QStringLiteral("QV."));
        if (Servidor().AutenticarAPIQV(usuario, edtSenha->text())) {
            Sessao.UsuLogin = NomeProprio(edtLogin->text().toLower());
            Sessao.GruCodigo = 0;
            Sessao.UsuCodigo = 0;
            Sessao.Suporte = true;
            bLogado = true;
            Servidor().AbreNiveisAcesso(0);
            m_nucleos = Servidor().AbreNucleosUsuario(Sessao.CliCodigo, 0);
            m_nucleo = m_nucleos.isEmpty() ? -1 : 0;
            Sessao.UsuNome = Sessao.UsuLogin;
            Sessao.UltimaAutenticacao = qv::sys::Clock::now();
            ValidarNucleo();
        } else {
            edtLogin->setFocus();
            MsgInformacao(QStringLiteral("Usuário invalido!"));
        }
        return;
    }

    // Clears the flag that an earlier support login in this same form may have set.
    Sessao.Suporte = false;
    QString retorno;
    bool bloqueado = false;
    bool autentica = false;
    // The last three arguments bring the answer back: the message to show, whether the user is
    // blocked and whether the login succeeded. iContador tells the server how many attempts have
    // failed so far.
    const QJsonValue resposta = Servidor().AutenticaUsuario(
        edtLogin->text(), edtSenha->text(), iContador, Sessao.CliCodigo, retorno, bloqueado, autentica);
    bLogado = autentica;
    if (!bLogado) {
        ++iContador;
        MsgInformacao(retorno);
        if (bloqueado) {
            // A blocked user ends the program: visible windows are minimised first, then
            // termination is requested. bLogado stays false, so reject and closeEvent let the form
            // go because of Terminated.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    w->showMinimized();
            Aplicacao::Terminate();
        } else {
            edtLogin->setFocus();
        }
        return;
    }
    const std::unique_ptr<TUsuario> u = JsonParaUsuario(resposta);
    // The capitals change here, which is why the check made on "Entrar" compares both sides in
    // upper case.
    Sessao.UsuLogin = NomeProprio(edtLogin->text().toLower());
    Sessao.UsuSenha = edtSenha->text();
    Sessao.UsuNome = u->Nome();
    Sessao.UsuCodigo = u->Codigo();
    Sessao.GruCodigo = u->Grupo();
    Sessao.UsuAssinatura = u->Assinatura();
    Sessao.NucNome = comboNucleo->currentText();
    Sessao.UltimaAutenticacao = u->UltimaAutenticacao();
    if (u->DefinirSenha()) {
        MsgInformacao(QStringLiteral("Sua senha terá que ser redefinida!"));
        TfrmUsuarioRedefineSenha dlg(this);
        dlg.btnCancelar->setVisible(false);
        dlg.exec();
    }
    Servidor().AbreNiveisAcesso(Sessao.GruCodigo);
    qv::sys::Clock::setLocalTime(Servidor().AcertaDataHora());
    m_nucleos = Servidor().AbreNucleosUsuario(Sessao.CliCodigo, Sessao.UsuCodigo);
    // Has to be set before ValidarNucleo, which reads the selection through nucleoAtual. An index
    // left from the previous user could point at another núcleo or past the end of the new list.
    m_nucleo = m_nucleos.isEmpty() ? -1 : 0;
    ValidarNucleo();
    // Reached only after a successful ordinary login. The support path returns earlier, so its
    // login is not remembered.
    GravaUltimoLogin(edtLogin->text());
}

// Brings the núcleo box into line with m_nucleos and copies the selected núcleo into Sessao. It
// runs after authentication and again on "Entrar", so it has to leave a choice already made
// untouched.
void TfrmLoginAcesso::ValidarNucleo()
{
    if (m_nucleos.size() == 1) {
        m_preenchendo = true;
        PreencheListaCodigoNome(comboNucleo, {{m_nucleos[0].NucCodigo, m_nucleos[0].RazaoSocial}});
        // setCurrentIndex emits nothing when the index stays the same. Going to -1 in silence
        // makes the step to 0 below a real change, so the posto is worked out even if the box
        // already stood at 0.
        comboNucleo->setCurrentIndex(-1);
        m_preenchendo = false;
        comboNucleo->setCurrentIndex(0); // a choice: runs ValidarPosto
        comboNucleo->setEnabled(false);
    } else if (m_nucleos.size() > 1) {
        // Refills only when the number of rows or the first code differs. On "Entrar" the list is
        // unchanged, and a refill would put the box back to -1 and lose the user's choice.
        if (comboNucleo->count() != m_nucleos.size() || comboNucleo->itemData(0).toInt() != m_nucleos[0].NucCodigo) {
            m_preenchendo = true;
            QList<QPair<int, QString>> linhas;
            for (const auto& n : m_nucleos)
                linhas.append({n.NucCodigo, n.RazaoSocial});
            PreencheListaCodigoNome(comboNucleo, linhas);
            comboNucleo->setCurrentIndex(-1);
            m_preenchendo = false;
        }
        comboNucleo->setEnabled(true);
        comboNucleo->setFocus();
    }
    // With an empty list neither branch runs, and the fields are reset to 0 and empty text so that
    // nothing of an earlier user remains.
    const qv::core::NucleoUsuario* n = nucleoAtual();
    Sessao.NucCodigo = n ? n->NucCodigo : 0;
    Sessao.NucRazaoSocial = n ? n->RazaoSocial : QString();
    Sessao.NucCNPJ = n ? n->CNPJ : QString();
}

// Sets the posto box and Sessao.PatCodigo for the selected núcleo. No posto gives code 0 and a
// disabled box, a single one is taken and locked, and several leave the choice to the user.
void TfrmLoginAcesso::ValidarPosto()
{
    const qv::core::NucleoUsuario* n = nucleoAtual();
    const QList<qv::core::PostoUsuario> postos = n ? n->Postos : QList<qv::core::PostoUsuario>();
    if (postos.isEmpty()) {
        Sessao.PatCodigo = 0;
        m_preenchendo = true;
        comboPosto->clear();
        m_preenchendo = false;
        comboPosto->setEnabled(false);
    } else if (postos.size() == 1) {
        Sessao.PatCodigo = postos[0].PatCodigo;
        // Silenced because comboPostoChange calls this method again.
        m_preenchendo = true;
        PreencheListaCodigoNome(comboPosto, {{postos[0].PatCodigo, postos[0].PatNome}});
        comboPosto->setCurrentIndex(0);
        m_preenchendo = false;
        comboPosto->setEnabled(false);
    } else {
        // As with the núcleos, the same list is not filled twice, so a posto already picked
        // survives the repeated calls.
        if (comboPosto->count() != postos.size() || comboPosto->itemData(0).toInt() != postos[0].PatCodigo) {
            m_preenchendo = true;
            QList<QPair<int, QString>> linhas;
            for (const auto& p : postos)
                linhas.append({p.PatCodigo, p.PatNome});
            PreencheListaCodigoNome(comboPosto, linhas);
            // Leaves the box without a choice. Its empty text is what makes "Entrar" ask for a
            // posto, although the line at the end already stores the first one's code.
            comboPosto->setCurrentIndex(-1);
            m_preenchendo = false;
            m_posto = 0;
        }
        comboPosto->setEnabled(true);
        // m_posto may be left over from a longer list, so it is limited to the rows there are: 4
        // with three postos becomes 2, the last one.
        Sessao.PatCodigo = postos[qBound(0, m_posto, int(postos.size()) - 1)].PatCodigo;
    }
}

// The rows of the box follow the order of m_nucleos, so the row number serves as the index into
// it. The index -1 of an emptied box is ignored.
void TfrmLoginAcesso::comboNucleoChange(int indice)
{
    if (indice < 0 || indice >= m_nucleos.size())
        return;
    // Another núcleo has its own postos, so the old position is dropped before ValidarPosto reads
    // it. Choosing the same núcleo again keeps the posto.
    if (indice != m_nucleo)
        m_posto = 0;
    m_nucleo = indice;
    ValidarPosto();
}

// Leaving with a núcleo chosen works out the posto again; leaving without one brings the focus
// back, unless the user is on the way to "Sair".
void TfrmLoginAcesso::comboNucleoExit()
{
    if (!comboNucleo->currentText().trimmed().isEmpty()) {
        ValidarPosto();
    } else if (!btnSair->hasFocus()) {
        MsgInformacao(QStringLiteral("Selecione o Núcleo de Serviços !"));
        comboNucleo->setFocus();
    }
}

void TfrmLoginAcesso::comboPostoChange(int indice)
{
    if (indice < 0)
        return;
    // Stored before the call, as ValidarPosto takes the code from this position.
    m_posto = indice;
    ValidarPosto();
}

// Runs when the focus leaves the box, and holds the user there until a posto is chosen. "Sair" is
// let through so that the program can be left without a choice.
void TfrmLoginAcesso::comboPostoExit()
{
    if (comboPosto->currentText().trimmed().isEmpty() && !btnSair->hasFocus()) {
        MsgInformacao(QStringLiteral("Selecione o Posto de Atendimento !"));
        comboPosto->setFocus();
    }
}

// Runs when Enter is pressed in the login box, not when the focus enters it. An empty login keeps
// the focus where it is.
void TfrmLoginAcesso::edtLoginEnter()
{
    if (edtLogin->text().trimmed().isEmpty())
        MsgInformacao(QStringLiteral("Informe o Usuário!"));
    else
        edtSenha->setFocus();
}

// Leaving the password box is what authenticates. It does so on each exit, so passing through the
// box again repeats the server call and reloads the núcleos.
void TfrmLoginAcesso::edtSenhaExit()
{
    if (btnSair->hasFocus())
        return; // leaving for "Sair" ends the program, it does not authenticate
    if (!edtSenha->text().trimmed().isEmpty() && !edtLogin->text().trimmed().isEmpty()) {
        ValidarLogin(false);
    } else {
        MsgInformacao(QStringLiteral("Não foi possível autenticar o Usuário. Verifique!"));
        edtLogin->setFocus();
    }
}

void TfrmLoginAcesso::btnEntrarClick()
{
    ValidarLogin(true);
}

// Termination is requested before the form closes, so the closing code finds the program already
// ending and lets the form go without the login conditions.
void TfrmLoginAcesso::btnSairClick()
{
    m_entrou = false;
    bLogado = true; // the form may close now
    Aplicacao::Terminate();
    done(QDialog::Rejected);
}

int TfrmLoginAcesso::LightBox()
{
    return qv::ui::MostraComLightBox(this);
}

void TfrmLoginAcesso::encerraSemEntrar()
{
    // Closed by the window system after the authentication but before
    // "Entrar": no núcleo check, server session, token or module flags were
    // made, so the program ends as with "Sair".
    Aplicacao::Terminate();
}

// Esc arrives here by way of QDialog. Terminated is tested first, so the form can close while the
// program is ending even if nobody is authenticated, as after a blocked login. An authenticated
// user who has not entered ends the program by closing.
void TfrmLoginAcesso::reject()
{
    if (Aplicacao::Terminated()) {
        QDialog::reject();
        return;
    }
    if (!bLogado)
        return; // only an authenticated user may close the form
    if (!m_entrou)
        encerraSemEntrar();
    QDialog::reject();
}

// Applies the rule of reject to a close that comes from the window system, and lets an accepted
// form through. QDialog::closeEvent calls reject in its turn, so a change to the conditions must
// be made in both places.
void TfrmLoginAcesso::closeEvent(QCloseEvent* e)
{
    if (!Aplicacao::Terminated() && !bLogado && result() != QDialog::Accepted) {
        e->ignore();
        return;
    }
    if (bLogado && !m_entrou && !Aplicacao::Terminated())
        encerraSemEntrar();
    QDialog::closeEvent(e);
}

// Makes Enter act like Tab and turns a loss of focus into an exit event for the boxes. The two
// work together: Enter in the password box moves the focus on, the FocusOut that follows runs
// edtSenhaExit, and that authenticates.
bool TfrmLoginAcesso::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == edtLogin)
                Protegido([this] { edtLoginEnter(); });
            else
                focusNextChild();
            // The key is consumed here, so neither the box nor the dialog reacts to the same
            // Enter.
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        // When Qt sends FocusOut, the application's focus widget is already the new one. The
        // window test below and the btnSair->hasFocus() tests in the exit handlers depend on that.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Only a move to another control of this form counts as leaving a box.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible() && QApplication::focusWidget()
            && QApplication::focusWidget()->window() == this) {
            // At once, as the control's exit event: a click on "Entrar" that
            // took the focus from the password box finds the user authenticated.
            if (o == edtSenha)
                Protegido([this] { edtSenhaExit(); });
            else if (o == comboNucleo)
                Protegido([this] { comboNucleoExit(); });
            else if (o == comboPosto)
                Protegido([this] { comboPostoExit(); });
        }
    }
    // Focus events still go on to the box after the exit handler has run, since the box needs them
    // for its own state.
    return QDialog::eventFilter(o, e);
}
