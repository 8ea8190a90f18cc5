/*
 * Runs the maintenance of users on top of the shared client datasets of dmArqCadastroGeral: a
 * search fills the list, and four inner tabs edit the current record. Bound controls write into
 * cdsUsuario, ValidaUsuario checks the record and GravaUsuario sends it. Núcleo, profile and
 * company rows hang on the user's code, which is 0 until a new user has been stored, so the
 * actions that add such rows store a pending user first. The two password boxes are not bound to a
 * field; their text is moved into the record by code and then cleared.
 */
#include "core/admin/usuariocadastro.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/usuarionucleo.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/crypt.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/richtoolbar.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

namespace nomesUsuario = catalogo::ArqCadastroGeral;
using CUsu = nomesUsuario::cdsUsuario::Campo;
using CUsuNuc = nomesUsuario::cdsUsuNucleo::Campo;
using CUsuPerfil = nomesUsuario::cdsUsuPerfil::Campo;
using CUsuEmp = nomesUsuario::cdsUsuEmpresa::Campo;

constexpr int kTelaUsuarios = 1001007;

// Each call makes a new typed wrapper around the one dataset in the data module, so an edit or
// cursor move made through one wrapper shows in the others.
nomesUsuario::cdsUsuario usuario()
{
    return nomesUsuario::cdsUsuario(dmArqCadastroGeral->cdsUsuario);
}
nomesUsuario::cdsUsuNucleo nucleosDoUsuario()
{
    return nomesUsuario::cdsUsuNucleo::De(dmArqCadastroGeral);
}
nomesUsuario::cdsUsuPerfil perfisDoUsuario()
{
    return nomesUsuario::cdsUsuPerfil::De(dmArqCadastroGeral);
}
nomesUsuario::cdsUsuEmpresa empresasDoUsuario()
{
    return nomesUsuario::cdsUsuEmpresa::De(dmArqCadastroGeral);
}
// The lookup is by text, so the name passed here must match the data source's name in the data
// module exactly.
TDataSource* fonte(const char* nome)
{
    return dmArqCadastroGeral->DataSource(QLatin1String(nome));
}

// Posts only when an edit is open, so callers need not know the dataset's state.
void posta(TClientDataSet* d)
{
    if (qv::data::Editando(d))
        d->Post();
}

// Leaves an edit already under way as it is. Code that sets fields outside the bound controls
// calls this first, because a dataset takes field values only in an editing state.
void poeEmEdicao(TClientDataSet* d)
{
    if (!qv::data::Editando(d))
        d->Edit();
}

// A result of 0 stands for a user not stored yet: btnIncluirClick writes that value, and
// GravaUsuario looks for it in the child rows.
int codigoUsuario()
{
    return usuario().USUCODIGO()->AsInteger();
}

// Loads the núcleos of one user. btnIncluirClick passes 0 to get an open list for a user who has
// no code yet.
void abreNucleos(int usuarioCodigo)
{
    qv::data::Reabre(
        nucleosDoUsuario(), {{nomesUsuario::cdsUsuNucleo::Param::USUCODIGO, QString::number(usuarioCodigo)}});
}

QString textoSenhaGuardada()
{
    return QStringLiteral("(senha guardada: digite para trocar)");
}

} // namespace

