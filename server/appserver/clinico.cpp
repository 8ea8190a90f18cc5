// TsmClinico: whether an exam access code may be used (SenhaExiste), the ASO
// recommendation phrases of an employee (CarregarFrasesASO), whether an employee
// is in an attendance (ConsultaAtendimento) and a provider's check of a
// scheduling by its locator (ValidarAtendimento). A session reaches only its
// customer's employees and schedulings.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// The longest access code a client may ask about: the field that keeps it.
constexpr int kMaxSenha = 20;
// The longest locator a scheduling keeps.
constexpr int kMaxLocalizador = 20;

// The first value of the first row of a query that names the núcleo as `n`,
// limited to the session's customer unless it is a support session; `falta` is
// the error when there is no row (none: a null value).
QVariant daSessao(MethodCall& c, QString sql, QVariantList v, const QString& falta)
{
    const auto rows = linhasDaSessao(c, std::move(sql), std::move(v));
    if (rows.isEmpty()) {
        if (!falta.isEmpty())
            throw MethodError(falta);
        return {};
    }
    return rows[0][0];
}

// True when the code is free: no clinical or complementary exam keeps it as the
// random part of its access code.
bool SenhaExiste(MethodCall& c, const QString& pSenha)
{
    exigeSessaoAutenticada(c);
    const QString senha = pSenha.trimmed().toUpper();
    if (senha.isEmpty() || senha.size() > kMaxSenha)
        throw MethodError(QStringLiteral("Código de acesso inválido."));
    for (QChar ch : senha)
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))))
            throw MethodError(QStringLiteral("Código de acesso inválido."));
    const QString sufixo = QStringLiteral("%-") + senha;
    const qint64 usados
        = c.server.db()
              .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE ATESENHACODIGO LIKE ?) "
                                     "+ (SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE ATESENHACODIGO LIKE ?)"),
                  {sufixo, sufixo})
              .toLongLong();
    return usados == 0;
}

// The ASO remarks of the employee's company, or of its núcleo when the company
// has none; nothing for an employee the session does not reach (a new one not
// saved yet has no code).
QString CarregarFrasesASO(MethodCall& c, int pFunCodigo)
{
    exigeSessaoAutenticada(c);
    return daSessao(c,
        QStringLiteral("SELECT COALESCE(NULLIF(e.EMPASOOBS, ''), n.NUCASOOBS, '') FROM FUNCIONARIO f "
                       "JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                       "WHERE f.FUNCODIGO = ?"),
        {pFunCodigo}, QString())
        .toString();
}

// Whether the employee is in an attendance on the day of Data: the code of his
// scheduling of that day that is in the queue (ATESTATUS 3) or partly attended
// (8), the earliest when there are several; 0 when there is none, also for an
// employee the session does not reach.
int ConsultaAtendimento(MethodCall& c, const QDateTime& Data, int FunCodigo)
{
    exigeSessaoAutenticada(c);
    if (!Data.isValid())
        throw MethodError(QStringLiteral("Data do atendimento inválida."));
    return daSessao(c,
        QStringLiteral("SELECT COALESCE(MIN(a.ATECODIGO), 0) FROM ATENDIMENTO a "
                       "JOIN FUNCIONARIO f ON f.FUNCODIGO = a.FUNCODIGO JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO "
                       "JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                       "WHERE a.FUNCODIGO = ? AND date(a.ATEDATA) = ? AND a.ATESTATUS IN (3, 8)"),
        {FunCodigo, Data.date().toString(Qt::ISODate)}, QString())
        .toInt();
}

// A provider's check of a scheduling by the locator the user typed.
bool ValidarAtendimento(MethodCall& c, int pProCodigo, int pAteCodigo, const QString& pLocalizador, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    const QString localizador = pLocalizador.trimmed().toUpper();
    if (localizador.isEmpty()) {
        pRetorno = QStringLiteral("Informe o Localizador.");
        return false;
    }
    if (localizador.size() > kMaxLocalizador) {
        pRetorno = QStringLiteral("Localizador inválido.");
        return false;
    }
    const auto rows = c.server.db().query(
        QStringLiteral("SELECT PROCODIGO, ATELOCALIZADOR FROM ATENDIMENTO WHERE ATECODIGO = ?"), {pAteCodigo});
    if (rows.isEmpty() || !agendamentoDaSessao(c, pAteCodigo)) {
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

void registerClinicoMethods(MethodRegistry& r)
{
    implement<metodos::TsmClinico::SenhaExiste>(r, SenhaExiste);
    implement<metodos::TsmClinico::CarregarFrasesASO>(r, CarregarFrasesASO);
    implement<metodos::TsmClinico::ConsultaAtendimento>(r, ConsultaAtendimento, DbAccess::ReadsOnly);
    implement<metodos::TsmClinico::ValidarAtendimento>(r, ValidarAtendimento, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
