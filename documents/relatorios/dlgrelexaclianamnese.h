#pragma once
// "Exames Clinicos sem Anamnese": a company's clinical exams of a period that
// carry no anamnesis.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TCheckBox;
class TComboBox;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmDlgRelExaCliiAnamnese : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmDlgRelExaCliiAnamnese(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    void Imprimir() override;
};
