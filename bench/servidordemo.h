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

// `total` companies of the demo núcleo from code 1000 on, with names built
// from a few words, so that a search for one rare word finds a few dozen and
// a common one thousands.
inline void preencheEmpresas(qv::appserver::Database& db, int total)
{
    static const char* const a[] = {"Metalúrgica", "Comércio", "Transportes", "Construtora", "Indústria", "Serviços",
        "Distribuidora", "Laticínios", "Confecções", "Agropecuária"};
    static const char* const b[] = {"Alfa", "Horizonte", "Paulista", "Central", "Nova Era", "Boa Vista", "Progresso",
        "Aurora", "Bandeirante", "Litoral", "Serrana", "Vale Verde"};
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < total; ++i) {
        const int codigo = 1000 + i;
        const QString razao = QStringLiteral("%1 %2 %3 Ltda")
                                  .arg(QString::fromUtf8(a[i % 10]), QString::fromUtf8(b[(i / 10) % 12]))
                                  .arg(i);
        db.exec(QStringLiteral(
                    "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, "
                    "EMPATIVA, EMPBLOQGERAL) VALUES (?, 1, ?, ?, ?, ?, 1, 0)"),
            {codigo, 1 + i % 4, razao, razao.left(30),
                QStringLiteral("%1").arg(10000000000000LL + i, 14, 10, QLatin1Char('0'))});
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace qvbench
