// The billing list "Faturamento e Emissão de RPS" as its users meet it, opened
// from the main window's menu against the stand-in: the period typed, the three
// status filters as a table (the filter and the rows shown), a company picked in
// the company search and cleared, "Selecionar Todos"; "Emitir RPS" (the billings
// that have their NFS-e skipped, refusals collected per billing, the RPS read
// back), "Gerar Título" (No to the question, refusals, the titles read back),
// "Emitir Boleto" (a payable among the marked, the question for billings
// without NFS-e, a refused title that still gets its boleto, an account that
// issues none, the boletos printed to PDF and read back), the marks after each
// action, the delete refused for a billed billing and allowed otherwise, the
// list report with each row's own flags, and a stored file opened from the
// page "Arquivos" (a description with "../" kept in the temporary folder).
#include "core/arquivos/armazenamento.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "core/util/armazenamento.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/faturamento/finfaturamento.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/subsistema.h"
#include "server/storage-standin/storage_standin.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

using namespace qvtest;
using namespace financetest;
using qv::data::TClientDataSet;
namespace nf = catalogo::ArqFinanceiro;

namespace {

using DesktopFaturamento = DesktopDoPasseio;

// The PDFs, screenshots and page pictures of these tests share this one output folder, so a file
// name used by two tests would be overwritten.
QString pasta()
{
    return qv::testing::outputDir(QStringLiteral("finance/faturamento"));
}

class PasseioFaturamentoLista : public Passeio, public CapturaPrevias {
public:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the capture is set on a program that may not have started.
        Passeio::SetUp();
        if (HasFatalFailure())
            return;
        // The number of the preview goes into the file name, so a second report in one test gets
        // its own PDF.
        CapturaDoModulo([](int n) { return pasta() + QStringLiteral("/lista-%1.pdf").arg(n); });
    }
    void TearDown() override
    {
        // This runs after the test body has returned, also when an assertion ended it early. The
        // print dialog hook of EmitirBoleto refers to a counter local to that body, so the hooks
        // must be dropped here before a later test prints.
        LiberaPrevias();
        qv::report::setPrintDialogHook({});
        qv::report::setPrinterSetupHook({});
        Passeio::TearDown();
    }
    static void foto(QWidget* w, const QString& nome)
    {
        financetest::foto(w, QStringLiteral("finance/faturamento"), nome);
    }
    // The demo billings of this list (32200 on) the grid shows, in order.
    static QList<int> faturas(qv::ui::TDBGrid* g)
    {
        // Rows outside 32200 to 32299 are passed over, so other data in the same period doesn't
        // disturb the expected lists. The grid's order is kept, which makes a comparison check the
        // sorting too.
        QList<int> l;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const int c = g->Valor(r, QStringLiteral("FATCODIGO")).toInt();
            if (c >= 32200 && c <= 32299)
                l << c;
        }
        return l;
    }
    // Gives the row of a billing, or -1 when the grid doesn't show it. The click helpers assert on
    // that, and the delete test uses -1 as the proof that the row has gone. Rows change with each
    // search, so the result must not be kept across one.
    static int linha(qv::ui::TDBGrid* g, int fatura)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QStringLiteral("FATCODIGO")).toInt() == fatura)
                return r;
        return -1;
    }
    // A click on the tick of a billing's row.
    static void marca(qv::ui::TDBGrid* g, int fatura)
    {
        const int row = linha(g, fatura);
        // The assertion leaves this helper only; the calling test goes on with its next step.
        ASSERT_GE(row, 0) << fatura;
        const QModelIndex i = g->model()->index(row, 0);
        g->scrollTo(i);
        // The place of the tick is asked of the style, because the middle of the cell may lie
        // outside it. The option needs the cell's rectangle and HasCheckIndicator, as the style
        // lays out the box from those two. The rectangle is in viewport coordinates, so the click
        // goes to the viewport and not to the grid.
        QStyleOptionViewItem opt;
        opt.initFrom(g->viewport());
        opt.rect = g->visualRect(i);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect caixa = g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, g);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, caixa.center());
        // The row must end up marked, so this helper is for unmarked rows: on a marked one the
        // click would take the tick off and fail here. Tests that mark a billing twice clear the
        // marks in between.
        EXPECT_EQ(g->Valor(row, QStringLiteral("SELECIONADO")).toString(), QStringLiteral("S")) << fatura;
    }
    static void clicaLinha(qv::ui::TDBGrid* g, int fatura)
    {
        // Makes the row current without touching its mark: the tick sits in column 0, so the click
        // goes to the middle of column 2.
        const int row = linha(g, fatura);
        ASSERT_GE(row, 0) << fatura;
        const QModelIndex i = g->model()->index(row, 2);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    static int marcadas(qv::ui::TDBGrid* g)
    {
        int n = 0;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            n += g->Valor(r, QStringLiteral("SELECIONADO")).toString() == QLatin1String("S");
        return n;
    }
    // The period of December typed key by key, every status, searched.
    void pesquisaDezembro(TfrmFinFaturamento* f)
    {
        digita(f->edtDataInicial, QStringLiteral("01/12/2026"));
        digita(f->edtDataFinal, QStringLiteral("17/12/2026"));
        // The constants double as button positions: escolhe clicks the button of that index and
        // then expects ItemIndex() to be the same number.
        escolhe(f->rgNotas, TfrmFinFaturamento::Todas);
        escolhe(f->rgTitulos, TfrmFinFaturamento::Todas);
        escolhe(f->rgBoletos, TfrmFinFaturamento::Todas);
        clica(f->btnPesquisar);
    }
    // Three digits in the order NFS-e, title, boleto: "011" is a billing with title and boleto but
    // no NFS-e. They come from the database and not from the grid, so they show what the server
    // stored. COALESCE is needed because one NULL would turn the whole concatenation into NULL.
    QString flags(int fatura)
    {
        return banco(QStringLiteral("SELECT COALESCE(FATNOTAFISCAL, 0) || COALESCE(FATFINANCEIRO, 0) || "
                                    "COALESCE(FATBOLETO, 0) FROM FATFINANCEIRO WHERE FATCODIGO = ?"),
            {fatura})
            .toString();
    }
    void abre(const std::function<void(TfrmFinFaturamento*)>& passos)
    {
        // The steps run inside the callback while the screen is open. An ASSERT that fails in them
        // leaves only the steps' own function, so the Close below still happens.
        abreTela("btnFaturamento", "frmFinFaturamento", [&](QWidget* tela) {
            auto* f = qobject_cast<TfrmFinFaturamento*>(tela);
            ASSERT_NE(f, nullptr);
            passos(f);
            f->Close();
        });
        // The refusals the walks provoke are boxes they check; nothing else failed.
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
};

} // namespace