// Adds the group filter to the inherited search bar, defines the list columns, builds the four
// tabs and connects the events. The panels, buttons and dsDados used here come from the base
// class, which has finished its own constructor by then.
TfrmUsuarioCadastro::TfrmUsuarioCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmUsuarioCadastro"));
    SetCaption(QStringLiteral("Cadastro - Usuários"));
    SetTag(kTelaUsuarios);
    resize(900, 620);
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTelaUsuarios);
    btnExcluir->hide(); // users are never deleted
    cbxTipoPesquisa->hide();
    cbxGrupoAcesso = new QComboBox(pnlPesquisa);
    cbxGrupoAcesso->setObjectName(QStringLiteral("cbxGrupoAcesso"));
    cbxGrupoAcesso->setMinimumWidth(180);
    cbxGrupoAcesso->setToolTip(QStringLiteral("Grupo de Acesso"));
    // The cast holds only while the search panel's layout is a QHBoxLayout; index 2 makes the
    // combo its third item.
    static_cast<QHBoxLayout*>(pnlPesquisa->layout())->insertWidget(2, cbxGrupoAcesso);
    // The list and the field panels share dsDados, so the tabs show the row that is current in the
    // list.
    dsDados->SetDataSet(usuario());
    cxGridDados->AddColumns(
        {{CUsu::USUNOME, QStringLiteral("Nome"), 320}, {CUsu::USULOGIN, QStringLiteral("Usuário(Login)"), 220},
            {CUsu::GRUNOME, QStringLiteral("Grupo de Acesso"), 220}});

    // Maintenance: four inner tabs.
    auto* lm = new QVBoxLayout(pnlManutencao);
    lm->setContentsMargins(0, 0, 0, 0);
    pcUsuario = new TPageControl(pnlManutencao);
    pcUsuario->setObjectName(QStringLiteral("pcUsuario"));
    lm->addWidget(pcUsuario);
    tsDadosCadastrais = new TcxTabSheet(pcUsuario, QStringLiteral("Dados Cadastrais"));
    tsNucleos = new TcxTabSheet(pcUsuario, QStringLiteral("Núcleos de Serviços"));
    tsEmpresas = new TcxTabSheet(pcUsuario, QStringLiteral("Empresas"));
    tsConfiguracoes = new TcxTabSheet(pcUsuario, QStringLiteral("Configurações"));
    tsDadosCadastrais->setObjectName(QStringLiteral("tsDadosCadastrais"));
    tsNucleos->setObjectName(QStringLiteral("tsNucleos"));
    tsEmpresas->setObjectName(QStringLiteral("tsEmpresas"));
    tsConfiguracoes->setObjectName(QStringLiteral("tsConfiguracoes"));

    // "Dados Cadastrais".
    auto* ld = new QVBoxLayout(tsDadosCadastrais);
    auto* campos = new QWidget(tsDadosCadastrais);
    cbxTratamento = new TDBLookupComboBox(campos);
    cbxTratamento->setObjectName(QStringLiteral("cbxTratamento"));
    cbxTratamento->SetDataSource(dsDados);
    cbxTratamento->SetDataField(CUsu::TRACODIGO);
    cbxTratamento->SetListSource(fonte("dsTratamento"));
    cbxTratamento->SetKeyField(nomesUsuario::cdsTratamento::Campo::TRACODIGO);
    cbxTratamento->SetListField(nomesUsuario::cdsTratamento::Campo::TRADESCRICAO);
    edtSenha = new TEdit(campos);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    auto* grupo = new QWidget(campos);
    auto* lg = new QHBoxLayout(grupo);
    lg->setContentsMargins(0, 0, 0, 0);
    edtGrupo = new TDBEdit(grupo);
    edtGrupo->setObjectName(QStringLiteral("edtGrupo"));
    edtGrupo->SetDataSource(dsDados);
    edtGrupo->SetDataField(CUsu::GRUNOME);
    edtGrupo->setReadOnly(true);
    btnGrupoAcesso = Botao(
        grupo, "btnGrupoAcesso", QStringLiteral("..."), 1, &TfrmUsuarioCadastro::btnGrupoAcessoClick, {}, false);
    btnGrupoAcesso->setMinimumWidth(32);
    lg->addWidget(edtGrupo, 1);
    lg->addWidget(btnGrupoAcesso);
    // Template for the check boxes stored as "1" and "0"; campoMarca copies it and fills in just
    // the field and the label.
    const CampoPainel marca{QString(), QString(), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}};
    auto campoMarca = [&](QLatin1String campo, const char* rotulo) {
        CampoPainel c = marca;
        c.campo = campo;
        c.rotulo = QString::fromUtf8(rotulo);
        return c;
    };
    // This field stores "S" and "N" instead of "1" and "0", so the pair of values from the
    // template is replaced.
    CampoPainel bloqueado = campoMarca(CUsu::FLUSUBLOQUEADO, "Conta Bloqueada");
    bloqueado.itens = {QStringLiteral("S"), QStringLiteral("N")};
    auto* painel = new TPainelCampos(campos, dsDados, 3);
    painel->Widget(QStringLiteral("Tratamento"), cbxTratamento)
        .Campo({CUsu::USUNOME, QStringLiteral("Nome"), 60}, 2)
        .Quebra()
        .Campo({CUsu::USULOGIN, QStringLiteral("Login | Recomendamos a utilização de um e-mail válido"), 40}, 2)
        .Widget(QStringLiteral("Senha"), edtSenha)
        .Quebra()
        .Widget(QStringLiteral("Grupo de Acesso"), grupo, 2)
        .Campo({CUsu::USUCPF, QStringLiteral("CPF"), 14})
        .Quebra()
        .Campo(campoMarca(CUsu::USUATIVO, "Usuário Ativo"))
        .Campo(campoMarca(CUsu::USUREDEFINESENHA, "Redefinir senha no próximo Login"))
        .Campo(bloqueado)
        .Quebra()
        .Campo(campoMarca(CUsu::USUVENDEDOR, "Usuário é Vendedor"))
        .Campo({CUsu::USUVENDLIMITEDESCONTO, QStringLiteral("% Limite de Desconto"), 8, {}, TipoCampo::Texto});
    painel->Monta();
    // Kept as a member because ValidaUsuario walks the panel's controls and the destructor deletes
    // it.
    painel_ = painel;
    // The panel creates these controls, so they are looked up by field name once Monta has run.
    // Several uses further down test the pointers for null.
    edtNome = painel->Controle<TDBEdit>(CUsu::USUNOME);
    edtLogin = painel->Controle<TDBEdit>(CUsu::USULOGIN);
    edtCPF = painel->Controle<TDBEdit>(CUsu::USUCPF);
    edtLimiteDesconto = painel->Controle<TDBEdit>(CUsu::USUVENDLIMITEDESCONTO);
    chkAtivo = painel->Controle<TDBCheckBox>(CUsu::USUATIVO);
    chkRedefineSenha = painel->Controle<TDBCheckBox>(CUsu::USUREDEFINESENHA);
    chkBloqueado = painel->Controle<TDBCheckBox>(CUsu::FLUSUBLOQUEADO);
    chkVendedor = painel->Controle<TDBCheckBox>(CUsu::USUVENDEDOR);
    ld->addWidget(campos);
    auto* linhaNucleo = new QHBoxLayout;
    lblNucleos = new QLabel(tsDadosCadastrais);
    lblNucleos->setObjectName(QStringLiteral("lblNucleos"));
    lblAlterarNucleo = new QLabel(QStringLiteral("<a href=\"#\">Alterar Núcleo de Serviços</a>"), tsDadosCadastrais);
    lblAlterarNucleo->setObjectName(QStringLiteral("lblAlterarNucleo"));
    linhaNucleo->addWidget(lblNucleos);
    linhaNucleo->addWidget(lblAlterarNucleo);
    linhaNucleo->addStretch(1);
    ld->addLayout(linhaNucleo);
    ld->addWidget(new QLabel(QStringLiteral("Perfis"), tsDadosCadastrais));
    grdPerfis = new TDBGrid(tsDadosCadastrais);
    grdPerfis->setObjectName(QStringLiteral("grdPerfis"));
    grdPerfis->SetDataSource(fonte("dsUsuPerfil"));
    grdPerfis->AddColumn(CUsuPerfil::PERNOME, QStringLiteral("Perfil"), 380);
    grdPerfis->AddCheckColumn(
        CUsuPerfil::USUPERATIVO, QStringLiteral("Ativo"), QStringLiteral("1"), QStringLiteral("0"));
    ld->addWidget(grdPerfis, 1);

    // "Núcleos de Serviços" and "Empresas": a list and its buttons.
    auto lista = [this](TcxTabSheet* aba, TDBGrid*& grade, const char* nome, const char* fonteNome,
                     const QString& campo, const QString& titulo) {
        auto* l = new QVBoxLayout(aba);
        // grade is a reference to the member pointer, so the new grid lands directly in grdNucleos
        // or grdEmpresas.
        grade = new TDBGrid(aba);
        grade->setObjectName(QLatin1String(nome));
        grade->SetDataSource(fonte(fonteNome));
        grade->AddColumn(campo, titulo, 600);
        l->addWidget(grade, 1);
        // The button row goes back empty; the caller adds its own buttons to it.
        auto* b = new QHBoxLayout;
        l->addLayout(b);
        return b;
    };
    QHBoxLayout* bn = lista(tsNucleos, grdNucleos, "grdNucleos", "dsUsuNucleo", CUsuNuc::NUCRAZAOSOCIAL,
        QStringLiteral("Núcleo de Serviços"));
    btnExcNucleo = Botao(tsNucleos, "btnExcNucleo", QStringLiteral("Excluir"), kTelaUsuarios,
        &TfrmUsuarioCadastro::btnExcNucleoClick, CorBotaoExcluir());
    btnIncNucleo = Botao(tsNucleos, "btnIncNucleo", QStringLiteral("Novo"), kTelaUsuarios,
        &TfrmUsuarioCadastro::btnIncNucleoClick, CorBotaoNovo());
    btnAltNucleo = Botao(tsNucleos, "btnAltNucleo", QStringLiteral("Editar"), kTelaUsuarios,
        &TfrmUsuarioCadastro::btnAltNucleoClick, CorBotaoEditar());
    bn->addWidget(btnExcNucleo);
    bn->addWidget(btnIncNucleo);
    bn->addWidget(btnAltNucleo);
    bn->addStretch(1);
    QHBoxLayout* be = lista(
        tsEmpresas, grdEmpresas, "grdEmpresas", "dsUsuEmpresa", CUsuEmp::EMPRAZAOSOCIAL, QStringLiteral("Empresa"));
    btnExcEmpresa = Botao(tsEmpresas, "btnExcEmpresa", QStringLiteral("Excluir"), kTelaUsuarios,
        &TfrmUsuarioCadastro::btnExcEmpresaClick, CorBotaoExcluir());
    btnIncEmpresa = Botao(tsEmpresas, "btnIncEmpresa", QStringLiteral("Novo"), kTelaUsuarios,
        &TfrmUsuarioCadastro::btnIncEmpresaClick, CorBotaoNovo());
    be->addWidget(btnExcEmpresa);
    be->addWidget(btnIncEmpresa);
    be->addStretch(1);

    // "Configurações": the e-mail account and the signature.
    auto* lc = new QVBoxLayout(tsConfiguracoes);
    auto* email = new QWidget(tsConfiguracoes);
    // A plain edit with no data field: what is typed reaches the record only when GravaUsuario
    // copies it.
    edtSenhaEmail = new TEdit(email);
    edtSenhaEmail->setObjectName(QStringLiteral("edtSenhaEmail"));
    edtSenhaEmail->setEchoMode(QLineEdit::Password);
    auto* pe = new TPainelCampos(email, dsDados, 3);
    pe->Campo({CUsu::USUUSUARIOEMAIL, QStringLiteral("Usuário do Email"), 40})
        .Campo({CUsu::USUEMAIL, QStringLiteral("Email"), 40, {}, TipoCampo::Texto})
        .Widget(QStringLiteral("Senha do Email"), edtSenhaEmail)
        .Quebra()
        .Campo({CUsu::USUSERVERSMTP, QStringLiteral("Servidor SMTP"), 40})
        .Campo(campoMarca(CUsu::USUPEDIRSENHAEMAIL, "Pedir senha ao utilizar email"), 2);
    pe->Monta();
    painelEmail_ = pe;
    lc->addWidget(email);
    lc->addWidget(new QLabel(QStringLiteral("Assinatura de Documentos"), tsConfiguracoes));
    edtAssinatura = new TDBRichEdit(tsConfiguracoes);
    edtAssinatura->setObjectName(QStringLiteral("edtAssinatura"));
    edtAssinatura->SetDataSource(dsDados);
    edtAssinatura->SetDataField(CUsu::USUASSINATURA);
    barraAssinatura = new qv::ui::TBarraFormatacao(edtAssinatura, {}, tsConfiguracoes);
    lc->addWidget(barraAssinatura);
    lc->addWidget(edtAssinatura, 1);

    // eventFilter sees the focus leave the edit boxes through this and runs their checks at that
    // moment.
    for (QWidget* w : {static_cast<QWidget*>(edtLogin), static_cast<QWidget*>(edtCPF), static_cast<QWidget*>(edtSenha),
             static_cast<QWidget*>(edtLimiteDesconto), static_cast<QWidget*>(lblAlterarNucleo)})
        if (w)
            w->installEventFilter(this);
    // Watched too, so that eventFilter knows when the user is on the way to cancelling and holds
    // the checks back.
    btnCancelar->installEventFilter(this);
    LigaSinal(pcDadosGerais, &TPageControl::OnChange, this, &TfrmUsuarioCadastro::pcDadosGeraisChange);
    LigaSinal(pcUsuario, &TPageControl::OnChange, this, &TfrmUsuarioCadastro::pcUsuarioChange);
    LigaSinal(lblAlterarNucleo, &QLabel::linkActivated, this, &TfrmUsuarioCadastro::lblAlterarNucleoClick);
    if (chkVendedor)
        connect(chkVendedor, &QCheckBox::toggled, this, [this](bool on) {
            if (edtLimiteDesconto)
                edtLimiteDesconto->setEnabled(on);
        });
    pcUsuario->SetActivePage(tsDadosCadastrais);
}

