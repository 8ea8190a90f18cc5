/*
 * Builds a rich-text editing widget: a ribbon on top, the text control in the middle and a status
 * bar with a zoom slider below. Ribbon actions either change the text through the control's cursor
 * or open a small modal form that reads the current format, lets the user edit it and writes it
 * back on OK. The control shows one document at a time, the body or a header or footer, while
 * body_ keeps pointing at the body, so saving, printing and page setup work from it whatever is on
 * screen. Cursor and format signals flow the other way and refresh the toggle buttons, the font
 * boxes and the context tabs. Zoom runs through the slider into a tiny image whose resolution the
 * text layout reads.
 */
#include "platform/ui/richeditor.h"

#include "platform/text/rtf.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ribbon.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace qv::ui {

namespace {

// A small form dialog: rows of labelled editors with OK/Cancelar.
struct RichFormDialog {
    // Owns the editors that number, count and choice create, so the pointers they return are valid
    // only while this struct lives. Callers read the values after run() returns and before the
    // struct leaves scope.
    QDialog dialog;
    QFormLayout* form = nullptr;
    RichFormDialog(QWidget* parent, const QString& caption) : dialog(parent)
    {
        dialog.setWindowTitle(caption);
        auto* v = new QVBoxLayout(&dialog);
        form = new QFormLayout;
        v->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        v->addWidget(buttons);
    }
    // The order of the setters matters: a spin box clamps and rounds whatever it is given, so
    // range and decimals must be in place before the value. With one decimal a value of 1.27 is
    // held as 1.3, and one outside min and max is moved to the nearer limit.
    QDoubleSpinBox* number(const QString& label, double value, double min, double max, const QString& suffix)
    {
        auto* s = new QDoubleSpinBox(&dialog);
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSuffix(suffix);
        s->setValue(value);
        form->addRow(label, s);
        return s;
    }
    QSpinBox* count(const QString& label, int value, int min, int max)
    {
        auto* s = new QSpinBox(&dialog);
        // The range comes before the value because a fresh spin box stops at 99 and would cut a
        // larger start value.
        s->setRange(min, max);
        s->setValue(value);
        form->addRow(label, s);
        return s;
    }
    QComboBox* choice(const QString& label, const QStringList& items, int current)
    {
        auto* c = new QComboBox(&dialog);
        c->addItems(items);
        c->setCurrentIndex(current);
        form->addRow(label, c);
        return c;
    }
    // Blocks until the dialog closes. False covers both the cancel button and closing the window,
    // and callers then return before writing anything.
    bool run() { return dialog.exec() == QDialog::Accepted; }
};

constexpr double kRichPxPerCm = 96.0 / 2.54;

} // namespace

TRichTextEditor::TRichTextEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RichTextEditor"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ribbon_ = new TdxRibbon(this);
    v->addWidget(ribbon_);
    edit_ = new TRichEdit(this);
    edit_->setObjectName(QStringLiteral("RichEditControl"));
    body_ = edit_->document();
    body_->setParent(this); // kept while a header or footer is shown instead
    v->addWidget(edit_, 1);
    auto* status = new QStatusBar(this);
    zoom_ = new QSlider(Qt::Horizontal, status);
    zoom_->setRange(10, 500);
    // Set before valueChanged is connected, so this does not reach applyZoom. The explicit
    // applyZoom(100) further down does the first setup, once the ribbon is built.
    zoom_->setValue(100);
    zoom_->setFixedWidth(160);
    zoom_->setObjectName(QStringLiteral("ZoomTrackBar"));
    zoomLabel_ = new QLabel(status);
    status->addPermanentWidget(zoomLabel_);
    status->addPermanentWidget(zoom_);
    v->addWidget(status);
    // Only the resolution of this image matters, not its 4 x 4 pixels. Document layouts are given
    // its address, so it has to stay in place as long as a layout may use it.
    zoomDevice_ = QImage(4, 4, QImage::Format_RGB32);
    connect(zoom_, &QSlider::valueChanged, this, [this](int p) { applyZoom(p); });
    // Ctrl+wheel arrives at the viewport rather than at the control itself, so eventFilter must be
    // installed there.
    edit_->viewport()->installEventFilter(this);
    buildRibbon();
    applyZoom(100);
    // Connected after buildRibbon because both handlers use the tabs, boxes and buttons created
    // there.
    connect(edit_, &QTextEdit::cursorPositionChanged, this, [this] {
        updateContextTabs();
        updateButtons();
    });
    connect(edit_, &QTextEdit::currentCharFormatChanged, this, [this] { updateButtons(); });
    updateContextTabs();
}