// The filter of the three groups: each chosen status in order, joined by " AND ".
TEST(FiltroFaturamento, EachChosenStatusInOrder)
{
    using F = TfrmFinFaturamento;
    // "Todas" adds no condition, so three of them give an empty filter and one between two others
    // leaves no stray " AND ". For example Emitidas, NaoEmitidas, Todas gives the first two
    // conditions and nothing for the boleto.
    const struct {
        int notas, titulos, boletos;
        const char* filtro;
    } casos[] = {
        {F::Todas, F::Todas, F::Todas, ""},
        {F::Emitidas, F::NaoEmitidas, F::Todas, "(FATNOTAFISCAL=1) AND (FATFINANCEIRO=0)"},
        {F::Todas, F::Todas, F::Emitidas, "(FATBOLETO=1)"},
        {F::NaoEmitidas, F::NaoEmitidas, F::NaoEmitidas, "(FATNOTAFISCAL=0) AND (FATFINANCEIRO=0) AND (FATBOLETO=0)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(F::FiltroSituacao(c.notas, c.titulos, c.boletos), QString::fromUtf8(c.filtro));
}

TEST_F(PasseioFaturamentoLista, FiltrosEmpresaESelecionarTodos)
{
    abre([&](TfrmFinFaturamento* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Faturamento e Emissão de RPS"));
        // The expected default period, yesterday to today, is taken from the program's clock class
        // and not from the system date.
        const QDate hoje = qv::sys::Clock::today();
        EXPECT_EQ(f->edtDataInicial->Date(), hoje.addDays(-1));
        EXPECT_EQ(f->edtDataFinal->Date(), hoje);
        EXPECT_EQ(f->rgNotas->ItemIndex(), TfrmFinFaturamento::Todas);
        pesquisaDezembro(f);
        auto* g = f->grdFaturamento;
        TClientDataSet* ds = dmArqFinanceiro->cdsFaturamento;
        // The order matters as much as the content: 32205 stands before 32203, so the list is not
        // sorted by code. The ten billings are also the count expected again once the company is
        // cleared.
        EXPECT_EQ(faturas(g), (QList<int>{32200, 32201, 32202, 32205, 32203, 32204, 32206, 32207, 32208, 32210}));
        EXPECT_EQ(g->Texto(linha(g, 32205), QStringLiteral("DescOrigem")), QStringLiteral("Pagar"));
        EXPECT_EQ(g->Texto(linha(g, 32200), QStringLiteral("FATBRUTO")), QStringLiteral("1.500,00"));
        foto(f, QStringLiteral("lista.png"));

        // The status groups: the filter set on the list and the rows it shows.
        using F = TfrmFinFaturamento;
        // The rows follow from the flags of the demo data. 32203 has NFS-e and title but no
        // boleto, so it alone meets the last case; 32206 has a title without NFS-e, so it appears
        // in both the second and the third. The six rows without NFS-e and the four with it
        // (32202, 32203, 32204, 32210) make up the ten.
        const struct {
            int notas, titulos, boletos;
            const char* filtro;
            QList<int> linhas;
        } casos[] = {
            {F::Emitidas, F::NaoEmitidas, F::Todas, "(FATNOTAFISCAL=1) AND (FATFINANCEIRO=0)", {32202, 32210}},
            {F::NaoEmitidas, F::Todas, F::Todas, "(FATNOTAFISCAL=0)", {32200, 32201, 32205, 32206, 32207, 32208}},
            {F::Todas, F::Emitidas, F::Todas, "(FATFINANCEIRO=1)", {32203, 32204, 32206}},
            {F::Todas, F::Todas, F::Emitidas, "(FATBOLETO=1)", {32204}},
            {F::Emitidas, F::Emitidas, F::NaoEmitidas, "(FATNOTAFISCAL=1) AND (FATFINANCEIRO=1) AND (FATBOLETO=0)",
                {32203}},
        };
        // All three groups are set in each round, so no choice is left over from the case before.
        for (const auto& c : casos) {
            escolhe(f->rgNotas, c.notas);
            escolhe(f->rgTitulos, c.titulos);
            escolhe(f->rgBoletos, c.boletos);
            clica(f->btnPesquisar);
            // The status works as a filter on the client dataset, unlike the company below, which
            // travels as a query parameter. The text alone has no effect unless Filtered is on,
            // hence both checks.
            EXPECT_EQ(ds->Filter(), QString::fromUtf8(c.filtro));
            EXPECT_TRUE(ds->Filtered());
            EXPECT_EQ(faturas(g), c.linhas) << c.filtro;
        }

        // A company picked in the search narrows the list on the server; cleared, all again.
        escolhe(f->rgNotas, F::Todas);
        escolhe(f->rgTitulos, F::Todas);
        escolhe(f->rgBoletos, F::Todas);
        // The handler has to be set before the click, because the click doesn't return until the
        // search dialog has closed. The flag shows that the handler ran; without it, a dialog that
        // failed to open would skip the checks inside unnoticed.
        bool abriu = false;
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [&](QWidget* d) {
            abriu = true;
            auto* p = qobject_cast<TfrmEmpresaPesquisa*>(d);
            ASSERT_NE(p, nullptr);
            digita(p->edtPesquisa, QStringLiteral("Gráfica Ponto Final"));
            clica(p->btnPesquisar);
            clica(p->btnOK);
        });
        clica(f->btnPesqEmpresa);
        ASSERT_TRUE(abriu);
        EXPECT_EQ(f->edtEmpresa->text(), QStringLiteral("32201 - Gráfica Ponto Final Ltda"));
        // The edit shows code and name together, while its Tag carries the bare code. After
        // clearing, the Tag must be back to 0 along with the empty text.
        EXPECT_EQ(qv::ui::Tag(f->edtEmpresa), 32201);
        clica(f->btnPesquisar);
        // TP2 switches the company condition of the query: 1 narrows to EMPCODIGO, and 2, expected
        // after the company is cleared, brings the whole list back.
        EXPECT_EQ(ds->Params().ParamByName(QStringLiteral("TP2")).Value.toInt(), 1);
        EXPECT_EQ(ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).Value.toInt(), 32201);
        EXPECT_EQ(faturas(g), (QList<int>{32201, 32203, 32210}));
        clica(f->btnLimpaEmpresa);
        EXPECT_TRUE(f->edtEmpresa->text().isEmpty());
        EXPECT_EQ(qv::ui::Tag(f->edtEmpresa), 0);
        clica(f->btnPesquisar);
        EXPECT_EQ(ds->Params().ParamByName(QStringLiteral("TP2")).Value.toInt(), 2);
        EXPECT_EQ(faturas(g).size(), 10);

        // "Selecionar Todos": every row marked, the list back on its first row; and unmarked.
        clicaLinha(g, 32207);
        // The row of 32207 was made current just before, so that RecNo() being 1 afterwards shows
        // a real move to the first row and not a list that was there already.
        clica(f->chkSelecionarTodos);
        EXPECT_EQ(marcadas(g), g->model()->rowCount());
        EXPECT_EQ(ds->RecNo(), 1);
        clica(f->chkSelecionarTodos);
        EXPECT_EQ(marcadas(g), 0);
        // The status checks only show the server's flags.
        const int r = linha(g, 32200);
        EXPECT_FALSE(g->model()->flags(g->model()->index(r, g->ColumnCount() - 1)) & Qt::ItemIsUserCheckable);
    });
}

