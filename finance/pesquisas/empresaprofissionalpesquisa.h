#pragma once
// TfrmEmpresaProfissionalPesquisa ("Pesquisa Empresa / Profissional"): the
// person of a title payable or receivable, a client company or a professional,
// searched in both at once over cdsEmpresaProfissional of the query module by
// code, trade name or razão social, each row coloured by its kind. Its callers
// (the titles' screens, the title report dialog) create it by class name, show
// it and, with OK, read the current row: EMPCODIGO, EMPRAZAOSOCIAL, and the
// title's origin from TPEEMPRESA (Origem). Closing it with a company under a
// registry restriction as the current row says so, OK or not.
#include "core/forms/padraopesquisa.h"

#include <QColor>

class TfrmEmpresaProfissionalPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmEmpresaProfissionalPesquisa(QWidget* parent = nullptr);

    // The search kinds, in the combo's order.
    enum TipoPesquisa { Codigo, Fantasia, RazaoSocial };

    // A title's origin (LANORIGEMCADASTRO / LANORIGEM) for a row's TPEEMPRESA:
    // 1 a professional (0), 2 a company of any kind.
    static int Origem(int tpeEmpresa);
    // The background of a row of that kind; invalid for a kind without one.
    static QColor CorDoTipo(int tpeEmpresa);

    qv::data::TClientDataSet* cdsEmpresaProfissional = nullptr; // the query module's
    void btnPesquisarClick();
    void FormClose(QObject* sender) override;
};
