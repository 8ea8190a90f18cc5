// The quote document against the stand-in: the amounts in words, the sets and
// totals of a quote revision, and the filing of its PDF into the companies of
// the pre-client in the núcleos asked (companies in some núcleos only, one
// upload refused, a list that is not one of núcleos); each stored copy is read
// back from the storage and its PDF read with pdftotext.
#include "core/arquivos/armazenamento.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/modulos.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/modal.h"
#include "core/testing/passeio.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/orcamento/documentoorcamento.h"
#include "finance/comercial/orcamento/linhasorcamento.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/subsistema.h"
#include "platform/data/decimal.h"
#include "platform/remote/proxybase.h"
#include "platform/report/preview.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "registry/nucleo/nucleo.h"
#include "registry/testing/servidor.h"
#include "server/storage-standin/storage_standin.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using qv::data::Decimal;
using namespace qvtest;
namespace nc = catalogo::ArqComercial;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString itself. That is what the Qt macros give, including in a Qt built with a
// custom namespace. Without it, a failed comparison would not show the string as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Runs pdftotext with "-" as its output, so the text comes back through standard output and no
// file is left behind. If the tool cannot start or prints nothing, the result is an empty string
// and no error. A check that some text is absent therefore needs a check for present text beside
// it.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // Up to 30 seconds are allowed. The result of the wait is ignored, so a timeout shows up as
    // short or empty text in the caller's comparison.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Renders the pages at 60 dpi into the test output folder for a person to look at. pdftoppm adds
// the page number and extension to the base name. No assertion depends on these images, and a
// failure to make them is silent.
void pngDoPdf(const QString& arquivo, const QString& base)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), arquivo,
            qv::testing::outputDir(QStringLiteral("finance/orcamento")) + QLatin1Char('/') + base});
    p.waitForFinished(30000);
}

// Fixture shared by the document tests. Each test gets a server from the base class, a fresh
// commercial data module and the same demo quote. Tests act through the client module and then
// check the result directly in the server's database and storage folder, so a stale client dataset
// cannot hide a wrong write.
class OrcamentoDocumento : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        // The base goes first because the steps below need its server and its session. A fatal
        // assertion in the base returns only from the base's own SetUp, so the failure has to be
        // asked for before going on.
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        // The registrations outlive one test while the fixture is rebuilt for each, so this flag
        // lets them run once per process.
        static bool registrado = false;
        if (!registrado) {
            // The report datasets the document binds are the subsystems'.
            qv::core::RegistraSubsistema();
            qv::finance::RegistraSubsistema();
            // The address of the global pointer is registered here. CriaModulos fills it later,
            // which is why the pointer is asserted after that call and not here.
            RegistraModuloDados<TdmArqComercial>(QStringLiteral("Teste Orçamento"), QStringLiteral("TdmArqComercial"),
                QStringLiteral("dmArqComercial"), &dmArqComercial, false);
            registrado = true;
        }
        // Núcleo 1 owns the demo quote, and the session is put in it before the modules are
        // created.
        Sessao.NucCodigo = 1;
        qv::core::CriaModulos(QStringLiteral("Teste Orçamento"));
        ASSERT_NE(dmArqComercial, nullptr);
        com = dmArqComercial;
        ASSERT_TRUE(pasta.isValid());
        orcamentoDeTeste();
        // Must stay the last step. jaGuardados is still empty here, so objetos() returns
        // everything stored so far; from then on the same method leaves those files out and
        // reports what the test itself stored.
        jaGuardados = objetos();
    }
    void TearDown() override
    {
        // The module goes while the base's server still exists. The global is cleared so that the
        // next test starts from null, and com is only a second pointer to the same object, so it
        // is cleared and not deleted.
        delete dmArqComercial;
        dmArqComercial = nullptr;
        com = nullptr;
        registrotest::Servidor::TearDown();
    }
    // Reads one value straight from the server's database. The lock is needed because the server
    // works on the same connection while it answers the client. An aggregate such as GROUP_CONCAT
    // over no rows gives null, which toString() turns into an empty string; some checks rely on
    // that.
    QVariant banco(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
        return server->db().scalar(sql, v);
    }
    // Writes behind the client's back under the same lock. A dataset that is already open does not
    // see the change, so a test has to reopen it before relying on the new values.
    void executa(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
        server->db().exec(sql, v);
    }

    // Quote 32400/26 of the demo pre-client 24001 in revision 2 (and its
    // revision 0), with services of three kinds (two lines of one kind), an exam
    // and two instalments; services of each kind; a second núcleo of the customer.
    void orcamentoDeTeste()
    {
        // The fixture's own codes start at 32400. This keeps them apart from the demo data and
        // lets the checks select the test's rows with a condition such as EMPCODIGO >= 32400.
        executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCATIVO) "
                               "VALUES (32400, 1, 'Núcleo Norte - Demonstração', 1), "
                               "(32401, 1, 'Núcleo Sul - Demonstração', 1)"));
        // SERVALOR is in cents: 100000 is 1,000.00 and 2000 is 20.00. The quote lines further down
        // repeat these amounts in COSVALOR.
        executa(QStringLiteral(
            "INSERT INTO SERVICO (NUCCODIGO, GRSCODIGO, SERCODIGO, SERNOMEINTERNO, SERNOMECOMERCIAL, SERVALOR, "
            "SERTIPOSERVICO) VALUES (1, 1, 32400, 'Assessoria SST', 'Assessoria em Segurança do Trabalho', 100000, 2), "
            "(1, 1, 32401, 'Laudo ergonômico', 'Análise Ergonômica do Trabalho', 100100, 2), "
            "(1, 2, 32402, 'Gestão PCMSO', 'Gestão do PCMSO por vida', 2000, 1), "
            "(1, 2, 32403, 'Prontuário', 'Prontuário eletrônico por vida', 1000, 1)"));
        // Both revisions get the same header, but the lines, the exam and the instalments below go
        // to revision 2 alone. Revision 0 thus serves as the quote without any lines.
        for (int revisao : {0, 2})
            executa(QStringLiteral(
                        "INSERT INTO COMORCAMENTO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, CEPCODIGO, USUCODIGO, "
                        "CDOSTATUS, CDODETALHE, CDOFORMAPAGAMENTO, CDOPARCELAS, COMVALIDADE, CDODATAINCLUSAO, "
                        "CDOPCFECHAMENTO, CDODESCRICAO) VALUES (32400, '26', ?, 1, 24001, 1, 1, 0, 'Boleto', 2, 30, "
                        "'2026-11-20T00:00:00', 50, 'Assessoria e PCMSO da padaria')"),
                {revisao});
        // COSFATTIPO decides which total a line is added to: 2 is the monthly one, 3 the one-off
        // and 1 the monthly per capita. The last two lines share kind 1, one of them with a 10%
        // discount, so that their total needs both a sum and a discount.
        executa(QStringLiteral(
            "INSERT INTO COMORCAMENTOSERVICO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, GRSCODIGO, SERCODIGO, "
            "COSQUANTIDADE, COSVALOR, COSDESCONTO, COSFATTIPO, COSDESCCOBRANCA, NUCCODIGODESTINO) VALUES "
            "(32400, '26', 2, 1, 1, 32400, 1, 100000, 0, 2, 'Mensal', 1), "
            "(32400, '26', 2, 1, 1, 32401, 1, 100100, 0, 3, 'Unidade', 1), "
            "(32400, '26', 2, 1, 2, 32402, 10, 2000, 0, 1, 'Per Capta Mês', 1), "
            "(32400, '26', 2, 1, 2, 32403, 5, 1000, 10, 1, 'Per Capta Mês', 1)"));
        // Ten exams at 48.50. They appear in the exam set of the document, but the totals expected
        // by the tests come from the service lines alone.
        executa(QStringLiteral(
            "INSERT INTO COMORCAMENTOEXAME (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, EXACODIGO, COEVALOR, "
            "COEQUANTIDADE, COEDESCONTO, COETIPOCOBRANCA, NUCCODIGODESTINO) VALUES "
            "(32400, '26', 2, 1, 506, 4850, 10, 0, 'Por exame', 1)"));
        // The two instalments of 500.50 add up to 1,001.00, exactly the one-off service 32401.
        // Removing one of them therefore leaves 500.50 still to be paid in instalments.
        // OCPFORMAPAGAMENTO holds the payment date, in spite of its name.
        executa(
            QStringLiteral("INSERT INTO COMORCAMENTOPAGAMENTO (OCPCODIGO, CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, "
                           "COSTIPOCOBRANCA, OCPPARCELA, OCPVALOR, OCPFORMAPAGAMENTO) VALUES "
                           "(32400, 32400, '26', 2, 1, 'Única', 1, 50050, '2026-12-28T00:00:00'), "
                           "(32401, 32400, '26', 2, 1, 'Única', 2, 50050, '2027-01-28T00:00:00')"));
        // The pre-client's CNPJ is a company of núcleo 1 and of núcleo 32401, not of 32400.
        executa(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, EMPATIVA) "
            "VALUES (32400, 1, 1, 'Padaria Pão Dourado Ltda', 'Pão Dourado', '12345678000195', 1), "
            "(32401, 32401, 1, 'Padaria Pão Dourado Ltda - Sul', 'Pão Dourado Sul', '12345678000195', 1), "
            "(32402, 32400, 1, 'Outra Padaria Ltda', 'Outra', '99888777000166', 1)"));
    }

    // Positions cdsOrcamento on the quote revision.
    void abreOrcamento(int revisao)
    {
        // The call prepares the query and Open runs it. The year is passed with two digits, before
        // the revision; other methods of the module take these arguments in another order, so
        // check the order at each call.
        com->MontaSQLOrcamento(32400, 1, 26, revisao, QString(), QString(), QString());
        com->cdsOrcamento->Open();
        const nc::cdsOrcamento o(com->cdsOrcamento);
        // The return leaves the cursor on the row found, and that is the whole effect the callers
        // want: the printing, filing and revision code works on the current row. FAIL ends only
        // this helper; the calling test goes on with the failure recorded.
        for (o->First(); !o->Eof(); o->Next())
            if (o.CDOREVISAO()->AsInteger() == revisao)
                return;
        FAIL() << "revisão " << revisao << " não encontrada";
    }

    // The objects stored since the set-up (the storage's files without their companions).
    QStringList objetos() const
    {
        // Searches all subfolders of the storage, so it does not depend on how the objects are
        // spread over them. The order of the result is not defined; callers use the count or look
        // for a file name.
        QStringList r;
        QDirIterator it(temp.filePath(QStringLiteral("armazenamento")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.endsWith(QStringLiteral(".meta")) && !jaGuardados.contains(f))
                r << f;
        }
        return r;
    }

    // The stored object of a GUID unpacked, and its PDF's text.
    QString textoDoObjeto(const QString& guid, const QString& nomePdf, const QString& png = QString())
    {
        // The GUID is kept in the database with braces, while the object's file name has none and
        // is in lower case: "{AB12}" becomes "ab12".
        const QString chave = guid.mid(1, guid.size() - 2).toLower();
        QString objeto;
        for (const QString& o : objetos())
            if (QFileInfo(o).fileName() == chave)
                objeto = o;
        // A marker text is returned in place of a failure, so the caller's comparison fails and
        // its message shows which step was not reached.
        if (objeto.isEmpty())
            return QStringLiteral("<sem objeto>");
        // The folder and all it holds are deleted on return, so the text and the image have to be
        // taken from the PDF before that. Unpacking a copy leaves the stored object as it was.
        QTemporaryDir destino;
        const QString zip = destino.filePath(QStringLiteral("copia.zip"));
        QFile::copy(objeto, zip);
        DescompactaArquivo(zip, destino.path() + QLatin1Char('/'));
        // The PDF inside the archive is looked up with the extension in lower case, even though
        // ARQNOME in the database records it as ".PDF". On a case-sensitive file system the
        // difference matters.
        const QString pdf = destino.filePath(nomePdf);
        if (!QFile::exists(pdf))
            return QStringLiteral("<sem pdf>");
        if (!png.isEmpty())
            pngDoPdf(pdf, png);
        return textoPdf(pdf);
    }

    // Points to the same object as the global dmArqComercial, which SetUp creates and TearDown
    // deletes.
    TdmArqComercial* com = nullptr;
    // Working folder handed to the filing. Being new and empty for each test, it shows at the end
    // whether the filing removed its own temporary files.
    QTemporaryDir pasta;
    QStringList jaGuardados;
    // Takes the place of the message boxes: it keeps their texts in order and gives the replies
    // queued beforehand with answer(). The reply has to be queued before the call that asks, since
    // that call does not return until it has one.
    qv::ScopedMessageRecorder caixas;
};

} // namespace

