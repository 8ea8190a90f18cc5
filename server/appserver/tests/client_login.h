#pragma once
// The demo user's login on an open connection of the client stack, so that the
// session may read and write (only the login path answers a session without a user).

#include "platform/remote/connection.h"

#include <QJsonArray>

namespace qv::appserver::testing {

inline bool logIn(qv::remote::TDBXConnection* con, const QString& login = QStringLiteral("demo"),
    const QString& password = QStringLiteral("demo123"), int customer = 1)
{
    const QJsonArray r = con->Call(QStringLiteral("TsmPrincipal"), QStringLiteral("AutenticaUsuario"),
        {login, password, 0, customer, QString(), false, false});
    return r.at(2).toBool();
}

} // namespace qv::appserver::testing
