/*
 * Turns a report template and its datasets into prepared pages: positioned items with their
 * styles, images, barcodes and rich texts. A first stage makes the styles and links the bands of a
 * page by print order into headers, groups, details and footers. The flow stage then walks the
 * data rows, builds a band into items relative to its own top, decides whether it fits, and places
 * it at the current height on the last sheet. A single Engine object holds the position, the open
 * keep-together stretch, the repeated headers and the caches for one pass, so the order of its
 * steps matters. When the total of pages is used inside an expression, the whole preparation runs
 * twice, the first time to count sheets.
 */
#include "platform/report/engine.h"

#include "platform/report/barcode.h"
#include "platform/report/datasource.h"
#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/text/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv::report {

namespace {

// Text is measured on a 960 dpi surface, so that the advances are close to
// the unhinted ones that printers and PDF use; results are in design pixels.
constexpr double kMeasureScale = 10.0;

// Bounds of one preparation: a template (they come from the server, and any
// client may change them) or a dataset that would make more than this is
// stopped with an error instead of taking the machine's memory.
constexpr int kMaxPages = 10000;
// One counter serves the data bands of the whole pass, details included, and a row skipped because
// its details are empty counts too. A band without a dataset whose RowCount alone is above this is
// refused before its first row.
constexpr qint64 kMaxRows = 1000000; // data band rows printed
// Checked in place() before the items join the sheet. Items that a keep-together stretch carries
// to the next sheet are not counted again, since newPage() moves them without going through
// place().
constexpr qint64 kMaxItems = 2000000; // things drawn, over every page
// Less room than this at the foot of a sheet: a band that may split starts on the next.
constexpr double kMinSplitRoom = 12.0;
// Rich texts taller than this are laid out as documents, which can be cut across sheets.
constexpr double kMaxRunsHeight = 300.0;

// Font metrics and text layouts made on this image come out ten times the design size for fonts
// given in points, so a result read from them has to be divided by kMeasureScale, and a width
// handed to them multiplied by it.
QImage& measureSurface()
{
    // Qt takes the resolution in dots per metre: 96 * 10 / 0.0254 = 37795.3, rounded to 37795. The
    // image is static because the metrics objects are made against it and it need not be built
    // again for another engine.
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = int(std::lround(96.0 * kMeasureScale / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

// The level drives the nesting in buildPage(), where a band hangs from the nearest one above it
// with a lower level. Zero doubles as the test for "not a data band", so a new data band type
// needs a level here.
int dataLevel(BandType t)
{
    switch (t) {
    case BandType::MasterData:
        return 1;
    case BandType::DetailData:
        return 2;
    case BandType::SubdetailData:
        return 3;
    default:
        return 0;
    }
}

// Sums keep the values' kind: integers and BCD values add exactly (raising past
// 64 bits or 18 digits), any float makes the total a float.
struct AggState {
    // The aggregate call in the template's expression tree. accumulate() evaluates its first
    // argument on the current row, and aggregate() finds this state again by the node's address.
    const ExprNode* node = nullptr;
    // A running total is left out of the `contained` list of its band, which is what keeps the
    // printing methods from resetting it.
    bool running = false;
    double sum = 0; // floats
    qint64 isum = 0; // integers
    qv::data::Decimal dsum; // BCD values
    // For a count this is the number of rows. For the other kinds it grows only with values that
    // are not null, which makes it the right divisor for the average.
    qint64 count = 0;
    QVariant min, max;
    // Holds until the first value that is not an integer. With no values at all the total is
    // therefore the integer 0.
    bool integral = true;
    bool decimal = false;

    // Called after the band showing the aggregate has been placed, so the value must be read while
    // that band is being built. Clearing min and max to an invalid value makes the next row's
    // value win without a comparison.
    void reset()
    {
        sum = 0;
        isum = 0;
        dsum = qv::data::Decimal();
        count = 0;
        min = max = QVariant();
        integral = true;
        decimal = false;
    }
    // The three sums are kept apart and joined here. Integers 2 with BCD 1.5 give an exact 3.5;
    // one more value of 0.5 as a float makes it the double 0.5 + 2 + 1.5 = 4.0.
    QVariant total() const
    {
        if (integral)
            return QVariant(isum);
        if (decimal && !floating)
            return exactTotal().toVariant();
        return QVariant(sum + double(isum) + dsum.toDouble());
    }
    // The integers are added to the BCD sum at the last moment, and that addition can itself pass
    // the limit of digits. The database error is turned into a ReportError, the kind the callers
    // catch to add the name of the object.
    qv::data::Decimal exactTotal() const
    {
        try {
            return dsum + qv::data::Decimal::fromInt(isum);
        } catch (const qv::data::EDatabaseError& e) {
            throw ReportError(QStringLiteral("Agregado: %1").arg(e.Message()));
        }
    }
    QVariant average() const
    {
        if (!count)
            return QVariant(0);
        if (decimal && !floating) {
            const qv::data::Decimal t = exactTotal();
            // The quotient gets four decimals more than the total, capped at the largest scale,
            // and gives them up one by one when it does not fit. A total of 10.00 over 3 is tried
            // with 6 decimals and gives 3.333333; on overflow 5, 4, 3 and 2 are tried, and failing
            // at 2, the total's own scale, is an error.
            for (int s = std::min(t.scale() + 4, int(qv::data::Decimal::kMaxScale));; --s) {
                try {
                    return t.divide(count, s, qv::data::RoundingMode::HalfAwayFromZero).toVariant();
                } catch (const qv::data::EDecimalOverflow&) {
                    if (s <= t.scale())
                        throw ReportError(qv::data::Decimal::overflowMessage());
                }
            }
        }
        return QVariant((sum + double(isum) + dsum.toDouble()) / double(count));
    }
    bool floating = false;
};

// An object with its places in the style lists of the prepared report. Objects other than memos
// and rich texts keep -1 as text style, so that index may be used for those two types alone.
struct RObject {
    const ObjectDef* def = nullptr;
    int textStyle = -1;
    int boxStyle = -1;
};

// A band of the template with its links to others. The links are plain pointers into RPage::bands,
// which owns the bands through unique_ptr, so they stay valid while that vector grows. buildPage()
// sets the links, and the flow stage then only follows them.
struct RBand {
    const BandDef* def = nullptr;
    BandType type = BandType::MasterData;
    RBand* header = nullptr;
    RBand* footer = nullptr;
    RBand* child = nullptr;
    RBand* owner = nullptr; // footer / group band: its data band
    std::vector<RBand*> groups; // outer to inner
    std::vector<RBand*> groupFooters; // parallel to groups (may be null)
    // How many entries of groupFooters are taken, counted from the innermost group outwards.
    int matchedGroupFooters = 0;
    std::vector<RBand*> details;
    std::vector<RObject> objects;
    std::vector<AggState*> accumulate; // aggregates that count this band's rows
    std::vector<AggState*> contained; // aggregates shown in this band
    IReportDataSet* ds = nullptr;
    QString dsName;
    // The number of the row last printed. It outlives the details of the row, which overwrite the
    // engine's current line, so the line can be put back after them.
    int line = 0;
};

// A page of the template after its bands were sorted out. `bands` owns them; the single pointers
// take the first band of their type in print order, and `roots` has the data bands with no data
// band above them in the nesting.
struct RPage {
    const PageDef* def = nullptr;
    std::vector<std::unique_ptr<RBand>> bands;
    RBand* title = nullptr;
    RBand* summary = nullptr;
    RBand* pageHeader = nullptr;
    RBand* pageFooter = nullptr;
    RBand* columnHeader = nullptr;
    RBand* columnFooter = nullptr;
    RBand* overlay = nullptr;
    std::vector<RBand*> roots;
};

// One object makes one pass, writing into `out_` and reading the template by reference, so both
// the input and the output must outlive it. As the evaluator's context it also answers for fields,
// variables and aggregates, always from the state at that moment: the current row, line and page
// number.
class Engine final : public EvalContext {
public:
    Engine(const PrepareInput& in, PreparedReport& out) : in_(in), out_(out) { }

    void run(int knownTotal)
    {
        knownTotal_ = knownTotal;
        out_ = PreparedReport();
        // Styles come before the pages because buildPage() copies the style numbers into its
        // objects. All pages are linked before the first is printed, so an error in the structure
        // of the last page is raised before a sheet exists.
        buildStyles();
        for (const PageDef& p : in_.tmpl->pages) {
            // What the caller says about a page, under its name in lower case, wins over the
            // template in both directions: it can hide a visible page or show a hidden one.
            const auto it = in_.pageVisible.find(p.name.toLower());
            const bool visible = it != in_.pageVisible.end() ? it.value() : p.visible;
            if (!visible)
                continue;
            pages_.push_back(buildPage(p));
        }
        // Ends the datasets in a destructor so that they also get their endReport() when an error
        // leaves run() half way. The set holds a dataset once however many bands read it.
        struct Finish {
            Engine* e;
            ~Finish()
            {
                for (IReportDataSet* ds : e->opened_)
                    ds->endReport();
            }
        } finish{this};
        for (auto& p : pages_)
            runPage(*p);
        // Set last, after the final sheet. Until then itemText() writes "?" for the total of
        // pages, which is what a listener to pageFinished gets if it reads such a text during the
        // preparation.
        out_.complete = true;
    }

    // ---- EvalContext
    QVariant field(const ExprNode& n, bool display) override
    {
        // The search by dataset and field name is done once and its result is kept on the
        // expression node, marked with the engine that did it, so the following rows go straight
        // to the column.
        if (n.cacheOwner != this || !n.cacheDs) {
            IReportDataSet* ds = resolve(n.name, QString());
            const int idx = ds->fieldIndex(n.field);
            if (idx < 0)
                throw ReportError(QStringLiteral("Campo \"%1\" não encontrado em %2").arg(n.field, n.name));
            n.cacheOwner = this;
            n.cacheDs = ds;
            n.cacheIndex = idx;
        }
        IReportDataSet* ds = n.cacheDs;
        // An empty dataset has no current row to read. A text to be shown becomes empty, while a
        // value becomes invalid, which accumulate() skips as it does a null.
        if (ds->isEmpty())
            return display ? QVariant(QString()) : QVariant();
        return display ? QVariant(ds->displayText(n.cacheIndex)) : ds->value(n.cacheIndex);
    }

    // Names are looked up without regard to case, in this order: the caller's variables, the
    // built-in ones, the template's. A caller may therefore replace "date", but a template
    // variable of that name is not reached.
    QVariant variable(const QString& name) override
    {
        const QString l = name.toLower();
        auto user = in_.variables.find(l);
        if (user != in_.variables.end())
            return evalVariable(l, user.value());
        if (l == QLatin1String("page#") || l == QLatin1String("page"))
            return qint64(pageNumber_);
        if (l == QLatin1String("totalpages#") || l == QLatin1String("totalpages")) {
            // While the total is unknown a marker text stands in its place. The memo that holds it
            // gets ItemTotalPages, and itemText() swaps the marker for the number when the text is
            // read, so earlier sheets need no second visit.
            if (knownTotal_ > 0)
                return qint64(knownTotal_);
            return totalPagesPlaceholder();
        }
        if (l == QLatin1String("line#") || l == QLatin1String("line"))
            return qint64(currentLine_);
        if (l == QLatin1String("date"))
            return qv::sys::Clock::today();
        if (l == QLatin1String("time"))
            return qv::sys::Clock::now().time();
        if (l == QLatin1String("now"))
            return qv::sys::Clock::now();
        if (l == QLatin1String("copyname#"))
            return QString();
        for (const auto& v : in_.tmpl->variables)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return evalVariable(l, v.second);
        throw ReportError(QStringLiteral("Variável desconhecida: %1").arg(name));
    }

    QVariant aggregate(const ExprNode& n) override
    {
        // Gives what has been counted up to this moment, so the answer depends on when the band is
        // built relative to accumulate() and reset(). A node that buildPage() did not register
        // yields 0.
        AggState* s = aggByNode_.value(&n, nullptr);
        if (!s)
            return QVariant(0);
        switch (n.aggregate) {
        case AggSum:
            return s->total();
        case AggCount:
            return s->count;
        case AggAvg:
            return s->average();
        case AggMin:
            return s->min;
        case AggMax:
            return s->max;
        default:
            return {};
        }
    }

    bool usesComplexTotalPages() const { return complexTotalPages_; }
    // A text made of literals and plain variables, such as "[Page#] / [TotalPages#]", can take the
    // marker and needs one pass. If a text that uses the total has any segment of another kind,
    // even a field beside it, the report is prepared twice, since a marker cannot be calculated
    // with.
    void scanTotalPages()
    {
        for (const PageDef& p : in_.tmpl->pages)
            for (const BandDef& b : p.bands)
                for (const ObjectDef& o : b.objects)
                    if (o.compiledText && o.compiledText->usesTotalPages)
                        for (const auto& seg : o.compiledText->segments)
                            if (seg.expr && seg.expr->kind != ExprNode::Kind::Var)
                                complexTotalPages_ = true;
    }

private:
    // Parses a variable's expression at its first use and keeps it under the lower-case name. An
    // empty expression is an invalid value and not an error.
    QVariant evalVariable(const QString& key, const QString& expr)
    {
        if (expr.trimmed().isEmpty())
            return {};
        // Variables may refer to one another, so A = B with B = A would recurse without end.
        // Depths 0 to 32 are let through, 33 variables inside one another, and the next one is
        // reported as a reference to itself.
        if (varDepth_ > 32)
            throw ReportError(QStringLiteral("A variável %1 se refere a si mesma").arg(key));
        auto it = varCache_.find(key);
        if (it == varCache_.end()) {
            try {
                it = varCache_.insert(key, std::shared_ptr<ExprNode>(parseExpression(expr)));
            } catch (const ReportError& e) {
                throw ReportError(QStringLiteral("Variável %1: %2").arg(key, e.message()));
            }
        }
        // A copy of the pointer, not the iterator, goes into the evaluation: evaluating may meet
        // another variable and insert it into the same hash, which can invalidate iterators.
        std::shared_ptr<ExprNode> node = it.value();
        ++varDepth_;
        // Brings the depth back also when the evaluation throws.
        struct Dec {
            int& d;
            ~Dec() { --d; }
        } dec{varDepth_};
        return evaluate(*node, *this);
    }

    // The way from a dataset name to the dataset, for fields, bands, pages, pictures and rich
    // texts. It returns a usable pointer or throws, so callers need no null test. `who` names the
    // band, page or object in the message, and is empty when the caller's own handler adds the
    // name.
    IReportDataSet* resolve(const QString& given, const QString& who)
    {
        // The new name comes first, so that after a band was given another dataset, expressions
        // written with the old name read the new one. With "vendas" bound to "Resumo",
        // <Vendas."TOTAL"> takes TOTAL from Resumo.
        const QString name = rebound_.value(given.toLower(), given);
        const QString key = name.toLower();
        auto it = resolved_.find(key);
        if (it != resolved_.end())
            return it.value();
        IReportDataSet* ds = in_.dataSet ? in_.dataSet(name) : nullptr;
        if (!ds) {
            if (who.isEmpty())
                throw ReportError(
                    QStringLiteral("O conjunto de dados \"%1\" não está disponível para o relatório").arg(name));
            throw ReportError(
                QStringLiteral("%1: o conjunto de dados \"%2\" não está disponível para o relatório").arg(who, name));
        }
        resolved_.insert(key, ds);
        // Asked by pointer and not by name, because two names may lead to the same dataset and it
        // must begin only once. It enters the set before beginReport(), so its endReport() follows
        // even if beginning fails.
        if (!opened_.contains(ds)) {
            opened_.insert(ds);
            ds->beginReport();
        }
        return ds;
    }

    // ---- styles
    void buildStyles()
    {
        for (const PageDef& p : in_.tmpl->pages)
            for (const BandDef& b : p.bands)
                for (const ObjectDef& o : b.objects) {
                    // A memo or rich text adds one entry to textStyles, maxCharWidth_, metrics_
                    // and advances_ together. The four are read with the same index, so an entry
                    // added to one of them must be added to the others.
                    ObjStyles st;
                    if (o.type == ObjectType::Memo || o.type == ObjectType::Rich) {
                        TextStyle ts;
                        ts.font = o.font;
                        ts.color = o.fontColor;
                        ts.hAlign = int(o.hAlign);
                        ts.vAlign = int(o.vAlign);
                        ts.gapX = o.gapX;
                        ts.gapY = o.gapY;
                        ts.rotation = o.rotation;
                        ts.fontId = -1;
                        // Equal fonts share one number, the place of the font in fonts_, even
                        // where the styles differ in colour or alignment.
                        for (size_t f = 0; f < fonts_.size(); ++f)
                            if (fonts_[f] == o.font) {
                                ts.fontId = int(f);
                                break;
                            }
                        if (ts.fontId < 0) {
                            ts.fontId = int(fonts_.size());
                            fonts_.push_back(o.font);
                        }
                        QFont mf = o.font;
                        auto fm = std::make_unique<QFontMetricsF>(mf, &measureSurface());
                        // The metrics are brought back from the enlarged surface to design pixels.
                        // The line height includes the spacing under the line, which is why the
                        // height of a whole text takes one spacing off again.
                        ts.ascent = fm->ascent() / kMeasureScale;
                        ts.lineHeight = fm->height() / kMeasureScale + o.lineSpacing;
                        ts.spacing = o.lineSpacing;
                        st.text = int(out_.textStyles.size());
                        out_.textStyles.push_back(ts);
                        maxCharWidth_.push_back(fm->maxWidth() / kMeasureScale);
                        metrics_.push_back(std::move(fm));
                        // One width per character code below 0x250, filled in when a character is
                        // first met; -1 marks one not measured yet.
                        advances_.emplace_back(0x250, -1.0f);
                    }
                    BoxStyle bs;
                    bs.sides = o.frame.sides;
                    bs.width = o.frame.width;
                    bs.color = o.frame.color;
                    bs.penStyle = o.frame.style;
                    bs.fill = o.fill;
                    // The outline of a shape or line is its drawing and not an optional frame, so
                    // the sides are set whatever the template's frame says. A line encloses
                    // nothing and loses its fill.
                    if (o.type == ObjectType::Shape || o.type == ObjectType::Line) {
                        bs.sides = 15;
                        if (o.type == ObjectType::Line)
                            bs.fill = QColor();
                    }
                    st.box = int(out_.boxStyles.size());
                    out_.boxStyles.push_back(bs);
                    // Keyed by the object's address in the template, which therefore must not be
                    // changed or moved while a pass is running.
                    styles_.insert(&o, st);
                }
    }

    // ---- page structure
    std::unique_ptr<RPage> buildPage(const PageDef& p)
    {
        // Works in steps that build on each other: the bands with their styles and datasets, their
        // print order, the child chains, the nesting of data bands with headers and footers, and
        // last the aggregates, which need the owners and roots found before.
        auto rp = std::make_unique<RPage>();
        rp->def = &p;
        QHash<QString, RBand*> byName;
        std::vector<RBand*> ordered;
        for (const BandDef& b : p.bands) {
            auto rb = std::make_unique<RBand>();
            rb->def = &b;
            rb->type = b.type;
            for (const ObjectDef& o : b.objects) {
                RObject ro;
                ro.def = &o;
                const ObjStyles st = styles_.value(&o);
                ro.textStyle = st.text;
                ro.boxStyle = st.box;
                rb->objects.push_back(ro);
            }
            const auto it = in_.bandDataSets.find(b.name.toLower());
            rb->dsName = it != in_.bandDataSets.end() ? it.value() : b.dataSet;
            // Fields the template reads from the band's own dataset follow it to the new one.
            if (it != in_.bandDataSets.end() && !b.dataSet.isEmpty())
                rebound_.insert(b.dataSet.toLower(), it.value());
            byName.insert(b.name.toLower(), rb.get());
            ordered.push_back(rb.get());
            rp->bands.push_back(std::move(rb));
        }
        // The stored tops serve as the order alone. The sort is stable, so bands with the same top
        // stay in the order of the template.
        std::stable_sort(
            ordered.begin(), ordered.end(), [](const RBand* a, const RBand* b) { return a->def->top < b->def->top; });
        // Child bands hang from the band that names them.
        QSet<RBand*> children;
        // The link is made when the name belongs to another band of type Child; a name that does
        // not, or a band naming itself, is passed over. Linked children are set aside so the
        // structure below does not meet them as bands of their own.
        for (RBand* b : ordered)
            if (!b->def->child.isEmpty()) {
                RBand* c = byName.value(b->def->child.toLower(), nullptr);
                if (c && c != b && c->type == BandType::Child) {
                    b->child = c;
                    children.insert(c);
                }
            }
        // A band's child chain must end: A -> B -> A would print for ever. Each
        // band is walked once: on the chain being followed, or already done.
        {
            QHash<RBand*, int> state; // 1: on the chain being followed, 2: done
            // Follows the chain from each band until it ends or meets a band seen before. State 1
            // means the chain has come back on itself: with M -> A -> B -> A the message lists M,
            // A, B and A. State 2 means the rest was already walked from another band and is known
            // to end.
            for (RBand* b : ordered) {
                std::vector<RBand*> path;
                RBand* c = b;
                for (; c && !state.value(c); c = c->child) {
                    state.insert(c, 1);
                    path.push_back(c);
                }
                if (c && state.value(c) == 1) {
                    QStringList names;
                    for (RBand* p : path)
                        names << p->def->name;
                    names << c->def->name;
                    throw ReportError(
                        QStringLiteral("As bandas filhas formam um ciclo: %1").arg(names.join(QStringLiteral(" → "))));
                }
                for (RBand* p : path)
                    state.insert(p, 2);
            }
        }
        // Headers and group headers stand above their data band, so they wait here until it comes.
        // A second Header before that replaces the first, while group headers add up, outer to
        // inner.
        RBand* pendingHeader = nullptr;
        std::vector<RBand*> pendingGroups;
        // The data bands still open, outermost first, with levels that grow towards the back.
        std::vector<RBand*> stack;
        for (RBand* b : ordered) {
            if (children.contains(b))
                continue;
            switch (b->type) {
            case BandType::ReportTitle:
                if (!rp->title)
                    rp->title = b;
                break;
            case BandType::ReportSummary:
                if (!rp->summary)
                    rp->summary = b;
                break;
            case BandType::PageHeader:
                if (!rp->pageHeader)
                    rp->pageHeader = b;
                break;
            case BandType::PageFooter:
                if (!rp->pageFooter)
                    rp->pageFooter = b;
                break;
            case BandType::ColumnHeader:
                if (!rp->columnHeader)
                    rp->columnHeader = b;
                break;
            case BandType::ColumnFooter:
                if (!rp->columnFooter)
                    rp->columnFooter = b;
                break;
            case BandType::Overlay:
                if (!rp->overlay)
                    rp->overlay = b;
                break;
            case BandType::Header:
                pendingHeader = b;
                break;
            case BandType::GroupHeader:
                pendingGroups.push_back(b);
                break;
            case BandType::MasterData:
            case BandType::DetailData:
            case BandType::SubdetailData: {
                const int level = dataLevel(b->type);
                // Closes the bands that cannot contain the new one. After master, detail and
                // subdetail, a second detail removes the subdetail and the first detail and hangs
                // from the master. Levels may be skipped: a subdetail right after a master belongs
                // to that master.
                while (!stack.empty() && dataLevel(stack.back()->type) >= level)
                    stack.pop_back();
                if (stack.empty())
                    rp->roots.push_back(b);
                else
                    stack.back()->details.push_back(b);
                // Takes over the waiting header and groups. Their `owner` points back here, so
                // that aggregates and merge fields in them use this band's rows.
                b->header = pendingHeader;
                if (pendingHeader)
                    pendingHeader->owner = b;
                b->groups = pendingGroups;
                b->groupFooters.assign(pendingGroups.size(), nullptr);
                for (RBand* g : pendingGroups)
                    g->owner = b;
                pendingHeader = nullptr;
                pendingGroups.clear();
                stack.push_back(b);
                break;
            }
            case BandType::GroupFooter: {
                // Group footers close from the inside out. For groups [A, B] the first footer goes
                // to index 2 - 1 - 0 = 1, which is B, and the next to index 0, which is A. Once a
                // data band has no group left open, the search goes on to the band around it.
                for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                    RBand* d = *it;
                    if (d->matchedGroupFooters < int(d->groups.size())) {
                        const int idx = int(d->groups.size()) - 1 - d->matchedGroupFooters;
                        d->groupFooters[idx] = b;
                        ++d->matchedGroupFooters;
                        b->owner = d;
                        break;
                    }
                }
                break;
            }
            case BandType::Footer: {
                // A footer closes its data band for good: the band leaves the stack, so a detail,
                // group footer or second footer further down belongs to a band outside it. Bands
                // that have a footer already are passed over and closed too.
                while (!stack.empty()) {
                    RBand* d = stack.back();
                    stack.pop_back();
                    if (!d->footer) {
                        d->footer = b;
                        b->owner = d;
                        break;
                    }
                }
                break;
            }
            // A Child band reaches this case when no band was linked to it, and then it has no
            // place in the print order.
            case BandType::Child:
                break;
            }
        }
        // Aggregates: each counts the rows of a data band and is reset after the
        // band that shows it is printed (running totals are not reset).
        for (auto& rb : rp->bands) {
            for (RObject& o : rb->objects) {
                if (!o.def->compiledText)
                    continue;
                std::vector<ExprNode*> nodes;
                for (auto& seg : o.def->compiledText->segments)
                    if (seg.expr)
                        collectAggregates(*seg.expr, nodes);
                for (ExprNode* n : nodes) {
                    // Whose rows an aggregate counts: the data band it names, else the data band
                    // it stands in, else the one its header or footer belongs to, else the first
                    // root. A sum in the report summary that names no band thus counts the first
                    // root's rows.
                    RBand* target = nullptr;
                    if (!n->band.isEmpty()) {
                        target = byName.value(n->band.toLower(), nullptr);
                        if (!target || !dataLevel(target->type))
                            throw ReportError(
                                QStringLiteral("%1: banda de dados \"%2\" não encontrada").arg(o.def->name, n->band));
                    } else if (dataLevel(rb->type)) {
                        target = rb.get();
                    } else if (rb->owner) {
                        target = rb->owner;
                    } else if (!rp->roots.empty()) {
                        target = rp->roots.front();
                    }
                    // A state per call, not per expression text: two memos with the same sum count
                    // separately, and each is reset with the band it stands in.
                    auto st = std::make_unique<AggState>();
                    st->node = n;
                    st->running = n->flags & 2;
                    if (target)
                        target->accumulate.push_back(st.get());
                    if (!st->running)
                        rb->contained.push_back(st.get());
                    aggByNode_.insert(n, st.get());
                    aggs_.push_back(std::move(st));
                }
            }
        }
        return rp;
    }

    // ---- flow
    double pageBottom() const { return mmToPx(cur_->def->paperHeight - cur_->def->bottomMargin); }
    // Room kept free at the foot of the sheet now being filled. With a page footer of 40 and a
    // column footer of 20 it is 60, or 20 on the first sheet when the page footer is not printed
    // there. The last sheet keeps the room as well, since it is not known to be the last while it
    // fills.
    double footerReserve() const
    {
        double h = 0;
        if (cur_->pageFooter && cur_->pageFooter->def->visible
            && (pageInDef_ > 1 || cur_->pageFooter->def->printOnFirstPage))
            h += cur_->pageFooter->def->height;
        if (cur_->columnFooter && cur_->columnFooter->def->visible)
            h += cur_->columnFooter->def->height;
        return h;
    }

    void runPage(RPage& p)
    {
        if (p.def->dataSet.isEmpty()) {
            runPageOnce(p);
            return;
        }
        // The page is printed once per row of its dataset, that row current;
        // an empty dataset prints no page.
        IReportDataSet* ds = resolve(p.def->dataSet, p.def->name);
        for (ds->first(); !ds->eof(); ds->next())
            runPageOnce(p);
    }

    // Prints a page of the template from a fresh sheet to its closing footers. A page without data
    // bands or rows still makes one sheet, with its title and summary.
    void runPageOnce(RPage& p)
    {
        cur_ = &p;
        pageInDef_ = 0;
        if (p.def->resetPageNumbers)
            pageNumber_ = 0;
        // Repeated headers belong to the data bands of one run. A header left from an earlier run
        // would be printed again at the top of these sheets.
        reprint_.clear();
        startPage(true);
        for (RBand* root : p.roots)
            runDataBand(root);
        if (p.summary)
            printBand(p.summary);
        endPage(true);
    }

    // Opens a sheet and prints what stands at its top. While inPageStart_ is set, printOne()
    // places bands without looking for a break; a header taller than the sheet would otherwise
    // open sheet after sheet. `reprintCount` limits how many of the repeated headers are printed,
    // for newPage().
    void startPage(bool first, size_t reprintCount = size_t(-1))
    {
        // Tested before the sheet is added, so 10000 sheets are allowed and the next one stops the
        // report.
        if (out_.pages.size() >= size_t(kMaxPages))
            throw ReportError(QStringLiteral(
                "O relatório passou de 10.000 páginas e foi interrompido. Restrinja a seleção e tente de novo."));
        PreparedPage pg;
        // Sheets of a report tend to be alike, so the size of the one before is reserved to spare
        // reallocations.
        if (!out_.pages.empty())
            pg.items.reserve(out_.pages.back().items.size());
        pg.sizeMm = QSizeF(cur_->def->paperWidth, cur_->def->paperHeight);
        pg.landscape = cur_->def->landscape;
        ++pageNumber_;
        ++pageInDef_;
        pg.number = pageNumber_;
        out_.pages.push_back(std::move(pg));
        curY_ = mmToPx(cur_->def->topMargin);
        atPageStart_ = true;
        inPageStart_ = true;
        pageCol_ = 0;
        colX_ = 0;
        cellBand_ = nullptr;
        // The overlay is first in the sheet's list of items and leaves curY_ alone, so the other
        // bands start at the top margin as if it were not there.
        if (cur_->overlay)
            placeBandAt(cur_->overlay, mmToPx(cur_->def->topMargin) + 0, false);
        // The room taken by the title is not repeated on the next sheet. A band that does not fit
        // below it can gain by moving on, even though nothing else was printed here yet.
        titleOnPage_ = first && cur_->title && cur_->title->def->visible && cur_->title->def->height > 0;
        const bool titleFirst = first && cur_->title && cur_->def->titleBeforeHeader;
        if (titleFirst)
            printBand(cur_->title);
        if (cur_->pageHeader && (!first || cur_->pageHeader->def->printOnFirstPage))
            printBand(cur_->pageHeader);
        if (first && cur_->title && !cur_->def->titleBeforeHeader)
            printBand(cur_->title);
        // The next page columns begin at this height, below the title and page header but above
        // the column header, which nextColumn() prints anew.
        columnTop_ = curY_;
        if (cur_->columnHeader)
            printBand(cur_->columnHeader);
        for (size_t i = 0; i < std::min(reprintCount, reprint_.size()); ++i)
            printBand(reprint_[i], false);
        inPageStart_ = false;
        // Title, headers and repeated headers do not count as content. A band that starts a new
        // page finds the sheet unused and does not leave an empty one behind.
        atPageStart_ = true;
    }

    // Page columns: the data area goes on in the next column, at the top of the
    // column area, with the column header and the repeated headers.
    bool nextColumn()
    {
        // With three columns pageCol_ goes 0, 1, 2, and then false tells newPage() to take a real
        // sheet. The sheet stays the same here, so no footer is placed and no page number changes.
        const int n = cur_->def->columns;
        if (n <= 1 || pageCol_ + 1 >= n)
            return false;
        ++pageCol_;
        colX_ = columnX(pageCol_);
        curY_ = columnTop_;
        cellBand_ = nullptr;
        inPageStart_ = true;
        if (cur_->columnHeader)
            printBand(cur_->columnHeader);
        for (RBand* b : reprint_)
            printBand(b, false);
        inPageStart_ = false;
        atPageStart_ = true;
        return true;
    }

    // The distance from the left margin, which place() adds. Listed positions win; otherwise the
    // columns follow each other by their width. On paper 210 mm wide with margins of 10 and two
    // columns without a width, one is (210 - 20) / 2 = 95 mm, and column 1 starts at 95 mm.
    double columnX(int col) const
    {
        const PageDef& p = *cur_->def;
        if (col < p.columnPositions.size())
            return mmToPx(p.columnPositions[col]);
        const double width = p.columnWidth > 0 ? p.columnWidth
                                               : (p.paperWidth - p.leftMargin - p.rightMargin) / std::max(1, p.columns);
        return mmToPx(width * col);
    }

    // Footers stand at fixed heights counted from the bottom of the sheet, whatever was printed
    // above them. This is the place where their aggregates are read and reset, so a page total
    // covers the rows printed up to here.
    void endPage(bool last)
    {
        if (cur_->columnFooter && cur_->columnFooter->def->visible) {
            // The column footer stands on top of the page footer: with the bottom at 1000, a page
            // footer of 40 and a column footer of 20 it is placed at 940.
            const double y = pageBottom() - cur_->columnFooter->def->height
                - (cur_->pageFooter && cur_->pageFooter->def->visible ? cur_->pageFooter->def->height : 0);
            placeBandAt(cur_->columnFooter, y, true);
        }
        RBand* pf = cur_->pageFooter;
        if (pf && (pageInDef_ > 1 || pf->def->printOnFirstPage) && (!last || pf->def->printOnLastPage))
            placeBandAt(pf, pageBottom() - pf->def->height, true);
        // The sheet has its final items by now. A stretch that moves on was taken off before, and
        // later steps add to newer sheets.
        if (in_.pageFinished)
            in_.pageFinished(out_, int(out_.pages.size()) - 1);
    }

    // The next sheet, or the next page column when the page has more. Inside a
    // kept-together stretch that began on this sheet, the stretch moves along.
    void newPage()
    {
        if (nextColumn())
            return;
        // The stretch moves when one is open, it has not moved before, it did not begin at the
        // top, and it began on this very sheet. On pages with several columns it stays where it
        // is.
        const bool move = keepDepth_ > 0 && !keepMoved_ && !keepAtStart_ && keepPage_ == out_.pages.size()
            && cur_->def->columns <= 1;
        std::vector<PreparedItem> moved;
        double movedHeight = 0;
        // startPage() closes the row of cells. When that row moves with the stretch it has to be
        // opened again below, or its next cell would start a new row.
        RBand* cells = cellBand_;
        if (move) {
            auto& items = out_.pages.back().items;
            // The items of the stretch are those from keepItem_ to the end. They must leave before
            // endPage(), which appends the footers of the old sheet to the same list.
            moved.assign(std::make_move_iterator(items.begin() + std::ptrdiff_t(keepItem_)),
                std::make_move_iterator(items.end()));
            items.erase(items.begin() + std::ptrdiff_t(keepItem_), items.end());
            movedHeight = curY_ - keepY_;
        }
        endPage(false);
        // Headers that began inside the stretch travel with it as items already, so they must not
        // be repeated as well. If one header was in the list when the stretch began and a group
        // header joined it inside, only the first is printed again.
        startPage(false, move ? keepReprint_ : size_t(-1));
        if (move) {
            // The stretch keeps its inner distances. If it began at 700 and the new sheet is free
            // from 120 on, its items move by -580; having been 150 tall, the next band goes to 120
            // + 150 = 270.
            const double dy = curY_ - keepY_;
            auto& items = out_.pages.back().items;
            for (PreparedItem& it : moved) {
                it.rect.translate(0, dy);
                items.push_back(std::move(it));
            }
            // One move per stretch. A stretch taller than a sheet then breaks like ordinary bands
            // the next time, instead of being pushed on again.
            keepMoved_ = true;
            curY_ += movedHeight;
            atPageStart_ = false;
            if (cells) {
                cellBand_ = cells;
                cellTop_ += dy;
            }
        }
    }

    // A stretch of bands to be kept on one sheet (KeepTogether): when a sheet
    // ends inside it, what of it was already placed moves to the next sheet
    // once. Stretches inside stretches belong to the outermost one.
    void beginKeep()
    {
        if (keepDepth_++ > 0)
            return;
        // Notes the place the stretch began: sheet, item, height and the number of repeated
        // headers. newPage() compares and subtracts these, so they must be taken before its first
        // band is printed.
        keepPage_ = out_.pages.size();
        keepItem_ = out_.pages.back().items.size();
        keepY_ = curY_;
        keepReprint_ = reprint_.size();
        keepMoved_ = false;
        // A stretch at the top of a sheet gains nothing by moving, unless the
        // report title took room on this sheet.
        keepAtStart_ = atPageStart_ && !titleOnPage_;
    }
    // Pairs with a beginKeep(). A missing call would leave the stretch open, and later bands would
    // be treated as part of it.
    void endKeep()
    {
        if (keepDepth_ > 0)
            --keepDepth_;
    }

    // A master row whose details have no rows at all is printed only with PrintIfDetailEmpty.
    bool detailsEmpty(RBand* b)
    {
        // Hidden detail bands are left out, and when there is no visible one the answer is false,
        // so the row prints. The test puts the detail datasets on their first row; runDataBand()
        // does that again before it prints them.
        bool any = false;
        for (RBand* d : b->details) {
            if (!d->def->visible)
                continue;
            any = true;
            if (d->dsName.isEmpty()) {
                if (d->def->rowCount > 0)
                    return false;
                continue;
            }
            IReportDataSet* ds = resolve(d->dsName, d->def->name);
            ds->first();
            if (!ds->eof())
                return false;
        }
        return any;
    }

    // Prints a data band with all that belongs to it: header, group headers, the rows with their
    // details through this same method, group footers and footer. Without a row nothing of it
    // appears, not even the header; a hidden band takes its details with it.
    void runDataBand(RBand* b)
    {
        if (!b->def->visible)
            return;
        IReportDataSet* ds = nullptr;
        if (!b->dsName.isEmpty()) {
            ds = resolve(b->dsName, b->def->name);
            ds->first();
        }
        const int fixedRows = b->def->rowCount;
        if (!ds && fixedRows > kMaxRows)
            throw ReportError(QStringLiteral("%1: %2 linhas pedidas (RowCount); o limite é 1.000.000.")
                                  .arg(b->def->name)
                                  .arg(fixedRows));
        // A band without a dataset repeats as often as RowCount says: with 3, rows 0, 1 and 2
        // print and row 3 is the end.
        auto atEnd = [&](int row) { return ds ? ds->eof() : row >= fixedRows; };
        if (atEnd(0))
            return;
        const bool hasHeader = b->header && b->header->def->visible;
        // A header with KeepTogether (or a data band with KeepHeader) is not
        // left alone at the foot of a sheet: it stays with the first row printed.
        bool headerKept = hasHeader && (b->header->def->keepTogether || b->def->keepHeader);
        // Ends the header's stretch once, after the first printed row or after the loop if no row
        // was printed. The flag keeps the second call from ending a stretch that belongs to
        // somebody else.
        auto releaseHeader = [&] {
            if (headerKept) {
                endKeep();
                headerKept = false;
            }
        };
        if (hasHeader) {
            if (headerKept)
                beginKeep();
            // The header joins the repeated ones after it has been printed. If printing it opens a
            // new sheet, it would otherwise appear there twice.
            printBand(b->header);
            if (b->header->def->reprintOnNewPage)
                reprint_.push_back(b->header);
        }
        const int ng = int(b->groups.size());
        std::vector<QVariant> groupValues(ng);
        // The condition is read from the row that is current at the call, so the dataset must
        // stand on the right row first. Errors get the name of the group header.
        auto groupValue = [&](int i) {
            try {
                return groupConditionValue(*b->groups[i]->def->compiledCondition);
            } catch (const ReportError& e) {
                throw ReportError(QStringLiteral("%1: %2").arg(b->groups[i]->def->name, e.message()));
            }
        };
        // Remembers which groups began a stretch, so that closing a group ends exactly the one it
        // opened.
        std::vector<char> kept(size_t(ng), 0);
        // Opens the groups from `from` inwards on the first row of the new group and stores the
        // values later rows are compared with. The first call passes no new pages, so the first
        // group stays below the header.
        auto openGroups = [&](int from, bool newPages) {
            for (int i = from; i < ng; ++i) {
                groupValues[i] = groupValue(i);
                RBand* g = b->groups[i];
                if (newPages && g->def->startNewPage && !atPageStart_)
                    newPage();
                if (g->def->keepTogether) {
                    beginKeep();
                    kept[size_t(i)] = 1;
                }
                printBand(g);
                if (g->def->reprintOnNewPage)
                    reprint_.push_back(g);
            }
        };
        // Closes from the innermost group outwards. The group header stops repeating after its
        // footer is printed, so a footer that falls on a new sheet still has its header above it.
        auto closeGroups = [&](int from) {
            for (int i = ng - 1; i >= from; --i) {
                if (b->groupFooters[i])
                    printBand(b->groupFooters[i]);
                dropReprint(b->groups[i]);
                if (kept[size_t(i)]) {
                    endKeep();
                    kept[size_t(i)] = 0;
                }
            }
        };
        openGroups(0, false);
        int row = 0;
        int printed = 0;
        const bool checkDetails = !b->def->printIfDetailEmpty && !b->details.empty();
        for (;;) {
            if (++rowsPrinted_ > kMaxRows)
                throw ReportError(QStringLiteral(
                    "O relatório passou de 1.000.000 linhas e foi interrompido. Restrinja a seleção e tente de novo."));
            if (!checkDetails || !detailsEmpty(b)) {
                // From the second printed row on, and not when the sheet is still unused, which
                // would leave it empty.
                if (printed > 0 && b->def->startNewPage && !atPageStart_)
                    newPage();
                // Rows skipped for their empty details get no number: of three rows with the
                // second skipped, the lines are 1 and 2.
                b->line = ++printed;
                currentLine_ = b->line;
                if (b->def->keepTogether)
                    beginKeep();
                // The row is counted after it has been printed. A break inside printBand() closes
                // the old sheet, and the totals in its footers must not include a row that goes to
                // the next one.
                printBand(b);
                releaseHeader();
                for (AggState* s : b->accumulate)
                    accumulate(*s);
                for (RBand* d : b->details)
                    runDataBand(d);
                if (b->def->keepTogether)
                    endKeep();
                // The details have put their own line numbers there; the group footers that follow
                // belong to this band.
                currentLine_ = b->line;
            }
            if (ds)
                ds->next();
            ++row;
            if (atEnd(row))
                break;
            int changed = -1;
            // Looks for the outermost group whose value changed. The groups inside it end as well,
            // even with equal values: with city and street, a new city closes and opens both,
            // while a new street alone leaves the city open.
            for (int i = 0; i < ng; ++i)
                if (!valuesEqual(groupValue(i), groupValues[i])) {
                    changed = i;
                    break;
                }
            if (changed >= 0) {
                bool footers = false;
                for (int i = changed; i < ng; ++i)
                    footers = footers || b->groupFooters[i];
                // Footers show the last row of their group.
                if (footers && ds)
                    ds->prior();
                // The dataset is one row back here, on the last row of the group that ends. It
                // must return to the new row before openGroups() reads the values of the next
                // group.
                closeGroups(changed);
                if (footers && ds)
                    ds->next();
                openGroups(changed, true);
            }
        }
        releaseHeader();
        closeGroups(0);
        // The header stops repeating before the footer prints, so a footer that opens a new sheet
        // stands there without it.
        if (hasHeader)
            dropReprint(b->header);
        if (b->footer)
            printBand(b->footer);
    }

    // A group condition that is only a report variable holding a text takes that
    // text as its expression ("AGRUPADOR" = 'VarToStr(<ds."FUNCODIGO">)'): the
    // caller chooses the grouping, and the engine's own evaluator reads it.
    QVariant groupConditionValue(const ExprNode& condition)
    {
        QVariant v = evaluate(condition, *this);
        // Only a bare variable of the caller or the template is treated this way. A built-in
        // variable, a field or a longer expression that yields text is compared as it is.
        if (condition.kind != ExprNode::Kind::Var || v.typeId() != QMetaType::QString
            || !isReportVariable(condition.name))
            return v;
        const QString text = v.toString();
        if (text.trimmed().isEmpty())
            return v;
        // Kept by the text and not by the variable's name, since the text may differ from one
        // evaluation to the next. At 256 texts the store is emptied, which costs parsing again but
        // bounds it.
        auto it = textExpressions_.find(text);
        if (it == textExpressions_.end()) {
            if (textExpressions_.size() >= 256)
                textExpressions_.clear();
            try {
                it = textExpressions_.insert(text, std::shared_ptr<ExprNode>(parseExpression(text)));
            } catch (const ReportError& e) {
                throw ReportError(QStringLiteral("Variável %1: %2").arg(condition.name, e.message()));
            }
        }
        const std::shared_ptr<ExprNode> node = it.value();
        return evaluate(*node, *this);
    }

    bool isReportVariable(const QString& name) const
    {
        if (in_.variables.contains(name.toLower()))
            return true;
        for (const auto& v : in_.tmpl->variables)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Takes out one entry, and does nothing for a header that was not set to repeat, so callers
    // need not ask first.
    void dropReprint(RBand* b)
    {
        auto it = std::find(reprint_.begin(), reprint_.end(), b);
        if (it != reprint_.end())
            reprint_.erase(it);
    }

    // Adds the current row of the data band to one aggregate. It must run while the dataset still
    // stands on the row that was printed.
    void accumulate(AggState& s)
    {
        const ExprNode& n = *s.node;
        // A count needs no argument and includes rows with null values.
        if (n.aggregate == AggCount) {
            ++s.count;
            return;
        }
        QVariant v;
        try {
            v = evaluate(*n.args[0], *this);
        } catch (const ReportError& e) {
            throw ReportError(QStringLiteral("Agregado: %1").arg(e.message()));
        }
        // Nulls are left out of the count as well as the sum: 10, null and 20 average to 15, not
        // 10.
        if (!v.isValid() || v.isNull())
            return;
        ++s.count;
        if (n.aggregate == AggMin) {
            if (!s.min.isValid() || s.min.isNull() || lessThan(v, s.min))
                s.min = v;
            return;
        }
        if (n.aggregate == AggMax) {
            if (!s.max.isValid() || s.max.isNull() || lessThan(s.max, v))
                s.max = v;
            return;
        }
        const int t = v.typeId();
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Short || t == QMetaType::UInt) {
            // An overflow stops the report with an error, because a total that wrapped around
            // would look like a valid number.
            if (__builtin_add_overflow(s.isum, v.toLongLong(), &s.isum))
                throw ReportError(QStringLiteral("Agregado: estouro de capacidade na soma de inteiros"));
            return;
        }
        s.integral = false;
        if (qv::data::Decimal::isDecimal(v)) {
            s.decimal = true;
            try {
                s.dsum += v.value<qv::data::Decimal>();
            } catch (const qv::data::EDatabaseError& e) {
                throw ReportError(QStringLiteral("Agregado: %1").arg(e.Message()));
            }
            return;
        }
        // One such value makes the whole total a double, whatever exact values came before or come
        // after.
        s.floating = true;
        s.sum += valueToNumber(v);
    }

    // The order for minimum and maximum. Numbers and dates compare by their number, two BCD values
    // exactly. With any other kind involved the texts are compared, where "10" comes before "9".
    static bool lessThan(const QVariant& a, const QVariant& b)
    {
        if ((isNumeric(a) || isDateLike(a)) && (isNumeric(b) || isDateLike(b))) {
            qv::data::Decimal x, y;
            if (qv::data::Decimal::isDecimal(a) && qv::data::Decimal::isDecimal(b)
                && qv::data::Decimal::fromVariant(a, x) && qv::data::Decimal::fromVariant(b, y))
                return x < y;
            return valueToNumber(a) < valueToNumber(b);
        }
        return valueToText(a) < valueToText(b);
    }

    // Evaluates a band into items (relative to the band) and returns its height.
    double buildBand(RBand* b, std::vector<PreparedItem>& items)
    {
        // The vectors and band_ set here describe the band being built and are overwritten by the
        // next call, so the items must be placed before another band is built. The page position
        // is not touched, which lets callers build first and decide on a break after.
        items.clear();
        const BandDef& d = *b->def;
        double height = d.height;
        bool grows = d.stretched;
        maxHeightItems_.clear();
        band_ = b;
        placed_.clear();
        for (const RObject& o : b->objects) {
            if (!o.def->visible)
                continue;
            try {
                Placed p{o.def, items.size(), 0, 0, 0};
                const double bottom = buildObject(o, items);
                p.last = items.size();
                if (o.def->stretch != StretchMode::None) {
                    grows = true;
                    // Growth is measured from the bottom in the design. A text shorter than its
                    // box gives 0, so objects do not move up.
                    p.growth = std::max(0.0, bottom - o.def->rect.bottom());
                }
                placed_.push_back(p);
            } catch (const ReportError& e) {
                throw ReportError(QStringLiteral("%1: %2").arg(o.def->name, e.message()));
            }
        }
        // The order counts: shifts need the growth of the objects, the band's height needs the
        // shifts, and the objects stretched to the band need its final height and their own final
        // top.
        shiftBelowGrown();
        moveShifted(items);
        if (grows)
            for (const Placed& p : placed_)
                height = std::max(height, objectBottom(p.def) + p.growth + p.shift);
        // Objects stretched to the band's height.
        for (size_t i : maxHeightItems_) {
            // Reaches from the item's top to the foot of the band, and does not make an item
            // shorter than it is.
            PreparedItem& it = items[i];
            it.rect.setHeight(std::max(it.rect.height(), height - it.rect.top()));
        }
        return height;
    }

    // An object of the band being built: its items and how far it grew and moved.
    struct Placed {
        const ObjectDef* def;
        size_t first, last; // its items
        double growth; // below its design height
        double shift; // moved down by the objects above it
    };

    // A line drawn upwards has a negative height, so the lower end can be either side of the
    // rectangle.
    static double objectBottom(const ObjectDef* d) { return std::max(d->rect.top(), d->rect.bottom()); }

    // Whether two objects share part of the band's width (a line of no width
    // shares the place it stands on).
    static bool sideBySide(const QRectF& a, const QRectF& b)
    {
        // Sides are put in order first, since widths may be negative. Touching is not sharing: 0
        // to 50 and 50 to 100 stand side by side without affecting each other.
        const double al = std::min(a.left(), a.right()), ar = std::max(a.left(), a.right());
        const double bl = std::min(b.left(), b.right()), br = std::max(b.left(), b.right());
        if (ar - al < 0.01)
            return al > bl && al < br;
        if (br - bl < 0.01)
            return bl > al && bl < ar;
        return al < br && bl < ar;
    }

    // Objects below one that grew move down with it, as their design puts them
    // under it: by what the objects above them grew and moved (`ShiftMode`
    // smAlways), only as far as an object above now reaches into them
    // (smWhenOverlapped), or not at all (smDontShift).
    void shiftBelowGrown()
    {
        bool any = false;
        for (const Placed& p : placed_)
            any = any || p.growth > 0;
        if (!any)
            return;
        // Walks the objects from top to bottom, so that the shift of an object above is final when
        // those below read it, and a push is handed down through a column of objects.
        std::vector<size_t> order(placed_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
            [this](size_t a, size_t b) { return placed_[a].def->rect.top() < placed_[b].def->rect.top(); });
        for (size_t k = 0; k < order.size(); ++k) {
            Placed& p = placed_[order[k]];
            if (p.def->shift == ShiftMode::DontShift)
                continue;
            const QRectF& r = p.def->rect;
            const double top = std::min(r.top(), r.bottom());
            for (size_t j = 0; j < k; ++j) {
                const Placed& above = placed_[order[j]];
                const QRectF& a = above.def->rect;
                if (!sideBySide(r, a))
                    continue;
                const double bottom = objectBottom(above.def);
                if (p.def->shift == ShiftMode::WhenOverlapped) {
                    // The object moves by the overlap alone. One above that ended at 18 and grew
                    // by 30 now ends at 48: an object at 40 moves by 8, and one at 60 stays.
                    if (std::min(a.top(), a.bottom()) < top)
                        p.shift = std::max(p.shift, bottom + above.growth + above.shift - top);
                } else if (bottom <= top + 0.5) {
                    // The full growth is passed on, so the gap of the design remains. With several
                    // objects above, the largest push counts and not their sum; half a pixel of
                    // overlap in the design still counts as below.
                    p.shift = std::max(p.shift, above.growth + above.shift);
                }
            }
        }
    }

    void moveShifted(std::vector<PreparedItem>& items)
    {
        for (const Placed& p : placed_)
            if (p.shift > 0)
                for (size_t i = p.first; i < p.last; ++i)
                    items[i].rect.translate(0, p.shift);
    }

    // Adds the items of one object, relative to the band, and returns its bottom, from which
    // buildBand() derives the growth. A box goes in before its text and a picture before its
    // frame.
    double buildObject(const RObject& o, std::vector<PreparedItem>& items)
    {
        const ObjectDef& d = *o.def;
        QRectF r = d.rect;
        switch (d.type) {
        case ObjectType::Rich:
            if (!d.richText.isEmpty() || (!d.dataField.isEmpty() && !d.dataSet.isEmpty()))
                return buildRich(o, items);
            [[fallthrough]];
        case ObjectType::Memo: {
            // Cleared before the text is expanded and read right after, because expandTemplate()
            // reports through this member and would leave the answer of the memo before.
            expandedText_ = false;
            const QString text = memoText(d);
            const bool fromText = expandedText_;
            const TextStyle& ts = out_.textStyles[o.textStyle];
            PreparedItem ti;
            ti.kind = PreparedItem::Text;
            ti.style = o.textStyle;
            double textHeight = 0;
            bool clip = false;
            if (!text.isEmpty()) {
                const bool rotated = d.rotation == 90 || d.rotation == 270;
                // A text turned by 90 or 270 degrees runs along the height of its box, so that is
                // the length its lines have.
                const double avail = (rotated ? r.height() : r.width()) - 2 * d.gapX;
                const bool needWidth = d.hAlign == HAlign::Right || d.hAlign == HAlign::Center;
                // The width is asked for when the text is centred or set to the right. It
                // describes one unbroken line, so a text broken by wrapping goes back to -1.
                ti.text = layoutText(text, o.textStyle, avail, d.wordWrap, clip, needWidth ? &ti.width : nullptr);
                if (ti.text.contains(QLatin1Char('\v')))
                    ti.width = -1;
                // Both kinds of break count. Three lines of height 16 with a spacing of 2 and a
                // gapY of 1 need 48 - 2 + 2 = 48.
                const int lines = int(ti.text.count(QLatin1Char('\n')) + ti.text.count(QLatin1Char('\v'))) + 1;
                textHeight = lines * ts.lineHeight - d.lineSpacing + 2 * d.gapY; // no spacing under the last line
                if (!rotated && textHeight > r.height() + 0.5 && d.stretch == StretchMode::None)
                    clip = true;
            }
            // The box grows to the text but does not shrink below its design.
            if (d.stretch == StretchMode::ActualHeight)
                r.setHeight(std::max(r.height(), textHeight));
            if (d.fill.isValid() || d.frame.sides) {
                PreparedItem box;
                box.kind = PreparedItem::Box;
                box.style = o.boxStyle;
                box.rect = r;
                // The index is noted before the item is added. The final height is not known yet,
                // and buildBand() comes back to these items when it is.
                if (d.stretch == StretchMode::MaxHeight)
                    maxHeightItems_.push_back(items.size());
                items.push_back(box);
            }
            if (!ti.text.isEmpty()) {
                ti.rect = r;
                // Clipping takes both a text that does not fit and an object that asks for it.
                if (clip && d.clipped)
                    ti.flags |= ItemClip;
                if (fromText)
                    ti.flags |= ItemTextValue;
                if (ti.text.contains(totalPagesPlaceholder()))
                    ti.flags |= ItemTotalPages;
                if (d.stretch == StretchMode::MaxHeight)
                    maxHeightItems_.push_back(items.size());
                items.push_back(std::move(ti));
            }
            // Stretched to the band's height, and the band as tall as its text
            // needs: the cells of a table row grow together.
            if (d.stretch == StretchMode::MaxHeight)
                return std::max(r.bottom(), r.top() + textHeight);
            return r.bottom();
        }
        case ObjectType::Line: {
            PreparedItem li;
            li.kind = PreparedItem::Line;
            li.style = o.boxStyle;
            li.rect = r; // from top-left to bottom-right (zero width or height: straight)
            // A line that is not diagonal becomes straight along its longer side: 200 by 1 is
            // horizontal. Equal sides also give a horizontal one.
            if (!d.diagonal) {
                if (std::fabs(r.width()) >= std::fabs(r.height()))
                    li.rect.setHeight(0);
                else
                    li.rect.setWidth(0);
            }
            items.push_back(li);
            return std::max(r.top(), r.bottom());
        }
        case ObjectType::Shape: {
            PreparedItem si;
            si.style = o.boxStyle;
            si.rect = r;
            switch (d.shape) {
            case ShapeKind::Rectangle:
                si.kind = PreparedItem::Box;
                break;
            case ShapeKind::RoundRectangle:
                si.kind = PreparedItem::RoundRect;
                // What `ref` means goes with the item's kind: the corner curve here, elsewhere a
                // place in the lists of polygons, images, barcodes or rich texts.
                si.ref = int(std::lround(d.curve));
                break;
            case ShapeKind::Ellipse:
                si.kind = PreparedItem::Ellipse;
                break;
            case ShapeKind::Triangle:
            case ShapeKind::Diamond:
            case ShapeKind::DiagonalDown:
            case ShapeKind::DiagonalUp: {
                // The points are fractions of the object's box, from 0 to 1, so the polygon does
                // not depend on the object's size.
                QPolygonF poly;
                if (d.shape == ShapeKind::Triangle)
                    poly << QPointF(0.5, 0) << QPointF(1, 1) << QPointF(0, 1);
                else if (d.shape == ShapeKind::Diamond)
                    poly << QPointF(0.5, 0) << QPointF(1, 0.5) << QPointF(0.5, 1) << QPointF(0, 0.5);
                else if (d.shape == ShapeKind::DiagonalDown)
                    poly << QPointF(0, 0) << QPointF(1, 1);
                else
                    poly << QPointF(0, 1) << QPointF(1, 0);
                si.kind = PreparedItem::Polygon;
                si.ref = int(out_.polygons.size());
                out_.polygons.push_back(poly);
                break;
            }
            }
            items.push_back(si);
            return r.bottom();
        }
        case ObjectType::Picture: {
            const int img = pictureFor(d);
            if (img >= 0) {
                PreparedItem pi;
                pi.kind = PreparedItem::Image;
                pi.ref = img;
                pi.rect = r;
                if (d.keepAspectRatio)
                    pi.flags |= ItemKeepAspect;
                if (d.center)
                    pi.flags |= ItemCenter;
                if (d.stretched)
                    pi.flags |= ItemStretch;
                items.push_back(pi);
            }
            if (d.frame.sides) {
                PreparedItem box;
                box.kind = PreparedItem::Box;
                box.style = o.boxStyle;
                box.rect = r;
                items.push_back(box);
            }
            return r.bottom();
        }
        case ObjectType::Barcode: {
            QString data;
            if (d.compiledExpression)
                data = valueToText(evaluate(*d.compiledExpression, *this));
            else if (d.compiledText)
                data = expandTemplate(*d.compiledText, nullptr);
            // No data means no barcode and no error, while data the symbology cannot carry stops
            // the report with a message.
            if (data.isEmpty())
                return r.bottom();
            // Nine points are 9 * 96 / 72 = 12 pixels. Qt gives -1 as point size for a font set in
            // pixels, and then its pixel size is taken.
            const double textPx = d.font.pointSizeF() > 0 ? d.font.pointSizeF() * 96.0 / 72.0 : d.font.pixelSize();
            // Everything that changes the drawn shape is part of the key, so equal barcodes share
            // one entry. A new property of the shape must be added here, or objects that differ in
            // it would get the same drawing.
            const QString key = d.barType + QLatin1Char('\x1f') + (d.showText ? QLatin1Char('1') : QLatin1Char('0'))
                + d.font.family() + QString::number(textPx) + QLatin1Char('\x1f') + data;
            int ref = barcodeCache_.value(key, -1);
            if (ref < 0) {
                BarcodeShape shape;
                QString error;
                if (!makeBarcode(d.barType, data, d.showText, shape, error))
                    throw ReportError(QStringLiteral("código de barras inválido \"%1\": %2").arg(data, error));
                shape.textFamily = d.font.family();
                shape.textPx = std::max(1.0, textPx);
                ref = int(out_.barcodes.size());
                out_.barcodes.push_back(std::move(shape));
                barcodeCache_.insert(key, ref);
            }
            PreparedItem bi;
            bi.kind = PreparedItem::Barcode;
            bi.ref = ref;
            bi.rect = r;
            bi.style = o.boxStyle;
            items.push_back(bi);
            return r.bottom();
        }
        }
        return r.bottom();
    }

    // Finds the picture in a field, in a file named by the text, or in the template, in that
    // order, and returns its place among the images or -1 for none. A missing field is an error,
    // an empty one is not.
    int pictureFor(const ObjectDef& d)
    {
        QByteArray bytes;
        QString key;
        if (!d.dataField.isEmpty() && !d.dataSet.isEmpty()) {
            IReportDataSet* ds = resolve(d.dataSet, d.name);
            const int idx = ds->fieldIndex(d.dataField);
            if (idx < 0)
                throw ReportError(QStringLiteral("Campo \"%1\" não encontrado em %2").arg(d.dataField, d.dataSet));
            if (ds->isEmpty())
                return -1;
            bytes = ds->bytes(idx);
            if (bytes.isEmpty())
                return -1;
            // Keyed by content, so a picture repeated on many rows is stored once. The hex digits
            // cannot be mistaken for the "file:" and "obj:" keys.
            key = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        } else if (d.compiledText) {
            const QString path = expandTemplate(*d.compiledText, nullptr).trimmed();
            if (path.isEmpty())
                return -1;
            key = QStringLiteral("file:") + path;
            auto it = imageCache_.find(key);
            if (it != imageCache_.end())
                return it.value();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                // A missing picture file leaves the picture empty, as a missing logo should.
                imageCache_.insert(key, -1);
                return -1;
            }
            bytes = f.readAll();
        } else if (!d.pictureData.isEmpty()) {
            // The address identifies the object within this pass, and saves hashing its data on
            // each row.
            key = QStringLiteral("obj:") + QString::number(quintptr(&d));
            auto it = imageCache_.find(key);
            if (it != imageCache_.end())
                return it.value();
            bytes = d.pictureData;
        } else {
            return -1;
        }
        auto it = imageCache_.find(key);
        if (it != imageCache_.end())
            return it.value();
        QImage img;
        // Data that is not a readable image leaves the place empty. The failure is remembered, so
        // the same bytes are not decoded again.
        if (!img.loadFromData(bytes)) {
            imageCache_.insert(key, -1);
            return -1;
        }
        const int idx = int(out_.images.size());
        out_.images.push_back(img);
        imageCache_.insert(key, idx);
        return idx;
    }

    // Only digits ("12345678000190"): a code, when a text value gives it.
    static bool isDigitText(const QString& s)
    {
        if (s.isEmpty())
            return false;
        for (const QChar c : s)
            if (!c.isDigit())
                return false;
        return true;
    }

    // Joins the literals and the values of a text. `memo` is null for barcodes and picture paths,
    // which then get no display format and no hiding of zeros.
    QString expandTemplate(const TextTemplate& t, const ObjectDef* memo)
    {
        QString out;
        for (const auto& seg : t.segments) {
            if (!seg.expr) {
                out += seg.literal;
                continue;
            }
            QVariant v;
            const bool fmt = memo && memo->displayFormat.isSet();
            if (seg.expr->kind == ExprNode::Kind::Field && !fmt) {
                // Without a format of the memo, the dataset decides how the field looks. With one,
                // the raw value is evaluated below instead, as a text already formatted could not
                // be formatted again.
                v = field(*seg.expr, true);
                // A text field's digits (a CNPJ) are a text, not a number.
                if (seg.expr->cacheDs && !seg.expr->cacheDs->isEmpty() && isDigitText(v.toString())
                    && seg.expr->cacheDs->value(seg.expr->cacheIndex).typeId() == QMetaType::QString)
                    expandedText_ = true;
            } else {
                v = evaluate(*seg.expr, *this);
                if (!fmt && v.typeId() == QMetaType::QString && isDigitText(v.toString()))
                    expandedText_ = true;
            }
            if (memo && memo->hideZeros && isNumeric(v) && v.toDouble() == 0.0)
                continue;
            out += fmt ? applyDisplayFormat(memo->displayFormat, v) : valueToText(v);
        }
        return out;
    }

    // A 96-per-inch surface: rich texts are laid out in design pixels whatever
    // the screen.
    static QPaintDevice* richSurface()
    {
        // 96 / 0.0254 = 3779.5, rounded to 3780 dots per metre, so one layout unit is one design
        // pixel.
        static QImage surface = [] {
            QImage i(4, 4, QImage::Format_RGB32);
            i.setDotsPerMeterX(3780);
            i.setDotsPerMeterY(3780);
            return i;
        }();
        return &surface;
    }

    // The value of a merge field "[<NAME>]": the field of that name in the
    // band's dataset, else in the object's.
    QString mergeValue(const QString& name, const ObjectDef& d)
    {
        // A header, footer or group band takes the dataset of its data band.
        const RBand* src = band_;
        // Walks up the owners until a band with a dataset is found; the last test stops at a band
        // that would own itself.
        while (src && src->dsName.isEmpty() && src->owner && src->owner != src)
            src = src->owner;
        IReportDataSet* bandDs = src && !src->dsName.isEmpty() ? resolve(src->dsName, src->def->name) : nullptr;
        for (IReportDataSet* ds : {bandDs, d.dataSet.isEmpty() ? nullptr : resolve(d.dataSet, d.name)}) {
            if (!ds)
                continue;
            const int i = ds->fieldIndex(name);
            if (i >= 0)
                return ds->displayText(i);
        }
        throw ReportError(
            QStringLiteral("o campo \"%1\" do texto formatado não existe no conjunto de dados da banda").arg(name));
    }

    double buildRich(const RObject& o, std::vector<PreparedItem>& items)
    {
        const ObjectDef& d = *o.def;
        QRectF r = d.rect;
        QByteArray source = d.richText;
        // Text stored in the object goes before the field. The reader takes bytes, so a field that
        // holds a string is turned into Windows-1252 first, while bytes pass as they are.
        if (source.isEmpty()) {
            IReportDataSet* ds = resolve(d.dataSet, d.name);
            const int f = ds->fieldIndex(d.dataField);
            if (f < 0)
                throw ReportError(QStringLiteral("o campo \"%1\" não existe em %2").arg(d.dataField, d.dataSet));
            const QVariant v = ds->value(f);
            source = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : qv::sys::toWindows1252(v.toString());
        }
        auto cached = richCache_.find(source);
        if (cached == richCache_.end()) {
            auto parsed = std::make_shared<QTextDocument>();
            parsed->setUndoRedoEnabled(false);
            parsed->documentLayout()->setPaintDevice(richSurface());
            parsed->setDefaultFont(d.font);
            try {
                qv::text::readRtf(source, parsed.get());
            } catch (const qv::text::RtfError& e) {
                throw ReportError(e.message());
            }
            // Bounds the memory when each row brings another text. Documents already in the report
            // are held there by their own shared pointers and survive the clearing.
            if (richCache_.size() > 64)
                richCache_.clear();
            cached = richCache_.insert(source, analyseRich(std::move(parsed)));
        }
        const std::shared_ptr<RichSource> src = cached.value();
        // The quick path. A negative result comes before anything was added to the items, so the
        // document path below can start over.
        if (src->simple) {
            const double h = buildRichRuns(o, *src, r, items);
            if (h >= 0)
                return h;
        }
        std::shared_ptr<QTextDocument> doc;
        static const QRegularExpression merge(QStringLiteral("\\[<([^<>\\[\\]]{1,64})>\\]"));
        if (src->hasMerge) {
            // The values are written into a copy, so that the cached document keeps its merge
            // fields for the next row.
            doc.reset(src->doc->clone());
            doc->documentLayout()->setPaintDevice(richSurface());
            QTextCursor c(doc.get());
            int guard = 0;
            while (guard++ < 10000) {
                // The search goes on behind the inserted value, so a value that itself looks like
                // a merge field is not replaced again. The name is the match without its two
                // brackets on either side: "[<NOME>]" has 8 characters, and 4 from position 2 give
                // NOME.
                c = doc->find(merge, c);
                if (c.isNull())
                    break;
                const QString name = c.selectedText().mid(2, c.selectedText().size() - 4);
                c.insertText(mergeValue(name, d));
            }
        } else {
            doc = src->doc;
            // Two holders are the cache entry and this variable. A third is an object printed
            // earlier, whose layout would change if the width were set on the same document.
            if (doc.use_count() > 2)
                doc.reset(doc->clone()); // one layout per printed object
            doc->documentLayout()->setPaintDevice(richSurface());
        }
        doc->setDocumentMargin(0);
        // The width has to be set before the size is asked, since the height follows from where
        // the lines break.
        doc->setTextWidth(std::max(1.0, r.width() - 2 * d.gapX));
        const double h = doc->size().height() + 2 * d.gapY;
        if (d.stretch != StretchMode::None)
            r.setHeight(std::max(r.height(), h));
        if (d.fill.isValid() || d.frame.sides) {
            PreparedItem box;
            box.kind = PreparedItem::Box;
            box.style = o.boxStyle;
            box.rect = r;
            if (d.stretch == StretchMode::MaxHeight)
                maxHeightItems_.push_back(items.size());
            items.push_back(box);
        }
        PreparedItem ri;
        ri.kind = PreparedItem::Rich;
        ri.style = o.textStyle;
        ri.rect = r;
        ri.ref = int(out_.richTexts.size());
        ri.text = doc->toPlainText();
        if (h > r.height() + 0.5)
            ri.flags |= ItemClip;
        out_.richTexts.push_back(std::move(doc));
        items.push_back(std::move(ri));
        return r.bottom();
    }

    // A rich text read once, with what a printed copy needs: when it is made of
    // plain paragraphs, the runs of text and merge fields of each, by format.
    struct RichSource {
        // The document as read, with its merge fields still in it.
        std::shared_ptr<QTextDocument> doc;
        bool hasMerge = false;
        bool simple = false;
        struct Segment {
            QString text; // literal text, or
            QString merge; // the name of a merge field
            // The place of the segment's format in `formats`.
            int format = 0;
        };
        struct Paragraph {
            std::vector<Segment> segments;
            int alignment = 0;
            double topMargin = 0, bottomMargin = 0;
            int blockFormat = 0; // the paragraph mark's format (an empty paragraph's height)
        };
        std::vector<Paragraph> paragraphs;
        // Shared with the printed copies, which refer to it by number and need no formats of their
        // own.
        std::shared_ptr<std::vector<QTextCharFormat>> formats;
    };

    static std::shared_ptr<RichSource> analyseRich(std::shared_ptr<QTextDocument> doc)
    {
        auto src = std::make_shared<RichSource>();
        src->doc = std::move(doc);
        const QTextDocument& d = *src->doc;
        src->hasMerge = d.toPlainText().contains(QStringLiteral("[<"));
        auto formats = std::make_shared<std::vector<QTextCharFormat>>();
        auto formatIndex = [&](const QTextCharFormat& f) {
            for (size_t i = 0; i < formats->size(); ++i)
                if ((*formats)[i] == f)
                    return int(i);
            formats->push_back(f);
            return int(formats->size() - 1);
        };
        static const QRegularExpression merge(QStringLiteral("\\[<([^<>\\[\\]]{1,64})>\\]"));
        // Tables and frames need the full layout, and so do texts of more than 64 paragraphs.
        bool simple = d.rootFrame()->childFrames().isEmpty() && d.blockCount() <= 64;
        for (QTextBlock b = d.begin(); simple && b.isValid(); b = b.next()) {
            const QTextBlockFormat bf = b.blockFormat();
            const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
            // Anything the runs have no place for sends the text to the document path: lists, side
            // margins, indents, justified lines, special line heights and forced page breaks.
            if (b.textList() || bf.leftMargin() != 0 || bf.rightMargin() != 0 || bf.textIndent() != 0
                || bf.indent() != 0 || (align & Qt::AlignJustify)
                || bf.lineHeightType() != QTextBlockFormat::SingleHeight
                || bf.pageBreakPolicy() != QTextFormat::PageBreak_Auto) {
                simple = false;
                break;
            }
            RichSource::Paragraph para;
            para.alignment = int(align ? align : Qt::AlignLeft);
            para.topMargin = bf.topMargin();
            para.bottomMargin = bf.bottomMargin();
            para.blockFormat = formatIndex(b.charFormat());
            // The format of each character, then runs cut at format changes and merge fields.
            const QString text = b.text();
            // Starts with the format of the paragraph mark, which remains wherever no fragment
            // covers the character.
            std::vector<int> at(size_t(text.size()), para.blockFormat);
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid())
                    continue;
                const QTextCharFormat cf = f.charFormat();
                if (cf.isImageFormat() || f.text().contains(QChar::ObjectReplacementCharacter)
                    || formats->size() > 128) {
                    simple = false;
                    break;
                }
                const int idx = formatIndex(cf);
                const int from = f.position() - b.position();
                for (int i = std::max(0, from); i < from + f.length() && i < int(text.size()); ++i)
                    at[size_t(i)] = idx;
            }
            if (!simple)
                break;
            // Cuts a stretch of plain text where the format changes, so that a segment has exactly
            // one.
            auto literal = [&](int from, int to) {
                for (int i = from; i < to;) {
                    int j = i;
                    while (j < to && at[size_t(j)] == at[size_t(i)])
                        ++j;
                    para.segments.push_back({text.mid(i, j - i), QString(), at[size_t(i)]});
                    i = j;
                }
            };
            int pos = 0;
            // "Total: [<VALOR>] reais" becomes the literal "Total: ", the merge field VALOR and
            // the literal " reais". The value will take the format of the opening bracket.
            for (auto m = merge.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch mm = m.next();
                literal(pos, int(mm.capturedStart()));
                para.segments.push_back({QString(), mm.captured(1), at[size_t(mm.capturedStart())]});
                pos = int(mm.capturedEnd());
            }
            literal(pos, int(text.size()));
            src->paragraphs.push_back(std::move(para));
        }
        src->simple = simple;
        if (!simple)
            src->paragraphs.clear();
        src->formats = std::move(formats);
        return src;
    }

