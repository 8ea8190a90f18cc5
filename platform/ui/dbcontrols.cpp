/*
 * Ties widgets to dataset fields: each bound control owns a TFieldDataLink, which listens to its
 * TDataSource and calls back into the control. Data comes in through Reset, which runs the
 * control's OnDataChange; it goes out when the control reports a change through UserEdited, which
 * puts the dataset in edit mode and marks the link modified, and UpdateRecord later runs
 * OnUpdateData. Text-like controls write on leaving the focus or when the source asks for it,
 * while pick-like ones (lookup, check, radio, spin, calc) write at once. Flags such as loading_
 * keep a control's own refresh from being taken for a user's edit, and writing_ does the same for
 * the link's own write.
 */
#include "platform/ui/dbcontrols.h"

#include "platform/sys/codepage.h"

#include "platform/data/dataset.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace qv::ui {

using qv::data::DataSetState;
using qv::data::EAbort;
using qv::data::EDatabaseError;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A popup opening over the control or a switch to another window is not leaving it: the user comes
// back to the same half-typed value, which must not be written or checked yet.
bool leavingFocus(const QFocusEvent* e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

// Keeps the focus in a control whose value was refused.
void keepFocus(QWidget* w)
{
    // The focus is set now and again from the event loop, because a focus change still under way
    // may move it after the first call. The QPointer and the timer's context object cover a
    // control destroyed in between.
    QPointer<QWidget> p(w);
    w->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, w, [p] {
        if (p)
            p->setFocus(Qt::OtherFocusReason);
    });
}
} // namespace

// --- TFieldDataLink -------------------------------------------------------------

namespace {
const char* const kDataLink = "qvDataLink";
const char* const kUserEdited = "qvUserEdited";
} // namespace

TFieldDataLink* DataLinkOf(const QObject* control)
{
    // The cast is valid only because the link's constructor stores exactly a TFieldDataLink* as
    // void* under this property. Controls without a link give a null pointer.
    return control ? static_cast<TFieldDataLink*>(control->property(kDataLink).value<void*>()) : nullptr;
}

bool UserEditedWindow(const QWidget* window)
{
    // The flag lives on the window, not on the link, so it outlasts writes and resets of the
    // single controls and stays set until ClearUserEdits.
    return window && window->property(kUserEdited).toBool();
}

void ClearUserEdits(QWidget* window)
{
    if (window)
        window->setProperty(kUserEdited, false);
}

// Looks for three stages of unsaved work in the controls below root: typed but not yet written to
// the field, written into a record still in edit or insert, and posted but still counted in the
// dataset's change log. Root itself is not examined, and a null root has nothing pending.
bool HasPendingEdits(const QWidget* root)
{
    if (!root)
        return false;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        const TFieldDataLink* link = DataLinkOf(w);
        if (!link || !link->DataSource())
            continue;
        if (link->IsModified() || link->Editing())
            return true;
        const TClientDataSet* ds = link->DataSource()->DataSet();
        if (ds && ds->Active() && ds->ChangeCount() > 0)
            return true;
    }
    return false;
}

// Registers the link on its control so that DataLinkOf can find it from a plain QObject. The
// control must outlive the link, whose destructor still uses it.
TFieldDataLink::TFieldDataLink(QWidget* control) : control_(control)
{
    control->setProperty(kDataLink, QVariant::fromValue(static_cast<void*>(this)));
}

TFieldDataLink::~TFieldDataLink()
{
    // The property goes first so that DataLinkOf cannot return a dangling pointer. The connections
    // are cut by hand because their lambdas capture this link, while their context object is the
    // control, which lives longer.
    control_->setProperty(kDataLink, QVariant());
    for (auto& c : conns_)
        QObject::disconnect(c);
}

void TFieldDataLink::SetDataSource(TDataSource* source)
{
    // Listening starts before the Reset that shows the new source's value. A null source is
    // allowed: the old connections go and Reset shows the control without a field.
    source_ = source;
    connectSource();
    Reset();
}

