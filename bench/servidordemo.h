#pragma once
// The stand-in server and the logged-in connection the client benches start
// from: the demo server on a loopback HTTP port, and TdmArqMain connected to it
// as the demo user of customer 1, núcleo 1.
#include "core/datamodules/ArqMain.h"
#include "core/forms/acesso.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTemporaryDir>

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

// `total` companies of the demo núcleo from code 1000 on (after the demo's own
// companies when they reach that far), with names built from a few words, so
// that a search for one rare word finds a few dozen and a common one thousands.
inline void preencheEmpresas(qv::appserver::Database& db, int total)
{
    const int primeiro
        = qMax(1000, db.scalar(QStringLiteral("SELECT COALESCE(MAX(EMPCODIGO), 0) + 1 FROM EMPRESA")).toInt());
    static const char* const a[] = {"Metalúrgica", "Comércio", "Transportes", "Construtora", "Indústria", "Serviços",
        "Distribuidora", "Laticínios", "Confecções", "Agropecuária"};
    static const char* const b[] = {"Alfa", "Horizonte", "Paulista", "Central", "Nova Era", "Boa Vista", "Progresso",
        "Aurora", "Bandeirante", "Litoral", "Serrana", "Vale Verde"};
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < total; ++i) {
        const int codigo = primeiro + i;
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

// One parameter of a provider request, as the client sends it.
inline QJsonObject parametro(const char* name, const char* type, const QJsonValue& v)
{
    return {{"name", QLatin1String(name)}, {"type", QLatin1String(type)}, {"value", v}};
}

// The company benches' start: the stand-in with `total` companies, the client
// connected to it as the demo user with every screen's access, a temporary
// folder for TEMP. Build it after the QApplication.
class EmpresasDemo {
public:
    explicit EmpresasDemo(long total) : server(configDemo(kUser, kPassword), qv::catalog::builtin())
    {
        qputenv("TEMP", temp.path().toLocal8Bit());
        server.start();
        preencheEmpresas(server.db(), int(total));
        conectaDemo(main, server.httpPort(), kUser, kPassword);
        Sessao.UsuCodigo = 1;
        acesso.Suporte = true;
        acesso.Instala();
    }
    ~EmpresasDemo() { SetAcessoTelas({}); }

    static constexpr const char* kUser = "bench";
    static constexpr const char* kPassword = "bench-only";
    QTemporaryDir temp;
    qv::appserver::AppServer server;
    TdmArqMain main;
    TTabelaNivelAcesso acesso;
};

} // namespace qvbench
