#pragma once
// "Relatório de Adicionais de Faturamento": the billing additionals of the
// núcleo's companies of one kind, or all, in a period.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TComboBox;
} // namespace qv::ui

class TfrmDlgRelFatAdicionalCliente : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmDlgRelFatAdicionalCliente(QWidget* parent = nullptr);
    qv::ui::TComboBox* cbxTipoEmpresa = nullptr;
    void Imprimir() override;
};
