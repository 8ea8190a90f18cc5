// The finance data module against the stand-in: the catalog and every dataset
// opened on the server, money as exact decimals, the title filters one by one and
// combined, the module's hooks and the three unhooked datasets, the insert
// defaults, the detail refreshes (skipped while controls are disabled) and the
// calculated fields.
#include "finance/tests/fixture.h"

#include "core/datamodules/ArqMain.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <QSet>

using qv::data::Decimal;
using qv::data::FieldKind;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// The titles here are written with executa straight into the database, past the module's hooks and
// defaults, and read back through its datasets. The demo's own titles stay in place until a case
// calls semTitulosDaDemo, which any case that compares a full list or a count of titles must do
// first.
class Modulo : public financetest::Financeiro {
protected:
    // The demo's boleto titles aside, for the cases that count their own titles.
    void semTitulosDaDemo()
    {
        // BETWEEN includes both ends. The cases use codes from 22600 to 22644 for their own
        // titles, outside the four ranges deleted here, so the call leaves them alone wherever it
        // stands.
        executa(QStringLiteral("DELETE FROM FINLANCAMENTO WHERE LANCODIGO BETWEEN 27000 AND 27499"));
        executa(QStringLiteral(
            "DELETE FROM FINLANCAMENTO WHERE LANCODIGO BETWEEN 28500 AND 28999")); // the titles register's
        executa(QStringLiteral(
            "DELETE FROM FINLANCAMENTO WHERE LANCODIGO BETWEEN 29000 AND 29499")); // the bank files' and settlement's
        executa(
            QStringLiteral("DELETE FROM FINLANCAMENTO WHERE LANCODIGO BETWEEN 32200 AND 32299")); // the billing list's
    }
    // A title of the session's customer and núcleo 1, written as the server keeps it.
    void titulo(
        int codigo, const char* tipo, int empresa, int origem, const char* numero, const char* data, int categoria)
    {
        // data fills both the issue date (LANDATADESPESA) and the due date (LANDATAVENCIMENTO);
        // the entry date is fixed at 5 January 2026 and the settlement date stays null. The date
        // cases depend on this: a March period finds the same titles by issue and by due date, and
        // none by entry or settlement. LANVALOR 100000 is 1000,00 in hundredths.
        executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, EMPCODIGO, "
                               "LANORIGEMCADASTRO, LANNUMERO, LANDATADESPESA, LANDATAINCLUSAO, LANDATAVENCIMENTO, "
                               "LANDATALIQUIDACAO, CATCODIGO, LANVALOR, LANVALORPAGO) "
                               "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100000, 0)"),
            {codigo, Sessao.CliCodigo, QLatin1String(tipo), empresa, origem, QLatin1String(numero),
                QStringLiteral("%1T00:00:00").arg(QLatin1String(data)), QStringLiteral("2026-01-05T00:00:00"),
                QStringLiteral("%1T00:00:00").arg(QLatin1String(data)), QVariant(), categoria});
    }
    QList<int> titulos()
    {
        QList<int> r;
        TClientDataSet* t = fin->cdsLancamentoTitulo;
        // The walk starts at First and leaves the dataset at its end, so a caller that needs a
        // given record must position it again. An empty dataset gives an empty list.
        for (t->First(); !t->Eof(); t->Next())
            r << t->FieldByName(QStringLiteral("LANCODIGO"))->AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    }
};

} // namespace

