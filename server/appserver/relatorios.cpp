// The report templates (RELATORIO through dspRelatorio): a general template (no
// núcleo) is fetched by every customer's núcleos, so only a support session of
// the maker writes the table; a session bound to a customer reads it.
#include "server/appserver/providers.h"

namespace qv::appserver {

namespace {

RowVerdict relatorio(const RowChange& c)
{
    if (c.scope.restricted)
        return RowVerdict::refuse(
            QStringLiteral("Os relatórios só são alterados numa sessão de suporte: um relatório geral chega a todos os "
                           "clientes."));
    return {};
}

} // namespace

void registerRelatorioGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmConsulta"), QStringLiteral("dspRelatorio"), relatorio);
}

} // namespace qv::appserver