// These are static functions, so a plain TEST is enough: no server, module or fixture is needed.
TEST(OrcamentoExtenso, TheQuotesAmountsInWords)
{
    // The table fixes the exact wording, irregular capitals included: "cem" and "um centavo" are
    // in lower case, the other words are not. Groups are joined by a comma, a round million takes
    // "de", and a zero amount is just "zero". The largest accepted value is
    // 999,999,999,999,999.99; one cent more gives the error text as the result, not an exception.
    const struct {
        const char* valor;
        const char* texto;
    } casos[] = {{"1", "Um real"}, {"2", "Dois reais"}, {"100", "cem reais"}, {"101", "Cento e Um reais"},
        {"1000", "Um Mil reais"}, {"1001", "Um Mil, Um reais"}, {"2001", "Dois Mil, Um reais"},
        {"1234.56", "Um Mil, Duzentos e Trinta e Quatro reais e Cinquenta e Seis centavos"},
        {"1000000", "Um Milhão de reais"}, {"2000000", "Dois Milhões de reais"}, {"0.01", "um centavo"},
        {"2.01", "Dois reais e um centavo"}, {"0.50", "Cinquenta centavos"}, {"0", "zero"},
        {"100.01", "cem reais e um centavo"}, {"1100", "Um Mil, cem reais"},
        {"89.999", "Noventa reais"}, // rounded to the cent first: no hundred-cent case
        {"1000000000000000", "Erro: valor superior a 999 trilhões."},
        {"999999999999999.99",
            "Novecentos e Noventa e Nove Trilhões, Novecentos e Noventa e Nove Bilhões, Novecentos e Noventa e Nove "
            "Milhões, Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove reais e Noventa e Nove centavos"}};
    for (const auto& c : casos)
        EXPECT_EQ(TdmArqComercial::valorPorExtenso(Decimal::fromString(QString::fromLatin1(c.valor))),
            QString::fromUtf8(c.texto))
            << c.valor;
    // The name is built from number, year and revision, with the year cut to two digits: 2021
    // gives 21, and 26 stays 26. The filing and the revision archive use names of this form.
    EXPECT_EQ(TdmArqComercial::NomeArquivoOrcamento(57, 2021, 0), QStringLiteral("Orcamento_57_21_0"));
    EXPECT_EQ(TdmArqComercial::NomeArquivoOrcamento(3, 26, 12), QStringLiteral("Orcamento_3_26_12"));
}

TEST_F(OrcamentoDocumento, TheDocumentsSetsAndTotalsByKindInTheOrderOfTheirTexts)
{
    abreOrcamento(2);
    QString retorno;
    ASSERT_TRUE(com->AbrirDataSetsImpressao(retorno)) << retorno.toStdString();
    const nc::cdsTotaisOrcamento t(com->cdsTotaisOrcamento);
    // Each total becomes one string of id, label, amount and words, so a single comparison checks
    // values, number of rows and order together.
    QStringList totais;
    for (t->First(); !t->Eof(); t->Next())
        totais << QStringLiteral("%1|%2|%3|%4")
                      .arg(t.ID()->AsInteger())
                      .arg(
                          t.TOTALIZADOR()->AsString(), t.VALOR()->AsDecimal().toString(), t.VALOREXTENSO()->AsString());
    // The per capita total joins two lines: 10 x 20.00 is 200.00, and 5 x 10.00 less 10% is 45.00,
    // which makes 245.00. The rows follow the alphabet of their labels: "assessoria mensal em",
    // "assessoria mensal per", "prestação".
    EXPECT_EQ(totais,
        QStringList({QStringLiteral(
                         "1|Valor referente à assessoria mensal em Segurança do Trabalho: |1000.00|Um Mil reais"),
            QStringLiteral("4|Valor referente à assessoria mensal per capta em Medicina Ocupacional: |245.00|Duzentos "
                           "e Quarenta e Cinco reais"),
            QStringLiteral(
                "5|Valor referente à prestação de serviço em Segurança do Trabalho: |1001.00|Um Mil, Um reais")}));
    // The two per capita lines stay separate here. Only the totals are merged by kind.
    EXPECT_EQ(com->cdsServicosOrcamentoRelatorio->RecordCount(), 4);
    EXPECT_EQ(com->cdsExamesOrcamentoRelatorio->RecordCount(), 1);
    EXPECT_EQ(com->cdsParcelaOrcamentoRelatorio->RecordCount(), 2);
    // Opening the document's sets also positions the pre-client's and the núcleo's datasets, the
    // latter in another data module, because the document takes data from them as well.
    EXPECT_EQ(nc::cdsCadCliente(com->cdsCadCliente).CEPCODIGO()->AsInteger(), 24001);
    EXPECT_EQ(dmArqCadastroGeral->cdsConsNucleo->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger(), 1);

    // Revision 0 has no lines: an empty totals list.
    abreOrcamento(0);
    // A quote without lines is a valid document, so the call succeeds. The same datasets held the
    // rows of revision 2 a moment ago; finding them empty also shows that nothing is carried over.
    ASSERT_TRUE(com->AbrirDataSetsImpressao(retorno)) << retorno.toStdString();
    EXPECT_TRUE(com->cdsTotaisOrcamento->IsEmpty());
    EXPECT_TRUE(com->cdsServicosOrcamentoRelatorio->IsEmpty());

    // Without a quote: false and why.
    com->cdsOrcamento->Close();
    EXPECT_FALSE(com->AbrirDataSetsImpressao(retorno));
    EXPECT_EQ(retorno, QStringLiteral("Nenhum orçamento selecionado."));
}