    // A rich text of plain paragraphs as runs, its merge fields filled in.
    // Returns the object's bottom, or -1 when the text is too tall to go as
    // runs (the document path then lays it out, as it may split).
    double buildRichRuns(const RObject& o, const RichSource& src, QRectF r, std::vector<PreparedItem>& items)
    {
        // Fills in the values while building the ranges, so no document is copied for the row. The
        // object's box and the runs are handed over at the end, after the test that can still
        // refuse the text.
        const ObjectDef& d = *o.def;
        RichRuns runs;
        runs.font = src.doc->defaultFont();
        runs.width = std::max(1.0, r.width() - 2 * d.gapX);
        runs.formats = src.formats;
        runs.paragraphs.reserve(src.paragraphs.size());
        QString plain;
        for (const RichSource::Paragraph& sp : src.paragraphs) {
            RichRuns::Paragraph p;
            p.alignment = sp.alignment;
            p.topMargin = sp.topMargin;
            p.bottomMargin = sp.bottomMargin;
            for (const RichSource::Segment& seg : sp.segments) {
                QString t = seg.merge.isEmpty() ? seg.text : mergeValue(seg.merge, d);
                if (!seg.merge.isEmpty()) {
                    // A line end inside a value must stay within its paragraph, so it becomes a
                    // line separator. The carriage return goes first, or it would remain in the
                    // text.
                    t.remove(QLatin1Char('\r'));
                    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
                }
                if (t.isEmpty())
                    continue;
                // The start is the length so far, so the range has to be noted before the text is
                // appended.
                p.ranges.push_back({int(p.text.size()), int(t.size()), seg.format});
                p.text += t;
            }
            // An empty paragraph still takes up a line. The empty range carries the format that
            // gives its height.
            if (p.ranges.empty())
                p.ranges.push_back({0, 0, sp.blockFormat});
            if (&sp != &src.paragraphs.front())
                plain += QLatin1Char('\n');
            plain += QString(p.text).replace(QChar::LineSeparator, QLatin1Char('\n'));
            runs.paragraphs.push_back(std::move(p));
        }
        // Only a stretching text is measured here; painting clips the others to their box.
        if (d.stretch != StretchMode::None) {
            const double h = richRunsHeight(runs) + 2 * d.gapY;
            if (h > kMaxRunsHeight)
                return -1;
            r.setHeight(std::max(r.height(), h));
        }
        if (d.fill.isValid() || d.frame.sides) {
            PreparedItem box;
            box.kind = PreparedItem::Box;
            box.style = o.boxStyle;
            box.rect = r;
            if (d.stretch == StretchMode::MaxHeight)
                maxHeightItems_.push_back(items.size());
            items.push_back(box);
        }
        PreparedItem ri;
        ri.kind = PreparedItem::Rich;
        ri.flags = ItemRuns;
        ri.style = o.textStyle;
        ri.rect = r;
        ri.ref = int(out_.richRuns.size());
        ri.text = std::move(plain);
        out_.richRuns.push_back(std::move(runs));
        items.push_back(std::move(ri));
        return r.bottom();
    }

