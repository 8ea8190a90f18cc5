/*
 * Changes the user's password behind three checks: the current password against the one held in
 * the session, the new one against ValidaRegraSenha, and the retyped one against the new one.
 * Enter in a field runs that field's check through the event filter, and the first two checks move
 * the focus on when they pass. The confirm button runs all three again, because fields can also be
 * filled without Enter. Only then does the salted value go to the server, and the session copy is
 * replaced last.
 */
#include "core/login/redefinesenha.h"

#include "core/forms/padrao.h"
#include "core/login/servidor.h"
#include "core/session/crypt.h"
#include "core/session/sessao.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/style.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUsuarioRedefineSenha::TfrmUsuarioRedefineSenha(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUsuarioRedefineSenha"));
    setWindowTitle(QStringLiteral("Redefinição de Senha"));
    setFixedSize(277, 264);
    memoNota = new QPlainTextEdit(this);
    memoNota->setReadOnly(true);
    memoNota->setPlainText(QStringLiteral("Redefinir Senha - A nova\nsenha\ndeverá ser diferente da atual e\n"
                                          "obedecer os critérios de\nsegurança\ndo sistema"));
    // Being the first child created, the note would otherwise start the tab chain; without focus,
    // Tab begins at the current password.
    memoNota->setFocusPolicy(Qt::NoFocus);
    auto senha = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setEchoMode(QLineEdit::Password);
        // The dialog's eventFilter sees Enter only from fields registered here, so a new field
        // also needs a branch there.
        e->installEventFilter(this);
        return e;
    };
    edtSenhaAtual = senha("edtSenhaAtual");
    edtNovaSenha = senha("edtNovaSenha");
    edtConfirmaNovaSenha = senha("edtConfirmaNovaSenha");
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Buttons in a QDialog are auto-default, so Enter elsewhere in the dialog could press one.
    // With this off, Enter clicks a button only while it has the focus.
    btnConfirmar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    qv::ui::InstallButtonKeys(); // Enter on a focused button clicks it
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Senha Atual"), edtSenhaAtual);
    form->addRow(QStringLiteral("Nova Senha"), edtNovaSenha);
    form->addRow(QStringLiteral("Confirmar Nova Senha"), edtConfirmaNovaSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(memoNota);
    l->addLayout(form);
    l->addLayout(botoes);
    TfrmPadrao::LigaBotao(btnConfirmar, this, &TfrmUsuarioRedefineSenha::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUsuarioRedefineSenha::edtSenhaAtualEnter()
{
    if (edtSenhaAtual->text().compare(Sessao.UsuSenha, Qt::CaseInsensitive) == 0)
        edtNovaSenha->setFocus();
    else
        MsgInformacao(QStringLiteral("Senha Atual Inválida"));
}

void TfrmUsuarioRedefineSenha::edtNovaSenhaEnter()
{
    // With the focus already on the cancel button, a user who is leaving isn't held up by a
    // message about the password rule.
    if (btnCancelar->hasFocus())
        return;
    QString msg;
    // ValidaRegraSenha fills msg with the text to show when it refuses the password.
    if (ValidaRegraSenha(edtNovaSenha->text(), msg))
        edtConfirmaNovaSenha->setFocus();
    else
        MsgInformacao(msg);
}

void TfrmUsuarioRedefineSenha::edtConfirmaNovaSenhaEnter()
{
    if (edtConfirmaNovaSenha->text().compare(edtNovaSenha->text(), Qt::CaseInsensitive) != 0) {
        MsgInformacao(QStringLiteral("Senha nova não confere com a redigitada!"));
        // Either of the two entries may be the mistyped one, so the user goes back to the first.
        // When they match nothing moves, and the change still waits for the confirm button.
        edtNovaSenha->setFocus();
    }
}

void TfrmUsuarioRedefineSenha::btnConfirmarClick()
{
    if (edtSenhaAtual->text().compare(Sessao.UsuSenha, Qt::CaseInsensitive) != 0) {
        MsgInformacao(QStringLiteral("Senha Atual Inválida"));
        edtSenhaAtual->setFocus();
        return;
    }
    QString msg;
    if (!ValidaRegraSenha(edtNovaSenha->text(), msg)) {
        MsgInformacao(msg);
        edtNovaSenha->setFocus();
        return;
    }
    if (edtConfirmaNovaSenha->text().compare(edtNovaSenha->text(), Qt::CaseInsensitive) != 0) {
        MsgInformacao(QStringLiteral("Senha nova não confere com a redigitada!"));
        edtNovaSenha->setFocus();
        return;
    }
    QString salt, hash;
    // TrocaSenha gets this return value and the salt filled in by the same call, not the typed
    // text; the two belong together.
    const QString salgada = TCrypt::EncryptString(edtNovaSenha->text(), QString(), true, salt, hash);
    // The new password is kept only once the server took it: a failed change
    // leaves the dialog open and the current password in force.
    qv::core::Servidor().TrocaSenha(Sessao.UsuCodigo, Sessao.NucCodigo, salgada, salt);
    // Must stay the text as typed, since the checks of the current password compare the field with
    // it.
    Sessao.UsuSenha = edtNovaSenha->text();
    accept();
}

bool TfrmUsuarioRedefineSenha::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Qt doesn't support an exception leaving an event handler, hence the wrapper around
            // the checks.
            qv::core::Protegido([&] {
                if (o == edtSenhaAtual)
                    edtSenhaAtualEnter();
                else if (o == edtNovaSenha)
                    edtNovaSenhaEnter();
                else if (o == edtConfirmaNovaSenha)
                    edtConfirmaNovaSenhaEnter();
            });
            // Enter is consumed whether or not the check passed, so neither the line edit nor the
            // dialog's own key handling acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void MostraRedefinicaoSenha(bool semCancelar)
{
    // Lives on the stack, so MostraComLightBox has to block until the dialog is closed. Its result
    // isn't passed on; a completed change shows in Sessao.UsuSenha.
    TfrmUsuarioRedefineSenha dlg;
    dlg.btnCancelar->setVisible(!semCancelar);
    qv::ui::MostraComLightBox(&dlg);
}
