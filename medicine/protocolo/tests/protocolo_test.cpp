// The delivery protocol through its screens against the stand-in: the
// metalworks (company 1, with medicine) has three ASOs and two audiometries
// performed on 16/12/2026 by João, Maria and Pedro, one audiometry of Luciana
// already delivered under protocol 7, and the carrier (company 2, without
// medicine) an ASO of Antônio. Each print is previewed, written to a PDF and
// read back with pdftotext.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/protocolo/protocolo.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>

using qv::data::TClientDataSet;
using registrotest::QuandoModal;

namespace {

// The fixture's clock is set to this day, so the form's start and end dates default to it. The SQL
// in SetUp spells the same date out as text, so the two have to change together.
const QDate kDia(2026, 12, 16);

// Runs pdftotext with "-layout", which keeps columns on the same text line, and "-", which sends
// the text to standard output. If the program cannot be started the result is an empty string, so
// the text expectations fail rather than the helper.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture shared by the tests. SetUp seeds the server's database, abre builds the screen, pesquisa
// fills the list, marca ticks rows and emite drives the emission to the end. Results are then read
// both from the client datasets and, through banco, from the database itself.
class Protocolo : public medicinetest::Clinico {
protected:
    Protocolo() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // SQL below would run on a half-built server.
        if (HasFatalFailure())
            return;
        // The access row is entered before Instala, and both come before abre creates a form.
        acesso.Linhas[QStringLiteral("05001003")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        // The address goes in as separate parts because the address test expects them joined into
        // one line, and the delivery text is what the memo has to show.
        sql("UPDATE EMPRESA SET EMPMEDICINA = 1, EMPFORMAENTREGAASO = 'Entregar ao RH, aos cuidados de Dona Célia', "
            "EMPENDTIPOCOR = 'Rua', EMPENDCOR = 'das Oficinas', EMPENDNUMEROCOR = '45', EMPENDCOMPCOR = 'Galpão 2', "
            "EMPENDBAIRROCOR = 'Brás', EMPENDCIDADECOR = 'São Paulo', EMPENDESTADOCOR = 'SP', EMPENDCEPCOR = "
            "'03001000' "
            "WHERE EMPCODIGO = 1");
        sql("UPDATE EMPRESA SET EMPMEDICINA = 0 WHERE EMPCODIGO = 2");
        // Clinical exams 901 to 904 belong to João, Maria, Pedro and Antônio. 905 is Luciana's and
        // differs in its result, 4 instead of 2, which keeps it out of the list. No protocol
        // number is given, so these rows start undelivered.
        sql("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, FEADATAREALIZADO, FEATIPOEXAME, "
            "FEARESULTADO) VALUES (901, 1, 2, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 2, 2), "
            "(902, 2, 2, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 2, 2), "
            "(903, 3, 2, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 1, 2), "
            "(904, 5, 2, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 2, 2), "
            "(905, 4, 2, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 2, 4)"); // expectant: no ASO
        // Each row after the first two tests one condition: 913 already has protocol 7, 914 was
        // performed a day earlier and 915 has FEAREALIZADO 0. A search of the 16th thus finds 911
        // and 912, plus 913 when delivered exams are included.
        sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEADTREALIZADO, FEAREALIZADO, "
            "FEAPROTOCOLO) VALUES (911, 1, 501, '2026-12-16T00:00:00', 1, NULL), "
            "(912, 2, 501, '2026-12-16T00:00:00', 1, NULL), (913, 4, 501, '2026-12-16T00:00:00', 1, 7), "
            "(914, 3, 502, '2026-12-15T00:00:00', 1, NULL), (915, 3, 504, '2026-12-16T00:00:00', 0, NULL)");
    }
    void TearDown() override
    {
        {
            // Built just to be destroyed at the closing brace, which clears the preview hook
            // before the form and the server go.
            Seams limpa;
        }
        // The form is destroyed while the base fixture is still up, since the base TearDown comes
        // next.
        form.reset();
        medicinetest::Clinico::TearDown();
    }
    // Clears the preview hook on scope exit. The hook captures the fixture's this pointer, so it
    // must not outlive the test that set it.
    struct Seams {
        ~Seams() { qv::report::setPreviewHook(nullptr); }
    };
    // Writes straight to the server's database, past the screens. The text is decoded as UTF-8
    // because the literals contain accented letters.
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    // Reads one value from the server's database, so an expectation sees what was really stored
    // and not what a client dataset still holds.
    QVariant banco(const QString& texto, const QVariantList& v = {}) { return server->db().scalar(texto, v); }
    TClientDataSet* lista() { return dmArqConsulta->DataSet(QStringLiteral("cdsExaProtocolo")); }
    TClientDataSet* enderecos() { return dmArqCadastroGeral->DataSet(QStringLiteral("cdsTempEmpresa")); }
    void abre()
    {
        form = std::make_unique<TfrmExaProtocolo>();
        form->show();
        QApplication::processEvents();
    }
    // The defaults match the screen's own starting state: "Não Emitidos" and "Funcionário". The
    // period is left alone, so a test that needs other dates sets them before calling this.
    void pesquisa(const QString& texto = QString(), int emitidos = 1, int tipo = 0)
    {
        form->edtPesquisa->clear();
        QTest::keyClicks(form->edtPesquisa, texto);
        QRadioButton* rb = form->rgEmitidos->Button(emitidos);
        // The click is 6 pixels from the left, on the round indicator, because the middle of a
        // wide radio button may lie beyond its label and not react.
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(6, rb->height() / 2));
        form->cbxTipoPesquisa->SetItemIndex(tipo);
        QTest::mouseClick(form->btnPesquisar, Qt::LeftButton);
        QApplication::processEvents();
    }
    // "funcionário/exame" per row, in the list's order.
    QStringList linhas()
    {
        QStringList out;
        TClientDataSet* ds = lista();
        // A closed dataset gets its own marker, so it cannot pass for a search that found nothing.
        if (!ds->Active())
            return {QStringLiteral("<fechado>")};
        // Only the first word of the name is kept: "João Carlos da Silva" with an ASO becomes
        // "João/ASO". The cursor is put back on the first row afterwards.
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("FUNNOME"))->AsString().section(QLatin1Char(' '), 0, 0) + "/"
                    + ds->FieldByName(QStringLiteral("EXANOMECOMERCIAL"))->AsString();
        ds->First();
        return out;
    }
    // Ticks the rows of those exam records (clinical ASOs and complementary exams
    // by their codes) with a click on their tick cell.
    void marca(const QList<int>& codigos)
    {
        TClientDataSet* ds = lista();
        auto* g = form->dbgProtocolo;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            // The code alone identifies a row, whichever table it came from. This works because
            // the seeded clinical codes (901 to 905) and complementary codes (911 to 915) do not
            // overlap, and new seed rows must keep it so.
            if (!codigos.contains(g->Valor(r, QStringLiteral("FEACODIGO")).toInt()))
                continue;
            const QModelIndex i = g->model()->index(r, 0);
            // A row outside the visible area would have a rectangle outside the viewport, and the
            // click would miss it.
            g->scrollTo(i);
            // On the tick box, at the cell's left.
            const QRect cel = g->visualRect(i);
            // Aims at the middle of the indicator using the style's own metrics. With a margin of
            // 2 and an indicator 13 wide, x is the cell's left + 2 + 1 + 6, that is left + 9.
            const int x = cel.left() + g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1
                + g->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(x, cel.center().y()));
            QApplication::processEvents();
        }
        // The clicks move the current row, so the list goes back to its first one. A test that
        // needs another current row has to locate it after this call.
        ds->First();
    }
    QStringList marcados()
    {
        QStringList out;
        TClientDataSet* ds = lista();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("SELECIONADO"))->AsString();
        ds->First();
        return out;
    }
    // "Emitir Protocolo" with the dialog driven: ordered by exam when porExame,
    // printed (or cancelled), the address question answered. The preview's
    // report is written to a PDF and its text returned.
    QString emite(bool porExame, qv::MessageButton guardar = qv::No, bool imprime = true)
    {
        // The hook, the dialog driver and the answer to the question are all in place before the
        // button is clicked, because the click returns only when the whole modal sequence is over.
        Seams seams;
        // The number rises with each call, so a PDF left by an earlier emission in the same test
        // is never read as the result of this one.
        const QString pdf = temp.filePath(QStringLiteral("protocolo-%1.pdf").arg(++saidas));
        qv::report::setPreviewHook([this, pdf](qv::report::PreviewWindow& w) {
            // With no prepared report nothing is counted or exported, and emite ends with its
            // "<sem PDF>" marker.
            if (!dmArqRelatorioFast->frxReport->isPrepared())
                return;
            ++previas;
            // Totals and sort order are captured while the preview is open, as the report used
            // them. Once the emission is over the list is loaded and ordered for the screen again.
            TClientDataSet* tot = dmArqRelatorioFast->cdsTotalExameProtocolo;
            totais.clear();
            for (tot->First(); !tot->Eof(); tot->Next())
                totais << tot->FieldByName(QStringLiteral("EXANOME"))->AsString() + "="
                        + tot->FieldByName(QStringLiteral("TOTAL"))->AsString();
            indice = lista()->IndexFieldNames();
            dmArqRelatorioFast->frxReport->exportPdf(pdf);
            // Closes the preview so that the click on the print button can return.
            w.accept();
        });
        QuandoModal(QStringLiteral("frmExaProtocoloEmite"), [this, porExame, imprime](QWidget* w) {
            auto* d = qobject_cast<TfrmExaProtocoloEmite*>(w);
            emitidas = d->dbgExames->model()->rowCount();
            if (porExame)
                QTest::mouseClick(d->rbExame, Qt::LeftButton, {}, QPoint(6, d->rbExame->height() / 2));
            // The flag belongs to the fixture, which is created anew for each test, so a test with
            // several emissions takes one picture.
            if (!fotoDialogo) {
                EXPECT_TRUE(qv::ui::SaveScreenshot(d, qv::testing::outputDir("medicine") + "/protocolo-emissao.png"));
                fotoDialogo = true;
            }
            // Printing leaves the dialog open, so its cancel handler is called afterwards to close
            // it. In a cancelled run the click itself does that.
            QTest::mouseClick(imprime ? d->btnImprimir : d->btnCancelar, Qt::LeftButton);
            if (imprime)
                d->btnCancelarClick();
        });
        // Answers the question about keeping the address, which appears after the dialog closes,
        // even when nothing was printed.
        caixas.answer(guardar);
        QTest::mouseClick(form->btnEmitir, Qt::LeftButton);
        QApplication::processEvents();
        if (!QFile::exists(pdf))
            return QStringLiteral("<sem PDF>");
        const QString pasta = qv::testing::outputDir(QStringLiteral("medicine/protocolo"));
        // QFile::copy does not overwrite an existing file, so a copy from an earlier run is
        // removed first.
        QFile::remove(pasta + QStringLiteral("/protocolo-%1.pdf").arg(saidas));
        QFile::copy(pdf, pasta + QStringLiteral("/protocolo-%1.pdf").arg(saidas));
        return textoPdf(pdf);
    }
    // The table name is put into the SQL text because an identifier cannot be a bound parameter,
    // while the code is bound. A null result means that the exam has no protocol number yet.
    QVariant protocolo(const char* tabela, int codigo)
    {
        return banco(
            QStringLiteral("SELECT FEAPROTOCOLO FROM %1 WHERE FEACODIGO = ?").arg(QLatin1String(tabela)), {codigo});
    }
    // The stored value is the next number to hand out, not the last one used: when it is 40, the
    // exams receive 40 and it becomes 41.
    QVariant contador()
    {
        return banco(
            QStringLiteral("SELECT NUCVALOR FROM NUCVALOR WHERE NUCCODIGO = 1 AND ADMDESCRICAO = 'PROTOCOLOENT'"));
    }
    // Counts the numbered exams of both tables. The seed alone gives 1, Luciana's audiometry, so 1
    // after an action means that nothing was registered.
    int registrados()
    {
        return banco(QStringLiteral("SELECT (SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FEAPROTOCOLO IS NOT NULL) + "
                                    "(SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FEAPROTOCOLO IS NOT NULL)"))
            .toInt();
    }

    // Records the message boxes and supplies their answers in place of a user.
    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmExaProtocolo> form;
    // Filled by the preview hook as "exam=count", and rebuilt at each preview, so it describes the
    // latest print.
    QStringList totais;
    QString indice;
    // saidas counts calls to emite, previas the prepared previews and emitidas the rows in the
    // last emission dialog.
    int saidas = 0, previas = 0, emitidas = 0;
    bool fotoDialogo = false;
};

} // namespace

