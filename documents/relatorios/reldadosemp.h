#pragma once
// "Dados da Empresa": one company's record, its exam prices and its recent
// billing, from the company data module (reached by name).
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelDadosEmp : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelDadosEmp(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    void Imprimir() override;
};
