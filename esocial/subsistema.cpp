#include "esocial/subsistema.h"

namespace qv::esocial {

void RegistraSubsistema()
{
    // Nothing registered yet: screens, routines and data modules are added here.
}

} // namespace qv::esocial
