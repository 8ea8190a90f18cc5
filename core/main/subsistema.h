#pragma once
// The application core's entry point: start-up calls it first, before the other
// subsystems' entry points. It registers the core's routines, its shared objects
// under their start-up status lines (the three default forms) and the report
// datasets of its modules.

namespace qv::core {

void RegistraSubsistema();

} // namespace qv::core
