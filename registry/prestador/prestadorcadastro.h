#pragma once
// TfrmProfissionalCadastro, "Cadastro - Prestadores de Serviço": the customer's
// register of service providers and professionals (companies by CNPJ, persons by
// CPF) with their registrations, services, núcleos, accredited providers,
// billing additionals, attendance posts, signature and certificate, and weekly
// availability. The provider row and its nested children live in the registry
// data module's cdsProfissional; leaving the main tab stores the provider, so
// every child tab works on a stored provider.
#include "core/forms/padraocadastro.h"
#include "registry/prestador/contexto.h"

class QLabel;
class QGroupBox;
class TPainelCampos;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TPageControl;
class TcxTabSheet;
class TDBEdit;
class TDBComboBox;
class TDBCheckBox;
class TDBImage;
class TDBGrid;
class TDBLookupComboBox;
class TCheckBox;
class TComboBox;
class TcxButton;
class TEdit;
} // namespace qv::ui

class TAbasFilhosPrestador;
class TPrestadorLocalizacao;

class TfrmProfissionalCadastro : public TfrmPadraoCadastro, public TContextoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfissionalCadastro(QWidget* parent = nullptr);
    ~TfrmProfissionalCadastro() override;

    // Inner tabs, in their order.
    qv::ui::TPageControl* pcProfissional = nullptr;
    qv::ui::TcxTabSheet *tsDadosProfissional = nullptr, *tsFatura = nullptr, *tsRegistros = nullptr,
                        *tsServicos = nullptr, *tsNucleo = nullptr, *tsCredenciados = nullptr, *tsAdicionais = nullptr,
                        *tsPostoAtendimento = nullptr, *tsAssinatura = nullptr, *tsDisponibilidade = nullptr;

    qv::data::TDataSource *dsProRegistro = nullptr, *dsProServico = nullptr, *dsProNucleo = nullptr,
                          *dsProCredenciados = nullptr, *dsProFatAdicional = nullptr, *dsProPosto = nullptr,
                          *dsProDisponibilidade = nullptr;

    // Main data.
    qv::ui::TDBEdit *edtProCNPJ = nullptr, *edtProNome = nullptr, *edtProEmail = nullptr, *edtProCEP = nullptr,
                    *edtProEndereco = nullptr, *edtProNumero = nullptr, *edtProBairro = nullptr,
                    *edtProCidade = nullptr, *edtProEmail2 = nullptr, *edtProContato = nullptr;
    qv::ui::TDBComboBox *cbxProTipoEndereco = nullptr, *cbxProEstado = nullptr;
    qv::ui::TCheckBox* chkIntegracao = nullptr;
    QLabel* lblStatusIntegracao = nullptr;
    qv::ui::TcxButton* btnGerenciarIntegracao = nullptr;
    int StatusIntegracao = -2;

    // Child lists and their buttons.
    qv::ui::TDBGrid *grdRegistros = nullptr, *grdServicos = nullptr, *grdNucleos = nullptr, *grdCredenciados = nullptr,
                    *grdAdicionais = nullptr, *grdPostos = nullptr, *grdDisponibilidade = nullptr;
    struct BotoesFilho {
        qv::ui::TcxButton *novo = nullptr, *editar = nullptr, *excluir = nullptr;
    };
    BotoesFilho btnRegistro, btnServico, btnNucleo, btnCredenciado, btnAdicional, btnPosto, btnDisponibilidade;
    QWidget* pnlCoordenador = nullptr;
    qv::ui::TcxButton* btnImportar = nullptr;

    qv::data::TClientDataSet* cdsProfissional() const;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnImportarClick(QObject* sender);

    // The checks of the main tab; the núcleo check only with comNucleo.
    bool ValidaCadastro(bool comNucleo);
    void MostraStatusIntegracao(int status);
    void chkIntegracaoChange();
    void btnGerenciarIntegracaoClick(QObject* sender);
    void edtProEmailExit();
    void tsDadosProfissionalShow();
    void pcProfissionalChanging(bool& allowChange);
    void tsDisponibilidadeShow();

    // What the child tabs ask of the form (contextoabas.h): the provider's code.
    int Codigo() const override;
    bool Gravado() override { return Codigo() != 0; }
    bool Ativo(bool) override { return true; }
    void Edita() override;
    QWidget* Dono() override { return this; }
    qv::data::TDataSource* Dados() override { return dsDados; }
    // The child tabs (abasfilhos.h).
    TAbasFilhosPrestador* abasFilhos = nullptr;
    // The postal-code lookup with the map, and the signature tab (localizacao.h).
    TPrestadorLocalizacao* localizacao = nullptr;

    // The tab "Dados de Profissionais" comes first; the others store the provider on the way.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montaDados(QWidget* pagina);
    void montaFatura(QWidget* pagina);
    qv::ui::TDBGrid* montaLista(
        qv::ui::TcxTabSheet* aba, qv::data::TDataSource* fonte, BotoesFilho& botoes, int tag, bool comEditar);
    void abreListas();
    void editaLinha();
    TPainelCampos* dados_ = nullptr;
    TPainelCampos* fatura_ = nullptr;
    bool mostrandoStatus_ = false;
};
