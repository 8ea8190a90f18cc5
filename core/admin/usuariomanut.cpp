/*
 * Edits the record of the logged-in user through the data module's cdsUsuario, which other code
 * can reach too. The constructor binds the controls to that dataset. FormShow then queries the row
 * by the session's codes and puts it in edit, so the controls show the right user only from that
 * point on. On saving, AntesDeAplicar moves the typed e-mail password from a plain box into the
 * row, and DepoisDeAplicar blanks it locally and refreshes the session's user name. Descarta
 * empties the box when the edit is given up.
 */
#include "core/admin/usuariomanut.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/login/redefinesenha.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/richtoolbar.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;

namespace {

namespace ncg = catalogo::ArqCadastroGeral;

// Wraps the data module's dataset in its typed accessor: "->" reaches the dataset and "." its
// fields and parameters. Each call wraps the same dataset, so the methods below all see one row.
ncg::cdsUsuario usuarioLogado()
{
    return ncg::cdsUsuario(dmArqCadastroGeral->cdsUsuario);
}

} // namespace

TfrmUsuarioManut::TfrmUsuarioManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqCadastroGeral->DataSource(QStringLiteral("dsUsuario")), nullptr, Aviso::Informacao)
{
    using C = ncg::cdsUsuario::Campo;
    setObjectName(QStringLiteral("frmUsuarioManut"));
    SetCaption(QStringLiteral("Minhas Configurações - Usuário"));
    resize(720, 560);
    ReeditaNaRecusa(true); // the row stays in edit, as it was opened
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(10, 10, 10, 4);
    cbxTratamento = new TDBLookupComboBox(Panel2);
    cbxTratamento->setObjectName(QStringLiteral("cbxTratamento"));
    cbxTratamento->SetDataSource(dsLinha);
    cbxTratamento->SetDataField(C::TRACODIGO);
    cbxTratamento->SetListSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsTratamento")));
    cbxTratamento->SetKeyField(ncg::cdsTratamento::Campo::TRACODIGO);
    cbxTratamento->SetListField(ncg::cdsTratamento::Campo::TRADESCRICAO);
    edtSenha = new TEdit(Panel2);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setText(QStringLiteral("********")); // a mask: the password never comes to the client
    edtSenha->setEnabled(false);
    btnRedefinirSenha = BotaoPadrao(Panel2, "btnRedefinirSenha", QStringLiteral("..."), 1, {}, false);
    LigaBotao(btnRedefinirSenha, this, [] { MostraRedefinicaoSenha(); });
    btnRedefinirSenha->setToolTip(QStringLiteral("Redefinir Senha"));
    btnRedefinirSenha->setMinimumWidth(32);
    edtSenhaEmail = new TEdit(Panel2);
    edtSenhaEmail->setObjectName(QStringLiteral("edtSenhaEmail"));
    edtSenhaEmail->setEchoMode(QLineEdit::Password);
    edtSenhaEmail->setPlaceholderText(QStringLiteral("(não exibida: digite para trocar)"));
    Campos(3)
        .Widget(QStringLiteral("Tratamento"), cbxTratamento)
        .Campo({C::USUNOME, QStringLiteral("Nome"), 60}, 2)
        .Quebra()
        .Campo({C::USULOGIN, QStringLiteral("Login"), 40})
        .Widget(QStringLiteral("Senha"), edtSenha)
        .Widget(QString(), btnRedefinirSenha)
        .Quebra()
        .Campo({C::USUUSUARIOEMAIL, QStringLiteral("Usuário do Email"), 40})
        .Campo({C::USUEMAIL, QStringLiteral("Email"), 40, {}, TipoCampo::Texto})
        .Widget(QStringLiteral("Senha do Email"), edtSenhaEmail)
        .Quebra()
        .Campo({C::USUSERVERSMTP, QStringLiteral("Servidor SMTP"), 40})
        .Campo({C::USUPEDIRSENHAEMAIL, QStringLiteral("Pedir senha ao utilizar email"), 0, {}, TipoCampo::Marca,
                   {QStringLiteral("1"), QStringLiteral("0")}},
            2);
    Campos().Monta();
    // Read back after Monta, because the pointers stay null until the panel has its controls.
    // Exige below takes edtNome, so this lookup has to come before it.
    edtNome = Campos().Controle<TDBEdit>(C::USUNOME);
    edtLogin = Campos().Controle<TDBEdit>(C::USULOGIN);
    edtLogin->setEnabled(false); // shown, not edited here
    Exige({{C::TRACODIGO, QStringLiteral("Tratamento inválido!"), cbxTratamento},
        {C::USUNOME, QStringLiteral("Nome do Usuário Inválido!"), edtNome}});
    l->addWidget(new QLabel(QStringLiteral("Assinatura de Documentos"), Panel2));
    edtAssinatura = new TDBRichEdit(Panel2);
    edtAssinatura->setObjectName(QStringLiteral("edtAssinatura"));
    edtAssinatura->SetDataSource(dsLinha);
    edtAssinatura->SetDataField(C::USUASSINATURA);
    qv::ui::TBarraFormatacao::Opcoes semTamanho;
    semTamanho.tamanho = false;
    barraAssinatura = new qv::ui::TBarraFormatacao(edtAssinatura, semTamanho, Panel2);
    l->addWidget(barraAssinatura);
    l->addWidget(edtAssinatura, 1);
}

