#pragma once
// The preview window: page navigation, zoom, printing and PDF export of a
// report. Pages appear while the rest are still being prepared; closing the
// window stops the preparation.
#include "platform/report/report.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace qv::report {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(Report& report, const PreviewOptions& options, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Shows the window, prepares the report (unless it is prepared) and runs
    // modally until the window is closed.
    void run();

    int currentPage() const { return page_; } // 0-based
    int pageCount() const;
    bool preparing() const { return preparing_; }
    double zoom() const { return zoom_; }
    QImage pageImage() const { return shown_; } // the page as shown

    void setCurrentPage(int page);
    void setZoom(double zoom); // 1.0: actual size
    void fitWidth();
    void fitPage();
    // Writes the whole report as PDF (the export button asks for the name first).
    void exportPdfTo(const QString& fileName);
    // The same as a spreadsheet or an RTF document (their buttons ask for the name).
    void exportXlsxTo(const QString& fileName);
    void exportRtfTo(const QString& fileName);
    // The name proposed for another kind of file: the PDF's name with `extension` (".xlsx").
    QString proposedName(const QString& extension) const;
    // Finds a text (ignoring case) in the pages from the one after the current
    // (from the first with fromStart), shows its page and returns it; -1 when no
    // page holds it (the current page stays).
    int findText(const QString& text, bool fromStart = false);
    // The name the export proposes (Report::pdfFileName, as a bare file name).
    QString proposedPdfName() const;

public slots:
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void printReport();
    void exportPdf();
    void exportXlsx();
    void exportRtf();
    void sendMail();
    void reject() override;

signals:
    void pageShown(int page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Fit { None, Width, Page };
    void pageFinished(int page);
    void refresh();
    void updateCounts();
    void applyFit();

    Report& report_;
    PreviewOptions options_;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QSpinBox* pageSpin_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findBox_ = nullptr;
    QImage shown_;
    QElapsedTimer sinceEvents_;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Width;
    bool preparing_ = false;
    bool cancelled_ = false;
    bool firstShown_ = false;
};

// Called when a preview shows its first page, possibly while the other pages
// are still being prepared (preparing() is then true), and again once every
// page is ready. Tests and benchmarks inspect or close the window there.
using PreviewHook = std::function<void(PreviewWindow& window)>;
void setPreviewHook(PreviewHook hook);

} // namespace qv::report
