#pragma once
// "Faturamento - Empresas de Terceiros": for one third party and a period, each
// of its companies with the amount billable in the period (the grand total of
// its invoice) and the running total; a double click prints, writes and files
// the company's invoice (the monthly invoice for a third party billed by
// contract, the one-off invoice for one billed per service) and offers its
// performed-exams report; "Transferir Faturamento" moves the billing of every
// listed company with a value to the third party's own company
// (TsmPrincipal.TerTransfFatura).
#include "core/forms/padrao.h"
#include "platform/data/decimal.h"

#include <QDate>
#include <QString>

#include <memory>

class QLabel;
class TModuloDados;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDateEdit;
class TDBGrid;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmTerFaturamento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmTerFaturamento(QWidget* parent = nullptr);
    ~TfrmTerFaturamento() override;

    // The chosen third party: its code, its own company and its billing kind
    // (0 contract, 1 per service); 0, 0 when shown.
    int iTerCodigo = 0;
    int iEmpCodigo = 0;
    int iTipoFaturamento = 0;

    qv::ui::TEdit* edtTerNome = nullptr; // "Terceiro": EMPCODIGO - TERNOME
    qv::ui::TcxButton* btnPesqTerceiro = nullptr;
    qv::ui::TDateEdit* dtpDataInicial = nullptr;
    qv::ui::TDateEdit* dtpDataFinal = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdFaturamento = nullptr;
    QLabel* lblTotalGeral = nullptr;
    qv::ui::TcxButton* btnOpeTransferir = nullptr; // "Transferir Faturamento"
    qv::ui::TcxButton* btnSair = nullptr;
    qv::data::TClientDataSet* cdsTempFaturamento = nullptr; // the list, in memory

    void FormShow(QObject* sender) override;
    void btnPesqTerceiroClick();
    void btnPesquisarClick();
    void grdFaturamentoDblClick();
    void btnOpeTransferirClick();
    void btnSairClick() { close(); }

    // The billable amount of a company of the third party in the period: its
    // invoice's grand total, by the invoice's own rule.
    qv::data::Decimal ValorEmpresa(int empresa, const QDate& inicio, const QDate& fim) const;
    const qv::data::Decimal& TotalGeral() const { return total_; }

private:
    // The invoice of the current row, printed, written as PDF and filed.
    void faturaContrato(int empresa, const QString& razao, const QString& fantasia);
    void faturaAvulsa(int empresa, const QString& razao, const QString& fantasia);
    // "Faturamento - " and the months of the period.
    QString descricao() const;
    // The filing of the invoice written into the temporary folder.
    void arquiva(const QString& arquivo, int empresa);
    // "Deseja imprimir o relatório de Exames Realizados?"
    void perguntaExames(int empresa, const QString& razao);
    std::unique_ptr<TModuloDados> modulo_;
    qv::data::TDataSource* dsTempFaturamento_ = nullptr;
    qv::data::Decimal total_;
};
