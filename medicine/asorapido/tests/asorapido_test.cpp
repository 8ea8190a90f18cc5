// The quick ASO against the stand-in: the dialog from a scheduling of the demo
// day (Beatriz, scheduling 13, with two exams booked on the portal) and from the
// employee register by name, driven through its widgets, and what the server
// stored afterwards.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmClinicoClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/asorapido/asorapido.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exames/pesqexame.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/remote/errors.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

using qv::data::TClientDataSet;
using registrotest::Como;
using registrotest::QuandoModal;

namespace {

// Every date expectation hangs on this day: the clock is set to it, the schedulings are issued for
// it, and the date edits are expected to open on it.
const QDate kDia(2026, 12, 18);

// Fixture shared by the tests that need a server. SetUp completes the employee's exam
// requirements. The helpers then drive the dialog through its grid and edits, as a user would, and
// sql, banco and linhas go straight to the database, so what was stored is checked without relying
// on the dialog.
class AsoRapido : public medicinetest::Clinico {
protected:
    AsoRapido() : Clinico(QDateTime(kDia, QTime(9, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the lines below would go on with a server that may not have started.
        if (HasFatalFailure())
            return;
        acesso.Suporte = true;
        acesso.Instala();
        // Beatriz (company 4) works as a welder: GHE 1 asks the blood count
        // (a clinical-kind exam here), audiometry (authorised) and visual
        // acuity (not authorised) for a periodic exam.
        sql("UPDATE FUNPROFISSIOGRAFIA SET FCOCODIGO = 1 WHERE FUNCODIGO = 8");
        // Periodicity 12 is deliberately different from the 6 of the earlier audiometry record in
        // the first test, which is how that test sees the value being replaced.
        sql("INSERT INTO GHEEXAME (GHECODIGO, EXACODIGO, EXAPERIODICIDADE, EXAADMISSIONAL, EXAPERIODICO, "
            "EXADEMISSIONAL, EXARETTRAB, EXAMUDRISCO) VALUES (1, 501, 12, 1, 1, 0, 1, 1)");
        sql("INSERT INTO GHEEXAME (GHECODIGO, EXACODIGO, EXAPERIODICIDADE, EXAADMISSIONAL, EXAPERIODICO, "
            "EXADEMISSIONAL, EXARETTRAB, EXAMUDRISCO) VALUES (1, 502, 24, 1, 1, 0, 0, 1)");
        sql("INSERT INTO EMPEXAME (EMPCODIGO, EXACODIGO, EXAAUTORIZA) VALUES (4, 501, 1)");
        // Not authorised means not ticked by the PCMSO alone. Exam 502 still shows as ticked in
        // the tests from scheduling 13, because the portal booked it as well.
        sql("INSERT INTO EMPEXAME (EMPCODIGO, EXACODIGO, EXAAUTORIZA) VALUES (4, 502, 0)");
    }
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    QVariant banco(const QString& texto, const QVariantList& v = {}) { return server->db().scalar(texto, v); }
    // Flattens each row to one string so that whole results compare as a list. A NULL becomes "-",
    // which keeps it distinct from an empty text: "501|3|12|-|2026-11-10" is an exam with no
    // scheduling code.
    QStringList linhas(const QString& texto, const QVariantList& v = {})
    {
        QStringList out;
        for (const QVariantList& l : server->db().query(texto, v)) {
            QStringList c;
            for (const QVariant& x : l)
                c << (x.isNull() ? QStringLiteral("-") : x.toString());
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }

    // The grid's rows as "exam:tick:pcmso/portal".
    static QStringList lista(TfrmGeraASORapido* f)
    {
        // Reads through the grid and not the dataset, so the expected lists also fix the order of
        // the rows on screen. "502:S:PW" is exam 502, ticked, from both sources; "505:S:" comes
        // from neither.
        QStringList out;
        auto* g = f->dbgExames;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << QStringLiteral("%1:%2:%3%4")
                       .arg(g->Valor(r, QStringLiteral("EXACODIGO")).toString(),
                           g->Valor(r, QStringLiteral("SELECIONADO")).toString(),
                           g->Valor(r, QStringLiteral("EXAPCMSO")).toBool() ? QStringLiteral("P") : QString(),
                           g->Valor(r, QStringLiteral("EXAPORTAL")).toBool() ? QStringLiteral("W") : QString());
        return out;
    }
    static int linha(TfrmGeraASORapido* f, int exame)
    {
        auto* g = f->dbgExames;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QStringLiteral("EXACODIGO")).toInt() == exame)
                return r;
        // Callers must check for -1 before they build a model index from the row.
        return -1;
    }
    // Space on the exam's tick cell.
    static void alterna(TfrmGeraASORapido* f, int exame)
    {
        const int r = linha(f, exame);
        // A failed ASSERT leaves only this helper, not the test. The test carries on with the exam
        // untouched, and later expectations may fail as a consequence.
        ASSERT_GE(r, 0) << exame;
        f->dbgExames->setFocus();
        f->dbgExames->setCurrentIndex(f->dbgExames->model()->index(r, 0));
        QTest::keyClick(f->dbgExames, Qt::Key_Space);
        QApplication::processEvents();
    }
    // Picks the professional of the exam's row in the cell's list.
    static void prestador(TfrmGeraASORapido* f, int exame, const QString& nome)
    {
        const int r = linha(f, exame);
        ASSERT_GE(r, 0) << exame;
        // Column 3 holds the professional. The check of PRONOME at the end would expose a change
        // in the column order.
        const QModelIndex i = f->dbgExames->model()->index(r, 3);
        f->dbgExames->setCurrentIndex(i);
        f->dbgExames->edit(i);
        QApplication::processEvents();
        QComboBox* c = nullptr;
        // The editor is a child of the grid, found by object name. One closed earlier can linger
        // hidden until its deferred deletion, so only a visible combo box is accepted.
        for (QComboBox* x : f->dbgExames->findChildren<QComboBox*>(QStringLiteral("cbProfissional")))
            if (x->isVisible())
                c = x;
        ASSERT_NE(c, nullptr);
        const int k = c->findText(nome);
        ASSERT_GE(k, 0) << nome.toStdString();
        c->setCurrentIndex(k);
        // Qt emits activated only for a choice made by the user; setCurrentIndex alone does not.
        // The signal is therefore raised by hand, so that code listening for a user's choice runs.
        emit c->activated(k);
        QApplication::processEvents();
        // Read back from the grid, which proves the choice reached the row and not just the combo
        // box.
        EXPECT_EQ(f->dbgExames->Valor(r, QStringLiteral("PRONOME")).toString(), nome);
    }
    // Replaces the whole content with key events, so the edit's own input handling runs as it does
    // for a user. Clearing first matters for the date edits, which open already filled.
    static void digita(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
    // The dialog is modal, so this returns only once it is closed: the QuandoModal handler that
    // drives it must be registered before the call. The marker text in retorno shows that the
    // output argument is left untouched.
    bool emite(int funcionario, int tipo, const QDate& data, int atendimento)
    {
        QString retorno = QStringLiteral("intacto");
        const bool r = TfrmGeraASORapido::EmitirASOAtendimento(funcionario, tipo, data, atendimento, false, retorno);
        EXPECT_EQ(retorno, "intacto");
        return r;
    }
    void foto(QWidget* w, const char* nome)
    {
        // Lets pending layout and paint events run first, so the picture shows the current state.
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }

    // Collects message texts for the whole test. They accumulate, so a test that checks several
    // refusals in turn clears it after each one and reads entry 0. An empty list at the end means
    // nothing was refused.
    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
};

} // namespace

// Uses no fixture, because the parser works on a JSON value alone.
TEST(AsoRapidoPortal, TheServersListReadStrictly)
{
    using qv::medicine::LeExamesPortal;
    const QJsonArray dois{QJsonObject{{"exaCodigo", 502}, {"exaNomeComercial", "Acuidade Visual"}, {"exaAteTipo", 1}},
        QJsonObject{{"exaCodigo", 504}, {"exaNomeComercial", QString(150, QLatin1Char('x'))}, {"exaAteTipo", 4}}};
    auto lidos = LeExamesPortal(dois);
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_EQ(lidos[0].codigo, 502);
    EXPECT_EQ(lidos[0].ateTipo, 1);
    EXPECT_EQ(lidos[1].nome.size(), 100);
    // The wrapped form gives the same two exams, and the extra "ownsObjects" key does no harm.
    EXPECT_EQ(LeExamesPortal(QJsonObject{{"ownsObjects", true}, {"items", dois}}).size(), 2);
    // Null and an empty array both mean that nothing is booked; they are not errors.
    EXPECT_TRUE(LeExamesPortal(QJsonValue(QJsonValue::Null)).isEmpty());
    EXPECT_TRUE(LeExamesPortal(QJsonArray()).isEmpty());
    QJsonArray muitos;
    // 501 entries, one above the limit of 500.
    for (int i = 1; i <= 501; ++i)
        muitos.append(QJsonObject{{"exaCodigo", i}});
    // The four refusals are too many entries, a bare string, an array element that is not an
    // object, and a code of 0.
    for (const QJsonValue& ruim : {QJsonValue(muitos), QJsonValue(QStringLiteral("502")),
             QJsonValue(QJsonArray{QJsonValue(3)}), QJsonValue(QJsonArray{QJsonObject{{"exaCodigo", 0}}})}) {
        EXPECT_THROW(LeExamesPortal(ruim), std::runtime_error);
    }
}

TEST_F(AsoRapido, FromTheSchedulingWritesTheASOAndReusesItTheSecondTime)
{
    // Beatriz had her audiometry on 10/11/2026: the periodic ASO takes it over.
    sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, FEADTENCAMINHADO, "
        "FEADTREALIZADO, FEAREALIZADO, FEAPERIODICIDADE) VALUES (25040, 8, 3, 501, '2026-11-10T00:00:00', "
        "'2026-11-10T00:00:00', 1, 6)");
    // Filled inside the handler but compared after the dialog has closed. The second pass reuses
    // it.
    QStringList vistos;
    QuandoModal(QStringLiteral("frmGeraASORapido"), [&](QWidget* w) {
        auto* f = Como<TfrmGeraASORapido>(w);
        EXPECT_EQ(f->windowTitle(), "Gerar ASO Rápido");
        EXPECT_EQ(f->edtFuncionario->text(), "Beatriz Nogueira Alves");
        EXPECT_TRUE(f->pnlTipoExame->isHidden());
        EXPECT_TRUE(f->edtCodMedico->text().isEmpty());
        // PCMSO exams ticked by their authorisation; the portal's ticked, the
        // one also in the PCMSO marked so, the other added.
        vistos = lista(f);
        foto(f, "asorapido_agendamento.png");
        alterna(f, 503); // a clinical-kind row ticked: never a complementary exam
        // Exams 502, 504 and 503 are ticked and have no professional yet, which Gravar would
        // refuse. 501 needs no choice here because its earlier record already names professional
        // 3.
        prestador(f, 502, QStringLiteral("Carlos Eduardo Lima"));
        prestador(f, 504, QStringLiteral("Laboratório Análises Vida Ltda"));
        prestador(f, 503, QStringLiteral("Carlos Eduardo Lima"));
        digita(f->edtCodMedico, "2");
        f->btnGravar->click();
        // A refused Gravar leaves the dialog open and emite would never return. Cancelling lets
        // the test fail on its expectations instead of hanging.
        if (f->isVisible())
            f->btnCancelar->click();
    });
    EXPECT_TRUE(emite(8, 2, kDia, 13));
    // The PCMSO rows come first and the portal-only exam 504 is appended. 503 is listed unticked,
    // and 502 is one row carrying both marks, not two rows.
    EXPECT_EQ(vistos, QStringList({"502:S:PW", "503:N:P", "501:S:P", "504:S:W"}));
    EXPECT_EQ(caixas.texts(), QStringList());

