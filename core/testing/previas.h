#pragma once
// What a walk keeps of the previews the program shows. Every preview window is
// accepted as soon as it has something to show, its report written as PDF where
// the walk's checks read it: the report module's template variables and visible
// pages (CapturaDoModulo), or the window's own text and pages (CapturaDaJanela).
// A fixture derives from it beside PasseioPrograma, installs one of the two in
// its SetUp and calls LiberaPrevias in its TearDown.
#include "core/report/dmarqrelatoriofast.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace qvtest {

class CapturaPrevias {
public:
    virtual ~CapturaPrevias() = default;

    // The report module's prepared report of each preview: its variables (the
    // template's quotes taken off), its visible pages and its PDF, written to
    // arquivo(n) for the n-th preview; depois(r) runs before the window closes.
    void CapturaDoModulo(std::function<QString(int)> arquivo, std::function<void(qv::report::Report&)> depois = {})
    {
        qv::report::setPreviewHook(
            [this, arquivo = std::move(arquivo), depois = std::move(depois)](qv::report::PreviewWindow& w) {
                if (!dmArqRelatorioFast || !dmArqRelatorioFast->frxReport->isPrepared())
                    return;
                qv::report::Report* r = dmArqRelatorioFast->frxReport;
                ++previas;
                variaveis.clear();
                for (const QString& n : r->variableNames()) {
                    QString e = r->variable(n);
                    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
                        e = e.mid(1, e.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                    variaveis.insert(n, e);
                }
                paginas.clear();
                for (const QString& p : r->pageNames())
                    if (r->pageVisible(p))
                        paginas << p;
                if (depois)
                    depois(*r);
                ultimoPdf = arquivo(previas);
                r->exportPdf(ultimoPdf);
                w.accept();
            });
    }

    // Each preview window once prepared: its PDF written to arquivo(n) for the
    // n-th preview, the PDF's text and the window's page count kept; depois(w,
    // pdf) runs before the window closes.
    void CapturaDaJanela(std::function<QString(int)> arquivo,
        std::function<void(qv::report::PreviewWindow&, const QString&)> depois = {})
    {
        qv::report::setPreviewHook(
            [this, arquivo = std::move(arquivo), depois = std::move(depois)](qv::report::PreviewWindow& w) {
                if (w.preparing())
                    return;
                ++previas;
                ultimoPdf = arquivo(previas);
                w.exportPdfTo(ultimoPdf);
                textoPrevia = pdfTexto(ultimoPdf);
                paginasPrevia = w.pageCount();
                if (depois)
                    depois(w, ultimoPdf);
                w.accept();
            });
    }

    // The previews shown as the program shows them again.
    static void LiberaPrevias() { qv::report::setPreviewHook(nullptr); }

    // The text of a PDF as pdftotext lays it out.
    static QString pdfTexto(const QString& arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int previas = 0;
    QMap<QString, QString> variaveis;
    QStringList paginas;
    QString ultimoPdf;
    QString textoPrevia;
    int paginasPrevia = 0;
};

} // namespace qvtest
