/*
 * Holds three small modal dialogs: a master user's consent, the reason of a company movement and
 * the password of an e-mail account. The first reports through Sessao, where btnAutenticaClick
 * leaves the flag and the master's code and name, and AutenticaUsuarioMaster reads and clears the
 * flag. The second writes into the current row of the shared cdsMovimentacao and reports through
 * bMotivo. The third hands the typed text straight back from Pede. The two password dialogs use
 * event filters to turn Enter into a step forward or a click.
 */
#include "core/admin/usuariomaster.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/tunning.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;

TfrmAutenticaUsuMaster* frmAutenticaUsuMaster = nullptr;

namespace {

// The type is tested first because the cast to QKeyEvent is valid only for key events. Key_Return
// is the main key and Key_Enter the one on the keypad.
bool ehEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// Buttons at the right of a row.
QHBoxLayout* linhaBotoes(QWidget* parent, std::initializer_list<QWidget*> botoes)
{
    // Created without a parent: the caller has to place it with addLayout, which takes ownership.
    // The buttons keep the parent they were built with.
    auto* l = new QHBoxLayout;
    l->addStretch(1);
    for (QWidget* b : botoes)
        l->addWidget(b);
    (void)parent;
    return l;
}

} // namespace

// --- TfrmAutenticaUsuMaster ----------------------------------------------------

TfrmAutenticaUsuMaster::TfrmAutenticaUsuMaster(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAutenticaUsuMaster"));
    SetCaption(QStringLiteral("Autenticação - Usuário Master"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(320, 170);
    lblUsuario = new QLabel(QStringLiteral("Login"), this);
    edtUsuario = new TEdit(this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->SetCharCase(TEditCharCase::ecUpperCase);
    lblSenha = new QLabel(QStringLiteral("Senha"), this);
    edtSenha = new TEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    btnAutentica = Botao(this, "btnAutentica", QStringLiteral("Autenticar"), 1,
        &TfrmAutenticaUsuMaster::btnAutenticaClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAutenticaUsuMaster::btnCancelarClick);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 12, 16, 12);
    l->addWidget(lblUsuario);
    l->addWidget(edtUsuario);
    l->addWidget(lblSenha);
    l->addWidget(edtSenha);
    l->addStretch(1);
    l->addLayout(linhaBotoes(this, {btnAutentica, btnCancelar}));
    // Without the filters Enter would follow the ordinary dialog handling and skip the checks in
    // the two KeyPress methods.
    edtUsuario->installEventFilter(this);
    edtSenha->installEventFilter(this);
}

void TfrmAutenticaUsuMaster::FormKeyPress(QObject*, QChar&)
{
}

// Turns Enter in either box into a call of its KeyPress handler with character 13, whichever of
// the two Enter keys was pressed. The handlers reset the key through the reference, but the filter
// does not look at it afterwards. Other events go on to the base form.
bool TfrmAutenticaUsuMaster::eventFilter(QObject* o, QEvent* e)
{
    if ((o == edtUsuario || o == edtSenha) && ehEnter(e)) {
        QChar key(13);
        Protegido([&] {
            if (o == edtUsuario)
                edtUsuarioKeyPress(o, key);
            else
                edtSenhaKeyPress(o, key);
        });
        return true; // the key is swallowed
    }
    return TfrmPadrao::eventFilter(o, e);
}

// Enter on the login only moves the focus to the password. A login of blanks alone counts as empty
// and keeps the focus where it is.
void TfrmAutenticaUsuMaster::edtUsuarioKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    if (edtUsuario->text().trimmed().isEmpty())
        MensagemErro(QStringLiteral("Login Inválido!"), QStringLiteral("Atenção"));
    else
        edtSenha->setFocus(Qt::OtherFocusReason);
}

// Enter on the password starts the authentication through the button, so both ways share one path.
// The text is not trimmed here: a password made of blanks counts as typed.
void TfrmAutenticaUsuMaster::edtSenhaKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    if (edtSenha->text().isEmpty())
        MensagemErro(QStringLiteral("Login Inválido!"), QStringLiteral("Atenção"));
    else
        btnAutentica->Click();
}

