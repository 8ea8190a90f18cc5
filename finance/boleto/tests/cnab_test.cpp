// The CNAB remittance and return of every bank with a layout: three titles
// written by the program and read back by the bank stand-in's own parser (the
// published positions: counts, totals, nosso número, due date, value, seu
// número, the file's sequence); the stand-in's return read by the program with
// each outcome; every occurrence code of a bank's table read back; damaged
// files refused with the line they fail at.
#include "finance/boleto/cnab.h"
#include "finance/boleto/funcoes.h"
#include "finance/boleto/gerar.h"
#include "finance/boleto/tests/ferramentas.h"
#include "platform/sys/clock.h"
#include "server/bank-standin/banco.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace qv::finance;
using qv::data::Decimal;
namespace bs = qv::standin::banco;

// Takes text, so amounts such as 150.05 do not pass through binary floating point.
Decimal dec(const char* s)
{
    return Decimal::fromString(QString::fromLatin1(s));
}

QByteArray le(const QString& arquivo)
{
    QFile f(arquivo);
    // EXPECT is used because ASSERT cannot return from a function with a result. A file that did
    // not open yields empty content, and the failure is already recorded.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return f.readAll();
}

void grava(const QString& arquivo, const QByteArray& c)
{
    // The file closes when the function returns, so the content is on disk before the program
    // opens it by name.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c);
}

// The three titles of every bank: values with odd cents, one with interest.
std::vector<std::unique_ptr<TTitulo>> tresTitulos()
{
    std::vector<std::unique_ptr<TTitulo>> ts;
    // The first title keeps the helper's default due date, which the tests expect to be 10 January
    // 2027. The others add a value of nine digits in cents due at the end of February, and the
    // smallest value, one cent.
    ts.push_back(boletotest::titulo(QStringLiteral("NF-101"), QStringLiteral("11"), "150.05"));
    ts.push_back(boletotest::titulo(QStringLiteral("NF-102"), QStringLiteral("12"), "1234567.89", QDate(2027, 2, 28)));
    ts.push_back(boletotest::titulo(QStringLiteral("NF-103"), QStringLiteral("13"), "0.01", QDate(2027, 3, 1)));
    ts[0]->SetSeuNumero(QStringLiteral("29001"));
    ts[1]->SetSeuNumero(QStringLiteral("29002"));
    ts[2]->SetSeuNumero(QStringLiteral("29003"));
    // The second title alone carries interest, so the checks on interest look at index 1.
    ts[1]->SetValorMoraJuros(dec("1.23"));
    ts[1]->SetDataMoraJuros(QDate(2027, 3, 2));
    return ts;
}

// The parameter is the bank code. GoogleTest builds a new fixture for each test and bank, so
// folder, settings and collected numbers are not shared between them.
class CnabBanco : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        config = boletotest::conta(GetParam());
        // No file name is set here, so the remittance takes the layout's own name, which the first
        // test checks.
        config.SetDirArqRemessa(pasta.path());
    }

    // Writes the remittance of the three titles through the driver and returns its file.
    QString remessa(int numero)
    {
        // A new driver per call starts with no titles and no message from an earlier one.
        TGerarACBr driver;
        // The driver takes ownership, so it gets a copy; config is needed again by leRetorno.
        driver.SetConfiguracoes(std::make_unique<TBoletoConfig>(config));
        QString erro;
        EXPECT_TRUE(driver.ConfigurarComponente(erro)) << erro.toStdString();
        auto ts = tresTitulos();
        for (size_t i = 0; i < ts.size(); ++i)
            EXPECT_TRUE(driver.AlimentaComponente(*ts[i], i == 0)) << driver.MensagemErro().toStdString();
        // The number is part of the file name and an existing file is refused, so calls within one
        // test need different numbers.
        driver.SetNumeroRemessa(numero);
        EXPECT_TRUE(driver.GerarRemessa()) << driver.MensagemErro().toStdString();
        // Copied out because the driver ends with this function. A second call in the same test
        // appends three more, so indexes 0 to 2 belong to the first.
        for (int i = 0; i < driver.Componente().quantidade(); ++i)
            impressos.append(driver.Componente().numeros(i));
        return driver.ArquivoRemessa();
    }

    bool leRetorno(const QByteArray& conteudo, ListaTitulos& titulos, QString& erro)
    {
        // The counter gives each content its own file, so no return is read from an earlier one.
        // Reading goes through TBoletoFuncoes, the entry callers use, instead of the driver.
        const QString arquivo = pasta.filePath(QStringLiteral("retorno-%1.ret").arg(++retornos));
        grava(arquivo, conteudo);
        TBoletoFuncoes f;
        f.Configuracoes() = config;
        return f.LerRetorno(arquivo, titulos, erro);
    }

    // QTemporaryDir deletes the folder and the files in it when the fixture is destroyed.
    QTemporaryDir pasta;
    TBoletoConfig config;
    // The numbers the component computed for the titles, kept to compare with what the bank side
    // reads from the file.
    QVector<boleto::NumerosBoleto> impressos;
    int retornos = 0;
};