    const QStringList clinicos
        = linhas(QStringLiteral("SELECT FEACODIGO, PROCODIGO, FEATIPOEXAME, ATECODIGO, "
                                "substr(FEADATA, 1, 10) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 8"));
    // Fatal, since the lines below index the first row.
    ASSERT_EQ(clinicos.size(), 1);
    // The code of the clinical exam is kept as the key for the FUNASO queries, here and after the
    // second pass.
    const QString aso = clinicos[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(clinicos[0].section(QLatin1Char('|'), 1), "2|2|13|2026-12-18");
    // The audiometry kept its record and took the PCMSO's periodicity; two new exams.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EXACODIGO, PROCODIGO, FEAPERIODICIDADE, ATECODIGO, "
                                    "substr(FEADTREALIZADO, 1, 10) FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 8 "
                                    "ORDER BY EXACODIGO")),
        QStringList({"501|3|12|-|2026-11-10", "502|3|24|13|2026-12-18", "504|4|12|13|2026-12-18"}));
    // The links cover the reused audiometry as well as the two new exams. 503 is absent although
    // it was ticked.
    EXPECT_EQ(linhas(QStringLiteral("SELECT c.EXACODIGO FROM FUNASO a JOIN FUNEXAMECOMPLEMENTAR c ON c.FEACODIGO = "
                                    "a.FEACODIGOCOMPL WHERE a.FEACODIGOCLINICO = ? ORDER BY c.EXACODIGO"),
                  {aso}),
        QStringList({"501", "502", "504"}));

    // Again: the clinical exam is reused with its physician, its exams are the
    // linked ones; nothing ticked leaves the ASO without links.
    QuandoModal(QStringLiteral("frmGeraASORapido"), [&](QWidget* w) {
        auto* f = Como<TfrmGeraASORapido>(w);
        EXPECT_EQ(f->edtCodMedico->text(), "2");
        EXPECT_EQ(f->edtNomeMedico->text(), "Ana Paula Ribeiro");
        // 503 has no link to the ASO, so it is missing from this second list.
        vistos = lista(f);
        // All three rows open ticked, so one Space on each unticks it.
        for (int e : {501, 502, 504})
            alterna(f, e);
        f->btnGravar->click();
        if (f->isVisible())
            f->btnCancelar->click();
    });
    EXPECT_TRUE(emite(8, 2, kDia, 13));
    EXPECT_EQ(vistos, QStringList({"501:S:P", "502:S:PW", "504:S:PW"}));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 8")).toInt(), 1);
    // Unticking removes the links only; the count at the end of the test shows that the three
    // complementary exams are still stored.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNASO WHERE FEACODIGOCLINICO = ?"), {aso}).toInt(), 0);
    EXPECT_EQ(caixas.texts(), QStringList());

    // Cancelled, nothing is written.
    QuandoModal(
        QStringLiteral("frmGeraASORapido"), [&](QWidget* w) { Como<TfrmGeraASORapido>(w)->btnCancelar->click(); });
    EXPECT_TRUE(emite(8, 2, kDia, 13));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 8")).toInt(), 3);
}

