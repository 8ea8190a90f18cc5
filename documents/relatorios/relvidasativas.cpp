/*
 * Previews the active lives of the session's núcleo in a period, for one type of company or for
 * all. The period and núcleo go to the query as parameters, while the type is a filter over the
 * rows already opened. The dataset belongs to dmArqConsulta and keeps its filter between prints,
 * so Imprimir sets or clears it each time.
 */
#include "documents/relatorios/relvidasativas.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmRelVidasAtivas::TfrmRelVidasAtivas(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelVidasAtivas", QStringLiteral("Relatório de Vidas Ativas"), 3001001)
{
    Periodo(30, 0);
    cbxTipo = new qv::ui::TComboBox(this);
    cbxTipo->setObjectName(QStringLiteral("cbxTipo"));
    cbxTipo->SetItems({QStringLiteral("Administrada"), QStringLiteral("Avulsa"), QStringLiteral("Balcão"),
        QStringLiteral("Terceira"), QStringLiteral("Todas as empresas")});
    cbxTipo->SetItemIndex(TodasEmpresas);
    Linha(QStringLiteral("Tipo"), cbxTipo);
    Monta();
}

void TfrmRelVidasAtivas::Imprimir()
{
    using C = nc::cdsRelVidasAtivas::Campo;
    const nc::cdsRelVidasAtivas ds = nc::cdsRelVidasAtivas::De(dmArqConsulta);
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().DATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
    });
    if (cbxTipo->ItemIndex() == TodasEmpresas) {
        // Clears what an earlier print with a single type may have left on the dataset.
        ds->SetFiltered(false);
        ds->SetFilter(QString());
    } else {
        // The combo's caption is itself the value compared: "Avulsa" asks for TIPO_EMPRESA =
        // 'Avulsa'. Rewording an item therefore changes which rows match.
        ds->SetFilter(QStringLiteral("(") + QString(C::TIPO_EMPRESA) + QStringLiteral(" = '") + cbxTipo->currentText()
            + QStringLiteral("')"));
        ds->SetFiltered(true);
    }
    Visualiza({QStringLiteral("Relvidasativas.fr3"),
        {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
}
