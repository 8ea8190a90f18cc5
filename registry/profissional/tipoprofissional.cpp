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
    setObjectName(QStringLiteral("frmTipoProfissionalCadastro"));
    setWindowTitle(QStringLiteral("Cadastro -Tipo de Profissional"));
    resize(640, 460);
    SetTag(1001016);
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, 1001016);
    dsDados->SetDataSet(dmArqCadastroGeral->DataSet(QStringLiteral("cdsTipoProfissional")));
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbxTipoPesquisa->SetItemIndex(1);
    cxGridDados->AddColumn(QStringLiteral("TPPCODIGO"), QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(QStringLiteral("TPPDESCRICAO"), QStringLiteral("Descrição"));

    dsCaracteristica = new qv::data::TDataSource(this);
    dsCaracteristica->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsCaracteristicaProfissional")));
    lcbCaracteristica = new TDBLookupComboBox(pnlManutencao);
    lcbCaracteristica->setObjectName(QStringLiteral("lcbCaracteristica"));
    lcbCaracteristica->SetListSource(dsCaracteristica);
    lcbCaracteristica->SetKeyField(QStringLiteral("CARCODIGO"));
    lcbCaracteristica->SetListField(QStringLiteral("CARDESCRICAO"));
    lcbCaracteristica->SetDataSource(dsDados);
    lcbCaracteristica->SetDataField(QStringLiteral("CARCODIGO"));
    CamposManutencao(2)
        .Campo({QStringLiteral("TPPCODIGO"), QStringLiteral("Código"), 8})
        .Quebra()
        .Campo({QStringLiteral("TPPDESCRICAO"), QStringLiteral("Descrição"), 40}, 2)
        .Quebra()
        .Widget(QStringLiteral("Caracteristica"), lcbCaracteristica)
        .Campo({QStringLiteral("TPPFLMEDICO"), QStringLiteral("Médico"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("S"), QStringLiteral("N")}});
    CamposManutencao().Monta();
    edtTppDescricao = CamposManutencao().Controle<TDBEdit>(QStringLiteral("TPPDESCRICAO"));
    chkTppFlMedico = CamposManutencao().Controle<TDBCheckBox>(QStringLiteral("TPPFLMEDICO"));
    if (auto* c = CamposManutencao().Controle<TDBEdit>(QStringLiteral("TPPCODIGO")))
        c->setReadOnly(true);
    // The characteristic is written as soon as it is chosen.
    connect(lcbCaracteristica, &TDBLookupComboBox::OnChange, this, [this] {
        const cadastroTipo::cdsTipoProfissional ds(ListDataSet());
        if (EmEdicao(ds))
            ds.CARCODIGO()->SetValue(lcbCaracteristica->KeyValue());
    });
}

void TfrmTipoProfissionalCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    const consultaTipo::cdsCaracteristicaProfissional car(dsCaracteristica->DataSet());
    car->Close();
    car->Open();
}

void TfrmTipoProfissionalCadastro::btnPesquisarClick(QObject*)
{
    const cadastroTipo::cdsTipoProfissional ds(ListDataSet());
    TBusyCursor cursor;
    ds->Close();
    DefineParametro(ds, "CLICODIGO", Sessao.CliCodigo);
    if (cbxTipoPesquisa->currentIndex() == 0) {
        DefineParametro(ds, "TIPOPARAMETRO", 1);
        DefineParametro(ds, "TPPCODIGO", TextoComoCodigo(edtPesquisa->Text()));
    } else {
        DefineParametro(ds, "TIPOPARAMETRO", 2);
        DefineParametro(ds, "TPPDESCRICAO", edtPesquisa->Text());
    }
    ds->Open();
}

void TfrmTipoProfissionalCadastro::btnIncluirClick(QObject* sender)
{
    const cadastroTipo::cdsTipoProfissional ds(ListDataSet());
    if (!ds->Active()) {
        DefineParametro(ds, "CLICODIGO", Sessao.CliCodigo);
        DefineParametro(ds, "TIPOPARAMETRO", 1);
        DefineParametro(ds, "TPPCODIGO", -1);
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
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
    setObjectName(QStringLiteral("frmTipoProfissionalPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa - Tipo de Profissional"));
    resize(460, 400);
    pnlTop->hide();
    const auto tipos = consultaTipo::cdsTipoProfissional::De(dmArqConsulta);
    dsDados->SetDataSet(tipos);
    grdDados->AddColumn(QStringLiteral("TPPDESCRICAO"), QStringLiteral("Descrição"));
    Reabre(tipos, {{"CLICODIGO", Sessao.CliCodigo}});
}
