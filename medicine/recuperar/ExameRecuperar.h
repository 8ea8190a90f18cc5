#pragma once
// "Exames Complementares - Recuperar Exames Anteriores": the earlier exams of
// the employee still valid (dmArqClinico.cdsExamesDisponiveis, opened by
// ExamesDisponiveis), each ticked to count for the current ASO: a pick list
// that saves nothing. "OK" keeps the ticks and closes with OK;
// RecuperarExamesRetroativos takes the ticked ones.
#include "core/forms/padraoescolha.h"

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDBGrid;
}

class TfrmExameRecuperar : public TfrmPadraoEscolha {
    Q_OBJECT
public:
    explicit TfrmExameRecuperar(QWidget* parent = nullptr);
    qv::ui::TDBGrid* grdExames = nullptr;
    void btnGravarClick(QObject* sender) override;
};

namespace qv::medicine {

// The screen over the earlier exams ExamesDisponiveis listed; on OK the ticked
// ones are copied into `destino` (the referral guide's list) or the module's
// cdsRecExameComplementar (TdmArqClinico::CopiaExamesRecuperados). Always false.
bool RecuperarExamesRetroativos(qv::data::TClientDataSet* destino = nullptr);

} // namespace qv::medicine
