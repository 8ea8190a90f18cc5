#pragma once
// The band report: load a template, give it datasets by their user names and
// variables, then prepare and output it (printer, preview, PDF file or stream).
//
//   qv::report::Report rep;
//   rep.loadFromFile(path);                       // a template (docs/reports.md)
//   rep.registerDataSet("dsEmpresa", &cds);      // TClientDataSet or IReportDataSet
//   rep.setVariable("Usuario", Report::quoted(nome));
//   rep.exportPdf("/tmp/x.pdf");                 // or print(), showPreview(), exportPdf(&buffer)
//
// A template's script is never run. Errors are raised as ReportError.
#include "platform/net/smtp.h"
#include "platform/report/datasource.h"
#include "platform/report/prepared.h"
#include "platform/report/template.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QPrinter;
class QWidget;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

namespace qv::report {

class PreviewWindow;

struct PrintOptions {
    bool showDialog = true; // ask with the printer dialog first
    QString pageNumbers; // "1,3,5-7"; empty prints every page
    int copies = 1;
    bool collate = true;
    QString printerName; // empty: the default printer
};

struct PdfOptions {
    QString title; // document title; empty: the template's name
    int resolution = 1200; // dots per inch of the page description
    // PDF/A-1b (ISO 19005-1, for archiving): fonts embedded, an sRGB output
    // intent and the identification in the document's XMP metadata.
    bool pdfA = false;
};

// The report sent by e-mail as an attachment (the mail export).
struct MailExportOptions {
    enum class Format { Pdf, Xlsx, Rtf };
    qv::net::SmtpSettings smtp; // host, port, account and sender: settings, never built in
    QStringList to;
    QStringList cc;
    QString subject; // empty: the template's name
    QString body;
    Format format = Format::Pdf;
    QString fileName; // the attachment's name; empty: the template's name
    PdfOptions pdf; // for Format::Pdf (PDF/A among them)
};

struct PreviewOptions {
    QString pageNumbers; // what the preview's print button prints
    QString title; // window title; empty: the template's name
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // --- template
    // Loading replaces the template and forgets the variables, page visibility,
    // band rebinding and prepared pages of the previous one; datasets stay.
    void loadFromFile(const QString& fileName);
    void loadFromData(const QByteArray& data, const QString& name = QString());
    bool isLoaded() const;
    QString fileName() const;
    const ReportTemplate& reportTemplate() const;

    // --- datasets, by the user names templates use
    void registerDataSet(const QString& userName, IReportDataSet* dataSet); // not owned
    void registerDataSet(const QString& userName, std::unique_ptr<IReportDataSet> dataSet);
    // A client dataset (the report reads its current rows; not owned).
    void registerDataSet(const QString& userName, qv::data::TClientDataSet* dataSet);
    void unregisterDataSet(const QString& userName);
    IReportDataSet* dataSet(const QString& userName) const;
    // Asked for user names that are not registered (nullptr: none).
    void setDataSetResolver(std::function<IReportDataSet*(const QString& userName)> resolver);

    // --- variables: values are expressions, so texts go in quotes (see quoted())
    void setVariable(const QString& name, const QString& expression);
    QString variable(const QString& name) const; // the expression ("" when unset)
    bool hasVariable(const QString& name) const;
    // The variables the caller set (as given), in alphabetical order.
    QStringList variableNames() const;
    void clearVariables();
    // 'text' with each quote doubled: D'Ávila -> 'D''Ávila'.
    static QString quoted(const QString& text);

    // --- pages, bands and objects of the loaded template
    QStringList pageNames() const;
    void setPageVisible(const QString& pageName, bool visible); // throws for an unknown page
    bool pageVisible(const QString& pageName) const;
    // Binds a data band to another dataset (by user name) for the next preparation.
    void setBandDataSet(const QString& bandName, const QString& userName);
    // Changes an object of the template (a memo's text, any object's visibility).
    void setObjectText(const QString& objectName, const QString& text);
    void setObjectVisible(const QString& objectName, bool visible);

    // --- preparation and output
    // Fills the pages; outputs prepare on their own when nothing is prepared (a
    // change of variables, datasets, pages or bands asks for a new preparation;
    // a change of the datasets' rows does not: prepare() again).
    void prepare();
    bool isPrepared() const;
    const PreparedReport& prepared() const;
    int pageCount() const;

    // Prints; false when the user cancelled the printer dialog.
    bool print(const PrintOptions& options = PrintOptions(), QWidget* parent = nullptr);
    // Writes a PDF file (replacing an existing one, no questions asked; fonts
    // are embedded). The old file stays when writing fails.
    void exportPdf(const QString& fileName, const PdfOptions& options = PdfOptions());
    // Writes the PDF into an open device (a QBuffer, a file); the device stays the caller's.
    void exportPdf(QIODevice* device, const PdfOptions& options = PdfOptions());
    QByteArray exportPdfData(const PdfOptions& options = PdfOptions());
    // A spreadsheet (XLSX) and a word-processor document (RTF) of the prepared
    // pages (see export.h); files are replaced as PDFs are.
    void exportXlsx(const QString& fileName);
    QByteArray exportXlsxData();
    void exportRtf(const QString& fileName);
    QByteArray exportRtfData();
    // Sends the report by e-mail, as a PDF, XLSX or RTF attachment, through
    // the SMTP client (STARTTLS required). Raises ReportError or qv::net::SmtpError.
    void exportMail(const MailExportOptions& options);
    // The file name the preview proposes when exporting to PDF (a caller names
    // the document: "ASO_<employee>.pdf"); empty: the template's name + ".pdf".
    void setPdfFileName(const QString& name);
    QString pdfFileName() const;
    // Shows the preview window modally, preparing the report anew; pages appear
    // as they are prepared.
    void showPreview(const PreviewOptions& options = PreviewOptions(), QWidget* parent = nullptr);

    // Pages chosen by a page-number text, 0-based; throws for a malformed text.
    static QVector<int> parsePageNumbers(const QString& text, int pageCount);
    // Pages chosen by their printed numbers (Page#), 0-based in print order:
    // "1,2" takes every page numbered 1 or 2, so with page numbers reset by a
    // later page its first pages are taken too. An empty text takes every page.
    static QVector<int> pagesByNumber(const QString& text, const PreparedReport& report);

    // Called after each prepared page (the preview shows pages while the rest are built).
    void setPageFinishedCallback(std::function<void(const PreparedReport&, int page)> cb);

private:
    IReportDataSet* findDataSet(const QString& userName) const;
    ObjectDef* findObject(const QString& name);
    void writePdf(QIODevice* device, const PdfOptions& options);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Paints prepared pages on a printer: the pages chosen (0-based, in order),
// each with its own paper size; copies as asked. Used by print() and the preview.
// Prepared pages written as a PDF, as Report::exportPdf writes the report's own
// (the title as given: `options.title`, or `defaultTitle` when that is empty).
void writePreparedPdf(
    const PreparedReport& prepared, QIODevice* device, const PdfOptions& options, const QString& defaultTitle);

void printPages(const PreparedReport& report, const QVector<int>& pages, QPrinter& printer, int copies, bool collate);

// Test and integration seams for printing: how the printer dialog is asked (the
// default shows QPrintDialog) and a last word on the printer before painting
// (e.g. to print into a PDF file where there is no printer).
using PrintDialogHook = std::function<bool(QPrinter& printer, QWidget* parent)>;
using PrinterSetupHook = std::function<void(QPrinter& printer)>;
void setPrintDialogHook(PrintDialogHook hook);
void setPrinterSetupHook(PrinterSetupHook hook);

} // namespace qv::report
