// The movements of a title as the stand-in keeps them: each action's effect on the
// paid value, the settlement date and the money columns, the settlement's
// difference booked as interest or discount, partial payments, reversals, the
// refusals (a settled title, a value not above 0, codes of another customer), the
// undoing of a settlement with its reason and login, the log, the title's packet,
// and the titles' provider refusing a client's write of what the server owns.
#include "finance/tests/fixture.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/xmlpacket.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace nf = catalogo::ArqFinanceiro;

namespace {

// The demo's movement types (one per action) and register codes.
constexpr int kInclusao = 22500, kBaixa = 22501, kEstorno = 22502, kDesconto = 22503, kJuros = 22504, kMulta = 22505,
              kAcrescimo = 22506;
constexpr int kConta = 22500, kCategoria = 22501;

class Movimentos : public financetest::Financeiro {
protected:
    struct Resposta {
        bool ok = false;
        QString texto;
    };
    // The session user's login, which the undoing records.
    QString login()
    {
        return banco(QStringLiteral("SELECT USULOGIN FROM USUARIO WHERE USUCODIGO = ?"), {Sessao.UsuCodigo}).toString();
    }
    Resposta move(int titulo, int tipo, double valor, bool liquidar = false, int cliente = -1, int conta = kConta,
        int categoria = kCategoria, QDateTime baixa = QDateTime(QDate(2026, 12, 15), QTime(0, 0)))
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        Resposta r;
        r.ok = proxy.MovimentoFinanceiro(r.texto, cliente < 0 ? Sessao.CliCodigo : cliente, titulo, tipo, conta,
            categoria, QStringLiteral("ASSINA-TESTE"), QStringLiteral("obs"), valor,
            QDateTime(QDate(2026, 12, 14), QTime(0, 0)), baixa, liquidar);
        return r;
    }
    Resposta desfaz(int titulo, const QString& motivo, int cliente = -1)
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        Resposta r;
        r.ok = proxy.DesfazerBaixa(cliente < 0 ? Sessao.CliCodigo : cliente, titulo, motivo, QStringLiteral("outro"),
            QStringLiteral("ASSINA-TESTE"), r.texto);
        return r;
    }
    // Paid/discount/interest/fine/addition in cents and the settlement date.
    QString estado(int titulo)
    {
        return banco(QStringLiteral("SELECT COALESCE(LANVALORPAGO, 0) || '/' || COALESCE(LANVALORDESCONTO, 0) || '/' "
                                    "|| COALESCE(LANVALORJUROS, 0) || '/' || COALESCE(LANVALORMULTA, 0) || '/' || "
                                    "COALESCE(LANVALORACRESCIMO, 0) || '/' || COALESCE(substr(LANDATALIQUIDACAO, 1, "
                                    "10), '-') FROM FINLANCAMENTO WHERE LANCODIGO = ?"),
            {titulo})
            .toString();
    }
    int movimentos(int titulo)
    {
        return banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTOMOV WHERE LANCODIGO = ?"), {titulo}).toInt();
    }
    QString ultimoLog(int titulo)
    {
        return banco(QStringLiteral("SELECT LLGDESCRICAOLOG FROM FINTITULOLOG WHERE LANCODIGO = ? ORDER BY LLGCODIGO "
                                    "DESC LIMIT 1"),
            {titulo})
            .toString();
    }
    // A new open receivable of 100,00.
    void novo(int codigo, int cliente = 1)
    {
        executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, CCOCODIGO, "
                               "CATCODIGO, LANNUMERO, EMPCODIGO, LANORIGEMCADASTRO, LANDATAINCLUSAO, LANDATADESPESA, "
                               "LANDATAVENCIMENTO, LANVALOR, LANVALORPAGO, LANNUMEROBOLETO) VALUES (?, ?, ?, 'R', "
                               "22500, 22501, ?, 1, 2, '2026-12-01T00:00:00', '2026-12-01T00:00:00', "
                               "'2026-12-20T00:00:00', 10000, 0, 0)"),
            {codigo, cliente, cliente == 1 ? 1 : 2, QStringLiteral("T%1").arg(codigo)});
    }
};

} // namespace

