// TsmConsulta: the exposure group of a name in a sector, which the employee
// imports ask before they create one (RetornarGHECodigo). A session reaches only
// its customer's sectors.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

int RetornarGHECodigo(MethodCall& c, int pSetCodigo, const QString& pGHENome)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const QVariant empresa = d.scalar(QStringLiteral("SELECT EMPCODIGO FROM SETOR WHERE SETCODIGO = ?"), {pSetCodigo});
    if (empresa.isNull() || !empresaDoClienteDaSessao(c, empresa.toInt()))
        return 0;
    return d
        .scalar(QStringLiteral("SELECT GHECODIGO FROM GHE WHERE SETCODIGO = ? AND GHENOME = ? COLLATE QVNOME "
                               "ORDER BY GHECODIGO LIMIT 1"),
            {pSetCodigo, pGHENome.trimmed()})
        .toInt();
}

} // namespace

void registerConsultaMethods(MethodRegistry& r)
{
    implement<metodos::TsmConsulta::RetornarGHECodigo>(r, RetornarGHECodigo);
}

} // namespace qv::appserver
