/*
 * Runs the cdsRelAdicionalFat query for the session's NucCodigo, a period and a kind of company,
 * and shows the rows in a report. Imprimir reads the controls the constructor built, filters the
 * result in memory and words the heading to match the chosen kind.
 */
#include "documents/relatorios/dlgrelfatadicionalcliente.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

#include <QScopeGuard>

namespace nc = catalogo::ArqConsulta;

TfrmDlgRelFatAdicionalCliente::TfrmDlgRelFatAdicionalCliente(QWidget* parent)
    : TfrmDlgRelatorio(
        parent, "frmDlgRelFatAdicionalCliente", QStringLiteral("Relatório de Adicionais de Faturamento"), 3002004)
{
    Periodo(0, 0);
    cbxTipoEmpresa = new qv::ui::TComboBox(this);
    cbxTipoEmpresa->setObjectName(QStringLiteral("cbxTipoEmpresa"));
    cbxTipoEmpresa->SetItems({QStringLiteral("Todas as Empresas"), QStringLiteral("Administradas"),
        QStringLiteral("Avulsas"), QStringLiteral("Balcão"), QStringLiteral("Terceiras")});
    cbxTipoEmpresa->SetItemIndex(0);
    Linha(QStringLiteral("Tipo de Empresa"), cbxTipoEmpresa);
    Monta();
}

void TfrmDlgRelFatAdicionalCliente::Imprimir()
{
    using C = nc::cdsRelAdicionalFat::Campo;
    const nc::cdsRelAdicionalFat ds = nc::cdsRelAdicionalFat::De(dmArqConsulta);
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().FATDATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().FATDATAFINAL().SetAsDate(edtDataFinal->Date());
        // The list starts with the entry for all companies, so the index is sent unshifted: 0 for
        // all, 3 for "Balcão".
        ds.Params().TIPOPARAMETRO().SetAsInteger(cbxTipoEmpresa->ItemIndex());
    });
    // The filter goes on before Vazio and the report look at the dataset; it leaves out quantities
    // of zero or less.
    ds->SetFilter(QString(C::FATQUANTIDADE) + QStringLiteral(" > 0"));
    ds->SetFiltered(true);
    if (Vazio(ds, QStringLiteral("Não há dados para o Filtro informado. Verifique !")))
        return;
    // "Avulsas" becomes "Empresas Avulsas". Index 0 has its own text because the prefix would give
    // "Empresas Todas as Empresas".
    const QString cabecalho = cbxTipoEmpresa->ItemIndex() == 0
        ? QStringLiteral("Todas as Empresas")
        : QStringLiteral("Empresas ") + cbxTipoEmpresa->currentText();
    Visualiza({QStringLiteral("AdicionalFat.fr3"),
        {{QStringLiteral("Cabecalho"), cabecalho},
            {QStringLiteral("Periodo"), QStringLiteral("Periodo: ") + PeriodoTexto()},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {}});
}
