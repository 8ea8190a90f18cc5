// The client registry's child-record tabs through the real screen against the
// stand-in: contacts, work posts, job titles, professionals, provider exam
// prices, attendance posts and external attendances. Each tab adds, edits and
// deletes a row through its dialog, shows its checks' messages, and is
// photographed.
#include "core/datamodules/modulodados.h"
#include "core/forms/padraomanut.h"
#include "core/forms/padraopesquisa.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "platform/catalog/catalog.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/cliente/abaslista.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/contatos.h"
#include "registry/cliente/postostrabalho.h"
#include "registry/cliente/prestadores.h"
#include "registry/cliente/tests/cadastro.h"
#include "registry/profissional/pesquisas.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using registrotest::Como;
using registrotest::QuandoModal;

namespace {

// Types into an edit as a user would. Qt's setText emits textChanged but not textEdited, which is
// kept for the user's own typing, so textEdited is emitted by hand; a control that listens for it
// would otherwise miss the value. The focus is taken first, so that moving to another control
// later is a real exit from this one.
void digita(QLineEdit* e, const QString& texto)
{
    e->setFocus();
    e->setText(texto);
    emit e->textEdited(texto);
}

// Sends one key press, with no release and no modifiers. sendEvent delivers it before returning,
// so the caller can check the effect on its next line, and it takes no ownership, so the event may
// live on the stack.
void tecla(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The usual pattern of the tests below is a fixed order: abre shows a company on one tab,
// QuandoModal is given the steps to perform inside the dialog, and then the button is clicked. The
// click returns after the dialog has closed, so steps set up after it would come too late. The
// message boxes are collected in caixas; when a box asks a question, its reply is set with
// caixas.answer before the click that raises it.
class Filhos : public registrotest::CadastroCliente {
protected:
    // Collects one column over all the rows, in the order the dataset holds them. Rows count from
    // 1, hence the loop up to and including RecordCount, and an empty set gives an empty list.
    // QStringList compares item by item, so a test that uses this checks the order of the rows as
    // well as their values.
    static QStringList coluna(TClientDataSet* ds, const char* campo)
    {
        QStringList r;
        for (int i = 1; i <= ds->RecordCount(); ++i)
            ds->ReadRow(i, [&] { r << ds->FieldByName(QLatin1String(campo))->AsString(); });
        return r;
    }
    // Reads a dataset of the company module again from the server for company `codigo`.
    static void relê(TClientDataSet* ds, int codigo)
    {
        // Closed before the parameter changes, so that Open fetches the rows anew. What a test
        // compares after this is what the server holds, not what a dialog left in memory.
        ds->Close();
        ds->Params().ParamByName("EMPCODIGO").SetValue(codigo);
        ds->Open();
    }
};

} // namespace

// Contacts follow two paths. Added and edited ones wait in memory and go to the server with the
// company's own save, while a deletion goes there by itself. The test takes one contact through
// both, reopening the company in between to see what was really stored.
TEST_F(Filhos, ContactsAddedTidiedSavedWithTheCompanyEditedAndDeletedAtOnce)
{
    abre(1, form->tsContatos);
    TClientDataSet* c = emp->cdsEmpContato;
    EXPECT_EQ(c->RecordCount(), 2);
    // The grid must show the very dataset the test counts; otherwise the row checks would say
    // nothing about what the user sees.
    EXPECT_EQ(form->abaContatos->grdContatos->DataSet(), c);

    // A dialog that refuses an empty name and ignores Esc; "Gravar" tidies the
    // names and keeps the e-mail as typed.
    bool visto = false;
    // The flag visto is set on the last line of these steps, so the assertion after the click
    // fails when the dialog stayed open and also when it never appeared.
    QuandoModal("frmClienteContatoCadastro", [&](QWidget* w) {
        auto* d = Como<TfrmClienteContatoCadastro>(w);
        EXPECT_EQ(d->windowTitle(), "Contatos - Cadastro");
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Nome de Contato inválido!");
        EXPECT_TRUE(d->isVisible());
        tecla(d->edtConNome, Qt::Key_Escape);
        // Close is tried as well as the key, because a dialog could block one and still give way
        // to the other.
        d->Close();
        EXPECT_TRUE(d->isVisible());
        digita(d->edtConNome, "joão da silva");
        digita(d->edtConCargo, "GERENTE DE RH");
        digita(d->edtConDDD, "11");
        digita(d->edtTelefone, "912345678");
        digita(d->edtConEmail, "Joao.Silva@Exemplo.com.br");
        fotoDialogo(d, "clientes_contato_dialogo.png");
        d->btnGravar->click();
        visto = !d->isVisible();
    });
    form->abaContatos->btnIncContato->click();
    ASSERT_TRUE(visto) << caixas.texts().join('|').toStdString();
    // The two contacts the company started with plus the new one. The dataset states are printed
    // on failure because the contact is added while the company's own row may also be in edit.
    ASSERT_EQ(c->RecordCount(), 3) << int(c->State()) << " " << int(e()->State()) << " " << e()->ChangeCount()
                                   << caixas.texts().join('|').toStdString();
    // "joão da silva" gains its capitals but keeps the "da" small. The job title typed all in
    // capitals comes back unchanged.
    EXPECT_EQ(c->FieldByName("CTONOME")->AsString(), "João da Silva");
    EXPECT_EQ(c->FieldByName("CTOCARGO")->AsString(), "GERENTE DE RH");
    EXPECT_EQ(c->FieldByName("CTOTELEFONE")->AsString(), "912345678");
    EXPECT_EQ(c->FieldByName("CTOEMAIL")->AsString(), "Joao.Silva@Exemplo.com.br");
    fotoDialogo(form.get(), "clientes_contatos.png");
    // Pending in the company until its "Gravar" (whose checks want a CNAE).
    if (!qv::registry::cliente::Editando(e()))
        e()->Edit();
    // Fields can be written only while the row is being edited, which the check just above makes
    // sure of without starting a second edit on top of the first.
    e()->FieldByName("CNACODIGO")->SetAsString("2539001");
    e()->FieldByName("CNADESCRICAO")->SetAsString("Serviços de usinagem, tornearia e solda");
    e()->FieldByName("EMPMEDICO")->SetAsInteger(1);
    // Emptied so that the count of zero below speaks of this save alone. A save stopped by a check
    // would show a box, and one that did not reach the server would leave a change count above
    // zero.
    caixas.clear();
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(e()->ChangeCount(), 0);

    // Stored with the company; edited through the dialog.
    abre(1, form->tsContatos);
    // The edit button works on the current row, so the row has to be found first; reopening the
    // company has reset the position.
    ASSERT_TRUE(c->Locate("CTONOME", QStringLiteral("João da Silva")));
    QuandoModal("frmClienteContatoCadastro", [&](QWidget* w) {
        auto* d = Como<TfrmClienteContatoCadastro>(w);
        EXPECT_EQ(d->edtConNome->text(), "João da Silva");
        digita(d->edtConDepartamento, "recursos humanos");
        d->btnGravar->click();
    });
    form->abaContatos->btnAltContato->click();
    EXPECT_EQ(c->FieldByName("CTODEPARTAMENTO")->AsString(), "Recursos Humanos");
    // A contact is known by its name: renamed, it is the same contact.
    ASSERT_TRUE(c->Locate("CTONOME", QStringLiteral("Carlos Mendes")));
    QuandoModal("frmClienteContatoCadastro", [&](QWidget* w) {
        auto* d = Como<TfrmClienteContatoCadastro>(w);
        digita(d->edtConNome, "Carlos Mendes Filho");
        d->btnGravar->click();
    });
    form->abaContatos->btnAltContato->click();
    caixas.clear();
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();

    // "Cancelar" leaves nothing pending.
    abre(1, form->tsContatos);
    QuandoModal("frmClienteContatoCadastro", [&](QWidget* w) {
        auto* d = Como<TfrmClienteContatoCadastro>(w);
        digita(d->edtConNome, "Descartado");
        d->btnCancelar->click();
    });
    form->abaContatos->btnIncContato->click();
    // Still the two original contacts and João da Silva: the row begun by the include button went
    // away with the cancel.
    EXPECT_EQ(c->RecordCount(), 3);
    EXPECT_FALSE(c->Locate("CTONOME", QStringLiteral("Descartado")));
    EXPECT_EQ(e()->ChangeCount(), 0);

    // "Excluir" asks and removes the contact on the server at once.
    ASSERT_TRUE(c->Locate("CTONOME", QStringLiteral("João da Silva")));
    // The reply is set before the click because the question is asked and answered inside it.
    caixas.answer(qv::Yes);
    form->abaContatos->btnExcContato->click();
    EXPECT_EQ(caixas.last().text, "Confirma a Exclusão do Contato?");
    EXPECT_EQ(e()->ChangeCount(), 0);
    // Cancelling the company and opening it again tells a stored deletion from a local one: if the
    // contact had only been removed in memory, it would be back in the list now.
    form->btnCancelar->click();
    abre(1, form->tsContatos);
    // Names and job titles are compared in the same row order, so this also shows that the renamed
    // Carlos Mendes kept his own title.
    EXPECT_EQ(coluna(c, "CTONOME"), QStringList({"Ana Paula Ribeiro", "Carlos Mendes Filho"}));
    EXPECT_EQ(coluna(c, "CTOCARGO"), QStringList({"Analista de RH", "Técnico de Segurança"}));
    form->btnCancelar->click();
}

TEST_F(Filhos, ContactNeedsASavedCompanyAndAnEmptyListHasNothingToEditOrDelete)
{
    // A company not saved yet: the contact waits for it.
    e()->Close();
    e()->Params().ParamByName("TIPOPARAMETRO").SetValue(3);
    e()->Params().ParamByName("EMPCODIGO").SetValue(-1);
    e()->Open();
    e()->Append();
    // Code 0 is what a company carries until it has been saved. The contacts tab has to notice
    // this before opening its dialog, which is why no modal steps are set up here.
    e()->FieldByName("EMPCODIGO")->SetAsInteger(0);
    form->pcCliente->SetActivePage(form->tsContatos); // the tab builds its buttons when first shown
    form->abaContatos->btnIncContato->click();
    EXPECT_EQ(caixas.last().text, "É necessário gravar o cliente antes de continuar o cadastro");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    EXPECT_EQ(emp->cdsEmpContato->RecordCount(), 0);
    form->abaContatos->btnAltContato->click();
    EXPECT_EQ(caixas.last().text, "Sem registro para Editar!");
    form->abaContatos->btnExcContato->click();
    EXPECT_EQ(caixas.last().text, "Não existem contatos para excluir!");
    // Drops the appended company, so that the test ends with nothing pending.
    e()->Cancel();
}

// Unlike a contact, a work post is saved by its own dialog: the change count is already zero when
// the click returns, without touching the company's save button. The test therefore reads the
// posts again from the server after each step.
TEST_F(Filhos, WorkPostsDefaultsLotacaoCodeNameCheckAddEditAndDelete)
{
    abre(1, form->tsPostoTrabalho);
    TClientDataSet* p = emp->cdsPostoTrabalho;
    EXPECT_EQ(coluna(p, "POSNOME"), QStringList({"Matriz - Fábrica", "Filial - Depósito Leste"}));
    fotoDialogo(form.get(), "clientes_postos_trabalho.png");

    int novo = 0;
    QuandoModal("frmPostoTrabalhoManut", [&](QWidget* w) {
        auto* d = Como<TfrmPostoTrabalhoManut>(w);
        EXPECT_EQ(d->windowTitle(), "Manutenção - Posto de Trabalho");
        // A new post: CNPJ, the employer's own establishment, no lotação code.
        EXPECT_EQ(d->rgTipoInscricao->Value(), "1");
        EXPECT_EQ(d->rgLocalAmbiente->Value(), "1");
        EXPECT_FALSE(d->edtPosCodLotacao->isEnabled());
        // Buttons count from 0 while the field stores the option's own value, so Button(1) puts 2
        // in POSLOCALAMBIENTE. The choice reaches the dataset at once, and of the three options
        // this is the one that opens the code field.
        d->rgLocalAmbiente->Button(1)->click();
        EXPECT_EQ(p->FieldByName("POSLOCALAMBIENTE")->AsInteger(), 2);
        EXPECT_TRUE(d->edtPosCodLotacao->isEnabled());
        digita(d->edtPosCodLotacao, "LOT-01");
        // click() called from code does not move the focus as a mouse would, so the move is made
        // by hand to have the edit left before the choice disables it.
        d->rgLocalAmbiente->Button(2)->setFocus(); // the click takes the focus from the code
        d->rgLocalAmbiente->Button(2)->click();
        EXPECT_FALSE(d->edtPosCodLotacao->isEnabled());
        EXPECT_EQ(p->FieldByName("POSCODLOTACAO")->AsString(), "LOT-01"); // the typed code stays
        d->rgLocalAmbiente->Button(1)->click();
        // A name made only of blanks has to count as empty. The option was set back to Button(1)
        // just before, so the code field is open and the row is saved with value 2.
        digita(d->edtPosNome, "   ");
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Nome do Posto de Trabalho Inválido!");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_TRUE(d->isVisible());
        digita(d->edtPosNome, "Almoxarifado Norte");
        // The position is no guide to the stored value: this third button stores 4, as the row
        // read back below shows, not 3.
        d->rgTipoInscricao->Button(2)->click();
        fotoDialogo(d, "clientes_posto_trabalho_dialogo.png");
        d->btnGravar->click();
        // Read after the save, while the dataset still stands on the new post, and used from here
        // on to find it again whatever its name.
        novo = p->FieldByName("POSCODIGO")->AsInteger();
    });
    form->abaPostos->btnIncPostoTrabalho->click();
    // The new code has to lie beyond 6. The variable starts at 0, so this also fails if the dialog
    // never ran its steps.
    EXPECT_GT(novo, 6) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(p->ChangeCount(), 0);

    relê(p, 1);
    ASSERT_TRUE(p->Locate("POSCODIGO", novo));
    EXPECT_EQ(p->FieldByName("POSNOME")->AsString(), "Almoxarifado Norte");
    EXPECT_EQ(p->FieldByName("POSTPINSCRICAO")->AsInteger(), 4);
    EXPECT_EQ(p->FieldByName("POSLOCALAMBIENTE")->AsInteger(), 2);
    EXPECT_EQ(p->FieldByName("POSCODLOTACAO")->AsString(), "LOT-01");

    QuandoModal("frmPostoTrabalhoManut", [&](QWidget* w) {
        auto* d = Como<TfrmPostoTrabalhoManut>(w);
        // The field is open straight away because the stored post has value 2; the dialog works
        // this out from the row and not only from a click on the option.
        EXPECT_TRUE(d->edtPosCodLotacao->isEnabled());
        digita(d->edtPosNome, "Almoxarifado Sul");
        d->btnGravar->click();
    });
    form->abaPostos->btnAltPostoTrabalho->click();
    relê(p, 1);
    ASSERT_TRUE(p->Locate("POSCODIGO", novo));
    EXPECT_EQ(p->FieldByName("POSNOME")->AsString(), "Almoxarifado Sul");

    // Esc cancels the edit; nothing stays pending.
    QuandoModal("frmPostoTrabalhoManut", [&](QWidget* w) {
        auto* d = Como<TfrmPostoTrabalhoManut>(w);
        digita(d->edtPosNome, "Esquecido");
        // Unlike the contact dialog, this one can be closed without its buttons, and that counts
        // as a cancel: the typed name must not survive in the row.
        d->Close();
    });
    form->abaPostos->btnAltPostoTrabalho->click();
    EXPECT_EQ(p->ChangeCount(), 0);
    EXPECT_EQ(p->FieldByName("POSNOME")->AsString(), "Almoxarifado Sul");

    // The refusal is tried first, on the same row: it has to stay, and the second click with the
    // opposite reply can then remove it.
    caixas.answer(qv::No);
    form->abaPostos->btnExcPostoTrabalho->click();
    EXPECT_EQ(caixas.last().text,
        "Ao Excluir um Posto de Trabalho, poderá ocorrer problemas na visualização das Analise "
        "de Riscos no Modulo Técnico, Confirma a Exclusão?");
    EXPECT_TRUE(p->Locate("POSCODIGO", novo));
    caixas.answer(qv::Yes);
    form->abaPostos->btnExcPostoTrabalho->click();
    relê(p, 1);
    EXPECT_FALSE(p->Locate("POSCODIGO", novo));

    // An inactive company is refused with an error box.
    e()->FieldByName("EMPATIVA")->SetAsInteger(0);
    for (qv::ui::TcxButton* b : {form->abaPostos->btnIncPostoTrabalho, form->abaPostos->btnAltPostoTrabalho,
             form->abaPostos->btnExcPostoTrabalho}) {
        // Emptied for each button, so that a count of exactly one shows that this very button
        // raised the box and that nothing followed it.
        caixas.clear();
        b->click();
        ASSERT_EQ(caixas.count(), 1) << b->objectName().toStdString();
        EXPECT_EQ(caixas.last().text, "Empresa Inativa");
        EXPECT_EQ(caixas.last().caption, "Atenção");
    }
    form->btnCancelar->click();
}

// CriarPostoTrabalho serves callers outside the tab. It takes the company as an argument, whatever
// company is on the screen, returns whether a post was created and hands its code back by
// reference. It also refills the shared work-post dataset, which afterwards holds the rows of the
// company asked for.
TEST_F(Filhos, CriarPostoTrabalhoForAnotherCompanyListsThatCompanysPosts)
{
    abre(1, form->tsPostoTrabalho);
    TClientDataSet* p = emp->cdsPostoTrabalho;
    QuandoModal("frmPostoTrabalhoManut", [&](QWidget* w) {
        auto* d = Como<TfrmPostoTrabalhoManut>(w);
        digita(d->edtPosNome, "Pátio de Manobras");
        d->btnGravar->click();
    });
    int posto = 0;
    // The screen shows company 1 while the post is made for company 2, so a routine that took the
    // company from the screen would fail the checks below.
    ASSERT_TRUE(TfrmPostoTrabalhoManut::CriarPostoTrabalho(2, posto)) << caixas.texts().join('|').toStdString();
    EXPECT_GT(posto, 6);
    // Two posts that company 2 already had and the new one; no row of company 1 is left in the
    // dataset.
    EXPECT_EQ(coluna(p, "EMPCODIGO"), QStringList({"2", "2", "2"}));
    EXPECT_EQ(coluna(p, "POSNOME"), QStringList({"Garagem Central", "Terminal Sant'Ana", "Pátio de Manobras"}));
    // The billing groups offered were the post's company's.
    EXPECT_EQ(emp->cdsGrupoFaturamento->Params().ParamByName("EMPCODIGO").AsInteger(), 2);

    QuandoModal("frmPostoTrabalhoManut", [&](QWidget* w) { Como<TfrmPostoTrabalhoManut>(w)->btnCancelar->click(); });
    // Starts at 0 so that the -1 expected after the cancel is seen to have been written by the
    // routine.
    int outro = 0;
    EXPECT_FALSE(TfrmPostoTrabalhoManut::CriarPostoTrabalho(2, outro));
    EXPECT_EQ(outro, -1);
    EXPECT_EQ(p->ChangeCount(), 0);
    EXPECT_EQ(p->RecordCount(), 3);

    // The same through the registry by name, as the work-post search calls it.
    QuandoModal("frmPostoTrabalhoManut", [&](QWidget* w) {
        auto* d = Como<TfrmPostoTrabalhoManut>(w);
        digita(d->edtPosNome, "Oficina");
        d->btnGravar->click();
    });
    // Called by name, the routine takes its argument from the map and puts its answer into the
    // same map, under POSCODIGO.
    QVariantMap v{{"EMPCODIGO", 3}};
    ASSERT_TRUE(qv::core::ChamaRotina("TfrmPostoTrabalhoManut.CriarPostoTrabalho", v));
    // Codes keep growing from one company to the next: this post belongs to company 3 and still
    // comes after the one just made for company 2.
    EXPECT_GT(v.value("POSCODIGO").toInt(), posto);
    form->btnCancelar->click();
}

// Job titles are saved by their own dialog, as work posts are, so each step is checked on rows
// read again from the server.
TEST_F(Filhos, JobTitlesAddEditDeleteAndTheNameCheck)
{
    abre(2, form->tsCargo);
    TClientDataSet* c = emp->cdsCargo;
    EXPECT_EQ(coluna(c, "CGONOME"), QStringList({"Motorista"}));
    QuandoModal("frmEmpCargoManut", [&](QWidget* w) {
        auto* d = Como<TfrmEmpCargoManut>(w);
        EXPECT_EQ(d->windowTitle(), "Manutenção - Cargo");
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Cargo Inválido");
        EXPECT_TRUE(d->isVisible());
        digita(d->edtCgoNome, "ajudante de carga");
        fotoDialogo(d, "clientes_cargo_dialogo.png");
        d->btnGravar->click();
    });
    form->abaPostos->btnIncCargo->click();
    EXPECT_EQ(c->ChangeCount(), 0);
    relê(c, 2);
    // The new title was typed in small letters and added last, yet it comes first and with its
    // capitals, the "de" left small: the name is tidied on saving and the list is ordered by name.
    EXPECT_EQ(coluna(c, "CGONOME"), QStringList({"Ajudante de Carga", "Motorista"}));
    fotoDialogo(form.get(), "clientes_cargos.png");

    ASSERT_TRUE(c->Locate("CGONOME", QStringLiteral("Motorista")));
    QuandoModal("frmEmpCargoManut", [&](QWidget* w) {
        auto* d = Como<TfrmEmpCargoManut>(w);
        digita(d->edtCgoNome, "Motorista Carreteiro");
        d->btnGravar->click();
    });
    form->abaPostos->btnAltCargo->click();
    relê(c, 2);
    EXPECT_EQ(coluna(c, "CGONOME"), QStringList({"Ajudante de Carga", "Motorista Carreteiro"}));

    ASSERT_TRUE(c->Locate("CGONOME", QStringLiteral("Ajudante de Carga")));
    caixas.answer(qv::Yes);
    form->abaPostos->btnExcCargo->click();
    EXPECT_EQ(caixas.last().text, "Confirma a Exclusão do Cargo?");
    relê(c, 2);
    EXPECT_EQ(coluna(c, "CGONOME"), QStringList({"Motorista Carreteiro"}));

    // An empty list: nothing to edit, and no title without its company is started.
    abre(5, form->tsCargo);
    // An assertion rather than an expectation, because the edit attempt below proves something
    // only on an empty list.
    ASSERT_EQ(c->RecordCount(), 0);
    caixas.clear();
    form->abaPostos->btnAltCargo->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Sem registro para Editar"}));
    // A count above zero here would mean that the edit had begun a new row.
    EXPECT_EQ(c->RecordCount(), 0);
    form->btnCancelar->click();
}

TEST_F(Filhos, ProfessionalsLinkedThroughTheProviderSearchOnceAndUnlinked)
{
    abre(2, form->tsPrestadores);
    TClientDataSet* p = emp->cdsProfissional;
    EXPECT_EQ(coluna(p, "PRONOME"), QStringList({"Carlos Eduardo Lima"}));

    // Only sets up the steps; the caller clicks the button afterwards. By then this function has
    // returned and the string passed to it is gone, so nome is captured by copy, while fechou is a
    // variable of the test and can be captured by reference.
    auto vincula = [&](const QString& nome, bool& fechou) {
        QuandoModal("frmEmpProfissionalManut", [&, nome](QWidget* w) {
            auto* d = Como<TfrmEmpProfissionalManut>(w);
            EXPECT_EQ(d->windowTitle(), "Manutenção - Profissional de Empresa");
            d->btnGravar->click();
            EXPECT_EQ(caixas.last().text, "Profissional Inválido!");
            // Set up from inside the first dialog's steps, because the search opens as a second
            // modal on top of it and has to be answered before its button click can return.
            QuandoModal("frmPrestadorPesquisa", [nome](QWidget* s) {
                auto* ps = Como<TfrmPrestadorPesquisa>(s);
                ps->edtPesquisa->setText(nome);
                ps->btnPesquisar->click();
                ps->btnOK->click();
            });
            d->btnPesqProfissional->click();
            caixas.answer(qv::No); // Enter in the code asks before saving
            tecla(d->edtProCodigo, Qt::Key_Return);
            EXPECT_EQ(caixas.last().text, "Deseja gravar os dados?");
            EXPECT_TRUE(d->isVisible());
            d->chkExibeSite->setChecked(true);
            fotoDialogo(d, "clientes_profissional_dialogo.png");
            d->btnGravar->click();
            fechou = !d->isVisible();
            // A refused save leaves the dialog open. It has to be cancelled here, or the click
            // that opened it would never return to the test.
            if (!fechou)
                d->btnCancelar->click();
        });
    };
    bool fechou = false;
    vincula("Ana Paula", fechou);
    form->abaPrestadores->btnIncPrestador->click();
    EXPECT_TRUE(fechou) << caixas.texts().join('|').toStdString();
    // Read from the server, so the link is known to be stored; the screen's own list could show it
    // either way.
    relê(p, 2);
    EXPECT_EQ(coluna(p, "PRONOME"), QStringList({"Ana Paula Ribeiro", "Carlos Eduardo Lima"}));
    ASSERT_TRUE(p->Locate("PROCODIGO", 2));
    EXPECT_EQ(p->FieldByName("EPSEXIBESITE")->AsInteger(), 1);
    fotoDialogo(form.get(), "clientes_prestadores.png");

    // The same professional twice: the server refuses, the dialog stays until cancelled.
    caixas.clear();
    vincula("Ana Paula", fechou);
    form->abaPrestadores->btnIncPrestador->click();
    // The variable still held true from the first round, so false shows that the steps ran again
    // and found the dialog open after the save.
    EXPECT_FALSE(fechou);
    // Searched for within the joined texts, because the steps also raise the box for a missing
    // professional and the question about saving.
    EXPECT_TRUE(caixas.texts().join('|').contains("KEY VIOLATION")) << caixas.texts().join('|').toStdString();
    // The cancel has to take the refused row out of the dataset too; left there, it would be sent
    // again with the next save.
    EXPECT_EQ(p->ChangeCount(), 0);
    EXPECT_EQ(p->RecordCount(), 2);

    // Edited: no longer shown on the portal.
    ASSERT_TRUE(p->Locate("PROCODIGO", 2));
    QuandoModal("frmEmpProfissionalManut", [&](QWidget* w) {
        auto* d = Como<TfrmEmpProfissionalManut>(w);
        d->chkExibeSite->setChecked(false);
        d->btnGravar->click();
    });
    form->abaPrestadores->btnAltPrestador->click();
    relê(p, 2);
    ASSERT_TRUE(p->Locate("PROCODIGO", 2));
    EXPECT_EQ(p->FieldByName("EPSEXIBESITE")->AsInteger(), 0);

    caixas.answer(qv::Yes);
    form->abaPrestadores->btnExcPrestador->click();
    EXPECT_EQ(caixas.last().text, "Confirma a exclusão do profissional?");
    relê(p, 2);
    EXPECT_EQ(coluna(p, "PRONOME"), QStringList({"Carlos Eduardo Lima"}));
    form->btnCancelar->click();
}

// The dialog checks its data in a fixed order: provider, exam, value. The steps fill in one at a
// time and try to save after each, so every message is seen in turn before the save that succeeds.
TEST_F(Filhos, ProviderExamPricesOnlyTheProvidersExamsExactValuesAndCancelDiscardsAll)
{
    abre(1, form->tsPrestadorExame);
    TClientDataSet* x = emp->cdsEmpProExame;
    EXPECT_EQ(coluna(x, "EXANOMECOMERCIAL"), QStringList({"Exame Clínico Ocupacional", "Acuidade Visual"}));
    EXPECT_EQ(x->FieldByName("VALORTABELA")->AsDecimal().toString(), "35.00");
    fotoDialogo(form.get(), "clientes_prestador_exame.png");

    QuandoModal("frmEmpProExameManut", [&](QWidget* w) {
        auto* d = Como<TfrmEmpProExameManut>(w);
        EXPECT_EQ(d->windowTitle(), "Manutenção - Exames do Prestador na Empresa");
        // The exam search depends on the provider, whose exams it lists, so it must refuse to open
        // while none is chosen.
        d->btnPesqExame->click();
        EXPECT_EQ(caixas.last().text, "Informe um Prestador antes de selecionar o exame");
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Informe um Prestador");
        QuandoModal("frmPrestadorPesquisa", [](QWidget* s) {
            auto* ps = Como<TfrmPrestadorPesquisa>(s);
            ps->edtPesquisa->setText("Clínica Saúde");
            ps->btnPesquisar->click();
            ps->btnOK->click();
        });
        d->btnPesqProfissional->click();
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Informe um Exame");
        QStringList oferecidos;
        QuandoModal("frmProExamePesquisa", [&](QWidget* s) {
            auto* ps = Como<TfrmProExamePesquisa>(s);
            TClientDataSet* lista = ps->dsDados->DataSet();
            // Copied out while the search is open and compared after it has closed. The list holds
            // the exams of the provider just chosen.
            oferecidos = coluna(lista, "EXANOMECOMERCIAL");
            fotoDialogo(ps, "clientes_pesquisa_exames_prestador.png");
            ASSERT_TRUE(lista->Locate("EXANOMECOMERCIAL", QStringLiteral("Espirometria")));
            ps->btnOK->click();
        });
        d->btnPesqExame->click();
        EXPECT_EQ(oferecidos, QStringList({"Acuidade Visual", "Espirometria", "Exame Clínico Ocupacional"}));
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, "Informe um valor para o Exame");
        // Typed with a decimal comma and read back below as 37.15. The amounts are compared as
        // decimal text, so 0,10 has to return as exactly 0.10, with no binary rounding and no lost
        // final zero.
        digita(d->edtExaValor, "37,15");
        digita(d->edtValorFuncionario, "0,10");
        fotoDialogo(d, "clientes_prestador_exame_dialogo.png");
        d->btnGravar->click();
    });
    form->abaPrestadores->btnIncProExame->click();
    EXPECT_EQ(x->ChangeCount(), 0) << caixas.texts().join('|').toStdString();
    relê(x, 1);
    ASSERT_TRUE(x->Locate("EXACODIGO", 5));
    EXPECT_EQ(x->FieldByName("EXAVALOR")->AsDecimal().toString(), "37.15");
    EXPECT_EQ(x->FieldByName("EPEVALORFUNCOORDENADOR")->AsDecimal().toString(), "0.10");
    // The provider's table price stays beside the price agreed for this company: 42.00 against the
    // 37.15 just saved.
    EXPECT_EQ(x->FieldByName("VALORTABELA")->AsDecimal().toString(), "42.00");
    EXPECT_EQ(x->FieldByName("PROCODIGO")->AsInteger(), 1);

