// The medicine screens as a user meets them: logged in through the login form,
// each opened from its menu entry or from the screen that opens it (the
// professional's queue, the employee register, the audiometry exam), keys typed
// into its boxes, dates and masked values key by key, its buttons and grid rows
// clicked, and what the stand-in then holds read back from its database.
// Screenshots go to the test output folder "medicine/passeio".
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/testing/textos.h"
#include "medicine/afastamento/atestado.h"
#include "medicine/atendimento/atendimentofuncionario.h"
#include "medicine/atendimento/ateordemfila.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/audiometria/audiometria.h"
#include "medicine/complementares/complementares.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/exameclinico.h"
#include "medicine/exames/cadastros.h"
#include "medicine/exames/consultas.h"
#include "medicine/exames/examecadastro.h"
#include "medicine/guia/DlgRelGuia.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/laudoaudiometrico/laudoaudiometrico.h"
#include "medicine/lote/asoperiodo.h"
#include "medicine/outrosexames/outrosexames.h"
#include "medicine/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/subsistema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

namespace {

// The demo's professional Ana Paula Ribeiro, the logged user's, and the queue's exams.
constexpr int kAnaPaula = 2;
// Must agree with the row the demo data holds for this scheduling: the triage test queues Luciana
// under ATECODIGO 21 and then reads ATETRIAGEM by the same code.
constexpr int kAgendamento = 21; // Luciana's scheduling of today
constexpr int kLuciana = 4;
// Negative codes in the queue's EXACODIGO are steps that are not exams of the EXAME table. The
// triage is -1 here, and the release test below looks up its own step under -2.
constexpr int kTriagem = -1;
constexpr int kClinico = 503;
constexpr int kAudiometria = 501;

// The fixture all the tests share. A test runs on a single pattern: a handler for a modal dialog
// is registered with QuandoModal, the answers to message boxes are lined up in caixas, and only
// then comes the click that opens them, because that click does not return until the dialog has
// closed. What the boxes said is read afterwards through textos(), and what was stored is read
// through banco().
class TelasClinicas : public PasseioPrograma {
public:
    void Registra() override
    {
        // A static local, because googletest builds a new fixture object for each test and a
        // member would start at false again. The core and registry screens are thus registered
        // once in the process, while the medicine ones are registered on every call.
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
        }
        feito = true;
        qv::medicine::RegistraSubsistema();
    }
    void SetUp() override
    {
        PasseioPrograma::SetUp();
        // A failed ASSERT inside the base SetUp returns only from that function, so it has to be
        // asked for here. Going on after a failed login would write to the database for a user who
        // is not there.
        if (HasFatalFailure())
            return;
        // The attendance post the session's user picked, and the logged user as
        // the professional who attends.
        Sessao.PatCodigo = 1;
        // Runs after the base SetUp because the WHERE needs the code of the user who logged in.
        // The queue rows the tests write carry PROCODIGO 2, so the user has to be linked to that
        // same professional.
        executa(QStringLiteral("UPDATE USUARIO SET PROCODIGO = %1 WHERE USUCODIGO = %2")
                    .arg(kAnaPaula)
                    .arg(Sessao.UsuCodigo));
    }

    static void foto(QWidget* w, const QString& nome)
    {
        // Lets pending layout and paint events run first, so that the picture shows the state
        // after the last click or key. The result of save is not looked at: a picture that cannot
        // be written does not fail a test.
        QApplication::processEvents();
        w->grab().save(qv::testing::outputDir(QStringLiteral("medicine/passeio")) + QLatin1Char('/') + nome);
    }
    // One string for all the boxes shown since the last clear. Comparing it with a single message
    // therefore also proves that no second box came up: two boxes would read "first|second". It
    // doubles as the explanation printed with a failed check.
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    void executa(const QString& sql, const QVariantList& valores = {})
    {
        // The program under test reads and writes the same database, so each statement runs under
        // its lock. The mutex is recursive, which lets a thread that already holds it come through
        // here without blocking itself.
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, valores);
    }
    // A queue row of today at the server's time (a second after the earlier ones).
    void naFila(int ate, int pro, int exa, int fun)
    {
        // ISO dates are written in whole seconds, so rows inserted in the same instant would tie.
        // The counter is read before it grows: four calls in a row get now, now + 1 s, now + 2 s
        // and now + 3 s, which keeps the order of the calls as the order of arrival.
        const QString agora = qv::sys::machineNow().addSecs(chegadas++).toString(Qt::ISODate);
        // The fixed 1 of PATCODIGO is the post that SetUp puts into the session; the two have to
        // change together or the attendance screen would be on another post. FILATENDIDO 0 marks
        // the row as still waiting.
        executa(QStringLiteral("INSERT INTO FILAATENDIMENTO (ATECODIGO, NUCCODIGO, PATCODIGO, PROCODIGO, EXACODIGO, "
                               "FUNCODIGO, FILDATAHORA, FILATENDIDO) VALUES (?, 1, 1, ?, ?, ?, ?, 0)"),
            {ate, pro, exa, fun, agora});
    }
    // A click on a grid's row (on its column c).
    static void clicaLinha(qv::ui::TDBGrid* grade, int linha, int c = 0)
    {
        // The row is scrolled into view before its rectangle is asked for, because visualRect
        // answers in viewport coordinates and a row out of sight has no point that can be clicked.
        // The click goes to the viewport, the widget of an item view that receives the mouse.
        const QModelIndex i = grade->model()->index(linha, c);
        grade->scrollTo(i);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
        QApplication::processEvents();
    }
    // The row of the grid whose field holds that value, clicked; false when none.
    static bool clicaLinhaCom(qv::ui::TDBGrid* grade, const QString& campo, const QVariant& valor, int c = 0)
    {
        // The value is compared first as a variant and then as text, so the number 501 also finds
        // a field that comes back as "501". The first row that matches is clicked and the search
        // ends there.
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            if (grade->Valor(r, campo) == valor || grade->Valor(r, campo).toString() == valor.toString()) {
                clicaLinha(grade, r, c);
                return true;
            }
        // ADD_FAILURE records the failure without leaving the function, so the caller decides what
        // happens next. The tests wrap the call in ASSERT_TRUE, since the button they click
        // afterwards would act on some other row.
        ADD_FAILURE() << "no row with " << campo.toStdString() << " " << valor.toString().toStdString();
        return false;
    }
    // A dialog a step left open (its failure already told) closed, so that the
    // walk goes on.
    static void fecha(QWidget* w)
    {
        // Called at the end of a handler. A dialog that closed as it should is no longer visible,
        // so nothing happens; a null pointer or a widget that is not a dialog also falls through,
        // because the cast gives null.
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
            ADD_FAILURE() << "left open: " << w->objectName().toStdString();
            // Ends the dialog's modal loop. Without it the click that opened the dialog would not
            // return and the whole run would hang instead of reporting one failure.
            d->reject();
        }
    }
    // Inside a search that just showed: the text typed into its box and
    // "Pesquisar" (where it has them; some list every row as they show), the
    // first row, OK.
    static void pesquisaEEscolhe(QWidget* w, const QString& texto)
    {
        // An ASSERT leaves only this helper, not the handler that called it. That is why the
        // callers still call fecha on the same dialog afterwards.
        auto* p = qobject_cast<TfrmPadraoPesquisa*>(w);
        ASSERT_NE(p, nullptr);
        // Visibility is tested as well as the text, because some searches list their rows without
        // a box to type in. An empty text means the first row listed will do.
        if (!texto.isEmpty() && p->edtPesquisa->isVisible())
            digita(p->edtPesquisa, texto);
        if (p->btnPesquisar->isVisible())
            clica(p->btnPesquisar);
        // With no rows the click is skipped and OK is pressed with nothing chosen. The mistake
        // then shows in the caller, either through fecha or in the values read back.
        if (p->grdDados->model()->rowCount() > 0)
            clicaLinha(p->grdDados, 0);
        clica(p->btnOK);
    }
    // The employee register on that employee, found by its code in the register's search.
    void noRegistro(int funcionario, const std::function<void(TfrmFuncionarioCadastro*)>& fn)
    {
        // The order matters: the register opens, the search is answered inside it, the employee
        // loaded is checked, and only then does fn work on the screen. Everything runs inside this
        // call, so fn may capture the test's locals by reference.
        abreTela("btnCadFuncionario", "frmFuncionarioCadastro", [&](QWidget* w) {
            auto* tela = qobject_cast<TfrmFuncionarioCadastro*>(w);
            ASSERT_NE(tela, nullptr);
            // Registered before the click on the search button, which blocks while the dialog is
            // open. The employee's code is captured by value, the only thing the handler needs
            // from outside.
            QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [funcionario](QWidget* d) {
                auto* p = qobject_cast<TfrmFuncionarioConsulta*>(d);
                ASSERT_NE(p, nullptr);
                // The kind of search is set before the number is typed, so that the text is taken
                // as a code and not as a name.
                p->cbxPesquisa->SetItemIndex(TfrmFuncionarioConsulta::Codigo);
                digita(p->edtPesquisa, QString::number(funcionario));
                clica(p->btnPesquisar);
                clica(p->btnOK);
                fecha(p);
            });
            clica(tela->btnConsultaFuncionario);
            // The screen shows the employee held in this dataset of the shared data module, so the
            // check is made there. A search that found nobody, or left an earlier employee loaded,
            // stops here before fn changes the wrong record.
            ASSERT_EQ(dmArqClinico->cdsFuncionario->FieldByName(QStringLiteral("FUNCODIGO"))->AsInteger(), funcionario)
                << textos().toStdString();
            // An ASSERT that fails inside fn returns only from fn, so the register is still closed
            // on the next line.
            fn(tela);
            tela->Close();
        });
    }

    // Seconds added to the next queue row's time. It starts from zero in each test, since each one
    // gets its own fixture object.
    int chegadas = 0;
};

} // namespace

