#pragma once
// What core's administration screens (core/admin/) offer by name to the
// subsystems' screens, as typed contracts (core/contratos/contrato.h): the
// master user's consent and the reason of a guarded change.
#include "core/contratos/contrato.h"

#include <QString>

namespace qv::contratos::administracao {

// The consent of a master user of the session's núcleo: true when one consented
// (Sessao.MestreCodigo and Sessao.MestreNome name him).
struct AutenticaUsuarioMaster {
    static QString Rotina() { return QStringLiteral("AutenticaUsuarioMaster"); }
    static constexpr auto Entradas() { return std::tuple{}; }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The reason of a guarded change of a company, typed over the pending row of
// dmArqCadastroGeral.cdsMovimentacao: bMotivo true once the server took the row.
struct EmpMovMotivo {
    static QString Rotina() { return QStringLiteral("TfrmEmpMovMotivo"); }
    bool bMotivo = true;
    static constexpr auto Entradas() { return std::tuple{}; }
    static constexpr auto Saidas() { return std::tuple{Chave("bMotivo", &EmpMovMotivo::bMotivo)}; }
};

} // namespace qv::contratos::administracao
