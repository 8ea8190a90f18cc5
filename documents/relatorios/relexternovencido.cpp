/*
 * Previews the external attendances that expire in a chosen date range for the núcleo of the
 * session. The constructor only builds the form with its period. Imprimir opens the dataset of
 * dmArqConsulta with the two dates, sets its order, stops with a message on an empty result, and
 * otherwise passes the template its heading values.
 */
#include "documents/relatorios/relexternovencido.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmRelExternoVencido::TfrmRelExternoVencido(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelExternoVencido", QStringLiteral("Relatório de Externos Vencidos"), 3001001)
{
    Periodo(0, 0, false);
    Monta();
}

void TfrmRelExternoVencido::Imprimir()
{
    const nc::cdsExternoVencido ds = nc::cdsExternoVencido::De(dmArqConsulta);
    Abre(ds, [&] {
        ds.Params().DATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    });
    // The index decides the order of the rows the preview walks through, so it is set before
    // Visualiza.
    ds->SetIndexName(QStringLiteral("idxEmprazaosocial"));
    if (Vazio(ds, QStringLiteral("Não existem atendimentos externos vencidos no período selecionado.")))
        return;
    Visualiza({QStringLiteral("ExternoVencido.fr3"),
        {{QStringLiteral("Cabecalho"), Sessao.NucRazaoSocial},
            {QStringLiteral("Periodo"), QStringLiteral("Período: ") + PeriodoTexto()},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {}});
}
