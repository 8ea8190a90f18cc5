#pragma once
// The proxy of the server class TsmCadastro: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmCadastroClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmCadastroClient)

#undef QV_PROXY_TsmCadastro
#define QV_PROXY_TsmCadastro QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmCadastro
#define QV_PROXY_TsmCadastro(M, R, P)
};
