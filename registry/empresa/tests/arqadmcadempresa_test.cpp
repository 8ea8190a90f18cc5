// The company data module against the stand-in server: every provider opens,
// the registry's search kinds, a company saved with its contacts under the
// ASSINA stamp, the server's refusal in its box, the defaults of new rows and
// the seller's commission text.
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include "core/util/mensagens.h"
#include "platform/ui/dbgrid.h"
#include "registry/testing/servidor.h"

#include <QScrollBar>

using qv::data::TClientDataSet;

namespace {

// The fixture adds the one step the tests share: running a company search through the same
// parameters the screens use.
class EmpresaServidor : public registrotest::Servidor {
protected:
    // The registry's search: kind 3 code, 1 razão social, 2 trade name, 4 CNPJ.
    void pesquisa(int tipo, const char* parametro, const QVariant& valor)
    {
        TClientDataSet* d = emp->cdsEmpresa;
        // The dataset is closed so that Open asks the server again with the new parameters.
        d->Close();
        d->Params().ParamByName("NUCCODIGO").SetValue(Sessao.NucCodigo);
        d->Params().ParamByName("USUCODIGO").SetValue(Sessao.UsuCodigo);
        d->Params().ParamByName("TIPOPARAMETRO").SetValue(tipo);
        // Only the parameter of this search is set; the others keep what an earlier call left. The
        // tests rely on TIPOPARAMETRO to decide which one counts, as when a search by name follows
        // one for code 999.
        d->Params().ParamByName(QLatin1String(parametro)).SetValue(valor);
        d->Open();
    }
};

} // namespace

