// The exam catalogue's screens through their widgets against the stand-in with
// the demo customer's exams: the several-exam search by name in single and
// multi-select mode.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/acesso.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/exames/cadastros.h"
#include "medicine/exames/examecadastro.h"
#include "medicine/exames/pesqexame.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

using qv::contratos::medicina::PesquisarExame;
using qv::data::TClientDataSet;
using registrotest::Como;
using registrotest::QuandoModal;

namespace {

// Fixture for the exam screens. On top of the clinic set-up it installs an access table with
// support rights and records the message boxes, whose texts the tests compare. The helpers work
// mostly through key presses, so the wiring of boxes and grid is exercised along with the code
// behind it.
class Exames : public medicinetest::Clinico {
protected:
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal failure in the base set-up ends only that function, so it has to be asked for
        // before building on it.
        if (HasFatalFailure())
            return;
        acesso.Suporte = true;
        acesso.Instala();
        // Messages recorded during the set-up must not be counted by a test.
        caixas.clear();
    }
    // Replaces a box's text by typing. Delete after selecting everything clears the old text even
    // for an empty texto, for which keyClicks sends nothing.
    static void digita(QWidget* w, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        // A failed ASSERT leaves just this helper; the test that called it runs on.
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
    TTabelaNivelAcesso acesso;
    qv::ScopedMessageRecorder caixas;

    // Types the text, picks the kind and presses Enter in the search box.
    static void pesquisa(TfrmPesqExame* f, const QString& tipo, const QString& texto)
    {
        f->cbxPesquisa->SetItemIndex(f->cbxPesquisa->findText(tipo));
        f->edtPesquisa->setFocus();
        f->edtPesquisa->selectAll();
        // Clearing by key makes an empty texto work too, which is how the tests ask for the whole
        // list.
        QTest::keyClick(f->edtPesquisa, Qt::Key_Delete);
        QTest::keyClicks(f->edtPesquisa, texto);
        QTest::keyClick(f->edtPesquisa, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The grid rows' commercial names.
    static QStringList nomes(TfrmPesqExame* f)
    {
        QStringList out;
        // Read from the grid instead of the dataset, so content and order are those on display.
        for (int r = 0; r < f->grdDados->model()->rowCount(); ++r)
            out << f->grdDados->Valor(r, QStringLiteral("EXANOMECOMERCIAL")).toString();
        return out;
    }
    // Gives -1 when the exam is not listed, and the first row when a name occurs twice.
    static int linha(TfrmPesqExame* f, const QString& nome) { return static_cast<int>(nomes(f).indexOf(nome)); }
    // Space on the tick cell of the exam's row.
    static void alterna(TfrmPesqExame* f, const QString& nome)
    {
        const int r = linha(f, nome);
        // Without a row there is no valid cell to make current, and Space would have nothing to
        // tick.
        ASSERT_GE(r, 0) << nome.toStdString();
        f->grdDados->setFocus();
        // The tick sits in column 0, so that cell has to be current before Space is pressed.
        f->grdDados->setCurrentIndex(f->grdDados->model()->index(r, 0));
        QTest::keyClick(f->grdDados, Qt::Key_Space);
        QApplication::processEvents();
    }
    // The tick of the exam's row as the grid shows it.
    static bool marcado(TfrmPesqExame* f, const QString& nome)
    {
        const int r = linha(f, nome);
        // An exam that is not listed also counts as not ticked.
        return r >= 0 && f->grdDados->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Keeps the order in which the exams were handed over, so a test can compare the order of
    // ticking.
    static QList<int> codigos(const PesquisarExame& p)
    {
        QList<int> out;
        for (const QVariant& v : p.EXAMES)
            out << v.toMap().value(QStringLiteral("EXACODIGO")).toInt();
        return out;
    }
};

// Follows one multi-select session through three searches: ticks made in one result list must
// survive the next and be handed over in the order of ticking. Two more sessions check that
// nothing carries over from one to the next and that cancelling hands over nothing.
TEST_F(Exames, SeveralExamsCollectedAcrossSearchesByName)
{
    ASSERT_TRUE(qv::contratos::Disponivel<PesquisarExame>());
    // The steps run while the modal form is open, so they are set up before Chama, which returns
    // only after the form has closed.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        EXPECT_EQ(f->windowTitle(), "Pesquisa  de Exames");
        EXPECT_EQ(f->cbxPesquisa->Text(), "Exame");
        EXPECT_TRUE(f->grdDados->Column(0).Visible);
        EXPECT_EQ(f->lblSelecionados->text(), "Selecione os exames para adicioná-los a lista.");
        pesquisa(f, QStringLiteral("Exame"), QStringLiteral("a"));
        // The letter may stand anywhere in the name and in either case: "Acuidade Visual" matches
        // as well as "Hemograma Completo".
        EXPECT_EQ(nomes(f),
            QStringList(
                {"Audiometria Tonal", "Acuidade Visual", "Exame Clínico", "Espirometria", "Avaliação Psicológica",
                    "Avaliação Clínica Ocupacional", "Dinamometria", "Raio X de Tórax PA", "Hemograma Completo",
                    // the eSocial demo company's exams
                    "Exame Clínico Ocupacional", "Audiometria Ocupacional", "Glicemia de Jejum"}));
        alterna(f, QStringLiteral("Audiometria Tonal"));
        alterna(f, QStringLiteral("Acuidade Visual"));
        EXPECT_EQ(f->lblSelecionados->text(), "Audiometria Tonal, Acuidade Visual");
        // A second Space takes the tick off, and the exam must leave the label too.
        alterna(f, QStringLiteral("Acuidade Visual"));
        EXPECT_EQ(f->lblSelecionados->text(), "Audiometria Tonal");
        // Another search by code keeps the first tick.
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("504"));
        EXPECT_EQ(nomes(f), QStringList({"Espirometria"}));
        alterna(f, QStringLiteral("Espirometria"));
        EXPECT_EQ(f->lblSelecionados->text(), "Audiometria Tonal, Espirometria");
        // Back to the whole list: the exams ticked before show their tick.
        pesquisa(f, QStringLiteral("Exame"), QString());
        // This exam was not in the list of the search by code, so its tick can only have come from
        // the form's own memory. "Acuidade Visual" was ticked and cleared again, and must come
        // back clear.
        EXPECT_TRUE(marcado(f, QStringLiteral("Audiometria Tonal")));
        EXPECT_TRUE(marcado(f, QStringLiteral("Espirometria")));
        EXPECT_FALSE(marcado(f, QStringLiteral("Acuidade Visual")));
        qv::ui::SaveScreenshot(f, QStringLiteral("/tmp/h14_pesqexame.png"));
        f->btnOK->click();
    });
    PesquisarExame p;
    p.SELECAOMULTIPLA = true;
    ASSERT_TRUE(qv::contratos::Chama(p));
    // 501 was ticked in the first search and 504 in the second; 502, ticked and cleared again, is
    // absent.
    EXPECT_EQ(codigos(p), (QList<int>{501, 504}));
    // One exam is read back through DeMapa and the other by its map key, so both ways of reading
    // the result are covered.
    const auto primeiro = qv::contratos::medicina::TExame::DeMapa(p.EXAMES.value(0).toMap());
    EXPECT_EQ(primeiro.ExaNomeComercial, "Audiometria Tonal");
    EXPECT_EQ(primeiro.ExaAteTipo, 2);
    EXPECT_EQ(p.EXAMES.value(1).toMap().value("EXAATETIPO").toInt(), 4);

    // Ticks of that search do not come back in the next one.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        // The dataset is shared with the form before, yet no row shows, because the constructor
        // closes it.
        EXPECT_EQ(f->grdDados->model()->rowCount(), 0);
        pesquisa(f, QStringLiteral("Exame"), QString());
        EXPECT_FALSE(marcado(f, QStringLiteral("Audiometria Tonal")));
        EXPECT_TRUE(f->Selecionados().isEmpty());
        f->btnOK->click();
    });
    PesquisarExame nada;
    // SELECAOMULTIPLA keeps its default here. The false result is that of multi-select mode, where
    // OK without a tick chooses nothing although rows are listed; single mode would have returned
    // the current row.
    EXPECT_FALSE(qv::contratos::Chama(nada));
    EXPECT_TRUE(nada.EXAMES.isEmpty());

    // Cancelled after ticking: nothing handed over.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        pesquisa(f, QStringLiteral("Exame"), QStringLiteral("hemo"));
        alterna(f, QStringLiteral("Hemograma Completo"));
        // The tick is known to be recorded before the form is cancelled, so the empty result below
        // is due to the cancelling alone.
        EXPECT_EQ(f->Selecionados().size(), 1);
        f->btnCancelar->click();
    });
    PesquisarExame cancelado;
    EXPECT_FALSE(qv::contratos::Chama(cancelado));
    EXPECT_TRUE(cancelado.EXAMES.isEmpty());
}

