#include "documents/subsistema.h"

namespace qv::documents {

void RegistraSubsistema()
{
    // Nothing registered yet: screens, routines and data modules are added here.
}

} // namespace qv::documents