void TFieldDataLink::SetFieldName(const QString& name)
{
    fieldName_ = name;
    Reset();
}

void TFieldDataLink::connectSource()
{
    for (auto& c : conns_)
        QObject::disconnect(c);
    conns_.clear();
    if (!source_)
        return;
    // Setting the field inside OnUpdateData can bring this signal back. Without the writing_ test,
    // Reset would reload the control in the middle of its own write. A null field stands for the
    // whole record, so every link on the source reloads; otherwise only the link of that field
    // does.
    conns_ << QObject::connect(source_, &TDataSource::dataChanged, control_, [this](TField* f) {
        if (writing_)
            return;
        if (!f || f == Field())
            Reset();
    });
    conns_ << QObject::connect(source_, &TDataSource::layoutChanged, control_, [this] {
        if (!writing_)
            Reset();
    });
    conns_ << QObject::connect(source_, &TDataSource::activeChanged, control_, [this](bool) { Reset(); });
    conns_ << QObject::connect(source_, &TDataSource::stateChanged, control_, [this] {
        if (OnStateChange)
            OnStateChange();
        // A cancelled edit shows the stored value again.
        if (!Editing() && !writing_ && modified_)
            Reset();
    });
    // Lets the source collect what is typed but not yet written, for a control that still has the
    // focus and so has had no focus-out.
    conns_ << QObject::connect(source_, &TDataSource::updateData, control_, [this] { UpdateRecord(); });
    conns_ << QObject::connect(source_, &QObject::destroyed, control_, [this] {
        conns_.clear();
        Reset();
    });
}

// Looks the field up by name at each call rather than keeping a pointer, so a dataset that is
// closed, reopened or swapped leaves nothing stale. The result is null without a source, a name or
// an active dataset, and callers must test it.
TField* TFieldDataLink::Field() const
{
    if (!source_ || fieldName_.isEmpty())
        return nullptr;
    TClientDataSet* ds = source_->DataSet();
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::Active() const
{
    return source_ && source_->DataSet() && source_->DataSet()->Active();
}

bool TFieldDataLink::Editing() const
{
    if (!Active())
        return false;
    const DataSetState s = source_->DataSet()->State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool TFieldDataLink::CanModify() const
{
    // A field that is found proves that the source and its dataset exist, so the rest of the test
    // may use both without checking them.
    TField* f = Field();
    return f && source_->Enabled() && !source_->DataSet()->ReadOnly && !f->ReadOnly();
}

// True means the dataset is in edit or insert when the call ends, whoever started it. With
// AutoEdit off this never starts an edit, so it succeeds only if one is already open. An EAbort
// refuses silently; a database error is shown first.
bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (!Editing() && source_->AutoEdit) {
        try {
            source_->DataSet()->Edit();
        } catch (const EAbort&) {
            return false;
        } catch (const EDatabaseError& e) {
            ReportError(e.Message());
            return false;
        }
    }
    return Editing();
}

// Called by a control after its content changed through the user. False means the edit was refused
// and the control should show the stored value again. True says only that editing is allowed: the
// outcome of a writeNow write is not passed on.
bool TFieldDataLink::UserEdited(bool writeNow)
{
    if (!Edit())
        return false;
    Modified();
    control_->window()->setProperty(kUserEdited, true);
    if (writeNow)
        UpdateRecord();
    return true;
}

// Writes the control's value to the field if it was changed. Having nothing to write counts as
// success, so focus handlers can call it freely. After a refusal it returns false and modified_
// stays set: the rejected text remains in the control and the next call tries again.
bool TFieldDataLink::UpdateRecord()
{
    if (!modified_ || writing_)
        return true;
    // With no field or no writer there is nowhere to put the value, so the mark is dropped instead
    // of being tried again on each focus change.
    if (!Field() || !OnUpdateData) {
        modified_ = false;
        return true;
    }
    writing_ = true;
    bool ok = true;
    try {
        if (Edit())
            OnUpdateData();
        modified_ = false;
    } catch (const EAbort&) {
        ok = false;
    } catch (const EDatabaseError& e) {
        ok = false;
        // Cleared before the message and the focus change, so that signals arriving during those
        // calls are handled normally and not ignored as part of this write.
        writing_ = false;
        ReportError(e.Message());
        keepFocus(control_);
    }
    writing_ = false;
    return ok;
}

// Drops any unwritten change and loads the control from the field. It is the common path for a
// moved record, a changed binding and a cancelled edit. The state callback runs as well, since
// another field or record may differ in being read-only.
void TFieldDataLink::Reset()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
    if (OnStateChange)
        OnStateChange();
}