// "Geral > Exames > Tipo" and "> Porte": a new row typed, saved and stored for
// the session's customer, the size class's value typed key by key as money.
TEST_F(TelasClinicas, TipoEPorteDeExameNovoEGravado)
{
    abreTela("btnVisTipoExame", "frmTipoExameManut", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmTipoExameManut*>(w);
        ASSERT_NE(tela, nullptr);
        clica(tela->btnIncluir);
        digita(tela->edtTexDescricao, QStringLiteral("Laboratorial — coleta em jejum"));
        tab();
        foto(tela, QStringLiteral("tipo_exame.png"));
        // Cleared just before saving, so that the check that follows counts only the boxes the
        // save itself raised and not one from the typing.
        caixas.clear();
        clica(tela->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        clica(tela->btnFechar);
    });
    // The newest row is the one with the highest code. Joining the columns lets one comparison
    // check both, and as || gives NULL when either side is NULL, a row stored without its customer
    // fails too.
    EXPECT_EQ(banco(QStringLiteral("SELECT TEXDESCRICAO || '|' || CLICODIGO FROM TIPOEXAME ORDER BY TEXCODIGO DESC "
                                   "LIMIT 1"))
                  .toString(),
        // The words capitalised as the field keeps them.
        QStringLiteral("Laboratorial — Coleta em Jejum|%1").arg(Sessao.CliCodigo));

    abreTela("btnVisPorteExame", "frmPorteExameManut", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmPorteExameManut*>(w);
        ASSERT_NE(tela, nullptr);
        clica(tela->btnIncluir);
        digita(tela->edtPorDescricao, QStringLiteral("3C"));
        tab();
        caixas.clear();
        // The first save has a description but no value and must be refused. The screen stays open
        // with "3C" still in its box, so only the value is typed before the second save.
        clica(tela->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Valor de Porte inválido. Verifique"));
        // The comma is the decimal separator: 1234,56 is 1234.56, and times 100 it is the 123456
        // read back from PORVALOR below.
        digita(tela->edtPorValor, QStringLiteral("1234,56"));
        tab();
        foto(tela, QStringLiteral("porte_exame.png"));
        caixas.clear();
        clica(tela->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        clica(tela->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT PORDESCRICAO || '|' || PORVALOR || '|' || CLICODIGO FROM PORTEEXAME ORDER "
                                   "BY PORCODIGO DESC LIMIT 1"))
                  .toString(),
        // A bcd value is stored as its cents.
        QStringLiteral("3C|123456|%1").arg(Sessao.CliCodigo));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Laudos > Audiométrico > Modelos": a new model named by keys and saved.
TEST_F(TelasClinicas, ModeloDeLaudoAudiometricoNovoEGravado)
{
    abreTela("dxbtnModelosLaudoAudiometrico", "frmModeloRelAudiometrico", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmModeloRelAudiometrico*>(w);
        ASSERT_NE(tela, nullptr);
        clica(tela->btnIncluir);
        digita(tela->edtModelo, QStringLiteral("Perda auditiva induzida por ruído — PAIR"));
        foto(tela, QStringLiteral("modelo_laudo.png"));
        caixas.clear();
        clica(tela->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        clica(tela->btnSair);
    });
    // The name is bound as a parameter and compared exactly, so a count of 1 also proves that the
    // accents and the dash came through the typing and the save. Unlike the exam type's
    // description, it is stored as typed, without capitals on the later words.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RELAUDIOMETRICOMODELO WHERE MODNOME = ?"),
                  {QStringLiteral("Perda auditiva induzida por ruído — PAIR")})
                  .toInt(),
        1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Clínico > Relatórios > ASO's por Período": the company picked through its
// search, the period typed key by key, the list of the employees examined in it.
TEST_F(TelasClinicas, AsosPorPeriodoEmpresaEPeriodoDigitados)
{
    // Written before the screen opens so that the search has something to find. FUNCODIGO 4 is
    // kLuciana, and the 10th of March lies inside the period typed below, from 01/03/2021 to
    // 31/03/2021; moving either date out of step empties the list.
    executa(QStringLiteral("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, FEADATAREALIZADO, "
                           "FEATIPOEXAME, FEARESULTADO) VALUES (930, 4, 2, '2021-03-10T00:00:00', "
                           "'2021-03-10T00:00:00', 2, 1)"));
    abreTela("dxbtnAsosPeriodo", "frmImpressaoASOPeriodo", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmImpressaoASOPeriodo*>(w);
        ASSERT_NE(tela, nullptr);
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [](QWidget* d) {
            auto* p = qobject_cast<TfrmEmpresaPesquisa*>(d);
            ASSERT_NE(p, nullptr);
            p->cbxPesquisa->setCurrentIndex(TfrmEmpresaPesquisa::RazaoSocial);
            // Typed without "Ltda". The full name checked after the search therefore comes from
            // the company's record and not from what was typed.
            digita(p->edtPesquisa, QStringLiteral("Metalúrgica Exemplo"));
            clica(p->btnPesquisar);
            clica(p->btnOK);
            fecha(p);
        });
        clica(tela->btnPesqEmpresa);
        EXPECT_EQ(tela->edtEmpRazaoSocial->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
        // Only the digits are typed: 01032021 becomes 01/03/2021, day first. The dates are
        // compared only after Tab has taken the focus out of each box.
        digita(tela->edtDataInicial, QStringLiteral("01032021"));
        tab();
        digita(tela->edtDataFinal, QStringLiteral("31032021"));
        tab();
        EXPECT_EQ(tela->edtDataInicial->Date(), QDate(2021, 3, 1));
        EXPECT_EQ(tela->edtDataFinal->Date(), QDate(2021, 3, 31));
        caixas.clear();
        clica(tela->btnPesquisar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        // Has to be an ASSERT, since locating a row in a dataset that did not open makes no sense.
        // Locate then returns true only if Luciana is among the rows the period brought.
        ASSERT_TRUE(tela->cdsImpAso->Active());
        EXPECT_TRUE(tela->cdsImpAso->Locate(QStringLiteral("FUNCODIGO"), kLuciana));
        clicaLinha(tela->grdFuncionarios, 0, 1);
        foto(tela, QStringLiteral("asos_periodo.png"));
        tela->Close();
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Clínico > Atendimento": Luciana's triage attended from the queue, its
// pressure typed into the triage dialog and stored for her scheduling; her
// audiometry with the audiometer and the conduct picked from their searches;
// the ECG dialog and the clinical exam form opened from their rows.
TEST_F(TelasClinicas, AtendimentoTriagemAudiometriaEletroEExameClinico)
{
    // The demo's own queue goes away first, because the walk counts the rows of the grid and must
    // find exactly the four written below.
    executa(QStringLiteral("DELETE FROM FILAATENDIMENTO"));
    // Luciana's triage, João's audiometry, Beatriz's ECG (an exam of the plain
    // kind) and Maria's clinical exam, each of its own attendance.
    executa(QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, EXANOMECOMERCIAL, EXAATETIPO) "
                           "VALUES (940, 1, 'Eletrocardiograma', 4)"));
    // The complementary exams the referral guide wrote for today.
    const QString hoje = QDateTime(qv::sys::Clock::today(), QTime()).toString(Qt::ISODate);
    // Each row pairs with a queue row below through its ATECODIGO: 941 is employee 1 with exam 501
    // in attendance 1, and 942 is employee 8 with exam 940 in attendance 2. An invalid QTime makes
    // the date midnight, so hoje is the start of today. FEAREALIZADO 0 leaves both still to be
    // performed.
    executa(QStringLiteral("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, ATECODIGO, "
                           "FEADTENCAMINHADO, FEAREALIZADO, FEATIPOEXAME) VALUES (941, 1, ?, ?, 1, ?, 0, 2), "
                           "(942, 8, ?, 940, 2, ?, 0, 2)"),
        {kAnaPaula, kAudiometria, hoje, kAnaPaula, hoje});
    // The order of these calls is the order of arrival, one second apart. The four rows have
    // different ATECODIGO values, so attending one does not touch the scheduling of another.
    naFila(kAgendamento, kAnaPaula, kTriagem, kLuciana);
    naFila(1, kAnaPaula, kAudiometria, 1);
    naFila(2, kAnaPaula, 940, 8);
    naFila(3, kAnaPaula, kClinico, 2);

    abreTela("dxBarLargeButton6", "frmAtendimentoFuncionario", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmAtendimentoFuncionario*>(w);
        ASSERT_NE(tela, nullptr);
        // Checked before any dialog is prepared: with fewer rows one of the attendances below
        // could not be selected, and the boxes' texts say whether the screen complained on
        // opening.
        ASSERT_EQ(tela->dbgFilaAtendimento->model()->rowCount(), 4) << textos().toStdString();
        foto(tela, QStringLiteral("atendimento_fila.png"));

        // The triage: the pressure typed, confirmed; the attendance confirmed.
        bool triagem = false;
        // The flag separates a dialog that opened and failed a check from one that did not open at
        // all. In the second case the handler would simply not run, and without the flag its
        // checks would be skipped in silence.
        QuandoModal(QStringLiteral("frmAteTriagem"), [&](QWidget* d) {
            triagem = true;
            auto* t = qobject_cast<TfrmAteTriagem*>(d);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->lblFuncionario->text(), QStringLiteral("Luciana Ferreira Costa"));
            digita(acha<QWidget>(t, "edtTriPA1"), QStringLiteral("130"));
            tab();
            digita(acha<QWidget>(t, "edtTriPA2"), QStringLiteral("85"));
            tab();
            foto(t, QStringLiteral("atendimento_triagem.png"));
            clica(t->btnConfirmar);
            fecha(t);
        });
        // Rows are found by exam code and not by position, so the steps do not depend on how the
        // queue is sorted or on what it shows once an earlier row has been attended.
        ASSERT_TRUE(clicaLinhaCom(tela->dbgFilaAtendimento, QStringLiteral("EXACODIGO"), kTriagem));
        caixas.clear();
        // The answer is lined up before the click because the question comes up while clica is
        // still running; there is no moment in between to answer it.
        caixas.answer(qv::Yes);
        clica(tela->btnAtender);
        EXPECT_TRUE(triagem);
        // The two pressures are typed into separate boxes and stored in separate columns, so 130
        // and 85 joined as "130/85" also prove that they were not swapped. The key is the
        // scheduling, 21, and not the employee.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT TRIPA1 || '/' || TRIPA2 FROM ATETRIAGEM WHERE ATECODIGO = ?"), {kAgendamento})
                .toString(),
            QStringLiteral("130/85"))
            << textos().toStdString();

        // The audiometry: its audiometer and conduct from their searches; saved,
        // printing declined.
        bool audiometria = false;
        // Dialogs nest two deep here: the two searches open from inside the audiometry dialog, so
        // their handlers are registered inside its own, each before the button that opens it.
        QuandoModal(QStringLiteral("frmFunExaAudiometria"), [&](QWidget* d) {
            audiometria = true;
            auto* a = qobject_cast<TfrmFunExaAudiometria*>(d);
            ASSERT_NE(a, nullptr);
            QuandoModal(QStringLiteral("frmAudiometroConsulta"), [](QWidget* c) {
                foto(c, QStringLiteral("atendimento_audiometro.png"));
                // The empty text makes the helper skip the typing and take the first row listed.
                // The test needs some audiometer, not a particular one, and the database check
                // asks only that a code was stored.
                pesquisaEEscolhe(c, QString());
                fecha(c);
            });
            paraFrente(a->btnPesqAudiometro);
            clica(a->btnPesqAudiometro);
            paraFrente(a->btnPesqConduta);
            QuandoModal(QStringLiteral("frmCondutaPesquisa"), [](QWidget* c) {
                foto(c, QStringLiteral("atendimento_conduta.png"));
                pesquisaEEscolhe(c, QString());
                fecha(c);
            });
            clica(a->btnPesqConduta);
            foto(a, QStringLiteral("atendimento_audiometria.png"));
            caixas.answer(qv::No);
            clica(a->btnGravar);
            // A refused save leaves the dialog on the screen. The reason is recorded from the
            // boxes and the dialog is cancelled, so that the modal loop ends and the rest of the
            // queue is still walked.
            if (a->isVisible()) {
                ADD_FAILURE() << textos().toStdString();
                clica(a->btnCancelar);
            }
            fecha(a);
        });
        ASSERT_TRUE(clicaLinhaCom(tela->dbgFilaAtendimento, QStringLiteral("EXACODIGO"), kAudiometria));
        caixas.clear();
        clica(tela->btnAtender);
        EXPECT_TRUE(audiometria) << textos().toStdString();
        // The two IS NOT NULL conditions are what prove that the picks made in the searches
        // reached the record. date() drops the time of day, so the row is found at whatever hour
        // the test runs, and the count of 1 rules out a double save.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1 AND "
                                       "date(FEADATA) = ? AND AUDCODIGO IS NOT NULL AND CDOCODIGO IS NOT NULL"),
                      {qv::sys::Clock::today().toString(Qt::ISODate)})
                      .toInt(),
            1)
            << textos().toStdString();

        // The ECG dialog of the plain exam: the employee shown, OK.
        bool eletro = false;
        // For this dialog the test checks that it opened for the right employee and closed with
        // OK; nothing is read back from the database.
        QuandoModal(QStringLiteral("frmAteEletro"), [&](QWidget* d) {
            eletro = true;
            auto* e = qobject_cast<TfrmAteEletro*>(d);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->edtFuncionario->text(), QStringLiteral("Beatriz Nogueira Alves"));
            foto(e, QStringLiteral("atendimento_eletro.png"));
            clica(e->btnOK);
            fecha(e);
        });
        ASSERT_TRUE(clicaLinhaCom(tela->dbgFilaAtendimento, QStringLiteral("EXACODIGO"), 940));
        caixas.clear();
        caixas.answer(qv::No);
        clica(tela->btnAtender);
        EXPECT_TRUE(eletro) << textos().toStdString();

        // The clinical exam form of her row, left without saving.
        bool clinico = false;
        QuandoModal(QStringLiteral("frmFunExaClinico"), [&](QWidget* d) {
            clinico = true;
            foto(d, QStringLiteral("atendimento_exame_clinico.png"));
            // Closed through the form itself and not with a button, so that nothing is saved. The
            // answer set before the click is there in case leaving raises a question.
            qobject_cast<qv::ui::TForm*>(d)->Close();
        });
        ASSERT_TRUE(clicaLinhaCom(tela->dbgFilaAtendimento, QStringLiteral("EXACODIGO"), kClinico));
        caixas.clear();
        caixas.answer(qv::No);
        clica(tela->btnAtender);
        EXPECT_TRUE(clinico) << textos().toStdString();
        clica(tela->btnFechar);
    });
}

