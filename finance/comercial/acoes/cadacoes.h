#pragma once
// TfrmCadAcoes ("Cadastro de Ações"): the customer's sales-action types over the
// commercial module's cdsCadAcoes. Each type carries the percentage of closing
// it represents (-1 to 100), whether it finalises the quote and whether it is
// active; inactive types are listed in red and are not offered when an action
// is launched. A type the history of a quote uses cannot be deleted.
#include "core/forms/padraocadastro.h"

namespace qv::ui {
class TDBEdit;
}

class TfrmCadAcoes : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadAcoes(QWidget* parent = nullptr);

    // The search kinds, in the combo's order.
    enum TipoPesquisa { Codigo = 0, Descricao = 1 };
    // Whether a percentage of closing may be saved (-1 to 100).
    static bool PercentualValido(int percentual) { return percentual >= -1 && percentual <= 100; }

    qv::data::TClientDataSet* cdsCadAcoes = nullptr; // the commercial module's
    qv::ui::TDBEdit* edtDescricao = nullptr;
    qv::ui::TDBEdit* edtPcFechamento = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void pcDadosGeraisPageChanging(QObject* sender, bool& allowChange) override;

private:
    // The maintenance tab shown by its tab: the current type into edit.
    void tsManutencaoShow();
};