// Finds an action by its exact caption, including accents and any '&' mnemonic, and returns the
// first match or null. updateButtons relies on this, so renaming a toggle's caption in buildRibbon
// without changing it there stops the button from following the text.
QAction* TRichTextEditor::Command(const QString& caption) const
{
    for (QAction* a : ribbon_->AllItems())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Creates the tabs, groups and buttons and ties each action to its handler. It needs edit_ to
// exist already, because the clipboard and undo actions connect straight to it. The picture,
// header and table tabs are kept in members so that updateContextTabs can show and hide them.
void TRichTextEditor::buildRibbon()
{
    auto* backstage = ribbon_->Backstage();
    ribbon_->SetApplicationButtonText(QStringLiteral("Arquivo"));
    connect(backstage->AddItem(QStringLiteral("bbPrint"), QStringLiteral("&Print")), &QAction::triggered, this,
        [this] { print(); });
    connect(backstage->AddItem(QStringLiteral("bbPrintPreview"), QStringLiteral("Visualizar Impressão")),
        &QAction::triggered, this, [this] { printPreview(); });
    connect(backstage->AddItem(QStringLiteral("bbExit"), QStringLiteral("E&xit"), true), &QAction::triggered, this,
        [this] { emit exitRequested(); });

    home_ = ribbon_->AddTab(QStringLiteral("rtHome"), QStringLiteral("Página Inicial"));
    TdxBar* clip = home_->AddGroup(QStringLiteral("rbClipboard"), QStringLiteral("Área de Transferência"));
    connect(clip->AddLargeButton(QStringLiteral("bbPaste"), QStringLiteral("Colar")), &QAction::triggered, edit_,
        &QTextEdit::paste);
    connect(clip->AddButton(QStringLiteral("bbCut"), QStringLiteral("Recortar")), &QAction::triggered, edit_,
        &QTextEdit::cut);
    connect(clip->AddButton(QStringLiteral("bbCopy"), QStringLiteral("Copiar")), &QAction::triggered, edit_,
        &QTextEdit::copy);
    connect(clip->AddButton(QStringLiteral("bbUndo"), QStringLiteral("Desfazer")), &QAction::triggered, edit_,
        &QTextEdit::undo);
    connect(clip->AddButton(QStringLiteral("bbRedo"), QStringLiteral("Refazer")), &QAction::triggered, edit_,
        &QTextEdit::redo);

    TdxBar* font = home_->AddGroup(QStringLiteral("rbFont"), QStringLiteral("Fonte"));
    auto* fontPanel = new QWidget(font);
    auto* panel = new QVBoxLayout(fontPanel);
    panel->setContentsMargins(0, 2, 4, 0);
    panel->setSpacing(2);
    auto* fl = new QHBoxLayout;
    auto* colours = new QHBoxLayout;
    panel->addLayout(fl);
    panel->addLayout(colours);
    panel->addStretch(1);
    fontBox_ = new QFontComboBox(fontPanel);
    sizeBox_ = new QComboBox(fontPanel);
    sizeBox_->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        sizeBox_->addItem(QString::number(s));
    fl->addWidget(fontBox_);
    fl->addWidget(sizeBox_);
    // The boxes and pickers go first in the group's row of buttons.
    if (font->layout() && font->layout()->itemAt(0))
        if (auto* row = qobject_cast<QBoxLayout*>(font->layout()->itemAt(0)->layout()))
            row->insertWidget(0, fontPanel);
    connect(fontBox_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        // Only the family is set in this otherwise empty format, so merging it leaves size, weight
        // and colour alone.
        QTextCharFormat cf;
        cf.setFontFamilies({f.family()});
        mergeFormat(cf);
    });
    // textActivated comes from a user's choice and not from setEditText, so updateButtons can
    // write the size at the cursor here without formatting the text again.
    connect(sizeBox_, &QComboBox::textActivated, this, [this](const QString& t) {
        const double pt = t.toDouble();
        // Text that is not a number converts to 0 and is ignored, as are negative sizes and sizes
        // above 1638.
        if (pt > 0 && pt <= 1638) {
            QTextCharFormat cf;
            cf.setFontPointSize(pt);
            mergeFormat(cf);
        }
    });
    // One row per on/off character format: the action's name, its caption in UTF-8 and a function
    // that writes the new state into an empty format.
    struct Toggle {
        const char* name;
        const char* caption;
        std::function<void(QTextCharFormat&, bool)> set;
    };
    const Toggle toggles[] = {
        {"bbBold", "Negrito", [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }},
        {"bbItalic", "Itálico", [](QTextCharFormat& f, bool on) { f.setFontItalic(on); }},
        {"bbUnderline", "Sublinhado", [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); }},
        {"bbStrikeout", "Tachado", [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); }},
    };
    for (const Toggle& t : toggles) {
        TdxBarItem* b = font->AddButton(QString::fromLatin1(t.name), QString::fromUtf8(t.caption));
        b->setCheckable(true);
        // Copied because the toggles array is gone when buildRibbon returns, while the lambda runs
        // much later.
        const auto set = t.set;
        // Uses triggered, which a user's click emits but setChecked does not. updateButtons can
        // therefore change the check mark without formatting the text.
        connect(b, &QAction::triggered, this, [this, set](bool on) {
            QTextCharFormat cf;
            set(cf, on);
            mergeFormat(cf);
        });
    }
    connect(font->AddButton(QStringLiteral("bbSuperscript"), QStringLiteral("Sobrescrito")), &QAction::triggered, this,
        [this] {
            QTextCharFormat cf;
            // The new state comes from the text at the cursor and not from a check mark. Pressing
            // this on superscript text returns it to normal, while on subscript text it switches
            // straight to superscript, since one property holds both.
            const bool on = edit_->currentCharFormat().verticalAlignment() != QTextCharFormat::AlignSuperScript;
            cf.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
            mergeFormat(cf);
        });
    connect(
        font->AddButton(QStringLiteral("bbSubscript"), QStringLiteral("Subscrito")), &QAction::triggered, this, [this] {
            QTextCharFormat cf;
            const bool on = edit_->currentCharFormat().verticalAlignment() != QTextCharFormat::AlignSubScript;
            cf.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
            mergeFormat(cf);
        });
    // Picker indexes are fixed throughout the class: 0 is the font colour, 1 the page colour and 2
    // the highlight. They index pickers_ and pickerColors_ and select the branch in colorPicker.
    pickers_[0] = colorPicker(0, QStringLiteral("Cor da Fonte"), QColor(Qt::black));
    pickers_[2] = colorPicker(2, QStringLiteral("Realce do Texto"), palette().color(QPalette::Base));
    colours->addWidget(pickers_[0]);
    colours->addWidget(pickers_[2]);
    colours->addStretch(1);
    connect(font->AddButton(QStringLiteral("bbFontDialog"), QStringLiteral("Fonte...")), &QAction::triggered, this,
        [this] { fontDialog(); });

    TdxBar* para = home_->AddGroup(QStringLiteral("rbParagraph"), QStringLiteral("Parágrafo"));
    struct Align {
        const char* name;
        const char* caption;
        Qt::Alignment a;
    };
    const Align aligns[]
        = {{"bbAlignLeft", "Alinhar à Esquerda", Qt::AlignLeft}, {"bbAlignCenter", "Centralizar", Qt::AlignHCenter},
            {"bbAlignRight", "Alinhar à Direita", Qt::AlignRight}, {"bbJustify", "Justificar", Qt::AlignJustify}};
    for (const Align& a : aligns) {
        const Qt::Alignment al = a.a;
        connect(para->AddButton(QString::fromLatin1(a.name), QString::fromUtf8(a.caption)), &QAction::triggered, this,
            [this, al] {
                // Holds the alignment alone, and mergeBlockFormat keeps indents, spacing and line
                // height of the selected paragraphs.
                QTextBlockFormat bf;
                bf.setAlignment(al);
                edit_->textCursor().mergeBlockFormat(bf);
            });
    }
    // Adds a button that puts the selected paragraphs into a list of the given style, or takes
    // them out when the cursor is already in a list of that style. The parameters name and caption
    // are used at once, while style is copied into the handler.
    const auto listButton = [this, para](const char* name, const char* caption, QTextListFormat::Style style) {
        connect(para->AddButton(QString::fromLatin1(name), QString::fromUtf8(caption)), &QAction::triggered, this,
            [this, style] {
                QTextCursor c = edit_->textCursor();
                if (QTextList* l = c.currentList(); l && l->format().style() == style) {
                    // The same list again: the paragraphs leave it.
                    for (QTextBlock b = c.document()->findBlock(c.selectionStart());
                         b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
                        l->remove(b);
                    // Taking a block out of a QTextList folds the list's indent into the block's
                    // own, so the indent is set to 0 to bring the text back to the margin.
                    QTextBlockFormat bf = c.blockFormat();
                    bf.setIndent(0);
                    c.setBlockFormat(bf);
                    return;
                }
                QTextListFormat lf;
                lf.setStyle(style);
                c.createList(lf);
            });
    };
    listButton("bbBullets", "Marcadores", QTextListFormat::ListDisc);
    listButton("bbNumbering", "Numeração", QTextListFormat::ListDecimal);
    connect(para->AddButton(QStringLiteral("bbIncIndent"), QStringLiteral("Aumentar Recuo")), &QAction::triggered, this,
        [this] {
            QTextBlockFormat bf = edit_->textCursor().blockFormat();
            // Steps are 48 pixels, half an inch at 96 pixels per inch. The left margin is changed
            // here, not the block indent that the list code resets.
            bf.setLeftMargin(bf.leftMargin() + 48);
            edit_->textCursor().setBlockFormat(bf);
        });
    connect(para->AddButton(QStringLiteral("bbDecIndent"), QStringLiteral("Diminuir Recuo")), &QAction::triggered, this,
        [this] {
            QTextBlockFormat bf = edit_->textCursor().blockFormat();
            // Clamped at zero, so a margin of 30 pixels goes to 0 and not to -18.
            bf.setLeftMargin(std::max(0.0, bf.leftMargin() - 48));
            edit_->textCursor().setBlockFormat(bf);
        });
    connect(para->AddButton(QStringLiteral("bbParagraph"), QStringLiteral("Formatar parágrafo")), &QAction::triggered,
        this, [this] { paragraphDialog(); });

    auto* insert = ribbon_->AddTab(QStringLiteral("rtInsert"), QStringLiteral("Inserir"));
    TdxBar* pages = insert->AddGroup(QStringLiteral("rbPages"), QStringLiteral("Páginas"));
    connect(pages->AddLargeButton(QStringLiteral("bbPageBreak"), QStringLiteral("Quebra de Página")),
        &QAction::triggered, this, [this] {
            QTextCursor c = edit_->textCursor();
            // A fresh format carrying only the break policy: the new paragraph starts a page and
            // does not take over the alignment or margins of the one before it.
            QTextBlockFormat bf;
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(bf);
        });
    TdxBar* tables = insert->AddGroup(QStringLiteral("rbTables"), QStringLiteral("Tabelas"));
    connect(tables->AddLargeButton(QStringLiteral("bbInsertTable"), QStringLiteral("Tabela")), &QAction::triggered,
        this, [this] { insertTableDialog(); });
    TdxBar* pics = insert->AddGroup(QStringLiteral("rbIllustrations"), QStringLiteral("Ilustrações"));
    connect(pics->AddLargeButton(QStringLiteral("bbInsertPicture"), QStringLiteral("Imagem")), &QAction::triggered,
        this, [this] { insertPicture(); });
    TdxBar* hf = insert->AddGroup(QStringLiteral("rbHeaderFooter"), QStringLiteral("Cabeçalho e Rodapé"));
    connect(hf->AddButton(QStringLiteral("bbHeader"), QStringLiteral("Cabeçalho")), &QAction::triggered, this,
        [this] { EditHeaderFooter(QStringLiteral("header")); });
    connect(hf->AddButton(QStringLiteral("bbFooter"), QStringLiteral("Rodapé")), &QAction::triggered, this,
        [this] { EditHeaderFooter(QStringLiteral("footer")); });

    auto* layout = ribbon_->AddTab(QStringLiteral("rtPageLayout"), QStringLiteral("Layout da Página"));
    TdxBar* setup = layout->AddGroup(QStringLiteral("rbPageSetup"), QStringLiteral("Configurar Página"));
    connect(setup->AddLargeButton(QStringLiteral("bbPageSetup"), QStringLiteral("Configurar Página...")),
        &QAction::triggered, this, [this] { pageSetupDialog(); });
    TdxBar* background = layout->AddGroup(QStringLiteral("rbBackground"), QStringLiteral("Plano de Fundo"));
    pickers_[1] = colorPicker(1, QStringLiteral("Cor da Página"), palette().color(QPalette::Base));
    if (background->layout() && background->layout()->itemAt(0))
        if (auto* row = qobject_cast<QBoxLayout*>(background->layout()->itemAt(0)->layout()))
            row->insertWidget(0, pickers_[1]);

    pictureTools_ = ribbon_->AddTab(QStringLiteral("rtPictureTools"), QStringLiteral("Picture Tools"));
    TdxBar* picLayout = pictureTools_->AddGroup(QStringLiteral("rbPictureLayout"), QStringLiteral("Organizar"));
    connect(picLayout->AddLargeButton(QStringLiteral("bbPictureLayout"), QStringLiteral("Layout da Imagem")),
        &QAction::triggered, this, [this] { pictureLayoutDialog(); });

    headerFooterTools_
        = ribbon_->AddTab(QStringLiteral("rtHeaderFooterTools"), QStringLiteral("Header & Footer Tools"));
    TdxBar* hfNav = headerFooterTools_->AddGroup(QStringLiteral("rbHFNavigation"), QStringLiteral("Navegação"));
    connect(hfNav->AddButton(QStringLiteral("bbGoHeader"), QStringLiteral("Ir para Cabeçalho")), &QAction::triggered,
        this, [this] { EditHeaderFooter(QStringLiteral("header")); });
    connect(hfNav->AddButton(QStringLiteral("bbGoFooter"), QStringLiteral("Ir para Rodapé")), &QAction::triggered, this,
        [this] { EditHeaderFooter(QStringLiteral("footer")); });
    // An empty kind is how EditHeaderFooter is told to return to the body.
    connect(hfNav->AddLargeButton(QStringLiteral("bbCloseHF"), QStringLiteral("Fechar Cabeçalho e Rodapé")),
        &QAction::triggered, this, [this] { EditHeaderFooter(QString()); });

    tableTools_ = ribbon_->AddTab(QStringLiteral("rtTableTools"), QStringLiteral("Table Tools"));
    TdxBar* tprops = tableTools_->AddGroup(QStringLiteral("rbTable"), QStringLiteral("Tabela"));
    connect(tprops->AddLargeButton(QStringLiteral("bbTableProperties"), QStringLiteral("Propriedades da Tabela")),
        &QAction::triggered, this, [this] { tablePropertiesDialog(); });
    TdxBar* cells = tableTools_->AddGroup(QStringLiteral("rbRowsColumns"), QStringLiteral("Linhas e Colunas"));
    connect(cells->AddLargeButton(QStringLiteral("bbInsertCells"), QStringLiteral("Inserir Células")),
        &QAction::triggered, this, [this] { insertCellsDialog(); });
    connect(cells->AddButton(QStringLiteral("bbDeleteRow"), QStringLiteral("Excluir Linha")), &QAction::triggered, this,
        [this] {
            // The cursor is asked for its table again at the time of the click. Outside a table
            // currentTable returns null and nothing is removed.
            QTextCursor c = edit_->textCursor();
            if (QTextTable* t = c.currentTable())
                t->removeRows(t->cellAt(c).row(), 1);
        });
    connect(cells->AddButton(QStringLiteral("bbDeleteColumn"), QStringLiteral("Excluir Coluna")), &QAction::triggered,
        this, [this] {
            QTextCursor c = edit_->textCursor();
            if (QTextTable* t = c.currentTable())
                t->removeColumns(t->cellAt(c).column(), 1);
        });
    ribbon_->SetActiveTab(home_);
}

