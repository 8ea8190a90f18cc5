/*
 * Edits a report template held as a tree of TemplateNode in doc_ and shown by a canvas, rulers, an
 * inspector and a data tree. Edits made here run inside a step, either edit() or the pair
 * beginStep() and commitStep(), which keeps a snapshot and adds an undo entry when the written
 * document differs. Elements are remembered by id and looked up again with node(), because undo
 * replaces the tree and inserts can move its nodes. cleanData_ is the document as loaded or last
 * saved, and modified_ follows from comparing with it. The preview gives the current tree, saved
 * or not, to a Report with the caller's data, sample rows or empty datasets.
 */
#include "platform/report/designer.h"

#include "platform/report/designerwindow.h"
#include "platform/report/error.h"
#include "platform/report/expression.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv::report {

namespace {

// Each undo entry is a copy of the whole tree, so this bounds the memory of the history. Redo
// needs no limit of its own: undoing only moves entries from one stack to the other.
constexpr int kDesignerUndoSteps = 200;
// paste() accepts this format alone; copy() puts the same XML on the clipboard as plain text too,
// for other programs.
const char* const kDesignerClipboardFormat = "application/x-quilvane-report-elements";

// A static inside the function is built at first use, so the hook can be set before other statics
// of the program exist. The reference lets setDesignerShownHook() replace it in place.
DesignerShownHook& designerShownHook()
{
    static DesignerShownHook hook;
    return hook;
}

struct DesignerBandKind {
    BandType type;
    // Must start with the four letters "Tfrx": buildMenus() and addBand() cut them off to make the
    // action's name and the band's name, so "TfrxPageHeader" gives "actBandaPageHeader" and
    // "PageHeader1".
    const char* element;
    const char* caption;
    // The height a new band starts with, in the units of the template's Height attribute.
    double height;
};

// The order here is the order of the band menu. designerBandKind() reaches its fallback by
// position, so a row put before MasterData shifts it.
const DesignerBandKind kDesignerBandKinds[] = {
    {BandType::ReportTitle, "TfrxReportTitle", "Título do Relatório", 40},
    {BandType::ReportSummary, "TfrxReportSummary", "Sumário do Relatório", 30},
    {BandType::PageHeader, "TfrxPageHeader", "Cabeçalho da Página", 24},
    {BandType::PageFooter, "TfrxPageFooter", "Rodapé da Página", 24},
    {BandType::Header, "TfrxHeader", "Cabeçalho", 22},
    {BandType::Footer, "TfrxFooter", "Rodapé", 22},
    {BandType::MasterData, "TfrxMasterData", "Dados Mestre", 20},
    {BandType::DetailData, "TfrxDetailData", "Dados Detalhe", 20},
    {BandType::SubdetailData, "TfrxSubdetailData", "Dados Subdetalhe", 20},
    {BandType::GroupHeader, "TfrxGroupHeader", "Cabeçalho de Grupo", 24},
    {BandType::GroupFooter, "TfrxGroupFooter", "Rodapé de Grupo", 24},
    {BandType::Child, "TfrxChild", "Banda Filha", 20},
    {BandType::ColumnHeader, "TfrxColumnHeader", "Cabeçalho de Coluna", 22},
    {BandType::ColumnFooter, "TfrxColumnFooter", "Rodapé de Coluna", 22},
    {BandType::Overlay, "TfrxOverlay", "Sobreposição", 40},
};

const DesignerBandKind& designerBandKind(BandType t)
{
    for (const DesignerBandKind& k : kDesignerBandKinds)
        if (k.type == t)
            return k;
    // Index 6 is MasterData, the fallback for a type without a row in the table.
    return kDesignerBandKinds[6];
}

struct DesignerObjectKind {
    ObjectType type;
    const char* element;
    // The stem of a new object's name ("Memo" gives "Memo1") and the end of its action's name
    // ("actObjetoMemo").
    const char* base;
    const char* caption;
    double width, height;
};

// A new line has height 0, which makes it horizontal. The first row doubles as the fallback of
// designerObjectKind().
const DesignerObjectKind kDesignerObjectKinds[] = {
    {ObjectType::Memo, "TfrxMemoView", "Memo", "Texto", 100, 18},
    {ObjectType::Rich, "TfrxRichView", "Rich", "Texto Formatado", 200, 40},
    {ObjectType::Picture, "TfrxPictureView", "Picture", "Imagem", 80, 80},
    {ObjectType::Line, "TfrxLineView", "Line", "Linha", 100, 0},
    {ObjectType::Shape, "TfrxShapeView", "Shape", "Forma", 80, 40},
    {ObjectType::Barcode, "TfrxBarCodeView", "BarCode", "Código de Barras", 150, 50},
};

const DesignerObjectKind& designerObjectKind(ObjectType t)
{
    for (const DesignerObjectKind& k : kDesignerObjectKinds)
        if (k.type == t)
            return k;
    return kDesignerObjectKinds[0];
}

void collectDesignerNames(const TemplateNode& n, QSet<QString>& names)
{
    // Names are gathered in lower case and over the whole tree, so that a name used on another
    // page, or in other letters, counts as taken.
    if (n.isElement() && n.hasAttribute(u"Name"))
        names.insert(n.attribute(u"Name").toLower());
    for (const TemplateNode& c : n.children)
        collectDesignerNames(c, names);
}

// A script that does something: not empty and not the empty program "begin end.".
bool designerScriptIsReal(const QString& script)
{
    QString s = script;
    // Comments and line breaks are removed before the comparison: "begin", a "// nada" line and
    // "end." fold to "begin end.", which is no script. What is not recognized as a comment counts
    // as code, so doubtful text is reported as a script.
    s.remove(QRegularExpression(QStringLiteral("//[^\\n]*")));
    s.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    s = s.simplified().toLower();
    return !s.isEmpty() && s != QLatin1String("begin end.") && s != QLatin1String("begin end;");
}

bool designerHasEventHandlers(const TemplateNode& n)
{
    if (n.isElement()) {
        const QString k = n.kindName();
        // A dialog page counts as script by its mere presence, with or without handlers.
        if (k == QLatin1String("dialogpage"))
            return true;
        // An event is an attribute such as "OnBeforePrint" with a value that is not blank. The
        // capital after "On" is required, so a name like "Online" is not taken for one.
        for (const auto& a : n.attributes)
            if (a.first.startsWith(QLatin1String("On"), Qt::CaseInsensitive) && a.first.size() > 2
                && a.first.at(2).isUpper() && !a.second.trimmed().isEmpty())
                return true;
    }
    for (const TemplateNode& c : n.children)
        if (designerHasEventHandlers(c))
            return true;
    return false;
}

TemplateDocument newDesignerTemplate()
{
    TemplateDocument doc;
    doc.root.name = QStringLiteral("TfrxReport");
    doc.root.attributes = {{QStringLiteral("Version"), QStringLiteral("5.0")}};
    TemplateNode page;
    page.name = QStringLiteral("TfrxReportPage");
    page.attributes = {{QStringLiteral("Name"), QStringLiteral("Page1")},
        {QStringLiteral("PaperWidth"), QStringLiteral("210")}, {QStringLiteral("PaperHeight"), QStringLiteral("297")},
        {QStringLiteral("PaperSize"), QStringLiteral("9")}, {QStringLiteral("LeftMargin"), QStringLiteral("10")},
        {QStringLiteral("RightMargin"), QStringLiteral("10")}, {QStringLiteral("TopMargin"), QStringLiteral("10")},
        {QStringLiteral("BottomMargin"), QStringLiteral("10")}};
    doc.root.children.push_back(std::move(page));
    // The ids start at 1, as in any document numbered from scratch. Code that moves this page into
    // another document must first set its id to 0, or it could share an id with a node already
    // there.
    numberTemplateNodes(doc.root, 1);
    return doc;
}

// Fresh ids and names for pasted elements, so that every name stays unique.
void renameDesignerPasted(TemplateNode& n, ReportDesigner* d, QSet<QString>& taken)
{
    if (!n.isElement())
        return;
    // 0 means not numbered yet; paste() numbers the nodes once they are in the tree.
    n.id = 0;
    if (n.hasAttribute(u"Name")) {
        QString base = n.attribute(u"Name");
        // The trailing digits are replaced, not added to: "Memo12" is cut to "Memo" and becomes
        // the first free of "Memo1", "Memo2" and so on. A name made of digits alone leaves
        // nothing, and the element's kind takes its place.
        while (!base.isEmpty() && base.back().isDigit())
            base.chop(1);
        if (base.isEmpty())
            base = n.kindName();
        QString name;
        for (int i = 1;; ++i) {
            name = base + QString::number(i);
            // Two checks are needed. uniqueName() returns a name ending in a digit unchanged only
            // when the document does not have it, and taken holds the names given earlier in this
            // paste, whose nodes may not be in the document yet.
            if (!taken.contains(name.toLower()) && d->uniqueName(name) == name)
                break;
        }
        taken.insert(name.toLower());
        n.setAttribute(QStringLiteral("Name"), name);
    }
    for (TemplateNode& c : n.children)
        renameDesignerPasted(c, d, taken);
}

} // namespace

DesignerShownHook setDesignerShownHook(DesignerShownHook hook)
{
    // The former hook is handed back so that the caller can put it in place again later.
    DesignerShownHook old = std::move(designerShownHook());
    designerShownHook() = std::move(hook);
    return old;
}

DesignOutcome designReportFile(const QString& fileName, const DesignerOptions& options, QWidget* parent)
{
    ReportDesigner designer(options, parent);
    if (!designer.openFile(fileName))
        return DesignOutcome::NotOpened;
    // The hook runs with the template loaded and before the modal loop starts, so it can reach the
    // designer while the window is in use. The pointer it gets is to a local object and dies with
    // this call.
    if (designerShownHook())
        designerShownHook()(&designer);
    designer.ShowModal();
    return designer.wasSaved() ? DesignOutcome::Saved : DesignOutcome::NotSaved;
}

bool designReport(const QString& fileName, const DesignerOptions& options, QWidget* parent)
{
    // A file that could not be opened and one closed without saving both give false; callers that
    // must tell them apart use designReportFile().
    return designReportFile(fileName, options, parent) == DesignOutcome::Saved;
}

// ---------------------------------------------------------------------------