TEST_P(CnabBanco, RemessaLidaPeloBancoTemOsTresTitulosExatos)
{
    const int banco = GetParam();
    const QString arquivo = remessa(7);
    ASSERT_FALSE(arquivo.isEmpty());
    // Bank in three digits, the day and the number in six: bank 1 with number 7 gives
    // REMESSA_001_, the date, then _000007.REM.
    EXPECT_EQ(QFileInfo(arquivo).fileName(),
        QStringLiteral("REMESSA_%1_%2_000007.REM")
            .arg(banco, 3, 10, QLatin1Char('0'))
            .arg(qv::sys::Clock::now().date().toString(QStringLiteral("yyyyMMdd"))));
    const QByteArray conteudo = le(arquivo);
    const bs::Remessa r = bs::LeRemessa(conteudo);
    const cnab::LayoutBanco* l = cnab::LayoutDoBanco(banco);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(r.banco, banco);
    EXPECT_EQ(r.tamanho, l->tamanhoLinha());
    // CNAB 240 has four header and trailer records and two per title, 10 in all; CNAB 400 has one
    // header, one trailer and one per title, 5 in all.
    EXPECT_EQ(r.registros, l->layout == cnab::Layout::Cnab240 ? 4 + 2 * 3 : 2 + 3);
    // Itaú's header has no sequence; the others carry the remittance's number.
    EXPECT_EQ(r.numero, banco == 341 ? 0 : 7);
    ASSERT_EQ(r.titulos.size(), 3);
    // The values in cents add up to 123471795.
    EXPECT_EQ(r.totalCentavos, 15005 + 123456789 + 1);
    const qint64 valores[] = {15005, 123456789, 1};
    const QDate vencimentos[] = {QDate(2027, 1, 10), QDate(2027, 2, 28), QDate(2027, 3, 1)};
    for (int i = 0; i < 3; ++i) {
        const bs::TituloRemessa& t = r.titulos.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(t.valorCentavos, valores[i]);
        EXPECT_EQ(t.vencimento, vencimentos[i]);
        EXPECT_EQ(t.emissao, QDate(2026, 12, 1));
        EXPECT_EQ(t.seuNumero, QStringLiteral("2900%1").arg(i + 1));
        EXPECT_EQ(t.numeroDocumento, QStringLiteral("NF-10%1").arg(i + 1));
        EXPECT_EQ(t.movimento, QStringLiteral("01"));
        // The field may be padded on the left, so only its last 14 digits, the CNPJ, are compared.
        EXPECT_EQ(t.inscricao.right(14), QStringLiteral("11444777000161"));
        EXPECT_EQ(t.nome, QStringLiteral("METALURGICA EXEMPLO LTDA"));
        // The nosso número as the boleto prints it (its digits; CNAB 400 with the digit apart).
        QString impresso = impressos.at(i).nossoNumero;
        // CNAB 240 is compared with every digit of the printed number, separators removed. For
        // CNAB 400 the part between the slash and the hyphen is taken: 09/00000000011 with its
        // digit gives 00000000011.
        if (l->layout == cnab::Layout::Cnab240) {
            impresso.remove(QRegularExpression(QStringLiteral("\\D")));
            EXPECT_EQ(t.nossoNumero, impresso);
        } else {
            const QString nn = impresso.section(QLatin1Char('/'), 1).section(QLatin1Char('-'), 0, 0);
            EXPECT_EQ(t.nossoNumero, nn);
            if (banco == 237) {
                EXPECT_EQ(t.nossoNumeroDv, impresso.section(QLatin1Char('-'), 1));
            }
        }
    }
    EXPECT_EQ(r.titulos.at(1).jurosDiaCentavos, 123);
    if (banco != 237) {
        EXPECT_EQ(r.titulos.at(1).dataJuros, QDate(2027, 3, 2));
    }
    // ASCII only, CR LF after every line.
    for (char c : conteudo)
        EXPECT_TRUE(static_cast<unsigned char>(c) < 128);
    // Equality with the record count means the last record is terminated too.
    EXPECT_EQ(conteudo.count("\r\n"), r.registros);
}

