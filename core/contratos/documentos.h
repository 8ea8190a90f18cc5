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

// The rich-text editor on a model's RTF: TEXTO in, and out again as the editor
// leaves it (the edited RTF on a save, the same text otherwise). True in both cases.
struct EditarTextoRico {
    static QString Rotina() { return QStringLiteral("TRichEditor.EditarTexto"); }
    QString TEXTO;
    static constexpr auto Entradas() { return std::tuple{Chave("TEXTO", &EditarTextoRico::TEXTO)}; }
    static constexpr auto Saidas() { return std::tuple{Chave("TEXTO", &EditarTextoRico::TEXTO)}; }
};

} // namespace qv::contratos::documentos
