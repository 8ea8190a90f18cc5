// The referral guide against the stand-in: Maria Aparecida Souza's scheduling
// of the day (attendance 3, Metalúrgica Exemplo, status 1) with the welder's
// required exams; the post attends the clinical exam (Ana Paula Ribeiro, the
// post's physician) and the audiometry and acuity (Carlos Eduardo Lima, not
// registered for the company); outside, the Clínica Saúde Ocupacional (two
// posts and a location map) and the Laboratório Análises Vida. The dialog is
// driven with the mouse; guides are read back from their PDFs.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/modal.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/guia/DlgRelGuia.h"
#include "medicine/guia/GuiaEncaminhamento.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/profissional/pesquisas.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <memory>

using qv::data::TClientDataSet;
using qvtest::QuandoModal;
using registrotest::Como;

namespace {

// The test clock starts on this day at 10:00, and the SQL in the tests repeats it as the literal
// '2026-12-16'. Change both together, or the day's records will no longer be found.
const QDate kDia(2026, 12, 16);

// Runs pdftotext and returns what it writes to standard output, the trailing "-" naming that
// output. Pages come separated by form feeds, which the tests split on to count guides. If the
// program can't be started the result is an empty string.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts the images from the table pdfimages prints: two header lines, then one line per image.
// Three lines of output therefore give 1, and a PDF without images gives 0. No output at all gives
// -2, which can't be mistaken for a real count.
int imagensPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), arquivo});
    p.waitForFinished(30000);
    return int(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

// Seeds the provider and company tables on top of the base fixture and turns each finished preview
// into a PDF. The tests write SQL through sql(), load the shared client datasets with
// agendamento(), open the dialog with abre() and then compare the database and the PDFs with what
// was chosen.
class Guia : public medicinetest::Clinico {
protected:
    Guia() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns from that function alone, so the check after
        // it keeps the seeding from running on a server that never came up.
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        // The welder's exams: the clinical exam, audiometry, acuity, spirometry, psychological evaluation.
        for (int e : {501, 502, 504, 505})
            sql("INSERT OR IGNORE INTO GHEEXAME (GHECODIGO, EXACODIGO, EXAPERIODICIDADE, EXAPERADMISSIONAL, "
                "EXAADMISSIONAL, EXAPERIODICO) VALUES (1, ?, 12, 6, 1, 1)",
                {e});
        // The guide prints this text in parentheses right after the exam's name, as in "Avaliação
        // Psicológica(Jejum de 4 horas)". The other exams the tests print have no such suffix.
        sql("UPDATE EXAME SET EXAPREPARO = 'Jejum de 4 horas' WHERE EXACODIGO = 505");
        // Replaces whatever the base seeded for post 1, so exactly three exams are done in the
        // house: 503 by provider 2, and 501 and 502 by provider 3.
        sql("DELETE FROM NUCEXAME WHERE NUCCODIGO = 1 AND PATCODIGO = 1");
        sql("INSERT INTO NUCEXAME (NUCCODIGO, PATCODIGO, PROCODIGO, EXACODIGO) VALUES (1, 1, 2, 503), (1, 1, 3, 501), "
            "(1, 1, 3, 502)");
        // The permissions of company 1 start from nothing. Provider 1 gets 504 and 505, provider 4
        // gets 504 and provider 2 gets 503. Provider 3 has no row, which is what makes the dialog
        // ask before adding his exams and what denies his record a guide.
        sql("DELETE FROM EMPPROEXAME WHERE EMPCODIGO = 1");
        sql("INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (11, 1, 1, 504), "
            "(12, 1, 1, 505), (13, 1, 4, 504), (14, 1, 2, 503)");
        // The company authorises the clinical exam, the spirometry and the evaluation.
        sql("INSERT INTO EMPEXAME (EXACODIGO, EMPCODIGO) VALUES (503, 1), (504, 1), (505, 1)");
        // Both professionals of the post are queued, but the dialog's physician box is expected to
        // list Ana Paula Ribeiro alone, after a blank item. That puts her at index 1, the index
        // the tests select.
        sql("DELETE FROM TEMPFILACLINICO");
        sql("INSERT INTO TEMPFILACLINICO (NUCCODIGO, PROCODIGO, PATCODIGO, PRONOME, PROPADRAO) VALUES "
            "(1, 2, 1, 'Ana Paula Ribeiro', 'S'), (1, 3, 1, 'Carlos Eduardo Lima', 'N')");
        // This is the provider's own address, printed when a record carries post 0. A record with
        // a post prints the post's address instead, so the two cases can be told apart in the PDF.
        sql("UPDATE PROFISSIONAL SET PROENDERECO = 'Rua das Flores', PROENDERECONUMERO = '10', PROBAIRRO = 'Centro', "
            "PROCIDADE = 'São Paulo' WHERE PROCODIGO IN (1, 4)");
        // The clinic's location map, a JPEG.
        QImage mapa(120, 80, QImage::Format_RGB32);
        mapa.fill(QColor(40, 120, 200));
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        mapa.save(&b, "JPG");
        // Provider 1 is the one given a map here, so the number of images in a PDF shows whether
        // the clinic's guide, and no other, carried it.
        sql("UPDATE PROFISSIONAL SET PROMAPALOC = ? WHERE PROCODIGO = 1", {jpeg});
        // Stands in for the user at the preview window. While the report isn't prepared the hook
        // leaves without counting or closing anything; once it is, it exports the pages and
        // accepts the window so that the printing call can return.
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            if (!dmArqRelatorioFast->frxReport->isPrepared())
                return;
            // Counted before the name is built, so the first preview is written to previa-1.pdf
            // and a second one doesn't overwrite it.
            ++previas;
            const QString pdf = temp.filePath(QStringLiteral("previa-%1.pdf").arg(previas));
            dmArqRelatorioFast->frxReport->exportPdf(pdf);
            ultimaPrevia = pdf;
            w.accept();
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be removed before the fixture is torn down;
        // a later preview would otherwise call into a dead object.
        qv::report::setPreviewHook(nullptr);
        medicinetest::Clinico::TearDown();
    }
    // Writes straight to the server's database, past the client datasets. A dataset that is
    // already open keeps the rows it loaded, so make the change before agendamento() or reopen the
    // dataset afterwards. The text goes through UTF-8 because the literals contain accents.
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    // Gives a single value from the server's database, so an expectation checks what was really
    // stored and not what the dialog's datasets hold.
    QVariant valor(const char* texto, const QVariantList& v = {})
    {
        return server->db().scalar(QString::fromUtf8(texto), v);
    }

    // The day book's selection: the scheduling and its required exams.
    void agendamento(int atendimento = 3)
    {
        // Closed first so that the new parameters take effect on Open. Calling agendamento() again
        // in the same test is thus also the way to reload the attendance after changing the
        // database.
        TClientDataSet* ate = clinico->cdsAtendimento;
        ate->Close();
        ate->Params().ParamByName(QStringLiteral("ATEDATA")).SetAsDateTime(QDateTime(kDia, QTime()));
        ate->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
        ate->Params().ParamByName(QStringLiteral("PATCODIGO")).SetAsInteger(1);
        ate->Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(1);
        ate->Open();
        // The cursor has to stand on the attendance before the required exams are opened, because
        // their FUNCODIGO is read from the current row. For attendance 3 it is employee 2, whose
        // records the tests query.
        ASSERT_TRUE(ate->Locate(QStringLiteral("ATECODIGO"), atendimento));
        TClientDataSet* nec = clinico->cdsExameNecessario;
        nec->Close();
        nec->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(ate->FieldByName("FUNCODIGO")->Value());
        nec->Params().ParamByName(QStringLiteral("FCOCODIGO")).SetAsInteger(1);
        nec->Params().ParamByName(QStringLiteral("TIPOEXAME")).SetAsInteger(2);
        nec->Open();
    }
    std::unique_ptr<TfrmDlgRelGuia> abre()
    {
        // Shown without exec(), so the test keeps control and can click the buttons itself. The
        // dialog works on the shared datasets, so agendamento() must have run before this.
        auto d = std::make_unique<TfrmDlgRelGuia>();
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Moves the required-exams grid to the exam (its providers follow) and the
    // providers' grid to the provider.
    void escolhe(TfrmDlgRelGuia* d, int exame, int prestador)
    {
        // Moves the shared datasets' cursors and leaves the widgets alone; the dialog's grids
        // follow. That is why the dialog argument goes unused.
        ASSERT_TRUE(clinico->cdsExameNecessario->Locate("EXACODIGO", exame)) << exame;
        // Lets the providers of the new exam load before one of them is looked up. Without it the
        // search below could still run over the previous exam's providers.
        QApplication::processEvents();
        // Pass 0 to keep whichever provider the grid stands on.
        if (prestador > 0) {
            ASSERT_TRUE(clinico->cdsExaEmpProfissional->Locate("PROCODIGO", prestador)) << prestador;
        }
        Q_UNUSED(d);
    }
    // The click returns once every question and window it raised has been answered, so arm the
    // message recorder and any posto() handler before calling this. A failed lookup in escolhe
    // ends escolhe alone; the click still follows.
    void adiciona(TfrmDlgRelGuia* d, int exame, int prestador)
    {
        escolhe(d, exame, prestador);
        QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
    }
    // The clinic's post the search will be answered with (it has two).
    // The earlier exams offered with the clinical exam: none taken.
    static void semRecuperar()
    {
        // Must be called before the click that opens the window, because that click doesn't return
        // until the window is closed.
        QuandoModal(QStringLiteral("frmExameRecuperar"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    }
    // Arms the answer to the post search and so belongs before the click that opens it. It also
    // checks that both of the clinic's posts were offered, then picks one by name and confirms.
    static void posto(const char* nome)
    {
        QuandoModal(QStringLiteral("frmProfPostoAtendimentoPesquisa"), [nome](QWidget* w) {
            auto* f = Como<TfrmProfPostoAtendimentoPesquisa>(w);
            EXPECT_EQ(f->dsDados->DataSet()->RecordCount(), 2);
            f->dsDados->DataSet()->Locate("PATNOME", QString::fromUtf8(nome));
            f->btnOK->click();
        });
    }
    // Returns the dialog's chosen rows as "exam @ provider". It walks the dataset to its end and
    // leaves the cursor there, so a test has to Locate again before it reads a field or deletes a
    // row.
    QStringList lista(TfrmDlgRelGuia* d)
    {
        QStringList out;
        TClientDataSet* l = d->cdsExameComplementar;
        for (l->First(); !l->Eof(); l->Next())
            out << l->FieldByName("EXAME")->AsString() + " @ " + l->FieldByName("PRONOME")->AsString();
        return out;
    }

    // Previews finished so far in the test. A routine that writes its PDF directly doesn't go
    // through the hook and leaves this at 0.
    int previas = 0;
    QString ultimaPrevia;
};

} // namespace

// The dialog is opened twice with different settings. The first one lives in its own block, so it
// is destroyed before the parameters change and the second is built from the new values.
TEST_F(Guia, OpeningTriageBlockedCompanyEarlierExamsAndPhysicians)
{
    // The value '1' ticks the triage when the dialog opens. The second half stores 'S' under the
    // same name and expects the box to stay clear, so 'S' isn't read as a yes here.
    sql("INSERT OR REPLACE INTO NUCPARAMETRO (NUCCODIGO, PARNOME, PARVALOR) VALUES (1, 'TRIAGEM_AUTO', '1')");
    agendamento();
    {
        auto d = abre();
        EXPECT_EQ(d->windowTitle(), "Emissão de Guia de Encaminhamento");
        EXPECT_TRUE(d->chkTriagem->Checked());
        EXPECT_TRUE(d->btnAdicionar->isEnabled());
        EXPECT_EQ(d->cbxMedico->Items(), QStringList({"", "Ana Paula Ribeiro"}));
        EXPECT_FALSE(d->lblExamesAnteriores->isVisible());
        // Choosing the physician ticks the triage again.
        d->chkTriagem->SetChecked(false);
        // Focus goes to the box first so that the Down key reaches it. From the blank item the key
        // moves to index 1, the physician, as a user at the keyboard would.
        d->cbxMedico->setFocus();
        QTest::keyClick(d->cbxMedico, Qt::Key_Down);
        EXPECT_EQ(d->cbxMedico->Text(), "Ana Paula Ribeiro");
        EXPECT_TRUE(d->chkTriagem->Checked());
        d->grab().save(qv::testing::outputDir(QStringLiteral("medicine/guia")) + QStringLiteral("/guia_abertura.png"));
    }
    sql("UPDATE NUCPARAMETRO SET PARVALOR = 'S' WHERE PARNOME = 'TRIAGEM_AUTO'");
    // With this flag on the company both ways of adding an exam, the list button and the extras,
    // must be disabled.
    sql("UPDATE EMPRESA SET EMPBLOQCOMP = 1 WHERE EMPCODIGO = 1");
    // An earlier acuity still valid.
    sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, FEATIPOEXAME, "
        "FEADTREALIZADO, FEAREALIZADO, FEAPERIODICIDADE) VALUES (70, 2, 3, 502, 2, '2026-10-01T00:00:00', 1, 24)");
    // Reloads the attendance and the required exams now that the parameter, the company and the
    // earlier acuity have changed, before the second dialog reads them.
    agendamento();
    auto d = abre();
    EXPECT_FALSE(d->chkTriagem->Checked());
    EXPECT_FALSE(d->btnAdicionar->isEnabled());
    EXPECT_FALSE(d->btnExtras->isEnabled());
    EXPECT_TRUE(d->lblExamesAnteriores->isVisible());
}

// One dialog is kept through the whole test, so the row counts build on each other: one after the
// evaluation, then the audiometry, the spirometry and the acuity, and five with the extra.
TEST_F(Guia, AddingExtrasAndDeleting)
{
    agendamento();
    auto d = abre();
    // The psychological evaluation's one provider, registered: added, no question.
    {
        qv::ScopedMessageRecorder m;
        posto("Unidade Centro");
        adiciona(d.get(), 505, 1);
        // Provider 1 has a permission row for 505 and the company authorises that exam, so no
        // question may appear. The recorder's texts are printed if one does.
        EXPECT_EQ(m.count(), 0) << m.texts().join("|").toStdString();
    }
    // Twice the same pair: one row.
    adiciona(d.get(), 505, 1);
    // The provider's name is followed by the post chosen in the search, joined with " - ". The
    // second click on the same exam and provider has left the list at one row.
    EXPECT_EQ(lista(d.get()), QStringList({"Avaliação Psicológica @ Clínica Saúde Ocupacional Ltda - Unidade Centro"}));
    // The audiometry's provider is not registered for the company: asked; No adds nothing.
    {
        qv::ScopedMessageRecorder m;
        // Refuses the question about the unregistered provider; the block after it repeats the
        // same click with Yes, so both outcomes are covered for the same pair.
        m.answer(qv::No);
        adiciona(d.get(), 501, 3);
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(
            m.last().text, "Este Exame e/ou Prestador não está cadastrado na empresa. Confirma a emissão da Guia?");
    }
    // Still the evaluation alone: the refused audiometry left no half-filled row behind.
    EXPECT_EQ(lista(d.get()).size(), 1);
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::Yes);
        adiciona(d.get(), 501, 3);
    }
    // The clinic has two posts: the one chosen names the row and gives its address.
    posto("Unidade Paulista");
    // Provider 1 comes up again, but with another exam and another post, so this makes a new row
    // instead of touching the evaluation's.
    adiciona(d.get(), 504, 1);
    TClientDataSet* l = d->cdsExameComplementar;
    // Finds the new row by its exam before the fields are read, since the cursor may be anywhere
    // after the earlier calls to lista.
    ASSERT_TRUE(l->Locate("EXACODIGO", 504));
    EXPECT_EQ(l->FieldByName("PRONOME")->AsString(), "Clínica Saúde Ocupacional Ltda - Unidade Paulista");
    EXPECT_EQ(l->FieldByName("PROENDERECO")->AsString(), "Paulista");
    // The post's code travels with the row, and it is what later decides the address and name on
    // the guide; 2 is Unidade Paulista.
    EXPECT_EQ(l->FieldByName("PROPATCODIGO")->AsInteger(), 2);
    // The seeded rule for this exam has 12 as its ordinary periodicity and 6 for admissions. The
    // spirometry takes the 12, while the acuity further down takes the 6.
    EXPECT_EQ(l->FieldByName("PERIODICIDADE")->AsInteger(), 12);
    EXPECT_EQ(
        l->FieldByName("TIPOEXAME")->AsString(), clinico->cdsAtendimento->FieldByName("ATETIPOEXAMEDESC")->AsString());
    // An acuity (kind 1) takes the admission periodicity.
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::Yes);
        adiciona(d.get(), 502, 3);
    }
    ASSERT_TRUE(l->Locate("EXACODIGO", 502));
    EXPECT_EQ(l->FieldByName("PERIODICIDADE")->AsInteger(), 6);

    // A required exam without providers.
    sql("DELETE FROM NUCEXAME WHERE EXACODIGO = 501");
    sql("INSERT OR IGNORE INTO GHEEXAME (GHECODIGO, EXACODIGO) VALUES (1, 501)");
    {
        qv::ScopedMessageRecorder m;
        // Empties the provider side while an exam is still selected. The button is then clicked
        // directly, because adiciona would move the exams' grid first and its providers follow.
        clinico->cdsExaEmpProfissional->Close();
        QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(m.last().text, "Não existe profissional para esse exame!");
    }

    // Extras: the question, then the search and the exam with its provider.
    QuandoModal(QStringLiteral("frmDlgRelGuiaExtra"), [](QWidget* w) {
        auto* x = qobject_cast<TfrmDlgRelGuiaExtra*>(w);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->windowTitle(), "Exames Extras");
        // Part of the name, in lower case, is enough for the search to find "Espirometria".
        QTest::keyClicks(x->edtExame, "espiro");
        QTest::mouseClick(x->btnPesquisar, Qt::LeftButton);
        EXPECT_EQ(x->dsExaEmpFora->DataSet()->RecordCount(), 1);
        // Two providers because the permissions seeded for exam 504 name providers 1 and 4.
        EXPECT_EQ(x->dsExaEmpProfissional->DataSet()->RecordCount(), 2); // the clinic and the laboratory
        // The laboratory is chosen because the clinic's spirometry is already in the list; a new
        // provider for the same exam must give a row of its own.
        x->dsExaEmpProfissional->DataSet()->Locate("PROCODIGO", 4);
        QTest::mouseClick(x->btnAdicionar, Qt::LeftButton);
        // Taken before confirming, since the window is gone afterwards.
        x->grab().save(qv::testing::outputDir(QStringLiteral("medicine/guia")) + QStringLiteral("/guia_extras.png"));
        QTest::mouseClick(x->btnConfirmar, Qt::LeftButton);
    });
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::Yes);
        QTest::mouseClick(d->btnExtras, Qt::LeftButton);
        // Fatal on purpose: the next line takes the first recorded message, which needs the list
        // not to be empty.
        ASSERT_GE(m.count(), 1);
        EXPECT_EQ(m.shown().first().caption, "Atenção");
    }
    ASSERT_TRUE(l->Locate("PROCODIGO", 4));
    EXPECT_EQ(l->FieldByName("EXAME")->AsString(), "Espirometria");
    EXPECT_EQ(l->FieldByName("PERIODICIDADE")->AsInteger(), 12);
    // Five rows by exam and provider: 505 with 1, 501 with 3, 504 with 1, 502 with 3 and 504 with
    // 4. Exam 504 appears twice, so it is the pair that must be unique and not the exam.
    EXPECT_EQ(lista(d.get()).size(), 5);
    d->grab().save(qv::testing::outputDir(QStringLiteral("medicine/guia")) + QStringLiteral("/guia_lista.png"));

    // "Excluir" removes the current row.
    ASSERT_TRUE(l->Locate("PROCODIGO", 4));
    // Deletes whatever row is current. The lookup just before is needed because lista, called
    // above, left the cursor at the end.
    QTest::mouseClick(d->btnExcluir, Qt::LeftButton);
    EXPECT_FALSE(l->Locate("PROCODIGO", 4));
    // One row fewer, and the spirometry with the clinic is still among them.
    EXPECT_EQ(lista(d.get()).size(), 4);
}

