#pragma once
// Shared libraries the program opens the first time it calls one of their
// functions instead of at start-up: those of features the login does not reach
// (HTTP and SMTP, bar codes, spreadsheets, the spelling dictionary), so that
// the system's loader neither maps nor relocates them, nor what they pull in,
// before the login form shows. The program is not linked against them; the
// functions it calls are defined beside their users with the library's own
// names and forward to the library's (platform/net/curl.cpp, ...).
#include <QString>

#include <mutex>

namespace qv::sys {

class BibliotecaSobDemanda {
public:
    // arquivo: the library's file name as the system's loader finds it (its
    // SONAME, which the build reads from the library it compiled against).
    explicit BibliotecaSobDemanda(const char* arquivo) : m_arquivo(arquivo) { }
    BibliotecaSobDemanda(const BibliotecaSobDemanda&) = delete;
    BibliotecaSobDemanda& operator=(const BibliotecaSobDemanda&) = delete;

    // The address of the function `nome`, the library opened at the first call
    // (from any thread). Throws qv::sys::Error naming the library and the
    // system's reason when the library or the function is not there; a later
    // call tries again.
    void* funcao(const char* nome);
    template <typename F> F* funcao(const char* nome) { return reinterpret_cast<F*>(funcao(nome)); }

    const char* arquivo() const { return m_arquivo; }
    // Whether this process has opened it (through this object).
    bool aberta() const;

private:
    const char* m_arquivo;
    mutable std::mutex m_mutex;
    void* m_handle = nullptr;
};

// Whether a shared library whose file name starts with `prefixo` ("libcurl.so")
// is mapped into this process (Linux; false elsewhere): what start-up loaded.
bool BibliotecaMapeada(const char* prefixo);

} // namespace qv::sys
