#pragma once
// What the medicine subsystem (medicine/) offers by name to the registry and
// others that do not link it, as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QDate>
#include <QString>

namespace qv::contratos::medicina {

// The exam search: the chosen exam's code and trade name.
struct PesquisaExame {
    static QString Rotina() { return QStringLiteral("PesquisaExame"); }
    int EXACODIGO = 0;
    QString EXANOMECOMERCIAL;
    static constexpr auto Entradas() { return std::tuple{}; }
    static constexpr auto Saidas()
    {
        return std::tuple{
            Chave("EXACODIGO", &PesquisaExame::EXACODIGO), Chave("EXANOMECOMERCIAL", &PesquisaExame::EXANOMECOMERCIAL)};
    }
};

// The external-attendance dialog over the company module's cdsAtendimentoExterno,
// which it applies itself: the company, the dates it proposes and whether the
// current row is edited (EDICAO) or a new one made.
struct AtendimentoExterno {
    static QString Rotina() { return QStringLiteral("TfrmAtendimentoExterno"); }
    int EMPCODIGO = 0;
    QDate EXTDATAREALIZACAO;
    QDate EXTDATAVALIDADE;
    bool EDICAO = false;
    static constexpr auto Entradas()
    {
        using A = AtendimentoExterno;
        return std::tuple{Chave("EMPCODIGO", &A::EMPCODIGO), Chave("EXTDATAREALIZACAO", &A::EXTDATAREALIZACAO),
            Chave("EXTDATAVALIDADE", &A::EXTDATAVALIDADE), Chave("EDICAO", &A::EDICAO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

} // namespace qv::contratos::medicina
