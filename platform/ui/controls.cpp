/*
 * Adds to plain Qt widgets the behaviour the screens share: focus tinting, forced character case,
 * Delphi-style masks, a checked date box and drop-down buttons. A focus-in goes to
 * FocusTint::enter, which saves the present colour and puts on the focus colour; the focus-out
 * asks FocusTint::leaving, emits OnExit and then calls restore. The flag entered ties the two
 * halves together, and init has to run in the constructor, because enter paints whatever
 * colorFocused holds. Casing hangs on the widgets' change signals and ApplyCharCase. Masks go in
 * through DelphiMaskToQt and their values come out through MaskedValue, both relying on the same
 * mask letters.
 */
#include "platform/ui/controls.h"

#include "platform/text/rtf.h"

#include <QLabel>

#include "platform/ui/dialogs.h"
#include "platform/ui/style.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::ui {

// --- colours -----------------------------------------------------------------

QColor WindowColor()
{
    // Read from the application palette at each call, so a palette change shows in the next call
    // but not in controls already coloured.
    return QApplication::palette().color(QPalette::Base);
}
QColor ButtonFaceColor()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor ControlColor(const QWidget* w)
{
    // A group box shows its background through the Window role; the other controls are read
    // through Base. SetControlColor has to write the same role that is read here, or FocusTint
    // would save one colour and restore another.
    if (qobject_cast<const QGroupBox*>(w))
        return w->palette().color(QPalette::Window);
    return w->palette().color(QPalette::Base);
}

void SetControlColor(QWidget* w, const QColor& c)
{
    // Works on a copy of the widget's palette, so its other roles keep their values.
    QPalette p = w->palette();
    if (qobject_cast<QGroupBox*>(w)) {
        p.setColor(QPalette::Window, c);
    } else {
        p.setColor(QPalette::Base, c);
        // A combo that is not editable is drawn as a button, so Base alone would leave its face
        // unchanged. An editable one shows its line edit, which uses Base.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
            p.setColor(QPalette::Button, c);
    }
    w->setPalette(p);
}

// Reads the focus colour once; a control keeps that colour until init runs again.
void FocusTint::init()
{
    colorFocused = TActiveTunning::Instance()->ColorFocused();
}

