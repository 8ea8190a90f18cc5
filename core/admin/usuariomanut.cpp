#include "core/admin/usuariomanut.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/login/redefinesenha.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/richtoolbar.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

TfrmUsuarioManut::TfrmUsuarioManut(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmUsuarioManut"));
    SetCaption(QStringLiteral("Minhas Configurações - Usuário"));
    resize(720, 560);
    TDataSource* fonte = dmArqCadastroGeral->DataSource(QStringLiteral("dsUsuario"));
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(10, 10, 10, 4);
    auto* campos = new QWidget(Panel2);
    cbxTratamento = new TDBLookupComboBox(campos);
    cbxTratamento->setObjectName(QStringLiteral("cbxTratamento"));
    cbxTratamento->SetDataSource(fonte);
    cbxTratamento->SetDataField(QStringLiteral("TRACODIGO"));
    cbxTratamento->SetListSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsTratamento")));
    cbxTratamento->SetKeyField(QStringLiteral("TRACODIGO"));
    cbxTratamento->SetListField(QStringLiteral("TRADESCRICAO"));
    edtSenha = new TEdit(campos);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setText(QStringLiteral("********")); // a mask: the password never comes to the client
    edtSenha->setEnabled(false);
    btnRedefinirSenha = BotaoPadrao(campos, "btnRedefinirSenha", QStringLiteral("..."), 1, {}, false);
    btnRedefinirSenha->setToolTip(QStringLiteral("Redefinir Senha"));
    btnRedefinirSenha->setMinimumWidth(32);
    edtSenhaEmail = new TEdit(campos);
    edtSenhaEmail->setObjectName(QStringLiteral("edtSenhaEmail"));
    edtSenhaEmail->setEchoMode(QLineEdit::Password);
    edtSenhaEmail->setPlaceholderText(QStringLiteral("(não exibida: digite para trocar)"));
    CampoPainel pede{QStringLiteral("USUPEDIRSENHAEMAIL"), QStringLiteral("Pedir senha ao utilizar email"), 0, {},
        TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}};
    painel_ = new TPainelCampos(campos, fonte, 3);
    painel_->Widget(QStringLiteral("Tratamento"), cbxTratamento)
        .Campo({QStringLiteral("USUNOME"), QStringLiteral("Nome"), 60}, 2)
        .Quebra()
        .Campo({QStringLiteral("USULOGIN"), QStringLiteral("Login"), 40})
        .Widget(QStringLiteral("Senha"), edtSenha)
        .Widget(QString(), btnRedefinirSenha)
        .Quebra()
        .Campo({QStringLiteral("USUUSUARIOEMAIL"), QStringLiteral("Usuário do Email"), 40})
        .Campo({QStringLiteral("USUEMAIL"), QStringLiteral("Email"), 40, {}, TipoCampo::Texto})
        .Widget(QStringLiteral("Senha do Email"), edtSenhaEmail)
        .Quebra()
        .Campo({QStringLiteral("USUSERVERSMTP"), QStringLiteral("Servidor SMTP"), 40})
        .Campo(pede, 2);
    painel_->Monta();
    edtNome = painel_->Controle<TDBEdit>(QStringLiteral("USUNOME"));
    edtLogin = painel_->Controle<TDBEdit>(QStringLiteral("USULOGIN"));
    edtLogin->setEnabled(false); // shown, not edited here
    l->addWidget(campos);
    l->addWidget(new QLabel(QStringLiteral("Assinatura de Documentos"), Panel2));
    edtAssinatura = new TDBRichEdit(Panel2);
    edtAssinatura->setObjectName(QStringLiteral("edtAssinatura"));
    edtAssinatura->SetDataSource(fonte);
    edtAssinatura->SetDataField(QStringLiteral("USUASSINATURA"));
    qv::ui::TBarraFormatacao::Opcoes semTamanho;
    semTamanho.tamanho = false;
    barraAssinatura = new qv::ui::TBarraFormatacao(edtAssinatura, semTamanho, Panel2);
    l->addWidget(barraAssinatura);
    l->addWidget(edtAssinatura, 1);
    connect(btnRedefinirSenha, &QPushButton::clicked, this,
        [] { TfrmPadrao::Protegido([] { MostraRedefinicaoSenha(); }); });
}

TfrmUsuarioManut::~TfrmUsuarioManut()
{
    delete painel_;
}

void TfrmUsuarioManut::FormShow(QObject* sender)
{
    TfrmPadraoManut::FormShow(sender);
    TClientDataSet* t = dmArqCadastroGeral->DataSet(QStringLiteral("cdsTratamento"));
    t->Close();
    t->Open();
    TClientDataSet* u = dmArqCadastroGeral->cdsUsuario;
    u->Close();
    u->SetFiltered(false);
    u->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(3);
    u->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    u->Params().ParamByName(QStringLiteral("TIPOPARAMETRO2")).SetValue(2);
    u->Params().ParamByName(QStringLiteral("USUCODIGO")).SetValue(Sessao.UsuCodigo);
    u->Params().ParamByName(QStringLiteral("USUNOME")).SetValue(QVariant());
    u->Open();
    u->Edit();
}

void TfrmUsuarioManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    for (QWidget* w : painel_->Ordem())
        if (auto* e = qobject_cast<TDBEdit*>(w))
            e->DataLink().UpdateRecord();
    TClientDataSet* u = dmArqCadastroGeral->cdsUsuario;
    if (u->FieldByName(QStringLiteral("TRACODIGO"))->IsNull()) {
        MsgInformacao(QStringLiteral("Tratamento inválido!"));
        cbxTratamento->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (u->FieldByName(QStringLiteral("USUNOME"))->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome do Usuário Inválido!"));
        edtNome->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool pedeSenha = u->FieldByName(QStringLiteral("USUPEDIRSENHAEMAIL"))->AsInteger() == 1;
    if (pedeSenha || !edtSenhaEmail->text().isEmpty())
        u->FieldByName(QStringLiteral("USUSENHAEMAIL"))
            ->SetValue(pedeSenha ? QVariant() : QVariant(edtSenhaEmail->text()));
    if (u->State() == DataSetState::Edit || u->State() == DataSetState::Insert)
        u->Post();
    u->ApplyUpdates(0);
    edtSenhaEmail->clear();
    if (u->ChangeCount() > 0) {
        u->Edit(); // refused: the data module said why; the dialog stays
        return;
    }
    if (!u->FieldByName(QStringLiteral("USUSENHAEMAIL"))->IsNull()) {
        u->Edit();
        u->FieldByName(QStringLiteral("USUSENHAEMAIL"))->Clear();
        u->Post();
        u->MergeChangeLog();
    }
    Sessao.UsuNome = u->FieldByName(QStringLiteral("USUNOME"))->AsString();
    SetModalResult(mrOk);
    Close();
}

void TfrmUsuarioManut::btnCancelarClick(QObject* sender)
{
    TClientDataSet* u = dmArqCadastroGeral->cdsUsuario;
    if (u->Active()) {
        u->Cancel();
        u->CancelUpdates();
    }
    edtSenhaEmail->clear();
    TfrmPadraoManut::btnCancelarClick(sender);
}

#include "moc_usuariomanut.cpp"
