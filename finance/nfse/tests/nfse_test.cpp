// The NFS-e machinery against the municipal service's stand-in, with the demo
// núcleo's A1 certificate made at test time: notes built from RPS rows, the
// send (signed batch, files, protocol, number, progress texts), the signature
// by the xmlsec1 tool and the batch by the schema, the consultation, the
// cancellation, the DANFSe read back from its PDF, every failure mode, and the
// rules of the environment letter and of the folders and file names.
#include "finance/nfse/componente/abrasf.h"
#include "finance/nfse/componente/componente.h"
#include "finance/nfse/exporta.h"
#include "finance/nfse/linhas.h"
#include "finance/nfse/nfse.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/xml/esquema.h"
#include "platform/xml/testing/autoridadeteste.h"
#include "resources/nfse/nfse.h"
#include "resources/relatorios/relatorios.h"
#include "server/nfse-standin/nfsestandin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::finance::nfse;
using qv::data::Decimal;
using qv::standin::NFSeStandin;
using qv::xml::teste::AutoridadeTeste;

namespace {

// The same CNPJ goes into the test certificate's name, the núcleo record and the driver, so that
// issuer and certificate holder agree. The E157 case further down breaks that agreement by
// changing the núcleo record alone.
const QString kCnpjDemo = QStringLiteral("11222333000181");

// Amounts are written as text so that a value such as 9.75 enters the decimal type without passing
// through a binary double.
Decimal dec(const char* t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

QString testca(const char* arquivo)
{
    return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(arquivo);
}

// Built at the first call and kept for the rest of the run, so the tests share one authority: the
// certificate that signs and the CA file given to the service and to xmlsec1 come from the same
// object.
AutoridadeTeste& autoridade()
{
    static AutoridadeTeste a(QStringLiteral("NUCLEO DEMONSTRACAO:") + kCnpjDemo);
    return a;
}

// Sets an environment variable for the length of a scope and puts the former state back at its
// end. Scopes may nest: the last test lays a second value over the fixture's, and the fixture's
// returns when the inner block closes. The environment belongs to the whole process, so a value
// left behind would reach the tests that run afterwards.
class Variavel {
public:
    // Whether the variable existed is read in the initialiser list, before the body calls qputenv;
    // read later, the answer would be yes in every case. Only the pointer to the name is kept, so
    // the name must outlive the object, as a string literal does.
    Variavel(const char* nome, const QString& valor) : m_nome(nome), m_tinha(qEnvironmentVariableIsSet(nome))
    {
        m_antes = qgetenv(nome);
        qputenv(nome, valor.toLocal8Bit());
    }
    ~Variavel()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // flag decides between writing the old value back and removing the variable.
        if (m_tinha)
            qputenv(m_nome, m_antes);
        else
            qunsetenv(m_nome);
    }
    // A copy would restore the variable a second time, at the end of its own life, so copying is
    // ruled out.
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    const char* m_nome;
    bool m_tinha;
    QByteArray m_antes;
};

// The amounts hang together: the ISS is 2% of 1500.00, that is 30.00, and the net is 1500.00 -
// 9.75 - 45.00 - 15.00 - 22.50 = 1407.75, with INSS and ISS not taken off. The withholding flags
// stay 0 and the note's issue date stays invalid, so each test turns on just what it needs. The
// RPS date, 10 March, differs from the 15 March of the test clocks, which shows which of the two a
// note took.
TDadosRps rpsDemo()
{
    TDadosRps r;
    r.RPSNUMERO = 15;
    r.RPSSERIE = QStringLiteral("A1");
    r.EMPCNPJ = QStringLiteral("04252011000110");
    r.EMPINSCMUNICIPAL = QStringLiteral("123456");
    r.EMPRAZAOSOCIAL = QStringLiteral("Indústria Paraná de Calçados Ltda");
    r.EMPENDTIPOLOC = QStringLiteral("Rua");
    r.EMPENDLOC = QStringLiteral("das Acácias");
    r.EMPENDNUMEROLOC = QStringLiteral("120");
    r.EMPENDCOMPLOC = QStringLiteral("Galpão 2");
    r.EMPENDBAIRROLOC = QStringLiteral("Centro");
    r.IBGECLIENTE = QStringLiteral("3518800");
    r.EMPENDESTADOLOC = QStringLiteral("SP");
    r.EMPENDCEPLOC = QStringLiteral("07010000");
    r.EMPDDD = QStringLiteral("11");
    r.EMPTELEFONE = QStringLiteral("24445555");
    r.RPSCODIGOTRIBMUNICIPIO = QStringLiteral("040301");
    r.RPSDESCRICAO = QStringLiteral("Exames ocupacionais de março: 12 ASO admissionais e periódicos.");
    r.RPSCIDADESERVICO = QStringLiteral("3518800");
    r.RPSSERVICO = QStringLiteral("4.03");
    r.RPSVALORSERVICO = dec("1500.00");
    r.RPSVALORPIS = dec("9.75");
    r.RPSVALORCOFINS = dec("45.00");
    r.RPSVALORCSSL = dec("15.00");
    r.RPSVALORIR = dec("22.50");
    r.RPSVALORINSS = dec("165.00");
    r.RPSVALORISS = dec("30.00");
    r.RPSBASECALCULO = dec("1500.00");
    r.RPSALIQUOTA = dec("2.0000");
    r.RPSVALORLIQUIDONFSE = dec("1407.75");
    r.RPSEMISSAO = QDateTime(QDate(2021, 3, 10), QTime(9, 0));
    return r;
}

// The record is filled by position, and its first three members are all strings: reordering them
// in the struct would still compile and would swap the values here.
TDadosNucleoFiscal nucleoDemo(int simples = 0)
{
    return {kCnpjDemo, QStringLiteral("998877"), QStringLiteral("NUCLEO DEMONSTRACAO LTDA"), simples};
}

// Sorted because the directory iterator promises no order; a failure message that lists the files
// then reads the same from run to run.
QStringList arquivosSob(const QString& pasta)
{
    QStringList r;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << it.next();
    r.sort();
    return r;
}

// A file that can't be opened reads as an empty array, the same as an empty file. The callers that
// check signatures or the schema therefore assert first that the file exists.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------- the model

TEST(NotaNFSe, NotasDeEnvioMontadasDasLinhasDoRps)
{
    // With the clock held still, the issue date can be compared for equality instead of within a
    // tolerance. The clock is declared before the object that installs it, so it is destroyed
    // after it.
    qv::sys::FixedClock relogio(QDateTime(QDate(2021, 3, 15), QTime(10, 30)));
    qv::sys::ScopedClock usa(relogio);
    struct Caso {
        const char* nome;
        int simples, maoObra, retemInss, retemIss;
        const char* iss;
        const char* inss;
        const char* issRetido;
        int issRetidoFlag;
    };
    // The INSS needs both flags: labour and withholding give 165.00, either one alone gives 0.
    // Simples Nacional brings the ISS from 30.00 down to 0. Withholding the ISS copies 30.00 into
    // the withheld amount and sets the flag to 1, while the ISS itself remains 30.00.
    const Caso casos[] = {
        {"normal", 0, 0, 0, 0, "30.00", "0", "0", 0},
        {"simples nacional", 1, 0, 0, 0, "0", "0", "0", 0},
        {"inss retido", 0, 1, 1, 0, "30.00", "165.00", "0", 0},
        {"mao de obra sem retencao", 0, 1, 0, 0, "30.00", "0", "0", 0},
        {"retencao sem mao de obra", 0, 0, 1, 0, "30.00", "0", "0", 0},
        {"iss retido", 0, 0, 0, 1, "30.00", "0", "30.00", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh row for each case, so no flag carries over from the one before.
        TDadosRps r = rpsDemo();
        r.RPSMAOOBRA = c.maoObra;
        r.RPSRETEMINSS = c.retemInss;
        r.RPSRETEMISS = c.retemIss;
        const TNFSe n = MontaNotaEnvio(r, nucleoDemo(c.simples));
        EXPECT_EQ(n.DataEmissao, relogio.now());
        EXPECT_EQ(n.RegimeEspecialTributacao, 1);
        EXPECT_EQ(n.OptanteSimplesNacional, c.simples == 1);
        EXPECT_EQ(n.Rps.Numero, QStringLiteral("15"));
        EXPECT_EQ(n.Rps.Serie, QStringLiteral("A1"));
        EXPECT_TRUE(n.Rps.Rps.isEmpty());
        EXPECT_EQ(n.Emitente.Cnpj, kCnpjDemo);
        EXPECT_EQ(n.Prestador.InscricaoMunicipal, QStringLiteral("998877"));
        // The row holds "Indústria Paraná de Calçados Ltda"; the accents and the cedilla go, the
        // case and the spaces stay.
        EXPECT_EQ(n.Tomador.RazaoSocial, QStringLiteral("Industria Parana de Calcados Ltda"));
        // Area code and number are joined with nothing between them: "11" and "24445555" give
        // "1124445555".
        EXPECT_EQ(n.Tomador.Telefone, QStringLiteral("1124445555"));
        EXPECT_TRUE(n.Tomador.Email.isEmpty());
        EXPECT_EQ(n.Servico.Valores.ValorIss, dec(c.iss));
        EXPECT_EQ(n.Servico.Valores.ValorInss, dec(c.inss));
        EXPECT_EQ(n.Servico.Valores.ValorIssRetido, dec(c.issRetido));
        EXPECT_EQ(n.Servico.Valores.ISSRetido, c.issRetidoFlag);
        // Simples Nacional changes only the ISS: base, rate and net stay the RPS's.
        EXPECT_EQ(n.Servico.Valores.BaseCalculo, dec("1500.00"));
        EXPECT_EQ(n.Servico.Valores.Aliquota, dec("2.0000"));
        EXPECT_EQ(n.Servico.Valores.ValorLiquidoNFSe, dec("1407.75"));
    }
}

// No clock is installed here, since both possible dates come from the row. Without a note date the
// RPS's 10 March is used; once the note date of 2 April is filled in, it takes precedence.
TEST(NotaNFSe, NotaDeConsultaDatadaPelaNotaOuPeloRps)
{
    TDadosRps r = rpsDemo();
    TNFSe n = MontaNotaConsulta(r, nucleoDemo());
    EXPECT_EQ(n.Rps.Numero, QStringLiteral("15"));
    EXPECT_EQ(n.Rps.Rps, QStringLiteral("15"));
    EXPECT_EQ(n.Rps.Serie, QStringLiteral("A1"));
    EXPECT_EQ(n.DataEmissao, r.RPSEMISSAO);
    // A consultation identifies the RPS and its issuer only, so the taker and the amounts stay at
    // their defaults even though the row has them.
    EXPECT_TRUE(n.Tomador.RazaoSocial.isEmpty());
    EXPECT_TRUE(n.Servico.Valores.ValorServicos.isZero());
    r.RPSEMISSAONOTA = QDateTime(QDate(2021, 4, 2), QTime(8, 0));
    n = MontaNotaConsulta(r, nucleoDemo());
    EXPECT_EQ(n.DataEmissao, r.RPSEMISSAONOTA);
    EXPECT_EQ(n.Emitente.RazaoSocial, QStringLiteral("NUCLEO DEMONSTRACAO LTDA"));
}

// Follows one note from the row through the component to the XML text, where rounding or a changed
// number format would show.
TEST(NotaNFSe, TransferenciaAoComponenteEValoresExatosNoXml)
{
    qv::sys::FixedClock relogio(QDateTime(QDate(2021, 3, 15), QTime(10, 30)));
    qv::sys::ScopedClock usa(relogio);
    TDadosRps r = rpsDemo();
    // Fourteen significant digits have to come out in the XML digit for digit, with no exponent
    // and no grouping.
    r.RPSVALORSERVICO = dec("123456789012.35");
    // Given with one decimal place on purpose: the XML must carry the rate with four, so 2.5
    // becomes 2.5000.
    r.RPSALIQUOTA = dec("2.5");
    r.RPSRETEMISS = 1;
    componente::TNFSeComponente c;
    EXPECT_EQ(PreencheNotaFiscalACBr({MontaNotaEnvio(r, nucleoDemo())}, c), 0);
    ASSERT_EQ(c.NotasFiscais.Count(), 1);
    // This is a reference into the component's own list, so it holds only while that note stays
    // there. The call with an empty list comes last, after the final use of the reference.
    const componente::TDocNFSe& d = c.NotasFiscais.Items(0).NFSe;
    EXPECT_EQ(d.DataEmissaoRps, relogio.now());
    EXPECT_EQ(d.DataOptanteSimplesNacional, relogio.now().date());
    EXPECT_EQ(c.Configuracoes.Geral.Emitente.CNPJ, kCnpjDemo);
    // The model's integer 1 turns into the component's enumeration value here and is written as 1
    // again in the XML checked below.
    EXPECT_EQ(d.Servico.Valores.IssRetido, componente::stRetencao);
    const QByteArray xml = componente::XmlRps(d);
    EXPECT_TRUE(xml.contains("<ValorServicos>123456789012.35</ValorServicos>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<Aliquota>2.5000</Aliquota>"));
    EXPECT_TRUE(xml.contains("<IssRetido>1</IssRetido>"));
    EXPECT_TRUE(xml.contains("<RazaoSocial>Industria Parana de Calcados Ltda</RazaoSocial>"));
    EXPECT_TRUE(xml.contains("<DataEmissao>2021-03-15</DataEmissao>"));
    EXPECT_THROW(PreencheNotaFiscalACBr({}, c), qv::sys::Error);
}

// Builds the two data sets by hand, reads them through the typed row views and then makes notes
// from the result. Columns left unfilled stay null, which tests how null amounts and dates are
// read.
TEST(NotaNFSe, DadosLidosDasLinhasDoRpsEDoNucleo)
{
    using qv::data::FieldType;
    const TDadosRps esperado = rpsDemo();
    qv::data::TClientDataSet rps;
    // These names are matched by position with the values in `lidos` below. A column added to one
    // list must be added to the other at the same place, or the loop writes values into the wrong
    // columns.
    const QStringList textos{"RPSSERIE", "EMPCNPJ", "EMPINSCMUNICIPAL", "EMPRAZAOSOCIAL", "EMPENDLOC",
        "EMPENDNUMEROLOC", "EMPENDCOMPLOC", "EMPENDBAIRROLOC", "IBGECLIENTE", "EMPENDESTADOLOC", "EMPENDCEPLOC",
        "EMPENDTIPOLOC", "EMPDDD", "EMPTELEFONE", "RPSCODIGOTRIBMUNICIPIO", "RPSDESCRICAO", "RPSCIDADESERVICO",
        "RPSSERVICO"};
    const QStringList valores{"RPSVALORSERVICO", "RPSVALORDEDUCOES", "RPSVALORPIS", "RPSVALORCOFINS", "RPSVALORIR",
        "RPSVALORCSSL", "RPSVALORINSS", "RPSVALORISS", "RPSOUTRASRETENCOES", "RPSBASECALCULO", "RPSVALORLIQUIDONFSE",
        "RPSDESCONTOINCON", "RPSDESCONTOCOND"};
    rps.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("RPSNUMERO"), FieldType::Integer));
    for (const QString& t : textos)
        rps.FieldDefs().Add(qv::data::fieldDef(t, FieldType::String, 100));
    for (const QString& v : valores)
        rps.FieldDefs().Add(qv::data::bcdDef(v, 18, 2));
    // Kept out of the list of amounts because the rate has four decimal places and they have two.
    rps.FieldDefs().Add(qv::data::bcdDef(QStringLiteral("RPSALIQUOTA"), 18, 4));
    for (const char* f : {"RPSMAOOBRA", "RPSRETEMINSS", "RPSRETEMISS"})
        rps.FieldDefs().Add(qv::data::fieldDef(QLatin1String(f), FieldType::SmallInt));
    for (const char* f : {"RPSEMISSAO", "RPSEMISSAONOTA"})
        rps.FieldDefs().Add(qv::data::fieldDef(QLatin1String(f), FieldType::DateTime));
    // The columns are made from the definitions gathered so far, so all of them have to be added
    // before this call.
    rps.CreateDataSet();
    rps.Append();
    rps.FieldByName(QStringLiteral("RPSNUMERO"))->SetAsInteger(15);
    const QStringList lidos{esperado.RPSSERIE, esperado.EMPCNPJ, esperado.EMPINSCMUNICIPAL, esperado.EMPRAZAOSOCIAL,
        esperado.EMPENDLOC, esperado.EMPENDNUMEROLOC, esperado.EMPENDCOMPLOC, esperado.EMPENDBAIRROLOC,
        esperado.IBGECLIENTE, esperado.EMPENDESTADOLOC, esperado.EMPENDCEPLOC, esperado.EMPENDTIPOLOC, esperado.EMPDDD,
        esperado.EMPTELEFONE, esperado.RPSCODIGOTRIBMUNICIPIO, esperado.RPSDESCRICAO, esperado.RPSCIDADESERVICO,
        esperado.RPSSERVICO};
    for (int i = 0; i < textos.size(); ++i)
        rps.FieldByName(textos[i])->SetAsString(lidos[i]);
    // Only the service value, the INSS and the rate are written. The other amounts stay null, and
    // the check on the PIS below expects null to read as zero.
    rps.FieldByName(QStringLiteral("RPSVALORSERVICO"))->SetAsDecimal(esperado.RPSVALORSERVICO);
    rps.FieldByName(QStringLiteral("RPSVALORINSS"))->SetAsDecimal(esperado.RPSVALORINSS);
    rps.FieldByName(QStringLiteral("RPSALIQUOTA"))->SetAsDecimal(dec("2.5"));
    rps.FieldByName(QStringLiteral("RPSMAOOBRA"))->SetAsInteger(1);
    rps.FieldByName(QStringLiteral("RPSRETEMINSS"))->SetAsInteger(1);
    rps.FieldByName(QStringLiteral("RPSEMISSAO"))->SetAsDateTime(esperado.RPSEMISSAO);
    rps.Post();

