#pragma once
// Consent of a master user of the núcleo (TfrmAutenticaUsuMaster and its opener
// AutenticaUsuarioMaster), the reason of a guarded change recorded in a
// company's movement log (TfrmEmpMovMotivo) and the prompt for the e-mail
// account's password of a user who keeps none in his record
// (TfrmConfirmaSenhaEmail).
#include "core/forms/padrao.h"

namespace qv::ui {
class TcxButton;
class TDBMemo;
class TEdit;
} // namespace qv::ui
class QLabel;

class TfrmAutenticaUsuMaster : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAutenticaUsuMaster(QWidget* parent = nullptr);
    QLabel* lblUsuario = nullptr;
    qv::ui::TEdit* edtUsuario = nullptr; // turned to upper case as it is typed
    QLabel* lblSenha = nullptr;
    qv::ui::TEdit* edtSenha = nullptr;
    qv::ui::TcxButton* btnAutentica = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void edtUsuarioKeyPress(QObject* sender, QChar& key);
    void edtSenhaKeyPress(QObject* sender, QChar& key);
    void btnAutenticaClick(QObject* sender);
    void btnCancelarClick(QObject* sender);
    // The base form's Enter and Esc handling is not bound here.
    void FormKeyPress(QObject* sender, QChar& key) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool tentou_ = false; // one attempt per showing
};

// Shows the dialog modally; true when a master user of the session's núcleo
// consented (Sessao.MestreCodigo and Sessao.MestreNome name him). The flag is
// read and cleared, so every guarded change asks again.
bool AutenticaUsuarioMaster();
extern TfrmAutenticaUsuMaster* frmAutenticaUsuMaster;

class TfrmEmpMovMotivo : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEmpMovMotivo(QWidget* parent = nullptr);
    QLabel* lblMotivo = nullptr;
    qv::ui::TDBMemo* mmMotivo = nullptr; // MOVMOTIVO of dmArqCadastroGeral.cdsMovimentacao
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    // True only once the movement row with its reason was taken by the server.
    bool bMotivo = false;

    void btnGravarClick(QObject* sender);
    void btnCancelarClick(QObject* sender);
};

class TfrmConfirmaSenhaEmail : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmConfirmaSenhaEmail(QWidget* parent = nullptr);
    QLabel* lblConta = nullptr; // the address of the current row of dmArqCadastroGeral.cdsUsuario
    qv::ui::TEdit* edtSenha = nullptr; // characters shown as "#"
    qv::ui::TcxButton* btnOK = nullptr;

    // Shows it for the account; the password typed, false when cancelled.
    static bool Pede(const QString& conta, QString& senha, QWidget* dono = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