// Common path for character formatting. Only properties set in f change; the others stay as they
// are in the text. Without a selection the word under the cursor is formatted, through a copy of
// the cursor so that the visible one does not move or select anything.
void TRichTextEditor::mergeFormat(const QTextCharFormat& f)
{
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    // Also updates the control's typing format, so that text typed next takes the new look even
    // where there was no word to format.
    edit_->mergeCurrentCharFormat(f);
}

// Builds a split button: the main part applies the last colour again and the arrow opens the menu.
// An invalid QColor means "no colour" throughout the picker code. The result is also stored in
// pickers_, which paintPickerBar needs in order to set the icon.
QToolButton* TRichTextEditor::colorPicker(int which, const QString& caption, const QColor& automatic)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("ColorPicker%1").arg(which));
    b->setToolTip(caption);
    b->setText(caption);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(b);
    // Captured by value in each menu action, since this local is gone by the time an action runs.
    const auto apply = [this, which](const QColor& c) {
        if (which == 0)
            ApplyFontColor(c);
        else if (which == 1)
            ApplyPageColor(c);
        else
            ApplyHighlight(c);
    };
    menu->addAction(QStringLiteral("No Color"), this, [apply] { apply(QColor()); });
    menu->addAction(QStringLiteral("Automático"), this, [apply, automatic] { apply(automatic); });
    for (const QColor& c : {QColor(Qt::black), QColor(Qt::red), QColor(Qt::darkRed), QColor(Qt::blue),
             QColor(Qt::darkBlue), QColor(Qt::darkGreen), QColor(Qt::yellow), QColor(Qt::gray)}) {
        QPixmap swatch(12, 12);
        swatch.fill(c);
        menu->addAction(QIcon(swatch), c.name(), this, [apply, c] { apply(c); });
    }
    menu->addAction(QStringLiteral("Mais Cores..."), this, [this, apply, which] {
        const QColor c = QColorDialog::getColor(pickerColors_[which], this);
        // A cancelled colour dialog returns an invalid colour. Passing that on would act like "No
        // Color" and strip the formatting, so it is dropped here.
        if (c.isValid())
            apply(c);
    });
    b->setMenu(menu);
    connect(b, &QToolButton::clicked, this, [apply, this, which] { apply(pickerColors_[which]); });
    // The font colour starts at its automatic value; page colour and highlight start with none, so
    // a first click on the highlight button clears the highlight. Colour and button must both be
    // stored before paintPickerBar reads them.
    pickerColors_[which] = which == 0 ? automatic : QColor();
    pickers_[which] = b;
    paintPickerBar(which);
    return b;
}

