// The CNAE and occupation registers through the real screens, logged in as the
// demo administrator against the stand-in server: registered under their menu
// class names, searched, their checks and messages, a code created through the
// CNAE search's "Novo" (CriarCNAE), and occupations stored with their profile.
#include "registry/tests/fixture.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/nucleo/cnaecadastro.h"
#include "registry/pesquisas/cnaepesquisa.h"

#include <QPlainTextEdit>
#include <QTextEdit>

using namespace registrytest;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

// Types into any of the maintenance tab's bound controls.
void escreve(QWidget* w, const QString& texto)
{
    // The widget's real class decides how the text goes in. A spin box is not itself a QLineEdit,
    // so it falls through to its own branch below.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return Digita(e, texto);
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(texto);
        return;
    }
    if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(texto);
        return;
    }
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        // Text that is not a number becomes 0, which the spin box then clamps to its range.
        s->setValue(texto.toInt());
        return;
    }
    // A control of another kind fails the test here instead of leaving a field silently unfilled.
    ADD_FAILURE() << "no text control: " << w->metaObject()->className();
}

// Collects one column over all rows, in dataset order; a closed dataset gives an empty list. The
// walk moves the dataset's own cursor to the end, so a step that depends on the current row has to
// position it again.
QStringList valores(TClientDataSet* ds, const char* campo)
{
    QStringList r;
    if (ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String(campo))->AsString();
    return r;
}

class CnaeOcupacao : public ServidorDemo {
protected:
    // Queries the server's database directly, so the checks see what was really stored and not
    // what the client dataset still holds in memory.
    QVector<QVariantList> banco(const QString& sql, const QVariantList& v = {}) { return app->db().query(sql, v); }
};

} // namespace

