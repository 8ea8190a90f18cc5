#pragma once
// The employee's sick notes: TfrmFunAtestadoManut ("Manutenção - Atestado
// Médico") over the cdsFunAtestado row the employee register appended or put in
// edit, saved by applying the employee record; and PesquisaAtestado, the picker
// of the employee's notes for linking one to an absence.
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

#include <QString>

class QGroupBox;
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
} // namespace qv::ui

namespace qv::medicine {

// A time of day as the two time boxes hold it ("HH:MM", blanks allowed where
// the mask leaves them): hours 0 to 23 with minutes 0 to 59, or exactly 24:00.
bool HoraAtestadoValida(const QString& texto);

// Writes what the bound controls below `raiz` hold into their fields.
void GravaControlesVinculados(QWidget* raiz);

} // namespace qv::medicine

class TfrmFunAtestadoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmFunAtestadoManut(QWidget* parent = nullptr);

    qv::ui::TDBDateEdit* deData = nullptr;
    qv::ui::TDBEdit *edtHora = nullptr, *edtDiasAfastado = nullptr, *edtHorasAfastado = nullptr, *edtCID = nullptr,
                    *edtCNES = nullptr, *edtNatureza = nullptr, *edtDiagnostico = nullptr, *edtMedico = nullptr,
                    *edtCRM = nullptr;
    qv::ui::TDBRadioGroup* rgTipoAfastamento = nullptr;
    qv::ui::TDBCheckBox *chkAfastamento = nullptr, *chkInternacao = nullptr;
    qv::ui::TcxButton* btnPesqNatureza = nullptr;
    qv::ui::TDBMemo *mmoDescricao = nullptr, *mmoObservacao = nullptr;
    qv::ui::TDBComboBox* cbxUFCRM = nullptr;
    QGroupBox* gbEmitente = nullptr;

    void FormShow(QObject* sender) override;
    // The note's checks; it travels with the employee's record (cdsFuncionario
    // applied), and a refusal keeps the form open with the note still to be sent.
    bool Valida() override;
    void btnPesqNaturezaClick();
    // Only the box of the chosen type is enabled; neither without a type.
    void rgTipoAfastamentoClick();
};

// "Pesquisa - Atestado ": the employee's notes in dmArqConsulta.cdsPesqFunAtestado.
class TfrmFunAtestadoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmFunAtestadoPesquisa(QWidget* parent = nullptr);
};

// Reopens the employee's notes; with some, shows the picker and gives its modal
// result (the chosen note is the current row of cdsPesqFunAtestado); with none,
// tells so and gives mrCancel.
int PesquisaAtestado(int pFunCodigo);
