// The template designer: the template document's round trip, every shipped
// template saved without edits and printed the same, a template with a script
// kept and never run, and editing through the window with mouse and keys.
#include "report_testing.h"

#include "platform/report/designer.h"
#include "platform/report/designerwindow.h"
#include "platform/report/error.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/report/templatedoc.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace qv::report;
using qv::report::testing::fixture;
using qv::report::testing::pdfText;

namespace {

// Records the boxes instead of showing them; questions are answered Yes.
struct DesignerBoxes {
    // Both handlers capture this object, so it has to stay where it was built for as long as they
    // are installed; the tests keep it as a local or as a fixture member. The handlers found in
    // place are kept, so that the destructor can put them back.
    DesignerBoxes()
    {
        previous = qv::ui::SetDialogHandler([this](const qv::ui::DialogRequest& r) {
            texts << r.text;
            return true;
        });
        previousChoice = qv::ui::SetChoiceHandler([this](const qv::ui::DialogRequest& r) {
            // The answer is read when the box comes up, not when the handler is installed, so a
            // test may set choice at any point before the action that asks.
            texts << r.text;
            return choice;
        });
    }
    // Instances must end in the reverse order of their creation: each restores what it found, and
    // ending an outer one first would bring back handlers of an object that is gone.
    ~DesignerBoxes()
    {
        qv::ui::SetDialogHandler(previous);
        qv::ui::SetChoiceHandler(previousChoice);
    }
    // Texts of both kinds of box, in the order they came up. Tests also join them into failure
    // messages, to show which box stopped a step.
    QStringList texts;
    // With No, closing a changed window leaves the file on disk untouched, so a test that wants
    // its changes written has to save them itself.
    qv::ui::Choice choice = qv::ui::Choice::No;
    qv::ui::DialogHandler previous;
    qv::ui::ChoiceHandler previousChoice;
};

// Walks two trees in step and names the place of a difference by its path: for a root given as
// "root", its children are reported under "root/" plus the root's element name. Node ids are not
// compared. An ASSERT here leaves only the current call, so after a mismatch in one child its
// siblings are still compared.
void expectSameTree(const TemplateNode& a, const TemplateNode& b, const QString& where)
{
    ASSERT_EQ(int(a.kind), int(b.kind)) << where.toStdString();
    EXPECT_EQ(a.name, b.name) << where.toStdString();
    EXPECT_EQ(a.text, b.text) << where.toStdString();
    EXPECT_EQ(a.attributes, b.attributes) << where.toStdString() << " " << a.name.toStdString();
    // Fatal, because the loop below indexes the children of b by the count of a.
    ASSERT_EQ(a.children.size(), b.children.size()) << where.toStdString() << " " << a.name.toStdString();
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSameTree(a.children[i], b.children[i], where + QLatin1Char('/') + a.name);
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so a test that
// depends on the content checks first that it is not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small PNG for picture fields.
QByteArray samplePng()
{
    // The picture is built the same way on each call, and a test relies on that: it writes one
    // result to a file and later compares the template's stored hex with a second call.
    QImage img(24, 12, QImage::Format_RGB32);
    img.fill(QColor(20, 90, 160));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which Qt could take it.
    img.save(&buf, "PNG");
    return out;
}

// Datasets for whatever a template reads: every field it names, three rows
// (numbers, or the texts given for "ds.FIELD").
std::map<QString, std::unique_ptr<MemoryDataSet>> dataFor(
    const ReportTemplate& t, const QHash<QString, QStringList>& texts = {})
{
    // Column names by dataset. They are gathered over the whole template before a dataset is
    // built, since a MemoryDataSet takes its columns when it is constructed.
    std::map<QString, QStringList> fields;
    QSet<QString> pictures;
    // Captures the dataset and the field of a reference such as dsEmpBloqFaturamento."TPEEMPRESA".
    // The opening angle bracket is optional, so references standing directly in a memo's square
    // brackets are found as well as those inside expressions.
    const QRegularExpression ref(QStringLiteral("<?([A-Za-z_][A-Za-z0-9_]*)\\.\"([A-Za-z0-9_]+)\""));
    for (const PageDef& p : t.pages)
        for (const BandDef& b : p.bands) {
            // The bare lookup creates the entry, so a band whose dataset is named by no object
            // still gets one, with no columns and three rows to repeat over.
            if (!b.dataSet.isEmpty())
                fields[b.dataSet];
            for (const ObjectDef& o : b.objects) {
                // Objects bound by DataSet and DataField need not mention the field in their text,
                // so the pattern below would not find them.
                if (!o.dataSet.isEmpty() && !o.dataField.isEmpty()) {
                    fields[o.dataSet] << o.dataField;
                    // Remembered under "ds.FIELD" because such a field has to receive image bytes;
                    // a number would not decode as a picture.
                    if (o.type == ObjectType::Picture)
                        pictures.insert(o.dataSet + QLatin1Char('.') + o.dataField);
                }
                // The band's condition is scanned again with each of its objects; the repeats this
                // adds are dropped by removeDuplicates below.
                for (const QString& text : {o.text, o.expression, b.condition}) {
                    auto it = ref.globalMatch(text);
                    while (it.hasNext()) {
                        const auto m = it.next();
                        fields[m.captured(1)] << m.captured(2);
                    }
                }
            }
        }
    std::map<QString, std::unique_ptr<MemoryDataSet>> out;
    for (auto& [name, cols] : fields) {
        // A field used by several memos was added once for each use. Left in, the repeats would
        // become extra columns and shift the numbers computed from the column index.
        cols.removeDuplicates();
        auto ds = std::make_unique<MemoryDataSet>(cols);
        for (int row = 0; row < 3; ++row) {
            QVariantList values;
            for (int c = 0; c < cols.size(); ++c) {
                const QString key = name + QLatin1Char('.') + cols[c];
                const QStringList given = texts.value(key);
                // Pictures come first, then the given texts, then numbers. The number is row * 10
                // + column + 1: column 0 of row 0 gets 1, and column 3 of row 2 gets 24. From the
                // eleventh column on, values repeat those of the next row (column 10 of row 0 is
                // 11, as is column 0 of row 1). Given texts are taken in turn by row, so a single
                // text fills all three rows.
                values << (pictures.contains(key) ? QVariant(samplePng())
                        : given.isEmpty()         ? QVariant(row * 10 + c + 1)
                                                  : QVariant(given.value(row % given.size())));
            }
            ds->appendRow(values);
        }
        // The map owns the datasets while the report is given bare pointers to them, so a caller
        // keeps the map in scope until it has finished printing.
        out[name] = std::move(ds);
    }
    return out;
}

// Prints with the engine alone, without the designer. The rows are derived from the template
// itself, so two files holding the same template get the same data and their PDFs can be compared.
// Returns the path it was given, which lets the call stand inside another one.
QString printToPdf(const QString& templateFile, const QString& pdf)
{
    Report rep;
    rep.loadFromFile(templateFile);
    auto data = dataFor(rep.reportTemplate());
    for (auto& [name, ds] : data)
        rep.registerDataSet(name, ds.get());
    // The value goes in as a quoted text, not as a bare word, in the same form as the 'Suporte'
    // with its own quotes that the designer options carry in the window tests.
    rep.setVariable(QStringLiteral("Usuario"), Report::quoted(QStringLiteral("Suporte")));
    rep.exportPdf(pdf);
    return pdf;
}

// Pages count from 1. A rendering that cannot be loaded gives a null image, which callers have to
// check before they rely on a comparison. The name tells apart the images of different templates,
// since several renderings are made in one run.
QImage pageImage(const QString& pdf, int page, const QString& name)
{
    return QImage(qv::report::testing::pdfPageToPng(pdf, page, name));
}

// The buttons argument is the state after the event, as Qt expects: the left button for a press or
// a move while dragging, none for a release. The button that caused the event is worked out here,
// and a move has none.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    // sendEvent delivers at once and does not take the event over, so it can live on the stack,
    // and the widget has already reacted when this returns.
    QApplication::sendEvent(w, &e);
}

// A press, four moves and a release, so that the widget sees a drag under way and not a jump. For
// a drag of (41, 9) the moves stand at (10, 2), (21, 5), (31, 7) and (41, 9) from the start:
// QPoint rounds on division, and multiplying first makes the last move land exactly on the end
// point.
void dragOn(QWidget* w, QPoint from, QPoint to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        sendMouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Declared ahead because named() calls it before its definition.
quint32 idByName(const TemplateNode& n, const QString& name);

// The designer's calls take ids, so the name is resolved to an id in its document first.
TemplateNode* named(ReportDesigner& d, const QString& name)
{
    return d.node(idByName(d.document().root, name));
}

// Depth first and in document order, so the first of two equal names wins. Returns 0 when no
// element has the name; the tests use that value to check that an object is gone, and the
// recursion uses it to go on to the next child.
quint32 idByName(const TemplateNode& n, const QString& name)
{
    if (n.isElement() && n.attribute(u"Name") == name)
        return n.id;
    for (const TemplateNode& c : n.children)
        if (quint32 id = idByName(c, name))
            return id;
    return 0;
}

// Looks only at the top level of the two folders. A folder that is not there adds nothing, so a
// caller that has to know something was tested must check the count itself.
QStringList shippedTemplates()
{
    QStringList out;
    for (const char* folder : {"resources/relatorios", "core/report/modelos"}) {
        QDirIterator it(qv::testing::sourceDir() + QLatin1Char('/') + QString::fromLatin1(folder),
            {QStringLiteral("*.fr3")}, QDir::Files);
        while (it.hasNext())
            out << it.next();
    }
    // QDirIterator promises no order; sorting keeps the runs and their messages alike from one
    // machine to the next.
    out.sort();
    return out;
}

// Holds the time still, so that dates and times printed by two runs of a report are equal. The
// member order matters: scoped is built from clock, so clock must be created before it and
// destroyed after it.
struct FixedDesignerClock {
    qv::sys::FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 30))};
    qv::sys::ScopedClock scoped{clock};
};

} // namespace

