#pragma once
// The proxy of the server class TsmClinico: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmClinicoClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmClinicoClient)

#undef QV_PROXY_TsmClinico
#define QV_PROXY_TsmClinico QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmClinico
#define QV_PROXY_TsmClinico(M, R, P)
};
