// The boletos of stored titles against the stand-in: the server's nosso número
// (GerarBoleto: numbering per account, never a number twice, refusals, the
// title's log), and TdmArqFinanceiro::GerarCobrancaBancaria over the demo's
// titles of every bank, read back from the PDF and printed.
#include "finance/boleto/bancos.h"
#include "finance/boleto/tests/ferramentas.h"
#include "finance/tests/fixture.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "platform/report/report.h"

#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

using qv::data::Decimal;

namespace {

// Works on the stored data from two sides: GerarBoleto is called through the remote proxy, while
// the checks read the tables by SQL. A wrong number on the title or in the counter is therefore
// seen even when the reply looks right.
class Cobranca : public financetest::Financeiro {
protected:
    // The núcleo the login would keep: the demo's, the boletos' beneficiary.
    void SetUp() override
    {
        // The base runs first, so the two session values assigned after it are the ones that stand
        // during the test.
        financetest::Financeiro::SetUp();
        Sessao.NucRazaoSocial = QStringLiteral("Núcleo Centro - Demonstração");
        Sessao.NucCNPJ = QStringLiteral("11222333000181");
    }
    void TearDown() override
    {
        // The hooks are set through free functions and outlast the fixture. The print test's
        // lambda holds a reference to a local counter, so it must be gone before another test
        // prints.
        qv::report::setPrintDialogHook({});
        qv::report::setPrinterSetupHook({});
        financetest::Financeiro::TearDown();
    }
    // A negative cliente means the session's own customer; other values go to the server as given,
    // which lets a test call as somebody else. The result is the server's yes or no, with its text
    // in retorno.
    bool gera(int lanCodigo, QString& retorno, int nucleo = 1, int fatura = 0, int cliente = -1)
    {
        TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        return proxy.GerarBoleto(cliente < 0 ? Sessao.CliCodigo : cliente, nucleo, lanCodigo, fatura, retorno);
    }
    int nossoNumero(int lanCodigo)
    {
        return banco(QStringLiteral("SELECT LANNUMEROBOLETO FROM FINLANCAMENTO WHERE LANCODIGO = ?"), {lanCodigo})
            .toInt();
    }
    // A new receivable title of the demo's BB account.
    void novoTitulo(int lanCodigo, int conta = 27000, const char* tipo = "R")
    {
        // LANNUMEROBOLETO starts at 0, which is how a title without a drawn number looks. The
        // document number is derived from the code, so title 27402 is quoted as "NF 27402" in the
        // refusals. The núcleo is fixed at 1.
        executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, CCOCODIGO, "
                               "LANNUMERO, EMPCODIGO, LANORIGEMCADASTRO, LANDATADESPESA, LANDATAVENCIMENTO, LANVALOR, "
                               "LANNUMEROBOLETO) VALUES (?, ?, 1, ?, ?, ?, 1, 2, '2026-12-01T00:00:00', "
                               "'2027-03-10T00:00:00', 300, 0)"),
            {lanCodigo, Sessao.CliCodigo, QString::fromLatin1(tipo), conta, QStringLiteral("NF %1").arg(lanCodigo)});
    }
};

} // namespace

