#pragma once
// TfrmPadraoManut: the small edit dialog. Descendants put their controls on
// Panel2; "Gravar" tidies the bound edits and ends the dialog with mrOk (saving
// is the descendant's or the caller's business), "Cancelar" with mrCancel.

#include "core/forms/padrao.h"

#include <memory>

class TPainelCampos;
namespace qv::data {
class TDataSource;
}

namespace qv::ui {
class TcxButton;
}

class TfrmPadraoManut : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPadraoManut(QWidget* parent = nullptr);
    ~TfrmPadraoManut() override;
    QWidget* Panel2 = nullptr; // the descendant's controls
    QWidget* Panel1 = nullptr; // the buttons
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    virtual void btnGravarClick(QObject* sender);
    virtual void btnCancelarClick(QObject* sender);
    // Leaving with unsaved work does what "Cancelar" does.
    void DescartaAoSair() override;

    // Panel2 declared as a list of fields over a data source (painelcampos.h):
    // the first call creates it; the descendant lists its fields and calls Monta().
    TPainelCampos& Campos(qv::data::TDataSource* fonte, int colunas = 2);

private:
    std::unique_ptr<TPainelCampos> campos_;
};
