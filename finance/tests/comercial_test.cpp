// The commercial data module against the stand-in: every dataset opened on the
// server, each query the screens ask for as a table of arguments against the
// demo pre-clients, actions and quotes (which rows, in which order; typed texts
// with quotes, percent signs and SQL only compared), the hooks and defaults, the
// calculated fields, the line totals and both sums, the quote numbers the server
// gives per núcleo and year, and the rows the server refuses.
#include "core/datamodules/ArqMain.h"
#include "core/registro/modulos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/catalog/builtin.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"
#include "registry/testing/servidor.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using qv::data::Decimal;
using qv::data::TClientDataSet;
namespace nc = catalogo::ArqComercial;

namespace {

// Each test gets a fresh server from the base fixture and a fresh module on top of it. SetUp trims
// the demo rows, sets the núcleo and creates the module; the helpers below read results either
// through the datasets or straight from the server's database.
class Comercial : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone, so the failure
        // has to be asked for here; going on would use a server that may not be running.
        if (HasFatalFailure())
            return;
        // SetUp runs before every test of the fixture, while the registration outlives them. The
        // static flag makes it happen once per process.
        static bool registrado = false;
        if (!registrado) {
            RegistraModuloDados<TdmArqComercial>(QStringLiteral("Teste Comercial"), QStringLiteral("TdmArqComercial"),
                QStringLiteral("dmArqComercial"), &dmArqComercial, false);
            registrado = true;
        }
        // The lists below are the pre-clients' demo; the sales actions' demo rows
        // (codes 32500 to 32599, walked in their own tests) are left aside.
        {
            // The lock is held until the block ends, so all the deletes run as one stretch with
            // nobody else who takes the mutex in between.
            std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
            // The quote's dependent tables are emptied first and COMORCAMENTO last, followed by
            // the actions and pre-clients that quotes point to. BETWEEN includes both ends, so
            // 32500 and 32599 go too. Leaving rows here would add codes to the exact lists the
            // tests compare.
            for (const char* t : {"COMORCAMENTOHISTORICO", "COMORCAMENTOPAGAMENTO", "COMORCAMENTOEXAME",
                     "COMORCAMENTOSERVICO", "COMVENDORCAMENTO", "COMORCAMENTO"})
                server->db().exec(
                    QStringLiteral("DELETE FROM %1 WHERE CDONUMERO BETWEEN 32500 AND 32599").arg(QLatin1String(t)));
            server->db().exec(QStringLiteral("DELETE FROM COMACOES WHERE CEACODIGO BETWEEN 32500 AND 32599"));
            server->db().exec(QStringLiteral("DELETE FROM COMCLIENTE WHERE CEPCODIGO BETWEEN 32500 AND 32599"));
        }
        // Set before the module exists, because the insert defaults and the seller query take the
        // núcleo from the session and the tests expect 1 there.
        Sessao.NucCodigo = 1;
        // Creates what was registered under this same text and fills the global dmArqComercial
        // through the pointer given at registration. The text must match the one in
        // RegistraModuloDados.
        qv::core::CriaModulos(QStringLiteral("Teste Comercial"));
        ASSERT_NE(dmArqComercial, nullptr);
        com = dmArqComercial;
    }
    void TearDown() override
    {
        // The module goes before the server its datasets talk to. Clearing the global lets the
        // ASSERT_NE of the next SetUp prove a new creation and not a leftover pointer; after a
        // SetUp that stopped early the delete of a null pointer does nothing.
        delete dmArqComercial;
        dmArqComercial = nullptr;
        com = nullptr;
        registrotest::Servidor::TearDown();
    }
    // Reads one value directly from the server's database, past the client datasets, so a test can
    // tell what was really stored from what the client merely holds. Values for the question marks
    // go in v.
    QVariant banco(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
        return server->db().scalar(sql, v);
    }
    // The values of a field of every row, in the dataset's order.
    static QStringList coluna(TClientDataSet* ds, const char* campo)
    {
        // Open makes the helper usable right after a MontaSQL call, which leaves the dataset
        // closed. The walk ends at Eof, so a caller that needs a certain row must position again
        // afterwards.
        ds->Open();
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String(campo))->AsString();
        return r;
    }
    // Flattens a result to one string: fields joined by a slash, rows by a space, in the dataset's
    // order. Two rows of number, year and revision read "1/26/0 3/25/0", and an empty result gives
    // an empty string. Calculated fields can be asked for like stored ones.
    static QString junta(TClientDataSet* ds, std::initializer_list<const char*> campos)
    {
        ds->Open();
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList l;
            for (const char* c : campos)
                l << ds->FieldByName(QLatin1String(c))->AsString();
            r << l.join(QLatin1Char('/'));
        }
        return r.join(QLatin1Char(' '));
    }
    static QDateTime dia(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

    TdmArqComercial* com = nullptr;
    // Collects the texts of message boxes while the test runs. The refusals of ApplyUpdates are
    // checked through it, and it is printed when an update fails unexpectedly.
    qv::ScopedMessageRecorder caixas;
};

} // namespace

