#pragma once
// An employee's absence: the wizard TfrmFunAfastamentoWizard ("Funcionário -
// Inclusão e Manutenção de Afastamentos") over the cdsFunAfastamento row of the
// clinical module's employee record, with its reason (eSocial table 18), its
// linked sick note and the data of a cession or a union mandate; and
// ManterAfastamento, which prepares the row and shows it.
#include "core/forms/padrao.h"

#include <QVariant>

class QComboBox;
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
enum class TbBotao;
} // namespace qv::ui

class TfrmFunAfastamentoWizard : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFunAfastamentoWizard(QWidget* parent = nullptr);

    qv::ui::TActivePageControl* pcAtestado = nullptr;
    qv::ui::TActiveTabSheet *tsIdentificacao = nullptr, *tsAfastamento = nullptr, *tsAtestados = nullptr,
                            *tsComplementar = nullptr;
    qv::ui::TDBEdit *edtFunNome = nullptr, *edtFunCPF = nullptr, *edtFunMatricula = nullptr, *edtFunNIT = nullptr,
                    *edtEmpCNPJ = nullptr, *edtEmpRazaoSocial = nullptr, *edtMotivo = nullptr, *edtCNPJCessao = nullptr,
                    *edtCNPJSindicato = nullptr;
    qv::ui::TcxButton *btnConsFuncionario = nullptr, *btnPesqMotivo = nullptr, *btnAdicionar = nullptr,
                      *btnRemover = nullptr;
    qv::ui::TDBDateEdit *deDataIni = nullptr, *deDataFim = nullptr;
    qv::ui::TDBMemo* mmoObservacao = nullptr;
    qv::ui::TDBCheckBox* chkMesmoMotivo = nullptr;
    qv::ui::TDBLookupComboBox* cbxTipoAcidente = nullptr;
    qv::ui::TDBGrid* grdAtestado = nullptr;
    qv::ui::TComboBox *cbxOnusCessao = nullptr, *cbxOnusRemuneracao = nullptr;
    qv::data::TDataSource* dsFunAfastamentoAtestado = nullptr;

    // Whether the wizard sent anything to the server.
    bool bAlterou = false;

    void FormShow(QObject* sender) override;
    void btnConsFuncionarioClick();
    void btnPesqMotivoClick();
    void btnAdicionarClick();
    void btnRemoverClick();
    void ClickBotao(QObject* sender, qv::ui::TbBotao botao);
    void pcAtestadoChange();

private:
    bool aplicaFuncionario();
};

// Appends a new absence (key 0) of the employee open in the clinical module's
// record, with his identification.
void NovoAfastamento();
// Opens the employee's record in the clinical module (FEADATA today) unless it
// is the one open; false when he is not found.
bool AbreFuncionarioClinico(int pFunCodigo);
// The employee search; the chosen employee's code, or 0.
int EscolheFuncionario();

// The wizard over a new absence of the employee (pIncluir; with pFunCodigo -1,
// the employee is asked for first) or over the current absence (pAfaCodigo
// located when given); true when something was sent.
bool ManterAfastamento(int pFunCodigo, bool pIncluir, const QVariant& pAfaCodigo);
