// The billing through third parties and the approval of providers' attendances
// as their users meet them: "Faturamento - Empresas de Terceiros" (the third
// party searched, the listing, each company's invoice printed, written and
// filed, the exams-report question, the transfer with a refusal in the middle),
// "Prévia de Faturamento - Terceiros" (with and without a third party, its
// report) and "Atendimento - Aprovação" (the provider searched, the status
// filter, "Atendido em" edited, whole and partial approvals and rejections, a
// provider's file viewed); what the stand-in stored read back from its database.
#include "core/arquivos/armazenamento.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/util/armazenamento.h"
#include "documents/tests/passeiorelatorios.h"
#include "finance/subsistema.h"
#include "finance/terceiros/atendimentoaprovacao.h"
#include "finance/terceiros/preparacaofaturamentoterceiro.h"
#include "finance/terceiros/terfaturamento.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "server/storage-standin/storage_standin.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

// GoogleTest finds this overload by looking in the namespace of QString, the global one, so it has
// to stay outside the unnamed namespace below. Without it a failed comparison would print the
// string as a container of single characters.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Takes the place of the real desktop during a test: nothing is launched, and the paths given to
// openDocument are kept in abertos for the test to inspect.
class DesktopTerceiros : public qv::sys::Desktop {
public:
    bool openDocument(const QString& p) override
    {
        abertos << p;
        // Reports success, so the calling screen goes on as if the document had opened; whether it
        // was asked to open one shows only in abertos.
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
    QStringList abertos;
};

// Adds the finance subsystem, a temporary file store and the recording desktop to the Relatorios
// fixture, along with helpers that work the grids with real mouse clicks. SetUp installs the
// desktop after the base is ready and TearDown removes it before the base is torn down.
class FaturamentoTerceiros : public Relatorios {
public:
    void Registra() override
    {
        Relatorios::Registra();
        // Static, so the registration happens once per process even though every test builds a new
        // fixture object and comes through here again.
        static bool feito = false;
        if (!feito)
            qv::finance::RegistraSubsistema();
        feito = true;
    }
    void Configura(qv::appserver::Config& c) override
    {
        Relatorios::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    void SetUp() override
    {
        // Checked before the base is set up, because Configura passes this directory's path on and
        // an invalid one would make later file failures hard to trace.
        ASSERT_TRUE(armazenamento.isValid());
        Relatorios::SetUp();
        desktop = std::make_unique<qv::sys::ScopedDesktop>(calado);
    }
    void TearDown() override
    {
        desktop.reset();
        Relatorios::TearDown();
    }
    // Writes directly to the server's database, holding its mutex so that the statement cannot run
    // in the middle of work done under the same lock. Tests use it to change data behind an open
    // screen, which then still shows the old state.
    void executa(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, v);
    }
    // The third-party search: the name typed, Enter, the first row taken.
    void terceiroPelaPesquisa(QWidget* tela, const QString& nome)
    {
        // Set by the handler and checked after the click. The handler captures it by reference,
        // which works because the click returns only once the modal search has closed.
        bool abriu = false;
        QuandoModal(QStringLiteral("frmTerceiroPesquisa"), [&](QWidget* p) {
            abriu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), nome);
            tecla(Qt::Key_Return);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(acha<QAbstractButton>(tela, "btnPesqTerceiro"));
        EXPECT_TRUE(abriu);
    }
    // Returns the grid row whose field holds the code, or -1 when there is none. The click helpers
    // assert that the row is not negative, so a missing record is reported as a failure instead of
    // a click somewhere else. Rows move after each search, so the result should not be kept across
    // one.
    static int linha(qv::ui::TDBGrid* g, int codigo, const char* campo = "EMPCODIGO")
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QLatin1String(campo)).toInt() == codigo)
                return r;
        return -1;
    }
    // Clicks once and then double-clicks the same point, so the row is already current when the
    // double click arrives. The default is column 1 because marca expects the tick box in column
    // 0.
    static void duploClique(qv::ui::TDBGrid* g, int row, int column = 1)
    {
        ASSERT_GE(row, 0);
        const QPoint p = g->visualRect(g->model()->index(row, column)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    }
    // Makes a row current without ticking it, since by default it stays out of column 0. The
    // partial approval and the file list depend on the current row, not on the ticks.
    static void clicaLinha(qv::ui::TDBGrid* g, int row, int column = 1)
    {
        ASSERT_GE(row, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
    }
    // Toggles the tick of a row: a second call on the same row clears it, which the approval test
    // uses to take 30501 out of the batch. The click has to hit the small indicator, so its
    // position is asked of the style instead of being fixed in pixels.
    static void marca(qv::ui::TDBGrid* g, int row)
    {
        ASSERT_GE(row, 0);
        QStyleOptionViewItem opt;
        opt.initFrom(g->viewport());
        opt.rect = g->visualRect(g->model()->index(row, 0));
        // Tells the style that the cell has a check indicator; without this feature it need not
        // reserve a rectangle for one, and the click below would have no valid target.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect caixa = g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, g);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, caixa.center());
    }
    // Chooses by the visible caption, so the order of the buttons may change. A caption that is
    // not found is recorded as a failure, because otherwise the test would go on with the previous
    // choice.
    static void opcao(QWidget* grupo, const QString& texto)
    {
        for (QRadioButton* r : grupo->findChildren<QRadioButton*>())
            if (r->text() == texto) {
                QTest::mouseClick(r, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no option " << texto.toStdString();
    }
    // Maps each company code to its value as text with two decimals, so 753 reads "753.00" with a
    // point, while labels and reports show a comma. It walks the dataset the screen itself uses
    // and therefore moves its cursor, putting it back on the first record at the end. If a company
    // came twice, the later row would win.
    static QMap<int, QString> valores(TClientDataSet* ds)
    {
        QMap<int, QString> v;
        for (ds->First(); !ds->Eof(); ds->Next())
            v.insert(ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(),
                ds->FieldByName(QStringLiteral("FATVALOR"))->AsDecimal().rescaled(2).toString());
        ds->First();
        return v;
    }
    static void foto(QWidget* w, const QString& nome)
    {
        // Lets pending layout and paint events run first, so the picture shows the state the test
        // has just reached.
        QCoreApplication::processEvents();
        w->grab().save(
            qv::testing::outputDir(QStringLiteral("finance")) + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }
    // The first page of a PDF drawn as PNG beside the screenshots.
    static void paginaPNG(const QString& pdf, const QString& nome)
    {
        // The exit code is ignored on purpose of the flow: a machine without pdftoppm merely lacks
        // the picture and no check fails. With -singlefile the tool adds only ".png" to the name,
        // with no page number, so nome comes without an extension.
        QProcess::execute(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-singlefile"), pdf,
                qv::testing::outputDir(QStringLiteral("finance")) + QLatin1Char('/') + nome});
    }
    QTemporaryDir armazenamento;
    DesktopTerceiros calado;
    // Declared after calado and so destroyed before it, which keeps the installed desktop from
    // outliving the object it refers to. TearDown normally resets it earlier still.
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
};

} // namespace

// The listing of a third party billed by contract: the search refused without a
// third party, a third party without companies, the companies in the reverse
// order of the list with the running total and a company of value 0; a
// company's invoice printed and filed (its total the listed value), the
// exams-report question answered both ways; the transfer asked first, refused
// by the server in the middle (the rows sent stay sent), then finished, and a
// repeat refused by the server.
TEST_F(FaturamentoTerceiros, FaturamentoDeTerceiroPorContrato)
{
    abreTela("dxbtnRelFatTerceiros", "frmTerFaturamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmTerFaturamento*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Faturamento - Empresas de Terceiros"));
        // Compared with the application's own clock and not the system date, so the check holds if
        // that clock is set to another day.
        EXPECT_EQ(f->dtpDataInicial->Date(), qv::sys::Clock::today());
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(textos(), QStringLiteral("Selecione um Terceiro"));

        terceiroPelaPesquisa(w, QStringLiteral("Gama"));
        EXPECT_EQ(f->edtTerNome->text(), QStringLiteral("30500 - Gama Terceiro Sem Empresas"));
        // The period stays in the boxes when another third party is chosen, so the later searches
        // for Alfa run over December 2026 without typing it again.
        data(w, "dtpDataInicial", QStringLiteral("01/12/2026"));
        data(w, "dtpDataFinal", QStringLiteral("31/12/2026"));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(textos(), QStringLiteral("Terceiro sem empresa para Importar Faturamento!"));

        terceiroPelaPesquisa(w, QStringLiteral("Alfa"));
        EXPECT_EQ(f->iTerCodigo, 30500);
        // The third party is a company in its own right, and the transfer further down books its
        // charges under this company code.
        EXPECT_EQ(f->iEmpCodigo, 30500);
        // 0 is billing by contract; the third party of the next test, billed per service, gives 1.
        EXPECT_EQ(f->iTipoFaturamento, 0);
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(textos(), QString());
        auto* g = acha<qv::ui::TDBGrid>(w, "grdFaturamento");
        // The reverse order of the companies by razão social.
        QList<int> ordem;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            ordem << g->Valor(r, QStringLiteral("EMPCODIGO")).toInt();
        // The order also decides the transfer: 30511 comes before 30510, so when 30510 is refused
        // one company has already been sent.
        EXPECT_EQ(ordem, (QList<int>{30511, 30512, 30510}));
        // 30510: fees 450 + 100 + 15 (one employee above the plan's), the
        // charge 2 x 75 and the exam 38; the returned visit (quantity -1) is not
        // on the invoice, so not in the value.
        const QMap<int, QString> v = valores(f->cdsTempFaturamento);
        // 450 + 100 + 15 + 150 + 38 = 753.
        EXPECT_EQ(v.value(30510), QStringLiteral("753.00"));
        EXPECT_EQ(v.value(30511), QStringLiteral("250.00"));
        EXPECT_EQ(v.value(30512), QStringLiteral("0.00"));
        // The running total is 753 + 250 + 0 = 1003, written in the Brazilian form with a point
        // for thousands and a comma for decimals.
        EXPECT_EQ(f->lblTotalGeral->text(), QStringLiteral("R$ 1.003,00"));
        foto(w, QStringLiteral("frmTerFaturamento"));

        // The invoice of 30510: filed (Yes), no exams report (No).
        caixas.clear();
        // Answers are used in the order in which the questions appear: the first is for filing the
        // document, the second for the exams report. Swapping these two lines would file nothing
        // and ask for the report.
        caixas.answer(qv::Yes);
        caixas.answer(qv::No);
        // The counter goes on across the whole test, so it is remembered here and only its growth
        // is checked.
        const int antes = previas;
        duploClique(g, linha(g, 30510));
        EXPECT_GE(previas, antes + 1);
        // The report must arrive at the same 753 as the listing, which works out its value
        // separately from the printed page; both the report variable and the text of the PDF are
        // compared.
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("753,00"));
        EXPECT_EQ(
            variaveis.value(QStringLiteral("TipoRelatorio")), QStringLiteral("Empresa: Metalúrgica Ferro Forte Ltda"));
        EXPECT_EQ(variaveis.value(QStringLiteral("CNPJ")), QString());
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("753,00"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Visita técnica extra"))) << pdf.toStdString();
        paginaPNG(ultimoPdf, QStringLiteral("FatTerceiros"));
        EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Deseja inserir o documento na empresa?")))
            << textos().toStdString();
        EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Deseja imprimir o relatório de Exames Realizados?")))
            << textos().toStdString();
        // The description carries the month of the billed period, December 2026, not the day on
        // which the test runs. A count of exactly 1 also rules out a document filed twice.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 30510 AND ARQDESCRICAO = "
                                       "'Faturamento - dez/2026' AND ARQTIPODOCUMENTO = 1"))
                      .toInt(),
            1);

        // 30511: not filed (No), the exams report asked (Yes): it has no exams.
        caixas.clear();
        // The opposite answers to those for 30510, so between them the two invoices take both
        // branches of each question.
        caixas.answer(qv::No);
        caixas.answer(qv::Yes);
        duploClique(g, linha(g, 30511));
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("250,00"));
        EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Não existem exames realizados a serem impressos.")))
            << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 30511")).toInt(), 0);

        // The transfer asked first: No sends nothing.
        caixas.clear();
        caixas.answer(qv::No);
        clica(acha<QAbstractButton>(w, "btnOpeTransferir"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM TERTRANSFFATURA")).toInt(), 0);

        // Refused for 30510 (its period closed): 30511, sent first, stays sent.
        executa(QStringLiteral("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) VALUES "
                               "(30510, '2026-12-01T00:00:00', '2026-12-31T00:00:00')"));
        // The closed period inserted above matches the dates on the screen exactly, and the screen
        // has not been searched again since, so the refusal has to come from the server during the
        // transfer.
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(w, "btnOpeTransferir"));
        EXPECT_TRUE(textos().contains(QStringLiteral("Período com faturamento já fechado: 30510")))
            << textos().toStdString();
        EXPECT_FALSE(textos().contains(QStringLiteral("Faturamento Importado com sucesso!")));
        // Reads an entry back as quantity:value:day. Values are kept in whole cents, so 250.00
        // appears as 25000 and 753.00 as 75300.
        auto adicional = [&](int empresa, const QString& descricao) {
            return banco(QStringLiteral("SELECT FATQUANTIDADE || ':' || FATVALOR || ':' || substr(FATDATA, 1, 10) "
                                        "FROM EMPADICIONAL WHERE EMPCODIGO = ? AND FATDESCRICAO = ?"),
                {empresa, descricao})
                .toString();
        };
        EXPECT_EQ(adicional(30500, QStringLiteral("Faturamento Panificadora Trigo Bom Ltda")),
            QStringLiteral("1.0:25000:2026-12-31"));
        // One transfer writes a pair: 25000 on the third party's company and -25000 on the company
        // that was billed, both dated on the last day of the period. The negative entry is what
        // brings the company's open value down to zero.
        EXPECT_EQ(adicional(30511, QStringLiteral("Transf. da Fatura para 30500 - Alfa Gestão Ocupacional")),
            QStringLiteral("1.0:-25000:2026-12-31"));
        // Only the company sent before the refusal is on record, so the rows are sent one at a
        // time and not as a single transaction.
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(EMPCODIGO) FROM TERTRANSFFATURA")).toString(),
            QStringLiteral("30511"));
        // The list read again: 30511 has nothing left to bill.
        EXPECT_EQ(valores(f->cdsTempFaturamento).value(30511), QStringLiteral("0.00"));
        // The refused company keeps its full value, which lets the same button finish the job once
        // the obstacle is gone.
        EXPECT_EQ(valores(f->cdsTempFaturamento).value(30510), QStringLiteral("753.00"));

        // Opens the period again. The second run must send only 30510, as 30511 now stands at 0
        // and is passed over like 30512.
        executa(QStringLiteral("DELETE FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = 30510"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(w, "btnOpeTransferir"));
        // Tests only the end of the text, because the confirmation question is among the collected
        // messages and comes first.
        EXPECT_TRUE(textos().endsWith(QStringLiteral("Faturamento Importado com sucesso!"))) << textos().toStdString();
        // The inner query fixes the order, since group_concat alone promises none. It shows 30511
        // from the first run and 30510 from the second, each of them once.
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(EMPCODIGO || ':' || TTFVALOR || ':' || TERCODIGO, ' ') "
                                       "FROM (SELECT * FROM TERTRANSFFATURA ORDER BY TTFCODIGO)"))
                      .toString(),
            QStringLiteral("30511:25000:30500 30510:75300:30500"));
        EXPECT_EQ(adicional(30500, QStringLiteral("Faturamento Metalúrgica Ferro Forte Ltda")),
            QStringLiteral("1.0:75300:2026-12-31"));
        // Both values have been moved: 250 in the first run and 753 in the second leave nothing to
        // bill.
        EXPECT_EQ(f->lblTotalGeral->text(), QStringLiteral("R$ 0,00"));
        // The company of value 0 was never sent.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPADICIONAL WHERE EMPCODIGO = 30512")).toInt(), 0);

        // A repeat of the same company and period is the server's to refuse.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        try {
            // The value and both texts differ from the first transfer and only the company and the
            // date are the same, so the refusal cannot rest on an identical value or text.
            proxy.TerTransfFatura(30500, 30510, 10.0, QStringLiteral("Faturamento x"), QStringLiteral("Transf. x"),
                QDateTime(QDate(2026, 12, 31), QTime(0, 0)), QString());
            ADD_FAILURE() << "a second transfer was taken";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("já foi transferido"))) << e.what();
        }
        // Nor a company of another third party, nor a value of 0.
        for (const auto& [empresa, valor, texto] :
            {std::tuple{30520, 10.0, "não é uma empresa do terceiro"}, std::tuple{30512, 0.0, "maior que zero"}}) {
            // The date is in November, a month with no transfer, so neither call can be turned
            // down as a repeat. 30520 belongs to the other third party, 30501, and 30512 is a
            // company of this one but comes with a value of 0.
            try {
                proxy.TerTransfFatura(30500, empresa, valor, QStringLiteral("a"), QStringLiteral("b"),
                    QDateTime(QDate(2026, 11, 30), QTime(0, 0)), QString());
                ADD_FAILURE() << empresa;
            } catch (const std::exception& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(texto))) << e.what();
            }
        }
        fecha(w);
    });
}