// Asks the server for the consent and closes the dialog with the outcome. The session flag is
// lowered first, so an early return or an exception leaves no consent standing.
void TfrmAutenticaUsuMaster::btnAutenticaClick(QObject*)
{
    Sessao.MestreAutenticado = false;
    if (tentou_)
        return;
    // Set before the remote call, so a second click returns at once. It is not reset anywhere
    // here: another attempt needs a new dialog, which AutenticaUsuarioMaster builds at each call.
    tentou_ = true;
    QString retorno;
    bool ok = false;
    {
        // The inner block ends the proxy's life before the answer is handled and any message is
        // shown.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.AutenticaUsuMaster(
            Sessao.CliCodigo, Sessao.NucCodigo, edtUsuario->text(), edtSenha->text(), retorno);
    }
    // Emptied for both outcomes, before the message or the closing.
    edtSenha->clear();
    if (ok) {
        // "code-name": the name keeps any further "-" of its own.
        const int traco = retorno.indexOf(QLatin1Char('-'));
        // Splits at the first dash: "12-ANA-MARIA" gives code "12" and name "ANA-MARIA". With no
        // dash, "12" is all code and the name is empty.
        const QString codigo = traco < 0 ? retorno : retorno.left(traco);
        const QString nome = traco < 0 ? QString() : retorno.mid(traco + 1);
        // Strips blanks at the start only. The code is trimmed at both ends, while the name keeps
        // its trailing blanks: " 12 " becomes "12" and " ANA " becomes "ANA ".
        auto semBrancosIniciais = [](const QString& t) {
            int i = 0;
            while (i < t.size() && t.at(i).isSpace())
                ++i;
            return t.mid(i);
        };
        Sessao.MestreCodigo = semBrancosIniciais(codigo).trimmed();
        Sessao.MestreNome = semBrancosIniciais(nome);
        Sessao.MestreAutenticado = true;
        SetModalResult(mrOk);
    } else {
        // On a refusal the same output parameter carries the text to show instead of a code and
        // name. The dialog then closes as cancelled.
        MsgInformacao(retorno);
        SetModalResult(mrCancel);
    }
    Close();
}

void TfrmAutenticaUsuMaster::btnCancelarClick(QObject*)
{
    SetModalResult(mrCancel);
    Close();
}

bool AutenticaUsuarioMaster()
{
    // Declared before the dialog exists, so its destructor also runs if ShowModal throws. The
    // dialog has no parent, so this is what frees it and resets the global pointer.
    struct Libera {
        ~Libera()
        {
            delete frmAutenticaUsuMaster;
            frmAutenticaUsuMaster = nullptr;
        }
    } libera;
    frmAutenticaUsuMaster = new TfrmAutenticaUsuMaster(nullptr);
    frmAutenticaUsuMaster->ShowModal();
    // The answer comes from the session flag and not from the modal result. Clearing it right
    // after the read keeps one consent from serving two changes.
    const bool autenticado = Sessao.MestreAutenticado;
    Sessao.MestreAutenticado = false;
    return autenticado;
}

// --- TfrmEmpMovMotivo ----------------------------------------------------------