// The choice is the row under the cursor, with no tick involved. The cases differ in how the form
// is closed: by OK, by a double click, and by OK when there is no row to take.
TEST_F(Exames, SingleExamIsTheCurrentRow)
{
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        EXPECT_FALSE(f->grdDados->Column(0).Visible);
        // isVisibleTo tells whether the label itself is hidden, apart from whether the form is on
        // screen.
        EXPECT_FALSE(f->lblSelecionados->isVisibleTo(f));
        // Upper case finds "Acuidade Visual" all the same. It is the only row, so OK can take it
        // without any move in the grid.
        pesquisa(f, QStringLiteral("Exame"), QStringLiteral("VISUAL"));
        EXPECT_EQ(nomes(f), QStringList({"Acuidade Visual"}));
        f->btnOK->click();
    });
    PesquisarExame p;
    p.SELECAOMULTIPLA = false;
    ASSERT_TRUE(qv::contratos::Chama(p));
    ASSERT_EQ(p.EXAMES.size(), 1);
    const auto e = qv::contratos::medicina::TExame::DeMapa(p.EXAMES.first().toMap());
    EXPECT_EQ(e.ExaCodigo, 502);
    EXPECT_EQ(e.ExaNomeComercial, "Acuidade Visual");
    EXPECT_EQ(e.ExaAteTipo, 1);

    // A double click on a row closes with it.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        pesquisa(f, QStringLiteral("Exame"), QString());
        // Column 1 holds the name; column 0 is hidden in this mode and has no area to click.
        const QRect r = f->grdDados->visualRect(f->grdDados->model()->index(linha(f, "Espirometria"), 1));
        // The single click makes the row current, and the double click then accepts it.
        QTest::mouseClick(f->grdDados->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f->grdDados->viewport(), Qt::LeftButton, {}, r.center());
    });
    // Starting with one entry shows that the choice is appended: the old entry stays and 504 lands
    // at index 1.
    QList<TfrmPesqExame::TExame> lista{TfrmPesqExame::TExame(9, QStringLiteral("já na lista"), 4)};
    ASSERT_TRUE(TfrmPesqExame::PesquisarExame(lista, false));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[1].ExaCodigo, 504);

    // OK on an empty list, and on a code that is no number (searched as 0).
    for (const char* texto : {"zzz", "abc"}) {
        QuandoModal(QStringLiteral("frmPesqExame"), [texto](QWidget* w) {
            auto* f = Como<TfrmPesqExame>(w);
            // "zzz" is tried as a name and "abc" as a code. Both leave the dataset open without
            // rows, so it is the check for an empty list that refuses the OK.
            pesquisa(f, QString::fromLatin1(texto) == "abc" ? QStringLiteral("Código") : QStringLiteral("Exame"),
                QString::fromLatin1(texto));
            EXPECT_EQ(f->grdDados->model()->rowCount(), 0) << texto;
            f->btnOK->click();
        });
        PesquisarExame vazio;
        vazio.SELECAOMULTIPLA = false;
        EXPECT_FALSE(qv::contratos::Chama(vazio)) << texto;
        EXPECT_TRUE(vazio.EXAMES.isEmpty()) << texto;
    }
    // OK before any search.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) { Como<TfrmPesqExame>(w)->btnOK->click(); });
    // Here the dataset is closed, so the check for an active one answers instead, and the list
    // keeps its two entries.
    EXPECT_FALSE(TfrmPesqExame::PesquisarExame(lista, false));
    EXPECT_EQ(lista.size(), 2);
}

