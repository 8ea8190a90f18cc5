#pragma once
// The tab "Portal WEB" of the client registry: whether the company reaches the
// provider's web portal, its portal password and daily scheduling limit (saved
// with the company), and the company's own portal users (cdsEmpUsuario), edited
// in TfrmEmpUsuario. Passwords are hashed with a fresh salt as soon as they are
// typed; neither the typed text nor the stored hash is ever shown, and the
// server never sends them back.
#include "core/forms/padraofilho.h"

#include <QColor>
#include <QObject>
#include <QVariant>

class TContextoCliente;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TTabSheet;
class TDBEdit;
class TDBGrid;
class TDBCheckBox;
class TDBSpinEdit;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TAbaPortalWeb : public QObject {
    Q_OBJECT
public:
    TAbaPortalWeb(TContextoCliente* form, qv::ui::TTabSheet* tsPortalWeb);

    qv::ui::TDBEdit* edtRazaoSocialWeb = nullptr;
    qv::ui::TDBCheckBox* chkAcessoWeb = nullptr;
    qv::ui::TEdit* edtSenhaWeb = nullptr; // never bound: what is typed is sent, never shown again
    qv::ui::TDBSpinEdit* edtLimAgenda = nullptr;
    qv::ui::TDBGrid* cxGridDBTableView7 = nullptr;
    qv::ui::TcxButton *btnIncUsuario = nullptr, *btnAltUsuario = nullptr, *btnExcUsuario = nullptr,
                      *btnLerAssinaUsuWeb = nullptr;

    void tsDadosWebShow();
    void btnIncUsuarioClick();
    void btnAltUsuarioClick();
    void btnExcUsuarioClick();
    void btnLerAssinaUsuWebClick();
    // The company's portal password as typed so far (the box is cleared once it is hashed).
    void edtSenhaWebChange(const QString& digitada);

    // The colours of a user row: inactive users red with white text; invalid: the grid's own.
    static void CorUsuario(const QVariant& ativo, QColor& fundo, QColor& texto);

private:
    TContextoCliente* form_;
    bool senhaAlterada_ = false;
    QVariant senhaAntes_;
    void mostraDialogo();
};

// "Usuários da Empresa": one portal user of the company.
class TfrmEmpUsuario : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpUsuario(QWidget* parent = nullptr);
    ~TfrmEmpUsuario() override;

    qv::ui::TDBEdit *edtNome = nullptr, *edtLogin = nullptr, *edtCPF = nullptr, *edtRG = nullptr;
    qv::ui::TEdit* edtSenha = nullptr; // never bound: sent on "Gravar", never shown again
    qv::ui::TDBCheckBox *chkAtivo = nullptr, *chkRedefineSenha = nullptr;

    bool Valida() override;
    bool AntesDeAplicar() override;
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;
};

extern TfrmEmpUsuario* frmEmpUsuario;
