// A save outside a row dialog: what the server took stays, what it refused or
// what an error left half done is undone when the guard leaves its scope.
#include "platform/data/applyguard.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing_provider.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qv::data;

namespace {

// A module with its routines nested.
const char* kModulos = R"({"metadata":{"fields":[
  {"name":"MODCODIGO","type":"integer","key":true},
  {"name":"MODDESCRICAO","type":"string","size":60},
  {"name":"sdsRotina","type":"nested","fields":[
     {"name":"MODCODIGO","type":"integer","key":true},
     {"name":"ROTCODIGO","type":"integer","key":true},
     {"name":"ROTDESCRICAO","type":"string","size":60}]}]},
  "rows":[[1,"Cadastro",[[1,10,"Clientes"]]]]})";

struct Guarda : ::testing::Test {
    TestingAppServer server;
    TClientDataSet modulo, rotina;
    void SetUp() override
    {
        server.AddProvider("dspModulo", kModulos);
        modulo.SetRemoteServer(&server);
        modulo.SetProviderName("dspModulo");
        modulo.Open();
        rotina.SetDataSetField(modulo.FieldByName("sdsRotina"));
        // A data module tells the refusal; the row is skipped.
        modulo.OnReconcileError = [](TClientDataSet*, EReconcileError&, UpdateKind, ReconcileAction&) {};
    }
    // A new routine, left in its insert.
    void novaRotina(const char* nome)
    {
        rotina.Append();
        rotina.FieldByName("MODCODIGO")->SetAsInteger(1);
        rotina.FieldByName("ROTCODIGO")->SetAsInteger(0);
        rotina.FieldByName("ROTDESCRICAO")->SetAsString(nome);
    }
    int rotinasGuardadas() const { return int(server.Rows("dspModulo")[0].toArray()[2].toArray().size()); }
};

// The row and the master being edited posted, the master applied: the server
// has both, and nothing is left pending.
TEST_F(Guarda, OQueOServidorAceitouFica)
{
    {
        ApplyGuard gravacao(&modulo);
        modulo.Edit();
        modulo.FieldByName("MODDESCRICAO")->SetAsString("Cadastros");
        novaRotina("Fornecedores");
        EXPECT_TRUE(gravacao.apply(&rotina));
        EXPECT_TRUE(gravacao.committed());
    }
    EXPECT_EQ(modulo.ChangeCount(), 0);
    EXPECT_EQ(rotina.RecordCount(), 2);
    EXPECT_EQ(rotinasGuardadas(), 2);
    EXPECT_EQ(server.Rows("dspModulo")[0].toArray()[1].toString(), "Cadastros");
}

// A refusal, or an error before the apply: the row is gone and the change log
// is empty, so that no later save sends it; commit() keeps it for the caller.
TEST_F(Guarda, RecusaOuErroDesfazemSalvoSeConfirmado)
{
    server.Refuse = [](const QString&, const QString& status, const QJsonObject&) {
        return status == "inserted" ? QStringLiteral("recusada") : QString();
    };
    {
        ApplyGuard gravacao(&modulo);
        novaRotina("Recusada");
        EXPECT_FALSE(gravacao.apply(&rotina));
        EXPECT_EQ(modulo.ChangeCount(), 1) << "undone when the scope ends, not before";
    }
    EXPECT_EQ(modulo.ChangeCount(), 0);
    EXPECT_EQ(rotina.RecordCount(), 1);

    EXPECT_THROW(
        {
            ApplyGuard gravacao(&modulo);
            novaRotina("Pela metade");
            throw std::runtime_error("falhou no caminho");
        },
        std::runtime_error);
    EXPECT_EQ(rotina.State(), DataSetState::Browse);
    EXPECT_EQ(modulo.ChangeCount(), 0);
    EXPECT_EQ(rotina.RecordCount(), 1);

    {
        ApplyGuard gravacao(&modulo);
        novaRotina("Mantida");
        EXPECT_FALSE(gravacao.apply(&rotina));
        gravacao.commit();
    }
    EXPECT_EQ(modulo.ChangeCount(), 1);
    EXPECT_EQ(rotina.RecordCount(), 2);
    server.Refuse = nullptr;
    EXPECT_EQ(modulo.ApplyUpdates(0), 0);
    EXPECT_EQ(rotinasGuardadas(), 2);
}

} // namespace
