#pragma once
// The entry point of this subsystem (Registry: client companies, employees, providers, núcleos and their searches and
// imports): start-up calls it once, in the program's fixed order, before anything is created. It registers the
// subsystem's screens by class name, its routines, its data modules under their
// start-up status lines and its report datasets.

namespace qv::registry {

void RegistraSubsistema();

} // namespace qv::registry
