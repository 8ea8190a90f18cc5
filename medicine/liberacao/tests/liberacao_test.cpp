// The release desk and its rules through their screens against the stand-in
// with the demo day of 16/12/2026, when Beatriz Nogueira Alves (a third party's
// employee, scheduling 2) waits for release with a confirmed document check and
// a pending receipt: the list per calendar day and its timer, released rows,
// the steps tab, each kind of step, the release with the server's time and the
// rules register.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/liberacao/liberacao.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;

// A stand-in of the billing subsystem's receipt screen, registered by the tests
// under its class name: its list over the receipt dataset and the action the
// desk runs, which notes the rows selected when it ran.
class TfrmReciboEmissao : public QDialog {
    Q_OBJECT
public:
    // Binds the grid to the shared receipt dataset of dmArqConsulta, so that module must exist
    // before the dialog is constructed. The grid shows whatever rows the dataset holds, which is
    // how the test sees what the desk loaded into it.
    explicit TfrmReciboEmissao(QWidget* parent = nullptr) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmReciboEmissao"));
        fonte = new qv::data::TDataSource(this);
        fonte->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsEmissaoRecibo")));
        grade = new qv::ui::TDBGrid(this);
        grade->SetDataSource(fonte);
        // Several rows can be selected at once; with single selection the count of two that the
        // receipt test expects could not be reached.
        grade->SetMultiSelect(true);
        (new QVBoxLayout(this))->addWidget(grade);
    }
    // Static, because the desk creates the dialog itself from the registered class and the test
    // holds no instance to ask. The values outlive a dialog and a test, hence the reset in SetUp.
    static inline int emitidos = 0;
    static inline int selecionadas = 0;
    static inline int linhas = 0;
public slots:
    // A slot without parameters, so it can be invoked by name through Qt's meta-object system. No
    // test calls it: a rise in emitidos means the desk ran it.
    void btnEmiteReciboClick()
    {
        ++emitidos;
        // Selection and row count are noted separately: equal numbers show that the whole list was
        // selected, while linhas alone shows which rows were loaded.
        selecionadas = int(grade->SelectedRows().size());
        linhas = grade->model()->rowCount();
    }

private:
    qv::data::TDataSource* fonte = nullptr;
    qv::ui::TDBGrid* grade = nullptr;
};

