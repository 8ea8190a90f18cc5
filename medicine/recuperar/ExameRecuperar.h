#pragma once
// "Exames Complementares - Recuperar Exames Anteriores": the earlier exams of
// the employee still valid (dmArqClinico.cdsExamesDisponiveis, opened by
// ExamesDisponiveis), each ticked to count for the current ASO. "OK" keeps
// the ticks and closes with OK; RecuperarExamesRetroativos takes the ticked ones.
#include "core/forms/padraomanut.h"

namespace qv::ui {
class TDBGrid;
}

class TfrmExameRecuperar : public TfrmPadraoManut {
    Q_OBJECT
public:
    explicit TfrmExameRecuperar(QWidget* parent = nullptr);
    qv::ui::TDBGrid* grdExames = nullptr;
    void btnGravarClick(QObject* sender) override;
};
