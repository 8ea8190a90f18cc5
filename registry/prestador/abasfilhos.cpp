/*
 * Handles the child lists of a provider: registrations, services, núcleos, accredited providers,
 * billing additionals, attendance posts and availability. A "new" handler usually saves the
 * provider's pending changes, adds a row carrying the provider's PROCODIGO and opens a dialog on
 * that row; núcleos are picked from a search instead. Dialogs and handlers share the datasets of
 * dmArqCadastroGeral, so the row must be in insert or edit state before its dialog opens.
 * Availability stands apart: it has its own query and requires a provider that already has a code.
 */
#include "registry/prestador/abasfilhos.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqMain.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/contextoabas.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbgrid.h"
#include "registry/prestador/filhos.h"
#include "registry/profissional/comum.h"

using qv::data::TClientDataSet;
using namespace qv::registry;
namespace principalAbas = catalogo::ArqMain;
namespace cadastroAbas = catalogo::ArqCadastroGeral;

namespace {

TClientDataSet* cadastroFilhos(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QString::fromLatin1(nome));
}

bool temLinhaFilhos(const TClientDataSet* ds)
{
    return TAbaLista::TemLinhas(ds);
}

// Shows the dialog (over the overlay when asked); it discards its row unless saved.
template <class T> int mostra(QWidget* dono, bool sobreposto)
{
    // The dialog gets no row as an argument; it works on the current row of the shared dataset,
    // which the caller has prepared.
    T dlg(dono);
    return dlg.Executa(sobreposto);
}

// The current row of a child list in its dialog; without one, the user is told so.
template <class T>
void editaFilhoPrestador(QWidget* dono, TClientDataSet* ds, const QString& semLinhas, bool sobreposto)
{
    // The dialog opens only when EditaLinha reports a row to edit.
    if (TAbaLista::EditaLinha(ds, semLinhas))
        mostra<T>(dono, sobreposto);
}

cadastroAbas::cdsProfissional cdsProfissional()
{
    return cadastroAbas::cdsProfissional::De(dmArqCadastroGeral);
}

} // namespace

// The owner widget is also the QObject parent and deletes this object; form_ is only borrowed and
// must live as long as this object.
TAbasFilhosPrestador::TAbasFilhosPrestador(TContextoAbas* form) : QObject(form->Dono()), form_(form)
{
    setObjectName(QStringLiteral("abasFilhos"));
}

void TAbasFilhosPrestador::tsDisponibilidadeShow()
{
    // Loads the availability of the form's provider; the other lists have no such step here.
    TAbaLista::Reabre(cadastroFilhos("cdsProDisponibilidade"), cadastroAbas::cdsProDisponibilidade::Param::PROCODIGO,
        form_->Codigo());
}

// Posts an open edit of the provider, then sends whatever is pending, so that a child row is added
// only after this. The order matters: ChangeCount covers posted changes, so an edit still open
// could be missed. With nothing changed it does not call the server.
void TAbasFilhosPrestador::gravaSeAlterado()
{
    const auto ds = cdsProfissional();
    if (EmEdicao(ds))
        ds->Post();
    if (ds->ChangeCount() > 0)
        ds->ApplyUpdates(0);
}

// --- registrations -----------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoRegistroClick()
{
    gravaSeAlterado();
    // PROCODIGO is written after Append because it belongs to the new row; written before, it
    // would go to the row that was current.
    cadastroFilhos("cdsProRegistro")->Append();
    cadastroAbas::cdsProRegistro::De(dmArqCadastroGeral)
        .PROCODIGO()
        ->SetAsInteger(cdsProfissional().PROCODIGO()->AsInteger());
    mostra<TfrmProfissionalRegCadastro>(form_->Dono(), true);
}

void TAbasFilhosPrestador::btnEditarRegistroClick()
{
    editaFilhoPrestador<TfrmProfissionalRegCadastro>(
        form_->Dono(), cadastroFilhos("cdsProRegistro"), QStringLiteral("Não existem registros para editar!"), true);
}

void TAbasFilhosPrestador::btnExcluirRegistroClick()
{
    // The last argument is the dataset to apply after the deletion: here the provider's, through
    // which its child rows are saved. Where nullptr is passed, the deletion waits for a later
    // apply.
    TAbaLista::ExcluiLinha(
        cadastroFilhos("cdsProRegistro"), {}, QStringLiteral("Confirma a exclusão do registro?"), cdsProfissional());
}

