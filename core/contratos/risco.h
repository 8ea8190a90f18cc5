#pragma once
// What the risk-analysis subsystem (risk/) offers by name to the registry and
// others that do not link it, as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QString>

namespace qv::contratos::risco {

// The risk-analysis editor on one analysis of a company: TIPOPARAMETRO and TP1
// choose how the analysis is read, MODO 1 opens it for editing.
struct AbreAnaliseRisco {
    static QString Rotina() { return QStringLiteral("AbreAnaliseRisco"); }
    int TIPOPARAMETRO = 0;
    int EMPCODIGO = 0;
    int USUCODIGO = 0;
    int ANACODIGO = 0;
    int TP1 = 0;
    QString POSNOME;
    int MODO = 0;
    static constexpr auto Entradas()
    {
        using A = AbreAnaliseRisco;
        return std::tuple{Chave("TIPOPARAMETRO", &A::TIPOPARAMETRO), Chave("EMPCODIGO", &A::EMPCODIGO),
            Chave("USUCODIGO", &A::USUCODIGO), Chave("ANACODIGO", &A::ANACODIGO), Chave("TP1", &A::TP1),
            Chave("POSNOME", &A::POSNOME), Chave("MODO", &A::MODO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The complete generation of a company's risk analysis (its sectors and, for a
// new analysis, the analysis itself); pRetorno explains a refusal.
struct ConfEmpresa {
    static QString Rotina() { return QStringLiteral("ConfEmpresa"); }
    int pEmpCodigo = 0;
    bool pNovaAnalise = false;
    bool pGerarSetor = false;
    QString pCNPJPosto;
    int pPostoLocalAmbiente = 0;
    QString pPostoCodLotacao;
    QString pAssina;
    QString pRetorno;
    static constexpr auto Entradas()
    {
        using C = ConfEmpresa;
        return std::tuple{Chave("pEmpCodigo", &C::pEmpCodigo), Chave("pNovaAnalise", &C::pNovaAnalise),
            Chave("pGerarSetor", &C::pGerarSetor), Chave("pCNPJPosto", &C::pCNPJPosto),
            Chave("pPostoLocalAmbiente", &C::pPostoLocalAmbiente), Chave("pPostoCodLotacao", &C::pPostoCodLotacao),
            Chave("pAssina", &C::pAssina)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("pRetorno", &ConfEmpresa::pRetorno)}; }
};

// A new risk of a GHE in the risk dialog ("Manutenção - Riscos"): true once the
// dialog was shown, saved or not.
struct IncluirRisco {
    static QString Rotina() { return QStringLiteral("TfrmAnaliseRiscoCadRisco.IncluirRisco"); }
    int pGHE = 0;
    QString pRetorno;
    static constexpr auto Entradas() { return std::tuple{Chave("pGHE", &IncluirRisco::pGHE)}; }
    static constexpr auto Saidas() { return std::tuple{Chave("pRetorno", &IncluirRisco::pRetorno)}; }
    static constexpr auto Recusa() { return std::tuple{Chave("pRetorno", &IncluirRisco::pRetorno)}; }
};

// A stored risk of a GHE in the risk dialog, its type fixed: false with the
// server's text in pRetorno (and no dialog) when the risk is not there.
struct EditarRisco {
    static QString Rotina() { return QStringLiteral("TfrmAnaliseRiscoCadRisco.EditarRisco"); }
    int pGHE = 0;
    int pRisco = 0;
    int pAgente = 0;
    QString pFonteGeradora;
    QString pRetorno;
    static constexpr auto Entradas()
    {
        using E = EditarRisco;
        return std::tuple{Chave("pGHE", &E::pGHE), Chave("pRisco", &E::pRisco), Chave("pAgente", &E::pAgente),
            Chave("pFonteGeradora", &E::pFonteGeradora)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("pRetorno", &EditarRisco::pRetorno)}; }
};

} // namespace qv::contratos::risco
