/*
 * Keeps one loaded report template with its data sets, variables and overrides, turns them into
 * prepared pages, and sends those pages to a printer, PDF, XLSX, RTF, mail or the preview window.
 * A template has to be loaded first; the prepared pages are then cached behind isPrepared.
 * Registering data sets, setting variables or overriding pages, bands and objects clears that
 * flag, and the next output calls prepare() again. Printing and PDF share renderPage and
 * layoutFor, while the other formats get the prepared report as a whole. Failures raised here are
 * thrown as ReportError.
 */
#include "platform/report/report.h"

#include "platform/report/export.h"

#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/expression.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <map>

namespace qv::report {

namespace {

// Returned by reference, so that setPrintDialogHook assigns to the same static that print() reads.
// One hook serves all reports in the process; while it is empty, print() shows a QPrintDialog.
PrintDialogHook& dialogHook()
{
    static PrintDialogHook hook;
    return hook;
}

PrinterSetupHook& setupHook()
{
    static PrinterSetupHook hook;
    return hook;
}

// QPageSize expects the portrait form of a paper and lets the orientation turn it. A page of 297 x
// 210 mm is therefore passed as 210 x 297 with Landscape; without the swap it would be turned back
// to upright. A square page stays Portrait. ExactMatch keeps a custom size from being rounded to a
// similar standard one.
QPageLayout layoutFor(const PreparedPage& page)
{
    // The paper as laid out, no margins: the pages carry their own.
    QSizeF size = page.sizeMm;
    QPageLayout::Orientation o = QPageLayout::Portrait;
    if (size.width() > size.height()) {
        size.transpose();
        o = QPageLayout::Landscape;
    }
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), o,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void setPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}
void setPrinterSetupHook(PrinterSetupHook hook)
{
    setupHook() = std::move(hook);
}

// State of one report. Lookup keys are lower-case, which makes names case-insensitive. Loading a
// template resets the variables, overrides and prepared pages, but keeps the data sets, the
// resolver, the callback and the PDF name.
struct Report::Impl {
    QString pdfFileName;
    std::unique_ptr<ReportTemplate> tmpl;
    QString fileName;
    // Not owning: each pointer belongs either to the caller or to the entry of the same key in
    // owned, so both maps have to change together.
    std::map<QString, IReportDataSet*> dataSets; // lower-case name
    std::map<QString, std::unique_ptr<IReportDataSet>> owned; // lower-case name
    std::function<IReportDataSet*(const QString&)> resolver;
    QHash<QString, QString> variables; // lower-case name -> expression
    QHash<QString, QString> variableNames; // lower-case -> as given
    QHash<QString, bool> pageVisible;
    QHash<QString, QString> bandDataSets;
    // Outlives a cleared isPrepared: the old pages stay readable through prepared() until the next
    // prepare() or load.
    PreparedReport prepared;
    // True only after a prepare() that ran to its end, which also means that tmpl is set. The
    // outputs rely on this when they read d->tmpl->name without a check.
    bool isPrepared = false;
    std::function<void(const PreparedReport&, int)> pageFinished;
};

Report::Report(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
}

Report::~Report() = default;

void Report::loadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Não foi possível abrir o relatório \"%1\": %2").arg(fileName, f.errorString()));
    // Checked before readAll, so that an oversized file is refused without being read into memory.
    if (f.size() > kMaxTemplateBytes)
        throw ReportError(QStringLiteral("Modelo de relatório inválido: o arquivo passa de %1 MB")
                              .arg(kMaxTemplateBytes / (1024 * 1024)));
    const QByteArray data = f.readAll();
    loadFromData(data, QFileInfo(fileName).fileName());
    // Has to follow loadFromData, which stores the bare name it was given; here the full path as
    // passed in replaces it.
    d->fileName = fileName;
}

void Report::loadFromData(const QByteArray& data, const QString& name)
{
    // Parsed into a local first: if this throws, the report loaded before stays whole, with its
    // variables and prepared pages.
    auto t = std::make_unique<ReportTemplate>(parseTemplate(data));
    // A template without a name takes that of its file, less the last extension: "vendas.maio.xml"
    // gives "vendas.maio". This name later serves as document title and default file name.
    if (t->name.isEmpty())
        t->name = QFileInfo(name).completeBaseName();
    d->tmpl = std::move(t);
    d->fileName = name;
    d->variables.clear();
    d->variableNames.clear();
    d->pageVisible.clear();
    d->bandDataSets.clear();
    d->prepared = PreparedReport();
    d->isPrepared = false;
}

