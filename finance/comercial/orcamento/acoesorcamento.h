#pragma once
// The "Ações" tab of the quote screen: the quote's action history (realised
// rows in green, pending ones in orange), the selected action's observations,
// the history editor on a pending action and "Lançar Nova Ação" through the
// include/close dialog; a close at 100 % files the quote in the pre-client's
// companies and attaches the seller to them. Built when first shown.
#include <QObject>

class TContextoOrcamento;

namespace qv::ui {
class TcxButton;
class TDBGrid;
class TDBMemo;
class TTabSheet;
} // namespace qv::ui

class TOrcamentoAcoes : public QObject {
    Q_OBJECT
public:
    TOrcamentoAcoes(TContextoOrcamento* form, qv::ui::TTabSheet* tsAcoes);
    ~TOrcamentoAcoes() override;

    qv::ui::TDBGrid* grdAcoes = nullptr;
    qv::ui::TDBMemo* mmoObservacaoAcao = nullptr;
    qv::ui::TcxButton* btnLancarAcao = nullptr;
    qv::ui::TcxButton* btnAltAcao = nullptr;

    // The history of the quote read again.
    void Reabre();

    void grdAcoesCellClick();
    void btnLancarAcaoClick();
    void btnAltAcaoClick();

private:
    void liga(bool liberada);
    TContextoOrcamento* form_;
};
