#pragma once
// The proxy of the server class TsmConsulta: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmConsultaClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmConsultaClient)

#undef QV_PROXY_TsmConsulta
#define QV_PROXY_TsmConsulta QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmConsulta
#define QV_PROXY_TsmConsulta(M, R, P)
};
