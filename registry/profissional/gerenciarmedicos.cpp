/*
 * Lists the physicians of the session's núcleo and attendance post, lets the default one be
 * marked, and has the server rebuild the list on request. The grid shows the query module's
 * cdsTempFilaClinico through dsMedicos. Showing the form and a successful rebuild both go through
 * reabreLista, which reloads the rows and locks the fields that come from the server.
 */
#include "registry/profissional/gerenciarmedicos.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "registry/profissional/comum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::TClientDataSet;

TfrmGerenciarMedicos::TfrmGerenciarMedicos(QWidget* parent) : TfrmPadrao(parent)
{
    using C = catalogo::ArqConsulta::cdsTempFilaClinico::Campo;
    setObjectName(QStringLiteral("frmGerenciarMedicos"));
    setWindowTitle(QStringLiteral("Gerenciamento de Médicos"));
    // No border icons: the close button closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(560, 420);
    dsMedicos = new qv::data::TDataSource(this);
    dsMedicos->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsTempFilaClinico")));
    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("Médicos do Posto de Atendimento"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    topo->addWidget(titulo, 1);
    btnFechar = BotaoPadrao(this, "btnFechar", QStringLiteral("Fechar"), 1);
    btnFechar->setToolTip(QStringLiteral("Fechar"));
    btnFechar->setIcon(imgPadrao16(6));
    topo->addWidget(btnFechar);
    lay->addLayout(topo);
    grdMedicos = new TDBGrid(this);
    grdMedicos->setObjectName(QStringLiteral("grdMedicos"));
    grdMedicos->SetDataSource(dsMedicos);
    grdMedicos->AddCheckColumn(C::PROPADRAO, QStringLiteral("Padrão"));
    grdMedicos->AddColumn(C::PROCODIGO, QStringLiteral("Código"), 70);
    grdMedicos->AddColumn(C::PRONOME, QStringLiteral("Nome"));
    lay->addWidget(grdMedicos, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch(1);
    btnAtualizarLista = Botao(
        this, "btnAtualizarLista", QStringLiteral("Atualizar Lista"), 1, &TfrmGerenciarMedicos::btnAtualizarListaClick);
    baixo->addWidget(btnAtualizarLista);
    lay->addLayout(baixo);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Close(); });
}

// The session codes are read at each call, so a reload follows the núcleo and post current at that
// moment. A field that FindField does not find is skipped.
void TfrmGerenciarMedicos::reabreLista()
{
    TClientDataSet* ds = dsMedicos->DataSet();
    using T = catalogo::ArqConsulta::cdsTempFilaClinico;
    qv::registry::Reabre(ds, {{T::Param::NUCCODIGO, Sessao.NucCodigo}, {T::Param::PATCODIGO, Sessao.PatCodigo}});
    // Only the mark is edited here: code and name are the server's.
    for (const QLatin1String c : {T::Campo::PROCODIGO, T::Campo::PRONOME, T::Campo::NUCCODIGO, T::Campo::PATCODIGO})
        if (qv::data::TField* fld = ds->FindField(c))
            fld->SetReadOnly(true);
}

void TfrmGerenciarMedicos::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    reabreLista();
}

void TfrmGerenciarMedicos::btnAtualizarListaClick(QObject*)
{
    if (!MsgConfirma(QStringLiteral("Confirma a atualização da Lista dos Médicos ?")))
        return;
    QString retorno;
    bool ok = false;
    {
        // The block destroys the cursor object and the proxy before the message opens, so neither
        // is held while the user reads it.
        TBusyCursor cursor;
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.GerarMedicosTemp(Sessao.NucCodigo, Sessao.PatCodigo, GeraAssinatura(QString()), retorno);
    }
    // The server's text is shown whether the rebuild worked or not. The list is reloaded only on
    // success, so after a failure the rows already on screen stay.
    MsgInformacao(retorno);
    if (ok)
        reabreLista();
}
