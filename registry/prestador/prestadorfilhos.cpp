// The child tabs of the provider registry: "Novo", "Editar" and "Excluir" of the
// registrations, services, núcleos, accredited providers, billing additionals,
// attendance posts and availability.
#include "registry/prestador/prestadorcadastro.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbgrid.h"
#include "registry/prestador/filhos.h"
#include "registry/profissional/comum.h"

using qv::data::TClientDataSet;
using namespace qv::registry;

namespace {

// Looks the dataset up by name in the shared data module at each call, so a misspelt name shows
// only at run time. The handlers below use it for the child lists; the provider itself comes from
// cdsProfissional().
TClientDataSet* cadastroFilhos(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QString::fromLatin1(nome));
}

// True only when there is a current row to work on. The tests go from null to closed to empty, so
// a dataset is never asked for its rows before it is known to exist and be open.
bool temLinhaFilhos(const TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

// Shows the dialog (over the overlay when asked) and frees it.
template <class T> int mostra(QWidget* dono, bool sobreposto)
{
    // The dialog lives on the stack, so it is destroyed on return, before its parent dono. T needs
    // a constructor taking a QWidget*, plus LightBox() and ShowModal(). The modal result is handed
    // back, but the callers below ignore it.
    T dlg(dono);
    return sobreposto ? dlg.LightBox() : dlg.ShowModal();
}

// The current row of a child list in its dialog; without one, the user is told so.
template <class T>
void editaFilhoPrestador(QWidget* dono, TClientDataSet* ds, const QString& semLinhas, bool sobreposto)
{
    // Covers a null, closed or empty list alike: the message appears, no dialog opens and the
    // dataset state stays as it was.
    if (!temLinhaFilhos(ds)) {
        MsgInformacao(semLinhas);
        return;
    }
    // The row enters edit state before the dialog is built, so the dialog finds it ready for
    // changes. Nothing here posts or cancels afterwards; that is left to the dialog.
    ds->Edit();
    mostra<T>(dono, sobreposto);
}

// The current row of a child list deleted once the question is answered Yes;
// false when there is none or the answer was No.
bool excluiFilhoPrestador(TClientDataSet* ds, const QString& pergunta)
{
    // The order matters: with no row the question is not asked at all, and the caller gets the
    // same false as for a No.
    if (!temLinhaFilhos(ds) || !MsgConfirma(pergunta))
        return false;
    // Removes the row from the dataset only. Sending the deletion on is up to the caller, which is
    // why the result tells whether a row went away.
    ds->Delete();
    return true;
}

} // namespace

// Called first by most "Novo" handlers, so that the provider is stored before a child row copies
// its PROCODIGO.
void TfrmProfissionalCadastro::gravaSeAlterado()
{
    // Two separate states are handled: a row still being edited is posted, then pending changes
    // are applied. A row posted earlier but not yet applied skips the Post and is still sent; with
    // no edit and a change count of 0 nothing happens.
    TClientDataSet* ds = cdsProfissional();
    if (EmEdicao(ds))
        ds->Post();
    if (ds->ChangeCount() > 0)
        ds->ApplyUpdates(0);
}

// --- registrations -----------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovoRegistroClick()
{
    gravaSeAlterado();
    // PROCODIGO ties the new row to the current provider. It is filled in before the dialog opens,
    // because mostra returns only once the dialog has closed.
    cadastroFilhos("cdsProRegistro")->Append();
    cadastroFilhos("cdsProRegistro")
        ->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    mostra<TfrmProfissionalRegCadastro>(this, true);
}

void TfrmProfissionalCadastro::btnEditarRegistroClick()
{
    editaFilhoPrestador<TfrmProfissionalRegCadastro>(
        this, cadastroFilhos("cdsProRegistro"), QStringLiteral("Não existem registros para editar!"), true);
}