TEST_F(OrcamentoDocumento, CompaniesOfThePreClientInTheNucleosAsked)
{
    // Blank items are skipped, spaces are trimmed, and the result follows the order of the list: "
    // 32401 , ,1" puts 32401 first. Only the comma separates, so "1;32401" is reported whole as
    // one bad item. A bad item fails the call with an empty result even after a good one, while a
    // pre-client without companies succeeds with an empty list.
    struct Caso {
        int preCliente;
        const char* nucleos;
        bool ok;
        const char* achados; // núcleo:empresa ...
        const char* retorno;
    } casos[] = {{24001, "1,32400,32401", true, "1:32400 32401:32401", ""},
        {24001, " 32401 , ,1", true, "32401:32401 1:32400", ""}, {24001, "32400", true, "", ""},
        {24001, "", true, "", ""}, {24002, "1,32400,32401", true, "", ""},
        {24001, "1;32401", false, "", "Núcleo inválido na lista de núcleos: 1;32401"},
        {24001, "1,-3", false, "", "Núcleo inválido na lista de núcleos: -3"},
        {99999, "1", false, "", "Pré-cliente não encontrado."}};
    for (const Caso& c : casos) {
        // A new list and text for each case, so that what one case found cannot make the next one
        // pass.
        TListaNucleo lista;
        QString retorno;
        EXPECT_EQ(com->RetornaEmpresasPorNucleo(c.preCliente, QString::fromLatin1(c.nucleos), lista, retorno), c.ok)
            << c.nucleos;
        QStringList achados;
        // CliCodigo carries the company's code here: company 32400 of núcleo 1 is written as
        // "1:32400".
        for (int i = 0; i < lista.Count(); ++i)
            achados << QStringLiteral("%1:%2").arg(lista.Nucleos(i)->NucCodigo()).arg(lista.Nucleos(i)->CliCodigo());
        EXPECT_EQ(achados.join(QLatin1Char(' ')), QString::fromLatin1(c.achados)) << c.nucleos;
        EXPECT_EQ(retorno, QString::fromUtf8(c.retorno)) << c.nucleos;
    }
}

