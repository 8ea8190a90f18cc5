#pragma once
// TfrmFinMovimento ("Lançar Movimento "): the one way a movement against a title
// is entered (a payment, a reversal, a discount, interest...). LancarMovimento
// shows it for the values its caller offers and, on "OK", gives back what was
// chosen and typed; the caller posts the movement (MovimentoFinanceiro) and says
// how it went. The dialog decides the over- and under-payment of a settlement:
// above the amount offered the title is settled and the difference is interest,
// below it is settled with the difference as discount when "Liquidar Título" is
// ticked, or left open (a partial payment) when it is not. The caller offers
// the amount still open (face value less what was paid).
//
// While it is open the title's movements (cdsLancamentoMov) show only its
// settlements; they show all again when it closes.
#include "core/forms/padrao.h"
#include "platform/data/decimal.h"

#include <QDateTime>

class QCheckBox;
class QComboBox;

namespace qv::ui {
class TCalcEdit;
class TcxButton;
class TDateEdit;
class TMemo;
} // namespace qv::ui

class TfrmFinMovimento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFinMovimento(QWidget* parent = nullptr);
    ~TfrmFinMovimento() override;

    // The dialog for one movement: on entry the account, category, settlement and
    // movement dates and the amount due (pValorBaixa, kept as the amount the
    // settlement is compared with); pTipoMovimento, pLiquidarTitulo and
    // pObservacao are not read (the type starts empty). On "OK" every argument
    // takes what was chosen and typed, the settle flag as the rules decided, and
    // the result is true; "Cancelar" and Esc give false and change nothing.
    static bool LancarMovimento(int& pTipoMovimento, int& pCCOCodigo, int& pCATCodigo, QDateTime& pDataBaixa,
        QDateTime& pDataMovimento, qv::data::Decimal& pValorBaixa, bool& pLiquidarTitulo, QString& pObservacao);

    qv::data::Decimal dValorPagar; // the amount the caller offers as due
    bool bLiquidar = false; // whether the movement settles the title

    QComboBox* lcbTipoMovimento = nullptr;
    QComboBox* lcbCategoria = nullptr;
    QComboBox* lcbContaCorrente = nullptr;
    qv::ui::TDateEdit* dteDataMovimento = nullptr;
    qv::ui::TDateEdit* dteDataBaixa = nullptr;
    qv::ui::TCalcEdit* edtValorPago = nullptr;
    qv::ui::TMemo* mmoObservacao = nullptr;
    QCheckBox* chkLiquidarTitulo = nullptr;
    qv::ui::TcxButton* btnOK = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void lcbTipoMovimentoChange();
    void btnOKClick();
    void btnCancelarClick();

    // The chosen type's code and action (0 when none is chosen).
    int TipoMovimento() const;
    int AcaoMovimento() const;

private:
    void carregaListas();
};
