#pragma once
// "Relatório de Faturamento Mensal": what an administered company owes for a
// period (recurring fees, billing additionals and discounts, exams), printed
// from "FatFixo.fr3". The billing preview of administered companies drives it
// without showing it (Impressao): per company the PDF or the preview and, when
// asked, the invoice filed in the company's documents and imported into the
// company's billing (TfrmFatFinanceiro).
#include "documents/relatorios/dlgrelatorio.h"
#include "platform/data/decimal.h"

#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class TfrmRelEmpFatFixo : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelEmpFatFixo(QWidget* parent = nullptr);

    TEscolhaEmpresa* empresa = nullptr; // edtEmpresa: code, " - ", razão social
    QString EMPCNPJ; // 14 digits
    // File the invoice and import the billing; set only by callers.
    bool bInserirDoc = false;
    // The per-employee detail mode of this invoice; unset, the server decides
    // for the company and period (TsmPrincipal.ValidaTipoFaturamento).
    std::optional<bool> bFatEmpDetalhado;
    // A caller's own values of the invoice's variables (by name), and its own
    // step after the output in place of the filing and import of bInserirDoc.
    QList<QPair<QString, QString>> variaveisProprias;
    std::function<void(TdmArqRelatorioFast*)> depoisProprio;

    void Imprimir() override;
    // With pGerarPDF the PDF nomeArquivo in caminhoArquivo (replaced), else the
    // preview; then, with bInserirDoc, filed and imported. Whether an invoice
    // came out.
    bool Impressao(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo);

    // The grand total of the last invoice.
    const qv::data::Decimal& TotalGeral() const { return total_; }
    // The recurring total of a line: kind 5 is the fee plus each unit above the
    // included quantity at the excess price; any other kind quantity × value.
    // Opens the company's recurring fees, charges (quantity above 0, total not
    // negative: the additionals' filter is left on), discounts and exams of the
    // period, and gives the invoice's grand total of them, to the cent.
    static qv::data::Decimal AbreTotais(int codigo, const QDate& inicio, const QDate& fim);
    static qv::data::Decimal ValorRecorrente(int tipo, qint64 quantidade, qint64 incluidos,
        const qv::data::Decimal& valor, const qv::data::Decimal& adicional);

private:
    bool imprime(const QString& pdf);
    void insereDocumento(TdmArqRelatorioFast* m);
    qv::data::Decimal total_;
};
