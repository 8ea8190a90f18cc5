// The GHE risk dialog through its widgets against the stand-in: the record's
// JSON form and its strict reading, the field rules of each type, the
// technique rule, the absent type with and without the server's agent, the
// agent by code and by search, every save check in its order, the object the
// server receives, an edit with its type fixed and its carried members, an
// edit of a risk that is gone, the two operations by name, and the server's
// own checks of a client that skips the dialog.
#include "core/contratos/risco.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "platform/sys/error.h"
#include "risk/estrutura/agenterisco.h"
#include "risk/estrutura/analiseriscocadrisco.h"
#include "risk/pesquisas/agenteriscopesquisa.h"
#include "risk/tests/estrutura.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

using qvtest::digita;
using qvtest::foca;
using risktest::Estrutura;
using R = TAnaliseRiscoGHEAgenteRisco;

namespace {

// Only five members are set, but ParaJson writes the whole record, so the result is an object that
// DeJson should accept. The fault cases below each spoil a copy of it, so that the fault is what
// gets refused and not some other gap.
QJsonObject objetoCompleto()
{
    R r;
    r.SetGHECODIGO(1);
    r.SetAgenteRisco(3);
    r.SetAgenteRiscoDesc(QStringLiteral("Fumos metálicos"));
    r.SetTipoRisco(TTipoRisco::trQuimico);
    r.SetEncontrado(1.5);
    return r.ParaJson();
}

} // namespace

// Checks the JSON form from three sides: the object's members, the text's order and escaping, and
// the way back through DeJson. A renamed, added or moved member fails here first.
TEST(AgenteRiscoJson, MembersKeysKindsAndOrder)
{
    // Four members are set and the rest stay at their defaults. The count of 29 below therefore
    // also proves that unset members are written and not left out.
    R r;
    r.SetLT(85.5);
    r.SetTipoRisco(TTipoRisco::trErgonomico);
    r.SetFonteGeradora(QStringLiteral("Mobiliário \"antigo\""));
    r.SetCLICODIGO(3);
    const QJsonObject o = r.ParaJson();
    EXPECT_EQ(o.size(), 29);
    EXPECT_EQ(R::ChavesJson().size(), 29);
    EXPECT_EQ(R::ChavesJson().first(), "lT");
    // The index counts from zero, so this is the twentieth key. With the first and last keys it
    // pins the order at three points, and a member inserted between them shifts at least one.
    EXPECT_EQ(R::ChavesJson().at(19), "gHECODIGO");
    EXPECT_EQ(R::ChavesJson().last(), "ultrapassaLimTomBiologico");
    EXPECT_EQ(o.value("tipoRisco").toString(), "trErgonomico");
    // A text that was never set must go out as an empty string, not as null: the strict reading
    // refuses a null text, as the "null text" case below shows.
    EXPECT_TRUE(o.value("assina").isString());
    EXPECT_EQ(o.value("assina").toString(), "");
    EXPECT_EQ(o.value("lT").toDouble(), 85.5);
    // The text keeps the record's order and escapes what it must.
    const QByteArray t = r.ParaTextoJson();
    // QJsonObject keeps its keys sorted, so the record's own order can only be seen in the text.
    // Starting at -1 also catches an absent key, because indexOf then returns -1, which is not
    // greater.
    int anterior = -1;
    for (const QString& k : R::ChavesJson()) {
        // The key is searched with both quotes and the colon. Without them "lT" could be found
        // inside a longer key, and "agenteRisco" would match the start of "agenteRiscoDesc".
        const int pos = t.indexOf("\"" + k.toUtf8() + "\":");
        ASSERT_GT(pos, anterior) << k.toStdString();
        anterior = pos;
    }
    // The source set above contains quotation marks. If they were not escaped the text would not
    // parse, and this comparison would fail against an empty object.
    EXPECT_EQ(QJsonDocument::fromJson(t).object(), o);
    // Read back whole.
    const R lido = R::DeJson(o);
    // Comparing the two JSON forms covers all 29 members at once, without a getter for each.
    EXPECT_EQ(lido.ParaJson(), o);
    EXPECT_EQ(lido.TipoRisco(), TTipoRisco::trErgonomico);
}

// The reading is strict both ways: a member too few or too many is refused, and so is a value of
// the wrong kind, with no conversion. The message must name the member at fault.
TEST(AgenteRiscoJson, AFaultyObjectIsRefusedNamingTheMember)
{
    const struct {
        const char* caso;
        // Changes one thing in a sound object. The text "3" for an integer, 1.5 for an integer and
        // the index 1 for the type name are all values a lenient reader might have converted.
        std::function<void(QJsonObject&)> estraga;
        // A fragment of the message, not the whole of it, so the wording around the member's name
        // may change without breaking the case.
        const char* trecho;
    } casos[] = {
        {"missing member", [](QJsonObject& o) { o.remove("tLT"); }, "\"tLT\" não veio"},
        {"unknown member", [](QJsonObject& o) { o.insert("extra", 1); }, "desconhecido \"extra\""},
        {"text as number", [](QJsonObject& o) { o.insert("agenteRisco", "3"); },
            "\"agenteRisco\" não é um número inteiro"},
        {"fraction as integer", [](QJsonObject& o) { o.insert("unidade", 1.5); },
            "\"unidade\" não é um número inteiro"},
        {"null text", [](QJsonObject& o) { o.insert("detalhes", QJsonValue()); }, "\"detalhes\" não é um texto"},
        {"number as text", [](QJsonObject& o) { o.insert("eSocial", 1); }, "\"eSocial\" não é um texto"},
        {"text as double", [](QJsonObject& o) { o.insert("encontrado", "1,5"); }, "\"encontrado\" não é um número"},
        {"unknown type", [](QJsonObject& o) { o.insert("tipoRisco", "trRadiacao"); }, "\"tipoRisco\" não é um tipo"},
        {"type as index", [](QJsonObject& o) { o.insert("tipoRisco", 1); }, "\"tipoRisco\" não é um tipo"},
    };
    for (const auto& c : casos) {
        // Built anew for each case, so one case's damage does not reach the next.
        QJsonObject o = objetoCompleto();
        c.estraga(o);
        try {
            R::DeJson(o);
            // Reached only when DeJson did not throw. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.caso << ": read without a fault";
        } catch (const qv::sys::Error& e) {
            // Only qv::sys::Error counts as a refusal. Another kind of exception is not caught
            // here and fails the test.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho)))
                << c.caso << ": " << e.message().toStdString();
        }
    }
}

