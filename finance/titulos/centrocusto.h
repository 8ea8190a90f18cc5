#pragma once
// TfrmCadFinLancamentoCentroCusto ("Centro de Custo"): the cost-centre split of
// the current title (cdsLancamentoCentroCusto), each row a cost centre with its
// percentage of the title's value; "Novo" and "Editar" open the row's dialog
// (TfrmCadFinLancamentoCentroCustoManut), "Excluir" asks and deletes at once.
// "Percentual preenchido:" sums the percentages; closing with a sum other than
// 100 % asks first. The rows' values follow the percentages and add up to the
// title's value to the cent at 100 % (finance/datamodules/rateio.h).
//
// The row's dialog: the cost centre, the value (leaving it turns it into the
// percentage of the title's value, when both are above 0) and the percentage;
// "Gravar" refuses a blank cost centre ("Centro de custo inválido!") and a
// percentage of 0 ("Valor inválido!"), then applies the row. The first row of an
// empty split starts at 100 % (the whole value).
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"

class QComboBox;
class QLabel;

namespace qv::ui {
class TCalcEdit;
class TcxButton;
class TDBGrid;
class TDBLookupComboBox;
} // namespace qv::ui

class TfrmCadFinLancamentoCentroCusto : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCadFinLancamentoCentroCusto(QWidget* parent = nullptr);

    static void LancarCentroCusto();

    qv::ui::TDBGrid* grdCentroCusto = nullptr;
    qv::ui::TcxButton* btnNovo = nullptr;
    qv::ui::TcxButton* btnEditar = nullptr;
    qv::ui::TcxButton* btnExcluir = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;
    QLabel* lblTotalPercentual = nullptr;

    void FormShow(QObject* sender) override;
    void btnNovoClick();
    void btnEditarClick();
    void btnExcluirClick();
    void btnSairClick();
    // The sum of the percentages (0 without rows).
    qv::data::Decimal TotalPercentual() const;
    void AtualizaTotal();
    void Rele();
    bool CanCloseByUser() override;

private:
    bool podeFechar();
};

class TfrmCadFinLancamentoCentroCustoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadFinLancamentoCentroCustoManut(QWidget* parent = nullptr);

    qv::ui::TDBLookupComboBox* lcbCentroCusto = nullptr;
    qv::ui::TCalcEdit* edtValor = nullptr;
    qv::ui::TCalcEdit* edtPercentual = nullptr;

    void FormShow(QObject* sender) override;
    // Leaving "Valor": the percentage of the title's value it is.
    void edtValorExit();
    bool Valida() override;
};