// Each action on a fresh title: what it changes and what it leaves.
TEST_F(Movimentos, EachActionChangesItsColumnOnly)
{
    const struct {
        const char* caso;
        int tipo;
        double valor;
        bool liquidar;
        const char* estado; // paid/discount/interest/fine/addition/settlement
    } casos[] = {
        {"inclusão", kInclusao, 100.0, false, "0/0/0/0/0/-"},
        {"desconto", kDesconto, 10.0, false, "0/1000/0/0/0/-"},
        {"juros", kJuros, 2.5, false, "0/0/250/0/0/-"},
        {"multa", kMulta, 2.0, false, "0/0/0/200/0/-"},
        {"acréscimo", kAcrescimo, 7.77, false, "0/0/0/0/777/-"},
        {"parcial", kBaixa, 40.0, false, "4000/0/0/0/0/-"},
        {"parcial de tudo liquida", kBaixa, 100.0, false, "10000/0/0/0/0/2026-12-15"},
        {"liquidação igual", kBaixa, 100.0, true, "10000/0/0/0/0/2026-12-15"},
        {"liquidação acima: juros", kBaixa, 120.0, true, "12000/0/2000/0/0/2026-12-15"},
        {"liquidação abaixo: desconto", kBaixa, 80.0, true, "8000/2000/0/0/0/2026-12-15"},
        // a value of more than two decimals is taken to the cent
        {"centavos", kBaixa, 33.335, false, "3334/0/0/0/0/-"},
    };
    int codigo = 28900;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        novo(++codigo);
        const Resposta r = move(codigo, c.tipo, c.valor, c.liquidar);
        EXPECT_TRUE(r.ok) << r.texto.toStdString();
        EXPECT_EQ(estado(codigo), QString::fromLatin1(c.estado));
        EXPECT_FALSE(ultimoLog(codigo).isEmpty());
    }
    // The difference of a settlement is a movement of its own beside the payment.
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(TMVCODIGO || ':' || MVTVALOR, ' ') FROM (SELECT * FROM "
                                   "FINLANCAMENTOMOV WHERE LANCODIGO = 28909 ORDER BY MVTCODIGO)"))
                  .toString(),
        QStringLiteral("22501:12000 22504:2000"));
    EXPECT_EQ(banco(QStringLiteral("SELECT MVTDATAMOVIMENTO || ' ' || MVTDATACREDITO || ' ' || MVTDATABAIXA || ' ' || "
                                   "ASSINA FROM FINLANCAMENTOMOV WHERE LANCODIGO = 28906"))
                  .toString(),
        QStringLiteral("14/12/2026 2026-12-14T00:00:00 2026-12-15T00:00:00 ASSINA-TESTE"));
    EXPECT_EQ(ultimoLog(28909), QStringLiteral("Título liquidado em 15/12/2026: pago 120,00, juros 20,00 (Baixa)"));
}

// A partly paid title settled for its open amount; payments and reversals after.
TEST_F(Movimentos, PartialPaymentsSettlementReversalAndRefusals)
{
    novo(28950);
    ASSERT_TRUE(move(28950, kBaixa, 30.0).ok);
    // Over the open amount without settling: refused, nothing written.
    Resposta r = move(28950, kBaixa, 80.0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.contains(QStringLiteral("maior que o valor em aberto (70,00)"))) << r.texto.toStdString();
    EXPECT_EQ(movimentos(28950), 1);
    // The open amount settles it with no difference.
    ASSERT_TRUE(move(28950, kBaixa, 70.0, true).ok);
    EXPECT_EQ(estado(28950), QStringLiteral("10000/0/0/0/0/2026-12-15"));
    // A settled title takes nothing but a reversal.
    for (int tipo : {kBaixa, kInclusao, kDesconto, kJuros, kMulta, kAcrescimo}) {
        r = move(28950, tipo, 5.0, true);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.texto.contains(QStringLiteral("já está liquidado"))) << r.texto.toStdString();
    }
    EXPECT_EQ(movimentos(28950), 2);
    // A reversal of part of it opens the title again.
    r = move(28950, kEstorno, 20.0);
    ASSERT_TRUE(r.ok) << r.texto.toStdString();
    EXPECT_EQ(estado(28950), QStringLiteral("8000/0/0/0/0/-"));
    EXPECT_FALSE(move(28950, kEstorno, 90.0).ok); // more than was paid
    // Value 0 reverses all that was paid.
    ASSERT_TRUE(move(28950, kEstorno, 0.0).ok);
    EXPECT_EQ(estado(28950), QStringLiteral("0/0/0/0/0/-"));
    r = move(28950, kEstorno, 0.0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.contains(QStringLiteral("não tem valor pago"))) << r.texto.toStdString();

    // Values not above 0 (but reversals), a discount beyond the open amount.
    for (double v : {0.0, -1.0})
        for (int tipo : {kInclusao, kBaixa, kDesconto, kJuros}) {
            r = move(28950, tipo, v, tipo == kBaixa);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.texto, QStringLiteral("Informe Valor do Movimento!"));
        }
    EXPECT_FALSE(move(28950, kEstorno, -1.0).ok);
    EXPECT_FALSE(move(28950, kDesconto, 100.01).ok);
    EXPECT_ANY_THROW(move(28950, kBaixa, std::nan(""), true)); // refused by the transport
    EXPECT_FALSE(move(28950, kBaixa, 10.0, true, 1, kConta, kCategoria, QDateTime()).ok);
    EXPECT_EQ(estado(28950), QStringLiteral("0/0/0/0/0/-"));
}

