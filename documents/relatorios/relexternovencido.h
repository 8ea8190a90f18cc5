#pragma once
// "Relatório de Externos Vencidos": the external attendances whose validity
// ends in a period.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelExternoVencido : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelExternoVencido(QWidget* parent = nullptr);

    void Imprimir() override;
};
