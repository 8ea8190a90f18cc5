#pragma once
// The login form: authenticates the user (leaving the password box), offers the
// user's núcleos and attendance posts, and on "Entrar" starts the server
// session, performs the token login and reads the núcleo's module flags.
#include "core/login/servidor.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLoginAcesso : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoginAcesso(QWidget* parent = nullptr);
    ~TfrmLoginAcesso() override;

    QLineEdit* edtLogin;
    QLineEdit* edtSenha;
    QComboBox* comboNucleo;
    QComboBox* comboPosto;
    QPushButton* btnEntrar;
    QPushButton* btnSair;
    QLabel* lblVersao;

    // The show step: opens the connection, shows the version and the last login.
    void FormShow();
    void ValidarLogin(bool bEntrar);
    void ValidarNucleo();
    void ValidarPosto();
    // Shows the form over the dimmed overlay (the logoff); the modal result.
    int LightBox();

    // Event handlers (the controls' signals and keys call them).
    void edtLoginEnter();
    void edtSenhaExit();
    void comboNucleoChange(int indice);
    void comboNucleoExit();
    void comboPostoChange(int indice);
    void comboPostoExit();
    void btnEntrarClick();
    void btnSairClick();

    bool Logado() const { return bLogado; }
    quint8 Contador() const { return iContador; }
    // The rows of the user's núcleos and the current row (-1: none).
    const QList<qv::core::NucleoUsuario>& Nucleos() const { return m_nucleos; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const qv::core::NucleoUsuario* nucleoAtual() const;
    void encerraSemEntrar();

    bool bLogado = false;
    quint8 iContador = 0;
    bool m_entrou = false; // "Entrar" completed
    bool m_mostrado = false;
    QList<qv::core::NucleoUsuario> m_nucleos;
    int m_nucleo = -1; // current row of the núcleos
    int m_posto = 0; // current row of the current núcleo's posts
    bool m_preenchendo = false;
};

extern TfrmLoginAcesso* frmLoginAcesso;
