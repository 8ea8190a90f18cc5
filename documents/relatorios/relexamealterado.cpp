/*
 * Builds the selection form and turns its choices into the parameters of cdsExamAlterado,
 * previewed through ExamesAlterados.fr3. The dataset belongs to the report module that Visualiza
 * hands to the callback, which opens it, sorts it and answers whether there is anything to show.
 */
#include "documents/relatorios/relexamealterado.h"

#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

TfrmRelExameAlterado::TfrmRelExameAlterado(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelExameAlterado", QStringLiteral("Exames Alterados"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.codigo = true;
    empresa = new TEscolhaEmpresa(this, op);
    exame = new TEscolhaExame(this);
    Periodo(7, 0);
    chkDemitidos = new qv::ui::TCheckBox(QStringLiteral("Considerar funcionários demitidos"), this);
    chkDemitidos->setObjectName(QStringLiteral("chkDemitidos"));
    Linha(QString(), chkDemitidos);
    Monta();
    empresa->proximo = exame->btnPesqExame;
}

void TfrmRelExameAlterado::Imprimir()
{
    using P = ParamRelatorio;
    Visualiza({QStringLiteral("ExamesAlterados.fr3"), {{QStringLiteral("PERIODO"), PeriodoTexto()}}, {}},
        [this](TdmArqRelatorioFast* m) {
            qv::data::TClientDataSet* ds = m->cdsExamAlterado;
            Abre(ds, [&] {
                qv::data::TParams& p = ds->Params();
                p.ParamByName(P::NUCCODIGO).SetAsInteger(Sessao.NucCodigo);
                p.ParamByName(P::DATAINICIO).SetAsDate(edtDataInicial->Date());
                p.ParamByName(P::DATAFIM).SetAsDate(edtDataFinal->Date());
                // TP1 and TP2 tell whether the code beside them counts: 1 when one was chosen, 2
                // when it is 0. With exam 15 and no company, TP1 is 1 and TP2 is 2. TP3 runs the
                // other way: ticking the box gives 2.
                p.ParamByName(QStringLiteral("TP1")).SetAsInteger(exame->Codigo() != 0 ? 1 : 2);
                p.ParamByName(P::EXACODIGO).SetAsInteger(exame->Codigo());
                p.ParamByName(QStringLiteral("TP2")).SetAsInteger(empresa->Codigo() != 0 ? 1 : 2);
                p.ParamByName(P::EMPCODIGO).SetAsInteger(empresa->Codigo());
                p.ParamByName(QStringLiteral("TP3")).SetAsInteger(chkDemitidos->isChecked() ? 2 : 1);
            });
            ds->SetIndexFieldNames(CampoRelatorio::FUNNOME);
            // An empty result returns false to Visualiza.
            return !Vazio(ds, QStringLiteral("Não existe dados para exibir!"));
        });
}
