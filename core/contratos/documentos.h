#pragma once
// What the documents subsystem (documents/) offers by name to the registry and
// others that do not link it, as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QString>

namespace qv::contratos::documentos {

// The signature management of a stored PDF file: the professionals who sign it.
struct RelacionarProfissionalAssinatura {
    static QString Rotina() { return QStringLiteral("RelacionarProfissionalAssinatura"); }
    int pArqCodigo = 0;
    static constexpr auto Entradas()
    {
        return std::tuple{Chave("pArqCodigo", &RelacionarProfissionalAssinatura::pArqCodigo)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

} // namespace qv::contratos::documentos