// Redraws the icon of one picker from pickerColors_, so it has to run after the colour there has
// changed.
void TRichTextEditor::paintPickerBar(int which)
{
    // The chosen colour as a 14 x 3 strip over the bottom of the 16-pixel glyph.
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 13), Qt::AlignCenter, which == 1 ? QStringLiteral("P") : QStringLiteral("A"));
    const QColor c = pickerColors_[which];
    if (c.isValid())
        p.fillRect(QRect(1, 13, 14, 3), c);
    else
        p.drawRect(QRect(1, 13, 13, 2));
    p.end();
    if (pickers_[which])
        pickers_[which]->setIcon(QIcon(glyph));
}

// Gives the last colour applied through a picker, not the colour at the cursor. An index outside 0
// to 2 gives an invalid colour, the same value that stands for "no colour".
QColor TRichTextEditor::PickerColor(int which) const
{
    return which >= 0 && which < 3 ? pickerColors_[which] : QColor();
}

void TRichTextEditor::ApplyFontColor(const QColor& c)
{
    pickerColors_[0] = c;
    QTextCharFormat f;
    if (c.isValid())
        f.setForeground(c);
    else
        f.setForeground(palette().color(QPalette::Text));
    mergeFormat(f);
    paintPickerBar(0);
}

void TRichTextEditor::ApplyHighlight(const QColor& c)
{
    pickerColors_[2] = c;
    QTextCursor cur = edit_->textCursor();
    if (c.isValid()) {
        QTextCharFormat f;
        f.setBackground(c);
        mergeFormat(f);
    } else {
        if (!cur.hasSelection())
            cur.select(QTextCursor::WordUnderCursor);
        // "No Color": the highlight is taken away, the other formats kept.
        QTextCursor walk = cur;
        const int end = cur.selectionEnd();
        // Merging a format can add or change a property but not remove one, so the background is
        // cleared on the full format and written back. This goes one character at a time because
        // neighbours may differ in font or colour: a selection from 3 to 6 is handled as 3-4, 4-5
        // and 5-6, each keeping its own format.
        for (int pos = cur.selectionStart(); pos < end; ++pos) {
            walk.setPosition(pos);
            walk.setPosition(pos + 1, QTextCursor::KeepAnchor);
            QTextCharFormat f = walk.charFormat();
            f.clearBackground();
            walk.setCharFormat(f);
        }
    }
    paintPickerBar(2);
}

