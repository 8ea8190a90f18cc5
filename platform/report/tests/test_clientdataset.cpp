// Templates filled from client datasets: display formats, client-side
// master/detail, and the datasets left as they were found.
#include "report_testing.h"

#include "platform/data/dataset.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

using namespace qv::report;
using namespace qv::report::testing;
using qv::data::FieldType;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

// Runs one report twice over the same datasets, first with linked contacts and then with the
// contacts closed. Between the runs it checks that the cursor and controls of the master are as
// they were.
TEST(ReportClientDataSet, FillsFromClientDatasetsAndLeavesThemAsTheyWere)
{
    TClientDataSet empresas;
    empresas.FieldDefs().Add(qv::data::fieldDef("EMPCODIGO", FieldType::Integer));
    empresas.FieldDefs().Add(qv::data::fieldDef("EMPRAZAOSOCIAL", FieldType::String, 60));
    empresas.FieldDefs().Add(qv::data::fieldDef("TPEEMPRESA", FieldType::String, 20));
    empresas.FieldDefs().Add(qv::data::bcdDef("VALOR", 15, 2));
    empresas.CreateDataSet();
    // The report is expected to pick this up from the field: code 1 must print as "001".
    empresas.FieldByName("EMPCODIGO")->SetDisplayFormat("000");
    empresas.AppendRecord({1, "Alfa Indústria Ltda", "ADMINISTRADA", 1250.5});
    empresas.AppendRecord({2, "Beta Serviços", "ADMINISTRADA", 300.0});
    empresas.AppendRecord({3, "Gama Comércio", "AVULSA", 99.99});

    TDataSource masterSource(&empresas);
    TClientDataSet contatos;
    contatos.FieldDefs().Add(qv::data::fieldDef("EMPCODIGO", FieldType::Integer));
    contatos.FieldDefs().Add(qv::data::fieldDef("CONNOME", FieldType::String, 40));
    contatos.CreateDataSet();
    contatos.AppendRecord({1, "Ana"});
    contatos.AppendRecord({3, "Carla"});
    // Appended out of order on purpose: Bruno must still print under company 1, after Ana.
    contatos.AppendRecord({1, "Bruno"});
    // The index field of the detail is paired with the master field, so the contacts follow the
    // current company.
    contatos.SetIndexFieldNames("EMPCODIGO");
    contatos.MasterFields = "EMPCODIGO";
    contatos.SetMasterSource(&masterSource);

    // A screen's grid sits on the row the user chose.
    empresas.SetRecNo(2);
    // Connected after the move to row 2, so only notices caused by the report are counted.
    int notices = 0;
    TDataSource grid(&empresas);
    QObject::connect(&grid, &TDataSource::dataChanged, [&] { ++notices; });

    Report rep;
    rep.loadFromFile(fixture("empresas.fr3"));
    rep.registerDataSet("dsEmpresa", &empresas);
    rep.registerDataSet("dsContato", &contatos);
    rep.setPageVisible("Anexo", false);
    rep.prepare();
    // simplified() folds runs of blanks and line breaks into one space, so the expected parts do
    // not depend on column spacing.
    const QString text = rep.prepared().pageText(0).simplified();
    // 1250.50 + 300.00 gives the 1.550,50 of the group, and 99.99 more gives 1650,49. Company 2
    // must print without a contact line.
    for (const char* part : {"001 ALFA INDÚSTRIA LTDA 1.250,50 Contato: Ana Contato: Bruno 002 BETA SERVIÇOS 300,00",
             "2 empresa(s) do tipo ADMINISTRADA, soma 1.550,50", "003 GAMA COMÉRCIO 99,99 Contato: Carla",
             "Total geral: 3 empresa(s), 1650,49"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // Preparing walks through the rows, yet the user's row must be current again afterwards.
    EXPECT_EQ(empresas.RecNo(), 2);
    EXPECT_FALSE(empresas.ControlsDisabled());
    // At most the one refresh when the controls are enabled again, not one per row read.
    EXPECT_LE(notices, 1);

    // A closed dataset is an empty one.
    contatos.Close();
    // The same report is prepared again without registering anything anew, so it must notice the
    // changed state of the dataset.
    rep.prepare();
    EXPECT_FALSE(rep.prepared().pageText(0).contains("Contato:"));
}