// --- TDBEdit ---------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : TEdit(parent)
{
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] { writeField(); };
    link_.OnStateChange = [this] {
        TField* f = Field();
        setReadOnly(!f || !link_.CanModify());
    };
    // textEdited comes only from typing, not from setText, so showField and Normaliza do not pass
    // through here.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!link_.UserEdited())
            showField(); // the field cannot change: the text comes back
    });
}

void TDBEdit::showField()
{
    TField* f = Field();
    // setText and setInputMask would otherwise emit textChanged, and listeners would see a record
    // move as a change of content.
    const QSignalBlocker block(this);
    if (!f) {
        setInputMask(QString());
        setText(QString());
        return;
    }
    // The mask has to be in place before the text, because QLineEdit lays the text out through the
    // mask it has at that moment.
    if (!f->EditMask().isEmpty())
        setInputMask(DelphiMaskToQt(f->EditMask()));
    const QString texto = hasFocus() || f->EditMask().size() ? f->Text() : f->DisplayText();
    // What is typed keeps to the field's size; a text shown through its display
    // format (a CNPJ with its dots) is shown whole.
    if ((f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar) && f->Size() > 0)
        setMaxLength(qMax(f->Size(), int(texto.size())));
    // The length limit is raised first because QLineEdit cuts a text to it. For a field of size 14
    // shown unfocused as 18 characters, qMax(14, 18) allows 18; once focused, the 14 raw
    // characters bring the limit back to 14.
    setText(texto);
}

void TDBEdit::writeField()
{
    TField* f = Field();
    if (!f)
        return;
    // A masked text gives what its mask keeps: the digits alone of a CPF or a
    // CEP, a time with its colon; nothing typed is no value at all.
    f->SetAsString(inputMask().isEmpty() ? text() : MaskedValue(this, MaskSavesLiterals(f->EditMask())));
}

void TDBEdit::Normaliza()
{
    // A masked text is digits and literals: there is nothing to tidy, and
    // writing it back through the mask would move its characters.
    if (!inputMask().isEmpty())
        return;
    // The texts are compared before anything is touched, so pressing Enter on an already tidy text
    // does not put the record in edit mode.
    const QString before = text();
    const QString after = TidyText(before, TidyContextOf(this));
    if (after == before)
        return;
    if (!link_.Edit())
        return;
    setText(after);
    // setText does not emit textEdited, so the link has to be told by hand; otherwise UpdateRecord
    // would find nothing modified and the tidied text would not reach the field.
    link_.Modified();
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    TEdit::keyPressEvent(e);
    // The order matters: the key is handled first, then the text is tidied, then written, so the
    // field receives the tidied form. With a Tag other than 0 the text is written just as typed.
    if (isEnter(e)) {
        if (Tag(this) == 0)
            Normaliza();
        link_.UpdateRecord();
    }
}

