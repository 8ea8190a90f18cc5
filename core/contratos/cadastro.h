#pragma once
// What the registry (registry/) offers by name to subsystems that do not link it,
// as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QJsonObject>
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

// --- The registry's imports and lookups ------------------------------------------

// Routines without values (RegistraRotina / ExecutaRotina of core/registro/telas.h,
// the menus' kind): only their names.
// The employee import of the employee register's "Importar": the access question,
// the file, the progress window and the result are the routine's.
struct ImportacaoFuncionarios {
    static QString Rotina() { return QStringLiteral("TfrmFuncionarioCadastro.ExecutarImportacao"); }
};
// The job-history import of the employee register's "Importar" (job-history menu).
struct ImportacaoLocacao {
    static QString Rotina() { return QStringLiteral("TfrmFuncionarioCadastro.ImportarLocacao"); }
};

// The exam import into one client (EMPCODIGO) from the sheet ARQUIVO; out the
// result text and the log's path when one was written.
struct ImportacaoExames {
    static QString Rotina() { return QStringLiteral("TImportacaoFuncionario.ImportarPlanilha.Exames"); }
    int USUCODIGO = 0, CLICODIGO = 0, NUCCODIGO = 0, EMPCODIGO = 0;
    QString ARQUIVO;
    QString RETORNO, LOG;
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

// The client import from the sheet ARQUIVO; out the result text.
struct ImportacaoClientes {
    static QString Rotina() { return QStringLiteral("TImportacaoCliente.ImportarPlanilha"); }
    int NUCCODIGO = 0, USUCODIGO = 0;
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

// The provider import from the sheet ARQUIVO; out the result text.
struct ImportacaoPrestadores {
    static QString Rotina() { return QStringLiteral("TImportacaoPrestador.ImportarPlanilha"); }
    int CLICODIGO = 0, NUCCODIGO = 0;
    QString ARQUIVO;
    QString RETORNO;
    static constexpr auto Entradas()
    {
        using I = ImportacaoPrestadores;
        return std::tuple{
            Chave("CLICODIGO", &I::CLICODIGO), Chave("NUCCODIGO", &I::NUCCODIGO), Chave("ARQUIVO", &I::ARQUIVO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("RETORNO", &ImportacaoPrestadores::RETORNO)}; }
};

// The CNPJ lookup of the company registry: out the typed CNPJ (digits) and the
// company's public data in TCliente's JSON form (registry/cnpj/cliente.h).
struct ConsultaCNPJ {
    static QString Rotina() { return QStringLiteral("ConsultaCNPJ"); }
    QString CNPJ;
    QJsonObject JSON;
    static constexpr auto Entradas() { return std::tuple{}; }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa()
    {
        return std::tuple{Chave("CNPJ", &ConsultaCNPJ::CNPJ), Chave("JSON", &ConsultaCNPJ::JSON)};
    }
};

// A new CNAE code from the CNAE register (the CNAE search's "Incluir").
struct CriarCNAE {
    static QString Rotina() { return QStringLiteral("TfrmCnaeCadastro.CriarCNAE"); }
    QString CNACODIGO;
    static constexpr auto Entradas() { return std::tuple{}; }
    static constexpr auto Saidas() { return std::tuple{Chave("CNACODIGO", &CriarCNAE::CNACODIGO)}; }
};

// A new work post of the company EMPCODIGO from the client registry's dialog.
struct CriarPostoTrabalho {
    static QString Rotina() { return QStringLiteral("TfrmPostoTrabalhoManut.CriarPostoTrabalho"); }
    int EMPCODIGO = 0;
    int POSCODIGO = -1;
    static constexpr auto Entradas() { return std::tuple{Chave("EMPCODIGO", &CriarPostoTrabalho::EMPCODIGO)}; }
    static constexpr auto Saidas() { return std::tuple{Chave("POSCODIGO", &CriarPostoTrabalho::POSCODIGO)}; }
};

} // namespace qv::contratos::cadastro