ReportDesigner::ReportDesigner(const DesignerOptions& options, QWidget* parent) : TForm(parent), options_(options)
{
    setObjectName(QStringLiteral("frmDesignerRelatorio"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(1180, 780);
    KeyPreview = false;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* work = new QSplitter(Qt::Horizontal, this);
    work->setObjectName(QStringLiteral("splDesigner"));

    dataTree_ = new QTreeWidget(work);
    dataTree_->setObjectName(QStringLiteral("tvDados"));
    dataTree_->setHeaderLabel(QStringLiteral("Dados"));
    dataTree_->setDragEnabled(true);
    dataTree_->setDragDropMode(QAbstractItemView::DragOnly);
    dataTree_->setMinimumWidth(180);

    auto* centre = new QWidget(work);
    auto* grid = new QGridLayout(centre);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    pages_ = new QTabBar(centre);
    pages_->setObjectName(QStringLiteral("tabPaginas"));
    pages_->setExpanding(false);
    scroll_ = new QScrollArea(centre);
    scroll_->setObjectName(QStringLiteral("sbxPagina"));
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new DesignerCanvas(this);
    scroll_->setWidget(canvas_);
    // The canvas keeps the size it gets from the page and the zoom, and the scroll area scrolls
    // over it instead of stretching it.
    scroll_->setWidgetResizable(false);
    hRuler_ = new DesignerRuler(this, Qt::Horizontal, scroll_);
    vRuler_ = new DesignerRuler(this, Qt::Vertical, scroll_);
    auto* corner = new QWidget(centre);
    // Fills the corner where the rulers meet, so that each ruler starts level with the scroll area
    // beside it.
    corner->setFixedSize(vRuler_->sizeHint().width(), hRuler_->sizeHint().height());
    grid->addWidget(pages_, 0, 0, 1, 2);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(hRuler_, 1, 1);
    grid->addWidget(vRuler_, 2, 0);
    grid->addWidget(scroll_, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    inspector_ = new DesignerInspector(this);
    auto* inspectorScroll = new QScrollArea(work);
    inspectorScroll->setObjectName(QStringLiteral("sbxInspetor"));
    inspectorScroll->setWidget(inspector_);
    inspectorScroll->setWidgetResizable(true);
    // Wide enough for the inspector's values ("Bordas", colours) to read whole.
    inspectorScroll->setMinimumWidth(400);
    // Adding a widget that is already in a splitter moves it to the end, so these three calls fix
    // the order: data tree, page, inspector. The stretch factor for index 1 relies on it, giving
    // the page the extra room.
    work->addWidget(dataTree_);
    work->addWidget(centre);
    work->addWidget(inspectorScroll);
    work->setStretchFactor(1, 1);

    // Needs the window's layout, into which it inserts the toolbars at positions 0 and 1, and
    // creates pageBox_ and zoomBox_, which loading a document uses.
    buildMenus();
    outer->addWidget(work, 1);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(6, 2, 6, 2);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    scriptLabel_ = new QLabel(this);
    scriptLabel_->setObjectName(QStringLiteral("lblScript"));
    scriptLabel_->setStyleSheet(QStringLiteral("color: #a04000;"));
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(scriptLabel_);
    outer->addLayout(statusRow);

    // The tab bar reports -1 when it has no tabs. The comparison with page_ stops a second round
    // when the tab only follows a page already chosen.
    connect(pages_, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i != page_)
            setCurrentPage(i);
    });
    // The rulers sit beside the scroll area and do not move with its content, so they are
    // repainted at each scroll.
    for (QScrollBar* bar : {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            hRuler_->update();
            vRuler_->update();
        });
    connect(dataTree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // refreshDataTree() gives both values to field items only; a dataset, a variable or a
        // heading lacks at least one and is ignored.
        const QString ds = item->data(0, Qt::UserRole).toString();
        const QString field = item->data(0, Qt::UserRole + 1).toString();
        if (!ds.isEmpty() && !field.isEmpty())
            bindField(ds, field);
    });
    // Comes last, because loading refreshes the canvas, rulers, inspector, tree, labels and both
    // combo boxes created above.
    loadDocument(newDesignerTemplate());
}

ReportDesigner::~ReportDesigner() = default;

QAction* ReportDesigner::action(const QString& objectName) const
{
    // Actions are found by the object names given in buildMenus(); null when there is none of that
    // name.
    return findChild<QAction*>(objectName);
}

void ReportDesigner::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnuDesigner"));
    layout()->setMenuBar(bar);
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbDesigner"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, tools);
    auto* objectTools = new QToolBar(this);
    objectTools->setObjectName(QStringLiteral("tbObjetos"));
    objectTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    objectTools->addWidget(new QLabel(QStringLiteral(" Inserir: "), objectTools));
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, objectTools);

    // Creates an action, wires it and adds it to the window itself as well as to the menu, so that
    // its shortcut works anywhere in the window. An empty key leaves it without a shortcut, and a
    // null menu leaves it out of the menus.
    const auto make = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                          const std::function<void()>& run) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // The function is captured by copy, since the parameter refers to a temporary that is gone
        // when make() returns.
        connect(a, &QAction::triggered, this, [run] { run(); });
        if (menu)
            menu->addAction(a);
        addAction(a);
        return a;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&Arquivo"));
    QAction* saveA = make(file, "actSalvar", QStringLiteral("Salvar"), QKeySequence::Save, [this] { save(); });
    make(file, "actSalvarComo", QStringLiteral("Salvar como..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { saveAs(); });
    QAction* preview = make(file, "actVisualizar", QStringLiteral("Visualizar"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { showPreview(); });
    file->addSeparator();
    QAction* pageSetup = make(file, "actConfigurarPagina", QStringLiteral("Configurar Página..."), QKeySequence(),
        [this] { pageSettings(); });
    make(file, "actNovaPagina", QStringLiteral("Nova Página"), QKeySequence(), [this] { addPage(); });
    // Stepping past either end is harmless: setCurrentPage() limits the number to the pages there
    // are.
    make(file, "actProximaPagina", QStringLiteral("Próxima Página"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
        [this] { setCurrentPage(page_ + 1); });
    make(file, "actPaginaAnterior", QStringLiteral("Página Anterior"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
        [this] { setCurrentPage(page_ - 1); });
    make(file, "actExcluirPagina", QStringLiteral("Excluir Página"), QKeySequence(), [this] { deletePage(); });
    file->addSeparator();
    make(file, "actSair", QStringLiteral("Sair"), QKeySequence(), [this] {
        // Cancelling the question, or a save that fails, keeps the window open.
        if (askSave())
            Close();
    });

    QMenu* editMenu = bar->addMenu(QStringLiteral("&Editar"));
    QAction* undoA = make(editMenu, "actDesfazer", QStringLiteral("Desfazer"), QKeySequence::Undo, [this] { undo(); });
    QAction* redoA = make(
        editMenu, "actRefazer", QStringLiteral("Refazer"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    editMenu->addSeparator();
    QAction* cutA = make(editMenu, "actRecortar", QStringLiteral("Recortar"), QKeySequence::Cut, [this] { cut(); });
    QAction* copyA = make(editMenu, "actCopiar", QStringLiteral("Copiar"), QKeySequence::Copy, [this] { copy(); });
    QAction* pasteA = make(editMenu, "actColar", QStringLiteral("Colar"), QKeySequence::Paste, [this] { paste(); });
    QAction* deleteA
        = make(editMenu, "actExcluir", QStringLiteral("Excluir"), QKeySequence(), [this] { deleteSelection(); });
    editMenu->addSeparator();
    make(editMenu, "actEditarObjeto", QStringLiteral("Editar Objeto..."), QKeySequence(), [this] { editSelected(); });

    QMenu* insert = bar->addMenu(QStringLiteral("&Inserir"));
    QMenu* bandMenu = insert->addMenu(QStringLiteral("Banda"));
    bandMenu->setObjectName(QStringLiteral("mnuBandas"));
    for (const DesignerBandKind& k : kDesignerBandKinds) {
        const BandType t = k.type;
        const QString name = QStringLiteral("actBanda") + QString::fromLatin1(k.element).mid(4);
        make(bandMenu, name.toLatin1().constData(), QString::fromUtf8(k.caption), QKeySequence(), [this, t] {
            // A group band cannot exist without its condition, so that is asked for first, and
            // leaving the editor adds no band.
            if (t == BandType::GroupHeader) {
                QString condition;
                if (editExpression(condition, false, QStringLiteral("Condição do Grupo")))
                    addBand(t, condition);
            } else {
                addBand(t);
            }
        });
    }
    insert->addSeparator();
    for (const DesignerObjectKind& k : kDesignerObjectKinds) {
        const ObjectType t = k.type;
        const QString name = QStringLiteral("actObjeto") + QString::fromLatin1(k.base);
        QAction* a = make(insert, name.toLatin1().constData(), QString::fromUtf8(k.caption), QKeySequence(),
            [this, t] { armTool(t); });
        // The same action serves the menu and the toolbar, so a change to its text or state shows
        // in both.
        objectTools->addAction(a);
    }

    objectTools->addSeparator();
    auto* bandButton = new QToolButton(objectTools);
    bandButton->setObjectName(QStringLiteral("btnBanda"));
    bandButton->setText(QStringLiteral("Banda"));
    // The button opens the band menu of the menu bar itself, so both offer the same entries.
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    objectTools->addWidget(bandButton);

    QMenu* view = bar->addMenu(QStringLiteral("E&xibir"));
    // The work is done in toggled, which also fires when code changes the check mark; the function
    // given to make() is therefore empty. The initial state is set before connecting, so that
    // building the menu does not call the setter.
    QAction* gridA = make(view, "actGrade", QStringLiteral("Grade"), QKeySequence(), [] {});
    gridA->setCheckable(true);
    gridA->setChecked(gridVisible_);
    connect(gridA, &QAction::toggled, this, [this](bool on) { setGridVisible(on); });
    QAction* snapA = make(view, "actAjustarGrade", QStringLiteral("Ajustar à Grade"), QKeySequence(), [] {});
    snapA->setCheckable(true);
    snapA->setChecked(snap_);
    connect(snapA, &QAction::toggled, this, [this](bool on) { setSnapToGrid(on); });
    // Each step multiplies or divides by 1.25, so that one step in and one step out cancel: 100%,
    // 125%, 156% and back.
    make(view, "actZoomMais", QStringLiteral("Aumentar Zoom"), QKeySequence::ZoomIn, [this] { setZoom(zoom_ * 1.25); });
    make(view, "actZoomMenos", QStringLiteral("Diminuir Zoom"), QKeySequence::ZoomOut,
        [this] { setZoom(zoom_ / 1.25); });

    for (QAction* a : {saveA, preview, undoA, redoA, cutA, copyA, pasteA, deleteA})
        tools->addAction(a);
    tools->addSeparator();
    tools->addAction(pageSetup);
    zoomBox_ = new QComboBox(tools);
    zoomBox_->setObjectName(QStringLiteral("cbxZoom"));
    zoomBox_->setEditable(true);
    for (int z : {25, 50, 75, 100, 150, 200, 300, 400})
        zoomBox_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    zoomBox_->setCurrentText(QStringLiteral("100%"));
    // The signal comes only from the user's choice or typing. "120" and "120%" both give 1.2, and
    // a text that is no number converts to 0 and is ignored.
    connect(zoomBox_, &QComboBox::textActivated, this, [this](const QString& t) {
        QString s = t;
        s.remove(QLatin1Char('%'));
        const double z = s.trimmed().toDouble();
        if (z > 0)
            setZoom(z / 100.0);
    });
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral(" Página: "), tools));
    pageBox_ = new QComboBox(tools);
    pageBox_->setObjectName(QStringLiteral("cbxPaginas"));
    pageBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is sent only for a choice by the user, so filling the list in refreshPages() does
    // not come back here.
    connect(pageBox_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i != page_)
            setCurrentPage(i);
    });
    tools->addWidget(pageBox_);
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral(" Zoom: "), tools));
    tools->addWidget(zoomBox_);
    tools->addAction(gridA);
    tools->addAction(snapA);
}

