#pragma once
// "Certificados Vencidos": the training certificates whose validity ends in a
// period, of one company or all.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TComboBox;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmRelCertificadoVencido : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelCertificadoVencido(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    void Imprimir() override;
};