bool Report::isLoaded() const
{
    return bool(d->tmpl);
}

void Report::setPdfFileName(const QString& name)
{
    d->pdfFileName = name;
}

// The name set by the caller wins, then the template's, then a fixed one, so the result is never
// empty. The extension of a name that was set is compared without case: "nota.PDF" stays as it is,
// "nota" becomes "nota.pdf".
QString Report::pdfFileName() const
{
    if (!d->pdfFileName.isEmpty())
        return d->pdfFileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
            ? d->pdfFileName
            : d->pdfFileName + QStringLiteral(".pdf");
    const QString name = d->tmpl ? d->tmpl->name : QString();
    return (name.isEmpty() ? QStringLiteral("relatorio") : name) + QStringLiteral(".pdf");
}
QString Report::fileName() const
{
    return d->fileName;
}

const ReportTemplate& Report::reportTemplate() const
{
    if (!d->tmpl)
        throw ReportError(QStringLiteral("Nenhum modelo de relatório carregado"));
    return *d->tmpl;
}

// The caller keeps ownership and has to keep the data set alive while it is registered. An owned
// data set held under the same name is destroyed here. A null pointer removes the registration.
void Report::registerDataSet(const QString& userName, IReportDataSet* dataSet)
{
    d->isPrepared = false;
    const QString key = userName.toLower();
    d->owned.erase(key);
    if (dataSet)
        d->dataSets[key] = dataSet;
    else
        d->dataSets.erase(key);
}

void Report::registerDataSet(const QString& userName, std::unique_ptr<IReportDataSet> dataSet)
{
    d->isPrepared = false;
    const QString key = userName.toLower();
    // Taken before the move, which leaves dataSet empty.
    IReportDataSet* raw = dataSet.get();
    // Destroys an owned data set previously held under this name; the lines below then replace or
    // drop the pointer to it in dataSets, so none is left dangling.
    d->owned[key] = std::move(dataSet);
    if (raw)
        d->dataSets[key] = raw;
    else
        d->dataSets.erase(key);
}

void Report::unregisterDataSet(const QString& userName)
{
    d->isPrepared = false;
    const QString key = userName.toLower();
    d->dataSets.erase(key);
    d->owned.erase(key);
}

IReportDataSet* Report::dataSet(const QString& userName) const
{
    return findDataSet(userName);
}

// Registered data sets win over the resolver. The resolver gets the name as it was asked for, not
// in lower case, and is asked anew at each lookup since its answer is not stored.
IReportDataSet* Report::findDataSet(const QString& userName) const
{
    const auto it = d->dataSets.find(userName.toLower());
    if (it != d->dataSets.end())
        return it->second;
    return d->resolver ? d->resolver(userName) : nullptr;
}

void Report::setDataSetResolver(std::function<IReportDataSet*(const QString&)> resolver)
{
    d->isPrepared = false;
    d->resolver = std::move(resolver);
}

void Report::setVariable(const QString& name, const QString& expression)
{
    d->isPrepared = false;
    // Spaces around the name are dropped for the key, while variableNames keeps the spelling as
    // given.
    const QString key = name.trimmed().toLower();
    if (key.isEmpty())
        throw ReportError(QStringLiteral("Nome de variável vazio"));
    // Checked now, so that the caller hears of a bad value where it was set.
    if (!expression.trimmed().isEmpty()) {
        try {
            // Parsed only for its errors; the result is thrown away and the text itself is stored.
            // A blank expression skips the check and is stored as well. As the check comes before
            // the inserts, a bad value leaves the former one in place.
            parseExpression(expression);
        } catch (const ReportError& e) {
            throw ReportError(QStringLiteral("Variável %1: %2").arg(name, e.message()));
        }
    }
    d->variables.insert(key, expression);
    d->variableNames.insert(key, name);
}

// A value set by the caller hides the template's own variable of the same name. An unknown name
// gives an empty string, as an empty value does; hasVariable tells the two apart.
QString Report::variable(const QString& name) const
{
    const QString key = name.toLower();
    if (d->variables.contains(key))
        return d->variables.value(key);
    if (d->tmpl)
        for (const auto& v : d->tmpl->variables)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return v.second;
    return {};
}

// Lists only names given through setVariable; variables that exist just in the template are left
// out. Sorted because a QHash has no stable order.
QStringList Report::variableNames() const
{
    QStringList out;
    for (auto it = d->variableNames.cbegin(); it != d->variableNames.cend(); ++it)
        out << it.value();
    out.sort(Qt::CaseInsensitive);
    return out;
}

