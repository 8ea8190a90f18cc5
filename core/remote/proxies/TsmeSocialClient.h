#pragma once
// The proxy of the server class TsmeSocial: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmeSocialClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmeSocialClient)

#undef QV_PROXY_TsmeSocial
#define QV_PROXY_TsmeSocial QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmeSocial
#define QV_PROXY_TsmeSocial(M, R, P)
};
