// Professional types, the quick professional entry, the post physicians and the
// professional searches, through the real screens against the stand-in server.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "registry/tests/fixture.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/solicitacoes/ateservico.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/gerenciarmedicos.h"
#include "registry/profissional/pesquisas.h"
#include "registry/profissional/profissionalmanut.h"
#include "registry/profissional/tipoprofissional.h"

using namespace registrytest;
using qv::data::TClientDataSet;
namespace consultaProfTeste = catalogo::ArqConsulta;
namespace cadastroProfTeste = catalogo::ArqCadastroGeral;

namespace {

// Tests drive the real forms through their controls and then read the datasets behind them, so
// each check covers what the screen did and not a value the test set itself. The helpers only
// shorten two jobs: finding a dataset by name in a data module, and filling the quick entry. A
// dialog that blocks its caller is served by a handler registered with QuandoModal before the call
// that opens it.
class Profissionais : public ServidorDemo {
protected:
    TClientDataSet* consulta(const char* n) { return dmArqConsulta->DataSet(QString::fromLatin1(n)); }
    TClientDataSet* cadastro(const char* n) { return dmArqCadastroGeral->DataSet(QString::fromLatin1(n)); }
    // Fills the quick entry; the type is set as its pick leaves it.
    static void preenche(TfrmProfissionalManut* f, const QString& cnpj, const QString& nome, const QString& fantasia,
        int tipo, const QString& descricao)
    {
        Digita(f->edtProNome, nome);
        Digita(f->edtProFantasia, fantasia);
        Digita(f->edtProCNPJ, cnpj);
        // Code and description are set separately and nothing here derives one from the other, so
        // callers must pass a matching pair, such as 1 with "Médico do Trabalho".
        f->TppCodigo = tipo;
        f->edtTppDescricao->SetText(descricao);
        // The registration is the same for every caller; the number 778899 is read back later from
        // PRRNUMERO.
        f->edtOrgao->SetText(QStringLiteral("CRM"));
        f->edtNumero->SetText(QStringLiteral("778899"));
        f->cbxEstado->SetText(QStringLiteral("SP"));
    }
};

} // namespace

// Runs in one form: searches, a refused save, a good save of the same row, then a new search that
// reads the stored row back. Each step starts from the state the one before left.
TEST_F(Profissionais, TypeRegisterSearchesByKindAndStoresANewType)
{
    TfrmTipoProfissionalCadastro frm;
    frm.show();
    QApplication::processEvents();
    // Typed view over the dataset the form itself lists, so it follows every later search and
    // insert without being fetched again.
    const cadastroProfTeste::cdsTipoProfissional ds(frm.ListDataSet());
    // Combo 0 takes the text as a code and combo 1 as a description. "3" finds one row, "abc" is
    // no number and finds none, and an empty description finds all five types.
    struct Caso {
        int combo;
        const char* texto;
        int linhas;
    } casos[] = {{1, "segurança", 2}, {0, "3", 1}, {0, "abc", 0}, {1, "", 5}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        frm.cbxTipoPesquisa->SetItemIndex(c.combo);
        // The literals hold UTF-8, so reading them as Latin-1 would turn the "ç" of "segurança"
        // into two characters and the search would miss.
        frm.edtPesquisa->setText(QString::fromUtf8(c.texto));
        frm.btnPesquisar->click();
        EXPECT_EQ(ds->RecordCount(), c.linhas);
    }
    frm.btnIncluir->Click();
    // Everything below writes into the inserted row, so the test stops here if the form did not
    // enter insert state.
    ASSERT_EQ(ds->State(), qv::data::DataSetState::Insert)
        << frm.btnIncluir->isEnabled() << erros.join(QLatin1Char(10)).toStdString();
    // Saving with no description must be refused. The row stays in insert state, which is why the
    // next lines complete it without a second click on btnIncluir.
    frm.btnGravar->click();
    EXPECT_EQ(caixas.last().text, "Descrição inválida!");
    Digita(frm.edtTppDescricao, QStringLiteral("Psicólogo do Trabalho"));
    frm.chkTppFlMedico->setChecked(false);
    frm.btnGravar->click();
    // No pending changes means the row went to the server; a row merely posted in the client
    // dataset would still be counted.
    EXPECT_EQ(ds->ChangeCount(), 0) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ds.TPPDESCRICAO()->AsString(), "Psicólogo do Trabalho") << textos().join('|').toStdString();
    frm.cbxTipoPesquisa->SetItemIndex(1);
    // The lower-case text must find "Psicólogo do Trabalho", so the search ignores case. It also
    // replaces the rows in memory with those read from the server.
    frm.edtPesquisa->setText(QStringLiteral("psicólogo"));
    frm.btnPesquisar->click();
    ASSERT_EQ(ds->RecordCount(), 1);
    // The empty search above counted five types, so the new one is expected to get a code past 5.
    // The test never sets the code or CLICODIGO; both are filled in along the way.
    EXPECT_GT(ds.TPPCODIGO()->AsInteger(), 5);
    EXPECT_EQ(ds.TPPFLMEDICO()->AsString(), "N");
    EXPECT_EQ(ds.CLICODIGO()->AsInteger(), 1);
}