namespace {

// The queue and exam rows below write this day as text in their SQL, so changing the constant
// alone would leave those rows on another day than the calendar.
const QDate kDia(2026, 12, 16);

// Runs pdftotext with "-" as its output file, so the text arrives on standard output, and waits up
// to 30 seconds. simplified() turns line breaks and runs of spaces into single spaces, so a phrase
// is found however the page spaced it. If the tool can't be started the result is empty.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Removes the report hooks when the test ends, also when an ASSERT leaves it early. The hooks
// refer to local variables of the test, so one left installed would write to variables that are
// gone.
struct Seams {
    ~Seams()
    {
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        qv::report::setPreviewHook(nullptr);
    }
};

// Fixture of the tests below. A test first writes its rows straight into the server's database,
// then opens the screen with abre(), drives it by clicks and compares three things: the message
// boxes, the screen and the database.
class Liberacao : public medicinetest::Clinico {
protected:
    Liberacao() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        Sessao.UsuLogin = QStringLiteral("demo");
        for (const char* c : {"05002003", "03001017"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        // Registrations are global to the program and would carry over from one test to the next.
        // The receipt and guide tests both begin with the resource absent, so each test starts
        // with both names forgotten.
        qv::core::EsqueceRegistro(QStringLiteral("TfrmReciboEmissao"));
        qv::core::EsqueceRegistro(QStringLiteral("ImprimirGuiaEncaminhamento"));
        TfrmReciboEmissao::emitidos = TfrmReciboEmissao::selecionadas = TfrmReciboEmissao::linhas = 0;
    }
    void TearDown() override
    {
        // The forms go first: they work on the datasets and the connection that the base fixture
        // takes down, and as members they would otherwise live until after TearDown.
        regras.reset();
        form.reset();
        qv::core::EsqueceRegistro(QStringLiteral("TfrmReciboEmissao"));
        qv::core::EsqueceRegistro(QStringLiteral("ImprimirGuiaEncaminhamento"));
        medicinetest::Clinico::TearDown();
    }
    // Opens the desk and lets the show events run, so the list is loaded on return. Rows the test
    // expects at once must be inserted before this call; later ones appear only after a reload.
    void abre()
    {
        form = std::make_unique<TfrmLiberacao>();
        form->show();
        QApplication::processEvents();
    }
    void clicaDia(const QDate& d)
    {
        form->mcData->setSelectedDate(d);
        // setSelectedDate does not emit clicked, the signal a real click gives, so it is emitted
        // by hand once the new date is in place.
        emit form->mcData->clicked(d);
        QApplication::processEvents();
    }
    // Reads the server's database directly and not the client's datasets, so a value found here
    // was really applied and not just changed on the screen.
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    // Writes behind the screen's back: the open datasets keep their old rows until the desk reads
    // them again, which the timer and release tests rely on.
    void sql(const QString& texto, const QVariantList& v = {}) { server->db().exec(texto, v); }
    // The names as the client holds them now, so a stale list shows up as a difference from the
    // database.
    QStringList nomes() { return coluna(clinico->cdsLiberacao, "FUNNOME"); }
    // A release-queue row of the scheduling for the employee at that time of the demo day.
    void naFila(int atendimento, int funcionario, const char* hora, int atendido = 0)
    {
        // The release queue uses exam code -2, which the release checks also filter on. The hour
        // is given as "09:10" and stored as 2026-12-16T09:10:00, always on the demo day.
        sql(QStringLiteral("INSERT INTO FILAATENDIMENTO (ATECODIGO, NUCCODIGO, PATCODIGO, PROCODIGO, EXACODIGO, "
                           "FUNCODIGO, FILDATAHORA, FILATENDIDO) VALUES (?, 1, 1, 1, -2, ?, ?, ?)"),
            {atendimento, funcionario, QStringLiteral("2026-12-16T%1:00").arg(QLatin1String(hora)), atendido});
    }
    // A step of Beatriz's scheduling (2).
    int passo(const QString& descricao, const QString& parametro)
    {
        // One above the highest code of the whole table, not just of scheduling 2, so validado()
        // can find the step by VALCODIGO alone. COALESCE makes the first code 1 when the table is
        // empty.
        const int codigo = banco(QStringLiteral("SELECT COALESCE(MAX(VALCODIGO), 0) + 1 FROM ATELIBVALIDACAO")).toInt();
        sql(QStringLiteral(
                "INSERT INTO ATELIBVALIDACAO (ATECODIGO, VALCODIGO, VALDESCRICAO, VALPARAMETRO, VALVALIDADO) "
                "VALUES (2, ?, ?, ?, 0)"),
            {codigo, descricao, parametro});
        return codigo;
    }
    int validado(int codigo)
    {
        return banco(QStringLiteral("SELECT VALVALIDADO FROM ATELIBVALIDACAO WHERE VALCODIGO = ?"), {codigo}).toInt();
    }
    // Beatriz's steps on show, as the user reaches them.
    void passos()
    {
        // The desk acts on the current row of the list, so Beatriz's row is made current before
        // the click. She must still be waiting: for a released row the desk refuses and the steps
        // tab does not open.
        ASSERT_TRUE(clinico->cdsLiberacao->Locate(QStringLiteral("ATECODIGO"), 2));
        QTest::mouseClick(form->btnLiberar, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(form->pcLiberacao->ActivePage(), form->tsValidacao);
    }
    // Finds the text by the step code it carries as a dynamic property. The desk rebuilds these
    // labels, so look one up again after each click and don't keep the pointer. Null when no step
    // of that code is on show.
    QLabel* rotulo(int codigo)
    {
        for (QLabel* l : form->lblPassos)
            if (l->property("VALCODIGO").toInt() == codigo)
                return l;
        return nullptr;
    }
    void clicaPasso(int codigo)
    {
        QLabel* l = rotulo(codigo);
        ASSERT_NE(l, nullptr) << codigo;
        // With more steps than fit in view the label may be scrolled out of sight, and the click
        // has to land on a visible one.
        form->cgValidacao->ensureWidgetVisible(l);
        QTest::mouseClick(l, Qt::LeftButton);
        QApplication::processEvents();
        // The second pass runs events that were posted while the first one handled the click, so
        // callers read the labels in their final state.
        QApplication::processEvents();
    }
    // A missing step gives an invalid colour, which equals neither green nor red, so a comparison
    // fails cleanly and does not crash.
    QColor cor(int codigo)
    {
        QLabel* l = rotulo(codigo);
        return l ? l->palette().color(QPalette::WindowText) : QColor();
    }
    void foto(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        // An EXPECT, so a screenshot that can't be saved is reported but the rest of the test
        // still runs.
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    // Asks the server for its time over the program's own connection. The release must carry that
    // clock, so the test compares against it and not against the local one.
    QDateTime horaServidor()
    {
        TsmPrincipalClient proxy(main->sqlDataSnap.DBXConnection());
        return proxy.AcertaDataHora();
    }

    // Texts pile up until clear() is called. The tests compare the complete list, so each expected
    // box is cleared before the next action.
    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmLiberacao> form;
    std::unique_ptr<TfrmRegraLiberacao> regras;
};

// The same dark green marks a released row in the list and a confirmed step; red marks a pending
// step.
const QColor kVerde(0, 0x80, 0);
const QColor kVermelho(255, 0, 0);

} // namespace

TEST_F(Liberacao, TheDaysQueueReleasedRowsAndTheTimerOnlyOnTheListTab)
{
    naFila(3, 2, "09:10", 1); // Maria, released earlier
    abre();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Liberação de Funcionários"));
    EXPECT_EQ(form->mcData->selectedDate(), kDia);
    EXPECT_EQ(nomes(), QStringList({"Beatriz Nogueira Alves", "Maria Aparecida Souza"}));
    // Released rows are green with white text; a waiting one keeps the grid's colours.
    auto* g = form->dbgLiberacao;
    // Asks the model for the colours the grid paints with, at column 0 of the row, so nothing has
    // to be read from pixels.
    const auto papel = [g](int row, int role) { return g->model()->data(g->model()->index(row, 0), role); };
    EXPECT_EQ(papel(1, Qt::BackgroundRole).value<QColor>(), kVerde);
    EXPECT_EQ(papel(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    // Only "not green" is checked: a row without a colour of its own may return an empty value,
    // which converts to an invalid colour.
    EXPECT_NE(papel(0, Qt::BackgroundRole).value<QColor>(), kVerde);
    foto(form.get(), "liberacao-lista.png");

    // A day without rows and then back again: the list must empty and refill, which shows that it
    // follows the clicked date.
    clicaDia(kDia.addDays(2));
    EXPECT_TRUE(nomes().isEmpty());
    clicaDia(kDia);
    EXPECT_EQ(nomes().size(), 2);

    // The timer: two minutes, reloading only while the list is on show.
    EXPECT_EQ(form->tmrLiberacao->interval(), 120000);
    EXPECT_TRUE(form->tmrLiberacao->isActive());
    naFila(15, 3, "09:50"); // Pedro joins the queue
    // The tick is called directly, as waiting for the real interval would take two minutes. The
    // row went straight into the database, so a count of 3 proves the list was read again.
    form->tmrLiberacaoTimer();
    EXPECT_EQ(nomes().size(), 3);
    ASSERT_TRUE(clinico->cdsLiberacao->Locate(QStringLiteral("ATECODIGO"), 2));
    form->pcLiberacao->SelectPageByUser(form->tsValidacao);
    QApplication::processEvents();
    // The list now holds 3 rows and the database 2. With the steps tab on show the tick must
    // change nothing: a reload would give 2 and could move the current row away from Beatriz,
    // whose steps are being worked on.
    sql(QStringLiteral("DELETE FROM FILAATENDIMENTO WHERE ATECODIGO = 15"));
    form->tmrLiberacaoTimer();
    EXPECT_EQ(nomes().size(), 3);
    EXPECT_EQ(clinico->cdsLiberacao->FieldByName(QStringLiteral("ATECODIGO"))->AsInteger(), 2);
    form->pcLiberacao->SelectPageByUser(form->tsLiberacao);
    // The same tick with the list back on show picks up the deletion, so 3 becomes 2.
    form->tmrLiberacaoTimer();
    EXPECT_EQ(nomes().size(), 2);
}

TEST_F(Liberacao, AReleasedEmployeeIsRefusedAndAnEmptyListHasNoStepsTab)
{
    naFila(3, 2, "09:10", 1);
    abre();
    // Maria's row was inserted with FILATENDIDO 1, so the release button must answer with a
    // message and stay on the list.
    ASSERT_TRUE(clinico->cdsLiberacao->Locate(QStringLiteral("ATECODIGO"), 3));
    QTest::mouseClick(form->btnLiberar, Qt::LeftButton);
    EXPECT_EQ(caixas.texts(), QStringList({"Funcionário liberado anteriormente!"}));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(form->pcLiberacao->ActivePage(), form->tsLiberacao);
    caixas.clear();

    clicaDia(kDia.addDays(-1));
    // Reaches the steps tab by its header and not by the button, with no row to work on. The desk
    // has to send the user back to the list by itself.
    form->pcLiberacao->SelectPageByUser(form->tsValidacao);
    QApplication::processEvents();
    EXPECT_EQ(caixas.texts(), QStringList({"Não existe funcionário para Liberar!"}));
    EXPECT_EQ(form->pcLiberacao->ActivePage(), form->tsLiberacao);
}

TEST_F(Liberacao, AFreeTextStepThePendingRefusalAndTheReleaseWithTheServersTime)
{
    // Added before the screen opens, giving three steps: code 1 already confirmed, code 2 (the
    // receipt) pending, and this one.
    const int manual = passo(QStringLiteral("Entregar o crachá de visitante"), QStringLiteral("CRACHA"));
    abre();
    passos();
    EXPECT_EQ(form->lblFuncionario->text(), QStringLiteral("Funcionário: Beatriz Nogueira Alves"));
    EXPECT_TRUE(form->lblEmpresa->text().startsWith(QStringLiteral("Empresa: ")));
    ASSERT_EQ(form->lblPassos.size(), 3);
    EXPECT_EQ(form->lblPassos[0]->text(), QStringLiteral("Conferir documentos do funcionário"));
    EXPECT_EQ(cor(1), kVerde);
    EXPECT_EQ(cor(2), kVermelho);
    EXPECT_EQ(cor(manual), kVermelho);
    EXPECT_EQ(form->lblPassos[0]->cursor().shape(), Qt::PointingHandCursor);
    foto(form.get(), "liberacao-passos.png");

    // A manual step is confirmed by its click and prints nothing.
    clicaPasso(manual);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(validado(manual), 1);
    // Confirming also stamps the row. The stamp has 23 characters, the same length as the one
    // written by hand in the test of the employee without steps.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT LENGTH(ASSINA) FROM ATELIBVALIDACAO WHERE VALCODIGO = ?"), {manual}).toInt(), 23);
    EXPECT_EQ(cor(manual), kVerde);

    // The receipt is still pending.
    QTest::mouseClick(form->btnConfirmar, Qt::LeftButton);
    // One pending step is enough to refuse the release, though the other two are green, and the
    // queue row must stay at 0.
    EXPECT_EQ(caixas.texts(), QStringList({"Existem passos não confirmado na Liberação!"}));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FILATENDIDO FROM FILAATENDIMENTO WHERE ATECODIGO = 2 AND EXACODIGO = -2")).toInt(),
        0);
    caixas.clear();

    // The receipt is confirmed in the database, which keeps its screen out of this test. The
    // labels on show still hold the old state until the steps are read again.
    sql(QStringLiteral("UPDATE ATELIBVALIDACAO SET VALVALIDADO = 1 WHERE VALCODIGO = 2"));
    form->btnLiberarClick(); // the steps read again
    EXPECT_EQ(cor(2), kVerde);
    // The server's time is taken just before and just after the release; the stored hour must fall
    // between the two.
    const QDateTime antes = horaServidor();
    QTest::mouseClick(form->btnConfirmar, Qt::LeftButton);
    const QDateTime depois = horaServidor();
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FILATENDIDO FROM FILAATENDIMENTO WHERE ATECODIGO = 2 AND EXACODIGO = -2")).toInt(),
        1);
    // The first 19 characters are date and time down to the second, as in 2026-12-16T10:00:05; a
    // fraction behind them is dropped before parsing.
    const QDateTime hora = QDateTime::fromString(
        banco(QStringLiteral("SELECT FILHORAATENDIMENTO FROM FILAATENDIMENTO WHERE ATECODIGO = 2 AND EXACODIGO = -2"))
            .toString()
            .left(19),
        Qt::ISODate);
    // A second of slack covers the dropped fraction: with antes at 10:00:05.400 and a release
    // stored as 10:00:05, a strict comparison would fail, while antes less one second is
    // 10:00:04.400 and passes.
    EXPECT_GE(hora, antes.addSecs(-1));
    EXPECT_LE(hora, depois.addSecs(1));
    EXPECT_EQ(form->pcLiberacao->ActivePage(), form->tsLiberacao);
    // Now green, and refused a second time.
    ASSERT_TRUE(clinico->cdsLiberacao->Locate(QStringLiteral("ATECODIGO"), 2));
    EXPECT_EQ(clinico->cdsLiberacao->FieldByName(QStringLiteral("FILATENDIDO"))->AsInteger(), 1);
}

TEST_F(Liberacao, AnEmployeeWithoutStepsIsReleasedAtOnceAndTheStampIsRead)
{
    // Pedro's scheduling: the núcleo had no rule for his company's type.
    naFila(15, 3, "09:50");
    sql(QStringLiteral("UPDATE FILAATENDIMENTO SET ASSINA = '20261216095001000010001' WHERE ATECODIGO = 15"));
    abre();
    ASSERT_TRUE(clinico->cdsLiberacao->Locate(QStringLiteral("ATECODIGO"), 15));
    // The action works on the current row, Pedro's. Just one box with some text is required; its
    // wording is left open.
    form->LerAssinatura1->trigger();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_FALSE(caixas.last().text.isEmpty());
    caixas.clear();
    QTest::mouseClick(form->btnLiberar, Qt::LeftButton);
    EXPECT_TRUE(form->lblPassos.isEmpty());
    // With no steps there is nothing pending, so the confirmation goes straight through to the
    // release.
    QTest::mouseClick(form->btnConfirmar, Qt::LeftButton);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(banco(QStringLiteral("SELECT FILATENDIDO FROM FILAATENDIMENTO WHERE ATECODIGO = 15")).toInt(), 1);
}

TEST_F(Liberacao, TheReceiptStepWithoutItsScreenWithoutExamsAndWithTheScreen)
{
    abre();
    passos();
    // The billing subsystem's screen is not in the program: the step stays red.
    clicaPasso(2);
    // The expected text comes from the same function the program uses, so a change of its wording
    // does not break the test.
    EXPECT_EQ(caixas.texts(), QStringList({qv::core::RecursoIndisponivel(QStringLiteral("TfrmReciboEmissao"))}));
    EXPECT_EQ(validado(2), 0);
    EXPECT_EQ(cor(2), kVermelho);
    caixas.clear();

    // With the screen, but nothing to receipt for Beatriz on the day.
    qv::core::RegistraTela<TfrmReciboEmissao>();
    clicaPasso(2);
    EXPECT_EQ(caixas.texts(), QStringList({"Problemas na emissão do Recibo"}));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    // The screen exists but its action never ran: the desk refuses an empty list beforehand and
    // leaves the step pending.
    EXPECT_EQ(TfrmReciboEmissao::emitidos, 0);
    EXPECT_EQ(validado(2), 0);
    EXPECT_EQ(cor(2), kVermelho);
    caixas.clear();

    // Her two exams of the day (and one of another day) to receipt.
    sql(QStringLiteral(
        "INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEADTREALIZADO, FEAREALIZADO) "
        "VALUES (801, 8, 501, '2026-12-16T00:00:00', 1), (802, 8, 504, '2026-12-16T00:00:00', 1), "
        "(803, 8, 502, '2026-12-10T00:00:00', 1)"));
    clicaPasso(2);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(TfrmReciboEmissao::emitidos, 1);
    EXPECT_EQ(TfrmReciboEmissao::linhas, 2);
    EXPECT_EQ(TfrmReciboEmissao::selecionadas, 2);
    EXPECT_EQ(validado(2), 1);
    EXPECT_EQ(cor(2), kVerde);
}

TEST_F(Liberacao, TheGuideStepListsTheDaysExamsOfTheStandardKindOnly)
{
    // Two exams of known kind: one with EXAATETIPO null and one with 0. Both have to count as the
    // standard kind.
    sql(QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, EXANOMECOMERCIAL, EXAATETIPO) VALUES "
                       "(597, 1, 'Raio X de Tórax', NULL), (598, 1, 'Glicemia', 0)"));
    // Six exams for Beatriz, of which three may be listed: 811, 813 (kind null) and 814 (kind 0).
    // 815 has the same exam as 811 but is a day earlier, so the date excludes it; 812 and 816 are
    // of the right day, so their exams' kind excludes them.
    sql(QStringLiteral(
        "INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEADTREALIZADO, FEAREALIZADO) VALUES "
        "(811, 8, 504, '2026-12-16T00:00:00', 1), (812, 8, 501, '2026-12-16T00:00:00', 1), "
        "(813, 8, 597, '2026-12-16T00:00:00', 1), (814, 8, 598, '2026-12-16T00:00:00', 1), "
        "(815, 8, 504, '2026-12-15T00:00:00', 1), (816, 8, 503, '2026-12-16T00:00:00', 1)"));
    const int guia = passo(QStringLiteral("Imprimir as guias de encaminhamento"), QStringLiteral("GUIA"));
    abre();
    passos();
    // The referral guide is not in the program yet: the step stays pending.
    clicaPasso(guia);
    EXPECT_EQ(
        caixas.texts(), QStringList({qv::core::RecursoIndisponivel(QStringLiteral("ImprimirGuiaEncaminhamento"))}));
    EXPECT_EQ(validado(guia), 0);
    caixas.clear();

