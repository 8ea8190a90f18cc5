#pragma once
// Server-method proxies: one class per server class that has methods the client
// calls, each in its own header (core/remote/proxies/<class>Client.h) so that a
// screen includes only the one it calls; this header includes them all. Each
// method has exactly the server method's parameters, in its order, and its
// result, as platform/remote/servermethods.def declares them (the declarations
// are expanded from that file):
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
// platform/remote/proxybase.h. The classes take the server classes' names and
// live in the global namespace, as the screens call them.

#include "core/remote/proxies/TsmAdmCadEmpresaClient.h"
#include "core/remote/proxies/TsmAnaliseRiscoClient.h"
#include "core/remote/proxies/TsmCadastroClient.h"
#include "core/remote/proxies/TsmClinicoClient.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/remote/proxies/TsmConsultaClient.h"
#include "core/remote/proxies/TsmFinanceiroClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/remote/proxies/TsmRestBVAtendimentoClient.h"
#include "core/remote/proxies/TsmeSocialClient.h"
