// TsmPrincipal: what the employee imports ask: the company's job title of a
// name, created when the company has none (VerificaCargo; the exposure group of
// a name is TsmConsulta's, consulta.cpp). A session reaches only its customer's
// companies.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

int VerificaCargo(MethodCall& c, const QString& Cargo, int EmpCodigo)
{
    if (Cargo.trimmed().isEmpty() || !empresaDoClienteDaSessao(c, EmpCodigo))
        return 0;
    return cargoDaEmpresa(c.server.db(), EmpCodigo, Cargo);
}

} // namespace

void registerImportacaoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::VerificaCargo>(r, VerificaCargo);
}

} // namespace qv::appserver
