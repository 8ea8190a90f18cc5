#pragma once
// The "Serviço" page of the quote screen's "Produtos" tab: the service lines of
// the revision with the three totals (per capita, monthly, one-off), the
// instalments of the one-off services and the amount not yet spread over them.
// Each change of a line or an instalment recomputes what it moves. Built when
// "Produtos" is first shown.
#include <QObject>

class TContextoOrcamento;

namespace qv::ui {
class TcxButton;
class TDBGrid;
class TEdit;
class TTabSheet;
} // namespace qv::ui

class TOrcamentoServicos : public QObject {
    Q_OBJECT
public:
    TOrcamentoServicos(TContextoOrcamento* form, qv::ui::TTabSheet* tsServico);
    ~TOrcamentoServicos() override;

    qv::ui::TDBGrid* grdServicos = nullptr;
    qv::ui::TcxButton *btnIncServico = nullptr, *btnAltServico = nullptr, *btnExcServico = nullptr;
    qv::ui::TEdit *edtTotalPerCapta = nullptr, *edtTotalMensal = nullptr, *edtTotalUnica = nullptr;
    qv::ui::TDBGrid* grdParcelas = nullptr;
    qv::ui::TcxButton *btnIncParcela = nullptr, *btnAltParcela = nullptr, *btnExcParcela = nullptr;
    qv::ui::TEdit* edtValorRestante = nullptr;

    // The remaining value and, when it could be read, the three totals.
    void Recalcula();
    // The remaining value only; false when it failed (told, zero shown).
    bool RecalculaRestante();
    // The instalments of the revision read again.
    void ReabreParcelas();

    void btnIncServicoClick();
    void btnAltServicoClick();
    void btnExcServicoClick();
    void btnIncParcelaClick();
    void btnAltParcelaClick();
    void btnExcParcelaClick();

private:
    void liga(bool liberada);
    QString tipoEmpresa();
    TContextoOrcamento* form_;
};
