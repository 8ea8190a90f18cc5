/*
 * Lists the open web requests of the session's núcleo and lets a user answer one. The list form
 * reloads its dataset each time it is shown, and a double-click opens the answer form over the row
 * that is current in the grid. Both forms work on the one client dataset held by
 * dmArqCadastroGeral, so no key passes between them. Saving runs in a fixed order: the typed
 * answer goes into the row, the user confirms, the requester is e-mailed, and after that the
 * request is marked as answered and sent to the server. A refusal, a cancelled password or a
 * failed e-mail stops that chain before the status changes.
 */
#include "core/solicitacoes/solicitacaocliente.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/solicitacoes/email.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Null until the first double-click in the list, and null again once the application has shut
// down.
TfrmSolicitacaoClienteManut* frmSolicitacaoClienteManut = nullptr;

namespace {

namespace nomesSolicitacao = catalogo::ArqCadastroGeral;

// Typed access to the shared dataset. Each call reaches the same rows, current record and edit
// state, so an Edit or Cancel made through one form is seen by the other. dmArqCadastroGeral must
// exist before either form is built.
nomesSolicitacao::cdsSolicitacaoCliente solicitacoes()
{
    return nomesSolicitacao::cdsSolicitacaoCliente::De(dmArqCadastroGeral);
}

} // namespace

// ---------------------------------------------------------------------------
TfrmSolicitacaoCliente::TfrmSolicitacaoCliente(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmSolicitacaoCliente"));
    SetCaption(QStringLiteral("Solicitação - Cliente"));
    auto* root = new QVBoxLayout(this);
    lblSolicitacoes = new QLabel(QStringLiteral("Solicitações em Aberto:"), this);
    lblSolicitacoes->setObjectName(QStringLiteral("lblSolicitacoes"));
    QFont f = lblSolicitacoes->font();
    f.setBold(true);
    lblSolicitacoes->setFont(f);
    root->addWidget(lblSolicitacoes);
    // Only the binding is made here; the rows come when FormShow opens the dataset.
    dsSolicitacao = new qv::data::TDataSource(solicitacoes(), this);
    grdSolicitacao = new qv::ui::TDBGrid(this);
    grdSolicitacao->setObjectName(QStringLiteral("grdSolicitacao"));
    grdSolicitacao->SetDataSource(dsSolicitacao); // every field, in the dataset's order
    grdSolicitacao->TitleClickOrders = true;
    root->addWidget(grdSolicitacao);
    LigaSinal(grdSolicitacao, &qv::ui::TDBGrid::OnDblClick, this, &TfrmSolicitacaoCliente::grdSolicitacaoDblClick);
    resize(980, 520);
}

TfrmSolicitacaoCliente::~TfrmSolicitacaoCliente() = default;

void TfrmSolicitacaoCliente::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const auto ds = solicitacoes();
    // Closed first because the parameters take effect at the next Open; this also makes every
    // showing of the list fetch again.
    ds->Close();
    ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    ds.Params().TIPOPARAMETRO().SetAsInteger(nomesSolicitacao::dspSolicitacaoCliente::TIPOPARAMETRO::SOLSTATUS);
    // Status 1 is an open request; btnGravarClick moves it to 2, which takes it out of this
    // selection.
    ds.Params().SOLSTATUS().SetAsInteger(1);
    ds->Open();
}

void TfrmSolicitacaoCliente::grdSolicitacaoDblClick()
{
    // With no rows there is no current request for the form to show.
    if (solicitacoes()->IsEmpty())
        return;
    // Built without a parent, so no other widget deletes it; the post routine below does, while
    // the application object is being destroyed.
    if (!frmSolicitacaoClienteManut) {
        frmSolicitacaoClienteManut = new TfrmSolicitacaoClienteManut;
        // Kept to the end of the program, as one instance for every request.
        qAddPostRoutine([] {
            delete frmSolicitacaoClienteManut;
            frmSolicitacaoClienteManut = nullptr;
        });
    }
    frmSolicitacaoClienteManut->show();
    frmSolicitacaoClienteManut->raise();
}

