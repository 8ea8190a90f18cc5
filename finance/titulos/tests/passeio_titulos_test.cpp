// "Movimentação > Contas a pagar/receber" walked as billing staff walk it, through
// the main window against the stand-in: the simple and the advanced search
// (a code with letters, the person, each date kind, no period, a category chosen
// and then cleared, the kind); a new title typed key by key with its checks in
// order and the fields a new title enables, saved, read back and reopened; an
// edit; movements (a partial payment, a partly paid title settled for what is
// open, an over-payment booked as interest, a refusal shown) with the title's row
// read again; attachments uploaded, listed and opened through the storage
// stand-in, refused before the title is stored; the log; the boleto of a
// receivable (its number drawn once, printed again) and of a payable; the undoing
// of a settlement; the payment receipt read back from its PDF; the cost-centre
// split. Screenshots of every tab go to build/test-output/finance/titulos.
#include "core/arquivos/armazenamento.h"
#include "core/forms/painelcampos.h"
#include "core/main/subsistema.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "finance/titulos/cadfinlancamento.h"
#include "finance/titulos/cadfinmovimento.h"
#include "finance/titulos/centrocusto.h"
#include "finance/titulos/motivodescricao.h"
#include "finance/titulos/pesquisaavancada.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "server/storage-standin/storage_standin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>

using namespace qvtest;
using namespace financetest;

namespace {

using Desktop = DesktopDoPasseio;

// Fixture of the walks below. A modal form has to be answered while the click that opens it is
// still running, so each helper that opens one registers its handler with QuandoModal() first,
// clicks next, and reads what the handler left once the click has returned. The checks then
// compare three places: the widgets, the message boxes recorded in caixas, and the rows that
// banco() reads straight from the database.
class PasseioTitulos : public Passeio, public CapturaPrevias {
public:
    void Configura(qv::appserver::Config& c) override
    {
        Passeio::Configura(c);
        c.fileStoreDir = dir.filePath(QStringLiteral("armazenamento"));
    }
    void TearDown() override
    {
        // Both print hooks are set through free functions and outlive the test that set them, and
        // one of them captures a local counter by reference. Clearing them here, and not at the
        // end of the test body, also covers a test that a failed ASSERT leaves early. The base is
        // torn down last.
        LiberaPrevias();
        qv::report::setPrintDialogHook({});
        qv::report::setPrinterSetupHook({});
        Passeio::TearDown();
    }
    static void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/titulos"), nome); }
    // The text of the latest message box. With no box recorded the index is -1, for which value()
    // gives an empty string instead of failing, so a comparison with an expected text reports a
    // plain mismatch.
    QString ultima() const { return mostradas().value(mostradas().size() - 1); }
    // Here i is the button's position in the group, the same number that ItemIndex() reports.
    static void opcao(qv::ui::TRadioGroup* g, int i) { marca(g->Button(i)); }

