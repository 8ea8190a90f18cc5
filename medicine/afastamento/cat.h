#pragma once
// The work-accident report: the wizard TfrmFunCatWizard ("Funcionário -
// Manutenção e Inclusão de Acidente de Trabalho") over the cdsFunCat row of the
// clinical module's employee record, saved page by page; its body parts and
// causing agents are sent row by row. ManterCAT prepares the row and shows it.
#include "core/forms/padrao.h"

#include <QVariant>

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TActivePageControl;
class TActiveTabSheet;
class TcxButton;
class TComboBox;
class TDBCheckBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TEdit;
enum class TbBotao;
} // namespace qv::ui

class TfrmFunCatWizard : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFunCatWizard(QWidget* parent = nullptr);

    qv::ui::TActivePageControl* pcCat = nullptr;
    qv::ui::TActiveTabSheet *tsComunicacao = nullptr, *tsLocal = nullptr, *tsPartes = nullptr, *tsAgentes = nullptr;
    // The report.
    qv::ui::TDBDateEdit *deDataAcidente = nullptr, *deDataObito = nullptr;
    qv::ui::TDBEdit *edtHora = nullptr, *edtHorasTrabAntes = nullptr, *edtTipoAcidente = nullptr,
                    *edtSituacao = nullptr;
    qv::ui::TDBLookupComboBox *cbxTipoCat = nullptr, *cbxIniciativa = nullptr, *cbxAtestado = nullptr;
    qv::ui::TDBCheckBox *chkObito = nullptr, *chkComunPolicia = nullptr;
    qv::ui::TcxButton *btnPesqTipoAcidente = nullptr, *btnPesqSituacao = nullptr;
    qv::ui::TDBMemo* mmoHistorico = nullptr;
    // The place.
    qv::ui::TDBLookupComboBox *cbxTipoLocal = nullptr, *cbxTipoLogradouro = nullptr;
    qv::ui::TDBEdit *edtLocalDesc = nullptr, *edtCEP = nullptr, *edtEndereco = nullptr, *edtNumero = nullptr,
                    *edtIBGE = nullptr, *edtCidade = nullptr, *edtCNPJLocal = nullptr;
    qv::ui::TcxButton* btnCEP = nullptr;
    // Body parts and agents.
    qv::ui::TEdit *edtParte = nullptr, *edtAgente = nullptr;
    // The side of the part to add (not a field of the report): its entries carry
    // the sides' keys.
    qv::ui::TComboBox* cbxLateralidade = nullptr;
    qv::ui::TcxButton *btnPesqParte = nullptr, *btnAdicionarParte = nullptr, *btnRemoverParte = nullptr,
                      *btnPesqAgente = nullptr, *btnAdicionarAgente = nullptr, *btnRemoverAgente = nullptr;
    qv::ui::TDBGrid *grdPartes = nullptr, *grdAgentes = nullptr;
    qv::data::TDataSource *dsParteAtingida = nullptr, *dsAgenteCausador = nullptr;

    // Whether the wizard sent anything to the server.
    bool bAlterou = false;

    void FormShow(QObject* sender) override;
    void ClickBotao(QObject* sender, qv::ui::TbBotao botao);
    void btnPesqTipoAcidenteClick();
    void btnPesqSituacaoClick();
    void chkObitoClick();
    void btnCEPClick();
    void btnPesqParteClick();
    void btnAdicionarParteClick();
    void btnRemoverParteClick();
    void btnPesqAgenteClick();
    void btnAdicionarAgenteClick();
    void btnRemoverAgenteClick();

private:
    bool gravaCat();
    // The report's code once it is on the server (saving it first); 0 when it
    // could not be saved.
    int catGravada();
    void reabreDetalhes();
};

// The wizard over a new report of the employee (pIncluir; with pFunCodigo -1,
// the employee is asked for first) or over the report pCatCodigo of his record,
// put in edit; true when something was sent.
bool ManterCAT(int pFunCodigo, bool pIncluir, const QVariant& pCatCodigo);