void TDBEdit::focusInEvent(QFocusEvent* e)
{
    TEdit::focusInEvent(e);
    // A modified link is skipped because the focus may be returning after a refused value; showing
    // the field again would wipe the text the user has to correct.
    if (!link_.IsModified() && Field()) {
        showField(); // editing text while focused
        // Shown again, a masked text is typed on from its first blank, not
        // from its end where no key would fit.
        if (e->reason() != Qt::MouseFocusReason)
            MoveToFirstBlank(this);
    }
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    TEdit::focusOutEvent(e);
    // Only a clean exit switches back to the display format. After a refused write the typed text
    // stays, and hasFocus is tested because showField picks its format by it and the write may
    // have brought the focus back.
    if (leavingFocus(e) && link_.UpdateRecord() && !link_.IsModified() && Field() && !hasFocus())
        showField();
}

// --- TDBMemo ---------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget* parent) : TMemo(parent)
{
    link_.OnDataChange = [this] {
        // textChanged fires for setPlainText as well as for typing. Without this flag, merely
        // moving to another record would put the dataset in edit mode.
        loading_ = true;
        TField* f = Field();
        setPlainText(f ? f->AsString() : QString());
        loading_ = false;
    };
    link_.OnUpdateData = [this] {
        if (TField* f = Field())
            f->SetAsString(toPlainText());
    };
    link_.OnStateChange = [this] { setReadOnly(!link_.CanModify()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            link_.UserEdited();
    });
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    // Unlike in TDBEdit, Enter does not write the record here; it is left to the memo itself, and
    // the text is written on leaving the focus or when the source asks.
    TMemo::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    TMemo::focusOutEvent(e);
    if (leavingFocus(e))
        link_.UpdateRecord();
}

// --- TDBRichEdit -----------------------------------------------------------------

TDBRichEdit::TDBRichEdit(QWidget* parent) : TRichEdit(parent)
{
    link_.OnDataChange = [this] { showField(); };
    // Nothing is written while loadError_ is set: the box then does not hold the stored document
    // faithfully, and saving it would replace the original.
    link_.OnUpdateData = [this] {
        TField* f = Field();
        if (!f || !writes() || !loadError_.isEmpty())
            return;
        // A blob takes the RTF bytes as they are. Any other field type gets them as a string with
        // one character per byte.
        const QByteArray rtf = Rtf();
        if (f->DataType() == qv::data::FieldType::Blob)
            f->SetAsBytes(rtf);
        else
            f->SetAsString(QString::fromLatin1(rtf));
    };
    link_.OnStateChange = [this] { setReadOnly(!writes() || !loadError_.isEmpty() || !link_.CanModify()); };
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!loading_ && writes())
            link_.UserEdited();
    });
}

// Loads the RTF under loading_, so that the textChanged it causes is not taken as an edit, and
// then works out anew whether the box may be typed in.
void TDBRichEdit::showField()
{
    loading_ = true;
    TField* f = Field();
    if (!f || f->IsNull()) {
        // SetRtf is not called on this path, so an error left by the previous record is cleared
        // here; otherwise an empty document would stay read-only.
        loadError_.clear();
        clear();
    } else {
        SetRtf(f->DataType() == qv::data::FieldType::Blob ? f->AsBytes() : qv::sys::toWindows1252(f->AsString()));
    }
    setReadOnly(!writes() || !loadError_.isEmpty() || !link_.CanModify());
    loading_ = false;
}

void TDBRichEdit::focusOutEvent(QFocusEvent* e)
{
    TRichEdit::focusOutEvent(e);
    if (leavingFocus(e))
        link_.UpdateRecord();
}

TDBRichView::TDBRichView(QWidget* parent) : TDBRichEdit(parent)
{
    // This is only the starting state. The inherited callbacks decide read-only again at each
    // Reset, from writes(), loadError_ and CanModify.
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
}

// --- TDBComboBox -----------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent) : TComboBox(parent)
{
    TidyOnEnter = false;
    setAutoFillBackground(false);
    link_.OnDataChange = [this] {
        loading_ = true;
        TField* f = Field();
        SetText(f ? f->AsString() : QString());
        loading_ = false;
    };
    link_.OnUpdateData = [this] {
        if (TField* f = Field())
            f->SetAsString(currentText());
    };
    // Only an editable combo has a line edit; a fixed list gives null here.
    link_.OnStateChange = [this] {
        if (lineEdit())
            lineEdit()->setReadOnly(!link_.CanModify());
    };
    // Typing and picking from the list both arrive here and only mark the link; the text is
    // written on leaving the focus.
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (!loading_)
            link_.UserEdited();
    });
}

