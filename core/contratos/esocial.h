#pragma once
// What the eSocial subsystem (esocial/) offers by name to the others that do not
// link it, as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QString>

namespace qv::contratos::esocial {

// The import of a company's S-1060 environment files: the screen shown modally
// for the company given.
struct ImportaS1060 {
    static QString Rotina() { return QStringLiteral("ImportaS1060"); }
    int EMPCODIGO = 0;
    static constexpr auto Entradas() { return std::tuple{Chave("EMPCODIGO", &ImportaS1060::EMPCODIGO)}; }
    static constexpr auto Saidas() { return std::tuple{}; }
};

} // namespace qv::contratos::esocial
