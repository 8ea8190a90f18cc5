#pragma once
// "Cadastro de Recibo": the payment details of a walk-in client's receipt. The
// server records the receipt and marks the exams (TsmCadastro.GerarRecibo); the
// dialog then records the matching walk-in billing entry in the clinical
// module's cdsFatFinanceiro and previews the receipt from "Recibos.fr3" (page
// "Recibo"). Opened by the receipt list (TfrmReciboEmissao) with the rows the
// user selected there.
#include "core/forms/padrao.h"

#include "platform/data/decimal.h"

#include <QPointer>
#include <QVector>

class QGroupBox;

namespace qv::ui {
class TcxButton;
class TEdit;
class TRadioGroup;
} // namespace qv::ui

// One selected exam of the list: its codes, the client's price and the
// receipt it is already in (0: none).
struct ExameRecibo {
    int feaCodigo = 0;
    int exaCodigo = 0;
    qv::data::Decimal valor;
    int recibo = 0;
};

class TfrmReciboCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmReciboCadastro(QWidget* parent = nullptr);
    ~TfrmReciboCadastro() override;

    qv::ui::TEdit *edtEmpresa = nullptr, *edtValor = nullptr, *edtReferente = nullptr;
    qv::ui::TRadioGroup* rgTipoPagamento = nullptr;
    QGroupBox* gbCheque = nullptr;
    qv::ui::TEdit *edtNumCheque = nullptr, *edtBanco = nullptr, *edtRG = nullptr, *edtEndereco = nullptr,
                  *edtTelefone = nullptr;
    qv::ui::TcxButton *btnImprimir = nullptr, *btnCancelar = nullptr;

    // The receipt issued (0 until one is).
    int iRecibo = 0;
    // The company of the selected rows and the rows themselves (set by the list).
    int iEmpresa = 0;
    QVector<ExameRecibo> Exames;

    void btnImprimirClick();
    void btnCancelarClick();
    void rgTipoPagamentoClick();

    // The payment kinds, in the order of "Tipo de Pagamento" (the kind is the index + 1).
    static QStringList TiposPagamento();

private:
    // Records the walk-in billing entry of the receipt; false (the user told)
    // when the server refused it.
    bool gravaFaturamento(int numero, const qv::data::Decimal& valor);
};

extern QPointer<TfrmReciboCadastro> frmReciboCadastro;

// Previews receipt `numero` of the session's núcleo from "Recibos.fr3" (the
// page "Recibo"), with the variable "Usuario" as well when comUsuario; `pdf`
// writes the PDF there instead. False when the receipt is not found (the user
// was told) or the template could not be loaded.
bool ImprimirRecibo(int numero, bool comUsuario, const QString& pdf = {});
// The session's núcleo in the registry module's cdsConsNucleo (the receipt's heading).
void AbreNucleoRecibo();
// The amount in words as the receipt prints it: the value rounded to the cent,
// in words with the currency, each word capitalised ("Oitenta Reais").
QString ValorExtensoRecibo(const qv::data::Decimal& valor);
// The date in words as the receipt prints it: "17 de dezembro de 2026 ".
QString DataExtensoRecibo(const QDate& data);
