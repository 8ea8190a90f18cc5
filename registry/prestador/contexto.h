#pragma once
// What the tabs of the provider registry may ask of their form: the provider's
// code, putting it into edit, the showing of a tab (contextoabas.h), and the
// provider's row. The tabs depend on this, not on the form's header; only the
// form includes its tabs.
#include "core/forms/contextoabas.h"

namespace qv::data {
class TDataSource;
} // namespace qv::data

class TContextoPrestador : public TContextoPaginas {
public:
    // The provider's row (the registry module's cdsProfissional, as the form shows it).
    virtual qv::data::TDataSource* Dados() = 0;
};
