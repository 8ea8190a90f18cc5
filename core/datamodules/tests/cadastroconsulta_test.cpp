// The registry, query and search data modules: their datasets as the catalog
// declares them, every provider opened against the stand-in server, the
// calculated fields and the risk lookup.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/testing/servidordemo.h"
#include "platform/catalog/builtin.h"
#include "platform/catalog/catalog.h"
#include "platform/sys/clock.h"
#include "server/appserver/appserver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// Looks a field up in the built-in catalog and gives null when either the dataset or the field is
// not declared. The field name is compared without regard to case. The pointer aims into the
// catalog's own field list, so callers only read through it and do not delete it.
const qv::catalog::DataSetField* campo(const char* modulo, const char* ds, const char* nome)
{
    const qv::catalog::DataSetDef* d = qv::catalog::builtin().dataSet(QLatin1String(modulo), QLatin1String(ds));
    if (!d)
        return nullptr;
    // The loop variable has to stay a reference: its address is returned, and a copy would be gone
    // by the time the caller read it.
    for (const auto& f : d->fields)
        if (f.name.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

TEST(CadastroConsultaCatalogo, DataSetsAsDeclared)
{
    struct Caso {
        const char *modulo, *ds, *campo;
        FieldType tipo;
        // Zero means the size is not compared, as for the Integer, Float, BCD, DateTime and
        // DataSet rows.
        int tamanho;
        bool chave;
    };
    const Caso casos[] = {
        {"TdmArqCadastroGeral", "cdsUsuario", "USUCODIGO", FieldType::Integer, 0, true},
        {"TdmArqCadastroGeral", "cdsUsuario", "FLUSUBLOQUEADO", FieldType::FixedChar, 1, false},
        {"TdmArqCadastroGeral", "cdsUsuario", "USUVENDLIMITEDESCONTO", FieldType::Float, 0, false},
        {"TdmArqCadastroGeral", "cdsNivelAcesso", "SRTCODIGO", FieldType::String, 3, true},
        {"TdmArqCadastroGeral", "cdsExame", "EXANOMECOMERCIAL", FieldType::String, 500, false},
        {"TdmArqCadastroGeral", "cdsExame", "CLICODIGO", FieldType::Integer, 0, true},
        {"TdmArqCadastroGeral", "cdsFatFinanceiro", "FATBRUTO", FieldType::BCD, 0, false},
        {"TdmArqCadastroGeral", "cdsComCliente", "ASSINA", FieldType::String, 23, false},
        {"TdmArqCadastroGeral", "cdsEmpCerFuncionario", "CERDATA", FieldType::DateTime, 0, true},
        {"TdmArqCadastroGeral", "cdsEquipamento", "sdsEquRisco", FieldType::DataSet, 0, false},
        {"TdmArqCadastroGeral", "cdsTempFun", "EMPRAZAOSOCIAL", FieldType::String, 40, false},
        {"TdmArqConsulta", "cdsTipoTelefone", "TELDESCRICAO", FieldType::String, 15, true},
        {"TdmArqConsulta", "cdsEmpBloqFaturamento", "TIPOBLOQUEIO", FieldType::String, 40, false},
        {"TdmArqConsulta", "cdsSetor", "SETOR", FieldType::String, 123, false},
        {"TdmArqConsulta", "cdsUnidadeMedida", "RAULIMITE", FieldType::BCD, 0, false},
        {"TdmArqConsulta", "cdsGraficoAudiometria", "PERDA", FieldType::FixedChar, 8, false},
        {"TdmArqPesquisa", "cdsNucCertificado", "NUCAMBIENTENOTA", FieldType::FixedChar, 1, false},
    };
    // Each row is checked on its own trace, so a failure names the dataset and field. The fatal
    // check on the lookup ends the whole test, which keeps a missing field from being dereferenced
    // but also leaves the rows after it unchecked.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ds) + "." + c.campo);
        const qv::catalog::DataSetField* f = campo(c.modulo, c.ds, c.campo);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.tipo);
        if (c.tamanho) {
            EXPECT_EQ(f->size, c.tamanho);
        }
        EXPECT_EQ(f->key, c.chave);
    }
    // No null check is needed here, because the same field is a row of the table above and the
    // test would have ended there had it been missing.
    const auto* fat = campo("TdmArqCadastroGeral", "cdsFatFinanceiro", "FATBRUTO");
    EXPECT_EQ(fat->precision, 15);
    EXPECT_EQ(fat->scale, 2);
    // TOTALGERAL is not in the table, so it needs its own null check before its kind and
    // expression are read.
    const auto* total = campo("TdmArqConsulta", "cdsProfFaturamentoDet", "TOTALGERAL");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->kind, qv::catalog::ClientFieldKind::Aggregate);
    EXPECT_EQ(total->expression, "SUM(QUANTIDADE*SERVALOR)");

    // Repeated filter parameters travel in the declared order.
    const auto* emp = qv::catalog::builtin().dataSet("TdmArqCadastroGeral", "cdsEmpresa");
    QStringList nomes;
    for (const auto& p : emp->params)
        nomes << p.name;
    // TIPOPARAMETRO stands three times, once before each of the texts or codes it can choose. The
    // comparison is on an ordered list for that reason: a set or map of names would fold the seven
    // entries into five and lose the positions.
    EXPECT_EQ(nomes,
        QStringList({"NUCCODIGO", "TIPOPARAMETRO", "EMPRAZAOSOCIAL", "TIPOPARAMETRO", "EMPFANTASIA", "TIPOPARAMETRO",
            "EMPCODIGO"}));
    // Slots 0, 1 and 2 count the datasets of the registry, query and search modules in one pass
    // over the catalog.
    int contagem[3] = {0, 0, 0};
    for (const auto& d : qv::catalog::builtin().dataSets()) {
        if (d.module == "TdmArqCadastroGeral")
            ++contagem[0];
        if (d.module == "TdmArqConsulta")
            ++contagem[1];
        if (d.module == "TdmArqPesquisa")
            ++contagem[2];
    }
    // The totals are exact, so adding a dataset to one of these modules or removing one means
    // changing its figure here too.
    EXPECT_EQ(contagem[0], 88);
    EXPECT_EQ(contagem[1], 144);
    EXPECT_EQ(contagem[2], 1);
}