// Fixture for the dialog tests. It adds three agents to the base fixture's data and offers helpers
// that work the dialog by clicks and keys, so the dialog's own handlers run as they would for a
// user.
class RiscoGHE : public Estrutura {
public:
    void SetUp() override
    {
        // The base goes first, since the insert below needs the database it prepares.
        Estrutura::SetUp();
        // A fatal assertion in the base's SetUp only returns from that function, so it has to be
        // asked about here; otherwise the insert would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // Agents for the eSocial rules: a code whose details are required, one
        // whose are not, and the absence code under a physical risk.
        sql("INSERT INTO AGENTERISCO (AGTCODIGO, RISCODIGO, CLICODIGO, AGTDESCRICAO, AGTCODFATRIS) VALUES "
            "(20, 2, 1, 'Poeira mineral', '05.01.999'), (21, 2, 1, 'Poeira vegetal', '05.01.998'), "
            "(22, 1, 1, 'Sem exposição a agente físico', '09.01.001')");
    }

    // Returns a dialog that is shown but not run modally, so the test goes on line by line and can
    // read ModalResult after a click on save. The caller owns it, and it is destroyed at the end
    // of the caller's scope.
    std::unique_ptr<TfrmAnaliseRiscoCadRisco> novo(int ghe = 1)
    {
        auto d = TfrmAnaliseRiscoCadRisco::CriaNovo(ghe);
        d->show();
        // The focus checks read QApplication::focusWidget(), which is null unless a window of the
        // application is active.
        QApplication::setActiveWindow(d.get());
        QApplication::processEvents();
        return d;
    }
    // A click on a radio button's circle (the button is wider than its caption).
    static void clicaOpcao(QRadioButton* b)
    {
        // Six pixels from the left edge at half height lands on the circle. The default, the
        // centre of the widget, could fall on the empty area beside a short caption.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QApplication::processEvents();
    }
    static void tipo(TfrmAnaliseRiscoCadRisco* d, TTipoRisco t)
    {
        // The enum's value is used as the button's index, so the buttons of rgRisco must stay in
        // the enum's order. The tests compare ItemIndex with the same cast.
        clicaOpcao(d->rgRisco->Button(int(t)));
        QApplication::processEvents();
    }
    // Options by index: 0 is qualitative, 1 quantitative and 2 not quantified. The record counts
    // from one instead, so option 0 is sent as tipoAvaliacao 1.
    static void avaliacao(TfrmAnaliseRiscoCadRisco* d, int i) { clicaOpcao(d->rgbTipoAvaliacao->Button(i)); }
    // The agent typed by code and confirmed with Enter.
    void agente(TfrmAnaliseRiscoCadRisco* d, int codigo)
    {
        digita(d->edtCodAgente, QString::number(codigo));
        // The lookup runs on Enter; it fills in the description, the eSocial code and the unit of
        // the agent.
        enter(d->edtCodAgente);
    }
    // Counted in the database and not on screen, so a save that only looked successful is noticed.
    int riscos(int ghe) { return banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = ?", {ghe}).toInt(); }
};

// Compares each control's enabled state with a table, type by type. A control missing from a
// type's list must be enabled, so the table catches both a control wrongly left on and one wrongly
// switched off.
TEST_F(RiscoGHE, FieldRulesOfEachType)
{
    auto d = novo();
    // A new risk shows the physical rules while no type is chosen.
    EXPECT_EQ(d->rgRisco->ItemIndex(), -1);
    EXPECT_EQ(d->rgbTipoAvaliacao->ItemIndex(), 0);
    EXPECT_EQ(d->rgbTipoExposicao->ItemIndex(), 0);
    EXPECT_FALSE(d->edtTipoVE->isEnabled());
    // Short names for the controls, used by the lists below. "naoquantificado" is a single button
    // of the evaluation group, because some types switch off that option while the group stays
    // usable.
    const QList<QPair<const char*, QWidget*>> controles = {{"codigo", d->edtCodAgente}, {"esocial", d->edtCodESocial},
        {"descricao", d->edtDescricaoAgente}, {"pesquisa", d->btnPesquisar}, {"fonte", d->edtFonteGeradora},
        {"propagacao", d->edtPropagacao}, {"tve", d->edtTipoVE}, {"encontrado", d->edtValorEncontrado},
        {"tlt", d->edtTipoLT}, {"lt", d->edtLimiteTolerancia}, {"unidade", d->edtUnidadeMedida},
        {"tempo", d->edtTempoExposicao}, {"tipotempo", d->cbxTemExpTipo}, {"frequencia", d->cbxFrequencia},
        {"biologico", d->chkUltrapassaLimTolBiologico}, {"avaliacao", d->rgbTipoAvaliacao},
        {"naoquantificado", d->rgbTipoAvaliacao->Button(2)}, {"tecnica", d->edtTecnica},
        {"exposicao", d->rgbTipoExposicao}, {"detalhe", d->mmoDetalhe}, {"insalubridade", d->chkInsalubridade},
        {"periculosidade", d->chkPericulosidade}, {"aposentadoria", d->chkAposentadoriaEspecial}, {"tipo", d->rgRisco}};
    const struct {
        TTipoRisco tipo;
        // The names of the controls that must be off for the type. For the absent type that is 23
        // of the 24, leaving only the type group itself.
        QStringList desligados;
    } casos[] = {
        {TTipoRisco::trFisico, {"tve", "tlt", "naoquantificado"}},
        {TTipoRisco::trQuimico, {}},
        {TTipoRisco::trBiologico,
            {"tve", "encontrado", "tlt", "lt", "unidade", "avaliacao", "naoquantificado", "tecnica"}},
        {TTipoRisco::trErgonomico, {"propagacao", "tve", "naoquantificado"}},
        {TTipoRisco::trAcidente,
            {"propagacao", "tve", "encontrado", "tlt", "lt", "unidade", "avaliacao", "naoquantificado", "tecnica"}},
        {TTipoRisco::trAusente,
            {"codigo", "esocial", "descricao", "pesquisa", "fonte", "propagacao", "tve", "encontrado", "tlt", "lt",
                "unidade", "tempo", "tipotempo", "frequencia", "biologico", "avaliacao", "naoquantificado", "tecnica",
                "exposicao", "detalhe", "insalubridade", "periculosidade", "aposentadoria"}},
    };
    for (const auto& c : casos) {
        // From the most restrictive type back, so every control is switched on again.
        tipo(d.get(), TTipoRisco::trAusente);
        tipo(d.get(), c.tipo);
        // The click must reach the record behind the dialog too, not just the look of the group.
        EXPECT_EQ(d->Risco()->TipoRisco(), c.tipo);
        for (const auto& [nome, w] : controles)
            EXPECT_EQ(w->isEnabled(), !c.desligados.contains(QLatin1String(nome)))
                << NomeTipoRisco(c.tipo).toStdString() << " " << nome;
        foto(d.get(), QStringLiteral("risco_tipo_%1.png").arg(int(c.tipo)));
    }
}

TEST_F(RiscoGHE, TechniqueOnlyForAQuantitativeEvaluation)
{
    auto d = novo();
    tipo(d.get(), TTipoRisco::trQuimico);
    // A new risk starts on option 0, so the test goes to 1 first. The step back to 0 is then a
    // real change of option, and so is each of the steps after it.
    avaliacao(d.get(), 1);
    EXPECT_TRUE(d->edtTecnica->isEnabled());
    avaliacao(d.get(), 0);
    EXPECT_FALSE(d->edtTecnica->isEnabled());
    avaliacao(d.get(), 2);
    EXPECT_FALSE(d->edtTecnica->isEnabled());
    avaliacao(d.get(), 1);
    EXPECT_TRUE(d->edtTecnica->isEnabled());
}

// The absent type takes its agent from the server instead of from the user. The first half has
// such an agent, and the second removes it to see what the dialog does when the server refuses.
TEST_F(RiscoGHE, AbsentTypeWithAndWithoutTheServersAgent)
{
    {
        auto d = novo();
        tipo(d.get(), TTipoRisco::trAusente);
        // Nothing was typed: choosing the type alone fetched agent 6 with its code and
        // description.
        EXPECT_EQ(d->edtCodAgente->text(), "6");
        EXPECT_EQ(d->edtCodESocial->text(), "09.01.001");
        EXPECT_EQ(d->edtDescricaoAgente->text(), "Ausência de agente nocivo");
        // The dialog puts in this mark itself. The source field is off for this type, and a blank
        // source would be refused on saving.
        EXPECT_EQ(d->edtFonteGeradora->text(), "--");
        EXPECT_EQ(caixas.count(), 0);
        // The absent risk saves with its agent alone.
        clica(d->btnGravar);
        EXPECT_EQ(d->ModalResult(), qv::ui::mrOk) << ultimo().toStdString();
        // The row holds the type twice with different numbering: RISCODIGO is 6, while RISTIPO is
        // 5.
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 1 AND RISCODIGO = 6 AND AGTCODIGO = 6 AND "
                        "RISFONTEGERADORA = '--' AND RISTIPO = 5")
                      .toInt(),
            1);
    }
    // A customer without the absence agent: the server's reason, the fields as they were.
    sql("DELETE FROM AGENTERISCO WHERE TRIM(AGTCODFATRIS) = '09.01.001'");
    // The delete above goes by the eSocial code, so it removes agent 6 and also the fixture's
    // agent 22, which carries the same code under the physical type.
    auto d = novo();
    tipo(d.get(), TTipoRisco::trQuimico);
    // Fills the fields first. Without this the check that a failed lookup leaves them alone would
    // compare empty with empty.
    agente(d.get(), 3);
    caixas.clear();
    tipo(d.get(), TTipoRisco::trAusente);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    EXPECT_EQ(caixas.last().caption, "Atenção");
    EXPECT_EQ(ultimo(),
        "Problemas para localizar o risco\r\nNão há agente de ausência de risco (09.01.001) "
        "cadastrado para o cliente.");
    // The refusal does not undo the choice of type: agent 3 stays in the fields, but they are
    // switched off as for any absent risk.
    EXPECT_EQ(d->edtCodAgente->text(), "3");
    EXPECT_EQ(d->edtDescricaoAgente->text(), "Fumos metálicos");
    EXPECT_FALSE(d->edtCodAgente->isEnabled());
    EXPECT_FALSE(d->edtDescricaoAgente->isEnabled());
}

