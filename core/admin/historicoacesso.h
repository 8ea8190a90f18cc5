#pragma once
// The logged user's recent authentications (date and time, status).
#include "core/forms/padrao.h"

namespace qv::ui {
class TDBGrid;
}

class TfrmHistoricoAcesso : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmHistoricoAcesso(QWidget* parent = nullptr);
    qv::ui::TDBGrid* grdHistorico = nullptr;
    void FormShow(QObject* sender) override;
};
