#pragma once
// The proxy of the server class TsmPrincipal: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmPrincipalClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmPrincipalClient)

#undef QV_PROXY_TsmPrincipal
#define QV_PROXY_TsmPrincipal QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmPrincipal
#define QV_PROXY_TsmPrincipal(M, R, P)
};