    qv::data::TClientDataSet nuc;
    for (const char* f : {"NUCCNPJ", "NUCINSCMUNICIPAL", "NUCRAZAOSOCIAL"})
        nuc.FieldDefs().Add(qv::data::fieldDef(QLatin1String(f), FieldType::String, 60));
    nuc.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("NUCSIMPLESNACIONAL"), FieldType::SmallInt));
    nuc.CreateDataSet();
    // The values follow the order in which the columns were defined above; the final 1 marks the
    // núcleo as opting for Simples Nacional.
    nuc.AppendRecord({kCnpjDemo, QStringLiteral("998877"), QStringLiteral("NUCLEO DEMONSTRACAO LTDA"), 1});

    const TDadosRps d = DadosRpsDe(catalogo::ArqFinanceiro::cdsEmissaoRPS(&rps));
    const TDadosNucleoFiscal n = DadosNucleoDe(catalogo::ArqPesquisa::cdsNucCertificado(&nuc));
    EXPECT_EQ(d.RPSNUMERO, 15);
    EXPECT_EQ(d.EMPRAZAOSOCIAL, esperado.EMPRAZAOSOCIAL);
    EXPECT_EQ(d.RPSDESCRICAO, esperado.RPSDESCRICAO);
    EXPECT_EQ(d.RPSVALORSERVICO, dec("1500.00"));
    EXPECT_EQ(d.RPSALIQUOTA, dec("2.5"));
    EXPECT_TRUE(d.RPSVALORPIS.isZero());
    EXPECT_EQ(d.RPSEMISSAO, esperado.RPSEMISSAO);
    // A null date column must read as an invalid date, because that is what makes the consultation
    // note fall back to the RPS's own date at the end of this test.
    EXPECT_FALSE(d.RPSEMISSAONOTA.isValid());
    EXPECT_EQ(n.NUCSIMPLESNACIONAL, 1);
    // Labour and INSS withholding are both 1 in the row, so the INSS of 165.00 passes through. The
    // núcleo's 1 for Simples Nacional makes the ISS zero.
    const TNFSe nota = MontaNotaEnvio(d, n);
    EXPECT_EQ(nota.Servico.Valores.ValorInss, dec("165.00"));
    EXPECT_TRUE(nota.Servico.Valores.ValorIss.isZero());
    EXPECT_EQ(MontaNotaConsulta(d, n).DataEmissao, esperado.RPSEMISSAO);
}