// The code is looked up within the chosen type, so an agent is found only if it belongs to that
// type. Without a type neither the code nor the search button goes further than the message.
TEST_F(RiscoGHE, AgentByCodeAskedForAType)
{
    auto d = novo();
    // No type chosen: the lookups ask for one first.
    agente(d.get(), 1);
    EXPECT_EQ(ultimo(), "Selecione o Tipo de Risco. Verifique!");
    EXPECT_EQ(d->edtDescricaoAgente->text(), "");
    // Emptied so that the same text afterwards can only come from the search button.
    caixas.clear();
    clica(d->btnPesquisar);
    EXPECT_EQ(ultimo(), "Selecione o Tipo de Risco. Verifique!");

    tipo(d.get(), TTipoRisco::trFisico);
    agente(d.get(), 1);
    EXPECT_EQ(d->edtDescricaoAgente->text(), "Ruído contínuo ou intermitente");
    EXPECT_EQ(d->edtCodESocial->text(), "02.01.001");
    EXPECT_EQ(d->edtUnidadeMedida->text(), "dB(A)");
    // The unit edit shows the description and keeps the unit's code in its Tag. That code is what
    // the record sends as "unidade".
    EXPECT_EQ(qv::ui::Tag(d->edtUnidadeMedida), 1);
    // A code of another type's agent, or of none, finds nothing: the fields stay empty.
    for (int codigo : {3, 99}) {
        agente(d.get(), codigo);
        EXPECT_EQ(d->edtDescricaoAgente->text(), "") << codigo;
        EXPECT_EQ(d->edtCodESocial->text(), "") << codigo;
        EXPECT_EQ(d->edtUnidadeMedida->text(), "") << codigo;
        EXPECT_EQ(qv::ui::Tag(d->edtUnidadeMedida), 0) << codigo;
    }
}

