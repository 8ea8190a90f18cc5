#pragma once
// The professionals who sign an analysis's documents (dmArqAnaliseRisco):
// - TfrmAnaProfissional ("Cadastro de Profissional"): links of professionals of
//   the register to the analysis (cdsAnaProfissional, which its caller put in
//   insert or edit), several at once for a new link;
// - TfrmAnaliseRiscoPCMSOProfUtilizado ("Profissionais utilizados no último
//   ano"): the professionals the company used, ticked to be linked;
// - TfrmCadMedPCMSO ("Cadastro de Médico Coordenador - PCMSO"): an evaluator
//   physician entered for the PCMSO of one analysis (cdsCadMedPCMSO).
// The two that write rows are row dialogs (TfrmPadraoFilho) and a refused send
// keeps them open; the list of the professionals used is a pick list
// (TfrmPadraoEscolha) that saves nothing.
#include "core/forms/padraoescolha.h"
#include "core/forms/padraofilho.h"
#include "registry/profissional/infprofissional.h"

#include <QList>

class QAction;
class QLineEdit;
namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TEdit;
} // namespace qv::ui
class QCheckBox;

class TfrmAnaProfissional : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaProfissional(QWidget* parent = nullptr);

    QList<TProfissional> objLista;
    // A new link made for the PCMSO (APRPCMSO 1, the other documents kept).
    bool PCMSO = false;

    qv::data::TDataSource* dsAnaProfissional = nullptr;
    qv::ui::TEdit* edtProCodigo = nullptr;
    qv::ui::TDBEdit* edtProNome = nullptr;
    qv::ui::TDBCheckBox *chkPPRA = nullptr, *chkLaudo = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnOpcoes = nullptr;
    QAction* actRelacionarProfissionais = nullptr;

    void FormShow(QObject* sender) override;
    void edtProCodigoEnter();
    void btnPesquisarClick();
    void RelacionarProfissionaisClick();
    bool Valida() override;
    // A new link: one link for each professional of the list.
    bool AntesDeAplicar() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostraLista();
};

class TfrmAnaliseRiscoPCMSOProfUtilizado : public TfrmPadraoEscolha {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoPCMSOProfUtilizado(QWidget* parent = nullptr);

    // The professionals the company used, ticked ones appended to objLista; true
    // when at least one was.
    static bool SelecionarProfissional(QList<TProfissional>& objLista, int pEmpCodigo);

    qv::data::TDataSource* dsProfUtilizado = nullptr;
    qv::ui::TDBGrid* grdProfissional = nullptr;
    QCheckBox* chkSelecionarTodos = nullptr;
    void chkSelecionarTodosClick();
};

class TfrmCadMedPCMSO : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadMedPCMSO(QWidget* parent = nullptr);

    qv::ui::TEdit *edtDocumento = nullptr, *edtNome = nullptr;
    // A failure of the send is told as "Erro ao cadastrar ..." and the dialog stays.
    void btnGravarClick(QObject* sender) override;
    bool Valida() override;
    // The boxes into the row.
    bool AntesDeAplicar() override;
};
