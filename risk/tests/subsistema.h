#pragma once
// The risk subsystem's entry point, run once in a test program (it registers the
// data modules for start-up and the routines by name).
#include "risk/subsistema.h"

namespace risktest {

inline void RegistraSubsistemaUmaVez()
{
    static bool feito = false;
    if (!feito)
        qv::risk::RegistraSubsistema();
    feito = true;
}

} // namespace risktest
