// The taxes of an RPS: the arithmetic as a table of cases (each threshold at
// and just above its limit, forced and withheld taxes, labour INSS with and
// without the labour flag, deductions and both discounts, half-cent ties
// rounded to the even cent, a month that already charged more, a city without
// ISS rate), then the computation on RPS rows of the stand-in (the month's sums
// without the edited RPS, a cancelled one and other months; series kinds that
// are not exactly "NFSe"), and the stand-in's refusals: the series' numbers,
// the RPS keys, the ISS cities and the service groups.
#include "finance/rps/imposto.h"
#include "finance/rps/pesquisas.h"
#include "finance/tests/fixture.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/remote/proxies.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"

#include <gtest/gtest.h>

using qv::data::Decimal;
using namespace qv::finance::rps;
namespace nf = catalogo::ArqFinanceiro;
namespace nc = catalogo::ArqConsulta;

namespace {

Decimal D(const char* texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// The rates of the demo núcleo: ISS 2 %, PIS 0.65 %, COFINS 3 %, CSLL 1 %,
// INSS 11 %, IRRF 1.5 %.
TEntradaImposto entrada(const char* valor)
{
    TEntradaImposto e;
    e.valorServico = D(valor);
    e.aliquotaISS = D("2.0000");
    e.pis.aliquota = D("0.6500");
    e.cofins.aliquota = D("3.0000");
    e.csll.aliquota = D("1.0000");
    e.inss.aliquota = D("11.0000");
    e.irrf.aliquota = D("1.5000");
    return e;
}

struct Caso {
    const char* nome;
    TEntradaImposto e;
    TAcumulado a;
    // iss, pis, cofins, csll, inss, ir, base, net
    const char* esperado[8];
};

std::vector<Caso> casos()
{
    std::vector<Caso> c;
    const auto caso = [&](const char* nome, TEntradaImposto e, TAcumulado a, std::array<const char*, 8> r) {
        Caso x{nome, std::move(e), a, {}};
        std::copy(r.begin(), r.end(), x.esperado);
        c.push_back(std::move(x));
    };
    TAcumulado nada;
    {
        TAcumulado a;
        a.servicos = D("15.56"); // V + A = 215.56: at the limit
        caso("federais no limite", entrada("200.00"), a,
            {"4.00", "0.00", "0.00", "0.00", "0.00", "0.00", "200.00", "200.00"});
        a.servicos = D("15.57"); // 215.57: 1.401205, 6.4671, 2.1557
        caso("federais logo acima", entrada("200.00"), a,
            {"4.00", "1.40", "6.47", "2.16", "0.00", "0.00", "200.00", "200.00"});
    }
    {
        TEntradaImposto e = entrada("100.00");
        e.pis.cobra = true;
        e.irrf.cobra = true;
        caso(
            "forçados abaixo do limite", e, nada, {"2.00", "0.65", "0.00", "0.00", "0.00", "1.50", "100.00", "100.00"});
    }
    // IRRF at 667.00 and just above (10.00515); PIS 4.3355 and 4.335565 round up.
    caso("IRRF no limite", entrada("667.00"), nada,
        {"13.34", "4.34", "20.01", "6.67", "0.00", "0.00", "667.00", "667.00"});
    caso("IRRF logo acima", entrada("667.01"), nada,
        {"13.34", "4.34", "20.01", "6.67", "0.00", "10.01", "667.01", "667.01"});
    {
        TEntradaImposto e = entrada("294.00");
        e.maoObra = true;
        caso("INSS no limite", e, nada, {"5.88", "1.91", "8.82", "2.94", "0.00", "0.00", "294.00", "294.00"});
        e.valorServico = D("294.01"); // 32.3411
        caso("INSS logo acima", e, nada, {"5.88", "1.91", "8.82", "2.94", "32.34", "0.00", "294.01", "294.01"});
    }
    {
        TEntradaImposto e = entrada("100.00");
        e.maoObra = true;
        e.inss.cobra = true;
        caso("INSS forçado com mão de obra", e, nada,
            {"2.00", "0.00", "0.00", "0.00", "11.00", "0.00", "100.00", "100.00"});
        TAcumulado a;
        a.servicosMaoObra = D("200.00"); // labour in the month: 300.00 > 294
        a.servicos = D("50.00"); // and the federal taxes on 150.00 stay below theirs
        e.inss.cobra = false;
        e.inss.retem = true;
        caso("INSS retido pela mão de obra do mês", e, a,
            {"2.00", "0.00", "0.00", "0.00", "33.00", "0.00", "100.00", "67.00"});
    }
    {
        // Without the labour flag neither the force nor the withholding brings INSS.
        TEntradaImposto e = entrada("1000.00");
        e.inss.cobra = true;
        e.inss.retem = true;
        caso("INSS sem mão de obra", e, nada,
            {"20.00", "6.50", "30.00", "10.00", "0.00", "15.00", "1000.00", "1000.00"});
    }
    {
        TEntradaImposto e = entrada("1000.00");
        e.retemISS = true;
        e.pis.retem = e.cofins.retem = e.csll.retem = e.irrf.retem = true;
        // 1000 - (6.50 + 30.00 + 10.00 + 15.00) - 20.00
        caso("todos retidos", e, nada, {"20.00", "6.50", "30.00", "10.00", "0.00", "15.00", "1000.00", "918.50"});
    }
    {
        TEntradaImposto e = entrada("1000.00");
        e.deducoes = D("50.00");
        e.descontoIncondicionado = D("30.00");
        e.descontoCondicionado = D("20.00");
        // base 1000 - 50 - 30; net 1000 - 50 - 30 - 20
        caso("deduções e descontos", e, nada, {"20.00", "6.50", "30.00", "10.00", "0.00", "15.00", "920.00", "900.00"});
    }
    {
        // ISS 2 % of 216.25 = 4.325, CSLL 1 % of 216.50 = 2.165, COFINS 3 % = 6.495:
        // each half-way, each to the even cent.
        TAcumulado a;
        a.servicos = D("0.25");
        caso("meio centavo ao par", entrada("216.25"), a,
            {"4.32", "1.41", "6.50", "2.16", "0.00", "0.00", "216.25", "216.25"});
    }
    {
        TAcumulado a;
        a.servicos = D("1000.00");
        a.pis = D("10.00"); // more than 0.65 % of 1100.00 = 7.15
        a.ir = D("5.00");
        TEntradaImposto e = entrada("100.00");
        e.pis.retem = true;
        // net: 100 - (-2.85)
        caso("mês já cobrou mais", e, a, {"2.00", "-2.85", "33.00", "11.00", "0.00", "11.50", "100.00", "102.85"});
    }
    return c;
}

} // namespace

TEST(ImpostoRPS, TabelaDeCasos)
{
    for (const Caso& c : casos()) {
        SCOPED_TRACE(c.nome);
        const std::optional<TImpostos> r = CalculaValores(c.e, c.a);
        ASSERT_TRUE(r.has_value());
        const Decimal obtidos[8]
            = {r->iss, r->pis, r->cofins, r->csll, r->inss, r->ir, r->baseCalculo, r->valorLiquido};
        const char* nomes[8] = {"ISS", "PIS", "COFINS", "CSLL", "INSS", "IRRF", "base", "líquido"};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(obtidos[i], D(c.esperado[i])) << nomes[i] << ": " << obtidos[i].toString().toStdString();
            EXPECT_EQ(obtidos[i].scale(), 2) << nomes[i];
        }
    }
}

