/*
 * Builds three maintenance forms on one pattern over TfrmPadraoCadastro. Each constructor ties its
 * form to a dataset of dmArqCadastroGeral, sets up the grid columns and edit boxes, and locks the
 * code box. FormShow then reads the rows of the customer held in Sessao, and btnIncluirClick has
 * that list open before a row is added and marked with the same customer. Only the porte form
 * steps into saving, to check description and value before the base handler runs.
 */
#include "medicine/exames/cadastros.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/vcl.h"

using qv::data::TClientDataSet;
using qv::ui::TDBEdit;
namespace cadastro = catalogo::ArqCadastroGeral;

namespace {

// The screen code on the form and its three list buttons; the list holds every
// row of the customer, so the search bar is not shown.
void preparaLista(TfrmPadraoCadastro* f, int tag, const QString& dataset)
{
    f->SetTag(tag);
    for (qv::ui::TcxButton* b : {f->btnIncluir, f->btnAlterar, f->btnExcluir})
        qv::ui::SetTag(b, tag);
    // The dataset is looked up by name, so a constructor must pass the Nome of the same catalogue
    // class whose Campo names it gives to the columns and boxes.
    f->dsDados->SetDataSet(dmArqCadastroGeral->DataSet(dataset));
    f->pnlPesquisa->hide();
}

// The list's rows of the customer, by the parameter its provider takes the customer in.
void reabreDoCliente(TClientDataSet* ds, QLatin1String cliente)
{
    // The wait cursor lives until the function returns and so spans the whole read. The customer
    // is taken from the session at each call, not kept in the form.
    qv::ui::TBusyCursor espera;
    qv::data::Reabre(ds, {{cliente, Sessao.CliCodigo}});
}

// A new row when the list was never opened still needs the customer's list.
void abreSeFechado(TClientDataSet* ds, QLatin1String cliente)
{
    // A list that is already open is left as it stands, without a second read.
    if (!ds->Active())
        reabreDoCliente(ds, cliente);
}

// Locks only the box: code can still write the field, as the btnIncluirClick handlers do with 0. A
// field with no TDBEdit in the panel is passed over silently.
void leitura(TPainelCampos& p, const QString& campo)
{
    if (auto* c = p.Controle<TDBEdit>(campo))
        c->setReadOnly(true);
}

} // namespace

// --- TfrmTipoExameManut ----------------------------------------------------------

TfrmTipoExameManut::TfrmTipoExameManut(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = cadastro::cdsTipoExame::Campo;
    setObjectName(QStringLiteral("frmTipoExameManut"));
    SetCaption(QStringLiteral("Cadastro - Tipo de Exame"));
    resize(560, 420);
    preparaLista(this, 1001017, cadastro::cdsTipoExame::Nome);
    cxGridDados->AddColumn(C::TEXCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(C::TEXDESCRICAO, QStringLiteral("Descrição"));
    CamposManutencao(2)
        .Campo({C::TEXCODIGO, QStringLiteral("Código"), 8})
        .Quebra()
        .Campo({C::TEXDESCRICAO, QStringLiteral("Descrição"), 50}, 2);
    // Monta goes before leitura and the Controle lookup, because both search the panel by field
    // name for controls that must already be built.
    CamposManutencao().Monta();
    leitura(CamposManutencao(), C::TEXCODIGO);
    edtTexDescricao = CamposManutencao().Controle<TDBEdit>(C::TEXDESCRICAO);
}

void TfrmTipoExameManut::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    // Runs at every show, so the rows are read again even when the list is already open.
    reabreDoCliente(ListDataSet(), cadastro::cdsTipoExame::Param::CLICODIGO);
}

