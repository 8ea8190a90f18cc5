#pragma once
// Small helpers shared by the professional and provider screens: dataset
// parameters set by name, the list of the units of the federation, the search
// text read as a code and the edit-state test. The reopen and the edit-state
// test are platform/data's (datasethelpers.h), named here for the screens that
// still call them by these names.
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

using ParametroDataSet = std::pair<const char*, QVariant>;

// Closes the dataset, sets each parameter (the first of its name) and opens it.
using qv::data::Reabre;
// Sets one parameter by name.
void DefineParametro(qv::data::TClientDataSet* ds, const char* nome, const QVariant& valor);
// The 27 units of the federation, "AC" to "TO".
QStringList UnidadesFederacao();
// The search text as an integer code; 0 when it is not one.
int TextoComoCodigo(const QString& texto);
// Whether the dataset is being edited or inserted (qv::data::Editando).
inline bool EmEdicao(const qv::data::TClientDataSet* ds)
{
    return qv::data::Editando(ds);
}

} // namespace qv::registry