// Codes of another customer: the call's customer, the title, the type, the account
// and the category.
TEST_F(Movimentos, CodesOfAnotherCustomerAreRefused)
{
    executa(QStringLiteral("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (28900, 'Outro')"));
    executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (28900, 28900, 'Outro')"));
    executa(QStringLiteral("INSERT INTO FINTIPOMOVIMENTO (TMVCODIGO, CLICODIGO, TMVDESCRICAO, TMVACAOMOV, TMVSINAL) "
                           "VALUES (28900, 28900, 'Baixa alheia', 2, 1)"));
    executa(QStringLiteral("INSERT INTO FINCONTACORRENTE (CCOCODIGO, CLICODIGO, CCODESCRICAO, CCOTIPO) VALUES "
                           "(28900, 28900, 'Conta alheia', 2)"));
    executa(QStringLiteral("INSERT INTO FINCATEGORIA (CATCODIGO, CLICODIGO, CATDESCRICAO) VALUES (28900, 28900, 'X')"));
    executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, LANNUMERO, LANVALOR) "
                           "VALUES (28901, 28900, 28900, 'R', 'Alheio', 10000)"));
    novo(28902);
    EXPECT_ANY_THROW(move(28902, kBaixa, 10.0, false, 28900)); // the call's customer: refused by the server
    EXPECT_FALSE(move(28901, kBaixa, 10.0).ok);
    EXPECT_ANY_THROW(move(28901, 28900, 10.0, false, 28900));
    EXPECT_FALSE(move(28902, 28900, 10.0).ok);
    EXPECT_FALSE(move(28902, kBaixa, 10.0, false, -1, 28900).ok);
    EXPECT_FALSE(move(28902, kBaixa, 10.0, false, -1, kConta, 28900).ok);
    EXPECT_EQ(movimentos(28901) + movimentos(28902), 0);
    EXPECT_EQ(estado(28901), QStringLiteral("0/0/0/0/0/-"));
    EXPECT_FALSE(desfaz(28901, QStringLiteral("x")).ok);

    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    EXPECT_THROW(proxy.GerarLogTitulo(28901, QStringLiteral("Intruso"), QString()), qv::data::EDatabaseError);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINTITULOLOG WHERE LANCODIGO = 28901")).toInt(), 0);
    TsmFinanceiroClient fin(dmArqMain->sqlDataSnap.DBXConnection());
    QString texto;
    EXPECT_FALSE(fin.GetDadosTitulo(Sessao.CliCodigo, 28901, texto));
    EXPECT_EQ(texto, QStringLiteral("Título 28901 não encontrado."));
    EXPECT_ANY_THROW(fin.GetDadosTitulo(28900, 28901, texto));
}