TEST_F(PasseioFaturamentoLista, EmitirRPS)
{
    abre([&](TfrmFinFaturamento* f) {
        pesquisaDezembro(f);
        auto* g = f->grdFaturamento;
        // The boxes are cleared before each click so that textos() holds just what that click
        // showed, joined by "|" when there are several. Here no row is marked yet.
        caixas.clear();
        clica(f->btnGerarNFs);
        EXPECT_EQ(textos(), QStringLiteral("Não existem documentos para gerar o RPS!"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));

        // Billings that already have their NFS-e alone: nothing asked of the server.
        const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM RPS")).toInt();
        // The number of RPS was taken beforehand because the table may already hold rows: the
        // checks compare differences, not totals. Both billings marked here already have their
        // NFS-e, so the count must stay the same although the success message appears.
        marca(g, 32202);
        marca(g, 32203);
        caixas.clear();
        clica(f->btnGerarNFs);
        EXPECT_EQ(textos(), QStringLiteral("RPS emitidos com sucesso."));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RPS")).toInt(), antes);
        // The marks must be gone after the action, and the next step relies on it: it marks 32202
        // again, which would untick the row if it were still marked.
        EXPECT_EQ(marcadas(g), 0);

        // Two issued, two refused, each refusal named; the one with NFS-e skipped.
        for (int c : {32200, 32201, 32202, 32207, 32208})
            marca(g, c);
        caixas.clear();
        clica(f->btnGerarNFs);
        // A heading ending in "\r\n" is followed by one entry per refused billing, separated by
        // "\n". Each entry names the company and then repeats the server's reason. 32202 was
        // skipped and so is not mentioned.
        EXPECT_EQ(textos(),
            QStringLiteral("Não foi possível emitir RPS para todas as faturas\r\n"
                           "RPS da empresa Madeireira Sem Endereço Ltda ocorreu um problema. A empresa Madeireira "
                           "Sem Endereço Ltda não tem endereço completo (logradouro, cidade e UF).\n"
                           "RPS da empresa Pousada Vale Verde Ltda ocorreu um problema. A cidade Vale Verde/MG da "
                           "empresa Pousada Vale Verde Ltda não tem código IBGE."));
        // Five were marked, one skipped and two refused, which leaves two new rows. In the first,
        // the ISS of 3000 is 2 % of 150000 and isn't withheld, so the net value stays 150000. In
        // the second, 4100 is 5 % of 82000 and is withheld, leaving 82000 - 4100 = 77900.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RPS")).toInt(), antes + 2);
        // The RPS of 32200: the núcleo's NFS-e series, its next number, the taker,
        // the city of service with its ISS, the company's defaults.
        EXPECT_EQ(banco(QStringLiteral("SELECT RPSSERIE || '|' || RPSNUMERO || '|' || EMPCODIGO || '|' || "
                                       "RPSCIDADESERVICO || '|' || RPSVALORSERVICO || '|' || RPSALIQUOTA || '|' || "
                                       "RPSVALORISS || '|' || RPSVALORLIQUIDONFSE || '|' || RPSSERVICO || '|' || "
                                       "RPSCODIGOTRIBMUNICIPIO || '|' || RPSALIQPIS || '|' || RPSRETEMPIS || '|' || "
                                       "RPSCOBRAIRRF || '|' || RPSCOBRAPIS || '|' || RPSTIPOTOMADOR || '|' || "
                                       "RPSDESCRICAO FROM RPS WHERE FATCODIGO = 32200"))
                      .toString(),
            QStringLiteral("A1|2|32200|3550308|150000|20000|3000|150000|4.01|040101|6500|1|1|0|J|Exames ocupacionais "
                           "e PCMSO de dezembro."));
        // 32201: Campinas at 5 %, its ISS withheld from the net value.
        EXPECT_EQ(banco(QStringLiteral("SELECT RPSNUMERO || '|' || RPSVALORISS || '|' || RPSRETEMISS || '|' || "
                                       "RPSVALORLIQUIDONFSE FROM RPS WHERE FATCODIGO = 32201"))
                      .toString(),
            QStringLiteral("3|4100|1|77900"));
        // The series keeps the last number given, not the next one: RPS 2 and 3 were issued above,
        // so it stands at 3. The two refused billings used up no number.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT RPSNUMERO FROM NUCRPSSERIE WHERE NUCCODIGO = 1 AND RPSSERIE = 'A1'")).toInt(),
            3);
        EXPECT_EQ(flags(32200), QStringLiteral("100"));
        EXPECT_EQ(flags(32201), QStringLiteral("100"));
        // A refused billing keeps its flags as they were, but loses its mark like the others.
        EXPECT_EQ(flags(32207), QStringLiteral("000"));
        EXPECT_EQ(marcadas(g), 0);
        // The grid shows the new flag although the test has not searched again.
        EXPECT_EQ(g->Valor(linha(g, 32200), QStringLiteral("FATNOTAFISCAL")).toInt(), 1);

        // Asked again for a billing that has its RPS, the server refuses it too.
        QString retorno;
        {
            // The proxy is called directly because the screen skips billings that have their
            // NFS-e, so the server's own check would not be reached with a click. It answers with
            // false and a text in retorno.
            TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            EXPECT_FALSE(proxy.GerarRPS(Sessao.NucCodigo, 32200, retorno));
        }
        EXPECT_EQ(retorno, QStringLiteral("A fatura FAT 32200 já tem o RPS 2 da série A1."));
    });
}

