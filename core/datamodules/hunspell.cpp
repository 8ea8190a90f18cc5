// libhunspell, opened when the spelling dictionary first loads
// (platform/sys/biblioteca.h): the C functions corretor.cpp calls, each
// forwarding to the library's own.
#include "platform/sys/biblioteca.h"

#include <hunspell/hunspell.h>

namespace {

// A function-local static is built on the first call, and C++ makes that safe when two threads
// arrive at once, which matters because the dictionary may load on a worker thread.
qv::sys::BibliotecaSobDemanda& bibliotecaHunspell()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_HUNSPELL_SONAME);
    return b;
}

} // namespace

// decltype(nome) takes the pointer type from the header's own declaration, and #nome gives the
// symbol to look up. The static f keeps the result, so each function is looked up once.
#define QV_HUNSPELL(tipo, nome, parametros, argumentos)                                                                \
    tipo nome parametros                                                                                               \
    {                                                                                                                  \
        static auto* const f = bibliotecaHunspell().funcao<decltype(nome)>(#nome);                                     \
        return f argumentos;                                                                                           \
    }

extern "C" {

// The parameter and argument lists carry their own parentheses, so the body here becomes return
// f(affpath, dpath).
QV_HUNSPELL(Hunhandle*, Hunspell_create, (const char* affpath, const char* dpath), (affpath, dpath))
QV_HUNSPELL(void, Hunspell_destroy, (Hunhandle * pHunspell), (pHunspell))
QV_HUNSPELL(int, Hunspell_spell, (Hunhandle * pHunspell, const char* word), (pHunspell, word))
QV_HUNSPELL(char*, Hunspell_get_dic_encoding, (Hunhandle * pHunspell), (pHunspell))
QV_HUNSPELL(int, Hunspell_suggest, (Hunhandle * pHunspell, char*** slst, const char* word), (pHunspell, slst, word))
QV_HUNSPELL(void, Hunspell_free_list, (Hunhandle * pHunspell, char*** slst, int n), (pHunspell, slst, n))

} // extern "C"

#undef QV_HUNSPELL