TEST(ImpostoRPS, CidadeSemAliquotaNaoCalcula)
{
    TEntradaImposto e = entrada("1000.00");
    e.aliquotaISS.reset();
    EXPECT_FALSE(CalculaValores(e, {}).has_value());
}

TEST(ImpostoRPS, ArredondamentoEhAoParSobreOValorExato)
{
    EXPECT_EQ(Arredonda(D("2.165")), D("2.16"));
    EXPECT_EQ(Arredonda(D("2.175")), D("2.18"));
    EXPECT_EQ(Arredonda(D("-2.165")), D("-2.16"));
    EXPECT_EQ(Arredonda(D("2.16500001")), D("2.17"));
    EXPECT_TRUE(SerieTributada(QStringLiteral("NFSe")));
    for (const char* t : {"NFS", "nfse", "NFSE", "NFSe ", "Recibo", ""})
        EXPECT_FALSE(SerieTributada(QString::fromLatin1(t))) << t;
}

// --- On the stand-in's rows -------------------------------------------------------------

namespace {

class ImpostoNoServidor : public financetest::Financeiro {
protected:
    void SetUp() override
    {
        financetest::Financeiro::SetUp();
        if (HasFatalFailure())
            return;
        // Company 1's month of March 2026: RPS of the month, the one being edited
        // (28050), a cancelled one and RPS of the months around it.
        executa(QStringLiteral("DELETE FROM RPS WHERE EMPCODIGO = 1"));
        const char* linhas[] = {
            // number, date, value, labour, PIS charged, status, cancelled on
            "28040|2026-03-02T10:00:00|500.00|1|3.25||",
            "28041|2026-03-20T16:00:00|100.00|0|0.00||",
            "28042|2026-03-10T09:00:00|9000.00|1|58.50|3|2026-03-11T09:00:00",
            "28043|2026-02-28T23:59:00|7000.00|1|45.50||",
            "28044|2026-04-01T00:00:00|6000.00|1|39.00||",
            "28050|2026-03-15T11:00:00|300.00|1|0.00||",
        };
        for (const char* l : linhas) {
            const QStringList v = QString::fromLatin1(l).split(QLatin1Char('|'));
            executa(QStringLiteral(
                        "INSERT INTO RPS (NUCCODIGO, RPSNUMERO, RPSSERIE, EMPCODIGO, RPSCIDADESERVICO, RPSEMISSAO, "
                        "RPSVALORSERVICO, RPSMAOOBRA, RPSVALORPIS, RPSSTATUS, RPSDATACANCELAMENTO, RPSALIQUOTA, "
                        "RPSALIQPIS, RPSALIQCOFINS, RPSALIQCSSL, RPSALIQINSS, RPSALIQIRRF, RPSDESCRICAO, "
                        "RPSSERVICO) VALUES (1, ?, 'NF28', 1, '3550308', ?, ?, ?, ?, ?, ?, 20000, 6500, 30000, "
                        "10000, 110000, 15000, 'Serviço', '4.01')"),
                {v[0].toInt(), v[1], qRound64(v[2].toDouble() * 100), v[3].toInt(), qRound64(v[4].toDouble() * 100),
                    v[5].isEmpty() ? QVariant() : QVariant(v[5].toInt()),
                    v[6].isEmpty() ? QVariant() : QVariant(v[6])});
        }
    }
    nf::cdsEmissaoRPS abreRPS(int numero, const char* serie = "NF28")
    {
        reabre(fin->cdsEmissaoRPS, {{"NUCCODIGO", 1}, {"RPSNUMERO", numero}, {"RPSSERIE", QString::fromLatin1(serie)}});
        EXPECT_EQ(fin->cdsEmissaoRPS->RecordCount(), 1);
        return nf::cdsEmissaoRPS(fin->cdsEmissaoRPS);
    }
    static QString valor(qv::data::TField* f)
    {
        return f->IsNull() ? QStringLiteral("null") : f->AsDecimal().toString();
    }
    qv::ScopedMessageRecorder caixas;
};

} // namespace

