#pragma once
// The "Exame" page of the quote screen's "Produtos" tab: the exam lines of the
// revision with "Novo", "Editar", "Excluir" and "Lançar Desconto" (one
// discount over every line). Built when "Produtos" is first shown.
#include <QObject>

class TContextoOrcamento;

namespace qv::ui {
class TcxButton;
class TDBGrid;
class TTabSheet;
} // namespace qv::ui

class TOrcamentoExames : public QObject {
    Q_OBJECT
public:
    TOrcamentoExames(TContextoOrcamento* form, qv::ui::TTabSheet* tsExame);
    ~TOrcamentoExames() override;

    qv::ui::TDBGrid* grdExames = nullptr;
    qv::ui::TcxButton *btnIncExame = nullptr, *btnAltExame = nullptr, *btnExcExame = nullptr,
                      *btnLancarDesconto = nullptr;

    // The exam lines of the revision read again.
    void Reabre();

    void btnIncExameClick();
    void btnAltExameClick();
    void btnExcExameClick();
    void btnLancarDescontoClick();

private:
    void liga(bool liberada);
    TContextoOrcamento* form_;
};
