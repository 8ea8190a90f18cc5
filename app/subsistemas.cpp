/*
 * Gathers the subsystems' registrations behind one call, shared by the program's start-up and the
 * test fixtures, with a process-wide flag to run them once.
 */
#include "app/subsistemas.h"

#include "core/main/subsistema.h"
#include "documents/subsistema.h"
#include "esocial/subsistema.h"
#include "finance/subsistema.h"
#include "medicine/subsistema.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

namespace qv::app {

void RegistraSubsistemas()
{
    static bool feito = false;
    if (feito)
        return;
    // Set before the registrations, so a call made from inside one returns at once instead of
    // recursing.
    feito = true;
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::risk::RegistraSubsistema();
    qv::medicine::RegistraSubsistema();
    qv::esocial::RegistraSubsistema();
    qv::documents::RegistraSubsistema();
    qv::finance::RegistraSubsistema();
}

} // namespace qv::app