TEST_F(EmpresaServidor, EveryDataSetOpensWithItsDataSource)
{
    // The count has to change together with the catalog and the module's members.
    EXPECT_EQ(emp->DataSets().size(), 26);
    for (TClientDataSet* ds : emp->DataSets()) {
        SCOPED_TRACE(ds->objectName().toStdString());
        EXPECT_EQ(ds->Tag, 0);
        // Here "cds" is cut and "ds" put back, so cdsEmpresa leads to dsEmpresa, the name the
        // module's constructor gave it.
        EXPECT_EQ(emp->DataSource(QStringLiteral("ds") + ds->objectName().mid(3))->DataSet(), ds);
        // A dataset without a provider has nothing to open from, so only its data source is
        // checked.
        if (ds->ProviderName().isEmpty())
            continue;
        if (ds->Params().FindParam("EMPCODIGO"))
            ds->Params().ParamByName("EMPCODIGO").SetValue(1);
        // The exception is caught for each dataset, so one that fails to open is reported by name
        // and the rest are still tried.
        try {
            ds->Open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(emp->cdsEmpresa->PacketRecords, 50);
    EXPECT_EQ(emp->cdsEmpContato->PacketRecords, 50);
}

TEST_F(EmpresaServidor, SearchKindsOfTheRegistry)
{
    // Each case pairs a search kind with the parameter it reads and the codes expected, in order.
    // A part of the value is enough for a match: "1144477" is seven of the fourteen digits of a
    // CNPJ and still finds company 1.
    struct Caso {
        int tipo;
        const char* parametro;
        QVariant valor;
        QList<int> codigos;
    } casos[] = {
        {3, "EMPCODIGO", 3, {3}},
        {3, "EMPCODIGO", 999, {}},
        {1, "EMPRAZAOSOCIAL", "horizonte", {3}},
        {1, "EMPRAZAOSOCIAL", "", {3, 5, 1, 4, 2}}, // every company of the núcleo, by razão social
        {2, "EMPFANTASIA", "Pão", {4}},
        {4, "EMPCNPJ", "1144477", {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.parametro) + "=" + c.valor.toString().toStdString());
        pesquisa(c.tipo, c.parametro, c.valor);
        QList<int> achados;
        // The registry's own demo companies (codes below 40), in their order; the
        // other subsystems' demo companies are left out.
        for (emp->cdsEmpresa->First(); !emp->cdsEmpresa->Eof(); emp->cdsEmpresa->Next())
            if (emp->cdsEmpresa->FieldByName("EMPCODIGO")->AsInteger() < 40)
                achados << emp->cdsEmpresa->FieldByName("EMPCODIGO")->AsInteger();
        // Comparing the lists checks the order of the rows as well as which ones came.
        EXPECT_EQ(achados, c.codigos);
    }
    // The joined texts come along; the portal password never does.
    pesquisa(3, "EMPCODIGO", 5);
    EXPECT_EQ(emp->cdsEmpresa->FieldByName("TERNOME")->AsString(), "Saúde Ocupacional Parceira Ltda");
    EXPECT_TRUE(emp->cdsEmpresa->FieldByName("EMPSENHA")->IsNull());
    pesquisa(3, "EMPCODIGO", 1);
    EXPECT_EQ(emp->cdsEmpContato->RecordCount(), 2);
}

TEST_F(EmpresaServidor, NewCompanyWithContactsIsSavedStampedAndRestamped)
{
    // The code -1 opens the dataset without a company in it, so that the new row is appended to an
    // otherwise empty result.
    pesquisa(3, "EMPCODIGO", -1);
    TClientDataSet* d = emp->cdsEmpresa;
    d->Append();
    // Zero stands for a code not given yet; the server replaces it when the updates are applied.
    d->FieldByName("EMPCODIGO")->SetAsInteger(0);
    d->FieldByName("NUCCODIGO")->SetAsInteger(1);
    d->FieldByName("EMPRAZAOSOCIAL")->SetAsString("Cerâmica Nova Era Ltda");
    d->FieldByName("EMPCNPJ")->SetAsString("11222333000181");
    d->FieldByName("EMPASORISINEXISTENTE")->SetAsInteger(0);
    d->Post();
    const QString primeira = d->FieldByName("ASSINA")->AsString();
    EXPECT_EQ(primeira.size(), 23);
    // A first stamp answers 1 as its next revision, the starting point for the count checked
    // further down.
    EXPECT_EQ(ProximaRevisaoAssinatura(primeira), 1);
    for (const char* nome : {"Joana Prado", "Rui Tavares"}) {
        emp->cdsEmpContato->Append();
        emp->cdsEmpContato->FieldByName("EMPCODIGO")->SetAsInteger(0); // the server links it to the new company
        emp->cdsEmpContato->FieldByName("CTONOME")->SetAsString(nome);
        emp->cdsEmpContato->FieldByName("CTOEMAIL")->SetAsString("contato@novaera.com.br");
        emp->cdsEmpContato->Post();
        EXPECT_EQ(emp->cdsEmpContato->FieldByName("ASSINA")->AsString().size(), 23);
    }
    // Applying the company sends its contacts too; the test makes no separate call for them.
    ASSERT_EQ(d->ApplyUpdates(0), 0);
    const int codigo = d->FieldByName("EMPCODIGO")->AsInteger();
    // The demo companies take codes 1 to 5, so a new one must come after them.
    EXPECT_GT(codigo, 5);

    pesquisa(3, "EMPCODIGO", codigo);
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName("EMPRAZAOSOCIAL")->AsString(), "Cerâmica Nova Era Ltda");
    EXPECT_EQ(emp->cdsEmpContato->RecordCount(), 2);
    // The contacts were posted with company 0, so finding the real code here shows that the server
    // linked them.
    EXPECT_EQ(emp->cdsEmpContato->FieldByName("EMPCODIGO")->AsInteger(), codigo);

    // Two posts within the minute: the revision goes up by two.
    for (const char* fantasia : {"Nova Era", "Cerâmica Nova Era"}) {
        d->Edit();
        d->FieldByName("EMPFANTASIA")->SetAsString(fantasia);
        d->Post();
    }
    EXPECT_EQ(ProximaRevisaoAssinatura(d->FieldByName("ASSINA")->AsString()), 4);
    ASSERT_EQ(d->ApplyUpdates(0), 0);
    pesquisa(3, "EMPCODIGO", codigo);
    EXPECT_EQ(d->FieldByName("EMPFANTASIA")->AsString(), "Cerâmica Nova Era");
    // The value is still 4 after the send and a fresh read, so the stamp written by the last post
    // is the one that was stored.
    EXPECT_EQ(ProximaRevisaoAssinatura(d->FieldByName("ASSINA")->AsString()), 4);
}

TEST_F(EmpresaServidor, RefusedContactIsShownOnceAndStaysPending)
{
    pesquisa(3, "EMPCODIGO", 1);
    emp->cdsEmpContato->Append();
    emp->cdsEmpContato->FieldByName("EMPCODIGO")->SetAsInteger(1);
    emp->cdsEmpContato->FieldByName("CTONOME")->SetAsString("Ana Paula Ribeiro"); // already a contact of the company
    emp->cdsEmpContato->Post();
    // The recorder starts right before the send, so it counts only the boxes that the send raises.
    qv::ScopedMessageRecorder caixas;
    // The refused row is a contact, but the error comes back through the company's ApplyUpdates,
    // because the contacts travel with it.
    EXPECT_GT(emp->cdsEmpresa->ApplyUpdates(0), 0);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Exceção do Servidor"));
    EXPECT_TRUE(caixas.last().text.contains("KEY VIOLATION")) << caixas.last().text.toStdString();
    // The module shows the refusal and undoes nothing. The change stays in the log until the
    // caller corrects it or calls CancelUpdates.
    EXPECT_GT(emp->cdsEmpresa->ChangeCount(), 0);
}

TEST_F(EmpresaServidor, DefaultsOfNewRowsAndTheCommissionText)
{
    struct Caso {
        TClientDataSet* ds;
        const char* campo;
        QVariant valor;
    } casos[] = {
        {emp->cdsPostoTrabalho, "POSTPINSCRICAO", 1},
        {emp->cdsPostoTrabalho, "POSLOCALAMBIENTE", 1},
        {emp->cdsEmpExame, "TIPODESC", "1"},
        {emp->cdsEmpProExame, "EPECOORDENADOR", 0},
        {emp->cdsTerceiro, "TERATIVO", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // A dataset stays open between cases, so the second case on cdsPostoTrabalho reuses it as
        // it is.
        if (!c.ds->Active()) {
            if (c.ds->Params().FindParam("EMPCODIGO"))
                c.ds->Params().ParamByName("EMPCODIGO").SetValue(1);
            c.ds->Open();
        }
        // Append fires AfterInsert, which sets the default; Cancel then drops the row so that
        // nothing reaches the next case.
        c.ds->Append();
        EXPECT_EQ(c.ds->FieldByName(QLatin1String(c.campo))->Value(), c.valor);
        c.ds->Cancel();
    }
    EXPECT_EQ(TdmArqAdmCadEmpresa::PercentualComissao(5), "5,00%");
    EXPECT_EQ(TdmArqAdmCadEmpresa::PercentualComissao(12.5), "12,50%");
    EXPECT_EQ(TdmArqAdmCadEmpresa::PercentualComissao(QVariant()), "0,00%");

    TClientDataSet* v = emp->cdsVendedorCliente;
    v->Params().ParamByName("EMPCODIGO").SetValue(1);
    v->Params().ParamByName("NUCCODIGO").SetValue(1);
    v->Open();
    v->Append();
    v->FieldByName("EMPCODIGO")->SetAsInteger(1);
    v->FieldByName("USUVENDCODIGO")->SetAsInteger(1);
    v->FieldByName("AEVCOMISSAO")->SetAsFloat(5);
    // PCCOMISSAO is not set by the test; its value below comes from OnCalcFields.
    v->Post();
    EXPECT_EQ(v->FieldByName("PCCOMISSAO")->AsString(), "5,00%");
    // The seller row is posted but never sent to the server, so the copy has to include rows still
    // pending.
    emp->CopiaParaClone(v);
    EXPECT_EQ(emp->cdsClone->RecordCount(), 1);
    EXPECT_EQ(emp->cdsClone->FieldByName("USUVENDCODIGO")->AsInteger(), 1);
}

TEST_F(EmpresaServidor, TenThousandCompaniesReachTheEndOfTheGridAndLast)
{
    {
        std::lock_guard<std::recursive_mutex> lock(server->dbMutex());
        // The codes run from 1001 to 11000. The zero-padded names sort as text in number order,
        // which makes "Zeta Carga 10000 Ltda" the expected last row.
        server->db().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                           "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) "
                           "SELECT 1000 + i, 1, printf('Zeta Carga %05d Ltda', i) FROM n"));
    }
    // Counting the other companies of the núcleo keeps the totals right when demo data is added.
    qint64 daDemo = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(server->dbMutex());
        daDemo = server->db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE NUCCODIGO = 1")).toLongLong()
            - 10000;
    }
    TClientDataSet* d = emp->cdsEmpresa;
    pesquisa(1, "EMPRAZAOSOCIAL", "");
    // Only the first packet of 50 has arrived; the other rows wait until something asks for them.
    ASSERT_EQ(d->RecordCount(), 50);

    // The grid asks for the next packet each time it is scrolled to its end.
    qv::ui::TDBGrid grade;
    grade.SetDataSource(emp->dsEmpresa);
    grade.resize(640, 400);
    grade.show();
    QCoreApplication::processEvents();
    // Ten thousand rows in packets of 50 are 200 packets, so the limit of 1000 turns would only
    // end a loop that stopped making progress.
    for (int i = 0; i < 1000 && d->CanFetchMore(); ++i) {
        grade.verticalScrollBar()->setValue(grade.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(d->CanFetchMore());
    ASSERT_EQ(grade.model()->rowCount(), 10000 + daDemo);
    int razao = -1;
    // The column is found by field name, so the test does not depend on the order of the grid's
    // columns.
    for (int c = 0; c < grade.ColumnCount(); ++c)
        if (grade.Column(c).FieldName == QLatin1String("EMPRAZAOSOCIAL"))
            razao = c;
    ASSERT_GE(razao, 0);
    EXPECT_EQ(
        grade.model()->data(grade.model()->index(int(10000 + daDemo) - 1, razao)).toString(), "Zeta Carga 10000 Ltda");
    EXPECT_EQ(d->RecNo(), 1); // scrolling does not move the cursor

    pesquisa(1, "EMPRAZAOSOCIAL", "");
    // After a new search only the first packet is loaded again, so Last has to bring in the
    // remaining rows by itself.
    d->Last();
    EXPECT_EQ(d->RecNo(), 10000 + daDemo);
    EXPECT_EQ(d->FieldByName("EMPRAZAOSOCIAL")->AsString(), "Zeta Carga 10000 Ltda");
}
