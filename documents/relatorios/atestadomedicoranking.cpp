#include "documents/relatorios/atestadomedicoranking.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmAtestadoMedicoRanking::TfrmAtestadoMedicoRanking(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmAtestadoMedicoRanking", QStringLiteral("Ranking de Atestado Médico"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTraco;
    empresa = new TEscolhaEmpresa(this, op);
    posto = new TEscolhaPosto(this, empresa);
    Periodo(0, 0);
    Monta();
    empresa->proximo = posto->btnPesqPosto;
}

void TfrmAtestadoMedicoRanking::Imprimir()
{
    ComAvisoDeErro([this] {
        const nc::cdsFunAtestadoRank ds = nc::cdsFunAtestadoRank::De(dmArqConsulta);
        Abre(ds, [&] {
            ds.Params().EMPCODIGO().SetAsInteger(empresa->Codigo());
            ds.Params().POSCODIGO().SetAsInteger(posto->Codigo());
            ds.Params().TP().SetAsInteger(posto->Codigo() != 0 ? 1 : 2);
            ds.Params().ATSDATAINICIO().SetAsDate(edtDataInicial->Date());
            ds.Params().ATSDATAFIM().SetAsDate(edtDataFinal->Date());
        });
        Visualiza({QStringLiteral("FunAtestadoRanking.fr3"),
            {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
    });
}
