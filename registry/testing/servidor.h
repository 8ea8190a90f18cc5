#pragma once
// The registry's tests against the stand-in server: an in-process application
// server with the demo data, the main data module connected and logged in as
// the demo administrator, the ASSINA stamp on the server's clock, and the query
// and company data modules as the screens find them.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "platform/catalog/builtin.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "server/appserver/appserver.h"
#include "server/appserver/tests/client_login.h"
#include "server/cep-standin/cep_standin.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace registrotest {

class Servidor : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TEMP", temp.path().toLocal8Bit());
        cfg.httpPort = 0;
        cfg.tcpPort = -1;
        cfg.dsUser = "quilvane";
        cfg.dsPassword = "s3gr3d0";
        cfg.demo = true;
        cfg.fileStoreDir = temp.filePath(QStringLiteral("armazenamento"));   // the stored files
        cfg.cepServiceUrl = QStringLiteral("http://127.0.0.1:%1/").arg(cep.start());
        server = std::make_unique<qv::appserver::AppServer>(cfg, qv::catalog::builtin());
        server->start();
        main = std::make_unique<TdmArqMain>();
        main->CodigoCliente = [] { return 1; };
        main->sqlDataSnap.HostName = "127.0.0.1";
        main->sqlDataSnap.Port = QString::number(server->httpPort());
        main->sqlDataSnap.CommunicationProtocol = "http";
        main->sqlDataSnap.DSAuthenticationUser = "quilvane";
        main->sqlDataSnap.DSAuthenticationPassword = "s3gr3d0";
        Sessao.CliCodigo = 1;
        Sessao.NucCodigo = 1;
        Sessao.UsuCodigo = 1;
        main->sqlDataSnap.Open();
        ASSERT_TRUE(qv::appserver::testing::logIn(main->sqlDataSnap.DBXConnection()));
        ContextoAssinatura c;
        TdmArqMain* dm = main.get();
        c.horaServidor = [dm] {
            TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
            return proxy.AcertaDataHora();
        };
        c.nucleo = [] { return Sessao.NucCodigo; };
        c.usuario = [] { return Sessao.UsuCodigo; };
        DefineContextoAssinatura(c);
        cadastro = std::make_unique<TdmArqCadastroGeral>();
        dmArqCadastroGeral = cadastro.get();
        consulta = std::make_unique<TdmArqConsulta>();
        dmArqConsulta = consulta.get();
        emp = std::make_unique<TdmArqAdmCadEmpresa>();
        dmArqAdmCadEmpresa = emp.get();
    }
    void TearDown() override
    {
        dmArqAdmCadEmpresa = nullptr;
        emp.reset();
        dmArqConsulta = nullptr;
        consulta.reset();
        dmArqCadastroGeral = nullptr;
        cadastro.reset();
        DefineContextoAssinatura({});
    }

    QTemporaryDir temp;
    qv::standin::CepStandin cep;   // the postal-code service the server asks
    qv::appserver::Config cfg;
    std::unique_ptr<qv::appserver::AppServer> server;
    std::unique_ptr<TdmArqMain> main;
    std::unique_ptr<TdmArqCadastroGeral> cadastro;
    std::unique_ptr<TdmArqConsulta> consulta;
    std::unique_ptr<TdmArqAdmCadEmpresa> emp;
};

} // namespace registrotest