TEST_F(Modulo, TheCatalogValidatesAndEveryDatasetOpensOnTheStandIn)
{
    EXPECT_NO_THROW(qv::catalog::builtin());
    // An exact count: a dataset added to or removed from the module needs this number changed. It
    // also keeps the loop below from passing over an empty list.
    ASSERT_EQ(fin->DataSets().size(), 31);
    // The tables of the earlier finance schema that no screen opens are not kept.
    for (const char* velho : {"cdsFatItem", "cdsTipoDocto1", "cdsCCusto1", "cdsBancoFluxo1", "cdsFormaCobranca1",
             "cdsCondPag1", "cdsGrupoCC", "cdsCC", "cdsCCN00", "cdsGenLcto"})
        EXPECT_EQ(fin->AchaDataSet(QLatin1String(velho)), nullptr) << velho;
    const QDateTime inicio(QDate(2020, 1, 1), QTime(0, 0)), fim(QDate(2030, 12, 31), QTime(0, 0));
    for (TClientDataSet* ds : fin->DataSets()) {
        SCOPED_TRACE(ds->objectName().toStdString());
        ds->Close();
        // Parameters are recognised by name in capitals. Those not listed get no value here, so
        // each query has to open with its switches unset. A new dataset that needs another
        // parameter to open has to be given it in this chain.
        for (int i = 0; i < ds->Params().Count(); ++i) {
            qv::data::TParam& p = ds->Params()[i];
            const QString n = p.Name.toUpper();
            if (n == QLatin1String("CLICODIGO"))
                p.SetAsInteger(Sessao.CliCodigo);
            else if (n == QLatin1String("NUCCODIGO"))
                p.SetAsInteger(1);
            else if (n.startsWith(QLatin1String("DATAINICIAL")) || n == QLatin1String("RPSEMISSAOINI"))
                p.SetAsDateTime(inicio);
            else if (n.startsWith(QLatin1String("DATAFINAL")) || n == QLatin1String("RPSEMISSAOFIM"))
                p.SetAsDateTime(fim);
        }
        EXPECT_NO_THROW(ds->Open());
        EXPECT_TRUE(ds->Active());
        // Money and rates are exact: no field is a floating-point number.
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const qv::data::TField* f = ds->Field(i);
            EXPECT_NE(f->DataType(), FieldType::Float) << f->FieldName().toStdString();
            if (f->DataType() == FieldType::BCD) {
                // Whole numbers past 32 bits (the NFS-e protocol and note) have no decimals.
                const bool inteiro
                    = f->FieldName() == QLatin1String("RPSPROTOCOLO") || f->FieldName() == QLatin1String("RPSNOTA");
                // The conditional binds looser than ||, so the last two comparisons are one
                // branch: scale 0 for the two RPS numbers, otherwise 2 as for amounts or 4 as for
                // percentages.
                EXPECT_TRUE(inteiro ? f->Scale() == 0 : f->Scale() == 2 || f->Scale() == 4)
                    << f->FieldName().toStdString();
            }
        }
    }
    // The demo registers of the customer, each list with its path.
    reabre(fin->cdsListaCategoria, {{"CLICODIGO", Sessao.CliCodigo}});
    EXPECT_EQ(coluna(fin->cdsListaCategoria, "CAMINHO"),
        QStringList({"Despesas", "Despesas > Pagamento de Prestadores", "Despesas > Prestadores de Serviço",
            "Despesas > Prestadores de Serviço > Médicos Examinadores", "Receitas",
            "Receitas > Serviços de Saúde Ocupacional",
            "Receitas > Serviços de Saúde Ocupacional > Exames Ocupacionais"}));
    reabre(fin->cdsListaCentroCusto, {{"CLICODIGO", Sessao.CliCodigo}});
    EXPECT_EQ(coluna(fin->cdsListaCentroCusto, "CAMINHO"),
        QStringList({"Administrativo", "Clínica", "Clínica > Exames Complementares",
            "Clínica > Exames Complementares > Audiometria"}));
    reabre(fin->cdsListaCondPagamento, {{"CLICODIGO", Sessao.CliCodigo}});
    EXPECT_EQ(coluna(fin->cdsListaCondPagamento, "CP_DESCRICAO"), QStringList({"30 dias", "30/60 dias", "À vista"}));
    // Another customer's list is refused by the server.
    fin->cdsListaContaCorrente->Close();
    // The value is set by hand instead of through reabre, which would open the dataset itself; the
    // Open that throws has to be the statement inside the macro.
    fin->cdsListaContaCorrente->Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(Sessao.CliCodigo + 1);
    EXPECT_ANY_THROW(fin->cdsListaContaCorrente->Open());
}