// The employee register's exam pages: a complementary exam referred (its
// provider ticked in the list, its kind chosen, periodicity and date typed),
// then confirmed as performed with its date typed; a sick note typed and
// saved; the clinical exam's doctor dialog opened and left.
TEST_F(TelasClinicas, RegistroExameComplementarConfirmacaoAtestadoEExameClinico)
{
    // Ties exam 509 to company 1 and professional 4. The handler below searches the provider list
    // for that exam and fails if there is no such row.
    executa(
        QStringLiteral("INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES (950, 1, 4, 509)"));
    // Fixes the day of the clinical exam that the last part of this test edits. Which earlier
    // complementary exams count as still valid is measured against that day, so the date has to be
    // set before the register loads the employee.
    executa(QStringLiteral("UPDATE FUNEXAMECLINICO SET FEADATAREALIZADO = '2026-01-05T00:00:00' WHERE FEACODIGO = 1"));
    // Remembered to recognise the new row later. On an empty table MAX gives NULL, which toInt
    // turns into 0, and the comparison below still holds.
    const int ultimo = banco(QStringLiteral("SELECT MAX(FEACODIGO) FROM FUNEXAMECOMPLEMENTAR")).toInt();
    noRegistro(1, [&](TfrmFuncionarioCadastro* tela) {
        abreAba(tela->pcExames, tela->abaExames->tsExaComplementar);
        bool referido = false;
        QuandoModal(QStringLiteral("frmFunExaComplementarManut"), [&](QWidget* d) {
            referido = true;
            auto* c = qobject_cast<TfrmFunExaComplementarManut*>(d);
            ASSERT_NE(c, nullptr);
            auto* g = c->grdProfExame;
            bool marcado = false;
            // The loop stops at the first row of exam 509. A second click, on another provider of
            // the same exam, would refer it twice.
            for (int r = 0; r < g->model()->rowCount() && !marcado; ++r)
                if (g->Valor(r, QStringLiteral("EXACODIGO")).toInt() == 509) {
                    // The tick is in column 2. The click goes 10 pixels in from the cell's left
                    // edge, at half its height, and not to the centre, which in a wide cell is
                    // away from the tick.
                    const QRect celula = g->visualRect(g->model()->index(r, 2));
                    QTest::mouseClick(
                        g->viewport(), Qt::LeftButton, {}, QPoint(celula.left() + 10, celula.center().y()));
                    marcado = true;
                }
            EXPECT_TRUE(marcado);
            // The buttons count from zero, so this is the second kind.
            clica(c->rgTipoExame->Button(1));
            digita(c->edtPeriodicidade, QStringLiteral("12"));
            tab();
            digita(c->meDataCadastro, QStringLiteral("14122026"));
            tab();
            digita(c->edtObservacao, QStringLiteral("JEJUM DE 8 HORAS"));
            foto(c, QStringLiteral("registro_complementar.png"));
            caixas.clear();
            clica(c->btnGravar);
            if (c->isVisible()) {
                ADD_FAILURE() << textos().toStdString();
                clica(c->btnCancelar);
            }
        });
        // The call returns when the dialog has closed, so the flag and the database can both be
        // read on the next lines without waiting.
        clica(tela->abaExames->btnIncExaComplementar);
        EXPECT_TRUE(referido);
        const int novo
            = banco(QStringLiteral("SELECT MAX(FEACODIGO) FROM FUNEXAMECOMPLEMENTAR WHERE EXACODIGO = 509")).toInt();
        // Comparing with the highest code of the whole table is what proves a new row. If ultimo
        // were 12, an older referral of exam 509 would have 12 at most, and finding only that one
        // would fail here.
        ASSERT_GT(novo, ultimo) << textos().toStdString();
        EXPECT_EQ(
            banco(QStringLiteral("SELECT date(FEADTENCAMINHADO) || '|' || FEAPERIODICIDADE || '|' || FEAOBSERVACAO "
                                 "FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = ?"),
                {novo})
                .toString(),
            QStringLiteral("2026-12-14|12|JEJUM DE 8 HORAS"));

        // A double click on its row: performed on a date typed key by key.
        bool confirmado = false;
        QuandoModal(QStringLiteral("frmConfirmaExameComplementar"), [&](QWidget* d) {
            confirmado = true;
            auto* c = qobject_cast<TfrmConfirmaExameComplementar*>(d);
            ASSERT_NE(c, nullptr);
            // A click toggles the box, so it is given only when the box is not ticked yet;
            // clicking one already ticked would undo the confirmation.
            if (!c->chkRealizado->isChecked())
                clica(c->chkRealizado);
            digita(c->meDataRealizacao, QStringLiteral("15122026"));
            tab();
            foto(c, QStringLiteral("registro_confirmacao.png"));
            caixas.clear();
            clica(c->btnGravar);
            if (c->isVisible()) {
                ADD_FAILURE() << textos().toStdString();
                c->Close();
            }
        });
        auto* g = tela->abaExames->grdExaComplementar;
        // The new row is looked for by its code. The loop leaves right after the double click,
        // because the dialog has come and gone by then and the grid may have been read again, so
        // the old index is no longer to be trusted.
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QStringLiteral("FEACODIGO")).toInt() == novo) {
                const QModelIndex i = g->model()->index(r, 0);
                g->scrollTo(i);
                // The single click makes the row the current one before the double click opens the
                // dialog on it.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
                break;
            }
        EXPECT_TRUE(confirmado);
        // 14122026 was the referral and 15122026 the performance; reading back the 15th shows that
        // the confirmation wrote its own date and did not copy the referral's.
        EXPECT_EQ(banco(QStringLiteral("SELECT FEAREALIZADO || '|' || date(FEADTREALIZADO) FROM FUNEXAMECOMPLEMENTAR "
                                       "WHERE FEACODIGO = ?"),
                      {novo})
                      .toString(),
            QStringLiteral("1|2026-12-15"))
            << textos().toStdString();

        // A sick note: date, hour and days typed, the doctor and his registration.
        abreAba(tela->pcExames, tela->abaExames->tsAtestado);
        // The employee may already have notes from the demo, so the save is proved by a rise of
        // exactly one and not by a fixed number.
        const int atestados = banco(QStringLiteral("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 1")).toInt();
        bool atestado = false;
        QuandoModal(QStringLiteral("frmFunAtestadoManut"), [&](QWidget* d) {
            atestado = true;
            auto* a = qobject_cast<TfrmFunAtestadoManut*>(d);
            ASSERT_NE(a, nullptr);
            digita(a->deData, QStringLiteral("15122026"));
            tab();
            // The hour is typed with its colon, unlike the dates, whose separators are left out.
            digita(a->edtHora, QStringLiteral("08:30"));
            tab();
            digita(a->edtDiasAfastado, QStringLiteral("3"));
            tab();
            digita(a->edtCID, QStringLiteral("J06.9"));
            tab();
            digita(a->edtMedico, QStringLiteral("Ana Lúcia Prado"));
            tab();
            digita(a->edtCRM, QStringLiteral("12345"));
            tab();
            // The focus is moved explicitly and the letters are sent to the combo itself, which
            // picks the state by keyboard as a user would, instead of having its index set.
            foca(a->cbxUFCRM);
            QTest::keyClicks(a->cbxUFCRM, QStringLiteral("SP"));
            foto(a, QStringLiteral("registro_atestado.png"));
            caixas.clear();
            clica(a->btnGravar);
            if (a->isVisible()) {
                ADD_FAILURE() << textos().toStdString();
                clica(a->btnCancelar);
            }
        });
        clica(tela->abaExames->btnIncAtestado);
        EXPECT_TRUE(atestado);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 1")).toInt(), atestados + 1);
        EXPECT_EQ(banco(QStringLiteral("SELECT ATSCID || '|' || ATSMEDICO || '|' || ATSUFCRM FROM FUNATESTADO WHERE "
                                       "FUNCODIGO = 1 ORDER BY ATSCODIGO DESC LIMIT 1"))
                      .toString(),
            QStringLiteral("J06.9|Ana Lúcia Prado|SP"));

        // The clinical exam's doctor dialog from "Novo", left with "Cancelar".
        abreAba(tela->pcExames, tela->abaExames->tsExaClinico);
        // Counted before "Novo", since leaving the doctor dialog with "Cancelar" must not leave an
        // exam behind: the number afterwards has to be the same and not one more.
        const int clinicos = banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1")).toInt();
        bool medico = false;
        QuandoModal(QStringLiteral("frmFunExaClinicoSelMedico"), [&](QWidget* d) {
            medico = true;
            auto* s = qobject_cast<TfrmFunExaClinicoSelMedico*>(d);
            ASSERT_NE(s, nullptr);
            foto(s, QStringLiteral("registro_exame_clinico_medico.png"));
            clica(s->btnCancelar);
            if (s->isVisible())
                s->Close();
        });
        clica(tela->abaExames->btnIncExaClinico);
        EXPECT_TRUE(medico);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1")).toInt(), clinicos);

        // "Editar" of his clinical exam of 05/01/2026: "Relacionar Exames
        // Complementares" shows the earlier exams still valid on that day; the
        // one ticked is taken for the ASO.
        ASSERT_TRUE(clicaLinhaCom(tela->abaExames->grdExaClinico, QStringLiteral("FEACODIGO"), 1, 1));
        bool relacionados = false;
        // The same dialog as before, now reached through "Editar", so it needs a handler of its
        // own. It expects the button for relating exams to be enabled, which depends on the date
        // set at the start of the test.
        QuandoModal(QStringLiteral("frmFunExaClinicoSelMedico"), [&](QWidget* d) {
            auto* s = qobject_cast<TfrmFunExaClinicoSelMedico*>(d);
            // A plain if and not an ASSERT, because the dialog must be closed before the handler
            // returns; an ASSERT would leave it open with its modal loop running.
            if (!s || !s->btnRelacionarExames->isEnabled()) {
                ADD_FAILURE() << "no earlier exams to relate " << textos().toStdString();
                fecha(d);
                return;
            }
            QuandoModal(QStringLiteral("frmExameRecuperar"), [&](QWidget* r) {
                relacionados = true;
                auto* grade = r->findChild<qv::ui::TDBGrid*>(QStringLiteral("grdExames"));
                if (!grade || grade->model()->rowCount() == 0) {
                    ADD_FAILURE() << "no exams listed";
                    fecha(r);
                    return;
                }
                // The first cell of the first row holds the tick. One exam is ticked, which is the
                // one record counted at the end.
                const QRect celula = grade->visualRect(grade->model()->index(0, 0));
                QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
                foto(r, QStringLiteral("registro_exames_anteriores.png"));
                clica(acha<QAbstractButton>(r, "btnGravar"));
                fecha(r);
            });
            clica(s->btnRelacionarExames);
            caixas.answer(qv::No);
            clica(s->btnCancelar);
            fecha(s);
        });
        clica(tela->abaExames->btnAltExaClinico);
        EXPECT_TRUE(relacionados);
        // The ticked exam is kept in the shared data module, so it can be counted after both
        // dialogs have closed, and it stays there although the doctor dialog was left with
        // "Cancelar".
        EXPECT_EQ(dmArqClinico->cdsRecExameComplementar->RecordCount(), 1);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The employee's dialog ("Editar" of the register): "Deficiência" opens the
// disabilities register, where a new one is typed and saved for the customer.
TEST_F(TelasClinicas, DeficienciaPeloCadastroDoFuncionario)
{
    noRegistro(1, [&](TfrmFuncionarioCadastro* tela) {
        bool manut = false;
        // Two modal dialogs stack on top of the register: the employee's, and over it the
        // disabilities. The inner handler is registered from inside the outer one, before the
        // button that opens it is clicked.
        QuandoModal(QStringLiteral("frmFuncionarioManut"), [&](QWidget* d) {
            manut = true;
            bool cadastro = false;
            QuandoModal(QStringLiteral("frmDeficienciaCadastro"), [&](QWidget* c) {
                cadastro = true;
                auto* f = qobject_cast<TfrmDeficienciaCadastro*>(c);
                ASSERT_NE(f, nullptr);
                clica(f->btnIncluir);
                // Typed in small letters on purpose: the query at the end looks for "Visão
                // Monocular", so it finds the row only if the capitals were put in before it was
                // stored.
                digita(f->edtDefDescricao, QStringLiteral("visão monocular"));
                tab();
                foto(f, QStringLiteral("deficiencia.png"));
                caixas.clear();
                clica(f->btnGravar);
                EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
                clica(f->btnFechar);
                fecha(f);
            });
            // "Portador de Deficiência", then the register from the button beside the code.
            auto* tipo = acha<qv::ui::TDBRadioGroup>(d, "rgDeficiencia");
            paraFrente(tipo);
            // The third option of the group. It is chosen before the button beside the code is
            // used.
            clica(tipo->Button(2));
            auto* botao = acha<QAbstractButton>(d, "btnDeficiencia");
            paraFrente(botao);
            clica(botao);
            EXPECT_TRUE(cadastro);
            // The employee's dialog is cancelled and its question answered with yes, so the
            // employee stays as he was. The disability was saved in its own screen and has to
            // survive this cancel, which the query after the walk confirms.
            caixas.answer(qv::Yes);
            clica(acha<QAbstractButton>(d, "btnCancelar"));
            fecha(d);
        });
        clica(tela->btnAltFuncionario);
        EXPECT_TRUE(manut);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO FROM DEFICIENCIA WHERE DEFDESCRICAO = ?"),
                  {QStringLiteral("Visão Monocular")})
                  .toInt(),
        Sessao.CliCodigo);
}

// "Impressão de Audiometria com Gráfico", as the audiometry report opens it over
// the period's audiometries: all rows chosen, "Gerar PDF" into a folder typed
// key by key, one file per row.
TEST_F(TelasClinicas, AudiometriasComGraficoEmPdfNaPastaDigitada)
{
    // Maria's and Pedro's audiometries of the period (the demo's audiometric-report
    // rows, codes from 700 on, are not this walk's).
    executa(QStringLiteral("DELETE FROM FUNEXAAUDIOMETRICO WHERE FEACODIGO >= 700"));
    // One audiometry on each end of the period asked for below, 1 and 2 December, so that both
    // limits are shown to be included.
    executa(QStringLiteral("INSERT INTO FUNEXAAUDIOMETRICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA) VALUES "
                           "(960, 2, 4, '2026-12-01T00:00:00'), (961, 3, 4, '2026-12-02T00:00:00')"));
    // The dialog is not handed its rows: it works over this dataset of the shared data module. The
    // test therefore has to fill and open it before the dialog is created, as the report screen
    // would.
    TClientDataSet* lista = dmArqConsulta->DataSet(QStringLiteral("cdsAudioGrafico"));
    ASSERT_NE(lista, nullptr);
    // Closed first, because the parameters take effect when the query is opened; on a dataset
    // already open from before, the old rows would stay.
    lista->Close();
    lista->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(Sessao.NucCodigo);
    lista->Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(Sessao.UsuCodigo);
    lista->Params().ParamByName(QStringLiteral("DATAINICIAL")).SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime()));
    lista->Params().ParamByName(QStringLiteral("DATAFINAL")).SetAsDateTime(QDateTime(QDate(2026, 12, 2), QTime()));
    lista->Params().ParamByName(QStringLiteral("TIPOPARAMETRO1")).SetAsInteger(1);
    lista->Params().ParamByName(QStringLiteral("TIPOPARAMETRO2")).SetAsInteger(1);
    lista->Open();
    // Exactly the two rows above. This is also the reason for the DELETE: a demo row falling into
    // the period would add a file that the comparison at the end does not expect.
    ASSERT_EQ(lista->RecordCount(), 2);
    QTemporaryDir temp;
    const QString pasta = temp.filePath(QStringLiteral("audiometrias"));
    // The folder is created inside a temporary directory, which is removed with everything in it
    // when temp goes out of scope, also after a failed ASSERT.
    QDir().mkpath(pasta);
    QStringList esperados;
    // The expected names come from the program's own naming function, fed with the employee's
    // stored name and the day; fileName then cuts the folder off. The directory is listed by name,
    // so these pairs have to be in the alphabetical order of the files they produce.
    for (const auto& [funcionario, dia] : {std::pair{2, QDate(2026, 12, 1)}, std::pair{3, QDate(2026, 12, 2)}})
        esperados << QFileInfo(
            qv::medicine::ArquivoAudiometria(pasta,
                banco(QStringLiteral("SELECT FUNNOME FROM FUNCIONARIO WHERE FUNCODIGO = ?"), {funcionario}).toString(),
                dia))
                         .fileName();
    // The screen is built by its class name, as the program does it. tela owns it and d only
    // borrows it, so tela has to live until ShowModal has returned.
    auto tela = qv::core::CriaTela(QStringLiteral("TfrmDlgImpAudiometriaGrafico"));
    auto* d = qobject_cast<TfrmDlgImpAudiometriaGrafico*>(tela.get());
    ASSERT_NE(d, nullptr);
    bool andou = false;
    QuandoModal(QStringLiteral("frmDlgImpAudiometriaGrafico"), [&](QWidget*) {
        andou = true;
        clica(d->btnTodos);
        // The click lands on the round indicator, 6 pixels from the left at half the height. A
        // radio button reacts only on its indicator and text, and the middle of a wide one may be
        // neither.
        QTest::mouseClick(d->rbGerarPDF, Qt::LeftButton, {}, QPoint(6, d->rbGerarPDF->height() / 2));
        EXPECT_TRUE(d->rbGerarPDF->isChecked());
        digita(d->edtCaminho, pasta);
        foto(d, QStringLiteral("audiometrias_grafico.png"));
        caixas.clear();
        clica(d->btnGerarAudiometria);
        clica(d->btnFechar);
        fecha(d);
    });
    // Blocks until the handler has closed the dialog, so the files can be listed right after it.
    d->ShowModal();
    EXPECT_TRUE(andou);
    EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name), esperados)
        << textos().toStdString();
}

