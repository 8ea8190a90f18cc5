#pragma once
// TfrmEditaHistoricoModal ("Editar Histórico"): the agenda date and the
// observations of the current row of the commercial module's cdsAcoesOrcamento
// (a pending action). A changed agenda date must not be before today (left
// unchanged, a past date is kept), and a blank one counts as before today.
#include "core/forms/padraofilho.h"

#include <QDateTime>

namespace qv::ui {
class TDBDateEdit;
}

class TfrmEditaHistoricoModal : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEditaHistoricoModal(QWidget* parent = nullptr);

    // Edits the current history row: true when saved ("Ação alterada com
    // Sucesso!") or cancelled; false with the reason in pRetorno.
    static bool EditarHistorico(QString& pRetorno, QWidget* parent = nullptr);

    // The agenda date when the editor opened.
    QDateTime DataAgendada() const { return FDataAgendada; }
    void SetDataAgendada(const QDateTime& d) { FDataAgendada = d; }

    qv::ui::TDBDateEdit* dteAgendamento = nullptr;

    bool Valida() override;
    void DepoisDeAplicar(bool novo) override;
    void btnCancelarClick(QObject* sender) override;

private:
    QDateTime FDataAgendada;
};