TEST_F(OrcamentoDocumento, TheFilingPutsOneCopyInEachCompanyOfThePreClient)
{
    const QString base = QStringLiteral("Orcamento_32400_26_2");
    QString retorno;
    // The quote is not the current row: it is reopened on the arguments.
    ASSERT_TRUE(com->AnexaOrcamentoEmpresas(32400, 1, 2, 26, pasta.path(), QStringLiteral("1,32400,32401"), retorno))
        << retorno.toStdString();
    // True with an empty text means that no company was left out. A partial filing also returns
    // true but names the companies in this text, so a caller has to look at both.
    EXPECT_EQ(retorno, QString());
    // In the filing call the revision comes before the year (2, 26), the reverse of the file name
    // Orcamento_32400_26_2. Swapping them would ask for revision 26 of year 2.
    EXPECT_EQ(nc::cdsOrcamento(com->cdsOrcamento).CDOREVISAO()->AsInteger(), 2);
    // One row per company with a copy under its own GUID; nothing left behind.
    const QString linhas = banco(
        QStringLiteral(
            "SELECT GROUP_CONCAT(EMPCODIGO || '/' || NUCCODIGO || '/' || ARQDESCRICAO || '/' || ARQNOME || '/' || "
            "ARQTIPODOCUMENTO || '/' || ARQWEB, ' ') FROM (SELECT * FROM EMPARQUIVO WHERE EMPCODIGO >= 32400 "
            "ORDER BY EMPCODIGO)"))
                               .toString();
    // Both places of %1 in each row take the base name with a single arg(). Company 32402 must not
    // appear: it is in one of the núcleos asked, but its CNPJ is not the pre-client's.
    EXPECT_EQ(linhas, QStringLiteral("32400/1/%1/%1.PDF/6/0 32401/32401/%1/%1.PDF/6/0").arg(base));
    // The inner ORDER BY makes guids[0] belong to company 32400 and guids[1] to 32401. A GUID
    // contains no blank, so the split by blanks is unambiguous.
    const QStringList guids = banco(QStringLiteral("SELECT GROUP_CONCAT(ARQGUID, ' ') FROM (SELECT ARQGUID FROM "
                                                   "EMPARQUIVO WHERE EMPCODIGO >= 32400 ORDER BY EMPCODIGO)"))
                                  .toString()
                                  .split(QLatin1Char(' '));
    // A fatal check, because the lines below index the list and would read past its end if a row
    // were missing.
    ASSERT_EQ(guids.size(), 2);
    EXPECT_NE(guids[0], guids[1]);
    EXPECT_EQ(objetos().size(), 2);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty())
        << QDir(pasta.path()).entryList().join(' ').toStdString();

    // Each copy is the document: lines, totals in the order of their texts, words, revision.
    const QString texto = textoDoObjeto(guids[0], base + QStringLiteral(".pdf"), QStringLiteral("anexado"));
    // The extracted texts are compared, not the stored bytes, so details of the packing do not
    // matter. Only the first copy is also rendered as an image.
    EXPECT_EQ(texto, textoDoObjeto(guids[1], base + QStringLiteral(".pdf")));
    // pdftotext pads the columns with blanks and breaks long lines. With each run of white space
    // reduced to one blank, a phrase is found even where the layout wrapped it.
    const QString simples = texto.simplified();
    // Amounts and dates are expected as the page prints them: 50050 cents appear as 500,50, and
    // the payment date 2026-12-28 as 28/12/2026.
    for (const char* esperado : {"Orçamento Nº 32400/26", "Revisão: 2", "Padaria Pão Dourado Ltda",
             "Assessoria em Segurança do Trabalho", "Análise Ergonômica do Trabalho", "Gestão do PCMSO por vida",
             "1.001,00", "Valor referente à assessoria mensal em Segurança do Trabalho:", "R$ 1.000,00",
             "(Um Mil reais)", "(Duzentos e Quarenta e Cinco reais)", "(Um Mil, Um reais)", "500,50", "28/12/2026"})
        EXPECT_TRUE(simples.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The phrases are long enough to tell the two monthly labels apart: the first ends in "em",
    // the second in "per capta". indexOf gives -1 when nothing is found; since the first must be
    // at least 0 and each later one greater, a missing label fails the check.
    const qsizetype mensal = simples.indexOf(QStringLiteral("assessoria mensal em"));
    const qsizetype perCapta = simples.indexOf(QStringLiteral("assessoria mensal per capta"));
    const qsizetype unica = simples.indexOf(QStringLiteral("prestação de serviço em"));
    EXPECT_TRUE(mensal >= 0 && mensal < perCapta && perCapta < unica) << mensal << " " << perCapta << " " << unica;
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();

    // Filing in núcleos without a company of the pre-client stores nothing and succeeds.
    ASSERT_TRUE(com->AnexaOrcamentoEmpresas(32400, 1, 2, 26, pasta.path(), QStringLiteral("32400"), retorno));
    EXPECT_EQ(retorno, QString());
    // Still the two objects of the first filing. The quote was filed again, but a núcleo without a
    // matching company causes no upload.
    EXPECT_EQ(objetos().size(), 2);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO >= 32400")).toInt(), 2);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(OrcamentoDocumento, AFailedUploadSkipsThatCompanyAndIsNamed)
{
    // The second upload is stopped once the first is stored.
    qv::remote::TTransferProgressScope recusa([this](qint64, qint64) { return objetos().isEmpty(); });
    // The progress callback cancels a transfer by returning false. It allows the first upload, as
    // the storage is still empty, and refuses the second because it then finds one stored object.
    const int limite = qv::remote::StreamInlineLimit();
    // With the limit at zero, even this small archive is sent as a streamed transfer rather than
    // inline, which gives the progress callback the chance to refuse it. The limit is a global
    // setting, hence the guard on the next line that puts it back however the test ends.
    qv::remote::SetStreamInlineLimit(0);
    const auto restaura = qScopeGuard([limite] { qv::remote::SetStreamInlineLimit(limite); });
    QString retorno;
    ASSERT_TRUE(com->AnexaOrcamentoEmpresas(32400, 1, 2, 26, pasta.path(), QStringLiteral("1,32401"), retorno))
        << retorno.toStdString();
    // The call still returns true, because one refused company does not undo or stop the others.
    // The company left out is named by its EMPRAZAOSOCIAL.
    EXPECT_EQ(retorno, QStringLiteral("O orçamento não foi anexado nas empresas: Padaria Pão Dourado Ltda - Sul"));
    // A refused upload must leave no row either, or the company would list a document that has no
    // stored object.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT GROUP_CONCAT(EMPCODIGO) FROM EMPARQUIVO WHERE EMPCODIGO >= 32400")).toString(),
        QStringLiteral("32400"));
    EXPECT_EQ(objetos().size(), 1);
    // This box comes from the upload itself. The filing adds none of its own and reports through
    // the text it returns.
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Envio do arquivo cancelado. Nada foi gravado.")});
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(OrcamentoDocumento, TheFilingFailsWithItsReasonWhenTheQuoteOrTheCompaniesCannotBeRead)
{
    QString retorno;
    // Each cause of failure gives its own text: here the quote does not exist, and next the
    // companies' list is bad, where the reason from RetornaEmpresasPorNucleo follows the filing's
    // own prefix.
    EXPECT_FALSE(com->AnexaOrcamentoEmpresas(32499, 1, 0, 26, pasta.path(), QStringLiteral("1"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Orçamento não encontrado."));
    EXPECT_FALSE(com->AnexaOrcamentoEmpresas(32400, 1, 2, 26, pasta.path(), QStringLiteral("1,x"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Erro ao pesquisar as empresas geradas: Núcleo inválido na lista de núcleos: x"));
    // A lost connection while the sets open.
    server->control().setFault(qv::appserver::Fault::Close, 3);
    EXPECT_FALSE(com->AnexaOrcamentoEmpresas(32400, 1, 2, 26, pasta.path(), QStringLiteral("1"), retorno));
    // Cleared at once, so that the tear-down meets a server that answers again. The text of a lost
    // connection is left open; only its presence is required.
    server->control().setFault(qv::appserver::Fault::None);
    EXPECT_FALSE(retorno.isEmpty());
    // These last checks cover all the failed calls above together: none of them may leave a row,
    // an object or a working file.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO >= 32400")).toInt(), 0);
    EXPECT_TRUE(objetos().isEmpty());
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

namespace {

// The desktop that opens nothing and keeps what it was asked to open.
class DesktopOrcamento : public qv::sys::Desktop {
public:
    bool openDocument(const QString& p) override
    {
        abertos << p;
        // Reporting success lets the caller take its normal path, as if a viewer had opened the
        // document.
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
    QStringList abertos;
};

class RevisaoOrcamento : public OrcamentoDocumento {
protected:
    void SetUp() override
    {
        OrcamentoDocumento::SetUp();
        if (HasFatalFailure())
            return;
        // The previews: the prepared report's variables kept and its PDF written.
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            // The hook is also called while the report is still being prepared. Exporting at that
            // point would take an unfinished document and count one preview twice.
            if (w.preparing())
                return;
            // The number is size() + 1 here and size() after the text has been added, so the PDF
            // and its image share it: the first preview gives previa-1 for both.
            const QString pdf = pasta.filePath(QStringLiteral("previa-%1.pdf").arg(previas.size() + 1));
            w.exportPdfTo(pdf);
            previas << textoPdf(pdf);
            pngDoPdf(pdf, QStringLiteral("previa-%1").arg(previas.size()));
            // Closes the modal preview; without this the print call would not return.
            w.accept();
        });
    }
    void TearDown() override
    {
        // The hook is global and captures this fixture, so it has to be removed before the fixture
        // is destroyed.
        qv::report::setPreviewHook(nullptr);
        OrcamentoDocumento::TearDown();
    }
    // A path in the application's own temporary folder. The revision code builds its PDF and
    // archive there and not in pasta, so leftovers have to be looked for and removed there.
    QString temporario(const QString& nome) const { return QDir(PastaTemporaria()).filePath(nome); }
    // Gives each archived revision as revision:file:user, in revision order. The result is empty
    // when nothing has been archived. The const_cast is needed only because banco() is not const.
    QString revisoes() const
    {
        return const_cast<RevisaoOrcamento*>(this)
            ->banco(
                QStringLiteral("SELECT GROUP_CONCAT(CDOREVISAO || ':' || CORNOMEARQUIVO || ':' || CORUSUCODIGO, ' ') "
                               "FROM (SELECT * FROM COMORCAMENTOREVISAO WHERE CDONUMERO = 32400 ORDER BY "
                               "CDOREVISAO)"))
            .toString();
    }
    // Takes the highest revision of the number straight from the database, so it also counts one
    // that another user has added and this client has not loaded.
    int revisaoAtual()
    {
        return banco(QStringLiteral("SELECT MAX(CDOREVISAO) FROM COMORCAMENTO WHERE CDONUMERO = 32400")).toInt();
    }
    QStringList previas;
};

} // namespace

TEST_F(RevisaoOrcamento, PrintingPreviewsTheQuoteWithItsRevisionText)
{
    // Nothing listed: nothing to print.
    qv::finance::comercial::ImprimirOrcamento();
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Não existem dados para imprimir o Orçamento!")});
    // The recorder keeps adding texts, so it is emptied here for the later check that printing
    // shows no box.
    caixas.clear();

    abreOrcamento(2);
    qv::finance::comercial::ImprimirOrcamento();
    abreOrcamento(0);
    qv::finance::comercial::ImprimirOrcamento();
    ASSERT_EQ(previas.size(), 2) << caixas.texts().join('|').toStdString();
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
    EXPECT_TRUE(previas[0].contains(QStringLiteral("Revisão: 2"))) << previas[0].toStdString();
    EXPECT_TRUE(previas[0].contains(QStringLiteral("(Um Mil, Um reais)")));
    // Revision 0 is the original quote and prints no revision text. With no lines, the headings of
    // the services and of the totals are left out too.
    EXPECT_FALSE(previas[1].contains(QStringLiteral("Revisão"))) << previas[1].toStdString();
    EXPECT_FALSE(previas[1].contains(QStringLiteral("Serviços")));
    EXPECT_FALSE(previas[1].contains(QStringLiteral("Valor referente")));
    // This text must be present, or the three absences above would also hold for a PDF that could
    // not be read.
    EXPECT_TRUE(previas[1].contains(QStringLiteral("Orçamento Nº 32400/26")));
    // The report module exists only while printing. It has to be gone afterwards, and further down
    // the same is asked when the sets could not be opened.
    EXPECT_EQ(dmArqRelatorioFast, nullptr);

    // The sets cannot be opened: told, nothing printed.
    TdmArqCadastroGeral* cadastroGeral = dmArqCadastroGeral;
    // Taking the module's pointer away makes the opening of the sets fail without touching the
    // server. It is put back straight after the call, before other code needs the module.
    dmArqCadastroGeral = nullptr;
    qv::finance::comercial::ImprimirOrcamento();
    dmArqCadastroGeral = cadastroGeral;
    EXPECT_EQ(previas.size(), 2);
    EXPECT_EQ(caixas.texts(),
        QStringList{QStringLiteral("Houve um erro ao abrir os DataSets da impresão do orçamento: "
                                   "O módulo de cadastros gerais não está disponível.")});
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
}

TEST_F(RevisaoOrcamento, ARevisionArchivesTheCurrentDocumentAndMovesTheQuoteOn)
{
    abreOrcamento(2);
    // Counted before the revision is generated, so that the later check sees exactly one added
    // object whatever is already in the storage.
    const int depoisDoTemplate = int(objetos().size());
    caixas.answer(qv::No);
    // Declining returns false, like a failure, but shows no box beyond the question and leaves the
    // quote in revision 2.
    EXPECT_FALSE(qv::finance::comercial::GerarRevisaoOrcamento());
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Deseja gerar uma Revisão para o Orçamento?")});
    EXPECT_EQ(revisaoAtual(), 2);
    caixas.clear();

    caixas.answer(qv::Yes);
    ASSERT_TRUE(qv::finance::comercial::GerarRevisaoOrcamento()) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(caixas.texts(),
        QStringList({QStringLiteral("Deseja gerar uma Revisão para o Orçamento?"),
            QStringLiteral("Revisão gerada com sucesso!")}));
    // The row of revision 2 with its file; the quote now in revision 3 with the
    // lines, the exam and the instalments (new codes) of revision 2.
    EXPECT_EQ(revisoes(), QStringLiteral("2:Orcamento_32400_26_2.zip:1"));
    // The archive row belongs to the revision left behind, 2, while the quote itself has moved on
    // to 3.
    EXPECT_EQ(revisaoAtual(), 3);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOSERVICO WHERE CDONUMERO = 32400 AND "
                                   "CDOREVISAO = 3"))
                  .toInt(),
        4);
    // 32401 is the highest instalment code of the fixture, so the last part is 1 only if the copy
    // received a new code. Reusing the old codes would clash with the instalments that stay in
    // revision 2.
    EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(OCPPARCELA || '/' || OCPVALOR || '/' || (OCPCODIGO > 32401)) "
                                   "FROM COMORCAMENTOPAGAMENTO WHERE CDONUMERO = 32400 AND CDOREVISAO = 3"))
                  .toString(),
        QStringLiteral("1/50050/1,2/50050/1"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOEXAME WHERE CDONUMERO = 32400 AND CDOREVISAO = 3"))
                  .toInt(),
        1);
    // The client's dataset was not reopened by the test: generating the revision moves it to the
    // new row, and the list of archived files is loaded as well.
    EXPECT_EQ(nc::cdsOrcamento(com->cdsOrcamento).CDOREVISAO()->AsInteger(), 3);
    EXPECT_EQ(com->cdsArquivoRevisao->RecordCount(), 1);
    // One archive with one PDF, the document of revision 2; no temporary file left.
    ASSERT_EQ(int(objetos().size()), depoisDoTemplate + 1);
    const QString guid = nc::cdsArquivoRevisao(com->cdsArquivoRevisao).CORGUID()->AsString();
    const QString texto = textoDoObjeto(guid, QStringLiteral("Orcamento_32400_26_2.pdf"), QStringLiteral("revisao"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Revisão: 2"))) << texto.toStdString();
    EXPECT_FALSE(QFile::exists(temporario(QStringLiteral("Orcamento_32400_26_2.pdf"))));
    EXPECT_FALSE(QFile::exists(temporario(QStringLiteral("Orcamento_32400_26_2.zip"))));

    // "Visualizar Arquivo": the revision's PDF downloaded and opened.
    qv::standin::StorageStandin storage(
        temp.filePath(QStringLiteral("armazenamento")), temp.filePath(QStringLiteral("empresas")));
    // start() gives the port it listens on, so zero or less means that it is not running. It
    // serves the same folder that objetos() reads, so the download finds the archive just stored.
    ASSERT_GT(storage.start(), 0);
    DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    // The addresses are global, so they are emptied again at the end of the test, even if an
    // assertion leaves it early.
    const auto semEnderecos = qScopeGuard([] { DefineEnderecosArmazenamento({}); });
    DesktopOrcamento desktop;
    // Declared after desktop so that it is destroyed first. The previous desktop is back in place
    // before this one disappears.
    qv::sys::ScopedDesktop usa(desktop);
    caixas.clear();
    ASSERT_TRUE(qv::finance::comercial::VisualizarArquivoRevisao()) << caixas.texts().join('|').toStdString();
    ASSERT_EQ(desktop.abertos.size(), 1);
    // The archive was stored as a .zip, but the file opened is the PDF unpacked from it.
    EXPECT_EQ(QFileInfo(desktop.abertos[0]).fileName(), QStringLiteral("Orcamento_32400_26_2.pdf"));
    EXPECT_TRUE(textoPdf(desktop.abertos[0]).contains(QStringLiteral("Revisão: 2")));
    // The opened file stays on disk for the viewer, so the test removes it itself.
    QFile::remove(desktop.abertos[0]);
    // With the list closed there is no current file to download, and the call refuses with a
    // message.
    com->cdsArquivoRevisao->Close();
    EXPECT_FALSE(qv::finance::comercial::VisualizarArquivoRevisao());
    EXPECT_EQ(caixas.texts().last(), QStringLiteral("Não existe arquivos para baixar!"));

    // A finalised quote is not revised.
    executa(
        QStringLiteral("UPDATE COMORCAMENTO SET CDODATAFINALIZACAO = '2026-12-01T00:00:00' WHERE CDONUMERO = 32400"));
    // The date was written directly into the database, so the quote is reopened to bring it into
    // the client's row, where the check looks for it.
    abreOrcamento(3);
    caixas.clear();
    // No reply is queued, because the refusal comes before the question. The single box expected
    // below confirms that order.
    EXPECT_FALSE(qv::finance::comercial::GerarRevisaoOrcamento());
    EXPECT_EQ(
        caixas.texts(), QStringList{QStringLiteral("Não é possível gerar revisão para um Orçamento Finalizado!")});
    EXPECT_EQ(revisaoAtual(), 3);
}

TEST_F(RevisaoOrcamento, AFailedUploadOrARefusedNumberLeaveTheQuoteWhereItWas)
{
    // The inner block limits the refusal to the first attempt. When it ends, the callback and the
    // inline limit are back to normal, and the second attempt can upload.
    abreOrcamento(2);
    {
        // The upload is stopped: no row, no new revision, both files kept.
        qv::remote::TTransferProgressScope recusa([](qint64, qint64) { return false; });
        const int limite = qv::remote::StreamInlineLimit();
        qv::remote::SetStreamInlineLimit(0);
        const auto restaura = qScopeGuard([limite] { qv::remote::SetStreamInlineLimit(limite); });
        caixas.answer(qv::Yes);
        EXPECT_FALSE(qv::finance::comercial::GerarRevisaoOrcamento());
    }
    // Only the last box is compared, as the first one is the confirmation question.
    EXPECT_EQ(caixas.texts().last(), QStringLiteral("Envio do arquivo cancelado. Nada foi gravado."));
    EXPECT_EQ(revisoes(), QString());
    EXPECT_EQ(revisaoAtual(), 2);
    // A failed upload leaves the document and its archive on disk, unlike a successful one, which
    // removes both. The test deletes them afterwards so that the next attempt starts from an empty
    // place.
    EXPECT_TRUE(QFile::exists(temporario(QStringLiteral("Orcamento_32400_26_2.pdf"))));
    EXPECT_TRUE(QFile::exists(temporario(QStringLiteral("Orcamento_32400_26_2.zip"))));
    QFile::remove(temporario(QStringLiteral("Orcamento_32400_26_2.pdf")));
    QFile::remove(temporario(QStringLiteral("Orcamento_32400_26_2.zip")));

    // Another user generated revision 3 meanwhile: the server refuses 3 again.
    executa(QStringLiteral("INSERT INTO COMORCAMENTO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, CEPCODIGO, USUCODIGO) "
                           "VALUES (32400, '26', 3, 1, 24001, 1)"));
    caixas.clear();
    caixas.answer(qv::Yes);
    // The client still shows revision 2 and so asks for 3, which already exists. The refusal has
    // to come from the server, since the client cannot know of the other row.
    EXPECT_FALSE(qv::finance::comercial::GerarRevisaoOrcamento());
    EXPECT_EQ(caixas.texts().last(), QStringLiteral("Não foi possível atualizar o Número da Revisão"));
    EXPECT_EQ(revisaoAtual(), 3);
    // The inserted header has no lines, so a count of zero shows that the refused call copied
    // nothing into the other user's revision.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOSERVICO WHERE CDONUMERO = 32400 AND "
                                   "CDOREVISAO = 3"))
                  .toInt(),
        0);

    // The server's own answers.
    TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    QString retorno;
    // The last argument is the revision asked for. The quote is now in 3, so 4 is the only one
    // accepted, and 5 is refused because it would leave a gap.
    EXPECT_FALSE(proxy.AtualizarRevisao(32400, 26, 1, 5, retorno));
    EXPECT_EQ(retorno, QStringLiteral("O orçamento 32400/26 está na revisão 3: a revisão 5 não é a seguinte."));
    EXPECT_FALSE(proxy.AtualizarRevisao(32499, 26, 1, 1, retorno));
    EXPECT_EQ(retorno, QStringLiteral("Orçamento 32499/26 não encontrado."));
    // Revision 4 would be the next one, so here only the third argument is wrong. That comes back
    // as an exception and not as false with a text.
    EXPECT_ANY_THROW(proxy.AtualizarRevisao(32400, 26, 99999, 4, retorno));
}

TEST_F(OrcamentoDocumento, TheNextRevisionCarriesTheInstalmentsDescriptions)
{
    // Two descriptions of the same instalment in different núcleos. Both have to be copied, and
    // each has to keep its own núcleo.
    executa(QStringLiteral("INSERT INTO COMORCAMENTODESCRICAOPAGAMENTO (ODPCODIGO, NUCCODIGO, ODPDESCRICAO, OCPCODIGO) "
                           "VALUES (32400, 1, 'Entrada do Centro', 32400), (32401, 32401, 'Entrada do Sul', 32400)"));
    TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    QString retorno;
    // Calls the server directly, without the document or the upload. The year is given with four
    // digits here and is reduced to 26 to find the quote, as the message shows.
    ASSERT_TRUE(proxy.AtualizarRevisao(32400, 2026, 1, 3, retorno)) << retorno.toStdString();
    EXPECT_EQ(retorno, QStringLiteral("Revisão 3 do orçamento 32400/26 gerada."));
    // The join goes through the new instalments, so a description still tied to the old instalment
    // code would be missing here. The last part is 1 when the description received a code above
    // those of the fixture.
    EXPECT_EQ(
        banco(QStringLiteral(
                  "SELECT GROUP_CONCAT(d.NUCCODIGO || '/' || d.ODPDESCRICAO || '/' || (d.ODPCODIGO > 32401), ' ') "
                  "FROM COMORCAMENTODESCRICAOPAGAMENTO d JOIN COMORCAMENTOPAGAMENTO p ON p.OCPCODIGO = d.OCPCODIGO "
                  "WHERE p.CDONUMERO = 32400 AND p.CDOREVISAO = 3"))
            .toString(),
        QStringLiteral("1/Entrada do Centro/1 32401/Entrada do Sul/1"));
    // Revision 2 keeps its own.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTODESCRICAOPAGAMENTO WHERE OCPCODIGO = 32400")).toInt(),
        2);
}