void TDBComboBox::focusOutEvent(QFocusEvent* e)
{
    TComboBox::focusOutEvent(e);
    if (leavingFocus(e))
        link_.UpdateRecord();
}

// --- TDBLookupComboBox -------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    tint_.init();
    model_ = new QStandardItemModel(this);
    setModel(model_);
    // A table as the popup lets it show several list fields side by side, one per column, while
    // the closed box shows a single one.
    view_ = new QTableView(this);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->hide();
    view_->setShowGrid(false);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->verticalHeader()->setDefaultSectionSize(20);
    setView(view_);
    link_.OnDataChange = [this] { showField(); };
    // What is stored is the key of the chosen row, not the text shown for it.
    link_.OnUpdateData = [this] {
        if (TField* f = Field())
            f->SetValue(KeyValue());
    };
    // QComboBox has no read-only state to set. A pick the field cannot take is undone in the
    // activated handler instead.
    link_.OnStateChange = [this] {};
    // activated is emitted for the user's picks, not for setCurrentIndex, so SetKeyValue does not
    // end up here.
    connect(this, &QComboBox::activated, this, [this] {
        if (loading_)
            return;
        // A box bound to no field keeps the row the user picked.
        if (Field() && !link_.UserEdited(true))
            showField();
        emit OnChange();
    });
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    // The list source may outlive this box, so its signals are cut before the members that
    // RefreshList works on are destroyed.
    for (auto& c : listConns_)
        disconnect(c);
}

void TDBLookupComboBox::SetListSource(TDataSource* s)
{
    for (auto& c : listConns_)
        disconnect(c);
    listConns_.clear();
    listSource_ = s;
    if (s) {
        // The rows are read again only when the list's layout or active state changes, not on each
        // data change of the list dataset.
        listConns_ << connect(s, &TDataSource::layoutChanged, this, &TDBLookupComboBox::RefreshList);
        listConns_ << connect(s, &TDataSource::activeChanged, this, &TDBLookupComboBox::RefreshList);
    }
    RefreshList();
}

// This and the other list setters may be called in any order. Each one rebuilds the list, which
// stays empty until there is an active source, a key field and at least one list field.
void TDBLookupComboBox::SetKeyField(const QString& f)
{
    keyField_ = f;
    RefreshList();
}
void TDBLookupComboBox::SetListField(const QString& f)
{
    listField_ = f;
    RefreshList();
}
void TDBLookupComboBox::SetListFieldIndex(int i)
{
    listFieldIndex_ = i;
    RefreshList();
}

