#pragma once
// The word-processor window in which every rich-text model is edited, and the
// one way into it (TRichEditor). The caller hands over the model's RTF; the
// edited RTF comes back only when the user agrees to save it. The editor itself
// is the platform's rich-text editor widget (platform/ui/richeditor.h).
#include "platform/ui/richeditor.h"

#include <QDialog>

namespace qv::ui {
class TRichEdit;
class TdxRibbon;
} // namespace qv::ui

namespace qv::documents {

class TfrmRibbonRichEditMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRibbonRichEditMain(QWidget* parent = nullptr);

    qv::ui::TRichTextEditor* RichEditor() const { return editor_; }
    qv::ui::TRichEdit* Editor() const { return editor_->Editor(); }
    qv::ui::TdxRibbon* Ribbon() const { return editor_->Ribbon(); }
    // Replaces the document by an RTF (or plain) text, unmodified afterwards.
    void LoadRtf(const QByteArray& rtf) { editor_->LoadRtf(rtf); }
    QByteArray SaveRtf() const { return editor_->SaveRtf(); }

    // Zoom in percent (10 to 500), shown on the track bar as "%3d %%".
    int ZoomPercent() const { return editor_->ZoomPercent(); }
    void SetZoomFactor(double factor) { editor_->SetZoomFactor(factor); }
    QString ZoomCaption() const { return editor_->ZoomCaption(); }

    // The ribbon's commands by their caption (tests, the quick-access bar).
    QAction* Command(const QString& caption) const { return editor_->Command(caption); }
    // The context tabs shown for the selection.
    bool PictureToolsVisible() const { return editor_->PictureToolsVisible(); }
    bool TableToolsVisible() const { return editor_->TableToolsVisible(); }
    bool HeaderFooterToolsVisible() const { return editor_->HeaderFooterToolsVisible(); }

    // The three colour pickers: font colour, page colour, text highlight.
    // An invalid colour is the "No Color" choice.
    void ApplyFontColor(const QColor& c) { editor_->ApplyFontColor(c); }
    void ApplyPageColor(const QColor& c) { editor_->ApplyPageColor(c); }
    void ApplyHighlight(const QColor& c) { editor_->ApplyHighlight(c); }
    QColor PickerColor(int which) const { return editor_->PickerColor(which); } // 0 font, 1 page, 2 highlight

    // Editing a header or footer of the document (kind "header", "footer"),
    // back to the body with an empty kind.
    void EditHeaderFooter(const QString& kind) { editor_->EditHeaderFooter(kind); }

    // The close check: asks about unsaved changes; false when the window stays.
    bool CloseQuery();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    qv::ui::TRichTextEditor* editor_ = nullptr;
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