TEST(CadastroConsultaCalculos, EnderecosDoNucleo)
{
    // The parts are given by position, so the order of the struct's members matters: street type,
    // street, number, complement, district, postal code, city, state, area code and phone.
    TdmArqCadastroGeral::Endereco e{
        "Rua", "das Flores", "120", "Sala 3", "Centro", "01310100", "São Paulo", "SP", "11", "32345678"};
    // Postal code and phone go in as bare digits and come out punctuated: 01310100 as 01310-100,
    // and 32345678 with area code 11 as (11) 3234-5678. The second form below ends at the state
    // and carries no phone.
    EXPECT_EQ(TdmArqCadastroGeral::EnderecoCompleto(e),
        "Rua das Flores, 120Sala 3 - Centro - 01310-100 - São Paulo - SP Tel: (11) 3234-5678");
    EXPECT_EQ(TdmArqCadastroGeral::EnderecoCompleto2(e),
        "Rua das Flores, 120 - Sala 3 - Centro - 01310-100 - São Paulo - SP");
    struct {
        const char* fone;
        const char* fim;
    } fones[] = {{"987654321", "(11) 98765-4321"}, {"", "(11) 0000-0000"}, {"abc", "(11) 0000-0000"}};
    // One address is changed in place for each phone. Nine digits split five and four, so
    // 987654321 ends as 98765-4321, while an empty phone and one of letters both end in zeros.
    // With the complement cleared, the district must follow the number after a single separator.
    for (const auto& f : fones) {
        e.telefone = f.fone;
        e.complemento.clear();
        EXPECT_TRUE(TdmArqCadastroGeral::EnderecoCompleto(e).endsWith(f.fim)) << f.fone;
        EXPECT_TRUE(TdmArqCadastroGeral::EnderecoCompleto(e).startsWith("Rua das Flores, 120 - Centro"));
    }
    // Days are numbered from 1, with 2 as Monday and 6 as Friday. The two ends of the week, 1 and
    // 7, give an empty text rather than a name.
    EXPECT_EQ(TdmArqCadastroGeral::DescDiaSemana(2), "Segunda");
    EXPECT_EQ(TdmArqCadastroGeral::DescDiaSemana(6), "Sexta");
    EXPECT_EQ(TdmArqCadastroGeral::DescDiaSemana(1), "");
    EXPECT_EQ(TdmArqCadastroGeral::DescDiaSemana(7), "");
}

