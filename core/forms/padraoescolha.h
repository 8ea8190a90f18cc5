#pragma once
// TfrmPadraoEscolha: a pick list that saves nothing (rows ticked in a column of
// the dialog's own, earlier exams taken for the current one): "OK" ends it with
// mrOk, "Cancelar" with mrCancel, and the caller reads what was picked. A dialog
// that writes a row is a TfrmPadraoFilho (padraofilho.h), whatever else it shows.
#include "core/forms/padraomanut.h"
#include "platform/ui/controls.h"

class TfrmPadraoEscolha : public TfrmPadraoManut {
    Q_OBJECT
public:
    explicit TfrmPadraoEscolha(QWidget* parent = nullptr) : TfrmPadraoManut(parent)
    {
        btnGravar->setText(QStringLiteral("OK"));
    }
};