    QString memoText(const ObjectDef& d)
    {
        // A memo without expressions returns its stored text as it is.
        if (!d.allowExpressions || !d.compiledText || !d.compiledText->hasExpressions)
            return d.text;
        QString text = expandTemplate(*d.compiledText, &d);
        // A memo field's lines end as they were typed: CR LF, LF or a lone CR.
        if (text.contains(QLatin1Char('\r'))) {
            // The pairs go first. Replacing the single CR before them would turn one line end into
            // two.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        }
        return text;
    }

    double exactWidth(int style, const QString& s) const
    {
        return metrics_[size_t(style)]->horizontalAdvance(s) / kMeasureScale;
    }

    // Width of a text: the sum of its characters' advances (Latin texts), or the
    // shaped width when that sum is close to the room there is, so that wrapping
    // and clipping decide as painting will.
    double textWidth(int style, const QString& s, double avail)
    {
        // The table avoids a call to the font metrics for the common characters. A character
        // outside it has the whole text measured in one go.
        auto& table = advances_[size_t(style)];
        double w = 0;
        for (const QChar c : s) {
            const ushort u = c.unicode();
            if (u >= table.size())
                return exactWidth(style, s);
            float& a = table[u];
            if (a < 0)
                a = float(metrics_[size_t(style)]->horizontalAdvance(c) / kMeasureScale);
            w += a;
        }
        // A sum of single widths ignores kerning, so near the limit it could decide wrongly. With
        // 200 available the margin is 0.04 * 200 + 1 = 9: sums from 191 to 209 are measured
        // exactly.
        if (std::fabs(w - avail) <= 0.04 * std::max(avail, 1.0) + 1.0)
            return exactWidth(style, s);
        return w;
    }

    // Breaks the text into lines that fit avail; '\n' ends a paragraph and '\v'
    // a line broken by wrapping. clip is set when a line is wider than avail.
    QString layoutText(
        const QString& text, int style, double avail, bool wrap, bool& clip, float* singleWidth = nullptr)
    {
        // Short left-aligned texts that surely fit need no measuring.
        if (!singleWidth && text.size() * maxCharWidth_[size_t(style)] <= avail && !text.contains(QLatin1Char('\n')))
            return text;
        // A single paragraph that fits, or may not wrap, is finished here without splitting. The
        // line width is handed back on this path only.
        if (!text.contains(QLatin1Char('\n'))) {
            const double w = textWidth(style, text, avail);
            if (singleWidth)
                *singleWidth = float(w);
            if (w <= avail + 0.01)
                return text;
            if (!wrap) {
                clip = true;
                return text;
            }
        }
        const QStringList paras = text.split(QLatin1Char('\n'));
        QString out;
        for (int p = 0; p < paras.size(); ++p) {
            if (p > 0)
                out += QLatin1Char('\n');
            const QString& para = paras[p];
            if (para.isEmpty())
                continue;
            const double w = textWidth(style, para, avail);
            if (w <= avail + 0.01) {
                out += para;
                continue;
            }
            if (!wrap) {
                clip = true;
                out += para;
                continue;
            }
            // The layout works on the enlarged surface, so the room is multiplied by the same
            // factor. A word longer than the line is broken inside.
            QTextLayout layout(para, out_.textStyles[style].font, &measureSurface());
            QTextOption opt;
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            bool firstLine = true;
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(std::max(1.0, avail * kMeasureScale));
                QString piece = para.mid(line.textStart(), line.textLength());
                // The space at which a line was broken stays at its end and would push
                // right-aligned or centred text aside.
                while (piece.endsWith(QLatin1Char(' ')))
                    piece.chop(1);
                if (!firstLine)
                    out += QLatin1Char('\v');
                out += piece;
                firstLine = false;
            }
            layout.endLayout();
        }
        return out;
    }