// Takes three small registers through include, typing and saving, then looks for the new row in a
// second form, so that the check does not rest on the form that wrote it.
TEST_F(Exames, SmallRegistersListTheCustomerRowsAndCheckBeforeSaving)
{
    for (const char* tela : {"TfrmTipoExameManut", "TfrmPorteExameManut", "TfrmDeficienciaCadastro"})
        EXPECT_TRUE(qv::core::TelaRegistrada(QString::fromLatin1(tela))) << tela;

    // Size classes: description and value are required.
    {
        TfrmPorteExameManut f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), "Cadastro - Porte de Exame");
        TClientDataSet* ds = f.ListDataSet();
        ASSERT_TRUE(ds->Active());
        // The register may already hold rows, so the test expects one more than before and no
        // fixed number.
        const int antes = ds->RecordCount();
        f.btnIncluir->click();
        // The recorded messages are printed on failure, because a refused action explains itself
        // only in a message box.
        ASSERT_EQ(ds->State(), qv::data::DataSetState::Insert) << caixas.texts().join('|').toStdString();
        EXPECT_EQ(ds->FieldByName("CLICODIGO")->AsInteger(), Sessao.CliCodigo);
        // Spaces alone must be refused like an empty description.
        digita(f.edtPorDescricao, QStringLiteral("   "));
        f.btnGravar->click();
        EXPECT_EQ(caixas.texts().value(caixas.texts().size() - 1), "Descrição de Porte inválida. Verifique");
        digita(f.edtPorDescricao, QStringLiteral("1A"));
        f.btnGravar->click();
        EXPECT_EQ(caixas.texts().value(caixas.texts().size() - 1), "Valor de Porte inválido. Verifique");
        // A refused save leaves the new row open, so the typing can go on where it stopped.
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Insert);
        // Typed with a decimal comma and expected below as the number 120.0.
        digita(f.edtPorValor, QStringLiteral("120,00"));
        f.btnGravar->click();
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
        qv::ui::SaveScreenshot(&f, QStringLiteral("/tmp/h14_porte.png"));
        f.Close();
        TfrmPorteExameManut outra;
        outra.show();
        QApplication::processEvents();
        EXPECT_EQ(outra.ListDataSet()->RecordCount(), antes + 1);
        ASSERT_TRUE(outra.ListDataSet()->Locate("PORDESCRICAO", QStringLiteral("1A")));
        EXPECT_DOUBLE_EQ(outra.ListDataSet()->FieldByName("PORVALOR")->AsFloat(), 120.0);
        // No code was typed, so a value above 0 shows that the row got one on the way through
        // saving.
        EXPECT_GT(outra.ListDataSet()->FieldByName("PORCODIGO")->AsInteger(), 0);
    }
    // Exam types and disabilities: a new row of the customer is stored.
    {
        TfrmTipoExameManut f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), "Cadastro - Tipo de Exame");
        f.btnIncluir->click();
        digita(f.edtTexDescricao, QStringLiteral("Laboratorial"));
        f.btnGravar->click();
        EXPECT_EQ(f.ListDataSet()->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
        f.Close();
        TfrmTipoExameManut outra;
        outra.show();
        QApplication::processEvents();
        EXPECT_TRUE(outra.ListDataSet()->Locate("TEXDESCRICAO", QStringLiteral("Laboratorial")));
        // The customer is never typed in the form; the stored row must still carry the session's.
        EXPECT_EQ(outra.ListDataSet()->FieldByName("CLICODIGO")->AsInteger(), Sessao.CliCodigo);
    }
    {
        TfrmDeficienciaCadastro f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), "Cadastro - Deficiência");
        f.btnIncluir->click();
        // Typed with a small "u", while the check below expects "Unilateral".
        digita(f.edtDefDescricao, QStringLiteral("Auditiva unilateral"));
        f.btnGravar->click();
        EXPECT_EQ(f.ListDataSet()->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
        f.Close();
        TfrmDeficienciaCadastro outra;
        outra.show();
        QApplication::processEvents();
        // The description is kept with each word capitalised, as the field asks.
        EXPECT_TRUE(outra.ListDataSet()->Locate("DEFDESCRICAO", QStringLiteral("Auditiva Unilateral")));
    }
}