    // An earlier change not applied is discarded by "Cancelar" too.
    ASSERT_TRUE(x->Locate("EXACODIGO", 1));
    // Posted but not applied, this change to exam 1 waits in the dataset when the dialog opens on
    // exam 5. Cancelling there has to empty the whole set of pending changes, so exam 1 returns to
    // 45.00 and not to 99.99.
    x->Edit();
    x->FieldByName("EXAVALOR")->SetAsDecimal(qv::data::Decimal::fromString(u"99.99"));
    x->Post();
    ASSERT_TRUE(x->Locate("EXACODIGO", 5));
    QuandoModal("frmEmpProExameManut", [&](QWidget* w) {
        auto* d = Como<TfrmEmpProExameManut>(w);
        digita(d->edtExaValor, "1,00");
        d->btnCancelar->click();
    });
    form->abaPrestadores->btnAltProExame->click();
    EXPECT_EQ(x->ChangeCount(), 0);
    relê(x, 1);
    ASSERT_TRUE(x->Locate("EXACODIGO", 1));
    EXPECT_EQ(x->FieldByName("EXAVALOR")->AsDecimal().toString(), "45.00");

    // "Excluir" asks nothing and removes the price on the server at once.
    ASSERT_TRUE(x->Locate("EXACODIGO", 5));
    // No reply is set, because no question may come; the count of zero after the click proves it.
    caixas.clear();
    form->abaPrestadores->btnExcProExame->click();
    EXPECT_EQ(caixas.count(), 0);
    relê(x, 1);
    EXPECT_FALSE(x->Locate("EXACODIGO", 5));