// Follows one new professional through three stages: the modal entry, the rows it stores, and the
// physicians list that picks it up. The code handed back by the entry links the stages.
TEST_F(Profissionais, QuickEntryStoresProfessionalRegistrationAndNucleoAndJoinsThePhysiciansList)
{
    QuandoModal(QStringLiteral("frmProfissionalManut"), [this](QWidget* w) {
        auto* f = Como<TfrmProfissionalManut>(w);
        // Without a trade name the entry stops there and stays open.
        preenche(f, QStringLiteral("39053344705"), QStringLiteral("Marcos Tavares"), QString(), 1,
            QStringLiteral("Médico do Trabalho"));
        f->btnGravar->click();
        EXPECT_TRUE(f->isVisible());
        Digita(f->edtProFantasia, QStringLiteral("Dr. Marcos"));
        f->btnGravar->click();
        // A second refused save would leave the dialog open and CriarProfissional waiting for
        // ever. The failure is recorded and the dialog closed so that the run goes on.
        if (f->isVisible()) {
            ADD_FAILURE() << textos().join('|').toStdString() << erros.join('|').toStdString();
            f->Close();
        }
    });
    // Starts at -1, so a call that returns true without setting the code fails the check for a
    // code above 4.
    int codigo = -1;
    ASSERT_TRUE(TfrmProfissionalManut::CriarProfissional(codigo)) << textos().join('|').toStdString();
    EXPECT_TRUE(textos().contains("Fantasia inválida"));
    ASSERT_GT(codigo, 4);

    // The professional, its registration and its link to the núcleo are stored.
    const auto pro = cadastroProfTeste::cdsProfissional::De(dmArqCadastroGeral);
    // Parameters take effect when the dataset opens, so it is closed first. Reopening also drops
    // the rows the dialog left and reads the stored ones.
    pro->Close();
    pro.Params().PROCODIGO().SetValue(codigo);
    pro->Open();
    ASSERT_EQ(pro->RecordCount(), 1);
    EXPECT_EQ(pro.PRONOME()->AsString(), "Marcos Tavares");
    const auto reg = cadastroProfTeste::cdsProRegistro::De(dmArqCadastroGeral);
    // Read without an Open of its own, so it depends on the professional having been opened just
    // before with the new code.
    ASSERT_EQ(reg->RecordCount(), 1);
    EXPECT_EQ(reg.TPPDESCRICAO()->AsString(), "Médico do Trabalho");
    EXPECT_EQ(reg.PRRNUMERO()->AsString(), "778899");
    EXPECT_EQ(cadastro("cdsProNucleo")->RecordCount(), 1);

    // "Atualizar Lista" brings it into the post's physicians; refusing the question calls nothing.
    TfrmGerenciarMedicos medicos;
    medicos.show();
    QApplication::processEvents();
    const auto fila = consultaProfTeste::cdsTempFilaClinico::De(dmArqConsulta);
    EXPECT_EQ(fila->RecordCount(), 0);
    // Emptied so that the count of 1 below covers this click alone.
    caixas.clear();
    // The answer serves the first click only. The second click sets none and goes through to the
    // update.
    caixas.answer(qv::No);
    medicos.btnAtualizarLista->click();
    EXPECT_EQ(caixas.count(), 1);
    // Reopened so that the empty result comes from the server and not from rows still held in
    // memory.
    fila->Close();
    fila->Open();
    EXPECT_EQ(fila->RecordCount(), 0);
    medicos.btnAtualizarLista->click();
    EXPECT_TRUE(caixas.last().text.startsWith("Lista dos Médicos atualizada")) << caixas.last().text.toStdString();
    ASSERT_TRUE(fila->Locate("PROCODIGO", codigo));
    EXPECT_EQ(fila.PRONOME()->AsString(), "Marcos Tavares");
    EXPECT_TRUE(fila->Locate("PROCODIGO", 2)); // the demo physician
    EXPECT_FALSE(fila->Locate("PROCODIGO", 3)); // a technician is no physician
    // Marking the default physician is stored at once, with a new stamp.
    ASSERT_TRUE(fila->Locate("PROCODIGO", codigo));
    // Edit works on the current row, and the checks for codes 2 and 3 moved the cursor, hence the
    // Locate repeated just before.
    fila->Edit();
    fila.PROPADRAO()->SetAsString("S");
    fila->Post();
    // The test only posts and makes no apply call, so zero pending changes shows that the open
    // screen sent the change itself.
    EXPECT_EQ(fila->ChangeCount(), 0);
    EXPECT_FALSE(fila.ASSINA()->AsString().isEmpty());
    // Closing and opening again proves that the mark was stored and is not just the local copy.
    fila->Close();
    fila->Open();
    ASSERT_TRUE(fila->Locate("PROCODIGO", codigo));
    EXPECT_EQ(fila.PROPADRAO()->AsString(), "S");
}

