#pragma once
// "Relatório - Posição de Atendimento": the schedulings of the login's
// attendance post in a period and where each stands.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelPosAtendimento : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelPosAtendimento(QWidget* parent = nullptr);

    void Imprimir() override;
};
