/*
 * Runs two parent-and-child registers through one shared form. Each derived constructor hands the
 * base a Registro with its dataset, list, field names and messages; the base binds the grid source
 * and the parent tree from it, and the derived body then adds columns and fields. A search reads
 * the list and then the register, the latter through the virtual reabreRegistro. A save validates,
 * passes to the parent form and rereads both once nothing is pending. The datasets come from
 * dmArqFinanceiro, which must exist before either form is built.
 */
#include "finance/cadastros/arvores.h"

#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/arvorelookup.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

namespace nf = catalogo::ArqFinanceiro;
using qv::data::TClientDataSet;

namespace {

// Written without the leading zero of the screen code: in C++ 07001004 would be an octal literal,
// worth 1835524.
constexpr int kTelaCategoria = 7001004;
constexpr int kTelaCentroCusto = 7001003;

} // namespace

// --- TfrmCadFinArvore -------------------------------------------------------------------

TfrmCadFinArvore::TfrmCadFinArvore(QWidget* parent, const Registro& r) : TfrmPadraoCadastro(parent), r_(r)
{
    // No search can start from this constructor: reabreRegistro is still pure virtual here, so the
    // first read waits for FormShow.
    SetTag(r_.tela);
    qv::finance::MarcaBotoesCadastro(this, r_.tela);
    dsDados->SetDataSet(r_.registro);
    cbxTipoPesquisa->SetItems({QStringLiteral("Descrição")});
    cbxTipoPesquisa->SetItemIndex(0);
    lcbPai = new TArvoreLookup(pnlManutencao, r_.nomePai);
    lcbPai->SetLista(r_.lista, r_.chave, r_.pai, r_.descricao, r_.caminho);
    lcbPai->SetDataSource(dsDados, r_.pai, r_.chave);
}

void TfrmCadFinArvore::reabreLista()
{
    // Both registers use the category list's CLICODIGO constant, so the cost centre list must take
    // the client code under the same parameter name.
    qv::data::Reabre(r_.lista, {{nf::cdsListaCategoria::Param::CLICODIGO, Sessao.CliCodigo}});
}

void TfrmCadFinArvore::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    btnPesquisarClick(btnPesquisar);
}

void TfrmCadFinArvore::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    qv::finance::CursorPesquisa cursor(Qt::WaitCursor);
    // The list feeds the parent tree, so it is read before the register whose rows point into it.
    reabreLista();
    reabreRegistro(edtPesquisa->text());
}

void TfrmCadFinArvore::btnGravarClick(QObject* sender)
{
    TClientDataSet* ds = r_.registro;
    if (qv::data::Editando(ds)) {
        NormalizaEdits();
        // The checks below read the dataset, so text still sitting in the controls has to reach it
        // first.
        dsDados->updateData();
        if (ds->FieldByName(r_.descricao)->AsString().trimmed().isEmpty()) {
            MsgInformacao(r_.semDescricao);
            qv::finance::Foca(CamposManutencao().Controle(r_.descricao));
            return;
        }
        // If 5 sits under 2, giving 2 the parent 5 would close a ring (2, 5, 2) with no root above
        // it.
        if (lcbPai->Ciclo(ds->FieldByName(r_.chave)->AsLargeInt(), lcbPai->Pai())) {
            MsgInformacao(r_.ciclo);
            qv::finance::Foca(lcbPai->edtCaminho);
            return;
        }
    }
    // The base save returns no result, so its outcome is read from the dataset's state afterwards.
    TfrmPadraoCadastro::btnGravarClick(sender);
    // A refused save stays in the maintenance tab with its changes.
    if (!ds->Active() || ds->ChangeCount() > 0 || qv::data::Editando(ds))
        return;
    // A new name or parent changes the paths of the rows below too, and the list is a separate
    // dataset that the save does not touch.
    reabreLista();
    r_.lista->First();
    // Other rows show this one's description in their parent column, so the whole register is
    // refreshed.
    ds->Refresh();
}

// --- TfrmCadFinCategoria ----------------------------------------------------------------

