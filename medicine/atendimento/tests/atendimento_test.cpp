// The attendance day book and its dialogs through their screens against the
// stand-in with the demo day of 18/12/2026: the day list per calendar date and
// its three filters, the colours per company type, expectant and cancelled rows,
// release and cancellation with their reason, the queues, new and edited
// schedulings with the employee search, registration and the needed exams, the
// locator check and the external-session dialog of the client registry.
#include "core/admin/usuariomaster.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmClinicoClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/atendimento/cores.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/funcionariomanut.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::medicine::CorWindows;
using registrotest::QuandoModal;

namespace {

// Both the client side and the server are set to this Friday's date in the fixture, and the
// expected lists of codes below hold for it alone. Moving it means moving the demo data and the
// dates written out in the tests as well.
const QDate kDia(2026, 12, 18);

class Agenda : public medicinetest::Clinico {
protected:
    Agenda() : Clinico(QDateTime(kDia, QTime(9, 0))) { }
    void SetUp() override
    {
        // The base builds the server and the data modules that the rest of this method uses. A
        // fatal assertion in it only returns from the base method, so the test for a fatal failure
        // has to follow before anything here touches them.
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        // The server is on the demo day too: its checks of "today" (a scheduling
        // not before the current date) hold whatever day the tests run.
        server->control().setNow(QDateTime(kDia, QTime(9, 0)));
        // The login ends up in the movement log: the release and cancellation test expects its
        // entries to finish with "Feito pelo Usuário demo".
        Sessao.UsuLogin = QStringLiteral("demo");
        // Each listed code gets an access row with its six rights set to 1. The digits of 05003002
        // are those of MODCODIGO 05, ROTCODIGO 003 and SRTCODIGO 002, the row that the test of the
        // release item changes in the database.
        for (const char* c : {"05001001", "05001002", "05001003", "05001009", "05002002", "05003002", "03001002"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        // A parameter takes effect when the dataset is opened, so it is closed first and the group
        // is set in between. Setting GRUCODIGO on an open dataset would leave the rows of the
        // earlier group in place.
        main->cdsControleNivelAcesso->Close();
        main->cdsControleNivelAcesso->Params().ParamByName(QStringLiteral("GRUCODIGO")).SetAsInteger(1);
        main->cdsControleNivelAcesso->Open();
    }
    void TearDown() override
    {
        // The form is bound to datasets of the base fixture, so it is destroyed while they still
        // exist. The base teardown must not run with a screen alive.
        form.reset();
        medicinetest::Clinico::TearDown();
    }
    void abre()
    {
        // The new form is built before the pointer lets go of the old one, so a second call has
        // two forms alive for a moment. A test that needs the old one gone first resets the
        // pointer itself.
        form = std::make_unique<TfrmGerenciamentoAtendimento>();
        form->show();
        QApplication::processEvents();
    }
    // A click on a radio button, on its circle.
    static void marca(QAbstractButton* b)
    {
        // Without a position QTest clicks the centre of the widget. A radio button only reacts
        // within its circle and label, and in a wide button the centre can lie outside them, so
        // the click goes six pixels from the left edge at half height.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QApplication::processEvents();
    }
    // A click on a day of the calendar.
    void clicaDia(const QDate& d)
    {
        // Setting the date does not emit clicked(), which Qt reserves for the mouse, so the signal
        // is sent by hand. The selection comes first, so that a slot reading the calendar already
        // finds the new day.
        form->mcData->setSelectedDate(d);
        emit form->mcData->clicked(d);
        QApplication::processEvents();
    }
    // Makes the scheduling of that code current as a click on its row does.
    void seleciona(int codigo)
    {
        // An assertion that fails here ends only this helper; the calling test goes on with
        // whatever row is current.
        TClientDataSet* ds = clinico->cdsAtendimento;
        ASSERT_TRUE(ds->Locate(QStringLiteral("ATECODIGO"), codigo)) << codigo;
        // RecNo counts from 1 and the grid model takes record indexes from 0, so the third record
        // is asked for as 2. The answer is the visible row, which need not equal the record index.
        const int r = form->dbgAtendimento->GridModel()->rowOf(ds->RecNo() - 1);
        form->dbgAtendimento->selectionModel()->setCurrentIndex(form->dbgAtendimento->model()->index(r, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        // Changing the grid's current row moves the dataset in turn. This confirms that the round
        // trip ended on the scheduling asked for, since the menu actions tested later work on the
        // current record.
        ASSERT_EQ(ds->FieldByName(QStringLiteral("ATECODIGO"))->AsInteger(), codigo);
    }
    // The grid row of a scheduling.
    int linha(int codigo)
    {
        // Searches what the grid shows and not the dataset, so the current record does not move.
        // The result is -1 when the scheduling has no row, for example when a filter hides it.
        auto* g = form->dbgAtendimento;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QStringLiteral("ATECODIGO")).toInt() == codigo)
                return r;
        return -1;
    }
    // The server's today (the stand-in keeps its machine's clock).
    QDate hojeServidor() const { return server->now().date(); }
    // Reads column 0 only, so the colour checks speak for the first cell of a row.
    QVariant papel(qv::ui::TDBGrid* g, int row, int role) { return g->model()->data(g->model()->index(row, 0), role); }
    // Asks the server's database directly, past the client datasets. A change that is still
    // pending in a client dataset is therefore not seen, which makes this the proof that something
    // was really saved. Values in v fill the question marks of the statement in order.
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    void foto(QWidget* w, const char* nome)
    {
        // Pending layout and paint events are handled first, so the picture shows the state just
        // reached. A picture that cannot be saved marks the test as failed but does not stop it.
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    QStringList caixasTextos() const { return caixas.texts(); }
    // The reason dialog answered: with a reason saved, or given up.
    void respondeMotivo(const QString& motivo)
    {
        // Must be called before the action that asks for the reason, because that action returns
        // only after the dialog is closed. The text is captured by value: the handler runs after
        // this helper has returned and its parameter is gone. An empty text stands for giving up.
        QuandoModal(QStringLiteral("frmEmpMovMotivo"), [motivo](QWidget* w) {
            auto* m = qobject_cast<TfrmEmpMovMotivo*>(w);
            if (motivo.isEmpty()) {
                m->btnCancelar->click();
                return;
            }
            m->mmMotivo->setPlainText(motivo);
            m->btnGravar->click();
        });
    }

    // Members are destroyed in reverse order, so the recorder outlives the form and still catches
    // a message box raised while the form goes away.
    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmGerenciamentoAtendimento> form;
};

// Walks the dataset from first to last and leaves it at the end, so a test that needs a certain
// row selects it again afterwards. A closed dataset yields the marker "<fechado>", which keeps it
// apart from an open one without rows.
QStringList codigos(TClientDataSet* ds)
{
    QStringList out;
    if (!ds->Active())
        return {QStringLiteral("<fechado>")};
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("ATECODIGO"))->AsString();
    return out;
}

} // namespace

TEST(AgendaCores, WindowsColourValuesAndTheRowRules)
{
    // The value is laid out as 0x00BBGGRR, with red in the lowest byte. So 0x004242F4 is blue 42,
    // green 42 and red F4, and becomes QColor(0xF4, 0x42, 0x42); 0x00E80000 has only its blue byte
    // set.
    EXPECT_EQ(CorWindows(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(CorWindows(0x00E80000), QColor(0, 0, 0xE8));
    EXPECT_EQ(CorWindows(0x004242F4), QColor(0xF4, 0x42, 0x42));
    // The type picks the background, an expectant value of 1 or 2 makes the text red and bold, and
    // status 9 overrides both. On the blue of type 2 the red is the lighter FF6666. With a null
    // type even status 9 changes nothing: both colours stay invalid and the grid keeps its own.
    struct {
        QVariant tipo, expectante, status;
        QColor fundo, texto;
        bool negrito;
    } casos[] = {
        {1, 0, 1, QColor(0xC0, 0xC0, 0xC0), Qt::black, false},
        {1, 2, 1, QColor(0xC0, 0xC0, 0xC0), QColor(255, 0, 0), true}, {2, 0, 1, QColor(0, 0, 0xE8), Qt::white, false},
        {2, 1, 1, QColor(0, 0, 0xE8), QColor(0xFF, 0x66, 0x66), true}, {3, 0, 1, QColor(0, 0x80, 0), Qt::white, false},
        {3, 0, 9, QColor(255, 0, 0), Qt::white, true}, // cancelled wins over the type
        {4, 0, 1, QColor(0xFF, 0xFF, 0xE1), Qt::black, false},
        {4, 1, 4, QColor(0xFF, 0xFF, 0xE1), QColor(255, 0, 0), true},
        {QVariant(), 0, 9, QColor(), QColor(), false}, // another type keeps the grid's colours
    };
    for (const auto& c : casos) {
        // The trace number joins type and status: the cancelled row of type 3 reads 309, and the
        // null type with status 9 reads 9.
        SCOPED_TRACE(c.tipo.toInt() * 100 + c.status.toInt());
        const auto r = qv::medicine::CorDoAgendamento(c.tipo, c.expectante, c.status);
        EXPECT_EQ(r.fundo, c.fundo);
        EXPECT_EQ(r.texto, c.texto);
        EXPECT_EQ(r.negrito, c.negrito);
    }
}

TEST_F(Agenda, DayListFiltersColoursAndDetails)
{
    abre();
    EXPECT_EQ(form->windowTitle(), "Gerenciamento de Atendimento");
    EXPECT_EQ(form->mcData->selectedDate(), kDia);
    EXPECT_TRUE(form->rbTodos->isChecked());
    EXPECT_TRUE(form->mmLiberarAtendimento->isVisible());
    TClientDataSet* ds = clinico->cdsAtendimento;
    // The post's schedulings, the integration one of another núcleo included;
    // the accredited provider's only under its own filter.
    EXPECT_EQ(codigos(ds), QStringList({"11", "12", "13", "14", "16", "17"}));
    marca(form->rbNaoAtendidos);
    EXPECT_EQ(codigos(ds), QStringList({"11", "13", "15", "16"}));
    marca(form->rbCredenciado);
    EXPECT_EQ(codigos(ds), QStringList({"15"}));
    marca(form->rbTodos);
    EXPECT_EQ(codigos(ds), QStringList({"11", "12", "13", "14", "16", "17"}));

    // Colours: silver type 1, cancelled red and bold, green Balcão, the
    // tooltip colour with red bold text for the expectant employee of a Terceira.
    auto* g = form->dbgAtendimento;
    // Rows are found by scheduling code and not by position, so the table holds whatever order the
    // list has.
    struct {
        int ate;
        QColor fundo, texto;
        bool negrito;
    } cores[] = {
        {11, QColor(0xC0, 0xC0, 0xC0), Qt::black, false},
        {12, QColor(255, 0, 0), Qt::white, true},
        {13, QColor(0, 0x80, 0), Qt::white, false},
        {14, QColor(0xFF, 0xFF, 0xE1), QColor(255, 0, 0), true},
    };
    for (const auto& c : cores) {
        SCOPED_TRACE(c.ate);
        const int r = linha(c.ate);
        ASSERT_GE(r, 0);
        EXPECT_EQ(papel(g, r, Qt::BackgroundRole).value<QColor>(), c.fundo);
        EXPECT_EQ(papel(g, r, Qt::ForegroundRole).value<QColor>(), c.texto);
        EXPECT_EQ(papel(g, r, Qt::FontRole).value<QFont>().bold(), c.negrito);
    }
    foto(form.get(), "agenda_agendamentos.png");

    // The needed exams of the current scheduling; not registered for the company
    // until the company has the exam.
    seleciona(11);
    TClientDataSet* ex = clinico->cdsExameNecessario;
    ASSERT_TRUE(ex->Active());
    ASSERT_EQ(ex->RecordCount(), 1);
    EXPECT_EQ(ex->FieldByName("EXANOMECOMERCIAL")->AsString(), "Exame Clínico");
    EXPECT_EQ(papel(form->dbgExameNecessario, 0, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xCC, 0xBC));
    // The row goes straight into the server's table, so the open detail knows nothing of it.
    // Moving to 12 and back to 11 makes the exams of 11 be read again; now EMPCODIGO is filled and
    // the highlight is gone, which shows as an invalid background, the grid's default.
    server->db().exec("INSERT INTO EMPEXAME (EXACODIGO, EMPCODIGO, EXANOMECOMERCIAL) VALUES (503, 1, 'Hemograma')");
    seleciona(12);
    seleciona(11);
    EXPECT_EQ(ex->FieldByName("EMPCODIGO")->AsInteger(), 1);
    EXPECT_FALSE(papel(form->dbgExameNecessario, 0, Qt::BackgroundRole).isValid());

    // Time slots of the day (cancelled ones do not take a slot) and the online remarks.
    form->pcDetalhe->SetActivePage(form->tsHorario);
    // The slots are looked at only after their page is active and its events have run.
    QApplication::processEvents();
    TClientDataSet* h = form->dsHorarioAgenda->DataSet();
    ASSERT_TRUE(h->Active());
    QStringList horarios;
    // Each slot becomes one text, time and number of schedulings, such as "08:00=1", so a single
    // comparison covers times, counts and order.
    for (h->First(); !h->Eof(); h->Next())
        horarios << h->FieldByName("HORARIO")->AsString() + "=" + h->FieldByName("AGENDAMENTO")->AsString();
    EXPECT_EQ(horarios, QStringList({"08:00=1", "09:00=1", "09:30=1", "11:00=1"}));
    form->pcDetalhe->SetActivePage(form->tsObservacao);
    // 14 is the scheduling that has both an online recommendation and a remark, so each of the two
    // memos has something to show.
    seleciona(14);
    EXPECT_EQ(form->mmRecomendacoes->toPlainText(), "Agendamento online: trazer exames anteriores.");
    EXPECT_EQ(form->mmObservacoes->toPlainText(), "Retorna com o resultado do exame clínico.");
    EXPECT_TRUE(form->mmObservacoes->isReadOnly());
    form->pcDetalhe->SetActivePage(form->tsRiscos);
    EXPECT_TRUE(form->btnImprimir->isEnabled());

    // The same day clicked again only refreshes; another day reopens the list.
    int fechou = 0;
    // Counts how often the list's dataset closes, which tells a refresh from a reopening: the rows
    // could look the same after either. The form is the context of the connection, so the
    // connection ends with it.
    QObject::connect(form->dsAtendimento, &qv::data::TDataSource::activeChanged, form.get(), [&](bool ativo) {
        if (!ativo)
            ++fechou;
    });
    // Written behind the client's back. Finding X999 after the click shows that the refresh really
    // read the server again, while the count of 0 shows that it did so without closing the
    // dataset.
    server->db().exec("UPDATE ATENDIMENTO SET ATESENHA = 'X999' WHERE ATECODIGO = 13");
    clicaDia(kDia);
    EXPECT_EQ(fechou, 0);
    ASSERT_TRUE(ds->Locate("ATECODIGO", 13));
    EXPECT_EQ(ds->FieldByName("ATESENHA")->AsString(), "X999");
    clicaDia(QDate(2026, 12, 16));
    EXPECT_EQ(fechou, 1);
    EXPECT_EQ(codigos(ds), QStringList({"1", "2", "3"}));
    // "Ler Assinatura" reads the stamp of the row.
    caixas.clear();
    // Only the number of boxes is checked, one for the row, and not the text of the signature.
    form->LerAssinatura1->trigger();
    EXPECT_EQ(caixas.count(), 1);
    form->close();
}

TEST_F(Agenda, ReleaseAndCancellationWithTheirReason)
{
    abre();
    TClientDataSet* ds = clinico->cdsAtendimento;
    // Received from another núcleo: never released here.
    seleciona(16);
    form->mmLiberarAtendimento->trigger();
    // Comparing the whole list also shows that the confirmation question was never asked: the
    // refusal comes before it.
    EXPECT_EQ(caixasTextos(),
        QStringList({"Agendamento recebido através de integração automática. Não é possível liberá-lo."}));
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // Already in the exam order: neither released nor cancelled.
    caixas.clear();
    seleciona(11);
    form->mmLiberarAtendimento->trigger();
    form->Cancelaragendamento1->trigger();
    // The constructor with a count repeats the text, so exactly two identical boxes are expected,
    // one from each of the two menu items.
    EXPECT_EQ(caixasTextos(), QStringList(2, "Este Funcionário já foi atendido ou está na fila de atendimento!"));

    // Cancelled with a reason: the status and the movement-log entry.
    const qlonglong antes = banco("SELECT COUNT(*) FROM MOVIMENTACAO").toLongLong();
    caixas.clear();
    seleciona(13);
    // The answer to the question and the reason are both prepared before the trigger, which runs
    // through question and reason dialog and returns when they are done.
    caixas.answer(qv::Yes);
    respondeMotivo(QStringLiteral("Empresa pediu o cancelamento"));
    form->Cancelaragendamento1->trigger();
    EXPECT_EQ(caixasTextos(), QStringList({"Confirma o cancelamento do agendamento"}));
    EXPECT_EQ(banco("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 13").toInt(), 9);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM MOVIMENTACAO").toLongLong(), antes + 1);
    // The newest entry is the one with the highest MOVCODIGO. Its fields are joined into one text,
    // and in SQL joining with a null gives null, so a field left unfilled makes the comparison
    // fail too. The last part, 4, is the company's code.
    EXPECT_EQ(banco("SELECT MOVTITULO || '|' || MOVDESCRICAO || '|' || MOVMOTIVO || '|' || EMPCODIGO FROM MOVIMENTACAO "
                    "ORDER BY MOVCODIGO DESC LIMIT 1")
                  .toString(),
        "Cancelamento de Agendamento|Cancelamento de Agendamento do Funcionário Beatriz Nogueira Alves. Feito pelo "
        "Usuário demo|Empresa pediu o cancelamento|4");
    // A completed cancellation leaves the day book open, unlike a reason given up further down.
    EXPECT_TRUE(form->isVisible());
    // The row is looked up again because the list may have been rebuilt. It stays in the list
    // after the cancellation and only turns red.
    const int r = linha(13);
    EXPECT_EQ(papel(form->dbgAtendimento, r, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));

    // A cancelled scheduling without exam order released back to 1.
    caixas.clear();
    seleciona(12);
    caixas.answer(qv::Yes);
    respondeMotivo(QStringLiteral("Remarcado pelo cliente"));
    form->mmLiberarAtendimento->trigger();
    EXPECT_EQ(caixasTextos(), QStringList({"Confirma a liberação do agendamento?"}));
    EXPECT_EQ(banco("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 12").toInt(), 1);
    EXPECT_EQ(
        banco("SELECT MOVTITULO || '|' || MOVDESCRICAO FROM MOVIMENTACAO ORDER BY MOVCODIGO DESC LIMIT 1").toString(),
        "Liberação do Atendimento|Liberação do Atendimento do Funcionário Francisco das Chagas Lima. Feito pelo "
        "Usuário demo");
    // "No" to the question changes nothing.
    caixas.clear();
    // Its status is 2, neither the 1 of a released scheduling nor the 9 of a cancelled one, so a
    // write in either direction would be noticed.
    seleciona(17);
    caixas.answer(qv::No);
    form->Cancelaragendamento1->trigger();
    EXPECT_EQ(banco("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 17").toInt(), 2);

    // The reason given up: nothing is written and the day book closes.
    const qlonglong depois = banco("SELECT COUNT(*) FROM MOVIMENTACAO").toLongLong();
    // This time the question is confirmed and only the reason is given up, so the cancellation has
    // to be undone after it was already under way. Status, log count and dataset state are checked
    // for that.
    caixas.answer(qv::Yes);
    respondeMotivo(QString());
    form->Cancelaragendamento1->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(banco("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 17").toInt(), 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM MOVIMENTACAO").toLongLong(), depois);
    // The dataset outlives the closed form. Left in edit, it would carry the half-made
    // cancellation into the next form that opens on it.
    EXPECT_NE(ds->State(), DataSetState::Edit);
    // Opened again, the scheduling has its old status.
    abre();
    ASSERT_TRUE(ds->Locate("ATECODIGO", 17));
    EXPECT_EQ(ds->FieldByName("ATESTATUS")->AsInteger(), 2);
    form->close();
}

TEST_F(Agenda, ReleaseItemFollowsTheAccessRowOfTheReleaseScreen)
{
    // The cases work on one access row, one after the other, so their order counts: right taken
    // away, given back, then the row deleted. The deletion comes last because an update after it
    // would find no row. A missing row has the same effect as the right set to 0.
    struct {
        const char* sql;
        bool visivel;
    } casos[] = {
        {"UPDATE NIVELACESSO SET NIVOPERA = 0 WHERE MODCODIGO = '05' AND ROTCODIGO = '003' AND SRTCODIGO = '002'",
            false},
        {"UPDATE NIVELACESSO SET NIVOPERA = 1 WHERE MODCODIGO = '05' AND ROTCODIGO = '003' AND SRTCODIGO = '002'",
            true},
        {"DELETE FROM NIVELACESSO WHERE MODCODIGO = '05' AND ROTCODIGO = '003' AND SRTCODIGO = '002'", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        server->db().exec(QString::fromLatin1(c.sql));
        // The access rows are held on the client, so after the change on the server they are read
        // again, and only then is a new form built on them.
        main->cdsControleNivelAcesso->Close();
        main->cdsControleNivelAcesso->Open();
        abre();
        EXPECT_EQ(form->mmLiberarAtendimento->isVisible(), c.visivel);
        form->close();
        form.reset();
    }
}

TEST_F(Agenda, QueuesOfTheDayAttendedRowsAndCancelling)
{
    abre();
    form->pcPrincipal->SetActivePage(form->tsFila);
    QApplication::processEvents();
    TClientDataSet* fe = clinico->cdsFilaExame;
    TClientDataSet* fa = clinico->cdsFilaAtendimento;
    ASSERT_TRUE(fe->Active());
    QStringList filas;
    // Each queue is written as professional, exam, not attended, attended and total. "2/0/2" is
    // two waiting and none attended; "0/1/1" is one attended and none waiting.
    for (fe->First(); !fe->Eof(); fe->Next())
        filas << fe->FieldByName("PRONOME")->AsString() + "/" + fe->FieldByName("EXANOMECOMERCIAL")->AsString() + "/"
                + fe->FieldByName("NAOATENDIDOS")->AsString() + "/" + fe->FieldByName("ATENDIDOS")->AsString() + "/"
                + fe->FieldByName("TOTAL")->AsString();
    EXPECT_EQ(filas,
        QStringList(
            {"Carlos Eduardo Lima/Exame Clínico/2/0/2", "Laboratório Análises Vida Ltda/Audiometria Tonal/0/1/1"}));
    // Each queue's employees follow its current row.
    fe->First();
    // The employees of a queue are loaded as the current queue changes, so events are handled
    // after each move and before the second dataset is read.
    QApplication::processEvents();
    QStringList nomes;
    for (fa->First(); !fa->Eof(); fa->Next())
        nomes << fa->FieldByName("FUNNOME")->AsString();
    EXPECT_EQ(nomes, QStringList({"João Carlos da Silva", "Beatriz Nogueira Alves"}));
    fe->Last();
    QApplication::processEvents();
    ASSERT_EQ(fa->RecordCount(), 1);
    // The only employee of this queue is the attended one of "0/1/1", and an attended row is white
    // on green.
    EXPECT_EQ(papel(form->dbgFilaAtendimento, 0, Qt::BackgroundRole).value<QColor>(), QColor(0, 0x80, 0));
    EXPECT_EQ(papel(form->dbgFilaAtendimento, 0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    foto(form.get(), "agenda_atendimentos_andamento.png");
    caixas.clear();
    form->LerAssinatura2->trigger();
    EXPECT_EQ(caixas.count(), 1);

    // "Cancelar Atendimento": No keeps the row, Yes takes it out of the queue.
    fe->First();
    QApplication::processEvents();
    // 13 is the second employee of the first queue. The menu item works on the current row, so the
    // right one has to be found before the trigger.
    ASSERT_TRUE(fa->Locate("ATECODIGO", 13));
    caixas.clear();
    caixas.answer(qv::No);
    form->Cancelaratendimento1->trigger();
    EXPECT_EQ(caixasTextos(), QStringList({"Confirma o cancelamento do Atendimento?"}));
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // Checked in the server's table: after a "No" the queue row must still exist there and not
    // merely on the screen.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 13").toInt(), 1);
    caixas.answer(qv::Yes);
    form->Cancelaratendimento1->trigger();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 13").toInt(), 0);
    // The first queue had two employees. The client list shrinks to one at once, with no need to
    // move to another queue and back.
    EXPECT_EQ(fa->RecordCount(), 1);
    form->close();
}

TEST_F(Agenda, NewSchedulingFromTheCalendarWithTheEmployeeSearch)
{
    // Company 3 is the one whose employee the search finds below. This flag limits complementary
    // exams only, so it must give a warning and still let the scheduling go on.
    server->db().exec("UPDATE EMPRESA SET EMPBLOQCOMP = 1 WHERE EMPCODIGO = 3");
    abre();
    // Five days after the server's today, so the check against past dates cannot interfere; with
    // the demo clock that is 23/12/2026.
    const QDate dia = hojeServidor().addDays(5);
    clicaDia(dia);
    TClientDataSet* ds = clinico->cdsAtendimento;
    // The expectations sit inside the handler. If the dialog never opened, none of them would run
    // and the test would pass silently; this flag, checked after the signal, prevents that. The
    // same pattern returns in the tests below.
    bool visto = false;
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        visto = true;
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        // The dialog works on the day book's own dataset, already in insert. The new row carries
        // code 0 with núcleo 1, post 1 and status 1, and its date is the calendar day at midnight,
        // since the time is kept in a field of its own.
        EXPECT_EQ(ds->State(), DataSetState::Insert);
        EXPECT_EQ(ds->FieldByName("ATECODIGO")->AsInteger(), 0);
        EXPECT_EQ(ds->FieldByName("NUCCODIGO")->AsInteger(), 1);
        EXPECT_EQ(ds->FieldByName("PATCODIGO")->AsInteger(), 1);
        EXPECT_EQ(ds->FieldByName("ATESTATUS")->AsInteger(), 1);
        EXPECT_EQ(ds->FieldByName("ATEREFERENCIA")->AsInteger(), 0);
        EXPECT_EQ(ds->FieldByName("ATEDATA")->AsDateTime(), QDateTime(dia, QTime(0, 0)));
        EXPECT_EQ(d->edtAteData->Date(), dia);
        // Nothing is searched before the kind of exam is chosen.
        caixas.clear();
        d->btnPesquisarFuncionario->click();
        EXPECT_EQ(caixasTextos(), QStringList({"Informe o tipo de Atendimento!"}));
        // No employee yet: "Gravar" says so and keeps the dialog.
        caixas.clear();
        // The buttons count from 0 and the stored kind from 1: Button(1) becomes ATETIPOEXAME 2,
        // the value found later as the exam list's parameter and in the saved row.
        marca(d->rgTipoAtendimento->Button(1));
        d->btnGravar->click();
        EXPECT_EQ(caixasTextos(), QStringList({"Dados do Funcionário inválido!"}));
        EXPECT_TRUE(d->isVisible());
        // A company blocked only for complementary exams: warned, and on.
        caixas.clear();
        // The handler for the search dialog is registered before the click that opens it, because
        // the click returns only when that dialog has closed. Until then the scheduling dialog
        // waits beneath it.
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* c) {
            auto* p = qobject_cast<TfrmFuncionarioConsulta*>(c);
            p->edtPesquisa->setText(QStringLiteral("Francisco"));
            p->btnPesquisar->click();
            p->btnOK->click();
        });
        d->btnPesquisarFuncionario->click();
        EXPECT_EQ(caixasTextos(), QStringList({"Empresa com Restrições nos Exames Complementares!"}));
        EXPECT_EQ(ds->FieldByName("FUNCODIGO")->AsInteger(), 7);
        EXPECT_EQ(d->edtFunNome->text(), "Francisco das Chagas Lima");
        EXPECT_EQ(d->edtEmpRazaoSocial->text(), "Construtora Horizonte Ltda");
        EXPECT_EQ(d->edtFcoNome->text(), "Pedreiro");
        ASSERT_TRUE(clinico->cdsExameNecessario->Active());
        EXPECT_EQ(clinico->cdsExameNecessario->Params().ParamByName("TIPOEXAME").AsInteger(), 2);
        // The time typed as digits into its mask.
        d->edtAteHora->setFocus();
        // Four digits are enough: the mask supplies the colon, and "1415" is saved as 14:15.
        QTest::keyClicks(d->edtAteHora, "1415");
        d->edtAteSenha->setFocus();
        QTest::keyClicks(d->edtAteSenha, "C010");
        d->mmObservacao->setFocus();
        QTest::keyClicks(d->mmObservacao, "Primeira vez");
        // click() does not move the focus as a real mouse click can, so the focus is taken off the
        // remarks by hand and the memo is left before the save.
        d->btnGravar->setFocus();
        foto(w, "agenda_agendamento.png");
        caixas.clear();
        d->btnGravar->click();
    });
    // The calendar emits activated() on a double click or Enter. Emitting it runs the whole
    // dialog, including the handler above, and returns after the dialog is closed; that is why the
    // handler may hold the local variables by reference.
    emit form->mcData->activated(dia);
    EXPECT_TRUE(visto);
    // The list was cleared just before the last save, so an empty list means that the accepted
    // save raised no box.
    EXPECT_EQ(caixasTextos(), QStringList()) << caixasTextos().join('|').toStdString();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO = 7 AND date(ATEDATA) = ? AND ATESTATUS = 1 AND "
                    "ATETIPOEXAME = 2 AND ATEHORA = '14:15' AND ATESENHA = 'C010' AND NUCCODIGO = 1 AND PATCODIGO = 1 "
                    "AND ATEOBSERVACAO = 'Primeira vez'",
                  {dia.toString(Qt::ISODate)})
                  .toInt(),
        1);
    EXPECT_EQ(codigos(ds).size(), 1);
    form->close();
}

TEST_F(Agenda, SearchRefusalsCancelTheScheduling)
{
    // Takes medicine away from the company of the first case. The other two cases rest on the demo
    // data as it is.
    server->db().exec("UPDATE EMPRESA SET EMPMEDICINA = 0 WHERE EMPCODIGO = 2");
    abre();
    const qlonglong antes = banco("SELECT COUNT(*) FROM ATENDIMENTO").toLongLong();
    struct {
        const char* busca;
        const char* mensagem;
    } casos[] = {
        {"Marcos", "Empresa sem acesso aos Serviços de Medicina !"}, // company 2: no medicine
        {"Luciana", "Não é possivel Agendar funcionário demitido!"},
        {"Beatriz", "Empresa com Restrições no Cadastro!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.busca);
        bool fechou = false;
        QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
            marca(d->rgTipoAtendimento->Button(0));
            QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [&c](QWidget* p) {
                auto* f = qobject_cast<TfrmFuncionarioConsulta*>(p);
                // Dismissed employees are included in the search for each case; without them
                // Luciana, who must be refused because of her dismissal, might not be found.
                f->chkDemitidos->setChecked(true);
                f->edtPesquisa->setText(QString::fromUtf8(c.busca));
                f->btnPesquisar->click();
                f->btnOK->click();
            });
            caixas.clear();
            d->btnPesquisarFuncionario->click();
            // The refusal itself must close the scheduling dialog, so its visibility is taken
            // before any help from the test. If it is still open it is cancelled here, since
            // otherwise the modal call would never return and the test would hang instead of
            // failing.
            fechou = !d->isVisible();
            if (!fechou)
                d->btnCancelar->click();
        });
        emit form->mcData->activated(kDia);
        EXPECT_TRUE(fechou);
        // Asks only that the refusal is among the boxes, so a further message does not break the
        // case.
        EXPECT_TRUE(caixasTextos().contains(QString::fromUtf8(c.mensagem))) << caixasTextos().join('|').toStdString();
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ATENDIMENTO").toLongLong(), antes);
        // No row in the table is not enough: the inserted row must also be gone from the client's
        // change log, or a later save would send it.
        EXPECT_EQ(clinico->cdsAtendimento->ChangeCount(), 0);
    }
    form->close();
}