TEST_F(Profissionais, QuickEntryWithAStoredCpfHandsBackTheStoredProfessional)
{
    QuandoModal(QStringLiteral("frmProfissionalManut"), [](QWidget* w) {
        auto* f = Como<TfrmProfissionalManut>(w);
        // The focus has to be in this field first; otherwise moving to the name would not count as
        // leaving it and the check would not run.
        f->edtProCNPJ->setFocus();
        Digita(f->edtProCNPJ, QStringLiteral("52998224725"));
        f->edtProNome->setFocus(); // leaving the field runs the check
        QApplication::processEvents();
        // The check may already have closed the dialog. Save is clicked only if it is still open,
        // so either course ends the modal call.
        if (f->isVisible())
            f->btnGravar->click();
    });
    int codigo = -1;
    ASSERT_TRUE(TfrmProfissionalManut::CriarProfissional(codigo));
    // Code 2 is the professional who already holds this CPF; the caller gets true and that code,
    // just as after a new entry.
    EXPECT_EQ(codigo, 2);
    ASSERT_FALSE(caixas.shown().isEmpty());
    EXPECT_EQ(caixas.shown().first().text,
        "Profissional já cadastrado!\r\nCaso tenha dificuldades de localizar, entre em contato com o responsável "
        "pelo cadastro");
    EXPECT_EQ(caixas.shown().first().caption, "Atenção");
    // Nothing new was stored.
    const auto pesq = consultaProfTeste::cdsProfissionalPesq::De(dmArqConsulta);
    // An empty text searched by name lists everyone, so a duplicate stored by the entry would make
    // 12 rows instead of 11.
    TfrmProfPesquisa busca;
    busca.cbxPesquisa->SetItemIndex(1);
    busca.edtPesquisa->setText(QString());
    busca.btnPesquisarClick(nullptr);
    EXPECT_EQ(pesq->RecordCount(), 11); // the demo's four, the third parties' two and the provider billing's five
}