// ---------------------------------------------------------------------------
TfrmSolicitacaoClienteManut::TfrmSolicitacaoClienteManut(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmSolicitacaoClienteManut"));
    SetCaption(QStringLiteral("Manutenção - Solicitação Cliente"));
    auto* root = new QVBoxLayout(this);
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnlDados"));
    root->addWidget(painel);
    dsSolicitacao = new qv::data::TDataSource(solicitacoes(), this);
    using C = nomesSolicitacao::cdsSolicitacaoCliente::Campo;
    TPainelCampos campos(painel, dsSolicitacao, 4);
    campos.Campo({C::SOLCODIGO, QStringLiteral("Código"), 8})
        .Quebra()
        .Campo({C::EMPCODIGO, QStringLiteral("Empresa"), 8})
        .Campo({C::EMPRAZAOSOCIAL, QStringLiteral(" "), 60}, 3)
        .Quebra()
        .Campo({C::USUCODIGOSOL, QStringLiteral("Código"), 8})
        .Campo({C::USUNOME, QStringLiteral("Solicitante"), 60}, 3)
        .Quebra()
        .Campo({C::SOLTITULO, QStringLiteral("Titulo"), 80}, 4)
        .Quebra()
        .Campo({C::SOLSOLICITACAO, QStringLiteral("Solução"), 0, {}, TipoCampo::Memo}, 4)
        .Quebra()
        .Campo({C::SOLDATAHORA, QStringLiteral("Solicitação emitida em:"), 18, {}, TipoCampo::Texto})
        .Quebra()
        .Campo({C::SOLRESOLUCAO, QStringLiteral("Resolução"), 0, {}, TipoCampo::Memo}, 4)
        .Quebra()
        .Campo({C::SOLDATAHORARESOLUCAO, QStringLiteral("Resolvido em:"), 12, {}, TipoCampo::Data});
    // The controls are looked up by field only after the panel has been built.
    campos.Monta();
    // What the requester sent is shown for reading only; the answer and its date are left out of
    // this list.
    for (const QLatin1String somenteLeitura :
        {C::SOLCODIGO, C::EMPCODIGO, C::EMPRAZAOSOCIAL, C::USUCODIGOSOL, C::USUNOME, C::SOLTITULO, C::SOLDATAHORA}) {
        if (auto* e = campos.Controle<qv::ui::TDBEdit>(somenteLeitura))
            e->setReadOnly(true);
    }
    // Both memos are used without a null check, so their fields must stay declared as
    // TipoCampo::Memo above.
    mmSolicitacao = campos.Controle<qv::ui::TDBMemo>(C::SOLSOLICITACAO);
    mmSolicitacao->SetReadOnly(true);
    mmSolicitacao->setObjectName(QStringLiteral("mmSolicitacao"));
    mmResolucao = campos.Controle<qv::ui::TDBMemo>(C::SOLRESOLUCAO);
    mmResolucao->setObjectName(QStringLiteral("mmResolucao"));
    // Whatever date stands here is replaced on saving by the time btnGravarClick obtains.
    edtResolvidoEm = campos.Controle<qv::ui::TDBDateEdit>(C::SOLDATAHORARESOLUCAO);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmSolicitacaoClienteManut::btnGravarClick);
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar
        = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmSolicitacaoClienteManut::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    root->addLayout(botoes);
    resize(760, 560);
}

TfrmSolicitacaoClienteManut::~TfrmSolicitacaoClienteManut() = default;

// Returns a reference to one static function, so a caller can put another in place of the password
// dialog. False means the user gave up.
std::function<bool(const QString&, QString&)>& TfrmSolicitacaoClienteManut::PedeSenha()
{
    static std::function<bool(const QString&, QString&)> pede
        = [](const QString& conta, QString& senha) { return TfrmConfirmaSenhaEmail::Pede(conta, senha); };
    return pede;
}

