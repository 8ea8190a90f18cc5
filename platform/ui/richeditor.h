#pragma once
// The word-processor editor of rich texts: the ribbon (clipboard, font,
// paragraph, insert, page layout and the picture, table and header/footer
// tools), the rich edit and the zoom bar, as one widget. The rich-text model
// editor window of the documents and the report designer's rich-text objects
// are both built on it.
#include <QImage>
#include <QWidget>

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

class TRichTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit TRichTextEditor(QWidget* parent = nullptr);

    TRichEdit* Editor() const { return edit_; }
    TdxRibbon* Ribbon() const { return ribbon_; }
    // Replaces the document by an RTF (or plain) text, unmodified afterwards; an
    // RTF that cannot be read is told and leaves the editor read-only.
    void LoadRtf(const QByteArray& rtf);
    QByteArray SaveRtf() const;
    // Whether the body or a header or footer changed since LoadRtf.
    bool IsModified() const;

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

signals:
    // The backstage's "Exit": the window holding the editor closes.
    void exitRequested();

protected:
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

    TRichEdit* edit_ = nullptr;
    TdxRibbon* ribbon_ = nullptr;
    TdxRibbonTab* home_ = nullptr;
    TdxRibbonTab* pictureTools_ = nullptr;
    TdxRibbonTab* tableTools_ = nullptr;
    TdxRibbonTab* headerFooterTools_ = nullptr;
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

} // namespace qv::ui
