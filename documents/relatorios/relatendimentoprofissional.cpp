/*
 * Prints the attendances of one provider over a period. Imprimir hands Visualiza the template with
 * its variables and a callback that opens the data and reports whether there are rows.
 */
#include "documents/relatorios/relatendimentoprofissional.h"

#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

TfrmRelAtendimentoProfissional::TfrmRelAtendimentoProfissional(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelAtendimentoProfissional", QStringLiteral("Relatório de Atendimento"), 3001009)
{
    prestador = new TEscolhaPrestador(this, false);
    Periodo(0, 0);
    Monta();
    prestador->proximo = edtDataInicial;
}

void TfrmRelAtendimentoProfissional::Imprimir()
{
    using P = ParamRelatorio;
    // Code 0 means no provider was chosen; nothing is opened then.
    if (prestador->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Selecione o Prestador"));
        return;
    }
    Visualiza({QStringLiteral("ProHorarioAtendimento.fr3"),
                  {{QStringLiteral("Data"), QStringLiteral("Periodo: ") + PeriodoTexto()},
                      {QStringLiteral("Profissional"), prestador->Nome()}, {QStringLiteral("Usuario"), Sessao.UsuNome}},
                  {}},
        [this](TdmArqRelatorioFast* m) {
            // This dataset belongs to the report module that Visualiza passes in, so it is opened
            // inside the callback.
            qv::data::TClientDataSet* ds = m->cdsProHoraAtendimento;
            Abre(ds, [&] {
                ds->Params().ParamByName(P::PROCODIGO).SetAsInteger(prestador->Codigo());
                ds->Params().ParamByName(P::DATAINICIO).SetAsDateTime(edtDataInicial->Date().startOfDay());
                // The limit is the midnight after the final day, so its hours are covered: 31/01
                // sends 01/02 00:00.
                ds->Params().ParamByName(P::DATAFIM).SetAsDateTime(edtDataFinal->Date().addDays(1).startOfDay());
            });
            return !Vazio(ds, QStringLiteral("Não Existe dados para exibir!"));
        });
}
