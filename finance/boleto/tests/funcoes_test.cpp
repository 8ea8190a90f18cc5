// The boleto facade and its driver without a server: the nine checks of a
// title with their log lines, batches that stop at a bad title, the output
// chosen among several flags, outputs that fail, a batch of several accounts,
// and the boletos of every supported bank in one PDF read back (text, and
// barcodes decoded from the rendered pages), printed and previewed.
#include "finance/boleto/funcoes.h"

#include "finance/boleto/bancos.h"
#include "finance/boleto/componente.h"
#include "finance/boleto/gerar.h"
#include "finance/boleto/tests/ferramentas.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace qv::finance;
using namespace boletotest;

namespace {

// Holds the print counter and the hooks that feed it. Each test gets a new fixture, so the count
// starts at 0 there but runs on through the blocks of one test.
class BoletoFuncoes : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hook installed by imprimeEm keeps a pointer to this fixture, so it must be removed
        // before the object is destroyed.
        qv::report::setPrintDialogHook({});
        qv::report::setPrinterSetupHook({});
        qv::report::setPreviewHook({});
    }
    // Printing goes into a PDF file instead of a printer; counts the jobs.
    void imprimeEm(const QString& arquivo)
    {
        qv::report::setPrintDialogHook([this](QPrinter&, QWidget*) {
            ++impressoes;
            return true;
        });
        // The file name is captured by value, because the hook runs long after imprimeEm has
        // returned.
        qv::report::setPrinterSetupHook([arquivo](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(arquivo);
        });
    }
    // Takes pointers because the elements of an initializer_list are const and a unique_ptr could
    // not be moved out of them. The caller's variables are empty afterwards, so a test must not
    // use a title once it has been through here.
    static ListaTitulos lista(std::initializer_list<std::unique_ptr<TTitulo>*> ts)
    {
        ListaTitulos out;
        for (auto* t : ts)
            out.push_back(std::move(*t));
        return out;
    }
    int impressoes = 0;
};

} // namespace

