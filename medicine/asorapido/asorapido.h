#pragma once
// "Gerar ASO Rápido": the occupational health certificate of an employee issued
// without the clinical exam form. The dialog lists the complementary exams the
// employee's PCMSO requires for the exam type and those booked for the
// scheduling on the client portal; the user ticks the exams, chooses who
// performs each one and names the evaluating physician. On "Gravar" the
// clinical exam, the complementary exams and their links to the ASO are written
// (each apply its own server transaction).
#include "core/forms/padrao.h"

#include <QDate>

class QLabel;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDateEdit;
class TDBGrid;
class TEdit;
class TRadioGroup;
} // namespace qv::ui

class TfrmGeraASORapido : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmGeraASORapido(QWidget* parent = nullptr);
    ~TfrmGeraASORapido() override;

    // Issues the ASO of the employee: from a scheduling (its exam type, date,
    // code and reference flag) or, with type 0, no date and scheduling -1, from
    // the employee register. Always true; failures are shown here and pRetorno
    // is left as it was.
    static bool EmitirASOAtendimento(int pFunCodigo, int pTipoExame, const QDate& pDataAtendimento, int pAteCodigo,
        bool pReferencia, QString& pRetorno);

    qv::ui::TEdit* edtFuncionario = nullptr;
    qv::ui::TEdit *edtCodMedico = nullptr, *edtNomeMedico = nullptr;
    qv::ui::TcxButton* btnPesqMedico = nullptr;
    qv::ui::TDBGrid* dbgExames = nullptr;
    QLabel *lblLegendaPCMSO = nullptr, *lblLegendaPortal = nullptr;
    QWidget* pnlTipoExame = nullptr;
    qv::ui::TRadioGroup* rgTipoExame = nullptr;
    qv::ui::TDateEdit *deDataCadastro = nullptr, *deDataExame = nullptr;
    qv::ui::TcxButton *btnAdicionarExame = nullptr, *btnGravar = nullptr, *btnCancelar = nullptr;

    // The dialog's list (in memory) and its professionals.
    qv::data::TClientDataSet *cdsExameASO = nullptr, *cdsProfissionalPesq = nullptr;
    qv::data::TDataSource* dsExameASO = nullptr;

    void btnPesqMedicoClick();
    void btnAdicionarExameClick();
    void btnGravarClick();
    void btnCancelarClick();

    // The physician code typed, 0 when it is not a number.
    int CodigoMedico() const;

    int FAteCodigo = 0;
    int FFeaCodigoClinico = 0;
    bool FIncluir = true;
    bool FReferencia = false;
    int FTipoExame = 0;

private:
    // Appends an exam row unless that exam is listed; false when it was.
    bool adicionaExame(int exaCodigo, const QString& nome, int ateTipo, int periodicidade, bool selecionado, bool pcmso,
        bool portal, int feaCodigo, int proCodigo);
    void lerExamesPCMSO(int pFunCodigo, int pTipoExame);
    void lerExamesPortal(int pAteCodigo);
    void grava(int pFunCodigo, int pAteCodigo);
};

namespace qv::medicine {
// The exams a portal answer lists ([{exaCodigo, exaNomeComercial, exaAteTipo}],
// or the same under "items"): code above 0, name cut to 100 characters, at most
// 500 entries. Anything else raises an error naming what is wrong.
struct ExamePortal {
    int codigo = 0;
    QString nome;
    int ateTipo = 0;
};
QList<ExamePortal> LeExamesPortal(const class QJsonValue& json);

// Registers TfrmGeraASORapido.EmitirASOAtendimento by name.
void RegistraASORapido();
} // namespace qv::medicine
