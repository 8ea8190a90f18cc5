/*
 * Fills the web portal tab of the client form and the dialog that edits the company's portal
 * users. Company fields are bound to the form's data source, while the user grid and the dialog
 * share the data module's cdsEmpUsuario, so a button first puts a row in insert or edit and then
 * opens the dialog on it. Passwords take another path: the boxes are unbound and the code copies
 * their text into the field, on each edit in the tab and just before applying in the dialog. Hints
 * in the emptied boxes tell a stored password from one waiting to be saved.
 */
#include "registry/cliente/portalweb.h"

#include "core/forms/painelcampos.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/tunning.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using namespace qv::registry::cliente;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

TfrmEmpUsuario* frmEmpUsuario = nullptr;

namespace {

// Screen code of the portal users' buttons.
constexpr int kTelaUsuarios = 3001012;
// The longest portal password the portal takes.
constexpr int kTamanhoSenha = 10;

// Typed view of the data module's shared dataset; an edit begun through one call is seen through
// the next, since the wrappers stand for the same current row.
nomesEmpresa::cdsEmpUsuario usuarios()
{
    return nomesEmpresa::cdsEmpUsuario(dmArqAdmCadEmpresa->cdsEmpUsuario);
}

// The password boxes mask what is typed with "#".
class MascaraSenha : public QProxyStyle {
public:
    // Only the password character is answered here; other hints go to the base style, so the boxes
    // otherwise keep the usual look.
    int styleHint(
        StyleHint hint, const QStyleOption* opcao, const QWidget* widget, QStyleHintReturn* retorno) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, opcao, widget, retorno);
    }
};

qv::ui::TEdit* caixaSenha(QWidget* dono, const char* nome)
{
    auto* e = new qv::ui::TEdit(dono);
    e->setObjectName(QLatin1String(nome));
    // setStyle() does not take ownership, so the one shared style is parented to the application
    // object. The QPointer turns null if that object deletes it, and the next box then makes a new
    // style instead of using a dangling pointer.
    static QPointer<MascaraSenha> mascara;
    if (!mascara) {
        mascara = new MascaraSenha;
        mascara->setParent(QCoreApplication::instance());
    }
    e->setStyle(mascara);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kTamanhoSenha);
    e->SetCharCase(qv::ui::TEditCharCase::ecUpperCase);
    qv::ui::SetTag(e, 1);
    return e;
}

// A typed password goes to the server as typed (the portal checks it there); the
// server keeps only its salted hash and never sends it back.
void gravaSenha(qv::data::TField* senha, const QString& digitada)
{
    senha->SetValue(digitada);
}

} // namespace

// Only a stored 0 changes the colours; a null value or any other number leaves both references as
// the grid passed them.
void TAbaPortalWeb::CorUsuario(const QVariant& ativo, QColor& fundo, QColor& texto)
{
    if (!ativo.isNull() && ativo.toInt() == 0) {
        fundo = QColor(244, 66, 66);
        texto = Qt::white;
    }
}

