#pragma once
// The program's start-up calls every subsystem's entry point once, in this
// fixed order: the application core, registry, risk analysis, occupational
// medicine, eSocial, documents, finance. A second call does nothing.

namespace qv::app {

void RegistraSubsistemas();

} // namespace qv::app
