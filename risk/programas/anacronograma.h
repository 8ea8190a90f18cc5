#pragma once
// TfrmAnaliseRiscoAnaCronograma ("Manutençao - Cronograma"): one item of an
// analysis's action schedule, the current row of cdsAnaCronograma that its
// caller put in insert or edit; its texts may be taken from a recommendation.
// "Gravar" sends the schedule's changes and ends with OK; a refused send puts
// the item back into edit.
#include "core/forms/padraofilho.h"

class QLabel;
namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBMemo;
} // namespace qv::ui

class TfrmAnaliseRiscoAnaCronograma : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoAnaCronograma(QWidget* parent = nullptr);

    qv::data::TDataSource* dsAnaCronograma = nullptr;
    qv::ui::TDBEdit* edtCroPrioridade = nullptr;
    qv::ui::TDBMemo* mmoCroRecomendacao = nullptr;
    qv::ui::TDBMemo* mmoCroEstrategia = nullptr;
    qv::ui::TDBMemo* mmoCroReferencia = nullptr;
    // The strategy's label: the PCMSO editor shows "Motivo".
    QLabel* lblEstrategia = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;

    void btnPesquisarClick();
};