    abre(3, form->tsPrestadorExame);
    form->abaPrestadores->btnAltProExame->click();
    EXPECT_EQ(caixas.last().text, "Sem registo para Editar");
    form->abaPrestadores->btnExcProExame->click();
    EXPECT_EQ(caixas.last().text, "Sem registro para Excluir");
    form->btnCancelar->click();
}

// There is no form to fill in for this link: the button opens the list of attendance posts, and
// confirming a choice there both creates the row and saves it.
TEST_F(Filhos, AttendancePostLinkedOnceAndUnlinked)
{
    abre(1, form->tsPAtendimento);
    TClientDataSet* a = emp->cdsEmpPAtendimento;
    EXPECT_EQ(a->RecordCount(), 0);
    // Sets up the choice of post 1 and nothing more, so it is called again before the second
    // click, which picks the same post to provoke the duplicate.
    auto escolhe = [] {
        QuandoModal("frmPAtendimentoConsulta", [](QWidget* w) {
            auto* d = Como<TfrmPAtendimentoConsulta>(w);
            EXPECT_EQ(d->windowTitle(), "Consulta - Posto de Atendimento");
            ASSERT_TRUE(d->dsDados->DataSet()->Locate("PATCODIGO", 1));
            d->btnOK->click();
        });
    };
    escolhe();
    form->abaPrestadores->btnIncPAtendimento->click();
    EXPECT_EQ(a->ChangeCount(), 0) << caixas.texts().join('|').toStdString();
    relê(a, 1);
    EXPECT_EQ(coluna(a, "PATNOME"), QStringList({"Recepção Principal"}));
    fotoDialogo(form.get(), "clientes_posto_atendimento.png");

    caixas.clear();
    escolhe();
    form->abaPrestadores->btnIncPAtendimento->click();
    // The whole list of boxes is compared, so the duplicate is answered by this one message and
    // not by a key error from the server, as happens with professionals.
    EXPECT_EQ(caixas.texts(), QStringList({"Posto de Atendimento já cadastrado na Empresa. Verifique !"}));
    EXPECT_EQ(a->RecordCount(), 1);

    caixas.answer(qv::Yes);
    form->abaPrestadores->btnExcPAtendimento->click();
    EXPECT_EQ(caixas.last().text, "Deseja Excluir o Posto de Atendimento da Empresa?");
    relê(a, 1);
    EXPECT_EQ(a->RecordCount(), 0);
    form->btnCancelar->click();
}

