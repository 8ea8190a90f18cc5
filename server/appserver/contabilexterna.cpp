// The external accounting system (Pellatra) as the stand-in serves it: tables
// of its own (PELLATRA_*: partners, addresses, states, receivables and their
// instalments, service invoices with their items and retentions), reached
// through providers of TsmPrincipal whose keys ID the server assigns and
// carries back. Every row belongs to the customer of the session that wrote
// it (the guard writes CLICODIGO; the providers read only the customer's).
//
// The switch of the tests: a row of PELLATRA_RECUSA (TABELA, CAMPO, VALOR,
// MENSAGEM) refuses, with MENSAGEM, every row inserted or changed into that
// table whose field CAMPO then holds VALOR (compared as text, or as numbers
// when both read as numbers), as the external system refuses a row it does
// not take.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"

namespace qv::appserver {

namespace {

const struct {
    const char* provider;
    const char* tabela;
} kProvedores[] = {
    {"dspParceiro", "PELLATRA_PARCEIRO"},
    {"dspParceiroEndereco", "PELLATRA_PARCEIRO_ENDERECO"},
    {"dspContaReceber", "PELLATRA_CONTA_RECEBER"},
    {"dspContaReceberParcela", "PELLATRA_CONTA_RECEBER_PARCELA"},
    {"dspNFs", "PELLATRA_NFS"},
    {"dspNFsItem", "PELLATRA_NFS_ITEM"},
    {"dspNFsRetencao", "PELLATRA_NFS_RETENCAO"},
};

bool mesmoValor(const QVariant& valor, const QString& esperado)
{
    if (valor.isNull())
        return esperado.isEmpty();
    const QString texto = valor.toString().trimmed();
    if (texto == esperado.trimmed())
        return true;
    bool a = false, b = false;
    const double x = texto.toDouble(&a), y = esperado.trimmed().toDouble(&b);
    return a && b && x == y;
}

RowGuard guarda(const QString& tabela)
{
    return [tabela](const RowChange& c) -> RowVerdict {
        if (c.status == QLatin1String("modified") && c.changes(QStringLiteral("CLICODIGO")))
            return RowVerdict::refuse(QStringLiteral("O cliente de um registro do sistema contábil não muda."));
        if (c.status != QLatin1String("deleted")) {
            const auto recusas = c.db.query(
                QStringLiteral("SELECT CAMPO, VALOR, MENSAGEM FROM PELLATRA_RECUSA WHERE TABELA = ?"), {tabela});
            for (const QVariantList& r : recusas) {
                const QString campo = r[0].toString().trimmed().toUpper();
                if (!campo.isEmpty() && mesmoValor(c.value(campo), r[1].toString()))
                    return RowVerdict::refuse(r[2].toString());
            }
        }
        RowVerdict v;
        if (c.status == QLatin1String("inserted") && c.scope.restricted)
            v.written.insert(QStringLiteral("CLICODIGO"), c.scope.customer);
        return v;
    };
}

} // namespace

void registerContabilExternaGuards(ProviderEngine& engine)
{
    for (const auto& p : kProvedores)
        engine.setGuard(QStringLiteral("TsmPrincipal"), QLatin1String(p.provider), guarda(QLatin1String(p.tabela)));
}

} // namespace qv::appserver