// Loads the form's data at each showing; the base form's own work runs first.
void TfrmUsuarioManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    namespace U = ncg::dspUsuario;
    qv::data::TClientDataSet* t = dmArqCadastroGeral->DataSet(ncg::cdsTratamento::Nome);
    t->Close();
    t->Open();
    const auto u = usuarioLogado();
    // Closed before the parameters change, so that Open runs the query with the new values instead
    // of keeping the rows of an earlier search.
    u->Close();
    // The dataset is shared, and a filter left on by another user of it could hide the one row
    // wanted here.
    u->SetFiltered(false);
    // Each TIPOPARAMETRO names the criterion and a separate parameter carries its value: user code
    // here, núcleo code in the second pair. Changing one without the other would search by the
    // wrong key.
    u.Params().TIPOPARAMETRO().SetValue(U::TIPOPARAMETRO::USUCODIGO);
    u.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    u.Params().TIPOPARAMETRO2().SetValue(U::TIPOPARAMETRO2::NUCCODIGO);
    u.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    // Set to null so that a name left by an earlier search on this shared dataset does not go
    // along with the codes.
    u.Params().USUNOME().SetValue(QVariant());
    u->Open();
    u->Edit();
}

// With "Pedir senha" ticked (1) the stored e-mail password becomes null, even if something was
// typed. Unticked with "abc" typed, the row takes "abc". Unticked with an empty box, the field is
// not touched, so leaving the box blank means no change and not an empty password.
bool TfrmUsuarioManut::AntesDeAplicar()
{
    const auto u = usuarioLogado();
    const bool pedeSenha = u.USUPEDIRSENHAEMAIL()->AsInteger() == 1;
    if (pedeSenha || !edtSenhaEmail->text().isEmpty())
        u.USUSENHAEMAIL()->SetValue(pedeSenha ? QVariant() : QVariant(edtSenhaEmail->text()));
    // Emptied whatever the outcome, so from here on only the row carries the typed text.
    edtSenhaEmail->clear();
    return true;
}

void TfrmUsuarioManut::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    const auto u = usuarioLogado();
    if (!u.USUSENHAEMAIL()->IsNull()) {
        // The field is blanked through a normal edit, which by itself counts as a change to send.
        // MergeChangeLog folds it into the local data; without that step the next save would send
        // the null and erase the password on the server.
        u->Edit();
        u.USUSENHAEMAIL()->Clear();
        u->Post();
        u->MergeChangeLog();
    }
    Sessao.UsuNome = u.USUNOME()->AsString();
}

void TfrmUsuarioManut::Descarta()
{
    TfrmPadraoFilho::Descarta();
    // The box is not bound to the row, so cancelling the row does not clear it.
    edtSenhaEmail->clear();
}

#include "moc_usuariomanut.cpp"