// "Clínico > Agenda" on the drivers' day: Antônio's scheduling picked, "Imprimir >
// Exame/Guia" opens the referral guide, where his audiometry goes to the post's
// audiologist and his spirometry to the laboratory, each chosen in the lists;
// "Imprimir" asks, writes the records and shows the exam order, whose
// "Confirmar" queues him for his first step.
TEST_F(TelasClinicas, AgendaGuiaDeEncaminhamentoEOrdemDosExames)
{
    // The agenda opens on the current day, so the clock is held at 21/12/2026 09:30, the day of
    // the demo's scheduling 31. The clock is declared before the scope that installs it and is
    // thus destroyed after it.
    qv::sys::FixedClock relogio(QDateTime(QDate(2026, 12, 21), QTime(9, 30)));
    qv::sys::ScopedClock usa(relogio);
    int previas = 0;
    // Takes the place of the user at the report preview. The hook is also called while the window
    // is still preparing, and those calls are passed over; once it is ready, it is counted and
    // accepted. Each preview therefore counts once and does not hold the walk up.
    qv::report::setPreviewHook([&previas](qv::report::PreviewWindow& w) {
        if (w.preparing())
            return;
        ++previas;
        w.accept();
    });
    // The hook holds a reference to the local previas, so it has to be gone before that variable
    // is. The guard is declared later and so runs earlier, also when an ASSERT leaves the test
    // halfway.
    const auto semPrevia = qScopeGuard([] { qv::report::setPreviewHook(nullptr); });
    abreTela("btnAgendamento", "frmGerenciamentoAtendimento", [&](QWidget* w) {
        auto* agenda = qobject_cast<TfrmGerenciamentoAtendimento*>(w);
        ASSERT_NE(agenda, nullptr);
        ASSERT_TRUE(clicaLinhaCom(agenda->dbgAtendimento, QStringLiteral("ATECODIGO"), 31));
        abreAba(agenda->pcDetalhe, agenda->tsExameNecessario);
        foto(agenda, QStringLiteral("agenda_dia.png"));
        bool guia = false, ordem = false;
        QuandoModal(QStringLiteral("frmDlgRelGuia"), [&](QWidget* d) {
            guia = true;
            auto* g = qobject_cast<TfrmDlgRelGuia*>(d);
            ASSERT_NE(g, nullptr);
            caixas.answer(qv::Yes);
            // No professional is clicked for the audiometry, so it goes to the one the guide
            // proposes, while the spirometry gets professional 4 by hand. The records read back at
            // the end show the difference: 501:3 against 504:4.
            ASSERT_TRUE(clicaLinhaCom(g->grdExames, QStringLiteral("EXACODIGO"), kAudiometria));
            clica(g->btnAdicionar);
            ASSERT_TRUE(clicaLinhaCom(g->grdExames, QStringLiteral("EXACODIGO"), 504));
            ASSERT_TRUE(clicaLinhaCom(g->grdProfissional, QStringLiteral("PROCODIGO"), 4));
            clica(g->btnAdicionar);
            EXPECT_EQ(g->grdGuias->model()->rowCount(), 2) << textos().toStdString();
            foto(g, QStringLiteral("agenda_guia.png"));
            // The order screen opens while "Imprimir" is still working, so its handler is
            // registered here, inside the guide's.
            QuandoModal(QStringLiteral("frmAteOrdemFila"), [&](QWidget* o) {
                ordem = true;
                auto* f = qobject_cast<TfrmAteOrdemFila*>(o);
                ASSERT_NE(f, nullptr);
                foto(f, QStringLiteral("agenda_ordem.png"));
                clica(f->btnConfirmar);
                fecha(f);
            });
            clica(g->btnImprimir);
            fecha(g);
        });
        clicaMenu(agenda->btnImprimir, QStringLiteral("Exame/Guia"));
        // The guide is opened from a menu and not directly by a button, so its flag is waited for
        // instead of being read at once.
        EXPECT_TRUE(espera([&] { return guia; }));
        EXPECT_TRUE(ordem) << textos().toStdString();
        agenda->Close();
    });
    EXPECT_EQ(previas, 1) << textos().toStdString(); // the laboratory's guide
    // The inner query sorts by exam, so the joined text comes out in a fixed order. substr keeps
    // the first ten characters of the date, which drops the time and leaves the day set on the
    // fixed clock.
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(EXACODIGO || ':' || PROCODIGO, ',') FROM (SELECT * FROM "
                                   "FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 5 AND substr(FEADTREALIZADO, 1, 10) = "
                                   "'2026-12-21' ORDER BY EXACODIGO)"))
                  .toString(),
        QStringLiteral("501:3,504:4"));
    // Queued for the triage, the order's first step.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 31 AND EXACODIGO = -1 "
                                   "AND FILATENDIDO = 0"))
                  .toInt(),
        1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The queue's acuity row: the exam's type, conduct and result chosen with the
