#pragma once
// "Minhas Configurações": the logged user edits his own form of address, name,
// e-mail account and document signature; login and password are shown only.
#include "core/forms/padraomanut.h"

class TPainelCampos;
namespace qv::ui {
class TBarraFormatacao;
class TDBEdit;
class TDBLookupComboBox;
class TDBRichEdit;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmUsuarioManut : public TfrmPadraoManut {
    Q_OBJECT
public:
    explicit TfrmUsuarioManut(QWidget* parent = nullptr);
    ~TfrmUsuarioManut() override;
    qv::ui::TDBLookupComboBox* cbxTratamento = nullptr;
    qv::ui::TDBEdit *edtNome = nullptr, *edtLogin = nullptr;
    qv::ui::TEdit* edtSenha = nullptr; // shown as "*", never editable here
    qv::ui::TEdit* edtSenhaEmail = nullptr;
    qv::ui::TcxButton* btnRedefinirSenha = nullptr; // hint "Redefinir Senha"
    qv::ui::TDBRichEdit* edtAssinatura = nullptr;
    qv::ui::TBarraFormatacao* barraAssinatura = nullptr;

    void FormShow(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;

private:
    TPainelCampos* painel_ = nullptr;
};