TEST_F(PasseioFaturamentoLista, GerarTitulo)
{
    abre([&](TfrmFinFaturamento* f) {
        pesquisaDezembro(f);
        auto* g = f->grdFaturamento;
        caixas.clear();
        clica(f->btnGerarTitulo);
        EXPECT_EQ(textos(), QStringLiteral("Selecione pelo menos um item. Verifique"));

        // Counts titles of the demo range only. Billings such as 32203 have theirs from the start,
        // so the checks below compare with the count taken before the first click.
        const QString titulos
            = QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE FATCODIGO BETWEEN 32200 AND 32299");
        const int antes = banco(titulos).toInt();
        // One of each kind: 32200 is a receivable without a title, 32203 already has one, and
        // 32205 is a payable.
        for (int c : {32200, 32203, 32205})
            marca(g, c);
        caixas.clear();
        caixas.answer(qv::No);
        clica(f->btnGerarTitulo);
        EXPECT_EQ(textos(),
            QStringLiteral("Este processo irá gerar os Titulos Financeiros dos itens selecionados. "
                           "Confirma essa operação ?"));
        EXPECT_EQ(banco(titulos).toInt(), antes);
        // Answering No keeps the marks, so the second click below works on the same three
        // billings.
        EXPECT_EQ(marcadas(g), 3);

        // No answer is queued this time, and the question then counts as Yes: the titles are
        // generated.
        caixas.clear();
        clica(f->btnGerarTitulo);
        EXPECT_EQ(textos(),
            QStringLiteral("Este processo irá gerar os Titulos Financeiros dos itens selecionados. "
                           "Confirma essa operação ?|Não foi possível gerar a fatura FAT 32203\r\n"
                           "A fatura FAT 32203 já tem o título 32203."));
        // Three were marked and 32203 was refused, so two titles are new. One refusal doesn't stop
        // the others.
        EXPECT_EQ(banco(titulos).toInt(), antes + 2);
        // The receivable of a company and the payable of a professional.
        EXPECT_EQ(banco(QStringLiteral("SELECT LANTIPO || '|' || EMPCODIGO || '|' || LANORIGEMCADASTRO || '|' || "
                                       "LANVALOR || '|' || CCOCODIGO || '|' || CATCODIGO || '|' || CP_CODIGO || '|' || "
                                       "LANNUMERO || '|' || substr(LANDATAVENCIMENTO, 1, 10) || '|' || "
                                       "COALESCE(LANVALORPAGO, 0) FROM FINLANCAMENTO WHERE FATCODIGO = 32200"))
                      .toString(),
            QStringLiteral("R|32200|2|150000|27000|22501|22501|FAT 32200|2027-01-10|0"));
        // The same columns tell the two kinds apart: P with origin 1 for this payable, R with
        // origin 2 for the receivable above. EMPCODIGO holds the professional's code here.
        EXPECT_EQ(banco(QStringLiteral("SELECT LANTIPO || '|' || EMPCODIGO || '|' || LANORIGEMCADASTRO || '|' || "
                                       "LANVALOR FROM FINLANCAMENTO WHERE FATCODIGO = 32205"))
                      .toString(),
            QStringLiteral("P|30001|1|35000"));
        // The title has exactly one cost centre row with this code, so a share written twice would
        // fail as well as none.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTOCENTROCUSTO c JOIN FINLANCAMENTO t ON "
                                       "t.LANCODIGO = c.LANCODIGO WHERE t.FATCODIGO = 32200 AND c.CCUCODIGO = 22501"))
                      .toInt(),
            1);
        EXPECT_EQ(flags(32200), QStringLiteral("010"));
        EXPECT_EQ(flags(32205), QStringLiteral("010"));
        EXPECT_EQ(marcadas(g), 0);
        EXPECT_EQ(g->Valor(linha(g, 32205), QStringLiteral("FATFINANCEIRO")).toInt(), 1);

        // A call naming another customer is refused, and writes nothing.
        QString retorno;
        // The refusal can come back as false with a text or as an exception. Both paths leave the
        // text in retorno, so a single comparison serves for either.
        int titulo = -1;
        try {
            TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            EXPECT_FALSE(proxy.GerarTituloPorFaturamento(
                0, Sessao.CliCodigo + 1, Sessao.NucCodigo, 32201, QString(), retorno, titulo));
        } catch (const std::exception& e) {
            retorno = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(retorno, QStringLiteral("O cliente %1 não é o do usuário desta sessão.").arg(Sessao.CliCodigo + 1));
        // 32201 was not marked in this test, so a changed flag could come only from the call
        // above.
        EXPECT_EQ(flags(32201), QStringLiteral("000"));
    });
}