// The screen does not know the dialog's class; it calls a routine registered under a name and
// passes the values in a map. The test registers a routine of its own under that name to see what
// is handed over.
TEST_F(Filhos, ExternalAttendancesOpenTheMedicineDialogByNameWithAYearOfValidity)
{
    abre(1, form->tsAtendExternos);
    TClientDataSet* x = dmArqConsulta->DataSet("cdsAtendimentoExterno");
    EXPECT_EQ(coluna(x, "STATUS"), QStringList({"Aberto"}));
    fotoDialogo(form.get(), "clientes_atendimentos_externos.png");

    // Not in this version yet: the user is told.
    form->abaPrestadores->btnNovoAtendimento->click();
    EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("TfrmAtendimentoExterno"));

    QVariantMap recebido;
    // The routine keeps a copy of the values so that they can be examined after the click. It
    // refers to a local variable, which is why it has to be replaced before the test ends.
    qv::core::RegistraRotinaValores("TfrmAtendimentoExterno", [&](QVariantMap& v) {
        recebido = v;
        return true;
    });
    form->abaPrestadores->btnNovoAtendimento->click();
    EXPECT_EQ(recebido.value("EMPCODIGO").toInt(), 1);
    EXPECT_EQ(recebido.value("EXTDATAREALIZACAO").toDate(), qv::sys::Clock::today());
    // Validity is counted as 365 days, not as a calendar year. The two differ across a leap day: 1
    // March 2027 plus 365 days is 29 February 2028.
    EXPECT_EQ(recebido.value("EXTDATAVALIDADE").toDate(), qv::sys::Clock::today().addDays(365));
    form->abaPrestadores->btnEditarAtendimento->click();
    // When editing, the date comes from the stored row and is not worked out again from today;
    // EDICAO tells the routine which of the two cases it is in.
    EXPECT_EQ(recebido.value("EXTDATAVALIDADE").toDate(), QDate(2027, 3, 10));
    EXPECT_TRUE(recebido.value("EDICAO").toBool());
    EXPECT_EQ(x->State(), DataSetState::Browse);

    caixas.answer(qv::Yes);
    form->abaPrestadores->btnExcAtendimento->click();
    EXPECT_EQ(caixas.last().text, "Deseja excluir o atendimento externo?");
    relê(x, 1);
    EXPECT_EQ(x->RecordCount(), 0);
    caixas.clear();
    // The list is now empty, so the button must stop at its message and not ask for a confirmation
    // first.
    form->abaPrestadores->btnExcAtendimento->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Sem registro para Excluir"}));
    // Takes the place of the routine above, whose reference to recebido would outlive the test.
    qv::core::RegistraRotinaValores("TfrmAtendimentoExterno", [](QVariantMap&) { return false; });
    form->btnCancelar->click();
}