// The steps build on each other within account 27000: the numbers drawn are 2, 3 and 51, and the
// last check expects 51 to be still the last one. Moving a block changes the numbers the later
// ones expect.
TEST_F(Cobranca, GerarBoletoDrawsTheAccountsNextNumberOnceAndRefusesWhatHasNoBoleto)
{
    QString retorno;
    // The demo's BB account has drawn 1: its second title gets 2, logged.
    ASSERT_TRUE(gera(27007, retorno)) << retorno.toStdString();
    EXPECT_EQ(nossoNumero(27007), 2);
    EXPECT_EQ(banco(QStringLiteral("SELECT CCONUMBOLETO FROM FINCONTACORRENTE WHERE CCOCODIGO = 27000")).toString(),
        QStringLiteral("2"));
    EXPECT_EQ(banco(QStringLiteral("SELECT LLGDESCRICAOLOG FROM FINTITULOLOG WHERE LANCODIGO = 27007")).toString(),
        QStringLiteral("Boleto gerado: nosso número 2 (Banco do Brasil - Cobrança)"));
    // Asked again, the number stays.
    EXPECT_TRUE(gera(27007, retorno));
    // The repeated call succeeds without drawing, so a retry uses up no number.
    EXPECT_EQ(nossoNumero(27007), 2);

    // The counter lowered in the account register does not bring 2 back.
    executa(QStringLiteral("UPDATE FINCONTACORRENTE SET CCONUMBOLETO = '0' WHERE CCOCODIGO = 27000"));
    // With the register at 0, counting from it alone would give 1. The expected 3 follows from 2,
    // the last number drawn, which is kept apart from the register.
    novoTitulo(27400);
    ASSERT_TRUE(gera(27400, retorno)) << retorno.toStdString();
    EXPECT_EQ(nossoNumero(27400), 3);
    // Raised, the counter is followed.
    executa(QStringLiteral("UPDATE FINCONTACORRENTE SET CCONUMBOLETO = '50' WHERE CCOCODIGO = 27000"));
    // The register now says 50 and the last number drawn is 3; the higher one counts, so the title
    // gets 51.
    novoTitulo(27401);
    ASSERT_TRUE(gera(27401, retorno));
    EXPECT_EQ(nossoNumero(27401), 51);

    // Refusals, and nothing changed by them.
    novoTitulo(27402, 22501); // the internal cash account issues no boletos
    // A second núcleo of the same customer, so the case that uses it differs from a good call in
    // the núcleo alone.
    executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (27000, ?, 'Outro')"),
        {Sessao.CliCodigo});
    // The texts are compared whole. Title 27402 appears twice: its cash account is refused with
    // fatura 0, but with fatura 99 the billing message comes back, so the billing is checked
    // before the account.
    const struct {
        const char* caso;
        int titulo, nucleo, fatura, cliente;
        const char* texto;
    } casos[] = {
        {"payable", 27008, 1, 0, -1, "O título Aluguel 12/2026 é a pagar: só títulos a receber têm boleto."},
        {"account without boletos", 27402, 1, 0, -1, "A conta corrente Caixa Interno não emite boletos."},
        {"unknown title", 27499, 1, 0, -1, "Título 27499 não encontrado."},
        {"another núcleo", 27401, 27000, 0, -1, "Título 27401 não encontrado."},
        {"another billing", 27402, 1, 99, -1, "O título NF 27402 não é da fatura 99."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Emptied so that a text left by the case before cannot pass for this one's.
        retorno.clear();
        EXPECT_FALSE(gera(c.titulo, retorno, c.nucleo, c.fatura, c.cliente));
        EXPECT_EQ(retorno, QString::fromUtf8(c.texto));
    }
    // Another customer's call is refused before it reaches the titles.
    EXPECT_ANY_THROW(gera(27401, retorno, 1, 0, Sessao.CliCodigo + 1));
    // The refused titles still hold 0 and the account's last number is still 51: a refusal neither
    // marks the title nor uses up a number.
    EXPECT_EQ(nossoNumero(27008), 0);
    EXPECT_EQ(nossoNumero(27402), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT FBNULTIMO FROM FINBOLETONUMERO WHERE CCOCODIGO = 27000")).toInt(), 51);
}

// One index ties everything together: titulos[i], esperado[i] and page i + 1 belong to the same
// title, so the three must keep the same order.
TEST_F(Cobranca, GerarCobrancaBancariaWritesThePdfOfTheStoredTitlesOfEveryBank)
{
    const QString pdf = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("cobranca.pdf"));
    // A file left by an earlier run would satisfy the reads below, so it goes first.
    QFile::remove(pdf);
    fin->ArquivoPDFBoletos = pdf;
    const QList<int> titulos{27000, 27001, 27002, 27003, 27004, 27005, 27006};
    QString retorno;
    // True as the first flag asks for the PDF; the print test further down passes false there. On
    // success retorno carries the path of the file, not a message.
    ASSERT_TRUE(fin->GerarCobrancaBancaria(titulos, true, false, QString(), true, retorno)) << retorno.toStdString();
    EXPECT_EQ(retorno, pdf);
    // The interest is per day and starts two days after the due date. For the first row, 2 percent
    // of 1.250,00 is 25,00, over 30 days 0,83, from 10/01 plus two days, 12/01. The last row
    // crosses the month: 30/01 becomes 01/02.
    const struct {
        int banco;
        const char *valor, *vencimento, *pagador, *mora;
    } esperado[] = {
        {1, "1.250,00", "10/01/2027", "Metalúrgica Exemplo Ltda",
            "A partir de 12/01/2027, cobrar juros de mora de R$ 0,83"},
        {33, "890,50", "15/01/2027", "Transportes Modelo S.A.",
            "A partir de 17/01/2027, cobrar juros de mora de R$ 0,59"},
        {104, "2.310,75", "20/01/2027", "Construtora Horizonte Ltda",
            "A partir de 22/01/2027, cobrar juros de mora de R$ 1,54"},
        {237, "450,00", "10/01/2027", "Metalúrgica Exemplo Ltda",
            "A partir de 12/01/2027, cobrar juros de mora de R$ 0,30"},
        {341, "3.999,99", "05/02/2027", "Transportes Modelo S.A.",
            "A partir de 07/02/2027, cobrar juros de mora de R$ 2,67"},
        {748, "175,20", "25/01/2027", "Construtora Horizonte Ltda",
            "A partir de 27/01/2027, cobrar juros de mora de R$ 0,12"},
        {756, "640,00", "30/01/2027", "Metalúrgica Exemplo Ltda",
            "A partir de 01/02/2027, cobrar juros de mora de R$ 0,43"},
    };
    for (int i = 0; i < titulos.size(); ++i) {
        SCOPED_TRACE(esperado[i].banco);
        const QString texto = boletotest::textoPdf(pdf, i + 1);
        // Inside the loop this name hides the fixture's banco() query, so no SQL can be read
        // through it here.
        const auto* banco = qv::finance::boleto::bancoPorCodigo(esperado[i].banco);
        EXPECT_TRUE(texto.contains(banco->codigoComDigito())) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado[i].valor)));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado[i].vencimento)));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado[i].pagador)));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado[i].mora))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Núcleo Centro - Demonstração")));
        // Gives NF 1501 to NF 1507 for the seven pages. It works for single digits only: a tenth
        // page would look for NF 15010.
        EXPECT_TRUE(texto.contains(QStringLiteral("NF 150%1").arg(i + 1)));
        const QStringList barras = boletotest::barrasPdf(pdf, i + 1);
        // An ASSERT, because first() below needs an element.
        ASSERT_EQ(barras.size(), 1);
        // The barcode opens with the bank's three digits; toInt drops the leading zeros, so "033"
        // compares equal to 33.
        EXPECT_EQ(barras.first().left(3).toInt(), esperado[i].banco);
        // The linha digitável printed is the one of the barcode read.
        EXPECT_TRUE(texto.contains(qv::finance::boleto::linhaDigitavel(barras.first()))) << texto.toStdString();
    }
}