// This body runs before the base classes destroy the child widgets, so the controls still exist
// while the two panels are deleted.
TfrmUsuarioCadastro::~TfrmUsuarioCadastro()
{
    delete painel_;
    delete painelEmail_;
}

// Reloads the forms of address and the access groups each time the form is shown, then rebuilds
// the group filter from the groups.
void TfrmUsuarioCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    const auto t = nomesUsuario::cdsTratamento::De(dmArqCadastroGeral);
    t->Close();
    t->Open();
    const nomesUsuario::cdsGrupoAcesso g(dmArqCadastroGeral->cdsGrupoAcesso);
    g->Close();
    g.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    g.Params().TIPOPARAMETRO().SetValue(nomesUsuario::dspGrupo::TIPOPARAMETRO::GRUNOME);
    g.Params().GRUNOME().SetValue(edtPesquisa->text());
    g->Open();
    cbxGrupoAcesso->clear();
    // The blank first entry carries an invalid QVariant, which btnPesquisarClick takes as "no
    // group filter".
    cbxGrupoAcesso->addItem(QString(), QVariant());
    for (g->First(); !g->Eof(); g->Next())
        cbxGrupoAcesso->addItem(g.GRUNOME()->AsString(), g.GRUCODIGO()->Value());
}

// The dataset belongs to the data module and not to this form, so a group filter left on would
// still hide rows for whoever uses it next.
void TfrmUsuarioCadastro::FormClose(QObject* sender)
{
    usuario()->SetFiltered(false);
    TfrmPadraoCadastro::FormClose(sender);
}

