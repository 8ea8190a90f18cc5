/*
 * Runs a modal window that renders one report page at a time into a scrolled label, with a toolbar
 * for navigation, zoom, search, printing, export and mail. run() shows the window and then calls
 * prepare(), which calls back into pageFinished(); that method paints page 0 at once and processes
 * events, so the window stays usable meanwhile. Closing it in this phase only sets cancelled_, and
 * pageFinished() turns the flag into a ReportCancelled exception that ends prepare(). Changes of
 * page, zoom or window size end in refresh(), which renders page_ at zoom_ after applyFit() has
 * updated zoom_ for a fit mode.
 */
#include "platform/report/preview.h"

#include "platform/report/error.h"
#include "platform/report/render.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace qv::report {

namespace {

// Holds the one hook that setPreviewHook() writes and run() and pageFinished() read. It may be
// empty, so it is tested before it is called.
PreviewHook& previewHook()
{
    static PreviewHook hook;
    return hook;
}

// Must stay ascending: zoomIn() takes the first step above the current zoom and zoomOut() the last
// one below it. The zoom box lists the steps after its two fit entries, so box index 5 is
// kZooms[3], or 1.0.
const double kZooms[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace

void setPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

PreviewWindow::PreviewWindow(Report& report, const PreviewOptions& options, QWidget* parent)
    : QDialog(parent), report_(report), options_(options)
{
    setWindowTitle(options.title.isEmpty()
            ? QStringLiteral("Visualização - %1").arg(report.isLoaded() ? report.reportTemplate().name : QString())
            : options.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(900, 700);

    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(20, 20));
    QStyle* st = style();
    auto add = [&](QStyle::StandardPixmap icon, const QString& text, auto slot, const QKeySequence& key = {}) {
        QAction* a = bar->addAction(st->standardIcon(icon), text);
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStyle::SP_DialogSaveButton, QStringLiteral("Imprimir"), &PreviewWindow::printReport, QKeySequence::Print);
    add(QStyle::SP_FileIcon, QStringLiteral("Exportar PDF"), &PreviewWindow::exportPdf);
    add(QStyle::SP_FileDialogDetailedView, QStringLiteral("Exportar Excel (XLSX)"), &PreviewWindow::exportXlsx);
    add(QStyle::SP_FileDialogContentsView, QStringLiteral("Exportar RTF"), &PreviewWindow::exportRtf);
    add(QStyle::SP_DriveNetIcon, QStringLiteral("Enviar por e-mail"), &PreviewWindow::sendMail);
    bar->addSeparator();
    add(QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira página"), &PreviewWindow::firstPage);
    add(QStyle::SP_MediaSeekBackward, QStringLiteral("Página anterior"), &PreviewWindow::priorPage);
    pageSpin_ = new QSpinBox(bar);
    pageSpin_->setRange(1, 1);
    pageSpin_->setAccessibleName(QStringLiteral("Página"));
    bar->addWidget(pageSpin_);
    countLabel_ = new QLabel(bar);
    bar->addWidget(countLabel_);
    // The box counts from 1 and page_ from 0. The comparison drops a value that is already the
    // current page, so it is not rendered twice.
    connect(pageSpin_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != page_)
            setCurrentPage(v - 1);
    });
    add(QStyle::SP_MediaSeekForward, QStringLiteral("Próxima página"), &PreviewWindow::nextPage);
    add(QStyle::SP_MediaSkipForward, QStringLiteral("Última página"), &PreviewWindow::lastPage);
    bar->addSeparator();
    add(QStyle::SP_ArrowDown, QStringLiteral("Diminuir zoom"), &PreviewWindow::zoomOut, QKeySequence::ZoomOut);
    zoomBox_ = new QComboBox(bar);
    zoomBox_->addItem(QStringLiteral("Largura da página"));
    zoomBox_->addItem(QStringLiteral("Página inteira"));
    for (double z : kZooms)
        zoomBox_->addItem(QStringLiteral("%1%").arg(int(std::lround(z * 100))));
    bar->addWidget(zoomBox_);
    // activated fires only for a choice by the user, not when code changes the index.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) {
        if (i == 0)
            fitWidth();
        else if (i == 1)
            fitPage();
        else
            setZoom(kZooms[i - 2]);
    });
    add(QStyle::SP_ArrowUp, QStringLiteral("Aumentar zoom"), &PreviewWindow::zoomIn, QKeySequence::ZoomIn);
    bar->addSeparator();
    findBox_ = new QLineEdit(bar);
    findBox_->setPlaceholderText(QStringLiteral("Localizar"));
    findBox_->setClearButtonEnabled(true);
    findBox_->setMaximumWidth(180);
    findBox_->setAccessibleName(QStringLiteral("Localizar"));
    bar->addWidget(findBox_);
    // Searches from the page after the current one and, if that fails, again from page 0, so
    // repeated Enter cycles through the matching pages.
    connect(findBox_, &QLineEdit::returnPressed, this, [this] {
        if (findText(findBox_->text()) < 0 && findText(findBox_->text(), true) < 0)
            QMessageBox::information(this, QStringLiteral("Localizar"),
                QStringLiteral("O texto \"%1\" não foi encontrado.").arg(findBox_->text()));
    });
    bar->addSeparator();
    // reject() is virtual, so this reaches the override in PreviewWindow, which also cancels a
    // running preparation.
    add(QStyle::SP_DialogCloseButton, QStringLiteral("Fechar"), &QDialog::reject);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageLabel_ = new QLabel;
    pageLabel_->setAlignment(Qt::AlignCenter);
    pageLabel_->setAccessibleName(QStringLiteral("Página do relatório"));
    scroll_->setWidget(pageLabel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);
    updateCounts();
}

