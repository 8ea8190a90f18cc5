#pragma once
// The users register: who logs in, with which login and password, in which
// access group, núcleos, posts and companies, his profiles, seller limits, e-mail
// account and document signature. Users are never deleted (they are inactivated).
#include "core/forms/padraocadastro.h"

class QComboBox;
class QLabel;
namespace qv::ui {
class TBarraFormatacao;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBRichEdit;
class TEdit;
class TPageControl;
class TcxTabSheet;
} // namespace qv::ui

class TfrmUsuarioCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmUsuarioCadastro(QWidget* parent = nullptr);
    ~TfrmUsuarioCadastro() override;

    QComboBox* cbxGrupoAcesso = nullptr; // the search bar's group filter
    qv::ui::TPageControl* pcUsuario = nullptr;
    qv::ui::TcxTabSheet *tsDadosCadastrais = nullptr, *tsNucleos = nullptr, *tsEmpresas = nullptr,
                        *tsConfiguracoes = nullptr;
    qv::ui::TDBLookupComboBox* cbxTratamento = nullptr;
    qv::ui::TDBEdit *edtNome = nullptr, *edtLogin = nullptr, *edtCPF = nullptr, *edtGrupo = nullptr,
                    *edtLimiteDesconto = nullptr;
    qv::ui::TEdit* edtSenha = nullptr; // typed here, kept only as its salted hash
    qv::ui::TcxButton* btnGrupoAcesso = nullptr;
    qv::ui::TDBCheckBox *chkAtivo = nullptr, *chkRedefineSenha = nullptr, *chkBloqueado = nullptr,
                        *chkVendedor = nullptr;
    QLabel* lblAlterarNucleo = nullptr; // the link "Alterar Núcleo de Serviços"
    QLabel* lblNucleos = nullptr;
    qv::ui::TDBGrid* grdPerfis = nullptr;
    qv::ui::TDBGrid* grdNucleos = nullptr;
    qv::ui::TcxButton *btnIncNucleo = nullptr, *btnAltNucleo = nullptr, *btnExcNucleo = nullptr;
    qv::ui::TDBGrid* grdEmpresas = nullptr;
    qv::ui::TcxButton *btnIncEmpresa = nullptr, *btnExcEmpresa = nullptr;
    qv::ui::TEdit* edtSenhaEmail = nullptr; // sent once on "Gravar", never read back
    qv::ui::TDBRichEdit* edtAssinatura = nullptr;
    qv::ui::TBarraFormatacao* barraAssinatura = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;

    bool ValidaUsuario();
    bool GravaUsuario();
    // Each returns false (focus put back) when the value is refused.
    bool VerificaLogin();
    bool VerificaCPF();
    bool VerificaSenha();
    bool VerificaLimiteDesconto();
    void pcDadosGeraisChange();
    void pcUsuarioChange();
    void tsManutencaoShow();
    void tsNucleosShow();
    void tsEmpresasShow();
    void tsDadosCadastraisShow();
    void lblAlterarNucleoClick();
    void btnGrupoAcessoClick();
    void btnIncNucleoClick();
    void btnAltNucleoClick();
    void btnExcNucleoClick();
    void btnIncEmpresaClick();
    void btnExcEmpresaClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void leuRegistro();
    bool registroPendente() const;
    TPainelCampos* painel_ = nullptr;
    TPainelCampos* painelEmail_ = nullptr;
    QString loginLido_;
    bool sair_ = false; // the focus is going to "Cancelar"
};
