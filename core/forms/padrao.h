#pragma once
// TfrmPadrao: the form nearly every screen descends from. Each time it is shown
// it applies the access rules to its buttons and tab sheets and tells the server
// the screen was opened; when it closes it tells the server it was closed. Enter
// moves to the next control (tidying a bound edit with tag 0 first), Esc cancels
// and closes. Descendants extend the handlers by calling them explicitly.

#include "core/forms/acesso.h"
#include "platform/ui/form.h"

#include <functional>

namespace qv::data { class TClientDataSet; }

class TfrmPadrao : public qv::ui::TForm {
    Q_OBJECT
public:
    explicit TfrmPadrao(QWidget* parent = nullptr);
    ~TfrmPadrao() override;

    bool bInc = false;
    bool bAlt = false;
    bool bOpe = false;

    // The show step (also called directly by descendants' own show handlers).
    virtual void FormShow(QObject* sender);
    // The close report.
    virtual void FormClose(QObject* sender);
    // Keys, seen before the focused control (key preview).
    virtual void FormKeyPress(QObject* sender, QChar& key);
    // Title-click ordering of a grid's dataset by a field: ascending, then
    // descending through the index FIELD_INV, then ascending again.
    static void IndexDBGrid(qv::data::TClientDataSet* dataSet, const QString& fieldName);
    // Shows this form modally over the dimmed overlay; its modal result.
    int LightBox();

    // The small pictures of the descendants' buttons (1: search).
    static QIcon imgPadrao16(int index);

    // Runs a handler as the application runs an event: a data-access error or
    // any other failure is reported, a silent abort shows nothing.
    static void Protegido(const std::function<void()>& handler);

    // Tidies a bound edit with tag 0 (no effect on other controls).
    static void NormalizaEdit(QObject* control);
    // Tidies every bound edit with tag 0 the form owns, in creation order.
    void NormalizaEdits();

    // The module name told to the server.
    static QString Modulo() { return QStringLiteral("Quilvane"); }

protected:
    void DoShow() override;
    void DoClose() override;
    void FormKeyPressPreview(QWidget* focused, QChar& key) override;
    // Whether Enter in this control moves the focus (the base form keeps it in
    // memos and rich-text edits).
    virtual bool EnterMoveFoco(QWidget* focused) const;
};

// Installs what the platform's controls take from the core: the message boxes
// and NomeProprio. Safe to call more than once; TfrmPadrao calls it.
void InstalaGanchosTelas();