void TRichTextEditor::ApplyPageColor(const QColor& c)
{
    pickerColors_[1] = c;
    // The page colour is the background of the root frame. The frame format is read, changed and
    // written back so that its other settings, such as margins, survive.
    QTextFrameFormat ff = edit_->document()->rootFrame()->frameFormat();
    if (c.isValid())
        ff.setBackground(c);
    else
        ff.clearBackground();
    edit_->document()->rootFrame()->setFrameFormat(ff);
    paintPickerBar(1);
}

// Brings the ribbon in line with the format at the cursor. Nothing here may format the text in
// turn, or merely moving the cursor would change the document.
void TRichTextEditor::updateButtons()
{
    const QTextCharFormat f = edit_->currentCharFormat();
    const struct {
        const char* caption;
        bool on;
    } states[] = {
        {"Negrito", f.fontWeight() >= QFont::DemiBold},
        {"Itálico", f.fontItalic()},
        {"Sublinhado", f.fontUnderline()},
        {"Tachado", f.fontStrikeOut()},
    };
    for (const auto& s : states)
        if (QAction* a = Command(QString::fromUtf8(s.caption)))
            a->setChecked(s.on);
    const QStringList fam = f.fontFamilies().toStringList();
    if (!fam.isEmpty()) {
        // setCurrentFont emits currentFontChanged, whose handler merges the family into the text.
        // The blocker stops that for the length of this scope.
        const QSignalBlocker block(fontBox_);
        fontBox_->setCurrentFont(QFont(fam.first()));
    }
    // A format without a point size reports 0; the box then keeps its earlier text.
    if (f.fontPointSize() > 0) {
        const QSignalBlocker block(sizeBox_);
        sizeBox_->setEditText(QString::number(f.fontPointSize()));
    }
}

void TRichTextEditor::updateContextTabs()
{
    const QTextCursor c = edit_->textCursor();
    bool picture = c.charFormat().isImageFormat();
    // charFormat usually describes the character before the cursor, so a picture right after it
    // needs this second look. The count includes the final paragraph end: a document holding "ab"
    // has 3 characters, and at position 2 the test 2 < 2 fails because nothing follows.
    if (!picture && c.position() < edit_->document()->characterCount() - 1) {
        QTextCursor next = c;
        next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        picture = next.charFormat().isImageFormat();
    }
    ribbon_->SetTabVisible(pictureTools_, picture);
    ribbon_->SetTabVisible(tableTools_, c.currentTable() != nullptr);
    // editingPart_ is empty while the body is shown, so the tab appears only for a header or
    // footer.
    ribbon_->SetTabVisible(headerFooterTools_, !editingPart_.isEmpty());
}

bool TRichTextEditor::PictureToolsVisible() const
{
    return ribbon_->TabVisible(pictureTools_);
}
bool TRichTextEditor::TableToolsVisible() const
{
    return ribbon_->TabVisible(tableTools_);
}
bool TRichTextEditor::HeaderFooterToolsVisible() const
{
    return ribbon_->TabVisible(headerFooterTools_);
}

