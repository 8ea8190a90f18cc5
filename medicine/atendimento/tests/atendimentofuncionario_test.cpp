// The professional's queue and the exam order through their screens against the
// stand-in. The demo scheduling 21 (Luciana Ferreira Costa) has the order triage
// and clinical exam by Ana Paula Ribeiro (the demo user's professional), then
// the tonal audiometry by Carlos Eduardo Lima. The queue is the server's day, so
// the program clock is set to the server's date and every queue row a test
// writes carries the server's time.
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/atendimentofuncionario.h"
#include "medicine/atendimento/ateordemfila.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/abas.h"
#include "medicine/exameclinico/exameclinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/profissional/comum.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

using qv::data::TClientDataSet;
using registrotest::QuandoModal;

namespace {

constexpr int kAgendamento = 21;
constexpr int kTriagem = -1;
constexpr int kClinico = 503;
constexpr int kAudiometria = 501;
constexpr int kAnaPaula = 2;
constexpr int kCarlos = 3;

class Fila : public medicinetest::Clinico {
protected:
    // The program's day is the server's (the stand-in keeps its machine's clock).
    Fila() : Clinico(QDateTime(qv::sys::machineNow().date(), QTime(9, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        Sessao.UsuLogin = QStringLiteral("demo");
        for (const char* c : {"05001001", "05001002", "05001003", "05001009", "05002001", "05002002", "05003001"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        // The ASO printing stood in by a routine that records what it printed.
        qv::core::RegistraRotinaValores(QStringLiteral("ImprimirASO"), [this](QVariantMap&) {
            impressos << dmArqClinico->cdsExaClinico->FieldByName(QStringLiteral("FEACODIGO"))->AsString();
            return true;
        });
        // The demo queues are of other days; each test writes today's.
        server->db().exec(QStringLiteral("DELETE FROM FILAATENDIMENTO"));
    }
    void TearDown() override
    {
        form.reset();
        ordem.reset();
        qv::core::EsqueceRegistro(QStringLiteral("TfrmFunExaAudiometria"));
        medicinetest::Clinico::TearDown();
    }

    // A queue row of today, at the server's time (a second apart from the
    // test's earlier ones, so that the arrival order is theirs).
    void naFila(int ate, int pro, int exa, int fun, int atendido = 0)
    {
        const QString agora = qv::sys::machineNow().addSecs(chegadas++).toString(Qt::ISODate);
        server->db().exec(QStringLiteral("INSERT INTO FILAATENDIMENTO (ATECODIGO, NUCCODIGO, PATCODIGO, PROCODIGO, "
                                         "EXACODIGO, FUNCODIGO, FILDATAHORA, FILHORAATENDIMENTO, FILATENDIDO) "
                                         "VALUES (?, 1, 1, ?, ?, ?, ?, ?, ?)"),
            {ate, pro, exa, fun, agora, atendido ? QVariant(agora) : QVariant(), atendido});
    }
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    // The queue rows of the scheduling: "professional/exam/attended", by exam.
    QStringList filaDoAgendamento(int ate = kAgendamento)
    {
        QStringList out;
        for (const QVariantList& r :
            server->db().query(QStringLiteral("SELECT PROCODIGO, EXACODIGO, COALESCE(FILATENDIDO, 0) FROM "
                                              "FILAATENDIMENTO WHERE ATECODIGO = ? ORDER BY EXACODIGO, PROCODIGO"),
                {ate}))
            out << QStringLiteral("%1/%2/%3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt());
        return out;
    }

    void abre()
    {
        form = std::make_unique<TfrmAtendimentoFuncionario>();
        form->show();
        QApplication::processEvents();
    }
    static void clica(QAbstractButton* b)
    {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    // Makes the queue row of that exam current, as a click on its row does.
    void seleciona(int exame)
    {
        TClientDataSet* ds = clinico->cdsAteFuncionario;
        ASSERT_TRUE(ds->Locate(QStringLiteral("EXACODIGO"), exame)) << exame;
        auto* g = form->dbgFilaAtendimento;
        const int r = g->GridModel()->rowOf(ds->RecNo() - 1);
        g->selectionModel()->setCurrentIndex(
            g->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        ASSERT_EQ(ds->FieldByName(QStringLiteral("EXACODIGO"))->AsInteger(), exame);
    }
    QStringList naTela(const char* campo = "FUNNOME") { return coluna(clinico->cdsAteFuncionario, campo); }

    // The exam order of the scheduling, shown by itself with the day book's row
    // on the scheduling (as the referral guide leaves them).
    void abreOrdem(int ate = kAgendamento)
    {
        qv::registry::Reabre(clinico->cdsAtendimento,
            {{"PATCODIGO", 1}, {"ATEDATA", QDate(2026, 12, 17)}, {"CLICODIGO", 1}, {"NUCCODIGO", 1}, {"USUCODIGO", 1}});
        ASSERT_TRUE(clinico->cdsAtendimento->Locate(QStringLiteral("ATECODIGO"), ate));
        qv::registry::Reabre(clinico->cdsOrdemFila, {{"ATECODIGO", ate}});
        clinico->cdsOrdemFila->SetIndexFieldNames(QStringLiteral("ORDNUMERO"));
        ordem = std::make_unique<TfrmAteOrdemFila>();
        ordem->show();
        QApplication::processEvents();
    }
    QStringList ordemNoServidor(int ate = kAgendamento)
    {
        QStringList out;
        for (const QVariantList& r : server->db().query(
                 QStringLiteral("SELECT ORDNUMERO, EXACODIGO FROM ORDEMFILA WHERE ATECODIGO = ? ORDER BY ORDNUMERO"),
                 {ate}))
            out << QStringLiteral("%1:%2").arg(r[0].toInt()).arg(r[1].toInt());
        return out;
    }

    // The employee's triage on its dialog, typed into its boxes.
    void fazTriagem(bool confirma = true)
    {
        QuandoModal(QStringLiteral("frmAteTriagem"), [this, confirma](QWidget* w) {
            auto* t = qobject_cast<TfrmAteTriagem*>(w);
            EXPECT_EQ(t->lblFuncionario->text(), QStringLiteral("Luciana Ferreira Costa"));
            auto* pa1 = t->findChild<qv::ui::TDBEdit*>(QStringLiteral("edtTriPA1"));
            auto* pa2 = t->findChild<qv::ui::TDBEdit*>(QStringLiteral("edtTriPA2"));
            pa1->setFocus();
            QTest::keyClicks(pa1, QStringLiteral("130"));
            pa2->setFocus();
            QTest::keyClicks(pa2, QStringLiteral("85"));
            clica(confirma ? t->btnConfirmar : t->btnCancelar);
            if (t->isVisible()) {
                ADD_FAILURE() << "triage still open: " << caixas.texts().join(" | ").toStdString();
                t->Close();
            }
        });
    }
    // The clinical exam form: result as given, then "Finalizar".
    void fazExameClinico(int resultado = 2)
    {
        QuandoModal(QStringLiteral("frmFunExaClinico"), [this, resultado](QWidget* w) {
            auto* f = qobject_cast<TfrmFunExaClinico*>(w);
            TClientDataSet* e = dmArqClinico->cdsExaClinico;
            e->FieldByName(QStringLiteral("FEARESULTADO"))->SetAsInteger(resultado);
            f->pcExame->SetActivePageIndex(6);
            clica(f->abaFinalizacao->btnFinalizar);
            if (f->isVisible()) {
                ADD_FAILURE() << "exam still open: " << caixas.texts().join(" | ").toStdString();
                f->Close();
            }
        });
    }
    void foto(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    bool viu(const QString& texto) const { return caixas.texts().contains(texto); }
    bool viuParte(const QString& parte) const
    {
        for (const QString& t : caixas.texts())
            if (t.contains(parte))
                return true;
        return false;
    }

    qv::ScopedMessageRecorder caixas;
    int chegadas = 0;
    QStringList impressos;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmAtendimentoFuncionario> form;
    std::unique_ptr<TfrmAteOrdemFila> ordem;
};

const QString kProcureLiberacao = QStringLiteral("Procure o Setor de Liberação");
const QString kConfirmaAtendimento = QStringLiteral("Confirmar o Atendimento realizado com sucesso?");

} // namespace

// The screen is the logged professional's: a user without one is told so and
// the screen closes; the process-wide pointer follows the screen's life.
TEST_F(Fila, UserWithoutProfessionalCannotKeepTheScreen)
{
    Sessao.UsuCodigo = 90; // the reception's demo user
    abre();
    EXPECT_EQ(frmAtendimentoFuncionario.data(), form.get());
    EXPECT_TRUE(viu(QStringLiteral("Usuário logado no sistema não é autorizado a realizar atendimento!")));
    QTest::qWait(20);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->ProCodigo().isValid());
    EXPECT_FALSE(clinico->cdsAteFuncionario->Active());
    form.reset();
    EXPECT_TRUE(frmAtendimentoFuncionario.isNull());
    Sessao.UsuCodigo = 1;
    abre();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ProCodigo().toInt(), kAnaPaula);
    form.reset();

    // The menu's entry creates the screen by name; the demo administrators'
    // levels carry its screen code; the referral guide finds the exam order.
    auto tela = qv::core::CriaTela(QStringLiteral("TfrmAtendimentoFuncionario"));
    ASSERT_NE(qobject_cast<TfrmAtendimentoFuncionario*>(tela.get()), nullptr);
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Atendimento ao Funcionário"));
    tela.reset();
    EXPECT_NE(qobject_cast<TfrmAteOrdemFila*>(qv::core::CriaTela(QStringLiteral("TfrmAteOrdemFila")).get()), nullptr);
    EXPECT_EQ(banco("SELECT NIVOPERA FROM NIVELACESSO WHERE GRUCODIGO = 1 AND MODCODIGO = '05' AND ROTCODIGO = '002' "
                    "AND SRTCODIGO = '001'")
                  .toInt(),
        1);
}

// Waiting or attended today, of this professional only; the timer and the
// activation refresh only the waiting list and only while the screen is the
// active form.
TEST_F(Fila, RadioButtonsAndRefreshConditions)
{
    naFila(kAgendamento, kAnaPaula, kTriagem, 4);
    naFila(1, kAnaPaula, kClinico, 1, 1); // attended today
    naFila(3, kCarlos, kClinico, 2); // another professional's
    server->db().exec(QStringLiteral("INSERT INTO FILAATENDIMENTO (ATECODIGO, NUCCODIGO, PATCODIGO, PROCODIGO, "
                                     "EXACODIGO, FUNCODIGO, FILDATAHORA, FILATENDIDO) VALUES (17, 1, 1, 2, 503, 2, "
                                     "'2020-01-02T08:00:00', 0)")); // another day
    abre();
    EXPECT_TRUE(form->rbFila->isChecked());
    EXPECT_EQ(naTela(), QStringList({"Luciana Ferreira Costa"}));
    EXPECT_EQ(naTela("EXANOMECOMERCIAL"), QStringList({"Triagem"}));
    EXPECT_EQ(form->edtEmpresa->text(), banco("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = 1").toString());
    clica(form->rbAtendidos);
    EXPECT_EQ(naTela(), QStringList({"João Carlos da Silva"}));
    clica(form->rbFila);
    EXPECT_EQ(naTela(), QStringList({"Luciana Ferreira Costa"}));

    EXPECT_EQ(form->tmrAtualiza->interval(), 120000);
    EXPECT_TRUE(form->tmrAtualiza->isActive());
    // A counter client (Balcão) arrives: the next tick shows him, in green.
    naFila(2, kAnaPaula, kClinico, 8);
    form->tmrAtualizaTimer();
    EXPECT_EQ(naTela(), QStringList({"Luciana Ferreira Costa", "Beatriz Nogueira Alves"}));
    {
        auto* g = form->dbgFilaAtendimento;
        const QColor verde = g->model()->data(g->model()->index(1, 0), Qt::ForegroundRole).value<QColor>();
        EXPECT_EQ(verde, QColor(0, 0x80, 0));
        EXPECT_NE(g->model()->data(g->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), verde);
    }
    foto(form.get(), "atendimento_fila.png");

    // On "Atendidos Hoje" the tick leaves the list alone.
    clica(form->rbAtendidos);
    naFila(4, kAnaPaula, kClinico, 3, 1);
    naFila(5, kAnaPaula, kClinico, 5);
    form->tmrAtualizaTimer();
    EXPECT_EQ(naTela(), QStringList({"João Carlos da Silva"}));
    clica(form->rbFila);
    EXPECT_EQ(naTela().size(), 3);

    // With a dialog over the screen neither the tick nor anything else reloads it.
    naFila(6, kAnaPaula, kClinico, 6);
    QDialog sobre;
    sobre.setObjectName(QStringLiteral("dlgSobre"));
    bool visto = false;
    QuandoModal(QStringLiteral("dlgSobre"), [&](QWidget* w) {
        visto = true;
        EXPECT_FALSE(form->Ativa());
        form->tmrAtualizaTimer();
        EXPECT_EQ(naTela().size(), 3);
        qobject_cast<QDialog*>(w)->accept();
    });
    sobre.exec();
    EXPECT_TRUE(visto);
    EXPECT_TRUE(form->Ativa());
    form->tmrAtualizaTimer();
    EXPECT_EQ(naTela().size(), 4);
}

// The exam order: moves with the server's numbering (the ends stay put), the
// colours, "Confimar" queuing the first pending exam once, and an order all done.
TEST_F(Fila, ExamOrderMovesColoursAndConfirmation)
{
    abreOrdem();
    EXPECT_EQ(ordem->windowTitle(), QStringLiteral("Atendimento - Ordem de Fila"));
    TClientDataSet* o = clinico->cdsOrdemFila;
    EXPECT_EQ(coluna(o, "EXANOMECOMERCIAL"), QStringList({"Triagem", "Exame Clínico", "Audiometria Tonal"}));
    EXPECT_EQ(coluna(o, "PRONOME"), QStringList({"Ana Paula Ribeiro", "Ana Paula Ribeiro", "Carlos Eduardo Lima"}));
    // The clinical exam up: first, and still current.
    o->SetRecNo(2);
    clica(ordem->btnSobe);
    EXPECT_EQ(ordemNoServidor(), QStringList({"1:503", "2:-1", "3:501"}));
    EXPECT_EQ(o->FieldByName(QStringLiteral("EXACODIGO"))->AsInteger(), kClinico);
    clica(ordem->btnSobe); // already first
    EXPECT_EQ(ordemNoServidor(), QStringList({"1:503", "2:-1", "3:501"}));
    clica(ordem->btnDesce);
    clica(ordem->btnDesce);
    EXPECT_EQ(ordemNoServidor(), QStringList({"1:-1", "2:501", "3:503"}));
    EXPECT_EQ(o->FieldByName(QStringLiteral("ORDNUMERO"))->AsInteger(), 3);
    clica(ordem->btnDesce); // already last
    EXPECT_EQ(ordemNoServidor(), QStringList({"1:-1", "2:501", "3:503"}));
    clica(ordem->btnSobe);
    EXPECT_EQ(ordemNoServidor(), QStringList({"1:-1", "2:503", "3:501"}));
    // The server refuses what is not there.
    {
        TsmPrincipalClient proxy(main->sqlDataSnap.DBXConnection());
        EXPECT_THROW(proxy.AteOrdemFila(kAgendamento, 9, 1), std::exception);
        EXPECT_THROW(proxy.AteOrdemFila(kAgendamento, 1, 3), std::exception);
        EXPECT_THROW(proxy.AteOrdemFila(999, 1, 1), std::exception);
        EXPECT_THROW(proxy.ConfAtendimento(999, 1, kAnaPaula, kClinico), std::exception);
    }

    // "Confimar": the first pending exam's queue row, the scheduling in the queue.
    clica(ordem->btnConfirmar);
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/0"}));
    EXPECT_EQ(banco("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 21").toInt(), 3);
    EXPECT_EQ(banco("SELECT date(FILDATAHORA) FROM FILAATENDIMENTO WHERE ATECODIGO = 21").toString(),
        qv::sys::machineNow().date().toString(Qt::ISODate));
    EXPECT_FALSE(ordem->isVisible());
    // Confirmed again: no second row for the same employee, exam and professional.
    ordem = std::make_unique<TfrmAteOrdemFila>();
    ordem->show();
    QApplication::processEvents();
    clica(ordem->btnConfirmar);
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/0"}));
    EXPECT_FALSE(ordem->isVisible());

    // The attended rows in the order's colours; an order all done is refused.
    server->db().exec(QStringLiteral("UPDATE FILAATENDIMENTO SET FILATENDIDO = 1 WHERE ATECODIGO = 21"));
    abreOrdem();
    {
        auto* g = ordem->dbgOrdem;
        auto cor = [g](int row, int role) { return g->model()->data(g->model()->index(row, 1), role).value<QColor>(); };
        EXPECT_EQ(cor(0, Qt::BackgroundRole), QColor(0xF4, 0x42, 0x42));
        EXPECT_EQ(cor(0, Qt::ForegroundRole), QColor(Qt::white));
        EXPECT_EQ(cor(1, Qt::BackgroundRole), QColor(0xFF, 0xFF, 0xC4));
        EXPECT_EQ(cor(1, Qt::ForegroundRole), QColor(Qt::black));
    }
    clinico->cdsOrdemFila->Last();
    foto(ordem.get(), "atendimento_ordem_fila.png");
    for (int exa : {kClinico, kAudiometria})
        naFila(kAgendamento, exa == kClinico ? kAnaPaula : kCarlos, exa, 4, 1);
    server->db().exec(QStringLiteral("UPDATE ATENDIMENTO SET ATESTATUS = 4 WHERE ATECODIGO = 21"));
    abreOrdem();
    caixas.clear();
    clica(ordem->btnConfirmar);
    EXPECT_EQ(caixas.texts(), QStringList({"Não existe mais atendimento para o Funcionário realizar"}));
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    EXPECT_TRUE(ordem->isVisible());
    EXPECT_EQ(filaDoAgendamento().size(), 3);
    EXPECT_EQ(banco("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = 21").toInt(), 4);
}

// The road of scheduling 21: the order confirmed, the triage and the clinical
// exam by Ana Paula, each confirmed and sending the employee on; the exams done
// today reopened; then Carlos' audiometry, refused until its complementary exam
// is dated today and its screen is in the program, which sends to release.
TEST_F(Fila, ScheduledEmployeeWalksFromTheOrderToRelease)
{
    abreOrdem();
    clica(ordem->btnConfirmar);
    ordem.reset();
    ASSERT_EQ(filaDoAgendamento(), QStringList({"2/-1/0"}));

    abre();
    ASSERT_EQ(naTela(), QStringList({"Luciana Ferreira Costa"}));
    seleciona(kTriagem);
    fazTriagem();
    clica(form->btnAtender);
    EXPECT_TRUE(viu(kConfirmaAtendimento));
    EXPECT_TRUE(viu(QStringLiteral("Realizar Exame Clínico com Ana Paula Ribeiro")));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("INFORME AO FUNCIONÁRIO"));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/1", "2/503/0"}));
    EXPECT_EQ(banco("SELECT TRIPA1 FROM ATETRIAGEM WHERE ATECODIGO = 21").toInt(), 130);
    EXPECT_EQ(banco("SELECT TRIPA2 FROM ATETRIAGEM WHERE ATECODIGO = 21").toInt(), 85);
    EXPECT_EQ(naTela("EXANOMECOMERCIAL"), QStringList({"Exame Clínico"}));

    // The clinical exam takes the triage's pressure and is saved by "Finalizar".
    caixas.clear();
    seleciona(kClinico);
    fazExameClinico();
    clica(form->btnAtender);
    EXPECT_TRUE(viu(kConfirmaAtendimento)) << caixas.texts().join(" | ").toStdString();
    EXPECT_TRUE(viu(QStringLiteral("Realizar Audiometria Tonal com Carlos Eduardo Lima")));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/1", "3/501/0", "2/503/1"}));
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 4 AND ATECODIGO = 21 AND FEAPA1 = 130 "
                    "AND FEARESULTADO = 2")
                  .toInt(),
        1);
    EXPECT_TRUE(naTela().isEmpty());
    EXPECT_EQ(impressos.size(), 1); // the ASO of the saved exam

    // "Atendidos Hoje": the clinical exam and the triage reopen; nothing moves.
    clica(form->rbAtendidos);
    {
        QStringList atendidos = naTela("EXACODIGO");
        atendidos.sort();
        EXPECT_EQ(atendidos, QStringList({"-1", "503"}));
    }
    caixas.clear();
    seleciona(kClinico);
    bool reaberto = false;
    QuandoModal(QStringLiteral("frmFunExaClinico"), [&](QWidget* w) {
        reaberto = true;
        EXPECT_EQ(dmArqClinico->cdsExaClinico->FieldByName(QStringLiteral("ATECODIGO"))->AsInteger(), kAgendamento);
        qobject_cast<TfrmFunExaClinico*>(w)->Close();
    });
    clica(form->btnAtender);
    EXPECT_TRUE(reaberto);
    EXPECT_TRUE(viu(QStringLiteral("Será reaberto a Ficha Clínica já preenchida!")));
    EXPECT_FALSE(viu(kConfirmaAtendimento));
    seleciona(kTriagem);
    reaberto = false;
    QuandoModal(QStringLiteral("frmAteTriagem"), [&](QWidget* w) {
        reaberto = true;
        EXPECT_EQ(dmArqClinico->cdsTriagem->FieldByName(QStringLiteral("TRIPA1"))->AsInteger(), 130);
        clica(qobject_cast<TfrmAteTriagem*>(w)->btnCancelar);
    });
    clica(form->btnAtender);
    EXPECT_TRUE(reaberto);
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/1", "3/501/0", "2/503/1"}));
    // A kind that cannot be reopened.
    naFila(kAgendamento, kAnaPaula, 502, 4, 1); // visual acuity
    clica(form->rbAtendidos);
    seleciona(502);
    caixas.clear();
    clica(form->btnAtender);
    EXPECT_EQ(caixas.texts(), QStringList({"Problemas para abrir a ficha medica!"}));
    server->db().exec(QStringLiteral("DELETE FROM FILAATENDIMENTO WHERE EXACODIGO = 502"));
    form.reset();

    // Carlos attends the audiometry.
    server->db().exec(QStringLiteral("UPDATE USUARIO SET PROCODIGO = 3 WHERE USUCODIGO = 1"));
    abre();
    ASSERT_EQ(naTela("EXACODIGO"), QStringList({"501"}));
    const QString refusal = QStringLiteral("Problema para localizar o exame complementar. Verifique no cadastro de "
                                           "funcionário se o Exames está cadastrado com a data correta!");
    caixas.clear();
    clica(form->btnAtender);
    EXPECT_EQ(caixas.texts(), QStringList({refusal}));
    server->db().exec(QStringLiteral("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, "
                                     "FEADTENCAMINHADO) VALUES (90, 4, 501, ?)"),
        {QDateTime(qv::sys::machineNow().date().addDays(-1), QTime(0, 0)).toString(Qt::ISODate)});
    caixas.clear();
    clica(form->btnAtender);
    EXPECT_EQ(caixas.texts(), QStringList({refusal}));
    server->db().exec(QStringLiteral("UPDATE FUNEXAMECOMPLEMENTAR SET FEADTENCAMINHADO = ? WHERE FEACODIGO = 90"),
        {QDateTime(qv::sys::machineNow().date(), QTime(0, 0)).toString(Qt::ISODate)});
    // A program without the audiometry screen says so and confirms nothing.
    qv::core::EsqueceRegistro(QStringLiteral("TfrmFunExaAudiometria"));
    caixas.clear();
    clica(form->btnAtender);
    EXPECT_EQ(caixas.texts(), QStringList({qv::core::RecursoIndisponivel(QStringLiteral("TfrmFunExaAudiometria"))}));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/1", "3/501/0", "2/503/1"}));

    // The audiometry screen in the program (here a stand-in under its name).
    int audiometrias = 0;
    qv::core::RegistraTela(QStringLiteral("TfrmFunExaAudiometria"), [](QWidget* dono) -> QDialog* {
        auto* d = new QDialog(dono);
        d->setObjectName(QStringLiteral("frmFunExaAudiometria"));
        return d;
    });
    QuandoModal(QStringLiteral("frmFunExaAudiometria"), [&](QWidget* w) {
        ++audiometrias;
        EXPECT_EQ(dmArqClinico->cdsExaAudiometrico->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger(), kCarlos);
        qobject_cast<QDialog*>(w)->accept();
    });
    caixas.clear();
    clica(form->btnAtender);
    EXPECT_EQ(audiometrias, 1);
    EXPECT_EQ(caixas.texts(), QStringList({kConfirmaAtendimento, kProcureLiberacao}));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("INFORMAÇÃO PARA O FUNCIONÁRIO"));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"1/-2/0", "2/-1/1", "3/501/1", "2/503/1"}));
    EXPECT_TRUE(naTela().isEmpty());
}

