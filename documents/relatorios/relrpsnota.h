#pragma once
// "Relatório de RPS/Notas": the núcleo's RPS and notes issued in a period (the
// finance module's cdsRelRPSNota).
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelRPSNota : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelRPSNota(QWidget* parent = nullptr);
    void Imprimir() override;
};