    // The search by its kind and text, as the keyboard gives it.
    static void pesquisa(TfrmCadFinLancamento* t, int tipo, const QString& texto)
    {
        // The kind's enum value doubles as the row in the combo box, so the enum and the combo's
        // items have to keep the same order.
        escolhe(t->cbxTipoPesquisa, t->cbxTipoPesquisa->itemText(tipo));
        digita(t->edtPesquisa, texto);
        // The focus goes back to the combo box before Return, so the search starts with the text
        // box already left, whereas pessoa() presses Return right after typing.
        foca(t->cbxTipoPesquisa);
        tecla(Qt::Key_Return);
    }
    // The advanced search, walked by `fn`, then "Pesquisar": the numbers found.
    QStringList avancada(TfrmCadFinLancamento* t, std::function<void(TfrmCadFinLancamentoPesquisaAvancada*)> fn)
    {
        // The expectations of a walk live inside `fn`. If the dialog did not open they would not
        // run and nothing would fail, so this flag proves that the handler was reached.
        bool andou = false;
        // The handler captures locals by reference, which holds only because the dialog opens and
        // closes within the clicaMenu() call below.
        QuandoModal(QStringLiteral("frmCadFinLancamentoPesquisaAvancada"), [&](QWidget* w) {
            andou = true;
            auto* a = qobject_cast<TfrmCadFinLancamentoPesquisaAvancada*>(w);
            fn(a);
            clica(a->btnPesquisar);
        });
        EXPECT_TRUE(clicaMenu(t->btnPesquisar, QStringLiteral("Pesquisa Avançada")));
        EXPECT_TRUE(andou);
        // The grid is read after the dialog has closed. Had it not opened, this would still be the
        // previous search's list, another reason for checking the flag first.
        return coluna(t->cxGridDados, QStringLiteral("LANNUMERO"));
    }
    // The company or professional picked in their search by its razão social.
    void pessoa(qv::ui::TcxButton* botao, const QString& razao)
    {
        // This also works from inside another form's handler: the advanced search calls it while
        // its own dialog is open, and the person's search then opens on top of it.
        QuandoModal(QStringLiteral("frmEmpresaProfissionalPesquisa"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmEmpresaProfissionalPesquisa*>(w);
            digita(p->edtPesquisa, razao);
            tecla(Qt::Key_Return);
            // The typed name may find several rows, so the row is picked by its full razão social
            // before OK.
            escolheLinha(p->grdDados, QStringLiteral("EMPRAZAOSOCIAL"), razao);
            clica(p->btnOK);
        });
        clica(botao);
    }
    // The title of that number found and opened with "Editar".
    static void edita(TfrmCadFinLancamento* t, const QString& numero)
    {
        pesquisa(t, TfrmCadFinLancamento::DescricaoTitulo, numero);
        // The search matches parts of a number too, so the row is chosen by its whole number;
        // otherwise "Editar" could open a neighbour.
        escolheLinha(t->cxGridDados, QStringLiteral("LANNUMERO"), numero);
        clica(t->btnAlterar);
        // A failed ASSERT returns from this helper only, and the calling test carries on with its
        // next step.
        ASSERT_EQ(t->pcDadosGerais->ActivePage(), t->tsManutencao);
    }
    // A movement posted through its dialog: the type, the value typed (empty keeps
    // the amount offered), "Liquidar Título" unticked when asked; the amount the
    // dialog offered.
    QString movimento(TfrmCadFinLancamento* t, const QString& tipo, const QString& valor, bool parcial = false)
    {
        // Stays empty if the dialog does not open, so a caller that compares the returned offer
        // with an amount fails there.
        QString oferecido;
        QuandoModal(QStringLiteral("frmFinMovimento"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmFinMovimento*>(w);
            // Read before anything is chosen or typed, since a typed value replaces the offer.
            oferecido = d->edtValorPago->text();
            escolhe(d->lcbTipoMovimento, tipo);
            if (!valor.isEmpty()) {
                foca(d->edtValorPago);
                // The offered amount is selected so that the typed one replaces it. Without this
                // the keys would be added to the text already there.
                d->edtValorPago->selectAll();
                digita(d->edtValorPago, valor);
            }
            // marca() is used here to take the tick off, so it is called only while the box is
            // ticked.
            if (parcial && d->chkLiquidarTitulo->isChecked())
                marca(d->chkLiquidarTitulo);
            clica(d->btnOK);
        });
        clica(t->btnNovoMovimento);
        return oferecido;
    }
    // Paid value, discount and interest in cents, then the settlement date cut to its first ten
    // characters, with "-" for an open title. Each column goes through COALESCE because a single
    // NULL would turn the whole joined text into NULL. A title with 500,00 paid and still open
    // reads "50000/0/0/-".
    QString estado(int titulo)
    {
        return banco(QStringLiteral("SELECT COALESCE(LANVALORPAGO, 0) || '/' || COALESCE(LANVALORDESCONTO, 0) || '/' "
                                    "|| COALESCE(LANVALORJUROS, 0) || '/' || COALESCE(substr(LANDATALIQUIDACAO, 1, "
                                    "10), '-') FROM FINLANCAMENTO WHERE LANCODIGO = ?"),
            {titulo})
            .toString();
    }
    // The text shown by the control bound to a field. Date and number editors may be spin boxes
    // and not line edits, so both kinds are tried. A missing control, or one of another kind,
    // gives an empty string, because qobject_cast of a null pointer is null.
    static QString campo(TfrmCadFinLancamento* t, QLatin1String f)
    {
        QWidget* w = t->CamposManutencao().Controle(f);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            return s->text();
        return QString();
    }
};

using Lan = catalogo::ArqFinanceiro::cdsLancamentoTitulo::Campo;

} // namespace

