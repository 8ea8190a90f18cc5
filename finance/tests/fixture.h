#pragma once
// The finance tests against the stand-in: the registry's server fixture (demo
// data, logged in as the demo administrator, núcleo 1) with the finance data
// module created as start-up creates it, through its registration, so that the
// screens that find it by name find it.
#include "core/datamodules/modulodados.h"
#include "core/main/subsistema.h"
#include "core/registro/modulos.h"
#include "core/session/sessao.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/subsistema.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <mutex>

namespace financetest {

class Financeiro : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        static bool registrado = false;
        if (!registrado) {
            qv::core::RegistraSubsistema();
            RegistraModuloDados<TdmArqFinanceiro>(QStringLiteral("Teste Financeiro"),
                QStringLiteral("TdmArqFinanceiro"), QStringLiteral("dmArqFinanceiro"), &dmArqFinanceiro);
            registrado = true;
        }
        Sessao.NucCodigo = 1;
        qv::core::CriaModulos(QStringLiteral("Teste Financeiro"));
        ASSERT_NE(dmArqFinanceiro, nullptr);
        fin = dmArqFinanceiro;
    }
    void TearDown() override
    {
        delete dmArqFinanceiro;
        dmArqFinanceiro = nullptr;
        fin = nullptr;
        registrotest::Servidor::TearDown();
    }
    QVariant banco(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
        return server->db().scalar(sql, v);
    }
    void executa(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
        server->db().exec(sql, v);
    }
    static void reabre(qv::data::TClientDataSet* ds, std::initializer_list<std::pair<const char*, QVariant>> p)
    {
        ds->Close();
        for (const auto& [nome, valor] : p)
            ds->Params().ParamByName(QLatin1String(nome)).SetValue(valor);
        ds->Open();
    }

    TdmArqFinanceiro* fin = nullptr;
};

} // namespace financetest