namespace {

// The item of a combo chosen with the keyboard (Home, then Down).
void escolheItem(QComboBox* cb, const QString& texto)
{
    // The first key is Home, so the search does not depend on the item selected before; then Down
    // is pressed once per item. For the third item the keys are Home, Down, Down. If the text is
    // already current, no key is sent. The loop ends after count() steps down, and the check below
    // then reports a missing item.
    qvtest::foca(cb);
    for (int i = 0; i <= cb->count() && cb->currentText() != texto; ++i)
        QTest::keyClick(cb, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    EXPECT_EQ(cb->currentText(), texto);
}

// Leaves the focused control as Tab does, and lets what its exit left queued run.
void sai()
{
    tab();
    QApplication::processEvents();
}

void escolhe(QWidget* grupo, const QString& texto)
{
    for (QRadioButton* r : grupo->findChildren<QRadioButton*>())
        if (r->text() == texto) {
            // The click goes near the left edge, on the round mark. A radio button does not react
            // to a click in the empty space beside its text, which the centre of a wide button can
            // be.
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
            return;
        }
    ADD_FAILURE() << "no option " << texto.toStdString();
}

// Fixture for the line dialogs. Each test opens a dataset, puts it in insert or edit state, and
// queues with QuandoModal what to do in the dialog before calling the modal function, since that
// call blocks until the dialog closes.
class LinhasOrcamento : public OrcamentoDocumento {
protected:
    void SetUp() override
    {
        OrcamentoDocumento::SetUp();
        if (HasFatalFailure())
            return;
        // Gives the logged-in user a discount limit of 10%, the border that the discount tests try
        // from both sides.
        executa(
            QStringLiteral("UPDATE USUARIO SET USUVENDLIMITEDESCONTO = 10 WHERE USUCODIGO = ?"), {Sessao.UsuCodigo});
        nucleo = banco(QStringLiteral("SELECT NUCRAZAOSOCIAL FROM NUCLEO WHERE NUCCODIGO = 1")).toString();
    }
    // The text of the latest box. With no box the index is -1, and value() then gives an empty
    // string where at() or last() would be invalid.
    QString ultima() const { return caixas.texts().value(caixas.count() - 1); }
    void foto(QWidget* w, const char* nome)
    {
        w->grab().save(qv::testing::outputDir(QStringLiteral("finance/orcamento")) + QLatin1Char('/') + nome);
    }
    QString nucleo;
};

} // namespace

TEST_F(LinhasOrcamento, TheExamLineWithinTheSellersLimit)
{
    const QString exame506
        = banco(QStringLiteral("SELECT EXANOMECOMERCIAL FROM EXAME WHERE EXACODIGO = 506")).toString();
    const QString exame508
        = banco(QStringLiteral("SELECT EXANOMECOMERCIAL FROM EXAME WHERE EXACODIGO = 508")).toString();
    // The exam table holds the price in reais, while COEVALOR in the quote holds cents. The checks
    // of stored values therefore multiply by 100: 57.03 is stored as 5703.
    const double preco508 = banco(QStringLiteral("SELECT EXAVALOR FROM EXAME WHERE EXACODIGO = 508")).toDouble();
    com->MontaSQLOrcamentoExame(32400, 26, 2, 1);
    com->cdsOrcamentoExame->Open();
    // The dialog looks for repeated exams in this copy. It is taken before Append so that the new,
    // still blank line is not part of it.
    TdmArqComercial::CopiaDados(com->cdsOrcamentoExame, com->cdsClone);
    com->cdsOrcamentoExame->Append();
    // Queued before the modal call further down, which runs it once the dialog is open. The
    // captured variables belong to the test and are still alive then.
    QuandoModal(QStringLiteral("frmExameOrcamento"), [&](QWidget* w) {
        auto* f = static_cast<TfrmExameOrcamento*>(w);
        escolheItem(f->cbExame, exame506);
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("Esse exame já existe no orçamento!"));
        escolheItem(f->cbExame, exame508);
        sai();
        EXPECT_EQ(f->edtValor->text().remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
            preco508);
        digita(f->edtQuantidade, QStringLiteral("0"));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar uma Quantidade Válida!"));
        digita(f->edtQuantidade, QStringLiteral("4"));
        sai();
        // Half a point over the limit is refused, and the 10 typed next is accepted: the limit
        // itself is allowed.
        digita(f->edtDesconto, QStringLiteral("10,5"));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("O limite de Desconto para esse Usuário é de: 10%"));
        digita(f->edtDesconto, QStringLiteral("10"));
        sai();
        // The expected total comes from the same TotalLinha that the module offers, formatted for
        // Brazil. This checks that the dialog shows that result, not the arithmetic itself.
        const QString total
            = QLocale(QLocale::Portuguese, QLocale::Brazil)
                  .toString(TdmArqComercial::TotalLinha(4, Decimal::fromString(QString::number(preco508, 'f', 2)), 10)
                                .toDouble(),
                      'f', 2);
        EXPECT_EQ(f->edtTotal->text(), total);
        // "Confirmar" stops at the first missing field: the billing type is asked for before the
        // destination núcleo, and the dialog stays open each time.
        clica(f->btnConfirmar);
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar um Tipo de Cobrança!"));
        digita(f->cbTipoCobranca, QStringLiteral("Unidade"));
        sai();
        clica(f->btnConfirmar);
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar um Núcleo Destino!"));
        escolheItem(f->cbNucleo, nucleo);
        sai();
        foto(f, "exame.png");
        clica(f->btnConfirmar);
    });
    QString retorno;
    EXPECT_TRUE(TfrmExameOrcamento::ModalExameOrcamento(32400, 26, 2, 1, retorno)) << retorno.toStdString();
    EXPECT_EQ(ultima(), QStringLiteral("O Exame foi gravado com sucesso!"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COEQUANTIDADE || '/' || COEVALOR || '/' || COEDESCONTO || '/' || "
                                   "COETIPOCOBRANCA || '/' || NUCCODIGODESTINO FROM COMORCAMENTOEXAME WHERE "
                                   "CDONUMERO = 32400 AND CDOREVISAO = 2 AND EXACODIGO = 508"))
                  .toString(),
        QStringLiteral("4/%1/10.0/Unidade/1").arg(qRound64(preco508 * 100)));

    // Editing a line: its exam is accepted again and takes the table price.
    const double preco506 = banco(QStringLiteral("SELECT EXAVALOR FROM EXAME WHERE EXACODIGO = 506")).toDouble();
    // The stored line of exam 506 has 48.50, and its table price replaces that amount once the
    // exam field is left.
    ASSERT_TRUE(com->cdsOrcamentoExame->Locate(QStringLiteral("EXACODIGO"), 506));
    com->cdsOrcamentoExame->Edit();
    caixas.clear();
    QuandoModal(QStringLiteral("frmExameOrcamento"), [&](QWidget* w) {
        auto* f = static_cast<TfrmExameOrcamento*>(w);
        // The exam is left unchanged. It is still in the copy used for the duplicate check, so
        // this shows that a line being edited does not clash with itself.
        foca(f->cbExame);
        sai();
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        clica(f->btnConfirmar);
    });
    EXPECT_TRUE(TfrmExameOrcamento::ModalExameOrcamento(32400, 26, 2, 1, retorno));
    EXPECT_EQ(banco(QStringLiteral("SELECT COEVALOR FROM COMORCAMENTOEXAME WHERE CDONUMERO = 32400 AND CDOREVISAO = 2 "
                                   "AND EXACODIGO = 506"))
                  .toLongLong(),
        qRound64(preco506 * 100));

    // "Cancelar" discards the pending line.
    com->cdsOrcamentoExame->Append();
    caixas.clear();
    caixas.answer(qv::Yes);
    QuandoModal(QStringLiteral("frmExameOrcamento"),
        [&](QWidget* w) { clica(static_cast<TfrmExameOrcamento*>(w)->btnCancelar); });
    // Cancelling also returns true: false is not the sign that the user gave up. The dataset's
    // state shows that the line was discarded.
    EXPECT_TRUE(TfrmExameOrcamento::ModalExameOrcamento(32400, 26, 2, 1, retorno));
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Deseja cancelar a Inclusão/Edição do Exame?")});
    EXPECT_EQ(com->cdsOrcamentoExame->State(), qv::data::DataSetState::Browse);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOEXAME WHERE CDONUMERO = 32400")).toInt(), 2);
}

