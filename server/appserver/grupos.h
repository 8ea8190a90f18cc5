#pragma once
// The method groups of this server, in one list (grupos.cpp). A group is the
// file (or files) of one server class that implement some of its methods, with
// the guards of the providers that file checks; the list names its class and
// the subsystem of the program whose screens call it. The server registers every
// group's methods when it is made and every group's guards when it starts.
//
// A subsystem is served from its first group in the list on: from then on each
// method of the table that it calls has an implementation (the test
// GruposDoServidor.EveryMethodOfAServedSubsystemIsImplemented names the ones that
// have none). The methods of subsystems not served yet are listed here too, and
// their calls answer that they are not available. A subsystem built over several
// steps (finance) is marked as under construction: its groups serve their
// methods while the rest stay listed, and it counts as served once the mark goes.

#include <vector>

namespace qv::appserver {

class MethodRegistry;
class ProviderEngine;

// The program's subsystems, in the order its start-up registers them
// (app/subsistemas.h).
enum class Subsistema { Nucleo, Cadastros, Risco, Medicina, ESocial, Documentos, Financeiro };

// The subsystem's folder ("core", "registry", "risk", "medicine", "esocial",
// "documents", "finance") and its name in messages ("financeiro").
const char* pastaDoSubsistema(Subsistema s);
const char* nomeDoSubsistema(Subsistema s);

struct GrupoDeMetodos {
    const char* nome; // the file: "clinico" is clinico.cpp
    const char* classe; // the server class of its methods
    Subsistema subsistema; // whose screens call them
    void (*metodos)(MethodRegistry&); // null: guards only
    void (*guardas)(ProviderEngine&); // null: methods only
};

// A declared method that no group implements yet, of a subsystem not served yet.
struct MetodoPorConstruir {
    Subsistema subsistema;
    const char* classe;
    const char* nome;
};

// Every group, in the order of registration.
const std::vector<GrupoDeMetodos>& gruposDoServidor();
// The declared methods of the subsystems not served yet.
const std::vector<MetodoPorConstruir>& metodosPorConstruir();
// Whether the list has a group of the subsystem and it is not under construction.
bool subsistemaServido(Subsistema s);

// Declares the method table, registers every group's methods (each under its
// group's name) and marks the methods to be built as not available.
void registraMetodos(MethodRegistry& r);
// Sets every group's guards.
void registraGuardas(ProviderEngine& engine);

} // namespace qv::appserver
