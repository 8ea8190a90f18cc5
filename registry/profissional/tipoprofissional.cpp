/*
 * Drives the register of professional types and its pick dialog. The register works on the dataset
 * cdsTipoProfissional of dmArqCadastroGeral: a search closes it, sets its parameters and opens it
 * again, while insert and save do their own step around the base form's handler. A second dataset,
 * cdsCaracteristicaProfissional, feeds the characteristic lookup and is read again whenever the
 * form is shown. The pick dialog reads its own list through dmArqConsulta, already narrowed to the
 * session's client when the dialog is built.
 */
#include "registry/profissional/tipoprofissional.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/comum.h"

using namespace qv::ui;
using qv::data::TClientDataSet;
using namespace qv::registry;
namespace consultaTipo = catalogo::ArqConsulta;
namespace cadastroTipo = catalogo::ArqCadastroGeral;

TfrmTipoProfissionalCadastro::TfrmTipoProfissionalCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = cadastroTipo::cdsTipoProfissional::Campo;
    using K = consultaTipo::cdsCaracteristicaProfissional::Campo;
    setObjectName(QStringLiteral("frmTipoProfissionalCadastro"));
    setWindowTitle(QStringLiteral("Cadastro -Tipo de Profissional"));
    resize(640, 460);
    SetTag(1001016);
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, 1001016);
    dsDados->SetDataSet(dmArqCadastroGeral->DataSet(QStringLiteral("cdsTipoProfissional")));
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    // Index 1 starts the form on the description search; btnPesquisarClick tests only for index 0,
    // so the order of the two items matters.
    cbxTipoPesquisa->SetItemIndex(1);
    cxGridDados->AddColumn(C::TPPCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(C::TPPDESCRICAO, QStringLiteral("Descrição"));

    dsCaracteristica = new qv::data::TDataSource(this);
    dsCaracteristica->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsCaracteristicaProfissional")));
    lcbCaracteristica = new TDBLookupComboBox(pnlManutencao);
    lcbCaracteristica->setObjectName(QStringLiteral("lcbCaracteristica"));
    // The lookup shows CARDESCRICAO from the characteristics list but keeps the chosen CARCODIGO
    // in the type's own CARCODIGO field.
    lcbCaracteristica->SetListSource(dsCaracteristica);
    lcbCaracteristica->SetKeyField(K::CARCODIGO);
    lcbCaracteristica->SetListField(K::CARDESCRICAO);
    lcbCaracteristica->SetDataSource(dsDados);
    lcbCaracteristica->SetDataField(C::CARCODIGO);
    CamposManutencao(2)
        .Campo({C::TPPCODIGO, QStringLiteral("Código"), 8})
        .Quebra()
        .Campo({C::TPPDESCRICAO, QStringLiteral("Descrição"), 40}, 2)
        .Quebra()
        .Widget(QStringLiteral("Caracteristica"), lcbCaracteristica)
        .Campo({C::TPPFLMEDICO, QStringLiteral("Médico"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("S"), QStringLiteral("N")}});
    CamposManutencao().Monta();
    // The controls are fetched by field name from the built panel. btnGravarClick uses
    // edtTppDescricao directly, so TPPDESCRICAO has to stay among the fields above.
    edtTppDescricao = CamposManutencao().Controle<TDBEdit>(C::TPPDESCRICAO);
    chkTppFlMedico = CamposManutencao().Controle<TDBCheckBox>(C::TPPFLMEDICO);
    if (auto* c = CamposManutencao().Controle<TDBEdit>(C::TPPCODIGO))
        c->setReadOnly(true);
    // The characteristic is written as soon as it is chosen.
    connect(lcbCaracteristica, &TDBLookupComboBox::OnChange, this, [this] {
        const cadastroTipo::cdsTipoProfissional ds(ListDataSet());
        // A change signalled while the row is only being browsed must not write to it, hence the
        // test for edit state.
        if (EmEdicao(ds))
            ds.CARCODIGO()->SetValue(lcbCaracteristica->KeyValue());
    });
}

void TfrmTipoProfissionalCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    const consultaTipo::cdsCaracteristicaProfissional car(dsCaracteristica->DataSet());
    // Open on a dataset that is already open would keep the old rows; closing it first makes the
    // lookup offer the current characteristics.
    car->Close();
    car->Open();
}

// TIPOPARAMETRO tells the query which criterion counts: 1 goes with TPPCODIGO, 2 with
// TPPDESCRICAO. The parameters are set between Close and Open, so the new rows answer to them. The
// parameter of the other criterion keeps its earlier value.
void TfrmTipoProfissionalCadastro::btnPesquisarClick(QObject*)
{
    const cadastroTipo::cdsTipoProfissional ds(ListDataSet());
    TBusyCursor cursor;
    ds->Close();
    ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    if (cbxTipoPesquisa->currentIndex() == 0) {
        ds.Params().TIPOPARAMETRO().SetValue(1);
        ds.Params().TPPCODIGO().SetValue(TextoComoCodigo(edtPesquisa->Text()));
    } else {
        ds.Params().TIPOPARAMETRO().SetValue(2);
        ds.Params().TPPDESCRICAO().SetValue(edtPesquisa->Text());
    }
    ds->Open();
}

void TfrmTipoProfissionalCadastro::btnIncluirClick(QObject* sender)
{
    const cadastroTipo::cdsTipoProfissional ds(ListDataSet());
    // Only a closed dataset gets parameters here, with code -1 as the criterion; after a search
    // the list on screen is left as it is.
    if (!ds->Active()) {
        ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
        ds.Params().TIPOPARAMETRO().SetValue(1);
        ds.Params().TPPCODIGO().SetValue(-1);
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // These defaults need the new row, so they follow the base handler. "N" is the unticked value
    // of the TPPFLMEDICO box, so a new type starts as not medical.
    ds.TPPCODIGO()->SetAsInteger(0);
    ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    ds.TPPFLMEDICO()->SetAsString(QStringLiteral("N"));
}

void TfrmTipoProfissionalCadastro::btnGravarClick(QObject* sender)
{
    // The description is required: a type without one could not be told apart in the picks.
    if (edtTppDescricao->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Descrição inválida!"));
        edtTppDescricao->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

TfrmTipoProfissionalPesquisa::TfrmTipoProfissionalPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaTipo::cdsTipoProfissional::Campo;
    setObjectName(QStringLiteral("frmTipoProfissionalPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa - Tipo de Profissional"));
    resize(460, 400);
    pnlTop->hide();
    const auto tipos = consultaTipo::cdsTipoProfissional::De(dmArqConsulta);
    dsDados->SetDataSet(tipos);
    grdDados->AddColumn(C::TPPDESCRICAO, QStringLiteral("Descrição"));
    // With the top panel hidden the user has no search to run, so the list is loaded here for the
    // session's client.
    Reabre(tipos, {{consultaTipo::cdsTipoProfissional::Param::CLICODIGO, Sessao.CliCodigo}});
}