TEST_F(Agenda, SaveChecksTheDateTheDuplicateDayAndTheExpectantExam)
{
    // The server's today is the eve of the demo day, on which Rita is scheduled
    // already; she has another scheduling three days after it.
    server->control().setNow(QDateTime(kDia.addDays(-1), QTime(9, 0)));
    const QDate hoje = hojeServidor();
    // With the server on 17/12/2026 this is 20/12/2026, a day that differs both from today and
    // from the demo day, on which the dialog is opened.
    const QDate ocupado = hoje.addDays(3);
    server->db().exec("INSERT INTO ATENDIMENTO (ATECODIGO, PATCODIGO, NUCCODIGO, ATEDATA, ATEHORA, FUNCODIGO, "
                      "ATETIPOEXAME, ATESTATUS, ATEREFERENCIA) VALUES (90, 1, 1, ?, '08:00', 9, 2, 1, 0)",
        {QDateTime(ocupado, QTime(0, 0)).toString(Qt::ISODate)});
    abre();
    TClientDataSet* ds = clinico->cdsAtendimento;
    // Chooses the kind of exam first, because the search refuses to start without one. It is
    // shared by the two new schedulings of this test.
    auto escolheRita = [](TfrmAtendimentoCadastro* d) {
        marca(d->rgTipoAtendimento->Button(1));
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* p) {
            auto* f = qobject_cast<TfrmFuncionarioConsulta*>(p);
            f->edtPesquisa->setText(QStringLiteral("Rita"));
            f->btnPesquisar->click();
            f->btnOK->click();
        });
        d->btnPesquisarFuncionario->click();
    };
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        escolheRita(d);
        ASSERT_EQ(ds->FieldByName("FUNCODIGO")->AsInteger(), 9);
        d->edtAteData->SetDate(hoje.addDays(-1));
        // The field is set as well as the control, so the save finds 16/12/2026 in the dataset
        // whether or not the control has passed its value on.
        ds->FieldByName("ATEDATA")->SetValue(QDateTime(hoje.addDays(-1), QTime(0, 0)));
        caixas.clear();
        d->btnGravar->click();
        EXPECT_EQ(
            caixasTextos(), QStringList({"Data de Agendamento não pode ser vazia ou inferior que a data atual!"}));
        EXPECT_TRUE(d->isVisible());
        // The employee already has a scheduling on the 17th: the scheduling is dropped.
        ds->FieldByName("ATEDATA")->SetValue(QDateTime(ocupado, QTime(0, 0)));
        caixas.clear();
        d->btnGravar->click();
        EXPECT_EQ(caixasTextos(), QStringList({"Funcionário já está agendado para esta data!"}));
        // The two refusals differ: a bad date keeps the dialog open for correction, a day already
        // taken closes it and drops the scheduling.
        EXPECT_FALSE(d->isVisible());
    });
    emit form->mcData->activated(kDia);
    // Two are the one from the demo data and code 90 inserted above; a third would mean that the
    // refused one was saved.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO = 9").toInt(), 2);

    // Today on the server's clock is accepted; her pending expectant exam is told after.
    clicaDia(hoje);
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        escolheRita(d);
        caixas.clear();
        d->btnGravar->click();
        // The date equals the server's current day, the lowest value allowed. The dialog closes
        // although a box follows: the expectant exam is a notice and does not stop the save.
        EXPECT_FALSE(d->isVisible());
    });
    emit form->mcData->activated(hoje);
    EXPECT_EQ(caixasTextos(), QStringList({"Este funcionário tem Exame Clínico Expectante!"}));
    EXPECT_EQ(caixas.last().caption, "Informação");
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO = 9 AND date(ATEDATA) = ?",
                  {hoje.toString(Qt::ISODate)})
                  .toInt(),
        1);

    // Editing is not checked against another scheduling of the same day.
    clicaDia(kDia);
    seleciona(14);
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        EXPECT_EQ(ds->State(), DataSetState::Edit);
        EXPECT_EQ(d->rgTipoAtendimento->ItemIndex(), 1);
        // Moves the scheduling onto the 20th, where code 90 already is, and the save must go
        // through.
        ds->FieldByName("ATEDATA")->SetValue(QDateTime(ocupado, QTime(0, 0)));
        caixas.clear();
        d->btnGravar->click();
        EXPECT_FALSE(d->isVisible()) << caixasTextos().join('|').toStdString();
    });
    // Sending the grid's double click opens the edit dialog on the current row, which was selected
    // before.
    emit form->dbgAtendimento->OnDblClick();
    EXPECT_EQ(
        banco("SELECT date(ATEDATA) FROM ATENDIMENTO WHERE ATECODIGO = 14").toString(), ocupado.toString(Qt::ISODate));
    form->close();
}

