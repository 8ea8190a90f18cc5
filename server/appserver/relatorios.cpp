// The report templates (RELATORIO through dspRelatorio): a general template (no
// núcleo) is fetched by every customer's núcleos, so only a support session of
// the maker writes one; a session bound to a customer writes the templates of its
// own núcleos (the row rules hold the núcleo to the session's customer).
#include "server/appserver/providers.h"

namespace qv::appserver {

namespace {

bool relatorioGeral(const QVariant& nucleo)
{
    return nucleo.isNull() || nucleo.toLongLong() <= 0;
}

RowVerdict relatorio(const RowChange& c)
{
    const QString nuc = QStringLiteral("NUCCODIGO");
    const bool antes = c.status != QLatin1String("inserted") && relatorioGeral(c.original.value(nuc));
    const bool depois = c.status != QLatin1String("deleted") && relatorioGeral(c.value(nuc));
    if (c.scope.restricted && (antes || depois))
        return RowVerdict::refuse(
            QStringLiteral("Os relatórios gerais só são alterados numa sessão de suporte: um relatório geral chega a "
                           "todos os clientes."));
    return {};
}

} // namespace

void registerRelatorioGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmConsulta"), QStringLiteral("dspRelatorio"), relatorio);
}

} // namespace qv::appserver
