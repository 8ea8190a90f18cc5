#pragma once
// The clinical and psychological evaluations of a complementary exam
// (attendance kinds 5 and 6), on dmArqClinico's cdsAvaliacaoClinica and
// cdsAvaliacaoPsicologica, keyed by the employee and the complementary exam's
// FEACODIGO. Each form offers Editar (the form on the evaluation, saved on OK)
// and Imprimir (its template, previewed or printed); neither raises to its
// caller: a failure is false with the reason.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"

#include <QString>

class QLabel;
namespace qv::data {
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TActivePageControl;
class TActiveTabSheet;
class TcxButton;
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
} // namespace qv::ui

// "Avalidação Clínica".
class TfrmAvaliacaoClinicaCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAvaliacaoClinicaCadastro(QWidget* parent = nullptr);

    qv::data::TDataSource* dsAvaliacao = nullptr;
    qv::ui::TDBEdit *edtFuncionario = nullptr, *edtRG = nullptr, *edtNascimento = nullptr, *edtData = nullptr,
                    *edtPA1 = nullptr, *edtPA2 = nullptr, *edtAltura = nullptr, *edtPeso = nullptr;
    qv::ui::TDBMemo* mmAnamnese = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr;

    void FormKeyPress(QObject* sender, QChar& key) override; // Enter and Esc stay in the anamnesis
    void btnImprimirClick();
    // The connection checked before the evaluation is sent.
    bool AntesDeAplicar() override;

    static bool Editar(int pFunCodigo, int pFeaCodigo, QString& pRetorno);
    static bool Imprimir(int pFunCodigo, int pFeaCodigo, bool pVisualizar, QString& pRetorno);
};

// "Atendimento Psicológico": a two-page wizard.
class TfrmAvaliacaoPsicologicaCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAvaliacaoPsicologicaCadastro(QWidget* parent = nullptr);

    qv::data::TDataSource* dsAvaliacao = nullptr;
    qv::ui::TActivePageControl* pcAvaliacao = nullptr;
    qv::ui::TActiveTabSheet *tsPagina1 = nullptr, *tsPagina2 = nullptr;
    qv::ui::TDBDateEdit* deDataAvaliacao = nullptr;
    qv::ui::TDBEdit *edtEstruturaFamiliar = nullptr, *edtHorasSono = nullptr, *edtQtdFilho = nullptr,
                    *edtDetMedicamento = nullptr, *edtDetDependencia = nullptr, *edtDetProbPsicologico = nullptr;
    qv::ui::TDBRadioGroup *rgFilho = nullptr, *rgMedicamento = nullptr, *rgDependencia = nullptr,
                          *rgProbPsicologico = nullptr;
    qv::ui::TDBMemo *mmComportamento = nullptr, *mmConclusao = nullptr, *mmObservacao = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr;

    // The four yes/no questions' detail rule (only while the row is edited):
    // the detail is enabled on "Sim" and cleared on "Não".
    void RegrasDetalhe();
    void btnImprimirClick();
    void Finalizar();

    static bool Editar(int pFuncionario, int pFeaCodigo, QString& pRetorno);
    static bool Imprimir(int pFunCodigo, int pFeaCodigo, bool pVisualizar, QString& pRetorno);
};

namespace qv::medicine {
// Registers the two forms' Editar and Imprimir by name.
void RegistraAvaliacoes();
} // namespace qv::medicine