// Tells the focus changes that only pass through: a popup opening or closing, or the window
// gaining or losing activation. For these the control still counts as entered.
static bool passingFocus(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

bool FocusTint::enter(QWidget* w, Qt::FocusReason reason)
{
    // While entered is set, nothing is saved again; otherwise the tint itself would be stored as
    // oldColor and stay on for good. A first focus that comes from window activation still counts
    // as an enter, because entered is false then.
    if (entered || (passingFocus(reason) && entered))
        return false;
    oldColor = ControlColor(w);
    SetControlColor(w, colorFocused);
    entered = true;
    return true;
}

bool FocusTint::leaving(Qt::FocusReason reason) const
{
    // False for a control that was never entered, so OnExit cannot fire without an OnEnter before
    // it.
    return entered && !passingFocus(reason);
}

void FocusTint::restore(QWidget* w)
{
    // Without a matching enter, oldColor holds no saved colour, so nothing is painted.
    if (!entered)
        return;
    entered = false;
    SetControlColor(w, oldColor);
}

// --- masks and tidying -------------------------------------------------------

QString DelphiMaskToQt(const QString& delphiMask)
{
    if (delphiMask.isEmpty())
        return QString();
    const QStringList parts = delphiMask.split(QLatin1Char(';'));
    // The parts are mask, literal flag and blank. value() gives an empty string for a part that is
    // not there, so a bare mask such as "00:00" works and gets "_" as its blank.
    const QString mask = parts.value(0);
    QString blank = parts.value(2);
    if (blank.isEmpty())
        blank = QStringLiteral("_");
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // The digit marks swap meaning between the two forms: Delphi's 0 is required and its 9
        // optional, while in Qt 9 is required and 0 optional.
        case '0':
            out += QLatin1Char('9');
            break; // digit required
        case '9':
            out += QLatin1Char('0');
            break; // digit optional
        case '#':
            out += QLatin1Char('#');
            break;
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        case '!':
            break; // blank trimming: nothing in Qt
        case '>':
            out += QLatin1Char('>');
            break;
        case '<':
            // "<>" ends case conversion in Delphi, which is '!' in Qt. Both characters are used up
            // here, so the '>' is not read again as "upper case from here".
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else
                out += QLatin1Char('<');
            break;
        case '\\':
            // The character after the backslash is copied as a literal, without passing through
            // the switch. A backslash at the very end of the mask has nothing to escape and is
            // dropped.
            if (i + 1 < mask.size()) {
                out += QLatin1Char('\\');
                out += mask[++i];
            }
            break;
        default:
            // Qt reads these letters as mask characters: escape them.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + blank.left(1);
}

bool MaskSavesLiterals(const QString& delphiMask)
{
    // The second part is compared after trimming, so " 0" counts as "0". A mask with one part
    // keeps its literals.
    const QStringList parts = delphiMask.split(QLatin1Char(';'));
    return parts.size() < 2 || parts.at(1).trimmed() != QLatin1String("0");
}

namespace {
// For each character a Qt input mask shows, whether the user types it (false:
// a literal); the case and escape marks take no place.
QVector<bool> inputPositions(const QString& qtMask)
{
    QString mask = qtMask;
    // Cuts off the blank suffix; left in, the ';' and the blank would count as two more positions.
    const int semi = mask.lastIndexOf(QLatin1Char(';'));
    if (semi >= 0)
        mask.truncate(semi);
    QVector<bool> out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // An escaped character is a literal taking one place, even when its letter would otherwise
        // be an input mark.
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mask.size()) {
                out << false;
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        // These letters are Qt's input marks and must agree with what DelphiMaskToQt writes out
        // and escapes.
        out << QStringLiteral("AaNnXx90Dd#HhBb").contains(c);
    }
    return out;
}
} // namespace

// Walks the shown text beside inputPositions and builds both forms at once. With mask "00:00;_"
// and "12:__" shown, typed becomes "12" and withLiterals "12:  ", which ends as "12:" once the
// trailing spaces are cut.
QString MaskedValue(const QLineEdit* edit, bool saveLiterals)
{
    const QString mask = edit->inputMask();
    if (mask.isEmpty())
        return edit->text();
    // The blank is the character after a ';' in the last but one place. Without such an ending
    // Qt's default blank, a space, applies.
    const QChar blank = mask.size() > 1 && mask[mask.size() - 2] == QLatin1Char(';') ? mask.back() : QChar(' ');
    const QVector<bool> input = inputPositions(mask);
    const QString shown = edit->displayText();
    QString typed, withLiterals;
    for (int i = 0; i < shown.size(); ++i) {
        const bool isInput = i < input.size() && input[i];
        const QChar c = shown[i];
        // An input position that shows the blank character counts as not typed, so a typed
        // character equal to the blank cannot be told from an empty place.
        if (isInput && c != blank) {
            typed += c;
            withLiterals += c;
        } else {
            withLiterals += isInput ? QChar(' ') : c;
        }
    }
    // Literals alone are no value: an untouched "__:__" gives an empty string, not ":". Typed
    // spaces alone count as nothing too.
    if (typed.trimmed().isEmpty())
        return QString();
    if (!saveLiterals)
        return typed;
    while (withLiterals.endsWith(QLatin1Char(' ')))
        withLiterals.chop(1);
    return withLiterals;
}

void MoveToFirstBlank(QLineEdit* edit)
{
    const QString mask = edit->inputMask();
    if (mask.isEmpty())
        return;
    const QChar blank = mask.size() > 1 && mask[mask.size() - 2] == QLatin1Char(';') ? mask.back() : QChar(' ');
    const QVector<bool> input = inputPositions(mask);
    const QString shown = edit->displayText();
    // With mask "00:00;_" and "12:__" shown, position 2 is a literal and is passed over, so the
    // cursor goes to 3.
    for (int i = 0; i < shown.size() && i < input.size(); ++i) {
        if (input[i] && shown[i] == blank) {
            edit->setCursorPosition(i);
            return;
        }
    }
    edit->setCursorPosition(int(shown.size()));
}

