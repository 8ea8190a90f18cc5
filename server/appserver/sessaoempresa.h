#pragma once
// The checks the methods share on what a session reaches: a logged-in session,
// the session's customer as a condition of a query, a company, a scheduling and
// a GHE of that customer (a support login reaches every one); and the lookups
// they share to find a row's company.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"

namespace qv::appserver {

inline void exigeSessaoAutenticada(MethodCall& c)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
}

// Adds to a query the condition that the núcleo aliased `n` is of the session's
// customer, with its value, unless the session is a support login.
inline void limitaAoClienteDaSessao(MethodCall& c, QString& sql, QVariantList& v)
{
    if (!c.session->support) {
        sql += QStringLiteral(" AND n.CLICODIGO = ?");
        v << c.session->customer;
    }
}

// The rows of a query that names the núcleo as `n`, of the session's customer.
inline QVector<QVariantList> linhasDaSessao(MethodCall& c, QString sql, QVariantList v)
{
    limitaAoClienteDaSessao(c, sql, v);
    return c.server.db().query(sql, v);
}

// Refuses a núcleo that does not exist or belongs to another customer.
inline void exigeNucleoDaSessao(MethodCall& c, int nucleo)
{
    exigeSessaoAutenticada(c);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM NUCLEO n WHERE n.NUCCODIGO = ?");
    QVariantList v{nucleo};
    limitaAoClienteDaSessao(c, sql, v);
    if (c.server.db().scalar(sql, v).toLongLong() == 0)
        throw MethodError(QStringLiteral("Núcleo de Serviços %1 não encontrado.").arg(nucleo));
}

// Whether the scheduling belongs to the session's customer, by its post or by
// its núcleo.
inline bool agendamentoDaSessao(MethodCall& c, int ateCodigo)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ATENDIMENTO a WHERE a.ATECODIGO = ?");
    QVariantList v{ateCodigo};
    if (!c.session->support) {
        sql += QStringLiteral(
            " AND (a.PATCODIGO IN (SELECT p.PATCODIGO FROM PATENDIMENTO p JOIN NUCLEO n ON n.NUCCODIGO = p.NUCCODIGO "
            "WHERE n.CLICODIGO = ?) OR a.NUCCODIGO IN (SELECT n.NUCCODIGO FROM NUCLEO n WHERE n.CLICODIGO = ?))");
        v << c.session->customer << c.session->customer;
    }
    return c.server.db().scalar(sql, v).toLongLong() > 0;
}

inline bool empresaDoClienteDaSessao(MethodCall& c, int empresa)
{
    exigeSessaoAutenticada(c);
    if (c.session->support)
        return true;
    return c.server.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                                      "WHERE e.EMPCODIGO = ? AND n.CLICODIGO = ?"),
                   {empresa, c.session->customer})
               .toLongLong()
        > 0;
}

// A company of the session's customer; none (0) never is.
inline bool empresaAnalisavel(MethodCall& c, int empresa)
{
    return empresa > 0 && empresaDoClienteDaSessao(c, empresa);
}

// The company of an analysis, and of a GHE through its sector's analysis (0: none).
inline int empresaDaAnalise(Database& d, int analise)
{
    return d.scalar(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {analise}).toInt();
}

// What an analysis copies of its company (which exists): the núcleo, then the
// name, the address, the risk grade, the CNAE and the phone, in the order of the
// analysis' columns ANARAZAOSOCIAL .. ANATELEFONE.
inline QVariantList empresaParaAnalise(Database& d, int empresa)
{
    return d
        .query(QStringLiteral(
                   "SELECT NUCCODIGO, EMPRAZAOSOCIAL, EMPENDCEPLOC, EMPENDTIPOLOC, EMPENDLOC, "
                   "EMPENDNUMEROLOC, EMPENDCOMPLOC, EMPENDBAIRROLOC, EMPENDCIDADELOC, EMPENDESTADOLOC, "
                   "EMPGRAURISCO, CNACODIGO, EMPTIPOFONE, EMPDDD, EMPTELEFONE FROM EMPRESA WHERE EMPCODIGO = ?"),
            {empresa})
        .first();
}

inline int empresaDoGHE(Database& d, int ghe)
{
    return d
        .scalar(QStringLiteral("SELECT a.EMPCODIGO FROM GHE g JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO JOIN "
                               "ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO WHERE g.GHECODIGO = ?"),
            {ghe})
        .toInt();
}

// Whether the GHE is of a company of the session's customer.
inline bool gheDaSessao(MethodCall& c, int ghe)
{
    return ghe > 0 && empresaAnalisavel(c, empresaDoGHE(c.server.db(), ghe));
}

// The company's job title of that name (trimmed, at most 60 characters),
// created when it has none; 0 for an empty name.
inline int cargoDaEmpresa(Database& d, int empresa, const QString& nome)
{
    const QString n = nome.trimmed().left(60);
    if (n.isEmpty())
        return 0;
    const QVariant achado = d.scalar(QStringLiteral("SELECT CGOCODIGO FROM CARGO WHERE EMPCODIGO = ? AND CGONOME = ? "
                                                    "COLLATE QVNOME ORDER BY CGOCODIGO LIMIT 1"),
        {empresa, n});
    if (!achado.isNull())
        return achado.toInt();
    const qint64 codigo = nextKey(d, QStringLiteral("CARGO"), QStringLiteral("CGOCODIGO"));
    d.exec(QStringLiteral("INSERT INTO CARGO (CGOCODIGO, CGONOME, EMPCODIGO) VALUES (?, ?, ?)"), {codigo, n, empresa});
    return int(codigo);
}

// The digits of a text (a CPF or CNPJ as typed).
inline QString soDigitos(const QString& s)
{
    QString d;
    for (const QChar ch : s)
        if (ch.isDigit())
            d += ch;
    return d;
}

// The packet of the customer's title whose núcleo is the customer's too (the
// answer of GetDadosTitulo, and of FaturaExiste on a match), or the reason.
bool pacoteDoTitulo(Database& d, qint64 pLanCodigo, qint64 pCliCodigo, QString& pRetorno);

} // namespace qv::appserver