// Access is read from a table of flags keyed by screen code. The test puts a narrow table in
// force, builds a second form under it and looks at which tabs are shown and which buttons are
// enabled.
TEST_F(Filhos, TabsGatedByTheirScreenCodes)
{
    SetAcessoTelas({});
    TTabelaNivelAcesso restrito;
    restrito.Linhas["03001001"] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    restrito.Linhas["03001003"] = TNivelAcesso{0, 0, 0, 1, 0, 0};
    restrito.Linhas["03001006"] = TNivelAcesso{1, 0, 0, 1, 0, 0};
    restrito.Instala();
    // A form of its own is needed because the fixture's was already built when the narrow table
    // was installed.
    TfrmClienteCadastro f;
    f.show();
    // The tabs build their buttons when first shown, under the same rules.
    for (qv::ui::TTabSheet* t : {static_cast<qv::ui::TTabSheet*>(f.tsCargo),
             static_cast<qv::ui::TTabSheet*>(f.tsPrestadores), static_cast<qv::ui::TTabSheet*>(f.tsContatos)})
        f.pcCliente->SetActivePage(t);
    EXPECT_FALSE(f.tsPostoTrabalho->TabVisible());
    EXPECT_TRUE(f.tsCargo->TabVisible());
    EXPECT_TRUE(f.tsPrestadores->TabVisible());
    // Hidden and disabled are separate outcomes: the job-title tab is shown although its include
    // button is off, while the work-post tab does not appear at all.
    EXPECT_FALSE(f.abaPostos->btnIncCargo->isEnabled());
    EXPECT_TRUE(f.abaPrestadores->btnIncPrestador->isEnabled());
    EXPECT_FALSE(f.abaPrestadores->btnAltPrestador->isEnabled());
    EXPECT_TRUE(f.abaContatos->btnExcContato->isEnabled());
    EXPECT_FALSE(f.abaPrestadores->btnIncProExame->isEnabled()); // 3001002: no row
    f.close();
    SetAcessoTelas({});
    // Puts the fixture's table back in force before the narrow one, a local variable, goes out of
    // scope.
    acesso.Instala();
}

