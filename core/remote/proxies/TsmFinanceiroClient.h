#pragma once
// The proxy of the server class TsmFinanceiro: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmFinanceiroClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmFinanceiroClient)

#undef QV_PROXY_TsmFinanceiro
#define QV_PROXY_TsmFinanceiro QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmFinanceiro
#define QV_PROXY_TsmFinanceiro(M, R, P)
};
