#pragma once
// The printing of the occupational health certificate (ASO) and of the clinical
// record of an employee's clinical exam from the template "ClinicoASO.fr3", the
// ASO on the pre-printed form ("ASOGraficaHT.fr3") and the preparation of the
// print copies of the employee and of the clinical exam that every clinical
// report prints from.
//
// Every value goes to the template as a report variable holding literal text;
// a mark is "X" when ticked and " " when not. The data comes from the clinical
// module (dmArqClinico), the núcleo of the registry module and the third party
// of the query module; the template is fetched from the server by name
// (CarregaRelatorio) and output with TdmArqRelatorioFast::ExecutaRelatorio.
#include <QDateTime>
#include <QString>

class TdmArqClinico;

// Opens the print copy of the employee open in cdsFuncionario (cdsImpFuncionario,
// with his clinical exams nested) as of today when bHoje is set or the clinical
// exam open in cdsExaClinico has no realisation date, else as of that date, and
// filters the copy's clinical exams on that exam.
void PrepararImpressaoClinico(bool bHoje);

// The ASO (the page "ASO", one copy per row of cdsTempASO) and the clinical
// record (the page "FichaClinica") of the clinical exam in the print copies.
// bMarcas fills the result marks; bTempoEmpresa counts the time in the company
// to the exam date; bPrepara opens the print copies first (and empties them
// afterwards); bExibirData prints the exam date. pModo is the output letter of
// ExecutaRelatorio ("C", "D", "P" with pArquivo, "V"); pPaginas the pages to
// print ("1,2"), with the record page 4 added when both pages are asked for.
// The caller creates dmArqRelatorioFast before and frees it after the call.
void ImprimirASO(bool bASO, bool bFicha, bool bMarcas, bool bTempoEmpresa, bool bPrepara, bool bExibirData,
    const QString& pModo, const QString& pArquivo = QString(), const QString& pPaginas = QString());

// The same template from a scheduling, before the clinical exam is filled: the
// clinical answers blank for the physician to write in, the complementary exams
// of the clinical exam pCodigoClinico (-1: none yet) of the kind pTipoExame
// without dates, the examiner given (with today's date when there is one). A PDF
// into pArquivo when bPDF is set, else the preview. Creates and frees its own
// report module; the clinical datasets are restored also after a failure.
void ImprimirASOAgendamento(int pCodigoClinico, bool bASO, bool bFicha, const QString& pExaminador,
    const QString& pRegistro, const QString& pTipoExame, int pTipoExameCodigo, bool bPDF, const QString& pArquivo);

// The ASO of the employee and clinical exam open in cdsFuncionario/cdsExaClinico
// onto the pre-printed form: the kind-of-exam boxes of pTipoExame, up to twelve
// complementary exams (with their dates when bDatas is set), the exam date
// pData, the expiry a year later and the date in words. The caller creates and
// frees dmArqRelatorioFast.
void ImprimirASOGrafica(int pTipoExame, bool bDatas, const QDateTime& pData, const QString& pModo);

// A clinical report of the exam open in cdsExaClinico by its template name
// ("Encaminhamento.fr3", "Receituario.fr3"): the print copies prepared
// (PrepararImpressaoClinico with bHoje), the template loaded and output by pModo.
// The caller creates and frees dmArqRelatorioFast.
void ImprimirRelatorioClinico(const QString& pRelatorio, bool bHoje, const QString& pModo);

namespace qv::medicine {

// Registers the routines above by name for the subsystems that do not link this
// one (the employee register): each creates a report module for its job when
// none exists and frees it afterwards.
void RegistraImpressaoClinica();

// The texts the routines hand to the templates, by themselves.
// "10 de março de 2021"; empty for an invalid date.
QString DataPorExtenso(const QDate& data);
// The same day a year later, the last day of the month when that day does not
// exist there (29/02/2024 gives 28/02/2025).
QDate VencimentoASO(const QDate& data);

} // namespace qv::medicine
