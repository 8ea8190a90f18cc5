#pragma once
// "Ranking de Atestado Médico": the sick notes of a company, or of one of its work posts, in a period, ranked by
// employee.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TCheckBox;
class TComboBox;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmAtestadoMedicoRanking : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmAtestadoMedicoRanking(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    TEscolhaPosto* posto = nullptr;
    void Imprimir() override;
};
