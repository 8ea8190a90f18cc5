#pragma once
// What the registry (registry/) offers by name to subsystems that do not link it,
// as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QString>
#include <QVariant>

namespace qv::contratos::cadastro {

// The company search: the chosen company's code and name (in: the current ones,
// kept when nothing is chosen).
struct PesquisaEmpresa {
    static QString Rotina() { return QStringLiteral("PesquisaEmpresa"); }
    int EMPCODIGO = 0;
    QString EMPRAZAOSOCIAL;
    static constexpr auto Entradas()
    {
        return std::tuple{
            Chave("EMPCODIGO", &PesquisaEmpresa::EMPCODIGO), Chave("EMPRAZAOSOCIAL", &PesquisaEmpresa::EMPRAZAOSOCIAL)};
    }
    static constexpr auto Saidas() { return Entradas(); }
};

// The professional search: SELECAO shows the tick column; out the chosen row's
// fields (null when the search has no such field).
struct PesquisaProfissionais {
    static QString Rotina() { return QStringLiteral("PesquisaProfissionais"); }
    bool SELECAO = false;
    QVariant PROCODIGO, PRONOME, PROFANTASIA, PROCNPJ, CLICODIGOINTEGRA;
    static constexpr auto Entradas() { return std::tuple{Chave("SELECAO", &PesquisaProfissionais::SELECAO)}; }
    static constexpr auto Saidas()
    {
        using P = PesquisaProfissionais;
        return std::tuple{Chave("PROCODIGO", &P::PROCODIGO), Chave("PRONOME", &P::PRONOME),
            Chave("PROFANTASIA", &P::PROFANTASIA), Chave("PROCNPJ", &P::PROCNPJ),
            Chave("CLICODIGOINTEGRA", &P::CLICODIGOINTEGRA)};
    }
};

} // namespace qv::contratos::cadastro
