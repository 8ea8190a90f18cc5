#pragma once
// The designer's window (designer.h is the way in): the page shown at its
// design positions between rulers, the data tree (datasets, fields and
// variables), the inspector of the selection, the page tabs, the tool bar and
// the menu. Every edit is one step of the undo history and goes through the
// template document, which is what is saved.
#include "platform/report/designer.h"
#include "platform/report/template.h"
#include "platform/report/templatedoc.h"
#include "platform/ui/form.h"

#include <QPointer>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::report {

class DesignerCanvas;
class DesignerRuler;
class DesignerInspector;
class Report;

class ReportDesigner : public qv::ui::TForm {
    Q_OBJECT
public:
    explicit ReportDesigner(const DesignerOptions& options, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // Opens a template file; a missing file starts a new template of one page.
    // A file that cannot be read is told to the user: false.
    bool openFile(const QString& fileName);
    // Opens a template from its XML (no file: "Salvar" asks for one).
    void openData(const QByteArray& xml, const QString& fileName = QString());
    // Writes the template to its file; false when it could not be written (told).
    bool save();
    // "Salvar como": the template to another file (asked for when not given);
    // later saves go there.
    bool saveAs(const QString& fileName = QString());
    bool wasSaved() const { return saved_; }
    bool isModified() const { return modified_; }
    QString fileName() const { return fileName_; }
    const TemplateDocument& document() const { return doc_; }
    // The template as it would be saved now.
    QByteArray templateData() const;
    const DesignerOptions& options() const { return options_; }
    // Whether the template carries a script or event handlers (kept, never run).
    bool hasScript() const { return hasScript_; }

    // --- pages
    int pageCount() const;
    int currentPage() const { return page_; }
    void setCurrentPage(int page);
    TemplateNode* pageNode(int page);
    TemplateNode* currentPageNode() { return pageNode(page_); }
    void addPage();
    void deletePage();
    // "Configurar Página": paper, orientation, margins, columns of the current page.
    void pageSettings();

    // --- elements and selection (element ids of the template document)
    TemplateNode* node(quint32 id);
    TemplateNode* parentOf(quint32 id);
    const QVector<quint32>& selection() const { return selection_; }
    void select(const QVector<quint32>& ids);
    // The bands of the current page in print order (by Top).
    std::vector<TemplateNode*> bands();
    // Where a band of the current page stands on the canvas (design pixels
    // below the top margin): in print order, each below the one before it with
    // room for its caption, whatever the stored tops say (the engine reads them
    // only as the order), so that bands never cover each other.
    double bandTop(const TemplateNode& band);
    // Writes those places back as the bands' tops (the order, and so what the
    // engine prints, stays the same): done before an edit moves bands.
    void normalizeBandTops();
    // A band as tall as it must be to hold the object (placed or moved in it).
    void growBandToFit(TemplateNode& band, const TemplateNode& object);
    bool isBand(const TemplateNode* n) const;
    bool isObject(const TemplateNode* n) const;
    // The band the selection is in (the selected band, or the first object's band).
    TemplateNode* selectedBand();

    // --- zoom, grid
    double zoom() const { return zoom_; }
    void setZoom(double zoom); // 0.25 to 4
    bool gridVisible() const { return gridVisible_; }
    void setGridVisible(bool on);
    bool snapToGrid() const { return snap_; }
    void setSnapToGrid(bool on);
    double gridSize() const { return gridSize_; } // design pixels
    double snap(double v) const;

    // --- edits; each is one step of the history
    // Runs `change` on the document as one step (kept only when it changed something).
    void edit(const std::function<void()>& change);
    // The first half of a step made in parts (a drag): the state before it;
    // commitStep() keeps it when the document changed since.
    void beginStep();
    void commitStep();
    void undo();
    void redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    void copy();
    void cut();
    void paste();
    void deleteSelection();
    // Moves or resizes the selected objects (design pixels), as one step.
    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    // Sets an attribute of every selected element (an empty value removes it;
    // with nothing selected, of the page). A value the engine cannot read is
    // told and not kept: false.
    bool setSelectedAttribute(const QString& name, const QString& value);
    // A band of that type below the selected band (a group header with its
    // condition); its id, or 0 when it was not added.
    quint32 addBand(BandType type, const QString& condition = QString());
    // An object of that type in a band at a design point of the band; its id.
    quint32 addObject(ObjectType type, quint32 bandId, QPointF at);
    // The next click on a band places an object of this type (Esc cancels).
    void armTool(ObjectType type);
    bool toolArmed() const { return toolArmed_; }
    ObjectType armedTool() const { return tool_; }
    void disarmTool();
    // Binds the selected memos to a field, or adds a memo bound to it in the
    // selected band; what the data tree's double click and drop do.
    void bindField(const QString& dataSet, const QString& field, quint32 bandId = 0, QPointF at = QPointF(-1, -1));
    // Opens the editor of the selected object: a memo's text, a rich text's
    // document, a picture's file, a group header's condition.
    void editSelected();
    bool editMemoText(quint32 id);
    bool editRichText(quint32 id);
    bool loadPicture(quint32 id, const QString& file = QString());
    bool editCondition(quint32 id);

    // --- expressions
    // The expression editor; true with the text accepted. `memoText` edits a
    // memo's text (expressions in brackets), otherwise a single expression.
    bool editExpression(QString& text, bool memoText, const QString& caption);
    // The datasets and variables the tree and the expression editor offer.
    QVector<DesignerDataSet> dataSets() const;
    QVector<QPair<QString, QString>> variables() const;

    // --- preview through the engine: the caller's data where it has rows,
    // otherwise a few sample rows (previewSampleDataSets() names those datasets,
    // and the preview's title says so).
    // byTypes false: the samples by the fields' names even where their types are known.
    std::unique_ptr<Report> previewReport(bool samples = true, bool byTypes = true);
    const QStringList& previewSampleDataSets() const { return previewSamples_; }
    // Of those, the datasets whose samples follow the fields' types.
    const QStringList& previewSampleDataSetsByType() const { return previewSamplesByType_; }
    // The fields the template reads from a dataset.
    QStringList fieldsUsed(const QString& dataSet) const;
    void showPreview();

    DesignerCanvas* canvas() const { return canvas_; }
    DesignerInspector* inspector() const { return inspector_; }
    QTreeWidget* dataTree() const { return dataTree_; }
    QAction* action(const QString& objectName) const;

    // A unique element name from a base ("Memo" -> "Memo3").
    QString uniqueName(const QString& base) const;

signals:
    void documentChanged();
    void selectionChanged();

protected:
    bool CanCloseByUser() override;
    void DoShow() override;

private:
    struct Snapshot {
        TemplateNode root;
        std::vector<TemplateNode> prolog;
        QVector<quint32> selection;
        int page = 0;
    };
    Snapshot snapshot() const;
    void restore(Snapshot&& s);
    // Undo and redo: the state now goes to `to`, the last of `from` comes back.
    void travel(std::deque<Snapshot>& from, std::deque<Snapshot>& to);
    void afterChange();
    // Moves (or resizes) the selected objects, or a selected band up and down (its height).
    void shiftSelection(bool resize, double dx, double dy);
    void refresh();
    void refreshPages();
    void refreshDataTree();
    void updateActions();
    void updateTitle();
    void updateStatus();
    void loadDocument(TemplateDocument&& doc);
    void detectScript();
    void buildMenus();
    bool askSave(); // false: the window stays
    void placeNewBand(TemplateNode& page, TemplateNode&& band, TemplateNode* after);

    DesignerOptions options_;
    TemplateDocument doc_;
    QString fileName_;
    bool modified_ = false;
    bool saved_ = false;
    bool hasScript_ = false;
    bool scriptTold_ = false;
    int page_ = 0;
    QVector<quint32> selection_;
    quint32 nextId_ = 1;
    double zoom_ = 1.0;
    bool gridVisible_ = true;
    bool snap_ = true;
    double gridSize_ = 4;
    bool toolArmed_ = false;
    ObjectType tool_ = ObjectType::Memo;
    std::deque<Snapshot> undo_, redo_;
    std::unique_ptr<Snapshot> pending_;
    QByteArray pendingData_;
    QByteArray cleanData_; // the template as last opened or saved: undone back to it, nothing is to save
    QString dataTreeSignature_;
    QStringList previewSamples_;
    QStringList previewSamplesByType_; // of those, the ones from the fields' types

    DesignerCanvas* canvas_ = nullptr;
    DesignerRuler* hRuler_ = nullptr;
    DesignerRuler* vRuler_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    DesignerInspector* inspector_ = nullptr;
    QTreeWidget* dataTree_ = nullptr;
    QTabBar* pages_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QComboBox* pageBox_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* scriptLabel_ = nullptr;
};

// The canvas of the current page: paper, margins, grid, bands with their
// captions and objects, the selection and its handles. Mouse: click selects
// (Shift or Ctrl adds), drag moves (snapped to the grid), the handles resize,
// a band's lower edge changes its height, its caption dragged moves it among
// the others, a drag on an empty part of a band
// selects what it encloses, a double click edits. Keys: arrows move (Ctrl: by
// one pixel), Shift+arrows resize, Delete deletes, Esc clears, Tab walks the
// objects of the page.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(ReportDesigner* designer);