TEST_F(Modulo, TitlesFilterByEachSwitchAloneAndCombinedAlwaysInTheNucleo)
{
    semTitulosDaDemo();
    // The titles differ in kind, person, number, date and category. 22600 and 22602 are
    // receivables of company 1 (origin 2); 22601 is a payable and 22603 a receivable of
    // professional 2 (origin 1). Only 22601 and 22602 fall in March.
    titulo(22600, "R", 1, 2, "NF 100", "2026-02-10", 22501);
    titulo(22601, "P", 2, 1, "Recibo 7", "2026-03-15", 22503);
    titulo(22602, "R", 1, 2, "NF 101", "2026-03-20", 22501);
    titulo(22603, "R", 2, 1, "NF 102", "2026-04-01", 22503);
    // Another núcleo's title is never listed.
    executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (22600, ?, 'Outro')"),
        {Sessao.CliCodigo});
    // Number and due date repeat those of 22600, so the number and date filters alone would let
    // this title through.
    executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, LANNUMERO, "
                           "LANDATAVENCIMENTO) VALUES (22604, ?, 22600, 'R', 'NF 100', '2026-02-10T00:00:00')"),
        {Sessao.CliCodigo});
    const QDateTime marco1(QDate(2026, 3, 1), QTime(0, 0)), marco31(QDate(2026, 3, 31), QTime(0, 0));
    // A switch decides whether its value counts: with TP1 at 0 the code 22602 is ignored and all
    // four titles return. TP3 finds part of a number in any letter case, so "nf 10" matches NF
    // 100, NF 101 and NF 102. TP4 needs the origin beside the code, because a company and a
    // professional may share a number. In the triple case TP4 leaves 22600 and 22602, and the
    // March due dates leave 22602.
    const struct {
        const char* caso;
        std::vector<std::pair<const char*, QVariant>> parametros;
        QList<int> esperado;
    } casos[] = {
        {"no switch", {}, {22600, 22601, 22602, 22603}},
        {"TP1 code", {{"TP1", 1}, {"LANCODIGO", 22602}}, {22602}},
        {"TP1 off ignores the code", {{"TP1", 0}, {"LANCODIGO", 22602}}, {22600, 22601, 22602, 22603}},
        {"TP3 number in part", {{"TP3", 1}, {"LANNUMERO", "nf 10"}}, {22600, 22602, 22603}},
        {"TP4 company", {{"TP4", 1}, {"EMPCODIGO", 1}, {"LANORIGEM", 2}}, {22600, 22602}},
        {"TP4 professional", {{"TP4", 1}, {"EMPCODIGO", 2}, {"LANORIGEM", 1}}, {22601, 22603}},
        {"TP5 due date", {{"TP5", 3}, {"DATAINICIAL", marco1}, {"DATAFINAL", marco31}}, {22601, 22602}},
        {"TP5 issue date", {{"TP5", 1}, {"DATAINICIAL", marco1}, {"DATAFINAL", marco31}}, {22601, 22602}},
        {"TP5 entry date", {{"TP5", 2}, {"DATAINICIAL", marco1}, {"DATAFINAL", marco31}}, {}},
        {"TP5 settlement date", {{"TP5", 4}, {"DATAINICIAL", marco1}, {"DATAFINAL", marco31}}, {}},
        {"TP5 no period", {{"TP5", 5}, {"DATAINICIAL", marco1}, {"DATAFINAL", marco31}}, {22600, 22601, 22602, 22603}},
        {"TP6 category", {{"TP6", 1}, {"CATCODIGO", 22503}}, {22601, 22603}},
        {"TP8 payables", {{"TP8", 1}}, {22601}},
        {"TP8 receivables", {{"TP8", 2}}, {22600, 22602, 22603}},
        {"TP8 both", {{"TP8", 3}}, {22600, 22601, 22602, 22603}},
        {"TP4 and TP5 and TP8",
            {{"TP4", 1}, {"EMPCODIGO", 1}, {"LANORIGEM", 2}, {"TP5", 3}, {"DATAINICIAL", marco1},
                {"DATAFINAL", marco31}, {"TP8", 2}},
            {22602}},
        {"TP3 and TP6", {{"TP3", 1}, {"LANNUMERO", "NF"}, {"TP6", 1}, {"CATCODIGO", 22501}}, {22600, 22602}},
    };
    TClientDataSet* t = fin->cdsLancamentoTitulo;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        t->Close();
        // Without the clearing, switches would pass from one case to the next: the TP3 of one case
        // would still drop 22601, "Recibo 7", from the TP4 professional case. The núcleo is
        // cleared too, so it is set again each time.
        t->Params().ClearValues();
        t->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
        for (const auto& [nome, valor] : c.parametros)
            t->Params().ParamByName(QLatin1String(nome)).SetValue(valor);
        t->Open();
        EXPECT_EQ(titulos(), c.esperado);
    }
    // The person's name comes from the company or the professional by origin.
    t->Close();
    // The last case left TP3 and TP6 on, and reabre sets only the parameters it is given; 22601 is
    // numbered "Recibo 7" and would be dropped by the "NF" filter.
    t->Params().ClearValues();
    reabre(t, {{"NUCCODIGO", 1}, {"TP1", 1}, {"LANCODIGO", 22601}});
    EXPECT_EQ(t->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString(),
        banco(QStringLiteral("SELECT PRONOME FROM PROFISSIONAL WHERE PROCODIGO = 2 AND CLICODIGO = ?"),
            {Sessao.CliCodigo})
            .toString());
}

