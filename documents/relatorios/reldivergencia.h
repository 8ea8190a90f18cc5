#pragma once
// "Relatório de Divergência": the attendances of a period whose exams were not
// all performed as ordered.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TCheckBox;
class TComboBox;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmRelDivergencia : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelDivergencia(QWidget* parent = nullptr);

    void Imprimir() override;
};
