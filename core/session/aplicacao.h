#pragma once
// The application's end request (the VCL's Application.Terminate): the request
// is remembered, every modal dialog open is cancelled, and the main loop ends
// when it runs (or at once, when it is running). Start-up looks at Terminated()
// after its steps and does not enter the loop when the end was asked for.
#include <functional>

namespace Aplicacao {

void Terminate();
bool Terminated();
// The main loop has started (start-up calls it just before exec()).
void MarcaLacoPrincipal(bool rodando);
// Tests: forget a request and watch new ones.
void ReiniciaTerminate();

// Hourglass helpers used by the login and reconnection (no-ops without a GUI).
void CursorEspera();
void CursorPadrao();
// Lets pending window messages run (Application.ProcessMessages).
void ProcessMessages();

} // namespace Aplicacao
