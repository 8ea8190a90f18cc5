// The dialogs of a sector's and a GHE's lists, shown as the editor shows them:
// the row put in the state the editor leaves it, the dialog driven through its
// own boxes, buttons and keys, and what the stand-in then holds read back.
#include "core/forms/padraopesquisa.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbgrid.h"
#include "risk/cadastros/equipamento.h"
#include "risk/cadastros/protecao.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/detalhes/ghe.h"
#include "risk/detalhes/setor.h"
#include "risk/programas/recomendacao.h"
#include "risk/tests/editor.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using qv::data::TClientDataSet;
using qvtest::digita;
using qvtest::foca;
using qvtest::tab;

namespace {

// Fixture for the dialog tests: it adds the PCMSO data module to the editor fixture and loads
// analysis 6. A test usually selects a sector, appends or locates the row, drives the dialog
// through mostra, then compares the tables through banco and the pending changes through
// ChangeCount. Tests that change tables with sql reload the datasets where these already hold the
// old rows.
class Detalhes : public risktest::Editor {
protected:
    void SetUp() override
    {
        risktest::Editor::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a fixture that is only half built.
        if (HasFatalFailure())
            return;
        // The fixture owns the module; the global dmArqPCMSO only points to it.
        pcmso = std::make_unique<TdmArqPCMSO>();
        dmArqPCMSO = pcmso.get();
        prepara(6);
        AbreDadosAnaliseRisco(6);
    }
    void TearDown() override
    {
        // The global is cleared before its object is destroyed, so nothing run during the rest of
        // the teardown can reach a deleted module through it. The base comes last, in the reverse
        // order of SetUp.
        dmArqPCMSO = nullptr;
        pcmso.reset();
        risktest::Editor::TearDown();
    }
    std::unique_ptr<TdmArqPCMSO> pcmso;
    // The sector of that code current.
    void setor(int codigo)
    {
        // Sector lists such as cdsSetFoto and cdsSetCondConforto are nested in cdsSetor, so they
        // follow the sector made current here. The helper returns void because ASSERT macros
        // require it.
        ASSERT_TRUE(ar->cdsSetor->Locate(QStringLiteral("SETCODIGO"), codigo));
        // cdsGHE is not nested: it has its own provider with SETCODIGO as parameter. It must be
        // opened again for the new sector, or it would still hold the GHE of the previous one.
        qv::data::Reabre(ar->cdsGHE, {{"SETCODIGO", codigo}});
    }
    // Shows the dialog modally; fn runs once it shows.
    static int mostra(qv::ui::TForm& d, std::function<void()> fn)
    {
        // ShowModal does not return until the dialog closes, so the steps are queued first and run
        // inside its event loop. Using the dialog as the timer's context drops the call if the
        // dialog is destroyed before. The events are processed once before fn so that showing and
        // first focus are done when a case checks hasFocus.
        QTimer::singleShot(0, &d, [&d, fn] {
            QApplication::processEvents();
            fn();
            // A case that leaves the dialog open would block ShowModal for good. It is recorded as
            // a failure and the dialog is closed with mrCancel, so the test run can go on.
            if (d.isVisible()) {
                ADD_FAILURE() << "the case left " << d.objectName().toStdString() << " open";
                d.SetModalResult(qv::ui::mrCancel);
            }
        });
        return d.ShowModal();
    }
    // Gives the widget the focus before pressing Return, so that a later hasFocus check tells
    // where Return moved it.
    static void enter(QWidget* w)
    {
        foca(w);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Joins the recorded messages in the order they appeared. One comparison can thus cover
    // several refusals in a row, but it includes everything since the last caixas.clear(), so a
    // case clears the recorder before the steps it wants to measure.
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    static QString f(TClientDataSet* ds, const char* c) { return ds->FieldByName(QLatin1String(c))->AsString(); }
    // Appends a row and fills the given fields in order, without posting. The row stays in insert
    // state, which is how the dialog receives it: saving or cancelling is left to the dialog under
    // test.
    static void novo(TClientDataSet* ds, std::initializer_list<std::pair<const char*, QVariant>> valores)
    {
        ds->Append();
        for (const auto& [c, v] : valores)
            ds->FieldByName(QLatin1String(c))->SetValue(v);
    }
    // Encodes a plain image of 240 by 160 pixels in memory. The bytes are a real JPEG, so
    // HasPicture can be tested without a file on disk.
    static QByteArray jpeg()
    {
        QImage img(240, 160, QImage::Format_RGB32);
        img.fill(QColor(40, 120, 200));
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG");
        return b;
    }
};

// Characteristics: the nine inputs of a first entry write only what was filled
// (only "Estrutura"), an edit fills each input from its row by exact name and
// updates it; the single dialog refuses an empty name, and the description
// confirmed with Enter is stored capitalised.
TEST_F(Detalhes, CaracteristicasDoSetor)
{
    // Clears the sector's rows so that the results below come from the dialogs alone. The
    // statement goes straight to the database, so the datasets already in memory must be loaded
    // again after it.
    sql("DELETE FROM SETCARACTERISTICA WHERE SETCODIGO = 6");
    AbreDadosAnaliseRisco(6);
    setor(6);
    TClientDataSet* car = ar->cdsSetCaracteristica;
    // Confirms that the reload took effect; old rows in memory would spoil the checks that follow.
    ASSERT_TRUE(car->IsEmpty());
    novo(car, {{"SETCODIGO", 6}});
    {
        TfrmAnaliseRiscoCaracteristicaInc d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          digita(d.cbxEstrutura->lineEdit(), QStringLiteral("Metálica"));
                          foto(&d, QStringLiteral("detalhe_caracteristicas_inc.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(CARDESCRICAO || '=' || CARVALOR) FROM SETCARACTERISTICA WHERE SETCODIGO = 6")
                  .toString(),
        QStringLiteral("Estrutura=Metálica"));
    // After a save the sector must hold no pending change, otherwise the next save of the sector
    // would send the same rows again.
    EXPECT_EQ(ar->cdsSetor->ChangeCount(), 0);

    // "Editar": the inputs filled by name, one changed and one added.
    AbreDadosAnaliseRisco(6);
    setor(6);
    {
        TfrmAnaliseRiscoCaracteristicaInc d(nullptr);
        // Reads the rows of the current sector, so setor(6) has to come first. No row is appended
        // this time, because the dialog works on the rows already stored.
        d.PreencheDoSetor();
        EXPECT_EQ(d.cbxEstrutura->currentText(), QStringLiteral("Metálica"));
        // The area was not filled in the first entry, so its input stays blank. The save below has
        // to update one row, Estrutura, and add another for the area.
        EXPECT_EQ(d.edtAreaConstruida->text(), QString());
        EXPECT_EQ(mostra(d,
                      [&] {
                          digita(d.cbxEstrutura->lineEdit(), QStringLiteral("Concreto"));
                          digita(d.edtAreaConstruida, QStringLiteral("1.200 m²"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // The inner ORDER BY fixes the order of the joined text. Estrutura comes before Área because
    // the text is ordered by character code, where the accented letter follows the plain ones.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(CARDESCRICAO || '=' || CARVALOR, ';') FROM (SELECT * FROM SETCARACTERISTICA "
                    "WHERE SETCODIGO = 6 ORDER BY CARDESCRICAO)")
                  .toString(),
        QStringLiteral("Estrutura=Concreto;Área construída=1.200 m²"));

    // One characteristic more, through the single dialog.
    AbreDadosAnaliseRisco(6);
    setor(6);
    // The single dialog edits one record, so a new row for the sector is appended before it opens.
    novo(car, {{"SETCODIGO", 6}});
    {
        TfrmAnaliseRiscoCaracteristica d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_TRUE(d.cbxCarDescricao->hasFocus());
                          EXPECT_EQ(d.cbxCarDescricao->count(), 11);
                          caixas.clear();
                          // Nothing is chosen yet, so the save is refused by the name check, which
                          // comes before the check of the value.
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Característica Inválida!"));
                          // The entry is found by its text in Nomes(), so the case does not depend
                          // on its position in the list.
                          d.cbxCarDescricao->setCurrentIndex(
                              TfrmAnaliseRiscoCaracteristica::Nomes().indexOf(QStringLiteral("Ventilação")));
                          enter(d.cbxCarDescricao);
                          EXPECT_TRUE(d.edtCarValor->hasFocus());
                          caixas.clear();
                          // Return in the value field works as the save button. With the value
                          // still empty it is refused and the dialog stays open, so the same key
                          // can be used again once a value is typed.
                          enter(d.edtCarValor);
                          EXPECT_EQ(textos(), QStringLiteral("Descrição da Característica inválida!"));
                          digita(d.edtCarValor, QStringLiteral("natural cruzada"));
                          foto(&d, QStringLiteral("detalhe_caracteristica.png"));
                          enter(d.edtCarValor);
                      }),
            qv::ui::mrOk);
    }
    // Each word gets its capital, not just the first: "natural cruzada" is stored as "Natural
    // Cruzada".
    EXPECT_EQ(
        banco("SELECT CARVALOR FROM SETCARACTERISTICA WHERE SETCODIGO = 6 AND CARDESCRICAO = 'Ventilação'").toString(),
        QStringLiteral("Natural Cruzada"));
}

// Comfort conditions: the grid of the eleven keeps only those clicked, in
// order ("Cozinha" ticked and unticked is "Não"); Esc on the grid leaves
// nothing pending; the single dialog's checks.
TEST_F(Detalhes, CondicoesDeConforto)
{
    sql("DELETE FROM SETCONDCONFORTO WHERE SETCODIGO = 6");
    AbreDadosAnaliseRisco(6);
    setor(6);
    TClientDataSet* con = ar->cdsSetCondConforto;
    // Clicks a condition in the grid, finding its row by the text so that the order of the eleven
    // does not matter. Each click switches the value. A condition that is not in the grid counts
    // as a failure instead of being passed over.
    auto marca = [](qv::ui::TDBGrid* g, const QString& condicao) {
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->Texto(r, QStringLiteral("CONDESCRICAO")) == condicao) {
                // The rectangle of the cell in the second column is relative to the viewport,
                // which is also the widget that receives a view's mouse events. The click lands
                // ten pixels in from the left edge, halfway down the row.
                const QRect c = g->visualRect(g->model()->index(r, 1));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(c.left() + 10, c.center().y()));
                return;
            }
        }
        ADD_FAILURE() << condicao.toStdString();
    };
    {
        // No row is appended beforehand: this dialog fills the grid with its own eleven rows.
        TfrmAnaliseRiscoMedidaConfortoInc d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_EQ(d.grdCondConforto->model()->rowCount(), 11);
                          // One click on Chuveiros gives "Sim"; two on Cozinha give "Sim" and then
                          // "Não". Both rows count as answered and are stored, while the nine
                          // untouched ones are dropped.
                          marca(d.grdCondConforto, QStringLiteral("Chuveiros"));
                          marca(d.grdCondConforto, QStringLiteral("Cozinha"));
                          marca(d.grdCondConforto, QStringLiteral("Cozinha"));
                          foto(&d, QStringLiteral("detalhe_conforto_grade.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(CONDESCRICAO || '=' || CONVALOR, ';') FROM (SELECT * FROM SETCONDCONFORTO "
                    "WHERE SETCODIGO = 6 ORDER BY CONDESCRICAO)")
                  .toString(),
        QStringLiteral("Chuveiros=Sim;Cozinha=Não"));

    // Esc: the eleven rows are gone, nothing is left for a later save.
    sql("DELETE FROM SETCONDCONFORTO WHERE SETCODIGO = 6");
    // Loads the emptied table again, so the rows saved by the first dialog cannot be mistaken for
    // rows left behind by Esc.
    AbreDadosAnaliseRisco(6);
    setor(6);
    {
        TfrmAnaliseRiscoMedidaConfortoInc d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          marca(d.grdCondConforto, QStringLiteral("Refeitório"));
                          // The answer is set before the key press because a question raised by
                          // Esc opens and waits inside keyClick.
                          caixas.answer(qv::Yes);
                          QTest::keyClick(d.grdCondConforto, Qt::Key_Escape);
                      }),
            qv::ui::mrCancel);
    }
    EXPECT_EQ(ar->cdsSetor->ChangeCount(), 0);
    EXPECT_TRUE(con->IsEmpty());
    // Applies the updates on purpose after the cancelled dialog. Any row still pending would be
    // written here and show in the count that follows, which ChangeCount alone might not reveal.
    ar->cdsSetor->ApplyUpdates(0);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM SETCONDCONFORTO WHERE SETCODIGO = 6").toInt(), 0);

    // One condition: its checks, and Enter in the value saves.
    novo(con, {{"SETCODIGO", 6}});
    {
        TfrmAnaliseRiscoMedConforto d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_TRUE(d.edtConDescricao->hasFocus());
                          caixas.clear();
                          // Two refusals are gathered for one comparison: first the save with no
                          // description, then Return in the empty value once the description is
                          // filled. The recorder is not cleared in between, so the two texts are
                          // joined by a bar.
                          clica(d.btnGravar);
                          digita(d.edtConDescricao, QStringLiteral("Bebedouro"));
                          tab();
                          enter(d.edtConValor);
                          EXPECT_EQ(textos(), QStringLiteral("Condições de Conforto inválido!|Valor inválido!"));
                          digita(d.edtConValor, QStringLiteral("sim"));
                          foto(&d, QStringLiteral("detalhe_conforto.png"));
                          enter(d.edtConValor);
                      }),
            qv::ui::mrOk);
    }
    // The value typed as "sim" is stored with a capital, matching what the grid dialog writes.
    EXPECT_EQ(
        banco("SELECT CONVALOR FROM SETCONDCONFORTO WHERE SETCODIGO = 6 AND CONDESCRICAO = 'Bebedouro'").toString(),
        QStringLiteral("Sim"));
}