    // A band and its chain of child bands (up to the first hidden one).
    void printBand(RBand* b, bool mayBreak = true)
    {
        // The bands of the chain decide on breaks one by one, so a child may land on the sheet
        // after its parent. A hidden band ends the chain.
        for (RBand* x = b; x && x->def->visible; x = x->child)
            printOne(x, mayBreak);
    }

    // Depends on the sheet being filled, as the first may have no footer. It has to be asked again
    // after newPage().
    double flowBottom() const { return pageBottom() - footerReserve(); }

    // Builds one band, finds room for it and moves the position below it. Bands printed at the top
    // of a sheet and calls without `mayBreak` are placed where they are, even when they run past
    // the foot.
    void printOne(RBand* b, bool mayBreak)
    {
        const bool dataBand = dataLevel(b->type) != 0;
        if (dataBand)
            currentLine_ = b->line;
        if (dataBand && b->def->columns > 1 && !inPageStart_) {
            printCell(b, mayBreak);
            return;
        }
        // Any band printed in the ordinary way ends an open row of cells; curY_ is already below
        // the tallest of them.
        cellBand_ = nullptr;
        double h = buildBand(b, scratch_);
        const bool breaks = mayBreak && !inPageStart_ && b->type != BandType::PageHeader
            && b->type != BandType::PageFooter && b->type != BandType::Overlay;
        if (breaks && curY_ + h > flowBottom() + 0.01) {
            // A band that may split starts here when a useful part of it fits.
            const bool splitHere = b->def->allowSplit && flowBottom() - curY_ >= kMinSplitRoom;
            // At the top of a sheet a new sheet gains nothing, unless the report title took room here.
            if ((!atPageStart_ || titleOnPage_) && !splitHere) {
                newPage();
                // Page numbers and the like belong to the new page.
                if (dataBand)
                    currentLine_ = b->line;
                // Has to be built again, not just moved: newPage() printed its headers through the
                // same scratch_, and the page number and page totals may have changed.
                h = buildBand(b, scratch_);
            }
            if (curY_ + h > flowBottom() + 0.01)
                h = placeSplit(scratch_, h);
        }
        // Placed before the aggregates are reset, with curY_ advanced between. After a split, only
        // the last part is left to place here and `h` is its height.
        place(scratch_, curY_, colX_);
        curY_ += h;
        if (!inPageStart_)
            atPageStart_ = false;
        for (AggState* s : b->contained)
            s->reset();
    }