TEST_F(AsoRapido, GravarChecksInOrderAndAddsExamsFromTheSearch)
{
    // The company's December is billed: the date of the record is refused first.
    sql("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL, FATVALOR) VALUES (4, "
        "'2026-12-01T00:00:00', '2026-12-31T00:00:00', 100)");
    // One entry per attempt, compared in a single list at the end, so the order of the checks is
    // tested along with their texts.
    QStringList passos;
    QuandoModal(QStringLiteral("frmGeraASORapido"), [&](QWidget* w) {
        auto* f = Como<TfrmGeraASORapido>(w);
        // At this point the physician and the professionals are missing too, so getting the
        // billing message proves that this check comes first.
        f->btnGravar->click();
        passos << caixas.texts().value(0);
        caixas.clear();
        // Removed while the dialog is open: the next click gets past the billing check, so Gravar
        // reads the billing anew each time.
        sql("DELETE FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = 4");
        f->btnGravar->click(); // no physician
        passos << caixas.texts().value(0);
        caixas.clear();
        // CodigoMedico gives 0 for text that is not a number, so "x2" meets the same refusal as an
        // empty field.
        digita(f->edtCodMedico, "x2");
        f->btnGravar->click(); // not a number
        passos << caixas.texts().value(0);
        caixas.clear();
        digita(f->edtCodMedico, "2");
        f->btnGravar->click(); // ticked rows without a provider
        passos << caixas.texts().value(0);
        caixas.clear();
        // Four refusals have not closed the dialog, and the steps below go on with the same list.
        EXPECT_TRUE(f->isVisible());

        // "Adicionar Exame": the psychological evaluation, ticked, and one
        // already listed left as it was.
        QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* p) {
            auto* s = Como<TfrmPesqExame>(p);
            // Return with no search text fills the grid, where both names are then looked up. A
            // name that is not found is skipped silently, so the list compared afterwards is what
            // reveals a missing exam.
            s->edtPesquisa->setFocus();
            QTest::keyClick(s->edtPesquisa, Qt::Key_Return);
            QApplication::processEvents();
            for (const char* nome : {"Avaliação Psicológica", "Audiometria Tonal"}) {
                for (int r = 0; r < s->grdDados->model()->rowCount(); ++r)
                    if (s->grdDados->Valor(r, QStringLiteral("EXANOMECOMERCIAL")).toString()
                        == QString::fromUtf8(nome)) {
                        s->grdDados->setFocus();
                        s->grdDados->setCurrentIndex(s->grdDados->model()->index(r, 0));
                        QTest::keyClick(s->grdDados, Qt::Key_Space);
                    }
            }
            s->btnOK->click();
        });
        f->btnAdicionarExame->click();
        // 505 is appended ticked with no source mark, while 501 still appears once, in its place
        // and with its mark.
        passos << lista(f).join(QLatin1Char(' '));
        f->btnCancelar->click();
    });
    EXPECT_TRUE(emite(8, 2, kDia, 13));
    EXPECT_EQ(passos,
        QStringList({"Não é possível incluir o ASO. Data de cadastro incompatível com o último faturamento.",
            "Selecione o médico Avaliador do ASO", "Selecione o médico Avaliador do ASO",
            "Exame(s) Audiometria Tonal,Acuidade Visual,Espirometria, precisam selecionar o prestador que irá "
            "realizar",
            "501:S:P 502:S:PW 503:N:P 504:S:W 505:S:"}));
    // Neither the refused attempts nor the cancelled dialog may leave a clinical exam behind.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 8")).toInt(), 0);
}