// ------------------------------------------------------------------- rules

TEST(RegrasNFSe, LetraDoAmbiente)
{
    using componente::taHomologacao;
    using componente::taProducao;
    // An upper-case H or P at the start decides, whether alone or as a whole word. Lower case,
    // another letter or an empty text falls to the default passed in, here homologação, so "p"
    // does not select production.
    const struct {
        const char* texto;
        componente::TpcnTipoAmbiente esperado;
    } casos[] = {{"H", taHomologacao}, {"Homologação", taHomologacao}, {"P", taProducao}, {"Produção", taProducao},
        {"h", taHomologacao}, {"p", taHomologacao}, {"X", taHomologacao}, {"", taHomologacao}};
    for (const auto& c : casos)
        EXPECT_EQ(componente::AmbienteDaLetra(QString::fromUtf8(c.texto), taHomologacao), c.esperado) << c.texto;
    // The same unknown letter with the other default gives production, which proves that the
    // fallback is the caller's argument and not a fixed environment.
    EXPECT_EQ(componente::AmbienteDaLetra(QStringLiteral("X"), taProducao), taProducao);
}

// The folder settings are prefixes, not paths: the month is appended as text. "/dados/NFSe/" gives
// "/dados/NFSe/202103/", but "/dados/NFSe" gives "/dados/NFSe202103/". Without month folders, a
// final slash is added only where there is none.
TEST(RegrasNFSe, PrefixoDasPastasENomesDosArquivos)
{
    const QDateTime marco(QDate(2021, 3, 15), QTime(10, 0));
    const struct {
        const char* prefixo;
        bool porMes;
        const char* pasta;
    } pastas[] = {{"/dados/NFSe/", true, "/dados/NFSe/202103/"}, {"/dados/NFSe", true, "/dados/NFSe202103/"},
        {"/dados/NFSe", false, "/dados/NFSe/"}, {"/dados/NFSe/", false, "/dados/NFSe/"}};
    for (const auto& p : pastas)
        EXPECT_EQ(componente::PastaDoMes(QString::fromLatin1(p.prefixo), marco, p.porMes), QString::fromLatin1(p.pasta))
            << p.prefixo;
    // Number and series follow each other with no separator, so RPS 15 of series A1 becomes "15A1"
    // before the suffix.
    EXPECT_EQ(componente::PastaDoMes(QStringLiteral("/dados/NFSe/"), marco, true)
            + componente::ParteNomeArquivo(QStringLiteral("15"), QStringLiteral("O número"))
            + componente::ParteNomeArquivo(QStringLiteral("A1"), QStringLiteral("A série"))
            + QStringLiteral("-rps.xml"),
        QStringLiteral("/dados/NFSe/202103/15A1-rps.xml"));
    // Number and series become part of a file name, so each must be a plain piece of one. Blank
    // texts, dots that climb a folder, either kind of slash, a drive colon, a wildcard, a line
    // break and a text of 41 characters are refused with an exception.
    for (const char* ruim :
        {"", "  ", "..", "../etc", "a/b", "a\\b", "C:x", "x*", "12\n3", "1234567890123456789012345678901234567890X"})
        EXPECT_THROW(componente::ParteNomeArquivo(QString::fromLatin1(ruim), QStringLiteral("A série")),
            componente::ENFSeException)
            << ruim;
    // Surrounding spaces are trimmed and not refused, whereas a text of spaces alone counts as
    // empty.
    EXPECT_EQ(componente::ParteNomeArquivo(QStringLiteral(" 15 "), QStringLiteral("O número")), QStringLiteral("15"));
}

