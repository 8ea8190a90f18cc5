/*
 * Runs the cdsRelExaCliAnamnese query for one company and one period and shows the rows in a
 * report. The constructor sets up the company choice and the dates; Imprimir reads both, sorts the
 * result and stops with a message when Vazio finds nothing.
 */
#include "documents/relatorios/dlgrelexaclianamnese.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmDlgRelExaCliiAnamnese::TfrmDlgRelExaCliiAnamnese(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmDlgRelExaCliiAnamnese", QStringLiteral("Exames Clinicos sem Anamnese"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.codigo = true;
    op.modulo = ChecaModulo::Medicina;
    op.avisoModulo = Aviso::ErroAtencao;
    op.checaSoNaPesquisa = true;
    empresa = new TEscolhaEmpresa(this, op);
    Periodo(0, 0);
    Monta();
    // The pointer is copied as it stands here, so this line has to follow whatever creates the
    // date field.
    empresa->proximo = edtDataInicial;
}

void TfrmDlgRelExaCliiAnamnese::Imprimir()
{
    using C = nc::cdsRelExaCliAnamnese::Campo;
    const nc::cdsRelExaCliAnamnese ds = nc::cdsRelExaCliAnamnese::De(dmArqConsulta);
    Abre(ds, [&] {
        ds.Params().EMPCODIGO().SetAsInteger(empresa->Codigo());
        ds.Params().DATAINICIO().SetAsDate(edtDataInicial->Date());
        ds.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
    });
    // Sorts by SETNOME and, within it, by FUNNOME, before the report reads the rows.
    ds->SetIndexFieldNames(QString(C::SETNOME) + QLatin1Char(';') + QString(C::FUNNOME));
    if (Vazio(ds, QStringLiteral("Não Existe Exames para o período especificado!"), Aviso::ErroAtencao))
        return;
    Visualiza({QStringLiteral("Exaclinicoamnese.fr3"),
        {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Empresa"), empresa->edtEmpresa->text()},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {}});
}