void TidyLineEdit(QLineEdit* e)
{
    const QString before = e->text();
    const QString after = TidyText(before, TidyContextOf(e));
    // Text that is already tidy is not set again, which spares a textChanged and leaves the cursor
    // where it was.
    if (after != before)
        e->setText(after);
}

// --- TEdit ---------------------------------------------------------------------

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    tint_.init();
    SetCharCase(TActiveTunning::Instance()->CharCase());
    // textEdited comes from the user's typing only, so the setText below does not call this
    // handler again. It also means that text set by the program is not cased here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (charCase_ == TEditCharCase::ecNormal)
            return;
        const QString cased = ApplyCharCase(t, charCase_);
        if (cased != t) {
            // setText moves the cursor to the end; without putting it back, typing in the middle
            // of a word would jump after each letter.
            const int pos = cursorPosition();
            setText(cased);
            setCursorPosition(pos);
        }
    });
}

// The text already in the box is converted at once. Going back to ecNormal leaves it as it stands,
// since the former case is not kept.
void TEdit::SetCharCase(TEditCharCase c)
{
    charCase_ = c;
    if (c != TEditCharCase::ecNormal)
        setText(ApplyCharCase(text(), c));
}

void TEdit::Habilita()
{
    SetColor(WindowColor());
    setReadOnly(false);
    setFocusPolicy(Qt::StrongFocus);
}

// The box becomes read-only, not disabled: a click can still focus it to select and copy, but Tab
// passes over it. The text is cleared first unless a derived class answers false from
// clearsOnDisable(). Habilita() undoes the colour, the read-only state and the focus policy, but
// does not bring the text back.
void TEdit::Desabilita()
{
    if (clearsOnDisable())
        clear();
    SetColor(ButtonFaceColor());
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
}

void TEdit::SetEditMask(const QString& delphiMask)
{
    setInputMask(DelphiMaskToQt(delphiMask));
}

void TEdit::focusInEvent(QFocusEvent* e)
{
    // enter() answers false when the focus merely comes back from a popup or another window, so
    // OnEnter fires once per visit. The other controls here use the same pair of handlers.
    const bool entered = tint_.enter(this, e->reason());
    QLineEdit::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        // OnExit goes out while entered is still set; restore then clears it and brings the old
        // colour back.
        emit OnExit();
        tint_.restore(this);
    }
}

TMaskEdit::TMaskEdit(QWidget* parent) : TEdit(parent)
{
}

TcxTextEdit::TcxTextEdit(QWidget* parent) : TEdit(parent)
{
    UseStyleController(this);
}

TLabeledEdit::TLabeledEdit(QWidget* parent) : TLabeledEdit(QString(), parent)
{
}

TLabeledEdit::TLabeledEdit(const QString& caption, QWidget* parent) : TEdit(parent)
{
    // The label is a child of the given parent, not of the edit, so it is not moved, hidden or
    // deleted along with the edit. As its buddy, the edit takes the focus when the label's
    // shortcut key is pressed.
    EditLabel = new QLabel(caption, parent);
    EditLabel->setBuddy(this);
}

void TcxTextEdit::keyPressEvent(QKeyEvent* e)
{
    // The base class handles Enter first, so slots on returnPressed run before the tidying and see
    // the text as it was typed.
    TEdit::keyPressEvent(e);
    if (TidyOnEnter && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Tag(this) == 0)
        TidyLineEdit(this);
}

