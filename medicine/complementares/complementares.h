#pragma once
// An employee's complementary exams, on dmArqClinico's cdsExaComplementar
// (nested in cdsFuncionario, saved by applying the employee): the referral to
// one or more exams of the professionals that perform them for the company
// (one row per professional and exam, linked to chosen earlier clinical
// exams), and the confirmation of one referred exam. Dates in a billed period
// are refused; a master user may unlock the referral date with a reason,
// which is the one entry of the company's movement log.
#include "core/forms/padraofilho.h"

class QLabel;
namespace qv::data {
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TCheckBox;
class TComboBox;
class TDateEdit;
class TDBGrid;
class TEdit;
class TMaskEdit;
class TRadioGroup;
class TSpinEdit;
} // namespace qv::ui

// "Manutenção - Exames Complementares": a row dialog of cdsExaComplementar
// whose "Gravar" adds and sends one row per chosen exam.
class TfrmFunExaComplementarManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmFunExaComplementarManut(QWidget* parent = nullptr);

    qv::data::TDataSource* dsProfExame = nullptr;
    qv::ui::TDBGrid* grdProfExame = nullptr;
    qv::ui::TRadioGroup* rgTipoExame = nullptr;
    qv::ui::TEdit *edtPeriodicidade = nullptr, *edtObservacao = nullptr;
    qv::ui::TMaskEdit *meDataCadastro = nullptr, *meDataRealizacao = nullptr;
    qv::ui::TCheckBox *chkRealizados = nullptr, *chkAlterados = nullptr;
    qv::ui::TcxButton* btnRelacionarExame = nullptr;

    void FormShow(QObject* sender) override;
    void chkRealizadosClick();
    void btnRelacionarExameClick();
    bool Valida() override;
    // One row per chosen professional and exam, each sent on its own: a refused
    // one is dropped and the next one tried.
    bool AntesDeAplicar() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// "Confirmação de Exame Complementar": a row dialog of the current
// cdsExaComplementar row, whose boxes are written to the row on "Gravar".
class TfrmConfirmaExameComplementar : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmConfirmaExameComplementar(QWidget* parent = nullptr);

    QLabel *lblDataCadastro = nullptr, *lblRealizacao = nullptr, *lblInterpretacao = nullptr;
    qv::ui::TMaskEdit* meDataEncaminhado = nullptr; // enabled only by a master override
    qv::ui::TCheckBox *chkRealizado = nullptr, *chkAlterado = nullptr, *chkEntregue = nullptr;
    qv::ui::TMaskEdit* meDataRealizacao = nullptr;
    qv::ui::TComboBox* cbInterpretacao = nullptr;
    qv::ui::TSpinEdit* sePeriodicidade = nullptr;
    qv::ui::TEdit* edtObservacoes = nullptr;

    void FormShow(QObject* sender) override;
    void chkRealizadoClick();
    void chkAlteradoClick();
    void lblDblClick();
    bool Valida() override;
    bool AntesDeAplicar() override;
};

namespace qv::medicine {
// The date of a masked date edit ("dd/MM/yyyy"); invalid when blank or no date.
QDate DataMascara(const QString& texto);
} // namespace qv::medicine