// ------------------------------------------------------ against the stand-in

class ServicoNFSe : public ::testing::Test {
protected:
    // Prepares in a temporary folder what a driver needs: the PFX, the schemas, the INI files and
    // the report template. The service must be started before its INI is written, and the schema
    // folder comes before the ArqINI folder inside it. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        // A machine without openssl can't make the certificates, so the test is reported as
        // skipped and not as failed.
        if (!autoridade().pronta())
            GTEST_SKIP() << "openssl not available";
        pfx = dir.filePath(QStringLiteral("nucleo.pfx"));
        QFile f(pfx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(autoridade().pfx(QStringLiteral("valido")));
        f.close();
        // The service takes its time from the fixture's clock, so the dates it gives are those of
        // March 2021 that the folder names in the tests rely on.
        standin.setRelogio([this] { return relogio.now(); });
        // Besides its own certificate and key, the service gets the authority whose client
        // certificates it accepts. A result above zero means that it is running.
        ASSERT_GT(standin.start(testca("server.pem"), testca("server.key"), autoridade().caPem()), 0);
        esquemas = dir.filePath(QStringLiteral("Schemas"));
        ASSERT_TRUE(qv::resources::gravaEsquemasNFSe(esquemas));
        // This file is what leads the driver to this service: writing another service's INI to the
        // same folder, as the TLS 1.1 case does, redirects the sends that follow.
        ASSERT_TRUE(standin.gravaIni(esquemas + QStringLiteral("/ArqINI")));
        modelo = dir.filePath(QStringLiteral("DANFSE.fr3"));
        for (const auto& m : qv::resources::modelosRelatorio())
            if (m.nome == QLatin1String("DANFSE.fr3")) {
                QFile t(modelo);
                ASSERT_TRUE(t.open(QIODevice::WriteOnly));
                t.write(m.conteudo);
            }
    }