TEST_F(Comercial, TheCatalogValidatesAndEveryDatasetOpensWithoutACommandText)
{
    EXPECT_NO_THROW(qv::catalog::builtin());
    // The count is exact, so a dataset added to or removed from the module has to be reflected
    // here. ASSERT stops the test before the loop works on an unexpected list.
    ASSERT_EQ(com->DataSets().size(), 30);
    for (TClientDataSet* ds : com->DataSets()) {
        SCOPED_TRACE(ds->objectName().toStdString());
        ds->Close();
        // Just the núcleo and client parameters receive values; others stay as the module left
        // them, and the dataset must open even so.
        for (int i = 0; i < ds->Params().Count(); ++i) {
            qv::data::TParam& p = ds->Params()[i];
            const QString n = p.Name.toUpper();
            if (n == QLatin1String("NUCCODIGO"))
                p.SetAsInteger(1);
            else if (n == QLatin1String("CLICODIGO"))
                p.SetAsInteger(Sessao.CliCodigo);
        }
        // Without a provider there is nothing to fetch, so the dataset is created in memory from
        // its field definitions. One with no fields at all is skipped, since there is nothing to
        // build, and neither kind reaches the Open and Tag checks below.
        if (ds->ProviderName().isEmpty()) {
            if (ds->FieldDefs().Count() > 0 || ds->FieldCount() > 0) {
                EXPECT_NO_THROW(ds->CreateDataSet());
            }
            continue;
        }
        EXPECT_NO_THROW(ds->Open());
        EXPECT_TRUE(ds->Active());
        // The tag-0 datasets carry the module's hooks; cdsPesqVendedor only its own.
        EXPECT_EQ(ds->Tag, ds == com->cdsPesqVendedor ? 1 : 0);
    }
    // The session user's row carries no password, salt or mail credential.
    com->cdsConsultaUsuario->Close();
    nc::cdsConsultaUsuario(com->cdsConsultaUsuario).Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    com->cdsConsultaUsuario->Open();
    ASSERT_EQ(com->cdsConsultaUsuario->RecordCount(), 1);
    // The check goes by field name over whatever columns the server sends, so a column added later
    // with SENHA, SALT or SMTP in its name fails here. USUUSUARIOEMAIL is compared whole, which
    // leaves other e-mail columns allowed.
    for (int i = 0; i < com->cdsConsultaUsuario->FieldCount(); ++i) {
        const QString n = com->cdsConsultaUsuario->Field(i)->FieldName();
        EXPECT_FALSE(n.contains(QLatin1String("SENHA")) || n.contains(QLatin1String("SALT"))
            || n.contains(QLatin1String("SMTP")) || n == QLatin1String("USUUSUARIOEMAIL"))
            << n.toStdString();
    }
    // Report templates find the module's datasets by their catalog names.
    for (const char* nome : {"cdsConsultaUsuario", "cdsRelatorioAcoes", "cdsCadClienteRel", "cdsCadClienteContato",
             "cdsCadCliente", "cdsOrcamento", "cdsServicosOrcamentoRelatorio", "cdsExamesOrcamentoRelatorio",
             "cdsTotaisOrcamento", "cdsParcelaOrcamentoRelatorio"})
        EXPECT_NE(com->AchaDataSet(QLatin1String(nome)), nullptr) << nome;
}

