// The clinical exam through its forms against the stand-in, opened from the
// employee register on employee 1 (company 1): the administrative data dialog
// with its permission, billing lock and master override, its checks; the exam
// form's defaults, alarm, text rules and "Finalizar"; the anamnesis, the
// history and the triage dialog.
#include "core/admin/usuariomaster.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/abas.h"
#include "medicine/exameclinico/exameclinico.h"
#include "medicine/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/profissional/comum.h"
#include "registry/profissional/pesquisas.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using registrotest::QuandoModal;

namespace {

// The day the fixture's clock stands on, at 9:00. The defaults expected in ExamFormRules (month
// 12, year 2026, "Dezembro") and the '2026-12-16%' queries on saved exams follow from it, so they
// have to change together with it.
const QDate kHoje(2026, 12, 16);

// Each test gets its own server, clock, data module and register form. The module and the clock
// are also reached through global pointers, which SetUp points at this object's members and
// TearDown clears before those members are gone.
class ExameClinico : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here; going on would use a server that may not have started.
        if (HasFatalFailure())
            return;
        relogio = std::make_unique<qv::sys::FixedClock>(QDateTime(kHoje, QTime(9, 0)));
        // The clock is handed over as a raw pointer and the fixture keeps ownership, so TearDown
        // has to detach it before relogio is destroyed.
        qv::sys::Clock::setBackend(relogio.get());
        clinico = std::make_unique<TdmArqClinico>();
        // The forms take no module argument and work on this global, so it must be set before the
        // first one is built.
        dmArqClinico = clinico.get();
        for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001009"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        // The last of the six values is the operate permission, the one PermissionRule switches
        // between 1 and 0. The table is filled first and installed afterwards; tests that change a
        // row install it again.
        acesso.Linhas[QLatin1String(kTelaEdicaoExameClinico)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        qv::registry::RegistraSubsistema();
        qv::medicine::RegistraSubsistema();
        // The printing of occupational medicine, stood in by routines that
        // record what they were asked to print.
        qv::core::RegistraRotinaValores(QStringLiteral("ImprimirASO"), [this](QVariantMap& v) {
            // toBool() goes through the integer arg(), so flags come out as 1 or 0. FEACODIGO is
            // not one of the values passed in: it is read from the current cdsExaClinico row while
            // the routine runs, so each entry also proves which exam the dataset stood on when
            // printing was asked for.
            impressos << QStringLiteral("ASO ASO=%1 FICHA=%2 MODO=%3 PAGINAS=%4 FEACODIGO=%5")
                             .arg(v.value("ASO").toBool())
                             .arg(v.value("FICHA").toBool())
                             .arg(v.value("MODO").toString(), v.value("PAGINAS").toString(),
                                 dmArqClinico->cdsExaClinico->FieldByName("FEACODIGO")->AsString());
            return true;
        });
        qv::core::RegistraRotinaValores(QStringLiteral("PrepararImpressaoClinico"), [this](QVariantMap& v) {
            // The entry starts with the report asked for, as in "Encaminhamento.fr3 MODO=D
            // COPIAS=2". Both routines append to the same list, so the tests can compare the order
            // of the printouts as well as their contents.
            impressos << QStringLiteral("%1 MODO=%2 COPIAS=%3")
                             .arg(v.value("RELATORIO").toString(), v.value("MODO").toString(),
                                 v.value("COPIAS").toString());
            return true;
        });
    }
    void TearDown() override
    {
        // Taken down from the user inwards: the register form goes first because its grid shows
        // the module's datasets, then the global and the module, then the clock and the access
        // table, and last the base with its server.
        form.reset();
        dmArqClinico = nullptr;
        clinico.reset();
        qv::sys::Clock::setBackend(nullptr);
        SetAcessoTelas({});
        registrotest::Servidor::TearDown();
    }
    void abreRegistro(int funcionario = 1)
    {
        // The register has to be shown before the employee is loaded into it, and the clinical
        // exam page is brought to the front at the end, because the tests press that page's
        // buttons and select in its grid.
        form = std::make_unique<TfrmFuncionarioCadastro>();
        form->show();
        QApplication::processEvents();
        form->AbreFuncionario(funcionario);
        form->pcExames->SetActivePage(form->abaExames->tsExaClinico);
    }
    void selecionaExame(int codigo)
    {
        // Locate finds the record, and the grid's row is then made current too, so that dataset
        // and grid agree. RecNo counts from 1 and rowOf takes a position from 0: record 2 is
        // looked up as 1, and rowOf gives the row where the grid shows it. The final check makes
        // sure that the selection events left the dataset on the wanted exam.
        TClientDataSet* ds = clinico->cdsExaClinico;
        ASSERT_TRUE(ds->Locate("FEACODIGO", codigo));
        auto* g = form->abaExames->grdExaClinico;
        const int r = g->GridModel()->rowOf(ds->RecNo() - 1);
        g->selectionModel()->setCurrentIndex(
            g->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        ASSERT_EQ(ds->FieldByName("FEACODIGO")->AsInteger(), codigo);
    }
    // Reads the server's database directly, past the client datasets, so it sees only what has
    // really been saved. Use exa() for the values still being edited.
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    void foto(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    // The value in the current client row, pending edits included; nothing here shows that it was
    // saved.
    QVariant exa(const char* c) { return clinico->cdsExaClinico->FieldByName(QLatin1String(c))->Value(); }
    void defineExa(const char* c, const QVariant& v)
    {
        TClientDataSet* ds = clinico->cdsExaClinico;
        // Only a row in Browse is put in edit. A row already being edited or inserted keeps its
        // state, so several calls in a row build up one pending change. An empty QVariant sets the
        // field to null.
        if (ds->State() == DataSetState::Browse)
            ds->Edit();
        ds->FieldByName(QLatin1String(c))->SetValue(v);
    }
    static void clica(QAbstractButton* b)
    {
        // The click lands 8 pixels from the left edge at half height, where a check box or radio
        // button has its indicator. The centre of a wide control may lie beyond its caption, where
        // Qt does not count the click.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    static void escolhe(qv::ui::TRadioGroup* rg, int i)
    {
        // The index is the button's position in the group, not the value stored: in rgTipoExame,
        // index 1 writes 2 to FEATIPOEXAME. In the yes/no groups used here, 0 is yes and 1 is no.
        // The change goes through a real click, so the form's handlers run as they do for a user.
        auto botoes = rg->findChildren<QAbstractButton*>();
        ASSERT_GT(botoes.size(), i);
        clica(botoes[i]);
    }
    // The last page brought to the front, where "Finalizar" is.
    static TExameFinalizacao* paginaFinal(TfrmFunExaClinico* t)
    {
        // The page is built the first time it comes to the front, so abaFinalizacao may be read
        // only after the switch; before it the pointer can still be null. Index 6 is the seventh
        // page.
        t->pcExame->SetActivePageIndex(6);
        QApplication::processEvents();
        return t->abaFinalizacao;
    }
    // The exam form shown by itself on the current exam row (put in edit).
    std::unique_ptr<TfrmFunExaClinico> abreExame()
    {
        // The form works on the row that is current at this moment, so selecionaExame comes before
        // this call. It is shown without a modal loop, which lets the test drive it line by line
        // and read ModalResult afterwards.
        clinico->cdsExaClinico->Edit();
        auto f = std::make_unique<TfrmFunExaClinico>();
        f->show();
        QApplication::processEvents();
        return f;
    }

    // Being a member, it records message boxes from before SetUp until after TearDown. Tests that
    // count boxes or look at the first one clear it just before the step they check.
    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<qv::sys::FixedClock> relogio;
    std::unique_ptr<TdmArqClinico> clinico;
    std::unique_ptr<TfrmFuncionarioCadastro> form;
    QStringList impressos;
};

} // namespace

TEST(ExameClinicoTextos, RecommendationsAndConductCaptions)
{
    using qv::medicine::AdicionaRecomendacao;
    using qv::medicine::RemoveRecomendacao;
    // Text made only of blanks and line breaks counts as empty, so the caption is stored alone,
    // with no blank line ahead of it.
    EXPECT_EQ(AdicionaRecomendacao("  \r\n", "Apto para Trabalho em Altura"), "Apto para Trabalho em Altura");
    EXPECT_EQ(AdicionaRecomendacao("USAR EPI\r\n", "Apto para Trabalho em Altura"),
        "USAR EPI\r\nApto para Trabalho em Altura");
    // The search for an existing caption looks anywhere in the text, not just for a line of its
    // own, so a caption in the middle of a sentence also prevents a second one.
    EXPECT_EQ(AdicionaRecomendacao("X Apto para Trabalho em Altura", "Apto para Trabalho em Altura"),
        "X Apto para Trabalho em Altura");
    // Removal is by plain substring: both "A"s go, while the line break and the space around them
    // stay, which leaves "\r\nB ".
    EXPECT_EQ(RemoveRecomendacao("A\r\nB A", "A"), "\r\nB ");
    // The position in the array is the exam type, 0 to 5. Types 0 and 2 share the general caption.
    const char* captions[] = {"Apto para o Trabalho", "Apto para Admissão no Trabalho", "Apto para o Trabalho",
        "Apto para Demissão do Trabalho", "Apto para Mudança de Função", "Apto para o Retorno ao Trabalho"};
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(TfrmFunExaClinico::CaptionConduta(t), QString::fromUtf8(captions[t])) << t;
}

// Editing a billed exam: the register locks the date, the override opens it
// only with a master user and a saved reason, writing one movement row.
TEST_F(ExameClinico, PermissionBillingLockAndMasterOverride)
{
    // The billed period covers June 2025, and exam 2 is dated 10/06/2025, so its dates must come
    // up locked. The row is inserted before the register is opened.
    server->db().exec(QStringLiteral("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) "
                                     "VALUES (1, '2025-06-01T00:00:00', '2025-06-30T00:00:00')"));
    abreRegistro();
    selecionaExame(2);
    // A lambda, so that every call counts again on the server: 0 after the failed login, 0 after
    // the cancelled reason, 1 after the saved one.
    const auto movimentos = [this] {
        return banco("SELECT COUNT(*) FROM MOVIMENTACAO WHERE MOVTITULO = "
                     "'Alteração na Data de Realização do Exame Complementar'")
            .toInt();
    };
    // The checks sit inside a handler that runs only if the dialog appears. Without this flag a
    // dialog that never opened would let the test pass with nothing checked.
    bool visto = false;
    // The handler must be armed before the click on btnAltExaClinico, because that click returns
    // only once the modal dialog has closed. The same holds for the nested dialogs, each armed
    // before the double click that opens it.
    QuandoModal("frmFunExaClinicoSelMedico", [&](QWidget* w) {
        auto* d = qobject_cast<TfrmFunExaClinicoSelMedico*>(w);
        visto = true;
        foto(d, "exameclinico_dados_administrativos.png");
        // With the permission granted, the billing lock by itself closes only the two dates; the
        // doctor, the exam type and "Continuar" stay available.
        EXPECT_TRUE(d->edtProCodigo->isEnabled());
        EXPECT_TRUE(d->rgTipoExame->isEnabled());
        EXPECT_TRUE(d->btnContinuar->isEnabled());
        EXPECT_FALSE(d->deDataCadastro->isEnabled());
        EXPECT_FALSE(d->deDataExame->isEnabled());
        EXPECT_FALSE(d->FaturamentoLiberado());
        // A failed authentication changes nothing.
        QuandoModal("frmAutenticaUsuMaster", [](QWidget* m) {
            auto* a = qobject_cast<TfrmAutenticaUsuMaster*>(m);
            a->edtUsuario->setText("DEMO");
            a->edtSenha->setText("errada");
            a->btnAutentica->click();
            // A refused login leaves the dialog open, and it has to be cancelled here or its modal
            // loop would never return to the test.
            if (a->isVisible())
                a->btnCancelar->click();
        });
        QTest::mouseDClick(d->lblDataCadastro, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(d->deDataCadastro->isEnabled());
        EXPECT_EQ(movimentos(), 0);
        // A master user, but the reason cancelled.
        auto mestre = [] {
            QuandoModal("frmAutenticaUsuMaster", [](QWidget* m) {
                auto* a = qobject_cast<TfrmAutenticaUsuMaster*>(m);
                a->edtUsuario->setText("DEMO");
                a->edtSenha->setText("demo123");
                a->btnAutentica->click();
            });
        };
        // One double click opens two dialogs in turn, the authentication and then the reason, so
        // both handlers are armed first. Nothing is remembered from one attempt to the next: the
        // later attempt authenticates again.
        mestre();
        QuandoModal("frmEmpMovMotivo", [](QWidget* m) { qobject_cast<TfrmEmpMovMotivo*>(m)->btnCancelar->click(); });
        // Either date label starts the override. This attempt uses the exam date's label and the
        // other two use the registration date's; a granted override opens both dates at once.
        QTest::mouseDClick(d->lblDataExame, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(d->deDataCadastro->isEnabled());
        EXPECT_EQ(movimentos(), 0);
        // With a reason saved: the dates open and the log has one entry, with the reason.
        mestre();
        QuandoModal("frmEmpMovMotivo", [this](QWidget* m) {
            auto* mm = qobject_cast<TfrmEmpMovMotivo*>(m);
            mm->mmMotivo->setPlainText("Exame digitado no mês errado");
            foto(mm, "exameclinico_motivo.png");
            mm->btnGravar->click();
        });
        QTest::mouseDClick(d->lblDataCadastro, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(d->deDataCadastro->isEnabled());
        EXPECT_TRUE(d->deDataExame->isEnabled());
        // The dialog is cancelled on purpose. The count of 1 after it closes shows that the
        // movement row is written when the reason is saved and does not depend on the exam being
        // saved.
        d->btnCancelar->click();
    });
    form->abaExames->btnAltExaClinico->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(movimentos(), 1);
    const auto linhas
        = server->db().query(QStringLiteral("SELECT MOVDESCRICAO, MOVMOTIVO FROM MOVIMENTACAO WHERE MOVTITULO = "
                                            "'Alteração na Data de Realização do Exame Complementar'"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(),
        "Alteração na Data de Realização do Exame Clínico do Funcionário João Carlos da Silva, através da Senha "
        "Master pelo usuário Usuário Demonstração");
    EXPECT_EQ(linhas[0][1].toString(), "Exame digitado no mês errado");
}

// Without operate permission, once the anamnesis is written only the exam's
// own doctor may change it.
TEST_F(ExameClinico, PermissionRule)
{
    abreRegistro();
    selecionaExame(2);
    auto* ds = clinico->cdsExaClinico;
    // With operate permission a written anamnesis does not matter. Without it, an empty anamnesis
    // still lets anyone edit, and a written one refuses everybody but the exam's doctor, who is
    // somebody else in all three rows.
    struct {
        int opera;
        const char* anamnese;
        bool pode;
    } casos[] = {{1, "QUEIXAS", true}, {0, "", true}, {0, "QUEIXAS", false}};
    for (const auto& c : casos) {
        // The trace number packs the case into two digits: 11 for permission with anamnesis, 0 for
        // neither, 1 for anamnesis without permission.
        SCOPED_TRACE(c.opera * 10 + int(*c.anamnese != 0));
        acesso.Linhas[QLatin1String(kTelaEdicaoExameClinico)] = TNivelAcesso{1, 1, 1, 1, 1, c.opera};
        acesso.Instala();
        ds->Edit();
        ds->FieldByName("FEAANAMNESE")->SetAsString(c.anamnese);
        ds->FieldByName("PROCODIGO")->SetAsInteger(9999); // another doctor's exam
        // The dialog is never shown: the rule needs only the current exam row and the installed
        // access table. The row is cancelled after each case, so no case starts from the values of
        // the one before.
        TfrmFunExaClinicoSelMedico d;
        EXPECT_EQ(d.PermissaoEdicao(), c.pode);
        ds->Cancel();
    }
    // The exam's own doctor: the logged user's professional.
    const int pro = [&] {
        TClientDataSet* u = dmArqCadastroGeral->cdsUsuario;
        TfrmFunExaClinicoSelMedico d;
        // Called for what it leaves behind, not for its answer: right after it, cdsUsuario is read
        // for the professional linked to the logged user.
        d.PermissaoEdicao();
        return u->FieldByName("PROCODIGO")->AsInteger();
    }();
    // If the user has no linked professional the code reads as 0 and this part is skipped. The
    // operate permission is still 0 from the last case of the loop, so a positive answer can come
    // only from the doctor's code matching.
    if (pro > 0) {
        ds->Edit();
        ds->FieldByName("FEAANAMNESE")->SetAsString("QUEIXAS");
        ds->FieldByName("PROCODIGO")->SetAsInteger(pro);
        TfrmFunExaClinicoSelMedico d;
        EXPECT_TRUE(d.PermissaoEdicao());
        ds->Cancel();
    }
    // Having no row is stricter than having one with operate 0. The same empty anamnesis that
    // allowed editing in the second case above is refused here.
    acesso.Linhas.erase(QLatin1String(kTelaEdicaoExameClinico));
    acesso.Instala();
    ds->Edit();
    ds->FieldByName("FEAANAMNESE")->SetAsString("");
    ds->FieldByName("PROCODIGO")->SetAsInteger(9999);
    {
        TfrmFunExaClinicoSelMedico d;
        EXPECT_FALSE(d.PermissaoEdicao()); // no row for the screen at all
        d.show();
        QApplication::processEvents();
        // Without permission the dialog still opens, with the doctor, the registration date and
        // "Continuar" disabled, but "Gravar" stays enabled.
        EXPECT_FALSE(d.edtProCodigo->isEnabled());
        EXPECT_FALSE(d.deDataCadastro->isEnabled());
        EXPECT_FALSE(d.btnContinuar->isEnabled());
        EXPECT_TRUE(d.btnGravar->isEnabled());
        d.close();
    }
    ds->Cancel();
}

// A new exam from the register: "Gravar" checks in order, then saves it.
TEST_F(ExameClinico, NewExamChecksInOrderAndSave)
{
    abreRegistro();
    // Compared after the dialog closes, so the test asks for exactly one more exam, however many
    // the employee had at the start.
    const int antes = banco("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1").toInt();
    bool visto = false;
    QuandoModal("frmFunExaClinicoSelMedico", [&](QWidget* w) {
        auto* d = qobject_cast<TfrmFunExaClinicoSelMedico*>(w);
        visto = true;
        // The four fields are emptied so that no default of the new row can satisfy a check. The
        // checks then show up one at a time, each after the one before is put right: exam type,
        // doctor, date.
        defineExa("PROCODIGO", QVariant());
        defineExa("PRONOME", QVariant());
        defineExa("FEADATA", QVariant());
        defineExa("FEATIPOEXAME", QVariant());
        caixas.clear();
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Tipo de Exame inválido!");
        escolhe(d->rgTipoExame, 1);
        EXPECT_EQ(exa("FEATIPOEXAME").toInt(), 2);
        // "Continuar" is pressed here and "Gravar" before and after it, which shows that both
        // buttons run the same checks.
        d->btnContinuar->click();
        EXPECT_EQ(caixas.last().text, "Profissional inválido!");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        // The doctor by code: Enter looks him up among the company's physicians.
        d->edtProCodigo->setFocus();
        QTest::keyClicks(d->edtProCodigo, "1");
        QTest::keyClick(d->edtProCodigo, Qt::Key_Return);
        EXPECT_EQ(exa("PROCODIGO").toInt(), 1);
        EXPECT_FALSE(exa("PRONOME").toString().isEmpty());
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Data Inválida!");
        // Leaving the registration date fills the exam's date.
        defineExa("FEADATA", QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
        // The date was written straight to the dataset, so no focus ever left the edit. The exit
        // handler is called by hand, and it copies 10/12/2026 to FEADATAREALIZADO.
        d->deDataCadastroExit();
        EXPECT_EQ(exa("FEADATA").toDateTime().date(), QDate(2026, 12, 10));
        EXPECT_EQ(exa("FEADATAREALIZADO").toDateTime().date(), QDate(2026, 12, 10));
        d->btnGravar->click();
        // A dialog still visible means that some check refused the exam. The recorded messages are
        // reported and the dialog cancelled, so the test fails with a reason instead of hanging in
        // the modal loop.
        if (d->isVisible()) {
            ADD_FAILURE() << caixas.texts().join("|").toStdString();
            d->btnCancelar->click();
        }
    });
    form->abaExames->btnIncExaClinico->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1").toInt(), antes + 1);
    EXPECT_EQ(
        banco("SELECT FEATIPOEXAME FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1 AND FEADATA LIKE '2026-12-10%'").toInt(),
        2);
}

// The form's defaults, the alarm and the text rules.
TEST_F(ExameClinico, ExamFormRules)
{
    abreRegistro();
    selecionaExame(2);
    {
        // No month and year yet, no admission: today's.
        auto* f = clinico->cdsFuncionario;
        f->Edit();
        f->FieldByName("FUNTFMES")->Clear();
        f->FieldByName("FUNTFANO")->Clear();
        f->FieldByName("FUNADMISSAO")->Clear();
        f->Post();
    }
    auto t = abreExame();
    EXPECT_EQ(clinico->cdsFuncionario->FieldByName("FUNTFMES")->AsInteger(), 12);
    EXPECT_EQ(clinico->cdsFuncionario->FieldByName("FUNTFANO")->AsInteger(), 2026);
    EXPECT_EQ(t->cbxMes->currentText(), "Dezembro");
    // Qt emits activated only when a user picks an item, not when the index is set from code, so
    // the signal is emitted by hand. The index counts from 0 and the stored month from 1: index 2
    // becomes month 3. The year's setValue needs no such help.
    t->cbxMes->setCurrentIndex(2);
    emit t->cbxMes->activated(2);
    t->speAno->setValue(2024);
    EXPECT_EQ(clinico->cdsFuncionario->FieldByName("FUNTFMES")->AsInteger(), 3);
    EXPECT_EQ(clinico->cdsFuncionario->FieldByName("FUNTFANO")->AsInteger(), 2024);
    EXPECT_FALSE(t->lblTempoFuncao->text().isEmpty());
    foto(t.get(), "exameclinico_pagina1.png");

    // The alarm: 150 x 80 blinks, 149 x 99 does not, red stays red.
    EXPECT_TRUE(t->abaTriagem->tmrAlarme->isActive());
    const QColor branco(Qt::white), vermelho(255, 91, 91);
    // The rows form a sequence, each starting from the colour the last one left, so they cannot be
    // reordered. 149 x 99 stays white; 150 x 80 turns red and on the next tick white again; 120 x
    // 100 turns red through the second value alone; 120 x 80 is below both limits and keeps the
    // red it found. The limits are therefore 150 for the first value or 100 for the second.
    struct {
        int pa1, pa2;
        QColor antes, depois;
    } ticks[] = {{149, 99, branco, branco}, {150, 80, branco, vermelho}, {150, 80, vermelho, branco},
        {120, 100, branco, vermelho}, {120, 80, vermelho, vermelho}};
    for (const auto& k : ticks) {
        SCOPED_TRACE(k.pa1 * 1000 + k.pa2);
        defineExa("FEAPA1", k.pa1);
        defineExa("FEAPA2", k.pa2);
        EXPECT_EQ(t->abaTriagem->CorTriagem(), k.antes);
        // One tick is made by calling the timer's handler directly. No events are processed inside
        // the loop, so the real timer cannot slip in a tick of its own and upset the colours.
        t->abaTriagem->tmrAlarmeTimer();
        EXPECT_EQ(t->abaTriagem->CorTriagem(), k.depois);
    }
    foto(t.get(), "exameclinico_alarme.png");

    // "Nada Constatado".
    clica(t->abaTriagem->chkNadaConstatado);
    EXPECT_EQ(exa("FEACICCIRUGICA").toString(), "NADA DIGNO DE NOTA");
    EXPECT_EQ(exa("FEATRONCO").toString(), "NADA CONSTA;");

    // Page 2: yes/no details and the section checks.
    t->pcExame->SetActivePageIndex(1);
    // The alarm timer runs only while the first page is in front. It stops here and is expected to
    // be running again when that page returns at the end of the test.
    EXPECT_FALSE(t->abaTriagem->tmrAlarme->isActive());
    escolhe(t->abaAntecedentes->rgDIP, 0);
    EXPECT_TRUE(t->abaAntecedentes->edtDIPDesc->isEnabled());
    QTest::keyClicks(t->abaAntecedentes->edtDIPDesc, "Hepatite");
    // The Tab key takes the focus out of the edit, so the typed text has reached the field by the
    // time it is read.
    QTest::keyClick(t->abaAntecedentes->edtDIPDesc, Qt::Key_Tab);
    EXPECT_EQ(exa("FEADIPDESC").toString(), "Hepatite");
    // Answering no disables the detail and also sets it to null, so "Hepatite" cannot stay stored
    // behind a negative answer.
    escolhe(t->abaAntecedentes->rgDIP, 1);
    EXPECT_FALSE(t->abaAntecedentes->edtDIPDesc->isEnabled());
    EXPECT_TRUE(exa("FEADIPDESC").isNull());
    // Positive answers are put in first, so that the section's check has something to undo: the
    // yes/no answer becomes 0 and the free text becomes null.
    escolhe(t->abaAntecedentes->rgTabagismo, 0);
    defineExa("FEATABAGISMODESC", "Até 20 Cigarros");
    defineExa("FEAMEDICAMENTO", "Dipirona");
    defineExa("FEADST", 1);
    foto(t.get(), "exameclinico_pagina2.png");
    clica(t->abaAntecedentes->chkNadaHabitos);
    EXPECT_EQ(exa("FEATABAGISMO").toInt(), 0);
    EXPECT_TRUE(exa("FEAMEDICAMENTO").isNull());
    clica(t->abaAntecedentes->chkNadaAntecedentes);
    EXPECT_EQ(exa("FEADST").toInt(), 0);
    clica(t->abaAntecedentes->chkNadaAntecedentes); // unchecking changes nothing
    EXPECT_EQ(exa("FEADST").toInt(), 0);

    // Page 3: the complementary exams reloaded.
    clinico->cdsExaCompAso->Close();
    // The dataset was closed just before, so finding it open proves that this page loads it when
    // it comes to the front. The parameter 2 is the type of the current exam.
    t->pcExame->SetActivePageIndex(2);
    EXPECT_TRUE(clinico->cdsExaCompAso->Active());
    EXPECT_EQ(clinico->cdsExaCompAso->Params().ParamByName("TIPOEXAME").AsInteger(), 2);
    defineExa("FEAAFPHAS", 1);
    clica(t->abaFamiliares->chkNadaFamiliares);
    EXPECT_EQ(exa("FEAAFPHAS").toInt(), 0);
    clinico->cdsExaCompAso->Close();
    // Closed again for the same reason: the reference check reloads the list by itself, now with
    // REFERENCIA set to 1.
    clica(t->chkReferencia);
    EXPECT_TRUE(clinico->cdsExaCompAso->Active());
    EXPECT_EQ(clinico->cdsExaCompAso->Params().ParamByName("REFERENCIA").AsInteger(), 1);
    foto(t.get(), "exameclinico_pagina3.png");
    t->pcExame->SetActivePageIndex(3);
    defineExa("FEAGESTANTE", 1);
    clica(t->abaOcupacional->chkNadaMulher);
    EXPECT_EQ(exa("FEAGESTANTE").toInt(), 0);
    foto(t.get(), "exameclinico_pagina4.png");

    // Page 5: conduct and the balance test; upper case memos.
    t->pcExame->SetActivePageIndex(4);
    EXPECT_EQ(t->abaConduta->chkConduta1->text(), "Apto para o Trabalho");
    // Entries in the conduct text end with a lone CR, not CR LF. Checking appends "Encaminhar ao
    // INSS\r" and unchecking removes the entry together with its CR, so the text returns exactly
    // to "OBSERVAR\r".
    defineExa("FEACONDUTA", "OBSERVAR\r");
    clica(t->abaConduta->chkConduta2);
    EXPECT_EQ(exa("FEACONDUTA").toString(), "OBSERVAR\rEncaminhar ao INSS\r");
    clica(t->abaConduta->chkConduta2);
    EXPECT_EQ(exa("FEACONDUTA").toString(), "OBSERVAR\r");
    defineExa("FEAANAMNESE", "SEM QUEIXAS;");
    clica(t->abaConduta->chkTesteEquilibrio);
    EXPECT_TRUE(t->abaConduta->rgTesteEquilibrio->isEnabled());
    // The chosen result is added to the anamnesis as a sentence after a CR. Unchecking the test
    // takes the sentence out again, but a space is left where the CR was ("SEM QUEIXAS; "), and
    // the result becomes null and its group disabled.
    escolhe(t->abaConduta->rgTesteEquilibrio, 1);
    EXPECT_EQ(exa("FEAANAMNESE").toString(), "SEM QUEIXAS;\rTESTE DE EQUILÍBRIO COM ALTERAÇÕES;");
    clica(t->abaConduta->chkTesteEquilibrio);
    EXPECT_EQ(exa("FEAANAMNESE").toString(), "SEM QUEIXAS; ");
    EXPECT_TRUE(exa("FEATESTEEQUILIBRIORES").isNull());
    EXPECT_FALSE(t->abaConduta->rgTesteEquilibrio->isEnabled());
    t->abaConduta->mmAnamnese->setFocus();
    // The cursor goes to the end so that the letters are added after the existing text. They are
    // typed in lower case and must arrive as capitals.
    t->abaConduta->mmAnamnese->moveCursor(QTextCursor::End);
    QTest::keyClicks(t->abaConduta->mmAnamnese, "ok");
    EXPECT_TRUE(t->abaConduta->mmAnamnese->toPlainText().endsWith("OK"));
    foto(t.get(), "exameclinico_pagina5.png");

    // Page 6: referral and prescription enable their texts.
    t->pcExame->SetActivePageIndex(5);
    // Both flags are set to 0 so that the page starts from a known state whatever the exam holds,
    // and the events are processed so that the controls have followed the flags before they are
    // checked.
    defineExa("FEAENCESPECIALISTA", 0);
    defineExa("FEARECEITAMED", 0);
    QApplication::processEvents();
    EXPECT_FALSE(t->abaEncaminhamento->mmReceita->isEnabled());
    EXPECT_FALSE(t->abaEncaminhamento->edtEspecialista->isEnabled());
    clica(t->abaEncaminhamento->chkEncaminhar);
    EXPECT_TRUE(t->abaEncaminhamento->edtEspecialista->isEnabled());
    EXPECT_TRUE(t->abaEncaminhamento->mmHipotese->isEnabled());
    clica(t->abaEncaminhamento->chkReceituario);
    EXPECT_TRUE(t->abaEncaminhamento->mmReceita->isEnabled());
    foto(t.get(), "exameclinico_pagina6.png");

    // Page 7: recommendation checks.
    t->pcExame->SetActivePageIndex(6);
    // The trailing break is trimmed before the caption is added, so only one CR LF separates the
    // two. Removing the caption leaves that break, which is why the text ends up as it began. The
    // check also keeps its own flag, FEARECASOTRABALTURA.
    defineExa("FEARECOMENDACAOASO", "USAR EPI\r\n");
    clica(t->abaFinalizacao->chksRecomendacao[1]);
    EXPECT_EQ(exa("FEARECOMENDACAOASO").toString(), "USAR EPI\r\nApto para Trabalho em Altura");
    EXPECT_EQ(exa("FEARECASOTRABALTURA").toInt(), 1);
    clica(t->abaFinalizacao->chksRecomendacao[1]);
    EXPECT_EQ(exa("FEARECOMENDACAOASO").toString(), "USAR EPI\r\n");
    foto(t.get(), "exameclinico_pagina7.png");
    t->pcExame->SetActivePageIndex(0);
    EXPECT_TRUE(t->abaTriagem->tmrAlarme->isActive());
    t->close();
}

// Every page of the exam form, with the exam being edited and with it only
// shown (the row not in edit), each page brought to the front by its title
// button as the physician does.
TEST_F(ExameClinico, EveryPageEditedAndShown)
{
    abreRegistro();
    selecionaExame(2);
    // The edit round comes first. The second one cancels whatever is pending, because the form has
    // to be built on a row in Browse to show the exam without editing it.
    for (const bool editando : {true, false}) {
        SCOPED_TRACE(editando);
        if (editando)
            clinico->cdsExaClinico->Edit();
        else if (clinico->cdsExaClinico->State() != DataSetState::Browse)
            clinico->cdsExaClinico->Cancel();
        auto t = std::make_unique<TfrmFunExaClinico>();
        t->show();
        QApplication::processEvents();
        for (int i = 0; i < t->paginas.size(); ++i) {
            // The title buttons are found by object name and numbered from 1, while pages are
            // indexed from 0: btnAba1 must bring up page 0. A missing button ends the test here
            // rather than being clicked as a null pointer.
            auto* aba = t->findChild<QAbstractButton*>(QStringLiteral("btnAba%1").arg(i + 1));
            ASSERT_NE(aba, nullptr);
            clica(aba);
            EXPECT_EQ(t->pcExame->ActivePageIndex(), i);
            foto(t.get(),
                qPrintable(QStringLiteral("exameclinico_%1_pagina%2.png")
                               .arg(editando ? QStringLiteral("edicao") : QStringLiteral("consulta"))
                               .arg(i + 1)));
        }
        clica(t->findChild<QAbstractButton*>(QStringLiteral("btnAba1")));
        t->close();
    }
}

// A new exam's ASO recommendation, typed by the physician after a click in
// the memo, is stored as typed: with no ASO phrases for the company there is
// no empty first line ahead of it; the phrases, when there are, stay its first line.
TEST_F(ExameClinico, NewExamsRecommendationHoldsWhatWasTyped)
{
    struct Caso {
        const char* frases;
        const char* gravado;
    } casos[] = {
        {"", "USAR PROTETOR AURICULAR"},
        // The memo writes in capitals.
        {"Apto para trabalho em altura", "APTO PARA TRABALHO EM ALTURA\nUSAR PROTETOR AURICULAR"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.frases);
        // The company's phrases are set from the case and the other source, NUCASOOBS, is cleared
        // by the next statement, so only the case's own text can appear in the recommendation.
        server->db().exec(
            QStringLiteral("UPDATE EMPRESA SET EMPASOOBS = ? WHERE EMPCODIGO = 1"), {QString::fromUtf8(c.frases)});
        server->db().exec(QStringLiteral("UPDATE NUCLEO SET NUCASOOBS = NULL"));
        abreRegistro();
        bool digitou = false;
        QuandoModal("frmFunExaClinicoSelMedico", [&](QWidget* w) {
            auto* d = qobject_cast<TfrmFunExaClinicoSelMedico*>(w);
            escolhe(d->rgTipoExame, 1);
            d->edtProCodigo->setFocus();
            QTest::keyClicks(d->edtProCodigo, "1");
            QTest::keyClick(d->edtProCodigo, Qt::Key_Return);
            defineExa("FEADATA", QDateTime(kHoje, QTime(0, 0)));
            d->deDataCadastroExit();
            // The exam form opens from "Continuar" while the first dialog is still in its modal
            // loop, so its handler is armed inside the first one's, ahead of that click.
            QuandoModal("frmFunExaClinico", [&](QWidget* w2) {
                auto* t = qobject_cast<TfrmFunExaClinico*>(w2);
                t->pcExame->SetActivePageIndex(6);
                QApplication::processEvents();
                // A click under the text, where the physician starts to write.
                QWidget* area = t->abaFinalizacao->mmRecomendacao->viewport();
                // Mouse events of a text area go to its viewport. The point lies 6 pixels above
                // its lower edge, below the written lines, so the cursor goes to the last line and
                // the typing follows the phrases instead of splitting them. The events processed
                // after the page switch give the memo its size before the height is used.
                QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(30, area->height() - 6));
                QApplication::processEvents();
                EXPECT_TRUE(t->abaFinalizacao->mmRecomendacao->hasFocus());
                QTest::keyClicks(t->abaFinalizacao->mmRecomendacao, "usar protetor auricular");
                foto(t, "exameclinico_recomendacao_digitada.png");
                digitou = true;
                clica(t->abaFinalizacao->btnFinalizar);
                // Both windows are closed if they are still open, the inner one here and the outer
                // one after "Continuar", so that a refused save is reported and neither modal loop
                // keeps the test waiting.
                if (t->isVisible()) {
                    ADD_FAILURE() << caixas.texts().join("|").toStdString();
                    t->Close();
                }
            });
            clica(d->btnContinuar);
            if (d->isVisible())
                d->Close();
        });
        form->abaExames->btnIncExaClinico->click();
        EXPECT_TRUE(digitou);
        const QString gravado = banco("SELECT FEARECOMENDACAOASO FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1 AND "
                                      "FEADATA LIKE '2026-12-16%'")
                                    .toString();
        EXPECT_EQ(gravado, QString::fromUtf8(c.gravado));
        EXPECT_FALSE(gravado.startsWith(QLatin1Char('\n')));
        // The saved exam is deleted so that the next case, which uses the same date, finds only
        // its own row in the query above.
        server->db().exec(
            QStringLiteral("DELETE FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1 AND FEADATA LIKE '2026-12-16%'"));
        form.reset();
    }
    // Blank phrases give no line at all, which is what keeps an empty first line out of the
    // recommendation. Other phrases end in exactly one CR LF, and one already there is not
    // doubled.
    EXPECT_EQ(LinhaFrasesASO(""), "");
    EXPECT_EQ(LinhaFrasesASO("  "), "");
    EXPECT_EQ(LinhaFrasesASO("Uso de EPI"), "Uso de EPI\r\n");
    EXPECT_EQ(LinhaFrasesASO("Uso de EPI\r\n"), "Uso de EPI\r\n");
}

// "Finalizar": the saved exam found by its code, printed as the parameters say.
TEST_F(ExameClinico, FinalizarPrintsTheSavedExam)
{
    // The ASO is printed for results 1 and 2 but not for 4, while the referral and the
    // prescription depend only on their own flags. The expected lists are also in printing order:
    // ASO, referral, prescription.
    struct {
        int resultado;
        bool encaminha, receita;
        QStringList esperado;
    } casos[] = {
        {2, false, false, {"ASO ASO=1 FICHA=0 MODO=D PAGINAS=1,2 FEACODIGO=1"}},
        {1, true, false, {"ASO ASO=1 FICHA=0 MODO=D PAGINAS=1,2 FEACODIGO=1", "Encaminhamento.fr3 MODO=D COPIAS=2"}},
        {4, true, true, {"Encaminhamento.fr3 MODO=D COPIAS=2", "Receituario.fr3 MODO=D COPIAS=2"}},
    };
    // Exam 1, whose registration and realisation dates differ; exam 2 was done later.
    server->db().exec(
        QStringLiteral("UPDATE FUNEXAMECLINICO SET FEADATAREALIZADO = '2025-06-10T00:00:00' WHERE FEACODIGO = 1"));
    abreRegistro();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resultado);
        impressos.clear();
        selecionaExame(1);
        auto t = abreExame();
        // The values are set after the form is built but before the last page exists, so
        // "Finalizar" has to take them from the exam row.
        defineExa("FEARESULTADO", c.resultado);
        defineExa("FEAENCESPECIALISTA", c.encaminha ? 1 : 0);
        defineExa("FEARECEITAMED", c.receita ? 1 : 0);
        caixas.clear();
        paginaFinal(t.get())->btnFinalizar->click();
        // value(0) gives an empty entry when no box was shown, so a missing question fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(caixas.shown().value(0).text, "Imprimir o Exame Clínico?");
        // The ASO entry carries the code of the row that is current while printing. FEACODIGO=1
        // therefore shows that, after the save, the form went back to the exam being finished and
        // not to exam 2.
        EXPECT_EQ(impressos, c.esperado);
        EXPECT_EQ(t->ModalResult(), qv::ui::mrOk);
        EXPECT_EQ(banco("SELECT FEARESULTADO FROM FUNEXAMECLINICO WHERE FEACODIGO = 1").toInt(), c.resultado);
    }
    // The page list and the clinical record from the núcleo's parameters.
    server->db().exec(QStringLiteral("UPDATE NUCPARAMETRO SET PARVARCHAR = '' WHERE PARNOME = 'ASO_PAG_IMP'"));
    // With the page list blank the print falls back to pages 1,2, and with this parameter on the
    // clinical record goes in the same request, as FICHA=1, not in a second one.
    server->db().exec(QStringLiteral("UPDATE NUCPARAMETRO SET PARLOGICO = 1 WHERE PARNOME = 'ASO_IMP_FICHA'"));
    impressos.clear();
    selecionaExame(2);
    auto t = abreExame();
    defineExa("FEARESULTADO", 2);
    defineExa("FEAENCESPECIALISTA", 0);
    defineExa("FEARECEITAMED", 0);
    paginaFinal(t.get())->btnFinalizar->click();
    EXPECT_EQ(impressos, QStringList{"ASO ASO=1 FICHA=1 MODO=D PAGINAS=1,2 FEACODIGO=2"});
    // "Visualizar Ficha Clínica": the clinical record in preview.
    impressos.clear();
    // The new form is built before the assignment destroys the finished one, so for a moment both
    // exist on the same exam row.
    t = abreExame();
    paginaFinal(t.get())->btnVisualizarFicha->click();
    // The preview is told apart by MODO=V where "Finalizar" sends D. It asks for the record
    // without the ASO and gives no page list.
    EXPECT_EQ(impressos, QStringList{"ASO ASO=0 FICHA=1 MODO=V PAGINAS= FEACODIGO=2"});
    t->close();
}

// Without the printing routines "Finalizar" still saves and says they are missing.
TEST_F(ExameClinico, FinalizarWithoutPrintingSaysSo)
{
    // Takes out the routine that SetUp registered. SetUp runs for each test and registers it
    // again, so other tests are not affected.
    qv::core::EsqueceRegistro(QStringLiteral("ImprimirASO"));
    abreRegistro();
    selecionaExame(2);
    auto t = abreExame();
    defineExa("FEARESULTADO", 2);
    paginaFinal(t.get())->btnFinalizar->click();
    EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("ImprimirASO"));
    // The save comes before the printing and does not depend on it: the result is on the server
    // although the last message says that the routine is unavailable.
    EXPECT_EQ(banco("SELECT FEARESULTADO FROM FUNEXAMECLINICO WHERE FEACODIGO = 2").toInt(), 2);
}

// The exam's doctor chosen among the company's physicians: the search's row
// becomes the exam's doctor; a cancelled search leaves the exam alone.
TEST_F(ExameClinico, DoctorSearchThroughTheCompanysPhysicians)
{
    abreRegistro();
    selecionaExame(2);
    // The row is put in edit first because the search writes the chosen doctor's code and name
    // into it. The dialog itself is shown without a modal loop, so only the search blocks.
    clinico->cdsExaClinico->Edit();
    TfrmFunExaClinicoSelMedico d;
    d.show();
    QApplication::processEvents();
    const QVariant antes = exa("PROCODIGO");
    QStringList medicos;
    QuandoModal("frmPesqEmpMedico", [&](QWidget* w) {
        auto* p = qobject_cast<TfrmPesqEmpMedico*>(w);
        // The names are read while the search is still open, and it is cancelled straight after,
        // so this first pass checks both the list and that PROCODIGO keeps its value.
        medicos = registrotest::Servidor::coluna(p->dsDados->DataSet(), "PRONOME");
        clica(p->btnCancelar);
    });
    clica(d.btnPesqMedico);
    EXPECT_EQ(medicos, QStringList({"Ana Beatriz Souza", "Clínica Saúde Ocupacional Ltda"}));
    EXPECT_EQ(exa("PROCODIGO"), antes);

    QuandoModal("frmPesqEmpMedico", [](QWidget* w) {
        auto* p = qobject_cast<TfrmPesqEmpMedico*>(w);
        TClientDataSet* ds = p->dsDados->DataSet();
        ASSERT_TRUE(ds->Locate("PRONOME", QStringLiteral("Ana Beatriz Souza")));
        auto* g = p->grdDados;
        const int r = g->GridModel()->rowOf(ds->RecNo() - 1);
        const QRect celula = g->visualRect(g->model()->index(r, 0));
        // The single click makes the row current and the double click chooses it. If the search is
        // still open after that, OK confirms the same row, so the test accepts either way of
        // choosing.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, celula.center());
        QApplication::processEvents();
        if (p->isVisible())
            clica(p->btnOK);
    });
    clica(d.btnPesqMedico);
    EXPECT_EQ(exa("PROCODIGO").toInt(), 901);
    EXPECT_EQ(exa("PRONOME").toString(), "Ana Beatriz Souza");
    EXPECT_EQ(d.edtProNome->text(), "Ana Beatriz Souza");
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
    d.btnCancelarClick();
}

// A new anamnesis appended inside the employee's row answers "no" to every
// question once saved, the questions without a box on the form included.
TEST_F(ExameClinico, NewAnamnesisSavesEveryAnswerAsNo)
{
    abreRegistro();
    selecionaExame(2);
    server->db().exec(QStringLiteral("DELETE FROM FUNANAMNESE WHERE FUNCODIGO = 1"));
    // The rows were deleted directly on the server, while the open register still holds the ones
    // it loaded. The employee is loaded again and the exam selected again before a new anamnesis
    // is asked for.
    form->AbreFuncionario(1);
    selecionaExame(2);
    clinico->cdsExaClinico->Edit();
    {
        TfrmFunExaClinicoSelMedico d;
        // "Gravar" is pressed without touching a single box, so every 0 found later comes from the
        // form's own defaults.
        QuandoModal("frmFunAnamnese", [](QWidget* w) { qobject_cast<TfrmFunAnamnese*>(w)->btnGravar->click(); });
        d.btnAnamneseClick();
    }
    EXPECT_EQ(caixas.texts(), QStringList());
    const auto linhas = server->db().query(QStringLiteral("SELECT * FROM FUNANAMNESE WHERE FUNCODIGO = 1"));
    ASSERT_EQ(linhas.size(), 1);
    // The column names come from SQLite in table order, the same order as SELECT *, so name and
    // value are paired by position. The size check stops the test if the two lists ever differ.
    const auto nomes = server->db().query(QStringLiteral("SELECT name FROM pragma_table_info('FUNANAMNESE')"));
    ASSERT_EQ(nomes.size(), linhas[0].size());
    QStringList nulas;
    for (int i = 0; i < nomes.size(); ++i) {
        const QString c = nomes[i][0].toString();
        if (c == QLatin1String("FEADUM") || c == QLatin1String("ASSINA") || c == QLatin1String("FEACODIGO")
            || c == QLatin1String("FUNCODIGO") || c == QLatin1String("FEADATA"))
            continue;
        // Null fails as well as 1: an answer must be stored as an explicit 0. Offending columns
        // are gathered as name=value, so one run names them all.
        if (linhas[0][i].isNull() || linhas[0][i].toInt() != 0)
            nulas << c + QLatin1Char('=') + linhas[0][i].toString();
    }
    EXPECT_TRUE(nulas.isEmpty()) << nulas.join(' ').toStdString();
    // Read back inside the employee's row, as the form shows it again.
    form->AbreFuncionario(1);
    TClientDataSet* an = clinico->cdsFunAnamnese;
    ASSERT_EQ(an->RecordCount(), 1);
    an->First();
    QStringList lidas;
    for (int i = 0; i < an->FieldCount(); ++i) {
        const qv::data::TField* f = an->Field(i);
        // The same rule, read through the client dataset after a reload. Only fields starting with
        // FEA are looked at, minus the ones that hold no answer, and the names left in the list
        // are the ones that failed.
        if (f->FieldName().startsWith(QLatin1String("FEA")) && f->FieldName() != QLatin1String("FEADUM")
            && f->FieldName() != QLatin1String("FEADATA") && f->FieldName() != QLatin1String("FEACODIGO")
            && (f->IsNull() || f->AsInteger() != 0))
            lidas << f->FieldName();
    }
    EXPECT_TRUE(lidas.isEmpty()) << lidas.join(' ').toStdString();
}

TEST_F(ExameClinico, AnamnesisHistoryAndTriage)
{
    abreRegistro();
    selecionaExame(2);
    // The anamnesis of the exam's date: a new one, saved; then cancelled changes.
    clinico->cdsExaClinico->Edit();
    {
        TfrmFunExaClinicoSelMedico d;
        QuandoModal("frmFunAnamnese", [this](QWidget* w) {
            auto* a = qobject_cast<TfrmFunAnamnese*>(w);
            EXPECT_EQ(a->lblFuncionario->text(), "João Carlos da Silva");
            EXPECT_EQ(a->chkPerguntas.size(), 35);
            // Boxes 0 and 10 belong to FEAACIDENTE and FEADIABETES, which the query below joins
            // into "11". COALESCE turns a null into "-", since a null would otherwise wipe out the
            // whole joined text. FEADATA is compared here as day/month/year text, unlike the
            // exam's own date.
            clica(a->chkPerguntas[0]);
            clica(a->chkPerguntas[10]);
            foto(a, "exameclinico_anamnese.png");
            a->btnGravar->click();
        });
        d.btnAnamneseClick();
    }
    EXPECT_EQ(caixas.texts(), QStringList());
    EXPECT_EQ(
        banco(
            "SELECT COALESCE(FEAACIDENTE, '-') || COALESCE(FEADIABETES, '-') FROM FUNANAMNESE WHERE FUNCODIGO = 1 AND "
            "FEADATA = '10/06/2025'")
            .toString(),
        "11");
    clinico->cdsExaClinico->Edit();
    {
        TfrmFunExaClinicoSelMedico d;
        QuandoModal("frmFunAnamnese", [](QWidget* w) {
            auto* a = qobject_cast<TfrmFunAnamnese*>(w);
            // The same exam opens the anamnesis saved before, with its first box still checked,
            // and not a new one. Box 1 is then changed and cancelled, so the server must still
            // hold 0 for FEACORINPA and a single row for that date.
            EXPECT_TRUE(a->chkPerguntas[0]->isChecked());
            clica(a->chkPerguntas[1]);
            a->btnCancelar->click();
        });
        d.btnAnamneseClick();
    }
    EXPECT_EQ(banco("SELECT FEACORINPA FROM FUNANAMNESE WHERE FUNCODIGO = 1 AND FEADATA = '10/06/2025'").toInt(), 0);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNANAMNESE WHERE FUNCODIGO = 1 AND FEADATA = '10/06/2025'").toInt(), 1);

    // The history leaves the current exam out; a double click previews the record.
    {
        selecionaExame(2);
        TfrmHistoricoClinico h;
        h.show();
        QApplication::processEvents();
        EXPECT_EQ(registrotest::Servidor::coluna(clinico->cdsImpExaClinico, "FEACODIGO"), QStringList{"1"});
        foto(&h, "exameclinico_historico.png");
        impressos.clear();
        emit h.grdHistorico->OnDblClick();
        EXPECT_EQ(impressos, QStringList{"ASO ASO=0 FICHA=1 MODO=V PAGINAS= FEACODIGO=2"});
        h.close();
        // The history leaves out the current exam with a filter on a dataset of the shared module,
        // so closing has to take the filter off or the next user of that dataset would miss rows.
        EXPECT_FALSE(clinico->cdsImpExaClinico->Filtered());
    }

    // Triage: confirmed and cancelled.
    TClientDataSet* tri = clinico->cdsTriagem;
    qv::registry::Reabre(tri, {{"ATECODIGO", 987}});
    tri->Append();
    // The dialog edits whatever cdsTriagem row is current, so the caller appends it and fills in
    // its keys beforehand. The test types only the two pressures.
    tri->FieldByName("ATECODIGO")->SetAsInteger(987);
    tri->FieldByName("NUCCODIGO")->SetAsInteger(1);
    tri->FieldByName("FUNCODIGO")->SetAsInteger(1);
    {
        TfrmAteTriagem d;
        d.lblFuncionario->setText("João Carlos da Silva");
        QuandoModal("frmAteTriagem", [this](QWidget* w) {
            auto* d = qobject_cast<TfrmAteTriagem*>(w);
            auto* pa1 = d->findChild<QLineEdit*>("edtTriPA1");
            QTest::keyClicks(pa1, "130");
            QTest::keyClick(pa1, Qt::Key_Tab);
            auto* pa2 = d->findChild<QLineEdit*>("edtTriPA2");
            QTest::keyClicks(pa2, "85");
            QTest::keyClick(pa2, Qt::Key_Tab);
            foto(d, "exameclinico_triagem.png");
            d->btnConfirmar->click();
        });
        // ShowModal blocks until the dialog closes, so the handler that fills it in and confirms
        // is armed first. Afterwards "130x85" is read from the server, which shows that confirming
        // saves the row and does not just post it locally.
        EXPECT_EQ(d.ShowModal(), qv::ui::mrOk);
    }
    EXPECT_EQ(banco("SELECT TRIPA1 || 'x' || TRIPA2 FROM ATETRIAGEM WHERE ATECODIGO = 987").toString(), "130x85");
    tri->Edit();
    {
        TfrmAteTriagem d;
        QuandoModal("frmAteTriagem", [](QWidget* w) {
            auto* d = qobject_cast<TfrmAteTriagem*>(w);
            auto* pa1 = d->findChild<QLineEdit*>("edtTriPA1");
            // The saved 130 is selected so that the typed 200 replaces it instead of joining it.
            // The Tab puts 200 in the field, which gives the cancel a real change to undo.
            pa1->selectAll();
            QTest::keyClicks(pa1, "200");
            QTest::keyClick(pa1, Qt::Key_Tab);
            d->btnCancelar->click();
        });
        EXPECT_NE(d.ShowModal(), qv::ui::mrOk);
    }
    // Cancelling has to undo the change in the client row as well as keep it from the server, so
    // both are read and both must still say 130.
    EXPECT_EQ(tri->FieldByName("TRIPA1")->AsInteger(), 130);
    EXPECT_EQ(banco("SELECT TRIPA1 FROM ATETRIAGEM WHERE ATECODIGO = 987").toInt(), 130);
}
