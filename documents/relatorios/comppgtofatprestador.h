#pragma once
// "Pagamento / Faturamento de Prestador de Serviço": what a provider was paid
// against what the companies were billed for the exams it performed, by
// provider or by company, in a period.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmCompPgtoFatPrestador : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmCompPgtoFatPrestador(QWidget* parent = nullptr);
    TEscolhaPrestador* prestador = nullptr;
    TEscolhaEmpresa* empresa = nullptr;
    void Imprimir() override;
};
