/*
 * Previews the RPS and notes of the session's núcleo for a period that the constructor sets up.
 * Imprimir gets its dataset by module and dataset name through DataSetRelatorio, so the form needs
 * only the finance catalog and not the data module itself. An empty result ends with a warning
 * instead of the preview.
 */
#include "documents/relatorios/relrpsnota.h"

#include "core/session/sessao.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nf = catalogo::ArqFinanceiro;

TfrmRelRPSNota::TfrmRelRPSNota(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelRPSNota", QStringLiteral("Relatório de RPS/Notas"), 1)
{
    Periodo(30, 0);
    Monta();
}

void TfrmRelRPSNota::Imprimir()
{
    const nf::cdsRelRPSNota ds(DataSetRelatorio(QStringLiteral("dmArqFinanceiro"), nf::cdsRelRPSNota::Nome));
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().DATAINICIAL().SetAsDateTime(QDateTime(edtDataInicial->Date(), QTime(0, 0)));
        ds.Params().DATAFINAL().SetAsDateTime(QDateTime(edtDataFinal->Date(), QTime(0, 0)));
    });
    if (Vazio(ds, QStringLiteral("Não existe dados para exibir!"), Aviso::ErroAtencao))
        return;
    Visualiza({QStringLiteral("RPSNotas.fr3"), {{QStringLiteral("Periodo"), PeriodoTexto(QStringLiteral(" à "))}}, {}});
}
