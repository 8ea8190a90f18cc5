#include "core/admin/usuariocadastro.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/usuarionucleo.h"
#include "core/catalog/ArqCadastroGeral.h"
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

constexpr int kTelaUsuarios = 1001007;

TClientDataSet* ds(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QLatin1String(nome));
}
TClientDataSet* usuario()
{
    return dmArqCadastroGeral->cdsUsuario;
}
TDataSource* fonte(const char* nome)
{
    return dmArqCadastroGeral->DataSource(QLatin1String(nome));
}

bool editando(TClientDataSet* d)
{
    return d->Active() && (d->State() == DataSetState::Edit || d->State() == DataSetState::Insert);
}

void posta(TClientDataSet* d)
{
    if (editando(d))
        d->Post();
}

void poeEmEdicao(TClientDataSet* d)
{
    if (!editando(d))
        d->Edit();
}

int codigoUsuario()
{
    return usuario()->FieldByName(QStringLiteral("USUCODIGO"))->AsInteger();
}

void abreNucleos(int usuarioCodigo)
{
    TClientDataSet* n = ds("cdsUsuNucleo");
    n->Close();
    n->Params().ParamByName(QStringLiteral("USUCODIGO")).SetValue(QString::number(usuarioCodigo));
    n->Open();
}

QString textoSenhaGuardada()
{
    return QStringLiteral("(senha guardada: digite para trocar)");
}

} // namespace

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
    static_cast<QHBoxLayout*>(pnlPesquisa->layout())->insertWidget(2, cbxGrupoAcesso);
    dsDados->SetDataSet(usuario());
    cxGridDados->AddColumn(QStringLiteral("USUNOME"), QStringLiteral("Nome"), 320);
    cxGridDados->AddColumn(QStringLiteral("USULOGIN"), QStringLiteral("Usuário(Login)"), 220);
    cxGridDados->AddColumn(QStringLiteral("GRUNOME"), QStringLiteral("Grupo de Acesso"), 220);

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
    cbxTratamento->SetDataField(QStringLiteral("TRACODIGO"));
    cbxTratamento->SetListSource(fonte("dsTratamento"));
    cbxTratamento->SetKeyField(QStringLiteral("TRACODIGO"));
    cbxTratamento->SetListField(QStringLiteral("TRADESCRICAO"));
    edtSenha = new TEdit(campos);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    auto* grupo = new QWidget(campos);
    auto* lg = new QHBoxLayout(grupo);
    lg->setContentsMargins(0, 0, 0, 0);
    edtGrupo = new TDBEdit(grupo);
    edtGrupo->setObjectName(QStringLiteral("edtGrupo"));
    edtGrupo->SetDataSource(dsDados);
    edtGrupo->SetDataField(QStringLiteral("GRUNOME"));
    edtGrupo->setReadOnly(true);
    btnGrupoAcesso = BotaoPadrao(grupo, "btnGrupoAcesso", QStringLiteral("..."), 1, {}, false);
    btnGrupoAcesso->setMinimumWidth(32);
    lg->addWidget(edtGrupo, 1);
    lg->addWidget(btnGrupoAcesso);
    const CampoPainel marca{QString(), QString(), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}};
    auto campoMarca = [&](const char* campo, const char* rotulo) {
        CampoPainel c = marca;
        c.campo = QLatin1String(campo);
        c.rotulo = QString::fromUtf8(rotulo);
        return c;
    };
    CampoPainel bloqueado = campoMarca("FLUSUBLOQUEADO", "Conta Bloqueada");
    bloqueado.itens = {QStringLiteral("S"), QStringLiteral("N")};
    auto* painel = new TPainelCampos(campos, dsDados, 3);
    painel->Widget(QStringLiteral("Tratamento"), cbxTratamento)
        .Campo({QStringLiteral("USUNOME"), QStringLiteral("Nome"), 60}, 2)
        .Quebra()
        .Campo(
            {QStringLiteral("USULOGIN"), QStringLiteral("Login | Recomendamos a utilização de um e-mail válido"), 40},
            2)
        .Widget(QStringLiteral("Senha"), edtSenha)
        .Quebra()
        .Widget(QStringLiteral("Grupo de Acesso"), grupo, 2)
        .Campo({QStringLiteral("USUCPF"), QStringLiteral("CPF"), 14})
        .Quebra()
        .Campo(campoMarca("USUATIVO", "Usuário Ativo"))
        .Campo(campoMarca("USUREDEFINESENHA", "Redefinir senha no próximo Login"))
        .Campo(bloqueado)
        .Quebra()
        .Campo(campoMarca("USUVENDEDOR", "Usuário é Vendedor"))
        .Campo(
            {QStringLiteral("USUVENDLIMITEDESCONTO"), QStringLiteral("% Limite de Desconto"), 8, {}, TipoCampo::Texto});
    painel->Monta();
    painel_ = painel;
    edtNome = painel->Controle<TDBEdit>(QStringLiteral("USUNOME"));
    edtLogin = painel->Controle<TDBEdit>(QStringLiteral("USULOGIN"));
    edtCPF = painel->Controle<TDBEdit>(QStringLiteral("USUCPF"));
    edtLimiteDesconto = painel->Controle<TDBEdit>(QStringLiteral("USUVENDLIMITEDESCONTO"));
    chkAtivo = painel->Controle<TDBCheckBox>(QStringLiteral("USUATIVO"));
    chkRedefineSenha = painel->Controle<TDBCheckBox>(QStringLiteral("USUREDEFINESENHA"));
    chkBloqueado = painel->Controle<TDBCheckBox>(QStringLiteral("FLUSUBLOQUEADO"));
    chkVendedor = painel->Controle<TDBCheckBox>(QStringLiteral("USUVENDEDOR"));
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
    grdPerfis->AddColumn(QStringLiteral("PERNOME"), QStringLiteral("Perfil"), 380);
    grdPerfis->AddCheckColumn(
        QStringLiteral("USUPERATIVO"), QStringLiteral("Ativo"), QStringLiteral("1"), QStringLiteral("0"));
    ld->addWidget(grdPerfis, 1);

    // "Núcleos de Serviços" and "Empresas": a list and its buttons.
    auto lista = [this](TcxTabSheet* aba, TDBGrid*& grade, const char* nome, const char* fonteNome,
                     const QString& campo, const QString& titulo) {
        auto* l = new QVBoxLayout(aba);
        grade = new TDBGrid(aba);
        grade->setObjectName(QLatin1String(nome));
        grade->SetDataSource(fonte(fonteNome));
        grade->AddColumn(campo, titulo, 600);
        l->addWidget(grade, 1);
        auto* b = new QHBoxLayout;
        l->addLayout(b);
        return b;
    };
    QHBoxLayout* bn = lista(tsNucleos, grdNucleos, "grdNucleos", "dsUsuNucleo", QStringLiteral("NUCRAZAOSOCIAL"),
        QStringLiteral("Núcleo de Serviços"));
    btnExcNucleo = BotaoPadrao(tsNucleos, "btnExcNucleo", QStringLiteral("Excluir"), kTelaUsuarios, CorBotaoExcluir());
    btnIncNucleo = BotaoPadrao(tsNucleos, "btnIncNucleo", QStringLiteral("Novo"), kTelaUsuarios, CorBotaoNovo());
    btnAltNucleo = BotaoPadrao(tsNucleos, "btnAltNucleo", QStringLiteral("Editar"), kTelaUsuarios, CorBotaoEditar());
    bn->addWidget(btnExcNucleo);
    bn->addWidget(btnIncNucleo);
    bn->addWidget(btnAltNucleo);
    bn->addStretch(1);
    QHBoxLayout* be = lista(tsEmpresas, grdEmpresas, "grdEmpresas", "dsUsuEmpresa", QStringLiteral("EMPRAZAOSOCIAL"),
        QStringLiteral("Empresa"));
    btnExcEmpresa
        = BotaoPadrao(tsEmpresas, "btnExcEmpresa", QStringLiteral("Excluir"), kTelaUsuarios, CorBotaoExcluir());
    btnIncEmpresa = BotaoPadrao(tsEmpresas, "btnIncEmpresa", QStringLiteral("Novo"), kTelaUsuarios, CorBotaoNovo());
    be->addWidget(btnExcEmpresa);
    be->addWidget(btnIncEmpresa);
    be->addStretch(1);

    // "Configurações": the e-mail account and the signature.
    auto* lc = new QVBoxLayout(tsConfiguracoes);
    auto* email = new QWidget(tsConfiguracoes);
    edtSenhaEmail = new TEdit(email);
    edtSenhaEmail->setObjectName(QStringLiteral("edtSenhaEmail"));
    edtSenhaEmail->setEchoMode(QLineEdit::Password);
    auto* pe = new TPainelCampos(email, dsDados, 3);
    pe->Campo({QStringLiteral("USUUSUARIOEMAIL"), QStringLiteral("Usuário do Email"), 40})
        .Campo({QStringLiteral("USUEMAIL"), QStringLiteral("Email"), 40, {}, TipoCampo::Texto})
        .Widget(QStringLiteral("Senha do Email"), edtSenhaEmail)
        .Quebra()
        .Campo({QStringLiteral("USUSERVERSMTP"), QStringLiteral("Servidor SMTP"), 40})
        .Campo(campoMarca("USUPEDIRSENHAEMAIL", "Pedir senha ao utilizar email"), 2);
    pe->Monta();
    painelEmail_ = pe;
    lc->addWidget(email);
    lc->addWidget(new QLabel(QStringLiteral("Assinatura de Documentos"), tsConfiguracoes));
    edtAssinatura = new TDBRichEdit(tsConfiguracoes);
    edtAssinatura->setObjectName(QStringLiteral("edtAssinatura"));
    edtAssinatura->SetDataSource(dsDados);
    edtAssinatura->SetDataField(QStringLiteral("USUASSINATURA"));
    barraAssinatura = new qv::ui::TBarraFormatacao(edtAssinatura, {}, tsConfiguracoes);
    lc->addWidget(barraAssinatura);
    lc->addWidget(edtAssinatura, 1);

    for (QWidget* w : {static_cast<QWidget*>(edtLogin), static_cast<QWidget*>(edtCPF), static_cast<QWidget*>(edtSenha),
             static_cast<QWidget*>(edtLimiteDesconto), static_cast<QWidget*>(lblAlterarNucleo)})
        if (w)
            w->installEventFilter(this);
    btnCancelar->installEventFilter(this);
    connect(pcDadosGerais, &TPageControl::OnChange, this, [this] {
        if (pcDadosGerais->ActivePage() == tsManutencao)
            Protegido([this] { tsManutencaoShow(); });
    });
    connect(pcUsuario, &TPageControl::OnChange, this, [this] {
        Protegido([this] {
            if (pcUsuario->ActivePage() == tsNucleos)
                tsNucleosShow();
            else if (pcUsuario->ActivePage() == tsEmpresas)
                tsEmpresasShow();
            else if (pcUsuario->ActivePage() == tsDadosCadastrais)
                tsDadosCadastraisShow();
        });
    });
    connect(lblAlterarNucleo, &QLabel::linkActivated, this, [this] { Protegido([this] { lblAlterarNucleoClick(); }); });
    if (chkVendedor)
        connect(chkVendedor, &QCheckBox::toggled, this, [this](bool on) {
            if (edtLimiteDesconto)
                edtLimiteDesconto->setEnabled(on);
        });
    auto liga = [this](TcxButton* b, void (TfrmUsuarioCadastro::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { Protegido([this, h] { (this->*h)(); }); });
    };
    liga(btnGrupoAcesso, &TfrmUsuarioCadastro::btnGrupoAcessoClick);
    liga(btnIncNucleo, &TfrmUsuarioCadastro::btnIncNucleoClick);
    liga(btnAltNucleo, &TfrmUsuarioCadastro::btnAltNucleoClick);
    liga(btnExcNucleo, &TfrmUsuarioCadastro::btnExcNucleoClick);
    liga(btnIncEmpresa, &TfrmUsuarioCadastro::btnIncEmpresaClick);
    liga(btnExcEmpresa, &TfrmUsuarioCadastro::btnExcEmpresaClick);
    pcUsuario->SetActivePage(tsDadosCadastrais);
}

