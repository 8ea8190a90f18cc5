#pragma once
// The GHE templates of the núcleo ("Modelo de GHE"): the list, the template
// editor with its exams, functions and risks, and the three row dialogs. The
// grids show the query module's lists; every row is written through the risk
// module's one-row editing datasets and applied at once, so a template and its
// rows exist on the server as soon as each is saved.
#include "core/contratos/medicina.h"
#include "core/forms/padrao.h"

#include <QList>

class QCheckBox;
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TComboBox;
class TEdit;
class TMemo;
class TPageControl;
class TRadioGroup;
class TTabSheet;
} // namespace qv::ui

// "Cadastro de Modelo GHE": the núcleo's templates (the query module's
// cdsModeloGHE, opened by the caller).
class TfrmModeloGHE : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmModeloGHE(QWidget* parent = nullptr);
    qv::ui::TDBGrid* grdModeloGHE = nullptr;
    qv::ui::TcxButton *btnIncModeloGHE = nullptr, *btnAltModeloGHE = nullptr, *btnExcModeloGHE = nullptr;
    void btnIncModeloGHEClick();
    void btnAltModeloGHEClick();
    void btnExcModeloGHEClick();
};

// "Cadastro de Modelo de GHE": one template's name and its three lists. Created
// while the editing cdsModeloGHE is not editing a row, it creates a nameless
// template on the server at once.
class TfrmCadTemplateGHE : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCadTemplateGHE(QWidget* parent = nullptr);
    int ModCodigo = 0;
    qv::ui::TEdit* edtNome = nullptr;
    qv::ui::TPageControl* pcModelo = nullptr;
    qv::ui::TTabSheet *tsExames = nullptr, *tsFuncao = nullptr, *tsRiscos = nullptr;
    qv::ui::TDBGrid *grdExame = nullptr, *grdFuncao = nullptr, *grdRisco = nullptr;
    qv::ui::TcxButton *btnIncExame = nullptr, *btnAltExame = nullptr, *btnExcExame = nullptr, *btnIncFuncao = nullptr,
                      *btnAltFuncao = nullptr, *btnExcFuncao = nullptr, *btnIncRisco = nullptr, *btnAltRisco = nullptr,
                      *btnExcRisco = nullptr;
    qv::ui::TcxButton *btnGravar = nullptr, *btnCancelar = nullptr;

    // Reopens the list of the active tab for the template.
    void pcModeloChange();
    void btnGravarClick();
    void btnCancelarClick();
    void btnIncExameClick();
    void btnAltExameClick();
    void btnExcExameClick();
    void btnIncFuncaoClick();
    void btnAltFuncaoClick();
    void btnExcFuncaoClick();
    void btnIncRiscoClick();
    void btnAltRiscoClick();
    void btnExcRiscoClick();

private:
    void criaModelo();
};

// "Cadastro de Exames - Modelo GHE": one exam row (or, for a new row, one row
// per exam chosen in the search, all with the same values).
class TfrmCadExameModeloGHE : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCadExameModeloGHE(QWidget* parent = nullptr);
    int ModCodigo = 0;
    QList<qv::contratos::medicina::TExame> listaExame;
    qv::ui::TEdit* edtCodigo = nullptr;
    qv::ui::TcxButton* btnPesqExame = nullptr;
    qv::ui::TDBEdit *edtNome = nullptr, *edtPeriodicidade = nullptr, *edtPerAdmissional = nullptr, *edtMotivo = nullptr;
    qv::ui::TDBCheckBox *chkAdm = nullptr, *chkPer = nullptr, *chkDem = nullptr, *chkRet = nullptr,
                        *chkMudRisco = nullptr;
    qv::ui::TDBRadioGroup* rgRealiza = nullptr;
    QCheckBox* chkRisco = nullptr;
    qv::ui::TDBLookupComboBox* lcbRisco = nullptr;
    qv::ui::TcxButton *btnGravar = nullptr, *btnCancelar = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesqExameClick();
    void chkRiscoClick();
    void btnGravarClick();
    void btnCancelarClick();
};

// "Cadastro de Modelo de GHE - Função".
class TfrmCadModeloFuncaoGHE : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCadModeloFuncaoGHE(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtCBO = nullptr, *edtFuncao = nullptr, *edtCargo = nullptr;
    qv::ui::TDBMemo* mmoDescricao = nullptr;
    qv::ui::TcxButton *btnPesquisarCBO = nullptr, *btnGravar = nullptr, *btnCancelar = nullptr;
    void btnPesquisarCBOClick();
    void btnGravarClick();
    void btnCancelarClick();
};

// "Cadastro de Modelo de GHE - Risco": the risk type, the agent (typed or
// found), its source and exposure, written into the editing cdsModeloGHERisco.
class TfrmCadModeloRiscoGHE : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCadModeloRiscoGHE(QWidget* parent = nullptr);
    qv::ui::TRadioGroup *rgRisco = nullptr, *rgTipoAvaliacao = nullptr, *rgTipoExposicao = nullptr;
    qv::ui::TEdit *edtCodAgente = nullptr, *edtDescricaoAgente = nullptr, *edtCodESocial = nullptr,
                  *edtFonteGeradora = nullptr, *edtPropagacao = nullptr, *edtTempoExposicao = nullptr;
    qv::ui::TComboBox *cbxTemExpTipo = nullptr, *cbxFrequencia = nullptr;
    qv::ui::TMemo* mmoDetalhe = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnGravar = nullptr, *btnCancelar = nullptr;

    // Fills the controls from the editing row (an edit).
    void CarregaLinha();
    void rgRiscoClick();
    void HabilitaCampos();
    void btnPesquisarClick();
    void btnGravarClick();
    void btnCancelarClick();

private:
    bool tipoEscolhido();
    void preencheAusente();
};

// The menu's "Modelo de GHE": the núcleo's templates listed and the list shown.
void AbreModeloGHE();