TEST_F(Agenda, ARefusedSaveKeepsTheSchedulingDialogOpen)
{
    // The trigger refuses only an update that carries the password RECUSA. The same scheduling can
    // thus be refused and then accepted within one dialog, by changing that single field.
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_agenda BEFORE UPDATE ON ATENDIMENTO WHEN NEW.ATESENHA = "
                                     "'RECUSA' BEGIN SELECT RAISE(ABORT, 'Agendamento recusado pelo servidor'); END"));
    // Puts the scheduling on the server's today, so that the date check cannot be what stops the
    // save; the refusal must come from the trigger.
    server->db().exec("UPDATE ATENDIMENTO SET ATEDATA = ? WHERE ATECODIGO = 11",
        {QDateTime(hojeServidor(), QTime(0, 0)).toString(Qt::ISODate)});
    abre();
    clicaDia(hojeServidor());
    TClientDataSet* ds = clinico->cdsAtendimento;
    seleciona(11);
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        ds->FieldByName("ATESENHA")->SetAsString("RECUSA");
        caixas.clear();
        d->btnGravar->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_GE(caixas.count(), 1);
        // After the refusal the dataset is in edit again with the typed value kept, so the user
        // can correct it and save a second time without reopening the dialog.
        EXPECT_EQ(ds->State(), DataSetState::Edit);
        EXPECT_EQ(d->edtAteSenha->text(), "RECUSA");
        // Corrected, it saves and closes.
        ds->FieldByName("ATESENHA")->SetAsString("B101");
        d->btnGravar->click();
        EXPECT_FALSE(d->isVisible());
    });
    emit form->dbgAtendimento->OnDblClick();
    EXPECT_EQ(banco("SELECT ATESENHA FROM ATENDIMENTO WHERE ATECODIGO = 11").toString(), "B101");
    // Given up after a refusal: nothing of it stays pending.
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        ds->FieldByName("ATESENHA")->SetAsString("RECUSA");
        d->btnGravar->click();
        d->btnCancelar->click();
    });
    emit form->dbgAtendimento->OnDblClick();
    // The refused change was already on its way to the server when the user gave up. The cancel
    // has to empty the change log as well; otherwise RECUSA would be sent again with the next
    // save.
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(banco("SELECT ATESENHA FROM ATENDIMENTO WHERE ATECODIGO = 11").toString(), "B101");
    form->close();
}