void TfrmProfissionalCadastro::btnExcluirRegistroClick()
{
    // The deletion is applied through the provider's dataset, not the child's own. Without a
    // deletion there is no apply.
    if (excluiFilhoPrestador(cadastroFilhos("cdsProRegistro"), QStringLiteral("Confirma a exclusão do registro?")))
        cdsProfissional()->ApplyUpdates(0);
}

// --- services ------------------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovoServicoClick()
{
    gravaSeAlterado();
    TClientDataSet* ds = cadastroFilhos("cdsProServico");
    ds->Append();
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    // Given before the dialog opens, so the new row starts with 0 here instead of a null.
    ds->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(0);
    mostra<TfrmProfissionalServicoCadastro>(this, true);
}

void TfrmProfissionalCadastro::btnEditarServicoClick()
{
    editaFilhoPrestador<TfrmProfissionalServicoCadastro>(
        this, cadastroFilhos("cdsProServico"), QStringLiteral("Não existem registros pra editar !"), true);
}

void TfrmProfissionalCadastro::btnExcluirServicoClick()
{
    if (excluiFilhoPrestador(cadastroFilhos("cdsProServico"), QStringLiteral("Confirma a exclusão do Serviço?")))
        cdsProfissional()->ApplyUpdates(0);
}

// --- núcleos --------------------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovoNucleoClick()
{
    // Runs before the search, so the provider's changes are stored even if the user then cancels
    // the choice of núcleo.
    gravaSeAlterado();
    TClientDataSet* usuario = dmArqMain->cdsUsuNucleo;
    {
        // The inner block ends the search dialog's life before the list is changed. The choice
        // comes back as the current row of cdsUsuNucleo, so both an OK and a row are required.
        TfrmNucleoPesquisa pesquisa(this);
        if (pesquisa.LightBox() != qv::ui::mrOk || !temLinhaFilhos(usuario))
            return;
    }
    const int nucleo = usuario->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger();
    TClientDataSet* ds = cadastroFilhos("cdsProNucleo");
    // Keeps each núcleo once per list. If 7 is chosen and a row with NUCCODIGO 7 exists, the
    // message appears and nothing is appended.
    if (ds->Locate(QStringLiteral("NUCCODIGO"), nucleo)) {
        MsgInformacao(QStringLiteral("Núcleo de Serviços já informado. Verifique!"));
        return;
    }
    ds->Append();
    ds->FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(nucleo);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))
        ->SetAsString(usuario->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString());
    // Unlike the other "Novo" handlers, no dialog edits this row: it is complete once the code,
    // provider and name are copied, so it is posted and applied here.
    ds->Post();
    cdsProfissional()->ApplyUpdates(0);
}

void TfrmProfissionalCadastro::btnExcluirNucleoClick()
{
    // Applied with the next apply of the provider.
    excluiFilhoPrestador(cadastroFilhos("cdsProNucleo"), QStringLiteral("Confirma a exclusão do Núcleo de Serviços ?"));
}

