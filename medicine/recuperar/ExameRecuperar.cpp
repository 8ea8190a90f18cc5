/*
 * Shows earlier exams in a modal grid, lets the user tick them and then has the clinical module
 * copy them out. The grid is bound to the shared module's data source, so the ticks live in the
 * module's dataset and outlast the dialog. Nothing here opens that dataset: it must be open and
 * filled beforehand. Confirming settles the pending edit and applies the ticks, and only then does
 * the copy run.
 */
#include "medicine/recuperar/ExameRecuperar.h"

#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QVBoxLayout>

namespace nc = catalogo::ArqClinico;

TfrmExameRecuperar::TfrmExameRecuperar(QWidget* parent) : TfrmPadraoEscolha(parent)
{
    setObjectName(QStringLiteral("frmExameRecuperar"));
    SetCaption(QStringLiteral("Exames Complementares - Recuperar Exames Anteriores"));
    resize(560, 360);
    auto* v = new QVBoxLayout(Panel2);
    v->setContentsMargins(8, 8, 8, 4);
    grdExames = new qv::ui::TDBGrid(Panel2);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    // The global module is used directly, so dmArqClinico must be set before the dialog is
    // constructed.
    grdExames->SetDataSource(dmArqClinico->DataSource(QStringLiteral("dsExamesDisponiveis")));
    // The tick posts at once; an empty tick shows unticked.
    grdExames->setColumnWidth(grdExames->AddCheckColumn(QLatin1String(nc::cdsExamesDisponiveis::Campo::SELECIONADO),
                                  QStringLiteral(" "), QStringLiteral("S"), QStringLiteral("N")),
        30);
    grdExames->AddColumn(
        QLatin1String(nc::cdsExamesDisponiveis::Campo::EXANOMECOMERCIAL), QStringLiteral("Exame"), 330);
    qv::ui::TGridColumn realizado;
    realizado.FieldName = QLatin1String(nc::cdsExamesDisponiveis::Campo::FEADTREALIZADO);
    realizado.Caption = QStringLiteral("Data da Realização");
    realizado.Visible = false;
    grdExames->AddColumn(realizado);
    grdExames->AddColumn(
        QLatin1String(nc::cdsExamesDisponiveis::Campo::DATAVALIDADE), QStringLiteral("Data de Validade"), 130);
    v->addWidget(grdExames);
}

void TfrmExameRecuperar::btnGravarClick(QObject* sender)
{
    TfrmPadraoEscolha::btnGravarClick(sender);
    // The ticks are the dialog's own column: the server takes them and stores nothing.
    qv::data::TClientDataSet* disponiveis = dmArqClinico->cdsExamesDisponiveis;
    if (disponiveis->Active()) {
        // CheckBrowseMode posts a row still being edited; without it the last tick could miss the
        // ApplyUpdates that follows.
        disponiveis->CheckBrowseMode();
        disponiveis->ApplyUpdates(0);
    }
}

namespace qv::medicine {

bool RecuperarExamesRetroativos(qv::data::TClientDataSet* destino)
{
    {
        // The inner block destroys the dialog and its grid before the copy starts. Any result
        // other than Accepted leaves without copying.
        TfrmExameRecuperar tela(nullptr);
        if (tela.exec() != QDialog::Accepted)
            return false;
    }
    dmArqClinico->CopiaExamesRecuperados(destino);
    return false;
}

} // namespace qv::medicine