// Two disabilities of one customer: each gets a code of its own from the server.
TEST_F(Exames, NewDisabilitiesGetServerCodes)
{
    // Each pass works with a form of its own, so the second disability is added independently of
    // the first form's state.
    for (const char* nome : {"Visual monocular", "Motora membro superior"}) {
        TfrmDeficienciaCadastro f;
        f.show();
        QApplication::processEvents();
        f.btnIncluir->click();
        digita(f.edtDefDescricao, QString::fromUtf8(nome));
        f.btnGravar->click();
        EXPECT_EQ(f.ListDataSet()->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
    }
    // Asks the server's table directly, past the screens, so the codes compared are the stored
    // ones.
    const auto linhas = server->db().query(
        QStringLiteral("SELECT DEFCODIGO FROM DEFICIENCIA WHERE CLICODIGO = 1 ORDER BY DEFCODIGO"));
    // There may be more rows than the two added here. The set drops repeats, so it ends up as
    // large as the result only if every code is different.
    ASSERT_GE(linhas.size(), 2);
    QSet<int> codigos;
    for (const auto& l : linhas) {
        EXPECT_GT(l[0].toInt(), 0);
        codigos.insert(l[0].toInt());
    }
    EXPECT_EQ(codigos.size(), linhas.size());
}

// The exam register: the search kinds, a new exam's defaults, the type
// button, the size class by Enter, the price and the save checks.
TEST_F(Exames, ExamRegisterSearchPriceAndSave)
{
    ASSERT_TRUE(qv::core::TelaRegistrada("TfrmExameCadastro"));
    TfrmExameCadastro f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Cadastro - Exames");
    EXPECT_EQ(f.cbxTipoPesquisa->Text(), "Nome Comercial");
    TClientDataSet* ds = f.ListDataSet();
    // Runs one search and collects the names by walking the dataset, then goes back to the first
    // row, where the next step expects to start. Text and kind are set directly and the handler is
    // called, so the keyboard plays no part here.
    auto busca = [&](const QString& tipo, const QString& texto) {
        f.cbxTipoPesquisa->SetItemIndex(f.cbxTipoPesquisa->findText(tipo));
        f.edtPesquisa->setText(texto);
        f.btnPesquisarClick(nullptr);
        QStringList nomes;
        for (ds->First(); !ds->Eof(); ds->Next())
            nomes << ds->FieldByName("EXANOMECOMERCIAL")->AsString();
        ds->First();
        return nomes;
    };
    EXPECT_EQ(
        busca("Nome Comercial", "avalia"), QStringList({"Avaliação Psicológica", "Avaliação Clínica Ocupacional"}));
    EXPECT_EQ(busca("Código", "504"), QStringList({"Espirometria"}));
    // "x" is no number and is searched as code 0, which no exam has.
    EXPECT_EQ(busca("Código", "x"), QStringList());
    EXPECT_EQ(busca("CBHPM", "4090"), QStringList({"Raio X de Tórax PA"}));
    EXPECT_EQ(busca("Nome Técnico", "preensão"), QStringList({"Dinamometria"}));
    // Leaves an open list with one exam, so the include that follows does not take the path for a
    // register not yet searched.
    ASSERT_EQ(busca("Nome Comercial", "raio").size(), 1);
    qv::ui::SaveScreenshot(&f, qv::testing::outputDir("medicine") + "/exames_cadastro_lista.png");

    // A new exam and its defaults.
    f.btnIncluir->click();
    ASSERT_EQ(ds->State(), qv::data::DataSetState::Insert);
    EXPECT_EQ(ds->FieldByName("EXACODIGO")->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName("EXAFILME")->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName("PORCODIGO")->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName("EXAATETIPO")->AsInteger(), 4);
    EXPECT_EQ(ds->FieldByName("CLICODIGO")->AsInteger(), Sessao.CliCodigo);
    // The stored 4 stands sixth in the group, so the caption also shows that the lists of values
    // and texts line up.
    EXPECT_EQ(f.rgTipoAtendimento->SelectedCaption(), "Padrão");
    EXPECT_FALSE(f.edtFilmeValor->isEnabled());

    // The checks, in order.
    caixas.clear();
    f.btnGravar->click();
    // The type is missing as well, but the name is checked first and ends the save, so just one
    // message is recorded.
    EXPECT_EQ(caixas.texts(), QStringList({"Nome Comercial inválido!"}));
    digita(f.edtNomeComercial, QStringLiteral("Ultrassom de Abdome"));
    f.btnGravar->click();
    // Index 1 is the second message, after the one about the name.
    EXPECT_EQ(caixas.texts().value(1), "Tipo de Exame inválido!");
    // The type box is read-only, so the focus has to land on the button.
    EXPECT_EQ(QApplication::focusWidget(), f.btnTipoExame);

    // The type register: the type it stands on is taken.
    QuandoModal(QStringLiteral("frmTipoExameManut"), [](QWidget* w) {
        auto* t = Como<TfrmTipoExameManut>(w);
        // The row on which the register is left is the choice, so finding "Imagem" and closing is
        // enough; no OK is needed.
        ASSERT_TRUE(t->ListDataSet()->Locate("TEXDESCRICAO", QStringLiteral("Imagem")));
        t->Close();
    });
    f.btnTipoExame->click();
    EXPECT_EQ(ds->FieldByName("TEXCODIGO")->AsInteger(), 22);
    EXPECT_EQ(f.edtTipoExame->text(), "Imagem");

    // The size class by its name and Enter: not found, nothing; found, copied.
    auto porte = [&](const QString& nome) {
        // Types a size-class name into its box and presses Enter, which sets off the lookup
        // through the form's key handler.
        f.edtPorDescricao->setFocus();
        f.edtPorDescricao->selectAll();
        QTest::keyClick(f.edtPorDescricao, Qt::Key_Delete);
        QTest::keyClicks(f.edtPorDescricao, nome);
        QTest::keyClick(f.edtPorDescricao, Qt::Key_Return);
        QApplication::processEvents();
    };
    porte(QStringLiteral("9z"));
    // "9z" names no class, so the code must still be the 0 of a new exam and the value still
    // empty.
    EXPECT_EQ(ds->FieldByName("PORCODIGO")->AsInteger(), 0);
    EXPECT_TRUE(ds->FieldByName("PORVALOR")->IsNull());
    porte(QStringLiteral("2b"));
    // The box turns its text to upper case and the lookup ignores case, so "2b" ends as "2B".
    EXPECT_EQ(f.edtPorDescricao->text(), "2B");
    EXPECT_EQ(ds->FieldByName("PORCODIGO")->AsInteger(), 22);
    EXPECT_DOUBLE_EQ(ds->FieldByName("PORVALOR")->AsFloat(), 48.5);

    // The price while typing (2 x 48,50 + cost x 15,15 [+ film x 21,7]).
    const struct {
        const char* custo;
        const char* qtd;
        bool filme;
        const char* qtdFilme;
        double valor; // -1: unchanged
    } casos[] = {
        {"1,5", "2", false, "", 2 * 48.5 + 1.5 * 15.15},
        {"1,5", "2", true, "3", 2 * 48.5 + 1.5 * 15.15 + 3 * 21.7},
        {"1,5", "2", true, "", 2 * 48.5 + 1.5 * 15.15},
        {"0", "1", false, "3", 48.5},
        {"", "2", false, "", -1},
        {"1,5", "", false, "", -1},
        {"abc", "2", false, "", -1},
        {"1,5", "2", true, "x", -1},
    };
    // Typed without leaving the boxes: what is typed is read as it stands.
    auto tecla = [](QLineEdit* e, const char* texto) {
        // Unlike digita, this does not touch the focus.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(texto));
    };
    // The first case gives 97 + 22,725 = 119,725, and the second adds 65,1 for film to reach
    // 184,825. The third has film ticked without a quantity and must equal the first. The fourth
    // has a film quantity but no tick, so only 1 x 48,50 counts.
    for (const auto& c : casos) {
        // click() toggles the box, so it is used only when the tick differs from the case.
        if (f.chkFilme->isChecked() != c.filme) {
            f.chkFilme->click();
            QApplication::processEvents();
        }
        EXPECT_EQ(f.edtFilmeValor->isEnabled(), c.filme);
        tecla(f.edtFilmeValor, c.qtdFilme);
        tecla(f.edtQtdPorte, c.qtd);
        // The 7 overwrites what typing the quantities has already worked out, so the cost typed
        // last has to set the price. Where an input is blank or no number, the 7 must still be
        // there afterwards.
        ds->FieldByName("EXAVALOR")->SetAsFloat(7);
        tecla(f.edtCustoOperacao, c.custo);
        const double esperado = c.valor < 0 ? 7 : c.valor;
        // Compared with a tolerance, because decimal amounts such as 22,725 have no exact binary
        // form.
        EXPECT_NEAR(ds->FieldByName("EXAVALOR")->AsFloat(), esperado, 1e-9)
            << c.custo << " " << c.qtd << " " << c.filme << " " << c.qtdFilme;
    }
    tecla(f.edtFilmeValor, "");
    // Saved: the server gives the code; price, type and size class stored.
    if (f.chkFilme->isChecked())
        f.chkFilme->click();
    // The last case left the price at 7, so quantity and cost are typed again to bring back
    // 119,725 before saving.
    tecla(f.edtQtdPorte, "2");
    tecla(f.edtCustoOperacao, "1,5");
    qv::ui::SaveScreenshot(&f, qv::testing::outputDir("medicine") + "/exames_cadastro_manutencao.png");
    f.btnGravar->click();
    EXPECT_EQ(ds->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
    // Looked up by name, since the code is not known before the save, and in upper case, so the
    // stored spelling does not matter.
    const auto linha = server->db().query(QStringLiteral(
        "SELECT EXACODIGO, EXAVALOR, TEXCODIGO, PORCODIGO, EXAATETIPO FROM EXAME WHERE UPPER(EXANOMECOMERCIAL) = "
        "'ULTRASSOM DE ABDOME'"));
    ASSERT_EQ(linha.size(), 1) << caixas.texts().join('|').toStdString();
    // The row was started with code 0, so the number found here was given in saving.
    EXPECT_GT(linha[0][0].toInt(), 508);
    EXPECT_NEAR(linha[0][1].toDouble(), 2 * 48.5 + 1.5 * 15.15, 1e-9);
    // The two values of 22 are different codes: this one is the type "Imagem", the next one the
    // size class "2B".
    EXPECT_EQ(linha[0][2].toInt(), 22);
    EXPECT_EQ(linha[0][3].toInt(), 22);
    EXPECT_EQ(linha[0][4].toInt(), 4);
}

} // namespace