TAbaPortalWeb::TAbaPortalWeb(TContextoCliente* form, qv::ui::TTabSheet* tsPortalWeb)
    : QObject(form->Dono()), form_(form)
{
    using E = nomesEmpresa::cdsEmpresa::Campo;
    using U = nomesEmpresa::cdsEmpUsuario::Campo;
    setObjectName(QStringLiteral("abaPortalWeb"));
    qv::ui::TTabSheet* tab = tsPortalWeb;
    qv::data::TDataSource* fonte = form->Dados();
    auto* lay = new QVBoxLayout(tab);
    edtRazaoSocialWeb = new qv::ui::TDBEdit(tab);
    edtRazaoSocialWeb->setObjectName(QStringLiteral("edtRazaoSocialWeb"));
    edtRazaoSocialWeb->SetDataSource(fonte);
    edtRazaoSocialWeb->SetDataField(E::EMPRAZAOSOCIAL);
    edtRazaoSocialWeb->setReadOnly(true);
    qv::ui::SetTag(edtRazaoSocialWeb, 1);
    lay->addWidget(edtRazaoSocialWeb);

    auto* gb = new QGroupBox(QStringLiteral(" Propriedades da Web "), tab);
    gb->setObjectName(QStringLiteral("gbPropriedadesWeb"));
    auto* lg = new QGridLayout(gb);
    chkAcessoWeb = new qv::ui::TDBCheckBox(QStringLiteral("Acessa a Web"), gb);
    chkAcessoWeb->setObjectName(QStringLiteral("chkAcessoWeb"));
    chkAcessoWeb->SetDataSource(fonte);
    chkAcessoWeb->SetDataField(E::EMPACESSOWEB);
    chkAcessoWeb->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    lg->addWidget(chkAcessoWeb, 0, 0, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("Senha:"), gb), 1, 0);
    edtSenhaWeb = caixaSenha(gb, "edtSenhaWeb");
    edtSenhaWeb->setMaximumWidth(160);
    lg->addWidget(edtSenhaWeb, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Limite de Agendamento Diário"), gb), 2, 0);
    edtLimAgenda = new qv::ui::TDBSpinEdit(gb);
    edtLimAgenda->setObjectName(QStringLiteral("edtLimAgenda"));
    // -1 is accepted besides 0 to 99999, so readers of EMPLIMAGENDA must allow for a negative
    // value.
    edtLimAgenda->setMinimum(-1);
    edtLimAgenda->setMaximum(99999);
    edtLimAgenda->SetDataSource(fonte);
    edtLimAgenda->SetDataField(E::EMPLIMAGENDA);
    edtLimAgenda->setMaximumWidth(100);
    lg->addWidget(edtLimAgenda, 2, 1);
    lg->setColumnStretch(2, 1);
    lay->addWidget(gb);

    auto* lista = new QWidget(tab);
    auto* ll = new QHBoxLayout(lista);
    ll->setContentsMargins(0, 0, 0, 0);
    cxGridDBTableView7 = new qv::ui::TDBGrid(lista);
    cxGridDBTableView7->setObjectName(QStringLiteral("cxGridDBTableView7"));
    cxGridDBTableView7->SetDataSource(dmArqAdmCadEmpresa->dsEmpUsuario);
    cxGridDBTableView7->AddColumn(U::USUNOME, QStringLiteral("Nome"), 360);
    cxGridDBTableView7->AddColumn(U::USULOGIN, QStringLiteral("Login"), 220);
    // This column carries USUATIVO without showing it; the drawing callback reads the value for
    // each cell it paints, so the whole row takes the colour and not one cell.
    qv::ui::TGridColumn ativo;
    ativo.FieldName = U::USUATIVO;
    ativo.Visible = false;
    cxGridDBTableView7->AddColumn(ativo);
    cxGridDBTableView7->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        CorUsuario(g->Valor(row, U::USUATIVO), fundo, texto);
    };
    ll->addWidget(cxGridDBTableView7, 1);
    auto* lb = new QVBoxLayout;
    btnIncUsuario = Botao(
        lista, "btnIncUsuario", QStringLiteral("Novo"), kTelaUsuarios, [this] { btnIncUsuarioClick(); }, 0);
    btnAltUsuario = Botao(
        lista, "btnAltUsuario", QStringLiteral("Editar"), kTelaUsuarios, [this] { btnAltUsuarioClick(); }, 2);
    btnExcUsuario = Botao(
        lista, "btnExcUsuario", QStringLiteral("Excluir"), kTelaUsuarios, [this] { btnExcUsuarioClick(); }, 3);
    btnLerAssinaUsuWeb
        = Botao(lista, "btnLerAssinaUsuWeb", QStringLiteral("Assinatura"), 1, [this] { btnLerAssinaUsuWebClick(); });
    for (QWidget* b : {static_cast<QWidget*>(btnIncUsuario), static_cast<QWidget*>(btnAltUsuario),
             static_cast<QWidget*>(btnExcUsuario), static_cast<QWidget*>(btnLerAssinaUsuWeb)})
        lb->addWidget(b);
    lb->addStretch(1);
    ll->addLayout(lb);
    lay->addWidget(lista, 1);

    // The box's text, once it has put what was typed in upper case.
    connect(edtSenhaWeb, &QLineEdit::textEdited, this,
        [this](const QString&) { TfrmPadrao::Protegido([this] { edtSenhaWebChange(edtSenhaWeb->text()); }); });
    // On leaving the box or pressing Enter the text is wiped and a hint takes its place, while
    // EMPSENHA keeps the value already written. clear() does not emit textEdited, so the erase
    // branch of edtSenhaWebChange does not run and the new password survives.
    connect(edtSenhaWeb, &QLineEdit::editingFinished, this, [this] {
        if (senhaAlterada_ && !edtSenhaWeb->text().isEmpty()) {
            edtSenhaWeb->clear();
            edtSenhaWeb->setPlaceholderText(QStringLiteral("(nova senha: será gravada)"));
        }
    });
    // Another company, or the company saved or cancelled: the box starts empty again.
    connect(form->Dados(), &qv::data::TDataSource::stateChanged, this, [this] {
        // Entering edit changes the state too; without this test the first key typed could wipe
        // the box under the user's hands.
        if (!Editando(empresa())) {
            senhaAlterada_ = false;
            edtSenhaWeb->clear();
            edtSenhaWeb->setPlaceholderText(QString());
        }
    });
    AoMostrar(form, tab, nullptr, [this] { tsDadosWebShow(); });
}

