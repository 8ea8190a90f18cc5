/*
 * Shows the logged user's authentication history in a two-column grid. The constructor only builds
 * the grid and binds it to a data source of the main data module; the rows are fetched in
 * FormShow, with the user and the last authentication time held in the session. Showing the form
 * again therefore queries again.
 */
#include "core/admin/historicoacesso.h"

#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbgrid.h"

#include <QVBoxLayout>

using namespace qv::ui;

TfrmHistoricoAcesso::TfrmHistoricoAcesso(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmHistoricoAcesso"));
    SetCaption(QString()); // a dialog-style window without caption text
    resize(460, 360);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    grdHistorico = new TDBGrid(this);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    // The source is looked up by name and belongs to the data module, so the form only borrows it.
    grdHistorico->SetDataSource(dmArqMain->DataSource(QStringLiteral("dsAutUsuHistorico")));
    using C = catalogo::ArqMain::cdsAutUsuHistorico::Campo;
    grdHistorico->AddColumns(
        {{C::AUTDATA, QStringLiteral("Data e Hora"), 170}, {C::AUTHISTORICO, QStringLiteral("Status"), 240}});
    l->addWidget(grdHistorico);
}

void TfrmHistoricoAcesso::FormShow(QObject* sender)
{
    // The base handler runs before the query, and the bound grid then fills from the reopened
    // dataset without further code here.
    TfrmPadrao::FormShow(sender);
    using P = catalogo::ArqMain::cdsAutUsuHistorico::Param;
    // Kind 3: the user's authentications up to the last one before this session.
    qv::data::Reabre(dmArqMain->cdsAutUsuHistorico,
        {{P::USUCODIGO, Sessao.UsuCodigo}, {P::TIPOPARAMETRO, 3}, {P::DTULTACESSO, Sessao.UltimaAutenticacao}});
}

#include "moc_historicoacesso.cpp"