PreviewWindow::~PreviewWindow() = default;

// Read from the report on each call and not stored, so it can change while prepare() runs. It can
// be 0.
int PreviewWindow::pageCount() const
{
    return report_.prepared().pageCount();
}

void PreviewWindow::run()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!report_.isPrepared()) {
        preparing_ = true;
        cancelled_ = false;
        sinceEvents_.start();
        // The lambda captures this, so it must not stay in the report after run(). Restore clears
        // it on every way out of the block, including an exception.
        report_.setPageFinishedCallback([this](const PreparedReport&, int page) { pageFinished(page); });
        struct Restore {
            Report& r;
            ~Restore() { r.setPageFinishedCallback(nullptr); }
        } restore{report_};
        try {
            report_.prepare();
        } catch (const ReportCancelled&) {
            // pageFinished() threw because the window was closed, so run() ends without exec().
            preparing_ = false;
            return;
        }
        preparing_ = false;
    }
    updateCounts();
    // On a first run the flag is still false if the report was already prepared or prepare()
    // reported no page 0; page 0 is then shown here. Otherwise pageFinished() has shown it, and
    // the page the user has reached is only rendered again.
    if (!firstShown_) {
        setCurrentPage(0);
        firstShown_ = true;
        if (previewHook())
            previewHook()(*this);
    } else if (!cancelled_ && isVisible()) {
        refresh(); // the total number of pages is known now
        if (previewHook())
            previewHook()(*this);
    }
    // The hook may have closed the window, and exec() would show it again.
    if (cancelled_ || !isVisible())
        return;
    exec();
}

// Called from within prepare(). Page 0 is shown at once; later pages update the counts and process
// events only when more than 100 ms have passed, so many fast pages do not spend their time on the
// user interface.
void PreviewWindow::pageFinished(int page)
{
    if (page == 0) {
        applyFit();
        page_ = 0;
        refresh();
        updateCounts();
        firstShown_ = true;
        QApplication::processEvents();
        if (previewHook())
            previewHook()(*this);
        sinceEvents_.restart();
    } else if (sinceEvents_.elapsed() > 100) {
        updateCounts();
        QApplication::processEvents();
        sinceEvents_.restart();
    }
    // closeEvent() or reject() may have set the flag during processEvents() or in the hook. run()
    // catches the exception.
    if (cancelled_)
        throw ReportCancelled();
}