TEST_P(CnabBanco, RetornoDoBancoDizOQueLiquidaComValorEDataExatos)
{
    const int banco = GetParam();
    const bs::Remessa r = bs::LeRemessa(le(remessa(3)));
    const QByteArray ret = bs::GeraRetorno(
        r,
        [](const bs::TituloRemessa&, int i) {
            // The index gives each title a different outcome: the first is settled with 37 cents
            // of interest, the second rejected with reason 08, the third registered.
            bs::Desfecho d;
            if (i == 0) {
                d.resultado = bs::Resultado::Liquidado;
                d.jurosCentavos = 37;
                d.credito = QDate(2027, 1, 12);
            } else if (i == 1) {
                d.resultado = bs::Resultado::Rejeitado;
                d.motivo = QStringLiteral("08");
            } else {
                d.resultado = bs::Resultado::Registrado;
            }
            return d;
        },
        QDate(2027, 1, 11));
    ListaTitulos lidos;
    QString erro;
    ASSERT_TRUE(leRetorno(ret, lidos, erro)) << erro.toStdString();
    // Stops before the indexing below if a record is missing or extra.
    ASSERT_EQ(lidos.size(), 3u);
    // The nosso número comes back as the sequence the server drew.
    EXPECT_EQ(lidos[0]->NossoNumero(), QStringLiteral("11"));
    EXPECT_EQ(lidos[1]->NossoNumero(), QStringLiteral("12"));
    EXPECT_EQ(lidos[2]->NossoNumero(), QStringLiteral("13"));
    EXPECT_EQ(lidos[0]->SeuNumero(), QStringLiteral("29001"));
    EXPECT_TRUE(lidos[0]->BaixarTitulo());
    EXPECT_FALSE(lidos[0]->LiquidacaoParcial());
    // The amount paid includes the interest: 150.05 + 0.37 = 150.42, while the document value
    // stays 150.05.
    EXPECT_EQ(lidos[0]->ValorPago(), dec("150.42"));
    EXPECT_EQ(lidos[0]->ValorJuros(), dec("0.37"));
    EXPECT_EQ(lidos[0]->ValorDocumento(), dec("150.05"));
    // The credit date comes from the outcome set above; the occurrence date, a day earlier, is the
    // one passed to GeraRetorno.
    EXPECT_EQ(lidos[0]->DataCredito(), QDate(2027, 1, 12));
    EXPECT_EQ(lidos[0]->DataOcorrencia(), QDate(2027, 1, 11));
    EXPECT_TRUE(lidos[0]->DescricaoRetorno().startsWith(QStringLiteral("Liquidação")));
    EXPECT_FALSE(lidos[1]->BaixarTitulo());
    EXPECT_EQ(lidos[1]->ValorDocumento(), dec("1234567.89"));
    EXPECT_TRUE(lidos[1]->DescricaoRetorno().startsWith(QStringLiteral("Entrada rejeitada")));
    EXPECT_TRUE(lidos[1]->DescricaoRetorno().contains(QStringLiteral("08")));
    // For bank 341 the reason's code is checked, but not its text.
    if (banco != 341) {
        EXPECT_TRUE(lidos[1]->DescricaoRetorno().contains(QStringLiteral("Nosso número inválido")))
            << lidos[1]->DescricaoRetorno().toStdString();
    }
    EXPECT_FALSE(lidos[2]->BaixarTitulo());
    EXPECT_EQ(lidos[2]->DescricaoRetorno(), QStringLiteral("Entrada confirmada"));
    EXPECT_TRUE(lidos[2]->ValorPago().isZero());

    // A partial payment settles with the amount paid and says it leaves the rest open.
    if (!bs::CodigoDoResultado(banco, bs::Resultado::LiquidadoParcial).ocorrencia.isEmpty()) {
        // Runs only for banks with a code for this outcome. Every title gets 50.00 paid, and the
        // first, worth 150.05, shows a payment below the document value.
        const QByteArray parcial = bs::GeraRetorno(
            r,
            [](const bs::TituloRemessa&, int) {
                bs::Desfecho d;
                d.resultado = bs::Resultado::LiquidadoParcial;
                d.pagoCentavos = 5000;
                return d;
            },
            QDate(2027, 1, 11));
        ListaTitulos p;
        ASSERT_TRUE(leRetorno(parcial, p, erro)) << erro.toStdString();
        EXPECT_TRUE(p[0]->BaixarTitulo());
        EXPECT_TRUE(p[0]->LiquidacaoParcial());
        EXPECT_EQ(p[0]->ValorPago(), dec("50.00"));
        EXPECT_EQ(p[0]->DataCredito(), QDate(2027, 1, 12));
    }
}

