/*
 * Previews the attendance position for a period, built from the dataset of dmArqConsulta. The
 * constructor adds only the period row, as núcleo and post are not choices on the form. Imprimir
 * reads both from the session at print time, opens the dataset, and goes on to the preview only
 * when there are rows.
 */
#include "documents/relatorios/relposatendimento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmRelPosAtendimento::TfrmRelPosAtendimento(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelPosAtendimento", QStringLiteral("Relatório - Posição de Atendimento"), 1)
{
    Periodo(0, 0);
    Monta();
}

void TfrmRelPosAtendimento::Imprimir()
{
    const nc::cdsRelPosAtendimento ds = nc::cdsRelPosAtendimento::De(dmArqConsulta);
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().ATEDATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().ATEDATAFINAL().SetAsDate(edtDataFinal->Date());
        ds.Params().PATCODIGO().SetAsInteger(Sessao.PatCodigo);
    });
    // An empty result shows the message and leaves before the template is opened.
    if (Vazio(ds, QStringLiteral("Não há dados para exibir com o filtro informado. Verifique !")))
        return;
    Visualiza({QStringLiteral("PosAtendimento.fr3"),
        {{QStringLiteral("Usuario"), Sessao.UsuNome}, {QStringLiteral("Periodo"), PeriodoTexto(QStringLiteral(" à "))}},
        {}});
}
