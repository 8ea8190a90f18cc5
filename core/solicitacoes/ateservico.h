#pragma once
// The web portal's service requests: the search of the núcleo's requests
// (TfrmAteServicoCadastro) and the edit dialog of one (TfrmAteServicoManut) with
// its status, dates, provider, billed items and boleto.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TDBEdit;
class TDBDateEdit;
class TDBLookupComboBox;
class TDateEdit;
class TPageControl;
class TTabSheet;
class TcxButton;
class TDBMemo;
} // namespace qv::ui

class TfrmAteServicoCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAteServicoCadastro(QWidget* parent = nullptr);
    ~TfrmAteServicoCadastro() override;

    qv::ui::TDateEdit* edtDataInicial = nullptr;
    qv::ui::TDateEdit* edtDataFinal = nullptr;
    QComboBox* cbEstado = nullptr;
    QComboBox* cbStatus = nullptr; // the statuses of cdsStatusServico (dscStatus), none chosen first
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdServicos = nullptr;
    qv::ui::TcxButton* btnEditar = nullptr;
    qv::ui::TcxButton* btnCancelarServico = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnEditarClick();

    // Shows the edit dialog modally (tests drive it); its modal result.
    static std::function<int(class TfrmAteServicoManut&)>& MostraEdicao();

private:
    void carregaStatus();
    qv::data::TDataSource* dsServicos = nullptr;
};

// The dialog of one request, over the current row of cdsAteServico (the search
// opens it in edit mode): "Gravar" saves the request, "Cancelar" discards it; the
// billed items are saved one by one as they are recorded, and each change of them
// writes the request's total at once.
class TfrmAteServicoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAteServicoManut(QWidget* parent = nullptr);
    ~TfrmAteServicoManut() override;

    qv::ui::TPageControl* pcDados = nullptr;
    qv::ui::TTabSheet* tsInformacoes = nullptr;
    qv::ui::TTabSheet* tsPagamento = nullptr;
    qv::ui::TTabSheet* tsObservacao = nullptr;
    qv::ui::TPageControl* pcPagamento = nullptr;
    qv::ui::TTabSheet* tsCadastro = nullptr;
    qv::ui::TTabSheet* tsManutencao = nullptr;

    qv::ui::TDBLookupComboBox* lcbStatus = nullptr;
    qv::ui::TDBDateEdit* edtDataVisita = nullptr;
    qv::ui::TDBDateEdit* edtDataEntrega = nullptr;
    qv::ui::TDBEdit* edtPrestador = nullptr;
    qv::ui::TcxButton* btnPesqPrestador = nullptr;

    qv::ui::TDBGrid* grdItens = nullptr;
    qv::ui::TcxButton* btnNovoItem = nullptr;
    qv::ui::TcxButton* btnEditarItem = nullptr;
    qv::ui::TcxButton* btnExcluirItem = nullptr;
    QComboBox* cbGrupo = nullptr; // cdsGrupoServico: GRSDESCRICAO
    QComboBox* cbServico = nullptr; // the group's services: SERNOMEINTERNO
    qv::ui::TDBEdit* edtQuantidade = nullptr;
    qv::ui::TDBEdit* edtValor = nullptr;
    qv::ui::TDBEdit* edtValorTotalItem = nullptr;
    qv::ui::TDBEdit* edtDescricao = nullptr;
    qv::ui::TcxButton* btnGravarItem = nullptr;
    qv::ui::TcxButton* btnCancelarItem = nullptr;

    qv::ui::TDBEdit* edtValorTotal = nullptr;
    qv::ui::TDBDateEdit* edtVencimento = nullptr;
    qv::ui::TDBEdit* edtBoletoGerado = nullptr;
    QLabel* lblVisualizarBoleto = nullptr;
    qv::ui::TcxButton* btnGerarBoleto = nullptr;
    qv::ui::TDBMemo* mmObservacao = nullptr;

    void FormShow(QObject* sender) override;

    void btnNovoItemClick();
    void btnEditarItemClick();
    void btnExcluirItemClick();
    void cbGrupoChange();
    void btnGravarItemClick();
    void btnCancelarItemClick();
    void btnPesqPrestadorClick();
    void btnGerarBoletoClick();
    void lblVisualizarBoletoClick();
    // The items' total into the request's SERVALOR, applied at once.
    void CalculaTotal();
    bool BoletoGerado() const;

    // The professionals' search (registry): true with the chosen professional's
    // code and name. Until the registry offers it, the user is told it is not
    // available.
    static std::function<bool(QWidget* dono, int& proCodigo, QString& proNome)>& PesquisaPrestador();

private:
    void mostraBoleto();
    // The lock message when the boleto exists; true when it was shown.
    bool bloqueado();
    void carregaServicos(int grupo, int servico);
    qv::data::TDataSource* dsItens = nullptr;
    qv::data::TDataSource* dsStatus = nullptr;
};

// The invoice service's base address ("http(s)://.../", the setting
// QUILVANE_FATURA_URL); empty when not configured.
QString EnderecoFaturas();
void DefineEnderecoFaturas(const QString& base); // tests; empty restores the setting