TEST_F(Profissionais, EachSearchByItsKinds)
{
    // General professional search: by code (a text that is no number is code 0) and by name or trade name.
    {
        TfrmProfPesquisa f;
        TClientDataSet* ds = f.dsDados->DataSet();
        // Both "análises" and "dra. ana" are typed in lower case and must still match. The last
        // case leaves the combo on 1 with an empty text, and the integration filter below builds
        // on that: the same search drops from 11 rows to 1.
        struct Caso {
            int combo;
            const char* texto;
            int linhas;
        } casos[] = {{0, "2", 1}, {0, "xyz", 0}, {1, "análises", 1}, {1, "dra. ana", 1}, {1, "", 11}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            f.cbxPesquisa->SetItemIndex(c.combo);
            f.edtPesquisa->setText(QString::fromUtf8(c.texto));
            f.btnPesquisarClick(nullptr);
            EXPECT_EQ(ds->RecordCount(), c.linhas);
        }
        // The integration filter keeps only providers that run the system (the
        // provider billing demo's integrated partner).
        f.tpBusca = 1;
        f.btnPesquisarClick(nullptr);
        EXPECT_EQ(ds->RecordCount(), 1);
    }
    // Provider search hands back code and name.
    QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [](QWidget* w) {
        auto* f = Como<TfrmPrestadorPesquisa>(w);
        f->cbxPesquisa->SetItemIndex(1);
        f->edtPesquisa->setText(QStringLiteral("laboratório"));
        f->btnPesquisar->click();
        // OK hands back the current row, here the first one the search found.
        f->btnOK->click();
    });
    int codigo = 0;
    QString nome;
    ASSERT_TRUE(PesquisaPrestador(codigo, nome));
    EXPECT_EQ(codigo, 4);
    EXPECT_EQ(nome, "Laboratório Análises Vida Ltda");

    // Multi-select search: ticking, unticking and ticking again leaves one entry.
    QuandoModal(QStringLiteral("frmTecnicoPesquisa"), [](QWidget* w) {
        auto* f = Como<TfrmTecnicoPesquisa>(w);
        f->cbxPesquisa->SetItemIndex(1);
        f->edtPesquisa->setText(QString());
        f->btnPesquisar->click();
        const cadastroProfTeste::cdsProfissionalPesq ds(f->dsDados->DataSet());
        EXPECT_EQ(ds->RecordCount(), 11); // with the finance demos' seven providers
        // Ticks or unticks one row as the grid would, by edit and post. A failed ASSERT leaves
        // only this lambda, so the handler still reaches the OK click and the dialog closes.
        auto marca = [ds](int codigo, const char* v) {
            ASSERT_TRUE(ds->Locate("PROCODIGO", codigo));
            ds->Edit();
            ds.SELECIONADO()->SetAsString(QString::fromLatin1(v));
            ds->Post();
        };
        marca(2, "S");
        marca(2, "N");
        marca(2, "S");
        marca(3, "S");
        // Four posts but two names: 2 was ticked, unticked and ticked again, 3 ticked once. An
        // entry added at each tick would show Ana Paula twice.
        EXPECT_EQ(f->lblSelecionados->text(), "Ana Paula Ribeiro, Carlos Eduardo Lima");
        f->btnOK->click();
    });
    QList<TProfissional> lista;
    ASSERT_TRUE(TfrmTecnicoPesquisa::SelecionarProfissional(lista, true));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].ProCodigo(), 2);
    EXPECT_EQ(lista[0].TppDescricao(), "Médico do Trabalho");
    EXPECT_EQ(lista[1].ProNome(), "Carlos Eduardo Lima");
    // "Médico" searches the PCMSO physician's name; single mode on an empty list appends nothing.
    QuandoModal(QStringLiteral("frmTecnicoPesquisa"), [](QWidget* w) {
        auto* f = Como<TfrmTecnicoPesquisa>(w);
        f->cbxPesquisa->SetItemIndex(2);
        f->edtPesquisa->setText(QStringLiteral("ana paula"));
        f->btnPesquisar->click();
        EXPECT_EQ(f->dsDados->DataSet()->RecordCount(), 1);
        f->edtPesquisa->setText(QStringLiteral("ninguém"));
        f->btnPesquisar->click();
        // OK on an empty result counts as nothing chosen: the call returns false, and the list
        // keeps the two entries of the earlier selection instead of being cleared.
        f->btnOK->click();
    });
    EXPECT_FALSE(TfrmTecnicoPesquisa::SelecionarProfissional(lista, false));
    EXPECT_EQ(lista.size(), 2);

    // Attendance posts: one post needs no dialog, none gives OK and no row, two show the dialog.
    const auto postos = consultaProfTeste::cdsPesqProPAtendimento::De(dmArqConsulta);
    EXPECT_EQ(PesquisaPostoAtendimentoProfissional(4), qv::ui::mrOk);
    EXPECT_EQ(postos.PATNOME()->AsString(), "Coleta Bela Vista");
    // mrOk alone does not mean that a post was found; callers must also check whether the dataset
    // is empty.
    EXPECT_EQ(PesquisaPostoAtendimentoProfissional(2), qv::ui::mrOk);
    EXPECT_TRUE(postos->IsEmpty());
    QuandoModal(QStringLiteral("frmProfPostoAtendimentoPesquisa"), [](QWidget* w) {
        auto* f = Como<TfrmProfPostoAtendimentoPesquisa>(w);
        EXPECT_EQ(f->dsDados->DataSet()->RecordCount(), 2);
        // Moves off the first row, so the name checked afterwards proves that the chosen row stays
        // current once the dialog has closed.
        f->dsDados->DataSet()->Last();
        f->btnOK->click();
    });
    EXPECT_EQ(PesquisaPostoAtendimentoProfissional(1), qv::ui::mrOk);
    EXPECT_EQ(postos.PATNOME()->AsString(), "Unidade Paulista");
}

