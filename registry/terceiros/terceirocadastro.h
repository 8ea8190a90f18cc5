#pragma once
// TfrmTerceiroCadastro ("Cadastro - Terceiros"): the third parties of the login
// núcleo (dmArqAdmCadEmpresa.cdsTerceiro). A third party is billed as
// administered or one-off, carries an ASO type and a JPEG logo of its own, may
// be linked to a client company (whose registry data it can copy) and names a
// coordinating physician. "Gravar" refuses a blank name, no billing type, a
// CPF/CNPJ that is not valid and one the núcleo already has.
#include "core/forms/padraocadastro.h"
#include "registry/nucleo/logo.h"

#include <QString>

#include <functional>
#include <memory>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBEdit;
class TDBImage;
class TDBRadioGroup;
class TDBLookupComboBox;
class TDBCheckBox;
} // namespace qv::ui

class TfrmTerceiroCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmTerceiroCadastro(QWidget* parent = nullptr);
    ~TfrmTerceiroCadastro() override;

    // The logo file picker (tests put their own): an empty text when cancelled.
    static std::function<QString(QWidget* dono)>& EscolheLogo();
    // Largest logo file taken.
    static constexpr qint64 TamanhoMaximoLogo = qv::registry::kTamanhoMaximoLogo;

    // The search kinds of the list, in order.
    enum Tipo { Codigo = 0, RazaoSocial = 1, CNPJ = 2 };

    qv::data::TClientDataSet* cdsTerceiro = nullptr;

    qv::ui::TDBEdit *edtCodigo = nullptr, *edtCliente = nullptr, *edtRazaoSocial = nullptr, *edtCNPJ = nullptr,
                    *edtAbreviacao = nullptr, *edtMedico = nullptr;
    qv::ui::TDBRadioGroup *rgTipoFaturamento = nullptr, *rgTipoASO = nullptr;
    qv::ui::TDBLookupComboBox *lcbTipoEndereco = nullptr, *lcbTipoTelefone1 = nullptr, *lcbTipoTelefone2 = nullptr;
    qv::ui::TDBCheckBox* chkAtivo = nullptr;
    qv::ui::TDBImage* imgLogo = nullptr;
    qv::ui::TcxButton *btnCliente = nullptr, *btnMedico = nullptr, *btnPesquisarLogo = nullptr,
                      *btnLimparLogo = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;

    void btnClienteClick();
    void btnMedicoClick();
    void btnPesquisarLogoClick();
    void btnLimparLogoClick();
    // Loads a JPEG file into TERLOGO and shows it; another file, or one too
    // large, is refused with a message and leaves the logo as it was.
    bool CarregaLogo(const QString& arquivo);
    // Shows the current row's logo (cleared when it has none).
    void MostraLogo();

private:
    qv::data::TDataSource* dsTipoTelefone_ = nullptr;
    qv::data::TDataSource* dsTipoEndereco_ = nullptr;
    std::unique_ptr<TPainelCampos> campos_;
};