void PreviewWindow::updateCounts()
{
    // The box needs a valid range even without pages, so it then runs from 1 to 1 while the label
    // shows 0.
    const int n = std::max(1, pageCount());
    // A new range can clamp the old value and emit valueChanged, which would call setCurrentPage()
    // and come back here.
    QSignalBlocker block(pageSpin_);
    pageSpin_->setRange(1, n);
    pageSpin_->setValue(page_ + 1);
    countLabel_->setText(
        preparing_ ? QStringLiteral(" de %1...").arg(pageCount()) : QStringLiteral(" de %1").arg(pageCount()));
}

// Clamps any number to the existing pages: with 5 pages, 9 shows page 4 and -1 shows page 0. The
// navigation slots rely on this and do no checks of their own. Without pages nothing changes.
void PreviewWindow::setCurrentPage(int page)
{
    const int n = pageCount();
    if (n == 0)
        return;
    page_ = std::clamp(page, 0, n - 1);
    refresh();
    updateCounts();
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::applyFit()
{
    if (fit_ == Fit::None || pageCount() == 0)
        return;
    const PreparedPage& pg = report_.prepared().pages[size_t(page_)];
    // Pixels at zoom 1.0, which is 96 per inch: 210 mm gives 793.7. A viewport 900 wide leaves 876
    // after the margin of 24, so Fit::Width yields about 1.10. Pages may differ in size, so this
    // is worked out for the current one.
    const double pageW = pg.sizeMm.width() / 25.4 * 96.0;
    const double pageH = pg.sizeMm.height() / 25.4 * 96.0;
    const QSize avail = scroll_->viewport()->size() - QSize(24, 24);
    double z = fit_ == Fit::Width ? avail.width() / pageW : std::min(avail.width() / pageW, avail.height() / pageH);
    zoom_ = std::clamp(z, 0.1, 8.0);
}

void PreviewWindow::refresh()
{
    if (pageCount() == 0) {
        pageLabel_->clear();
        return;
    }
    applyFit();
    const double ratio = devicePixelRatioF();
    // Rendered in physical pixels: zoom 1.5 at a device ratio of 2 asks for 288 dpi. The same
    // ratio set on the pixmap brings it back to its logical size, so the page is sharp and not
    // twice as large.
    shown_ = renderPageImage(report_.prepared(), page_, 96.0 * zoom_ * ratio);
    QPixmap pm = QPixmap::fromImage(shown_);
    pm.setDevicePixelRatio(ratio);
    pageLabel_->setPixmap(pm);
    // The scroll area does not resize the label itself. The extra 24 pixels are the margin that
    // applyFit() subtracts.
    pageLabel_->resize(pm.size() / ratio + QSize(24, 24));
    emit pageShown(page_);
}

void PreviewWindow::setZoom(double zoom)
{
    // Has to precede refresh(), where applyFit() would otherwise overwrite the new zoom.
    fit_ = Fit::None;
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void PreviewWindow::fitWidth()
{
    fit_ = Fit::Width;
    refresh();
}

void PreviewWindow::fitPage()
{
    fit_ = Fit::Page;
    refresh();
}

void PreviewWindow::firstPage()
{
    setCurrentPage(0);
}
void PreviewWindow::priorPage()
{
    setCurrentPage(page_ - 1);
}
void PreviewWindow::nextPage()
{
    setCurrentPage(page_ + 1);
}
void PreviewWindow::lastPage()
{
    setCurrentPage(pageCount() - 1);
}

void PreviewWindow::zoomIn()
{
    // The 0.01 skips a step that the zoom has practically reached. A fitted 1.10 goes to 1.25 here
    // and to 1.0 in zoomOut(); beyond the last step nothing happens.
    for (double z : kZooms)
        if (z > zoom_ + 0.01) {
            setZoom(z);
            return;
        }
}

void PreviewWindow::zoomOut()
{
    for (int i = int(std::size(kZooms)) - 1; i >= 0; --i)
        if (kZooms[i] < zoom_ - 0.01) {
            setZoom(kZooms[i]);
            return;
        }
}

void PreviewWindow::printReport()
{
    // The toolbar stays active while prepare() processes events, and an unfinished report must not
    // be printed. The export and mail slots check the same.
    if (preparing_)
        return;
    try {
        PrintOptions po;
        po.showDialog = true;
        po.pageNumbers = options_.pageNumbers;
        report_.print(po, this);
    } catch (const ReportError& e) {
        QMessageBox::critical(this, QStringLiteral("Atenção"), e.message());
    }
}

void PreviewWindow::exportPdf()
{
    if (preparing_)
        return;
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exportar PDF"), proposedPdfName(), QStringLiteral("Arquivos PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        exportPdfTo(file);
    } catch (const ReportError& e) {
        QMessageBox::critical(this, QStringLiteral("Atenção"), e.message());
    }
}

// Shows no dialog and catches nothing, so an error from the report reaches the caller; exportPdf()
// is the one that displays a ReportError. The two methods below work the same way.
void PreviewWindow::exportPdfTo(const QString& fileName)
{
    report_.exportPdf(fileName);
}
void PreviewWindow::exportXlsxTo(const QString& fileName)
{
    report_.exportXlsx(fileName);
}
void PreviewWindow::exportRtfTo(const QString& fileName)
{
    report_.exportRtf(fileName);
}

QString PreviewWindow::proposedName(const QString& extension) const
{
    QString name = proposedPdfName();
    // Replaces the ending and does not add a second one: "Vendas.PDF" with ".xlsx" becomes
    // "Vendas.xlsx".
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return name + extension;
}

void PreviewWindow::exportXlsx()
{
    if (preparing_)
        return;
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar Excel (XLSX)"),
        proposedName(QStringLiteral(".xlsx")), QStringLiteral("Planilhas do Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    try {
        exportXlsxTo(file);
    } catch (const ReportError& e) {
        QMessageBox::critical(this, QStringLiteral("Atenção"), e.message());
    }
}

void PreviewWindow::exportRtf()
{
    if (preparing_)
        return;
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar RTF"),
        proposedName(QStringLiteral(".rtf")), QStringLiteral("Documentos RTF (*.rtf)"));
    if (file.isEmpty())
        return;
    try {
        exportRtfTo(file);
    } catch (const ReportError& e) {
        QMessageBox::critical(this, QStringLiteral("Atenção"), e.message());
    }
}

