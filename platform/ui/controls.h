#pragma once
// The interposed controls the screens are built from. Each adds to its Qt class
// the shared behaviour: the focused control is tinted with the shared focus
// colour (the colour it had comes back when it is left), text controls take the
// shared character case when they are created, some tidy their text on Enter
// (tag 0), and the date edit refuses a date before 01/01/1900.
//
// The Delphi enter/exit events are the signals OnEnter/OnExit; OnEnter fires with
// the tint already on, OnExit before it is taken off.

#include "platform/ui/tunning.h"
#include "platform/ui/vcl.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTextEdit>
#include <QToolButton>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QRadioButton;

namespace qv::ui {

// The colour of a control as the Delphi Color property: the base colour of text
// controls, the window colour of a group.
QColor ControlColor(const QWidget* w);
void SetControlColor(QWidget* w, const QColor& c);
QColor WindowColor(); // the window system colour (clWindow)
QColor ButtonFaceColor(); // clBtnFace

// Remembers the colour on entering and brings it back on leaving; focus moves
// to and from popups and other windows are not enter/exit.
struct FocusTint {
    QColor colorFocused;
    QColor oldColor;
    bool entered = false;
    void init();
    bool enter(QWidget* w, Qt::FocusReason reason); // true: an enter happened
    bool leaving(Qt::FocusReason reason) const; // true: an exit is happening
    void restore(QWidget* w);
};

// Delphi mask ("!99/99/0000;1;_") in Qt's inputMask form ("99/99/9999;_").
QString DelphiMaskToQt(const QString& delphiMask);
// Whether a Delphi mask keeps its literals in the value: its second part is
// "0" for a value of the characters typed alone ("999.999.999-99;0; " holds the
// eleven digits); anything else, or no second part, keeps them ("99:99;1;_").
bool MaskSavesLiterals(const QString& delphiMask);
// What a masked edit holds as its value: without the literals, the characters
// typed at the mask's input positions; with them, the text as shown with the
// blanks as spaces and the trailing ones left out. Empty when nothing is typed.
// An edit without a mask gives its text.
QString MaskedValue(const QLineEdit* edit, bool saveLiterals);
// Puts the cursor of a masked edit where typing goes on: at its first blank
// input position (at the end when it is full). No effect without a mask.
void MoveToFirstBlank(QLineEdit* edit);

// Tidies the text of an edit-like control, keeping the cursor at the end.
void TidyLineEdit(QLineEdit* e);

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void SetText(const QString& t) { setText(t); }
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    void Habilita();
    void Desabilita();
    void MudarEstado(bool pHabilitar) { pHabilitar ? Habilita() : Desabilita(); }
    // Delphi mask; "" removes it.
    void SetEditMask(const QString& delphiMask);
signals:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    virtual bool clearsOnDisable() const { return true; }
    FocusTint tint_;

private:
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
};

// Edit with a caption label (EditLabel, a sibling in the same parent whose buddy
// is the edit; the screen lays it out).
class TLabeledEdit : public TEdit {
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    explicit TLabeledEdit(const QString& caption, QWidget* parent = nullptr);
    QLabel* EditLabel = nullptr;
};

// Masked edit: the same, the mask given in the Delphi form.
class TMaskEdit : public TEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);
};

// Text edit of the component pack: like TEdit; with tidyOnEnter (the data-bound
// kind) Enter tidies it when its tag is 0.
class TcxTextEdit : public TEdit {
    Q_OBJECT
public:
    explicit TcxTextEdit(QWidget* parent = nullptr);
    bool TidyOnEnter = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    QString Text() const { return toPlainText(); }
    void SetText(const QString& t) { setPlainText(t); }
    QStringList Lines() const;
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
signals:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    FocusTint tint_;

private:
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
};

// The platform's rich edit (Enter does not leave it; Tab does). Its text travels as RTF
// (platform/text); tints on entering like the other edits.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);
    // The document as RTF, and the document replaced by an RTF (or plain) text.
    // An RTF that cannot be read (qv::text::RtfError) leaves its text shown as
    // it is, read-only, and the reason in LoadError.
    QByteArray Rtf() const;
    void SetRtf(const QByteArray& rtf);
    QString LoadError() const { return loadError_; }
    QString Text() const { return toPlainText(); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
signals:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    FocusTint tint_;
    QString loadError_;
};

