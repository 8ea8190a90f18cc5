#pragma once
// The proxy of the server class TsmAnaliseRisco: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmAnaliseRiscoClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmAnaliseRiscoClient)

#undef QV_PROXY_TsmAnaliseRisco
#define QV_PROXY_TsmAnaliseRisco QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmAnaliseRisco
#define QV_PROXY_TsmAnaliseRisco(M, R, P)
};