TEST_F(Modulo, HooksStampTagZeroPostsAndShowTheServersRefusal)
{
    qv::ScopedMessageRecorder caixas;
    // A category posted through the module: stamped, stored with the customer.
    TClientDataSet* c = fin->cdsCategoria;
    reabre(c, {{"CLICODIGO", Sessao.CliCodigo}, {"CATDESCRICAO", QString()}});
    c->Append();
    c->FieldByName(QStringLiteral("CATDESCRICAO"))->SetAsString(QStringLiteral("Exames Laboratoriais"));
    c->Post();
    // The stamp is there right after Post, before anything is sent, so it comes from the module's
    // BeforePost hook; the query below then shows it stored.
    EXPECT_EQ(c->FieldByName(QStringLiteral("ASSINA"))->AsString().size(), 23);
    ASSERT_EQ(c->ApplyUpdates(0), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINCATEGORIA WHERE CATDESCRICAO = 'Exames Laboratoriais' AND "
                                   "CLICODIGO = ? AND LENGTH(ASSINA) = 23"),
                  {Sessao.CliCodigo})
                  .toInt(),
        1);
    EXPECT_EQ(caixas.count(), 0);

    // The three unhooked datasets get neither the stamp nor the box; every other has both.
    const QSet<QString> soltos
        = {QStringLiteral("cdsFinCliente"), QStringLiteral("cdsLcto"), QStringLiteral("cdsFinRemessa")};
    for (TClientDataSet* ds : fin->DataSets()) {
        // Tag separates the two groups: 1 for the datasets left without hooks, 0 for the hooked
        // ones. A new dataset counts as hooked unless its name is added to soltos.
        const bool solto = soltos.contains(ds->objectName());
        EXPECT_EQ(bool(ds->BeforePost), !solto) << ds->objectName().toStdString();
        EXPECT_EQ(bool(ds->OnReconcileError), !solto) << ds->objectName().toStdString();
        EXPECT_EQ(ds->Tag, solto ? 1 : 0) << ds->objectName().toStdString();
    }

    // A row the server refuses: a condition under the code of one it holds. The
    // box says the server's text; the change stays pending.
    TClientDataSet* cp = fin->cdsCondPagamento;
    reabre(cp, {{"CLICODIGO", Sessao.CliCodigo}, {"CP_DESCRICAO", QString()}});
    cp->Append();
    cp->FieldByName(QStringLiteral("CP_CODIGO"))->SetAsInteger(22500);
    cp->FieldByName(QStringLiteral("CP_DESCRICAO"))->SetAsString(QStringLiteral("Dez parcelas"));
    cp->Post();
    // The refusal is not thrown: it is counted in the result and passed to OnReconcileError, which
    // shows the box checked below.
    EXPECT_GT(cp->ApplyUpdates(0), 0);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Exceção do Servidor"));
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("KEY VIOLATION"))) << caixas.last().text.toStdString();
    EXPECT_GT(cp->ChangeCount(), 0);
}

