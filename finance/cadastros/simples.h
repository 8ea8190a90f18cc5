#pragma once
// The two plain finance registers, without a screen code of their own (the
// menu's entry gates them):
// - TfrmCadFinCondPagamento ("Cadastro - Condição de Pagamento") over
//   cdsCondPagamento: a condition is either a number of days to pay or a fixed
//   day of the month, chosen by two radio buttons; the other value is cleared;
// - TfrmCadFinTipoMovimento ("Tipo de Movimento") over cdsTipoMovimento: the
//   sign, the action (inclusion ... addition) and whether the type moves cash.
// Both search by the description's beginning and check the description on "Gravar".
#include "core/forms/padraocadastro.h"

class QRadioButton;

namespace qv::ui {
class TDBEdit;
class TDBRadioGroup;
} // namespace qv::ui

class TfrmCadFinCondPagamento : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadFinCondPagamento(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsCondPagamento = nullptr;
    QRadioButton* rbQtdDias = nullptr; // "Qtd de Dias p/ Pagamento"
    QRadioButton* rbDiaFixo = nullptr; // "Dia Fixo"
    qv::ui::TDBEdit* edtQtdDias = nullptr;
    qv::ui::TDBEdit* edtDiaFixo = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    // A mode chosen: its box enabled, the other one disabled and cleared.
    void rbModoClick();

private:
    // When the maintenance tab shows: the mode the row's values give.
    void tsManutencaoShow();
};

class TfrmCadFinTipoMovimento : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadFinTipoMovimento(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsTipoMovimento = nullptr;
    qv::ui::TDBRadioGroup* rgSinal = nullptr;
    qv::ui::TDBRadioGroup* rgAcao = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};