// Undoing a settlement takes back what that settlement did (its payment and its
// difference), records the reason and the session's login; an open title and a
// blank reason are refused.
TEST_F(Movimentos, DesfazerBaixaReversesThatSettlementOnly)
{
    novo(28960);
    ASSERT_TRUE(move(28960, kBaixa, 40.0).ok);
    ASSERT_TRUE(move(28960, kBaixa, 50.0, true).ok); // 60,00 open, settled with 10,00 discount
    EXPECT_EQ(estado(28960), QStringLiteral("9000/1000/0/0/0/2026-12-15"));
    Resposta r = desfaz(28960, QStringLiteral("  "));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, QStringLiteral("Motivo inválido!"));
    r = desfaz(28960, QStringLiteral("Cheque devolvido pelo banco"));
    ASSERT_TRUE(r.ok) << r.texto.toStdString();
    EXPECT_EQ(estado(28960), QStringLiteral("4000/0/0/0/0/-"));
    EXPECT_EQ(banco(QStringLiteral("SELECT TMVCODIGO || ':' || MVTVALOR || ':' || MVTOBSERVACAO FROM FINLANCAMENTOMOV "
                                   "WHERE LANCODIGO = 28960 ORDER BY MVTCODIGO DESC LIMIT 1"))
                  .toString(),
        QStringLiteral("22502:5000:Liquidação desfeita por %1: Cheque devolvido pelo banco").arg(login()));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT group_concat(LLGDESCRICAOLOG, '') FROM (SELECT LLGDESCRICAOLOG FROM "
                             "FINTITULOLOG WHERE LANCODIGO = 28960 AND LLGCODIGO >= (SELECT MAX(LLGCODIGO) FROM "
                             "FINTITULOLOG WHERE LANCODIGO = 28960 AND LLGDESCRICAOLOG LIKE 'Liquidação desfeita%') "
                             "ORDER BY LLGCODIGO)"))
            .toString(),
        QStringLiteral("Liquidação desfeita por %1 (estorno de 50,00). Motivo: Cheque devolvido pelo banco")
            .arg(login()));
    r = desfaz(28960, QStringLiteral("de novo"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, QStringLiteral("Titulo selecionado não está liquidado"));
    // Settled again, with interest this time, and undone again.
    ASSERT_TRUE(move(28960, kBaixa, 70.0, true).ok);
    EXPECT_EQ(estado(28960), QStringLiteral("11000/0/1000/0/0/2026-12-15"));
    ASSERT_TRUE(desfaz(28960, QStringLiteral("Lançado em duplicidade")).ok);
    EXPECT_EQ(estado(28960), QStringLiteral("4000/0/0/0/0/-"));

    // The seeded settled titles, one with its interest.
    ASSERT_TRUE(desfaz(28505, QStringLiteral("Conta contestada")).ok);
    EXPECT_EQ(estado(28505), QStringLiteral("0/0/0/0/0/-"));
}

// The log from outside (a remittance, a return), long texts kept in whole lines.
TEST_F(Movimentos, GerarLogTituloAndGetDadosTitulo)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    const QString longo = QString(QLatin1Char('a')).repeated(150) + QStringLiteral(" fim");
    proxy.GerarLogTitulo(28500, QStringLiteral("Gerando arquivo Remessa"), QStringLiteral("ASS"));
    proxy.GerarLogTitulo(28500, longo, QStringLiteral("ASS"));
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(LLGDESCRICAOLOG, '|') FROM (SELECT LLGDESCRICAOLOG FROM "
                                   "FINTITULOLOG WHERE LANCODIGO = 28500 AND LLGCODIGO > 28505 ORDER BY LLGCODIGO)"))
                  .toString(),
        QStringLiteral("Gerando arquivo Remessa|") + longo.left(100) + QLatin1Char('|') + longo.mid(100));
    EXPECT_THROW(proxy.GerarLogTitulo(28500, QStringLiteral("   "), QString()), qv::data::EDatabaseError);
    EXPECT_THROW(proxy.GerarLogTitulo(28500, QString(1001, QLatin1Char('x')), QString()), qv::data::EDatabaseError);

    TsmFinanceiroClient fin(dmArqMain->sqlDataSnap.DBXConnection());
    QString xml;
    ASSERT_TRUE(fin.GetDadosTitulo(Sessao.CliCodigo, 28505, xml)) << xml.toStdString();
    qv::data::TClientDataSet ds;
    ds.SetXMLData(xml);
    ASSERT_TRUE(ds.Active());
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LANCODIGO"))->AsInteger(), 28505);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LANVALOR"))->AsDecimal().toString(), QStringLiteral("350.00"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LANVALORPAGO"))->AsDecimal().toString(), QStringLiteral("360.50"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LANVALORJUROS"))->AsDecimal().toString(), QStringLiteral("10.50"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LANDATAVENCIMENTO"))->AsDateTime().date(), QDate(2026, 12, 8));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LANDATALIQUIDACAO"))->AsDateTime().date(), QDate(2026, 12, 9));
    ASSERT_TRUE(fin.GetDadosTitulo(Sessao.CliCodigo, 28500, xml));
    ds.SetXMLData(xml);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("LANDATALIQUIDACAO"))->IsNull());
    EXPECT_FALSE(fin.GetDadosTitulo(Sessao.CliCodigo, 999999, xml));
}

