#pragma once
// The component pack's controls under their own names. Each is the platform
// interposer of the same kind (controls.h, dbcontrols.h) that also takes the
// shared style controller's look (UseStyleController: button-face background,
// window-text letters while disabled); it shows the focus colour while focused
// like every interposer. Where the pack's control differs in behaviour it is a
// class of its own:
// - TcxDBTextEdit tidies its own text on Enter (tag 0), so the forms' record
//   normalisation leaves it alone;
// - TcxMemo and TcxDBMemo are told apart by the forms' Enter rule;
// - TcxButtonEdit is an edit with one button at its right end.

#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/tunning.h"

#include <QAction>
#include <QStyle>

namespace qv::ui {

// The pack's controls that behave as the platform interposer of their kind.
template <typename Base> class TcxStyled : public Base {
public:
    explicit TcxStyled(QWidget* parent = nullptr) : Base(parent) { UseStyleController(this); }
};

using TcxComboBox = TcxStyled<TComboBox>;
using TcxDBComboBox = TcxStyled<TDBComboBox>;
using TcxLookupComboBox = TcxStyled<TDBLookupComboBox>; // a lookup box without a bound field
using TcxDBLookupComboBox = TcxStyled<TDBLookupComboBox>;
using TcxDateEdit = TcxStyled<TDateEdit>; // checks the date on leaving
using TcxDBDateEdit = TcxStyled<TDBDateEdit>; // accepts any date
using TcxCalcEdit = TcxStyled<TCalcEdit>;
using TcxDBCalcEdit = TcxStyled<TDBCalcEdit>;
using TcxSpinEdit = TcxStyled<TSpinEdit>;
using TcxDBSpinEdit = TcxStyled<TDBSpinEdit>;
using TcxCheckBox = TcxStyled<TCheckBox>;
using TcxDBCheckBox = TcxStyled<TDBCheckBox>;
using TcxDBRadioGroup = TcxStyled<TDBRadioGroup>;

class TcxDBTextEdit : public TDBEdit {
    Q_OBJECT
public:
    explicit TcxDBTextEdit(QWidget* parent = nullptr) : TDBEdit(parent) { UseStyleController(this); }
};

class TcxMemo : public TMemo {
    Q_OBJECT
public:
    explicit TcxMemo(QWidget* parent = nullptr) : TMemo(parent) { UseStyleController(this); }
};

class TcxDBMemo : public TDBMemo {
    Q_OBJECT
public:
    explicit TcxDBMemo(QWidget* parent = nullptr) : TDBMemo(parent) { UseStyleController(this); }
};

class TcxButtonEdit : public TcxTextEdit {
    Q_OBJECT
public:
    explicit TcxButtonEdit(QWidget* parent = nullptr) : TcxTextEdit(parent)
    {
        Button = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(Button, &QAction::triggered, this, [this] { emit OnButtonClick(0); });
    }
    QAction* Button = nullptr;
signals:
    void OnButtonClick(int buttonIndex);
};

} // namespace qv::ui
