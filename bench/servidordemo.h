#pragma once
// The stand-in server and the logged-in connection the client benches start
// from: the demo server on a loopback HTTP port, and TdmArqMain connected to it
// as the demo user of customer 1, núcleo 1.
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "server/appserver/appserver.h"

#include <QString>

namespace qvbench {

inline qv::appserver::Config configDemo(const char* user, const char* password)
{
    qv::appserver::Config cfg;
    cfg.httpPort = 0;
    cfg.tcpPort = -1;
    cfg.dsUser = user;
    cfg.dsPassword = password;
    cfg.demo = true;
    return cfg;
}

inline void conectaDemo(TdmArqMain& main, int httpPort, const char* user, const char* password)
{
    main.CodigoCliente = [] { return 1; };
    main.sqlDataSnap.HostName = "127.0.0.1";
    main.sqlDataSnap.Port = QString::number(httpPort);
    main.sqlDataSnap.CommunicationProtocol = "http";
    main.sqlDataSnap.DSAuthenticationUser = user;
    main.sqlDataSnap.DSAuthenticationPassword = password;
    Sessao.CliCodigo = 1;
    Sessao.NucCodigo = 1;
    main.sqlDataSnap.Open();
    main.sqlDataSnap.DBXConnection()->Call(
        "TsmPrincipal", "AutenticaUsuario", {"demo", "demo123", 0, 1, "", false, false});
}

} // namespace qvbench
