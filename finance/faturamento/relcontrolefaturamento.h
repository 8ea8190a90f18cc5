#pragma once
// "Controle de Faturamento Mensal": the billing control of the núcleo in a
// period (the client companies billed, with their third party), printed from
// "ControleFaturamento.fr3". While it exists the query module's control list
// reads each company's additionals for the period the dialog shows.
#include "documents/relatorios/dlgrelatorio.h"

#include <QPointer>

class TfrmRelControleFaturamento : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelControleFaturamento(QWidget* parent = nullptr);
    ~TfrmRelControleFaturamento() override;

    // "Imprimir" (btnGerarRelatorioClick).
    void Imprimir() override;
};

extern QPointer<TfrmRelControleFaturamento> frmRelControleFaturamento;