TEST_F(LinhasOrcamento, TheGeneralDiscountReplacesEveryExamLinesDiscount)
{
    // This line starts with 15%, above the user's limit, and the fixture's line with none. Both
    // must end at 10: the general discount replaces the old value and is not added to it.
    executa(QStringLiteral(
        "INSERT INTO COMORCAMENTOEXAME (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, EXACODIGO, COEVALOR, COEQUANTIDADE, "
        "COEDESCONTO, COETIPOCOBRANCA, NUCCODIGODESTINO) VALUES (32400, '26', 2, 1, 508, 5703, 2, 15, 'Unidade', 1)"));
    com->MontaSQLOrcamentoExame(32400, 26, 2, 1);
    com->cdsOrcamentoExame->Open();
    QuandoModal(QStringLiteral("frmDescontoGeral"), [&](QWidget* w) {
        auto* f = static_cast<TfrmDescontoGeral*>(w);
        // The field keeps only the digits of what is typed, so "1a2%" leaves "12".
        digita(f->edtDesconto, QStringLiteral("1a2%"));
        EXPECT_EQ(f->edtDesconto->text(), QStringLiteral("12"));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("O limite de Desconto para esse Usuário é de: 10%"));
        EXPECT_EQ(f->edtDesconto->text(), QStringLiteral("12")); // the text stays
        clica(f->btnConfirmar); // leaving the field says it again, and so does "Confirmar"
        EXPECT_EQ(caixas.count(), 3);
        digita(f->edtDesconto, QStringLiteral("10"));
        clica(f->btnConfirmar);
    });
    QString retorno;
    EXPECT_TRUE(TfrmDescontoGeral::DescontoExames(32400, 26, 2, 1, retorno)) << retorno.toStdString();
    EXPECT_EQ(ultima(), QStringLiteral("Desconto lançado com sucesso!"));
    EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(EXACODIGO || ':' || COEDESCONTO, ' ') FROM (SELECT * FROM "
                                   "COMORCAMENTOEXAME WHERE CDONUMERO = 32400 ORDER BY EXACODIGO)"))
                  .toString(),
        QStringLiteral("506:10.0 508:10.0"));
}

