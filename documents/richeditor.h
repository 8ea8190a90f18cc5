#pragma once
// The word-processor window in which every rich-text model is edited, and the
// one way into it (TRichEditor). The caller hands over the model's RTF; the
// edited RTF comes back only when the user agrees to save it.
#include <QDialog>
#include <QImage>
#include <QPointer>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QSlider;
class QTextCharFormat;
class QTextDocument;
class QToolButton;

namespace qv::ui {
class TRichEdit;
class TdxRibbon;
class TdxRibbonTab;
class TdxBarItem;
} // namespace qv::ui

namespace qv::documents {

class TfrmRibbonRichEditMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRibbonRichEditMain(QWidget* parent = nullptr);

    qv::ui::TRichEdit* Editor() const { return edit_; }
    qv::ui::TdxRibbon* Ribbon() const { return ribbon_; }
    // Replaces the document by an RTF (or plain) text, unmodified afterwards.
    void LoadRtf(const QByteArray& rtf);
    QByteArray SaveRtf() const;

    // Zoom in percent (10 to 500), shown on the track bar as "%3d %%".
    int ZoomPercent() const;
    void SetZoomFactor(double factor);
    QString ZoomCaption() const;

    // The ribbon's commands by their caption (tests, the quick-access bar).
    QAction* Command(const QString& caption) const;
    // The context tabs shown for the selection.
    bool PictureToolsVisible() const;
    bool TableToolsVisible() const;
    bool HeaderFooterToolsVisible() const;

    // The three colour pickers: font colour, page colour, text highlight.
    // An invalid colour is the "No Color" choice.
    void ApplyFontColor(const QColor& c);
    void ApplyPageColor(const QColor& c);
    void ApplyHighlight(const QColor& c);
    QColor PickerColor(int which) const; // 0 font, 1 page, 2 highlight

    // Editing a header or footer of the document (kind "header", "footer"),
    // back to the body with an empty kind.
    void EditHeaderFooter(const QString& kind);

    // The close check: asks about unsaved changes; false when the window stays.
    bool CloseQuery();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildRibbon();
    void mergeFormat(const QTextCharFormat& f);
    void updateContextTabs();
    void updateButtons();
    QToolButton* colorPicker(int which, const QString& caption, const QColor& automatic);
    void paintPickerBar(int which);
    void fontDialog();
    void paragraphDialog();
    void insertTableDialog();
    void tablePropertiesDialog();
    void insertCellsDialog();
    void pageSetupDialog();
    void insertPicture();
    void pictureLayoutDialog();
    void print();
    void printPreview();
    void applyZoom(int percent);

    qv::ui::TRichEdit* edit_ = nullptr;
    qv::ui::TdxRibbon* ribbon_ = nullptr;
    qv::ui::TdxRibbonTab* home_ = nullptr;
    qv::ui::TdxRibbonTab* pictureTools_ = nullptr;
    qv::ui::TdxRibbonTab* tableTools_ = nullptr;
    qv::ui::TdxRibbonTab* headerFooterTools_ = nullptr;
    QFontComboBox* fontBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QSlider* zoom_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QToolButton* pickers_[3] = {nullptr, nullptr, nullptr};
    QColor pickerColors_[3];
    QString editingPart_; // header/footer being edited, empty: the body
    QTextDocument* body_ = nullptr; // the document (headers and footers are its children)
    QImage zoomDevice_; // layout surface whose resolution makes the zoom
    int zoomPercent_ = 100;
};

class TRichEditor {
public:
    // The editor window, created on first use and kept for the session.
    static TfrmRibbonRichEditMain* Editor();
    // Edits the model's RTF: on a save the text is replaced by the edited RTF,
    // otherwise it is left as it was. True in both cases.
    static bool EditarTexto(QString& texto);
};

} // namespace qv::documents