// The month's sums leave out the edited RPS, the cancelled one and the months
// around: A = 500 + 100, AMO = 500, PIS charged 3.25.
TEST_F(ImpostoNoServidor, AcumuladoDoMesSemORPSEditadoNemOCancelado)
{
    CalculaAcumulado(fin, 1, QDate(2026, 3, 31), 1, 28050, QStringLiteral("NF28"));
    TAcumulado a = AcumuladoDe(fin);
    EXPECT_EQ(a.servicos, D("600.00"));
    EXPECT_EQ(a.servicosMaoObra, D("500.00"));
    EXPECT_EQ(a.pis, D("3.25"));
    // Without a key every RPS of the month counts but the cancelled one.
    CalculaAcumulado(fin, 1, QDate(2026, 3, 1));
    a = AcumuladoDe(fin);
    EXPECT_EQ(a.servicos, D("900.00"));
    EXPECT_EQ(a.servicosMaoObra, D("800.00"));
    // A month without RPS reads as zeros.
    CalculaAcumulado(fin, 1, QDate(2025, 7, 9));
    a = AcumuladoDe(fin);
    EXPECT_EQ(a.servicos, D("0"));
    EXPECT_EQ(a.pis, D("0"));
}

// RPS 28050 of 300.00 (labour) in a month of 600.00 more: the federal taxes on
// 900.00 less what the month charged, INSS on 300 + 500; re-opened and computed
// again, the RPS is not taxed on its own value twice.
TEST_F(ImpostoNoServidor, CalculaNoRPSDoServidorDuasVezesIgual)
{
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const nf::cdsEmissaoRPS r = abreRPS(28050);
        r->Edit();
        r.RPSRETEMPIS()->SetAsInteger(1);
        ASSERT_EQ(CalculaImposto(fin, dmArqCadastroGeral, 1, QDate(2026, 3, 20)), ResultadoImposto::Calculado);
        EXPECT_EQ(valor(r.RPSVALORISS()), QStringLiteral("6.00"));
        EXPECT_EQ(valor(r.RPSVALORPIS()), QStringLiteral("2.60")); // 5.85 - 3.25
        EXPECT_EQ(valor(r.RPSVALORCOFINS()), QStringLiteral("27.00"));
        EXPECT_EQ(valor(r.RPSVALORCSSL()), QStringLiteral("9.00"));
        EXPECT_EQ(valor(r.RPSVALORINSS()), QStringLiteral("88.00")); // 11 % of 800
        EXPECT_EQ(valor(r.RPSVALORIR()), QStringLiteral("13.50"));
        EXPECT_EQ(valor(r.RPSBASECALCULO()), QStringLiteral("300.00"));
        EXPECT_EQ(valor(r.RPSVALORLIQUIDONFSE()), QStringLiteral("297.40"));
        // The month shown beside the taxes.
        EXPECT_EQ(nf::cdsNotaAcumulado(fin->cdsNotaAcumulado).RPSVALORSERVICO()->AsDecimal(), D("600.00"));
        r->Post();
        ASSERT_EQ(r->ApplyUpdates(0), 0);
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT RPSVALORPIS || '/' || RPSVALORLIQUIDONFSE FROM RPS WHERE RPSNUMERO = 28050"))
                  .toString(),
        QStringLiteral("260/29740"));
}

