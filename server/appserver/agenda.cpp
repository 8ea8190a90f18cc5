// The attendance day book's methods: whether an employee may be scheduled on a
// day (TsmPrincipal.ValidaAgendamento: "N" when he already has a scheduling that
// is not cancelled) and the locator check of a provider's scheduling
// (TsmClinico.ValidarAtendimento). A session reaches only its customer's
// employees and schedulings.
#include "server/appserver/appserver.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace agenda {
namespace {

// The longest locator a scheduling keeps.
constexpr int kMaxLocalizador = 20;

void exigeSessao(MethodCall& c)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
}

// The rows of a query limited, unless it is a support session, to the session's
// customer through the núcleo aliased `n`.
QVector<QVariantList> daSessao(MethodCall& c, QString sql, QVariantList v)
{
    if (!c.session->support) {
        sql += QStringLiteral(" AND n.CLICODIGO = ?");
        v << c.session->customer;
    }
    return c.server.db().query(sql, v);
}

QString ValidaAgendamento(MethodCall& c, int FUNCODIGO, const QDateTime& AGEDATA)
{
    exigeSessao(c);
    if (!AGEDATA.isValid())
        throw MethodError(QStringLiteral("Data de agendamento inválida."));
    const auto funcionario = daSessao(c,
        QStringLiteral("SELECT f.FUNCODIGO FROM FUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO "
                       "JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO WHERE f.FUNCODIGO = ?"),
        {FUNCODIGO});
    if (funcionario.isEmpty())
        throw MethodError(QStringLiteral("Funcionário não encontrado."));
    const qint64 agendados
        = c.server.db()
              .scalar(QStringLiteral("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO = ? AND date(ATEDATA) = ? "
                                     "AND COALESCE(ATESTATUS, 0) <> 9"),
                  {FUNCODIGO, AGEDATA.date().toString(Qt::ISODate)})
              .toLongLong();
    return agendados > 0 ? QStringLiteral("N") : QStringLiteral("S");
}

bool ValidarAtendimento(MethodCall& c, int pProCodigo, int pAteCodigo, const QString& pLocalizador, QString& pRetorno)
{
    exigeSessao(c);
    const QString localizador = pLocalizador.trimmed().toUpper();
    if (localizador.isEmpty()) {
        pRetorno = QStringLiteral("Informe o Localizador.");
        return false;
    }
    if (localizador.size() > kMaxLocalizador) {
        pRetorno = QStringLiteral("Localizador inválido.");
        return false;
    }
    // The scheduling of the session's customer: by its post or by its núcleo.
    QString sql = QStringLiteral("SELECT a.PROCODIGO, a.ATELOCALIZADOR FROM ATENDIMENTO a WHERE a.ATECODIGO = ?");
    QVariantList v{pAteCodigo};
    if (!c.session->support) {
        sql += QStringLiteral(
            " AND (a.PATCODIGO IN (SELECT p.PATCODIGO FROM PATENDIMENTO p JOIN NUCLEO n ON n.NUCCODIGO = p.NUCCODIGO "
            "WHERE n.CLICODIGO = ?) OR a.NUCCODIGO IN (SELECT n.NUCCODIGO FROM NUCLEO n WHERE n.CLICODIGO = ?))");
        v << c.session->customer << c.session->customer;
    }
    const auto rows = c.server.db().query(sql, v);
    if (rows.isEmpty()) {
        pRetorno = QStringLiteral("Agendamento não encontrado.");
        return false;
    }
    if (rows[0][0].toInt() != pProCodigo) {
        pRetorno = QStringLiteral("O agendamento não pertence a este prestador.");
        return false;
    }
    const QString esperado = rows[0][1].toString().trimmed().toUpper();
    if (esperado.isEmpty() || esperado != localizador) {
        pRetorno = QStringLiteral("Localizador inválido para este agendamento.");
        return false;
    }
    pRetorno.clear();
    return true;
}

} // namespace
} // namespace agenda

void registerAgendaMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::ValidaAgendamento>(r, agenda::ValidaAgendamento, DbAccess::ReadsOnly);
    implement<metodos::TsmClinico::ValidarAtendimento>(r, agenda::ValidarAtendimento, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