TEST_F(Modulo, InsertDefaults)
{
    struct Caso {
        TClientDataSet* ds;
        std::vector<std::pair<const char*, QVariant>> valores;
    };
    // The table is filled inside the test because it needs the module's datasets and the session,
    // which are ready only after SetUp. New rows start with code 0; a field not listed here isn't
    // compared.
    const Caso casos[] = {
        {fin->cdsCategoria, {{"CATCODIGO", 0}, {"CLICODIGO", Sessao.CliCodigo}}},
        {fin->cdsCentroCusto, {{"CCUCODIGO", 0}, {"CLICODIGO", Sessao.CliCodigo}}},
        {fin->cdsCondPagamento,
            {{"CP_CODIGO", 0}, {"CLICODIGO", Sessao.CliCodigo}, {"CP_QTDADE", 0}, {"CP_TODODIA", 0}}},
        {fin->cdsContaCorrente,
            {{"CCOCODIGO", 0}, {"CLICODIGO", Sessao.CliCodigo}, {"NUCCODIGO", 0}, {"CCOEMITEBOLETO", 0},
                {"CCOHOMOLOGADO", 0}, {"CCOTIPO", 0}, {"CCOATIVO", 1}}},
        {fin->cdsTipoMovimento,
            {{"TMVCODIGO", 0}, {"CLICODIGO", Sessao.CliCodigo}, {"TMVMOVIMENTACAIXA", 0}, {"TMVSINAL", 1},
                {"TMVACAOMOV", 1}}},
        {fin->cdsLancamentoTitulo,
            {{"LANCODIGO", 0}, {"CLICODIGO", Sessao.CliCodigo}, {"NUCCODIGO", 1},
                {"LANDATAINCLUSAO", QDateTime(qv::sys::Clock::today(), QTime(0, 0))}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ds->objectName().toStdString());
        c.ds->Close();
        const bool titulo = c.ds == fin->cdsLancamentoTitulo;
        // The titles are opened by núcleo, the five registers by customer, so the parameter name
        // and its value must be switched together.
        c.ds->Params()
            .ParamByName(titulo ? QStringLiteral("NUCCODIGO") : QStringLiteral("CLICODIGO"))
            .SetAsInteger(titulo ? 1 : Sessao.CliCodigo);
        c.ds->Open();
        c.ds->Append();
        for (const auto& [campo, valor] : c.valores)
            EXPECT_EQ(c.ds->FieldByName(QLatin1String(campo))->Value(), valor) << campo;
        c.ds->Cancel();
    }
    // An attachment takes the current title's code.
    executa(QStringLiteral(
                "INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO) VALUES (22610, ?, 1, 'R')"),
        {Sessao.CliCodigo});
    // The title has to be open and current before the attachment is appended, since the new row
    // takes its LANCODIGO from it.
    reabre(fin->cdsLancamentoTitulo, {{"NUCCODIGO", 1}, {"TP1", 1}, {"LANCODIGO", 22610}});
    reabre(fin->cdsLancamentoComp, {{"LANCODIGO", 22610}});
    fin->cdsLancamentoComp->Append();
    EXPECT_EQ(fin->cdsLancamentoComp->FieldByName(QStringLiteral("LCP"))->AsInteger(), 0);
    EXPECT_EQ(fin->cdsLancamentoComp->FieldByName(QStringLiteral("LANCODIGO"))->AsInteger(), 22610);
    fin->cdsLancamentoComp->Cancel();
}

TEST_F(Modulo, AfterScrollRefreshesDetailsUnlessControlsAreDisabled)
{
    semTitulosDaDemo();
    for (int i = 0; i < 3; ++i) {
        // Codes and due dates rise together, from 22620 due on 1 May to 22622 on 3 May, so
        // ordering by either gives the sequence the checks below rely on. LANVALOR 20000 is
        // 200,00.
        executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, LANVALOR, "
                               "LANDATAVENCIMENTO) VALUES (?, ?, 1, 'R', 20000, ?)"),
            {22620 + i, Sessao.CliCodigo, QStringLiteral("2026-05-0%1T00:00:00").arg(i + 1)});
        executa(QStringLiteral("INSERT INTO FINLANCAMENTOCENTROCUSTO (LCCCODIGO, LANCODIGO, CCUCODIGO, LCCPERCENTUAL) "
                               "VALUES (?, ?, 22501, ?)"),
            {22620 + i, 22620 + i, 250000 * (i + 1)}); // 25 %, 50 %, 75 % at four decimals
    }
    TClientDataSet* t = fin->cdsLancamentoTitulo;
    // This dataset isn't opened by the case: opening and scrolling the titles refreshes it through
    // the module's hook, with the current title's code.
    TClientDataSet* cc = fin->cdsLancamentoCentroCusto;
    reabre(t, {{"NUCCODIGO", 1}});
    ASSERT_EQ(t->RecordCount(), 3);
    t->First();
    EXPECT_EQ(cc->FieldByName(QStringLiteral("LANCODIGO"))->AsInteger(), 22620);
    // 25 % of 200,00 is 50,00; the joined description and the aggregate.
    EXPECT_EQ(cc->FieldByName(QStringLiteral("CalcValor"))->AsDecimal(), Decimal(5000, 2));
    EXPECT_EQ(cc->FieldByName(QStringLiteral("CCUDESCRICAO"))->AsString(), QStringLiteral("Clínica"));
    t->Next();
    EXPECT_EQ(cc->FieldByName(QStringLiteral("LANCODIGO"))->AsInteger(), 22621);
    EXPECT_EQ(cc->FieldByName(QStringLiteral("CalcValor"))->AsDecimal(), Decimal(10000, 2));

    // A loop with controls disabled leaves the split on the title it started on.
    t->DisableControls();
    // The loop ends on 22622, yet the split must still show 22621: the hook skips its refresh
    // while controls are disabled, and EnableControls doesn't make up for it. Code that needs the
    // split after such a loop has to scroll the titles once more.
    for (t->First(); !t->Eof(); t->Next()) { }
    t->EnableControls();
    EXPECT_EQ(cc->FieldByName(QStringLiteral("LANCODIGO"))->AsInteger(), 22621);

    // The billing's items and stored files follow the billing.
    executa(QStringLiteral("INSERT INTO FATFINANCEIRO (FATCODIGO, NUCCODIGO, CLICODIGO, FATORIGEM, FATBRUTO, "
                           "FATFINANCEIRO, FATDATA) VALUES (22630, 1, ?, 'P', 12345, 0, '2026-05-01T00:00:00')"),
        {Sessao.CliCodigo});
    executa(QStringLiteral("INSERT INTO FATFINANCEIROITEM (FAICODIGO, FAIORIGEM, FAICHAVE1, FATCODIGO, FAIVALOR) "
                           "VALUES (22630, 'ATENDIMENTO', 5, 22630, 12345)"));
    // Opening the billing is enough to bring in two details: its items in this module and its
    // stored files in dmArqMain, which is another module.
    reabre(fin->cdsFaturamento, {{"NUCCODIGO", 1}, {"TP", 1}, {"FATCODIGO", 22630}});
    ASSERT_EQ(fin->cdsFaturamento->RecordCount(), 1);
    EXPECT_EQ(fin->cdsFaturamento->FieldByName(QStringLiteral("DescOrigem"))->AsString(), QStringLiteral("Pagar"));
    EXPECT_EQ(fin->cdsFaturamento->FieldByName(QStringLiteral("FATBRUTO"))->AsDecimal(), Decimal(12345, 2));
    EXPECT_EQ(fin->cdsFaturamentoItem->FieldByName(QStringLiteral("FAICHAVE1"))->AsInteger(), 5);
    EXPECT_EQ(fin->cdsFaturamentoItem->FieldByName(QStringLiteral("FAIVALOR"))->AsDecimal(), Decimal(12345, 2));
    TClientDataSet* arquivos = dmArqMain->cdsNucArquivos;
    // No file was stored for this billing, so the check is on the parameters the hook left: the
    // table name, the billing's code as CHAVE1, TP 2, and CHAVE2 null. The dataset must be open
    // all the same.
    EXPECT_TRUE(arquivos->Active());
    EXPECT_EQ(arquivos->Params().ParamByName(QStringLiteral("ARQTABELA")).AsString(), QStringLiteral("ADMFATURAMENTO"));
    EXPECT_EQ(arquivos->Params().ParamByName(QStringLiteral("CHAVE1")).AsInteger(), 22630);
    EXPECT_EQ(arquivos->Params().ParamByName(QStringLiteral("TP")).AsInteger(), 2);
    EXPECT_TRUE(arquivos->Params().ParamByName(QStringLiteral("CHAVE2")).IsNull());
}

