#pragma once
// Data-aware controls: each shows one field of the current row of a data
// source's dataset and writes what the user typed back into it (on leaving the
// control, on Enter where the control tidies, and whenever the dataset posts),
// putting the dataset into edit mode when the data source allows it. A value the
// field refuses (a text that is no number, no date) is reported and the focus
// stays in the control.

#include "platform/ui/controls.h"

#include <QLabel>
#include <QPointer>

#include <functional>

class QStandardItemModel;
class QTableView;

namespace qv::data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace qv::data

namespace qv::ui {

using qv::data::TDataSource;
using qv::data::TField;

// The link between a control and its field (the VCL's field data link).
class TFieldDataLink {
public:
    explicit TFieldDataLink(QWidget* control);
    ~TFieldDataLink();
    TFieldDataLink(const TFieldDataLink&) = delete;
    TFieldDataLink& operator=(const TFieldDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TField* Field() const; // nullptr while the dataset is closed or lacks the field
    bool Active() const;
    bool Editing() const; // the dataset is in Edit or Insert
    bool CanModify() const; // field and dataset writable, data source enabled
    // Puts the dataset into Edit when it browses and AutoEdit allows; true when
    // it is editing afterwards.
    bool Edit();
    // The control's content changed by the user.
    void Modified() { modified_ = true; }
    // The user changed the control's content: puts the dataset into Edit (see
    // Edit) and marks the content modified; with writeNow the field takes it at
    // once. False, and nothing marked, when the dataset cannot be edited.
    bool UserEdited(bool writeNow = false);
    bool IsModified() const { return modified_; }
    // Writes the control's content into the field when it changed; false (and the
    // error reported) when the field refused it.
    bool UpdateRecord();
    // Reads the field into the control.
    void Reset();

    std::function<void()> OnDataChange; // show the field's value
    std::function<void()> OnUpdateData; // write the control's value (may raise)
    std::function<void()> OnStateChange; // read-only look and the like

private:
    void connectSource();
    QWidget* control_;
    QPointer<TDataSource> source_;
    QString fieldName_;
    bool modified_ = false;
    bool writing_ = false;
    QList<QMetaObject::Connection> conns_;
};

// The data link of a bound control; nullptr for any other widget.
TFieldDataLink* DataLinkOf(const QObject* control);
// Whether the user changed a bound control of this window since it was last
// shown (ClearUserEdits forgets it).
bool UserEditedWindow(const QWidget* window);
void ClearUserEdits(QWidget* window);
// Whether what the bound controls under root show is not saved: a control holds
// a text not yet written, or a dataset one of them shows is being edited or
// inserted, or has changes not yet applied.
bool HasPendingEdits(const QWidget* root);

// Declares the DataSource/DataField pair of a bound control.
#define QV_DATA_BOUND                                                                                                  \
public:                                                                                                                \
    TDataSource* DataSource() const                                                                                    \
    {                                                                                                                  \
        return link_.DataSource();                                                                                     \
    }                                                                                                                  \
    void SetDataSource(TDataSource* s)                                                                                 \
    {                                                                                                                  \
        link_.SetDataSource(s);                                                                                        \
    }                                                                                                                  \
    QString DataField() const                                                                                          \
    {                                                                                                                  \
        return link_.FieldName();                                                                                      \
    }                                                                                                                  \
    void SetDataField(const QString& f)                                                                                \
    {                                                                                                                  \
        link_.SetFieldName(f);                                                                                         \
        setProperty("DataField", f);                                                                                   \
    }                                                                                                                  \
    TField* Field() const                                                                                              \
    {                                                                                                                  \
        return link_.Field();                                                                                          \
    }                                                                                                                  \
    TFieldDataLink& DataLink()                                                                                         \
    {                                                                                                                  \
        return link_;                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    TFieldDataLink link_{this};

class TDBEdit : public TEdit {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    // The text as tidying leaves it (tag 0), written to the field.
    void Normaliza();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool clearsOnDisable() const override { return false; }

private:
    void showField();
    void writeField();
};

class TDBMemo : public TMemo {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBMemo(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool loading_ = false;
};

// Combo whose text is the field's value; its items are suggestions.
class TDBComboBox : public TComboBox {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBComboBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool loading_ = false;
};

// Picks a row of a list dataset; the field takes the row's KeyField, the box
// shows ListField (several fields "A;B" make a multi-column list; the box shows
// the one at ListFieldIndex).
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    ~TDBLookupComboBox() override;
    TDataSource* ListSource() const { return listSource_; }
    void SetListSource(TDataSource* s);
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& f);
    QString ListField() const { return listField_; }
    void SetListField(const QString& f);
    int ListFieldIndex() const { return listFieldIndex_; }
    void SetListFieldIndex(int i);
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant& v);
    QString Text() const { return currentText(); }
    QColor Color() const { return ControlColor(this); }
    void SetColor(const QColor& c) { SetControlColor(this, c); }
    void Habilita();
    void Desabilita();
    void RefreshList();
signals:
    void OnEnter();
    void OnExit();
    void OnChange();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showField();
    QPointer<TDataSource> listSource_;
    QString keyField_, listField_;
    int listFieldIndex_ = 0;
    QStandardItemModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QList<QVariant> keys_;
    bool loading_ = false;
    bool refreshing_ = false; // the list dataset's own layout event while it is read
    FocusTint tint_;
    QList<QMetaObject::Connection> listConns_;
};

// Check box storing one of two values ("1"/"0", "S"/"N"; Boolean fields store
// true/false when the values are left as "True"/"False").
class TDBCheckBox : public TCheckBox {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    void SetValues(const QString& checked, const QString& unchecked);

private:
    bool loading_ = false;
};

// Radio group storing Values[i] (or the caption when Values is empty).
class TDBRadioGroup : public TRadioGroup {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);
    explicit TDBRadioGroup(const QString& caption, QWidget* parent = nullptr);
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& v);
    QString Value() const;

protected:
    void selectionChanged(int index) override;

private:
    void showField();
    QStringList values_;
    bool loading_ = false;
};

// Date edit of a date field; accepts any date, refuses a text that is no date.
class TDBDateEdit : public TDateEdit {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool loading_ = false;
};

class TDBSpinEdit : public TSpinEdit {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBSpinEdit(QWidget* parent = nullptr);

private:
    bool loading_ = false;
};

class TDBCalcEdit : public TCalcEdit {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBCalcEdit(QWidget* parent = nullptr);

private:
    bool loading_ = false;
};

// A picture kept in a blob field.
class TDBImage : public QLabel {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBImage(QWidget* parent = nullptr);
    bool LoadFromFile(const QString& fileName); // into the field
    void Clear(); // clears the field
    bool HasPicture() const { return !pixmap_.isNull(); }
    bool Stretch = true;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showField();
    void render();
    QPixmap pixmap_;
};

// Rich edit of a memo or blob field holding RTF (a plain text in the field is
// shown as such and stored back as RTF once edited).
class TDBRichEdit : public TRichEdit {
    Q_OBJECT
    QV_DATA_BOUND
public:
    explicit TDBRichEdit(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    virtual bool writes() const { return true; }
    void showField();
    bool loading_ = false;
};

// Read-only view of a field holding RTF: shows the formatted text, never
// writes the field.
class TDBRichView : public TDBRichEdit {
    Q_OBJECT
public:
    explicit TDBRichView(QWidget* parent = nullptr);

protected:
    bool writes() const override { return false; }
};

// The component pack's data-aware rich edit: the same control.
using TcxDBRichEdit = TDBRichEdit;

#undef QV_DATA_BOUND

} // namespace qv::ui
