#pragma once
// Dialogs of the billing subsystem that the client registry opens over a row of
// the company data module it prepared:
//
// - TfrmGrupoFaturamentoManut ("Grupo de Faturamento"): the current row of
//   cdsGrupoFaturamento; an empty description is refused; "Gravar" applies and
//   refreshes the groups.
// - TfrmAjusteFatFixo ("Ajuste de Faturamento Recorrente"): a recurring item
//   raised by a percentage from a start date. The registry has opened
//   cdsEmpFatFixoDet on the item and inserted the new row into
//   cdsEmpFaturamentoFixo; "Gravar" fills the new row from the item with its
//   amounts raised (rounded to the cent, half away from zero), ends the item the
//   day before the new start and applies both.
#include "core/forms/padraomanut.h"

#include <QDate>

namespace qv::data {
class Decimal;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TCalcEdit;
class TDateEdit;
class TDBEdit;
} // namespace qv::ui

class TfrmGrupoFaturamentoManut : public TfrmPadraoManut {
    Q_OBJECT
public:
    explicit TfrmGrupoFaturamentoManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtDescricao = nullptr;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;
};

class TfrmAjusteFatFixo : public TfrmPadraoManut {
    Q_OBJECT
public:
    explicit TfrmAjusteFatFixo(QWidget* parent = nullptr);
    qv::ui::TCalcEdit* edtPercentual = nullptr;
    qv::ui::TDateEdit* edtDataInicial = nullptr;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;

    // An amount raised by a percentage, to the cent (half away from zero).
    static qv::data::Decimal Reajusta(const qv::data::Decimal& valor, const qv::data::Decimal& percentual);
};

namespace qv::finance {
// Registers the dialogs above by class name.
void RegistraDialogosFaturamentoEmpresa();
} // namespace qv::finance