TEST_F(Modulo, CalculatedFields)
{
    semTitulosDaDemo();
    // The day is read once from the program's clock, and the due dates are counted from it, so the
    // expected days late hold whatever the date.
    const QDate hoje = qv::sys::Clock::today();
    // The report's titles: due yesterday with 10,00 open, the same settled, due
    // tomorrow, without a due date.
    const struct {
        // Amounts are in hundredths. 22643 has 5000 - 4000 = 1000 open, so a part payment leaves
        // it late by its full 10 days; 22641 is paid in full and counts no days although due
        // yesterday. 22644 is due today: already "Atrasado", but with 0 days.
        int codigo;
        QVariant vencimento;
        qint64 valor, pago;
        int dias;
        const char* situacao;
    } casos[] = {
        {22640, hoje.addDays(-1), 1000, 0, 1, "Atrasado"},
        {22641, hoje.addDays(-1), 1000, 1000, 0, "Liquidado"},
        {22642, hoje.addDays(1), 1000, 0, 0, "Aberto"},
        {22643, hoje.addDays(-10), 5000, 4000, 10, "Atrasado"},
        {22644, hoje, 1000, 0, 0, "Atrasado"},
    };
    for (const auto& c : casos)
        executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, LANNUMERO, "
                               "LANDATAVENCIMENTO, LANVALOR, LANVALORPAGO) VALUES (?, ?, 1, 'R', ?, ?, ?, ?)"),
            {c.codigo, Sessao.CliCodigo, QString::number(c.codigo),
                c.vencimento.toDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00"), c.valor, c.pago});
    TClientDataSet* r = fin->cdsRelTitulo;
    reabre(r, {{"NUCCODIGO", 1}, {"TP", 3}, {"TPDATA", 5}, {"SITUACAO", 3}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        ASSERT_TRUE(r->Locate(QStringLiteral("LANNUMERO"), QString::number(c.codigo)));
        EXPECT_EQ(r->FieldByName(QStringLiteral("CalcDiaAtraso"))->AsInteger(), c.dias);
        EXPECT_EQ(r->FieldByName(QStringLiteral("CalcSituacao"))->AsString(), QLatin1String(c.situacao));
    }
    // Only the open ones.
    reabre(r, {{"NUCCODIGO", 1}, {"TP", 3}, {"TPDATA", 5}, {"SITUACAO", 1}});
    // Four of the five stay: 22641, with 1000 paid of 1000, drops out. The exact count needs the
    // demo's titles gone, hence the call at the start.
    EXPECT_EQ(r->RecordCount(), 4);

    // The movement type's action, 1 to 7 and beyond.
    const char* acoes[] = {"", "Inclusão", "Baixa", "Estorno", "Desconto", "Juros", "Multa", "Acrescimo", ""};
    // The ends of the range are tried too: 0 and 8 have no description and give an empty text. The
    // function is static, so it is called without a module instance.
    for (int a = 0; a <= 8; ++a)
        EXPECT_EQ(TdmArqFinanceiro::DescricaoAcaoMovimento(a), QString::fromUtf8(acoes[a])) << a;
    executa(QStringLiteral("INSERT INTO FINTIPOMOVIMENTO (TMVCODIGO, CLICODIGO, TMVDESCRICAO, TMVACAOMOV) VALUES "
                           "(22640, ?, 'Ajuste', 8)"),
        {Sessao.CliCodigo});
    // Both movements hang on title 22640; one uses the type just added, the other type 22501,
    // whose action must read "Baixa".
    executa(QStringLiteral("INSERT INTO FINLANCAMENTOMOV (MVTCODIGO, CLICODIGO, LANCODIGO, TMVCODIGO, MVTVALOR) "
                           "VALUES (22640, ?, 22640, 22640, 100), (22641, ?, 22640, 22501, 900)"),
        {Sessao.CliCodigo, Sessao.CliCodigo});
    reabre(fin->cdsLancamentoMov, {{"LANCODIGO", 22640}});
    ASSERT_TRUE(fin->cdsLancamentoMov->Locate(QStringLiteral("MVTCODIGO"), 22640));
    EXPECT_EQ(fin->cdsLancamentoMov->FieldByName(QStringLiteral("TMVTIPODESC"))->AsString(), QString());
    ASSERT_TRUE(fin->cdsLancamentoMov->Locate(QStringLiteral("MVTCODIGO"), 22641));
    EXPECT_EQ(fin->cdsLancamentoMov->FieldByName(QStringLiteral("TMVTIPODESC"))->AsString(), QStringLiteral("Baixa"));

    // The title's kind.
    reabre(fin->cdsLancamentoTitulo, {{"NUCCODIGO", 1}, {"TP1", 1}, {"LANCODIGO", 22640}});
    EXPECT_EQ(fin->cdsLancamentoTitulo->FieldByName(QStringLiteral("LANTIPODESC"))->AsString(),
        QStringLiteral("Recebimento"));
}