TEST_F(Cobranca, ABatchStopsAtATitleWithoutItsNossoNumeroAndPrintsWhenAsked)
{
    const QString pdf = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("sem-numero.pdf"));
    QFile::remove(pdf);
    fin->ArquivoPDFBoletos = pdf;
    QString retorno;
    // The second of three has no nosso número yet: nothing is produced.
    EXPECT_FALSE(fin->GerarCobrancaBancaria({27000, 27007, 27003}, true, false, QString(), false, retorno));
    // Title 27007 carries the document number NF 1508. The good title before it does not get a
    // file of its own: the batch is all or nothing.
    EXPECT_EQ(retorno, QStringLiteral("Fatura NF 1508 sem nosso número gerado."));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(fin->GerarCobrancaBancaria({27000, 27498}, true, false, QString(), false, retorno));
    EXPECT_EQ(retorno, QStringLiteral("Título 27498 não encontrado."));

    // Drawn by the server, the same batch prints in one job, each with its account.
    ASSERT_TRUE(gera(27007, retorno)) << retorno.toStdString();
    const QString impresso = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("cobranca-impressa.pdf"));
    int trabalhos = 0;
    // Returning true accepts the dialog. It is asked once for each job, so the counter tells one
    // job from several.
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++trabalhos;
        return true;
    });
    // Sends the job to a PDF file, so that the printed pages can be read back like the others.
    qv::report::setPrinterSetupHook([impresso](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impresso);
    });
    ASSERT_TRUE(fin->GerarCobrancaBancaria({27000, 27007, 27003}, false, false, QString(), true, retorno))
        << retorno.toStdString();
    // Three titles of two different accounts still make a single job.
    EXPECT_EQ(trabalhos, 1);
    EXPECT_TRUE(boletotest::textoPdf(impresso, 1).contains(QStringLiteral("001-9")));
    EXPECT_TRUE(boletotest::textoPdf(impresso, 2).contains(QStringLiteral("001-9")));
    EXPECT_TRUE(boletotest::textoPdf(impresso, 2).contains(QStringLiteral("1234567000000000")));
    // The third page must show the account of bank 237, not the one the first two pages use.
    EXPECT_TRUE(boletotest::textoPdf(impresso, 3).contains(QStringLiteral("237-2")));
    EXPECT_TRUE(boletotest::textoPdf(impresso, 3).contains(QStringLiteral("1172-0 / 0403005-2")));

    // The single-title form, and the late interest from two days after the due date.
    EXPECT_TRUE(fin->GerarCobrancaBancaria(27003, false, false, QString(), false, retorno));
    // 450.00 at 2.0000 percent is 9.00 a month, and over 30 days 0.30 a day.
    EXPECT_EQ(TdmArqFinanceiro::ValorMoraJuros(Decimal(45000, 2), Decimal(20000, 4)), Decimal(30, 2));
    // 1 percent of 1.00 over 30 days is about 0.0003, which rounds to 0.00 at two places.
    EXPECT_EQ(TdmArqFinanceiro::ValorMoraJuros(Decimal(100, 2), Decimal(10000, 4)), Decimal(0, 2));
    EXPECT_EQ(TdmArqFinanceiro::ValorMoraJuros(Decimal(45000, 2), Decimal()), Decimal(0, 2));
}