// A series not found, or of a kind that is not exactly "NFSe": every tax and the
// rate 0, the base 0, the net value the service value. A city without rate
// changes nothing and says which city.
TEST_F(ImpostoNoServidor, SeriesNaoNFSeECidadeSemAliquota)
{
    executa(QStringLiteral("INSERT INTO NUCRPSSERIE (NUCCODIGO, RPSSERIE, RPSNUMERO, SERTIPODOC) VALUES "
                           "(1, 'MI28', 1, 'nfse'), (1, 'XX28', 1, 'NFSE')"));
    for (const char* serie : {"NS28", "RC28", "MI28", "XX28", "ZZ28"}) {
        SCOPED_TRACE(serie);
        executa(QStringLiteral("UPDATE RPS SET RPSSERIE = ? WHERE RPSNUMERO = 28041"), {QString::fromLatin1(serie)});
        const nf::cdsEmissaoRPS r = abreRPS(28041, serie);
        ASSERT_EQ(CalculaImposto(fin, dmArqCadastroGeral, 1, QDate(2026, 3, 20)), ResultadoImposto::SemTributacao);
        for (qv::data::TField* f : {r.RPSVALORISS(), r.RPSVALORPIS(), r.RPSVALORCOFINS(), r.RPSVALORCSSL(),
                 r.RPSVALORINSS(), r.RPSVALORIR(), r.RPSBASECALCULO(), r.RPSALIQUOTA()})
            EXPECT_EQ(valor(f),
                f->FieldName() == QLatin1String("RPSALIQUOTA") ? QStringLiteral("0.0000") : QStringLiteral("0.00"))
                << f->FieldName().toStdString();
        EXPECT_EQ(valor(r.RPSVALORLIQUIDONFSE()), QStringLiteral("100.00"));
        r->Cancel();
    }

    const nf::cdsEmissaoRPS r = abreRPS(28050);
    r->Edit();
    r.RPSALIQUOTA()->Clear();
    r.RPSVALORPIS()->SetAsDecimal(D("1.23"));
    caixas.clear();
    EXPECT_EQ(CalculaImposto(fin, dmArqCadastroGeral, 1, QDate(2026, 3, 20)), ResultadoImposto::SemAliquota);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("ISS do Municipio São Paulo não está cadastrado"));
    EXPECT_EQ(valor(r.RPSVALORPIS()), QStringLiteral("1.23"));
    EXPECT_TRUE(r.RPSVALORISS()->IsNull());
    r->Cancel();
}