// One pass through the life of a single code: 8630503 is refused, stored, found, edited and
// deleted. Each step relies on the row left by the one before, so their order matters.
TEST_F(CnaeOcupacao, CnaeRegisteredSearchedCheckedStoredAndDeleted)
{
    std::unique_ptr<QDialog> tela;
    auto* f = MostraTelaRegistrada<TfrmCnaeCadastro>(tela, QStringLiteral("TfrmCnaeCadastro"));
    // Fatal, because every later line goes through f.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Cadastro - Classificação Nacional de Atividades Econômicas");
    EXPECT_FALSE(f->cbxTipoPesquisa->isVisible());
    EXPECT_EQ(qv::ui::Tag(f->btnIncluir), 1001013);

    f->edtPesquisa->setText(QStringLiteral("4120"));
    f->btnPesquisar->click();
    // The first four digits are enough to find 4120400, and comparing the whole list also proves
    // that no other row came back.
    EXPECT_EQ(valores(f->cdsCNAE, "CNACODIGO"), QStringList{"4120400"});
    // The search has to carry the session's client code, and the new row below has to receive the
    // same one.
    EXPECT_EQ(f->cdsCNAE->Params().ParamByName("CLICODIGO").AsInteger(), Sessao.CliCodigo);

    // "Novo" and the checks of "Gravar", in order.
    f->btnIncluir->click();
    ASSERT_EQ(f->cdsCNAE->State(), DataSetState::Insert);
    EXPECT_EQ(f->cdsCNAE->FieldByName("CLICODIGO")->AsInteger(), Sessao.CliCodigo);
    QWidget* codigo = f->CamposManutencao().Controle(QStringLiteral("CNACODIGO"));
    QWidget* descricao = f->CamposManutencao().Controle(QStringLiteral("CNADESCRICAO"));
    QWidget* grau = f->CamposManutencao().Controle(QStringLiteral("CNAGRAURISCO"));
    ASSERT_TRUE(codigo && descricao && grau);
    struct Passo {
        const char* campo;
        const char* texto;
        const char* mensagem;
        QWidget* foco;
    };
    // The entries build on each other within one inserted row. The first saves it untouched, the
    // second shows that blanks do not count as a code, the third supplies a real code so that the
    // check moves on to the description, and the fourth repeats the blank test there.
    const Passo passos[] = {
        {nullptr, nullptr, "Informe um CNAE válido", codigo},
        {"CNACODIGO", "   ", "Informe um CNAE válido", codigo},
        {"CNACODIGO", "8630503", "Informe uma Descrição válida", descricao},
        {"CNADESCRICAO", "  ", "Informe uma Descrição válida", descricao},
    };
    for (const Passo& p : passos) {
        // A step without a field types nothing and only presses the button.
        if (p.campo)
            escreve(f->CamposManutencao().Controle(QLatin1String(p.campo)), QString::fromUtf8(p.texto));
        // Emptied on each round so that the comparison sees only this step's message.
        caixas.clear();
        f->btnGravar->click();
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(p.mensagem)});
        // After a refusal the focus must land on the field at fault.
        EXPECT_EQ(f->focusWidget(), p.foco) << p.mensagem;
        // A refused save must keep the row in insert state, since the next step goes on filling
        // it.
        EXPECT_EQ(f->cdsCNAE->State(), DataSetState::Insert);
    }
    escreve(descricao, QStringLiteral("Atividade médica ambulatorial restrita a consultas"));
    escreve(grau, QStringLiteral("3"));
    caixas.clear();
    f->btnGravar->click();
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    // An accepted save returns to the list page, while a refused one stays on the maintenance
    // page.
    EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
    auto gravado = banco("SELECT CLICODIGO, CNADESCRICAO, CNAGRAURISCO FROM CNAE WHERE CNACODIGO = '8630503'");
    ASSERT_EQ(gravado.size(), 1);
    EXPECT_EQ(gravado[0][0].toInt(), 1);
    EXPECT_EQ(gravado[0][1].toString(), "Atividade médica ambulatorial restrita a consultas");
    EXPECT_EQ(gravado[0][2].toInt(), 3);

    // Found again, edited and deleted.
    f->edtPesquisa->setText(QStringLiteral("863050"));
    f->btnPesquisar->click();
    ASSERT_EQ(valores(f->cdsCNAE, "CNACODIGO"), QStringList{"8630503"});
    f->btnAlterar->click();
    // The control pointers taken during the insert still serve here, as the edit uses the same
    // maintenance page.
    escreve(grau, QStringLiteral("4"));
    f->btnGravar->click();
    EXPECT_EQ(banco("SELECT CNAGRAURISCO FROM CNAE WHERE CNACODIGO = '8630503'").value(0).value(0).toInt(), 4);
    qv::ui::SaveScreenshot(f, ArquivoSaida(QStringLiteral("cnae-lista.png")));
    // The answer is set before the click, because a question raised by the button has to be
    // answered while click() is still running.
    caixas.answer(qv::Yes);
    f->btnExcluir->click();
    EXPECT_TRUE(banco("SELECT 1 FROM CNAE WHERE CNACODIGO = '8630503'").isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// Covers both ways out of the creation dialog: cancelled through a direct CriarCNAE call, then
// saved through the search's own button.
TEST_F(CnaeOcupacao, CriarCnaeFromTheCnaeSearchSavesOrCancels)
{
    TfrmCNAEPesquisa pesquisa;
    pesquisa.show();
    TClientDataSet* consulta = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));

    // Cancelled: nothing stored, nothing chosen.
    bool visto = false;
    // The handler must be in place before CriarCNAE is called, since that call does not return
    // until the dialog has closed. It plays the user inside the modal run.
    QuandoModal(QStringLiteral("frmCnaeCadastro"), [&](QWidget* w) {
        auto* c = Como<TfrmCnaeCadastro>(w);
        // Proves that the dialog really opened; a false result alone could also mean that it never
        // appeared.
        visto = true;
        // When opened to create a code, the screen starts on the maintenance page with a row
        // already in insert state, and the list page is disabled.
        EXPECT_FALSE(c->tsCadastro->isEnabled());
        EXPECT_EQ(c->pcDadosGerais->ActivePage(), c->tsManutencao);
        EXPECT_EQ(c->cdsCNAE->State(), DataSetState::Insert);
        // A code is typed before cancelling, so the empty query below shows that entered data was
        // discarded.
        escreve(c->CamposManutencao().Controle(QStringLiteral("CNACODIGO")), QStringLiteral("8640202"));
        c->btnCancelar->click();
    });
    // Starts non-empty on purpose: the later isEmpty check then proves that a cancelled call
    // clears the caller's string.
    QString codigo = QStringLiteral("antes");
    EXPECT_FALSE(TfrmCnaeCadastro::CriarCNAE(codigo));
    EXPECT_TRUE(visto);
    EXPECT_TRUE(codigo.isEmpty());
    EXPECT_TRUE(banco("SELECT 1 FROM CNAE WHERE CNACODIGO = '8640202'").isEmpty());

    // Saved from the search's "Novo": the search lists it as its current row.
    QuandoModal(QStringLiteral("frmCnaeCadastro"), [&](QWidget* w) {
        auto* c = Como<TfrmCnaeCadastro>(w);
        escreve(c->CamposManutencao().Controle(QStringLiteral("CNACODIGO")), QStringLiteral("8640202"));
        c->btnGravar->click(); // refused: no description, the screen stays
        // Looks at the latest message only, because the boxes are not cleared in this test. With
        // no message at all, value(-1) gives an empty string and the comparison fails without
        // crashing.
        EXPECT_EQ(textos().value(textos().size() - 1), "Informe uma Descrição válida");
        EXPECT_TRUE(c->isVisible());
        escreve(c->CamposManutencao().Controle(QStringLiteral("CNADESCRICAO")),
            QStringLiteral("Serviços de diagnóstico por imagem com uso de radiação ionizante"));
        // With the description filled in, the same button now succeeds and the dialog can close,
        // which lets the click on the search's button return.
        c->btnGravar->click();
    });
    pesquisa.btnIncluir->click();
    EXPECT_EQ(banco("SELECT CNADESCRICAO FROM CNAE WHERE CNACODIGO = '8640202'").value(0).value(0).toString(),
        "Serviços de diagnóstico por imagem com uso de radiação ionizante");
    // Fatal, because the next line reads a field of the current row. No Locate is made: the search
    // itself must have placed the cursor on the new code.
    ASSERT_TRUE(consulta->Active());
    EXPECT_EQ(consulta->FieldByName("CNACODIGO")->AsString(), "8640202");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// An occupation and its profile live in two tables but are edited on one screen, so the test