TEST_F(LinhasOrcamento, TheInstalmentWithinTheRemainingValueAndItsDescriptions)
{
    // The dialog compares with the current date, so every date here is counted from the
    // application's clock and the test does not expire.
    const QDate hoje = qv::sys::Clock::today();
    // Leaves a single instalment of 500.50 out of 1,001.00, so there is a remainder to share out.
    // Its date is moved ten days ahead so that the new instalment can later clash with it without
    // being in the past.
    executa(QStringLiteral("DELETE FROM COMORCAMENTOPAGAMENTO WHERE OCPCODIGO = 32401"));
    executa(QStringLiteral("UPDATE COMORCAMENTOPAGAMENTO SET OCPFORMAPAGAMENTO = ? WHERE OCPCODIGO = 32400"),
        {QDateTime(hoje.addDays(10), QTime(0, 0)).toString(Qt::ISODate)});
    Decimal restante;
    QString retorno;
    // The instalments' dataset is not opened separately: the copy and the Append below use it as
    // this call leaves it, so the call has to come first.
    ASSERT_TRUE(com->CalcularValorRestanteServicos(32400, 26, 2, 1, restante, retorno));
    EXPECT_EQ(restante.toString(), QStringLiteral("500.50"));
    TdmArqComercial::CopiaDados(com->cdsParcelaOrcamentoServico, com->cdsCloneParcelaServico);
    com->cdsParcelaOrcamentoServico->Append();
    // The date field is typed into without separators: 5 March 2027 is sent as 05032027.
    const auto data = [](const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); };
    QuandoModal(QStringLiteral("frmParcelaOrcamentoServico"), [&](QWidget* w) {
        auto* f = static_cast<TfrmParcelaOrcamentoServico*>(w);
        digita(f->edtParcela, QStringLiteral("1"));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("Já exista uma parcela com esse Número!"));
        digita(f->edtParcela, QStringLiteral("2"));
        sai();
        // One cent above the remainder is refused, and the exact 500,50 is accepted next.
        digita(f->edtValor, QStringLiteral("500,51"));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("O Valor informado é maior que o Valor restante!"));
        digita(f->edtValor, QStringLiteral("500,50"));
        sai();
        // Yesterday is refused for being past, and the day of the other instalment for being
        // taken, each with its own message.
        digita(f->deDataPagamento, data(hoje.addDays(-1)));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("A Data informada é menor que a Data Atual!"));
        digita(f->deDataPagamento, data(hoje.addDays(10)));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("Já existe uma parcela com a Data informada!"));
        digita(f->deDataPagamento, data(hoje.addDays(40)));
        sai();
        // All lines of the quote go to núcleo 1, and one row is offered for the description. It is
        // stored under that núcleo, as checked below.
        EXPECT_EQ(com->cdsMontaGridDescricaoParcela->RecordCount(), 1);
        digita(f->edtDescricao, QStringLiteral("Saldo do Centro"));
        sai();
        foto(f, "parcela.png");
        clica(f->btnConfirmar);
    });
    EXPECT_TRUE(TfrmParcelaOrcamentoServico::ModalParcelaServico(32400, 26, 2, 1, restante, retorno))
        << retorno.toStdString();
    EXPECT_EQ(ultima(), QStringLiteral("A parcela foi gravada com sucesso!"));
    const int codigo = banco(QStringLiteral("SELECT OCPCODIGO FROM COMORCAMENTOPAGAMENTO WHERE CDONUMERO = 32400 AND "
                                            "OCPPARCELA = 2"))
                           .toInt();
    // The new instalment gets a key above the one already stored.
    EXPECT_GT(codigo, 32400);
    EXPECT_EQ(banco(QStringLiteral("SELECT OCPVALOR || '/' || substr(OCPFORMAPAGAMENTO, 1, 10) FROM "
                                   "COMORCAMENTOPAGAMENTO WHERE OCPCODIGO = ?"),
                  {codigo})
                  .toString(),
        QStringLiteral("50050/") + hoje.addDays(40).toString(Qt::ISODate));
    // The description's key is the server's.
    EXPECT_EQ(banco(QStringLiteral("SELECT NUCCODIGO || '/' || ODPDESCRICAO || '/' || (ODPCODIGO > 1) FROM "
                                   "COMORCAMENTODESCRICAOPAGAMENTO WHERE OCPCODIGO = ?"),
                  {codigo})
                  .toString(),
        QStringLiteral("1/Saldo do Centro/1"));

    // The edited instalment unchanged passes both checks; its description is edited, not added.
    TdmArqComercial::CopiaDados(com->cdsParcelaOrcamentoServico, com->cdsCloneParcelaServico);
    ASSERT_TRUE(com->cdsParcelaOrcamentoServico->Locate(QStringLiteral("OCPCODIGO"), codigo));
    com->cdsParcelaOrcamentoServico->Edit();
    caixas.clear();
    QuandoModal(QStringLiteral("frmParcelaOrcamentoServico"), [&](QWidget* w) {
        auto* f = static_cast<TfrmParcelaOrcamentoServico*>(w);
        // Entering and leaving both fields runs their checks on unchanged values. The instalment's
        // own number and date are in the copy used for comparison and must not count as repeated.
        foca(f->edtParcela);
        sai();
        foca(f->deDataPagamento);
        sai();
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
        EXPECT_EQ(f->edtDescricao->text(), QStringLiteral("Saldo do Centro"));
        digita(f->edtDescricao, QStringLiteral("Saldo final"));
        sai();
        clica(f->btnConfirmar);
    });
    // The two stored instalments now use up the whole 1,001.00. The amount passed is therefore the
    // one this instalment already holds, or its unchanged value would be refused as too high.
    EXPECT_TRUE(TfrmParcelaOrcamentoServico::ModalParcelaServico(
        32400, 26, 2, 1, Decimal::fromString(QStringLiteral("500.50")), retorno));
    EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(ODPDESCRICAO) FROM COMORCAMENTODESCRICAOPAGAMENTO WHERE "
                                   "OCPCODIGO = ?"),
                  {codigo})
                  .toString(),
        QStringLiteral("Saldo final"));
}

