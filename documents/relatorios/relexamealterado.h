#pragma once
// "Exames Alterados": the complementary exams with an altered result in a period,
// of one company or all, of one exam or all, with or without dismissed employees.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TCheckBox;
} // namespace qv::ui

class TfrmRelExameAlterado : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelExameAlterado(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    TEscolhaExame* exame = nullptr;
    qv::ui::TCheckBox* chkDemitidos = nullptr;
    void Imprimir() override;
};