TfrmUsuarioCadastro::~TfrmUsuarioCadastro()
{
    delete painel_;
    delete painelEmail_;
}

void TfrmUsuarioCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    TClientDataSet* t = ds("cdsTratamento");
    t->Close();
    t->Open();
    const nomesUsuario::cdsGrupoAcesso g(dmArqCadastroGeral->cdsGrupoAcesso);
    g->Close();
    g.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    g.Params().TIPOPARAMETRO().SetValue(nomesUsuario::dspGrupo::TIPOPARAMETRO::GRUNOME);
    g.Params().GRUNOME().SetValue(edtPesquisa->text());
    g->Open();
    cbxGrupoAcesso->clear();
    cbxGrupoAcesso->addItem(QString(), QVariant());
    for (g->First(); !g->Eof(); g->Next())
        cbxGrupoAcesso->addItem(g.GRUNOME()->AsString(), g.GRUCODIGO()->Value());
}

void TfrmUsuarioCadastro::FormClose(QObject* sender)
{
    usuario()->SetFiltered(false);
    TfrmPadraoCadastro::FormClose(sender);
}

void TfrmUsuarioCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    const nomesUsuario::cdsUsuario u(usuario());
    u->Close();
    u->SetFiltered(false);
    u.Params().TIPOPARAMETRO().SetValue(nomesUsuario::dspUsuario::TIPOPARAMETRO::USUNOME);
    u.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    u.Params().TIPOPARAMETRO2().SetValue(nomesUsuario::dspUsuario::TIPOPARAMETRO2::TODOS);
    u.Params().USUNOME().SetValue(edtPesquisa->text());
    u.Params().USUCODIGO().SetValue(QVariant());
    u->Open();
    const QVariant grupo = cbxGrupoAcesso->currentData();
    if (grupo.isValid() && !grupo.isNull()) {
        u->SetFilter(QStringLiteral("GRUCODIGO = %1").arg(grupo.toLongLong()));
        u->SetFiltered(true);
    }
}

