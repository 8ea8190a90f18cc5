/*
 * Asks for a period and prints the monthly billing control of the session's núcleo. While the
 * dialog lives it also lends its period to the query module through a static callback, which the
 * constructor sets and the destructor removes.
 */
#include "finance/faturamento/relcontrolefaturamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

QPointer<TfrmRelControleFaturamento> frmRelControleFaturamento;

TfrmRelControleFaturamento::TfrmRelControleFaturamento(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelControleFaturamento", QStringLiteral("Controle de Faturamento Mensal"), 1)
{
    Periodo(30, 0);
    Monta();
    btnSair->setText(QStringLiteral("Cancelar"));
    frmRelControleFaturamento = this;
    // The dates are read at each call, so a period edited after construction counts.
    TdmArqConsulta::PeriodoControleFaturamento
        = [this] { return QPair<QDate, QDate>(edtDataInicial->Date(), edtDataFinal->Date()); };
}

TfrmRelControleFaturamento::~TfrmRelControleFaturamento()
{
    // The callback holds a bare this, so it must not outlive the dialog.
    TdmArqConsulta::PeriodoControleFaturamento = nullptr;
}

void TfrmRelControleFaturamento::Imprimir()
{
    const nc::cdsRelEmpTerceiros ds = nc::cdsRelEmpTerceiros::De(dmArqConsulta);
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().DATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
    });
    if (Vazio(ds, QStringLiteral("Não há dados para o Filtro informado. Verifique !")))
        return;
    Visualiza({QStringLiteral("ControleFaturamento.fr3"),
        {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
}
