#pragma once
// The small attendance screens the professional's queue and the employee
// register open by the exam's attendance kind: the visual acuity exam on the
// current cdsExaAcuVisual row (nested in cdsFuncionario, saved with the
// employee), the dynamometry exam on cdsFunDinamometrico and the ECG/EEG data
// window whose boxes the device operator copies.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QLabel;
class QGroupBox;
namespace qv::data {
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TPageControl;
} // namespace qv::ui

// "Acuidade Visual" (attendance kind 1): a row dialog of cdsExaAcuVisual that
// saves by applying cdsFuncionario.
class TfrmFunExaAcuidade : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmFunExaAcuidade(QWidget* parent = nullptr);

    QLabel *lblNome = nullptr, *lblEmpresa = nullptr, *lblFuncao = nullptr;
    qv::ui::TPageControl* pcAcuidade = nullptr; // disabled by the register for read-only viewing
    qv::ui::TDBRadioGroup *rgTipoExame = nullptr, *rgProximoOE = nullptr, *rgProximoOD = nullptr,
                          *rgDistancia = nullptr, *rgLente = nullptr, *rgResultado = nullptr, *rgCores = nullptr,
                          *rgConduta = nullptr;
    qv::ui::TDBEdit *edtPosOptoOE = nullptr, *edtPosOptoOELim = nullptr, *edtPosOptoOD = nullptr,
                    *edtPosOptoODLim = nullptr, *edtCondObs = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr;

    void FormShow(QObject* sender) override;
    void btnImprimirClick();
    // The complementary exam's row takes the acuity's result.
    bool AntesDeAplicar() override;
    // Asked to print when opened from the attendance.
    void DepoisDeAplicar(bool novo) override;
};

// "Exame - Dinamômetro" (attendance kind 7): a row dialog of the current
// cdsFunDinamometrico row.
class TfrmFunExaDinamometrico : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmFunExaDinamometrico(QWidget* parent = nullptr);

    QLabel *lblNome = nullptr, *lblEmpresa = nullptr, *lblFuncao = nullptr, *lblTempoEmpresa = nullptr,
           *lblIdade = nullptr;
    qv::ui::TDBEdit *edtResultadoMD = nullptr, *edtResultadoME = nullptr, *edtObservacoes = nullptr;
    qv::ui::TDBRadioGroup *rgResultado = nullptr, *rgConduta = nullptr;
    qv::ui::TcxButton* btnVisualizar = nullptr;
    qv::data::TDataSource* dsFunDinamometrico = nullptr;

    void FormShow(QObject* sender) override;
    void btnVisualizarClick();

    // The routine the register and the queue call by name: opens the
    // dynamometry of the complementary exam pFeaCodigo (adding its row when it
    // has none), puts it in edit and shows the form.
    static bool Executa(
        const QVariant& pFunCodigo, const QVariant& pFeaCodigo, const QVariant& pProCodigo, const QVariant& pData);
};

// "Atendimento - Eletrocaridograma e Eletroencefalograma" (attendance kind 4):
// the employee's data to copy into the device's program. The caller fills the
// three plain boxes through their properties.
class TfrmAteEletro : public TfrmPadrao {
    Q_OBJECT
    Q_PROPERTY(QString TipoExame READ TipoExame WRITE SetTipoExame)
    Q_PROPERTY(QString Peso READ Peso WRITE SetPeso)
    Q_PROPERTY(QString Altura READ Altura WRITE SetAltura)
public:
    explicit TfrmAteEletro(QWidget* parent = nullptr);

    qv::ui::TDBEdit *edtFuncionario = nullptr, *edtNascimento = nullptr, *edtEmpresa = nullptr;
    qv::ui::TEdit *edtTipoExame = nullptr, *edtPeso = nullptr, *edtAltura = nullptr;
    qv::ui::TcxButton* btnOK = nullptr;

    QString TipoExame() const;
    void SetTipoExame(const QString& v);
    QString Peso() const;
    void SetPeso(const QString& v);
    QString Altura() const;
    void SetAltura(const QString& v);

    void btnOKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

namespace qv::medicine {
// The report variables of the acuity exam's print on the current
// cdsExaAcuVisual row, by name (texts, without quotes); `tipoExame` is the
// caption of the chosen exam type.
QVariantMap VariaveisAcuidade(const QString& tipoExame);
// The dynamometry report's result and conduct marks (ResNormal, ResAlterado,
// ResEnc, ResRepetir).
QVariantMap MarcasDinamometro(const QVariant& resultado, const QVariant& conduta);
// Registers the dynamometry routine for the register and the queue.
void RegistraOutrosExames();
} // namespace qv::medicine