    // Band columns: rows side by side, across then down; a row of cells is as
    // tall as its tallest cell.
    void printCell(RBand* b, bool mayBreak)
    {
        // Built before the row of cells is chosen, because the height decides whether a new row
        // still fits on the sheet.
        double h = buildBand(b, scratch_);
        // A new row starts for another band or when the last cell is taken. newPage() may also
        // have closed the row.
        if (cellBand_ != b || cellIndex_ >= b->def->columns) {
            cellBand_ = b;
            cellIndex_ = 0;
        }
        if (cellIndex_ == 0) {
            // A break is considered for the first cell alone. The others stand beside it and have
            // to stay on its sheet, even when one is taller.
            if (mayBreak && !atPageStart_ && curY_ + h > flowBottom() + 0.01) {
                newPage();
                currentLine_ = b->line;
                h = buildBand(b, scratch_);
                cellBand_ = b;
                cellIndex_ = 0;
            }
            cellTop_ = curY_;
            cellRowHeight_ = 0;
        }
        // Without a width the cell reaches to the right edge of its rightmost object.
        double width = b->def->columnWidth;
        if (width <= 0)
            for (const RObject& o : b->objects)
                width = std::max(width, o.def->rect.right());
        // With a width of 200 and a gap of 10, the third cell has index 2 and starts at 2 * 210 =
        // 420.
        place(scratch_, cellTop_, colX_ + cellIndex_ * (width + b->def->columnGap));
        cellRowHeight_ = std::max(cellRowHeight_, h);
        // The position follows the tallest cell so far, so whatever comes next starts below the
        // row even if it is not full.
        curY_ = cellTop_ + cellRowHeight_;
        ++cellIndex_;
        atPageStart_ = false;
        for (AggState* s : b->contained)
            s->reset();
    }