// --- the file

bool ReportDesigner::openFile(const QString& fileName)
{
    fileName_ = fileName;
    QFile f(fileName);
    // A file that does not exist is no error: the designer starts with a blank template under that
    // name, and the first save creates the file.
    if (!f.exists()) {
        loadDocument(newDesignerTemplate());
        return true;
    }
    // The size is checked before opening, so that a huge file is not read into memory.
    if (f.size() > kMaxTemplateBytes || !f.open(QIODevice::ReadOnly)) {
        qv::ui::ShowError(QStringLiteral("Atenção"),
            QStringLiteral("Não foi possível abrir o modelo \"%1\": %2")
                .arg(fileName,
                    f.size() > kMaxTemplateBytes ? QStringLiteral("arquivo grande demais") : f.errorString()));
        return false;
    }
    try {
        TemplateDocument doc = readTemplateDocument(f.readAll());
        // Any well-formed document could be read up to here; only one with a report at its root
        // can be designed. "TfrxReport" has the kind "report".
        if (doc.root.kindName() != QLatin1String("report"))
            throw ReportError(
                QStringLiteral("Modelo de relatório inválido: o elemento principal é \"%1\"").arg(doc.root.name));
        // The document on screen is replaced only now, after reading and the root check have both
        // succeeded.
        loadDocument(std::move(doc));
    } catch (const qv::sys::Error& e) {
        qv::ui::ShowError(QStringLiteral("Atenção"), e.message());
        return false;
    }
    return true;
}

void ReportDesigner::openData(const QByteArray& xml, const QString& fileName)
{
    fileName_ = fileName;
    // Unlike openFile(), this lets a reading error reach the caller instead of showing a message.
    // The name is used for the title and as the target of a later save, and no file is read.
    TemplateDocument doc = readTemplateDocument(xml);
    if (doc.root.kindName() != QLatin1String("report"))
        throw ReportError(
            QStringLiteral("Modelo de relatório inválido: o elemento principal é \"%1\"").arg(doc.root.name));
    loadDocument(std::move(doc));
}

void ReportDesigner::loadDocument(TemplateDocument&& doc)
{
    doc_ = std::move(doc);
    // Counting starts above the highest id present, so nodes that already have one cannot clash
    // with new ones. From here on nextId_ is the first id not yet given.
    nextId_ = numberTemplateNodes(doc_.root, highestTemplateNodeId(doc_.root) + 1);
    // The designer relies on there being a page, so a template without a report page gets the
    // blank A4 page of a new one. Its id is cleared first, because the fresh document numbered it
    // on its own.
    if (pageCount() == 0) {
        TemplateDocument fresh = newDesignerTemplate();
        TemplateNode page = std::move(fresh.root.children.front());
        page.id = 0;
        doc_.root.children.push_back(std::move(page));
        nextId_ = numberTemplateNodes(doc_.root, nextId_);
    }
    // The history belongs to the document that was just replaced, and its snapshots would bring
    // that one back.
    undo_.clear();
    redo_.clear();
    pending_.reset();
    modified_ = false;
    // Taken after the numbering and the page that may have been added, so neither counts as a
    // change by the user. It is the document as this program writes it, not the bytes of the file,
    // so other spacing in the file does not count either.
    cleanData_ = writeTemplateDocument(doc_);
    page_ = 0;
    selection_.clear();
    // The notice about the script is due once for each document loaded.
    scriptTold_ = false;
    detectScript();
    refreshPages();
    refresh();
}

void ReportDesigner::detectScript()
{
    // Either the report's own script text or an event handler or dialog page anywhere in the tree
    // is enough. The label stays empty for a template without them.
    hasScript_ = designerScriptIsReal(doc_.root.attribute(u"ScriptText.Text")) || designerHasEventHandlers(doc_.root);
    scriptLabel_->setText(
        hasScript_ ? QStringLiteral("Script do modelo mantido como texto; não é executado") : QString());
}

void ReportDesigner::DoShow()
{
    if (hasScript_ && !scriptTold_) {
        // Set before the message is shown, so that a further show event cannot bring it up twice.
        scriptTold_ = true;
        qv::ui::ShowInformation(QStringLiteral("Designer de Relatórios"),
            QStringLiteral("Este modelo traz um script (código do modelo ou de seus eventos e diálogos). O script é "
                           "mantido no arquivo como está, mas não é executado: nem aqui nem na impressão."));
    }
    canvas_->setFocus();
}

QByteArray ReportDesigner::templateData() const
{
    return writeTemplateDocument(doc_);
}

bool ReportDesigner::save()
{
    if (fileName_.isEmpty()) {
        const QString f = QFileDialog::getSaveFileName(
            this, QStringLiteral("Salvar Modelo"), QString(), QStringLiteral("Arquivo Fast Report (*.fr3)"));
        // Leaving the file dialog counts as not saved, which lets askSave() keep the window open.
        if (f.isEmpty())
            return false;
        fileName_ = f;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a write that fails
    // halfway leaves the former template intact.
    QSaveFile out(fileName_);
    const QByteArray data = templateData();
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        qv::ui::ShowError(QStringLiteral("Atenção"),
            QStringLiteral("Não foi possível gravar o modelo \"%1\": %2").arg(fileName_, out.errorString()));
        return false;
    }
    modified_ = false;
    // From now on undo compares with the saved state: undoing past a save marks the document as
    // changed, and redoing back to it clears the mark.
    cleanData_ = data;
    // Stays set for the life of the window, so one successful save is enough for the outcome
    // Saved.
    saved_ = true;
    updateTitle();
    status_->setText(QStringLiteral("Modelo salvo em %1").arg(QDir::toNativeSeparators(fileName_)));
    return true;
}

bool ReportDesigner::saveAs(const QString& fileName)
{
    QString f = fileName;
    if (f.isEmpty())
        f = QFileDialog::getSaveFileName(
            this, QStringLiteral("Salvar Modelo Como"), fileName_, QStringLiteral("Arquivo Fast Report (*.fr3)"));
    if (f.isEmpty())
        return false;
    // A name typed without an extension gets one: "vendas" becomes "vendas.fr3", while
    // "vendas.xml" is kept.
    if (QFileInfo(f).suffix().isEmpty())
        f += QStringLiteral(".fr3");
    // save() writes to fileName_, so the new name is put there first and the old one comes back if
    // the write fails; later saves then go to the file they went to before.
    const QString previous = fileName_;
    fileName_ = f;
    if (!save()) {
        fileName_ = previous;
        updateTitle();
        return false;
    }
    return true;
}

bool ReportDesigner::askSave()
{
    // True means that the caller may discard the document: nothing changed, it was saved, or the
    // user gave the changes up. With Yes the answer is that of save(), so a failed or cancelled
    // save counts as Cancel.
    if (!modified_)
        return true;
    switch (qv::ui::AskYesNoCancel(QStringLiteral("Designer de Relatórios"),
        QStringLiteral("Deseja salvar as alterações no modelo?"), qv::ui::DialogKind::Question)) {
    case qv::ui::Choice::Yes:
        return save();
    case qv::ui::Choice::No:
        return true;
    case qv::ui::Choice::Cancel:
        break;
    }
    return false;
}

bool ReportDesigner::CanCloseByUser()
{
    return askSave();
}

void ReportDesigner::updateTitle()
{
    const QString base = options_.caption.isEmpty() ? QStringLiteral("Designer de Relatórios") : options_.caption;
    const QString file = fileName_.isEmpty() ? QStringLiteral("(novo modelo)") : QFileInfo(fileName_).fileName();
    // For example "Designer de Relatórios - vendas.fr3 *", the star standing for unsaved changes.
    setWindowTitle(QStringLiteral("%1 - %2%3").arg(base, file, modified_ ? QStringLiteral(" *") : QString()));
}

// --- pages

int ReportDesigner::pageCount() const
{
    // Page numbers in this class count report pages among the root's children; dialog pages,
    // variables and datasets there are passed over.
    int n = 0;
    for (const TemplateNode* c : doc_.root.elements())
        if (c->kindName() == QLatin1String("reportpage"))
            ++n;
    return n;
}

TemplateNode* ReportDesigner::pageNode(int page)
{
    int n = 0;
    for (TemplateNode* c : doc_.root.elements())
        if (c->kindName() == QLatin1String("reportpage") && n++ == page)
            return c;
    return nullptr;
}

void ReportDesigner::setCurrentPage(int page)
{
    // Limits the request to the pages there are: with three pages, 3 becomes 2 and -1 becomes 0.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // Both must agree before the call is skipped, because the tab bar can differ from page_ for a
    // moment, as when the page was chosen in the list.
    if (page == page_ && pages_->currentIndex() == page)
        return;
    page_ = page;
    // A selection belongs to the page shown, and the commands would otherwise act on elements out
    // of sight.
    selection_.clear();
    refreshPages();
    refresh();
}

void ReportDesigner::refreshPages()
{
    // Tabs are renamed in place (this may run inside the tab bar's own signal).
    const QSignalBlocker block(pages_);
    const int n = pageCount();
    // Surplus tabs are taken from the end; the ones that remain get their captions below.
    while (pages_->count() > n)
        pages_->removeTab(pages_->count() - 1);
    for (int i = 0; i < n; ++i) {
        const QString name = pageNode(i)->attribute(u"Name");
        const QString caption = name.isEmpty() ? QStringLiteral("Página %1").arg(i + 1) : name;
        if (i < pages_->count())
            pages_->setTabText(i, caption);
        else
            pages_->addTab(caption);
    }
    // Needed after an undo or a deletion, where page_ changed without a click on a tab. The
    // signals are blocked, so setCurrentPage() is not called again.
    pages_->setCurrentIndex(page_);
    // Every page is in the list too (and Ctrl+PgDn, Ctrl+PgUp walk them).
    const QSignalBlocker blockList(pageBox_);
    pageBox_->clear();
    // Entries read "1 - Page1", so pages without a name of their own can still be told apart by
    // number.
    for (int i = 0; i < n; ++i)
        pageBox_->addItem(QStringLiteral("%1 - %2").arg(i + 1).arg(pages_->tabText(i)));
    pageBox_->setCurrentIndex(page_);
    pages_->setVisible(true);
    // A tab bar given its tabs while hidden keeps the layout's old size for it.
    pages_->updateGeometry();
}