    // The driver as the issuing screen fills it from the núcleo's fiscal record.
    void configura(TExportaACBr& e, const QString& pfxArquivo = {})
    {
        // Called again for each new driver and before reusing one, because an operation clears the
        // password. It sets neither the PDF path nor the logo, which the printing test gives
        // separately.
        e.CNPJ = kCnpjDemo;
        e.InscricaoMunicipal = QStringLiteral("998877");
        e.RazaoSocial = QStringLiteral("NUCLEO DEMONSTRACAO LTDA");
        e.cerSenha = QString::fromLatin1(AutoridadeTeste::senha());
        e.cerArquivoPFX = pfxArquivo.isEmpty() ? pfx : pfxArquivo;
        // The final slash matters, as these settings are prefixes: without it the month would be
        // glued to the name, as in "NFSe202103", and `arquivoNFSe` would look in the wrong place.
        e.arqPathNFSe = dir.filePath(QStringLiteral("NFSe")) + QLatin1Char('/');
        e.arqPathRPS = dir.filePath(QStringLiteral("RPS")) + QLatin1Char('/');
        e.arqPathSalvar = dir.filePath(QStringLiteral("Salvar")) + QLatin1Char('/');
        e.arqPathSchemas = esquemas;
        e.configPathIniCidades = esquemas + QStringLiteral("/ArqINI");
        e.configPathIniProvedor = esquemas + QStringLiteral("/ArqINI");
        e.configAmbiente = QStringLiteral("H");
        e.configCodigoMunicipio = QStringLiteral("3518800");
        e.visDanfse = true;
        // The late-answer case makes the service wait 8000 ms, so this limit has to stay below
        // that for the case to time out.
        e.tempoLimiteMs = 5000;
    }

    // Sends one note with a driver of its own and copies the protocol, number and date into the
    // fixture before that driver is gone. The error text comes back in `retorno`. The progress
    // list may be null, which the callback checks at each call.
    bool envia(QString& retorno, QStringList* progresso = nullptr, const TDadosRps& rps = rpsDemo())
    {
        TExportaACBr e;
        configura(e);
        const bool ok = e.EnviarNFSe(
            {MontaNotaEnvio(rps, nucleoDemo())},
            [progresso](const QString& t) {
                if (progresso)
                    progresso->append(t);
            },
            retorno);
        protocolo = e.visProtocolo;
        numero = e.visNumeroNFse;
        recebido = e.retDataEmissao;
        return ok;
    }

    // Rebuilds the path under which the driver saves a note: the folder is the month of the note's
    // issue, not of the RPS, and the name is number plus series. A note issued on 15 March 2021 is
    // looked for under NFSe/202103/.
    QString arquivoNFSe(const NFSeStandin::Nota& n) const
    {
        return dir.filePath(QStringLiteral("NFSe")) + QLatin1Char('/') + n.emissao.toString(QStringLiteral("yyyyMM"))
            + QLatin1Char('/') + n.numero + n.rpsSerie + QStringLiteral("-nfse.xml");
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir dir;
    QString pfx, esquemas, modelo;
    NFSeStandin standin;
    qv::sys::FixedClock relogio{QDateTime(QDate(2021, 3, 15), QTime(10, 30))};
    qv::sys::ScopedClock usaRelogio{relogio};
    // Makes the client trust the authority behind the service's certificate. The connection test
    // covers it for one block with a different authority, and the send then fails.
    Variavel ca{"QUILVANE_CA_BUNDLE", testca("ca.pem")};
    QString protocolo, numero;
    QDateTime recebido;
};

// Checks one good send from every side: what the driver returns, what the service recorded, which
// files were left, and whether an independent tool accepts the signatures.
TEST_F(ServicoNFSe, EnvioAssinadoComArquivosProtocoloNumeroEProgresso)
{
    QString retorno;
    QStringList progresso;
    ASSERT_TRUE(envia(retorno, &progresso)) << retorno.toStdString();
    EXPECT_TRUE(retorno.isEmpty());
    ASSERT_EQ(standin.notas().size(), 1);
    const NFSeStandin::Nota nota = standin.notas().first();
    EXPECT_EQ(numero, nota.numero);
    EXPECT_EQ(protocolo, nota.protocolo);
    EXPECT_FALSE(protocolo.isEmpty());
    // The issue date of a send is the batch's reception, which the stand-in's clock gave.
    EXPECT_TRUE(recebido.isValid());
    // Reception of the batch and issue of the note are two moments, in either order as far as this
    // check goes, so up to a minute between them is accepted.
    EXPECT_LE(qAbs(recebido.secsTo(nota.emissao)), 60);
    EXPECT_EQ(nota.tomador, QStringLiteral("Industria Parana de Calcados Ltda"));
    EXPECT_EQ(nota.valorServicos, QStringLiteral("1500.00"));

    // A text may be reported more than once while the answer is awaited. Dropping the repeats
    // keeps the first of each in order, so the comparison still checks the sequence.
    progresso.removeDuplicates();
    EXPECT_EQ(progresso,
        (QStringList{QStringLiteral("Iniciando envio do RPS 15"), QStringLiteral("Consultando Status do RPS 15"),
            QStringLiteral("Aguardando resposta do RPS 15")}));

    // The signed RPS in the month folder of its date, the note in the month of its issue.
    const QString rps = dir.filePath(QStringLiteral("RPS/202103/15A1-rps.xml"));
    ASSERT_TRUE(QFile::exists(rps));
    EXPECT_TRUE(QFile::exists(arquivoNFSe(nota)));
    QString saida;
    // xmlsec1 has to be told which element carries the Id attribute, as otherwise it can't resolve
    // the reference inside the signature.
    EXPECT_TRUE(autoridade().verificaComXmlsec1(
        le(rps), QStringLiteral("http://www.abrasf.org.br/nfse.xsd:InfDeclaracaoPrestacaoServico"), &saida))
        << saida.toStdString();

    // The batch as sent: valid by the schema, its own signature verified by xmlsec1.
    const QString lote = dir.filePath(QStringLiteral("Salvar/202103/1-lot-env.xml"));
    ASSERT_TRUE(QFile::exists(lote)) << arquivosSob(dir.path()).join(QLatin1Char(' ')).toStdString();
    // An empty result means that the batch is valid; otherwise the text says what is wrong, and
    // the comparison prints it.
    EXPECT_EQ(qv::xml::ValidaEsquema(le(lote), esquemas, QStringLiteral("nfse-v2_02.xsd")), QString());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The batch also holds the signature of the RPS inside it. The XPath takes only a Signature
    // directly under the root, which is the batch's own, and the Id is looked for on LoteRps.
    p.start(QStringLiteral("xmlsec1"),
        {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), autoridade().caPem(),
            QStringLiteral("--id-attr:Id"), QStringLiteral("http://www.abrasf.org.br/nfse.xsd:LoteRps"),
            QStringLiteral("--node-xpath"), QStringLiteral("/*/*[local-name()='Signature']"), lote});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    // The password is in none of the files written.
    for (const QString& arquivo : arquivosSob(dir.path()))
        EXPECT_FALSE(le(arquivo).contains(AutoridadeTeste::senha())) << arquivo.toStdString();
}