    qv::contratos::medicina::ImprimirGuiaEncaminhamento pedido;
    int chamadas = 0;
    // The handler keeps a copy of the request for the checks below and returns true, which reports
    // the guide as done; the desk confirms the step on that answer. TearDown removes it again.
    qv::contratos::Registra<qv::contratos::medicina::ImprimirGuiaEncaminhamento>(
        [&](qv::contratos::medicina::ImprimirGuiaEncaminhamento& g) {
            ++chamadas;
            pedido = g;
            return true;
        });
    clicaPasso(guia);
    EXPECT_EQ(chamadas, 1);
    QStringList codigos = pedido.CODIGOS;
    // Sorted first, so the check depends on which exams were asked for and not on their order.
    codigos.sort();
    EXPECT_EQ(codigos, QStringList({"811", "813", "814"}));
    EXPECT_TRUE(pedido.LIMPA);
    EXPECT_EQ(pedido.ORIGEM, 2);
    EXPECT_FALSE(pedido.PERGUNTA);
    EXPECT_FALSE(pedido.PDF);
    EXPECT_EQ(validado(guia), 1);
    // The desk narrows this shared dataset to pick the exams. A filter left on would hide rows
    // from the next user of the dataset.
    EXPECT_FALSE(clinico->cdsExaComplementar->Filtered());
}

TEST_F(Liberacao, TheCoordinatorsCopyAndTheClinicalRecordOrPendingWithoutAnExam)
{
    const int via = passo(QStringLiteral("Imprimir a 3ª via do ASO"), QStringLiteral("3VIAASO"));
    const int ficha = passo(QStringLiteral("Imprimir a ficha clínica"), QStringLiteral("FICHACLINICA"));
    abre();
    passos();
    // No clinical exam on the day: nothing printed, both stay pending.
    clicaPasso(via);
    clicaPasso(ficha);
    EXPECT_EQ(caixas.texts(), QStringList({"Não é Possível imprimir o ASO", "Não é Possível imprimir a Ficha"}));
    EXPECT_EQ(validado(via), 0);
    EXPECT_EQ(validado(ficha), 0);
    EXPECT_EQ(cor(via), kVermelho);
    caixas.clear();

    // The clinical exam both documents are made from; after this insert the same two clicks
    // succeed.
    sql(QStringLiteral(
        "INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, FEADATAREALIZADO, "
        "FEATIPOEXAME, FEARESULTADO) VALUES (821, 8, 2, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 2, 2)"));
    Seams seams;
    const QString pdf = temp.filePath(QStringLiteral("via.pdf"));
    int dialogos = 0, previas = 0;
    // Turns the print job into a PDF file in the test's temporary folder, so no printer is needed
    // and the text can be read back.
    qv::report::setPrinterSetupHook([pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });
    // Counts dialogs and would accept one. The count must stay 0: the coordinator's copy prints
    // without asking.
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++dialogos;
        return true;
    });
    const QString previa = temp.filePath(QStringLiteral("ficha.pdf"));
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        // Leaves a preview alone while the report is not prepared, since there would be no pages
        // to export. A prepared one is counted, exported and closed through accept().
        if (!dmArqRelatorioFast->frxReport->isPrepared())
            return;
        ++previas;
        dmArqRelatorioFast->frxReport->exportPdf(previa);
        w.accept();
    });
    clicaPasso(via);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(dialogos, 0);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString copia = textoPdf(pdf);
    EXPECT_TRUE(copia.contains(QStringLiteral("3ª VIA"))) << copia.left(400).toStdString();
    // Only the third copy may be in the file; finding the first as well would mean that more
    // copies were printed than the step asks for.
    EXPECT_FALSE(copia.contains(QStringLiteral("1ª VIA")));
    EXPECT_EQ(validado(via), 1);

    clicaPasso(ficha);
    EXPECT_EQ(previas, 1);
    ASSERT_TRUE(QFile::exists(previa));
    EXPECT_TRUE(textoPdf(previa).contains(QStringLiteral("FICHA CLÍNICA")));
    EXPECT_EQ(validado(ficha), 1);
    // The report module is gone once the step ends, which is why the preview hook had to export
    // the record while the window was open.
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
}

