#pragma once
// TfrmEmpExameManut ("Manutenção - Exames de Empresas"): the price and the
// discounts of one exam for a client company, over the row of cdsEmpExame that
// the client registry inserted or put into edit.
//
// The exam comes from the exam search (its code, CBHPM, name and table value T,
// the six client values taken from T). The client values and discounts of the
// exam in general and of the five kinds of exam start locked: a master user
// unlocks them, the unlock is written to the company's movement log with the
// reason given. With "Valor tabelado" a discount typed gives the client value of
// its kind (T less the discount, to the cent, half to even) and a client value
// typed gives the discount (to four places); "Valor fixo" edits the fixed values
// instead and clears the discounts. "Gravar" refuses a row without an exam and
// applies the row, keeping the dialog open with the server's reason when it is
// refused.
#include "core/forms/padraofilho.h"

#include <QString>

namespace qv::data {
class Decimal;
}
namespace qv::ui {
class TcxButton;
class TDBCalcEdit;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
} // namespace qv::ui
class QLabel;

class TfrmEmpExameManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpExameManut(QWidget* parent = nullptr);

    // The kinds of price, in the order of the dialog's rows: the exam in general,
    // then each kind of exam.
    enum Tipo { Geral, Admissional, Periodico, Demissional, MudancaFuncao, Retorno, NumTipos };
    // The caption of a kind's "Desconto" label and of its movement-log title.
    static QString NomeTipo(int tipo);

    // A client value from the table value and a discount in percent: to the cent, half to even.
    static qv::data::Decimal ValorComDesconto(const qv::data::Decimal& tabela, const qv::data::Decimal& desconto);
    // The discount in percent that gives a client value (to four places, half to
    // even); false when the table value is not above zero.
    static bool DescontoDoValor(
        const qv::data::Decimal& tabela, const qv::data::Decimal& valor, qv::data::Decimal& desconto);

    qv::ui::TDBEdit *edtEXACODIGO = nullptr, *edtEXACBHPM = nullptr, *edtEXANOMECOMERCIAL = nullptr;
    qv::ui::TDBCalcEdit* edtEXAVALOR = nullptr;
    qv::ui::TDBCheckBox* chkEXAAUTORIZA = nullptr;
    qv::ui::TDBRadioGroup* rgTipoDesc = nullptr;
    qv::ui::TcxButton *btnPesqExame = nullptr, *btnLiberaDesconto = nullptr;
    // Per kind: the client value (or fixed value), the discount and the "Desconto" label.
    qv::ui::TDBCalcEdit* edtValor[NumTipos] = {};
    qv::ui::TDBCalcEdit* edtDesconto[NumTipos] = {};
    QLabel* lblDesconto[NumTipos] = {};
    // The kind of edit entered last: 1 a client value, 2 a discount, 0 after the show step.
    int iTipoEdicao = 0;

    void FormShow(QObject* sender) override;
    void btnPesqExameClick();
    void btnLiberaDescontoClick();
    // The unlock of the discounts of a kind (the button: the exam in general,
    // logged as "Exames da Empresa").
    void LiberaDesconto(int tipo, const QString& nome);
    // "Valor tabelado" or "Valor fixo" chosen.
    void rgTipoDescClick();

protected:
    bool Valida() override;
    bool AntesDeAplicar() override;
    void DepoisDeAplicar(bool novo) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool fixo() const;
    void ligaValores();
    void valorDigitado(int tipo);
    void descontoDigitado(int tipo);
    void habilitaEdicao(bool sim);
};