// EPC: an unknown code is told, a known one fills the description and is
// saved; the search's ticks add only the EPC the sector lacks, each once, the
// description box reading the old text and each new one, and the ticks are
// discarded afterwards.
TEST_F(Detalhes, EPCDoSetor)
{
    // Adds two EPC that the sector does not have. Code 3 is ticked in the search further down;
    // code 4 is left unticked, to show that a listed row is not added by itself.
    sql("INSERT INTO EPC (EPCCODIGO, CLICODIGO, EPCDESCRICAO) VALUES (3, 1, 'Guarda-corpo'), (4, 1, 'Tela de "
        "proteção')");
    setor(6);
    TClientDataSet* epc = ar->cdsSetEPC;
    novo(epc, {});
    {
        TfrmAnaliseRiscoEPC d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_TRUE(d.edtEPCCodigo->hasFocus());
                          caixas.clear();
                          // The field drops what is not a digit, so "x9" becomes "9", a code that
                          // is not registered. Return reports the unknown code, and the save then
                          // refuses the row with a message of its own.
                          digita(d.edtEPCCodigo, QStringLiteral("x9"));
                          EXPECT_EQ(d.edtEPCCodigo->text(), QStringLiteral("9"));
                          enter(d.edtEPCCodigo);
                          clica(d.btnGravar);
                          EXPECT_EQ(
                              textos(), QStringLiteral("Código do EPC inválido. Verifique!|EPC inválido. Verifique!"));
                          digita(d.edtEPCCodigo, QStringLiteral("1"));
                          enter(d.edtEPCCodigo);
                          EXPECT_EQ(d.edtEPCDescricao->text(), QStringLiteral("Enclausuramento acústico"));
                          foto(&d, QStringLiteral("detalhe_epc.png"));
                          enter(d.edtEPCDescricao);
                      }),
            qv::ui::mrOk);
    }
    // Only code 1 was entered here; 2 was on the sector before.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(EPCCODIGO) FROM (SELECT EPCCODIGO FROM SETEPC WHERE SETCODIGO = 6 ORDER BY 1)")
                  .toString(),
        QStringLiteral("1,2"));

    // Three ticked, two of them on the sector already.
    AbreDadosAnaliseRisco(6);
    setor(6);
    epc->Append();
    {
        TfrmAnaliseRiscoEPC d(nullptr);
        // Plays the part of the text already in the description box, so that the case can show new
        // descriptions being added after it instead of replacing it.
        d.edtEPCDescricao->setText(QStringLiteral("Já no setor"));
        EXPECT_EQ(mostra(d,
                      [&] {
                          // The handler has to be registered before the click on btnPesqEPC,
                          // because the search opens inside that click and must be closed for the
                          // click to return.
                          quando("frmEPCPesquisa", [&](QWidget* w) {
                              auto* p = static_cast<TfrmEPCPesquisa*>(w);
                              // Searching with a blank text lists the whole register, so the loop
                              // below also meets the EPC the sector already has.
                              digita(p->edtPesquisa, QString());
                              QTest::keyClick(p->edtPesquisa, Qt::Key_Return);
                              clica(p->btnPesquisar);
                              for (int r = 0; r < p->grdDados->model()->rowCount(); ++r) {
                                  // Skips code 4 and clicks the first column of the others, so 1,
                                  // 2 and 3 are ticked.
                                  if (p->grdDados->Valor(r, QStringLiteral("EPCCODIGO")).toInt() == 4)
                                      continue;
                                  const QRect c = p->grdDados->visualRect(p->grdDados->model()->index(r, 0));
                                  QTest::mouseClick(p->grdDados->viewport(), Qt::LeftButton, {},
                                      QPoint(c.left() + 10, c.center().y()));
                              }
                              clica(p->btnOK);
                          });
                          clica(d.btnPesqEPC);
                          // EPC 1 and 2 are on the sector already and add nothing; 3 adds its
                          // description after a comma. The old text stays in front.
                          EXPECT_EQ(d.edtEPCDescricao->text(), QStringLiteral("Já no setor, Guarda-corpo"));
                          foto(&d, QStringLiteral("detalhe_epc_pesquisa.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(EPCCODIGO) FROM (SELECT EPCCODIGO FROM SETEPC WHERE SETCODIGO = 6 ORDER BY 1)")
                  .toString(),
        QStringLiteral("1,2,3"));
    // The ticks are made on rows of the shared cdsEPC dataset. Left pending, they would count as
    // edits of the EPC register itself and go out with its next save.
    EXPECT_EQ(dmArqCadastroGeral->DataSet(QStringLiteral("cdsEPC"))->ChangeCount(), 0);

    // An EPC the sector has, typed again: the server refuses it, the dialog
    // stays open with the row pending; "Cancelar" leaves nothing behind.
    AbreDadosAnaliseRisco(6);
    setor(6);
    epc->Append();
    {
        TfrmAnaliseRiscoEPC d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          // Code 2 exists in the register, so the lookup accepts it. The duplicate
                          // shows up when the row reaches the server's key, which is why the
                          // refusal comes at the save and not at the field.
                          digita(d.edtEPCCodigo, QStringLiteral("2"));
                          enter(d.edtEPCCodigo);
                          caixas.clear();
                          clica(d.btnGravar);
                          EXPECT_TRUE(textos().contains(QStringLiteral("KEY VIOLATION"))) << textos().toStdString();
                          EXPECT_TRUE(d.isVisible());
                          // The refused row is still pending at this point, which lets the user
                          // correct the code. It is the cancel below that has to discard it.
                          EXPECT_GT(ar->cdsSetor->ChangeCount(), 0);
                          clica(d.btnCancelar);
                      }),
            qv::ui::mrCancel);
    }
    EXPECT_EQ(ar->cdsSetor->ChangeCount(), 0);
    // Still the three rows from before: the refused save neither added nor removed one.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM SETEPC WHERE SETCODIGO = 6").toInt(), 3);
}

