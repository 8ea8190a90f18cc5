/*
 * Edits a model's RTF in one modal window that is kept between uses. EditarTexto loads the text,
 * blocks in exec() and reads the document back only when the dialog ends as Accepted. CloseQuery
 * decides that result, and the editor's exit command, reject() and the window's close button all
 * lead to it.
 */
#include "documents/richeditor.h"

#include "platform/sys/codepage.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::documents {

namespace {

const char* const kCaption = "Editor de Modelo de Documentos";

} // namespace

TfrmRibbonRichEditMain::TfrmRibbonRichEditMain(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(QStringLiteral("frmRibbonRichEditMain"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(980, 700);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    editor_ = new qv::ui::TRichTextEditor(this);
    v->addWidget(editor_);
    connect(editor_, &qv::ui::TRichTextEditor::exitRequested, this, [this] { close(); });
}

bool TfrmRibbonRichEditMain::CloseQuery()
{
    if (!editor_->IsModified()) {
        done(QDialog::Rejected);
        return true;
    }
    switch (qv::ui::AskYesNoCancel(QString::fromUtf8(kCaption),
        QStringLiteral("Deseja salvar as alterações no documento?"), qv::ui::DialogKind::Warning)) {
    case qv::ui::Choice::Yes:
        done(QDialog::Accepted);
        return true;
    case qv::ui::Choice::No:
        done(QDialog::Rejected);
        return true;
    case qv::ui::Choice::Cancel:
        break;
    }
    return false;
}

void TfrmRibbonRichEditMain::reject()
{
    CloseQuery();
}

void TfrmRibbonRichEditMain::closeEvent(QCloseEvent* e)
{
    // done() hides the window, so a close event that finds it hidden is accepted without asking
    // the question a second time.
    if (!isVisible() || CloseQuery())
        e->accept();
    else
        e->ignore();
}

TfrmRibbonRichEditMain* TRichEditor::Editor()
{
    static QPointer<TfrmRibbonRichEditMain> editor;
    // The window has no parent to delete it; should it be destroyed all the same, the QPointer
    // turns null and a new one is made.
    if (!editor)
        editor = new TfrmRibbonRichEditMain(nullptr);
    return editor;
}

bool TRichEditor::EditarTexto(QString& texto)
{
    TfrmRibbonRichEditMain* e = Editor();
    e->LoadRtf(qv::sys::toWindows1252(texto));
    if (e->exec() == QDialog::Accepted)
        texto = QString::fromLatin1(e->SaveRtf());
    return true;
}

} // namespace qv::documents