TEST_F(Agenda, ChangeOfFunctionAndEmployeesRegisteredFromTheDialog)
{
    abre();
    TClientDataSet* ds = clinico->cdsAtendimento;
    // "Mudança de Função": the job-history dialog comes before the exams, listed as kind 2.
    bool historico = false;
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        marca(d->rgTipoAtendimento->Button(3));
        // Both handlers are ready before the one click that opens the two dialogs in turn, first
        // the search and then the job history. They are told apart by the dialog's name.
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* p) {
            auto* f = qobject_cast<TfrmFuncionarioConsulta*>(p);
            f->edtPesquisa->setText(QStringLiteral("Francisco"));
            f->btnPesquisar->click();
            f->btnOK->click();
        });
        QuandoModal(QStringLiteral("frmManutProfissiografia"), [&](QWidget*) {
            historico = true;
            EXPECT_EQ(clinico->cdsFunProfissiografia->State(), DataSetState::Insert);
            EXPECT_EQ(clinico->cdsFunProfissiografia->FieldByName("FUNCODIGO")->AsInteger(), 7);
            frmManutProfissiografia->btnCancelar->click();
        });
        caixas.clear();
        d->btnPesquisarFuncionario->click();
        EXPECT_EQ(caixasTextos(), QStringList({"Selecione em seguida a função nova do funcionário!"}));
        // The job history was cancelled, so the scheduling keeps the function the employee already
        // had, and the history dataset must not be left in a half-made insert.
        EXPECT_EQ(ds->FieldByName("FCONOME")->AsString(), "Pedreiro");
        EXPECT_EQ(clinico->cdsExameNecessario->Params().ParamByName("TIPOEXAME").AsInteger(), 2);
        EXPECT_NE(clinico->cdsFunProfissiografia->State(), DataSetState::Insert);
        d->btnCancelar->click();
    });
    emit form->mcData->activated(kDia);
    EXPECT_TRUE(historico);

    // "Incluir Funcionário": the RG prompt given up leaves the scheduling as it was.
    QuandoModal(QStringLiteral("frmAtendimentoCadastro"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoCadastro*>(w);
        marca(d->rgTipoAtendimento->Button(0));
        QuandoModal(
            QStringLiteral("frmFuncionarioInputRG"), [](QWidget*) { frmFuncionarioInputRG->btnCancelar->click(); });
        // The first of three uses of the same button within one dialog: prompt given up, existing
        // employee, new employee. Each builds on the scheduling the one before left behind, so
        // their order matters.
        d->btnIncluirFuncionario->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ds->FieldByName("FUNCODIGO")->AsInteger(), 0);
        EXPECT_NE(clinico->cdsFuncionario->State(), DataSetState::Insert);

        // An existing employee taken over: his register is shown, then he is scheduled.
        QuandoModal(QStringLiteral("frmFuncionarioInputRG"), [](QWidget*) {
            frmFuncionarioInputRG->edtRG->setText(QStringLiteral("501234987"));
            frmFuncionarioInputRG->btnOK->click();
        });
        // The number entered belongs to someone already registered, so the search dialog appears
        // and its current row is accepted as it stands.
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"),
            [](QWidget* p) { qobject_cast<TfrmFuncionarioConsulta*>(p)->btnOK->click(); });
        bool cadastro = false;
        QuandoModal(QStringLiteral("frmFuncionarioCadastro"), [&](QWidget* c) {
            cadastro = true;
            qobject_cast<qv::ui::TForm*>(c)->Close();
        });
        caixas.clear();
        // The "Yes" agrees to take over the employee that was found. It has to be queued before
        // the click, as the question comes up while the click is still running.
        caixas.answer(qv::Yes);
        d->btnIncluirFuncionario->click();
        EXPECT_TRUE(cadastro);
        EXPECT_EQ(ds->FieldByName("FUNCODIGO")->AsInteger(), 7) << caixasTextos().join('|').toStdString();
        EXPECT_EQ(ds->FieldByName("EMPRAZAOSOCIAL")->AsString(), "Construtora Horizonte Ltda");

        // A new employee: his first job history, then he is the scheduling's.
        QuandoModal(QStringLiteral("frmFuncionarioInputRG"), [](QWidget*) {
            frmFuncionarioInputRG->edtRG->setText(QStringLiteral("44556677"));
            frmFuncionarioInputRG->btnOK->click();
        });
        // This number finds nobody, so the registration dialog opens instead of the search. The
        // scheduling holds employee 7 at this point, and the new one must replace him.
        QuandoModal(QStringLiteral("frmFuncionarioManut"), [&](QWidget*) {
            TClientDataSet* f = clinico->cdsFuncionario;
            EXPECT_EQ(f->State(), DataSetState::Insert);
            EXPECT_EQ(f->FieldByName("FUNSEXO")->AsInteger(), 1);
            EXPECT_EQ(f->FieldByName("FUNSTATUS")->AsInteger(), 1);
            // The fields are set directly in the dataset and not through the controls, so the
            // company's name is given along with its code.
            f->FieldByName("EMPCODIGO")->SetAsInteger(3);
            f->FieldByName("EMPRAZAOSOCIAL")->SetAsString("Construtora Horizonte Ltda");
            f->FieldByName("FUNNOME")->SetAsString("Sérgio Novo Agendado");
            f->FieldByName("FUNCPF")->SetAsString("52998224725");
            f->FieldByName("FUNNASCIMENTO")->SetValue(QDateTime(QDate(1990, 5, 4), QTime(0, 0)));
            f->FieldByName("FUNADMISSAO")->SetValue(QDateTime(kDia, QTime(0, 0)));
            QuandoModal(QStringLiteral("frmManutProfissiografia"), [&](QWidget*) {
                TClientDataSet* h = clinico->cdsFunProfissiografia;
                h->FieldByName("SETCODIGO")->SetAsInteger(4);
                // Setting the field in code does not count as typing in the control, so the step
                // that follows a typed sector is called by hand before the save.
                frmManutProfissiografia->SetorDigitado();
                frmManutProfissiografia->btnGravar->click();
            });
            frmFuncionarioManut->btnGravar->click();
        });
        caixas.clear();
        d->btnIncluirFuncionario->click();
        EXPECT_EQ(ds->FieldByName("FUNNOME")->AsString(), "Sérgio Novo Agendado")
            << caixasTextos().join('|').toStdString();
        // On failure the message adds the number of job histories saved for the new employee and
        // the highest function code among them. A -1 there means no function code was found, which
        // tells a missing history from a name that was not passed on.
        EXPECT_EQ(ds->FieldByName("FCONOME")->AsString(), "Pedreiro")
            << caixasTextos().join('|').toStdString() << " / "
            << banco("SELECT COUNT(*) || '-' || COALESCE(MAX(FCOCODIGO), -1) FROM FUNPROFISSIOGRAFIA p JOIN "
                     "FUNCIONARIO f ON "
                     "f.FUNCODIGO = p.FUNCODIGO WHERE f.FUNNOME = 'Sérgio Novo Agendado'")
                   .toString()
                   .toStdString();
        EXPECT_TRUE(clinico->cdsExameNecessario->Active());
        // Saves the scheduling with the third choice, the new employee. The kind of exam is still
        // the one marked at the start, Button(0), stored as 1.
        d->btnGravar->click();
        EXPECT_FALSE(d->isVisible()) << caixasTextos().join('|').toStdString();
    });
    emit form->mcData->activated(kDia);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATENDIMENTO a JOIN FUNCIONARIO f ON f.FUNCODIGO = a.FUNCODIGO WHERE "
                    "f.FUNNOME = 'Sérgio Novo Agendado' AND a.ATETIPOEXAME = 1")
                  .toInt(),
        1);
    form->close();
}

