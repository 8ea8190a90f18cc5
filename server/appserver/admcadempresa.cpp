// The client registry's methods: whether a company may be deleted
// (TsmAdmCadEmpresa.PermitirExcluirEmp) and the movement log of a company
// (TsmPrincipal.Movimentacao, which checks the company). A session reaches only its customer's companies.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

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

// The movement is announced for a company of the session's customer; the log
// row itself (with its reason and stamp) is the one the client then applies
// through dspMovimentacao, so nothing is written twice.
void Movimentacao(MethodCall& c, int EMPCODIGO, int, const QString&, const QString&, const QString&)
{
    if (!empresaDoClienteDaSessao(c, EMPCODIGO))
        throw MethodError(QStringLiteral("Empresa não encontrada."));
}

} // namespace

void registerAdmCadEmpresaMethods(MethodRegistry& r)
{
    implement<metodos::TsmAdmCadEmpresa::PermitirExcluirEmp>(r, PermitirExcluirEmp);
    implement<metodos::TsmPrincipal::Movimentacao>(r, Movimentacao);
}

} // namespace qv::appserver
