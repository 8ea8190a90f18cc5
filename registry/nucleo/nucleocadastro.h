#pragma once
// TfrmNucleoCadastro ("Cadastro - Núcleo de Serviços"): the provider's own
// service units. The list of the customer's núcleos and a maintenance tab of
// eight pages: registry data, system settings (logo, report header, ASO
// phrases), the child lists (registrations, attendance posts with their
// professionals and days off, audiometers, third parties, departments) and the
// finance page (RPS series, digital certificate, XML folders, invoice settings).
// The núcleo's passwords never come from the server: their edits start empty,
// and only what the user types is sent.
#include "core/forms/contextoabas.h"
#include "core/forms/padraocadastro.h"
#include "registry/nucleo/logo.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QGroupBox;
class QToolButton;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TBarraFormatacao;
class TDBEdit;
class TDBComboBox;
class TDBLookupComboBox;
class TDBImage;
class TDBRichEdit;
class TDBRadioGroup;
class TSpinEdit;
class TDBGrid;
} // namespace qv::ui

class TfrmNucleoCadastro : public TfrmPadraoCadastro, public TContextoPaginas {
    Q_OBJECT
public:
    explicit TfrmNucleoCadastro(QWidget* parent = nullptr);
    ~TfrmNucleoCadastro() override;

    // The file and folder pickers (tests put their own): caption and filter of
    // the dialog; an empty text when cancelled.
    static std::function<QString(QWidget* dono, const QString& titulo, const QString& filtro)>& EscolheArquivo();
    // Largest logo file taken.
    static constexpr qint64 TamanhoMaximoLogo = qv::registry::kTamanhoMaximoLogo;

    // The showing of its tabs (contextoabas.h): the child lists are built when
    // first shown. The núcleo's code; it is saved when it has one.
    int Codigo() const override;
    bool Gravado() override { return Codigo() != 0; }
    bool Ativo(bool) override { return true; }
    void Edita() override;
    QWidget* Dono() override { return this; }

    qv::data::TClientDataSet* cdsNucleo = nullptr;
    qv::data::TClientDataSet* cdsNucRegistro = nullptr;
    qv::data::TClientDataSet* cdsNucAudiometro = nullptr;
    qv::data::TClientDataSet* cdsNucTerceiro = nullptr;
    qv::data::TClientDataSet* cdsNucDepartamento = nullptr;
    qv::data::TClientDataSet* cdsPAtendimento = nullptr;
    qv::data::TClientDataSet* cdsNucExame = nullptr;
    qv::data::TClientDataSet* cdsPADisponibilidade = nullptr;
    qv::data::TClientDataSet* cdsNucRPSSerie = nullptr;

    qv::ui::TPageControl* pcNucleo = nullptr;
    qv::ui::TcxTabSheet *tsDadosCadastrais = nullptr, *tsConfiguracoes = nullptr, *tsRegistros = nullptr,
                        *tsPostos = nullptr, *tsAudiometro = nullptr, *tsTerceiros = nullptr, *tsDepartamento = nullptr,
                        *tsFinanceiro = nullptr;
    qv::ui::TDBEdit *edtRazaoSocial = nullptr, *edtCNPJ = nullptr, *edtInscEstadual = nullptr,
                    *edtSenhaMaster = nullptr, *edtSite = nullptr, *edtMedico = nullptr, *edtExame = nullptr,
                    *edtCaminhoCertificado = nullptr, *edtSenhaCertificado = nullptr, *edtDirXML = nullptr,
                    *edtDirSchema = nullptr, *edtDirNota = nullptr, *edtDirRPS = nullptr;
    qv::ui::TDBComboBox* cbxEstado = nullptr;
    qv::ui::TcxButton *btnMedico = nullptr, *btnExame = nullptr, *btnPesquisarLogo = nullptr, *btnCertificado = nullptr,
                      *btnDirXML = nullptr, *btnDirSchema = nullptr, *btnDirNota = nullptr, *btnDirRPS = nullptr,
                      *btnParametros = nullptr;
    qv::ui::TDBImage* imgLogo = nullptr;
    qv::ui::TDBRichEdit* rchCabecalho = nullptr;
    QToolButton *btnNegrito = nullptr, *btnSublinhado = nullptr, *btnItalico = nullptr, *btnEsquerda = nullptr,
                *btnCentro = nullptr, *btnDireita = nullptr;
    qv::ui::TSpinEdit* edtTamanhoFonte = nullptr;
    qv::ui::TDBRadioGroup *rgAmbienteNota = nullptr, *rgSimplesNacional = nullptr, *rgRegimeTributacao = nullptr;

