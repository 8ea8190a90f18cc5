#pragma once
// TfrmAnaliseRiscoValidacao ("Validação - Analise de Risco"): the inconsistencies
// the server found in an analysis (or in its PCMSO) before a document is
// printed. The caller binds the grid to the list and shows the dialog; the
// printing that asked stops. "Copiar para excel" puts the list on the clipboard.
#include "core/forms/padrao.h"

class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
} // namespace qv::ui

class TfrmAnaliseRiscoValidacao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoValidacao(QWidget* parent = nullptr);

    // The grid shows every field of the dataset, in its order.
    void MostraDataSet(qv::data::TClientDataSet* ds);

    QLabel* Label1 = nullptr;
    qv::ui::TDBGrid* dbgValidacao = nullptr;
    qv::ui::TcxButton* btnOK = nullptr;
    qv::ui::TcxButton* btnCopiar = nullptr;

    void btnOKClick();
    void btnCopiarClick();

private:
    qv::data::TDataSource* dsValidacao = nullptr;
};