// With neither an exam nor a physician the print button is refused and the dialog stays open. A
// physician alone is enough to go on, even with an empty list of exams.
TEST_F(Guia, PrintingWithNothingAndWithOnlyThePhysician)
{
    agendamento();
    auto d = abre();
    {
        qv::ScopedMessageRecorder m;
        QTest::mouseClick(d->btnImprimir, Qt::LeftButton);
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(m.last().text, "Selecione pelo menos um exame!");
        EXPECT_TRUE(d->isVisible());
    }
    // Only the physician, with the triage: both queued, the clinical exam made.
    d->cbxMedico->SetItemIndex(1);
    d->chkTriagem->SetChecked(true);
    // Counted beforehand because the employee may already have clinical exams; the test expects
    // exactly one more, not a fixed total.
    const int exames = valor("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 2").toInt();
    {
        qv::ScopedMessageRecorder m;
        // The exam order of the scheduling shows over the queued exams.
        int linhasOrdem = -1;
        // The row count is read while the order window is up. It starts at -1, so a window that
        // never opened fails the comparison with 2 instead of passing as an empty order.
        QuandoModal(QStringLiteral("frmAteOrdemFila"), [&](QWidget* w) {
            linhasOrdem = dmArqClinico->cdsOrdemFila->RecordCount();
            qobject_cast<QDialog*>(w)->reject();
        });
        QTest::mouseClick(d->btnImprimir, Qt::LeftButton);
        EXPECT_EQ(linhasOrdem, 2);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 2").toInt(), exames + 1);
    // The inner query sorts by ORDNUMERO so that the joined text shows the queue's order. Each
    // entry reads provider:exam: "1:-1" is the triage and "2:503" the physician's clinical exam.
    EXPECT_EQ(valor("SELECT group_concat(PROCODIGO || ':' || EXACODIGO, ',') FROM (SELECT * FROM ORDEMFILA WHERE "
                    "ATECODIGO = 3 ORDER BY ORDNUMERO)")
                  .toString(),
        "1:-1,2:503");
    EXPECT_EQ(d->ModalResult(), qv::ui::mrOk);
}

// Mixes one exam done in the house with two at the clinic and has one exam already recorded for
// the day elsewhere. The single click on the print button must then update the records, the queue,
// the release step and the guide together.
TEST_F(Guia, IssuingTheAttendanceEndToEnd)
{
    // An exam of the day already recorded with the laboratory.
    sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, FEATIPOEXAME, "
        "FEADTREALIZADO, FEAREALIZADO) VALUES (80, 2, 4, 505, 2, '2026-12-16T00:00:00', 1)");
    agendamento();
    auto d = abre();
    d->cbxMedico->SetItemIndex(1);
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::Yes);
        adiciona(d.get(), 501, 3); // in the house
    }
    // The search opens once for each exam added with the clinic, even at the same post, so it is
    // armed again before the spirometry.
    posto("Unidade Centro");
    adiciona(d.get(), 505, 1);
    posto("Unidade Centro");
    adiciona(d.get(), 504, 1);
    ASSERT_EQ(lista(d.get()).size(), 3);
    {
        qv::ScopedMessageRecorder m; // every question answered Yes
        // Choosing a physician brings up the earlier exams as well. Both window handlers have to
        // be in place before the click, which runs the whole issue in one go.
        semRecuperar();
        // The exam order of the scheduling shows last; closed as it is.
        bool ordem = false;
        QuandoModal(QStringLiteral("frmAteOrdemFila"), [&](QWidget* w) {
            ordem = true;
            qobject_cast<QDialog*>(w)->reject();
        });
        QTest::mouseClick(d->btnImprimir, Qt::LeftButton);
        EXPECT_TRUE(ordem);
        QStringList textos = m.texts();
        // Record 80 has the evaluation with provider 4, while the list has it with provider 1. The
        // message must name both, the old provider and the new one with its post.
        EXPECT_TRUE(textos.contains("O Exame Avaliação Psicológica já está cadastrado com o prestador Laboratório "
                                    "Análises Vida Ltda. O Cadastro será atualizado para o prestador Clínica Saúde "
                                    "Ocupacional Ltda - Unidade Centro"))
            << textos.join("|").toStdString();
        EXPECT_FALSE(textos.contains("O Exame Audiometria Tonal pode ser impresso agora, deseja imprimir o exame?"));
        EXPECT_TRUE(textos.contains("Deseja imprimir as Guia de Encaminhamento?"));
    }
    // The records of the day: the in-house audiometry delivered, the two outside
    // ones with server keys and one access code for the clinic.
    const auto linhas = server->db().query(
        QStringLiteral("SELECT FEACODIGO, EXACODIGO, PROCODIGO, ATESENHACODIGO, FEARESULTADOENTREGUE, PROPATCODIGO "
                       "FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 2 AND substr(FEADTREALIZADO, 1, 10) = "
                       "'2026-12-16' ORDER BY EXACODIGO"));
    // Exam 505 existed before and is reused, so three exams give three rows; four would mean a
    // duplicate was inserted.
    ASSERT_EQ(linhas.size(), 3);
    // Keyed by exam code, with each row in the order of the query: 0 record, 1 exam, 2 provider, 3
    // access code, 4 delivered, 5 post. So por[504][5] is the spirometry's post.
    QHash<int, QVariantList> por;
    for (const QVariantList& r : linhas) {
        // A key that is positive is one the server handed out when the rows were saved.
        EXPECT_GT(r[0].toLongLong(), 0);
        por.insert(r[1].toInt(), r);
    }
    EXPECT_EQ(por[501][2].toInt(), 3);
    EXPECT_EQ(por[501][4].toInt(), 1);
    EXPECT_EQ(por[505][0].toInt(), 80); // the record found again, now the clinic's
    EXPECT_EQ(por[505][2].toInt(), 1);
    // The outside exam is still waiting for its result, unlike the in-house audiometry above,
    // which counts as delivered at once.
    EXPECT_EQ(por[504][4].toInt(), 0);
    EXPECT_EQ(por[504][5].toInt(), 1);
    EXPECT_FALSE(por[504][3].toString().isEmpty());
    EXPECT_FALSE(por[501][3].toString().isEmpty());
    // The audiometry belongs to another provider, so its code must differ from the clinic's.
    EXPECT_NE(por[504][3], por[501][3]);
    // Tied to the new clinical exam.
    const int clinico = valor("SELECT MAX(FEACODIGO) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 2").toInt();
    // One link for each of the three complementary records, all to the clinical exam with the
    // highest code, the one just created. The local clinico hides the fixture's member for the
    // rest of the test; agendamento() below still uses the member.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FUNASO WHERE FEACODIGOCLINICO = ?", {clinico}).toInt(), 3);
    // The order: the physician and the audiometry.
    EXPECT_EQ(valor("SELECT group_concat(PROCODIGO || ':' || EXACODIGO, ',') FROM (SELECT * FROM ORDEMFILA WHERE "
                    "ATECODIGO = 3 ORDER BY ORDNUMERO)")
                  .toString(),
        "1:-1,2:503,3:501"); // the demo núcleo's automatic triage first
    // The guide step, printed.
    EXPECT_EQ(valor("SELECT VALVALIDADO || ':' || VALDESCRICAO FROM ATELIBVALIDACAO WHERE ATECODIGO = 3 AND "
                    "VALPARAMETRO = 'GUIA'")
                  .toString(),
        "1:Impressão das Guias");
    // One guide for the clinic, at its post, with both exams.
    ASSERT_EQ(previas, 1);
    // The layout option pads the text with spaces and line breaks. simplified() reduces each run
    // to one space, so a phrase matches wherever the report wrapped it.
    const QString t = textoPdf(ultimaPrevia).simplified();
    EXPECT_TRUE(t.contains("Prestador: Clínica Saúde Ocupacional Ltda - Unidade Centro")) << t.toStdString();
    // Either order is accepted, because the test doesn't depend on how the exams of one guide are
    // sorted.
    EXPECT_TRUE(t.contains("Espirometria, Avaliação Psicológica(Jejum de 4 horas)")
        || t.contains("Avaliação Psicológica(Jejum de 4 horas), Espirometria"))
        << t.toStdString();
    EXPECT_TRUE(t.contains(por[504][3].toString())) << t.toStdString();
    // Done in the house, so the audiometry has no place on a guide even though it was issued by
    // the same click.
    EXPECT_FALSE(t.contains("Audiometria"));
    EXPECT_EQ(imagensPdf(ultimaPrevia), 1);

    // Issued again the same day: the records are found, none is doubled; the
    // step exists and records the refusal.
    agendamento();
    // The same attendance goes through a new dialog, with no physician chosen and the evaluation
    // alone in the list.
    auto outra = abre();
    posto("Unidade Centro");
    adiciona(outra.get(), 505, 1);
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::No);
        QuandoModal(QStringLiteral("frmAteOrdemFila"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QTest::mouseClick(outra->btnImprimir, Qt::LeftButton);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 2 AND EXACODIGO = 505").toInt(), 1);
    // Joins the values of all the guide steps of the attendance. A plain "0" shows that the one
    // row went from 1 to 0; a second row would have produced "1,0".
    EXPECT_EQ(valor("SELECT group_concat(VALVALIDADO) FROM ATELIBVALIDACAO WHERE ATECODIGO = 3 AND "
                    "VALPARAMETRO = 'GUIA'")
                  .toString(),
        "0");
}

TEST_F(Guia, OnlyOutsideExamsGoToTheReleaseQueue)
{
    agendamento();
    auto d = abre();
    posto("Unidade Centro");
    adiciona(d.get(), 505, 1);
    ASSERT_TRUE(d->chkTriagem->Checked()); // the demo núcleo's automatic triage
    // The triage is an in-house step and would put the attendance in the exam order, so it has to
    // be cleared for this case.
    QTest::mouseClick(d->chkTriagem, Qt::LeftButton);
    ASSERT_FALSE(d->chkTriagem->Checked());
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::No);
        QTest::mouseClick(d->btnImprimir, Qt::LeftButton);
        EXPECT_FALSE(m.texts().contains(qv::core::RecursoIndisponivel(QStringLiteral("TfrmAteOrdemFila"))));
    }
    EXPECT_EQ(valor("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 3").toInt(), 3);
    // The attendance leaves its original status 1 for 3 and gets a single queue entry with the
    // code -2, where the triage uses -1. No ORDEMFILA row may exist next to it.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 3 AND EXACODIGO = -2").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORDEMFILA WHERE ATECODIGO = 3").toInt(), 0);
    // The question about printing was answered No, so the issue is completed without a preview.
    EXPECT_EQ(previas, 0);
}

