/*
 * Prints the divergence report for a period. Imprimir opens the query for the session's núcleo and
 * user, stops with a message if it has no rows, and otherwise shows the template with a caption
 * for the period.
 */
#include "documents/relatorios/reldivergencia.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmRelDivergencia::TfrmRelDivergencia(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelDivergencia", QStringLiteral("Relatório de Divergência"), 1)
{
    Periodo(0, 0);
    Monta();
}

void TfrmRelDivergencia::Imprimir()
{
    const nc::cdsRelDivergencia ds = nc::cdsRelDivergencia::De(dmArqConsulta);
    // This query takes its dates as text, month first, whatever the locale: 5 March 2021 goes as
    // "03/05/2021".
    const QString mdy = QStringLiteral("MM/dd/yyyy");
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().DATAINICIAL().SetAsString(edtDataInicial->Date().toString(mdy));
        ds.Params().DATAFINAL().SetAsString(edtDataFinal->Date().toString(mdy));
        ds.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    });
    if (Vazio(ds, QStringLiteral("Não há dados para exibir com o filtro informado. Verifique !")))
        return;
    // A period of one day is captioned with that single date; otherwise both ends are shown.
    const QString periodo = edtDataInicial->Date() == edtDataFinal->Date()
        ? QStringLiteral("Data do Atendimento: ") + edtDataInicial->Text()
        : QStringLiteral("Período: ") + PeriodoTexto();
    Visualiza({QStringLiteral("RelDivergencia.fr3"),
        {{QStringLiteral("Usuario"), Sessao.UsuNome}, {QStringLiteral("Periodo"), periodo}}, {}});
}