TEST_F(Protocolo, TheSearchByPeriodDeliveryTextAndKindAndTheTicks)
{
    abre();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Protocolo de Entrega"));
    EXPECT_EQ(form->deInicio->Date(), kDia);
    EXPECT_EQ(form->deFim->Date(), kDia);
    EXPECT_EQ(form->rgEmitidos->ItemIndex(), 1);
    EXPECT_EQ(form->cbxTipoPesquisa->Text(), QStringLiteral("Funcionário"));
    pesquisa();
    // Not delivered yet, on the day: no expectant exam, no exam not performed.
    EXPECT_EQ(linhas(),
        QStringList({"João/ASO", "João/Audiometria Tonal", "Maria/ASO", "Maria/Audiometria Tonal", "Pedro/ASO",
            "Antônio/ASO"}));
    // Including the delivered exams adds Luciana's row to the six above, hence seven.
    pesquisa(QString(), 0);
    EXPECT_EQ(linhas().size(), 7);
    EXPECT_TRUE(linhas().contains(QStringLiteral("Luciana/Audiometria Tonal")));
    pesquisa(QStringLiteral("maria"));
    EXPECT_EQ(linhas(), QStringList({"Maria/ASO", "Maria/Audiometria Tonal"}));
    // The same text is searched as company and then as employee: it finds Antônio through his
    // company's name, and nobody by his own.
    pesquisa(QStringLiteral("transportes"), 1, 1);
    EXPECT_EQ(linhas(), QStringList({"Antônio/ASO"}));
    pesquisa(QStringLiteral("transportes"), 1, 0);
    EXPECT_TRUE(linhas().isEmpty());
    form->deInicio->SetDate(kDia.addDays(-1));
    form->deFim->SetDate(kDia.addDays(-1));
    pesquisa(QString(), 0);
    EXPECT_EQ(linhas(), QStringList({"Pedro/Acuidade Visual"}));
    // The start date stays on the 15th, so this search returns the six undelivered exams of the
    // 16th plus Pedro's from the day before. That is why seven ticks are expected below.
    form->deFim->SetDate(kDia);
    pesquisa();

    // The delivery instructions of the current row's company, read-only.
    lista()->First();
    QApplication::processEvents();
    EXPECT_EQ(form->mmFormaEntrega->toPlainText(), QStringLiteral("Entregar ao RH, aos cuidados de Dona Célia"));
    EXPECT_TRUE(form->mmFormaEntrega->isReadOnly());

    QTest::mouseClick(form->btnTodos, Qt::LeftButton);
    EXPECT_EQ(marcados(), QStringList(7, QStringLiteral("S")));
    QTest::mouseClick(form->btnNenhum, Qt::LeftButton);
    EXPECT_EQ(marcados(), QStringList(7, QStringLiteral("N")));
    EXPECT_EQ(lista()->RecNo(), 1);
    marca({901, 911});
    EXPECT_EQ(marcados().count(QStringLiteral("S")), 2);
    // Odd rows light yellow; a delivered row's text green.
    auto* g = form->dbgProtocolo;
    // Rows count from 0, so index 1 is the second row on screen, the first one to be tinted.
    EXPECT_EQ(g->model()->data(g->model()->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xDD));
    EXPECT_TRUE(qv::ui::SaveScreenshot(form.get(), qv::testing::outputDir("medicine") + "/protocolo-lista.png"));
}

