#pragma once
// What the tabs of the quote screen may ask of their form: the quote's keys,
// whether it is shown read-only, the checks before a line or an action is added
// (the seller, the pre-client, the quote saved first), the editing controls
// switched with the form's mode, the quote read again from the server and the
// one-off amount not yet spread over instalments. The tabs depend on this, not
// on the form's header; only the form includes its tabs.
#include "core/forms/contextoabas.h"
#include "platform/data/decimal.h"

#include <QString>

#include <functional>

class QWidget;

class TContextoOrcamento : public TContextoPaginas {
public:
    // The quote shown (the current row of cdsOrcamento); 0 without one.
    virtual int Numero() = 0;
    virtual int Ano() = 0; // two digits
    virtual int Revisao() = 0;
    virtual int NucCodigo() = 0;
    virtual int CepCodigo() = 0;
    virtual QString RazaoSocial() = 0;
    // The seller chosen on the screen (the seller row's USUVENDCODIGO).
    virtual int Vendedor() = 0;
    // Whether the list has a quote to show.
    virtual bool TemOrcamento() = 0;
    // Whether the maintenance tab shows the quote read-only.
    virtual bool Visualizando() const = 0;

    // Before a line or an action is added: the seller and the pre-client
    // chosen (each missing one told with its text), and a quote never saved
    // saved after the question (No stops). False when any of them stops.
    struct TextosInclusao {
        QString semVendedor, semCliente, gravar;
    };
    virtual bool ConfereInclusao(const TextosInclusao& textos) = 0;

    // `liga(true)` enables the tab's editing controls, `liga(false)` disables
    // them; run at each switch of the form's mode and each time `aba` shows.
    virtual void AoLiberar(qv::ui::TTabSheet* aba, std::function<void(bool liberada)> liga) = 0;
    // A control switched with the editing: a button greyed while off, its
    // own colour again when on.
    virtual void Liga(QWidget* controle, bool liberado) = 0;

    // The quote's record read again from the server (its percentage and
    // finalisation after an action).
    virtual void RefrescaOrcamento() = 0;
    // After an action: the quote back into edit while it is open, the list
    // read again and shown once it closed at 100 %.
    virtual void DepoisDaAcao() = 0;

    // The one-off service amount not yet spread over instalments.
    qv::data::Decimal dValorRestante{0, 2};
};
