#pragma once
// What the risk-analysis and PCMSO modules share: reopening a dataset on new
// parameter values and reading the current row of a master.
#include "platform/data/dataset.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

namespace qv::risk {

using ParametrosConjunto = std::initializer_list<std::pair<const char*, QVariant>>;

// Closes the dataset, sets the parameters by name (the first of a repeated name)
// and opens it again.
inline void ReabreConjunto(qv::data::TClientDataSet* ds, ParametrosConjunto parametros)
{
    ds->Close();
    for (const auto& [nome, valor] : parametros)
        ds->Params().ParamByName(QLatin1String(nome)).SetValue(valor);
    ds->Open();
}

// A field of the current row; null when the dataset is closed or empty.
inline QVariant ValorLinhaAtual(qv::data::TClientDataSet* ds, const char* campo)
{
    if (!ds->Active() || ds->IsEmpty())
        return {};
    return ds->FieldByName(QLatin1String(campo))->Value();
}

} // namespace qv::risk
