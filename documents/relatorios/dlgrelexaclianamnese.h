#pragma once
// "Exames Clinicos sem Anamnese": a company's clinical exams of a period that
// carry no anamnesis.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmDlgRelExaCliiAnamnese : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmDlgRelExaCliiAnamnese(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    void Imprimir() override;
};
