#pragma once
// TfrmPadraoManut: the small edit dialog. Descendants put their controls on
// Panel2; "Gravar" tidies the bound edits and ends the dialog with mrOk (saving
// is the descendant's or the caller's business), "Cancelar" with mrCancel.

#include "core/forms/padrao.h"

namespace qv::ui { class TcxButton; }

class TfrmPadraoManut : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPadraoManut(QWidget* parent = nullptr);
    ~TfrmPadraoManut() override;
    QWidget* Panel2 = nullptr;   // the descendant's controls
    QWidget* Panel1 = nullptr;   // the buttons
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    virtual void btnGravarClick(QObject* sender);
    virtual void btnCancelarClick(QObject* sender);
};