// Switches the control between the body (empty kind) and the header or footer named by kind. If no
// document is found it returns early, leaving both the view and editingPart_ as they were.
void TRichTextEditor::EditHeaderFooter(const QString& kind)
{
    QTextDocument* target = kind.isEmpty() ? body_ : qv::text::headerFooter(body_, kind, true);
    if (!target)
        return;
    // Switching views is not an edit of the body, so its modified flag is remembered here and put
    // back after the switch. Otherwise just opening a header could make IsModified report a
    // change.
    const bool modified = body_->isModified();
    // Set before the document changes, because updateContextTabs reads it and can also run from
    // the cursor signal.
    editingPart_ = kind;
    edit_->setDocument(target);
    // applyZoom hands the zoom surface only to the document on screen at that moment, so a
    // document coming into view receives it here.
    target->documentLayout()->setPaintDevice(&zoomDevice_);
    body_->setModified(modified);
    updateContextTabs();
}

// Replaces the content with the given RTF and resets the modified flags. The body is brought back
// first, because loading goes through the control while the later steps work on body_.
void TRichTextEditor::LoadRtf(const QByteArray& rtf)
{
    EditHeaderFooter(QString());
    edit_->SetRtf(rtf);
    // A load error makes the control read-only, and the next load without an error makes it
    // editable again.
    edit_->setReadOnly(!edit_->LoadError().isEmpty());
    if (!edit_->LoadError().isEmpty())
        ShowError(QStringLiteral("Atenção"), edit_->LoadError());
    body_->documentLayout()->setPaintDevice(&zoomDevice_);
    // Headers and footers are separate documents with their own flags. They are cleared along with
    // the body's, since IsModified combines them.
    for (QTextDocument* hf : qv::text::headerFooters(body_))
        hf->setModified(false);
    body_->setModified(false);
    edit_->moveCursor(QTextCursor::Start);
    updateContextTabs();
}

// Writes from body_ and not from the document in the control, so saving while a header is open
// does not save the header text as the body.
QByteArray TRichTextEditor::SaveRtf() const
{
    return qv::text::writeRtf(body_);
}

int TRichTextEditor::ZoomPercent() const
{
    return zoomPercent_;
}

QString TRichTextEditor::ZoomCaption() const
{
    // The number is padded to three places, giving " 90 %" and "100 %", so the label changes width
    // less while zooming.
    return QString::asprintf("%3d %%", zoomPercent_);
}

// Takes a factor where 1.0 is 100 % and only moves the slider. The slider's valueChanged signal
// then calls applyZoom, which keeps slider, label and layout together. The slider's own range
// holds the lower limit of 10 %.
void TRichTextEditor::SetZoomFactor(double factor)
{
    // The control's own zoom change: the track bar follows, at most 500 %.
    factor = std::min(factor, 5.0);
    zoom_->setValue(int(std::lround(factor * 100)));
}

void TRichTextEditor::applyZoom(int percent)
{
    zoomPercent_ = std::clamp(percent, 10, 500);
    // The layout sees a surface of the zoomed resolution: text and pictures grow.
    const int dpm = int(std::lround(3780.0 * zoomPercent_ / 100.0));
    zoomDevice_.setDotsPerMeterX(dpm);
    zoomDevice_.setDotsPerMeterY(dpm);
    edit_->document()->documentLayout()->setPaintDevice(nullptr);
    edit_->document()->documentLayout()->setPaintDevice(&zoomDevice_);
    // The device is the same object as before, only with another resolution, so the whole document
    // is marked as needing a new layout.
    edit_->document()->markContentsDirty(0, edit_->document()->characterCount());
    zoomLabel_->setText(ZoomCaption());
}

