#pragma once
// The checks the methods on a customer's companies share: a logged-in session,
// and a company of that session's customer (a support login reaches every one).
#include "server/appserver/appserver.h"

namespace qv::appserver {

inline void exigeSessaoAutenticada(MethodCall& c)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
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

} // namespace qv::appserver