void ReportDesigner::addPage()
{
    // The blank page of a new template is reused. With "Page1" taken it becomes "Page2".
    edit([this] {
        TemplateDocument fresh = newDesignerTemplate();
        TemplateNode page = std::move(fresh.root.children.front());
        page.id = 0;
        page.setAttribute(QStringLiteral("Name"), uniqueName(QStringLiteral("Page")));
        // After the last report page, before what follows it.
        auto& kids = doc_.root.children;
        // The whole list is walked and the place after the latest report page is kept, so the new
        // page is the last one by number, which page_ relies on below.
        auto at = kids.end();
        for (auto it = kids.begin(); it != kids.end(); ++it)
            if (it->isElement() && it->kindName() == QLatin1String("reportpage"))
                at = it + 1;
        kids.insert(at, std::move(page));
        nextId_ = numberTemplateNodes(doc_.root, nextId_);
        page_ = pageCount() - 1;
        selection_.clear();
    });
    // The refresh inside edit() does not touch the tabs, so a change in the number or names of
    // pages needs this call too.
    refreshPages();
}

void ReportDesigner::deletePage()
{
    if (pageCount() <= 1) {
        qv::ui::ShowInformation(
            QStringLiteral("Designer de Relatórios"), QStringLiteral("O modelo precisa de ao menos uma página."));
        return;
    }
    if (!qv::ui::AskYesNo(QStringLiteral("Designer de Relatórios"),
            QStringLiteral("Excluir a página \"%1\" e tudo o que ela contém?")
                .arg(currentPageNode()->attribute(u"Name"))))
        return;
    // The id is kept instead of the pointer, since the deletion moves the nodes that the pointer
    // could refer to.
    const quint32 id = currentPageNode()->id;
    edit([this, id] {
        std::erase_if(doc_.root.children, [id](const TemplateNode& c) { return c.isElement() && c.id == id; });
        // Shows the page before the deleted one; when the first page goes, the one that followed
        // it becomes page 0.
        page_ = std::max(0, page_ - 1);
        selection_.clear();
    });
    refreshPages();
}

void ReportDesigner::pageSettings()
{
    TemplateNode* page = currentPageNode();
    if (!page)
        return;
    PageDef def;
    // A page the engine cannot read still opens the dialog, with default values, so that it can be
    // put right here.
    try {
        def = readTemplatePage(*page);
    } catch (const ReportError&) {
    }
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmConfigurarPagina"));
    dlg.setWindowTitle(QStringLiteral("Configurar Página"));
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(page->attribute(u"Name"), &dlg);
    name->setObjectName(QStringLiteral("edtNome"));
    form->addRow(QStringLiteral("Nome:"), name);
    struct Paper {
        const char* caption;
        int code;
        // Millimetres in portrait position; landscape is obtained by swapping them when the page
        // is written.
        double w, h;
    };
    // The custom entry must stay last, at index 5: the loops and the handler below look at the
    // first five entries only.
    static const Paper papers[] = {{"A4", 9, 210, 297}, {"Carta", 1, 215.9, 279.4}, {"Ofício", 5, 215.9, 355.6},
        {"A3", 8, 297, 420}, {"A5", 11, 148, 210}, {"Personalizado", 256, 0, 0}};
    auto* paper = new QComboBox(&dlg);
    paper->setObjectName(QStringLiteral("cbxPapel"));
    for (const Paper& p : papers)
        paper->addItem(QString::fromUtf8(p.caption));
    const auto spin = [&dlg](const char* objName, double value, double max) {
        auto* s = new QDoubleSpinBox(&dlg);
        s->setObjectName(QString::fromLatin1(objName));
        s->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)); // "210,0 mm"
        s->setDecimals(1);
        s->setRange(0, max);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(value);
        return s;
    };
    const bool landscapeNow = def.landscape;
    // The dialog shows the sheet upright. A landscape A4 page, stored as 297 by 210, appears as
    // 210 by 297 and is recognized as A4, with the orientation in a field of its own.
    const double wPortrait = landscapeNow ? def.paperHeight : def.paperWidth;
    const double hPortrait = landscapeNow ? def.paperWidth : def.paperHeight;
    auto* width = spin("edtLargura", wPortrait, 2000);
    auto* height = spin("edtAltura", hPortrait, 2000);
    int paperIndex = 5;
    // The tolerance takes in rounded sizes: 216 by 279 differs from 215.9 by 279.4 by 0.1 and 0.4
    // and still counts as "Carta". Without a match the custom entry remains.
    for (int i = 0; i < 5; ++i)
        if (std::abs(papers[i].w - wPortrait) < 0.6 && std::abs(papers[i].h - hPortrait) < 0.6)
            paperIndex = i;
    paper->setCurrentIndex(paperIndex);
    // Connected after the current entry was set, so that opening the dialog does not replace the
    // page's own sizes with those of the table. The custom entry leaves the sizes as they are.
    connect(paper, &QComboBox::currentIndexChanged, &dlg, [&](int i) {
        if (i >= 0 && i < 5) {
            width->setValue(papers[i].w);
            height->setValue(papers[i].h);
        }
    });
    auto* orientation = new QComboBox(&dlg);
    orientation->setObjectName(QStringLiteral("cbxOrientacao"));
    orientation->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    orientation->setCurrentIndex(landscapeNow ? 1 : 0);
    auto* left = spin("edtMargemEsquerda", def.leftMargin, 500);
    auto* right = spin("edtMargemDireita", def.rightMargin, 500);
    auto* top = spin("edtMargemSuperior", def.topMargin, 500);
    auto* bottom = spin("edtMargemInferior", def.bottomMargin, 500);
    auto* columns = new QSpinBox(&dlg);
    columns->setObjectName(QStringLiteral("edtColunas"));
    columns->setRange(1, 64);
    columns->setValue(def.columns);
    form->addRow(QStringLiteral("Papel:"), paper);
    form->addRow(QStringLiteral("Largura:"), width);
    form->addRow(QStringLiteral("Altura:"), height);
    form->addRow(QStringLiteral("Orientação:"), orientation);
    form->addRow(QStringLiteral("Margem esquerda:"), left);
    form->addRow(QStringLiteral("Margem direita:"), right);
    form->addRow(QStringLiteral("Margem superior:"), top);
    form->addRow(QStringLiteral("Margem inferior:"), bottom);
    form->addRow(QStringLiteral("Colunas:"), columns);
    auto* v = new QVBoxLayout(&dlg);
    v->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    v->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The boxes accept 0, which is no paper size, so that is refused before the document is
    // touched.
    if (width->value() <= 0 || height->value() <= 0) {
        qv::ui::ShowError(QStringLiteral("Atenção"), QStringLiteral("Tamanho de papel inválido."));
        return;
    }
    const quint32 id = page->id;
    const bool landscape = orientation->currentIndex() == 1;
    double w = width->value(), h = height->value();
    // Back from the upright sheet to the stored form, in which the width of a landscape page is
    // the longer side.
    if (landscape)
        std::swap(w, h);
    const int code = papers[std::clamp(paper->currentIndex(), 0, 5)].code;
    // One edit for the whole dialog, so a single undo takes all of it back. A blank name keeps the
    // old one.
    edit([&, id] {
        TemplateNode* p = node(id);
        if (!name->text().trimmed().isEmpty())
            p->setAttribute(QStringLiteral("Name"), name->text().trimmed());
        p->setAttribute(QStringLiteral("PaperWidth"), templateNumber(w));
        p->setAttribute(QStringLiteral("PaperHeight"), templateNumber(h));
        p->setAttribute(QStringLiteral("PaperSize"), QString::number(code));
        // The attribute is added only where it is needed: a portrait page that never had it stays
        // without, so confirming the dialog unchanged adds nothing for it. Columns below follow
        // the same rule with the value 1.
        if (landscape)
            p->setAttribute(QStringLiteral("Orientation"), QStringLiteral("poLandscape"));
        else if (p->hasAttribute(u"Orientation"))
            p->setAttribute(QStringLiteral("Orientation"), QStringLiteral("poPortrait"));
        p->setAttribute(QStringLiteral("LeftMargin"), templateNumber(left->value()));
        p->setAttribute(QStringLiteral("RightMargin"), templateNumber(right->value()));
        p->setAttribute(QStringLiteral("TopMargin"), templateNumber(top->value()));
        p->setAttribute(QStringLiteral("BottomMargin"), templateNumber(bottom->value()));
        if (columns->value() > 1 || p->hasAttribute(u"Columns"))
            p->setAttribute(QStringLiteral("Columns"), QString::number(columns->value()));
    });
    refreshPages();
}

// --- elements

TemplateNode* ReportDesigner::node(quint32 id)
{
    // 0 is the id of no element, so nodes not yet numbered are never found by it.
    return id ? findTemplateNode(doc_.root, id) : nullptr;
}

TemplateNode* ReportDesigner::parentOf(quint32 id)
{
    return findTemplateParent(doc_.root, id);
}

bool ReportDesigner::isBand(const TemplateNode* n) const
{
    // Accepts null, so the result of node() or parentOf() can be passed straight in. The type
    // itself is not wanted here, hence the null second argument.
    return n && templateBandType(*n, nullptr);
}

bool ReportDesigner::isObject(const TemplateNode* n) const
{
    return n && templateObjectType(*n, nullptr);
}

std::vector<TemplateNode*> ReportDesigner::bands()
{
    std::vector<TemplateNode*> out;
    // Only the page's direct children are bands; the objects inside them are left out.
    if (TemplateNode* page = currentPageNode())
        for (TemplateNode* c : page->elements())
            if (isBand(c))
                out.push_back(c);
    // File order and vertical order may differ, and the callers work from top to bottom. Bands
    // with the same Top keep their order in the file.
    std::stable_sort(out.begin(), out.end(),
        [](const TemplateNode* a, const TemplateNode* b) { return a->number(u"Top", 0) < b->number(u"Top", 0); });
    return out;
}

double ReportDesigner::bandTop(const TemplateNode& band)
{
    double bottom = 0;
    bool first = true;
    // Walks the bands from the top and gives each the place where it is shown: its own Top, or the
    // previous band's bottom plus the caption strip if that is lower. A band at Top 0 with Height
    // 40 pushes one stored at Top 30 down to 40 plus kCaption.
    for (TemplateNode* b : bands()) {
        double top = std::max(0.0, b->number(u"Top", 0));
        if (!first)
            top = std::max(top, bottom + DesignerCanvas::kCaption);
        first = false;
        if (b == &band || b->id == band.id)
            return top;
        bottom = top + std::max(0.0, b->number(u"Height", 0));
    }
    // A band that is not on the current page is not laid out, so its stored Top is the answer.
    return band.number(u"Top", 0);
}