// --- TMemo ---------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Tab goes on to the next control, as in every other box; a memo keeps no tab characters.
    setTabChangesFocus(true);
    tint_.init();
    charCase_ = TActiveTunning::Instance()->CharCase();
    // Unlike the edit's textEdited, textChanged also comes for text set by the program, so that
    // text is cased too.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (charCase_ == TEditCharCase::ecNormal)
            return;
        const QString t = toPlainText();
        const QString cased = ApplyCharCase(t, charCase_);
        if (cased != t) {
            QTextCursor c = textCursor();
            const int pos = c.position();
            // setPlainText would raise textChanged and call this handler again; the blocker stops
            // that for the rest of this scope.
            const QSignalBlocker block(this);
            setPlainText(cased);
            c = textCursor();
            // The position is capped at the new length, as casing may change the number of
            // characters.
            c.setPosition(qMin(pos, int(cased.size())));
            setTextCursor(c);
        }
    });
}

QStringList TMemo::Lines() const
{
    // An empty memo gives a list with one empty line, not an empty list.
    return toPlainText().split(QLatin1Char('\n'));
}

void TMemo::SetCharCase(TEditCharCase c)
{
    // Set before the text, because setPlainText raises textChanged and its handler reads
    // charCase_.
    charCase_ = c;
    if (c != TEditCharCase::ecNormal)
        setPlainText(ApplyCharCase(toPlainText(), c));
}

void TMemo::focusInEvent(QFocusEvent* e)
{
    const bool entered = tint_.enter(this, e->reason());
    QPlainTextEdit::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        emit OnExit();
        tint_.restore(this);
    }
}

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent)
{
    tint_.init();
    setAcceptRichText(true);
    setTabChangesFocus(true); // Tab moves on, as from every other box
}

QByteArray TRichEdit::Rtf() const
{
    return qv::text::writeRtf(document());
}

// Replaces the document's content. On a parse failure the raw bytes are shown instead, the box is
// made read-only and the reason is put in loadError_ and in the tooltip.
void TRichEdit::SetRtf(const QByteArray& rtf)
{
    // Cleared first, so LoadError() speaks of the latest load only.
    loadError_.clear();
    try {
        qv::text::readRtf(rtf, document());
    } catch (const qv::text::RtfError& e) {
        // Nothing of the stored text is lost: it is shown as it is and cannot
        // be saved over by accident.
        loadError_ = e.message();
        // Latin-1 maps each byte to one character, so whatever bytes came in can be shown.
        document()->setPlainText(QString::fromLatin1(rtf));
        setReadOnly(true);
        setToolTip(loadError_);
    }
    // Loading is not an edit by the user, so the document starts unmodified on both paths.
    document()->setModified(false);
}

void TRichEdit::focusInEvent(QFocusEvent* e)
{
    const bool entered = tint_.enter(this, e->reason());
    QTextEdit::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TRichEdit::focusOutEvent(QFocusEvent* e)
{
    QTextEdit::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        emit OnExit();
        tint_.restore(this);
    }
}

// --- TComboBox -----------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    tint_.init();
    setEditable(true);
    // Enter in the box does not add the typed text to the list; the items change only through the
    // program.
    setInsertPolicy(QComboBox::NoInsert);
    charCase_ = TActiveTunning::Instance()->CharCase();
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& t) {
        // A list-style combo has no line edit to correct.
        if (charCase_ == TEditCharCase::ecNormal || !lineEdit())
            return;
        const QString cased = ApplyCharCase(t, charCase_);
        if (cased != t) {
            const int pos = lineEdit()->cursorPosition();
            // This raises editTextChanged again; the nested run ends at the comparison above once
            // casing changes nothing more.
            lineEdit()->setText(cased);
            lineEdit()->setCursorPosition(pos);
        }
    });
}

void TComboBox::SetText(const QString& t)
{
    if (isEditable()) {
        setEditText(t);
    } else {
        // findText gives -1 for a text that is not among the items, which leaves the combo with no
        // choice.
        setCurrentIndex(findText(t));
    }
}

QStringList TComboBox::Items() const
{
    QStringList l;
    for (int i = 0; i < count(); ++i)
        l << itemText(i);
    return l;
}