    // Places the part of a band's items that fits above the foot of the sheet,
    // and goes on to the next sheet (or column) with the rest, for as long as
    // it takes; returns the height of the last part, which the caller places.
    // Texts are cut between lines and rich texts between their lines; other
    // things that would be cut go whole to the next part, unless they are at
    // the top of a part already (taller than a sheet: they are cut there).
    double placeSplit(std::vector<PreparedItem>& items, double height)
    {
        for (int guard = 0; guard < kMaxPages; ++guard) {
            const double room = flowBottom() - curY_;
            // Less than one pixel of room would make a sheet without progress; the rest is then
            // returned as it is, and the caller places it.
            if (height <= room + 0.01 || room < 1.0)
                return height;
            std::vector<PreparedItem> here, rest;
            // A band of 300 with 120 of room leaves at least 180. Items that are moved whole or
            // need their gap again can make the rest taller.
            double restHeight = height - room;
            for (PreparedItem& it : items) {
                if (it.rect.bottom() <= room + 0.01) {
                    here.push_back(std::move(it));
                    continue;
                }
                // Lies wholly below the cut and only changes its origin: the next part begins
                // where this one ended.
                if (it.rect.top() >= room - 0.01) {
                    it.rect.translate(0, -room);
                    restHeight = std::max(restHeight, it.rect.bottom());
                    rest.push_back(std::move(it));
                    continue;
                }
                PreparedItem tail;
                if (splitItem(it, room, tail)) {
                    restHeight = std::max(restHeight, tail.rect.bottom());
                    here.push_back(std::move(it));
                    rest.push_back(std::move(tail));
                } else if (it.rect.top() <= 0.5 || it.kind == PreparedItem::Line) {
                    it.flags |= ItemClip;
                    here.push_back(std::move(it));
                } else {
                    // Starts at the top of the next part and is tried again there, where it has
                    // the whole sheet.
                    it.rect.translate(0, -it.rect.top());
                    restHeight = std::max(restHeight, it.rect.bottom());
                    rest.push_back(std::move(it));
                }
            }
            place(here, curY_, colX_);
            curY_ += room;
            atPageStart_ = false;
            // `items` is the caller's scratch_, which newPage() fills with headers. The rest waits
            // in its own vector and is put back after the call, not before.
            newPage();
            items = std::move(rest);
            height = std::max(restHeight, 0.0);
        }
        throw ReportError(QStringLiteral(
            "O relatório passou de 10.000 páginas e foi interrompido. Restrinja a seleção e tente de novo."));
    }

