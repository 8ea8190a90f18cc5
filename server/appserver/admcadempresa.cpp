// TsmAdmCadEmpresa: whether a client company may be deleted (PermitirExcluirEmp;
// its movement log is TsmPrincipal's, movimentacao.cpp). A session reaches only
// its customer's companies.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// Answers whether a company may be deleted and deletes nothing itself. The company must first pass
// the session's customer check; then the listed tables are counted in order, and the first holding
// a row for it decides the refusal. A refusal returns false with the text in pRetorno, and
// permission returns true with pRetorno cleared.
bool PermitirExcluirEmp(MethodCall& c, int PEmpCodigo, QString& pRetorno)
{
    if (!empresaDoClienteDaSessao(c, PEmpCodigo)) {
        pRetorno = QStringLiteral("Empresa não encontrada.");
        return false;
    }
    Database& d = c.server.db();
    const struct {
        const char* tabela;
        const char* texto;
    } dependentes[] = {
        {"FUNCIONARIO", "A empresa possui funcionários cadastrados e não pode ser excluída."},
        {"POSTOTRABALHO", "A empresa possui postos de trabalho cadastrados e não pode ser excluída."},
    };
    for (const auto& dep : dependentes) {
        // A database without this table holds no dependents of that kind, and the count below
        // would fail on it.
        if (!d.tableExists(QLatin1String(dep.tabela)))
            continue;
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPCODIGO = ?").arg(QLatin1String(dep.tabela)),
                 {PEmpCodigo})
                .toLongLong()
            > 0) {
            pRetorno = QString::fromUtf8(dep.texto);
            return false;
        }
    }
    pRetorno.clear();
    return true;
}

} // namespace

void registerAdmCadEmpresaMethods(MethodRegistry& r)
{
    implement<metodos::TsmAdmCadEmpresa::PermitirExcluirEmp>(r, PermitirExcluirEmp, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