// Builds and sends the answer's e-mail; true only when the sending raised nothing. The answer must
// already be in the row, since the body is read from SOLRESOLUCAO and not from the memo.
bool TfrmSolicitacaoClienteManut::enviaEmail()
{
    const auto ds = solicitacoes();
    EmailResposta email;
    {
        CursorTela(Qt::WaitCursor);
        // Puts the arrow back on every way out of this block, including the early return and an
        // exception from Open.
        struct Volta {
            ~Volta() { CursorTela(Qt::ArrowCursor); }
        } volta;
        const nomesSolicitacao::cdsUsuario usu(dmArqCadastroGeral->cdsUsuario);
        using TipoUsuario = nomesSolicitacao::dspUsuario::TIPOPARAMETRO;
        using NucleoUsuario = nomesSolicitacao::dspUsuario::TIPOPARAMETRO2;
        usu->Close();
        usu.Params().TIPOPARAMETRO().SetAsInteger(TipoUsuario::USUCODIGO);
        usu.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        usu.Params().TIPOPARAMETRO2().SetAsInteger(NucleoUsuario::NUCCODIGO);
        usu.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
        usu->Open();
        // An empty server is passed on as it is: enviaSmtp then keeps the host of the
        // installation's settings.
        email.host = usu.USUSERVERSMTP()->AsString().trimmed();
        email.usuario = usu.USUUSUARIOEMAIL()->AsString().trimmed();
        email.remetente = email.usuario;
        email.senha = usu.USUSENHAEMAIL()->AsString();
        // The stored password never reaches the client: it is asked whenever
        // the user asked for it or none came.
        if (usu.USUPEDIRSENHAEMAIL()->AsInteger() == 1 || email.senha.isEmpty()) {
            QString senha;
            // The wait cursor is lifted while the user types the password.
            CursorTela(Qt::ArrowCursor);
            if (!PedeSenha()(email.usuario, senha))
                return false; // cancelled: nothing is sent, nothing recorded
            email.senha = senha;
        }
    }
    email.destinatario = ds.USUEMAIL()->AsString().trimmed();
    email.assunto = QStringLiteral("Solicitação do Sistema da Web Atendida");
    // For request 57 the text is "Sua solicitação número 57 já foi atendida. Segue a resolução.",
    // a line break and then the answer.
    email.corpo = QStringLiteral("Sua solicitação número ") + ds.SOLCODIGO()->AsString()
        + QStringLiteral(" já foi atendida. Segue a resolução.\r\n") + ds.SOLRESOLUCAO()->AsString();
    CursorTela(Qt::WaitCursor);
    try {
        EnviaEmailResposta(email);
    } catch (const std::exception& e) {
        CursorTela(Qt::ArrowCursor);
        // The request stays open and the typed answer stays in the form, for a
        // new attempt.
        MensagemErro(QStringLiteral("Não foi possível enviar o email\r\n\r\n") + QString::fromUtf8(e.what())
                + QStringLiteral("\r\n\r\nA solicitação continua em aberto; a resolução digitada foi mantida."),
            QStringLiteral("Atenção"));
        return false;
    }
    CursorTela(Qt::ArrowCursor);
    return true;
}

// Checks, confirms, notifies and records, in that order. Each early return leaves the form open
// and the request unanswered on the server.
void TfrmSolicitacaoClienteManut::btnGravarClick()
{
    const auto ds = solicitacoes();
    // Trimmed for the test only: an answer of just spaces or line breaks is refused, while a valid
    // one is stored exactly as typed.
    if (mmResolucao->toPlainText().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Resolução Inválida!"), QStringLiteral("Atenção"));
        mmResolucao->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (mmSolicitacao->toPlainText().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Solução Inválida"), QStringLiteral("Atenção"));
        mmSolicitacao->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The typed answer into the row before anything is asked.
    if (ds->State() == qv::data::DataSetState::Browse)
        ds->Edit();
    ds.SOLRESOLUCAO()->SetAsString(mmResolucao->toPlainText());
    // Declining reverts the row, so the answer copied just above does not linger as a pending
    // change.
    if (!MsgConfirma(QStringLiteral("Confirma a Resolução da Solicitação"), QStringLiteral("Confirmação"))) {
        ds->Cancel();
        return;
    }
    // A requester without an address skips the e-mail and the answer is simply recorded. When
    // enviaEmail returns false the row stays in edit, which is why a second attempt must test the
    // state before calling Edit.
    if (!ds.USUEMAIL()->AsString().trimmed().isEmpty() && !enviaEmail())
        return;
    QDateTime agora;
    {
        // The time comes through the server connection and not from this machine's clock; the
        // proxy lives only for this call.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        agora = proxy.AcertaDataHora();
    }
    // Usually still in edit from the step above; Edit is called again only if the row has gone
    // back to Browse meanwhile.
    if (ds->State() == qv::data::DataSetState::Browse)
        ds->Edit();
    ds.USUCODIGO()->SetAsInteger(Sessao.UsuCodigo);
    ds.SOLDATAHORARESOLUCAO()->SetAsDateTime(agora);
    ds.SOLSTATUS()->SetAsInteger(2);
    // Post completes the row's edit before ApplyUpdates sends the change, and Refresh then rereads
    // the list.
    ds->Post();
    ds->ApplyUpdates(0);
    ds->Refresh();
    Close();
}

// Drops everything not yet posted, including an answer kept in the row after a failed e-mail.
void TfrmSolicitacaoClienteManut::btnCancelarClick()
{
    solicitacoes()->Cancel();
    Close();
}

#include "moc_solicitacaocliente.cpp"