bool Report::hasVariable(const QString& name) const
{
    if (d->variables.contains(name.toLower()))
        return true;
    if (d->tmpl)
        for (const auto& v : d->tmpl->variables)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void Report::clearVariables()
{
    d->isPrepared = false;
    d->variables.clear();
    d->variableNames.clear();
}

QString Report::quoted(const QString& text)
{
    return quotedString(text);
}

QStringList Report::pageNames() const
{
    QStringList out;
    if (d->tmpl)
        for (const PageDef& p : d->tmpl->pages)
            out << p.name;
    return out;
}

// Keeps the choice beside the template rather than in it, so the page's own setting is still there
// and the next load drops the override. The page must exist, and a template must be loaded, or
// this throws.
void Report::setPageVisible(const QString& pageName, bool visible)
{
    for (const PageDef& p : reportTemplate().pages)
        if (p.name.compare(pageName, Qt::CaseInsensitive) == 0) {
            d->pageVisible.insert(pageName.toLower(), visible);
            d->isPrepared = false;
            return;
        }
    throw ReportError(QStringLiteral("A página \"%1\" não existe no relatório").arg(pageName));
}

bool Report::pageVisible(const QString& pageName) const
{
    const auto it = d->pageVisible.find(pageName.toLower());
    if (it != d->pageVisible.end())
        return it.value();
    for (const PageDef& p : reportTemplate().pages)
        if (p.name.compare(pageName, Qt::CaseInsensitive) == 0)
            return p.visible;
    throw ReportError(QStringLiteral("A página \"%1\" não existe no relatório").arg(pageName));
}

void Report::setBandDataSet(const QString& bandName, const QString& userName)
{
    for (const PageDef& p : reportTemplate().pages)
        for (const BandDef& b : p.bands)
            if (b.name.compare(bandName, Qt::CaseInsensitive) == 0) {
                // Only the three data band types can be bound to a data set. The first band of
                // that name on any page decides, so a header or footer found first ends the search
                // with an error.
                if (b.type != BandType::MasterData && b.type != BandType::DetailData
                    && b.type != BandType::SubdetailData)
                    throw ReportError(QStringLiteral("A banda \"%1\" não é uma banda de dados").arg(bandName));
                d->bandDataSets.insert(bandName.toLower(), userName);
                d->isPrepared = false;
                return;
            }
    throw ReportError(QStringLiteral("A banda \"%1\" não existe no relatório").arg(bandName));
}

// Gives a pointer into the loaded template, valid until the next load. Names are not checked for
// duplicates: the first match in page, band and object order is used. Changing the object through
// the pointer does not clear isPrepared; the two setters below do that themselves.
ObjectDef* Report::findObject(const QString& name)
{
    if (!d->tmpl)
        throw ReportError(QStringLiteral("Nenhum modelo de relatório carregado"));
    for (PageDef& p : d->tmpl->pages)
        for (BandDef& b : p.bands)
            for (ObjectDef& o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
    throw ReportError(QStringLiteral("O objeto \"%1\" não existe no relatório").arg(name));
}

void Report::setObjectText(const QString& objectName, const QString& text)
{
    ObjectDef* o = findObject(objectName);
    // Compiled with the object's own delimiters before anything is changed, so a text that does
    // not parse leaves the object as it was. Objects that do not allow expressions get no compiled
    // form, and the text stays literal.
    auto compiled = o->allowExpressions
        ? std::make_shared<TextTemplate>(TextTemplate::parse(text, o->openDelimiter, o->closeDelimiter))
        : nullptr;
    o->text = text;
    o->compiledText = compiled;
    // True when the whole text is a single field expression. A second segment, a literal text or a
    // computed expression makes it false. It has to be worked out again with each new text, or it
    // would describe the old one.
    o->plainField = compiled && compiled->segments.size() == 1 && compiled->segments[0].expr
        && compiled->segments[0].expr->kind == ExprNode::Kind::Field;
    d->isPrepared = false;
}

void Report::setObjectVisible(const QString& objectName, bool visible)
{
    findObject(objectName)->visible = visible;
    d->isPrepared = false;
}

// Leaves isPrepared alone, as the callback does not change the pages. With a report already
// prepared, it is first used at the next prepare().
void Report::setPageFinishedCallback(std::function<void(const PreparedReport&, int)> cb)
{
    d->pageFinished = std::move(cb);
}

// Gathers the template, overrides and a data set lookup, then lets prepareReport fill d->prepared.
// The input points at the template itself, not at a copy, so no other template may be loaded until
// the call returns.
void Report::prepare()
{
    PrepareInput in;
    in.tmpl = &reportTemplate();
    in.dataSet = [this](const QString& name) { return findDataSet(name); };
    in.variables = d->variables;
    in.pageVisible = d->pageVisible;
    in.bandDataSets = d->bandDataSets;
    in.pageFinished = d->pageFinished;
    // Cleared before the work starts, so that a failure half way cannot leave the flag of an
    // earlier run standing over changed pages.
    d->isPrepared = false;
    try {
        prepareReport(in, d->prepared);
    } catch (...) {
        // Marks the pages as incomplete for whoever reads prepared() after the failure; the
        // exception then goes on to the caller.
        d->prepared.complete = false;
        throw;
    }
    d->isPrepared = true;
}

bool Report::isPrepared() const
{
    return d->isPrepared;
}
const PreparedReport& Report::prepared() const
{
    return d->prepared;
}
int Report::pageCount() const
{
    return d->prepared.pageCount();
}

// Reads a list such as "1,4-6" into 0-based indexes, in the order written and without duplicates:
// "3,1-3" gives 2, 0, 1. Blank text means all pages.
QVector<int> Report::parsePageNumbers(const QString& text, int pageCount)
{
    QVector<int> out;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        for (int i = 0; i < pageCount; ++i)
            out << i;
        return out;
    }
    const QStringList parts = t.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        const int dash = int(part.indexOf(QLatin1Char('-')));
        bool ok1 = true, ok2 = true;
        int from, to;
        if (dash < 0) {
            from = to = part.toInt(&ok1);
        } else {
            const QString a = part.left(dash).trimmed(), b = part.mid(dash + 1).trimmed();
            // An open end is filled in: with 5 pages, "-3" is 1 to 3 and "4-" is 4 to 5.
            from = a.isEmpty() ? 1 : a.toInt(&ok1);
            to = b.isEmpty() ? pageCount : b.toInt(&ok2);
        }
        if (!ok1 || !ok2 || from < 1 || to < from)
            throw ReportError(QStringLiteral("Páginas inválidas: \"%1\"").arg(text));
        // The end is cut to pageCount, so "3-10" of 5 pages gives 3 to 5, and "9" gives nothing
        // without being an error. Only malformed numbers, a start below 1 or a reversed range
        // throw.
        for (int p = from; p <= std::min(to, pageCount); ++p)
            if (!out.contains(p - 1))
                out << p - 1;
    }
    return out;
}