TfrmEmpMovMotivo::TfrmEmpMovMotivo(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmEmpMovMotivo"));
    SetCaption(QStringLiteral("Motivo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(420, 240);
    lblMotivo = new QLabel(QStringLiteral("Motivo"), this);
    mmMotivo = new TDBMemo(this);
    mmMotivo->setObjectName(QStringLiteral("mmMotivo"));
    // The memo edits the current row of the shared dataset. This form neither opens the dataset
    // nor inserts a row, so the caller must have the movement in place before showing it.
    mmMotivo->SetDataSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsMovimentacao")));
    mmMotivo->SetDataField(catalogo::ArqCadastroGeral::cdsMovimentacao::Campo::MOVMOTIVO);
    btnGravar
        = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmEmpMovMotivo::btnGravarClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmEmpMovMotivo::btnCancelarClick);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->addWidget(lblMotivo);
    l->addWidget(mmMotivo, 1);
    l->addLayout(linhaBotoes(this, {btnGravar, btnCancelar}));
}

// Checks, posts and sends the reason. The dialog closes only when the server took the row;
// otherwise it stays open for another try.
void TfrmEmpMovMotivo::btnGravarClick(QObject*)
{
    const auto mov = catalogo::ArqCadastroGeral::cdsMovimentacao::De(dmArqCadastroGeral);
    // Pushes the memo's text into the field. Without it the test below could read the value from
    // before the last typing.
    mmMotivo->DataLink().UpdateRecord();
    if (mov.MOVMOTIVO()->AsString().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Motivo inválido!"), QStringLiteral("Atenção"));
        mmMotivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // After a refused attempt the row may be posted already and only waiting to be sent, so Post
    // is called only while an edit or insert is open.
    if (mov->State() == qv::data::DataSetState::Edit || mov->State() == qv::data::DataSetState::Insert)
        mov->Post();
    // Zero means that no error is tolerated. The refusal count alone is not relied on: a change
    // still pending afterwards also counts as not recorded.
    const int recusas = mov->ApplyUpdates(0);
    // A refusal was shown by the data module; the reason is not recorded, so the
    // caller must not go on as if it were.
    if (recusas > 0 || mov->ChangeCount() > 0) {
        bMotivo = false;
        return;
    }
    bMotivo = true;
    SetModalResult(mrOk);
    Close();
}

void TfrmEmpMovMotivo::btnCancelarClick(QObject*)
{
    const auto mov = catalogo::ArqCadastroGeral::cdsMovimentacao::De(dmArqCadastroGeral);
    if (mov->Active()) {
        // Cancel drops the edit in progress, then CancelUpdates drops what was posted but not
        // sent, such as a reason refused earlier. The latter covers the whole dataset, not just
        // this row.
        mov->Cancel();
        mov->CancelUpdates();
    }
    bMotivo = false;
    SetModalResult(mrCancel);
    Close();
}

// --- TfrmConfirmaSenhaEmail ------------------------------------------------------

namespace {

// Password characters drawn as "#".
class EstiloSenha : public QProxyStyle {
public:
    // Answers the one hint that asks for the mask character, with its character code. The other
    // hints go to the proxied style, so the box looks like the rest.
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TfrmConfirmaSenhaEmail::TfrmConfirmaSenhaEmail(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmConfirmaSenhaEmail"));
    SetCaption(QStringLiteral("Confimação de senha para envio de email"));
    resize(380, 150);
    QString conta;
    // The data module may not exist or its user dataset may be closed; the label then shows no
    // address. Pede replaces this text with the caller's account.
    if (dmArqCadastroGeral && dmArqCadastroGeral->cdsUsuario->Active())
        conta = catalogo::ArqCadastroGeral::cdsUsuario(dmArqCadastroGeral->cdsUsuario).USUEMAIL()->AsString();
    lblConta = new QLabel(QStringLiteral("Conta: ") + conta, this);
    lblConta->setObjectName(QStringLiteral("lblConta"));
    edtSenha = new TEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    auto* estilo = new EstiloSenha;
    // setStyle does not take ownership of a style, so the box is made its parent and frees it.
    estilo->setParent(edtSenha);
    edtSenha->setStyle(estilo);
    edtSenha->setEchoMode(QLineEdit::Password);
    btnOK = BotaoPadrao(this, "btnOK", QStringLiteral("OK"), 1, CorBotaoGravar());
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Senha:"), this), 0, 0);
    g->addWidget(edtSenha, 0, 1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->addWidget(lblConta);
    l->addLayout(g);
    l->addStretch(1);
    l->addLayout(linhaBotoes(this, {btnOK}));
    edtSenha->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        SetModalResult(mrOk);
        Close();
    });
}

bool TfrmConfirmaSenhaEmail::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtSenha && ehEnter(e)) {
        // Enter goes through the button's click, so it accepts the dialog exactly as the mouse
        // does.
        btnOK->click();
        return true;
    }
    return TfrmPadrao::eventFilter(o, e);
}

// The dialog lives on the stack, so its text is copied out before it is destroyed. The output is
// overwritten even on cancel, with whatever had been typed, so the caller must test the result
// first. OK does not check for an empty box, so true can come with an empty password.
bool TfrmConfirmaSenhaEmail::Pede(const QString& conta, QString& senha, QWidget* dono)
{
    TfrmConfirmaSenhaEmail f(dono);
    f.lblConta->setText(QStringLiteral("Conta: ") + conta);
    const int r = f.ShowModal();
    senha = f.edtSenha->text();
    return r == mrOk;
}

#include "moc_usuariomaster.cpp"