TEST_F(Guia, TheRoutineByNameOneGuidePerAllowedProvider)
{
    // João's records: two of the clinic's (one with its preparation), the
    // laboratory's spirometry, and an audiometry of a provider the company may not use.
    sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, FEATIPOEXAME, "
        "FEADTENCAMINHADO, FEADTREALIZADO, ATESENHACODIGO, PROPATCODIGO) VALUES "
        "(90, 1, 1, 504, 1, '2026-12-16T00:00:00', '2026-12-16T00:00:00', '1-2-AAAAAA', 2), "
        "(91, 1, 1, 505, 1, '2026-12-16T00:00:00', '2026-12-16T00:00:00', '1-2-AAAAAA', 2), "
        "(92, 1, 4, 504, 1, '2026-12-16T00:00:00', '2026-12-16T00:00:00', '1-2-BBBBBB', 0), "
        "(93, 1, 3, 501, 1, '2026-12-16T00:00:00', '2026-12-16T00:00:00', '1-2-CCCCCC', 0)");
    // The routine prints for the employee open in this dataset and takes only record codes as
    // arguments, so the employee must be loaded first. The records inserted above are his.
    TClientDataSet* f = clinico->cdsFuncionario;
    f->Params().ParamByName("FUNCODIGO").SetAsInteger(1);
    f->Open();
    namespace med = qv::contratos::medicina;
    // Calls the routine through its registered contract, as other modules do, so the test covers
    // both the registration and the conversion of the arguments.
    med::ImprimirGuiaEncaminhamento g;
    g.CODIGOS = {"90", "91", "92", "93"};
    g.ORIGEM = 0;
    g.PDF = true;
    g.ARQUIVO = temp.filePath("guias.pdf");
    qv::contratos::Chama(g);
    // The routine creates its own report module, so the global pointer must be null again once it
    // returns.
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
    const QString t = textoPdf(temp.filePath("guias.pdf"));
    // pdftotext ends the last page with a form feed too; skipping empty parts keeps that from
    // counting as a page.
    const QStringList paginas = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Four records make two guides: 90 and 91 share the clinic's, 92 has the laboratory's and 93
    // gets none because its provider isn't allowed for exam 501.
    ASSERT_EQ(paginas.size(), 2) << t.toStdString();
    // The test doesn't rely on which provider is printed first; it looks for the clinic and takes
    // the other page as the laboratory's.
    const bool primeiraClinica = paginas[0].contains("Clínica");
    const QString clinica = paginas[primeiraClinica ? 0 : 1].simplified();
    const QString laboratorio = paginas[primeiraClinica ? 1 : 0].simplified();
    EXPECT_TRUE(clinica.contains("Prestador: Clínica Saúde Ocupacional Ltda - Unidade Paulista"));
    // Records 90 and 91 carry post 2, so the post's address is printed instead of the Rua das
    // Flores seeded for the same provider.
    EXPECT_TRUE(clinica.contains("Endereço: Paulista - Bela Vista - São Paulo")) << clinica.toStdString();
    EXPECT_TRUE(clinica.contains("Exames: Espirometria, Avaliação Psicológica(Jejum de 4 horas)")
        || clinica.contains("Exames: Avaliação Psicológica(Jejum de 4 horas), Espirometria"))
        << clinica.toStdString();
    // These records have FEATIPOEXAME 1, which marks the admission box on the form.
    EXPECT_TRUE(clinica.contains("(X) Admissional")) << clinica.toStdString();
    EXPECT_TRUE(clinica.contains("1-2-AAAAAA"));
    EXPECT_TRUE(laboratorio.contains("Prestador: Laboratório Análises Vida Ltda")) << laboratorio.toStdString();
    // Record 92 has post 0, so the guide falls back on the provider's own street, number, district
    // and city.
    EXPECT_TRUE(laboratorio.contains("Rua das Flores, 10 - Centro - São Paulo"));
    EXPECT_FALSE(t.contains("Audiometria"));
    EXPECT_EQ(imagensPdf(temp.filePath("guias.pdf")), 1); // the clinic's map only

    // Only the record no provider may take: nothing is printed.
    g.CODIGOS = {"93"};
    // A new file name, so that the check for its absence isn't fooled by the PDF written above.
    g.ARQUIVO = temp.filePath("nenhuma.pdf");
    qv::contratos::Chama(g);
    EXPECT_FALSE(QFile::exists(temp.filePath("nenhuma.pdf")));

    // The audiometry offer: "Cancelar" prints nothing; "Audiometria em Branco" the sheet, no guide.
    sql("UPDATE FUNEXAMECOMPLEMENTAR SET PROCODIGO = 1 WHERE FEACODIGO = 93");
    // Record 93 now belongs to provider 1, who needs this permission for 501. Without it the
    // record would be dropped, as in the call before.
    sql("INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (20, 1, 1, 501)");
    // Reopened so that the employee's data is read again after the record changed on the server.
    f->Close();
    f->Open();
    g.CODIGOS = {"93"};
    g.PERGUNTA = true;
    // Back to the preview, where the hook counts the printings and keeps the PDF; the file name is
    // cleared along with it.
    g.PDF = false;
    g.ARQUIVO.reset();
    QuandoModal(QStringLiteral("frmVizualizaAudioeGuia"), [](QWidget* w) {
        auto* v = qobject_cast<TfrmVizualizaAudioeGuia*>(w);
        ASSERT_TRUE(v);
        // The guide, option 1, is preselected; option 0 is the blank sheet. Cancelling must print
        // neither, whatever is selected.
        EXPECT_EQ(v->rgVisualizar->ItemIndex(), 1);
        QTest::mouseClick(v->btnCancelar, Qt::LeftButton);
    });
    qv::contratos::Chama(g);
    EXPECT_EQ(previas, 0);
    QuandoModal(QStringLiteral("frmVizualizaAudioeGuia"), [](QWidget* w) {
        auto* v = qobject_cast<TfrmVizualizaAudioeGuia*>(w);
        // Picks the blank sheet before confirming, so the preview that follows has to be the
        // sheet.
        v->rgVisualizar->SetItemIndex(0);
        QTest::mouseClick(v->btnImprimir, Qt::LeftButton);
    });
    qv::contratos::Chama(g);
    ASSERT_EQ(previas, 1);
    EXPECT_TRUE(textoPdf(ultimaPrevia).contains("Audiometria Tonal"));
}