void TfrmUsuarioCadastro::leuRegistro()
{
    loginLido_ = usuario()->FieldByName(QStringLiteral("USULOGIN"))->AsString();
    edtSenha->clear();
    edtSenhaEmail->clear();
    const bool novo = codigoUsuario() == 0;
    edtSenha->setPlaceholderText(novo ? QString() : textoSenhaGuardada());
    edtSenhaEmail->setPlaceholderText(novo ? QString() : QStringLiteral("(não exibida: digite para trocar)"));
}

void TfrmUsuarioCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    TClientDataSet* u = usuario();
    u->FieldByName(QStringLiteral("USUCODIGO"))->SetValue(0);
    u->FieldByName(QStringLiteral("TRACODIGO"))->SetValue(1);
    u->FieldByName(QStringLiteral("USUATIVO"))->SetValue(0); // a new user starts inactive
    u->FieldByName(QStringLiteral("USUREDEFINESENHA"))->SetValue(0);
    u->FieldByName(QStringLiteral("USUMASTER"))->SetValue(0);
    abreNucleos(0);
    TClientDataSet* n = ds("cdsUsuNucleo");
    n->Append();
    n->FieldByName(QStringLiteral("NUCCODIGO"))->SetValue(Sessao.NucCodigo);
    n->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->SetValue(Sessao.NucRazaoSocial);
    n->FieldByName(QStringLiteral("USUCODIGO"))->SetValue(0);
    n->FieldByName(QStringLiteral("USNMASTER"))->SetValue(0);
    n->Post();
    leuRegistro();
    lblNucleos->setText(QStringLiteral("Usuário em (1) Núcleo(s)."));
    pcUsuario->SetActivePage(tsDadosCadastrais);
    tsDadosCadastraisShow();
}

void TfrmUsuarioCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    if (!editando(usuario()))
        return;
    leuRegistro();
    pcUsuario->SetActivePage(tsDadosCadastrais);
    tsDadosCadastraisShow();
}

void TfrmUsuarioCadastro::tsManutencaoShow()
{
    const int codigo = usuario()->Active() ? codigoUsuario() : 0;
    TClientDataSet* p = ds("cdsUsuPerfil");
    p->Close();
    p->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(Sessao.CliCodigo);
    p->Params().ParamByName(QStringLiteral("USUCODIGO")).SetValue(codigo);
    p->Open();
    abreNucleos(codigo);
    const int n = ds("cdsUsuNucleo")->RecordCount();
    lblNucleos->setText(QStringLiteral("Usuário em (%1) Núcleo(s).").arg(n > 0 ? n : 1));
}

void TfrmUsuarioCadastro::tsNucleosShow()
{
    if (usuario()->State() == DataSetState::Insert)
        return;
    abreNucleos(codigoUsuario());
}

void TfrmUsuarioCadastro::tsEmpresasShow()
{
    TClientDataSet* e = ds("cdsUsuEmpresa");
    e->Close();
    e->Params().ParamByName(QStringLiteral("USUCODIGO")).SetValue(codigoUsuario());
    e->Open();
}

