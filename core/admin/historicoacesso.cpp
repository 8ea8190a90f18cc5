#include "core/admin/historicoacesso.h"

#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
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
    grdHistorico->SetDataSource(dmArqMain->DataSource(QStringLiteral("dsAutUsuHistorico")));
    grdHistorico->AddColumn(QStringLiteral("AUTDATA"), QStringLiteral("Data e Hora"), 170);
    grdHistorico->AddColumn(QStringLiteral("AUTHISTORICO"), QStringLiteral("Status"), 240);
    l->addWidget(grdHistorico);
}

void TfrmHistoricoAcesso::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    qv::data::TClientDataSet* h = dmArqMain->cdsAutUsuHistorico;
    h->Close();
    h->Params().ParamByName(QStringLiteral("USUCODIGO")).SetValue(Sessao.UsuCodigo);
    h->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(3);
    h->Params().ParamByName(QStringLiteral("DTULTACESSO")).SetValue(Sessao.UltimaAutenticacao);
    h->Open();
}

#include "moc_historicoacesso.cpp"
