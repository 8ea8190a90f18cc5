// The walk-in receipts and the exports to the external accounting system,
// walked as their users walk them through the program's main window against
// the stand-in: "Emissão" (both searches, receipted rows painted, the
// selections it refuses, the receipt dialog with its question and payment
// kinds, an issue read back from the stand-in with its billing entry, the
// receipt's PDF read with pdftotext, the reprint and the list of issued
// receipts in both orders), "Exportar Pessoas" (partners inserted, then
// updated) and "Exportar Faturas" (receivables, invoices with their linked
// rows, a refused invoice undone alone).
#include "core/main/subsistema.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "documents/subsistema.h"
#include "esocial/subsistema.h"
#include "finance/exportacao/exportamovimentos.h"
#include "finance/exportacao/exportapessoas.h"
#include "finance/recibos/recibocadastro.h"
#include "finance/recibos/reciboemissao.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "medicine/subsistema.h"
#include "platform/data/formatting.h"
#include "platform/report/preview.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace qvtest;
using namespace financetest;
using qv::data::Decimal;

namespace {

// Runs pdftotext with "-" as the output file so the text comes back on standard output. The
// -layout option keeps a table row on one line, and simplified() then turns runs of spaces and
// line breaks into single spaces, which is why the tests can look for a whole row such as "Joana
// Prado Exame Clínico <date> 80,00". If the tool gives no output the result is an empty string,
// and the contains() checks on the expected text fail.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Renders the PDF with pdftoppm at 70 dpi into the output folder of the receipts. The last
// argument is a file name prefix, to which the tool adds the page number and the extension. The
// outcome of the process is not looked at, so a missing image does not fail a test.
void pngDoPdf(const QString& arquivo, const QString& base)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), arquivo,
            qv::testing::outputDir(QStringLiteral("finance/recibos")) + '/' + base});
    p.waitForFinished(30000);
}

// The same text form serves both for what is typed in the date fields and for what is expected in
// fields and PDFs, so the two sides of a comparison cannot differ in format.
QString data(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Fixture shared by the three window walks. It seeds rows through executa, finds and selects grid
// rows by exam code, and turns each finished preview into an entry of previas, so a test can judge
// a printed report by its text. GoogleTest builds a new fixture for each test, so previas starts
// empty and its size counts the prints of that test alone.
class PasseioRecibos : public Passeio {
public:
    void Registra() override
    {
        RegistraSubsistemas({qv::risk::RegistraSubsistema, qv::medicine::RegistraSubsistema,
            qv::esocial::RegistraSubsistema, qv::documents::RegistraSubsistema});
    }
    void SetUp() override
    {
        Passeio::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone. Without this
        // check the set-up would go on and install the hook over a window that may not have been
        // prepared.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(temp.isValid());
        // The previews are written as PDFs (kept beside the screenshots) and closed.
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            // A call made while the report is still being prepared adds nothing to previas. The
            // tests compare the size of that list with exact counts, so an extra entry would shift
            // the indexes they read.
            if (w.preparing())
                return;
            // The number is taken before the text is appended, hence the +1; the image name below
            // is built after the append and uses the plain size. The first preview of a test
            // therefore gives previa-1.pdf and an image base ending in -1.
            const QString pdf = temp.filePath(QStringLiteral("previa-%1.pdf").arg(previas.size() + 1));
            w.exportPdfTo(pdf);
            previas << textoPdf(pdf);
            const QString nome
                = QStringLiteral("%1-%2")
                      .arg(QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()))
                      .arg(previas.size());
            pngDoPdf(pdf, nome);
            // Closing the preview from the hook lets the print command return to the test. The
            // text and the image are taken first, while the window is still there to export.
            w.accept();
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away; a preview
        // opened later would otherwise write to a destroyed previas and temp.
        qv::report::setPreviewHook(nullptr);
        Passeio::TearDown();
    }
    static void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/recibos"), nome); }
    // Every box shown, the printer notice included.
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    // The walk-in companies of the walk, their employees and their prices;
    // each company's exams are added by the walk.
    void empresasBalcao()
    {
        executa(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, EMPATIVA) "
            "VALUES (29500, 1, 3, 'Mercearia Sol Nascente Ltda', 'Sol Nascente', '11444777000161', 1), "
            "(29501, 1, 3, 'Oficina Dois Irmãos Ltda', 'Dois Irmãos', '22333444000181', 1)"));
        executa(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSTATUS) VALUES "
                               "(29500, 29500, 1, 'Joana Prado', 1), (29501, 29500, 1, 'Carlos Prado', 1), "
                               "(29502, 29501, 1, 'Marcos Teixeira', 1)"));
        executa(QStringLiteral("INSERT INTO EMPEXAME (EMPCODIGO, EXACODIGO, EXAVALORCLIENTE) VALUES "
                               "(29500, 503, 80.0), (29500, 509, 50.0), (29501, 503, 65.0)"));
    }
    // Inserts an exam of code 503 referred and performed on the same day. With recibo left at its
    // default, an invalid QVariant, the exam counts as open and can be receipted; with a number it
    // belongs to that receipt. The exam type 1 is what the receipt dialog later shows as "Exame
    // Admissional".
    void exameClinico(int fea, int funcionario, const QDate& dia, const QVariant& recibo = {})
    {
        const QString d = dia.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
        executa(QStringLiteral("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, EXACODIGO, FEADATA, "
                               "FEADATAREALIZADO, FEATIPOEXAME, FEARECIBO) VALUES (?, ?, 503, ?, ?, 1, ?)"),
            {fea, funcionario, d, d, recibo});
    }
    // Counterpart for the complementary exams, which live in another table with other date columns
    // and take the exam code as a parameter. Use a fea not used by a clinical exam of the same
    // test: both kinds are listed in one grid and are looked up there by that code.
    void exameComplementar(int fea, int funcionario, int exame, const QDate& dia, const QVariant& recibo = {})
    {
        const QString d = dia.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
        executa(QStringLiteral("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEADTENCAMINHADO, "
                               "FEADTREALIZADO, FEATIPOEXAME, FEARECIBO) VALUES (?, ?, ?, ?, ?, 1, ?)"),
            {fea, funcionario, exame, d, d, recibo});
    }
    // Writes the RECIBO row alone, as paid in cash at 10:00 of the day. The exams it covers are
    // tied to it by passing the same number to exameClinico or exameComplementar. The value is in
    // reais, 65.0 for 65,00, while the billing table holds cents.
    void recibo(int numero, int empresa, double valor, const QDate& dia)
    {
        executa(
            QStringLiteral("INSERT INTO RECIBO (RECNUMERO, NUCCODIGO, EMPCODIGO, RECTIPOPAGAMENTO, RECVALOR, "
                           "RECREFERENTE, RECDATA, RECSTATUS, DESC_PAGAMENTO) VALUES (?, 1, ?, 1, ?, 'Exame', ?, 1, "
                           "'Dinheiro')"),
            {numero, empresa, valor, dia.toString(Qt::ISODate) + QStringLiteral("T10:00:00")});
    }
    // The grid row of a performed exam (-1: not listed).
    static int linhaDe(qv::ui::TDBGrid* g, int fea)
    {
        for (int i = 0; i < g->model()->rowCount(); ++i)
            if (g->Valor(i, QStringLiteral("FEACODIGO")).toInt() == fea)
                return i;
        return -1;
    }
    // The rows of those exams selected as Ctrl+clicks select them.
    static void seleciona(qv::ui::TDBGrid* g, std::initializer_list<int> feas)
    {
        g->clearSelection();
        bool primeiro = true;
        for (int fea : feas) {
            const int l = linhaDe(g, fea);
            ASSERT_GE(l, 0) << fea;
            const QModelIndex i = g->model()->index(l, 1);
            g->scrollTo(i);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, primeiro ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                g->visualRect(i).center());
            primeiro = false;
        }
        // Checks that the clicks really left as many rows selected as there are codes; a missed
        // click would otherwise show up later as a wrong message or a wrong amount.
        EXPECT_EQ(g->SelectedRows().size(), int(feas.size()));
    }

    // Holds the exported PDFs and is deleted together with the fixture. The page images go to the
    // output folder instead and outlive the test.
    QTemporaryDir temp;
    // Text of each finished preview in the order of printing, so previas[0] is the first print.
    // Assert the size before indexing, as the tests do.
    QStringList previas;
};

} // namespace