TEST_F(Agenda, LocatorOfAProvidersScheduling)
{
    // Scheduling 15 belongs to provider 4. The first row is typed in lower case and accepted; the
    // others each change one thing: the locator, the provider or the scheduling, and each has its
    // own message.
    struct {
        int profissional, agendamento;
        const char* localizador;
        bool valido;
        const char* mensagem;
    } casos[] = {
        {4, 15, "lab2026a", true, ""},
        {4, 15, "OUTRO", false, "Localizador inválido para este agendamento."},
        {2, 15, "LAB2026A", false, "O agendamento não pertence a este prestador."},
        {4, 999, "LAB2026A", false, "Agendamento não encontrado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.localizador);
        bool mostrado = false;
        QuandoModal(QStringLiteral("frmAtendimentoValidacao"), [&](QWidget* w) {
            mostrado = true;
            auto* v = qobject_cast<TfrmAtendimentoValidacao*>(w);
            EXPECT_EQ(v->windowTitle(), "Atendimento - Validação");
            QTest::keyClicks(v->edtLocalizador, QString::fromLatin1(c.localizador));
            caixas.clear();
            v->btnValidar->click();
            if (c.valido) {
                // A valid locator closes the dialog by itself. A refused one leaves it open, so
                // the handler must close it below or the call would not return.
                EXPECT_FALSE(v->isVisible());
                return;
            }
            EXPECT_EQ(caixasTextos(), QStringList({QString::fromUtf8(c.mensagem)}));
            EXPECT_TRUE(v->isVisible());
            foto(w, "agenda_localizador.png");
            v->Close();
        });
        // True comes back only for the accepted locator; a dialog closed without one gives false.
        EXPECT_EQ(TfrmAtendimentoValidacao::Localizador(c.profissional, c.agendamento), c.valido);
        EXPECT_TRUE(mostrado);
    }
}

TEST_F(Agenda, ExternalSessionsFromTheClientRegistry)
{
    TClientDataSet* x = dmArqConsulta->DataSet("cdsAtendimentoExterno");
    // Counts on the server, so it can be asked again after each step; the demo company starts with
    // one session.
    auto sessoes = [&] { return banco("SELECT COUNT(*) FROM ATENDIMENTOEXTERNO WHERE EMPCODIGO = 1").toInt(); };
    ASSERT_EQ(sessoes(), 1);
    x->Close();
    x->Params().ParamByName("EMPCODIGO").SetAsInteger(1);
    x->Open();
    // Goes through the contract, as the client registry does, and not through the dialog's class.
    // The result tells whether a session was saved, and EDICAO chooses between changing the
    // current session and adding one.
    auto chama = [](const QDate& r, const QDate& v, bool edicao) {
        qv::contratos::medicina::AtendimentoExterno a;
        a.EMPCODIGO = 1;
        a.EXTDATAREALIZACAO = r;
        a.EXTDATAVALIDADE = v;
        a.EDICAO = edicao;
        return qv::contratos::Chama(a);
    };
    // Dates the wrong way round are refused; the same day is accepted after the question.
    QuandoModal(QStringLiteral("frmAtendimentoExterno"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoExterno*>(w);
        // The dialog starts with the two dates of the request; the handler then replaces both, so
        // the row checked later must hold the typed dates.
        EXPECT_EQ(d->edtDataRealizacao->Date(), kDia);
        EXPECT_EQ(d->edtDataValidade->Date(), kDia.addDays(365));
        foto(w, "agenda_atendimento_externo.png");
        d->edtDataRealizacao->SetDate(QDate(2026, 3, 10));
        d->edtDataValidade->SetDate(QDate(2026, 3, 9));
        caixas.clear();
        d->btnGravar->click();
        EXPECT_EQ(
            caixasTextos(), QStringList({"Data de vencimento não pode ser menor que a data de realização do exame."}));
        d->edtDataValidade->SetDate(QDate(2026, 3, 10));
        caixas.clear();
        // One "No" and one "Yes" follow each other on the same data. The "No" returns to the open
        // dialog with its dates kept, so the second click needs no new input.
        caixas.answer(qv::No);
        d->btnGravar->click();
        EXPECT_EQ(
            caixasTextos(), QStringList({"Já existe atendimento externo a ser realizado nesta data, deseja incluir?"}));
        EXPECT_TRUE(d->isVisible());
        caixas.clear();
        caixas.answer(qv::Yes);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Atendimento externo incluído com sucesso");
        EXPECT_FALSE(d->isVisible());
    });
    // The handler above was only registered; it runs within this call. Of its three attempts just
    // the last saves, hence two sessions and not more.
    EXPECT_TRUE(chama(kDia, kDia.addDays(365), false));
    EXPECT_EQ(sessoes(), 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATENDIMENTOEXTERNO WHERE EMPCODIGO = 1 AND date(EXTDATAREALIZACAO) = "
                    "'2026-03-10' AND date(EXTDATAVALIDADE) = '2026-03-10'")
                  .toInt(),
        1);

    // Editing the current session changes it, with no question.
    ASSERT_TRUE(x->Locate("EXTCODIGO", banco("SELECT MIN(EXTCODIGO) FROM ATENDIMENTOEXTERNO").toInt()));
    const int codigo = x->FieldByName("EXTCODIGO")->AsInteger();
    QuandoModal(QStringLiteral("frmAtendimentoExterno"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoExterno*>(w);
        d->edtDataValidade->SetDate(QDate(2027, 6, 30));
        caixas.clear();
        d->btnGravar->click();
        EXPECT_EQ(caixasTextos(), QStringList({"Atendimento externo incluído com sucesso"}));
    });
    // The caller puts the dataset in edit before asking for a change; for a new session it does
    // not.
    x->Edit();
    EXPECT_TRUE(
        chama(x->FieldByName("EXTDATAREALIZACAO")->AsDate(), x->FieldByName("EXTDATAVALIDADE")->AsDate(), true));
    // Still two sessions: the edit has changed a row and added none. The new end date is then
    // looked up by the code kept before the call.
    EXPECT_EQ(sessoes(), 2);
    EXPECT_EQ(banco("SELECT date(EXTDATAVALIDADE) FROM ATENDIMENTOEXTERNO WHERE EXTCODIGO = ?", {codigo}).toString(),
        "2027-06-30");

    // A refused apply keeps the dialog open, announces nothing and keeps nothing.
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_externo BEFORE INSERT ON ATENDIMENTOEXTERNO BEGIN "
                                     "SELECT RAISE(ABORT, 'Atendimento externo recusado'); END"));
    QuandoModal(QStringLiteral("frmAtendimentoExterno"), [&](QWidget* w) {
        auto* d = qobject_cast<TfrmAtendimentoExterno*>(w);
        caixas.clear();
        d->btnGravar->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(caixasTextos().contains("Atendimento externo incluído com sucesso"));
        EXPECT_GE(caixas.count(), 1);
        // After a refused save the dialog waits for the user, so it is cancelled here to let the
        // call return.
        d->btnCancelar->click();
    });
    EXPECT_FALSE(chama(QDate(2027, 1, 4), QDate(2028, 1, 4), false));
    EXPECT_EQ(sessoes(), 2);
    // The refused row must leave the client too: no pending change and the dataset back in browse,
    // ready for the registry's next action.
    EXPECT_EQ(x->ChangeCount(), 0);
    EXPECT_EQ(x->State(), DataSetState::Browse);
}