// The same call is made twice with nothing changed but one permission row, so the difference
// between no file and a guide can come from that row alone.
TEST_F(Guia, ClinicalRecordsGetAGuideOnlyFromAnAllowedPhysician)
{
    TClientDataSet* f = clinico->cdsFuncionario;
    f->Params().ParamByName("FUNCODIGO").SetAsInteger(1);
    f->Open();
    const QString codigos = valor("SELECT group_concat(FEACODIGO) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1").toString();
    // Splitting an empty text would still give one empty code, so the test stops here if the
    // employee has no clinical exam.
    ASSERT_FALSE(codigos.isEmpty());
    // Takes the clinic's default clinical exam. NULLIF turns a stored 0 into null and COALESCE
    // then falls back to 503, so both "not set" forms give 503.
    const int exame
        = valor("SELECT COALESCE(NULLIF(EXACODIGOCLIPADRAO, 0), 503) FROM NUCLEO WHERE NUCCODIGO = 1").toInt();
    // Removes the exam's permission for every provider, provider 2 included, so no physician may
    // serve the company.
    sql("DELETE FROM EMPPROEXAME WHERE EXACODIGO = ?", {exame});
    namespace med = qv::contratos::medicina;
    med::ImprimirGuiaEncaminhamento g;
    g.CODIGOS = codigos.split(',');
    g.ORIGEM = 1;
    g.PDF = true;
    g.ARQUIVO = temp.filePath("clinico.pdf");
    qv::contratos::Chama(g);
    EXPECT_FALSE(QFile::exists(temp.filePath("clinico.pdf")));
    // Ana Paula Ribeiro examines João and may serve the company.
    sql("INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (30, 1, 2, ?)", {exame});
    qv::contratos::Chama(g);
    const QString t = textoPdf(temp.filePath("clinico.pdf")).simplified();
    EXPECT_TRUE(t.contains("Prestador: Ana Paula Ribeiro")) << t.toStdString();
    EXPECT_TRUE(t.contains("Exames: Clinico"));
}