// The sector's schedule item: filled from a recommendation; an empty field is
// refused in order, blanks pass.
TEST_F(Detalhes, CronogramaDoSetor)
{
    // Gives the search below a recommendation with a proposed measure, a reason and a reference,
    // so that each copied field can be told apart in the result.
    sql("INSERT INTO RECOMENDACAO (RECCODIGO, NUCCODIGO, RECNOME, RECMEDIDAPROPOSTA, RECMOTIVO, RECREFERENCIA) VALUES "
        "(90, 1, 'Pausas', 'Pausas de alongamento.', 'Orientação por fisioterapeuta.', 'NR-17')");
    setor(6);
    TClientDataSet* cro = ar->cdsSetCronograma;
    novo(cro, {{"CROCODIGO", 0}, {"SETCODIGO", 6}});
    {
        TfrmAnaliseRiscoSetCronograma d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          // The recorder is cleared once for three saves. Each save stops at the
                          // first field still empty, so filling one field brings up the message of
                          // the next: priority, recommendation, strategy. After the last refusal
                          // the focus is on the strategy.
                          caixas.clear();
                          clica(d.btnGravar);
                          digita(d.edtCroPrioridade, QStringLiteral("Alta"));
                          tab();
                          clica(d.btnGravar);
                          digita(d.mmoCroRecomendacao, QStringLiteral("Trocar as luminárias."));
                          tab();
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(),
                              QStringLiteral("Digite a Prioridade do Crongrana|Medidas Propostas "
                                             "inválidas!|Estratégia inválida!"));
                          EXPECT_TRUE(d.mmoCroEstrategia->hasFocus());
                          // Three blanks count as filled in this dialog. They are stored
                          // untrimmed, as the blanks between the bars in the result below show.
                          digita(d.mmoCroEstrategia, QStringLiteral("   "));
                          tab();
                          foto(&d, QStringLiteral("detalhe_cronograma_setor.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // COALESCE is needed because joining text with a null gives null, and the reference was left
    // empty; without it the whole result would be lost.
    EXPECT_EQ(banco("SELECT CROPRIORIDADE || '|' || CROESTRATEGIA || '|' || COALESCE(CROREFERENCIA, '') FROM "
                    "SETCRONOGRAMA WHERE SETCODIGO = 6 AND CRORECOMENDACAO = 'Trocar as luminárias.'")
                  .toString(),
        QStringLiteral("Alta|   |"));

    AbreDadosAnaliseRisco(6);
    setor(6);
    novo(cro, {{"CROCODIGO", 0}, {"SETCODIGO", 6}});
    {
        TfrmAnaliseRiscoSetCronograma d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          digita(d.edtCroPrioridade, QStringLiteral("Média"));
                          tab();
                          // Registered before the click that opens the search, which does not
                          // return until this handler has closed it.
                          quando("frmRecomendacaoPesquisa", [&](QWidget* w) {
                              auto* p = static_cast<TfrmRecomendacaoPesquisa*>(w);
                              digita(p->edtPesquisa, QStringLiteral("Pausas"));
                              QTest::keyClick(p->edtPesquisa, Qt::Key_Return);
                              clica(p->btnOK);
                          });
                          clica(d.btnPesquisar);
                          // The strategy is taken from the recommendation's RECMOTIVO. The
                          // proposed measure goes to CRORECOMENDACAO and the reference to
                          // CROREFERENCIA, as the query below checks; the priority is the one
                          // typed by the user.
                          EXPECT_EQ(
                              d.mmoCroEstrategia->toPlainText(), QStringLiteral("Orientação por fisioterapeuta."));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // The priority "Média" singles out this row, since the first one was saved with "Alta".
    EXPECT_EQ(banco("SELECT CRORECOMENDACAO || '|' || CROREFERENCIA FROM SETCRONOGRAMA WHERE CROPRIORIDADE = 'Média'")
                  .toString(),
        QStringLiteral("Pausas de alongamento.|NR-17"));
}

// The sector photo: saving without a picture is refused; read only through
// MostrarFotoSetor(true): no search, no buttons, comment not editable.
TEST_F(Detalhes, FotoDoSetor)
{
    setor(6);
    TClientDataSet* fotos = ar->cdsSetFoto;
    novo(fotos, {{"FOTCODIGO", 0}, {"SETCODIGO", 6}});
    // Padding to 254 characters plus the final "!" makes exactly 255. The different last character
    // would reveal a cut of even one position.
    const QString comentarioLongo
        = QStringLiteral("Vista da entrada").leftJustified(254, QLatin1Char('.')) + QStringLiteral("!");
    {
        TfrmAnaliseRiscoSetFoto d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_FALSE(d.imgFoto->HasPicture());
                          caixas.clear();
                          // A comment of the register's whole width (255) is kept.
                          digita(d.edtFotComentario, comentarioLongo);
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Selecione uma Foto!"));
                          EXPECT_TRUE(d.btnPesquisar->hasFocus());
                          // The picture is written straight to the field, in place of picking a
                          // file. Processing the events lets the dialog show it before the
                          // screenshot and the save.
                          fotos->FieldByName(QStringLiteral("FOTO"))->SetAsBytes(jpeg());
                          QApplication::processEvents();
                          foto(&d, QStringLiteral("detalhe_foto_setor.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // The comment contains no percent sign or underscore, so LIKE has no wildcard to expand and
    // looks for the full text. A shortened comment would not be found, and the missing result
    // would read as 0 instead of 255.
    EXPECT_EQ(banco("SELECT LENGTH(FOTCOMENTARIO) FROM SETFOTO WHERE SETCODIGO = 6 AND FOTCOMENTARIO LIKE ?",
                  {comentarioLongo})
                  .toInt(),
        255);
    EXPECT_GT(banco("SELECT LENGTH(FOTO) FROM SETFOTO WHERE SETCODIGO = 6 AND FOTCOMENTARIO LIKE ?", {comentarioLongo})
                  .toInt(),
        0);

    AbreDadosAnaliseRisco(6);
    setor(6);
    // The row was appended with FOTCODIGO 0, so its number is read from the table by the comment
    // instead of being assumed.
    ASSERT_TRUE(fotos->Locate(QStringLiteral("FOTCODIGO"),
        banco("SELECT FOTCODIGO FROM SETFOTO WHERE SETCODIGO = 6 AND FOTCOMENTARIO LIKE ?", {comentarioLongo})
            .toInt()));
    // The checks are inside the handler, so they would be skipped without notice if the dialog did
    // not open. The flag turns that into a failure.
    bool viu = false;
    quando("frmAnaliseRiscoSetFoto", [&](QWidget* w) {
        viu = true;
        auto* d = static_cast<TfrmAnaliseRiscoSetFoto*>(w);
        EXPECT_FALSE(d->pnlPesquisa->isVisible());
        EXPECT_FALSE(d->btnGravar->isVisible());
        EXPECT_FALSE(d->btnCancelar->isVisible());
        EXPECT_TRUE(d->edtFotComentario->isReadOnly());
        EXPECT_TRUE(d->imgFoto->HasPicture());
        foto(d, QStringLiteral("detalhe_foto_setor_leitura.png"));
        // With both buttons hidden, the dialog is closed from the keyboard; MostrarFotoSetor
        // returns after that.
        QTest::keyClick(d->edtFotComentario, Qt::Key_Escape);
    });
    MostrarFotoSetor(true);
    EXPECT_TRUE(viu);
    EXPECT_EQ(ar->cdsSetor->ChangeCount(), 0);
}

// The GHE: the tabs the analysis's reports give, the agent checks following
// "Insalubridade", both default conclusions (the insalubrity one marks the GHE
// not insalubrious), the save checks and the hazard items: editing an empty
// list, a new GHE saved before its first item, a search closed without a
// choice clearing the type, a duplicate type refused with the item dialog open.
TEST_F(Detalhes, GHEConclusoesEItensDePericulosidade)
{
    setor(6);
    TClientDataSet* ghe = ar->cdsGHE;
    ASSERT_TRUE(ghe->Locate(QStringLiteral("GHECODIGO"), 6));
    {
        TfrmAnaliseRiscoGHE d(nullptr);
        // Neither report tab is wanted in this part, so the dialog opens on the PPRA conclusion.
        d.AbasDoLaudo(false, false);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_EQ(d.pcGHE->ActivePage(), d.tsConclusaoPPRA);
                          caixas.clear();
                          // The two default conclusions are called directly because their tabs are
                          // not offered here. Each refuses with the same message, so the expected
                          // text holds it twice.
                          d.btnInsalubridadePadraoClick();
                          d.PericulosidadePadrao(6);
                          EXPECT_EQ(textos(),
                              QStringLiteral("Análise de Risco não foi designada para operações de um Laudo Ambiental "
                                             "!|Análise de Risco não foi designada para operações de um Laudo "
                                             "Ambiental !"));
                          clica(d.btnCancelar);
                      }),
            qv::ui::mrCancel);
    }
    EXPECT_EQ(ghe->ChangeCount(), 0);
    // The refused defaults must not have touched the record: the GHE keeps its stored value and
    // has nothing pending after the cancel.
    EXPECT_EQ(f(ghe, "GHEINSALUBRIDADE"), QStringLiteral("0"));

    {
        TfrmAnaliseRiscoGHE d(nullptr);
        d.AbasDoLaudo(true, true);
        EXPECT_EQ(mostra(d,
                      [&] {
                          EXPECT_EQ(d.pcGHE->ActivePage(), d.tsPericulosidade);
                          caixas.clear();
                          clica(d.btnAltPericulosidade);
                          EXPECT_EQ(textos(), QStringLiteral("Não existe informações para editar!"));
                          // If this ASSERT fails it leaves only the lambda. The dialog is then
                          // still open, and mostra records that and closes it.
                          ASSERT_TRUE(d.pcGHE->SelectPageByUser(d.tsInsalubridade));
                          EXPECT_FALSE(d.chkInsFis->isEnabled());
                          // The first button of the group means insalubrious. It enables the agent
                          // checks and the grade, which were disabled until then.
                          clica(d.rgInsalubridade->Button(0));
                          EXPECT_TRUE(d.chkInsFis->isEnabled() && d.rgGrau->isEnabled());
                          clica(d.chkInsFis);
                          clica(d.rgGrau->Button(2));
                          // Blanks do not count as a conclusion here, unlike the strategy of the
                          // sector's schedule, where they pass.
                          digita(d.mmoConcInsalubridade, QStringLiteral("  "));
                          tab();
                          caixas.clear();
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Informe a conclusão da Insalubridade"));
                          foto(&d, QStringLiteral("detalhe_ghe_insalubridade.png"));
                          // Replaces the blank text with the standard conclusion and marks the GHE
                          // not insalubrious, which disables the agent checks again.
                          clica(d.btnInsalubridadePadrao);
                          EXPECT_FALSE(d.chkInsFis->isEnabled());
                          EXPECT_EQ(d.mmoConcInsalubridade->toPlainText(),
                              TfrmAnaliseRiscoGHE::ConclusaoInsalubridadePadrao());
                          ASSERT_TRUE(d.pcGHE->SelectPageByUser(d.tsPericulosidade));
                          clica(d.btnPericulosidadePadrao);
                          foto(&d, QStringLiteral("detalhe_ghe.png"));
                          // With the conclusions filled in, an empty name is what still stops the
                          // save, so this message can be tested by itself.
                          digita(d.edtGHENome, QString());
                          tab();
                          caixas.clear();
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Nome do GHE inválido"));
                          digita(d.edtGHENome, QStringLiteral("GHE 02 - Escritório"));
                          digita(d.edtGHEJornada, QStringLiteral("07:30 às 17:30"));
                          tab();
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // Shows what the default conclusion changed after the agent and the grade had been chosen: the
    // mark is 0 and the grade is null, shown as "-", but GHEINSFIS keeps the 1 that was ticked.
    EXPECT_EQ(banco("SELECT GHEINSALUBRIDADE || '|' || COALESCE(GHEGRAUINSALUBRIDADE, '-') || '|' || GHEINSFIS || '|' "
                    "|| GHEJORNADA FROM GHE WHERE GHECODIGO = 6")
                  .toString(),
        QStringLiteral("0|-|1|07:30 às 17:30"));
    EXPECT_EQ(banco("SELECT GHECONCINSALUBRIDADE FROM GHE WHERE GHECODIGO = 6").toString(),
        TfrmAnaliseRiscoGHE::ConclusaoInsalubridadePadrao());
    EXPECT_EQ(banco("SELECT GHECONCPERICULOSIDADE FROM GHE WHERE GHECODIGO = 6").toString(),
        TfrmAnaliseRiscoGHE::ConclusaoPericulosidadePadrao());

    // A new GHE: its first hazard item saves it first.
    novo(ghe, {{"GHECODIGO", 0}, {"SETCODIGO", 6}, {"GHECAREXCESSAO", 0}, {"GHEINSALUBRIDADE", 0}});
    // Prepares the answer to the next type search: finds the text, then confirms or cancels. The
    // text and the flag are captured by value because the handler runs after this call has
    // returned, when its parameters no longer exist. It is called again before each click on
    // btnPesqTipo.
    auto escolheTipo = [&](const QString& texto, bool confirma) {
        quando("frmTipoPericulosidadePesquisa", [&, texto, confirma](QWidget* w) {
            auto* p = static_cast<TfrmPadraoPesquisa*>(w);
            clica(p->btnPesquisar);
            digita(p->edtPesquisa, texto);
            QTest::keyClick(p->edtPesquisa, Qt::Key_Return);
            clica(confirma ? p->btnOK : p->btnCancelar);
        });
    };
    {
        TfrmAnaliseRiscoGHE d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          digita(d.edtGHENome, QStringLiteral("GHE 03 - Almoxarifado"));
                          tab();
                          quando("frmAnaliseRiscoPericulosidade", [&](QWidget* w) {
                              auto* p = static_cast<TfrmAnaliseRiscoPericulosidade*>(w);
                              // By the time the item dialog opens, the GHE must be in the table
                              // already, since the item needs the GHE's code to refer to.
                              EXPECT_GT(
                                  banco("SELECT COUNT(*) FROM GHE WHERE GHENOME = 'GHE 03 - Almoxarifado'").toInt(), 0);
                              escolheTipo(QStringLiteral("Inflam"), true);
                              clica(p->btnPesqTipo);
                              EXPECT_EQ(p->mmoTpperDescricao->toPlainText(), QStringLiteral("Inflamáveis"));
                              // A type has been chosen just before, so closing the search with its
                              // cancel button shows that the earlier choice is cleared, not kept.
                              // The save after it is then refused for lack of a type.
                              escolheTipo(QString(), false);
                              clica(p->btnPesqTipo);
                              EXPECT_EQ(p->mmoTpperDescricao->toPlainText(), QString());
                              caixas.clear();
                              clica(p->btnGravar);
                              EXPECT_EQ(textos(), QStringLiteral("Tipo de Insalubridade/Periculosidade inválida!"));
                              escolheTipo(QStringLiteral("Inflam"), true);
                              clica(p->btnPesqTipo);
                              foto(p, QStringLiteral("detalhe_periculosidade.png"));
                              clica(p->btnGravar);
                          });
                          clica(d.btnIncPericulosidade);
                          EXPECT_EQ(d.grdPericulosidade->model()->rowCount(), 1);
                          // The same type again: refused, the item dialog stays open.
                          quando("frmAnaliseRiscoPericulosidade", [&](QWidget* w) {
                              auto* p = static_cast<TfrmAnaliseRiscoPericulosidade*>(w);
                              escolheTipo(QStringLiteral("Inflam"), true);
                              clica(p->btnPesqTipo);
                              // Cleared after the search so that only the refusal of the repeated
                              // type is compared. The check runs at the save; choosing the type
                              // again is allowed.
                              caixas.clear();
                              clica(p->btnGravar);
                              EXPECT_EQ(textos(), QStringLiteral("Tipo de Periculosidade já informado. Verifique!"));
                              EXPECT_TRUE(p->isVisible());
                              clica(p->btnCancelar);
                          });
                          clica(d.btnIncPericulosidade);
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // The GHE is found by its name because its code was not known when the row was appended. A
    // single 1 shows that the refused duplicate was not stored.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(p.TPPERCODIGO) FROM GHEPERICULOSIDADE p JOIN GHE g ON g.GHECODIGO = "
                    "p.GHECODIGO WHERE g.GHENOME = 'GHE 03 - Almoxarifado'")
                  .toString(),
        QStringLiteral("1"));
    EXPECT_EQ(ghe->ChangeCount(), 0);
}

// Esc in the GHE dialog runs its "Cancelar": the typed name is not left
// pending for a later save of the GHE to send.
TEST_F(Detalhes, EscNoGHENaoDeixaPendencias)
{
    setor(6);
    TClientDataSet* ghe = ar->cdsGHE;
    ASSERT_TRUE(ghe->Locate(QStringLiteral("GHECODIGO"), 6));
    {
        TfrmAnaliseRiscoGHE d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          // The field is left before Esc is pressed, so the key comes from another
                          // field after the new name has been entered.
                          digita(d.edtGHENome, QStringLiteral("Nome que não fica"));
                          tab();
                          caixas.answer(qv::Yes);
                          QTest::keyClick(d.edtGHEJornada, Qt::Key_Escape);
                      }),
            qv::ui::mrCancel);
    }
    EXPECT_EQ(ghe->ChangeCount(), 0);
    // Browse state shows that the edit itself was closed, not just that no change is counted.
    EXPECT_EQ(ghe->State(), qv::data::DataSetState::Browse);
    // Sends whatever might be left. If the cancel had kept the typed name, it would reach the
    // table here and the next check would find it.
    ghe->ApplyUpdates(0);
    EXPECT_EQ(banco("SELECT GHENOME FROM GHE WHERE GHECODIGO = 6").toString(), QStringLiteral("GHE 02 - Escritório"));
}

// The GHE's characteristic, schedule item and photo.
TEST_F(Detalhes, CaracteristicaCronogramaEFotoDoGHE)
{
    setor(6);
    TClientDataSet* ghe = ar->cdsGHE;
    ASSERT_TRUE(ghe->Locate(QStringLiteral("GHECODIGO"), 6));
    novo(ar->cdsGHECaracteristica, {{"GHECODIGO", 6}});
    {
        TfrmAnaliseRiscoGHECaracteristica d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          caixas.clear();
                          digita(d.edtCarDescricao, QStringLiteral("Mobiliário"));
                          tab();
                          // The name is filled and the value is not. One message covers both
                          // fields, and the focus goes back to the description even though the
                          // value is the empty one.
                          enter(d.edtCarValor);
                          EXPECT_EQ(textos(), QStringLiteral("Dados de Caracteristicas inválidos!"));
                          EXPECT_TRUE(d.edtCarDescricao->hasFocus());
                          digita(d.edtCarValor, QStringLiteral("cadeiras ergonômicas"));
                          foto(&d, QStringLiteral("detalhe_ghe_caracteristica.png"));
                          enter(d.edtCarValor);
                      }),
            qv::ui::mrOk);
    }
    EXPECT_EQ(
        banco("SELECT CARVALOR FROM GHECARACTERISTICA WHERE GHECODIGO = 6 AND CARDESCRICAO = 'Mobiliário'").toString(),
        QStringLiteral("Cadeiras Ergonômicas"));

    // The new row starts with both report marks set, as the checks after the save expect to find
    // them.
    novo(ar->cdsGHECronograma, {{"CROCODIGO", 0}, {"GHECODIGO", 6}, {"CROPPRA", 1}, {"CROPCMSO", 1}});
    {
        TfrmAnaliseRiscoCronograma d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          caixas.clear();
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Digite a Prioridade do Cronograna"));
                          EXPECT_TRUE(d.edtCroPrioridade->hasFocus());
                          digita(d.edtCroPrioridade, QStringLiteral("Baixa"));
                          tab();
                          digita(d.mmoCroRecomendacao, QStringLiteral("Apoio para os pés."));
                          tab();
                          digita(d.mmoCroEstrategia, QStringLiteral("Compra no trimestre."));
                          tab();
                          foto(&d, QStringLiteral("detalhe_ghe_cronograma.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // The two marks are joined as text without a separator, so "11" stands for two ones. The
    // strategy text picks out the row just saved.
    EXPECT_EQ(banco("SELECT CROPRIORIDADE || '|' || CROPPRA || CROPCMSO FROM GHECRONOGRAMA WHERE GHECODIGO = 6 AND "
                    "CROESTRATEGIA = 'Compra no trimestre.'")
                  .toString(),
        QStringLiteral("Baixa|11"));

    novo(ar->cdsGHEFoto, {{"FOTCODIGO", 0}, {"GHECODIGO", 6}});
    {
        TfrmAnaliseRiscoGHEFoto d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          caixas.clear();
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Selecione uma Foto!"));
                          digita(d.edtFotComentario, QStringLiteral("Estações de trabalho"));
                          tab();
                          // Set through the field like the sector's photo, after the save without
                          // a picture has been refused.
                          ar->cdsGHEFoto->FieldByName(QStringLiteral("FOTO"))->SetAsBytes(jpeg());
                          QApplication::processEvents();
                          EXPECT_TRUE(d.imgFoto->HasPicture());
                          foto(&d, QStringLiteral("detalhe_ghe_foto.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    EXPECT_GT(banco("SELECT LENGTH(FOTO) FROM GHEFOTO WHERE GHECODIGO = 6").toInt(), 0);
    // The characteristic, the schedule item and the photo were each saved by their own dialog, so
    // the GHE must be left with nothing to send.
    EXPECT_EQ(ghe->ChangeCount(), 0);
}

// The EPI: the risk radio lists only that type's agents of the GHE and writes
// its caption; the code looked up with Enter and through the search; the
// existing-or-recommended rule and its exception for "--".
TEST_F(Detalhes, EPIDoGHE)
{
    // GHE 5 has a physical and a chemical agent among its risks.
    setor(5);
    TClientDataSet* ghe = ar->cdsGHE;
    ASSERT_TRUE(ghe->Locate(QStringLiteral("GHECODIGO"), 5));
    // The expected number is read from the table rather than fixed. The ASSERT that it is above
    // zero keeps the loop over the filtered agents from passing on an empty list.
    const int quimicos = banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 5 AND RISCODIGO = 2").toInt();
    ASSERT_GT(quimicos, 0);
    TClientDataSet* epi = ar->cdsGHEEPI;
    novo(epi, {{"EPINUMERO", 0}, {"GHECODIGO", 5}});
    // Sets the nine yes-or-no fields to "0" while the row is still being inserted, so each check
    // box starts from a definite value instead of null.
    for (const char* c : {"EPIEXISTENTE", "EPIRECOMENDADO", "EPIEFICAZ", "EPIMEDPROTECAO", "EPICONDFUNCIONAMENTO",
             "EPIPRAZOVALIDADE", "EPIPERIODICTROCA", "EPIHIGIENIZACAO", "EPIUSOININTERRUPTO"})
        epi->FieldByName(QLatin1String(c))->SetAsString(QStringLiteral("0"));
    {
        TfrmAnaliseRiscoEPI d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          // The buttons count from zero and the risk codes from one, so Button(1)
                          // selects risk 2, whose caption is "Químico".
                          clica(d.rgRisco->Button(1));
                          EXPECT_EQ(ar->cdsGHEAgtRiscos->RecordCount(), quimicos);
                          // The record count alone could match by chance, so each remaining agent
                          // is also checked to be of the chosen risk.
                          for (ar->cdsGHEAgtRiscos->First(); !ar->cdsGHEAgtRiscos->Eof(); ar->cdsGHEAgtRiscos->Next())
                              EXPECT_EQ(f(ar->cdsGHEAgtRiscos, "RISCODIGO"), QStringLiteral("2"));
                          EXPECT_EQ(f(epi, "RISDESCRICAO"), QStringLiteral("Químico"));
                          d.lcbAgente->setCurrentIndex(0);
                          caixas.clear();
                          // First refusal: no EPI chosen yet. Code 002 then fills the name, and
                          // Return in the certificate field tries to save again and meets the
                          // second rule, that the EPI must be existing, recommended or both. The
                          // focus goes to the first of those two boxes.
                          clica(d.btnGravar);
                          digita(d.edtEPICodigo, QStringLiteral("002"));
                          enter(d.edtEPICodigo);
                          EXPECT_EQ(d.edtEPINome->text(), QStringLiteral("Respirador PFF2"));
                          enter(d.edtEPICA);
                          EXPECT_EQ(
                              textos(), QStringLiteral("EPI inválido!|O EPI tem que ser Recomendado e/ou Existente!"));
                          EXPECT_TRUE(d.chkExistente->hasFocus());
                          // Through the search: the commercial name comes with it.
                          quando("frmEPIPesquisa", [&](QWidget* w) {
                              auto* p = static_cast<TfrmEPIPesquisa*>(w);
                              digita(p->edtPesquisa, QStringLiteral("001"));
                              QTest::keyClick(p->edtPesquisa, Qt::Key_Return);
                              clica(p->btnOK);
                          });
                          // The search result replaces the EPI 002 typed before, so 001 is the one
                          // expected in the table.
                          clica(d.btnPesqEPI);
                          EXPECT_EQ(d.edtEPINome->text(), QStringLiteral("Protetor auricular tipo plug"));
                          clica(d.chkRecomendado);
                          // The first of the question boxes writes EPIEFICAZ. With "Recomendado"
                          // ticked and "Existente" not, the three flags are stored as 1, 0 and 1,
                          // read below as "101".
                          clica(d.chkQuestoes.at(0));
                          // Certificate numbers up to the field's 30 characters.
                          digita(d.edtEPICA, QStringLiteral("5745;5746;12345;67890;2468013"));
                          foto(&d, QStringLiteral("detalhe_epi.png"));
                          enter(d.edtEPICA);
                      }),
            qv::ui::mrOk);
    }
    // The user types EPICODIGO but the row stores EPIID, hence the join. Of the five parts the
    // query returns, section keeps the first four and drops ENCCODIGO, which this case does not
    // check.
    EXPECT_EQ(banco("SELECT e.RISCODIGO || '|' || e.EPIRECOMENDADO || e.EPIEXISTENTE || e.EPIEFICAZ || '|' || e.EPICA "
                    "|| '|' || p.EPICODIGO || '|' || COALESCE(e.ENCCODIGO, 0) FROM GHEEPI e JOIN EPI p ON p.EPIID = "
                    "e.EPIID WHERE e.GHECODIGO = 5 AND e.EPICA = '5745;5746;12345;67890;2468013'")
                  .toString()
                  .section(QLatin1Char('|'), 0, 3),
        QStringLiteral("2|101|5745;5746;12345;67890;2468013|001"));

    // "--": saved with neither ticked.
    sql("INSERT INTO EPI (EPIID, EPICODIGO, CLICODIGO, EPITIPO, EPINOME) VALUES (9, '--', 1, 'Nenhum', 'Não se "
        "aplica')");
    // A new row for the exception, with both flags at 0, so the rule that refused the previous EPI
    // would apply to this one too.
    novo(epi, {{"EPINUMERO", 0}, {"GHECODIGO", 5}, {"EPIEXISTENTE", 0}, {"EPIRECOMENDADO", 0}});
    {
        TfrmAnaliseRiscoEPI d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          clica(d.rgRisco->Button(0));
                          digita(d.edtEPICodigo, QStringLiteral("--"));
                          enter(d.edtEPICodigo);
                          // Cleared after the lookup, so the check that follows shows that the
                          // save itself raised no message.
                          caixas.clear();
                          enter(d.edtEPICA);
                          EXPECT_EQ(textos(), QString());
                      }),
            qv::ui::mrOk);
    }
    EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEPI WHERE GHECODIGO = 5 AND EPIID = 9").toInt(), 1);
}