// Copies the whole list dataset into model_, with the key of row i in keys_[i]; KeyValue and
// SetKeyValue rely on that pairing. The selection is then restored from the field or, for an
// unbound box, from the key chosen before.
void TDBLookupComboBox::RefreshList()
{
    // Reading the list moves its cursor; the layout event that EnableControls
    // sends for it must not read the list again.
    if (refreshing_)
        return;
    const QScopedValueRollback<bool> lendo(refreshing_, true);
    // Read before the model is cleared, since clearing it loses the current index and with it the
    // key.
    const QVariant escolhido = KeyValue();
    loading_ = true;
    model_->clear();
    keys_.clear();
    TClientDataSet* ds = listSource_ ? listSource_->DataSet() : nullptr;
    const QStringList fields = listField_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (ds && ds->Active() && !keyField_.isEmpty() && !fields.isEmpty()) {
        // The scan moves the cursor of a dataset that other controls may be showing. They are held
        // still meanwhile, and the bookmark takes the cursor back afterwards.
        const qv::data::TBookmark mark = ds->GetBookmark();
        ds->DisableControls();
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                QList<QStandardItem*> row;
                // With a list field of "A;B" each row gets two cells. An unknown name still adds
                // an empty cell, so the columns after it do not shift.
                for (const QString& name : fields) {
                    TField* f = ds->FindField(name);
                    row << new QStandardItem(f ? f->DisplayText() : QString());
                }
                model_->appendRow(row);
                // A missing key field adds a null value rather than nothing, to keep keys_ in step
                // with the rows.
                TField* k = ds->FindField(keyField_);
                keys_ << (k ? k->Value() : QVariant());
            }
            if (!mark.isEmpty() && ds->BookmarkValid(mark))
                ds->GotoBookmark(mark);
        } catch (const EDatabaseError&) {
        }
        // Placed after the catch so that a database error in the scan does not leave the dataset's
        // controls disabled. The rows read before the error stay in the list.
        ds->EnableControls();
    }
    // Keeps the shown column within the list. With two fields an index of 5 becomes 1 and -1
    // becomes 0; with no fields the upper bound is qMax(0, -1), that is 0.
    const int shown = qBound(0, listFieldIndex_, qMax(0, int(fields.size()) - 1));
    setModelColumn(shown);
    view_->setColumnHidden(0, false);
    view_->resizeColumnsToContents();
    view_->horizontalHeader()->setStretchLastSection(true);
    loading_ = false;
    if (Field())
        showField();
    else
        SetKeyValue(escolhido);
}

QVariant TDBLookupComboBox::KeyValue() const
{
    const int i = currentIndex();
    // The upper bound also matters while the list is being filled: a row enters the model just
    // before its key enters keys_, so the current index may briefly have no key.
    return i >= 0 && i < keys_.size() ? keys_[i] : QVariant();
}

// Selects the first row whose key matches as text, so an integer 5 finds a key stored as "5", but
// "05" does not. A null or unknown key leaves no row selected, and the field keeps its value.
void TDBLookupComboBox::SetKeyValue(const QVariant& v)
{
    loading_ = true;
    int found = -1;
    for (int i = 0; i < keys_.size(); ++i)
        if (!v.isNull() && keys_[i].toString() == v.toString()) {
            found = i;
            break;
        }
    setCurrentIndex(found);
    loading_ = false;
}

void TDBLookupComboBox::showField()
{
    TField* f = Field();
    SetKeyValue(f ? f->Value() : QVariant());
}

void TDBLookupComboBox::Habilita()
{
    SetColor(WindowColor());
    setEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Besides disabling the box, this takes it out of the Tab order and gives it the button-face
// colour. Habilita reverses all three, so use them as a pair rather than calling setEnabled alone.
void TDBLookupComboBox::Desabilita()
{
    SetColor(ButtonFaceColor());
    setEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
}

void TDBLookupComboBox::focusInEvent(QFocusEvent* e)
{
    // The tint decides from the focus reason whether this is a real entry; OnEnter is emitted only
    // then, and after QComboBox has handled the event.
    const bool entered = tint_.enter(this, e->reason());
    QComboBox::focusInEvent(e);
    if (entered)
        emit OnEnter();
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* e)
{
    // No write is needed on leaving, because a pick goes to the field at once.
    QComboBox::focusOutEvent(e);
    if (tint_.leaving(e->reason())) {
        emit OnExit();
        tint_.restore(this);
    }
}

// --- TDBCheckBox -----------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent) : TCheckBox(parent)
{
    // For a field that is not boolean, ValueChecked may list several values. With "S;1", a stored
    // " s " or "1" shows as checked: spaces around the stored value and letter case do not count.
    // A null field shows as unchecked.
    link_.OnDataChange = [this] {
        loading_ = true;
        TField* f = Field();
        bool on = false;
        if (f && !f->IsNull()) {
            if (f->DataType() == FieldType::Boolean)
                on = f->AsBoolean();
            else
                on = ValueChecked.split(QLatin1Char(';')).contains(f->AsString().trimmed(), Qt::CaseInsensitive);
        }
        setChecked(on);
        loading_ = false;
    };
    link_.OnUpdateData = [this] {
        TField* f = Field();
        if (!f)
            return;
        // Only the first listed value is written: with "S;1", checking the box stores "S" even if
        // the field held "1" before.
        if (f->DataType() == FieldType::Boolean)
            f->SetAsBoolean(isChecked());
        else
            f->SetAsString((isChecked() ? ValueChecked : ValueUnchecked).section(QLatin1Char(';'), 0, 0));
    };
    connect(this, &QCheckBox::toggled, this, [this] {
        if (loading_)
            return;
        // Reset brings back the stored state under loading_, so the toggled signal this causes
        // stops at the test above.
        if (!link_.UserEdited(true))
            link_.Reset();
    });
}

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : TDBCheckBox(parent)
{
    setText(caption);
}

void TDBCheckBox::SetValues(const QString& checked, const QString& unchecked)
{
    ValueChecked = checked;
    ValueUnchecked = unchecked;
    // The stored value has to be read again, as the new lists may turn the same value from
    // unchecked to checked.
    link_.Reset();
}

// --- TDBRadioGroup ---------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : TRadioGroup(parent)
{
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] {
        if (TField* f = Field()) {
            // No selection is stored as null, not as an empty string.
            const QString v = Value();
            if (v.isEmpty())
                f->Clear();
            else
                f->SetAsString(v);
        }
    };
}

