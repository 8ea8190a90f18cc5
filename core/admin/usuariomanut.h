#pragma once
// "Minhas Configurações": the logged user edits his own form of address, name,
// e-mail account and document signature; login and password are shown only.
#include "core/forms/padraofilho.h"

namespace qv::ui {
class TBarraFormatacao;
class TDBEdit;
class TDBLookupComboBox;
class TDBRichEdit;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmUsuarioManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmUsuarioManut(QWidget* parent = nullptr);
    qv::ui::TDBLookupComboBox* cbxTratamento = nullptr;
    qv::ui::TDBEdit *edtNome = nullptr, *edtLogin = nullptr;
    qv::ui::TEdit* edtSenha = nullptr; // shown as "*", never editable here
    qv::ui::TEdit* edtSenhaEmail = nullptr;
    qv::ui::TcxButton* btnRedefinirSenha = nullptr; // hint "Redefinir Senha"
    qv::ui::TDBRichEdit* edtAssinatura = nullptr;
    qv::ui::TBarraFormatacao* barraAssinatura = nullptr;

    void FormShow(QObject* sender) override;
    // The e-mail password typed here goes once with the row.
    bool AntesDeAplicar() override;
    // The client keeps no copy of what was sent; the session takes the new name.
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;
};
