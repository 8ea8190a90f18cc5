#pragma once
// The report data module: the report callers load a template into and output
// (frxReport), a second report with a built-in page (frxReportPrint), the PDF
// export settings, five datasets of its own and the report datasets by the user
// names templates use, bound to the datasets of the other data modules.
//
// One print job: create the module into dmArqRelatorioFast, load a template
// (CarregaRelatorio), set the variables, call ExecutaRelatorio or show the
// preview, then free the module and clear the variable.
#include "core/report/vinculos.h"
#include "platform/report/designer.h"
#include "platform/report/report.h"

#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <map>
#include <memory>

class QIODevice;

namespace qv::data {
class TClientDataSet;
}

// The PDF export's settings (frxPDFExport1).
struct TRelatorioPDFExport {
    QString FileName; // without folder
    QString DefaultPath; // the folder
    QIODevice* Stream = nullptr; // when set, the PDF goes there instead of a file
    bool ShowDialog = true; // ask for the file name first
    bool ShowProgress = true;
    bool OverwritePrompt = false;
    bool EmbeddedFonts = true;
    int Quality = 95;
    bool Compressed = false;
    bool Outline = false;
    bool Background = false;
    bool PdfA = false; // PDF/A-1b, for documents filed for archiving
};

class TdmArqRelatorioFast;

// The template designer of the module (frxDesigner1): a template file opened
// modally with the report datasets' fields (from the catalog, no server needed)
// and the variables set on frxReport, previewed with the datasets of the
// modules that exist.
class TRelatorioDesigner {
public:
    explicit TRelatorioDesigner(TdmArqRelatorioFast* modulo) : modulo_(modulo) { }
    // Opens the designer on the file; true when the user saved it.
    bool DesignReport(const QString& pArquivo, QWidget* parent = nullptr);
    // The same on the file frxReport was loaded from.
    bool DesignReport(QWidget* parent = nullptr);
    QString Caption;

private:
    TdmArqRelatorioFast* modulo_;
};

// The parameter names of the module's own report datasets (cdsProHoraAtendimento,
// cdsExamAlterado, cdsCertVencido), which have no catalog entry of their own; the
// short switches are "TP1", "TP2" and "TP3".
struct ParamRelatorio {
    static constexpr QLatin1String NUCCODIGO{"NUCCODIGO"};
    static constexpr QLatin1String EMPCODIGO{"EMPCODIGO"};
    static constexpr QLatin1String EXACODIGO{"EXACODIGO"};
    static constexpr QLatin1String PROCODIGO{"PROCODIGO"};
    static constexpr QLatin1String DATAINICIO{"DATAINICIO"};
    static constexpr QLatin1String DATAINI{"DATAINI"};
    static constexpr QLatin1String DATAFIM{"DATAFIM"};
};
// The field the altered exams are ordered by.
struct CampoRelatorio {
    static constexpr QLatin1String FUNNOME{"FUNNOME"};
};

class TdmArqRelatorioFast : public QObject {
    Q_OBJECT
public:
    explicit TdmArqRelatorioFast(QObject* owner = nullptr);
    ~TdmArqRelatorioFast() override;

    qv::report::Report* frxReport;
    qv::report::Report* frxReportPrint;
    TRelatorioPDFExport frxPDFExport1;
    TRelatorioDesigner frxDesigner1{this};

    qv::data::TClientDataSet* cdsProHoraAtendimento;
    qv::data::TClientDataSet* cdsExamAlterado;
    qv::data::TClientDataSet* cdsTotalExameProtocolo;
    qv::data::TClientDataSet* cdsRelExaRealizado;
    qv::data::TClientDataSet* cdsCertVencido;

    // Outputs frxReport (template loaded, variables set) by the mode letter:
    // "C" print with the printer dialog, "D" print on the default printer,
    // "P" PDF to pArquivo (no questions; an existing file is replaced),
    // "S" PDF into pStream (the caller's), "V" preview. pPaginas: "1,3-5" or
    // "" for all (printing and the preview's print). False only for another letter.
    bool ExecutaRelatorio(const QString& pTipo, const QString& pArquivo = QString(),
        const QString& pPaginas = QString(), QIODevice* pStream = nullptr);

    // Exports frxReport as frxPDFExport1 says (Stream, or DefaultPath + FileName,
    // asking for the name first when ShowDialog is set). False when the user cancelled.
    bool ExportaPDF(QWidget* parent = nullptr);

    // Every report dataset registered by the subsystems (vinculos.h).
    static const QVector<TRelatorioDataSet>& RelatorioDataSets();
    // The registered report datasets with their fields, as the designer offers
    // them: the fields of the catalog's dataset, else of the dataset that exists.
    QVector<qv::report::DesignerDataSet> DataSetsDesigner();
    // The dataset a user name shows now; nullptr when its module is not there.
    qv::report::IReportDataSet* RelatorioDataSet(const QString& userName);

private:
    struct Vinculo {
        QPointer<QObject> alvo;
        std::unique_ptr<qv::report::IReportDataSet> dataSet;
    };
    std::map<QString, Vinculo> vinculos_;
};

// The module of the print job in progress (nullptr between jobs).
extern TdmArqRelatorioFast* dmArqRelatorioFast;

// The designer on a template file for a support session ("Quilvane --designer
// <arquivo.fr3>"): every registered report dataset with its catalog fields, no
// login and no server. The exit code: 0 saved, 1 closed without saving, 2 the
// file could not be opened.
int DesenhaRelatorioAvulso(const QString& pArquivo);