// One receipt is followed through its whole life, and the steps depend on each other: the refusals
// come before the issue, the reprint needs the issued number 1234, and the reports need the three
// receipts 1232 to 1234 in the database. The two seeded numbers also fix the next one, since the
// issue is expected to take 1234.
TEST_F(PasseioRecibos, EmissaoSelecoesDialogoEmissaoReimpressaoERelatorio)
{
    const QDate hoje = qv::sys::Clock::today();
    empresasBalcao();
    // Joana's clinical exam (80,00) open, her blood count (50,00) in receipt 1233;
    // Marcos (the other company) with an open exam and one in receipt 1232.
    recibo(1232, 29501, 65.0, hoje);
    recibo(1233, 29500, 50.0, hoje);
    exameClinico(29500, 29500, hoje);
    exameComplementar(29501, 29500, 509, hoje, 1233);
    exameClinico(29502, 29502, hoje);
    exameClinico(29503, 29502, hoje, 1232);
    // The walk-in payment condition unset: the billing entry gets only the positive defaults.
    executa(QStringLiteral("UPDATE NUCPARAMETRO SET PARINT = 0 WHERE NUCCODIGO = 1 AND PARNOME = 'CPAPADRAOBALCAO'"));

    abreTela("dxbtnEmissaoRecibos", "frmReciboEmissao", [&](QWidget* tela) {
        auto* f = qobject_cast<TfrmReciboEmissao*>(tela);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Emissão de Recibo"));
        auto* grade = f->grdRecibo;
        // Opened on today's exams not yet receipted.
        EXPECT_EQ(f->edtDataInicial->text(), data(hoje));
        EXPECT_GE(linhaDe(grade, 29500), 0);
        EXPECT_GE(linhaDe(grade, 29502), 0);
        EXPECT_EQ(linhaDe(grade, 29501), -1);
        EXPECT_EQ(linhaDe(grade, 29503), -1);

        // "Todos" of the day typed key by key: the receipted rows painted.
        digita(f->edtDataInicial, data(hoje));
        digita(f->edtDataFinal, data(hoje));
        escolhe(f->rgRecibo, TfrmReciboEmissao::Todos);
        clica(f->btnPesquisar);
        const int recebida = linhaDe(grade, 29501);
        ASSERT_GE(recebida, 0);
        // The paint handler is called directly with colours that start invalid. For a receipted
        // row it must fill both in; for an open row the background must stay invalid, which shows
        // that the handler left it alone.
        QColor fundo, texto;
        grade->OnCustomDrawCell(grade, recebida, 2, fundo, texto);
        EXPECT_EQ(fundo, TfrmReciboEmissao::CorEmitido());
        EXPECT_EQ(texto, QColor(Qt::white));
        QColor fundoAberto, textoAberto;
        grade->OnCustomDrawCell(grade, linhaDe(grade, 29500), 2, fundoAberto, textoAberto);
        EXPECT_FALSE(fundoAberto.isValid());
        foto(tela, QStringLiteral("emissao_todos.png"));

        // Two companies, then a receipted row alone: refused.
        seleciona(grade, {29500, 29502});
        caixas.clear();
        clica(f->btnEmiteRecibo);
        EXPECT_EQ(textos(), QStringLiteral("Não é possível emitir recibo de empresas diferentes!"));
        // The blood count is already in receipt 1233, so its 50,00 does not count and the amount
        // to receipt is zero.
        seleciona(grade, {29501});
        caixas.clear();
        clica(f->btnEmiteRecibo);
        EXPECT_EQ(textos(), QStringLiteral("Não existe valor suficiente para emitir o recibo!"));

        // Joana's receipted and open exams: the dialog for the open one, 80,00.
        seleciona(grade, {29501, 29500});
        caixas.clear();
        // Baseline for the answer "No" further down: the count must be unchanged after it,
        // whatever number of receipts the database held at the start.
        const int recibosAntes = banco(QStringLiteral("SELECT COUNT(*) FROM RECIBO")).toInt();
        // The checks inside the dialog run in a callback. If the dialog did not open they would be
        // skipped without a failure, so this flag is set inside and verified after the click.
        bool dialogo = false;
        // Registered before btnEmiteRecibo is clicked, because the modal dialog holds that click
        // until it closes; the callback is the place where the test can act on it meanwhile.
        QuandoModal(QStringLiteral("frmReciboCadastro"), [&](QWidget* w) {
            dialogo = true;
            auto* d = qobject_cast<TfrmReciboCadastro*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Cadastro de Recibo"));
            EXPECT_EQ(d->edtEmpresa->text(), QStringLiteral("Mercearia Sol Nascente Ltda"));
            // Of the two selected exams just the open one is charged: 80,00 and not 130,00, as the
            // 50,00 of the blood count went into receipt 1233.
            EXPECT_EQ(d->edtValor->text(), QStringLiteral("R$80,00"));
            EXPECT_TRUE(d->edtValor->isReadOnly());
            EXPECT_EQ(d->edtReferente->text(), QStringLiteral("Exame Admissional"));
            EXPECT_EQ(d->rgTipoPagamento->ItemIndex(), 0);
            EXPECT_FALSE(d->gbCheque->isEnabled());
            // A blank reference.
            digita(d->edtReferente, QString());
            caixas.clear();
            clica(d->btnImprimir);
            EXPECT_EQ(textos(), QStringLiteral("Digite a referência do pagamento!"));
            // After the refusal the cursor must be back in the field to be corrected, and the
            // dialog still open for the steps that follow.
            EXPECT_TRUE(d->edtReferente->hasFocus());
            digita(d->edtReferente, QStringLiteral("Exame admissional de Joana Prado"));
            // Each payment kind: the cheque group only for "Cheque".
            for (int i : {1, 2, 3, 1}) {
                escolhe(d->rgTipoPagamento, i);
                EXPECT_EQ(d->gbCheque->isEnabled(), i == 1) << i;
            }
            digita(d->edtNumCheque, QStringLiteral("123456"));
            digita(d->edtBanco, QStringLiteral("237"));
            digita(d->edtRG, QStringLiteral("123456789"));
            digita(d->edtEndereco, QStringLiteral("Rua das Acácias, 45"));
            digita(d->edtTelefone, QStringLiteral("1932345678"));
            foto(w, QStringLiteral("recibo_dialogo.png"));
            // No to the question: nothing issued, the dialog stays.
            caixas.clear();
            // The answer is set before the click, since the question is asked and answered inside
            // it. The default button is checked too, so that pressing Enter by habit does not
            // issue a receipt.
            caixas.answer(qv::No);
            clica(d->btnImprimir);
            EXPECT_EQ(textos(), QStringLiteral("Confirma a emissão do Recibo?"));
            EXPECT_EQ(caixas.shown().last().defaultButton, qv::No);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RECIBO")).toInt(), recibosAntes);
            EXPECT_TRUE(previas.isEmpty());
            // Yes: issued, billed, printed, closed.
            caixas.clear();
            caixas.answer(qv::Yes);
            clica(d->btnImprimir);
            EXPECT_EQ(d->iRecibo, 1234);
            EXPECT_FALSE(d->isVisible()) << textos().toStdString() << falhas().toStdString();
            // Reached with the dialog still open when the issue has failed. Closing it here ends
            // the modal loop, so the test reports the failure instead of hanging.
            if (d->isVisible())
                d->Close();
        });
        clica(f->btnEmiteRecibo);
        EXPECT_TRUE(dialogo);
        // The boxes were cleared just before the final "Yes", so this also shows that neither the
        // issue nor the return to the main window raised a further message.
        EXPECT_EQ(textos(), QStringLiteral("Confirma a emissão do Recibo?")) << textos().toStdString();

        // What the stand-in stored.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT RECVALOR || '|' || RECTIPOPAGAMENTO || '|' || RECCHEQUE || '|' || "
                                 "RECBANCO || '|' || EMPCODIGO FROM RECIBO WHERE RECNUMERO = 1234 AND NUCCODIGO = 1"))
                .toString(),
            QStringLiteral("80.0|2|123456|237|29500"));
        EXPECT_EQ(banco(QStringLiteral("SELECT RECREFERENTE FROM RECIBO WHERE RECNUMERO = 1234")).toString(),
            QStringLiteral("Exame admissional de Joana Prado"));
        // Of the selected exams the open one takes the new number and the other keeps 1233. The
        // exam of the other company, selected earlier in the refused attempt, must still have no
        // receipt.
        EXPECT_EQ(banco(QStringLiteral("SELECT FEARECIBO FROM FUNEXAMECLINICO WHERE FEACODIGO = 29500")).toInt(), 1234);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT FEARECIBO FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 29501")).toInt(), 1233);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COALESCE(FEARECIBO, 0) FROM FUNEXAMECLINICO WHERE FEACODIGO = 29502")).toInt(),
            0);
        // The billing entry is found through the document text "REC:" plus the receipt number. Its
        // amounts are in cents, so the receipt's 80.0 becomes 8000 in both gross and net.
        // FATFATURADO is 0, the state in which the third test seeds entries waiting for export.
        // COALESCE is needed for the unset payment condition: a NULL inside the concatenation
        // would make the whole result NULL.
        EXPECT_EQ(banco(QStringLiteral("SELECT FATTIPO || '|' || FATORIGEM || '|' || FATBRUTO || '|' || FATLIQUIDO || "
                                       "'|' || FATFATURADO || '|' || CATCODIGO || '|' || CCUCODIGO || '|' || CCOCODIGO "
                                       "|| '|' || COALESCE(CP_CODIGO, 'nenhuma') || '|' || substr(FATDATA, 1, 10) "
                                       "FROM FATFINANCEIRO WHERE EMPCODIGO = 29500 AND FATDOCUMENTO = 'REC:1234'"))
                      .toString(),
            QStringLiteral("1|E|8000|8000|0|22501|22501|22501|nenhuma|") + hoje.toString(Qt::ISODate));

        // The receipt's PDF: the value and the date in words, the table of amounts.
        ASSERT_EQ(previas.size(), 1);
        // Safe to index because the assertion above stopped the walk if the number of previews was
        // not one.
        const QString pdf = previas[0];
        EXPECT_TRUE(pdf.contains(QStringLiteral("RECIBO"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Nº 1234"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("a importância de Oitenta Reais (R$ 80,00)"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Mercearia Sol Nascente Ltda, CPF/CNPJ 11.444.777/0001-61")))
            << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("referente a Exame admissional de Joana Prado.")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("Forma de pagamento: Cheque - cheque nº 123456, banco 237")))
            << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(qv::data::FormatDateTime(QStringLiteral("d \"de\" mmmm \"de\" yyyy"), hoje)))
            << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Joana Prado Exame Clínico ") + data(hoje) + QStringLiteral(" 80,00")))
            << pdf.toStdString();
        // The note of a second copy must be missing on the first print and present on the reprint,
        // where the same text is looked for together with the user's name.
        EXPECT_FALSE(pdf.contains(QStringLiteral("Segunda via")));
        EXPECT_FALSE(pdf.contains(QStringLiteral("Recibos Emitidos")));

        // Reprint by a double click on the receipted row: the user named.
        const int linha = linhaDe(grade, 29500);
        ASSERT_GE(linha, 0);
        EXPECT_EQ(grade->Valor(linha, QStringLiteral("FEARECIBO")).toInt(), 1234);
        const QModelIndex i = grade->model()->index(linha, 2);
        // The single click makes the row current before the double click that asks for the
        // reprint. The same pair is used below on an open row, where the number of previews must
        // stay at two.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
        ASSERT_EQ(previas.size(), 2);
        EXPECT_TRUE(previas[1].contains(QStringLiteral("Nº 1234")));
        EXPECT_TRUE(previas[1].contains(QStringLiteral("Segunda via emitida por ") + Sessao.UsuNome))
            << previas[1].toStdString();
        // A double click on an open row prints nothing.
        const QModelIndex aberta = grade->model()->index(linhaDe(grade, 29502), 2);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(aberta).center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(aberta).center());
        EXPECT_EQ(previas.size(), 2);

        // The issued receipts of the day, by number and by company.
        ASSERT_TRUE(clicaMenu(f->btnRelatorio, QStringLiteral("Ordenar por numeração de recibo")));
        ASSERT_EQ(previas.size(), 3);
        const QString porNumero = previas[2];
        EXPECT_TRUE(porNumero.contains(QStringLiteral("Recibos Emitidos")));
        EXPECT_TRUE(
            porNumero.contains(QStringLiteral("Período de ") + data(hoje) + QStringLiteral(" á ") + data(hoje)));
        // Gives the position of a heading in the report, or -1 when it is missing. The text goes
        // through fromUtf8 because "nº" is not plain ASCII.
        const auto pos = [](const QString& t, const char* s) { return t.indexOf(QString::fromUtf8(s)); };
        // An absent heading has position -1 and would pass a "less than" check as the smaller
        // side. The check that 1232 is at 0 or later closes that gap: with 0 <= 1232 < 1233 <
        // 1234, the three are proved present and in order.
        EXPECT_LT(pos(porNumero, "Recibo nº 1232"), pos(porNumero, "Recibo nº 1233"));
        EXPECT_LT(pos(porNumero, "Recibo nº 1233"), pos(porNumero, "Recibo nº 1234"));
        EXPECT_GE(pos(porNumero, "Recibo nº 1232"), 0) << porNumero.toStdString();
        EXPECT_TRUE(porNumero.contains(QStringLiteral("Total do recibo: 80,00")));
        // 65,00 of receipt 1232, 50,00 of 1233 and 80,00 of 1234 add up to 195,00.
        EXPECT_TRUE(porNumero.contains(QStringLiteral("Total geral: 195,00"))) << porNumero.toStdString();
        ASSERT_TRUE(clicaMenu(f->btnRelatorio, QStringLiteral("Ordenar por nome da empresa")));
        ASSERT_EQ(previas.size(), 4);
        const QString porEmpresa = previas[3];
        // By company name, the two receipts of "Mercearia Sol Nascente" come before the one of
        // "Oficina Dois Irmãos", so 1232 moves from first to last. Within the company the numbers
        // still rise.
        EXPECT_LT(pos(porEmpresa, "Recibo nº 1233"), pos(porEmpresa, "Recibo nº 1234"));
        EXPECT_LT(pos(porEmpresa, "Recibo nº 1234"), pos(porEmpresa, "Recibo nº 1232"));
        EXPECT_GE(pos(porEmpresa, "Recibo nº 1233"), 0) << porEmpresa.toStdString();
        foto(tela, QStringLiteral("emissao_emitido.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Exportar Pessoas": the companies of the last week exported as partners with
// their location and billing addresses, then updated by a second run.
TEST_F(PasseioRecibos, ExportarPessoasIncluiEDepoisAtualiza)
{
    const QDate hoje = qv::sys::Clock::today();
    // Starts with today's date as yyyyMMdd. It is the one date the insert below gives the
    // companies, which are expected in a period that ends today.
    const QString assina = hoje.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("100001000010001");
    // Each company carries its own edge cases. 29520 has a seven-digit postcode, a lower-case
    // state and the street type "Av."; 29521 has an eleven-digit CPF, no state registration and no
    // billing postcode; 29522 is inactive, lies in the same period and must not be exported.
    executa(
        QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, EMPATIVA, "
            "EMPINSCESTADUAL, EMPINSCMUNICIPAL, EMPSITE, EMPENDCEPLOC, EMPENDTIPOLOC, EMPENDLOC, "
            "EMPENDNUMEROLOC, EMPENDBAIRROLOC, EMPENDCIDADELOC, EMPENDESTADOLOC, EMPENDCEPCOB, EMPENDTIPOCOB, "
            "EMPENDCOB, EMPENDNUMEROCOB, EMPENDBAIRROCOB, EMPENDCIDADECOB, EMPENDESTADOCOB, ASSINA) VALUES "
            "(29520, 1, 3, 'Alfa Comércio Ltda', 'Alfa', '11444777000161', 1, '123456789', '987654', "
            "'www.alfa.com.br', '1310100', 'Avenida', 'Paulista', '1000', 'Bela Vista', 'São Paulo', 'sp', "
            "'13015904', 'Av.', 'Francisco Glicério', '12', 'Centro', 'Campinas', 'SP', ?), "
            "(29521, 1, 3, 'João da Silva', 'João', '52998224725', 1, NULL, NULL, NULL, '20040030', 'Rua', "
            "'da Assembleia', '10', 'Centro', 'Rio de Janeiro', 'RJ', NULL, 'Travessa', 'do Ouvidor', '5', "
            "'Centro', 'Rio de Janeiro', 'RJ', ?), "
            "(29522, 1, 3, 'Inativa Serviços Ltda', 'Inativa', '33444555000172', 0, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, ?)"),
        {assina, assina, assina});
    // Runs the same export for the first and the second pass. The log is handed back through a
    // reference because ASSERT_NE returns without a value and so needs a lambda that returns void.
    // It is read before the caller closes the window that owns the text field.
    const auto exporta = [&](QWidget* tela, QString& log) {
        auto* f = qobject_cast<TfrmExportaPessoas*>(tela);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->edtDataInicial->text(), data(hoje.addDays(-7)));
        EXPECT_TRUE(f->mmoLogClientes->toPlainText().isEmpty());
        digita(f->edtDataInicial, data(hoje.addDays(-7)));
        digita(f->edtDataFinal, data(hoje));
        caixas.clear();
        clica(f->btnExportarClientes);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(f->pbClientes->value(), f->pbClientes->maximum());
        foto(tela, QStringLiteral("exportar_pessoas.png"));
        log = f->mmoLogClientes->toPlainText();
    };
    QString log;
    abreTela("btnExpClienteFornecedores", "frmExportaPessoas", [&](QWidget* tela) {
        exporta(tela, log);
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_TRUE(log.contains(QStringLiteral("Incluindo Cliente 29520 - Alfa Comércio Ltda no Pellatra Dravenco")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Incluindo Cliente 29521 - João da Silva no Pellatra Dravenco")));
    EXPECT_FALSE(log.contains(QStringLiteral("29522")));
    // Joins the partner's columns into one string for a single comparison. A NULL in one of them
    // would make the whole string NULL, so the optional state registration goes through COALESCE
    // and shows as an empty field between two bars.
    const QString parceiro = QStringLiteral(
        "SELECT NOME || '|' || APELIDO || '|' || CNPJ_CPF || '|' || TIPO_PESSOA || '|' || COALESCE(INSCRICAO_ESTADUAL, "
        "'') || '|' || FLAG_CLIENTE || '|' || SITUACAO || '|' || CONDICAO_PAGAMENTO_ID || '|' || FORMA_PAGAMENTO_ID "
        "|| '|' || DARF_UNICO_INDIVIDUAL || '|' || GRUPO_EMPRESA_ID || '|' || CLICODIGO FROM PELLATRA_PARCEIRO WHERE "
        "CODIGO = ?");
    // The fourteen-digit document is stored with its punctuation and person type 1; the
    // eleven-digit one of the next check is formatted as a CPF and gets type 0.
    EXPECT_EQ(banco(parceiro, {29520}).toString(),
        QStringLiteral("Alfa Comércio Ltda|Alfa|11.444.777/0001-61|1|123456789|1|1|2|2|1|1|1"));
    EXPECT_EQ(
        banco(parceiro, {29521}).toString(), QStringLiteral("João da Silva|João|529.982.247-25|0||1|1|2|2|1|1|1"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_PARCEIRO WHERE CODIGO = 29522")).toInt(), 0);
    // Address type 1 reads the location address and type 3 the billing one. The state is a LEFT
    // JOIN with "-" as fallback, so an address whose state was not found would still return a row
    // and show the mismatch.
    const QString endereco = QStringLiteral(
        "SELECT e.LOGRADOURO || '|' || e.NUMERO || '|' || e.CIDADE || '|' || e.CEP || '|' || e.TIPO_LOGRADOURO_ID || "
        "'|' || COALESCE(u.SIGLA, '-') || '|' || e.PAIS_ID FROM PELLATRA_PARCEIRO_ENDERECO e JOIN PELLATRA_PARCEIRO p "
        "ON p.ID = e.PARCEIRO_ID LEFT JOIN PELLATRA_ESTADO u ON u.ID = e.UF_ID WHERE p.CODIGO = ? AND "
        "e.TIPO_ENDERECO_ID = ?");
    // The postcode 1310100 is padded to 01310-100, and the state typed as "sp" is found as SP. In
    // the billing address below, "Av." matches no known street type and becomes 99, while
    // "Avenida" here gives 4.
    EXPECT_EQ(banco(endereco, {29520, 1}).toString(), QStringLiteral("Paulista|1000|São Paulo|01310-100|4|SP|1"));
    EXPECT_EQ(
        banco(endereco, {29520, 3}).toString(), QStringLiteral("Francisco Glicério|12|Campinas|13015-904|99|SP|1"));
    EXPECT_EQ(
        banco(endereco, {29521, 1}).toString(), QStringLiteral("da Assembleia|10|Rio de Janeiro|20040-030|33|RJ|1"));
    // A company without a billing postcode still gets a billing address, with 00000-000 in its
    // place.
    EXPECT_EQ(banco(endereco, {29521, 3}).toString(), QStringLiteral("do Ouvidor|5|Rio de Janeiro|00000-000|36|RJ|1"));

    // A second run updates the same partner and addresses.
    executa(QStringLiteral("UPDATE EMPRESA SET EMPRAZAOSOCIAL = 'Alfa Comércio e Serviços Ltda', EMPENDNUMEROLOC = "
                           "'1200' WHERE EMPCODIGO = 29520"));
    // The period and the companies are the same as in the first run; the changed name and house
    // number tell an update from a row left as it was.
    abreTela("btnExpClienteFornecedores", "frmExportaPessoas", [&](QWidget* tela) {
        exporta(tela, log);
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_TRUE(
        log.contains(QStringLiteral("Atualizando Cliente 29520 - Alfa Comércio e Serviços Ltda no Pellatra Dravenco")))
        << log.toStdString();
    // One partner and two addresses after two runs: the second run must find the rows of the first
    // and not insert them again.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_PARCEIRO WHERE CODIGO = 29520")).toInt(), 1);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_PARCEIRO_ENDERECO e JOIN PELLATRA_PARCEIRO p ON "
                                   "p.ID = e.PARCEIRO_ID WHERE p.CODIGO = 29520"))
                  .toInt(),
        2);
    EXPECT_EQ(banco(endereco, {29520, 1}).toString(), QStringLiteral("Paulista|1200|São Paulo|01310-100|4|SP|1"));
    EXPECT_TRUE(banco(parceiro, {29520}).toString().startsWith(QStringLiteral("Alfa Comércio e Serviços Ltda|")));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Exportar Faturas": receipts as receivables (the company without a partner
// skipped with the message), then bills as service invoices whose item,
// receivable, instalment and retention point at the rows just inserted while
// another connection inserts into the same tables; a refused receivable undoes
// its own invoice alone, the next bill is exported, and a second run exports nothing.
TEST_F(PasseioRecibos, ExportarFaturasContasAReceberENotasFiscais)
{
    const QDate hoje = qv::sys::Clock::today();
    const QString dia = hoje.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    executa(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPCNPJ, EMPATIVA) "
                           "VALUES (29530, 1, 3, 'Beta Alimentos Ltda', '11444777000161', 1), (29531, 1, 3, 'Gama "
                           "Transportes Ltda', '22333444000181', 1)"));
    // Company 29530 is given a partner and 29531 is not, which is what makes the export skip
    // receipt REC:5002 with a message.
    executa(QStringLiteral("INSERT INTO PELLATRA_PARCEIRO (ID, CLICODIGO, CODIGO, NOME) VALUES (29530, 1, 29530, "
                           "'Beta Alimentos Ltda')"));
    // Amounts are in cents, so 100000 stands for 1.000,00. The three bills have different amounts,
    // 100000, 25000 and 30000, which lets the final query notice a row linked to the wrong
    // invoice. The bill to be refused is the middle one, so the run must get past it to reach
    // FAT:7003.
    executa(QStringLiteral("INSERT INTO FATFINANCEIRO (FATCODIGO, FATTIPO, EMPCODIGO, FATDATA, FATBRUTO, FATLIQUIDO, "
                           "FATFATURADO, FATDOCUMENTO, FATORIGEM) VALUES "
                           "(29530, 1, 29530, ?, 100000, 100000, 0, 'REC:5001', 'E'), "
                           "(29531, 1, 29531, ?, 4000, 4000, 0, 'REC:5002', 'E'), "
                           "(29532, 1, 29530, ?, 100000, 100000, 0, 'FAT:7001', NULL), "
                           "(29533, 1, 29530, ?, 25000, 25000, 0, 'FAT:7002', NULL), "
                           "(29534, 1, 29530, ?, 30000, 30000, 0, 'FAT:7003', NULL)"),
        {dia, dia, dia, dia, dia});
    // Another connection inserts into the same tables right after each insert.
    for (const char* t : {"PELLATRA_NFS", "PELLATRA_CONTA_RECEBER", "PELLATRA_CONTA_RECEBER_PARCELA"})
        executa(QStringLiteral("CREATE TRIGGER outro_%1 AFTER INSERT ON %1 WHEN NEW.CLICODIGO = 1 BEGIN INSERT INTO "
                               "%1 (ID, CLICODIGO) VALUES (NEW.ID + 100000, 2); END")
                    .arg(QLatin1String(t)));
    // The external system refuses the receivable of the second bill.
    executa(QStringLiteral("INSERT INTO PELLATRA_RECUSA (TABELA, CAMPO, VALOR, MENSAGEM) VALUES "
                           "('PELLATRA_CONTA_RECEBER', 'NUMERO_DOCUMENTO_ORIGEM', 'FAT:7002', 'Documento bloqueado "
                           "no Pellatra')"));

    // The click makes a row current and Space ticks it. Call it on a freshly searched list with
    // nothing ticked, as the walk does. The ticks are verified in a second loop, after the cursor
    // has visited the whole list, so a tick lost on leaving its row would be noticed.
    const auto marcaTodos = [](TfrmExportaMovimentos* f) {
        auto* g = f->grdRecibos;
        for (int i = 0; i < g->model()->rowCount(); ++i) {
            const QModelIndex c = g->model()->index(i, 0);
            g->scrollTo(c);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(c).center());
            QTest::keyClick(g, Qt::Key_Space);
        }
        for (int i = 0; i < g->model()->rowCount(); ++i)
            EXPECT_EQ(g->Valor(i, QStringLiteral("FATURAR")).toString(), QStringLiteral("S")) << i;
    };
    // Returns the documents in grid order, so the comparisons check the order of the list as well
    // as its content.
    const auto documentos = [](TfrmExportaMovimentos* f) {
        QStringList r;
        for (int i = 0; i < f->grdRecibos->model()->rowCount(); ++i)
            r << f->grdRecibos->Valor(i, QStringLiteral("FATDOCUMENTO")).toString();
        return r;
    };
    abreTela("dxBarLargeButton5", "frmExportaMovimentos", [&](QWidget* tela) {
        auto* f = qobject_cast<TfrmExportaMovimentos*>(tela);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->edtDataInicial->text(), data(hoje.addDays(-1)));
        digita(f->edtDataInicial, data(hoje));
        digita(f->edtDataFinal, data(hoje));
        clica(f->btnPesquisar);
        EXPECT_EQ(documentos(f), QStringList({"REC:5001", "REC:5002"}));
        // Nothing ticked.
        caixas.clear();
        ASSERT_TRUE(clicaMenu(f->btnExportar, QStringLiteral("Como Contas a Receber")));
        EXPECT_EQ(textos(), QStringLiteral("Sem dados para Exportar"));
        // Ticked, the question answered No: nothing written.
        marcaTodos(f);
        caixas.clear();
        caixas.answer(qv::No);
        ASSERT_TRUE(clicaMenu(f->btnExportar, QStringLiteral("Como Contas a Receber")));
        EXPECT_EQ(textos(), QStringLiteral("Desejar gerar CONTAS a RECEBER no Pellatra dos registros selecionados?"));
        // The receivables table must be empty after "No". The ticks are not set again before the
        // next attempt, which therefore also proves that the refusal left them in place.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_CONTA_RECEBER")).toInt(), 0);
        // Yes (the ticks kept): the receipt with a partner exported, the other skipped.
        caixas.clear();
        caixas.answer(qv::Yes);
        ASSERT_TRUE(clicaMenu(f->btnExportar, QStringLiteral("Como Contas a Receber")));
        // The list is compared box by box: first the question, then the message about the company
        // without a partner. The window title below keeps the receipt that was exported, as the
        // skipped one does not replace it.
        EXPECT_EQ(caixas.texts(),
            QStringList({"Desejar gerar CONTAS a RECEBER no Pellatra dos registros selecionados?",
                "Cliente Gama Transportes Ltda não foi localizado para gerar o recibo"}));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Exportação de Movimentos - Exportando Recibo REC:5001"));
        clica(f->btnPesquisar);
        // An exported entry leaves the list at the next search, while the skipped one remains and
        // can be exported later.
        EXPECT_EQ(documentos(f), QStringList({"REC:5002"}));
        foto(tela, QStringLiteral("exportar_recibos.png"));

        // The bills as service invoices.
        escolhe(f->rgTipoDocumento, TfrmExportaMovimentos::Fatura);
        clica(f->btnPesquisar);
        EXPECT_EQ(documentos(f), QStringList({"FAT:7001", "FAT:7002", "FAT:7003"}));
        marcaTodos(f);
        caixas.clear();
        caixas.answer(qv::Yes);
        ASSERT_TRUE(clicaMenu(f->btnExportar, QStringLiteral("Como Nota Fiscal de Serviço")));
        // A single error is shown, for the refused bill. The search that follows must list
        // FAT:7002 alone, which means that FAT:7001 was kept and FAT:7003 was still exported after
        // the failure.
        EXPECT_EQ(caixas.texts(),
            QStringList({"Desejar gerar NOTAS FISCAIS no Pellatra dos registros selecionados?",
                "Erro na exportação da Fatura \rDocumento bloqueado no Pellatra"}));
        clica(f->btnPesquisar);
        EXPECT_EQ(documentos(f), QStringList({"FAT:7002"}));
        foto(tela, QStringLiteral("exportar_faturas.png"));

        // The refusal lifted: the second run exports the bill left, a third finds nothing.
        executa(QStringLiteral("DELETE FROM PELLATRA_RECUSA"));
        marcaTodos(f);
        caixas.clear();
        caixas.answer(qv::Yes);
        ASSERT_TRUE(clicaMenu(f->btnExportar, QStringLiteral("Como Nota Fiscal de Serviço")));
        // Just the question this time: with the refusal removed, the bill that failed before goes
        // through without an error box.
        EXPECT_EQ(caixas.count(), 1) << textos().toStdString();
        clica(f->btnPesquisar);
        EXPECT_TRUE(documentos(f).isEmpty());
        caixas.clear();
        ASSERT_TRUE(clicaMenu(f->btnExportar, QStringLiteral("Como Nota Fiscal de Serviço")));
        EXPECT_EQ(textos(), QStringLiteral("Sem dados para Exportar"));
        caixas.clear();
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });

    // The receivable of the receipt and its instalment.
    EXPECT_EQ(banco(QStringLiteral("SELECT r.VALOR_TOTAL || '|' || r.PARCEIRO_ID || '|' || r.MODULO || '|' || "
                                   "p.VALOR || '|' || (p.CODIGO = r.ID) || '|' || p.CONTA_BANCARIA_ID FROM "
                                   "PELLATRA_CONTA_RECEBER r JOIN PELLATRA_CONTA_RECEBER_PARCELA p ON "
                                   "p.CONTA_RECEBER_ID = r.ID WHERE r.NUMERO_DOCUMENTO_ORIGEM = 'REC:5001'"))
                  .toString(),
        QStringLiteral("100000|29530|4|100000|1|6"));
    // Collects the export marks in the order of the codes 29530 to 29534. The inner query does the
    // sorting. The 0 in the second place is REC:5002, skipped for lack of a partner; the bill
    // refused at first ends with 1 after the second run.
    const QString marcas = QStringLiteral("SELECT group_concat(FATFATURADO, ',') FROM (SELECT FATFATURADO FROM "
                                          "FATFINANCEIRO WHERE FATCODIGO BETWEEN 29530 AND 29534 ORDER BY FATCODIGO)");
    EXPECT_EQ(banco(marcas).toString(), QStringLiteral("1,0,1,1,1"));
    // Each invoice with its item, receivable, instalment and retention, linked by
    // the keys returned; the other connection's rows untouched.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_NFS WHERE CLICODIGO = 1")).toInt(), 3);
    // The trigger adds a row of client 2 after each insert of client 1, and its condition on
    // CLICODIGO keeps it from firing on its own row. Four invoices were inserted: three in the
    // first run and FAT:7002 again in the second. The undo removed the refused invoice but not the
    // foreign row beside it, hence 3 of client 1 and 4 of client 2.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_NFS WHERE CLICODIGO = 2")).toInt(), 4);
    // Follows the keys from the invoice to its item, receivable, instalment and retention and
    // compares the amounts on the way. The trigger's rows have an ID 100000 higher, so code that
    // took the highest ID as its own would link to them, and the invoice would drop out of the
    // join. A count of 3 means the chain is whole for the three bills.
    const QString ligadas = QStringLiteral(
        "SELECT COUNT(*) FROM PELLATRA_NFS n JOIN PELLATRA_NFS_ITEM i ON i.NOTA_FISCAL_ID = n.ID "
        "JOIN PELLATRA_CONTA_RECEBER r ON r.NOTA_FISCAL_SERVICO_ID = n.ID JOIN PELLATRA_CONTA_RECEBER_PARCELA p ON "
        "p.CONTA_RECEBER_ID = r.ID JOIN PELLATRA_NFS_RETENCAO t ON t.NOTA_FISCAL_SERVICO_ID = n.ID AND "
        "t.CONTA_RECEBER_PARCELA_ID = p.ID WHERE n.CLICODIGO = 1 AND i.VALOR_TOTAL = n.VALOR_TOTAL_ITEM AND "
        "r.VALOR_TOTAL = n.VALOR_TOTAL_ITEM AND t.VALOR = n.VALOR_TOTAL_ITEM");
    EXPECT_EQ(banco(ligadas).toInt(), 3);
    // Counted without a filter on the client, since these two tables have no trigger. A fourth row
    // would be a leftover of the undone invoice, which the joined count above could not show.
    for (const char* t : {"PELLATRA_NFS_ITEM", "PELLATRA_NFS_RETENCAO"})
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 3) << t;
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_CONTA_RECEBER WHERE CLICODIGO = 1 AND "
                                   "NUMERO_DOCUMENTO_ORIGEM = 'FAT:7002'"))
                  .toInt(),
        1);
    // PIS 0,65 %, COFINS 3 % and ISS 2 % of 1.000,00, to the cent.
    EXPECT_EQ(banco(QStringLiteral("SELECT PIS_VALOR_DEVIDO || '|' || COFINS_VALOR || '|' || ISS_VALOR_DEVIDO || '|' "
                                   "|| PIS_ALIQUOTA_DEVIDO || '|' || MUNICIPIO_PRESTADOR_SERVICO || '|' || "
                                   "TIPO_DOCUMENTO_ID FROM PELLATRA_NFS WHERE CLICODIGO = 1 AND VALOR_TOTAL_ITEM = "
                                   "100000"))
                  .toString(),
        QStringLiteral("650|3000|2000|65|3518800|100"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The taxes of an invoice and the partner's address values.
TEST(ExportacaoPellatra, ImpostosCepETipoDeLogradouro)
{
    const struct {
        const char* bruto;
        const char* pis;
        const char* cofins;
        const char* iss;
    } casos[] = {{"1000.00", "6.50", "30.00", "20.00"}, {"99.99", "0.65", "3.00", "2.00"},
        {"0.01", "0.00", "0.00", "0.00"}, {"1234.57", "8.02", "37.04", "24.69"}};
    // The function takes and returns reais, while the invoice table holds cents: 1000.00 gives
    // 6.50 here and 650 there. The results are compared at two decimals. For 1234.57 the exact
    // taxes are 8.024705, 37.0371 and 24.6914, expected as 8.02, 37.04 and 24.69; for 0.01 they
    // vanish to 0.00.
    for (const auto& c : casos) {
        const auto i = TfrmExportaMovimentos::CalculaImpostos(Decimal::fromString(QString::fromLatin1(c.bruto)));
        EXPECT_EQ(i.pis.rescaled(2).toString(), QString::fromLatin1(c.pis)) << c.bruto;
        EXPECT_EQ(i.cofins.rescaled(2).toString(), QString::fromLatin1(c.cofins)) << c.bruto;
        EXPECT_EQ(i.iss.rescaled(2).toString(), QString::fromLatin1(c.iss)) << c.bruto;
    }
    // Seven digits are taken as a postcode that lost its leading zero. The next two checks fix the
    // fallback: text that already has the hyphen, and a null string, both give 00000-000, so the
    // input has to be bare digits.
    EXPECT_EQ(TfrmExportaPessoas::CepFormatado(QStringLiteral("1310100")), QStringLiteral("01310-100"));
    EXPECT_EQ(TfrmExportaPessoas::CepFormatado(QStringLiteral("13015-904")), QStringLiteral("00000-000"));
    EXPECT_EQ(TfrmExportaPessoas::CepFormatado(QString()), QStringLiteral("00000-000"));
    // Spaces around the word and its case do not matter, but the word must be written in full: the
    // abbreviation "Av." is not recognised and falls to 99.
    EXPECT_EQ(TfrmExportaPessoas::TipoLogradouro(QStringLiteral(" avenida ")), 4);
    EXPECT_EQ(TfrmExportaPessoas::TipoLogradouro(QStringLiteral("Av.")), 99);
    EXPECT_EQ(TfrmExportaPessoas::TipoLogradouro(QStringLiteral("Rua")), 33);
    EXPECT_EQ(TfrmExportaPessoas::TipoLogradouro(QStringLiteral("TRAVESSA")), 36);
}