TEST_F(LinhasOrcamento, TheServiceLineAndTheMonthlyKindOfANonAdministeredPreClient)
{
    com->MontaSQLOrcamentoServico(32400, 26, 2, 1);
    com->cdsOrcamentoServico->Open();
    TdmArqComercial::CopiaDados(com->cdsOrcamentoServico, com->cdsClone);
    com->cdsOrcamentoServico->Append();
    QuandoModal(QStringLiteral("frmOrcamentoServico"), [&](QWidget* w) {
        auto* f = static_cast<TfrmOrcamentoServico*>(w);
        // The group is chosen before the service, and each field is left with Tab, so that what
        // its exit triggers has run before the next one is used.
        escolheItem(f->cbGrupo, QStringLiteral("Segurança do Trabalho"));
        sai();
        escolheItem(f->cbServico, QStringLiteral("Assessoria SST"));
        sai();
        EXPECT_EQ(ultima(), QStringLiteral("Esse serviço já existe no orçamento!"));
        escolheItem(f->cbServico, QStringLiteral("PGR"));
        sai();
        EXPECT_EQ(nc::cdsOrcamentoServico(com->cdsOrcamentoServico).COSVALOR()->AsDecimal().toString(),
            QStringLiteral("1500.00"));
        digita(f->edtQuantidade, QStringLiteral("2"));
        sai();
        digita(f->edtDesconto, QStringLiteral("5"));
        sai();
        // 2 x 1,500.00 is 3,000.00, and less 5% it is 2,850.00.
        EXPECT_EQ(f->edtTotal->text(), QStringLiteral("2.850,00"));
        clica(f->btnDetalhe);
        escolhe(f->rgTipoCobranca, QStringLiteral("Mensal"));
        digita(f->cbDescCobranca, QStringLiteral("Mensal"));
        sai();
        escolheItem(f->cbNucleo, nucleo);
        sai();
        clica(f->btnConfirmar);
        EXPECT_EQ(ultima(),
            QStringLiteral("Não é possível inserir serviços como Mensal ou Mensal Per Capta, o tipo "
                           "de empresa do pré-cliente é diferente de administrada!"));
        // Only the monthly kinds are barred for a pre-client passed as "AVULSA", so changing the
        // kind to the one-off one is enough for the line to be accepted.
        escolhe(f->rgTipoCobranca, QStringLiteral("Única"));
        foto(f, "servico.png");
        clica(f->btnConfirmar);
    });
    QString retorno;
    EXPECT_TRUE(TfrmOrcamentoServico::ModalServicoOrcamento(32400, 26, 2, 1, 0, QStringLiteral("AVULSA"), retorno))
        << retorno.toStdString();
    EXPECT_EQ(ultima(), QStringLiteral("O Serviço foi gravado com sucesso!"));
    // The kind is stored as 3, while the description still says "Mensal": it is a separate text
    // and does not follow a change of kind.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COSQUANTIDADE || '/' || COSVALOR || '/' || COSDESCONTO || '/' || COSFATTIPO "
                             "|| '/' || COSDESCCOBRANCA || '/' || NUCCODIGODESTINO FROM COMORCAMENTOSERVICO WHERE "
                             "CDONUMERO = 32400 AND CDOREVISAO = 2 AND GRSCODIGO = 1 AND SERCODIGO = 1"))
            .toString(),
        QStringLiteral("2/150000/5.0/3/Mensal/1"));

    // A one-off line with instalments keeps its kind.
    com->MontaSQLParcelaOrcamentoServico(32400, 26, 2, 1);
    // The instalments have to be loaded before the dialog opens, because their presence is what
    // bars the change of kind.
    com->cdsParcelaOrcamentoServico->Open();
    ASSERT_TRUE(com->cdsOrcamentoServico->Locate(QStringLiteral("SERCODIGO"), 32401));
    com->cdsOrcamentoServico->Edit();
    caixas.clear();
    QuandoModal(QStringLiteral("frmOrcamentoServico"), [&](QWidget* w) {
        auto* f = static_cast<TfrmOrcamentoServico*>(w);
        escolhe(f->rgTipoCobranca, QStringLiteral("Mensal"));
        EXPECT_EQ(
            ultima(), QStringLiteral("Não é possível alterar o tipo de faturamento, existem parcelas no orçamento!"));
        // The option goes back to the one-off kind: index 2 in the group stands for the stored
        // value 3.
        EXPECT_EQ(f->rgTipoCobranca->ItemIndex(), 2);
        caixas.answer(qv::Yes);
        clica(f->btnCancelar);
    });
    // The pre-client is passed as "ADMINISTRADA", for which monthly services are allowed. The
    // refusal inside the dialog can then only come from the instalments.
    EXPECT_TRUE(
        TfrmOrcamentoServico::ModalServicoOrcamento(32400, 26, 2, 1, 2, QStringLiteral("ADMINISTRADA"), retorno));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COSFATTIPO FROM COMORCAMENTOSERVICO WHERE CDONUMERO = 32400 AND CDOREVISAO = 2 "
                             "AND SERCODIGO = 32401"))
            .toInt(),
        3);
}

// Esc, its question answered Yes, leaves a line dialog as "Cancelar" does: the
// line's insert is discarded, not left pending for the quote screen, and nothing
// is stored.
TEST_F(LinhasOrcamento, EscDiscardsTheLineAsCancelarDoes)
{
    // One case per line dialog: its name, its dataset, the call that prepares the query, a field
    // to type in, the modal call and the table in which nothing may appear.
    struct Caso {
        const char* tela;
        qv::data::TClientDataSet* linhas;
        std::function<void()> abre;
        const char* campo;
        std::function<bool(QString&)> modal;
        const char* tabela;
    };
    const Caso casos[] = {
        {"frmExameOrcamento", com->cdsOrcamentoExame, [&] { com->MontaSQLOrcamentoExame(32400, 26, 2, 1); },
            "edtQuantidade", [](QString& r) { return TfrmExameOrcamento::ModalExameOrcamento(32400, 26, 2, 1, r); },
            "COMORCAMENTOEXAME"},
        {"frmOrcamentoServico", com->cdsOrcamentoServico, [&] { com->MontaSQLOrcamentoServico(32400, 26, 2, 1); },
            "edtQuantidade",
            [](QString& r) {
                return TfrmOrcamentoServico::ModalServicoOrcamento(
                    32400, 26, 2, 1, 0, QStringLiteral("ADMINISTRADA"), r);
            },
            "COMORCAMENTOSERVICO"},
        {"frmParcelaOrcamentoServico", com->cdsParcelaOrcamentoServico,
            [&] { com->MontaSQLParcelaOrcamentoServico(32400, 26, 2, 1); }, "edtParcela",
            [](QString& r) {
                return TfrmParcelaOrcamentoServico::ModalParcelaServico(
                    32400, 26, 2, 1, Decimal::fromString(QStringLiteral("100.00")), r);
            },
            "COMORCAMENTOPAGAMENTO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tela);
        // A table name cannot be a bound parameter, so it is placed into the text. The count
        // covers all revisions of the quote, so a line stored under a wrong revision would be
        // noticed too.
        const QString conta = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CDONUMERO = 32400").arg(c.tabela);
        const int antes = banco(conta).toInt();
        c.abre();
        c.linhas->Open();
        c.linhas->Append();
        caixas.clear();
        // Shows that the dialog really appeared. Without it, a modal call that returned at once
        // would pass the checks below with nothing tested.
        bool viu = false;
        QuandoModal(QLatin1String(c.tela), [&](QWidget* w) {
            viu = true;
            // Typing a value makes this a line with pending data, so the discard has something to
            // throw away.
            digita(acha<QLineEdit>(w, c.campo), QStringLiteral("7"));
            caixas.answer(qv::Yes);
            tecla(Qt::Key_Escape);
            // Closing the window here keeps a failed Esc from blocking the whole test run, since
            // the modal call waits until the dialog is gone.
            if (w->isVisible()) {
                ADD_FAILURE() << "Esc left the dialog open";
                w->close();
            }
        });
        QString retorno;
        EXPECT_TRUE(c.modal(retorno)) << retorno.toStdString();
        EXPECT_TRUE(viu);
        EXPECT_EQ(c.linhas->State(), qv::data::DataSetState::Browse);
        // Browse state alone is not enough: a posted line could still wait in the change log and
        // be sent with the next update. Zero changes rules that out.
        EXPECT_EQ(c.linhas->ChangeCount(), 0);
        EXPECT_EQ(banco(conta).toInt(), antes);
    }
}