// Queries by client and name, then narrows the result by group on the client side. The group is
// not a query parameter: picking the group with code 7 opens the same rows and then sets a filter
// that compares GRUCODIGO with 7.
void TfrmUsuarioCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    const nomesUsuario::cdsUsuario u(usuario());
    u->Close();
    // The old filter comes off before the new rows arrive; otherwise a search with the blank group
    // would keep the group of the search before it.
    u->SetFiltered(false);
    u.Params().TIPOPARAMETRO().SetValue(nomesUsuario::dspUsuario::TIPOPARAMETRO::USUNOME);
    u.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    u.Params().TIPOPARAMETRO2().SetValue(nomesUsuario::dspUsuario::TIPOPARAMETRO2::TODOS);
    u.Params().USUNOME().SetValue(edtPesquisa->text());
    // The search goes by name, so the code parameter is emptied.
    u.Params().USUCODIGO().SetValue(QVariant());
    u->Open();
    const QVariant grupo = cbxGrupoAcesso->currentData();
    if (grupo.isValid() && !grupo.isNull()) {
        u->SetFilter(QStringLiteral("%1 = %2").arg(CUsu::GRUCODIGO).arg(grupo.toLongLong()));
        u->SetFiltered(true);
    }
}

// Sets the starting point for editing a record. The login as read becomes the reference for
// VerificaLogin, and both password boxes are emptied so that text typed for one user cannot end up
// in another. A user with code 0 gets no "stored password" hint, since nothing is stored for him.
void TfrmUsuarioCadastro::leuRegistro()
{
    loginLido_ = usuario().USULOGIN()->AsString();
    edtSenha->clear();
    edtSenhaEmail->clear();
    const bool novo = codigoUsuario() == 0;
    edtSenha->setPlaceholderText(novo ? QString() : textoSenhaGuardada());
    edtSenhaEmail->setPlaceholderText(novo ? QString() : QStringLiteral("(não exibida: digite para trocar)"));
}