TEST_F(Liberacao, TheRulesRegisterChecksTheDescriptionAndTheCompanyTypes)
{
    regras = std::make_unique<TfrmRegraLiberacao>();
    regras->show();
    QApplication::processEvents();
    EXPECT_EQ(regras->windowTitle(), QStringLiteral("Regras para Liberação de Funcionário"));
    EXPECT_FALSE(regras->pnlPesquisa->isVisible());
    // Taken before any change, so the checks don't depend on how many rules the demo data has.
    const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM LIBVALIDACAO WHERE NUCCODIGO = 1")).toInt();
    EXPECT_EQ(regras->ListDataSet()->RecordCount(), antes);
    foto(regras.get(), "regras-lista.png");

    QTest::mouseClick(regras->btnIncluir, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(regras->chkAvulsa->isChecked());
    // Three blanks must count as an empty description. The field is emptied before the real text
    // is typed, as the later query compares the description exactly.
    QTest::keyClicks(regras->edtValDescricao, QStringLiteral("   "));
    QTest::mouseClick(regras->btnGravar, Qt::LeftButton);
    EXPECT_EQ(caixas.texts(), QStringList({"Descrição inválida!"}));
    caixas.clear();
    regras->edtValDescricao->clear();
    QTest::keyClicks(regras->edtValDescricao, QStringLiteral("Emitir o recibo"));
    QTest::keyClicks(regras->edtValParametro, QStringLiteral("RECIBO"));
    QTest::mouseClick(regras->btnGravar, Qt::LeftButton);
    // The description now passes, so the next check speaks: a rule that applies to no company type
    // is refused.
    EXPECT_EQ(caixas.texts(), QStringList({"Selecione pelo menos um tipo de empresa para aplicar a regra!"}));
    caixas.clear();
    // The click is aimed 6 pixels from the left edge at mid height, where the box itself is drawn;
    // the centre of a wide control may miss it.
    QTest::mouseClick(regras->chkAvulsa, Qt::LeftButton, {}, QPoint(6, regras->chkAvulsa->height() / 2));
    QTest::mouseClick(regras->chkBalcao, Qt::LeftButton, {}, QPoint(6, regras->chkBalcao->height() / 2));
    foto(regras.get(), "regras-manutencao.png");
    QTest::mouseClick(regras->btnGravar, Qt::LeftButton);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    EXPECT_EQ(regras->ListDataSet()->FieldByName(QStringLiteral("VARLAVULSA"))->AsString(), QStringLiteral("1"));
    // No change is left waiting in the client, so saving also applied the rule to the server.
    EXPECT_EQ(regras->ListDataSet()->ChangeCount(), 0);
    const auto linha = server->db().query(
        QStringLiteral("SELECT VALCODIGO, VALPARAMETRO, VALADMINISTRADA, VARLAVULSA, VALBALCAO, VALTERCEIRA "
                       "FROM LIBVALIDACAO WHERE NUCCODIGO = 1 AND VALDESCRICAO = 'Emitir o recibo'"));
    // An ASSERT, because the lines below index the first row and would read past the end of an
    // empty result.
    ASSERT_EQ(linha.size(), 1);
    EXPECT_GT(linha[0][0].toInt(), 0);
    EXPECT_EQ(linha[0][1].toString(), QStringLiteral("RECIBO"));
    // Only the two types that were clicked are 1; the untouched ones must read as 0.
    EXPECT_EQ(linha[0][2].toInt(), 0);
    EXPECT_EQ(linha[0][3].toInt(), 1);
    EXPECT_EQ(linha[0][4].toInt(), 1);
    EXPECT_EQ(linha[0][5].toInt(), 0);

    // A second rule takes a code of its own.
    QTest::mouseClick(regras->btnIncluir, Qt::LeftButton);
    QTest::keyClicks(regras->edtValDescricao, QStringLiteral("Conferir o cartao de visita"));
    QTest::mouseClick(regras->chkTerceira, Qt::LeftButton, {}, QPoint(6, regras->chkTerceira->height() / 2));
    QTest::mouseClick(regras->btnGravar, Qt::LeftButton);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(" | ").toStdString();
    // Distinct codes are counted: had the second rule reused the first one's code, the count would
    // be antes + 1.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(DISTINCT VALCODIGO) FROM LIBVALIDACAO WHERE NUCCODIGO = 1")).toInt(),
        antes + 2);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT VALTERCEIRA FROM LIBVALIDACAO WHERE VALDESCRICAO = 'Conferir o cartao de visita'"))
            .toInt(),
        1);
}

#include "liberacao_test.moc"