// Asks for the recipients, the subject, the text and the format, and sends the
// report with the installation's mail settings.
void PreviewWindow::sendMail()
{
    if (preparing_)
        return;
    MailExportOptions o;
    o.smtp = qv::net::smtpSettingsFromEnvironment();
    if (o.smtp.host.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Atenção"),
            QStringLiteral("O envio de e-mail não está configurado: informe o servidor SMTP em QUILVANE_SMTP_HOST."));
        return;
    }
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgEnviarEmail"));
    dlg.setWindowTitle(QStringLiteral("Enviar por e-mail"));
    auto* form = new QFormLayout(&dlg);
    auto* to = new QLineEdit(&dlg);
    to->setObjectName(QStringLiteral("edtPara"));
    to->setPlaceholderText(QStringLiteral("nome@empresa.com.br; outro@empresa.com.br"));
    auto* subject = new QLineEdit(report_.isLoaded() ? report_.reportTemplate().name : QString(), &dlg);
    subject->setObjectName(QStringLiteral("edtAssunto"));
    auto* body = new QPlainTextEdit(&dlg);
    body->setObjectName(QStringLiteral("mmMensagem"));
    auto* format = new QComboBox(&dlg);
    format->setObjectName(QStringLiteral("cbFormato"));
    // The order must match the values of MailExportOptions::Format, because the index is cast to
    // it below.
    format->addItems({QStringLiteral("PDF"), QStringLiteral("Excel (XLSX)"), QStringLiteral("RTF")});
    form->addRow(QStringLiteral("Para:"), to);
    form->addRow(QStringLiteral("Assunto:"), subject);
    form->addRow(QStringLiteral("Mensagem:"), body);
    form->addRow(QStringLiteral("Formato:"), format);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Enviar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    form->addRow(buttons);
    // Splits at ; and , and drops blank parts, so a trailing separator adds no recipient. The
    // check and the sending both use it and see the same list.
    auto recipients = [to] {
        QStringList list;
        for (const QString& a : to->text().split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            if (!a.trimmed().isEmpty())
                list << a.trimmed();
        return list;
    };
    // The recipients are checked here, so that what was typed stays for a correction.
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&dlg, to, recipients] {
        const QStringList list = recipients();
        QString problem;
        if (list.isEmpty())
            problem = QStringLiteral("Informe ao menos um destinatário para o e-mail.");
        // Only the first problem is kept. For "Ana <x>" just x is checked, but the whole entry
        // goes into o.to.
        for (const QString& a : list) {
            // "Nome <nome@empresa.com.br>" or the bare address.
            const qsizetype open = a.lastIndexOf(QLatin1Char('<'));
            const QString address
                = open >= 0 && a.endsWith(QLatin1Char('>')) ? a.mid(open + 1).chopped(1).trimmed() : a;
            if (problem.isEmpty() && !qv::net::isMailAddress(address))
                problem = QStringLiteral("\"%1\" não é um endereço de e-mail válido.").arg(a);
        }
        if (!problem.isEmpty()) {
            QMessageBox::warning(&dlg, QStringLiteral("Atenção"), problem);
            to->setFocus(Qt::OtherFocusReason);
            return;
        }
        dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    o.to = recipients();
    o.subject = subject->text();
    o.body = body->toPlainText();
    o.format = MailExportOptions::Format(format->currentIndex());
    const QString ext = o.format == MailExportOptions::Format::Xlsx ? QStringLiteral(".xlsx")
        : o.format == MailExportOptions::Format::Rtf                ? QStringLiteral(".rtf")
                                                                    : QStringLiteral(".pdf");
    o.fileName = proposedName(ext);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Destroyed when the try block is left, also by an exception, so the normal cursor is back
        // before the handler opens its message box.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        report_.exportMail(o);
    } catch (const qv::sys::Error& e) {
        QMessageBox::critical(this, QStringLiteral("Atenção"), e.message());
        return;
    }
    QMessageBox::information(this, QStringLiteral("Enviar por e-mail"), QStringLiteral("O e-mail foi enviado."));
}