void TfrmUsuarioCadastro::tsDadosCadastraisShow()
{
    if (edtLimiteDesconto && chkVendedor)
        edtLimiteDesconto->setEnabled(chkVendedor->isChecked());
}

bool TfrmUsuarioCadastro::VerificaLogin()
{
    if (edtLogin)
        edtLogin->DataLink().UpdateRecord();
    const QString login = usuario()->FieldByName(QStringLiteral("USULOGIN"))->AsString();
    if (login.compare(loginLido_, Qt::CaseInsensitive) == 0)
        return true;
    QString retorno;
    bool existe = false;
    {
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

bool TfrmUsuarioCadastro::VerificaCPF()
{
    if (edtCPF)
        edtCPF->DataLink().UpdateRecord();
    const QString cpf = usuario()->FieldByName(QStringLiteral("USUCPF"))->AsString().trimmed();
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

bool TfrmUsuarioCadastro::VerificaSenha()
{
    const QString digitada = edtSenha->text();
    TClientDataSet* u = usuario();
    // Nothing typed: the stored hash stays (a new user must type one).
    if (digitada.isEmpty() && !(codigoUsuario() == 0 && u->FieldByName(QStringLiteral("USUSENHA"))->IsNull()))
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
    poeEmEdicao(u);
    u->FieldByName(QStringLiteral("USUSENHA"))->SetValue(hash);
    u->FieldByName(QStringLiteral("USUSALT"))->SetValue(salt);
    edtSenha->clear();
    edtSenha->setPlaceholderText(QStringLiteral("(nova senha: será gravada)"));
    return true;
}

bool TfrmUsuarioCadastro::VerificaLimiteDesconto()
{
    if (edtLimiteDesconto)
        edtLimiteDesconto->DataLink().UpdateRecord();
    TClientDataSet* u = usuario();
    if (u->FieldByName(QStringLiteral("USUVENDLIMITEDESCONTO"))->AsFloat() <= 100)
        return true;
    poeEmEdicao(u);
    u->FieldByName(QStringLiteral("USUVENDLIMITEDESCONTO"))->SetValue(0);
    MsgInformacao(QStringLiteral("Não é possível informar um limite de desconto maior que 100%"));
    if (edtLimiteDesconto)
        edtLimiteDesconto->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmUsuarioCadastro::ValidaUsuario()
{
    TClientDataSet* u = usuario();
    NormalizaEdits();
    for (QWidget* w : painel_->Ordem())
        if (auto* e = qobject_cast<TDBEdit*>(w))
            e->DataLink().UpdateRecord();
    pcUsuario->SetActivePage(tsDadosCadastrais);
    if (u->FieldByName(QStringLiteral("TRACODIGO"))->IsNull()) {
        MsgInformacao(QStringLiteral("Tratamento inválido!"));
        cbxTratamento->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (u->FieldByName(QStringLiteral("USUNOME"))->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome do Usuário Inválido!"));
        edtNome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (u->FieldByName(QStringLiteral("USULOGIN"))->AsString().trimmed().size() < 5) {
        MsgInformacao(QStringLiteral("Login inválido, deve possuir no mínimo 5 caracteres!"));
        edtLogin->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!VerificaLogin())
        return false;
    if (!VerificaSenha())
        return false;
    if (u->FieldByName(QStringLiteral("GRUCODIGO"))->IsNull()
        || u->FieldByName(QStringLiteral("GRUNOME"))->AsString().isEmpty()) {
        MsgInformacao(QStringLiteral("Grupo de Acesso inválido!"));
        if (btnGrupoAcesso->isEnabled() && btnGrupoAcesso->isVisible())
            btnGrupoAcesso->setFocus(Qt::OtherFocusReason);
        return false;
    }
    TClientDataSet* n = ds("cdsUsuNucleo");
    if (!n->Active() || n->RecordCount() == 0) {
        MsgInformacao(QStringLiteral("Informe o Núcleo de Serviços do usuário !"));
        pcUsuario->SetActivePage(tsNucleos);
        return false;
    }
    return true;
}

bool TfrmUsuarioCadastro::GravaUsuario()
{
    TClientDataSet* u = usuario();
    if (!VerificaSenha())
        return false;
    const bool pedeSenha = u->FieldByName(QStringLiteral("USUPEDIRSENHAEMAIL"))->AsInteger() == 1;
    if (pedeSenha || !edtSenhaEmail->text().isEmpty()) {
        // Asked at each use: nothing is kept; otherwise the typed one goes once.
        poeEmEdicao(u);
        u->FieldByName(QStringLiteral("USUSENHAEMAIL"))
            ->SetValue(pedeSenha ? QVariant() : QVariant(edtSenhaEmail->text()));
    }
    posta(u);
    u->ApplyUpdates(0);
    if (u->ChangeCount() > 0)
        return false; // refused: the data module showed the server's reason
    edtSenhaEmail->clear();
    if (!u->FieldByName(QStringLiteral("USUSENHAEMAIL"))->IsNull()
        || !u->FieldByName(QStringLiteral("USUSENHA"))->IsNull()) {
        // The client keeps no copy of what was sent.
        u->Edit();
        u->FieldByName(QStringLiteral("USUSENHAEMAIL"))->Clear();
        u->FieldByName(QStringLiteral("USUSENHA"))->Clear();
        u->FieldByName(QStringLiteral("USUSALT"))->Clear();
        u->Post();
        u->MergeChangeLog();
    }
    const int codigo = codigoUsuario();
    loginLido_ = u->FieldByName(QStringLiteral("USULOGIN"))->AsString();
    auto daCodigo = [codigo](TClientDataSet* d, bool soAtivos) {
        if (!d->Active())
            return;
        posta(d);
        if (d->ChangeCount() == 0)
            return;
        for (d->First(); !d->Eof(); d->Next()) {
            if (d->FieldByName(QStringLiteral("USUCODIGO"))->AsInteger() != 0)
                continue;
            if (soAtivos && d->FieldByName(QStringLiteral("USUPERATIVO"))->AsInteger() != 1)
                continue;
            d->Edit();
            d->FieldByName(QStringLiteral("USUCODIGO"))->SetValue(codigo);
            d->Post();
        }
        d->ApplyUpdates(0);
    };
    daCodigo(ds("cdsUsuNucleo"), false);
    daCodigo(ds("cdsUsuPerfil"), true);
    edtSenha->setPlaceholderText(textoSenhaGuardada());
    return true;
}

void TfrmUsuarioCadastro::btnGravarClick(QObject* sender)
{
    if (!ValidaUsuario())
        return;
    if (!GravaUsuario())
        return;
    TfrmPadraoCadastro::btnGravarClick(sender);
}

void TfrmUsuarioCadastro::btnCancelarClick(QObject* sender)
{
    edtSenha->clear();
    edtSenhaEmail->clear();
    TClientDataSet* n = ds("cdsUsuNucleo");
    if (n->Active()) {
        n->Cancel();
        n->CancelUpdates();
    }
    TfrmPadraoCadastro::btnCancelarClick(sender);
}

bool TfrmUsuarioCadastro::registroPendente() const
{
    TClientDataSet* u = usuario();
    return editando(u) || u->ChangeCount() > 0;
}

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
    TClientDataSet* g = dmArqConsulta->DataSet(QStringLiteral("cdsGrupoAcesso"));
    TClientDataSet* u = usuario();
    poeEmEdicao(u);
    u->FieldByName(QStringLiteral("GRUCODIGO"))->SetValue(g->FieldByName(QStringLiteral("GRUCODIGO"))->Value());
    u->FieldByName(QStringLiteral("GRUNOME"))->SetValue(g->FieldByName(QStringLiteral("GRUNOME"))->Value());
}

void TfrmUsuarioCadastro::btnIncNucleoClick()
{
    if (registroPendente() && (!ValidaUsuario() || !GravaUsuario()))
        return;
    TClientDataSet* n = ds("cdsUsuNucleo");
    if (!n->Active())
        abreNucleos(codigoUsuario());
    n->Append();
    n->FieldByName(QStringLiteral("NUCCODIGO"))->SetValue(0);
    n->FieldByName(QStringLiteral("USUCODIGO"))->SetValue(codigoUsuario());
    n->FieldByName(QStringLiteral("USNMASTER"))->SetValue(0);
    MostraUsuarioNucleo();
    if (editando(n))
        n->Cancel();
    abreNucleos(codigoUsuario());
}

void TfrmUsuarioCadastro::btnAltNucleoClick()
{
    TClientDataSet* n = ds("cdsUsuNucleo");
    if (!n->Active() || n->IsEmpty()) {
        MsgInformacao(QStringLiteral("Selecione um Núcleo de Serviços para Editar!"));
        grdNucleos->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (usuario()->ChangeCount() > 0 || usuario()->State() == DataSetState::Insert) {
        const QVariant nucleo = n->FieldByName(QStringLiteral("NUCCODIGO"))->Value();
        if (!ValidaUsuario() || !GravaUsuario())
            return;
        abreNucleos(codigoUsuario());
        n->Locate(QStringLiteral("NUCCODIGO"), nucleo);
    }
    n->Edit();
    TClientDataSet* nuc = ds("cdsNucleo");
    nuc->Close();
    nuc->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(Sessao.CliCodigo);
    nuc->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(1);
    nuc->Params()
        .ParamByName(QStringLiteral("NUCCODIGO"))
        .SetValue(n->FieldByName(QStringLiteral("NUCCODIGO"))->Value());
    nuc->Open();
    MostraUsuarioNucleo();
    if (editando(n))
        n->Cancel();
}

void TfrmUsuarioCadastro::btnExcNucleoClick()
{
    TClientDataSet* n = ds("cdsUsuNucleo");
    if (!n->Active() || n->IsEmpty()) {
        MsgInformacao(QStringLiteral("Nenhum Núcleo de Serviços selecionado. Verifique!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma o cancelamento da participação do Usuário no Núcleo de Serviços?")))
        return;
    n->Delete();
    if (codigoUsuario() > 0)
        n->ApplyUpdates(0);
}

void TfrmUsuarioCadastro::btnIncEmpresaClick()
{
    qv::contratos::cadastro::PesquisaEmpresa escolha;
    if (!qv::contratos::Chama(escolha))
        return;
    TClientDataSet* e = ds("cdsUsuEmpresa");
    const QVariant empresa = escolha.EMPCODIGO;
    if (e->Active() && e->Locate(QStringLiteral("EMPCODIGO"), empresa)) {
        MsgInformacao(QStringLiteral("Empresa já informada. Verifique!"));
        return;
    }
    if (registroPendente() && (!ValidaUsuario() || !GravaUsuario()))
        return;
    if (!e->Active())
        tsEmpresasShow();
    e->Append();
    e->FieldByName(QStringLiteral("USUCODIGO"))->SetValue(codigoUsuario());
    e->FieldByName(QStringLiteral("EMPCODIGO"))->SetValue(empresa);
    e->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->SetValue(escolha.EMPRAZAOSOCIAL);
    e->Post();
    e->ApplyUpdates(0);
}

void TfrmUsuarioCadastro::btnExcEmpresaClick()
{
    TClientDataSet* e = ds("cdsUsuEmpresa");
    if (!e->Active() || e->IsEmpty()) {
        MsgInformacao(QStringLiteral("Nenhuma empresa selecionada. Verifique!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a exclusão do relacionamento entre Empresa e Usuário ?")))
        return;
    e->Delete();
    e->ApplyUpdates(0);
}

bool TfrmUsuarioCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == btnCancelar && e->type() == QEvent::FocusIn)
        sair_ = true;
    if (e->type() == QEvent::FocusOut && !sair_ && usuario()->Active()) {
        // Leaving a box checks it (not when the focus goes to "Cancelar").
        QWidget* destino = QApplication::focusWidget();
        if (destino != btnCancelar) {
            if (o == edtLogin && editando(usuario()))
                Protegido([this] { VerificaLogin(); });
            else if (o == edtCPF && editando(usuario()))
                Protegido([this] { VerificaCPF(); });
            else if (o == edtSenha)
                Protegido([this] { VerificaSenha(); });
            else if (o == edtLimiteDesconto && editando(usuario()))
                Protegido([this] { VerificaLimiteDesconto(); });
        }
    }
    if (o == btnCancelar && e->type() == QEvent::FocusOut)
        sair_ = false;
    return TfrmPadraoCadastro::eventFilter(o, e);
}

#include "moc_usuariocadastro.cpp"
