#pragma once
// "Atendimento - Ordem de Fila": the exam order of one scheduling (cdsOrdemFila,
// open on it; cdsAtendimento on the scheduling). The receptionist moves exams up
// and down (the server renumbers) and "Confimar" puts the employee in the queue
// of the first pending exam and the scheduling in the queue status (3).
#include "core/forms/padrao.h"

class QLabel;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBGrid;
} // namespace qv::ui

class TfrmAteOrdemFila : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAteOrdemFila(QWidget* parent = nullptr);

    qv::ui::TDBGrid* dbgOrdem = nullptr;
    QLabel *pnlNaFila = nullptr, *pnlAtendido = nullptr;
    qv::ui::TcxButton *btnSobe = nullptr, *btnDesce = nullptr, *btnConfirmar = nullptr;
    qv::data::TDataSource* dsOrdemFila = nullptr;

    void btnSobeClick();
    void btnDesceClick();
    void btnConfirmarClick();

private:
    // Asks the server to move the current exam (1 up, 2 down) and follows it.
    void move(int tipo);
};