// Lets the base class start the new record, then fills in the defaults. The user gets code 0 and
// one núcleo row, that of the session, also with user code 0. This row lets ValidaUsuario's núcleo
// check pass without a visit to that tab, and GravaUsuario later puts the real code in it.
void TfrmUsuarioCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const auto u = usuario();
    u.USUCODIGO()->SetValue(0);
    u.TRACODIGO()->SetValue(1);
    u.USUATIVO()->SetValue(0); // a new user starts inactive
    u.USUREDEFINESENHA()->SetValue(0);
    u.USUMASTER()->SetValue(0);
    abreNucleos(0);
    const auto n = nucleosDoUsuario();
    n->Append();
    n.NUCCODIGO()->SetValue(Sessao.NucCodigo);
    n.NUCRAZAOSOCIAL()->SetValue(Sessao.NucRazaoSocial);
    n.USUCODIGO()->SetValue(0);
    n.USNMASTER()->SetValue(0);
    // Posted but not applied: the row waits on the client, because the user it points to does not
    // exist on the server yet.
    n->Post();
    // Must follow the assignment of USUCODIGO, since leuRegistro reads the code to choose the
    // hints of the password boxes.
    leuRegistro();
    lblNucleos->setText(QStringLiteral("Usuário em (1) Núcleo(s)."));
    pcUsuario->SetActivePage(tsDadosCadastrais);
    tsDadosCadastraisShow();
}

void TfrmUsuarioCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    // The base handler may return without having opened an edit; the boxes are then left as they
    // are.
    if (!qv::data::Editando(usuario()))
        return;
    leuRegistro();
    pcUsuario->SetActivePage(tsDadosCadastrais);
    tsDadosCadastraisShow();
}

// Loads the profiles and núcleos of the current user; with the user dataset closed it asks for
// code 0.
void TfrmUsuarioCadastro::tsManutencaoShow()
{
    const int codigo = usuario()->Active() ? codigoUsuario() : 0;
    using PP = nomesUsuario::cdsUsuPerfil::Param;
    qv::data::Reabre(perfisDoUsuario(), {{PP::CLICODIGO, Sessao.CliCodigo}, {PP::USUCODIGO, codigo}});
    abreNucleos(codigo);
    const int n = nucleosDoUsuario()->RecordCount();
    // The label shows at least 1: three rows read "(3)", an empty list reads "(1)".
    lblNucleos->setText(QStringLiteral("Usuário em (%1) Núcleo(s).").arg(n > 0 ? n : 1));
}

void TfrmUsuarioCadastro::pcDadosGeraisChange()
{
    if (pcDadosGerais->ActivePage() == tsManutencao)
        tsManutencaoShow();
}

// Loads the data of the tab just opened. "Configurações" has no branch because its bound fields
// are part of the user record, which is already loaded.
void TfrmUsuarioCadastro::pcUsuarioChange()
{
    if (pcUsuario->ActivePage() == tsNucleos)
        tsNucleosShow();
    else if (pcUsuario->ActivePage() == tsEmpresas)
        tsEmpresasShow();
    else if (pcUsuario->ActivePage() == tsDadosCadastrais)
        tsDadosCadastraisShow();
}

// While a user is being inserted his núcleos exist only in the client's list, and reopening it
// would lose them. At other times the list is read again.
void TfrmUsuarioCadastro::tsNucleosShow()
{
    if (usuario()->State() == DataSetState::Insert)
        return;
    abreNucleos(codigoUsuario());
}

// Needs no guard for unsent rows, because companies are applied as soon as they are added or
// deleted.
void TfrmUsuarioCadastro::tsEmpresasShow()
{
    qv::data::Reabre(empresasDoUsuario(), {{nomesUsuario::cdsUsuEmpresa::Param::USUCODIGO, codigoUsuario()}});
}

// The toggled signal fires only when the check state changes, so showing a record whose box keeps
// the same state would not trigger it. The limit box is therefore set here as well.
void TfrmUsuarioCadastro::tsDadosCadastraisShow()
{
    if (edtLimiteDesconto && chkVendedor)
        edtLimiteDesconto->setEnabled(chkVendedor->isChecked());
}

// Asks the server whether the login is taken, unless it equals the one read with the record,
// ignoring case. UsuarioExiste is not told which user is being edited, so it could not tell his
// own login from another's. With "user1" read, "USER1" passes without a call and "user2" is looked
// up.
bool TfrmUsuarioCadastro::VerificaLogin()
{
    // Copies the text still in the box to the field, so the check reads what is on the screen.
    if (edtLogin)
        edtLogin->DataLink().UpdateRecord();
    const QString login = usuario().USULOGIN()->AsString();
    if (login.compare(loginLido_, Qt::CaseInsensitive) == 0)
        return true;
    QString retorno;
    bool existe = false;
    {
        // The inner block ends the proxy's life before the message box opens and waits for the
        // user.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        existe = proxy.UsuarioExiste(login, QStringLiteral("Login"), Sessao.CliCodigo, retorno);
    }
    if (!existe)
        return true;
    MsgInformacao(retorno);
    if (edtLogin)
        edtLogin->setFocus(Qt::OtherFocusReason);
    return false;
}

// An empty or blank CPF is accepted without asking the server; any other is looked up, trimmed,
// among the session client's users.
bool TfrmUsuarioCadastro::VerificaCPF()
{
    if (edtCPF)
        edtCPF->DataLink().UpdateRecord();
    const QString cpf = usuario().USUCPF()->AsString().trimmed();
    if (cpf.isEmpty())
        return true;
    QString retorno;
    bool existe = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        existe = proxy.UsuarioExiste(cpf, QStringLiteral("CPF"), Sessao.CliCodigo, retorno);
    }
    if (!existe)
        return true;
    MsgInformacao(retorno);
    if (edtCPF)
        edtCPF->setFocus(Qt::OtherFocusReason);
    return false;
}