TDBRadioGroup::TDBRadioGroup(const QString& caption, QWidget* parent) : TDBRadioGroup(parent)
{
    setTitle(caption);
}

void TDBRadioGroup::SetValues(const QStringList& v)
{
    values_ = v;
    showField();
}

// Gives the stored value for the selected button. With items "Sim" and "Não" and values "S" and
// "N", index 1 gives "N"; without values the caption "Não" itself is stored.
QString TDBRadioGroup::Value() const
{
    const int i = ItemIndex();
    if (i < 0)
        return QString();
    return i < values_.size() ? values_[i] : Items().value(i);
}

void TDBRadioGroup::showField()
{
    loading_ = true;
    TField* f = Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const QString v = f->AsString();
        // The match is exact, including case and spaces, unlike in the check box. A null or
        // unlisted value gives -1, and no button is selected.
        const QStringList& keys = values_.isEmpty() ? Items() : values_;
        index = keys.indexOf(v);
    }
    SetItemIndex(index);
    loading_ = false;
}

void TDBRadioGroup::selectionChanged(int)
{
    // showField sets the index too; only a change made outside it counts as the user's.
    if (loading_)
        return;
    if (!link_.UserEdited(true))
        showField();
}

// --- TDBDateEdit -----------------------------------------------------------------

TDBDateEdit::TDBDateEdit(QWidget* parent) : TDateEdit(parent)
{
    CheckOnExit = false;
    link_.OnDataChange = [this] {
        loading_ = true;
        TField* f = Field();
        // An invalid QDate stands for an empty box here, so a null field does not show some
        // default day.
        SetDate(f && !f->IsNull() ? f->AsDate() : QDate());
        loading_ = false;
    };
    link_.OnUpdateData = [this] {
        TField* f = Field();
        if (!f)
            return;
        // Tested before the date is parsed: an empty box is a valid way to clear the field, not a
        // wrong date.
        if (IsBlank()) {
            f->Clear();
            return;
        }
        const QDate d = Date();
        // The exception is caught in UpdateRecord, which shows the message, keeps the typed text
        // and returns the focus to this box.
        if (!d.isValid())
            throw EDatabaseError(QStringLiteral("Data inválida!"));
        // The box edits only the day, so the time already stored is kept: a field at 14:30 stays
        // at 14:30 on the new day. A null field starts at midnight.
        if (f->DataType() == FieldType::DateTime)
            f->SetAsDateTime(QDateTime(d, f->IsNull() ? QTime(0, 0) : f->AsTime()));
        else
            f->SetAsDateTime(QDateTime(d, QTime(0, 0)));
    };
    link_.OnStateChange = [this] { setReadOnly(!link_.CanModify()); };
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!loading_)
            link_.UserEdited();
    });
}

