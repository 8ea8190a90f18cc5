#pragma once
// What follows an action that closed a quote with success (the agenda's and the
// quote screen's "Lançar Nova Ação"): the quote document filed in the companies
// of its pre-client in the núcleos the server returned, then the seller
// attached to them. Each failure is shown on its own (an error box captioned
// "Atenção") and the other step still runs; the action stays recorded.
#include <QString>

namespace qv::finance {

void ArquivaOrcamentoFechado(
    int pNumeroOrcamento, int pNucCodigo, int pRevisao, int pAno, int pVendedor, const QString& pNucleos);

} // namespace qv::finance