// The analysis's equipment: by code with Enter and through the search.
TEST_F(Detalhes, EquipamentoDaAnalise)
{
    // Adds equipment 3 and 4 to the register; the analysis has 1 and 2 already, as the final list
    // shows. One is then entered by its code and the other through the search.
    sql("INSERT INTO EQUIPAMENTO (NUCCODIGO, EQUCODIGO, EQUNOME) VALUES (1, 3, 'Luxímetro digital'), (1, 4, "
        "'Bomba de amostragem')");
    TClientDataSet* equ = ar->cdsAnaEquipamento;
    novo(equ, {{"ANACODIGO", 6}});
    {
        TfrmAnaliseRiscoEquipamento d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          caixas.clear();
                          // With no equipment chosen the save is refused and the dialog stays open
                          // for the code to be typed.
                          clica(d.btnGravar);
                          EXPECT_EQ(textos(), QStringLiteral("Equipamento inválido!"));
                          digita(d.edtEquCodigo, QStringLiteral("3"));
                          enter(d.edtEquCodigo);
                          EXPECT_EQ(d.edtEquNome->text(), QStringLiteral("Luxímetro digital"));
                          foto(&d, QStringLiteral("detalhe_equipamento.png"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    novo(equ, {{"ANACODIGO", 6}});
    {
        TfrmAnaliseRiscoEquipamento d(nullptr);
        EXPECT_EQ(mostra(d,
                      [&] {
                          quando("frmEquipamentoPesquisa", [&](QWidget* w) {
                              auto* p = static_cast<TfrmEquipamentoPesquisa*>(w);
                              // Part of the name in lower case is enough: "bomba" finds "Bomba de
                              // amostragem".
                              digita(p->edtPesquisa, QStringLiteral("bomba"));
                              clica(p->btnPesquisar);
                              clica(p->btnOK);
                          });
                          clica(d.btnPesqEquipamento);
                          EXPECT_EQ(d.edtEquNome->text(), QStringLiteral("Bomba de amostragem"));
                          clica(d.btnGravar);
                      }),
            qv::ui::mrOk);
    }
    // Sorting in the inner query keeps the joined list the same whatever order the rows were
    // stored in.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(EQUCODIGO) FROM (SELECT EQUCODIGO FROM ANAEQUIPAMENTO WHERE ANACODIGO = 6 "
                    "ORDER BY 1)")
                  .toString(),
        QStringLiteral("1,2,3,4"));
}

} // namespace