namespace {

// Filled by position in the order of Registro's members. The four field names share one type, so
// swapping two of them still compiles.
TfrmCadFinArvore::Registro categorias()
{
    using C = nf::cdsListaCategoria::Campo;
    return {kTelaCategoria, dmArqFinanceiro->cdsCategoria, dmArqFinanceiro->cdsListaCategoria, C::CATCODIGO, C::CATPAI,
        C::CATDESCRICAO, C::CAMINHO, "CategoriaPai", QStringLiteral("Categoria Pai"),
        QStringLiteral("Descrição de categoria inválida. Verifique"),
        QStringLiteral("A Categoria Pai não pode ser a própria categoria nem uma de suas subcategorias. Verifique!")};
}

TfrmCadFinArvore::Registro centrosCusto()
{
    using C = nf::cdsListaCentroCusto::Campo;
    return {kTelaCentroCusto, dmArqFinanceiro->cdsCentroCusto, dmArqFinanceiro->cdsListaCentroCusto, C::CCUCODIGO,
        C::CCUPAI, C::CCUDESCRICAO, C::CAMINHO, "CentroCustoPai", QStringLiteral("Centro de Custo Pai"),
        QStringLiteral("Descrição do Centro de Custo inválida. Verifique!"),
        QStringLiteral("O Centro de Custo Pai não pode ser o próprio centro de custo nem um dos que estão abaixo dele. "
                       "Verifique!")};
}

} // namespace

TfrmCadFinCategoria::TfrmCadFinCategoria(QWidget* parent) : TfrmCadFinArvore(parent, categorias())
{
    using C = nf::cdsCategoria::Campo;
    setObjectName(QStringLiteral("frmCadFinCategoria"));
    SetCaption(QStringLiteral("Financeiro - Categorias"));
    cdsCategoria = r_.registro;
    cxGridDados->AddColumns(
        {{C::CATDESCRICAO, QStringLiteral("Descrição"), 360}, {C::CATPAIDESC, QStringLiteral("Categoria Pai"), 300}});
    // lcbPai was already made and bound by the base constructor; here it just gets its place.
    CamposManutencao(1).Campo({C::CATDESCRICAO, QStringLiteral("Descrição"), 50}).Widget(r_.rotuloPai, lcbPai);
    CamposManutencao().Monta();
}

// "Alu" goes out as "Alu%", and an empty box as "%" alone.
void TfrmCadFinCategoria::reabreRegistro(const QString& texto)
{
    using P = nf::cdsCategoria::Param;
    // The description's beginning: the text and the wildcard.
    qv::data::Reabre(cdsCategoria, {{P::CLICODIGO, Sessao.CliCodigo}, {P::CATDESCRICAO, texto + QLatin1Char('%')}});
}

// --- TfrmCadFinCentroCusto --------------------------------------------------------------

TfrmCadFinCentroCusto::TfrmCadFinCentroCusto(QWidget* parent) : TfrmCadFinArvore(parent, centrosCusto())
{
    using C = nf::cdsCentroCusto::Campo;
    setObjectName(QStringLiteral("frmCadFinCentroCusto"));
    SetCaption(QStringLiteral("Cadastro - Centro de Custo"));
    cdsCentroCusto = r_.registro;
    cxGridDados->AddColumns({{C::CCUDESCRICAO, QStringLiteral("Descrição"), 360},
        {C::CCUPAIDESC, QStringLiteral("Centro de Custo Pai"), 300}});
    CamposManutencao(1)
        .Campo({C::CCUDESCRICAO, QStringLiteral("Descrição"), 50})
        .Widget(r_.rotuloPai, lcbPai)
        .Campo({C::CCUOBSERVACAO, QStringLiteral("Observação"), 0, {}, TipoCampo::Memo});
    CamposManutencao().Monta();
}

// "adm" goes out as "adm", where the category register would send "adm%".
void TfrmCadFinCentroCusto::reabreRegistro(const QString& texto)
{
    using P = nf::cdsCentroCusto::Param;
    // The text as typed: the server matches it anywhere in the description.
    qv::data::Reabre(cdsCentroCusto, {{P::CLICODIGO, Sessao.CliCodigo}, {P::CCUDESCRICAO, texto}});
}

#include "moc_arvores.cpp"