    // Cuts an item at `cut` (relative to its band): it keeps what is above,
    // `tail` gets the rest placed at the top of the next part. False when the
    // item cannot be cut there.
    bool splitItem(PreparedItem& it, double cut, PreparedItem& tail)
    {
        const double above = cut - it.rect.top();
        switch (it.kind) {
        case PreparedItem::Box: {
            // Copied before the item is shortened, so both parts keep the style and flags. The two
            // heights add up to the original one.
            tail = it;
            tail.rect = QRectF(it.rect.left(), 0, it.rect.width(), it.rect.bottom() - cut);
            it.rect.setHeight(above);
            return true;
        }
        case PreparedItem::Text: {
            const TextStyle& ts = out_.textStyles[size_t(it.style)];
            if (ts.rotation != 0 || ts.lineHeight <= 0)
                return false;
            // The reverse of the text's height: n lines take n * lineHeight - spacing + 2 * gapY.
            // With 50 above the cut, a gap of 1, spacing 2 and lines of 16, (50 - 2 + 2) / 16 =
            // 3.1 gives 3 lines. The small addend keeps an exact fit from being rounded down.
            const int fit = int(std::floor((above - 2 * ts.gapY + ts.spacing) / ts.lineHeight + 1e-6));
            QVector<int> breaks; // positions of the line ends
            for (int i = 0; i < it.text.size(); ++i)
                if (it.text[i] == QLatin1Char('\n') || it.text[i] == QLatin1Char('\v'))
                    breaks << i;
            // The cut needs at least one line above it and one below. A text whose lines all fit
            // has no break at that count.
            if (fit < 1 || fit > breaks.size())
                return false;
            // Five lines have 4 breaks. If 3 lines fit, the cut is at breaks[2] and 4 - 3 + 1 = 2
            // lines remain. The break character itself is dropped, as the new part begins a new
            // line anyway.
            const int at = breaks[fit - 1];
            tail = it;
            tail.text = it.text.mid(at + 1);
            tail.width = -1;
            const int tailLines = int(breaks.size()) - fit + 1;
            const double need = tailLines * ts.lineHeight - ts.spacing + 2 * ts.gapY;
            tail.rect = QRectF(it.rect.left(), 0, it.rect.width(), std::max(it.rect.bottom() - cut, need));
            it.text.truncate(at);
            it.width = -1;
            it.rect.setHeight(above);
            return true;
        }
        case PreparedItem::Rich: {
            if (it.flags & ItemRuns)
                return false; // short by construction: it moves whole
            const QTextDocument* doc = out_.richTexts[size_t(it.ref)].get();
            const double gapY = out_.textStyles[size_t(it.style)].gapY;
            // A part keeps the whole document and the height it starts from, so a text over
            // several sheets is one document shown through several windows.
            const double start = it.offset; // where this part begins in the text
            const double limit = start + above - gapY; // text that fits, in the text's coordinates
            double best = -1;
            QAbstractTextDocumentLayout* layout = doc->documentLayout();
            for (QTextBlock blk = doc->begin(); blk.isValid(); blk = blk.next()) {
                const QRectF br = layout->blockBoundingRect(blk);
                const QTextLayout* tl = blk.layout();
                for (int l = 0; tl && l < tl->lineCount(); ++l) {
                    // Searches for the lowest line end that still fits, below the start of this
                    // part. Line positions are relative to their block, so the block's top is
                    // added.
                    const double bottom = br.top() + tl->lineAt(l).rect().bottom();
                    if (bottom > start + 0.5 && bottom <= limit + 0.01)
                        best = std::max(best, bottom);
                }
            }
            if (best <= start)
                return false;
            tail = it;
            tail.offset = float(best);
            // For this kind of item the width field says where the part ends. The tail was copied
            // before, so it does not inherit that end.
            it.width = float(best); // this part ends there
            const double restText = doc->size().height() - best + 2 * gapY;
            tail.rect = QRectF(it.rect.left(), 0, it.rect.width(), std::max(it.rect.bottom() - cut, restText));
            it.rect.setHeight(above);
            it.flags |= ItemClip;
            tail.flags |= ItemClip;
            return true;
        }
        default:
            return false;
        }
    }