TEST(TemplateDocument, KeepsWhatTheEngineDoesNotReadAndRefusesWhatIsNoTemplate)
{
    const QByteArray original = readAll(fixture(QStringLiteral("designer_script.fr3")));
    ASSERT_FALSE(original.isEmpty());
    const TemplateDocument first = readTemplateDocument(original);
    const QByteArray written = writeTemplateDocument(first);
    const TemplateDocument second = readTemplateDocument(written);
    expectSameTree(first.root, second.root, QStringLiteral("root"));
    // The prolog is what stands before the root element and is not part of the root's tree, so
    // expectSameTree does not see it and it is compared here.
    ASSERT_EQ(second.prolog.size(), first.prolog.size());
    EXPECT_EQ(second.prolog.back().text, QStringLiteral(" written by another designer "));
    // Writing again gives the same bytes: nothing drifts from save to save.
    EXPECT_EQ(writeTemplateDocument(second), written);
    // The script is an attribute of the root element and travels through reading and writing like
    // any other text.
    EXPECT_TRUE(first.root.attribute(u"ScriptText.Text").contains(QStringLiteral("TFileStream.Create")));
    // The engine reads the same pages from the written file.
    const ReportTemplate a = parseTemplate(original), b = parseTemplate(written);
    ASSERT_EQ(a.pages.size(), b.pages.size());
    EXPECT_EQ(a.pages[0].bands.size(), b.pages[0].bands.size());
    EXPECT_EQ(b.scriptText, a.scriptText);

    // One refused input and a piece of the message it must give, so that an input refused for the
    // wrong reason also fails.
    struct Bad {
        QByteArray xml;
        const char* says;
    };
    // The opening tags are not closed either. Expecting the message about levels and not the one
    // about a line shows that the depth limit stops the reading before the end of the data is
    // reached.
    QByteArray deep;
    for (int i = 0; i < kMaxTemplateDepth + 5; ++i)
        deep += "<a>";
    const Bad bad[] = {{"", "arquivo vazio"}, {"<TfrxReport><TfrxReportPage></TfrxReport>", "linha"}, {deep, "níveis"},
        {"<Outro/>", "elemento principal"}, {"<TfrxReport/>", "nenhuma página"}};
    for (const Bad& c : bad) {
        try {
            parseTemplate(c.xml);
            // Reached only when nothing was thrown. The text is cut to 40 characters because the
            // nested case is long.
            ADD_FAILURE() << "accepted " << c.xml.left(40).constData();
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
    }
}

TEST(TemplateDesigner, EveryShippedTemplatePrintsTheSameAfterASaveWithoutEdits)
{
    // The two prints of a template are compared by text and by pixel, so both have to be made at
    // the same moment.
    FixedDesignerClock clock;
    DesignerBoxes boxes;
    QTemporaryDir dir;
    const QStringList templates = shippedTemplates() << fixture(QStringLiteral("empresas.fr3"));
    // The fixture counts as one, so at least two shipped templates must have been found; with
    // none, the loop would check next to nothing and still pass.
    ASSERT_GE(templates.size(), 3);
    for (const QString& path : templates) {
        SCOPED_TRACE(path.toStdString());
        const QString base = QFileInfo(path).completeBaseName();
        const QString copy = dir.filePath(base + QStringLiteral(".fr3"));
        ASSERT_TRUE(QFile::copy(path, copy));
        ReportDesigner designer({});
        ASSERT_TRUE(designer.openFile(copy));
        // Opening alone must not count as a change, or the user would be asked to save a file that
        // was only looked at.
        EXPECT_FALSE(designer.isModified());
        // The save is made although nothing changed, because the file the designer writes is what
        // the rest of the loop compares with the source.
        ASSERT_TRUE(designer.save());
        // The same tree, and the same output.
        expectSameTree(readTemplateDocument(readAll(path)).root, readTemplateDocument(readAll(copy)).root, base);
        const QString before = printToPdf(path, dir.filePath(base + QStringLiteral("-antes.pdf")));
        const QString after = printToPdf(copy, dir.filePath(base + QStringLiteral("-depois.pdf")));
        const QString text = pdfText(before);
        // Two empty texts would be equal too, so the text of the first print must hold something
        // for the next check to mean anything.
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_EQ(pdfText(after), text);
        const int pages = qv::report::testing::pdfPageCount(before);
        ASSERT_EQ(qv::report::testing::pdfPageCount(after), pages);
        for (int p = 1; p <= pages; ++p) {
            const QImage x = pageImage(before, p, QStringLiteral("designer-%1-antes-%2").arg(base).arg(p));
            const QImage y = pageImage(after, p, QStringLiteral("designer-%1-depois-%2").arg(base).arg(p));
            // Checking x is enough: if only y failed to load, it would differ from a valid x and
            // the next line would report it.
            ASSERT_FALSE(x.isNull());
            EXPECT_TRUE(x == y) << "page " << p;
        }
    }
}

TEST(TemplateDesigner, AScriptIsKeptAsTextNeverRunAndTheUserIsTold)
{
    // The mark that would show that the script ran. One left by an earlier run is removed first,
    // or the check after the window closes would fail for no reason of its own.
    const QString flag = QStringLiteral("/tmp/quilvane-designer-script-ran");
    QFile::remove(flag);
    DesignerBoxes boxes;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("script.fr3"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("designer_script.fr3")), copy));
    // QFile::copy carries over the permissions of the source, which may be read-only, and the
    // designer has to write this copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    DesignerOptions options;
    options.dataSets = {{QStringLiteral("dsEmpresa"), {QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL")}}};
    QString scriptLabel;
    QString previewText;
    // designReport returns only after its window has closed, so the steps are handed in through
    // the hook. The hook merely queues them with a zero timer: they run when the event loop turns,
    // after the call that showed the window has returned. The locals captured by reference stay
    // valid because the test is still inside designReport.
    const DesignerShownHook old = setDesignerShownHook([&](ReportDesigner* d) {
        QTimer::singleShot(0, d, [&, d] {
            scriptLabel = d->findChild<QLabel*>(QStringLiteral("lblScript"))->text();
            // A change and a save, the preview's output through the engine.
            d->select({idByName(d->document().root, QStringLiteral("Memo1"))});
            d->moveSelection(8, 0);
            // Built from the document as it stands in the window, before the save, so the unsaved
            // move is already part of it.
            const std::unique_ptr<Report> rep = d->previewReport();
            previewText = pdfText(rep->exportPdfData());
            // Saved before closing: the boxes answer No by default, and a close with changes
            // pending would drop the move that is checked below.
            d->save();
            d->Close();
        });
    });
    EXPECT_TRUE(designReport(copy, options));
    // The hook is global and captured locals of this test, so the former one goes back before they
    // end.
    setDesignerShownHook(old);
    EXPECT_FALSE(QFile::exists(flag));
    EXPECT_TRUE(previewText.contains(QStringLiteral("Relatório de ninguém"))) << previewText.toStdString();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("script"))) << boxes.texts.first().toStdString();
    EXPECT_FALSE(scriptLabel.isEmpty());
    // Everything but the moved memo is as it was: script, handlers, dialog page, unknown parts.
    const TemplateDocument before = readTemplateDocument(readAll(fixture(QStringLiteral("designer_script.fr3"))));
    TemplateDocument after = readTemplateDocument(readAll(copy));
    // The id is looked up in this document, because ids come from a reading and not from the file.
    TemplateNode* memo = findTemplateNode(after.root, idByName(after.root, QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->attribute(u"Left"), QStringLiteral("8"));
    // With the one intended change taken back, the whole tree can be compared in one go, and a
    // difference anywhere else shows up as a failure.
    memo->setAttribute(QStringLiteral("Left"), QStringLiteral("0"));
    expectSameTree(before.root, after.root, QStringLiteral("root"));
}

class DesignerWalk : public ::testing::Test {
protected:
    // Opens a writable copy of a shipped template in a visible window. The assertions are fatal so
    // that a test body does not start without a window and a canvas: googletest skips the body
    // when SetUp fails that way.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(
            qv::testing::sourceDir() + QStringLiteral("/resources/relatorios/RestricaoFinanceira.fr3"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        DesignerOptions o;
        // The order of the fields counts: the tests pick tree items by position, child 2 for
        // TPEEMPRESA and child 3 for TIPOBLOQUEIO.
        o.dataSets = {{QStringLiteral("dsEmpBloqFaturamento"),
            {QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("TPEEMPRESA"),
                QStringLiteral("TIPOBLOQUEIO")}}};
        o.variables = {{QStringLiteral("Usuario"), QStringLiteral("'Suporte'")}};
        designer = std::make_unique<ReportDesigner>(o);
        ASSERT_TRUE(designer->openFile(file));
        designer->show();
        designer->activateWindow();
        QApplication::setActiveWindow(designer.get());
        // The tests work out mouse positions from the widgets' geometry, which is settled only
        // once the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
        canvas = designer->canvas();
        canvas->setFocus();
    }
    // Hides the free function of the same name inside the fixture, where the designer is
    // understood.
    TemplateNode* named(const QString& name) { return designer->node(idByName(designer->document().root, name)); }
    // The name must exist in the document, because the node is used without a check. Attributes
    // come back as text, so the tests compare them with "40" and not with 40.
    QString attr(const QString& name, const char* a) { return named(name)->attribute(QLatin1String(a)); }
    // Press and release at one point with no move between them, so the canvas takes it as a click
    // and not as a drag.
    void click(QPoint at, Qt::KeyboardModifiers mods = {})
    {
        sendMouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        sendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
    }
    // Finds an inspector editor by its object name, which is "prop" plus the attribute, as in
    // propFont.Size. Assertions that return early do not compile in a function with a result, so a
    // widget that is not found is noted as a failure and null goes back to the caller.
    template <class T> T* prop(const char* name)
    {
        T* w = designer->inspector()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Selects the old text so that typing replaces it, and commits with Return. The focus goes
    // back to the canvas because the tests send their next shortcuts there.
    void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        canvas->setFocus();
    }
    // Runs `inDialog` on the next modal dialog of that name, once it shows.
    void whenModal(const char* name, std::function<void(QWidget*)> inDialog)
    {
        const QString n = QString::fromLatin1(name);
        // Must be set up before the action that opens the dialog, since that action does not
        // return while the dialog is open. The timer keeps firing inside the dialog's own event
        // loop and looks for it every 20 ms. It belongs to the designer, so one whose dialog never
        // comes up goes away with the window.
        auto* timer = new QTimer(designer.get());
        QObject::connect(timer, &QTimer::timeout, designer.get(), [timer, n, inDialog] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m->objectName() == n) {
                // Stopped before the callback runs: the callback may process events itself, and
                // the timer would otherwise fire again and enter it a second time. Deletion is
                // deferred because this code belongs to the timer's own connection.
                timer->stop();
                timer->deleteLater();
                inDialog(m);
            }
        });
        timer->start(20);
    }

    // Declared before file, whose initializer asks it for a path. Members end in reverse order, so
    // the folder is removed after the designer that works in it is gone.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Restricao.fr3"));
    DesignerBoxes boxes;
    // Declared after boxes and so destroyed before it: a box that comes up while the window is
    // torn down still finds the recording handlers and cannot stop the run.
    std::unique_ptr<ReportDesigner> designer;
    // Owned by the designer; set in SetUp and not deleted here.
    DesignerCanvas* canvas = nullptr;
};

