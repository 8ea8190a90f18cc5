#pragma once
// The proxy of the server class TsmAdmCadEmpresa: its methods as
// platform/remote/servermethods.def declares them (core/remote/proxies.h says
// how proxies are used).
#include "core/remote/proxyclass.h"

class TsmAdmCadEmpresaClient : public qv::remote::TDSAdminClient {
public:
    QV_PROXY_CONSTRUCTORS(TsmAdmCadEmpresaClient)

#undef QV_PROXY_TsmAdmCadEmpresa
#define QV_PROXY_TsmAdmCadEmpresa QV_PROXY_DECLARE
#include "core/remote/proxymethods.inc"
#undef QV_PROXY_TsmAdmCadEmpresa
#define QV_PROXY_TsmAdmCadEmpresa(M, R, P)
};