TEST_F(AsoRapido, FromTheEmployeeRegisterByNameWithTheTypeAndDates)
{
    QuandoModal(QStringLiteral("frmGeraASORapido"), [&](QWidget* w) {
        auto* f = Como<TfrmGeraASORapido>(w);
        // Without a scheduling the exam type is not known beforehand, so the panel that is hidden
        // in the other case must be shown.
        EXPECT_FALSE(f->pnlTipoExame->isHidden());
        EXPECT_EQ(f->rgTipoExame->ItemIndex(), 0);
        EXPECT_EQ(f->deDataCadastro->Date(), kDia);
        EXPECT_EQ(f->deDataExame->Date(), kDia);
        EXPECT_TRUE(lista(f).isEmpty()) << lista(f).join(' ').toStdString();
        // The button at index 3 is stored as type 4, so the stored type is the index plus one.
        f->rgTipoExame->Button(3)->click(); // "Mudança de Função"
        // The two dates differ from each other and from the current day, so the stored row shows
        // which edit feeds which column: this one goes to FEADATA, the next to FEADATAREALIZADO.
        digita(f->deDataCadastro, "15/12/2026");
        digita(f->deDataExame, "16/12/2026");
        digita(f->edtCodMedico, "2");
        foto(f, "asorapido_cadastro.png");
        f->btnGravar->click();
        if (f->isVisible())
            f->btnCancelar->click();
    });
    qv::contratos::medicina::EmitirASOAtendimento aso;
    // Only the employee is set; the other arguments keep the contract's defaults. The stored row
    // has "-" for ATECODIGO, so no scheduling is linked.
    aso.FUNCODIGO = 7;
    EXPECT_TRUE(qv::contratos::Chama(aso));
    EXPECT_EQ(caixas.texts(), QStringList());
    EXPECT_EQ(
        linhas(QStringLiteral("SELECT PROCODIGO, FEATIPOEXAME, substr(FEADATA, 1, 10), "
                              "substr(FEADATAREALIZADO, 1, 10), ATECODIGO FROM FUNEXAMECLINICO WHERE FUNCODIGO = 7")),
        QStringList({"2|4|2026-12-15|2026-12-16|-"}));
}