// GerarNumeroRPS: the next number of the series, advanced each time, past any
// RPS stored in it; refusals for an unknown series, a núcleo of another
// customer and an empty series, none of them advancing a counter.
TEST_F(ImpostoNoServidor, GerarNumeroRPSAvancaERecusa)
{
    TsmFinanceiroClient proxy(main->sqlDataSnap.DBXConnection());
    int numero = 0;
    QString retorno;
    ASSERT_TRUE(proxy.GerarNumeroRPS(1, QStringLiteral("NF28"), numero, retorno)) << retorno.toStdString();
    EXPECT_EQ(numero, 28051); // past RPS 28050, though the counter said 28010
    ASSERT_TRUE(proxy.GerarNumeroRPS(1, QStringLiteral("NF28"), numero, retorno));
    EXPECT_EQ(numero, 28052);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT RPSNUMERO FROM NUCRPSSERIE WHERE NUCCODIGO = 1 AND RPSSERIE = 'NF28'")).toInt(),
        28052);
    ASSERT_TRUE(proxy.GerarNumeroRPS(1, QStringLiteral("RC28"), numero, retorno));
    EXPECT_EQ(numero, 28201);

    EXPECT_FALSE(proxy.GerarNumeroRPS(1, QStringLiteral("QQ28"), numero, retorno));
    EXPECT_EQ(retorno, QStringLiteral("A série QQ28 não está cadastrada no núcleo de serviços."));
    executa(QStringLiteral("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (28000, 'Outro Cliente')"));
    executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (28000, 28000, 'Outro')"));
    executa(QStringLiteral(
        "INSERT INTO NUCRPSSERIE (NUCCODIGO, RPSSERIE, RPSNUMERO, SERTIPODOC) VALUES (28000, 'NF28', 5, 'NFSe')"));
    // Another customer's núcleo is refused before the method runs.
    try {
        proxy.GerarNumeroRPS(28000, QStringLiteral("NF28"), numero, retorno);
        ADD_FAILURE() << "another customer's series was drawn";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("não é do cliente"))) << e.what();
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT RPSNUMERO FROM NUCRPSSERIE WHERE NUCCODIGO = 28000")).toInt(), 5);
    EXPECT_FALSE(proxy.GerarNumeroRPS(1, QStringLiteral("  "), numero, retorno));
    EXPECT_EQ(retorno, QStringLiteral("Série de RPS inválida."));
}

// An RPS whose number and series change is the same stored row under its new
// key; a number its series has not given, a series of no núcleo's, a key taken
// and an RPS with its NFS-e are refused, each leaving the row as it was.
TEST_F(ImpostoNoServidor, ChaveDoRPSMudaNoServidor)
{
    executa(QStringLiteral("UPDATE NUCRPSSERIE SET RPSNUMERO = 28060 WHERE NUCCODIGO = 1 AND RPSSERIE = 'NF28'"));
    executa(QStringLiteral("UPDATE NUCRPSSERIE SET RPSNUMERO = 28300 WHERE NUCCODIGO = 1 AND RPSSERIE = 'RC28'"));
    const auto recusa = [&](int numero, const char* serie, const QString& texto) {
        const nf::cdsEmissaoRPS r = abreRPS(28050);
        r->Edit();
        r.RPSNUMERO()->SetAsInteger(numero);
        r.RPSSERIE()->SetAsString(QString::fromLatin1(serie));
        r->Post();
        caixas.clear();
        EXPECT_EQ(r->ApplyUpdates(0), 1) << numero;
        EXPECT_TRUE(caixas.texts().join(QLatin1Char('|')).contains(texto))
            << caixas.texts().join(QLatin1Char('|')).toStdString();
        r->CancelUpdates();
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM RPS WHERE RPSNUMERO = 28050 AND RPSSERIE = 'NF28'")).toInt(), 1);
    };
    recusa(28061, "NF28", QStringLiteral("O número 28061 ainda não foi gerado para a série NF28."));
    recusa(28055, "QQ28", QStringLiteral("A série QQ28 não está cadastrada"));
    recusa(28041, "NF28", QStringLiteral("KEY VIOLATION"));
    recusa(0, "NF28", QStringLiteral("Número do RPS inválido"));

    const nf::cdsEmissaoRPS r = abreRPS(28050);
    r->Edit();
    r.RPSNUMERO()->SetAsInteger(28290);
    r.RPSSERIE()->SetAsString(QStringLiteral("RC28"));
    r.RPSDESCRICAO()->SetAsString(QStringLiteral("Renumerado"));
    r->Post();
    ASSERT_EQ(r->ApplyUpdates(0), 0) << caixas.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RPS WHERE RPSNUMERO = 28050")).toInt(), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT RPSDESCRICAO || '/' || RPSVALORSERVICO FROM RPS WHERE RPSNUMERO = 28290 "
                                   "AND RPSSERIE = 'RC28'"))
                  .toString(),
        QStringLiteral("Renumerado/30000"));

    executa(QStringLiteral("UPDATE RPS SET RPSNOTA = 77 WHERE RPSNUMERO = 28040"));
    const nf::cdsEmissaoRPS n = abreRPS(28040);
    n->Edit();
    n.RPSNUMERO()->SetAsInteger(28058);
    n->Post();
    caixas.clear();
    EXPECT_EQ(n->ApplyUpdates(0), 1);
    EXPECT_TRUE(caixas.texts().join(QLatin1Char('|')).contains(QStringLiteral("já tem a NFS-e 77")));
}