// Covers the search dialog three ways: its layout by type, a normal choice with a unit, and a
// choice that changes the type of the risk.
TEST_F(RiscoGHE, AgentBySearchWithItsUnitsAndTheAbsenceCode)
{
    // The units are shown for three types.
    const struct {
        TTipoRisco tipo;
        bool unidades;
    } tipos[] = {{TTipoRisco::trFisico, true}, {TTipoRisco::trQuimico, true}, {TTipoRisco::trBiologico, false},
        {TTipoRisco::trErgonomico, true}, {TTipoRisco::trAcidente, false}};
    for (const auto& t : tipos) {
        auto d = novo();
        tipo(d.get(), t.tipo);
        // Set inside the handler. If the search never opened, the expectations in there would be
        // skipped silently and the test would pass without it.
        bool viu = false;
        // Must be registered before the click: the search runs modally, so the click does not
        // return until the handler has closed it.
        quando("frmAgenteRiscoPesquisa", [&](QWidget* w) {
            auto* p = static_cast<TfrmAgenteRiscoPesquisa*>(w);
            viu = true;
            EXPECT_EQ(p->windowTitle(), "Pesquisa - Agente de Risco");
            // isVisibleTo asks whether the control would show if its dialog did, so the answer
            // does not depend on how far the dialog has got with being shown.
            EXPECT_EQ(p->grdUnidades->isVisibleTo(p), t.unidades) << NomeTipoRisco(t.tipo).toStdString();
            EXPECT_EQ(p->lblUnidades->isVisibleTo(p), t.unidades);
            if (!t.unidades) {
                EXPECT_EQ(p->pnlInferior->height(), 115);
            }
            EXPECT_FALSE(p->cbxPesquisa->isVisibleTo(p));
            EXPECT_FALSE(p->dsDados->DataSet()->Active()); // starts empty
            if (t.tipo == TTipoRisco::trFisico)
                foto(p, QStringLiteral("risco_pesquisa_agente.png"));
            clica(p->btnCancelar);
        });
        clica(d->btnPesquisar);
        EXPECT_TRUE(viu);
    }

    // A physical agent chosen with its unit.
    auto d = novo();
    tipo(d.get(), TTipoRisco::trFisico);
    quando("frmAgenteRiscoPesquisa", [&](QWidget* w) {
        auto* p = static_cast<TfrmAgenteRiscoPesquisa*>(w);
        digita(p->edtPesquisa, QStringLiteral("calor"));
        // Here Enter starts the search and OK takes the row. The next search uses the button and a
        // double click, so both ways are covered.
        enter(p->edtPesquisa);
        ASSERT_EQ(p->dsDados->DataSet()->RecordCount(), 1);
        linha(p->grdDados, 0);
        clica(p->btnOK);
    });
    clica(d->btnPesquisar);
    EXPECT_EQ(d->edtCodAgente->text(), "2");
    EXPECT_EQ(d->edtDescricaoAgente->text(), "Calor");
    EXPECT_EQ(d->edtUnidadeMedida->text(), "IBUTG (°C)");
    // The choice brought its unit along: code 2 in the Tag, with the description in the edit.
    EXPECT_EQ(qv::ui::Tag(d->edtUnidadeMedida), 2);
    EXPECT_EQ(d->rgRisco->ItemIndex(), int(TTipoRisco::trFisico));

    // The absence code chosen under "Físico": the risk becomes an absent one,
    // with the customer's absence agent.
    quando("frmAgenteRiscoPesquisa", [&](QWidget* w) {
        auto* p = static_cast<TfrmAgenteRiscoPesquisa*>(w);
        // Finds the fixture's agent 22, whose description begins with a capital, so the search
        // does not mind case. It is listed under the physical type but carries 09.01.001.
        digita(p->edtPesquisa, QStringLiteral("sem exposição"));
        clica(p->btnPesquisar);
        ASSERT_EQ(p->dsDados->DataSet()->RecordCount(), 1);
        QTest::mouseDClick(p->grdDados->viewport(), Qt::LeftButton, {},
            p->grdDados->visualRect(p->grdDados->model()->index(0, 0)).center());
    });
    clica(d->btnPesquisar);
    EXPECT_EQ(d->rgRisco->ItemIndex(), int(TTipoRisco::trAusente));
    EXPECT_EQ(d->Risco()->TipoRisco(), TTipoRisco::trAusente);
    // The agent is 6 and not the 22 that was picked: the change of type fetches the customer's
    // agent again, as a click on the absent type does.
    EXPECT_EQ(d->edtCodAgente->text(), "6");
    EXPECT_EQ(d->edtCodESocial->text(), "09.01.001");
    EXPECT_FALSE(d->edtFonteGeradora->isEnabled());

    // "Ausente" has no agent to search.
    caixas.clear();
    d->rgRisco->setEnabled(true);
    QApplication::processEvents();
    d->btnPesquisar->setEnabled(true);
    // The absent type switches the search button off, so a click could not get here. It is enabled
    // and its handler called directly to reach the handler's own check.
    d->btnPesquisarClick();
    EXPECT_EQ(ultimo(), "Tipo de Risco Ausente não permite selecionar agente de risco.");
}