// Takes one RPS through its states in order: in process, issued, cancelled. Each step needs the
// one before it, so the blocks can't be moved. The end covers the two lookups whose file does not
// exist.
TEST_F(ServicoNFSe, ConsultaEmProcessoEmitidaCanceladaESemArquivo)
{
    // A batch sent without waiting for its notes: the first consultation finds it in process.
    {
        TExportaACBr e;
        configura(e);
        componente::TNFSeComponente c;
        PreencheNotaFiscalACBr({MontaNotaEnvio(rpsDemo(), nucleoDemo())}, c);
        e.ConfigurarComponente(c);
        // The follow-up consultation is switched off on the component itself, which is why this
        // block does not go through `EnviarNFSe`. With it on, the note could already be issued
        // before the first consultation below.
        c.Configuracoes.Geral.ConsultaAposEnvio = false;
        ASSERT_TRUE(c.Enviar(QStringLiteral("1"))) << c.Mensagens().toStdString();
        EXPECT_FALSE(c.Retorno.Protocolo.isEmpty());
    }
    TDadosRps r = rpsDemo();
    // The note was sent with the clock's date, so the row gets the same one. The month of that
    // date names the folder that holds the saved RPS.
    r.RPSEMISSAO = relogio.now();
    QStringList progresso;
    // A new driver for each call, so nothing is left over from the last answer. The row is
    // captured by reference, which lets the third consultation see the note date filled in after
    // the second.
    const auto consulta = [&](bool& ok) {
        TExportaACBr e;
        configura(e);
        ok = e.ConsultarNFSe({MontaNotaConsulta(r, nucleoDemo())}, [&](const QString& t) { progresso << t; });
        return std::make_tuple(e.visNumeroNFse, e.retDataEmissao, e.cancelada, e.ultimasMensagens);
    };
    bool ok = false;
    auto [numero1, data1, cancelada1, mensagens1] = consulta(ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(mensagens1.contains(QStringLiteral("em processamento"))) << mensagens1.toStdString();
    EXPECT_TRUE(standin.notas().isEmpty());
    EXPECT_TRUE(progresso.contains(QStringLiteral("Consultando Status do RPS 15")));

    // The same question again: the batch has now been turned into a note, although the program's
    // clock has not moved.
    auto [numero2, data2, cancelada2, mensagens2] = consulta(ok);
    ASSERT_TRUE(ok) << mensagens2.toStdString();
    ASSERT_EQ(standin.notas().size(), 1);
    EXPECT_EQ(numero2, standin.notas().first().numero);
    EXPECT_EQ(data2, standin.notas().first().emissao);
    EXPECT_FALSE(cancelada2);

    // Cancelled: the reason echoed with the date; the consultation then shows it cancelled.
    const NFSeStandin::Nota nota = standin.notas().first();
    {
        TExportaACBr e;
        configura(e);
        // The third argument is number and series joined, as in the note's file name, and the date
        // leads to its month folder.
        ASSERT_TRUE(e.CancelarNFSe(QStringLiteral("1"), QStringLiteral("Erro de emissão: serviço em duplicidade"),
            nota.numero + nota.rpsSerie, nota.emissao))
            << e.ultimasMensagens.toStdString();
        EXPECT_EQ(e.cancelStatus, QStringLiteral("3"));
        EXPECT_EQ(e.cancelCodigo, QStringLiteral("1"));
        EXPECT_EQ(e.cancelMotivo, QStringLiteral("Erro de emissão: serviço em duplicidade"));
        EXPECT_TRUE(e.cancelData.isValid());
        EXPECT_EQ(e.cancelData, standin.notas().first().dataCancelamento);
        // Twice: the service refuses, which is a false result.
        TExportaACBr de_novo;
        // The second attempt has a driver of its own, filled with the password again, so the
        // refusal comes from the service and not from a missing certificate password.
        configura(de_novo);
        EXPECT_FALSE(
            de_novo.CancelarNFSe(QStringLiteral("1"), QStringLiteral("x"), nota.numero + nota.rpsSerie, nota.emissao));
        EXPECT_TRUE(de_novo.ultimasMensagens.contains(QStringLiteral("E79")));
    }
    EXPECT_TRUE(standin.notas().first().cancelada);
    r.RPSEMISSAONOTA = nota.emissao;
    auto [numero3, data3, cancelada3, mensagens3] = consulta(ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(cancelada3);

    // An RPS whose file was never saved: an error, not a false result.
    TDadosRps outro = rpsDemo();
    outro.RPSNUMERO = 99;
    TExportaACBr e;
    configura(e);
    // Written out instead of using EXPECT_THROW because the message is checked too: it must name
    // the file that was looked for, "99A1-rps.xml".
    try {
        e.ConsultarNFSe({MontaNotaConsulta(outro, nucleoDemo())}, {});
        ADD_FAILURE() << "the missing RPS file raised nothing";
    } catch (const componente::ENFSeException& x) {
        EXPECT_TRUE(x.message().contains(QStringLiteral("99A1-rps.xml"))) << x.message().toStdString();
    }
    // A cancellation of a note never saved raises too.
    EXPECT_THROW(e.CancelarNFSe(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("77A1"), nota.emissao),
        componente::ENFSeException);
}

// Prints a note to PDF, reads the text back, then cancels and consults the note and prints it
// again. Both PDFs go to the test output folder, not the temporary one, with an image of each
// beside them.
TEST_F(ServicoNFSe, DanfseEmPdfComNumeroTomadorEValores)
{
    QString retorno;
    ASSERT_TRUE(envia(retorno)) << retorno.toStdString();
    const NFSeStandin::Nota nota = standin.notas().first();
    TExportaACBr e;
    configura(e);
    const QString pdf = qv::testing::outputFile(QStringLiteral("nfse"), QStringLiteral("danfse.pdf"));
    // A PDF left by an earlier run would otherwise satisfy the checks even if nothing were printed
    // now.
    QFile::remove(pdf);
    e.arquivoPdfDanfse = pdf;
    e.logoNucleo = qv::testing::sourceDir() + QStringLiteral("/resources/imagens/LogoDemo.jpg");
    ASSERT_TRUE(e.ImprimirNFSe(nota.numero, nota.rpsSerie, QStringLiteral("1"), modelo, nota.emissao));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // The printed forms differ from the stored ones: 1500.00 appears as "1.500,00", the rate as
    // "2,00%", and the CNPJ 04252011000110 as "04.252.011/0001-10". The city's name is printed for
    // its code 3518800. Case is ignored in the comparison.
    for (const QString& esperado :
        {QStringLiteral("NOTA FISCAL DE SERVIÇOS ELETRÔNICA"), QStringLiteral("GUARULHOS - SP"), nota.codigoVerificacao,
            QStringLiteral("Industria Parana de Calcados Ltda"), QStringLiteral("04.252.011/0001-10"),
            QStringLiteral("11.222.333/0001-81"), QStringLiteral("1.500,00"), QStringLiteral("1.407,75"),
            QStringLiteral("30,00"), QStringLiteral("2,00%"), QStringLiteral("RPS Nº 15 Série A1")})
        EXPECT_TRUE(texto.contains(esperado, Qt::CaseInsensitive)) << esperado.toStdString() << "\n"
                                                                   << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CANCELADA")));
    QProcess png;
    // pdftoppm adds the extension itself, so the four characters of ".pdf" are cut off: danfse.pdf
    // gives danfse.png.
    png.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
            pdf.chopped(4)});
    EXPECT_TRUE(png.waitForFinished(60000));
    // A cancelled note prints marked as such (the note file is rewritten by a consultation).
    {
        TExportaACBr c;
        configura(c);
        ASSERT_TRUE(c.CancelarNFSe(
            QStringLiteral("2"), QStringLiteral("Serviço não concluído"), nota.numero + nota.rpsSerie, nota.emissao));
        // The password went with the operation: a second one on this driver has none.
        EXPECT_TRUE(c.cerSenha.isEmpty());
        TExportaACBr consulta;
        configura(consulta);
        TDadosRps r = rpsDemo();
        r.RPSEMISSAO = relogio.now();
        ASSERT_TRUE(consulta.ConsultarNFSe({MontaNotaConsulta(r, nucleoDemo())}, {}));
        ASSERT_TRUE(consulta.cancelada);
    }
    const QString pdfCancelada
        = qv::testing::outputFile(QStringLiteral("nfse"), QStringLiteral("danfse-cancelada.pdf"));
    // The driver is filled again before its second print, and then gets a new PDF path so that the
    // first document is kept.
    configura(e);
    e.arquivoPdfDanfse = pdfCancelada;
    ASSERT_TRUE(e.ImprimirNFSe(nota.numero, nota.rpsSerie, QStringLiteral("1"), modelo, nota.emissao));
    QProcess pc;
    pc.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfCancelada, QStringLiteral("-")});
    ASSERT_TRUE(pc.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(pc.readAllStandardOutput()).contains(QStringLiteral("CANCELADA")));
    QProcess pngc;
    pngc.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
            pdfCancelada, pdfCancelada.chopped(4)});
    EXPECT_TRUE(pngc.waitForFinished(60000));
    // A template that does not exist: false, as the caller expects.
    EXPECT_FALSE(e.ImprimirNFSe(
        nota.numero, nota.rpsSerie, QStringLiteral("1"), dir.filePath(QStringLiteral("x.fr3")), nota.emissao));
    // A series with a separator never reaches the file system.
    EXPECT_FALSE(e.ImprimirNFSe(nota.numero, QStringLiteral("../A1"), QStringLiteral("1"), modelo, nota.emissao));
}