// --- services ------------------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoServicoClick()
{
    gravaSeAlterado();
    const auto ds = cadastroAbas::cdsProServico::De(dmArqCadastroGeral);
    // The starting values are set before the dialog opens, since it edits this same pending row.
    ds->Append();
    ds.PROCODIGO()->SetAsInteger(cdsProfissional().PROCODIGO()->AsInteger());
    ds.SERCODIGO()->SetAsInteger(0);
    mostra<TfrmProfissionalServicoCadastro>(form_->Dono(), true);
}

void TAbasFilhosPrestador::btnEditarServicoClick()
{
    editaFilhoPrestador<TfrmProfissionalServicoCadastro>(
        form_->Dono(), cadastroFilhos("cdsProServico"), QStringLiteral("Não existem registros pra editar !"), true);
}

void TAbasFilhosPrestador::btnExcluirServicoClick()
{
    TAbaLista::ExcluiLinha(
        cadastroFilhos("cdsProServico"), {}, QStringLiteral("Confirma a exclusão do Serviço?"), cdsProfissional());
}

// --- núcleos --------------------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoNucleoClick()
{
    gravaSeAlterado();
    const principalAbas::cdsUsuNucleo usuario(dmArqMain->cdsUsuNucleo);
    {
        // The inner block closes and destroys the search before the row is added. Leaving without
        // OK, or with no núcleo listed, ends here with nothing changed.
        TfrmNucleoPesquisa pesquisa(form_->Dono());
        if (pesquisa.LightBox() != qv::ui::mrOk || !temLinhaFilhos(usuario))
            return;
    }
    const int nucleo = usuario.NUCCODIGO()->AsInteger();
    const auto ds = cadastroAbas::cdsProNucleo::De(dmArqCadastroGeral);
    // Each núcleo may appear once per provider. If the chosen one is already listed, the user is
    // told and no row is added; Locate has then made the existing row current.
    if (ds->Locate(cadastroAbas::cdsProNucleo::Campo::NUCCODIGO, nucleo)) {
        MsgInformacao(QStringLiteral("Núcleo de Serviços já informado. Verifique!"));
        return;
    }
    ds->Append();
    ds.NUCCODIGO()->SetAsInteger(nucleo);
    ds.PROCODIGO()->SetAsInteger(cdsProfissional().PROCODIGO()->AsInteger());
    ds.NUCRAZAOSOCIAL()->SetAsString(usuario.NUCRAZAOSOCIAL()->AsString());
    // No dialog follows, so the row is posted and applied here, through the provider's dataset.
    ds->Post();
    cdsProfissional()->ApplyUpdates(0);
}

void TAbasFilhosPrestador::btnExcluirNucleoClick()
{
    // Applied with the next apply of the provider.
    TAbaLista::ExcluiLinha(
        cadastroFilhos("cdsProNucleo"), {}, QStringLiteral("Confirma a exclusão do Núcleo de Serviços ?"), nullptr);
}

// --- accredited providers -------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoCredenciadoClick()
{
    gravaSeAlterado();
    const auto ds = cadastroAbas::cdsProCredenciadosNuc::De(dmArqCadastroGeral);
    ds->Append();
    ds.CREDCODIGO()->SetAsInteger(0);
    ds.PROCODIGO()->SetAsInteger(cdsProfissional().PROCODIGO()->AsInteger());
    ds.PROCREDCODIGO()->SetAsInteger(0);
    ds.CREDCOORDERNADOR()->SetAsInteger(0);
    // Opened without the overlay, unlike the dialogs for registrations, services and billing
    // additionals.
    mostra<TfrmProfissionalCredenciadoManut>(form_->Dono(), false);
    // The accredited providers' list, repainted with the new coordinator's colour.
    if (auto* g = form_->Dono()->findChild<qv::ui::TDBGrid*>(QStringLiteral("grdCredenciados")))
        g->viewport()->update();
}

void TAbasFilhosPrestador::btnExcluirCredenciadoClick()
{
    // Applied with the next apply of the provider.
    TAbaLista::ExcluiLinha(
        cadastroFilhos("cdsProCredenciadosNuc"), {}, QStringLiteral("Confirma a exclusão do Credenciado ?"), nullptr);
}