TEST_F(PasseioFaturamentoLista, EmitirBoleto)
{
    const QString impresso = pasta() + QStringLiteral("/boletos.pdf");
    // A PDF left by an earlier run is removed first, or the text checks at the end could pass on
    // old boletos.
    QFile::remove(impresso);
    int trabalhos = 0;
    // Takes the place of the print dialog: it counts the times it is asked and returns true, as a
    // user who accepts. The count tells apart one print for all boletos from one per bank or per
    // billing.
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++trabalhos;
        return true;
    });
    // Sends the print to a PDF with a fixed name. A second job would overwrite the first, which is
    // one more reason for expecting a single job below.
    qv::report::setPrinterSetupHook([impresso](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impresso);
    });
    abre([&](TfrmFinFaturamento* f) {
        pesquisaDezembro(f);
        auto* g = f->grdFaturamento;
        // A payable among the marked: nothing generated.
        marca(g, 32200);
        marca(g, 32205);
        caixas.clear();
        clica(f->btnGerarBoleto);
        EXPECT_EQ(textos(),
            QStringLiteral("Atenção, nos faturamento selecionados, existe ao menos um contas a pagar, "
                           "portanto não é possível gerar o boleto."));
        // One payable stops the whole action: 32200, which could have had its boleto, gets neither
        // title nor flag.
        EXPECT_EQ(flags(32200), QStringLiteral("000"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE FATCODIGO = 32200")).toInt(), 0);

        // Without NFS-e: the question answered No stops it.
        clica(f->chkSelecionarTodos);
        // The first click marks all rows and this second one unmarks them. That is needed because
        // the refusal left 32200 and 32205 marked, and marking 32200 again would take its tick
        // off.
        clica(f->chkSelecionarTodos);
        // 32200 and 32201 have no NFS-e and cause the question. 32203 has NFS-e and title already,
        // and 32210 has its NFS-e but belongs to an account that issues no boletos.
        for (int c : {32200, 32201, 32203, 32210})
            marca(g, c);
        caixas.clear();
        caixas.answer(qv::No);
        clica(f->btnGerarBoleto);
        const QString pergunta
            = QStringLiteral("Existem faturas que não foi emitda a nota fiscal. Após a emissão do "
                             "boleto, não será possível emitir a nota. Deseja continuar o processo?");
        EXPECT_EQ(textos(), pergunta);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE FATCODIGO = 32200")).toInt(), 0);
        // The print dialog has not been reached either.
        EXPECT_EQ(trabalhos, 0);

        // Yes: titles, boletos of two banks in one print; 32203's title refused
        // with its code still gets its boleto; the account that issues none refused.
        caixas.clear();
        // The marks survived the No, so the same four billings are processed. With no answer
        // queued, the question counts as Yes.
        clica(f->btnGerarBoleto);
        EXPECT_EQ(textos(),
            pergunta
                + QStringLiteral("|Não foi possível gerar o boleto FAT 32210\r\nA conta corrente Caixa Interno não "
                                 "emite boletos."));
        EXPECT_EQ(trabalhos, 1);
        // A title without a boleto number reads as 0, so "greater than 0" means that a number was
        // given.
        const auto numero = [&](int fatura) {
            return banco(
                QStringLiteral("SELECT COALESCE(LANNUMEROBOLETO, 0) FROM FINLANCAMENTO WHERE FATCODIGO = ?"), {fatura})
                .toInt();
        };
        EXPECT_GT(numero(32200), 0);
        EXPECT_GT(numero(32201), 0);
        EXPECT_GT(numero(32203), 0);
        EXPECT_EQ(numero(32210), 0);
        EXPECT_EQ(flags(32200), QStringLiteral("011"));
        EXPECT_EQ(flags(32201), QStringLiteral("011"));
        EXPECT_EQ(flags(32203), QStringLiteral("111"));
        // The title of 32210 was created and stays although its boleto was refused: title and
        // boleto are separate steps, and a failure in the second doesn't undo the first.
        EXPECT_EQ(flags(32210), QStringLiteral("110"));
        EXPECT_EQ(marcadas(g), 0);
        // Both bank codes and both customers must be found in this one file, which bears out the
        // single print job.
        const QString texto = pdfTexto(impresso);
        EXPECT_TRUE(texto.contains(QStringLiteral("001-9"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("237-2"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Laticínios Serra Azul Ltda"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Gráfica Ponto Final Ltda"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("1.500,00"))) << texto.toStdString();
        // Makes a picture of the first page for looking at. Its result isn't checked, so the test
        // doesn't depend on the tool. The wait is needed because destroying a QProcess kills a
        // program that is still running.
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), impresso,
                pasta() + QStringLiteral("/boleto")});
        p.waitForFinished(30000);
    });
}