namespace {

// The commercial module's pre-client contacts, as that module will hold them:
// in-memory sets here, with the copy the dialog searches for a name.
class TdmComercialTeste : public TModuloDados {
public:
    explicit TdmComercialTeste(const qv::catalog::Catalog* c)
        : TModuloDados(QStringLiteral("TdmArqComercial"), QStringLiteral("dmArqComercial"), nullptr, c)
    {
        // The datasets come from the catalog's description, with no hooks attached to them.
        CriaDoCatalogo(GanchosModulo::Nenhum());
        for (TClientDataSet* ds : DataSets()) {
            // Dropping the first letter of the dataset's name gives the name of its data source:
            // cdsCadClienteContato is served by dsCadClienteContato.
            CriaDataSource(ds->objectName().mid(1), ds);
            // Memory sets have no provider to open from, so each is created empty, and is ready
            // for rows from then on.
            ds->CreateDataSet();
        }
    }
};

// Describes two memory sets with no tables or providers behind them. The clone carries only
// CECNOME, since the name is the one thing the duplicate check needs.
const char* const kComercial = R"({"module": "TdmArqComercial", "tables": [], "providers": [], "datasets": [
 {"name": "cdsCadClienteContato", "memory": true, "fields": [
  {"name": "CECNOME", "type": "string", "size": 60}, {"name": "CECCARGO", "type": "string", "size": 60},
  {"name": "CECDEPARTAMENTO", "type": "string", "size": 60}, {"name": "CECTIPOTELEFONE", "type": "string", "size": 15},
  {"name": "CECDDD", "type": "string", "size": 2}, {"name": "CECTELEFONE", "type": "string", "size": 9},
  {"name": "CECEMAIL", "type": "string", "size": 50}, {"name": "CECOBSERVACAO", "type": "string", "size": 255}]},
 {"name": "cdsCloneContato", "memory": true, "fields": [{"name": "CECNOME", "type": "string", "size": 60}]}]})";

} // namespace

