#pragma once
// The dialogs of the employee register: the employee's edit dialog
// "Manutenção - Cadastro de Funcionários" (its checks in a fixed order, the
// billed-period and CPF checks of the server, the start and dismissal dates
// reopened by a master user with a line in the company's movement log), the RG
// prompt that comes before a new employee, and the job-history row dialog.
// All work on rows the register put in insert or edit in dmArqClinico and
// apply them themselves; a refused apply keeps the dialog open.
#include "core/forms/padraofilho.h"

#include <QString>

class QLabel;
class QCheckBox;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBRadioGroup;
class TDBLookupComboBox;
class TEdit;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmFuncionarioManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmFuncionarioManut(QWidget* parent = nullptr);
    ~TfrmFuncionarioManut() override;

    // True when the RG prompt ended in taking over an existing employee.
    bool bRecuperaCadastro = false;

    qv::ui::TPageControl* pcDados = nullptr;
    qv::ui::TTabSheet *tsDadosGerais = nullptr, *tsContato = nullptr, *tsProfissiografia = nullptr;
    qv::ui::TDBEdit *edtEmpCodigo = nullptr, *edtEmpRazaoSocial = nullptr, *edtFunCodigo = nullptr,
                    *edtFunNome = nullptr, *edtRG = nullptr, *edtCPF = nullptr;
    qv::ui::TDBDateEdit *deNascimento = nullptr, *deInicio = nullptr, *deAdmissao = nullptr, *deDemissao = nullptr;
    QLabel *lblInicio = nullptr, *lblDemissao = nullptr;
    qv::ui::TDBRadioGroup *rgSexo = nullptr, *rgDeficiencia = nullptr;
    qv::ui::TDBCheckBox* chkAfastado = nullptr;
    qv::ui::TDBLookupComboBox* cbxEstadoCivil = nullptr;
    qv::ui::TcxButton *btnPesqEmpresa = nullptr, *btnDeficiencia = nullptr;

    void FormShow(QObject* sender) override;
    bool Valida() override;
    void btnPesqEmpresaClick(QObject* sender);
    // A company code typed and left: the company of that code, or none.
    void edtEmpCodigoExit(QObject* sender);
    void btnDeficienciaClick(QObject* sender);
    // Double click on "Inicio" / "Demissão" while the date is locked.
    void lblInicioDblClick(QObject* sender);
    void lblDemissaoDblClick(QObject* sender);

    // What the creation step for a new employee decided (the register shows
    // the dialog only when this is mrOk).
    int ResultadoCriacao() const { return resultadoCriacao_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void criacao();
    bool falha(const QString& texto, QWidget* foco, bool dadosGerais = true, bool comoErro = false);
    void reabreData(bool demissao);
    // Whether a company takes one of the services of the employee dialog.
    static bool atendeEmpresa(int empresa);
    int resultadoCriacao_ = 0;
};

extern TfrmFuncionarioManut* frmFuncionarioManut;

class TfrmFuncionarioInputRG : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFuncionarioInputRG(QWidget* parent = nullptr);
    QLabel* lblRG = nullptr;
    qv::ui::TEdit* edtRG = nullptr;
    qv::ui::TcxButton *btnOK = nullptr, *btnCancelar = nullptr;

    void btnOKClick(QObject* sender);
    void btnCancelarClick(QObject* sender);
    void FormKeyPress(QObject* sender, QChar& key) override;
};

extern TfrmFuncionarioInputRG* frmFuncionarioInputRG;

// Shows the RG prompt; its modal result, the text typed and whether the
// employee search set has a current row after it.
int InformarRGFuncionario(QString& rg, bool& encontrado);
// The prompt's search: the employee search set by RG (active and dismissed).
void PesquisarRG(const QString& rg);

class TfrmManutProfissiografia : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmManutProfissiografia(QWidget* parent = nullptr);
    ~TfrmManutProfissiografia() override;

    // Set by the register before editing: the row belongs to the active analysis.
    bool bHabilitaTotal = false;

    QWidget* pnlFuncao = nullptr;
    qv::ui::TDBEdit *edtSetCodigo = nullptr, *edtSetNome = nullptr, *edtFcoCodigo = nullptr, *edtFcoNome = nullptr,
                    *edtCgoCodigo = nullptr, *edtCgoNome = nullptr;
    qv::ui::TcxButton *btnPesqSetor = nullptr, *btnPesqFuncao = nullptr, *btnPesqCargo = nullptr;
    qv::ui::TDBDateEdit *deDataInicio = nullptr, *deDataFim = nullptr;
    qv::ui::TDBCheckBox* chkFuncaoAtiva = nullptr;

    void FormShow(QObject* sender) override;
    bool Valida() override;
    void DepoisDeAplicar(bool novo) override;
    void btnPesqSetorClick(QObject* sender);
    void btnPesqCargoClick(QObject* sender);
    // A code typed and left: the sector, function or job title of that code.
    void SetorDigitado();
    void FuncaoDigitada();
    void CargoDigitado();
    // The sector current in the sector list (with its current function).
    void SetorDigitadoDe(qv::data::TClientDataSet* setores);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void copiaFuncao(qv::data::TClientDataSet* funcoes);
};

extern TfrmManutProfissiografia* frmManutProfissiografia;