// --- accredited providers -------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovoCredenciadoClick()
{
    gravaSeAlterado();
    TClientDataSet* ds = cadastroFilhos("cdsProCredenciadosNuc");
    ds->Append();
    ds->FieldByName(QStringLiteral("CREDCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("PROCREDCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("CREDCOORDERNADOR"))->SetAsInteger(0);
    mostra<TfrmProfissionalCredenciadoManut>(this, false);
    // Asks for a repaint of the list after the dialog closes, whatever its result.
    grdCredenciados->viewport()->update();
}

void TfrmProfissionalCadastro::btnExcluirCredenciadoClick()
{
    // Applied with the next apply of the provider.
    excluiFilhoPrestador(
        cadastroFilhos("cdsProCredenciadosNuc"), QStringLiteral("Confirma a exclusão do Credenciado ?"));
}

// --- billing additionals ----------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovoAdicionalClick()
{
    gravaSeAlterado();
    TClientDataSet* ds = cadastroFilhos("cdsProFatAdicionalNuc");
    ds->Append();
    ds->FieldByName(QStringLiteral("FATCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    mostra<TfrmProfAdicionalManut>(this, true);
}

void TfrmProfissionalCadastro::btnEditarAdicionalClick()
{
    editaFilhoPrestador<TfrmProfAdicionalManut>(
        this, cadastroFilhos("cdsProFatAdicionalNuc"), QStringLiteral("Não existem registros para editar !"), true);
}

void TfrmProfissionalCadastro::btnExcluirAdicionalClick()
{
    if (excluiFilhoPrestador(
            cadastroFilhos("cdsProFatAdicionalNuc"), QStringLiteral("Confirma a exclusão do Faturamento?")))
        cdsProfissional()->ApplyUpdates(0);
}

// --- attendance posts ------------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovoPostoClick()
{
    gravaSeAlterado();
    TClientDataSet* ds = cadastroFilhos("cdsProPostoAtendimentoNuc");
    ds->Append();
    // The starting values must be set between Append and the dialog, while the new row is open for
    // editing.
    ds->FieldByName(QStringLiteral("PATCODIGO"))->SetAsInteger(-1);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("PATATIVO"))->SetAsInteger(1);
    mostra<TfrmProfissionalPostoAtendimentoManut>(this, false);
}

void TfrmProfissionalCadastro::btnEditarPostoClick()
{
    editaFilhoPrestador<TfrmProfissionalPostoAtendimentoManut>(
        this, cadastroFilhos("cdsProPostoAtendimentoNuc"), QStringLiteral("Não existem registros para editar!"), false);
}

void TfrmProfissionalCadastro::btnExcluirPostoClick()
{
    if (excluiFilhoPrestador(cadastroFilhos("cdsProPostoAtendimentoNuc"),
            QStringLiteral("Confirma a exclusão do Posto de Atendimento?")))
        cdsProfissional()->ApplyUpdates(0);
}

// --- availability -----------------------------------------------------------------------

void TfrmProfissionalCadastro::btnNovaDisponibilidadeClick()
{
    // Availability does not store the provider on the way: a provider code of 0 stops the handler
    // with a message before any row is created.
    const int codigo = cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger();
    if (codigo == 0) {
        MensagemErro(QStringLiteral("Grave o cadastro do profissional antes de inserir disponibilidade."),
            QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* ds = cadastroFilhos("cdsProDisponibilidade");
    // The dataset may still be closed here, so the tab's own show handler is run to open it before
    // the insert.
    if (!ds->Active())
        tsDisponibilidadeShow();
    // Insert places the row at the current position, where the other lists append at the end.
    ds->Insert();
    ds->FieldByName(QStringLiteral("PROCODIGO"))->SetAsInteger(codigo);
    mostra<TfrmProfissionalDisponibilidadeManut>(this, false);
}

void TfrmProfissionalCadastro::btnEditarDisponibilidadeClick()
{
    if (cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger() == 0) {
        MensagemErro(QStringLiteral("Grave o cadastro do profissional antes de editar disponibilidade."),
            QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* ds = cadastroFilhos("cdsProDisponibilidade");
    // An empty or closed list ends quietly here, without the message that editaFilhoPrestador
    // would show.
    if (!temLinhaFilhos(ds))
        return;
    ds->Edit();
    mostra<TfrmProfissionalDisponibilidadeManut>(this, false);
}

void TfrmProfissionalCadastro::btnExcluirDisponibilidadeClick()
{
    TClientDataSet* ds = cadastroFilhos("cdsProDisponibilidade");
    // Availability is applied through its own dataset, while the other lists go through the
    // provider's. With the list closed or empty, nothing is asked or applied.
    if (excluiFilhoPrestador(ds, QStringLiteral("Deseja excluir a disponibilidade?")))
        ds->ApplyUpdates(0);
}
