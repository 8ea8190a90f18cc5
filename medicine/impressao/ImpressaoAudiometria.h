#pragma once
// The tonal audiometry sheet ("AudioGraf.fr3") printed outside the audiometry
// screen: blank, with empty audiogram grids for the examiner to fill in by
// hand, or of a recorded audiometry with both audiograms drawn and the
// questionnaire filled in; and the dialog that prints or exports, one after
// another, the recorded audiometries chosen in a list.
//
// The audiograms are report images (324 x 308) drawn by medicine/audiograma and
// handed to the template through the clinical module's picture set
// cdsAudGrafico (alias "dsGrafAudiometria", one row); the template's other
// aliases read cdsFuncionario and cdsExaAudiometrico. Each routine creates and
// frees its own report module.
#include "core/forms/padrao.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TDBGrid;
class TcxButton;
class TEdit;
} // namespace qv::ui
class QRadioButton;

// The blank sheet of the employee open in cdsFuncionario: on the default printer
// at once when bDireto is set ("D"), else in the preview ("V"); dated pData
// when it is valid; the audiometer of the session's núcleo when it has one.
void ImprimirAudiometriaBranco(bool bDireto, const QDate& pData);

// The recorded audiometry of the employee on the date: pModo is the output
// letter of ExecutaRelatorio ("C", "D", "P" with pArquivo). False, with a
// message, when the employee has no audiometry of that date (nothing printed).
bool ImprimirAudiometriaGrafico(int pFunCodigo, const QString& pModo, const QString& pArquivo, const QDate& pData);

namespace qv::medicine {

// The loss text of one ear from its eight air thresholds (250 Hz to 8 kHz;
// -1 or below: empty): the bands "Leve: ", "Moderado: ", "Severo: ",
// "Profundo: " with their frequencies, the last ", " removed.
QString TextoPerdaAuditiva(const QVector<int>& limiares);

// The PDF of one row of the dialog: the folder, the platform's separator, the
// employee's name cleaned for a file name, "_", the date as DD_MM_YYYY, ".pdf".
QString ArquivoAudiometria(const QString& pasta, const QString& funcionario, const QDate& data);

} // namespace qv::medicine

// "Impressão de Audiometria com Gráfico": the query module's cdsAudioGrafico
// (opened by the audiometry report dialog before it shows this one), printed
// ("Imprimir": the printer dialog once, the rest straight to that printer) or
// written as one PDF per row into a folder ("Gerar PDF").
class TfrmDlgImpAudiometriaGrafico : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmDlgImpAudiometriaGrafico(QWidget* parent = nullptr);

    qv::data::TDataSource* dsAudioGrafico = nullptr;
    qv::ui::TDBGrid* grdAudiometria = nullptr;
    qv::ui::TcxButton *btnTodos = nullptr, *btnNenhum = nullptr, *btnFechar = nullptr;
    QRadioButton *rbImprimir = nullptr, *rbGerarPDF = nullptr;
    qv::ui::TEdit* edtCaminho = nullptr;
    qv::ui::TcxButton *btnCaminho = nullptr, *btnGerarAudiometria = nullptr;

    void btnTodosClick();
    void btnNenhumClick();
    void btnCaminhoClick();
    void btnGerarAudiometriaClick();
};
