#pragma once
// "Exportação de Movimentos": receipts and bills of a period exported to the
// external accounting system, as receivables (with their instalment) or as
// service invoices (with their item, receivable, instalment and retention).
// Each follow-up row points at the row just inserted by the key the server
// returned for it; an exported row is marked so that a second run skips it.
// The tabs of the company billing and of the providers' payments have no
// export in this version.
#include "core/forms/padrao.h"

#include "platform/data/decimal.h"

#include <QHash>
#include <QPair>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace pellatra {
class TdmExportacao;
}
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDateEdit;
class TDBGrid;
class TPageControl;
class TRadioGroup;
class TTabSheet;
} // namespace qv::ui

class TfrmExportaMovimentos : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmExportaMovimentos(QWidget* parent = nullptr);
    ~TfrmExportaMovimentos() override;

    qv::ui::TPageControl* pgcMovimentos = nullptr;
    qv::ui::TTabSheet *tsRecibos = nullptr, *tsFaturamento = nullptr, *tsPagamento = nullptr;
    qv::ui::TDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TRadioGroup *rgTipoDocumento = nullptr, *rgStatus = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnExportar = nullptr;
    QMenu* mnuExportar = nullptr;
    QAction *actNotaFiscal = nullptr, *actContasReceber = nullptr;
    qv::ui::TDBGrid* grdRecibos = nullptr;
    qv::data::TDataSource* dsExportaRecibo = nullptr;

    // Positions of "Tipo de Documento" and their kinds of billing.
    enum TipoDocumento { Recibo = 0, Fatura = 1 };
    // Positions of " Status do Recibo ".
    enum Status { NaoExportados = 0, Exportados = 1, Todos = 2 };

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void actNotaFiscalClick();
    void actContasReceberClick();

    // The partner whose code is the company's (its key and name); false when none.
    bool LocalizarParceiro(int empresa, int& id, QString& nome);

    // The taxes of an invoice of that gross value, rounded to the cent.
    struct Impostos {
        qv::data::Decimal pis, cofins, iss;
    };
    static Impostos CalculaImpostos(const qv::data::Decimal& bruto);

private:
    std::unique_ptr<pellatra::TdmExportacao> modulo_;
    qv::data::TClientDataSet* ds(QLatin1String nome) const;
    // The rows ticked for export, after the question; false ends the run.
    bool selecionados(const QString& pergunta);
    // The end of every run: the marks applied, the filter removed.
    void encerra();
    // The receivable of the current row and its instalment; the key of the
    // instalment (0 when none was written).
    int contaReceber(int parceiro, int notaFiscal);
    void exportaNotaFiscal(int parceiro, const QString& nomeParceiro);
    void marcaExportado();
    QString captionBase_;
    // The targets opened empty once per run, and emptied here before each row.
    void abreAlvos();
    void esvaziaAlvos();
    // The partners of a run by company (0: none).
    bool parceiroDaExecucao(int empresa, int& id, QString& nome);
    // The loop both exports share; exporta says whether to mark the bill.
    void exportaSelecionados(const QString& pergunta, const std::function<bool(int, const QString&)>& exporta);
    QHash<int, QPair<int, QString>> parceiros_;
};