// Each case starts from a valid account and title and blanks one or more fields. The message is
// one slot that each failing check overwrites, so only the last failure is reported.
TEST_F(BoletoFuncoes, ValidarTituloRunsItsNineChecksAndTheLastFailingOneStands)
{
    // An empty mensagem marks the valid case. Some fields are blanked with spaces or a tab instead
    // of an empty string: text that is only white space counts as empty too.
    const struct {
        const char* caso;
        std::function<void(TBoletoConfig&, TTitulo&)> muda;
        const char* mensagem;
    } casos[] = {
        {"valid", [](TBoletoConfig&, TTitulo&) {}, ""},
        {"agency", [](TBoletoConfig& c, TTitulo&) { c.SetAgencia(QStringLiteral("  ")); },
            "CEDENTE || Agência não pode estar vazio"},
        {"account", [](TBoletoConfig& c, TTitulo&) { c.SetConta(QString()); },
            "CEDENTE || Conta corrente não pode estar vazio"},
        {"code", [](TBoletoConfig& c, TTitulo&) { c.SetCodigoCedente(QString()); },
            "CEDENTE || Código não pode estar vazio"},
        {"cnpj", [](TBoletoConfig& c, TTitulo&) { c.SetCNPJCPF(QString()); }, "CEDENTE || CNPJ não pode estar vazio"},
        {"name", [](TBoletoConfig& c, TTitulo&) { c.SetNome(QStringLiteral("\t")); },
            "CEDENTE || Nome não pode estar vazio"},
        {"document", [](TBoletoConfig&, TTitulo& t) { t.SetNumeroDocumento(QString()); },
            "TITULO || Número do documento não pode estar vazio"},
        {"nosso número", [](TBoletoConfig&, TTitulo& t) { t.SetNossoNumero(QStringLiteral(" ")); },
            "TITULO || Nosso número não pode estar vazio"},
        {"payer", [](TBoletoConfig&, TTitulo& t) { t.Sacado().SetNomeSacado(QString()); },
            "TITULO || Nome do sacado não pode estar vazio"},
        {"payer cnpj", [](TBoletoConfig&, TTitulo& t) { t.Sacado().SetCNPJCPF(QString()); },
            "TITULO || CNPJ do sacado não pode estar vazio"},
        {"agency and payer cnpj: the later check wins",
            [](TBoletoConfig& c, TTitulo& t) {
                // The agency fails first and the payer's CNPJ later, so the agency's message is
                // lost.
                c.SetAgencia(QString());
                t.Sacado().SetCNPJCPF(QString());
            },
            "TITULO || CNPJ do sacado não pode estar vazio"},
        {"account, name and document",
            [](TBoletoConfig& c, TTitulo& t) {
                // The field blanked on the title is its nosso número. It is checked after the
                // account and the name, so its message is the one left.
                c.SetConta(QString());
                c.SetNome(QString());
                t.SetNossoNumero(QString());
            },
            "TITULO || Nosso número não pode estar vazio"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new facade for each case keeps the log at exactly one line.
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        auto t = titulo(QStringLiteral("NF 77"), QStringLiteral("5"));
        c.muda(f.Configuracoes(), *t);
        // The first character is 0 only for the empty message, so the expected result is true for
        // the valid case and false for the rest.
        EXPECT_EQ(f.ValidarTitulo(*t), *c.mensagem == 0);
        ASSERT_EQ(f.Log().size(), 1);
        // A valid title is logged too, as "NF 77 || " with nothing behind it. In the case that
        // blanks the document number the line starts with the separator.
        EXPECT_EQ(f.Log().first(), t->NumeroDocumento() + QStringLiteral(" || ") + QString::fromUtf8(c.mensagem));
    }
}

// Covers refusals from different stages: the field checks, the bank's own rules, an empty batch
// and an unsupported bank. In each the caller gets false and the reason in retorno.
TEST_F(BoletoFuncoes, ABadTitleStopsTheBatchWithEveryLogLineAndNothingIsProduced)
{
    const QString pdf = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("parado.pdf"));
    QFile::remove(pdf);
    TBoletoFuncoes f;
    f.Configuracoes() = conta(341);
    f.SetGeraPDF(true);
    f.SetArquivoPDF(pdf);
    auto a = titulo(QStringLiteral("NF 1"), QStringLiteral("1"));
    auto b = titulo(QStringLiteral("NF 2"), QStringLiteral("2"));
    auto c = titulo(QStringLiteral("NF 3"), QStringLiteral("3"));
    // The bad title is the last, so the two good ones are already logged when the batch stops.
    c->Sacado().SetNomeSacado(QString());
    QString retorno;
    EXPECT_FALSE(f.GerarBoleto(lista({&a, &b, &c}), retorno));
    // The text is a heading followed by the log, one line for each title; "NF 1 || " with no
    // message means that title passed.
    EXPECT_EQ(retorno,
        QStringLiteral("Não foi possível gerar o boleto.\nNF 1 || \nNF 2 || \nNF 3 || TITULO || Nome do sacado não "
                       "pode estar vazio"));
    EXPECT_FALSE(QFile::exists(pdf));

    // The bank's rules refuse a title: the reason reaches the caller.
    TBoletoFuncoes g;
    g.Configuracoes() = conta(341);
    g.SetGeraPDF(true);
    g.SetArquivoPDF(pdf);
    // Nine digits are not blank, so the field checks let the title through. It fails later, at the
    // limit of eight digits for bank 341.
    auto d = titulo(QStringLiteral("NF 4"), QStringLiteral("123456789"));
    EXPECT_FALSE(g.GerarBoleto(lista({&d}), retorno));
    EXPECT_TRUE(retorno.contains(QStringLiteral("Boleto NF 4: Itaú Unibanco S.A.: o nosso número \"123456789\" passa "
                                                "de 8 dígitos.")))
        << retorno.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // An empty batch; a bank the component does not know.
    EXPECT_FALSE(g.GerarBoleto(ListaTitulos(), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Não existe boleto para ser gerado"));
    TBoletoFuncoes h;
    h.Configuracoes() = conta(341);
    // Only the bank code is replaced on an otherwise complete account, so no field check can be
    // what refuses the title.
    h.Configuracoes().SetCodBanco(422);
    auto e = titulo(QStringLiteral("NF 5"), QStringLiteral("5"));
    EXPECT_FALSE(h.GerarBoleto(lista({&e}), retorno));
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("O banco 422 não é suportado na emissão de boletos")))
        << retorno.toStdString();
}