void ReportDesigner::normalizeBandTops()
{
    // The places are all worked out before the first one is written, because bandTop() reads the
    // same Top attributes that the second loop changes.
    std::vector<std::pair<TemplateNode*, double>> places;
    for (TemplateNode* b : bands())
        places.emplace_back(b, bandTop(*b));
    for (auto& [b, top] : places)
        if (std::abs(b->number(u"Top", 0) - top) > 0.001)
            b->setAttribute(QStringLiteral("Top"), templateNumber(top));
}

TemplateNode* ReportDesigner::selectedBand()
{
    if (selection_.isEmpty())
        return nullptr;
    // The first selected element decides: a band stands for itself, an object for the band it lies
    // in.
    TemplateNode* n = node(selection_.first());
    if (isBand(n))
        return n;
    TemplateNode* p = parentOf(selection_.first());
    return isBand(p) ? p : nullptr;
}

void ReportDesigner::select(const QVector<quint32>& ids)
{
    // Ids of elements that no longer exist and repeated ids are dropped, while the order given is
    // kept, since the first element has a special role for selectedBand() and editSelected().
    QVector<quint32> clean;
    for (quint32 id : ids)
        if (node(id) && !clean.contains(id))
            clean << id;
    // Selecting the same elements again does nothing, so the inspector is not rebuilt and no
    // signal goes out.
    if (clean == selection_)
        return;
    selection_ = clean;
    inspector_->rebuild();
    canvas_->update();
    updateActions();
    updateStatus();
    emit selectionChanged();
}

QString ReportDesigner::uniqueName(const QString& base) const
{
    QSet<QString> names;
    collectDesignerNames(doc_.root, names);
    // A name that ends in a number and is free is taken as it is.
    if (!base.isEmpty() && base.back().isDigit() && !names.contains(base.toLower()))
        return base;
    // With "Memo1" in the document, "Memo" gives "Memo2". A numbered name that is taken gets a
    // further number behind it, so "Page3" gives "Page31".
    for (int i = 1;; ++i) {
        const QString n = base + QString::number(i);
        if (!names.contains(n.toLower()))
            return n;
    }
}

// --- zoom and grid

void ReportDesigner::setZoom(double zoom)
{
    // The box below shows the limited value, so typing 500 ends as "400%".
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    const QSignalBlocker block(zoomBox_);
    zoomBox_->setCurrentText(QStringLiteral("%1%").arg(int(std::lround(zoom_ * 100))));
    canvas_->updateGeometryFromPage();
    canvas_->update();
    hRuler_->update();
    vRuler_->update();
}

void ReportDesigner::setGridVisible(bool on)
{
    gridVisible_ = on;
    canvas_->update();
}

void ReportDesigner::setSnapToGrid(bool on)
{
    snap_ = on;
}

double ReportDesigner::snap(double v) const
{
    // With a grid of 5, 12.4 becomes 10: 2.48 steps round to 2. With snapping off, values are
    // still rounded to whole units.
    return snap_ && gridSize_ > 0 ? std::round(v / gridSize_) * gridSize_ : std::round(v);
}

// --- history

ReportDesigner::Snapshot ReportDesigner::snapshot() const
{
    // The tree is copied by value with its ids, so the selection, which is kept as ids, fits the
    // copy when it returns.
    return Snapshot{doc_.root, doc_.prolog, selection_, page_};
}

void ReportDesigner::restore(Snapshot&& s)
{
    doc_.root = std::move(s.root);
    doc_.prolog = std::move(s.prolog);
    selection_ = s.selection;
    // Limited after the tree is back in place, because pageCount() reads that tree. nextId_ is not
    // part of a snapshot and does not go back, so an id given in an undone step is not given
    // again.
    page_ = std::clamp(s.page, 0, std::max(0, pageCount() - 1));
    // Undone back to what the file holds: nothing to save.
    modified_ = writeTemplateDocument(doc_) != cleanData_;
    refreshPages();
    refresh();
    emit documentChanged();
}

void ReportDesigner::edit(const std::function<void()>& change)
{
    // Steps do not nest: a beginStep() inside the change would replace the snapshot taken here.
    // Code that may run inside an open step looks at pending_ first, as addObject() does.
    beginStep();
    try {
        change();
    } catch (...) {
        // A failed edit leaves the document as it was.
        if (pending_) {
            // Ids and pointers into the tree taken during the failed change are void from here on;
            // the error goes on to the caller, who decides whether to show it.
            doc_.root = pending_->root;
            doc_.prolog = pending_->prolog;
            selection_ = pending_->selection;
            page_ = pending_->page;
            pending_.reset();
        }
        refresh();
        throw;
    }
    commitStep();
}

void ReportDesigner::beginStep()
{
    // Keeps both the tree, for undo, and its written form, so that commitStep() can tell whether
    // anything changed.
    pending_ = std::make_unique<Snapshot>(snapshot());
    pendingData_ = writeTemplateDocument(doc_);
}

void ReportDesigner::commitStep()
{
    if (!pending_)
        return;
    // Nodes added during the step get their ids here at the latest, before the selection is
    // checked and the views are refreshed.
    nextId_ = numberTemplateNodes(doc_.root, nextId_);
    const QByteArray now = writeTemplateDocument(doc_);
    // Equal text means that nothing happened: no undo entry is made and the redo entries survive,
    // for instance after confirming a dialog without changes.
    if (now != pendingData_) {
        undo_.push_back(std::move(*pending_));
        // Beyond the limit the oldest step is dropped.
        if (int(undo_.size()) > kDesignerUndoSteps)
            undo_.pop_front();
        // A new change starts from the present state, and the steps undone before it no longer fit
        // on top.
        redo_.clear();
        modified_ = now != cleanData_;
    }
    pending_.reset();
    pendingData_.clear();
    // Runs even when the document is the same, because the change may have moved the selection.
    afterChange();
}

void ReportDesigner::afterChange()
{
    QVector<quint32> keep;
    // Elements removed by the change leave the selection, so the inspector and the commands meet
    // only ids that exist.
    for (quint32 id : selection_)
        if (node(id))
            keep << id;
    selection_ = keep;
    refresh();
    emit documentChanged();
}

void ReportDesigner::travel(std::deque<Snapshot>& from, std::deque<Snapshot>& to)
{
    if (from.empty())
        return;
    // The present state goes to the other stack before the older one replaces it, which is what
    // makes the way back possible. undo() and redo() differ only in the direction.
    to.push_back(snapshot());
    Snapshot s = std::move(from.back());
    from.pop_back();
    restore(std::move(s));
}

void ReportDesigner::undo()
{
    travel(undo_, redo_);
}

void ReportDesigner::redo()
{
    travel(redo_, undo_);
}

void ReportDesigner::refresh()
{
    // An edit may have removed the page being shown. The tabs and the page list are not rebuilt
    // here; that is the work of refreshPages().
    if (page_ >= pageCount())
        page_ = std::max(0, pageCount() - 1);
    canvas_->updateGeometryFromPage();
    canvas_->update();
    hRuler_->update();
    vRuler_->update();
    inspector_->rebuild();
    refreshDataTree();
    updateActions();
    updateTitle();
    updateStatus();
}

void ReportDesigner::updateStatus()
{
    QStringList names;
    for (quint32 id : selection_)
        if (TemplateNode* n = node(id))
            names << n->attribute(u"Name");
    const QString page = QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(pageCount());
    // For example "Página 1 de 2 - Selecionado: Memo1, Memo2".
    status_->setText(
        names.isEmpty() ? page : QStringLiteral("%1 - Selecionado: %2").arg(page, names.join(QStringLiteral(", "))));
}