// Reaches the dialogs the way other subsystems do, by registered names and an installed routine,
// so renaming a screen or routine breaks this test even where everything still compiles.
TEST_F(Profissionais, OtherSubsystemsReachTheSearchesByName)
{
    for (const char* tela : {"TfrmProfPesquisa", "TfrmPrestadorPesquisa", "TfrmTecnicoPesquisa"})
        EXPECT_TRUE(qv::core::TelaRegistrada(QString::fromLatin1(tela))) << tela;

    // The user's núcleo dialog (administration) picks a professional by name.
    QuandoModal(QStringLiteral("frmProfPesquisa"), [](QWidget* w) {
        auto* f = Como<TfrmProfPesquisa>(w);
        f->cbxPesquisa->SetItemIndex(0);
        f->edtPesquisa->setText(QStringLiteral("3"));
        f->btnPesquisar->click();
        f->btnOK->click();
    });
    QVariantMap v;
    // The routine hands its result back through the map, under the field names PROCODIGO and
    // PRONOME.
    ASSERT_TRUE(qv::core::ChamaRotina(QStringLiteral("PesquisaProfissionais"), v));
    EXPECT_EQ(v.value("PROCODIGO").toInt(), 3);
    EXPECT_EQ(v.value("PRONOME").toString(), "Carlos Eduardo Lima");
    // Cancelled: nothing chosen.
    QuandoModal(QStringLiteral("frmProfPesquisa"), [](QWidget* w) { Como<TfrmProfPesquisa>(w)->btnCancelar->click(); });
    // A fresh map, so that finding it empty shows the cancelled call wrote nothing.
    QVariantMap nada;
    EXPECT_FALSE(qv::core::ChamaRotina(QStringLiteral("PesquisaProfissionais"), nada));
    EXPECT_TRUE(nada.isEmpty());

    // The service requests pick the provider who attends through the same search.
    QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [](QWidget* w) {
        auto* f = Como<TfrmPrestadorPesquisa>(w);
        // No search kind is set here, so the text relies on the one the dialog starts with.
        f->edtPesquisa->setText(QStringLiteral("clínica"));
        f->btnPesquisar->click();
        f->btnOK->click();
    });
    int codigo = 0;
    QString nome;
    // The first pair of parentheses fetches the installed routine; the second calls it, with a
    // null first argument.
    ASSERT_TRUE(TfrmAteServicoManut::PesquisaPrestador()(nullptr, codigo, nome));
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(nome, "Clínica Saúde Ocupacional Ltda");
    EXPECT_TRUE(caixas.shown().isEmpty()) << textos().join('|').toStdString();
}
