/*
 * Two search forms over datasets of dmArqConsulta, each showing a full list with the search panel
 * hidden. The constructors only link the dataset and add columns; the rows are read in FormShow,
 * with a code taken from the session at that moment.
 */
#include "medicine/exames/consultas.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/vcl.h"

namespace consultaAud = catalogo::ArqConsulta;

TfrmAudiometroConsulta::TfrmAudiometroConsulta(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaAud::cdsAudiometro::Campo;
    setObjectName(QStringLiteral("frmAudiometroConsulta"));
    SetCaption(QStringLiteral("Audiômetro - Consulta"));
    resize(560, 380);
    dsDados->SetDataSet(consultaAud::cdsAudiometro::De(dmArqConsulta));
    grdDados->AddColumn(C::AUDNOME, QStringLiteral("Audiômetro"), 360);
    grdDados->AddColumn(C::AUDAFERICAO, QStringLiteral("Aferição"), 120);
    // The núcleo's audiometers are few: all of them are listed.
    pnlTop->hide();
}

void TfrmAudiometroConsulta::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    qv::ui::TBusyCursor espera;
    // Audiometers are read by the session's núcleo, while the conduta list below goes by customer.
    // Reopening at each show picks up a changed session code.
    qv::data::Reabre(dsDados->DataSet(), {{consultaAud::cdsAudiometro::Param::NUCCODIGO, Sessao.NucCodigo}});
    grdDados->setFocus(Qt::OtherFocusReason);
}

TfrmCondutaPesquisa::TfrmCondutaPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmCondutaPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Conduta"));
    resize(640, 420);
    dsDados->SetDataSet(consultaAud::cdsConduta::De(dmArqConsulta));
    grdDados->AddColumn(consultaAud::cdsConduta::Campo::CDODESCRICAO, QStringLiteral("Conduta"), 580);
    // With no search panel to type in, FormShow gives the keyboard to the grid.
    pnlTop->hide();
}

void TfrmCondutaPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    // Declared before the read so that the wait cursor covers it.
    qv::ui::TBusyCursor espera;
    qv::data::Reabre(dsDados->DataSet(), {{consultaAud::cdsConduta::Param::CLICODIGO, Sessao.CliCodigo}});
    grdDados->setFocus(Qt::OtherFocusReason);
}