// checks both rows at each store and delete.
TEST_F(CnaeOcupacao, OccupationSearchesChecksProfileAndDelete)
{
    std::unique_ptr<QDialog> tela;
    auto* f = MostraTelaRegistrada<TfrmOcupacaoCadastro>(tela, QStringLiteral("TfrmOcupacaoCadastro"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Cadastro - Ocupações");
    EXPECT_EQ(f->cbxTipoPesquisa->Text(), "CBO");
    TClientDataSet* ocu = f->cdsOcupacao;
    TClientDataSet* perfil = f->cdsPerfilOcupacional;

    // The search kinds: CBO with a text, CBO blank (as by title), title.
    struct Caso {
        int tipo;
        const char* texto;
        int tp;
        bool achaMotorista, achaAuxiliar;
    };
    // The middle case is the special one: the list still says CBO (index 0), but a text of blanks
    // must send TP 2, as a title search does, and both occupations come back.
    const Caso casos[] = {
        {0, "782510", 1, true, false},
        {0, "  ", 2, true, true},
        {1, "escritório", 2, false, true},
    };
    for (const Caso& c : casos) {
        f->cbxTipoPesquisa->SetItemIndex(c.tipo);
        f->edtPesquisa->setText(QString::fromUtf8(c.texto));
        f->btnPesquisar->click();
        EXPECT_EQ(ocu->Params().ParamByName("TP").AsInteger(), c.tp) << c.texto;
        const QStringList cbos = valores(ocu, "OCUCBO");
        // Tests membership, not the whole list, so further occupations in the results do not
        // matter.
        EXPECT_EQ(cbos.contains("782510"), c.achaMotorista) << c.texto;
        EXPECT_EQ(cbos.contains("411005"), c.achaAuxiliar) << c.texto;
    }
    // The profile follows the current occupation.
    f->cbxTipoPesquisa->SetItemIndex(0);
    f->edtPesquisa->setText(QStringLiteral("782510"));
    f->btnPesquisar->click();
    ASSERT_EQ(valores(ocu, "OCUCBO"), QStringList{"782510"});
    // valores left the cursor at the end; the profile is read for the current occupation, so go
    // back to the row first.
    ocu->First();
    EXPECT_TRUE(perfil->FieldByName("POCDESCRICAO")->AsString().startsWith("Dirige caminhões"));

    // "Novo" and the checks in order.
    f->btnIncluir->click();
    ASSERT_EQ(ocu->State(), DataSetState::Insert);
    // "Novo" must open a row in both datasets, because title and activity description are entered
    // together.
    ASSERT_EQ(perfil->State(), DataSetState::Insert);
    QWidget* cbo = f->CamposManutencao().Controle(QStringLiteral("OCUCBO"));
    QWidget* titulo = f->CamposManutencao().Controle(QStringLiteral("OCUTITULO"));
    // Looks for the memo by object name first, then by the field it is bound to, so the test does
    // not depend on how the control was named.
    auto* descricao = f->findChild<qv::ui::TDBMemo*>(QStringLiteral("mmoPOCDESCRICAO"));
    if (!descricao)
        for (auto* m : f->findChildren<qv::ui::TDBMemo*>())
            if (m->DataField() == QLatin1String("POCDESCRICAO"))
                descricao = m;
    ASSERT_TRUE(cbo && titulo && descricao);
    struct Passo {
        QWidget* controle;
        const char* texto;
        const char* mensagem;
        QWidget* foco;
    };
    // Each step fills one more field, so the complaint moves on to the next one: nothing typed
    // reports the CBO, 514320 typed reports the title, and the title typed reports the
    // description.
    const Passo passos[] = {
        {nullptr, nullptr, "Código CBO inválido. Verifique!", cbo},
        {cbo, "514320", "Título de Ocupação inválido. Verifique!", titulo},
        {titulo, "Faxineiro", "Descrição de atividade inválido. Verifique!", descricao},
    };
    for (const Passo& p : passos) {
        if (p.controle)
            escreve(p.controle, QString::fromUtf8(p.texto));
        caixas.clear();
        f->btnGravar->click();
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(p.mensagem)});
        EXPECT_EQ(caixas.last().caption, "Informação");
        EXPECT_EQ(f->focusWidget(), p.foco) << p.mensagem;
    }
    // Three refused saves must not have left a partly filled occupation behind.
    EXPECT_TRUE(banco("SELECT 1 FROM OCUPACAO WHERE OCUCBO = '514320'").isEmpty());
    escreve(descricao, QStringLiteral("Limpa e conserva ambientes de escritórios e áreas comuns."));
    caixas.clear();
    f->btnGravar->click();
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
    auto gravada = banco("SELECT CLICODIGO, OCUTITULO FROM OCUPACAO WHERE OCUCBO = '514320'");
    ASSERT_EQ(gravada.size(), 1);
    EXPECT_EQ(gravada[0][0].toInt(), 1);
    EXPECT_EQ(gravada[0][1].toString(), "Faxineiro");
    // The test never types POCCBO. Finding the profile under 514320 shows that the save gave it
    // the occupation's code.
    auto gravado = banco("SELECT CLICODIGO, POCDESCRICAO FROM PERFILOCUPACIONAL WHERE POCCBO = '514320'");
    ASSERT_EQ(gravado.size(), 1);
    EXPECT_EQ(gravado[0][0].toInt(), 1);
    EXPECT_EQ(gravado[0][1].toString(), "Limpa e conserva ambientes de escritórios e áreas comuns.");

    // Edited: both rows; "Cancelar" leaves them as stored.
    f->edtPesquisa->setText(QStringLiteral("514320"));
    f->btnPesquisar->click();
    ASSERT_EQ(valores(ocu, "OCUCBO"), QStringList{"514320"});
    ocu->First();
    f->btnAlterar->click();
    // Both texts are changed before cancelling, and the same two are typed again below, so only
    // the button pressed differs between the two rounds.
    escreve(titulo, QStringLiteral("Faxineiro (limpeza)"));
    escreve(descricao, QStringLiteral("Limpa ambientes."));
    f->btnCancelar->click();
    EXPECT_EQ(
        banco("SELECT OCUTITULO FROM OCUPACAO WHERE OCUCBO = '514320'").value(0).value(0).toString(), "Faxineiro");
    // No new search is made: after "Cancelar" the same occupation must still be current and
    // editable.
    f->btnAlterar->click();
    escreve(titulo, QStringLiteral("Faxineiro (limpeza)"));
    escreve(descricao, QStringLiteral("Limpa ambientes."));
    f->btnGravar->click();
    EXPECT_EQ(banco("SELECT OCUTITULO FROM OCUPACAO WHERE OCUCBO = '514320'").value(0).value(0).toString(),
        "Faxineiro (limpeza)");
    EXPECT_EQ(banco("SELECT POCDESCRICAO FROM PERFILOCUPACIONAL WHERE POCCBO = '514320'").value(0).value(0).toString(),
        "Limpa ambientes.");
    qv::ui::SaveScreenshot(f, ArquivoSaida(QStringLiteral("ocupacao-lista.png")));

    // Deleted with its profile, after the question.
    ASSERT_TRUE(ocu->Locate("OCUCBO", "514320"));
    caixas.clear();
    caixas.answer(qv::Yes);
    f->btnExcluir->click();
    // The exact list shows that the question was asked once and that no other message followed.
    EXPECT_EQ(textos(), QStringList{"Deseja excluir o registro ?"});
    EXPECT_TRUE(banco("SELECT 1 FROM OCUPACAO WHERE OCUCBO = '514320'").isEmpty());
    EXPECT_TRUE(banco("SELECT 1 FROM PERFILOCUPACIONAL WHERE POCCBO = '514320'").isEmpty());
    // The other occupation must survive, which shows that the delete was limited to the chosen
    // code.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM OCUPACAO WHERE OCUCBO = '782510'").value(0).value(0).toInt(), 1);

    // Nothing to delete.
    ocu->Close();
    caixas.clear();
    f->btnExcluir->click();
    EXPECT_EQ(textos(), QStringList{"Não existe registro para excluir !"});
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}