// mouse, the observation typed; saved, printing declined.
TEST_F(TelasClinicas, AtendimentoAcuidadeVisual)
{
    // Leaves a single row in the queue, the acuity exam written below, so nothing of the demo's
    // queue can be attended by mistake.
    executa(QStringLiteral("DELETE FROM FILAATENDIMENTO"));
    const QString hoje = QDateTime(qv::sys::Clock::today(), QTime()).toString(Qt::ISODate);
    // Exam 502 referred for attendance 1, still to be performed. The queue row that follows
    // repeats the same attendance, professional, exam and employee, and the two have to stay in
    // step.
    executa(QStringLiteral("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, ATECODIGO, "
                           "FEADTENCAMINHADO, FEAREALIZADO, FEATIPOEXAME) VALUES (943, 1, ?, 502, 1, ?, 0, 2)"),
        {kAnaPaula, hoje});
    naFila(1, kAnaPaula, 502, 1);
    abreTela("dxBarLargeButton6", "frmAtendimentoFuncionario", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmAtendimentoFuncionario*>(w);
        ASSERT_NE(tela, nullptr);
        bool acuidade = false;
        QuandoModal(QStringLiteral("frmFunExaAcuidade"), [&](QWidget* d) {
            acuidade = true;
            auto* a = qobject_cast<TfrmFunExaAcuidade*>(d);
            ASSERT_NE(a, nullptr);
            paraFrente(a->rgTipoExame);
            clica(a->rgTipoExame->Button(0));
            paraFrente(a->rgConduta);
            clica(a->rgConduta->Button(2));
            digita(a->edtCondObs, QStringLiteral("USAR COLIRIO"));
            tab();
            paraFrente(a->rgResultado);
            clica(a->rgResultado->Button(0));
            foto(a, QStringLiteral("atendimento_acuidade.png"));
            // Lined up before the save, whose question about printing comes up inside the click.
            // The No declines only the printing; the record itself is checked after the walk.
            caixas.answer(qv::No);
            clica(a->btnGravar);
            fecha(a);
        });
        ASSERT_TRUE(clicaLinhaCom(tela->dbgFilaAtendimento, QStringLiteral("EXACODIGO"), 502));
        caixas.clear();
        clica(tela->btnAtender);
        EXPECT_TRUE(acuidade) << textos().toStdString();
        // The box is recorded with its text even though it was answered with No, so this proves
        // that the question was really asked and the answer did not go to some other box.
        EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Imprimir a Acuidade Visual?"))) << textos().toStdString();
        clica(tela->btnFechar);
    });
    // The observation was the one text typed by hand, so it serves to show that today's record is
    // the one this dialog saved.
    EXPECT_EQ(banco(QStringLiteral("SELECT FEACONDOBS FROM FUNEXAACUVISUAL WHERE FUNCODIGO = 1 AND date(FEADATA) = ?"),
                  {qv::sys::Clock::today().toString(Qt::ISODate)})
                  .toString(),
        QStringLiteral("USAR COLIRIO"))
        << textos().toStdString();
}