void ReportDesigner::updateActions()
{
    const auto enable = [this](const char* name, bool on) {
        // A name without an action is passed over silently, so renaming an action in buildMenus()
        // means renaming it here.
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    enable("actDesfazer", canUndo());
    enable("actRefazer", canRedo());
    const bool any = !selection_.isEmpty();
    enable("actCopiar", any);
    enable("actRecortar", any);
    enable("actExcluir", any);
    enable("actEditarObjeto", any);
}

// --- data

QVector<DesignerDataSet> ReportDesigner::dataSets() const
{
    QVector<DesignerDataSet> out = options_.dataSets;
    // Datasets the template names that the caller did not offer.
    const auto known = [&out](const QString& name) {
        // Looks through the growing list, so a dataset that the template names twice is listed
        // once. Those found in the template have no fields; previewReport() gathers them from
        // their use.
        for (const DesignerDataSet& d : out)
            if (d.userName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const TemplateNode* c : doc_.root.elements())
        if (c->kindName() == QLatin1String("datasets"))
            for (const TemplateNode* item : c->elements()) {
                const QString name = item->attribute(u"DataSetName");
                if (!name.isEmpty() && !known(name))
                    out.append({name, {}});
            }
    return out;
}

QVector<QPair<QString, QString>> ReportDesigner::variables() const
{
    QVector<QPair<QString, QString>> out;
    for (const TemplateNode* c : doc_.root.elements())
        if (c->kindName() == QLatin1String("variables"))
            for (const TemplateNode* item : c->elements()) {
                const QString name = item->attribute(u"Name");
                // Names that start with a blank are not listed.
                if (!name.isEmpty() && !name.startsWith(QLatin1Char(' ')))
                    out.append({name, item->attribute(u"Value")});
            }
    // The template's variables come first and win: one offered by the caller under the same name,
    // whatever the case, is left out.
    for (const auto& v : options_.variables) {
        bool there = false;
        for (const auto& o : out)
            there = there || o.first.compare(v.first, Qt::CaseInsensitive) == 0;
        if (!there)
            out.append(v);
    }
    return out;
}

void ReportDesigner::refreshDataTree()
{
    // Built again only when what it lists changed (not under an item's own click).
    QString signature;
    QVector<DesignerDataSet> sets = dataSets();
    std::stable_sort(sets.begin(), sets.end(), [](const DesignerDataSet& a, const DesignerDataSet& b) {
        return a.userName.compare(b.userName, Qt::CaseInsensitive) < 0;
    });
    const auto vars = variables();
    // Datasets and fields are joined into one text, such as "dsA:ID,NOME;", and the variables
    // follow. It is compared with the text of the last build.
    for (const DesignerDataSet& ds : sets)
        signature += ds.userName + QLatin1Char(':') + ds.fields.join(QLatin1Char(',')) + QLatin1Char(';');
    for (const auto& v : vars)
        signature += v.first + QLatin1Char(';');
    // The count of items makes sure that the first build happens even if there is nothing to list
    // and the text is empty.
    if (signature == dataTreeSignature_ && dataTree_->topLevelItemCount() > 0)
        return;
    dataTreeSignature_ = signature;
    // The open datasets are noted by name before the tree is cleared, so that they can be opened
    // again afterwards.
    QStringList open;
    for (int i = 0; i < dataTree_->topLevelItemCount(); ++i)
        for (int j = 0; j < dataTree_->topLevelItem(i)->childCount(); ++j)
            if (dataTree_->topLevelItem(i)->child(j)->isExpanded())
                open << dataTree_->topLevelItem(i)->child(j)->text(0);
    dataTree_->clear();
    auto* data = new QTreeWidgetItem(dataTree_, {QStringLiteral("Conjuntos de dados")});
    for (const DesignerDataSet& ds : sets) {
        auto* dsItem = new QTreeWidgetItem(data, {ds.userName});
        // The dataset's and field's names travel as item data for the double click; variables
        // carry none and therefore bind nothing.
        dsItem->setData(0, Qt::UserRole, ds.userName);
        for (const QString& f : ds.fields) {
            auto* fi = new QTreeWidgetItem(dsItem, {f});
            fi->setData(0, Qt::UserRole, ds.userName);
            fi->setData(0, Qt::UserRole + 1, f);
        }
        dsItem->setExpanded(open.contains(ds.userName));
    }
    data->setExpanded(true);
    auto* varItems = new QTreeWidgetItem(dataTree_, {QStringLiteral("Variáveis")});
    for (const auto& v : vars)
        new QTreeWidgetItem(varItems, {v.first});
    varItems->setExpanded(true);
}

void ReportDesigner::bindField(const QString& dataSet, const QString& field, quint32 bandId, QPointF at)
{
    // For example [dsEmpresa."EMPRAZAOSOCIAL"], the form in which templates name a field.
    const QString text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    QVector<quint32> memos;
    // With a band given, the field is meant for a new memo there, so the selection is not
    // considered. Without one, the selected text objects are bound instead.
    if (!bandId)
        for (quint32 id : selection_)
            if (TemplateNode* n = node(id); n
                && (n->kindName() == QLatin1String("memoview") || n->kindName() == QLatin1String("sysmemoview")
                    || n->kindName() == QLatin1String("richview")))
                memos << id;
    if (!memos.isEmpty()) {
        edit([&] {
            for (quint32 id : memos) {
                TemplateNode* n = node(id);
                // An object that has only the attribute "DataSet" keeps using it, so it does not
                // end up with two attributes naming different datasets.
                n->setAttribute(n->hasAttribute(u"DataSet") && !n->hasAttribute(u"DataSetName")
                        ? QStringLiteral("DataSet")
                        : QStringLiteral("DataSetName"),
                    dataSet);
                n->setAttribute(QStringLiteral("DataField"), field);
                // A rich text object gets the binding only, and its Text is not written.
                if (n->kindName() != QLatin1String("richview"))
                    n->setAttribute(QStringLiteral("Text"), text);
            }
        });
        return;
    }
    TemplateNode* band = bandId ? node(bandId) : selectedBand();
    if (!isBand(band)) {
        qv::ui::ShowInformation(QStringLiteral("Designer de Relatórios"),
            QStringLiteral("Selecione um objeto de texto ou uma banda para receber o campo."));
        return;
    }
    // A negative x asks for a free place: the right edge of the object reaching farthest, for
    // example 250 for one at Left 150 with Width 100.
    if (at.x() < 0) {
        // Right of what the band holds.
        double right = 0;
        for (const TemplateNode* o : band->elements())
            if (isObject(o))
                right = std::max(right, o->number(u"Left", 0) + o->number(u"Width", 0));
        at = QPointF(right, 0);
    }
    const quint32 bid = band->id;
    // The step is opened by hand so that the new memo and its binding become one undo entry.
    // addObject() sees the open step and joins it.
    beginStep();
    const quint32 id = addObject(ObjectType::Memo, bid, at);
    // addObject() may have moved nodes, so the new memo is looked up by its id.
    if (TemplateNode* n = node(id)) {
        n->setAttribute(QStringLiteral("DataSetName"), dataSet);
        n->setAttribute(QStringLiteral("DataField"), field);
        n->setAttribute(QStringLiteral("Text"), text);
    }
    commitStep();
}

// --- edits of the selection

void ReportDesigner::deleteSelection()
{
    if (selection_.isEmpty())
        return;
    // A copy, because the list itself is cleared inside the edit.
    const QVector<quint32> ids = selection_;
    edit([this, ids] {
        for (quint32 id : ids)
            if (TemplateNode* parent = parentOf(id))
                std::erase_if(parent->children, [id](const TemplateNode& c) { return c.isElement() && c.id == id; });
        selection_.clear();
    });
}

void ReportDesigner::copy()
{
    if (selection_.isEmpty())
        return;
    TemplateDocument clip;
    // A root of its own, which is not a report, just to hold the copied elements; paste() looks
    // only at what is inside.
    clip.root.name = QStringLiteral("QuilvaneClipboard");
    for (quint32 id : selection_)
        if (TemplateNode* n = node(id))
            clip.root.children.push_back(*n);
    auto* mime = new QMimeData;
    const QByteArray xml = writeTemplateDocument(clip);
    mime->setData(QString::fromLatin1(kDesignerClipboardFormat), xml);
    mime->setText(QString::fromUtf8(xml));
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(mime);
}

void ReportDesigner::cut()
{
    copy();
    deleteSelection();
}

void ReportDesigner::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(kDesignerClipboardFormat)))
        return;
    TemplateDocument clip;
    try {
        // Text in the clipboard that cannot be read as a template means there is nothing to paste,
        // and no message is shown.
        clip = readTemplateDocument(mime->data(QString::fromLatin1(kDesignerClipboardFormat)));
    } catch (const ReportError&) {
        return;
    }
    // Bands bring their objects along inside them. Elements of other kinds, such as whole pages,
    // are left behind.
    std::vector<TemplateNode> objects, newBands;
    for (TemplateNode* c : clip.root.elements()) {
        if (isBand(c))
            newBands.push_back(std::move(*c));
        else if (isObject(c))
            objects.push_back(std::move(*c));
    }
    TemplateNode* page = currentPageNode();
    TemplateNode* band = selectedBand();
    if (!page || (objects.empty() && newBands.empty()))
        return;
    // Loose objects have to lie in a band: the selected one, or else the topmost of the page.
    if (!objects.empty() && !band) {
        const auto all = bands();
        if (all.empty()) {
            qv::ui::ShowInformation(
                QStringLiteral("Designer de Relatórios"), QStringLiteral("Insira uma banda para colar os objetos."));
            return;
        }
        band = all.front();
    }
    // Kept as an id for use inside the edit, where placing a band can move the nodes.
    const quint32 bandId = band ? band->id : 0;
    edit([&] {
        QSet<QString> taken;
        QVector<quint32> pasted;
        if (!objects.empty()) {
            TemplateNode* target = node(bandId);
            for (TemplateNode& o : objects) {
                renameDesignerPasted(o, this, taken);
                // A little right and below the original, when pasted beside it.
                o.setAttribute(QStringLiteral("Left"), templateNumber(o.number(u"Left", 0) + gridSize_ * 2));
                o.setAttribute(QStringLiteral("Top"), templateNumber(o.number(u"Top", 0) + gridSize_ * 2));
                target->children.push_back(std::move(o));
            }
            // Numbering comes before the ids are collected. The pasted objects are the last ones
            // in the band, so with three pasted into a band that held five, the indexes are 5 to
            // 7.
            nextId_ = numberTemplateNodes(doc_.root, nextId_);
            for (size_t i = target->children.size() - objects.size(); i < target->children.size(); ++i)
                pasted << target->children[i].id;
        }
        for (TemplateNode& b : newBands) {
            renameDesignerPasted(b, this, taken);
            // Read before the node is moved away, to find the band again among the page's bands;
            // the new name is unique.
            const QString name = b.attribute(u"Name");
            placeNewBand(*currentPageNode(), std::move(b), bandId ? node(bandId) : nullptr);
            nextId_ = numberTemplateNodes(doc_.root, nextId_);
            for (TemplateNode* c : currentPageNode()->elements())
                if (isBand(c) && c->attribute(u"Name") == name)
                    pasted = {c->id};
        }
        selection_ = pasted;
    });
}

void ReportDesigner::moveSelection(double dx, double dy)
{
    shiftSelection(false, dx, dy);
}

void ReportDesigner::resizeSelection(double dw, double dh)
{
    shiftSelection(true, dw, dh);
}

void ReportDesigner::shiftSelection(bool resize, double dx, double dy)
{
    const QString xName = resize ? QStringLiteral("Width") : QStringLiteral("Left");
    const QString yName = resize ? QStringLiteral("Height") : QStringLiteral("Top");
    QVector<quint32> ids;
    // Objects come first: bands in a mixed selection stay as they are, and only the objects move
    // or change size.
    for (quint32 id : selection_)
        if (isObject(node(id)))
            ids << id;
    bool band = false;
    if (ids.isEmpty()) {
        // A selected band moves up or down among the others, or changes its height.
        TemplateNode* b = selectedBand();
        // Without objects, exactly one band may be shifted, and only vertically, since a band's
        // Left and Width are not changed here.
        if (!b || selection_.size() != 1 || selection_.first() != b->id || dy == 0)
            return;
        ids << b->id;
        band = true;
    }
    edit([&] {
        // The stored places must match the shown ones first. A band stored at 30 but shown at 60
        // would otherwise go from 30 to 35 and still be shown at 60.
        if (band)
            normalizeBandTops();
        for (quint32 id : ids) {
            TemplateNode* n = node(id);
            const double x = n->number(xName, 0) + dx, y = n->number(yName, 0) + dy;
            // Sizes stop at 0, while an object's Left and Top may become negative. A band's Top
            // stops at 0 as well.
            if (!band)
                n->setAttribute(xName, templateNumber(resize ? std::max(0.0, x) : x));
            n->setAttribute(yName, templateNumber(resize || band ? std::max(0.0, y) : y));
        }
    });
}

bool ReportDesigner::setSelectedAttribute(const QString& name, const QString& value)
{
    // With nothing selected, the attribute goes to the current page.
    const QVector<quint32> ids
        = selection_.isEmpty() && currentPageNode() ? QVector<quint32>{currentPageNode()->id} : selection_;
    // Checked with the engine's reader before it is kept.
    try {
        edit([&] {
            for (quint32 id : ids) {
                TemplateNode* n = node(id);
                if (!n)
                    continue;
                // An empty value removes the attribute, so the element returns to the default for
                // it.
                if (value.isEmpty())
                    n->removeAttribute(name);
                else
                    n->setAttribute(name, value);
                try {
                    // The definitions read here are thrown away; what matters is whether the
                    // reader raises an error. The error leaves the edit, which restores the
                    // document, so a value refused by one element is kept by none.
                    if (isObject(n))
                        readTemplateObject(*n, QFont());
                    else if (isBand(n))
                        readTemplateBand(*n);
                    else if (n->kindName() == QLatin1String("reportpage"))
                        readTemplatePage(*n);
                } catch (const ReportError& e) {
                    throw ReportError(QStringLiteral("%1: %2").arg(name, e.message()));
                }
            }
        });
    } catch (const ReportError& e) {
        qv::ui::ShowError(QStringLiteral("Atenção"), e.message());
        return false;
    }
    // A page's name is the caption of its tab.
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        refreshPages();
    return true;
}