TEST_F(DesignerWalk, MovesResizesEditsBindsGroupsUndoesAndPrintsWhatWasSaved)
{
    FixedDesignerClock clock;
    const QString out = qv::testing::outputDir(QStringLiteral("designer"));
    QTest::qWait(50);
    designer->grab().save(out + QStringLiteral("/designer-aberto.png"));

    // Moved with the mouse: snapped to the grid of 4 px.
    const quint32 codigo = idByName(designer->document().root, QStringLiteral("Codigo"));
    const QPoint c = canvas->centreOf(codigo);
    // Counted from 0, 41 px is 10.25 grid steps and snaps to 10, which is 40; 9 px is 2.25 steps
    // and snaps to 2, which is 8.
    dragOn(canvas, c, c + QPoint(41, 9));
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Left"), QStringLiteral("40"));
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Top"), QStringLiteral("8"));
    EXPECT_EQ(designer->selection(), QVector<quint32>{codigo});
    // Resized from its lower right handle.
    const QRectF r = canvas->widgetRect(canvas->objectRect(*designer->parentOf(codigo), *designer->node(codigo)));
    dragOn(canvas, r.bottomRight().toPoint(), r.bottomRight().toPoint() + QPoint(20, 4));
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Width"), QStringLiteral("76"));
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Height"), QStringLiteral("24"));
    // Keys: arrows move by the grid, Ctrl by a pixel, Shift resizes.
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
    // From 40, the plain arrow takes one grid step of 4 off and the arrow with Ctrl one pixel
    // more: 35. The height goes from 24 to 20 by one grid step.
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Left"), QStringLiteral("35"));
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Height"), QStringLiteral("20"));

    // A memo's text and font, through the inspector.
    click(canvas->centreOf(idByName(designer->document().root, QStringLiteral("Titulo"))));
    type(prop<QLineEdit>("propText"), QStringLiteral("Empresas bloqueadas"));
    type(prop<QLineEdit>("propFont.Size"), QStringLiteral("16"));
    prop<QCheckBox>("propFont.Italic")->click();
    EXPECT_EQ(attr(QStringLiteral("Titulo"), "Text"), QStringLiteral("Empresas bloqueadas"));
    // The inspector takes points while the template keeps a negative pixel height: 16 pt * 96 / 72
    // is 21.33, stored as -21.
    EXPECT_EQ(attr(QStringLiteral("Titulo"), "Font.Height"), QStringLiteral("-21"));
    EXPECT_EQ(attr(QStringLiteral("Titulo"), "Font.Style"), QStringLiteral("3"));

    // A field from the data tree, double-clicked with the data band selected.
    const quint32 master = idByName(designer->document().root, QStringLiteral("MasterData1"));
    click(canvas->bandCaptionPoint(master));
    EXPECT_EQ(designer->selection(), QVector<quint32>{master});
    QTreeWidget* tree = designer->dataTree();
    QTreeWidgetItem* dsItem = tree->topLevelItem(0)->child(0);
    ASSERT_EQ(dsItem->text(0), QStringLiteral("dsEmpBloqFaturamento"));
    // An item inside a closed branch has no rectangle on screen, so the dataset is opened and the
    // field scrolled into view before its position is read.
    dsItem->setExpanded(true);
    QTreeWidgetItem* fieldItem = dsItem->child(3);
    ASSERT_EQ(fieldItem->text(0), QStringLiteral("TIPOBLOQUEIO"));
    tree->scrollToItem(fieldItem);
    const QPoint fieldAt = tree->visualItemRect(fieldItem).center();
    // Qt's item views report a double click only for the item that was pressed last, so a plain
    // click on the field goes first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, fieldAt);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, fieldAt);
    ASSERT_EQ(designer->selection().size(), 1);
    TemplateNode* bound = designer->node(designer->selection().first());
    EXPECT_EQ(bound->attribute(u"DataField"), QStringLiteral("TIPOBLOQUEIO"));
    // The new object belongs to the band that was selected, not to the band that happens to be
    // first on the page.
    EXPECT_EQ(designer->parentOf(bound->id)->id, master);
    const QString boundName = bound->attribute(u"Name");
    // Narrowed so that the band keeps it on the paper.
    type(prop<QLineEdit>("propLeft"), QStringLiteral("600"));

    // A group header under the page header, its condition from the expression editor.
    click(canvas->bandCaptionPoint(idByName(designer->document().root, QStringLiteral("PageHeader1"))));
    // Prepared before the action is triggered, because the action opens the expression editor and
    // waits for it.
    whenModal("frmEditorExpressao", [](QWidget* dlg) {
        auto* items = dlg->findChild<QTreeWidget*>(QStringLiteral("tvItens"));
        QTreeWidgetItem* ds = items->topLevelItem(0)->child(0);
        ds->setExpanded(true);
        QTreeWidgetItem* tipo = ds->child(2);
        items->scrollToItem(tipo);
        // Lets the tree lay out the opened branch, so that the rectangle read next is the item's
        // final one.
        QApplication::processEvents();
        const QPoint at = items->visualItemRect(tipo).center();
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    designer->action(QStringLiteral("actBandaGroupHeader"))->trigger();
    const quint32 group = idByName(designer->document().root, QStringLiteral("GroupHeader1"));
    // A refusal would have been told in a box, so the recorded texts go into the failure message.
    ASSERT_NE(group, 0u) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(designer->node(group)->attribute(u"Condition"), QStringLiteral("<dsEmpBloqFaturamento.\"TPEEMPRESA\">"));
    // A memo placed in it with the text tool.
    designer->action(QStringLiteral("actObjetoMemo"))->trigger();
    const QRectF gr = canvas->widgetRect(canvas->bandRect(*designer->node(group)));
    // The tool waits for a click to know where the memo goes. The point lies 10 px right and 4 px
    // below the band's corner, inside the band, which is what makes the band its parent.
    click((gr.topLeft() + QPointF(10, 4)).toPoint());
    ASSERT_EQ(designer->selection().size(), 1);
    EXPECT_EQ(designer->parentOf(designer->selection().first())->id, group);
    type(prop<QLineEdit>("propText"), QStringLiteral("Grupo [dsEmpBloqFaturamento.\"TPEEMPRESA\"]"));
    type(prop<QLineEdit>("propWidth"), QStringLiteral("300"));
    QTest::qWait(50);
    designer->grab().save(out + QStringLiteral("/designer-editado.png"));

    // Undo takes back the last steps and redo brings them again (the window
    // active again after the dialogs, as the user's click makes it).
    designer->activateWindow();
    QApplication::setActiveWindow(designer.get());
    canvas->setFocus();
    // The whole template as bytes, so that the redo below is held to the full document and not to
    // a few attributes.
    const QByteArray edited = designer->templateData();
    // Three steps came after the group header: the memo placed, its text and its width. Three
    // undos take those back and leave the header; the fourth removes the header itself. An added
    // step between them changes these counts.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(named(QStringLiteral("GroupHeader1"))->attribute(u"Name"), QStringLiteral("GroupHeader1"));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(idByName(designer->document().root, QStringLiteral("GroupHeader1")), 0u);
    // One redo for each of the four undos, ending where edited was taken.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(designer->templateData(), edited);

    // Saved with Ctrl+S and printed by the engine.
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(designer->isModified());
    EXPECT_TRUE(designer->wasSaved());
    Report rep;
    rep.loadFromFile(file);
    MemoryDataSet rows({QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("TPEEMPRESA"),
        QStringLiteral("TIPOBLOQUEIO")});
    // The rows come ordered by TPEEMPRESA. The group starts anew where the value changes, at row 1
    // and at row 3, so each of the two values gets its header.
    rows.appendRow({1, QStringLiteral("Alfa Ltda"), QStringLiteral("ADMINISTRADA"), QStringLiteral("Financeiro")});
    rows.appendRow({2, QStringLiteral("Beta SA"), QStringLiteral("ADMINISTRADA"), QStringLiteral("Cadastral")});
    rows.appendRow({3, QStringLiteral("Gama ME"), QStringLiteral("AVULSA"), QStringLiteral("Financeiro")});
    rep.registerDataSet(QStringLiteral("dsEmpBloqFaturamento"), &rows);
    rep.setVariable(QStringLiteral("Usuario"), Report::quoted(QStringLiteral("Suporte")));
    const QString text = pdfText(rep.exportPdfData());
    EXPECT_TRUE(text.contains(QStringLiteral("Empresas bloqueadas"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grupo ADMINISTRADA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grupo AVULSA"))) << text.toStdString();
    // This word stands only in the TIPOBLOQUEIO column, so it can reach the page only through the
    // memo made from the data tree.
    EXPECT_TRUE(text.contains(QStringLiteral("Cadastral"))) << text.toStdString();
    EXPECT_TRUE(boundName.startsWith(QStringLiteral("Memo")));
}

TEST_F(DesignerWalk, CopiesPastesAndDeletesObjectsAndBands)
{
    const quint32 titulo = idByName(designer->document().root, QStringLiteral("Titulo"));
    click(canvas->centreOf(titulo));
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(designer->selection().size(), 1);
    TemplateNode* copy = designer->node(designer->selection().first());
    // Names stay unique within the template: the pasted memo takes the original name with a number
    // added.
    EXPECT_EQ(copy->attribute(u"Name"), QStringLiteral("Titulo1"));
    EXPECT_EQ(copy->attribute(u"Text"), designer->node(titulo)->attribute(u"Text"));
    EXPECT_EQ(copy->attribute(u"Top"), QStringLiteral("8"));
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(idByName(designer->document().root, QStringLiteral("Titulo1")), 0u);

    // A band with its objects, pasted below the band selected; the bands below move down.
    const quint32 header = idByName(designer->document().root, QStringLiteral("PageHeader1"));
    // Kept to see the band pushed down by the paste and, at the end, back in its place.
    const double masterTop = named(QStringLiteral("MasterData1"))->attribute(u"Top").toDouble();
    click(canvas->bandCaptionPoint(header));
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    TemplateNode* band = named(QStringLiteral("PageHeader2"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->elements().size(), 4u);
    // The objects inside a pasted band are renamed as well; otherwise the template would hold two
    // objects called CabCodigo.
    EXPECT_NE(idByName(designer->document().root, QStringLiteral("CabCodigo1")), 0u);
    EXPECT_GT(named(QStringLiteral("MasterData1"))->attribute(u"Top").toDouble(), masterTop);
    // The paste is a single step: one undo takes away the band and its objects together.
    designer->undo();
    EXPECT_EQ(idByName(designer->document().root, QStringLiteral("PageHeader2")), 0u);
    // A band moved by its caption, and with the keys.
    const QPoint caption = canvas->bandCaptionPoint(header);
    dragOn(canvas, caption, caption + QPoint(0, 21));
    EXPECT_EQ(named(QStringLiteral("PageHeader1"))->attribute(u"Top"), QStringLiteral("112"));
    QTest::keyClick(canvas, Qt::Key_Up);
    // One grid step up from where the drag left it: 112 - 4 = 108.
    EXPECT_EQ(named(QStringLiteral("PageHeader1"))->attribute(u"Top"), QStringLiteral("108"));
    // Two undos for the drag and the key. The drag was sent as four moves but counts as one step.
    designer->undo();
    designer->undo();
    EXPECT_EQ(named(QStringLiteral("MasterData1"))->attribute(u"Top").toDouble(), masterTop);
    // Everything undone: the template is as the file holds it, nothing to save.
    EXPECT_EQ(designer->templateData(), writeTemplateDocument(readTemplateDocument(readAll(file))));
    // Pasting and deleting Titulo1 was not undone, yet the document counts as unchanged, so what
    // matters is its content and not how many steps lie behind it.
    EXPECT_FALSE(designer->isModified());
    EXPECT_FALSE(designer->windowTitle().endsWith(QLatin1Char('*'))) << designer->windowTitle().toStdString();
    // The status line follows the selection.
    click(canvas->bandCaptionPoint(header));
    EXPECT_TRUE(
        designer->findChild<QLabel*>(QStringLiteral("lblStatus"))->text().contains(QStringLiteral("PageHeader1")));
    // Closing with changes asks, and No leaves the file as it was.
    QTest::keyClick(canvas, Qt::Key_Down);
    EXPECT_TRUE(designer->isModified());
    EXPECT_TRUE(designer->windowTitle().endsWith(QLatin1Char('*')));
    // Read before the close, so the comparison shows whether closing wrote anything.
    const QByteArray onDisk = readAll(file);
    boxes.choice = qv::ui::Choice::No;
    designer->close();
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Deseja salvar as alterações no modelo?")));
    EXPECT_EQ(readAll(file), onDisk);
}

TEST(TemplateDesigner, PageSettingsAndEveryObjectKindOnAPageOfSeveralBands)
{
    FixedDesignerClock clock;
    DesignerBoxes boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empresas.fr3"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("empresas.fr3")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // No datasets are offered here: the objects are added by kind and position, without a field
    // behind them.
    ReportDesigner d({});
    ASSERT_TRUE(d.openFile(file));
    EXPECT_TRUE(d.hasScript()); // the fixture's script is kept, not run
    d.resize(1300, 900);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const quint32 summary = idByName(d.document().root, QStringLiteral("ReportSummary1"));
    const ObjectType kinds[] = {ObjectType::Memo, ObjectType::Rich, ObjectType::Picture, ObjectType::Line,
        ObjectType::Shape, ObjectType::Barcode};
    // Steps of 110 px put the six objects at 0, 110 and so on up to 550, side by side on the
    // summary band.
    double x = 0;
    for (ObjectType k : kinds) {
        // addObject gives the new object's id, and 0 when nothing was added.
        EXPECT_NE(d.addObject(k, summary, QPointF(x, 0)), 0u);
        x += 110;
    }
    d.setZoom(0.75);

    QTest::qWait(50);
    d.grab().save(qv::testing::outputDir(QStringLiteral("designer")) + QStringLiteral("/designer-bandas.png"));
    // The page turned to landscape through its dialog.
    QTimer::singleShot(50, &d, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        // Millimetres as written in Brazil.
        EXPECT_EQ(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("edtLargura"))->text(), QStringLiteral("210,0 mm"));
        EXPECT_EQ(
            dlg->findChild<QDoubleSpinBox*>(QStringLiteral("edtMargemEsquerda"))->text(), QStringLiteral("10,0 mm"));
        auto* o = dlg->findChild<QComboBox*>(QStringLiteral("cbxOrientacao"));
        o->setCurrentIndex(1);
        // Called by name because the dialog is known here only as a QWidget, and accept is a slot
        // of QDialog.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    d.pageSettings();
    EXPECT_EQ(d.currentPageNode()->attribute(u"Orientation"), QStringLiteral("poLandscape"));
    // Turning the page swaps its sides: the width of 210 mm becomes 297 mm.
    EXPECT_EQ(d.currentPageNode()->attribute(u"PaperWidth"), QStringLiteral("297"));
    // Pages count from 0 in the designer, so this is the second one.
    d.setCurrentPage(1);
    EXPECT_EQ(d.currentPageNode()->attribute(u"Name"), QStringLiteral("Anexo"));
    QTest::qWait(50);
    d.grab().save(qv::testing::outputDir(QStringLiteral("designer")) + QStringLiteral("/designer-pagina2.png"));
    ASSERT_TRUE(d.save());
    // Every kind the engine prints is read back by it.
    Report rep;
    rep.loadFromFile(file);
    int objects = 0;
    for (const BandDef& b : rep.reportTemplate().pages[0].bands)
        if (b.name == QLatin1String("ReportSummary1"))
            objects = int(b.objects.size());
    // The six objects added above and the one the fixture's summary band already had.
    EXPECT_EQ(objects, 7);
    EXPECT_TRUE(rep.reportTemplate().pages[0].landscape);
    d.close();
}

TEST_F(DesignerWalk, RichTextsInTheRichEditorAndPicturesFromAFile)
{
    const quint32 summary = idByName(designer->document().root, QStringLiteral("ReportSummary1"));
    // A rich text placed with its tool, its text typed in the rich-text editor.
    designer->action(QStringLiteral("actObjetoRich"))->trigger();
    const QRectF sr = canvas->widgetRect(canvas->bandRect(*designer->node(summary)));
    // The first click with the tool active places the object; the point is taken from the summary
    // band's corner, so the band is its parent.
    click((sr.topLeft() + QPointF(420, 2)).toPoint());
    ASSERT_EQ(designer->selection().size(), 1);
    const quint32 rich = designer->selection().first();
    EXPECT_EQ(designer->node(rich)->name, QStringLiteral("TfrxRichView"));
    // Waits for the editor that the double click below opens; that call returns only after the
    // editor has closed.
    whenModal("frmEditorTextoFormatado", [](QWidget* dlg) {
        auto* edit = dlg->findChild<QTextEdit*>(QStringLiteral("RichEditControl"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Nota formatada"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->centreOf(rich));
    // The editor's content is stored as RTF source in an attribute, which is what the engine is
    // later asked to print.
    EXPECT_TRUE(designer->node(rich)->attribute(u"RichText").startsWith(QStringLiteral("{\\rtf")));

    // A picture from a file, kept in the template.
    const quint32 pic = designer->addObject(ObjectType::Picture, summary, QPointF(640, 0));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(samplePng());
    // Closed before the designer loads the file, so that the bytes are written out and not still
    // in the buffer.
    f.close();
    EXPECT_TRUE(designer->loadPicture(pic, png));
    // The template keeps the file's bytes unchanged, written as hexadecimal digits, and so no
    // longer depends on the picture file.
    EXPECT_EQ(designer->node(pic)->attribute(u"Picture.PropData"), QString::fromLatin1(samplePng().toHex()));
    ASSERT_TRUE(designer->save());

    Report rep;
    rep.loadFromFile(file);
    MemoryDataSet rows({QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("TPEEMPRESA"),
        QStringLiteral("TIPOBLOQUEIO")});
    // Registered without rows. The rich text stands in the report summary and is expected in the
    // output even when no data row is printed.
    rep.registerDataSet(QStringLiteral("dsEmpBloqFaturamento"), &rows);
    const QString text = pdfText(rep.exportPdfData());
    EXPECT_TRUE(text.contains(QStringLiteral("Nota formatada"))) << text.toStdString();
    bool picture = false;
    // Looks at the template as the engine read it: the hex digits must have become bytes that
    // decode to an image.
    for (const BandDef& b : rep.reportTemplate().pages[0].bands)
        for (const ObjectDef& o : b.objects)
            picture = picture || (o.type == ObjectType::Picture && !QImage::fromData(o.pictureData).isNull());
    EXPECT_TRUE(picture);
}

// Every shipped template filled with the longest texts the program gives its
// fields (and numbers elsewhere): no memo cuts its text, neither one that does
// not wrap and is too narrow nor one too short for its lines.
TEST(ShippedTemplates, NoMemoCutsTheLongestTextItReceives)
{
    FixedDesignerClock clock;
    // Keyed as dataFor expects, "dataset.FIELD", with one text for each of its three rows. Fields
    // not listed here get numbers, so a longer text introduced elsewhere has to be added for this
    // test to measure it.
    const QHash<QString, QStringList> longest = {
        // The copies of the ASO (medicine's ASO printing).
        {QStringLiteral("dsTempASO.VIA"),
            {QStringLiteral("1ª VIA - EMPRESA"), QStringLiteral("2ª VIA - FUNCIONÁRIO"),
                QStringLiteral("3ª VIA - MÉDICO COORDENADOR")}},
    };
    QStringList cut;
    for (const QString& path : shippedTemplates()) {
        SCOPED_TRACE(path.toStdString());
        Report rep;
        rep.loadFromFile(path);
        auto data = dataFor(rep.reportTemplate(), longest);
        for (auto& [name, ds] : data)
            rep.registerDataSet(name, ds.get());
        rep.setVariable(QStringLiteral("Usuario"), Report::quoted(QStringLiteral("Suporte")));
        // Laying out the pages is enough: the prepared items carry the clip flag, so no PDF is
        // written or read.
        rep.prepare();
        const PreparedReport& r = rep.prepared();
        for (int p = 0; p < r.pageCount(); ++p)
            for (const PreparedItem& it : r.pages[size_t(p)].items)
                if (it.kind == PreparedItem::Text && (it.flags & ItemClip))
                    cut << QStringLiteral("%1 p.%2 (%3, %4): %5")
                               .arg(QFileInfo(path).fileName())
                               .arg(p + 1)
                               .arg(it.rect.left())
                               .arg(it.rect.top())
                               .arg(r.itemText(it).left(60));
    }
    // A memo repeated at the same place with the same text on the same page gives equal lines; one
    // of them is enough in the message.
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// Every shipped template as a report writer meets it: every page reached from
// the start (its tab, the page list, Ctrl+PgDn and Ctrl+PgUp), the bands laid
// out one below the other as the engine prints them, a child band added below
// the first band with a text placed on it by the mouse, saved with Ctrl+S and
// printed: the engine prints the template's bands in the same order, and the
// new text too.
TEST(DesignerEveryTemplate, EveryPageReachedBandsApartAndABandAndATextAddedSavedAndPrinted)
{
    FixedDesignerClock clock;
    DesignerBoxes boxes;
    QTemporaryDir dir;
    const QString out = qv::testing::outputDir(QStringLiteral("designer"));
    for (const QString& path : shippedTemplates()) {
        const QString base = QFileInfo(path).completeBaseName();
        SCOPED_TRACE(base.toStdString());
        const QString file = dir.filePath(base + QStringLiteral(".fr3"));
        ASSERT_TRUE(QFile::copy(path, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // Read before the designer touches the file, as the reference for the page count here and
        // for the order of the bands at the end.
        const ReportTemplate before = parseTemplate(readAll(file));
        ReportDesigner d({});
        ASSERT_TRUE(d.openFile(file));
        d.resize(1600, 1000);
        d.show();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        DesignerCanvas* canvas = d.canvas();
        canvas->setFocus();
        QApplication::processEvents();
        auto* tabs = d.findChild<QTabBar*>(QStringLiteral("tabPaginas"));
        auto* list = d.findChild<QComboBox*>(QStringLiteral("cbxPaginas"));
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(list, nullptr);
        const int pages = d.pageCount();
        EXPECT_EQ(pages, int(before.pages.size()));
        EXPECT_EQ(tabs->count(), pages);
        EXPECT_EQ(list->count(), pages);
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_GE(tabs->height(), tabs->sizeHint().height());
        // A band's caption is drawn above its rectangle, so the caption's height is taken off the
        // top before it is compared with the bottom of the band before. The 0.01 allows for
        // rounding in the coordinates. Starting at 1 makes a page with no band or one band pass
        // without a comparison.
        const auto bandsApart = [&] {
            const auto bands = d.bands();
            for (size_t i = 1; i < bands.size(); ++i)
                EXPECT_GE(canvas->bandRect(*bands[i]).top() - DesignerCanvas::kCaption,
                    canvas->bandRect(*bands[i - 1]).bottom() - 0.01)
                    << "page " << d.currentPage() + 1 << ": " << bands[i]->attribute(u"Name").toStdString() << " over "
                    << bands[i - 1]->attribute(u"Name").toStdString();
        };
        bandsApart();
        if (base == QLatin1String("RelLaudoAudiometrico") || base == QLatin1String("PCMSO")) {
            QTest::qWait(20);
            d.grab().save(out + QStringLiteral("/designer-%1-pagina1.png").arg(base));
        }
        // Page 0 is open from the start and was checked above. At each step the designer, the tabs
        // and the list must agree on the page, whichever of them was used to change it.
        for (int p = 1; p < pages; ++p) {
            QTest::keyClick(canvas, Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(d.currentPage(), p);
            EXPECT_EQ(tabs->currentIndex(), p);
            EXPECT_EQ(list->currentIndex(), p);
            bandsApart();
            if (base == QLatin1String("PCMSO") && p == 2) {
                QTest::qWait(20);
                d.grab().save(out + QStringLiteral("/designer-PCMSO-pagina3.png"));
            }
        }
        QTest::keyClick(canvas, Qt::Key_PageDown, Qt::ControlModifier); // past the last: stays
        EXPECT_EQ(d.currentPage(), pages - 1);
        // With a single page there is nowhere to go back to, and pages - 2 would be -1.
        if (pages > 1) {
            QTest::keyClick(canvas, Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(d.currentPage(), pages - 2);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            EXPECT_EQ(d.currentPage(), 0);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_End);
            EXPECT_EQ(d.currentPage(), pages - 1);
            // The steps below work on the first page, so the test returns there after trying the
            // list.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            canvas->setFocus();
        }
        // The inspector's values read whole at this width (the first memo, by Tab).
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(canvas, Qt::Key_Tab);
            if (!d.selection().isEmpty() && d.node(d.selection().first())->kindName() == QLatin1String("memoview"))
                break;
        }
        if (!d.selection().isEmpty() && d.node(d.selection().first())->kindName() == QLatin1String("memoview")) {
            QApplication::processEvents();
            auto* color = d.inspector()->findChild<QPushButton*>(QStringLiteral("propFont.Color"));
            auto* bottom = d.inspector()->findChild<QCheckBox*>(QStringLiteral("propFrame.Bottom"));
            ASSERT_NE(color, nullptr);
            ASSERT_NE(bottom, nullptr);
            EXPECT_GE(color->width(), color->fontMetrics().horizontalAdvance(color->text()));
            const QWidget* view = d.findChild<QWidget*>(QStringLiteral("sbxInspetor"));
            // The two widgets have different parents, so both right edges are mapped to the window
            // before they are compared.
            EXPECT_LE(bottom->mapTo(&d, QPoint(bottom->width(), 0)).x(), view->mapTo(&d, QPoint(view->width(), 0)).x());
            EXPECT_GE(bottom->width(), bottom->sizeHint().width());
        }
        // A child band under the first band, a text on it.
        const auto bands = d.bands();
        ASSERT_FALSE(bands.empty());
        TemplateNode* first = bands.front();
        // The names are copied before the new band is added: firstName finds the band again, and
        // oldChild is the link the new band has to take over.
        const QString firstName = first->attribute(u"Name");
        const QString oldChild = first->attribute(u"Child");
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->bandCaptionPoint(first->id));
        ASSERT_EQ(d.selection(), QVector<quint32>{first->id});
        d.action(QStringLiteral("actBandaChild"))->trigger();
        ASSERT_EQ(d.selection().size(), 1);
        TemplateNode* child = d.node(d.selection().first());
        ASSERT_EQ(child->kindName(), QStringLiteral("child"));
        const QString childName = child->attribute(u"Name");
        EXPECT_EQ(named(d, firstName)->attribute(u"Child"), childName);
        // The new band goes into the chain like a list element: if the first band pointed to X, it
        // now points to the new band, and the new band points to X. Without the second link, X
        // would no longer be printed after the first band.
        EXPECT_EQ(child->attribute(u"Child"), oldChild);
        bandsApart();
        d.action(QStringLiteral("actObjetoMemo"))->trigger();
        const QRectF cr = canvas->widgetRect(canvas->bandRect(*child));
        // The point is 12 px right and 4 px below the corner of the new band's rectangle, which is
        // read after the band was added and the others made room.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, (cr.topLeft() + QPointF(12, 4)).toPoint());
        ASSERT_EQ(d.selection().size(), 1);
        EXPECT_EQ(d.parentOf(d.selection().first())->attribute(u"Name"), childName);
        auto* text = d.inspector()->findChild<QLineEdit*>(QStringLiteral("propText"));
        ASSERT_NE(text, nullptr);
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Texto novo do designer"));
        QTest::keyClick(text, Qt::Key_Return);
        auto* width = d.inspector()->findChild<QLineEdit*>(QStringLiteral("propWidth"));
        ASSERT_NE(width, nullptr);
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("300"));
        QTest::keyClick(width, Qt::Key_Return);
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(d.isModified());
        d.close();

        // The engine prints the bands it printed before in the same order.
        const ReportTemplate after = parseTemplate(readAll(file));
        ASSERT_EQ(after.pages.size(), before.pages.size());
        // The new child band is left out by its name, so what remains must be the old list in the
        // old order. Joined into one text, a difference shows both lists whole.
        for (size_t p = 0; p < before.pages.size(); ++p) {
            QStringList a, b;
            for (const BandDef& x : before.pages[p].bands)
                a << x.name;
            for (const BandDef& x : after.pages[p].bands)
                if (x.name != childName)
                    b << x.name;
            EXPECT_EQ(a.join(QLatin1Char(',')), b.join(QLatin1Char(','))) << "page " << p + 1;
        }
        const QString pdf = printToPdf(file, dir.filePath(base + QStringLiteral(".pdf")));
        // simplified() turns line breaks into single spaces, so the text is found even when it was
        // broken over two lines.
        EXPECT_TRUE(pdfText(pdf).simplified().contains(QStringLiteral("Texto novo do designer"))) << base.toStdString();
        EXPECT_FALSE(pageImage(pdf, 1, QStringLiteral("designer-%1-novo").arg(base)).isNull());
    }
}

namespace {

// The words of a PDF with their page and place (points), read with pdftotext -bbox.
struct PdfWord {
    // Counted from 1 by the page tags, in the order pdftotext writes them.
    int page;
    QRectF box;
    QString text;
};
// Without the program, or when it does not finish within the minute, there is no output to match
// and the result is empty; the caller requires a minimum number of compared words for that reason.
std::vector<PdfWord> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfWord> out;
    int page = 0;
    // One pattern matches both page starts and words, so the matches come in document order and
    // each word belongs to the page tag seen last. The static keeps the compiled pattern between
    // calls.
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        // The tool gives two corners while QRectF takes a corner and a size, hence the
        // subtractions. Only the ampersand is turned back from its escaped form; other escapes
        // stay, in the same way for both PDFs being compared.
        out.push_back({page, QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0),
            m.captured(5).replace(QLatin1String("&amp;"), QLatin1String("&"))});
    }
    return out;
}

// Words that occur once in the whole document, by text.
std::map<QString, PdfWord> singleWords(const std::vector<PdfWord>& words)
{
    // Counted over all pages first, because a word can be known to be single only after the last
    // one has been read.
    std::map<QString, int> count;
    for (const PdfWord& w : words)
        ++count[w.text];
    std::map<QString, PdfWord> out;
    // A word that occurs once can be paired with its counterpart in another PDF without doubt;
    // short ones, under five characters, are left out.
    for (const PdfWord& w : words)
        if (count[w.text] == 1 && w.text.size() >= 5)
            out.emplace(w.text, w);
    return out;
}

// A ruled line on a rendered page: horizontal (at y, from a to b) or vertical
// (at x, from a to b), in pixels.
struct Rule {
    bool horizontal;
    // The end b is exclusive: it is the first pixel after the run, so b - a is the length.
    int at, a, b;
};

// The ruled lines (frames, lines, the edges of fills) of a PDF page rendered at
// 80 dpi without smoothing: dark runs of at least 80 px across or 40 px down,
// runs of neighbouring rows or columns counted once. Text makes no such runs.
std::vector<Rule> pageRules(const QString& pdf, int page, const QString& prefix)
{
    const QString base = prefix + QStringLiteral("-regras-%1").arg(page);
    QProcess p;
    // With -singlefile the image is named after base plus ".png", with no page number added, which
    // is the name loaded below; base carries the page itself. Without smoothing a thin line keeps
    // its full darkness and passes the threshold. At 80 dpi, 80 px are one inch and 40 px half an
    // inch.
    p.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-aaVector"), QStringLiteral("no"),
            QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
            QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, base});
    p.waitForFinished(60000);
    const QImage img(base + QStringLiteral(".png"));
    std::vector<Rule> out;
    // A page that could not be rendered yields no rules, which is why the test asks for a minimum
    // number of them.
    if (img.isNull())
        return out;
    const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 140; };
    // Joins a run to a rule of the same direction that lies within 2 px and overlaps it. A frame 2
    // px thick on rows 100 and 101, from 50 to 400, becomes one rule at 100; the rule keeps the
    // position of its first row and grows only in length.
    const auto add = [&](bool horizontal, int at, int a, int b) {
        for (Rule& r : out)
            if (r.horizontal == horizontal && std::abs(r.at - at) <= 2 && a <= r.b && b >= r.a) {
                r.a = std::min(r.a, a);
                r.b = std::max(r.b, b);
                return;
            }
        out.push_back({horizontal, at, a, b});
    };
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width();) {
            // e ends on the first light pixel or at the edge. On a light pixel e equals x and the
            // scan moves on by one; after a run it continues behind the light pixel that ended it.
            // Either way x grows, so the loop ends.
            int e = x;
            while (e < img.width() && dark(e, y))
                ++e;
            if (e - x >= 80)
                add(true, y, x, e);
            x = e + 1;
        }
    // The same scan down each column, with half the length, as the sides of a table row are
    // shorter than its top.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height();) {
            int e = y;
            while (e < img.height() && dark(x, e))
                ++e;
            if (e - y >= 40)
                add(false, x, y, e);
            y = e + 1;
        }
    return out;
}

} // namespace

// The RTF export of three shipped reports, converted to PDF by a word
// processor (LibreOffice), has the pages of the direct PDF and its texts where
// the direct PDF has them: on the same page, at about the same height and
// distance from the left (no text pushed to the foot of a tall row).
TEST(ShippedTemplates, TheRtfInAWordProcessorPlacesTextsAsThePdf)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice, Debian's libreoffice-writer-nogui, in scripts/deps.sh) is not "
                        "installed: the RTF export is not converted";
    FixedDesignerClock clock;
    QTemporaryDir dir;
    const QString out = qv::testing::outputDir(QStringLiteral("report"));
    for (const char* name : {"PCMSO", "RelLaudoAudiometrico", "ClinicoASO"}) {
        SCOPED_TRACE(name);
        Report rep;
        rep.loadFromFile(
            qv::testing::sourceDir() + QStringLiteral("/resources/relatorios/%1.fr3").arg(QLatin1String(name)));
        auto data = dataFor(rep.reportTemplate());
        for (auto& [ds, rows] : data)
            rep.registerDataSet(ds, rows.get());
        rep.setVariable(QStringLiteral("Usuario"), Report::quoted(QStringLiteral("Suporte")));
        const QString direct = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(name)));
        rep.exportPdf(direct);
        // The word processor names its result after the input file, so this becomes "-rtf.pdf" and
        // does not overwrite the direct PDF in the same folder.
        const QString rtf = dir.filePath(QStringLiteral("%1-rtf.rtf").arg(QLatin1String(name)));
        rep.exportRtf(rtf);
        QProcess conv;
        conv.setProcessChannelMode(QProcess::MergedChannels);
        // The profile lives in the temporary folder, so the conversion neither depends on the
        // user's own profile nor collides with an instance that is already running.
        conv.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo-perfil")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                QStringLiteral("--outdir"), dir.path(), rtf});
        ASSERT_TRUE(conv.waitForFinished(240000));
        const QString converted = dir.filePath(QStringLiteral("%1-rtf.pdf").arg(QLatin1String(name)));
        // The exit code is not looked at; the file is the proof. The merged output of the program
        // goes into the message to explain a failed conversion.
        ASSERT_TRUE(QFile::exists(converted)) << conv.readAll().toStdString();
        // QFile::copy does not overwrite, so the result of an earlier run has to be removed before
        // the new one can take its name.
        QFile::remove(out + QStringLiteral("/rtf-%1.pdf").arg(QLatin1String(name)));
        QFile::copy(converted, out + QStringLiteral("/rtf-%1.pdf").arg(QLatin1String(name)));
        QFile::remove(out + QStringLiteral("/rtf-%1.rtf").arg(QLatin1String(name)));
        QFile::copy(rtf, out + QStringLiteral("/rtf-%1.rtf").arg(QLatin1String(name)));
        QFile::remove(out + QStringLiteral("/pdf-%1.pdf").arg(QLatin1String(name)));
        QFile::copy(direct, out + QStringLiteral("/pdf-%1.pdf").arg(QLatin1String(name)));
        qv::report::testing::pdfPageToPng(converted, 1, QStringLiteral("rtf-%1-1").arg(QLatin1String(name)));
        qv::report::testing::pdfPageToPng(direct, 1, QStringLiteral("pdf-%1-1").arg(QLatin1String(name)));

        EXPECT_EQ(qv::report::testing::pdfPageCount(converted), qv::report::testing::pdfPageCount(direct));
        const auto a = singleWords(pdfWords(direct));
        const auto b = singleWords(pdfWords(converted));
        int compared = 0;
        QStringList off;
        for (const auto& [text, w] : a) {
            const auto found = b.find(text);
            // Words that are split, joined or no longer single after the conversion have no
            // partner; they are passed over and do not count as compared.
            if (found == b.end())
                continue;
            ++compared;
            const PdfWord& v = found->second;
            // The places are in points, 72 to the inch: 14 points are about 5 mm in height and 24
            // points about 8.5 mm from the left.
            if (v.page != w.page || std::abs(v.box.bottom() - w.box.bottom()) > 14
                || std::abs(v.box.left() - w.box.left()) > 24)
                off << QStringLiteral("%1: página %2 (%3, %4) no PDF, %5 (%6, %7) no RTF")
                           .arg(text)
                           .arg(w.page)
                           .arg(w.box.left(), 0, 'f', 0)
                           .arg(w.box.bottom(), 0, 'f', 0)
                           .arg(v.page)
                           .arg(v.box.left(), 0, 'f', 0)
                           .arg(v.box.bottom(), 0, 'f', 0);
        }
        // Guards the next check: if hardly any words were extracted or paired, there would be
        // nothing out of place to find.
        EXPECT_GE(compared, 10);
        // One word in ten may be off, rounded down: of 57 compared words up to 5 are accepted.
        EXPECT_LE(off.size(), compared / 10) << compared << " compared\n" << off.join(QLatin1Char('\n')).toStdString();

        // The frames and lines: each ruled line of the direct PDF's pages is in
        // the word processor's, at about the same place and length.
        int rules = 0;
        QStringList missing;
        // At most the first four pages, since each one is rendered twice and scanned pixel by
        // pixel.
        const int pages = std::min(qv::report::testing::pdfPageCount(direct), 4);
        for (int page = 1; page <= pages; ++page) {
            const std::vector<Rule> want
                = pageRules(direct, page, dir.filePath(QStringLiteral("%1-pdf").arg(QLatin1String(name))));
            const std::vector<Rule> got
                = pageRules(converted, page, dir.filePath(QStringLiteral("%1-rtf").arg(QLatin1String(name))));
            for (const Rule& w : want) {
                ++rules;
                bool found = false;
                // A match lies within 5 px and covers at least 70% of the wanted length. For a
                // rule from 100 to 300, one from 120 to 310 shares 180 px where 140 are needed.
                // Rules that do not meet give a negative overlap and fail. Extra rules in the
                // converted page are not looked for.
                for (const Rule& g : got)
                    found = found
                        || (g.horizontal == w.horizontal && std::abs(g.at - w.at) <= 5
                            && std::min(g.b, w.b) - std::max(g.a, w.a) >= (w.b - w.a) * 7 / 10);
                if (!found)
                    missing << QStringLiteral("página %1: linha %2 em %3 de %4 a %5")
                                   .arg(page)
                                   .arg(w.horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                                   .arg(w.at)
                                   .arg(w.a)
                                   .arg(w.b);
            }
        }
        EXPECT_GE(rules, 3);
        // As with the words, a tenth may be absent: of 47 rules up to 4.
        EXPECT_LE(missing.size(), rules / 10) << rules << " ruled lines\n"
                                              << missing.join(QLatin1Char('\n')).toStdString();
    }
}

// The preview of a template whose datasets have no rows (a support session, or
// a page printed once per row): sample rows, and the preview says so; with the
// caller's rows, those.
TEST(TemplateDesigner, PreviewShowsSampleRowsWhereThereIsNoDataAndSaysSo)
{
    FixedDesignerClock clock;
    DesignerBoxes boxes;
    // Declared before the designer because the preview callback hands out a pointer to it, so it
    // has to outlive the window.
    MemoryDataSet nucleo({QStringLiteral("NUCRAZAOSOCIAL"), QStringLiteral("NUCLOGO")});
    nucleo.appendRow({QStringLiteral("Clínica Exemplo"), QVariant()});
    DesignerOptions o;
    o.dataSets = {{QStringLiteral("dsTempASO"), {QStringLiteral("VIA"), QStringLiteral("VIACODIGO")}},
        {QStringLiteral("dsNucleo"), {QStringLiteral("NUCRAZAOSOCIAL"), QStringLiteral("NUCLOGO")}}};
    // Null tells the designer that the caller has no data for that name, which is what leads it to
    // sample rows for dsTempASO.
    o.previewData
        = [&](const QString& name) -> IReportDataSet* { return name == QLatin1String("dsNucleo") ? &nucleo : nullptr; };
    ReportDesigner d(o);
    ASSERT_TRUE(d.openFile(qv::testing::sourceDir() + QStringLiteral("/resources/relatorios/ClinicoASO.fr3")));
    QString title;
    int pages = 0;
    // The hook can be called while the pages are still being prepared; the title and the count are
    // read only after that. Accepting closes the preview, and without it showPreview would not
    // return.
    qv::report::setPreviewHook([&](PreviewWindow& w) {
        if (w.preparing())
            return;
        title = w.windowTitle();
        pages = w.pageCount();
        w.accept();
    });
    d.showPreview();
    // Cleared because the hook captured locals of this test.
    qv::report::setPreviewHook(nullptr);
    EXPECT_TRUE(title.contains(QStringLiteral("dados de exemplo em"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("dsTempASO"))) << title.toStdString();
    EXPECT_FALSE(title.contains(QStringLiteral("dsNucleo"))) << title.toStdString();
    EXPECT_TRUE(d.previewSampleDataSets().contains(QStringLiteral("dsTempASO")));
    // The ASO page once per sample row, then the clinical record.
    EXPECT_GE(pages, 4) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const QString text = pdfText(d.previewReport()->exportPdfData());
    // Sample texts carry the field's name and the row number, so this one shows that the third
    // sample row was printed.
    EXPECT_TRUE(text.contains(QStringLiteral("VIA 3"))) << text.left(300).toStdString();
}

// Sample rows follow the fields' types where the caller gives them, not their
// names: a text named like a date is a text of its size, a date named like a
// text a date, a count a whole number, an amount at its scale, a memo several
// lines; a dataset offered without types falls back to the names. The preview's
// title says which each dataset got.
TEST(TemplateDesigner, SampleRowsFollowTheFieldTypesAndThePreviewSaysWhich)
{
    using qv::data::FieldType;
    FixedDesignerClock clock;
    DesignerBoxes boxes;
    QTemporaryDir dir;
    DesignerOptions o;
    // The types stand in a second list that goes with the fields by position, each as type, size
    // and scale: DATAEXTENSO is a text of 24 characters, NOME a date, PRECO an amount with 2
    // decimals. The second dataset leaves that list out.
    o.dataSets = {{QStringLiteral("dsTipado"),
                      {QStringLiteral("DATAEXTENSO"), QStringLiteral("NOME"), QStringLiteral("QTD"),
                          QStringLiteral("VALORTEXTO"), QStringLiteral("PRECO"), QStringLiteral("OBS")},
                      {{FieldType::String, 24, 0}, {FieldType::Date, 0, 0}, {FieldType::Integer, 0, 0},
                          {FieldType::String, 6, 0}, {FieldType::BCD, 12, 2}, {FieldType::Memo, 0, 0}}},
        {QStringLiteral("dsSemTipos"), {QStringLiteral("DATAEMISSAO")}}};
    ReportDesigner d(o);
    // Builds one memo of the test template. The first three arg calls fill name, left and width;
    // the last fills %4 with the field and %5 with the dataset, though %5 comes first in the text.
    // The quotes around the field are written as character references because they stand inside an
    // XML attribute.
    const auto memo = [](const char* name, int left, int width, const char* field, const char* ds = "dsTipado") {
        return QStringLiteral("<TfrxMemoView Name='%1' Left='%2' Top='0' Width='%3' Height='18' "
                              "StretchMode='smActualHeight' Text='[%5.&#34;%4&#34;]'/>")
            .arg(QLatin1String(name))
            .arg(left)
            .arg(width)
            .arg(QLatin1String(field), QLatin1String(ds));
    };
    const QString xml = QStringLiteral("<TfrxReport><TfrxReportPage Name='P' Orientation='poLandscape'>"
                                       "<TfrxMasterData Name='M' Top='20' Height='20' DataSetName='dsTipado'>")
        + memo("A", 0, 200, "DATAEXTENSO") + memo("B", 210, 90, "NOME") + memo("C", 310, 40, "QTD")
        + memo("D", 360, 80, "VALORTEXTO") + memo("E", 450, 90, "PRECO") + memo("F", 550, 450, "OBS")
        + QStringLiteral("</TfrxMasterData><TfrxMasterData Name='N' Top='80' Height='20' DataSetName='dsSemTipos'>")
        + memo("G", 0, 200, "DATAEMISSAO", "dsSemTipos")
        + QStringLiteral("</TfrxMasterData></TfrxReportPage></TfrxReport>");
    d.openData(xml.toUtf8(), dir.filePath(QStringLiteral("tipos.fr3")));
    QString title;
    qv::report::setPreviewHook([&](PreviewWindow& w) {
        if (w.preparing())
            return;
        title = w.windowTitle();
        w.accept();
    });
    d.showPreview();
    qv::report::setPreviewHook(nullptr);
    EXPECT_TRUE(title.contains(QStringLiteral("dsTipado (pelos tipos dos campos)"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("dsSemTipos (pelos nomes dos campos)"))) << title.toStdString();
    EXPECT_EQ(d.previewSampleDataSetsByType(), QStringList({QStringLiteral("dsTipado")}));
    // Falling back to sample rows is told in the title alone; no box may come up for it.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const QString text = pdfText(d.previewReport()->exportPdfData());
    // A memo may break its text over several lines; with the breaks turned into spaces the
    // expected pieces can be searched as plain text.
    const QString flat = text.simplified();
    for (const char* expected : {
             "DATAEXTENSO 1 texto de e", // a text of the field's 24 characters, though named like a date
             "09/01/2026", "18/01/2026", "27/01/2026", // the date named NOME
             "VALORT", // six characters
             "1234,57", "2469,14", // the amount at its two decimals
             "primeira linha", "Terceira linha.", // the memo's lines
         })
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The sample is cut at the field's size: "DATAEXTENSO 1 texto de e" is exactly 24 characters,
    // so the x that would be the 25th must not be printed.
    EXPECT_FALSE(flat.contains(QStringLiteral("DATAEXTENSO 1 texto de ex"))) << text.toStdString();
    // This is the form a sample text takes, the name and the row number; a date field must not get
    // it, whatever its name.
    EXPECT_FALSE(flat.contains(QStringLiteral("NOME 1"))) << text.toStdString();
    EXPECT_FALSE(flat.contains(QStringLiteral("VALORTEXTO"))) << text.toStdString();
    // Without types, a field named like a date is one.
    EXPECT_FALSE(flat.contains(QStringLiteral("DATAEMISSAO"))) << text.toStdString();

    // A code kept as a text that an expression reads as a number: the typed
    // sample (a text of the field's size) cannot be read, the names' can.
    DesignerOptions oc;
    oc.dataSets = {{QStringLiteral("dsCodigo"), {QStringLiteral("EMPCODIGO")}, {{FieldType::String, 10, 0}}}};
    ReportDesigner dc(oc);
    dc.openData("<TfrxReport><TfrxReportPage Name='P'><TfrxMasterData Name='M' Top='20' Height='20' "
                "DataSetName='dsCodigo'><TfrxMemoView Name='A' Width='200' Height='18' "
                "Text='seguinte: [StrToInt(&lt;dsCodigo.&#34;EMPCODIGO&#34;&gt;) + 1]'/></TfrxMasterData>"
                "</TfrxReportPage></TfrxReport>",
        dir.filePath(QStringLiteral("codigo.fr3")));
    // Emptied so that the title of the first preview cannot be taken for that of the second.
    title.clear();
    qv::report::setPreviewHook([&](PreviewWindow& w) {
        if (w.preparing())
            return;
        title = w.windowTitle();
        w.accept();
    });
    dc.showPreview();
    qv::report::setPreviewHook(nullptr);
    EXPECT_TRUE(title.contains(QStringLiteral("dsCodigo (pelos nomes dos campos)"))) << title.toStdString();
    // The sample made from the name can be read as a number: 1 in the first row, and the
    // expression adds 1.
    EXPECT_TRUE(pdfText(dc.previewReport(true, false)->exportPdfData()).contains(QStringLiteral("seguinte: 2")));
}

// Smaller things a report writer expects: the paper of a page that gives only
// its size, an object the designer does not know shown as a labelled box, a
// barcode that makes its band grow, "Salvar como".
TEST(TemplateDesigner, PaperSizeOnlyUnknownObjectsBarcodeBandAndSaveAs)
{
    DesignerBoxes boxes;
    QTemporaryDir dir;
    ReportDesigner d({});
    // The template comes from memory. The file name is only attached to it, and no file of that
    // name exists when the window opens.
    d.openData("<TfrxReport><TfrxReportPage Name='P' PaperSize='11'>"
               "<TfrxReportTitle Name='T' Top='0' Height='20'>"
               "<TfrxGaugeView Name='Medidor' Left='10' Top='0' Width='120' Height='18'/>"
               "</TfrxReportTitle></TfrxReportPage></TfrxReport>",
        dir.filePath(QStringLiteral("a5.fr3")));
    d.resize(1600, 1000);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* width = d.inspector()->findChild<QLineEdit*>(QStringLiteral("propPaperWidth"));
    auto* height = d.inspector()->findChild<QLineEdit*>(QStringLiteral("propPaperHeight"));
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(width->text(), QStringLiteral("148")); // A5
    EXPECT_EQ(height->text(), QStringLiteral("210"));
    // The unknown object is drawn where it stands, with its kind and name.
    QTest::qWait(20);
    const QImage shot = d.canvas()->grab().toImage();
    shot.save(qv::testing::outputDir(QStringLiteral("designer")) + QStringLiteral("/designer-desconhecido.png"));
    const TemplateNode* band = d.bands().front();
    // The rectangle of the band's first element in canvas pixels, which are also the pixels of the
    // grabbed image when the screen is not scaled.
    const QRectF r = d.canvas()->widgetRect(d.canvas()->objectRect(*band, *band->elements().front()));
    // Counts the pixels that are not white along the middle row of the object, leaving out 2 px at
    // either end so that a side border alone does not count. At full size 120 px of width leave
    // 116 to look at.
    int grey = 0;
    for (int x = int(r.left()) + 2; x < int(r.right()) - 2; ++x)
        grey += shot.pixelColor(x, int(r.center().y())) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(grey, 10) << "nothing drawn where the unknown object stands";
    // A 50 px barcode placed on the 20 px band: the band grows to hold it.
    const quint32 bc = d.addObject(ObjectType::Barcode, band->id, QPointF(200, 0));
    ASSERT_NE(bc, 0u);
    // The band is asked for again after the object was added, so the height read is the current
    // one.
    EXPECT_EQ(d.bands().front()->attribute(u"Height"), QStringLiteral("50"));
    // Saved under another name; later saves go there.
    const QString other = dir.filePath(QStringLiteral("outro"));
    ASSERT_TRUE(d.saveAs(other));
    // The name was given without an extension; the designer adds it and from then on works on that
    // file.
    EXPECT_EQ(d.fileName(), other + QStringLiteral(".fr3"));
    EXPECT_TRUE(QFile::exists(other + QStringLiteral(".fr3")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a5.fr3"))));
    // An element of an unknown kind must survive a save, since other programs may still understand
    // it.
    EXPECT_TRUE(readAll(other + QStringLiteral(".fr3")).contains("TfrxGaugeView"));
    EXPECT_FALSE(d.isModified());
    d.close();
}

// The audiometric report's list: a row whose classification needs several
// lines grows as one, every cell of it (its frame) as tall as the tallest.
TEST(ShippedTemplates, TheAudiometricListGrowsARowAsOne)
{
    FixedDesignerClock clock;
    Report rep;
    rep.loadFromFile(qv::testing::sourceDir() + QStringLiteral("/resources/relatorios/RelLaudoAudiometrico.fr3"));
    // A single text is enough: dataFor repeats it in each of the three rows, so all three rows of
    // the list have to grow.
    auto data = dataFor(rep.reportTemplate(),
        {{QStringLiteral("dsHistoricoAudiometria.CLASSIFICACAOOD"),
            {QStringLiteral("Leve: 250Hz, 500Hz, 1 KHz, Moderado: 2 KHz, 3 KHz, Severo: 4 KHz, 6 KHz, 8 KHz")}}});
    for (auto& [name, ds] : data)
        rep.registerDataSet(name, ds.get());
    rep.prepare();
    const PreparedReport& r = rep.prepared();
    // The framed boxes of each line of the list, by their top.
    std::map<int, QSet<int>> heights;
    // Groups the boxes by page and top: a box at 300 on page 2 gets the key 20300, so rows at the
    // same height on different pages stay apart as long as tops remain under 10000. The limits on
    // width and height keep to cell-sized boxes, and rounding makes cells of one row share a key
    // despite fractions.
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& it : p.items)
            if (it.kind == PreparedItem::Box && it.rect.width() < 200 && it.rect.height() > 15)
                heights[int(std::lround(it.rect.top())) + 10000 * p.number].insert(int(std::lround(it.rect.height())));
    int tall = 0;
    for (const auto& [top, hs] : heights) {
        // The set keeps distinct heights only, so one entry means that every cell found at that
        // top is equally tall.
        EXPECT_EQ(hs.size(), 1u) << "cells of one row with different heights at " << top;
        // Above 30 px a row counts as grown; at least three such rows are asked for, one for each
        // row of data.
        if (!hs.isEmpty() && *hs.begin() > 30)
            ++tall;
    }
    EXPECT_GE(tall, 3) << "the rows with the long classification grew";
}

// A barcode's human-readable text is printed at the size of the object's font,
// which is what the designer's inspector shows and changes.
TEST(TemplateDesigner, ABarcodesTextIsPrintedAtTheInspectorsSize)
{
    // Two sizes, so that a size fixed somewhere in the drawing could match one of them at most.
    for (const double pt : {8.0, 14.0}) {
        Report rep;
        rep.loadFromData(QStringLiteral("<TfrxReport><TfrxReportPage Name='P'><TfrxReportTitle Name='T' Height='80'>"
                                        "<TfrxBarCodeView Name='B' Width='200' Height='60' BarType='bcCode128' "
                                        "ShowText='True' Font.Name='Arial' Font.Size='%1' Text='12345678'/>"
                                        "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
                             .arg(pt)
                             .toUtf8());
        rep.prepare();
        // Fatal, because the next line takes the first barcode without looking.
        ASSERT_EQ(rep.prepared().barcodes.size(), 1u);
        const BarcodeShape& b = rep.prepared().barcodes.front();
        EXPECT_FALSE(b.texts.isEmpty());
        EXPECT_EQ(b.textFamily, QStringLiteral("Arial"));
        // Points to pixels at 96 per inch: 8 pt gives 10.67 px and 14 pt gives 18.67 px.
        EXPECT_NEAR(b.textPx, pt * 96 / 72, 0.01);
    }
}
