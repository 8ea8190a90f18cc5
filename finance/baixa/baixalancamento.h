#pragma once
// "Financeiro - Baixa de Títulos": the titles of a period, of one bearer and
// one account when chosen, ticked and settled one after the other through the
// movement dialog (each offered its open amount); the postings the server
// refuses are listed together at the end. "Imprimir" previews the financial
// statement of the listed titles ("ExtratoFinanceiro.fr3").
#include "core/forms/padrao.h"

class QComboBox;

namespace qv::ui {
class TDateEdit;
class TDBGrid;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmFinBaixaLancamento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFinBaixaLancamento(QWidget* parent = nullptr);
    ~TfrmFinBaixaLancamento() override;

    QComboBox* lcbContaCorrente = nullptr;
    qv::ui::TEdit* edtPortador = nullptr; // read-only; its tag is the bearer's code, 0 none
    qv::ui::TcxButton* btnPesqPortador = nullptr;
    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdBaixa = nullptr;
    qv::ui::TcxButton* btnBaixarLancamentos = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesqPortadorClick();
    void btnPesquisarClick();
    void btnBaixarLancamentosClick();
    void btnImprimirClick();
    void btnSairClick() { close(); }

    // The "Valor" cell's colour: red for a payable, green otherwise.
    static QColor CorValor(const QString& tipo);

private:
    int colunaValor_ = -1;
};