void ReportDesigner::placeNewBand(TemplateNode& page, TemplateNode&& band, TemplateNode* after)
{
    // Below the band chosen (or the last one), the bands after it moved down.
    normalizeBandTops();
    const auto all = bands();
    // Without a band to follow, the lowest one is used; on a page without bands the new one starts
    // at the gap.
    const TemplateNode* anchor = after ? after : (all.empty() ? nullptr : all.back());
    const double gap = DesignerCanvas::kCaption + 4;
    const double top = anchor ? anchor->number(u"Top", 0) + anchor->number(u"Height", 0) + gap : gap;
    const double height = band.number(u"Height", 20);
    // An anchor at Top 100 with Height 20 puts the new band at 124 plus kCaption. With a new
    // height of 40, a band that stood at 150 goes to 194 plus kCaption, so the room made is the
    // new band's height and one gap.
    if (anchor) {
        const double anchorTop = anchor->number(u"Top", 0);
        for (TemplateNode* b : all)
            if (b != anchor && b->number(u"Top", 0) > anchorTop)
                b->setAttribute(QStringLiteral("Top"), templateNumber(b->number(u"Top", 0) + height + gap));
    }
    band.setAttribute(QStringLiteral("Top"), templateNumber(top));
    // After the page's last band element, so that unknown elements keep their place.
    auto& kids = page.children;
    auto at = kids.end();
    for (auto it = kids.begin(); it != kids.end(); ++it)
        if (it->isElement() && templateBandType(*it, nullptr))
            at = it + 1;
    // The insertion comes last, because it can move the page's nodes and so invalidate the anchor
    // and the pointers used above.
    kids.insert(at, std::move(band));
}

quint32 ReportDesigner::addBand(BandType type, const QString& condition)
{
    TemplateNode* page = currentPageNode();
    if (!page)
        return 0;
    if (type == BandType::GroupHeader) {
        // The condition is parsed before anything is built, so a wrong one shows its message and
        // leaves the document untouched. 0 tells the caller that no band was added.
        try {
            if (condition.trimmed().isEmpty())
                throw ReportError(QStringLiteral("A banda de grupo precisa de uma condição."));
            parseExpression(condition);
        } catch (const ReportError& e) {
            qv::ui::ShowError(QStringLiteral("Atenção"), e.message());
            return 0;
        }
    }
    const DesignerBandKind& kind = designerBandKind(type);
    TemplateNode band;
    band.name = QString::fromLatin1(kind.element);
    band.attributes
        = {{QStringLiteral("Name"), uniqueName(band.name.mid(4))}, {QStringLiteral("Top"), QStringLiteral("0")}};
    try {
        // The width between the margins: a 210 mm sheet with margins of 10 mm leaves 190 mm,
        // turned into pixels and rounded. If the page cannot be read, the band goes without a
        // Width.
        const PageDef p = readTemplatePage(*page);
        band.setAttribute(
            QStringLiteral("Width"), templateNumber(std::round(mmToPx(p.paperWidth - p.leftMargin - p.rightMargin))));
    } catch (const ReportError&) {
    }
    band.setAttribute(QStringLiteral("Height"), templateNumber(kind.height));
    if (type == BandType::GroupHeader)
        band.setAttribute(QStringLiteral("Condition"), condition.trimmed());
    quint32 id = 0;
    // Id and name are taken before the edit, in which the band is moved into the page and pointers
    // may change.
    const quint32 afterId = selectedBand() ? selectedBand()->id : 0;
    const QString bandName = band.attribute(u"Name");
    edit([&] {
        // A child band is printed after the band it was added under: linked to
        // it, before the child that band had.
        if (type == BandType::Child && afterId) {
            TemplateNode* parent = node(afterId);
            // If A already has the child C1, adding C2 under A gives C2 the child C1 and A the
            // child C2, so both are still reached from A.
            if (parent->hasAttribute(u"Child") && !parent->attribute(u"Child").isEmpty())
                band.setAttribute(QStringLiteral("Child"), parent->attribute(u"Child"));
            parent->setAttribute(QStringLiteral("Child"), bandName);
        }
        placeNewBand(*currentPageNode(), std::move(band), afterId ? node(afterId) : nullptr);
        nextId_ = numberTemplateNodes(doc_.root, nextId_);
        // Ids only grow, so the highest one among the page's bands is the one just added.
        for (TemplateNode* b : currentPageNode()->elements())
            if (isBand(b))
                id = std::max(id, b->id);
        selection_ = {id};
    });
    return id;
}

quint32 ReportDesigner::addObject(ObjectType type, quint32 bandId, QPointF at)
{
    TemplateNode* band = node(bandId);
    // 0 means that nothing was added, because the id is not that of a band.
    if (!isBand(band))
        return 0;
    const DesignerObjectKind& kind = designerObjectKind(type);
    TemplateNode o;
    o.name = QString::fromLatin1(kind.element);
    o.attributes = {{QStringLiteral("Name"), uniqueName(QString::fromLatin1(kind.base))},
        {QStringLiteral("Left"), templateNumber(std::max(0.0, snap(at.x())))},
        {QStringLiteral("Top"), templateNumber(std::max(0.0, snap(at.y())))},
        {QStringLiteral("Width"), templateNumber(kind.width)}, {QStringLiteral("Height"), templateNumber(kind.height)}};
    switch (type) {
    case ObjectType::Memo:
        o.setAttribute(QStringLiteral("Text"), QString());
        break;
    case ObjectType::Shape:
        o.setAttribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
        break;
    case ObjectType::Barcode:
        // Starts with a type and a text that go together, so that there is something to draw
        // before the user enters a value.
        o.setAttribute(QStringLiteral("BarType"), QStringLiteral("bcCode128"));
        o.setAttribute(QStringLiteral("Text"), QStringLiteral("12345678"));
        break;
    case ObjectType::Picture:
        o.setAttribute(QStringLiteral("KeepAspectRatio"), QStringLiteral("True"));
        break;
    default:
        break;
    }
    quint32 id = 0;
    // An open step belongs to a caller such as bindField(), who goes on changing the new object.
    // Starting another one here would lose that caller's snapshot.
    const bool inStep = bool(pending_);
    const auto add = [&] {
        TemplateNode* b = node(bandId);
        // The band is enlarged before the object is moved into it, because the object is empty
        // after the move.
        growBandToFit(*b, o);
        b->children.push_back(std::move(o));
        nextId_ = numberTemplateNodes(doc_.root, nextId_);
        id = b->children.back().id;
        selection_ = {id};
    };
    if (inStep) {
        add();
        // Refreshes the views without closing the step; the caller still has to commit it.
        afterChange();
    } else {
        edit(add);
    }
    return id;
}

void ReportDesigner::growBandToFit(TemplateNode& band, const TemplateNode& object)
{
    // The bands below stand lower by themselves (bandTop).
    const double bottom = object.number(u"Top", 0) + std::max(0.0, object.number(u"Height", 0));
    // An object at Top 15 with Height 18.5 ends at 33.5, so a lower band becomes 34 high. A band
    // that is tall enough is not changed, and none is made smaller.
    if (bottom > band.number(u"Height", 0) + 0.001)
        band.setAttribute(QStringLiteral("Height"), templateNumber(std::ceil(bottom)));
}

void ReportDesigner::armTool(ObjectType type)
{
    toolArmed_ = true;
    tool_ = type;
    canvas_->setCursor(Qt::CrossCursor);
    status_->setText(QStringLiteral("Clique na banda onde o objeto \"%1\" deve ficar (Esc cancela).")
                         .arg(QString::fromUtf8(designerObjectKind(type).caption)));
    // The keyboard focus goes to the canvas so that Esc arrives there.
    canvas_->setFocus();
}

void ReportDesigner::disarmTool()
{
    toolArmed_ = false;
    canvas_->unsetCursor();
    // Brings back the normal status text in place of the hint that armTool() wrote there.
    refresh();
}

void ReportDesigner::editSelected()
{
    if (selection_.isEmpty())
        return;
    // Only the first selected element is opened.
    const quint32 id = selection_.first();
    TemplateNode* n = node(id);
    if (!n)
        return;
    const QString k = n->kindName();
    // Each kind has its own editor; for kinds not named here, such as lines and shapes, nothing
    // happens.
    if (k == QLatin1String("memoview") || k == QLatin1String("sysmemoview"))
        editMemoText(id);
    else if (k == QLatin1String("richview"))
        editRichText(id);
    else if (k == QLatin1String("pictureview"))
        loadPicture(id);
    else if (k == QLatin1String("groupheader"))
        editCondition(id);
    else if (k == QLatin1String("barcodeview") || k == QLatin1String("barcode2dview")) {
        QString e = n->attribute(u"Expression");
        if (editExpression(e, false, QStringLiteral("Expressão do Código de Barras")))
            setSelectedAttribute(QStringLiteral("Expression"), e);
    }
}

bool ReportDesigner::editMemoText(quint32 id)
{
    TemplateNode* n = node(id);
    if (!n)
        return false;
    QString text = n->attribute(u"Text");
    // The editor works with plain line feeds and the template keeps CR LF, so the text is
    // converted on the way in and back on the way out. A text stored with CR LF and confirmed
    // unchanged is therefore equal to the old one and makes no undo entry.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!editExpression(text, true, QStringLiteral("Texto do Objeto")))
        return false;
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    edit([&] { node(id)->setAttribute(QStringLiteral("Text"), text); });
    return true;
}

bool ReportDesigner::editCondition(quint32 id)
{
    TemplateNode* n = node(id);
    if (!n)
        return false;
    QString c = n->attribute(u"Condition");
    if (!editExpression(c, false, QStringLiteral("Condição do Grupo")))
        return false;
    // An empty condition is refused, as in addBand(), and the old one stays.
    if (c.trimmed().isEmpty()) {
        qv::ui::ShowError(QStringLiteral("Atenção"), QStringLiteral("A banda de grupo precisa de uma condição."));
        return false;
    }
    edit([&] { node(id)->setAttribute(QStringLiteral("Condition"), c.trimmed()); });
    return true;
}

