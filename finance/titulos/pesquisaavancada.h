#pragma once
// TfrmCadFinLancamentoPesquisaAvancada ("Pesquisa Avançada"): the titles found by
// category, person (company or professional, picked in their search), one of the
// four dates in a period or none ("Sem Período", the dates then disabled and
// ignored) and kind (payables, receivables, all). "Pesquisar" opens the titles
// with those filters and closes the dialog, also when the opening failed.
#include "core/forms/padraopesquisa.h"

class QComboBox;

namespace qv::ui {
class TDateEdit;
class TEdit;
class TRadioGroup;
} // namespace qv::ui

class TfrmCadFinLancamentoPesquisaAvancada : public TfrmPadraoPesquisaAvancada {
    Q_OBJECT
public:
    explicit TfrmCadFinLancamentoPesquisaAvancada(QWidget* parent = nullptr);

    // " Filtrar por Data ", in the order of the TP5 switch less one.
    enum FiltroData { DataDespesa, DataInclusao, DataVencimento, DataLiquidacao, SemPeriodo };

    QComboBox* lcbCategoria = nullptr;
    qv::ui::TEdit* edtEmpresa = nullptr;
    qv::ui::TcxButton* btnPesquisarEmpresa = nullptr;
    qv::ui::TRadioGroup* rgFiltroData = nullptr;
    qv::ui::TDateEdit* dteDataInicial = nullptr;
    qv::ui::TDateEdit* dteDataFinal = nullptr;
    qv::ui::TRadioGroup* rgTipoLancamento = nullptr;
    int iEmpCodigo = 0; // the person picked
    int iOrigem = 0; // its origin: 2 company, 1 professional

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnPesquisarEmpresaClick();
    void rgFiltroDataClick();
};
