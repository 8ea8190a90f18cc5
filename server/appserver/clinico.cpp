// The clinical module's methods: whether an exam access code may be used
// (TsmClinico.SenhaExiste), the ASO recommendation phrases of an employee
// (TsmClinico.CarregarFrasesASO) and a núcleo's default clinical exam
// (TsmPrincipal.ExaClinicoPadrao, also as getCodigoClinico). A session reaches only its customer's
// employees and núcleos.
#include "server/appserver/appserver.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// The longest access code a client may ask about: the field that keeps it.
constexpr int kMaxSenha = 20;

void exigeSessao(MethodCall& c)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
}

// The first value of the first row of a query that names the núcleo as `n`,
// limited to the session's customer unless it is a support session; `falta` is
// the error when there is no row (none: a null value).
QVariant daSessao(MethodCall& c, QString sql, QVariantList v, const QString& falta)
{
    if (!c.session->support) {
        sql += QStringLiteral(" AND n.CLICODIGO = ?");
        v << c.session->customer;
    }
    const auto rows = c.server.db().query(sql, v);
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
    exigeSessao(c);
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
    exigeSessao(c);
    return daSessao(c,
        QStringLiteral("SELECT COALESCE(NULLIF(e.EMPASOOBS, ''), n.NUCASOOBS, '') FROM FUNCIONARIO f "
                       "JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                       "WHERE f.FUNCODIGO = ?"),
        {pFunCodigo}, QString())
        .toString();
}

// The núcleo's default clinical exam; without one, the customer's first exam
// attended as a clinical exam; 0 when there is none.
int ExaClinicoPadrao(MethodCall& c, int pNucCodigo)
{
    exigeSessao(c);
    return daSessao(c,
        QStringLiteral("SELECT COALESCE(NULLIF(n.EXACODIGOCLIPADRAO, 0), (SELECT MIN(x.EXACODIGO) FROM EXAME x "
                       "WHERE x.CLICODIGO = n.CLICODIGO AND x.EXAATETIPO = 3), 0) FROM NUCLEO n WHERE n.NUCCODIGO = ?"),
        {pNucCodigo}, QStringLiteral("Núcleo não encontrado."))
        .toInt();
}

// The exam code of the núcleo's clinical exam, which the referral guides of
// clinical records look up among the company's providers: the núcleo's default,
// else the customer's first exam attended as a clinical exam; 0 when none.
int getCodigoClinico(MethodCall& c, int pNucCodigo)
{
    return ExaClinicoPadrao(c, pNucCodigo);
}

} // namespace

void registerClinicoMethods(MethodRegistry& r)
{
    implement<metodos::TsmClinico::SenhaExiste>(r, SenhaExiste);
    implement<metodos::TsmClinico::CarregarFrasesASO>(r, CarregarFrasesASO);
    implement<metodos::TsmPrincipal::ExaClinicoPadrao>(r, ExaClinicoPadrao);
    implement<metodos::TsmPrincipal::getCodigoClinico>(r, getCodigoClinico, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
