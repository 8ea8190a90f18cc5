#pragma once
// "Relatórios - Dados Profissionais": the professionals of the núcleo, of one
// state or all, active, inactive or both.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TComboBox;
} // namespace qv::ui

class TfrmRelProfDados : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelProfDados(QWidget* parent = nullptr);
    qv::ui::TComboBox* cbxEstado = nullptr;
    qv::ui::TComboBox* cbxStatus = nullptr;
    // Positions of "Status".
    enum Status { Ativo = 0, Inativo = 1, Todos = 2 };
    void FormClose(QObject* sender) override;
    void Imprimir() override;
};