void TfrmTipoExameManut::btnIncluirClick(QObject* sender)
{
    const cadastro::cdsTipoExame ds(ListDataSet());
    // The order matters: the list must be open before the base handler starts the row, and the
    // code and customer are written afterwards so that they land on that new row.
    abreSeFechado(ds, cadastro::cdsTipoExame::Param::CLICODIGO);
    TfrmPadraoCadastro::btnIncluirClick(sender);
    ds.TEXCODIGO()->SetAsInteger(0);
    ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

// --- TfrmPorteExameManut ---------------------------------------------------------

TfrmPorteExameManut::TfrmPorteExameManut(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = cadastro::cdsPorteExame::Campo;
    setObjectName(QStringLiteral("frmPorteExameManut"));
    SetCaption(QStringLiteral("Cadastro - Porte de Exame"));
    resize(560, 420);
    preparaLista(this, 1001016, cadastro::cdsPorteExame::Nome);
    cxGridDados->AddColumn(C::PORCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(C::PORDESCRICAO, QStringLiteral("Descrição"));
    cxGridDados->AddColumn(C::PORVALOR, QStringLiteral("Valor"), 110);
    CamposManutencao(2)
        .Campo({C::PORCODIGO, QStringLiteral("Código"), 8})
        .Quebra()
        .Campo({C::PORDESCRICAO, QStringLiteral("Descrição"), 20}, 2)
        .Quebra()
        .Campo({C::PORVALOR, QStringLiteral("Valor"), 12});
    CamposManutencao().Monta();
    leitura(CamposManutencao(), C::PORCODIGO);
    edtPorDescricao = CamposManutencao().Controle<TDBEdit>(C::PORDESCRICAO);
    // Taken as a plain QWidget, whatever kind of control the panel holds for the value;
    // btnGravarClick casts it when it needs the data link.
    edtPorValor = CamposManutencao().Controle<QWidget>(C::PORVALOR);
}

void TfrmPorteExameManut::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    reabreDoCliente(ListDataSet(), cadastro::cdsPorteExame::Param::CLICODIGO);
}

void TfrmPorteExameManut::btnIncluirClick(QObject* sender)
{
    const cadastro::cdsPorteExame ds(ListDataSet());
    abreSeFechado(ds, cadastro::cdsPorteExame::Param::CLICODIGO);
    TfrmPadraoCadastro::btnIncluirClick(sender);
    ds.PORCODIGO()->SetAsInteger(0);
    ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

// The base save is reached only when both checks pass. The first failure shows its message and
// returns, so with both boxes empty only the description is reported.
void TfrmPorteExameManut::btnGravarClick(QObject* sender)
{
    const cadastro::cdsPorteExame ds(ListDataSet());
    // What is typed reaches the fields before they are checked.
    if (auto* e = qobject_cast<TDBEdit*>(edtPorDescricao))
        e->DataLink().UpdateRecord();
    if (auto* e = qobject_cast<TDBEdit*>(edtPorValor))
        e->DataLink().UpdateRecord();
    // A description of three spaces trims to empty and is refused. The trimming serves the test
    // alone; the field keeps its text as typed.
    if (ds.PORDESCRICAO()->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Descrição de Porte inválida. Verifique"));
        edtPorDescricao->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Only a missing value is refused: 0 is not null and goes on to the base save.
    if (ds.PORVALOR()->IsNull()) {
        MsgInformacao(QStringLiteral("Valor de Porte inválido. Verifique"));
        if (edtPorValor)
            edtPorValor->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// --- TfrmDeficienciaCadastro -----------------------------------------------------

TfrmDeficienciaCadastro::TfrmDeficienciaCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = cadastro::cdsDeficiencia::Campo;
    setObjectName(QStringLiteral("frmDeficienciaCadastro"));
    SetCaption(QStringLiteral("Cadastro - Deficiência"));
    resize(620, 440);
    preparaLista(this, 1001024, cadastro::cdsDeficiencia::Nome);
    cxGridDados->AddColumn(C::DEFCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(C::DEFDESCRICAO, QStringLiteral("Descrição"));
    cxGridDados->AddColumn(C::DEFTIPO, QStringLiteral("Tipo Deficiência"), 200);
    CamposManutencao(2)
        .Campo({C::DEFCODIGO, QStringLiteral("Código"), 8})
        .Quebra()
        .Campo({C::DEFDESCRICAO, QStringLiteral("Descrição"), 60}, 2)
        .Quebra()
        .Campo({C::DEFTIPO, QStringLiteral("Tipo Deficiência"), 50}, 2);
    CamposManutencao().Monta();
    leitura(CamposManutencao(), C::DEFCODIGO);
    edtDefDescricao = CamposManutencao().Controle<TDBEdit>(C::DEFDESCRICAO);
}

void TfrmDeficienciaCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    reabreDoCliente(ListDataSet(), cadastro::cdsDeficiencia::Param::CLICODIGO);
}

void TfrmDeficienciaCadastro::btnIncluirClick(QObject* sender)
{
    const cadastro::cdsDeficiencia ds(ListDataSet());
    abreSeFechado(ds, cadastro::cdsDeficiencia::Param::CLICODIGO);
    TfrmPadraoCadastro::btnIncluirClick(sender);
    ds.DEFCODIGO()->SetAsInteger(0);
    // The same customer code that reabreDoCliente passes as its parameter, so the new row matches
    // the list it was added to.
    ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}
