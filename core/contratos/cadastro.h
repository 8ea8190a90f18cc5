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

// --- The spreadsheet imports the client registry's "Novo" menu starts ---------------------

// The client companies of a spreadsheet, for the núcleo: true when imported;
// RETORNO explains a failure.
struct ImportacaoClientes {
    static QString Rotina() { return QStringLiteral("TImportacaoCliente.ImportarPlanilha"); }
    int NUCCODIGO = 0;
    int USUCODIGO = 0;
    QString ARQUIVO;
    QString RETORNO;
    static constexpr auto Entradas()
    {
        using I = ImportacaoClientes;
        return std::tuple{
            Chave("NUCCODIGO", &I::NUCCODIGO), Chave("USUCODIGO", &I::USUCODIGO), Chave("ARQUIVO", &I::ARQUIVO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("RETORNO", &ImportacaoClientes::RETORNO)}; }
};

// The exams performed by a company's employees, from a spreadsheet: true when
// imported; RETORNO explains a failure, LOG is the log written either way (empty
// when none was).
struct ImportacaoExames {
    static QString Rotina() { return QStringLiteral("TImportacaoFuncionario.ImportarPlanilha.Exames"); }
    int USUCODIGO = 0;
    int CLICODIGO = 0;
    int NUCCODIGO = 0;
    int EMPCODIGO = 0;
    QString ARQUIVO;
    QString RETORNO;
    QString LOG;
    static constexpr auto Entradas()
    {
        using I = ImportacaoExames;
        return std::tuple{Chave("USUCODIGO", &I::USUCODIGO), Chave("CLICODIGO", &I::CLICODIGO),
            Chave("NUCCODIGO", &I::NUCCODIGO), Chave("EMPCODIGO", &I::EMPCODIGO), Chave("ARQUIVO", &I::ARQUIVO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa()
    {
        return std::tuple{Chave("RETORNO", &ImportacaoExames::RETORNO), Chave("LOG", &ImportacaoExames::LOG)};
    }
};

} // namespace qv::contratos::cadastro
