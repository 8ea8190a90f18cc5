#pragma once
// "Relatório de Vidas Ativas": the employees active in a period per company of
// the núcleo, of one kind of company or all.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TComboBox;
} // namespace qv::ui

class TfrmRelVidasAtivas : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelVidasAtivas(QWidget* parent = nullptr);
    qv::ui::TComboBox* cbxTipo = nullptr;
    // Positions of "Tipo".
    enum Tipo { Administrada = 0, Avulsa = 1, Balcao = 2, Terceira = 3, TodasEmpresas = 4 };
    void Imprimir() override;
};