// An expectant clinical result sends to release although exams are pending;
// declining the confirmation moves nobody; a refused next queue row and a
// failed release are told, and nothing claims the employee was sent on.
TEST_F(Fila, ExpectantDeclinedAndRefusedQueues)
{
    naFila(kAgendamento, kAnaPaula, kTriagem, 4);
    abre();
    // Declined: the triage is saved, the row stays waiting.
    caixas.answer(qv::No);
    fazTriagem();
    clica(form->btnAtender);
    EXPECT_TRUE(viu(kConfirmaAtendimento));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/0"}));
    EXPECT_EQ(naTela("EXACODIGO"), QStringList({"-1"}));
    // The exam screen cancelled: nothing asked.
    caixas.clear();
    fazTriagem(false);
    clica(form->btnAtender);
    EXPECT_FALSE(viu(kConfirmaAtendimento));

    // The next exam's queue row refused by the server.
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_proxima BEFORE INSERT ON FILAATENDIMENTO "
                                     "WHEN NEW.EXACODIGO = 503 BEGIN SELECT RAISE(ABORT, 'Fila bloqueada'); END"));
    caixas.clear();
    fazTriagem();
    clica(form->btnAtender);
    EXPECT_TRUE(viuParte(QStringLiteral("Fila bloqueada")));
    EXPECT_TRUE(viuParte(QStringLiteral(
        "O atendimento foi confirmado, mas o funcionário não foi colocado na fila de Exame Clínico com Ana Paula "
        "Ribeiro")));
    EXPECT_FALSE(viuParte(QStringLiteral("Realizar ")));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/1"}));
    server->db().exec(QStringLiteral("DROP TRIGGER recusa_proxima"));

    // Expectant with the audiometry pending: to release.
    naFila(kAgendamento, kAnaPaula, kClinico, 4);
    form->tmrAtualizaTimer();
    seleciona(kClinico);
    caixas.clear();
    fazExameClinico(4);
    clica(form->btnAtender);
    EXPECT_TRUE(viu(kProcureLiberacao)) << caixas.texts().join(" | ").toStdString();
    EXPECT_FALSE(viuParte(QStringLiteral("Realizar ")));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"1/-2/0", "2/-1/1", "2/503/1"}));

    // The release row refused: told, and no "Procure o Setor de Liberação".
    server->db().exec(QStringLiteral("DELETE FROM FILAATENDIMENTO WHERE EXACODIGO = -2"));
    server->db().exec(QStringLiteral("UPDATE FILAATENDIMENTO SET FILATENDIDO = 0 WHERE EXACODIGO = 503"));
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_liberacao BEFORE INSERT ON FILAATENDIMENTO "
                                     "WHEN NEW.EXACODIGO = -2 BEGIN SELECT RAISE(ABORT, 'Liberação bloqueada'); END"));
    form->tmrAtualizaTimer();
    seleciona(kClinico);
    caixas.clear();
    fazExameClinico(4);
    clica(form->btnAtender);
    EXPECT_TRUE(viuParte(QStringLiteral("não foi colocado na fila de liberação: ")))
        << caixas.texts().join(" | ").toStdString();
    EXPECT_TRUE(viuParte(QStringLiteral("Liberação bloqueada")));
    EXPECT_FALSE(viu(kProcureLiberacao));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/1", "2/503/1"}));
}

