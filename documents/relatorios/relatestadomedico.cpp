/*
 * Holds the choices and the print path shared by the sick-note reports. A derived form passes
 * ImprimeAtestados its dataset, its template and whether an empty result is announced; the dataset
 * must have the parameters set there.
 */
#include "documents/relatorios/relatestadomedico.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmDlgAtestados::TfrmDlgAtestados(QWidget* parent, const char* objeto, const QString& titulo)
    : TfrmDlgRelatorio(parent, objeto, titulo, 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTraco;
    empresa = new TEscolhaEmpresa(this, op);
    posto = new TEscolhaPosto(this, empresa);
    Periodo(0, 0);
    Monta();
    empresa->proximo = posto->btnPesqPosto;
}

void TfrmDlgAtestados::ImprimeAtestados(qv::data::TClientDataSet* ds, const QString& modelo, bool checaVazio)
{
    // The list and the ranking take the same parameters.
    using P = nc::cdsFunAtestado::Param;
    // Wraps both the opening and the preview, so a failure in either is told the same way.
    ComAvisoDeErro([&] {
        Abre(ds, [&] {
            qv::data::TParams& p = ds->Params();
            p.ParamByName(P::EMPCODIGO).SetAsInteger(empresa->Codigo());
            p.ParamByName(P::POSCODIGO).SetAsInteger(posto->Codigo());
            // TP follows the post: post 7 sends 7 with TP 1, no post sends 0 with TP 2.
            p.ParamByName(P::TP).SetAsInteger(posto->Codigo() != 0 ? 1 : 2);
            p.ParamByName(P::ATSDATAINICIO).SetAsDate(edtDataInicial->Date());
            p.ParamByName(P::ATSDATAFIM).SetAsDate(edtDataFinal->Date());
        });
        // The return leaves only the lambda, skipping the preview. With checaVazio false, Vazio is
        // not called and an empty result still goes to the template.
        if (checaVazio && Vazio(ds, QStringLiteral("Sem dados para exibir com os filtros informados")))
            return;
        Visualiza(
            {modelo, {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
    });
}

TfrmRelAtestadoMedico::TfrmRelAtestadoMedico(QWidget* parent)
    : TfrmDlgAtestados(parent, "frmRelAtestadoMedico", QStringLiteral("Relatório - Atestado Médico"))
{
}

void TfrmRelAtestadoMedico::Imprimir()
{
    ImprimeAtestados(nc::cdsFunAtestado::De(dmArqConsulta), QStringLiteral("FunAtestado.fr3"), true);
}
