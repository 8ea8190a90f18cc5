#pragma once
// "Emissão de Guia de Encaminhamento": the exams of the selected scheduling
// (dmArqClinico.cdsAtendimento, its required exams in cdsExameNecessario) with
// their providers, the examining physician and the triage; "Imprimir" issues
// the attendance: the in-house exams into the exam order with their records,
// the clinical exam, the outside exams' records with one access code per
// provider, their ASO links, the providers' guides and the "GUIA" release step,
// then the exam order (TfrmAteOrdemFila) or, with no exam in the house, the
// release queue. "Exames Extras" adds exams outside the company's list.
#include "core/forms/padrao.h"

#include <QDate>
#include <QHash>
#include <QPointer>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TcxButton;
class TComboBox;
class TCheckBox;
class TEdit;
} // namespace qv::ui
class QLabel;

class TfrmDlgRelGuia : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmDlgRelGuia(QWidget* parent = nullptr);
    ~TfrmDlgRelGuia() override;

    // The exams of the guide (in memory, one row per exam and provider).
    qv::data::TClientDataSet* cdsExameComplementar = nullptr;
    // The dialog's own guide rows (emptied when it prints).
    qv::data::TClientDataSet* cdsExameComplementarImp = nullptr;
    qv::data::TDataSource *dsExameNecessario = nullptr, *dsExaEmpProfissional = nullptr, *dsExameComplementar = nullptr;
    qv::ui::TDBGrid *grdExames = nullptr, *grdProfissional = nullptr, *grdGuias = nullptr;
    qv::ui::TComboBox* cbxMedico = nullptr;
    qv::ui::TCheckBox* chkTriagem = nullptr;
    QLabel* lblExamesAnteriores = nullptr;
    qv::ui::TcxButton *btnAdicionar = nullptr, *btnExtras = nullptr, *btnExcluir = nullptr, *btnImprimir = nullptr;

    // "TRIAGEM_AUTO" was 1.
    bool bTriagemAuto = false;

    void FormShow(QObject* sender) override;
    void cbxMedicoChange();
    void lblExamesAnterioresDblClick();
    void btnAdicionarClick();
    void btnExtrasClick();
    void btnExcluirClick();
    void btnImprimirClick();

    // Appends a list row for the scheduling: the exam, the current provider of
    // cdsExaEmpProfissional and, when posto > 0, its attendance post (the
    // current row of cdsPesqProPAtendimento).
    void AdicionaExame(const QString& exame, const QVariant& exaCodigo, int periodicidade, int ateTipo, int posto);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool imprimir();
};

class TfrmDlgRelGuiaExtra : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmDlgRelGuiaExtra(TfrmDlgRelGuia* guia, QWidget* parent = nullptr);
    ~TfrmDlgRelGuiaExtra() override;

    qv::data::TDataSource *dsExaEmpFora = nullptr, *dsExaEmpProfissional = nullptr;
    qv::ui::TEdit* edtExame = nullptr;
    qv::ui::TDBGrid *grdExames = nullptr, *grdProfissional = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnAdicionar = nullptr, *btnConfirmar = nullptr;

    void btnPesquisarClick();
    void btnAdicionarClick();
    void FormKeyPress(QObject* sender, QChar& key) override;

private:
    TfrmDlgRelGuia* guia_;
};

namespace qv::medicine {
// The two dialogs for the attendance management, by name.
void RegistraDlgRelGuia();
} // namespace qv::medicine

// The guides while they live (cleared when they go): what the registry answers
// for "TfrmDlgRelGuia" and "TfrmDlgRelGuiaExtra" (TdmArqConsulta::TelaExiste).
extern QPointer<TfrmDlgRelGuia> frmDlgRelGuia;
extern QPointer<TfrmDlgRelGuiaExtra> frmDlgRelGuiaExtra;
