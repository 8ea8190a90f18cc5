// The template designer: the template document's round trip, every shipped
// template saved without edits and printed the same, a template with a script
// kept and never run, and editing through the window with mouse and keys.
#include "report_testing.h"

#include "platform/report/designer.h"
#include "platform/report/designerwindow.h"
#include "platform/report/error.h"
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
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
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
    DesignerBoxes()
    {
        previous = qv::ui::SetDialogHandler([this](const qv::ui::DialogRequest& r) {
            texts << r.text;
            return true;
        });
        previousChoice = qv::ui::SetChoiceHandler([this](const qv::ui::DialogRequest& r) {
            texts << r.text;
            return choice;
        });
    }
    ~DesignerBoxes()
    {
        qv::ui::SetDialogHandler(previous);
        qv::ui::SetChoiceHandler(previousChoice);
    }
    QStringList texts;
    qv::ui::Choice choice = qv::ui::Choice::No;
    qv::ui::DialogHandler previous;
    qv::ui::ChoiceHandler previousChoice;
};

void expectSameTree(const TemplateNode& a, const TemplateNode& b, const QString& where)
{
    ASSERT_EQ(int(a.kind), int(b.kind)) << where.toStdString();
    EXPECT_EQ(a.name, b.name) << where.toStdString();
    EXPECT_EQ(a.text, b.text) << where.toStdString();
    EXPECT_EQ(a.attributes, b.attributes) << where.toStdString() << " " << a.name.toStdString();
    ASSERT_EQ(a.children.size(), b.children.size()) << where.toStdString() << " " << a.name.toStdString();
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSameTree(a.children[i], b.children[i], where + QLatin1Char('/') + a.name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small PNG for picture fields.
QByteArray samplePng()
{
    QImage img(24, 12, QImage::Format_RGB32);
    img.fill(QColor(20, 90, 160));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// Datasets for whatever a template reads: every field it names, three rows.
std::map<QString, std::unique_ptr<MemoryDataSet>> dataFor(const ReportTemplate& t)
{
    std::map<QString, QStringList> fields;
    QSet<QString> pictures;
    const QRegularExpression ref(QStringLiteral("<?([A-Za-z_][A-Za-z0-9_]*)\\.\"([A-Za-z0-9_]+)\""));
    for (const PageDef& p : t.pages)
        for (const BandDef& b : p.bands) {
            if (!b.dataSet.isEmpty())
                fields[b.dataSet];
            for (const ObjectDef& o : b.objects) {
                if (!o.dataSet.isEmpty() && !o.dataField.isEmpty()) {
                    fields[o.dataSet] << o.dataField;
                    if (o.type == ObjectType::Picture)
                        pictures.insert(o.dataSet + QLatin1Char('.') + o.dataField);
                }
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
        cols.removeDuplicates();
        auto ds = std::make_unique<MemoryDataSet>(cols);
        for (int row = 0; row < 3; ++row) {
            QVariantList values;
            for (int c = 0; c < cols.size(); ++c)
                values << (pictures.contains(name + QLatin1Char('.') + cols[c]) ? QVariant(samplePng())
                                                                                : QVariant(row * 10 + c + 1));
            ds->appendRow(values);
        }
        out[name] = std::move(ds);
    }
    return out;
}

QString printToPdf(const QString& templateFile, const QString& pdf)
{
    Report rep;
    rep.loadFromFile(templateFile);
    auto data = dataFor(rep.reportTemplate());
    for (auto& [name, ds] : data)
        rep.registerDataSet(name, ds.get());
    rep.setVariable(QStringLiteral("Usuario"), Report::quoted(QStringLiteral("Suporte")));
    rep.exportPdf(pdf);
    return pdf;
}

QImage pageImage(const QString& pdf, int page, const QString& name)
{
    return QImage(qv::report::testing::pdfPageToPng(pdf, page, name));
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void dragOn(QWidget* w, QPoint from, QPoint to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        sendMouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

quint32 idByName(const TemplateNode& n, const QString& name)
{
    if (n.isElement() && n.attribute(u"Name") == name)
        return n.id;
    for (const TemplateNode& c : n.children)
        if (quint32 id = idByName(c, name))
            return id;
    return 0;
}

QStringList shippedTemplates()
{
    QStringList out;
    for (const char* folder : {"resources/relatorios", "core/report/modelos"}) {
        QDirIterator it(qv::testing::sourceDir() + QLatin1Char('/') + QString::fromLatin1(folder),
            {QStringLiteral("*.fr3")}, QDir::Files);
        while (it.hasNext())
            out << it.next();
    }
    out.sort();
    return out;
}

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
    ASSERT_EQ(second.prolog.size(), first.prolog.size());
    EXPECT_EQ(second.prolog.back().text, QStringLiteral(" written by another designer "));
    // Writing again gives the same bytes: nothing drifts from save to save.
    EXPECT_EQ(writeTemplateDocument(second), written);
    EXPECT_TRUE(first.root.attribute(u"ScriptText.Text").contains(QStringLiteral("TFileStream.Create")));
    // The engine reads the same pages from the written file.
    const ReportTemplate a = parseTemplate(original), b = parseTemplate(written);
    ASSERT_EQ(a.pages.size(), b.pages.size());
    EXPECT_EQ(a.pages[0].bands.size(), b.pages[0].bands.size());
    EXPECT_EQ(b.scriptText, a.scriptText);

    struct Bad {
        QByteArray xml;
        const char* says;
    };
    QByteArray deep;
    for (int i = 0; i < kMaxTemplateDepth + 5; ++i)
        deep += "<a>";
    const Bad bad[] = {{"", "arquivo vazio"}, {"<TfrxReport><TfrxReportPage></TfrxReport>", "linha"}, {deep, "níveis"},
        {"<Outro/>", "elemento principal"}, {"<TfrxReport/>", "nenhuma página"}};
    for (const Bad& c : bad) {
        try {
            parseTemplate(c.xml);
            ADD_FAILURE() << "accepted " << c.xml.left(40).constData();
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
    }
}

TEST(TemplateDesigner, EveryShippedTemplatePrintsTheSameAfterASaveWithoutEdits)
{
    FixedDesignerClock clock;
    DesignerBoxes boxes;
    QTemporaryDir dir;
    const QStringList templates = shippedTemplates() << fixture(QStringLiteral("empresas.fr3"));
    ASSERT_GE(templates.size(), 3);
    for (const QString& path : templates) {
        SCOPED_TRACE(path.toStdString());
        const QString base = QFileInfo(path).completeBaseName();
        const QString copy = dir.filePath(base + QStringLiteral(".fr3"));
        ASSERT_TRUE(QFile::copy(path, copy));
        ReportDesigner designer({});
        ASSERT_TRUE(designer.openFile(copy));
        EXPECT_FALSE(designer.isModified());
        ASSERT_TRUE(designer.save());
        // The same tree, and the same output.
        expectSameTree(readTemplateDocument(readAll(path)).root, readTemplateDocument(readAll(copy)).root, base);
        const QString before = printToPdf(path, dir.filePath(base + QStringLiteral("-antes.pdf")));
        const QString after = printToPdf(copy, dir.filePath(base + QStringLiteral("-depois.pdf")));
        const QString text = pdfText(before);
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_EQ(pdfText(after), text);
        const int pages = qv::report::testing::pdfPageCount(before);
        ASSERT_EQ(qv::report::testing::pdfPageCount(after), pages);
        for (int p = 1; p <= pages; ++p) {
            const QImage x = pageImage(before, p, QStringLiteral("designer-%1-antes-%2").arg(base).arg(p));
            const QImage y = pageImage(after, p, QStringLiteral("designer-%1-depois-%2").arg(base).arg(p));
            ASSERT_FALSE(x.isNull());
            EXPECT_TRUE(x == y) << "page " << p;
        }
    }
}

TEST(TemplateDesigner, AScriptIsKeptAsTextNeverRunAndTheUserIsTold)
{
    const QString flag = QStringLiteral("/tmp/quilvane-designer-script-ran");
    QFile::remove(flag);
    DesignerBoxes boxes;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("script.fr3"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("designer_script.fr3")), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    DesignerOptions options;
    options.dataSets = {{QStringLiteral("dsEmpresa"), {QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL")}}};
    QString scriptLabel;
    QString previewText;
    const DesignerShownHook old = setDesignerShownHook([&](ReportDesigner* d) {
        QTimer::singleShot(0, d, [&, d] {
            scriptLabel = d->findChild<QLabel*>(QStringLiteral("lblScript"))->text();
            // A change and a save, the preview's output through the engine.
            d->select({idByName(d->document().root, QStringLiteral("Memo1"))});
            d->moveSelection(8, 0);
            const std::unique_ptr<Report> rep = d->previewReport();
            previewText = pdfText(rep->exportPdfData());
            d->save();
            d->Close();
        });
    });
    EXPECT_TRUE(designReport(copy, options));
    setDesignerShownHook(old);
    EXPECT_FALSE(QFile::exists(flag));
    EXPECT_TRUE(previewText.contains(QStringLiteral("Relatório de ninguém"))) << previewText.toStdString();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("script"))) << boxes.texts.first().toStdString();
    EXPECT_FALSE(scriptLabel.isEmpty());
    // Everything but the moved memo is as it was: script, handlers, dialog page, unknown parts.
    const TemplateDocument before = readTemplateDocument(readAll(fixture(QStringLiteral("designer_script.fr3"))));
    TemplateDocument after = readTemplateDocument(readAll(copy));
    TemplateNode* memo = findTemplateNode(after.root, idByName(after.root, QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->attribute(u"Left"), QStringLiteral("8"));
    memo->setAttribute(QStringLiteral("Left"), QStringLiteral("0"));
    expectSameTree(before.root, after.root, QStringLiteral("root"));
}

class DesignerWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(
            qv::testing::sourceDir() + QStringLiteral("/resources/relatorios/RestricaoFinanceira.fr3"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        DesignerOptions o;
        o.dataSets = {{QStringLiteral("dsEmpBloqFaturamento"),
            {QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("TPEEMPRESA"),
                QStringLiteral("TIPOBLOQUEIO")}}};
        o.variables = {{QStringLiteral("Usuario"), QStringLiteral("'Suporte'")}};
        designer = std::make_unique<ReportDesigner>(o);
        ASSERT_TRUE(designer->openFile(file));
        designer->show();
        designer->activateWindow();
        QApplication::setActiveWindow(designer.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
        canvas = designer->canvas();
        canvas->setFocus();
    }
    TemplateNode* named(const QString& name) { return designer->node(idByName(designer->document().root, name)); }
    QString attr(const QString& name, const char* a) { return named(name)->attribute(QLatin1String(a)); }
    void click(QPoint at, Qt::KeyboardModifiers mods = {})
    {
        sendMouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        sendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
    }
    template <class T> T* prop(const char* name)
    {
        T* w = designer->inspector()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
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
        auto* timer = new QTimer(designer.get());
        QObject::connect(timer, &QTimer::timeout, designer.get(), [timer, n, inDialog] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m->objectName() == n) {
                timer->stop();
                timer->deleteLater();
                inDialog(m);
            }
        });
        timer->start(20);
    }

    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Restricao.fr3"));
    DesignerBoxes boxes;
    std::unique_ptr<ReportDesigner> designer;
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
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Left"), QStringLiteral("35"));
    EXPECT_EQ(attr(QStringLiteral("Codigo"), "Height"), QStringLiteral("20"));

    // A memo's text and font, through the inspector.
    click(canvas->centreOf(idByName(designer->document().root, QStringLiteral("Titulo"))));
    type(prop<QLineEdit>("propText"), QStringLiteral("Empresas bloqueadas"));
    type(prop<QLineEdit>("propFont.Size"), QStringLiteral("16"));
    prop<QCheckBox>("propFont.Italic")->click();
    EXPECT_EQ(attr(QStringLiteral("Titulo"), "Text"), QStringLiteral("Empresas bloqueadas"));
    EXPECT_EQ(attr(QStringLiteral("Titulo"), "Font.Height"), QStringLiteral("-21"));
    EXPECT_EQ(attr(QStringLiteral("Titulo"), "Font.Style"), QStringLiteral("3"));

    // A field from the data tree, double-clicked with the data band selected.
    const quint32 master = idByName(designer->document().root, QStringLiteral("MasterData1"));
    click(canvas->bandCaptionPoint(master));
    EXPECT_EQ(designer->selection(), QVector<quint32>{master});
    QTreeWidget* tree = designer->dataTree();
    QTreeWidgetItem* dsItem = tree->topLevelItem(0)->child(0);
    ASSERT_EQ(dsItem->text(0), QStringLiteral("dsEmpBloqFaturamento"));
    dsItem->setExpanded(true);
    QTreeWidgetItem* fieldItem = dsItem->child(3);
    ASSERT_EQ(fieldItem->text(0), QStringLiteral("TIPOBLOQUEIO"));
    tree->scrollToItem(fieldItem);
    const QPoint fieldAt = tree->visualItemRect(fieldItem).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, fieldAt);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, fieldAt);
    ASSERT_EQ(designer->selection().size(), 1);
    TemplateNode* bound = designer->node(designer->selection().first());
    EXPECT_EQ(bound->attribute(u"DataField"), QStringLiteral("TIPOBLOQUEIO"));
    EXPECT_EQ(designer->parentOf(bound->id)->id, master);
    const QString boundName = bound->attribute(u"Name");
    // Narrowed so that the band keeps it on the paper.
    type(prop<QLineEdit>("propLeft"), QStringLiteral("600"));

    // A group header under the page header, its condition from the expression editor.
    click(canvas->bandCaptionPoint(idByName(designer->document().root, QStringLiteral("PageHeader1"))));
    whenModal("frmEditorExpressao", [](QWidget* dlg) {
        auto* items = dlg->findChild<QTreeWidget*>(QStringLiteral("tvItens"));
        QTreeWidgetItem* ds = items->topLevelItem(0)->child(0);
        ds->setExpanded(true);
        QTreeWidgetItem* tipo = ds->child(2);
        items->scrollToItem(tipo);
        QApplication::processEvents();
        const QPoint at = items->visualItemRect(tipo).center();
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    designer->action(QStringLiteral("actBandaGroupHeader"))->trigger();
    const quint32 group = idByName(designer->document().root, QStringLiteral("GroupHeader1"));
    ASSERT_NE(group, 0u) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(designer->node(group)->attribute(u"Condition"), QStringLiteral("<dsEmpBloqFaturamento.\"TPEEMPRESA\">"));
    // A memo placed in it with the text tool.
    designer->action(QStringLiteral("actObjetoMemo"))->trigger();
    const QRectF gr = canvas->widgetRect(canvas->bandRect(*designer->node(group)));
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
    const QByteArray edited = designer->templateData();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(named(QStringLiteral("GroupHeader1"))->attribute(u"Name"), QStringLiteral("GroupHeader1"));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(idByName(designer->document().root, QStringLiteral("GroupHeader1")), 0u);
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
    rows.appendRow({1, QStringLiteral("Alfa Ltda"), QStringLiteral("ADMINISTRADA"), QStringLiteral("Financeiro")});
    rows.appendRow({2, QStringLiteral("Beta SA"), QStringLiteral("ADMINISTRADA"), QStringLiteral("Cadastral")});
    rows.appendRow({3, QStringLiteral("Gama ME"), QStringLiteral("AVULSA"), QStringLiteral("Financeiro")});
    rep.registerDataSet(QStringLiteral("dsEmpBloqFaturamento"), &rows);
    rep.setVariable(QStringLiteral("Usuario"), Report::quoted(QStringLiteral("Suporte")));
    const QString text = pdfText(rep.exportPdfData());
    EXPECT_TRUE(text.contains(QStringLiteral("Empresas bloqueadas"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grupo ADMINISTRADA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grupo AVULSA"))) << text.toStdString();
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
    EXPECT_EQ(copy->attribute(u"Name"), QStringLiteral("Titulo1"));
    EXPECT_EQ(copy->attribute(u"Text"), designer->node(titulo)->attribute(u"Text"));
    EXPECT_EQ(copy->attribute(u"Top"), QStringLiteral("8"));
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(idByName(designer->document().root, QStringLiteral("Titulo1")), 0u);

    // A band with its objects, pasted below the band selected; the bands below move down.
    const quint32 header = idByName(designer->document().root, QStringLiteral("PageHeader1"));
    const double masterTop = named(QStringLiteral("MasterData1"))->attribute(u"Top").toDouble();
    click(canvas->bandCaptionPoint(header));
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    TemplateNode* band = named(QStringLiteral("PageHeader2"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->elements().size(), 4u);
    EXPECT_NE(idByName(designer->document().root, QStringLiteral("CabCodigo1")), 0u);
    EXPECT_GT(named(QStringLiteral("MasterData1"))->attribute(u"Top").toDouble(), masterTop);
    designer->undo();
    EXPECT_EQ(idByName(designer->document().root, QStringLiteral("PageHeader2")), 0u);
    // A band moved by its caption, and with the keys.
    const QPoint caption = canvas->bandCaptionPoint(header);
    dragOn(canvas, caption, caption + QPoint(0, 21));
    EXPECT_EQ(named(QStringLiteral("PageHeader1"))->attribute(u"Top"), QStringLiteral("112"));
    QTest::keyClick(canvas, Qt::Key_Up);
    EXPECT_EQ(named(QStringLiteral("PageHeader1"))->attribute(u"Top"), QStringLiteral("108"));
    designer->undo();
    designer->undo();
    EXPECT_EQ(named(QStringLiteral("MasterData1"))->attribute(u"Top").toDouble(), masterTop);
    // Closing with changes asks, and No leaves the file as it was.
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
    ReportDesigner d({});
    ASSERT_TRUE(d.openFile(file));
    EXPECT_TRUE(d.hasScript()); // the fixture's script is kept, not run
    d.resize(1300, 900);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const quint32 summary = idByName(d.document().root, QStringLiteral("ReportSummary1"));
    const ObjectType kinds[] = {ObjectType::Memo, ObjectType::Rich, ObjectType::Picture, ObjectType::Line,
        ObjectType::Shape, ObjectType::Barcode};
    double x = 0;
    for (ObjectType k : kinds) {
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
        auto* o = dlg->findChild<QComboBox*>(QStringLiteral("cbxOrientacao"));
        o->setCurrentIndex(1);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    d.pageSettings();
    EXPECT_EQ(d.currentPageNode()->attribute(u"Orientation"), QStringLiteral("poLandscape"));
    EXPECT_EQ(d.currentPageNode()->attribute(u"PaperWidth"), QStringLiteral("297"));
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
    click((sr.topLeft() + QPointF(420, 2)).toPoint());
    ASSERT_EQ(designer->selection().size(), 1);
    const quint32 rich = designer->selection().first();
    EXPECT_EQ(designer->node(rich)->name, QStringLiteral("TfrxRichView"));
    whenModal("frmEditorTextoFormatado", [](QWidget* dlg) {
        auto* edit = dlg->findChild<QTextEdit*>(QStringLiteral("RichEditControl"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Nota formatada"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->centreOf(rich));
    EXPECT_TRUE(designer->node(rich)->attribute(u"RichText").startsWith(QStringLiteral("{\\rtf")));

    // A picture from a file, kept in the template.
    const quint32 pic = designer->addObject(ObjectType::Picture, summary, QPointF(640, 0));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(samplePng());
    f.close();
    EXPECT_TRUE(designer->loadPicture(pic, png));
    EXPECT_EQ(designer->node(pic)->attribute(u"Picture.PropData"), QString::fromLatin1(samplePng().toHex()));
    ASSERT_TRUE(designer->save());

    Report rep;
    rep.loadFromFile(file);
    MemoryDataSet rows({QStringLiteral("EMPCODIGO"), QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("TPEEMPRESA"),
        QStringLiteral("TIPOBLOQUEIO")});
    rep.registerDataSet(QStringLiteral("dsEmpBloqFaturamento"), &rows);
    const QString text = pdfText(rep.exportPdfData());
    EXPECT_TRUE(text.contains(QStringLiteral("Nota formatada"))) << text.toStdString();
    bool picture = false;
    for (const BandDef& b : rep.reportTemplate().pages[0].bands)
        for (const ObjectDef& o : b.objects)
            picture = picture || (o.type == ObjectType::Picture && !QImage::fromData(o.pictureData).isNull());
    EXPECT_TRUE(picture);
}
