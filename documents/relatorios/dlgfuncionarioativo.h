#pragma once
// "Relatório de Funcionários Ativos": a company's active employees grouped by
// employee, sector or function.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TRadioGroup;
} // namespace qv::ui

class TfrmDlgFuncionarioAtivo : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmDlgFuncionarioAtivo(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr;
    qv::ui::TRadioGroup* rdgAgrupar = nullptr;
    // Positions of " Agrupar por ".
    enum Agrupamento { PorFuncionario = 0, PorSetor = 1, PorFuncao = 2 };
    void Imprimir() override;
};
