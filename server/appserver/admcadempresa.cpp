// The client registry's methods: whether a company may be deleted
// (TsmAdmCadEmpresa.PermitirExcluirEmp) and the movement log of a company
// (TsmPrincipal.Movimentacao). A session reaches only its customer's companies.
#include "server/appserver/appserver.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// Whether the session's customer owns the company (a support login reaches all).
bool daSessao(MethodCall& c, int empresa)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
    if (c.session->support)
        return true;
    return c.server.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                                      "WHERE e.EMPCODIGO = ? AND n.CLICODIGO = ?"),
                       {empresa, c.session->customer})
               .toLongLong() > 0;
}

bool PermitirExcluirEmp(MethodCall& c, int PEmpCodigo, QString& pRetorno)
{
    if (!daSessao(c, PEmpCodigo)) {
        pRetorno = QStringLiteral("Empresa não encontrada.");
        return false;
    }
    Database& d = c.server.db();
    const struct { const char* tabela; const char* texto; } dependentes[] = {
        {"FUNCIONARIO", "A empresa possui funcionários cadastrados e não pode ser excluída."},
        {"POSTOTRABALHO", "A empresa possui postos de trabalho cadastrados e não pode ser excluída."},
    };
    for (const auto& dep : dependentes) {
        if (!d.tableExists(QLatin1String(dep.tabela)))
            continue;
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPCODIGO = ?").arg(QLatin1String(dep.tabela)), {PEmpCodigo})
                .toLongLong() > 0) {
            pRetorno = QString::fromUtf8(dep.texto);
            return false;
        }
    }
    pRetorno.clear();
    return true;
}

// A movement with its reason is written to the company's log; one without a
// reason yet (a status change whose reason the reason dialog writes) only checks
// the company.
void Movimentacao(MethodCall& c, int EMPCODIGO, int USUCODIGO, const QString& MOVDESCRICAO, const QString& MOVMOTIVO,
                  const QString& ASSINA)
{
    if (!daSessao(c, EMPCODIGO))
        throw MethodError(QStringLiteral("Empresa não encontrada."));
    if (MOVMOTIVO.trimmed().isEmpty())
        return;
    Database& d = c.server.db();
    const QVariant razao = d.scalar(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = ?"), {EMPCODIGO});
    const qlonglong codigo = d.scalar(QStringLiteral("SELECT COALESCE(MAX(MOVCODIGO), 0) + 1 FROM MOVIMENTACAO")).toLongLong();
    d.exec(QStringLiteral("INSERT INTO MOVIMENTACAO (MOVCODIGO, EMPCODIGO, EMPRAZAOSOCIAL, USUCODIGO, MOVDATE, MOVDESCRICAO, "
                          "MOVMOTIVO, ASSINA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {codigo, EMPCODIGO, razao, USUCODIGO, dateTimeText(QDateTime::currentDateTime()), MOVDESCRICAO.left(4000),
            MOVMOTIVO.left(4000), ASSINA.left(23)});
}

} // namespace

void registerAdmCadEmpresaMethods(MethodRegistry& r)
{
    implement<metodos::TsmAdmCadEmpresa::PermitirExcluirEmp>(r, PermitirExcluirEmp);
    implement<metodos::TsmPrincipal::Movimentacao>(r, Movimentacao);
}

} // namespace qv::appserver