// Each failure must come back as false with the service's own text, not as an exception. The cases
// share RPS 15, and the sends after the loop depend on what the last case left at the service.
TEST_F(ServicoNFSe, FalhasDoServicoDaoFalsoComOTextoDoServico)
{
    const struct {
        const char* nome;
        NFSeStandin::Modo modo;
        const char* texto;
    } casos[] = {
        {"assinatura", NFSeStandin::Modo::AssinaturaInvalida, "E508 - Assinatura digital inválida"},
        {"esquema", NFSeStandin::Modo::ErroEsquema, "E161 - Arquivo em desacordo com o XML Schema"},
        {"falha soap", NFSeStandin::Modo::FalhaSoap, "Erro interno do serviço de NFS-e."},
        {"http 500", NFSeStandin::Modo::Http500, "código HTTP 500: Internal Server Error"},
        // Last: the service takes this batch after the client gave up waiting.
        {"tempo", NFSeStandin::Modo::Atraso, "tempo limite de 5000 ms"},
    };
    // Three seconds longer than the client's limit of 5000 ms, so the client gives up first. The
    // delay counts only in the `Atraso` mode.
    standin.setAtrasoMs(8000);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        standin.setModo(c.modo);
        QString retorno;
        EXPECT_FALSE(envia(retorno));
        EXPECT_TRUE(retorno.contains(QString::fromUtf8(c.texto))) << retorno.toStdString();
        EXPECT_FALSE(retorno.contains(QString::fromLatin1(AutoridadeTeste::senha())));
    }
    // The late batch was accepted but has not been turned into a note, so the list is still empty
    // here.
    EXPECT_TRUE(standin.notas().isEmpty());
    standin.setModo(NFSeStandin::Modo::Normal);

    // The batch whose answer came too late was taken: sending it again is refused.
    QString retorno;
    EXPECT_FALSE(envia(retorno));
    EXPECT_TRUE(retorno.contains(QStringLiteral("E10 - RPS 15 série A1 já informado no lote de protocolo")))
        << retorno.toStdString();

    // An RPS already turned into a note is answered with that note.
    TDadosRps vinte = rpsDemo();
    // A number not used so far, since RPS 15 is already held by the late batch and would be
    // refused.
    vinte.RPSNUMERO = 20;
    ASSERT_TRUE(envia(retorno, nullptr, vinte)) << retorno.toStdString();
    // The first note is that of RPS 20, because RPS 15 has produced none; the size check further
    // down confirms that there is just one.
    const NFSeStandin::Nota nota = standin.notas().first();
    EXPECT_FALSE(envia(retorno, nullptr, vinte));
    EXPECT_TRUE(
        retorno.contains(QStringLiteral("E10 - RPS 20 série A1 já informado: convertido na NFS-e %1").arg(nota.numero)))
        << retorno.toStdString();
    EXPECT_TRUE(retorno.contains(nota.codigoVerificacao));
    EXPECT_EQ(standin.notas().size(), 1);

    // An issuer other than the certificate's holder.
    TDadosRps r = rpsDemo();
    // Another unused number, so that the refusal can only concern the issuer and not a repeated
    // RPS.
    r.RPSNUMERO = 16;
    {
        TExportaACBr e;
        configura(e);
        TDadosNucleoFiscal outro = nucleoDemo();
        // Only the note's issuer changes; the driver and its certificate keep the demo CNPJ, and
        // the two no longer match.
        outro.NUCCNPJ = QStringLiteral("12345678000190");
        EXPECT_FALSE(e.EnviarNFSe({MontaNotaEnvio(r, outro)}, {}, retorno));
        EXPECT_TRUE(retorno.contains(QStringLiteral("E157"))) << retorno.toStdString();
    }
    EXPECT_EQ(standin.notas().size(), 1);
}

