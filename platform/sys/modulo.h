#pragma once
// Modules of the program: code of a feature the login does not reach, built
// with the libraries only it uses (PoDoFo for the PDF signatures, Qt Charts for
// the charts) into a shared module of its own (quilvane_module in
// cmake/Quilvane.cmake), so that the system's loader neither maps nor
// relocates those libraries before the login form shows.
//
// The program carries each module as a resource of the library that offers the
// feature (":/quilvane/modulos/<name>"), as it carries the updater: an
// installation stays one executable, updated as one file, and a module always
// matches the program that carries it. The first call of the feature loads the
// module from memory (a memory file on Linux, a private temporary file where
// that is refused) and takes the table of functions its entry returns; the
// feature's functions forward to that table.
#include <QString>

#include <cstddef>
#include <mutex>

namespace qv::sys {

// What a module's entry returns first: the table's version and size, checked
// against those the program was built with before any function is called.
struct CabecalhoModulo {
    int versao = 0;
    std::size_t tamanho = 0;
};

class ModuloSobDemanda {
public:
    // nome: the module's name ("quilvane_pdf"); recurso: where its bytes are
    // (":/quilvane/modulos/quilvane_pdf", or a file); entrada: the name of its
    // C function returning the table ("quilvane_modulo_pdf").
    ModuloSobDemanda(const char* nome, QString recurso, const char* entrada)
        : m_nome(nome), m_recurso(std::move(recurso)), m_entrada(entrada)
    {
    }
    ModuloSobDemanda(const ModuloSobDemanda&) = delete;
    ModuloSobDemanda& operator=(const ModuloSobDemanda&) = delete;

    // The module's table, loaded at the first call (from any thread). Throws
    // qv::sys::Error naming the module and what failed (not carried, not
    // loadable, no entry, another version); a later call tries again.
    const CabecalhoModulo* tabela(int versao, std::size_t tamanho);
    template <typename T> const T& funcoes()
    {
        return *static_cast<const T*>(static_cast<const void*>(tabela(T::kVersao, sizeof(T))));
    }

    const char* nome() const { return m_nome; }
    // Whether this process has loaded it (through this object).
    bool carregado() const;

private:
    const char* m_nome;
    QString m_recurso;
    const char* m_entrada;
    mutable std::mutex m_mutex;
    const CabecalhoModulo* m_tabela = nullptr;
};

} // namespace qv::sys
