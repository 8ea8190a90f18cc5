/*
 * Runs a modal search for a customer's risk agents of one type against datasets of the shared
 * query module dmArqConsulta. The constructor binds the grids and turns the type's name into a
 * code; showing the form closes the agent list, and the search button opens it again with that
 * code and the typed text. Nothing is copied out of the form: Escolhe reports whether a row was
 * chosen, and the caller reads the module's current row.
 */
#include "risk/pesquisas/agenteriscopesquisa.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/vcl.h"

#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace ncs = catalogo::ArqConsulta;

TfrmAgenteRiscoPesquisa::TfrmAgenteRiscoPesquisa(QWidget* AOwner, const QString& Risco, bool MostraUnidade)
    : TfrmPadraoPesquisa(AOwner), sRisco(Risco)
{
    setObjectName(QStringLiteral("frmAgenteRiscoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Agente de Risco"));
    resize(760, 560);
    cbxPesquisa->hide();
    lblPesquisa->setText(QStringLiteral("Agente:"));
    dsDados->SetDataSet(dmArqConsulta->DataSet(ncs::cdsAgenteRisco::Nome));
    grdDados->AddColumn(ncs::cdsAgenteRisco::Campo::AGTCODFATRIS, QStringLiteral("eSocial"), 90);
    grdDados->AddColumn(ncs::cdsAgenteRisco::Campo::AGTDESCRICAO, QStringLiteral("Agente"));

    // Below the list: the details, then the units of the current agent.
    pnlInferior = PainelPadrao(pnlGrade, "pnlInferior");
    auto* li = new QVBoxLayout(pnlInferior);
    li->setContentsMargins(0, 4, 0, 0);
    li->addWidget(new QLabel(QStringLiteral("Detalhes"), pnlInferior));
    mmoDetalhe = new qv::ui::TDBMemo(pnlInferior);
    mmoDetalhe->setObjectName(QStringLiteral("mmoDetalhe"));
    mmoDetalhe->SetDataSource(dsDados);
    mmoDetalhe->SetDataField(ncs::cdsAgenteRisco::Campo::AGTDETALHE);
    mmoDetalhe->setReadOnly(true);
    mmoDetalhe->setMaximumHeight(70);
    li->addWidget(mmoDetalhe);
    lblUnidades = new QLabel(QStringLiteral("Unidades de Medidas"), pnlInferior);
    lblUnidades->setObjectName(QStringLiteral("lblUnidades"));
    li->addWidget(lblUnidades);
    grdUnidades = new qv::ui::TDBGrid(pnlInferior);
    grdUnidades->setObjectName(QStringLiteral("grdUnidades"));
    grdUnidades->SetDataSource(new qv::data::TDataSource(dmArqConsulta->DataSet(ncs::cdsUnidadeMedida::Nome), this));
    grdUnidades->AddColumn(ncs::cdsUnidadeMedida::Campo::UNIDESCRICAO, QStringLiteral("Unidade"), 160);
    grdUnidades->AddColumn(ncs::cdsUnidadeMedida::Campo::RAUDESCRICAO, QStringLiteral("Descrição"));
    li->addWidget(grdUnidades);
    // The cast relies on the base form giving pnlGrade a QVBoxLayout.
    static_cast<QVBoxLayout*>(pnlGrade->layout())->addWidget(pnlInferior);
    // The unit label and grid are built either way, so their pointers are valid when MostraUnidade
    // is false; hiding them lets the panel shrink from 230 to 115 pixels.
    if (MostraUnidade) {
        pnlInferior->setFixedHeight(230);
    } else {
        lblUnidades->hide();
        grdUnidades->hide();
        pnlInferior->setFixedHeight(115);
    }
    // Looked up once here, so each press of the search button filters by the same risk type.
    iRisCodigo = dmArqConsulta->BuscaCodigoRisco(Risco);
    LigaBotao(btnPesquisar, this, &TfrmAgenteRiscoPesquisa::btnPesquisarClick);
}

// The dataset lives in the query module and outlives the form, so rows of an earlier search could
// still be in it. Closing it also lets Escolhe tell by Active() whether a search has run.
void TfrmAgenteRiscoPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    // The list starts empty.
    dmArqConsulta->DataSet(ncs::cdsAgenteRisco::Nome)->Close();
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

void TfrmAgenteRiscoPesquisa::btnPesquisarClick()
{
    qv::ui::TBusyCursor espera;
    using P = ncs::cdsAgenteRisco::Param;
    qv::data::Reabre(dmArqConsulta->DataSet(ncs::cdsAgenteRisco::Nome),
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::RISCODIGO, iRisCodigo}, {P::TIPOPARAMETRO, 1},
            {P::AGTDESCRICAO, edtPesquisa->text()}});
}

#include "moc_agenteriscopesquisa.cpp"

bool TfrmAgenteRiscoPesquisa::Escolhe(QWidget* parent, const QString& risco, bool mostraUnidade)
{
    auto pesquisa = std::make_unique<TfrmAgenteRiscoPesquisa>(parent, risco, mostraUnidade);
    if (pesquisa->ShowModal() != qv::ui::mrOk)
        return false;
    // OK alone does not prove there is a row: with the list closed or empty the caller would have
    // no current agent to read.
    const auto agentes = ncs::cdsAgenteRisco::De(dmArqConsulta);
    return agentes->Active() && !agentes->IsEmpty();
}