// Goes through connections that must fail, and checks that each gives false with a readable text.
// The TLS 1.1 case comes last because it replaces the INI that leads to the fixture's service.
TEST_F(ServicoNFSe, ConexaoRecusadaSemCertificadoConfiavelOuComTls11)
{
    QString retorno;
    // A client certificate of another authority: the handshake is refused.
    const QString estranho = dir.filePath(QStringLiteral("outra.pfx"));
    QFile f(estranho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(autoridade().pfx(QStringLiteral("outra")));
    f.close();
    {
        TExportaACBr e;
        configura(e, estranho);
        EXPECT_FALSE(e.EnviarNFSe({MontaNotaEnvio(rpsDemo(), nucleoDemo())}, {}, retorno));
        EXPECT_TRUE(retorno.contains(QStringLiteral("Falha na comunicação com o serviço de NFS-e")))
            << retorno.toStdString();
    }
    // A service whose certificate the client does not trust.
    {
        // The client now trusts only the authority of the client certificates, which did not sign
        // the service's. At the end of the block the fixture's value is back.
        Variavel outraAc{"QUILVANE_CA_BUNDLE", autoridade().caPem()};
        EXPECT_FALSE(envia(retorno));
        EXPECT_TRUE(retorno.contains(QStringLiteral("Falha na comunicação com o serviço de NFS-e")))
            << retorno.toStdString();
    }
    // A wrong password: the certificate's own message, and no password in it.
    {
        TExportaACBr e;
        configura(e);
        // Set after `configura`, which would otherwise overwrite it with the right password.
        e.cerSenha = QStringLiteral("errada");
        EXPECT_FALSE(e.EnviarNFSe({MontaNotaEnvio(rpsDemo(), nucleoDemo())}, {}, retorno));
        EXPECT_TRUE(retorno.contains(QStringLiteral("Senha do certificado inválida"))) << retorno.toStdString();
        // The password is cleared after a failed operation as well as after a good one.
        EXPECT_TRUE(e.cerSenha.isEmpty());
    }
    // A service that speaks TLS 1.1 only.
    NFSeStandin antigo;
    // The protocol is restricted before the service starts, so it is in force from the first
    // connection.
    antigo.setSomenteTls11(true);
    ASSERT_GT(antigo.start(testca("server.pem"), testca("server.key"), autoridade().caPem()), 0);
    // Overwrites the INI of the fixture's service, so the send below goes to this one although the
    // other is still running.
    ASSERT_TRUE(antigo.gravaIni(esquemas + QStringLiteral("/ArqINI")));
    EXPECT_FALSE(envia(retorno));
    EXPECT_TRUE(retorno.contains(QStringLiteral("Falha na comunicação com o serviço de NFS-e")))
        << retorno.toStdString();
    // Neither service may hold a note: the old one refused the connection before any batch, and
    // none of the earlier cases reached the fixture's.
    EXPECT_TRUE(antigo.notas().isEmpty());
    EXPECT_TRUE(standin.notas().isEmpty());
}

} // namespace