// Swaps the items without raising the combo's signals, so neither the casing handler nor outside
// listeners run. An editable combo keeps its typed text; a list-style one ends with nothing
// chosen, even if its former item is in the new list, so the caller sets the choice afterwards.
void TComboBox::SetItems(const QStringList& items)
{
    const QString t = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    // Adding items to an empty combo makes the first one current, so the text or the empty choice
    // has to be set after addItems.
    if (isEditable())
        setEditText(t);
    else
        setCurrentIndex(-1);
}

// Changes between free text and choose-only while keeping the text shown. On the way to a list, a
// text that matches no item is lost, since findText gives -1. The combo's signals stay blocked
// throughout.
void TComboBox::SetStyleList(bool list)
{
    if (isEditable() == !list)
        return;
    // The choice stays what it was: a list style does not pick the first item
    // for a combo that shows nothing yet.
    const QString t = currentText();
    const QSignalBlocker block(this);
    setEditable(!list);
    if (list)
        setCurrentIndex(findText(t));
    else
        setEditText(t);
}

void TComboBox::SetCharCase(TEditCharCase c)
{
    charCase_ = c;
    // In a list-style combo the items keep their own case; only free text is converted.
    if (c != TEditCharCase::ecNormal && isEditable())
        setEditText(ApplyCharCase(currentText(), c));
}

void TComboBox::focusInEvent(QFocusEvent* e)
{
    const bool entered = tint_.enter(this, e->reason());
    QComboBox::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        emit OnExit();
        tint_.restore(this);
    }
}

void TComboBox::keyPressEvent(QKeyEvent* e)
{
    // The base class sees Enter first; the text is read after that, so the tidying works on the
    // state it leaves behind.
    QComboBox::keyPressEvent(e);
    if (TidyOnEnter && isEditable() && lineEdit() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && Tag(this) == 0) {
        const QString before = currentText();
        TidyContext ctx = TidyContextOf(this);
        const QString after = TidyText(before, ctx);
        if (after != before)
            setEditText(after);
    }
}

// --- TCheckBox -----------------------------------------------------------------

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent)
{
    colorFocused_ = TActiveTunning::Instance()->ColorFocused();
}

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : TCheckBox(parent)
{
    setText(caption);
}

// --- TRadioGroup ---------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent)
{
    tint_.init();
    group_ = new QButtonGroup(this);
    SetInternal(group_);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(8, 4, 8, 4);
    grid_->setVerticalSpacing(2);
    // idClicked comes from a click on a button, not from setChecked. SetItemIndex therefore calls
    // selectionChanged itself, and OnClick stays silent for changes made by the program.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        selectionChanged(id);
        emit OnClick();
    });
}

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : TRadioGroup(parent)
{
    setTitle(caption);
}

void TRadioGroup::SetItems(const QStringList& items)
{
    items_ = items;
    rebuild();
}

void TRadioGroup::SetColumns(int c)
{
    // At least one column, because rebuild() divides by columns_.
    columns_ = qMax(1, c);
    rebuild();
}

// Deletes the buttons and makes new ones from items_, so pointers got from Button() before this
// call no longer hold. The selection is kept by position, not by caption, and is dropped when the
// new list is too short for it.
void TRadioGroup::rebuild()
{
    // Read before the buttons go, since the checked id goes with them.
    const int selected = ItemIndex();
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    // Rounds up, so a last, partly filled column still fits: 5 items in 2 columns give (5 + 2 - 1)
    // / 2 = 3 rows.
    const int rows = (items_.size() + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        SetInternal(b);
        b->installEventFilter(this);
        // The id is the item's position, which is what lets ItemIndex() return checkedId()
        // directly.
        group_->addButton(b, i);
        // Fills column by column: with 3 rows, item 2 goes to row 2 of column 0 and item 3 to row
        // 0 of column 1.
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        buttons_ << b;
    }
    if (selected >= 0 && selected < buttons_.size())
        buttons_[selected]->setChecked(true);
}

int TRadioGroup::ItemIndex() const
{
    // checkedId() is -1 when no button is checked.
    return group_ ? group_->checkedId() : -1;
}