// Goes through the employee form's own menu action, with the routine reached by the form and the
// result read from the preview.
TEST_F(Guia, FromTheEmployeeRegistersMenu)
{
    // The form's options depend on access levels, so the test grants the ones listed. The table is
    // installed globally and has to be cleared at the end of the test.
    TTabelaNivelAcesso acesso;
    for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001005", "05001006", "05001009"})
        acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();
    const int exame
        = valor("SELECT COALESCE(NULLIF(EXACODIGOCLIPADRAO, 0), 503) FROM NUCLEO WHERE NUCCODIGO = 1").toInt();
    // Without this permission for provider 2 the menu option would produce no guide, as the test
    // of the clinical records shows.
    sql("INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (40, 1, 2, ?)", {exame});
    auto form = std::make_unique<TfrmFuncionarioCadastro>();
    form->show();
    QApplication::processEvents();
    form->AbreFuncionario(1);
    // The menu option works on the clinical exams of the open employee, so the test stops if
    // opening him didn't load them.
    ASSERT_TRUE(clinico->cdsExaClinico->Active());
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->OpcaoClinico(QStringLiteral("Imprimir Guia de Encaminhamento"));
        EXPECT_EQ(m.count(), 0) << m.texts().join("|").toStdString();
    }
    ASSERT_EQ(previas, 1);
    const QString t = textoPdf(ultimaPrevia).simplified();
    EXPECT_TRUE(t.contains("Prestador: Ana Paula Ribeiro")) << t.toStdString();
    EXPECT_TRUE(t.contains("Funcionário: João Carlos da Silva"));
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
    // The form goes first and the access table is cleared after it, so the form never runs with
    // the levels already removed.
    form.reset();
    SetAcessoTelas({});
}

