/*
 * Asks for a company and a period and prints the certificates report from a data set that belongs
 * to the report module itself.
 */
#include "documents/relatorios/relcertificadovencido.h"

#include "core/report/dmarqrelatoriofast.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

TfrmRelCertificadoVencido::TfrmRelCertificadoVencido(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelCertificadoVencido", QStringLiteral("Certificados Vencidos"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.contrato = true;
    op.limpar = true;
    empresa = new TEscolhaEmpresa(this, op);
    Periodo(0, 30);
    Monta();
}

void TfrmRelCertificadoVencido::Imprimir()
{
    using P = ParamRelatorio;
    // The query runs inside the callback because its data set exists only in the module received
    // there. Company 8 sends TP1 1 and EMPCODIGO 8; no company sends 2 and 0. The callback returns
    // false when there are no rows.
    Visualiza({QStringLiteral("RelCertificadoVencido.fr3"), {}, {}}, [this](TdmArqRelatorioFast* m) {
        qv::data::TClientDataSet* ds = m->cdsCertVencido;
        Abre(ds, [&] {
            ds->Params().ParamByName(QStringLiteral("TP1")).SetAsInteger(empresa->Codigo() != 0 ? 1 : 2);
            ds->Params().ParamByName(P::EMPCODIGO).SetAsInteger(empresa->Codigo());
            ds->Params().ParamByName(P::DATAINI).SetAsDate(edtDataInicial->Date());
            ds->Params().ParamByName(P::DATAFIM).SetAsDate(edtDataFinal->Date());
        });
        return !Vazio(ds, QStringLiteral("Não existe dados para exibir"), Aviso::ErroAtencao);
    });
}