TEST_F(Comercial, PreClientsActionsAndQuotesAreFoundByWhatTheScreensPass)
{
    // One row of the table: monta prepares the query, ds is the dataset that call prepares, and
    // campo is the column whose values must equal esperado. ds has to match the call inside monta,
    // otherwise a dataset left by an earlier case would be read.
    struct Caso {
        const char* nome;
        std::function<void()> monta;
        TClientDataSet* ds;
        const char* campo;
        QStringList esperado;
        bool ordenado; // the provider's order (otherwise compared as a set)
    };
    // If this text were pasted into the SQL, the quote would end the literal and OR 1=1 would
    // bring back every row. Bound as a value it matches no name, hence the empty list expected.
    const QString injecao = QStringLiteral("' OR 1=1 --");
    // The special characters show their literal meaning by count: as LIKE wildcards "%" and "_"
    // would match any filled name, yet one finds 24004 alone and the other nothing. Two texts
    // narrow the result together, so "ltda" with "Pão" leaves 24001. Eight digits of a CNPJ find
    // nothing, while the full 98765432000198 finds 24002. For action types "pro" finds 6, but
    // "contato" finds nothing although "Primeiro contato" contains it.
    const Caso casos[] = {
        // Pre-clients: with no code and no text every one of the núcleo (the
        // pre-client register's demo rows, 31001 on, among them).
        {"every pre-client", [&] { com->MontaSQLCadCliente(0, 1, "", "", ""); }, com->cdsCadCliente, "CEPCODIGO",
            {"24001", "24002", "24003", "24004", "31001", "31002", "31003", "31004", "31005"}, false},
        {"one code", [&] { com->MontaSQLCadCliente(24002, 1, "", "", ""); }, com->cdsCadCliente, "CEPCODIGO", {"24002"},
            false},
        {"a name with a quote", [&] { com->MontaSQLCadCliente(0, 1, "LUZIA D'Á", "", ""); }, com->cdsCadCliente,
            "CEPCODIGO", {"24003"}, false},
        {"a percent sign is a character", [&] { com->MontaSQLCadCliente(0, 1, "%", "", ""); }, com->cdsCadCliente,
            "CEPCODIGO", {"24004"}, false},
        {"an underscore is a character", [&] { com->MontaSQLCadCliente(0, 1, "_", "", ""); }, com->cdsCadCliente,
            "CEPCODIGO", {}, false},
        {"SQL is only compared", [&] { com->MontaSQLCadCliente(0, 1, injecao, "", ""); }, com->cdsCadCliente,
            "CEPCODIGO", {}, false},
        {"trade name and razão social together", [&] { com->MontaSQLCadCliente(0, 1, "ltda", "Pão", ""); },
            com->cdsCadCliente, "CEPCODIGO", {"24001"}, false},
        {"the CNPJ is equal, not contained", [&] { com->MontaSQLCadCliente(0, 1, "", "", "12345678"); },
            com->cdsCadCliente, "CEPCODIGO", {}, false},
        {"the CNPJ", [&] { com->MontaSQLCadCliente(0, 1, "", "", "98765432000198"); }, com->cdsCadCliente, "CEPCODIGO",
            {"24002"}, false},
        {"the sheet's copy", [&] { com->MontaSQLCadCliente(24001, 1, "", "", "", com->cdsCadClienteRel); },
            com->cdsCadClienteRel, "CNADESCRICAO",
            {"Fabricação de produtos de padaria e confeitaria com predominância de produção própria"}, false},
        {"contacts", [&] { com->MontaSQLCadClienteContato(24001); }, com->cdsCadClienteContato, "CECNOME",
            {"Marcos Pereira", "Ana Souza"}, true},
        // Action types: the code, or the descriptions beginning with the text.
        {"every action", [&] { com->MontaSQLCadAcoes(0, "  "); }, com->cdsCadAcoes, "CEACODIGO",
            {"1", "2", "3", "4", "5", "6", "7"}, true},
        {"one action", [&] { com->MontaSQLCadAcoes(3, ""); }, com->cdsCadAcoes, "CEACODIGO", {"3"}, true},
        {"a prefix in any case", [&] { com->MontaSQLCadAcoes(0, "pro"); }, com->cdsCadAcoes, "CEACODIGO", {"6"}, true},
        {"a prefix, not a part", [&] { com->MontaSQLCadAcoes(0, "contato"); }, com->cdsCadAcoes, "CEACODIGO", {}, true},
        {"a percent sign in a prefix", [&] { com->MontaSQLCadAcoes(0, "%"); }, com->cdsCadAcoes, "CEACODIGO", {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.monta();
        // MontaSQL must leave the dataset closed. Many cases share one dataset, and if it stayed
        // open the Open in coluna would keep showing the rows of the case before.
        EXPECT_FALSE(c.ds->Active());
        QStringList lidos = coluna(c.ds, c.campo);
        QStringList esperado = c.esperado;
        // Both sides are sorted as text when the order is not promised, so a missing, extra or
        // repeated row still fails while a different order does not.
        if (!c.ordenado) {
            lidos.sort();
            esperado.sort();
        }
        EXPECT_EQ(lidos, esperado);
    }
    // The main contact comes with the pre-client.
    com->MontaSQLCadCliente(24001, 1, "", "", "");
    // Pre-client 24001 has two contacts, Marcos Pereira and Ana Souza, yet one row is expected:
    // the join must bring the main contact without doubling the pre-client.
    EXPECT_EQ(junta(com->cdsCadCliente, {"CECNOME", "CECNUMERO", "CECEMAIL"}),
        "Marcos Pereira/11 32145566/marcos@paodourado.example");
}

// Unlike the pre-client table, every case here compares the order of the rows as well, together
// with several fields per row.
TEST_F(Comercial, QuotesAndTheirRecordsComeInTheirOrder)
{
    struct Caso {
        const char* nome;
        std::function<void()> monta;
        TClientDataSet* ds;
        // The lists live as long as casos because the array is initialised directly from braces.
        // Storing a Caso elsewhere, or building one in a function and returning it, would leave
        // this member pointing at an array that is gone.
        std::initializer_list<const char*> campos;
        const char* esperado;
    };
    // The year is accepted as 25 or 2025, and 0 means any year. Revision 0 does not narrow: quote
    // 1 of 2025 then gives revisions 1 and 0, while revision 1 gives that one alone. In the agenda
    // a missing date and 30/12/1899 both mean now, giving actions 6 and 2; the end of 2025 leaves
    // just 2, and the year 2100 adds 3 in front.
    const Caso casos[] = {
        // Number 0 and no text: year and revision are left aside, newest first.
        {"every quote", [&] { com->MontaSQLOrcamento(0, 1, 25, 1, "", "", ""); }, com->cdsOrcamento,
            {"CDONUMERO", "CDOANO", "CDOREVISAO"}, "1/26/0 3/25/0 2/25/0 1/25/1 1/25/0"},
        {"a number in any year", [&] { com->MontaSQLOrcamento(1, 1, 0, 0, "", "", ""); }, com->cdsOrcamento,
            {"CDONUMERO", "CDOANO", "CDOREVISAO"}, "1/26/0 1/25/1 1/25/0"},
        {"a number of a year", [&] { com->MontaSQLOrcamento(1, 1, 2025, 0, "", "", ""); }, com->cdsOrcamento,
            {"CDONUMERO", "CDOANO", "CDOREVISAO"}, "1/25/1 1/25/0"},
        {"one revision", [&] { com->MontaSQLOrcamento(1, 1, 25, 1, "", "", ""); }, com->cdsOrcamento,
            {"CDONUMERO", "CDOANO", "CDOREVISAO"}, "1/25/1"},
        {"a text and a year", [&] { com->MontaSQLOrcamento(0, 1, 26, 0, "Ltda", "", ""); }, com->cdsOrcamento,
            {"CDONUMERO", "CDOANO", "CEPRAZAOSOCIAL"}, "1/26/Transportadora 100% Rápida Ltda"},
        {"the pre-client's CNPJ", [&] { com->MontaSQLOrcamento(0, 1, 0, 0, "", "", "98765432000198"); },
            com->cdsOrcamento, {"CDONUMERO", "Status"}, "2/Finalizado com Sucesso"},
        {"a quote in a trade name", [&] { com->MontaSQLOrcamento(0, 1, 0, 0, "", "luzia d'", ""); }, com->cdsOrcamento,
            {"CDONUMERO", "Status"}, "3/Finalizado sem Sucesso"},
        {"sellers of a quote", [&] { com->MontaSQLVendOrcamento(1, 1, 25); }, com->cdsVendOrcamento,
            {"USUVENDCODIGO", "CVOATIVO"}, "24001/1 24002/0"},
        // The history belongs to the quote across its revisions: once each, newest first.
        {"history", [&] { com->MontaSQLOrcamentoHistorico(1, 1, 25); }, com->cdsAcoesOrcamento,
            {"COHCODIGO", "CEADESCRICAO", "USUNOME", "CEPRAZAOSOCIAL"},
            "2/Envio de proposta/Paulo Henrique Vendas/Padaria Pão Dourado Ltda "
            "1/Primeiro contato/Paulo Henrique Vendas/Padaria Pão Dourado Ltda"},
        {"service lines", [&] { com->MontaSQLOrcamentoServico(1, 25, 1, 1); }, com->cdsOrcamentoServico,
            {"SERNOMEINTERNO", "Total", "tipoFaturamento"},
            "PGR/1350/Única LTCAT/1050/Única PCMSO/900/Mensal Exame clínico/270/Mensal per Capta"},
        {"exam lines", [&] { com->MontaSQLOrcamentoExame(1, 25, 1, 1); }, com->cdsOrcamentoExame,
            {"EXACODIGO", "Total"}, "506/485 508/541,79"},
        {"instalments", [&] { com->MontaSQLParcelaOrcamentoServico(1, 25, 1, 1); }, com->cdsParcelaOrcamentoServico,
            {"OCPPARCELA", "OCPVALOR"}, "1/1000 2/1000"},
        {"an instalment's descriptions", [&] { com->MontaSQLDescricaoParcela(1); }, com->cdsDescricaoParcelaOrcamento,
            {"NUCCODIGO", "ODPDESCRICAO"}, "1/Entrada dos programas (PGR e LTCAT)"},
        // The agenda: pending actions of open quotes, latest first; with no date up to now.
        {"the agenda up to now", [&] { com->MontaSQLAcoesAgendadas(QDateTime(), 0, 1); }, com->cdsAcoesAgendadas,
            {"COHCODIGO", "CDONUMERO", "CDOANO", "USUNOME"},
            "6/1/26/Renata Alves Comercial 2/1/25/Paulo Henrique Vendas"},
        {"the agenda at the zero date", [&] { com->MontaSQLAcoesAgendadas(dia(1899, 12, 30), 0, 1); },
            com->cdsAcoesAgendadas, {"COHCODIGO"}, "6 2"},
        {"the agenda up to a date", [&] { com->MontaSQLAcoesAgendadas(dia(2025, 12, 31), 0, 1); },
            com->cdsAcoesAgendadas, {"COHCODIGO", "CEADESCRICAO"}, "2/Envio de proposta"},
        {"the agenda far ahead", [&] { com->MontaSQLAcoesAgendadas(dia(2100, 1, 1), 0, 1); }, com->cdsAcoesAgendadas,
            {"COHCODIGO"}, "3 6 2"},
        {"one seller's agenda", [&] { com->MontaSQLAcoesAgendadas(QDateTime(), 24001, 1); }, com->cdsAcoesAgendadas,
            {"COHCODIGO", "USUVENDCODIGO"}, "2/24001"},
        // Actions per seller: realised in the period, by login, quote and date.
        {"actions of the year", [&] { com->MontaSQLRelatorioAcoes(dia(2025, 1, 1), dia(2025, 12, 31), 0); },
            com->cdsRelatorioAcoes, {"VENDEDOR", "NOORCAMENTO", "DESCRICAOACAO", "RZSOCIALCLIENTE"},
            "paulo.vendas/1/Primeiro contato/Padaria Pão Dourado Ltda "
            "renata.vendas/2/Contrato fechado/Construtora Horizonte S.A."},
        {"one seller's actions", [&] { com->MontaSQLRelatorioAcoes(dia(2025, 1, 1), dia(2025, 12, 31), 24002); },
            com->cdsRelatorioAcoes, {"NOORCAMENTO", "PCFECHAMENTO"}, "2/100"},
        {"no actions in the period", [&] { com->MontaSQLRelatorioAcoes(dia(2024, 1, 1), dia(2024, 12, 31), 0); },
            com->cdsRelatorioAcoes, {"NOORCAMENTO"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.monta();
        EXPECT_FALSE(c.ds->Active());
        // Totals read through AsString carry a decimal comma, as in 508/541,79, which is why the
        // expected text differs from the point used by Decimal further down. fromUtf8 keeps the
        // accents of the expected names.
        EXPECT_EQ(junta(c.ds, c.campos), QString::fromUtf8(c.esperado));
    }
}

TEST_F(Comercial, TheInsertDefaultsAndCalculatedFields)
{
    // A new quote: the year's two digits, the session's núcleo, user and day.
    com->MontaSQLOrcamento(0, 1, 0, 0, "", "", "");
    // The catalog wrapper adds typed field accessors over the same dataset, so Append through o
    // and a read through com->cdsOrcamento see one and the same row and cursor.
    const nc::cdsOrcamento o(com->cdsOrcamento);
    o->Open();
    o->Append();
    const QDate hoje = qv::sys::Clock::today();
    // The year is kept as two characters with a leading zero, so 2005 must give "05" and not "5".
    // The field is text, and a missing zero would break both comparison and order.
    EXPECT_EQ(o.CDOANO()->AsString(), QStringLiteral("%1").arg(hoje.year() % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(o.NUCCODIGO()->AsInteger(), 1);
    EXPECT_EQ(o.USUCODIGO()->AsInteger(), Sessao.UsuCodigo);
    EXPECT_EQ(o.CDODATAINCLUSAO()->AsDateTime().date(), hoje);
    EXPECT_TRUE(o.CDONUMERO()->IsNull()); // the server's, once applied
    // Cancel throws the new row away before anything is posted, so the later Locate and the list
    // of statuses see the demo quotes alone.
    o->Cancel();
    EXPECT_EQ(TdmArqComercial::AnoOrcamento(2021), "21");
    EXPECT_EQ(TdmArqComercial::AnoOrcamento(2005), "05");
    EXPECT_EQ(TdmArqComercial::AnoOrcamento(21), "21");

    // Editing a quote dates its update.
    ASSERT_TRUE(o->Locate(QStringLiteral("CDONUMERO;CDOANO;CDOREVISAO"), QVariantList{1, "26", 0}));
    o->Edit();
    EXPECT_EQ(o.CDODATAATUALIZACAO()->AsDateTime().date(), hoje);
    o->Cancel();

    // The statuses: finalised with 100 is a success, with anything else not;
    // without a date it is open whatever its percentage.
    const struct {
        QDateTime data;
        int pc;
        const char* status;
    } status[] = {{dia(2025, 4, 10), 100, "Finalizado com Sucesso"}, {dia(2025, 4, 10), 0, "Finalizado sem Sucesso"},
        {dia(2025, 4, 10), -1, "Finalizado sem Sucesso"}, {QDateTime(), 100, "Em Aberto"},
        {dia(1899, 12, 30), 100, "Em Aberto"}, {QDateTime(), 0, "Em Aberto"}};
    // The day 30/12/1899 is the zero of the TDateTime format and counts as no date, so it gives
    // "Em Aberto" even with 100 percent. The -1 shows that a negative percentage on a dated quote
    // falls on the unsuccessful side.
    for (const auto& s : status)
        EXPECT_EQ(TdmArqComercial::StatusOrcamento(s.data, s.pc), QString::fromUtf8(s.status)) << s.status;
    EXPECT_EQ(junta(o, {"CDONUMERO", "CDOANO", "CDOREVISAO", "Status"}),
        "1/26/0/Em Aberto 3/25/0/Finalizado sem Sucesso 2/25/0/Finalizado com Sucesso 1/25/1/Em Aberto "
        "1/25/0/Em Aberto");

    // Action types: "Sim"/"Não" of the two flags; a new one active, not finalising.
    com->MontaSQLCadAcoes(0, "");
    // Action 7 is inactive and still listed, so the query does not filter by the active flag; the
    // screens get it with "Não" in Status.
    EXPECT_EQ(junta(com->cdsCadAcoes, {"CEACODIGO", "Status", "Finalizadora"}),
        "1/Sim/Não 2/Sim/Não 3/Sim/Não 4/Sim/Não 5/Sim/Sim 6/Sim/Sim 7/Não/Não");
    // Append relies on the dataset having been opened by the junta call just above.
    com->cdsCadAcoes->Append();
    const nc::cdsCadAcoes a(com->cdsCadAcoes);
    EXPECT_EQ(a.CEACODIGO()->AsInteger(), 0);
    EXPECT_EQ(a.CEAATIVO()->AsInteger(), 1);
    EXPECT_EQ(a.CEAFINALIZA()->AsInteger(), 0);
    com->cdsCadAcoes->Cancel();

    // Sellers and actions of a quote.
    com->MontaSQLVendOrcamento(1, 1, 26);
    com->cdsVendOrcamento->Open();
    com->cdsVendOrcamento->Append();
    const nc::cdsVendOrcamento v(com->cdsVendOrcamento);
    EXPECT_EQ(v.NUCCODIGO()->AsInteger(), 1);
    EXPECT_EQ(v.CVOATIVO()->AsInteger(), 1);
    EXPECT_EQ(v.CVODTINCLUSAO()->AsDateTime().date(), hoje);
    com->cdsVendOrcamento->Cancel();
    com->MontaSQLOrcamentoHistorico(1, 1, 26);
    com->cdsAcoesOrcamento->Open();
    com->cdsAcoesOrcamento->Append();
    const nc::cdsAcoesOrcamento h(com->cdsAcoesOrcamento);
    EXPECT_EQ(h.COHUSUARIOINCLUSAO()->AsInteger(), Sessao.UsuCodigo);
    EXPECT_EQ(h.NUCCODIGO()->AsInteger(), 1);
    EXPECT_EQ(h.COHDTINCLUSAO()->AsDateTime().date(), hoje);
    com->cdsAcoesOrcamento->Cancel();
    // After the cancelled insert the cursor is moved to a stored action, because the alteration
    // stamp belongs to Edit and not to Append.
    com->cdsAcoesOrcamento->First();
    const QDateTime antes = qv::sys::Clock::now();
    com->cdsAcoesOrcamento->Edit();
    // One second of tolerance allows for a stamp that has lost its fraction of a second: an edit
    // at 10:00:00.700 may be recorded as 10:00:00.
    EXPECT_GE(h.COHDTALTERACAO()->AsDateTime(), antes.addSecs(-1));
    // The history stamps the moment and not just the day, so a hook that used the date alone would
    // show midnight and fail here.
    EXPECT_NE(h.COHDTALTERACAO()->AsDateTime().time(), QTime(0, 0));
    com->cdsAcoesOrcamento->Cancel();

    // Pre-clients and contacts: code 0 for the server to assign; a pre-client active.
    com->MontaSQLCadCliente(0, 1, "", "", "");
    com->cdsCadCliente->Open();
    com->cdsCadCliente->Append();
    EXPECT_EQ(nc::cdsCadCliente(com->cdsCadCliente).CEPCODIGO()->AsInteger(), 0);
    EXPECT_EQ(nc::cdsCadCliente(com->cdsCadCliente).CEPATIVA()->AsInteger(), 1);
    com->cdsCadCliente->Cancel();
    com->MontaSQLOrcamentoServico(1, 25, 1, 1);
    com->cdsOrcamentoServico->Open();
    com->cdsOrcamentoServico->Append();
    // Billing type 0 is the unset state; TipoFaturamento gives an empty text for it, so a new line
    // shows no type until one is chosen.
    EXPECT_EQ(nc::cdsOrcamentoServico(com->cdsOrcamentoServico).COSFATTIPO()->AsInteger(), 0);
    com->cdsOrcamentoServico->Cancel();

    // The sellers of the session's núcleo, whatever parameter was left.
    nc::cdsPesqVendedor(com->cdsPesqVendedor).Params().NUCCODIGO().SetAsInteger(99);
    EXPECT_EQ(junta(com->cdsPesqVendedor, {"USUCODIGO", "USUNOME"}),
        "24001/Paulo Henrique Vendas 24002/Renata Alves Comercial");
    // Checks the parameter itself and not just the rows, which proves that the value 99 was
    // replaced before the query went out.
    EXPECT_EQ(nc::cdsPesqVendedor(com->cdsPesqVendedor).Params().NUCCODIGO().AsInteger(), 1);
}

TEST_F(Comercial, LineTotalsAndTheSumsOfAQuote)
{
    // The total is quantity times value less the discount, rounded once at the end with halves
    // going up. 10 x 57.03 is 570.30; less 5% it is 541.785, so 541.79. 0.05 less 10% is 0.045, so
    // 0.05, and less 30% is 0.035, so 0.04. Rounding the discount first would give 541.78 and 0.04
    // for the first two, and rounding halves to even would give the same wrong pair.
    const struct {
        int quantidade;
        const char* valor;
        double desconto;
        const char* total;
    } linhas[] = {{3, "100.00", 10, "270.00"}, {10, "57.03", 5, "541.79"}, {1, "1200.00", 12.5, "1050.00"},
        {1, "0.05", 10, "0.05"}, {1, "0.05", 30, "0.04"}, {0, "80.00", 0, "0.00"}, {2, "80.00", 100, "0.00"},
        {4, "19.99", 0, "79.96"}};
    for (const auto& l : linhas)
        EXPECT_EQ(
            TdmArqComercial::TotalLinha(l.quantidade, Decimal::fromString(QString::fromLatin1(l.valor)), l.desconto)
                .toString(),
            l.total)
            << l.quantidade << " x " << l.valor << " - " << l.desconto << "%";
    // The loop runs one step past each end of the known kinds 1 to 3, so 0 and 4 show that an
    // unknown kind gives an empty text.
    for (int t = 0; t <= 4; ++t)
        EXPECT_EQ(TdmArqComercial::TipoFaturamento(t),
            QString::fromUtf8(
                std::initializer_list<const char*>{"", "Mensal per Capta", "Mensal", "Única", ""}.begin()[t]));

    // The loaded lines by kind; the quote's keys are not read.
    Decimal perCapta = Decimal::fromInt(7), mensal, unica;
    QString retorno;
    // The method adds up the rows already loaded in cdsOrcamentoServico and does not open it. A
    // caller must run MontaSQLOrcamentoServico and Open first, or it gets false with a text.
    ASSERT_FALSE(com->CalcularTotalMensais(1, 25, 1, 1, perCapta, mensal, unica, retorno)); // nothing loaded
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("Houve um erro para calcular o valor dos serviços: ")));
    // The fixed opening of the message is exactly 50 characters long, so a longer text means that
    // the cause follows it.
    EXPECT_GT(retorno.size(), 50);
    EXPECT_EQ(perCapta.toString(), "7"); // left as it was
    com->MontaSQLOrcamentoServico(1, 25, 1, 1);
    com->cdsOrcamentoServico->Open();
    // Puts the cursor on the last line, away from where a walk would start, so that the check
    // below can tell whether the method restores it.
    com->cdsOrcamentoServico->Last();
    // The keys are passed as zeros and the sums still come out. The four loaded lines are PGR 1350
    // and LTCAT 1050, both one-off and together 2400, PCMSO 900 monthly, and the clinical exam 270
    // per capita.
    ASSERT_TRUE(com->CalcularTotalMensais(0, 0, 0, 0, perCapta, mensal, unica, retorno)) << retorno.toStdString();
    EXPECT_EQ(perCapta.toString(), "270.00");
    EXPECT_EQ(mensal.toString(), "900.00");
    EXPECT_EQ(unica.toString(), "2400.00");
    EXPECT_TRUE(com->cdsOrcamentoServico->Eof() || com->cdsOrcamentoServico->RecNo() == 4); // where it was

    // The one-off amount not yet spread: reloaded for the revision given.
    const struct {
        int numero, ano, revisao;
        const char* restante;
    } restantes[] = {{1, 25, 1, "400.00"}, {1, 26, 0, "-50.00"}, {1, 25, 0, "1500.00"}, {9, 25, 0, "0"}};
    for (const auto& r : restantes) {
        Decimal valor;
        ASSERT_TRUE(com->CalcularValorRestanteServicos(r.numero, r.ano, r.revisao, 1, valor, retorno))
            << retorno.toStdString();
        // Compared by value and not as text, because a zero may come as "0" or "0.00" depending on
        // how it was reached.
        EXPECT_EQ(valor.compare(Decimal::fromString(QString::fromLatin1(r.restante))), 0)
            << r.numero << "/" << r.ano << "/" << r.revisao << ": " << valor.toString().toStdString();
    }
    // A failure is told in the text.
    server->control().setFault(qv::appserver::Fault::Close, 2);
    // Again a marker value: when the server fails, the amount must stay 3 and the reason must come
    // in retorno.
    Decimal valor = Decimal::fromInt(3);
    EXPECT_FALSE(com->CalcularValorRestanteServicos(1, 25, 1, 1, valor, retorno));
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("Houve um erro para calcular o valor restante: ")))
        << retorno.toStdString();
    EXPECT_EQ(valor.toString(), "3");
    // The fault is lifted before the test ends, so nothing that follows runs into it.
    server->control().setFault(qv::appserver::Fault::None);
}

TEST_F(Comercial, TheServerNumbersQuotesPerNucleoAndYearAndKeepsTheirRules)
{
    com->MontaSQLOrcamento(0, 1, 0, 0, "", "", "");
    const nc::cdsOrcamento o(com->cdsOrcamento);
    o->Open();
    const QString ano = TdmArqComercial::AnoOrcamento(qv::sys::Clock::today().year());
    // The expected number is worked out from the stored rows before the insert, as the highest of
    // this núcleo and year plus one. COALESCE makes it 1 in a year with no quotes, so the test
    // holds in whichever year it runs.
    const int proximo
        = banco(QStringLiteral("SELECT COALESCE(MAX(CDONUMERO), 0) + 1 FROM COMORCAMENTO WHERE NUCCODIGO = 1 "
                               "AND CDOANO = ?"),
            {ano})
              .toInt();
    o->Append();
    o.CEPCODIGO()->SetAsInteger(24002);
    o.CDODESCRICAO()->SetAsString(QStringLiteral("Nova proposta"));
    // Post keeps the row in the client's pending changes with no number yet. The server gives one
    // when ApplyUpdates sends both rows further down.
    o->Post();
    // Another year is numbered on its own.
    o->Append();
    // Replaces the year that the insert default had filled in, before the row is posted.
    o.CDOANO()->SetAsString(QStringLiteral("25"));
    o.CEPCODIGO()->SetAsInteger(24001);
    o->Post();
    // The argument 0 tolerates no errors and the result counts the rows refused, so 0 means both
    // quotes were stored.
    ASSERT_EQ(o->ApplyUpdates(0), 0) << caixas.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(banco(QStringLiteral("SELECT CDONUMERO FROM COMORCAMENTO WHERE CDODESCRICAO = 'Nova proposta'")).toInt(),
        proximo);
    // The demo has quotes 1 to 3 in 2025, so the new one is 4. If the clock itself is in 2025,
    // both rows share one sequence: the first takes proximo and the second the number after it.
    EXPECT_EQ(banco(QStringLiteral("SELECT MAX(CDONUMERO) FROM COMORCAMENTO WHERE CDOANO = '25'")).toInt(),
        ano == QLatin1String("25") ? proximo + 1 : 4);
    EXPECT_TRUE(o->Locate(QStringLiteral("CDODESCRICAO"), QStringLiteral("Nova proposta")));
    EXPECT_EQ(o.CDONUMERO()->AsInteger(), proximo); // carried back

    // Rows the screens would refuse are refused by the server too, nothing stored.
    struct Caso {
        const char* nome;
        TClientDataSet* ds;
        std::function<void()> abre;
        std::function<void(TClientDataSet*)> preenche;
        const char* recusa;
    };
    auto define = [](TClientDataSet* d, const char* campo, const QVariant& v) {
        d->FieldByName(QLatin1String(campo))->SetValue(v);
    };
    // Each row is filled so that one rule is broken, which ties the refusal to the message
    // expected. Filling a row less completely could bring another refusal first and hide the rule
    // under test.
    const Caso casos[] = {
        {"a quote of another núcleo's pre-client", com->cdsOrcamento,
            [&] { com->MontaSQLOrcamento(0, 1, 0, 0, "", "", ""); },
            [&](TClientDataSet* d) { define(d, "CEPCODIGO", 999); }, "Pré-cliente inválido para o orçamento."},
        {"a closing above 100", com->cdsOrcamento, [&] { com->MontaSQLOrcamento(0, 1, 0, 0, "", "", ""); },
            [&](TClientDataSet* d) {
                // A valid pre-client is given so that the closing of 120 is what gets refused.
                define(d, "CEPCODIGO", 24001);
                define(d, "CDOPCFECHAMENTO", 120);
            },
            "Percentual de fechamento inválido."},
        {"a discount above 100", com->cdsOrcamentoServico, [&] { com->MontaSQLOrcamentoServico(1, 25, 0, 1); },
            [&](TClientDataSet* d) {
                // The full key and the service are given along with quantity and value, leaving
                // the discount of 150 as the fault in the line.
                for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{{"CDONUMERO", 1},
                         {"CDOANO", "25"}, {"CDOREVISAO", 0}, {"NUCCODIGO", 1}, {"GRSCODIGO", 2}, {"SERCODIGO", 1},
                         {"COSQUANTIDADE", 1}, {"COSVALOR", "10.00"}, {"COSDESCONTO", 150}})
                    define(d, c, v);
            },
            "Desconto inválido: informe um percentual entre 0 e 100."},
        {"a line of a revision that does not exist", com->cdsOrcamentoExame,
            [&] { com->MontaSQLOrcamentoExame(1, 25, 7, 1); },
            [&](TClientDataSet* d) {
                // Quote 1 of 2025 has revisions 0 and 1, so 7 names a revision without a quote row
                // behind it. The exam code 506 is one that the demo quote already uses.
                for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                         {"CDONUMERO", 1}, {"CDOANO", "25"}, {"CDOREVISAO", 7}, {"NUCCODIGO", 1}, {"EXACODIGO", 506}})
                    define(d, c, v);
            },
            "Revisão do orçamento não encontrada."},
        {"a seller who is not one", com->cdsVendOrcamento, [&] { com->MontaSQLVendOrcamento(1, 1, 26); },
            [&](TClientDataSet* d) {
                define(d, "CDONUMERO", 1);
                define(d, "CDOANO", "26");
                define(d, "USUVENDCODIGO", 90);
            },
            "Vendedor inválido."},
        {"a contact without a name", com->cdsCadClienteContato, [&] { com->MontaSQLCadClienteContato(24002); },
            [&](TClientDataSet* d) {
                define(d, "CEPCODIGO", 24002);
                // Two spaces and not an empty text, so the rule must trim before it decides that a
                // name is missing.
                define(d, "CECNOME", "  ");
            },
            "Nome de Contato inválido!"},
    };
    // Counted after the two quotes above were stored, so the comparison at the end covers the
    // refused rows alone.
    const qint64 orcamentos = banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toLongLong();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages of the earlier cases are dropped, otherwise a text recorded before could
        // satisfy this case.
        caixas.clear();
        c.abre();
        c.ds->Open();
        c.ds->Append();
        c.preenche(c.ds);
        c.ds->Post();
        // Post accepts the row locally, and the refusal comes from the server as one error counted
        // here.
        EXPECT_EQ(c.ds->ApplyUpdates(0), 1);
        EXPECT_TRUE(caixas.texts().join(QLatin1Char('|')).contains(QString::fromUtf8(c.recusa)))
            << caixas.texts().join(QLatin1Char('|')).toStdString();
        // The refused row is still among the pending changes. Dropping it keeps it from being sent
        // again with the next case, as the first two cases share cdsOrcamento.
        c.ds->CancelUpdates();
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toLongLong(), orcamentos);
    // The quote count says nothing about contacts, so the single contact of 24002 is checked on
    // its own.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMEMPCONTATO WHERE CEPCODIGO = 24002")).toInt(), 1);
}