// "Geral > Exames": a new exam named by keys, its type picked in the types'
// register, its size class typed and found by Enter, saved.
TEST_F(TelasClinicas, ExameNovoComTipoEPorte)
{
    abreTela("dxbtnExames", "frmExameCadastro", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmExameCadastro*>(w);
        ASSERT_NE(tela, nullptr);
        clica(tela->btnIncluir);
        digita(tela->edtNomeComercial, QStringLiteral("Ultrassom de Abdome"));
        tab();
        // The types' register is used as a picker here: its current row when it is closed is the
        // type the exam takes. That is why the row is clicked and then "Fechar" pressed, with
        // nothing saved in between.
        QuandoModal(QStringLiteral("frmTipoExameManut"), [](QWidget* d) {
            auto* t = qobject_cast<TfrmTipoExameManut*>(d);
            ASSERT_NE(t, nullptr);
            ASSERT_TRUE(clicaLinhaCom(t->cxGridDados, QStringLiteral("TEXDESCRICAO"), QStringLiteral("Imagem"), 1));
            clica(t->btnFechar);
            fecha(t);
        });
        clica(tela->btnTipoExame);
        EXPECT_EQ(tela->edtTipoExame->text(), QStringLiteral("Imagem"));
        paraFrente(tela->edtPorDescricao);
        digita(tela->edtPorDescricao, QStringLiteral("2b"));
        // Enter starts the search for the size class. The box then reads "2B" where "2b" was
        // typed.
        tecla(Qt::Key_Return);
        EXPECT_EQ(tela->edtPorDescricao->text(), QStringLiteral("2B"));
        foto(tela, QStringLiteral("exame_novo.png"));
        caixas.clear();
        clica(tela->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        clica(tela->btnFechar);
    });
    // The exam keeps the codes of its type and size class and not their texts, so 22|22 proves
    // that "Imagem" and "2B" were resolved to their rows and not merely shown in the boxes.
    EXPECT_EQ(banco(QStringLiteral("SELECT TEXCODIGO || '|' || PORCODIGO || '|' || CLICODIGO FROM EXAME WHERE "
                                   "EXANOMECOMERCIAL = 'Ultrassom de Abdome'"))
                  .toString(),
        QStringLiteral("22|22|%1").arg(Sessao.CliCodigo));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The agenda's entry refuses to open in two cases, without a post and without the module, and then
// opens on the session's post. The refusals are provoked by changing the session under the running
// program, so each value is put back before the next step relies on it.
TEST_F(TelasClinicas, AgendaPedePostoEModuloEAbreODia)
{
    // Without an attendance post, or without the medicine module, the entry says so.
    QAction* agenda = principal->Entrada(QStringLiteral("btnAgendamento"));
    ASSERT_NE(agenda, nullptr);
    ASSERT_TRUE(agenda->isEnabled());
    // The post is kept so that it can be restored, with 1 standing in if the session has none. The
    // same value is what the day book's query is compared with below.
    const int posto = Sessao.PatCodigo > 0 ? Sessao.PatCodigo : 1;
    const QString modulo = Sessao.ModuloM;
    Sessao.PatCodigo = 0;
    caixas.clear();
    // The entry is triggered directly and not through abreTela, because no screen is expected,
    // only a message.
    agenda->trigger();
    EXPECT_EQ(textos(), QStringLiteral("Não existe Posto de Atendimento Selecionado!"));
    // The post has to be back before the module is taken away, otherwise the first refusal would
    // come up again and the second would not be reached.
    Sessao.PatCodigo = posto;
    Sessao.ModuloM = QStringLiteral("N");
    caixas.clear();
    agenda->trigger();
    EXPECT_EQ(textos(), QStringLiteral("Núcleo sem acesso a esse tipo de Serviço"));
    Sessao.ModuloM = modulo;

    // The day book of the post: the day of the calendar, its filters clicked.
    caixas.clear();
    abreTela("btnAgendamento", "frmGerenciamentoAtendimento", [&](QWidget* tela) {
        auto* grade = acha<qv::ui::TDBGrid>(tela, "dbgAtendimento");
        ASSERT_NE(grade, nullptr);
        qv::data::TClientDataSet* ds = grade->DataSource()->DataSet();
        ASSERT_TRUE(ds->Active());
        // Shows that the query runs for the session's own post and not for all posts.
        EXPECT_EQ(ds->Params().ParamByName(QStringLiteral("PATCODIGO")).AsInteger(), posto);
        // The click goes near the left edge, onto the radio's indicator. The two filters that
        // follow are opposites: a scheduling with PATCODIGO -1 passes only the first, and one with
        // PATCODIGO 1 only the second.
        QTest::mouseClick(acha<QRadioButton>(tela, "rbCredenciado"), Qt::LeftButton, {}, QPoint(6, 8));
        EXPECT_EQ(ds->Filter(), QStringLiteral("PATCODIGO=-1"));
        QTest::mouseClick(acha<QRadioButton>(tela, "rbTodos"), Qt::LeftButton, {}, QPoint(6, 8));
        EXPECT_EQ(ds->Filter(), QStringLiteral("PATCODIGO<>-1"));
        foto(tela, QStringLiteral("agenda.png"));
        abreAba(tela, "tsFila");
        foto(tela, QStringLiteral("agenda_fila.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Walks three screens in turn: the release desk, the release rules and the delivery protocol. They
// share the session and the recorded boxes, so the post is restored after the refusal and caixas
// is cleared before each screen.
TEST_F(TelasClinicas, LiberacaoRegrasEProtocoloDeEntrega)
{
    // Without an attendance post the release desk says so.
    QAction* liberacao = principal->Entrada(QStringLiteral("btnVisLiberacao"));
    ASSERT_NE(liberacao, nullptr);
    ASSERT_TRUE(liberacao->isEnabled());
    const int posto = Sessao.PatCodigo > 0 ? Sessao.PatCodigo : 1;
    Sessao.PatCodigo = 0;
    caixas.clear();
    liberacao->trigger();
    EXPECT_EQ(textos(), QStringLiteral("Não existe Posto de Atendimento Selecionado!"));
    Sessao.PatCodigo = posto;

    // The demo's release queue of 16/12/2026: Beatriz's steps, the receipt
    // screen not in the program yet, so she cannot be released.
    caixas.clear();
    abreTela("btnVisLiberacao", "frmLiberacao", [&](QWidget* tela) {
        auto* calendario = acha<QCalendarWidget>(tela, "mcData");
        ASSERT_NE(calendario, nullptr);
        // Selecting a date from code does not emit clicked, which in Qt comes only from the mouse.
        // The signal is therefore emitted by hand, with the same date, for the screen to load that
        // day.
        calendario->setSelectedDate(QDate(2026, 12, 16));
        emit calendario->clicked(QDate(2026, 12, 16));
        auto* grade = acha<qv::ui::TDBGrid>(tela, "dbgLiberacao");
        qv::data::TClientDataSet* ds = grade->DataSource()->DataSet();
        // One row is expected, and as the dataset stands on it the employee's name can be read
        // without moving.
        ASSERT_EQ(ds->RecordCount(), 1);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("FUNNOME"))->AsString(), QStringLiteral("Beatriz Nogueira Alves"));
        foto(tela, QStringLiteral("liberacao.png"));
        clica(acha<QAbstractButton>(tela, "btnLiberar"));
        auto* recibo = acha<QLabel>(tela, "lblPasso2");
        ASSERT_NE(recibo, nullptr);
        caixas.clear();
        // The step is a label and not a button, so it is clicked with a plain mouse event; the
        // rounds of events that follow let the program react before the boxes are read.
        QTest::mouseClick(recibo, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        // The feature named in words, not by its class.
        EXPECT_EQ(textos(), QStringLiteral("Recurso ainda não disponível nesta versão: Emissão de Recibos."));
        caixas.clear();
        // The receipt step is still unconfirmed, so the release has to be refused with this
        // message. After the walk the queue row is read again and must still have FILATENDIDO 0.
        clica(acha<QAbstractButton>(tela, "btnConfirmar"));
        EXPECT_EQ(textos(), QStringLiteral("Existem passos não confirmado na Liberação!"));
        foto(tela, QStringLiteral("liberacao_passos.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FILATENDIDO FROM FILAATENDIMENTO WHERE ATECODIGO = 2 AND EXACODIGO = -2")).toInt(),
        0);

    // A rule of the núcleo: typed, saved, read back and deleted.
    caixas.clear();
    // One query serves both checks, 1 after saving and 0 after deleting. VALBALCAO = 1 is part of
    // it, so the first check also fails if the tick did not reach the record.
    const QString regra = QStringLiteral("SELECT COUNT(*) FROM LIBVALIDACAO WHERE VALDESCRICAO = ? AND VALBALCAO = 1");
    abreTela("dxbtnRegrasLiberacao", "frmRegraLiberacao", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        digita(acha<QLineEdit>(tela, "edtVALDESCRICAO"), QStringLiteral("Conferir o cartao de visita"));
        digita(acha<QLineEdit>(tela, "edtVALPARAMETRO"), QStringLiteral("CARTAO"));
        auto* balcao = acha<QAbstractButton>(tela, "chkBalcao");
        // Clicked at its left edge, where the box itself is drawn, since the widget may be wider
        // than its box and text.
        QTest::mouseClick(balcao, Qt::LeftButton, {}, QPoint(6, balcao->height() / 2));
        foto(tela, QStringLiteral("regras_liberacao.png"));
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        // Read while the screen is still open, because the next lines delete the rule again. The
        // yes lined up afterwards answers the question the deletion asks.
        EXPECT_EQ(banco(regra, {QStringLiteral("Conferir o cartao de visita")}).toInt(), 1);
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_EQ(banco(regra, {QStringLiteral("Conferir o cartao de visita")}).toInt(), 0);

    // The delivery protocol: today's search and the ticks.
    caixas.clear();
    abreTela("dxbtnProtocoloEntrega", "frmExaProtocolo", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnPesquisar"));
        auto* grade = acha<qv::ui::TDBGrid>(tela, "dbgProtocolo");
        // Only the opening of the query is checked and not its number of rows, which depends on
        // what the demo holds for today. The two buttons then have to work on an empty list as
        // well.
        EXPECT_TRUE(grade->DataSource()->DataSet()->Active());
        clica(acha<QAbstractButton>(tela, "btnTodos"));
        clica(acha<QAbstractButton>(tela, "btnNenhum"));
        foto(tela, QStringLiteral("protocolo_entrega.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Laudos > Audiométrico > Gerenciar": the metalworks found by its code, "Novo"
// with its dates typed key by key, the professional and the work post from
// their searches, saved for the company.
TEST_F(TelasClinicas, LaudoAudiometricoNovoParaAEmpresa)
{
    // Counted beforehand, because the demo may already hold reports; the save must add exactly
    // one.
    const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM LAUDOAUDIOMETRICO")).toInt();
    abreTela("dxbtnGerenciarLaudoAudio", "frmLaudoAudiometricoCadastro", [&](QWidget* w) {
        auto* tela = qobject_cast<TfrmLaudoAudiometricoCadastro*>(w);
        ASSERT_NE(tela, nullptr);
        // The option is found by its label and not by a fixed index, so the walk does not depend
        // on the order of the list. It is set before the 1 is typed, for that 1 to be taken as a
        // code.
        tela->cbxTipoPesquisa->setCurrentIndex(tela->cbxTipoPesquisa->findText(QStringLiteral("Código")));
        digita(tela->edtPesquisa, QStringLiteral("1"));
        clica(tela->btnPesquisar);
        // The company clicked here is the one the new report is made for, so it has to be current
        // before "Novo" is pressed. Its code comes back as the first value of the check at the
        // end.
        ASSERT_TRUE(clicaLinhaCom(tela->grdEmpresa, QStringLiteral("EMPCODIGO"), 1));
        clica(tela->btnIncluir);
        digita(acha<QWidget>(tela, "dteAUDDATAINICIAL"), QStringLiteral("01012025"));
        tab();
        digita(acha<QWidget>(tela, "dteAUDDATAFINAL"), QStringLiteral("31122026"));
        tab();
        // Each search gets its handler just before its own button. The helper types the text,
        // takes the first row found and presses OK; fecha only acts if that left the search open.
        QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [](QWidget* d) {
            pesquisaEEscolhe(d, QStringLiteral("Ana"));
            fecha(d);
        });
        paraFrente(tela->btnPesquisarProfissional);
        clica(tela->btnPesquisarProfissional);
        QuandoModal(QStringLiteral("frmPostoPesquisa"), [](QWidget* d) {
            pesquisaEEscolhe(d, QStringLiteral("Matriz"));
            fecha(d);
        });
        paraFrente(tela->btnPesquisarPosto);
        clica(tela->btnPesquisarPosto);
        foto(tela, QStringLiteral("laudo_novo.png"));
        caixas.clear();
        clica(tela->btnGravar);
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        tela->Close();
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM LAUDOAUDIOMETRICO")).toInt(), antes + 1);
    // The highest code is the new report. The first 1 is the company, the second the post found
    // under "Matriz", and substr cuts the stored dates to the day, so that 01012025 typed reads
    // 2025-01-01.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT EMPCODIGO || '|' || POSCODIGO || '|' || substr(AUDDATAINICIAL, 1, 10) || "
                             "'|' || substr(AUDDATAFINAL, 1, 10) FROM LAUDOAUDIOMETRICO ORDER BY LAUDOCODIGO DESC "
                             "LIMIT 1"))
            .toString(),
        QStringLiteral("1|1|2025-01-01|2026-12-31"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