// The ASO that "Finalizar" sends to the printer on a computer where the
// printer is missing: the physician is told which printer, the exam form
// closes and the attendance goes on to its confirmation, so the employee
// leaves the queue.
TEST_F(Fila, AFailedPrintStillEndsTheAttendance)
{
    // The real printing, no stand-in, with the report datasets of the program.
    static const bool nomes = (qv::core::RegistraSubsistema(), true);
    Q_UNUSED(nomes);
    qv::medicine::RegistraImpressaoClinica();
    // Never a real print from a test: this one needs a computer without printers.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this computer has a printer";
    naFila(kAgendamento, kAnaPaula, kClinico, 4);
    abre();
    seleciona(kClinico);
    caixas.clear();
    fazExameClinico();
    clica(form->btnAtender);
    const QStringList vistos = caixas.texts();
    const int imprimir = int(vistos.indexOf(QStringLiteral("Imprimir o Exame Clínico?")));
    ASSERT_GE(imprimir, 0) << vistos.join(" | ").toStdString();
    ASSERT_GT(vistos.size(), imprimir + 1) << vistos.join(" | ").toStdString();
    EXPECT_EQ(vistos[imprimir + 1],
        QStringLiteral("Não foi possível imprimir: nenhuma impressora padrão está instalada neste computador."))
        << vistos.join(" | ").toStdString();
    EXPECT_TRUE(viu(kConfirmaAtendimento)) << vistos.join(" | ").toStdString();
    // Attended, and sent on to the next exam of the scheduling's order.
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/-1/0", "2/503/1"}));
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 4 AND ATECODIGO = 21").toInt(), 1);
    EXPECT_EQ(naTela("EXACODIGO"), QStringList({"-1"}));
}

// A missing employee; "Cancelar Atendimento" asked and applied.
TEST_F(Fila, MissingEmployeeAndCancelledAttendance)
{
    naFila(kAgendamento, kAnaPaula, kClinico, 4);
    abre();
    server->db().exec(QStringLiteral("UPDATE FILAATENDIMENTO SET FUNCODIGO = 999"));
    form->tmrAtualizaTimer();
    caixas.clear();
    clica(form->btnAtender);
    EXPECT_EQ(caixas.texts(), QStringList({"Problemas no Cadastro do Funcionário!"}));
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/503/0"}));

    caixas.clear();
    caixas.answer(qv::No);
    clica(form->btnCancelar);
    EXPECT_EQ(caixas.texts(), QStringList({"Confirma o cancelamento do Atendimento?"}));
    EXPECT_EQ(filaDoAgendamento(), QStringList({"2/503/0"}));
    clica(form->btnCancelar);
    EXPECT_TRUE(filaDoAgendamento().isEmpty());
    EXPECT_TRUE(naTela().isEmpty());
    caixas.clear();
    clica(form->btnCancelar); // an empty list asks nothing
    EXPECT_TRUE(caixas.texts().isEmpty());
}
