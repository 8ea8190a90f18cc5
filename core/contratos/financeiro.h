#pragma once
// What the finance and commercial subsystem (finance/) offers by name to the
// registry and others that do not link it: its billing dialogs, created by class
// name (qv::core::CriaTela) over the row the caller prepared in the company data
// module, and the seller dialog, a typed contract (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QDate>
#include <QLatin1String>
#include <QString>

namespace qv::contratos::financeiro {

// The billing dialogs and the dataset of dmArqAdmCadEmpresa each works on.
inline constexpr QLatin1String TelaEmpExameManut("TfrmEmpExameManut"); // cdsEmpExame
inline constexpr QLatin1String TelaEmpFaturamento("TfrmEmpFaturamento"); // cdsEmpFaturamento
inline constexpr QLatin1String TelaEmpFaturamentoFixo("TfrmEmpFaturamentoFixo"); // cdsEmpFaturamentoFixo
// cdsEmpFatFixoDet open on the item, the new row inserted in cdsEmpFaturamentoFixo.
inline constexpr QLatin1String TelaAjusteFatFixo("TfrmAjusteFatFixo");
inline constexpr QLatin1String TelaGrupoFaturamentoManut("TfrmGrupoFaturamentoManut"); // cdsGrupoFaturamento

// The company and professional search over cdsEmpresaProfissional of dmArqConsulta:
// with OK, its current row is the person chosen (EMPCODIGO, EMPRAZAOSOCIAL; the
// title's origin 1 for a professional, TPEEMPRESA 0, else 2).
inline constexpr QLatin1String TelaEmpresaProfissionalPesquisa("TfrmEmpresaProfissionalPesquisa");

// The seller dialog of a client company over the row prepared in its seller
// list: true when it applied the row or was cancelled; pRetorno explains a refusal.
struct ModalVendedorCliente {
    static QString Rotina() { return QStringLiteral("TfrmVendedorClienteModal.ModalVendedorCliente"); }
    int pEmpCodigo = 0;
    int pNucCodigo = 0;
    QString pRetorno;
    static constexpr auto Entradas()
    {
        return std::tuple{Chave("pEmpCodigo", &ModalVendedorCliente::pEmpCodigo),
            Chave("pNucCodigo", &ModalVendedorCliente::pNucCodigo)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("pRetorno", &ModalVendedorCliente::pRetorno)}; }
};

// "Exportar para o Financeiro" of the billing import (TfrmFatFinanceiro): the
// invoice just printed for the company and period, imported into the company's
// billing (dmArqCadastroGeral.cdsFatFinanceiro, which the caller opened with
// EMPCODIGO and FATTIPO 1) from the invoice's datasets of the query module, and
// the billed value recorded in the company's billing control. pOrigem: 1 the
// monthly invoice of an administered company, 2 the one-off invoice of a
// walk-in company. False when the server refused the billing (the data module
// told why): nothing of it stays and no billing control is written.
struct ExportarParaFinanceiro {
    static QString Rotina() { return QStringLiteral("TfrmFatFinanceiro.ExportarParaFinanceiro"); }
    int EMPCODIGO = 0;
    QDate DATAINICIAL;
    QDate DATAFINAL;
    int pOrigem = 2;
    static constexpr auto Entradas()
    {
        return std::tuple{Chave("pEmpCodigo", &ExportarParaFinanceiro::EMPCODIGO),
            Chave("pDataInicial", &ExportarParaFinanceiro::DATAINICIAL),
            Chave("pDataFinal", &ExportarParaFinanceiro::DATAFINAL),
            Chave("pOrigem", &ExportarParaFinanceiro::pOrigem)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

} // namespace qv::contratos::financeiro
