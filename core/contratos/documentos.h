#pragma once
// What the documents subsystem (documents/) offers by name to the registry and
// others that do not link it, as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QDate>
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

// The performed exams of one company in a period, grouped by exam, as the billing
// screens drive TfrmRelExameRealizado without showing it: ExaRealizado (the
// billing preview: bFaturamento set; with pGerarPDF the PDF nomeArquivo written
// into caminhoArquivo, replacing one of that name, else the preview; nothing and
// no message for an empty result) or, with bImprimir, its "Imprimir" (the billing
// of third parties: the preview, or the dialog's message for an empty result).
// bGerado: whether a report came out. True unless the routine failed.
struct ExaRealizado {
    static QString Rotina() { return QStringLiteral("TfrmRelExameRealizado.ExaRealizado"); }
    int EMPCODIGO = 0;
    QString EMPRAZAOSOCIAL;
    QDate DATAINICIAL;
    QDate DATAFINAL;
    bool bFaturamento = false;
    bool bImprimir = false;
    bool pGerarPDF = false;
    QString caminhoArquivo;
    QString nomeArquivo;
    bool bGerado = false;
    static constexpr auto Entradas()
    {
        return std::tuple{Chave("pEmpCodigo", &ExaRealizado::EMPCODIGO),
            Chave("pRazaoSocial", &ExaRealizado::EMPRAZAOSOCIAL), Chave("pDataInicial", &ExaRealizado::DATAINICIAL),
            Chave("pDataFinal", &ExaRealizado::DATAFINAL), Chave("bFaturamento", &ExaRealizado::bFaturamento),
            Chave("bImprimir", &ExaRealizado::bImprimir), Chave("pGerarPDF", &ExaRealizado::pGerarPDF),
            Chave("caminhoArquivo", &ExaRealizado::caminhoArquivo), Chave("nomeArquivo", &ExaRealizado::nomeArquivo)};
    }
    static constexpr auto Saidas() { return std::tuple{Chave("bGerado", &ExaRealizado::bGerado)}; }
};

// The one-off billing report of a walk-in company as the billing preview of
// walk-in companies drives TfrmRelEmpFatAvulso without showing it: with pGerarPDF
// the PDF nomeArquivo written into caminhoArquivo (replacing one of that name),
// else the preview; with bInserirDoc the report also filed in the company's
// documents and the company's billing exported to finance. bGerado: whether a
// report came out ("Sem dados para o faturamento !" is told otherwise).
struct Impressao {
    static QString Rotina() { return QStringLiteral("TfrmRelEmpFatAvulso.Impressao"); }
    int EMPCODIGO = 0;
    QString EMPRAZAOSOCIAL;
    QString EMPCNPJ;
    QDate DATAINICIAL;
    QDate DATAFINAL;
    bool bInserirDoc = false;
    bool pGerarPDF = false;
    QString caminhoArquivo;
    QString nomeArquivo;
    bool bGerado = false;
    static constexpr auto Entradas()
    {
        return std::tuple{Chave("pEmpCodigo", &Impressao::EMPCODIGO), Chave("pRazaoSocial", &Impressao::EMPRAZAOSOCIAL),
            Chave("pCNPJ", &Impressao::EMPCNPJ), Chave("pDataInicial", &Impressao::DATAINICIAL),
            Chave("pDataFinal", &Impressao::DATAFINAL), Chave("bInserirDoc", &Impressao::bInserirDoc),
            Chave("pGerarPDF", &Impressao::pGerarPDF), Chave("caminhoArquivo", &Impressao::caminhoArquivo),
            Chave("nomeArquivo", &Impressao::nomeArquivo)};
    }
    static constexpr auto Saidas() { return std::tuple{Chave("bGerado", &Impressao::bGerado)}; }
};

} // namespace qv::contratos::documentos
