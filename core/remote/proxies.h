#pragma once
// Server-method proxies: one class per server class that has methods the client
// calls. Each method has exactly the server method's parameters, in its order,
// and its result, as platform/remote/servermethods.def declares them (the
// declarations below are expanded from that file):
//   in parameters:  int, const QString&, const QDateTime&, double, bool,
//                   const QJsonValue& (JSON), QIODevice* (stream), QObject* (object)
//   var parameters: int&, QString&, QDateTime&, double&, bool&
//   results:        void, int, QString, QDateTime, double, bool,
//                   const QJsonValue& (JSON: owned by the proxy, valid until the
//                   same method is called again on it or it is destroyed)
//
//   TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
//   QString retorno;
//   if (!proxy.RealizaAtendimentoNucleo(nuc, pat, retorno)) ...
//
// A proxy lives for one operation. Creating one on a closed connection (nullptr)
// raises EInvalidOperation "Connection cannot be nil.  Make sure the connection
// has been opened."; a server exception or a transport failure raises
// qv::data::EDatabaseError with the server's or the transport's text, and then
// no var parameter is written back. Ownership of streams and objects:
// platform/remote/proxybase.h. Spec names, global namespace.

#include "platform/remote/proxybase.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#define QV_PROXY_TsmPrincipal(M, R, P)
#define QV_PROXY_TsmCadastro(M, R, P)
#define QV_PROXY_TsmAdmCadEmpresa(M, R, P)
#define QV_PROXY_TsmConsulta(M, R, P)
#define QV_PROXY_TsmClinico(M, R, P)
#define QV_PROXY_TsmAnaliseRisco(M, R, P)
#define QV_PROXY_TsmFinanceiro(M, R, P)
#define QV_PROXY_TsmComercial(M, R, P)
#define QV_PROXY_TsmeSocial(M, R, P)
#define QV_PROXY_TsmRestBVAtendimento(M, R, P)
#define QV_IN QV_REMOTE_TUPLE_IN
#define QV_VAR QV_REMOTE_TUPLE_VAR
#define QV_METHOD(S, M, R, P) QV_PROXY_##S(M, R, P)

class TsmPrincipalClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmPrincipalClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmPrincipalClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmPrincipal
#define QV_PROXY_TsmPrincipal(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmPrincipal
#define QV_PROXY_TsmPrincipal(M, R, P)
};

class TsmCadastroClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmCadastroClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmCadastroClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmCadastro
#define QV_PROXY_TsmCadastro(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmCadastro
#define QV_PROXY_TsmCadastro(M, R, P)
};

class TsmAdmCadEmpresaClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmAdmCadEmpresaClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmAdmCadEmpresaClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmAdmCadEmpresa
#define QV_PROXY_TsmAdmCadEmpresa(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmAdmCadEmpresa
#define QV_PROXY_TsmAdmCadEmpresa(M, R, P)
};

class TsmConsultaClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmConsultaClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmConsultaClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmConsulta
#define QV_PROXY_TsmConsulta(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmConsulta
#define QV_PROXY_TsmConsulta(M, R, P)
};

class TsmClinicoClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmClinicoClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmClinicoClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmClinico
#define QV_PROXY_TsmClinico(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmClinico
#define QV_PROXY_TsmClinico(M, R, P)
};

class TsmAnaliseRiscoClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmAnaliseRiscoClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmAnaliseRiscoClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmAnaliseRisco
#define QV_PROXY_TsmAnaliseRisco(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmAnaliseRisco
#define QV_PROXY_TsmAnaliseRisco(M, R, P)
};

class TsmFinanceiroClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmFinanceiroClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmFinanceiroClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmFinanceiro
#define QV_PROXY_TsmFinanceiro(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmFinanceiro
#define QV_PROXY_TsmFinanceiro(M, R, P)
};

class TsmComercialClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmComercialClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmComercialClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmComercial
#define QV_PROXY_TsmComercial(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmComercial
#define QV_PROXY_TsmComercial(M, R, P)
};

class TsmeSocialClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmeSocialClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmeSocialClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmeSocial
#define QV_PROXY_TsmeSocial(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmeSocial
#define QV_PROXY_TsmeSocial(M, R, P)
};

class TsmRestBVAtendimentoClient : public qv::remote::TDSAdminClient {
public:
    explicit TsmRestBVAtendimentoClient(qv::remote::TDBXConnection* ADBXConnection)
        : TDSAdminClient(ADBXConnection, true) {}
    TsmRestBVAtendimentoClient(qv::remote::TDBXConnection* ADBXConnection, bool AInstanceOwner)
        : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

#undef QV_PROXY_TsmRestBVAtendimento
#define QV_PROXY_TsmRestBVAtendimento(M, R, P) QV_REMOTE_RESULT(R) M(QV_REMOTE_SEQ_ARGS(P));
#include "platform/remote/servermethods.def"
#undef QV_PROXY_TsmRestBVAtendimento
#define QV_PROXY_TsmRestBVAtendimento(M, R, P)
};

#undef QV_METHOD
#undef QV_VAR
#undef QV_IN
#undef QV_PROXY_TsmPrincipal
#undef QV_PROXY_TsmCadastro
#undef QV_PROXY_TsmAdmCadEmpresa
#undef QV_PROXY_TsmConsulta
#undef QV_PROXY_TsmClinico
#undef QV_PROXY_TsmAnaliseRisco
#undef QV_PROXY_TsmFinanceiro
#undef QV_PROXY_TsmComercial
#undef QV_PROXY_TsmeSocial
#undef QV_PROXY_TsmRestBVAtendimento