void TAbaPortalWeb::tsDadosWebShow()
{
    AbreDaEmpresa(usuarios());
    const bool temSenha = empresa()->Active() && CamposEmpresa().EMPTEMSENHA()->AsInteger() == 1;
    // A password waiting to be saved keeps its own hint when the tab is shown again.
    if (!senhaAlterada_)
        edtSenhaWeb->setPlaceholderText(temSenha ? QStringLiteral("(senha definida)") : QString());
}

// Runs on each edit of the box and writes the whole text so far: typing AB writes A, then AB. The
// value EMPSENHA had before the first key is kept in senhaAntes_, and erasing the box puts it
// back. Does nothing while no company is open.
void TAbaPortalWeb::edtSenhaWebChange(const QString& digitada)
{
    if (!empresa()->Active())
        return;
    editaEmpresa();
    // Saved on the first key only. By the second key EMPSENHA already holds the first one's text,
    // and saving that would lose the value to go back to.
    if (!senhaAlterada_)
        senhaAntes_ = CamposEmpresa().EMPSENHA()->Value();
    if (digitada.isEmpty()) { // everything erased: the password stays as it was
        CamposEmpresa().EMPSENHA()->SetValue(senhaAntes_);
        senhaAlterada_ = false;
        return;
    }
    gravaSenha(CamposEmpresa().EMPSENHA(), digitada);
    senhaAlterada_ = true;
}

// Shows the dialog on the row the caller has just put in insert or edit. If the row is still in
// that state when LightBox() returns, the change is dropped, so that no half-filled row stays in
// the shared dataset.
void TAbaPortalWeb::mostraDialogo()
{
    std::unique_ptr<TfrmEmpUsuario> frm(new TfrmEmpUsuario(form_->Dono()));
    frm->LightBox();
    if (Editando(usuarios()))
        TAbaLista::Descarta(usuarios());
}

void TAbaPortalWeb::btnIncUsuarioClick()
{
    if (!form_->EmpresaGravada() || !form_->EmpresaAtiva())
        return;
    const auto ds = usuarios();
    if (!ds->Active())
        AbreDaEmpresa(ds);
    // The row is started before the dialog is built, because the dialog's constructor looks at the
    // dataset state to tell a new user from an existing one.
    ds->Append();
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    ds.USUCODIGO()->SetValue(0);
    ds.USUATIVO()->SetValue(0); // a new user starts inactive
    ds.USUREDEFINESENHA()->SetValue(0);
    mostraDialogo();
}

void TAbaPortalWeb::btnAltUsuarioClick()
{
    if (!form_->EmpresaAtiva())
        return;
    const auto ds = usuarios();
    if (!ds->Active() || ds->IsEmpty()) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    ds->Edit();
    mostraDialogo();
}

void TAbaPortalWeb::btnExcUsuarioClick()
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = usuarios();
    if (!ds->Active() || ds->IsEmpty()) {
        MsgInformacao(QStringLiteral("Sem registro para Excluir"));
        return;
    }
    if (MsgConfirma(QStringLiteral("Confirma a exclusão do registro?")))
        TAbaLista::AplicaExclusao(ds);
}

void TAbaPortalWeb::btnLerAssinaUsuWebClick()
{
    const auto ds = usuarios();
    if (ds->Active() && !ds->IsEmpty())
        MostraAssinatura(ds.ASSINA()->AsString());
}

// --- TfrmEmpUsuario -----------------------------------------------------------------

