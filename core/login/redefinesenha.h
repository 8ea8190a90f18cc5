#pragma once
// The password-change dialog: the current password, the new one (by the
// password rule) and its confirmation; "Confirmar" sends the salted hash to the
// server and keeps the new password for the re-authentication.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QPlainTextEdit;

class TfrmUsuarioRedefineSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUsuarioRedefineSenha(QWidget* parent = nullptr);

    QPlainTextEdit* memoNota;
    QLineEdit* edtSenhaAtual;
    QLineEdit* edtNovaSenha;
    QLineEdit* edtConfirmaNovaSenha;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

    void edtSenhaAtualEnter();
    void edtNovaSenhaEnter();
    void edtConfirmaNovaSenhaEnter();
    void btnConfirmarClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Creates the dialog, shows it over the overlay and frees it.
void MostraRedefinicaoSenha(bool semCancelar = false);