// A third party billed per service: the one-off invoice of a company with data
// (total equal to the listed value, written and filed), and of one without.
TEST_F(FaturamentoTerceiros, FaturamentoDeTerceiroAvulso)
{
    abreTela("dxbtnRelFatTerceiros", "frmTerFaturamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmTerFaturamento*>(w);
        ASSERT_NE(f, nullptr);
        terceiroPelaPesquisa(w, QStringLiteral("Beta"));
        // This kind is set by choosing the third party; the test never selects it.
        EXPECT_EQ(f->iTipoFaturamento, 1);
        data(w, "dtpDataInicial", QStringLiteral("01/12/2026"));
        data(w, "dtpDataFinal", QStringLiteral("31/12/2026"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        auto* g = acha<qv::ui::TDBGrid>(w, "grdFaturamento");
        // The additional 40 and four exams: 41,50 + 33,25 twice.
        const QMap<int, QString> v = valores(f->cdsTempFaturamento);
        // 41,50 + 33,25 is 74,75; twice that is 149,50, and with the additional 40 the value is
        // 189,50.
        EXPECT_EQ(v.value(30520), QStringLiteral("189.50"));
        EXPECT_EQ(v.value(30521), QStringLiteral("0.00"));

        caixas.clear();
        // A company without data is still listed, with 0.00, but a double click on it gives just
        // this one message. No answers are queued, since neither the filing nor the exams question
        // should appear.
        duploClique(g, linha(g, 30521));
        EXPECT_EQ(textos(), QStringLiteral("Não foram encontrados dados para o filro informado. Verifique!"));

        caixas.clear();
        caixas.answer(qv::Yes);
        caixas.answer(qv::No);
        duploClique(g, linha(g, 30520));
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("189,50"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Fantasia")), QStringLiteral("Fantasia: Varejo Central"));
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("189,50"))) << pdf.toStdString();
        paginaPNG(ultimoPdf, QStringLiteral("TerceiroAvulso"));
        // The written copy is looked for in the folder named by TEMP, or in Qt's temporary path
        // where that variable is not set.
        EXPECT_TRUE(
            QFile::exists(QDir(qEnvironmentVariable("TEMP").isEmpty() ? QDir::tempPath() : qEnvironmentVariable("TEMP"))
                              .filePath(QStringLiteral("TerceiroAvulso.PDF"))));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 30520 AND ARQDESCRICAO = "
                                       "'Faturamento - dez/2026'"))
                      .toInt(),
            1);
        fecha(w);
    });
}