// Every code of the bank's table, written into a return record, reads back as
// its occurrence; exactly the seven liquidations settle.
TEST_P(CnabBanco, CadaCodigoDeOcorrenciaLidoDeVolta)
{
    const int banco = GetParam();
    const bs::Remessa r = bs::LeRemessa(le(remessa(1)));
    // One ordinary return serves as the base; the loop changes only the first title's code and
    // reason in it.
    const QByteArray base = bs::GeraRetorno(
        r, [](const bs::TituloRemessa&, int) { return bs::Desfecho{}; }, QDate(2027, 1, 11));
    const bool c240 = cnab::LayoutDoBanco(banco)->layout == cnab::Layout::Cnab240;
    int vistos = 0;
    // Walks the enumeration by number, so an occurrence placed between these two ends is tested
    // without touching the loop.
    for (int o = int(cnab::Ocorrencia::EntradaConfirmada); o <= int(cnab::Ocorrencia::OcorrenciaPagador); ++o) {
        const auto oc = cnab::Ocorrencia(o);
        const cnab::CodigoOcorrencia c = cnab::CodigoDaOcorrencia(banco, oc);
        // An empty code means the bank's table has no entry for this occurrence.
        if (c.codigo.isEmpty())
            continue;
        ++vistos;
        SCOPED_TRACE(cnab::Descricao(oc).toStdString());
        // Split anew on each turn, so the previous code does not linger. Splitting at the line
        // feed leaves the carriage return on each line, and the join restores the original line
        // ends.
        QList<QByteArray> ls = base.split('\n');
        // The first title's record: CNAB 240 segments T and U (line 3 and 4), CNAB 400 line 2.
        if (c240) {
            // Offsets count from 0, so 15 is position 16 of the record. Segment U must get the
            // same code as segment T.
            ls[2].replace(15, 2, c.codigo.toLatin1());
            // Padding the reason to ten characters overwrites the whole field and keeps the record
            // at its length.
            ls[2].replace(213, 10, c.motivo.toLatin1().leftJustified(10, ' '));
            ls[3].replace(15, 2, c.codigo.toLatin1());
        } else {
            ls[1].replace(108, 2, c.codigo.toLatin1());
        }
        ListaTitulos lidos;
        QString erro;
        ASSERT_TRUE(leRetorno(ls.join('\n'), lidos, erro)) << erro.toStdString();
        EXPECT_EQ(cnab::OcorrenciaDoCodigo(banco, lidos[0]->CodigoOcorrencia(), c.motivo), oc);
        // Settlement must agree with Liquida for each code, so both settling and non-settling
        // occurrences are covered.
        EXPECT_EQ(lidos[0]->BaixarTitulo(), cnab::Liquida(oc));
        EXPECT_TRUE(lidos[0]->DescricaoRetorno().startsWith(cnab::Descricao(oc)));
    }
    // Guards against a loop that passes because nearly every code was skipped.
    EXPECT_GE(vistos, 15);
    // An unknown code is named, and does not settle.
    EXPECT_EQ(cnab::OcorrenciaDoCodigo(banco, QStringLiteral("98")), cnab::Ocorrencia::Desconhecida);
}