TEST_F(Filhos, PreClientContactsRefuseANameAlreadyGivenInAnotherCase)
{
    // Without the commercial module in this version the dialog says so.
    QVariantMap v{{"PRECLIENTE", true}};
    // Has to come before the module is registered further down, while the dataset it asks for
    // cannot yet be found.
    qv::core::ChamaRotina("CadastraContato", v);
    EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("dmArqComercial.cdsCadClienteContato"));

    // Declared before the module is registered and kept to the end of the test, because the
    // factory refers to it and the module receives its address.
    qv::catalog::Catalog catalogo;
    QStringList erros;
    ASSERT_TRUE(catalogo.addJson(kComercial, "comercial", &erros)) << erros.join('|').toStdString();
    ASSERT_TRUE(catalogo.validate().isEmpty()) << catalogo.validate().join('|').toStdString();
    TdmComercialTeste* comercial = nullptr;
    // The first function builds the module and notes its pointer for the test; the second clears
    // that pointer when the module is released, so it does not dangle.
    RegistraModuloDados(
        QStringLiteral("Teste Comercial"), QStringLiteral("TdmArqComercial"), QStringLiteral("dmArqComercial"),
        [&]() -> TModuloDados* { return comercial = new TdmComercialTeste(&catalogo); }, [&] { comercial = nullptr; },
        true);
    qv::core::CriaModulos(QStringLiteral("Teste Comercial"));
    ASSERT_NE(comercial, nullptr);
    TClientDataSet* contatos = comercial->DataSet("cdsCadClienteContato");
    TClientDataSet* clone = comercial->DataSet("cdsCloneContato");
    // The name goes only into the clone. The contact set itself is still empty, so the refusal
    // below can come only from the search in the clone.
    clone->AppendRecord({QStringLiteral("Maria Clara")});

    // The caller first puts the contact set into insert or edit, and the dialog then works on that
    // row; which of the two states it finds decides whether the name is checked for duplicates.
    auto cadastra = [&](const QString& nome, bool& fechou) {
        QuandoModal("frmClienteContatoCadastro", [&, nome](QWidget* w) {
            auto* d = Como<TfrmClienteContatoCadastro>(w);
            EXPECT_TRUE(d->FPreCliente);
            EXPECT_EQ(d->edtConNome->DataField(), "CECNOME");
            digita(d->edtConNome, nome);
            digita(d->edtConEmail, "Maria@Cliente.com");
            d->btnGravar->click();
            fechou = !d->isVisible();
            if (!fechou)
                d->btnCancelar->click();
        });
        // Filled again for each call, since the map is passed by reference and a routine may write
        // its answers into it.
        v = {{"PRECLIENTE", true}};
        qv::core::ChamaRotina("CadastraContato", v);
    };
    bool fechou = true;
    contatos->Append();
    cadastra("MARIA clara", fechou);
    EXPECT_FALSE(fechou);
    EXPECT_EQ(caixas.last().text, "Já existe um contato com o nome informado!");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    EXPECT_EQ(contatos->RecordCount(), 0); // "Cancelar" discarded the row

    contatos->Append();
    cadastra("joana d'arc", fechou);
    EXPECT_TRUE(fechou);
    ASSERT_EQ(contatos->RecordCount(), 1);
    EXPECT_EQ(contatos->FieldByName("CECEMAIL")->AsString(), "Maria@Cliente.com");

    // Editing a contact makes no such check.
    contatos->Edit();
    cadastra("Maria Clara", fechou);
    EXPECT_TRUE(fechou);
    EXPECT_EQ(contatos->FieldByName("CECNOME")->AsString(), "Maria Clara");
    // Releases the module while the catalog and the pointer its functions refer to still exist.
    qv::core::LiberaModulos();
}

