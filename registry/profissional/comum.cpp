/*
 * Sets one dataset parameter by name; the name is converted from Latin-1 to QString.
 */
#include "registry/profissional/comum.h"

#include "platform/data/dataset.h"

namespace qv::registry {

void DefineParametro(qv::data::TClientDataSet* ds, const char* nome, const QVariant& valor)
{
    ds->Params().ParamByName(QString::fromLatin1(nome)).SetValue(valor);
}

} // namespace qv::registry