void TRadioGroup::SetItemIndex(int i)
{
    if (i < 0 || i >= buttons_.size()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while the buttons are cleared. An index out of range thus means "none selected".
        group_->setExclusive(false);
        for (QRadioButton* b : buttons_)
            b->setChecked(false);
        group_->setExclusive(true);
    } else {
        buttons_[i]->setChecked(true);
    }
    selectionChanged(ItemIndex());
}

QString TRadioGroup::SelectedCaption() const
{
    const int i = ItemIndex();
    return i >= 0 && i < items_.size() ? items_[i] : QString();
}

QRadioButton* TRadioGroup::Button(int i) const
{
    // Gives nullptr for an index out of range.
    return buttons_.value(i);
}

bool TRadioGroup::ParentBackground() const
{
    // Without its own fill the group lets its parent's background show through; eventFilter
    // switches the fill on only while the group is entered.
    return !autoFillBackground();
}

// The focus goes to the radio buttons, not to the group, so the group watches them through this
// filter and acts as one control. Events are only observed here and still reach the button.
bool TRadioGroup::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        auto* fe = static_cast<QFocusEvent*>(e);
        if (!tint_.entered) {
            // The tint goes into the Window role, which shows only while the group fills its own
            // background.
            setAutoFillBackground(true);
            tint_.enter(this, fe->reason());
            emit OnEnter();
        }
    } else if (e->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(e);
        QWidget* now = QApplication::focusWidget();
        // When a button loses the focus, focusWidget() already names the new holder. A move to
        // another button of the group is therefore no exit, while focus going nowhere counts as
        // one.
        const bool stillInside = now && isAncestorOf(now);
        if (!stillInside && tint_.leaving(fe->reason())) {
            emit OnExit();
            setAutoFillBackground(false);
            tint_.restore(this);
        }
    }
    return QGroupBox::eventFilter(o, e);
}

// --- TDateEdit -----------------------------------------------------------------

namespace {
// The calendar button's picture, drawn once: every date edit of every screen
// shows the same one.
QIcon drawCalendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(70, 110, 170));
    // Twelve day marks: columns at x = 3, 6, 9 and 12, rows at y = 7, 9 and 11, below the coloured
    // header bar.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.fillRect(3 + c * 3, 7 + r * 2, 2, 1, QColor(90, 90, 90));
    return QIcon(pm);
}

const QIcon& calendarIcon()
{
    // Made on first use (a pixmap needs the application) and kept for the
    // program's life, never destroyed after the application.
    static const QIcon* icon = new QIcon(drawCalendarIcon());
    return *icon;
}

// Checked in TextAcceptable() only. Date() and dateChanged also accept earlier dates.
const QDate kMinDate(1900, 1, 1);
} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent)
{
    tint_.init();
    // The blank is a space, so an empty box shows two slashes among spaces. IsBlank() therefore
    // looks for digits instead of testing for an empty text.
    setInputMask(QStringLiteral("99/99/9999; "));
    QAction* cal = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    cal->setToolTip(QStringLiteral("Calendário"));
    connect(cal, &QAction::triggered, this, &TDateEdit::showCalendar);
    // A date being typed is no date yet: only a whole date, or an emptied box,
    // is a change of the date (a partial text is checked when the box is left).
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (IsBlank() || Date().isValid())
            emit dateChanged();
    });
    setMaximumWidth(130);
}

bool TDateEdit::IsBlank() const
{
    for (QChar c : displayText())
        if (c.isDigit())
            return false;
    return true;
}

QString TDateEdit::Text() const
{
    // A partly typed date is returned as shown, slashes and spaces included.
    return IsBlank() ? QString() : displayText();
}

void TDateEdit::SetText(const QString& t)
{
    setText(t);
}

