/*
 * Guards and reopen sequences over a client dataset. The three readers accept a null pointer; the
 * two reopeners use the pointer at once and need a real dataset.
 */
#include "platform/data/datasethelpers.h"

#include "platform/data/dataset.h"

namespace qv::data {

bool Editando(const TClientDataSet* ds)
{
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

bool TemLinhas(const TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

QVariant ValorAtual(const TClientDataSet* ds, QLatin1String campo)
{
    // The test comes first, so FieldByName is reached only with a row to read.
    if (!TemLinhas(ds))
        return {};
    return ds->FieldByName(campo)->Value();
}

void Reabre(TClientDataSet* ds, std::initializer_list<ValorParametro> parametros)
{
    ds->Close();
    for (const ValorParametro& p : parametros)
        ds->Params().ParamByName(p.nome).SetValue(p.valor);
    ds->Open();
}

void ReabreEmTodas(TClientDataSet* ds, std::initializer_list<ValorParametro> parametros)
{
    // Closing comes first, so an unknown name leaves the dataset closed, with the parameters
    // listed before it already changed.
    ds->Close();
    TParams& params = ds->Params();
    for (const ValorParametro& p : parametros) {
        bool achou = false;
        for (int i = 0; i < params.Count(); ++i)
            if (params[i].Name.compare(p.nome, Qt::CaseInsensitive) == 0) {
                params[i].SetValue(p.valor);
                achou = true;
            }
        if (!achou)
            params.ParamByName(p.nome); // raises, naming the parameter
    }
    ds->Open();
}

} // namespace qv::data
