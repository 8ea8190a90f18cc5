#pragma once
// What every proxy class (core/remote/proxies/*.h) is made of: the proxy base,
// the constructors, and one macro per server class of
// platform/remote/servermethods.def. Each proxy header points its own class's
// macro at QV_PROXY_DECLARE while it expands the table (proxymethods.inc) and
// sets it back to empty afterwards, so only its own methods are declared.
// A server class added to the table needs its macro here.

#include "platform/remote/proxybase.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#define QV_PROXY_TsmPrincipal(M, R, P)
#define QV_PROXY_TsmCadastro(M, R, P)
#define QV_PROXY_TsmAdmCadEmpresa(M, R, P)
#define QV_PROXY_TsmConsulta(M, R, P)
#define QV_PROXY_TsmClinico(M, R, P)
#define QV_PROXY_TsmAnaliseRisco(M, R, P)
#define QV_PROXY_TsmFinanceiro(M, R, P)
#define QV_PROXY_TsmComercial(M, R, P)
#define QV_PROXY_TsmeSocial(M, R, P)
#define QV_PROXY_TsmRestBVAtendimento(M, R, P)

#define QV_PROXY_DECLARE(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));

#define QV_PROXY_CONSTRUCTORS(C)                                                                                       \
    explicit C(qv::remote::TDBXConnection* ADBXConnection) : TDSAdminClient(ADBXConnection, true)                      \
    {                                                                                                                  \
    }                                                                                                                  \
    C(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)                                                 \
        : TDSAdminClient(ADBXConnection, AInstanceOwner)                                                               \
    {                                                                                                                  \
    }
