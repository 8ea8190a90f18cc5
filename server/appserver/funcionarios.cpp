// The employee register's methods: whether another employee of the company has
// a CPF (TsmPrincipal.ExisteFuncionario) and the company's coordinating
// physician (MedicoCoordenador), and the rules of the employee rows. A session
// reaches only its customer's companies.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

void exigeEmpresa(MethodCall& c, int empresa)
{
    if (!empresaDoClienteDaSessao(c, empresa))
        throw MethodError(QStringLiteral("Empresa não encontrada."));
}

bool ExisteFuncionario(MethodCall& c, int pEmpresa, int pFunCodigo, const QString& pCPF)
{
    exigeEmpresa(c, pEmpresa);
    const QString cpf = soDigitos(pCPF);
    if (cpf.isEmpty())
        return false;
    return c.server.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE EMPCODIGO = ? AND FUNCPF = ? "
                                      "AND FUNCODIGO <> ?"),
                   {pEmpresa, cpf, pFunCodigo})
               .toLongLong()
        > 0;
}

// The company's coordinating physician: a professional linked to the company
// and marked as coordinator.
bool MedicoCoordenador(MethodCall& c, int EmpCodigo, int, int, int& pProCodigo, QString& pProNome)
{
    exigeEmpresa(c, EmpCodigo);
    const auto rows = c.server.db().query(
        QStringLiteral(
            "SELECT p.PROCODIGO, p.PRONOME FROM EMPPROFISSIONAL ep JOIN PROFISSIONAL p ON p.PROCODIGO = ep.PROCODIGO "
            "WHERE ep.EMPCODIGO = ? AND COALESCE(p.PROCOORDENADOR, 0) = 1 ORDER BY p.PROCODIGO LIMIT 1"),
        {EmpCodigo});
    if (rows.isEmpty()) {
        pProCodigo = 0;
        pProNome.clear();
        return false;
    }
    pProCodigo = rows[0][0].toInt();
    pProNome = rows[0][1].toString();
    return true;
}

// What the edit dialog checks, checked again for a client that skips it: an
// employee has a name and a company, a CPF of eleven digits that no other
// employee of the company has, and is registered by a núcleo of the customer.
RowVerdict funcionario(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.value(QStringLiteral("FUNNOME")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Nome de Funcionario inválido!"));
    const QVariant empresa = c.value(QStringLiteral("EMPCODIGO"));
    if (empresa.isNull() || empresa.toLongLong() <= 0)
        return RowVerdict::refuse(QStringLiteral("Selecione a Empresa!"));
    const QString cpf = c.value(QStringLiteral("FUNCPF")).toString().trimmed();
    if (!cpf.isEmpty()) {
        if (cpf.size() != 11 || soDigitos(cpf) != cpf)
            return RowVerdict::refuse(QStringLiteral("CPF inválido!"));
        if (c.changes(QStringLiteral("FUNCPF")) || c.changes(QStringLiteral("EMPCODIGO"))) {
            const QVariant codigo = c.value(QStringLiteral("FUNCODIGO"));
            if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE EMPCODIGO = ? AND FUNCPF = ? "
                                           "AND FUNCODIGO <> ?"),
                        {empresa, cpf, codigo.isNull() ? QVariant(0) : codigo})
                    .toLongLong()
                > 0)
                return RowVerdict::refuse(QStringLiteral("CPF do funcionário já cadastrado nessa empresa."));
        }
    }
    if (c.scope.restricted && c.changes(QStringLiteral("NUCCODIGO"))) {
        const QVariant nucleo = c.value(QStringLiteral("NUCCODIGO"));
        if (!nucleo.isNull()
            && c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
                       {nucleo, c.scope.customer})
                    .toLongLong()
                == 0)
            return RowVerdict::refuse(QStringLiteral("Núcleo não encontrado."));
    }
    return {};
}

} // namespace

void registerFuncionarioGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmClinico"), QStringLiteral("dspFuncionario"), funcionario);
}

void registerFuncionarioMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::ExisteFuncionario>(r, ExisteFuncionario, DbAccess::ReadsOnly);
    implement<S::MedicoCoordenador>(r, MedicoCoordenador, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
