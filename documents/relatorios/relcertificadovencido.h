#pragma once
// "Certificados Vencidos": the training certificates whose validity ends in a
// period, of one company or all.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelCertificadoVencido : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelCertificadoVencido(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    void Imprimir() override;
};