// The titles' provider: a client never writes the paid value, the settlement date
// or the boleto number, nor changes the amounts typed at inclusion; the rest of an
// edit goes through.
TEST_F(Movimentos, ProviderRefusesClientWritesOfWhatTheServerOwns)
{
    qv::ScopedMessageRecorder caixas;
    qv::data::TClientDataSet* t = fin->cdsLancamentoTitulo;
    const nf::cdsLancamentoTitulo c(t);
    auto abre = [&](int codigo) {
        t->Close();
        t->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(1);
        t->Params().ParamByName(QStringLiteral("TP1")).SetValue(1);
        t->Params().ParamByName(QStringLiteral("LANCODIGO")).SetValue(codigo);
        for (const char* p : {"TP2", "TP3", "TP4", "TP6", "TP7", "TP9"})
            t->Params().ParamByName(QLatin1String(p)).SetValue(2);
        t->Params().ParamByName(QStringLiteral("TP5")).SetValue(5);
        t->Params().ParamByName(QStringLiteral("TP8")).SetValue(3);
        t->Open();
        ASSERT_EQ(t->RecordCount(), 1);
    };
    const struct {
        const char* caso;
        std::function<void()> muda;
    } recusas[] = {
        {"pago", [&] { c.LANVALORPAGO()->SetAsDecimal(qv::data::Decimal(100, 2)); }},
        {"liquidação", [&] { c.LANDATALIQUIDACAO()->SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0))); }},
        {"boleto", [&] { c.LANNUMEROBOLETO()->SetAsInteger(77); }},
        {"juros", [&] { c.LANVALORJUROS()->SetAsDecimal(qv::data::Decimal(100, 2)); }},
        {"valor", [&] { c.LANVALOR()->SetAsDecimal(qv::data::Decimal(1, 2)); }},
        {"tipo", [&] { c.LANTIPO()->SetAsString(QStringLiteral("P")); }},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.caso);
        abre(28501);
        t->Edit();
        r.muda();
        t->Post();
        EXPECT_GT(t->ApplyUpdates(0), 0);
        t->CancelUpdates();
        ASSERT_GT(caixas.count(), 0);
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Exceção do Servidor"));
    }
    EXPECT_EQ(estado(28501), QStringLiteral("40000/0/0/0/0/-"));
    EXPECT_EQ(banco(QStringLiteral("SELECT LANVALOR || LANTIPO || LANNUMEROBOLETO FROM FINLANCAMENTO WHERE LANCODIGO = "
                                   "28501"))
                  .toString(),
        QStringLiteral("100000R0"));
    // The rest of an edit is taken.
    abre(28501);
    t->Edit();
    c.LANOBS()->SetAsString(QStringLiteral("Cliente pediu segunda via"));
    t->Post();
    EXPECT_EQ(t->ApplyUpdates(0), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT LANOBS FROM FINLANCAMENTO WHERE LANCODIGO = 28501")).toString(),
        QStringLiteral("Cliente pediu segunda via"));
    // A new title with a paid value or a boleto number is refused; without them taken.
    for (int caso = 0; caso < 3; ++caso) {
        SCOPED_TRACE(caso);
        abre(28501);
        t->Append();
        c.LANTIPO()->SetAsString(QStringLiteral("R"));
        c.LANNUMERO()->SetAsString(QStringLiteral("NOVO %1").arg(caso));
        c.EMPCODIGO()->SetAsInteger(1);
        c.LANORIGEMCADASTRO()->SetAsInteger(2);
        c.CATCODIGO()->SetAsInteger(kCategoria);
        c.CCOCODIGO()->SetAsInteger(kConta);
        c.LANVALOR()->SetAsDecimal(qv::data::Decimal(5000, 2));
        if (caso == 0)
            c.LANVALORPAGO()->SetAsDecimal(qv::data::Decimal(5000, 2));
        if (caso == 1)
            c.LANNUMEROBOLETO()->SetAsInteger(12);
        t->Post();
        EXPECT_EQ(t->ApplyUpdates(0) == 0, caso == 2);
        t->CancelUpdates();
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE LANNUMERO LIKE 'NOVO %'")).toInt(), 1);
}