// The query module's quote lines read the quote's own rows: its exams with
// their totals and the revision's service total, no copy of them.
TEST_F(Comercial, TheQueryModulesQuoteLinesAreTheQuotesOwn)
{
    TClientDataSet* ds = consulta->DataSet(QStringLiteral("cdsConsOrcamentoRel2"));
    // Closed before the parameters change, so that Open fetches with the new values and not with
    // whatever the dataset held.
    ds->Close();
    ds->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
    ds->Params().ParamByName(QStringLiteral("CDONUMERO")).SetAsInteger(1);
    ds->Params().ParamByName(QStringLiteral("CDOANO")).SetAsString(QStringLiteral("25"));
    ds->Params().ParamByName(QStringLiteral("CDOREVISAO")).SetAsInteger(1);
    ds->Open();
    QStringList linhas;
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas << QStringLiteral("%1/%2/%3/%4")
                      .arg(ds->FieldByName(QStringLiteral("ITEM"))->AsInteger())
                      .arg(ds->FieldByName(QStringLiteral("EXACODIGO"))->AsString())
                      .arg(ds->FieldByName(QStringLiteral("VALORTOTALEXAME"))->AsFloat())
                      .arg(ds->FieldByName(QStringLiteral("VALORTOTALSERVICO"))->AsDecimal().toString());
    // Each row carries its own exam total, while the service total is repeated on both: 1350 +
    // 1050 + 900 + 270 = 3570.00, the sum of the service lines of 1/25 revision 1. The exam total
    // is formatted from a float and so shows 485, where the decimal keeps its two places.
    EXPECT_EQ(linhas, QStringList({"1/506/485/3570.00", "2/508/541.79/3570.00"}));
}
