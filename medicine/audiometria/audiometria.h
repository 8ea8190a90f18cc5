#pragma once
// "Exame - Audiometria Tonal": one pure-tone audiometry of the employee open in
// the clinical module, on the current row of cdsExaAudiometrico (nested in
// cdsFuncionario, saved by applying the employee) and the result of its
// complementary-exam row. The anamnesis, the air and bone thresholds of each
// ear with their absent-response and masking marks, drawn live on one audiogram
// per ear, the report findings with the grade and result of each ear worked out
// from the thresholds, the referral, the final results and the conduct; the
// audiometry sheet ("AudioGraf.fr3") and the referral
// ("EncaminhamentoAudiometria.fr3") are previewed.
//
// Opened by name (TfrmFunExaAudiometria) by the professional's queue and by the
// employee register, which disables btnGravar and pcDados to show a recorded
// exam read-only. While the window exists it is the report module
// "frmFunExaAudiometria", whose cdsAudGrafigo (the two pictures) templates read
// as dsGrafAudiometria.
#include "platform/ui/form.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QGroupBox;
class QLabel;
class QScrollArea;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmFunExaAudiometria : public qv::ui::TForm {
    Q_OBJECT
public:
    explicit TfrmFunExaAudiometria(QWidget* parent = nullptr);
    ~TfrmFunExaAudiometria() override;

    // The grade (0 Normal .. 5 Profundo) of a mean threshold: rounded to the
    // nearest integer, halves to the even one; up to 25 Normal, 26-40 Leve,
    // 41-55 Moderada, 56-70 Moderadamente severo, 71-90 Severo, 91 and up Profundo.
    static int GrauLloydKaplan(double media);
    // Writes both ears' grades and results from the air thresholds of the row,
    // unless one of the sixteen is empty (a typed 0 dB is a threshold).
    void CalcularResultado();
    // The empty grid of one ear, and one route's symbols drawn on it.
    void GeraGrafico(QImage& imagem, const QString& titulo);
    void ImpMedicao(QImage& imagem, const QString& ouvido, const QString& via);
    void btnGeraGraficoODClick();
    void btnGeraGraficoOEClick();
    void btnGravarClick();
    void btnCancelarClick();
    void btnImprimirClick();
    void btnPesqAudiometroClick();
    void btnPesqCondutaClick();

    // The header.
    QLabel *lblNome = nullptr, *lblEmpresa = nullptr, *lblFuncao = nullptr, *lblTempoEmpresa = nullptr,
           *lblIdade = nullptr;
    qv::ui::TPageControl* pcDados = nullptr;
    qv::ui::TTabSheet *tsAnamneseOcupacional = nullptr, *tsAudiometria = nullptr, *tsLaudo = nullptr,
                      *tsEncaminhamento = nullptr, *tsResultadosFinal = nullptr;
    // Anamnesis.
    qv::ui::TDBEdit *edtAudCodigo = nullptr, *edtAudNome = nullptr, *edtAudAfericao = nullptr;
    qv::ui::TcxButton *btnPesqAudiometro = nullptr, *btnProximo = nullptr;
    qv::ui::TDBRadioGroup *rgUsoEPI = nullptr, *rgAntOtologico = nullptr;
    qv::ui::TDBEdit *edtAntOtologicoDesc = nullptr, *edtRuidoOcupTempo = nullptr, *edtRuidoOcupDesc = nullptr,
                    *edtRuidoOutroDesc = nullptr, *edtQuimicoTempo = nullptr, *edtQuimicoDesc = nullptr,
                    *edtFamDesc = nullptr;
    qv::ui::TDBCheckBox *chkRuidoOcup = nullptr, *chkRuidoOutro = nullptr, *chkQuimico = nullptr;
    // Audiometry: the pictures, the 26 threshold boxes and their marks by field name.
    QScrollArea* sbAudiometria = nullptr;
    QLabel *imgOD = nullptr, *imgOE = nullptr;
    QImage imagemOD, imagemOE;
    QHash<QString, qv::ui::TDBEdit*> limiares;
    QHash<QString, qv::ui::TDBCheckBox*> marcas; // "...A" absent, "...M" masking
    qv::ui::TcxButton *btnGeraGraficoOD = nullptr, *btnGeraGraficoOE = nullptr;
    // Report findings, referral, final results.
    qv::ui::TDBRadioGroup *rgResultadoOD = nullptr, *rgResultadoOE = nullptr, *rgGrauOD = nullptr, *rgGrauOE = nullptr,
                          *rgTipoOD = nullptr, *rgTipoOE = nullptr, *rgConfiguracaoOD = nullptr,
                          *rgConfiguracaoOE = nullptr;
    qv::ui::TDBCheckBox* chkEncEspecialista = nullptr;
    qv::ui::TDBEdit* edtEspecialista = nullptr;
    qv::ui::TDBMemo* mmHipoteseDiagnostica = nullptr;
    qv::ui::TDBRadioGroup *rgMeatoscopiaOD = nullptr, *rgMeatoscopiaOE = nullptr, *rgExameAlterado = nullptr,
                          *rgMonitoramento = nullptr, *rgTipo = nullptr;
    qv::ui::TDBMemo* mmConduta = nullptr;
    qv::ui::TcxButton* btnPesqConduta = nullptr;
    qv::ui::TcxButton *btnGravar = nullptr, *btnCancelar = nullptr, *btnImprimir = nullptr;

    qv::data::TClientDataSet* cdsAudGrafigo = nullptr;
    qv::data::TDataSource *dsAudiometria = nullptr, *dsComplementar = nullptr;

    // The threshold fields of an ear ("OD", "OE") and route ("A" air, "O" bone),
    // from 250 Hz (air) or 500 Hz (bone) up.
    static QStringList CamposLimiar(const QString& ouvido, const QString& via);

protected:
    void DoShow() override;
    void FormKeyPressPreview(QWidget* focused, QChar& key) override;

private:
    void montaAnamnese();
    void montaAudiometria();
    void montaLaudo();
    void montaEncaminhamento();
    void montaResultados();
    void pcDadosChange();
    void aplicaHabilitacao();
    // Redraws one ear's picture; calcula runs CalcularResultado first, as the
    // screen's ImpMedicao does.
    void desenhaOuvido(const QString& ouvido, bool calcula);
    void limiarSaiu(qv::ui::TDBEdit* box);
    void imprimeEncaminhamento();
    void variaveisRelatorio();
    qv::ui::TDBEdit* limiarEm(QWidget* w) const;
};

namespace qv::medicine {
// Registers the screen by name for the queue and the employee register.
void RegistraAudiometria();
} // namespace qv::medicine