// The blocks share the fixture's counter and must keep their order: it is expected to be 0, 0, 1
// and still 1. PDF and remittance are each set against print, not against each other.
TEST_F(BoletoFuncoes, TheFirstOutputFlaggedIsTheOnlyOneAndItsFailureReachesTheCaller)
{
    const QString pdf = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("prioridade.pdf"));
    const QString impresso = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("impresso.pdf"));
    QFile::remove(pdf);
    QFile::remove(impresso);
    imprimeEm(impresso);
    QString retorno;
    {
        // PDF and print: only the PDF.
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        f.SetGeraPDF(true);
        f.SetGeraImpressao(true);
        f.SetArquivoPDF(pdf);
        auto t = titulo(QStringLiteral("NF 10"), QStringLiteral("10"));
        EXPECT_TRUE(f.GerarBoleto(lista({&t}), retorno)) << retorno.toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
        // The path stays readable from the facade after the run.
        EXPECT_EQ(f.ArquivoPDF(), pdf);
        EXPECT_EQ(impressoes, 0);
    }
    {
        // Remittance and print: the remittance only, which fails without its folder.
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        f.SetGeraRemessa(true);
        f.SetGeraImpressao(true);
        auto t = titulo(QStringLiteral("NF 11"), QStringLiteral("11"));
        EXPECT_FALSE(f.GerarBoleto(lista({&t}), retorno));
        // No folder was given, so the remittance fails. The print flag is no fallback: the counter
        // stays at 0.
        EXPECT_EQ(retorno, QStringLiteral("Caminho inválido!"));
        EXPECT_EQ(impressoes, 0);
    }
    {
        // Print only: one print job, the boleto in it.
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        f.SetGeraImpressao(true);
        auto t = titulo(QStringLiteral("NF 12"), QStringLiteral("12"));
        EXPECT_TRUE(f.GerarBoleto(lista({&t}), retorno)) << retorno.toStdString();
        EXPECT_EQ(impressoes, 1);
        // The job lands in the file named in imprimeEm, where the document number proves that this
        // boleto was printed.
        EXPECT_TRUE(textoPdf(impresso).contains(QStringLiteral("NF 12")));
    }
    {
        // No flag: nothing produced, nothing refused.
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        auto t = titulo(QStringLiteral("NF 13"), QStringLiteral("13"));
        EXPECT_TRUE(f.GerarBoleto(lista({&t}), retorno));
        // The 1 is the job of the block before; this block has added none.
        EXPECT_EQ(impressoes, 1);
    }
    {
        // A PDF that cannot be written is a failure with its reason.
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        f.SetGeraPDF(true);
        f.SetArquivoPDF(QStringLiteral("/nao/existe/pasta/boleto.pdf"));
        auto t = titulo(QStringLiteral("NF 14"), QStringLiteral("14"));
        EXPECT_FALSE(f.GerarBoleto(lista({&t}), retorno));
        // Only the start is compared, since what follows is the reason of the failed write.
        EXPECT_TRUE(retorno.startsWith(QStringLiteral("Não foi possível gerar o PDF dos boletos: ")))
            << retorno.toStdString();
    }
    {
        // A print the user cancels.
        qv::report::setPrintDialogHook([](QPrinter&, QWidget*) { return false; });
        TBoletoFuncoes f;
        f.Configuracoes() = conta(237);
        f.SetGeraImpressao(true);
        auto t = titulo(QStringLiteral("NF 15"), QStringLiteral("15"));
        EXPECT_FALSE(f.GerarBoleto(lista({&t}), retorno));
        // The hook that answers false has replaced the counting one. A cancelled dialog comes back
        // as a failure with its own text, not as a quiet success.
        EXPECT_EQ(retorno, QStringLiteral("Impressão dos boletos cancelada."));
    }
}