void TDBDateEdit::focusOutEvent(QFocusEvent* e)
{
    TDateEdit::focusOutEvent(e);
    if (leavingFocus(e))
        link_.UpdateRecord();
}

// --- spin and calc ---------------------------------------------------------------

namespace {
// Binds a spin or calc edit to its field: the box shows read(field) (0 without a
// field) and every change the user makes goes through write(field, value) at once.
template <class Box, class Read, class Write>
void bindNumberBox(Box* box, TFieldDataLink& link, bool& loading, Read read, Write write)
{
    using Value = decltype(box->value());
    // The callbacks hold link and loading by reference, so both must live as long as the box; the
    // callers pass the box's own members. Value() is zero of the box's own number type.
    link.OnDataChange = [box, &link, &loading, read] {
        loading = true;
        TField* f = link.Field();
        box->setValue(f ? read(f) : Value());
        loading = false;
    };
    link.OnUpdateData = [box, &link, write] {
        if (TField* f = link.Field())
            write(f, box->value());
    };
    link.OnStateChange = [box, &link] { box->setReadOnly(!link.CanModify()); };
    // Writing at once means these boxes need no focus-out handler. Any change of value while
    // loading is false counts as an edit, wherever it comes from.
    QObject::connect(box, &Box::valueChanged, box, [&link, &loading] {
        if (!loading)
            link.UserEdited(true);
    });
}
} // namespace

TDBSpinEdit::TDBSpinEdit(QWidget* parent) : TSpinEdit(parent)
{
    bindNumberBox(
        this, link_, loading_, [](TField* f) { return f->AsInteger(); }, [](TField* f, int v) { f->SetAsInteger(v); });
}

TDBCalcEdit::TDBCalcEdit(QWidget* parent) : TCalcEdit(parent)
{
    bindNumberBox(
        this, link_, loading_, [](TField* f) { return f->AsFloat(); }, [](TField* f, double v) { f->SetAsFloat(v); });
}

// --- TDBImage --------------------------------------------------------------------

TDBImage::TDBImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(32, 32);
    // There is no OnUpdateData: LoadFromFile and Clear change the field directly, so the link
    // never holds an unwritten picture.
    link_.OnDataChange = [this] { showField(); };
}

void TDBImage::showField()
{
    TField* f = Field();
    // Emptied first, so a null field shows nothing instead of the previous record's picture.
    pixmap_ = QPixmap();
    if (f && !f->IsNull())
        pixmap_.loadFromData(f->AsBytes());
    render();
}

void TDBImage::render()
{
    if (pixmap_.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Scaling always starts from the full-size pixmap_, so repeated resizing does not blur the
    // picture further. The proportions are kept, which may leave a margin on one side.
    setPixmap(Stretch ? pixmap_.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : pixmap_);
}

void TDBImage::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    render();
}

bool TDBImage::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The bytes are decoded once as a trial before the dataset is touched, so a file that is not a
    // readable image returns false without opening an edit.
    const QByteArray bytes = file.readAll();
    QPixmap probe;
    if (!probe.loadFromData(bytes))
        return false;
    TField* f = Field();
    // Uses Edit rather than UserEdited, so the window's user-edited flag is not set;
    // HasPendingEdits still notices the change through the dataset's edit state.
    if (!f || !link_.Edit())
        return false;
    // Stores the file's own bytes, not a re-encoded pixmap, so format and quality are kept. The
    // record is left in edit mode for the caller to post.
    f->SetAsBytes(bytes);
    return true;
}

void TDBImage::Clear()
{
    TField* f = Field();
    if (f && link_.Edit())
        f->Clear();
}

} // namespace qv::ui

#include "moc_dbcontrols.cpp"