    // For bands with a fixed place, the overlay and the footers. The flow position stays as it is,
    // child bands are not followed, and the page column does not move it sideways.
    void placeBandAt(RBand* b, double y, bool)
    {
        if (!b || !b->def->visible)
            return;
        buildBand(b, scratch_);
        place(scratch_, y, 0);
        for (AggState* s : b->contained)
            s->reset();
    }

    // Turns places within the band into places on the sheet and hands the items over. `items` is
    // left empty, so scratch_ is ready for the next band.
    void place(std::vector<PreparedItem>& items, double y, double dx)
    {
        const double x = mmToPx(cur_->def->leftMargin) + dx;
        auto& dst = out_.pages.back().items;
        itemsPlaced_ += qint64(items.size());
        if (itemsPlaced_ > kMaxItems)
            throw ReportError(QStringLiteral("O relatório ficou grande demais (mais de 2.000.000 de elementos) e foi "
                                             "interrompido. Restrinja a seleção e tente de novo."));
        for (PreparedItem& it : items) {
            it.rect.translate(x, y);
            dst.push_back(std::move(it));
        }
        items.clear();
    }

    struct ObjStyles {
        int text = -1;
        int box = -1;
    };

    const PrepareInput& in_;
    PreparedReport& out_;
    std::vector<std::unique_ptr<RPage>> pages_;
    QHash<const ObjectDef*, ObjStyles> styles_;
    std::vector<std::unique_ptr<QFontMetricsF>> metrics_;
    bool expandedText_ = false; // the memo just expanded holds a text value that looks like a number
    std::vector<QFont> fonts_;
    std::vector<double> maxCharWidth_;
    std::vector<std::vector<float>> advances_;
    std::vector<std::unique_ptr<AggState>> aggs_;
    QHash<const ExprNode*, AggState*> aggByNode_;
    QHash<QString, IReportDataSet*> resolved_;
    // From a dataset name in the template to the one the caller gave the band, keyed in lower
    // case. Filled while the pages are built, before the bands are printed.
    QHash<QString, QString> rebound_;
    QSet<IReportDataSet*> opened_;
    QHash<QString, std::shared_ptr<ExprNode>> varCache_;
    QHash<QString, std::shared_ptr<ExprNode>> textExpressions_; // group conditions held by variables
    QHash<QString, int> imageCache_;
    QHash<QString, int> barcodeCache_;
    // Headers to repeat on the next sheets and columns, outermost first, which is also the order
    // they are printed in.
    std::vector<RBand*> reprint_;
    // The items of the band being printed, shared by the printing methods. A call that prints
    // something else in between destroys its content.
    std::vector<PreparedItem> scratch_;
    std::vector<size_t> maxHeightItems_;
    RBand* band_ = nullptr; // the band being built
    QHash<QByteArray, std::shared_ptr<RichSource>> richCache_; // rich texts read, by their RTF
    RPage* cur_ = nullptr;
    double curY_ = 0;
    // The number shown to the reader. It runs on over the pages of the template unless one resets
    // it, whereas pageInDef_ counts the sheets of the current page alone and tells the first of
    // them.
    int pageNumber_ = 0;
    int pageInDef_ = 0;
    int currentLine_ = 0;
    int varDepth_ = 0;
    qint64 rowsPrinted_ = 0;
    qint64 itemsPlaced_ = 0;
    int knownTotal_ = 0;
    // Nothing but headers has been printed on this sheet or column yet, so a new page would gain
    // nothing.
    bool atPageStart_ = true;
    // The top of a sheet or column is being printed, and bands must not break.
    bool inPageStart_ = false;
    bool complexTotalPages_ = false;
    bool titleOnPage_ = false; // the report title was printed on this sheet
    // Page columns
    int pageCol_ = 0;
    double colX_ = 0;
    double columnTop_ = 0;
    // Band columns: the row of cells being filled
    RBand* cellBand_ = nullptr;
    int cellIndex_ = 0;
    double cellTop_ = 0;
    double cellRowHeight_ = 0;
    // KeepTogether
    int keepDepth_ = 0;
    size_t keepPage_ = 0; // pages prepared when the stretch began
    std::vector<Placed> placed_; // the objects of the band being built
    // Index of the stretch's first item on its sheet.
    size_t keepItem_ = 0;
    double keepY_ = 0;
    size_t keepReprint_ = 0;
    bool keepMoved_ = false;
    bool keepAtStart_ = false;
};

} // namespace

// Prepares the report into `out`, replacing what it held. Errors come as ReportError and leave
// `out` with the sheets made so far and `complete` false once the pass has begun.
void prepareReport(const PrepareInput& in, PreparedReport& out)
{
    if (!in.tmpl)
        throw ReportError(QStringLiteral("Nenhum modelo de relatório carregado"));
    int total = 0;
    {
        Engine probe(in, out);
        probe.scanTotalPages();
        if (probe.usesComplexTotalPages()) {
            // The total is used inside an expression: a first pass counts the pages.
            PrepareInput first = in;
            // The counting pass goes into its own report and must not announce its pages, which
            // are thrown away.
            first.pageFinished = nullptr;
            PreparedReport scratch;
            Engine counter(first, scratch);
            counter.run(0);
            total = scratch.pageCount();
        }
    }
    // A new engine, because totals, caches and positions of the counting pass must not carry over.
    // A total of 0 means unknown, and the marker is used.
    Engine engine(in, out);
    engine.run(total);
}

// The stored text is left with its marker, so the same item can be read during the preparation,
// giving "?", and later with the number.
QString PreparedReport::itemText(const PreparedItem& item) const
{
    if (!(item.flags & ItemTotalPages))
        return item.text;
    QString t = item.text;
    t.replace(totalPagesPlaceholder(), complete ? QString::number(pageCount()) : QStringLiteral("?"));
    return t;
}

// The text of a page in the order its items were placed, one item after the other and not sorted
// by position. A page out of range gives an empty text, and breaks made by wrapping become
// ordinary line ends.
QString PreparedReport::pageText(int page) const
{
    QString out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const PreparedItem& it : pages[size_t(page)].items) {
        if (it.kind != PreparedItem::Text && it.kind != PreparedItem::Rich)
            continue;
        QString t = itemText(it);
        t.replace(QLatin1Char('\v'), QLatin1Char('\n'));
        out += t + QLatin1Char('\n');
    }
    return out;
}

} // namespace qv::report