// The ISS cities at the stand-in: a municipality of the IBGE list, once per
// núcleo, a rate from 0 to 100 %; the query module's list reads the names from
// the IBGE list.
TEST_F(ImpostoNoServidor, CidadesISSRecusadasNoServidor)
{
    const nf::cdsCidade c(fin->cdsCidade);
    reabre(c.get(), {{"NUCCODIGO", 1}, {"MUNMUNICIPIO", QString()}});
    const auto tenta = [&](const char* ibge, const char* iss) {
        c->Append();
        c.NUCCODIGO()->SetAsInteger(1);
        c.MUNIBGE()->SetAsString(QString::fromLatin1(ibge));
        if (iss)
            c.ISS()->SetAsDecimal(D(iss));
        c->Post();
        caixas.clear();
        const int erros = c->ApplyUpdates(0);
        const QString texto = caixas.texts().join(QLatin1Char('|'));
        if (erros > 0)
            c->CancelUpdates();
        return erros > 0 ? texto : QString();
    };
    EXPECT_TRUE(tenta("9999999", "2.0000").contains(QStringLiteral("Cidade inválida")));
    EXPECT_TRUE(tenta("3550308", "2.0000").contains(QStringLiteral("já está cadastrada")));
    EXPECT_TRUE(tenta("3534401", "100.0001").contains(QStringLiteral("Alíquota de ISS inválida")));
    EXPECT_TRUE(tenta("3534401", "-1.0000").contains(QStringLiteral("Alíquota de ISS inválida")));
    EXPECT_EQ(tenta("3534401", "5.0000"), QString());
    EXPECT_EQ(
        banco(QStringLiteral("SELECT ISS FROM CIDADEISS WHERE NUCCODIGO = 1 AND MUNIBGE = '3534401'")).toInt(), 50000);

    const auto lista = nc::cdsCidadeISS::De(dmArqConsulta);
    reabre(lista.get(), {{"NUCCODIGO", 1}, {"MUNMUNICIPIO", QStringLiteral("osas")}});
    ASSERT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista.MUNMUNICIPIO()->AsString(), QStringLiteral("Osasco"));
    EXPECT_EQ(lista.MUNESTADO()->AsString(), QStringLiteral("SP"));
}

// The series choice without a form to show: a núcleo without series says how to
// configure one; another customer's núcleo gives the server's refusal; neither
// shows the form.
TEST_F(ImpostoNoServidor, SelecionarSerieSemSeriesOuDeOutroCliente)
{
    executa(
        QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (28001, 1, 'Sem séries')"));
    QString serie = QStringLiteral("antes");
    EXPECT_FALSE(TfrmPesqSerieRPS::SelecionarSerie(28001, serie));
    EXPECT_EQ(serie,
        QStringLiteral("Não existe série de RPS configurada. Cadastre pelo menos uma série de RPS no cadastro do "
                       "núcleo de serviços."));
    executa(QStringLiteral("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (28000, 'Outro Cliente')"));
    executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (28000, 28000, 'Outro')"));
    serie.clear();
    EXPECT_FALSE(TfrmPesqSerieRPS::SelecionarSerie(28000, serie));
    EXPECT_TRUE(serie.contains(QStringLiteral("não é do cliente"))) << serie.toStdString();
    EXPECT_EQ(caixas.count(), 0);
}