// The demo as it is seeded, nothing set up here: the transport company's
// driver, Antônio Marcos Pereira, scheduled on 21/12/2026 for his periodic
// exams. The post attends the audiometry and the acuity (Carlos Eduardo Lima,
// not registered for the company); outside, the laboratory (one post) and the
// clinic (two posts and its location map), both registered for the company.
// Reached as the reception does: the day book, the scheduling, "Exame/Guia".
class GuiaDemonstracao : public medicinetest::Clinico {
protected:
    // The clock is set to the day of the seeded attendance; the query for '2026-12-21' further
    // down relies on the same date.
    GuiaDemonstracao() : Clinico(QDateTime(QDate(2026, 12, 21), QTime(9, 30))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        Sessao.RealizaAtendimento = true;
        acesso.Suporte = true;
        acesso.Instala();
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            // The hook does nothing while the report is still being prepared. After that it
            // exports from the window itself, so it doesn't need the report module.
            if (w.preparing())
                return;
            // Numbered from the list's size before the path is added: guia-1.pdf, then guia-2.pdf.
            const QString pdf = temp.filePath(QStringLiteral("guia-%1.pdf").arg(previas.size() + 1));
            w.exportPdfTo(pdf);
            previas << pdf;
            w.accept();
        });
    }
    void TearDown() override
    {
        qv::report::setPreviewHook(nullptr);
        SetAcessoTelas({});
        medicinetest::Clinico::TearDown();
    }
    QVariant valor(const char* texto, const QVariantList& v = {})
    {
        return server->db().scalar(QString::fromUtf8(texto), v);
    }
    // A click on the grid's row whose field holds the value.
    static void clica(qv::ui::TDBGrid* g, const char* campo, const QVariant& v)
    {
        // Searches by what the grid shows, row by row, and clicks the first match, so a row can be
        // chosen without knowing its position.
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QString::fromLatin1(campo)) == v) {
                const QRect celula = g->visualRect(g->model()->index(r, 0));
                // visualRect gives viewport coordinates, so the click is sent to the viewport and
                // not to the grid widget.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celula.center());
                QApplication::processEvents();
                // Confirms that the click really moved the dataset, since the dialog's buttons act
                // on the current record.
                ASSERT_EQ(g->DataSet()->FieldByName(QString::fromLatin1(campo))->Value(), v) << campo;
                return;
            }
        FAIL() << "no row with " << campo << " " << v.toString().toStdString();
    }
    // Lists one column in the order shown on screen. It goes by grid rows, unlike lista in the
    // other fixture, which moves the dataset's cursor.
    static QStringList coluna(qv::ui::TDBGrid* g, const char* campo)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->Valor(r, QString::fromLatin1(campo)).toString();
        return out;
    }

    TTabelaNivelAcesso acesso;
    QStringList previas;
};