int PreviewWindow::findText(const QString& text, bool fromStart)
{
    // Both sides are simplified, so line breaks and repeated spaces count as one space. Blank text
    // matches nothing.
    const QString wanted = text.simplified();
    if (wanted.isEmpty())
        return -1;
    const PreparedReport& pr = report_.prepared();
    for (int p = fromStart ? 0 : page_ + 1; p < pr.pageCount(); ++p) {
        if (pr.pageText(p).simplified().contains(wanted, Qt::CaseInsensitive)) {
            setCurrentPage(p);
            return p;
        }
    }
    return -1;
}

QString PreviewWindow::proposedPdfName() const
{
    // Only a file name: a caller's text never picks the folder.
    QString name = report_.pdfFileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    // Only sets the flag: prepare() is still running further up the call stack and stops when
    // control returns to pageFinished().
    if (preparing_)
        cancelled_ = true;
    QDialog::closeEvent(event);
}

void PreviewWindow::reject()
{
    // Escape and the close button of the toolbar arrive here without a close event, so the flag is
    // set here too.
    if (preparing_)
        cancelled_ = true;
    QDialog::reject();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A fixed zoom does not depend on the window size, so only the fit modes render again.
    if (fit_ != Fit::None && pageCount() > 0)
        refresh();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        priorPage();
        return;
    // Home and End without Ctrl go on to QDialog.
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            firstPage();
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            lastPage();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv::report
