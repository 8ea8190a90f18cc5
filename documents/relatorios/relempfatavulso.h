#pragma once
// "Relatório de Faturamento Avulso": for one walk-in company (billed per service)
// and a period, the one-off exams per employee, the billing additionals, the
// services and the one-off exam totals, with the grand total. The billing
// preview of walk-in companies drives it without showing it (Impressao), and may
// file the report in the company's documents and export the billing to finance.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::contratos::documentos {
struct Impressao;
}

class TfrmRelEmpFatAvulso : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelEmpFatAvulso(QWidget* parent = nullptr);

    TEscolhaEmpresa* empresa = nullptr; // edtEmpresa: code, " - ", razão social
    QString sFantasia; // the company's trade name, from the search
    QString EMPCNPJ; // 14 digits, from the search or the caller
    // File the report in the company's documents and export the billing; set
    // only by callers.
    bool bInserirDoc = false;

    // "Imprimir": the preview.
    void Imprimir() override;
    // The same report for callers: with pGerarPDF the PDF nomeArquivo in the
    // folder caminhoArquivo (replaced), else the preview; then, with bInserirDoc,
    // filed and exported. Whether a report came out.
    bool Impressao(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo);

    // The filed document's description: "Fatura - " and the months of the period
    // ("mar/2021 á mai/2021", or the one month).
    static QString DescricaoDocumento(const QDate& inicio, const QDate& fim);
    // The invoice's sets of a company and period opened (the exams, the
    // additionals, the services and the exams' totals); its grand total.
    static double AbreFatura(int codigo, const QDate& inicio, const QDate& fim);
    // The billing preview's way in (the form created, shown and hidden, the
    // company, CNPJ, period and filing set, Impressao, the form closed).
    static bool ImpressaoContrato(qv::contratos::documentos::Impressao& c);

    // The filing of an invoice: the prepared report written again as PDF under
    // the temporary folder (a folder of its own), filed in the company's
    // documents, and the company's billing opened for the import
    // (dmArqCadastroGeral.cdsFatFinanceiro, FATTIPO 1).
    static void ArquivaFatura(TdmArqRelatorioFast* m, int codigo, const QString& sufixo, const QString& arquivoZip,
        const QDate& inicio, const QDate& fim);

private:
    bool imprime(const QString& pdf);
    // Files the prepared report (a copy under the temporary folder) and exports
    // the company's billing to finance.
    void insereDocumento(TdmArqRelatorioFast* m);
};