// The simple search by number and by code, and the advanced search by each of
// its filters.
TEST_F(PasseioTitulos, PesquisaSimplesEAvancada)
{
    abreTela("btnVisMovimentacao", "frmCadFinLancamento", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadFinLancamento*>(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Cadastro - Movimentação de Títulos"));
        EXPECT_EQ(t->cbxTipoPesquisa->currentText(), QStringLiteral("Descrição do Título"));
        EXPECT_TRUE(t->btnExcluir->isHidden());
        // A lower-case fragment has to find the upper-case numbers, and comparing the whole list
        // also fixes its order, from the highest number down.
        pesquisa(t, TfrmCadFinLancamento::DescricaoTitulo, QStringLiteral("nf 28"));
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("LANNUMERO")), QStringList({"NF 2803", "NF 2802", "NF 2801"}));
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("LANTIPODESC")),
            QStringList({"Recebimento", "Recebimento", "Recebimento"}));
        foto(t, QStringLiteral("lista.png"));
        // A code with letters searches code 0: nothing.
        pesquisa(t, TfrmCadFinLancamento::Codigo, QStringLiteral("12a"));
        EXPECT_EQ(t->cxGridDados->model()->rowCount(), 0);
        pesquisa(t, TfrmCadFinLancamento::Codigo, QStringLiteral("28503"));
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("LANNUMERO")), QStringList({"Aluguel 01/2027"}));

        // The kind.
        QStringList achados = avancada(t, [&](TfrmCadFinLancamentoPesquisaAvancada* a) {
            EXPECT_EQ(a->rgFiltroData->ItemIndex(), TfrmCadFinLancamentoPesquisaAvancada::SemPeriodo);
            // Item 2 leaves the kind open: the person's search below keeps it and finds a
            // receivable and a payable together. Item 0 restricts the list to payments.
            EXPECT_EQ(a->rgTipoLancamento->ItemIndex(), 2);
            EXPECT_FALSE(a->dteDataInicial->isEnabled());
            EXPECT_FALSE(a->dteDataFinal->isEnabled());
            foto(a, QStringLiteral("pesquisa_avancada.png"));
            opcao(a->rgTipoLancamento, 0);
        });
        for (const char* n : {"Aluguel 01/2027", "Honorários 12/2026", "Energia 11/2026"})
            EXPECT_TRUE(achados.contains(QString::fromUtf8(n))) << n;
        EXPECT_FALSE(achados.contains(QStringLiteral("NF 2801")));
        // The names above cover just a few titles. Going through the kind of every row also
        // catches a receivable that no name here mentions.
        for (const QString& k : coluna(t->cxGridDados, QStringLiteral("LANTIPODESC")))
            EXPECT_EQ(k, QStringLiteral("Pagamento"));

        // The person (the company's code stays with the dialog, its origin too).
        achados = avancada(t, [&](TfrmCadFinLancamentoPesquisaAvancada* a) {
            pessoa(a->btnPesquisarEmpresa, QStringLiteral("Construtora Horizonte Ltda"));
            EXPECT_EQ(a->edtEmpresa->text(), QStringLiteral("Construtora Horizonte Ltda"));
            // The dialog keeps codes beside the name it shows. A new title given this same company
            // is stored with the same pair, EMPCODIGO 3 and LANORIGEMCADASTRO 2, as the next test
            // reads back.
            EXPECT_EQ(a->iEmpCodigo, 3);
            EXPECT_EQ(a->iOrigem, 2);
        });
        // One receivable and one payable of the same company, so the person's filter does not
        // depend on the kind.
        EXPECT_TRUE(achados.contains(QStringLiteral("NF 2803")));
        EXPECT_TRUE(achados.contains(QStringLiteral("Energia 11/2026")));
        EXPECT_FALSE(achados.contains(QStringLiteral("NF 2801")));

        // Each date kind over a period typed key by key.
        const struct {
            // Each case holds the index of the date kind, the first and last day as eight digits
            // without separators, the titles that must be found and those that must not. A title
            // in neither list may appear without failing the case.
            int tipo;
            const char *inicio, *fim;
            QStringList com, sem;
        } periodos[] = {
            {TfrmCadFinLancamentoPesquisaAvancada::DataDespesa, "20112026", "26112026", {"NF 2803", "Energia 11/2026"},
                {"NF 2801", "NF 2802"}},
            {TfrmCadFinLancamentoPesquisaAvancada::DataInclusao, "01122026", "02122026", {"NF 2801", "NF 2802"},
                {"NF 2803"}},
            {TfrmCadFinLancamentoPesquisaAvancada::DataVencimento, "01122026", "10122026",
                {"NF 2803", "Energia 11/2026"}, {"NF 2801", "NF 2802"}},
            {TfrmCadFinLancamentoPesquisaAvancada::DataLiquidacao, "01122026", "31122026",
                {"NF 2803", "Energia 11/2026"}, {"NF 2801", "NF 2802", "Aluguel 01/2027"}},
        };
        // Each round opens the dialog anew, and the person chosen before must not linger: NF 2801,
        // left out by the person's search, is expected again under the inclusion date.
        for (const auto& p : periodos) {
            SCOPED_TRACE(p.tipo);
            achados = avancada(t, [&](TfrmCadFinLancamentoPesquisaAvancada* a) {
                opcao(a->rgFiltroData, p.tipo);
                // The date boxes are disabled until a date kind is chosen, so the kind has to be
                // set before the dates are typed.
                EXPECT_TRUE(a->dteDataInicial->isEnabled());
                digita(a->dteDataInicial, QString::fromLatin1(p.inicio));
                digita(a->dteDataFinal, QString::fromLatin1(p.fim));
                // Leaves the final date, so its text is complete before the helper clicks
                // "Pesquisar".
                tab();
            });
            for (const QString& n : p.com)
                EXPECT_TRUE(achados.contains(n)) << n.toStdString();
            for (const QString& n : p.sem)
                EXPECT_FALSE(achados.contains(n)) << n.toStdString();
        }
        // No period: the dates typed are ignored.
        achados = avancada(t, [&](TfrmCadFinLancamentoPesquisaAvancada* a) {
            // A kind is chosen first only to enable the boxes. The period typed, two days of
            // January 2020, fits none of the titles expected below, so finding them shows that
            // going back to no period really drops the dates.
            opcao(a->rgFiltroData, TfrmCadFinLancamentoPesquisaAvancada::DataVencimento);
            digita(a->dteDataInicial, QStringLiteral("01012020"));
            digita(a->dteDataFinal, QStringLiteral("02012020"));
            opcao(a->rgFiltroData, TfrmCadFinLancamentoPesquisaAvancada::SemPeriodo);
            EXPECT_FALSE(a->dteDataInicial->isEnabled());
        });
        for (const char* n : {"NF 2801", "NF 2803", "Aluguel 01/2027"})
            EXPECT_TRUE(achados.contains(QString::fromUtf8(n))) << n;
        // A category chosen, then chosen and cleared.
        const QString exames = QStringLiteral("Receitas > Serviços de Saúde Ocupacional > Exames Ocupacionais");
        achados = avancada(t, [&](TfrmCadFinLancamentoPesquisaAvancada* a) { escolhe(a->lcbCategoria, exames); });
        EXPECT_TRUE(achados.contains(QStringLiteral("NF 2801")));
        EXPECT_TRUE(achados.contains(QStringLiteral("NF 2803")));
        EXPECT_FALSE(achados.contains(QStringLiteral("NF 2802")));
        achados = avancada(t, [&](TfrmCadFinLancamentoPesquisaAvancada* a) {
            escolhe(a->lcbCategoria, exames);
            // The empty entry clears the choice. NF 2802, which the category alone had left out,
            // must then come back.
            escolhe(a->lcbCategoria, QString());
        });
        EXPECT_TRUE(achados.contains(QStringLiteral("NF 2802")));
        EXPECT_TRUE(achados.contains(QStringLiteral("Aluguel 01/2027")));
        clica(t->btnFechar);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// A new title: movements and attachments refused until it is stored, the checks
