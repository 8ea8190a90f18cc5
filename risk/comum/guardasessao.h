#pragma once
// Runs a piece of work in a company's núcleo and customer: the session's
// núcleo and customer codes are saved on construction, replaced by the
// company's, and put back when the guard goes out of scope, an exception
// included. The analysis editor, the analysis list's "Novo" and the PCMSO
// editor open under one.
#include "core/session/sessao.h"

namespace qv::risk {

class GuardaSessaoNucleo {
public:
    GuardaSessaoNucleo(int nucCodigo, int cliCodigo) : FNucCodigo(Sessao.NucCodigo), FCliCodigo(Sessao.CliCodigo)
    {
        Sessao.NucCodigo = nucCodigo;
        Sessao.CliCodigo = cliCodigo;
    }
    ~GuardaSessaoNucleo()
    {
        Sessao.NucCodigo = FNucCodigo;
        Sessao.CliCodigo = FCliCodigo;
    }
    GuardaSessaoNucleo(const GuardaSessaoNucleo&) = delete;
    GuardaSessaoNucleo& operator=(const GuardaSessaoNucleo&) = delete;

private:
    int FNucCodigo;
    int FCliCodigo;
};

} // namespace qv::risk