// The preview of third parties' companies: nothing to print before a search;
// every third party (TP2 2), grouped; one third party of per-service billing
// switches the kind and lists only its companies; the preview's PDF.
TEST_F(FaturamentoTerceiros, PreviaDeTerceiros)
{
    abreTela("dxbtnPreviaFatTerceiro", "frmPreparacaoFaturamentoTerceiro", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmPreparacaoFaturamentoTerceiro*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->dtpInicial->Date(), qv::sys::Clock::today().addDays(-30));
        caixas.clear();
        // Pressed before any search, so there is no data yet and a single message is expected
        // instead of a report.
        clica(acha<QAbstractButton>(w, "btnImprimir"));
        EXPECT_EQ(textos(), QStringLiteral("Não existe informações para imprimir!"));

        data(w, "dtpInicial", QStringLiteral("01/12/2026"));
        data(w, "dtpFinal", QStringLiteral("31/12/2026"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        TClientDataSet* ds = f->Previa();
        // Captures ds by reference, so after ds is assigned again below the same lambda reads the
        // parameters of the new dataset.
        auto parametro = [&](const char* n) { return ds->Params().ParamByName(QLatin1String(n)).Value; };
        EXPECT_EQ(parametro("TP2").toInt(), 2);
        EXPECT_EQ(parametro("TPEEMPRESA").toInt(), 4);
        EXPECT_EQ(parametro("TP").toInt(), 2);
        // A null code means no restriction to one third party; after a choice it holds that
        // party's code, 30501 for Beta.
        EXPECT_TRUE(parametro("TERCODIGO").isNull());
        // A set, because the same company may appear in several rows of the preview.
        QSet<int> empresas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            empresas.insert(ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger());
            EXPECT_GT(ds->FieldByName(QStringLiteral("TERCODIGO"))->AsInteger(), 0);
        }
        EXPECT_TRUE(empresas.contains(30510) && empresas.contains(30511)) << empresas.size();
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        bool cabecalho = false;
        // Header rows are part of the grid's model alongside the data rows, so one found anywhere
        // proves that the grouping is on.
        for (int r = 0; r < g->model()->rowCount(); ++r)
            cabecalho = cabecalho || g->GridModel()->isGroupHeader(r);
        EXPECT_TRUE(cabecalho) << "grouped by third party";
        foto(w, QStringLiteral("frmPreparacaoFaturamentoTerceiro"));

        terceiroPelaPesquisa(w, QStringLiteral("Beta"));
        EXPECT_EQ(f->edtTerceiro->text(), QStringLiteral("30501 - Beta Rede Médica"));
        EXPECT_EQ(f->rgTipoFaturamento->ItemIndex(), 1);
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        // The preview has a dataset for each kind of billing, and Previa() gives the one in use.
        // It has to be asked again after the kind changes, or the test would go on reading the
        // earlier result.
        ds = f->Previa();
        EXPECT_EQ(ds->objectName(), QStringLiteral("cdsPreviaFatAvulso"));
        EXPECT_EQ(parametro("TP2").toInt(), 1);
        EXPECT_EQ(parametro("TERCODIGO").toInt(), 30501);
        // Asserted, not just expected, because the next line reads the current record.
        ASSERT_EQ(ds->RecordCount(), 1);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 30520);
        // Asserted as well: if nothing were printed, variaveis and ultimoPdf could still hold the
        // values of an earlier report and the checks below would mean nothing.
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRelatorio")), QStringLiteral("Terceiros com cobrança Avulsos"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/12/2026 a 31/12/2026"));
        const QString pdf = pdfTexto(ultimoPdf);
        for (const char* s : {"Prévia de Faturamento - Terceiros", "Beta Rede Médica", "Loja Varejo Central Ltda",
                 "Terceiros com cobrança Avulsos", "Total Geral"})
            EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
        paginaPNG(ultimoPdf, QStringLiteral("PreviaFaturamentoTerceiro"));

        // Cleared: every third party again, administered.
        clica(acha<QAbstractButton>(w, "btnLimpaTerceiro"));
        EXPECT_TRUE(f->edtTerceiro->text().isEmpty());
        EXPECT_EQ(f->iTerCodigo, 0);
        opcao(f->rgTipoFaturamento, QStringLiteral("Administrado"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        ds = f->Previa();
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(
            variaveis.value(QStringLiteral("TipoRelatorio")), QStringLiteral("Terceiros com cobrança Adminsitrados"));
        const QString todos = pdfTexto(ultimoPdf);
        EXPECT_TRUE(todos.contains(QStringLiteral("Alfa Gestão Ocupacional"))) << todos.toStdString();
        EXPECT_TRUE(todos.contains(QStringLiteral("Metalúrgica Ferro Forte Ltda"))) << todos.toStdString();
        paginaPNG(ultimoPdf, QStringLiteral("PreviaFaturamentoTerceiroTodos"));
        fecha(w);
    });
}