// A table of single changes to a risk that would otherwise save. A refusal must show its message,
// put the focus on the field at fault where one is named, and write nothing; a success must add
// exactly one row.
TEST_F(RiscoGHE, SaveChecksInTheirOrder)
{
    // Each case starts from a chemical risk of agent 3 from a source, with a
    // qualitative evaluation, and changes what it tests.
    const struct {
        const char* caso;
        // Gets the fixture as well as the dialog, because agente is not static and needs an object
        // to be called on.
        std::function<void(RiscoGHE*, TfrmAnaliseRiscoCadRisco*)> prepara;
        const char* mensagem; // nullptr: saved
        // nullptr where the focus is not checked: in the cases that save, and for the value given
        // with an unquantified evaluation.
        const char* foco;
    } casos[] = {
        {"no type", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { d->rgRisco->SetItemIndex(-1); },
            "Selecione o Tipo de Risco. Verifique!", "rgRisco"},
        {"no agent", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { digita(d->edtCodAgente, QString()); },
            "Agente inválido. Verifique!", "edtCodAgente"},
        {"agent code of none", [](RiscoGHE* t, TfrmAnaliseRiscoCadRisco* d) { t->agente(d, 99); },
            "Agente inválido. Verifique!", "edtCodAgente"},
        {"blank source",
            [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { digita(d->edtFonteGeradora, QStringLiteral("  ")); },
            "Fonte Geradora inválida. Verifique!", "edtFonteGeradora"},
        {"999 without details", [](RiscoGHE* t, TfrmAnaliseRiscoCadRisco* d) { t->agente(d, 20); },
            "Para esse risco, é obrigatório o preenchimento do campo detalhes. Obrigação do eSocial", "mmoDetalhe"},
        {"999 with details",
            [](RiscoGHE* t, TfrmAnaliseRiscoCadRisco* d) {
                // Agent 20 has the code ending in 999, which requires details. Agent 21, ending in
                // 998, saves without them in the next case, so the rule follows the code and not
                // the agent's type.
                t->agente(d, 20);
                d->mmoDetalhe->setPlainText(QStringLiteral("Sílica cristalina"));
            },
            nullptr, nullptr},
        {"998 without details", [](RiscoGHE* t, TfrmAnaliseRiscoCadRisco* d) { t->agente(d, 21); }, nullptr, nullptr},
        {"no evaluation", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { d->rgbTipoAvaliacao->SetItemIndex(-1); },
            "Informe um Tipo de Avaliação. Verifique!", "rgbTipoAvaliacao"},
        {"not quantified with a value",
            [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) {
                avaliacao(d, 2);
                // The smallest step above zero in two decimals is refused, while "0" is accepted
                // in the next case: the rule looks at the value, not at whether something was
                // typed.
                digita(d->edtValorEncontrado, QStringLiteral("0,01"));
            },
            "Esse tipo de avaliação não permite valor encontrado. Verifique!", nullptr},
        {"not quantified with 0",
            [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) {
                avaliacao(d, 2);
                digita(d->edtValorEncontrado, QStringLiteral("0"));
            },
            nullptr, nullptr},
        {"quantitative without technique", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { avaliacao(d, 1); },
            "Para Avaliação quantitativa, é necessário informar a Técnica Utilizada(eSocial).", "edtTecnica"},
        {"quantitative with technique",
            [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) {
                // The option comes first because the technique edit is on only for a quantitative
                // evaluation.
                avaliacao(d, 1);
                digita(d->edtTecnica, QStringLiteral("NHO 08"));
                digita(d->edtValorEncontrado, QStringLiteral("1,25"));
            },
            nullptr, nullptr},
        {"time unit of none", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { d->cbxTemExpTipo->SetText("semanas"); },
            "Tipo de Tempo de exposição inválido. Verifique!", "cbxTemExpTipo"},
        {"time unit as typed", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { d->cbxTemExpTipo->SetText(" Horas "); },
            nullptr, nullptr},
        {"frequency of none", [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { d->cbxFrequencia->SetText("mensal"); },
            "Tipo de Frequência  inválida. Verifique!", "cbxFrequencia"},
        {"frequency trimmed and lower-cased",
            [](RiscoGHE*, TfrmAnaliseRiscoCadRisco* d) { d->cbxFrequencia->SetText(QStringLiteral(" MÊS ")); }, nullptr,
            nullptr},
        {"biological skips the evaluation",
            [](RiscoGHE* t, TfrmAnaliseRiscoCadRisco* d) {
                // The order matters: the evaluation is cleared while the type is still chemical,
                // and the biological type then switches the group off. The save passes with no
                // option chosen. Agent 7 replaces 3, which belongs to the chemical type.
                d->rgbTipoAvaliacao->SetItemIndex(-1);
                tipo(d, TTipoRisco::trBiologico);
                t->agente(d, 7);
            },
            nullptr, nullptr},
    };
    // The source is part of a risk's key, so the cases that save agent 3 in the same GHE would
    // collide without a source of their own. The number is the case's place in the table, counted
    // from one; the queries after the loop rely on it, so a case inserted earlier shifts "Fonte
    // 12", "Fonte 14" and "Fonte 16".
    int fonte = 0;
    for (const auto& c : casos) {
        auto d = novo();
        tipo(d.get(), TTipoRisco::trQuimico);
        agente(d.get(), 3);
        digita(d->edtFonteGeradora, QStringLiteral("Fonte %1").arg(++fonte));
        c.prepara(this, d.get());
        // After the preparation, so that a box shown while the fields were being filled is not
        // taken for the answer to the save.
        caixas.clear();
        const int antes = riscos(1);
        clica(d->btnGravar);
        if (c.mensagem) {
            ASSERT_GE(caixas.count(), 1) << c.caso;
            EXPECT_EQ(ultimo(), QString::fromUtf8(c.mensagem)) << c.caso;
            EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information) << c.caso;
            EXPECT_NE(d->ModalResult(), qv::ui::mrOk) << c.caso;
            EXPECT_EQ(riscos(1), antes) << c.caso;
            if (c.foco) {
                // The named control, or a button of the named group.
                auto* esperado = d->findChild<QWidget*>(QLatin1String(c.foco));
                // A group hands the focus to one of its buttons, so the focused widget may be a
                // descendant of the expected one.
                QWidget* foco = QApplication::focusWidget();
                EXPECT_TRUE(esperado && foco && (foco == esperado || esperado->isAncestorOf(foco)))
                    << c.caso << ": " << (foco ? foco->objectName().toStdString() : "none");
            }
        } else {
            EXPECT_EQ(caixas.count(), 0) << c.caso << ": " << ultimo().toStdString();
            EXPECT_EQ(d->ModalResult(), qv::ui::mrOk) << c.caso;
            EXPECT_EQ(riscos(1), antes + 1) << c.caso;
        }
    }
    // As typed: the frequency and time unit are stored as the combo showed them.
    EXPECT_EQ(banco("SELECT RISFREQEXP FROM GHERISCO WHERE GHECODIGO = 1 AND RISFONTEGERADORA = 'Fonte 16'").toString(),
        QStringLiteral(" MÊS "));
    // The check compares a trimmed, lower-cased copy, but the text is stored untouched: " Horas "
    // passes as "horas" and keeps its blanks and capital.
    EXPECT_EQ(
        banco("SELECT RISTEMPOEXPTIPO FROM GHERISCO WHERE GHECODIGO = 1 AND RISFONTEGERADORA = 'Fonte 14'").toString(),
        " Horas ");
    EXPECT_EQ(banco("SELECT RISTIPOAVALIACAO FROM GHERISCO WHERE GHECODIGO = 1 AND RISFONTEGERADORA = 'Fonte 12'")
                  .toString()
                  .trimmed(),
        "Quantitativa");
    EXPECT_EQ(
        banco("SELECT RISTECMEDICAO FROM GHERISCO WHERE GHECODIGO = 1 AND RISFONTEGERADORA = 'Fonte 12'").toString(),
        "NHO 08");
}

// Fills in a physical risk, records what the client sends, and compares it with a complete
// expected object, including the members the user never touched.
TEST_F(RiscoGHE, TheObjectSentMemberByMember)
{
    // Asks for argument 0 of this method, the risk object. It has to be set before the save, as it
    // records calls made from then on.
    gravaArgumentos(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("GravarGHERisco"), 0);
    auto d = novo(1);
    tipo(d.get(), TTipoRisco::trFisico);
    agente(d.get(), 1);
    digita(d->edtFonteGeradora, QStringLiteral("Prensa hidráulica"));
    digita(d->edtPropagacao, QStringLiteral("Ar"));
    digita(d->edtValorEncontrado, QStringLiteral("91,5"));
    digita(d->edtLimiteTolerancia, QStringLiteral("85"));
    digita(d->edtTempoExposicao, QStringLiteral("8"));
    // Index 1 of the time units is "horas" and index 0 of the frequencies is "Dia". The object
    // carries these texts, not the indexes.
    d->cbxTemExpTipo->setCurrentIndex(1);
    d->cbxFrequencia->setCurrentIndex(0);
    QTest::mouseClick(d->chkInsalubridade, Qt::LeftButton, {}, QPoint(6, d->chkInsalubridade->height() / 2));
    digita(d->edtTecnica, QStringLiteral("NHO 01"));
    foto(d.get(), QStringLiteral("risco_novo.png"));
    clica(d->btnGravar);
    ASSERT_EQ(d->ModalResult(), qv::ui::mrOk) << ultimo().toStdString();
    const QList<QJsonValue> recebidos = argumentosRecebidos();
    ASSERT_EQ(recebidos.size(), 1);
    const QJsonObject enviado = recebidos.first().toObject();
    // The number typed as "91,5" must arrive as the JSON number 91.5. The untouched evaluation and
    // exposure groups, both on option 0, arrive as 1. tipoRiscoCodigo and agenteRiscoAnt at 0 with
    // an empty fonteGeradoraAnt mark a new risk; an edit sends the old key in them.
    const QJsonObject esperado{{"lT", 85.0}, {"propagacao", "Ar"}, {"tVE", ""}, {"aposentadoraEsp", 0},
        {"tipoExposicao", 1}, {"agenteRiscoDesc", "Ruído contínuo ou intermitente"}, {"tecMedicao", "NHO 01"},
        {"detalhes", ""}, {"encontrado", 91.5}, {"agenteRisco", 1}, {"unidadeDesc", "dB(A)"}, {"tipoAvaliacao", 1},
        {"unidade", 1}, {"freqExposicao", "Dia"}, {"tipoRisco", "trFisico"}, {"tempoExposicao", 8},
        {"periculosidade", 0}, {"insalubridade", 1}, {"tLT", ""}, {"gHECODIGO", 1},
        {"fonteGeradora", "Prensa hidráulica"}, {"tempoExpTipo", "horas"}, {"eSocial", "02.01.001"},
        {"tipoRiscoCodigo", 0}, {"assina", ""}, {"cLICODIGO", Sessao.CliCodigo}, {"fonteGeradoraAnt", ""},
        {"agenteRiscoAnt", 0}, {"ultrapassaLimTomBiologico", 0}};
    // The expected object also has 29 members, so an equal size plus the loop below proves that
    // nothing unexpected was sent. A missing member reads as undefined and matches none of the
    // expected values.
    EXPECT_EQ(enviado.size(), 29);
    for (auto it = esperado.constBegin(); it != esperado.constEnd(); ++it)
        EXPECT_EQ(enviado.value(it.key()), it.value()) << it.key().toStdString();
    // The stored row is read as text: the value is back to a decimal comma, and evaluation 1 has
    // become the word "Qualitativa".
    EXPECT_EQ(banco("SELECT RISVALENCONTRADO || '|' || RISLIMITETOLERANCIA || '|' || RISTIPOAVALIACAO || '|' || "
                    "RISINSALUBRIDADE FROM GHERISCO WHERE GHECODIGO = 1 AND RISFONTEGERADORA = 'Prensa hidráulica'")
                  .toString()
                  .trimmed(),
        "91,5|85|Qualitativa|1");
}

// An edit must send the key the row had when opened beside the new one, since the server finds the
// row by the old key. ASSINA is given a value first to show that a member outside the checked
// fields comes back unchanged.
TEST_F(RiscoGHE, AnEditKeepsItsTypeAndCarriedMembers)
{
    sql("UPDATE GHERISCO SET ASSINA = 'ana.ribeiro 2026-01-05' WHERE GHECODIGO = 1 AND RISCODIGO = 1 AND AGTCODIGO = "
        "1");
    gravaArgumentos(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("GravarGHERisco"), 0);
    bool viu = false;
    // EditarRisco runs the dialog modally, so the handler has to be in place before the call.
    quando("frmAnaliseRiscoCadRisco", [&](QWidget* w) {
        auto* d = static_cast<TfrmAnaliseRiscoCadRisco*>(w);
        viu = true;
        EXPECT_FALSE(d->rgRisco->isEnabled());
        EXPECT_EQ(d->rgRisco->ItemIndex(), int(TTipoRisco::trFisico));
        EXPECT_EQ(d->edtFonteGeradora->text(), "Máquinas de solda e torno");
        EXPECT_EQ(d->edtValorEncontrado->text(), "88");
        EXPECT_EQ(d->edtLimiteTolerancia->text(), "85");
        EXPECT_EQ(d->edtTempoExposicao->text(), "8");
        EXPECT_EQ(d->cbxTemExpTipo->Text(), "horas");
        EXPECT_EQ(d->rgbTipoAvaliacao->ItemIndex(), 1);
        EXPECT_EQ(d->rgbTipoExposicao->ItemIndex(), 0);
        EXPECT_EQ(d->edtUnidadeMedida->text(), "dB(A)");
        foto(d, QStringLiteral("risco_edicao.png"));
        // The stored evaluation is quantitative, option 1, which cannot be saved without a
        // technique.
        digita(d->edtTecnica, QStringLiteral("NHO 01"));
        // Changes part of the row's key, which makes the old and new sources differ in the object
        // sent.
        digita(d->edtFonteGeradora, QStringLiteral("Solda e torno"));
        clica(d->btnGravar);
        EXPECT_EQ(d->ModalResult(), qv::ui::mrOk) << caixas.texts().join("|").toStdString();
        // If the save was refused the dialog is still open, and EditarRisco would not return.
        // Cancelling it turns a hang into an ordinary failure.
        if (d->isVisible())
            static_cast<QDialog*>(d)->done(qv::ui::mrCancel);
    });
    QString retorno;
    EXPECT_TRUE(TfrmAnaliseRiscoCadRisco::EditarRisco(1, 1, 1, QStringLiteral("Máquinas de solda e torno"), retorno));
    EXPECT_TRUE(viu);
    const QList<QJsonValue> recebidos = argumentosRecebidos();
    ASSERT_EQ(recebidos.size(), 1);
    const QJsonObject o = recebidos.first().toObject();
    EXPECT_EQ(o.value("tipoRisco"), "trFisico");
    // The type code is the first part of the old key: 1 for the physical type. With a new risk it
    // is 0.
    EXPECT_EQ(o.value("tipoRiscoCodigo"), 1);
    EXPECT_EQ(o.value("agenteRiscoAnt"), 1);
    EXPECT_EQ(o.value("fonteGeradoraAnt"), "Máquinas de solda e torno");
    EXPECT_EQ(o.value("assina"), "ana.ribeiro 2026-01-05");
    EXPECT_EQ(o.value("fonteGeradora"), "Solda e torno");
    // The row moved to its new source, nothing else was added.
    EXPECT_EQ(
        banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 1 AND RISCODIGO = 1 AND AGTCODIGO = 1").toInt(), 1);
    // Read by the new source, so it shows that the technique was saved on the moved row.
    EXPECT_EQ(banco("SELECT RISTECMEDICAO FROM GHERISCO WHERE GHECODIGO = 1 AND RISCODIGO = 1 AND AGTCODIGO = 1 AND "
                    "RISFONTEGERADORA = 'Solda e torno'")
                  .toString(),
        "NHO 01");
}

// The row is fetched before any dialog is shown. A missing one gives false and a text in retorno,
// and it is left to the caller to show it.
TEST_F(RiscoGHE, AnEditOfARiskThatIsGoneShowsNothing)
{
    QString retorno;
    EXPECT_FALSE(TfrmAnaliseRiscoCadRisco::EditarRisco(1, 1, 99, QStringLiteral("Nenhuma"), retorno));
    EXPECT_EQ(retorno, "Risco não encontrado para esse GHE.");
    EXPECT_EQ(caixas.count(), 0);
    // Nor is a GHE of no analysis.
    retorno.clear();
    // GHE 999 gets the same text as a missing agent. retorno was cleared above, so the text cannot
    // be left over from the first call.
    EXPECT_FALSE(
        TfrmAnaliseRiscoCadRisco::EditarRisco(999, 1, 1, QStringLiteral("Máquinas de solda e torno"), retorno));
    EXPECT_EQ(retorno, "Risco não encontrado para esse GHE.");
}

// Calls the dialog the way other subsystems do, through the contract's operations. The result
// tells whether the dialog could be shown, not whether something was saved.
TEST_F(RiscoGHE, TheTwoOperationsByName)
{
    namespace rc = qv::contratos::risco;
    // Both operations must have been registered for the calls below to reach the dialog, so the
    // test stops here if one is not.
    ASSERT_TRUE(qv::contratos::Disponivel<rc::IncluirRisco>());
    ASSERT_TRUE(qv::contratos::Disponivel<rc::EditarRisco>());
    // Counts the dialogs across the three calls; the last one must leave it at 2.
    int mostrou = 0;
    quando("frmAnaliseRiscoCadRisco", [&](QWidget* w) {
        ++mostrou;
        auto* d = static_cast<TfrmAnaliseRiscoCadRisco*>(w);
        // The GHE given in pGHE has reached the new record, and no type is chosen yet.
        EXPECT_EQ(d->Risco()->GHECODIGO(), 3);
        EXPECT_EQ(d->rgRisco->ItemIndex(), -1);
        clica(d->btnCancelar);
    });
    rc::IncluirRisco inclui;
    inclui.pGHE = 3;
    EXPECT_TRUE(qv::contratos::Chama(inclui)); // shown and cancelled is still true
    EXPECT_EQ(mostrou, 1);
    EXPECT_EQ(riscos(3), 0);

    quando("frmAnaliseRiscoCadRisco", [&](QWidget* w) {
        ++mostrou;
        clica(static_cast<TfrmAnaliseRiscoCadRisco*>(w)->btnCancelar);
    });
    rc::EditarRisco edita;
    edita.pGHE = 1;
    edita.pRisco = 2;
    edita.pAgente = 3;
    edita.pFonteGeradora = QStringLiteral("Solda MIG");
    EXPECT_TRUE(qv::contratos::Chama(edita));
    EXPECT_EQ(mostrou, 2);
    // No risk of this GHE has agent 98, so the operation returns false with its reason in pRetorno
    // and opens nothing.
    edita.pAgente = 98;
    EXPECT_FALSE(qv::contratos::Chama(edita));
    EXPECT_EQ(edita.pRetorno, "Risco não encontrado para esse GHE.");
    EXPECT_EQ(mostrou, 2);
}

// Sends objects straight to the server's method, since the dialog's checks do not bind another
// client. Several answers repeat the dialog's texts; others, such as a wrong customer, concern
// what the dialog does not let a user enter.
TEST_F(RiscoGHE, TheServerChecksAClientThatSkipsTheDialog)
{
    // Folds the two results into one text to compare: "OK" for a save, otherwise the reason the
    // server gave.
    auto grava = [&](const QJsonValue& v) {
        QString retorno;
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        const bool ok = proxy.GravarGHERisco(v, retorno);
        return ok ? QStringLiteral("OK") : retorno;
    };
    // A risk the server accepts, saved as it is by the "saved" case. The cases that need a change
    // make it in a copy, so this one stays valid to the end.
    R r;
    r.SetGHECODIGO(1);
    r.SetCLICODIGO(Sessao.CliCodigo);
    r.SetTipoRisco(TTipoRisco::trQuimico);
    r.SetAgenteRisco(3);
    r.SetAgenteRiscoDesc(QStringLiteral("Fumos metálicos"));
    r.SetFonteGeradora(QStringLiteral("Solda TIG"));
    r.SetTipoAvaliacao(1);
    r.SetTipoExposicao(1);
    const struct {
        const char* caso;
        // A function, so that the object is built only when its case runs.
        std::function<QJsonValue()> objeto;
        const char* resposta;
    } casos[] = {
        {"not an object", [] { return QJsonValue(QJsonArray{1}); }, "O risco não é um objeto JSON."},
        {"missing member",
            [&] {
                QJsonObject o = r.ParaJson();
                // One member goes out and a stranger comes in, so the count stays at 29. A server
                // that only counted the members would accept the object.
                o.remove("tVE");
                o.insert("outro", "");
                return QJsonValue(o);
            },
            "Membro \"tVE\" ausente."},
        {"wrong kind",
            [&] {
                QJsonObject o = r.ParaJson();
                o.insert("gHECODIGO", "1");
                return QJsonValue(o);
            },
            "Membro \"gHECODIGO\" inválido."},
        {"text too long",
            [&] {
                R x = r;
                // One character more than 200. The dialog is not involved, so the length has to be
                // refused by the server itself.
                x.SetFonteGeradora(QString(201, QLatin1Char('x')));
                return QJsonValue(x.ParaJson());
            },
            "Membro \"fonteGeradora\" inválido."},
        {"another customer",
            [&] {
                R x = r;
                x.SetCLICODIGO(Sessao.CliCodigo + 1);
                return QJsonValue(x.ParaJson());
            },
            "Cliente inválido."},
        {"no such GHE",
            [&] {
                R x = r;
                x.SetGHECODIGO(999);
                return QJsonValue(x.ParaJson());
            },
            "GHE não encontrado."},
        {"agent of another type",
            [&] {
                R x = r;
                // Agent 1 exists but is physical, while the risk says chemical.
                x.SetAgenteRisco(1);
                return QJsonValue(x.ParaJson());
            },
            "Agente inválido. Verifique!"},
        {"blank source",
            [&] {
                R x = r;
                x.SetFonteGeradora(QStringLiteral(" "));
                return QJsonValue(x.ParaJson());
            },
            "Fonte Geradora inválida. Verifique!"},
        {"quantitative without technique",
            [&] {
                R x = r;
                // 2 is the quantitative evaluation in the record's numbering, and the base risk
                // has no technique.
                x.SetTipoAvaliacao(2);
                return QJsonValue(x.ParaJson());
            },
            "Para Avaliação quantitativa, é necessário informar a Técnica Utilizada(eSocial)."},
        {"saved", [&] { return QJsonValue(r.ParaJson()); }, "OK"},
        {"the same key again", [&] { return QJsonValue(r.ParaJson()); },
            "Esse agente já está cadastrado nesse GHE com essa Fonte Geradora. Verifique!"},
        {"an edit of a row that is gone",
            [&] {
                R x = r;
                // The three old-key members make this an edit. Its new key is the row saved two
                // cases earlier, yet the answer is about the missing old row and not about a
                // duplicate.
                x.SetTipoRiscoCodigo(2);
                x.SetAgenteRiscoAnt(3);
                x.SetFonteGeradoraAnt(QStringLiteral("Nenhuma"));
                return QJsonValue(x.ParaJson());
            },
            "Risco não encontrado. Verifique!"},
    };
    // The order of the table matters at its end: "the same key again" is a duplicate only because
    // "saved" has run just before it.
    for (const auto& c : casos)
        EXPECT_EQ(grava(c.objeto()), QString::fromUtf8(c.resposta)) << c.caso;
    // One row after the whole table: neither the repeated save nor the failed edit added another.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 1 AND RISFONTEGERADORA = 'Solda TIG'").toInt(), 1);
    // Deleting: the row of that key only.
    QString retorno;
    TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // A source that matches no row deletes nothing, although the GHE, type and agent given do have
    // rows.
    EXPECT_FALSE(proxy.ExcluirGHERisco(1, 2, 3, QStringLiteral("Nenhuma"), retorno));
    EXPECT_EQ(retorno, "Risco não encontrado para esse GHE.");
    EXPECT_TRUE(proxy.ExcluirGHERisco(1, 2, 3, QStringLiteral("Solda TIG"), retorno));
    // The row left is the demo one from "Solda MIG", which has the same GHE, type and agent; only
    // the source kept it from being deleted.
    EXPECT_EQ(
        banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 1 AND RISCODIGO = 2 AND AGTCODIGO = 3").toInt(), 1);
}