TEST_F(PasseioFaturamentoLista, ExcluirRelatorioEArquivos)
{
    QTemporaryDir armazenamento;
    ASSERT_TRUE(armazenamento.isValid());
    qv::standin::StorageStandin storage(
        armazenamento.filePath(QStringLiteral("principal")), armazenamento.filePath(QStringLiteral("empresas")));
    ASSERT_GT(storage.start(), 0);
    DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    const auto semEnderecos = qScopeGuard([] { DefineEnderecosArmazenamento({}); });
    for (const char* guid : {"{7c3e9a10-4b2d-4f6e-8a51-32200a000001}", "{7c3e9a10-4b2d-4f6e-8a51-32200a000002}"}) {
        QFile objeto(armazenamento.filePath(
            QStringLiteral("principal/") + qv::standin::storageObjectName(QString::fromLatin1(guid))));
        ASSERT_TRUE(objeto.open(QIODevice::WriteOnly));
        objeto.write("%PDF-1.4\n% stored file of a billing\n");
    }
    QTemporaryDir temporaria;
    ASSERT_TRUE(temporaria.isValid());
    // The opened files are expected under TEMP, so it points to a folder of this test's own. The
    // guard puts the former value back however the test ends.
    const QByteArray tempAntes = qgetenv("TEMP");
    qputenv("TEMP", temporaria.path().toLocal8Bit());
    const auto voltaTemp = qScopeGuard([tempAntes] { qputenv("TEMP", tempAntes); });
    // Records the documents instead of opening them. It is declared before the scoped replacement,
    // so it outlives its use as the program's desktop.
    DesktopFaturamento desktop;
    qv::sys::ScopedDesktop usaDesktop(desktop);

    abre([&](TfrmFinFaturamento* f) {
        pesquisaDezembro(f);
        auto* g = f->grdFaturamento;
        // A billed billing is not deleted; the server refuses it too.
        clicaLinha(g, 32204);
        // The refusal must come without the delete question: textos() holds that one box alone.
        caixas.clear();
        clica(f->btnExcluir);
        EXPECT_EQ(textos(),
            QStringLiteral("A fatura FAT 32204 já tem RPS, título ou boleto gerado e não pode ser "
                           "excluída."));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO WHERE FATCODIGO = 32204")).toInt(), 1);
        TClientDataSet* ds = dmArqFinanceiro->cdsFaturamento;
        clicaLinha(g, 32203);
        // Deletes the current record, hence the click on its row first, and goes past the screen's
        // check to reach the server's. ApplyUpdates returns the number of errors, so more than 0
        // means refused. CancelUpdates then drops the pending delete, which would otherwise stay
        // in the change log and be sent with the next update.
        ds->Delete();
        EXPECT_GT(ds->ApplyUpdates(0), 0);
        ds->CancelUpdates();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO WHERE FATCODIGO = 32203")).toInt(), 1);
        // Nor are its flags written by a client.
        clicaLinha(g, 32207);
        ds->Edit();
        // The field is read-only on the client, so that is lifted to let the change reach the
        // server at all. It is put back afterwards because the dataset belongs to the data module
        // and the rest of the test goes on using it.
        nf::cdsFaturamento(ds).FATNOTAFISCAL()->SetReadOnly(false);
        nf::cdsFaturamento(ds).FATNOTAFISCAL()->SetAsInteger(1);
        ds->Post();
        EXPECT_GT(ds->ApplyUpdates(0), 0);
        ds->CancelUpdates();
        nf::cdsFaturamento(ds).FATNOTAFISCAL()->SetReadOnly(true);
        EXPECT_EQ(flags(32207), QStringLiteral("000"));
        // An open one: asked, deleted, gone from the stand-in.
        clica(f->btnPesquisar);
        clicaLinha(g, 32208);
        caixas.clear();
        clica(f->btnExcluir);
        // The question gets no queued answer and counts as Yes, so the row is gone from both the
        // database and the grid.
        EXPECT_EQ(textos(), QStringLiteral("Deseja Apagar a Prévia de Faturamento?"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO WHERE FATCODIGO = 32208")).toInt(), 0);
        EXPECT_EQ(linha(g, 32208), -1);

        // The list report: the period, the user, each row's own flags, by date.
        clicaLinha(g, 32204);
        // The current row is 32204, whose three flags are all set. If the report took the flags
        // from the current record instead of from the row being printed, each line would end in
        // "Sim Sim Sim" and the checks below would fail.
        clica(f->btnImprimir);
        ASSERT_EQ(previas, 1);
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/12/2026 a 17/12/2026"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), Sessao.UsuNome);
        const QString texto = pdfTexto(ultimoPdf);
        QStringList linhas;
        // The text of the PDF separates the columns with runs of spaces. simplified() reduces them
        // to one, so the start and end of a line can be compared with plain text.
        for (const QString& l : texto.split(QLatin1Char('\n')))
            if (l.contains(QStringLiteral("FAT 322")))
                linhas << l.simplified();
        // Nine lines: the ten billings of the period less 32208, deleted above. This part
        // therefore depends on the delete having run first.
        ASSERT_EQ(linhas.size(), 9) << texto.toStdString();
        // Looks up the line by its document number and compares its last words, which are NFS-e,
        // title and boleto in that order. A billing that isn't in the report gives false, so it
        // fails like a wrong flag.
        const auto termina = [&](const char* fatura, const char* fim) {
            for (const QString& l : linhas)
                if (l.startsWith(QString::fromUtf8(fatura)))
                    return l.endsWith(QString::fromUtf8(fim));
            return false;
        };
        EXPECT_TRUE(termina("FAT 32200", "Não Não Não")) << linhas.join('\n').toStdString();
        EXPECT_TRUE(termina("FAT 32202", "Sim Não Não")) << linhas.join('\n').toStdString();
        EXPECT_TRUE(termina("FAT 32203", "Sim Sim Não")) << linhas.join('\n').toStdString();
        EXPECT_TRUE(termina("FAT 32204", "Sim Sim Sim")) << linhas.join('\n').toStdString();
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("FAT 32200"))) << linhas.join('\n').toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Relação de Faturamento")));
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), ultimoPdf,
                pasta() + QStringLiteral("/RelFaturamento")});
        p.waitForFinished(30000);

        // The stored files of the current billing, opened from the page "Arquivos".
        clicaLinha(g, 32200);
        abreAba(f, "tsArquivos");
        auto* a = f->grdArquivos;
        // One row for each of the two objects stored at the start. The assertion is fatal because
        // the clicks below need both rows.
        ASSERT_EQ(a->model()->rowCount(), 2);
        foto(f, QStringLiteral("arquivos.png"));
        // A click first makes the row current, then the double click on the same spot opens its
        // file.
        for (int r = 0; r < 2; ++r) {
            const QPoint ponto = a->visualRect(a->model()->index(r, 0)).center();
            QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(a->viewport(), Qt::LeftButton, {}, ponto);
        }
        ASSERT_EQ(desktop.abertos.size(), 2) << textos().toStdString();
        QStringList esperados{QDir(temporaria.path()).filePath(QStringLiteral("Exames realizados - dezembro.pdf")),
            QDir(temporaria.path()).filePath(QStringLiteral("fora da pasta.pdf"))};
        // Both lists are sorted, so the check is on which files were opened and not on their
        // order.
        std::sort(desktop.abertos.begin(), desktop.abertos.end());
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(desktop.abertos, esperados);
        // The recording desktop accepts whatever path it is given, so the files are also looked
        // for on disk to show that their content was fetched.
        for (const QString& aberto : desktop.abertos)
            EXPECT_TRUE(QFile::exists(aberto)) << aberto.toStdString();
        // This is where the "../" of the description would have led, two levels above the
        // temporary folder. The expected path above keeps just the last part, "fora da pasta.pdf",
        // inside it.
        EXPECT_FALSE(QFile::exists(QDir(temporaria.path()).filePath(QStringLiteral("../../fora da pasta.pdf"))));
    });
}