// The approval of a provider's attendances.
TEST_F(FaturamentoTerceiros, AprovacaoDeAtendimentos)
{
    qv::standin::StorageStandin storage(armazenamento.path(), armazenamento.filePath(QStringLiteral("empresas")));
    ASSERT_GT(storage.start(), 0);
    DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    const auto semEnderecos = qScopeGuard([] { DefineEnderecosArmazenamento({}); });
    abreTela("btnAprovacaoAtendimento", "frmAtendimentoAprovacao", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmAtendimentoAprovacao*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->deInicial->Date(), qv::sys::Clock::today().addDays(-15));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(textos(), QStringLiteral("Selecione o profissional!"));

        bool abriu = false;
        QuandoModal(QStringLiteral("frmProfPesquisa"), [&](QWidget* p) {
            abriu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Parceiro Vida"));
            tecla(Qt::Key_Return);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(acha<QAbstractButton>(w, "btnSelProfissional"));
        ASSERT_TRUE(abriu);
        EXPECT_EQ(f->edtProfissional->text(), QStringLiteral("Centro Médico Parceiro Vida Ltda"));
        // The box shows only the name, and the provider's code travels in its tag.
        EXPECT_EQ(qv::ui::Tag(f->edtProfissional), 30500);
        data(w, "deInicial", QStringLiteral("01/12/2026"));
        data(w, "deFinal", QStringLiteral("31/12/2026"));
        auto* g = acha<qv::ui::TDBGrid>(w, "grdAtendimento");
        // The dataset belongs to the shared data module and not to the form, and the test keeps
        // this one pointer through all the searches that follow.
        TClientDataSet* ds = dmArqConsulta->DataSet(QStringLiteral("cdsAtendimentoAprovacao"));
        // Reads the codes from the grid on each call, so it gives the result of the latest search
        // in the order shown.
        auto codigos = [&] {
            QList<int> l;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                l << g->Valor(r, QStringLiteral("ATECODIGO")).toInt();
            return l;
        };
        // The status filter: approved are the attendances whose exams all are.
        opcao(f->rgStatus, QStringLiteral("Aprovados"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(ds->Params().ParamByName(QStringLiteral("STATUS")).Value.toInt(), 2);
        EXPECT_EQ(codigos(), (QList<int>{30503, 30505}));
        opcao(f->rgStatus, QStringLiteral("Não Aprovados"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(codigos(), (QList<int>{30500, 30501, 30502, 30504}));
        opcao(f->rgStatus, QStringLiteral("Todos"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        // The two filters split the list without overlap: two approved and four not approved make
        // the six found here.
        EXPECT_EQ(codigos(), (QList<int>{30500, 30501, 30502, 30503, 30504, 30505}));
        // Texto gives what the cell displays, whereas Valor gives the stored value. 30501 is
        // awaiting payment, which is why the blocking cases below use it.
        EXPECT_EQ(g->Texto(linha(g, 30501, "ATECODIGO"), QStringLiteral("DESC_STATUS")),
            QStringLiteral("Aguardando Pagamento"));
        EXPECT_EQ(
            g->Texto(linha(g, 30505, "ATECODIGO"), QStringLiteral("TIPOEXAMEDESC")), QStringLiteral("Toxicológico"));
        EXPECT_EQ(g->Texto(linha(g, 30500, "ATECODIGO"), QStringLiteral("EXAME")),
            QStringLiteral("Audiometria Tonal, Espirometria"));

        // "Atendido em" typed into its cell: stored on the attendance and its exams.
        const int r0 = linha(g, 30500, "ATECODIGO");
        // The column is found by its field name, so the test does not depend on the layout of the
        // grid; -1 means not found and is caught by the assertion.
        int colData = -1;
        for (int c = 0; c < g->ColumnCount(); ++c)
            if (g->Column(c).FieldName == QLatin1String("FEADATAREALIZADO"))
                colData = c;
        ASSERT_GE(colData, 0);
        duploClique(g, r0, colData);
        // The double click opens an editor inside the cell and gives it the focus, which is how
        // the test gets hold of it.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // The old date is selected first so that typing replaces it; an editor that is not a plain
        // line edit gets Ctrl+A instead.
        if (auto* le = qobject_cast<QLineEdit*>(editor))
            le->selectAll();
        else
            tecla(Qt::Key_A, Qt::ControlModifier);
        digita(editor, QStringLiteral("15/12/2026"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT substr(FEADATAREALIZADO, 1, 10) FROM ATENDIMENTO WHERE ATECODIGO = 30500"))
                .toString(),
            QStringLiteral("2026-12-15"));
        // The attendance has two exams and both take the new date, hence the repeated value.
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(substr(FEADTREALIZADO, 1, 10)) FROM FUNEXAMECOMPLEMENTAR "
                                       "WHERE ATECODIGO = 30500"))
                      .toString(),
            QStringLiteral("2026-12-15,2026-12-15"));

        // A ticked attendance awaiting payment blocks the whole sending.
        marca(g, linha(g, 30500, "ATECODIGO"));
        marca(g, linha(g, 30501, "ATECODIGO"));
        marca(g, linha(g, 30502, "ATECODIGO"));
        EXPECT_EQ(
            g->model()->data(g->model()->index(linha(g, 30502, "ATECODIGO"), 3), Qt::BackgroundRole).value<QColor>(),
            QColor(204, 230, 247));
        // An unticked row supplies no background at all, and an empty value converts to an invalid
        // QColor. The contrast with 30502 above shows that the tint comes from the tick.
        EXPECT_FALSE(g->model()
                         ->data(g->model()->index(linha(g, 30503, "ATECODIGO"), 3), Qt::BackgroundRole)
                         .value<QColor>()
                         .isValid());
        foto(w, QStringLiteral("frmAtendimentoAprovacao"));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnAprovar"));
        EXPECT_EQ(textos(),
            QStringLiteral("Existem atendimento selecionados aguardando pagamento, não é possível "
                           "continuar o processo."));
        // 30500 and 30502 could have been approved by themselves; zero here means that the blocked
        // 30501 stopped them too.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE ATECODIGO IN (30500, 30502) "
                                       "AND FEAAPROVACAO IS NOT NULL"))
                      .toInt(),
            0);

        // Without it: approved, the list read again (the ticks gone).
        marca(g, linha(g, 30501, "ATECODIGO"));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnAprovar"));
        EXPECT_EQ(textos(), QStringLiteral("Operação realizada com sucesso"));
        // Exams 30512 and 30515 belong to attendance 30500, 30517 and 30518 to 30502. Ticking an
        // attendance therefore approves its exams together, each marked 1.
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(FEACODIGO || ':' || FEAAPROVACAO) FROM (SELECT * FROM "
                                       "FUNEXAMECOMPLEMENTAR WHERE ATECODIGO IN (30500, 30502) ORDER BY FEACODIGO)"))
                      .toString(),
            QStringLiteral("30512:1,30515:1,30517:1,30518:1"));
        // Status 4 is reached when all the exams of an attendance are approved; with only part of
        // them approved it becomes 8, as the last test shows.
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(ATESTATUS) FROM (SELECT * FROM ATENDIMENTO WHERE ATECODIGO "
                                       "IN (30500, 30502) ORDER BY ATECODIGO)"))
                      .toString(),
            QStringLiteral("4,4"));
        for (ds->First(); !ds->Eof(); ds->Next())
            EXPECT_EQ(ds->FieldByName(QStringLiteral("SELECIONADO"))->AsString(), QStringLiteral("N"));

        // Rejected.
        marca(g, linha(g, 30504, "ATECODIGO"));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnReprovar"));
        EXPECT_EQ(textos(), QStringLiteral("Operação realizada com sucesso"));
        // 2 marks a rejected exam, where 1 marks an approved one.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT FEAAPROVACAO FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 30520")).toInt(), 2);

        // A refusal of the server is an error, the list as it was: the
        // attendance came to await payment meanwhile.
        marca(g, linha(g, 30504, "ATECODIGO"));
        // Changed directly in the database, so the screen still holds the old status and its own
        // check lets the attendance through; the message expected below can only come from the
        // server.
        executa(QStringLiteral("UPDATE ATENDIMENTO SET ATESTATUS = 2 WHERE ATECODIGO = 30504"));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnAprovar"));
        EXPECT_TRUE(textos().contains(QStringLiteral("Atendimento 30504 aguardando pagamento")))
            << textos().toStdString();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SELECIONADO"))->AsString().isEmpty(), false);
        // Takes the attendance out of status 2, and the search that follows replaces the list the
        // refusal left behind, so the next steps start from fresh data.
        executa(QStringLiteral("UPDATE ATENDIMENTO SET ATESTATUS = 9 WHERE ATECODIGO = 30504"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));

        // Partial: nothing ticked is told; one exam of two approved.
        executa(QStringLiteral("UPDATE FUNEXAMECOMPLEMENTAR SET FEAAPROVACAO = NULL WHERE ATECODIGO = 30500"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        // The partial approval works on the current row, so a plain click is enough and nothing is
        // ticked in this grid.
        clicaLinha(g, linha(g, 30500, "ATECODIGO"));
        bool dialogo = false;
        QuandoModal(QStringLiteral("frmAtendimentoAprovacaoExame"), [&](QWidget* d) {
            dialogo = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Aprovação Parcial"));
            auto* ge = acha<qv::ui::TDBGrid>(d, "grdExame");
            ASSERT_EQ(ge->model()->rowCount(), 2);
            EXPECT_EQ(ge->Texto(0, QStringLiteral("EXANOMECOMERCIAL")), QStringLiteral("Audiometria Tonal"));
            caixas.clear();
            // Saving with nothing ticked must leave the dialog open, so the same dialog can then
            // be filled in and saved properly.
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(textos(), QStringLiteral("Selecionar pelo menos um exame para aprovar!"));
            EXPECT_TRUE(d->isVisible());
            // Both exams are ticked, which is why the stored result checked below is "1,1".
            marca(ge, 0);
            marca(ge, 1);
            foto(d, QStringLiteral("frmAtendimentoAprovacaoExame"));
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnAprovarParcialmente"));
        EXPECT_TRUE(dialogo);
        // Only the end is compared, because the message about choosing at least one exam was
        // collected after the last clear and stands before it.
        EXPECT_TRUE(textos().endsWith(QStringLiteral("Operação realizada com sucesso"))) << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(FEAAPROVACAO) FROM FUNEXAMECOMPLEMENTAR WHERE ATECODIGO = "
                                       "30500"))
                      .toString(),
            QStringLiteral("1,1"));

        // The dialog cancelled sends nothing; a partial approval of an
        // attendance awaiting payment is refused before the dialog.
        clicaLinha(g, linha(g, 30501, "ATECODIGO"));
        dialogo = false;
        QuandoModal(QStringLiteral("frmAtendimentoAprovacaoExame"), [&](QWidget*) { dialogo = true; });
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnAprovarParcialmente"));
        EXPECT_FALSE(dialogo);
        EXPECT_TRUE(textos().contains(QStringLiteral("aguardando pagamento"))) << textos().toStdString();

        // A provider's file, stored through the storage: downloaded under a
        // cleaned name into a folder of its own and opened; a program is not.
        QTemporaryDir origem;
        // Writes a local file, sends it as a document of attendance 30503 and returns its
        // identifier. It uses EXPECT throughout because ASSERT returns without a value and would
        // not compile in a lambda that returns one.
        auto envia = [&](const QString& nome, const QByteArray& conteudo, const QString& descricao) {
            const QString caminho = QDir(origem.path()).filePath(nome);
            QFile arquivo(caminho);
            EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(conteudo);
            arquivo.close();
            TArquivo a;
            a.SetCliCodigo(Sessao.CliCodigo);
            a.SetNucCodigo(Sessao.NucCodigo);
            a.SetTabela(QStringLiteral("ATENDIMENTO"));
            a.SetChave1(30503);
            a.SetArqDescricao(descricao);
            a.SetArqNome(nome);
            a.SetArqDir(caminho);
            a.SetArqWeb(QStringLiteral("N"));
            // Everything describing the file has to be set before this call, and the identifier is
            // read only after it.
            EXPECT_TRUE(a.Enviar(true, true, QString()));
            return a.Guid();
        };
        // The description, not the file name, becomes the local name: the folders before the last
        // slash are dropped, the colon and the question mark removed, and the extension taken from
        // the stored file. "../../fora/Laudo: audiometria?" ends as "Laudo audiometria.pdf".
        const QString guid = envia(
            QStringLiteral("laudo.pdf"), "%PDF-1.4\n% laudo\n", QStringLiteral("../../fora/Laudo: audiometria?"));
        envia(QStringLiteral("instalador.exe"), "MZ\x90", QStringLiteral("instalador"));
        // The files were sent after the list was loaded, so the test moves to another row and
        // back; returning to 30503 is a real change of record that brings in its files.
        clicaLinha(g, linha(g, 30502, "ATECODIGO"));
        clicaLinha(g, linha(g, 30503, "ATECODIGO"));
        auto* ga = acha<qv::ui::TDBGrid>(w, "grdArquivo");
        ASSERT_EQ(ga->model()->rowCount(), 2);
        clicaLinha(ga, 0, 0);
        caixas.clear();
        clica(acha<QAbstractButton>(w, "cxButton1"));
        EXPECT_EQ(textos(), QString());
        ASSERT_EQ(calado.abertos.size(), 1);
        // The folder is named after the identifier without its braces, so two files with the same
        // description do not overwrite each other.
        QString chave = guid;
        chave.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        EXPECT_EQ(QDir::cleanPath(calado.abertos[0]),
            QDir::cleanPath(QDir(QDir::tempPath())
                                .filePath(QStringLiteral("quilvane-atendimentos/") + chave
                                    + QStringLiteral("/Laudo audiometria.pdf"))));
        // From quilvane-atendimentos and its subfolder, two steps up would be the temporary folder
        // itself, so a "fora" there would mean that the description had been followed as a path.
        EXPECT_FALSE(QDir(QDir::tempPath()).exists(QStringLiteral("fora")));
        clicaLinha(ga, 1, 0);
        caixas.clear();
        clica(acha<QAbstractButton>(w, "cxButton1"));
        // The count stays at 1 from the file before: the .exe was not handed to the desktop, and a
        // single message was shown instead.
        EXPECT_EQ(calado.abertos.size(), 1);
        EXPECT_EQ(caixas.count(), 1);
        // This folder lies outside the fixture's temporary directory, so nothing else here removes
        // it.
        QDir(QDir(QDir::tempPath()).filePath(QStringLiteral("quilvane-atendimentos"))).removeRecursively();
        clica(acha<QAbstractButton>(w, "btnCancelar"));
    });
}