    // Where things are, in the canvas's own pixels.
    QPointF toWidget(QPointF design) const;
    QPointF toDesign(QPointF widget) const;
    QRectF bandRect(const TemplateNode& band) const; // design pixels, page coordinates
    QRectF objectRect(const TemplateNode& band, const TemplateNode& object) const;
    QRectF widgetRect(QRectF design) const;
    // The centre of an element on the canvas (tests click there).
    QPoint centreOf(quint32 id) const;
    QPoint bandCaptionPoint(quint32 bandId) const;
    // The element under a canvas point: an object, else a band; 0 for none.
    quint32 elementAt(QPointF widget) const;
    void updateGeometryFromPage();
    // The page's origin on the canvas (rulers start there).
    QPointF pageOrigin() const { return QPointF(kMargin, kMargin); }

    static constexpr double kMargin = 24; // canvas pixels around the paper
    static constexpr double kCaption = 16; // design pixels of a band's caption strip

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, BandMove, Rubber };
    QRectF pageRectDesign() const;
    PageDef pageDef() const; // the current page as the engine reads it
    int handleAt(QPointF widget) const; // 0..7 on the single selected object, -1 none
    QVector<QRectF> handleRects(QRectF widgetRect) const;
    TemplateNode* bandAtDesignY(double y, double* bandTop = nullptr) const;
    void paintObject(QPainter& p, const TemplateNode& object, const QFont& pageFont, QRectF r);

    ReportDesigner* d_;
    Drag drag_ = Drag::None;
    QPointF pressDesign_;
    QPointF lastDesign_;
    int handle_ = -1;
    quint32 dragBand_ = 0;
    bool moved_ = false;
    QRectF rubber_; // design pixels
    struct Start {
        quint32 id;
        QRectF rect;
    };
    QVector<Start> start_; // the dragged objects as they were
    double startHeight_ = 0; // the band's height (or Top, when it moves) at the press
};

// The rulers above and left of the canvas, in centimetres with millimetre
// ticks, following the scroll position and the zoom.
class DesignerRuler : public QWidget {
    Q_OBJECT
public:
    DesignerRuler(ReportDesigner* designer, Qt::Orientation orientation, QScrollArea* scroll);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ReportDesigner* d_;
    Qt::Orientation orientation_;
    QScrollArea* scroll_;
};

// The inspector: the attributes of the selected element by kind, each with its
// editor (object name "prop" + attribute: "propLeft", "propFont.Name"), and
// the attributes the designer does not know, as text. A change is one step.
class DesignerInspector : public QWidget {
    Q_OBJECT
public:
    explicit DesignerInspector(ReportDesigner* designer);
    void rebuild();

private:
    ReportDesigner* d_;
    QWidget* body_ = nullptr;
};

} // namespace qv::report