bool TRichTextEditor::eventFilter(QObject* o, QEvent* e)
{
    if (o == edit_->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        if (w->modifiers() & Qt::ControlModifier) {
            const double step = w->angleDelta().y() > 0 ? 0.1 : -0.1;
            // Each notch adds or takes away ten percentage points: 95 % goes to 105 %. The floor
            // keeps a step down from 10 % at 0.1 and not at zero.
            SetZoomFactor(std::max(0.1, zoomPercent_ / 100.0 + step));
            // Returning true consumes the event, so the text does not scroll or react to
            // Ctrl+wheel in its own way as well.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// The body's flag alone is not enough: typing in a header or footer marks that document and not
// the body.
bool TRichTextEditor::IsModified() const
{
    bool modified = body_->isModified();
    for (QTextDocument* hf : qv::text::headerFooters(body_))
        modified = modified || hf->isModified();
    return modified;
}

// ---- dialogs

void TRichTextEditor::fontDialog()
{
    bool ok = false;
    // On cancel getFont still returns a font, the initial one, so ok is what tells the two cases
    // apart.
    const QFont f = QFontDialog::getFont(&ok, edit_->currentCharFormat().font(), this, QStringLiteral("Fonte"));
    if (!ok)
        return;
    QTextCharFormat cf;
    cf.setFont(f);
    mergeFormat(cf);
}

// Edits a copy of the cursor's block format and writes the full copy back, so every paragraph in
// the selection ends up with the same format. Margins and the first-line indent are shown in
// centimetres, spacing in points.
void TRichTextEditor::paragraphDialog()
{
    QTextCursor c = edit_->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    RichFormDialog d(this, QStringLiteral("Parágrafo"));
    // Vertical alignment bits are masked off first. The choice index must match the order of the
    // alignments array used after OK; anything that is not centre, right or justify shows as left.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    QComboBox* align = d.choice(QStringLiteral("Alinhamento:"),
        {QStringLiteral("Esquerda"), QStringLiteral("Centralizado"), QStringLiteral("Direita"),
            QStringLiteral("Justificado")},
        a & Qt::AlignHCenter       ? 1
            : a & Qt::AlignRight   ? 2
            : a & Qt::AlignJustify ? 3
                                   : 0);
    QDoubleSpinBox* left
        = d.number(QStringLiteral("Recuo à esquerda:"), bf.leftMargin() / kRichPxPerCm, 0, 30, QStringLiteral(" cm"));
    QDoubleSpinBox* right
        = d.number(QStringLiteral("Recuo à direita:"), bf.rightMargin() / kRichPxPerCm, 0, 30, QStringLiteral(" cm"));
    QDoubleSpinBox* first
        = d.number(QStringLiteral("Primeira linha:"), bf.textIndent() / kRichPxPerCm, -30, 30, QStringLiteral(" cm"));
    // Spacing is stored in pixels at 96 per inch and shown in points at 72 per inch, hence the
    // factor 0.75: 16 pixels read as 12 pt, and 12 / 0.75 gives 16 again.
    QDoubleSpinBox* before
        = d.number(QStringLiteral("Espaçamento antes:"), bf.topMargin() * 0.75, 0, 500, QStringLiteral(" pt"));
    QDoubleSpinBox* after
        = d.number(QStringLiteral("Espaçamento depois:"), bf.bottomMargin() * 0.75, 0, 500, QStringLiteral(" pt"));
    // Only proportional heights map to the longer choices: 200 and above is double, 150 up to 200
    // is one and a half. Lower values and other height types show as single.
    const int lineIndex = bf.lineHeightType() == QTextBlockFormat::ProportionalHeight ? (bf.lineHeight() >= 200 ? 2
                                  : bf.lineHeight() >= 150                                                      ? 1
                                                                                                                : 0)
                                                                                      : 0;
    QComboBox* line = d.choice(QStringLiteral("Entre linhas:"),
        {QStringLiteral("Simples"), QStringLiteral("1,5 linha"), QStringLiteral("Duplo")}, lineIndex);
    d.dialog.setWindowTitle(QStringLiteral("Formatar parágrafo"));
    if (!d.run())
        return;
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    bf.setAlignment(alignments[align->currentIndex()]);
    bf.setLeftMargin(left->value() * kRichPxPerCm);
    bf.setRightMargin(right->value() * kRichPxPerCm);
    bf.setTextIndent(first->value() * kRichPxPerCm);
    bf.setTopMargin(before->value() / 0.75);
    bf.setBottomMargin(after->value() / 0.75);
    // Indexed by the line choice, so the order must match its three entries.
    const double heights[] = {100, 150, 200};
    bf.setLineHeight(heights[line->currentIndex()], QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(bf);
}

void TRichTextEditor::insertTableDialog()
{
    RichFormDialog d(this, QStringLiteral("Inserir Tabela"));
    QSpinBox* cols = d.count(QStringLiteral("Número de colunas:"), 3, 1, 63);
    QSpinBox* rows = d.count(QStringLiteral("Número de linhas:"), 2, 1, 1000);
    if (!d.run())
        return;
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellPadding(4);
    tf.setCellSpacing(0);
    // A relative width lets the table follow the text width instead of fixing it in pixels.
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // insertTable takes rows first, although the form asks for columns first.
    edit_->textCursor().insertTable(rows->value(), cols->value(), tf);
}

void TRichTextEditor::tablePropertiesDialog()
{
    QTextTable* t = edit_->textCursor().currentTable();
    if (!t)
        return;
    // A copy of the table's current format, so the properties the form does not show are kept when
    // it is set again.
    QTextTableFormat tf = t->format();
    RichFormDialog d(this, QStringLiteral("Propriedades da Tabela"));
    QDoubleSpinBox* border = d.number(QStringLiteral("Borda:"), tf.border(), 0, 10, QStringLiteral(" px"));
    QDoubleSpinBox* padding
        = d.number(QStringLiteral("Margem das células:"), tf.cellPadding(), 0, 50, QStringLiteral(" px"));
    QComboBox* align = d.choice(QStringLiteral("Alinhamento:"),
        {QStringLiteral("Esquerda"), QStringLiteral("Centralizada"), QStringLiteral("Direita")},
        tf.alignment() & Qt::AlignHCenter     ? 1
            : tf.alignment() & Qt::AlignRight ? 2
                                              : 0);
    if (!d.run())
        return;
    tf.setBorder(border->value());
    tf.setCellPadding(padding->value());
    const Qt::Alignment al[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    tf.setAlignment(al[align->currentIndex()]);
    t->setFormat(tf);
}

void TRichTextEditor::insertCellsDialog()
{
    QTextCursor c = edit_->textCursor();
    QTextTable* t = c.currentTable();
    if (!t)
        return;
    // The cell is taken before the dialog opens, so the choice refers to the place where the
    // cursor was then.
    const QTextTableCell cell = t->cellAt(c);
    RichFormDialog d(this, QStringLiteral("Inserir Células"));
    QComboBox* where = d.choice(QStringLiteral("Inserir:"),
        {QStringLiteral("Linha acima"), QStringLiteral("Linha abaixo"), QStringLiteral("Coluna à esquerda"),
            QStringLiteral("Coluna à direita")},
        1);
    if (!d.run())
        return;
    // Rows and columns are inserted before the given index, so "below" and "right" need one more.
    // With the cursor in row index 1, "above" inserts at 1 and "below" at 2; after the last row
    // the index equals the row count, which appends.
    switch (where->currentIndex()) {
    case 0:
        t->insertRows(cell.row(), 1);
        break;
    case 1:
        t->insertRows(cell.row() + 1, 1);
        break;
    case 2:
        t->insertColumns(cell.column(), 1);
        break;
    default:
        t->insertColumns(cell.column() + 1, 1);
        break;
    }
}

void TRichTextEditor::pageSetupDialog()
{
    qv::text::RtfPageSetup ps = qv::text::pageSetup(body_);
    // Converts twips, 1440 to the inch, to centimetres. Zero or negative counts as not set and
    // gives the fallback, which is 3 cm for the top and left margins and 2 cm for the bottom and
    // right.
    const auto cm = [](int twips, double fallback) { return twips > 0 ? twips / 1440.0 * 2.54 : fallback; };
    RichFormDialog d(this, QStringLiteral("Configurar Página"));
    const bool letter = ps.paperWidth == 12240;
    QComboBox* paper
        = d.choice(QStringLiteral("Papel:"), {QStringLiteral("A4"), QStringLiteral("Carta")}, letter ? 1 : 0);
    QComboBox* orient = d.choice(
        QStringLiteral("Orientação:"), {QStringLiteral("Retrato"), QStringLiteral("Paisagem")}, ps.landscape ? 1 : 0);
    QDoubleSpinBox* top = d.number(QStringLiteral("Superior:"), cm(ps.marginTop, 3), 0, 20, QStringLiteral(" cm"));
    QDoubleSpinBox* bottom
        = d.number(QStringLiteral("Inferior:"), cm(ps.marginBottom, 2), 0, 20, QStringLiteral(" cm"));
    QDoubleSpinBox* left = d.number(QStringLiteral("Esquerda:"), cm(ps.marginLeft, 3), 0, 20, QStringLiteral(" cm"));
    QDoubleSpinBox* right = d.number(QStringLiteral("Direita:"), cm(ps.marginRight, 2), 0, 20, QStringLiteral(" cm"));
    if (!d.run())
        return;
    // The inverse of cm, rounded to a whole twip: 3 cm is 1700.8 and becomes 1701.
    const auto twips = [](double c) { return int(std::lround(c / 2.54 * 1440)); };
    // Portrait sizes in twips: 12240 x 15840 is 8.5 x 11 inches, and 11906 x 16838 is A4's 210 x
    // 297 mm.
    int w = paper->currentIndex() == 1 ? 12240 : 11906;
    int h = paper->currentIndex() == 1 ? 15840 : 16838;
    ps.landscape = orient->currentIndex() == 1;
    if (ps.landscape)
        std::swap(w, h);
    ps.paperWidth = w;
    ps.paperHeight = h;
    ps.marginTop = twips(top->value());
    ps.marginBottom = twips(bottom->value());
    ps.marginLeft = twips(left->value());
    ps.marginRight = twips(right->value());
    qv::text::setPageSetup(body_, ps);
    // Page setup is not text typed into the document, so the body is marked by hand to make
    // IsModified report the change.
    body_->setModified(true);
}

void TRichTextEditor::insertPicture()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Inserir Imagem"), QString(), QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    // The size is checked before reading so that an oversized file is never pulled into memory. A
    // file that cannot be opened ends with the same message.
    if (f.size() > qv::text::maxRtfPictureBytes || !f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Atenção"),
            QStringLiteral("A imagem não pode ser inserida (arquivo grande demais ou ilegível)."));
        return;
    }
    const QByteArray bytes = f.readAll();
    QImage img;
    // Decoding proves that the bytes are a picture and supplies its size. The document gets the
    // original file bytes as its resource, not the decoded image.
    if (!img.loadFromData(bytes)) {
        ShowError(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma imagem."));
        return;
    }
    // Static, so the numbers go on across all editors in the process and two inserted pictures
    // never share a resource name, even when text moves from one part to another.
    static int counter = 0;
    const QString name = QStringLiteral("editor-image:%1").arg(++counter);
    // The resource goes into the document on screen, the same one that receives the image through
    // the cursor below, since the image format refers to it only by name.
    edit_->document()->addResource(QTextDocument::ImageResource, QUrl(name), bytes);
    QTextImageFormat fmt;
    fmt.setName(name);
    // At most the text width, keeping the proportions.
    const double maxW = 600;
    // A picture 1200 x 800 pixels gets scale 0.5 and is shown at 600 x 400. One up to 600 wide
    // keeps its size and is never enlarged.
    const double scale = img.width() > maxW ? maxW / img.width() : 1.0;
    fmt.setWidth(img.width() * scale);
    fmt.setHeight(img.height() * scale);
    edit_->textCursor().insertImage(fmt);
}

void TRichTextEditor::pictureLayoutDialog()
{
    QTextCursor c = edit_->textCursor();
    if (!c.charFormat().isImageFormat()) {
        // No picture at the cursor, so the next character is selected and tested. If that is not a
        // picture either, the method ends without a dialog.
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        if (!c.charFormat().isImageFormat())
            return;
    } else {
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    }
    QTextImageFormat f = c.charFormat().toImageFormat();
    RichFormDialog d(this, QStringLiteral("Layout da Imagem"));
    QDoubleSpinBox* w = d.number(QStringLiteral("Largura:"), f.width() / kRichPxPerCm, 0.1, 50, QStringLiteral(" cm"));
    QDoubleSpinBox* h = d.number(QStringLiteral("Altura:"), f.height() / kRichPxPerCm, 0.1, 50, QStringLiteral(" cm"));
    if (!d.run())
        return;
    // Width and height are set independently, so the proportions can change here. 600 pixels
    // appear as 15.9 cm.
    f.setWidth(w->value() * kRichPxPerCm);
    f.setHeight(h->value() * kRichPxPerCm);
    c.setCharFormat(f);
}

// Prints the body even while a header or footer is on screen.
void TRichTextEditor::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        body_->print(&printer);
}

void TRichTextEditor::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Visualizar Impressão"));
    // The preview asks for painting whenever it rebuilds its pages, for example after a change of
    // orientation. Each request prints a fresh clone, freed at the end of the handler, so that the
    // document being edited and its zoomed layout are left alone.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        std::unique_ptr<QTextDocument> copy(body_->clone());
        copy->print(p);
    });
    preview.exec();
}

} // namespace qv::ui