TEST_F(Agenda, StandInMethodsKeepToTheSessionsCustomer)
{
    // Another customer's núcleo, post, company, employee and a provider's scheduling.
    auto& db = server->db();
    // The rows go from customer to núcleo, post, company and employee, each hanging on the one
    // before. The scheduling names provider 4 and has a locator of its own, so the customer is the
    // only thing that can cause a refusal.
    db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
    db.exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (50, 2, 'Núcleo Alheio')");
    db.exec("INSERT INTO PATENDIMENTO (PATCODIGO, NUCCODIGO, PATNOME) VALUES (50, 50, 'Posto Alheio')");
    db.exec("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL) VALUES (50, 50, 1, 'Alheia')");
    db.exec("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME) VALUES (50, 50, 50, 'Alheio')");
    db.exec("INSERT INTO ATENDIMENTO (ATECODIGO, PATCODIGO, NUCCODIGO, ATEDATA, FUNCODIGO, PROCODIGO, ATESTATUS, "
            "ATELOCALIZADOR) VALUES (50, 50, 50, '2026-12-18T00:00:00', 50, 4, 1, 'ALHEIO01')");
    // The server's methods are called directly over the open connection, without a dialog in
    // between, so the answers checked are the server's own.
    TsmClinicoClient clinicoProxy(main->sqlDataSnap.DBXConnection());
    QString retorno;
    // Provider and locator both match scheduling 50, yet the answer is the same as for a code that
    // does not exist.
    EXPECT_FALSE(clinicoProxy.ValidarAtendimento(4, 50, QStringLiteral("ALHEIO01"), retorno));
    EXPECT_EQ(retorno, "Agendamento não encontrado.");
    // Scheduling 15 does belong to provider 4, but a locator of 21 characters gets a message of
    // its own, different from the one for a wrong locator.
    EXPECT_FALSE(clinicoProxy.ValidarAtendimento(4, 15, QString(21, QLatin1Char('A')), retorno));
    EXPECT_EQ(retorno, "Localizador inválido.");
    TsmPrincipalClient principal(main->sqlDataSnap.DBXConnection());
    // Here another customer's employee raises an exception and not an answer of "S" or "N".
    EXPECT_THROW(principal.ValidaAgendamento(50, QDateTime(kDia, QTime(0, 0))), std::exception);
    // A cancelled scheduling does not hold the day.
    EXPECT_EQ(principal.ValidaAgendamento(7, QDateTime(kDia, QTime(0, 0))), "S");
    // "N" means that the day is already held by a scheduling of this employee, "S" that it is
    // free. Employee 7, asked about just before, has only a cancelled one on the demo day.
    EXPECT_EQ(principal.ValidaAgendamento(8, QDateTime(kDia, QTime(0, 0))), "N");
}
