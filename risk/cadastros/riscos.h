#pragma once
// The customer's catalogue of risks in three levels (risks, their agents, the
// units of measure of each agent with the tolerance limit, the exams and, for
// physical risks, the quantifications), in the registry module's datasets, each
// level following the current row of the one above:
// - TfrmRiscosCadastro ("Cadastro - Riscos"): the risks, their agents and units;
// - TfrmAgenteRiscoManut ("Manutenção - Agente de Risco"): one agent;
// - TfrmAgenteRiscoUnidadeMedida ("Manutenção - Unidade Medida"): one unit, its
//   exams and quantifications;
// - TfrmLimiteToleranciaManut ("Manutenção - Limites de Tolerância"): one
//   quantification.
// And the exam search TfrmExamePesquisa ("Pesquisa de Exame"), which leaves the
// chosen exam current in the query module's cdsExame; PesquisaExame runs it once.
#include "core/forms/padraocadastro.h"
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

class QLabel;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBRadioGroup;
class TEdit;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmRiscosCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmRiscosCadastro(QWidget* parent = nullptr);

    qv::ui::TDBGrid* grdAgente = nullptr;
    qv::ui::TDBGrid* grdUnidade = nullptr;
    qv::ui::TcxButton* btnIncAgente = nullptr;
    qv::ui::TcxButton* btnAltAgente = nullptr;
    qv::ui::TcxButton* btnExcAgente = nullptr;
    qv::ui::TcxButton* btnIncUnidade = nullptr;
    qv::ui::TcxButton* btnAltUnidade = nullptr;
    qv::ui::TcxButton* btnExcUnidade = nullptr;

    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnIncAgenteClick();
    void btnAltAgenteClick();
    void btnExcAgenteClick();
    void btnIncUnidadeClick();
    void btnAltUnidadeClick();
    void btnExcUnidadeClick();
};

class TfrmAgenteRiscoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAgenteRiscoManut(QWidget* parent = nullptr);

    // Shown over the overlay on the current agent; " NR 15 - Anexo " only for
    // the risk "Químico".
    static int Abre(QWidget* dono = nullptr);

    QLabel* lblRisco = nullptr;
    qv::ui::TDBRadioGroup* rgGrauInsalubridade = nullptr;
    qv::ui::TDBRadioGroup* rgCategoria = nullptr;
};

class TfrmAgenteRiscoUnidadeMedida : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAgenteRiscoUnidadeMedida(QWidget* parent = nullptr);

    static int Abre(QWidget* dono = nullptr);

    qv::ui::TDBLookupComboBox* cbxUnidade = nullptr;
    qv::ui::TPageControl* pcUnidade = nullptr;
    qv::ui::TTabSheet* tsExames = nullptr;
    qv::ui::TTabSheet* tsQuantificacoes = nullptr;
    QWidget* pnlFisico = nullptr; // the quantifications of a physical risk
    QWidget* pnlLimite = nullptr; // the tolerance limit of any other risk
    qv::ui::TDBGrid* grdExames = nullptr;
    qv::ui::TDBGrid* grdQuantificacoes = nullptr;
    qv::ui::TEdit* edtTipoLimite = nullptr;
    qv::ui::TDBEdit* edtLimiteTolerancia = nullptr;
    qv::ui::TcxButton* btnIncExame = nullptr;
    qv::ui::TcxButton* btnAltExame = nullptr;
    qv::ui::TcxButton* btnExcExame = nullptr;
    qv::ui::TcxButton* btnIncQuantificacao = nullptr;
    qv::ui::TcxButton* btnAltQuantificacao = nullptr;
    qv::ui::TcxButton* btnExcQuantificacao = nullptr;

    void FormShow(QObject* sender) override;
    void cbxUnidadeChange();
    void cbxUnidadeExit();
    void btnIncExameClick();
    void btnAltExameClick();
    void btnExcExameClick();
    void btnIncQuantificacaoClick();
    void btnAltQuantificacaoClick();
    void btnExcQuantificacaoClick();
    bool Valida() override;
    bool AntesDeAplicar() override;

private:
    bool temUnidade() const;
    bool escolheExame();
};

class TfrmLimiteToleranciaManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmLimiteToleranciaManut(QWidget* parent = nullptr);
    static int Abre(QWidget* dono = nullptr);
};

class TfrmExamePesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmExamePesquisa(QWidget* parent = nullptr);

    // The search kinds, in the combo's order.
    enum TipoPesquisa { CBHPM, Codigo, NomeComercial, NomeTecnico };

    qv::data::TClientDataSet* cdsExame = nullptr; // the query module's
    void btnPesquisarClick();
};

// The exam search shown once: true with the chosen exam when it closed with OK
// on a current exam; otherwise false and the values left as they were.
bool PesquisaExame(int& ExaCodigo, QString& ExaNomeComercial);
