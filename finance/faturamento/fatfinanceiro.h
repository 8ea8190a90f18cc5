#pragma once
// "Faturamento - Importação para Financeiro": the billing import the monthly
// and one-off invoices run after filing the invoice. Never shown: its action
// "Exportar para o Financeiro" appends the company's billing (header and
// items) to dmArqCadastroGeral.cdsFatFinanceiro from the invoice's datasets of
// the query module, and records the billed value in the company's billing
// control when the period is not closed yet (TsmPrincipal.Faturamento).
#include "core/forms/padrao.h"
#include "platform/data/decimal.h"

#include <QDate>
#include <QSet>

namespace qv::contratos::financeiro {
struct ExportarParaFinanceiro;
}

// An amount of the query module's float fields to the cent (0 for what is no
// number).
qv::data::Decimal ValorEmCentavos(double v);

// The item numbers of one import: the 300 series (300, 301, ...) for the
// recurring lines of kind 3, the 100 series (100, 101, ...) for every other
// line. A series that runs into numbers the other already took skips them, so
// that every item of a billing keeps a number of its own.
class TSeriesItens {
public:
    int Proximo(bool serie300);

private:
    int proximo100_ = 100;
    int proximo300_ = 300;
    QSet<int> usados_;
};

class TfrmFatFinanceiro : public TfrmPadrao {
    Q_OBJECT
public:
    // Which invoice the rows come from.
    enum class Origem { Mensal = 1, Avulso = 2 };

    explicit TfrmFatFinanceiro(QWidget* parent = nullptr);

    int EMPCODIGO = 0;
    QDate DataInicial;
    QDate DataFinal;
    Origem origem = Origem::Avulso;

    // "Exportar para o Financeiro": false when the server refused the billing
    // header or its items (nothing of it is left pending, no control row).
    bool btnOpeFinanceiroClick();
    // The billed value of the last import.
    const qv::data::Decimal& ValorFaturado() const { return valor_; }

    // The contract's way in: the form created, the import run, the form freed.
    static bool ExportarContrato(qv::contratos::financeiro::ExportarParaFinanceiro& c);

private:
    void registraControle();
    qv::data::Decimal valor_;
};
