#include "registry/prestador/abasfilhos.h"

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
    T dlg(dono);
    return dlg.Executa(sobreposto);
}

// The current row of a child list in its dialog; without one, the user is told so.
template <class T>
void editaFilhoPrestador(QWidget* dono, TClientDataSet* ds, const QString& semLinhas, bool sobreposto)
{
    if (TAbaLista::EditaLinha(ds, semLinhas))
        mostra<T>(dono, sobreposto);
}

TClientDataSet* cdsProfissional()
{
    return cadastroFilhos("cdsProfissional");
}

} // namespace

TAbasFilhosPrestador::TAbasFilhosPrestador(TContextoAbas* form, qv::ui::TDBGrid* grdCredenciados)
    : QObject(form->Dono()), form_(form), grdCredenciados_(grdCredenciados)
{
    setObjectName(QStringLiteral("abasFilhos"));
}

void TAbasFilhosPrestador::tsDisponibilidadeShow()
{
    TAbaLista::Reabre(cadastroFilhos("cdsProDisponibilidade"), QStringLiteral("PROCODIGO"), form_->Codigo());
}

void TAbasFilhosPrestador::gravaSeAlterado()
{
    TClientDataSet* ds = cdsProfissional();
    if (EmEdicao(ds))
        ds->Post();
    if (ds->ChangeCount() > 0)
        ds->ApplyUpdates(0);
}

// --- registrations -----------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoRegistroClick()
{
    gravaSeAlterado();
    cadastroFilhos("cdsProRegistro")->Append();
    cadastroFilhos("cdsProRegistro")
        ->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    mostra<TfrmProfissionalRegCadastro>(form_->Dono(), true);
}

void TAbasFilhosPrestador::btnEditarRegistroClick()
{
    editaFilhoPrestador<TfrmProfissionalRegCadastro>(
        form_->Dono(), cadastroFilhos("cdsProRegistro"), QStringLiteral("Não existem registros para editar!"), true);
}

void TAbasFilhosPrestador::btnExcluirRegistroClick()
{
    TAbaLista::ExcluiLinha(
        cadastroFilhos("cdsProRegistro"), {}, QStringLiteral("Confirma a exclusão do registro?"), cdsProfissional());
}

// --- services ------------------------------------------------------------------------

void TAbasFilhosPrestador::btnNovoServicoClick()
{
    gravaSeAlterado();
    TClientDataSet* ds = cadastroFilhos("cdsProServico");
    ds->Append();
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(0);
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
    TClientDataSet* usuario = dmArqMain->cdsUsuNucleo;
    {
        TfrmNucleoPesquisa pesquisa(form_->Dono());
        if (pesquisa.LightBox() != qv::ui::mrOk || !temLinhaFilhos(usuario))
            return;
    }
    const int nucleo = usuario->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger();
    TClientDataSet* ds = cadastroFilhos("cdsProNucleo");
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
    TClientDataSet* ds = cadastroFilhos("cdsProCredenciadosNuc");
    ds->Append();
    ds->FieldByName(QStringLiteral("CREDCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("PROCREDCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("CREDCOORDERNADOR"))->SetAsInteger(0);
    mostra<TfrmProfissionalCredenciadoManut>(form_->Dono(), false);
    grdCredenciados_->viewport()->update();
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
    TClientDataSet* ds = cadastroFilhos("cdsProFatAdicionalNuc");
    ds->Append();
    ds->FieldByName(QStringLiteral("FATCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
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
    TClientDataSet* ds = cadastroFilhos("cdsProPostoAtendimentoNuc");
    ds->Append();
    ds->FieldByName(QStringLiteral("PATCODIGO"))->SetAsInteger(-1);
    ds->FieldByName(QStringLiteral("PROCODIGO"))
        ->SetAsInteger(cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("PATATIVO"))->SetAsInteger(1);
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
    const int codigo = cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger();
    if (codigo == 0) {
        MensagemErro(QStringLiteral("Grave o cadastro do profissional antes de inserir disponibilidade."),
            QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* ds = cadastroFilhos("cdsProDisponibilidade");
    if (!ds->Active())
        tsDisponibilidadeShow();
    ds->Insert();
    ds->FieldByName(QStringLiteral("PROCODIGO"))->SetAsInteger(codigo);
    mostra<TfrmProfissionalDisponibilidadeManut>(form_->Dono(), false);
}

void TAbasFilhosPrestador::btnEditarDisponibilidadeClick()
{
    if (cdsProfissional()->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger() == 0) {
        MensagemErro(QStringLiteral("Grave o cadastro do profissional antes de editar disponibilidade."),
            QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* ds = cadastroFilhos("cdsProDisponibilidade");
    if (!temLinhaFilhos(ds))
        return;
    ds->Edit();
    mostra<TfrmProfissionalDisponibilidadeManut>(form_->Dono(), false);
}

void TAbasFilhosPrestador::btnExcluirDisponibilidadeClick()
{
    TClientDataSet* ds = cadastroFilhos("cdsProDisponibilidade");
    TAbaLista::ExcluiLinha(ds, {}, QStringLiteral("Deseja excluir a disponibilidade?"), ds);
}
