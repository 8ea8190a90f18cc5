// The helpers screens share: a dataset's edit state and rows, a field of the
// current row, and the reopen on new parameter values.
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/testing/testing_provider.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

const char* kExames = R"({"metadata":{"fields":[
  {"name":"EXACODIGO","type":"integer","key":true},
  {"name":"EXANOME","type":"string","size":60}]},
  "rows":[[1,"Audiometria"],[2,"Hemograma"]]})";

struct Ajudantes : ::testing::Test {
    TestingAppServer server;
    TClientDataSet exames;
    void SetUp() override
    {
        server.AddProvider("dspExame", kExames);
        // Only the row of the code asked for.
        server.Where = [](const QString&, const TParams& p, const QJsonArray& row) {
            return row[0].toInt() == p[0].Value.toInt();
        };
        exames.SetRemoteServer(&server);
        exames.SetProviderName("dspExame");
        exames.Params().CreateParam(FieldType::Integer, "EXACODIGO");
        exames.Params().CreateParam(FieldType::Integer, "TIPO");
        exames.Params().CreateParam(FieldType::Integer, "TIPO");
    }
};

// Closed, open and empty, open with a row, in edit and in insert.
TEST_F(Ajudantes, EstadoELinhasDoConjunto)
{
    EXPECT_FALSE(Editando(nullptr));
    EXPECT_FALSE(TemLinhas(nullptr));
    EXPECT_FALSE(TemLinhas(&exames));
    EXPECT_FALSE(ValorAtual(&exames, QLatin1String("EXANOME")).isValid());

    Reabre(&exames, {{"EXACODIGO", 3}, {"TIPO", 1}});
    EXPECT_FALSE(TemLinhas(&exames));
    EXPECT_FALSE(ValorAtual(&exames, QLatin1String("EXANOME")).isValid());

    Reabre(&exames, {{QLatin1String("EXACODIGO"), 2}});
    ASSERT_TRUE(TemLinhas(&exames));
    EXPECT_EQ(ValorAtual(&exames, QLatin1String("EXANOME")).toString(), "Hemograma");
    EXPECT_FALSE(Editando(&exames));
    exames.Edit();
    EXPECT_TRUE(Editando(&exames));
    exames.Cancel();
    exames.Append();
    EXPECT_TRUE(Editando(&exames));
    exames.Cancel();
    EXPECT_FALSE(Editando(&exames));
}

// The first occurrence of a repeated name, or every one; values persist
// between reopens; a name the dataset lacks raises before anything is asked.
TEST_F(Ajudantes, ReabrePorOcorrencia)
{
    Reabre(&exames, {{"EXACODIGO", 1}, {"TIPO", 7}});
    ASSERT_EQ(server.RequestParams.size(), 1);
    EXPECT_EQ(server.RequestParams.last()[1].toObject().value("value").toInt(), 7);
    EXPECT_TRUE(server.RequestParams.last()[2].toObject().value("value").isNull());

    ReabreEmTodas(&exames, {{"TIPO", 8}});
    EXPECT_EQ(server.RequestParams.last()[0].toObject().value("value").toInt(), 1);
    EXPECT_EQ(server.RequestParams.last()[1].toObject().value("value").toInt(), 8);
    EXPECT_EQ(server.RequestParams.last()[2].toObject().value("value").toInt(), 8);
    EXPECT_EQ(exames.FieldByName("EXANOME")->AsString(), "Audiometria");

    const auto pedidos = server.RequestParams.size();
    EXPECT_THROW(Reabre(&exames, {{"EXANOME", 1}}), EDatabaseError);
    EXPECT_THROW(ReabreEmTodas(&exames, {{"EXANOME", 1}}), EDatabaseError);
    EXPECT_FALSE(exames.Active());
    EXPECT_EQ(server.RequestParams.size(), pedidos);
}

} // namespace