TEST_P(CnabBanco, ArquivoDanificadoRecusadoComALinha)
{
    const int banco = GetParam();
    const bs::Remessa r = bs::LeRemessa(le(remessa(2)));
    const QByteArray bom = bs::GeraRetorno(
        r, [](const bs::TituloRemessa&, int) { return bs::Desfecho{}; }, QDate(2027, 1, 11));
    const bool c240 = cnab::LayoutDoBanco(banco)->layout == cnab::Layout::Cnab240;
    // The same record counts as in the remittance test: 10 for CNAB 240 and 5 for CNAB 400.
    const int total = c240 ? 10 : 5;
    struct Caso {
        bs::Dano dano;
        // The message must begin with linha, which ties the refusal to its place, and contain
        // texto, which ties it to the cause.
        QString linha, texto;
    };
    const Caso casos[] = {
        {bs::Dano::Truncado, QStringLiteral("Linha %1").arg(total - 1), QStringLiteral("posições")},
        {bs::Dano::LinhaCurta, QStringLiteral("Linha 3:"), QStringLiteral("posições")},
        {bs::Dano::ValorNaoNumerico, QStringLiteral("Linha 3, posições"), QStringLiteral("valor do título")},
        {bs::Dano::SemTrailer, QStringLiteral("Linha %1").arg(total - 1), QStringLiteral("incompleto")},
        {bs::Dano::OutroBanco, QStringLiteral("Linha 1"), QStringLiteral("999")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.dano));
        ListaTitulos lidos;
        QString erro;
        EXPECT_FALSE(leRetorno(bs::Danifica(bom, c.dano), lidos, erro));
        // A refused file must not leave records behind, even those before the damaged line.
        EXPECT_TRUE(lidos.empty());
        EXPECT_TRUE(erro.startsWith(c.linha)) << erro.toStdString();
        EXPECT_TRUE(erro.contains(c.texto)) << erro.toStdString();
    }
    // A remittance is not a return; an empty file says so; a file of the other layout too.
    ListaTitulos lidos;
    QString erro;
    EXPECT_FALSE(leRetorno(le(remessa(3)), lidos, erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("não é um arquivo de retorno"))) << erro.toStdString();
    EXPECT_FALSE(leRetorno(QByteArray(), lidos, erro));
    EXPECT_EQ(erro, QStringLiteral("O arquivo de retorno está vazio."));
    // One line with the other layout's length, 400 for a CNAB 240 bank and 240 for a CNAB 400 one.
    EXPECT_FALSE(leRetorno(QByteArray(c240 ? 400 : 240, '0') + "\r\n", lidos, erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Linha 1: o arquivo é do layout CNAB"))) << erro.toStdString();
}

// Each of the four parameterized tests runs once per code, 28 runs in all. A bank added to the
// program is covered only once its code is added here.
INSTANTIATE_TEST_SUITE_P(Bancos, CnabBanco, ::testing::Values(1, 33, 104, 237, 341, 748, 756));

TEST(Cnab, RemessaRecusaOQueOLayoutNaoComportaENaoSobrescreve)
{
    QTemporaryDir pasta;
    TBoletoConfig c = boletotest::conta(237);
    c.SetDirArqRemessa(pasta.path());
    // The settings are captured by reference, so the change of folder near the end reaches the
    // next driver. The default number 5 makes repeated calls aim at the same file name.
    auto gera = [&](TTitulo& t, QString& erro, int numero = 5) {
        TGerarACBr d;
        d.SetConfiguracoes(std::make_unique<TBoletoConfig>(c));
        d.ConfigurarComponente(erro);
        // Feeding succeeds even for the titles refused below: CEP and document number are checked
        // only when the remittance is written.
        EXPECT_TRUE(d.AlimentaComponente(t, true));
        d.SetNumeroRemessa(numero);
        const bool ok = d.GerarRemessa();
        erro = d.MensagemErro();
        return ok;
    };
    QString erro;
    auto t = boletotest::titulo(QStringLiteral("NF-1"), QStringLiteral("1"));
    t->Sacado().SetCEP(QStringLiteral("0100"));
    EXPECT_FALSE(gera(*t, erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("CEP do sacado"))) << erro.toStdString();
    // The document number has 14 characters, more than this layout's field takes.
    t = boletotest::titulo(QStringLiteral("NF-12345678901"), QStringLiteral("1"));
    EXPECT_FALSE(gera(*t, erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("número do documento"))) << erro.toStdString();
    t = boletotest::titulo(QStringLiteral("NF-1"), QStringLiteral("1"));
    // Succeeding under the same number as the two refused attempts shows that they left no file
    // behind.
    EXPECT_TRUE(gera(*t, erro)) << erro.toStdString();
    // The same title, number and day give the same name, which now exists.
    EXPECT_FALSE(gera(*t, erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("já existe"))) << erro.toStdString();
    // The driver does not create a missing folder, it refuses it.
    c.SetDirArqRemessa(pasta.filePath(QStringLiteral("nao-existe")));
    EXPECT_FALSE(gera(*t, erro, 6));
    EXPECT_EQ(erro, QStringLiteral("Caminho inválido!"));
}

TEST(Cnab, AsSeteLiquidacoes)
{
    int n = 0;
    // Starts at 0 so that every value up to the last enumerator is counted, including any below
    // the first one the table test visits.
    for (int o = 0; o <= int(cnab::Ocorrencia::OcorrenciaPagador); ++o)
        n += cnab::Liquida(cnab::Ocorrencia(o)) ? 1 : 0;
    EXPECT_EQ(n, 7);
    // The name speaks of a settlement, but this occurrence is not one of the seven.
    EXPECT_FALSE(cnab::Liquida(cnab::Ocorrencia::LiquidadoOnLine));
    EXPECT_TRUE(cnab::Liquida(cnab::Ocorrencia::LiquidadoParcialmente));
    EXPECT_TRUE(cnab::Liquida(cnab::Ocorrencia::LiquidadoSemRegistro));
    // Accents go and letters become capitals, one character for one, so the text keeps its 13
    // characters and fixed positions stay aligned.
    EXPECT_EQ(cnab::TextoCnab(QStringLiteral("Ação São João")), QStringLiteral("ACAO SAO JOAO"));
}

} // namespace