    // The child lists and their buttons.
    qv::ui::TDBGrid *grdRegistros = nullptr, *grdPostos = nullptr, *grdProfissionais = nullptr,
                    *grdIndisponibilidade = nullptr, *grdAudiometros = nullptr, *grdTerceiros = nullptr,
                    *grdDepartamentos = nullptr, *grdRPSSerie = nullptr;
    qv::ui::TcxButton *btnNovoRegistro = nullptr, *btnEditarRegistro = nullptr, *btnExcluirRegistro = nullptr,
                      *btnNovoPosto = nullptr, *btnEditarPosto = nullptr, *btnExcluirPosto = nullptr,
                      *btnNovoProfissional = nullptr, *btnExcluirProfissional = nullptr,
                      *btnNovaIndisponibilidade = nullptr, *btnExcluirIndisponibilidade = nullptr,
                      *btnNovoAudiometro = nullptr, *btnEditarAudiometro = nullptr, *btnExcluirAudiometro = nullptr,
                      *btnNovoTerceiro = nullptr, *btnEditarTerceiro = nullptr, *btnExcluirTerceiro = nullptr,
                      *btnNovoDepartamento = nullptr, *btnEditarDepartamento = nullptr,
                      *btnExcluirDepartamento = nullptr, *btnNovaSerie = nullptr, *btnExcluirSerie = nullptr;

    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;

    // The checks of "Gravar", in order; false (message shown, focus set) at the first failure.
    bool ValidaNucleo();
    void btnMedicoClick();
    void btnExameClick();
    void btnPesquisarLogoClick();
    void btnCertificadoClick();
    void btnParametrosClick();
    // Loads a JPEG file into NUCLOGO; a file that is no JPEG is refused with a message.
    bool CarregaLogo(const QString& arquivo);
    // Shows the current row's logo (cleared when it has none).
    void MostraLogo();

    // The child lists' buttons.
    void btnNovoRegistroClick();
    void btnEditarRegistroClick();
    void btnExcluirRegistroClick();
    void btnNovoPostoClick();
    void btnEditarPostoClick();
    void btnNovoProfissionalClick();
    void btnExcluirProfissionalClick();
    void btnNovaIndisponibilidadeClick();
    void btnExcluirIndisponibilidadeClick();
    void btnNovoAudiometroClick();
    void btnEditarAudiometroClick();
    void btnExcluirAudiometroClick();
    void btnNovoTerceiroClick();
    void btnEditarTerceiroClick();
    void btnExcluirTerceiroClick();
    void btnNovoDepartamentoClick();
    void btnEditarDepartamentoClick();
    void btnExcluirDepartamentoClick();
    void btnNovaSerieClick();
    void btnExcluirSerieClick();

    // The header toolbar follows the selection.
    void AtualizaBarraCabecalho();

private:
    void montaDadosCadastrais();
    void montaConfiguracoes();
    void montaFilhos();
    void montaFinanceiro();
    void abreSeries();
    // A child dialog works on a stored núcleo: a pending edit of the núcleo row
    // is checked and saved first. False when it was refused.
    bool gravaNucleoAntesDoFilho();
    // Applies the núcleo set; false (changes kept) when the server refused.
    bool aplicaNucleo();
    // The current row of a child list put into edit for its dialog: the núcleo
    // saved first, then in edit with the list's cursor kept. False when the list
    // is empty or the núcleo was refused.
    bool editaFilho(qv::data::TClientDataSet* filho);
    // The current row of a child list deleted once the question is answered Yes,
    // and the núcleo applied; `listas` are the lists whose cursors are kept.
    void excluiFilho(qv::data::TClientDataSet* filho, const QString& pergunta,
        std::initializer_list<qv::data::TClientDataSet*> listas);
    void pastaPara(const QString& campo);

    std::vector<std::unique_ptr<TPainelCampos>> paineis_;
    qv::data::TDataSource *dsNucRegistro_ = nullptr, *dsNucAudiometro_ = nullptr, *dsNucTerceiro_ = nullptr,
                          *dsNucDepartamento_ = nullptr, *dsPAtendimento_ = nullptr, *dsNucExame_ = nullptr,
                          *dsPADisponibilidade_ = nullptr, *dsNucRPSSerie_ = nullptr, *dsTipoTelefone_ = nullptr,
                          *dsTipoEndereco_ = nullptr;
    qv::ui::TBarraFormatacao* barraCabecalho_ = nullptr;
};