// The same titles are built twice, once for the facade's batch and once for a driver used
// directly, and each PDF page is compared with the driver's numbers. A page drawn with another
// bank's account would show up as a different line or barcode.
TEST_F(BoletoFuncoes, EveryBankInOneBatchEachTitleWithItsOwnAccountReadBackFromThePdf)
{
    const QString pdf = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("bancos.pdf"));
    std::vector<GrupoBoleto> grupos;
    // The order of this list is the order of the groups, of the reference numbers and of the
    // pages, so one index serves them all.
    const QVector<int> bancos = qv::finance::boleto::bancosSuportados();
    QStringList documentos;
    for (int banco : bancos) {
        GrupoBoleto g;
        // Each supported bank needs its row in conta's table. Without one the agency stays blank
        // and the whole batch stops at validation.
        g.Configuracoes = conta(banco);
        const QString doc = QStringLiteral("NF %1").arg(9000 + banco);
        documentos << doc;
        // The values depend on the bank so that pages differ. Bank 237 gets NF 9237, nosso número
        // 712 (237 * 3 + 1) and, as 237 % 20 is 17, the due date 27/01/2027.
        auto t = titulo(doc, QString::number(banco * 3 + 1), "1234.56", QDate(2027, 1, 10).addDays(banco % 20));
        // The interest is set by hand here; neither the amount nor its date comes from a
        // calculation under test.
        t->SetValorMoraJuros(qv::data::Decimal::fromString(u"0.82"));
        t->SetDataMoraJuros(t->Vencimento().addDays(2));
        g.Titulos.push_back(std::move(t));
        // A group owns its titles through unique_ptr, so it can be moved into the batch but not
        // copied.
        grupos.push_back(std::move(g));
    }
    // What the driver makes of the same titles, for comparison.
    TGerarACBr referencia;
    QStringList linhas, barras;
    for (int banco : bancos) {
        // One driver serves all the banks. The order matters in each round: the account is set,
        // the component configured from it, and only then the title fed in.
        referencia.SetConfiguracoes(std::make_unique<TBoletoConfig>(conta(banco)));
        QString erro;
        ASSERT_TRUE(referencia.ConfigurarComponente(erro)) << erro.toStdString();
        auto t = titulo(QStringLiteral("NF %1").arg(9000 + banco), QString::number(banco * 3 + 1), "1234.56",
            QDate(2027, 1, 10).addDays(banco % 20));
        ASSERT_TRUE(referencia.AlimentaComponente(*t, true)) << referencia.MensagemErro().toStdString();
        // Index 0 is read in every round, so the component must hold the current title first and
        // not those of earlier banks.
        linhas << referencia.Componente().numeros(0).linhaDigitavel;
        barras << referencia.Componente().numeros(0).codigoBarras;
    }
    TBoletoFuncoes f;
    f.SetGeraPDF(true);
    f.SetArquivoPDF(pdf);
    QString retorno;
    // The groups are moved in and must not be read afterwards; the checks below use only bancos,
    // documentos and the reference lists.
    ASSERT_TRUE(f.GerarBoleto(std::move(grupos), retorno)) << retorno.toStdString();
    for (int i = 0; i < bancos.size(); ++i) {
        SCOPED_TRACE(bancos[i]);
        const QString pagina = textoPdf(pdf, i + 1);
        const auto* banco = qv::finance::boleto::bancoPorCodigo(bancos[i]);
        EXPECT_TRUE(pagina.contains(banco->codigoComDigito())) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(linhas[i])) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(documentos[i]));
        EXPECT_TRUE(pagina.contains(QStringLiteral("1.234,56")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Metalúrgica Exemplo Ltda")));
        // The payer's CNPJ was given as bare digits; the page must show it with its punctuation.
        EXPECT_TRUE(pagina.contains(QStringLiteral("11.444.777/0001-61")));
        EXPECT_TRUE(pagina.contains(QDate(2027, 1, 10).addDays(bancos[i] % 20).toString(QStringLiteral("dd/MM/yyyy"))));
        // 12/01 plus the bank's offset is the due date plus two days: 29/01/2027 for bank 237.
        EXPECT_TRUE(pagina.contains(
            QStringLiteral("A partir de %1, cobrar juros de mora de R$ 0,82 por dia de atraso.")
                .arg(QDate(2027, 1, 12).addDays(bancos[i] % 20).toString(QStringLiteral("dd/MM/yyyy")))))
            << pagina.toStdString();
        // Comparing whole lists also requires that the page has exactly one barcode of this kind.
        EXPECT_EQ(barrasPdf(pdf, i + 1), QStringList{barras[i]});
    }
    const QString png = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("bancos-p1.png"));
    // Leaves a picture of the first page for looking at. chopped(4) takes off ".png", which
    // pdftoppm adds itself.
    roda(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            png.chopped(4)});
    EXPECT_TRUE(QFile::exists(png));
}

// Uses the driver without the facade, up to the preview window, which the hook photographs and
// closes.
TEST_F(BoletoFuncoes, ThePreviewShowsTheBoletoPage)
{
    const QString png = qv::testing::outputFile(QStringLiteral("boleto"), QStringLiteral("visualizacao.png"));
    QFile::remove(png);
    int vistas = 0;
    // The hook is also called while the window is still preparing. Those calls are passed over, so
    // the page count and the picture are taken from a finished preview.
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        if (w.preparing())
            return;
        ++vistas;
        EXPECT_EQ(w.pageCount(), 1);
        // The picture has to be taken before accept() closes the window.
        w.grab().save(png);
        w.accept();
    });
    TGerarACBr driver;
    driver.SetConfiguracoes(std::make_unique<TBoletoConfig>(conta(1)));
    QString erro;
    ASSERT_TRUE(driver.ConfigurarComponente(erro));
    auto t = titulo(QStringLiteral("NF 1501"), QStringLiteral("1"), "1250.00");
    ASSERT_TRUE(driver.AlimentaComponente(*t, true));
    driver.Componente().visualizar();
    // Exactly one finished preview must have been seen by the time visualizar returns.
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(QFile::exists(png));
}
