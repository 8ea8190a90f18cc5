#pragma once
// What the tabs of the risk-analysis editor may ask of it: the analysis's row
// and whether it is only being viewed, the save rules a new row of a list
// waits for (the analysis saved first when it is new, Gravado), the sector and
// GHE preconditions, the sectors of the sector tab's selector read again, and
// the view mode applied to what a tab built when first shown. The tabs depend
// on this and on contextoabas.h, not on the editor's header; only the editor
// includes its tabs.
#include "core/forms/contextoabas.h"

#include <QList>

class QWidget;

namespace qv::data {
class TClientDataSet;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
} // namespace qv::ui

class TContextoAnalise : public TContextoPaginas {
public:
    // The analysis's row (dmArqAnaliseRisco.cdsAnaliseRisco).
    virtual qv::data::TClientDataSet* Analise() const = 0;
    // Whether the editor shows the analysis for reading only.
    virtual bool Visualizacao() const = 0;
    // The save rules: the first that fails tells why and focuses its field.
    virtual bool ValidaAnaliseRisco() = 0;
    // The analysis has a sector / the current sector has a GHE (told when not).
    virtual bool ValidaSetor() = 0;
    virtual bool ValidaGHE() = 0;
    // The sectors of the sector tab's selector read again (nothing while that
    // tab was never shown: it reads them when it is).
    virtual void CarregaSetores() = 0;
    // The analysis archived (the status move "Arquivada", asked first).
    virtual void ArquivaAnalise() = 0;
    // The header's tab ("Análise de Risco") brought to the front.
    virtual void MostraCabecalho() = 0;

    // Every list's "Novo", "Editar" and "Excluir" built so far.
    QList<qv::ui::TcxButton*> BotoesListas;
};
