// The row loop the imports share, on an in-process provider: rows posted into a
// batch are sent when it is full and at the end; a refused record is logged right
// after its own row's lines; a row that fails after posting takes its record
// back; the stored records hand over the keys the server gave them.
#include "registry/importacao/comum.h"

#include "platform/sys/error.h"
#include "platform/testing/testing_provider.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using qv::data::TClientDataSet;
using qv::registry::importacao::Acompanhamento;
using qv::registry::importacao::LacoImportacao;
using qv::registry::importacao::LogImportacao;
using qv::registry::importacao::LoteImportacao;
using qv::registry::importacao::ModoCabecalho;
using qv::registry::importacao::PlanilhaImportacao;

const char* kItensLaco = R"({"metadata":{"fields":[
  {"name":"ITECODIGO","type":"integer","key":true},
  {"name":"ITENOME","type":"string","size":30}]},
  "rows":[]})";

class LacoComLote : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.AddProvider("dspItem", kItensLaco);
        ds.SetRemoteServer(&server);
        ds.SetProviderName("dspItem");
        ds.Open();
        grade.setRowCount(linhas + 1);
        grade.setColumnCount(1);
        grade.setItem(0, 0, new QStandardItem(QStringLiteral("Nome")));
        for (int i = 1; i <= linhas; ++i)
            grade.setItem(i, 0, new QStandardItem(QStringLiteral("Item %1").arg(i)));
        p.CarregaGrade(grade);
        p.MapeiaCabecalho({QStringLiteral("Nome")}, ModoCabecalho::Maiusculas);
    }
    // Row i: its line, its record posted into the batch; row `falha` throws
    // after posting.
    void linha(int i, LoteImportacao& lote, int falha)
    {
        log.Adiciona(QStringLiteral("linha %1").arg(i));
        ds.Append();
        ds.FieldByName("ITECODIGO")->SetAsInteger(0);
        ds.FieldByName("ITENOME")->SetAsString(p.LerCelula(QStringLiteral("Nome"), i));
        ds.Post();
        lote.Inclui(i, [this, i] { gravados.append({i, ds.FieldByName("ITECODIGO")->AsInteger()}); });
        if (i == falha)
            throw qv::sys::Error(QStringLiteral("falhou %1").arg(i));
    }
    QStringList nomesNoServidor() const
    {
        QStringList r;
        for (const auto& row : server.Rows("dspItem"))
            r << row.toArray().at(1).toString();
        return r;
    }

    const int linhas = 7;
    qv::data::TestingAppServer server;
    TClientDataSet ds;
    QStandardItemModel grade;
    PlanilhaImportacao p;
    LogImportacao log;
    QList<QPair<int, int>> gravados; // sheet row, key given by the server
};

} // namespace

TEST_F(LacoComLote, RefusalsGoAfterTheirRowAndAFailedRowTakesItsRecordBack)
{
    server.Refuse = [](const QString&, const QString&, const QJsonObject& row) {
        return row["values"].toObject()["ITENOME"].toString() == "Item 4" ? QStringLiteral("recusado 4") : QString();
    };
    LoteImportacao lote(&ds, 3);
    QStringList erros;
    QList<int> progresso;
    Acompanhamento a{[&](const QString&, int pos, int) { progresso << pos; }, {}};
    LacoImportacao laco(p, &log, a);
    laco.Usa(lote);
    laco.Prefixo = QStringLiteral("Erro: ");
    laco.Linha = [&](int i) { linha(i, lote, 2); };
    laco.AoErrar = [&](const QString& t) { erros << t; };
    laco.TextoProgresso = [](int i) { return QString::number(i); };
    EXPECT_TRUE(laco.Executa());

    EXPECT_EQ(log.Linhas(),
        (QStringList{"linha 1", "linha 2", "Erro: falhou 2", "linha 3", "linha 4", "Erro: recusado 4", "linha 5",
            "linha 6", "linha 7"}));
    EXPECT_EQ(erros, (QStringList{"falhou 2", "recusado 4"}));
    EXPECT_EQ(progresso, (QList<int>{1, 1, 2, 3, 4, 5, 6, 7}));
    // rows 1, 3, 4 filled the first batch; 5, 6, 7 the second
    EXPECT_EQ(server.Deltas.size(), 2);
    EXPECT_EQ(nomesNoServidor(), (QStringList{"Item 1", "Item 3", "Item 5", "Item 6", "Item 7"}));
    ASSERT_EQ(gravados.size(), 5);
    QList<int> linhasGravadas;
    for (const auto& g : gravados) {
        linhasGravadas << g.first;
        EXPECT_GT(g.second, 0) << g.first;
    }
    EXPECT_EQ(linhasGravadas, (QList<int>{1, 3, 5, 6, 7}));
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.IsEmpty()) << "a sent batch leaves its set empty";
}

// A stop before a row sends what the batch holds, then logs the stop; an error
// the loop does not keep reaches the caller after the rows before it were sent.
TEST_F(LacoComLote, StopAndUncaughtErrorSendTheRowsBeforeThem)
{
    for (const bool captura : {true, false}) {
        SCOPED_TRACE(captura);
        server.SetRows("dspItem", {});
        log.Limpa();
        LoteImportacao lote(&ds, 100);
        int feitas = 0;
        Acompanhamento a{[&](const QString&, int pos, int) { feitas = pos; }, [&] { return feitas == 3; }};
        LacoImportacao laco(p, &log, a);
        laco.Usa(lote);
        laco.CapturaErros = captura;
        laco.Linha = [&](int i) { linha(i, lote, captura ? 0 : 3); };
        laco.TextoProgresso = [](int i) { return QString::number(i); };
        if (captura) {
            EXPECT_FALSE(laco.Executa());
            EXPECT_EQ(log.Linhas(),
                (QStringList{"linha 1", "linha 2", "linha 3", qv::registry::importacao::LinhaCancelamento(4)}));
            EXPECT_EQ(nomesNoServidor(), (QStringList{"Item 1", "Item 2", "Item 3"}));
        } else {
            EXPECT_THROW(laco.Executa(), qv::sys::Error);
            EXPECT_EQ(log.Linhas(), (QStringList{"linha 1", "linha 2", "linha 3"}));
            EXPECT_EQ(nomesNoServidor(), (QStringList{"Item 1", "Item 2"}));
        }
    }
}
