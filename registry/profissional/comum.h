#pragma once
// Small helpers shared by the professional and provider screens: dataset
// parameters set by name, the list of the units of the federation, the search
// text read as a code and the edit-state test. The reopen and the edit-state
// test are platform/data's (datasethelpers.h), named here for the screens that
// still call them by these names.
#include "core/util/texto.h"
#include "platform/data/datasethelpers.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace qv::data {
class TClientDataSet;
}

namespace qv::registry {

using ParametroDataSet = qv::data::ValorParametro;

// Closes the dataset, sets each parameter (the first of its name) and opens it.
using qv::data::Reabre;
// Sets one parameter by name.
void DefineParametro(qv::data::TClientDataSet* ds, const char* nome, const QVariant& valor);
// The units of the federation and a search text read as a code (core/util/texto.h).
using ::TextoComoCodigo;
using ::UnidadesFederacao;
// Whether the dataset is being edited or inserted (qv::data::Editando).
inline bool EmEdicao(const qv::data::TClientDataSet* ds)
{
    return qv::data::Editando(ds);
}

} // namespace qv::registry
