/*
 * Asks for a company type and a period, runs the query behind cdsRelDocumento with them and shows
 * the rows in a report. The constructor builds the controls that Imprimir later reads; Imprimir
 * opens the query, leaves if Vazio finds no rows, and otherwise passes the template and its header
 * texts to Visualiza.
 */
#include "documents/relatorios/dlgreldocumento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmDlgRelDocumento::TfrmDlgRelDocumento(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmDlgRelDocumento", QStringLiteral("Relatório de Documentos  Vencidos"), 1)
{
    rgTipoEmpresa = new qv::ui::TRadioGroup(QStringLiteral(" Tipo de Empresa "), this);
    rgTipoEmpresa->setObjectName(QStringLiteral("rgTipoEmpresa"));
    rgTipoEmpresa->SetItems({QStringLiteral("Administrada"), QStringLiteral("Avulsa"), QStringLiteral("Balcão"),
        QStringLiteral("Terceira")});
    rgTipoEmpresa->SetColumns(4);
    rgTipoEmpresa->SetItemIndex(0);
    Linha(QString(), rgTipoEmpresa);
    Periodo(0, 0);
    Monta();
}

void TfrmDlgRelDocumento::Imprimir()
{
    const nc::cdsRelDocumento ds = nc::cdsRelDocumento::De(dmArqConsulta);
    // ItemIndex counts from 0 and the query's codes from 1, so "Balcão", at index 2, goes out as
    // 3. The order of the captions is therefore part of the query's contract.
    const int tipo = rgTipoEmpresa->ItemIndex() + 1;
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().TPEEMPRESA().SetAsInteger(tipo);
        ds.Params().DATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
    });
    if (Vazio(ds, QStringLiteral("Não há dados para filtro informado. Verifique!")))
        return;
    Visualiza({QStringLiteral("TecDocumento.fr3"),
        {{QStringLiteral("Cabecalho"), Sessao.NucRazaoSocial},
            {QStringLiteral("Periodo"),
                QStringLiteral("Tipo de Empresa: ") + rgTipoEmpresa->SelectedCaption() + QStringLiteral(" Período: ")
                    + Data(edtDataInicial->Date()) + QStringLiteral(" a ") + Data(edtDataFinal->Date())},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {}});
}
