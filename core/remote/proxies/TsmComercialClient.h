#pragma once
// The proxy of the server class TsmComercial: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmComercialClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmComercialClient)

#undef QV_PROXY_TsmComercial
#define QV_PROXY_TsmComercial QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmComercial
#define QV_PROXY_TsmComercial(M, R, P)
};