TEST(CadastroConsultaCalculos, EnderecoDoTerceiro)
{
    using E = TdmArqConsulta::EnderecoTerceiro;
    // These rows pin how gaps are closed: an empty part takes its separator with it, and a
    // complement of one space counts as empty. A postal code that is too short, such as 123, goes
    // out as typed with no hyphen, and an address with no parts gives an empty text.
    struct {
        E e;
        const char* texto;
    } casos[] = {
        {{"Rua", "Direita", "10", "Sala 2", "Centro", "01310100", "São Paulo"},
            "Rua Direita, 10 - Sala 2 - Centro - 01310-100 - São Paulo"},
        {{"Avenida", "Paulista", "1000", " ", "Bela Vista", "01310100", "São Paulo"},
            "Avenida Paulista, 1000 - Bela Vista - 01310-100 - São Paulo"},
        {{"", "Estrada Velha", "", "", "", "", "Cotia"}, "Estrada Velha - Cotia"},
        {{"", "", "", "", "", "123", ""}, "123"},
        {{}, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TdmArqConsulta::EnderecoCompletoTerceiro(c.e), c.texto);
}

TEST(CadastroConsultaCalculos, ClassificacaoAudiometrica)
{
    using L = std::array<QVariant, 8>;
    // The eight values are read by position; the rows show the first four as 250Hz, 500Hz, 1 KHz
    // and 2 KHz, and the sixth as 4 KHz. The text groups frequencies by grade, mildest first, so
    // in the last row the 40 at 2 KHz comes before the 45 at 250Hz. A value of 25 is still normal,
    // 30 is Leve, and the null in the last place adds nothing.
    struct {
        L limiares;
        const char* texto;
    } casos[] = {
        {{30, 30, 20, 20, 20, 80, 20, 20}, "Leve: 250Hz, 500Hz, Severo: 4 KHz"},
        {{25, 10, 0, 25, 20, 15, 5, 25}, "Normal"},
        {{42, 20, 20, 20, 20, 20, 20, 20}, "Normal"},
        {{45, 70, 95, 40, 20, 20, 20, QVariant()}, "Leve: 2 KHz, Moderado: 250Hz, 500Hz, Profundo: 1 KHz"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TdmArqConsulta::ClassificacaoAudiometrica(c.limiares), c.texto);
    // Both amounts are exact in binary, so they are true ties and show the rule: a half goes to
    // the even cent. 212.5 cents become 212 and 237.5 become 238; rounding halves up would give
    // 2.13 for the first.
    EXPECT_DOUBLE_EQ(TdmArqConsulta::ArredondaCentavos(2.125), 2.12);
    EXPECT_DOUBLE_EQ(TdmArqConsulta::ArredondaCentavos(2.375), 2.38);
    EXPECT_EQ(TdmArqConsulta::DescricaoTipoExame(9, 9), "Toxicológico");
    EXPECT_EQ(TdmArqConsulta::DescricaoTipoExame(7, 9), "");
}

// The main data module logged in as the demo user on the stand-in.
class CadastroConsultaServidor : public qvtest::ConexaoDemo { };

TEST_F(CadastroConsultaServidor, IdadeIsCountedToTheProgramClocksToday)
{
    // Today is pinned to 15 June 2030, so the expected ages do not drift with the real date. The
    // clock is declared before the object that installs it and so is destroyed after it.
    qv::sys::FixedClock relogio(QDateTime(QDate(2030, 6, 15), QTime(9, 0)));
    qv::sys::ScopedClock usa(relogio);
    TdmArqConsulta m;
    TClientDataSet* d = m.DataSet(QStringLiteral("cdsHistoricoAudiometrico"));
    // The dataset is created empty in memory from its field definitions, so no rows come from the
    // server and the loop below supplies its own.
    d->CreateDataSet();
    // The ages turn on whether the birthday has been reached: born on 15 June 2000 gives 30, born
    // one day later gives 29. A birth today gives 0, not null.
    struct {
        QDate nascimento;
        QVariant idade;
    } casos[] = {
        {QDate(2000, 6, 15), 30}, // the birthday
        {QDate(2000, 6, 16), 29}, // the day before it
        {QDate(2000, 6, 14), 30},
        {QDate(2000, 7, 1), 29},
        {QDate(1990, 2, 28), 40},
        {QDate(2030, 6, 15), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nascimento.toString(Qt::ISODate).toStdString());
        d->Append();
        // An invalid time beside a valid date makes Qt use midnight, so only the date takes part
        // in the age.
        d->FieldByName(QStringLiteral("FUNNASCIMENTO"))->SetAsDateTime(QDateTime(c.nascimento, QTime()));
        d->Post();
        EXPECT_EQ(d->FieldByName(QStringLiteral("IDADE"))->Value(), c.idade);
    }
}

TEST_F(CadastroConsultaServidor, EveryProviderOpens)
{
    TdmArqCadastroGeral cad;
    TdmArqConsulta cons;
    TdmArqPesquisa pesq;
    // The casts give the three module pointers one common type, which a braced list needs before a
    // loop can run over it.
    for (TModuloDados* m :
        {static_cast<TModuloDados*>(&cad), static_cast<TModuloDados*>(&cons), static_cast<TModuloDados*>(&pesq)})
        for (TClientDataSet* ds : m->DataSets()) {
            // A dataset without a provider has nothing to ask the server for, so it is passed
            // over.
            if (ds->ProviderName().isEmpty())
                continue;
            SCOPED_TRACE(ds->objectName().toStdString());
            // The exception is caught for each dataset and recorded as a non-fatal failure, so one
            // bad provider does not hide the others behind it.
            try {
                // Closing first makes the open a new request even for a dataset that was open
                // already.
                ds->Close();
                ds->Open();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    EXPECT_TRUE(cad.cdsConsNucleo->Active());
    // An unknown risk name is answered with -1, not with an exception, so callers have to test for
    // it before using the code.
    EXPECT_EQ(cons.BuscaCodigoRisco("Risco que não existe"), -1);
}

TEST_F(CadastroConsultaServidor, SecretsAreNotSent)
{
    TdmArqCadastroGeral cad;
    cad.cdsUsuario->Params().ParamByName("CLICODIGO").SetAsInteger(1);
    cad.cdsUsuario->Open();
    // Without a row the null checks below would say nothing about what the server holds back, so
    // an empty result ends the test.
    ASSERT_FALSE(cad.cdsUsuario->IsEmpty());
    // The three fields are still declared on the client and can be looked up; it is their values
    // that must arrive null.
    for (const char* c : {"USUSENHA", "USUSALT", "USUSENHAEMAIL"})
        EXPECT_TRUE(cad.cdsUsuario->FieldByName(c)->IsNull()) << c;
    // The counterpart to the nulls above: the same record does carry its login, so the row itself
    // was filled.
    EXPECT_FALSE(cad.cdsUsuario->FieldByName("USULOGIN")->IsNull());
    // A new record must start as not blocked. It is cancelled after the check, so it is never
    // posted.
    cad.cdsUsuario->Append();
    EXPECT_EQ(cad.cdsUsuario->FieldByName("FLUSUBLOQUEADO")->AsString(), "N");
    cad.cdsUsuario->Cancel();
}

TEST_F(CadastroConsultaServidor, DemoListsAndFinancialRestriction)
{
    TdmArqConsulta cons;
    TClientDataSet* bloq = cons.DataSet("cdsEmpBloqFaturamento");
    bloq->Params().ParamByName("NUCCODIGO").SetAsInteger(1);
    bloq->Open();
    // The demo's billing block and the registry demo's blocked bakery.
    ASSERT_EQ(bloq->RecordCount(), 2);
    // Locate moves to the record that the next line reads. The check is fatal because a failed
    // search would leave some other record to be read.
    ASSERT_TRUE(bloq->Locate("EMPRAZAOSOCIAL", "Transportes Modelo S.A."));
    EXPECT_EQ(bloq->FieldByName("TIPOBLOQUEIO")->AsString(), "Bloqueio de faturamento");
    ASSERT_TRUE(bloq->Locate("EMPCODIGO", 4));
    // The reason for company 4 is only required to be there; its wording is left open, unlike the
    // billing block's above.
    EXPECT_FALSE(bloq->FieldByName("TIPOBLOQUEIO")->AsString().isEmpty());
    bloq->Close();
    bloq->Params().ParamByName("NUCCODIGO").SetAsInteger(2); // not a núcleo of the session's customer
    // The server refuses a núcleo outside the session's customer with an error, where an empty
    // list could be taken for a núcleo with no blocked companies.
    EXPECT_THROW(bloq->Open(), std::exception);

    // These three lists open with no parameter set and must hold at least one row each.
    for (const char* n : {"cdsTipoTelefone", "cdsTipoEndereco", "cdsEstadoCivil"}) {
        TClientDataSet* ds = cons.DataSet(n);
        ds->Open();
        EXPECT_GT(ds->RecordCount(), 0) << n;
    }
    EXPECT_EQ(cons.BuscaCodigoRisco("Químico"), 2);
    TClientDataSet* emp = cons.DataSet("cdsEmpresa");
    emp->Params().ParamByName("NUCCODIGO").SetAsInteger(1);
    // The name is declared three times in the parameter list. Setting the first to 1 makes the
    // company name the filter, so the fantasy name and code can stay unset.
    emp->Params().ParamByName("TIPOPARAMETRO").SetAsInteger(1);
    emp->Params().ParamByName("EMPRAZAOSOCIAL").SetAsString("metalúrgica exemplo");
    emp->Open();
    ASSERT_EQ(emp->RecordCount(), 1);
    EXPECT_EQ(emp->FieldByName("EMPCODIGO")->AsInteger(), 1);
}

namespace {

// Reopens a dataset with the given parameters. It closes first so that the open asks the server
// again with the new values. Parameters left out of the list are not cleared here: a value set by
// an earlier call on the same dataset stays, which several tests below rely on or have to allow
// for.
void abre(TClientDataSet* ds, const QList<QPair<const char*, QVariant>>& params)
{
    ds->Close();
    for (const auto& p : params)
        ds->Params().ParamByName(QLatin1String(p.first)).SetValue(p.second);
    ds->Open();
}

// Collects one integer field from every record in the dataset's present order, so comparing the
// result checks order and repeats as well as content. It moves the cursor to the end; a caller
// that then wants the first record has to go back to it.
QList<int> codigos(TClientDataSet* ds, const char* campo)
{
    QList<int> out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QLatin1String(campo))->AsInteger();
    return out;
}

} // namespace

// The first TIPOPARAMETRO a screen sets chooses the search filter; the others
// travel empty. A value that chooses no filter lists everything in scope.
TEST_F(CadastroConsultaServidor, TipoParametroEscolheOFiltro)
{
    TdmArqCadastroGeral cad;
    TClientDataSet* emp = cad.cdsEmpresa;
    // The module's scroll handler is taken off, since reopening the dataset and walking its
    // records in codigos would otherwise keep calling it.
    emp->AfterScroll = nullptr;
    struct {
        int tipo;
        const char* razao;
        const char* fantasia;
        QVariant codigo;
        QList<int> esperados;
    } casos[] = {
        {0, "metal", "", 2, {1, 2}}, // no filter chosen
        {1, "metalúrgica exemplo", "", 2, {1}}, // by razão social; the code is not looked at
        {1, "", "", QVariant(), {1, 2}}, // blank text: every company
        {2, "", "modelo", QVariant(), {2}}, // by fantasy name
        {3, "metal", "", 2, {2}}, // by code; the names are not looked at
        {3, "", "", 0, {}}, // a code that is not a number arrives as 0
        {3, "", "", QVariant(), {}}, // by code without one
    };
    // Every company of núcleo 1, whatever the demo data holds.
    QList<int> todas;
    {
        // The test reads the server's database directly, so it takes the mutex first. The inner
        // block ends the lock before the dataset goes to the server.
        std::lock_guard<std::recursive_mutex> lock(server->dbMutex());
        for (const auto& row :
            server->db().query(QStringLiteral("SELECT EMPCODIGO FROM EMPRESA WHERE NUCCODIGO = 1 ORDER BY EMPCODIGO")))
            todas << row.at(0).toInt();
    }
    // The cases below expect companies 1 and 2, so their absence is reported here and not as a
    // wrong filter.
    ASSERT_TRUE(todas.contains(1) && todas.contains(2));
    for (auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // In the table the pair 1 and 2 stands for every company of the núcleo and is replaced
        // here by the list just read. The loop variable is therefore not const, and a new case
        // that wanted exactly those two would be widened as well.
        if (c.esperados == QList<int>{1, 2})
            c.esperados = todas;
        abre(emp,
            {{"NUCCODIGO", 1}, {"TIPOPARAMETRO", c.tipo}, {"EMPRAZAOSOCIAL", c.razao}, {"EMPFANTASIA", c.fantasia},
                {"EMPCODIGO", c.codigo}});
        EXPECT_EQ(codigos(emp, "EMPCODIGO"), c.esperados);
    }

    // Users: TIPOPARAMETRO 2 by name, 3 by code; TIPOPARAMETRO2 1 the customer's,
    // 2 only those of the núcleo.
    {
        std::lock_guard<std::recursive_mutex> lock(server->dbMutex());
        // The second user shares the word searched for below but is given no núcleo, which is what
        // sets the two user scopes apart.
        server->db().exec(
            QStringLiteral("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, USUNOME, USULOGIN, USUATIVO) "
                           "VALUES (2, 1, 1, 'Outro Usuário', 'outro', 1)"));
    }
    // Searching by name finds both users although USUCODIGO is 9, so the code takes no part when
    // the kind is 2.
    abre(cad.cdsUsuario, {{"TIPOPARAMETRO", 2}, {"TIPOPARAMETRO2", 1}, {"USUNOME", "usuário"}, {"USUCODIGO", 9}});
    EXPECT_EQ(codigos(cad.cdsUsuario, "USUCODIGO"), (QList<int>{1, 2}));
    // The same search limited to núcleo 1 loses user 2, who was inserted without one.
    abre(cad.cdsUsuario, {{"TIPOPARAMETRO", 2}, {"TIPOPARAMETRO2", 2}, {"NUCCODIGO", 1}, {"USUNOME", "usuário"}});
    EXPECT_EQ(codigos(cad.cdsUsuario, "USUCODIGO"), QList<int>{1});
    // Both users match the name left over from the calls above, so getting only user 2 shows that
    // kind 3 goes by the code.
    abre(cad.cdsUsuario, {{"TIPOPARAMETRO", 3}, {"NUCCODIGO", 1}, {"TIPOPARAMETRO2", 1}, {"USUCODIGO", 2}});
    EXPECT_EQ(codigos(cad.cdsUsuario, "USUCODIGO"), QList<int>{2});

    // Third parties: by code, name or CNPJ, and only the active ones when TERATIVO is 1.
    {
        std::lock_guard<std::recursive_mutex> lock(server->dbMutex());
        // The demo's own third parties are removed so that the lists below hold exactly the two
        // rows inserted next, one active and one not.
        server->db().exec(QStringLiteral("DELETE FROM TERCEIRO"));
        server->db().exec(QStringLiteral(
            "INSERT INTO TERCEIRO (TERCODIGO, NUCCODIGO, TERNOME, TERCNPJ, TERATIVO, TERTIPOENDERECO, TERENDERECO, "
            "TERENDERECONUM, TERCOMPLEMENTO, TERBAIRRO, TERCEP, TERCIDADE) VALUES "
            "(7, 1, 'Apoio Terceirizado Ltda', '11444777000161', 1, 'Rua', 'Direita', '10', 'Sala 2', 'Centro', "
            "'01310100', 'São Paulo'), (8, 1, 'Antiga Parceira', '45723174000110', 0, '', '', '', '', '', '', '')"));
        // This company belongs to the same núcleo as the others. It is added after the company
        // cases, whose expected list was read before it existed.
        server->db().exec(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, "
                                         "EMPATIVA) VALUES (23590, 1, 1, 'M', 1)"));
        server->db().exec(
            QStringLiteral("INSERT INTO EMPADICIONAL (EMPCODIGO, FATCODIGO, FATDATA, FATQUANTIDADE, "
                           "FATDESCRICAO, FATVALOR) VALUES (23590, 23590, '2026-12-01', 1, 'A', 123457)"));
    }
    TdmArqConsulta cons;
    TClientDataSet* ter = cons.DataSet("cdsTerceiro");
    abre(ter, {{"NUCCODIGO", 1}, {"TERATIVO", 0}});
    EXPECT_EQ(codigos(ter, "TERCODIGO"), (QList<int>{8, 7})); // in name order
    abre(ter, {{"NUCCODIGO", 1}, {"TERATIVO", 1}});
    EXPECT_EQ(codigos(ter, "TERCODIGO"), QList<int>{7});
    // A fragment in lower case finds 'Antiga Parceira', so the name search is partial and ignores
    // case.
    abre(ter, {{"NUCCODIGO", 1}, {"TERATIVO", 0}, {"TIPOPARAMETRO", 2}, {"TERNOME", "antiga"}});
    EXPECT_EQ(codigos(ter, "TERCODIGO"), QList<int>{8});
    // The first eight digits of the CNPJ are enough to find the row. TERNOME still holds the text
    // of the previous call and must not narrow the result.
    abre(ter, {{"NUCCODIGO", 1}, {"TERATIVO", 0}, {"TIPOPARAMETRO", 3}, {"TERCNPJ", "11444777"}});
    ASSERT_EQ(codigos(ter, "TERCODIGO"), QList<int>{7});
    // The cursor was run to the end by codigos, but with a single row the record read here is
    // still that one. The address is put together from the seven separate columns inserted above.
    EXPECT_EQ(
        ter->FieldByName("ENDERECOCOMPLETO")->AsString(), "Rua Direita, 10 - Sala 2 - Centro - 01310-100 - São Paulo");

    TClientDataSet* previa = cons.DataSet("cdsPreviaFatAdm");
    // The charge is dated on the first day of the period asked for, so the row also shows that the
    // starting date is included.
    abre(previa,
        {{"TP", 1}, {"EMPCODIGO", 23590}, {"NUCCODIGO", 1}, {"DATAINICIAL", QDate(2026, 12, 1)},
            {"DATAFINAL", QDate(2026, 12, 31)}, {"TPEEMPRESA", 1}, {"TP3", 2}});
    ASSERT_EQ(previa->RecordCount(), 1);
    // The amount was inserted as the integer 123457 and must be shown as 1234.57: the table holds
    // hundredths and the client sees units.
    EXPECT_DOUBLE_EQ(previa->FieldByName("VALORTOTAL")->AsFloat(), 1234.57);
}

// Read-only fields come from the tables that own them, never from a copy.
TEST_F(CadastroConsultaServidor, CamposLidosDeOutrasTabelas)
{
    {
        std::lock_guard<std::recursive_mutex> lock(server->dbMutex());
        auto& db = server->db();
        db.exec(QStringLiteral("INSERT INTO TIPOEXAME (TEXCODIGO, CLICODIGO, TEXDESCRICAO) VALUES (3, 1, 'Imagem')"));
        db.exec(QStringLiteral(
            "INSERT INTO PORTEEXAME (PORCODIGO, CLICODIGO, PORDESCRICAO, PORVALOR) VALUES (4, 1, 'Porte 1A', 1250)"));
        // Exam 11 points to the type and size rows inserted above it, while exam 12 has null for
        // both and tests the row without them.
        db.exec(QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, EXANOMECOMERCIAL, TEXCODIGO, PORCODIGO) "
                               "VALUES (11, 1, 'Raio X de Tórax', 3, 4), (12, 1, 'Audiometria', NULL, NULL)"));
    }
    TdmArqCadastroGeral cad;
    abre(cad.cdsUsuario, {{"TIPOPARAMETRO", 3}, {"USUCODIGO", 1}});
    ASSERT_FALSE(cad.cdsUsuario->IsEmpty());
    EXPECT_EQ(cad.cdsUsuario->FieldByName("GRUNOME")->AsString(), "Administradores");
    // The demo user attends as the professional Ana Paula Ribeiro; the
    // reception's user has none.
    EXPECT_EQ(cad.cdsUsuario->FieldByName("PRONOME")->AsString(), "Ana Paula Ribeiro");
    abre(cad.cdsUsuario, {{"TIPOPARAMETRO", 3}, {"USUCODIGO", 90}});
    ASSERT_FALSE(cad.cdsUsuario->IsEmpty());
    EXPECT_TRUE(cad.cdsUsuario->FieldByName("PRONOME")->IsNull());

    abre(cad.cdsExame, {{"CLICODIGO", 1}});
    // Our own two exams (the demo catalogue has others).
    cad.cdsExame->SetFilter(QStringLiteral("EXACODIGO = 11 OR EXACODIGO = 12"));
    cad.cdsExame->SetFiltered(true);
    ASSERT_EQ(codigos(cad.cdsExame, "EXACODIGO"), (QList<int>{11, 12}));
    // The cursor is at the end after codigos, so it is brought back to exam 11 before its fields
    // are read.
    cad.cdsExame->First();
    EXPECT_EQ(cad.cdsExame->FieldByName("TEXDESCRICAO")->AsString(), "Imagem");
    EXPECT_EQ(cad.cdsExame->FieldByName("PORDESCRICAO")->AsString(), "Porte 1A");
    // The value inserted as 1250 comes back as 12.5, in hundredths like the charge in the test
    // above.
    EXPECT_DOUBLE_EQ(cad.cdsExame->FieldByName("PORVALOR")->AsFloat(), 12.5);
    cad.cdsExame->Next();
    // An exam with no type stays in the list with a null description; a lookup that demanded a
    // match would have dropped the row.
    EXPECT_TRUE(cad.cdsExame->FieldByName("TEXDESCRICAO")->IsNull());

    TClientDataSet* un = cad.DataSet("cdsUsuNucleo");
    // The user code is passed as text here and as a number for the next dataset, and both must
    // find their rows.
    abre(un, {{"USUCODIGO", "1"}});
    ASSERT_FALSE(un->IsEmpty());
    EXPECT_EQ(un->FieldByName("NUCRAZAOSOCIAL")->AsString(), "Núcleo Centro - Demonstração");
    TClientDataSet* up = cad.DataSet("cdsUsuPAtendimento");
    abre(up, {{"USUCODIGO", 1}, {"NUCCODIGO", 1}});
    ASSERT_FALSE(up->IsEmpty());
    EXPECT_EQ(up->FieldByName("PATNOME")->AsString(), "Recepção Principal");
}