TEST_F(Protocolo, TwoCompaniesOrACompanyWithoutMedicineAreRefusedAndNothingIsRegistered)
{
    abre();
    pesquisa();
    // 901 belongs to company 1 and 904 to company 2, which makes the selection mixed.
    marca({901, 904});
    lista()->First();
    QTest::mouseClick(form->btnEmitir, Qt::LeftButton);
    EXPECT_EQ(caixas.texts(), QStringList({"Não é possivel emitir protocolo de empresas diferentes!"}));
    EXPECT_EQ(emitidas, 0);
    EXPECT_EQ(registrados(), 1);
    // The refusal must also leave the list unfiltered, or the user would be left seeing the ticked
    // rows alone.
    EXPECT_FALSE(lista()->Filtered());
    // Forgets the first refusal, so that the count of 1 below refers to the second message alone.
    caixas.clear();

    QTest::mouseClick(form->btnNenhum, Qt::LeftButton);
    marca({904});
    // marca left the first row current, and that is João's, of company 1. The cursor is moved to
    // Antônio so that the current row and the ticked one belong to the same company.
    ASSERT_TRUE(lista()->Locate(QStringLiteral("FEACODIGO"), 904));
    QTest::mouseClick(form->btnEmitir, Qt::LeftButton);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
    EXPECT_EQ(registrados(), 1);
}