// Selects by the number a page carries, falling back to its position when that is not positive.
// Numbers may repeat: with pages numbered 1, 2, 1, 2, asking for "2" gives indexes 1 and 3. The
// result follows the order of the report, not that of the text.
QVector<int> Report::pagesByNumber(const QString& text, const PreparedReport& report)
{
    const int count = report.pageCount();
    int highest = 0;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, report.pages[size_t(i)].number > 0 ? report.pages[size_t(i)].number : i + 1);
    // The numbers asked for, read as a list of pages 1..highest.
    const QVector<int> asked = parsePageNumbers(text, highest);
    // Indexed by page number, so slot 0 stays unused. The entries of asked are one lower than the
    // numbers they stand for, hence n + 1, which is at most highest.
    QVector<bool> wanted(highest + 1, false);
    for (int n : asked)
        wanted[n + 1] = true;
    QVector<int> out;
    for (int i = 0; i < count; ++i) {
        const int number = report.pages[size_t(i)].number > 0 ? report.pages[size_t(i)].number : i + 1;
        if (wanted[number])
            out << i;
    }
    return out;
}

// Why a print could not start, naming the printer that is missing.
static QString printFailure(const QPrinter& printer)
{
    // Output to a PDF file needs no installed printer, so it is told apart before the printer's
    // name is looked at.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("Não foi possível imprimir em \"%1\"").arg(printer.outputFileName());
    const QString name = printer.printerName();
    if (name.isEmpty())
        return QStringLiteral("Não foi possível imprimir: nenhuma impressora padrão está instalada neste computador.");
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return QStringLiteral("Não foi possível imprimir: a impressora \"%1\" não está instalada neste computador.")
            .arg(name);
    return QStringLiteral("Não foi possível imprimir na impressora \"%1\".").arg(name);
}