// A client that skips the registry's dialogs meets the same rules on the server:
// each row below is refused and nothing of it is stored.
TEST_F(Filhos, TheServerRefusesChildRowsTheDialogsWouldRefuse)
{
    // One refused row: a name for the failure trace, the dataset it goes to, a function that fills
    // in its fields, and the text the server's refusal has to contain.
    struct Caso {
        const char* nome;
        TClientDataSet* ds;
        std::function<void(TClientDataSet*)> preenche;
        const char* recusa;
    };
    auto define = [](TClientDataSet* ds, const char* campo, const QVariant& v) { ds->FieldByName(campo)->SetValue(v); };
    const Caso casos[] = {
        {"post without a name", emp->cdsPostoTrabalho,
            [&](TClientDataSet* d) {
                define(d, "POSCODIGO", 0);
                define(d, "POSNOME", "  ");
            },
            "Nome do Posto de Trabalho Inválido!"},
        {"post of an unknown inscription kind", emp->cdsPostoTrabalho,
            [&](TClientDataSet* d) {
                define(d, "POSCODIGO", 0);
                define(d, "POSNOME", "X");
                // A kind the server does not accept; the dialog stored 4 for its third option in
                // the work-post test.
                define(d, "POSTPINSCRICAO", 2);
            },
            "Tipo de Inscrição inválido"},
        {"post with another company's billing group", emp->cdsPostoTrabalho,
            [&](TClientDataSet* d) {
                define(d, "POSCODIGO", 0);
                define(d, "POSNOME", "X");
                define(d, "GRFCODIGO", 999);
            },
            "O Grupo de Faturamento não é desta empresa."},
        {"job title without a name", emp->cdsCargo, [&](TClientDataSet* d) { define(d, "CGOCODIGO", 0); },
            "Cargo Inválido"},
        {"unknown professional", emp->cdsProfissional, [&](TClientDataSet* d) { define(d, "PROCODIGO", 999); },
            "Profissional Inválido!"},
        {"price without a value", emp->cdsEmpProExame,
            [&](TClientDataSet* d) {
                // Provider and exam are both valid here, so the missing value is the only thing
                // left to refuse. The next case does the reverse: it gives a value, so that the
                // unknown provider is what stops it.
                define(d, "PROCODIGO", 1);
                define(d, "EXACODIGO", 1);
            },
            "Informe um valor para o Exame"},
        {"price of an unknown provider", emp->cdsEmpProExame,
            [&](TClientDataSet* d) {
                define(d, "PROCODIGO", 999);
                define(d, "EXACODIGO", 1);
                define(d, "EXAVALOR", 10);
            },
            "Informe um Prestador"},
        {"unknown attendance post", emp->cdsEmpPAtendimento, [&](TClientDataSet* d) { define(d, "PATCODIGO", 999); },
            "Posto de Atendimento inválido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        relê(c.ds, 1);
        // Counted after a fresh read, to be compared with another fresh read once the row has been
        // refused.
        const int antes = c.ds->RecordCount();
        caixas.clear();
        c.ds->Append();
        // Set here for every case, because rows appended straight to the dataset do not pass
        // through the tab's dialogs; the functions above fill in only the rest.
        define(c.ds, "EMPCODIGO", 1);
        c.preenche(c.ds);
        c.ds->Post();
        // Posting merely stores the row in memory; the server judges it here. With 0 no error is
        // tolerated, and the result is the number of rows refused, so 1 means that the single row
        // sent was turned down.
        EXPECT_EQ(c.ds->ApplyUpdates(0), 1);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_TRUE(caixas.last().text.contains(QString::fromUtf8(c.recusa))) << caixas.last().text.toStdString();
        // The refused row stays among the pending changes until it is dropped, and several cases
        // share a dataset, so it is cleared before the next one begins.
        c.ds->CancelUpdates();
        relê(c.ds, 1);
        EXPECT_EQ(c.ds->RecordCount(), antes);
    }
}