TEST_F(Protocolo, PrintingRegistersOneNumberCountsTotalsAndOrdersByEmployeeOrExam)
{
    abre();
    pesquisa();
    marca({901, 902, 903, 911, 912});
    const QString texto = emite(false);
    EXPECT_EQ(previas, 1) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(emitidas, 5);
    for (int c : {901, 902, 903})
        EXPECT_EQ(protocolo("FUNEXAMECLINICO", c).toInt(), 1) << c;
    for (int c : {911, 912})
        EXPECT_EQ(protocolo("FUNEXAMECOMPLEMENTAR", c).toInt(), 1) << c;
    // Antônio's exam was listed but not ticked, so it must stay without a number.
    EXPECT_TRUE(protocolo("FUNEXAMECLINICO", 904).isNull());
    // One number serves all five exams: they share 1, and the counter moves on by one to 2, not by
    // five.
    EXPECT_EQ(contador().toInt(), 2);
    EXPECT_EQ(totais, QStringList({"ASOs ( Atestado de Saúde Ocupacional)=3", "Audiometria Tonal=2"}));
    EXPECT_EQ(indice, QStringLiteral("FUNNOME;EXANOMECOMERCIAL"));
    // Runs of spaces and line breaks from the column layout are collapsed, so a label and its
    // value can be matched as one phrase.
    const QString t = QString(texto).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("PROTOCOLO DE ENTREGA DE EXAMES"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Protocolo Nº 1")));
    EXPECT_TRUE(t.contains(QStringLiteral("Data: 16/12/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Núcleo Centro - Demonstração")));
    EXPECT_TRUE(t.contains(QStringLiteral("Empresa: Metalúrgica Exemplo Ltda")));
    EXPECT_TRUE(t.contains(QStringLiteral("ASOs ( Atestado de Saúde Ocupacional) 3")));
    EXPECT_TRUE(t.contains(QStringLiteral("Audiometria Tonal 2")));
    // Grouped by employee: each employee then his exams.
    const int joao = int(texto.indexOf(QStringLiteral("João Carlos da Silva")));
    const int maria = int(texto.indexOf(QStringLiteral("Maria Aparecida Souza")));
    const int pedro = int(texto.indexOf(QStringLiteral("Pedro Henrique Oliveira")));
    EXPECT_TRUE(joao >= 0 && joao < maria && maria < pedro) << texto.toStdString();
    // João has two exams in this print, but his name heads the group and so appears once.
    EXPECT_EQ(texto.count(QStringLiteral("João Carlos da Silva")), 1);
    // Afterwards every row again, the numbers from the server, nothing ticked.
    EXPECT_FALSE(lista()->Filtered());
    // The list still shows undelivered exams, so after the reload the five just registered have
    // left it.
    EXPECT_EQ(linhas(), QStringList({"Antônio/ASO"}));

    // The same exams by exam: a reprint that draws no number.
    pesquisa(QString(), 0);
    marca({901, 902, 903, 911, 912});
    const QString porExame = emite(true);
    EXPECT_EQ(contador().toInt(), 2);
    for (int c : {901, 902, 903})
        EXPECT_EQ(protocolo("FUNEXAMECLINICO", c).toInt(), 1) << c;
    EXPECT_EQ(totais, QStringList({"ASOs ( Atestado de Saúde Ocupacional)=3", "Audiometria Tonal=2"}));
    EXPECT_EQ(indice, QStringLiteral("EXACODIGO;FUNNOME"));
    EXPECT_TRUE(porExame.simplified().contains(QStringLiteral("Protocolo Nº 1")));
    // Grouped by exam: the ASO once, then its employees.
    EXPECT_EQ(porExame.count(QStringLiteral("João Carlos da Silva")), 2);
    EXPECT_LT(porExame.indexOf(QStringLiteral("Exame / Funcionários")), porExame.indexOf(QStringLiteral("João")));
}

TEST_F(Protocolo, AMixedSelectionGivesTheNewNumberToEveryExamWithout)
{
    // Starting the counter at 40 keeps the new number apart from the 7 that is already in use.
    sql("INSERT INTO NUCVALOR (NUCCODIGO, ADMDESCRICAO, NUCVALOR) VALUES (1, 'PROTOCOLOENT', 40)");
    // João's ASO, the first row, was delivered before under 7.
    sql("UPDATE FUNEXAMECLINICO SET FEAPROTOCOLO = 7 WHERE FEACODIGO = 901");
    abre();
    pesquisa(QString(), 0);
    marca({901, 911, 902});
    const QString texto = emite(false);
    EXPECT_EQ(protocolo("FUNEXAMECLINICO", 901).toInt(), 7);
    EXPECT_EQ(protocolo("FUNEXAMECOMPLEMENTAR", 911).toInt(), 40);
    EXPECT_EQ(protocolo("FUNEXAMECLINICO", 902).toInt(), 40);
    // An exam without a number must get the new one, and never a 0 carried over from an empty
    // field.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FEAPROTOCOLO = 0")).toInt(), 0);
    EXPECT_EQ(contador().toInt(), 41);
    // The printed number is the new one, although the first ticked row keeps its old 7.
    EXPECT_TRUE(texto.simplified().contains(QStringLiteral("Protocolo Nº 40")));
    EXPECT_EQ(totais, QStringList({"ASOs ( Atestado de Saúde Ocupacional)=2", "Audiometria Tonal=1"}));
}

TEST_F(Protocolo, TheCompanysAddressIsKeptOnlyWhenAskedAndOnceEachTime)
{
    TClientDataSet* temp = enderecos();
    // A dataset that has not been opened yet counts as empty, which is its state until the first
    // address is kept.
    const auto guardados = [temp] { return temp->Active() ? temp->RecordCount() : 0; };
    abre();
    pesquisa();
    marca({901});
    // Cancelling the dialog skips the print and the registration, but the address question is
    // still asked.
    emite(false, qv::No, false);
    EXPECT_EQ(previas, 0);
    EXPECT_EQ(registrados(), 1); // cancelled: nothing registered
    EXPECT_EQ(caixas.last().text,
        QStringLiteral("Deseja armazenar os dados da empresa para imprimir o endereço posteriormente?"));
    EXPECT_EQ(guardados(), 0);

    pesquisa();
    marca({901});
    emite(false, qv::Yes, false);
    pesquisa();
    marca({902});
    emite(false, qv::Yes, false);
    // Both exams belong to company 1, and each "Yes" appends a row, so the same company appears
    // twice.
    ASSERT_EQ(guardados(), 2);
    temp->First();
    EXPECT_EQ(temp->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 1);
    EXPECT_EQ(
        temp->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString(), QStringLiteral("Metalúrgica Exemplo Ltda"));
    // Street type, name, number and complement are joined as "Rua" + "das Oficinas" + ", 45" +
    // "Galpão 2", while the district, city, postcode and state keep fields of their own.
    EXPECT_EQ(
        temp->FieldByName(QStringLiteral("EMPENDERECO"))->AsString(), QStringLiteral("Rua das Oficinas, 45 Galpão 2"));
    EXPECT_EQ(temp->FieldByName(QStringLiteral("EMPBAIRRO"))->AsString(), QStringLiteral("Brás"));
    EXPECT_EQ(temp->FieldByName(QStringLiteral("EMPCIDADE"))->AsString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(temp->FieldByName(QStringLiteral("EMPCEP"))->AsString(), QStringLiteral("03001000"));
    EXPECT_EQ(temp->FieldByName(QStringLiteral("EMPUF"))->AsString(), QStringLiteral("SP"));
}
