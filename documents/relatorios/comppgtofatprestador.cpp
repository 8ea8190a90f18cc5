/*
 * Prints payment against billing for one provider, one company or both, over a period. The
 * constructor builds the two choosers and the dates and chains the focus from one to the next.
 * Imprimir turns the choices into query parameters, opens cdsPrestadorCliente and previews one of
 * two templates; whenever a company is chosen, it decides both the header and the template.
 */
#include "documents/relatorios/comppgtofatprestador.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmCompPgtoFatPrestador::TfrmCompPgtoFatPrestador(QWidget* parent)
    : TfrmDlgRelatorio(
        parent, "frmCompPgtoFatPrestador", QStringLiteral("Pagamento / Faturamento de Prestador de Serviço"), 3001009)
{
    // Each chooser adds its own row when constructed, so the order of creation is the order on
    // screen.
    prestador = new TEscolhaPrestador(this, true);
    TEscolhaEmpresa::Opcoes op;
    op.codigo = true;
    op.modulo = ChecaModulo::Todos;
    op.checaSoNaPesquisa = true;
    op.enviaUsuario = true;
    empresa = new TEscolhaEmpresa(this, op);
    Periodo(30, 0);
    Monta();
    // Linked only now: edtEmpCodigo exists once the company chooser is built with op.codigo, and
    // edtDataInicial once Periodo has run.
    prestador->proximo = empresa->edtEmpCodigo;
    empresa->proximo = edtDataInicial;
}

void TfrmCompPgtoFatPrestador::Imprimir()
{
    if (prestador->Codigo() == 0 && empresa->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Profissional/Empresa Inválido!"));
        return;
    }
    const nc::cdsPrestadorCliente ds = nc::cdsPrestadorCliente::De(dmArqConsulta);
    Abre(ds, [&] {
        // 2 goes with a chosen code, 1 with none: provider 12 without a company sends 2 and 12 for
        // the provider, 1 and 0 for the company.
        ds.Params().TIPOPARAMETRO1().SetAsInteger(prestador->Codigo() != 0 ? 2 : 1);
        ds.Params().PROCODIGO().SetAsInteger(prestador->Codigo());
        ds.Params().TIPOPARAMETRO().SetAsInteger(empresa->Codigo() != 0 ? 2 : 1);
        ds.Params().EMPCODIGO().SetAsInteger(empresa->Codigo());
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().DATAINICIAL().SetAsDate(edtDataInicial->Date());
        ds.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
    });
    const bool porEmpresa = empresa->Codigo() != 0;
    const QString cabecalho = porEmpresa
        ? QString::number(empresa->Codigo()) + QStringLiteral(" - ") + empresa->Razao()
        : QString::number(prestador->Codigo()) + QStringLiteral(" - ") + prestador->Nome();
    Visualiza(
        {porEmpresa ? QStringLiteral("FaturamentoPagamento.fr3") : QStringLiteral("FaturamentoPagamentoPrestador.fr3"),
            {{QStringLiteral("Cabecalho"), cabecalho}, {QStringLiteral("Periodo"), PeriodoTexto()},
                {QStringLiteral("Usuario"), Sessao.UsuNome}},
            {}});
}