TEST_F(AsoRapido, TheServerMethodsOfTheQuickASOAndTheAttachmentLink)
{
    auto* conexao = dmArqMain->sqlDataSnap.DBXConnection();
    {
        TsmClinicoClient proxy(conexao);
        const auto portal = qv::medicine::LeExamesPortal(proxy.ExameAgendadoAtendimento(13));
        QStringList exames;
        for (const auto& e : portal)
            exames << QStringLiteral("%1 %2 %3").arg(e.codigo).arg(e.nome).arg(e.ateTipo);
        EXPECT_EQ(exames, QStringList({"502 Acuidade Visual 1", "504 Espirometria 4"}));
        // Scheduling 11 exists but has nothing booked, which gives an empty list. The unknown 999
        // raises an error instead.
        EXPECT_TRUE(qv::medicine::LeExamesPortal(proxy.ExameAgendadoAtendimento(11)).isEmpty());
        EXPECT_THROW(proxy.ExameAgendadoAtendimento(999), qv::remote::EServerError);

        // Another employee's exam, or a periodicity beyond reason, is refused.
        sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEAPERIODICIDADE) VALUES (25041, 8, "
            "501, 6)");
        // The record belongs to employee 8, so naming employee 7 returns false, whereas the
        // periodicity of 9999 raises an error. The valid call comes last, and the row then holds
        // its values, 3 and 24.
        EXPECT_FALSE(proxy.AtualizaExaComplementar(3, 24, 25041, 7));
        EXPECT_THROW(proxy.AtualizaExaComplementar(3, 9999, 25041, 8), qv::remote::EServerError);
        EXPECT_TRUE(proxy.AtualizaExaComplementar(3, 24, 25041, 8));
        EXPECT_EQ(linhas(QStringLiteral(
                      "SELECT PROCODIGO, FEAPERIODICIDADE FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 25041")),
            QStringList({"3|24"}));
    }
    const QString guid = QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    sql("INSERT INTO NUCARQUIVO (ARQCODIGO, CLICODIGO, NUCCODIGO, ARQTABELA, ARQCHAVE1, ARQNOME, ARQGUID, "
        "ARQDESCRICAO) VALUES (900, 1, 1, 'ADMATENDIMENTO', 13, 'laudo.pdf', ?, 'laudo.pdf')",
        {guid});
    TsmPrincipalClient proxy(conexao);
    // Each case is one call with its expected result and message. The order matters for the first
    // two: the second repeats an accepted link and must succeed without adding a row.
    struct {
        int cliente, atendimento;
        QString nome, guid;
        bool ok;
        QString retorno;
    } casos[] = {
        {1, 13, "laudo.pdf", guid, true, ""},
        {1, 13, "laudo.pdf", guid, true, ""}, // kept once
        {1, 13, "../laudo.pdf", guid, false, "Nome de arquivo inválido."},
        {1, 13, "laudo.pdf", "0f8fad5b", false, "Identificador do arquivo inválido."},
        {1, 999, "laudo.pdf", guid, false, "Agendamento 999 não encontrado."},
        {1, 11, "laudo.pdf", guid, false, "Arquivo não encontrado para este agendamento."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.retorno.toStdString());
        // Starts with a text that no case expects, so an accepted call must really clear it.
        QString retorno = QStringLiteral("x");
        EXPECT_EQ(
            proxy.GerarRelacionamentoAnexosAtendimento(c.cliente, 1, c.atendimento, c.nome, c.guid, retorno), c.ok);
        EXPECT_EQ(retorno, c.retorno);
    }
    // Another customer's link is refused before the method runs.
    QString retorno;
    EXPECT_THROW(
        proxy.GerarRelacionamentoAnexosAtendimento(2, 1, 13, "laudo.pdf", guid, retorno), qv::remote::EServerError);
    // Of all the calls above, only the accepted pair counts, and it leaves a single link.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ATEANEXO WHERE ATECODIGO = 13")).toInt(), 1);
}