TfrmEmpUsuario::TfrmEmpUsuario(QWidget* parent) : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpUsuario)
{
    using C = nomesEmpresa::cdsEmpUsuario::Campo;
    setObjectName(QStringLiteral("frmEmpUsuario"));
    // The global points at the dialog built last. The destructor clears it only when it still
    // points at the dialog being destroyed, so closing an older one leaves a newer one's pointer
    // alone.
    frmEmpUsuario = this;
    setWindowTitle(QStringLiteral("Usuários da Empresa"));
    resize(560, 270);
    ReeditaNaRecusa(true);
    edtSenha = caixaSenha(Panel2, "edtSenha");
    chkAtivo = new qv::ui::TDBCheckBox(QStringLiteral("Conta de Usuário Ativa"), Panel2);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkRedefineSenha = new qv::ui::TDBCheckBox(QStringLiteral("Redefinir Senha no proximo Logon"), Panel2);
    chkRedefineSenha->setObjectName(QStringLiteral("chkRedefineSenha"));
    for (auto [c, campo] : {std::pair{chkAtivo, C::USUATIVO}, std::pair{chkRedefineSenha, C::USUREDEFINESENHA}}) {
        c->SetDataSource(dmArqAdmCadEmpresa->dsEmpUsuario);
        c->SetDataField(campo);
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    }
    TPainelCampos& p = Campos(2);
    p.Campo({C::USUNOME, QStringLiteral("Nome"), 60}, 2)
        .Campo({C::USULOGIN, QStringLiteral("Login"), 30})
        .Widget(QStringLiteral("Senha"), edtSenha)
        .Campo({C::USUCPF, QStringLiteral("CPF"), 14})
        .Campo({C::USURG, QStringLiteral("RG"), 15})
        .Widget(QString(), chkAtivo)
        .Widget(QString(), chkRedefineSenha);
    // Monta() comes before the lookups by field name, and those before Exige, which takes the
    // pointers they return.
    p.Monta();
    edtNome = p.Controle<qv::ui::TDBEdit>(C::USUNOME);
    edtLogin = p.Controle<qv::ui::TDBEdit>(C::USULOGIN);
    edtCPF = p.Controle<qv::ui::TDBEdit>(C::USUCPF);
    edtRG = p.Controle<qv::ui::TDBEdit>(C::USURG);
    if (edtLogin)
        edtLogin->SetCharCase(qv::ui::TEditCharCase::ecUpperCase);
    Exige({{C::USUNOME, QStringLiteral("Nome do usuário Inváldo"), edtNome},
        {C::USULOGIN, QStringLiteral("Login do usuário Inválido"), edtLogin}});
    const auto ds = usuarios();
    if (ds->State() != qv::data::DataSetState::Insert && ds.USUTEMSENHA()->AsInteger() == 1)
        edtSenha->setPlaceholderText(QStringLiteral("(senha definida)"));
}

TfrmEmpUsuario::~TfrmEmpUsuario()
{
    if (frmEmpUsuario == this)
        frmEmpUsuario = nullptr;
}

// Refuses an empty box only when the row has no password yet; a box holding just spaces counts as
// empty. Example: a new user's first save is refused after AntesDeAplicar has moved the password
// into USUSENHA and emptied the box. The second try passes with the box empty, because the field
// is no longer null.
bool TfrmEmpUsuario::Valida()
{
    const auto ds = usuarios();
    // Nothing typed keeps the password the user has (a new user must be given one).
    const QString digitada = edtSenha->text().trimmed();
    const bool temSenha = !ds.USUSENHA()->IsNull()
        || (ds->State() != qv::data::DataSetState::Insert && ds.USUTEMSENHA()->AsInteger() == 1);
    return Confere({{digitada.isEmpty() && !temSenha, QStringLiteral("Senha inválida"), edtSenha}});
}

// Copies the typed password into the row just before it is applied, the one point where this
// unbound box reaches the dataset. An empty box writes nothing, so the password the user has is
// left alone.
bool TfrmEmpUsuario::AntesDeAplicar()
{
    const auto ds = usuarios();
    const QString digitada = edtSenha->text().trimmed();
    if (!digitada.isEmpty()) {
        // The row may have left the edit state by now, and the field is to be written only while
        // the row is being edited.
        if (!Editando(ds))
            ds->Edit();
        gravaSenha(ds.USUSENHA(), digitada);
        edtSenha->clear();
        edtSenha->setPlaceholderText(QStringLiteral("(nova senha: será gravada)"));
    }
    // A refusal (a login another user has) is shown by the module; the dialog stays
    // open on the row so that it can be corrected or cancelled.
    return true;
}

void TfrmEmpUsuario::DepoisDeAplicar(bool)
{
    usuarios()->Refresh(); // the hash does not stay on the client either
}

void TfrmEmpUsuario::Descarta()
{
    // Dropping the row does not touch an unbound box, so the typed text is removed here by hand.
    edtSenha->clear();
    TfrmPadraoFilho::Descarta();
}

#include "moc_portalweb.cpp"
