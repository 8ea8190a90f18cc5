#pragma once
// TfrmMotivoCancelamento ("Motivo de Cancelamento de Nota Fiscal"): the reason
// of a note's cancellation, one of three, and its justification, which must
// not be blank; "Cancelar Nota" closes it with OK.
#include "core/forms/padrao.h"

namespace qv::ui {
class TEdit;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmMotivoCancelamento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmMotivoCancelamento(QWidget* parent = nullptr);

    qv::ui::TRadioGroup* rgMotivo = nullptr;
    qv::ui::TEdit* edtJustificativa = nullptr;
    qv::ui::TcxButton* btnCancelarNota = nullptr;

    void btnCancelarNotaClick();
    // The reason code sent: "1", "2" or "3".
    QString Codigo() const;
    // The justification, trimmed.
    QString Justificativa() const;
};