// The stand-in's refusals of AprovaAtendimento, each with its text, nothing
// stored; and the approval record's JSON form.
TEST_F(FaturamentoTerceiros, AprovaAtendimentoRecusas)
{
    TAprovaAtendimento a;
    a.SetAteCodigo(30500);
    a.SetProCodigo(30500);
    // Several exams travel as one comma-separated string, not as a JSON array, while the two codes
    // are numbers.
    a.SetFeaCodigo(QStringLiteral("12,15"));
    EXPECT_EQ(a.ToJSON(),
        (QJsonObject{{QStringLiteral("ateCodigo"), 30500}, {QStringLiteral("proCodigo"), 30500},
            {QStringLiteral("feaCodigo"), QStringLiteral("12,15")}}));
    // Calls the server method directly, so no check made by the screen can step in before the
    // server's own.
    TsmRestBVAtendimentoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // Builds an entry by hand so that the cases can also hold what the screen would not send, such
    // as an exam code that is not a number; the cases that are not about exams leave that string
    // empty.
    auto item = [](int ate, int pro, const QString& fea) {
        return QJsonObject{
            {QStringLiteral("ateCodigo"), ate}, {QStringLiteral("proCodigo"), pro}, {QStringLiteral("feaCodigo"), fea}};
    };
    // The last case puts an attendance that can be approved, 30502, before the blocked 30501: the
    // server must refuse the whole list and not keep the first entry. The count after the loop
    // confirms this.
    const struct {
        QJsonArray lista;
        const char* texto;
    } casos[] = {
        {QJsonArray{}, "Nenhum atendimento selecionado."},
        {QJsonArray{item(30501, 30500, QString())}, "Atendimento 30501 aguardando pagamento"},
        {QJsonArray{item(30500, 30500, QStringLiteral("30512,30517"))},
            "Exame 30517 não pertence ao atendimento 30500."},
        {QJsonArray{item(30500, 30501, QString())}, "Atendimento 30500 não é do prestador 30501."},
        {QJsonArray{item(30500, 30500, QStringLiteral("x"))}, "exame \"x\" inválido"},
        {QJsonArray{QStringLiteral("30500")}, "não é um atendimento"},
        {QJsonArray{item(30502, 30500, QString()), item(30501, 30500, QString())}, "aguardando pagamento"},
    };
    for (const auto& c : casos) {
        // Declared inside the loop, so the text of one refusal cannot satisfy the check of the
        // next case.
        QString retorno;
        EXPECT_FALSE(proxy.AprovaAtendimento(Sessao.NucCodigo, c.lista, true, retorno)) << c.texto;
        EXPECT_TRUE(retorno.contains(QString::fromUtf8(c.texto))) << retorno.toStdString();
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE ATECODIGO BETWEEN 30500 AND 30502 "
                                   "AND FEAAPROVACAO IS NOT NULL"))
                  .toInt(),
        0);
    QString retorno;
    EXPECT_TRUE(proxy.AprovaAtendimento(
        Sessao.NucCodigo, QJsonArray{item(30502, 30500, QStringLiteral("30518"))}, true, retorno))
        << retorno.toStdString();
    // Only exam 30518 was approved while 30517 of the same attendance was left open, so the status
    // is 8 for a partial approval and not 4.
    EXPECT_EQ(banco(QStringLiteral("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 30502")).toInt(), 8);
}
