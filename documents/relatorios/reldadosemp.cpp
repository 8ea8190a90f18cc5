/*
 * Prints a one-company report from five data sets of the company module. Imprimir requires a
 * company, asks the server for today's date, opens the five sets one after another for the same
 * company code and then shows the template. The sets must be open before Visualiza, which is given
 * only the template's name and the user.
 */
#include "documents/relatorios/reldadosemp.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

namespace ne = catalogo::ArqAdmCadEmpresa;

namespace {

// Finds a data set by module name and set name, so this dialog needs the module's catalogue but
// not its class.
qv::data::TClientDataSet* moduloEmpresa(QLatin1String nome)
{
    return DataSetRelatorio(QStringLiteral("dmArqAdmCadEmpresa"), nome);
}

} // namespace

TfrmRelDadosEmp::TfrmRelDadosEmp(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelDadosEmp", QStringLiteral("Dados da Empresa"), 3001001)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTracoEspacado;
    op.sobreposicao = true;
    empresa = new TEscolhaEmpresa(this, op);
    Monta();
}

void TfrmRelDadosEmp::Imprimir()
{
    if (empresa->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Selecione um Empresa!"));
        return;
    }
    const int codigo = empresa->Codigo();
    // Today comes from the remote server and not from the local clock, so a wrong date on the
    // workstation does not shift the billing periods. The block ends the proxy before the queries
    // start.
    QDate hoje;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        hoje = proxy.AcertaDataHora().date();
    }
    const ne::cdsEmpRel rel(moduloEmpresa(ne::cdsEmpRel::Nome));
    Abre(rel, [&] {
        rel.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        rel.Params().TIPOPARAMETRO().SetAsInteger(3);
        rel.Params().EMPCODIGO().SetAsInteger(codigo);
    });
    const ne::cdsEmpExameRel exames(moduloEmpresa(ne::cdsEmpExameRel::Nome));
    Abre(exames, [&] { exames.Params().EMPCODIGO().SetAsInteger(codigo); });
    const ne::cdsEmpFaturamentoRel fat(moduloEmpresa(ne::cdsEmpFaturamentoRel::Nome));
    Abre(fat, [&] {
        fat.Params().EMPCODIGO().SetAsInteger(codigo);
        // On 30 June of a common year, 90 days back is 1 April, and the 180 days used for the last
        // set reach 1 January.
        fat.Params().DATAINICIAL().SetAsDate(hoje.addDays(-90));
        fat.Params().DATAFINAL().SetAsDate(hoje);
    });
    const ne::cdsEmpFaturamentoFixo fixo(moduloEmpresa(ne::cdsEmpFaturamentoFixo::Nome));
    Abre(fixo, [&] { fixo.Params().EMPCODIGO().SetAsInteger(codigo); });
    const ne::cdsEmpContFaturamentoRel cont(moduloEmpresa(ne::cdsEmpContFaturamentoRel::Nome));
    Abre(cont, [&] {
        cont.Params().EMPCODIGO().SetAsInteger(codigo);
        cont.Params().DATAINICIAL().SetAsDate(hoje.addDays(-180));
        cont.Params().DATAFINAL().SetAsDate(hoje);
    });
    Visualiza({QStringLiteral("DadosEmpresa.fr3"), {{QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
}