TEST_F(GuiaDemonstracao, TheDriversAttendanceIssuedFromTheDayBook)
{
    auto agenda = std::make_unique<TfrmGerenciamentoAtendimento>();
    agenda->show();
    QApplication::processEvents();
    agenda->pcDetalhe->SetActivePage(agenda->tsExameNecessario);
    TClientDataSet* ate = clinico->cdsAtendimento;
    ASSERT_TRUE(ate->Locate(QStringLiteral("ATECODIGO"), 31));
    // RecNo counts from 1 and the grid model's records from 0. rowOf then turns the record into
    // the row where it is displayed.
    const int linha = agenda->dbgAtendimento->GridModel()->rowOf(ate->RecNo() - 1);
    QTest::mouseClick(agenda->dbgAtendimento->viewport(), Qt::LeftButton, {},
        agenda->dbgAtendimento->visualRect(agenda->dbgAtendimento->model()->index(linha, 0)).center());
    QApplication::processEvents();
    ASSERT_EQ(ate->FieldByName("FUNNOME")->AsString(), "Antônio Marcos Pereira");

    // The expectations about the dialog sit in a handler that simply wouldn't run if the window
    // never opened; this flag turns that into a failure.
    bool aberta = false;
    QStringList perguntas;
    QuandoModal(QStringLiteral("frmDlgRelGuia"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmDlgRelGuia*>(w);
        ASSERT_TRUE(d);
        aberta = true;
        EXPECT_EQ(coluna(d->grdExames, "EXANOMECOMERCIAL"),
            QStringList({"Audiometria Tonal", "Acuidade Visual", "Espirometria", "Avaliação Psicológica"}));
        EXPECT_TRUE(d->chkTriagem->Checked()); // the demo núcleo's automatic triage
        qv::ScopedMessageRecorder m; // every question answered Yes
        // The audiometry: only the post's audiologist, not registered for the company (asked).
        clica(d->grdExames, "EXACODIGO", 501);
        EXPECT_EQ(coluna(d->grdProfissional, "PRONOME"), QStringList({"Carlos Eduardo Lima"}));
        // TOTAL is 0 for a provider the company hasn't registered, the case in which the dialog
        // asks before adding.
        EXPECT_EQ(d->grdProfissional->Valor(0, QStringLiteral("TOTAL")).toInt(), 0);
        QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
        // The acuity, not authorised by the company either: at the post too.
        clica(d->grdExames, "EXACODIGO", 502);
        EXPECT_EQ(coluna(d->grdProfissional, "PRONOME"),
            QStringList({"Carlos Eduardo Lima", "Clínica Saúde Ocupacional Ltda"}));
        clica(d->grdProfissional, "PROCODIGO", 3);
        QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
        // Keeps the questions of the two in-house exams for the check after the dialog and clears
        // the recorder, so the count of 0 below covers the outside exams alone.
        perguntas = m.texts();
        m.clear();
        // The spirometry at the laboratory (its one post), the evaluation at the clinic's second post.
        clica(d->grdExames, "EXACODIGO", 504);
        EXPECT_EQ(coluna(d->grdProfissional, "PRONOME"),
            QStringList({"Clínica Saúde Ocupacional Ltda", "Laboratório Análises Vida Ltda"}));
        clica(d->grdProfissional, "PROCODIGO", 4);
        // The laboratory has a single post, so no search is armed here; the post's name still ends
        // up in the row.
        QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
        clica(d->grdExames, "EXACODIGO", 505);
        QuandoModal(QStringLiteral("frmProfPostoAtendimentoPesquisa"), [](QWidget* p) {
            auto* f = Como<TfrmProfPostoAtendimentoPesquisa>(p);
            EXPECT_EQ(f->dsDados->DataSet()->RecordCount(), 2);
            ASSERT_TRUE(f->dsDados->DataSet()->Locate("PATNOME", QStringLiteral("Unidade Paulista")));
            f->btnOK->click();
        });
        QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
        EXPECT_EQ(m.count(), 0) << m.texts().join("|").toStdString(); // registered and authorised: no question
        // The in-house rows carry the professional's name alone, while the outside ones have the
        // post appended.
        EXPECT_EQ(coluna(d->grdGuias, "PRONOME"),
            QStringList(
                {"Carlos Eduardo Lima", "Carlos Eduardo Lima", "Laboratório Análises Vida Ltda - Coleta Bela Vista",
                    "Clínica Saúde Ocupacional Ltda - Unidade Paulista"}));
        // Back on the acuity: the provider not registered for the company in red, the other plain.
        clica(d->grdExames, "EXACODIGO", 502);
        ASSERT_EQ(d->grdProfissional->model()->rowCount(), 2);
        EXPECT_EQ(d->grdProfissional->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
            QColor(0xF4, 0x42, 0x42));
        EXPECT_FALSE(d->grdProfissional->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
        clica(d->grdProfissional, "PROCODIGO", 1); // the red row shows off the cursor
        qv::ui::SaveScreenshot(
            d, qv::testing::outputDir(QStringLiteral("medicine/guia")) + QStringLiteral("/guia_demo.png"));
        bool ordem = false;
        // Armed from inside the dialog's own handler, because the order window opens on top of the
        // dialog during the click below.
        QuandoModal(QStringLiteral("frmAteOrdemFila"), [&](QWidget* o) {
            ordem = true;
            qobject_cast<QDialog*>(o)->reject();
        });
        QTest::mouseClick(d->btnImprimir, Qt::LeftButton);
        EXPECT_TRUE(ordem);
        EXPECT_TRUE(m.texts().contains("Deseja imprimir as Guia de Encaminhamento?"))
            << m.texts().join("|").toStdString();
        EXPECT_EQ(d->ModalResult(), qv::ui::mrOk);
    });
    // The dialog is modal, so the handler above runs within this call, and the results can be
    // checked right after it.
    agenda->mmExameGuia->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(aberta);
    EXPECT_EQ(perguntas,
        QStringList(2, "Este Exame e/ou Prestador não está cadastrado na empresa. Confirma a emissão da Guia?"));

    // The day's records: the post's two delivered, the outside two with the
    // server's keys, the posts chosen and one access code per provider.
    const auto linhas = server->db().query(
        QStringLiteral("SELECT EXACODIGO, PROCODIGO, FEARESULTADOENTREGUE, PROPATCODIGO, ATESENHACODIGO, FEACODIGO "
                       "FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 5 AND substr(FEADTREALIZADO, 1, 10) = "
                       "'2026-12-21' ORDER BY EXACODIGO"));
    QStringList registros;
    QSet<QString> senhas;
    for (const QVariantList& r : linhas) {
        // Each record becomes exam:provider:delivered:post. "504:4:0:3" is the spirometry at
        // provider 4, result pending, post 3.
        registros
            << QStringLiteral("%1:%2:%3:%4").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt());
        EXPECT_FALSE(r[4].toString().isEmpty());
        EXPECT_GT(r[5].toLongLong(), 0);
        senhas << r[4].toString();
    }
    EXPECT_EQ(registros, QStringList({"501:3:1:0", "502:3:1:0", "504:4:0:3", "505:1:0:2"}));
    // Four records, four different codes: even the two exams of provider 3 in the house don't
    // share one.
    EXPECT_EQ(senhas.size(), 4);
    // The order: the triage, then the post's exams.
    EXPECT_EQ(valor("SELECT group_concat(PROCODIGO || ':' || EXACODIGO, ',') FROM (SELECT * FROM ORDEMFILA WHERE "
                    "ATECODIGO = 31 ORDER BY ORDNUMERO)")
                  .toString(),
        "1:-1,3:501,3:502");
    EXPECT_EQ(
        valor("SELECT VALVALIDADO FROM ATELIBVALIDACAO WHERE ATECODIGO = 31 AND VALPARAMETRO = 'GUIA'").toInt(), 1);

    // One guide per provider: the laboratory's and the clinic's, at the post
    // chosen, with the map; none for the post's exams.
    ASSERT_EQ(previas.size(), 1);
    const QString copia = qv::testing::outputDir(QStringLiteral("medicine/guia")) + QStringLiteral("/guia_demo.pdf");
    // QFile::copy doesn't overwrite, so a copy left by an earlier run has to be removed first.
    QFile::remove(copia);
    QFile::copy(previas.first(), copia);
    const QString t = textoPdf(previas.first());
    const QStringList paginas = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), 2) << t.toStdString();
    const bool primeiraClinica = paginas[0].contains("Clínica");
    const QString clinica = paginas[primeiraClinica ? 0 : 1].simplified();
    const QString laboratorio = paginas[primeiraClinica ? 1 : 0].simplified();
    EXPECT_TRUE(clinica.contains("Prestador: Clínica Saúde Ocupacional Ltda - Unidade Paulista"))
        << clinica.toStdString();
    EXPECT_TRUE(clinica.contains("Endereço: Paulista - Bela Vista - São Paulo")) << clinica.toStdString();
    EXPECT_TRUE(clinica.contains("Exames: Avaliação Psicológica")) << clinica.toStdString();
    EXPECT_TRUE(clinica.contains("Funcionário: Antônio Marcos Pereira")) << clinica.toStdString();
    EXPECT_TRUE(laboratorio.contains("Prestador: Laboratório Análises Vida Ltda - Coleta Bela Vista"))
        << laboratorio.toStdString();
    EXPECT_TRUE(laboratorio.contains("Exames: Espirometria")) << laboratorio.toStdString();
    // Searched in the whole text and not page by page, so the exams done at the post can't appear
    // on either guide.
    EXPECT_FALSE(t.contains("Audiometria"));
    EXPECT_FALSE(t.contains("Acuidade"));
    EXPECT_EQ(imagensPdf(previas.first()), 1); // the clinic's map
    // Closes the day book while the session, the datasets and the access table it works with are
    // still in place.
    agenda.reset();
}