// of "Gravar" in their order, the fields only a new title enables; typed key by
// key, saved, read back, reopened and edited.
TEST_F(PasseioTitulos, NovoTituloChecadoGravadoReabertoEditado)
{
    abreTela("btnVisMovimentacao", "frmCadFinLancamento", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadFinLancamento*>(w);
        clica(t->btnIncluir);
        ASSERT_EQ(t->pcDadosGerais->ActivePage(), t->tsManutencao);
        EXPECT_TRUE(t->rgTipoLancamento->isEnabled());
        // Amounts and the expense date can be typed while the title is new. After it is stored the
        // face value is locked, as the reopening below checks.
        for (QLatin1String f : {Lan::LANVALOR, Lan::LANVALORDESCONTO, Lan::LANVALORACRESCIMO, Lan::LANDATADESPESA})
            EXPECT_TRUE(t->CamposManutencao().Controle(f)->isEnabled()) << f.data();
        // These come from movements or from drawing a boleto. The titles' provider refuses a
        // client that writes them, so the form must not offer them even on a new title.
        for (QLatin1String f : {Lan::LANVALORPAGO, Lan::LANDATALIQUIDACAO, Lan::LANNUMEROBOLETO, Lan::LANVALORJUROS})
            EXPECT_FALSE(t->CamposManutencao().Controle(f)->isEnabled()) << f.data();
        caixas.clear();
        clica(t->btnNovoMovimento);
        EXPECT_EQ(
            ultima(), QStringLiteral("Atenção, conclua o lançamento do título para em seguida realizar lançamentos !"));
        // Bringing the attachments to the front is enough for a first message. The button clicked
        // after it has a text of its own, so both are checked.
        paraFrente(t->grdComprovantes);
        EXPECT_EQ(ultima(), QStringLiteral("Antes de incluir o comprovante, finalize o cadastro do Título !"));
        clica(t->btnNovoComprovante);
        EXPECT_EQ(
            ultima(), QStringLiteral("Atenção, conclua o lançamento do título para em seguida lançar o comprovante !"));

        // Clicks "Gravar" and expects one refusal. The boxes are cleared first, so a save that
        // says nothing leaves ultima() empty and fails instead of matching an older text. After
        // each call only the field just asked for is filled, so the next message proves the order
        // of the checks.
        auto grava = [&](const char* esperado) {
            caixas.clear();
            clica(t->btnGravar);
            EXPECT_EQ(ultima(), QString::fromUtf8(esperado));
        };
        grava("Informe o Número do Título !");
        // Typed in lower case and turned to capitals by the field. The queries below look the
        // title up as 'NF 2890' and depend on that.
        digita(t->edtLanNumero, QStringLiteral("nf 2890"));
        EXPECT_EQ(t->edtLanNumero->text(), QStringLiteral("NF 2890"));
        grava("Informe o Tipo do Lançamento !");
        // Button 1 is the receivable, stored as 'R'.
        opcao(t->rgTipoLancamento, 1);
        grava("Informe a Categoria !");
        escolhe(t->lcbCategoria, QStringLiteral("Receitas > Serviços de Saúde Ocupacional"));
        grava("Informe a Conta Corrente !");
        escolhe(t->lcbContaCorrente, QStringLiteral("Banco do Brasil - Conta Movimento"));
        grava("Informe a Empresa !");
        pessoa(t->btnPesquisarEmpresa, QStringLiteral("Construtora Horizonte Ltda"));
        EXPECT_EQ(t->edtEmpresa->text(), QStringLiteral("Construtora Horizonte Ltda"));
        grava("Informe o Valor do Título !");
        digita(t->CamposManutencao().Controle(Lan::LANDATADESPESA), QStringLiteral("10122026"));
        digita(t->CamposManutencao().Controle(Lan::LANDATAVENCIMENTO), QStringLiteral("15012027"));
        // Typed with a decimal comma and stored in cents: 1234,56 becomes 123456.
        digita(t->CamposManutencao().Controle(Lan::LANVALOR), QStringLiteral("1234,56"));
        tab();
        foto(t, QStringLiteral("novo_titulo.png"));
        // Drops the refusals collected so far, so that the text printed if the save fails is the
        // save's own.
        caixas.clear();
        clica(t->btnGravar);
        // A successful save goes back to the list's tab; a refused one would leave the form on the
        // title.
        EXPECT_EQ(t->pcDadosGerais->ActivePage(), t->tsCadastro) << textos().toStdString();
        // The whole row joined into one text: R, 123456 cents, category 22501, account 22500,
        // company 3 of origin 2, both dates, nothing paid and nucleus 1. The last was not typed
        // but filled in by the program. COALESCE guards the paid value, since a NULL there would
        // empty the whole text.
        EXPECT_EQ(banco(QStringLiteral("SELECT LANTIPO || '|' || LANVALOR || '|' || CATCODIGO || '|' || CCOCODIGO || "
                                       "'|' || EMPCODIGO || '|' || LANORIGEMCADASTRO || '|' || substr(LANDATADESPESA, "
                                       "1, 10) || '|' || substr(LANDATAVENCIMENTO, 1, 10) || '|' || COALESCE("
                                       "LANVALORPAGO, 0) || '|' || NUCCODIGO FROM FINLANCAMENTO WHERE LANNUMERO = "
                                       "'NF 2890'"))
                      .toString(),
            QStringLiteral("R|123456|22501|22500|3|2|2026-12-10|2027-01-15|0|1"));

        // Reopened: what it shows; the face value and the kind no longer typed.
        edita(t, QStringLiteral("NF 2890"));
        EXPECT_EQ(campo(t, Lan::LANVALOR), QStringLiteral("1.234,56"));
        EXPECT_EQ(t->edtEmpresa->text(), QStringLiteral("Construtora Horizonte Ltda"));
        EXPECT_EQ(t->lcbCategoria->currentText(), QStringLiteral("Receitas > Serviços de Saúde Ocupacional"));
        EXPECT_FALSE(t->rgTipoLancamento->isEnabled());
        EXPECT_FALSE(t->CamposManutencao().Controle(Lan::LANVALOR)->isEnabled());
        // The counterpart of the refusals at the start: once the title is stored, its attachments
        // are open.
        EXPECT_TRUE(t->grdComprovantes->isEnabled());
        digita(t->CamposManutencao().Controle(Lan::LANDATAVENCIMENTO), QStringLiteral("20012027"));
        digita(t->CamposManutencao().Controle(Lan::LANOBS), QStringLiteral("Segunda via enviada"));
        tab();
        clica(t->btnGravar);
        // The face value is read along with the two edited fields to show that the edit left it at
        // 123456.
        EXPECT_EQ(banco(QStringLiteral("SELECT substr(LANDATAVENCIMENTO, 1, 10) || '|' || LANOBS || '|' || LANVALOR "
                                       "FROM FINLANCAMENTO WHERE LANNUMERO = 'NF 2890'"))
                      .toString(),
            QStringLiteral("2027-01-20|Segunda via enviada|123456"));
        clica(t->btnFechar);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Movements through the dialog: the partly paid title is offered what is open and
// settled by it; the row shows its new paid value and settlement date at once;
// a partial payment, then an over-payment booked as interest; a movement on a
// settled title refused with the server's text.
TEST_F(PasseioTitulos, MovimentosComATitulosRelidos)
{
    // The dialog dates a movement today, by the program clock.
    const QDate hoje = qv::sys::Clock::today();
    // The same day in two spellings: ISO as the database keeps it, and day/month/year as the form
    // and the log show it.
    const QString iso = hoje.toString(Qt::ISODate), br = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    abreTela("btnVisMovimentacao", "frmCadFinLancamento", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadFinLancamento*>(w);
        edita(t, QStringLiteral("NF 2802"));
        paraFrente(t->grdMovimentos);
        EXPECT_EQ(t->grdMovimentos->model()->rowCount(), 2);
        foto(t, QStringLiteral("lancamentos.png"));
        caixas.clear();
        // The title is worth 1.000,00 with 400,00 already paid, so 600,00 is offered. The empty
        // value accepts that offer.
        EXPECT_EQ(movimento(t, QStringLiteral("Baixa"), QString()), QStringLiteral("600,00"));
        EXPECT_EQ(mostradas().size(), 0) << textos().toStdString();
        EXPECT_EQ(estado(28501), QStringLiteral("100000/0/0/") + iso);
        // Read from the form that is still open, with no new search: the title must have been
        // fetched again after the movement.
        EXPECT_EQ(campo(t, Lan::LANVALORPAGO), QStringLiteral("1.000,00"));
        EXPECT_EQ(campo(t, Lan::LANDATALIQUIDACAO), br);
        // One row more, not two: the payment equals the open amount, so there is no difference to
        // book as a movement of its own.
        EXPECT_EQ(t->grdMovimentos->model()->rowCount(), 3);
        // Settled: another settlement is refused by the server, its text shown.
        caixas.clear();
        // The dialog still opens for a settled title. The refusal comes from the server, and the
        // form has to pass its text on.
        movimento(t, QStringLiteral("Baixa"), QStringLiteral("10,00"));
        EXPECT_TRUE(ultima().contains(QStringLiteral("já está liquidado"))) << textos().toStdString();
        paraFrente(t->grdLog);
        // The log names this payment, 600,00, not the 1.000,00 paid in all.
        EXPECT_TRUE(coluna(t->grdLog, QStringLiteral("LLGDESCRICAOLOG"))
                        .contains(QStringLiteral("Título liquidado em %1: pago 600,00 (Baixa)").arg(br)));
        foto(t, QStringLiteral("log.png"));
        clica(t->btnCancelar);

        // A partial payment, then more than is open: interest.
        edita(t, QStringLiteral("NF 2801"));
        paraFrente(t->grdMovimentos);
        // An inclusion of 1,00 moves no amount: the next dialog still offers the full 1.500,00.
        EXPECT_EQ(
            movimento(t, QStringLiteral("Inclusão de título"), QStringLiteral("1,00")), QStringLiteral("1.500,00"));
        // With "Liquidar Título" left ticked, 500,00 would settle the title and book the missing
        // 1.000,00 as discount. Unticked, it stays a partial payment and the title remains open.
        EXPECT_EQ(movimento(t, QStringLiteral("Baixa"), QStringLiteral("500,00"), true), QStringLiteral("1.500,00"));
        EXPECT_EQ(estado(28500), QStringLiteral("50000/0/0/-"));
        caixas.clear();
        // 1.500,00 less 500,00 leaves 1.000,00 on offer. Paying 1.100,00 settles the title with
        // 100,00 of interest, so the paid value becomes 160000 cents, above the face value.
        EXPECT_EQ(movimento(t, QStringLiteral("Baixa"), QStringLiteral("1100,00")), QStringLiteral("1.000,00"));
        EXPECT_TRUE(textos().contains(QStringLiteral("diferença será lançaca como juros"))) << textos().toStdString();
        EXPECT_EQ(estado(28500), QStringLiteral("160000/0/10000/") + iso);
        EXPECT_EQ(campo(t, Lan::LANVALORJUROS), QStringLiteral("100,00"));
        clica(t->btnCancelar);
        clica(t->btnFechar);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Attachments through the storage stand-in: uploaded, listed, opened; a type that
// is not a document or picture kept, not opened.
TEST_F(PasseioTitulos, ComprovantesEnviadosListadosAbertos)
{
    qv::standin::StorageStandin storage(dir.filePath(QStringLiteral("armazenamento")), dir.filePath("empresas"));
    ASSERT_GT(storage.start(), 0);
    DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    Desktop desktop;
    // Declared after `desktop`, so it is destroyed first and the replaced desktop is not left
    // pointing at a dead object. While it lives, opened files are listed in `desktop.abertos` and
    // no real viewer starts.
    qv::sys::ScopedDesktop usaDesktop(desktop);
    QDir().mkpath(dir.filePath(QStringLiteral("origem")));
    const QString pdf = dir.filePath(QStringLiteral("origem/comprovante pix.pdf"));
    const QString exe = dir.filePath(QStringLiteral("origem/programa.exe"));
    // Both files get the same bytes, so the different treatment below can come only from their
    // names.
    for (const QString& f : {pdf, exe}) {
        QFile arq(f);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write("%PDF-1.4\n% comprovante\n");
    }
    QString escolhido = pdf;
    // Stands in for the file dialog. It reads `escolhido` by reference, so assigning another path
    // later changes what the next click picks.
    TfrmCadFinLancamento::EscolheArquivo() = [&](QWidget*) { return escolhido; };
    abreTela("btnVisMovimentacao", "frmCadFinLancamento", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadFinLancamento*>(w);
        edita(t, QStringLiteral("NF 2803"));
        paraFrente(t->grdComprovantes);
        EXPECT_EQ(t->grdComprovantes->model()->rowCount(), 0);
        clica(t->btnNovoComprovante);
        ASSERT_EQ(t->grdComprovantes->model()->rowCount(), 1) << textos().toStdString();
        EXPECT_EQ(coluna(t->grdComprovantes, QStringLiteral("LCPDESCRICAO")),
            QStringList({QStringLiteral("comprovante pix.pdf")}));
        // The title's attachment and the stored file are separate rows tied by a GUID. The file's
        // row points back through the table's name and the title's code, and the extension is kept
        // with its dot.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT c.LCPEXTENCAO || '|' || a.ARQTABELA || '|' || a.ARQCHAVE1 FROM "
                                 "FINLANCAMENTOCOMP c JOIN NUCARQUIVO a ON a.ARQGUID = c.LCPGUID WHERE c.LANCODIGO "
                                 "= 28502"))
                .toString(),
            QStringLiteral(".pdf|FINLANCAMENTO|28502"));
        foto(t, QStringLiteral("comprovantes.png"));
        clica(t->btnVisualizarArquivo);
        ASSERT_EQ(desktop.abertos.size(), 1) << textos().toStdString();
        EXPECT_TRUE(desktop.abertos.first().endsWith(QStringLiteral("/comprovante pix.pdf")));
        EXPECT_TRUE(desktop.abertos.first().startsWith(QDir::tempPath()));
        escolhido = exe;
        clica(t->btnNovoComprovante);
        // Two attachments are listed now, so the one to open is selected explicitly.
        escolheLinha(t->grdComprovantes, QStringLiteral("LCPDESCRICAO"), QStringLiteral("programa.exe"));
        caixas.clear();
        clica(t->btnVisualizarArquivo);
        // Still the one from before: the program was uploaded and listed, but nothing new reached
        // the desktop.
        EXPECT_EQ(desktop.abertos.size(), 1);
        EXPECT_TRUE(ultima().contains(QStringLiteral("não foi aberto"))) << textos().toStdString();
        clica(t->btnCancelar);
        clica(t->btnFechar);
    });
    // The function is shared by all instances of the form and holds a reference to a local of this
    // test, so it is taken out before that local is gone.
    TfrmCadFinLancamento::EscolheArquivo() = nullptr;
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Opções": the boleto of a receivable (number drawn once, printed again) and of
// a payable; undoing a settlement (open title, cancelled, done); the receipt.
TEST_F(PasseioTitulos, OpcoesBoletoDesfazerRecibo)
{
    int impressoes = 0;
    // Answers the print dialog with yes and counts how often it was asked, which gives the number
    // of prints.
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++impressoes;
        return true;
    });
    const QString impresso = dir.filePath(QStringLiteral("boleto.pdf"));
    // Sends the print job to a PDF file, so no printer is needed.
    qv::report::setPrinterSetupHook([impresso](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impresso);
    });
    CapturaDoModulo([this](int n) { return dir.filePath(QStringLiteral("recibo%1.pdf").arg(n)); });
    abreTela("btnVisMovimentacao", "frmCadFinLancamento", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadFinLancamento*>(w);
        pesquisa(t, TfrmCadFinLancamento::DescricaoTitulo, QStringLiteral("NF 1508"));
        // The menu acts on the title selected in the list, so a single row makes certain which one
        // that is.
        ASSERT_EQ(t->cxGridDados->model()->rowCount(), 1);
        caixas.clear();
        ASSERT_TRUE(clicaMenu(t->btnOpcoes, QStringLiteral("Gerar/Imprimir Boleto")));
        // Looked at here as well as at the end, because a later clear() would discard a failure of
        // this first boleto.
        EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
        const int numero
            = banco(QStringLiteral("SELECT LANNUMEROBOLETO FROM FINLANCAMENTO WHERE LANCODIGO = 27007")).toInt();
        EXPECT_GT(numero, 0);
        EXPECT_EQ(impressoes, 1);
        ASSERT_TRUE(clicaMenu(t->btnOpcoes, QStringLiteral("Gerar/Imprimir Boleto")));
        // The second print must reuse the stored number. The single "Boleto gerado" line in the
        // log checks the same from the other side: two prints, one number drawn.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT LANNUMEROBOLETO FROM FINLANCAMENTO WHERE LANCODIGO = 27007")).toInt(), numero);
        EXPECT_EQ(impressoes, 2);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINTITULOLOG WHERE LANCODIGO = 27007 AND "
                                       "LLGDESCRICAOLOG LIKE 'Boleto gerado%'"))
                      .toInt(),
            1);
        pesquisa(t, TfrmCadFinLancamento::DescricaoTitulo, QStringLiteral("Aluguel 01/2027"));
        caixas.clear();
        clicaMenu(t->btnOpcoes, QStringLiteral("Gerar/Imprimir Boleto"));
        EXPECT_EQ(ultima(), QStringLiteral("Só é possível gerar boleto para título de recebimento."));

        // Undoing a settlement: an open title is refused and asks no reason.
        bool pediu = false;
        caixas.clear();
        clicaMenu(t->btnOpcoes, QStringLiteral("Desfazer Liquidação"));
        EXPECT_EQ(ultima(), QStringLiteral("Titulo selecionado não está liquidado"));
        pesquisa(t, TfrmCadFinLancamento::DescricaoTitulo, QStringLiteral("NF 2803"));
        // First round: the reason's dialog is cancelled, and the settlement must stay as it was.
        QuandoModal(QStringLiteral("frmMotivoDescricao"), [&](QWidget* m) {
            pediu = true;
            clica(qobject_cast<TfrmMotivoDescricao*>(m)->btnCancelar);
        });
        clicaMenu(t->btnOpcoes, QStringLiteral("Desfazer Liquidação"));
        EXPECT_TRUE(pediu);
        EXPECT_EQ(estado(28502), QStringLiteral("80000/0/0/2026-12-05"));
        // Second round, with a new handler for the second opening. A blank reason is refused with
        // the dialog still open, so the same handler can go on to type one and confirm.
        QuandoModal(QStringLiteral("frmMotivoDescricao"), [&](QWidget* m) {
            auto* d = qobject_cast<TfrmMotivoDescricao*>(m);
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_EQ(ultima(), QStringLiteral("Motivo inválido!"));
            digita(d->mmoMotivo, QStringLiteral("Pago em duplicidade"));
            foto(d, QStringLiteral("motivo.png"));
            clica(d->btnGravar);
        });
        caixas.clear();
        clicaMenu(t->btnOpcoes, QStringLiteral("Desfazer Liquidação"));
        EXPECT_EQ(ultima(), QStringLiteral("Liquidaçao removida com sucesso!"));
        caixas.clear(); // the blank reason's warning above was expected
        EXPECT_EQ(estado(28502), QStringLiteral("0/0/0/-"));
        // The cell is read from the list as it stands, without searching again, so the row itself
        // must have been refreshed.
        EXPECT_TRUE(t->cxGridDados->Texto(0, Lan::LANDATALIQUIDACAO).isEmpty());
        // The log cuts long texts into lines of 100 characters and only the last line is read
        // here. A much longer reason would be split over two rows and this match would fail.
        EXPECT_TRUE(banco(QStringLiteral("SELECT LLGDESCRICAOLOG FROM FINTITULOLOG WHERE LANCODIGO = 28502 ORDER BY "
                                         "LLGCODIGO DESC LIMIT 1"))
                        .toString()
                        .contains(QStringLiteral("Motivo: Pago em duplicidade")));

        // The receipt of a settled payable: the address line and the value in words.
        pesquisa(t, TfrmCadFinLancamento::DescricaoTitulo, QStringLiteral("Energia 11/2026"));
        clicaMenu(t->btnOpcoes, QStringLiteral("Imprimir Recibo"));
        ASSERT_EQ(previas, 1) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("ValorPorExtenso")),
            QStringLiteral("Trezentos e Sessenta reais e Cinquenta centavos"));
        // Text taken from a PDF carries the page's line breaks and gaps. simplified() reduces each
        // run of white space to one space, so a wrapped phrase still matches.
        const QString texto = pdfTexto(ultimoPdf).simplified();
        EXPECT_TRUE(texto.contains(QStringLiteral("R$ 360,50"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("(Trezentos e Sessenta reais e Cinquenta centavos)")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(variaveis.value(QStringLiteral("Endereco")).simplified())) << texto.toStdString();
        // An empty address would pass the check above, since every text contains the empty one.
        // Asking for the separator rules that out.
        EXPECT_TRUE(variaveis.value(QStringLiteral("Endereco")).contains(QStringLiteral(" - ")));
        // Makes a picture of the receipt for the eye. The exit code is not looked at, so a machine
        // without pdftoppm lacks the picture but does not fail the test.
        QProcess::execute(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                ultimoPdf, qv::testing::outputDir(QStringLiteral("finance/titulos")) + QStringLiteral("/recibo")});
        clica(t->btnFechar);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The cost-centre split of a title: a value typed turns into its percentage, the
// cents add up at 100 %, closing without 100 % asks, a delete asks first.
TEST_F(PasseioTitulos, RateioCentroCusto)
{
    abreTela("btnVisMovimentacao", "frmCadFinLancamento", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadFinLancamento*>(w);
        edita(t, QStringLiteral("Honorários 12/2026"));
        EXPECT_EQ(t->edtCentroCusto->text(), QStringLiteral("Audiometria, Clínica"));
        bool abriu = false;
        QuandoModal(QStringLiteral("frmCadFinLancamentoCentroCusto"), [&](QWidget* c) {
            abriu = true;
            auto* d = qobject_cast<TfrmCadFinLancamentoCentroCusto*>(c);
            // 33,3333 % and 66,6667 % of 2.000,00: 666,67 and 1.333,33.
            EXPECT_EQ(coluna(d->grdCentroCusto, QStringLiteral("CalcValor")),
                QStringList({QStringLiteral("666,67"), QStringLiteral("1.333,33")}));
            // The two shares are rounded in opposite directions, 666,666 up and 1.333,334 down, so
            // together they still give exactly 2.000,00.
            EXPECT_EQ(d->lblTotalPercentual->text(), QStringLiteral("100,00 %"));
            foto(d, QStringLiteral("centro_custo.png"));
            // Deleting asks first: No keeps the row.
            caixas.answer(qv::No);
            escolheLinha(d->grdCentroCusto, QStringLiteral("CCUDESCRICAO"), QStringLiteral("Clínica"));
            clica(d->btnExcluir);
            EXPECT_EQ(d->grdCentroCusto->model()->rowCount(), 2);
            // The "No" given above served one question only. This click on the row still selected
            // is answered with yes and deletes it.
            clica(d->btnExcluir);
            EXPECT_EQ(d->grdCentroCusto->model()->rowCount(), 1);
            // The deletion is in the database while the dialog is still open; it does not wait for
            // the dialog or the title to be saved.
            EXPECT_EQ(
                banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTOCENTROCUSTO WHERE LANCODIGO = 28504")).toInt(),
                1);
            // A value typed: its percentage of the title.
            QuandoModal(QStringLiteral("frmCadFinLancamentoCentroCustoManut"), [&](QWidget* m) {
                auto* r = qobject_cast<TfrmCadFinLancamentoCentroCustoManut*>(m);
                escolhe(r->lcbCentroCusto, QStringLiteral("Administrativo"));
                foca(r->edtValor);
                r->edtValor->selectAll();
                digita(r->edtValor, QStringLiteral("500,00"));
                // Leaving the value is what works out the percentage: 500,00 of 2.000,00 is 25 %.
                tab();
                EXPECT_EQ(r->edtPercentual->text(), QStringLiteral("25,0000"));
                foto(r, QStringLiteral("centro_custo_linha.png"));
                clica(r->btnGravar);
            });
            clica(d->btnNovo);
            // Percentages are stored as whole numbers with four decimals, so 25,0000 % is 250000.
            EXPECT_EQ(banco(QStringLiteral("SELECT LCCPERCENTUAL FROM FINLANCAMENTOCENTROCUSTO WHERE LANCODIGO = 28504 "
                                           "AND CCUCODIGO = 22500"))
                          .toLongLong(),
                250000);
            // The remaining 33,3333 % plus the new 25,0000 % make 58,3333 %, shown with two
            // decimals.
            EXPECT_EQ(d->lblTotalPercentual->text(), QStringLiteral("58,33 %"));
            // Not 100 %: closing asks; No keeps it open, Yes closes.
            caixas.clear();
            // Again for one question only: the first click on "Sair" is answered with no, the
            // second with yes.
            caixas.answer(qv::No);
            clica(d->btnSair);
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(textos().contains(QStringLiteral("não somam 100%"))) << textos().toStdString();
            clica(d->btnSair);
        });
        clica(t->btnCentroCusto);
        EXPECT_TRUE(abriu);
        // The title's field is put together again from the rows once the dialog has closed:
        // Clínica is gone and Administrativo stands last.
        EXPECT_EQ(t->edtCentroCusto->text(), QStringLiteral("Audiometria, Administrativo"));
        clica(t->btnCancelar);
        clica(t->btnFechar);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