// Turns a typed password into a hash and salt in the record. It can be called repeatedly: after a
// success the box is empty, so the next call returns true at once and does not hash again. For a
// new user, the first call stores the hash in USUSENHA; the second finds an empty box but a field
// that is no longer null, and passes. With both empty, the empty text goes on to the password
// rule.
bool TfrmUsuarioCadastro::VerificaSenha()
{
    const QString digitada = edtSenha->text();
    const auto u = usuario();
    // Nothing typed: the stored hash stays (a new user must type one).
    if (digitada.isEmpty() && !(codigoUsuario() == 0 && u.USUSENHA()->IsNull()))
        return true;
    QString mensagem;
    if (!ValidaRegraSenha(digitada, mensagem)) {
        MsgInformacao(mensagem);
        edtSenha->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Hashed on entry with a fresh salt: the typed text is not kept.
    QString hash, nua, salt;
    CriptografaSenha(digitada, QString(), true, hash, nua, salt);
    // Typing in this unbound box does not open an edit, so the dataset may still be in browse
    // state here.
    poeEmEdicao(u);
    // Hash and salt are set as a pair, because the hash can be checked only with the salt it was
    // made with.
    u.USUSENHA()->SetValue(hash);
    u.USUSALT()->SetValue(salt);
    edtSenha->clear();
    edtSenha->setPlaceholderText(QStringLiteral("(nova senha: será gravada)"));
    return true;
}

// A limit of exactly 100 passes, and an empty field counts as 0. Anything above is set to 0 and
// not cut down to 100: 100.5 becomes 0, the message is shown and the focus returns to the box.
bool TfrmUsuarioCadastro::VerificaLimiteDesconto()
{
    if (edtLimiteDesconto)
        edtLimiteDesconto->DataLink().UpdateRecord();
    const auto u = usuario();
    if (u.USUVENDLIMITEDESCONTO()->AsFloat() <= 100)
        return true;
    poeEmEdicao(u);
    u.USUVENDLIMITEDESCONTO()->SetValue(0);
    MsgInformacao(QStringLiteral("Não é possível informar um limite de desconto maior que 100%"));
    if (edtLimiteDesconto)
        edtLimiteDesconto->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks the record in a fixed order and stops at the first refusal, with a message and, where
// possible, the focus on the culprit. The simple tests come before VerificaLogin, so an incomplete
// record costs no server call. It also changes the record: VerificaSenha writes the hash of a
// typed password into it.
bool TfrmUsuarioCadastro::ValidaUsuario()
{
    const auto u = usuario();
    NormalizaEdits();
    // A bound edit hands its text to the field when told to. Doing so for the panel's edits up
    // front makes the checks below see text from a box that still has the focus.
    for (QWidget* w : painel_->Ordem())
        if (auto* e = qobject_cast<TDBEdit*>(w))
            e->DataLink().UpdateRecord();
    // The tab is brought to the front first, so that the boxes given the focus below are visible.
    pcUsuario->SetActivePage(tsDadosCadastrais);
    if (u.TRACODIGO()->IsNull()) {
        MsgInformacao(QStringLiteral("Tratamento inválido!"));
        cbxTratamento->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (u.USUNOME()->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome do Usuário Inválido!"));
        edtNome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The length is counted after trimming: " abcd " has 4 characters and is refused.
    if (u.USULOGIN()->AsString().trimmed().size() < 5) {
        MsgInformacao(QStringLiteral("Login inválido, deve possuir no mínimo 5 caracteres!"));
        edtLogin->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!VerificaLogin())
        return false;
    if (!VerificaSenha())
        return false;
    // Code and name are both required; btnGrupoAcessoClick sets them together.
    if (u.GRUCODIGO()->IsNull() || u.GRUNOME()->AsString().isEmpty()) {
        MsgInformacao(QStringLiteral("Grupo de Acesso inválido!"));
        if (btnGrupoAcesso->isEnabled() && btnGrupoAcesso->isVisible())
            btnGrupoAcesso->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!qv::data::TemLinhas(nucleosDoUsuario())) {
        MsgInformacao(QStringLiteral("Informe o Núcleo de Serviços do usuário !"));
        pcUsuario->SetActivePage(tsNucleos);
        return false;
    }
    return true;
}

// Stores the user and then the child rows that were waiting for his code. The order is fixed:
// password fields in, post, apply, wipe the password fields, hand out the code. It returns false
// if the password or the server refuses, before any child row is sent. The callers run
// ValidaUsuario first.
bool TfrmUsuarioCadastro::GravaUsuario()
{
    const auto u = usuario();
    if (!VerificaSenha())
        return false;
    const bool pedeSenha = u.USUPEDIRSENHAEMAIL()->AsInteger() == 1;
    // Three cases: if the password is to be asked at each use, the field is set to null even when
    // something was typed; if not, typed text is copied to the field; with nothing typed the field
    // is left alone, so the stored value stays.
    if (pedeSenha || !edtSenhaEmail->text().isEmpty()) {
        // Asked at each use: nothing is kept; otherwise the typed one goes once.
        poeEmEdicao(u);
        u.USUSENHAEMAIL()->SetValue(pedeSenha ? QVariant() : QVariant(edtSenhaEmail->text()));
    }
    posta(u);
    u->ApplyUpdates(0);
    // Accepted rows leave the change log when the updates are applied, so a count above 0 means
    // this record was not taken.
    if (u->ChangeCount() > 0)
        return false; // refused: the data module showed the server's reason
    // Reached only after the server accepted the record; on a refusal the typed e-mail password
    // stays in the box for another try.
    edtSenhaEmail->clear();
    if (!u.USUSENHAEMAIL()->IsNull() || !u.USUSENHA()->IsNull()) {
        // The client keeps no copy of what was sent.
        u->Edit();
        u.USUSENHAEMAIL()->Clear();
        u.USUSENHA()->Clear();
        u.USUSALT()->Clear();
        u->Post();
        // Clearing the fields is itself a logged change. Merging the log makes the emptied record
        // the new baseline; without it the next ApplyUpdates would send the nulls and wipe the
        // stored passwords, and registroPendente would go on reporting a pending record.
        u->MergeChangeLog();
    }
    // Read after ApplyUpdates on purpose: before it, a new user's record still holds 0.
    const int codigo = codigoUsuario();
    // The stored login is the new reference, so saving again does not ask the server about the
    // user's own login.
    loginLido_ = u.USULOGIN()->AsString();
    // The rows a new user got before he had a code take it (of the profiles, only the ones ticked).
    auto daCodigo = [codigo](TClientDataSet* d, QLatin1String campoUsuario, QLatin1String campoAtivo) {
        if (!d->Active())
            return;
        // An open edit is not in the change log yet, so it is posted before ChangeCount is looked
        // at.
        posta(d);
        if (d->ChangeCount() == 0)
            return;
        for (d->First(); !d->Eof(); d->Next()) {
            // Rows that already have a user keep it, but their changes still go out with the
            // ApplyUpdates below. If the new code is 57, a profile row with user 0 and the tick at
            // 1 becomes 57, while an unticked one stays at 0.
            if (d->FieldByName(campoUsuario)->AsInteger() != 0)
                continue;
            if (!campoAtivo.isEmpty() && d->FieldByName(campoAtivo)->AsInteger() != 1)
                continue;
            d->Edit();
            d->FieldByName(campoUsuario)->SetValue(codigo);
            d->Post();
        }
        d->ApplyUpdates(0);
    };
    // No tick field is passed for the núcleos, so each row with user 0 takes the code.
    daCodigo(nucleosDoUsuario(), CUsuNuc::USUCODIGO, QLatin1String());
    daCodigo(perfisDoUsuario(), CUsuPerfil::USUCODIGO, CUsuPerfil::USUPERATIVO);
    edtSenha->setPlaceholderText(textoSenhaGuardada());
    return true;
}

// The base handler runs last, once the record has been validated and accepted by the server; a
// refusal leaves the form as it is.
void TfrmUsuarioCadastro::btnGravarClick(QObject* sender)
{
    if (!ValidaUsuario())
        return;
    if (!GravaUsuario())
        return;
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// The password boxes are unbound, so cancelling the dataset would not empty them. The núcleo list
// has a change log of its own: Cancel drops a row being edited, CancelUpdates the rows posted but
// not applied, such as the one btnIncluirClick adds.
void TfrmUsuarioCadastro::btnCancelarClick(QObject* sender)
{
    edtSenha->clear();
    edtSenhaEmail->clear();
    const auto n = nucleosDoUsuario();
    if (n->Active()) {
        n->Cancel();
        n->CancelUpdates();
    }
    TfrmPadraoCadastro::btnCancelarClick(sender);
}

// Covers both an open edit and changes already posted but not accepted by the server.
bool TfrmUsuarioCadastro::registroPendente() const
{
    const auto u = usuario();
    return qv::data::Editando(u) || u->ChangeCount() > 0;
}

// Stores a pending user before opening the núcleos tab, so that rows added there find a real code.
// If he is refused, the tab does not change.
void TfrmUsuarioCadastro::lblAlterarNucleoClick()
{
    if (registroPendente()) {
        if (!ValidaUsuario() || !GravaUsuario())
            return;
    }
    pcUsuario->SetActivePage(tsNucleos);
}

void TfrmUsuarioCadastro::btnGrupoAcessoClick()
{
    if (PesquisaGrupoAcesso() != mrOk)
        return;
    // This is the group dataset of dmArqConsulta, where the search leaves the chosen row, and not
    // the one FormShow loads for the filter.
    const auto g = catalogo::ArqConsulta::cdsGrupoAcesso::De(dmArqConsulta);
    const auto u = usuario();
    poeEmEdicao(u);
    u.GRUCODIGO()->SetValue(g.GRUCODIGO()->Value());
    // The name is copied along with the code because edtGrupo displays it and ValidaUsuario
    // requires it.
    u.GRUNOME()->SetValue(g.GRUNOME()->Value());
}

// Stores a pending user first, so the new row gets his real code. The row is then appended with
// núcleo 0 and left open for MostraUsuarioNucleo to fill in. If it is still being edited when that
// returns, it was not posted and is dropped. Either way the list is read again.
void TfrmUsuarioCadastro::btnIncNucleoClick()
{
    if (registroPendente() && (!ValidaUsuario() || !GravaUsuario()))
        return;
    const auto n = nucleosDoUsuario();
    if (!n->Active())
        abreNucleos(codigoUsuario());
    n->Append();
    n.NUCCODIGO()->SetValue(0);
    n.USUCODIGO()->SetValue(codigoUsuario());
    n.USNMASTER()->SetValue(0);
    MostraUsuarioNucleo();
    if (qv::data::Editando(n))
        n->Cancel();
    abreNucleos(codigoUsuario());
}

// Opens the selected row for MostraUsuarioNucleo and cancels it if it comes back unposted.
void TfrmUsuarioCadastro::btnAltNucleoClick()
{
    const auto n = nucleosDoUsuario();
    if (!qv::data::TemLinhas(n)) {
        MsgInformacao(QStringLiteral("Selecione um Núcleo de Serviços para Editar!"));
        grdNucleos->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Narrower than registroPendente: a user merely opened for editing, with no posted change, is
    // not stored here.
    if (usuario()->ChangeCount() > 0 || usuario()->State() == DataSetState::Insert) {
        // Reopening the list loses the current row, so its núcleo code is noted beforehand and
        // found again with Locate.
        const QVariant nucleo = n.NUCCODIGO()->Value();
        if (!ValidaUsuario() || !GravaUsuario())
            return;
        abreNucleos(codigoUsuario());
        n->Locate(CUsuNuc::NUCCODIGO, nucleo);
    }
    n->Edit();
    using PN = nomesUsuario::cdsNucleo::Param;
    // Loads just the núcleo of the row being edited, searched by its code, before the dialog
    // opens.
    qv::data::Reabre(nomesUsuario::cdsNucleo::De(dmArqCadastroGeral),
        {{PN::CLICODIGO, Sessao.CliCodigo}, {PN::TIPOPARAMETRO, nomesUsuario::dspNucleo::TIPOPARAMETRO::NUCCODIGO},
            {PN::NUCCODIGO, n.NUCCODIGO()->Value()}});
    MostraUsuarioNucleo();
    if (qv::data::Editando(n))
        n->Cancel();
}

void TfrmUsuarioCadastro::btnExcNucleoClick()
{
    const auto n = nucleosDoUsuario();
    if (!qv::data::TemLinhas(n)) {
        MsgInformacao(QStringLiteral("Nenhum Núcleo de Serviços selecionado. Verifique!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma o cancelamento da participação do Usuário no Núcleo de Serviços?")))
        return;
    n->Delete();
    // With code 0 the row exists only on the client and deleting it there is enough; for a stored
    // user the deletion is sent at once.
    if (codigoUsuario() > 0)
        n->ApplyUpdates(0);
}

// Picks the company first, then rejects a duplicate, and only then stores a pending user, so a
// cancelled or repeated choice saves nothing.
void TfrmUsuarioCadastro::btnIncEmpresaClick()
{
    qv::contratos::cadastro::PesquisaEmpresa escolha;
    if (!qv::contratos::Chama(escolha))
        return;
    const auto e = empresasDoUsuario();
    const QVariant empresa = escolha.EMPCODIGO;
    if (e->Active() && e->Locate(CUsuEmp::EMPCODIGO, empresa)) {
        MsgInformacao(QStringLiteral("Empresa já informada. Verifique!"));
        return;
    }
    if (registroPendente() && (!ValidaUsuario() || !GravaUsuario()))
        return;
    if (!e->Active())
        tsEmpresasShow();
    e->Append();
    // By now the user has been stored if he was pending, so the code is the real one.
    e.USUCODIGO()->SetValue(codigoUsuario());
    e.EMPCODIGO()->SetValue(empresa);
    e.EMPRAZAOSOCIAL()->SetValue(escolha.EMPRAZAOSOCIAL);
    e->Post();
    e->ApplyUpdates(0);
}

void TfrmUsuarioCadastro::btnExcEmpresaClick()
{
    const auto e = empresasDoUsuario();
    if (!qv::data::TemLinhas(e)) {
        MsgInformacao(QStringLiteral("Nenhuma empresa selecionada. Verifique!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a exclusão do relacionamento entre Empresa e Usuário ?")))
        return;
    e->Delete();
    // Sent without the test for code 0 that btnExcNucleoClick has, because btnIncEmpresaClick adds
    // companies only after a pending user has been stored.
    e->ApplyUpdates(0);
}

// Runs the check of a box when the focus leaves it, and passes each event on to the base class.
// The checks put the focus back themselves, so their results are not used here.
bool TfrmUsuarioCadastro::eventFilter(QObject* o, QEvent* e)
{
    // Stays set while "Cancelar" has the focus and is cleared when it loses it, so the focus
    // changes in between start no check.
    if (o == btnCancelar && e->type() == QEvent::FocusIn)
        sair_ = true;
    if (e->type() == QEvent::FocusOut && !sair_ && usuario()->Active()) {
        // Leaving a box checks it (not when the focus goes to "Cancelar").
        QWidget* destino = QApplication::focusWidget();
        if (destino != btnCancelar) {
            if (o == edtLogin && qv::data::Editando(usuario()))
                Protegido([this] { VerificaLogin(); });
            else if (o == edtCPF && qv::data::Editando(usuario()))
                Protegido([this] { VerificaCPF(); });
            else if (o == edtSenha)
                Protegido([this] { VerificaSenha(); });
            else if (o == edtLimiteDesconto && qv::data::Editando(usuario()))
                Protegido([this] { VerificaLimiteDesconto(); });
        }
    }
    if (o == btnCancelar && e->type() == QEvent::FocusOut)
        sair_ = false;
    return TfrmPadraoCadastro::eventFilter(o, e);
}

#include "moc_usuariocadastro.cpp"