// Paints the given 0-based pages in their order, each with its own paper size. An empty list
// returns before the printer is touched, which also keeps pages.first() below valid.
void printPages(const PreparedReport& report, const QVector<int>& pages, QPrinter& printer, int copies, bool collate)
{
    if (pages.isEmpty())
        return;
    // Puts the painter's origin at the corner of the paper instead of the printable area, as
    // renderPage expects.
    printer.setFullPage(true);
    // The printer makes the copies when it can; otherwise they are painted.
    int painted = 1;
    if (copies > 1) {
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        // The count is read back because a printer may not take the value asked for. In that case
        // it is set to 1 and the copies are painted here; leaving both in force would multiply
        // them.
        if (!printer.supportsMultipleCopies() || printer.copyCount() != copies) {
            printer.setCopyCount(1);
            painted = copies;
        }
    }
    // The first page's layout has to be set before begin(), since painting starts on that page at
    // once.
    printer.setPageLayout(layoutFor(report.pages[size_t(pages.first())]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(printFailure(printer));
    // Two painted copies of pages 0 and 1 come out as 0, 1, 0, 1 when collated and as 0, 0, 1, 1
    // otherwise.
    QVector<int> order;
    if (collate || painted == 1) {
        for (int c = 0; c < painted; ++c)
            order += pages;
    } else {
        for (int p : pages)
            for (int c = 0; c < painted; ++c)
                order << p;
    }
    bool first = true;
    for (int p : order) {
        if (!first) {
            // Set before newPage(), because a new layout takes effect with the page that is
            // started next.
            printer.setPageLayout(layoutFor(report.pages[size_t(p)]));
            if (!printer.newPage())
                throw ReportError(QStringLiteral("A impressão foi interrompida"));
        }
        first = false;
        renderPage(report, p, painter);
    }
    painter.end();
}

bool Report::print(const PrintOptions& options, QWidget* parent)
{
    if (!d->isPrepared)
        prepare();
    QPrinter printer(QPrinter::HighResolution);
    if (!options.printerName.isEmpty()) {
        // Qt quietly falls back to another output for a printer it does not know.
        if (!QPrinterInfo::availablePrinterNames().contains(options.printerName))
            throw ReportError(
                QStringLiteral("Não foi possível imprimir: a impressora \"%1\" não está instalada neste computador.")
                    .arg(options.printerName));
        printer.setPrinterName(options.printerName);
    }
    printer.setDocName(d->tmpl->name);
    // Runs after the printer name and title are set, so the hook can still change them, and before
    // the dialog is shown.
    if (setupHook())
        setupHook()(printer);
    QVector<int> pages = pagesByNumber(options.pageNumbers, d->prepared);
    int copies = std::max(1, options.copies);
    bool collate = options.collate;
    if (options.showDialog) {
        // The dialog knows a single range, so a choice such as pages 1 and 5 is offered as 1 to 5.
        // These are positions in the report, not the numbers the pages carry.
        printer.setFromTo(pages.isEmpty() ? 0 : pages.first() + 1, pages.isEmpty() ? 0 : pages.last() + 1);
        printer.setCopyCount(copies);
        bool accepted;
        if (dialogHook()) {
            accepted = dialogHook()(printer, parent);
        } else {
            QPrintDialog dialog(&printer, parent);
            dialog.setMinMax(1, std::max(1, pageCount()));
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
        // What the user chose in the dialog.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            pages
                = parsePageNumbers(QStringLiteral("%1-%2").arg(printer.fromPage()).arg(printer.toPage()), pageCount());
        }
        copies = std::max(1, printer.copyCount());
        collate = printer.collateCopies();
        // printPages sets the count only for more than one copy, so the dialog's value is taken
        // out here and handed over through copies.
        printer.setCopyCount(1);
    }
    printPages(d->prepared, pages, printer, copies, collate);
    return true;
}

void Report::writePdf(QIODevice* device, const PdfOptions& options)
{
    if (!d->isPrepared)
        prepare();
    writePreparedPdf(d->prepared, device, options, d->tmpl->name);
}

void writePreparedPdf(
    const PreparedReport& prepared, QIODevice* device, const PdfOptions& options, const QString& defaultTitle)
{
    // Also guards pages.front() below, which needs at least one page.
    if (prepared.pageCount() == 0)
        throw ReportError(QStringLiteral("O relatório não tem páginas"));
    QPdfWriter writer(device);
    if (options.pdfA)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    // Version, resolution and first layout have to be in place before the painter begins on the
    // writer.
    writer.setResolution(options.resolution);
    writer.setCreator(QStringLiteral("Quilvane"));
    writer.setTitle(options.title.isEmpty() ? defaultTitle : options.title);
    writer.setPageLayout(layoutFor(prepared.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível gerar o PDF"));
    for (int p = 0; p < prepared.pageCount(); ++p) {
        if (p > 0) {
            writer.setPageLayout(layoutFor(prepared.pages[size_t(p)]));
            writer.newPage();
        }
        renderPage(prepared, p, painter);
    }
    painter.end();
}

void Report::exportPdf(const QString& fileName, const PdfOptions& options)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(). If writePdf
    // throws, the file of that name keeps its former content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(fileName, file.errorString()));
    writePdf(&file, options);
    if (!file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(fileName, file.errorString()));
}

// Opens the device if needed but does not close it; that is left to the caller. A device already
// open has to be writable.
void Report::exportPdf(QIODevice* device, const PdfOptions& options)
{
    if (!device)
        throw ReportError(QStringLiteral("Nenhum destino para o PDF"));
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF: %1").arg(device->errorString()));
    if (!device->isWritable())
        throw ReportError(QStringLiteral("O destino do PDF não aceita gravação"));
    writePdf(device, options);
}

QByteArray Report::exportPdfData(const PdfOptions& options)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    exportPdf(&buffer, options);
    buffer.close();
    return data;
}

namespace {

// The three steps run in order and stop at the first failure, so a short write is never committed
// and errorString tells of the step that failed.
void saveBytes(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(fileName, file.errorString()));
}

// A bare file name for an attachment: folders dropped, separators replaced.
QString attachmentName(const QString& given, const QString& fallback, const QString& ext)
{
    // Folder parts stay in the name with their separators turned into underscores: "C:\rel\maio"
    // with ".pdf" gives "C__rel_maio.pdf".
    QString name = given.trimmed().isEmpty() ? fallback : given.trimmed();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        name.replace(c, QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("relatorio");
    if (!name.endsWith(ext, Qt::CaseInsensitive))
        name += ext;
    return name;
}

} // namespace

void Report::exportXlsx(const QString& fileName)
{
    saveBytes(fileName, exportXlsxData());
}

QByteArray Report::exportXlsxData()
{
    if (!d->isPrepared)
        prepare();
    return exportXlsxBytes(d->prepared, d->tmpl->name);
}

void Report::exportRtf(const QString& fileName)
{
    saveBytes(fileName, exportRtfData());
}

QByteArray Report::exportRtfData()
{
    if (!d->isPrepared)
        prepare();
    return exportRtfBytes(d->prepared);
}

// Builds the attachment in memory before the SMTP client is created, so an export that fails sends
// nothing. The template's name, or a fixed one, stands in for a missing file name or subject.
void Report::exportMail(const MailExportOptions& options)
{
    // Called only for its check: it throws without a template, which the lines below dereference.
    reportTemplate();
    const QString base = d->tmpl->name.isEmpty() ? QStringLiteral("relatorio") : d->tmpl->name;
    qv::net::MailAttachment attachment;
    switch (options.format) {
    case MailExportOptions::Format::Pdf:
        attachment = {attachmentName(options.fileName, base, QStringLiteral(".pdf")), exportPdfData(options.pdf),
            "application/pdf"};
        break;
    case MailExportOptions::Format::Xlsx:
        attachment = {attachmentName(options.fileName, base, QStringLiteral(".xlsx")), exportXlsxData(), {}};
        break;
    case MailExportOptions::Format::Rtf:
        attachment
            = {attachmentName(options.fileName, base, QStringLiteral(".rtf")), exportRtfData(), "application/rtf"};
        break;
    }
    qv::net::MailMessage m;
    m.to = options.to;
    m.cc = options.cc;
    m.subject = options.subject.isEmpty() ? base : options.subject;
    m.body = options.body;
    m.attachments << attachment;
    qv::net::SmtpClient(options.smtp).send(m);
}

void Report::showPreview(const PreviewOptions& options, QWidget* parent)
{
    // Throws before a window is created when no template is loaded.
    reportTemplate();
    // Prepared anew, as the data may have changed since an earlier output.
    d->isPrepared = false;
    PreviewWindow window(*this, options, parent);
    window.run();
}

} // namespace qv::report
