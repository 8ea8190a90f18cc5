#pragma once
// "Relatório de Divergência": the attendances of a period whose exams were not
// all performed as ordered.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelDivergencia : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelDivergencia(QWidget* parent = nullptr);

    void Imprimir() override;
};