// Combo box. Editable (free text with a pick list) unless SetStyleList is used.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);
    QString Text() const { return currentText(); }
    void SetText(const QString& t);
    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    void SetStyleList(bool list); // csDropDownList: choose only
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    bool TidyOnEnter = true;
signals:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    FocusTint tint_;

private:
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
};

// Check box: keeps the focus colour but never tints.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);
    explicit TCheckBox(const QString& caption, QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
    QColor ColorFocused() const { return colorFocused_; }

private:
    QColor colorFocused_;
};

// A group of radio buttons with a caption (Items, ItemIndex, Columns). Entering
// it shows the focus colour over its own background; leaving it shows its
// parent's colour again.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    explicit TRadioGroup(const QString& caption, QWidget* parent = nullptr);
    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int i);
    int Columns() const { return columns_; }
    void SetColumns(int c);
    QString SelectedCaption() const; // "" when none is selected
    QRadioButton* Button(int i) const;
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
    bool ParentBackground() const;
    bool Entered() const { return tint_.entered; }
signals:
    void OnEnter();
    void OnExit();
    void OnClick(); // the selection changed by the user
protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void selectionChanged(int) { }
    FocusTint tint_;

private:
    void rebuild();
    QStringList items_;
    int columns_ = 1;
    QButtonGroup* group_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QList<QRadioButton*> buttons_;
};

// The component pack's date edit: "dd/mm/aaaa" with a calendar. When
// CheckOnExit is on (the plain kind), a date before 01/01/1900, or a text that
// is no date, cannot be left: "Data inválida!" is reported and the focus stays.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    // The text shown ("" when nothing is typed).
    QString Text() const;
    void SetText(const QString& t);
    QDate Date() const; // invalid when blank or unreadable
    void SetDate(const QDate& d); // invalid: blank
    void Clear() { SetDate(QDate()); }
    bool IsBlank() const;
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
    bool CheckOnExit = true;
    // true when the text may be left (blank, or a date on or after 01/01/1900).
    bool TextAcceptable() const;
signals:
    void OnEnter();
    void OnExit();
    // The box holds another whole date, or was emptied; not sent for the
    // partial texts of a date being typed.
    void dateChanged();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showCalendar();
    FocusTint tint_;

private:
    bool checking_ = false;
};

// Spin and calculator edits of the component pack.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);
    QColor Color() const { return ControlColor(this); }
signals:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    FocusTint tint_;
};

class TCalcEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TCalcEdit(QWidget* parent = nullptr);
    QColor Color() const { return ControlColor(this); }
signals:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    FocusTint tint_;
};

// --- buttons ---------------------------------------------------------------
// The access rules of the forms apply to these three kinds only; a plain
// QPushButton (the platform's TButton) and tool-bar buttons are left alone.

class TcxButton : public QPushButton {
    Q_OBJECT
public:
    explicit TcxButton(QWidget* parent = nullptr);
    explicit TcxButton(const QString& caption, QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString& c) { setText(c); }
    void SetCaptionColor(const QColor& c);
    void SetBold(bool bold);
    // A drop-down button: an arrow part at its right opens the menu (so do
    // Alt+Down and F4); the rest of the button clicks as any button does. A
    // button whose own click should open the menu connects it to AbreMenuBotao.
    // nullptr makes it a plain button again.
    void SetDropDownMenu(QMenu* menu);
    QMenu* DropDownMenu() const { return dropDown_; }
    // Where the arrow part is (empty without a menu).
    QRect DropDownArrowRect() const;
    // Shows the menu under the button (nothing without a menu or disabled).
    void OpenDropDown();
    bool Click(); // clicks when enabled; true when it did
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int arrowWidth() const;
    QPointer<QMenu> dropDown_;
};

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
};

class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);
    explicit TBitBtn(const QString& caption, QWidget* parent = nullptr);
};

// Opens a drop-down button's menu after the click that asked for it is handled.
void AbreMenuBotao(TcxButton* button);

// The text of an edit without leading and trailing blanks.
QString RetornaTexto(const QLineEdit* edit);

// Is this widget one of the buttons the access rules act on?
bool IsAccessButton(const QObject* o);

} // namespace qv::ui