bool ReportDesigner::loadPicture(quint32 id, const QString& file)
{
    QString path = file;
    // A file name passed in skips the dialog.
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Carregar Imagem"), QString(),
            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return false;
    QFile f(path);
    constexpr qint64 kMaxPicture = 32LL * 1024 * 1024;
    // The limit is 32 MiB and is checked before reading.
    if (f.size() > kMaxPicture || !f.open(QIODevice::ReadOnly)) {
        qv::ui::ShowError(QStringLiteral("Atenção"),
            QStringLiteral("A imagem não pode ser carregada (arquivo grande demais ou ilegível)."));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The image is decoded only to see that it is one. The file's own bytes are stored, so its
    // format and quality stay as they were.
    QImage probe;
    if (!probe.loadFromData(bytes)) {
        qv::ui::ShowError(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma imagem."));
        return false;
    }
    // Two hexadecimal digits for each byte, so the attribute is twice as long as the file.
    edit([&] { node(id)->setAttribute(QStringLiteral("Picture.PropData"), QString::fromLatin1(bytes.toHex())); });
    return true;
}

// --- preview

namespace {

// A text of the field's size (so a box too narrow for what the field holds
// shows it), starting with the field's name and the row.
QString sampleText(const QString& field, int row, int size)
{
    QString t = QStringLiteral("%1 %2").arg(field).arg(row);
    constexpr int kMaxSample = 500;
    // Longer fields get 500 characters, and a size of 0 or less leaves just the name and the row.
    const int want = std::min(size, kMaxSample);
    static const QString filler = QStringLiteral(" texto de exemplo do tamanho do campo");
    // For "NOME", row 1 and size 60, "NOME 1" has 6 characters and each filler adds 37: 43, then
    // 80, cut back to 60. A size of 4 leaves "NOME".
    while (t.size() < want)
        t += filler;
    if (want > 0 && t.size() > want)
        t.truncate(want);
    return t;
}

// A value of a field by its name alone (a caller that gives no types): codes
// and counts, dates, amounts, texts, pictures left empty.
QVariant sampleByName(const QString& f, int row)
{
    const QString u = f.toUpper();
    // The order of the tests decides for names that fit more than one: pictures first, then dates,
    // codes and amounts. "DTVALOR" is a date, although it contains "VALOR".
    if (u.contains(QLatin1String("LOGO")) || u.contains(QLatin1String("FOTO")) || u.contains(QLatin1String("GRAFICO"))
        || u.contains(QLatin1String("IMAGEM")) || u.contains(QLatin1String("ASSINATURA")))
        return {};
    if (u.startsWith(QLatin1String("DT")) || u.contains(QLatin1String("DATA")))
        return QDate(2026, 1, row * 9);
    if (u.contains(QLatin1String("CODIGO")) || u.endsWith(QLatin1String("COD")) || u.startsWith(QLatin1String("COUNT"))
        || u.startsWith(QLatin1String("QTD")))
        return row;
    if (u.contains(QLatin1String("VALOR")) || u.contains(QLatin1String("PRECO")))
        return 125.5 * row;
    return QStringLiteral("%1 %2").arg(f).arg(row);
}

// A value of a field of a known type: dates and times, whole numbers, decimals
// at the field's scale, texts of the field's size, memos of a few lines;
// pictures and nested rows left empty.
QVariant sampleByType(const QString& f, const DesignerFieldType& t, int row)
{
    using qv::data::FieldType;
    switch (t.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return row;
    case FieldType::Float:
    case FieldType::BCD: {
        // The scale is kept between 0 and 6 for BCD fields and is 2 for floats. With scale 2 the
        // rows read 1234.57, 2469.14 and 3703.70.
        const int scale = t.type == FieldType::BCD ? std::clamp(t.scale, 0, 6) : 2;
        const double p = std::pow(10.0, scale);
        return std::round(1234.5678 * row * p) / p;
    }
    case FieldType::Boolean:
        // False in the second row only, so that the preview shows both values.
        return row != 2;
    case FieldType::String:
    case FieldType::FixedChar:
        // Without a known size, 20 characters are used.
        return sampleText(f, row, t.size > 0 ? t.size : 20);
    case FieldType::Memo:
        return QStringLiteral("%1 %2: primeira linha de um texto longo, escrito para ver como a caixa cresce.\n"
                              "Segunda linha do texto de exemplo.\nTerceira linha.")
            .arg(f)
            .arg(row);
    case FieldType::Date:
        return QDate(2026, 1, row * 9);
    case FieldType::Time:
        return QTime(7 + row, 30);
    case FieldType::DateTime:
        return QDateTime(QDate(2026, 1, row * 9), QTime(7 + row, 30));
    case FieldType::Blob:
    case FieldType::DataSet:
    case FieldType::Aggregate:
        return {};
    case FieldType::Unknown:
        break;
    }
    // Reached for a type that is unknown; the name is then all there is to go by.
    return sampleByName(f, row);
}

// A few rows for a dataset the preview has no data of, so that every band (and
// a page printed once per row) shows: by the fields' types where the caller
// gave them (byType true), otherwise by their names.
std::unique_ptr<MemoryDataSet> designerSampleRows(const DesignerDataSet& ds, bool& byType)
{
    byType = false;
    // One known type is enough for the dataset to count as filled by type, even if other fields
    // fall back on their names.
    for (const DesignerFieldType& t : ds.types)
        byType = byType || t.type != qv::data::FieldType::Unknown;
    auto out = std::make_unique<MemoryDataSet>(ds.fields);
    for (int row = 1; row <= 3; ++row) {
        QVariantList values;
        // The list of types may be shorter than the list of fields; the fields beyond its end are
        // filled by name.
        for (qsizetype i = 0; i < ds.fields.size(); ++i)
            values << (i < ds.types.size() ? sampleByType(ds.fields[i], ds.types[i], row)
                                           : sampleByName(ds.fields[i], row));
        out->appendRow(values);
    }
    return out;
}

} // namespace

std::unique_ptr<Report> ReportDesigner::previewReport(bool samples, bool byTypes)
{
    auto rep = std::make_unique<Report>();
    // The tree is written out and read again by the engine, so the preview shows unsaved changes
    // and passes through the same reader as a stored template.
    rep->loadFromData(
        templateData(), fileName_.isEmpty() ? QStringLiteral("relatorio") : QFileInfo(fileName_).fileName());
    // Both lists describe the latest call only. showPreview() reads them for the retry and for the
    // title.
    previewSamples_.clear();
    previewSamplesByType_.clear();
    for (const DesignerDataSet& ds : dataSets()) {
        IReportDataSet* live = options_.previewData ? options_.previewData(ds.userName) : nullptr;
        // The caller's own data is preferred. When it has no rows it is still used if samples are
        // not wanted; otherwise sample rows take its place.
        if (live && (!live->isEmpty() || !samples)) {
            rep->registerDataSet(ds.userName, live);
        } else if (!samples) {
            rep->registerDataSet(ds.userName, std::make_unique<MemoryDataSet>(ds.fields));
        } else {
            // No rows to show: sample rows, said in the preview's title.
            DesignerDataSet sample = ds;
            // Without types every field is filled by its name, which is the second attempt of
            // showPreview().
            if (!byTypes)
                sample.types.clear();
            // A dataset known only from the template has no field list, so the fields that the
            // template reads are used. Types are matched to fields by position, so they no longer
            // fit this new list and are dropped.
            if (sample.fields.isEmpty()) {
                sample.fields = fieldsUsed(ds.userName);
                sample.types.clear();
            }
            bool byType = false;
            rep->registerDataSet(ds.userName, designerSampleRows(sample, byType));
            previewSamples_ << ds.userName;
            if (byType)
                previewSamplesByType_ << ds.userName;
        }
    }
    for (const auto& v : options_.variables)
        rep->setVariable(v.first, v.second);
    return rep;
}

QStringList ReportDesigner::fieldsUsed(const QString& dataSet) const
{
    // The fields the template reads from that dataset: <ds."CAMPO">, DataField.
    QStringList out;
    // The opening "<" is optional, so both <ds."CAMPO"> and [ds."CAMPO"] are found. The dataset's
    // name is escaped, so that a dot in it, for example, is matched as a dot.
    const QRegularExpression ref(QStringLiteral("<?%1\\.\"([A-Za-z0-9_]+)\"").arg(QRegularExpression::escape(dataSet)),
        QRegularExpression::CaseInsensitiveOption);
    std::function<void(const TemplateNode&)> walk = [&](const TemplateNode& n) {
        if (n.isElement()) {
            // "DataSetName" is asked first and "DataSet" stands in when it is absent, to match
            // both forms of binding that bindField() writes.
            if (n.attribute(u"DataSetName", n.attribute(u"DataSet")).compare(dataSet, Qt::CaseInsensitive) == 0
                && n.hasAttribute(u"DataField"))
                out << n.attribute(u"DataField");
            // All attributes are searched, because expressions occur in many of them, such as
            // Text, Condition and Expression.
            for (const auto& a : n.attributes) {
                auto it = ref.globalMatch(a.second);
                while (it.hasNext())
                    out << it.next().captured(1);
            }
        }
        for (const TemplateNode& c : n.children)
            walk(c);
    };
    walk(doc_.root);
    out.removeDuplicates();
    return out;
}

void ReportDesigner::showPreview()
{
    try {
        std::unique_ptr<Report> rep = previewReport();
        bool empty = false;
        // The trial run is made only when sample rows are in use, since they can be the cause of
        // an error. With the caller's data an error goes straight to the message below.
        if (!previewSamples_.isEmpty()) {
            // Sample values the template's expressions cannot take (a text of its
            // field's size where an expression wants a number): the samples by the
            // fields' names, then the datasets empty.
            try {
                rep->prepare();
            } catch (const ReportError&) {
                bool taken = false;
                // A second attempt makes sense only if types were used for at least one dataset;
                // otherwise the same rows would fail again.
                if (!previewSamplesByType_.isEmpty()) {
                    rep = previewReport(true, false);
                    try {
                        rep->prepare();
                        taken = true;
                    } catch (const ReportError&) {
                    }
                }
                if (!taken) {
                    // The last resort replaces the samples with datasets without rows. This call
                    // also empties previewSamples_, so the title relies on the flag instead.
                    rep = previewReport(false);
                    empty = true;
                }
            }
        }
        PreviewOptions o;
        o.title = QStringLiteral("Visualização - %1").arg(QFileInfo(fileName_).fileName());
        if (empty)
            o.title += QStringLiteral(" - conjuntos de dados sem linhas");
        else if (!previewSamples_.isEmpty()) {
            // Which datasets got sample rows, and from what: the fields' types or,
            // where the caller gave none, their names.
            QStringList said;
            // Adds for each dataset where its rows came from, for example "dsA (pelos tipos dos
            // campos)", so that invented values are not mistaken for real ones.
            for (const QString& n : previewSamples_)
                said << n
                        + (previewSamplesByType_.contains(n) ? QStringLiteral(" (pelos tipos dos campos)")
                                                             : QStringLiteral(" (pelos nomes dos campos)"));
            o.title += QStringLiteral(" - dados de exemplo em %1").arg(said.join(QStringLiteral(", ")));
        } else
            o.title += QStringLiteral(" - dados do programa");
        // A cancelled preparation ends quietly, while other errors of the program are shown and
        // leave the designer open.
        rep->showPreview(o, this);
    } catch (const ReportCancelled&) {
    } catch (const qv::sys::Error& e) {
        qv::ui::ShowError(QStringLiteral("Atenção"), e.message());
    }
}

} // namespace qv::report

#include "moc_designerwindow.cpp"