QDate TDateEdit::Date() const
{
    if (IsBlank())
        return QDate();
    // The day must exist: "31/02/2024" or a half-typed date gives an invalid QDate.
    return QDate::fromString(displayText().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

void TDateEdit::SetDate(const QDate& d)
{
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

bool TDateEdit::TextAcceptable() const
{
    if (IsBlank())
        return true;
    const QDate d = Date();
    return d.isValid() && d >= kMinDate;
}

void TDateEdit::focusInEvent(QFocusEvent* e)
{
    const bool entered = tint_.enter(this, e->reason());
    QLineEdit::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

// Holds back a date that may not be left. Refusing sets checking_, brings the focus back and
// reports later; until checking_ is cleared, further focus-outs neither emit OnExit nor take the
// tint off. As entered stays set, the focus coming back does not emit OnEnter again.
void TDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Opening the calendar popup or changing windows is no exit, so a half-typed date is not
    // checked then.
    if (!tint_.leaving(e->reason()))
        return;
    if (CheckOnExit && !checking_ && !TextAcceptable()) {
        // The date cannot be left: the focus comes back and the refusal is
        // reported once the focus change is over.
        checking_ = true;
        setFocus(Qt::OtherFocusReason);
        QPointer<TDateEdit> self(this);
        // With this as context the call is dropped if the edit is destroyed before it runs. The
        // QPointer covers the time inside ReportError, during which the edit may go away as well.
        QTimer::singleShot(0, this, [self] {
            ReportError(QStringLiteral("Data inválida!"));
            if (self) {
                self->setFocus(Qt::OtherFocusReason);
                self->checking_ = false;
            }
        });
        return;
    }
    if (checking_)
        return;
    emit OnExit();
    tint_.restore(this);
}

// Opens a calendar just below the box, starting at the present date when there is one. A click
// writes the day through SetDate, so dateChanged follows as it does for typing, and closing the
// popup deletes it.
void TDateEdit::showCalendar()
{
    auto* popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGridVisible(true);
    popup->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (Date().isValid())
        popup->setSelectedDate(Date());
    connect(popup, &QCalendarWidget::clicked, this, [this, popup](const QDate& d) {
        SetDate(d);
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

// --- spin and calc edits -------------------------------------------------------

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    tint_.init();
    // QSpinBox starts with a range of 0 to 99, which would cut larger or negative values.
    setRange(-2147483647, 2147483647);
}

void TSpinEdit::focusInEvent(QFocusEvent* e)
{
    const bool entered = tint_.enter(this, e->reason());
    QSpinBox::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TSpinEdit::focusOutEvent(QFocusEvent* e)
{
    QSpinBox::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        emit OnExit();
        tint_.restore(this);
    }
}

TCalcEdit::TCalcEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    tint_.init();
    // Brazilian format with group separators: 1234.5 shows as "1.234,50".
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setRange(-1e12, 1e12);
    setDecimals(2);
    setGroupSeparatorShown(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
}

void TCalcEdit::focusInEvent(QFocusEvent* e)
{
    const bool entered = tint_.enter(this, e->reason());
    QDoubleSpinBox::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TCalcEdit::focusOutEvent(QFocusEvent* e)
{
    QDoubleSpinBox::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        emit OnExit();
        tint_.restore(this);
    }
}

// --- buttons -------------------------------------------------------------------

TcxButton::TcxButton(QWidget* parent) : QPushButton(parent)
{
    // Otherwise a push button in a dialog could become the one that Enter presses.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(26);
}

TcxButton::TcxButton(const QString& caption, QWidget* parent) : TcxButton(parent)
{
    setText(caption);
}

void TcxButton::SetCaptionColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, c);
    setPalette(p);
}

void TcxButton::SetBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void TcxButton::SetDropDownMenu(QMenu* menu)
{
    // The menu is not owned here. dropDown_ is a guarded pointer, so once the menu is deleted
    // elsewhere the button acts as a plain one.
    dropDown_ = menu;
    // The size hints include arrowWidth(), so the layout has to ask for them again.
    updateGeometry();
    update();
}

int TcxButton::arrowWidth() const
{
    return dropDown_ ? 20 : 0;
}

QRect TcxButton::DropDownArrowRect() const
{
    const int w = arrowWidth();
    // On a button 120 wide this is x = 100 to 119 over the full height. Painting, hitButton and
    // the mouse handler all use this rectangle, so the drawn arrow and the clickable part agree.
    return w ? QRect(width() - w, 0, w, height()) : QRect();
}

void TcxButton::OpenDropDown()
{
    if (!dropDown_ || !isEnabled())
        return;
    // popup() returns at once and does not wait for a choice.
    dropDown_->popup(mapToGlobal(QPoint(0, height())));
}

QSize TcxButton::sizeHint() const
{
    QSize s = QPushButton::sizeHint();
    s.rwidth() += arrowWidth();
    return s;
}

QSize TcxButton::minimumSizeHint() const
{
    QSize s = QPushButton::minimumSizeHint();
    s.rwidth() += arrowWidth();
    return s;
}

void TcxButton::paintEvent(QPaintEvent* e)
{
    if (!dropDown_) {
        QPushButton::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Bevel and label are drawn apart, so that the frame spans the whole button while the label
    // gets a rectangle shorter by the arrow's width.
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    // The caption and picture centred in the button part.
    const QRect arrow = DropDownArrowRect();
    QStyleOptionButton label = opt;
    label.rect = opt.rect.adjusted(0, 0, -arrow.width(), 0);
    p.drawControl(QStyle::CE_PushButtonLabel, label);
    // A line between the parts, and the arrow.
    const QColor line = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    p.setPen(line);
    p.drawLine(arrow.left(), arrow.top() + 5, arrow.left(), arrow.bottom() - 5);
    QStyleOption a;
    a.initFrom(this);
    // An arrow 10 wide and 8 high within the 20-wide part, at mid-height.
    a.rect = QRect(arrow.left() + 5, arrow.center().y() - 4, arrow.width() - 10, 8);
    p.drawPrimitive(QStyle::PE_IndicatorArrowDown, a);
    // Drawing the pieces one by one leaves out the focus sign that the style's complete button
    // would add, so it is drawn here around both parts.
    if (hasFocus() && isEnabled())
        DrawFocusMark(&p, rect());
}

// QAbstractButton asks this on press, move and release, so a press begun on the caption and
// released over the arrow does not click.
bool TcxButton::hitButton(const QPoint& pos) const
{
    // The arrow part opens the menu; only the rest is the button.
    if (dropDown_ && DropDownArrowRect().contains(pos))
        return false;
    return QPushButton::hitButton(pos);
}

void TcxButton::mousePressEvent(QMouseEvent* e)
{
    // The menu opens on the press, not on the release. The base class is skipped, so the button is
    // not shown as pressed.
    if (dropDown_ && e->button() == Qt::LeftButton && DropDownArrowRect().contains(e->position().toPoint())) {
        e->accept();
        OpenDropDown();
        return;
    }
    QPushButton::mousePressEvent(e);
}

void TcxButton::keyPressEvent(QKeyEvent* e)
{
    if (dropDown_ && (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)))) {
        e->accept();
        OpenDropDown();
        return;
    }
    QPushButton::keyPressEvent(e);
}

bool TcxButton::Click()
{
    if (!isEnabled())
        return false;
    click();
    return true;
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
}

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

TBitBtn::TBitBtn(const QString& caption, QWidget* parent) : TBitBtn(parent)
{
    setText(caption);
}

void AbreMenuBotao(TcxButton* button)
{
    QPointer<TcxButton> b(button);
    // A zero timer runs on the next turn of the event loop, after the click's own slots have
    // returned.
    QTimer::singleShot(0, button, [b] {
        if (b)
            b->OpenDropDown();
    });
}

QString RetornaTexto(const QLineEdit* edit)
{
    // A null pointer gives an empty string.
    return edit ? edit->text().trimmed() : QString();
}

bool IsAccessButton(const QObject* o)
{
    // Classes derived from these three count too, and a null pointer gives false.
    return qobject_cast<const TcxButton*>(o) || qobject_cast<const TSpeedButton*>(o) || qobject_cast<const TBitBtn*>(o);
}

} // namespace qv::ui

#include "moc_controls.cpp"
