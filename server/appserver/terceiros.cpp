// The third-party register: whether a núcleo already has a third party with a
// CPF/CNPJ (TsmPrincipal.ExisteTerceiroCadastrado), and the same rule on the
// third-party provider, so a client that skips the screen's check is refused too.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

const QString kDuplicado = QStringLiteral("CPF/CNPJ já cadastrado. Não é possível incluir o registro!");

// Another third party of the núcleo with that number (the one of code `excluido` aside).
bool outroComDocumento(Database& db, int nucleo, const QString& numero, qint64 excluido)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM TERCEIRO WHERE NUCCODIGO = ? AND TERCNPJ = ? AND "
                                    "TERCODIGO <> ?"),
                 {nucleo, numero, excluido})
               .toLongLong()
        > 0;
}

bool ExisteTerceiroCadastrado(MethodCall& c, int pTerCodigo, int pNucCodigo, const QString& pCPFCNPJ)
{
    exigeSessaoAutenticada(c);
    // The núcleo argument is checked against the session's customer before the call.
    const QString numero = soDigitos(pCPFCNPJ);
    if (numero.isEmpty() || numero.size() > 14)
        return false;
    return outroComDocumento(c.server.db(), pNucCodigo, numero, pTerCodigo);
}

RowVerdict terceiro(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.status != QLatin1String("inserted") && !c.changes(QStringLiteral("TERCNPJ"))
        && !c.changes(QStringLiteral("NUCCODIGO")))
        return {};
    const QString numero = soDigitos(c.value(QStringLiteral("TERCNPJ")).toString());
    if (numero.isEmpty())
        return {};
    const qint64 codigo
        = c.status == QLatin1String("inserted") ? 0 : c.original.value(QStringLiteral("TERCODIGO")).toLongLong();
    if (outroComDocumento(c.db, c.value(QStringLiteral("NUCCODIGO")).toInt(), numero, codigo))
        return RowVerdict::refuse(kDuplicado);
    return {};
}

} // namespace

void registerTerceiroMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::ExisteTerceiroCadastrado>(r, ExisteTerceiroCadastrado, DbAccess::ReadsOnly);
}

void registerTerceiroGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmAdmCadEmpresa"), QStringLiteral("dspTerceiro"), terceiro);
}

} // namespace qv::appserver