// The typed names: a kind named after a search parameter chooses that parameter,
// and each accessor is the field or parameter of its name.
TEST_F(CadastroConsultaServidor, NamedSearchKindsChooseTheirParameter)
{
    namespace cg = catalogo::ArqCadastroGeral;
    using Tipo = cg::dspEmpresa::TIPOPARAMETRO;
    TdmArqCadastroGeral cad;
    const auto emp = cg::cdsEmpresa::De(&cad);
    // The typed wrapper must hand back the module's own dataset and not another one, or the
    // handler removed below and the parameters set later would belong to a different object.
    ASSERT_EQ(emp.get(), cad.cdsEmpresa);
    emp->AfterScroll = nullptr;
    EXPECT_EQ(emp.EMPCODIGO(), emp->FieldByName("EMPCODIGO"));
    // Addresses are compared, not values, to show that the accessor reaches the very parameter
    // that a search by name finds. With a repeated name that means the same one of the three.
    EXPECT_EQ(&emp.Params().TIPOPARAMETRO(), &emp->Params().ParamByName("TIPOPARAMETRO"));
    EXPECT_EQ(QString(cg::cdsEmpresa::Campo::EMPRAZAOSOCIAL), "EMPRAZAOSOCIAL");

    // In each row the criteria not chosen hold values that would lead elsewhere. The first has a
    // name for company 1 beside a fantasy name and a code for company 2, so a wrong constant
    // changes the result.
    struct {
        int tipo;
        const char* razao;
        const char* fantasia;
        QVariant codigo;
        QList<int> esperados;
    } casos[] = {
        {Tipo::EMPRAZAOSOCIAL, "metalúrgica exemplo", "modelo", 2, {1}},
        {Tipo::EMPFANTASIA, "metal", "modelo", 1, {2}},
        {Tipo::EMPCODIGO, "metal", "", 2, {2}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        emp->Close();
        // All five values are set on every round, so nothing carries over from the previous case.
        emp.Params().NUCCODIGO().SetValue(1);
        emp.Params().TIPOPARAMETRO().SetValue(c.tipo);
        // The case texts are UTF-8 bytes and are converted explicitly, which keeps the accent in
        // 'metalúrgica' whole.
        emp.Params().EMPRAZAOSOCIAL().SetValue(QString::fromUtf8(c.razao));
        emp.Params().EMPFANTASIA().SetValue(QString::fromUtf8(c.fantasia));
        emp.Params().EMPCODIGO().SetValue(c.codigo);
        emp->Open();
        EXPECT_EQ(codigos(emp, "EMPCODIGO"), c.esperados);
    }
}
