#pragma once
// The administration screens' registration: called by the core's entry point.
namespace qv::core {
void RegistraAdministracao();
}