// --- billing additionals ----------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoAdicionalClick()
{
    gravaSeAlterado();
    const auto ds = cadastroAbas::cdsProFatAdicionalNuc::De(dmArqCadastroGeral);
    ds->Append();
    ds.FATCODIGO()->SetAsInteger(0);
    ds.PROCODIGO()->SetAsInteger(cdsProfissional().PROCODIGO()->AsInteger());
    mostra<TfrmProfAdicionalManut>(form_->Dono(), true);
}

void TAbasFilhosPrestador::btnEditarAdicionalClick()
{
    editaFilhoPrestador<TfrmProfAdicionalManut>(form_->Dono(), cadastroFilhos("cdsProFatAdicionalNuc"),
        QStringLiteral("Não existem registros para editar !"), true);
}

void TAbasFilhosPrestador::btnExcluirAdicionalClick()
{
    TAbaLista::ExcluiLinha(cadastroFilhos("cdsProFatAdicionalNuc"), {},
        QStringLiteral("Confirma a exclusão do Faturamento?"), cdsProfissional());
}

// --- attendance posts ------------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoPostoClick()
{
    gravaSeAlterado();
    const auto ds = cadastroAbas::cdsProPostoAtendimentoNuc::De(dmArqCadastroGeral);
    ds->Append();
    // The new row starts with PATCODIGO -1, not the 0 given to SERCODIGO, CREDCODIGO and FATCODIGO
    // in the other lists.
    ds.PATCODIGO()->SetAsInteger(-1);
    ds.PROCODIGO()->SetAsInteger(cdsProfissional().PROCODIGO()->AsInteger());
    ds.PATATIVO()->SetAsInteger(1);
    mostra<TfrmProfissionalPostoAtendimentoManut>(form_->Dono(), false);
}

void TAbasFilhosPrestador::btnEditarPostoClick()
{
    editaFilhoPrestador<TfrmProfissionalPostoAtendimentoManut>(form_->Dono(),
        cadastroFilhos("cdsProPostoAtendimentoNuc"), QStringLiteral("Não existem registros para editar!"), false);
}

void TAbasFilhosPrestador::btnExcluirPostoClick()
{
    TAbaLista::ExcluiLinha(cadastroFilhos("cdsProPostoAtendimentoNuc"), {},
        QStringLiteral("Confirma a exclusão do Posto de Atendimento?"), cdsProfissional());
}

// --- availability -----------------------------------------------------------------------

void TAbasFilhosPrestador::btnNovaDisponibilidadeClick()
{
    const int codigo = cdsProfissional().PROCODIGO()->AsInteger();
    // Code 0 means the provider has not been saved yet, so there is nothing to link the row to.
    // Unlike the other "new" handlers this one does not save the provider itself but asks the user
    // to do so.
    if (codigo == 0) {
        MensagemErro(QStringLiteral("Grave o cadastro do profissional antes de inserir disponibilidade."),
            QStringLiteral("Atenção"));
        return;
    }
    const auto ds = cadastroAbas::cdsProDisponibilidade::De(dmArqCadastroGeral);
    // The list is normally loaded when its tab is shown; Insert needs an open dataset, so it is
    // loaded here if that has not happened.
    if (!ds->Active())
        tsDisponibilidadeShow();
    ds->Insert();
    ds.PROCODIGO()->SetAsInteger(codigo);
    mostra<TfrmProfissionalDisponibilidadeManut>(form_->Dono(), false);
}

void TAbasFilhosPrestador::btnEditarDisponibilidadeClick()
{
    // The same condition as for a new row, checked before the list is touched.
    if (cdsProfissional().PROCODIGO()->AsInteger() == 0) {
        MensagemErro(QStringLiteral("Grave o cadastro do profissional antes de editar disponibilidade."),
            QStringLiteral("Atenção"));
        return;
    }
    const auto ds = cadastroAbas::cdsProDisponibilidade::De(dmArqCadastroGeral);
    // An empty list is passed over without a message, unlike in the other edit handlers, which go
    // through editaFilhoPrestador.
    if (!temLinhaFilhos(ds))
        return;
    ds->Edit();
    mostra<TfrmProfissionalDisponibilidadeManut>(form_->Dono(), false);
}

void TAbasFilhosPrestador::btnExcluirDisponibilidadeClick()
{
    const auto ds = cadastroAbas::cdsProDisponibilidade::De(dmArqCadastroGeral);
    // The list is passed as its own dataset to apply, because availability is not saved through
    // the provider's dataset.
    TAbaLista::ExcluiLinha(ds, {}, QStringLiteral("Deseja excluir a disponibilidade?"), ds);
}
