#include "documents/relatorios/relatestadomedico.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmRelAtestadoMedico::TfrmRelAtestadoMedico(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelAtestadoMedico", QStringLiteral("Relatório - Atestado Médico"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTraco;
    empresa = new TEscolhaEmpresa(this, op);
    posto = new TEscolhaPosto(this, empresa);
    Periodo(0, 0);
    Monta();
    empresa->proximo = posto->btnPesqPosto;
}

void TfrmRelAtestadoMedico::Imprimir()
{
    ComAvisoDeErro([this] {
        const nc::cdsFunAtestado ds = nc::cdsFunAtestado::De(dmArqConsulta);
        Abre(ds, [&] {
            ds.Params().EMPCODIGO().SetAsInteger(empresa->Codigo());
            ds.Params().POSCODIGO().SetAsInteger(posto->Codigo());
            ds.Params().TP().SetAsInteger(posto->Codigo() != 0 ? 1 : 2);
            ds.Params().ATSDATAINICIO().SetAsDate(edtDataInicial->Date());
            ds.Params().ATSDATAFIM().SetAsDate(edtDataFinal->Date());
        });
        if (Vazio(ds, QStringLiteral("Sem dados para exibir com os filtros informados")))
            return;
        Visualiza({QStringLiteral("FunAtestado.fr3"),
            {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
    });
}
