#pragma once
// The proxy of the server class TsmRestBVAtendimento: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmRestBVAtendimentoClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmRestBVAtendimentoClient)

#undef QV_PROXY_TsmRestBVAtendimento
#define QV_PROXY_TsmRestBVAtendimento QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmRestBVAtendimento
#define QV_PROXY_TsmRestBVAtendimento(M, R, P)
};
